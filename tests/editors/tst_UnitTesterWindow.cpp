/*
 * Exercises the PL/SQL unit tester window from the outside, against a real login on an embedded
 * engine. A typical slot builds a TTesterFixture, fills groups, variables and tests through its
 * helpers, triggers the window's own actions, and then compares the model objects, the frames and
 * the tables. Dialogs opened by those actions are answered by a TDialogScript, so answers have to
 * be queued before the action is triggered. The fixture swaps process-wide pointers for the Oracle
 * manager and the bind registry, so only one may be alive at a time. Runs are synchronous for the
 * caller: when Run returns, results can be read at once.
 */
#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"

#include "core/MainForm.h"
#include "core/ModulePanelManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "dac/OraDriver.h"
#include "editors/EditorServices.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditFrame.h"
#include "editors/UnitTestFrames.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTestPackageCall.h"
#include "editors/UnitTesterWindow.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/WaitForOracle.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QIcon>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace
{

// A fresh database with a table, an Oracle manager logged in as DEMO and a unit tester window on
// that connection.
class TTesterFixture
{
public:
    // The order matters: the global pointers are set before the login, the login gives the ConnID,
    // and the panel comes last because SetConnection needs that id and the panel works through the
    // globals.
    TTesterFixture()
    {
        // So long a delay keeps the wait window out of ordinary tests. The cancel test lowers it
        // to 50, because it needs that window to appear.
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        // Kept so that the destructor can put back whatever manager was installed before this
        // fixture.
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        ParameterManager = &Registry;
        ConnID =
            Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        Exec("create table wt (n number)");
        // Several tests ask HasRunningTransactions about this connection, so the setup must leave
        // no transaction open.
        Manager.CommitTransaction(ConnID);
        // Called before the first editor is built and again after the last one is gone, so that
        // shared editor services do not pass from one fixture to the next.
        FreeEditorServices();
        Panel = std::make_unique<TfrePanelUnitTester>(nullptr, nullptr);
        Panel->SetConnection(ConnID);
        Panel->resize(900, 600);
        Panel->show();
    }
    // The editor and the panel are destroyed here by hand. Left to the member destructors they
    // would go after this body, when the global pointers they work with are already cleared.
    ~TTesterFixture()
    {
        Sql.reset();
        Panel.reset();
        FreeEditorServices();
        ParameterManager = nullptr;
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
    }
    // The parameter hides the member Sql, which is the editor tab, inside this body. The same
    // holds for Count.
    void Exec(const char *Sql) { Manager.ExecQuery(ConnID, nullptr, QString::fromUtf8(Sql)); }
    // Returns the first column of the first row as a number. It queries on ConnID, the user's own
    // session, and so also sees rows that session has not committed yet.
    qint64 Count(const char *Sql)
    {
        std::unique_ptr<TBrenvoDataset> ds(
            Manager.OpenQuery(ConnID, nullptr, QString::fromUtf8(Sql)));
        return ds->Fields(0).AsString().toLongLong();
    }
    // Adds to the model directly, without the window's name dialog, so the tree has to be told
    // through Refresh.
    TUnitTestGroup *AddGroup(const QString &Name)
    {
        TUnitTestGroup *g = Panel->Groups().Add(Name);
        Refresh();
        return g;
    }
    // The script is set on the test object and not typed in the editor. Select the test after this
    // call to have the frame show it.
    TUnitTest *AddTest(TUnitTestGroup *Group, const QString &Name, const QString &Script)
    {
        TUnitTest *t = Group->AddTest(Name);
        t->SetScript(Script);
        Refresh();
        return t;
    }
    // No Refresh here, as variables are not rows of the tree. Tests that look at a frame select
    // the group or test after adding variables. Without a Value the variable starts with an
    // invalid QVariant, which the assertion rows use as NULL.
    TUnitTestGroupVariable *AddVariable(TUnitTestGroup *Group, const QString &Name, TParamType Type,
                                        const QVariant &Value = {})
    {
        TUnitTestGroupVariable *v = Group->AddVariable(Name);
        v->SetDataType(Type);
        v->SetInitValue(Value);
        return v;
    }
    // A model reset collapses the view and drops the selection, hence the expandAll here and the
    // SelectItem that callers do afterwards.
    void Refresh()
    {
        Panel->TreeModel()->Reset();
        Panel->vstUnitTests->expandAll();
    }
    // Selects the item first, since the enabled state of the run actions depends on the selection,
    // and then picks the action by the item's dynamic type: a TUnitTest runs alone, anything else
    // runs as a group. The trigger returns when the run is over.
    void Run(TUnitTestItem *Item)
    {
        Panel->SelectItem(Item);
        QAction *action =
            dynamic_cast<TUnitTest *>(Item) ? Panel->acnRunTest : Panel->acnRunTestGroup;
        // A failed QVERIFY returns from this helper only. The calling slot goes on without a run,
        // so its later comparisons may fail as a consequence.
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    QString Caption() const { return Panel->GetPanelCaption(); }
    // A SQL editor tab on the same connection runs Statement and leaves its transaction open.
    void RunInSqlEditor(const QString &Statement)
    {
        // Built on the first call and then kept, so further statements run in the same editor tab.
        if (!Sql) {
            Sql = std::make_unique<TfreSQLEdit>();
            Sql->resize(600, 400);
            Sql->show();
            Sql->SetConnection(ConnID);
        }
        auto *text = Sql->findChild<QsciScintilla *>(QStringLiteral("seEditor"));
        QVERIFY(text);
        text->setText(Statement);
        // With the caret at the start, what Run picks up does not depend on a position left by an
        // earlier text.
        text->setCursorPosition(0, 0);
        Sql->Run();
    }

    // Declared before Manager so that it is destroyed after it: the manager holds a login on the
    // database at this path.
    TManagerTestDatabase Db;
    TOracleManager Manager;
    TParameterManager Registry;
    // Holds NoConnection until the constructor has logged in.
    TConnID ConnID = NoConnection;
    std::unique_ptr<TfrePanelUnitTester> Panel;
    // Stays null unless a test calls RunInSqlEditor.
    std::unique_ptr<TfreSQLEdit> Sql;
    TOracleManagerSeam *FSavedManager = nullptr;
};

// Finds a control by its object name and type. A wrong name ends the whole test program through
// qFatal, because QVERIFY cannot be used in a function that returns a value. Callers may therefore
// use the pointer without a check.
template <class T> T *Child(QObject *Parent, const char *Name)
{
    auto *w = Parent->findChild<T *>(QString::fromLatin1(Name));
    if (w == nullptr) {
        qFatal("no child %s", Name);
    }
    return w;
}

// Reads the text from the visible editor and not from the test object, so comparing it with
// Script() shows that both agree.
QString ScriptText(TTesterFixture &f)
{
    return f.Panel->freTestDetails->cerScript->CodeEditor()->text();
}

} // namespace

// Qt Test runs the private slots in the order declared, with init before each of them and before
// each data row. A slot whose name ends in _data only supplies rows for the slot of the same name
// without that ending.
class tst_UnitTesterWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void the_tool_offers_the_window_and_opens_unit_test_files();
    void a_failing_script_ends_failed_with_the_server_message_and_output();
    void assertions_after_a_run_data();
    void assertions_after_a_run();
    void unknown_variables_and_the_last_failure_are_reported();
    void a_group_run_shows_progress_and_carries_values();
    void a_test_leaves_no_rows_behind();
    void a_run_keeps_the_uncommitted_work_of_the_users_session();
    void a_waiting_test_can_be_cancelled_and_the_window_stays_open_meanwhile();
    void a_run_drops_the_bind_values_collected_elsewhere();
    void a_missing_script_is_reported_and_keeps_the_results();
    void tree_actions_make_move_and_delete_items();
    void variables_are_added_edited_and_deleted();
    void assertions_are_added_edited_and_deleted();
    void the_value_editor_follows_the_type();
    void scan_collects_the_bind_variables_of_the_scripts();
    void generate_package_call_appends_the_call_data();
    void generate_package_call_appends_the_call();
    void closing_asks_to_save_only_after_a_change();
    void cancelling_save_to_new_file_leaves_no_file_name();
    void a_failed_load_leaves_the_window_unchanged();
};

// When a check in init fails, Qt Test does not run the slot that would follow, so a missing driver
// is reported by name and not as a string of failed logins.
void tst_UnitTesterWindow::init()
{
    // Every test runs on the embedded engine: without its driver the program cannot log in.
    QVERIFY2(TOraDrivers::EmbeddedDriver(),
             "no embedded driver is registered in the data access layer");
}

void tst_UnitTesterWindow::the_tool_offers_the_window_and_opens_unit_test_files()
{
    TModuleUnitTester module;
    // Taken out first so that the not offered state can be seen whatever was registered earlier.
    // The registration two lines on has to stay, because opening the file below needs the panel
    // class.
    UnregisterModulePanelClass(QStringLiteral("TfrePanelUnitTester"));
    QVERIFY(!module.IsOffered());
    RegisterUnitTesterPanel();
    QVERIFY(module.IsOffered());
    QCOMPARE(module.GetPanelClass()->ClassName(), QStringLiteral("TfrePanelUnitTester"));
    QVERIFY(module.GetPanelClass()->IsConnected());
    QCOMPARE(module.GetModuleName(), QStringLiteral("PL/SQL unit tester"));
    QCOMPARE(module.GetCategory(), QStringLiteral("Development"));
    // A handed-over file opens in a unit tester window of the connection.
    TTesterFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("handed.butx"));
    {
        // The list lives only in this block. By the time the window opens the file, the group name
        // can come from nowhere but the disk.
        TUnitTestGroupList groups;
        groups.Add(QStringLiteral("Handed over"))->AddTest(QStringLiteral("t"));
        TdtmUnitTestLoader().SaveToFile(path, groups);
    }
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    // Clears the global pointer also when a QVERIFY leaves the slot early. It is declared after
    // panels and so destroyed before it, which means the pointer never refers to a dead manager.
    struct TRestore {
        ~TRestore() { ModulePanelManager = nullptr; }
    } restore;
    // The module manager is shared, so the standard modules are registered only if nothing in this
    // process has done so yet.
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleUnitTester"))) {
        RegisterStandardModules(ModuleManager());
    }
    OpenUnitTestFile(path, f.ConnID);
    auto *window = qobject_cast<TfrePanelUnitTester *>(panels.ActivePanel());
    QVERIFY(window);
    QCOMPARE(window->ConnID(), f.ConnID);
    QCOMPARE(window->FileName(), path);
    QCOMPARE(window->Groups().Get(0)->Name(), QStringLiteral("Handed over"));
    // Closes the opened window while its connection, its work area and the global panel manager
    // still exist.
    panels.CloseAllPanels();
}

void tst_UnitTesterWindow::a_failing_script_ends_failed_with_the_server_message_and_output()
{
    TTesterFixture f;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    // The line is printed before the division by zero, so the test also shows that output written
    // ahead of an error is still collected.
    TUnitTest *t = f.AddTest(g, QStringLiteral("divide"),
                             QStringLiteral("DECLARE\n  n NUMBER;\nBEGIN\n"
                                            "  DBMS_OUTPUT.PUT_LINE('before the error');\n"
                                            "  n := 1 / 0;\nEND;"));
    f.Run(t);
    QCOMPARE(t->TestResult(), trFailed);
    // Only the start is compared: ORA-01476 is Oracle's divisor is equal to zero error, and the
    // wording after the code is left open.
    QVERIFY2(t->TestOutput().startsWith(QStringLiteral("ORA-01476")), qPrintable(t->TestOutput()));
    QCOMPARE(t->DbmsOutput(), QStringList{QStringLiteral("before the error")});
    // The frame shows the results page with the run's outcome.
    TfreTesterDetailsUnitTest *frame = f.Panel->freTestDetails;
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->pnlTestStatus->text(), QStringLiteral("FAILED"));
    QCOMPARE(frame->pcTest->currentIndex(), 2);
    QCOMPARE(frame->mmoTestOutput->toPlainText(), t->TestOutput());
    QCOMPARE(frame->mmoDbmsOutput->toPlainText(), QStringLiteral("before the error"));
    // A successful run of the same test clears what the failed one left.
    t->SetScript(QStringLiteral("BEGIN DBMS_OUTPUT.PUT_LINE('fine'); END;"));
    // The script was changed on the object behind the frame's back, so the frame is given the test
    // again before the run.
    f.Panel->freTestDetails->SetTest(t);
    f.Run(t);
    QCOMPARE(t->TestResult(), trSuccess);
    QCOMPARE(t->TestOutput(), QString());
    QCOMPARE(t->DbmsOutput(), QStringList{QStringLiteral("fine")});
    QCOMPARE(frame->pnlTestStatus->text(), QStringLiteral("SUCCESS"));
}

// Each row names a variable type, the PL/SQL expression the script assigns, the operator, the
// expected value and the resulting output text. Type and operator travel as int, which Qt's meta
// type system knows without declaring the enums to it.
void tst_UnitTesterWindow::assertions_after_a_run_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("op");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("output");
    // An invalid QVariant stands for an expected NULL.
    const QVariant null;
    const QString ok; // an empty output: the test succeeds
    struct TRow {
        const char *Name;
        TParamType Type;
        const char *Value; // PL/SQL expression the script assigns
        TUnitTestAssertOperator Op;
        QVariant Expected;
        QString Output;
    };
    // The date row assigns 12:00:01, one second later than this, so it holds only if the time of
    // day takes part in the comparison.
    const QDateTime noon(QDate(2024, 5, 17), QTime(12, 0));
    // With = and <>, NULL is an ordinary value, unlike in SQL: NULL = NULL holds and 5 <> NULL
    // holds. The ordering rows with a NULL on either side fail. The pair 10 and 9 is chosen
    // because text comparison would order them the other way round, so 10 > 9 proves that integers
    // are compared as numbers. In messages a NULL is shown as empty brackets.
    const TRow rows[] = {
        {"= holds", ptInteger, "5", aoEquals, qint64(5), ok},
        {"= fails", ptInteger, "5", aoEquals, qint64(6),
         QStringLiteral("Expected variable value: [6], found: [5]")},
        {"= NULL, found 5", ptInteger, "5", aoEquals, null,
         QStringLiteral("Expected variable value: [], found: [5]")},
        {"= NULL, still NULL", ptInteger, "NULL", aoEquals, null, ok},
        {"= 5, found NULL", ptInteger, "NULL", aoEquals, qint64(5),
         QStringLiteral("Expected variable value: [5], found: []")},
        {"<> holds", ptInteger, "5", aoNotEquals, qint64(6), ok},
        {"<> fails", ptInteger, "5", aoNotEquals, qint64(5),
         QStringLiteral("Expected variable value <> [5], found: [5]")},
        {"<> NULL, found 5", ptInteger, "5", aoNotEquals, null, ok},
        {"<> NULL, found NULL", ptInteger, "NULL", aoNotEquals, null,
         QStringLiteral("Expected variable value <> [], found: []")},
        {"< holds", ptInteger, "4", aoLessThen, qint64(5), ok},
        {"< fails", ptInteger, "5", aoLessThen, qint64(5),
         QStringLiteral("Expected variable value < [5], found: [5]")},
        {"< with NULL found", ptInteger, "NULL", aoLessThen, qint64(5),
         QStringLiteral("Expected variable value < [5], found: []")},
        {"<= holds", ptInteger, "5", aoLessThenOrEqual, qint64(5), ok},
        {"<= NULL expected", ptInteger, "5", aoLessThenOrEqual, null,
         QStringLiteral("Expected variable value <= [], found: [5]")},
        {"> holds", ptInteger, "10", aoGreaterThen, qint64(9), ok},
        {"> fails", ptInteger, "9", aoGreaterThen, qint64(10),
         QStringLiteral("Expected variable value > [10], found: [9]")},
        {">= holds", ptInteger, "10", aoGreaterThenOrEqual, qint64(10), ok},
        {">= fails", ptInteger, "9", aoGreaterThenOrEqual, qint64(10),
         QStringLiteral("Expected variable value >= [10], found: [9]")},
        {"float <", ptFloat, "2.5", aoLessThen, 2.75, ok},
        {"text letter case counts", ptString, "'abc'", aoEquals, QStringLiteral("ABC"),
         QStringLiteral("Expected variable value: [ABC], found: [abc]")},
        {"text =", ptString, "'abc'", aoEquals, QStringLiteral("abc"), ok},
        {"date >", ptDate, "TO_DATE('2024-05-17 12:00:01', 'YYYY-MM-DD HH24:MI:SS')", aoGreaterThen,
         noon, ok},
    };
    // Converts the rows to Qt Test data. The row name becomes the tag under which a failure is
    // reported.
    for (const TRow &r : rows) {
        QTest::newRow(r.Name) << int(r.Type) << QString::fromLatin1(r.Value) << int(r.Op)
                              << r.Expected << r.Output;
    }
}

// Runs one row. For the row named > holds the script becomes BEGIN :v := 10; END; and the check is
// 10 > 9, so the output stays empty and the result is trSuccess.
void tst_UnitTesterWindow::assertions_after_a_run()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(int, op);
    QFETCH(QVariant, expected);
    QFETCH(QString, output);
    TTesterFixture f;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTestGroupVariable *v = f.AddVariable(g, QStringLiteral("V"), TParamType(type));
    // The bind is written :v while the variable is called V, so every row also relies on names
    // being matched without regard to case.
    TUnitTest *t =
        f.AddTest(g, QStringLiteral("T"), QStringLiteral("BEGIN\n  :v := %1;\nEND;").arg(value));
    TUnitTestAssert *a = t->AddAssert(v);
    a->SetAssertOperator(TUnitTestAssertOperator(op));
    a->SetValue(expected);
    f.Run(t);
    // The text is compared before the result, so that a mismatch shows the message and not just a
    // number.
    QCOMPARE(t->TestOutput(), output);
    // Empty output and success go together: any text in output means that the row expects a
    // failure.
    QCOMPARE(t->TestResult(), output.isEmpty() ? trSuccess : trFailed);
}

// The script turns A from 1 into 11 and leaves B at 2, so both checks fail, against 99 and 98.
// Only the message of the later check remains in the output.
void tst_UnitTesterWindow::unknown_variables_and_the_last_failure_are_reported()
{
    TTesterFixture f;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTestGroup *other = f.AddGroup(QStringLiteral("Other"));
    TUnitTestGroupVariable *a = f.AddVariable(g, QStringLiteral("A"), ptInteger, qint64(1));
    TUnitTestGroupVariable *b = f.AddVariable(g, QStringLiteral("B"), ptInteger, qint64(2));
    TUnitTestGroupVariable *foreign = f.AddVariable(other, QStringLiteral("FOREIGN"), ptString);
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("BEGIN :a := :a + 10; END;"));
    // AddAssert sets no operator here. The message expected below has the form used for =, which
    // is therefore what a new check starts with.
    t->AddAssert(a)->SetValue(qint64(99));
    t->AddAssert(b)->SetValue(qint64(98));
    f.Run(t);
    QCOMPARE(t->TestResult(), trFailed);
    QCOMPARE(t->TestOutput(), QStringLiteral("Expected variable value: [98], found: [2]"));
    // The variable belongs to the other group, so this group's run cannot resolve it. As the last
    // check, it is also the one whose message remains.
    t->AddAssert(foreign);
    f.Run(t);
    QCOMPARE(t->TestOutput(), QStringLiteral("Unknown assert variable: FOREIGN"));
    // The registry holds the group's variables with the values the run left.
    QCOMPARE(f.Registry.FindParameter(QStringLiteral("a"))->Value.toLongLong(), 11);
}

// N starts at 1, the first test makes it 10 and the second 15, each going on from the value
// before. The third expects 16 and so fails with 15 found, which gives the run a failure at its
// end.
void tst_UnitTesterWindow::a_group_run_shows_progress_and_carries_values()
{
    TTesterFixture f;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("Chain"));
    TUnitTestGroupVariable *n = f.AddVariable(g, QStringLiteral("N"), ptInteger, qint64(1));
    f.AddTest(g, QStringLiteral("first"), QStringLiteral("BEGIN :n := :n * 10; END;"));
    TUnitTest *second =
        f.AddTest(g, QStringLiteral("second"), QStringLiteral("BEGIN :n := :n + 5; END;"));
    TUnitTest *third = f.AddTest(g, QStringLiteral("third"),
                                 QStringLiteral("BEGIN DBMS_OUTPUT.PUT_LINE('n=' || :n); END;"));
    second->AddAssert(n)->SetValue(qint64(15));
    TUnitTestAssert *wrong = third->AddAssert(n);
    wrong->SetValue(qint64(16));
    QStringList progress;
    QStringList groupNames;
    // The progress window exists only during the run, so it is caught through this signal, which
    // has to be connected before Run. The locals taken by reference are still alive then, because
    // the run ends inside Run.
    QObject::connect(f.Panel.get(), &TfrePanelUnitTester::ProgressWindowMade, f.Panel.get(),
                     [&](TfrmUnitTestProgress *w) {
                         // A failure here leaves only the lambda. No progress is recorded then,
                         // and the comparison after the run fails too.
                         QCOMPARE(w->windowTitle(),
                                  QStringLiteral("Unit test group execution progress"));
                         QObject::connect(w, &TfrmUnitTestProgress::ProgressChanged, w,
                                          [&progress, &groupNames, w](const QString &text) {
                                              progress.append(text);
                                              groupNames.append(w->pnlGroup->text());
                                          });
                     });
    f.Run(g);
    // The number counts the tests finished before the current one starts, hence 0, 1 and 2 for
    // three tests, with no text for 3 of 3.
    QCOMPARE(progress,
             (QStringList{QStringLiteral("Progress (0 of 3)"), QStringLiteral("Progress (1 of 3)"),
                          QStringLiteral("Progress (2 of 3)")}));
    QCOMPARE(groupNames, QStringList(3, QStringLiteral("Chain")));
    QCOMPARE(g->GetTest(0)->TestResult(), trSuccess);
    QCOMPARE(second->TestResult(), trSuccess);
    QCOMPARE(third->TestResult(), trFailed);
    QCOMPARE(third->DbmsOutput(), QStringList{QStringLiteral("n=15")});
    QCOMPARE(third->TestOutput(), QStringLiteral("Expected variable value: [16], found: [15]"));
    // The progress window is gone, the clone of the session too.
    QVERIFY(f.Panel->findChildren<TfrmUnitTestProgress *>().isEmpty());
    QCOMPARE(f.Manager.ConnectionCount(), 1);
    // The tree's images follow the results.
    TUnitTestTreeModel *tree = f.Panel->TreeModel();
    const QModelIndex firstRow = tree->IndexOf(g->GetTest(0));
    const QModelIndex thirdRow = tree->IndexOf(third);
    QCOMPARE(tree->data(thirdRow).toString(), QStringLiteral("third"));
    // Copies of one QIcon share a cache key, so equal keys mean the same image. This compares the
    // result marks without knowing how they look.
    auto mark = [tree](const QModelIndex &i) {
        return tree->data(i, Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    QCOMPARE(mark(firstRow), mark(tree->IndexOf(second)));
    QVERIFY(mark(firstRow) != mark(thirdRow));
}

// The script counts its own two rows before it ends. That check has to pass, since otherwise the
// empty table afterwards could simply mean that nothing had been inserted.
void tst_UnitTesterWindow::a_test_leaves_no_rows_behind()
{
    TTesterFixture f;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTestGroupVariable *n = f.AddVariable(g, QStringLiteral("N"), ptInteger);
    TUnitTest *t = f.AddTest(g, QStringLiteral("insert"),
                             QStringLiteral("BEGIN\n  INSERT INTO wt VALUES (1);\n"
                                            "  INSERT INTO wt VALUES (2);\n"
                                            "  SELECT COUNT(*) INTO :n FROM wt;\nEND;"));
    t->AddAssert(n)->SetValue(qint64(2));
    f.Run(t);
    QCOMPARE(t->TestResult(), trSuccess);
    QCOMPARE(f.Count("select count(*) from wt"), 0);
    // The run must not leave a transaction on the user's connection either.
    QVERIFY(!f.Manager.HasRunningTransactions(f.ConnID));
}

// The test has to find 0 rows although the user has inserted one. The run uses a session of its
// own, which cannot see uncommitted work, and ending that session must not commit or roll back the
// user's.
void tst_UnitTesterWindow::a_run_keeps_the_uncommitted_work_of_the_users_session()
{
    TTesterFixture f;
    f.RunInSqlEditor(QStringLiteral("insert into wt values (99)"));
    QVERIFY(f.Manager.HasRunningTransactions(f.ConnID));
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTestGroupVariable *n = f.AddVariable(g, QStringLiteral("N"), ptInteger);
    TUnitTest *t = f.AddTest(g, QStringLiteral("read"),
                             QStringLiteral("BEGIN SELECT COUNT(*) INTO :n FROM wt; END;"));
    t->AddAssert(n)->SetValue(qint64(0));
    f.Run(t);
    QVERIFY2(t->TestResult() == trSuccess, qPrintable(t->TestOutput()));
    QVERIFY(f.Manager.HasRunningTransactions(f.ConnID));
    // Count reads in the user's session, where the uncommitted row is visible.
    QCOMPARE(f.Count("select count(*) from wt where n = 99"), 1);
    // Ends the transaction opened in the editor, so that the fixture is taken down without pending
    // work.
    f.Manager.RollbackTransaction(f.ConnID);
}

// The user's uncommitted insert makes the test's own insert wait on the embedded engine, which
// holds the run open for as long as needed. While it waits, a timer looks at the window from
// inside the run and then presses Cancel.
void tst_UnitTesterWindow::a_waiting_test_can_be_cancelled_and_the_window_stays_open_meanwhile()
{
    TTesterFixture f;
    TDialogScript dialogs;
    f.RunInSqlEditor(QStringLiteral("insert into wt values (99)"));
    QVERIFY(f.Manager.HasRunningTransactions(f.ConnID));
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTest *t =
        f.AddTest(g, QStringLiteral("write"), QStringLiteral("INSERT INTO wt VALUES (1)"));
    // Set only now, after the setup statements, so that the wait window appears soon for the
    // blocked insert.
    f.Manager.SetWaitWindowDelay(50);
    // All three flags start with the value that fails the test, so a wait window that never shows
    // up cannot pass unnoticed.
    bool refused = false;
    bool closeQuery = true;
    bool actionsOff = false;
    // Run does not return while the insert waits, so nothing written after it could look at the
    // window. The timer works because events are still handled during the wait.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *wait = qobject_cast<TfrmWaitForOracle *>(w);
            if (wait == nullptr || !wait->isVisible()) {
                continue;
            }
            // Stopped before anything else: the close checks can open message boxes, whose event
            // loops would let the timer fire again and enter this code a second time.
            poll.stop();
            actionsOff =
                !f.Panel->acnRunTest->isEnabled() && !f.Panel->acnLoadFromFile->isEnabled() &&
                !f.Panel->acnDeleteTestGroup->isEnabled() && !f.Panel->freTestDetails->isEnabled();
            // Both close paths are tried before Cancel is clicked, because they are meant to be
            // refused only while the run is still going.
            refused = f.Panel->RefuseCloseWhileRunning();
            closeQuery = f.Panel->CloseQuery();
            wait->btnCancel->click();
            return;
        }
    });
    poll.start();
    f.Run(t);
    // Covers the case in which the wait window was never found and the timer is still running.
    poll.stop();
    QVERIFY(refused);
    QVERIFY(!closeQuery);
    QVERIFY(actionsOff);
    QVERIFY2(!dialogs.Seen().isEmpty() &&
                 dialogs.Seen().constFirst().startsWith(QStringLiteral("A unit test run is still")),
             qPrintable(dialogs.Seen().join(u'|')));
    QCOMPARE(t->TestResult(), trFailed);
    // ORA-01013 is Oracle's error for an operation cancelled by the user, so the run ended through
    // the button and not through some other failure.
    QVERIFY2(t->TestOutput().contains(QStringLiteral("ORA-01013")), qPrintable(t->TestOutput()));
    // The user's row is still there in the user's session, and the window may close now.
    QCOMPARE(f.Count("select count(*) from wt where n = 99"), 1);
    QCOMPARE(f.Count("select count(*) from wt where n = 1"), 0);
    f.Manager.RollbackTransaction(f.ConnID);
    QVERIFY(f.Panel->acnRunTest->isEnabled());
    QVERIFY(!f.Panel->RefuseCloseWhileRunning());
    // The group was never saved, so closing now leads to the ordinary question about saving, and
    // No lets the window go.
    dialogs.Answer(QMessageBox::No);
    QVERIFY(f.Panel->CloseQuery());
}

// A run replaces the contents of the shared registry with the variables of its group. A value
// collected by a SQL editor must be gone afterwards, leaving a count of 1.
void tst_UnitTesterWindow::a_run_drops_the_bind_values_collected_elsewhere()
{
    TTesterFixture f;
    TParameter *collected = f.Registry.AddParameter();
    collected->Name = QStringLiteral("FROM_EDITOR");
    collected->Datatype = ptString;
    collected->Value = QStringLiteral("x");
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    f.AddVariable(g, QStringLiteral("MINE"), ptString, QStringLiteral("m"));
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("BEGIN NULL; END;"));
    f.Run(t);
    QCOMPARE(f.Registry.FindParameter(QStringLiteral("FROM_EDITOR")), nullptr);
    // The lookup ignores case: the variable is called MINE.
    QVERIFY(f.Registry.FindParameter(QStringLiteral("mine")));
    QCOMPARE(f.Registry.ParamCount(), 1);
}

// A script of blanks and line breaks counts as missing. The action is still enabled for it, and
// the message comes when it is triggered.
void tst_UnitTesterWindow::a_missing_script_is_reported_and_keeps_the_results()
{
    TTesterFixture f;
    TDialogScript dialogs;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTest *t = f.AddTest(g, QStringLiteral("empty"), QStringLiteral("   \n"));
    // An earlier outcome is planted here, so that a run which clears the results before looking at
    // the script would be noticed.
    t->SetTestResult(trSuccess);
    t->SetTestOutput(QStringLiteral("earlier"));
    f.Run(t);
    QCOMPARE(dialogs.Seen(),
             QStringList{QStringLiteral("No script has been specified for test \"empty\"")});
    QCOMPARE(t->TestResult(), trSuccess);
    QCOMPARE(t->TestOutput(), QStringLiteral("earlier"));
}

void tst_UnitTesterWindow::tree_actions_make_move_and_delete_items()
{
    TTesterFixture f;
    TDialogScript dialogs;
    // Builds an answer for the name dialog. The name is captured by value, because the returned
    // function is called later, when the dialog opens and the argument no longer exists.
    auto typeName = [](const QString &Name) {
        return [Name](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            QVERIFY(input);
            input->setTextValue(Name);
            input->accept();
        };
    };
    // With nothing selected there is no group that could take a new test.
    QVERIFY(!f.Panel->acnNewTest->isEnabled());
    dialogs.Then(typeName(QStringLiteral("Group one")));
    f.Panel->acnNewTestGroup->trigger();
    QCOMPARE(f.Panel->Groups().Count(), 1);
    TUnitTestGroup *g = f.Panel->Groups().Get(0);
    QCOMPARE(f.Panel->SelectedItem(), g);
    QVERIFY(f.Panel->freGroupDetails->isVisible());
    QVERIFY(!f.Panel->freTestDetails->isVisible());
    QCOMPARE(f.Panel->freGroupDetails->edtGroupName->text(), QStringLiteral("Group one"));
    // A cancelled or empty name makes nothing.
    dialogs.Cancel();
    f.Panel->acnNewTest->trigger();
    QCOMPARE(g->TestCount(), 0);
    for (const char *name : {"a", "b", "c"}) {
        // A new test becomes the selected item, so the group is selected again before each one.
        f.Panel->SelectItem(g);
        dialogs.Then(typeName(QString::fromLatin1(name)));
        f.Panel->acnNewTest->trigger();
    }
    // Five dialogs: one for the group, the cancelled one, and one each for a, b and c.
    QCOMPARE(dialogs.Seen(),
             (QStringList{QStringLiteral("Create new group"), QStringLiteral("Create new test"),
                          QStringLiteral("Create new test"), QStringLiteral("Create new test"),
                          QStringLiteral("Create new test")}));
    QCOMPARE(g->TestCount(), 3);
    // c was made last and stands at the end, so it can move up but not down. The two moves give a,
    // c, b and then c, a, b, where the limits are reversed.
    TUnitTest *c = g->GetTest(2);
    QCOMPARE(f.Panel->SelectedItem(), c);
    QVERIFY(f.Panel->freTestDetails->isVisible());
    QVERIFY(!f.Panel->acnMoveTestDown->isEnabled());
    QVERIFY(f.Panel->acnMoveTestUp->isEnabled());
    f.Panel->acnMoveTestUp->trigger();
    f.Panel->acnMoveTestUp->trigger();
    QCOMPARE(g->GetTest(0), c);
    QCOMPARE(f.Panel->SelectedItem(), c);
    QVERIFY(!f.Panel->acnMoveTestUp->isEnabled());
    // The tree must show the same new order as the model. The first two rows are enough to tell c,
    // a, b from a, c, b.
    const QModelIndex groupRow = f.Panel->TreeModel()->IndexOf(g);
    QCOMPARE(f.Panel->TreeModel()->index(0, 0, groupRow).data().toString(), QStringLiteral("c"));
    QCOMPARE(f.Panel->TreeModel()->index(1, 0, groupRow).data().toString(), QStringLiteral("a"));
    // Deleting asks first.
    dialogs.Answer(QMessageBox::No);
    f.Panel->acnDeleteTest->trigger();
    QCOMPARE(g->TestCount(), 3);
    dialogs.Answer(QMessageBox::Yes);
    f.Panel->acnDeleteTest->trigger();
    QCOMPARE(g->TestCount(), 2);
    QCOMPARE(dialogs.Seen().last(),
             QStringLiteral("Are you sure you want to delete this unit test?"));
    // Deleting a saved group still counts as a change of the file.
    QTemporaryDir dir;
    QVERIFY(f.Panel->SaveUnitTests(dir.filePath(QStringLiteral("t.butx"))));
    // Saving clears the change flag, which is what gives the check after the group's deletion its
    // meaning: an empty list alone is not the same as an unchanged one.
    QVERIFY(!f.Panel->IsModified());
    f.Panel->SelectItem(g);
    dialogs.Answer(QMessageBox::Yes);
    f.Panel->acnDeleteTestGroup->trigger();
    QCOMPARE(f.Panel->Groups().Count(), 0);
    QCOMPARE(dialogs.Seen().last(),
             QStringLiteral("Are you sure you want to delete this test group?"));
    QVERIFY(f.Panel->IsModified());
    QVERIFY(!f.Panel->freGroupDetails->isVisible());
}

void tst_UnitTesterWindow::variables_are_added_edited_and_deleted()
{
    TTesterFixture f;
    TDialogScript dialogs;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    f.Panel->SelectItem(g);
    TfreTesterDetailsTestGroup *frame = f.Panel->freGroupDetails;
    // The function runs while the click below is still waiting for the dialog, so it has to be
    // queued first. The dialog must offer String as the type before anything has been chosen.
    dialogs.Then([](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit variable"));
        QCOMPARE(Child<QComboBox>(d, "cbxDataType")->currentText(), QStringLiteral("String"));
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("COUNTER"));
        Child<QComboBox>(d, "cbxDataType")->setCurrentText(QStringLiteral("Integer"));
        // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. It
        // comes back unchanged only if the value stays a 64-bit integer all the way.
        Child<QLineEdit>(d, "setInteger")->setText(QStringLiteral("9007199254740993"));
        d->accept();
    });
    frame->btnAdd->click();
    QCOMPARE(g->VariableCount(), 1);
    // The same object is used again after the edit, which shows that editing changes the variable
    // in place and does not replace it.
    TUnitTestGroupVariable *v = g->GetVariable(0);
    QCOMPARE(v->Name(), QStringLiteral("COUNTER"));
    QCOMPARE(v->DataType(), ptInteger);
    QCOMPARE(v->InitValue(), QVariant(qint64(9007199254740993LL)));
    QTreeWidgetItem *row = frame->lvwVariables->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("COUNTER"));
    QCOMPARE(row->text(1), QStringLiteral("Integer"));
    QCOMPARE(row->text(2), QStringLiteral("9007199254740993"));
    // Edit shows the variable and stores the changes.
    frame->lvwVariables->setCurrentItem(row);
    dialogs.Then([](QDialog *d) {
        QCOMPARE(Child<QLineEdit>(d, "edtName")->text(), QStringLiteral("COUNTER"));
        QCOMPARE(Child<QLineEdit>(d, "setInteger")->text(), QStringLiteral("9007199254740993"));
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("FLAG"));
        Child<QComboBox>(d, "cbxDataType")->setCurrentText(QStringLiteral("Boolean"));
        Child<QCheckBox>(d, "chkBoolean")->setChecked(true);
        d->accept();
    });
    frame->btnEdit->click();
    QCOMPARE(v->Name(), QStringLiteral("FLAG"));
    QCOMPARE(v->DataType(), ptBoolean);
    QCOMPARE(v->InitValue(), QVariant(true));
    QCOMPARE(frame->lvwVariables->topLevelItem(0)->text(2), QStringLiteral("TRUE"));
    // Delete asks and takes the variable's checks with it.
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("null;"));
    t->AddAssert(v);
    // AddTest has refreshed the tree, so the group is selected again to bring its frame back.
    f.Panel->SelectItem(g);
    frame->lvwVariables->setCurrentItem(frame->lvwVariables->topLevelItem(0));
    dialogs.Answer(QMessageBox::Yes);
    frame->btnDelete->click();
    QCOMPARE(dialogs.Seen().last(), QStringLiteral("Do you want to delete this variable?"));
    QCOMPARE(g->VariableCount(), 0);
    // A check refers to its variable by pointer, so it may not outlive the variable.
    QCOMPARE(t->AssertCount(), 0);
    QCOMPARE(frame->lvwVariables->topLevelItemCount(), 0);
}

void tst_UnitTesterWindow::assertions_are_added_edited_and_deleted()
{
    TTesterFixture f;
    TDialogScript dialogs;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    f.AddVariable(g, QStringLiteral("NAME"), ptString);
    TUnitTestGroupVariable *when = f.AddVariable(g, QStringLiteral("WHEN"), ptDate);
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("null;"));
    f.Panel->SelectItem(t);
    TfreTesterDetailsUnitTest *frame = f.Panel->freTestDetails;
    const QDateTime noon(QDate(2030, 6, 1), QTime(12, 0));
    // The operator list has six entries, of which the second and the last are compared by text.
    // noon is captured by reference, which works because the dialog runs before this slot ends.
    dialogs.Then([&noon](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit assertion"));
        auto *ops = Child<QComboBox>(d, "cbxOperator");
        QCOMPARE(ops->count(), 6);
        QCOMPARE(ops->itemText(1), QStringLiteral("<>"));
        QCOMPARE(ops->itemText(5), QStringLiteral(">="));
        // The variable is chosen before the value is entered, since choosing it decides which
        // value control is used: WHEN is a date and brings up the date control.
        Child<QComboBox>(d, "cbxVariable")->setCurrentText(QStringLiteral("WHEN"));
        // The value editor takes the variable's type.
        QVERIFY(Child<QDateTimeEdit>(d, "dtrDateTime")->isVisibleTo(d));
        Child<QDateTimeEdit>(d, "dtrDateTime")->setDateTime(noon);
        // Index 3 is <=, as the stored operator and the list text show after the dialog has
        // closed.
        ops->setCurrentIndex(3);
        Child<QLineEdit>(d, "edtAssertionText")->setText(QStringLiteral("not later"));
        d->accept();
    });
    frame->btnAdd->click();
    QCOMPARE(t->AssertCount(), 1);
    TUnitTestAssert *a = t->GetAssert(0);
    QCOMPARE(a->Variable(), when);
    QCOMPARE(a->AssertOperator(), aoLessThenOrEqual);
    QCOMPARE(a->Value(), QVariant(noon));
    QCOMPARE(a->AssertText(), QStringLiteral("not later"));
    QCOMPARE(frame->lvwAsserts->topLevelItem(0)->text(1), QStringLiteral("<="));
    // Without a variable nothing is added.
    dialogs.Then([](QDialog *d) { d->accept(); });
    frame->btnAdd->click();
    QCOMPARE(t->AssertCount(), 1);
    // Edit shows the check and stores the changes.
    frame->lvwAsserts->setCurrentItem(frame->lvwAsserts->topLevelItem(0));
    dialogs.Then([](QDialog *d) {
        QCOMPARE(Child<QComboBox>(d, "cbxVariable")->currentText(), QStringLiteral("WHEN"));
        QCOMPARE(Child<QComboBox>(d, "cbxOperator")->currentText(), QStringLiteral("<="));
        QCOMPARE(Child<QLineEdit>(d, "edtAssertionText")->text(), QStringLiteral("not later"));
        // Changing from WHEN to NAME swaps the date control for the text control, so the variable
        // again has to be set before the text.
        Child<QComboBox>(d, "cbxVariable")->setCurrentText(QStringLiteral("NAME"));
        Child<QLineEdit>(d, "edtText")->setText(QStringLiteral("Ann"));
        Child<QComboBox>(d, "cbxOperator")->setCurrentIndex(1);
        d->accept();
    });
    frame->btnEdit->click();
    QCOMPARE(a->Variable()->Name(), QStringLiteral("NAME"));
    QCOMPARE(a->AssertOperator(), aoNotEquals);
    QCOMPARE(a->Value(), QVariant(QStringLiteral("Ann")));
    QCOMPARE(frame->lvwAsserts->topLevelItem(0)->text(2), QStringLiteral("Ann"));
    frame->lvwAsserts->setCurrentItem(frame->lvwAsserts->topLevelItem(0));
    dialogs.Answer(QMessageBox::Yes);
    frame->btnDelete->click();
    QCOMPARE(dialogs.Seen().last(), QStringLiteral("Do you want to delete this check?"));
    QCOMPARE(t->AssertCount(), 0);
    QCOMPARE(frame->lvwAsserts->topLevelItemCount(), 0);
}

// Works on the dialog alone, without a database or a window. Changing the type combo drives the
// value editor inside it.
void tst_UnitTesterWindow::the_value_editor_follows_the_type()
{
    TfrmUnitTestVariableEditDialog dialog;
    TfreParamValueEditor *editor = dialog.pvrValue;
    dialog.cbxDataType->setCurrentText(QStringLiteral("Integer"));
    // The dialog is never shown, so isVisible would be false for all controls. isVisibleTo tells
    // whether the control would be visible if the dialog were.
    QVERIFY(editor->setInteger->isVisibleTo(&dialog));
    QVERIFY(!editor->edtText->isVisibleTo(&dialog));
    // One above the lowest 64-bit value, which cannot itself be written as a negated literal in
    // C++.
    editor->setInteger->setText(QStringLiteral("-9223372036854775807"));
    QCOMPARE(editor->GetValue(), QVariant(qint64(-9223372036854775807LL)));
    // A type change shows that type's control with its empty value.
    dialog.cbxDataType->setCurrentText(QStringLiteral("Float"));
    QVERIFY(editor->setFloat->isVisibleTo(&dialog));
    QCOMPARE(editor->GetValue(), QVariant(0.0));
    // As a double the sum is 0.30000000000000004, so the control must keep 17 significant digits
    // for the same number to come back.
    editor->SetValue(0.1 + 0.2);
    QCOMPARE(editor->GetValue(), QVariant(0.1 + 0.2));
    dialog.cbxDataType->setCurrentText(QStringLiteral("String"));
    editor->SetValue(QStringLiteral("text"));
    // Both types hold text, yet the change still empties the value: the reset follows the type and
    // not the kind of control.
    dialog.cbxDataType->setCurrentText(QStringLiteral("WideString"));
    QCOMPARE(editor->GetValue(), QVariant(QString()));
    dialog.cbxDataType->setCurrentText(QStringLiteral("Date"));
    // The empty value of a date is a fixed day at midnight and not the current time.
    QCOMPARE(editor->GetValue(), QVariant(QDateTime(QDate(2011, 1, 1), QTime(0, 0))));
    dialog.cbxDataType->setCurrentText(QStringLiteral("Boolean"));
    QCOMPARE(editor->GetValue(), QVariant(false));
    // A value of another kind leaves the control as it was.
    editor->SetValue(true);
    // A string does not fit the Boolean type. It is ignored and not converted, so the check box
    // keeps the true set just before.
    editor->SetValue(QStringLiteral("no"));
    QCOMPARE(editor->GetValue(), QVariant(true));
    // A cursor has no value to type in: the editor returns a null QVariant and hides all five
    // controls.
    dialog.cbxDataType->setCurrentText(QStringLiteral("Ref cursor"));
    QVERIFY(editor->GetValue().isNull());
    // The casts give the list one element type, which the compiler needs to deduce it from these
    // different widget classes.
    for (QWidget *w :
         {static_cast<QWidget *>(editor->setInteger), static_cast<QWidget *>(editor->setFloat),
          static_cast<QWidget *>(editor->edtText), static_cast<QWidget *>(editor->dtrDateTime),
          static_cast<QWidget *>(editor->chkBoolean)}) {
        QVERIFY(!w->isVisibleTo(&dialog));
    }
}

// The scripts use :a, :b and :A. The first and last are one variable, added once as A, and the
// text inside the quoted literal is not a bind. OLD and KEEP_ME occur nowhere and are asked about.
void tst_UnitTesterWindow::scan_collects_the_bind_variables_of_the_scripts()
{
    TTesterFixture f;
    TDialogScript dialogs;
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    f.AddVariable(g, QStringLiteral("OLD"), ptInteger);
    f.AddVariable(g, QStringLiteral("KEEP_ME"), ptInteger);
    TUnitTestGroupVariable *b = f.AddVariable(g, QStringLiteral("b"), ptInteger, qint64(3));
    f.AddTest(g, QStringLiteral("one"), QStringLiteral("BEGIN :a := :b; END;"));
    f.AddTest(g, QStringLiteral("two"), QStringLiteral("BEGIN :A := ':not_a_bind'; END;"));
    f.Panel->SelectItem(g);
    // The No belongs to KEEP_ME, which is asked about first, and the Yes to OLD. With the answers
    // swapped, the wrong variable would be removed.
    dialogs.Answer(QMessageBox::No).Answer(QMessageBox::Yes);
    f.Panel->freGroupDetails->btnScan->click();
    // Asked from the last unused variable back.
    QCOMPARE(
        dialogs.Seen(),
        (QStringList{QStringLiteral("Variable 'KEEP_ME' is no longer used. Remove the definition?"),
                     QStringLiteral("Variable 'OLD' is no longer used. Remove the definition?")}));
    QStringList names;
    for (int i = 0; i < g->VariableCount(); ++i) {
        names.append(g->GetVariable(i)->Name());
    }
    // Variables that stay keep their order, and the newly found one goes to the end.
    QCOMPARE(names,
             (QStringList{QStringLiteral("KEEP_ME"), QStringLiteral("b"), QStringLiteral("A")}));
    QCOMPARE(g->GetVariable(2)->DataType(), ptString);
    QCOMPARE(g->GetVariable(2)->InitValue(), QVariant(QString(QLatin1String(""))));
    // b was defined already, so the scan leaves its type and initial value alone.
    QCOMPARE(b->InitValue(), QVariant(qint64(3)));
    QCOMPARE(f.Panel->freGroupDetails->lvwVariables->topLevelItemCount(), 3);
}

// The rows cover the kinds of generated code. With variables, an in argument is only loaded from
// its bind, an out argument is only written back, and an in out argument does both. A function's
// Result is written back like an out argument.
void tst_UnitTesterWindow::generate_package_call_appends_the_call_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<bool>("useVariables");
    QTest::addColumn<QString>("lines");
    QTest::newRow("function with group variables")
        << "F" << true
        << "DECLARE\n"
           "  Result VARCHAR2(4000);\n"
           "  V_P_ID NUMBER := :P_ID;\n"
           "BEGIN\n"
           "  Result := PKG.F(P_ID => V_P_ID);\n"
           "  DBMS_OUTPUT.PUT_LINE('Result: ' || Result);\n"
           "  :Result := Result;\n"
           "END;";
    // Without arguments there is nothing to declare, so the block has no DECLARE part and the call
    // has no brackets.
    QTest::newRow("procedure without arguments") << "P" << false
                                                 << "BEGIN\n"
                                                    "  PKG.P;\n"
                                                    "END;";
    // PL/SQL cannot join a BOOLEAN to a string, so the third argument is turned into a number
    // before it is printed. The arguments are aligned one per line under the first.
    QTest::newRow("out and Boolean arguments")
        << "Q" << true
        << "DECLARE\n"
           "  V_P_A NUMBER := :P_A;\n"
           "  V_P_B VARCHAR2(4000);\n"
           "  V_P_C BOOLEAN := :P_C;\n"
           "BEGIN\n"
           "  PKG.Q(P_A => V_P_A\n"
           "       ,P_B => V_P_B\n"
           "       ,P_C => V_P_C);\n"
           "  DBMS_OUTPUT.PUT_LINE('P_B: ' || V_P_B);\n"
           "  :P_B := V_P_B;\n"
           "  DBMS_OUTPUT.PUT_LINE('P_C: ' || TO_CHAR(SYS.DIUTIL.BOOL_TO_INT(V_P_C)));\n"
           "  :P_C := V_P_C;\n"
           "END;";
}

void tst_UnitTesterWindow::generate_package_call_appends_the_call()
{
    QFETCH(QString, proc);
    QFETCH(bool, useVariables);
    QFETCH(QString, lines);
    TTesterFixture f;
    f.Exec("create or replace package pkg is\n"
           "  function f(p_id number) return varchar2;\n"
           "  procedure p;\n"
           "  procedure q(p_a in number, p_b out varchar2, p_c in out boolean);\n"
           "end pkg;");
    f.Exec("create or replace package body pkg is\n"
           "  function f(p_id number) return varchar2 is begin return 'x' || p_id; end;\n"
           "  procedure p is begin null; end;\n"
           "  procedure q(p_a in number, p_b out varchar2, p_c in out boolean) is\n"
           "  begin p_b := 'y' || p_a; end;\n"
           "end pkg;");
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    // The script already holds a line, so that appending can be told from replacing.
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("-- call"));
    f.Panel->SelectItem(t);
    TDialogScript dialogs;
    QStringList arguments;
    dialogs.Then([&](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Generate package call"));
        auto *packages = Child<QComboBox>(d, "cbxPackageName");
        QCOMPARE(packages->findText(QStringLiteral("PKG")), 0);
        packages->setCurrentIndex(0);
        auto *procs = Child<QComboBox>(d, "cbxProcName");
        // Choosing the package fills the procedure list, and its first entry is selected without
        // further action.
        QCOMPARE(procs->currentText(), QStringLiteral("F"));
        procs->setCurrentText(proc);
        // Read after the procedure has been chosen, because the rows depend on it.
        auto *list = Child<QTreeWidget>(d, "lvwArguments");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            arguments.append(list->topLevelItem(i)->text(0));
        }
        Child<QCheckBox>(d, "chkUseVariables")->setChecked(useVariables);
        d->accept();
    });
    QVERIFY(f.Panel->freTestDetails->acGeneratePackageCall->isEnabled());
    f.Panel->freTestDetails->acGeneratePackageCall->trigger();
    // The block starts on a new line after the old text and ends with a line break.
    QCOMPARE(ScriptText(f), QStringLiteral("-- call\n") + lines + QStringLiteral("\n"));
    // The generated text must also reach the test object, since that is what a run and a save use.
    QCOMPARE(t->Script(), ScriptText(f));
    // For a function the return value is listed as a row of its own ahead of the arguments. The
    // other two rows do not compare the list.
    if (proc == QLatin1String("F")) {
        QCOMPARE(arguments, (QStringList{QStringLiteral("Result"), QStringLiteral("P_ID")}));
    }
}

void tst_UnitTesterWindow::closing_asks_to_save_only_after_a_change()
{
    TTesterFixture f;
    TDialogScript dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("close.butx"));
    TUnitTestGroup *g = f.AddGroup(QStringLiteral("G"));
    TUnitTest *t = f.AddTest(g, QStringLiteral("T"), QStringLiteral("null;"));
    QVERIFY(f.Panel->SaveUnitTests(path));
    QVERIFY2(f.Caption().endsWith(QStringLiteral("close.butx")), qPrintable(f.Caption()));
    QVERIFY(f.Panel->CloseQuery());
    QCOMPARE(dialogs.Seen(), QStringList());
    // A name typed in the frame counts as a change, also before the edit is left.
    f.Panel->SelectItem(t);
    // setText changes the field without moving the focus away, so CloseQuery itself has to fetch
    // the pending name before it decides whether anything changed.
    f.Panel->freTestDetails->edtTestName->setText(QStringLiteral("renamed"));
    dialogs.Answer(QMessageBox::Cancel);
    // Cancel keeps the window open, yet the typed name has already been stored in the test, as the
    // comparison below shows.
    QVERIFY(!f.Panel->CloseQuery());
    QCOMPARE(dialogs.Seen(),
             QStringList{
                 QStringLiteral("The unit tests have been changed. Do you want to save to file?")});
    QCOMPARE(t->Name(), QStringLiteral("renamed"));
    // Yes writes to the file name known from the first save, which is why reading path again finds
    // the new name.
    dialogs.Answer(QMessageBox::Yes);
    QVERIFY(f.Panel->CloseQuery());
    QVERIFY(!f.Panel->IsModified());
    TUnitTestGroupList read;
    TdtmUnitTestLoader().LoadFromFile(path, read);
    QCOMPARE(read.Get(0)->GetTest(0)->Name(), QStringLiteral("renamed"));
}

void tst_UnitTesterWindow::cancelling_save_to_new_file_leaves_no_file_name()
{
    TTesterFixture f;
    TDialogScript dialogs;
    QVERIFY(f.Caption().endsWith(QStringLiteral(" - (new file)")));
    // Gives the window an unsaved change. The change flag has to be still set after the dialog is
    // cancelled, just as the name has to stay empty.
    f.AddGroup(QStringLiteral("G"));
    dialogs.Cancel();
    f.Panel->acnSaveAsToFile->trigger();
    QCOMPARE(dialogs.Seen(), QStringList{QStringLiteral("Save unit tests")});
    QCOMPARE(f.Panel->FileName(), QString());
    QVERIFY(f.Caption().endsWith(QStringLiteral(" - (new file)")));
    QVERIFY(f.Panel->IsModified());
}

void tst_UnitTesterWindow::a_failed_load_leaves_the_window_unchanged()
{
    TTesterFixture f;
    TDialogScript dialogs;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.butx"));
    const QString bad = dir.filePath(QStringLiteral("bad.butx"));
    {
        TUnitTestGroupList groups;
        TUnitTestGroup *g = groups.Add(QStringLiteral("Loaded"));
        g->AddTest(QStringLiteral("one"));
        g->AddTest(QStringLiteral("two"));
        TdtmUnitTestLoader().SaveToFile(good, groups);
    }
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts with a complete group and breaks only at the unknown element after it. A
    // loader that filled the window while reading would leave the group Half behind.
    file.write("<unittests><group name=\"Half\"><test name=\"x\"/></group><oops/></unittests>");
    file.close();
    dialogs.ChooseFile(good);
    f.Panel->acnLoadFromFile->trigger();
    QCOMPARE(dialogs.Seen(), QStringList{QStringLiteral("Load unit tests")});
    QCOMPARE(f.Panel->FileName(), good);
    QCOMPARE(f.Panel->Groups().Count(), 1);
    QCOMPARE(f.Panel->TreeModel()->rowCount(), 1);
    QVERIFY(f.Panel->vstUnitTests->isExpanded(f.Panel->TreeModel()->index(0, 0)));
    QVERIFY(!f.Panel->IsModified());
    TUnitTestGroup *loaded = f.Panel->Groups().Get(0);
    // The second test is selected so that a kept selection can be told from one that fell back to
    // the first row.
    f.Panel->SelectItem(loaded->GetTest(1));
    // LoadFromFile passes the error on to its caller as an exception, and the state of the window
    // is examined after that.
    QVERIFY_THROWS_EXCEPTION(EUnitTestFileError, f.Panel->LoadFromFile(bad));
    QCOMPARE(f.Panel->FileName(), good);
    QCOMPARE(f.Panel->Groups().Count(), 1);
    // Compares pointers, so a list rebuilt with equal contents would not pass: the groups must be
    // the very same objects.
    QCOMPARE(f.Panel->Groups().Get(0), loaded);
    QCOMPARE(f.Panel->TreeModel()->rowCount(), 1);
    QCOMPARE(f.Panel->TreeModel()->rowCount(f.Panel->TreeModel()->index(0, 0)), 2);
    QCOMPARE(f.Panel->SelectedItem(), loaded->GetTest(1));
    QVERIFY(f.Caption().endsWith(QStringLiteral("good.butx")));
    // The loaded file is offered again in the recent files of the load button.
    const QString other = dir.filePath(QStringLiteral("other.butx"));
    // Saving under another name makes that the current file, so that going back to the first one
    // through the menu shows as a change of FileName.
    QVERIFY(f.Panel->SaveUnitTests(other));
    QCOMPARE(f.Panel->FileName(), other);
    QAction *entry = nullptr;
    // The entry is found by its status tip, which holds the full path.
    for (QAction *a : f.Panel->pmuLRU->actions()) {
        if (a->statusTip() == good) {
            entry = a;
        }
    }
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(f.Panel->FileName(), good);
}

// The moc output is included below because a class with Q_OBJECT that is declared in a source file
// needs its generated code in the same translation unit.
BRENVO_TEST(tst_UnitTesterWindow)
#include "tst_UnitTesterWindow.moc"
