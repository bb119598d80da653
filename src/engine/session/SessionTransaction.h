#pragma once

// The session's transaction and the call running in it: the write lock it holds, what the open
// transaction wrote, the constraint modes SET CONSTRAINTS gave it (Deferred.h), and the flags by
// which Break cancels the call and DDL refuses to wait. A part of TSessionImpl (SessionImpl.h).

#include "engine/session/CallLock.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QString>

namespace engine {

struct TRedoCapture;
struct TAutonomousState;
struct TTxnKeep;
struct TLogMinerSession;

// The session's call lock: held by its own thread for the whole of each client call (recursive:
// PL/SQL re-enters the session on the same thread), and by a session that kills this one while
// it rolls an idle session's transaction back on its connection. Shared with the statements,
// which may outlive the session.
struct TSessionCallState {
    TSessionCallLock Lock;
    int Depth = 0; // nested calls of the owning thread, under Lock
    bool Ended = false; // the session is gone (its statements may live on), under Lock
};

struct TSessionTransactionPart {
    std::atomic<bool> Cancel{false};  // set by Break
    std::atomic<bool> NoWait{false};  // lock waits fail at once (DDL, NOWAIT)
    bool InTransaction = false;       // we hold the write lock (BEGIN IMMEDIATE)
    // SET TRANSACTION in effect until COMMIT or ROLLBACK: READ ONLY and ISOLATION LEVEL
    // SERIALIZABLE hold a read snapshot on the connection (Snapshot, a SQLite read transaction)
    // that every query of the transaction sees; TxnName is its NAME.
    enum class TTxnKind { tkNone, tkReadWrite, tkReadOnly, tkSerializable };
    TTxnKind TxnKind = TTxnKind::tkNone;
    bool Snapshot = false;
    QString TxnName;
    // The connection's page limit (PRAGMA max_page_count) as the open transaction began; 0 when
    // it is SQLite's own, which no file reaches (TSessionImpl::RoomLift).
    long long PageLimit = 0;
    bool CatalogWritten = false;      // the open transaction wrote the shadow catalogue
    bool PrivilegesWritten = false;   // ... and system privileges or role grants among it
    bool KillReported = false;        // the session was killed and its client told so: it is gone
    std::shared_ptr<TSessionCallState> CallState = std::make_shared<TSessionCallState>();
    bool JobsWritten = false;         // the open transaction changed jobs: the runner looks at commit
    // DDL of an autonomous unit runs while its caller's transaction is set aside (Autonomous.h,
    // TAutonomousDdl): COMMIT, ROLLBACK and BeginWrite are the DDL's own transaction's.
    int AutoDdl = 0;
    bool AutoDdlMoved = false;        // ... and another connection committed meanwhile
    // set by DBMS_ALERT.SIGNAL in the open transaction: delivers its signals (true) or drops them
    std::function<void(bool committed)> AlertsEnded;
    // What a kill of the session lets go as soon as it is acted on, by package (DBMS_LOCK's user
    // locks, DBMS_ALERT's registrations); set by the package when the session first uses it.
    std::map<QString, std::function<void()>> KillReleases;
    // SET CONSTRAINTS in the open transaction: constraint id -> deferred, and SET CONSTRAINTS ALL
    // (-1 when not given); InitiallyDeferred caches the catalogue's mode of deferrable constraints.
    std::map<long long, bool> ConstraintDeferred;
    int AllConstraintsDeferred = -1;
    std::map<long long, bool> InitiallyDeferred;
    // The open transaction's changes for the redo journal (RedoCapture.h); null when the
    // database keeps no journal.
    std::shared_ptr<TRedoCapture> Redo;
    // Autonomous units running inside the open transaction and what they committed (Autonomous.h).
    std::shared_ptr<TAutonomousState> Autonomous;
    // The open transaction's row changes, to begin it again where SQLite ended it (TxnKeep.h).
    std::shared_ptr<TTxnKeep> Keep;
    // DBMS_LOGMNR's mining session of this session (storage/LogMiner.h).
    std::shared_ptr<TLogMinerSession> LogMiner;
};

} // namespace engine
