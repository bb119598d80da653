// PL/SQL interpreter speed: a 1,000,000-iteration loop with a PLS_INTEGER counter and a VARCHAR2
// assignment per iteration, and the same loop with NUMBER arithmetic. Prints statements per
// second (each iteration runs two simple statements plus the loop step); and 100,000 calls of a
// small stored function from SQL (calls per second).

#include "engine/Engine.h"
#include "engine/plsql/PlsqlRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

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
    return 0;
}
