// A 50,000-statement INSERT script run through the script executor, beside the same statements
// executed one by one through the Oracle manager's ExecQuery (what the executor calls for a
// statement on its own) and straight on the session's worker, all against one embedded database
// in the same run. The executor runs consecutive plain statements in one call on the worker, so
// it may be faster than one ExecQuery per statement. Goals: the executor within 10% of
// ExecQuery and at least 50,000 statements/s.
//
//   bench_script [statements] [rounds]

#include "dac/OraSQL.h"
#include "engine/Engine.h"
#include "language/ScriptExecutor.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace
{

QStringList BenchStatements(int Count)
{
    QStringList list;
    list.reserve(Count);
    for (int i = 1; i <= Count; ++i) {
        list << QStringLiteral("insert into bench_items (id, name, amount) values (%1, 'item "
                               "number %1', %2);")
                    .arg(i)
                    .arg(i * 1.5);
    }
    return list;
}

void BenchReset(TOracleManager &Manager, TConnID ConnID)
{
    Manager.ExecQuery(ConnID, nullptr, QStringLiteral("truncate table bench_items"));
}

void BenchCheck(TOracleManager &Manager, TConnID ConnID, int Count)
{
    std::unique_ptr<TBrenvoDataset> ds(
        Manager.OpenQuery(ConnID, nullptr, QStringLiteral("select count(*) from bench_items")));
    if (ds->Fields(0).AsInteger() != Count) {
        std::fprintf(stderr, "unexpected row count %d\n", ds->Fields(0).AsInteger());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_script.db"));
    const std::shared_ptr<engine::TDatabase> database = engine::TDatabase::OpenFile(path);
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    manager.ExecQuery(conn, nullptr,
                      QStringLiteral("create table bench_items (id number primary key, name "
                                     "varchar2(40), amount number)"));

    const QStringList script = BenchStatements(count);
    QStringList plain;
    plain.reserve(count);
    for (const QString &s : script) {
        plain << s.left(s.size() - 1);
    }

    double bestScript = std::numeric_limits<double>::max();
    double bestManager = std::numeric_limits<double>::max();
    double bestSession = std::numeric_limits<double>::max();
    qint64 lines = 0;
    // The three ways take turns being first, so the database's state favours none of them.
    const auto runScript = [&] {
        BenchReset(manager, conn);
        TOracleScriptExecutor executor;
        lines = 0;
        QElapsedTimer timer;
        timer.start();
        const bool ok = executor.Execute(conn, script,
                                         [&lines](const QString &, TScriptOutputType) { ++lines; });
        bestScript = std::min(bestScript, timer.nsecsElapsed() / 1e9);
        if (!ok) {
            std::fprintf(stderr, "the script failed\n");
            std::exit(1);
        }
        manager.CommitTransaction(conn);
        BenchCheck(manager, conn, count);
    };
    const auto runManager = [&] {
        BenchReset(manager, conn);
        QElapsedTimer timer;
        timer.start();
        for (const QString &s : plain) {
            manager.ExecQuery(conn, nullptr, s, true);
        }
        bestManager = std::min(bestManager, timer.nsecsElapsed() / 1e9);
        manager.CommitTransaction(conn);
        BenchCheck(manager, conn, count);
    };
    const auto runSession = [&] {
        BenchReset(manager, conn);
        TBrenvoSession *session = manager.FindSession(conn);
        QElapsedTimer timer;
        timer.start();
        for (const QString &s : plain) {
            session->Call([session, &s] {
                TOraSQL sql;
                sql.SetSession(session);
                sql.SetSQLText(s);
                sql.Execute();
            });
        }
        bestSession = std::min(bestSession, timer.nsecsElapsed() / 1e9);
        manager.CommitTransaction(conn);
        BenchCheck(manager, conn, count);
    };
    const std::function<void()> ways[] = {runScript, runManager, runSession};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            ways[(round + k) % 3]();
        }
    }

    // The executor's own work without the database: cutting the script into elements.
    double bestRead = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        TOracleScriptExecutor reader;
        int lineNr = 0;
        int skipped = 0;
        QString previous;
        int elements = 0;
        QElapsedTimer timer;
        timer.start();
        while (reader.GetNextElement(script, lineNr, skipped, previous)) {
            ++elements;
        }
        bestRead = std::min(bestRead, timer.nsecsElapsed() / 1e9);
        if (elements != count) {
            std::fprintf(stderr, "read %d elements\n", elements);
            return 1;
        }
    }

    std::printf("statements: %d, best of %d rounds, %lld output lines per script run\n", count,
                rounds, static_cast<long long>(lines));
    std::printf("%-34s %9.3f s %10.0f statements/s (goal >= 50,000)\n", "script executor",
                bestScript, count / bestScript);
    std::printf("%-34s %9.3f s %10.0f statements/s\n", "Oracle manager ExecQuery", bestManager,
                count / bestManager);
    std::printf("%-34s %9.3f s %10.0f statements/s\n", "session worker call", bestSession,
                count / bestSession);
    std::printf("%-34s %9.3f s %10.0f statements/s\n", "executor reading alone", bestRead,
                count / bestRead);
    std::printf("executor reading share: %.1f%% of the executor's time\n",
                100.0 * bestRead / bestScript);
    std::printf("executor overhead over ExecQuery: %.1f%% of ExecQuery's time (goal < 10%%)\n",
                100.0 * (bestScript - bestManager) / bestManager);
    std::printf("executor overhead over the session call: %.1f%% of the session call's time\n",
                100.0 * (bestScript - bestSession) / bestSession);
    return 0;
}
