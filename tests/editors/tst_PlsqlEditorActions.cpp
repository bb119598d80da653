#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

// A package's specification and body: the jumps go between a declaration and its body.
void Package(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral(
        "create or replace package wpkg is\n  procedure wp(p_a number);\nend wpkg;\n/\n"
        "create or replace package body wpkg is\n  procedure wp(p_a number) is\n  begin\n"
        "    null;\n  end wp;\nend wpkg;\n/\n"));
    f.PlsqlFrame->ParseSource();
    f.Text->setCursorPosition(1, 14);
}

// A package whose members come in another order than their names'.
void TwoMembers(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral("create or replace package wpkg is\n  procedure zeta;\n"
                                   "  procedure alpha;\nend wpkg;\n"));
    f.PlsqlFrame->ParseSource();
}

void AfterInto(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral("insert into "));
    f.Text->setCursorPosition(0, 12);
}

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
    f.Plsql->acNewFile->trigger();
    QCOMPARE(f.Plsql->FileCount(), 2);
}

// What each action of the PL/SQL editor window does with the fixture's procedure in front.
const QList<TActionCase> &PlsqlEditorCases()
{
    static const QList<TActionCase> cases = QList<TActionCase>{
        // Files and editing
        {"PL/SQL editor/acNewFile", {Becomes("tab", "2/2")}},
        {"PL/SQL editor/acOpenFile", {Shows("QFileDialog")}},
        {"PL/SQL editor/acSaveFile", {Shows("QFileDialog")}},
        {"PL/SQL editor/acSaveFileAs", {Shows("QFileDialog")}},
        // The changed text is not saved; the last file gives way to an empty one.
        {"PL/SQL editor/acCloseFile",
         {Shows("Do you want to save the changes?"), Becomes("front text", "")}},
        {"PL/SQL editor/acCloseCurrentFile",
         {Shows("Do you want to save the changes?"), Becomes("front text", "")}},
        {"PL/SQL editor/acSaveAllFiles", {Shows("QFileDialog")}},
        {"PL/SQL editor/acOpenLRU",
         {Nothing("Reopen only holds the menu of the recent files; it runs nothing itself.")}},
        {"PL/SQL editor/acFind", {Shows("frmSearchDialog")}},
        {"PL/SQL editor/acReplace", {Shows("frmReplaceDialog")}},
        {"PL/SQL editor/acGotoLine", {Shows("dlgGotoLine")}},
        {"PL/SQL editor/acUndo", {Becomes("text", "")}},
        {"PL/SQL editor/acCut", {Becomes("clipboard", "UPDATE wEmp"), Lacks("text", "UPDATE")}},
        {"PL/SQL editor/acCopy", {Becomes("clipboard", "UPDATE wEmp")}},
        {"PL/SQL editor/acPaste", {Contains("text", "  -- pasted SET")}},
        {"PL/SQL editor/acSelectAll",
         {Becomes("selected text", "create or replace procedure wproc is\nbegin\n  UPDATE wEmp SET "
                                   "ename = ename;\nend;\n")}},
        {"PL/SQL editor/acCommentSelectedText", {Contains("text", "  /*\nUPDATE wEmp\n*/\n SET")}},
        {"PL/SQL editor/acPrint", {Shows("QPrintDialog")}},
        // Enabled once the file has a name the project does not list.
        {"PL/SQL editor/acAddToProject", {Becomes("project items", 1)}, SaveFrontFile},
        {"PL/SQL editor/acNext", {Becomes("tab", "1/2")}, SecondTab},
        {"PL/SQL editor/acPrev", {Becomes("tab", "1/2")}, SecondTab},
        // Compiling: the procedure compiles without errors.
        {"PL/SQL editor/acCompile",
         {Contains("statements",
                   "create or replace procedure wproc is begin UPDATE wEmp SET ename = "
                   "ename; end;"),
          Becomes("status", "VALID")}},
        {"PL/SQL editor/acCompileObject",
         {Contains("statements",
                   "create or replace procedure wproc is begin UPDATE wEmp SET ename = "
                   "ename; end;"),
          Becomes("status", "VALID")}},
        // Tools
        {"PL/SQL editor/acAutoComplete", {Shows("frmAutoComplete")}},
        {"PL/SQL editor/acShowColumns", {Shows("frmColumnDialog")}},
        // The documentation window on the selected words, found in the fixture's keyword index.
        {"PL/SQL editor/acOracleHelp", {Shows("frmOracleHelp")}},
        // The question is answered No.
        {"PL/SQL editor/acConvertTabs", {Shows("Convert tabs to spaces")}},
        {"PL/SQL editor/acCompletionProposal", {Shows("CodeProposal")}, AfterInto},
        {"PL/SQL editor/acParamsProposal", {Shows("ParamsProposal")}, InCall},
        // From the declaration in the package header to the procedure in the body, and back.
        {"PL/SQL editor/acSourceJumpDown", {Becomes("caret", "5:0")}, Package},
        {"PL/SQL editor/acSourceJumpUp",
         {Becomes("caret", "1:0")},
         [](TActionsFixture &f) {
             Package(f);
             f.Text->setCursorPosition(5, 14);
         }},
        // A body begun after the package header, its member still missing and no "/" after it.
        {"PL/SQL editor/acSourceCompletion",
         {Contains("text", "  PROCEDURE wp(p_a number) IS\n")},
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral(
                 "create or replace package wpkg is\n  procedure wp(p_a number);\nend wpkg;\n/\n"
                 "create or replace package body wpkg is\nend wpkg;"));
             f.Text->setCursorPosition(1, 14);
         }},
        {"PL/SQL editor/acUpperCase", {Contains("text", "UPDATE WEMP")}},
        {"PL/SQL editor/acLowerCase", {Contains("text", "update wemp")}},
        {"PL/SQL editor/acInitCaps", {Contains("text", "Update Wemp")}},
        // A part of a line selected: the line moves right, the words stay.
        {"PL/SQL editor/acIndent",
         {Contains("text", "begin\n   UPDATE wEmp SET"), Is("selected text", "UPDATE wEmp")}},
        // The lines move left by the indent width (one column by default).
        {"PL/SQL editor/acUnindent",
         {Contains("text", "begin\n UPDATE wEmp")},
         [](TActionsFixture &f) { f.Text->setSelection(0, 0, 3, 4); }},
        {"PL/SQL editor/acSplit",
         {Contains("text", "\n")},
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select empno, ename from wemp where empno > 0"));
             f.Text->selectAll();
         }},
        {"PL/SQL editor/acMerge",
         {Contains("text", "is begin")},
         [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
        {"PL/SQL editor/acStripComment",
         {Becomes("text", "select 1\n  from dual")},
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select 1 -- one\n  from dual"));
             f.Text->selectAll();
         }},
        // The selected statement is formatted: the names in lower case.
        {"PL/SQL editor/acFormatSQL",
         {Becomes("text", "create or replace procedure wproc is\nbegin\n  UPDATE wemp SET ename = "
                          "ename;\nend;\n")}},
        {"PL/SQL editor/acColumnBlocks", {Becomes("block selection", true)}},
        {"PL/SQL editor/acFillBlock", {Shows("Fill block")}},
        {"PL/SQL editor/acShowSpecialChar", {Becomes("special chars shown", true)}},
        {"PL/SQL editor/acWrapText", {Becomes("wrapped", true)}},
        // The caret stands on the table name wEmp: the describe window shows the table.
        {"PL/SQL editor/acDescribe", {Shows("frmDescribeDialog")}},
        // The outline's order: a package whose members are not in the order of their names.
        {"pnrSource/acSortByName", {Becomes("outline", "wpkg| alpha| zeta")}, TwoMembers},
        {"pnrSource/acSortByLineNr",
         {Becomes("outline", "wpkg| zeta| alpha")},
         [](TActionsFixture &f) {
             TwoMembers(f);
             f.PlsqlFrame->findChild<TfrePLSQLNavigator *>()->acSortByName->trigger();
         }},
    } + OutlineCommonCases();
    return cases;
}

} // namespace

class tst_PlsqlEditorActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_plsql_window_action_has_its_effect_data();
    void every_enabled_plsql_window_action_has_its_effect();
    void add_to_project_waits_for_a_saved_file_and_adds_it_once();
};

void tst_PlsqlEditorActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_PlsqlEditorActions::every_enabled_plsql_window_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    f.OpenPlsqlWindow();
    for (const QString &key : EnabledActionKeys(WindowActions(f.Plsql))) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void tst_PlsqlEditorActions::every_enabled_plsql_window_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(PlsqlEditorCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    f.OpenPlsqlWindow();
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

void tst_PlsqlEditorActions::add_to_project_waits_for_a_saved_file_and_adds_it_once()
{
    TActionsFixture f;
    f.OpenPlsqlWindow();
    QVERIFY(!f.Plsql->acAddToProject->isEnabled());
    const QString action = QStringLiteral("PL/SQL editor/acAddToProject");
    CHECK_ACTION_ROW(CheckActionCase(f, action, *FindActionCase(PlsqlEditorCases(), action)));
    QVERIFY(!f.Plsql->acAddToProject->isEnabled()); // listed now
    auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    QVERIFY(projects);
    auto *file = dynamic_cast<TProjectFile *>(projects->GetItem(0));
    QVERIFY(file);
    QCOMPARE(file->FileType(), ftPLSQL);
    QCOMPARE(file->FileName, f.Plsql->GetCurrentFile()->FileName());
}

BRENVO_TEST(tst_PlsqlEditorActions)
#include "tst_PlsqlEditorActions.moc"
