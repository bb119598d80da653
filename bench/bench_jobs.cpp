// The DBMS_JOB queue and the job runner on the real clock: 1,000 DBMS_JOB.SUBMIT calls and their
// COMMIT (in one transaction, and each committed on its own); 200 jobs that fall due at the same
// second with job_queue_processes = 4, each writing the time it started: how long after the due
// time the first and the last job started and the last one ended; and the process's CPU time
// over a few seconds while the runner waits for jobs due an hour later (the idle runner).
// Goals: the 1,000 submits and the commit < 1 s, a due job starts within 1 s of its time, the
// 200 jobs finish within 10 s, the idle runner takes no measurable CPU.
// `bench_jobs [submits] [due jobs] [idle seconds]`

#include "engine/Engine.h"
#include "engine/session/DatabaseImpl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace engine;

namespace {

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void Submit(TSession &session, const QString &what, const QString &nextDate, const QString &interval)
{
    auto st = session.Prepare(QStringLiteral("declare j binary_integer; begin dbms_job.submit(j, :w, %1, :i); end;").arg(nextDate));
    st->Bind(QStringLiteral("W"), QVariant(what));
    st->Bind(QStringLiteral("I"), QVariant(interval));
    st->Execute();
}

void BenchSubmits(int count)
{
    for (bool each : {false, true}) {
        auto db = TDatabase::OpenMemory();
        auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            Submit(*demo, QStringLiteral("null;"), QStringLiteral("sysdate + 1"), QStringLiteral("sysdate + 1"));
            if (each) {
                demo->Commit();
            }
        }
        demo->Commit();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%-58s %9.1f ms  (%.3f ms a job)\n",
                    qPrintable(QStringLiteral("%1 submits, %2").arg(count).arg(each ? QStringLiteral("each committed") : QStringLiteral("one commit"))),
                    ms, ms / count);
    }
}

void BenchDueJobs(int count)
{
    auto db = TDatabase::OpenMemory();
    auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
    system->Execute(QStringLiteral("alter system set job_queue_processes = 4"));
    auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    demo->Execute(QStringLiteral("create table job_runs(job number, started timestamp(6), ended timestamp(6))"));
    // due at the start of the second after next: DATE keeps whole seconds
    const QDateTime due = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 2);
    const QString next = QStringLiteral("to_date('%1', 'YYYY-MM-DD HH24:MI:SS')").arg(due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    for (int i = 0; i < count; ++i) {
        Submit(*demo,
               QStringLiteral("declare t timestamp(6) := systimestamp; begin insert into job_runs values (job, t, systimestamp); end;"),
               next, QStringLiteral("null"));
    }
    demo->Commit();
    if (QDateTime::currentDateTime() >= due) {
        std::printf("submitting took past the due time: the figures below are not meaningful\n");
    }
    QElapsedTimer waited;
    waited.start();
    int done = 0;
    while (waited.elapsed() < 60000) {
        auto st = demo->Prepare(QStringLiteral("select count(*) from job_runs"));
        st->Execute();
        st->Next();
        done = st->Value(0).toInt();
        if (done >= count) {
            break;
        }
        QThread::msleep(20);
    }
    auto st = demo->Prepare(QStringLiteral(
        "select to_char(min(started), 'YYYY-MM-DD HH24:MI:SS.FF3'), to_char(max(started), 'YYYY-MM-DD HH24:MI:SS.FF3'), "
        "to_char(max(ended), 'YYYY-MM-DD HH24:MI:SS.FF3') from job_runs"));
    st->Execute();
    st->Next();
    const auto at = [&](int column) {
        return double(due.msecsTo(QDateTime::fromString(st->Value(column).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
    };
    std::printf("%-58s %9.1f ms\n", qPrintable(QStringLiteral("%1 due jobs, 4 processes: first start after due").arg(count)), at(0));
    std::printf("%-58s %9.1f ms\n", "  last start after due", at(1));
    std::printf("%-58s %9.1f ms  (%d of %d ran)\n", "  last end after due", at(2), done, count);
}

void BenchIdle(int seconds)
{
    auto db = TDatabase::OpenMemory();
    auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    for (int i = 0; i < 1000; ++i) {
        Submit(*demo, QStringLiteral("null;"), QStringLiteral("sysdate + 1/24"), QStringLiteral("sysdate + 1/24"));
    }
    demo->Commit();
    QThread::msleep(200); // the runner has looked and sleeps
    const double cpu0 = ProcessCpuMs();
    QElapsedTimer timer;
    timer.start();
    QThread::sleep(unsigned(seconds));
    const double cpu = ProcessCpuMs() - cpu0;
    std::printf("%-58s %9.3f ms CPU in %.1f s\n", "idle runner, 1,000 jobs due in an hour", cpu, double(timer.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int submits = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int due = argc > 2 ? std::atoi(argv[2]) : 200;
    const int idle = argc > 3 ? std::atoi(argv[3]) : 3;
    BenchSubmits(submits);
    BenchDueJobs(due);
    BenchIdle(idle);
    return 0;
}
