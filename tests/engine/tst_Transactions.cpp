#include "TestRegistry.h"

#include "EngineTestUtil.h"
#include "FaultVfs.h"

#include "engine/session/TxnKeep.h"

#include <QDeadlineTimer>
#include <QMultiHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace engine;
using namespace enginetest;

namespace
{



// A table of rows enough for a statement over them to run for a while, committed.
void MakeBig(TSession &session, int rows)
{
    session.Execute(QStringLiteral("create table big (id number primary key, v number)"));
    session.Execute(QStringLiteral("insert into big select level, 0 from dual connect by level <= %1").arg(rows));
    session.Commit();
}

// True when another session can take the write lock at once.
bool WriteLockFree(TSession &other)
{
    const int code = RunAll(other, {QStringLiteral("lock table demo.dept in exclusive mode nowait")});
    if (code == 0) {
        other.Rollback();
    }
    return code == 0;
}

// The shape of a logging library: the caller's insert, then a log row written and
// committed by an autonomous procedure inside the caller's open transaction.
const QStringList kAutonomousFixture = {
    QStringLiteral("create table t25 (n number)"),
    QStringLiteral("create table log_t (n number, note varchar2(40))"),
    QStringLiteral("create table acct (id number primary key, v number)"),
    QStringLiteral("insert into acct values (1, 10)"),
    QStringLiteral("insert into acct values (2, 20)"),
    QStringLiteral("create or replace procedure auto_p(p_note varchar2 default 'logged') is pragma autonomous_transaction; "
                   "begin insert into log_t values (1, p_note); commit; end;"),
    QStringLiteral("commit")};

QString Count(engine::TSession &s, const QString &table)
{
    return QueryText(s, QStringLiteral("select count(*) from %1").arg(table));
}

bool IntegrityOk(const QString &path)
{
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return false;
    }
    sqlite3_stmt *check = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
    const bool ok = sqlite3_step(check) == SQLITE_ROW &&
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))) == QLatin1String("ok");
    sqlite3_finalize(check);
    sqlite3_close(raw);
    return ok;
}

} // namespace

// The session's transaction through cancels, failed rollbacks and kills: Oracle undoes the
// cancelled statement alone and keeps the transaction; a rollback that did not happen is not
// taken as done.
class tst_Transactions : public QObject
{
    Q_OBJECT
private slots:
    void cancel_undoes_the_statement_only_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("statement"); // runs long over BIG, cancelled while it runs
        QTest::addColumn<QString>("unchanged"); // a query that answers 0 when the statement left nothing
        QTest::newRow("update") << QStringList() << "update big set v = v + 1"
                                << "select count(*) from big where v <> 0";
        QTest::newRow("delete") << QStringList() << "delete from big where v = 0"
                                << "select 500000 - count(*) from big";
        QTest::newRow("delete of every row") << QStringList() << "delete from big" << "select 500000 - count(*) from big";
        // a single-row insert whose row trigger runs long: the cancel lands in its PL/SQL
        QTest::newRow("insert values with a slow trigger")
            << QStringList{QStringLiteral("create table slow_t (n number)"),
                           QStringLiteral("create trigger slow_bi before insert on slow_t for each row declare c number := 0; "
                                          "begin for i in 1 .. 50000000 loop c := c + 1; end loop; end;")}
            << "insert into slow_t values (1)" << "select count(*) from slow_t";
        // a value that takes long: the cancel lands in its scalar subquery's scan
        QTest::newRow("insert values with a scalar subquery")
            << QStringList{QStringLiteral("create table sums (n number)")}
            << "insert into sums values ((select count(*) from big a, (select level l from dual connect by level <= 50) x "
               "where a.v = 0))"
            << "select count(*) from sums";
        // ... or in the PL/SQL of a function it calls
        QTest::newRow("insert values with a slow function")
            << QStringList{QStringLiteral("create table sums (n number)"),
                           QStringLiteral("create function slow_f return number is c number := 0; "
                                          "begin for i in 1 .. 50000000 loop c := c + 1; end loop; return c; end;")}
            << "insert into sums values (slow_f())" << "select count(*) from sums";
        QTest::newRow("insert select") << QStringList{QStringLiteral("create table copy as select * from big where 1 = 0")}
                                       << "insert into copy select id, v from big"
                                       << "select count(*) from copy";
        QTest::newRow("merge") << QStringList()
                               << "merge into big b using (select id from big) s on (b.id = s.id) "
                                  "when matched then update set b.v = 7"
                               << "select count(*) from big where v <> 0";
        // the cancel reaches the PL/SQL a row trigger runs for each row
        QTest::newRow("update with a row trigger")
            << QStringList{QStringLiteral("create table audit_n (n number)"),
                           QStringLiteral("create trigger big_au after update on big for each row "
                                          "begin insert into audit_n values (:new.id); end;")}
            << "update big set v = v + 1"
            << "select count(*) from big where v <> 0";
    }

    void cancel_undoes_the_statement_only()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, statement);
        QFETCH(QString, unchanged);
        QTemporaryDir dir;
        auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("t.db")));
        auto system = SystemSession(db);
        auto s = DemoSession(db);
        MakeBig(*s, 500000);
        QCOMPARE(RunAll(*s, setup), 0);
        s->Execute(QStringLiteral("insert into dept values (99, 'KEEP ME', null)"));
        QVERIFY(s->InTransaction());

        std::atomic<int> error{-1};
        std::thread running([&] { error = RunAll(*s, {statement}); });
        const QString sid = QString::number(s->SessionId());
        QVERIFY(WaitFor(*system, QStringLiteral("select status from v$session where sid = %1").arg(sid),
                        QStringLiteral("ACTIVE")));
        QThread::msleep(100);
        QVERIFY2(error.load() == -1, "the statement ended before the cancel: too few rows for this machine");
        s->Break();
        running.join();

        QCOMPARE(error.load(), 1013);
        QVERIFY(s->InTransaction());
        QCOMPARE(QueryText(*s, QStringLiteral("select dname from dept where deptno = 99")), QStringLiteral("KEEP ME"));
        QCOMPARE(QueryText(*s, unchanged), QStringLiteral("0"));
        // the session goes on: the transaction's later work and its commit keep the row
        QCOMPARE(s->Execute(QStringLiteral("update dept set loc = 'HERE' where deptno = 99")), 1LL);
        s->Commit();
        QCOMPARE(QueryText(*system, QStringLiteral("select dname, loc from demo.dept where deptno = 99")),
                 QStringLiteral("KEEP ME|HERE"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from demo.big")), QStringLiteral("500000"));
    }

    // A Break of a DBMS_ALERT or DBMS_LOCK wait: the call fails with ORA-01013 and the
    // transaction's earlier writes stay, to be committed.
    void wait_break_keeps_the_transaction_data()
    {
        QTest::addColumn<QString>("holder"); // another session's statement first, "" none
        QTest::addColumn<QString>("wait");
        QTest::newRow("alert wait") << QString()
                                    << "declare m varchar2(200); st integer; begin dbms_alert.register('TXN_WAIT'); "
                                       "dbms_alert.waitone('TXN_WAIT', m, st, 60); end;";
        QTest::newRow("user lock wait")
            << "declare r integer; begin r := dbms_lock.request(4242, dbms_lock.x_mode, 0, false); end;"
            << "declare r integer; begin r := dbms_lock.request(4242, dbms_lock.x_mode, 60, false); end;";
    }

    void wait_break_keeps_the_transaction()
    {
        QFETCH(QString, holder);
        QFETCH(QString, wait);
        QTemporaryDir dir;
        auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("t.db")));
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {QStringLiteral("grant execute on dbms_alert to demo"),
                                  QStringLiteral("grant execute on dbms_lock to demo")}),
                 0);
        auto other = DemoSession(db);
        auto s = DemoSession(db);
        if (!holder.isEmpty()) {
            QCOMPARE(RunAll(*other, {holder}), 0);
        }
        s->Execute(QStringLiteral("insert into dept values (99, 'KEEP ME', null)"));
        std::atomic<int> error{-1};
        QString message;
        std::thread running([&] { error = RunAll(*s, {wait}, nullptr, &message); });
        QThread::msleep(500);
        const bool waiting = error.load() == -1;
        s->Break();
        running.join();
        QVERIFY2(waiting, qPrintable(message));
        QCOMPARE(error.load(), 1013);
        QVERIFY(s->InTransaction());
        QCOMPARE(QueryText(*s, QStringLiteral("select dname from dept where deptno = 99")), QStringLiteral("KEEP ME"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from demo.dept where deptno = 99")), QStringLiteral("0"));
        s->Commit();
        QCOMPARE(QueryText(*system, QStringLiteral("select dname from demo.dept where deptno = 99")), QStringLiteral("KEEP ME"));
    }

    // A rollback with a cursor of the session open and a Break pending must happen, or the
    // session must go on saying it has its transaction; never the lock kept by a session that
    // believes it has none.
    void rollback_with_an_open_cursor_data()
    {
        QTest::addColumn<bool>("brk");
        QTest::addColumn<bool>("hold"); // the client holds the session across the fetches
        QTest::addColumn<QString>("end"); // "rollback", "kill"
        QTest::newRow("break, rollback") << true << false << "rollback";
        QTest::newRow("rollback") << false << false << "rollback";
        QTest::newRow("break, kill") << true << false << "kill";
        QTest::newRow("break, kill while held") << true << true << "kill";
    }

    void rollback_with_an_open_cursor()
    {
        QFETCH(bool, brk);
        QFETCH(bool, hold);
        QFETCH(QString, end);
        QTemporaryDir dir;
        auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("t.db")));
        auto system = SystemSession(db);
        auto s = DemoSession(db);
        auto other = DemoSession(db);
        MakeBig(*s, 2000);
        s->Execute(QStringLiteral("insert into dept values (98, 'GONE', null)"));
        auto cursor = s->Prepare(QStringLiteral("select id from big order by id"));
        cursor->Execute();
        QVERIFY(cursor->Next());
        std::unique_ptr<TStatementHold> held;
        if (hold) {
            held = std::make_unique<TStatementHold>(*cursor);
        }
        if (brk) {
            s->Break();
        }
        if (end == QLatin1String("rollback")) {
            s->Rollback();
            QVERIFY(!s->InTransaction());
        } else {
            const QString sid = QString::number(s->SessionId());
            const QString serial = QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid));
            system->Execute(QStringLiteral("alter system kill session '%1,%2'").arg(sid, serial));
            held.reset();
        }
        QVERIFY(WriteLockFree(*other));
        QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from dept where deptno = 98")), QStringLiteral("0"));
        if (end == QLatin1String("rollback")) {
            // the session itself writes and commits again
            QCOMPARE(s->Execute(QStringLiteral("insert into dept values (97, 'NEXT', null)")), 1LL);
            s->Commit();
            QCOMPARE(QueryText(*other, QStringLiteral("select dname from dept where deptno = 97")), QStringLiteral("NEXT"));
        }
    }

    // A killed session's user locks and alert registrations go when the kill is acted on, not
    // when its client lets the session object go.
    void kill_releases_user_locks_data()
    {
        QTest::addColumn<QString>("running"); // the victim's call when killed ("" idle)
        QTest::newRow("idle") << QString();
        QTest::newRow("in a call") << QStringLiteral("begin dbms_session.sleep(60); end;");
    }

    void kill_releases_user_locks()
    {
        QFETCH(QString, running);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba)
            ->Execute(QStringLiteral("grant execute on dbms_lock to demo"));
        auto victim = DemoSession(db);
        auto other = DemoSession(db);
        const QString request = QStringLiteral("begin dbms_output.put_line(dbms_lock.request(4242, dbms_lock.x_mode, 0, false)); end;");
        QCOMPARE(BlockOutput(*victim, request), QStringLiteral("0"));
        QCOMPARE(BlockOutput(*other, request), QStringLiteral("1")); // held: a timeout at once

        const QString sid = QString::number(victim->SessionId());
        const QString serial = QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid));
        std::atomic<int> callError{-1};
        std::thread call;
        if (!running.isEmpty()) {
            call = std::thread([&] { callError = RunAll(*victim, {running}); });
            QVERIFY(WaitFor(*system, QStringLiteral("select status from v$session where sid = %1").arg(sid),
                            QStringLiteral("ACTIVE")));
        }
        system->Execute(QStringLiteral("alter system kill session '%1,%2'").arg(sid, serial));
        if (call.joinable()) {
            call.join();
            QCOMPARE(callError.load(), 28);
        }
        // the victim object lives on (its client has not let it go), its lock does not
        QCOMPARE(BlockOutput(*other, request), QStringLiteral("0"));
    }

    // A signal waits for its session's commit without holding up other sessions' changes.
    void alert_signal_leaves_other_writers_free()
    {
        auto db = TDatabase::OpenMemory();
        TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba)
            ->Execute(QStringLiteral("grant execute on dbms_alert to demo"));
        auto signaller = DemoSession(db);
        auto writer = DemoSession(db);
        auto waiter = DemoSession(db);
        waiter->Execute(QStringLiteral("begin dbms_alert.register('TXN_ALERT'); end;"));
        signaller->Execute(QStringLiteral("begin dbms_alert.signal('TXN_ALERT', 'sent'); end;"));
        QVERIFY(signaller->InTransaction()); // the exit question still asks
        QVERIFY(WriteLockFree(*writer));
        QCOMPARE(writer->Execute(QStringLiteral("update dept set loc = loc where deptno = 10")), 1LL);
        writer->Commit();
        const QString wait = QStringLiteral("declare m varchar2(100); st integer; begin "
                                            "dbms_alert.waitone('TXN_ALERT', m, st, %1); dbms_output.put_line(st || ':' || m); end;");
        QCOMPARE(BlockOutput(*waiter, wait.arg(0)), QStringLiteral("1:"));
        signaller->Commit();
        QVERIFY(!signaller->InTransaction());
        QCOMPARE(BlockOutput(*waiter, wait.arg(5)), QStringLiteral("0:sent"));
        // a rolled-back signal is never sent
        signaller->Execute(QStringLiteral("begin dbms_alert.signal('TXN_ALERT', 'dropped'); end;"));
        signaller->Rollback();
        QCOMPARE(BlockOutput(*waiter, wait.arg(0)), QStringLiteral("1:"));
    }

    // An autonomous unit's COMMIT inside the caller's open transaction is its own: whatever ends
    // the caller's transaction keeps the log row, once, also after the file is opened again.
    void autonomous_commit_outlives_the_caller_data()
    {
        QTest::addColumn<QStringList>("setup");   // committed before the caller starts
        QTest::addColumn<QStringList>("before");  // the caller's statements before the call
        QTest::addColumn<QString>("end");         // how the caller's transaction ends
        QTest::addColumn<QString>("t25");         // the caller's rows that stay
        QTest::addColumn<QString>("logs");
        const QStringList insert{QStringLiteral("insert into t25 values (1)")};
        QTest::newRow("caller rolls back") << QStringList() << insert << "rollback" << "0" << "1";
        QTest::newRow("caller commits") << QStringList() << insert << "commit" << "1" << "1";
        QTest::newRow("caller killed") << QStringList() << insert << "kill" << "0" << "1";
        QTest::newRow("caller logs off") << QStringList() << insert << "logoff" << "0" << "1";
        QTest::newRow("rollback to a savepoint before the call")
            << QStringList() << QStringList{QStringLiteral("insert into t25 values (1)"), QStringLiteral("savepoint before_log")}
            << "rollback to before_log; commit" << "1" << "1";
        // a statement that fails after its trigger logged: the statement is undone, not the log
        QTest::newRow("failed statement whose trigger logged")
            << QStringList{QStringLiteral("create or replace trigger acct_log before insert on acct for each row "
                                          "begin auto_p('trigger'); end;")}
            << insert << "insert into acct values (1, 0); rollback" << "0" << "2";
    }

    void autonomous_commit_outlives_the_caller()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, before);
        QFETCH(QString, end);
        QFETCH(QString, t25);
        QFETCH(QString, logs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto system = SystemSession(db);
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, kAutonomousFixture + setup), 0);
        QCOMPARE(RunAll(*s, before), 0);
        QCOMPARE(RunAll(*s, {QStringLiteral("begin auto_p; end;")}), 0);
        QVERIFY(s->InTransaction());
        // the caller sees the unit's committed row and keeps its own work
        QCOMPARE(Count(*s, QStringLiteral("log_t")), QStringLiteral("1"));
        QCOMPARE(Count(*s, QStringLiteral("t25")), QStringLiteral("1"));
        if (end == QLatin1String("kill")) {
            const QString sid = QString::number(s->SessionId());
            const QString serial = QueryText(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid));
            system->Execute(QStringLiteral("alter system kill session '%1,%2'").arg(sid, serial));
            s.reset();
        } else if (end == QLatin1String("logoff")) {
            s.reset();
        } else {
            for (const QString &statement : end.split(QStringLiteral("; "))) {
                const int code = RunAll(*s, {statement});
                QVERIFY2(code == 0 || statement.startsWith(QLatin1String("insert")), qPrintable(statement));
            }
        }
        auto other = DemoSession(db);
        QCOMPARE(Count(*other, QStringLiteral("log_t")), logs);
        QCOMPARE(Count(*other, QStringLiteral("t25")), t25);
        QVERIFY(WriteLockFree(*other)); // nobody holds the write lock after the replay
        if (s) {
            // the session that wrote the units' rows again fires its triggers as before
            QCOMPARE(RunAll(*s, {QStringLiteral("create trigger t25_log after insert on t25 for each row "
                                                "begin insert into log_t values (:new.n, 'fired'); end;"),
                                 QStringLiteral("insert into t25 values (7)")}),
                     0);
            QCOMPARE(QueryText(*s, QStringLiteral("select count(*) from log_t where note = 'fired'")), QStringLiteral("1"));
            s->Rollback();
        }
        other.reset();
        s.reset();
        system.reset();
        db.reset();
        // opened again: the journal writes nothing twice
        QVERIFY(IntegrityOk(path));
        auto again = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(Count(*again, QStringLiteral("log_t")), logs);
        QCOMPARE(Count(*again, QStringLiteral("t25")), t25);
    }

    // A process killed after the autonomous COMMIT returned, its caller's transaction still
    // open: the reopened file has the log row and not the caller's row.
    void autonomous_commit_survives_sigkill()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        {
            auto s = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        }
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            alarm(30);
            char answer = 'n';
            try {
                auto s = DemoSession(TDatabase::OpenFile(path));
                s->Execute(QStringLiteral("begin insert into t25 values (1); auto_p; auto_p('second'); end;"));
                answer = s->InTransaction() ? 'y' : 'n';
            } catch (...) {
            }
            (void)!::write(fds[1], &answer, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(fds[1]);
        char answer = 0;
        QCOMPARE(::read(fds[0], &answer, 1), ssize_t(1));
        ::close(fds[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QCOMPARE(answer, 'y');
        QVERIFY(IntegrityOk(path));
        for (int open = 0; open < 2; ++open) {
            auto s = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(QueryText(*s, QStringLiteral("select note from log_t order by note")), QStringLiteral("logged\nsecond"));
            QCOMPARE(Count(*s, QStringLiteral("t25")), QStringLiteral("0"));
        }
    }

    // DDL in an autonomous unit called while its caller has uncommitted changes on other tables:
    // the DDL takes effect at once and stays whatever the caller does next (COMMIT, ROLLBACK, a
    // process killed after the unit), the unit's work before it is committed by it, and the
    // caller's own changes stand as before the call. DDL on a table the caller changed or
    // locked waits for its own caller: ORA-00060, the caller's work intact.
    void autonomous_ddl_beside_the_callers_changes_data()
    {
        QTest::addColumn<QStringList>("setup");  // committed before the caller starts
        QTest::addColumn<QString>("ddl");         // the unit's DDL, through EXECUTE IMMEDIATE
        QTest::addColumn<QString>("caller");      // the caller's change before the call, beside its insert
        QTest::addColumn<QString>("end");         // commit, rollback or sigkill
        QTest::addColumn<int>("error");           // of the call
        QTest::addColumn<QString>("check");       // what shows the DDL's effect, afterwards
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("call");        // the caller's block, when not the plain call
        const QStringList none;
        const QString noCaller;
        const QString plain;
        const QString cacheRows = QStringLiteral("select count(*) from e13_cache");
        const QString tableThere = QStringLiteral("select count(*) from user_tables where table_name = '%1'");
        const QString typeThere = QStringLiteral("select count(*) from user_types where type_name = 'E13_T'");
        for (const QString &end : {QStringLiteral("commit"), QStringLiteral("rollback"), QStringLiteral("sigkill")}) {
            const QByteArray e = end.toUtf8();
            QTest::newRow("truncate table, " + e) << none << "truncate table e13_cache" << noCaller << end << 0 << cacheRows << "0" << plain;
            QTest::newRow("create table, " + e) << none << "create table e13_new (n number)" << noCaller << end << 0
                                                << tableThere.arg(QStringLiteral("E13_NEW")) << "1" << plain;
            QTest::newRow("create type, " + e) << none << "create type e13_t as object (n number)" << noCaller << end << 0
                                               << typeThere << "1" << plain;
            QTest::newRow("drop table, " + e) << none << "drop table e13_cache purge" << noCaller << end << 0
                                              << tableThere.arg(QStringLiteral("E13_CACHE")) << "0" << plain;
            QTest::newRow("drop type, " + e) << QStringList{QStringLiteral("create type e13_t as object (n number)")}
                                             << "drop type e13_t" << noCaller << end << 0 << typeThere << "0" << plain;
        }
        // the session's own rows of a temporary table, which a killed process takes with it
        const QStringList gtt{QStringLiteral("create global temporary table e13_gtt (n number) on commit preserve rows"),
                              QStringLiteral("insert into e13_gtt values (1)"), QStringLiteral("commit")};
        for (const QString &end : {QStringLiteral("commit"), QStringLiteral("rollback")}) {
            QTest::newRow("truncate temporary table, " + end.toUtf8())
                << gtt << "truncate table e13_gtt" << noCaller << end << 0 << "select count(*) from e13_gtt" << "0" << plain;
        }
        // the caller's row locks hold the table: the DDL waits for its own caller
        QTest::newRow("truncate of a table the caller inserted into")
            << none << "truncate table e13_cache" << "insert into e13_cache values (1)" << "commit" << 60 << cacheRows << "2" << plain;
        QTest::newRow("drop of a table the caller updated")
            << none << "drop table e13_cache" << "update e13_cache set n = 6" << "commit" << 60
            << "select sum(n) from e13_cache" << "6" << plain;
        QTest::newRow("alter of a table the caller deleted from")
            << none << "alter table e13_cache add (m number)" << "delete from e13_cache" << "rollback" << 60
            << "select count(*) from user_tab_columns where table_name = 'E13_CACHE'" << "1" << plain;
        QTest::newRow("index on a table the caller locked")
            << none << "create index e13_i on e13_cache (n)" << "select n from e13_cache for update" << "rollback" << 60
            << "select count(*) from user_indexes where table_name = 'E13_CACHE'" << "0" << plain;
        // a DDL that fails: its error, the caller's transaction set back as it was
        QTest::newRow("truncate of a missing table")
            << none << "truncate table e13_none" << noCaller << "commit" << 942 << cacheRows << "1" << plain;
        // a DDL that writes no row, and one inside the caller's open cursor
        QTest::newRow("truncate of an empty table")
            << QStringList{QStringLiteral("delete from e13_cache"), QStringLiteral("commit")} << "truncate table e13_cache"
            << noCaller << "rollback" << 0 << cacheRows << "0" << plain;
        QTest::newRow("truncate inside the caller's cursor loop")
            << none << "truncate table e13_cache" << noCaller << "commit" << 0 << cacheRows << "0"
            << "begin for r in (select n from e13_other) loop e13_ddl; end loop; end;";
        QTest::newRow("truncate of a table the caller left alone, beside its lock of another")
            << none << "truncate table e13_cache" << "select n from e13_other for update" << "commit" << 0 << cacheRows << "0" << plain;
    }

    void autonomous_ddl_beside_the_callers_changes()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, ddl);
        QFETCH(QString, caller);
        QFETCH(QString, end);
        QFETCH(int, error);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(QString, call);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        const QStringList fixture = QStringList{QStringLiteral("create table e13_cache (n number)"),
                                                QStringLiteral("create table e13_other (n number)"),
                                                QStringLiteral("create table e13_log (note varchar2(20))"),
                                                QStringLiteral("insert into e13_cache values (5)"), QStringLiteral("commit")} +
                                    setup;
        QCOMPARE(RunAll(*s, fixture), 0);
        QCOMPARE(RunAll(*s, {QStringLiteral("create or replace procedure e13_ddl is pragma autonomous_transaction; begin "
                                            "insert into e13_log values ('before'); execute immediate '%1'; "
                                            "insert into e13_log values ('after'); commit; end;")
                                 .arg(ddl)}),
                 0);
        QStringList before{QStringLiteral("insert into e13_other values (1)")};
        if (!caller.isEmpty()) {
            before << caller;
        }
        if (call.isEmpty()) {
            call = QStringLiteral("begin e13_ddl; end;");
        }
        // the unit's log rows that stay: both when the DDL ran, the one its commit took first when it deadlocked
        const QString logs = error == 0 ? QStringLiteral("after\nbefore") : QStringLiteral("before");
        if (end == QLatin1String("sigkill")) {
            s.reset();
            db.reset();
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                alarm(30);
                char answer = 'n';
                try {
                    auto child = DemoSession(TDatabase::OpenFile(path));
                    if (RunAll(*child, before + QStringList{call}) == error) {
                        answer = child->InTransaction() ? 'y' : 't';
                    }
                } catch (...) {
                }
                (void)!::write(fds[1], &answer, 1);
                for (;;) {
                    ::pause();
                }
            }
            ::close(fds[1]);
            char answer = 0;
            QCOMPARE(::read(fds[0], &answer, 1), ssize_t(1));
            ::close(fds[0]);
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            QCOMPARE(answer, 'y');
            QVERIFY(IntegrityOk(path));
            auto again = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(QueryText(*again, check), expect);
            QCOMPARE(Count(*again, QStringLiteral("e13_other")), QStringLiteral("0"));
            QCOMPARE(QueryText(*again, QStringLiteral("select note from e13_log order by note")), logs);
            return;
        }
        QCOMPARE(RunAll(*s, before), 0);
        const QString callerCache = QueryText(*s, QStringLiteral("select count(*), sum(n) from e13_cache"));
        QCOMPARE(RunAll(*s, {call}), error);
        QVERIFY(s->InTransaction());
        // the caller's own work stands as it was before the call
        QCOMPARE(Count(*s, QStringLiteral("e13_other")), QStringLiteral("1"));
        if (error != 0) {
            QCOMPARE(QueryText(*s, QStringLiteral("select count(*), sum(n) from e13_cache")), callerCache);
        }
        const bool sessionData = check.contains(QLatin1String("e13_gtt"));
        if (error == 0 && !sessionData) {
            // committed: another session sees the DDL's effect while the caller's transaction is open
            auto watcher = DemoSession(db);
            QCOMPARE(QueryText(*watcher, check), expect);
            QCOMPARE(Count(*watcher, QStringLiteral("e13_other")), QStringLiteral("0"));
        }
        QCOMPARE(RunAll(*s, {end}), 0);
        auto other = DemoSession(db);
        QCOMPARE(QueryText(sessionData ? *s : *other, check), expect);
        QCOMPARE(Count(*other, QStringLiteral("e13_other")), end == QLatin1String("commit") ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(QueryText(*other, QStringLiteral("select note from e13_log order by note")), logs);
        QVERIFY(WriteLockFree(*other));
        other.reset();
        s.reset();
        db.reset();
        // opened again: nothing written twice, nothing lost
        QVERIFY(IntegrityOk(path));
        auto again = DemoSession(TDatabase::OpenFile(path));
        if (!sessionData) {
            QCOMPARE(QueryText(*again, check), expect);
        }
        QCOMPARE(QueryText(*again, QStringLiteral("select note from e13_log order by note")), logs);
    }

    // An autonomous unit that changes a row its caller changed waits for its own caller: ORA-00060,
    // that statement undone, the caller's transaction and the unit's other work intact. Other
    // rows are free.
    void autonomous_deadlock_on_the_callers_row_data()
    {
        QTest::addColumn<QString>("caller");   // the caller's change
        QTest::addColumn<QString>("unit");     // the unit's statement before its COMMIT
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("after");    // ACCT after the caller's rollback
        QTest::newRow("update of the caller's row") << "update acct set v = v + 1 where id = 1"
                                                    << "update acct set v = 0 where id = 1" << 60 << "1|10\n2|20";
        QTest::newRow("delete of the caller's row") << "update acct set v = v + 1 where id = 1"
                                                    << "delete from acct where id = 1" << 60 << "1|10\n2|20";
        QTest::newRow("a row the caller deleted is gone for the unit")
            << "delete from acct where id = 1" << "update acct set v = 0 where id = 1" << 0 << "1|10\n2|20";
        QTest::newRow("another row") << "update acct set v = v + 1 where id = 1"
                                     << "update acct set v = 0 where id = 2" << 0 << "1|10\n2|0";
        // LOCK TABLE in a mode that waits for the caller's row locks on the table
        QTest::newRow("exclusive lock of a table the caller updated")
            << "update acct set v = v + 1 where id = 1" << "lock table acct in exclusive mode" << 60 << "1|10\n2|20";
        QTest::newRow("share lock of a table the caller inserted into")
            << "insert into acct values (3, 30)" << "lock table acct in share mode" << 60 << "1|10\n2|20";
        QTest::newRow("row exclusive lock of a table the caller updated")
            << "update acct set v = v + 1 where id = 1" << "lock table acct in row exclusive mode" << 0 << "1|10\n2|20";
        QTest::newRow("exclusive lock of a table the caller left alone")
            << "update acct set v = v + 1 where id = 1" << "lock table t25 in exclusive mode" << 0 << "1|10\n2|20";
        // the unit's SELECT .. FOR UPDATE locks every row of its result as its cursor opens
        const QString lockLoop = QStringLiteral(
            "for r in (select v from acct where %1 for update%2) loop null; end loop");
        QTest::newRow("for update of the caller's row")
            << "update acct set v = v + 1 where id = 1" << lockLoop.arg("id = 1", "") << 60
            << "1|10\n2|20";
        // NOWAIT does not wait for the caller, so it finds the row busy rather than a deadlock
        QTest::newRow("for update nowait of the caller's row")
            << "update acct set v = v + 1 where id = 1" << lockLoop.arg("id = 1", " nowait") << 54
            << "1|10\n2|20";
        QTest::newRow("for update wait of the caller's row")
            << "update acct set v = v + 1 where id = 1" << lockLoop.arg("id = 1", " wait 2") << 60
            << "1|10\n2|20";
        QTest::newRow("for update whose first row is free")
            << "update acct set v = v + 1 where id = 2" << lockLoop.arg("v > 0 order by id", "")
            << 60 << "1|10\n2|20";
        QTest::newRow("select into for update of the caller's row")
            << "update acct set v = v + 1 where id = 1"
            << "declare n number; begin select v into n from acct where id = 1 for update; end"
            << 60 << "1|10\n2|20";
        QTest::newRow("for update of another row")
            << "update acct set v = v + 1 where id = 1" << lockLoop.arg("id = 2", "") << 0
            << "1|10\n2|20";
        // the caller's SELECT .. FOR UPDATE holds the rows it returned, not the others
        const QString callerLock = QStringLiteral("select v from acct where id = %1 for update");
        QTest::newRow("update of a row the caller locked")
            << callerLock.arg(1) << "update acct set v = 0 where id = 1" << 60 << "1|10\n2|20";
        QTest::newRow("delete of a row the caller locked")
            << callerLock.arg(1) << "delete from acct where id = 1" << 60 << "1|10\n2|20";
        QTest::newRow("for update of a row the caller locked")
            << callerLock.arg(1) << lockLoop.arg("id = 1", "") << 60 << "1|10\n2|20";
        QTest::newRow("update of a row the caller's lock left free")
            << callerLock.arg(2) << "update acct set v = 0 where id = 1" << 0 << "1|0\n2|20";
        const QString joinLock = QStringLiteral(
            "select a.v from acct a join acct b on b.id = a.id + 1 for update of %1.v");
        QTest::newRow("update of a row locked through a join's named table")
            << joinLock.arg("a") << "update acct set v = 0 where id = 1" << 60 << "1|10\n2|20";
        QTest::newRow("update of a row of a join's table the lock did not name")
            << joinLock.arg("b") << "update acct set v = 0 where id = 1" << 0 << "1|0\n2|20";
    }

    void autonomous_deadlock_on_the_callers_row()
    {
        QFETCH(QString, caller);
        QFETCH(QString, unit);
        QFETCH(int, error);
        QFETCH(QString, after);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        QCOMPARE(RunAll(*s, {QStringLiteral("create or replace procedure auto_u is pragma autonomous_transaction; begin "
                                            "insert into log_t values (2, 'before'); %1; commit; end;").arg(unit)}),
                 0);
        QCOMPARE(RunAll(*s, {caller}), 0);
        const QString callerState = QueryText(*s, QStringLiteral("select id, v from acct order by id"));
        QCOMPARE(RunAll(*s, {QStringLiteral("begin auto_u; end;")}), error);
        QVERIFY(s->InTransaction());
        if (error != 0) {
            // the caller's change stands; the unit's earlier insert went with the unit
            QCOMPARE(QueryText(*s, QStringLiteral("select id, v from acct order by id")), callerState);
            QCOMPARE(Count(*s, QStringLiteral("log_t")), QStringLiteral("0"));
        }
        s->Rollback();
        QCOMPARE(QueryText(*s, QStringLiteral("select id, v from acct order by id")), after);
        QCOMPARE(Count(*s, QStringLiteral("log_t")), error ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // The rows the caller's SELECT .. FOR UPDATE locked are those of its open, whatever the
    // caller does before a unit begins: its later changes, a savepoint rolled back to, the bind
    // values of later opens, the transaction's end.
    void autonomous_unit_meets_the_callers_locks_data()
    {
        QTest::addColumn<QStringList>("caller");
        QTest::addColumn<QString>("unit"); // the unit's statement before its COMMIT
        QTest::addColumn<int>("error");
        const QString update1 = QStringLiteral("update acct set v = 0 where id = 1");
        QTest::newRow("locked row moved out of the query by the caller")
            << QStringList{"select v from acct where v < 15 for update",
                           "update acct set v = 30 where id = 1"}
            << update1 << 60;
        QTest::newRow("lock taken after a savepoint rolled back to")
            << QStringList{"savepoint a", "select v from acct where id = 1 for update",
                           "rollback to a", "update acct set v = v + 1 where id = 2"}
            << update1 << 0;
        QTest::newRow("lock taken before a savepoint rolled back to")
            << QStringList{"select v from acct where id = 1 for update", "savepoint a",
                           "update acct set v = v + 1 where id = 2", "rollback to a"}
            << update1 << 60;
        const QString reopened = QStringLiteral(
            "declare cursor c(p number) is select v from acct where id = p for update; "
            "begin open c(1); close c; open c(2); close c; end;");
        QTest::newRow("cursor opened again with another value: first row")
            << QStringList{reopened} << update1 << 60;
        QTest::newRow("cursor opened again with another value: second row")
            << QStringList{reopened} << "update acct set v = 0 where id = 2" << 60;
        QTest::newRow("cursor opened hundreds of times")
            << QStringList{"declare cursor c(p number) is select v from acct where id = p for "
                           "update; "
                           "begin for i in 1 .. 600 loop open c(case when i = 1 then 1 else 3 "
                           "end); close c; "
                           "end loop; end;"}
            << update1 << 60;
        QTest::newRow("lock whose query reads a table the caller changes after")
            << QStringList{"insert into t25 values (1)",
                           "select v from acct where id in (select n from t25) for update",
                           "delete from t25"}
            << update1 << 60;
        QTest::newRow("lock of a transaction rolled back")
            << QStringList{"select v from acct where id = 1 for update", "rollback",
                           "update acct set v = v + 1 where id = 2"}
            << update1 << 0;
        QTest::newRow("lock of a transaction committed")
            << QStringList{"select v from acct where id = 1 for update", "commit",
                           "update acct set v = v + 1 where id = 2"}
            << update1 << 0;
    }

    void autonomous_unit_meets_the_callers_locks()
    {
        QFETCH(QStringList, caller);
        QFETCH(QString, unit);
        QFETCH(int, error);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        QCOMPARE(
            RunAll(
                *s,
                {QStringLiteral(
                     "create or replace procedure auto_u is pragma autonomous_transaction; begin "
                     "%1; commit; end;")
                     .arg(unit)}),
            0);
        QCOMPARE(RunAll(*s, caller), 0);
        QVERIFY(s->InTransaction());
        QCOMPARE(RunAll(*s, {QStringLiteral("begin auto_u; end;")}), error);
        s->Rollback();
        // the unit's commit outlives the caller's rollback; its failed update left nothing
        QCOMPARE(QueryText(*s, QStringLiteral("select v from acct where v = 0")),
                 error == 0 ? QStringLiteral("0") : QString());
    }

    // A unit that ends with its own transaction open: ORA-06519, its work rolled back, the
    // caller's work untouched.
    void autonomous_unit_left_open_data()
    {
        QTest::addColumn<QString>("caller"); // "" no caller transaction
        QTest::newRow("inside the caller's transaction") << "insert into t25 values (1)";
        QTest::newRow("no caller transaction") << "";
    }

    void autonomous_unit_left_open()
    {
        QFETCH(QString, caller);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        QCOMPARE(RunAll(*s, {QStringLiteral("create or replace procedure auto_open is pragma autonomous_transaction; "
                                            "begin insert into log_t values (3, 'open'); end;")}),
                 0);
        if (!caller.isEmpty()) {
            QCOMPARE(RunAll(*s, {caller}), 0);
        }
        QCOMPARE(RunAll(*s, {QStringLiteral("begin auto_open; end;")}), 6519);
        QCOMPARE(Count(*s, QStringLiteral("log_t")), QStringLiteral("0"));
        QCOMPARE(s->InTransaction(), !caller.isEmpty());
        QCOMPARE(Count(*s, QStringLiteral("t25")), caller.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        // the unit's rollback inside a caller's transaction is the unit's alone
        QCOMPARE(RunAll(*s, {QStringLiteral("create or replace procedure auto_back is pragma autonomous_transaction; "
                                            "begin insert into log_t values (4, 'back'); rollback; end;")}),
                 0);
        QCOMPARE(RunAll(*s, {QStringLiteral("insert into t25 values (2)"), QStringLiteral("begin auto_back; end;")}), 0);
        QVERIFY(s->InTransaction());
        QCOMPARE(Count(*s, QStringLiteral("log_t")), QStringLiteral("0"));
        s->Commit();
        QCOMPARE(Count(*s, QStringLiteral("t25")), caller.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"));
    }

    // A write that finds the file at its page limit fails as a full tablespace does: that
    // statement alone is undone (also a single-row INSERT .. VALUES, for which SQLite keeps no
    // statement journal), the transaction's earlier change stays, the session goes on and the
    // file stays sound.
    void full_file_undoes_the_statement_only_data()
    {
        QTest::addColumn<QString>("statement"); // needs pages beyond the limit
        const QString wide = QStringLiteral("rpad('x', 4000, 'x')");
        QTest::newRow("insert values") << QStringLiteral("insert into wide values (1, %1, %1)").arg(wide);
        QTest::newRow("insert values with binds") << QStringLiteral("insert into wide values (:1, :2, :2)");
        QTest::newRow("insert values in a block")
            << QStringLiteral("begin insert into wide values (1, %1, %1); end;").arg(wide);
        QTest::newRow("update of one row") << QStringLiteral("update wide set txt = %1, txt2 = %1 where id = 0").arg(wide);
        QTest::newRow("insert select")
            << QStringLiteral("insert into wide select level, %1, %1 from dual connect by level <= 50").arg(wide);
    }

    void full_file_undoes_the_statement_only()
    {
        QFETCH(QString, statement);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, {QStringLiteral("create table wide (id number primary key, txt varchar2(4000), txt2 varchar2(4000))"),
                             QStringLiteral("insert into wide values (0, 'short', null)"), QStringLiteral("commit")}),
                 0);
        sqlite3 *conn = s->Impl()->Conn;
        const auto pragma = [conn](const char *sql) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
            const long long value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
            sqlite3_finalize(stmt);
            return value;
        };
        QCOMPARE(sqlite3_exec(conn, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(pragma("PRAGMA freelist_count"), 0LL); // every new page grows the file
        const long long limit = pragma("PRAGMA page_count");
        QCOMPARE(pragma(QStringLiteral("PRAGMA max_page_count = %1").arg(limit).toUtf8().constData()), limit);
        const QString state = QStringLiteral("select count(*) || ':' || sum(length(txt) + nvl(length(txt2), 0)) from wide");
        const QString before = QueryText(*s, state);
        s->Execute(QStringLiteral("insert into dept values (99, 'KEEP ME', null)"));
        const QVariantList binds{1, QString(4000, QLatin1Char('b'))};
        QString message;
        const auto run = [&] {
            try {
                s->Execute(statement, statement.contains(QLatin1String(":1")) ? binds : QVariantList());
                return 0;
            } catch (const EEngineError &e) {
                message = e.what();
                return e.Code();
            }
        };
        QCOMPARE(run(), 1653);
        QVERIFY2(s->InTransaction(), qPrintable(message));
        QCOMPARE(QueryText(*s, state), before);
        QCOMPARE(QueryText(*s, QStringLiteral("select dname from dept where deptno = 99")), QStringLiteral("KEEP ME"));
        // the transaction goes on and commits its earlier change
        QCOMPARE(s->Execute(QStringLiteral("update dept set loc = 'HERE' where deptno = 99")), 1LL);
        s->Commit();
        QCOMPARE(pragma("PRAGMA page_count") <= limit, true);
        // with room again the same statement runs
        pragma("PRAGMA max_page_count = 1073741823");
        QCOMPARE(run(), 0);
        s->Commit();
        const QString after = QueryText(*s, state);
        QVERIFY(after != before);
        s.reset();
        db.reset();
        QVERIFY(IntegrityOk(path));
        auto again = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*again, QStringLiteral("select dname, loc from dept where deptno = 99")),
                 QStringLiteral("KEEP ME|HERE"));
        QCOMPARE(QueryText(*again, state), after);
    }

    // A full disk (ENOSPC), a failing device (EIO) or the process's file-size limit (EFBIG)
    // while the transaction writes: SQLite rolls the whole transaction back, the engine begins
    // it again as it was before the failing statement or COMMIT, and only that fails. Once the
    // fault is gone the same transaction commits everything, written once. Past the memory
    // bound of kept changes the transaction is lost, and the client hears so.
    // Rows the session writes a second time (its kept changes after a failed COMMIT, an
    // autonomous unit's commit after its caller's rollback) are counted once in the table
    // monitoring, as they were written once by the user.
    void rows_written_again_are_counted_once_data()
    {
        QTest::addColumn<QString>("fault"); // at the first COMMIT; "" none
        QTest::addColumn<QString>("end");   // how the caller's transaction ends
        QTest::newRow("full disk at commit") << "enospc"
                                             << "commit";
        QTest::newRow("i/o error at commit") << "eio"
                                             << "commit";
        QTest::newRow("caller's rollback after an autonomous commit") << ""
                                                                      << "rollback";
    }

    void rows_written_again_are_counted_once()
    {
        QFETCH(QString, fault);
        QFETCH(QString, end);
        TFaultVfs &vfs = TFaultVfs::Install();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        const QString monitored = QStringLiteral(
            "select listagg(inserts || '/' || updates || '/' || deletes, ' ') within group (order "
            "by table_name) "
            "from user_tab_modifications where table_name in ('ACCT', 'T25', 'LOG_T')");
        // the fixture's own rows: what follows is counted from here
        const QString before = QueryText(*s, monitored);
        QCOMPARE(before, QStringLiteral("2/0/0"));
        QCOMPARE(RunAll(*s, {QStringLiteral("insert into acct values (3, 30)"),
                             QStringLiteral("update acct set v = 0 where id = 1"),
                             QStringLiteral("delete from acct where id = 2"),
                             QStringLiteral("insert into t25 values (1)"),
                             QStringLiteral("begin auto_p('logged'); end;"),
                             QStringLiteral("insert into t25 values (2)")}),
                 0);
        if (!fault.isEmpty()) {
            vfs.Fail({path, path + QStringLiteral("-wal")},
                     fault == QLatin1String("enospc") ? SQLITE_FULL : SQLITE_IOERR_WRITE);
            int got = 0;
            try {
                s->Commit();
            } catch (const EEngineError &e) {
                got = e.Code();
            }
            vfs.Fail({}, SQLITE_OK);
            QVERIFY(got != 0);
            QVERIFY(s->InTransaction()); // kept: written again
        }
        s->Execute(end);
        // inserts/updates/deletes of ACCT (with the fixture's two rows), LOG_T and T25: a rolled
        // back row counts as written
        QCOMPARE(QueryText(*s, monitored), QStringLiteral("3/1/1 1/0/0 2/0/0"));
        QCOMPARE(QueryText(*s, QStringLiteral("select count(*) from log_t")), QStringLiteral("1"));
    }

    void fault_keeps_the_transaction_data()
    {
        QTest::addColumn<QString>("fault");     // enospc, eio, efbig
        QTest::addColumn<QString>("statement"); // "" : the COMMIT meets the fault
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("bound");        // the transaction's changes outgrew what is kept
        // a small page cache spills the statement's pages to the write-ahead log while it runs
        const QString spill = QStringLiteral("insert into copy select b.id + 10000 * l.n, b.v from big b, "
                                             "(select level n from dual connect by level <= 20) l");
        for (const char *fault : {"enospc", "eio", "efbig"}) {
            const int code = QByteArray(fault) == "enospc" ? 1653 : 1115;
            QTest::addRow("%s during a statement", fault) << fault << spill << code << false;
            QTest::addRow("%s at commit", fault) << fault << QString() << code << false;
        }
        QTest::newRow("eio at commit past the bound") << "eio" << QString() << 1115 << true;
        QTest::newRow("efbig during a statement past the bound") << "efbig" << spill << 1115 << true;
        // the fault may meet the trigger's statement, inside the statement that fires it
        QTest::newRow("eio during a statement with a row trigger")
            << "eio" << spill + QStringLiteral(" where b.id <= 1000") << 1115 << false;
    }

    void fault_keeps_the_transaction()
    {
        QFETCH(QString, fault);
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(bool, bound);
        TFaultVfs &vfs = TFaultVfs::Install();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        auto other = DemoSession(db);
        MakeBig(*s, 2000);
        QCOMPARE(RunAll(*s, kAutonomousFixture), 0);
        s->Execute(QStringLiteral("create table copy as select * from big where 1 = 0"));
        if (statement.contains(QLatin1String("b.id <= 1000"))) {
            QCOMPARE(RunAll(*s, {QStringLiteral("create table copy_log (id number, note varchar2(100))"),
                                 QStringLiteral("create trigger copy_ins after insert on copy for each row begin "
                                                "insert into copy_log values (:new.id, rpad('x', 100, 'x')); end;")}),
                     0);
        }
        sqlite3_exec(s->Impl()->Conn, "PRAGMA cache_size = 20", nullptr, nullptr, nullptr);
        // the transaction's earlier work: rows of the caller, and a log row an autonomous unit
        // committed inside it
        const QStringList earlier = {QStringLiteral("insert into dept values (99, 'KEEP ME', null)"),
                                     QStringLiteral("update big set v = 1 where id <= 10"),
                                     QStringLiteral("delete from acct where id = 2"),
                                     QStringLiteral("begin auto_p('kept'); end;"),
                                     QStringLiteral("savepoint before_t25"),
                                     QStringLiteral("insert into t25 values (1)"),
                                     QStringLiteral("insert into t25 values (2)"),
                                     QStringLiteral("rollback to before_t25"),
                                     QStringLiteral("insert into t25 values (3)")};
        QCOMPARE(RunAll(*s, earlier), 0);
        if (bound) {
            s->Impl()->Keep->Limit = 64; // smaller than the changes above
        }
        const QString mine = QStringLiteral(
            "select (select dname from dept where deptno = 99) || ':' || (select sum(v) from big) || ':' || "
            "(select count(*) from copy) || ':' || (select listagg(n, ',') within group (order by n) from t25) || ':' || "
            "(select count(*) from acct) || ':' || (select count(*) from log_t) from dual");
        const QString kept = QStringLiteral("KEEP ME:10:0:3:1:1");
        QCOMPARE(QueryText(*s, mine), kept);
        struct TNoWrites {
            rlimit Was{};
            TNoWrites()
            {
                ::signal(SIGXFSZ, SIG_IGN);
                ::getrlimit(RLIMIT_FSIZE, &Was);
                rlimit none = Was;
                none.rlim_cur = 0;
                ::setrlimit(RLIMIT_FSIZE, &none);
            }
            ~TNoWrites() { ::setrlimit(RLIMIT_FSIZE, &Was); }
        };
        int got = 0;
        QString message;
        {
            std::optional<TNoWrites> noWrites;
            if (fault == QLatin1String("efbig")) {
                noWrites.emplace();
            } else {
                vfs.Fail({path, path + QStringLiteral("-wal")}, fault == QLatin1String("enospc") ? SQLITE_FULL : SQLITE_IOERR_WRITE);
            }
            try {
                if (statement.isEmpty()) {
                    s->Commit();
                } else {
                    s->Execute(statement);
                }
            } catch (const EEngineError &e) {
                got = e.Code();
                message = e.Message();
            }
            vfs.Fail({}, SQLITE_OK);
        }
        QVERIFY2(got == code, qPrintable(message));
        const QString lostText = QStringLiteral("the whole transaction was rolled back");
        if (bound) {
            QVERIFY2(message.contains(lostText), qPrintable(message));
            QVERIFY(!s->InTransaction());
            QCOMPARE(QueryText(*s, QStringLiteral("select count(*) from dept where deptno = 99")), QStringLiteral("0"));
            QVERIFY(WriteLockFree(*other));
        } else {
            QVERIFY2(!message.contains(lostText), qPrintable(message));
            QVERIFY(s->InTransaction());
            QCOMPARE(QueryText(*s, mine), kept);
            // still the session's own: another session sees none of it and cannot write
            QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from dept where deptno = 99")), QStringLiteral("0"));
            QVERIFY(!WriteLockFree(*other));
            // the transaction goes on and commits all of it
            QCOMPARE(s->Execute(QStringLiteral("update dept set loc = 'HERE' where deptno = 99")), 1LL);
            s->Commit();
            QCOMPARE(QueryText(*other, mine), kept);
            if (!statement.isEmpty()) {
                s->Execute(statement);
                s->Commit();
                const bool fired = statement.contains(QLatin1String("b.id <= 1000"));
                QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from copy")),
                         fired ? QStringLiteral("20000") : QStringLiteral("40000"));
                if (fired) {
                    QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from copy_log")), QStringLiteral("20000"));
                }
            }
        }
        QCOMPARE(s->Execute(QStringLiteral("insert into dept values (97, 'NEXT', null)")), 1LL);
        s->Commit();
        // the autonomous unit's log row, once, whatever became of its caller (written again at
        // the first transaction end after the fault where the caller's end could not)
        QCOMPARE(QueryText(*other, QStringLiteral("select count(*) from log_t")), QStringLiteral("1"));
        other.reset();
        s.reset();
        db.reset();
        QVERIFY(IntegrityOk(path));
        auto again = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*again, QStringLiteral("select listagg(dname || '/' || loc, ',') within group (order by deptno) "
                                                  "from dept where deptno in (97, 99)")),
                 bound ? QStringLiteral("NEXT/") : QStringLiteral("NEXT/,KEEP ME/HERE"));
        QCOMPARE(QueryText(*again, QStringLiteral("select count(*) from log_t")), QStringLiteral("1"));
    }

    // SET TRANSACTION READ ONLY refuses every change (ORA-01456) until COMMIT or ROLLBACK, and
    // SET TRANSACTION is only the first statement of a transaction (ORA-01453).
    void set_transaction_refuses_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("error");
        const QStringList readOnly{QStringLiteral("set transaction read only")};
        QTest::newRow("read only: insert") << readOnly << "insert into dept values (96, 'NEW', null)" << 1456;
        QTest::newRow("read only: update") << readOnly << "update dept set loc = 'X' where deptno = 10" << 1456;
        QTest::newRow("read only: delete") << readOnly << "delete from dept where deptno = 40" << 1456;
        QTest::newRow("read only: merge")
            << readOnly << "merge into dept d using (select 10 n from dual) s on (d.deptno = s.n) "
                           "when matched then update set d.loc = 'Y'"
            << 1456;
        QTest::newRow("read only: select for update") << readOnly << "select * from dept where deptno = 10 for update" << 1456;
        QTest::newRow("read only: insert in a block")
            << readOnly << "begin insert into dept values (96, 'NEW', null); end;" << 1456;
        // refused where Oracle allows them: they would take the write lock
        QTest::newRow("read only: lock table") << readOnly << "lock table dept in exclusive mode" << 1456;
        QTest::newRow("read only: savepoint") << readOnly << "savepoint sp" << 1456;
        QTest::newRow("read only: an autonomous unit's insert") << kAutonomousFixture + readOnly << "begin auto_p; end;" << 1456;
        QTest::newRow("read only, named") << QStringList{QStringLiteral("set transaction read only name 'report'")}
                                          << "insert into dept values (96, 'NEW', null)" << 1456;
        QTest::newRow("not the first statement") << QStringList{QStringLiteral("insert into dept values (96, 'NEW', null)")}
                                                 << "set transaction read only" << 1453;
        QTest::newRow("twice") << QStringList{QStringLiteral("set transaction isolation level serializable")}
                               << "set transaction read only" << 1453;
        QTest::newRow("read write, then read only") << QStringList{QStringLiteral("set transaction read write")}
                                                    << "set transaction read only" << 1453;
    }

    void set_transaction_refuses()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, statement);
        QFETCH(int, error);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        const QString state = QStringLiteral("select count(*) || ':' || max(loc) from dept");
        QCOMPARE(RunAll(*s, before), 0);
        const QString was = QueryText(*s, state);
        QCOMPARE(RunAll(*s, {statement}), error);
        QCOMPARE(QueryText(*s, state), was);
        // the transaction's end ends the mode: the statement runs in the next one
        s->Rollback();
        QVERIFY(!s->InTransaction());
        QCOMPARE(RunAll(*s, {statement}), 0);
        s->Rollback();
    }

    // READ ONLY and SERIALIZABLE see the data as their transaction began; a serializable
    // transaction cannot write after another session committed meanwhile (ORA-08177); READ
    // COMMITTED sees each commit.
    void set_transaction_snapshot_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("otherCommits");
        QTest::addColumn<bool>("seesCommit");
        QTest::addColumn<int>("write"); // the session's insert afterwards
        QTest::newRow("read only") << "read only" << true << false << 1456;
        QTest::newRow("serializable, another session committed") << "isolation level serializable" << true << false << 8177;
        QTest::newRow("serializable alone") << "isolation level serializable" << false << false << 0;
        QTest::newRow("read committed") << "isolation level read committed" << true << true << 0;
    }

    void set_transaction_snapshot()
    {
        QFETCH(QString, mode);
        QFETCH(bool, otherCommits);
        QFETCH(bool, seesCommit);
        QFETCH(int, write);
        QTemporaryDir dir;
        auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("t.db")));
        auto s = DemoSession(db);
        auto other = DemoSession(db);
        const QString count = QStringLiteral("select count(*) from dept");
        const int before = QueryText(*s, count).toInt();
        QCOMPARE(RunAll(*s, {QStringLiteral("set transaction ") + mode}), 0);
        QCOMPARE(QueryText(*s, count).toInt(), before);
        if (otherCommits) {
            QCOMPARE(other->Execute(QStringLiteral("insert into dept values (95, 'OTHER', null)")), 1LL);
            other->Commit();
        }
        const int committed = before + (otherCommits ? 1 : 0);
        QCOMPARE(QueryText(*s, count).toInt(), seesCommit ? committed : before);
        QString msg;
        const int got = RunAll(*s, {QStringLiteral("insert into dept values (94, 'MINE', null)")}, nullptr, &msg);
        QVERIFY2(got == write, qPrintable(msg));
        if (write == 0) {
            QVERIFY(s->InTransaction());
            // the write lock is the session's: another writer does not get it
            QVERIFY(!WriteLockFree(*other));
            s->Commit();
            QCOMPARE(QueryText(*other, QStringLiteral("select dname from dept where deptno = 94")), QStringLiteral("MINE"));
        } else {
            QVERIFY(!s->InTransaction());
            QVERIFY(WriteLockFree(*other));
            s->Rollback();
        }
        // the next transaction sees every commit and writes
        QCOMPARE(QueryText(*s, count).toInt(), committed + (write == 0 ? 1 : 0));
        QCOMPARE(s->Execute(QStringLiteral("update dept set loc = 'NEXT' where deptno = 10")), 1LL);
        s->Commit();
    }

    // SET TRANSACTION .. NAME names the transaction in V$TRANSACTION while it is open.
    void transaction_name_shows_in_v_transaction()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto s = DemoSession(db);
        QCOMPARE(RunAll(*s, {QStringLiteral("set transaction read write name 'nightly load'"),
                             QStringLiteral("insert into dept values (92, 'NAMED', null)")}),
                 0);
        QCOMPARE(QueryText(*system, QStringLiteral("select name from v$transaction")), QStringLiteral("nightly load"));
        s->Commit();
        QCOMPARE(RunAll(*s, {QStringLiteral("update dept set loc = 'X' where deptno = 92")}), 0);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$transaction where name is not null")),
                 QStringLiteral("0"));
        s->Rollback();
    }

    // A serializable transaction whose first write meets another session's open transaction
    // waits for it: its rollback lets the write go on, as nothing changed since the snapshot.
    void serializable_write_waits_for_the_holder()
    {
        QTemporaryDir dir;
        auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("t.db")));
        auto s = DemoSession(db);
        auto other = DemoSession(db);
        QCOMPARE(RunAll(*s, {QStringLiteral("set transaction isolation level serializable")}), 0);
        QCOMPARE(other->Execute(QStringLiteral("update dept set loc = 'HELD' where deptno = 10")), 1LL);
        std::atomic<int> error{-1};
        std::thread writer([&] { error = RunAll(*s, {QStringLiteral("insert into dept values (93, 'WAITED', null)")}); });
        QThread::msleep(300);
        QCOMPARE(error.load(), -1);
        other->Rollback();
        writer.join();
        QCOMPARE(error.load(), 0);
        s->Commit();
        QCOMPARE(QueryText(*other, QStringLiteral("select dname from dept where deptno = 93")), QStringLiteral("WAITED"));
    }

    // A process killed (SIGKILL) at any moment of the work the autonomous transactions and DDL
    // add: while a unit's COMMIT writes the journal, while a rollback writes its entries again,
    // while a COMMIT lets go of them, during DDL, and while the next open replays what the last
    // one left. Children are killed one after another on the same file, each opening what the
    // one before left, and report every commit whose call returned. Then every one of those is
    // there once, every rolled-back row is gone, and the file is sound.
    void sigkill_at_any_moment_loses_no_commit_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("unit commits, caller rolls back") << "rollback";
        QTest::newRow("unit commits, caller commits") << "commit";
        QTest::newRow("unit commits, then DDL") << "ddl";
    }

    void sigkill_at_any_moment_loses_no_commit()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        {
            auto s = DemoSession(TDatabase::OpenFile(path));
            QCOMPARE(RunAll(*s, kAutonomousFixture + QStringList{QStringLiteral(
                                                         "create or replace procedure auto_id(p number) is pragma "
                                                         "autonomous_transaction; begin insert into log_t values (p, 'id'); "
                                                         "commit; end;")}),
                     0);
        }
        QSet<int> logged, kept, rolledBack, tables, dropping, dropped;
        // below 100 ms from the child's start: early kills land in the open and its replay of what
        // the child before left; the others from the child's first report
        const int delays[] = {15, 45, 90, 140, 200, 260, 330, 30, 110, 400};
        for (int round = 0; round < int(std::size(delays)); ++round) {
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                alarm(30);
                const auto report = [&](char kind, int id) {
                    const QByteArray line = QByteArray(1, kind) + ' ' + QByteArray::number(id) + '\n';
                    (void)!::write(fds[1], line.constData(), size_t(line.size()));
                };
                try {
                    auto s = DemoSession(TDatabase::OpenFile(path));
                    for (int i = round * 100000 + 1;; ++i) {
                        s->Execute(QStringLiteral("begin insert into t25 values (%1); auto_id(%1); end;").arg(i));
                        report('L', i);
                        if (mode == QLatin1String("rollback")) {
                            s->Rollback();
                            report('R', i);
                        } else if (mode == QLatin1String("commit")) {
                            s->Commit();
                            report('T', i);
                        } else {
                            // DDL commits the caller's row with the unit's mark
                            s->Execute(QStringLiteral("create table d%1 as select %1 n from dual").arg(i));
                            report('T', i);
                            report('D', i);
                            if (i % 2 == 0) {
                                // a kill between the DROP and its report leaves either state
                                report('Y', i - 1);
                                s->Execute(QStringLiteral("drop table d%1 purge").arg(i - 1));
                                report('X', i - 1);
                            }
                        }
                    }
                } catch (const std::exception &e) {
                    // the parent names it: a child must never end by itself
                    const QByteArray line = QByteArray("E ") + QByteArray(e.what()).replace('\n', ' ') + '\n';
                    (void)!::write(fds[1], line.constData(), size_t(line.size()));
                } catch (...) {
                }
                ::_exit(1);
            }
            ::close(fds[1]);
            QByteArray out;
            char buffer[4096];
            if (delays[round] >= 100) {
                // The later kills land in the work, not in the open: on a slow build (sanitizers)
                // or a loaded machine the open alone can take longer than every delay.
                pollfd first{fds[0], POLLIN, 0};
                if (::poll(&first, 1, 20000) > 0) {
                    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
                    if (n > 0) {
                        out.append(buffer, n);
                    }
                }
            }
            QThread::msleep(delays[round]);
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
                out.append(buffer, n);
            }
            ::close(fds[0]);
            QByteArray childError;
            for (const QByteArray &line : out.split('\n')) {
                if (line.startsWith("E ")) {
                    childError = line.mid(2);
                }
            }
            QVERIFY2(WIFSIGNALED(status),
                     qPrintable(QStringLiteral("the child ended before it was killed: %1").arg(QString::fromUtf8(childError))));
            for (const QByteArray &line : out.split('\n')) {
                if (line.size() < 3 || line.startsWith("E ")) {
                    continue;
                }
                const int id = line.mid(2).toInt();
                switch (line.at(0)) {
                case 'L': logged << id; break;
                case 'T': kept << id; break;
                case 'R': rolledBack << id; break;
                case 'D': tables << id; break;
                case 'Y': dropping << id; break;
                case 'X': dropped << id; break;
                }
            }
            QVERIFY2(IntegrityOk(path), qPrintable(QStringLiteral("after the kill at %1 ms").arg(delays[round])));
        }
        QVERIFY(!logged.isEmpty());
        qInfo("%d kills: %lld unit commits, %lld caller commits, %lld caller rollbacks, %lld tables made",
              int(std::size(delays)), qlonglong(logged.size()), qlonglong(kept.size()), qlonglong(rolledBack.size()),
              qlonglong(tables.size()));
        auto s = DemoSession(TDatabase::OpenFile(path));
        const auto ids = [&](const QString &sql) {
            QMultiHash<int, int> seen;
            const QStringList rows = QueryText(*s, sql).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &row : rows) {
                seen.insert(row.toInt(), 1);
            }
            return seen;
        };
        const auto logs = ids(QStringLiteral("select n from log_t where note = 'id'"));
        for (const int id : std::as_const(logged)) {
            QVERIFY2(logs.count(id) == 1, qPrintable(QStringLiteral("log row %1 seen %2 times").arg(id).arg(logs.count(id))));
        }
        const auto callers = ids(QStringLiteral("select n from t25"));
        for (const int id : std::as_const(kept)) {
            QVERIFY2(callers.count(id) == 1, qPrintable(QStringLiteral("committed row %1 seen %2 times").arg(id).arg(callers.count(id))));
        }
        for (const int id : std::as_const(rolledBack)) {
            QVERIFY2(!callers.contains(id), qPrintable(QStringLiteral("rolled-back row %1 is there").arg(id)));
        }
        for (const int id : std::as_const(tables)) {
            const QString there = QueryText(*s, QStringLiteral("select count(*) from user_tables where table_name = 'D%1'").arg(id));
            if (dropping.contains(id) && !dropped.contains(id)) {
                QVERIFY2(there == QLatin1String("0") || there == QLatin1String("1"), qPrintable(there));
            } else {
                QVERIFY2(there == (dropped.contains(id) ? QLatin1String("0") : QLatin1String("1")),
                         qPrintable(QStringLiteral("table D%1: %2 found").arg(id).arg(there)));
            }
            if (there == QLatin1String("1")) {
                QCOMPARE(QueryText(*s, QStringLiteral("select n from d%1").arg(id)), QString::number(id));
            }
        }
        // the file takes writes
        QCOMPARE(s->Execute(QStringLiteral("insert into t25 values (-1)")), 1LL);
        s->Commit();
    }
};

BRENVO_TEST(tst_Transactions)
#include "tst_Transactions.moc"
