/*
 * Runs a probe executable as real child processes and checks how several starts that share one
 * environment settle who holds the socket: a later start reaches the running one and exits with 0,
 * or reports a message and exits with 1. Each test builds its environment first and its processes
 * from it, so the processes are destroyed, and killed if still running, before the temporary root
 * with their socket goes away. The processes report through lines on standard output such as
 * "started" or "activated", which the tests await by prefix. The sockets themselves are examined
 * on disk.
 */
#include "TestRegistry.h"

#include "editors/UnitTestLoader.h"
#include "editors/UnitTests.h"
#include "engine/Engine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A private home, runtime folder and temporary folder for the program's processes.
class TStartUpEnvironment
{
public:
    TStartUpEnvironment()
    {
        for (const char *folder : {"home", "run", "tmp"}) {
            QDir(FRoot.path()).mkpath(QString::fromLatin1(folder));
        }
        ::chmod(QFile::encodeName(Path("run")).constData(), 0700);
        // The child inherits the caller's variables, such as the search paths it may need to load,
        // and only those that tie it to the user's session are taken out or replaced.
        FEnvironment = QProcessEnvironment::systemEnvironment();
        // Without the XDG names, programs that follow the base directory rules fall back to
        // folders below HOME, which is redirected just after.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            FEnvironment.remove(QString::fromLatin1(name));
        }
        FEnvironment.insert("HOME", Path("home"));
        // Qt expects this folder to belong to the user with mode 0700, hence the chmod above.
        FEnvironment.insert("XDG_RUNTIME_DIR", Path("run"));
        FEnvironment.insert("TMPDIR", Path("tmp"));
        FEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
        FEnvironment.insert("QT_LOGGING_RULES", "qt.qpa.*=false");
        FEnvironment.insert("BRENVO_PROBE_NO_LOGIN", "1");
    }
    // Joins names only, so the file need not exist.
    QString Path(const QString &relative) const { return FRoot.filePath(relative); }
    // Changes reach only processes constructed afterwards, because each one takes a copy of the
    // environment.
    QProcessEnvironment &Environment() { return FEnvironment; }
    // The sockets below a folder of the root.
    QStringList Sockets(const QString &folder) const
    {
        QStringList found;
        // QDir::System lets sockets through, which Qt does not count as ordinary files. Subfolders
        // are searched too, since a socket may lie in a folder that the program made.
        QDirIterator it(Path(folder), QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {
            };
            // lstat looks at the entry itself, so a link to a socket is not counted.
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
                S_ISSOCK(info.st_mode)) {
                found.append(path);
            }
        }
        return found;
    }

private:
    QTemporaryDir FRoot;
    QProcessEnvironment FEnvironment;
};

// One start of the program (the probe, which reports what it shows on standard output).
class TStartUpProcess
{
public:
    explicit TStartUpProcess(const QProcessEnvironment &environment)
    {
        FProcess.setProcessEnvironment(environment);
        // Standard error stays apart from the lines that are parsed, and can be quoted when a
        // check fails.
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    }
    ~TStartUpProcess()
    {
        // A failed check returns early from a test, so this also cleans up after failures. SIGCONT
        // wakes an instance that a test left stopped, and the wait lets the child end before its
        // folders are removed.
        if (FProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(FProcess.processId()), SIGCONT);
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // Does not wait for the program to be up; WaitForLine does that.
    void Start(const QStringList &arguments = {})
    {
        FProcess.start(TestPath("STARTUP_PROBE"), arguments);
    }
    // Runs a start to its end; its exit status, or -1 when it does not end.
    int Run(const QStringList &arguments = {}, int timeoutMs = 20000)
    {
        Start(arguments);
        // A failed start, a timeout and a crash all give -1, which keeps them apart from the exit
        // codes 0 and 1. After a timeout the process runs on until the destructor ends it.
        if (!FProcess.waitForFinished(timeoutMs)) {
            return -1;
        }
        ReadLines();
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }
    // The first reported line that begins with prefix, waiting for it; empty when none comes.
    QString WaitForLine(const QString &prefix, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // Reading comes before the checks for the end, so lines written just before the
            // process exited are still found.
            ReadLines();
            // Lines are not used up by a match: the search begins at the oldest one, so asking
            // twice for the same prefix gives the same line.
            for (const QString &line : FLines) {
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning) {
                return {};
            }
            // Waits in short slices to look at the deadline and the state again. It also lets
            // QProcess take in output without a running event loop.
            FProcess.waitForReadyRead(50);
        }
    }
    QStringList Lines()
    {
        ReadLines();
        return FLines;
    }
    // QProcess gives 0 once the process has ended, and kill() with 0 addresses the caller's whole
    // process group, so signal only a running process.
    qint64 Pid() const { return FProcess.processId(); }
    QProcess &Process() { return FProcess; }

private:
    void ReadLines()
    {
        FBuffer += FProcess.readAllStandardOutput();
        qsizetype eol;
        // Output can arrive in pieces, so only complete lines are decoded. From "started x\nacti"
        // one line is taken and "acti" stays in the buffer until its newline comes.
        while ((eol = FBuffer.indexOf('\n')) >= 0) {
            FLines.append(QString::fromUtf8(FBuffer.left(eol)));
            FBuffer.remove(0, eol + 1);
        }
    }

    QProcess FProcess;
    QByteArray FBuffer;
    QStringList FLines;
};

// Identifies the directory entry, so that a socket replaced under the same name can be noticed; 0
// stands for an entry that cannot be read.
ino_t StartUpInode(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class tst_StartUp : public QObject
{
    Q_OBJECT
private slots:
    void second_start_brings_the_running_window_forward_and_ends_with_0();
    void second_start_hands_a_unit_test_file_to_the_running_instance();
    void instance_on_another_display_gives_the_message_and_status_1();
    void killed_instance_socket_is_replaced();
    void live_listener_socket_is_never_removed();
    void without_a_runtime_folder_the_socket_goes_to_a_private_folder();
};

void tst_StartUp::second_start_brings_the_running_window_forward_and_ends_with_0()
{
    TStartUpEnvironment env;
    env.Environment().insert("BRENVO_PROBE_MINIMIZE", "1");
    TStartUpProcess first(env.Environment());
    first.Start();
    const QString started = first.WaitForLine("started ");
    QVERIFY2(!started.isEmpty(), qPrintable(first.Process().readAllStandardError()));
    // Pins down the state before the second start, so that minimized=0 further down shows a real
    // change.
    QVERIFY2(started.endsWith("minimized=1 active=wndOther"), qPrintable(started));

    TStartUpProcess second(env.Environment());
    QCOMPARE(second.Run(), 0);
    QVERIFY(second.Lines().isEmpty());
    QCOMPARE(first.WaitForLine("activated "),
             QStringLiteral("activated minimized=0 active=frmMain"));
}

void tst_StartUp::second_start_hands_a_unit_test_file_to_the_running_instance()
{
    TStartUpEnvironment env;
    const QString database = env.Path("home/sandbox.db");
    QVERIFY(engine::TDatabase::OpenFile(database)); // made, and free for the program to open
    const QString tests = env.Path("home/handed.butx");
    {
        TUnitTestGroupList groups;
        groups.Add(QStringLiteral("Handed over"))->AddTest(QStringLiteral("t"));
        TdtmUnitTestLoader().SaveToFile(tests, groups);
    }
    env.Environment().insert("BRENVO_PROBE_DATABASE", database);
    TStartUpProcess first(env.Environment());
    first.Start();
    QVERIFY2(!first.WaitForLine("started ").isEmpty(),
             qPrintable(first.Process().readAllStandardError()));
    // The second start must wait for this line, so that the file arrives at an instance that is
    // already connected.
    QCOMPARE(first.WaitForLine("connected "), QStringLiteral("connected 1"));

    TStartUpProcess second(env.Environment());
    QCOMPARE(second.Run({tests}), 0);
    QVERIFY2(second.Lines().isEmpty(), qPrintable(second.Lines().join(u'|'))); // no window
    QCOMPARE(first.WaitForLine("opened "), "opened " + tests);
    // Leaves time for a repeated opening to be reported before the lines are counted.
    QTest::qWait(200);
    QCOMPARE(first.Lines().filter("opened ").size(), 1);
}

void tst_StartUp::instance_on_another_display_gives_the_message_and_status_1()
{
    TStartUpEnvironment env;
    TStartUpProcess first(env.Environment());
    first.Start();
    QVERIFY(!first.WaitForLine("started ").isEmpty());

    // A copy with the same runtime folder but another Qt platform: the second start finds the
    // first one's socket yet counts as being on another display.
    QProcessEnvironment elsewhere = env.Environment();
    elsewhere.insert("QT_QPA_PLATFORM", "minimal");
    TStartUpProcess second(elsewhere);
    QCOMPARE(second.Run({env.Path("home/a.sql")}), 1);
    const QString message = second.WaitForLine("message ");
    QVERIFY2(message.contains(QStringLiteral("already running as process %1 on another display "
                                             "(offscreen)")
                                  .arg(first.Pid())),
             qPrintable(message));
    // The running instance neither came forward nor took the file.
    QTest::qWait(300);
    // The one line is "started"; an "activated" or "opened" would make it two.
    QVERIFY2(first.Lines().size() == 1, qPrintable(first.Lines().join(u'|')));
}

void tst_StartUp::killed_instance_socket_is_replaced()
{
    TStartUpEnvironment env;
    {
        TStartUpProcess crashed(env.Environment());
        crashed.Start();
        QVERIFY(!crashed.WaitForLine("started ").isEmpty());
        // This sends SIGKILL, which a process cannot handle, so it has no chance to remove its
        // socket.
        crashed.Process().kill();
        QVERIFY(crashed.Process().waitForFinished(5000));
    }
    QCOMPARE(env.Sockets("run").size(), 1); // left behind

    TStartUpProcess next(env.Environment());
    next.Start();
    QVERIFY2(!next.WaitForLine("started ").isEmpty(),
             qPrintable(next.Process().readAllStandardError()));
    // A third start shows that the new instance can be reached, not merely that it came up beside
    // the old socket.
    TStartUpProcess later(env.Environment());
    QCOMPARE(later.Run(), 0);
    QVERIFY(!next.WaitForLine("activated ").isEmpty());
}

void tst_StartUp::live_listener_socket_is_never_removed()
{
    TStartUpEnvironment env;
    TStartUpProcess first(env.Environment());
    first.Start();
    QVERIFY(!first.WaitForLine("started ").isEmpty());
    const QStringList sockets = env.Sockets("run");
    QCOMPARE(sockets.size(), 1);
    const ino_t inode = StartUpInode(sockets.first());

    // A stopped instance still owns its socket: the system queues connections for it, nobody
    // accepts them.
    QCOMPARE(::kill(pid_t(first.Pid()), SIGSTOP), 0);
    TStartUpProcess second(env.Environment());
    // The status is kept and compared only after SIGCONT, because a failing QCOMPARE would return
    // at once and leave the first instance stopped.
    const int status = second.Run();
    ::kill(pid_t(first.Pid()), SIGCONT);
    QCOMPARE(status, 1);
    const QString message = second.WaitForLine("message ");
    QVERIFY2(message.contains(
                 QStringLiteral("process %1, but the hand-over to it failed. No answer came")
                     .arg(first.Pid())),
             qPrintable(message));
    // An equal inode indicates that the socket file was left in place, not deleted and made again.
    QCOMPARE(StartUpInode(sockets.first()), inode);

    // Running again, it is the one that a later start reaches.
    TStartUpProcess third(env.Environment());
    QCOMPARE(third.Run(), 0);
    QVERIFY(!first.WaitForLine("activated ").isEmpty());
}

void tst_StartUp::without_a_runtime_folder_the_socket_goes_to_a_private_folder()
{
    TStartUpEnvironment env;
    // Neither the desktop's runtime folder nor the one Qt would make in its place can be used.
    QFile notAFolder(env.Path("run-file"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    env.Environment().insert("XDG_RUNTIME_DIR", env.Path("run-file"));
    // Qt's substitute is named "runtime-" plus the user name in the temporary folder, which TMPDIR
    // moves to tmp. A plain file of that name stops it from being made.
    const passwd *pw = ::getpwuid(::getuid());
    QVERIFY(pw != nullptr);
    QFile qtFallback(env.Path("tmp/runtime-" + QString::fromLocal8Bit(pw->pw_name)));
    QVERIFY(qtFallback.open(QIODevice::WriteOnly));
    qtFallback.close();

    TStartUpProcess first(env.Environment());
    first.Start();
    QVERIFY2(!first.WaitForLine("started ").isEmpty(),
             qPrintable(first.Process().readAllStandardError()));
    const QStringList sockets = env.Sockets("tmp");
    QCOMPARE(sockets.size(), 1);
    const QString folder = QFileInfo(sockets.first()).absolutePath();
    QVERIFY2(QFileInfo(folder).fileName().startsWith("brenvo-"), qPrintable(folder));
    struct stat info {
    };
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: only the owner may enter the
    // folder.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QCOMPARE(info.st_uid, ::getuid());

    // Without a runtime folder, a later start must still arrive at the same private folder to find
    // the socket.
    TStartUpProcess second(env.Environment());
    QCOMPARE(second.Run(), 0);
    QVERIFY(!first.WaitForLine("activated ").isEmpty());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not a header.
BRENVO_TEST(tst_StartUp)
#include "tst_StartUp.moc"
