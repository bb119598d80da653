#pragma once

// The open transaction's row changes, kept so that the transaction outlives SQLite ending it.
//
// On an I/O error, and on a full disk where the statement has no statement journal, SQLite
// rolls the whole transaction back; a COMMIT that fails to write does the same. Oracle undoes
// the failing statement alone. The connection's pre-update hook (session/Autonomous.cpp) passes
// every row change on here, with the row's values after the change; a failed statement and
// ROLLBACK TO SAVEPOINT drop what they undid, as for the redo journal. When SQLite has ended
// the transaction under a failed statement or COMMIT, KeepRestore takes the write lock again
// before any other session (the autonomous gate) and writes the kept changes once more, with no
// trigger firing (what triggers did is among the changes): the transaction stands as it was
// before the statement, and only the statement fails. It cannot when another session committed
// in between (the file's commit count moved), when the changes outgrew Limit, when a SET TRANSACTION
// snapshot was open, or when writing them fails too: then the transaction is gone, and the
// caller says so.

#include <QByteArray>
#include <QString>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

class TSessionImpl;
class TRowAfter;

struct TTxnKeep {
    std::string Bytes;                    // the records, oldest first
    std::vector<QByteArray> Tables;       // "schema.table" the records name by index
    std::unordered_map<QByteArray, quint32> TableIndex;
    const char *LastName = nullptr;       // the table of the last change, and its index
    quint32 LastIndex = 0;
    std::vector<std::pair<QString, size_t>> Savepoints;
    size_t Limit = 0;                     // past this the transaction is not kept (the setting)
    bool Overflow = false;                // it grew past Limit (or wrote where it cannot be kept)
    bool Pending = false;                 // SQLite ended it under a statement still running
    int PendingCode = 0;                  // ... and the error it ended with, for the statements
    QString PendingText;                  // that try to write before that one fails
    int Suppress = 0;                     // the kept changes are being written again
    long long CommitMark = -1;            // the file's commit count as the transaction began
};

// At logon: the session keeps its transactions' changes.
void KeepStart(TSessionImpl &s);
// One row change as the connection's pre-update hook sees it.
void KeepHookRow(TTxnKeep *k, TRowAfter &after, int op, const char *zDb, const char *zName,
                 long long key1, long long key2);
// After the session took the write lock for a new transaction.
void KeepBegan(TSessionImpl &s);
// The transaction ended (committed or rolled back): nothing more to keep.
void KeepEnded(TSessionImpl &s);
// Where the records stand, and back to there (a failed statement).
size_t KeepMark(const TSessionImpl &s);
void KeepTruncate(TSessionImpl &s, size_t mark);
void KeepSavepoint(TSessionImpl &s, const QString &name);
void KeepRollbackToSavepoint(TSessionImpl &s, const QString &name);
// SQLite ended the session's open transaction: begins it again and writes the kept changes.
// True when the transaction stands again as it was; false leaves the session without one in
// SQLite (its caller ends the session's transaction and says it was lost).
bool KeepRestore(TSessionImpl &s);
// True while the session writes rows again that it wrote before (the kept changes after SQLite
// ended the transaction, autonomous units' commits after the caller's rollback): counters of
// row changes pass them over.
bool KeepWritingAgain(const TSessionImpl &s);
// The count of transactions committed to the file (any connection, any process), from the
// write-ahead log's shared index; -1 for a file without one (an in-memory database). Read it
// while holding the write lock.
long long KeepCommitCount(sqlite3 *db);
// True while a writing statement of the connection runs (a trigger's or a function's statement
// failed inside it): SQLite's end of the transaction is restored when that statement fails.
bool KeepWriteRunning(sqlite3 *db);

} // namespace engine
