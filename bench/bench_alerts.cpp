// DBMS_ALERT: the delay from a signalling session's COMMIT to the wake-up of the sessions blocked
// in DBMS_ALERT.WAITONE for that name, each on a thread of its own, over many rounds: the time
// from the start of the COMMIT call to the return of the waiting session's block (the median, the
// 95th percentile and the largest). Goal: alerts delivered within 50 ms.
// `bench_alerts [rounds] [waiters]`

#include "engine/Engine.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace engine;
using TClock = std::chrono::steady_clock;

namespace
{

void BenchDelay(int rounds, int waiters)
{
    auto db = TDatabase::OpenMemory();
    TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                    TConnectMode::cmSysDba)
        ->Execute(QStringLiteral("grant execute on dbms_alert to demo"));
    auto signaller = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    std::vector<std::unique_ptr<TSession>> sessions;
    for (int w = 0; w < waiters; ++w) {
        sessions.push_back(TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo")));
        sessions.back()->Execute(QStringLiteral("begin dbms_alert.register('bench_alert'); end;"));
    }
    std::atomic<int> waiting{0};
    // wake-up times in nanoseconds of the steady clock, by waiter and round; 0 until woken
    const auto woken = std::make_unique<std::atomic<long long>[]>(size_t(waiters) * size_t(rounds));
    const auto slot = [&](int w, int r) -> std::atomic<long long> & {
        return woken[size_t(w) * size_t(rounds) + size_t(r)];
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < waiters; ++w) {
        threads.emplace_back([&, w] {
            auto wait = sessions[size_t(w)]->Prepare(
                QStringLiteral("declare m varchar2(1800); s integer; begin "
                               "dbms_alert.waitone('bench_alert', m, s, 60); end;"));
            for (int r = 0; r < rounds; ++r) {
                ++waiting;
                wait->Execute();
                slot(w, r).store(TClock::now().time_since_epoch().count());
            }
        });
    }
    std::vector<double> delays;
    for (int r = 0; r < rounds; ++r) {
        while (waiting.load() < (r + 1) * waiters) {
            std::this_thread::yield();
        }
        // the waiters are inside their blocks: give them the time to reach the wait itself
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        signaller->Execute(
            QStringLiteral("begin dbms_alert.signal('bench_alert', 'round %1'); end;").arg(r));
        const TClock::time_point committing = TClock::now();
        signaller->Commit();
        for (int w = 0; w < waiters; ++w) {
            while (slot(w, r).load() == 0) {
                std::this_thread::yield();
            }
            const TClock::time_point at{TClock::duration(slot(w, r).load())};
            delays.push_back(std::chrono::duration<double, std::milli>(at - committing).count());
        }
    }
    for (std::thread &t : threads) {
        t.join();
    }
    std::sort(delays.begin(), delays.end());
    const auto at = [&](double q) {
        return delays[std::min(delays.size() - 1, size_t(q * double(delays.size())))];
    };
    std::printf(
        "%-58s median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n",
        qPrintable(
            QStringLiteral("commit to wake-up, %1 rounds, %2 waiter(s)").arg(rounds).arg(waiters)),
        at(0.5), at(0.95), delays.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int waiters = argc > 2 ? std::atoi(argv[2]) : 10;
    BenchDelay(rounds, 1);
    BenchDelay(rounds, waiters);
    return 0;
}
