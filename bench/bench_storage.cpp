// Storage views on a large file: 20 tables and 50 indexes in one tablespace of two files,
// 10,000,000 rows in all (about 1 GB), loaded in turns of 1,000 rows per table so that every
// table's and index's pages interleave with the others' (many extents each). The rows go in
// through SQLite straight into the tables the engine made (the load is not what is measured).
// Times DBA_SEGMENTS, DBA_EXTENTS of the tablespace, DBA_FREE_SPACE and the data-file list with
// free space that the tablespace browser's Files page reads, each computed (the first read
// after a commit: the space map is built from the file's pages) and kept (the second read, from
// the map kept until the next commit); every row fetched. Goals: computed < 1 s, kept < 20 ms.
// `bench_storage [rows] [runs]`.

#include "engine/Engine.h"
#include "oracle/QueryFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace engine;

namespace {

constexpr int kTables = 20;
constexpr int kIndexes = 50;
constexpr int kTurn = 1000;

class TBenchConnectionInfo final : public IQueryFactoryConnectionInfo
{
public:
    TOracleVersion GetOracleVersion(TConnID) override { return {19, 3, 0, 0, 0}; }
    bool UseDBAViews(TConnID) override { return true; }
    QString GetUserName(TConnID) override { return QStringLiteral("SYSTEM"); }
    QString GetCurrentSchema(TConnID) override { return QStringLiteral("SYSTEM"); }
};

void Run(TSession &s, const QString &sql)
{
    try {
        s.Execute(sql);
    } catch (const EEngineError &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(e.Message()));
        std::exit(1);
    }
}

long long FetchAll(TSession &s, const QString &sql)
{
    auto stmt = s.Prepare(sql);
    stmt->Execute();
    long long rows = 0;
    while (stmt->Next()) {
        stmt->Row();
        ++rows;
    }
    return rows;
}

void Check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long long totalRows = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("storage.db"));

    QElapsedTimer build;
    build.start();
    {
        auto db = TDatabase::OpenFile(path);
        auto s = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        Run(*s, QStringLiteral("create tablespace bench_ts datafile 'bench01.dbf' size 100M, 'bench02.dbf' size 100M "
                               "autoextend on next 100M maxsize unlimited"));
        Run(*s, QStringLiteral("create user bench identified by bench default tablespace bench_ts quota unlimited on bench_ts"));
        int indexes = 0;
        for (int t = 0; t < kTables; ++t) {
            Run(*s, QStringLiteral("create table bench.t%1 (id number, name varchar2(24), qty number)").arg(t));
            Run(*s, QStringLiteral("create index bench.t%1_id on bench.t%1 (id)").arg(t));
            Run(*s, QStringLiteral("create index bench.t%1_name on bench.t%1 (name)").arg(t));
            indexes += 2;
            if (indexes < kIndexes && t < kIndexes - 2 * kTables) {
                Run(*s, QStringLiteral("create index bench.t%1_qty on bench.t%1 (qty)").arg(t));
                ++indexes;
            }
        }
    }
    // The rows, straight into the engine's SQLite tables, table after table in turns.
    {
        sqlite3 *raw = nullptr;
        Check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
        sqlite3_exec(raw, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
        std::vector<sqlite3_stmt *> inserts;
        for (int t = 0; t < kTables; ++t) {
            const QByteArray name = QStringLiteral("T%1").arg(t).toUtf8();
            sqlite3_stmt *q = nullptr;
            Check(sqlite3_prepare_v2(raw, "SELECT o.sqlite_name, (SELECT group_concat(c.sqlite_name, ',') FROM "
                                          "(SELECT sqlite_name FROM brv_columns WHERE obj_id = o.obj_id ORDER BY column_id) c) "
                                          "FROM brv_objects o WHERE o.owner = 'BENCH' AND o.object_name = ?",
                                     -1, &q, nullptr),
                  raw, "prepare");
            sqlite3_bind_text(q, 1, name.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) != SQLITE_ROW) {
                std::fprintf(stderr, "no table %s\n", name.constData());
                return 1;
            }
            const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
            const QString columns = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 1)));
            sqlite3_finalize(q);
            const QStringList cols = columns.split(QLatin1Char(','));
            const QByteArray sql = QStringLiteral("INSERT INTO \"%1\"(\"%2\", \"%3\", \"%4\") VALUES(?, ?, ?)")
                                       .arg(table, cols.value(0), cols.value(1), cols.value(2))
                                       .toUtf8();
            sqlite3_stmt *ins = nullptr;
            Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &ins, nullptr), raw, "prepare insert");
            inserts.push_back(ins);
        }
        Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw, "begin");
        long long id = 0;
        unsigned long long seed = 88172645463325252ULL;
        char text[32];
        while (id < totalRows) {
            for (int t = 0; t < kTables && id < totalRows; ++t) {
                for (int i = 0; i < kTurn && id < totalRows; ++i, ++id) {
                    seed ^= seed << 13;
                    seed ^= seed >> 7;
                    seed ^= seed << 17;
                    std::snprintf(text, sizeof text, "%016llx%08x", seed, unsigned(id));
                    sqlite3_stmt *ins = inserts[size_t(t)];
                    sqlite3_bind_int64(ins, 1, id);
                    sqlite3_bind_text(ins, 2, text, 24, SQLITE_STATIC);
                    sqlite3_bind_int64(ins, 3, (long long)(seed % 100000));
                    Check(sqlite3_step(ins), raw, "insert");
                    sqlite3_reset(ins);
                }
            }
        }
        Check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
        for (sqlite3_stmt *ins : inserts) {
            sqlite3_finalize(ins);
        }
        sqlite3_close(raw);
    }
    const double buildSeconds = build.elapsed() / 1000.0;

    auto db = TDatabase::OpenFile(path);
    auto s = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
    TBenchConnectionInfo info;
    SetQueryFactoryConnectionInfo(&info);
    TSQLLines files;
    OracleQueryFactory().BuildQuery(1, QStringLiteral("SYSTEM"), QString(), FindQueryClass(QStringLiteral("TDDQueryFilesPerTablespace")),
                                    files, {QStringLiteral("USE")});
    SetQueryFactoryConnectionInfo(nullptr);
    const long long fileBytes = QFileInfo(path).size();
    std::printf("file %.1f MB, %lld rows, %d tables, %d indexes, built in %.1f s\n", fileBytes / 1048576.0, totalRows, kTables,
                kIndexes, buildSeconds);
    std::printf("extents of BENCH_TS: %s\n",
                qPrintable(QString::number(FetchAll(*s, QStringLiteral("select 1 from dba_extents where tablespace_name = 'BENCH_TS'")))));
    struct TQuery {
        const char *Label;
        QString Sql;
    };
    const TQuery queries[] = {
        {"DBA_SEGMENTS", QStringLiteral("select * from dba_segments")},
        {"DBA_EXTENTS of BENCH_TS", QStringLiteral("select * from dba_extents where tablespace_name = 'BENCH_TS'")},
        // the same map read without handing over its rows: the view's own part of the read
        {"count of those extents", QStringLiteral("select count(*) from dba_extents where tablespace_name = 'BENCH_TS'")},
        {"DBA_FREE_SPACE", QStringLiteral("select * from dba_free_space")},
        {"data files with free space", files.Text()},
    };
    Run(*s, QStringLiteral("create table bench_touch (a number)"));
    int counter = 0;
    for (const TQuery &q : queries) {
        double computed = 1e9;
        double kept = 1e9;
        long long rows = 0;
        for (int r = 0; r < runs; ++r) {
            // a commit: the next read builds the map again
            Run(*s, QStringLiteral("insert into bench_touch values (%1)").arg(++counter));
            Run(*s, QStringLiteral("commit"));
            QElapsedTimer t;
            t.start();
            rows = FetchAll(*s, q.Sql);
            computed = std::min(computed, t.nsecsElapsed() / 1e6);
            t.restart();
            FetchAll(*s, q.Sql);
            kept = std::min(kept, t.nsecsElapsed() / 1e6);
        }
        std::printf("%-30s %8lld rows  computed %9.1f ms (goal < 1000)  kept %7.2f ms (goal < 20)\n", q.Label, rows, computed, kept);
    }
    return 0;
}
