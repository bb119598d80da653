// The table browser frame on a large schema: 10,000 tables of 10 columns (with a primary key),
// of which 100 get 20 columns, two indexes, a foreign key, unique, check and NOT NULL
// constraints, a table grant and a column grant, and a trigger; a view and a procedure use them.
// Selects each of the 100 with one page shown at a time and prints the mean and worst time of a
// page load, then expands the first dependency level under each.
// Goals: Columns, Indexes, Constraints, Grants, Triggers, Referential < 30 ms; Properties < 50 ms;
// a dependency level < 20 ms; Source < 50 ms; then the describe window on a table (< 150 ms).
// Last, the schema browser window on the whole schema (every table has a primary key index):
// the first switch from Tables to Indexes (the frame made, the list queried and filled) less the
// index list query alone (< 300 ms), then switches back and forth to the existing frames, each
// refilling the list from its query as binding a frame does (< 100 ms; the query alone beside it).
// `bench_table_browser [tables]`

#include "browser/BrowserPageControl.h"
#include "browser/BrowserTables.h"
#include "browser/DescribeWindow.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "browser/BrowserTriggers.h"
#include "browser/TriggerBrowsers.h"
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
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

constexpr int kTables = 10000;
constexpr int kColumns = 10;

QString BenchTable(int Index)
{
    return QStringLiteral("BENCH_T%1").arg(Index, 5, 10, QLatin1Char('0'));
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
    const int detailed = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 1000) : 100;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-table-browser-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("tables.db"));
    QElapsedTimer build;
    build.start();
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto demo = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        sqlite3 *conn = demo->Impl()->Conn;
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        engine::TCatalog cat(conn);
        for (int t = detailed; t < kTables; ++t) {
            std::vector<engine::TCatColumn> cols;
            engine::TCatColumn id;
            id.Name = QStringLiteral("ID");
            id.Type = engine::TOraType::Number(10, 0);
            id.Nullable = false;
            cols.push_back(id);
            for (int c = 1; c < kColumns; ++c) {
                engine::TCatColumn col;
                col.Name = QStringLiteral("C%1").arg(c);
                col.Type = engine::TOraType::Varchar2(10 + c);
                cols.push_back(col);
            }
            engine::TCatConstraint pk;
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            cat.CreateTable(QStringLiteral("DEMO"), BenchTable(t), cols, {pk});
        }
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID sys =
        manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    manager.ExecQuery(sys, nullptr, QStringLiteral("create user BENCH_USER identified by bench"));
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const auto exec = [&](const QString &SQL) { manager.ExecQuery(connID, nullptr, SQL); };
    exec(QStringLiteral("create table BENCH_LOG (msg varchar2(40))"));
    // The detailed tables, each referring to the one before it.
    for (int t = 0; t < detailed; ++t) {
        const QString table = BenchTable(t);
        QString columns = QStringLiteral("id number(10) not null, ref_id number(10)");
        for (int c = 2; c < 20; ++c) {
            columns += QStringLiteral(", c%1 varchar2(%2)").arg(c).arg(10 + c);
        }
        QString constraints = QStringLiteral(", constraint %1_PK primary key (id), constraint %1_UK "
                                             "unique (c2, c3), constraint %1_CK check (c4 <> 'x')")
                                  .arg(table);
        if (t > 0) {
            constraints += QStringLiteral(", constraint %1_FK foreign key (ref_id) references %2 (id) "
                                          "on delete cascade")
                               .arg(table, BenchTable(t - 1));
        }
        exec(QStringLiteral("create table %1 (%2%3)").arg(table, columns, constraints));
        exec(QStringLiteral("comment on table %1 is 'Bench table %2'").arg(table).arg(t));
        exec(QStringLiteral("create index %1_IX1 on %1 (c5, c6)").arg(table));
        exec(QStringLiteral("create index %1_IX2 on %1 (ref_id)").arg(table));
        exec(QStringLiteral("grant select on %1 to BENCH_USER").arg(table));
        exec(QStringLiteral("grant update (c7) on %1 to BENCH_USER").arg(table));
        exec(QStringLiteral("create trigger %1_TRG before insert on %1 for each row\nbegin\n"
                            "  insert into BENCH_LOG values ('x');\nend;")
                 .arg(table));
        exec(QStringLiteral("create view %1_V as select id, c2 from %1").arg(table));
    }
    std::printf("schema: %d tables (%d detailed) built in %.1f s\n", kTables, detailed,
                build.elapsed() / 1000.0);

    TfreBrowserTables frame;
    frame.resize(1000, 700);
    frame.show();
    frame.SetConnID(connID);
    struct TPageGoal {
        const char *Name;
        int Page;
        double Goal;
    };
    const TPageGoal pages[] = {
        {"Columns", TfreBrowserTables::tpColumns, 30},
        {"Indexes", TfreBrowserTables::tpIndexes, 30},
        {"Constraints", TfreBrowserTables::tpConstraints, 30},
        {"Referential", TfreBrowserTables::tpReferential, 30},
        {"Triggers", TfreBrowserTables::tpTriggers, 30},
        {"Grants", TfreBrowserTables::tpGrants, 30},
        {"Properties", TfreBrowserTables::tpProperties, 50},
        {"Source", TfreBrowserTables::tpSource, 50},
    };
    for (const TPageGoal &page : pages) {
        frame.pcMain->setCurrentIndex(page.Page);
        double total = 0;
        double worst = 0;
        for (int t = 0; t < detailed; ++t) {
            QElapsedTimer timer;
            timer.start();
            frame.SetSelection(QStringLiteral("DEMO"), BenchTable(t), 0, QString());
            const double ms = timer.nsecsElapsed() / 1e6;
            total += ms;
            worst = std::max(worst, ms);
        }
        Report(page.Name, total / detailed, worst, page.Goal);
    }
    // Dependency levels: the root levels come with the page; then each node's level on expansion.
    frame.pcMain->setCurrentIndex(TfreBrowserTables::tpDependencies);
    double total = 0;
    double worst = 0;
    int levels = 0;
    for (int t = 0; t < detailed; ++t) {
        frame.SetSelection(QStringLiteral("DEMO"), BenchTable(t), 0, QString());
        QTreeWidget *tree = frame.sbrDependencies->vstUsedBy;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QElapsedTimer timer;
            timer.start();
            tree->topLevelItem(i)->setExpanded(true);
            const double ms = timer.nsecsElapsed() / 1e6;
            total += ms;
            worst = std::max(worst, ms);
            ++levels;
        }
    }
    Report("Dependency level (expansion)", levels ? total / levels : 0, worst, 20);
    std::printf("  (%d levels expanded)\n", levels);
    // The describe window on a table: made, the name resolved, the frame positioned and its first
    // page loaded, until the window shows; the first run makes the window, the others reuse it.
    {
        RegisterTableBrowserFrame();
        QWidget owner;
        double describeTotal = 0;
        double describeWorst = 0;
        const int runs = std::min(detailed, 20);
        for (int t = 0; t < runs; ++t) {
            QElapsedTimer timer;
            timer.start();
            TfrmDescribeDialog *describe = RequireDescribeDialog(&owner);
            describe->Describe(connID, BenchTable(t));
            ShowDescribeDialog();
            QCoreApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            describeTotal += ms;
            describeWorst = std::max(describeWorst, ms);
        }
        Report("Describe window on a table", describeTotal / runs, describeWorst, 150);
    }
    // The schema browser window: Tables to Indexes.
    {
        RegisterTriggerIndexConstraintFrames();
        const auto settle = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        };
        // A list query alone, as the frame runs it when the list refills, rows read and
        // dropped; best of three, so the switches below find the same warm file.
        const auto listQuery = [&](TfreOracleBrowser &Frame) {
            Frame.SetConnID(connID);
            double best = 1e18;
            int rows = 0;
            for (int run = 0; run < 3; ++run) {
                rows = 0;
                bool images = false;
                QElapsedTimer timer;
                timer.start();
                Frame.FillBrowseList(
                    nullptr, QStringLiteral("DEMO"),
                    [&rows](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr, bool) {
                        ++rows;
                        return static_cast<TNodeItem *>(nullptr);
                    },
                    images);
                best = std::min(best, timer.nsecsElapsed() / 1e6);
            }
            return std::make_pair(best, rows);
        };
        TfreBrowserIndexes indexFrame;
        TfreBrowserTables tableFrame;
        const auto [indexQueryMs, indexRows] = listQuery(indexFrame);
        const auto [tableQueryMs, tableRows] = listQuery(tableFrame);
        std::printf("schema browser: list queries alone, %d tables %.2f ms, %d indexes %.2f ms\n",
                    tableRows, tableQueryMs, indexRows, indexQueryMs);
        TfrePanelSchemaBrowser window(nullptr, nullptr);
        window.resize(1180, 700);
        window.show();
        settle();
        window.SetConnection(connID);
        settle();
        const auto switchTo = [&](const QString &Tab) {
            QElapsedTimer timer;
            timer.start();
            window.SwitchToTab(Tab);
            window.oltMain->vstMain->repaint();
            settle();
            return timer.nsecsElapsed() / 1e6;
        };
        const double firstMs = switchTo(QStringLiteral("Indexes"));
        std::printf("%-34s %8.2f ms, less the list query %8.2f ms  (goal < 300 ms)%s\n",
                    "First switch Tables -> Indexes", firstMs, firstMs - indexQueryMs,
                    firstMs - indexQueryMs < 300 ? "" : "  MISSED");
        const int switches = 10;
        for (const QString &tab : {QStringLiteral("Tables"), QStringLiteral("Indexes")}) {
            const double queryMs = tab == QLatin1String("Tables") ? tableQueryMs : indexQueryMs;
            double total = 0;
            double worst = 0;
            for (int i = 0; i < switches; ++i) {
                switchTo(tab == QLatin1String("Tables") ? QStringLiteral("Indexes")
                                                        : QStringLiteral("Tables"));
                const double ms = switchTo(tab);
                total += ms;
                worst = std::max(worst, ms);
            }
            std::printf("Switch to the existing %-11s mean %8.2f ms  worst %8.2f ms  (goal < 100 "
                        "ms)%s; less its list query %8.2f ms\n",
                        qPrintable(tab), total / switches, worst,
                        total / switches < 100 ? "" : "  MISSED", total / switches - queryMs);
        }
        std::printf("  (%s shown, %d rows in the list)\n", qPrintable(window.ShownTabName()),
                    window.oltMain->vstMain->model()->rowCount());
    }
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
