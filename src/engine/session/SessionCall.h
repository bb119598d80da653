#pragma once

// One client call of a session (execute, fetch, commit, ...) under the session's call lock, and
// the ending of a session another one killed (ALTER SYSTEM KILL / DISCONNECT SESSION).
//
// The connection of a session is used by one thread at a time: the session's own thread holds
// the call lock for each call. A killing session never waits for it: it marks the victim and
// takes the lock only when it is free (try_lock). An idle victim's transaction is then rolled
// back by the killer under the lock; a busy victim is interrupted and, at the end of its call,
// rolls back on its own thread. Either way nothing of the victim's transaction is left once
// both have passed, and nobody ever waits for a lock held by a session that waits for it.
//
// Values read between calls (TStatement::Value, RawValue) take the lock too, once per cell (or a
// client holds it across a batch of rows: TStatement::HoldSession), so a killer's rollback never
// runs on the connection while the session's thread reads a row from it.
// The lock (TSessionCallLock, CallLock.h) is built for that: taking it when free is one
// compare-and-swap, releasing it one store, and it stays exclusive and never lets a killer wait:
// the killer's try_lock is a single compare-and-swap that fails while anybody holds the lock.

#include <memory>

namespace engine {

class TSessionImpl;
struct TSessionCallState;

class TSessionCall {
public:
    explicit TSessionCall(TSessionImpl &session);
    ~TSessionCall();
    TSessionCall(const TSessionCall &) = delete;
    TSessionCall &operator=(const TSessionCall &) = delete;
    // The client's own call, not one PL/SQL makes on the same session.
    bool Outermost() const { return FOutermost; }

private:
    TSessionImpl &FSession;
    std::shared_ptr<TSessionCallState> FState;
    bool FOutermost = false;
};

// The call lock held across many client reads (a batch of rows) without making them one call:
// each call inside stays the client's own (a kill is still seen at its start), and each value read
// takes the lock again at the cost of a compare. ReleaseSessionCalls ends a hold or a call: a kill
// that came meanwhile rolls the transaction back there (lookAtKill), once the lock is free or
// while this thread alone still holds it.
void HoldSessionCalls(TSessionCallState &state);
void ReleaseSessionCalls(TSessionImpl &session, TSessionCallState &state, bool lookAtKill);

// The end of a short step on the session's connection between calls (a value read, a
// statement's close) that took the call lock and has let it go, when this thread holds it no more.
// A kill that found the lock taken during the step is acted on here, as at the end of a call:
// otherwise the victim's transaction, and its locks, would stay until the victim's next call. A
// statement may outlive its session: sessionLives is read while the step held the lock.
void SessionStepEnded(TSessionImpl &session, TSessionCallState &state, bool sessionLives);

// Marks the session sid, serial# of the killer's database as killed (code 28) or disconnected
// (3113). False when there is no such session.
bool KillSessionById(TSessionImpl &killer, int sid, int serial, int code);

} // namespace engine
