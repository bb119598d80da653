// The schema browser's object list and settings store on a large schema: 10,000 tables.
// Prints, best of the runs: the list filled through a browser frame that runs the table list
// query (dictionary query, model and visible tree painted), the same fill from names held in
// memory (the list's own work), the name filter with a mask and with "!", one quick-search key
// (a hit near the end of the list and a miss), and the load and save of a settings file with
// 5,000 objects carrying filters, sort orders and sequences.
// Goals: the list's own work < 150 ms, a filter < 20 ms, a quick-search key < 5 ms, settings
// load and save < 100 ms each. `bench_browser [runs]`

#include "browser/BrowserManager.h"
#include "browser/OracleList.h"
#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// Names run from BENCH_T00000 to BENCH_T09999. The filter mask and the quick-search target in main
// are chosen to fit this range, so change them together.
constexpr int kTables = 10000;
constexpr int kObjects = 5000;

// Lists the schema's tables through the dictionary query, or from names it holds.
class TBenchTableBrowser : public TfreOracleBrowser
{
public:
    QStringList Names; // when not empty, added without a query
    // Fills the top level; a call for a parent node ends after the base class has run. HasImages
    // is set after the base call so that this value stands. Both sources hand AddProc the same
    // arguments, so the two fill timings differ by the query and the reading of its rows.
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override
    {
        TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
        if (Parent) {
            return;
        }
        HasImages = true;
        if (!Names.isEmpty()) {
            int i = 0;
            for (const QString &name : Names) {
                // The counter is raised before the test, so the 50th, 100th and so on get 16: 200
                // of 10,000 names. The query branch below follows the same rule, which keeps the
                // two fills comparable.
                AddProc(this, nullptr, name, ++i % 50 == 0 ? 16 : 1, -1, 1, true);
            }
            return;
        }
        OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), QString(),
                                        TDDQueryTableList::Class(), FSQL);
        std::unique_ptr<TBrenvoDataset> rows(OpenQuery());
        int i = 0;
        for (; !rows->Eof(); rows->Next()) {
            AddProc(this, nullptr, rows->FieldByName(QStringLiteral("TABLE_NAME")).AsString(),
                    ++i % 50 == 0 ? 16 : 1, -1, 1, true);
        }
    }
};

// Keeps the fastest run, the one least disturbed by other load. Runs must be at least 1, or the
// starting 1e18 comes back. State that Work changes carries over into the next run.
double BestMs(int Runs, const std::function<void()> &Work)
{
    double best = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// A goal of 0 is none.
void Report(const char *What, double Ms, double Goal)
{
    if (Goal <= 0) {
        std::printf("%-48s %9.2f ms\n", What, Ms);
        return;
    }
    // The comparison is strict, so a time equal to the goal prints MISSED. A miss changes the
    // printed line but not the exit code.
    std::printf("%-48s %9.2f ms  (goal < %.0f ms)%s\n", What, Ms, Goal,
                Ms < Goal ? "" : "  MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Text that is not a number converts to 0 and is raised to 1 run; no argument gives 5.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    // Declared ahead of the manager, so it is destroyed after it and the directory is removed once
    // the manager is gone.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-browser-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("browser.db"));
    {
        // The block ends the session and drops the database handle before the manager opens the
        // same path.
        auto database = engine::TDatabase::OpenFile(path);
        auto demo =
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        sqlite3 *conn = demo->Impl()->Conn;
        // One transaction spans all the table creations, so they are committed together instead of
        // one at a time.
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        engine::TCatalog cat(conn);
        for (int t = 0; t < kTables; ++t) {
            engine::TCatColumn id;
            id.Name = QStringLiteral("ID");
            id.Type = engine::TOraType::Number(10, 0);
            // Zero padding to five digits (42 gives BENCH_T00042) makes name order equal number
            // order, which puts the quick-search target near the end.
            cat.CreateTable(QStringLiteral("DEMO"),
                            QStringLiteral("BENCH_T%1").arg(t, 5, 10, QLatin1Char('0')), {id}, {});
        }
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    TBenchTableBrowser frame;
    frame.SetConnID(connID);
    TfreOracleList list;
    QString filter;
    // The callback reads the local by reference, so a filter takes effect by setting the variable
    // and then calling ApplyFilter.
    list.OnGetCurrentFilter = [&filter](QObject *) { return filter; };
    int beeps = 0;
    list.Beep = [&beeps] { ++beeps; };
    list.resize(300, 800);
    list.show();
    QApplication::setActiveWindow(&list);
    list.SetSchemaName(QStringLiteral("DEMO"));
    list.SetBrowser(&frame);
    // repaint() paints at once; update() would leave the painting to the event loop, outside the
    // timer.
    const auto fill = [&list] {
        list.ForceRefresh();
        list.vstMain->repaint();
    };
    std::printf("object list of %d tables, best of %d runs\n", int(list.Nodes().size()), runs);
    Report("fill with the dictionary query", BestMs(runs, fill), 0);
    // Once Names is filled, each later refresh skips the query, so the dictionary timing has to
    // come before this loop.
    for (const auto &node : list.Nodes()) {
        frame.Names << node->Data().Caption;
    }
    Report("fill without the query (the list's own work)", BestMs(runs, fill), 150);

    const auto applyFilter = [&list, &filter](const QString &Text) {
        filter = Text;
        list.ApplyFilter();
        list.vstMain->repaint();
    };
    // Each run sets the mask and clears it again, hence the division by 2: a pair taking 30 ms is
    // reported as 15. Clearing also gives the next run the full list to start from.
    Report("filter *T0123*",
           BestMs(runs,
                  [&] {
                      applyFilter(QStringLiteral("*T0123*"));
                      applyFilter(QString());
                  }) /
               2,
           20);
    // The timed runs end with an empty filter, so the mask is applied once more to count its rows.
    // It matches BENCH_T01230 to BENCH_T01239.
    applyFilter(QStringLiteral("*T0123*"));
    std::printf("  (%d rows shown)\n", list.FilterModel()->rowCount());
    Report("filter ! (invalid only)",
           BestMs(runs,
                  [&] {
                      applyFilter(QStringLiteral("!"));
                      applyFilter(QString());
                  }) /
               2,
           20);

    list.vstMain->setFocus();
    const QString target = QStringLiteral("BENCH_T0999");
    // Typed once outside the timer, so the first run starts like the later ones, with a search
    // already under way.
    QTest::keyClicks(list.vstMain, target);
    // The divisor is 12: the eleven characters of the target plus the final 8, which completes
    // BENCH_T09998. The Backspace is timed too, and its cost is spread over those keys.
    Report("quick-search key, hit near the end",
           BestMs(runs,
                  [&] {
                      QTest::keyClick(list.vstMain, Qt::Key_Backspace);
                      QTest::keyClicks(list.vstMain, target);
                      QTest::keyClick(list.vstMain, Qt::Key_8);
                  }) /
               double(target.size() + 1),
           5);
    // No generated name contains an X, so this key finds no match among them.
    Report("quick-search key, miss",
           BestMs(runs, [&] { QTest::keyClick(list.vstMain, Qt::Key_X); }), 5);
    std::printf("  (found %s, %d beeps)\n",
                qPrintable(list.vstMain->currentIndex().data().toString()), beeps);

    // Settings of 5,000 objects.
    const QString settingsFile = dir.filePath(QStringLiteral("brenvo_browser.xml"));
    {
        TdtmBrowserManager store(nullptr, false);
        // Spreads the objects over 20 schemas, 250 in each. Every object gets a sort order, two
        // filters and a sequence, and every tenth one, 500 in all, also the distinct flag.
        for (int i = 0; i < kObjects; ++i) {
            const QString object = QStringLiteral("BENCH_T%1").arg(i, 5, 10, QLatin1Char('0'));
            const QString schema = QStringLiteral("SCHEMA%1").arg(i % 20);
            store.SetSortOrder(connID, schema, object, QStringLiteral("ID desc, NAME"));
            store.AddFilterSetting(connID, schema, object, foAnd, QStringLiteral("ID"),
                                   QStringLiteral(">"), QString::number(i));
            store.AddFilterSetting(connID, schema, object, foOr, QStringLiteral("NAME"),
                                   QStringLiteral("like"), QStringLiteral("'A%'"));
            store.SetSequence(connID, schema, object, QStringLiteral("ID"),
                              QStringLiteral("SEQ_%1").arg(i));
            if (i % 10 == 0) {
                store.SetSelectDistinct(connID, schema, object, true);
            }
        }
        // Each run writes the same file, and the last one leaves it for the load below.
        Report("settings save, 5,000 objects",
               BestMs(runs, [&] { store.SaveToFile(settingsFile); }), 100);
    }
    Report("settings load, 5,000 objects",
           BestMs(runs,
                  [&] {
                      // A new store for each run keeps entries of an earlier load out of the next;
                      // its construction and destruction are part of the time.
                      TdtmBrowserManager store(nullptr, false);
                      store.LoadFromFile(settingsFile);
                  }),
           100);
    std::printf("  (file %lld bytes)\n", QFileInfo(settingsFile).size());
    // Both globals refer to the local manager, so they are cleared before it goes out of scope.
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
