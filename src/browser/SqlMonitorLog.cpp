#include "browser/SqlMonitorLog.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

TSQLMonitorListModel::TSQLMonitorListModel(QObject *Parent)
    : QAbstractListModel(Parent)
{
}

void TSQLMonitorListModel::Insert(TConnID ConnID, const QString &Text)
{
    beginInsertRows(QModelIndex(), 0, 0);
    FLines.push_front({ConnID, Text});
    endInsertRows();
    if (FLines.size() > size_t(MaxLines)) {
        beginRemoveRows(QModelIndex(), MaxLines, int(FLines.size()) - 1);
        FLines.resize(size_t(MaxLines));
        endRemoveRows();
    }
}

void TSQLMonitorListModel::InsertBatch(const QList<QPair<TConnID, QString>> &Statements)
{
    // Only the newest MaxLines can stay.
    const qsizetype first = std::max<qsizetype>(0, Statements.size() - MaxLines);
    const int count = int(Statements.size() - first);
    if (count == 0) {
        return;
    }
    beginInsertRows(QModelIndex(), 0, count - 1);
    for (qsizetype i = first; i < Statements.size(); ++i) {
        FLines.push_front({Statements[i].first, Statements[i].second});
    }
    endInsertRows();
    if (FLines.size() > size_t(MaxLines)) {
        beginRemoveRows(QModelIndex(), MaxLines, int(FLines.size()) - 1);
        FLines.resize(size_t(MaxLines));
        endRemoveRows();
    }
}

void TSQLMonitorListModel::Clear()
{
    beginResetModel();
    FLines.clear();
    endResetModel();
}

int TSQLMonitorListModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FLines.size());
}

QVariant TSQLMonitorListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FLines.size())) {
        return {};
    }
    const TLine &line = FLines[size_t(Index.row())];
    switch (Role) {
    case Qt::DisplayRole: {
        // One line of the list per statement, whatever its line breaks.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        return QString(line.Text).replace(breaks, QStringLiteral(" "));
    }
    case Qt::ToolTipRole:
    case TextRole:
        return line.Text;
    case ConnIDRole:
        return line.ConnID;
    default:
        return {};
    }
}

QString SQLMonitorStatementText(const QStringList &SQL)
{
    return SQL.join(QLatin1Char('\n'));
}

QByteArray SQLMonitorSpoolText(const QDateTime &Time, const QString &Descriptor,
                               const QString &Statement)
{
    QString text = QStringLiteral("REM ") + Time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) +
                   QLatin1Char(' ') + Descriptor + QLatin1Char('\n');
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : Statement.split(breaks)) {
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    text += QStringLiteral("  /\n\n");
    return text.toUtf8();
}

void SQLMonitorAppendToFile(const QString &FileName, const QByteArray &Text)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\": %2").arg(FileName, file.errorString()).toStdString());
    }
    if (file.write(Text) != Text.size() || !file.flush()) {
        throw std::runtime_error(QStringLiteral("Cannot write to file \"%1\": %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    }
}
