#include "TestRegistry.h"

#include "BrowserTestFrames.h"
#include "SourceTestFrames.h"

#include "browser/BrowserFrames.h"
#include "browser/BrowserClusters.h"
#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserDirectories.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/BrowserMisc.h"
#include "browser/BrowserOutlines.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserQueues.h"
#include "browser/BrowserRecycleBin.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserTriggers.h"
#include "browser/TriggerBrowsers.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserUtils.h"
#include "browser/BrowserViews.h"
#include "browser/SchedulerBrowser.h"
#include "browser/DescribeWindow.h"
#include "core/ConfigManager.h"
#include "scripting/ScriptGenerator.h"
#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"

#include <Qsci/qsciscintilla.h>

#include "core/DialogManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace
{

// The stored frame classes of the kinds the tests show; the procedures frame has source pages.
void RegisterTestFrames()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TTestTableBrowser>("TfreBrowserTables"));
    RegisterBrowserFrameClass(BrowserFrameClassOf<TTestSourceBrowser>("TfreBrowserProcs"));
}

// The program's own frames, as the application registers them at start.
void RegisterProgramFrames()
{
    RegisterBrowserFrames();
}

// The DDL generator the source pages use, for the test's life.
class TScopedGenerator
{
public:
    TScopedGenerator() : FSaved(OracleScriptGenerator) { OracleScriptGenerator = &FGenerator; }
    ~TScopedGenerator() { OracleScriptGenerator = FSaved; }

private:
    TOracleScriptGenerator FGenerator;
    TScriptGeneratorSeam *FSaved;
};

// The demo account with the rights to make an object of every kind, as SYSTEM grants them.
void GrantObjectRights(TBrowserFixture &F)
{
    const TConnID system = F.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), F.Db.Path());
    F.Manager->ExecQuery(system, nullptr,
                         QStringLiteral("grant create trigger, create type, create operator, "
                                        "create public synonym, create materialized view, "
                                        "select any dictionary to demo"));
    F.Manager->EndConnection(system);
}

QStringList TabTexts(TfrmDescribeDialog *Dialog)
{
    QStringList texts;
    for (int i = 0; i < Dialog->tclObjects->count(); ++i) {
        texts << Dialog->tclObjects->tabText(i);
    }
    return texts;
}

} // namespace

class tst_DescribeWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frame_factory_positions_the_frame_data();
    void frame_factory_positions_the_frame();
    void frame_factory_makes_nothing_for_unknown();
    void frame_factory_makes_the_frame_of_every_kind_data();
    void frame_factory_makes_the_frame_of_every_kind();
    void caption_and_tabs_name_the_object_data();
    void caption_and_tabs_name_the_object();
    void unknown_object_raises();
    void every_kind_is_described_in_its_frame_data();
    void every_kind_is_described_in_its_frame();
    void package_shows_header_and_body_and_highlights_both();
    void a_name_resolves_in_the_connection_schema();
    void one_window_reused_until_closed_or_its_owner_goes();
    void stay_on_top_follows_the_setting();
    void keys_in_the_sql_editor_describe_the_table_at_the_caret_data();
    void keys_in_the_sql_editor_describe_the_table_at_the_caret();
    void f4_in_the_sql_editor_describes_each_kind_data();
    void f4_in_the_sql_editor_describes_each_kind();
    void a_dependency_of_a_described_trigger_is_described_in_its_place();

private:
    std::unique_ptr<TScopedBrowserConfig> FConfig;
};

void tst_DescribeWindow::init()
{
    FConfig = std::make_unique<TScopedBrowserConfig>();
    RegisterTestFrames();
}

void tst_DescribeWindow::cleanup()
{
    delete DescribeDialog();
    FConfig.reset();
}

void tst_DescribeWindow::frame_factory_positions_the_frame_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("customInfo");
    QTest::addColumn<int>("code");
    QTest::newRow("table") << int(ootTable) << "" << "EMP" << "" << 0;
    QTest::newRow("package") << int(ootPackage) << "" << "PKG" << "" << 2;
    QTest::newRow("package member") << int(ootPackage) << "run_it" << "RUN_IT" << "PKG" << 100;
    QTest::newRow("body member") << int(ootPackageBody) << "run_it" << "RUN_IT" << "PKG" << 101;
    QTest::newRow("package body") << int(ootPackageBody) << "" << "PKG" << "" << 3;
    QTest::newRow("function") << int(ootFunction) << "" << "F" << "" << 1;
    QTest::newRow("procedure") << int(ootProcedure) << "" << "P" << "" << 4;
}

void tst_DescribeWindow::frame_factory_positions_the_frame()
{
    QFETCH(int, type);
    QFETCH(QString, member);
    QFETCH(QString, caption);
    QFETCH(QString, customInfo);
    QFETCH(int, code);
    TBrowserFixture f;
    QWidget parent;
    const QString object = caption == QLatin1String("RUN_IT") ? QStringLiteral("pkg") : caption.toLower();
    std::unique_ptr<TfreOracleBrowser> frame(CreateBrowserFrame(
        f.ConnID, &parent, TOraObjectType(type), QStringLiteral("DEMO"), object, member));
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), &parent);
    QCOMPARE(frame->ConnID(), f.ConnID);
    QCOMPARE(frame->SchemaName(), QStringLiteral("DEMO"));
    QCOMPARE(frame->Selected().Caption, caption);
    QCOMPARE(frame->Selected().CustomInfo, customInfo);
    QCOMPARE(int(frame->Selected().Data), code);
    QCOMPARE(frame->SelectedObject, member);
}

void tst_DescribeWindow::frame_factory_makes_nothing_for_unknown()
{
    RegisterProgramFrames();
    QWidget parent;
    QVERIFY(!CreateBrowserFrame(1, &parent, ootUnknown, QStringLiteral("DEMO"),
                                QStringLiteral("X"), QString()));
    QVERIFY(parent.children().isEmpty());
}

void tst_DescribeWindow::frame_factory_makes_the_frame_of_every_kind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("frameClass");
    const QString package = QStringLiteral(
        "create package pkg is procedure run_it; end;\n/\n"
        "create package body pkg is procedure run_it is begin null; end; end;");
    const QString type = QStringLiteral(
        "create type point_t as object (x number, member function norm return number);\n/\n"
        "create type body point_t as member function norm return number is begin return x; end; "
        "end;");
    const QString function =
        QStringLiteral("create function twice(n number) return number is begin return 2 * n; end;");
    QTest::newRow("function") << int(ootFunction) << function << "DEMO" << "twice"
                              << "TfreBrowserProcs";
    QTest::newRow("operator")
        << int(ootOperator)
        << function + "\n/\ncreate operator twice_op binding (number) return number using twice"
        << "DEMO" << "twice_op" << "TfreBrowserOperators";
    QTest::newRow("package") << int(ootPackage) << package << "DEMO" << "pkg" << "TfreBrowserProcs";
    QTest::newRow("package body") << int(ootPackageBody) << package << "DEMO" << "pkg"
                                  << "TfreBrowserProcs";
    QTest::newRow("procedure") << int(ootProcedure)
                               << "create procedure noop is begin null; end;" << "DEMO" << "noop"
                               << "TfreBrowserProcs";
    QTest::newRow("public synonym") << int(ootPublicSynonym)
                                    << "create public synonym all_staff for demo.emp" << ""
                                    << "all_staff" << "TfreBrowserSynonyms";
    QTest::newRow("materialized view")
        << int(ootMView) << "create materialized view emp_mv as select * from emp" << "DEMO"
        << "emp_mv" << "TfreBrowserMaterializedViews";
    QTest::newRow("sequence") << int(ootSequence) << "create sequence bonus_seq" << "DEMO"
                              << "bonus_seq" << "TfreBrowserSequences";
    QTest::newRow("synonym") << int(ootSynonym) << "create synonym staff for emp" << "DEMO"
                             << "staff" << "TfreBrowserSynonyms";
    QTest::newRow("table") << int(ootTable) << "" << "DEMO" << "emp" << "TfreBrowserTables";
    QTest::newRow("trigger")
        << int(ootTrigger)
        << "create trigger emp_trg before insert on emp for each row begin null; end;" << "DEMO"
        << "emp_trg" << "TfreBrowserTriggers";
    QTest::newRow("type") << int(ootType) << type << "DEMO" << "point_t" << "TfreBrowserTypes";
    QTest::newRow("type body") << int(ootTypeBody) << type << "DEMO" << "point_t"
                               << "TfreBrowserTypes";
    QTest::newRow("view") << int(ootView) << "create view emp_v as select * from emp" << "DEMO"
                          << "emp_v" << "TfreBrowserViews";
    QTest::newRow("tablespace") << int(ootTablespace) << "" << "" << "system"
                                << "TfreBrowserTableSpaces";
}

// With the program's frames registered every kind but ootUnknown has its own frame, positioned on
// the object, and the frame shows it without an error.
void tst_DescribeWindow::frame_factory_makes_the_frame_of_every_kind()
{
    QFETCH(int, type);
    QFETCH(QString, ddl);
    QFETCH(QString, schema);
    QFETCH(QString, object);
    QFETCH(QString, frameClass);
    RegisterProgramFrames();
    TBrowserFixture f;
    TScopedGenerator generator;
    GrantObjectRights(f);
    for (const QString &statement : ddl.split(QStringLiteral("\n/\n"), Qt::SkipEmptyParts)) {
        f.Exec(statement);
    }
    QStringList errors;
    TDialogManager::SetModalHook([&errors](QDialog *dialog) {
        errors << dialog->windowTitle();
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            errors << label->text();
        }
        QTimer::singleShot(0, dialog, &QDialog::reject);
    });
    const auto unhook = qScopeGuard([] { TDialogManager::SetModalHook({}); });
    QWidget parent;
    parent.resize(670, 428);
    parent.show();
    std::unique_ptr<TfreOracleBrowser> frame(CreateBrowserFrame(
        f.ConnID, &parent, TOraObjectType(type), schema, object, QString()));
    QVERIFY(frame);
    frame->show();
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), frameClass);
    QCOMPARE(frame->parentWidget(), &parent);
    QCOMPARE(frame->ConnID(), f.ConnID);
    QCOMPARE(frame->SchemaName(), schema);
    QCOMPARE(frame->Selected().Caption, object.toUpper());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1String(" | "))));
}

void tst_DescribeWindow::caption_and_tabs_name_the_object_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("selected");
    QTest::newRow("table") << "HR" << "" << "Describe table HR.EMP" << "EMP";
    QTest::newRow("table and column") << "HR" << "sal" << "Describe table HR.EMP.SAL" << "EMP";
    QTest::newRow("no schema") << "" << "" << "Describe table EMP" << "EMP";
}

void tst_DescribeWindow::caption_and_tabs_name_the_object()
{
    QFETCH(QString, schema);
    QFETCH(QString, name2);
    QFETCH(QString, caption);
    QFETCH(QString, selected);
    TBrowserFixture f;
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->Describe(f.ConnID, schema, QStringLiteral("emp"), name2, ootTable);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(TabTexts(dialog), QStringList{"TABLE"});
    QCOMPARE(dialog->Browsers().size(), 1);
    TfreOracleBrowser *frame = dialog->Browsers().constFirst();
    QCOMPARE(frame->objectName(), QStringLiteral("DescribeBrowser1"));
    // A column only names itself in the caption: the frame shows the table.
    QCOMPARE(frame->Selected().Caption, selected);
    QCOMPARE(frame->Selected().CustomInfo, QString());
    QCOMPARE(frame->SchemaName(), schema);
}

void tst_DescribeWindow::unknown_object_raises()
{
    TBrowserFixture f;
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->Describe(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("emp"), ootTable);
    try {
        dialog->Describe(f.ConnID, QStringLiteral("no_such_thing"));
        QFAIL("no error");
    } catch (const EDescribeError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("Unable to describe object: no_such_thing"));
    }
    QCOMPARE(dialog->tclObjects->count(), 0);
    QVERIFY(dialog->Browsers().isEmpty());
}

// Objects of the demo schema, described by name: each in the frame of its kind, with no other tab.
void tst_DescribeWindow::every_kind_is_described_in_its_frame_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("frameClass");
    QTest::newRow("view") << "create view emp_v as select * from emp" << "emp_v"
                          << "Describe view DEMO.EMP_V" << "VIEW" << "TfreBrowserViews";
    QTest::newRow("trigger")
        << "create trigger emp_trg before insert on emp for each row begin null; end;"
        << "emp_trg" << "Describe trigger DEMO.EMP_TRG" << "TRIGGER" << "TfreBrowserTriggers";
    QTest::newRow("materialized view")
        << "create materialized view emp_mv as select * from emp" << "emp_mv"
        << "Describe materialized view DEMO.EMP_MV" << "MATERIALIZED VIEW"
        << "TfreBrowserMaterializedViews";
    QTest::newRow("sequence") << "create sequence bonus_seq" << "bonus_seq"
                              << "Describe sequence DEMO.BONUS_SEQ" << "SEQUENCE"
                              << "TfreBrowserSequences";
    QTest::newRow("synonym of a table") << "create synonym staff for emp" << "staff"
                                        << "Describe table DEMO.EMP" << "TABLE"
                                        << "TfreBrowserTables";
    QTest::newRow("type") << "create type point_t as object (x number, y number)" << "point_t"
                          << "Describe type DEMO.POINT_T" << "TYPE" << "TfreBrowserTypes";
    QTest::newRow("function")
        << "create function twice(n number) return number is begin return 2 * n; end;"
        << "twice" << "Describe function DEMO.TWICE" << "FUNCTION" << "TfreBrowserProcs";
}

void tst_DescribeWindow::every_kind_is_described_in_its_frame()
{
    QFETCH(QString, ddl);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tab);
    QFETCH(QString, frameClass);
    RegisterProgramFrames();
    TBrowserFixture f;
    TScopedGenerator generator;
    GrantObjectRights(f);
    f.Exec(ddl);
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->Describe(f.ConnID, name);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(TabTexts(dialog), QStringList{tab});
    QCOMPARE(dialog->Browsers().size(), 1);
    TfreOracleBrowser *frame = dialog->Browsers().constFirst();
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), frameClass);
    QCOMPARE(dialog->tclObjects->widget(0), frame);
    QCOMPARE(frame->Selected().Caption, caption.section(QLatin1Char('.'), -1));
}

void tst_DescribeWindow::package_shows_header_and_body_and_highlights_both()
{
    TBrowserFixture f;
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->resize(670, 428);
    dialog->show();
    dialog->Describe(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("pkg"), ootPackage);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe package DEMO.PKG"));
    QCOMPARE(TabTexts(dialog), (QStringList{"PACKAGE", "PACKAGE BODY"}));
    QCOMPARE(dialog->Browsers().size(), 2);
    QCOMPARE(dialog->Browsers().at(1)->objectName(), QStringLiteral("DescribeBrowser2"));
    QCOMPARE(int(dialog->Browsers().at(0)->Selected().Data), 2);
    QCOMPARE(int(dialog->Browsers().at(1)->Selected().Data), 3);
    dialog->HighlightSourceLine(20);
    for (TfreOracleBrowser *frame : dialog->Browsers()) {
        auto *viewer = static_cast<TTestSourceBrowser *>(frame)->Viewer;
        int line = -1;
        int index = -1;
        viewer->CodeEditor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 19);
        QCOMPARE(viewer->CodeEditor()->firstVisibleLine(), 14);
    }
    // A second describe replaces the frames in the same window.
    QPointer<TfreOracleBrowser> old = dialog->Browsers().constFirst();
    const QRect place = dialog->geometry();
    dialog->Describe(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("emp"), ootTable);
    QTRY_VERIFY(old.isNull());
    QCOMPARE(DescribeDialog(), dialog);
    QCOMPARE(TabTexts(dialog), QStringList{"TABLE"});
    QCOMPARE(dialog->geometry(), place);
}

void tst_DescribeWindow::a_name_resolves_in_the_connection_schema()
{
    TBrowserFixture f;
    f.Exec(QStringLiteral("create synonym staff for emp"));
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->Describe(f.ConnID, QStringLiteral("emp"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe table DEMO.EMP"));
    dialog->Describe(f.ConnID, QStringLiteral("staff"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe table DEMO.EMP"));
    QCOMPARE(dialog->Browsers().constFirst()->Selected().Caption, QStringLiteral("EMP"));
    // An owner-qualified name is looked up in its owner's schema, a synonym there followed.
    dialog->Describe(f.ConnID, QStringLiteral("demo.staff"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe table DEMO.EMP"));
    dialog->Describe(f.ConnID, QStringLiteral("sys.dual"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe table SYS.DUAL"));
    try {
        dialog->Describe(f.ConnID, QStringLiteral("sys.emp"));
        QFAIL("no error");
    } catch (const EDescribeError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("Unable to describe object: sys.emp"));
    }
}

void tst_DescribeWindow::one_window_reused_until_closed_or_its_owner_goes()
{
    TBrowserFixture f;
    auto owner = std::make_unique<QWidget>();
    TfrmDescribeDialog *first = RequireDescribeDialog(owner.get());
    QCOMPARE(RequireDescribeDialog(nullptr), first);
    first->Describe(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("emp"), ootTable);
    ShowDescribeDialog();
    QVERIFY(first->isVisible());
    // Escape closes and frees the window.
    QPointer<TfrmDescribeDialog> guard(first);
    QTest::keyClick(first, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!DescribeDialog());
    TfrmDescribeDialog *second = RequireDescribeDialog(owner.get());
    QVERIFY(second);
    QPointer<TfrmDescribeDialog> secondGuard(second);
    owner.reset();
    QVERIFY(secondGuard.isNull());
    QVERIFY(!DescribeDialog());
    QVERIFY(RequireDescribeDialog(nullptr));
}

void tst_DescribeWindow::stay_on_top_follows_the_setting()
{
    TInterfaceConfig *config = ConfigManager->Interfac();
    for (bool onTop : {true, false}) {
        config->DescribeWindowStayOnTop = onTop;
        TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
        QCOMPARE(dialog->chkStayOnTop->text(), QStringLiteral("Stay on top"));
        QCOMPARE(dialog->chkStayOnTop->isChecked(), onTop);
        QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        dialog->show();
        dialog->chkStayOnTop->click();
        QCOMPARE(config->DescribeWindowStayOnTop, !onTop);
        QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), !onTop);
        QVERIFY(dialog->isVisible());
        delete dialog;
    }
}

void tst_DescribeWindow::keys_in_the_sql_editor_describe_the_table_at_the_caret_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("F4") << QKeySequence(Qt::Key_F4);
    QTest::newRow("Alt+Enter") << QKeySequence(Qt::ALT | Qt::Key_Return);
}

void tst_DescribeWindow::keys_in_the_sql_editor_describe_the_table_at_the_caret()
{
    QFETCH(QKeySequence, keys);
    TBrowserFixture f;
    RegisterDescribeWindow();
    auto panel = std::make_unique<TfrePanelSQLEditor>(nullptr, nullptr);
    panel->SetConnection(f.ConnID);
    panel->resize(900, 700);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QsciScintilla *text = panel->CurrentSQLEdit()->Editor();
    text->setText(QStringLiteral("select * from emp"));
    text->setCursorPosition(0, 15);
    text->setFocus();
    QTest::keySequence(text, keys);
    QTRY_VERIFY(DescribeDialog());
    QCOMPARE(DescribeDialog()->windowTitle(), QStringLiteral("Describe table DEMO.EMP"));
    QCOMPARE(DescribeDialog()->Browsers().constFirst()->Selected().Caption, QStringLiteral("EMP"));
    QVERIFY(DescribeDialog()->isVisible());
    delete DescribeDialog();
    panel.reset();
    FreeEditorServices();
}

// F4 on a name in the SQL editor describes the object in the frame of its kind; a synonym shows
// its table.
void tst_DescribeWindow::f4_in_the_sql_editor_describes_each_kind_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("frameClass");
    QTest::newRow("trigger")
        << "create trigger emp_trg before insert on emp for each row begin null; end;"
        << "alter trigger emp_trg disable;" << "emp_trg" << "Describe trigger DEMO.EMP_TRG"
        << "TfreBrowserTriggers";
    QTest::newRow("materialized view")
        << "create materialized view emp_mv as select * from emp" << "select * from emp_mv"
        << "emp_mv" << "Describe materialized view DEMO.EMP_MV" << "TfreBrowserMaterializedViews";
    QTest::newRow("synonym of a table") << "create synonym staff for emp"
                                        << "select * from staff" << "staff"
                                        << "Describe table DEMO.EMP" << "TfreBrowserTables";
}

void tst_DescribeWindow::f4_in_the_sql_editor_describes_each_kind()
{
    QFETCH(QString, ddl);
    QFETCH(QString, sql);
    QFETCH(QString, word);
    QFETCH(QString, caption);
    QFETCH(QString, frameClass);
    RegisterProgramFrames();
    TBrowserFixture f;
    TScopedGenerator generator;
    GrantObjectRights(f);
    f.Exec(ddl);
    RegisterDescribeWindow();
    auto panel = std::make_unique<TfrePanelSQLEditor>(nullptr, nullptr);
    panel->SetConnection(f.ConnID);
    panel->resize(900, 700);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QsciScintilla *text = panel->CurrentSQLEdit()->Editor();
    text->setText(sql);
    // The caret inside the object's name.
    text->setCursorPosition(0, int(sql.indexOf(word)) + 2);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F4);
    QTRY_VERIFY(DescribeDialog());
    QCOMPARE(DescribeDialog()->windowTitle(), caption);
    QCOMPARE(DescribeDialog()->Browsers().size(), 1);
    QCOMPARE(QString::fromLatin1(DescribeDialog()->Browsers().constFirst()->metaObject()->className()),
             frameClass);
    QVERIFY(DescribeDialog()->isVisible());
    delete DescribeDialog();
    panel.reset();
    FreeEditorServices();
}

// A double click in the trigger frame's dependency list describes that object in the same window,
// replacing the frame the click came from.
void tst_DescribeWindow::a_dependency_of_a_described_trigger_is_described_in_its_place()
{
    RegisterProgramFrames();
    TBrowserFixture f;
    TScopedGenerator generator;
    GrantObjectRights(f);
    f.Exec(QStringLiteral(
        "create trigger emp_trg before insert on emp for each row begin null; end;"));
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->resize(670, 428);
    dialog->show();
    dialog->Describe(f.ConnID, QStringLiteral("emp_trg"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe trigger DEMO.EMP_TRG"));
    QPointer<TfreOracleBrowser> trigger = dialog->Browsers().constFirst();
    auto *frame = qobject_cast<TfreBrowserTriggers *>(trigger.data());
    QVERIFY(frame);
    frame->pcMain->setCurrentIndex(TfreBrowserTriggers::tpDependencies);
    QTreeWidget *tree = frame->sbrDependencies->vstUsing;
    QTRY_VERIFY(tree->topLevelItemCount() > 0);
    QTreeWidgetItem *table = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(1) == QLatin1String("EMP")) {
            table = tree->topLevelItem(i);
        }
    }
    QVERIFY(table);
    QCOMPARE(table->text(2), QStringLiteral("TABLE"));
    tree->setCurrentItem(table);
    QVERIFY(tree->isVisible());
    emit tree->itemDoubleClicked(table, 1);
    QTRY_VERIFY(trigger.isNull());
    QCOMPARE(DescribeDialog(), dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe table DEMO.EMP"));
    QCOMPARE(TabTexts(dialog), QStringList{"TABLE"});
    QCOMPARE(QString::fromLatin1(dialog->Browsers().constFirst()->metaObject()->className()),
             QStringLiteral("TfreBrowserTables"));
}

BRENVO_TEST(tst_DescribeWindow)
#include "tst_DescribeWindow.moc"
