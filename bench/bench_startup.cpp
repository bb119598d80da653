// Time from process start to the main window shown, offscreen.
//
// The benchmark starts itself again as a child process that runs the program's start-up (tool
// registration, application object, single-instance guard, open-file server, main window) and
// writes one line as soon as the main window is exposed. The parent measures from starting the
// child to reading that line, so process creation and library loading count too.

#include "core/Application.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

int BenchChild(int argc, char **argv)
{
    // With --phases every manager's creation is reported with the time since main() began.
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 2 && std::strcmp(argv[2], "--phases") == 0) {
        SetLifecycleHook([&sinceMain](const QString &event) {
            std::fprintf(stderr, "%8.1f ms  %s\n", sinceMain.nsecsElapsed() / 1e6,
                         qPrintable(event));
        });
    }
    RegisterStandardModules(ModuleManager());
    TBrenvoApplication app(argc, argv);
    TSingleInstanceGuard guard;
    guard.Start();
    CreateDDEServer();
    {
        TfrmMain frmMain;
        // Nothing may open a dialog in the measurement.
        GeneralConfig()->ConnectionStartType = cstNone;
        // With BRENVO_BENCH_UPDATE_URL the first activation checks that (unreachable) source.
        const QString updates = qEnvironmentVariable("BRENVO_BENCH_UPDATE_URL");
        if (!updates.isEmpty()) {
            GeneralConfig()->UpdateServerURL = updates;
            GeneralConfig()->UpdatePublicKey =
                QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
            GeneralConfig()->UpdateSource = dusStable;
        }
        frmMain.show();
        if (!QTest::qWaitForWindowExposed(&frmMain)) {
            return 2;
        }
        std::printf("shown\n");
        std::fflush(stdout);
        frmMain.close();
    }
    FreeOracleManager();
    FreeModuleManager();
    FreeDialogManager();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        return BenchChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        double shownAt = -1;
        while (child.waitForReadyRead(10000)) {
            if (child.readAll().contains("shown")) {
                shownAt = timer.nsecsElapsed() / 1e6;
                break;
            }
        }
        child.waitForFinished(10000);
        if (shownAt < 0) {
            std::fprintf(stderr, "run %d: the main window was not shown\n%s\n", i,
                         child.readAllStandardError().constData());
            return 1;
        }
        times.push_back(shownAt);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "start-up to main window shown, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", runs,
        times[times.size() / 2], times.front(), times.back());
    return 0;
}
