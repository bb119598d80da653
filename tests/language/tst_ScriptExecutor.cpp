/*
 * Runs SQL*Plus style scripts through the script executor against a test database and checks what
 * comes back. A test passes script text or files to its session, which collects the output as
 * lines tagged by type: feedback, error, SQL echo, data, server output. It then compares those
 * lines, the executor's state and the rows left in the tables with what is expected. Several tests
 * run more than once on one session, since part of the contract is what one run leaves to the
 * next: settings stay, while defines, error handling and stops start afresh. Slots ending in _data
 * supply the rows for the test of the same name.
 */
#include "TestRegistry.h"

#include "ScriptTestUtil.h"

#include "language/ScriptStatements.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// data-driven one. A row can therefore create the same table as the row before it without meeting
// that row's objects.
class tst_ScriptExecutor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void install_script_runs_across_files();
    // Qt Test pairs a _data slot with its test by name alone, so the two must be renamed together.
    // The _data slot itself is not run as a test.
    void elements_are_cut_where_the_script_ends_them_data();
    void elements_are_cut_where_the_script_ends_them();
    void line_numbers_count_from_the_script_start();
    void sqlplus_command_not_run_here_stops_the_run_for_the_caller_data();
    void sqlplus_command_not_run_here_stops_the_run_for_the_caller();
    void unknown_command_line_is_passed_over_as_sqlplus_does_data();
    void unknown_command_line_is_passed_over_as_sqlplus_does();
    void substitution_data();
    void substitution();
    void undefined_variable_without_callback_is_reported();
    void define_callback_supplies_and_refuses_values();
    void whenever_sqlerror_continue_and_exit();
    void whenever_sqlerror_exit_names_the_stop_data();
    void whenever_sqlerror_exit_names_the_stop();
    void settings_stay_with_their_caller();
    void failing_plsql_block_reports_its_oracle_error();
    void nested_script_keeps_defines_and_spool();
    void nested_failure_names_the_called_file();
    void recursion_stops_at_the_nesting_limit();
    void script_files_are_utf8_or_latin1();
    void timing_follows_sql_elements_only();
    void server_output_set_by_the_caller();
    void cancel_stops_a_long_run();
    void events_follow_the_run();
    void plain_statements_in_one_call_report_as_one_by_one_data();
    void plain_statements_in_one_call_report_as_one_by_one();
    void cancel_and_stop_between_statements_of_a_batch();

private:
    // Owns the session of the current test: the connection, the executor and the collected output.
    // It may be dropped before cleanup, as the comparison of batched and single runs does.
    std::unique_ptr<TScriptTestSession> S;
};

void tst_ScriptExecutor::init()
{
    S = std::make_unique<TScriptTestSession>();
}

void tst_ScriptExecutor::cleanup()
{
    // Resetting an empty pointer does nothing, so a test that has already dropped the session ends
    // normally.
    S.reset();
}

// One run over a whole installation: nested files, DDL, DML, stored code with a deliberate compile
// error, a query, server output and a spool file. The checks go from the messages to the data,
// then to the database and last to the file on disk.
void tst_ScriptExecutor::install_script_runs_across_files()
{
    const QString install = ScriptDataDir() + QStringLiteral("/install/install.sql");
    const bool ok = S->RunFile(install);
    QVERIFY2(ok, qPrintable(S->AllText()));

    const QStringList feedback = S->NonEmpty(sotFeedback);
    QVERIFY2(feedback.contains(QStringLiteral("Installing INV into the current schema")),
             qPrintable(S->AllText()));
    QVERIFY(
        feedback.contains(QStringLiteral("DOC> /* Every part is called relative to this file,")));
    QVERIFY(feedback.contains(QStringLiteral("DOC> -- Tables of the inventory: it's safe to run "
                                             "twice? No, it isn't.")));
    QVERIFY(feedback.contains(QStringLiteral("Table created.")));
    // Counted, because contains would also pass if just one of the two inserts had run.
    QCOMPARE(feedback.count(QStringLiteral("1 row inserted.")), 2);
    QVERIFY(feedback.contains(QStringLiteral("Commit complete.")));
    QCOMPARE(feedback.count(QStringLiteral("Procedure created.")), 2);
    // A procedure that compiles with errors is still created. The executor reports it as feedback
    // and not as an error line, which is why the run succeeds and the list of error lines further
    // down must be empty.
    QVERIFY(feedback.contains(QStringLiteral("Procedure INV_BROKEN has errors.")));
    QVERIFY(!feedback.contains(QStringLiteral("Procedure INV_REPORT has errors.")));
    QVERIFY(feedback.contains(QStringLiteral("Errors for PROCEDURE INV_BROKEN:")));
    QVERIFY(feedback.contains(QStringLiteral("LINE/COL ERROR")));
    QVERIFY(feedback.contains(QStringLiteral("PL/SQL procedure successfully completed.")));
    QVERIFY(feedback.contains(QStringLiteral("2 rows selected.")));
    // The last message comes after the script has turned spooling off: it is the final feedback
    // line here, yet must be missing from the spool file below.
    QCOMPARE(feedback.last(), QStringLiteral("Done with INV"));
    QVERIFY(S->Lines(sotError).isEmpty());

    // The error listing names the line and column of the unknown call.
    const int at = int(feedback.indexOf(QStringLiteral("LINE/COL ERROR")));
    // Index at is the heading, at + 1 the line below it and at + 2 the first listed error. The
    // heading's presence was verified above, so indexOf cannot have given -1 here.
    QVERIFY(feedback.value(at + 2).startsWith(QStringLiteral("3/3")));

    QCOMPARE(S->Lines(sotDBMSOutput), QStringList{QStringLiteral("half is 5")});
    const QStringList data = S->Lines(sotData);
    // Builds a data line as the executor prints a single 30 character column: the value padded
    // with blanks, then one separating blank. "ITEM_NAME" has 9 characters, so 21 blanks and the
    // separator follow, 31 characters in all. The list lookup compares whole lines, so the
    // trailing blanks count.
    const auto cell = [](const char *text) {
        return QString::fromUtf8(text).leftJustified(30) + u' ';
    };
    QVERIFY2(data.contains(cell("ITEM_NAME")), qPrintable(data.join(u'|')));
    // The ampersand must come through as text and not start a substitution variable; in the next
    // value, neither the apostrophe nor the semicolon may cut the statement short.
    QVERIFY(data.contains(cell("Tom & Jerry")));
    QVERIFY(data.contains(cell("it's; here")));

    QCOMPARE(S->Value(QStringLiteral("select count(*) from inv_items")), QStringLiteral("2"));
    QCOMPARE(S->Value(QStringLiteral("select status from user_objects where object_name = "
                                     "'INV_BROKEN'")),
             QStringLiteral("INVALID"));

    // The spool file lies in the caller's folder and holds what the run wrote while it was on,
    // each line ended by CR LF, without the SQL echo (off by default).
    QFile spool(QDir(S->Folder()).filePath(QStringLiteral("install.lst")));
    // Opened without the Text flag, so that the bytes are compared as written and CR LF is not
    // turned into LF.
    QVERIFY(spool.open(QIODevice::ReadOnly));
    const QByteArray bytes = spool.readAll();
    QVERIFY(bytes.startsWith("Installing INV into the current schema\r\n"));
    QVERIFY(bytes.contains("Table created.\r\n"));
    QVERIFY(bytes.contains("Procedure INV_BROKEN has errors.\r\n"));
    QVERIFY(bytes.contains("half is 5\r\n"));
    QVERIFY(bytes.contains("Tom & Jerry"));
    QVERIFY(!bytes.contains("INSERT INTO"));
    QVERIFY(!bytes.contains("Done with"));
    // An empty line in the file is CR LF CR LF, which does not contain two LF in a row. This check
    // therefore allows blank lines and catches line ends written without CR.
    QVERIFY(!bytes.contains("\n\n"));
    // The name in SPOOL is relative to the caller's folder, so nothing may appear beside the
    // installation scripts.
    QVERIFY(!QFileInfo::exists(ScriptDataDir() + QStringLiteral("/install/install.lst")));
}

// Each row gives a script and the element texts expected as echoes. A terminating semicolon is cut
// from the echo. An element ended by a slash line keeps what stands before the slash, including
// the line break.
void tst_ScriptExecutor::elements_are_cut_where_the_script_ends_them_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("echoes");

    // The semicolon has already run the first query. If the slash ran it again, a third echo would
    // show up.
    QTest::newRow("slash line after a terminated query is passed over")
        << "select 1 from dual;\n/\nselect 2 from dual;"
        << QStringList{"select 1 from dual", "select 2 from dual"};
    QTest::newRow("apostrophe in a line comment opens no literal")
        << "select 1 -- it's one\nfrom dual;\nselect 2 from dual;"
        << QStringList{"select 1 -- it's one\nfrom dual", "select 2 from dual"};
    QTest::newRow("apostrophe in a block comment opens no literal")
        << "select /* it's */ 1 from dual;\nselect 2 from dual;"
        << QStringList{"select /* it's */ 1 from dual", "select 2 from dual"};
    QTest::newRow("semicolon in a block comment does not end the statement")
        << "select 1 /* not here; */\nfrom dual;"
        << QStringList{"select 1 /* not here; */\nfrom dual"};
    // As in SQL*Plus: a ";" that ends a line ends the statement, also after "--".
    QTest::newRow("semicolon ending a line comment ends the statement")
        << "select 1 from dual -- here;\nselect 2 from dual;"
        << QStringList{"select 1 from dual -- here", "select 2 from dual"};
    QTest::newRow("semicolon inside a line comment does not end the statement")
        << "select 1 -- not; here\nfrom dual;"
        << QStringList{"select 1 -- not; here\nfrom dual"};
    // Between q'[ and ]' both the semicolon and the apostrophe are plain text. The literal ends
    // only at the closing bracket followed by an apostrophe.
    QTest::newRow("q-quoted literal is one string")
        << "select q'[a;b'c]' from dual;\nselect 2 from dual;"
        << QStringList{"select q'[a;b'c]' from dual", "select 2 from dual"};
    QTest::newRow("literal over two lines")
        << "select 'a;\nb' from dual;\nselect 2 from dual;"
        << QStringList{"select 'a;\nb' from dual", "select 2 from dual"};
    // Only a slash alone on its line ends a block. The slashes in 10/2 and x / 5 share their line
    // with other text, and the semicolons inside the block do not end it either.
    QTest::newRow("division inside a block does not end it")
        << "declare\n  x number := 10/2;\nbegin\n  x := x / 5;\nend;\n/\nselect 2 from dual;"
        << QStringList{"declare\n  x number := 10/2;\nbegin\n  x := x / 5;\nend;\n",
                       "select 2 from dual"};
    // The first update ends at its semicolon. The second has none and runs on to the slash line,
    // so its echo keeps the line break after the closing parenthesis.
    QTest::newRow("division in DML")
        << "update dept set deptno = deptno / 1;\nupdate dept set deptno = (deptno / 1)\n/"
        << QStringList{"update dept set deptno = deptno / 1",
                       "update dept set deptno = (deptno / 1)\n"};
    QTest::newRow("apostrophe and semicolon in a quoted name")
        << "select 1 \"it's;\" from dual;\nselect 2 from dual;"
        << QStringList{"select 1 \"it's;\" from dual", "select 2 from dual"};
    QTest::newRow("query without terminator at the end runs")
        << "select 1 from dual" << QStringList{"select 1 from dual"};
    // The slash that ends the procedure is indented. It still counts as a slash line, and the two
    // blanks before it stay at the end of the echoed text.
    QTest::newRow("stored code keeps its semicolons up to the slash line")
        << "create or replace procedure p_cut is\n  x number := 10/2;\nbegin\n  null;\nend;\n"
           "  /\nselect 2 from dual;"
        << QStringList{"create or replace procedure p_cut is\n  x number := 10/2;\nbegin\n"
                       "  null;\nend;\n  ",
                       "select 2 from dual"};
}

void tst_ScriptExecutor::elements_are_cut_where_the_script_ends_them()
{
    QFETCH(QString, script);
    QFETCH(QStringList, echoes);
    const bool ok = S->Run(script);
    QVERIFY2(ok, qPrintable(S->AllText()));
    // SQL and non-SQL echoes are fetched as two lists, which loses their order across the types.
    // If the script's second query is an SQL echo and the element before it is not, got starts
    // with "select 2" and the two entries are swapped back into script order.
    QStringList got = S->Lines(sotSQL);
    got << S->Lines(sotNonSQL);
    if (got.size() == 2 && got[0].startsWith(QLatin1String("select 2"))) {
        got.swapItemsAt(0, 1);
    }
    QCOMPARE(got, echoes);
}

void tst_ScriptExecutor::line_numbers_count_from_the_script_start()
{
    QList<int> lines;
    S->Executor.BeforeExecute = [&lines](const TOracleScriptElement &, const QString &, int LineNr,
                                         bool &) { lines << LineNr; };
    QVERIFY(S->Run(QStringLiteral("\n\n\nselect 1 from dual;\n/\nselect 2\nfrom dual;")));
    QCOMPARE(lines, (QList<int>{4, 6}));
}

// The second column is the word that the message must quote: just the command as typed, without
// its arguments. For "!ls" that is the exclamation mark alone, although no blank follows it.
void tst_ScriptExecutor::sqlplus_command_not_run_here_stops_the_run_for_the_caller_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::newRow("exit") << "exit" << "exit";
    QTest::newRow("COLUMN abbreviated") << "col n format 999" << "col";
    QTest::newRow("DESCRIBE abbreviated") << "desc uw" << "desc";
    QTest::newRow("HOST as !") << "!ls" << "!";
    QTest::newRow("RUN as one letter") << "r" << "r";
}

// A SQL*Plus command the executor does not run (its full name or an abbreviation SQL*Plus takes)
// ends the run: going on past it (past an EXIT above all) would do what SQL*Plus would not.
void tst_ScriptExecutor::sqlplus_command_not_run_here_stops_the_run_for_the_caller()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    // The error leaves the run as an exception instead of being written as an error line, so the
    // caller has to catch it. It carries the line in the script and, for text not read from a
    // file, an empty file name.
    try {
        S->Run(QStringLiteral("prompt one\n") + line + QStringLiteral("\nprompt two"));
        QFAIL("no error raised");
    } catch (const EScriptError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Unknown or unsupported syntax in script on line 2: "
                                             "\"%1\"")
                                  .arg(word));
        QCOMPARE(e.LineNr(), 2);
        QVERIFY(e.FileName().isEmpty());
    }
    // The prompt before the line has already printed: the script is carried out as it is read, not
    // checked as a whole first. The prompt after it must not appear.
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("one")});
    // The running state has to be cleared on the way out through the exception as well.
    QVERIFY(!S->Executor.IsRunning());
}

void tst_ScriptExecutor::unknown_command_line_is_passed_over_as_sqlplus_does_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("output"); // error and feedback lines, blank ones left out
    QTest::addColumn<int>("rows");           // rows in UW afterwards
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("stopLine"); // WHENEVER SQLERROR EXIT's stop, 0 for none

    const QString ins = QStringLiteral("insert into uw values (1);\n");
    const QString inserted = QStringLiteral("1 row inserted.");
    // Text longer than ten characters is quoted by its first ten and three dots, under SP2-0734:
    // "frob nicate all" becomes "frob nicat...". The run goes on, but its result is false.
    QTest::newRow("unknown word, then a statement")
        << "frob nicate all\n" + ins + "prompt after"
        << QStringList{"Error in script on line 1",
                       "  SP2-0734: unknown command beginning \"frob nicat...\" - rest of line ignored.",
                       inserted, "after"}
        << 1 << false << 0;
    QTest::newRow("short unknown line")
        << "\n\n  xyzzy  \n\n" + ins
        << QStringList{"Error in script on line 3",
                       "  SP2-0042: unknown command \"xyzzy\" - rest of line ignored.", inserted}
        << 1 << false << 0;
    // The insert shares its line with the unknown word and is dropped with it, so the table stays
    // empty. The semicolon after "oops" does not start a new element.
    QTest::newRow("a statement in the ignored rest of the line does not run")
        << "oops; " + ins + "prompt after"
        << QStringList{"Error in script on line 1",
                       "  SP2-0734: unknown command beginning \"oops; inse...\" - rest of line "
                       "ignored.",
                       "after"}
        << 0 << false << 0;
    QTest::newRow("rest of a line after a statement")
        << "prompt one\ninsert into uw values (1); frob\n" + ins
        << QStringList{"one", inserted, "Error in script on line 2",
                       "  SP2-0042: unknown command \"frob\" - rest of line ignored.", inserted}
        << 2 << false << 0;
    // A client's error, not a SQL error: WHENEVER SQLERROR EXIT does not stop there.
    QTest::newRow("under WHENEVER SQLERROR EXIT the run goes on")
        << "whenever sqlerror exit failure\nfrob\n" + ins + "prompt after"
        << QStringList{"Error in script on line 2",
                       "  SP2-0042: unknown command \"frob\" - rest of line ignored.", inserted,
                       "after"}
        << 1 << false << 0;
    QTest::newRow("under WHENEVER SQLERROR EXIT a SQL error after it stops")
        << "whenever sqlerror exit\nfrob\ninsert into no_such_table values (1);\n" + ins
        << QStringList{"Error in script on line 2",
                       "  SP2-0042: unknown command \"frob\" - rest of line ignored.",
                       "Error in script on line 3",
                       "  ORA-00942: table or view does not exist"}
        << 0 << false << 3;
    // Statements read ahead to run in one call stop before the line and run after it in turn.
    QTest::newRow("between statements run in one call")
        << ins + ins + "frob\n" + ins + ins
        << QStringList{inserted, inserted, "Error in script on line 3",
                       "  SP2-0042: unknown command \"frob\" - rest of line ignored.", inserted,
                       inserted}
        << 4 << false << 0;
    // Four prompts give three expected lines: the bare "promp" prints an empty line, and the test
    // leaves empty lines out.
    QTest::newRow("abbreviations of PROMPT")
        << "pro one two\nprom three\npromp\nprompt four"
        << QStringList{"one two", "three", "four"} << 0 << true << 0;
    // "undef" must be taken as a command. The second prompt then fails for want of a value, which
    // is a substitution error and not an unknown command.
    QTest::newRow("abbreviation of UNDEFINE")
        << "define v = 'x'\nprompt [&v]\nundef v\nprompt [&v]"
        << QStringList{"[x]", "Error in script on line 4",
                       "  Substitution variable \"v\" is not defined."}
        << 0 << false << 0;
}

// SQL*Plus answers a line whose first word it does not know with its own error, ignores the rest
// of that line and goes on with the next; such an error is the client's, not the server's.
void tst_ScriptExecutor::unknown_command_line_is_passed_over_as_sqlplus_does()
{
    QFETCH(QString, script);
    QFETCH(QStringList, output);
    QFETCH(int, rows);
    QFETCH(bool, ok);
    QFETCH(int, stopLine);
    // Created in a run of its own, so that the line numbers expected for the script under test
    // start at 1.
    QVERIFY(S->Run(QStringLiteral("create table uw (n number);")));
    QCOMPARE(S->Run(script), ok);
    QStringList got;
    // Goes through the output in the order it arrived. Fetching error and feedback lines as
    // separate lists would not show whether an error was reported between the right two inserts.
    for (const TScriptLine &l : std::as_const(S->Output)) {
        if ((l.Type == sotError || l.Type == sotFeedback) && !l.Text.isEmpty()) {
            got << l.Text;
        }
    }
    QCOMPARE(got, output);
    QCOMPARE(S->Value(QStringLiteral("select count(*) from uw")).toInt(), rows);
    // A line number of 0 means that no error stopped the run. Rows with errors expect it too, as
    // long as the run went on past them.
    QCOMPARE(S->Executor.ErrorStop().LineNr, stopLine);
}

// Each row prints one prompt after setting up its variables. The expected text is the first
// feedback line that is not empty.
void tst_ScriptExecutor::substitution_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside a literal") << "define x = 'abc'\nprompt '&x'"
                                      << "'abc'";
    // The period marks the end of the name and is used up by it: "&x.y" with x = abc gives "abcy",
    // not "abc.y".
    QTest::newRow("period ends the name") << "define x = 'abc'\nprompt &x.y"
                                          << "abcy";
    QTest::newRow("double prefix") << "define x = 'abc'\nprompt &&x"
                                   << "abc";
    QTest::newRow("names ignore case") << "define Xy = 'abc'\nprompt &xY"
                                       << "abc";
    // An ampersand followed by a blank or by the end of the text names no variable and is left as
    // it is, so no value is asked for.
    QTest::newRow("lone ampersand stays") << "prompt Tom & Jerry &"
                                          << "Tom & Jerry &";
    // A second DEFINE of a name does not replace the first. Both are kept and the older one is
    // used, until UNDEFINE removes it and the next one shows, as the row after this expects.
    QTest::newRow("first definition wins") << "define x = 'a'\ndefine x = 'b'\nprompt &x"
                                           << "a";
    QTest::newRow("undefine uncovers the next")
        << "define x = 'a'\ndefine x = 'b'\nundefine x\nprompt &x"
        << "b";
    // Changing the prefix also takes the old one out of use: "~x" is replaced and "&x" stays as
    // text.
    QTest::newRow("other prefix") << "define x = 'abc'\nset define ~\nprompt ~x &x"
                                  << "abc &x";
    QTest::newRow("scan off") << "set scan off\nprompt &x"
                              << "&x";
    QTest::newRow("define off") << "set define off\nprompt &x"
                                << "&x";
    // The result proves that UNDEFINE was understood with its semicolon. Had it been missed, the
    // first definition would still win and print "abc".
    QTest::newRow("trailing semicolons on commands")
        << "define x = 'abc';\nundefine x;\ndefine x = 'def';\nprompt &x"
        << "def";
}

void tst_ScriptExecutor::substitution()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QVERIFY2(S->Run(script), qPrintable(S->AllText()));
    // value(0) gives an empty string if nothing was printed, so the comparison fails with both
    // texts shown instead of reading past the end of the list.
    QCOMPARE(S->NonEmpty(sotFeedback).value(0), expected);
}

void tst_ScriptExecutor::undefined_variable_without_callback_is_reported()
{
    // Unlike an SQL error under CONTINUE, a variable without a value ends the run: the prompt
    // after it does not print. The run returns false and nothing is thrown.
    QVERIFY(!S->Run(QStringLiteral("prompt before\nprompt &missing here\nprompt after")));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("before")});
    QCOMPARE(S->Lines(sotError),
             (QStringList{QStringLiteral("Error in script on line 2"),
                          QStringLiteral("  Substitution variable \"missing\" is not defined.")}));
}

void tst_ScriptExecutor::define_callback_supplies_and_refuses_values()
{
    QStringList asked;
    // Continue arrives as false, so a callback has to agree explicitly. Setting Value alone would
    // not be enough.
    const TDefineValueProc give = [&asked](const QString &Name, QString &Value, bool &Continue) {
        asked << Name;
        QVERIFY(!Continue);
        Value = QStringLiteral("v_") + Name;
        Continue = true;
    };
    QVERIFY(S->Run(QStringLiteral("prompt &a &b\nprompt &a"), give));
    // The script uses a twice but asks for it once. The answer is kept as a define, which the
    // second prompt finds and Defines lists in the order the values were given.
    QCOMPARE(asked, (QStringList{"a", "b"}));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"v_a v_b", "v_a"}));
    QCOMPARE(S->Executor.Defines(), (QStringList{"a=v_a", "b=v_b"}));

    // Leaves Continue at false, which counts as a refusal. The script uses a again: had the define
    // survived from the run before, the prompt would print "v_a" and the callback would not be
    // asked.
    const TDefineValueProc refuse = [](const QString &, QString &, bool &) {};
    QVERIFY(!S->Run(QStringLiteral("prompt &a\nprompt after"), refuse));
    QVERIFY(S->NonEmpty(sotFeedback).isEmpty());
    QCOMPARE(S->Lines(sotError).value(1),
             QStringLiteral("  No value was given for substitution variable \"a\"."));
}

void tst_ScriptExecutor::whenever_sqlerror_continue_and_exit()
{
    // CONTINUE: the error is written and the run goes on, with a failed result.
    QVERIFY(!S->Run(QStringLiteral("insert into no_such_table values (1);\nprompt after")));
    // An error takes several output lines: first the place, then the message indented by two
    // blanks. value(0) and value(1) are these two.
    QCOMPARE(S->Lines(sotError).value(0), QStringLiteral("Error in script on line 1"));
    QVERIFY(S->Lines(sotError).value(1).startsWith(QStringLiteral("  ORA-00942")));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("after")});

    // EXIT: the failing element's error is still written, then the run stops.
    QVERIFY(!S->Run(QStringLiteral("whenever sqlerror exit failure rollback\nselect 1 from "
                                   "dual;\ninsert into no_such_table values "
                                   "(1);\nprompt after")));
    // The query and the failing insert are both echoed, so a statement is shown even if it then
    // fails.
    QCOMPARE(S->Lines(sotSQL).size(), 2);
    QCOMPARE(S->Lines(sotError).value(0), QStringLiteral("Error in script on line 3"));
    QVERIFY(S->Lines(sotError).value(1).startsWith(QStringLiteral("  ORA-00942")));
    QVERIFY(!S->NonEmpty(sotFeedback).contains(QStringLiteral("after")));
    QCOMPARE(S->Executor.SqlErrorAction(), seaExit);
    // The caller learns which error stopped the run, and where.
    QCOMPARE(S->Executor.ErrorStop().LineNr, 3);
    QVERIFY(S->Executor.ErrorStop().FileName.isEmpty());
    // The stop holds the bare message, without the two blanks that indent it in the output.
    QVERIFY(S->Executor.ErrorStop().Message.startsWith(QStringLiteral("ORA-00942")));

    // A new run starts with CONTINUE again, and no stop is left from the last one.
    QVERIFY(!S->Run(QStringLiteral("insert into no_such_table values (1);\nprompt after")));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("after")});
    QCOMPARE(S->Executor.ErrorStop().LineNr, 0);
}

void tst_ScriptExecutor::whenever_sqlerror_exit_names_the_stop_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing privilege")
        << "whenever sqlerror exit\nprompt first\ncreate user brenvo_x identified by pw;\n"
           "prompt never"
        << 3 << "ORA-01031";
    // An invalid option of a known command does stop the run under WHENEVER SQLERROR EXIT, unlike
    // a line whose first word is unknown.
    QTest::newRow("line command error")
        << "whenever sqlerror exit sql.sqlcode\nprompt first\nshow nonsense\nprompt never"
        << 3 << "unknown SHOW option";
    QTest::newRow("second of two errors under continue, then exit")
        << "select * from no_such_table;\nwhenever sqlerror exit\nprompt first\n"
           "begin\n  no_such_proc;\nend;\n/\nprompt never"
        << 4 << "ORA-06550";
    QTest::newRow("no stop without an error") << "whenever sqlerror exit\nprompt first" << 0
                                              << QString();
}

void tst_ScriptExecutor::whenever_sqlerror_exit_names_the_stop()
{
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(QString, error);
    // The result is not checked because the rows differ: the last one has no error and succeeds.
    S->Run(script);
    QCOMPARE(S->Executor.ErrorStop().LineNr, line);
    QVERIFY2(S->Executor.ErrorStop().Message.startsWith(error),
             qPrintable(S->Executor.ErrorStop().Message));
    QCOMPARE(S->NonEmpty(sotFeedback).value(0), QStringLiteral("first"));
    QVERIFY(!S->NonEmpty(sotFeedback).contains(QStringLiteral("never")));
}

void tst_ScriptExecutor::settings_stay_with_their_caller()
{
    // SET changes the executor itself, not just the current run, and so carries over to its next
    // run.
    QVERIFY(S->Run(QStringLiteral("set timing on")));
    QCOMPARE(S->Executor.GetParameter(QStringLiteral("TIMING")), QStringLiteral("ON"));

    // The same caller's next run is timed ...
    QVERIFY(S->Run(QStringLiteral("select 1 from dual;")));
    QCOMPARE(S->Lines(sotFeedback).filter(QStringLiteral("Elapsed: ")).size(), 1);

    // ... another caller's is not.
    TOracleScriptExecutor other;
    // Uses the same session and connection with a second executor, which shows that the settings
    // belong to the executor and not to the connection.
    QVERIFY(S->Run(other, QStringLiteral("select 1 from dual;")));
    QVERIFY(S->Lines(sotFeedback).filter(QStringLiteral("Elapsed: ")).isEmpty());
    QCOMPARE(other.GetParameter(QStringLiteral("TIMING")), QStringLiteral("OFF"));
    // Compared as a list, so the order of the settings is fixed as well as their default values.
    QCOMPARE(other.ScriptSettings(),
             (QStringList{"DEFINE=&", "SERVEROUTPUT=OFF", "TIMING=OFF", "SCAN=ON"}));
}

void tst_ScriptExecutor::failing_plsql_block_reports_its_oracle_error()
{
    const QString block = QStringLiteral("begin\n  no_such_thing;\nend;\n/\nprompt after");
    QVERIFY(!S->Run(block));
    const QStringList errors = S->Lines(sotError);
    QCOMPARE(errors.value(0), QStringLiteral("Error in script on line 1"));
    QVERIFY2(errors.value(1).startsWith(QStringLiteral("  ORA-06550: line 2, column 3")),
             qPrintable(errors.join(u'\n')));
    // Oracle's text runs over several lines and the PLS code need not be on the first, so the
    // error lines are joined before searching.
    QVERIFY2(errors.join(u'\n').contains(QStringLiteral("PLS-00201")),
             qPrintable(errors.join(u'\n')));
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{QStringLiteral("after")});

    int code = 0;
    int lineNr = 0;
    // The handler gets the error number without prefix or leading zero, 6550 for ORA-06550, and
    // the script line where the block starts. With a prompt put in front, that line is 2.
    S->Executor.OnOracleError = [&](int ErrorCode, const QString &, const QString &, int LineNr,
                                    int, int, bool &) {
        code = ErrorCode;
        lineNr = LineNr;
    };
    QVERIFY(!S->Run(QStringLiteral("prompt x\n") + block));
    QCOMPARE(code, 6550);
    QCOMPARE(lineNr, 2);
    // The handler refers to local variables of this test, while the executor lives on until
    // cleanup. It is removed before they go out of scope.
    S->Executor.OnOracleError = nullptr;

    QVERIFY(!S->Run(QStringLiteral("whenever sqlerror exit\n") + block));
    QVERIFY(S->Lines(sotError).value(1).startsWith(QStringLiteral("  ORA-06550")));
    QVERIFY(S->NonEmpty(sotFeedback).isEmpty());
}

void tst_ScriptExecutor::nested_script_keeps_defines_and_spool()
{
    // The child reads a variable set by its parent, sets one for the parent to read, and closes
    // the spool file the parent opened. Defines and spooling thus belong to the whole run and not
    // to a single file.
    S->WriteFile(QStringLiteral("sub/child.sql"),
                 "prompt child sees &who\ndefine from_child = 'yes'\nspool off\n");
    S->WriteFile(QStringLiteral("sub/parent.sql"),
                 "define who = 'parent'\nspool parent.lst\n@@child\nprompt back &from_child\n");
    // "@@child" is looked up in the folder of the calling script and gets the .sql ending. The
    // session's folder itself holds no such file.
    const QString parent = QDir(S->Folder()).filePath(QStringLiteral("sub/parent.sql"));
    QVERIFY2(S->RunFile(parent), qPrintable(S->AllText()));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"child sees parent", "back yes"}));
    // SPOOL names resolve against the caller's folder, not the script's.
    QFile spool(QDir(S->Folder()).filePath(QStringLiteral("parent.lst")));
    QVERIFY(spool.open(QIODevice::ReadOnly));
    // Only the child's line was written while the spool was open. "back yes" is printed after the
    // child has closed it.
    QCOMPARE(spool.readAll(), QByteArray("child sees parent\r\n"));
    QVERIFY(!S->Executor.IsSpooling());
}

void tst_ScriptExecutor::nested_failure_names_the_called_file()
{
    S->WriteFile(QStringLiteral("lib/bad.sql"), "prompt in bad\n\ninsert into no_such_table "
                                                "values (1);\n");
    S->WriteFile(QStringLiteral("lib/main.sql"), "@@bad\nprompt main goes on\n");
    const QString main = QDir(S->Folder()).filePath(QStringLiteral("lib/main.sql"));
    QVERIFY(!S->RunFile(main));
    const QString bad = QDir(S->Folder()).filePath(QStringLiteral("lib/bad.sql"));
    QCOMPARE(S->Lines(sotError).value(0),
             QStringLiteral("Error in script \"%1\" on line 3").arg(bad));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"in bad", "main goes on"}));

    // A called script that cannot be read is an error of the call, naming the file's line.
    S->WriteFile(QStringLiteral("lib/odd.sql"), "prompt odd\nexit\n");
    QVERIFY(!S->Run(QStringLiteral("@lib/odd\nprompt main goes on")));
    // At the top level such a command throws out of the run. Inside a called file it becomes an
    // error line at the call, and the calling script goes on under CONTINUE.
    QCOMPARE(S->Lines(sotError),
             (QStringList{QStringLiteral("Error in script on line 1"),
                          QStringLiteral("  Unknown or unsupported syntax in script \"%1\" on "
                                         "line 2: \"exit\"")
                              .arg(QDir(S->Folder()).filePath(QStringLiteral("lib/odd.sql")))}));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"odd", "main goes on"}));

    // A stop inside the called script names that script's line.
    QVERIFY(!S->Run(QStringLiteral("whenever sqlerror exit\n@lib/main\nprompt never")));
    // The error is two calls deep: the script calls main, which calls bad. The stop names the
    // innermost file, and neither caller prints its next prompt.
    QCOMPARE(S->Executor.ErrorStop().FileName, bad);
    QCOMPARE(S->Executor.ErrorStop().LineNr, 3);
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{"in bad"});

    // "@" names resolve against the caller's folder; a missing file is an error of the call.
    QVERIFY(!S->Run(QStringLiteral("@lib/bad\n@nowhere\nprompt end")));
    QCOMPARE(S->NonEmpty(sotFeedback), (QStringList{"in bad", "end"}));
    // Entries 0 and 1 belong to the failed insert in the called file, so the missing file's error
    // starts at entry 2.
    QCOMPARE(S->Lines(sotError).value(2), QStringLiteral("Error in script on line 2"));
    QCOMPARE(S->Lines(sotError).value(3),
             QStringLiteral("  unable to open file \"%1\"")
                 .arg(QDir(S->Folder()).filePath(QStringLiteral("nowhere.sql"))));
}

void tst_ScriptExecutor::recursion_stops_at_the_nesting_limit()
{
    S->WriteFile(QStringLiteral("loop.sql"), "prompt again\n@@loop\n");
    QVERIFY(!S->RunFile(QDir(S->Folder()).filePath(QStringLiteral("loop.sql"))));
    // The outermost file prints once and each permitted nested call once more, hence the limit
    // plus one. With the limit of 20 that the message names, that makes 21 lines. The refused call
    // is the last line of the file, so unwinding the levels prints nothing further.
    QCOMPARE(S->NonEmpty(sotFeedback).size(), TOracleScriptExecutor::MaxScriptNesting + 1);
    const QStringList errors = S->Lines(sotError);
    QVERIFY(errors.join(u'\n').contains(QStringLiteral("nest more than 20 levels")));
    QVERIFY(!S->Executor.IsRunning());
}

void tst_ScriptExecutor::script_files_are_utf8_or_latin1()
{
    // The three bytes in front are the UTF-8 byte order mark. They must not reach the script,
    // where they would become part of its first word.
    QCOMPARE(ReadScriptFileText(QByteArray("\xEF\xBB\xBFprompt gr\xC3\xBC\xC3\x9F")),
             QStringLiteral("prompt gr\u00FC\u00DF"));
    // Without the mark, bytes that form valid UTF-8 are still read as UTF-8: C3 BC is one
    // character and not two Latin-1 ones.
    QCOMPARE(ReadScriptFileText(QByteArray("prompt gr\xC3\xBC\xC3\x9F")),
             QStringLiteral("prompt gr\u00FC\u00DF"));
    // The fallback works byte by byte, not for the whole text. FC and DF do not form valid UTF-8
    // and are read as Latin-1, while the valid sequence E2 82 AC further on still gives the euro
    // sign.
    QCOMPARE(ReadScriptFileText(QByteArray("prompt gr\xFC\xDF \xE2\x82\xAC")),
             QStringLiteral("prompt gr\u00FC\u00DF \u20AC"));

    // The same decoding must apply to called files, each judged by itself: the two differ in
    // encoding and print the same word in one run.
    S->WriteFile(QStringLiteral("latin.sql"), "prompt caf\xE9\n");
    S->WriteFile(QStringLiteral("bom.sql"), "\xEF\xBB\xBFprompt caf\xC3\xA9\n");
    QVERIFY(S->Run(QStringLiteral("@latin\n@bom")));
    QCOMPARE(S->NonEmpty(sotFeedback),
             (QStringList{QStringLiteral("caf\u00E9"), QStringLiteral("caf\u00E9")}));
}

void tst_ScriptExecutor::timing_follows_sql_elements_only()
{
    // After SET come five elements: a query, a CREATE, a block, a prompt and a DROP. Just two of
    // them may be followed by an elapsed time.
    QVERIFY(S->Run(QStringLiteral("set timing on\nselect 1 from dual;\ncreate table t_tm (a "
                                  "number);\nbegin null; end;\n/\nprompt x\ndrop table t_tm;")));
    const QStringList elapsed = S->Lines(sotFeedback).filter(QStringLiteral("Elapsed: "));
    QCOMPARE(elapsed.size(), 2);
    // Hours, minutes and seconds have two digits and milliseconds three, for example "Elapsed:
    // 00:00:01.234".
    QVERIFY(QRegularExpression(QStringLiteral("^Elapsed: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                .match(elapsed[0])
                .hasMatch());
}

void tst_ScriptExecutor::server_output_set_by_the_caller()
{
    // Name and value are given in lower case on purpose: neither depends on case.
    S->Executor.SetParameter(QStringLiteral("serveroutput"), QStringLiteral("on"));
    QVERIFY(S->Run(QStringLiteral("begin\n  dbms_output.put_line('one');\n  "
                                  "dbms_output.put_line('two');\nend;\n/\nset serveroutput "
                                  "off\nexec dbms_output.put_line('three')\nexec null")));
    // The caller's setting is in force from the first element until the script turns it off.
    // "three" is put out after that and must not appear, not even after the further statement that
    // follows it.
    QCOMPARE(S->Lines(sotDBMSOutput), (QStringList{"one", "two"}));
}

void tst_ScriptExecutor::cancel_stops_a_long_run()
{
    // Cancel from the output of the run: nothing after the current element runs.
    QStringList script;
    for (int i = 1; i <= 20; ++i) {
        script << QStringLiteral("prompt line %1").arg(i);
    }
    // Calls the executor directly because the output callback has to cancel from within, so the
    // lines of earlier runs are cleared here by hand.
    S->Output.clear();
    bool ok =
        S->Executor.Execute(S->ConnID, script, [this](const QString &Line, TScriptOutputType Type) {
            S->Output.append({Type, Line});
            if (Line == QLatin1String("line 3")) {
                S->Executor.Cancel();
            }
        });
    QVERIFY(!ok);
    QCOMPARE(S->NonEmpty(sotFeedback).size(), 3);

    // Cancel while a statement runs: the statement is broken and the run ends.
    QTimer::singleShot(300, [this] { S->Executor.Cancel(); });
    QElapsedTimer timer;
    timer.start();
    ok = S->Run(QStringLiteral("exec dbms_lock.sleep(30)\nprompt after"));
    QVERIFY(!ok);
    // The statement would sleep for 30 seconds, so ending within 20 shows that it was broken off
    // and not waited for.
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(S->Executor.Cancelled());
    QVERIFY(S->Lines(sotError).join(u'\n').contains(QStringLiteral("ORA-01013")));
    QVERIFY(S->NonEmpty(sotFeedback).isEmpty());

    // The next run starts afresh.
    QVERIFY(S->Run(QStringLiteral("prompt fresh")));
    QVERIFY(!S->Executor.Cancelled());
}

void tst_ScriptExecutor::events_follow_the_run()
{
    // The two events number lines differently: before gives the line where the element starts,
    // after the line where reading goes on. "prompt a" is announced at 1 and finished at 2,
    // "prompt b" at 3 and 4.
    QStringList seen;
    S->Executor.BeforeExecute = [&seen](const TOracleScriptElement &E, const QString &, int LineNr,
                                        bool &) {
        seen << QStringLiteral("before %1 %2").arg(LineNr).arg(E.Statement());
    };
    S->Executor.AfterExecute = [&seen](const TOracleScriptElement &, const QString &, int LineNr,
                                       bool &GoOn) {
        seen << QStringLiteral("after %1").arg(LineNr);
        // The entry is added first, then counted. After "prompt a" the list has 2 entries and the
        // run goes on; after "prompt b" it has 4 and the run stops, so "prompt c" is not even
        // announced and the result is false.
        GoOn = seen.size() < 4;
    };
    QVERIFY(!S->Run(QStringLiteral("prompt a\n\nprompt b\nprompt c")));
    QCOMPARE(seen, (QStringList{"before 1 prompt a", "after 2", "before 3 prompt b", "after 4"}));
}

void tst_ScriptExecutor::plain_statements_in_one_call_report_as_one_by_one_data()
{
    QTest::addColumn<QString>("script");
    // The constraints provoke the errors in the rows below: a repeated id breaks the primary key,
    // and a text of 28 characters does not fit into 20.
    const QString table = QStringLiteral("create table bt (id number primary key, v varchar2(20));\n");
    QTest::newRow("all run") << table + "insert into bt values (1, 'a');\ninsert into bt values (2, 'b');\n"
                                        "update bt set v = 'c' where id = 1;\ndelete from bt where id = 2;\n"
                                        "insert into bt values (3, 'd');\ncommit;\n";
    // Two failures with good statements around them. Each error has to appear at its own
    // statement, and the inserts that follow must still run.
    QTest::newRow("an error in the middle, continue")
        << table + "insert into bt values (1, 'a');\ninsert into bt values (1, 'dup');\n"
                   "insert into bt values (2, 'b');\nupdate bt set v = 'toolongtoolongtoolongtoolong';\n"
                   "insert into bt values (3, 'c');\n";
    QTest::newRow("an error in the middle, exit")
        << table + "whenever sqlerror exit\ninsert into bt values (1, 'a');\n"
                   "insert into bt values (1, 'dup');\ninsert into bt values (2, 'b');\n";
    // Statements read ahead must be substituted with the definitions in force at their place. As
    // the first definition of a name wins, the third insert still gets 'first'.
    QTest::newRow("defines between statements")
        << table + "define v = 'first'\ninsert into bt values (1, '&v');\ninsert into bt values (2, '&v');\n"
                   "define v = 'second'\ninsert into bt values (3, '&v');\nundefine v\n"
                   "insert into bt values (4, 'x');\n";
    // The question has to come at the third insert, after the reports of the two before it. The
    // fourth uses the answer already given and must not ask again.
    QTest::newRow("a value asked for in turn")
        << table + "insert into bt values (1, 'a');\ninsert into bt values (2, 'b');\n"
                   "insert into bt values (3, '&asked');\ninsert into bt values (4, '&asked');\n";
    QTest::newRow("a syntax error after statements")
        << table + "insert into bt values (1, 'a');\ninsert into bt values (2, 'b');\nfrobnicate now\n";
    // Mixes ways to end a statement: a slash line, and two semicolons on one line. A comment
    // stands between the statements, and the prompt must come after all their reports.
    QTest::newRow("statements over several lines, a slash and comments")
        << table + "insert into bt\n  values (1, 'a')\n/\n-- a comment\ninsert into bt values (2, 'b'); "
                   "insert into bt values (3, 'c');\nprompt done\n";
}

// Consecutive plain statements run in one call on the worker; the run reads as the same run one
// statement at a time (server output on, which takes each statement on its own): the same lines
// in the same order, the same events, questions, monitor entries and rows.
void tst_ScriptExecutor::plain_statements_in_one_call_report_as_one_by_one()
{
    QFETCH(QString, script);
    // What one run showed. Lines holds output, events, questions and exceptions in a single list,
    // so that comparing it also checks their order among each other.
    struct TRunResult {
        QStringList Lines;
        QStringList Monitor;
        QString Rows;
        bool Ok = false;
        QList<int> RowsAtInserts; // rows in the table when each insert is announced
    };
    // Plays the script in a session of its own and returns what it saw. Both variants start from a
    // new session and differ only in the server output setting.
    const auto run = [&script](bool OneByOne) {
        TRunResult r;
        TScriptTestSession s;
        if (OneByOne) {
            // Set on the executor and not by a line in the script, so that both runs have the same
            // script and the same line numbers.
            s.Executor.SetParameter(QStringLiteral("SERVEROUTPUT"), QStringLiteral("ON"));
        }
        const QString probe = QStringLiteral("select count(*) from bt");
        TSQLMonitor *monitor = s.Manager().RegisterSQLMonitor(
            s.ConnID, [&r, &probe](TConnID, const QStringList &SQL) {
                // The handler below counts rows with a query on the monitored connection. That
                // query belongs to the test and is kept out of the comparison.
                if (SQL.join(u'\n') != probe) {
                    r.Monitor << SQL.join(u'\n');
                }
            });
        s.Executor.BeforeExecute = [&](const TOracleScriptElement &E, const QString &, int LineNr,
                                       bool &) {
            r.Lines << QStringLiteral("<before %1>").arg(LineNr);
            if (E.Statement().trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive)) {
                // Counts on the script's own connection, so rows not yet committed are seen. One
                // by one, the row "all run" gives 0, 1 and 1: before the third insert, one of the
                // two rows has been deleted again.
                r.RowsAtInserts << s.Value(probe).toInt();
            }
        };
        s.Executor.AfterExecute = [&r](const TOracleScriptElement &, const QString &, int LineNr,
                                       bool &) { r.Lines << QStringLiteral("<after %1>").arg(LineNr); };
        s.Executor.OnOracleError = [&r](int Code, const QString &, const QString &, int LineNr,
                                        int Col, int Row, bool &) {
            // The parameters arrive as column, then row, and are written as row:column.
            r.Lines << QStringLiteral("<oracle error %1 at %2, %3:%4>").arg(Code).arg(LineNr).arg(Row).arg(Col);
        };
        s.Output.clear();
        try {
            r.Ok = s.Executor.Execute(
                s.ConnID, script.split(u'\n'),
                [&r](const QString &Line, TScriptOutputType Type) {
                    r.Lines << QStringLiteral("%1 %2").arg(int(Type)).arg(Line);
                },
                QString(),
                [&r](const QString &Name, QString &Value, bool &Continue) {
                    r.Lines << QStringLiteral("<asked %1>").arg(Name);
                    Value = QStringLiteral("given");
                    Continue = true;
                });
        } catch (const EScriptError &e) {
            // Exceptions become entries in the list, so that both runs must raise the same one at
            // the same point and the clean-up below still takes place.
            r.Lines << QStringLiteral("<raised %1>").arg(e.Message());
        } catch (const std::exception &e) {
            r.Lines << QStringLiteral("<unexpected %1>").arg(QString::fromUtf8(e.what()));
        }
        // Unregistered before the closing query, which would otherwise be recorded, and before the
        // result that the callback refers to is handed back.
        s.Manager().UnRegisterSQLMonitor(monitor);
        std::unique_ptr<TBrenvoDataset> ds(
            s.Manager().OpenQuery(s.ConnID, nullptr, QStringLiteral("select id, v from bt order by id")));
        for (; !ds->Eof(); ds->Next()) {
            // Writes the final rows as one text in id order. For "all run" that is "1=c;3=d;": row
            // 1 was updated and row 2 deleted.
            r.Rows += ds->Fields(0).AsString() + u'=' + ds->Fields(1).AsString() + u';';
        }
        return r;
    };
    S.reset(); // one Oracle manager at a time
    // Each call closes its session on return, before the next one opens its own.
    const TRunResult batched = run(false);
    const TRunResult single = run(true);
    QCOMPARE(batched.Lines, single.Lines);
    QCOMPARE(batched.Monitor, single.Monitor);
    QCOMPARE(batched.Rows, single.Rows);
    QCOMPARE(batched.Ok, single.Ok);
    // One by one, each insert is announced before it runs; in one call, the statements have
    // run when they are reported, so some insert sees rows of those after it.
    QVERIFY(!single.RowsAtInserts.isEmpty());
    // Guards the test itself: with equal counts, the first run might not have combined any
    // statements, and the comparisons above would prove nothing.
    QVERIFY2(batched.RowsAtInserts != single.RowsAtInserts, qPrintable(batched.Lines.join(u'\n')));
}

// Cancel breaks the statement that runs and no later statement of the batch runs; a caller's
// stop (the dialogs' Cancel) lets the running statement end and runs none after it.
void tst_ScriptExecutor::cancel_and_stop_between_statements_of_a_batch()
{
    // The row is committed so that a second connection can see and update it.
    S->Run(QStringLiteral("create table ct (id number primary key, v varchar2(10));\n"
                          "insert into ct values (1, 'held');\ncommit;"));
    const TConnID other = S->Manager().CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                                        S->DatabasePath());
    // The update comes first because it is the statement that has to wait. The two inserts use ids
    // above 2, so counting those shows whether anything ran after it.
    const QString script = QStringLiteral("update ct set v = 'mine' where id = 1;\n"
                                          "insert into ct values (3, 'b');\n"
                                          "insert into ct values (4, 'c');");

    // The other session's open transaction holds the database: the update waits until Cancel
    // breaks it.
    S->Manager().ExecQuery(other, nullptr, QStringLiteral("update ct set v = 'other' where id = 1"));
    QTimer::singleShot(300, [this] { S->Executor.Cancel(); });
    QVERIFY(!S->Run(script));
    QVERIFY(S->Executor.Cancelled());
    // Neither the broken update nor the inserts after it may report success.
    QVERIFY2(S->NonEmpty(sotFeedback).isEmpty(), qPrintable(S->AllText()));
    QVERIFY2(S->Lines(sotError).join(u'\n').contains(QStringLiteral("ORA-01013")), qPrintable(S->AllText()));
    QCOMPARE(S->Value(QStringLiteral("select count(*) from ct where id > 2")), QStringLiteral("0"));
    // Both sides roll back: the other session to release the row, this one to end whatever the
    // broken run left open. The second part then starts again from the committed row.
    S->Manager().RollbackTransaction(other);
    S->Manager().RollbackTransaction(S->ConnID);

    // A stop asked for while the update waits: the update ends when the other session lets the
    // row go, and nothing after it runs.
    S->Manager().ExecQuery(other, nullptr, QStringLiteral("update ct set v = 'other' where id = 1"));
    // The order of the two timers matters. The stop is requested at 200 ms, while the update still
    // waits, and the row is released at 500 ms. The other way round, the inserts could run before
    // the stop arrived.
    QTimer::singleShot(200, [this] { S->Executor.RequestStop(); });
    QTimer::singleShot(500, [this, other] { S->Manager().RollbackTransaction(other); });
    QVERIFY(!S->Run(script));
    // This tells the two ways of ending apart: a requested stop makes the run return false as
    // well, but does not count as cancelled and writes no error.
    QVERIFY(!S->Executor.Cancelled());
    QCOMPARE(S->NonEmpty(sotFeedback), QStringList{"1 row updated."});
    QVERIFY(S->Lines(sotError).isEmpty());
    // Read on the script's own connection, which sees its uncommitted update.
    QCOMPARE(S->Value(QStringLiteral("select v from ct where id = 1")), QStringLiteral("mine"));
    QCOMPARE(S->Value(QStringLiteral("select count(*) from ct where id > 2")), QStringLiteral("0"));
    S->Manager().RollbackTransaction(S->ConnID);
}

// The class has Q_OBJECT and is defined in a .cpp file, so the output of moc is included at the
// end, where the class is already known.
BRENVO_TEST(tst_ScriptExecutor)
#include "tst_ScriptExecutor.moc"
