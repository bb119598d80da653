#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/DatabaseImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace engine;
using namespace enginetest;

namespace
{

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0, 0));


TDbClock &Clock(const std::shared_ptr<TDatabase> &db)
{
    return *db->Impl()->Clock;
}

// Lets the runner start and finish whatever is due at the clock's time.
void Settle(const std::shared_ptr<TDatabase> &db)
{
    QVERIFY(db->Impl()->Runner->WaitIdle(20000));
}

// A database with the clock stopped at kStart and DEMO's log table that jobs write.
struct TJobFixture {
    std::shared_ptr<TDatabase> Db = TDatabase::OpenMemory();
    std::unique_ptr<TSession> Demo;

    TJobFixture()
    {
        Clock(Db).Set(kStart);
        Demo = DemoSession(Db);
        Demo->Execute(QStringLiteral("create table job_log(n number, who varchar2(128), sid number, at date)"));
    }

    // Submits WHAT with the interval, first due at kStart + seconds; returns the job number.
    long long Submit(const QString &what, const QString &interval, int seconds = 60, bool commit = true)
    {
        auto st = Demo->Prepare(QStringLiteral("begin dbms_job.submit(:j, :w, sysdate + :s / 86400, :i); end;"));
        TBindValue job;
        job.IsOut = true;
        st->Bind(QStringLiteral("J"), job);
        st->Bind(QStringLiteral("W"), QVariant(what));
        st->Bind(QStringLiteral("S"), QVariant(seconds));
        st->Bind(QStringLiteral("I"), QVariant(interval));
        st->Execute();
        if (commit) {
            Demo->Commit();
        }
        return st->BindValue(QStringLiteral("J")).Value.toLongLong();
    }

    QString Job(long long job, const QString &columns)
    {
        return QueryText(*Demo, QStringLiteral("select %1 from user_jobs where job = :1").arg(columns), {job});
    }

    QString LogRows() { return QueryText(*Demo, QStringLiteral("select n, who from job_log order by n")); }
};

const char *const kDateCols = "to_char(last_date, 'yyyy-mm-dd hh24:mi:ss'), to_char(next_date, 'yyyy-mm-dd hh24:mi:ss'), "
                              "failures, broken";

} // namespace

// DBMS_JOB, its queue views, the job runner and the database clock.
class tst_DbmsJob : public QObject
{
    Q_OBJECT
private slots:
    void clock_drives_sysdate_in_sql_and_plsql()
    {
        auto db = TDatabase::OpenMemory();
        Clock(db).Set(kStart);
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, "select to_char(sysdate, 'yyyy-mm-dd hh24:mi:ss'), to_char(systimestamp, 'yyyy-mm-dd hh24:mi:ss') from dual"),
                 QStringLiteral("2026-03-10 10:00:00|2026-03-10 10:00:00"));
        Clock(db).AdvanceSecs(90);
        auto st = demo->Prepare("begin :d := to_char(sysdate, 'yyyy-mm-dd hh24:mi:ss'); end;");
        TBindValue out;
        out.IsOut = true;
        out.Size = 30;
        st->Bind(QStringLiteral("D"), out);
        st->Execute();
        QCOMPARE(st->BindValue(QStringLiteral("D")).Value.toString(), QStringLiteral("2026-03-10 10:01:30"));
        // released, the clock follows the system's time again
        Clock(db).Release();
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime sysdate = QDateTime::fromString(QueryText(*demo, "select to_char(sysdate, 'yyyy-mm-dd hh24:mi:ss') from dual"),
                                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(qAbs(sysdate.secsTo(now)) < 5);
    }

    void submit_is_invisible_and_never_runs_until_commit()
    {
        TJobFixture f;
        auto other = DemoSession(f.Db);
        const long long job = f.Submit(QStringLiteral("insert into job_log values (1, user, null, sysdate);"),
                                       QStringLiteral("sysdate + 1"), 60, false);
        QCOMPARE(f.Job(job, "job"), QString::number(job)); // the submitting session sees it
        QCOMPARE(QueryText(*other, "select count(*) from user_jobs"), QStringLiteral("0"));
        Clock(f.Db).AdvanceSecs(120);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QString()); // uncommitted: never run
        f.Demo->Rollback();
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs"), QStringLiteral("0"));
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QString());
    }

    void committed_job_runs_at_its_time_in_its_own_session_as_owner()
    {
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("insert into job_log values (job, user, sys_context('userenv', 'sid'), sysdate);"),
                                       QStringLiteral("sysdate + 1"), 60);
        auto other = DemoSession(f.Db);
        QCOMPARE(QueryText(*other, "select log_user, priv_user, schema_user, interval, broken from user_jobs"),
                 QStringLiteral("DEMO|DEMO|DEMO|sysdate + 1|N"));
        QVERIFY(!QueryText(*other, "select nls_env from user_jobs").isEmpty());
        // not yet due
        Clock(f.Db).AdvanceSecs(59);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QString());
        Clock(f.Db).AdvanceSecs(1);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QStringLiteral("%1|DEMO").arg(job));
        const QString sid = QueryText(*f.Demo, "select sid from job_log");
        QVERIFY(sid != QString::number(f.Demo->SessionId()));
        QVERIFY(sid != QString::number(other->SessionId()));
        // NEXT_DATE is the interval evaluated when the run started
        QCOMPARE(f.Job(job, kDateCols), QStringLiteral("2026-03-10 10:01:00|2026-03-11 10:01:00|0|N"));
        QCOMPARE(f.Job(job, "this_date, total_time"), QStringLiteral("|0"));
        // and the next day it runs again
        Clock(f.Db).Set(QDateTime(QDate(2026, 3, 11), QTime(10, 1, 0)));
        Settle(f.Db);
        QCOMPARE(QueryText(*f.Demo, "select count(*) from job_log"), QStringLiteral("2"));
    }

    void interval_gives_next_date_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("next");  // after the run at 2026-03-10 10:01:00; "" removed
        QTest::newRow("a day") << "SYSDATE + 1" << "2026-03-11 10:01:00";
        QTest::newRow("two in the morning") << "TRUNC(SYSDATE) + 1 + 2/24" << "2026-03-11 02:00:00";
        QTest::newRow("an hour") << "sysdate + 1/24" << "2026-03-10 11:01:00";
        QTest::newRow("next monday") << "next_day(trunc(sysdate), 'MONDAY') + 8/24" << "2026-03-16 08:00:00";
        QTest::newRow("month end") << "last_day(trunc(sysdate))" << "2026-03-31 00:00:00";
        QTest::newRow("quoted null") << "null" << "";
        QTest::newRow("null expression") << "case when 1 = 0 then sysdate end" << "";
    }
    void interval_gives_next_date()
    {
        QFETCH(QString, interval);
        QFETCH(QString, next);
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("insert into job_log values (1, user, null, sysdate);"), interval, 60);
        Clock(f.Db).AdvanceSecs(60);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QStringLiteral("1|DEMO"));
        QCOMPARE(f.Job(job, "to_char(next_date, 'yyyy-mm-dd hh24:mi:ss')"), next);
    }

    // A one-off job: a null interval is taken as Oracle takes it, and the job runs once.
    void null_interval_runs_once()
    {
        TJobFixture f;
        f.Demo->Execute(QStringLiteral("declare j binary_integer; begin dbms_job.submit(j, 'insert into job_log values (1, user, null, sysdate);', "
                                       "sysdate + 60 / 86400, null); commit; end;"));
        QCOMPARE(QueryText(*f.Demo, "select nvl(interval, '(none)') from user_jobs"), QStringLiteral("null"));
        Clock(f.Db).AdvanceSecs(60);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QStringLiteral("1|DEMO"));
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs"), QStringLiteral("0"));
    }

    void what_sees_job_next_date_and_broken()
    {
        TJobFixture f;
        // the block moves its own next date and then marks itself broken on the second run
        const QString what = QStringLiteral(
            "insert into job_log values (job, user, null, next_date);\n"
            "next_date := sysdate + 2;\n"
            "if job_log_count > 1 then broken := true; end if;");
        QCOMPARE(RunAll(*f.Demo, {"create function job_log_count return number is n number; begin select count(*) into n from job_log; return n; end;"}), 0);
        const long long job = f.Submit(what, QStringLiteral("sysdate + 1"), 60);
        Clock(f.Db).AdvanceSecs(60);
        Settle(f.Db);
        // the block saw the interval's date as next_date, and set its own
        QCOMPARE(QueryText(*f.Demo, "select to_char(at, 'yyyy-mm-dd hh24:mi') from job_log"), QStringLiteral("2026-03-11 10:01"));
        QCOMPARE(f.Job(job, "to_char(next_date, 'yyyy-mm-dd hh24:mi'), broken"), QStringLiteral("2026-03-12 10:01|N"));
        Clock(f.Db).Set(QDateTime(QDate(2026, 3, 12), QTime(10, 1, 0)));
        Settle(f.Db);
        QCOMPARE(f.Job(job, "to_char(next_date, 'yyyy-mm-dd'), broken"), QStringLiteral("4000-01-01|Y"));
    }

    void failures_are_counted_up_to_broken()
    {
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("insert into job_log values (1/0, user, null, sysdate);"),
                                       QStringLiteral("sysdate + 1"), 60);
        QDateTime at = kStart.addSecs(60);
        // retried after 1, 2, 4, ... minutes, never later than the interval gives
        const int retryMinutes[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
        for (int failure = 1; failure <= 16; ++failure) {
            Clock(f.Db).Set(at);
            Settle(f.Db);
            QCOMPARE(f.Job(job, "failures"), QString::number(failure));
            if (failure == 16) {
                break;
            }
            QCOMPARE(f.Job(job, "broken"), QStringLiteral("N"));
            const QDateTime next = QDateTime::fromString(f.Job(job, "to_char(next_date, 'yyyy-mm-dd hh24:mi:ss')"),
                                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const qint64 expected = failure <= 11 ? std::min<qint64>(qint64(retryMinutes[failure - 1]) * 60, 86400) : 86400;
            QCOMPARE(at.secsTo(next), expected);
            at = next;
        }
        QCOMPARE(f.Job(job, "broken, to_char(next_date, 'yyyy-mm-dd')"), QStringLiteral("Y|4000-01-01"));
        QCOMPARE(f.LogRows(), QString()); // each failed run's work was rolled back
        // broken: time passes, nothing runs
        Clock(f.Db).AdvanceSecs(86400 * 3);
        Settle(f.Db);
        QCOMPARE(f.Job(job, "failures"), QStringLiteral("16"));
    }

    void broken_stops_and_resumes_a_job()
    {
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("insert into job_log values (1, user, null, sysdate);"),
                                       QStringLiteral("sysdate + 1"), 60);
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.broken(%1, true); end;").arg(job), "commit"}), 0);
        QCOMPARE(f.Job(job, "broken, to_char(next_date, 'yyyy-mm-dd')"), QStringLiteral("Y|4000-01-01"));
        Clock(f.Db).AdvanceSecs(600);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QString());
        // not broken again, due at the date given
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.broken(%1, false, sysdate + 1/1440); end;").arg(job), "commit"}), 0);
        QCOMPARE(f.Job(job, "broken, failures"), QStringLiteral("N|0"));
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QString());
        Clock(f.Db).AdvanceSecs(60);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QStringLiteral("1|DEMO"));
    }

    void run_executes_now_in_the_calling_session()
    {
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("insert into job_log values (job, user, sys_context('userenv', 'sid'), sysdate);"),
                                       QStringLiteral("sysdate + 7"), 3600);
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.broken(%1, true); end;").arg(job)}), 0);
        f.Demo->Execute(QStringLiteral("insert into job_log values (0, 'caller', null, null)"));
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.run(%1); end;").arg(job)}), 0);
        QCOMPARE(QueryText(*f.Demo, "select sid from job_log where n = :1", {job}), QString::number(f.Demo->SessionId()));
        // it committed the caller's work with its own, and a good run clears broken
        auto other = DemoSession(f.Db);
        QCOMPARE(QueryText(*other, "select count(*) from job_log"), QStringLiteral("2"));
        QCOMPARE(f.Job(job, kDateCols), QStringLiteral("2026-03-10 10:00:00|2026-03-17 10:00:00|0|N"));
        // a failing run raises ORA-12011 and counts the failure
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.what(%1, 'raise_application_error(-20001, ''no'');'); end;").arg(job)}), 0);
        QString message;
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.run(%1); end;").arg(job)}, nullptr, &message), 12011);
        QVERIFY2(message.contains(QLatin1String("ORA-20001")), qPrintable(message));
        QCOMPARE(f.Job(job, "failures"), QStringLiteral("1"));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::newRow("isubmit of a number in use") << "begin dbms_job.isubmit(77, 'null;', sysdate); dbms_job.isubmit(77, 'null;', sysdate); end;" << 1;
        QTest::newRow("remove of no job") << "begin dbms_job.remove(4711); end;" << 23421;
        QTest::newRow("change of no job") << "begin dbms_job.change(4711, 'null;', sysdate, null); end;" << 23421;
        QTest::newRow("run of no job") << "begin dbms_job.run(4711); end;" << 23421;
        QTest::newRow("broken of no job") << "begin dbms_job.broken(4711, true); end;" << 23421;
        QTest::newRow("interval that is no date") << "declare j number; begin dbms_job.submit(j, 'null;', sysdate, '''tomorrow'''); end;" << 23319;
        QTest::newRow("interval that does not parse") << "declare j number; begin dbms_job.submit(j, 'null;', sysdate, 'sysdate +'); end;" << 23319;
        QTest::newRow("what that does not compile") << "declare j number; begin dbms_job.submit(j, 'no_such_proc;', sysdate); end;" << 6550;
        QTest::newRow("no what") << "declare j number; begin dbms_job.submit(j, null, sysdate); end;" << 23319;
        QTest::newRow("another user's job") << "begin dbms_job.remove(900); end;" << 23421;
    }
    void errors()
    {
        QFETCH(QString, block);
        QFETCH(int, code);
        TJobFixture f;
        auto system = SystemSession(f.Db);
        QCOMPARE(RunAll(*system, {"begin dbms_job.isubmit(900, 'null;', sysdate + 1); end;", "commit"}), 0);
        QCOMPARE(RunAll(*f.Demo, {block}), code);
        // what failed left nothing behind
        f.Demo->Commit();
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs where job <> 77"), QStringLiteral("0"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_jobs where job = 900"), QStringLiteral("1"));
    }

    void change_and_its_parts_update_the_row()
    {
        TJobFixture f;
        const long long job = f.Submit(QStringLiteral("null;"), QStringLiteral("sysdate + 1"), 3600);
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.change(%1, 'dbms_output.put_line(1);', null, 'sysdate + 2'); end;").arg(job)}), 0);
        QCOMPARE(f.Job(job, "what, interval, to_char(next_date, 'hh24:mi')"), QStringLiteral("dbms_output.put_line(1);|sysdate + 2|11:00"));
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.next_date(%1, to_date('2030-01-02 03:04:05', 'yyyy-mm-dd hh24:mi:ss')); "
                                                 "dbms_job.interval(%1, 'sysdate + 3'); dbms_job.what(%1, 'null;'); end;").arg(job)}), 0);
        QCOMPARE(f.Job(job, "what, interval, to_char(next_date, 'yyyy-mm-dd hh24:mi:ss')"),
                 QStringLiteral("null;|sysdate + 3|2030-01-02 03:04:05"));
        // a null interval is kept as 'null'
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.interval(%1, null); end;").arg(job)}), 0);
        QCOMPARE(f.Job(job, "interval"), QStringLiteral("null"));
        auto st = f.Demo->Prepare(QStringLiteral("begin dbms_job.user_export(%1, :c); end;").arg(job));
        TBindValue call;
        call.IsOut = true;
        call.Size = 4000;
        call.Value = QString();
        st->Bind(QStringLiteral("C"), call);
        st->Execute();
        QCOMPARE(st->BindValue(QStringLiteral("C")).Value.toString(),
                 QStringLiteral("dbms_job.isubmit(job=>%1,what=>'null;',next_date=>to_date('2030-01-02:03:04:05','YYYY-MM-DD:HH24:MI:SS'),"
                                "interval=>'null',no_parse=>TRUE);").arg(job));
        QCOMPARE(RunAll(*f.Demo, {QStringLiteral("begin dbms_job.remove(%1); end;").arg(job), "commit"}), 0);
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs"), QStringLiteral("0"));
    }

    void views_show_jobs_by_owner()
    {
        TJobFixture f;
        const long long mine = f.Submit(QStringLiteral("null;"), QStringLiteral("sysdate + 1"), 3600);
        auto system = SystemSession(f.Db);
        QCOMPARE(RunAll(*system, {"begin dbms_job.isubmit(900, 'null;', sysdate + 1, 'sysdate + 1'); end;", "commit"}), 0);
        QCOMPARE(QueryText(*f.Demo, "select job from user_jobs"), QString::number(mine));
        // ALL_JOBS shows every job, as Oracle's does
        QCOMPARE(QueryText(*f.Demo, "select job from all_jobs order by job"), QStringLiteral("%1\n900").arg(mine));
        QCOMPARE(QueryText(*system, "select job, log_user from dba_jobs order by job"),
                 QStringLiteral("%1|DEMO\n900|SYSTEM").arg(mine));
        QCOMPARE(QueryText(*system, "select count(*) from dba_jobs_running"), QStringLiteral("0"));
        QCOMPARE(QueryText(*f.Demo, "select count(*) from all_procedures where object_name = 'DBMS_JOB' and procedure_name = 'SUBMIT'"),
                 QStringLiteral("1"));
    }

    // A job that writes waits for another session's open write transaction; while it runs it
    // shows in V$SESSION and DBA_JOBS_RUNNING as Oracle's job sessions do.
    void writing_job_waits_for_the_open_transaction()
    {
        TJobFixture f;
        auto system = SystemSession(f.Db);
        const long long job = f.Submit(QStringLiteral("insert into job_log values (job, user, null, sysdate);"),
                                       QStringLiteral("null"), 60);
        f.Demo->Execute(QStringLiteral("insert into job_log values (0, 'holder', null, null)"));
        Clock(f.Db).AdvanceSecs(60);
        QElapsedTimer waited;
        waited.start();
        QString program;
        while (waited.elapsed() < 10000) {
            program = QueryText(*system, "select program || '|' || module || '|' || action || '|' || type || '|' || username "
                                         "from v$session where program like 'oracle@% (J0%)'");
            if (!program.isEmpty()) {
                break;
            }
            QThread::msleep(10);
        }
        QVERIFY2(program.endsWith(QStringLiteral("(J000)|DBMS_SCHEDULER|DBMS_JOB$_%1|USER|DEMO").arg(job)), qPrintable(program));
        QCOMPARE(db_runner_running(f), 1);
        QCOMPARE(QueryText(*f.Demo, "select count(*) from job_log where n = :1", {job}), QStringLiteral("0"));
        f.Demo->Commit();
        Settle(f.Db);
        QCOMPARE(QueryText(*f.Demo, "select n, who from job_log order by n"), QStringLiteral("0|holder\n%1|DEMO").arg(job));
        // the null interval removed it after the run
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs"), QStringLiteral("0"));
        QCOMPARE(QueryText(*system, "select count(*) from v$session where program like 'oracle@% (J0%)'"), QStringLiteral("0"));
    }

    void job_queue_processes_limits_and_stops_the_runner()
    {
        TJobFixture f;
        auto system = SystemSession(f.Db);
        QCOMPARE(QueryText(*system, "select value, isdefault from v$parameter where name = 'job_queue_processes'"),
                 QStringLiteral("4000|TRUE"));
        QCOMPARE(RunAll(*system, {"alter system set job_queue_processes = 0"}), 0);
        QCOMPARE(QueryText(*system, "select value from v$parameter where name = 'job_queue_processes'"), QStringLiteral("0"));
        f.Submit(QStringLiteral("insert into job_log values (1, user, null, sysdate);"), QStringLiteral("null"), 60);
        f.Submit(QStringLiteral("insert into job_log values (2, user, null, sysdate);"), QStringLiteral("null"), 60);
        Clock(f.Db).AdvanceSecs(60);
        // due jobs it may not start: the runner never becomes idle, and nothing ran
        QVERIFY(!f.Db->Impl()->Runner->WaitIdle(300));
        QCOMPARE(f.LogRows(), QString());
        QCOMPARE(RunAll(*system, {"alter system set job_queue_processes = 1 scope = memory"}), 0);
        Settle(f.Db);
        QCOMPARE(f.LogRows(), QStringLiteral("1|DEMO\n2|DEMO"));
    }

    void alter_system_errors_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::newRow("no privilege") << "demo" << "alter system set job_queue_processes = 2" << 1031;
        QTest::newRow("too many") << "system" << "alter system set job_queue_processes = 4001" << 2097;
        QTest::newRow("negative") << "system" << "alter system set job_queue_processes = -1" << 2097;
        QTest::newRow("text") << "system" << "alter system set job_queue_processes = 'x'" << 2097;
        QTest::newRow("other parameter") << "system" << "alter system set no_such_parameter = 1" << 2065;
        QTest::newRow("kill unknown session") << "system" << "alter system kill session '12,34'" << 30;
        QTest::newRow("flush") << "system" << "alter system flush shared_pool" << 0;
        QTest::newRow("other action") << "system" << "alter system checkpoint global" << 2065;
        QTest::newRow("bad scope") << "system" << "alter system set job_queue_processes = 2 scope = disk" << 922;
        QTest::newRow("no value") << "system" << "alter system set job_queue_processes =" << 921;
        QTest::newRow("nothing") << "system" << "alter system" << 921;
    }
    void alter_system_errors()
    {
        QFETCH(QString, user);
        QFETCH(QString, statement);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto session = user == QLatin1String("demo") ? DemoSession(db) : SystemSession(db);
        QCOMPARE(RunAll(*session, {statement}), code);
        QCOMPARE(db->Impl()->Runner->MaxProcesses(), kJobQueueProcessesDefault);
    }

    void alter_system_scope_spfile_is_kept_by_the_file()
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("brenvo-jobq-%1.db").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
        {
            auto db = TDatabase::OpenFile(path);
            auto system = SystemSession(db);
            QCOMPARE(RunAll(*system, {"alter system set job_queue_processes = 7 comment = 'few' scope = spfile"}), 0);
            QCOMPARE(db->Impl()->Runner->MaxProcesses(), kJobQueueProcessesDefault);
            QCOMPARE(RunAll(*system, {"alter system set job_queue_processes = 3 scope = memory"}), 0);
            QCOMPARE(db->Impl()->Runner->MaxProcesses(), 3);
        }
        {
            auto db = TDatabase::OpenFile(path);
            QCOMPARE(db->Impl()->Runner->MaxProcesses(), 7);
        }
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }

    // The blocks the jobs browser and its dialogs send, and the script the job generator
    // writes, as they stand.
    void browser_and_generator_blocks_run()
    {
        TJobFixture f;
        const QStringList blocks = {
            // new job
            "declare\n  jobno number;\nbegin\n  dbms_job.submit(job => jobno\n                 ,what => 'insert into job_log values (10, user, null, sysdate);'\n"
            "                 ,next_date => to_date('2026/03/10 12:00:00', 'YYYY/MM/DD HH24:MI:SS')\n                 ,interval => 'SYSDATE + 1');\nend;",
            // new job with its number
            "begin\n  dbms_job.isubmit(job => 42\n                  ,what => 'insert into job_log values (42, user, null, sysdate);'\n"
            "                  ,next_date => to_date('2026/03/10 12:00:00', 'YYYY/MM/DD HH24:MI:SS')\n                  ,interval => 'SYSDATE + 1');\nend;",
            "commit",
            // modify
            "begin\n  dbms_job.next_date(job => 42\n                    ,next_date => to_date('2026/03/10 13:00:00', 'YYYY/MM/DD HH24:MI:SS'));\n"
            "  dbms_job.interval(job => 42\n                   ,interval => 'SYSDATE + 2');\n"
            "  dbms_job.what(job => 42\n               ,what => 'insert into job_log values (43, user, null, sysdate);');\nend;",
            "commit",
            // run
            "begin\n  dbms_job.run(job => '42'\n              ,force => false);\nend;",
            "commit",
            // broken
            "begin\n  dbms_job.broken(job => '42'\n                 ,broken => true\n                 ,next_date => sysdate);\nend;",
            "commit",
        };
        for (const QString &block : blocks) {
            int offset = -1;
            QString message;
            QVERIFY2(RunAll(*f.Demo, {block}, &offset, &message) == 0, qPrintable(block + QLatin1Char('\n') + message));
        }
        QCOMPARE(f.LogRows(), QStringLiteral("43|DEMO"));
        QCOMPARE(f.Job(42, "broken, interval"), QStringLiteral("Y|SYSDATE + 2"));
        // the generator's scripts: a new number, and the old one kept (removed first, errors printed)
        const QStringList scripts = {
            "declare\n  jobno binary_integer;\nbegin\n  dbms_job.submit(job => jobno\n                 ,what => 'insert into job_log values (50, user, null, sysdate);'\n"
            "                 ,next_date => SYSDATE + 2\n                 ,interval => 'SYSDATE + 2');\n"
            "  dbms_job.broken(job => jobno\n                 ,broken => true\n                 ,next_date => SYSDATE + 2);\nend;",
            "begin\n-- First attempt to remove the already existing job\n  begin\n    dbms_job.remove(job => 42);\n  exception\n    when others then\n"
            "      dbms_output.put_line(sqlerrm);\n  end;\n-- Now create the new job\n  dbms_job.isubmit(job => 42\n"
            "                  ,what => 'insert into job_log values (60, user, null, sysdate);'\n                  ,next_date => SYSDATE + 2\n"
            "                  ,interval => 'SYSDATE + 2');\nend;",
            "begin\n-- First attempt to remove the already existing job\n  begin\n    dbms_job.remove(job => 61);\n  exception\n    when others then\n"
            "      dbms_output.put_line(sqlerrm);\n  end;\n-- Now create the new job\n  dbms_job.isubmit(job => 61\n"
            "                  ,what => 'null;'\n                  ,next_date => SYSDATE + 2\n                  ,interval => 'SYSDATE + 2');\nend;",
            "commit",
        };
        for (const QString &script : scripts) {
            QString message;
            QVERIFY2(RunAll(*f.Demo, {script}, nullptr, &message) == 0, qPrintable(script + QLatin1Char('\n') + message));
        }
        QCOMPARE(QueryText(*f.Demo, "select what, broken from user_jobs where job = 42"),
                 QStringLiteral("insert into job_log values (60, user, null, sysdate);|N"));
        QCOMPARE(QueryText(*f.Demo, "select broken, to_char(next_date, 'yyyy') from user_jobs where what like '%(50,%'"),
                 QStringLiteral("Y|4000"));
        QCOMPARE(QueryText(*f.Demo, "select count(*) from user_jobs"), QStringLiteral("4"));
    }

    // Jobs in a database file are there when it is opened again, and one that fell due while it
    // was closed runs.
    void due_job_of_a_reopened_file_runs()
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("brenvo-jobs-%1.db").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
        {
            auto db = TDatabase::OpenFile(path);
            auto demo = DemoSession(db);
            QCOMPARE(RunAll(*demo, {"create table job_log(n number)",
                                    "begin dbms_job.isubmit(5, 'insert into job_log values (5);', sysdate + 1); end;", "commit"}),
                     0);
        }
        {
            auto db = TDatabase::OpenFile(path);
            Clock(db).Set(QDateTime::currentDateTime().addDays(2));
            Settle(db);
            auto demo = DemoSession(db);
            QCOMPARE(QueryText(*demo, "select n from job_log"), QStringLiteral("5"));
            QCOMPARE(QueryText(*demo, "select count(*) from user_jobs"), QStringLiteral("0"));
        }
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }

    // A file made before the job queue gets its table and views when it is opened.
    void older_file_gets_the_job_queue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        QVERIFY(QFile::copy(TestDataPath(QStringLiteral("/numbers-format4.db")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto db = TDatabase::OpenFile(path);
        Clock(db).Set(kStart);
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create table job_log(n number)",
                                "begin dbms_job.isubmit(3, 'insert into job_log values (job);', sysdate, 'null'); end;", "commit"}),
                 0);
        QCOMPARE(QueryText(*demo, "select job, log_user, interval from user_jobs"), QStringLiteral("3|DEMO|null"));
        Settle(db);
        QCOMPARE(QueryText(*demo, "select n from job_log"), QStringLiteral("3"));
        auto system = SystemSession(db);
        QCOMPARE(QueryText(*system, "select count(*) from dba_jobs_running"), QStringLiteral("0"));
    }

private:
    static int db_runner_running(TJobFixture &f) { return f.Db->Impl()->Runner->Running(); }
};

BRENVO_TEST(tst_DbmsJob)
#include "tst_DbmsJob.moc"
