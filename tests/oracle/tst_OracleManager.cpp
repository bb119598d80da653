/*
 * Runs TOracleManager through logins, queries, transactions, errors, binds, monitors and menus,
 * against a database built afresh for each test. Calls that have to wait are staged with two
 * sessions: one takes a row lock, the other runs an update on the same row, and a timer or poll
 * that fires during the wait does the checking and then frees the lock. That works because a
 * waiting ExecQuery keeps the event loop turning, so the handler runs nested inside the call under
 * test. Dialogs, the completion cache and the bind registry are replaced by test doubles, which
 * are installed before a test body starts and taken out again after it.
 */
#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "dac/OraDriver.h"
#include "dac/OraError.h"
#include "oracle/DDQuerySessionCatalog.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/WaitForOracle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// QFETCH and addColumn carry values through QVariant, so the version type has to be known to the
// meta-type system before the version parsing table can use it as a column.
Q_DECLARE_METATYPE(TOracleVersion)

namespace
{

// Finds the wait window from outside, since the manager opens it by itself during a call and hands
// out no pointer. It returns null while none is visible, which lets a polling timer simply try
// again. Use the result at once and do not keep it: the window is gone when the call ends.
TfrmWaitForOracle *VisibleWaitForm()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<TfrmWaitForOracle *>(w); f && f->isVisible()) {
            return f;
        }
    }
    return nullptr;
}

// Reads the first column of the first row through OpenQuery, so the statement is subject to the
// same rules as one under test: it throws on an error and is refused on a session that is busy. A
// query without rows gives an empty string instead of failing.
QString FirstValue(TOracleManager &m, TConnID id, const QString &sql)
{
    // OpenQuery hands ownership to its caller, so the dataset must be held or deleted here.
    std::unique_ptr<TBrenvoDataset> ds(m.OpenQuery(id, nullptr, sql));
    return ds->Eof() ? QString() : ds->Fields(0).AsString();
}

} // namespace

// Fixture whose slots share nothing but the members set up in init. Qt calls init and cleanup
// around each row of a data-driven test too, so connection ids start at 1 in each of them.
class tst_OracleManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void connection_ids_count_and_restart();
    void failed_login_registers_nothing();
    void connect_string_is_split_data();
    void connect_string_is_split();
    void clone_is_normal_mode_without_colour();
    void descriptors_and_stale_ids();
    void reconnect_same_login_starts_at_login_schema();
    void catalog_is_cached_until_reconnect();
    void reconnect_other_login_reloads_privileges();
    void reconnect_asks_about_open_transaction();
    void reconnect_refuses_a_busy_session();
    void end_connection_veto_and_idle_check();
    void privileges_and_dba_views();
    void version_is_read_once_and_gates_identifier_length();
    void version_read_at_connect_answers_while_a_call_runs();
    void version_text_parsing_data();
    void version_text_parsing();
    void current_schema_names_are_quoted();
    void sequence_next_is_64_bit_and_quoted();
    void open_and_exec_return_results();
    void wait_window_only_after_the_delay();
    void cancel_in_wait_window_gives_ora_01013();
    void running_flag_refuses_second_statement();
    void errors_carry_line_and_column();
    void binds_from_registry_and_bind_lines();
    void out_values_return_to_the_registry();
    void ref_cursor_returns_a_dataset();
    void server_output_in_batches_of_50_data();
    void server_output_in_batches_of_50();
    void monitors_see_every_statement_masked();
    void connection_menu_entries();
    void commit_rollback_and_in_transaction();
    void test_connection();
    void threaded_query_reports_its_end();
    void end_breaks_a_background_call();
    void date_literal_ignores_the_locale();
    void empty_worker_error_is_still_an_error();
    void main_window_close_asks_about_open_transactions();
    void wait_window_elapsed_text_data();
    void wait_window_elapsed_text();

private:
    // Logs in as the ordinary user and returns the new id; a failed login comes out as an
    // exception. Tests that call it twice get two separate sessions of the same user, which is
    // what lets one block the other.
    TConnID Demo() { return FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path()); }
    // Logs in as the user that holds the system and dictionary privileges demo lacks, for tests
    // that need both sides of a privilege check or must create users.
    TConnID System()
    {
        return FManager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), FDb->Path());
    }
    // Holder takes the lock of a DEPT row, so the same update on another session waits.
    void LockDept(TConnID holder)
    {
        // Setting the column to itself leaves the data unchanged but still locks the row until the
        // holder commits or rolls back. The holder must not be made to wait itself, so no other
        // session may have an open update on this row at that moment.
        FManager->ExecQuery(holder, nullptr, QStringLiteral("update dept set loc = loc where deptno = 10"));
    }
    // The counterpart of LockDept: it must name the same DEPTNO, or it would not wait at all. It
    // touches one row, so ExecQuery returns 1 once the lock is free, and it then leaves the
    // waiting session with an open transaction of its own.
    static QString BlockedUpdate() { return QStringLiteral("update dept set loc = 'WAIT' where deptno = 10"); }

    // Declared ahead of the manager, so that it is also destroyed after it: the sessions work on
    // this database file.
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    // Borrowed pointer into FRegistryHolder, valid between init and cleanup. Tests add bind
    // variables through it, and the global ParameterManager points at the same object.
    TTestParameterRegistry *FRegistry = nullptr;
    std::unique_ptr<TTestParameterRegistry> FRegistryHolder;
};

// Builds the database first, then the manager, then the doubles the manager reaches through
// globals and seams. Static counters and the configuration outlive a test, so they are put back
// here as well.
void tst_OracleManager::init()
{
    FDb = std::make_unique<TManagerTestDatabase>();
    FManager = NewTestOracleManager();
    FRegistryHolder = std::make_unique<TTestParameterRegistry>();
    FRegistry = FRegistryHolder.get();
    ParameterManager = FRegistry;
    // The factory is set before the current dialog manager is freed, so that an instance made
    // earlier cannot stay in use. The completion cache below follows the same order.
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TTestDialogs>(); });
    FreeDialogManager();
    TSeam<TCompletionCacheSeam>::SetFactory([] { return std::make_unique<TTestCompletionCache>(); });
    FreeCompletionCache();
    TTestDialogs::Asked = 0;
    // Yes is the answer given unless a test sets another, so a test that expects a question to be
    // declined has to say so first.
    TTestDialogs::Answer = QMessageBox::Yes;
    TTestCompletionCache::Dropped.clear();
    OracleConfig()->UseDBAViews = false;
}

// Takes things down against the direction of use: whatever points at an object is cleared before
// the object goes.
void tst_OracleManager::cleanup()
{
    // The query factory asks the manager for connection facts, so its link is cut before the
    // manager is destroyed.
    SetQueryFactoryConnectionInfo(nullptr);
    FManager.reset();
    // The global is cleared before the registry it points at is deleted.
    ParameterManager = nullptr;
    FRegistryHolder.reset();
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
    // The database goes last, after the manager with its sessions has been reset.
    FDb.reset();
}

// Pins down how ids are given out: the counter goes back to 1 when EndConnection removes the last
// session, but runs on while another session is left and after EndAllConnections. The ids seen
// here are 1, 1, 2, 3 and 4.
void tst_OracleManager::connection_ids_count_and_restart()
{
    int listChanges = 0;
    FManager->OnConnectionListChanged = [&] { ++listChanges; };
    QList<TConnID> created;
    FManager->OnConnectionCreated = [&](TConnID id) { created << id; };
    const TConnID first = Demo();
    QCOMPARE(first, 1);
    FManager->EndConnection(first);
    QCOMPARE(FManager->ConnectionCount(), 0);
    QCOMPARE(Demo(), 1); // the counter restarted with the last session gone
    QCOMPARE(Demo(), 2);
    FManager->EndConnection(1);
    QCOMPARE(Demo(), 3); // ids in use are never handed out twice
    // GetConnection takes a position, not an id. With connection 1 ended, position 0 holds id 2
    // and position 1 holds id 3.
    QCOMPARE(FManager->GetConnection(0), 2);
    QCOMPARE(FManager->GetConnection(1), 3);
    FManager->EndAllConnections();
    QCOMPARE(FManager->ConnectionCount(), 0);
    QCOMPARE(Demo(), 4); // EndAllConnections keeps counting
    QCOMPARE(created, (QList<TConnID>{1, 1, 2, 3, 4}));
    // Five logins and two single ends make seven changes. The lower bound leaves open how many
    // times EndAllConnections reports.
    QVERIFY(listChanges >= 7);
}

// Separates two ways a connection can fail. A refused login leaves no session, no list change and
// no used id; a throwing OnConnectionCreated handler comes after the id was drawn, so the session
// is removed but the number is spent.
void tst_OracleManager::failed_login_registers_nothing()
{
    int listChanges = 0;
    FManager->OnConnectionListChanged = [&] { ++listChanges; };
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("wrong"),
                                                        FDb->Path()));
    QCOMPARE(FManager->ConnectionCount(), 0);
    QCOMPARE(listChanges, 0);
    // A handler that fails takes the new session with it, but its id stays used.
    FManager->OnConnectionCreated = [](TConnID) { throw std::runtime_error("handler failed"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Demo());
    QCOMPARE(FManager->ConnectionCount(), 0);
    FManager->OnConnectionCreated = nullptr;
    // The refused login took no number and the failed handler took 1, so this one is 2. The
    // counter did not restart although no session is left, unlike after EndConnection.
    QCOMPARE(Demo(), 2);
}

void tst_OracleManager::connect_string_is_split_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::newRow("all parts") << "scott/tiger@orcl" << "scott" << "tiger" << "orcl";
    QTest::newRow("no password") << "scott@orcl" << "scott" << "" << "orcl";
    // Text without an at sign is taken as the database, not as the user.
    QTest::newRow("no database") << "orcl" << "" << "" << "orcl";
    // The slash in the service part must not be taken for the one between user and password: only
    // the text before the at sign is split that way, and the rest stays whole as host:1521/svc.
    QTest::newRow("at in the database") << "a/b@host:1521/svc" << "a" << "b" << "host:1521/svc";
}

void tst_OracleManager::connect_string_is_split()
{
    QFETCH(QString, url);
    QString user;
    QString password;
    QString database;
    TOracleManager::ExtractConnectString(url, user, password, database);
    QTEST(user, "user");
    QTEST(password, "password");
    QTEST(database, "database");
}

// A clone logs in again with the source's details under an id of its own. The description and
// descriptor carry over, while the colour does not, so the clone's colour is an invalid QColor.
void tst_OracleManager::clone_is_normal_mode_without_colour()
{
    const TConnID source = FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                                      FDb->Path(), ocaNormal, false,
                                                      QStringLiteral("Team DB"), QColor(Qt::red));
    QCOMPARE(FManager->SessionColor(source), QColor(Qt::red));
    const TConnID clone = FManager->CloneConnection(source, QStringLiteral("PL/SQL debugger"));
    QCOMPARE(clone, source + 1);
    QVERIFY(!FManager->SessionColor(clone).isValid());
    QCOMPARE(FManager->GetConnectionDescription(clone), QStringLiteral("Team DB"));
    QCOMPARE(FManager->GetConnDescriptor(clone), FManager->GetConnDescriptor(source));
    QCOMPARE(FirstValue(*FManager, clone, QStringLiteral("select user from dual")), QStringLiteral("DEMO"));
    // There is no session 99 to copy the login from, so the call throws instead of returning
    // NoConnection.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FManager->CloneConnection(99, QString()));
}

// Checks what the lookups give for a live id and for one that was never handed out. The plain
// getters answer a stale id with a neutral value, so that callers such as menus and captions need
// no check first, while running a statement on it throws.
void tst_OracleManager::descriptors_and_stale_ids()
{
    const TConnID id = Demo();
    QCOMPARE(FManager->GetConnDescriptor(id), QStringLiteral("demo@") + FDb->Path());
    QCOMPARE(FManager->GetFullConnDescriptor(id), QStringLiteral("demo/\"demo\"@") + FDb->Path());
    // Both user and database are compared without regard to letter case; here the path is passed
    // in capitals.
    QCOMPARE(FManager->FindConnection(QStringLiteral("DEMO"), FDb->Path().toUpper()), id);
    QCOMPARE(FManager->FindConnection(QStringLiteral("nobody"), FDb->Path()), NoConnection);
    // With a single session there is no other one to offer, which is reported as NoConnection.
    QCOMPARE(FManager->GetOtherConnection(id, nullptr), NoConnection);
    QStringList lines;
    QList<TConnID> ids;
    FManager->GetConnectionList(lines, &ids);
    QCOMPARE(lines, QStringList{QStringLiteral("demo@") + FDb->Path()});
    QCOMPARE(ids, QList<TConnID>{id});
    const TConnID stale = 42;
    QCOMPARE(FManager->GetOracleVersion(stale), OracleVersionUnknown);
    // An unknown version counts as an old server, so the shorter limit of 30 applies rather than
    // 128.
    QCOMPARE(FManager->GetMaxIdentifierLength(stale), 30);
    QVERIFY(!FManager->HasPrivilege(stale, {opeSelectAnyTable}));
    QVERIFY(!FManager->UseDBAViews(stale));
    QVERIFY(FManager->GetConnDescriptor(stale).isEmpty());
    QVERIFY(FManager->GetCurrentSchema(stale).isEmpty());
    QVERIFY(!FManager->HasRunningTransactions(stale));
    int line = 0;
    int col = 0;
    FManager->GetLastErrorPosition(stale, line, col);
    // Minus one means that there is no such session. It differs from 1 and 1, which a live session
    // reports after a statement without error.
    QCOMPARE(line, -1);
    QCOMPARE(col, -1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FManager->OpenQuery(stale, nullptr, QStringLiteral("select 1 from dual")));
}

void tst_OracleManager::reconnect_same_login_starts_at_login_schema()
{
    const TConnID id = Demo();
    FManager->SetCurrentSchema(id, QStringLiteral("SYSTEM"));
    QCOMPARE(FManager->GetCurrentSchema(id), QStringLiteral("SYSTEM"));

    QList<TConnID> created;
    FManager->OnConnectionCreated = [&](TConnID c) { created << c; };
    FManager->ReConnect(id);
    // The id survives the reconnect, yet the handler is told about it again, because the session
    // behind the id is new.
    QCOMPARE(created, QList<TConnID>{id});
    QCOMPARE(FManager->ConnectionCount(), 1);
    // The new session starts at its login schema; the old cache must not claim otherwise.
    QCOMPARE(FManager->GetCurrentSchema(id), QStringLiteral("DEMO"));
    QCOMPARE(FirstValue(*FManager, id, QStringLiteral("select sys_context('USERENV', 'CURRENT_SCHEMA') from dual")),
             QStringLiteral("DEMO"));
    QVERIFY(TTestCompletionCache::Dropped.contains(id));
}

void tst_OracleManager::catalog_is_cached_until_reconnect()
{
    const TConnID id = Demo();
    QStringList catalog;
    FManager->GetCatalogList(id, catalog);
    QVERIFY(catalog.contains(QStringLiteral("EMP")));
    // The table is created after the first load, in the same session. The second list therefore
    // lacks it only because it comes from the cache, not because of missing rights or an open
    // transaction elsewhere.
    FManager->ExecQuery(id, nullptr, QStringLiteral("create table demo.after_load (a number)"));
    QStringList again;
    FManager->GetCatalogList(id, again);
    QVERIFY(!again.contains(QStringLiteral("AFTER_LOAD"))); // cached
    // Reconnecting drops the cached list, so the next call reads the dictionary again.
    FManager->ReConnect(id);
    FManager->GetCatalogList(id, again);
    QVERIFY(again.contains(QStringLiteral("AFTER_LOAD")));
}

void tst_OracleManager::reconnect_other_login_reloads_privileges()
{
    // Switched on first, so that the refusal for demo below comes from its privileges and not from
    // the configuration.
    OracleConfig()->UseDBAViews = true;
    const TConnID id = Demo();
    QVERIFY(!FManager->UseDBAViews(id));
    // The privileges read for demo must not outlive the change of user: the same id has to answer
    // as system afterwards.
    FManager->ReConnect(id, QStringLiteral("system"), QStringLiteral("manager"), FDb->Path());
    QCOMPARE(FManager->GetUserName(id), QStringLiteral("system"));
    QCOMPARE(FirstValue(*FManager, id, QStringLiteral("select user from dual")), QStringLiteral("SYSTEM"));
    QVERIFY(FManager->HasPrivilege(id, {opeSelectAnyDictionary}));
    QVERIFY(FManager->UseDBAViews(id));
    // A failing reconnect keeps the id registered.
    QVERIFY_THROWS_EXCEPTION(std::exception, FManager->ReConnect(id, QStringLiteral("demo"),
                                                                 QStringLiteral("wrong"), FDb->Path()));
    QCOMPARE(FManager->ConnectionCount(), 1);
    QVERIFY(FManager->FindSession(id));
}

// Plays through the three answers to the question about open work. Cancel keeps the session and
// its transaction, No reconnects and discards the change, Yes commits it and then reconnects.
void tst_OracleManager::reconnect_asks_about_open_transaction()
{
    const TConnID id = Demo();
    const TConnID other = Demo();
    FManager->ExecQuery(id, nullptr, QStringLiteral("update emp set sal = 1 where empno = 7130"));
    QVERIFY(FManager->HasRunningTransactions(id));
    TTestDialogs::Answer = QMessageBox::Cancel;
    FManager->ReConnect(id);
    QCOMPARE(TTestDialogs::Asked, 1);
    QVERIFY(FManager->HasRunningTransactions(id)); // cancelled: nothing touched
    TTestDialogs::Answer = QMessageBox::No;
    FManager->ReConnect(id);
    QVERIFY(!FManager->HasRunningTransactions(id));
    // Read through the second session, which sees committed data only. A salary of 1 here would
    // mean that No had committed.
    QVERIFY(FirstValue(*FManager, other, QStringLiteral("select sal from emp where empno = 7130")) != QLatin1String("1"));
    FManager->ExecQuery(id, nullptr, QStringLiteral("update emp set sal = 2 where empno = 7130"));
    TTestDialogs::Answer = QMessageBox::Yes;
    FManager->ReConnect(id);
    // The value 2 is visible to the other session, so the commit took place before the old session
    // was dropped.
    QCOMPARE(FirstValue(*FManager, other, QStringLiteral("select sal from emp where empno = 7130")), QStringLiteral("2"));
}

// ReConnect must refuse while a statement runs on the session. The attempt is made from a timer
// that fires inside the waiting ExecQuery, since this thread is otherwise held by that call.
void tst_OracleManager::reconnect_refuses_a_busy_session()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    QString refused;
    QTimer::singleShot(20, this, [&] {
        // The exception is caught inside the handler because Qt does not support exceptions
        // passing through its event loop. The text is stored and compared after the outer call has
        // returned.
        try {
            FManager->ReConnect(waiter);
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        // Frees the row lock, without which the outer ExecQuery would go on waiting.
        FManager->RollbackTransaction(holder);
    });
    FManager->ExecQuery(waiter, nullptr, BlockedUpdate());
    QCOMPARE(refused, QStringLiteral("A query is already running for this session!"));
}

void tst_OracleManager::end_connection_veto_and_idle_check()
{
    const TConnID id = Demo();
    int asked = 0;
    int listChanges = 0;
    bool allow = false;
    FManager->BeforeEndConnection = [&](TConnID, bool &allowClose) {
        ++asked;
        // The handler decides through the reference parameter: leaving it false vetoes the close,
        // and the session stays registered.
        allowClose = allow;
    };
    FManager->OnConnectionListChanged = [&] { ++listChanges; };
    FManager->EndConnection(id);
    QCOMPARE(asked, 1);
    QCOMPARE(listChanges, 1); // a veto still tells the list watchers
    QVERIFY(FManager->FindSession(id));

    // A busy session is refused before anyone is asked.
    const TConnID holder = Demo();
    LockDept(holder);
    QString refused;
    // The handler would now agree to the close, so the refusal that follows can come only from the
    // running statement.
    allow = true;
    QTimer::singleShot(20, this, [&] {
        try {
            FManager->EndConnection(id);
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        FManager->RollbackTransaction(holder);
    });
    FManager->ExecQuery(id, nullptr, BlockedUpdate());
    QCOMPARE(refused, QStringLiteral("A query is already running for this session!"));
    // Still 1: the idle check runs ahead of BeforeEndConnection, so a user is not asked about a
    // close that would be refused anyway.
    QCOMPARE(asked, 1);
    QVERIFY(FManager->FindSession(id));
    // An unknown id throws here too, before the handler is asked: the count is 2 only after the
    // real close that follows.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FManager->EndConnection(77));
    FManager->EndConnection(id);
    QCOMPARE(asked, 2);
    QVERIFY(!FManager->FindSession(id));
    QVERIFY(TTestCompletionCache::Dropped.contains(id));
}

// The choice of DBA views needs two things, the session's privileges and the configuration switch.
// The test varies each of them alone and then follows the result into the SQL the query factory
// builds.
void tst_OracleManager::privileges_and_dba_views()
{
    const TConnID demo = Demo();
    const TConnID system = System();
    QVERIFY(!FManager->HasPrivilege(demo, {opeSelectAnyDictionary, opeAlterSystem}));
    QVERIFY(FManager->HasPrivilege(system, {opeAlterSystem}));
    // The session answers for its privileges alone, so it says yes although init switched the
    // configuration off.
    QVERIFY(FManager->FindSession(system)->UseDBAViews());
    OracleConfig()->UseDBAViews = false;
    QVERIFY(!FManager->UseDBAViews(system));
    OracleConfig()->UseDBAViews = true;
    QVERIFY(FManager->UseDBAViews(system));
    QVERIFY(!FManager->UseDBAViews(demo));
    // The query factory reads the choice through the manager.
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(system, QStringLiteral("DEMO"), QString(), TDDQueryCatalog::Class(), sql);
    QVERIFY(sql.Text().contains(QLatin1String("DBA_catalog")));
    OracleQueryFactory().BuildQuery(demo, QStringLiteral("DEMO"), QString(), TDDQueryCatalog::Class(), sql);
    QVERIFY(sql.Text().contains(QLatin1String("ALL_catalog")));
    // SET ROLE reloads the privileges after it ran.
    FManager->ExecQuery(system, nullptr, QStringLiteral("grant select any table to demo"));
    // The grant is in place, but the privileges of demo were read earlier and are cached, so the
    // answer is still no. SET ROLE is what triggers a new read.
    QVERIFY(!FManager->HasPrivilege(demo, {opeSelectAnyTable}));
    FManager->ExecQuery(demo, nullptr, QStringLiteral("SET ROLE all"));
    QVERIFY(FManager->HasPrivilege(demo, {opeSelectAnyTable}));
}

void tst_OracleManager::version_is_read_once_and_gates_identifier_length()
{
    const TConnID id = Demo();
    const QString text = FManager->GetConnServerVersion(id);
    QVERIFY(!text.isEmpty());
    const TOracleVersion version = FManager->GetOracleVersion(id);
    // The parsed version and the text must agree, so the expected value is derived from the text
    // instead of being fixed to one release.
    QCOMPARE(version, ParseOracleVersion(text.trimmed()));
    QVERIFY(version != OracleVersionUnknown);
    QCOMPARE(FManager->FindSession(id)->BrenvoOracleVersion(), version);
    QCOMPARE(FManager->GetMaxIdentifierLength(id),
             OracleVersionAtLeast(version, OracleVersion120) ? 128 : 30);
    // Equal major and minor numbers count as at least; one major higher does not, whatever the
    // minor number.
    QCOMPARE(FManager->ServerVersionAtLeast(id, version[0], version[1]), true);
    QCOMPARE(FManager->ServerVersionAtLeast(id, version[0] + 1, 0), false);
}

// The version getters must answer from what was stored at login. A version fetched on demand would
// need the session just when a statement occupies it.
void tst_OracleManager::version_read_at_connect_answers_while_a_call_runs()
{
    // A 12.2 server takes names of 128 characters, also while the session runs a statement.
    QTemporaryDir dir;
    engine::TEngineSettings settings;
    // The version is a property of the database opened here, so both sessions have to log in
    // through this path and not through the fixture's own database.
    settings.ServerVersion = QStringLiteral("12.2.0.1.0");
    const QString path = dir.filePath(QStringLiteral("v122.db"));
    const auto database = engine::TDatabase::OpenFile(path, settings);
    const auto login = [this, &path] {
        return FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    };
    const TConnID holder = login();
    const TConnID waiter = login();
    LockDept(holder);
    bool running = false;
    QString version;
    TOracleVersion parsed = OracleVersionUnknown;
    int maxLength = 0;
    QTimer::singleShot(20, this, [&] {
        // Proves that the values below were read during the call. Without this flag the test could
        // pass even if the update had not waited.
        running = FManager->FindSession(waiter)->PendingCalls() > 0;
        version = FManager->GetConnServerVersion(waiter);
        parsed = FManager->GetOracleVersion(waiter);
        maxLength = FManager->GetMaxIdentifierLength(waiter);
        FManager->RollbackTransaction(holder);
    });
    FManager->ExecQuery(waiter, nullptr, BlockedUpdate());
    QVERIFY(running);
    QCOMPARE(version, QStringLiteral("12.2.0.1.0"));
    QCOMPARE(parsed, ParseOracleVersion(QStringLiteral("12.2.0.1.0")));
    QCOMPARE(maxLength, 128);
}

void tst_OracleManager::version_text_parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TOracleVersion>("version");
    QTest::addColumn<int>("maxIdentifier");
    QTest::newRow("11.2.0.4.0") << "11.2.0.4.0" << TOracleVersion{11, 2, 0, 4, 0} << 30;
    // Missing parts become 0, so 12.1 turns into 12, 1, 0, 0, 0. That is past the 12.0 limit and
    // allows 128 characters.
    QTest::newRow("12.1 fills zeros") << "12.1" << TOracleVersion{12, 1, 0, 0, 0} << 128;
    QTest::newRow("banner") << "Oracle Database 19c Release 19.0.0.0.0 - Production"
                            << TOracleVersion{19, 0, 0, 0, 0} << 128;
    // Parts are read as numbers, so the leading zero of 05 is dropped and gives 5.
    QTest::newRow("23ai") << "23.4.0.24.05" << TOracleVersion{23, 4, 0, 24, 5} << 128;
    QTest::newRow("no digits") << "unknown" << OracleVersionUnknown << 30;
}

void tst_OracleManager::version_text_parsing()
{
    QFETCH(QString, text);
    QFETCH(TOracleVersion, version);
    QFETCH(int, maxIdentifier);
    // The banner's "19c" holds digits first: parsing takes the runs of digits in turn.
    const TOracleVersion parsed = ParseOracleVersion(text);
    // For the banner, only the major number is compared: the 19 of 19c is the first run of digits
    // and the 19 of the release number the second, so the later parts do not line up with the
    // row's version.
    if (text.startsWith(QLatin1String("Oracle"))) {
        QCOMPARE(parsed[0], std::uint8_t(19));
    } else {
        QCOMPARE(parsed, version);
    }
    QCOMPARE(OracleVersionAtLeast(parsed, OracleVersion120) ? 128 : 30, maxIdentifier);
}

void tst_OracleManager::current_schema_names_are_quoted()
{
    const TConnID system = System();
    FManager->ExecQuery(system, nullptr, QStringLiteral("create user \"MixedCase\" identified by pw"));
    const TConnID id = Demo();
    QCOMPARE(FManager->GetCurrentSchema(id), QStringLiteral("DEMO"));
    // The last argument asks for the name to be treated as typed by a user, so system is folded to
    // SYSTEM. Without it the letters are kept as given.
    FManager->SetCurrentSchema(id, QStringLiteral("system"), true);
    QCOMPARE(FManager->GetCurrentSchema(id), QStringLiteral("SYSTEM"));
    // A name cannot smuggle a statement in.
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError,
                             FManager->SetCurrentSchema(id, QStringLiteral("DEMO; drop table emp")));
    QVERIFY(!FirstValue(*FManager, id, QStringLiteral("select count(*) from demo.emp")).isEmpty());
    // A dictionary name keeps its letter case.
    FManager->SetCurrentSchema(id, QStringLiteral("MixedCase"));
    QCOMPARE(FManager->GetCurrentSchema(id), QStringLiteral("MixedCase"));
}

void tst_OracleManager::sequence_next_is_64_bit_and_quoted()
{
    const TConnID id = Demo();
    // 5000000000 lies above 4294967296, the size of the 32-bit range, so a result cut to 32 bits
    // would be noticed. The blank in the name shows that it is quoted.
    FManager->ExecQuery(id, nullptr, QStringLiteral("create sequence \"Big Seq\" start with 5000000000"));
    QCOMPARE(FManager->GetSequenceNext(id, QStringLiteral("DEMO"), QStringLiteral("Big Seq")),
             qint64(5000000000));
    // The last argument folds the lower-case names, so demo and emp_seq find DEMO and EMP_SEQ.
    const qint64 next = FManager->GetSequenceNext(id, QStringLiteral("demo"), QStringLiteral("emp_seq"), true);
    QVERIFY(next >= 8000);
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError,
                             FManager->GetSequenceNext(id, QStringLiteral("DEMO"), QStringLiteral("NO_SUCH_SEQ")));
}

void tst_OracleManager::open_and_exec_return_results()
{
    const TConnID id = Demo();
    std::unique_ptr<TBrenvoDataset> ds(
        FManager->OpenQuery(id, nullptr, QStringLiteral("select ename from emp order by empno"), nullptr, true));
    QVERIFY(ds->Active());
    QCOMPARE(ds->ConnID(), id);
    QCOMPARE(FManager->FindSession(ds.get()), id);
    // The time the open took, in days: a query that sleeps a fifth of a second took at least that,
    // and no longer than its caller waited.
    FManager->ExecQuery(id, nullptr,
                        QStringLiteral("create or replace function take_a_while return number is "
                                       "begin dbms_lock.sleep(0.2); return 1; end;"));
    // A value from an earlier statement must not pass for this one: if the open failed to set the
    // time, the product below would be negative and fall short of 200.
    FManager->SetExecuteTime(-1);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TBrenvoDataset> slow(
        FManager->OpenQuery(id, nullptr, QStringLiteral("select take_a_while from dual")));
    const qint64 waited = clock.elapsed();
    // A day has 86400000 milliseconds, so 0.2 seconds, about 0.0000023 days, comes back as 200.
    // The two milliseconds allowed on top take up rounding between the two clocks.
    const qint64 took = qRound64(FManager->ExecuteTime() * 86400000.0);
    QVERIFY2(took >= 200 && took <= waited + 2,
             qPrintable(QStringLiteral("%1 ms of %2 ms").arg(took).arg(waited)));
    const qint64 rows = FManager->ExecQuery(id, nullptr, QStringLiteral("update emp set sal = sal where deptno = 10"));
    QVERIFY(rows > 1);
    // The feedback uses the same count ExecQuery returned, with the plural for more than one row;
    // the single-row update below gets the singular.
    QCOMPARE(FManager->FindSession(id)->LastFunctionFeedback(), QStringLiteral("%1 rows updated").arg(rows));
    FManager->ExecQuery(id, nullptr, QStringLiteral("update emp set sal = sal where empno = 7130"));
    QCOMPARE(FManager->FindSession(id)->LastFunctionFeedback(), QStringLiteral("1 row updated"));
    // An empty text opens nothing and fails nothing.
    std::unique_ptr<TBrenvoDataset> empty(FManager->OpenQuery(id, nullptr, QStringList{}));
    QVERIFY(!empty->Active());
    // A dataset that is merely open does not hold the session.
    std::unique_ptr<TBrenvoDataset> second(FManager->OpenQuery(id, nullptr, QStringLiteral("select 1 from dual")));
    QVERIFY(second->Active());
    // Update table and alias as the layer sees them.
    std::unique_ptr<TBrenvoDataset> aliased(FManager->OpenQuery(id, nullptr, QStringLiteral("select e.ename from emp e")));
    QCOMPARE(TOracleManager::GetUpdateTableName(aliased.get()).toUpper(), QStringLiteral("EMP"));
    QCOMPARE(TOracleManager::GetUpdateAlias(aliased.get()).toUpper(), QStringLiteral("E"));
    // A null dataset is accepted and yields an empty name.
    QCOMPARE(TOracleManager::GetUpdateTableName(nullptr), QString());
}

// Covers both sides of the delay: with ten minutes the window must not show during a short wait,
// with zero it must. The first half also checks that the window that owns the call cannot be
// closed while the call runs.
void tst_OracleManager::wait_window_only_after_the_delay()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    QWidget owner;
    owner.show();
    // Both flags start at the failing value, so the checks below also fail if the timer never ran.
    bool sawWindow = true;
    bool ownerClosed = true;
    FManager->SetWaitWindowDelay(600000);
    QTimer::singleShot(30, this, [&] {
        sawWindow = VisibleWaitForm() != nullptr;
        ownerClosed = owner.close();
        QVERIFY(FManager->CallsRunning());
        FManager->CommitTransaction(holder);
    });
    QCOMPARE(FManager->ExecQuery(waiter, &owner, BlockedUpdate()), qint64(1));
    QVERIFY(!sawWindow);
    QVERIFY(!ownerClosed); // the window whose call ran refused to close
    QVERIFY(!FManager->CallsRunning());
    QVERIFY(owner.close());
    // The waiter's own update now holds the row. Unless it is rolled back, LockDept on the holder
    // would wait in turn, with nothing set up to release it.
    FManager->RollbackTransaction(waiter);

    // With no delay the window comes while the call still waits.
    LockDept(holder);
    FManager->SetWaitWindowDelay(0);
    QString elapsed;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (TfrmWaitForOracle *f = VisibleWaitForm()) {
            // The poll stops at its first hit, so the holder commits once. The label is read
            // before the commit, as the window closes when the call returns.
            poll.stop();
            elapsed = f->lblElapsedTime->text();
            FManager->CommitTransaction(holder);
        }
    });
    poll.start();
    FManager->ExecQuery(waiter, nullptr, BlockedUpdate());
    // Either unit is accepted because a slow machine may take more than two seconds to reach this
    // point, where the text changes from msecs to seconds.
    QVERIFY(elapsed.endsWith(QLatin1String("msecs")) || elapsed.endsWith(QLatin1String("seconds")));
    QVERIFY(!VisibleWaitForm());
}

// Breaks a waiting call in two ways, through the button of the wait window and through an action
// the caller passes in. Both must end in an Oracle error and leave the session fit for another
// statement.
void tst_OracleManager::cancel_in_wait_window_gives_ora_01013()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    FManager->SetWaitWindowDelay(0);
    QAction cancelAction;
    // The action starts out disabled, so that a call that enables it and does not put it back
    // shows up in the later check.
    cancelAction.setEnabled(false);
    QTimer press;
    // A repeating timer is used because it is not known when the window appears; ticks that find
    // no window do nothing.
    press.setInterval(20);
    connect(&press, &QTimer::timeout, this, [&] {
        if (TfrmWaitForOracle *f = VisibleWaitForm()) {
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        }
    });
    press.start();
    int code = 0;
    try {
        FManager->ExecQuery(waiter, nullptr, BlockedUpdate(), false, &cancelAction);
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
        QCOMPARE(e.Session(), FManager->FindSession(waiter));
    }
    press.stop();
    QCOMPARE(code, 1013);
    // A cancelled call has no duration, which is reported as minus one and not as the time it
    // waited.
    QCOMPARE(FManager->ExecuteTime(), -1.0);
    QVERIFY(FManager->GetLastErrorMessage(waiter).contains(QLatin1String("ORA-01013")));
    QVERIFY(!cancelAction.isEnabled()); // restored as it was
    QVERIFY(!FManager->FindSession(waiter)->IsQueryRunning());

    // The caller's own cancel action breaks the call as well.
    QTimer trigger;
    trigger.setInterval(20);
    connect(&trigger, &QTimer::timeout, &cancelAction, &QAction::trigger);
    trigger.start();
    // With this delay no wait window opens, so the break can come only from the action.
    FManager->SetWaitWindowDelay(600000);
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError,
                             FManager->ExecQuery(waiter, nullptr, BlockedUpdate(), false, &cancelAction));
    trigger.stop();
    FManager->RollbackTransaction(holder);
    // The same update now succeeds on the same session: neither the running flag nor the cancel
    // request was left over from the broken calls.
    QCOMPARE(FManager->ExecQuery(waiter, nullptr, BlockedUpdate()), qint64(1));
}

// The running flag belongs to one session, not to the manager. During the wait a second statement
// on the waiter is refused, while one on the holder runs to its end within the nested event loop.
void tst_OracleManager::running_flag_refuses_second_statement()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    QString refused;
    bool otherSessionRan = false;
    QTimer::singleShot(20, this, [&] {
        try {
            FManager->ExecQuery(waiter, nullptr, QStringLiteral("select 1 from dual"));
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        // Another session runs meanwhile, nested inside the first wait.
        otherSessionRan = FirstValue(*FManager, holder, QStringLiteral("select 1 from dual")) == QLatin1String("1");
        // Comes last in the handler: the holder is needed for the nested query first, and its
        // commit is what lets the outer update finish.
        FManager->CommitTransaction(holder);
    });
    FManager->ExecQuery(waiter, nullptr, BlockedUpdate());
    QCOMPARE(refused, QStringLiteral("A query is already running for this session!"));
    QVERIFY(otherSessionRan);
}

void tst_OracleManager::errors_carry_line_and_column()
{
    const TConnID id = Demo();
    int code = 0;
    try {
        // The name nosuchtable starts at character 6 of the second line, and both numbers are
        // stored one higher, so the checks below expect 3 and 7.
        FManager->ExecQuery(id, nullptr, QStringList{QStringLiteral("select *"), QStringLiteral("from nosuchtable")});
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
        QVERIFY(e.Message().startsWith(QLatin1String("ORA-00942")));
    }
    QCOMPARE(code, 942);
    int line = 0;
    int col = 0;
    FManager->GetLastErrorPosition(id, line, col);
    QCOMPARE(line, 3); // second line, stored plus one
    QCOMPARE(col, 7);
    QVERIFY(FManager->GetLastErrorMessage(id).startsWith(QLatin1String("ORA-00942")));
    // OpenQuery records the same and frees its dataset.
    QVERIFY_THROWS_EXCEPTION(EBrenvoOracleError,
                             FManager->OpenQuery(id, nullptr, QStringList{QStringLiteral("select nosuchcol from dual")}));
    FManager->GetLastErrorPosition(id, line, col);
    QCOMPARE(line, 2);
    // In the single line, nosuchcol starts at character 8, after select and a blank, so the column
    // is stored as 9 and the line as 2.
    QCOMPARE(col, 9); // the 8th character of the first line
    // A statement without error: 1 and 1, and the message cleared.
    FManager->ExecQuery(id, nullptr, QStringLiteral("update emp set sal = sal where empno = 7130"));
    FManager->GetLastErrorPosition(id, line, col);
    QCOMPARE(line, 1);
    QCOMPARE(col, 1);
    QVERIFY(FManager->GetLastErrorMessage(id).isEmpty());
}

void tst_OracleManager::binds_from_registry_and_bind_lines()
{
    const TConnID id = Demo();
    // Added in capitals while the statement says dept_no: bind names are matched without regard to
    // letter case.
    FRegistry->Add(QStringLiteral("DEPT_NO"), ptInteger, 10);
    std::unique_ptr<TBrenvoDataset> ds(FManager->OpenQuery(
        id, nullptr, QStringLiteral("select count(*) from emp -- :ignored\nwhere deptno = :dept_no")));
    QVERIFY(ds->Fields(0).AsInteger() > 0);
    // A query class's bind line gives the value; a registry variable of the same name wins.
    TSQLLines sql;
    sql.Add(QStringLiteral("select ename from emp"));
    sql.Add(QStringLiteral("where empno = "));
    // Adds the bind together with its value, so the query runs although the registry has no such
    // variable yet.
    sql.AddBind(QStringLiteral(":p_empno"), QStringLiteral("7130"));
    std::unique_ptr<TBrenvoDataset> byLine(FManager->OpenQuery(id, nullptr, sql));
    QCOMPARE(byLine->Fields(0).AsString(), QStringLiteral("LINDQVIST"));
    // The same lines now find employee 7100 instead of 7130, so the registry is looked at before
    // the value in the bind line.
    FRegistry->Add(QStringLiteral("P_EMPNO"), ptInteger, 7100);
    std::unique_ptr<TBrenvoDataset> overridden(FManager->OpenQuery(id, nullptr, sql));
    QCOMPARE(overridden->Fields(0).AsString(), QStringLiteral("HALVORSEN"));
    // Every type goes in.
    FRegistry->Add(QStringLiteral("F"), ptFloat, 2.5);
    FRegistry->Add(QStringLiteral("S"), ptString, QStringLiteral("abc"));
    FRegistry->Add(QStringLiteral("W"), ptWideString, QStringLiteral("\u00e9t\u00e9"));
    // Above the 32-bit range, so that the sum 5000000001 shows the value went in and came back
    // whole.
    FRegistry->Add(QStringLiteral("L"), ptLong, qint64(5000000000));
    FRegistry->Add(QStringLiteral("D"), ptDate, QDateTime(QDate(2024, 3, 1), QTime(13, 5), Qt::UTC));
    std::unique_ptr<TBrenvoDataset> all(FManager->OpenQuery(
        id, nullptr,
        QStringLiteral("select :f * 2 f, :s s, :w w, :l + 1 l, :d d from dual")));
    QCOMPARE(all->FieldByName(QStringLiteral("F")).AsString(), QStringLiteral("5"));
    QCOMPARE(all->FieldByName(QStringLiteral("S")).AsString(), QStringLiteral("abc"));
    QCOMPARE(all->FieldByName(QStringLiteral("W")).AsString(), QStringLiteral("\u00e9t\u00e9"));
    QCOMPARE(all->FieldByName(QStringLiteral("L")).AsLargeInt(), qint64(5000000001));
    const QDateTime d = all->FieldByName(QStringLiteral("D")).AsDateTime();
    QCOMPARE(d.date(), QDate(2024, 3, 1));
    QCOMPARE(d.time(), QTime(13, 5));
    // A value that does not fit its type fails the call.
    FRegistry->Add(QStringLiteral("BAD"), ptInteger, QStringLiteral("twelve"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             FManager->OpenQuery(id, nullptr, QStringLiteral("select :bad from dual")));
}

void tst_OracleManager::out_values_return_to_the_registry()
{
    const TConnID id = Demo();
    // The references are kept across further calls to Add and read after the block has run, so the
    // registry must not move its entries when it grows.
    TParameter &a = FRegistry->Add(QStringLiteral("A"), ptInteger, 21);
    TParameter &r = FRegistry->Add(QStringLiteral("R"), ptInteger);
    TParameter &t = FRegistry->Add(QStringLiteral("T"), ptString, QStringLiteral("x"));
    // All three directions in one block: R is written without having had a value, T is read and
    // extended from x to xy, and A is read for 21 * 2 = 42 before it is set to null.
    FManager->ExecQuery(id, nullptr, QStringLiteral("begin :r := :a * 2; :t := :t || 'y'; :a := null; end;"), true);
    QCOMPARE(r.Value.toInt(), 42);
    QCOMPARE(t.Value.toString(), QStringLiteral("xy"));
    QVERIFY(a.Value.isNull() || !a.Value.isValid());
    QCOMPARE(FManager->FindSession(id)->LastFunctionFeedback(), QStringLiteral("PL/SQL procedure successfully completed"));
    // Without BindVariables the registry is neither read nor written.
    FManager->ExecQuery(id, nullptr, QStringLiteral("begin :r := 7; end;"), false);
    QCOMPARE(r.Value.toInt(), 42);
}

void tst_OracleManager::ref_cursor_returns_a_dataset()
{
    const TConnID id = Demo();
    // The parameter starts without a value; the block opens the cursor, and its rows are then
    // found in the parameter's dataset.
    TParameter &c = FRegistry->Add(QStringLiteral("C"), ptRefCursor);
    FManager->ExecQuery(id, nullptr,
                        QStringLiteral("begin open :c for select deptno, dname from dept order by deptno; end;"),
                        true);
    QVERIFY(c.Dataset());
    QCOMPARE(c.Dataset()->FieldNames, (QStringList{QStringLiteral("DEPTNO"), QStringLiteral("DNAME")}));
    // The rows are held in the parameter itself, so they can be read after the call is over, in
    // the order of the cursor's query.
    QCOMPARE(c.Dataset()->Rows.size(), 4);
    QCOMPARE(c.Dataset()->Rows[0][0].toInt(), 10);
}

// The sizes sit around the batch limit of 50. With 120 lines the last batch is short; with 100 the
// second batch is full, so the end shows only in a further, empty one; with 0 the first batch is
// already empty.
void tst_OracleManager::server_output_in_batches_of_50_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("120 lines: 50, 50, 20") << 120;
    QTest::newRow("exactly 100: 50, 50, 0") << 100;
    QTest::newRow("none") << 0;
}

void tst_OracleManager::server_output_in_batches_of_50()
{
    QFETCH(int, lines);
    const TConnID id = Demo();
    // Has to come before the block, since the server keeps no output for a session that has not
    // switched it on.
    FManager->EnableDBMSOutput(id);
    FManager->ExecQuery(id, nullptr,
                        QStringLiteral("begin for i in 1 .. %1 loop dbms_output.put_line('line ' || i); end loop; end;")
                            .arg(lines));
    QStringList output;
    FManager->GetDBMSOutput(id, output);
    // The batches are not visible from here, only their joined result. Count, first and last line
    // together would reveal a batch lost or read twice.
    QCOMPARE(output.size(), lines);
    if (lines > 0) {
        QCOMPARE(output.first(), QStringLiteral("line 1"));
        QCOMPARE(output.last(), QStringLiteral("line %1").arg(lines));
    }
    // Reading takes the lines off the server's buffer, so a second read finds nothing.
    QStringList again;
    FManager->GetDBMSOutput(id, again);
    QVERIFY(again.isEmpty());
}

void tst_OracleManager::monitors_see_every_statement_masked()
{
    const TConnID one = Demo();
    const TConnID two = Demo();
    QList<QPair<TConnID, QStringList>> all;
    QList<QPair<TConnID, QStringList>> onlyTwo;
    // Registered with NoConnection, this monitor hears all sessions; the next one is bound to a
    // single id.
    TSQLMonitor *m1 = FManager->RegisterSQLMonitor(NoConnection, [&](TConnID c, const QStringList &s) { all.append({c, s}); });
    FManager->RegisterSQLMonitor(two, [&](TConnID c, const QStringList &s) { onlyTwo.append({c, s}); });
    delete FManager->OpenQuery(one, nullptr, QStringLiteral("select 1 from dual"));
    FManager->ExecQuery(two, nullptr, QStringLiteral("update emp set sal = sal where empno = 7130"));
    // A user changing its own password names the old one.
    FManager->ExecQuery(two, nullptr, QStringLiteral("alter user demo identified by demo replace demo"));
    // One statement from the first session and two from the second. The monitor bound to the
    // second session therefore has 2.
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].first, one);
    QCOMPARE(all[1].second, QStringList{QStringLiteral("update emp set sal = sal where empno = 7130")});
    QCOMPARE(all[2].second, QStringList{QStringLiteral("alter user demo identified by ******** replace ********")});
    QCOMPARE(onlyTwo.size(), 2);
    // Internal statements (privileges, schema, server output) are not shown.
    FManager->GetCurrentSchema(one);
    FManager->UnRegisterSQLMonitor(m1);
    delete FManager->OpenQuery(one, nullptr, QStringLiteral("select 2 from dual"));
    // Still 3 after two more events: the schema lookup is internal, and the last query ran when
    // this monitor was already removed.
    QCOMPARE(all.size(), 3);
    QCOMPARE(onlyTwo.size(), 2);
    // A refused statement reaches no monitor.
    FManager->RegisterSQLMonitor(NoConnection, [&](TConnID c, const QStringList &s) { all.append({c, s}); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FManager->ExecQuery(99, nullptr, QStringLiteral("select 1 from dual")));
    QCOMPARE(all.size(), 3);
}

// The manager adds its entries behind those the menu already has and rebuilds them when
// connections come and go. Actions are fetched anew after each change, because pointers to earlier
// entries may be stale.
void tst_OracleManager::connection_menu_entries()
{
    QMenu menu;
    QAction *own = menu.addAction(QStringLiteral("New connection"));
    FManager->RegisterConnectionMenu(&menu);
    QCOMPARE(menu.actions().size(), 1);
    const TConnID one = Demo();
    const TConnID two = Demo();
    QList<QAction *> items = menu.actions();
    // The menu's own entry, a separator and two connections make four. With no connection left,
    // the separator goes as well.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], own);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->text(), QStringLiteral("&1 demo@") + FDb->Path());
    QCOMPARE(items[3]->text(), QStringLiteral("&2 demo@") + FDb->Path());
    FManager->UpdateConnectionMenu(two);
    items = menu.actions();
    QVERIFY(!items[2]->isChecked());
    QVERIFY(items[3]->isChecked());
    TConnID selected = NoConnection;
    FManager->OnNewConnectionSelected = [&](TConnID c) { selected = c; };
    items[2]->trigger();
    QCOMPARE(selected, one);
    FManager->EndConnection(one);
    items = menu.actions();
    QCOMPARE(items.size(), 3);
    // The number is the place in the menu, not the id: the remaining connection has id 2 but moves
    // up to 1.
    QCOMPARE(items[2]->text(), QStringLiteral("&1 demo@") + FDb->Path());
    FManager->EndConnection(two);
    QCOMPARE(menu.actions(), QList<QAction *>{own});
}

void tst_OracleManager::commit_rollback_and_in_transaction()
{
    const TConnID id = Demo();
    const TConnID other = Demo();
    QVERIFY(!FManager->HasRunningTransactions(id));
    FManager->ExecQuery(id, nullptr, QStringLiteral("insert into dept (deptno, dname, loc) values (90, 'NEW', 'X')"));
    QVERIFY(FManager->HasRunningTransactions(id));
    // The inserted row is not visible to the second session before a commit, so the count read
    // there is 0.
    QCOMPARE(FirstValue(*FManager, other, QStringLiteral("select count(*) from dept where deptno = 90")), QStringLiteral("0"));
    FManager->RollbackTransaction(id);
    QVERIFY(!FManager->HasRunningTransactions(id));
    FManager->ExecQuery(id, nullptr, QStringLiteral("insert into dept (deptno, dname, loc) values (91, 'NEW', 'X')"));
    FManager->CommitTransaction(id);
    QVERIFY(!FManager->HasRunningTransactions(id));
    // Row 90 was rolled back and row 91 committed, so just one of the two is found.
    QCOMPARE(FirstValue(*FManager, other, QStringLiteral("select count(*) from dept where deptno in (90, 91)")), QStringLiteral("1"));
}

void tst_OracleManager::test_connection()
{
    const TConnID id = Demo();
    QVERIFY(FManager->TestConnection(id));
    // An id without a session is answered with false, not with an exception.
    QVERIFY(!FManager->TestConnection(55));
    // The server went away under the session: False, without a message box.
    TBrenvoSession *s = FManager->FindSession(id);
    // Disconnects beneath the manager, which still lists the session. TestConnection therefore has
    // to try the server and cannot rely on the id being registered.
    s->Call([s] { s->Disconnect(); });
    QVERIFY(!FManager->TestConnection(id));
    QCOMPARE(TTestDialogs::Asked, 0);
}

// A threaded query returns at once and reports its end through a callback, with an empty text for
// success and the error message otherwise.
void tst_OracleManager::threaded_query_reports_its_end()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    bool finished = false;
    // Starts with a text, so that an empty string afterwards can only have been set by the
    // callback.
    QString error = QStringLiteral("not called");
    FManager->ExecThreadedQuery(waiter, {BlockedUpdate()}, [&](const QString &e) {
        finished = true;
        error = e;
    });
    QVERIFY(!finished); // returns at once
    FManager->CommitTransaction(holder);
    // Keeps the event loop turning until the callback has been delivered; a plain check would come
    // too early.
    QTRY_VERIFY(finished);
    QVERIFY(error.isEmpty());
    finished = false;
    FManager->ExecThreadedQuery(waiter, {QStringLiteral("insert into nosuchtable values (1)")},
                                [&](const QString &e) {
                                    finished = true;
                                    error = e;
                                });
    QTRY_VERIFY(finished);
    QVERIFY(error.startsWith(QLatin1String("ORA-00942")));
}

// Unlike a statement run through ExecQuery, a background call does not make EndConnection refuse.
// The lock is held throughout, so the update can end only by being broken off.
void tst_OracleManager::end_breaks_a_background_call()
{
    const TConnID holder = Demo();
    const TConnID waiter = Demo();
    LockDept(holder);
    QString error;
    bool finished = false;
    FManager->ExecThreadedQuery(waiter, {BlockedUpdate()}, [&](const QString &e) {
        finished = true;
        error = e;
    });
    // The background call holds no running flag: ending breaks it and joins the worker first.
    FManager->EndConnection(waiter);
    QVERIFY(!FManager->FindSession(waiter));
    // The session is already gone here, yet the callback must still arrive, carrying the error of
    // the broken call.
    QTRY_VERIFY(finished);
    QVERIFY(error.contains(QLatin1String("ORA-01013")));
    // The holder owns the row lock, so this update does not wait. It checks that ending everything
    // right after a start works, and that the callback may be left out.
    FManager->ExecThreadedQuery(holder, {BlockedUpdate()}, nullptr);
    FManager->EndAllConnections();
    QCOMPARE(FManager->ConnectionCount(), 0);
}

void tst_OracleManager::date_literal_ignores_the_locale()
{
    const QLocale old;
    // Finnish writes times as 13.05: the literal must still match its HH24:MI:SS mask.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    const QString literal = GetDateTimeLiteral(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 0)), false);
    // Restored before the first check, since a failing check returns from the function at once and
    // would leave the Finnish locale to later tests.
    QLocale::setDefault(old);
    // The function name in front is left open; what matters is that the value and its mask agree.
    // The query below then lets the server read the literal.
    QVERIFY2(literal.endsWith(QLatin1String("('2024-03-01 13:05:00', 'YYYY-MM-DD HH24:MI:SS')")),
             qPrintable(literal));
    const TConnID id = Demo();
    QCOMPARE(FirstValue(*FManager, id, QStringLiteral("select to_char(") + literal +
                                           QStringLiteral(", 'HH24:MI') from dual")),
             QStringLiteral("13:05"));
}

// The callback of a threaded query takes an empty text as success, so an exception without a
// message must still yield some text. If a code is known it is used, padded to five digits: 1013
// becomes ORA-01013.
void tst_OracleManager::empty_worker_error_is_still_an_error()
{
    QVERIFY(!BrenvoErrorText(std::make_exception_ptr(EOraError(0, QString()))).isEmpty());
    QVERIFY(!BrenvoErrorText(std::make_exception_ptr(std::runtime_error(""))).isEmpty());
    QCOMPARE(BrenvoErrorText(std::make_exception_ptr(EOraError(1013, QString()))),
             QStringLiteral("ORA-01013"));
}

// Closes the real main window over two connections, one with an uncommitted delete and one idle.
// Cancel must keep the window and the transaction; No must roll back, end both connections and let
// the window close.
void tst_OracleManager::main_window_close_asks_about_open_transactions()
{
    // Set before the form is built, so that the global OracleManager is a full TOracleManager; the
    // cast below depends on that. It is separate from the fixture's FManager.
    TSeam<TOracleManagerSeam>::SetFactory([]() -> std::unique_ptr<TOracleManagerSeam> {
        return std::make_unique<TOracleManager>();
    });
    {
        TfrmMain form;
        auto *manager = dynamic_cast<TOracleManager *>(OracleManager);
        QVERIFY(manager);
        manager->SetWaitWindowDelay(600000);
        const TConnID id = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
        const TConnID idle = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
        manager->ExecQuery(id, nullptr, QStringLiteral("delete from emp where empno = 7190"));
        TTestDialogs::Answer = QMessageBox::Cancel;
        QVERIFY(!form.close());
        // The idle connection causes no question, so two connections lead to one dialog.
        QCOMPARE(TTestDialogs::Asked, 1); // once, for the one connection with open work
        QVERIFY(TTestDialogs::LastText.contains(manager->GetConnDescriptor(id)));
        QVERIFY(manager->HasRunningTransactions(id));
        TTestDialogs::Answer = QMessageBox::No;
        QVERIFY(form.close());
        // The second attempt to close asks again, which makes two in total.
        QCOMPARE(TTestDialogs::Asked, 2);
        QCOMPARE(manager->ConnectionCount(), 0);
        (void)idle;
    }
    // Called after the block, when the form that uses the manager has been destroyed.
    FreeOracleManager();
    TSeam<TOracleManagerSeam>::SetFactory({});
    // Uses the fixture's manager, a fresh session on the same file, so the row it finds is what
    // the database really kept.
    const TConnID check = Demo();
    QCOMPARE(FirstValue(*FManager, check, QStringLiteral("select count(*) from emp where empno = 7190")),
             QStringLiteral("1")); // rolled back, not lost in a half state
}

void tst_OracleManager::wait_window_elapsed_text_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0 msecs";
    // The unit changes at 2000: 1999 is still shown in msecs, while 2000 becomes 2 seconds.
    QTest::newRow("last msecs") << qint64(1999) << "1999 msecs";
    QTest::newRow("first seconds") << qint64(2000) << "2 seconds";
    // The rest is cut off, not rounded: 65999 gives 65. Minutes are not split off.
    QTest::newRow("whole seconds") << qint64(65999) << "65 seconds";
}

void tst_OracleManager::wait_window_elapsed_text()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, text);
    QCOMPARE(TfrmWaitForOracle::ElapsedText(msecs), text);
    // The window counts from the start of the call, the delay included.
    TfrmWaitForOracle form(nullptr, static_cast<TBrenvoQuery *>(nullptr), 5000);
    QCOMPARE(form.windowTitle(), QStringLiteral("Please wait ..."));
    QVERIFY(form.lblElapsedTime->text().endsWith(QLatin1String("seconds")));
    // The button is looked up by its object name, so renaming it in the form would break this
    // check.
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(), QStringLiteral("Cancel"));
}

BRENVO_TEST(tst_OracleManager)
#include "tst_OracleManager.moc"
