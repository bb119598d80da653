#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "BrowserTestFrames.h"

#include "browser/BrowserProcs.h"
#include "browser/DescribeWindow.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "core/ConfigManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/RunProcedureDialog.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "language/BasicSqlViewer.h"
#include "language/PLSQLAnalyzer.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/SQLCommandStoredCode.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

namespace
{

// Specification of PB_PKG: 8 lines; the body's unit starts on line 1 of its own text.
const char *const ProcFixtureSQL[] = {
    "create function PB_FUNC(p_a in number, p_b in number default 2) return number is\n"
    "begin\n  return p_a + p_b;\nend;",
    "create procedure PB_PROC(p_text in varchar2) is\n"
    "begin\n  dbms_output.put_line('got ' || p_text);\nend;",
    "create package PB_PKG is\n"
    "  procedure put(p_n in number);\n"
    "  procedure put(p_s in varchar2, p_t in varchar2);\n"
    "  function total return number;\n"
    "  g_count number := 0;\n"
    "end PB_PKG;",
    "create package body PB_PKG is\n"
    "  procedure put(p_n in number) is\n  begin\n    g_count := g_count + p_n;\n  end;\n"
    "  procedure put(p_s in varchar2, p_t in varchar2) is\n  begin\n    null;\n  end;\n"
    "  function total return number is\n  begin\n    return g_count;\n  end;\n"
    "end PB_PKG;",
    "create package PB_SPEC_ONLY is\n  c_max constant number := 10;\n"
    "  procedure later;\nend;",
    "create package PB_BROKEN is\n  procedure run_it;\nend PB_BROKEN;",
    "create package \"Pb_Mixed\" is\n  procedure go;\nend;",
    "create package body \"Pb_Mixed\" is\n  procedure go is\n  begin\n    null;\n  end;\nend;",
    "create procedure \"Pb_Proc\" is\nbegin\n  null;\nend;",
};

// The body of PB_BROKEN: its error is on body line 4, column 10, after non-ASCII text.
const char *const BrokenBodySQL =
    "create package body PB_BROKEN is\n"
    "  procedure run_it is\n"
    "  begin\n"
    "    /* äöü */ x_missing := 1;\n"
    "  end;\n"
    "end PB_BROKEN;";

class TProcFixture : public TTableFixture
{
public:
    TProcFixture()
    {
        RegisterProcBrowserFrame();
        for (const char *sql : ProcFixtureSQL) {
            Exec(QString::fromUtf8(sql));
        }
        ExecWithErrors(QString::fromUtf8(BrokenBodySQL));
    }
    // A statement that creates an object with compilation errors (ORA-24344).
    void ExecWithErrors(const QString &SQL)
    {
        try {
            Exec(SQL);
        } catch (const EBrenvoOracleError &e) {
            if (e.ErrorCode() != 24344) {
                throw;
            }
        }
    }
    // A procedures frame on the connection, positioned on a node of DEMO and shown on a page.
    std::unique_ptr<TfreBrowserProcs> Frame(const TSchemaData &Selection, int Page = 0)
    {
        auto frame = std::make_unique<TfreBrowserProcs>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), QString(), 0, QString());
        frame->SetSelectedItem(Selection);
        return frame;
    }
    QString Status(const QString &Name, const QString &Type)
    {
        return Value(QStringLiteral("select status from user_objects where object_name = '%1' "
                                    "and object_type = '%2'")
                         .arg(Name, Type));
    }
};

TSchemaData Node(const QString &Caption, quintptr Code, const QString &Package = QString(),
                 int LineNr = 0, int Overload = 0)
{
    TSchemaData data;
    data.Caption = Caption;
    data.Data = Code;
    data.CustomInfo = Package;
    data.LineNr = LineNr;
    data.CustomNr = Overload;
    return data;
}

// The object list of a test: the frame's nodes in a tree, each child level filled on demand.
class TTree
{
public:
    explicit TTree(TfreBrowserProcs *Frame) : FFrame(Frame)
    {
        FAdd = [this](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                      int ImageExpanded, quintptr Data, bool HasChilds) {
            TNodeItem *node = Parent ? Parent->AddChild() : FRoot.AddChild();
            TSchemaData &record = node->Data();
            record.Caption = Caption;
            record.ImageIndex = Image;
            record.ImageIndexExpanded = ImageExpanded;
            record.Data = Data;
            record.HasChilds = HasChilds;
            record.Item = node;
            return node;
        };
        bool images = false;
        Frame->FillBrowseList(nullptr, QStringLiteral("DEMO"), FAdd, images);
    }
    // The child of Parent (the root when null) with that caption, its children loaded.
    TNodeItem *Open(TNodeItem *Parent, const QString &Caption)
    {
        TNodeItem *from = Parent ? Parent : &FRoot;
        for (int i = 0; i < from->ChildCount(); ++i) {
            TNodeItem *node = from->GetChildNode(i);
            if (node->Data().Caption == Caption) {
                if (node->Data().HasChilds && node->ChildCount() == 0) {
                    bool images = false;
                    FFrame->FillBrowseList(node, QStringLiteral("DEMO"), FAdd, images);
                }
                return node;
            }
        }
        return nullptr;
    }
    TNodeItem *Path(const QStringList &Captions)
    {
        TNodeItem *node = nullptr;
        for (const QString &caption : Captions) {
            node = Open(node, caption);
            if (!node) {
                return nullptr;
            }
        }
        return node;
    }
    static QStringList Captions(TNodeItem *Node)
    {
        QStringList captions;
        for (int i = 0; Node && i < Node->ChildCount(); ++i) {
            captions << Node->GetChildNode(i)->Data().Caption;
        }
        return captions;
    }
    TNodeItem FRoot;

private:
    TfreBrowserProcs *FFrame;
    TAddNodeProc FAdd;
};

// Line | image | expanded image | code | line nr | overload | custom info | always visible
QString Describe(TNodeItem *Node)
{
    const TSchemaData &d = Node->Data();
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(d.Caption)
        .arg(d.ImageIndex)
        .arg(d.ImageIndexExpanded)
        .arg(d.Data)
        .arg(d.LineNr)
        .arg(d.CustomNr)
        .arg(d.CustomInfo)
        .arg(Node->AlwaysVisible() ? 1 : 0);
}

// The editor windows of a test: a module panel manager over a work area, with the SQL and
// PL/SQL editors registered.
class TEditorWindows
{
public:
    TEditorWindows() : Panels(&WorkArea, &Title)
    {
        ModulePanelManager = &Panels;
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
        RegisterPLSQLEditorPanel();
    }
    ~TEditorWindows()
    {
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
    }
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels;
};

} // namespace

class tst_BrowserProcs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frame_is_registered_with_its_pages_and_actions();
    void tree_lists_groups_units_parts_and_members();
    void members_come_from_the_dictionary_when_the_outline_has_none();
    void type_word_and_selected_name_follow_the_code_data();
    void type_word_and_selected_name_follow_the_code();
    void arguments_page_lists_each_overload_and_the_result();
    void package_source_shifts_body_errors_and_numbers_lines_per_unit();
    void error_jump_lands_on_line_and_column_after_non_ascii_text();
    void member_selection_scrolls_to_its_line_and_marks_it();
    void stored_code_commands_name_schema_and_unit_data();
    void stored_code_commands_name_schema_and_unit();
    void recompile_runs_for_each_code_data();
    void recompile_runs_for_each_code();
    void recompile_of_broken_code_raises_before_the_refill();
    void drop_asks_and_drops_each_code_data();
    void drop_asks_and_drops_each_code();
    void run_shows_the_result_of_the_call();
    void open_in_the_plsql_editor_as_one_text_or_two_data();
    void open_in_the_plsql_editor_as_one_text_or_two();
    void load_all_objects_asks_for_the_full_list();
    void describe_of_a_member_from_the_sql_editor_scrolls_both_tabs();

private:
    std::unique_ptr<TScopedBrowserConfig> FConfig;
};

void tst_BrowserProcs::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_BrowserProcs::init()
{
    FConfig = std::make_unique<TScopedBrowserConfig>();
    ConfigManager->StandardEditor()->PLSQLEditor.get()->ShowElementLineNrs = true;
}

void tst_BrowserProcs::cleanup()
{
    delete DescribeDialog();
    FConfig.reset();
}

void tst_BrowserProcs::frame_is_registered_with_its_pages_and_actions()
{
    TProcFixture f;
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(QStringLiteral("TfreBrowserProcs"));
    QVERIFY(frameClass);
    QVERIFY(frameClass->IsAvailable(f.ConnID));
    std::unique_ptr<TfreOracleBrowser> frame(frameClass->Create(nullptr));
    auto *procs = qobject_cast<TfreBrowserProcs *>(frame.get());
    QVERIFY(procs);
    QStringList captions;
    for (int i = 0; i < procs->pcMain->count(); ++i) {
        captions << procs->pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"&Source", "Arguments", "Grants", "Dependencies"}));
    QStringList popup;
    for (QAction *action : procs->pumList->actions()) {
        popup << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(popup, QStringList({"&Recompile", "&Drop ...", "-", "Recompile &all ...",
                                 "&Export ...", "Load all objects", "-", "&Run ...", "-",
                                 "&Open in editor"}));
    QCOMPARE(procs->pumList->defaultAction(), procs->svrViewer->acOpenInEditor);
    QCOMPARE(procs->svrViewer->acOpenInEditor->toolTip(), QString("Open in procedure editor"));
    // "&Export ..." opens the export-source dialog for the frame's connection, schema and
    // selected object; Cancel writes nothing.
    procs->SetConnID(f.ConnID);
    procs->SetSelection(QStringLiteral("DEMO"), QStringLiteral("PB_FUNC"), pcFunction, QString());
    QVERIFY(!IsUnbuiltAction(procs->acExport));
    QVERIFY(procs->acExport->isEnabled());
    QCOMPARE(ExportSourceOpenedBy(f, procs->acExport),
             QStringLiteral("%1|DEMO|PB_FUNC").arg(f.ConnID));
    QVERIFY(procs->acRecompile->isEnabled());
    QVERIFY(procs->acRun->isEnabled());
    // A group has no object: recompile, drop and run stay off.
    procs->SetSelection(QStringLiteral("DEMO"), QStringLiteral("Functions"), pcFunctions, QString());
    QVERIFY(!procs->acRecompile->isEnabled());
    QVERIFY(!procs->acDrop->isEnabled());
    QVERIFY(!procs->acRun->isEnabled());
    QVERIFY(procs->acRecompileAll->isEnabled());
}

void tst_BrowserProcs::tree_lists_groups_units_parts_and_members()
{
    TProcFixture f;
    auto frame = std::make_unique<TfreBrowserProcs>();
    frame->SetConnID(f.ConnID);
    TTree tree(frame.get());
    QStringList groups;
    for (int i = 0; i < tree.FRoot.ChildCount(); ++i) {
        groups << Describe(tree.FRoot.GetChildNode(i));
    }
    QCOMPARE(groups, QStringList({"Functions|30|30|10|0|0||1", "Packages|31|135|20|0|0||1",
                                  "Procedures|93|93|30|0|0||1"}));
    TNodeItem *functions = tree.Open(nullptr, "Functions");
    QCOMPARE(Describe(functions->GetChildNode(0)), QString("PB_FUNC|17|-1|1|0|0||0"));
    QCOMPARE(TTree::Captions(tree.Open(nullptr, "Procedures")),
             QStringList({"PB_PROC", "Pb_Proc", "TB_PROC"}));

    TNodeItem *packages = tree.Open(nullptr, "Packages");
    QCOMPARE(TTree::Captions(packages),
             QStringList({"PB_BROKEN", "PB_PKG", "PB_SPEC_ONLY", "Pb_Mixed"}));
    TNodeItem *broken = tree.Open(packages, "PB_BROKEN");
    QCOMPARE(Describe(broken), QString("PB_BROKEN|16|-1|5|0|0||0"));
    QCOMPARE(broken->Data().PackageCount, 1);
    QCOMPARE(broken->Data().PackageBodyCount, 1);
    // An invalid body beside a valid specification.
    QCOMPARE(Describe(broken->GetChildNode(0)), QString("Spec|31|135|2|0|0|PB_BROKEN|1"));
    QCOMPARE(Describe(broken->GetChildNode(1)), QString("Body|16|16|3|0|0|PB_BROKEN|1"));
    // A specification without a body has no "Body" node.
    TNodeItem *specOnly = tree.Open(packages, "PB_SPEC_ONLY");
    QCOMPARE(TTree::Captions(specOnly), QStringList{"Spec"});
    QCOMPARE(specOnly->Data().PackageBodyCount, 0);
    QCOMPARE(Describe(tree.Open(packages, "PB_PKG")), QString("PB_PKG|17|-1|5|0|0||0"));

    // Members from the outline, once per overload, with their lines in the generated source.
    TNodeItem *spec = tree.Path({"Packages", "PB_PKG", "Spec"});
    QStringList members;
    for (int i = 0; i < spec->ChildCount(); ++i) {
        members << Describe(spec->GetChildNode(i));
    }
    // Every child of the package's outline item, variables too, with its overload number.
    QCOMPARE(members, QStringList({"put|93|93|100|2|1|PB_PKG|1", "put|93|93|100|3|2|PB_PKG|1",
                                   "total|30|30|100|4|1|PB_PKG|1",
                                   "g_count|-1|-1|100|5|1|PB_PKG|1"}));
    TNodeItem *body = tree.Path({"Packages", "PB_PKG", "Body"});
    QStringList bodyMembers;
    for (int i = 0; i < body->ChildCount(); ++i) {
        bodyMembers << Describe(body->GetChildNode(i));
    }
    QCOMPARE(bodyMembers.join(u','), QStringList({"put|93|93|101|2|1|PB_PKG|1",
                                                  "put|93|93|101|6|2|PB_PKG|1",
                                                  "total|30|30|101|10|1|PB_PKG|1"})
                                         .join(u','));
}

void tst_BrowserProcs::members_come_from_the_dictionary_when_the_outline_has_none()
{
    TProcFixture f;
    // A specification the outline cannot read (a wrapped one) gives no member from the outline.
    QVERIFY(TfreBrowserProcs::OutlineMembers(
                QStringLiteral("create or replace package PB_W wrapped\na000000\nabcd\n"),
                QStringLiteral("PB_W"))
                .isEmpty());
    // The dictionary's rows the frame lists then: one per member and overload.
    auto ds = BrowserOpenQuery(nullptr, f.ConnID, "DEMO", "PB_PKG", TDDQueryProcsInPackage::Class());
    QStringList rows;
    for (; !ds->Eof(); ds->Next()) {
        rows << BrowserFieldText(*ds, "OBJECT_NAME") + "|" + BrowserFieldText(*ds, "OVERLOAD") +
                    "|" + BrowserFieldText(*ds, "TYPE");
    }
    QCOMPARE(rows, QStringList({"PUT|1|PROCEDURE", "PUT|2|PROCEDURE", "TOTAL||FUNCTION"}));
}

void tst_BrowserProcs::type_word_and_selected_name_follow_the_code_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("function") << 1 << "PB_FUNC" << "" << "FUNCTION" << "PB_FUNC";
    QTest::newRow("spec") << 2 << "Spec" << "PB_PKG" << "PACKAGE" << "PB_PKG";
    QTest::newRow("spec from describe") << 2 << "PB_PKG" << "" << "PACKAGE" << "PB_PKG";
    QTest::newRow("body") << 3 << "Body" << "PB_PKG" << "PACKAGE BODY" << "PB_PKG";
    QTest::newRow("procedure") << 4 << "PB_PROC" << "" << "PROCEDURE" << "PB_PROC";
    QTest::newRow("package") << 5 << "PB_PKG" << "" << "PACKAGE" << "PB_PKG";
    QTest::newRow("spec member") << 100 << "PUT" << "PB_PKG" << "PACKAGE" << "PB_PKG";
    QTest::newRow("body member") << 101 << "PUT" << "PB_PKG" << "PACKAGE BODY" << "PB_PKG";
    QTest::newRow("group") << 20 << "Packages" << "" << "" << "Packages";
}

void tst_BrowserProcs::type_word_and_selected_name_follow_the_code()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, info);
    QFETCH(QString, type);
    QFETCH(QString, name);
    TfreBrowserProcs frame;
    frame.SetSelectedItem(Node(caption, quintptr(code), info));
    QCOMPARE(frame.GetObjectType(), type);
    QCOMPARE(frame.GetSelectedObjectName(), name);
}

void tst_BrowserProcs::arguments_page_lists_each_overload_and_the_result()
{
    TProcFixture f;
    auto frame = f.Frame(Node("PUT", pcSpecMember, "PB_PKG", 3, 2), TfreBrowserProcs::tpArguments);
    QCOMPARE(ListLines(frame->lvArguments),
             QStringList({"P_S|1|IN|VARCHAR2|", "P_T|2|IN|VARCHAR2|"}));
    frame->SetSelectedItem(Node("PUT", pcBodyMember, "PB_PKG", 2, 1));
    QCOMPARE(ListLines(frame->lvArguments), QStringList({"P_N|1|IN|NUMBER|"}));
    frame->SetSelectedItem(Node("PB_FUNC", pcFunction));
    QCOMPARE(ListLines(frame->lvArguments),
             QStringList({"Result|0|OUT|NUMBER|", "P_A|1|IN|NUMBER|", "P_B|2|IN|NUMBER|"}));
    // A package has no arguments.
    frame->SetSelectedItem(Node("PB_PKG", pcPackage));
    QCOMPARE(frame->lvArguments->topLevelItemCount(), 0);
}

void tst_BrowserProcs::package_source_shifts_body_errors_and_numbers_lines_per_unit()
{
    TProcFixture f;
    auto frame = f.Frame(Node("PB_BROKEN", pcPackage));
    QsciScintilla *editor = frame->svrViewer->CodeEditor();
    // Specification (3 lines and the slash) then the body.
    QCOMPARE(editor->text(0).trimmed(), QString("CREATE OR REPLACE package PB_BROKEN is"));
    QCOMPARE(editor->text(3).trimmed(), QString("/"));
    QCOMPARE(editor->text(4).trimmed(), QString("CREATE OR REPLACE package body PB_BROKEN is"));
    QCOMPARE(frame->svrViewer->LineData(0), int(pcPackageSpec));
    QCOMPARE(frame->svrViewer->LineData(4), int(pcPackageBody));
    // Oracle reports body line 4; the combined text holds it on line 4 + 4.
    QCOMPARE(ListLines(frame->lvErrors),
             QStringList({"8|15|PLS-00201: identifier 'X_MISSING' must be declared",
                          "8|15|PL/SQL: Statement ignored"}));
    QTreeWidgetItem *error = frame->lvErrors->topLevelItem(0);
    QVERIFY(editor->text(7).contains(QStringLiteral("x_missing")));
    QCOMPARE(error->data(1, Qt::UserRole).toInt(), int(pcPackageBody));
    // Gutter numbers count the body from its own first line.
    const QStringList gutter = frame->SourceGutterTexts();
    QCOMPARE(gutter.mid(0, 9),
             QStringList({">> 1", "2", "3", "4", ">> 1", "2", "3", "4", "5"}));
    QCOMPARE(gutter.at(7), QString::number(error->text(0).toInt() - 4));

    // The body alone: Oracle's line as it stands.
    frame->SetSelectedItem(Node("Body", pcPackageBody, "PB_BROKEN"));
    QCOMPARE(ListLines(frame->lvErrors, 2), QStringList({"4|15", "4|15"}));
    QVERIFY(editor->text(3).contains(QStringLiteral("x_missing")));
    // The package specification has no errors.
    frame->SetSelectedItem(Node("Spec", pcPackageSpec, "PB_BROKEN"));
    QCOMPARE(frame->lvErrors->topLevelItemCount(), 0);

    // With the setting off, the gutter keeps its line numbers.
    ConfigManager->StandardEditor()->PLSQLEditor.get()->ShowElementLineNrs = false;
    frame->SetSelectedItem(Node("PB_BROKEN", pcPackage));
    QVERIFY(frame->SourceGutterTexts().isEmpty());
    QCOMPARE(editor->marginType(0), QsciScintilla::NumberMargin);
}

void tst_BrowserProcs::error_jump_lands_on_line_and_column_after_non_ascii_text()
{
    TProcFixture f;
    auto frame = f.Frame(Node("PB_BROKEN", pcPackage));
    frame->resize(600, 400);
    QsciScintilla *editor = frame->svrViewer->CodeEditor();
    QTreeWidgetItem *error = frame->lvErrors->topLevelItem(0);
    QVERIFY(error);
    const int column = error->text(1).toInt();
    QVERIFY(column > 1);
    frame->JumpToError(error);
    int line = -1;
    int index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 7);
    // The caret stands on the column Oracle counts in characters, past the umlauts.
    const QString text = editor->text(7);
    const int caret = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)) -
                      int(editor->positionFromLineIndex(7, 0));
    QCOMPARE(caret, QString(text.left(column - 1)).toUtf8().size());
    QCOMPARE(frame->svrViewer->HighlightedLines(), QList<int>{7});
    QCOMPARE(editor->firstVisibleLine(), 2);
}

void tst_BrowserProcs::member_selection_scrolls_to_its_line_and_marks_it()
{
    TProcFixture f;
    // A member of the body: the marker on its line, two lines above it on top.
    auto frame = f.Frame(Node("TOTAL", pcBodyMember, "PB_PKG", 10, 0));
    QsciScintilla *editor = frame->svrViewer->CodeEditor();
    QVERIFY(editor->text(9).contains(QStringLiteral("function total")));
    QCOMPARE(editor->markersAtLine(9) & (1 << 1), 1 << 1);
    QCOMPARE(editor->firstVisibleLine(), 8);
    // A member from the dictionary (no line) shows the source from its top, unmarked.
    frame->SetSelectedItem(Node("TOTAL", pcSpecMember, "PB_PKG", -1, 0));
    QCOMPARE(editor->firstVisibleLine(), 0);
    QCOMPARE(editor->markerFindNext(0, 1 << 1), -1);
    // Positioned by name (the describe window): the last member of that name.
    frame->SelectedObject = QStringLiteral("put");
    frame->SetSelection("DEMO", "PUT", pcSpecMember, "PB_PKG");
    QCOMPARE(editor->markerFindNext(0, 1 << 1), 2);
}

void tst_BrowserProcs::stored_code_commands_name_schema_and_unit_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sql");
    QTest::newRow("compile function")
        << "compile" << "DEMO" << "PB_FUNC" << "FUNCTION" << "ALTER FUNCTION DEMO.PB_FUNC COMPILE";
    QTest::newRow("compile spec") << "compile" << "DEMO" << "PB_PKG" << "PACKAGE SPECIFICATION"
                                  << "ALTER PACKAGE DEMO.PB_PKG COMPILE SPECIFICATION";
    QTest::newRow("compile body") << "compile" << "DEMO" << "Pb_Mixed" << "PACKAGE BODY"
                                  << "ALTER PACKAGE DEMO.\"Pb_Mixed\" COMPILE BODY";
    QTest::newRow("compile reserved") << "compile" << "DEMO" << "SELECT" << "PROCEDURE"
                                      << "ALTER PROCEDURE DEMO.\"SELECT\" COMPILE";
    QTest::newRow("drop body") << "drop" << "DEMO" << "PB_PKG" << "PACKAGE BODY"
                               << "DROP PACKAGE BODY DEMO.PB_PKG";
    QTest::newRow("drop mixed schema") << "drop" << "My Schema" << "P" << "PROCEDURE"
                                       << "DROP PROCEDURE \"My Schema\".P";
    QTest::newRow("drop bad kind") << "drop" << "DEMO" << "T" << "TABLE; DROP" << "";
}

void tst_BrowserProcs::stored_code_commands_name_schema_and_unit()
{
    QFETCH(QString, command);
    QFETCH(QString, schema);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, sql);
    TSQLLines lines;
    const auto build = [&] {
        BrowserBuildStatement(NoConnection, schema, name,
                              command == "compile" ? TSQLCommandCompileStoredCode::Class()
                                                   : TSQLCommandDropStoredCode::Class(),
                              lines, {kind});
    };
    if (sql.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EOracleNameError, build());
        return;
    }
    build();
    QCOMPARE(lines.Lines().join(u'\n'), sql);
}

void tst_BrowserProcs::recompile_runs_for_each_code_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("sql");
    const QString count = "n number; begin select count(*) into n from PB_DEP; end;";
    QTest::newRow("function") << 1 << "PB_FUNC" << "" << "PB_FUNC:FUNCTION"
                              << "create or replace function PB_FUNC return number is n number; "
                                 "begin select count(*) into n from PB_DEP; return n; end;";
    QTest::newRow("spec mixed") << 2 << "Spec" << "Pb_Mixed" << "Pb_Mixed:PACKAGE"
                                << "create or replace package \"Pb_Mixed\" is procedure go; "
                                   "function n return PB_DEP_T; end;";
    QTest::newRow("body mixed") << 3 << "Body" << "Pb_Mixed" << "Pb_Mixed:PACKAGE BODY"
                                << "create or replace package body \"Pb_Mixed\" is procedure go "
                                   "is " + count + " end;";
    QTest::newRow("procedure mixed") << 4 << "Pb_Proc" << "" << "Pb_Proc:PROCEDURE"
                                     << "create or replace procedure \"Pb_Proc\" is " + count;
    QTest::newRow("package") << 5 << "PB_SPEC_ONLY" << "" << "PB_SPEC_ONLY:PACKAGE BODY"
                             << "create or replace package body PB_SPEC_ONLY is procedure later "
                                "is " + count + " end;";
}

void tst_BrowserProcs::recompile_runs_for_each_code()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, info);
    QFETCH(QString, object);
    QFETCH(QString, sql);
    TProcFixture f;
    // Made invalid by a missing table; once the table exists, the recompile makes it valid.
    f.ExecWithErrors(sql);
    const QStringList parts = object.split(':');
    QCOMPARE(f.Status(parts[0], parts[1]), QString("INVALID"));
    f.Exec("create table PB_DEP (n number)");
    f.Exec("create type PB_DEP_T as object (n number)");
    QCOMPARE(f.Status(parts[0], parts[1]), QString("INVALID"));
    auto frame = f.Frame(Node(caption, quintptr(code), info));
    int refills = 0;
    frame->OnRefreshList = [&refills](QObject *, bool Keep) {
        QVERIFY(Keep);
        ++refills;
    };
    frame->acRecompile->trigger();
    QCOMPARE(f.Status(parts[0], parts[1]), QString("VALID"));
    QCOMPARE(refills, 1);
}

void tst_BrowserProcs::recompile_of_broken_code_raises_before_the_refill()
{
    TProcFixture f;
    auto frame = f.Frame(Node("Body", pcPackageBody, "PB_BROKEN"));
    int refills = 0;
    frame->OnRefreshList = [&refills](QObject *, bool) { ++refills; };
    QStringList shown;
    f.OnModal([&shown](QDialog *Dialog) {
        shown << Dialog->metaObject()->className();
        Dialog->reject();
    });
    frame->acRecompile->trigger();
    QCOMPARE(shown.size(), 1); // the Oracle error
    QCOMPARE(refills, 0);
    QCOMPARE(f.Status("PB_BROKEN", "PACKAGE BODY"), QString("INVALID"));
}

void tst_BrowserProcs::drop_asks_and_drops_each_code_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("kept");
    QTest::newRow("function") << 1 << "PB_FUNC" << "" << "function" << "PB_FUNC:FUNCTION" << "";
    QTest::newRow("procedure mixed")
        << 4 << "Pb_Proc" << "" << "procedure" << "Pb_Proc:PROCEDURE" << "PB_PROC:PROCEDURE";
    QTest::newRow("body") << 3 << "Body" << "Pb_Mixed" << "package body"
                          << "Pb_Mixed:PACKAGE BODY" << "Pb_Mixed:PACKAGE";
    QTest::newRow("spec") << 2 << "Spec" << "PB_PKG" << "package" << "PB_PKG:PACKAGE BODY"
                          << "PB_SPEC_ONLY:PACKAGE";
    QTest::newRow("package") << 5 << "PB_PKG" << "" << "package" << "PB_PKG:PACKAGE" << "";
}

void tst_BrowserProcs::drop_asks_and_drops_each_code()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, info);
    QFETCH(QString, question);
    QFETCH(QString, gone);
    QFETCH(QString, kept);
    TProcFixture f;
    auto frame = f.Frame(Node(caption, quintptr(code), info));
    int refills = 0;
    frame->OnRefreshList = [&refills](QObject *, bool Keep) {
        QVERIFY(!Keep);
        ++refills;
    };
    const auto exists = [&f](const QString &Object) {
        const QStringList parts = Object.split(':');
        return f.Status(parts[0], parts[1]) != "<no row>";
    };
    // No: nothing runs.
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations.size(), 1);
    QCOMPARE(f.Confirmations.first(), "Are you sure you want to drop this " + question + "?");
    QVERIFY(exists(gone));
    QCOMPARE(refills, 0);
    f.Confirmations.clear();
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    QVERIFY(!exists(gone));
    if (!kept.isEmpty()) {
        QVERIFY(exists(kept));
    }
    QCOMPARE(refills, 1);
}

void tst_BrowserProcs::run_shows_the_result_of_the_call()
{
    TProcFixture f;
    auto frame = f.Frame(Node("PB_PROC", pcProcedure));
    QString result;
    f.OnModal([&result](QDialog *Dialog) {
        if (auto *run = qobject_cast<TfrmRunProcedure *>(Dialog)) {
            QCOMPARE(run->CodeLines().isEmpty(), false);
            run->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
            result = box->text();
            box->accept();
        }
    });
    frame->acRun->trigger();
    QCOMPARE(frame->Output(), QStringList{"got "});
    QCOMPARE(result, QString("Result of call: \n\ngot "));

    // Cancel runs nothing and keeps the last output.
    f.OnModal([](QDialog *Dialog) { Dialog->reject(); });
    result.clear();
    frame->acRun->trigger();
    QCOMPARE(frame->Output(), QStringList{"got "});
    QVERIFY(result.isEmpty());
}

void tst_BrowserProcs::open_in_the_plsql_editor_as_one_text_or_two_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("separated");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("package as one") << 5 << "PB_PKG" << "" << false << QStringList{"pb_pkg"};
    QTest::newRow("package as two")
        << 5 << "PB_PKG" << "" << true << QStringList{"pb_pkg.package", "pb_pkg.body"};
    QTest::newRow("body member as two") << 101 << "PUT" << "PB_PKG" << true
                                        << QStringList{"pb_pkg.package", "pb_pkg.body"};
    QTest::newRow("spec only as two")
        << 2 << "Spec" << "PB_SPEC_ONLY" << true << QStringList{"pb_spec_only"};
    QTest::newRow("procedure") << 4 << "PB_PROC" << "" << true << QStringList{"pb_proc"};
}

void tst_BrowserProcs::open_in_the_plsql_editor_as_one_text_or_two()
{
    QFETCH(int, code);
    QFETCH(QString, caption);
    QFETCH(QString, info);
    QFETCH(bool, separated);
    QFETCH(QStringList, names);
    TProcFixture f;
    TEditorWindows windows;
    FConfig->SchemaBrowser()->OpenPackageAndBodySeperated = separated;
    auto frame = f.Frame(Node(caption, quintptr(code), info));
    QVERIFY(frame->svrViewer->acOpenInEditor->isEnabled());
    frame->svrViewer->acOpenInEditor->trigger();
    auto *panel = qobject_cast<TfrePanelPLSQLEditor *>(windows.Panels.ActivePanel());
    QVERIFY(panel);
    QCOMPARE(panel->FileCount(), names.size());
    auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("pclMain"));
    QVERIFY(tabs);
    QStringList texts;
    for (int i = 0; i < panel->FileCount(); ++i) {
        texts << panel->Files(i)->Editor()->text();
        QVERIFY2(tabs->tabText(i).startsWith(names.at(i), Qt::CaseInsensitive),
                 qPrintable(tabs->tabText(i)));
    }
    const QString all = texts.join(QString());
    QVERIFY(all.startsWith("CREATE OR REPLACE "));
    QVERIFY(all.endsWith("\r\n/\r\n") || all.endsWith("\n/\n"));
    if (code == 5 || code == 101) {
        QVERIFY(all.contains("package body PB_PKG"));
        QVERIFY(all.contains("package PB_PKG is"));
    }
}

void tst_BrowserProcs::load_all_objects_asks_for_the_full_list()
{
    TProcFixture f;
    auto frame = f.Frame(Node("PB_PKG", pcPackage));
    int asked = 0;
    frame->OnLoadFullList = [&asked](QObject *) { ++asked; };
    frame->acnLoadAllObjects->trigger();
    QCOMPARE(asked, 1);
}

void tst_BrowserProcs::describe_of_a_member_from_the_sql_editor_scrolls_both_tabs()
{
    TProcFixture f;
    RegisterDescribeWindow();
    auto panel = std::make_unique<TfrePanelSQLEditor>(nullptr, nullptr);
    panel->SetConnection(f.ConnID);
    panel->resize(900, 700);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QsciScintilla *text = panel->CurrentSQLEdit()->Editor();
    text->setText(QStringLiteral("begin pb_pkg.total; end;"));
    text->setCursorPosition(0, 15);
    text->setFocus();
    QTest::keySequence(text, QKeySequence(Qt::Key_F4));
    QTRY_VERIFY(DescribeDialog());
    TfrmDescribeDialog *dialog = DescribeDialog();
    QCOMPARE(dialog->tclObjects->count(), 2);
    QCOMPARE(dialog->Browsers().size(), 2);
    const QList<int> lines{3, 9};
    for (int i = 0; i < 2; ++i) {
        auto *frame = qobject_cast<TfreBrowserProcs *>(dialog->Browsers().at(i));
        QVERIFY(frame);
        QCOMPARE(int(frame->Selected().Data), i == 0 ? int(pcSpecMember) : int(pcBodyMember));
        QsciScintilla *editor = frame->svrViewer->CodeEditor();
        QVERIFY(editor->text(lines[i]).contains("function total"));
        QCOMPARE(editor->markerFindNext(0, 1 << 1), lines[i]);
        QVERIFY(editor->firstVisibleLine() <= lines[i]);
    }
    delete DescribeDialog();
    panel.reset();
    FreeEditorServices();
}

BRENVO_TEST(tst_BrowserProcs)
#include "tst_BrowserProcs.moc"
