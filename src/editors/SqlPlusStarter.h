#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A start of the command-line client that cannot go ahead (no client, no terminal).
class ESQLPlusStartError : public std::runtime_error
{
public:
    explicit ESQLPlusStartError(const QString &Message) : std::runtime_error(Message.toStdString())
    {
    }
    QString Message() const { return QString::fromUtf8(what()); }
};

// How the SQL editor starts the command-line client (SQL*Plus, or brenvo-sql for the embedded
// engine) in a terminal window. The password never appears on a command line or in an
// environment: it is written to a file only the user can read, which the launched shell opens
// and removes before the client starts, and reaches the client on its standard input.
struct TSQLPlusStart {
    // What the user asked for.
    QString ClientPath; // the client program
    QString UserName;
    QString Password;
    QString Server;       // net service name
    QString ConnectMode;  // empty for a normal login, else SYSDBA, SYSOPER, ...
    QString DatabaseFile; // the engine's database file, for brenvo-sql
    QString ScriptFile;   // empty to start the client without a script
    QString WorkingFolder;
    QString NLSLanguage; // empty leaves NLS_LANG as it is
    QString Title;

    // The client is the engine's own shell rather than Oracle's client.
    bool IsEngineShell() const;
    // The client's arguments: the login without the password, then the script.
    QStringList ClientArguments() const;
    // The program's environment with NLS_LANG set for the child only.
    QProcessEnvironment ChildEnvironment(const QProcessEnvironment &Base) const;
    // The terminal command line that runs the client: the terminal, then its arguments. The
    // shell script is constant; names, paths and the credential file go in as arguments, so
    // nothing the user typed is read as shell text.
    QStringList TerminalCommand(const QString &Terminal, const QString &CredentialFile) const;

    // Writes the password to a new file readable only by the user; its path.
    static QString WriteCredentialFile(const QString &Password);
    // The first terminal of the desktop found by Find (x-terminal-emulator, gnome-terminal,
    // konsole, xterm); raises when there is none.
    static QString FindTerminal(const std::function<QString(const QString &)> &Find);
    // The client: the configured path (which must name a file), else the detected default;
    // raises with a clear message when there is neither.
    static QString ResolveClient(const QString &ConfiguredPath, const QString &DetectedDefault);
    // The shell script the terminal runs (arguments: mode, credential file, client, its args).
    static QString LauncherScript();
};
