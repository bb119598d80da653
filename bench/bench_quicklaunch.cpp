// The quick-launch bar and the module taskbar, offscreen, each on its own with the thirteen tools
// offered (stand-in windows) and a made-up Oracle manager:
// - the idle handler's call of the quick-launch bar a thousand times, 1 ms apart (the guard lets
//   about one in a hundred update the tools' actions), and updates that each find the connection
//   changed (every button of a connected tool shows or hides and the bar is laid out again);
// - the taskbar rebuilt with 50 open windows, each bound to a coloured connection with the
//   connection in its caption.
// bench_quicklaunch [rebuilds]

#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"
#include "workspace/ModuleTaskbar.h"
#include "workspace/QuickLaunch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

class TBenchOracle : public TOracleManagerSeam
{
public:
    int Count = 0;
    int ConnectionCount() const override { return Count; }
    // Ids run from 1 to Count without gaps, and the existence check and the list follow the same
    // rule. With Count 0 there is no first id, hence NoConnection.
    TConnID FirstConnection() const override { return Count > 0 ? 1 : NoConnection; }
    bool ConnectionExists(TConnID connID) const override { return connID >= 1 && connID <= Count; }
    QString ConnectionDescriptor(TConnID connID) const override
    {
        return QStringLiteral("SCOTT@BENCH%1").arg(connID);
    }
    QColor SessionColor(TConnID connID) const override
    {
        // The remainder keeps the hue within 0 to 359, which fromHsv requires. Ids 1 to 5 give the
        // distinct hues 37, 74, 111, 148 and 185.
        return QColor::fromHsv((connID * 37) % 360, 160, 220);
    }
    QList<TConnID> Connections() const override
    {
        QList<TConnID> ids;
        for (int i = 1; i <= Count; ++i) {
            ids << i;
        }
        return ids;
    }
};

class TfreBenchPlainPanel : public TfreBasicModulePanel
{
public:
    TfreBenchPlainPanel(QWidget *owner, TBrenvoModule *module) : TfreBasicModulePanel(owner, module)
    {
    }
};

class TfreBenchConnectedPanel : public TfreBasicConnectedModulePanel
{
public:
    TfreBenchConnectedPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module)
    {
    }
};

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in order of measurement. For an even count
// it picks the upper of the two middle values: 40 samples give index 20, the 21st smallest.
double Median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : Ms(v[v.size() / 2]);
}

double Worst(const std::vector<qint64> &v)
{
    // The empty test comes first because max_element would return end(), which must not be
    // dereferenced.
    return v.empty() ? 0.0 : Ms(*std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    // Affects only QSettings objects made afterwards, so it precedes all the module and bar code.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Text that is not a number gives 0 from atoi and is raised to 1, so the sample vectors are
    // not empty.
    const int rebuilds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    RegisterStandardModules(ModuleManager());
    // Every tool offered: its window class stands in.
    const TBasicModulePanelClass connected{&TfreBasicConnectedModulePanel::staticMetaObject,
                                           [](QWidget *owner, TBrenvoModule *module) {
                                               return new TfreBenchConnectedPanel(owner, module);
                                           }};
    const TBasicModulePanelClass plain{&TfreBasicModulePanel::staticMetaObject,
                                       [](QWidget *owner, TBrenvoModule *module) {
                                           return new TfreBenchPlainPanel(owner, module);
                                       }};
    for (const char *name :
         {"TfrePanelSQLEditor", "TfrePanelPLSQLEditor", "TfrePanelPLSQLDebugger",
          "TfrePanelUnitTester", "TfrePanelDiagramBuilder", "TfrePanelEventMonitor",
          "TfrePanelLogMiner", "TfrePanelOracleInfo", "TfrePanelSchemaBrowser",
          "TfrePanelScriptExporter", "TfrePanelSessionManager", "TfrePanelSQLMonitor"}) {
        RegisterModulePanelClass(QString::fromLatin1(name), &connected);
    }
    // The thirteenth tool gets the panel class without a connection; the twelve above share the
    // connected one.
    RegisterModulePanelClass(QStringLiteral("TfrePanelLocalOracleInfo"), &plain);
    TImageManager images;
    ImageManager = &images;
    TBenchOracle oracle;
    OracleManager = &oracle;
    QWidget work;
    QLabel title;
    // Held by pointer so that it can be destroyed at a chosen point of the shutdown, before the
    // widgets it was given.
    auto panels = std::make_unique<TModulePanelManager>(&work, &title);
    ModulePanelManager = panels.get();

    // The quick-launch bar.
    {
        TfreQuickLaunch bar;
        bar.resize(1200, 48);
        bar.show();
        // This first call is not timed, which keeps its cost out of the samples.
        bar.InitiateActions();
        std::vector<qint64> calls;
        QElapsedTimer clock;
        for (int i = 0; i < 1000; ++i) {
            // Waiting runs the event loop, so events left by the previous call are handled outside
            // the clock.
            QTest::qWait(1);
            clock.start();
            bar.InitiateActions();
            calls.push_back(clock.nsecsElapsed());
        }
        qint64 total = 0;
        for (qint64 c : calls) {
            total += c;
        }
        std::printf("quick-launch idle call x1000, 1 ms apart: mean %.4f ms, median %.4f ms, worst "
                    "%.3f ms\n",
                    Ms(total) / double(calls.size()), Median(calls), Worst(calls));
        std::vector<qint64> updates;
        int shown = 0;
        for (int i = 0; i < 40; ++i) {
            // Even rounds have one connection and odd rounds none. The loop above ran with Count
            // 0, so round 0 is already a change.
            oracle.Count = i % 2 == 0 ? 1 : 0;
            // Just longer than the hundred or so 1 ms steps in which the guard lets one call
            // through.
            QTest::qWait(101);
            clock.start();
            bar.InitiateActions();
            updates.push_back(clock.nsecsElapsed());
            // Round 0 has the connection, so its buttons are the ones counted. The clock has been
            // read by then, and the search is not part of the sample.
            if (i == 0) {
                for (QToolButton *b : bar.findChildren<QToolButton *>()) {
                    shown += b->isVisibleTo(&bar) ? 1 : 0;
                }
            }
        }
        std::printf("quick-launch update with the connection changed (%d buttons shown), x%zu: "
                    "median %.3f ms, worst %.3f ms\n",
                    shown, updates.size(), Median(updates), Worst(updates));
    }

    // The taskbar with 50 windows.
    {
        // Set before the windows are created, because they are bound to ids 1 to 5.
        oracle.Count = 5;
        InterfaceConfig()->ShowConnectionInTaskbar = true;
        InterfaceConfig()->ShowConnectionColorInTaskbar = true;
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        TBrenvoModule *sql = ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"));
        for (int i = 0; i < 50; ++i) {
            // Window 0 gets connection 1, window 4 gets 5 and window 5 gets 1 again: ten windows
            // for each connection.
            ModulePanelManager->CreateConnectedModulePanel(&connected, sql, 1 + i % 5);
        }
        TfreModuleTaskbar bar;
        bar.resize(1200, 28);
        bar.show();
        bar.Initialize();
        std::vector<qint64> times;
        QElapsedTimer clock;
        for (int i = 0; i < rebuilds; ++i) {
            // Drains what the previous rebuild left queued, so it is not charged to the next one.
            QApplication::processEvents();
            clock.start();
            bar.PanelListChanged();
            times.push_back(clock.nsecsElapsed());
        }
        std::printf("taskbar rebuild with %d windows (%lld buttons), x%d: median %.3f ms, worst "
                    "%.3f ms\n",
                    ModulePanelManager->PanelCount(), (long long)bar.WindowButtons().size(),
                    rebuilds, Median(times), Worst(times));
        // The rebuild and the first paint of the bar that follows it.
        std::vector<qint64> painted;
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            clock.start();
            bar.PanelListChanged();
            // grab() renders the widget at once, which brings the painting inside the clock
            // instead of leaving it to the event loop.
            bar.grab();
            painted.push_back(clock.nsecsElapsed());
        }
        std::printf("taskbar rebuild and paint, x10: median %.3f ms, worst %.3f ms\n",
                    Median(painted), Worst(painted));
    }
    // Panels are closed and their manager destroyed while the Oracle and image managers are still
    // set. The globals are cleared afterwards because they point to objects owned by main, which
    // end with it.
    ModulePanelManager->CloseAllPanels();
    panels.reset();
    ModulePanelManager = nullptr;
    OracleManager = nullptr;
    ImageManager = nullptr;
    FreeModuleManager();
    return 0;
}
