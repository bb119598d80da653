#include "TestRegistry.h"

#include "BrowserTestFrames.h"
#include "SourceTestFrames.h"

#include "browser/BrowserUtils.h"
#include "browser/DescribeWindow.h"
#include "core/ConfigManager.h"
#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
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
    void frame_factory_makes_nothing_for_unknown_or_unbuilt_kinds();
    void caption_and_tabs_name_the_object_data();
    void caption_and_tabs_name_the_object();
    void unknown_object_raises_and_unbuilt_kind_says_so();
    void package_shows_header_and_body_and_highlights_both();
    void a_name_resolves_in_the_connection_schema();
    void one_window_reused_until_closed_or_its_owner_goes();
    void stay_on_top_follows_the_setting();
    void keys_in_the_sql_editor_describe_the_table_at_the_caret_data();
    void keys_in_the_sql_editor_describe_the_table_at_the_caret();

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

void tst_DescribeWindow::frame_factory_makes_nothing_for_unknown_or_unbuilt_kinds()
{
    QWidget parent;
    QVERIFY(!CreateBrowserFrame(1, &parent, ootUnknown, QStringLiteral("DEMO"),
                                QStringLiteral("X"), QString()));
    QVERIFY(!FindBrowserFrameClass(QStringLiteral("TfreBrowserViews")));
    QVERIFY(!CreateBrowserFrame(1, &parent, ootView, QStringLiteral("DEMO"), QStringLiteral("V"),
                                QString()));
    QVERIFY(parent.children().isEmpty());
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

void tst_DescribeWindow::unknown_object_raises_and_unbuilt_kind_says_so()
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

    f.Exec(QStringLiteral("create view emp_v as select * from emp"));
    dialog->Describe(f.ConnID, QStringLiteral("emp_v"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Describe view DEMO.EMP_V"));
    QCOMPARE(TabTexts(dialog), QStringList{"VIEW"});
    auto *label = qobject_cast<QLabel *>(dialog->tclObjects->widget(0));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Describing a view is not available yet."));
    QVERIFY(dialog->Browsers().isEmpty());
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

BRENVO_TEST(tst_DescribeWindow)
#include "tst_DescribeWindow.moc"
