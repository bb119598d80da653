/*
 * Tests two dialogs, one making database links and one making queues, against an Oracle
 * connection. A test fills the widgets from a plain struct, then either compares the script the
 * dialog builds or presses through to the database and reads the dictionary back. Script tests are
 * table driven: a data function lists fields and expected text, and a refused build is expected as
 * its message in angle brackets. The link tests also follow the passwords, which must reach the
 * database as typed yet stay out of the preview, the output and the SQL monitor.
 */
#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/SourceViewer.h"
#include "browser/ToolLinkQueueDialogs.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace
{

// The link dialog's fields, set from a compact description.
struct TLinkFields {
    QString Name;
    bool Public = false;
    bool Shared = false;
    QString User;     // empty: connect to the current user
    QString Password;
    QString AuthUser; // empty: system authentication
    QString AuthPassword;
    QString Using;
};

// The radio buttons are derived from the user fields, so a test picks a mode by leaving a name
// empty or not. The test is isEmpty(), without trimming: AuthUser " " still selects the OS user
// mode, which the "no OS user" row relies on.
void SetLink(TfrmToolNewDBLink &Dialog, const TLinkFields &F)
{
    Dialog.edtLinkName->setText(F.Name);
    Dialog.chkPublic->setChecked(F.Public);
    Dialog.chkShared->setChecked(F.Shared);
    (F.User.isEmpty() ? Dialog.rbtCurrentUser : Dialog.rbtSpecificUser)->setChecked(true);
    Dialog.edtUserName->setText(F.User);
    Dialog.edtPassword->setText(F.Password);
    (F.AuthUser.isEmpty() ? Dialog.rbtSystemAuth : Dialog.rbtAuthOSUser)->setChecked(true);
    Dialog.edtAuthUserName->setText(F.AuthUser);
    Dialog.edtAuthPassword->setText(F.AuthPassword);
    Dialog.edtConnectString->setText(F.Using);
}

// The queue dialog's fields beside the queue table.
struct TQueueFields {
    QString Name;
    // These defaults make a queue that is valid once it has a name. MaxRetries stays empty, which
    // leaves max_retries out of the script, while "0" for delay and retention is written out.
    QString Type = QStringLiteral("NORMAL_QUEUE");
    QString MaxRetries;
    QString RetryDelay = QStringLiteral("0");
    QString Retention = QStringLiteral("0");
    QString Comment;
    bool Tracking = false;
    bool AutoCommit = true;
    bool Enqueue = true;
    bool Dequeue = true;
};

// Leaves the queue table alone; a test that needs a certain table selects it itself on
// cbxQueueTable.
void SetQueue(TfrmToolNewQueue &Dialog, const TQueueFields &F)
{
    Dialog.edtQueueName->setText(F.Name);
    Dialog.cbxQueueType->setCurrentText(F.Type);
    Dialog.edtMaxRetries->setText(F.MaxRetries);
    Dialog.edtRetryDelay->setText(F.RetryDelay);
    Dialog.edtRetentionTime->setText(F.Retention);
    Dialog.edtComment->setText(F.Comment);
    Dialog.chkDependencyTracking->setChecked(F.Tracking);
    Dialog.chkAutoCommit->setChecked(F.AutoCommit);
    Dialog.chkStartEnqueue->setChecked(F.Enqueue);
    Dialog.chkStartDequeue->setChecked(F.Dequeue);
}

// The database with DEMO allowed to make links and queues, and two queue tables of DEMO.
class TLinkQueueFixture : public TToolFixture
{
public:
    // The order matters: System must be connected before it can grant, and DEMO needs execute on
    // dbms_aqadm before the block that creates the queue tables. That block passes no connection,
    // unlike the grants.
    TLinkQueueFixture()
    {
        System = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                           DatabasePath());
        Exec(QStringLiteral("grant create database link, create public database link to demo"),
             System);
        Exec(QStringLiteral("grant execute on dbms_aqadm to demo"), System);
        Exec(QStringLiteral("begin\n"
                            "  dbms_aqadm.create_queue_table(queue_table => 'QD_QT', "
                            "queue_payload_type => 'RAW');\n"
                            "  dbms_aqadm.create_queue_table(queue_table => 'QD_OTHER_QT', "
                            "queue_payload_type => 'RAW');\n"
                            "end;"));
    }
    // Kept as a member because a test also opens the queue dialog on it, as a schema that has no
    // queue tables.
    TConnID System = NoConnection;
};

// The script for name myq with all other fields at their defaults. One data row replaces entries
// 11 and 12, the enqueue and dequeue lines, by index, so inserting or removing a line above them
// means changing those indexes too.
const QStringList DefaultQueueScript{
    "begin",
    "  dbms_aqadm.create_queue (",
    "    queue_name => '\"DEMO\".\"MYQ\"'",
    "   ,queue_table => '\"DEMO\".\"QD_OTHER_QT\"'",
    "   ,queue_type => dbms_aqadm.normal_queue",
    "   ,retry_delay => 0",
    "   ,retention_time => 0",
    "   ,auto_commit => true);",
    "",
    "  dbms_aqadm.start_queue (",
    "    queue_name => '\"DEMO\".\"MYQ\"'",
    "   ,enqueue => true",
    "   ,dequeue => true);",
    "end;",
    "/",
};

} // namespace

// QTest::addColumn and QFETCH pass the structs through QVariant, which needs them declared as
// metatypes. The macro has to stand at global scope, after the complete types, hence its place
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TLinkFields)
Q_DECLARE_METATYPE(TQueueFields)

class tst_ToolLinkQueueDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row.
    // Renaming one of a pair without the other breaks the link.
    void link_script_follows_the_fields_data();
    void link_script_follows_the_fields();
    void connect_and_identified_by_are_one_text_split_in_two_lines();
    void link_names_are_upper_cased_as_typed_outside_quotes();
    void link_is_made_with_the_typed_password_shown_masked();
    void queue_script_follows_the_fields_data();
    void queue_script_follows_the_fields();
    void queue_tables_of_the_schema_fill_the_list();
    void queue_is_made_and_started_as_typed_data();
    void queue_is_made_and_started_as_typed();
};

// One struct is carried from row to row, so a row states only what changes and depends on the rows
// before it. Moving or removing a row can alter the later ones up to the next f = {}.
void tst_ToolLinkQueueDialogs::link_script_follows_the_fields_data()
{
    QTest::addColumn<TLinkFields>("fields");
    QTest::addColumn<QString>("script"); // a refused build gives its message in angle brackets
    TLinkFields f;
    f.Name = "remote";
    f.Public = true;
    f.Using = "ORCL";
    QTest::newRow("public, current user, system authentication")
        << f << "CREATE PUBLIC DATABASE LINK REMOTE\n  CONNECT TO CURRENT_USER\n  USING 'ORCL';";
    // Public is still true from the row above, so this row also fixes the word order: SHARED comes
    // before PUBLIC.
    f.Shared = true;
    QTest::newRow("shared and public")
        << f << "CREATE SHARED PUBLIC DATABASE LINK REMOTE\n  CONNECT TO CURRENT_USER\n  USING 'ORCL';";
    f = {};
    f.Name = "remote";
    f.User = "scott";
    f.Password = "Tiger 2";
    f.Using = "ORCL";
    // The password keeps its case and is written between double quotes.
    QTest::newRow("specific user")
        << f << "CREATE DATABASE LINK REMOTE\n  CONNECT TO SCOTT\n  IDENTIFIED BY \"Tiger 2\"\n"
                "  USING 'ORCL';";
    // Builds on the previous row: user scott and password "Tiger 2" stay set, so both IDENTIFIED
    // BY clauses appear in one statement. The name typed in double quotes keeps its mixed case.
    f.AuthUser = "\"OsUser\"";
    f.AuthPassword = "os pw";
    f.Shared = true;
    // A name and a password, as after CONNECT TO, not string literals.
    QTest::newRow("authenticated as an OS user")
        << f << "CREATE SHARED DATABASE LINK REMOTE\n  CONNECT TO SCOTT\n  IDENTIFIED BY \"Tiger 2\"\n"
                "  AUTHENTICATED BY \"OsUser\" IDENTIFIED BY \"os pw\"\n  USING 'ORCL';";
    f = {};
    f.Name = "sales.example.com";
    f.Using = "host:1521/o'rcl";
    QTest::newRow("domain name, quote in the connect string")
        << f << "CREATE DATABASE LINK SALES.EXAMPLE.COM\n  CONNECT TO CURRENT_USER\n"
                "  USING 'host:1521/o''rcl';";
    f.Name = "\"Mixed\"";
    // An empty connect string does not drop the clause: USING '' is still written.
    f.Using = QString();
    QTest::newRow("quoted name, empty connect string")
        << f << "CREATE DATABASE LINK \"Mixed\"\n  CONNECT TO CURRENT_USER\n  USING '';";
    f.Name = "remote";
    f.User = "scott";
    f.Password = "ti\"ger";
    QTest::newRow("double quote in the password")
        << f << "<An Oracle password cannot contain a double quote or a NUL character.>";
    f.Password = "tiger";
    // The user name is checked by the same rule as the link name, so text with blanks and a
    // semicolon is refused instead of being copied into the statement.
    f.User = "scott; drop user sys";
    QTest::newRow("user that is no name")
        << f << "<The name scott; drop user sys cannot be used: write it in double quotes, as "
                "\"scott; drop user sys\", or use letters, digits, _, $ and # only.>";
    // An empty user switches back to the current user, which leaves the link name as the only
    // wrong field.
    f.User = QString();
    f.Name = "bad link";
    QTest::newRow("link name that is no name")
        << f << "<The name bad link cannot be used: write it in double quotes, as \"bad link\", "
                "or use letters, digits, _, $ and # only.>";
    // Blanks alone count as no name and give the message for a missing name, not the one for a
    // malformed name.
    f.Name = "  ";
    QTest::newRow("no link name") << f << "<Specify a name for the database link first!>";
    f.Name = "remote";
    f.User = "scott";
    f.Password = "tiger";
    // A blank, not an empty string: an empty one would make SetLink choose system authentication,
    // where no OS user is asked for.
    f.AuthUser = " ";
    QTest::newRow("no OS user") << f << "<Specify the OS user to authenticate as first!>";
    // AuthPassword has been empty since the last f = {}, so filling in the user moves the refusal
    // on to the password.
    f.AuthUser = "os_user";
    QTest::newRow("no OS password") << f << "<Specify the password of the OS user first!>";
    // Now both passwords are missing, and the message names the remote user: the remote password
    // is checked before that of the OS user.
    f.Password = QString();
    QTest::newRow("no remote password")
        << f << "<Specify the password of the remote user first!>";
}

void tst_ToolLinkQueueDialogs::link_script_follows_the_fields()
{
    QFETCH(TLinkFields, fields);
    QFETCH(QString, script);
    TToolFixture f;
    // The expected texts have upper-case keywords, so the keyword case is set before the dialog
    // builds its script.
    TKeywordCase upper(ccUpper);
    TfrmToolNewDBLink dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    SetLink(dialog, fields);
    const QString text = ScriptText(dialog);
    // The name rule's message is matched by its start only where it is long.
    if (script.startsWith(u'<') && script.contains(QStringLiteral("cannot be used"))) {
        // Compares up to the first colon only, for example "<The name bad link cannot be used".
        QVERIFY2(text.startsWith(script.section(u':', 0, 0)), qPrintable(text));
    } else {
        QCOMPARE(text, script);
    }
}

void tst_ToolLinkQueueDialogs::connect_and_identified_by_are_one_text_split_in_two_lines()
{
    TToolFixture f;
    TKeywordCase upper(ccUpper);
    TfrmToolNewDBLink dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    SetLink(dialog, {"remote", false, false, "scott", "tiger", "", "", "ORCL"});
    QStringList texts;
    // The callback receives the statement in pieces, and the piece at index 1 holds both clauses
    // joined by a carriage return. value(1) gives an empty string if there are too few pieces, so
    // the comparison fails instead of reading out of range.
    dialog.BuildSQLStatement([&texts](const QString &Text) { texts << Text; });
    QCOMPARE(texts.value(1), QString("  CONNECT TO SCOTT\r  IDENTIFIED BY \"tiger\""));
    // The preview shows the two parts on two lines, the password masked.
    dialog.show();
    // The fields are filled before the source page is opened, and the editor is read straight
    // after, so the preview must be complete by then. Trimming drops a trailing line break that
    // would add an empty fifth line.
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    QCOMPARE(dialog.bsrPreview->CodeEditor()->text().trimmed().split(u'\n'),
             (QStringList{"CREATE DATABASE LINK REMOTE", "  CONNECT TO SCOTT",
                          "  IDENTIFIED BY ********", "  USING 'ORCL';"}));
}

void tst_ToolLinkQueueDialogs::link_names_are_upper_cased_as_typed_outside_quotes()
{
    TToolFixture f;
    TfrmToolNewDBLink dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    // Real key strokes are needed here, because the upper-casing belongs to typing. Text put in by
    // setText, as SetLink does, can stay as it is: the link made in the next test keeps the host
    // orcl in lower case.
    QTest::keyClicks(dialog.edtLinkName, QStringLiteral("sales.\"Mixed\""));
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("scott"));
    QTest::keyClicks(dialog.edtPassword, QStringLiteral("Tiger"));
    QTest::keyClicks(dialog.edtAuthUserName, QStringLiteral("osUser"));
    QTest::keyClicks(dialog.edtAuthPassword, QStringLiteral("osPw"));
    QTest::keyClicks(dialog.edtConnectString, QStringLiteral("orcl"));
    QCOMPARE(dialog.edtLinkName->text(), QString("SALES.\"Mixed\""));
    QCOMPARE(dialog.edtUserName->text(), QString("SCOTT"));
    QCOMPARE(dialog.edtConnectString->text(), QString("ORCL"));
    // Passwords and the OS user keep their case; passwords are not shown.
    QCOMPARE(dialog.edtPassword->text(), QString("Tiger"));
    QCOMPARE(dialog.edtAuthUserName->text(), QString("osUser"));
    QCOMPARE(dialog.edtAuthPassword->text(), QString("osPw"));
    QCOMPARE(dialog.edtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.edtAuthPassword->echoMode(), QLineEdit::Password);
    QVERIFY(dialog.edtLinkName->maxLength() == 30);
}

void tst_ToolLinkQueueDialogs::link_is_made_with_the_typed_password_shown_masked()
{
    TLinkQueueFixture f;
    QStringList monitored;
    // Registered before the run so that it sees the CREATE statement. The callback holds a
    // reference to the local list, and the manager in f outlives that list, so the monitor is
    // unregistered below while the list still exists.
    TSQLMonitor *monitor = f.Manager->RegisterSQLMonitor(
        f.ConnID, [&monitored](TConnID, const QStringList &SQL) { monitored << SQL; });
    TfrmToolNewDBLink dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    SetLink(dialog, {"dlg_link", false, true, "scott", "Tiger Pw", "os_user", "Os Secret", "orcl"});
    dialog.show();
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    const QString shown = dialog.bsrPreview->CodeEditor()->text();
    QVERIFY2(shown.contains("IDENTIFIED BY ********") && !shown.contains("Tiger")
                 && !shown.contains("Secret"),
             qPrintable(shown));
    CloseUnansweredMessages();
    // On failure the dialog's output and the messages nobody answered are printed, as the database
    // error may be in either.
    QVERIFY2(RunOk(dialog), qPrintable(dialog.mmoOutput->toPlainText() + UnansweredMessages().join('\n')));
    f.Manager->UnRegisterSQLMonitor(monitor);
    const QString output = dialog.mmoOutput->toPlainText();
    QVERIFY2(!output.contains("Tiger") && !output.contains("Secret"), qPrintable(output));
    const QString seen = monitored.join(u'\n');
    // Checked first because the next line only looks for absent words and would also pass if the
    // monitor had seen nothing.
    QVERIFY2(seen.contains("DATABASE LINK", Qt::CaseInsensitive), qPrintable(seen));
    QVERIFY2(!seen.contains("Tiger") && !seen.contains("Secret"), qPrintable(seen));
    // The masked text would not even parse: the link exists, so the typed passwords were run.
    QCOMPARE(f.Value(QStringLiteral("select db_link || ' ' || username || ' ' || host from "
                                    "user_db_links")),
             QString("DLG_LINK SCOTT orcl"));
    // Reads the link back from the dictionary for what user_db_links was not asked: SHARED and the
    // authenticating user. The unquoted os_user comes back as OS_USER, and a '*' would mean that
    // masked text had been run.
    const QString ddl = f.Value(
        QStringLiteral("select dbms_metadata.get_ddl('DB_LINK', 'DLG_LINK') from dual"));
    QVERIFY2(ddl.contains("CREATE SHARED DATABASE LINK \"DLG_LINK\"")
                 && ddl.contains("CONNECT TO \"SCOTT\" IDENTIFIED BY VALUES ':1'")
                 && ddl.contains("AUTHENTICATED BY \"OS_USER\"") && !ddl.contains('*'),
             qPrintable(ddl));
    // The same link once more, with the same password: refused as a duplicate, not as bad text.
    TfrmToolNewDBLink again(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    SetLink(again, {"dlg_link", false, true, "scott", "Tiger Pw", "os_user", "Os Secret", "orcl"});
    again.show();
    // Must exist before RunOk, which would otherwise meet a message with no answer prepared.
    TMessageAnswers answers(QStringLiteral("btnNo"));
    QVERIFY(!RunOk(again));
    QVERIFY2(again.mmoOutput->toPlainText().contains("ORA-02011"),
             qPrintable(again.mmoOutput->toPlainText()));
}

// As with the links, q is carried from row to row. A refused build is a list of one entry starting
// with '<', and the test compares only the beginning of the message with it.
void tst_ToolLinkQueueDialogs::queue_script_follows_the_fields_data()
{
    QTest::addColumn<TQueueFields>("fields");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("script"); // a refused build gives its message in angle brackets
    TQueueFields q;
    // The unquoted name is upper-cased and then written with its schema in double quotes inside a
    // string literal: myq becomes '"DEMO"."MYQ"'.
    q.Name = "myq";
    QTest::newRow("defaults: no max_retries, delay and retention 0")
        << q << "QD_OTHER_QT" << DefaultQueueScript;
    q.Enqueue = false;
    q.Dequeue = false;
    QStringList script = DefaultQueueScript;
    script[11] = "   ,enqueue => false";
    script[12] = "   ,dequeue => false);";
    QTest::newRow("not started still calls start_queue") << q << "QD_OTHER_QT" << script;
    // Restores the member defaults, not blanks: Enqueue and Dequeue, false in the last row, are
    // true again, as the expected start_queue call shows.
    q = {};
    q.Name = "\"my queue\"";
    q.Type = "EXCEPTION_QUEUE";
    // The blanks around the number are dropped, giving max_retries => 5.
    q.MaxRetries = " 5 ";
    // Empty leaves the retry_delay line out altogether, where the default "0" writes it.
    q.RetryDelay = "";
    q.Retention = "60";
    q.Comment = "it's mine";
    // dependency_tracking is written only when it is on, as the default script lacks it, whereas
    // auto_commit is written with either value.
    q.Tracking = true;
    q.AutoCommit = false;
    QTest::newRow("every option, quoted name, quote in the comment")
        << q << "QD_QT"
        << QStringList{"begin",
                       "  dbms_aqadm.create_queue (",
                       "    queue_name => '\"DEMO\".\"my queue\"'",
                       "   ,queue_table => '\"DEMO\".\"QD_QT\"'",
                       "   ,queue_type => dbms_aqadm.exception_queue",
                       "   ,max_retries => 5",
                       "   ,retention_time => 60",
                       "   ,dependency_tracking => true",
                       "   ,comment => 'it''s mine'",
                       "   ,auto_commit => false);",
                       "",
                       "  dbms_aqadm.start_queue (",
                       "    queue_name => '\"DEMO\".\"my queue\"'",
                       "   ,enqueue => true",
                       "   ,dequeue => true);",
                       "end;",
                       "/"};
    q = {};
    q.Name = "myq";
    // Numbers stand unquoted in the script, so the whole field has to be a number; starting with a
    // 5 is not enough.
    q.MaxRetries = "5); execute immediate 'drop table x'; --";
    QTest::newRow("max retries that is no number")
        << q << "QD_QT"
        << QStringList{"<Maximum retries must be a whole number: \"5); execute immediate 'drop "
                       "table x'; --\" is not.>"};
    // Each wrong field is put right before the next is spoiled, so a row has a single reason to be
    // refused.
    q.MaxRetries = "";
    q.RetryDelay = "1.5";
    QTest::newRow("retry delay that is no whole number")
        << q << "QD_QT" << QStringList{"<Retry delay must be a whole number: \"1.5\" is not.>"};
    q.RetryDelay = "0";
    q.Retention = "x";
    QTest::newRow("retention that is no number")
        << q << "QD_QT" << QStringList{"<Retention time must be a whole number: \"x\" is not.>"};
    q.Retention = "0";
    // Only the start of the name rule's message is given, which is enough for the comparison by
    // beginning.
    q.Name = "my'q";
    QTest::newRow("queue name that is no name") << q << "QD_QT" << QStringList{"<The name my'q"};
    q.Name = "";
    QTest::newRow("no queue name") << q << "QD_QT"
                                   << QStringList{"<Specify a name for the new queue!>"};
}

void tst_ToolLinkQueueDialogs::queue_script_follows_the_fields()
{
    QFETCH(TQueueFields, fields);
    QFETCH(QString, table);
    QFETCH(QStringList, script);
    TLinkQueueFixture f;
    TfrmToolNewQueue dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    dialog.cbxQueueTable->setCurrentText(table);
    // Confirms that the table was in the list: setCurrentText on a list that cannot be edited
    // changes nothing when the text is missing.
    QCOMPARE(dialog.cbxQueueTable->currentText(), table);
    SetQueue(dialog, fields);
    const QString text = ScriptText(dialog);
    if (script.size() == 1 && script[0].startsWith(u'<')) {
        QVERIFY2(text.startsWith(script[0]), qPrintable(text));
    } else {
        QCOMPARE(text.split(u'\n'), script);
    }
}

void tst_ToolLinkQueueDialogs::queue_tables_of_the_schema_fill_the_list()
{
    TLinkQueueFixture f;
    TfrmToolNewQueue dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    QStringList tables;
    for (int i = 0; i < dialog.cbxQueueTable->count(); ++i) {
        tables << dialog.cbxQueueTable->itemText(i);
    }
    // The names come sorted, not in the order of creation, in which QD_QT was first. The first
    // entry is preselected.
    QCOMPARE(tables, (QStringList{"QD_OTHER_QT", "QD_QT"}));
    QCOMPARE(dialog.cbxQueueTable->currentIndex(), 0);
    QCOMPARE(dialog.cbxQueueType->currentText(), QString("NORMAL_QUEUE"));
    QCOMPARE(dialog.edtRetryDelay->text(), QString("0"));
    QVERIFY(dialog.chkAutoCommit->isChecked() && !dialog.chkDependencyTracking->isChecked());

    // A schema without queue tables: an empty list, and the preview and OK stop with the message.
    TMessageAnswers answers;
    TfrmToolNewQueue empty(nullptr, f.System, QStringLiteral("SYSTEM"), QString());
    QCOMPARE(empty.cbxQueueTable->count(), 0);
    empty.edtQueueName->setText(QStringLiteral("q"));
    // Building alone returns the message in brackets. No message box appears at this point, since
    // answers is already collecting and ends up with the single text from RunOk.
    QCOMPARE(ScriptText(empty), QString("<Specify the queue table for the new queue!>"));
    empty.show();
    QVERIFY(!RunOk(empty));
    // A refused OK leaves the dialog open, so the fields can be corrected.
    QVERIFY(empty.isVisible());
    QCOMPARE(answers.Texts, QStringList{"Specify the queue table for the new queue!"});
}

// The name column is the name as the dictionary stores it: upper case for dlg_q, and without the
// double quotes but with its case kept for "dlg q".
void tst_ToolLinkQueueDialogs::queue_is_made_and_started_as_typed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");
    QTest::newRow("plain name") << "dlg_q" << "DLG_Q" << "";
    QTest::newRow("quoted name with a blank, quote in the comment")
        << "\"dlg q\"" << "dlg q" << "Bob's queue";
}

void tst_ToolLinkQueueDialogs::queue_is_made_and_started_as_typed()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    TLinkQueueFixture f;
    TfrmToolNewQueue dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    // QD_QT is not the preselected entry, so finding it in user_queues shows that the choice was
    // used.
    dialog.cbxQueueTable->setCurrentText(QStringLiteral("QD_QT"));
    TQueueFields q;
    q.Name = typed;
    q.Comment = comment;
    q.MaxRetries = "3";
    SetQueue(dialog, q);
    dialog.show();
    CloseUnansweredMessages();
    QVERIFY2(RunOk(dialog), qPrintable(dialog.mmoOutput->toPlainText()
                                       + UnansweredMessages().join(u'\n')));
    // Joins the columns into one text, such as QD_QT|3|YESYES|Bob's queue. An empty comment is
    // null in Oracle and adds nothing, so the plain row ends at the last bar. The name goes in as
    // a quoted literal because it may hold blanks.
    QCOMPARE(f.Value(QStringLiteral("select queue_table || '|' || max_retries || '|' || "
                                    "trim(enqueue_enabled) || trim(dequeue_enabled) || '|' || user_comment "
                                    "from user_queues where name = %1")
                         .arg(QuoteSQLLiteral(name))),
             QStringLiteral("QD_QT|3|YESYES|") + comment);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
BRENVO_TEST(tst_ToolLinkQueueDialogs)
#include "tst_ToolLinkQueueDialogs.moc"
