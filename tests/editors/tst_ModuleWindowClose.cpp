#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"
#include "SessionWatchdog.h"

#include "app/StartUp.h"

#include <Qsci/qsciscintilla.h>

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserMisc.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserViews.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/TextUtils.h"
#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TabbedEditorPanel.h"
#include "editors/UnitTesterWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "editors/SqlEditFrame.h"
#include "results/GridNavigator.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// A query that runs until it is cancelled: the function sleeps for ten minutes.
const QString HeldQuery = QStringLiteral("select mwc_slow(600) n from dual");
const QString SlowView = QStringLiteral("MWC_SLOW_V");

// The ways a module window, its tab, its connection or the program are closed.
const QString ByCloseAction = QStringLiteral("close action");
const QString ByTab = QStringLiteral("tab close");
const QString ByConnectionEnd = QStringLiteral("connection end");
const QString ByMainWindow = QStringLiteral("main window close");

// The tools whose window class is registered: every module window the program can open.
QList<TModuleNewWindow *> ToolsWithWindows()
{
    QList<TModuleNewWindow *> tools;
    for (int i = 0; i < ModuleManager()->ModuleCount(); ++i) {
        auto *tool = dynamic_cast<TModuleNewWindow *>(ModuleManager()->Modules(i));
        if (tool && tool->GetPanelClass()) {
            tools.append(tool);
        }
    }
    return tools;
}

bool HasEditorTabs(const TBasicModulePanelClass *panelClass)
{
    return panelClass->Meta->inherits(&TfrePanelStandardEditor::staticMetaObject);
}

bool IsSchemaBrowser(const TBasicModulePanelClass *panelClass)
{
    return panelClass->Meta->inherits(&TfrePanelSchemaBrowser::staticMetaObject);
}

// The main window with the program's Oracle manager and connection actions, one connection to
// a fresh database that has a slow function and a view over it.
class TCloseFixture
{
public:
    TCloseFixture()
    {
        OracleConfig()->CheckForRunningTransactions = true;
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        Main = std::make_unique<TfrmMain>();
        Manager = TOracleManager::Instance();
        Manager->SetWaitWindowDelay(600000);
        ConnID =
            Manager->CreateConnection(QStringLiteral("DEMO"), QStringLiteral("demo"), Db.Path());
        Manager->ExecQuery(ConnID, nullptr,
                           QStringLiteral("create or replace function mwc_slow(s number) return "
                                          "number is begin dbms_lock.sleep(s); return 1; end;"));
        Manager->ExecQuery(
            ConnID, nullptr,
            QStringLiteral("create view %1 as select mwc_slow(600) n from dual").arg(SlowView));
    }
    ~TCloseFixture()
    {
        if (Main) {
            ModulePanelManager->CloseAllPanels();
            Main.reset();
        }
        FreeOracleManager();
        FreeEditorServices();
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
    }
    // A window of the tool on the fixture's connection, made as the Modules menu makes it.
    TfreBasicModulePanel *Open(const QString &toolName)
    {
        TBrenvoModule *tool = ModuleManager()->FindModuleByName(toolName);
        if (!tool) {
            return nullptr;
        }
        tool->Execute(ConnID);
        return ModulePanelManager->ActivePanel();
    }
    QAction *MainAction(const char *name) const
    {
        return Main->findChild<QAction *>(QString::fromLatin1(name));
    }
    // The Connection menu's "End this connection" on the fixture's connection.
    void EndConnectionByMenu()
    {
        auto *actions = dynamic_cast<TdtmConnections *>(dtmConnections);
        actions->SetActionsConnectionId(ConnID);
        actions->UpdateActions();
        actions->acnEndThisConnection->trigger();
    }
    // Ctrl+F4 with the window in front. The main window enables the action on its idle turn.
    bool CloseByAction(TfreBasicModulePanel *window)
    {
        QPointer<TfreBasicModulePanel> target(window);
        ModulePanelManager->ActivatePanel(window);
        QAction *close = MainAction("acCloseWindow");
        if (!QTest::qWaitFor([close] { return close->isEnabled(); }, 20000)) {
            qWarning("the Close module action was never enabled");
            return false;
        }
        close->trigger();
        return !target;
    }

    TManagerTestDatabase Db;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
    TConnID ConnID = NoConnection;
};

// Runs Step once a call has been waiting on the session for a moment (the engine only hears a
// break while it runs a call).
void WhenCallRuns(TOracleManager *manager, TConnID connID, QObject *context,
                  std::function<void()> Step)
{
    auto *poll = new QTimer(context);
    auto seen = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, context, [poll, manager, connID, seen, Step] {
        TBrenvoSession *session = manager->FindSession(connID);
        if (!session || session->PendingCalls() == 0 || !manager->CallRunningOn(connID)) {
            *seen = 0;
            return;
        }
        if (++*seen < 5) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        Step();
    });
    poll->start(40);
}

// Presses Cancel until the call has ended (the timer goes with context).
void CancelUntilDone(QPointer<QAction> cancel, TOracleManager *manager, QObject *context)
{
    auto *again = new QTimer(context);
    QObject::connect(again, &QTimer::timeout, context, [cancel, manager] {
        if (cancel && manager->CallsRunning()) {
            cancel->trigger();
        }
    });
    again->start(100);
}

// The views frame of a schema browser window, with the slow view selected on its first page.
TfreBrowserViews *SelectSlowView(TfrePanelSchemaBrowser *browser)
{
    browser->SwitchToTab(QStringLiteral("Views"));
    auto *views = qobject_cast<TfreBrowserViews *>(browser->CurrentBrowser());
    if (!views) {
        return nullptr;
    }
    views->pcMain->setCurrentIndex(TfreBrowserViews::vpColumns);
    QTreeView *tree = browser->oltMain->vstMain;
    QAbstractItemModel *model = tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == SlowView) {
            tree->setCurrentIndex(model->index(i, 0));
            return views->Selected().Caption == SlowView ? views : nullptr;
        }
    }
    return nullptr;
}

// Selects the object of that name in the browser's list on the tab (Tables, Views, ...) and
// shows its Data page; the frame of the tab, or null when the object is not listed.
template <class TFrame>
TFrame *ShowDataPage(TfrePanelSchemaBrowser *browser, const QString &tab, const QString &name,
                     int dataPage)
{
    browser->SwitchToTab(tab);
    auto *frame = qobject_cast<TFrame *>(browser->CurrentBrowser());
    if (!frame) {
        return nullptr;
    }
    QTreeView *tree = browser->oltMain->vstMain;
    QAbstractItemModel *model = tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == name) {
            tree->setCurrentIndex(model->index(i, 0));
            if (frame->Selected().Caption != name) {
                return nullptr;
            }
            frame->pcMain->setCurrentIndex(dataPage);
            return frame;
        }
    }
    return nullptr;
}

} // namespace

class tst_ModuleWindowClose : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void every_module_window_outlives_the_call_it_started_data();
    void every_module_window_outlives_the_call_it_started();
    void a_call_of_another_window_does_not_hold_a_window();
    void a_call_that_names_no_window_holds_the_windows_of_its_connection();
    void a_reconnect_waits_for_a_loading_page();
    void a_replace_waits_for_a_loading_page();
    void a_fetch_of_every_row_holds_the_schema_browser_data();
    void a_fetch_of_every_row_holds_the_schema_browser();
    void closing_writes_the_typed_cell_value_first_data();
    void closing_writes_the_typed_cell_value_first();
};

void tst_ModuleWindowClose::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    RegisterProgramUnits();
    QVERIFY(!ToolsWithWindows().isEmpty());
}

void tst_ModuleWindowClose::every_module_window_outlives_the_call_it_started_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("dataPage");
    // A new module window joins by registering its class: the rows follow the registry.
    for (TModuleNewWindow *tool : ToolsWithWindows()) {
        const TBasicModulePanelClass *panelClass = tool->GetPanelClass();
        const QString name = panelClass->ClassName();
        QStringList routes{ByCloseAction};
        if (HasEditorTabs(panelClass)) {
            routes << ByTab;
        }
        if (panelClass->IsConnected()) {
            routes << ByConnectionEnd;
        }
        routes << ByMainWindow;
        for (const QString &route : routes) {
            QTest::addRow("%s, query held, %s", qPrintable(name), qPrintable(route))
                << tool->ClassName() << route << false;
        }
        if (IsSchemaBrowser(panelClass)) {
            for (const QString &route : {ByCloseAction, ByConnectionEnd, ByMainWindow}) {
                QTest::addRow("%s, view Data page loading, %s", qPrintable(name), qPrintable(route))
                    << tool->ClassName() << route << true;
            }
        }
    }
}

void tst_ModuleWindowClose::every_module_window_outlives_the_call_it_started()
{
    QFETCH(QString, tool);
    QFETCH(QString, route);
    QFETCH(bool, dataPage);
    TDialogScript dialogs;
    TCloseFixture f;
    QPointer<TfreBasicModulePanel> window = f.Open(tool);
    QVERIFY(window);
    const auto *panelClass =
        dynamic_cast<TModuleNewWindow *>(ModuleManager()->FindModuleByName(tool))->GetPanelClass();
    QVERIFY(window->metaObject()->inherits(panelClass->Meta));

    // What starts the call and what cancels it: the window's own (or, with tabs, the tab's own)
    // query with its Cancel action, or the schema browser's Data page of the slow view.
    QPointer<QObject> owner = window.data();
    QPointer<QWidget> tabPage;
    auto *editor = qobject_cast<TfrePanelStandardEditor *>(window);
    int tabs = 0;
    if (route == ByTab) {
        QVERIFY(editor);
        // A second tab, so that closing the one with the call really closes it.
        editor->CreateNewEditor();
        tabs = editor->FileCount();
        QVERIFY(tabs >= 2);
        editor->ShowFileIndex(0);
        owner = editor->GetFiles(0);
        tabPage = editor->GetFiles(0)->parentWidget();
    }
    QPointer<QAction> cancel;
    std::function<void()> start;
    if (dataPage) {
        TfreBrowserViews *views = SelectSlowView(qobject_cast<TfrePanelSchemaBrowser *>(window));
        QVERIFY(views);
        cancel = views->bdnData->findChild<QAction *>(QStringLiteral("acCancel"));
        QVERIFY(cancel);
        start = [views] { views->pcMain->setCurrentIndex(TfreBrowserViews::vpData); };
    } else {
        cancel = new QAction(QStringLiteral("Cancel"), owner);
        start = [&f, &owner, &cancel] {
            std::unique_ptr<TBrenvoDataset> rows(
                f.Manager->OpenQuery(f.ConnID, owner, HeldQuery, cancel));
        };
    }
    // The tab's own close button is refused right after a tab change: let it be a while ago.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());

    // True when the close went through.
    const auto tryClose = [&]() -> bool {
        if (route == ByCloseAction) {
            return f.CloseByAction(window);
        }
        if (route == ByTab) {
            const int index = editor->IndexOfFile(
                tabPage
                    ? tabPage->findChild<TfreStandardEdit *>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr);
            // The tab's close button (Shift held: no questions), then the way every Close file
            // action takes.
            const bool button = editor->TabCanClose(index, true);
            const bool closed = editor->CloseFileIndex(index);
            return button && closed && !tabPage;
        }
        if (route == ByConnectionEnd) {
            f.EndConnectionByMenu();
            return !f.Manager->FindSession(f.ConnID);
        }
        return f.Main->close();
    };

    bool refused = false;
    bool stillRunning = false;
    bool endRefused = false;
    bool modalLeft = false;
    QStringList seen;
    QString error;
    TWatchdog watchdog(f.Manager->FindSession(f.ConnID), std::chrono::seconds(30));
    {
        QObject scope; // the test's timers end with the call
        WhenCallRuns(f.Manager, f.ConnID, &scope, [&] {
            refused = !tryClose() && window && (route != ByTab || tabPage) &&
                      f.Manager->FindSession(f.ConnID);
            if (route == ByConnectionEnd) {
                // The Oracle manager alone refuses as well.
                try {
                    f.Manager->EndConnection(f.ConnID);
                } catch (const std::exception &) {
                    endRefused = true;
                }
            }
            seen = dialogs.Seen();
            modalLeft = QApplication::activeModalWidget() != nullptr;
            stillRunning = window && f.Manager->CallRunningOn(f.ConnID);
            CancelUntilDone(cancel, f.Manager, &scope);
        });
        try {
            start();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    watchdog.Stop();
    QVERIFY2(!watchdog.Fired, "the call outlived its Cancel action");
    QVERIFY2(refused, qPrintable(route));
    QVERIFY(stillRunning);
    QVERIFY(!modalLeft);
    QVERIFY2(seen.contains(RunningStatementCloseMessage()),
             qPrintable(seen.join(QStringLiteral(" | "))));
    if (route == ByTab) {
        // Both the close button and the Close file way said so.
        QCOMPARE(seen.count(RunningStatementCloseMessage()), 2);
    }
    if (route == ByConnectionEnd) {
        QVERIFY(endRefused);
    }
    QVERIFY(window);
    QVERIFY(!f.Manager->CallsRunning());
    // The call ended by its Cancel: the error reached the caller or the page's error box.
    if (dataPage) {
        QVERIFY2(dialogs.Seen().mid(seen.size()).contains(QStringLiteral("Error")),
                 qPrintable(dialogs.Seen().join(u'|')));
    } else {
        QVERIFY2(error.contains(QLatin1String("ORA-01013")), qPrintable(error));
    }

    // Once the call has stopped, the same close goes through.
    const int before = dialogs.Seen().size();
    QVERIFY(tryClose());
    QCOMPARE(dialogs.Seen().mid(before).count(RunningStatementCloseMessage()), 0);
    QVERIFY(!QApplication::activeModalWidget());
    if (route == ByTab) {
        QVERIFY(window);
        QCOMPARE(editor->FileCount(), tabs - 1);
    } else {
        QVERIFY(!window);
    }
    if (route == ByConnectionEnd || route == ByMainWindow) {
        QVERIFY(!f.Manager->FindSession(f.ConnID));
    }
}

void tst_ModuleWindowClose::a_call_of_another_window_does_not_hold_a_window()
{
    TDialogScript dialogs;
    TCloseFixture f;
    QPointer<TfreBasicModulePanel> editor = f.Open(QStringLiteral("TModuleSQLEditor"));
    QPointer<TfreBasicModulePanel> browser = f.Open(QStringLiteral("TModuleSchemaBrowser"));
    QVERIFY(editor && browser && editor != browser);
    TfreBrowserViews *views = SelectSlowView(qobject_cast<TfrePanelSchemaBrowser *>(browser));
    QVERIFY(views);
    QPointer<QAction> cancel = views->bdnData->findChild<QAction *>(QStringLiteral("acCancel"));
    bool editorClosed = false;
    bool browserRefused = false;
    bool stillRunning = false;
    QStringList seen;
    TWatchdog watchdog(f.Manager->FindSession(f.ConnID), std::chrono::seconds(30));
    {
        QObject scope;
        WhenCallRuns(f.Manager, f.ConnID, &scope, [&] {
            // The SQL editor shares the connection but did not start the page's call.
            editorClosed = f.CloseByAction(editor);
            seen = dialogs.Seen();
            browserRefused = !f.CloseByAction(browser) && browser;
            stillRunning = f.Manager->CallRunningOn(f.ConnID);
            CancelUntilDone(cancel, f.Manager, &scope);
        });
        views->pcMain->setCurrentIndex(TfreBrowserViews::vpData);
    }
    watchdog.Stop();
    QVERIFY2(!watchdog.Fired, "the call outlived its Cancel action");
    QVERIFY2(editorClosed, qPrintable(seen.join(QStringLiteral(" | "))));
    QVERIFY(seen.isEmpty());
    QVERIFY(browserRefused);
    QVERIFY(stillRunning);
    QVERIFY(dialogs.Seen().contains(RunningStatementCloseMessage()));
    QVERIFY(f.CloseByAction(browser));
}

void tst_ModuleWindowClose::a_call_that_names_no_window_holds_the_windows_of_its_connection()
{
    TDialogScript dialogs;
    TCloseFixture f;
    const TConnID other =
        f.Manager->CreateConnection(QStringLiteral("DEMO"), QStringLiteral("demo"), f.Db.Path());
    QPointer<TfreBasicModulePanel> editor = f.Open(QStringLiteral("TModuleSQLEditor"));
    QPointer<TfreBasicModulePanel> browser = f.Open(QStringLiteral("TModuleSchemaBrowser"));
    TBrenvoModule *tool = ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"));
    tool->Execute(other);
    QPointer<TfreBasicModulePanel> elsewhere = ModulePanelManager->ActivePanel();
    QVERIFY(editor && browser && elsewhere && elsewhere != editor);
    // Neither an owner nor a Cancel action in a window: whichever window of the connection asked
    // may be waiting for it.
    QAction cancel;
    bool editorRefused = false;
    bool browserRefused = false;
    bool elsewhereClosed = false;
    int code = 0;
    TWatchdog watchdog(f.Manager->FindSession(f.ConnID), std::chrono::seconds(30));
    {
        QObject scope;
        WhenCallRuns(f.Manager, f.ConnID, &scope, [&] {
            editorRefused = !f.CloseByAction(editor) && editor;
            browserRefused = !f.CloseByAction(browser) && browser;
            elsewhereClosed = f.CloseByAction(elsewhere);
            CancelUntilDone(&cancel, f.Manager, &scope);
        });
        try {
            std::unique_ptr<TBrenvoDataset> rows(
                f.Manager->OpenQuery(f.ConnID, nullptr, HeldQuery, &cancel));
        } catch (const EBrenvoOracleError &e) {
            code = e.ErrorCode();
        }
    }
    watchdog.Stop();
    QVERIFY(!watchdog.Fired);
    QCOMPARE(code, 1013);
    QVERIFY(editorRefused);
    QVERIFY(browserRefused);
    QVERIFY(elsewhereClosed);
    QCOMPARE(dialogs.Seen().count(RunningStatementCloseMessage()), 2);
    QVERIFY(f.CloseByAction(editor));
    QVERIFY(f.CloseByAction(browser));
}

namespace
{

// Opens the schema browser on the slow view's Data page and runs Step while the page's query
// runs, then cancels the query. False when the page never loaded or the watchdog had to break in.
bool WhileDataPageLoads(TCloseFixture &f, QPointer<TfreBasicModulePanel> &Browser,
                        const std::function<void()> &Step)
{
    Browser = f.Open(QStringLiteral("TModuleSchemaBrowser"));
    TfreBrowserViews *views =
        Browser ? SelectSlowView(qobject_cast<TfrePanelSchemaBrowser *>(Browser)) : nullptr;
    if (!views) {
        return false;
    }
    QPointer<QAction> cancel = views->bdnData->findChild<QAction *>(QStringLiteral("acCancel"));
    TWatchdog watchdog(f.Manager->FindSession(f.ConnID), std::chrono::seconds(30));
    {
        QObject scope;
        WhenCallRuns(f.Manager, f.ConnID, &scope, [&] {
            Step();
            CancelUntilDone(cancel, f.Manager, &scope);
        });
        views->pcMain->setCurrentIndex(TfreBrowserViews::vpData);
    }
    watchdog.Stop();
    return !watchdog.Fired;
}

} // namespace

void tst_ModuleWindowClose::a_reconnect_waits_for_a_loading_page()
{
    TDialogScript dialogs;
    TCloseFixture f;
    QPointer<TfreBasicModulePanel> browser;
    QString refusal;
    bool stillRunning = false;
    QVERIFY(WhileDataPageLoads(f, browser, [&] {
        // A reconnect would end the session under the page's call.
        try {
            f.Manager->ReConnect(f.ConnID);
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        stillRunning =
            f.Manager->CallRunningOn(f.ConnID) && f.Manager->FindSession(f.ConnID)->Connected();
    }));
    QCOMPARE(refusal, QStringLiteral("A query is already running for this session!"));
    QVERIFY(stillRunning);
    QVERIFY(browser);
    // Once the page has stopped loading the reconnect goes through.
    f.Manager->ReConnect(f.ConnID);
    std::unique_ptr<TBrenvoDataset> rows(
        f.Manager->OpenQuery(f.ConnID, nullptr, QStringLiteral("select 7 n from dual")));
    QCOMPARE(rows->Fields(0).AsInteger(), 7);
}

void tst_ModuleWindowClose::a_replace_waits_for_a_loading_page()
{
    TDialogScript dialogs;
    TCloseFixture f;
    QPointer<TfreBasicModulePanel> browser;
    QStringList seen;
    bool kept = false;
    QVERIFY(WhileDataPageLoads(f, browser, [&] {
        // Replace connection would move the window away and leave the old session behind.
        auto *actions = dynamic_cast<TdtmConnections *>(dtmConnections);
        actions->SetActionsConnectionId(f.ConnID);
        actions->UpdateActions();
        actions->acnReplaceConnection->trigger();
        seen = dialogs.Seen();
        auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(browser);
        kept = connected && connected->ConnID() == f.ConnID &&
               f.Manager->ConnectionCount() == 1 && f.Manager->CallRunningOn(f.ConnID);
    }));
    // Refused with the running-call message, before the question and the login.
    QCOMPARE(seen, QStringList{RunningStatementCloseMessage()});
    QVERIFY(kept);
}

void tst_ModuleWindowClose::a_fetch_of_every_row_holds_the_schema_browser_data()
{
    QTest::addColumn<QString>("route");
    for (const QString &route : {ByCloseAction, ByConnectionEnd, ByMainWindow}) {
        QTest::newRow(qPrintable(route)) << route;
    }
}

void tst_ModuleWindowClose::a_fetch_of_every_row_holds_the_schema_browser()
{
    QFETCH(QString, route);
    TDialogScript dialogs;
    TCloseFixture f;
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create view mwc_many_v as select level n from dual "
                                        "connect by level <= 10000000"));
    QPointer<TfreBasicModulePanel> window = f.Open(QStringLiteral("TModuleSchemaBrowser"));
    auto *views = ShowDataPage<TfreBrowserViews>(qobject_cast<TfrePanelSchemaBrowser *>(window),
                                                 QStringLiteral("Views"),
                                                 QStringLiteral("MWC_MANY_V"),
                                                 TfreBrowserViews::vpData);
    QVERIFY(views);
    TfreBrowserDataNavigator *grid = views->bdnData;
    QTRY_VERIFY(grid->Model()->rowCount() > 0);
    // Last record: the rows come on the session's worker while the window takes clicks.
    grid->findChild<QAction *>(QStringLiteral("nbLast"))->trigger();
    QVERIFY(grid->FetchingToEnd());
    QTRY_VERIFY(grid->Model()->rowCount() > 2000);

    const auto tryClose = [&]() -> bool {
        if (route == ByCloseAction) {
            return f.CloseByAction(window);
        }
        if (route == ByConnectionEnd) {
            f.EndConnectionByMenu();
            return !f.Manager->FindSession(f.ConnID);
        }
        return f.Main->close();
    };
    QVERIFY(!tryClose());
    QVERIFY(window);
    QVERIFY(f.Manager->FindSession(f.ConnID));
    QVERIFY2(dialogs.Seen().contains(RunningStatementCloseMessage()),
             qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
    QVERIFY(grid->FetchingToEnd());

    // The page's Cancel stops it with the rows fetched; then the same close goes through.
    QAction *cancel = grid->findChild<QAction *>(QStringLiteral("acCancel"));
    QVERIFY(cancel->isEnabled());
    cancel->trigger();
    QTRY_VERIFY(!grid->FetchingToEnd());
    const int kept = grid->Model()->rowCount();
    QVERIFY(kept > 2000 && kept < 10000000);
    QCOMPARE(grid->RecordCountLabel()->text(),
             QStringLiteral("Count: ") + FormatThousands(kept, false));
    const int before = dialogs.Seen().size();
    QVERIFY(tryClose());
    QCOMPARE(dialogs.Seen().mid(before).count(RunningStatementCloseMessage()), 0);
    QVERIFY(!window);
}

void tst_ModuleWindowClose::closing_writes_the_typed_cell_value_first_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("SQL editor") << "TModuleSQLEditor";
    QTest::newRow("schema browser") << "TModuleSchemaBrowser";
}

void tst_ModuleWindowClose::closing_writes_the_typed_cell_value_first()
{
    QFETCH(QString, tool);
    TDialogScript dialogs;
    TCloseFixture f;
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create table mwc_pay (id number primary key, "
                                        "salary number(8,2))"));
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("insert into mwc_pay values (1, 24000)"));
    f.Manager->CommitTransaction(f.ConnID);
    QPointer<TfreBasicModulePanel> window = f.Open(tool);
    QVERIFY(window);
    TfreBrowserGridNavigator *grid = nullptr;
    if (auto *editor = qobject_cast<TfrePanelSQLEditor *>(window)) {
        editor->CurrentSQLEdit()->Editor()->setText(QStringLiteral("select id, salary from mwc_pay"));
        editor->findChild<QAction *>(QStringLiteral("acRun"))->trigger();
        grid = editor->CurrentSQLEdit()->bgData;
    } else {
        auto *tables = ShowDataPage<TfreBrowserTables>(
            qobject_cast<TfrePanelSchemaBrowser *>(window), QStringLiteral("Tables"),
            QStringLiteral("MWC_PAY"), TfreBrowserTables::tpData);
        QVERIFY(tables);
        grid = tables->bdnData;
    }
    QVERIFY(grid);
    QTRY_COMPARE(grid->Model()->rowCount(), 1);
    const int salary = grid->Dataset()->FieldByName(QStringLiteral("SALARY")).Index();
    const QModelIndex cell = grid->Model()->index(0, salary);
    grid->Grid()->setCurrentIndex(cell);
    grid->Grid()->edit(cell);
    auto *typing = qobject_cast<QLineEdit *>(grid->Grid()->indexWidget(cell));
    QVERIFY(typing);
    typing->selectAll();
    QTest::keyClicks(typing, QStringLiteral("24500"));
    // No Enter: the window closes with the value still in the cell editor (the editor's text is
    // not saved).
    if (qobject_cast<TfrePanelSQLEditor *>(window)) {
        dialogs.Answer(QMessageBox::No);
    }
    QVERIFY2(f.CloseByAction(window), qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
    std::unique_ptr<TBrenvoDataset> check(f.Manager->OpenQuery(
        f.ConnID, nullptr, QStringLiteral("select salary from mwc_pay where id = 1")));
    QCOMPARE(check->Fields(0).AsString(), QStringLiteral("24500"));
    f.Manager->RollbackTransaction(f.ConnID);
}

BRENVO_TEST(tst_ModuleWindowClose)
#include "tst_ModuleWindowClose.moc"
