#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserViews.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/TriggerBrowsers.h"
#include "core/ModuleDescriptors.h"
#include "dac/OraField.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "editors/EditorFrame.h"
#include "editors/ExplainPlan.h"
#include "editors/SqlEditorWindow.h"
#include "language/TextPositions.h"
#include "oracle/OracleManager.h"
#include "results/ExportDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The table fixture with views over its tables: a key-preserved join, a view with an INSTEAD OF
// trigger, a grant, and views that do not compile.
class TViewFixture : public TTableFixture
{
public:
    TViewFixture()
    {
        RegisterViewBrowserFrame();
        Exec(QStringLiteral("create view VW_CHILD_DEPT as select c.id, c.note, c.dept, d.dname "
                            "from TB_CHILD c, TB_DEPT d where c.dept = d.deptno"));
        Exec(QStringLiteral("create view VW_DEPT as select deptno, dname from TB_DEPT"));
        Exec(
            QStringLiteral("create trigger VW_DEPT_IOI instead of insert on VW_DEPT for each row\n"
                           "begin\n  insert into TB_DEPT values (:new.deptno, :new.dname);\nend;"));
        Exec(QStringLiteral("grant select on VW_DEPT to TB_USER"));
        Exec(QStringLiteral(
            "create force view VW_BAD as\nselect 1 one,\n       'x' x, t.nosuch from TB_LATER t"));
        Exec(QStringLiteral("create view TB_USER.VW_OTHER as select 1 n from dual"), Sys);
    }

    std::unique_ptr<TfreBrowserViews> Frame(const QString &View, int Page = 0,
                                            const QString &Schema = QStringLiteral("DEMO"))
    {
        auto frame = std::make_unique<TfreBrowserViews>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(Schema, View, 0, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    // Errors the frame's actions show, as the application's handler would.
    QString ErrorOf(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    int Refills = 0;
};

// The editor windows of a test: a module panel manager with the SQL editor registered.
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
    }
    ~TEditorWindows()
    {
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
    }
    QString ActiveText()
    {
        auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
        return panel && panel->ActiveFile() ? panel->ActiveFile()->Editor()->text() : QString();
    }
    int Count() const { return Panels.PanelCount(); }
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels;
};

// The plan tree of an explain-plan frame, as the user sees it.
QTreeWidget *PlanTree(TfreExplainPlan *Plan)
{
    return Plan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"));
}

} // namespace

class tst_BrowserViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void frame_is_registered_and_lists_the_views_with_status();
    void pages_show_the_selected_view();
    void updatable_page_of_a_join_view();
    void error_double_click_lands_on_line_and_column_data();
    void error_double_click_lands_on_line_and_column();
    void recompile_refills_the_list_even_when_it_fails();
    void rename_is_refused_for_another_schemas_view();
    void rename_and_drop_change_the_dictionary();
    void query_goes_to_a_new_sql_editor();
    void export_data_writes_every_listed_view();
    void export_source_opens_the_dialog();
};

void tst_BrowserViews::frame_is_registered_and_lists_the_views_with_status()
{
    TViewFixture f;
    const TBrowserFrameClass *frameClass =
        FindBrowserFrameClass(QStringLiteral("TfreBrowserViews"));
    QVERIFY(frameClass);
    QVERIFY(frameClass->IsAvailable(f.ConnID));
    // The describe window's factory makes it for a view.
    QWidget parent;
    TfreOracleBrowser *made = CreateBrowserFrame(f.ConnID, &parent, ootView, QStringLiteral("DEMO"),
                                                 QStringLiteral("VW_DEPT"), QString());
    auto *described = qobject_cast<TfreBrowserViews *>(made);
    QVERIFY(described);
    QCOMPARE(described->Selected().Caption, QString("VW_DEPT"));

    auto frame = std::make_unique<TfreBrowserViews>();
    QStringList captions;
    for (int i = 0; i < frame->pcMain->count(); ++i) {
        captions << frame->pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Columns", "Data", "Errors", "Dependencies", "Grants",
                                    "Updatable", "Triggers", "Explain plan", "Source"}));
    frame->SetConnID(f.ConnID);
    QStringList added;
    bool hasImages = false;
    frame->FillBrowseList(
        nullptr, QStringLiteral("DEMO"),
        [&added](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image, int, quintptr,
                 bool) {
            if (!Parent) {
                added << QStringLiteral("%1:%2").arg(Caption).arg(Image);
            }
            return nullptr;
        },
        hasImages);
    QVERIFY(hasImages);
    // The fixture's own views among the others of the schema, each with its status image.
    QStringList names;
    for (const QString &line : added) {
        names << line.section(QLatin1Char(':'), 0, 0);
    }
    for (const char *expected : {"TB_CHILD_V:17", "VW_BAD:16", "VW_CHILD_DEPT:17", "VW_DEPT:17"}) {
        QVERIFY2(added.contains(QLatin1String(expected)), expected);
    }
    QVERIFY(!names.contains(QStringLiteral("TB_CHILD")));
    QCOMPARE(frame->ViewNames(), names);
    // Actions follow the selection.
    QVERIFY(!frame->acViewDrop->isEnabled());
    QVERIFY(frame->acViewCompileInvalid->isEnabled());
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("VW_DEPT"), 0, QString());
    QVERIFY(frame->acViewDrop->isEnabled());
    QVERIFY(frame->acViewCompile->isEnabled());
    QVERIFY(frame->acViewRename->isEnabled());
    QVERIFY(frame->acDefineFilter->isEnabled());
}

void tst_BrowserViews::pages_show_the_selected_view()
{
    TViewFixture f;
    auto frame = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpColumns);
    QCOMPARE(ListLines(frame->sbrColumns->lvColumns, 2), QStringList({"DEPTNO|1", "DNAME|2"}));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpData);
    QVERIFY(frame->bdnData->Dataset());
    QVERIFY(frame->bdnData->Dataset()->Active());
    QCOMPARE(frame->bdnData->Dataset()->FieldByName(QStringLiteral("DNAME")).AsString(),
             QString("Sales"));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpDependencies);
    QStringList uses;
    for (int i = 0; i < frame->sbrDependencies->vstUsing->topLevelItemCount(); ++i) {
        uses << frame->sbrDependencies->vstUsing->topLevelItem(i)->text(0) + QLatin1Char('.') +
                    frame->sbrDependencies->vstUsing->topLevelItem(i)->text(1);
    }
    QVERIFY2(uses.join(' ').contains("DEMO.TB_DEPT"), qPrintable(uses.join(' ')));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpGrants);
    QVERIFY(ListLines(frame->sbrGrants->lvGrants).join('\n').contains("TB_USER"));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpTriggers);
    QVERIFY(ListLine(frame->sbrTriggers->lvTriggers, QStringLiteral("VW_DEPT_IOI")));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpExplainPlan);
    QVERIFY(PlanTree(frame->eppPlan)->topLevelItemCount() > 0);
    QVERIFY(!PlanTree(frame->eppPlan)->topLevelItem(0)->text(0).contains("not available"));

    frame->pcMain->setCurrentIndex(TfreBrowserViews::vpSource);
    QVERIFY2(frame->svrViewer->CodeEditor()->text().contains("from TB_DEPT"),
             qPrintable(frame->svrViewer->CodeEditor()->text()));
    QCOMPARE(frame->lvErrors->topLevelItemCount(), 0);

    // The invalid view: its error on the Errors page and below its source.
    auto bad = f.Frame(QStringLiteral("VW_BAD"), TfreBrowserViews::vpErrors);
    QCOMPARE(ListLines(bad->sbrErrors->lvErrors, 3),
             QStringList({"ORA-00942: table or view does not exist|2|29"}));
    bad->pcMain->setCurrentIndex(TfreBrowserViews::vpSource);
    QCOMPARE(ListLines(bad->lvErrors),
             QStringList({"2|29|ORA-00942: table or view does not exist"}));
    // No row in the view dictionary: nothing to explain, no window for the query.
    auto none = f.Frame(QStringLiteral("NO_SUCH_VIEW"), TfreBrowserViews::vpExplainPlan);
    QVERIFY(PlanTree(none->eppPlan)->topLevelItem(0)->text(0).contains("not available"));
}

void tst_BrowserViews::updatable_page_of_a_join_view()
{
    TViewFixture f;
    auto frame = f.Frame(QStringLiteral("VW_CHILD_DEPT"), TfreBrowserViews::vpUpdatable);
    QCOMPARE(ListLines(frame->lvUpdatable), QStringList({"DEPT|YES|YES|YES", "DNAME|NO|NO|NO",
                                                         "ID|YES|YES|YES", "NOTE|YES|YES|YES"}));
    auto single = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpUpdatable);
    QCOMPARE(ListLines(single->lvUpdatable),
             QStringList({"DEPTNO|YES|YES|YES", "DNAME|YES|YES|YES"}));
}

void tst_BrowserViews::error_double_click_lands_on_line_and_column_data()
{
    // The view's text; the caret must land on the first letter of nosuch.
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << "select 1 one,\n       'x' x, nosuch from TB_CHILD t";
    QTest::newRow("accents before the error")
        << "select 'Grüße' one,\n       'Ärger' x, nosuch from TB_CHILD t";
    QTest::newRow("a character of two units before the error")
        << QString::fromUtf8("select '\U0001D11E' one, nosuch from TB_CHILD t");
    QTest::newRow("on the first line") << "select nosuch from TB_CHILD";
}

void tst_BrowserViews::error_double_click_lands_on_line_and_column()
{
    QFETCH(QString, query);
    TViewFixture f;
    f.Exec(QStringLiteral("create force view VW_ERR as\n") + query);
    auto frame = f.Frame(QStringLiteral("VW_ERR"), TfreBrowserViews::vpSource);
    QCOMPARE(frame->lvErrors->topLevelItemCount(), 1);
    QsciScintilla *editor = frame->svrViewer->CodeEditor();
    editor->setCursorPosition(0, 0);
    QTreeWidgetItem *item = frame->lvErrors->topLevelItem(0);
    frame->lvErrors->setCurrentItem(item);
    item->setSelected(true);
    emit frame->lvErrors->itemDoubleClicked(item, 0);
    const QString text = editor->text();
    const int caret =
        EditorToTextPos(editor, int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    const int expected = int(text.indexOf(query)) + int(query.indexOf(QLatin1String("nosuch")));
    QVERIFY2(text.indexOf(query) >= 0, qPrintable(text));
    QCOMPARE(caret, expected);
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(editor->firstVisibleLine(), line < 6 ? 0 : line - 5);
    // A row that does not parse does nothing.
    item->setText(0, QStringLiteral("x"));
    editor->setCursorPosition(0, 0);
    frame->JumpToError();
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(index, 0);
}

void tst_BrowserViews::recompile_refills_the_list_even_when_it_fails()
{
    TViewFixture f;
    auto frame = f.Frame(QStringLiteral("VW_BAD"), TfreBrowserViews::vpColumns);
    const QString error = f.ErrorOf([&] { frame->acViewCompileExecute(); });
    QVERIFY2(error.contains("ORA-24344"), qPrintable(error));
    QCOMPARE(f.Refills, 1);
    QCOMPARE(f.Value("select status from user_objects where object_name = 'VW_BAD'"),
             QString("INVALID"));
    f.Exec(QStringLiteral("create table TB_LATER (nosuch number)"));
    QCOMPARE(f.ErrorOf([&] { frame->acViewCompileExecute(); }), QString());
    QCOMPARE(f.Refills, 2);
    QCOMPARE(f.Value("select status from user_objects where object_name = 'VW_BAD'"),
             QString("VALID"));
    QCOMPARE(f.Value("select count(*) from user_errors where name = 'VW_BAD'"), QString("0"));
}

void tst_BrowserViews::rename_is_refused_for_another_schemas_view()
{
    TViewFixture f;
    bool asked = false;
    TResultsFixture::OnModal([&asked](QDialog *Dialog) {
        asked = true;
        Dialog->reject();
    });
    auto frame =
        f.Frame(QStringLiteral("VW_OTHER"), TfreBrowserViews::vpColumns, QStringLiteral("TB_USER"));
    QCOMPARE(f.ErrorOf([&] { frame->acViewRenameExecute(); }),
             QString("Renaming an object is only allowed, when you are logged in as the owner of "
                     "the object!"));
    QVERIFY(!asked);
    QCOMPARE(f.Refills, 0);
    QCOMPARE(
        f.Value("select count(*) from all_views where owner = 'TB_USER' and view_name = 'VW_OTHER'",
                f.Sys),
        QString("1"));
}

void tst_BrowserViews::rename_and_drop_change_the_dictionary()
{
    TViewFixture f;
    auto frame = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpColumns);
    QString typed = QStringLiteral("not a name");
    TResultsFixture::OnModal([&typed](QDialog *Dialog) {
        if (auto *box = qobject_cast<QInputDialog *>(Dialog)) {
            QCOMPARE(box->windowTitle(), QString("Rename view"));
            QCOMPARE(box->labelText(), QString("Enter a new view name"));
            QCOMPARE(box->textValue(), QString("VW_DEPT"));
            box->setTextValue(typed);
            box->accept();
        }
    });
    // A name Oracle cannot read is refused before any statement.
    QVERIFY(!f.ErrorOf([&] { frame->acViewRenameExecute(); }).isEmpty());
    QCOMPARE(f.Refills, 0);
    QCOMPARE(f.Value("select count(*) from user_views where view_name = 'VW_DEPT'"), QString("1"));
    typed = QStringLiteral("vw_renamed");
    QCOMPARE(f.ErrorOf([&] { frame->acViewRenameExecute(); }), QString());
    QCOMPARE(f.Refills, 1);
    QCOMPARE(
        f.Value("select count(*) from user_views where view_name in ('VW_DEPT', 'VW_RENAMED')"),
        QString("1"));
    QCOMPARE(f.Value("select view_name from user_views where view_name = 'VW_RENAMED'"),
             QString("VW_RENAMED"));

    // Drop: No keeps the view, Yes drops it and refills the list.
    auto dropped = f.Frame(QStringLiteral("VW_CHILD_DEPT"), TfreBrowserViews::vpColumns);
    f.AnswerConfirmations(false);
    QCOMPARE(f.ErrorOf([&] { dropped->acViewDropExecute(); }), QString());
    QCOMPARE(f.Value("select count(*) from user_views where view_name = 'VW_CHILD_DEPT'"),
             QString("1"));
    f.AnswerConfirmations(true);
    QCOMPARE(f.ErrorOf([&] { dropped->acViewDropExecute(); }), QString());
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this view?",
                                           "Are you sure you want to drop this view?"}));
    QCOMPARE(f.Value("select count(*) from user_views where view_name = 'VW_CHILD_DEPT'"),
             QString("0"));
    QCOMPARE(f.Refills, 2);
}

void tst_BrowserViews::query_goes_to_a_new_sql_editor()
{
    TViewFixture f;
    TEditorWindows windows;
    auto frame = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpColumns);
    QCOMPARE(f.ErrorOf([&] { frame->acQueryInSQLEditorExecute(); }), QString());
    QCOMPARE(windows.ActiveText(), QString("select deptno, dname from TB_DEPT"));
    QVERIFY(qobject_cast<TfrePanelSQLEditor *>(windows.Panels.ActivePanel()));
    // A view without a row in the view dictionary opens nothing.
    const int before = windows.Count();
    auto none = f.Frame(QStringLiteral("NO_SUCH_VIEW"), TfreBrowserViews::vpColumns);
    QCOMPARE(f.ErrorOf([&] { none->acQueryInSQLEditorExecute(); }), QString());
    QCOMPARE(windows.Count(), before);
}

void tst_BrowserViews::export_data_writes_every_listed_view()
{
    TViewFixture f;
    // the fixture's trigger that does not compile would fail the insert (ORA-04098)
    f.Exec(QStringLiteral("drop trigger TB_CHILD_BAD"));
    f.Exec(
        QStringLiteral("insert into TB_CHILD (id, dept, amount, note) values (7, 10, 1, 'seven')"));
    f.Exec(QStringLiteral("commit"));
    // The invalid view cannot be read: it is left out of the list the export takes.
    f.Exec(QStringLiteral("drop view VW_BAD"));
    auto frame = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpColumns);
    bool hasImages = false;
    frame->FillBrowseList(
        nullptr, QStringLiteral("DEMO"),
        [](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr, bool) { return nullptr; },
        hasImages);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("views.sql"));
    TResultsFixture::OnModal([file](QDialog *Dialog) {
        if (auto *dialog = qobject_cast<TfrmExportOutputDialog *>(Dialog)) {
            dialog->rbFile->setChecked(true);
            dialog->edtFilename->setText(file);
            dialog->chkMultiFile->setChecked(false);
            dialog->chkViewExport->setChecked(false);
            dialog->accept();
        } else {
            Dialog->reject();
        }
    });
    QCOMPARE(f.ErrorOf([&] { frame->acExportDataExecute(); }), QString());
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    // Every listed view, whatever view is selected.
    for (const char *expected : {"TB_CHILD_V", "VW_CHILD_DEPT", "VW_DEPT", "'seven'", "'Sales'"}) {
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(expected + QStringLiteral("\n") + text));
    }
}

void tst_BrowserViews::export_source_opens_the_dialog()
{
    TViewFixture f;
    auto frame = f.Frame(QStringLiteral("VW_DEPT"), TfreBrowserViews::vpColumns);
    QVERIFY(!IsUnbuiltAction(frame->acExport));
    QVERIFY(frame->acExport->isEnabled());
    QVERIFY(frame->pumList->actions().contains(frame->acExport));
    QCOMPARE(ExportSourceOpenedBy(f, frame->acExport),
             QStringLiteral("%1|DEMO|VW_DEPT").arg(f.ConnID));
    // The data export takes the listed views: on once the list is filled.
    QVERIFY(!frame->acExportData->isEnabled());
    bool hasImages = false;
    frame->FillBrowseList(
        nullptr, QStringLiteral("DEMO"),
        [](TfreBasic *, TNodeItem *, const QString &, int, int, quintptr, bool) { return nullptr; },
        hasImages);
    QVERIFY(frame->acExportData->isEnabled());
}

BRENVO_TEST(tst_BrowserViews)
#include "tst_BrowserViews.moc"
