#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

constexpr QLatin1StringView SingleInstanceCommand("FileOpen");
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
bool SingleInstancePeerIsSameUser(const QLocalSocket &socket)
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
    return cred.uid == ::getuid();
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

QString TSingleInstanceGuard::DefaultServerName()
{
    const QString name = QStringLiteral("brenvo-") + SingleInstanceUserName();
    // The runtime folder is private to the user (0700), so nobody else can take the name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
    }
    return name;
}

TInstanceRole TSingleInstanceGuard::Start()
{
    if (FRole != irNone) {
        return FRole;
    }
    FErrorString.clear();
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

    // Nobody answers: a socket left behind by a crashed instance may be in the way.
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

bool TSingleInstanceGuard::SendFiles(const QStringList &FileNames, int TimeoutMs)
{
    FErrorString.clear();
    QByteArray request;
    int lines = 0;
    bool allSent = true;
    for (const QString &name : FileNames) {
        const QString macro = MakeFileOpenMacro(QFileInfo(name).absoluteFilePath());
        if (!ParseFileOpenMacro(macro, nullptr)) {
            FErrorString = tr("Cannot hand over the file name \"%1\".").arg(name);
            allSent = false;
            continue;
        }
        if (lines == MaxLinesPerRequest) {
            FErrorString = tr("Too many files at once; the rest were not handed over.");
            allSent = false;
            break;
        }
        request += macro.toUtf8() + '\n';
        ++lines;
    }
    request += '\n';

    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] { return int(qMax<qint64>(1, TimeoutMs - clock.elapsed())); };

    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(remaining())) {
        FErrorString = tr("The running instance does not answer: %1").arg(socket.errorString());
        return false;
    }
    if (!SingleInstancePeerIsSameUser(socket)) {
        FErrorString = tr("The socket %1 belongs to another user.").arg(FServerName);
        return false;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining()) || clock.hasExpired(TimeoutMs)) {
            FErrorString = tr("Sending the files failed: %1").arg(socket.errorString());
            return false;
        }
    }
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(remaining()) && socket.bytesAvailable() == 0) {
            FErrorString = tr("The running instance did not confirm the files.");
            return false;
        }
        reply += socket.readAll();
        if (reply.size() > 64 || clock.hasExpired(TimeoutMs)) {
            break;
        }
    }
    if (!reply.startsWith("OK\n")) {
        FErrorString = tr("The running instance did not confirm the files.");
        return false;
    }
    socket.disconnectFromServer();
    return allSent;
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
        if (raw.isEmpty()) {
            // End of the request: confirm, close, then hand the lines on. The peer leaves the
            // table first, so a handler that runs a nested event loop cannot see it again.
            const QStringList lines = it->Lines;
            FPeers.erase(it);
            Socket->write("OK\n");
            Socket->flush();
            Socket->disconnectFromServer();
            Socket->deleteLater();
            if (!lines.isEmpty()) {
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
