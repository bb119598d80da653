// Start-up and the update check: time from process start to the main window shown (offscreen),
// then the longest stall of the event loop while the program runs on past the start of the
// update check, without an update source and with local ones.
//
// The benchmark starts itself again as a child process that runs the program's start-up (tool
// registration, application object, single-instance guard, open-file server, main window) and
// writes one line as soon as the main window is exposed. The parent measures from starting the
// child to reading that line, so process creation and library loading count too.
//
// The update check starts 2 s after the main window is first activated, so the child does not
// close at once: it keeps running until 2 s past the check's start (and at least 1 s past the
// check's end) while a 1 ms timer ticks; a tick's gap to the one before is how long the event
// loop could not run. Each run has fresh settings and one of three update sources, the runs of
// the three taking turns:
//   - none: the settings name no source, no check is made;
//   - local HTTP: a stub in this process on 127.0.0.1 serves a version file signed by a key made
//     for the run, and its signature; the version is the program's own, so the check reads and
//     verifies both and offers nothing;
//   - local HTTPS, refused: https on a closed port of 127.0.0.1, so the check loads the TLS backend
//     and fails at once (the real source is HTTPS).
// Nothing leaves the machine: every address is on the loopback interface.
//
// Goals: start-up with a source within 5% of start-up without one; no stall over 50 ms.
//
//   bench_startup [runs per source]           (default 10)
//   bench_startup --child [--phases]          one start-up, the manager creations timed

#include "core/Application.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/SoftwareManager.h"
#include "core/SystemUtils.h"
#include "platform/SingleInstance.h"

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

#include <algorithm>
#include <cstdio>
#include <cstring>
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
// A gap counts for the check from a little before its nominal start: the timer that starts it
// may fire just after a tick.
constexpr double kCheckSlackMs = 5;

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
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
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--phases") == 0) {
            // Every manager's creation is reported with the time since main() began.
            SetLifecycleHook([&sinceMain](const QString &event) {
                std::fprintf(stderr, "%8.1f ms  %s\n", sinceMain.nsecsElapsed() / 1e6,
                             qPrintable(event));
            });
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
            TfrmMain *Form;
            QElapsedTimer *Clock;
            double *At;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (*At < 0 && event->type() == QEvent::ActivationChange && Form->isActiveWindow()) {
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
        std::printf("shown\n");
        std::fflush(stdout);

        auto *software = dynamic_cast<TdtmSoftwareManager *>(dtmSoftwareManager);
        double checkStart = -1, checkEnd = -1;
        struct TGap {
            double Start, Length;
        };
        std::vector<TGap> gaps; // every gap of 2 ms or more, from the first tick on
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        double last = Ms(clock);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const double now = Ms(clock);
            if (now - last >= 2) {
                gaps.push_back({last, now - last});
            }
            last = now;
            if (software && software->IsRunning() && checkStart < 0) {
                checkStart = now;
            }
            if (checkStart >= 0 && checkEnd < 0 && !software->IsRunning()) {
                checkEnd = now;
            }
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
        double worstBefore = 0, worstFrom = 0, worstAt = -1;
        for (const TGap &g : gaps) {
            if (g.Start < nominal - kCheckSlackMs) {
                worstBefore = std::max(worstBefore, g.Length);
            } else if (g.Length > worstFrom) {
                worstFrom = g.Length;
                worstAt = g.Start;
            }
        }
        // One line the parent reads: times from the show() call, in ms.
        std::printf("result activated %.1f shown %.1f before %.2f from %.2f at %.1f check %.1f %.1f "
                    "tls %d end %.1f\n",
                    activated, shownAt, worstBefore, worstFrom, worstAt, checkStart, checkEnd,
                    TlsBackendLoaded() ? 1 : 0, Ms(clock));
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
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort()); }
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

struct TRun {
    double Shown = -1;       // process start to the line "shown", parent's clock
    double Before = 0;       // worst gap from shown to the check's nominal start
    double From = 0;         // worst gap from the check's nominal start on
    double FromAt = -1;      // where it began, ms after the check's nominal start
    double CheckStart = -1;  // ms after the check's nominal start
    double CheckLength = -1; // the check's span as the ticks saw it
    bool Tls = false;
};

struct TSource {
    const char *Title;
    QStringList Args;
    bool ChecksAtAll = false;
    std::vector<TRun> Runs;
};

bool RunChild(const QStringList &args, TRun &run, QString &error)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // The check goes straight to the stub, whatever proxy the machine names.
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                              "ALL_PROXY"}) {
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
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    out += child.readAllStandardOutput();
    const QString line = QString::fromUtf8(out.mid(out.indexOf("result "))).section(u'\n', 0, 0);
    const QStringList f = line.split(u' ');
    if (run.Shown < 0 || !line.startsWith(QStringLiteral("result ")) || f.size() < 18) {
        error = QStringLiteral("status %1, output \"%2\"\n%3")
                    .arg(child.exitCode())
                    .arg(QString::fromUtf8(out).trimmed(), QString::fromUtf8(child.readAllStandardError()));
        return false;
    }
    const auto at = [&f](const char *key) { return f.value(f.indexOf(QString::fromLatin1(key)) + 1).toDouble(); };
    const double nominal = at("activated") + kCheckDelayMs;
    run.Before = at("before");
    run.From = at("from");
    run.FromAt = at("at") < 0 ? -1 : at("at") - nominal;
    const double start = at("check");
    const double end = f.value(f.indexOf(QStringLiteral("check")) + 2).toDouble();
    run.CheckStart = start < 0 ? -1 : start - nominal;
    run.CheckLength = start < 0 || end < 0 ? -1 : end - start;
    run.Tls = at("tls") > 0;
    return true;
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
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
    const QByteArray version = GetProgramVersionInfo(QStringLiteral("FileVersion")).toUtf8() + "\n1\nbrenvo.deb\n";
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(version.constData()),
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
    for (int i = 0; i < runs; ++i) {
        for (TSource &source : sources) {
            TRun run;
            QString error;
            if (!RunChild(source.Args, run, error)) {
                std::fprintf(stderr, "%s, run %d: %s\n", source.Title, i, qPrintable(error));
                return 1;
            }
            source.Runs.push_back(run);
        }
    }

    bool stallGoal = true;
    for (const TSource &source : sources) {
        std::vector<double> shown, before, from, starts, lengths;
        int checked = 0, unfinished = 0, tls = 0;
        double worstFromAt = -1, worstFrom = -1;
        for (const TRun &r : source.Runs) {
            shown.push_back(r.Shown);
            before.push_back(r.Before);
            from.push_back(r.From);
            if (r.From > worstFrom) {
                worstFrom = r.From;
                worstFromAt = r.FromAt;
            }
            if (r.CheckStart >= 0) {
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
        std::printf("  start-up to main window shown          median %7.1f ms, min %7.1f ms, max %7.1f ms\n",
                    Median(shown), *std::min_element(shown.begin(), shown.end()), Max(shown));
        std::printf("  longest event-loop stall, shown to check start    median %6.1f ms, worst %6.1f ms\n",
                    Median(before), Max(before));
        std::printf("  longest event-loop stall, from check start on     median %6.1f ms, worst %6.1f ms "
                    "(%.0f ms after the check's start)\n",
                    Median(from), Max(from), worstFromAt);
        if (source.ChecksAtAll) {
            std::printf("  update check made in %d of %d runs (%d unfinished), %.1f ms after its due time, "
                        "lasting median %.1f ms, worst %.1f ms\n",
                        checked, runs, unfinished, Median(starts), Median(lengths), Max(lengths));
        } else {
            std::printf("  update check made in %d of %d runs\n", checked, runs);
        }
        std::printf("  TLS backend loaded in %d of %d runs\n", tls, runs);
        stallGoal = stallGoal && Max(before) <= 50 && Max(from) <= 50;
        if ((source.ChecksAtAll ? checked != runs : checked != 0) || unfinished > 0) {
            std::fprintf(stderr, "%s: the update check did not run as configured\n", source.Title);
            return 1;
        }
    }
    std::printf("local HTTP source: %d files served, %d requests for unknown files\n", stub.Served, stub.Missed);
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
    std::printf("goal: no event-loop stall over 50 ms in any run: %s\n", stallGoal ? "met" : "MISSED");
    return stub.Served == 2 * runs ? 0 : 1;
}
