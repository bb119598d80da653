#pragma once

// The long operation of a session for V$SESSION_LONGOPS: a query that reads one table, whose
// progress is counted in the blocks (SQLite pages) its connection has read since it started.
//
// The statement that runs the scan counts once per batch of rows (a read of the connection's
// page counters, no lock) and publishes the figure in the session's TLongOpState, which another
// session's V$SESSION_LONGOPS reads. The table's size (TOTALWORK) is looked up by that reader the
// first time it shows the operation, so a scan that nobody watches never pays for it.

#include "engine/session/DynamicState.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine
{

class TSessionImpl;

// The table scan a session runs or ran last.
struct TLongOpState {
    mutable TDynLock Lock; // guards the strings
    QString Owner, Name, SqliteName, SqlId;
    quint32 SqlHash = 0;
    std::atomic<quint64> Sequence{0};    // changes with each operation
    std::atomic<long long> StartMs{0};   // epoch msecs; 0: none yet
    std::atomic<long long> UpdateMs{0};  // epoch msecs of the last figure
    std::atomic<long long> SoFar{0};     // blocks read
    std::atomic<long long> TotalWork{0}; // blocks of the table; 0: not looked up yet
    std::atomic<bool> Done{false};
    std::atomic<bool> Finished{false}; // done and read to its end
};

// The long-operation side of one statement.
class TLongOpCursor
{
public:
    // An execution starts: a query of one table (objects: SQLite alias -> owner, name, type)
    // starts counting.
    void ExecuteStarted(TSessionImpl &session, bool query,
                        const std::map<QString, QStringList> &objects);
    // After a fetch step; stmt is the statement stepped.
    void FetchEnded(TSessionImpl &session, sqlite3_stmt *stmt, bool row)
    {
        if (FCounting && (!row || (++FRows & (kBatch - 1)) == 0)) {
            Update(session, stmt, !row);
        }
    }
    // The client closed the cursor before its end.
    void Closed();
    ~TLongOpCursor() { Closed(); }

private:
    static constexpr long long kBatch = 256;
    void Update(TSessionImpl &session, sqlite3_stmt *stmt, bool end);

    int FKind = 0; // 0: not looked at yet, 1: a query of one table, 2: anything else
    QString FOwner, FName;
    bool FCounting = false;
    std::shared_ptr<TLongOpState> FPublished; // the session's state, once the scan is shown there
    long long FRows = 0;
    long long FStartMs = 0;
    long long FPagesAtStart = 0;
};

// The blocks of a table or index by its SQLite name, counted on conn (dbstat).
long long LongOpTableBlocks(sqlite3 *conn, const QString &sqliteName);

} // namespace engine
