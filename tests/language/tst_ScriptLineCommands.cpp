#include "TestRegistry.h"

#include "ScriptTestUtil.h"

#include <algorithm>

#include "language/ScriptLineCommands.h"

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

class tst_ScriptLineCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void set_takes_the_rest_of_its_line_data();
    void set_takes_the_rest_of_its_line();
    void set_role_and_transaction_go_to_the_server();
    void syntax_errors_reach_the_caller_data();
    void syntax_errors_reach_the_caller();
    void show_spool_and_errors();
    void spool_names_and_failures();
    void spool_write_failures_are_errors_of_the_run_data();
    void spool_write_failures_are_errors_of_the_run();
    void prompt_rem_and_comments();
    void pause_asks_and_cancel_stops();
    void variable_binds_blocks_and_queries();
    void variable_errors_name_the_variable();
    void whenever_other_than_sqlerror_changes_nothing();

private:
    std::unique_ptr<TScriptTestSession> S;
};

void tst_ScriptLineCommands::init()
{
    S = std::make_unique<TScriptTestSession>();
}

void tst_ScriptLineCommands::cleanup()
{
    S.reset();
}

void tst_ScriptLineCommands::set_takes_the_rest_of_its_line_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("number") << "SET LINESIZE 200"
                            << "LINESIZE"
                            << "200";
    QTest::newRow("several words") << "SET SERVEROUTPUT ON SIZE UNLIMITED"
                                   << "SERVEROUTPUT"
                                   << "ON SIZE UNLIMITED";
    QTest::newRow("trailing semicolon") << "set timing on;"
                                        << "TIMING"
                                        << "ON";
    QTest::newRow("lower case") << "set pagesize 0"
                                << "PAGESIZE"
                                << "0";
}

void tst_ScriptLineCommands::set_takes_the_rest_of_its_line()
{
    QFETCH(QString, script);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QVERIFY2(S->Run(script + QStringLiteral("\nprompt next")), qPrintable(S->AllText()));
    QCOMPARE(S->Executor.GetParameter(name), value);
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("next")});
}

void tst_ScriptLineCommands::set_role_and_transaction_go_to_the_server()
{
    QVERIFY(!S->Run(QStringLiteral("set role no_such_role;\nprompt next")));
    QCOMPARE(S->Lines(sotSQL), QStringList{QStringLiteral("set role no_such_role")});
    QVERIFY2(S->Lines(sotError).value(1).startsWith(QStringLiteral("  ORA-01919")),
             qPrintable(S->AllText()));
    QCOMPARE(S->Executor.GetParameter(QStringLiteral("ROLE")), QString());
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("next")});

    S->Run(QStringLiteral("set transaction\n  read only;\nrollback;"));
    QCOMPARE(S->Lines(sotSQL), QStringList{QStringLiteral("set transaction\n  read only")});
    QCOMPARE(S->Executor.GetParameter(QStringLiteral("TRANSACTION")), QString());
}

void tst_ScriptLineCommands::syntax_errors_reach_the_caller_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");

    QTest::newRow("unquoted define value") << "define x = abc"
                                           << "String value expected between ' and '!";
    QTest::newRow("define name") << "define 1x = 'a'"
                                 << "Invalid identifier for DEFINE: 1";
    QTest::newRow("define operator") << "define x 'a'"
                                     << "'=' expected!";
    QTest::newRow("define extra word") << "define x = 'a' b"
                                       << "Invalid DEFINE statement";
    QTest::newRow("undefine two names") << "undefine x y"
                                        << "Invalid syntax in UNDEFINE statement";
    QTest::newRow("variable name") << "variable 1x number"
                                   << "Invalid syntax in VARIABLE statement";
    QTest::newRow("variable after its end") << "variable x number; y"
                                            << "Invalid syntax in VARIABLE statement";
    QTest::newRow("set without a name") << "set 1"
                                        << "Error in syntax of SET command.";
    QTest::newRow("whenever oserror")
        << "whenever oserror exit"
        << "Unknown or unsupported syntax in script on line 2: \"exit\"";
}

void tst_ScriptLineCommands::syntax_errors_reach_the_caller()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    // The command stands on line 2, after a blank line; every message names that line.
    const QString expected = message.startsWith(QStringLiteral("Unknown"))
                                 ? message
                                 : QStringLiteral("Error in script on line 2: ") + message;
    try {
        S->Run(QStringLiteral("\n") + script + QStringLiteral("\nprompt never"));
        QFAIL("no error raised");
    } catch (const EScriptError &e) {
        QCOMPARE(e.Message(), expected);
        QCOMPARE(e.LineNr(), 2);
        QVERIFY(e.FileName().isEmpty());
    }
    QVERIFY(S->NonEmpty(sotFeedback).isEmpty());
    QVERIFY(S->Lines(sotError).isEmpty());
}

void tst_ScriptLineCommands::show_spool_and_errors()
{
    QVERIFY(!S->Run(QStringLiteral("sho spool\nspool out.lst\nshow spool\nspool off\nshow spo\n"
                                   "show err\nSHOW ERRORS;\nshow nonsense\nprompt goes on")));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"spool OFF", "spool ON", "spool OFF",
                                                    "No errors.", "No errors.", "goes on"}));
    QCOMPARE(S->Lines(sotError),
             (QStringList{"Error in script on line 8", "  unknown SHOW option \"nonsense\""}));
}

void tst_ScriptLineCommands::spool_names_and_failures()
{
    QVERIFY(S->Run(QStringLiteral("spool my file.lst\nprompt one\nspool second.lst;\nprompt "
                                  "two\nspool off\nprompt three")));
    const QString first = QDir(S->Folder()).filePath(QStringLiteral("my file.lst"));
    const QString second = QDir(S->Folder()).filePath(QStringLiteral("second.lst"));
    QFile f1(first);
    QVERIFY(f1.open(QIODevice::ReadOnly));
    QCOMPARE(f1.readAll(), QByteArray("one\r\n"));
    QFile f2(second);
    QVERIFY(f2.open(QIODevice::ReadOnly));
    QCOMPARE(f2.readAll(), QByteArray("two\r\n"));

    // A spool file that cannot be made is an error of the SPOOL line.
    QVERIFY(
        !S->Run(QStringLiteral("spool %1/no/such/folder/x.lst\nprompt after").arg(S->Folder())));
    QCOMPARE(S->Lines(sotError).value(1), QStringLiteral("  Cannot create spool file."));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("after")});
    QVERIFY(!S->Executor.IsSpooling());
}

void tst_ScriptLineCommands::spool_write_failures_are_errors_of_the_run_data()
{
    QTest::addColumn<bool>("sizeLimit");
    QTest::newRow("folder removed while spooling") << false;
    QTest::newRow("file-size limit reached") << true;
}

void tst_ScriptLineCommands::spool_write_failures_are_errors_of_the_run()
{
    QFETCH(bool, sizeLimit);
    const QString folder = QDir(S->Folder()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString longText(200, u'x');
    const QString script = QStringLiteral("spool out/run.lst\nprompt one\nprompt %1\nprompt "
                                          "three\nprompt four")
                               .arg(longText);
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    S->Executor.BeforeExecute = [&](const TOracleScriptElement &, const QString &, int LineNr,
                                    bool &) {
        if (LineNr != 3) {
            return;
        }
        if (sizeLimit) {
            // The long line no longer fits: a short write, then writes that fail.
            rlimit small = before;
            small.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &small);
        } else {
            QDir(folder).removeRecursively();
        }
    };
    const bool ok = S->Run(script);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    S->Executor.BeforeExecute = nullptr;

    QVERIFY(!ok);
    const QStringList errors = S->NonEmpty(sotError);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Cannot write to spool file \"")) &&
                 errors.first().contains(QStringLiteral("run.lst")),
             qPrintable(errors.first()));
    // The run goes on and shows everything; it no longer spools.
    QCOMPARE(S->NonEmpty(sotFeedback),
             (QStringList{"one", longText, QStringLiteral("three"), QStringLiteral("four")}));
    QVERIFY(!S->Executor.IsSpooling());
}

void tst_ScriptLineCommands::prompt_rem_and_comments()
{
    QVERIFY(S->Run(QStringLiteral("PROMPT   Hello 'world -- not a comment\nprompt\nrem it's a "
                                  "remark; with & in it\n/* one\n two it's\n three */ prompt "
                                  "after\n-- note")));
    QCOMPARE(S->Lines(sotFeedback),
             (QStringList{"Hello 'world -- not a comment", "", "DOC> /* one", "DOC>  two it's",
                          "DOC>  three */", "after", "DOC> -- note"}));
}

void tst_ScriptLineCommands::pause_asks_and_cancel_stops()
{
    TScriptTestDialogs::Answer = QMessageBox::Ok;
    QVERIFY(S->Run(QStringLiteral("pause\nprompt on")));
    QCOMPARE(TScriptTestDialogs::Asked, 1);
    QVERIFY(TScriptTestDialogs::LastText.startsWith(QStringLiteral("Script execution paused.")));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("on")});

    TScriptTestDialogs::Answer = QMessageBox::Cancel;
    QVERIFY(!S->Run(QStringLiteral("prompt before\npause\nprompt on")));
    QCOMPARE(S->Lines(sotError),
             (QStringList{"Error in script on line 2", "  Script execution aborted by user!"}));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("before")});
}

void tst_ScriptLineCommands::variable_binds_blocks_and_queries()
{
    // a block assigns the variables VARIABLE declared; the next block and a query read them
    QVERIFY(S->Run(QStringLiteral("variable hv number\nvariable nm varchar2(30)\nexec :hv := 3680981010\n"
                                  "begin\n  :nm := 'H' || to_char(:hv + 1);\nend;\n/\nprint hv nm\n"
                                  "select :nm as s, :hv - 10 as n from dual;\nvariable nm")));
    const QStringList data = S->NonEmpty(sotData);
    QVERIFY2(data.contains(QStringLiteral("3680981010")) && data.contains(QStringLiteral("H3680981011")), qPrintable(data.join(u'|')));
    QVERIFY2(std::any_of(data.begin(), data.end(),
                         [](const QString &l) { return l.contains(QLatin1String("H3680981011")) && l.contains(QLatin1String("3680981000")); }),
             qPrintable(data.join(u'|')));
    QVERIFY(S->NonEmpty(sotFeedback).contains(QStringLiteral("datatype   VARCHAR2(30)")));
}

void tst_ScriptLineCommands::variable_errors_name_the_variable()
{
    QVERIFY(!S->Run(QStringLiteral("variable x\nvariable y varchar2\nprint z\nprompt on")));
    QCOMPARE(S->Lines(sotError), (QStringList{"Error in script on line 1",
                                              "  SP2-0552: Bind variable \"X\" not declared.",
                                              "Error in script on line 2",
                                              "  Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) | "
                                              "VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) | NVARCHAR2 (n) | CLOB | "
                                              "NCLOB | REFCURSOR | BINARY_FLOAT | BINARY_DOUBLE ] ]",
                                              "Error in script on line 3",
                                              "  SP2-0552: Bind variable \"Z\" not declared."}));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("on")});
}

void tst_ScriptLineCommands::whenever_other_than_sqlerror_changes_nothing()
{
    QVERIFY(S->Run(QStringLiteral("whenever sqlerror exit;")));
    QCOMPARE(S->Executor.SqlErrorAction(), seaExit);
    S->Executor.SetSqlErrorAction(seaContinue);
    QVERIFY(S->Run(QStringLiteral("whenever sqlerror continue none\nwhenever sqlerror bogus")));
    QCOMPARE(S->Executor.SqlErrorAction(), seaContinue);
}

BRENVO_TEST(tst_ScriptLineCommands)
#include "tst_ScriptLineCommands.moc"
