// Start-up and the update check: time from process start to the main window shown (offscreen),
// then the longest stall of the event loop while the program runs on past the update check,
// without an update source and with local ones.
//
// The benchmark starts itself again as a child process that runs the program's start-up (tool
// registration, application object, single-instance guard, open-file server, main window) and
// writes one line as soon as the main window is exposed. The parent measures from starting the
// child to reading that line, so process creation and library loading count too.
//
// The update check starts 2 s after the main window is first activated, so the child does not
// close at once: it runs on until 2 s past the check's due time (and at least 1 s past the
// check's end) while a 1 ms timer ticks; a tick's gap to the one before is how long the event
// loop could not run. The longest gap is reported for three parts of the run: from shown to the
// check, the check itself (its start to 100 ms past its end; where no check runs, the same span
// from its due time) and the rest after it. Beside each gap: the GUI thread's CPU time in it, its
// wait for a CPU (the machine's load, not the program's doing) and the pages it waited for from
// disk; the gap less its wait for a CPU is the program's own stall.
//
// Each run has fresh settings and one of three update sources, the runs of the three taking
// turns:
//   - none: the settings name no source, no check is made;
//   - local HTTP: a stub in this process on 127.0.0.1 serves a version file signed by a key made
//     for the run, and its signature; the version is the program's own, so the check reads and
//     verifies both and offers nothing;
//   - local HTTPS, refused: https on a closed port of 127.0.0.1, so the check loads the TLS backend
//     and fails at once (the real source is HTTPS).
// Nothing leaves the machine: every address is on the loopback interface.
//
// Beside them, by turns, a Qt hello-world window built the same way (startup_hello.cpp), the
// yardstick of the start-up's own cost.
//
// Goals: start-up with a source within 5% of start-up without one; start-up without a source
// within 2x the hello-world window (medians); no stall over 50 ms.
//
//   bench_startup [runs per source] [--each]  (default 10; --each prints every run)
//   bench_startup --child [--phases]          one start-up, the manager creations timed
//   bench_startup --child --shown-only        one start-up, ended once the window shows (for
//                                             perf stat: its CPU time and instructions)

#include "core/Application.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/SoftwareManager.h"
#include "core/SystemUtils.h"
#include "platform/SingleInstance.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sodium.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace
{

// The manager's start-up delay (TdtmSoftwareManager's default): the check's nominal start is
// this long after the first activation, in the runs with a source and in those without one.
constexpr double kCheckDelayMs = 2000;
// How long the child runs on past the check's nominal start, and past its end.
constexpr double kAfterCheckMs = 2000;
constexpr double kAfterCheckEndMs = 1000;
// A check that has not ended by then is reported as unfinished.
constexpr double kChildLimitMs = 20000;
// Without a check, the check's part is the span it would have had: from a little before its due
// time. (The manager's timer is a coarse one: with a source the check starts up to 5% of the
// delay before or after it, so there the check's own start is taken.)
constexpr double kCheckSlackMs = 5;
// The check's part goes on this long past its end, for what it leaves to the event loop.
constexpr double kCheckTailMs = 100;
// The parts of a run.
constexpr int kParts = 3;
const char *const kPartKeys[kParts] = {"before", "check", "after"};

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The calling thread's CPU time: a gap in which the GUI thread used little of it was a wait, not
// work on the event loop's thread.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's CPU time since it began (all its threads, the dynamic loader's work included).
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The calling thread's major page faults: pages it waited for to be read from disk.
long ThreadMajorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_majflt;
}

// How long the calling thread has waited, ready to run, for a CPU (the scheduler's statistics):
// a gap spent there is the machine's load, not the program's doing; the rest of a wait is the
// thread blocked (a system call, a page fault served from disk, a sleep).
double ThreadRunQueueMs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return 0;
    }
    return file.readAll().split(' ').value(1).toDouble() / 1e6;
}

bool TlsBackendLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = maps.readAll();
    return text.contains("libssl.so") || text.contains("opensslbackend");
}

int BenchChild(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QString updateUrl, updateKey;
    bool shownOnly = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--phases") == 0) {
            // Every manager's creation is reported with the time since main() began.
            SetLifecycleHook([&sinceMain](const QString &event) {
                std::fprintf(stderr, "%8.1f ms  %s\n", sinceMain.nsecsElapsed() / 1e6,
                             qPrintable(event));
            });
        } else if (std::strcmp(argv[i], "--shown-only") == 0) {
            shownOnly = true;
        } else if (std::strcmp(argv[i], "--update") == 0 && i + 2 < argc) {
            updateUrl = QString::fromLocal8Bit(argv[i + 1]);
            updateKey = QString::fromLocal8Bit(argv[i + 2]);
            i += 2;
        }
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
        if (!updateUrl.isEmpty()) {
            GeneralConfig()->UpdateServerURL = updateUrl;
            GeneralConfig()->UpdatePublicKey = updateKey;
            GeneralConfig()->UpdateSource = dusStable;
        }
        // Times from here on are from the show() call.
        QElapsedTimer clock;
        double activatedAt = -1;
        struct TActivation : QObject {
            TfrmMain *Form = nullptr;       // not owned
            QElapsedTimer *Clock = nullptr; // not owned
            double *At = nullptr;           // not owned
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (*At < 0 && event->type() == QEvent::ActivationChange &&
                    Form->isActiveWindow()) {
                    *At = Ms(*Clock);
                }
                return false;
            }
        } activation;
        activation.Form = &frmMain;
        activation.Clock = &clock;
        activation.At = &activatedAt;
        frmMain.installEventFilter(&activation);
        clock.start();
        frmMain.show();
        if (!QTest::qWaitForWindowExposed(&frmMain)) {
            return 2;
        }
        const double shownAt = Ms(clock);
        std::printf("shown\ncpu %.2f\n", ProcessCpuMs());
        std::fflush(stdout);
        if (shownOnly) {
            return 0;
        }

        auto *software = dynamic_cast<TdtmSoftwareManager *>(dtmSoftwareManager);
        double checkStart = -1, checkEnd = -1;
        struct TGap {
            double Start, Length;
            double Cpu;   // the GUI thread's CPU time in the gap
            double Queue; // its wait for a CPU in the gap
            long Faults;  // its major page faults in the gap (pages read from disk)
        };
        std::vector<TGap> gaps; // every gap of 2 ms or more, from the first tick on
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        double last = Ms(clock);
        double lastCpu = ThreadCpuMs();
        double lastQueue = ThreadRunQueueMs();
        long lastFaults = ThreadMajorFaults();
        // Where the check's part begins: the tick before the one that first saw it running (a
        // stall of its start ends at that tick), or the nominal start when no check runs.
        double checkFrom = -1;
        // A check on the loopback address can begin and end within a millisecond, between two
        // ticks: its state is also looked at each time the event loop is about to wait.
        const auto observe = [&] {
            const double now = Ms(clock);
            if (software && software->IsRunning() && checkStart < 0) {
                checkStart = now;
                checkFrom = last;
            }
            if (checkStart >= 0 && checkEnd < 0 && !software->IsRunning()) {
                checkEnd = now;
            }
        };
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &loop, observe);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const double now = Ms(clock);
            const double cpu = ThreadCpuMs();
            const double queue = ThreadRunQueueMs();
            const long faults = ThreadMajorFaults();
            if (now - last >= 2) {
                gaps.push_back(
                    {last, now - last, cpu - lastCpu, queue - lastQueue, faults - lastFaults});
            }
            observe();
            last = now;
            lastCpu = cpu;
            lastQueue = queue;
            lastFaults = faults;
            const double activated = activatedAt < 0 ? shownAt : activatedAt;
            double until = activated + kCheckDelayMs + kAfterCheckMs;
            if (!updateUrl.isEmpty()) {
                // with a source, the check must also have ended a while ago
                until = checkEnd < 0 ? kChildLimitMs : std::max(until, checkEnd + kAfterCheckEndMs);
            }
            if (now >= std::min(until, kChildLimitMs)) {
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        tick.stop();

        const double activated = activatedAt < 0 ? shownAt : activatedAt;
        const double nominal = activated + kCheckDelayMs;
        const double checkFromAt = checkFrom >= 0 ? checkFrom : nominal - kCheckSlackMs;
        const double checkUntil = (checkEnd >= 0 ? checkEnd : nominal) + kCheckTailMs;
        // Per part: the longest gap, and the gap with the longest own part (less its wait for a
        // CPU). A gap belongs to the check when it overlaps the check's span.
        TGap longest[kParts] = {}, longestOwn[kParts] = {};
        for (const TGap &g : gaps) {
            const int part = g.Start + g.Length <= checkFromAt ? 0 : g.Start < checkUntil ? 1 : 2;
            if (g.Length > longest[part].Length) {
                longest[part] = g;
            }
            if (g.Length - g.Queue > longestOwn[part].Length - longestOwn[part].Queue) {
                longestOwn[part] = g;
            }
        }
        // Lines the parent reads; times in ms from the show() call.
        for (int part = 0; part < kParts; ++part) {
            for (const TGap *g : {&longest[part], &longestOwn[part]}) {
                std::printf("%s %s %.2f %.1f %.2f %.2f %ld\n", g == &longest[part] ? "gap" : "own",
                            kPartKeys[part], g->Length, g->Length > 0 ? g->Start : -1.0, g->Cpu,
                            g->Queue, g->Faults);
            }
        }
        std::printf("times %.1f %.1f %.1f %.1f %.1f\n", activated, shownAt, checkStart, checkEnd,
                    Ms(clock));
        std::printf("tls %d\ndone\n", TlsBackendLoaded() ? 1 : 0);
        std::fflush(stdout);
        frmMain.close();
    }
    FreeOracleManager();
    FreeModuleManager();
    FreeDialogManager();
    return 0;
}

// A small HTTP server on 127.0.0.1 that serves the update source's files: one answer per path.
class TUpdateStub : public QObject
{
public:
    TUpdateStub()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool IsListening() const { return FServer.isListening(); }
    QString Base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
    }
    void Set(const QString &path, const QByteArray &body) { FFiles[path] = body; }
    int Served = 0;
    int Missed = 0;

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        FBuffers.erase(socket);
        const auto found = FFiles.find(QUrl(QString::fromLatin1(first.value(1))).path());
        const bool ok = found != FFiles.end();
        ++(ok ? Served : Missed);
        const QByteArray body = ok ? found->second : QByteArray("none");
        socket->write((ok ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                      QByteArray("\r\nContent-Type: application/octet-stream\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    std::map<QString, QByteArray> FFiles;
    std::map<QTcpSocket *, QByteArray> FBuffers;
};

// A gap of the 1 ms timer: its length, where it began, the GUI thread's CPU time in it and its
// wait for a CPU in it (all ms).
struct TGapSeen {
    double Length = 0, At = -1, Cpu = 0, Queue = 0;
    int Faults = 0; // major page faults
};

struct TRun {
    double Shown = -1;           // process start to the line "shown", parent's clock
    double Cpu = -1;             // the child's CPU time when its window showed
    TGapSeen Longest[kParts];    // per part of the run, the longest gap
    TGapSeen LongestOwn[kParts]; // and the gap whose length less its wait for a CPU was the longest
    bool Checked = false;        // a check ran
    double CheckStart = 0;   // ms from the check's nominal start (the timer is coarse: or before)
    double CheckLength = -1; // the check's span as the event loop saw it
    bool Tls = false;
};

struct TSource {
    const char *Title;
    QStringList Args;
    bool ChecksAtAll = false;
    std::vector<TRun> Runs;
};

// A child's environment: offscreen, with a home and settings of its own.
QProcessEnvironment ChildEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    return env;
}

bool RunChild(const QStringList &args, TRun &run, QString &error)
{
    QTemporaryDir home;
    QProcessEnvironment env = ChildEnvironment(home);
    // The check goes straight to the stub, whatever proxy the machine names.
    for (const char *proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        env.remove(QString::fromLatin1(proxy));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    QByteArray out;
    QEventLoop loop;
    QElapsedTimer timer;
    // The parent's own event loop runs meanwhile, so the stub answers while the child waits.
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += child.readAllStandardOutput();
        if (run.Shown < 0 && out.contains("shown\n")) {
            run.Shown = Ms(timer);
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(int(kChildLimitMs) + 20000, &loop, &QEventLoop::quit);
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child")} + args);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    out += child.readAllStandardOutput();
    std::map<QString, QStringList> lines; // by their first two words
    for (const QByteArray &line : out.split('\n')) {
        const QStringList words = QString::fromUtf8(line).split(u' ');
        lines[words.value(0) + u' ' + words.value(1)] = words;
        lines[words.value(0)] = words;
    }
    if (run.Shown < 0 || !lines.count(QStringLiteral("done")) ||
        lines[QStringLiteral("times")].size() < 6) {
        error = QStringLiteral("status %1, output \"%2\"\n%3")
                    .arg(child.exitCode())
                    .arg(QString::fromUtf8(out).trimmed(),
                         QString::fromUtf8(child.readAllStandardError()));
        return false;
    }
    run.Cpu = lines[QStringLiteral("cpu")].value(1).toDouble();
    const QStringList times = lines[QStringLiteral("times")];
    const double shown = times[2].toDouble();
    const double nominal = times[1].toDouble() + kCheckDelayMs;
    // Where a gap began: before the check from shown, else from the check's due time.
    for (int part = 0; part < kParts; ++part) {
        for (const char *kind : {"gap", "own"}) {
            const QStringList w =
                lines[QString::fromLatin1(kind) + u' ' + QString::fromLatin1(kPartKeys[part])];
            TGapSeen &g = std::strcmp(kind, "gap") == 0 ? run.Longest[part] : run.LongestOwn[part];
            g.Length = w.value(2).toDouble();
            g.At = w.value(3).toDouble() < 0
                       ? -1
                       : w.value(3).toDouble() - (part == 0 ? shown : nominal);
            g.Cpu = w.value(4).toDouble();
            g.Queue = w.value(5).toDouble();
            g.Faults = w.value(6).toInt();
        }
    }
    const double start = times[3].toDouble();
    const double end = times[4].toDouble();
    run.Checked = start >= 0;
    run.CheckStart = start - nominal;
    run.CheckLength = start < 0 || end < 0 ? -1 : end - start;
    run.Tls = lines[QStringLiteral("tls")].value(1) == QStringLiteral("1");
    return true;
}

// The yardstick: the hello-world window's process from its start to the line "shown", with the
// same fresh environment as a run of the program, and its CPU time then. Shown is -1 when it did
// not show.
struct THelloRun {
    double Shown = -1;
    double Cpu = -1;
};

THelloRun RunHello()
{
    QTemporaryDir home;
    QProcessEnvironment env = ChildEnvironment(home);
    QProcess child;
    child.setProcessEnvironment(env);
    QByteArray out;
    double shown = -1;
    QEventLoop loop;
    QElapsedTimer timer;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += child.readAllStandardOutput();
        if (shown < 0 && out.contains("shown\n")) {
            shown = Ms(timer);
        }
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    timer.start();
    child.start(QStringLiteral(BENCH_STARTUP_HELLO), QStringList());
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    out += child.readAllStandardOutput();
    THelloRun run;
    run.Shown = shown;
    const qsizetype cpu = out.indexOf("cpu ");
    if (cpu >= 0) {
        run.Cpu = out.mid(cpu + 4, out.indexOf('\n', cpu) - cpu - 4).toDouble();
    }
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Max(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        return BenchChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 10;
    const bool each = QCoreApplication::arguments().contains(QStringLiteral("--each"));
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium did not start\n");
        return 1;
    }

    // The local source: the program's own version, signed by a key made for this run.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const QString key = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toBase64());
    const QByteArray version =
        GetProgramVersionInfo(QStringLiteral("FileVersion")).toUtf8() + "\n1\nbrenvo.deb\n";
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char *>(version.constData()),
                         quint64(version.size()), secretKey);
    TUpdateStub stub;
    if (!stub.IsListening()) {
        std::fprintf(stderr, "the update stub cannot listen on 127.0.0.1\n");
        return 1;
    }
    stub.Set(QStringLiteral("/$web/stable/version.txt"), version);
    stub.Set(QStringLiteral("/$web/stable/version.txt.sig"),
             QByteArray(reinterpret_cast<const char *>(signature), sizeof signature));
    // A loopback port that nothing listens on.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }

    std::vector<TSource> sources{
        {"no update source", {}, false, {}},
        {"local HTTP source on 127.0.0.1 (signed version file, no newer version)",
         {QStringLiteral("--update"), stub.Base(), key},
         true,
         {}},
        {"local HTTPS source on a closed port of 127.0.0.1 (TLS backend loaded, refused)",
         {QStringLiteral("--update"), QStringLiteral("https://127.0.0.1:%1/").arg(closedPort), key},
         true,
         {}},
    };
    std::vector<double> hello, helloCpu;
    for (int i = 0; i < runs; ++i) {
        // The hello-world window by turns with the program's runs, so both meet the same load.
        const THelloRun helloRun = RunHello();
        hello.push_back(helloRun.Shown);
        helloCpu.push_back(helloRun.Cpu);
        if (hello.back() < 0) {
            std::fprintf(stderr, "the hello-world window (%s) did not show\n", BENCH_STARTUP_HELLO);
            return 1;
        }
        if (each) {
            std::printf("run %d, Qt hello-world window: shown %.1f ms\n", i, hello.back());
        }
        for (TSource &source : sources) {
            TRun run;
            QString error;
            if (!RunChild(source.Args, run, error)) {
                std::fprintf(stderr, "%s, run %d: %s\n", source.Title, i, qPrintable(error));
                return 1;
            }
            source.Runs.push_back(run);
            if (each) {
                std::printf("run %d, %s: shown %.1f ms", i, source.Title, run.Shown);
                for (int part = 0; part < kParts; ++part) {
                    const TGapSeen &g = run.Longest[part];
                    std::printf(
                        "; %s %.1f ms (CPU %.1f, waiting for a CPU %.1f, %d pages read) at %.0f ms",
                        kPartKeys[part], g.Length, g.Cpu, g.Queue, g.Faults, g.At);
                }
                std::printf("\n");
            }
        }
    }

    std::printf("gaps of the 1 ms timer; gaps under 2 ms are not kept (0.0: none of 2 ms or more); "
                "a stall \"less its "
                "wait for a CPU\" is the program's own part\n");
    // Goal verdicts per source: every run's longest stall (the event loop's wait as the clock saw
    // it), and every run's longest own stall (less the wait for a CPU, which is the machine's
    // load).
    bool stallGoal = true, ownGoal = true, stallCheckGoal = true, ownCheckGoal = true;
    for (const TSource &source : sources) {
        std::vector<double> shown, starts, lengths;
        int checked = 0, unfinished = 0, tls = 0;
        for (const TRun &r : source.Runs) {
            shown.push_back(r.Shown);
            if (r.Checked) {
                ++checked;
                starts.push_back(r.CheckStart);
                if (r.CheckLength >= 0) {
                    lengths.push_back(r.CheckLength);
                } else {
                    ++unfinished;
                }
            }
            tls += r.Tls ? 1 : 0;
        }
        std::printf("%s, %d runs:\n", source.Title, runs);
        std::printf("  start-up to main window shown: median %.1f ms, min %.1f ms, max %.1f ms\n",
                    Median(shown), *std::min_element(shown.begin(), shown.end()), Max(shown));
        static const char *const titles[kParts] = {"longest event-loop stall, shown to the check",
                                                   "longest event-loop stall in the check's span",
                                                   "longest event-loop stall after it"};
        for (int part = 0; part < kParts; ++part) {
            for (int own = 0; own < 2; ++own) {
                std::vector<double> lengthsOfPart;
                const TGapSeen *worst = nullptr;
                const auto lengthOf = [own](const TGapSeen &g) {
                    return own ? g.Length - g.Queue : g.Length;
                };
                for (const TRun &r : source.Runs) {
                    const TGapSeen &g = own ? r.LongestOwn[part] : r.Longest[part];
                    lengthsOfPart.push_back(lengthOf(g));
                    if (!worst || lengthOf(g) > lengthOf(*worst)) {
                        worst = &g;
                    }
                }
                std::printf("  %-46s median %6.1f ms, worst %6.1f ms (at %.0f ms %s; its gap %.1f "
                            "ms: GUI thread CPU "
                            "%.1f ms, waiting for a CPU %.1f ms, %d pages read from disk)\n",
                            own ? "  less its wait for a CPU" : titles[part], Median(lengthsOfPart),
                            Max(lengthsOfPart), worst->At,
                            part == 0 ? "after shown" : "after the check's due time", worst->Length,
                            worst->Cpu, worst->Queue, worst->Faults);
                (own ? ownGoal : stallGoal) =
                    (own ? ownGoal : stallGoal) && Max(lengthsOfPart) <= 50;
                if (part == 1) {
                    (own ? ownCheckGoal : stallCheckGoal) =
                        (own ? ownCheckGoal : stallCheckGoal) && Max(lengthsOfPart) <= 50;
                }
            }
        }
        if (source.ChecksAtAll) {
            std::printf(
                "  update check made in %d of %d runs (%d unfinished), %+.1f ms from its due time, "
                "lasting median %.1f ms, worst %.1f ms\n",
                checked, runs, unfinished, Median(starts), Median(lengths), Max(lengths));
        } else {
            std::printf("  update check made in %d of %d runs\n", checked, runs);
        }
        std::printf("  TLS backend loaded in %d of %d runs\n", tls, runs);
        if ((source.ChecksAtAll ? checked != runs : checked != 0) || unfinished > 0) {
            std::fprintf(stderr, "%s: the update check did not run as configured\n", source.Title);
            return 1;
        }
    }
    std::printf("local HTTP source: %d files served, %d requests for unknown files\n", stub.Served,
                stub.Missed);
    const auto median = [&](int i) {
        std::vector<double> v;
        for (const TRun &r : sources[size_t(i)].Runs) {
            v.push_back(r.Shown);
        }
        return Median(v);
    };
    for (int i = 1; i < int(sources.size()); ++i) {
        std::printf("start-up median with the %s source %+.1f%% of none (goal within 5%%)\n",
                    i == 1 ? "HTTP" : "HTTPS", (median(i) - median(0)) / median(0) * 100);
    }
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    // The yardstick: what any Qt Widgets program of these flags needs to show a window here.
    const double helloMedian = Median(hello);
    std::printf("Qt hello-world window (same compiler and flags, Qt Widgets alone), %d runs: "
                "median %.1f ms, min %.1f ms, max %.1f ms\n",
                runs, helloMedian, *std::min_element(hello.begin(), hello.end()), Max(hello));
    std::printf("start-up without a source / hello-world window: %.2fx of the medians (goal "
                "within 2x: %s)\n",
                median(0) / helloMedian, verdict(median(0) <= 2 * helloMedian));
    // CPU time to the window shown: what the process itself spent, less moved by the machine's
    // load than the clock.
    std::vector<double> cpu;
    for (const TRun &r : sources[0].Runs) {
        cpu.push_back(r.Cpu);
    }
    std::printf("CPU time to the window shown, medians: start-up without a source %.1f ms "
                "(%.1f to %.1f), hello-world window %.1f ms (%.1f to %.1f): %.2fx\n",
                Median(cpu), *std::min_element(cpu.begin(), cpu.end()), Max(cpu),
                Median(helloCpu), *std::min_element(helloCpu.begin(), helloCpu.end()),
                Max(helloCpu), Median(cpu) / Median(helloCpu));
    std::printf(
        "goal: no event-loop stall over 50 ms in any run: %s; less the waits for a CPU: %s\n",
        verdict(stallGoal), verdict(ownGoal));
    std::printf("      in the update check's span alone: %s; less the waits for a CPU: %s\n",
                verdict(stallCheckGoal), verdict(ownCheckGoal));
    return stub.Served == 2 * runs ? 0 : 1;
}
