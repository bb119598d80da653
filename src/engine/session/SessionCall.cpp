#include "engine/session/SessionCall.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/DynamicState.h"
#include "engine/session/SessionImpl.h"

#include <sqlite3.h>

#include <atomic>

namespace engine {

namespace {

// A killed session's transaction, rolled back under its call lock (by its own thread or by the
// killer); its client hears of the kill at its next call.
void RollBackKilled(TSessionImpl &session)
{
    if (session.KillReported) {
        return;
    }
    session.ReleaseKilled();
    if (!session.InTransaction) {
        return;
    }
    try {
        session.RollbackKilled();
    } catch (const EEngineError &) {
        // the transaction is gone either way
    }
}

bool Killed(const TSessionImpl &session)
{
    return session.Dyn && session.Dyn->Killed.load() != 0;
}

} // namespace

TSessionCall::TSessionCall(TSessionImpl &session) : FSession(session), FState(session.CallState)
{
    FState->Lock.lock();
    FOutermost = FState->Depth++ == 0;
}

TSessionCall::~TSessionCall()
{
    --FState->Depth;
    ReleaseSessionCalls(FSession, *FState, FOutermost);
}

void HoldSessionCalls(TSessionCallState &state)
{
    state.Lock.lock();
}

void ReleaseSessionCalls(TSessionImpl &session, TSessionCallState &state, bool lookAtKill)
{
    state.Lock.unlock();
    if (state.Lock.HeldHere()) {
        // An outer call or hold of this thread still has it: the kill is looked at when that
        // one lets it go (a killer cannot take the lock before), after its own release.
        if (lookAtKill && state.Depth == 0 && Killed(session)) {
            RollBackKilled(session);
        }
        return;
    }
    // A kill that came while the call ran: the killer found the lock taken and left the rollback
    // to this thread. Looked at after the unlock, so that a kill coming after this look finds
    // the lock free and rolls back itself. The release is a plain store: without the fence the
    // look at the flag could pass it, and a killer marking the session in between would still
    // find the lock taken while this thread saw no kill, and nobody would roll back.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (lookAtKill && Killed(session)) {
        std::lock_guard lock(state.Lock);
        if (state.Depth == 0) {
            RollBackKilled(session);
        }
    }
}

void SessionStepEnded(TSessionImpl &session, TSessionCallState &state, bool sessionLives)
{
    // the same look as at the end of a call, after the step's unlock
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sessionLives && Killed(session)) {
        std::lock_guard lock(state.Lock);
        if (state.Depth == 0) {
            RollBackKilled(session);
        }
    }
}

bool KillSessionById(TSessionImpl &killer, int sid, int serial, int code)
{
    bool found = false;
    TSessionImpl *idle = nullptr;
    killer.Db->Dyn.ForEachSession([&](TSessionImpl *victim) {
        if (found || victim->Sid != sid || !victim->Dyn) {
            return;
        }
        int victimSerial = 0;
        {
            std::lock_guard lock(victim->Dyn->Mutex);
            victimSerial = victim->Dyn->Serial;
        }
        if (victimSerial != serial) {
            return;
        }
        found = true;
        int none = 0;
        if (!victim->Dyn->Killed.compare_exchange_strong(none, code)) {
            return; // killed before
        }
        if (victim->CallState->Lock.try_lock()) {
            // Idle. Held, the lock also keeps the session from ending (its end takes the lock
            // before it leaves the registry).
            idle = victim;
            return;
        }
        // A call runs: it ends with the kill's error at its next look at the cancel flag (the
        // connection's progress handler, a statement's cancel point), or rolls back when it ends.
        victim->Cancel = true;
    });
    if (idle != nullptr) {
        std::lock_guard lock(idle->CallState->Lock, std::adopt_lock);
        if (idle->CallState->Depth == 0) {
            RollBackKilled(*idle);
        }
    }
    return found;
}

} // namespace engine
