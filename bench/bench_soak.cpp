// The engine's transactions under load and faults (SoakLoad.h): 16 sessions on threads move money
// between accounts for a set time while a 17th thread cancels their statements and kills their
// sessions; one step in ten is a log row written by an autonomous transaction, and one transfer in
// five writes one from inside its open transaction (kept whether the transfer commits or not);
// child processes doing transfers are killed with SIGKILL before and after the load and the
// database opened again. Prints transactions per second, cancels, kills, crashes survived and
// anything lost (which must be 0: the program fails otherwise).
// bench_soak [seconds] [threads] [crash rounds] [seed]

#include "SoakLoad.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    soak::TSoakOptions o;
    o.Seconds = args.size() > 1 ? args[1].toInt() : 600;
    o.Threads = args.size() > 2 ? args[2].toInt() : 16;
    o.CrashRounds = args.size() > 3 ? args[3].toInt() : 10;
    o.Seed = args.size() > 4 ? args[4].toUInt() : quint32(QDateTime::currentMSecsSinceEpoch());
    QTemporaryDir dir;
    o.File = dir.filePath(QStringLiteral("soak.db"));
    std::printf("bench_soak: %d s, %d threads, %d crash rounds, seed %u\n", o.Seconds, o.Threads, o.CrashRounds, o.Seed);
    std::fflush(stdout);
    const soak::TSoakResult r = soak::RunSoak(o);
    std::printf("load %.1f s: %lld transfers committed (%.1f tps), %lld rolled back, %lld log rows (autonomous; %lld "
                "inside a transfer's transaction), %lld other errors\n",
                r.LoadSeconds, r.Commits, r.Commits / std::max(r.LoadSeconds, 0.001), r.Rollbacks, r.LogRows, r.LogRowsInside,
                r.OtherErrors);
    std::printf("cancels %lld (ORA-01013 seen %lld), kills %lld (ORA-00028 seen %lld), longest call %lld ms\n", r.Cancels,
                r.CancelsHit, r.Kills, r.KillsHit, r.LongestCallMs);
    std::printf("crashes survived %lld (SIGKILL; %lld transfers committed by the children), lost %lld\n", r.Crashes,
                r.CrashCommits, r.Lost);
    for (const auto &[code, count] : r.OtherCodes) {
        std::printf("  other error ORA-%05d: %lld\n", code, count);
    }
    for (const QString &f : r.Faults.mid(0, 20)) {
        std::printf("  %s\n", qPrintable(f));
    }
    return r.Lost == 0 && r.Crashes == o.CrashRounds ? 0 : 1;
}
