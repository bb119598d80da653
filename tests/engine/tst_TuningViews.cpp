#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace engine;
using namespace enginetest;

// The dynamic views of DBA and tuning scripts: latches, plan statistics, shared cursors, undo
// and wait statistics, pluggable databases, SQL monitoring and DBA_LOCK_INTERNAL, with Oracle's
// columns and rows from what the engine has.
class tst_TuningViews : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSystem;
    std::unique_ptr<TSession> FDemo;

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSystem = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        FDemo = DemoSession(FDb);
    }
    void cleanup()
    {
        FDemo.reset();
        FSystem.reset();
        FDb.reset();
    }

    void views_have_oracles_columns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");
        QTest::newRow("V$LATCH") << "v$latch" << "addr, latch#, level#, name, hash, gets, misses, sleeps, immediate_gets, "
                                                  "immediate_misses, waiters_woken, waits_holding_latch, spin_gets, sleep1, "
                                                  "sleep11, wait_time, con_id";
        QTest::newRow("V$LATCH_CHILDREN") << "v$latch_children" << "addr, latch#, child#, name, gets, misses, sleeps, wait_time";
        QTest::newRow("V$LATCH_PARENT") << "v$latch_parent" << "addr, latch#, level#, name, gets, misses";
        QTest::newRow("V$LATCHNAME") << "v$latchname" << "latch#, name, display_name, hash, type, con_id";
        QTest::newRow("V$LATCHHOLDER") << "v$latchholder" << "pid, sid, laddr, name, gets, con_id";
        QTest::newRow("V$LATCH_MISSES") << "v$latch_misses" << "parent_name, \"WHERE\", nwfail_count, sleep_count, location";
        QTest::newRow("V$SQL_PLAN_STATISTICS")
            << "v$sql_plan_statistics" << "sql_id, child_number, operation_id, executions, last_starts, starts, "
                                          "last_output_rows, output_rows, last_cr_buffer_gets, last_elapsed_time, "
                                          "elapsed_time, last_memory_used, active_time, con_id";
        QTest::newRow("V$SQL_PLAN_STATISTICS_ALL")
            << "v$sql_plan_statistics_all" << "sql_id, plan_hash_value, id, parent_id, depth, operation, options, "
                                              "object_name, cost, cardinality, bytes, last_starts, last_output_rows, "
                                              "last_elapsed_time, con_id";
        QTest::newRow("V$SQL_SHARED_CURSOR")
            << "v$sql_shared_cursor" << "sql_id, address, child_address, child_number, unbound_cursor, optimizer_mismatch, "
                                        "bind_mismatch, language_mismatch, roll_invalid_mismatch, use_feedback_stats, reason, con_id";
        QTest::newRow("V$UNDOSTAT") << "v$undostat" << "begin_time, end_time, undotsn, undoblks, txncount, maxquerylen, "
                                                        "maxqueryid, maxconcurrency, ssolderrcnt, nospaceerrcnt, activeblks, "
                                                        "unexpiredblks, expiredblks, tuned_undoretention, con_id";
        QTest::newRow("V$WAITSTAT") << "v$waitstat" << "class, count, time, con_id";
        QTest::newRow("V$PDBS") << "v$pdbs" << "con_id, dbid, con_uid, guid, name, open_mode, restricted, open_time, "
                                                "total_size, block_size, recovery_status, creation_time";
        QTest::newRow("V$SQL_MONITOR") << "v$sql_monitor" << "key, report_id, status, user#, username, module, sid, sql_id, "
                                                              "sql_text, sql_exec_start, sql_exec_id, elapsed_time, cpu_time, "
                                                              "buffer_gets, error_number, con_id";
        QTest::newRow("DBA_LOCK_INTERNAL") << "dba_lock_internal"
                                           << "session_id, lock_type, mode_held, mode_requested, lock_id1, lock_id2";
        QTest::newRow("GV$LATCH") << "gv$latch" << "inst_id, addr, latch#, name, gets";
        QTest::newRow("GV$SQL_MONITOR") << "gv$sql_monitor" << "inst_id, key, status, sql_id";
        QTest::newRow("GV$UNDOSTAT") << "gv$undostat" << "inst_id, begin_time, txncount";
        QTest::newRow("GV$WAITSTAT") << "gv$waitstat" << "inst_id, class, count";
        QTest::newRow("GV$SQL_SHARED_CURSOR") << "gv$sql_shared_cursor" << "inst_id, sql_id, child_number";
        QTest::newRow("GV$PDBS") << "gv$pdbs" << "inst_id, con_id, name";
        QTest::newRow("GV$SQL_PLAN_STATISTICS_ALL") << "gv$sql_plan_statistics_all" << "inst_id, sql_id, id, operation";
    }
    void views_have_oracles_columns()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        QString message;
        QCOMPARE(RunAll(*FSystem, {QStringLiteral("select %1 from %2 where 1 = 0").arg(columns, view)}, nullptr, &message), 0);
        // the views are the DBA's: a plain user sees none of them
        QCOMPARE(RunAll(*FDemo, {QStringLiteral("select count(*) from %1").arg(view)}), 942);
    }

    void views_of_what_the_engine_lacks_are_empty_data()
    {
        QTest::addColumn<QString>("view");
        // no latches, no plan statistics at STATISTICS_LEVEL TYPICAL, not a container database
        for (const char *view : {"v$latch", "v$latch_children", "v$latch_parent", "v$latchname", "v$latchholder",
                                 "v$latch_misses", "v$sql_plan_statistics", "v$pdbs"}) {
            QTest::newRow(view) << QString::fromLatin1(view);
        }
    }
    void views_of_what_the_engine_lacks_are_empty()
    {
        QFETCH(QString, view);
        QCOMPARE(QueryText(*FSystem, QStringLiteral("select count(*) from %1").arg(view)), QStringLiteral("0"));
    }

    void cursors_and_their_plans()
    {
        QCOMPARE(RunAll(*FDemo, {"begin dbms_stats.gather_table_stats(user, 'EMP'); end;"}), 0);
        QCOMPARE(QueryText(*FDemo, "select count(*) from emp where deptno = 20 and empno > 0"), QStringLiteral("4"));
        // every cursor of the shared pool once, child 0, nothing mismatched
        QCOMPARE(QueryText(*FSystem, "select count(*) from v$sql s where not exists (select 1 from v$sql_shared_cursor c "
                                     "where c.sql_id = s.sql_id and c.child_number = 0 and c.bind_mismatch = 'N' "
                                     "and c.optimizer_mismatch = 'N')"),
                 QStringLiteral("0"));
        // the plan lines with their estimates; the execution statistics are not gathered
        QCOMPARE(QueryText(*FSystem, "select count(*), count(p.cardinality), count(p.last_output_rows) "
                                     "from v$sql_plan_statistics_all p join v$sql s on s.sql_id = p.sql_id "
                                     "where s.sql_text like 'select count(*) from emp where deptno%' and p.id > 0"),
                 QStringLiteral("2|2|0"));
    }

    void undo_counts_the_transactions()
    {
        const qlonglong before = QueryText(*FSystem, "select txncount from v$undostat").toLongLong();
        QCOMPARE(RunAll(*FDemo, {"update emp set sal = sal where empno = 7100", "commit", "delete from emp where empno = -1",
                                 "rollback"}),
                 0);
        QVERIFY(QueryText(*FSystem, "select txncount from v$undostat").toLongLong() >= before + 1);
        QCOMPARE(QueryText(*FSystem, "select count(*) from v$undostat where begin_time <= end_time and undotsn = "
                                     "(select ts# from v$datafile where name like '%undotbs01.dbf')"),
                 QStringLiteral("1"));
    }

    void wait_classes_count_no_buffer_waits()
    {
        QCOMPARE(QueryText(*FSystem, "select count(*), sum(count), sum(time) from v$waitstat"), QStringLiteral("18|0|0"));
        QCOMPARE(QueryText(*FSystem, "select class from v$waitstat where rownum = 1"), QStringLiteral("data block"));
    }

    void lock_internal_names_the_session_locks()
    {
        const QString sid = QueryText(*FDemo, "select sys_context('USERENV', 'SID') from dual");
        QCOMPARE(RunAll(*FDemo, {"update emp set sal = sal where empno = 7100"}), 0);
        const QString locks = QStringLiteral("select lock_type || '/' || mode_held || '/' || mode_requested from dba_lock_internal "
                                             "where session_id = %1 and lock_type <> 'Edition Lock' order by 1")
                                  .arg(sid);
        QCOMPARE(QueryText(*FSystem, locks), QStringLiteral("DML/Row-X (SX)/None\nTransaction/Exclusive/None"));
        QCOMPARE(RunAll(*FDemo, {"commit"}), 0);
        QCOMPARE(QueryText(*FSystem, locks), QString());
    }

    void a_long_statement_is_monitored_while_it_runs()
    {
        std::atomic<int> code{-1};
        std::thread runner([&] {
            code = RunAll(*FDemo, {"select count(*) from (select level from dual connect by level <= 200000000)"});
        });
        const QString monitor = QStringLiteral("select status || '/' || username || '/' || "
                                               "case when elapsed_time >= 5000000 then 'long' end from v$sql_monitor");
        QTRY_COMPARE_WITH_TIMEOUT(QueryText(*FSystem, monitor), QStringLiteral("EXECUTING/DEMO/long"), 30000);
        QCOMPARE(QueryText(*FSystem, "select count(*) from v$sql_monitor m join v$session s on s.sid = m.sid "
                                     "and s.sql_id = m.sql_id and s.username = 'DEMO'"),
                 QStringLiteral("1"));
        FDemo->Break();
        runner.join();
        QCOMPARE(code.load(), 1013);
        QCOMPARE(QueryText(*FSystem, "select count(*) from v$sql_monitor"), QStringLiteral("0"));
    }
};

BRENVO_TEST(tst_TuningViews)
#include "tst_TuningViews.moc"
