#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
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

    // A write that finds the file full fails as a full tablespace does: that statement is undone,
    // the transaction's earlier change stays, the session goes on and the file stays sound.
    void full_file_undoes_the_statement_only()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        auto db = TDatabase::OpenFile(path);
        auto s = DemoSession(db);
        MakeBig(*s, 2000);
        s->Execute(QStringLiteral("create table copy as select * from big where 1 = 0"));
        s->Execute(QStringLiteral("insert into dept values (99, 'KEEP ME', null)"));
        sqlite3 *conn = s->Impl()->Conn;
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(conn, "PRAGMA page_count", -1, &count, nullptr);
        QCOMPARE(sqlite3_step(count), SQLITE_ROW);
        const int now = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        QCOMPARE(sqlite3_exec(conn, QStringLiteral("PRAGMA max_page_count = %1").arg(now + 2).toUtf8().constData(), nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        const QString fill = QStringLiteral("insert into copy select b.id + 10000 * l.n, b.v from big b, "
                                            "(select level n from dual connect by level <= 20) l");
        QCOMPARE(RunAll(*s, {fill}), 1653);
        QVERIFY(s->InTransaction());
        QCOMPARE(QueryText(*s, QStringLiteral("select count(*) from copy")), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, QStringLiteral("select dname from dept where deptno = 99")), QStringLiteral("KEEP ME"));
        sqlite3_exec(conn, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
        QCOMPARE(RunAll(*s, {fill}), 0);
        s->Commit();
        s.reset();
        db.reset();
        auto again = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*again, QStringLiteral("select count(*) from copy")), QStringLiteral("40000"));
        QCOMPARE(QueryText(*again, QStringLiteral("select dname from dept where deptno = 99")), QStringLiteral("KEEP ME"));
        again.reset();
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *check = nullptr;
        sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr);
        QCOMPARE(sqlite3_step(check), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))), QStringLiteral("ok"));
        sqlite3_finalize(check);
        sqlite3_close(raw);
    }
};

BRENVO_TEST(tst_Transactions)
#include "tst_Transactions.moc"
