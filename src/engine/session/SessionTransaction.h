#pragma once

// The session's transaction and the call running in it: the write lock it holds, what the open
// transaction wrote, the constraint modes SET CONSTRAINTS gave it (Deferred.h), and the flags by
// which Break cancels the call and DDL refuses to wait. A part of TSessionImpl (SessionImpl.h).

#include <atomic>
#include <functional>
#include <map>

namespace engine {

struct TSessionTransactionPart {
    std::atomic<bool> Cancel{false};  // set by Break
    std::atomic<bool> NoWait{false};  // lock waits fail at once (DDL, NOWAIT)
    bool InTransaction = false;       // we hold the write lock (BEGIN IMMEDIATE)
    bool CatalogWritten = false;      // the open transaction wrote the shadow catalogue
    bool PrivilegesWritten = false;   // ... and system privileges or role grants among it
    bool KillReported = false;        // the session was killed and its client told so: it is gone
    bool JobsWritten = false;         // the open transaction changed jobs: the runner looks at commit
    // set by DBMS_ALERT.SIGNAL in the open transaction: delivers its signals (true) or drops them
    std::function<void(bool committed)> AlertsEnded;
    // SET CONSTRAINTS in the open transaction: constraint id -> deferred, and SET CONSTRAINTS ALL
    // (-1 when not given); InitiallyDeferred caches the catalogue's mode of deferrable constraints.
    std::map<long long, bool> ConstraintDeferred;
    int AllConstraintsDeferred = -1;
    std::map<long long, bool> InitiallyDeferred;
};

} // namespace engine
