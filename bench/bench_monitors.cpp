// The monitor windows on an embedded database with 500 sessions: the dynamic views the session
// manager reads, the session manager's refresh, the delay of an alert from the signalling
// commit to the waiting session's wake-up, and a 10,000-statement script run with the SQL
// monitor listing it and once more spooling it to a file, beside the script alone.
//
//   bench_monitors [sessions] [statements] [rounds]

#include "browser/SessionManagerWindow.h"
#include "browser/SqlMonitorLog.h"
#include "browser/SqlMonitorWindow.h"
#include "core/Seams.h"
#include "engine/Engine.h"
#include "language/ScriptExecutor.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Every row of the query, fetched; returns the row count.
int FetchAll(TOracleManager &Manager, TConnID ConnID, const QString &SQL)
{
    std::unique_ptr<TBrenvoDataset> ds(Manager.OpenQuery(ConnID, nullptr, SQL, nullptr, true));
    int rows = 0;
    while (!ds->Eof()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            (void)ds->Fields(i).AsString();
        }
        ++rows;
        ds->Next();
    }
    return rows;
}

// The CPU time of the whole process (every thread) in milliseconds: on a busy machine it holds
// where the wall clock does not.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Best(int Rounds, const std::function<void()> &Work)
{
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int sessionCount = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int statementCount = argc > 2 ? std::max(1, atoi(argv[2])) : 10000;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_monitors.db"));
    const std::shared_ptr<engine::TDatabase> database = engine::TDatabase::OpenFile(path);
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID system =
        manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    const TConnID demo =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    manager.ExecQuery(demo, nullptr,
                      QStringLiteral("create table bench_items (id number primary key, name "
                                     "varchar2(40), amount number)"));

    // The sessions, logged on and kept by threads of their own, each with a few statements of
    // its own in the statement cache (2,000 statements in all).
    std::vector<std::unique_ptr<engine::TSession>> sessions;
    sessions.resize(size_t(sessionCount));
    {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> threads;
        const int perThread = 8;
        for (int t = 0; t < sessionCount; t += perThread) {
            threads.emplace_back([&, t] {
                for (int i = t; i < std::min(sessionCount, t + perThread); ++i) {
                    auto s = engine::TSession::Logon(database, QStringLiteral("demo"),
                                                     QStringLiteral("demo"));
                    for (int k = 0; k < 4; ++k) {
                        s->Execute(QStringLiteral("select %1 from dual where %2 = %2").arg(i).arg(k));
                    }
                    sessions[size_t(i)] = std::move(s);
                }
            });
        }
        for (std::thread &t : threads) {
            t.join();
        }
        std::printf("%d sessions logged on in %.0f ms\n", sessionCount, timer.nsecsElapsed() / 1e6);
    }
    // One of them holds a row lock.
    sessions[0]->Execute(QStringLiteral("insert into bench_items values (0, 'held', 0)"));

    std::printf("\nviews through the Oracle manager, every row fetched, best of %d by the wall "
                "clock (goal < 20 ms) and by the process's CPU time\n",
                rounds);
    for (const char *view : {"v$session", "v$lock", "v$sqlarea", "v$system_event"}) {
        int rows = 0;
        const QString sql = QStringLiteral("select * from %1").arg(QLatin1String(view));
        double cpuMs = std::numeric_limits<double>::max();
        const double ms = Best(rounds, [&] {
            const double cpuStart = ProcessCpuMs();
            rows = FetchAll(manager, system, sql);
            cpuMs = std::min(cpuMs, ProcessCpuMs() - cpuStart);
        });
        std::printf("  %-16s %8.2f ms  cpu %8.2f ms  %6d rows\n", view, ms, cpuMs, rows);
    }

    {
        TfrePanelSessionManager window(nullptr, nullptr);
        window.resize(1000, 700);
        window.show();
        window.SetConnection(system);
        const double ms = Best(rounds, [&] { window.acRefresh->trigger(); });
        std::printf("\nsession manager refresh (session list query and list), best of %d: "
                    "%.2f ms, %d sessions listed (goal < 150 ms)\n",
                    rounds, ms, window.SessionModel()->rowCount());
    }
    sessions[0]->Rollback();

    {
        // DBMS_ALERT among the 500 sessions: one session waits in WAITONE on a thread of its
        // own, another signals and commits; the delay runs from the start of the COMMIT to the
        // return of the waiting block.
        using TClock = std::chrono::steady_clock;
        engine::TSession::Logon(database, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                                engine::TConnectMode::cmSysDba)
            ->Execute(QStringLiteral("grant execute on dbms_alert to demo"));
        engine::TSession &waiter = *sessions[size_t(sessionCount > 1 ? 1 : 0)];
        auto signaller = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        waiter.Execute(QStringLiteral("begin dbms_alert.register('bench_monitor_alert'); end;"));
        const int alertRounds = 20 * rounds;
        std::atomic<int> entered{0};
        std::atomic<long long> woken{0};
        std::thread waiting([&] {
            auto wait = waiter.Prepare(QStringLiteral("declare m varchar2(1800); s integer; begin "
                                                      "dbms_alert.waitone('bench_monitor_alert', m, s, 60); end;"));
            for (int r = 0; r < alertRounds; ++r) {
                ++entered;
                wait->Execute();
                woken.store(TClock::now().time_since_epoch().count());
                while (entered.load() == r + 1 && woken.load() != 0) {
                    std::this_thread::yield();
                }
            }
        });
        std::vector<double> delays;
        for (int r = 0; r < alertRounds; ++r) {
            while (entered.load() < r + 1) {
                std::this_thread::yield();
            }
            // the waiter is inside its block: give it the time to reach the wait itself
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            signaller->Execute(
                QStringLiteral("begin dbms_alert.signal('bench_monitor_alert', 'round %1'); end;").arg(r));
            const TClock::time_point committing = TClock::now();
            signaller->Commit();
            while (woken.load() == 0) {
                std::this_thread::yield();
            }
            const TClock::time_point at{TClock::duration(woken.load())};
            delays.push_back(std::chrono::duration<double, std::milli>(at - committing).count());
            woken.store(0);
        }
        waiting.join();
        std::sort(delays.begin(), delays.end());
        std::printf("\nalert from a signalling commit to the waiting session's wake-up, %d rounds among %d "
                    "sessions: median %.2f ms, p95 %.2f ms, largest %.2f ms (goal < 50 ms)\n",
                    alertRounds, sessionCount + 3, delays[delays.size() / 2],
                    delays[std::min(delays.size() - 1, size_t(0.95 * double(delays.size())))], delays.back());
    }

    QStringList script;
    for (int i = 1; i <= statementCount; ++i) {
        script << QStringLiteral("insert into bench_items (id, name, amount) values (%1, 'item "
                                 "number %1', %2);")
                      .arg(i)
                      .arg(i * 1.5);
    }
    const QString spool = dir.filePath(QStringLiteral("spool.sql"));
    double bestPlain = std::numeric_limits<double>::max();
    double bestListed = std::numeric_limits<double>::max();
    double bestSpooled = std::numeric_limits<double>::max();
    double bestBare = std::numeric_limits<double>::max();
    double cpu[4] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    int listed = 0;
    qint64 spooledBytes = 0;
    const auto run = [&](int Mode) {
        manager.ExecQuery(demo, nullptr, QStringLiteral("truncate table bench_items"));
        std::unique_ptr<TfrePanelSQLMonitor> monitor;
        // The manager's own part: a monitor that does nothing still has every statement masked.
        TSQLMonitor *bare = Mode == 3 ? manager.RegisterSQLMonitor(
                                            demo, [](TConnID, const QStringList &) {})
                                      : nullptr;
        if (Mode == 1 || Mode == 2) {
            monitor = std::make_unique<TfrePanelSQLMonitor>(nullptr, nullptr);
            monitor->show();
            monitor->SetConnection(demo);
            if (Mode == 2) {
                QFile::remove(spool);
                monitor->edtSpoolFileName->setText(spool);
            }
        }
        TOracleScriptExecutor executor;
        QElapsedTimer timer;
        const double cpuStart = ProcessCpuMs();
        timer.start();
        const bool ok = executor.Execute(demo, script, [](const QString &, TScriptOutputType) {});
        if (monitor) {
            // The last batch of the list is part of the work.
            monitor->FlushPending();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        cpu[Mode] = std::min(cpu[Mode], ProcessCpuMs() - cpuStart);
        if (!ok) {
            std::fprintf(stderr, "the script failed\n");
            std::exit(1);
        }
        manager.CommitTransaction(demo);
        if (bare) {
            manager.UnRegisterSQLMonitor(bare);
        }
        double &best = Mode == 0   ? bestPlain
                       : Mode == 1 ? bestListed
                       : Mode == 2 ? bestSpooled
                                   : bestBare;
        best = std::min(best, ms);
        if (monitor) {
            listed = monitor->Model()->rowCount();
        }
        if (Mode == 2) {
            spooledBytes = QFile(spool).size();
        }
    };
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 4; ++k) {
            run((r + k) % 4);
        }
    }
    std::printf("\n%d-statement INSERT script through the script executor, best of %d, wall "
                "clock and the process's CPU time\n",
                statementCount, rounds);
    const auto line = [&](const char *Label, double Wall, int Mode, const char *Note) {
        std::printf("  %-20s %8.1f ms %+6.1f%%   cpu %8.1f ms %+6.1f%%  %s\n", Label, Wall,
                    100.0 * (Wall - bestPlain) / bestPlain, cpu[Mode],
                    100.0 * (cpu[Mode] - cpu[0]) / cpu[0], Note);
    };
    line("alone", bestPlain, 0, "");
    line("a bare monitor", bestBare, 3, "(the manager masking each statement for a monitor)");
    line("SQL monitor listing", bestListed, 1,
         qPrintable(QStringLiteral("(%1 lines kept; goal < 5%)").arg(listed)));
    line("and spooling", bestSpooled, 2,
         qPrintable(QStringLiteral("(%1 bytes spooled; goal < 20%)").arg(spooledBytes)));
    sessions.clear();
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
