#pragma once

// The dynamic performance views: SYS.V_$name / SYS.GV_$name with the PUBLIC synonyms V$name and
// GV$name, over SQLite virtual tables (brv_dyn_<name>) that read the live state of the engine
// (DynamicState.h). The hooks below are how sessions and statements keep that state.

#include "engine/session/DynamicState.h"

#include <QString>

#include <map>
#include <memory>

struct sqlite3;

namespace engine
{

class TCatalog;
class TDatabase;
class TSessionImpl;

// Creates the views and synonyms in a new database image. The virtual tables they read must be
// registered on the connection first (RegisterDynamicTables with a null session).
void BuildDynamicViews(TCatalog &cat);
// Creates the dynamic views a file made by an earlier version lacks (on open).
void AddMissingDynamicViews(sqlite3 *db);
// Registers the virtual tables on a connection. With a null session they answer no rows.
void RegisterDynamicTables(sqlite3 *db, TSessionImpl *session);

// Session hooks.
void DynSessionStarted(TSessionImpl &session); // after a successful login
void DynSessionEnded(TSessionImpl &session);
void DynSchemaChanged(TSessionImpl &session);
void DynLockWaitStarted(TSessionImpl &session); // the write lock is held by another session
void DynBeginWriteEnded(TSessionImpl &session, bool acquired);
void DynTableWritten(TSessionImpl &session, long long objectId);
void DynTransactionEnded(TSessionImpl &session, bool committed);

// DBMS_APPLICATION_INFO: the session's module, action and client info, set under the lock that
// other sessions' V$SESSION reads take. The values are cut to Oracle's 48, 32 and 64 bytes.
void DynSetModule(TSessionImpl &session, const QString &module, const QString &action);
void DynSetAction(TSessionImpl &session, const QString &action);
void DynSetClientInfo(TSessionImpl &session, const QString &clientInfo);
void DynSetClientIdentifier(TSessionImpl &session, const QString &clientIdentifier);

// The dynamic-view side of one statement: its open cursor, its shared-pool entry and the
// figures of its calls.
class TDynStatement
{
public:
    TDynStatement() = default;
    ~TDynStatement();
    TDynStatement(const TDynStatement &) = delete;
    TDynStatement &operator=(const TDynStatement &) = delete;

    // After a successful prepare. objects: SQLite alias -> owner, name, type of what it reads.
    void Opened(TSessionImpl &session, const QString &sql, int commandCode,
                const std::map<QString, QStringList> *objects);
    // An execute call starts / ends (rows: rows processed by the call).
    void ExecuteStarted(TSessionImpl &session);
    void ExecuteEnded(TSessionImpl &session, long long rows, bool query);
    // A fetch call: before and after one step.
    void FetchStarted(TSessionImpl &session);
    void FetchEnded(TSessionImpl &session, bool row);
    // The cursor was closed before its end.
    void FetchClosed(TSessionImpl &session);
    // A DML statement took the write lock: its target table is locked (TM) until the end of
    // the transaction. objects as for Opened; the target is the first table (alias t1).
    void Written(TSessionImpl &session, const std::map<QString, QStringList> &objects);

private:
    // Hands the figures of the finished call to the session and to registry (may be null when
    // the database is gone). conn: the connection whose cache counters to read first, or null.
    void Flush(TDynRegistry *registry, sqlite3 *conn, bool endOfFetch);

    std::shared_ptr<TDynSession> FSession;
    std::weak_ptr<TDatabase> FDatabase;
    sqlite3 *FConn = nullptr; // not owned
    long long FCursor = 0;
    TDynCursor *FCursorEntry = nullptr; // not owned: FSession->Cursors[FCursor], erased by us only
    QString FSqlId;
    int FCommand = 0;
    long long FTarget =
        -1; // object id of the table a DML statement writes (0: none, -1: not looked up)
    quint32 FHash = 0;
    TDynRegistry::TSqlAreaRef FSqlArea; // this statement's shared-pool entry, found once
    long long FWrittenTx = 0;           // the transaction whose TM locks already list FTarget
    bool FFetching = false;
    long long FRows = 0;
    long long FFetches = 0;
    long long FMicro = 0;
    long long FCallStart = 0; // steady clock of the running call, in microseconds
    long long FCacheHits = 0; // connection cache counters when the execution started
    long long FCacheMisses = 0;
    long long FFlushes = 0;
    long long FClientIdleMicro = -1; // the client's idle time before the running call, counted at its end   // ends of call so far (the write and memory counters are read on some)
};

} // namespace engine
