#pragma once

// The clock of one database: SYSDATE, SYSTIMESTAMP, CURRENT_DATE and the job runner read it.
// It follows the system's time unless a test sets it, after which it stands still at the time
// set until it is set or advanced again (or released back to the system's time). Thread-safe.

#include <QDateTime>

#include <atomic>
#include <functional>
#include <mutex>

namespace engine {

class TDbClock {
public:
    // Milliseconds since the epoch (UTC).
    qint64 NowMs() const
    {
        return FFixed.load(std::memory_order_acquire) ? FFixedMs.load(std::memory_order_acquire)
                                                      : QDateTime::currentMSecsSinceEpoch();
    }
    bool IsFixed() const { return FFixed.load(std::memory_order_acquire); }

    // Stops the clock at the given moment.
    void Set(const QDateTime &at) { SetMs(at.toMSecsSinceEpoch()); }
    void SetMs(qint64 ms)
    {
        FFixedMs.store(ms, std::memory_order_release);
        FFixed.store(true, std::memory_order_release);
        Changed();
    }
    // Moves a stopped clock on (a running clock is stopped at its current time first).
    void Advance(qint64 ms) { SetMs(NowMs() + ms); }
    void AdvanceSecs(qint64 secs) { Advance(secs * 1000); }
    // Back to the system's time.
    void Release()
    {
        FFixed.store(false, std::memory_order_release);
        Changed();
    }

    // Called after every change of the clock (the job runner wakes up).
    void SetListener(std::function<void()> listener)
    {
        std::lock_guard lock(FMutex);
        FListener = std::move(listener);
    }

private:
    void Changed()
    {
        std::function<void()> listener;
        {
            std::lock_guard lock(FMutex);
            listener = FListener;
        }
        if (listener) {
            listener();
        }
    }

    std::atomic<bool> FFixed{false};
    std::atomic<qint64> FFixedMs{0};
    std::mutex FMutex;
    std::function<void()> FListener;
};

} // namespace engine
