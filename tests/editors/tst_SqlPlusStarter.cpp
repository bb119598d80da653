/*
 * Checks how the fields of a TSQLPlusStart become a client command line, a terminal command and a
 * child environment, and how its launcher script behaves when it runs. The argument tests compare
 * string lists and need no terminal or Oracle client on the machine. The last test starts /bin/sh
 * with the script, a credential file and a small client, since the order in which password and
 * typed input arrive shows up in a running process and not in a list.
 */
#include "TestRegistry.h"

#include "editors/SqlPlusStarter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_SqlPlusStarter : public QObject
{
    Q_OBJECT
private slots:
    void client_arguments_hold_no_password_data();
    void client_arguments_hold_no_password();
    void each_terminal_gets_its_own_form_data();
    void each_terminal_gets_its_own_form();
    void the_first_terminal_found_is_used();
    void nls_lang_goes_to_the_child_only();
    void interactive_start_feeds_password_then_the_user();
};

void tst_SqlPlusStarter::client_arguments_hold_no_password_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("SQL*Plus with a script")
        << "/opt/oracle/bin/sqlplus"
        << ""
        << "/w/a b.sql" << QStringList{"SCOTT@ORCL", "@/w/a b.sql"};
    // The connect mode is part of the logon argument, not an argument of its own, and an empty
    // script adds nothing, not even a lone @.
    QTest::newRow("SQL*Plus as SYSDBA, no script") << "/opt/oracle/bin/sqlplus"
                                                   << "SYSDBA"
                                                   << "" << QStringList{"SCOTT@ORCL AS SYSDBA"};
    QTest::newRow("the engine's shell")
        << "/usr/lib/brenvo/brenvo-sql"
        << ""
        << "/w/x.sql"
        << QStringList{"--db", "/data/s.db", "--login", "SCOTT", "--password-stdin", "/w/x.sql"};
}

void tst_SqlPlusStarter::client_arguments_hold_no_password()
{
    QFETCH(QString, client);
    QFETCH(QString, mode);
    QFETCH(QString, script);
    QFETCH(QStringList, arguments);
    TSQLPlusStart start;
    start.ClientPath = client;
    start.UserName = QStringLiteral("SCOTT");
    start.Password = QStringLiteral("tiger");
    start.Server = QStringLiteral("ORCL");
    start.ConnectMode = mode;
    // Server and database file are set in each row, so the comparison also shows that SQL*Plus
    // gets no /data/s.db and the engine's shell no ORCL.
    start.DatabaseFile = QStringLiteral("/data/s.db");
    start.ScriptFile = script;
    QCOMPARE(start.ClientArguments(), arguments);
    // Other processes can list a command line, so the password has to stay out of the whole
    // terminal command, not just out of the client's part.
    QVERIFY(!start.TerminalCommand(QStringLiteral("xterm"), QStringLiteral("/tmp/f"))
                 .join(' ')
                 .contains("tiger"));
}

void tst_SqlPlusStarter::each_terminal_gets_its_own_form_data()
{
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QStringList>("head"); // what comes before the shell
    QTest::newRow("xterm") << "/usr/bin/xterm"
                           << QStringList{"/usr/bin/xterm", "-T", "SQL*Plus - S@O", "-e"};
    QTest::newRow("Debian alternative")
        << "/usr/bin/x-terminal-emulator"
        << QStringList{"/usr/bin/x-terminal-emulator", "-T", "SQL*Plus - S@O", "-e"};
    QTest::newRow("GNOME") << "/usr/bin/gnome-terminal"
                           << QStringList{"/usr/bin/gnome-terminal", "--title", "SQL*Plus - S@O",
                                          "--"};
    QTest::newRow("KDE") << "/usr/bin/konsole"
                         << QStringList{"/usr/bin/konsole", "-p", "tabtitle=SQL*Plus - S@O", "-e"};
}

void tst_SqlPlusStarter::each_terminal_gets_its_own_form()
{
    QFETCH(QString, terminal);
    QFETCH(QStringList, head);
    TSQLPlusStart start;
    start.ClientPath = QStringLiteral("/bin/sqlplus");
    start.UserName = QStringLiteral("S");
    start.Server = QStringLiteral("O");
    start.Title = QStringLiteral("SQL*Plus - S@O");
    // Head and remainder are compared separately but cover the whole list: for konsole 4 entries
    // of its own and then 8 from /bin/sh to S@O.
    const QStringList command = start.TerminalCommand(terminal, QStringLiteral("/tmp/cred"));
    QCOMPARE(command.mid(0, head.size()), head);
    // The shell script is constant; everything else is an argument of its own.
    QCOMPARE(command.mid(head.size()),
             (QStringList{"/bin/sh", "-c", TSQLPlusStart::LauncherScript(), "sh", "interactive",
                          "/tmp/cred", "/bin/sqlplus", "S@O"}));
}

void tst_SqlPlusStarter::the_first_terminal_found_is_used()
{
    // The lookup knows konsole and xterm. The search has to stop at konsole, so xterm does not
    // appear among the names asked.
    QStringList asked;
    const QString found = TSQLPlusStart::FindTerminal([&asked](const QString &name) {
        asked.append(name);
        return name == QLatin1String("konsole") || name == QLatin1String("xterm") ? "/bin/" + name
                                                                                  : QString();
    });
    QCOMPARE(found, QStringLiteral("/bin/konsole"));
    QCOMPARE(asked, (QStringList{"x-terminal-emulator", "gnome-terminal", "konsole"}));
    QVERIFY_THROWS_EXCEPTION(
        ESQLPlusStartError, TSQLPlusStart::FindTerminal([](const QString &) { return QString(); }));
}

void tst_SqlPlusStarter::nls_lang_goes_to_the_child_only()
{
    const QByteArray before = qgetenv("NLS_LANG");
    TSQLPlusStart start;
    start.NLSLanguage = QStringLiteral("  .AL32UTF8 ");
    QProcessEnvironment base;
    base.insert(QStringLiteral("PATH"), QStringLiteral("/bin"));
    const QProcessEnvironment env = start.ChildEnvironment(base);
    QCOMPARE(env.value(QStringLiteral("NLS_LANG")), QStringLiteral(".AL32UTF8"));
    QCOMPARE(env.value(QStringLiteral("PATH")), QStringLiteral("/bin"));
    QCOMPARE(qgetenv("NLS_LANG"), before);
    // A value of blanks is trimmed to nothing; the variable is then left out instead of being set
    // to an empty string.
    start.NLSLanguage = QStringLiteral("   ");
    QVERIFY(!start.ChildEnvironment(base).contains(QStringLiteral("NLS_LANG")));
}

void tst_SqlPlusStarter::interactive_start_feeds_password_then_the_user()
{
    QTemporaryDir dir;
    // A client that reports its first two input lines.
    const QString client = dir.filePath("sqlplus");
    {
        QFile f(client);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nread -r a\nread -r b\nprintf '%s|%s|%s\\n' \"$a\" \"$b\" \"$*\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString credentials = TSQLPlusStart::WriteCredentialFile(QStringLiteral("s3cret"));
    // This file carries the password, so the read and write bits for group and others must be off.
    QCOMPARE(QFileInfo(credentials).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                  QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QProcess shell;
    // After -c and the script, sh becomes $0, and interactive, the credential file, the client and
    // S@O become $1 to $4.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), TSQLPlusStart::LauncherScript(), QStringLiteral("sh"),
                 QStringLiteral("interactive"), credentials, client, QStringLiteral("S@O")});
    QVERIFY(shell.waitForStarted());
    shell.write("select 1 from dual;\n");
    // Closing the channel gives the script end of input after the one typed line; with it open, a
    // reader could wait for more until the timeout.
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(10000));
    // The password is the first line read, the typed statement the second, and the argument part
    // holds just the logon.
    QVERIFY(QString::fromUtf8(shell.readAllStandardOutput())
                .startsWith("s3cret|select 1 from dual;|S@O"));
    // The test does not delete the credential file, so its absence shows that the launcher run
    // did.
    QVERIFY(!QFileInfo::exists(credentials));
}

BRENVO_TEST(tst_SqlPlusStarter)
#include "tst_SqlPlusStarter.moc"
