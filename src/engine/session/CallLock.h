#pragma once

// The lock a session's calls run under (TSessionCallState::Lock): recursive, and cheap when
// nobody else wants it, because a fetch takes it for every cell it reads.
//
// Who takes it:
//  - the session's own thread, for each client call and each value it reads between calls; it may
//    take it again while it holds it (PL/SQL re-entering the session, a value read inside a call);
//  - a session killing this one, with try_lock only: it never waits, so it can never wait for a
//    session that waits for it;
//  - the end of the session or of one of its statements, on the thread that ends it.
//
// How it works: FOwner is the holding thread's token (0: free) and FCount its depth, which only
// the holder touches. Taking a free lock is one compare-and-swap of FOwner (acquire: what the
// last holder did on the connection happens before what the new holder does), releasing it one
// store of 0 (release). A thread that already holds it only compares FOwner with its own token:
// FOwner can equal a thread's token only if that thread stored it and has not released it, so a
// stale value seen there is never this thread's own. A thread that finds the lock held waits on
// a condition variable, counted in FWaiters; the releasing thread wakes it when it sees a waiter.
// A release that does not yet see a new waiter's count (the waiter counted itself after the
// release's look) leaves that waiter to its next look at FOwner, at most a millisecond later, so
// a wake-up missed costs a short delay and never a hang. The release is a plain store, not a full
// barrier: a holder that looks at a flag another thread sets before its try_lock (the kill flag)
// puts a sequentially consistent fence between its unlock and that look. Waits are rare and
// short: the owner's thread waits for a killer's rollback of an idle transaction, or a
// statement's end waits for a call that runs on another thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <pthread.h>

namespace engine {

class TSessionCallLock {
public:
    TSessionCallLock() = default;
    TSessionCallLock(const TSessionCallLock &) = delete;
    TSessionCallLock &operator=(const TSessionCallLock &) = delete;

    void lock()
    {
        const std::uintptr_t me = ThreadToken();
        if (FOwner.load(std::memory_order_relaxed) == me) {
            ++FCount;
            return;
        }
        std::uintptr_t expected = 0;
        if (!FOwner.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) {
            LockSlow(me);
        }
        FCount = 1;
    }

    bool try_lock()
    {
        const std::uintptr_t me = ThreadToken();
        if (FOwner.load(std::memory_order_relaxed) == me) {
            ++FCount;
            return true;
        }
        std::uintptr_t expected = 0;
        if (!FOwner.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) {
            return false;
        }
        FCount = 1;
        return true;
    }

    // Whether this thread holds the lock (a depth of its own left after an unlock).
    bool HeldHere() const { return FOwner.load(std::memory_order_relaxed) == ThreadToken(); }

    void unlock()
    {
        if (--FCount != 0) {
            return;
        }
        FOwner.store(0, std::memory_order_release);
        if (FWaiters.load(std::memory_order_relaxed) != 0) {
            WakeWaiters();
        }
    }

private:
    // A value unique to each running thread, never 0 (on Linux the address of the thread's
    // descriptor); the same in every library that inlines this, unlike a thread-local's address.
    static std::uintptr_t ThreadToken() { return std::uintptr_t(pthread_self()); }
    void LockSlow(std::uintptr_t me);
    void WakeWaiters();

    std::atomic<std::uintptr_t> FOwner{0};
    int FCount = 0; // the holder's depth, touched only by the holder
    std::atomic<int> FWaiters{0};
    std::mutex FWaitMutex;
    std::condition_variable FWaitCondition;
};

} // namespace engine
