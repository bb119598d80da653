// DBMS_METADATA.GET_DDL of 1,000 objects of one schema: 250 tables (a primary key, a unique key, a
// check, a foreign key to the table before, an index of two columns, storage and tablespace
// clauses), 150 of their indexes, 150 views, 100 packages (header and body), 100 sequences, and of
// the kinds without tables or with tables of their own: 50 materialized views, 50 clusters (each
// with its cluster index), 50 libraries, 50 dimensions, 25 Java sources and 25 index types.
// Each GET_DDL is a query `select dbms_metadata.get_ddl(:1, :2) from dual` whose CLOB is read
// whole, as a client reads it.
// Cold: the first GET_DDL of a new session (logged on untimed; nothing prepared, no dictionary
// view made on its connection), five sessions per kind. Warm: every object once more in one
// session that has already asked for each, best of the passes. Goal: under 2 ms an object.
// `bench_metadata [passes]` (3 by default).

#include "engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace engine;

namespace {

struct TObject {
    QString Kind;
    QString Name;
};

constexpr int kColdSessions = 5;

void Exec(TSession &s, const QString &sql)
{
    try {
        s.Execute(sql);
    } catch (const EEngineError &e) {
        std::fprintf(stderr, "%s\n  in: %s\n", qPrintable(e.Message()), qPrintable(sql.left(200)));
        std::exit(1);
    }
}

std::vector<TObject> MakeSchema(TSession &s)
{
    std::vector<TObject> objects;
    const auto add = [&](const char *kind, const QString &name) { objects.push_back({QString::fromLatin1(kind), name}); };
    for (int i = 1; i <= 250; ++i) {
        const QString parent = i == 1 ? QString()
                                      : QStringLiteral(", constraint bm_t%1_fk foreign key (parent_id) references bm_t%2 (id)")
                                            .arg(i)
                                            .arg(i - 1);
        Exec(s, QStringLiteral("create table bm_t%1 (id number(10) constraint bm_t%1_pk primary key, "
                               "code varchar2(20) constraint bm_t%1_uk unique, amount number(12,2) constraint bm_t%1_ck "
                               "check (amount >= 0), parent_id number(10), region varchar2(30), note varchar2(200)%2) "
                               "tablespace users storage (initial 64k next 128k)")
                    .arg(i)
                    .arg(parent));
        Exec(s, QStringLiteral("create index bm_t%1_ix on bm_t%1 (parent_id, code) tablespace users").arg(i));
        add("TABLE", QStringLiteral("BM_T%1").arg(i));
        if (i <= 150) {
            add("INDEX", QStringLiteral("BM_T%1_IX").arg(i));
        }
    }
    for (int i = 1; i <= 150; ++i) {
        Exec(s, QStringLiteral("create view bm_v%1 as select id, code, amount * 2 doubled from bm_t%2 where amount > %1")
                    .arg(i)
                    .arg(i % 250 + 1));
        add("VIEW", QStringLiteral("BM_V%1").arg(i));
    }
    for (int i = 1; i <= 100; ++i) {
        Exec(s, QStringLiteral("create or replace package bm_p%1 is\n  function twice(n number) return number;\n"
                               "  procedure touch(id number);\nend bm_p%1;")
                    .arg(i));
        Exec(s, QStringLiteral("create or replace package body bm_p%1 is\n  function twice(n number) return number is\n"
                               "  begin\n    return 2 * n;\n  end;\n  procedure touch(id number) is\n  begin\n"
                               "    update bm_t%1 set note = 'touched' where id = touch.id;\n  end;\nend bm_p%1;")
                    .arg(i));
        add("PACKAGE", QStringLiteral("BM_P%1").arg(i));
        Exec(s, QStringLiteral("create sequence bm_s%1 start with %1 increment by 2 cache 50").arg(i));
        add("SEQUENCE", QStringLiteral("BM_S%1").arg(i));
    }
    for (int i = 1; i <= 50; ++i) {
        Exec(s, QStringLiteral("create materialized view bm_mv%1 build immediate refresh complete on demand as "
                               "select id, code from bm_t%1")
                    .arg(i));
        add("MATERIALIZED_VIEW", QStringLiteral("BM_MV%1").arg(i));
        Exec(s, QStringLiteral("create cluster bm_c%1 (dept number(6)) size 512 tablespace users").arg(i));
        Exec(s, QStringLiteral("create index bm_c%1_ix on cluster bm_c%1").arg(i));
        add("CLUSTER", QStringLiteral("BM_C%1").arg(i));
        Exec(s, QStringLiteral("create library bm_l%1 as '/usr/lib/libbm%1.so'").arg(i));
        add("LIBRARY", QStringLiteral("BM_L%1").arg(i));
        Exec(s, QStringLiteral("create dimension bm_d%1 level id is (bm_t%1.id) level region is (bm_t%1.region) "
                               "hierarchy h (id child of region)")
                    .arg(i));
        add("DIMENSION", QStringLiteral("BM_D%1").arg(i));
    }
    Exec(s, QStringLiteral("create or replace function bm_contains(a varchar2, b varchar2) return number is\nbegin\n"
                           "  return instr(a, b);\nend;"));
    Exec(s, QStringLiteral("create operator bm_op binding (varchar2, varchar2) return number using bm_contains"));
    Exec(s, QStringLiteral("create or replace type bm_impl as object (d number)"));
    for (int i = 1; i <= 25; ++i) {
        Exec(s, QStringLiteral("create or replace and compile java source named \"BmSrc%1\" as\npackage bm;\n"
                               "public class BmSrc%1 {\n  static int one() { return %1; }\n}\n")
                    .arg(i));
        add("JAVA_SOURCE", QStringLiteral("BmSrc%1").arg(i));
        Exec(s, QStringLiteral("create indextype bm_it%1 for bm_op(varchar2, varchar2) using bm_impl").arg(i));
        add("INDEXTYPE", QStringLiteral("BM_IT%1").arg(i));
    }
    return objects;
}

// One GET_DDL through a statement prepared once; the length of the text read.
qsizetype GetDdl(TStatement &stmt, const TObject &o)
{
    stmt.Bind(1, QVariant(o.Kind));
    stmt.Bind(2, QVariant(o.Name));
    stmt.Execute();
    if (!stmt.Next()) {
        std::fprintf(stderr, "no row for %s %s\n", qPrintable(o.Kind), qPrintable(o.Name));
        std::exit(1);
    }
    const qsizetype length = stmt.Value(0).toString().size();
    if (length == 0) {
        std::fprintf(stderr, "empty DDL for %s %s\n", qPrintable(o.Kind), qPrintable(o.Name));
        std::exit(1);
    }
    return length;
}

const QString kQuery = QStringLiteral("select dbms_metadata.get_ddl(:1, :2) from dual");

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    auto db = TDatabase::OpenFile(dir.filePath(QStringLiteral("metadata.db")));
    {
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        Exec(*system, QStringLiteral("create user bm identified by bm default tablespace users quota unlimited on users"));
        Exec(*system, QStringLiteral("grant dba to bm"));
    }
    std::vector<TObject> objects;
    {
        auto maker = TSession::Logon(db, QStringLiteral("bm"), QStringLiteral("bm"));
        QElapsedTimer made;
        made.start();
        objects = MakeSchema(*maker);
        std::printf("schema of %zu objects made in %.1f s\n", objects.size(), made.nsecsElapsed() / 1e9);
    }

    // kinds in the order first seen, with their objects
    std::vector<QString> kinds;
    std::map<QString, std::vector<const TObject *>> byKind;
    for (const TObject &o : objects) {
        if (!byKind.count(o.Kind)) {
            kinds.push_back(o.Kind);
        }
        byKind[o.Kind].push_back(&o);
    }

    // cold: the first call of a new session
    std::map<QString, double> coldMs;
    double coldSum = 0;
    int coldCalls = 0;
    for (const QString &kind : kinds) {
        double sum = 0;
        for (int i = 0; i < kColdSessions; ++i) {
            auto session = TSession::Logon(db, QStringLiteral("bm"), QStringLiteral("bm"));
            const TObject &o = *byKind[kind][size_t(i * 7) % byKind[kind].size()];
            QElapsedTimer t;
            t.start();
            auto stmt = session->Prepare(kQuery);
            GetDdl(*stmt, o);
            sum += t.nsecsElapsed() / 1e6;
        }
        coldMs[kind] = sum / kColdSessions;
        coldSum += sum;
        coldCalls += kColdSessions;
    }

    // warm: every object again in a session that has asked for each already
    auto session = TSession::Logon(db, QStringLiteral("bm"), QStringLiteral("bm"));
    auto stmt = session->Prepare(kQuery);
    qsizetype chars = 0;
    for (const TObject &o : objects) {
        chars += GetDdl(*stmt, o);
    }
    std::map<QString, double> warmMs;
    double warmBest = 1e18;
    for (int p = 0; p < passes; ++p) {
        std::map<QString, double> pass;
        double total = 0;
        for (const QString &kind : kinds) {
            QElapsedTimer t;
            t.start();
            for (const TObject *o : byKind[kind]) {
                GetDdl(*stmt, *o);
            }
            const double ms = t.nsecsElapsed() / 1e6;
            pass[kind] = ms / double(byKind[kind].size());
            total += ms;
        }
        if (total < warmBest) {
            warmBest = total;
            warmMs = pass;
        }
    }

    std::printf("%-24s %8s %12s %12s\n", "kind", "objects", "cold ms", "warm ms");
    for (const QString &kind : kinds) {
        std::printf("%-24s %8zu %12.3f %12.3f\n", qPrintable(kind), byKind[kind].size(), coldMs[kind], warmMs[kind]);
    }
    const double warmPerObject = warmBest / double(objects.size());
    const double coldPerObject = coldSum / coldCalls;
    std::printf("%-24s %8zu %12.3f %12.3f   (%lld characters of DDL; goal < 2 ms an object: %s)\n", "all", objects.size(),
                coldPerObject, warmPerObject, static_cast<long long>(chars),
                coldPerObject < 2 && warmPerObject < 2 ? "met" : "missed");
    return 0;
}
