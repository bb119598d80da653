// PL/SQL interpreter speed: a 1,000,000-iteration loop with a PLS_INTEGER counter and a VARCHAR2
// assignment per iteration, and the same loop with NUMBER arithmetic. Prints statements per
// second (each iteration runs two simple statements plus the loop step); and 100,000 calls of a
// small stored function from SQL (calls per second); and SQL built-ins (TO_CHAR of a number,
// SUBSTR, INSTR, LPAD, TO_CHAR of a date) called in a PL/SQL loop beside the same calls in one
// SQL statement over a 1,000,000-row generator (calls per second), each side also less its
// baseline (the loop without the calls, the generator and aggregates without them); the compile of
// a generated 20,000-line package body with conditional compilation, types of another package and a
// ranged subtype beside the same body without directives, and a loop assigning to a ranged subtype;
// method calls dispatched to an override three levels down and ANYDATA round trips; collections
// and object tables: MULTISET UNION of two 100,000-element nested tables, a pipelined function
// piping 1,000,000 rows into COUNT(*) (with the resident memory it adds), a BULK COLLECT of
// 1,000,000 rows of an object table, and 100,000 rows with a 10-element nested-table column
// inserted and read back through TABLE(); DBMS_SQL fetching 1,000,000 rows (FETCH_ROWS and
// COLUMN_VALUE of two columns) beside a static cursor loop over the same rows; DBMS_LOB appends,
// reads and GETLENGTH on a 200 MB CLOB stored in a table (BenchLob). `bench_plsql cpython` runs
// common algorithms written naturally in PL/SQL beside the same ones in CPython (BenchCpython).

#include "BenchMemory.h"
#include "BenchRows.h"
#include "engine/Engine.h"
#include "engine/plsql/PlsqlRuntime.h"

#include <QCoreApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace engine;

namespace {

double BenchPlsqlRun(const char *title, const QString &block, int statementsPerIteration, int iterations)
{
    QString error;
    auto program = TPlsqlProgram::Compile(block, &error);
    if (!program) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 0;
    }
    std::atomic<bool> cancel{false};
    TPlsqlRunContext ctx;
    ctx.Cancel = &cancel;  // as a session runs it: the Break check is on
    QElapsedTimer timer;
    timer.start();
    program->Run(ctx);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double rate = double(iterations) * statementsPerIteration / seconds;
    std::printf("%-48s %8.1f ms  %6.2f M statements/s\n", title, seconds * 1000, rate / 1e6);
    return rate;
}

// A stored function called once per row of a query of 100,000 rows.
void BenchPlsqlSqlCalls(int calls)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    session->Execute(QStringLiteral("create or replace function bench_twice(p number) return number is begin return p * 2; end;"));
    auto stmt = session->Prepare(QStringLiteral("select sum(bench_twice(level)) from dual connect by level <= %1").arg(calls));
    QElapsedTimer timer;
    timer.start();
    stmt->Execute();
    stmt->Next();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-48s %8.1f ms  %6.2f k calls/s (sum %s)\n", "stored function called from SQL", seconds * 1000,
                calls / seconds / 1e3, qPrintable(stmt->Value(0).toString()));
}

// CPU time of the calling thread in seconds (on a busy machine it says more than the wall clock).
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Five SQL built-ins per iteration on PLS_INTEGER, VARCHAR2 and DATE variables, beside the same
// five functions per row of one query over a generator of as many rows. Each side also runs its
// baseline, the same work without the calls: the loop assigning the values the calls take, and
// the query aggregating the generator's own columns. The calls' time on each side is its run
// less its baseline, and the ratio is of those. The four runs take turns, best of three each.
void BenchBuiltins(int n)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    const QString loop = QStringLiteral("declare s varchar2(100) := 'The quick brown fox'; d date "
                                        ":= date '2024-03-05'; r varchar2(100); k pls_integer;\n"
                                        "begin\n  for i in 1 .. %1 loop\n%2  end loop;\nend;");
    const QString plsqlCalls = loop.arg(n).arg(QStringLiteral(
        "    r := to_char(i);\n    r := substr(s, 5, 5);\n    k := instr(s, 'fox');\n"
        "    r := lpad(r, 10, '*');\n    r := to_char(d, 'YYYY-MM-DD');\n"));
    const QString plsqlBase = loop.arg(n).arg(
        QStringLiteral("    r := s;\n    r := s;\n    k := i;\n    r := r;\n    r := s;\n"));
    const QString generator = QStringLiteral("from (select level n, 'The quick brown fox ' || "
                                             "level s, date '2024-03-05' + mod(level, 1000) d "
                                             "from dual connect by level <= %1)")
                                  .arg(n);
    auto sqlCalls = session->Prepare(QStringLiteral("select max(to_char(n)), max(substr(s, 5, 5)), "
                                                    "max(instr(s, 'fox')), max(lpad(s, 10, '*')), "
                                                    "max(to_char(d, 'YYYY-MM-DD')) ") +
                                     generator);
    auto sqlBase = session->Prepare(
        QStringLiteral("select max(n), max(s), max(n), max(s), max(d) ") + generator);

    struct TSide {
        double Wall = 1e9, Cpu = 1e9;
    } plsql, plsqlLoop, sql, sqlGenerator;
    const auto timed = [](TSide &side, const std::function<void()> &work) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = ThreadCpuSeconds();
        work();
        side.Wall = std::min(side.Wall, double(timer.nsecsElapsed()) / 1e9);
        side.Cpu = std::min(side.Cpu, ThreadCpuSeconds() - cpu);
    };
    const auto query = [](TStatement &stmt) {
        return [&stmt] {
            stmt.Execute();
            stmt.Next();
        };
    };
    for (int round = 0; round < 3; ++round) {
        timed(plsql, [&] { session->Execute(plsqlCalls); });
        timed(plsqlLoop, [&] { session->Execute(plsqlBase); });
        timed(sql, query(*sqlCalls));
        timed(sqlGenerator, query(*sqlBase));
    }
    const double calls = 5.0 * n;
    const auto line = [calls](const char *title, double wall, double cpu) {
        std::printf("%-48s %8.1f ms  %6.2f M calls/s (CPU %.1f ms: %.2f M calls/s)\n", title,
                    wall * 1000, calls / wall / 1e6, cpu * 1000, calls / cpu / 1e6);
    };
    line("built-ins in a PL/SQL loop (goal >= 2 M/s)", plsql.Wall, plsql.Cpu);
    std::printf("%-48s %8.1f ms  (CPU %.1f ms)\n", "  the loop without the calls",
                plsqlLoop.Wall * 1000, plsqlLoop.Cpu * 1000);
    line("  the calls alone", plsql.Wall - plsqlLoop.Wall, plsql.Cpu - plsqlLoop.Cpu);
    line("the same built-ins in one SQL statement", sql.Wall, sql.Cpu);
    std::printf("%-48s %8.1f ms  (CPU %.1f ms)\n",
                "  the generator and aggregates without the calls", sqlGenerator.Wall * 1000,
                sqlGenerator.Cpu * 1000);
    line("  the calls alone", sql.Wall - sqlGenerator.Wall, sql.Cpu - sqlGenerator.Cpu);
    std::printf("%-48s %8.2f (CPU %.2f; goal <= 1)\n",
                "PL/SQL calls / SQL calls, each less its baseline",
                (plsql.Wall - plsqlLoop.Wall) / (sql.Wall - sqlGenerator.Wall),
                (plsql.Cpu - plsqlLoop.Cpu) / (sql.Cpu - sqlGenerator.Cpu));
    std::printf("%-48s %8.2f (CPU %.2f; with the loop and the generator)\n",
                "PL/SQL run / SQL run, whole", plsql.Wall / sql.Wall, plsql.Cpu / sql.Cpu);
}

// A package body of about `lines` lines: procedures that use a record type and a ranged subtype
// of another package, with or without $IF blocks choosing on the database version.
QString GeneratedBody(int lines, bool directives)
{
    QString body = QStringLiteral("create or replace package body bench_cc as\n");
    int n = 0;
    int written = 1;
    while (written < lines - 1) {
        body += QStringLiteral("  procedure p%1(r in out bench_types.t_rec) is\n    d bench_types.t_digit := 0;\n  begin\n").arg(n);
        if (directives) {
            body += QStringLiteral("    $if dbms_db_version.version >= 12 $then\n    r.id := r.id + %1;\n    $else\n"
                                   "    r.id := r.id - %1;\n    $end\n").arg(n);
        } else {
            body += QStringLiteral("    r.id := r.id + %1;\n\n\n\n\n").arg(n);
        }
        body += QStringLiteral("    d := mod(r.id, 10);\n    r.name := 'p' || d;\n  end;\n");
        written += 12;
        ++n;
    }
    body += QStringLiteral("end;");
    return body;
}

void BenchConditionalCompile(int lines)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    session->Execute(QStringLiteral("create or replace package bench_types as type t_rec is record (id number, name varchar2(30)); "
                                    "subtype t_digit is pls_integer range 0 .. 9; end;"));
    double times[2] = {0, 0};
    for (int round = 0; round < 3; ++round) {
        for (int directives = 0; directives < 2; ++directives) {
            const QString body = GeneratedBody(lines, directives == 1);
            QString spec = QStringLiteral("create or replace package bench_cc as\n");
            const int procedures = int(body.count(QLatin1String("procedure p")));
            for (int i = 0; i < procedures; ++i) {
                spec += QStringLiteral("  procedure p%1(r in out bench_types.t_rec);\n").arg(i);
            }
            spec += QStringLiteral("end;");
            session->Execute(spec);
            QElapsedTimer timer;
            timer.start();
            session->Execute(body);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            times[directives] = round == 0 ? ms : std::min(times[directives], ms);
        }
    }
    std::printf("%-48s %8.1f ms\n", "compile of a 20,000-line body, no directives", times[0]);
    std::printf("%-48s %8.1f ms  (%.2fx; goal < 500 ms, within 1.10x)\n", "the same body with $IF blocks", times[1],
                times[1] / times[0]);
}

// 1,000,000 calls of a member method on an object whose type is three levels deep (the call
// dispatches to the override of the run-time type), and 100,000 ANYDATA conversions of a number
// with the access that reads it back.
void BenchObjects(int calls, int conversions)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    for (const char *sql : {
             "create type bench_a as object (x number, member function f return number) not final",
             "create type body bench_a as member function f return number is begin return 0; end; end;",
             "create type bench_b under bench_a (overriding member function f return number) not final",
             "create type body bench_b as overriding member function f return number is begin return 1; end; end;",
             "create type bench_c under bench_b (overriding member function f return number)",
             "create type body bench_c as overriding member function f return number is begin return x; end; end;"}) {
        session->Execute(QString::fromLatin1(sql));
    }
    auto run = [&](const char *title, const QString &block, int n, const char *unit) {
        QElapsedTimer timer;
        timer.start();
        session->Execute(block);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%-48s %8.1f ms  %6.2f M %s/s\n", title, seconds * 1000, n / seconds / 1e6, unit);
    };
    run("method calls dispatched to a 3-level override",
        QStringLiteral("declare o bench_a := bench_c(2); s number := 0; begin\n"
                       "  for k in 1 .. %1 loop s := s + o.f(); end loop;\n"
                       "  if s <> 2 * %1 then raise program_error; end if;\nend;")
            .arg(calls),
        calls, "calls");
    run("ANYDATA ConvertNumber + AccessNumber",
        QStringLiteral("declare a anydata; s number := 0; begin\n"
                       "  for k in 1 .. %1 loop a := anydata.convertnumber(k); s := s + a.accessnumber(); end loop;\n"
                       "  if s <> %1 * (%1 + 1) / 2 then raise program_error; end if;\nend;")
            .arg(conversions),
        conversions, "round trips");
}

// Collections in PL/SQL and in tables, and pipelined functions.
void BenchCollections()
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    for (const char *sql : {
             "create type bench_nums as table of number",
             "create type bench_pt as object (x number, label varchar2(20))",
             "create table bench_pts of bench_pt",
             "create table bench_nt (id number, c bench_nums) nested table c store as bench_nt_c",
             "create or replace function bench_gen(n number) return bench_nums pipelined is\n"
             "begin for k in 1 .. n loop pipe row (k); end loop; return; end;"}) {
        session->Execute(QString::fromLatin1(sql));
    }
    const auto timed = [&](const char *title, const QString &sql, const char *unit, double n) {
        QElapsedTimer timer;
        timer.start();
        auto stmt = session->Prepare(sql);
        stmt->Execute();
        QString first;
        if (stmt->Columns().size() > 0 && stmt->Next()) {
            first = stmt->Value(0).toString();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%-48s %8.1f ms  %6.2f M %s/s%s\n", title, seconds * 1000, n / seconds / 1e6, unit,
                    first.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(first)));
        return seconds;
    };

    // The union alone: the same block without it is timed too and taken off.
    {
        QElapsedTimer timer;
        timer.start();
        session->Execute(QStringLiteral(
            "declare a bench_nums := bench_nums(); b bench_nums := bench_nums(); u bench_nums; begin\n"
            "  a.extend(100000); b.extend(100000);\n"
            "  for k in 1 .. 100000 loop a(k) := k; b(k) := k + 50000; end loop;\n"
            "end;"));
        const double fill = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        session->Execute(QStringLiteral(
            "declare a bench_nums := bench_nums(); b bench_nums := bench_nums(); u bench_nums; begin\n"
            "  a.extend(100000); b.extend(100000);\n"
            "  for k in 1 .. 100000 loop a(k) := k; b(k) := k + 50000; end loop;\n"
            "  u := a multiset union b;\n"
            "  if u.count <> 200000 then raise program_error; end if;\n"
            "end;"));
        const double withUnion = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%-48s %8.1f ms  (block with the union %.1f ms, without %.1f ms)\n",
                    "MULTISET UNION of two 100,000-element tables", withUnion - fill, withUnion, fill);
    }

    // The rows stream: the memory the count adds is the same for 100,000 and 1,000,000 rows.
    for (const int rows : {100000, 1000000}) {
        const qint64 rssBefore = BenchStatusKb("VmRSS:");
        BenchResetPeak();
        timed(rows == 100000 ? "pipelined function, 100,000 rows into COUNT" : "pipelined function, 1,000,000 rows into COUNT",
              QStringLiteral("select count(*) from table(bench_gen(%1))").arg(rows), "rows", rows);
        std::printf("%-48s %8.1f MB above the start\n", "  peak resident memory of the pipelined count",
                    double(BenchStatusKb("VmHWM:") - rssBefore) / 1024.0);
    }

    BenchFillRows(*session, QStringLiteral("bench_pts"), QStringLiteral("id, 'p' || id"), 1000000);
    session->Execute(QStringLiteral("drop table bench_seed"));
    {
        QElapsedTimer timer;
        timer.start();
        session->Execute(QStringLiteral("declare type t is table of bench_pt; v t; begin\n"
                                        "  select value(p) bulk collect into v from bench_pts p;\n"
                                        "  if v.count <> 1000000 or v(1000000).label is null then raise program_error; end if;\n"
                                        "end;"));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%-48s %8.1f ms  %6.2f M rows/s\n", "BULK COLLECT of 1,000,000 object-table rows", seconds * 1000,
                    1.0 / seconds);
    }

    QElapsedTimer roundTrip;
    roundTrip.start();
    BenchFillRows(*session, QStringLiteral("bench_nt"), QStringLiteral("id, bench_nums(id, 2, 3, 4, 5, 6, 7, 8, 9, 10)"),
                  100000);
    const double insertMs = double(roundTrip.nsecsElapsed()) / 1e6;
    const double readSeconds =
        timed("  read back through TABLE()", QStringLiteral("select count(*), sum(u.column_value) from bench_nt o, table(o.c) u"),
              "elements", 1e6);
    std::printf("%-48s %8.1f ms  (insert %.1f ms, read %.1f ms)\n", "100,000 rows x 10-element nested table round trip",
                insertMs + readSeconds * 1000, insertMs, readSeconds * 1000);

    // 8,000 appends to a nested-table attribute through a method whose SELF is IN OUT NOCOPY (the
    // caller's object itself), through one whose SELF is IN OUT (a copy each call), and to a local
    // collection; goal: NOCOPY within a few times the local collection.
    session->Execute(QStringLiteral("create type bench_names as table of varchar2(20)"));
    session->Execute(QStringLiteral("create type bench_bag as object (items bench_names,\n"
                                    "  member procedure add(self in out nocopy bench_bag, p varchar2),\n"
                                    "  member procedure add_copied(self in out bench_bag, p varchar2))"));
    session->Execute(QStringLiteral("create type body bench_bag as\n"
                                    "  member procedure add(self in out nocopy bench_bag, p varchar2) is begin\n"
                                    "    items.extend; items(items.count) := p; end;\n"
                                    "  member procedure add_copied(self in out bench_bag, p varchar2) is begin\n"
                                    "    items.extend; items(items.count) := p; end;\nend;"));
    const auto appends = [&](const char *title, const QString &block) {
        QElapsedTimer timer;
        timer.start();
        session->Execute(block);
        std::printf("%-48s %8.1f ms\n", title, double(timer.nsecsElapsed()) / 1e6);
    };
    appends("8,000 appends through SELF IN OUT NOCOPY",
            QStringLiteral("declare b bench_bag := bench_bag(bench_names()); begin\n"
                           "  for i in 1 .. 8000 loop b.add('x' || i); end loop;\n"
                           "  if b.items.count <> 8000 then raise program_error; end if;\nend;"));
    appends("8,000 appends through SELF IN OUT (copied)",
            QStringLiteral("declare b bench_bag := bench_bag(bench_names()); begin\n"
                           "  for i in 1 .. 8000 loop b.add_copied('x' || i); end loop;\n"
                           "  if b.items.count <> 8000 then raise program_error; end if;\nend;"));
    appends("8,000 appends to a local collection",
            QStringLiteral("declare l bench_names := bench_names(); begin\n"
                           "  for i in 1 .. 8000 loop l.extend; l(l.count) := 'x' || i; end loop;\n"
                           "  if l.count <> 8000 then raise program_error; end if;\nend;"));
}

}  // namespace

// The same 1,000,000 rows of two columns read by a static cursor loop and by DBMS_SQL; goal:
// DBMS_SQL at least half the static loop's rows per second.
void BenchDbmsSql(int rows)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    session->Execute(QStringLiteral("create table bench_rows (id number, name varchar2(20))"));
    session->Execute(QStringLiteral("insert into bench_rows select level, 'row ' || level from dual connect by level <= %1").arg(rows));
    session->Commit();
    const auto run = [&](const QString &block) {
        QElapsedTimer timer;
        timer.start();
        session->Execute(block);
        return double(timer.nsecsElapsed()) / 1e9;
    };
    const double fixed = run(QStringLiteral("declare s number := 0; n varchar2(20); begin\n"
                                            "  for r in (select id, name from bench_rows) loop s := s + r.id; n := r.name; end loop;\n"
                                            "end;"));
    const double dynamic = run(QStringLiteral(
        "declare c integer := dbms_sql.open_cursor; k integer; s number := 0; id number; n varchar2(20); begin\n"
        "  dbms_sql.parse(c, 'select id, name from bench_rows', dbms_sql.native);\n"
        "  dbms_sql.define_column(c, 1, id);\n"
        "  dbms_sql.define_column(c, 2, n, 20);\n"
        "  k := dbms_sql.execute(c);\n"
        "  while dbms_sql.fetch_rows(c) > 0 loop\n"
        "    dbms_sql.column_value(c, 1, id);\n"
        "    dbms_sql.column_value(c, 2, n);\n"
        "    s := s + id;\n"
        "  end loop;\n"
        "  dbms_sql.close_cursor(c);\n"
        "end;"));
    std::printf("%-48s %8.1f ms  %6.2f k rows/s\n", "static cursor loop, 2 columns", fixed * 1000, rows / fixed / 1e3);
    std::printf("%-48s %8.1f ms  %6.2f k rows/s (%.2f of the static loop; goal >= 0.5)\n", "DBMS_SQL fetch loop, 2 columns",
                dynamic * 1000, rows / dynamic / 1e3, fixed / dynamic);
}

// DBMS_LOB on a CLOB stored in a table of a database file (a memory database would hold the
// whole LOB in memory): 1 KB chunks appended with WRITEAPPEND through a FOR UPDATE locator up to
// `megabytes` MB, committed; 1,000 SUBSTR reads of 32 KB near its end through a locator; GETLENGTH
// from SQL; the peak resident memory above the start. Goals: the appends under 4 s, a read under
// 2 ms, GETLENGTH under 1 ms, the peak at most 64 MB above the start. The appends stop after
// `limitSeconds` and report how far they came.
void BenchLob(int megabytes, double limitSeconds)
{
    QTemporaryDir folder;
    auto session = TSession::Logon(TDatabase::OpenFile(folder.filePath(QStringLiteral("bench_lob.db"))), QStringLiteral("demo"),
                                   QStringLiteral("demo"));
    session->Execute(QStringLiteral("create table bench_lob (id number primary key, c clob)"));
    session->Execute(QStringLiteral("insert into bench_lob values (1, empty_clob())"));
    session->Commit();
    const qint64 rssBefore = BenchStatusKb("VmRSS:");
    BenchResetPeak();
    // each block appends 1 MB through its own locator, as a loader that commits per batch would
    const QString append = QStringLiteral(
        "declare v clob; chunk varchar2(1024) := rpad('0123456789', 1024, 'abcdefgh'); begin\n"
        "  select c into v from bench_lob where id = 1 for update;\n"
        "  for i in 1 .. 1024 loop dbms_lob.writeappend(v, 1024, chunk); end loop;\n"
        "end;");
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    while (done < megabytes && double(timer.nsecsElapsed()) / 1e9 < limitSeconds) {
        session->Execute(append);
        ++done;
    }
    const double beforeCommit = double(timer.nsecsElapsed()) / 1e9;
    session->Commit();
    const double appendSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-48s %8.1f ms  %d of %d MB (%.1f MB/s; goal: %d MB under 4 s; the COMMIT %.1f ms)\n",
                "WRITEAPPEND of 1 KB chunks, committed", appendSeconds * 1000, done, megabytes, done / appendSeconds, megabytes,
                (appendSeconds - beforeCommit) * 1000);
    timer.restart();
    session->Execute(QStringLiteral("declare v clob; s varchar2(32767); n integer; begin\n"
                                    "  select c into v from bench_lob where id = 1;\n"
                                    "  n := dbms_lob.getlength(v);\n"
                                    "  for i in 1 .. 1000 loop s := dbms_lob.substr(v, 32767, n - 40000 - i); end loop;\n"
                                    "end;"));
    std::printf("%-48s %8.3f ms  (goal < 2 ms)\n", "  SUBSTR of 32 KB near the end, per read", double(timer.nsecsElapsed()) / 1e6 / 1000);
    auto length = session->Prepare(QStringLiteral("select dbms_lob.getlength(c) from bench_lob where id = 1"));
    timer.restart();
    for (int i = 0; i < 10; ++i) {
        length->Execute();
        length->Next();
    }
    std::printf("%-48s %8.3f ms  (goal < 1 ms; %s characters)\n", "  GETLENGTH from SQL, per query", double(timer.nsecsElapsed()) / 1e6 / 10,
                qPrintable(length->Value(0).toString()));
    std::printf("%-48s %8.1f MB above the start (goal <= 64)\n", "  peak resident memory of the LOB rows",
                double(BenchStatusKb("VmHWM:") - rssBefore) / 1024.0);
}

// Median, fastest and slowest of a set of times in milliseconds.
struct TSpread {
    double Median = 0, Fastest = 0, Slowest = 0;
};

TSpread SpreadOf(std::vector<double> ms)
{
    TSpread spread;
    if (ms.empty()) {
        return spread;
    }
    std::sort(ms.begin(), ms.end());
    spread.Median = ms[ms.size() / 2];
    spread.Fastest = ms.front();
    spread.Slowest = ms.back();
    return spread;
}

// CPython's times for the same algorithms (bench/plsql_cpython.py), by key; empty without python3.
QHash<QString, TSpread> CpythonTimes(int runs)
{
    QHash<QString, TSpread> times;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::printf("python3 not found: the CPython column is left empty\n");
        return times;
    }
    QProcess process;
    process.start(python, {QStringLiteral(BENCH_PLSQL_CPYTHON), QString::number(runs)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::printf("the CPython run failed: %s\n", qPrintable(QString::fromUtf8(process.readAllStandardError())));
        return times;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 4) {
            times.insert(f[0], TSpread{f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
        }
    }
    return times;
}

// Common algorithms as a PL/SQL programmer writes them, each beside CPython's time for the same
// algorithm (ratio = PL/SQL / CPython; at most 1 is the goal), median of `runs` runs with the
// fastest and slowest. The sort row is the block with its sort less the same block without it.
// The CLOB rows' goal is linear time: 100,000 appends of 10 characters under 20 ms, 1,000,000
// under 200 ms; the 1,000,000 row is not run while 100,000 appends take over 2 s (printed).
void BenchCpython(int runs)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    session->Execute(QStringLiteral("create type bench_num_nt as table of number"));
    const auto run = [&](const QString &block) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            session->Execute(block);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return ms;
    };
    std::printf("Running CPython's side first (%d runs each) ...\n", runs);
    std::fflush(stdout);
    const QHash<QString, TSpread> cpython = CpythonTimes(runs);
    std::printf("%-64s %26s %26s %7s\n", "work", "PL/SQL ms (fastest-slowest)", "CPython ms (fastest-slowest)", "ratio");
    const auto line = [&cpython](const char *title, const QString &key, const TSpread &p) {
        const QString pl = QStringLiteral("%1 (%2-%3)").arg(p.Median, 0, 'f', 1).arg(p.Fastest, 0, 'f', 1).arg(p.Slowest, 0, 'f', 1);
        QString py = QStringLiteral("-");
        QString ratio = QStringLiteral("-");
        if (const auto it = cpython.constFind(key); it != cpython.cend()) {
            py = QStringLiteral("%1 (%2-%3)").arg(it->Median, 0, 'f', 1).arg(it->Fastest, 0, 'f', 1).arg(it->Slowest, 0, 'f', 1);
            ratio = QString::number(p.Median / it->Median, 'f', 2);
        }
        std::printf("%-64s %26s %26s %7s\n", title, qPrintable(pl), qPrintable(py), qPrintable(ratio));
        std::fflush(stdout);
    };
    line("integer sum of 1..10M into a NUMBER", QStringLiteral("sum_number"),
         SpreadOf(run(QStringLiteral("declare s number := 0; begin for i in 1 .. 10000000 loop s := s + i; end loop; end;"))));
    line("sum of mod(i, 100) over 10M into a PLS_INTEGER", QStringLiteral("mod_sum"),
         SpreadOf(run(QStringLiteral("declare s pls_integer := 0; begin for i in 1 .. 10000000 loop s := s + mod(i, 100); "
                                     "end loop; end;"))));
    line("200 x 5,000 numbers joined with commas (1M appends)", QStringLiteral("join"),
         SpreadOf(run(QStringLiteral("declare s varchar2(32767); begin for r in 1 .. 200 loop s := null;\n"
                                     "  for i in 1 .. 5000 loop if s is null then s := to_char(i); else s := s || ',' || to_char(i); "
                                     "end if; end loop; end loop; end;"))));
    const TSpread clob100k = SpreadOf(run(QStringLiteral(
        "declare c clob; begin for i in 1 .. 100000 loop c := c || '0123456789'; end loop; end;")));
    line("CLOB by 100,000 appends of 10 characters (goal < 20 ms)", QStringLiteral("clob_append_100k"), clob100k);
    if (clob100k.Median < 2000) {
        line("CLOB by 1,000,000 appends of 10 characters (goal < 200 ms)", QStringLiteral("clob_append_1m"),
             SpreadOf(run(QStringLiteral("declare c clob; begin for i in 1 .. 1000000 loop c := c || '0123456789'; end loop; end;"))));
    } else {
        std::printf("%-64s not run: 100,000 appends took %.0f ms\n", "CLOB by 1,000,000 appends of 10 characters", clob100k.Median);
    }
    line("DBMS_LOB.APPEND, 100,000 times 10 characters (goal < 20 ms)", QStringLiteral("clob_append_100k"),
         SpreadOf(run(QStringLiteral("declare c clob; p clob := '0123456789'; begin dbms_lob.createtemporary(c, true);\n"
                                     "  for i in 1 .. 100000 loop dbms_lob.append(c, p); end loop; end;"))));
    line("DBMS_LOB.WRITEAPPEND, 100,000 times 10 characters (goal < 20 ms)", QStringLiteral("clob_append_100k"),
         SpreadOf(run(QStringLiteral("declare c clob; begin dbms_lob.createtemporary(c, true);\n"
                                     "  for i in 1 .. 100000 loop dbms_lob.writeappend(c, 10, '0123456789'); end loop; end;"))));
    line("recursive Fibonacci(27)", QStringLiteral("fib27"),
         SpreadOf(run(QStringLiteral("declare r pls_integer;\n"
                                     "  function fib(n pls_integer) return pls_integer is begin\n"
                                     "    if n < 2 then return n; end if; return fib(n - 1) + fib(n - 2); end;\n"
                                     "begin r := fib(27); end;"))));
    line("associative array, 1M PLS_INTEGER keys, fill then read", QStringLiteral("assoc_1m"),
         SpreadOf(run(QStringLiteral("declare type t is table of pls_integer index by pls_integer; a t; s number := 0; begin\n"
                                     "  for i in 1 .. 1000000 loop a(i) := i; end loop;\n"
                                     "  for i in 1 .. 1000000 loop s := s + a(i); end loop; end;"))));
    const QString fill = QStringLiteral("select mod(level * 7919, 1000003) bulk collect into a from dual connect by level <= 1000000;");
    const std::vector<double> filled = run(QStringLiteral("declare a bench_num_nt; b bench_num_nt; begin %1 end;").arg(fill));
    const std::vector<double> sorted = run(QStringLiteral("declare a bench_num_nt; b bench_num_nt; begin %1\n"
                                                          "  select column_value bulk collect into b from table(a) order by 1; end;")
                                               .arg(fill));
    std::vector<double> sortOnly;
    for (size_t i = 0; i < sorted.size(); ++i) {
        sortOnly.push_back(sorted[i] - SpreadOf(filled).Median);
    }
    line("sort 1M numbers: TABLE() ORDER BY, BULK COLLECT", QStringLiteral("sort_1m"), SpreadOf(sortOnly));
    std::printf("%-64s %26.1f\n", "  (the fill alone, subtracted above)", SpreadOf(filled).Median);
    line("NUMBER arithmetic, 1M multiply-adds with 2 decimals", QStringLiteral("decimal_1m"),
         SpreadOf(run(QStringLiteral("declare n number := 0; x number := 1.25; y number := 3.75; begin\n"
                                     "  for i in 1 .. 1000000 loop n := n + x * y; end loop; end;"))));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "lob [MB]": the LOB rows alone
    if (argc > 1 && qstrcmp(argv[1], "lob") == 0) {
        BenchLob(argc > 2 ? atoi(argv[2]) : 200, 120);
        return 0;
    }
    // "collections": the collection and pipelined-function rows alone
    if (argc > 1 && qstrcmp(argv[1], "collections") == 0) {
        BenchCollections();
        return 0;
    }
    // "cpython [runs]": common algorithms beside CPython's time for them
    if (argc > 1 && qstrcmp(argv[1], "cpython") == 0) {
        BenchCpython(argc > 2 ? std::max(1, atoi(argv[2])) : 3);
        return 0;
    }
    const int n = 1000000;
    // "builtins": the built-in rows alone
    if (argc > 1 && qstrcmp(argv[1], "builtins") == 0) {
        BenchBuiltins(n);
        return 0;
    }
    BenchPlsqlRun("PLS_INTEGER counter + VARCHAR2 assignment",
                  QStringLiteral("declare i pls_integer := 0; s varchar2(100); begin\n"
                                 "  for k in 1 .. %1 loop\n    i := i + 1;\n    s := 'abc';\n  end loop;\nend;")
                      .arg(n),
                  2, n);
    BenchPlsqlRun("NUMBER arithmetic",
                  QStringLiteral("declare n number := 0; m number := 1.5; begin\n"
                                 "  for k in 1 .. %1 loop\n    n := n + m * 2;\n    m := m - 0.25;\n  end loop;\nend;")
                      .arg(n),
                  2, n);
    BenchPlsqlRun("WHILE loop with PLS_INTEGER counter",
                  QStringLiteral("declare i pls_integer := 0; begin\n"
                                 "  while i < %1 loop\n    i := i + 1;\n  end loop;\nend;")
                      .arg(n),
                  1, n);
    BenchPlsqlRun("assignment to a ranged subtype",
                  QStringLiteral("declare subtype t_digit is pls_integer range 0 .. 9; d t_digit := 0; begin\n"
                                 "  for k in 1 .. %1 loop\n    d := 9;\n  end loop;\nend;")
                      .arg(n),
                  1, n);
    BenchConditionalCompile(20000);
    BenchPlsqlSqlCalls(100000);
    BenchBuiltins(n);
    BenchObjects(n, 100000);
    BenchCollections();
    BenchDbmsSql(n);
    BenchLob(200, 120);
    return 0;
}
