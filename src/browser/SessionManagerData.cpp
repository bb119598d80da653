#include "browser/SessionManagerData.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString SessionDateTimeText(const QDateTime &Value)
{
    return Value.isValid() ? Value.toString(QStringLiteral("MM/dd/yyyy, hh:mm:ss")) : QString();
}

QString LockModeName(const QString &Mode)
{
    static const char *const names[] = {"none",  "null",    "row-S",    "row-X",
                                        "share", "S/Row-X", "exclusive"};
    bool ok = false;
    const int mode = Mode.trimmed().toInt(&ok);
    if (ok && mode >= 0 && mode <= 6) {
        return QString::fromLatin1(names[mode]);
    }
    return ok ? QString::number(mode) : Mode;
}

bool SessionMatchesFilter(const TSessionData &Session, const QString &Filter)
{
    if (Filter.isEmpty()) {
        return true;
    }
    const QString f = Filter.toUpper();
    return Session.DBUser.toUpper().contains(f) || Session.SchemaName.toUpper().contains(f) ||
           Session.OSUser.toUpper().contains(f);
}

QString RestoreStatementLineBreaks(const QString &Text, const QString &WithNewlines)
{
    QString result = Text;
    int d = 0;
    for (int i = 0; i < WithNewlines.size(); ++i) {
        if (WithNewlines.at(i) == u'\r') {
            // Before the blank that stands for the break: the blanks stay behind the pair.
            result.insert(std::min<qsizetype>(i + d, result.size()), QStringLiteral("\r\n"));
            d += 2;
        }
    }
    return result;
}

QString JoinStatementPieces(const QList<QPair<QString, QString>> &Pieces)
{
    QString result;
    for (const auto &piece : Pieces) {
        result += RestoreStatementLineBreaks(piece.first, piece.second);
    }
    return result.trimmed();
}

namespace
{

bool StatisticNumber(const QString &Value, double &Number)
{
    bool ok = false;
    Number = QLocale::c().toDouble(Value.trimmed(), &ok);
    return ok;
}

} // namespace

bool StatisticValueEmpty(const QString &Value)
{
    double number = 0;
    return !StatisticNumber(Value, number) || std::llround(number) == 0;
}

QString StatisticValueText(const QString &Value)
{
    double number = 0;
    if (!StatisticNumber(Value, number)) {
        return Value;
    }
    const long long rounded = std::llround(number);
    if (rounded == 0) {
        return QString();
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(rounded);
}

QString LockedObjectText(const QString &Id, const QString &Owner, const QString &Name,
                         const QString &Type, const QString &Status)
{
    return Id + QStringLiteral(": ") + Owner + QLatin1Char('.') + Name + QStringLiteral(" (") +
           Type + QStringLiteral("), ") + Status;
}

bool LockIdIsObject(const QString &Id)
{
    bool ok = false;
    Id.trimmed().toLongLong(&ok);
    return ok;
}

int CompareMonitorTexts(const QString &A, const QString &B)
{
    bool okA = false;
    bool okB = false;
    const double a = QLocale::c().toDouble(A, &okA);
    const double b = QLocale::c().toDouble(B, &okB);
    if (okA && okB) {
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return A.compare(B, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------

TMonitorListModel::TMonitorListModel(const QStringList &Captions, QObject *Parent)
    : QAbstractTableModel(Parent)
    , FCaptions(Captions)
{
}

void TMonitorListModel::SetRows(QList<TMonitorRow> Rows)
{
    beginResetModel();
    FRows = std::move(Rows);
    endResetModel();
}

int TMonitorListModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TMonitorListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FCaptions.size());
}

QVariant TMonitorListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= FRows.size()) {
        return {};
    }
    const TMonitorRow &row = FRows.at(Index.row());
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        return row.Texts.value(Index.column());
    }
    if (Role == Qt::UserRole) {
        return row.Data;
    }
    return {};
}

QVariant TMonitorListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole) {
        return FCaptions.value(Section);
    }
    return {};
}

void TMonitorListModel::sort(int Column, Qt::SortOrder Order)
{
    beginResetModel();
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TMonitorRow &a, const TMonitorRow &b) {
        const int c = CompareMonitorTexts(a.Texts.value(Column), b.Texts.value(Column));
        return Order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

// ---------------------------------------------------------------------------------------------

TSessionListModel::TSessionListModel(QObject *Parent)
    : QAbstractTableModel(Parent)
{
}

QStringList TSessionListModel::Captions()
{
    return {QStringLiteral("Status"),        QStringLiteral("DB user"),
            QStringLiteral("OS user"),       QStringLiteral("Machine"),
            QStringLiteral("Program"),       QStringLiteral("Logon time"),
            QStringLiteral("Last activity"), QStringLiteral("Schema name"),
            QStringLiteral("Client info"),   QStringLiteral("Module"),
            QStringLiteral("Action")};
}

void TSessionListModel::SetSessions(TSessionList Sessions)
{
    beginResetModel();
    FSessions = std::move(Sessions);
    Rebuild();
    endResetModel();
}

void TSessionListModel::SetFilter(const QString &Filter)
{
    beginResetModel();
    FFilter = Filter;
    Rebuild();
    endResetModel();
}

void TSessionListModel::Rebuild()
{
    FShown.clear();
    for (const auto &s : FSessions) {
        if (SessionMatchesFilter(*s, FFilter)) {
            FShown.push_back(s);
        }
    }
    SortShown();
}

int TSessionListModel::RowOf(const QString &SID, const QString &Serial) const
{
    for (size_t r = 0; r < FShown.size(); ++r) {
        if (FShown[r]->SID == SID && FShown[r]->Serial == Serial) {
            return int(r);
        }
    }
    return -1;
}

std::shared_ptr<const TSessionData> TSessionListModel::Session(int Row) const
{
    return Row >= 0 && Row < int(FShown.size()) ? FShown[size_t(Row)] : nullptr;
}

int TSessionListModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FShown.size());
}

int TSessionListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(Captions().size());
}

QString TSessionListModel::CellText(const TSessionData &s, int Column)
{
    switch (Column) {
    case 0:
        return s.Status;
    case 1:
        return s.DBUser;
    case 2:
        return s.OSUser;
    case 3:
        return s.Machine;
    case 4:
        return s.DBProgram;
    case 5:
        return SessionDateTimeText(s.LogonTime);
    case 6:
        return SessionDateTimeText(s.LastActivity);
    case 7:
        return s.SchemaName;
    case 8:
        return s.ClientInfo;
    case 9:
        return s.Module;
    case 10:
        return s.Action;
    default:
        return {};
    }
}

QVariant TSessionListModel::data(const QModelIndex &Index, int Role) const
{
    const auto session = Index.isValid() ? Session(Index.row()) : nullptr;
    if (!session) {
        return {};
    }
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        return CellText(*session, Index.column());
    }
    if (Role == Qt::BackgroundRole && session->ThisSession) {
        return OwnSessionColor();
    }
    if (Role == Qt::ForegroundRole && session->ThisSession) {
        return QColor(Qt::black);
    }
    return {};
}

QVariant TSessionListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole) {
        return Captions().value(Section);
    }
    return {};
}

void TSessionListModel::sort(int Column, Qt::SortOrder Order)
{
    beginResetModel();
    FSortColumn = Column;
    FSortOrder = Order;
    SortShown();
    endResetModel();
}

void TSessionListModel::SortShown()
{
    const int Column = FSortColumn;
    const Qt::SortOrder Order = FSortOrder;
    if (Column < 0 || Column >= int(Captions().size())) {
        return;
    }
    std::stable_sort(FShown.begin(), FShown.end(), [&](const auto &a, const auto &b) {
        int c = 0;
        if (Column == 5 || Column == 6) {
            const QDateTime &x = Column == 5 ? a->LogonTime : a->LastActivity;
            const QDateTime &y = Column == 5 ? b->LogonTime : b->LastActivity;
            c = x < y ? -1 : (y < x ? 1 : 0);
        } else {
            c = CompareMonitorTexts(CellText(*a, Column), CellText(*b, Column));
        }
        return Order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}
