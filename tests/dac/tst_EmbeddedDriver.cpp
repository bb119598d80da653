/*
 * Tests the path from a login to the embedded engine and back: how a server name or file path is
 * resolved, which error a failed login gives, and how statements, transactions, breaks and threads
 * behave on a live session. Three helpers carry much of the checking: one reads a query's first
 * column as text, one turns a failed connect into its error code, and one breaks a call running on
 * another thread. The list of registered database files is shared state, so init redirects the
 * settings and empties that list before each test.
 */
#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/EmbeddedDriver.h"
#include "dac/OraError.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"
#include "dac/OraServices.h"
#include "dac/OraSession.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTest>

#include <atomic>
#include <thread>

// Gives the first column of all rows, and an empty list when there are none, so comparing with
// QStringList{"1"} checks the row count and the value at once. It runs in the session passed in
// and therefore sees that session's uncommitted changes.
QStringList EmbeddedColumnTexts(TOraSession &session, const QString &sql)
{
    TOraQuery query;
    query.SetSession(&session);
    query.SetFetchAll(true);
    query.SetSQLText(sql);
    query.Open();
    QStringList texts;
    for (; !query.Eof(); query.Next()) {
        texts.append(query.Fields(0).AsString());
    }
    return texts;
}

namespace {

// Returns 0 after a successful login, but also when the exception carries no Oracle code. Callers
// that expect such a failure must check the message as well, which stays untouched on success.
int EmbeddedConnectError(TOraSession &session, QString *message = nullptr)
{
    try {
        session.Connect();
    } catch (const EOraError &e) {
        if (message) {
            *message = e.Message();
        }
        return e.ErrorCode();
    }
    return 0;
}

// Runs a call on another thread and breaks it from this one once it has started.
int EmbeddedBreakWhileRunning(TOraSession &session, const std::function<void()> &call)
{
    // -1 means the call is still running, 0 that it ended without an error, and another value is
    // the Oracle error that ended it. Both variables are atomic because two threads use them.
    std::atomic<int> code{-1};
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        try {
            call();
            code = 0;
        } catch (const EOraError &e) {
            code = e.ErrorCode();
        }
    });
    while (!started) {
        QThread::msleep(5);
    }
    // The flag is set just before the call, so this pause gives the call time to get into the
    // engine.
    QThread::msleep(300);
    // Keep breaking until the call has ended: the first break may come before it reached the
    // engine.
    for (int i = 0; i < 200 && code == -1; ++i) {
        // Up to 200 breaks, 25 ms apart, make about five seconds of trying; the loop stops as soon
        // as the worker has stored a code.
        session.BreakExec();
        QThread::msleep(25);
    }
    // The worker writes to locals of this function by reference, so it must have ended before the
    // function returns.
    worker.join();
    return code;
}

} // namespace

class tst_EmbeddedDriver : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The registered database files live in a settings file of this test alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
        // Drops what an earlier test registered; otherwise its names would turn up beside SANDBOX
        // in the service name list.
        TEmbeddedDatabases::SetRegisteredFiles({});
    }

    // Discover is given no place to look, yet one home remains and is the default. SANDBOX is the
    // sole service name because init has emptied the registered files.
    void the_engine_is_a_home_that_is_always_there()
    {
        TOraHomes homes;
        homes.Discover(TOraHomeSources{QString(), QString(), QString()});
        QCOMPARE(homes.Count(), 1);
        QCOMPARE(homes.DefaultHome()->Name, QString("Embedded"));
        QCOMPARE(TOraDrivers::EmbeddedServiceNames(), QStringList{"SANDBOX"});
    }

    void a_login_reaches_the_engine_and_runs_statements()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        QVERIFY(session->Connected());
        QCOMPARE(session->ServerVersion(), QString("19.3.0.0.0"));
        QCOMPARE(EmbeddedColumnTexts(*session, "select user from dual"), QStringList{"DEMO"});
        QCOMPARE(EmbeddedColumnTexts(*session, "select dname from dept order by deptno").size(), 4);
        session->Disconnect();
        QVERIFY(!session->Connected());
        // The version is asked from a live connection, so after Disconnect the call throws instead
        // of returning the earlier value.
        QVERIFY_THROWS_EXCEPTION(EOraError, session->ServerVersion());
    }

    // Qt Test pairs this with the test of the same name without _data and runs that test once per
    // row. QFETCH looks the columns up by name and type, so both functions must agree on them.
    void failed_logins_report_the_oracle_error_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong password") << "demo" << "nope" << "" << int(cmNormal) << 1017;
        // Gives the same 1017 as a wrong password, so the error does not reveal whether the user
        // exists.
        QTest::newRow("unknown user") << "nobody" << "demo" << "" << int(cmNormal) << 1017;
        QTest::newRow("locked account") << "locked_user" << "secret" << "" << int(cmNormal) << 28000;
        QTest::newRow("sysdba not granted") << "demo" << "demo" << "" << int(cmSysDBA) << 1031;
        QTest::newRow("unknown name") << "demo" << "demo" << "NOSUCHDB" << int(cmNormal) << 12154;
        QTest::newRow("missing file") << "demo" << "demo" << "/no/such/folder/x.db" << int(cmNormal)
                                      << 12154;
        QTest::newRow("folder, not a file") << "demo" << "demo" << "/tmp" << int(cmNormal) << 12154;
        // A single space and not an empty string, because the test replaces an empty server with
        // the path of the test database.
        QTest::newRow("empty server") << "demo" << "demo" << " " << int(cmNormal) << 12154;
    }
    void failed_logins_report_the_oracle_error()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, server);
        QFETCH(int, mode);
        QFETCH(int, code);
        TEmbeddedTestDatabase db;
        // The database is new for each row, so the locked account is created every time, although
        // one row alone logs in with it.
        db.AsSystem({"create user locked_user identified by secret account lock",
                     "grant create session to locked_user"});
        TOraSession session;
        session.SetUsername(user);
        session.SetPassword(password);
        session.SetServer(server.isEmpty() ? db.Path() : server);
        session.SetConnectMode(TConnectMode(mode));
        QString message;
        QCOMPARE(EmbeddedConnectError(session, &message), code);
        // Oracle pads its codes to five digits: 1017 must appear as "ORA-01017:", while 28000
        // needs no padding.
        QVERIFY2(message.startsWith(QStringLiteral("ORA-%1:").arg(code, 5, 10, QLatin1Char('0'))),
                 qPrintable(message));
        QVERIFY(!session.Connected());
        // Trying to open a missing path must not create the file.
        QVERIFY(!QFileInfo::exists("/no/such/folder/x.db"));
    }

    // Compares the data folder's file list before and after the failed login, so a database made
    // by mistake under some other name would be noticed too.
    void an_unknown_name_never_creates_a_database()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QStringList before = QDir(data).entryList(QDir::Files);
        TOraSession session;
        session.SetUsername("system");
        session.SetPassword("manager");
        session.SetServer("SANDBOX2");
        QCOMPARE(EmbeddedConnectError(session), 12154);
        QCOMPARE(QDir(data).entryList(QDir::Files), before);
    }

    void privileged_modes_reach_the_engine()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect("sys", "change_on_install", cmSysDBA);
        // Asks the engine for its own view of the session, which shows that the connect mode
        // arrived there and was not just stored on the client side.
        QCOMPARE(EmbeddedColumnTexts(*session, "select sys_context('USERENV', 'ISDBA') from dual"),
                 QStringList{"TRUE"});
    }

    void the_sandbox_is_made_in_the_data_folder_on_first_use()
    {
        const QString path = TEmbeddedDatabases::SandboxPath();
        // Must come before the removal below: a failed check leaves the test, so files outside the
        // test-mode data folder are not deleted.
        QVERIFY2(path.contains("/.qttest/"), qPrintable(path));
        QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // The empty suffix is the database file itself. The side files go with it, so that nothing
        // left from an earlier run is applied to the newly made database.
        for (const char *suffix : {"", "-wal", "-shm", ".lock"}) {
            QFile::remove(path + QLatin1String(suffix));
        }
        {
            // The block ends this session before the second one opens the same database by its
            // path.
            TOraSession session;
            session.SetUsername("demo");
            session.SetPassword("demo");
            session.SetServer("sandbox");
            session.Connect();
            QVERIFY(QFileInfo(path).isFile());
            // A count query returns one row whatever the count is, so this shows that EMP exists
            // and can be read, not how many employees it has.
            QCOMPARE(EmbeddedColumnTexts(session, "select count(*) from emp").size(), 1);
        }
        // The sandbox given by its path is the same database, even before it exists.
        TOraSession byPath;
        byPath.SetUsername("demo");
        byPath.SetPassword("demo");
        byPath.SetServer(path);
        byPath.Connect();
        QVERIFY(byPath.Connected());
    }

    // A registered file is offered under its base name in upper case, so /no/such/gone.db becomes
    // GONE. It is listed even though the file is missing, while the empty entry is dropped.
    void registered_files_are_net_service_names()
    {
        TEmbeddedTestDatabase db;
        TEmbeddedDatabases::SetRegisteredFiles({db.Path(), "/no/such/gone.db", ""});
        QCOMPARE(TOraDrivers::EmbeddedServiceNames(), (QStringList{"SANDBOX", "TEST", "GONE"}));
        QVERIFY(TOraDrivers::IsEmbeddedServiceName("test"));
        // A path to a file counts as an engine name without being registered, whereas a
        // //host:port/service address and an unregistered plain name do not.
        QVERIFY(TOraDrivers::IsEmbeddedServiceName("./relative/file.db"));
        QVERIFY(!TOraDrivers::IsEmbeddedServiceName("//dbhost:1521/orcl"));
        QVERIFY(!TOraDrivers::IsEmbeddedServiceName("ORCL"));

        TOraServerEnumerator enumerator;
        // Both sources point at the temporary folder, so TEST has to come from the registered
        // files.
        enumerator.SetSources(TTnsNamesSources{FSettingsDir.path(), FSettingsDir.path()});
        QVERIFY(enumerator.GetServerList().contains("TEST"));

        TOraSession session;
        session.SetUsername("demo");
        session.SetPassword("demo");
        // Mixed case on purpose: the lookup of a registered name ignores case.
        session.SetServer("Test");
        session.Connect();
        QCOMPARE(EmbeddedColumnTexts(session, "select user from dual"), QStringList{"DEMO"});

        // A registered file that went away is reported and not made again.
        session.SetServer("GONE");
        session.Disconnect();
        QString message;
        // The name does resolve here and it is the file that is missing, hence 1157. An
        // unregistered path to a missing file gives 12154, as the login table above shows.
        QCOMPARE(EmbeddedConnectError(session, &message), 1157);
        QVERIFY2(message.contains("/no/such/gone.db"), qPrintable(message));
        QVERIFY(!QFileInfo::exists("/no/such/gone.db"));
    }

    void with_a_client_home_only_the_engine_names_go_to_the_engine()
    {
        TEmbeddedTestDatabase db;
        TOraHomes &homes = TOraHomes::Instance();
        // Changes the home list shared by the whole process. The guard below rediscovers the homes
        // on leaving, also when a failed check returns early.
        homes.AddHome("FakeClient", TestDataPath(QStringLiteral("/homes/fakelib")), hkClient);
        auto restore = qScopeGuard([&] { homes.Discover(TOraHomeSources::FromEnvironment()); });
        TOraSession engineSession;
        engineSession.SetUsername("demo");
        engineSession.SetPassword("demo");
        engineSession.SetServer(db.Path());
        engineSession.Connect();
        QVERIFY(engineSession.Connected());

        TOraSession clientSession;
        clientSession.SetUsername("scott");
        clientSession.SetPassword("tiger");
        clientSession.SetServer("ORCL");
        QString message;
        // Failing to load a client library is not an Oracle error, so the code is 0, the same as
        // for success. The message is what proves that ORCL was sent to the client and not to the
        // engine.
        QCOMPARE(EmbeddedConnectError(clientSession, &message), 0);
        QVERIFY2(message.contains("cannot be loaded"), qPrintable(message));
    }

    // The reader is a second session, so its counts show what is really committed: 0 while the
    // insert is open, 1 after the commit.
    void commit_rollback_and_the_transaction_state()
    {
        TEmbeddedTestDatabase db;
        auto writer = db.Connect();
        auto reader = db.Connect();
        QVERIFY(!writer->InTransaction());
        writer->ExecSQL("insert into dept (deptno, dname, loc) values (91, 'NINETY-ONE', 'X')");
        QVERIFY(writer->InTransaction());
        const QString count = "select count(*) from dept where deptno = 91";
        QCOMPARE(EmbeddedColumnTexts(*reader, count), QStringList{"0"});
        writer->Rollback();
        QVERIFY(!writer->InTransaction());
        QCOMPARE(EmbeddedColumnTexts(*writer, count), QStringList{"0"});

        writer->ExecSQL("insert into dept (deptno, dname, loc) values (91, 'NINETY-ONE', 'X')");
        writer->Commit();
        QVERIFY(!writer->InTransaction());
        QCOMPARE(EmbeddedColumnTexts(*reader, count), QStringList{"1"});

        // Logging off without a commit loses the open transaction.
        writer->ExecSQL("delete from dept where deptno = 91");
        writer->Disconnect();
        // Still 1: the delete was open when the writer logged off, so the row is back.
        QCOMPARE(EmbeddedColumnTexts(*reader, count), QStringList{"1"});
    }

    // The columns are the expected command code, the rows processed, the error code (0 for
    // success) and the error offset. An offset of -1 is a filler, since offsets are compared for
    // failing statements alone.
    void statements_report_command_code_rows_and_error_offset_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("offset");
        QTest::newRow("insert") << "insert into dept (deptno, dname) values (77, 'X')" << 3 << 1 << 0 << -1;
        // Depends on the starting data having two employees in department 10.
        QTest::newRow("update") << "update emp set sal = sal where deptno = 10" << 5 << 2 << 0 << -1;
        QTest::newRow("delete") << "delete from project where 1 = 0" << 9 << 0 << 0 << -1;
        QTest::newRow("block") << "begin null; end;" << 34 << 0 << 0 << -1;
        QTest::newRow("create table") << "create table t1 (x number)" << 1 << 0 << 0 << -1;
        // Offsets count from zero: "select " takes seven characters, so the unknown column starts
        // at 7.
        QTest::newRow("unknown column") << "select nosuchcolumn from dual" << 4 << 0 << 904 << 7;
        // The text ends where a table name is expected, so the offset is its full length, 13. The
        // command code stays 0 because the statement could not be parsed.
        QTest::newRow("syntax") << "select * from" << 0 << 0 << 903 << 13;
    }
    void statements_report_command_code_rows_and_error_offset()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, rows);
        QFETCH(int, errorCode);
        QFETCH(int, offset);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        statement.SetSQLText(sql);
        try {
            statement.Execute();
            // Reached when the statement ran without throwing, so a row that expects an error
            // fails here.
            QCOMPARE(errorCode, 0);
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), errorCode);
            QCOMPARE(e.ErrorOffset(), offset);
            QCOMPARE(e.Component(), &statement);
        }
        if (errorCode != 0) {
            QCOMPARE(statement.ErrorOffset(), offset);
        }
        // Leaves out the command code of a select that failed; the failed parse with code 0 is
        // still checked.
        if (code != 4 || errorCode == 0) {
            QCOMPARE(statement.SQLType(), code);
        }
        QCOMPARE(statement.RowsProcessed(), qint64(rows));
    }

    void break_ends_a_running_block_with_ora_01013()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        // The loop has no exit, so nothing but the break can end it.
        statement.SetSQLText("begin loop null; end loop; end;");
        QCOMPARE(EmbeddedBreakWhileRunning(*session, [&] { statement.Execute(); }), 1013);
        // The session goes on working.
        QCOMPARE(EmbeddedColumnTexts(*session, "select 1 from dual"), QStringList{"1"});
    }

    void break_ends_a_long_query_with_ora_01013()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery query;
        query.SetSession(session.get());
        // The count needs all billion levels before it has a row to give, so Open is still busy
        // when the break arrives.
        query.SetSQLText("select count(*) from dual connect by level <= 1000000000");
        QCOMPARE(EmbeddedBreakWhileRunning(*session, [&] { query.Open(); }), 1013);
        // An Open that was broken off must leave the query closed, and the session must be usable
        // straight away.
        QVERIFY(!query.Active());
        QCOMPARE(EmbeddedColumnTexts(*session, "select 2 from dual"), QStringList{"2"});
        // A break while nothing runs does nothing to the next call.
        session->BreakExec();
        // A break sent to an idle session must not be remembered, or this query would end with
        // 1013.
        QCOMPARE(EmbeddedColumnTexts(*session, "select 3 from dual"), QStringList{"3"});
    }

    void a_session_moves_between_threads_one_call_at_a_time()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetFetchRows(5);
        query.SetSQLText("select level from dual connect by level <= 12");
        // Opened on a worker, fetched further in this thread, as the grid does.
        std::thread opener([&] { query.Open(); });
        // Joining first means that the two threads never use the session at the same moment. Open
        // fetched 5 of the 12 rows on the worker, so the batches of 5 and 2 are fetched by this
        // thread.
        opener.join();
        int rows = 0;
        for (; !query.Eof(); query.Next()) {
            ++rows;
        }
        QCOMPARE(rows, 12);
    }

    void direct_mode_is_refused_even_for_engine_names()
    {
        TOraSession session;
        session.SetUsername("demo");
        session.SetPassword("demo");
        session.SetServer("SANDBOX");
        session.Options().Direct = true;
        QString message;
        // A refusal by the session itself has no Oracle code, so 0 alone would look like success;
        // the exact message in the next check tells them apart.
        QCOMPARE(EmbeddedConnectError(session, &message), 0);
        QCOMPARE(message, QString("Direct connections without an Oracle client are not available "
                                  "in this version"));
    }

private:
    // Lives as long as the test object and removes its folder when destroyed, so the settings in
    // it outlast single tests and init has to reset them.
    QTemporaryDir FSettingsDir;
};

BRENVO_TEST(tst_EmbeddedDriver)
#include "tst_EmbeddedDriver.moc"
