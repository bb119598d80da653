#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

constexpr QLatin1StringView SingleInstanceCommand("FileOpen");
constexpr QByteArrayView SingleInstanceStart("Start ");
constexpr QByteArrayView SingleInstanceShown("Shown ");
constexpr QByteArrayView SingleInstanceHidden("Hidden ");
constexpr qsizetype SingleInstanceMaxAnswerBytes = 1024;
constexpr int SingleInstanceProbeMs = 1000;
// One line in UTF-8 takes at most three bytes per UTF-16 unit, plus CR LF.
constexpr qsizetype SingleInstanceMaxLineBytes = TSingleInstanceGuard::MaxMacroLength * 3 + 2;

QString SingleInstanceUserName()
{
    QString name;
    if (const passwd *pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) {
        name = QString::fromLocal8Bit(pw->pw_name);
    }
    QString safe;
    for (QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        safe += plain ? c : u'_';
    }
    // The uid keeps two accounts apart whose names sanitise to the same text.
    return (safe.isEmpty() ? QStringLiteral("user") : safe) + u'-' + QString::number(::getuid());
}

// The other end of a connected local socket must run as this user; the socket file's access
// rights already say so, this also covers a socket planted under our name by someone else.
bool SingleInstancePeerIsSameUser(const QLocalSocket &socket, qint64 *pid = nullptr)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0) {
        return false;
    }
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        return false;
    }
    if (pid != nullptr) {
        *pid = cred.pid;
    }
    return cred.uid == ::getuid();
}

// The folder for the socket when the desktop gives no runtime folder: made with 0700 in the
// temporary folder, and used only while it is a real folder of this user that nobody else may
// enter, so nobody else can put a socket in our name before us.
QString SingleInstancePrivateFolder(const QString &path, QString *errorText)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (errorText != nullptr) {
            *errorText = QStringLiteral("Cannot create the folder %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        return {};
    }
    struct stat info {
    };
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        if (errorText != nullptr) {
            *errorText = QStringLiteral("%1 is not a folder of this user.").arg(path);
        }
        return {};
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        if (errorText != nullptr) {
            *errorText = QStringLiteral("Cannot make the folder %1 private: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        return {};
    }
    return path;
}

QString SingleInstanceLockPath(const QString &serverName)
{
    if (QDir::isAbsolutePath(serverName)) {
        return serverName + QStringLiteral(".lock");
    }
    return QDir(QDir::tempPath()).filePath(serverName + QStringLiteral(".lock"));
}

} // namespace

TSingleInstanceGuard::TSingleInstanceGuard(QObject *parent)
    : TSingleInstanceGuard(DefaultServerName(), parent)
{
}

TSingleInstanceGuard::TSingleInstanceGuard(const QString &ServerName, QObject *parent)
    : QObject(parent), FServerName(ServerName)
{
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    if (FServer != nullptr) {
        FServer->close();
    }
}

QString TSingleInstanceGuard::DefaultServerName(QString *ErrorText)
{
    const QString name = QStringLiteral("brenvo-") + SingleInstanceUserName();
    // The runtime folder is private to the user (0700), so nobody else can take the name first.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = SingleInstancePrivateFolder(QDir(QDir::tempPath()).filePath(name), ErrorText);
        if (folder.isEmpty()) {
            return {};
        }
    }
    return QDir(folder).filePath(name + QStringLiteral(".sock"));
}

QString TSingleInstanceGuard::CurrentDisplay()
{
    return DisplayName(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                       qEnvironmentVariable("WAYLAND_DISPLAY"));
}

QString TSingleInstanceGuard::DisplayName(const QString &Platform, const QString &X11Display,
                                          const QString &WaylandDisplay)
{
    if (Platform == QLatin1String("xcb")) {
        // ":0", ":0.0" and "unix:0" name the same display.
        QString display = X11Display;
        if (display.startsWith(QLatin1String("unix:"))) {
            display.remove(0, 4);
        }
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon < 0 ? 0 : colon);
        if (colon >= 0 && dot > colon) {
            display.truncate(dot);
        }
        return Platform + u' ' + display;
    }
    if (Platform.startsWith(QLatin1String("wayland"))) {
        return QStringLiteral("wayland ") +
               (WaylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : WaylandDisplay);
    }
    return Platform.isEmpty() ? QStringLiteral("none") : Platform;
}

QString TSingleInstanceGuard::Display() const
{
    return FDisplay.isEmpty() ? CurrentDisplay() : FDisplay;
}

TInstanceRole TSingleInstanceGuard::Start()
{
    if (FRole != irNone) {
        return FRole;
    }
    FErrorString.clear();
    if (FServerName.isEmpty()) {
        FErrorString = tr("There is no private folder for the socket of the running instance.");
        return FRole;
    }
    // Two starts at the same moment must not both remove and recreate the socket.
    QLockFile lock(SingleInstanceLockPath(FServerName));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        FErrorString = tr("Another start of the program holds the lock %1.")
                           .arg(SingleInstanceLockPath(FServerName));
        return FRole;
    }

    QLocalSocket probe;
    probe.connectToServer(FServerName);
    if (probe.waitForConnected(SingleInstanceProbeMs)) {
        const bool sameUser = SingleInstancePeerIsSameUser(probe);
        probe.abort();
        if (!sameUser) {
            FErrorString =
                tr("The socket %1 belongs to another user; not starting a second instance.")
                    .arg(FServerName);
            return FRole;
        }
        FRole = irSecondary;
        return FRole;
    }
    switch (probe.error()) {
    case QLocalSocket::ServerNotFoundError:
    case QLocalSocket::ConnectionRefusedError:
        // Nobody listens: a socket left behind by a crashed instance may be in the way.
        break;
    case QLocalSocket::SocketAccessError:
        FErrorString =
            tr("The socket %1 cannot be reached: %2").arg(FServerName, probe.errorString());
        return FRole;
    default:
        // A listener that exists but does not accept in time (busy, stopped, its queue full)
        // still owns the socket; the hand-over tells the user that it does not answer.
        FRole = irSecondary;
        return FRole;
    }
    QLocalServer::removeServer(FServerName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(FServerName)) {
        FErrorString = tr("Cannot listen on %1: %2").arg(FServerName, server->errorString());
        delete server;
        return FRole;
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this,
            &TSingleInstanceGuard::HandleNewConnection);
    FRole = irPrimary;
    return FRole;
}

THandOverResult TSingleInstanceGuard::HandOver(const QStringList &FileNames, int TimeoutMs)
{
    FErrorString.clear();
    FRunningPid = 0;
    FRunningDisplay.clear();
    QByteArray request = SingleInstanceStart.toByteArray() + Display().toUtf8() + '\n';
    for (const QString &name : FileNames) {
        const QString macro = MakeFileOpenMacro(QFileInfo(name).absoluteFilePath());
        if (!ParseFileOpenMacro(macro, nullptr)) {
            FErrorString = tr("Cannot hand over the file name \"%1\".").arg(name);
            return hoFailed;
        }
        request += macro.toUtf8() + '\n';
    }
    if (FileNames.size() > MaxLinesPerRequest) {
        FErrorString = tr("Too many files at once (at most %1).").arg(MaxLinesPerRequest);
        return hoFailed;
    }
    request += '\n';

    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] { return int(qMax<qint64>(1, TimeoutMs - clock.elapsed())); };

    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(remaining())) {
        FErrorString = tr("Cannot connect to it: %1").arg(socket.errorString());
        return hoFailed;
    }
    // The listener's process, known from the socket even when it then does not answer.
    if (!SingleInstancePeerIsSameUser(socket, &FRunningPid)) {
        FRunningPid = 0;
        FErrorString = tr("The socket %1 belongs to another user.").arg(FServerName);
        return hoFailed;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining()) || clock.hasExpired(TimeoutMs)) {
            FErrorString = tr("It does not take the request: %1").arg(socket.errorString());
            return hoFailed;
        }
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (clock.hasExpired(TimeoutMs) ||
            (!socket.waitForReadyRead(remaining()) && socket.bytesAvailable() == 0)) {
            FErrorString = tr("No answer came within %1 seconds.").arg(TimeoutMs / 1000.0);
            return hoFailed;
        }
        answer += socket.readAll();
        if (answer.size() > SingleInstanceMaxAnswerBytes) {
            break;
        }
    }
    socket.disconnectFromServer();
    const qsizetype eol = answer.indexOf('\n');
    const QString line = eol < 0 ? QString() : QString::fromUtf8(answer.left(eol));
    const bool shown = answer.startsWith(SingleInstanceShown);
    const bool hidden = answer.startsWith(SingleInstanceHidden);
    const QString rest = line.mid(shown ? SingleInstanceShown.size() : SingleInstanceHidden.size());
    const QString pidText = rest.section(u' ', 0, 0);
    bool pidOk = false;
    const qint64 pid = pidText.toLongLong(&pidOk);
    if ((!shown && !hidden) || !pidOk || pid <= 0) {
        FErrorString = tr("Its answer is not understood.");
        return hoFailed;
    }
    FRunningPid = pid;
    if (shown) {
        return hoShown;
    }
    FRunningDisplay = rest.section(u' ', 1);
    return hoHidden;
}

QString TSingleInstanceGuard::MakeFileOpenMacro(const QString &FileName)
{
    QString quoted = FileName;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'[' + SingleInstanceCommand + QStringLiteral("(\"") + quoted + QStringLiteral("\")]");
}

bool TSingleInstanceGuard::ParseFileOpenMacro(const QString &Line, QString *FileName)
{
    const QString head = QStringLiteral("(\"");
    const QString tail = QStringLiteral("\")]");
    const qsizetype headLen = 1 + SingleInstanceCommand.size() + head.size();
    if (Line.size() > MaxMacroLength || Line.size() < headLen + tail.size() + 1) {
        return false;
    }
    if (!Line.startsWith(u'[') ||
        QStringView(Line)
                .mid(1, SingleInstanceCommand.size())
                .compare(SingleInstanceCommand, Qt::CaseInsensitive) != 0 ||
        QStringView(Line).mid(1 + SingleInstanceCommand.size(), head.size()) != head ||
        !Line.endsWith(tail)) {
        return false;
    }
    const QStringView inner = QStringView(Line).mid(headLen, Line.size() - headLen - tail.size());
    QString path;
    path.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
        if (c == u'"') {
            // Only a doubled quote may stand inside; a lone one would end the argument early.
            if (i + 1 >= inner.size() || inner[i + 1] != u'"') {
                return false;
            }
            ++i;
        }
        path += c;
    }
    if (path.isEmpty() || !path.startsWith(u'/')) {
        return false;
    }
    if (FileName != nullptr) {
        *FileName = path;
    }
    return true;
}

void TSingleInstanceGuard::HandleNewConnection()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        if (!SingleInstancePeerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FPeers.insert(socket, TPeer{});
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket] { HandleReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { DropPeer(socket); });
        // A peer that never finishes its request must not keep the connection open.
        QTimer::singleShot(RequestTimeoutMs, socket, [this, socket] { DropPeer(socket); });
        HandleReadyRead(socket);
    }
}

void TSingleInstanceGuard::HandleReadyRead(QLocalSocket *Socket)
{
    auto it = FPeers.find(Socket);
    if (it == FPeers.end()) {
        return;
    }
    it->Buffer += Socket->readAll();
    for (;;) {
        const qsizetype eol = it->Buffer.indexOf('\n');
        if (eol < 0) {
            if (it->Buffer.size() > SingleInstanceMaxLineBytes) {
                DropPeer(Socket);
            }
            return;
        }
        QByteArray raw = it->Buffer.left(eol);
        it->Buffer.remove(0, eol + 1);
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        if (raw.size() > SingleInstanceMaxLineBytes) {
            DropPeer(Socket);
            return;
        }
        if (!it->Started) {
            // The request names the display of the start that sends it.
            if (!raw.startsWith(SingleInstanceStart)) {
                DropPeer(Socket);
                return;
            }
            QStringDecoder decoder(QStringDecoder::Utf8);
            it->Display = decoder(raw.mid(SingleInstanceStart.size()));
            if (decoder.hasError() || it->Display.isEmpty()) {
                DropPeer(Socket);
                return;
            }
            it->Started = true;
            continue;
        }
        if (raw.isEmpty()) {
            // End of the request: answer, close, then hand the lines on. The peer leaves the
            // table first, so a handler that runs a nested event loop cannot see it again.
            const QStringList lines = it->Lines;
            const QString display = Display();
            const bool visible = it->Display == display;
            FPeers.erase(it);
            const QByteArray pid = QByteArray::number(qint64(::getpid()));
            if (visible) {
                emit ActivationRequested();
                Socket->write(SingleInstanceShown.toByteArray() + pid + '\n');
            } else {
                Socket->write(SingleInstanceHidden.toByteArray() + pid + ' ' + display.toUtf8() +
                              '\n');
            }
            Socket->flush();
            Socket->disconnectFromServer();
            Socket->deleteLater();
            if (visible && !lines.isEmpty()) {
                emit MacroReceived(lines);
            }
            return;
        }
        if (it->Lines.size() >= MaxLinesPerRequest) {
            DropPeer(Socket);
            return;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(raw);
        QString path;
        if (!decoder.hasError() && ParseFileOpenMacro(line, &path)) {
            it->Lines.append(MakeFileOpenMacro(path));
        }
    }
}

void TSingleInstanceGuard::DropPeer(QLocalSocket *Socket)
{
    if (FPeers.remove(Socket) == 0) {
        return;
    }
    Socket->abort();
    Socket->deleteLater();
}
