// The sequence and synonym frames on a large schema: 5,000 sequences (made through the
// catalogue), a table with 20 columns, keys and indexes, and 100 synonyms for it.
// Prints the time of the Sequences list fill, of a sequence's Info page, and of a synonym's
// Details page, which resolves the synonym and embeds the table's frame on its Columns page.
// Goals: Sequences list < 100 ms; Info page < 30 ms; synonym Details with its table frame
// < 100 ms.
// `bench_misc_browsers [sequences]`

#include "browser/BrowserMisc.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

QString BenchSequence(int Index)
{
    return QStringLiteral("BENCH_SEQ%1").arg(Index, 5, 10, QLatin1Char('0'));
}

void Report(const char *What, double MeanMs, double WorstMs, double Goal)
{
    std::printf("%-34s mean %8.2f ms  worst %8.2f ms  (goal < %.0f ms)%s\n", What, MeanMs, WorstMs,
                Goal, MeanMs < Goal ? "" : "  MISSED");
}

// Runs Body Runs times; prints the mean and worst time.
void Measure(const char *What, int Runs, double Goal, const std::function<void(int)> &Body)
{
    double total = 0;
    double worst = 0;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Body(i);
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        worst = std::max(worst, ms);
    }
    Report(What, total / Runs, worst, Goal);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int sequences = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 100000) : 5000;
    constexpr int kSynonyms = 100;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-misc-browsers-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("misc.db"));
    QElapsedTimer build;
    build.start();
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto demo = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        sqlite3 *conn = demo->Impl()->Conn;
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        engine::TCatalog cat(conn);
        for (int s = 0; s < sequences; ++s) {
            cat.CreateSequence(QStringLiteral("DEMO"), BenchSequence(s), 1 + s, 1 + s % 7);
        }
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const auto exec = [&](const QString &SQL) { manager.ExecQuery(connID, nullptr, SQL); };
    QString columns = QStringLiteral("id number(10) not null, ref_id number(10)");
    for (int c = 2; c < 20; ++c) {
        columns += QStringLiteral(", c%1 varchar2(%2)").arg(c).arg(10 + c);
    }
    exec(QStringLiteral("create table BENCH_TARGET (%1, constraint BENCH_TARGET_PK primary key (id), "
                        "constraint BENCH_TARGET_UK unique (c2, c3))")
             .arg(columns));
    exec(QStringLiteral("create index BENCH_TARGET_IX on BENCH_TARGET (c5, c6)"));
    for (int s = 0; s < kSynonyms; ++s) {
        exec(QStringLiteral("create synonym BENCH_SYN%1 for BENCH_TARGET").arg(s));
    }
    std::printf("schema: %d sequences, %d synonyms built in %.1f s\n", sequences, kSynonyms,
                build.elapsed() / 1000.0);

    RegisterTableBrowserFrame();
    RegisterMiscBrowserFrames();
    {
        TfreBrowserSequences frame;
        frame.resize(1000, 700);
        frame.show();
        frame.SetConnID(connID);
        int filled = 0;
        const TAddNodeProc count = [&filled](TfreBasic *, TNodeItem *, const QString &, int, int,
                                             quintptr, bool) -> TNodeItem * {
            ++filled;
            return nullptr;
        };
        Measure("Sequences list (fill)", 10, 100, [&](int) {
            filled = 0;
            bool hasImages = false;
            frame.FillBrowseList(nullptr, QStringLiteral("DEMO"), count, hasImages);
        });
        std::printf("  (%d sequences listed)\n", filled);
        frame.pcMain->setCurrentIndex(TfreBrowserSequences::spInfo);
        Measure("Sequence Info page", 100, 30, [&](int i) {
            frame.SetSelection(QStringLiteral("DEMO"), BenchSequence(i * (sequences / 100 + 1) % sequences),
                               0, QString());
        });
    }
    {
        TfreBrowserSynonyms frame;
        frame.resize(1000, 700);
        frame.show();
        frame.SetConnID(connID);
        frame.pcMain->setCurrentIndex(TfreBrowserSynonyms::ypDetails);
        Measure("Synonym Details with table frame", kSynonyms, 100, [&](int i) {
            frame.SetSelection(QStringLiteral("DEMO"), QStringLiteral("BENCH_SYN%1").arg(i), 0, QString());
            QCoreApplication::processEvents();
        });
        if (!qobject_cast<TfreBrowserTables *>(frame.SynBrowser())) {
            std::printf("the synonym's table frame was not made\n");
            return 1;
        }
    }
    OracleScriptGenerator = nullptr;
    return 0;
}
