// The view browser frame on a schema with 2,000 views over 50 tables: every tenth view joins two
// tables, the others read one; a few are invalid. Fills the Views list several times and prints
// the mean and worst time, then selects 100 views with the Updatable page shown.
// Goals: the Views list < 100 ms; a view's Updatable page < 30 ms.
// `bench_view_browser [views]`

#include "browser/BrowserPageControl.h"
#include "browser/BrowserViews.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kTables = 50;

QString BenchView(int Index)
{
    return QStringLiteral("BENCH_V%1").arg(Index, 5, 10, QLatin1Char('0'));
}

void Report(const char *What, double MeanMs, double WorstMs, double Goal)
{
    std::printf("%-34s mean %8.2f ms  worst %8.2f ms  (goal < %.0f ms)%s\n", What, MeanMs, WorstMs,
                Goal, MeanMs < Goal ? "" : "  MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int views = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 10, 100000) : 2000;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-view-browser-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("views.db"));
    QElapsedTimer build;
    build.start();
    {
        // The database file with its users.
        auto database = engine::TDatabase::OpenFile(path);
        engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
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
    for (int t = 0; t < kTables; ++t) {
        QString columns = QStringLiteral("id number(10) primary key, ref_id number(10)");
        for (int c = 2; c < 12; ++c) {
            columns += QStringLiteral(", c%1 varchar2(20)").arg(c);
        }
        exec(QStringLiteral("create table BENCH_T%1 (%2)").arg(t).arg(columns));
    }
    for (int v = 0; v < views; ++v) {
        const int t = v % kTables;
        if (v % 10 == 0) {
            exec(QStringLiteral(
                     "create view %1 as select a.id, a.c2, a.c3, a.c4, b.c5 b_c5, b.c6 b_c6 "
                     "from BENCH_T%2 a, BENCH_T%3 b where b.id = a.ref_id")
                     .arg(BenchView(v))
                     .arg(t)
                     .arg((t + 1) % kTables));
        } else if (v % 97 == 0) {
            exec(QStringLiteral("create force view %1 as select id, nosuch from BENCH_T%2")
                     .arg(BenchView(v))
                     .arg(t));
        } else {
            exec(QStringLiteral("create view %1 as select id, c2, c3, c4, c5, c6, c7, c8 || c9 c89 "
                                "from BENCH_T%2 where c10 is not null")
                     .arg(BenchView(v))
                     .arg(t));
        }
    }
    std::printf("schema: %d views over %d tables built in %.1f s\n", views, kTables,
                build.elapsed() / 1000.0);

    TfreBrowserViews frame;
    frame.resize(1000, 700);
    frame.show();
    frame.SetConnID(connID);
    {
        const int runs = 10;
        double total = 0;
        double worst = 0;
        int listed = 0;
        for (int r = 0; r < runs; ++r) {
            listed = 0;
            bool hasImages = false;
            QElapsedTimer timer;
            timer.start();
            frame.FillBrowseList(
                nullptr, QStringLiteral("DEMO"),
                [&listed](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr,
                          bool) -> TNodeItem * {
                    ++listed;
                    return nullptr;
                },
                hasImages);
            const double ms = timer.nsecsElapsed() / 1e6;
            total += ms;
            worst = std::max(worst, ms);
        }
        Report("Views list", total / runs, worst, 100);
        std::printf("  (%d views listed)\n", listed);
    }
    {
        frame.pcMain->setCurrentIndex(TfreBrowserViews::vpUpdatable);
        const int selected = std::min(views, 100);
        double total = 0;
        double worst = 0;
        for (int i = 0; i < selected; ++i) {
            // joins and single-table views alike
            const int v = (i * views) / selected + (i % 2 == 0 ? 0 : 1);
            QElapsedTimer timer;
            timer.start();
            frame.SetSelection(QStringLiteral("DEMO"), BenchView(std::min(v, views - 1)), 0,
                               QString());
            const double ms = timer.nsecsElapsed() / 1e6;
            total += ms;
            worst = std::max(worst, ms);
        }
        Report("Updatable page", total / selected, worst, 30);
        std::printf("  (last view: %d columns)\n", frame.lvUpdatable->topLevelItemCount());
    }
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
