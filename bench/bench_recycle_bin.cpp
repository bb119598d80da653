// The Recyclebin tab on a schema with 10,000 dropped objects: 9,900 tables dropped once each and
// one table dropped 100 times. Its tree loads a level when its parent is first expanded; for each
// level (the object types, the 9,900 names below TABLE, the 100 versions of the table dropped
// most often) the frame is bound to the object tree offscreen and timed three ways: the whole
// level (the level's query, the tree's nodes and its paint), the level's query alone (opened and
// every row fetched), and the level filled after its query returned (the same nodes the frame
// gave, filled into the tree again from rows held in memory, and painted); best of the runs.
// Goal: each level filled after its query < 200 ms.
// `bench_recycle_bin [dropped tables] [runs]`

#include "browser/BrowserRecycleBin.h"
#include "browser/OracleList.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

// The recycle-bin frame that, once it has filled a level from the dictionary, can fill that
// level again from the nodes it gave then, without the query.
class TBenchRecycleBin : public TfreBrowserRecycleBin
{
public:
    struct TRow {
        QString Caption;
        quintptr Data;
        bool HasChilds;
    };
    bool Replay = false;
    QList<TRow> Rows;

    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override
    {
        if (!Replay) {
            Rows.clear();
            TfreBrowserRecycleBin::FillBrowseList(
                Parent, ASchemaName,
                [this, &AddProc](TfreBasic *Sender, TNodeItem *Node, const QString &Caption,
                                 int Image, int Expanded, quintptr Data, bool HasChilds) {
                    Rows.append({Caption, Data, HasChilds});
                    return AddProc(Sender, Node, Caption, Image, Expanded, Data, HasChilds);
                },
                HasImages);
            return;
        }
        TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
        HasImages = false;
        for (const TRow &row : std::as_const(Rows)) {
            TNodeItem *node = AddProc(this, Parent, row.Caption, -1, -1, row.Data, row.HasChilds);
            if (node && !Parent) {
                node->SetAlwaysVisible(true);
            }
        }
    }
};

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

void Report(const char *What, double Ms, double Goal)
{
    if (Goal <= 0) {
        std::printf("  %-50s %10.2f ms\n", What, Ms);
        return;
    }
    std::printf("  %-50s %10.2f ms  (goal < %.0f ms)%s\n", What, Ms, Goal,
                Ms < Goal ? "" : "  MISSED");
}

// The row of the tree's model below Parent whose caption is Caption.
QModelIndex Child(QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Caption)
{
    for (int i = 0; i < Model->rowCount(Parent); ++i) {
        const QModelIndex index = Model->index(i, 0, Parent);
        if (index.data().toString() == Caption) {
            return index;
        }
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TDialogManager::SetModalHook([](QDialog *Dialog) {
        QTimer::singleShot(0, Dialog, [Dialog] {
            std::printf("dialog shown: %s\n", qPrintable(Dialog->windowTitle()));
            Dialog->reject();
        });
    });
    const int tables = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 10, 100000) : 9900;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    constexpr int kVersions = 100;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-recycle-bin-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("bin.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    }
    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const auto exec = [&](const QString &SQL) { manager.ExecQuery(connID, nullptr, SQL); };

    QElapsedTimer build;
    build.start();
    exec(QStringLiteral("begin\n"
                        "  for i in 1 .. %1 loop\n"
                        "    execute immediate 'create table BENCH_BIN' || to_char(i, 'FM00000') "
                        "|| ' (n number)';\n"
                        "    execute immediate 'drop table BENCH_BIN' || to_char(i, 'FM00000');\n"
                        "  end loop;\n"
                        "  for i in 1 .. %2 loop\n"
                        "    execute immediate 'create table BENCH_OFTEN (n number)';\n"
                        "    execute immediate 'drop table BENCH_OFTEN';\n"
                        "  end loop;\n"
                        "end;")
             .arg(tables)
             .arg(kVersions));
    std::unique_ptr<TBrenvoDataset> count(
        manager.OpenQuery(connID, nullptr, QStringLiteral("select count(*) from user_recyclebin")));
    std::printf("schema: %s dropped objects made in %.1f s; best of %d runs\n",
                qPrintable(count->Fields(0).AsString()), build.elapsed() / 1000.0, runs);

    TBenchRecycleBin frame;
    frame.SetConnID(connID);
    TfreOracleList list;
    list.resize(300, 800);
    list.show();
    list.SetSchemaName(QStringLiteral("DEMO"));
    list.SetBrowser(&frame);
    QAbstractItemModel *model = list.vstMain->model();

    // One level: Load fills it into the tree, Query runs the level's query alone.
    const auto level = [&](const char *Title, const std::function<void()> &Load,
                           const QStringList &CustomInfo) {
        frame.Replay = false;
        const double whole = BestMs(runs, [&] {
            Load();
            list.vstMain->repaint();
        });
        const int nodes = int(frame.Rows.size());
        const double query = BestMs(runs, [&] {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(connID, QStringLiteral("DEMO"), QString(),
                                            CustomInfo.isEmpty()
                                                ? TDDQueryTypesInRecycleBin::Class()
                                                : TDDQueryRecycleBin::Class(),
                                            sql, CustomInfo);
            std::unique_ptr<TBrenvoDataset> ds(
                manager.OpenQuery(connID, nullptr, sql, nullptr, true));
            for (; !ds->Eof(); ds->Next()) {
            }
        });
        frame.Replay = true;
        const double after = BestMs(runs, [&] {
            Load();
            list.vstMain->repaint();
        });
        frame.Replay = false;
        std::printf("%s (%d nodes)\n", Title, nodes);
        Report("whole level (query, tree, paint)", whole, 0);
        Report("the level's query alone (open, fetch every row)", query, 0);
        Report("level filled after its query returned", after, 200);
    };

    level("Level 1: the object types", [&] { list.ForceRefresh(); }, {});
    // A level below a node is loaded when the node is first expanded: each run refills the list
    // (not timed) and expands the node again.
    const auto expandLevel = [&](const QStringList &Path) {
        return [&, Path] {
            QModelIndex index;
            for (const QString &caption : Path) {
                index = Child(model, index, caption);
                if (!index.isValid()) {
                    std::printf("node %s not found\n", qPrintable(caption));
                    std::exit(1);
                }
                list.vstMain->expand(index);
                if (model->canFetchMore(index)) {
                    model->fetchMore(index);
                }
            }
        };
    };

    // The timed part of a lower level is its expansion only: the levels above are loaded first.
    const auto lowerLevel = [&](const char *Title, const QStringList &Path,
                                const QStringList &CustomInfo) {
        const QStringList above = Path.mid(0, Path.size() - 1);
        const auto prepare = [&, above] {
            const bool replay = frame.Replay;
            const QList<TBenchRecycleBin::TRow> rows = frame.Rows;
            frame.Replay = false;
            list.ForceRefresh();
            if (!above.isEmpty()) {
                expandLevel(above)();
            }
            frame.Replay = replay;
            frame.Rows = rows;
        };
        const auto expandLast = [&, Path] {
            QModelIndex index;
            for (const QString &caption : Path) {
                index = Child(model, index, caption);
            }
            if (!index.isValid()) {
                std::printf("node %s not found\n", qPrintable(Path.join(u'/')));
                std::exit(1);
            }
            list.vstMain->expand(index);
            if (model->canFetchMore(index)) {
                model->fetchMore(index);
            }
            list.vstMain->repaint();
        };
        const auto timed = [&](bool Replay) {
            double best = 1e18;
            for (int i = 0; i < runs; ++i) {
                frame.Replay = Replay;
                prepare();
                QElapsedTimer timer;
                timer.start();
                expandLast();
                best = std::min(best, timer.nsecsElapsed() / 1e6);
            }
            frame.Replay = false;
            return best;
        };
        const double whole = timed(false);
        const int nodes = int(frame.Rows.size());
        const double query = BestMs(runs, [&] {
            TSQLLines sql;
            OracleQueryFactory().BuildQuery(connID, QStringLiteral("DEMO"), QString(),
                                            TDDQueryRecycleBin::Class(), sql, CustomInfo);
            std::unique_ptr<TBrenvoDataset> ds(
                manager.OpenQuery(connID, nullptr, sql, nullptr, true));
            for (; !ds->Eof(); ds->Next()) {
            }
        });
        // The rows of this level, recorded by the last whole run, replayed.
        const QList<TBenchRecycleBin::TRow> levelRows = frame.Rows;
        double after = 1e18;
        for (int i = 0; i < runs; ++i) {
            frame.Replay = false;
            frame.Rows.clear();
            list.ForceRefresh();
            if (!above.isEmpty()) {
                expandLevel(above)();
            }
            frame.Rows = levelRows;
            frame.Replay = true;
            QElapsedTimer timer;
            timer.start();
            expandLast();
            after = std::min(after, timer.nsecsElapsed() / 1e6);
        }
        frame.Replay = false;
        std::printf("%s (%d nodes)\n", Title, nodes);
        Report("whole level (query, tree, paint)", whole, 0);
        Report("the level's query alone (open, fetch every row)", query, 0);
        Report("level filled after its query returned", after, 200);
    };
    lowerLevel("Level 2: the names below TABLE", {QStringLiteral("TABLE")},
               {QStringLiteral("TABLE")});
    lowerLevel("Level 3: the versions of BENCH_OFTEN",
               {QStringLiteral("TABLE"), QStringLiteral("BENCH_OFTEN")},
               {QStringLiteral("TABLE"), QStringLiteral("BENCH_OFTEN")});
    return 0;
}
