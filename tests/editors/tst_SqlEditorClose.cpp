#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"
#include "SessionWatchdog.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "results/GridNavigator.h"

#include <Qsci/qsciscintilla.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{

// A statement that runs until it is cancelled.
const QString BusyBlock = QStringLiteral("begin\n  loop\n    null;\n  end loop;\nend;");

// The main window with the program's Oracle manager and connection actions, one connection to a
// fresh database and one SQL editor window on it.
class TCloseFixture
{
public:
    TCloseFixture()
    {
        OracleConfig()->CheckForRunningTransactions = true;
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = false;
        TSeam<TOracleManagerSeam>::SetFactory([]() -> std::unique_ptr<TOracleManagerSeam> {
            return std::make_unique<TOracleManager>();
        });
        RegisterConnectionActions();
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
        Main = std::make_unique<TfrmMain>();
        Manager = dynamic_cast<TOracleManager *>(OracleManager);
        Manager->SetWaitWindowDelay(600000);
        ConnID = Manager->CreateConnection(QStringLiteral("DEMO"), QStringLiteral("demo"), Db.Path());
        ModulePanelManager->CreateDefaultPanels(ConnID);
        Window = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
    }
    ~TCloseFixture()
    {
        if (Main) {
            ModulePanelManager->CloseAllPanels();
            Main.reset();
        }
        FreeOracleManager();
        TSeam<TOracleManagerSeam>::SetFactory({});
        TSeam<TConnectionActionsSeam>::SetFactory({});
        TSeam<TColumnPickerSeam>::SetFactory(nullptr);
        FreeEditorServices();
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
        StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = true;
    }
    QAction *MainAction(const char *name) const
    {
        return Main->findChild<QAction *>(QString::fromLatin1(name));
    }
    QAction *WindowAction(const char *name) const
    {
        return Window->findChild<QAction *>(QString::fromLatin1(name));
    }
    // Engine sessions of the database other than the one that asks.
    int OtherEngineSessions()
    {
        const TConnID id = Manager->CreateConnection(QStringLiteral("SYSTEM"),
                                                     QStringLiteral("manager"), Db.Path());
        std::unique_ptr<TBrenvoDataset> ds(Manager->OpenQuery(
            id, nullptr,
            QStringLiteral("select count(*) from v$session where sid <> sys_context('USERENV', "
                           "'SID') and username is not null")));
        const int count = ds->Fields(0).AsString().toInt();
        ds.reset();
        Manager->EndConnection(id);
        return count;
    }

    TManagerTestDatabase Db;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
    TConnID ConnID = NoConnection;
    QPointer<TfrePanelSQLEditor> Window;
};

// Runs Step once the session's call has been on its worker for a moment (the engine only
// hears a break while it runs a call).
void WhenCallRuns(TBrenvoSession *session, QObject *context, std::function<void()> Step)
{
    auto *poll = new QTimer(context);
    auto seen = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, context, [poll, session, seen, Step] {
        if (session->PendingCalls() == 0) {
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

// Presses Cancel until the run has ended (the timer goes with Context).
void CancelUntilDone(QAction *cancel, QObject *context)
{
    auto *again = new QTimer(context);
    QObject::connect(again, &QTimer::timeout, context, [cancel] {
        if (cancel->isEnabled()) {
            cancel->trigger();
        }
    });
    again->start(100);
}

} // namespace

class tst_SqlEditorClose : public QObject
{
    Q_OBJECT
private slots:
    void a_running_call_refuses_every_close_data();
    void a_running_call_refuses_every_close();
    void a_selection_change_leaves_cancel_usable();
    void the_exit_question_follows_open_work_data();
    void the_exit_question_follows_open_work();
    void the_exit_asks_about_files_before_transactions_data();
    void the_exit_asks_about_files_before_transactions();
    void a_typed_cell_value_is_posted_before_the_transaction_question_data();
    void a_typed_cell_value_is_posted_before_the_transaction_question();
};

void tst_SqlEditorClose::a_running_call_refuses_every_close_data()
{
    QTest::addColumn<QString>("closer");
    QTest::addColumn<bool>("script");
    for (const char *closer : {"window", "tab", "main window", "connection"}) {
        QTest::addRow("%s during a statement", closer) << QString::fromLatin1(closer) << false;
        QTest::addRow("%s during a script", closer) << QString::fromLatin1(closer) << true;
    }
}

void tst_SqlEditorClose::a_running_call_refuses_every_close()
{
    QFETCH(QString, closer);
    QFETCH(bool, script);
    TDialogScript dialogs;
    TCloseFixture f;
    QVERIFY(f.Window);
    TfrePanelSQLEditor *window = f.Window;
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("pclMain"));
    if (closer == QLatin1String("tab")) {
        // A second tab, so that closing the running one really closes it.
        f.WindowAction("acNewFile")->trigger();
        QCOMPARE(tabs->count(), 2);
        tabs->setCurrentIndex(0);
    }
    QPointer<TfreSQLEdit> frame = window->CurrentSQLEdit();
    frame->Editor()->setText(script ? QStringLiteral("prompt started\n") + BusyBlock +
                                          QStringLiteral("\n/\nprompt not reached\n")
                                    : BusyBlock);
    frame->Editor()->setModified(false);

    // True when the close went through.
    const auto tryClose = [&]() -> bool {
        if (closer == QLatin1String("window")) {
            ModulePanelManager->ActivatePanel(window);
            // The main window enables the action on its idle turn once a window is active.
            // A loaded machine (the busy block keeps one core) may take a while to get there.
            QAction *close = f.MainAction("acCloseWindow");
            if (!QTest::qWaitFor([close] { return close->isEnabled(); }, 20000)) {
                qWarning("the Close module action was never enabled");
                return false;
            }
            close->trigger();
            return !f.Window;
        }
        if (closer == QLatin1String("tab")) {
            tabs->setCurrentWidget(frame->parentWidget());
            f.WindowAction("acCloseCurrentFile")->trigger();
            return !frame;
        }
        if (closer == QLatin1String("main window")) {
            return f.Main->close();
        }
        auto *actions = dynamic_cast<TdtmConnections *>(dtmConnections);
        actions->SetActionsConnectionId(f.ConnID);
        actions->UpdateActions();
        actions->acnEndThisConnection->trigger();
        return !f.Manager->FindSession(f.ConnID);
    };
    const QString refusal = script
                                ? QStringLiteral("A script is still running. It must be stopped "
                                                 "with Cancel first.")
                                : QStringLiteral("A statement is still running. It must be "
                                                 "stopped with Cancel first.");
    TBrenvoSession *session = f.Manager->FindSession(f.ConnID);
    bool refused = false;
    bool stillRunning = false;
    QStringList seen;
    int code = 0;
    {
        QObject scope; // the test's timers end with the run
        WhenCallRuns(session, &scope, [&] {
            refused = !tryClose() && f.Window && frame && f.Manager->FindSession(f.ConnID);
            seen = dialogs.Seen();
            stillRunning = frame && frame->QueryRunning() && session->PendingCalls() > 0;
            CancelUntilDone(f.WindowAction("acCancel"), &scope);
        });
        try {
            f.WindowAction(script ? "acRunScript" : "acRun")->trigger();
        } catch (const EBrenvoOracleError &e) {
            code = e.ErrorCode();
        }
    }
    QVERIFY2(refused, qPrintable(closer));
    QVERIFY(stillRunning);
    QVERIFY2(seen.contains(refusal), qPrintable(seen.join(QStringLiteral(" | "))));
    QVERIFY(frame);
    QVERIFY(!frame->QueryRunning());
    if (script) {
        const QString output =
            frame->findChild<QPlainTextEdit *>(QStringLiteral("mmoScriptOutput"))->toPlainText();
        QVERIFY2(output.contains(QLatin1String("ORA-01013")), qPrintable(output));
    } else {
        QCOMPARE(code, 1013);
    }

    // Once the run has stopped, the same close goes through.
    QVERIFY(tryClose());
    if (closer == QLatin1String("tab")) {
        QCOMPARE(tabs->count(), 1);
    } else {
        QVERIFY(!f.Window);
    }
    if (closer == QLatin1String("main window")) {
        QCOMPARE(f.Manager->ConnectionCount(), 0);
    }
    if (f.Manager->FindSession(f.ConnID)) {
        ModulePanelManager->CloseAllPanels();
        f.Manager->EndConnection(f.ConnID);
    }
    QCOMPARE(f.OtherEngineSessions(), 0);
}

void tst_SqlEditorClose::a_selection_change_leaves_cancel_usable()
{
    TDialogScript dialogs;
    TCloseFixture f;
    TfreSQLEdit *frame = f.Window->CurrentSQLEdit();
    frame->Editor()->setText(BusyBlock);
    TBrenvoSession *session = f.Manager->FindSession(f.ConnID);
    // Should the window wait on the busy session, only this ends the statement.
    TWatchdog watchdog(session, std::chrono::seconds(15));
    QAction *cancel = f.WindowAction("acCancel");
    bool cancelledWhileRunning = false;
    int code = 0;
    {
        QObject scope;
        WhenCallRuns(session, &scope, [&] {
            // Updates the window's actions, as every selection change does.
            frame->Editor()->setSelection(0, 0, 0, 5);
            cancelledWhileRunning =
                !watchdog.Fired && cancel->isEnabled() && frame->QueryRunning();
            cancel->trigger();
            CancelUntilDone(cancel, &scope);
        });
        try {
            f.WindowAction("acRun")->trigger();
        } catch (const EBrenvoOracleError &e) {
            code = e.ErrorCode();
        }
    }
    watchdog.Stop();
    QVERIFY2(!watchdog.Fired, "the selection change waited for the running statement");
    QVERIFY(cancelledWhileRunning);
    QCOMPARE(code, 1013);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(f.WindowAction("acRun")->isEnabled());
}

void tst_SqlEditorClose::the_exit_question_follows_open_work_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("questions");
    QTest::newRow("work and explain plan ended with COMMIT") << true << 0;
    QTest::newRow("work and explain plan left open") << false << 1;
}

void tst_SqlEditorClose::the_exit_question_follows_open_work()
{
    QFETCH(bool, commit);
    QFETCH(int, questions);
    TDialogScript dialogs;
    dialogs.Answer(QMessageBox::No);
    TCloseFixture f;
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create table exit_t (n number primary key, s varchar2(10))"));
    TfreSQLEdit *frame = f.Window->CurrentSQLEdit();
    const auto run = [&](const QString &text, const char *action) {
        frame->Editor()->setText(text);
        frame->Editor()->setCursorPosition(0, 0);
        f.WindowAction(action)->trigger();
    };
    run(QStringLiteral("insert into exit_t values (1, 'one')"), "acRun");
    run(QStringLiteral("select s from exit_t where n = 1"), "acExplainPlan");
    run(QStringLiteral("update exit_t set s = 'uno' where n = 1"), "acRun");
    run(QStringLiteral("select * from exit_t e where e.s like 'u%'"), "acExplainPlan");
    if (commit) {
        f.WindowAction("acCommit")->trigger();
    }
    frame->Editor()->setModified(false);
    const bool closed = f.Main->close();
    QVERIFY2(closed, qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
    int asked = 0;
    for (const QString &text : dialogs.Seen()) {
        asked += text.contains(QLatin1String("running transactions")) ? 1 : 0;
    }
    QVERIFY2(asked == questions, qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
    QCOMPARE(f.Manager->ConnectionCount(), 0);
}

void tst_SqlEditorClose::the_exit_asks_about_files_before_transactions_data()
{
    QTest::addColumn<int>("commitAnswer");
    QTest::addColumn<QString>("rowsAfter");
    QTest::newRow("commit") << int(QMessageBox::Yes) << "1";
    QTest::newRow("roll back") << int(QMessageBox::No) << "0";
}

void tst_SqlEditorClose::the_exit_asks_about_files_before_transactions()
{
    QFETCH(int, commitAnswer);
    QFETCH(QString, rowsAfter);
    TCloseFixture f;
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("create table exit_t (n number)"));
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("insert into exit_t values (1)"));
    const auto rows = [&f](TConnID id) {
        std::unique_ptr<TBrenvoDataset> ds(
            f.Manager->OpenQuery(id, nullptr, QStringLiteral("select count(*) from exit_t")));
        return ds->Fields(0).AsString();
    };
    const auto committedRows = [&f, &rows] {
        const TConnID other = f.Manager->CreateConnection(QStringLiteral("DEMO"),
                                                          QStringLiteral("demo"), f.Db.Path());
        const QString count = rows(other);
        f.Manager->EndConnection(other);
        return count;
    };
    // Two tabs with unsaved text.
    f.Window->CurrentSQLEdit()->Editor()->setText(QStringLiteral("select 1 from dual"));
    f.WindowAction("acNewFile")->trigger();
    f.Window->CurrentSQLEdit()->Editor()->setText(QStringLiteral("select 2 from dual"));
    QCOMPARE(f.Window->FileCount(), 2);
    const QString descriptor = f.Manager->ConnectionDescriptor(f.ConnID);

    {
        // Cancel on a save question: the exit stops with the transaction as it was.
        TDialogScript dialogs;
        dialogs.Answer(QMessageBox::Yes).Answer(QMessageBox::Cancel);
        QVERIFY(!f.Main->close());
        const QStringList seen = dialogs.Seen();
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].startsWith(QStringLiteral("Module SQL editor")) &&
                     seen[0].contains(QStringLiteral("[%1] has 2 open files").arg(descriptor)),
                 qPrintable(seen[0]));
        QVERIFY2(seen[1].contains(QStringLiteral("has changed")), qPrintable(seen[1]));
    }
    QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
    QCOMPARE(rows(f.ConnID), QStringLiteral("1"));
    QCOMPARE(committedRows(), QStringLiteral("0"));

    {
        // Answered through: the files first, the transactions last, then the exit.
        TDialogScript dialogs;
        dialogs.Answer(QMessageBox::Yes)
            .Answer(QMessageBox::No)
            .Answer(QMessageBox::No)
            .Answer(QMessageBox::StandardButton(commitAnswer));
        QVERIFY2(f.Main->close(), qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
        const QStringList seen = dialogs.Seen();
        QCOMPARE(seen.size(), 4);
        QVERIFY2(seen[3].contains(QStringLiteral("running transactions")) &&
                     seen[3].contains(descriptor),
                 qPrintable(seen.join(QStringLiteral(" | "))));
    }
    QCOMPARE(f.Manager->ConnectionCount(), 0);
    QCOMPARE(committedRows(), rowsAfter);
}

void tst_SqlEditorClose::a_typed_cell_value_is_posted_before_the_transaction_question_data()
{
    QTest::addColumn<bool>("endConnection");
    QTest::newRow("program exit") << false;
    QTest::newRow("connection end") << true;
}

void tst_SqlEditorClose::a_typed_cell_value_is_posted_before_the_transaction_question()
{
    QFETCH(bool, endConnection);
    TCloseFixture f;
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create table exit_pay (id number primary key, salary number(8,2))"));
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("insert into exit_pay values (1, 24000)"));
    f.Manager->CommitTransaction(f.ConnID);
    TfreSQLEdit *frame = f.Window->CurrentSQLEdit();
    frame->Editor()->setText(QStringLiteral("select id, salary from exit_pay"));
    f.WindowAction("acRun")->trigger();
    TfreBrowserGridNavigator *grid = frame->bgData;
    QTRY_COMPARE(grid->Model()->rowCount(), 1);
    QVERIFY(!f.Manager->HasRunningTransactions(f.ConnID));
    const QModelIndex cell =
        grid->Model()->index(0, grid->Dataset()->FieldByName(QStringLiteral("SALARY")).Index());
    grid->Grid()->setCurrentIndex(cell);
    grid->Grid()->edit(cell);
    auto *typing = qobject_cast<QLineEdit *>(grid->Grid()->indexWidget(cell));
    QVERIFY(typing);
    typing->selectAll();
    QTest::keyClicks(typing, QStringLiteral("24500"));
    // No Enter: the value is posted first, so the transaction question sees it and commits it.
    TDialogScript dialogs;
    if (endConnection) {
        dialogs.Answer(QMessageBox::Yes);
        f.Manager->EndConnection(f.ConnID);
    } else {
        dialogs.Answer(QMessageBox::No).Answer(QMessageBox::Yes);
        QVERIFY2(f.Main->close(), qPrintable(dialogs.Seen().join(QStringLiteral(" | "))));
    }
    const QStringList seen = dialogs.Seen();
    QVERIFY2(!seen.isEmpty() && seen.last().contains(QStringLiteral("running transactions")),
             qPrintable(seen.join(QStringLiteral(" | "))));
    const TConnID other =
        f.Manager->CreateConnection(QStringLiteral("DEMO"), QStringLiteral("demo"), f.Db.Path());
    std::unique_ptr<TBrenvoDataset> check(f.Manager->OpenQuery(
        other, nullptr, QStringLiteral("select salary from exit_pay where id = 1")));
    QCOMPARE(check->Fields(0).AsString(), QStringLiteral("24500"));
    check.reset();
    f.Manager->EndConnection(other);
}

BRENVO_TEST(tst_SqlEditorClose)
#include "tst_SqlEditorClose.moc"
