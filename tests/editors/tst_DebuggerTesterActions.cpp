#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

// What each action of the unit tester window does with its group of three tests.
const QList<TActionCase> &UnitTesterCases()
{
    static const QList<TActionCase> cases{
        {"PL/SQL unit tester/acnNewTestGroup", {Shows("Create new group")}},
        // The question is answered No.
        {"PL/SQL unit tester/acnDeleteTestGroup",
         {Shows("Are you sure you want to delete this test group?")}},
        // Each test assigns the value its assert expects: all succeed.
        {"PL/SQL unit tester/acnRunTestGroup", {Becomes("test results", "2 2 2")}},
        {"PL/SQL unit tester/acnNewTest", {Shows("Create new test")}},
        {"PL/SQL unit tester/acnDeleteTest",
         {Shows("Are you sure you want to delete this unit test?")}},
        {"PL/SQL unit tester/acnRunTest", {Becomes("test results", "0 2 0")}},
        {"PL/SQL unit tester/acnMoveTestUp", {Becomes("tests", "G G.b G.a G.c")}},
        {"PL/SQL unit tester/acnMoveTestDown", {Becomes("tests", "G G.a G.c G.b")}},
        {"PL/SQL unit tester/acnLoadFromFile", {Shows("QFileDialog")}},
        {"PL/SQL unit tester/acnSaveToFile", {Shows("QFileDialog")}},
        {"PL/SQL unit tester/acnSaveAsToFile", {Shows("QFileDialog")}},
        {"freTesterDetailsUnitTest/acGeneratePackageCall",
         {Shows("frmUnitTestGeneratePackageCall")}},
    };
    return cases;
}

// What each action of the PL/SQL debugger window does with its package body, outside a run.
const QList<TActionCase> &DebuggerCases()
{
    static const QList<TActionCase> cases = QList<TActionCase>{
        {"PL/SQL debugger/acSetBreakpoint", {Becomes("breakpoints", 1)}},
        {"PL/SQL debugger/acRunProcedure", {Shows("frmRunProcedure")}},
        // Compiled again with debug information: the lines that can hold a breakpoint are marked.
        {"PL/SQL debugger/acCompile",
         {Contains("statements", "ALTER PACKAGE DEMO.WDBG COMPILE DEBUG"),
          Becomes("line marks", 4)}},
        {"PL/SQL debugger/acLoadObject", {Shows("frmSelectPLSQLObjectDialog")}},
        {"PL/SQL debugger/acAddWatch", {Shows("dlgAddWatch")}},
        // The package goes; an empty page takes its place.
        {"PL/SQL debugger/acClose", {Becomes("front text", "")}},
        {"PL/SQL debugger/acProcEdit", {Becomes("window", "PL/SQL editor 1")}},
        // The caret stands in the debugged procedure: the describe window shows it.
        {"PL/SQL debugger/acDescribe", {Shows("frmDescribeDialog")}},
        // The package body's procedures in the order of their lines, then of their names.
        {"pnrSource/acSortByName", {Becomes("outline", "wdbg| alpha| run")}},
        {"pnrSource/acSortByLineNr",
         {Becomes("outline", "wdbg| run| alpha")},
         [](TActionsFixture &f) {
             f.DebugFrame->findChild<TfrePLSQLNavigator *>()->acSortByName->trigger();
         }},
    } + OutlineCommonCases();
    return cases;
}

} // namespace

class tst_DebuggerTesterActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_unit_tester_action_has_its_effect_data();
    void every_enabled_unit_tester_action_has_its_effect();
    void every_enabled_debugger_action_has_its_effect_data();
    void every_enabled_debugger_action_has_its_effect();
    void debugger_opens_its_source_in_the_plsql_editor();
};

void tst_DebuggerTesterActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DebuggerTesterActions::every_enabled_unit_tester_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("groupSelected");
    for (const bool groupSelected : {false, true}) {
        TActionsFixture f;
        f.OpenUnitTester(groupSelected);
        for (const QString &key : EnabledActionKeys(WindowActions(f.Tester))) {
            QTest::newRow(qPrintable(
                key + (groupSelected ? QStringLiteral(" (group)") : QStringLiteral(" (test)"))))
                << key << groupSelected;
        }
    }
}

void tst_DebuggerTesterActions::every_enabled_unit_tester_action_has_its_effect()
{
    QFETCH(QString, action);
    QFETCH(bool, groupSelected);
    const TActionCase *expected = FindActionCase(UnitTesterCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    f.OpenUnitTester(groupSelected);
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

void tst_DebuggerTesterActions::every_enabled_debugger_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    f.OpenDebuggerWindow();
    for (const QString &key : EnabledActionKeys(WindowActions(f.Debug))) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void tst_DebuggerTesterActions::every_enabled_debugger_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(DebuggerCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    f.OpenDebuggerWindow();
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

void tst_DebuggerTesterActions::debugger_opens_its_source_in_the_plsql_editor()
{
    TActionsFixture f;
    f.OpenDebuggerWindow();
    const QString source = f.DebugFrame->Editor()->text();
    QVERIFY(source.startsWith(QLatin1String("CREATE OR REPLACE package body wdbg")));
    TriggerAsUser(f.Debug->acProcEdit);
    auto *editor = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(editor);
    QCOMPARE(editor->ConnID(), f.ConnID);
    TfreStandardEdit *file = editor->GetCurrentFile();
    QCOMPARE(file->Editor()->text(), source);
    // The object name goes in lower case; the editor window gives it its keyword case and the
    // file extension, as it does to every proposed name.
    QCOMPARE(file->ProposedName().toLower(), QStringLiteral("wdbg.sql"));
    QCOMPARE(f.Answerer.SeenTexts(), QStringList());
}

BRENVO_TEST(tst_DebuggerTesterActions)
#include "tst_DebuggerTesterActions.moc"
