#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

enum TInstanceRole {
    irNone,      // Start() not called yet, or neither listening nor a running instance found
    irPrimary,   // this process listens; file requests of later starts arrive through MacroReceived
    irSecondary, // another instance of this user runs; hand the files over with SendFiles and exit
};

// Keeps one running instance per user. The first start listens on a local socket that only the
// same user can reach; a later start finds it, hands over its file arguments as
// [FileOpen("path")] lines and exits, so two instances never share the settings, the XML files
// or an embedded database.
//
// Wire format (UTF-8): one macro per line ending in LF, then an empty line; the listening side
// answers "OK" and a line end once it has taken the lines. Lines that are not a well-formed
// FileOpen macro with exactly one absolute path are dropped; an oversized or endless request is
// cut off without taking anything.
class TSingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstanceGuard(QObject *parent = nullptr);
    TSingleInstanceGuard(const QString &ServerName, QObject *parent = nullptr);
    ~TSingleInstanceGuard() override;

    // The socket of this program and user: in the private runtime folder when the desktop has
    // one, else in the temporary folder.
    static QString DefaultServerName();

    QString ServerName() const { return FServerName; }
    TInstanceRole Role() const { return FRole; }
    QString ErrorString() const { return FErrorString; }

    // Probes for a running instance; when none answers (a stale socket of a crashed instance is
    // removed only then), starts listening.
    TInstanceRole Start();

    // Second start: sends one FileOpen line per file (made absolute against the current folder)
    // and waits for the running instance to acknowledge them. False on any failure.
    bool SendFiles(const QStringList &FileNames, int TimeoutMs = 5000);

    // [FileOpen("path")], a double quote inside the path written twice.
    static QString MakeFileOpenMacro(const QString &FileName);
    // Accepts only [FileOpen("absolute path")] (command in any letter case) of bounded length
    // without control characters; FileName receives the unquoted path.
    static bool ParseFileOpenMacro(const QString &Line, QString *FileName);

    static constexpr int MaxMacroLength = 8192;    // characters of one line
    static constexpr int MaxLinesPerRequest = 256; // macro lines of one connection
    static constexpr int RequestTimeoutMs = 5000;  // a peer that stays silent is cut off

signals:
    // The well-formed macro lines of one request, in arrival order.
    void MacroReceived(const QStringList &Msg);

private:
    struct TPeer {
        QByteArray Buffer;
        QStringList Lines;
    };

    void HandleNewConnection();
    void HandleReadyRead(QLocalSocket *Socket);
    void DropPeer(QLocalSocket *Socket);

    QString FServerName;
    TInstanceRole FRole = irNone;
    QString FErrorString;
    QLocalServer *FServer = nullptr; // owned through the QObject tree
    QHash<QLocalSocket *, TPeer> FPeers;
};
