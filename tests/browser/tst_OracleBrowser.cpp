#include "TestRegistry.h"

#include "BrowserTestFrames.h"

#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserUsers.h"
#include "browser/SchedulerBrowser.h"
#include "browser/InfoBrowser.h"
#include "engine/Engine.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <functional>
#include <memory>

namespace
{

TSchemaData Record(const QString &Caption, quintptr Data = TTestTableBrowser::dcTable)
{
    TSchemaData record;
    record.Caption = Caption;
    record.Data = Data;
    return record;
}

// Runs the steps and answers the frame's log lines they produced.
template <class TSteps> QStringList LogOf(TTestTableBrowser &Frame, TSteps &&Steps)
{
    Frame.Log.clear();
    Steps();
    return Frame.Log;
}

// An information frame that records what it loaded.
class TTestInfoFrame : public TfreInfoBrowser
{
public:
    explicit TTestInfoFrame(QWidget *owner) : TfreInfoBrowser(owner) {}
    QString Loaded;

protected:
    void LoadInfo() override
    {
        Loaded = QStringLiteral("%1|%2|%3").arg(FConnID).arg(FSchemaName, FObjectName);
    }
};

} // namespace

class tst_OracleBrowser : public QObject
{
    Q_OBJECT
private slots:
    void pages_load_once_per_selection();
    void without_schema_or_caption_pages_load_every_time();
    void selection_without_the_object_list();
    void next_and_prior_page_wrap();
    void active_page_by_caption();
    void require_version_names_the_minimum();
    void object_modification_of_existing_and_dropped_objects();
    void only_the_active_page_answers_its_shortcuts();
    void refresh_list_keeps_the_focus();
    void multi_line_tabs_wrap();
    void sub_browser_keeps_what_it_shows();
    void info_browsers_load_the_selection();
    void dba_browser_toolbars_show_images_data();
    void dba_browser_toolbars_show_images();
};

using TFrameMaker = std::function<QWidget *()>;
Q_DECLARE_METATYPE(TFrameMaker)

void tst_OracleBrowser::dba_browser_toolbars_show_images_data()
{
    QTest::addColumn<TFrameMaker>("make");
    QTest::newRow("tablespaces") << TFrameMaker([] { return new TfreBrowserTableSpaces(); });
    QTest::newRow("users") << TFrameMaker([] { return new TfreBrowserUsers(); });
    QTest::newRow("roles") << TFrameMaker([] { return new TfreBrowserRoles(); });
    QTest::newRow("profiles") << TFrameMaker([] { return new TfreBrowserProfiles(); });
    QTest::newRow("rollback segments") << TFrameMaker([] { return new TfreBrowserRollbackSegments(); });
    QTest::newRow("scheduler") << TFrameMaker([] { return new TfreBrowserScheduler(); });
    QTest::newRow("jobs") << TFrameMaker([] { return new TfreBrowserJobs(); });
    QTest::newRow("index types") << TFrameMaker([] { return new TfreBrowserIndexTypes(); });
    QTest::newRow("java") << TFrameMaker([] { return new TfreBrowserJava(); });
}

// Every button of these frames' toolbars shows a picture, not its caption alone.
void tst_OracleBrowser::dba_browser_toolbars_show_images()
{
    QFETCH(TFrameMaker, make);
    std::unique_ptr<QWidget> frame(make());
    QStringList bare;
    for (QToolBar *bar : frame->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            if (!action->isSeparator() && !qobject_cast<QWidgetAction *>(action) && action->icon().isNull()) {
                bare << action->objectName();
            }
        }
    }
    QVERIFY2(bare.isEmpty(), qPrintable(bare.join(u',')));
}

void tst_OracleBrowser::pages_load_once_per_selection()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    QVERIFY(frame.HasConnectionChanged());
    QCOMPARE(frame.tbrOracleBrowser->windowTitle(), QStringLiteral("Tables browser"));
    bool images = false;
    frame.FillBrowseList(
        nullptr, "DEMO", [](auto...) { return nullptr; }, images);
    QCOMPARE(frame.SchemaName(), QStringLiteral("DEMO"));

    QCOMPARE(LogOf(frame, [&] { frame.SetSelectedItem(Record("EMP")); }),
             QStringList{"Load 0 EMP"});
    QVERIFY(!frame.HasConnectionChanged());
    QVERIFY(frame.PageLoaded(0));
    QCOMPARE(LogOf(frame, [&] { frame.pcMain->setCurrentIndex(1); }), QStringList{"Load 1 EMP"});
    QCOMPARE(LogOf(frame, [&] { frame.pcMain->setCurrentIndex(0); }),
             QStringList{"Reactivate 0 EMP"});
    QCOMPARE(LogOf(frame, [&] { frame.pcMain->setCurrentIndex(1); }),
             QStringList{"Reactivate 1 EMP"});
    // The same record again: every mark is cleared and the active page loads, but the page shown
    // last is kept, so showing it again changes nothing.
    QCOMPARE(LogOf(frame, [&] { frame.SetSelectedItem(Record("EMP")); }),
             QStringList{"Load 1 EMP"});
    QVERIFY(!frame.PageLoaded(0));
    QCOMPARE(LogOf(frame, [&] { frame.pcMain->setCurrentIndex(0); }), QStringList{"Load 0 EMP"});
    // A different record forgets the page shown last.
    QCOMPARE(LogOf(frame,
                   [&] {
                       frame.SetSelectedItem(Record("DEPT"));
                       frame.pcMain->setCurrentIndex(1);
                       frame.pcMain->setCurrentIndex(0);
                   }),
             (QStringList{"Load 0 DEPT", "Load 1 DEPT", "Reactivate 0 DEPT"}));
    // Refresh: marks cleared, the list asked to refill keeping the selection.
    QList<bool> keeps;
    frame.OnRefreshList = [&keeps](QObject *, bool keep) { keeps << keep; };
    frame.acGeneralRefresh->trigger();
    QCOMPARE(keeps, QList<bool>{true});
    QVERIFY(!frame.PageLoaded(0));
    // Clearing gives the empty record and the empty state of the page.
    QCOMPARE(LogOf(frame, [&] { frame.ClearSelected(); }), QStringList{"Load 0 "});
    QCOMPARE(frame.Selected(), TSchemaData());
}

void tst_OracleBrowser::without_schema_or_caption_pages_load_every_time()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    frame.SetSelectedItem(Record("EMP"));
    QVERIFY(!frame.PageLoaded(0));
    QCOMPARE(LogOf(frame,
                   [&] {
                       frame.pcMain->setCurrentIndex(1);
                       frame.pcMain->setCurrentIndex(0);
                       frame.pcMain->setCurrentIndex(1);
                   }),
             (QStringList{"Load 1 EMP", "Load 0 EMP", "Load 1 EMP"}));
    frame.SetSelection("DEMO", QString(), 0, QString());
    QCOMPARE(LogOf(frame,
                   [&] {
                       frame.pcMain->setCurrentIndex(0);
                       frame.pcMain->setCurrentIndex(1);
                   }),
             (QStringList{"Load 0 ", "Load 1 "}));
}

void tst_OracleBrowser::selection_without_the_object_list()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    TSchemaData selected = Record("OLD");
    selected.HintText = "hint";
    selected.CustomNr = 7;
    selected.ImageIndex = 3;
    selected.HasChilds = true;
    frame.SetSelectedItem(selected);
    const QString longName(300, u'N');
    QCOMPARE(LogOf(frame, [&] { frame.SetSelection("DEMO", longName, 4, "PKG"); }),
             QStringList{"Load 0 " + longName.left(255)});
    const TSchemaData now = frame.GetSelectedItem();
    QCOMPARE(frame.SchemaName(), QStringLiteral("DEMO"));
    QCOMPARE(now.Caption.size(), 255);
    QCOMPARE(now.Data, quintptr(4));
    QCOMPARE(now.ImageIndex, -1);
    QVERIFY(!now.HasChilds);
    QCOMPARE(now.CustomInfo, QStringLiteral("PKG"));
    QCOMPARE(now.CustomNr, qint64(0));
    QCOMPARE(now.HintText, QStringLiteral("hint"));
    QCOMPARE(frame.GetSelectedObjectName(), longName.left(255));
    QVERIFY(frame.PageLoaded(0));
    TSchemaData data;
    data.Caption = "X";
    frame.GetNodeData(nullptr, data);
    QCOMPARE(data, TSchemaData());
}

void tst_OracleBrowser::next_and_prior_page_wrap()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    QCOMPARE(LogOf(frame, [&] { frame.GotoPriorPage(); }), QStringList{"Load 2 EMP"});
    QCOMPARE(frame.GetActivePageCaption(), QStringLiteral("Grants"));
    QCOMPARE(LogOf(frame, [&] { frame.GotoNextPage(); }), QStringList{"Reactivate 0 EMP"});
    QCOMPARE(LogOf(frame, [&] { frame.GotoNextPage(); }), QStringList{"Load 1 EMP"});
    QCOMPARE(LogOf(frame, [&] { frame.GotoNextPage(); }), QStringList{"Reactivate 2 EMP"});
    QCOMPARE(LogOf(frame, [&] { frame.GotoNextPage(); }), QStringList{"Reactivate 0 EMP"});
    QCOMPARE(frame.GetActivePageCaption(), QStringLiteral("Columns"));
}

void tst_OracleBrowser::active_page_by_caption()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    // Unknown captions (letter case counts) and the active page change nothing; no page loads.
    QCOMPARE(LogOf(frame,
                   [&] {
                       frame.SetActivePageByCaption("grants");
                       frame.SetActivePageByCaption("Columns");
                       frame.SetActivePageByCaption("Grants");
                   }),
             QStringList());
    QCOMPARE(frame.pcMain->currentIndex(), 2);
    QCOMPARE(frame.GetActivePageCaption(), QStringLiteral("Grants"));
    // The next page change loads it.
    QCOMPARE(LogOf(frame, [&] { frame.GotoNextPage(); }), QStringList{"Reactivate 0 EMP"});
}

void tst_OracleBrowser::require_version_names_the_minimum()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v10.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = QStringLiteral("10.0.0.0.0");
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = NewTestOracleManager();
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    QCOMPARE(OracleVersionToStr(manager->GetOracleVersion(id)), QStringLiteral("10.0.0.0.0"));
    TfreOracleBrowser::RequireVersion(id, OracleVersion100);
    try {
        TfreOracleBrowser::RequireVersion(id, OracleVersion101);
        QFAIL("no error for a 10.0 server");
    } catch (const EOracleVersionError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("This function requires at least Oracle version 10.1.0.0.0!"));
    }
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

void tst_OracleBrowser::object_modification_of_existing_and_dropped_objects()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    QDateTime created;
    QDateTime modified;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
    QVERIFY(frame.GetObjectModification(created, modified));
    QVERIFY(created.isValid() && created > before);
    QVERIFY(modified.isValid() && modified >= created);
    db.Exec("drop table emp");
    QVERIFY(!frame.GetObjectModification(created, modified));
    QVERIFY(!created.isValid() && !modified.isValid());
}

void tst_OracleBrowser::only_the_active_page_answers_its_shortcuts()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.resize(400, 300);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.SetConnID(db.ConnID);
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    const auto states = [&frame] {
        QList<bool> active;
        for (TTestPageFrame *page : frame.PageFrames) {
            active << (page->List->State() == TActionList::asNormal &&
                       !page->Act->shortcut().isEmpty());
        }
        return active;
    };
    QCOMPARE(states(), (QList<bool>{true, false, false}));
    frame.GotoNextPage();
    QCOMPARE(states(), (QList<bool>{false, true, false}));
    frame.PageFrames[1]->Edit->setFocus();
    QTest::keyClick(frame.PageFrames[1]->Edit, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(frame.PageFrames[1]->Fired, 1);
    QCOMPARE(frame.PageFrames[0]->Fired + frame.PageFrames[2]->Fired, 0);
    frame.DisableActionLists();
    QCOMPARE(states(), (QList<bool>{false, false, false}));
    QVERIFY(frame.acGeneralRefresh->shortcut().isEmpty());
    frame.EnableActionLists();
    QCOMPARE(states(), (QList<bool>{false, true, false}));
    QCOMPARE(frame.acGeneralRefresh->shortcut(), QKeySequence(Qt::Key_F5));
}

void tst_OracleBrowser::refresh_list_keeps_the_focus()
{
    TTestTableBrowser frame;
    QLineEdit elsewhere;
    frame.show();
    elsewhere.show();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.PageFrames[0]->Edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), frame.PageFrames[0]->Edit);
    int calls = 0;
    frame.OnRefreshList = [&](QObject *sender, bool keep) {
        QCOMPARE(sender, &frame);
        QVERIFY(!keep);
        ++calls;
        frame.PageFrames[0]->setFocus();
        frame.PageFrames[0]->Edit->clearFocus();
    };
    frame.RefreshList(false);
    QCOMPARE(calls, 1);
    QCOMPARE(QApplication::focusWidget(), frame.PageFrames[0]->Edit);
}

void tst_OracleBrowser::multi_line_tabs_wrap()
{
    TScopedBrowserConfig config;
    TTestTableBrowser frame;
    frame.resize(90, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(frame.pcMain->TabBar()->isVisible());
    config.SchemaBrowser()->RightTabSetMultiLine = true;
    frame.NotifySettingsChanged();
    QVERIFY(!frame.pcMain->TabBar()->isVisible());
    TWrapTabBar *tabs = frame.pcMain->WrapTabBar();
    QVERIFY(tabs->isVisible());
    QCoreApplication::processEvents();
    QVERIFY2(tabs->RowCount() > 1, qPrintable(QString::number(tabs->RowCount())));
    QVERIFY(tabs->TabButton(2)->geometry().top() > tabs->TabButton(0)->geometry().top());
    // A click on a wrapped tab changes the page like any page change.
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    frame.Log.clear();
    QTest::mouseClick(tabs->TabButton(2), Qt::LeftButton);
    QCOMPARE(frame.pcMain->currentIndex(), 2);
    QCOMPARE(frame.pcMain->TabBar()->currentIndex(), 2);
    QCOMPARE(frame.Log, QStringList{"Load 2 EMP"});
    config.SchemaBrowser()->RightTabSetMultiLine = false;
    frame.NotifySettingsChanged();
    QVERIFY(frame.pcMain->TabBar()->isVisible());
}

void tst_OracleBrowser::sub_browser_keeps_what_it_shows()
{
    class TTestSubBrowser : public TfreSubBrowser
    {
    public:
        TTestSubBrowser()
        {
            auto *layout = new QVBoxLayout(this);
            List = new QTreeWidget(this);
            Label = new QLabel("design", this);
            Label->setObjectName("lblCount");
            Kept = new QLabel("kept", this);
            Kept->setObjectName("Caption");
            layout->addWidget(List);
            layout->addWidget(Label);
            layout->addWidget(Kept);
            Loaded();
        }
        using TfreSubBrowser::LoadData;
        void LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                      const TSchemaData &ASelected, const QString &AObjectType) override
        {
            TfreSubBrowser::LoadData(AConnID, AUseDBAViews, ASchemaName, ASelected, AObjectType);
            ++Loads;
            new QTreeWidgetItem(List, {ASelected.Caption});
            Label->setText("1");
        }
        QTreeWidget *List = nullptr;
        QLabel *Label = nullptr;
        QLabel *Kept = nullptr;
        int Loads = 0;
    };
    TTestSubBrowser sub;
    sub.LoadData(3, true, "DEMO", "EMP", "TABLE");
    QCOMPARE(sub.ConnID(), 3);
    QVERIFY(sub.UseDBAViews());
    QCOMPARE(sub.Selected().Caption, QStringLiteral("EMP"));
    QCOMPARE(sub.ObjectType(), QStringLiteral("TABLE"));
    sub.Reload();
    QCOMPARE(sub.Loads, 2);
    QCOMPARE(sub.List->topLevelItemCount(), 2);
    sub.ClearControls();
    QCOMPARE(sub.List->topLevelItemCount(), 0);
    QVERIFY(sub.Label->text().isEmpty());
    QCOMPARE(sub.Kept->text(), QStringLiteral("kept"));
}

void tst_OracleBrowser::info_browsers_load_the_selection()
{
    TBrowserFixture db;
    TTestTableBrowser frame;
    frame.SetConnID(db.ConnID);
    frame.SetSelection("DEMO", "EMP", TTestTableBrowser::dcTable, QString());
    QWidget *sheet = frame.pcMain->widget(1);
    auto *info = frame.AddInfoBrowser<TTestInfoFrame>(sheet);
    QCOMPARE(info->parentWidget(), sheet);
    QCOMPARE(info->Loaded, QStringLiteral("%1|DEMO|EMP").arg(db.ConnID));
    frame.AddInfoBrowser<TTestInfoFrame>(sheet);
    QCOMPARE(sheet->findChildren<TfreInfoBrowser *>().size(), 2);
    frame.FreeInfoBrowsers(sheet);
    QVERIFY(sheet->findChildren<TfreInfoBrowser *>().isEmpty());
    QCOMPARE(frame.PageFrames.size(), 3); // the page's own frame stays
    QVERIFY(sheet->findChild<TTestPageFrame *>());
}

BRENVO_TEST(tst_OracleBrowser)
#include "tst_OracleBrowser.moc"
