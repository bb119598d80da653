#pragma once

// What the session manager window computes from the rows it reads, kept apart from its widgets:
// the session records and the model the session list shows, the lock mode names, the session
// filter, a statement put together again from its pieces, and the statistics' number format.

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// One session as the session list query returned it. The I/O counters stay text, as read.
class TSessionData
{
public:
    bool ThisSession = false;
    QString SID;
    QString Serial;
    QString Status;
    QString DBUser;
    QString OSUser;
    QString Machine;
    QString DBProgram;
    QDateTime LogonTime;
    QString SchemaName;
    QString ClientInfo;
    QString Module;
    QString Action;
    QString SQLHashValue;
    QString PhysicalReads;
    QString BlockGets;
    QString ConsistentGets;
    QString BlockChanges;
    QString ConsistentChanges;
    QDateTime LastActivity;
};

// The sessions of one load, shared with the list model so that a row never outlives its record.
using TSessionList = std::vector<std::shared_ptr<const TSessionData>>;

// Dates and times of the window: "mm/dd/yyyy, hh:mm:ss"; empty for no value.
QString SessionDateTimeText(const QDateTime &Value);

// The name of a lock mode (LMODE or REQUEST): "none" .. "exclusive" for 0 .. 6, any other value
// as it stands.
QString LockModeName(const QString &Mode);

// Whether the session shows under the filter: an empty filter, or the filter found anywhere in
// the DB user, the schema name or the OS user, letter case aside.
bool SessionMatchesFilter(const TSessionData &Session, const QString &Filter);

// One piece of a stored statement with its line breaks back: Text has a blank where WithNewlines
// has a line break; a CR LF pair goes in before the blanks that stand for each carriage return.
QString RestoreStatementLineBreaks(const QString &Text, const QString &WithNewlines);
// The statement of its pieces (SQL_TEXT and SQL_NEWLINES in piece order), line breaks restored
// and trimmed.
QString JoinStatementPieces(const QList<QPair<QString, QString>> &Pieces);

// A statistic's value as the Statistics page shows it: rounded, thousands grouped, and nothing
// for a value that rounds to 0.
QString StatisticValueText(const QString &Value);
// Whether "Hide empty values" skips the value: it rounds to 0.
bool StatisticValueEmpty(const QString &Value);

// The description of a locked object id: "id: OWNER.NAME (TYPE), STATUS".
QString LockedObjectText(const QString &Id, const QString &Owner, const QString &Name,
                         const QString &Type, const QString &Status);
// Whether a lock id can name an object (it is an integer).
bool LockIdIsObject(const QString &Id);

// Orders two cell texts: as numbers when both are, else as text without letter case.
int CompareMonitorTexts(const QString &A, const QString &B);

// One row of a report list: its texts and the value it carries for its window.
struct TMonitorRow {
    QStringList Texts;
    QVariant Data;
};

// The model of a report list of the monitor windows. The rows are replaced as a whole, in one
// reset, after they were read; a click on a heading sorts (see CompareMonitorTexts).
class TMonitorListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TMonitorListModel(const QStringList &Captions, QObject *Parent = nullptr);

    void SetRows(QList<TMonitorRow> Rows);
    void Clear() { SetRows({}); }
    const TMonitorRow &Row(int Index) const { return FRows.at(Index); }
    int Count() const { return int(FRows.size()); }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

private:
    QStringList FCaptions;
    QList<TMonitorRow> FRows;
};

// The session list: the loaded sessions that pass the filter, in load order; the window's own
// session on a yellow background. New sessions and a new filter each replace the rows in one
// reset, and the rows hold their records, so nothing a view can reach goes while it paints.
class TSessionListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSessionListModel(QObject *Parent = nullptr);

    static QStringList Captions();
    static QColor OwnSessionColor() { return QColor(Qt::yellow); }

    void SetSessions(TSessionList Sessions);
    void SetFilter(const QString &Filter);
    // All sessions loaded, before the filter.
    int SessionCount() const { return int(FSessions.size()); }
    // The record of a shown row, null outside the rows.
    std::shared_ptr<const TSessionData> Session(int Row) const;
    // The shown row of the session SID, Serial; -1 when it is not shown.
    int RowOf(const QString &SID, const QString &Serial) const;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

    static QString CellText(const TSessionData &Session, int Column);

private:
    void Rebuild();

    void SortShown();

    TSessionList FSessions;
    TSessionList FShown;
    QString FFilter;
    // The column the user sorted by (-1: load order); new sessions keep that order.
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
