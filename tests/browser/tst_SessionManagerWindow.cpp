#include "TestRegistry.h"

#include "MonitorTestUtil.h"

#include "browser/SessionManagerWindow.h"
#include "language/BasicSqlViewer.h"
#include "oracle/SQLCommandDDL.h"
#include "results/ResultGrid.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QFile>
#include <QThread>
#include <QTreeView>

namespace
{

// The session manager on SYSTEM's connection, shown, with DEMO logged in beside it.
struct TSessionWindow {
    explicit TSessionWindow(TMonitorFixture &F)
        : Window(nullptr, nullptr)
    {
        Window.resize(1000, 700);
        Window.show();
        Window.SetConnection(F.System);
    }
    TfrePanelSessionManager Window;

    QTreeView *List(const char *Name) { return Window.findChild<QTreeView *>(QLatin1String(Name)); }
    QString Label(const char *Name)
    {
        return Window.findChild<QLabel *>(QLatin1String(Name))->text();
    }
    // Selects the first row of the DB user and returns its row, -1 when there is none.
    int SelectUser(const QString &User)
    {
        QTreeView *list = List("lvSessions");
        const int row = FindRow(list->model(), 1, User);
        if (row >= 0) {
            list->setCurrentIndex(list->model()->index(row, 0));
        }
        return row;
    }
    void ShowDetail(int Page) { Window.findChild<QTabWidget *>(QStringLiteral("pcSession"))->setCurrentIndex(Page); }
};

// Statements seen by the manager on a connection, while it lives.
struct TStatementLog {
    TStatementLog(TOracleManager &M, TConnID ConnID)
        : Manager(M)
    {
        Monitor = M.RegisterSQLMonitor(ConnID, [this](TConnID, const QStringList &SQL) {
            Lines.append(SQL.join(u'\n'));
        });
    }
    ~TStatementLog() { Manager.UnRegisterSQLMonitor(Monitor); }
    TOracleManager &Manager;
    TSQLMonitor *Monitor = nullptr;
    QStringList Lines;
};

} // namespace

class tst_SessionManagerWindow : public QObject
{
    Q_OBJECT
private slots:
    void sessions_show_the_own_row_yellow_and_filter_by_user();
    void kill_and_disconnect_are_off_on_the_own_row_and_other_pages();
    void a_click_selects_the_session_and_a_refresh_keeps_it();
    void kill_and_disconnect_end_another_session_data();
    void kill_and_disconnect_end_another_session();
    void detail_pages_show_the_selected_session();
    void current_statement_gets_its_line_breaks_back();
    void statistics_hide_empty_values();
    void locks_show_a_row_lock_wait_with_its_objects();
    void sql_area_loads_statements_by_age();
    void auto_refresh_follows_the_clock_and_skips_a_busy_session();
    void list_paints_while_a_refresh_waits();
    void alerts_refuse_an_empty_name_and_a_known_one();
    void alerts_signalled_by_another_session_and_the_own_are_received();
    void statement_pages_show_passwords_masked();
    void trace_turns_on_and_off_for_the_selected_session_data();
    void trace_turns_on_and_off_for_the_selected_session();
    void long_operations_show_a_table_scan_with_its_estimate();
};

void tst_SessionManagerWindow::sessions_show_the_own_row_yellow_and_filter_by_user()
{
    TMonitorFixture f;
    TSessionWindow w(f);
    QTreeView *list = w.List("lvSessions");
    QAbstractItemModel *model = list->model();
    const int system = FindRow(model, 1, QStringLiteral("SYSTEM"));
    const int demo = FindRow(model, 1, QStringLiteral("DEMO"));
    QVERIFY2(system >= 0 && demo >= 0, qPrintable(ColumnTexts(model, 1).join(u',')));
    QCOMPARE(model->index(system, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(!model->index(demo, 3).data(Qt::BackgroundRole).isValid());
    const int total = model->rowCount();
    const QString count = QStringLiteral("Total number of sessions: %1").arg(total);
    QCOMPARE(w.Label("lblTotalSessions"), count);

    auto *filter = w.Window.findChild<QLineEdit *>(QStringLiteral("edtFilter"));
    QCOMPARE(filter->placeholderText(), QString("Filter sessions by user ..."));
    filter->setText(QStringLiteral("dem"));
    QCOMPARE(ColumnTexts(model, 1), QStringList{"DEMO"});
    // The count is the sessions loaded, before the filter.
    QCOMPARE(w.Label("lblTotalSessions"), count);
    // Every session of this process has the same OS user: the filter on it shows them all.
    filter->setText(model->index(0, 2).data().toString());
    QCOMPARE(model->rowCount(), total);
    filter->setText(QStringLiteral("nobody"));
    QCOMPARE(model->rowCount(), 0);
    QTest::mouseClick(w.Window.findChild<QPushButton *>(QStringLiteral("btnClearFilter")),
                      Qt::LeftButton);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(model->rowCount(), total);

    // A new session shows after Refresh.
    const TConnID other = f.Login();
    QVERIFY(other > 0);
    w.Window.acRefresh->trigger();
    QCOMPARE(model->rowCount(), total + 1);
    QCOMPARE(ColumnTexts(model, 1).count(QStringLiteral("DEMO")), 2);
}

void tst_SessionManagerWindow::kill_and_disconnect_are_off_on_the_own_row_and_other_pages()
{
    TMonitorFixture f;
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QVERIFY(!s.acKillSession->isEnabled());
    QVERIFY(!s.acTraceOn->isEnabled());
    QVERIFY(w.SelectUser(QStringLiteral("SYSTEM")) >= 0);
    QVERIFY(s.SelectedSession()->ThisSession);
    QVERIFY(!s.acKillSession->isEnabled());
    QVERIFY(!s.acDisconnectSession->isEnabled());
    QVERIFY(s.acTraceOn->isEnabled());
    QVERIFY(w.SelectUser(QStringLiteral("DEMO")) >= 0);
    QVERIFY(s.acKillSession->isEnabled());
    QVERIFY(s.acDisconnectSession->isEnabled());

    // Kill asks first, with the statement; No runs nothing.
    TStatementLog log(*f.Manager, f.System);
    QString asked;
    TResultsFixture::OnModal([&](QDialog *d) {
        auto *message = d->findChild<QLabel *>(QStringLiteral("lblMessage"));
        auto *source = d->findChild<QsciScintilla *>(QStringLiteral("ccrSource"));
        asked = (message ? message->text() : QString()) + QStringLiteral("|") +
                (source ? source->text() : QString());
        d->reject();
    });
    s.acKillSession->trigger();
    const QString sid = s.SelectedSession()->SID;
    const QString serial = s.SelectedSession()->Serial;
    // the question names the session it will kill
    const auto demo = s.SelectedSession();
    QCOMPARE(asked.trimmed(), QStringLiteral("Are you sure you want to attempt this session to be killed?\n\n"
                                             "SID %1, serial# %2: DB user DEMO, OS user %3, machine %4, program %5|"
                                             "ALTER SYSTEM KILL SESSION '%1, %2' IMMEDIATE")
                                  .arg(sid, serial, demo->OSUser, demo->Machine, demo->DBProgram));
    QVERIFY(log.Lines.isEmpty());
    TDialogManager::SetModalHook({});

    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpLocks);
    QVERIFY(!s.acKillSession->isEnabled());
    QVERIFY(!s.acDisconnectSession->isEnabled());
    QVERIFY(!s.acTraceOff->isEnabled());
}

// A mouse click selects the session under it (Info page, Kill enabled); the rows are rebuilt by
// a refresh that brings a new session, a sort and a filter: the same session (SID and serial#)
// stays selected; once it is gone nothing is, and Kill is off.
void tst_SessionManagerWindow::a_click_selects_the_session_and_a_refresh_keeps_it()
{
    TMonitorFixture f;
    const QString demoSid = f.Value(QStringLiteral("select sys_context('userenv', 'sid') from dual"));
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QTreeView *list = w.List("lvSessions");
    QAbstractItemModel *model = list->model();
    const auto rowOf = [&](const QString &Sid) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (static_cast<TSessionListModel *>(model)->Session(r)->SID == Sid) {
                return r;
            }
        }
        return -1;
    };
    const auto click = [&](int Row) {
        const QRect rect = list->visualRect(model->index(Row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    click(FindRow(model, 1, QStringLiteral("SYSTEM")));
    QVERIFY(!s.acKillSession->isEnabled());
    const int demo = rowOf(demoSid);
    QVERIFY(demo >= 0);
    click(demo);
    QVERIFY(s.SelectedSession());
    QCOMPARE(s.SelectedSession()->SID, demoSid);
    QCOMPARE(w.Label("lblSID"), demoSid);
    QCOMPARE(w.Label("lblDBUser"), QStringLiteral("DEMO"));
    QVERIFY(s.acKillSession->isEnabled());
    QVERIFY(s.acDisconnectSession->isEnabled());
    QVERIFY(s.acTraceOn->isEnabled());
    const QString serial = s.SelectedSession()->Serial;

    const auto selectedSid = [&] {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? static_cast<TSessionListModel *>(model)->Session(rows[0].row())->SID
                                : QString();
    };
    // new sessions, then the rows sorted by SID the other way round
    f.Login();
    f.Login();
    s.acRefresh->trigger();
    QCOMPARE(selectedSid(), demoSid);
    QCOMPARE(list->currentIndex().row(), rowOf(demoSid));
    list->sortByColumn(1, Qt::DescendingOrder);
    s.acRefresh->trigger();
    QCOMPARE(ColumnTexts(model, 1).first(), QStringLiteral("SYSTEM"));
    QCOMPARE(selectedSid(), demoSid);
    QCOMPARE(s.SelectedSession()->Serial, serial);
    auto *filter = s.findChild<QLineEdit *>(QStringLiteral("edtFilter"));
    filter->setText(QStringLiteral("DEM"));
    QCOMPARE(selectedSid(), demoSid);
    filter->clear();
    QCOMPARE(selectedSid(), demoSid);
    QVERIFY(s.acKillSession->isEnabled());

    // the session ends: after the refresh no session is selected and Kill is off
    f.Exec(QStringLiteral("alter system kill session '%1,%2' immediate").arg(demoSid, serial), f.System);
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError, f.Exec(QStringLiteral("select 1 from dual")));
    s.acRefresh->trigger();
    QCOMPARE(rowOf(demoSid), -1);
    QVERIFY(!s.SelectedSession());
    QVERIFY(!s.acKillSession->isEnabled());
    QVERIFY(!s.acDisconnectSession->isEnabled());
}

void tst_SessionManagerWindow::kill_and_disconnect_end_another_session_data()
{
    QTest::addColumn<bool>("kill");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("nextError"); // the killed client's next statement
    QTest::addColumn<int>("laterError");
    QTest::newRow("kill") << true << "Are you sure you want to attempt this session to be killed?" << 28 << 28;
    QTest::newRow("disconnect") << false << "Are you sure you want to force this session to disconnect?" << 3113
                                << 3114;
}

// DEMO holds a row another DEMO session waits for; the window, as SYSTEM, ends the holder:
// the waiter goes on, the holder shows as killed and its next statement fails.
void tst_SessionManagerWindow::kill_and_disconnect_end_another_session()
{
    QFETCH(bool, kill);
    QFETCH(QString, question);
    QFETCH(int, nextError);
    QFETCH(int, laterError);
    TMonitorFixture f;
    const QString holderSid = f.Value(QStringLiteral("select sys_context('userenv', 'sid') from dual"));
    f.Exec(QStringLiteral("create table kl_t (id number primary key, v number)"));
    f.Exec(QStringLiteral("insert into kl_t values (1, 0)"));
    f.Manager->CommitTransaction(f.ConnID);
    f.Exec(QStringLiteral("update kl_t set v = 1 where id = 1"));
    const TConnID waiter = f.Login();
    bool finished = false;
    QString error = QStringLiteral("not ended");
    f.Manager->ExecThreadedQuery(waiter, {QStringLiteral("update kl_t set v = 2 where id = 1")},
                                 [&](const QString &e) {
                                     finished = true;
                                     error = e;
                                 });
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QTreeView *list = w.List("lvSessions");
    QAbstractItemModel *model = list->model();
    int holder = -1;
    for (int r = 0; r < model->rowCount() && holder < 0; ++r) {
        list->setCurrentIndex(model->index(r, 0));
        if (s.SelectedSession() && s.SelectedSession()->SID == holderSid) {
            holder = r;
        }
    }
    QVERIFY(holder >= 0);
    QVERIFY(!finished);
    // The holder's locks on its Locks page.
    w.ShowDetail(TfrePanelSessionManager::spLocks);
    QAbstractItemModel *holderLocks = w.List("lvSessionLocks")->model();
    QVERIFY2(ColumnTexts(holderLocks, 0).contains("TX"), qPrintable(ColumnTexts(holderLocks, 0).join(u',')));

    QString asked;
    TResultsFixture::OnModal([&](QDialog *d) {
        auto *message = d->findChild<QLabel *>(QStringLiteral("lblMessage"));
        // the question, then any other box (an error) after it
        asked += message ? message->text() : QStringLiteral("|");
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            asked += box->text();
        }
        for (QPushButton *button : d->findChildren<QPushButton *>()) {
            if (message && button->text() == QLatin1String("&Yes")) {
                button->click();
            }
        }
    });
    (kill ? s.acKillSession : s.acDisconnectSession)->trigger();
    TDialogManager::SetModalHook({});
    QVERIFY2(asked.trimmed().startsWith(question + QStringLiteral("\n\nSID %1, serial# ").arg(holderSid)),
             qPrintable(asked));
    // the holder's transaction is gone: the waiter's update goes through
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    f.Manager->CommitTransaction(waiter);
    QCOMPARE(f.Value(QStringLiteral("select v from kl_t"), waiter), QStringLiteral("2"));
    // The ended session, still selected, holds no transaction or table lock any more (the
    // session's own AE lock goes when its client hears of the kill); neither does anyone else.
    QCOMPARE(s.SelectedSession()->SID, holderSid);
    QCOMPARE(ColumnTexts(holderLocks, 0), QStringList{"AE"});
    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpLocks);
    const QStringList types = ColumnTexts(w.List("lvLocks")->model(), 4);
    QVERIFY2(!types.contains("TX") && !types.contains("TM"), qPrintable(types.join(u',')));
    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpSessions);
    // the list was refreshed: the holder shows as killed until its client's next call
    const int killed = FindRow(model, 0, QStringLiteral("KILLED"));
    QVERIFY2(killed >= 0, qPrintable(ColumnTexts(model, 0).join(u',')));
    list->setCurrentIndex(model->index(killed, 0));
    QCOMPARE(s.SelectedSession()->SID, holderSid);

    const auto errorOf = [&] {
        try {
            f.Exec(QStringLiteral("select 1 from dual"));
        } catch (const EBrenvoOracleError &e) {
            return e.ErrorCode();
        }
        return 0;
    };
    QCOMPARE(errorOf(), nextError);
    QCOMPARE(errorOf(), laterError);
    s.acRefresh->trigger();
    QCOMPARE(FindRow(model, 0, QStringLiteral("KILLED")), -1);
}

void tst_SessionManagerWindow::detail_pages_show_the_selected_session()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table sm_t (id number primary key, name varchar2(10))"));
    f.Exec(QStringLiteral("insert into sm_t values (1, 'one')"));
    f.Exec(QStringLiteral("begin dbms_application_info.set_module('sm module', 'sm action'); "
                          "dbms_application_info.set_client_info('sm client'); end;"));
    // A cursor DEMO keeps open.
    const std::unique_ptr<TBrenvoDataset> open =
        f.Open(QStringLiteral("select name from sm_t where id > 0"));
    TSessionWindow w(f);
    QVERIFY(w.SelectUser(QStringLiteral("DEMO")) >= 0);
    const auto session = w.Window.SelectedSession();
    QCOMPARE(w.Label("lblDBUser"), QString("DEMO"));
    QCOMPARE(w.Label("lblSID"), session->SID);
    QVERIFY(!session->SID.isEmpty());
    QCOMPARE(w.Label("lblSerial"), session->Serial);
    QCOMPARE(w.Label("lblModule"), QString("sm module"));
    QCOMPARE(w.Label("lblAction"), QString("sm action"));
    QCOMPARE(w.Label("lblClientInfo"), QString("sm client"));
    QVERIFY(w.Label("lblLogonTime").contains(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}, \\d\\d:\\d\\d:\\d\\d$")));

    w.ShowDetail(TfrePanelSessionManager::spOpenCursors);
    QTreeView *cursors = w.List("lvOpenCursors");
    // The dataset asks for the rows' ROWIDs too.
    int cursor = -1;
    const QStringList texts = ColumnTexts(cursors->model(), 0);
    for (int r = 0; r < texts.size(); ++r) {
        if (texts[r].startsWith(QLatin1String("select name")) &&
            texts[r].endsWith(QLatin1String("from sm_t where id > 0"))) {
            cursor = r;
        }
    }
    QVERIFY2(cursor >= 0, qPrintable(ColumnTexts(cursors->model(), 0).join(u'|')));
    // "Show statement ..." (the double click) shows the whole statement of that cursor.
    QString shown;
    {
        TModalWatcher watcher([&](QDialog *d) {
            if (auto *viewer = d->findChild<TfreBasicSqlViewer *>(QStringLiteral("svrSource"))) {
                shown = viewer->CodeEditor()->text();
            }
        });
        cursors->setCurrentIndex(cursors->model()->index(cursor, 0));
        emit cursors->doubleClicked(cursors->currentIndex());
    }
    QVERIFY2(shown.simplified().contains(QLatin1String("sm_t"), Qt::CaseInsensitive) &&
                 shown.simplified().contains(QLatin1String("id > 0")),
             qPrintable(shown));

    w.ShowDetail(TfrePanelSessionManager::spSessionIO);
    QCOMPARE(w.Label("lblConsistentGets"), session->ConsistentGets);
    QVERIFY(!session->ConsistentGets.isEmpty());

    // DEMO's open transaction: its TX lock and the TM lock of the table it wrote.
    w.ShowDetail(TfrePanelSessionManager::spLocks);
    QTreeView *locks = w.List("lvSessionLocks");
    const QStringList types = ColumnTexts(locks->model(), 0);
    QVERIFY2(types.contains("TX") && types.contains("TM"), qPrintable(types.join(u',')));
    const int tm = FindRow(locks->model(), 0, QStringLiteral("TM"));
    QCOMPARE(locks->model()->index(tm, 1).data().toString(), QString("row-X"));
    QCOMPARE(locks->model()->index(FindRow(locks->model(), 0, QStringLiteral("TX")), 1)
                 .data()
                 .toString(),
             QString("exclusive"));
    locks->setCurrentIndex(locks->model()->index(tm, 0));
    const QString id = locks->model()->index(tm, 3).data().toString();
    QCOMPARE(w.Label("lblSessionObject1"), id + QStringLiteral(": DEMO.SM_T (TABLE), VALID"));
    // ID2 of a TM lock is 0: no object has that number.
    QCOMPARE(w.Label("lblSessionObject2"), QString());

    w.ShowDetail(TfrePanelSessionManager::spAccess);
    QVERIFY2(FindRow(w.List("lvAccess")->model(), 1, QStringLiteral("SM_T")) >= 0,
             qPrintable(ColumnTexts(w.List("lvAccess")->model(), 1).join(u',')));
    w.ShowDetail(TfrePanelSessionManager::spLongOperations);
    QVERIFY(w.List("lvLongOps")->model()->rowCount() >= 0);

    w.ShowDetail(TfrePanelSessionManager::spSessionEvents);
    const QStringList events = ColumnTexts(w.List("lvEvents")->model(), 0);
    QVERIFY2(events.contains(QStringLiteral("SQL*Net message from client")),
             qPrintable(events.join(u',')));
    f.Manager->RollbackTransaction(f.ConnID);
}

void tst_SessionManagerWindow::current_statement_gets_its_line_breaks_back()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table cs_t (id number primary key, v number)"));
    f.Exec(QStringLiteral("insert into cs_t values (1, 0)"));
    f.Manager->CommitTransaction(f.ConnID);
    f.Exec(QStringLiteral("update cs_t set v = 1 where id = 1"));
    // A second session runs a statement of three lines with CR LF ends; it waits for the row.
    const TConnID waiter = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    bool finished = false;
    f.Manager->ExecThreadedQuery(
        waiter, {QStringLiteral("update demo.cs_t\r\n   set v = 2\r\n where id = 1")},
        [&](const QString &) { finished = true; });
    TSessionWindow w(f);
    QString hash;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            w.Window.acRefresh->trigger();
            for (int r = 0; r < w.Window.SessionModel()->rowCount(); ++r) {
                const auto s = w.Window.SessionModel()->Session(r);
                if (!s->ThisSession && s->DBUser == u"SYSTEM" && s->SQLHashValue != u"0") {
                    w.Window.lvSessions->setCurrentIndex(w.Window.SessionModel()->index(r, 0));
                    hash = s->SQLHashValue;
                }
            }
            return !hash.isEmpty();
        }(),
        5000);
    // The server keeps the text with a blank for each line break character, and the breaks
    // apart; each break goes back in front of its two blanks.
    QCOMPARE(w.Window.StatementText(hash),
             QString("update demo.cs_t\r\n     set v = 2\r\n   where id = 1"));
    w.ShowDetail(TfrePanelSessionManager::spCurrentStatement);
    auto *viewer = w.Window.findChild<TfreBasicSqlViewer *>(QStringLiteral("svrStatement"));
    const QString shown = viewer->CodeEditor()->text().simplified();
    QVERIFY2(shown.contains(QLatin1String("demo.cs_t")) && shown.endsWith(QLatin1String("id = 1")),
             qPrintable(shown));
    f.Manager->RollbackTransaction(f.ConnID);
    QTRY_VERIFY(finished);
    f.Manager->RollbackTransaction(waiter);
}

void tst_SessionManagerWindow::statistics_hide_empty_values()
{
    TMonitorFixture f;
    f.Value(QStringLiteral("select count(*) from all_objects"));
    TSessionWindow w(f);
    QVERIFY(w.SelectUser(QStringLiteral("DEMO")) >= 0);
    w.ShowDetail(TfrePanelSessionManager::spStatistics);
    QAbstractItemModel *model = w.List("lvStatistics")->model();
    const int all = model->rowCount();
    const QStringList values = ColumnTexts(model, 1);
    QVERIFY2(values.contains(QString()) && values.count(QString()) < all,
             qPrintable(values.join(u',')));
    auto *hide = w.Window.findChild<QCheckBox *>(QStringLiteral("chkHideEmptyValues"));
    hide->click();
    QCOMPARE(model->rowCount(), all - int(values.count(QString())));
    QVERIFY(!ColumnTexts(model, 1).contains(QString()));
    hide->click();
    QCOMPARE(model->rowCount(), all);
}

void tst_SessionManagerWindow::locks_show_a_row_lock_wait_with_its_objects()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table lk_t (id number primary key, v number)"));
    f.Exec(QStringLiteral("insert into lk_t values (1, 0)"));
    f.Manager->CommitTransaction(f.ConnID);
    f.Exec(QStringLiteral("update lk_t set v = 1 where id = 1"));
    const TConnID waiter = f.Login();
    bool finished = false;
    QString error = QStringLiteral("not ended");
    f.Manager->ExecThreadedQuery(waiter, {QStringLiteral("update lk_t set v = 2 where id = 1")},
                                 [&](const QString &e) {
                                     finished = true;
                                     error = e;
                                 });
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QTreeView *locks = w.List("lvLocks");
    QAbstractItemModel *model = locks->model();
    // The waiter's request shows once it waits.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpLocks);
            s.acRefresh->trigger();
            return model->rowCount() > 0;
        }(),
        5000);
    QVERIFY(!finished);
    // Only the blocking lock: the holder's TX.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QString("DEMO"));
    QCOMPARE(model->index(0, 4).data().toString(), QString("TX"));
    QCOMPARE(model->index(0, 5).data().toString(), QString("exclusive"));
    QCOMPARE(model->index(0, 9).data().toString(), QString("1"));
    // All locks: the TM lock of the holder names the table.
    s.chkOnlyBlocking->click();
    const int tm = FindRow(model, 4, QStringLiteral("TM"));
    QVERIFY2(tm >= 0, qPrintable(ColumnTexts(model, 4).join(u',')));
    locks->setCurrentIndex(model->index(tm, 0));
    QVERIFY2(w.Label("lblObject1").endsWith(QLatin1String(": DEMO.LK_T (TABLE), VALID")),
             qPrintable(w.Label("lblObject1")));
    f.Manager->RollbackTransaction(f.ConnID);
    QTRY_VERIFY(finished);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    f.Manager->RollbackTransaction(waiter);
}

void tst_SessionManagerWindow::sql_area_loads_statements_by_age()
{
    TMonitorFixture f;
    f.Value(QStringLiteral("select 'sql area probe' from dual"));
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpSQLArea);
    auto *grid = s.findChild<TfreBrowserGrid *>(QStringLiteral("bgSQLArea"));
    QVERIFY(!grid->Dataset());
    QTest::mouseClick(s.findChild<QPushButton *>(QStringLiteral("btnReload")), Qt::LeftButton);
    QVERIFY(grid->Dataset() && grid->Dataset()->Active());
    QAbstractItemModel *model = grid->Model();
    QVERIFY(model->rowCount() > 0);
    QStringList texts;
    TBrenvoDataset *ds = grid->Dataset();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        texts.append(ds->FieldByName(QStringLiteral("SQL_FULLTEXT")).AsString());
    }
    QCOMPARE(texts.size(), model->rowCount());
    QVERIFY(texts.contains(QStringLiteral("select 'sql area probe' from dual")));
    // Statements active between one and two days ago: none of this new database.
    s.findChild<QSpinBox *>(QStringLiteral("spnMinAge"))->setValue(1);
    s.findChild<QSpinBox *>(QStringLiteral("spnMaxAge"))->setValue(2);
    QTest::mouseClick(s.findChild<QPushButton *>(QStringLiteral("btnReload")), Qt::LeftButton);
    QCOMPARE(grid->Model()->rowCount(), 0);
}

void tst_SessionManagerWindow::auto_refresh_follows_the_clock_and_skips_a_busy_session()
{
    TMonitorFixture f;
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QAbstractItemModel *model = s.lvSessions->model();
    const int before = model->rowCount();
    QCOMPARE(s.chkAutoRefresh->text(), QString("Auto-refresh every 5 seconds ..."));
    QCOMPARE(s.tbrRefresh->value(), 5);
    // The track bar while auto-refresh is off: the timer stays off.
    s.tbrRefresh->setValue(2);
    QCOMPARE(s.chkAutoRefresh->text(), QString("Auto-refresh every 2 seconds ..."));
    QVERIFY(!s.Timer()->Enabled());
    QVERIFY(s.lblLastRefresh->isHidden());
    s.chkAutoRefresh->setChecked(true);
    QVERIFY(s.Timer()->Enabled());
    QVERIFY(!s.lblLastRefresh->isHidden());

    f.Login();
    TMonitorTestClock::Advance(1999);
    QCOMPARE(model->rowCount(), before);
    TMonitorTestClock::Advance(1);
    QCOMPARE(model->rowCount(), before + 1);
    QCOMPARE(s.lblLastRefresh->text(), QString("(last refresh at 10:00:02)"));

    // A tick while SYSTEM's session runs another window's statement (here: a wait for DEMO's
    // row lock) is skipped, without an error.
    f.Exec(QStringLiteral("create table ar_t (id number)"));
    f.Exec(QStringLiteral("insert into ar_t values (1)"));
    f.Manager->CommitTransaction(f.ConnID);
    f.Exec(QStringLiteral("update ar_t set id = 2"));
    f.Login();
    int dialogs = 0;
    TDialogManager::SetModalHook([&](QDialog *d) {
        ++dialogs;
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    QString during;
    QTimer::singleShot(50, &s, [&] {
        TMonitorTestClock::Advance(2000);
        during = s.lblLastRefresh->text() + QStringLiteral(" ") +
                 QString::number(model->rowCount());
        f.Manager->RollbackTransaction(f.ConnID);
    });
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("update demo.ar_t set id = 3"));
    QCOMPARE(during, QStringLiteral("(last refresh at 10:00:02) %1").arg(before + 1));
    QCOMPARE(dialogs, 0);
    f.Manager->RollbackTransaction(f.System);
    // The next tick runs again.
    TMonitorTestClock::Advance(2000);
    QCOMPARE(model->rowCount(), before + 2);
    QCOMPARE(s.lblLastRefresh->text(), QString("(last refresh at 10:00:06)"));
    TDialogManager::SetModalHook({});

    s.chkAutoRefresh->setChecked(false);
    QVERIFY(!s.Timer()->Enabled());
    QVERIFY(s.lblLastRefresh->isHidden());
    QCOMPARE(s.lblLastRefresh->text(), QString());
}

void tst_SessionManagerWindow::list_paints_while_a_refresh_waits()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table rp_t (id number)"));
    f.Exec(QStringLiteral("insert into rp_t values (1)"));
    f.Manager->CommitTransaction(f.ConnID);
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    QAbstractItemModel *model = s.lvSessions->model();
    QVERIFY(w.SelectUser(QStringLiteral("DEMO")) >= 0);
    const QStringList before = ColumnTexts(model, 1);
    f.Login();
    // SYSTEM's session is still busy with a background statement that waits for DEMO's row, so
    // the refresh's query waits behind it until DEMO lets the row go.
    f.Exec(QStringLiteral("update rp_t set id = 2"));
    bool background = false;
    f.Manager->ExecThreadedQuery(f.System, {QStringLiteral("update demo.rp_t set id = 3")},
                                 [&](const QString &) { background = true; });
    // The list paints and is read while the refresh's query waits for its worker.
    bool waited = false;
    QStringList during;
    QTimer::singleShot(50, &s, [&] {
        waited = f.Manager->CallRunningOn(f.System);
        s.lvSessions->viewport()->grab();
        during = ColumnTexts(model, 1);
        f.Manager->RollbackTransaction(f.ConnID);
    });
    s.acRefresh->trigger();
    QVERIFY(waited);
    QCOMPARE(during, before);
    QCOMPARE(model->rowCount(), before.size() + 1);
    // The new rows keep the session selected before.
    QVERIFY(s.SelectedSession());
    QCOMPARE(s.SelectedSession()->DBUser, QStringLiteral("DEMO"));
    QTRY_VERIFY(background);
    f.Manager->RollbackTransaction(f.System);
}

void tst_SessionManagerWindow::alerts_refuse_an_empty_name_and_a_known_one()
{
    TMonitorFixture f;
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpAlerts);
    TStatementLog log(*f.Manager, f.System);
    QStringList errors;
    TResultsFixture::OnModal([&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            errors.append(box->text());
        }
    });
    s.cbxAlertName->setEditText(QString());
    QTest::mouseClick(s.btnSignal, Qt::LeftButton);
    QCOMPARE(errors, QStringList{"Please fill in a alert name first!"});
    // A name the window has registered already: Register runs nothing.
    s.cbxAlertName->addItem(QStringLiteral("KNOWN"));
    s.cbxAlertName->setEditText(QStringLiteral("KNOWN"));
    QTest::mouseClick(s.btnRegister, Qt::LeftButton);
    QVERIFY2(log.Lines.isEmpty(), qPrintable(log.Lines.join(u'|')));
    QCOMPARE(s.cbxAlertName->count(), 1);
}

// Registered in the window, signalled by DEMO and by the window itself: each message arrives
// once its signalling session commits, a name holding a quote included.
void tst_SessionManagerWindow::alerts_signalled_by_another_session_and_the_own_are_received()
{
    TMonitorFixture f;
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("grant execute on dbms_alert to demo"));
    TSessionWindow w(f);
    TfrePanelSessionManager &s = w.Window;
    s.pcMain->setCurrentIndex(TfrePanelSessionManager::mpAlerts);
    const QString name = QStringLiteral("it's here");
    s.cbxAlertName->setEditText(name);
    QTest::mouseClick(s.btnRegister, Qt::LeftButton);
    QCOMPARE(s.cbxAlertName->count(), 1);
    QAbstractItemModel *alerts = s.lvwAlerts->model();
    QCOMPARE(alerts->rowCount(), 0);

    // DEMO signals; nothing arrives before its commit.
    f.Exec(QStringLiteral("begin dbms_alert.signal('it''s here', 'from demo'); end;"));
    s.acRefresh->trigger();
    QCOMPARE(alerts->rowCount(), 0);
    f.Manager->CommitTransaction(f.ConnID);
    s.acRefresh->trigger();
    QCOMPARE(alerts->rowCount(), 1);
    QCOMPARE(alerts->index(0, 0).data().toString(), name);
    QCOMPARE(alerts->index(0, 1).data().toString(), QStringLiteral("from demo"));

    // The window signals on its own session: received after that session commits, as the
    // dialog says.
    QString label;
    TResultsFixture::OnModal([&label](QDialog *d) {
        if (auto *input = qobject_cast<QInputDialog *>(d)) {
            if (input->objectName() == QLatin1String("dlgSignalAlert")) {
                label = input->labelText();
            }
            input->setTextValue(QStringLiteral("from the window"));
            input->accept();
        }
    });
    QTest::mouseClick(s.btnSignal, Qt::LeftButton);
    TDialogManager::SetModalHook({});
    QVERIFY2(label.contains(QLatin1String("(sent when this session commits)")), qPrintable(label));
    f.Manager->CommitTransaction(f.System);
    s.acRefresh->trigger();
    QCOMPARE(alerts->rowCount(), 2);
    QCOMPARE(alerts->index(1, 0).data().toString(), name);
    QCOMPARE(alerts->index(1, 1).data().toString(), QStringLiteral("from the window"));
}

void tst_SessionManagerWindow::statement_pages_show_passwords_masked()
{
    TMonitorFixture f;
    TSQLLines change;
    OracleQueryFactory().BuildQuery(f.ConnID, QStringLiteral("DEMO"), QString(),
                                    TSQLCommandChangePassword::Class(), change,
                                    QStringList{QStringLiteral("demo"), QStringLiteral("Secret9x")});
    f.Manager->ExecQuery(f.ConnID, nullptr, change.Lines());
    TSessionWindow w(f);
    const QString hash = f.Value(
        QStringLiteral("select hash_value from v$sqlarea where lower(sql_text) like 'alter user%'"),
        f.System);
    QVERIFY2(hash.toLongLong() != 0, qPrintable(hash));
    // What the Current statement, Open cursors and Long operations pages show of it.
    const QString text = w.Window.StatementText(hash);
    QVERIFY2(text.contains(QLatin1String("********")) &&
                 !text.contains(QLatin1String("Secret9x"), Qt::CaseInsensitive),
             qPrintable(text));
    // The SQL area page.
    w.Window.pcMain->setCurrentIndex(TfrePanelSessionManager::mpSQLArea);
    w.Window.btnReload->click();
    TBrenvoDataset *ds = w.Window.bgSQLArea->Dataset();
    QVERIFY(ds && ds->Active());
    int seen = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString statement = ds->FieldByName(QStringLiteral("SQL_FULLTEXT")).AsString();
        seen += statement.startsWith(QLatin1String("alter user"), Qt::CaseInsensitive) ? 1 : 0;
        QVERIFY2(!statement.contains(QLatin1String("Secret9x"), Qt::CaseInsensitive),
                 qPrintable(statement));
    }
    QCOMPARE(seen, 1);
}


void tst_SessionManagerWindow::trace_turns_on_and_off_for_the_selected_session_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("another session") << QStringLiteral("DEMO");
    QTest::newRow("the own session") << QStringLiteral("SYSTEM");
}

// Trace on writes the session's next statements into its trace file, in the database's
// diagnostic folder; trace off stops the writing.
void tst_SessionManagerWindow::trace_turns_on_and_off_for_the_selected_session()
{
    QFETCH(QString, user);
    TMonitorFixture f;
    TSessionWindow w(f);
    QVERIFY(w.SelectUser(user) >= 0);
    const QString sid = w.Window.SelectedSession()->SID;
    const TConnID conn = user == QLatin1String("DEMO") ? f.ConnID : f.System;
    const QString file = f.Value(QStringLiteral("select p.tracefile from v$process p join v$session s "
                                                "on s.paddr = p.addr where s.sid = ") + sid,
                                 f.System);
    QVERIFY2(file.startsWith(f.DatabasePath() + QStringLiteral(".diag/diag/rdbms/")), qPrintable(file));
    const QString traceState = QStringLiteral("select sql_trace from v$session where sid = ") + sid;
    const auto traceText = [&file] {
        QFile trace(file);
        return trace.open(QIODevice::ReadOnly) ? QString::fromUtf8(trace.readAll()) : QString();
    };

    TModalWatcher watcher;
    w.Window.acTraceOn->trigger();
    QCOMPARE(f.Value(traceState, f.System), QStringLiteral("ENABLED"));
    f.Exec(QStringLiteral("begin null; /* traced from the window */ end;"), conn);
    QVERIFY2(traceText().contains(QLatin1String("\nbegin null; /* traced from the window */ end;\nEND OF STMT\n")),
             qPrintable(traceText().right(2000)));

    w.Window.acTraceOff->trigger();
    QCOMPARE(f.Value(traceState, f.System), QStringLiteral("DISABLED"));
    f.Exec(QStringLiteral("begin null; /* after trace off */ end;"), conn);
    QVERIFY(!traceText().contains(QLatin1String("after trace off")));
    QCOMPARE(watcher.Messages, QStringList());
}

// DEMO reads half of a large table and keeps its cursor open: after six seconds its Long
// operations page shows the scan with the blocks read and an estimate of the time left.
void tst_SessionManagerWindow::long_operations_show_a_table_scan_with_its_estimate()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table sm_big (id number, pad varchar2(200))"));
    f.Exec(QStringLiteral("insert into sm_big select level, rpad('x', 200, 'y') from dual connect by level <= 20000"));
    f.Exec(QStringLiteral("commit"));
    const QString blocks = f.Value(QStringLiteral("select blocks from user_segments where segment_name = 'SM_BIG'"));
    const std::unique_ptr<TBrenvoDataset> scan = f.Open(QStringLiteral("select id, pad from sm_big"));
    for (int i = 0; i < 10000 && !scan->Eof(); ++i) {
        scan->Next();
    }
    QVERIFY(!scan->Eof());
    QThread::msleep(6100);

    TSessionWindow w(f);
    QVERIFY(w.SelectUser(QStringLiteral("DEMO")) >= 0);
    w.ShowDetail(TfrePanelSessionManager::spLongOperations);
    QAbstractItemModel *ops = w.List("lvLongOps")->model();
    QCOMPARE(ops->rowCount(), 1);
    const QString message = ops->index(0, 0).data().toString();
    const QRegularExpressionMatch done = QRegularExpression(
        QStringLiteral("^Table Scan:  DEMO\\.SM_BIG: (\\d+) out of %1 Blocks done$").arg(blocks)).match(message);
    QVERIFY2(done.hasMatch(), qPrintable(message + QStringLiteral(" / ") + blocks));
    QVERIFY(done.captured(1).toInt() > 0 && done.captured(1).toInt() < blocks.toInt());
    QVERIFY(ops->index(0, 3).data().toString().toInt() >= 6);
    QVERIFY2(ops->index(0, 4).data().toString().toInt() > 0, qPrintable(ops->index(0, 4).data().toString()));
}
BRENVO_TEST(tst_SessionManagerWindow)
#include "tst_SessionManagerWindow.moc"
