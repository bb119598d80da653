#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

void OpenTransaction(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("update wemp set ename = 'KING' where empno = 1"));
    QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
}

void ExplainFirst(TActionsFixture &f)
{
    f.Editor->acExplainPlan->trigger();
    QTRY_VERIFY(f.Frame->eppPlan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"))
                    ->topLevelItemCount() > 0);
}

// The statement explained with another goal than the session's own.
void ExplainByRule(TActionsFixture &f)
{
    ExplainFirst(f);
    f.Frame->eppPlan->findChild<QAction *>(QStringLiteral("acOptimizeRule"))->trigger();
}

// The caret after a context word, so completion proposes the tables.
void AfterInto(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral("insert into "));
    f.Text->setCursorPosition(0, 12);
}

// The caret in the argument list of a stored procedure.
void InCall(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create or replace procedure wa_put(p_id number) is "
                                        "begin null; end;"));
    f.Text->setText(QStringLiteral("begin wa_put("));
    f.Text->setCursorPosition(0, 13);
}

void SecondTab(TActionsFixture &f)
{
    f.Editor->acNewFile->trigger();
    QCOMPARE(f.Editor->FileCount(), 2);
}

// The caret on the table name, nothing selected.
void OnTableName(TActionsFixture &f)
{
    f.Text->setCursorPosition(1, 9);
}

const QList<TActionCase> &SqlEditorCases()
{
    static const QList<TActionCase> cases = [] {
        QList<TActionCase> list{
            // The explain plan page: the optimizer goals explain the statement again, and the
            // plan says which goal it was made for. Choose leaves the goal to the server, whose
            // own is ALL_ROWS.
            {"eppPlan/acOptimizeChoose", {Becomes("plan goal", int(omAllRows))}, ExplainByRule},
            {"eppPlan/acOptimizeCostFirst", {Becomes("plan goal", int(omFirstRows))}, ExplainFirst},
            {"eppPlan/acOptimizeCostAll", {Becomes("plan goal", int(omAllRows))}, ExplainByRule},
            {"eppPlan/acOptimizeRule", {Becomes("plan goal", int(omRule))}, ExplainFirst},
            // Printing hands the plan's page to the desktop's print handler.
            {"eppPlan/acnOptimizePrint", {Becomes("shell opens", 1)}},
            // The result grid, on its second row
            {"dnrData/nbFirst", {Becomes("grid cell", "0:1")}},
            {"dnrData/nbPrior", {Becomes("grid cell", "0:1")}},
            {"dnrData/nbNext", {Becomes("grid cell", "2:1")}},
            {"dnrData/nbLast", {Becomes("grid cell", "2:1")}},
            {"dnrData/nbInsert", {Becomes("grid rows", 4)}},
            {"dnrData/nbDelete", {Shows("Delete record?")}},
            {"dnrData/nbEdit", {Becomes("dataset state", 2)}},
            {"bgData/acRefresh", {Changes("grid fills"), Is("grid rows", 3)}},
            {"bgData/acCommit", {Becomes("transaction open", false)}, OpenTransaction},
            {"bgData/acRollback", {Becomes("transaction open", false)}, OpenTransaction},
            {"bgData/acShowRecordCount", {Shows("Total record count: 3")}},
            {"bgData/acViewRecord", {Shows("frmViewRecordDialog")}},
            {"bgData/acCloseDataset", {Becomes("dataset open", false)}},
            // Files and editing
            {"SQL editor/acNewFile", {Becomes("tab", "2/2")}},
            {"SQL editor/acOpenFile", {Shows("QFileDialog")}},
            {"SQL editor/acSaveFile", {Shows("QFileDialog")}},
            {"SQL editor/acSaveFileAs", {Shows("QFileDialog")}},
            // The changed text is not saved; the last file gives way to an empty one.
            {"SQL editor/acCloseFile",
             {Shows("Do you want to save the changes?"), Becomes("text", ""),
              Becomes("grid rows", 0)}},
            {"SQL editor/acCloseCurrentFile",
             {Shows("Do you want to save the changes?"), Becomes("text", ""),
              Becomes("grid rows", 0)}},
            {"SQL editor/acSaveAllFiles", {Shows("QFileDialog")}},
            {"SQL editor/acOpenLRU",
             {Nothing("Reopen only holds the menu of the recent files; it runs nothing itself.")}},
            {"SQL editor/acFind", {Shows("frmSearchDialog")}},
            {"SQL editor/acReplace", {Shows("frmReplaceDialog")}},
            {"SQL editor/acGotoLine", {Shows("dlgGotoLine")}},
            {"SQL editor/acCut", {Becomes("clipboard", "eName"), Lacks("text", "eName")}},
            {"SQL editor/acCopy", {Becomes("clipboard", "eName")}},
            {"SQL editor/acPaste", {Contains("text", "select empno, -- pasted\n")}},
            {"SQL editor/acSelectAll",
             {Becomes("selected text", "select empno, eName\n  from wemp\n order by empno")}},
            // A part of a line goes into a block comment.
            {"SQL editor/acCommentSelectedText", {Contains("text", "select empno, /*\neName\n*/")}},
            // The selection goes to a new file; the clipboard keeps what it held.
            {"SQL editor/acPasteNew",
             {Becomes("tab", "2/2"), Becomes("front text", "eName"), Is("clipboard", "-- pasted")}},
            {"SQL editor/acCompletionProposal", {Shows("CodeProposal")}, AfterInto},
            {"SQL editor/acParamsProposal", {Shows("ParamsProposal")}, InCall},
            {"SQL editor/acNext", {Becomes("tab", "1/2")}, SecondTab},
            {"SQL editor/acPrev", {Becomes("tab", "1/2")}, SecondTab},
            {"SQL editor/acPrint", {Shows("QPrintDialog")}},
            {"SQL editor/acDescribe", {Shows("frmDescribeDialog")}, OnTableName},
            // Running
            {"SQL editor/acRun", {Changes("grid fills"), Is("grid rows", 3)}},
            {"SQL editor/acRunScript", {Contains("output", "3 rows selected")}},
            {"SQL editor/actRunScriptInSQLplus", {Becomes("client starts", 1)}},
            {"SQL editor/acRefresh", {Changes("grid fills"), Is("grid rows", 3)}},
            {"SQL editor/acShowRecordCount", {Shows("Total record count: 3")}},
            {"SQL editor/acDataExport", {Shows("frmExportOutputDialog")}},
            {"SQL editor/acCommit", {Becomes("transaction open", false)}, OpenTransaction},
            {"SQL editor/acRollback", {Becomes("transaction open", false)}, OpenTransaction},
            {"SQL editor/acRunHistory", {Shows("frmHistoryDialog")}},
            // One root line, the SELECT, with the plan below it; the plan page comes to front.
            {"SQL editor/acExplainPlan", {Becomes("plan lines", 1), Becomes("output page", 3)}},
            // Tools
            {"SQL editor/acAutoComplete", {Shows("frmAutoComplete")}},
            {"SQL editor/acShowColumns", {Shows("frmColumnDialog")}},
            // The question is answered No.
            {"SQL editor/acConvertTabs", {Shows("Convert tabs to spaces")}},
            {"SQL editor/acMakeCode", {Contains("clipboard", "eName")}},
            {"SQL editor/acStripCode", {Becomes("selected text", "")}},
            {"SQL editor/acUpperCase", {Contains("text", "select empno, ENAME\n")}},
            {"SQL editor/acLowerCase", {Contains("text", "select empno, ename\n")}},
            {"SQL editor/acInitCaps", {Contains("text", "select empno, Ename\n")}},
            // A word selected: its line moves right by the indent width (one column by default),
            // the word stays.
            {"SQL editor/acIndent",
             {Becomes("text", " select empno, eName\n  from wemp\n order by empno"),
              Is("selected text", "eName")}},
            // The lines move left by the indent width (one column by default).
            {"SQL editor/acUnindent",
             {Becomes("text", "select empno, eName\n from wemp\norder by empno")},
             [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
            {"SQL editor/acSplit",
             {Contains("text", "\n")},
             [](TActionsFixture &f) {
                 f.Text->setText(QStringLiteral("select empno, ename from wemp where empno > 0"));
                 f.Text->selectAll();
             }},
            {"SQL editor/acMerge",
             {Contains("text", "select empno, eName from wemp")},
             [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
            {"SQL editor/acFormatText", {Shows("frmFormatDialog")}},
            {"SQL editor/acStripComment",
             {Becomes("text", "select 1\n  from dual")},
             [](TActionsFixture &f) {
                 f.Text->setText(QStringLiteral("select 1 -- one\n  from dual"));
                 f.Text->selectAll();
             }},
            {"SQL editor/acFormatSQL", {Changes("text")}},
            {"SQL editor/acColumnBlocks", {Becomes("block selection", true)}},
            {"SQL editor/acFillBlock", {Shows("Fill block")}},
            {"SQL editor/acShowSpecialChar", {Becomes("special chars shown", true)}},
            {"SQL editor/acWrapText", {Becomes("wrapped", true)}},
        };
        // The code language entries of the Code menu and of the Make code drop-down: each
        // chooses its language, whichever was chosen before.
        static QList<QByteArray> names;
        for (int i = 0; i < TfrePanelSQLEditor::CodeLanguageNames().size(); ++i) {
            names.append("pmuMakeCode/tbiCode" + QByteArray::number(i));
            names.append("SQL editor/mimCode" + QByteArray::number(i));
        }
        for (const QByteArray &name : names) {
            const int language = name.mid(name.lastIndexOf('e') + 1).toInt();
            list.append({name.constData(),
                         {Becomes("setting CodeLanguage", language)},
                         [language](TActionsFixture &) {
                             StandardEditorConfig()->SQLEditor->CodeLanguage =
                                 TEditorCodeLanguage(language == 0 ? 1 : 0);
                         }});
        }
        return list;
    }();
    return cases;
}

} // namespace

class tst_SqlEditorActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_sql_editor_action_has_its_effect_data();
    void every_enabled_sql_editor_action_has_its_effect();
    void describe_on_a_column_name_is_an_error_not_the_window();
};

void tst_SqlEditorActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SqlEditorActions::every_enabled_sql_editor_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    for (const QString &key : EnabledActionKeys(WindowActions(f.Editor))) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void tst_SqlEditorActions::every_enabled_sql_editor_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(SqlEditorCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

// The caret on a column name names no object: describe says so in an error box, which a row
// expecting the describe window must not take for it.
void tst_SqlEditorActions::describe_on_a_column_name_is_an_error_not_the_window()
{
    TActionsFixture f;
    f.Text->setCursorPosition(0, 16);
    const QString fault = CheckActionEffects(f, f.Editor->acDescribe, {Shows("frmDescribeDialog")});
    QVERIFY2(fault.startsWith(QLatin1String("unexpected error")), qPrintable(fault));
    QVERIFY2(fault.contains(QLatin1String("Unable to describe")), qPrintable(fault));
}

BRENVO_TEST(tst_SqlEditorActions)
#include "tst_SqlEditorActions.moc"
