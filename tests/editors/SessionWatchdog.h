#pragma once

// Breaks a session from another thread after a while, unless told to stand down first: the way
// out of a test whose GUI thread waits on a busy session, or whose close took the call's Cancel
// action with it while the call would wait its ten minutes.

#include "oracle/BrenvoSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TWatchdog
{
public:
    TWatchdog(TBrenvoSession *session, std::chrono::seconds after)
        : FThread([this, session, after] {
              std::unique_lock lock(FMutex);
              if (!FDone.wait_for(lock, after, [this] { return FStop; })) {
                  Fired = true;
                  while (!FStop) {
                      session->BreakExec();
                      FDone.wait_for(lock, std::chrono::milliseconds(100), [this] { return FStop; });
                  }
              }
          })
    {
    }
    ~TWatchdog() { Stop(); }
    void Stop()
    {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FDone.notify_all();
        if (FThread.joinable()) {
            FThread.join();
        }
    }
    std::atomic<bool> Fired{false};

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FStop = false;
    std::thread FThread;
};
