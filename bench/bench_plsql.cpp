// PL/SQL interpreter speed: a 1,000,000-iteration loop with a PLS_INTEGER counter and a VARCHAR2
// assignment per iteration, and the same loop with NUMBER arithmetic. Prints statements per
// second (each iteration runs two simple statements plus the loop step); and 100,000 calls of a
// small stored function from SQL (calls per second); and SQL built-ins (TO_CHAR of a number,
// SUBSTR, INSTR, LPAD, TO_CHAR of a date) called in a PL/SQL loop beside the same calls in one
// SQL statement over a 1,000,000-row generator (calls per second).

#include "engine/Engine.h"
#include "engine/plsql/PlsqlRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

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
// five functions per row of one query over a generator of as many rows.
void BenchBuiltins(int n)
{
    auto session = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("demo"), QStringLiteral("demo"));
    const QString block = QStringLiteral(
        "declare s varchar2(100) := 'The quick brown fox'; d date := date '2024-03-05'; r varchar2(100); k pls_integer;\n"
        "begin\n  for i in 1 .. %1 loop\n    r := to_char(i);\n    r := substr(s, 5, 5);\n    k := instr(s, 'fox');\n"
        "    r := lpad(r, 10, '*');\n    r := to_char(d, 'YYYY-MM-DD');\n  end loop;\nend;").arg(n);
    QElapsedTimer timer;
    timer.start();
    double cpu = ThreadCpuSeconds();
    session->Execute(block);
    const double plsql = double(timer.nsecsElapsed()) / 1e9;
    const double plsqlCpu = ThreadCpuSeconds() - cpu;
    std::printf("%-48s %8.1f ms  %6.2f M calls/s (CPU %.1f ms: %.2f M calls/s)\n", "built-ins in a PL/SQL loop", plsql * 1000,
                5.0 * n / plsql / 1e6, plsqlCpu * 1000, 5.0 * n / plsqlCpu / 1e6);
    auto stmt = session->Prepare(QStringLiteral(
        "select max(to_char(n)), max(substr(s, 5, 5)), max(instr(s, 'fox')), max(lpad(s, 10, '*')), max(to_char(d, 'YYYY-MM-DD')) "
        "from (select level n, 'The quick brown fox ' || level s, date '2024-03-05' + mod(level, 1000) d "
        "from dual connect by level <= %1)").arg(n));
    timer.restart();
    cpu = ThreadCpuSeconds();
    stmt->Execute();
    stmt->Next();
    const double sql = double(timer.nsecsElapsed()) / 1e9;
    const double sqlCpu = ThreadCpuSeconds() - cpu;
    std::printf("%-48s %8.1f ms  %6.2f M calls/s (CPU %.1f ms: %.2f M calls/s)\n", "the same built-ins in one SQL statement",
                sql * 1000, 5.0 * n / sql / 1e6, sqlCpu * 1000, 5.0 * n / sqlCpu / 1e6);
    std::printf("%-48s %8.2f (CPU %.2f; goal <= 1)\n", "PL/SQL time / SQL time", plsql / sql, plsqlCpu / sqlCpu);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = 1000000;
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
    BenchPlsqlSqlCalls(100000);
    BenchBuiltins(n);
    return 0;
}
