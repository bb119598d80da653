// Query clauses of real scripts: PIVOT and UNPIVOT, AT TIME ZONE and AT LOCAL, interval
// expressions, COLLATE, and SQL/JSON with its clauses and generation functions. Each row runs its
// statements on the engine and compares the query's rows (or the error) with Oracle's.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

const QStringList kSales{"create table sales (region varchar2(10), quarter varchar2(2), amount number)",
                         "insert into sales values ('N', 'Q1', 10)", "insert into sales values ('N', 'Q2', 20)",
                         "insert into sales values ('S', 'Q1', 5)", "insert into sales values ('S', 'Q1', 7)",
                         "insert into sales values ('W', 'Q3', 1)"};

const QStringList kQuarters{"create table qs (id number, q1 number, q2 number, n1 varchar2(5), n2 varchar2(5))",
                            "insert into qs values (1, 10, null, 'a', 'b')", "insert into qs values (2, null, null, 'c', null)",
                            "insert into qs values (3, 30, 40, null, null)"};

const QStringList kDocs{"create table j (id number, doc varchar2(400))",
                        "insert into j values (1, '{\"a\": {\"b\": \"x\"}, \"n\": 12.5, \"d\": \"2020-01-02\", "
                        "\"ts\": \"2020-01-02T03:04:05\", \"l\": [1, 2], \"s\": \"abc\", \"t\": true, \"z\": null}')",
                        "insert into j values (2, 'not json')"};

const QStringList kStaff{"create table st (dept number, name varchar2(10), sal number)",
                         "insert into st values (10, 'A', 100)", "insert into st values (10, 'B', 200.5)",
                         "insert into st values (20, 'C', null)"};

void AddRow(const char *name, const QStringList &setup, const QString &query, const QString &expected)
{
    QTest::newRow(name) << setup << query << expected;
}

} // namespace

class tst_SqlClauses : public QObject {
    Q_OBJECT

    // Runs the set-up statements, then the query: its rows, or "ORA-nnnnn" when a set-up
    // statement or the query fails.
    static void Check(const QStringList &setup, const QString &query, const QString &expected)
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        QString message;
        const int setupError = RunAll(*session, setup, nullptr, &message);
        if (setupError != 0) {
            QCOMPARE(QStringLiteral("ORA-%1").arg(setupError, 5, 10, QLatin1Char('0')), expected);
            return;
        }
        QString actual;
        try {
            actual = QueryText(*session, query);
        } catch (const EEngineError &e) {
            actual = QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
            if (!expected.startsWith(QLatin1String("ORA-"))) {
                QFAIL(qPrintable(e.Message()));
            }
        }
        QCOMPARE(actual, expected);
    }

    static void Columns()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
    }

private slots:
    void pivot_data()
    {
        Columns();
        AddRow("one aggregate, aliased values", kSales,
               "select * from sales pivot (sum(amount) for quarter in ('Q1' as q1, 'Q2' as q2)) order by region",
               "N|10|20\nS|12|\nW||");
        AddRow("several aggregates", kSales,
               "select region, q1_s, q1_c, q2_c from sales pivot (sum(amount) as s, count(*) as c for quarter in ('Q1' q1, 'Q2' q2)) "
               "order by region",
               "N|10|1|1\nS|12|2|0\nW||0|0");
        AddRow("unaliased value names the column", kSales,
               "select \"'Q1'\" from sales pivot (max(amount) for quarter in ('Q1')) order by region", "10\n7\n");
        AddRow("several FOR columns", kSales,
               "select * from sales pivot (max(amount) for (region, quarter) in (('N', 'Q1') as nq1, ('S', 'Q1') as sq1))", "10|7");
        AddRow("demo schema, grouped by the other columns", {},
               "select * from (select deptno, job, sal from emp) pivot (sum(sal) for job in ('CLERK' as clerk, 'MANAGER' as mgr)) "
               "order by deptno",
               "10|1650|\n20||4150\n30|1520|3900");
        AddRow("numbers as values, pivot alias", {},
               "select p.job, p.d10, p.d20 from (select deptno, job, sal from emp) pivot (sum(sal) for deptno in (10 d10, 20 d20)) p "
               "order by p.job",
               "ANALYST||3400\nCLERK|1650|\nENGINEER||5825.75\nMANAGER||4150\nPRESIDENT|6200|\nSALESMAN||");
        AddRow("joined after the pivot", kSales,
               "select s.region, s.q1, d.dummy from sales pivot (sum(amount) for quarter in ('Q1' q1)) s join dual d on 1 = 1 "
               "order by 1",
               "N|10|X\nS|12|X\nW||X");
        AddRow("not an aggregate", kSales, "select * from sales pivot (amount for quarter in ('Q1'))", "ORA-56902");
        AddRow("unknown FOR column", kSales, "select * from sales pivot (sum(amount) for nocol in ('Q1'))", "ORA-00904");
        AddRow("ANY only with XML", kSales, "select * from sales pivot (sum(amount) for quarter in (any))", "ORA-00936");
        AddRow("XML is refused", kSales, "select * from sales pivot xml (sum(amount) for quarter in (any))", "ORA-03001");
        AddRow("duplicate headings", kSales, "select * from sales pivot (sum(amount) s, avg(amount) s for quarter in ('Q1' q))",
               "ORA-00918");
    }
    void pivot()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Check(setup, query, expected);
    }

    void unpivot_data()
    {
        Columns();
        AddRow("excludes nulls by default", kQuarters,
               "select id, q, amt from qs unpivot (amt for q in (q1 as 'Q1', q2 as 'Q2')) order by id, q", "1|Q1|10\n3|Q1|30\n3|Q2|40");
        AddRow("include nulls, column names as values", kQuarters,
               "select id, q, amt from qs unpivot include nulls (amt for q in (q1, q2)) order by id, q",
               "1|Q1|10\n1|Q2|\n2|Q1|\n2|Q2|\n3|Q1|30\n3|Q2|40");
        AddRow("the other columns come first", kQuarters,
               "select * from (select id, q1, q2 from qs) unpivot (amt for q in (q1, q2)) where id = 3 order by q", "3|Q1|30\n3|Q2|40");
        AddRow("several measure columns", kQuarters,
               "select id, k, amt, nm from qs unpivot ((amt, nm) for k in ((q1, n1) as 1, (q2, n2) as 2)) order by id, k",
               "1|1|10|a\n1|2||b\n2|1||c\n3|1|30|\n3|2|40|");
        AddRow("several FOR columns", kQuarters,
               "select id, y, h, amt from qs unpivot (amt for (y, h) in (q1 as (2020, 'H1'), q2 as (2020, 'H2'))) where id = 3 "
               "order by h",
               "3|2020|H1|30\n3|2020|H2|40");
        AddRow("columns of different types", kQuarters, "select * from qs unpivot (v for k in (q1, n1))", "ORA-01790");
        AddRow("unknown column", kQuarters, "select * from qs unpivot (v for k in (q1, q9))", "ORA-00904");
    }
    void unpivot()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Check(setup, query, expected);
    }

    void datetime_data()
    {
        Columns();
        const QStringList session{"alter session set time_zone = '+05:30'"};
        AddRow("at time zone, region with summer time", {},
               "select to_char(timestamp '2020-07-01 12:00:00 UTC' at time zone 'Europe/Berlin', 'YYYY-MM-DD HH24:MI TZH:TZM') "
               "from dual",
               "2020-07-01 14:00 +02:00");
        AddRow("at time zone, offset", {},
               "select to_char(timestamp '2020-01-01 12:00:00 -03:00' at time zone '+01:00', 'YYYY-MM-DD HH24:MI TZH:TZM') from dual",
               "2020-01-01 16:00 +01:00");
        AddRow("at local and sessiontimezone", session,
               "select to_char(timestamp '2020-01-01 12:00:00 UTC' at local, 'HH24:MI TZH:TZM'), "
               "to_char(timestamp '2020-01-01 12:00:00 UTC' at time zone sessiontimezone, 'HH24:MI TZH:TZM') from dual",
               "17:30 +05:30|17:30 +05:30");
        AddRow("a value without a zone is in the session's zone", session,
               "select to_char(timestamp '2020-01-01 12:00:00' at time zone 'UTC', 'HH24:MI TZH:TZM'), "
               "to_char(date '2020-01-01' at time zone 'UTC', 'YYYY-MM-DD HH24:MI') from dual",
               "06:30 +00:00|2019-12-31 18:30");
        AddRow("at time zone of an expression", {},
               "select to_char(from_tz(timestamp '2020-01-01 12:00:00', '+05:00') at time zone ('+0' || '1:00'), 'HH24:MI TZH:TZM') "
               "from dual",
               "08:00 +01:00");
        AddRow("unknown region", {}, "select timestamp '2020-01-01 12:00:00 UTC' at time zone 'Nowhere/City' from dual", "ORA-01882");
        AddRow("not a datetime", {}, "select 1 at time zone 'UTC' from dual", "ORA-00932");
        AddRow("extract of a zoned value reads UTC", {},
               "select extract(hour from timestamp '2020-01-01 12:00:00 +02:00'), "
               "extract(timezone_hour from timestamp '2020-01-01 12:00:00 +02:00') from dual",
               "10|2");

        AddRow("day to second of timestamps", {},
               "select to_char((timestamp '2020-01-03 10:00:00.25' - timestamp '2020-01-01 08:30:00') day to second) from dual",
               "+02 01:30:00.250000");
        AddRow("day to second with precisions", {},
               "select to_char((timestamp '2020-01-03 10:00:00.25' - timestamp '2020-01-01 08:30:00') day(3) to second(1)) from dual",
               "+002 01:30:00.3");
        AddRow("day to second of dates", {},
               "select to_char((date '2020-01-03' - date '2020-01-01') day to second(0)) from dual", "+02 00:00:00");
        AddRow("leading precision too small", {}, "select (date '2021-03-15' - date '2020-01-01') day to second from dual",
               "ORA-01873");
        AddRow("year to month", {}, "select to_char((date '2021-03-15' - date '2020-01-01') year to month) from dual", "+01-02");
        AddRow("extract and arithmetic", {},
               "select extract(day from (timestamp '2020-06-01 00:00:00' - timestamp '2020-01-01 00:00:00') day(3) to second), "
               "extract(hour from (timestamp '2020-01-03 10:00:00' - timestamp '2020-01-01 08:30:00') day to second), "
               "extract(year from (date '2021-03-15' - date '2020-01-01') year to month), "
               "extract(month from (date '2021-03-15' - date '2020-01-01') year to month), "
               "to_char(timestamp '2020-01-01 12:00:00' + (timestamp '2020-01-03 10:00:00' - timestamp '2020-01-01 08:30:00') "
               "day to second, 'YYYY-MM-DD HH24:MI'), "
               "to_char(date '2020-01-31' + (date '2021-03-15' - date '2020-01-01') year to month, 'YYYY-MM-DD') from dual",
               "152|1|1|2|2020-01-03 13:30|2021-03-31");
        AddRow("negative difference", {},
               "select extract(day from (timestamp '2020-01-01 00:00:00' - timestamp '2020-01-03 06:00:00') day to second) from dual",
               "-2");
        AddRow("precision beyond 9", {}, "select (date '2020-01-01' - date '2019-01-01') day(10) to second from dual", "ORA-30088");
        AddRow("number is no interval", {}, "select (1) day to second from dual", "ORA-00932");
        AddRow("day as a column alias", {}, "select (1) day from dual", "1");
    }
    void datetime()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Check(setup, query, expected);
    }

    void collate_data()
    {
        Columns();
        const QStringList names{"create table nm (name varchar2(10))", "insert into nm values ('apple')",
                                "insert into nm values ('Banana')", "insert into nm values ('Äpfel')",
                                "insert into nm values ('APPLE')"};
        AddRow("comparison, case ignored", names, "select count(*) from nm where name collate binary_ci = 'apple'", "2");
        AddRow("comparison, accents and case ignored", names, "select count(*) from nm where name collate binary_ai = 'APFEL'", "1");
        AddRow("binary stays exact", names, "select count(*) from nm where name collate binary = 'apple'", "1");
        AddRow("order by, case ignored", names, "select name from nm where name <> 'Äpfel' order by name collate binary_ci, name",
               "APPLE\napple\nBanana");
        AddRow("order by, binary", names, "select name from nm where name <> 'Äpfel' order by name", "APPLE\nBanana\napple");
        const QStringList declared{"create table cn (id number, name varchar2(20) collate binary_ci, code varchar2(5))",
                                   "insert into cn values (1, 'apple', 'a')", "insert into cn values (2, 'APPLE', 'A')",
                                   "insert into cn values (3, 'Banana', 'b')",
                                   "alter table cn add (city varchar2(10) collate binary_ai)",
                                   "insert into cn (id, city) values (9, 'Zürich')"};
        AddRow("column collation in comparisons", declared,
               "select id from cn where name = 'Apple' union all select id from cn where code = 'A' union all "
               "select id from cn where city = 'ZURICH'",
               "1\n2\n2\n9");
        AddRow("column collation in order by", declared, "select name from cn where id < 9 order by name desc, id", "Banana\napple\nAPPLE");
        AddRow("expression collation overrides the column's", declared,
               "select id from cn where name collate binary = 'apple'", "1");
        AddRow("column collation kept by a rebuild", declared + QStringList{"alter table cn add constraint cn_pk primary key (id)"},
               "select count(*) from cn where name = 'APPLE'", "2");
        AddRow("column collation on a number", {"create table cb (n number collate binary_ci)"}, "select 1 from dual", "ORA-43915");
        // GROUP BY and DISTINCT take values that compare equal under the collation as one
        AddRow("group by column collation", declared, "select count(*) c from cn where id < 9 group by name order by c", "1\n2");
        AddRow("group by rollup of a collated column", declared,
               "select count(*) c from cn where id < 9 group by rollup (name) order by c", "1\n2\n3");
        AddRow("distinct column collation", declared, "select count(*) from (select distinct name from cn where id < 9)", "2");
        AddRow("count distinct column collation", declared,
               "select count(distinct name), count(distinct code), count(distinct city) from cn", "2|3|1");
        AddRow("group by expression collation", names, "select count(*) c from nm group by name collate binary_ci order by c",
               "1\n1\n2");
        AddRow("distinct expression collation, accents", names,
               "select count(*) from (select distinct name collate binary_ai from nm)", "3");
        AddRow("group by binary stays exact", names, "select count(*) from (select name from nm group by name)", "4");
        AddRow("group by a column collated in a view", declared + QStringList{"create view cnv as select name from cn where id < 9"},
               "select count(*) from (select name from cnv group by name)", "2");
        AddRow("unknown collation", names, "select count(*) from nm where name collate no_such = 'x'", "ORA-00904");
        AddRow("not a character value", {}, "select count(*) from dual where 1 collate binary_ci = 1", "ORA-43915");
    }
    void collate()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Check(setup, query, expected);
    }

    void json_data()
    {
        Columns();
        // JSON_VALUE / JSON_QUERY / JSON_EXISTS clauses
        AddRow("returning number and date", kDocs,
               "select json_value(doc, '$.n' returning number) + 1, to_char(json_value(doc, '$.d' returning date), 'YYYY-MM-DD'), "
               "to_char(json_value(doc, '$.ts' returning timestamp), 'HH24:MI:SS') from j where id = 1",
               "13.5|2020-01-02|03:04:05");
        AddRow("returning varchar2", kDocs,
               "select json_value(doc, '$.s' returning varchar2(2)), json_value(doc, '$.t'), json_value(doc, '$.z') from j where id = 1",
               "|true|");
        AddRow("default on error and on empty", kDocs,
               "select json_value(doc, '$.s' returning number default -1 on error), json_value(doc, '$.q' default 'none' on empty), "
               "json_value(doc, '$.q' default 'e' on error) from j where id = 1",
               "-1|none|e");
        AddRow("error on error: not a number", kDocs,
               "select json_value(doc, '$.s' returning number error on error) from j where id = 1", "ORA-01722");
        AddRow("error on error: no value", kDocs, "select json_value(doc, '$.q' error on error) from j where id = 1", "ORA-40462");
        AddRow("null on empty beside error on error", kDocs,
               "select nvl(json_value(doc, '$.q' null on empty error on error), 'none') from j where id = 1", "none");
        AddRow("error on error: not a scalar", kDocs, "select json_value(doc, '$.l' error on error) from j where id = 1", "ORA-40456");
        AddRow("error on error: too long", kDocs,
               "select json_value(doc, '$.s' returning varchar2(2) error on error) from j where id = 1", "ORA-40478");
        AddRow("error on error: not json", kDocs, "select json_value(doc, '$.s' error on error) from j where id = 2", "ORA-40441");
        AddRow("returning a type JSON_VALUE cannot give", kDocs, "select json_value(doc, '$.s' returning blob) from j", "ORA-40449");
        AddRow("json_query wrappers", kDocs,
               "select json_query(doc, '$.a'), json_query(doc, '$.s' with wrapper), json_query(doc, '$.l' with conditional wrapper), "
               "json_query(doc, '$.l' with array wrapper), json_query(doc, '$.s') from j where id = 1",
               "{\"b\":\"x\"}|[\"abc\"]|[1,2]|[[1,2]]|");
        AddRow("json_query on error", kDocs,
               "select json_query(doc, '$.s' empty on error), json_query(doc, '$.s' empty object on error), "
               "json_query(doc, '$.a' returning clob) from j where id = 1",
               "[]|{}|{\"b\":\"x\"}");
        AddRow("json_query error on error", kDocs, "select json_query(doc, '$.s' error on error) from j where id = 1", "ORA-40480");
        AddRow("json_exists on error", kDocs,
               "select id from j where json_exists(doc, '$.a.b' true on error) order by id", "1\n2");
        AddRow("json_exists error on error", kDocs, "select count(*) from j where json_exists(doc, '$.a' error on error)", "ORA-40441");

        // generation
        AddRow("json_object forms", {},
               "select json_object('id' value 1, key 'name' value 'x', 'z' : null, 'o' : json_object('k' value .5)) from dual",
               "{\"id\":1,\"name\":\"x\",\"z\":null,\"o\":{\"k\":0.5}}");
        AddRow("json_object absent on null, format json, dates", {},
               "select json_object('a' value null absent on null), json_object('a' value '[1, 2]' format json, 'd' value date "
               "'2020-01-02'), json_object() from dual",
               "{}|{\"a\":[1,2],\"d\":\"2020-01-02T00:00:00\"}|{}");
        AddRow("json_object escapes text", {}, "select json_object('q\"' value 'a\\b' || chr(10)) from dual",
               "{\"q\\\"\":\"a\\\\b\\n\"}");
        AddRow("json_object of table columns", {},
               "select json_object('no' value deptno, 'name' value dname) from dept where deptno = 10",
               "{\"no\":10,\"name\":\"FINANCE\"}");
        AddRow("json_array", {},
               "select json_array(1, 'a', null, json_array(2)), json_array(1, null null on null returning clob) from dual",
               "[1,\"a\",[2]]|[1,null]");
        AddRow("returning too short", {}, "select json_object('a' value 'xyz' returning varchar2(5)) from dual", "ORA-40478");
        AddRow("format json of text that is not json", {}, "select json_array('x' format json) from dual", "ORA-40441");
        AddRow("with unique keys", {}, "select json_object('a' value 1, 'a' value 2 with unique keys) from dual", "ORA-40473");
        AddRow("json_arrayagg ordered, per group", kStaff,
               "select dept, json_arrayagg(name order by name desc) from st group by dept order by dept", "10|[\"B\",\"A\"]\n20|[\"C\"]");
        AddRow("json_arrayagg null handling and no rows", kStaff,
               "select json_arrayagg(sal order by sal), (select json_arrayagg(sal null on null) from st where dept = 20), "
               "(select json_arrayagg(sal) from st where dept = 30) from st",
               "[100,200.5]|[null]|");
        AddRow("json_objectagg", kStaff,
               "select json_objectagg(name value sal), json_objectagg(key name value sal absent on null) from st",
               "{\"A\":100,\"B\":200.5,\"C\":null}|{\"A\":100,\"B\":200.5}");
        AddRow("json_object over json_arrayagg", kStaff,
               "select json_object('dept' value dept, 'names' value json_arrayagg(name order by name)) from st group by dept "
               "order by dept",
               "{\"dept\":10,\"names\":[\"A\",\"B\"]}\n{\"dept\":20,\"names\":[\"C\"]}");

        // JSON_TABLE
        const QStringList orders{
            "create table o (id number, doc varchar2(400))",
            "insert into o values (1, '{\"cust\": \"Ann\", \"items\": [{\"sku\": \"A1\", \"qty\": 2, \"tags\": [\"x\", \"y\"]}, "
            "{\"sku\": \"B2\", \"qty\": 1.5}]}')",
            "insert into o values (2, '{\"cust\": \"Bob\", \"items\": []}')", "insert into o values (3, 'bad')"};
        AddRow("json_table over a table", orders,
               "select o.id, jt.* from o, json_table(o.doc, '$.items[*]' columns (n for ordinality, sku varchar2(5) path '$.sku', "
               "qty number path '$.qty', has_tags varchar2(5) exists path '$.tags', tags format json path '$.tags')) jt "
               "order by o.id, jt.n",
               "1|1|A1|2|true|[\"x\",\"y\"]\n1|2|B2|1.5|false|");
        AddRow("json_table nested paths", orders,
               "select o.id, jt.cust, jt.sku, jt.tag from o, json_table(o.doc, '$' columns (cust path '$.cust', nested path "
               "'$.items[*]' columns (sku path '$.sku', nested path '$.tags[*]' columns (tag path '$')))) jt order by 1, 3, 4",
               "1|Ann|A1|x\n1|Ann|A1|y\n1|Ann|B2|\n2|Bob||");
        AddRow("json_table of scalars, on empty", {},
               "select * from json_table('[1, 2, 3]', '$[*]' columns (v number path '$', w number path '$.w' default 7 on empty)) "
               "where v > 1",
               "2|7\n3|7");
        AddRow("json_table column error on error", {},
               "select * from json_table('{\"a\": \"x\"}', '$' columns (a number path '$.a' error on error))", "ORA-01722");
        // Sibling NESTED paths: the rows of each, the others' columns NULL; a row none has rows
        // for once.
        AddRow("json_table sibling nested paths", orders,
               "select o.id, jt.sku, jt.y from o, json_table(o.doc, '$' columns (nested path '$.items[*]' columns (sku path '$.sku'), "
               "nested path '$.x[*]' columns (y path '$'))) jt order by 1, 2, 3",
               "1|A1|\n1|B2|\n2||");
        AddRow("json_table sibling nested paths, both with rows", {},
               "select * from json_table('{\"a\": [1, 2], \"b\": [\"x\"]}', '$' columns (nested path '$.a[*]' columns "
               "(n number path '$'), nested path '$.b[*]' columns (s path '$'))) order by n, s",
               "1|\n2|\n|x");
        AddRow("json_table sibling nested paths under a row path", {},
               "select * from json_table('[{\"id\": 1, \"a\": [1], \"b\": [{\"s\": \"p\", \"t\": [\"u\", \"v\"]}]}, "
               "{\"id\": 2, \"a\": []}]', '$[*]' columns (id number path '$.id', nested path '$.a[*]' columns "
               "(n number path '$'), nested path '$.b[*]' columns (s path '$.s', nested path '$.t[*]' columns (t path '$')))) "
               "order by id, n, s, t",
               "1|1||\n1||p|u\n1||p|v\n2|||");
        // The aggregates are not bound to 4,000 bytes: RETURNING CLOB holds any length, a
        // VARCHAR2 result too long for its type is ORA-40478.
        AddRow("json_arrayagg returning clob beyond 4000 bytes", {},
               "select length(json_arrayagg(lpad('x', 100, 'x') returning clob)) from dual connect by level <= 100", "10301");
        AddRow("json_objectagg returning clob beyond 4000 bytes", {},
               "select length(json_objectagg(key 'k' || level value level returning clob)) from dual connect by level <= 1000",
               "10787");
        AddRow("json_arrayagg too long for varchar2", {},
               "select json_arrayagg(lpad('x', 100, 'x')) from dual connect by level <= 100", "ORA-40478");
        AddRow("json_arrayagg too long for its returning type", {},
               "select json_arrayagg(level returning varchar2(21)) from dual connect by level <= 10", "ORA-40478");
        AddRow("json_arrayagg fits its returning type", {},
               "select json_arrayagg(level returning varchar2(22)) from dual connect by level <= 10", "[1,2,3,4,5,6,7,8,9,10]");
    }
    void json()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Check(setup, query, expected);
    }

    // The SQL forms PL/SQL evaluates as SQL when they stand outside a statement: interval
    // expressions, AT TIME ZONE and the SQL/JSON functions, with PL/SQL variables in them.
    void plsql_expressions_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        QTest::newRow("interval day to second") << "declare a date := date '2020-01-03' + 1/24; b date := date '2020-01-01'; "
                                                   "d interval day to second; t varchar2(20); begin d := (a - b) day to second; "
                                                   "select extract(day from d) || ' ' || extract(hour from d) into t from dual; "
                                                   "dbms_output.put_line(t); end;"
                                                << "2 1";
        QTest::newRow("json_object with a variable") << "declare n number := 5; j varchar2(100); begin "
                                                        "j := json_object('a' value n, 'b' value 'x'); dbms_output.put_line(j); end;"
                                                     << "{\"a\":5,\"b\":\"x\"}";
        QTest::newRow("json_array in an expression") << "declare j varchar2(100); begin "
                                                        "j := 'doc: ' || json_array(1, 2); dbms_output.put_line(j); end;"
                                                     << "doc: [1,2]";
        QTest::newRow("json_value of a variable") << "declare d varchar2(100) := '{\"k\": 42}'; n number; begin "
                                                     "n := json_value(d, '$.k' returning number) + 1; dbms_output.put_line(n); end;"
                                                  << "43";
        QTest::newRow("json_exists as a condition") << "declare d varchar2(100) := '{\"k\": [1]}'; begin "
                                                       "if json_exists(d, '$.k') and not json_exists(d, '$.q') then "
                                                       "dbms_output.put_line('yes'); end if; end;"
                                                    << "yes";
        QTest::newRow("at time zone") << "declare t timestamp with time zone; begin "
                                         "t := timestamp '2020-01-01 10:00:00 +00:00' at time zone '+02:00'; "
                                         "dbms_output.put_line(to_char(t, 'HH24:MI TZH:TZM')); end;"
                                      << "12:00 +02:00";
        QTest::newRow("error of the sql form") << "declare n number; begin n := json_value('{\"k\": \"x\"}', '$.k' "
                                                  "returning number error on error); end;"
                                               << "ORA-01722";
        QTest::newRow("aggregate stays refused") << "declare j varchar2(100); begin j := json_arrayagg(1); end;" << "ORA-06550";
    }
    void plsql_expressions()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(BlockOutput(*session, block), output);
    }
};

BRENVO_TEST(tst_SqlClauses)
#include "tst_SqlClauses.moc"
