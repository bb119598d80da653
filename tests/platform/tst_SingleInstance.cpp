#include "TestRegistry.h"

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void file_open_macro_is_checked_strictly_data();
    void file_open_macro_is_checked_strictly();
    void macro_round_trips_awkward_paths();
    void second_instance_hands_its_files_to_the_first();
    void instance_on_another_display_takes_nothing();
    void malformed_lines_of_a_peer_are_dropped();
    void request_without_its_start_line_is_cut_off();
    void oversized_request_is_cut_off_without_taking_anything();
    void stale_socket_is_removed_when_nobody_answers();
    void socket_of_a_listener_that_does_not_accept_is_kept();
    void display_names_the_platform_and_display_data();
    void display_names_the_platform_and_display();
    void without_a_runtime_folder_a_private_one_is_made();

private:
    QTemporaryDir FDir;
};

void tst_SingleInstance::file_open_macro_is_checked_strictly_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << "[FileOpen(\"/home/u/a.sql\")]" << true << "/home/u/a.sql";
    QTest::newRow("command in any case") << "[fileopen(\"/a.bpx\")]" << true << "/a.bpx";
    QTest::newRow("comma inside quotes") << "[FileOpen(\"/x/a,b.sql\")]" << true << "/x/a,b.sql";
    QTest::newRow("doubled quote") << "[FileOpen(\"/x/a\"\"b.sql\")]" << true << "/x/a\"b.sql";
    QTest::newRow("two arguments") << "[FileOpen(\"/a.sql\",\"/b.sql\")]" << false << "";
    QTest::newRow("lone quote inside") << "[FileOpen(\"/a\"b.sql\")]" << false << "";
    QTest::newRow("unquoted") << "[FileOpen(/a.sql)]" << false << "";
    QTest::newRow("relative path") << "[FileOpen(\"a.sql\")]" << false << "";
    QTest::newRow("empty path") << "[FileOpen(\"\")]" << false << "";
    QTest::newRow("other command") << "[FileDelete(\"/a.sql\")]" << false << "";
    QTest::newRow("no brackets") << "FileOpen(\"/a.sql\")" << false << "";
    QTest::newRow("trailing text") << "[FileOpen(\"/a.sql\")]x" << false << "";
    QTest::newRow("control character") << "[FileOpen(\"/a\nb.sql\")]" << false << "";
    QTest::newRow("too long") << "[FileOpen(\"/" +
                                     QString(TSingleInstanceGuard::MaxMacroLength, u'a') + "\")]"
                              << false << "";
}

void tst_SingleInstance::file_open_macro_is_checked_strictly()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, path);
    QString parsed;
    QCOMPARE(TSingleInstanceGuard::ParseFileOpenMacro(line, &parsed), accepted);
    if (accepted) {
        QCOMPARE(parsed, path);
    }
}

void tst_SingleInstance::macro_round_trips_awkward_paths()
{
    for (const QString &path : {QStringLiteral("/t/\"q\".sql"), QStringLiteral("/t/a, b (1).bdx"),
                                QStringLiteral("/t/\u00e9t\u00e9.butx")}) {
        QString parsed;
        QVERIFY(TSingleInstanceGuard::ParseFileOpenMacro(
            TSingleInstanceGuard::MakeFileOpenMacro(path), &parsed));
        QCOMPARE(parsed, path);
    }
}

void tst_SingleInstance::second_instance_hands_its_files_to_the_first()
{
    const QString name = FDir.filePath("handover.sock");
    TSingleInstanceGuard first(name);
    first.SetDisplay("xcb :0");
    QCOMPARE(first.Start(), irPrimary);
    QStringList events;
    connect(&first, &TSingleInstanceGuard::ActivationRequested, this,
            [&events] { events << "activate"; });
    connect(&first, &TSingleInstanceGuard::MacroReceived, this,
            [&events](const QStringList &lines) { events += lines; });

    // The second start blocks while it sends, so it runs beside the first one's event loop.
    TInstanceRole secondRole = irNone;
    THandOverResult result = hoFailed;
    qint64 pid = 0;
    std::atomic<bool> done = false;
    std::thread second([&] {
        TSingleInstanceGuard guard(name);
        guard.SetDisplay("xcb :0");
        secondRole = guard.Start();
        if (secondRole == irSecondary) {
            result = guard.HandOver({"/data/one.sql", "/data/two,three.bpx"});
            pid = guard.RunningPid();
        }
        done = true;
    });
    QTRY_VERIFY(done.load());
    second.join();
    QCOMPARE(secondRole, irSecondary);
    QCOMPARE(result, hoShown);
    QCOMPARE(pid, qint64(::getpid()));
    // The window comes forward before the files open in it.
    QTRY_COMPARE(events, QStringList({"activate", "[FileOpen(\"/data/one.sql\")]",
                                      "[FileOpen(\"/data/two,three.bpx\")]"}));

    // A start without files only brings the window forward.
    events.clear();
    done = false;
    std::thread third([&] {
        TSingleInstanceGuard guard(name);
        guard.SetDisplay("xcb :0");
        result = guard.Start() == irSecondary ? guard.HandOver({}) : hoFailed;
        done = true;
    });
    QTRY_VERIFY(done.load());
    third.join();
    QCOMPARE(result, hoShown);
    QTRY_COMPARE(events, QStringList({"activate"}));
}

void tst_SingleInstance::instance_on_another_display_takes_nothing()
{
    const QString name = FDir.filePath("elsewhere.sock");
    TSingleInstanceGuard first(name);
    first.SetDisplay("offscreen");
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy activations(&first, &TSingleInstanceGuard::ActivationRequested);
    QSignalSpy files(&first, &TSingleInstanceGuard::MacroReceived);

    THandOverResult result = hoFailed;
    qint64 pid = 0;
    QString display;
    std::atomic<bool> done = false;
    std::thread second([&] {
        TSingleInstanceGuard guard(name);
        guard.SetDisplay("xcb :0");
        if (guard.Start() == irSecondary) {
            result = guard.HandOver({"/data/one.sql"});
            pid = guard.RunningPid();
            display = guard.RunningDisplay();
        }
        done = true;
    });
    QTRY_VERIFY(done.load());
    second.join();
    QCOMPARE(result, hoHidden);
    QCOMPARE(pid, qint64(::getpid()));
    QCOMPARE(display, QStringLiteral("offscreen"));
    QTest::qWait(20);
    QCOMPARE(activations.count(), 0);
    QCOMPARE(files.count(), 0);
}

namespace
{

QByteArray SendRaw(const QString &name, const QByteArray &payload)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(3000)) {
        return "no connection";
    }
    socket.write(payload);
    socket.waitForBytesWritten(3000);
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000)) {
        reply += socket.readAll();
    }
    return reply + socket.readAll();
}

} // namespace

void tst_SingleInstance::malformed_lines_of_a_peer_are_dropped()
{
    const QString name = FDir.filePath("malformed.sock");
    TSingleInstanceGuard first(name);
    first.SetDisplay("test");
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy spy(&first, &TSingleInstanceGuard::MacroReceived);

    QByteArray reply;
    std::thread peer([&] {
        reply = SendRaw(name, "Start test\n"
                              "[FileOpen(\"/ok.sql\")]\n"
                              "[FileOpen(\"/a.sql\",\"/b.sql\")]\n"
                              "rm -rf /\n"
                              "[FileOpen(\"\xff\xfe.sql\")]\n"
                              "[FileOpen(\"rel.sql\")]\r\n"
                              "[FILEOPEN(\"/ok2.bpx\")]\r\n"
                              "\n");
    });
    QTRY_COMPARE(spy.count(), 1);
    peer.join();
    QCOMPARE(reply, "Shown " + QByteArray::number(qint64(::getpid())) + "\n");
    QCOMPARE(spy.first().first().toStringList(),
             QStringList({"[FileOpen(\"/ok.sql\")]", "[FileOpen(\"/ok2.bpx\")]"}));
}

void tst_SingleInstance::request_without_its_start_line_is_cut_off()
{
    const QString name = FDir.filePath("nostart.sock");
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy activations(&first, &TSingleInstanceGuard::ActivationRequested);
    QSignalSpy files(&first, &TSingleInstanceGuard::MacroReceived);
    std::atomic<bool> done = false;
    QByteArray reply;
    std::thread peer([&] {
        reply = SendRaw(name, "[FileOpen(\"/ok.sql\")]\n\n");
        done = true;
    });
    QTRY_VERIFY(done.load());
    peer.join();
    QVERIFY(reply.isEmpty());
    QTest::qWait(20);
    QCOMPARE(activations.count(), 0);
    QCOMPARE(files.count(), 0);
}

void tst_SingleInstance::oversized_request_is_cut_off_without_taking_anything()
{
    const QString name = FDir.filePath("oversized.sock");
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy spy(&first, &TSingleInstanceGuard::MacroReceived);

    QByteArray payload = "Start " + first.Display().toUtf8() + "\n[FileOpen(\"/ok.sql\")]\n";
    payload += QByteArray(TSingleInstanceGuard::MaxMacroLength * 4, 'x');
    payload += "\n\n";
    std::atomic<bool> done = false;
    QByteArray reply;
    std::thread peer([&] {
        reply = SendRaw(name, payload);
        done = true;
    });
    QTRY_VERIFY(done.load());
    peer.join();
    QVERIFY(reply.isEmpty());
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0);
}

void tst_SingleInstance::stale_socket_is_removed_when_nobody_answers()
{
    const QString name = FDir.filePath("stale.sock");
    {
        // What a crashed instance leaves behind: the socket's file with nobody listening.
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QVERIFY(first.ErrorString().isEmpty());
}

void tst_SingleInstance::socket_of_a_listener_that_does_not_accept_is_kept()
{
    // A listener whose queue of waiting connections is full: the system refuses nobody, it
    // only makes new connections wait.
    const QString name = FDir.filePath("busy.sock");
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(listener, 0), 0);
    QList<int> waiting;
    bool full = false;
    for (int i = 0; i < 64; ++i) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int rc =
            ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        waiting.append(client);
        if (rc != 0) {
            full = errno == EAGAIN;
            break;
        }
    }
    QVERIFY(full);
    struct stat before {
    };
    QCOMPARE(::lstat(path.constData(), &before), 0);

    TSingleInstanceGuard guard(name);
    QCOMPARE(guard.Start(), irSecondary);
    struct stat after {
    };
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(S_ISSOCK(after.st_mode));
    // The hand-over then fails instead of going to nobody.
    QCOMPARE(guard.HandOver({}, 300), hoFailed);
    QVERIFY(!guard.ErrorString().isEmpty());

    for (int client : waiting) {
        ::close(client);
    }
    ::close(listener);
}

void tst_SingleInstance::display_names_the_platform_and_display_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("display");
    QTest::newRow("x11") << "xcb"
                         << ":0"
                         << ""
                         << "xcb :0";
    QTest::newRow("x11 screen") << "xcb"
                                << ":0.0"
                                << ""
                                << "xcb :0";
    QTest::newRow("x11 unix") << "xcb"
                              << "unix:1.0"
                              << ""
                              << "xcb :1";
    QTest::newRow("x11 remote") << "xcb"
                                << "host.example:10.0"
                                << ""
                                << "xcb host.example:10";
    QTest::newRow("wayland") << "wayland"
                             << ":0"
                             << "wayland-1"
                             << "wayland wayland-1";
    QTest::newRow("wayland default") << "wayland-egl"
                                     << ""
                                     << ""
                                     << "wayland wayland-0";
    QTest::newRow("offscreen") << "offscreen"
                               << ":0"
                               << ""
                               << "offscreen";
    QTest::newRow("no GUI") << ""
                            << ":0"
                            << ""
                            << "none";
}

void tst_SingleInstance::display_names_the_platform_and_display()
{
    QFETCH(QString, platform);
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(QString, display);
    QCOMPARE(TSingleInstanceGuard::DisplayName(platform, x11, wayland), display);
}

void tst_SingleInstance::without_a_runtime_folder_a_private_one_is_made()
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const bool testMode = QStandardPaths::isTestModeEnabled();
    QStandardPaths::setTestModeEnabled(false);
    QTemporaryDir root;
    // Neither the desktop's runtime folder nor the one Qt would make in its place is usable.
    QFile(root.filePath("run-file")).open(QIODevice::WriteOnly);
    QDir(root.path()).mkdir("tmp");
    if (const passwd *pw = ::getpwuid(::geteuid()); pw != nullptr) {
        QFile(root.filePath("tmp/runtime-" + QString::fromLocal8Bit(pw->pw_name)))
            .open(QIODevice::WriteOnly);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("run-file")));
    qputenv("TMPDIR", QFile::encodeName(root.filePath("tmp")));

    QString error;
    const QString name = TSingleInstanceGuard::DefaultServerName(&error);
    const QString folder = QFileInfo(name).absolutePath();
    struct stat info {
    };
    const bool made = ::lstat(QFile::encodeName(folder).constData(), &info) == 0;

    // A folder of ours whose rights were widened is made private again; a link is not followed.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString again = TSingleInstanceGuard::DefaultServerName();
    struct stat repaired {
    };
    ::lstat(QFile::encodeName(folder).constData(), &repaired);
    QDir(folder).removeRecursively();
    QDir(root.path()).mkdir("elsewhere");
    QFile::link(root.filePath("elsewhere"), folder);
    QString linkError;
    const QString viaLink = TSingleInstanceGuard::DefaultServerName(&linkError);

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
    QStandardPaths::setTestModeEnabled(testMode);

    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(folder.startsWith(root.filePath("tmp/brenvo-")), qPrintable(name));
    QVERIFY(name.endsWith(".sock"));
    QVERIFY(made);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(again, name);
    QCOMPARE(repaired.st_mode & 0777, mode_t(0700));
    QVERIFY(viaLink.isEmpty());
    QVERIFY(!linkError.isEmpty());
    // Without a name the guard says so instead of listening somewhere shared.
    TSingleInstanceGuard guard(viaLink);
    QCOMPARE(guard.Start(), irNone);
    QVERIFY(!guard.ErrorString().isEmpty());
}

BRENVO_TEST(tst_SingleInstance)
#include "tst_SingleInstance.moc"
