#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;

namespace {

// Pipelined functions as real code writes them; pstate counts what the functions saw.
const QStringList kPipeSchema = {
    QStringLiteral("create type num_tab as table of number"),
    QStringLiteral("create type pt_row as object (x number, label varchar2(10))"),
    QStringLiteral("create type pt_rows as table of pt_row"),
    QStringLiteral("create package pstate as\n"
                   "  stopped number := 0;\n"
                   "  piped number := 0;\n"
                   "  function stops return number;\n"
                   "  function pipes return number;\n"
                   "end;"),
    QStringLiteral("create package body pstate as\n"
                   "  function stops return number is begin return stopped; end;\n"
                   "  function pipes return number is begin return piped; end;\n"
                   "end;"),
    // never ends by itself: only NO_DATA_NEEDED stops it
    QStringLiteral("create function endless return num_tab pipelined is\n"
                   "  i pls_integer := 0;\n"
                   "begin\n"
                   "  loop\n"
                   "    i := i + 1;\n"
                   "    pipe row (i);\n"
                   "    pstate.piped := i;\n"
                   "  end loop;\n"
                   "end;"),
    // pipes one row, then fails
    QStringLiteral("create function one_then_fail return num_tab pipelined is\n"
                   "begin\n"
                   "  pipe row (1);\n"
                   "  raise_application_error(-20001, 'piped past the end');\n"
                   "end;"),
    QStringLiteral("create function upto(n number) return num_tab pipelined is\n"
                   "begin\n"
                   "  for i in 1 .. n loop\n"
                   "    pipe row (i);\n"
                   "  end loop;\n"
                   "  return;\n"
                   "end;"),
    // records that the query stopped reading
    QStringLiteral("create function watched(n number) return num_tab pipelined is\n"
                   "begin\n"
                   "  for i in 1 .. n loop\n"
                   "    pipe row (i);\n"
                   "  end loop;\n"
                   "exception\n"
                   "  when no_data_needed then\n"
                   "    pstate.stopped := pstate.stopped + 1;\n"
                   "end;"),
    // cleans up and lets NO_DATA_NEEDED go on
    QStringLiteral("create function reraised return num_tab pipelined is\n"
                   "begin\n"
                   "  for i in 1 .. 1000 loop\n"
                   "    pipe row (i);\n"
                   "  end loop;\n"
                   "exception\n"
                   "  when no_data_needed then\n"
                   "    pstate.stopped := pstate.stopped + 10;\n"
                   "    raise;\n"
                   "end;"),
    QStringLiteral("create function fails_at(n number) return num_tab pipelined is\n"
                   "begin\n"
                   "  for i in 1 .. 10 loop\n"
                   "    if i = n then\n"
                   "      raise_application_error(-20002, 'failed at row ' || i);\n"
                   "    end if;\n"
                   "    pipe row (i);\n"
                   "  end loop;\n"
                   "end;"),
    // reads another pipelined function
    QStringLiteral("create function doubled(n number) return num_tab pipelined is\n"
                   "begin\n"
                   "  for r in (select column_value v from table(watched(n))) loop\n"
                   "    pipe row (r.v * 2);\n"
                   "  end loop;\n"
                   "end;"),
    QStringLiteral("create function points(n number) return pt_rows pipelined is\n"
                   "begin\n"
                   "  for i in 1 .. n loop\n"
                   "    pipe row (pt_row(i, 'p' || i));\n"
                   "  end loop;\n"
                   "end;"),
    QStringLiteral("create function until_missing return num_tab pipelined is\n"
                   "  v number;\n"
                   "begin\n"
                   "  pipe row (1);\n"
                   "  select 1 into v from dual where 1 = 0;\n"
                   "  pipe row (2);\n"
                   "end;"),
    QStringLiteral("create function summed(c sys_refcursor) return num_tab pipelined is\n"
                   "  v number;\n"
                   "  total number := 0;\n"
                   "begin\n"
                   "  loop\n"
                   "    fetch c into v;\n"
                   "    exit when c%notfound;\n"
                   "    total := total + v;\n"
                   "    pipe row (total);\n"
                   "  end loop;\n"
                   "  close c;\n"
                   "end;"),
    QStringLiteral("create table pipe_t (n number)"),
    QStringLiteral("insert into pipe_t values (1)"),
    QStringLiteral("insert into pipe_t values (2)"),
    QStringLiteral("insert into pipe_t values (3)"),
    // rows of a package's record types, and a cursor parameter of a REF CURSOR type with a
    // RETURN type whose %ROWTYPE the function reads into
    QStringLiteral("create package rows_pkg as\n"
                   "  cursor all_c is select n from pipe_t;\n"
                   "  type all_tab is table of all_c%rowtype;\n"
                   "  type pair is record (a number, b varchar2(5));\n"
                   "  type pair_tab is table of pair;\n"
                   "  type pipe_cur is ref cursor return pipe_t%rowtype;\n"
                   "  function pairs return pair_tab pipelined;\n"
                   "  function all_rows return all_tab pipelined;\n"
                   "  function twice(c pipe_cur) return num_tab pipelined;\n"
                   "end;"),
    QStringLiteral("create package body rows_pkg as\n"
                   "  function pairs return pair_tab pipelined is\n"
                   "    p pair;\n"
                   "  begin\n"
                   "    p.a := 1; p.b := 'x'; pipe row (p);\n"
                   "    p.a := 2; p.b := 'y'; pipe row (p);\n"
                   "  end;\n"
                   "  function all_rows return all_tab pipelined is\n"
                   "  begin\n"
                   "    for r in all_c loop pipe row (r); end loop;\n"
                   "  end;\n"
                   "  function twice(c pipe_cur) return num_tab pipelined is\n"
                   "    r c%rowtype;\n"
                   "  begin\n"
                   "    loop\n"
                   "      fetch c into r;\n"
                   "      exit when c%notfound;\n"
                   "      pipe row (r.n * 2);\n"
                   "    end loop;\n"
                   "    close c;\n"
                   "  end;\n"
                   "end;"),
};

}  // namespace

// Pipelined functions stream their rows to the query reading them.
class tst_PipelinedFunctions : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("TZ", "UTC"); }

    // Each query runs on a fresh schema; afterwards "stops|pipes" shows the package's counters.
    void streams_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("state");
        QTest::newRow("ROWNUM over an endless function")
            << QStringLiteral("select column_value from table(endless) where rownum <= 3") << QStringLiteral("1\n2\n3") << QStringLiteral("0|");
        QTest::newRow("FETCH FIRST over an endless function")
            << QStringLiteral("select column_value from endless() fetch first 2 rows only") << QStringLiteral("1\n2") << QStringLiteral("0|");
        QTest::newRow("an error after the last row read is never raised")
            << QStringLiteral("select column_value from table(one_then_fail) where rownum = 1") << QStringLiteral("1") << QStringLiteral("0|");
        QTest::newRow("NO_DATA_NEEDED caught by a handler")
            << QStringLiteral("select column_value from table(watched(100)) where rownum <= 2") << QStringLiteral("1\n2") << QStringLiteral("1|");
        QTest::newRow("all rows read: no NO_DATA_NEEDED")
            << QStringLiteral("select count(*) from table(watched(500))") << QStringLiteral("500") << QStringLiteral("0|");
        QTest::newRow("NO_DATA_NEEDED re-raised ends quietly")
            << QStringLiteral("select column_value from table(reraised) where rownum <= 1") << QStringLiteral("1") << QStringLiteral("10|");
        QTest::newRow("EXISTS stops after the first row")
            << QStringLiteral("select n from pipe_t where exists (select 1 from table(watched(1000))) and n = 1") << QStringLiteral("1")
            << QStringLiteral("1|");
        QTest::newRow("nested: a pipelined function reading another")
            << QStringLiteral("select column_value from table(doubled(1000)) where rownum <= 3") << QStringLiteral("2\n4\n6")
            << QStringLiteral("1|");
        QTest::newRow("nested, read to the end") << QStringLiteral("select sum(column_value) from table(doubled(10))")
                                                  << QStringLiteral("110") << QStringLiteral("0|");
        QTest::newRow("joined to a table, one call per row")
            << QStringLiteral("select o.n, u.column_value from pipe_t o, table(upto(o.n)) u order by 1, 2")
            << QStringLiteral("1|1\n2|1\n2|2\n3|1\n3|2\n3|3") << QStringLiteral("0|");
        QTest::newRow("called twice in one query")
            << QStringLiteral("select a.column_value, b.column_value from table(upto(2)) a, upto(3) b "
                              "where b.column_value > a.column_value order by 1, 2")
            << QStringLiteral("1|2\n1|3\n2|3") << QStringLiteral("0|");
        QTest::newRow("object rows give their attributes")
            << QStringLiteral("select x, label from table(points(3)) where x > 1 order by x desc") << QStringLiteral("3|p3\n2|p2")
            << QStringLiteral("0|");
        QTest::newRow("object rows: star") << QStringLiteral("select * from table(points(2))") << QStringLiteral("1|p1\n2|p2")
                                           << QStringLiteral("0|");
        QTest::newRow("NO_DATA_FOUND ends the rows")
            << QStringLiteral("select column_value from table(until_missing)") << QStringLiteral("1") << QStringLiteral("0|");
        QTest::newRow("a CURSOR argument")
            << QStringLiteral("select column_value from table(summed(cursor(select n from pipe_t order by n)))")
            << QStringLiteral("1\n3\n6") << QStringLiteral("0|");
        QTest::newRow("rows of a package's record type")
            << QStringLiteral("select b, a from table(rows_pkg.pairs) order by a desc") << QStringLiteral("y|2\nx|1") << QStringLiteral("0|");
        QTest::newRow("rows of a cursor's %ROWTYPE") << QStringLiteral("select sum(n) from table(rows_pkg.all_rows)")
                                                      << QStringLiteral("6") << QStringLiteral("0|");
        QTest::newRow("a REF CURSOR parameter's %ROWTYPE")
            << QStringLiteral("select * from table(rows_pkg.twice(cursor(select * from pipe_t where n < 3)))") << QStringLiteral("2\n4")
            << QStringLiteral("0|");
        QTest::newRow("COUNT(*) of many rows") << QStringLiteral("select count(*), max(column_value) from table(upto(100000))")
                                               << QStringLiteral("100000|100000") << QStringLiteral("0|");
        QTest::newRow("in a scalar subquery")
            << QStringLiteral("select n, (select max(column_value) from table(upto(n))) from pipe_t order by n")
            << QStringLiteral("1|1\n2|2\n3|3") << QStringLiteral("0|");
    }

    void streams()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(QString, state);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kPipeSchema), QString());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select pstate.stops, null from dual")), state);
    }

    // Errors raised by the function after some rows reach the query.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query reading all rows") << QStringLiteral("select count(*) from table(fails_at(4))")
                                                << QStringLiteral("ORA-20002: failed at row 4");
        QTest::newRow("PL/SQL cursor loop")
            << QStringLiteral("declare n number := 0;\n"
                              "begin\n"
                              "  for r in (select column_value v from table(fails_at(3))) loop n := n + r.v; end loop;\n"
                              "exception when others then dbms_output.put_line(sqlerrm);\n"
                              "end;")
            << QStringLiteral("ORA-20002: failed at row 3");
        QTest::newRow("nested: the inner function's error")
            << QStringLiteral("declare n number;\n"
                              "begin\n"
                              "  select count(*) into n from table(fails_at(2)) a, table(upto(2)) b;\n"
                              "exception when others then dbms_output.put_line(sqlcode);\n"
                              "end;")
            << QStringLiteral("-20002");
        QTest::newRow("cursor loop left early: NO_DATA_NEEDED")
            << QStringLiteral("begin\n"
                              "  for r in (select column_value v from table(watched(50))) loop\n"
                              "    exit when r.v = 2;\n"
                              "  end loop;\n"
                              "  dbms_output.put_line(pstate.stopped);\n"
                              "end;")
            << QStringLiteral("1");
    }

    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kPipeSchema), QString());
        QString message;
        if (sql.startsWith(QLatin1String("select"))) {
            try {
                enginetest::QueryText(*session, sql);
            } catch (const EEngineError &e) {
                message = e.Message();
            }
            QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), expected);
            return;
        }
        // the error's first line (the lines after it tell where it was raised)
        QCOMPARE(enginetest::BlockOutput(*session, sql).section(QLatin1Char('\n'), 0, 0), expected);
    }
};

BRENVO_TEST(tst_PipelinedFunctions)
#include "tst_PipelinedFunctions.moc"
