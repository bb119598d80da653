// Hand-over of a file to the running program by a second start.
//
// The benchmark starts itself as the running instance (the program's own start-up, connected to
// an embedded database, no login), then, round after round, as a second start naming a ".butx"
// file. It prints the second process's time from its start to its exit, and the time from that
// start until the running instance has the file open in a unit tester window. Last it runs
// bench_startup (beside this program), which compares start-up and the event loop's longest stall
// without an update source and with local ones (see there). Goals: hand-over and exit < 150 ms,
// the file open < 100 ms after it arrives; bench_startup's own goals.
//
//   bench_handover [rounds]

#include "app/StartUp.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModulePanelManager.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTesterWindow.h"
#include "editors/UnitTests.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{

double MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void Report(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

int RunningInstance(int argc, char **argv)
{
    TStartUpHooks hooks;
    hooks.MainWindowShown = [](TfrmMain *window) {
        GeneralConfig()->ConnectionStartType = cstNone;
        auto *manager = dynamic_cast<TOracleManager *>(OracleManager);
        manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                  qEnvironmentVariable("BENCH_DATABASE"));
        QObject::connect(ModulePanelManager, &TModulePanelManager::OnPanelListChange, window, [] {
            for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                if (auto *tester =
                        qobject_cast<TfrePanelUnitTester *>(ModulePanelManager->Panels(i))) {
                    if (tester->property("benchWatched").toBool()) {
                        continue;
                    }
                    tester->setProperty("benchWatched", true);
                    auto *poll = new QTimer(tester);
                    poll->setInterval(1);
                    QObject::connect(poll, &QTimer::timeout, tester, [tester, poll] {
                        if (tester->FileName().isEmpty()) {
                            return;
                        }
                        poll->stop();
                        Report(QStringLiteral("opened %1 %2")
                                   .arg(MonotonicMs(), 0, 'f', 3)
                                   .arg(tester->FileName()));
                        tester->deleteLater(); // the next round opens a new window
                    });
                    poll->start();
                }
            }
        });
        QTimer::singleShot(100, window, [] { Report(QStringLiteral("started")); });
    };
    return BrenvoMain(argc, argv, hooks);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString ReadLine(QProcess &process, const QString &prefix, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix)) {
                return line;
            }
        }
        process.waitForReadyRead(20);
    }
    return {};
}

// bench_startup's run, its lines passed on.
void RunStartUp(const QString &bench)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(bench, {QStringLiteral("10")});
    run.waitForFinished(900000);
    std::printf("%s", run.readAllStandardOutput().constData());
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        std::printf("bench_startup failed (status %d)\n", run.exitCode());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--instance") == 0) {
        return RunningInstance(1, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--second") == 0) {
        // The program as the desktop starts it with a file.
        std::vector<char *> args{argv[0], argv[2]};
        return BrenvoMain(2, args.data());
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir home;
    const QString database = home.filePath(QStringLiteral("sandbox.db"));
    if (!engine::TDatabase::OpenFile(database)) { // made, then free for the program to open
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    const QString file = home.filePath(QStringLiteral("handed.butx"));
    {
        TUnitTestGroupList groups;
        TUnitTestGroup *group = groups.Add(QStringLiteral("Hand-over"));
        for (int i = 0; i < 100; ++i) {
            group->AddTest(QStringLiteral("test %1").arg(i));
        }
        TdtmUnitTestLoader().SaveToFile(file, groups);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("BENCH_DATABASE"), database);
    QProcess instance;
    instance.setProcessEnvironment(env);
    instance.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--instance")});
    if (ReadLine(instance, QStringLiteral("started")).isEmpty()) {
        std::fprintf(stderr, "the running instance did not start\n");
        return 1;
    }
    std::vector<double> exits;
    std::vector<double> opens;
    for (int i = 0; i < rounds; ++i) {
        QProcess second;
        second.setProcessEnvironment(env);
        const double start = MonotonicMs();
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--second"), file});
        second.waitForFinished(20000);
        const double exited = MonotonicMs();
        const QString opened = ReadLine(instance, QStringLiteral("opened "));
        if (second.exitCode() != 0 || opened.isEmpty()) {
            std::fprintf(stderr, "round %d: status %d, %s\n", i, second.exitCode(),
                         opened.isEmpty() ? "the file did not open" : "");
            return 1;
        }
        exits.push_back(exited - start);
        opens.push_back(opened.section(u' ', 1, 1).toDouble() - start);
    }
    instance.kill();
    instance.waitForFinished(5000);
    std::printf("hand-over: second start to its exit  median %.1f ms  (goal < 150)\n",
                Median(exits));
    std::printf("hand-over: second start to file open median %.1f ms\n", Median(opens));
    const QString bench = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup");
    if (QFileInfo::exists(bench)) {
        RunStartUp(bench);
    }
    return 0;
}
