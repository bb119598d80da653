#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// INTERVAL YEAR TO MONTH and INTERVAL DAY TO SECOND in PL/SQL as Oracle 19c runs them: declared
// precisions and STANDARD's unconstrained subtypes, literals, the conversion functions, datetime
// and interval arithmetic, comparisons, EXTRACT, their text, and the way they cross to SQL and back
// (binds, SELECT INTO, %ROWTYPE, stored functions called from SQL).
class tst_PlsqlIntervals : public QObject {
    Q_OBJECT

    std::unique_ptr<TSession> FSession;

private slots:
    void init() { FSession = DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    void intervals_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");

        // ---- declarations, literals and their text
        QTest::newRow("literals into variables of the default precisions")
            << QStringList()
            << "declare\n  ym interval year to month := interval '1-2' year to month;\n"
               "  ds interval day to second := interval '3 04:05:06.5' day to second;\n"
               "  mi interval day to second := interval '90' minute;\nbegin\n"
               "  dbms_output.put_line(ym);\n  dbms_output.put_line(ds);\n  dbms_output.put_line(mi);\nend;"
            << "+01-02|+03 04:05:06.500000|+00 01:30:00.000000";
        QTest::newRow("declared precisions round the fraction and widen the text")
            << QStringList()
            << "declare\n  ym interval year(4) to month := interval '1234-5' year(4) to month;\n"
               "  ds interval day(3) to second(2) := interval '100 1:2:3.456' day(3) to second(3);\n"
               "  s0 interval day to second(0) := interval '0 0:0:59.6' day to second;\nbegin\n"
               "  dbms_output.put_line(ym);\n  dbms_output.put_line(ds);\n  dbms_output.put_line(s0);\nend;"
            << "+1234-05|+100 01:02:03.46|+00 00:01:00";
        QTest::newRow("STANDARD's unconstrained subtypes")
            << QStringList()
            << "declare\n  y yminterval_unconstrained := to_yminterval('1-2');\n"
               "  d dsinterval_unconstrained := to_dsinterval('1 02:03:04');\n"
               "  t timestamp_unconstrained := timestamp '2024-05-06 07:08:09.123456789';\nbegin\n"
               "  dbms_output.put_line(y);\n  dbms_output.put_line(d);\n"
               "  dbms_output.put_line(to_char(t, 'YYYY-MM-DD HH24:MI:SS.FF9'));\nend;"
            << "+000000001-02|+000000001 02:03:04.000000000|2024-05-06 07:08:09.123456789";
        QTest::newRow("NUMTODSINTERVAL, NUMTOYMINTERVAL, text read into variables")
            << QStringList()
            << "declare\n  ds interval day to second;\n  ym interval year to month;\nbegin\n"
               "  dbms_output.put_line(numtodsinterval(1.5, 'day'));\n"
               "  dbms_output.put_line(numtoyminterval(14, 'month'));\n"
               "  ds := '2 03:04:05';\n  ym := '3-4';\n"
               "  dbms_output.put_line(ds || ' / ' || ym);\nend;"
            << "+000000001 12:00:00.000000000|+000000001-02|+02 03:04:05.000000 / +03-04";
        QTest::newRow("TO_CHAR and concatenation")
            << QStringList()
            << "declare\n  ym interval year to month := interval '-1-2' year to month;\n"
               "  ds interval day to second := interval '3 04:05:06' day to second;\nbegin\n"
               "  dbms_output.put_line('ym=' || ym || ', ds=' || ds);\n"
               "  dbms_output.put_line(to_char(numtodsinterval(90, 'minute')));\nend;"
            << "ym=-01-02, ds=+03 04:05:06.000000|+000000000 01:30:00.000000000";

        // ---- arithmetic
        QTest::newRow("datetimes plus and minus intervals")
            << QStringList()
            << "declare\n  t timestamp := timestamp '2024-01-15 10:00:00';\n  d date := date '2024-03-01';\nbegin\n"
               "  dbms_output.put_line(to_char(t + interval '1-1' year to month, 'YYYY-MM-DD HH24:MI:SS'));\n"
               "  dbms_output.put_line(to_char(t - interval '90' minute, 'YYYY-MM-DD HH24:MI:SS'));\n"
               "  dbms_output.put_line(to_char(d - interval '1' day, 'YYYY-MM-DD'));\n"
               "  dbms_output.put_line(to_char(interval '2' hour + d, 'YYYY-MM-DD HH24:MI'));\n"
               "  dbms_output.put_line(to_char(d + numtodsinterval(36, 'hour'), 'YYYY-MM-DD HH24:MI'));\nend;"
            << "2025-02-15 10:00:00|2024-01-15 08:30:00|2024-02-29|2024-03-01 02:00|2024-03-02 12:00";
        QTest::newRow("timestamp minus timestamp is a DAY TO SECOND interval")
            << QStringList()
            << "declare\n  a timestamp := timestamp '2024-03-02 12:30:00.25';\n"
               "  b timestamp := timestamp '2024-03-01 10:00:00';\n  ds interval day to second;\nbegin\n"
               "  dbms_output.put_line(a - b);\n  ds := b - a;\n  dbms_output.put_line(ds);\n"
               "  dbms_output.put_line(extract(hour from a - b));\nend;"
            << "+000000001 02:30:00.250000000|-01 02:30:00.250000|2";
        QTest::newRow("intervals added, subtracted, multiplied, divided and negated")
            << QStringList()
            << "declare\n  ds interval day to second := interval '1 12:00:00' day to second;\n"
               "  ym interval year to month := interval '1-1' year to month;\n  r interval day to second;\n"
               "  y interval year to month;\nbegin\n"
               "  r := ds + interval '2' hour;\n  dbms_output.put_line(r);\n"
               "  r := ds - interval '2' day;\n  dbms_output.put_line(r);\n"
               "  r := ds * 3;\n  dbms_output.put_line(r);\n"
               "  r := ds / 4;\n  dbms_output.put_line(r);\n"
               "  y := 2 * ym;\n  dbms_output.put_line(y);\n"
               "  y := ym - interval '2' year;\n  dbms_output.put_line(y);\n"
               "  dbms_output.put_line(-ym);\nend;"
            << "+01 14:00:00.000000|-00 12:00:00.000000|+04 12:00:00.000000|+00 09:00:00.000000|+02-02|-00-11|-000000001-01";
        QTest::newRow("adding a month to the 31st is ORA-01839")
            << QStringList()
            << "declare\n  t timestamp := timestamp '2024-01-31 00:00:00';\nbegin\n"
               "  dbms_output.put_line(to_char(t + interval '1' month, 'YYYY-MM-DD'));\nend;"
            << "ORA-01839";

        // ---- comparisons and EXTRACT
        QTest::newRow("comparisons by value, negative intervals too")
            << QStringList()
            << "declare\n  procedure say(b boolean) is begin dbms_output.put_line(case when b then 'T' else 'F' end); end;\n"
               "  neg interval day to second := -interval '1' day;\nbegin\n"
               "  say(interval '1' day > interval '23' hour);\n  say(interval '24' hour = interval '1' day);\n"
               "  say(neg < interval '1' second);\n  say(neg < -interval '2' day);\n"
               "  say(interval '1-0' year to month between interval '11' month and interval '13' month);\n"
               "  say(interval '0-11' year to month >= interval '1' year);\nend;"
            << "T|T|T|F|T|F";
        QTest::newRow("EXTRACT of interval fields")
            << QStringList()
            << "declare\n  ym interval year to month := interval '5-7' year to month;\n"
               "  ds interval day to second := interval '3 04:05:06.5' day to second;\nbegin\n"
               "  dbms_output.put_line(extract(year from ym) || ' ' || extract(month from ym));\n"
               "  dbms_output.put_line(extract(day from ds) || ' ' || extract(hour from ds) || ' ' ||\n"
               "                       extract(minute from ds) || ' ' || extract(second from ds));\n"
               "  dbms_output.put_line(extract(month from -ym));\nend;"
            << "5 7|3 4 5 6.5|-7";

        // ---- SQL and back
        QTest::newRow("binds into INSERT and WHERE, SELECT INTO interval variables")
            << QStringList{"create table iv_log (id number, ym interval year to month, ds interval day(3) to second(2))"}
            << "declare\n  v_ym interval year to month := interval '2-3' year to month;\n"
               "  v_ds interval day(3) to second(2) := interval '100 01:02:03.25' day(3) to second(2);\n"
               "  r_ym interval year to month;\n  r_ds interval day(3) to second(2);\n  n number;\nbegin\n"
               "  insert into iv_log values (1, v_ym, v_ds);\n"
               "  insert into iv_log values (2, v_ym * 2, v_ds - interval '1' day);\n"
               "  select ym, ds into r_ym, r_ds from iv_log where id = 1;\n"
               "  dbms_output.put_line(r_ym || ' ' || r_ds);\n"
               "  select count(*) into n from iv_log where ds = v_ds;\n  dbms_output.put_line(n);\n"
               "  select count(*) into n from iv_log where ym > v_ym;\n  dbms_output.put_line(n);\n"
               "  select ds - v_ds into r_ds from iv_log where id = 2;\n  dbms_output.put_line(r_ds);\n"
               "  select ym into r_ym from iv_log where id = 2;\n  dbms_output.put_line(r_ym);\nend;"
            << "+02-03 +100 01:02:03.25|1|1|-001 00:00:00.00|+04-06";
        QTest::newRow("an interval variable in date arithmetic inside SQL")
            << QStringList()
            << "declare\n  step interval day to second := interval '1 06:00:00' day to second;\n  s varchar2(30);\nbegin\n"
               "  select to_char(date '2024-02-28' + step, 'YYYY-MM-DD HH24:MI') into s from dual;\n"
               "  dbms_output.put_line(s);\nend;"
            << "2024-02-29 06:00";
        QTest::newRow("interval columns read into %ROWTYPE records")
            << QStringList{"create table iv_plan (task varchar2(10), took interval day to second, span interval year(3) to month)",
                           "insert into iv_plan values ('build', interval '0 02:30:00' day to second, interval '1-6' year to month)"}
            << "declare\n  r iv_plan%rowtype;\nbegin\n  select * into r from iv_plan;\n"
               "  dbms_output.put_line(r.task || ' ' || r.took || ' ' || r.span);\n"
               "  r.took := r.took * 2;\n  dbms_output.put_line(extract(hour from r.took));\n"
               "  for c in (select took from iv_plan) loop\n    dbms_output.put_line(c.took + interval '30' minute);\n  end loop;\nend;"
            << "build +00 02:30:00.000000 +001-06|5|+000000000 03:00:00.000000000";
        QTest::newRow("column %TYPE, collections, record fields and dynamic SQL")
            << QStringList{"create table iv_run (id number, took interval day(3) to second(2))",
                           "insert into iv_run values (1, interval '5 1:0:0' day(3) to second)"}
            << "declare\n  v iv_run.took%type;\n  type iv_list is table of interval day to second index by pls_integer;\n"
               "  a iv_list;\n  r iv_run%rowtype;\n  n number;\nbegin\n"
               "  select took into v from iv_run;\n  dbms_output.put_line(v);\n"
               "  a(1) := v;\n  a(2) := -v;\n  dbms_output.put_line(a(2));\n"
               "  execute immediate 'insert into iv_run values (2, :1)' using a(2);\n"
               "  execute immediate 'select count(*) from iv_run where took = :1' into n using a(2);\n"
               "  dbms_output.put_line(n);\n"
               "  select * into r from iv_run where id = 2;\n"
               "  select count(*) into n from iv_run where took < r.took + interval '1' second;\n"
               "  dbms_output.put_line(n);\nend;"
            << "+005 01:00:00.00|-05 01:00:00.000000|1|1";
        QTest::newRow("timestamp variables keep their fraction in SQL")
            << QStringList{"create table iv_stamp (id number, ts timestamp(6))",
                           "insert into iv_stamp values (1, timestamp '2024-01-01 10:00:00.5')"}
            << "declare\n  t timestamp(6) := timestamp '2024-01-01 10:00:00.25';\n  x interval day to second;\n"
               "  s varchar2(30);\n  n number;\nbegin\n"
               "  insert into iv_stamp values (2, t);\n"
               "  select to_char(ts, 'HH24:MI:SS.FF3') into s from iv_stamp where id = 2;\n  dbms_output.put_line(s);\n"
               "  select ts - t into x from iv_stamp where id = 1;\n  dbms_output.put_line(x);\n"
               "  select count(*) into n from iv_stamp where ts > t;\n  dbms_output.put_line(n);\nend;"
            << "10:00:00.250|+00 00:00:00.250000|1";
        QTest::newRow("stored function with interval parameters called from SQL")
            << QStringList{"create function later_by(p dsinterval_unconstrained, n number) return interval day to second is\n"
                           "begin\n  return p + numtodsinterval(n, 'day');\nend;"}
            << "declare\n  v interval day to second;\n  n number;\nbegin\n"
               "  select later_by(interval '1 2:3:4' day to second, 2) into v from dual;\n  dbms_output.put_line(v);\n"
               "  select extract(day from later_by(interval '0 1:00:00' day to second, 5)) into n from dual;\n"
               "  dbms_output.put_line(n);\n  dbms_output.put_line(later_by(v, -3));\nend;"
            << "+03 02:03:04.000000|5|+00 02:03:04.000000";

        QTest::newRow("package interval constant and functions, in PL/SQL and in SQL")
            << QStringList{"create package iv_pkg is\n  grace constant interval day to second := interval '0 00:15:00' day to second;\n"
                           "  function due(p timestamp) return timestamp;\n"
                           "  function span(a timestamp, b timestamp) return dsinterval_unconstrained;\nend;",
                           "create package body iv_pkg is\n"
                           "  function due(p timestamp) return timestamp is begin return p + grace; end;\n"
                           "  function span(a timestamp, b timestamp) return dsinterval_unconstrained is begin return b - a; end;\nend;"}
            << "declare\n  s varchar2(40);\n  n number;\nbegin\n  dbms_output.put_line(iv_pkg.grace);\n"
               "  select to_char(timestamp '2024-01-01 23:50:00' + iv_pkg.grace, 'YYYY-MM-DD HH24:MI') into s from dual;\n"
               "  dbms_output.put_line(s);\n"
               "  select to_char(iv_pkg.due(timestamp '2024-01-01 10:00:00'), 'HH24:MI') into s from dual;\n"
               "  dbms_output.put_line(s);\n"
               "  select extract(minute from iv_pkg.span(timestamp '2024-01-01 10:00:00', timestamp '2024-01-01 10:42:00'))\n"
               "    into n from dual;\n  dbms_output.put_line(n);\n"
               "  dbms_output.put_line(iv_pkg.span(timestamp '2024-01-01 10:00:00', timestamp '2024-01-02 10:42:00'));\nend;"
            << "+00 00:15:00.000000|2024-01-02 00:05|10:15|42|+000000001 00:42:00.000000000";

        // ---- intervals and dates that reach SQL as binds whose type the statement text does not say
        QTest::newRow("EXECUTE IMMEDIATE: an interval compared, added to a date bind, EXTRACTed")
            << QStringList()
            << "declare\n  grace interval day to second := interval '1 02:00:00' day to second;\n"
               "  due date := date '2024-03-01';\n  n number;\n  r varchar2(40);\nbegin\n"
               "  execute immediate 'select count(*) from dual where :g > interval ''1'' day' into n using grace;\n"
               "  execute immediate 'select to_char(:d + :g, ''yyyy-mm-dd hh24:mi'') from dual' into r using due, grace;\n"
               "  dbms_output.put_line(n || ' ' || r);\n"
               "  execute immediate 'select extract(hour from :g) from dual' into n using grace;\n"
               "  dbms_output.put_line(n);\nend;"
            << "1 2024-03-02 02:00|2";
        QTest::newRow("EXECUTE IMMEDIATE: a year-to-month interval added to a date, a negative one compared")
            << QStringList()
            << "declare\n  term interval year to month := interval '1-6' year to month;\n"
               "  back interval day to second := interval '-2' day;\n  r varchar2(40);\n  n number;\nbegin\n"
               "  execute immediate 'select to_char(:start_date + :term, ''yyyy-mm-dd'') from dual' into r "
               "using date '2024-01-31', term;\n"
               "  execute immediate 'select count(*) from dual where :b < interval ''-1'' day' into n using back;\n"
               "  dbms_output.put_line(r || ' ' || n);\nend;"
            << "2025-07-31 1";
        QTest::newRow("DML through EXECUTE IMMEDIATE stores the interval")
            << QStringList{"create table sla (name varchar2(10), limit_time interval day(2) to second(0))"}
            << "declare\n  l interval day to second := interval '0 04:30:00' day to second;\n  r varchar2(40);\nbegin\n"
               "  execute immediate 'insert into sla values (:n, :l * 2)' using 'gold', l;\n"
               "  select to_char(limit_time) into r from sla;\n  dbms_output.put_line(r);\nend;"
            << "+00 09:00:00";
        QTest::newRow("fields of a query's record in static and dynamic SQL")
            << QStringList()
            << "declare\n  n number;\n  r varchar2(40);\nbegin\n"
               "  for rec in (select interval '3' hour wait, interval '2-1' year to month term, date '2024-01-31' d from dual) loop\n"
               "    select count(*) into n from dual where rec.wait < interval '4' hour;\n"
               "    select to_char(rec.d + rec.wait, 'dd hh24') into r from dual;\n"
               "    dbms_output.put_line(n || ' ' || r);\n"
               "    select to_char(date '2024-01-01' + rec.term, 'yyyy-mm') into r from dual;\n"
               "    dbms_output.put_line(r);\n"
               "    execute immediate 'select to_char(:w * 2) from dual' into r using rec.wait;\n"
               "    dbms_output.put_line(r);\n"
               "  end loop;\nend;"
            << "1 31 03|2026-02|+000000000 06:00:00.000000000";
        QTest::newRow("a record field NULL first, an interval next: each execution typed by its value")
            << QStringList{"create table waits (id number, w interval day to second)", "insert into waits values (1, null)",
                           "insert into waits values (2, interval '5' minute)"}
            << "declare\n  n number;\nbegin\n"
               "  for rec in (select id, w from waits order by id) loop\n"
               "    select count(*) into n from dual where rec.w > interval '1' minute;\n"
               "    dbms_output.put_line(rec.id || ':' || n);\n"
               "  end loop;\nend;"
            << "1:0|2:1";

        // ---- errors
        QTest::newRow("a value beyond the declared leading precision is ORA-01873")
            << QStringList()
            << "declare\n  v interval year(1) to month;\nbegin\n  v := interval '12-0' year(2) to month;\nend;"
            << "ORA-01873";
        QTest::newRow("text that is no interval is ORA-01867")
            << QStringList() << "declare\n  v interval day to second;\nbegin\n  v := to_dsinterval('abc');\nend;"
            << "ORA-01867";
    }
    void intervals()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession, setup), QString());
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }
};

BRENVO_TEST(tst_PlsqlIntervals)
#include "tst_PlsqlIntervals.moc"
