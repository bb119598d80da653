#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace engine;
using namespace enginetest;
using namespace std::chrono_literals;

namespace {

// Runs sql on session in another thread; the future yields the ORA code (0 on success).
std::future<int> RunAsync(TSession &session, const QString &sql)
{
    return std::async(std::launch::async, [&session, sql] {
        try {
            session.Execute(sql);
            return 0;
        } catch (const EEngineError &e) {
            return e.Code();
        }
    });
}

} // namespace

class tst_EngineSession : public QObject {
    Q_OBJECT
private slots:
    void writer_waits_for_commit()
    {
        auto db = TDatabase::OpenMemory();
        auto a = DemoSession(db);
        auto b = DemoSession(db);
        a->Execute(QStringLiteral("update dept set loc = 'A' where deptno = 10"));
        auto waiting = RunAsync(*b, QStringLiteral("update dept set loc = 'B' where deptno = 20"));
        QCOMPARE(waiting.wait_for(300ms), std::future_status::timeout);
        // Readers do not wait and see committed data only.
        QCOMPARE(QueryText(*DemoSession(db), QStringLiteral("select loc from dept where deptno = 10")), QStringLiteral("OSLO"));
        a->Commit();
        QCOMPARE(waiting.wait_for(10s), std::future_status::ready);
        QCOMPARE(waiting.get(), 0);
        QVERIFY(b->InTransaction());
        b->Commit();
        QCOMPARE(QueryText(*a, QStringLiteral("select loc from dept where deptno in (10, 20) order by deptno")), QStringLiteral("A\nB"));
    }

    void break_ends_the_wait()
    {
        auto db = TDatabase::OpenMemory();
        auto a = DemoSession(db);
        auto b = DemoSession(db);
        a->Execute(QStringLiteral("delete from project"));
        auto waiting = RunAsync(*b, QStringLiteral("insert into dept values (77, 'X', 'Y')"));
        QCOMPARE(waiting.wait_for(200ms), std::future_status::timeout);
        b->Break();
        QCOMPARE(waiting.wait_for(10s), std::future_status::ready);
        QCOMPARE(waiting.get(), 1013);
        QVERIFY(!b->InTransaction());
        a->Rollback();
        // The broken session works on.
        QCOMPARE(b->Execute(QStringLiteral("insert into dept values (77, 'X', 'Y')")), 1LL);
    }

    void break_stops_a_running_query()
    {
        auto db = TDatabase::OpenMemory();
        auto session = DemoSession(db);
        auto running = RunAsync(*session, QStringLiteral("select count(*) from dual connect by level <= 100000000"));
        QCOMPARE(running.wait_for(300ms), std::future_status::timeout);
        session->Break();
        QCOMPARE(running.wait_for(10s), std::future_status::ready);
        QCOMPARE(running.get(), 1013);
        QCOMPARE(QueryText(*session, QStringLiteral("select count(*) from dept")), QStringLiteral("4"));
    }

    void nowait_and_ddl_fail_at_once_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("lock table nowait") << "lock table dept in exclusive mode nowait";
        QTest::newRow("for update nowait") << "select * from dept for update nowait";
        QTest::newRow("ddl") << "create table t (a number)";
    }
    void nowait_and_ddl_fail_at_once()
    {
        QFETCH(QString, sql);
        auto db = TDatabase::OpenMemory();
        auto a = DemoSession(db);
        auto b = DemoSession(db);
        a->Execute(QStringLiteral("update emp set sal = sal where empno = 7100"));
        auto result = RunAsync(*b, sql);
        QCOMPARE(result.wait_for(5s), std::future_status::ready);
        QCOMPARE(result.get(), 54);
    }

    void privileges()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {QStringLiteral("create user scott identified by tiger"),
                                  QStringLiteral("grant create session to scott")}), 0);
        auto scott = TSession::Logon(db, QStringLiteral("scott"), QStringLiteral("tiger"));
        int offset = -1;
        QCOMPARE(RunAll(*scott, {QStringLiteral("select * from demo.emp")}, &offset), 942);
        QCOMPARE(offset, 14);
        QCOMPARE(RunAll(*scott, {QStringLiteral("create table t (a number)")}), 1031);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("grant select on emp to scott")}), 0);
        QCOMPARE(QueryText(*scott, QStringLiteral("select count(*) from demo.emp")), QStringLiteral("10"));
        QCOMPARE(RunAll(*scott, {QStringLiteral("delete from demo.emp")}), 1031);
        QCOMPARE(RunAll(*demo, {QStringLiteral("revoke select on emp from scott")}), 0);
        QCOMPARE(RunAll(*scott, {QStringLiteral("select count(*) from demo.emp")}), 942);
        // System holds SELECT ANY TABLE through DBA.
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from demo.dept")), QStringLiteral("4"));
        QCOMPARE(QueryText(*scott, QStringLiteral("select privilege from session_privs")), QStringLiteral("CREATE SESSION"));
    }

    void set_role_and_quoted_current_schema_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::newRow("all") << "set role all" << 0;
        QTest::newRow("none") << "set role none" << 0;
        QTest::newRow("granted") << "set role connect, resource" << 0;
        QTest::newRow("all except reserved word") << "set role all except connect" << 0;
        QTest::newRow("with a password") << "set role resource identified by x" << 0;
        QTest::newRow("not granted") << "set role dba" << 1924;
        QTest::newRow("unknown") << "set role no_such_role" << 1919;
        QTest::newRow("quoted schema keeps its case") << "alter session set current_schema = \"MixedCase\"" << 0;
        QTest::newRow("plain schema is upper-cased") << "alter session set current_schema = mixedcase" << 1435;
    }

    void set_role_and_quoted_current_schema()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {QStringLiteral("create user \"MixedCase\" identified by pw")}), 0);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {sql}), code);
        if (code == 0 && sql.contains(QLatin1String("current_schema"))) {
            QCOMPARE(demo->CurrentSchema(), QStringLiteral("MixedCase"));
        }
    }

    void logon_errors_and_account_lock()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {QStringLiteral("create user locky identified by pw account lock"),
                                  QStringLiteral("grant connect to locky")}), 0);
        const auto logonCode = [&](const QString &user, const QString &password) {
            try {
                TSession::Logon(db, user, password);
                return 0;
            } catch (const EEngineError &e) {
                return e.Code();
            }
        };
        QCOMPARE(logonCode(QStringLiteral("locky"), QStringLiteral("pw")), 28000);
        QCOMPARE(logonCode(QStringLiteral("locky"), QStringLiteral("bad")), 1017);
        QCOMPARE(RunAll(*system, {QStringLiteral("alter user locky account unlock identified by pw2")}), 0);
        QCOMPARE(logonCode(QStringLiteral("locky"), QStringLiteral("pw")), 1017);
        QCOMPARE(logonCode(QStringLiteral("locky"), QStringLiteral("pw2")), 0);
    }

    void session_context_and_nls()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select sys_context('USERENV', 'SESSION_USER'), sys_context('USERENV', 'CURRENT_SCHEMA') from dual")),
                 QStringLiteral("DEMO|DEMO"));
        demo->Execute(QStringLiteral("alter session set current_schema = SYSTEM"));
        QCOMPARE(demo->CurrentSchema(), QStringLiteral("SYSTEM"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select sys_context('USERENV', 'CURRENT_SCHEMA'), user from dual")), QStringLiteral("SYSTEM|DEMO"));
        QCOMPARE(RunAll(*demo, {QStringLiteral("alter session set current_schema = nobody")}), 1435);
        demo->Execute(QStringLiteral("alter session set nls_date_format = 'YYYY/MM/DD'"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select to_char(hiredate) from demo.emp where empno = 7100")), QStringLiteral("2015/03/02"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select sys_context('USERENV', 'SESSIONID') from dual")),
                 QString::number(demo->SessionId()));
    }
};

BRENVO_TEST(tst_EngineSession)
#include "tst_EngineSession.moc"
