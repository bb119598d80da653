// The Oracle information window offscreen on an embedded database: each page loaded (its
// queries, its lists and grids filled) and painted, the inner parameter pages and the free-space
// check too, best and median of the rounds.
//
//   bench_oracle_info [rounds] [tablespaces]

#include "browser/OracleInfoWindow.h"
#include "core/DialogManager.h"
#include "core/Seams.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

struct TTimes {
    double Best = 0;
    double Median = 0;
};

TTimes Measure(int Rounds, const std::function<void()> &Work)
{
    std::vector<double> times;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        Work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A dialog would wait for a user: it is reported and closed, and the run fails.
    bool dialogSeen = false;
    TDialogManager::SetModalHook([&dialogSeen](QDialog *Dialog) {
        dialogSeen = true;
        QTimer::singleShot(0, Dialog, [Dialog] {
            std::printf("unexpected dialog: %s\n", qPrintable(Dialog->windowTitle()));
            if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                std::printf("  %s\n", qPrintable(box->text()));
            }
            Dialog->reject();
        });
    });
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int tablespaces = argc > 2 ? std::max(0, atoi(argv[2])) : 50;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_oracle_info.db"));
    const std::shared_ptr<engine::TDatabase> database = engine::TDatabase::OpenFile(path);
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID system =
        manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    QElapsedTimer setup;
    setup.start();
    // Tablespaces of two files each with a table of a few extents: the data-file grid and the
    // free-space check have rows to show.
    for (int t = 0; t < tablespaces; ++t) {
        manager.ExecQuery(system, nullptr,
                          QStringLiteral("create tablespace bench_ts%1 datafile '%2/bench_ts%1a.dbf' "
                                         "size 2M autoextend on next 1M maxsize 100M")
                              .arg(t)
                              .arg(dir.path()));
        manager.ExecQuery(system, nullptr,
                          QStringLiteral("alter tablespace bench_ts%1 add datafile "
                                         "'%2/bench_ts%1b.dbf' size 1000K")
                              .arg(t)
                              .arg(dir.path()));
        manager.ExecQuery(system, nullptr,
                          QStringLiteral("create table system.bench_t%1 (n number, s varchar2(200)) "
                                         "tablespace bench_ts%1")
                              .arg(t));
        manager.ExecQuery(system, nullptr,
                          QStringLiteral("insert into system.bench_t%1 select level, rpad('x', 200, "
                                         "'x') from dual connect by level <= 200")
                              .arg(t));
    }
    // A tablespace its table fills: the free-space check finds that table.
    manager.ExecQuery(system, nullptr,
                      QStringLiteral("create tablespace bench_full datafile '%1/bench_full.dbf' "
                                     "size 1M extent management local uniform size 512K")
                          .arg(dir.path()));
    manager.ExecQuery(system, nullptr,
                      QStringLiteral("create table system.bench_full (n number, s varchar2(4000)) "
                                     "tablespace bench_full"));
    for (int i = 0; i < 200; ++i) {
        try {
            manager.ExecQuery(system, nullptr,
                              QStringLiteral("insert into system.bench_full select level, "
                                             "rpad('x', 4000, 'x') from dual connect by level <= 20"));
        } catch (const std::exception &) {
            break; // full
        }
    }
    manager.CommitTransaction(system);
    std::printf("database ready in %.0f ms\n", setup.nsecsElapsed() / 1e6);

    TfrePanelOracleInfo window(nullptr, nullptr);
    window.resize(1280, 800);
    window.show();
    window.SetConnection(system);
    QCoreApplication::processEvents();

    std::printf("Oracle information window, %d tablespaces of two files; load and paint of each "
                "page, best / median of %d rounds (goal < 200 ms each)\n",
                tablespaces, rounds);
    struct TPage {
        const char *Name;
        int Index;
        std::function<void()> Load;
    };
    const std::vector<TPage> pages{
        {"Server configuration", TfrePanelOracleInfo::mpServerConfiguration,
         [&] { window.LoadPage(TfrePanelOracleInfo::mpServerConfiguration); }},
        {"Data files", TfrePanelOracleInfo::mpDataFiles,
         [&] { window.LoadPage(TfrePanelOracleInfo::mpDataFiles); }},
        {"Server parameters: PFile", TfrePanelOracleInfo::mpServerParameters,
         [&] { window.LoadParameterPage(TfrePanelOracleInfo::ppPFile); }},
        {"Server parameters: SPFile", TfrePanelOracleInfo::mpServerParameters,
         [&] { window.LoadParameterPage(TfrePanelOracleInfo::ppSPFile); }},
        {"Server parameters: NLS", TfrePanelOracleInfo::mpServerParameters,
         [&] { window.LoadParameterPage(TfrePanelOracleInfo::ppNLS); }},
        {"Resource limits", TfrePanelOracleInfo::mpResourceLimits,
         [&] { window.LoadPage(TfrePanelOracleInfo::mpResourceLimits); }},
        {"Shared pool", TfrePanelOracleInfo::mpSharedPool,
         [&] { window.LoadPage(TfrePanelOracleInfo::mpSharedPool); }},
        {"SGA", TfrePanelOracleInfo::mpSGA, [&] { window.LoadPage(TfrePanelOracleInfo::mpSGA); }},
        {"PGA", TfrePanelOracleInfo::mpPGA, [&] { window.LoadPage(TfrePanelOracleInfo::mpPGA); }},
        {"Health check: Run check", TfrePanelOracleInfo::mpHealthCheck,
         [&] { window.RunHealthCheck(); }},
        {"Source", TfrePanelOracleInfo::mpSource,
         [&] { window.LoadPage(TfrePanelOracleInfo::mpSource); }},
    };
    for (const TPage &page : pages) {
        // The page is shown (and so loaded once) before it is timed.
        window.pclMain->setCurrentIndex(page.Index);
        QCoreApplication::processEvents();
        const TTimes t = Measure(rounds, [&] {
            page.Load();
            // The page as it paints, the advice grids fetching what they show.
            (void)window.grab();
        });
        std::printf("  %-28s %8.1f / %8.1f ms\n", page.Name, t.Best, t.Median);
    }
    TDialogManager::SetModalHook({});
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return dialogSeen ? 1 : 0;
}
