#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/functions/DbClock.h"
#include "engine/session/CallLock.h"
#include "engine/session/DatabaseImpl.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace engine;
using namespace enginetest;

namespace
{



int ErrorOf(TSession &session, const QString &sql)
{
    return RunAll(session, {sql});
}

} // namespace

// ALTER SYSTEM KILL SESSION, DISCONNECT SESSION and FLUSH SHARED_POOL across sessions on threads.
class tst_SessionKill : public QObject
{
    Q_OBJECT
private slots:
    void kill_frees_the_waiter_and_ends_the_holder_data()
    {
        QTest::addColumn<QString>("statement"); // %1: 'sid,serial#'
        QTest::addColumn<QString>("running");   // the holder's call running when it is killed ("" idle)
        QTest::addColumn<int>("callError");     // the error of the running call
        QTest::addColumn<int>("nextError");     // the client's next call
        QTest::addColumn<int>("laterError");    // once the session is gone
        const QString sleep = QStringLiteral("begin dbms_session.sleep(60); end;");
        const QString alert = QStringLiteral("declare m varchar2(100); s integer; begin dbms_alert.register('never'); "
                                             "dbms_alert.waitone('never', m, s, 60); end;");
        QTest::newRow("kill idle") << "alter system kill session %1" << QString() << 0 << 28 << 28;
        QTest::newRow("kill immediate busy") << "alter system kill session %1 immediate" << sleep << 28 << 28 << 28;
        QTest::newRow("kill busy") << "ALTER SYSTEM KILL SESSION %1" << sleep << 28 << 28 << 28;
        QTest::newRow("kill in an alert wait") << "alter system kill session %1" << alert << 28 << 28 << 28;
        QTest::newRow("disconnect idle") << "alter system disconnect session %1 immediate" << QString() << 0 << 3113 << 3114;
        QTest::newRow("disconnect busy") << "alter system disconnect session %1 immediate" << sleep << 3113 << 3114 << 3114;
        QTest::newRow("disconnect in an alert wait")
            << "alter system disconnect session %1 immediate" << alert << 3113 << 3114 << 3114;
    }

    void kill_frees_the_waiter_and_ends_the_holder()
    {
        QFETCH(QString, statement);
        QFETCH(QString, running);
        QFETCH(int, callError);
        QFETCH(int, nextError);
        QFETCH(int, laterError);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba)
            ->Execute(QStringLiteral("grant execute on dbms_alert to demo"));
        auto holder = DemoSession(db);
        auto waiter = DemoSession(db);
        const QString salary = QStringLiteral("select sal from demo.emp where empno = 7100");
        const QString before = QueryText(*system, salary);
        const QString hsid = QString::number(holder->SessionId());
        const QString wsid = QString::number(waiter->SessionId());
        const QString serial = QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(hsid));
        const QString status = QStringLiteral("select status from v$session where sid = %1").arg(hsid);

        QCOMPARE(holder->Execute(QStringLiteral("update emp set sal = sal + 1000 where empno = 7100")), 1LL);
        long long waiterRows = -1;
        int waiterError = -1;
        std::jthread waiting([&] {
            try {
                waiterRows = waiter->Execute(QStringLiteral("update emp set sal = sal + 1 where empno = 7100"));
                waiterError = 0;
            } catch (const EEngineError &e) {
                waiterError = e.Code();
            }
        });
        // V$LOCK: the holder blocks, the waiter requests
        QVERIFY(WaitFor(*system, QStringLiteral("select count(*) from v$lock where sid = %1 and request > 0").arg(wsid),
                        QStringLiteral("1")));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$lock where sid = %1 and block = 1").arg(hsid)),
                 QStringLiteral("1"));

        int callResult = 0;
        std::jthread holding;
        if (!running.isEmpty()) {
            holding = std::jthread([&] { callResult = ErrorOf(*holder, running); });
            QVERIFY(WaitFor(*system, status, QStringLiteral("ACTIVE")));
        }
        QCOMPARE(ErrorOf(*system, statement.arg(QStringLiteral("'%1,%2'").arg(hsid, serial))), 0);
        if (running.isEmpty()) {
            // an idle holder's locks are free when the statement returns; it shows as killed
            // until its client's next call
            QCOMPARE(QueryText(*system, status), QStringLiteral("KILLED"));
        } else {
            holding.join();
            QCOMPARE(callResult, callError);
        }
        waiting.join();
        QCOMPARE(waiterError, 0);
        QCOMPARE(waiterRows, 1LL);
        waiter->Commit();
        // the holder's raise is gone, the waiter's is in
        QCOMPARE(QueryText(*system, salary), QString::number(before.toDouble() + 1));

        QCOMPARE(ErrorOf(*holder, QStringLiteral("select 1 from dual")), nextError);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$session where sid = %1").arg(hsid)),
                 QStringLiteral("0"));
        QCOMPARE(ErrorOf(*holder, QStringLiteral("select 1 from dual")), laterError);
        try {
            holder->Commit();
            QFAIL("a commit of a killed session");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), laterError);
        }
        // a session killed is unknown afterwards
        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system kill session '%1,%2'").arg(hsid, serial)), 30);
    }

    // The killer holds a row the victim waits for: the kill neither waits for the victim nor
    // loses the killer's own transaction.
    void kill_of_a_session_waiting_for_the_killer()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto victim = DemoSession(db);
        const QString vsid = QString::number(victim->SessionId());
        const QString serial = QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(vsid));
        QCOMPARE(system->Execute(QStringLiteral("update demo.emp set comm = 77 where empno = 7100")), 1LL);
        int victimError = -1;
        std::jthread waiting([&] {
            victimError = ErrorOf(*victim, QStringLiteral("update emp set comm = 5 where empno = 7100"));
        });
        QVERIFY(WaitFor(*system, QStringLiteral("select count(*) from v$lock where sid = %1 and request > 0").arg(vsid),
                        QStringLiteral("1")));
        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system kill session '%1,%2'").arg(vsid, serial)), 0);
        waiting.join();
        QCOMPARE(victimError, 28);
        QVERIFY(system->InTransaction());
        system->Commit();
        QCOMPARE(QueryText(*system, QStringLiteral("select comm from demo.emp where empno = 7100")), QStringLiteral("77"));
    }

    // A victim starting calls while it is killed: its connection is used by one thread at a
    // time, and once its last call has returned nothing of its transaction is left, whether the
    // kill found it idle or in a call. Many rounds, each with other delays on both sides.
    void kill_while_the_victim_starts_calls()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto checker = DemoSession(db);
        QCOMPARE(RunAll(*checker, {QStringLiteral("create table kill_race (n number)"),
                                   QStringLiteral("insert into kill_race values (1)"), QStringLiteral("commit")}),
                 0);
        QRandomGenerator random(71);
        for (int round = 0; round < 150; ++round) {
            auto victim = DemoSession(db);
            const QString sid = QString::number(victim->SessionId());
            const QString kill = QStringLiteral("alter system kill session '%1,%2'")
                                     .arg(sid, QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid)));
            QCOMPARE(victim->Execute(QStringLiteral("update kill_race set n = n + 1")), 1LL);
            const int victimDelay = int(random.bounded(400));
            const int killerDelay = int(random.bounded(400));
            std::atomic<bool> go{false};
            std::vector<int> errors;
            std::jthread calls([&] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(victimDelay));
                for (int call = 0; call < 2; ++call) {
                    errors.push_back(ErrorOf(*victim, QStringLiteral("update kill_race set n = n + 1")));
                }
            });
            go = true;
            std::this_thread::sleep_for(std::chrono::microseconds(killerDelay));
            QCOMPARE(ErrorOf(*system, kill), 0);
            calls.join();
            // the row is free and holds what was committed
            QCOMPARE(QueryText(*checker, QStringLiteral("select n from kill_race for update nowait")), QStringLiteral("1"));
            checker->Rollback();
            // the client hears of the kill in the call it ran into or in the next one, and again
            // in every later call
            errors.push_back(ErrorOf(*victim, QStringLiteral("select 1 from dual")));
            const auto first = std::find_if(errors.begin(), errors.end(), [](int e) { return e != 0; });
            QVERIFY(first != errors.end());
            QCOMPARE(*first, 28);
            QVERIFY(std::all_of(first + 1, errors.end(), [](int e) { return e == 28; }));
        }
    }

    // A client holding its session across a batch of rows (TStatement::HoldSession) is killed
    // in the middle: the kill does not wait for the batch and cannot roll back on the connection
    // the batch reads from; the next row reports the kill, and once the hold ends nothing of the
    // transaction is left.
    void kill_while_a_fetch_holds_the_session()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto checker = DemoSession(db);
        auto victim = DemoSession(db);
        const QString comm = QStringLiteral("select nvl(comm, -1) from demo.emp where empno = 7100");
        const QString committed = QueryText(*checker, comm);
        const QString sid = QString::number(victim->SessionId());
        const QString kill = QStringLiteral("alter system kill session '%1,%2'")
                                 .arg(sid, QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid)));
        QCOMPARE(victim->Execute(QStringLiteral("update emp set comm = 99 where empno = 7100")), 1LL);
        auto query = victim->Prepare(QStringLiteral("select level from dual connect by level <= 10"));
        query->Execute();
        {
            const TStatementHold hold(*query);
            QVERIFY(query->Next());
            QCOMPARE(query->Value(0).toInt(), 1);
            QVERIFY(query->Next());
            QCOMPARE(query->RawValue(0).Integer, 2LL);
            int killError = -1;
            std::jthread([&] { killError = ErrorOf(*system, kill); }).join();
            QCOMPARE(killError, 0);
            // the victim's row is still locked: the killer left the rollback to the reader
            QCOMPARE(ErrorOf(*checker, comm + QStringLiteral(" for update nowait")), 54);
            try {
                query->Next();
                QFAIL("a row fetched after the kill");
            } catch (const EEngineError &e) {
                QCOMPARE(e.Code(), 28);
            }
        }
        QCOMPARE(QueryText(*checker, comm + QStringLiteral(" for update nowait")), committed);
        checker->Rollback();
        QCOMPARE(ErrorOf(*victim, QStringLiteral("select 1 from dual")), 28);
    }

    // The call lock itself: held by one thread at a time, re-entered by its holder, refused to a
    // try_lock of another thread while held, and a waiting thread gets it once it is released.
    void the_call_lock_lets_one_thread_in_at_a_time()
    {
        TSessionCallLock lock;
        long long counter = 0; // plain: only the lock keeps the increments apart
        std::atomic<int> refused{0};
        constexpr int threads = 4;
        constexpr int rounds = 20000;
        {
            std::vector<std::jthread> workers;
            for (int t = 0; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    for (int i = 0; i < rounds; ++i) {
                        if (t == 0 && i % 2 == 0) {
                            // a killer's look: never waits
                            if (!lock.try_lock()) {
                                ++refused;
                                continue;
                            }
                        } else {
                            lock.lock();
                        }
                        lock.lock(); // re-entered by its holder
                        const long long seen = counter;
                        if (i % 64 == 0) {
                            std::this_thread::yield();
                        }
                        counter = seen + 1;
                        lock.unlock();
                        lock.unlock();
                    }
                });
            }
        }
        QCOMPARE(counter, (long long)threads * rounds - refused.load());

        // held by this thread: another thread's try_lock fails, its lock waits for the release
        lock.lock();
        std::atomic<bool> tried{false};
        std::atomic<bool> taken{false};
        std::jthread other([&] {
            tried = !lock.try_lock();
            lock.lock();
            taken = true;
            lock.unlock();
        });
        QTRY_VERIFY_WITH_TIMEOUT(tried.load(), 20000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY(!taken.load());
        lock.unlock();
        QTRY_VERIFY_WITH_TIMEOUT(taken.load(), 20000);
    }

    // A job of the job queue killed while it runs: the job fails and its work is rolled back.
    void kill_of_a_running_job()
    {
        auto db = TDatabase::OpenMemory();
        TDbClock &clock = *db->Impl()->Clock;
        const QDateTime start(QDate(2026, 3, 10), QTime(10, 0, 0));
        clock.Set(start);
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("create table job_kill (n number)"),
                                QStringLiteral("declare j binary_integer; begin dbms_job.submit(j, "
                                               "'insert into job_kill values (1); dbms_session.sleep(60);', "
                                               "sysdate + 1 / 1440, 'null'); end;"),
                                QStringLiteral("commit")}),
                 0);
        clock.Set(start.addSecs(60));
        const QString running = QStringLiteral("select sid || ',' || serial# from v$session where program like '%(J0%'");
        QDeadlineTimer deadline(20000);
        QString id;
        while (id.isEmpty() && !deadline.hasExpired()) {
            id = QueryText(*system, running);
            QThread::msleep(10);
        }
        QVERIFY(!id.isEmpty());
        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system kill session '%1' immediate").arg(id)), 0);
        QVERIFY(db->Impl()->Runner->WaitIdle(20000));
        QCOMPARE(QueryText(*demo, QStringLiteral("select failures from user_jobs")), QStringLiteral("1"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from job_kill")), QStringLiteral("0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$session where program like '%(J0%'")),
                 QStringLiteral("0"));
    }

    // A kill, once acted on (at once for an idle session, at the end of its call for a busy
    // one), lets go of the victim's alert registrations (gone from SYS.DBMS_ALERT_INFO), the alert
    // name its uncommitted signal held and its DBMS_LOCK user lock, while its client still holds
    // the session object.
    void kill_releases_alerts_and_user_locks_data()
    {
        QTest::addColumn<QString>("running"); // the victim's call when it is killed ("" idle)
        QTest::newRow("idle") << QString();
        QTest::newRow("busy") << QStringLiteral("begin dbms_session.sleep(60); end;");
    }

    void kill_releases_alerts_and_user_locks()
    {
        QFETCH(QString, running);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(
            RunAll(*TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                                    TConnectMode::cmSysDba),
                   {QStringLiteral("grant execute on dbms_alert to demo"),
                    QStringLiteral("grant execute on dbms_lock to demo")}),
            0);
        auto victim = DemoSession(db);
        auto other = DemoSession(db);
        QCOMPARE(ErrorOf(*victim,
                         QStringLiteral("declare r integer; begin dbms_alert.register('watched'); "
                                        "dbms_alert.signal('held', 'pending'); "
                                        "r := dbms_lock.request(4242, dbms_lock.x_mode); end;")),
                 0);
        const QString vsid = QString::number(victim->SessionId());
        const QString serial = QueryText(
            *system, QStringLiteral("select serial# from v$session where sid = %1").arg(vsid));
        const QString info = QStringLiteral("select name from sys.dbms_alert_info order by name");
        const QString request = QStringLiteral(
            "declare r integer; begin r := dbms_lock.request(4242, dbms_lock.x_mode, 0); "
            "if r <> 0 then raise_application_error(-20001, 'busy ' || r); end if; end;");
        QCOMPARE(QueryText(*system, info), QStringLiteral("WATCHED"));
        QCOMPARE(ErrorOf(*other, request), 20001);

        int callResult = 0;
        std::jthread busy;
        if (!running.isEmpty()) {
            busy = std::jthread([&] { callResult = ErrorOf(*victim, running); });
            QVERIFY(WaitFor(*system,
                            QStringLiteral("select status from v$session where sid = %1").arg(vsid),
                            QStringLiteral("ACTIVE")));
        }
        QCOMPARE(
            ErrorOf(*system, QStringLiteral("alter system kill session '%1,%2'").arg(vsid, serial)),
            0);
        if (!running.isEmpty()) {
            busy.join();
            QCOMPARE(callResult, 28);
        }
        QCOMPARE(QueryText(*system, info), QString());
        QCOMPARE(ErrorOf(*other, request), 0);
        // the name the victim's signal held is free: another session's signal of it does not wait
        std::atomic<bool> signalled{false};
        std::jthread signaller([&] {
            ErrorOf(*other, QStringLiteral("begin dbms_alert.signal('held', 'mine'); end;"));
            signalled = true;
        });
        QDeadlineTimer deadline(20000);
        while (!signalled && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        if (!signalled) {
            victim.reset(); // ends the victim's hold so that the thread can end
        }
        signaller.join();
        QVERIFY(signalled);
        other->Rollback();
    }

    void refused_kills_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("statement"); // %1 own sid, %2 own serial#, %3 another sid, %4 its serial#
        QTest::addColumn<int>("error");
        QTest::newRow("own session") << "system" << "alter system kill session '%1,%2'" << 27;
        QTest::newRow("own session disconnect") << "system" << "alter system disconnect session '%1,%2' immediate" << 27;
        QTest::newRow("unknown sid") << "system" << "alter system kill session '9999,1'" << 30;
        QTest::newRow("wrong serial") << "system" << "alter system kill session '%3,777'" << 30;
        QTest::newRow("no session id") << "system" << "alter system kill session" << 26;
        QTest::newRow("unquoted id") << "system" << "alter system kill session %3" << 26;
        QTest::newRow("disconnect needs immediate") << "system" << "alter system disconnect session '%3,%4'" << 2000;
        QTest::newRow("kill without privilege") << "demo" << "alter system kill session '%3,%4'" << 1031;
        QTest::newRow("disconnect without privilege") << "demo" << "alter system disconnect session '%3,%4' immediate" << 1031;
        QTest::newRow("flush without privilege") << "demo" << "alter system flush shared_pool" << 1031;
    }

    void refused_kills()
    {
        QFETCH(QString, user);
        QFETCH(QString, statement);
        QFETCH(int, error);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto other = DemoSession(db);
        auto caller = user == QLatin1String("system") ? SystemSession(db) : DemoSession(db);
        const QString serialOf = QStringLiteral("select serial# from v$session where sid = %1");
        const QString sid = QString::number(caller->SessionId());
        const QString osid = QString::number(other->SessionId());
        QString sql = statement;
        sql.replace(QLatin1String("%1"), sid)
            .replace(QLatin1String("%2"), QueryText(*system, serialOf.arg(sid)))
            .replace(QLatin1String("%3"), osid)
            .replace(QLatin1String("%4"), QueryText(*system, serialOf.arg(osid)));
        QCOMPARE(ErrorOf(*caller, sql), error);
        // nobody was killed
        QCOMPARE(ErrorOf(*other, QStringLiteral("select 1 from dual")), 0);
        QCOMPARE(ErrorOf(*caller, QStringLiteral("select 1 from dual")), 0);
    }

    void flush_keeps_the_statements_of_open_cursors()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString count = QStringLiteral("select count(*) from v$sqlarea where sql_text like '%1%'");
        auto open = demo->Prepare(QStringLiteral("select ename from emp where 'flush keep' is not null"));
        open->Execute();
        QVERIFY(open->Next());
        QCOMPARE(QueryText(*demo, QStringLiteral("select 'flush drop' from dual")), QStringLiteral("flush drop"));
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ''flush drop''"))), QStringLiteral("1"));

        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system flush shared_pool")), 0);
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ''flush drop''"))), QStringLiteral("0"));
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ename from emp where ''flush keep''"))),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sql where sql_text like "
                                                   "'select ename from emp where ''flush keep''%'")),
                 QStringLiteral("1"));
        // the open cursor goes on fetching
        QVERIFY(open->Next());
        // a closed cursor not yet freed keeps its statement parsed; freed, the statement goes
        open->Close();
        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system flush shared_pool")), 0);
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ename from emp where ''flush keep''"))),
                 QStringLiteral("1"));
        open.reset();
        QCOMPARE(ErrorOf(*system, QStringLiteral("alter system flush shared_pool")), 0);
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ename from emp where ''flush keep''"))),
                 QStringLiteral("0"));
        // a statement run again after the flush is back
        QCOMPARE(QueryText(*demo, QStringLiteral("select 'flush drop' from dual")), QStringLiteral("flush drop"));
        QCOMPARE(QueryText(*system, count.arg(QStringLiteral("select ''flush drop''"))), QStringLiteral("1"));
    }
};

BRENVO_TEST(tst_SessionKill)
#include "tst_SessionKill.moc"
