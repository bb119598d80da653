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
    irSecondary, // another instance of this user runs; hand the files over with HandOver and exit
};

// What became of a later start's hand-over.
enum THandOverResult {
    hoShown,  // the running instance took the request and brought its window forward
    hoHidden, // it runs where this start cannot see it (another display, offscreen); took nothing
    hoFailed, // no answer, or not the answer of a running instance; ErrorString() says why
};

// Keeps one running instance per user. The first start listens on a local socket that only the
// same user can reach; a later start finds it, hands over its file arguments as
// [FileOpen("path")] lines and exits, so two instances never share the settings, the XML files
// or an embedded database.
//
// Wire format (UTF-8, every line ends in LF):
//   request  "Start <display>", then one [FileOpen("path")] line per file, then an empty line.
//   answer   "Shown <pid>" when the running instance took the request and raises its window,
//            "Hidden <pid> <display>" when it runs on another display than the one named in the
//            request (offscreen counts as a display of its own), and took nothing.
// <display> is Display() of the sending or running process. FileOpen lines that are not
// well-formed with exactly one absolute path are dropped; a request that does not begin with its
// Start line, or is oversized or endless, is cut off without taking anything.
class TSingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstanceGuard(QObject *parent = nullptr);
    TSingleInstanceGuard(const QString &ServerName, QObject *parent = nullptr);
    ~TSingleInstanceGuard() override;

    // The socket of this program and user, in the user's private runtime folder. When the desktop
    // gives none, a private folder (0700) of this user in the temporary folder is made for it;
    // empty (ErrorText says why) when not even that can be had.
    static QString DefaultServerName(QString *ErrorText = nullptr);

    // The display this process shows its windows on: the GUI platform and, for X11 and Wayland,
    // the display's name ("xcb :0", "wayland wayland-0", "offscreen").
    static QString CurrentDisplay();
    // CurrentDisplay() made of its parts: the platform name and the DISPLAY and WAYLAND_DISPLAY
    // the process sees.
    static QString DisplayName(const QString &Platform, const QString &X11Display,
                               const QString &WaylandDisplay);
    // Replaces CurrentDisplay() for this guard (tests).
    void SetDisplay(const QString &Display) { FDisplay = Display; }
    QString Display() const;

    QString ServerName() const { return FServerName; }
    TInstanceRole Role() const { return FRole; }
    QString ErrorString() const { return FErrorString; }

    // Probes for a running instance; when nobody listens on the socket (a crashed instance's
    // socket is removed only then), starts listening. A socket whose listener exists but does not
    // accept in time is left alone: the role is then irSecondary, and the hand-over fails.
    TInstanceRole Start();

    // Later start: sends the Start line and one FileOpen line per file (made absolute against
    // the current folder) and waits for the running instance's answer. RunningPid() is the
    // process behind the socket (0 until connected, so also known when it then does not
    // answer); RunningDisplay() is where it runs, after hoHidden.
    THandOverResult HandOver(const QStringList &FileNames, int TimeoutMs = 5000);
    qint64 RunningPid() const { return FRunningPid; }
    QString RunningDisplay() const { return FRunningDisplay; }

    // [FileOpen("path")], a double quote inside the path written twice.
    static QString MakeFileOpenMacro(const QString &FileName);
    // Accepts only [FileOpen("absolute path")] (command in any letter case) of bounded length
    // without control characters; FileName receives the unquoted path.
    static bool ParseFileOpenMacro(const QString &Line, QString *FileName);

    static constexpr int MaxMacroLength = 8192;    // characters of one line
    static constexpr int MaxLinesPerRequest = 256; // macro lines of one connection
    static constexpr int RequestTimeoutMs = 5000;  // a peer that stays silent is cut off

signals:
    // A later start on this display reached us: bring the main window forward. Comes before the
    // request's MacroReceived.
    void ActivationRequested();
    // The well-formed macro lines of one request, in arrival order.
    void MacroReceived(const QStringList &Msg);

private:
    struct TPeer {
        QByteArray Buffer;
        bool Started = false; // the Start line has come
        QString Display;
        QStringList Lines;
    };

    void HandleNewConnection();
    void HandleReadyRead(QLocalSocket *Socket);
    void DropPeer(QLocalSocket *Socket);

    QString FServerName;
    TInstanceRole FRole = irNone;
    QString FErrorString;
    QString FDisplay;
    qint64 FRunningPid = 0;
    QString FRunningDisplay;
    QLocalServer *FServer = nullptr; // owned through the QObject tree
    QHash<QLocalSocket *, TPeer> FPeers;
};
