#pragma once

// What the SQL monitor window keeps and writes, apart from its widgets: the list of the last 500
// statements, newest first, each with the connection that ran it, and the spool file's lines.

#include "core/CoreTypes.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>

// The statement list. A statement is one line of the list; its whole text and its connection
// are kept for the source viewer.
class TSQLMonitorListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 500;
    static constexpr int ConnIDRole = Qt::UserRole;
    static constexpr int TextRole = Qt::UserRole + 1;

    explicit TSQLMonitorListModel(QObject *Parent = nullptr);

    // Puts the statement first; the oldest goes when there are more than MaxLines.
    void Insert(TConnID ConnID, const QString &Text);
    // Inserts the statements (oldest first) as Insert one by one would, with one insertion and
    // one removal for the view.
    void InsertBatch(const QList<QPair<TConnID, QString>> &Statements);
    void Clear();
    QString Text(int Row) const { return FLines.at(size_t(Row)).Text; }
    TConnID ConnID(int Row) const { return FLines.at(size_t(Row)).ConnID; }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;

private:
    struct TLine {
        TConnID ConnID = NoConnection;
        QString Text;
    };
    std::deque<TLine> FLines;
};

// The whole text of a statement as the manager hands it over (its lines joined by line feeds).
QString SQLMonitorStatementText(const QStringList &SQL);

// The spool file's lines for one statement, UTF-8: "REM yyyy/mm/dd hh:nn:ss <connection>", each
// line of the statement indented by two blanks, "  /" and an empty line.
QByteArray SQLMonitorSpoolText(const QDateTime &Time, const QString &Descriptor,
                               const QString &Statement);

// Appends Text to the file, made when it does not exist; raises with the reason when that fails.
// The file is closed again at once.
void SQLMonitorAppendToFile(const QString &FileName, const QByteArray &Text);
