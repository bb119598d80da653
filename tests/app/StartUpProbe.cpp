// The program as the start-up tests run it: BrenvoMain with hooks that report on standard output
// what a user would see, so a test in another process can follow it.
//   BRENVO_PROBE_NO_LOGIN=1   the start-up offers no login (nothing modal over the window)
//   BRENVO_PROBE_MINIMIZE=1   the main window is minimized once it is shown, and another window
//                             (wndOther) takes the activation
//   BRENVO_PROBE_DATABASE=path  connects to that embedded database once the window is shown, and
//                             reports "opened <file>" for each unit tester window that loads one
#include "app/StartUp.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModulePanelManager.h"
#include "editors/UnitTesterWindow.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace
{

void ProbeReport(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Reports "opened <file>" once the window has loaded its file, once per window.
void ReportWhenLoaded(TfrePanelUnitTester *tester)
{
    if (tester->property("probeWatched").toBool()) {
        return;
    }
    tester->setProperty("probeWatched", true);
    auto *poll = new QTimer(tester);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, tester, [tester, poll] {
        if (!tester->FileName().isEmpty()) {
            poll->stop();
            ProbeReport("opened " + tester->FileName());
        }
    });
    poll->start();
}

} // namespace

int main(int argc, char **argv)
{
    TStartUpHooks hooks;
    hooks.ShowMessage = [](const QString &message) { ProbeReport("message " + message); };
    hooks.MainWindowShown = [](TfrmMain *window) {
        if (qEnvironmentVariableIntValue("BRENVO_PROBE_NO_LOGIN") == 1) {
            GeneralConfig()->ConnectionStartType = cstNone;
        }
        if (qEnvironmentVariableIntValue("BRENVO_PROBE_MINIMIZE") == 1) {
            window->showMinimized();
            auto *other = new QWidget(window, Qt::Window);
            other->setObjectName(QStringLiteral("wndOther"));
            other->show();
            other->activateWindow();
        }
        const QString database = qEnvironmentVariable("BRENVO_PROBE_DATABASE");
        if (!database.isEmpty()) {
            auto *manager = dynamic_cast<TOracleManager *>(OracleManager);
            try {
                const TConnID id = manager ? manager->CreateConnection(QStringLiteral("demo"),
                                                                       QStringLiteral("demo"),
                                                                       database)
                                           : NoConnection;
                ProbeReport(QStringLiteral("connected %1").arg(id));
            } catch (const std::exception &e) {
                ProbeReport(QStringLiteral("connect failed %1").arg(QString::fromUtf8(e.what())));
            }
            QObject::connect(ModulePanelManager, &TModulePanelManager::OnPanelListChange, window,
                             [] {
                                 for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                                     if (auto *tester = qobject_cast<TfrePanelUnitTester *>(
                                             ModulePanelManager->Panels(i))) {
                                         ReportWhenLoaded(tester);
                                     }
                                 }
                             });
        }
        // Reported once the windows have settled, so a test starts the next process after it.
        QTimer::singleShot(50, window, [window] {
            QWidget *active = QApplication::activeWindow();
            ProbeReport(QStringLiteral("started %1 minimized=%2 active=%3")
                            .arg(::getpid())
                            .arg(window->isMinimized() ? 1 : 0)
                            .arg(active ? active->objectName() : QStringLiteral("none")));
        });
    };
    hooks.Activated = [](TfrmMain *window) {
        // The window system answers the activation request through the event loop.
        QTimer::singleShot(50, window, [window] {
            QWidget *active = QApplication::activeWindow();
            ProbeReport(QStringLiteral("activated minimized=%1 active=%2")
                            .arg(window->isMinimized() ? 1 : 0)
                            .arg(active ? active->objectName() : QStringLiteral("none")));
        });
    };
    return BrenvoMain(argc, argv, hooks);
}
