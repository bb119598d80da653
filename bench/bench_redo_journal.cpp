// The redo journal's cost and LogMiner's speed on the embedded engine:
// - bench_engine's insert shape (100,000 single-row INSERTs with binds into a table with a
//   NUMBER(10) primary key, one transaction, then COMMIT) on a database file with the journal on
//   and off, by turns, best of the rounds; goal: the journal costs < 15%;
// - a journal of 1,000,000 changes (one INSERT .. SELECT of 1,000,000 rows, committed, on a
//   database file whose online log holds them all) mined with the online catalogue: the first 100
//   rows of V$LOGMNR_CONTENTS (START_LOGMNR, the query and its first 100 rows; goal < 200 ms) and
//   every row of it with its SQL_REDO (goal < 10 s);
// - the instance views the Oracle information window reads, each queried whole (goal < 200 ms).
// - a SELECT .. FOR UPDATE's open and fetch of 1 row (a range on the NUMBER primary key) and of
//   every row of a 100,000-row table, beside the same query without FOR UPDATE, each run ended by
//   a ROLLBACK; the kinds by turns, median, least and most of the rounds (`--for-update-only`).
// bench_redo_journal [rounds] [--keep-only | --inserts-only | --for-update-only]

#include "engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace engine;

namespace {

constexpr int kInsertRows = 100000;
constexpr int kMinedRows = 1000000;

double InsertRun(const QString &folder, int round, bool journal, bool keep = true)
{
    TEngineSettings settings;
    settings.RedoJournal = journal;
    if (!keep) {
        settings.KeepTransactionBytes = 0;
    }
    // a file of its own for every run: the runs of the kept-changes rows and of the journal rows
    // would otherwise meet in one file and its table
    static int run = 0;
    const QString path = QStringLiteral("%1/insert_%2_%3%4_%5.db").arg(folder).arg(round).arg(journal ? "on" : "off").arg(keep ? "" : "_nokeep").arg(++run);
    auto db = TDatabase::OpenFile(path, settings);
    auto s = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    s->Execute(QStringLiteral("create table t1 (id number(10) primary key, name varchar2(40), grp number(4))"));
    QElapsedTimer timer;
    timer.start();
    auto ins = s->Prepare(QStringLiteral("insert into t1 (id, name, grp) values (:id, :name, :grp)"));
    for (int i = 0; i < kInsertRows; ++i) {
        ins->Bind(1, QVariant(i));
        ins->Bind(2, QVariant(QStringLiteral("name ") + QString::number(i)));
        ins->Bind(3, QVariant(i % 100));
        ins->Execute();
    }
    s->Commit();
    return timer.nsecsElapsed() / 1e6;
}

QString One(TSession &s, const QString &sql)
{
    auto q = s.Prepare(sql);
    q->Execute();
    return q->Next() ? q->Value(0).toString() : QString();
}

// One open of sql and the fetch of all its rows, then ROLLBACK: milliseconds.
double OpenFetch(TSession &s, TStatement &q)
{
    QElapsedTimer timer;
    timer.start();
    q.Execute();
    qint64 rows = 0;
    while (q.Next()) {
        ++rows;
    }
    s.Rollback();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (rows == 0) {
        std::fprintf(stderr, "no rows\n");
        std::exit(1);
    }
    return ms;
}

void ForUpdateRows(const QString &folder, int rounds)
{
    auto db = TDatabase::OpenFile(folder + QStringLiteral("/for_update.db"));
    auto s = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    s->Execute(QStringLiteral(
        "create table fu (id number primary key, name varchar2(40), grp number(4))"));
    s->Execute(QStringLiteral("insert into fu select level, 'name ' || level, mod(level, 100) from "
                              "dual connect by level <= %1")
                   .arg(kInsertRows));
    s->Commit();
    const QStringList shapes{QStringLiteral("select id, name, grp from fu where id <= 1"),
                             QStringLiteral("select id, name, grp from fu")};
    const char *names[] = {"1 row (id <= 1)", "all 100,000 rows"};
    for (int k = 0; k < 2; ++k) {
        auto plain = s->Prepare(shapes[k]);
        auto locking = s->Prepare(shapes[k] + QStringLiteral(" for update"));
        std::vector<double> without, with;
        OpenFetch(*s, *plain); // warm the cache
        OpenFetch(*s, *locking);
        for (int r = 0; r < std::max(rounds, 15); ++r) {
            if (r % 2 == 0) {
                without.push_back(OpenFetch(*s, *plain));
                with.push_back(OpenFetch(*s, *locking));
            } else {
                with.push_back(OpenFetch(*s, *locking));
                without.push_back(OpenFetch(*s, *plain));
            }
        }
        std::sort(with.begin(), with.end());
        std::sort(without.begin(), without.end());
        const auto median = [](const std::vector<double> &v) { return v[v.size() / 2]; };
        std::printf("%-24s %-18s %10.3f ms  (%.3f to %.3f)\n", names[k], "query", median(without),
                    without.front(), without.back());
        std::printf("%-24s %-18s %10.3f ms  (%.3f to %.3f)\n", names[k], "FOR UPDATE", median(with),
                    with.front(), with.back());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool keepOnly = argc > 1 && QByteArray(argv[argc - 1]) == "--keep-only";
    const bool insertsOnly = argc > 1 && QByteArray(argv[argc - 1]) == "--inserts-only";
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (argc > 1 && QByteArray(argv[argc - 1]) == "--for-update-only") {
        ForUpdateRows(dir.path(), rounds);
        return 0;
    }

    // What keeping the open transaction's row changes costs (the session setting
    // KeepTransactionBytes, 0 keeps nothing), the journal on as by default: runs by turns,
    // median, least and most.
    if (!insertsOnly) {
        std::vector<double> with;
        std::vector<double> without;
        for (int r = 0; r < std::max(rounds, 5); ++r) {
            // the first of a pair is the other one each time
            if (r % 2 == 0) {
                without.push_back(InsertRun(dir.path(), r, true, false));
                with.push_back(InsertRun(dir.path(), r, true, true));
            } else {
                with.push_back(InsertRun(dir.path(), r, true, true));
                without.push_back(InsertRun(dir.path(), r, true, false));
            }
        }
        std::sort(with.begin(), with.end());
        std::sort(without.begin(), without.end());
        const auto median = [](const std::vector<double> &v) { return v[v.size() / 2]; };
        std::printf("%-58s %10.1f ms  (%.1f to %.1f)\n", "100,000 inserts, changes not kept", median(without), without.front(),
                    without.back());
        std::printf("%-58s %10.1f ms  (%.1f to %.1f, median %+.1f%%)\n", "100,000 inserts, changes kept", median(with),
                    with.front(), with.back(), (median(with) / median(without) - 1.0) * 100.0);
        if (keepOnly) {
            return 0;
        }
    }

    // the journal off and on by turns, the first of a pair the other one each time: best, and
    // the median with the least and most
    std::vector<double> ons;
    std::vector<double> offs;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            offs.push_back(InsertRun(dir.path(), r, false));
            ons.push_back(InsertRun(dir.path(), r, true));
        } else {
            ons.push_back(InsertRun(dir.path(), r, true));
            offs.push_back(InsertRun(dir.path(), r, false));
        }
    }
    std::sort(ons.begin(), ons.end());
    std::sort(offs.begin(), offs.end());
    const double on = ons.front();
    const double off = offs.front();
    const double onMedian = ons[ons.size() / 2];
    const double offMedian = offs[offs.size() / 2];
    std::printf("%-58s %10.1f ms  (median %.1f, %.1f to %.1f)\n", "100,000 inserts with binds, journal off", off, offMedian,
                offs.front(), offs.back());
    std::printf("%-58s %10.1f ms  (%+.1f%%, goal < 15%%; median %.1f, %+.1f%%, %.1f to %.1f)\n",
                "100,000 inserts with binds, journal on", on, (on / off - 1.0) * 100.0, onMedian,
                (onMedian / offMedian - 1.0) * 100.0, ons.front(), ons.back());
    if (insertsOnly) {
        return 0;
    }

    TEngineSettings settings;
    settings.RedoLogBytes = 1024LL * 1024 * 1024;
    auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("mined.db")), settings);
    {
        auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
        demo->Execute(QStringLiteral("create table mined (id number(10), name varchar2(40), amount number(12,2), at date)"));
        QElapsedTimer load;
        load.start();
        demo->Execute(QStringLiteral("insert into mined select level, 'row ' || level, level / 4, date '2026-01-01' + mod(level, 365) "
                                     "from dual connect by level <= %1")
                          .arg(kMinedRows));
        demo->Commit();
        std::printf("%-58s %10.1f ms\n", "1,000,000 changes written (INSERT .. SELECT, commit)", load.nsecsElapsed() / 1e6);
    }
    auto admin = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
    const QString member = One(*admin, QStringLiteral("select member from v$logfile where group# = "
                                                      "(select group# from v$log where status = 'CURRENT')"));
    double first = 1e300;
    double whole = 1e300;
    long long count = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        admin->Execute(QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); "
                                      "dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;")
                           .arg(member));
        auto q = admin->Prepare(QStringLiteral("select scn, timestamp, operation, seg_name, username, session_info, sql_redo, sql_undo "
                                               "from v$logmnr_contents"));
        q->Execute();
        int n = 0;
        while (n < 100 && q->Next()) {
            q->Value(6);
            ++n;
        }
        first = std::min(first, timer.nsecsElapsed() / 1e6);
        q->Close();

        timer.restart();
        auto all = admin->Prepare(QStringLiteral("select operation, sql_redo from v$logmnr_contents"));
        all->Execute();
        count = 0;
        while (all->Next()) {
            all->Value(1);
            ++count;
        }
        whole = std::min(whole, timer.nsecsElapsed() / 1e6);
    }
    std::printf("%-58s %10.1f ms  (goal < 200 ms)\n", "V$LOGMNR_CONTENTS: start and the first 100 rows", first);
    std::printf("%-58s %10.1f ms  (%lld rows, goal < 10 s)\n", "V$LOGMNR_CONTENTS: every row with SQL_REDO", whole, count);

    for (const char *view : {"v$parameter", "v$spparameter", "v$sgainfo", "v$sgastat", "v$pgastat", "v$db_cache_advice",
                             "v$shared_pool_advice", "v$sga_target_advice", "v$pga_target_advice", "v$memory_target_advice",
                             "v$log", "v$logfile", "v$archived_log", "v$archive_dest", "v$database", "v$option",
                             "v$resource_limit", "dba_data_files"}) {
        double best = 1e300;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            auto q = admin->Prepare(QStringLiteral("select * from %1").arg(QString::fromLatin1(view)));
            q->Execute();
            while (q->Next()) {
            }
            best = std::min(best, timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-58s %10.2f ms  (goal < 200 ms)\n", (QStringLiteral("select * from ") + QString::fromLatin1(view)).toUtf8().constData(),
                    best);
    }
    return 0;
}
