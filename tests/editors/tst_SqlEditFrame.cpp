#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "core/XMLSettingsLoader.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/ParametersDialog.h"
#include "editors/SqlEditFrame.h"
#include "editors/StatementHistory.h"
#include "language/TextPositions.h"
#include "results/GridNavigator.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QClipboard>
#include <QApplication>
#include <QTest>

namespace
{

// Records what the tables-and-columns picker was asked to show.
class TTestPicker : public TColumnPickerSeam
{
public:
    void DescribeTable(TfreStandardFileEdit *, TConnID ConnID, const QString &Table) override
    {
        Shown.append(QString::number(ConnID) + ":" + Table);
    }
    static inline QStringList Shown;
};

// A fresh database with a small table T, an Oracle manager logged in to it, the program's bind
// registry and one SQL editor tab on the connection.
class TSqlFrameFixture
{
public:
    TSqlFrameFixture()
    {
        ParameterManager = &Params;
        Db.Exec("create table t (n number, s varchar2(10))");
        Db.Exec("insert into t values (1, 'a')");
        Db.Exec("insert into t values (2, 'b')");
        Db.Exec("insert into t values (3, 'c')");
        Db.Manager->CommitTransaction(Db.ConnID);
        Frame = std::make_unique<TfreSQLEdit>();
        Frame->resize(900, 700);
        Frame->show();
        Frame->SetConnection(Db.ConnID);
    }
    ~TSqlFrameFixture()
    {
        TDialogManager::SetModalHook({});
        Frame.reset();
        ParameterManager = nullptr;
    }
    QsciScintilla *Editor() const { return Frame->findChild<QsciScintilla *>("seEditor"); }
    void SetText(const QString &text, int caretLine = 0)
    {
        Editor()->setText(text);
        Editor()->setCursorPosition(caretLine, 0);
    }
    TfreBrowserGridNavigator *Grid() const { return Frame->findChild<TfreBrowserGridNavigator *>("bgData"); }
    QString Memo(const char *name) const { return Frame->findChild<QPlainTextEdit *>(name)->toPlainText(); }
    QString Page() const { return Frame->findChild<QTabWidget *>("pcOutput")->currentWidget()->objectName(); }
    QString TopOfHistory() const { return HistoryManager().GetHistoryList("SQL")->Strings(0); }
    int CaretLine() const
    {
        int line = 0;
        int index = 0;
        Editor()->getCursorPosition(&line, &index);
        return line;
    }

    TResultsFixture Db;
    TParameterManager Params;
    std::unique_ptr<TfreSQLEdit> Frame;
};

// Answers every message box of a script run with the next of Answers and counts them.
struct TAnswers {
    QList<QMessageBox::StandardButton> Answers;
    int Asked = 0;
    void Install()
    {
        TResultsFixture::OnModal([this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box) {
                return;
            }
            ++Asked;
            box->button(Answers.isEmpty() ? QMessageBox::Yes : Answers.takeFirst())->click();
        });
    }
};

} // namespace

class tst_SqlEditFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void statement_kinds_data();
    void statement_kinds();
    void binds_are_asked_for_and_shown();
    void cancelled_binds_send_nothing();
    void oracle_error_moves_the_caret();
    void error_caret_after_non_ascii_text_data();
    void error_caret_after_non_ascii_text();
    void describe_opens_the_picker_data();
    void describe_opens_the_picker();
    void create_and_alter_need_a_semicolon();
    void stored_unit_keeps_its_semicolon();
    void create_of_a_plsql_unit_data();
    void create_of_a_plsql_unit();
    void script_sorts_output_into_the_pages();
    void script_errors_ask_what_to_do_data();
    void script_errors_ask_what_to_do();
    void script_stopped_by_whenever_exit_says_so_data();
    void script_stopped_by_whenever_exit_says_so();
    void script_stop_box_names_the_error();
    void script_syntax_error_names_its_line_data();
    void script_syntax_error_names_its_line();
    void status_bar_shows_the_last_runs_outcome_data();
    void status_bar_shows_the_last_runs_outcome();
    void script_follows_an_include_into_its_tab();
    void script_asks_for_substitution_values();
    void history_is_recalled_and_saved();
    void status_time_and_error_position_texts();
    void code_statement_round_trip_data();
    void code_statement_round_trip();
    void explain_plan_page_shows_the_plan();
};

void tst_SqlEditFrame::initTestCase()
{
    StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = false;
    TSeam<TColumnPickerSeam>::SetFactory([] { return std::make_unique<TTestPicker>(); });
    FreeEditorServices();
}

void tst_SqlEditFrame::cleanupTestCase()
{
    StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = true;
    TSeam<TColumnPickerSeam>::SetFactory({});
    FreeEditorServices();
}

void tst_SqlEditFrame::statement_kinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows"); // -1: no dataset
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<bool>("transaction");
    QTest::newRow("query") << "select n, s\nfrom t\norder by n;" << 3 << "tsData" << "Count: 3" << "" << false;
    QTest::newRow("query with WITH") << "with x as (select n from t where n > 1)\nselect * from x" << 2
                                     << "tsData" << "Count: 2" << "" << false;
    QTest::newRow("DML") << "  update t set s = 'z'\n where n < 3;" << -1 << "tsData" << "2 rows updated" << ""
                         << true;
    QTest::newRow("block with server output")
        << "begin\n  dbms_output.put_line('hello ' || 42);\nend;" << -1 << "tsDBMSOutput" << "" << "hello 42"
        << false;
}

void tst_SqlEditFrame::statement_kinds()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, page);
    QFETCH(QString, status);
    QFETCH(QString, dbms);
    QFETCH(bool, transaction);
    TSqlFrameFixture fx;
    fx.SetText("select 'other' from dual;\n\n" + text + "\n\nselect 'more' from dual;", 3);
    fx.Frame->Run();
    QVERIFY(!fx.Frame->QueryRunning());
    if (rows >= 0) {
        QVERIFY(fx.Grid()->Dataset());
        QTRY_COMPARE(fx.Grid()->Model()->rowCount(), rows);
        QCOMPARE(fx.Grid()->Model()->CellText(0, 0), QString::number(4 - rows));
    } else {
        QVERIFY(!fx.Grid()->Dataset());
    }
    QCOMPARE(fx.Page(), page);
    if (!status.isEmpty()) {
        QTRY_COMPARE(fx.Frame->StatusPanelText(4), status);
    }
    QCOMPARE(fx.Memo("mmoDBMSOutput"), dbms);
    QCOMPARE(fx.Db.Manager->HasRunningTransactions(fx.Db.ConnID), transaction);
    // The statement without its final semicolon (a block keeps it) is the newest history entry,
    // and the execute mark sits on its first line.
    QString expected = text.trimmed();
    if (!expected.startsWith("begin")) {
        expected.chop(expected.endsWith(';') ? 1 : 0);
    }
    QCOMPARE(fx.TopOfHistory(), expected);
    QCOMPARE(fx.Frame->ExecuteMarkLine(), 2);
    QVERIFY(fx.Frame->StatusPanelText(3).endsWith(" ms ") || fx.Frame->StatusPanelText(3).endsWith(" s:ms "));
    QCOMPARE(fx.Frame->GetDescriptiveCaption(), fx.Frame->LastStatement().left(40));
}

void tst_SqlEditFrame::binds_are_asked_for_and_shown()
{
    TSqlFrameFixture fx;
    fx.SetText("select :a + 1 as x, s from t where n = :A + 0");
    QStringList asked;
    TResultsFixture::OnModal([&asked](QDialog *dialog) {
        auto *params = qobject_cast<TfrmParameterDialog *>(dialog);
        QVERIFY(params);
        asked = params->ActualParameters;
        dialog->findChild<QComboBox *>("paramtype0")->setCurrentText("Integer");
        dialog->findChild<QLineEdit *>("paramvalue0")->setText("2");
        params->btnOk->click();
    });
    fx.Frame->Run();
    QCOMPARE(asked, QStringList{"A"});
    QTRY_COMPARE(fx.Grid()->Model()->rowCount(), 1);
    QCOMPARE(fx.Grid()->Model()->CellText(0, 0), QStringLiteral("3"));
    QCOMPARE(fx.Grid()->Model()->CellText(0, 1), QStringLiteral("b"));
    QCOMPARE(fx.Memo("mmoDBMSOutput"), QStringLiteral("A: '2'"));
    QCOMPARE(fx.Params.FindParameter("a")->Datatype, ptInteger);
}

void tst_SqlEditFrame::cancelled_binds_send_nothing()
{
    TSqlFrameFixture fx;
    fx.SetText("insert into t values (:v, 'x');");
    TResultsFixture::OnModal([](QDialog *dialog) { dialog->reject(); });
    fx.Frame->Run();
    QCOMPARE(fx.TopOfHistory(), QStringLiteral("insert into t values (:v, 'x')"));
    QCOMPARE(fx.Editor()->text(), QStringLiteral("insert into t values (:v, 'x');"));
    QCOMPARE(fx.Db.Value("select count(*) from t"), QStringLiteral("3"));
    QVERIFY(!fx.Db.Manager->HasRunningTransactions(fx.Db.ConnID));
}

void tst_SqlEditFrame::oracle_error_moves_the_caret()
{
    TSqlFrameFixture fx;
    fx.SetText("select 1 from dual;\n\nselect n,\n       nosuch\nfrom t", 2);
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError, fx.Frame->Run());
    QVERIFY(!fx.Frame->QueryRunning());
    int line = 0;
    int index = 0;
    fx.Editor()->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QCOMPARE(index, 7);
    // The error is the box's and the status bar's: the DBMS output page holds server output
    // only, and the grid stays empty.
    QVERIFY2(fx.Memo("mmoDBMSOutput").isEmpty(), qPrintable(fx.Memo("mmoDBMSOutput")));
    QCOMPARE(fx.Page(), QStringLiteral("tsData"));
    QVERIFY(fx.Frame->StatusPanelText(4).startsWith(QStringLiteral("ORA-00904")));
    QVERIFY(!fx.Grid()->Dataset());
    QCOMPARE(fx.TopOfHistory(), QStringLiteral("select n,\n       nosuch\nfrom t"));
}

void tst_SqlEditFrame::error_caret_after_non_ascii_text_data()
{
    // The caret must land on the first letter of bad_col.
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "select 'Mueller Strasse', bad_col from dual";
    QTest::newRow("accents") << "select 'Müller Straße', bad_col from dual";
    QTest::newRow("a character of two units")
        << QString::fromUtf8("select '\U0001D11E clef', bad_col from dual");
    QTest::newRow("second line, accents on both")
        << "select 'Ärger',\n       'é', bad_col from dual";
    QTest::newRow("after a statement above")
        << QString::fromUtf8("select 'Ä' from dual;\n\nselect '\U0001D11E',\n  'ü', bad_col\n from dual");
}

void tst_SqlEditFrame::error_caret_after_non_ascii_text()
{
    QFETCH(QString, text);
    TSqlFrameFixture fx;
    fx.SetText(text, text.count(QLatin1Char('\n')));
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError, fx.Frame->Run());
    const int caret =
        EditorToTextPos(fx.Editor(), int(fx.Editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    QCOMPARE(caret, int(text.indexOf(QLatin1String("bad_col"))));
}

void tst_SqlEditFrame::describe_opens_the_picker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: run as a statement
    QTest::newRow("desc") << "desc t" << "t";
    QTest::newRow("DESCR") << "  DESCR t;" << "t";
    QTest::newRow("describe") << "describe\tt" << "t";
    QTest::newRow("des is no command") << "des t" << "";
    QTest::newRow("describes is no command") << "describes t" << "";
    QTest::newRow("the name on the next line") << "desc\nt" << "";
}

void tst_SqlEditFrame::describe_opens_the_picker()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    TSqlFrameFixture fx;
    TTestPicker::Shown.clear();
    fx.SetText(text);
    const QString before = fx.TopOfHistory();
    if (shown.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError, fx.Frame->Run());
        QVERIFY(TTestPicker::Shown.isEmpty());
        QCOMPARE(fx.TopOfHistory(), text.trimmed());
    } else {
        fx.Frame->Run();
        QCOMPARE(TTestPicker::Shown, QStringList{QString::number(fx.Db.ConnID) + ":" + shown});
        QCOMPARE(fx.TopOfHistory(), before);
    }
}

void tst_SqlEditFrame::create_and_alter_need_a_semicolon()
{
    TSqlFrameFixture fx;
    TSQLEditorConfig *cfg = StandardEditorConfig()->SQLEditor.get();
    fx.SetText("create table x1 (n number)");
    const QString before = fx.TopOfHistory();
    try {
        fx.Frame->Run();
        QFAIL("ran without its semicolon");
    } catch (const ESqlEditError &e) {
        QCOMPARE(e.Message(), QStringLiteral("A semi-column (;) is expected at the end of this statement!"));
    }
    QVERIFY(!fx.Frame->QueryRunning());
    QCOMPARE(fx.TopOfHistory(), before);
    QCOMPARE(fx.Frame->ExecuteMarkLine(), -1);

    fx.SetText("  create table x1 (n number)"); // blanks before CREATE: not checked
    fx.Frame->Run();
    cfg->ForceSemiColon = false;
    fx.SetText("create table x2 (n number)");
    fx.Frame->Run();
    cfg->ForceSemiColon = true;
    fx.SetText("alter table x2 add (m number);");
    fx.Frame->Run();
    QCOMPARE(fx.Db.Value("select count(*) from user_tab_columns where table_name in ('X1', 'X2')"),
             QStringLiteral("3"));
}

void tst_SqlEditFrame::stored_unit_keeps_its_semicolon()
{
    TSqlFrameFixture fx;
    fx.SetText("create or replace function f1 return number is\nbegin\n  return 42;\nend;");
    fx.Frame->Run();
    QCOMPARE(fx.Db.Value("select object_type || ' ' || status from user_objects where object_name = 'F1'"),
             QStringLiteral("FUNCTION VALID"));
    QCOMPARE(fx.Db.Value("select text from user_source where name = 'F1' and line = "
                         "(select max(line) from user_source where name = 'F1')")
                 .trimmed(),
             QStringLiteral("end;"));
}

void tst_SqlEditFrame::create_of_a_plsql_unit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unit");
    QTest::newRow("function") << "create function f return number is begin return 1; end;" << true;
    QTest::newRow("or replace procedure") << "CREATE OR REPLACE PROCEDURE p IS BEGIN NULL; END;" << true;
    QTest::newRow("editionable package body") << "create or replace editionable package body k is end;" << true;
    QTest::newRow("noneditionable trigger") << "create noneditionable trigger tr before insert on t begin null; end;"
                                            << true;
    QTest::newRow("type body") << "create type body o as end;" << true;
    QTest::newRow("library") << "create library l as '/x.so';" << true;
    QTest::newRow("java") << "create or replace java source named j as class J {};" << true;
    QTest::newRow("comments before") << "/* c */ -- d\n  create\n  package k is end;" << true;
    QTest::newRow("table") << "create table p (procedure number);" << false;
    QTest::newRow("view") << "create or replace view function as select 1 x from dual;" << false;
    QTest::newRow("select") << "select 'create function' from dual;" << false;
    QTest::newRow("quoted name") << "create \"FUNCTION\" x;" << false;
}

void tst_SqlEditFrame::create_of_a_plsql_unit()
{
    QFETCH(QString, text);
    QFETCH(bool, unit);
    QCOMPARE(TfreSQLEdit::IsCreatePLSQLUnit(text), unit);
}

void tst_SqlEditFrame::script_sorts_output_into_the_pages()
{
    TSqlFrameFixture fx;
    fx.SetText("create table s1 (n number);\ninsert into s1 values (17);\nselect n from s1;\n"
               "begin\n  dbms_output.put_line('from block');\nend;\n/\n");
    QStringList defines{"X=1"};
    QAction cancel;
    fx.Frame->RunScript(&cancel, nullptr, &defines);
    QVERIFY(!fx.Frame->QueryRunning());
    QVERIFY(!cancel.isEnabled());
    const QString script = fx.Memo("mmoScriptOutput");
    QVERIFY2(script.contains("17"), qPrintable(script));
    QVERIFY2(script.contains("from block"), qPrintable(script));
    QVERIFY2(!script.contains("insert into s1"), qPrintable(script)); // SQL echo is off
    QCOMPARE(fx.Memo("mmoDBMSOutput"), QStringLiteral("from block"));
    QCOMPARE(fx.Page(), QStringLiteral("tsScriptOutput"));
    QCOMPARE(fx.Frame->LastFunctionFeedback(), QStringLiteral("Script executed with 0 error(s)."));
    QCOMPARE(defines, QStringList{"X=1"});

    // An empty editor runs nothing and leaves the pages cleared.
    fx.SetText("");
    fx.Frame->RunScript(nullptr, nullptr, nullptr);
    QCOMPARE(fx.Memo("mmoScriptOutput"), QString());
    QCOMPARE(fx.Memo("mmoDBMSOutput"), QString());
}

void tst_SqlEditFrame::script_errors_ask_what_to_do_data()
{
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("caretLine");
    using B = QMessageBox;
    QTest::newRow("yes, yes, yes") << QList<B::StandardButton>{B::Yes, B::Yes, B::Yes} << 3
                                   << "Script executed with 3 error(s)." << -1;
    QTest::newRow("no at the first") << QList<B::StandardButton>{B::No} << 1 << "Script ABORTED with 1 error(s)."
                                     << 2;
    QTest::newRow("yes to all") << QList<B::StandardButton>{B::YesToAll} << 1 << "Script executed with 3 error(s)."
                                << -1;
}

void tst_SqlEditFrame::script_errors_ask_what_to_do()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, asked);
    QFETCH(QString, feedback);
    QFETCH(int, caretLine);
    TSqlFrameFixture fx;
    fx.SetText("insert into t values (9, 'x');\n\nselect * from nosuch1;\nselect * from nosuch2;\n"
               "select * from nosuch3;\ninsert into t values (10, 'y');\n");
    TAnswers box{answers};
    box.Install();
    fx.Frame->RunScript(nullptr, nullptr, nullptr);
    QCOMPARE(box.Asked, asked);
    QCOMPARE(fx.Frame->LastFunctionFeedback(), feedback);
    QCOMPARE(fx.Db.Value("select count(*) from t where n = 10", fx.Db.ConnID),
             caretLine < 0 ? QStringLiteral("1") : QStringLiteral("0"));
    if (caretLine >= 0) {
        QCOMPARE(fx.CaretLine(), caretLine);
        QCOMPARE(fx.Frame->ExecuteMarkLine(), caretLine);
    }
    QVERIFY(fx.Memo("mmoScriptOutput").contains("ORA-00942"));
}

void tst_SqlEditFrame::script_stopped_by_whenever_exit_says_so_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<int>("caretLine"); // on the error's position when the server gives one
    QTest::addColumn<int>("markLine");  // the failing element's first line
    using B = QMessageBox;
    QTest::newRow("missing privilege")
        << "prompt start\nwhenever sqlerror exit\ncreate user brenvo_x identified by pw;\n"
           "insert into t values (10, 'y');\n"
        << QList<B::StandardButton>{} << 0
        << "Script ABORTED with 1 error(s): WHENEVER SQLERROR EXIT stopped it on line 3." << 2
        << 2;
    QTest::newRow("after an error answered yes")
        << "select * from nosuch1;\nwhenever sqlerror exit failure rollback\n\n"
           "begin\n  no_such_proc;\nend;\n/\ninsert into t values (10, 'y');\n"
        << QList<B::StandardButton>{B::Yes} << 1
        << "Script ABORTED with 2 error(s): WHENEVER SQLERROR EXIT stopped it on line 4." << 4
        << 3;
    // %1 is a folder of the test's own; the caret follows a called file only into its own tab.
    QTest::newRow("in a called script")
        << "whenever sqlerror exit\n@%1/bad\ninsert into t values (10, 'y');\n"
        << QList<B::StandardButton>{} << 0
        << "Script ABORTED with 1 error(s): WHENEVER SQLERROR EXIT stopped it on line 3 of "
           "\"%1/bad.sql\"."
        << -1 << -1;
    QTest::newRow("a line command's error")
        << "whenever sqlerror exit\nshow nonsense\ninsert into t values (10, 'y');\n"
        << QList<B::StandardButton>{} << 0
        << "Script ABORTED with 1 error(s): WHENEVER SQLERROR EXIT stopped it on line 2." << 1
        << 1;
}

void tst_SqlEditFrame::script_stopped_by_whenever_exit_says_so()
{
    QFETCH(QString, text);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, asked);
    QFETCH(QString, feedback);
    QFETCH(int, caretLine);
    QFETCH(int, markLine);
    QTemporaryDir dir;
    {
        QFile bad(dir.filePath("bad.sql"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("prompt in bad\n\ncreate user brenvo_x identified by pw;\nprompt never\n");
    }
    TSqlFrameFixture fx;
    fx.SetText(text.contains("%1") ? text.arg(dir.path()) : text);
    TAnswers box{answers};
    box.Install();
    fx.Frame->RunScript(nullptr, nullptr, nullptr);
    QCOMPARE(box.Asked, asked);
    const QString expected = feedback.contains("%1") ? feedback.arg(dir.path()) : feedback;
    QCOMPARE(fx.Frame->LastFunctionFeedback(), expected);
    QCOMPARE(fx.Frame->StatusPanelText(4), expected);
    QVERIFY(fx.Frame->ScriptCancelled());
    // Nothing after the stop ran; the caret and the mark show the failing element.
    QCOMPARE(fx.Db.Value("select count(*) from t where n = 10", fx.Db.ConnID),
             QStringLiteral("0"));
    if (caretLine >= 0) {
        QCOMPARE(fx.CaretLine(), caretLine);
        QCOMPARE(fx.Frame->ExecuteMarkLine(), markLine);
    }
    QVERIFY(!fx.Memo("mmoScriptOutput").contains("never"));
}

void tst_SqlEditFrame::script_stop_box_names_the_error()
{
    TSqlFrameFixture fx;
    fx.SetText("whenever sqlerror exit\ncreate user brenvo_x identified by pw;\n");
    StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = true;
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TResultsFixture::OnModal([&](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown = box->text();
            icon = box->icon();
        }
    });
    fx.Frame->RunScript(nullptr, nullptr, nullptr);
    StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = false;
    QCOMPARE(shown, QStringLiteral("Script ABORTED with 1 error(s): WHENEVER SQLERROR EXIT stopped "
                                   "it on line 2.\n\nORA-01031: insufficient privileges"));
    QCOMPARE(icon, QMessageBox::Warning);
}

void tst_SqlEditFrame::script_syntax_error_names_its_line_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line"); // 1-based, as the message says
    QTest::newRow("unquoted define value")
        << "prompt one\n\ndefine pass = hr\nprompt never\n"
        << "Error in script on line 3: String value expected between ' and '!" << 3;
    QTest::newRow("unknown command")
        << "prompt one\nselect 1 from dual;\n\n\nexit\nprompt never\n"
        << "Unknown or unsupported syntax in script on line 5: \"exit\"" << 5;
    // An earlier Oracle error (answered Yes) does not take the caret from the bad line.
    QTest::newRow("after an oracle error")
        << "select nosuch from t;\nprompt one\nundefine a b\n"
        << "Error in script on line 3: Invalid syntax in UNDEFINE statement" << 3;
}

void tst_SqlEditFrame::script_syntax_error_names_its_line()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, line);
    TSqlFrameFixture fx;
    fx.SetText(text);
    TAnswers box{{QMessageBox::Yes}};
    box.Install();
    try {
        fx.Frame->RunScript(nullptr, nullptr, nullptr);
        QFAIL("no error raised");
    } catch (const EScriptError &e) {
        QCOMPARE(e.Message(), message);
        QCOMPARE(e.LineNr(), line);
    }
    QVERIFY(!fx.Frame->QueryRunning());
    QCOMPARE(fx.CaretLine(), line - 1);
    QCOMPARE(fx.Frame->ExecuteMarkLine(), line - 1);
    QCOMPARE(fx.Frame->StatusPanelText(4), message);
    QVERIFY(fx.Memo("mmoScriptOutput").contains("one"));
    QVERIFY(!fx.Memo("mmoScriptOutput").contains("never"));
}

void tst_SqlEditFrame::status_bar_shows_the_last_runs_outcome_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstStatus");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondStatus");
    QTest::newRow("block, then a failing block")
        << "begin null; end;" << "PL/SQL procedure successfully completed"
        << "begin no_such_proc; end;" << "ORA-06550: line 1, column 7:";
    QTest::newRow("update, then a failing update")
        << "update t set s = 'q' where n = 1" << "1 row updated"
        << "update t set nosuch = 1" << "ORA-00904: \"NOSUCH\": invalid identifier";
    QTest::newRow("failing block, then a block")
        << "begin no_such_proc; end;" << "ORA-06550: line 1, column 7:"
        << "begin null; end;" << "PL/SQL procedure successfully completed";
}

void tst_SqlEditFrame::status_bar_shows_the_last_runs_outcome()
{
    QFETCH(QString, first);
    QFETCH(QString, firstStatus);
    QFETCH(QString, second);
    QFETCH(QString, secondStatus);
    TSqlFrameFixture fx;
    for (const auto &[text, status] : {std::pair{first, firstStatus}, {second, secondStatus}}) {
        fx.SetText(text);
        try {
            fx.Frame->Run();
        } catch (const EBrenvoOracleError &) {
            // The error box is the application's; the status bar is checked here.
        }
        QCOMPARE(fx.Frame->StatusPanelText(4), status);
        // A later refresh (the caret moves) keeps it.
        fx.Editor()->setCursorPosition(0, 3);
        QCOMPARE(fx.Frame->StatusPanelText(4), status);
        QVERIFY2(!fx.Memo("mmoDBMSOutput").contains("ORA-"), qPrintable(fx.Memo("mmoDBMSOutput")));
    }
}

void tst_SqlEditFrame::script_follows_an_include_into_its_tab()
{
    TSqlFrameFixture fx;
    QTemporaryDir dir;
    const QString inc = dir.filePath("inc.sql");
    const QString main = dir.filePath("main.sql");
    {
        QFile f(inc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("select 'in include' as w from dual;\n");
        QFile m(main);
        QVERIFY(m.open(QIODevice::WriteOnly));
        m.write("select 'first' as w from dual;\n@inc.sql\nselect 'last' as w from dual;\n");
    }
    fx.Frame->OpenThisFile(main);
    TfreSQLEdit incTab;
    incTab.SetConnection(fx.Db.ConnID);
    QStringList shown;
    fx.Frame->OpenFile = [&](const QString &name, TfreSQLEdit *&editor, bool preserve) {
        QVERIFY(!preserve);
        shown << QFileInfo(name).fileName();
        if (QFileInfo(name) == QFileInfo(inc)) {
            if (incTab.FileName().isEmpty()) {
                incTab.OpenThisFile(name);
            }
            editor = &incTab;
        } else {
            editor = fx.Frame.get();
        }
    };
    fx.Frame->RunScript(nullptr, nullptr, nullptr);
    QCOMPARE(shown, (QStringList{"inc.sql", "main.sql"}));
    const QString own = fx.Memo("mmoScriptOutput");
    QVERIFY2(own.indexOf("first") < own.indexOf("in include") && own.indexOf("in include") < own.indexOf("last"),
             qPrintable(own));
    const QString other = incTab.findChild<QPlainTextEdit *>("mmoScriptOutput")->toPlainText();
    QVERIFY2(other.contains("in include") && !other.contains("last"), qPrintable(other));
    QCOMPARE(fx.Frame->LastFunctionFeedback(), QStringLiteral("Script executed with 0 error(s)."));
}

void tst_SqlEditFrame::script_asks_for_substitution_values()
{
    TSqlFrameFixture fx;
    fx.SetText("select '&who' as w from dual;\n");
    QStringList defines{"WHO=you"};
    QString offered;
    TResultsFixture::OnModal([&offered](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("Enter value..."));
        offered = input->textValue();
        input->setTextValue("me");
        input->accept();
    });
    fx.Frame->RunScript(nullptr, nullptr, &defines);
    QCOMPARE(offered, QStringLiteral("you"));
    QVERIFY2(fx.Memo("mmoScriptOutput").contains("me"), qPrintable(fx.Memo("mmoScriptOutput")));

    TResultsFixture::OnModal([](QDialog *dialog) { dialog->reject(); });
    fx.Frame->RunScript(nullptr, nullptr, &defines);
    QVERIFY(fx.Frame->ScriptCancelled());
    QCOMPARE(fx.Frame->LastFunctionFeedback(), QStringLiteral("Script ABORTED with 0 error(s)."));
}

void tst_SqlEditFrame::history_is_recalled_and_saved()
{
    const QString file = GetSettingsFileName(TfreSQLEdit::HistoryFileName(), false);
    {
        TSqlFrameFixture fx;
        fx.SetText("select 'first' from dual");
        fx.Frame->Run();
        fx.SetText("select 'second' from dual");
        fx.Frame->Run();
        fx.SetText("");
        TResultsFixture::OnModal([](QDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>("lbxHistory");
            QVERIFY(list);
            QCOMPARE(list->item(0)->text(), QStringLiteral("select 'second' from dual"));
            list->setCurrentRow(1);
            static_cast<TfrmHistoryDialog *>(dialog)->btnOk->click();
        });
        fx.Frame->RunHistory();
        QCOMPARE(fx.Editor()->text(), QStringLiteral("select 'first' from dual"));
    }
    // Closing the tab wrote the list.
    THistoryList saved(50);
    saved.Description = "Brenvo SQL Editor history list";
    saved.ID = "brenvosqlhistory";
    TdtmHistoryLoader().LoadFromFile(GetSettingsFileName(TfreSQLEdit::HistoryFileName(), true), saved);
    QVERIFY(saved.Count() >= 2);
    QCOMPARE(saved.Strings(0), QStringLiteral("select 'second' from dual"));
    QCOMPARE(saved.Strings(1), QStringLiteral("select 'first' from dual"));
    (void)file;
}

void tst_SqlEditFrame::status_time_and_error_position_texts()
{
    QCOMPARE(TfreSQLEdit::ExecuteTimeText(0), QStringLiteral("0 ms "));
    QCOMPARE(TfreSQLEdit::ExecuteTimeText(2345), QStringLiteral("2:345 s:ms "));
    QCOMPARE(TfreSQLEdit::ExecuteTimeText(62003), QStringLiteral("1:2:3 min:s:ms "));
    int line = 0;
    int col = 0;
    QVERIFY(TfreSQLEdit::ErrorPositionOfMessage("ORA-06550: line 3, column 7:\nPLS-00201: x", line, col));
    QCOMPARE(line, 3);
    QCOMPARE(col, 7);
    QVERIFY(TfreSQLEdit::ErrorPositionOfMessage("ORA-06550: line 5, column 1:\nx", line, col));
    QCOMPARE(col, 1);
    QVERIFY(!TfreSQLEdit::ErrorPositionOfMessage("ORA-00942: table or view does not exist", line, col));
    QVERIFY(!TfreSQLEdit::ErrorPositionOfMessage("ORA-1: a b, c", line, col));
}

void tst_SqlEditFrame::code_statement_round_trip_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Java") << int(clJava);
    QTest::newRow("C#") << int(clCSharp);
    QTest::newRow("Delphi") << int(clDelphi);
}

void tst_SqlEditFrame::code_statement_round_trip()
{
    QFETCH(int, language);
    TSqlFrameFixture fx;
    TSQLEditorConfig *cfg = StandardEditorConfig()->SQLEditor.get();
    const TEditorCodeLanguage before = cfg->CodeLanguage;
    cfg->CodeLanguage = TEditorCodeLanguage(language);
    TResultsFixture::OnModal([](QDialog *dialog) { dialog->accept(); });
    const QString sql = "select n, 'it''s \"x\"'\nfrom t;";
    fx.SetText("select 0 from dual;\n\n" + sql, 2);
    fx.Frame->MakeCodeStatement();
    const QString code = QApplication::clipboard()->text();
    QVERIFY(code != "select n, 'it''s \"x\"'\nfrom t");
    fx.SetText("select 0 from dual;\n\n" + code + "\n\nselect 9 from dual;", 2);
    fx.Frame->StripCodeStatement();
    QCOMPARE(fx.Editor()->text(), "select 0 from dual;\n\nselect n, 'it''s \"x\"'\nfrom t\n\nselect 9 from dual;");
    cfg->CodeLanguage = before;
}

void tst_SqlEditFrame::explain_plan_page_shows_the_plan()
{
    TSqlFrameFixture fx;
    fx.SetText("select * from t where n = 1;");
    auto *pages = fx.Frame->findChild<QTabWidget *>("pcOutput");
    pages->setCurrentWidget(fx.Frame->findChild<QWidget *>("tsExplainplan"));
    auto *tree = fx.Frame->findChild<QTreeWidget *>("vstExplainplan");
    QVERIFY(tree);
    QVERIFY(tree->topLevelItemCount() > 0);
    QVERIFY(!tree->topLevelItem(0)->text(0).contains("not available"));
    QCOMPARE(fx.Frame->ExecuteMarkLine(), 0);
}

BRENVO_TEST(tst_SqlEditFrame)
#include "tst_SqlEditFrame.moc"
