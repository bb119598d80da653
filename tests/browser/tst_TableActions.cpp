/*
 * Drives the table browser's actions as a user would and checks what they leave behind. A test
 * opens a frame on a table through TTableFixture, sets up TAnswers, triggers an action and then
 * compares the data dictionary, the frame's lists or the recorded statements with what is
 * expected. TAnswers has to exist before the trigger, because the checks that follow count on the
 * action's modal dialogs having been answered by then. TStatements records the SQL run during a
 * bounded stretch, and TEditorWindows provides the global panel manager that an action needs to
 * open an editor.
 */
#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/SetDataDialogs.h"
#include "browser/TableActions.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "editors/EditorFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TabbedEditorPanel.h"
#include "engine/Engine.h"
#include "language/BasicSqlViewer.h"
#include "results/ExportDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace
{

// Answers every modal dialog of a test: confirmations with Yes or No, the rename box with a
// typed text, message boxes with OK; any other dialog goes to OnDialog. What was asked is kept.
class TAnswers
{
public:
    // Installs one handler that tells the dialogs apart by type and reads the public members
    // afresh at each dialog, so a test may change Yes, Typed or OnDialog between two triggers. The
    // handler holds this, so the object has to stay alive as long as dialogs can open.
    TAnswers()
    {
        TResultsFixture::OnModal([this](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                // The question is stored before the click, because the click ends the dialog.
                // Trimming lets the tests compare the plain sentence whatever blanks surround it.
                Asked << QStringLiteral("confirm: ") + confirm->lblMessage->text().trimmed();
                (Yes ? confirm->btnOk : confirm->btnCancel)->click();
            } else if (auto *input = qobject_cast<QInputDialog *>(Dialog)) {
                // Title, label and prefilled text are joined with bars, as in "input: Rename
                // column|Enter a new column name|B". This has to come before setTextValue, which
                // overwrites the prefilled text.
                Asked << QStringLiteral("input: %1|%2|%3")
                             .arg(input->windowTitle(), input->labelText(), input->textValue());
                input->setTextValue(Typed);
                input->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                Asked << QStringLiteral("box: ") + box->text();
                // Buttons are found by object name, and the loop stops at the first hit, so a box
                // with both buttons gets btnYes. The Yes flag plays no part here; it steers the
                // SQL confirmations alone.
                for (const char *name : {"btnYes", "btnOk"}) {
                    if (auto *button = box->findChild<QAbstractButton *>(QLatin1String(name))) {
                        button->click();
                        break;
                    }
                }
            } else {
                // The class name goes in before the callback runs, so the entry is there even when
                // a check inside the callback fails.
                Asked << QStringLiteral("dialog: ") + QString::fromLatin1(Dialog->metaObject()->className());
                // Without a callback the dialog is recorded and nothing more is done with it here.
                if (OnDialog) {
                    OnDialog(Dialog);
                }
            }
        });
    }
    // Decides which button a TfrmConfirmSQL gets; true clicks btnOk, false btnCancel.
    bool Yes = true;
    // Replaces the whole prefilled text of an input box. Left unset, it enters an empty text.
    QString Typed;
    // Grows in the order the dialogs open. Tests with several steps clear it before a step so that
    // an exact comparison covers that step alone.
    QStringList Asked;
    // Called while the dialog is open. A QVERIFY or QCOMPARE that fails inside it leaves the
    // callback, not the test function, which goes on after the trigger with the failure recorded.
    std::function<void(QDialog *)> OnDialog;
};

// The editor windows of a test: a module panel manager over a work area, with the SQL editor
// registered.
class TEditorWindows
{
public:
    TEditorWindows() : Panels(&WorkArea, &Title)
    {
        // Points the global at this object's manager, so a panel opened by an action ends up in
        // Panels, where the test can look at it.
        ModulePanelManager = &Panels;
        // The module manager is not owned by this object, so the standard modules may already be
        // registered; the lookup keeps them from being registered twice.
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
    }
    ~TEditorWindows()
    {
        // Panels are closed while the global still points at the manager, and the pointer is
        // cleared afterwards so that it does not outlive the object it refers to.
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
    }
    // Gives null when no panel is active or the active one is not a standard editor, since
    // qobject_cast passes null through. ActiveText and ActiveName turn that into an empty string,
    // so a test fails on a comparison instead of crashing.
    TfreStandardEdit *ActiveFile()
    {
        auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
        return panel ? panel->ActiveFile() : nullptr;
    }
    QString ActiveText() { return ActiveFile() ? ActiveFile()->Editor()->text() : QString(); }
    QString ActiveName() { return ActiveFile() ? ActiveFile()->ProposedName() : QString(); }
    // WorkArea and Title must stay declared before Panels. Members are built in declaration order
    // and destroyed in reverse, so both widgets exist for as long as the manager holds their
    // addresses.
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels;
};

// The statements a connection runs while the monitor lives, each as one text.
class TStatements
{
public:
    // Queries are left out unless Queries is set.
    TStatements(TOracleManager &Manager, TConnID ConnID, bool Queries = false) : FManager(Manager)
    {
        // The callback keeps a copy of Queries but writes to Texts through this, so it must not
        // run after the object is gone; the destructor takes the monitor away.
        FMonitor = Manager.RegisterSQLMonitor(ConnID, [this, Queries](TConnID, const QStringList &SQL) {
            // Joins the lines and squeezes each run of white space into one blank, so expected
            // texts do not depend on how a statement was laid out.
            const QString text = SQL.join(QLatin1Char('\n')).simplified();
            // With Queries off, a text starting with select or with, in either letter case, is
            // dropped, which leaves DDL such as ALTER TABLE. The word with is tested too because a
            // query may begin with a subquery clause.
            if (Queries
                || (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
                    && !text.startsWith(QLatin1String("with"), Qt::CaseInsensitive))) {
                Texts << text;
            }
        });
    }
    // Ends the recording, so the tests put the object in a block of its own when later statements
    // must stay out of Texts.
    ~TStatements() { FManager.UnRegisterSQLMonitor(FMonitor); }
    QStringList Texts;

private:
    // The manager is needed again in the destructor and therefore has to outlive this object.
    TOracleManager &FManager;
    TSQLMonitor *FMonitor = nullptr;
};

// Returns the column names in column_id order, joined by commas, for instance "ID,A,B,C". The
// table name is compared as text with the dictionary, so it must be given in its stored spelling,
// normally upper case.
QString ColumnNames(TTableFixture &F, const QString &Table)
{
    return F.Value(QStringLiteral("select listagg(column_name, ',') within group (order by column_id) "
                                  "from user_tab_columns where table_name = '%1'")
                       .arg(Table));
}

// Returns object names, with "-" for a separator, so that one list comparison checks both the
// order and the grouping of a menu or toolbar.
QStringList ActionNames(const QList<QAction *> &Actions)
{
    QStringList names;
    for (QAction *action : Actions) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

TTableActions *ActionsOf(TfreBrowserTables &Frame)
{
    return Frame.TableActions();
}

} // namespace

// Qt Test runs a slot once per row of the slot that has the same name plus _data. Each test that
// uses the database builds its own TTableFixture, so a table dropped by one test is there again
// for the next.
class tst_TableActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void actions_are_placed_in_order_and_follow_the_selection();
    void drop_table_asks_first_and_refills_the_list();
    void truncate_reloads_the_data_page_only_when_shown_data();
    void truncate_reloads_the_data_page_only_when_shown();
    void rename_table_needs_no_owner_and_refuses_bad_names_data();
    void rename_table_needs_no_owner_and_refuses_bad_names();
    void analyze_and_move_run_through_their_dialogs();
    void drop_multiple_objects_cascades_constraints();
    void column_actions_change_the_table();
    void version_guards_stop_before_any_dialog_data();
    void version_guards_stop_before_any_dialog();
    void constraint_actions_switch_one_and_all();
    void new_drop_and_open_constraint();
    void templates_copy_their_exact_text_data();
    void templates_copy_their_exact_text();
    void export_all_data_writes_the_listed_tables_data();
    void export_all_data_writes_the_listed_tables();
    void define_filter_shows_the_stored_filter();
};

void tst_TableActions::initTestCase()
{
    // In test mode QStandardPaths hands out separate writable locations, so a run does not touch
    // the user's own settings. It is set here because this slot runs before the other slots.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_TableActions::actions_are_placed_in_order_and_follow_the_selection()
{
    TTableFixture f;
    // This frame gets a connection but no table, which is the state the checks for "nothing
    // selected" need.
    TfreBrowserTables empty;
    empty.SetConnID(f.ConnID);
    TTableActions *a = ActionsOf(empty);
    QVERIFY(a);
    // Named on the frame, so an embedding window can find and hide them.
    QCOMPARE(empty.findChild<QAction *>(QStringLiteral("acDropTable")), a->acDropTable);
    QCOMPARE(empty.findChild<QAction *>(QStringLiteral("acMoveTables")), a->acMoveTables);
    QStringList pumList;
    // The popup is compared by caption, including the accelerator marks, while the toolbar below
    // is compared by object name.
    for (QAction *action : empty.pumList->actions()) {
        pumList << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(pumList, QStringList({"&Drop table", "&Truncate table", "&Rename table", "-",
                                   "&Analyze ...", "&Move tables ..."}));
    QStringList toolbar = ActionNames(empty.tbrOracleBrowser->actions());
    // The toolbar is cut at acDropTable and ten entries are compared, so whatever stands before or
    // after this block does not matter here.
    toolbar = toolbar.mid(toolbar.indexOf(QStringLiteral("acDropTable")));
    QCOMPARE(toolbar.mid(0, 10),
             QStringList({"acDropTable", "acTruncateTable", "acRenameTable", "acAnalyze", "-",
                          "acMoveTables", "-", "acExportAll", "-", "acnDropObjects"}));
    QCOMPARE(a->btnSqlStatements->text(), QString("SQL"));
    QCOMPARE(ActionNames(a->pmuSqlStatements->actions()),
             QStringList({"acSelectStatement", "-", "acInsertStatement", "acUpdateStatement",
                          "acDeleteStatement"}));
    QStringList columnPopup;
    for (QAction *action : a->pumColumns->actions()) {
        columnPopup << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(columnPopup, QStringList({"&Add column ...", "Alter column ...", "-",
                                       "&Rename column ...", "-", "Drop column",
                                       "Set column unused"}));
    QCOMPARE(a->acExportAll->toolTip(), QString("Export all table data to file"));
    QCOMPARE(a->acConstraintOpenInSQL->toolTip(),
             QString("Open the source of the selected constraint in the SQL editor"));

    // Nothing selected: only the schema-wide actions.
    for (QAction *action : {a->acDropTable, a->acTruncateTable, a->acRenameTable, a->acAnalyze,
                            a->acSelectStatement, a->acAddColumn, a->acDefineFilter,
                            a->acNewConstraint, a->acEnableAllConstraints}) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    }
    // These two work on the schema rather than on one table, so a connection is enough to enable
    // them.
    for (QAction *action : {a->acMoveTables, a->acnDropObjects}) {
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }
    // Export all takes the listed tables: on once the list is filled.
    QVERIFY(!a->acExportAll->isEnabled());
    bool hasImages = false;
    // The node callback returns null because no tree is shown; the test needs the frame to know
    // its tables, and that is what enables acExportAll.
    empty.FillBrowseList(
        nullptr, QStringLiteral("DEMO"),
        [](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr, bool) { return nullptr; },
        hasImages);
    QVERIFY(a->acExportAll->isEnabled());

    // A table: table actions; column actions wait for a column.
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpColumns);
    a = ActionsOf(*frame);
    for (QAction *action : {a->acDropTable, a->acTruncateTable, a->acRenameTable, a->acAnalyze,
                            a->acSelectStatement, a->acDeleteStatement, a->acAddColumn,
                            a->acDefineFilter, a->acNewConstraint}) {
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }
    QVERIFY(!a->acAlterColumn->isEnabled());
    // Selecting a line in lvColumns is what switches the column actions on; the column page alone
    // was not enough in the check above.
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("NOTE")));
    for (QAction *action : {a->acAlterColumn, a->acRenameColumn, a->acDropColumn, a->acSetUnusedColumn}) {
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    }
    // Constraints: enable is off on an enabled one, disable on a disabled one.
    f.Exec(QStringLiteral("alter table TB_CHILD disable constraint TB_CHILD_CK"));
    frame->pcMain->setCurrentIndex(TfreBrowserTables::tpConstraints);
    QVERIFY(a->acEnableAllConstraints->isEnabled());
    // The page has constraints, so the "all" action is on, yet dropping needs a selected line.
    QVERIFY(!a->acDropConstraint->isEnabled());
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CHILD_UK")));
    QVERIFY(!a->acEnableConstraint->isEnabled());
    QVERIFY(a->acDisableConstraint->isEnabled());
    QVERIFY(a->acConstraintOpenInSQL->isEnabled());
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CHILD_CK")));
    QVERIFY(a->acEnableConstraint->isEnabled());
    QVERIFY(!a->acDisableConstraint->isEnabled());
    QVERIFY(a->acDropConstraint->isEnabled());
    // A table without constraints offers no "all" actions.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("TB_LOG"), 0, QString());
    QVERIFY(!a->acEnableAllConstraints->isEnabled());
    QVERIFY(!a->acDisableAllConstraints->isEnabled());
}

void tst_TableActions::drop_table_asks_first_and_refills_the_list()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_LOG"));
    QList<bool> refills;
    // Keeps the flag of each call, so the list shows both how often the frame asked for a refill
    // and with which value.
    frame->OnRefreshList = [&refills](QObject *, bool Keep) { refills << Keep; };
    TAnswers answers;
    const QString exists = QStringLiteral("select count(*) from user_tables where table_name = 'TB_LOG'");
    answers.Yes = false;
    ActionsOf(*frame)->acDropTable->trigger();
    QCOMPARE(answers.Asked, QStringList({"confirm: Are you sure you want to drop this table?"}));
    // After a No the table is still there and no refill was asked for, so the confirmation guards
    // both effects.
    QCOMPARE(f.Value(exists), QString("1"));
    QVERIFY(refills.isEmpty());
    answers.Yes = true;
    ActionsOf(*frame)->acDropTable->trigger();
    QCOMPARE(f.Value(exists), QString("0"));
    // One refill with the flag set to true belongs to the one drop that succeeded.
    QCOMPARE(refills, QList<bool>({true}));
    // An Oracle error reaches the error dialog and nothing refills: the table is gone now.
    answers.Asked.clear();
    // The frame still has TB_LOG selected, so the action can be triggered once more and the DROP
    // itself has to fail.
    ActionsOf(*frame)->acDropTable->trigger();
    // The first entry is the confirmation again and the second the error dialog. It may be a
    // message box or another dialog, so the next check merely rules out a second confirmation.
    QCOMPARE(answers.Asked.size(), 2);
    QVERIFY2(!answers.Asked.at(1).startsWith(QLatin1String("confirm")), qPrintable(answers.Asked.join('\n')));
    QCOMPARE(refills.size(), 1);
}

void tst_TableActions::truncate_reloads_the_data_page_only_when_shown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("yes");
    // Kept as text because it is compared with the result of f.Value, which the tests compare as a
    // string.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("data page, Yes") << int(TfreBrowserTables::tpData) << true << "0" << true;
    // The count stays "1" because the test inserts one row first and a No must leave it alone.
    QTest::newRow("data page, No") << int(TfreBrowserTables::tpData) << false << "1" << false;
    QTest::newRow("columns page, Yes") << int(TfreBrowserTables::tpColumns) << true << "0" << false;
}

void tst_TableActions::truncate_reloads_the_data_page_only_when_shown()
{
    QFETCH(int, page);
    QFETCH(bool, yes);
    QFETCH(QString, rows);
    QFETCH(bool, reloaded);
    TTableFixture f;
    // One committed row makes the outcome visible in the count: "1" means kept, "0" means
    // truncated.
    f.Exec(QStringLiteral("insert into TB_LOG values ('kept until truncated')"));
    f.Exec(QStringLiteral("commit"));
    // The data page is opened first in every case, even for the row about the columns page, so the
    // grid has already been loaded once. A later read can then only come from the truncate.
    // QTRY_COMPARE waits because the row may arrive after some event handling.
    auto frame = f.Frame(QStringLiteral("TB_LOG"), TfreBrowserTables::tpData);
    QTRY_COMPARE(frame->bdnData->Model()->rowCount(), 1);
    frame->pcMain->setCurrentIndex(page);
    TAnswers answers;
    answers.Yes = yes;
    bool read = false;
    {
        // Queries are recorded this time, since a reload is a select. The block limits the
        // recording to the trigger, and the test's own count on TB_LOG runs after it.
        TStatements statements(*f.Manager, f.ConnID, true);
        ActionsOf(*frame)->acTruncateTable->trigger();
        // A text counts as a reload when it starts with select and mentions TB_LOG; the TRUNCATE
        // statement fails the first condition.
        for (const QString &text : statements.Texts) {
            read = read || (text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
                            && text.contains(QLatin1String("TB_LOG")));
        }
    }
    QCOMPARE(answers.Asked, QStringList({"confirm: Are you sure you want to truncate this table?"}));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from TB_LOG")), rows);
    QCOMPARE(read, reloaded);
    // The grid is expected to be empty only where a reload is expected. In the other cases its
    // content says nothing about the table and is left unchecked.
    if (reloaded) {
        QTRY_COMPARE(frame->bdnData->Model()->rowCount(), 0);
    }
}

void tst_TableActions::rename_table_needs_no_owner_and_refuses_bad_names_data()
{
    QTest::addColumn<bool>("asSystem");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tables");
    QTest::addColumn<int>("refills");
    // An unquoted name is stored in upper case, so tb_renamed becomes TB_RENAMED. The quoted name
    // in the next row keeps its letter case and its blank.
    QTest::newRow("plain name") << false << "tb_renamed" << "TB_RENAMED" << 1;
    QTest::newRow("quoted name") << false << "\"Tb Renamed\"" << "Tb Renamed" << 1;
    QTest::newRow("another schema's table") << true << "tb_other" << "TB_OTHER" << 1;
    // A refused name leaves TB_LOG as the single table found and asks for no refill; the test also
    // uses the zero to choose its extra checks.
    QTest::newRow("leading digit") << false << "1tb" << "TB_LOG" << 0;
    QTest::newRow("hyphen") << false << "tb-x" << "TB_LOG" << 0;
}

void tst_TableActions::rename_table_needs_no_owner_and_refuses_bad_names()
{
    QFETCH(bool, asSystem);
    QFETCH(QString, typed);
    QFETCH(QString, tables);
    QFETCH(int, refills);
    TTableFixture f;
    // The row about another schema opens the frame on the f.Sys connection, and the monitor below
    // is put on f.Sys as well, since it sees the statements of one connection only.
    auto frame = f.Frame(QStringLiteral("TB_LOG"), 0, asSystem ? f.Sys : NoConnection);
    int refilled = 0;
    frame->OnRefreshList = [&refilled](QObject *, bool) { ++refilled; };
    // Created after the frame has been opened, so that nothing run while opening it can be
    // mistaken for a rename.
    TStatements statements(*f.Manager, asSystem ? f.Sys : f.ConnID);
    TAnswers answers;
    answers.Typed = typed;
    ActionsOf(*frame)->acRenameTable->trigger();
    // value(0) yields an empty string when no dialog came up, where at(0) would stop the program.
    QCOMPARE(answers.Asked.value(0), QString("input: Rename table|Enter a new table name|TB_LOG"));
    // Looks for the old name and all three new ones at once, so the result proves both halves of
    // the rename: "TB_RENAMED" alone means the new name exists and TB_LOG is gone. It runs on the
    // fixture's own connection, so a table renamed through f.Sys must still belong to that user.
    QCOMPARE(f.Value(QStringLiteral("select listagg(table_name, ',') within group (order by table_name) "
                                    "from user_tables where table_name in ('TB_LOG', 'TB_RENAMED', "
                                    "'Tb Renamed', 'TB_OTHER')")),
             tables);
    QCOMPARE(refilled, refills);
    if (refills == 0) {
        // Refused before any statement, with the reason.
        QCOMPARE(statements.Texts, QStringList());
        QCOMPARE(answers.Asked.size(), 2);
        // The prefix "box: " takes 5 characters, so a length above 20 asks for a message of at
        // least 16 characters, which an empty or one-word box would not reach.
        QVERIFY2(answers.Asked.at(1).startsWith(QLatin1String("box: ")) && answers.Asked.at(1).size() > 20,
                 qPrintable(answers.Asked.join('\n')));
    }
}

void tst_TableActions::analyze_and_move_run_through_their_dialogs()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_PARENT"));
    TAnswers answers;
    answers.OnDialog = [](QDialog *Dialog) {
        auto *analyze = qobject_cast<TfrmToolAnalyze *>(Dialog);
        QVERIFY(analyze);
        // The dialog was opened for a selected table, so it must start out set to that table.
        QVERIFY(analyze->rbnAnalyzeThisTable->isChecked());
        analyze->cbbAction->setCurrentIndex(1);
        QVERIFY(RunOk(*analyze));
    };
    ActionsOf(*frame)->acAnalyze->trigger();
    // Folds two columns into one text: a table without statistics would give "null/never", while
    // one analysed row gives "1/analyzed".
    QCOMPARE(f.Value(QStringLiteral("select nvl(to_char(num_rows), 'null') || '/' || "
                                    "nvl2(last_analyzed, 'analyzed', 'never') from user_tables "
                                    "where table_name = 'TB_PARENT'")),
             QString("1/analyzed"));
    // Lives outside the callback because the tablespace is chosen inside the dialog but compared
    // after the trigger has returned.
    QString target;
    answers.OnDialog = [&target](QDialog *Dialog) {
        auto *move = qobject_cast<TfrmToolTablesMove *>(Dialog);
        QVERIFY(move);
        QCOMPARE(move->cbbObject->currentText(), QString("TB_PARENT"));
        // Takes the first tablespace other than USERS. If there is none, target stays empty, and
        // the check after the trigger reports that instead of comparing against nothing.
        for (int i = 0; i < move->cbbToTablespace->count(); ++i) {
            if (move->cbbToTablespace->itemText(i) != QLatin1String("USERS")) {
                target = move->cbbToTablespace->itemText(i);
                move->cbbToTablespace->setCurrentIndex(i);
                break;
            }
        }
        QVERIFY(RunOk(*move));
    };
    ActionsOf(*frame)->acMoveTables->trigger();
    QVERIFY(!target.isEmpty());
    QCOMPARE(f.Value(QStringLiteral("select tablespace_name from user_tables where table_name = 'TB_PARENT'")),
             target);
    QCOMPARE(answers.Asked, QStringList({"dialog: TfrmToolAnalyze", "dialog: TfrmToolTablesMove"}));
}

void tst_TableActions::drop_multiple_objects_cascades_constraints()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_LOG"));
    TAnswers answers;
    QString script;
    answers.OnDialog = [&script](QDialog *Dialog) {
        if (auto *drop = qobject_cast<TfrmToolDropObjects *>(Dialog)) {
            // Every item is set explicitly, so an object the dialog had preselected is deselected
            // and TB_PARENT is the only one dropped.
            for (int i = 0; i < drop->lbxObjects->count(); ++i) {
                drop->lbxObjects->item(i)->setSelected(drop->lbxObjects->item(i)->text()
                                                       == QLatin1String("TB_PARENT"));
            }
            // The script is read while the dialog is still open and before it runs; the test looks
            // at it after the trigger.
            script = ScriptText(*drop);
            QVERIFY(RunOk(*drop));
        }
    };
    QList<bool> refills;
    frame->OnRefreshList = [&refills](QObject *, bool Keep) { refills << Keep; };
    ActionsOf(*frame)->acnDropObjects->trigger();
    QVERIFY2(script.contains(QStringLiteral("CASCADE CONSTRAINTS"), Qt::CaseInsensitive), qPrintable(script));
    // The child's foreign key went with the parent.
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_tables where table_name = 'TB_PARENT'")),
             QString("0"));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_constraints where constraint_name = 'TB_CHILD_FK'")),
             QString("0"));
    // Unlike acDropTable, this action does not call OnRefreshList, even though a table has gone.
    QVERIFY(refills.isEmpty());
}

void tst_TableActions::column_actions_change_the_table()
{
    TTableFixture f;
    // The steps build on each other, so their order matters: ID,A,B,C gains ADDED, B becomes Bee,
    // C is dropped and ADDED is set unused, which leaves ID,A,Bee.
    f.Exec(QStringLiteral("create table TB_COLS (id number, a varchar2(10), b number, c number)"));
    auto frame = f.Frame(QStringLiteral("TB_COLS"), TfreBrowserTables::tpColumns);
    TTableActions *a = ActionsOf(*frame);
    TAnswers answers;
    // Add
    answers.OnDialog = [](QDialog *Dialog) {
        auto *add = qobject_cast<TfrmToolNewColumn *>(Dialog);
        QVERIFY(add);
        // Typed in lower case without quotes, so the dictionary lists it as ADDED.
        add->edtColumnName->setText(QStringLiteral("added"));
        add->cbxDataType->setCurrentIndex(add->cbxDataType->findText(QStringLiteral("NUMBER")));
        QVERIFY(RunOk(*add));
    };
    a->acAddColumn->trigger();
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,B,C,ADDED"));
    QVERIFY(ListLine(frame->lvColumns, QStringLiteral("ADDED")));
    // Alter, by the double click too: the column is handed to the dialog.
    answers.OnDialog = [](QDialog *Dialog) {
        auto *alter = qobject_cast<TfrmToolAlterColumn *>(Dialog);
        QVERIFY(alter);
        // Column A was created without NOT NULL, so the unchecked box shows that the dialog took
        // over the column's real state. Checking it must turn nullable into "N".
        QVERIFY(!alter->chkNotNull->isChecked());
        alter->chkNotNull->setChecked(true);
        QVERIFY(RunOk(*alter));
    };
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("A")));
    // Emits the signal directly, which runs the slot connected to a double click without needing a
    // visible window or mouse coordinates.
    emit frame->lvColumns->itemDoubleClicked(ListLine(frame->lvColumns, QStringLiteral("A")), 0);
    QCOMPARE(f.Value(QStringLiteral("select nullable from user_tab_columns where table_name = 'TB_COLS' "
                                    "and column_name = 'A'")),
             QString("N"));
    // Rename: prefilled, no confirmation, the new name quoted as typed.
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("B")));
    answers.Asked.clear();
    answers.Typed = QStringLiteral("\"Bee\"");
    a->acRenameColumn->trigger();
    QCOMPARE(answers.Asked, QStringList({"input: Rename column|Enter a new column name|B"}));
    // The quotes keep the mixed case, giving Bee, and the column keeps its place in the list
    // because a rename does not change column_id.
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,Bee,C,ADDED"));
    QVERIFY(ListLine(frame->lvColumns, QStringLiteral("Bee")));
    // A name the typed-name rule refuses runs nothing.
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("C")));
    answers.Asked.clear();
    // A blank is not allowed in an unquoted name, so the input box is followed by a message box,
    // giving two entries, and the columns stay as they were.
    answers.Typed = QStringLiteral("c d");
    a->acRenameColumn->trigger();
    QCOMPARE(answers.Asked.size(), 2);
    QVERIFY(answers.Asked.at(1).startsWith(QLatin1String("box: ")));
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,Bee,C,ADDED"));
    // Drop: No keeps it, Yes drops it.
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("C")));
    answers.Asked.clear();
    answers.Yes = false;
    a->acDropColumn->trigger();
    QCOMPARE(answers.Asked, QStringList({"confirm: Are you sure you want to drop this column?"}));
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,Bee,C,ADDED"));
    // After the No the line is still selected, so the second trigger acts on the same column
    // without a new selection.
    answers.Yes = true;
    a->acDropColumn->trigger();
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,Bee,ADDED"));
    QVERIFY(!ListLine(frame->lvColumns, QStringLiteral("C")));
    // Set unused
    QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("ADDED")));
    answers.Asked.clear();
    // Yes is still true from the drop above, so the question is confirmed.
    a->acSetUnusedColumn->trigger();
    QCOMPARE(answers.Asked, QStringList({"confirm: Are you sure you want to set this column as unused?"}));
    // Oracle no longer lists an unused column in user_tab_columns, so in this query the result
    // looks the same as a drop. The confirmation text above is what tells the two actions apart.
    QCOMPARE(ColumnNames(f, QStringLiteral("TB_COLS")), QString("ID,A,Bee"));
    QCOMPARE(ListLines(frame->lvColumns, 1), QStringList({"ID", "A", "Bee"}));
    // Comments: the memo's lines go to the dialog; the memo reloads on OK.
    answers.OnDialog = [](QDialog *Dialog) {
        auto *comments = qobject_cast<TfrmToolAlterTableComments *>(Dialog);
        QVERIFY(comments);
        comments->mmoComments->setPlainText(QStringLiteral("Columns under test"));
        QVERIFY(RunOk(*comments));
    };
    // The action belongs to the frame and not to TTableActions. Both the stored comment and the
    // memo are checked, since the memo has to be read again once the dialog has run.
    frame->acnSetComments->trigger();
    QCOMPARE(f.Value(QStringLiteral("select comments from user_tab_comments where table_name = 'TB_COLS'")),
             QString("Columns under test"));
    QCOMPARE(frame->mmoComments->toPlainText(), QString("Columns under test"));
}

void tst_TableActions::version_guards_stop_before_any_dialog_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    // Each version lies just below the limit named in its message: 8.0.5 against 8.1 for dropping
    // and setting unused, 9.0.1 against 9.2 for renaming.
    QTest::newRow("drop column on 8.0") << "8.0.5.0.0" << "acDropColumn"
                                        << "This function requires at least Oracle version 8.1.0.0.0!";
    QTest::newRow("set unused on 8.0") << "8.0.5.0.0" << "acSetUnusedColumn"
                                       << "This function requires at least Oracle version 8.1.0.0.0!";
    QTest::newRow("rename column on 9.0") << "9.0.1.0.0" << "acRenameColumn"
                                          << "This function requires at least Oracle version 9.2.0.0.0!";
}

void tst_TableActions::version_guards_stop_before_any_dialog()
{
    QFETCH(QString, version);
    QFETCH(QString, action);
    QFETCH(QString, message);
    TTableFixture f;
    QTemporaryDir dir;
    engine::TEngineSettings settings;
    // The guards compare against the server version of the connection, so a database file that
    // reports an old version is enough to trigger them.
    settings.ServerVersion = version;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    // The file is opened with the chosen version before the manager connects to the same path, and
    // the handle is kept until the test ends.
    const auto database = engine::TDatabase::OpenFile(path, settings);
    const TConnID old = f.Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    f.Exec(QStringLiteral("create table OLD_T (a number, b number)"), old);
    {
        // Frame, monitor and answers live in this block so that they are gone before EndConnection
        // closes the connection they use.
        auto frame = f.Frame(QStringLiteral("OLD_T"), TfreBrowserTables::tpColumns, old);
        QVERIFY(SelectLine(frame->lvColumns, QStringLiteral("B")));
        TStatements statements(*f.Manager, old);
        TAnswers answers;
        // The action comes from the test data as an object name, so it is looked up on the frame
        // instead of through a member.
        frame->findChild<QAction *>(action)->trigger();
        // The message box is the only dialog: neither the confirmation nor the input box that
        // these actions normally open may come before it.
        QCOMPARE(answers.Asked, QStringList({QStringLiteral("box: ") + message}));
        QCOMPARE(statements.Texts, QStringList());
        QCOMPARE(f.Value(QStringLiteral("select listagg(column_name, ',') within group (order by column_id) "
                                        "from user_tab_columns where table_name = 'OLD_T'"),
                         old),
                 QString("A,B"));
    }
    f.Manager->EndConnection(old);
}

void tst_TableActions::constraint_actions_switch_one_and_all()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpConstraints);
    TTableActions *a = ActionsOf(*frame);
    // Gives one NAME=STATUS pair per constraint, such as TB_CHILD_CK=DISABLED, joined by commas.
    const QString states = QStringLiteral(
        "select listagg(constraint_name || '=' || status, ',') within group (order by constraint_name) "
        "from user_constraints where table_name = 'TB_CHILD'");
    TAnswers answers;
    // One constraint, without a question; the page shows the new state.
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CHILD_CK")));
    a->acDisableConstraint->trigger();
    QCOMPARE(f.Value(QStringLiteral("select status from user_constraints where constraint_name = 'TB_CHILD_CK'")),
             QString("DISABLED"));
    // Image 195 goes with a disabled constraint and 194 with an enabled one. The line is looked up
    // again by name because the action reloads the list.
    QCOMPARE(BrowserLineImage(ListLine(frame->lvConstraints, QStringLiteral("TB_CHILD_CK"))), 195);
    // Selected again for the same reason, since the enable action depends on the selected line.
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CHILD_CK")));
    a->acEnableConstraint->trigger();
    QCOMPARE(BrowserLineImage(ListLine(frame->lvConstraints, QStringLiteral("TB_CHILD_CK"))), 194);
    QCOMPARE(answers.Asked, QStringList());
    // All: one statement per listed constraint, in list order, even when all are enabled.
    const QStringList listed = ListLines(frame->lvConstraints, 1);
    QCOMPARE(listed.size(), 5);
    {
        // Queries stay out of this recording, so the selects that reload the page do not disturb
        // the exact comparison.
        TStatements statements(*f.Manager, f.ConnID);
        a->acEnableAllConstraints->trigger();
        QStringList expected;
        for (const QString &name : listed) {
            expected << QStringLiteral("ALTER TABLE \"DEMO\".\"TB_CHILD\" ENABLE CONSTRAINT \"%1\"").arg(name);
        }
        QCOMPARE(statements.Texts, expected);
    }
    // Counting "=ENABLED" counts the enabled constraints; the equals sign ties the match to the
    // status, so a constraint name cannot add to it.
    QCOMPARE(f.Value(states).count(QStringLiteral("=ENABLED")), 5);
    {
        TStatements statements(*f.Manager, f.ConnID);
        a->acDisableAllConstraints->trigger();
        QCOMPARE(statements.Texts.size(), 5);
    }
    QCOMPARE(f.Value(states).count(QStringLiteral("=DISABLED")), 5);
    for (const QString &line : ListLines(frame->lvConstraints, 1)) {
        QCOMPARE(BrowserLineImage(ListLine(frame->lvConstraints, line)), 195);
    }
}

void tst_TableActions::new_drop_and_open_constraint()
{
    TTableFixture f;
    f.Exec(QStringLiteral("create table TB_CONS (id number, amount number)"));
    auto frame = f.Frame(QStringLiteral("TB_CONS"), TfreBrowserTables::tpConstraints);
    TTableActions *a = ActionsOf(*frame);
    TAnswers answers;
    answers.OnDialog = [](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmToolNewConstraint *>(Dialog);
        QVERIFY(dialog);
        QCOMPARE(dialog->cbxTableName->currentText(), QString("TB_CONS"));
        // Typed in lower case without quotes and therefore stored as TB_CONS_CK, the spelling used
        // from here on.
        dialog->edtConstraintName->setText(QStringLiteral("tb_cons_ck"));
        dialog->rbnCheck->setChecked(true);
        dialog->edtCheckConstraint->setText(QStringLiteral("amount > 0"));
        QVERIFY(RunOk(*dialog));
    };
    a->acNewConstraint->trigger();
    // Oracle marks a check constraint with type C and keeps the condition as it was written. The
    // new table has no other constraint, so the table name is enough to find it.
    QCOMPARE(f.Value(QStringLiteral("select constraint_type || '/' || search_condition from user_constraints "
                                    "where table_name = 'TB_CONS'")),
             QString("C/amount > 0"));
    QCOMPARE(ListLines(frame->lvConstraints, 1), QStringList({"TB_CONS_CK"}));
    // Open: the shown DDL in a new SQL editor under the lower-case name (which the editor window
    // gives the keyword case and the file extension).
    {
        // Declared ahead of the windows, so the letter case is in force before the editor opens
        // and still holds while its panels are being closed.
        TKeywordCase lower{ccLower};
        TEditorWindows windows;
        QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CONS_CK")));
        // The text is taken from the browser's own viewer, so the comparison below shows that the
        // editor got exactly what was on display.
        const QString ddl = frame->bsrConstraintSource->CodeEditor()->text();
        QVERIFY2(ddl.contains(QStringLiteral("TB_CONS_CK")), qPrintable(ddl));
        a->acConstraintOpenInSQL->trigger();
        QVERIFY(qobject_cast<TfrePanelSQLEditor *>(windows.Panels.ActivePanel()));
        QCOMPARE(windows.ActiveText(), ddl);
        QCOMPARE(windows.ActiveName(), QString("tb_cons_ck.sql"));
    }
    // Drop: No keeps it.
    QVERIFY(SelectLine(frame->lvConstraints, QStringLiteral("TB_CONS_CK")));
    answers.Yes = false;
    answers.Asked.clear();
    a->acDropConstraint->trigger();
    QCOMPARE(answers.Asked, QStringList({"confirm: Are you sure you want to drop this constraint?"}));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_constraints where table_name = 'TB_CONS'")),
             QString("1"));
    // The list keeps its selection after the No, so the drop can be repeated at once with the
    // other answer.
    answers.Yes = true;
    a->acDropConstraint->trigger();
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_constraints where table_name = 'TB_CONS'")),
             QString("0"));
    QCOMPARE(frame->lvConstraints->topLevelItemCount(), 0);
}

void tst_TableActions::templates_copy_their_exact_text_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    // The letter case travels as an int and is cast back to TCharCase in the test, which spares
    // declaring the enum as a meta type.
    QTest::addColumn<int>("keyCase");
    QTest::addColumn<QString>("text");
    // Columns stand one per line, the first after two blanks and the others after " ,", so the
    // names line up. The letter case applies to keywords and plain names alike.
    QTest::newRow("select") << "TB_PARENT" << "acSelectStatement" << int(ccLower)
                            << "select\n  a\n ,b\n ,name\nfrom\n  tb_parent;";
    QTest::newRow("select upper") << "TB_PARENT" << "acSelectStatement" << int(ccUpper)
                                  << "SELECT\n  A\n ,B\n ,NAME\nFROM\n  TB_PARENT;";
    // The sequence set for ID replaces its bind variable, so the values are seq_id.nextval and
    // :p_name rather than :p_id and :p_name.
    QTest::newRow("insert with a sequence for ID")
        << "TB_SEQ" << "acInsertStatement" << int(ccLower)
        << "insert into tb_seq (\n  id\n ,name\n)\nvalues (\n  seq_id.nextval\n ,:p_name\n);";
    QTest::newRow("insert upper with a sequence")
        << "TB_SEQ" << "acInsertStatement" << int(ccUpper)
        << "INSERT INTO TB_SEQ (\n  ID\n ,NAME\n)\nVALUES (\n  SEQ_ID.NEXTVAL\n ,:P_NAME\n);";
    // The set list names all columns, key columns included, while the where clause takes just the
    // key columns a and b.
    QTest::newRow("update with a two-column key")
        << "TB_PARENT" << "acUpdateStatement" << int(ccLower)
        << "update tb_parent\nset \n  a = :p_a\n ,b = :p_b\n ,name = :p_name\n"
           "where a = :p_a\n  and b = :p_b";
    QTest::newRow("delete with a two-column key")
        << "TB_PARENT" << "acDeleteStatement" << int(ccLower)
        << "delete from tb_parent\nwhere a = :p_a\n  and b = :p_b";
    // Without a key there is no column to identify a row, so the where clause falls back to ROWID
    // with a bind variable of its own.
    QTest::newRow("update without a key")
        << "TB_LOG" << "acUpdateStatement" << int(ccUpper)
        << "UPDATE TB_LOG\nSET \n  MSG = :P_MSG\nWHERE ROWID = :P_ROWID";
    QTest::newRow("delete without a key")
        << "TB_LOG" << "acDeleteStatement" << int(ccLower) << "delete from tb_log\nwhere rowid = :p_rowid";
    // Col One needs its quotes and keeps its case, whereas ID in the same table is an ordinary
    // name and follows the chosen case.
    QTest::newRow("mixed-case names stay quoted")
        << "Tb Mixed" << "acSelectStatement" << int(ccLower) << "select\n  \"Col One\"\n ,id\nfrom\n  \"Tb Mixed\";";
}

void tst_TableActions::templates_copy_their_exact_text()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    QFETCH(int, keyCase);
    QFETCH(QString, text);
    TTableFixture f;
    // Set before the frame is opened and the template is built, and kept until the end of the
    // test.
    TKeywordCase letterCase{TCharCase(keyCase)};
    f.Exec(QStringLiteral("create table TB_SEQ (id number primary key, name varchar2(20))"));
    f.Exec(QStringLiteral("create sequence SEQ_ID"));
    f.Exec(QStringLiteral("create table \"Tb Mixed\" (\"Col One\" number, id number)"));
    // Ties SEQ_ID to the ID column of TB_SEQ for this connection; the insert template takes
    // seq_id.nextval from here.
    f.Browser->SetSequence(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("TB_SEQ"), QStringLiteral("ID"),
                           QStringLiteral("SEQ_ID"));
    auto frame = f.Frame(table);
    // Emptied first so that a text left over from the previous row cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    TAnswers answers;
    frame->findChild<QAction *>(action)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(answers.Asked, QStringList({"box: SQL statement has been copied to the clipboard"}));
}

void tst_TableActions::export_all_data_writes_the_listed_tables_data()
{
    QTest::addColumn<bool>("multiple");
    // With true, each table gets a file of its own; with false, all of them share the file named
    // in the dialog.
    QTest::newRow("one file per table") << true;
    QTest::newRow("one file") << false;
}

void tst_TableActions::export_all_data_writes_the_listed_tables()
{
    QFETCH(bool, multiple);
    TTableFixture f;
    QTemporaryDir dir;
    auto frame = f.Frame(QStringLiteral("TB_LOG"));
    bool hasImages = false;
    // Fills the frame's list of tables, which acExportAll works from; the null nodes do not matter
    // because no tree is shown.
    frame->FillBrowseList(nullptr, QStringLiteral("DEMO"),
                          [](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr, bool) {
                              return nullptr;
                          },
                          hasImages);
    // The expected files are derived from this list, so the test need not know every table of the
    // fixture. The check below makes sure that the list holds at least the two tables it relies
    // on.
    const QStringList tables = frame->TableNames();
    QVERIFY(tables.contains(QStringLiteral("TB_DEPT")) && tables.contains(QStringLiteral("TB_PARENT")));
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    TAnswers answers;
    answers.OnDialog = [&](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmExportOutputDialog *>(Dialog);
        QVERIFY(dialog);
        // Searches for CSV anywhere in the entry, so the caption may contain more than the bare
        // format name.
        dialog->cbxFormat->setCurrentIndex(dialog->cbxFormat->findText(QStringLiteral("CSV"), Qt::MatchContains));
        dialog->rbFile->setChecked(true);
        dialog->edtFilename->setText(file);
        QVERIFY(dialog->chkMultiFile->isEnabled());
        dialog->chkMultiFile->setChecked(multiple);
        // Switched off so that the finished export is not opened for viewing during the test.
        dialog->chkViewExport->setChecked(false);
        dialog->accept();
        // The result shows that the dialog took the settings and closed as accepted.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    };
    // Whatever table is selected, the listed ones are exported.
    ActionsOf(*frame)->acExportAll->trigger();
    QCOMPARE(answers.Asked, QStringList({"dialog: TfrmExportOutputDialog"}));
    QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // With several files the typed name gives no file of its own: export.csv must not appear, and
    // the folder holds TB_DEPT.csv, TB_PARENT.csv and one more for each further table.
    if (multiple) {
        QStringList expected;
        for (const QString &table : tables) {
            expected << table + QStringLiteral(".csv");
        }
        expected.sort();
        QCOMPARE(written, expected);
        // Reading one file back shows that rows were written and not just empty files created.
        QFile dept(dir.filePath(QStringLiteral("TB_DEPT.csv")));
        QVERIFY(dept.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(dept.readAll()).contains(QStringLiteral("Sales")));
    } else {
        // In the single file the text from TB_DEPT must be found as well, so the export went
        // beyond the selected TB_LOG.
        QCOMPARE(written, QStringList({"export.csv"}));
        QFile all(file);
        QVERIFY(all.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(all.readAll());
        QVERIFY2(text.contains(QStringLiteral("Sales")) && text.contains(QStringLiteral("one")), qPrintable(text));
    }
}

void tst_TableActions::define_filter_shows_the_stored_filter()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_PARENT"), TfreBrowserTables::tpColumns);
    TTableActions *a = ActionsOf(*frame);
    QVERIFY(!a->acDefineFilter->isChecked());
    // The action shows image 36 while the table has no filter and 172 once it has one; the checked
    // state changes along with it.
    QCOMPARE(a->acDefineFilter->property("ImageIndex").toInt(), 36);
    TAnswers answers;
    // Starts at -1, which is also what findText returns when nothing matches, so the check below
    // fails both when NAME is missing and when the dialog never came up.
    int nameField = -1;
    answers.OnDialog = [&nameField](QDialog *Dialog) {
        auto *filter = qobject_cast<TfrmSetDataFilter *>(Dialog);
        QVERIFY(filter);
        nameField = filter->cbbFieldName->findText(QStringLiteral("NAME"));
    };
    a->acDefineFilter->trigger();
    QCOMPARE(answers.Asked, QStringList({"dialog: TfrmSetDataFilter"}));
    QVERIFY(nameField >= 0);
    // Stores a filter directly, without going through the dialog, so the action has to learn about
    // it from the browser's data.
    f.Browser->AddAdvancedFilter(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("TB_PARENT"),
                                 {QStringLiteral("a = 1")});
    // Selecting the same table again makes the frame look at the stored filter and update the
    // action.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("TB_PARENT"), 0, QString());
    QVERIFY(a->acDefineFilter->isChecked());
    QCOMPARE(a->acDefineFilter->property("ImageIndex").toInt(), 172);
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included here, after the class.
BRENVO_TEST(tst_TableActions)
#include "tst_TableActions.moc"
