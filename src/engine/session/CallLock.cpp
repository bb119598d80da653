#include "engine/session/CallLock.h"

#include <chrono>

namespace engine {

void TSessionCallLock::LockSlow(std::uintptr_t me)
{
    FWaiters.fetch_add(1);
    std::unique_lock wait(FWaitMutex);
    for (;;) {
        std::uintptr_t expected = 0;
        if (FOwner.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) {
            break;
        }
        // Bounded: a release that did not see this waiter yet sends no wake-up.
        FWaitCondition.wait_for(wait, std::chrono::milliseconds(1));
    }
    wait.unlock();
    FWaiters.fetch_sub(1);
}

void TSessionCallLock::WakeWaiters()
{
    // Under the mutex, so that a waiter between its look at FOwner and its sleep is not passed by.
    { const std::lock_guard wait(FWaitMutex); }
    FWaitCondition.notify_all();
}

} // namespace engine
