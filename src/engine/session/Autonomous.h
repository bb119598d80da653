#pragma once

// Autonomous transactions beside the caller's open transaction.
//
// The database has one writer, and the caller holds it while its transaction is open, so an
// autonomous unit runs on the caller's connection, in the caller's SQLite transaction (a frame).
// The connection's pre-update hook records every row the unit changes, with its values before
// and after: the values before undo the unit's ROLLBACK (SQLite opens no savepoint while the
// statement that called the unit writes, as a trigger's statement does). Its COMMIT makes those changes
// durable in a journal beside the database file (`<file>-atx`, a SQLite file of its own) before
// it returns, and marks them applied in the caller's transaction (`brv_autonomous_done`): when the
// caller commits, the mark commits with the rows and the journal lets go of them; when the
// caller's transaction ends otherwise (ROLLBACK, a kill, the session's end, SQLite ending it
// after an I/O error), the session writes the journalled rows again at once in a transaction of
// its own; after a crash, the first logon of the reopened file writes every journalled change
// that has no mark. Replay is idempotent: it skips what is marked, under the write lock.
//
// The caller's rows are told apart: the hook notes each row the caller's transaction updates or
// deletes, and a unit that updates or deletes one of them fails with ORA-00060, its statement
// undone, as Oracle's autonomous transaction waiting for its own caller does; so does a unit's
// LOCK TABLE in a mode that waits for the caller's row locks on a table the caller changed.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class TSessionImpl;
class TDatabaseImpl;

// A row of a table as the hook names it: the table's index in the session's list and its row id.
struct TAutoRowKey {
    quint32 Table = 0;
    qint64 Row = 0;
    bool operator<(const TAutoRowKey &o) const { return Table != o.Table ? Table < o.Table : Row < o.Row; }
    bool operator==(const TAutoRowKey &o) const { return Table == o.Table && Row == o.Row; }
};

// One autonomous unit running inside its caller's open transaction.
struct TAutonomousFrame {
    std::string Changes;                 // its row changes since its last commit, encoded
    std::vector<TAutoRowKey> Rows;       // rows it updated or deleted since its last commit
    std::vector<TAutoRowKey> Locked;     // rows of its callers it must not touch (sorted)
    std::vector<quint32> LockedTables;   // tables whose rows were too many to note: all locked
    std::vector<std::pair<QString, std::pair<size_t, size_t>>> Savepoints; // user savepoints
    qsizetype RedoMark = 0;              // the redo buffer where its uncommitted work starts
    bool Detached = false;               // the caller's transaction ended under it
};

// A SELECT .. FOR UPDATE of the caller whose rows are not read yet: the query of their row ids
// (one column per table of Tables) and what binds its parameters as they were at the open.
struct TAutoPendingLock {
    QByteArray Sql;
    std::vector<QByteArray> Tables;
    std::function<void(sqlite3_stmt *)> Bind;
    quint64 Seq = 0; // its place in the transaction, for ROLLBACK TO SAVEPOINT
};

struct TAutonomousState {
    std::vector<TAutonomousFrame> Frames;
    // the tables the hook met in the open transaction, by SQLite name
    std::vector<QByteArray> Tables;
    std::unordered_map<QByteArray, quint32> TableIndex;
    const char *LastName = nullptr;
    quint32 LastIndex = 0;
    // rows the caller's own statements updated or deleted in the open transaction
    std::vector<TAutoRowKey> CallerRows;
    std::vector<quint32> CallerOverflow; // tables past the limit of noted rows
    std::vector<quint32> CallerTables;   // tables the caller inserted into
    const char *LastCallerInsert = nullptr;
    // the caller's SELECT .. FOR UPDATE queries whose rows are read when a unit begins
    std::vector<TAutoPendingLock> PendingLocks;
    quint64 NextLockSeq = 0;
    std::vector<std::pair<QString, quint64>> PendingSavepoints; // the caller's, by name
    // changes committed by units inside the open transaction: journal id, changes
    std::vector<std::pair<qint64, std::string>> Committed;
    // a unit touched a row of its caller: the running statement fails with ORA-00060
    bool Conflict = false;
    QByteArray ConflictTable;
    int Replaying = 0; // the session writes journalled changes again: nothing to note
    bool CancelPending = false; // a Break that came while it did, for the session's next look
};

// The journal of committed autonomous changes beside a database file (thread-safe).
class TAutonomousJournal {
public:
    explicit TAutonomousJournal(const QString &path);
    ~TAutonomousJournal();
    TAutonomousJournal(const TAutonomousJournal &) = delete;
    TAutonomousJournal &operator=(const TAutonomousJournal &) = delete;
    // Keeps the changes durably; returns their id (never used twice).
    qint64 Append(const std::string &changes);
    void Remove(const std::vector<qint64> &ids);
    std::vector<std::pair<qint64, std::string>> All();
    static QString PathFor(const QString &databaseFile) { return databaseFile + QStringLiteral("-atx"); }

private:
    void Open();
    std::mutex FMutex;
    QString FPath;
    sqlite3 *FDb = nullptr;
};

// At logon: the session's row hook (with the redo journal's), and on the first logon of a
// database, the journalled changes a crash left unapplied.
void AutonomousStartSession(TSessionImpl &s);
// PRAGMA AUTONOMOUS_TRANSACTION: a unit starts and ends. While the caller has an open
// transaction the unit runs in a frame; otherwise it runs as the session's own transaction.
// The end rolls back what the unit left uncommitted and says whether there was any.
void AutonomousBegin(TSessionImpl &s);
bool AutonomousEnd(TSessionImpl &s);
// True while a unit runs in a frame: COMMIT, ROLLBACK and SAVEPOINT are the unit's.
bool AutonomousActive(const TSessionImpl &s);
void AutonomousCommit(TSessionImpl &s);
void AutonomousRollback(TSessionImpl &s);
void AutonomousSavepoint(TSessionImpl &s, const QString &name);
// Whether ROLLBACK TO may name the savepoint: a unit sees only its own (ORA-01086 otherwise).
bool AutonomousHasSavepoint(const TSessionImpl &s, const QString &name);
// After SQLite's ROLLBACK TO: what the unit had since is gone, and units' commits the rollback
// took with it are written again.
void AutonomousRollbackToSavepoint(TSessionImpl &s, const QString &name);
// A kill rolls back the whole transaction, units and caller alike.
void AutonomousDetach(TSessionImpl &s);
// What a failed statement undoes.
std::pair<size_t, size_t> AutonomousMark(const TSessionImpl &s);
void AutonomousTruncate(TSessionImpl &s, std::pair<size_t, size_t> mark);
// RELEASE of a savepoint; false when a statement that writes runs on the connection (a unit
// called by a trigger), which keeps the savepoint until the transaction ends.
bool AutonomousRelease(TSessionImpl &s, const QByteArray &savepoint);
// After a statement: ORA-00060 when a unit touched a row its caller holds; the statement's
// changes since mark are undone first.
void AutonomousCheckConflict(TSessionImpl &s, std::pair<size_t, size_t> mark);
// SELECT .. FOR UPDATE locked these rows of a table (by SQLite name) as its cursor opened: the
// caller's rows are held against its units as the rows it changed; a unit that locks a row its
// caller holds gets ORA-00060 (ORA-00054 with NOWAIT, which does not wait).
void AutonomousLockRows(TSessionImpl &s, const QByteArray &table, const std::vector<qint64> &rows,
                        bool noWait);
// A SELECT .. FOR UPDATE of the caller whose rows it locks are read only when a unit begins in
// its transaction (units are rare, FOR UPDATE is not): kept until the transaction ends, dropped
// by a ROLLBACK TO SAVEPOINT before it.
void AutonomousDeferLockRows(TSessionImpl &s, TAutoPendingLock lock);
// Reads the rows of the kept SELECT .. FOR UPDATE queries and holds them against units.
void AutonomousNoteLockRows(TSessionImpl &s);
// DDL cannot run in a frame unless the frame's caller is set aside first (TAutonomousDdl): it
// would commit the caller's work.
void AutonomousRefuseDdl(const TSessionImpl &s);
// DDL of a unit running in a frame. The unit's work so far commits first (DDL commits). A DDL
// that names a table its caller holds (inserted into, updated, deleted from, locked FOR UPDATE;
// or that an earlier unit of the same transaction changed) waits for its own caller: ORA-00060.
// Otherwise the caller's transaction is set aside: the session keeps the gate (no other session
// takes the write lock meanwhile), SQLite's transaction is rolled back, the DDL runs and
// commits in a transaction of its own (TSessionImpl's Commit, BeginWrite and Rollback act on
// that one while AutoDdl is set), and Resume begins the caller's transaction again with its
// kept changes (TxnKeep.h) and the units' marks among them. So the DDL is committed and durable
// as it returns, whatever the caller does after. Where the caller's transaction cannot be set
// aside (its changes not kept, a snapshot of SET TRANSACTION, a statement that writes running
// on the connection: a unit called by a trigger) it is ORA-00060 as before.
class TAutonomousDdl {
public:
    // sqliteTables: the tables the DDL changes or takes away, by SQLite name.
    TAutonomousDdl(TSessionImpl &s, const std::vector<QByteArray> &sqliteTables);
    ~TAutonomousDdl();
    TAutonomousDdl(const TAutonomousDdl &) = delete;
    TAutonomousDdl &operator=(const TAutonomousDdl &) = delete;
    // Begins the caller's transaction again; throws (the transaction lost, its units' commits
    // written again) when it cannot.
    void Resume();

private:
    TSessionImpl &FSession;
    std::vector<TAutonomousFrame> FFrames;
    long long FDataVersion = 0;
    bool FAside = false;
};
// LOCK TABLE in a unit: SHARE, SHARE ROW EXCLUSIVE and EXCLUSIVE of a table its caller changed
// wait for the caller, which waits for the unit: ORA-00060.
void AutonomousCheckTableLock(TSessionImpl &s, const QString &sqliteTable, const QString &mode);
// Before the session's ROLLBACK: no other session takes the write lock between the rollback and
// the replay of the units' committed changes.
void AutonomousBeforeRollback(TSessionImpl &s);
// The open transaction ended: committed, the journal lets go of the units' changes; otherwise
// they are written again.
void AutonomousTransactionEnded(TSessionImpl &s, bool committed);
// A session waiting for the write lock gives way while another session replays (BeginWrite).
bool AutonomousGateClosedFor(const TSessionImpl &s);

} // namespace engine
