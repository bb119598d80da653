#include "editors/SqlPlusStarter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace
{

const char *const kSqlPlusTerminals[] = {"x-terminal-emulator", "gnome-terminal", "konsole",
                                         "xterm"};

} // namespace

bool TSQLPlusStart::IsEngineShell() const
{
    return QFileInfo(ClientPath).fileName().startsWith(QLatin1String("brenvo-sql"));
}

QStringList TSQLPlusStart::ClientArguments() const
{
    QStringList args;
    if (IsEngineShell()) {
        if (!DatabaseFile.isEmpty()) {
            args << QStringLiteral("--db") << DatabaseFile;
        }
        args << QStringLiteral("--login") << UserName << QStringLiteral("--password-stdin");
        if (!ScriptFile.isEmpty()) {
            args << ScriptFile;
        }
        return args;
    }
    // SQL*Plus asks for the password when the logon has none, and reads it from its input.
    QString logon = UserName;
    if (!Server.isEmpty()) {
        logon += QLatin1Char('@') + Server;
    }
    if (!ConnectMode.isEmpty()) {
        logon += QStringLiteral(" AS ") + ConnectMode;
    }
    args << logon;
    if (!ScriptFile.isEmpty()) {
        args << QLatin1Char('@') + ScriptFile;
    }
    return args;
}

QProcessEnvironment TSQLPlusStart::ChildEnvironment(const QProcessEnvironment &Base) const
{
    QProcessEnvironment env = Base;
    const QString nls = NLSLanguage.trimmed();
    if (!nls.isEmpty()) {
        env.insert(QStringLiteral("NLS_LANG"), nls);
    }
    return env;
}

QString TSQLPlusStart::LauncherScript()
{
    // $1 mode (script or interactive), $2 the credential file, then the client and its
    // arguments. The file is opened and removed before the client runs. With a script the
    // client reads the password and then the end of its input; interactively the user's lines
    // follow the password.
    return QStringLiteral(
        "mode=$1; pw=$2; shift 2; "
        "exec 3<\"$pw\" || exit 1; rm -f -- \"$pw\"; "
        "if [ \"$mode\" = script ]; then \"$@\" <&3 3<&-; "
        "else { cat <&3; exec 3<&-; cat; } | \"$@\" 3<&-; fi; "
        "printf '\\n%s' 'Press Enter to close this window.'; read -r _ </dev/tty");
}

QStringList TSQLPlusStart::TerminalCommand(const QString &Terminal,
                                           const QString &CredentialFile) const
{
    QStringList shell{QStringLiteral("/bin/sh"),
                      QStringLiteral("-c"),
                      LauncherScript(),
                      QStringLiteral("sh"),
                      ScriptFile.isEmpty() ? QStringLiteral("interactive")
                                           : QStringLiteral("script"),
                      CredentialFile,
                      ClientPath};
    shell += ClientArguments();
    const QString name = QFileInfo(Terminal).fileName();
    QStringList command{Terminal};
    if (name == QLatin1String("gnome-terminal")) {
        command << QStringLiteral("--title") << Title << QStringLiteral("--");
    } else if (name == QLatin1String("konsole")) {
        command << QStringLiteral("-p") << QStringLiteral("tabtitle=") + Title
                << QStringLiteral("-e");
    } else {
        // xterm and the Debian terminal alternative take -T for the title and run the rest.
        command << QStringLiteral("-T") << Title << QStringLiteral("-e");
    }
    return command + shell;
}

QString TSQLPlusStart::WriteCredentialFile(const QString &Password)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("brenvo-login-XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open()) {
        throw ESQLPlusStartError(
            QStringLiteral("Cannot write the login file: %1").arg(file.errorString()));
    }
    // Created for the owner only; set again in case the umask or the platform differs.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = Password.toUtf8() + '\n';
    if (file.write(data) != data.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        throw ESQLPlusStartError(QStringLiteral("Cannot write the login file: %1").arg(error));
    }
    file.close();
    return file.fileName();
}

QString TSQLPlusStart::FindTerminal(const std::function<QString(const QString &)> &Find)
{
    for (const char *candidate : kSqlPlusTerminals) {
        const QString path = Find(QString::fromLatin1(candidate));
        if (!path.isEmpty()) {
            return path;
        }
    }
    throw ESQLPlusStartError(
        QStringLiteral("No terminal window program was found (x-terminal-emulator, gnome-terminal, "
                       "konsole or xterm)!"));
}

QString TSQLPlusStart::ResolveClient(const QString &ConfiguredPath, const QString &DetectedDefault)
{
    const QString configured = ConfiguredPath.trimmed();
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (!info.isFile()) {
            throw ESQLPlusStartError(QStringLiteral("SQL*Plus not found on specified path: ") +
                                     configured);
        }
        return info.absoluteFilePath();
    }
    if (!DetectedDefault.isEmpty() && QFileInfo(DetectedDefault).isFile()) {
        return DetectedDefault;
    }
    throw ESQLPlusStartError(
        QStringLiteral("No path to SQL*Plus has been specified under Oracle settings!"));
}
