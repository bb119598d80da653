#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;

namespace {

// The schema types the cases use.
const QStringList kCollTypes = {
    QStringLiteral("create type num_tab as table of number"),
    QStringLiteral("create type str_tab as table of varchar2(20)"),
    QStringLiteral("create type num_arr as varray(5) of number"),
    QStringLiteral("create type num_tab_tab as table of num_tab"),
};

// Prints a nested table of numbers as "(1,2,3)"; NULL as "null".
const QString kShow = QStringLiteral(
    "  function show(t num_tab) return varchar2 is\n"
    "    s varchar2(4000);\n"
    "  begin\n"
    "    if t is null then return 'null'; end if;\n"
    "    for i in 1 .. t.count loop\n"
    "      s := s || case when i > 1 then ',' end || nvl(to_char(t(i)), '-');\n"
    "    end loop;\n"
    "    return '(' || s || ')';\n"
    "  end;\n"
    "  function tf(b boolean) return varchar2 is\n"
    "  begin\n"
    "    return case when b then 'T' when not b then 'F' else 'N' end;\n"
    "  end;\n");

}  // namespace

// Collection conditions and operators, multilevel collections and their errors.
class tst_Collections : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("TZ", "UTC"); }

    // Each block runs in a declare section that has show(num_tab) and tf(boolean).
    void operators_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member of")
            << QStringLiteral("declare t num_tab := num_tab(1, 2, 3); e num_tab := num_tab(); n num_tab; u num_tab := num_tab(1, null);\n"
                              "begin dbms_output.put_line(tf(2 member of t) || tf(4 member of t) || tf(4 not member of t) ||\n"
                              "  tf(2 member t) || tf(null member of t) || tf(1 member of e) || tf(1 not member of e) ||\n"
                              "  tf(1 member of n) || tf(1 member of u) || tf(2 member of u)); end;")
            << QStringLiteral("TFTTNFTNTN");
        QTest::newRow("member of a varray and of strings")
            << QStringLiteral("declare a num_arr := num_arr(5, 6); s str_tab := str_tab('x', 'y');\n"
                              "begin dbms_output.put_line(tf(6 member of a) || tf('y' member of s) || tf('z' member of s)); end;")
            << QStringLiteral("TTF");
        QTest::newRow("submultiset")
            << QStringLiteral("declare a num_tab := num_tab(1, 2); b num_tab := num_tab(2, 1, 3); c num_tab := num_tab(1, 1);\n"
                              "begin dbms_output.put_line(tf(a submultiset of b) || tf(b submultiset a) || tf(c submultiset of b) ||\n"
                              "  tf(num_tab() submultiset of b) || tf(a not submultiset of b) || tf(a submultiset of null)); end;")
            << QStringLiteral("TFFTFN");
        QTest::newRow("empty and set")
            << QStringLiteral("declare a num_tab := num_tab(1, 2, 1); e num_tab := num_tab(); n num_tab;\n"
                              "begin dbms_output.put_line(tf(e is empty) || tf(a is empty) || tf(a is not empty) || tf(n is empty) ||\n"
                              "  tf(a is a set) || tf(a is not a set) || tf(set(a) is a set) || tf(e is a set) || tf(n is a set)); end;")
            << QStringLiteral("TFTNFTTTN");
        QTest::newRow("cardinality and set")
            << QStringLiteral("declare a num_tab := num_tab(3, 1, 3, 2, 1); n num_tab; v num_arr := num_arr(1, 2);\n"
                              "begin a.delete(2);\n"
                              "  dbms_output.put_line(cardinality(a) || ' ' || nvl(to_char(cardinality(n)), 'null') || ' ' ||\n"
                              "    cardinality(num_tab()) || ' ' || cardinality(v) || ' ' || show(set(num_tab(3, 1, 3, 2, 1))) || ' ' ||\n"
                              "    show(set(num_tab(null, 1, null)))); end;")
            << QStringLiteral("4 null 0 2 (3,1,2) (-,1)");
        QTest::newRow("multiset union")
            << QStringLiteral("declare a num_tab := num_tab(1, 2, 2); b num_tab := num_tab(2, 3);\n"
                              "begin dbms_output.put_line(show(a multiset union b) || show(a multiset union all b) ||\n"
                              "  show(a multiset union distinct b) || show(a multiset union null)); end;")
            << QStringLiteral("(1,2,2,2,3)(1,2,2,2,3)(1,2,3)null");
        QTest::newRow("multiset intersect and except")
            << QStringLiteral("declare a num_tab := num_tab(1, 2, 2, 3, 3); b num_tab := num_tab(2, 3, 3, 4);\n"
                              "begin dbms_output.put_line(show(a multiset intersect b) || show(a multiset intersect distinct b) ||\n"
                              "  show(a multiset except b) || show(a multiset except all b) || show(a multiset except distinct b) ||\n"
                              "  show(b multiset except a)); end;")
            << QStringLiteral("(2,3,3)(2,3)(1,2)(1,2)(1)(4)");
        QTest::newRow("chained operators")
            << QStringLiteral("declare a num_tab := num_tab(1, 2); b num_tab := num_tab(3);\n"
                              "begin dbms_output.put_line(show(a multiset union b multiset except num_tab(2)) ||\n"
                              "  tf(3 member of a multiset union b) || cardinality(a multiset union a multiset union a)); end;")
            << QStringLiteral("(1,3)T6");
        QTest::newRow("equality of nested tables")
            << QStringLiteral("declare a num_tab := num_tab(1, 2, 2); b num_tab := num_tab(2, 1, 2); c num_tab := num_tab(1, 2);\n"
                              "  d num_tab := num_tab(1, 1, 2); n num_tab;\n"
                              "begin dbms_output.put_line(tf(a = b) || tf(a <> b) || tf(a = c) || tf(a = d) || tf(a != d) ||\n"
                              "  tf(a = n) || tf(num_tab(1, null) = num_tab(1, null)) || tf(num_tab() = num_tab())); end;")
            << QStringLiteral("TFFFTNNT");
        QTest::newRow("multilevel subscripts")
            << QStringLiteral("declare tt num_tab_tab := num_tab_tab(num_tab(1, 2), num_tab(3));\n"
                              "begin tt(1)(2) := 20; tt(2).extend; tt(2)(2) := 4; tt.extend; tt(3) := num_tab(5);\n"
                              "  dbms_output.put_line(show(tt(1)) || show(tt(2)) || show(tt(3)) || tt(2)(2) || ' ' ||\n"
                              "    tf(num_tab(3, 4) member of tt)); end;")
            << QStringLiteral("(1,20)(3,4)(5)4 T");
        QTest::newRow("multilevel records and index-by tables")
            << QStringLiteral("declare\n"
                              "  type row_t is table of varchar2(10) index by pls_integer;\n"
                              "  type grid_t is table of row_t index by pls_integer;\n"
                              "  type sheet_r is record (name varchar2(10), rows grid_t, f num_tab);\n"
                              "  type book_t is table of sheet_r index by pls_integer;\n"
                              "  g grid_t; b book_t;\n"
                              "begin g(1)(1) := 'a'; g(1)(2) := 'b'; g(2)(5) := 'c';\n"
                              "  b(1).name := 's1'; b(1).f := num_tab(0, 0); b(1).f(2) := 9; b(1).rows(3)(4) := 'x';\n"
                              "  b(1).rows(3)(4) := b(1).rows(3)(4) || 'y';\n"
                              "  dbms_output.put_line(g(1)(1) || g(1)(2) || g(2)(5) || ' ' || g.count || g(1).count || ' ' ||\n"
                              "    b(1).name || show(b(1).f) || b(1).rows(3)(4) || b(1).rows.count); end;")
            << QStringLiteral("abc 22 s1(0,9)xy1");
    }

    void operators()
    {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kCollTypes), QString());
        // the body's declare section gets the helpers
        QString block = body;
        block.replace(0, int(qstrlen("declare")), QStringLiteral("declare\n") + kShow);
        QCOMPARE(enginetest::BlockOutput(*session, block), expected);
    }

    // The operators compile in stored code and the wrong forms fail as in Oracle.
    void storedAndWrongForms_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");  // USER_ERRORS of P1, or empty
        QTest::newRow("stored code compiles VALID")
            << QStringLiteral("create procedure p1(a num_tab, b num_tab) is u num_tab; begin\n"
                              "  u := a multiset union distinct b;\n"
                              "  if 1 member of u and u is not empty and a submultiset of u and u is a set then\n"
                              "    dbms_output.put_line(cardinality(set(u)));\n"
                              "  end if;\n"
                              "end;")
            << QString() << QString();
        QTest::newRow("member of an index-by table")
            << QStringLiteral("create procedure p1 is type t is table of number index by pls_integer; a t; begin\n"
                              "  if 1 member of a then null; end if;\n"
                              "end;")
            << QStringLiteral("ORA-24344") << QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'MEMBER OF'\nPL/SQL: Statement ignored");
        QTest::newRow("multiset union of varrays")
            << QStringLiteral("create procedure p1(a num_arr) is b num_arr; begin\n"
                              "  b := a multiset union a;\n"
                              "end;")
            << QStringLiteral("ORA-24344") << QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'MULTISET'\nPL/SQL: Statement ignored");
        QTest::newRow("PIPE ROW outside a pipelined function")
            << QStringLiteral("create function p1 return num_tab is begin pipe row (1); return null; end;")
            << QStringLiteral("ORA-24344") << QStringLiteral("PLS-00629: PIPE statement cannot be used in non-pipelined functions\nPL/SQL: Statement ignored");
        QTest::newRow("RETURN with a value in a pipelined function")
            << QStringLiteral("create function p1 return num_tab pipelined is begin pipe row (1); return num_tab(); end;")
            << QStringLiteral("ORA-24344")
            << QStringLiteral("PLS-00633: RETURN statement in a pipelined function cannot contain an expression\nPL/SQL: Statement ignored");
        QTest::newRow("subscript beyond the count")
            << QStringLiteral("declare t num_tab_tab := num_tab_tab(num_tab(1)); begin t(1)(2) := 5; end;")
            << QStringLiteral("ORA-06533") << QString();
        QTest::newRow("element of a NULL inner table")
            << QStringLiteral("declare t num_tab_tab := num_tab_tab(null); begin t(1)(1) := 5; end;")
            << QStringLiteral("ORA-06531") << QString();
        QTest::newRow("missing element of an index-by table of tables")
            << QStringLiteral("declare type r is table of number index by pls_integer; type g is table of r index by pls_integer;\n"
                              "  x g; n number; begin x(1)(1) := 1; n := x(2)(1); end;")
            << QStringLiteral("ORA-01403") << QString();
        QTest::newRow("CAST(MULTISET(..)) to a type that is no collection")
            << QStringLiteral("select cast(multiset(select 1 from dual) as number) from dual") << QStringLiteral("ORA-22907") << QString();
        QTest::newRow("CAST(MULTISET(..)) of two columns to a collection of scalars")
            << QStringLiteral("select cast(multiset(select 1, 2 from dual) as sys.odcinumberlist) from dual") << QStringLiteral("ORA-00913")
            << QString();
        QTest::newRow("multiset union of SYS varrays")
            << QStringLiteral("select cardinality(sys.odcinumberlist(1) multiset union sys.odcinumberlist(2)) from dual")
            << QStringLiteral("ORA-00932") << QString();
    }

    void storedAndWrongForms()
    {
        QFETCH(QString, statement);
        QFETCH(QString, code);
        QFETCH(QString, message);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kCollTypes), QString());
        QCOMPARE(enginetest::FirstError(*session, {statement}), code);
        if (!message.isEmpty()) {
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select text from user_errors where name = 'P1' "
                                                                    "order by sequence")),
                     message);
        } else if (statement.startsWith(QLatin1String("create"))) {
            QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'P1'")),
                     QStringLiteral("VALID"));
        }
    }

    // TABLE() over what a PL/SQL function returns: the elements are the rows, COLUMN_VALUE each.
    void tableOfFunction_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numbers") << QStringLiteral("select column_value from table(upto(3))") << QStringLiteral("1\n2\n3");
        QTest::newRow("alias, filter and arithmetic")
            << QStringLiteral("select u.column_value * 10 from table(upto(5)) u where u.column_value > 3") << QStringLiteral("40\n50");
        QTest::newRow("aggregate") << QStringLiteral("select count(*), sum(column_value) from table(upto(100))")
                                   << QStringLiteral("100|5050");
        QTest::newRow("strings with NULLs")
            << QStringLiteral("select nvl(column_value, '-') from table(names) order by 1") << QStringLiteral("-\na\"b\nc'd");
        QTest::newRow("empty and NULL collections")
            << QStringLiteral("select (select count(*) from table(upto(0))), (select count(*) from table(upto(null))) from dual")
            << QStringLiteral("0|0");
        QTest::newRow("joined to a table")
            << QStringLiteral("select o.n, u.column_value from coll_t o, table(upto(o.n)) u order by 1, 2")
            << QStringLiteral("1|1\n2|1\n2|2");
        QTest::newRow("star") << QStringLiteral("select * from table(upto(2))") << QStringLiteral("1\n2");
        QTest::newRow("constructor in SQL")
            << QStringLiteral("select column_value from table(num_tab(3, 1, 2)) order by 1") << QStringLiteral("1\n2\n3");
        QTest::newRow("CAST to the collection type and CARDINALITY")
            << QStringLiteral("select count(*), max(t.column_value), (select cardinality(upto(4)) from dual) "
                              "from table(cast(upto(3) as num_tab)) t")
            << QStringLiteral("3|3|4");
        QTest::newRow("constructor of strings and a varray")
            << QStringLiteral("select (select listagg(column_value, '+') within group (order by column_value) from table(str_tab('b', 'a'))), "
                              "(select sum(column_value) from table(num_arr(1, 2, 3))) from dual")
            << QStringLiteral("a+b|6");
        QTest::newRow("MEMBER OF and IS EMPTY in SQL")
            << QStringLiteral("select o.n, case when o.n member of upto(1) then 'm' end, case when o.n not member of num_tab(null, 1) "
                              "then 'x' else '?' end, case when upto(0) is empty and num_tab(1) is not empty then 'e' end "
                              "from coll_t o order by 1")
            << QStringLiteral("1|m|?|e\n2||?|e");
        QTest::newRow("numbers keep their exact value")
            << QStringLiteral("select to_char(column_value) from table(wide())")
            << QStringLiteral("12345678901234567890.123456789\n.1\n-3.33333333333333333333333333333333333333\n42");
        QTest::newRow("pipelined") << QStringLiteral("select column_value from table(evens(7))") << QStringLiteral("2\n4\n6");
        QTest::newRow("pipelined, FROM f(..)")
            << QStringLiteral("select e.column_value from evens(4) e, gen.evens(2) g where e.column_value >= g.column_value")
            << QStringLiteral("2\n4");
        QTest::newRow("pipelined, no rows") << QStringLiteral("select count(*) from table(evens(1))") << QStringLiteral("0");
        QTest::newRow("pipelined, ends without RETURN")
            << QStringLiteral("select listagg(column_value, ',') within group (order by column_value desc) from table(words)")
            << QStringLiteral("b,a");
        QTest::newRow("pipelined in a package, filtered by a join")
            << QStringLiteral("select o.n from coll_t o where o.n in (select column_value from table(gen.evens(4)))")
            << QStringLiteral("2");
        QTest::newRow("SYS collection types by their full names")
            << QStringLiteral("select * from table(sys.dbmsoutput_linesarray('a', null, 'b'))") << QStringLiteral("a\n\nb");
        QTest::newRow("SYS collection types through their public synonyms")
            << QStringLiteral("select (select listagg(column_value, ',') within group (order by column_value) "
                              "from table(odcivarchar2list('y', 'x'))), (select sum(column_value) from table(odcinumberlist(1, 2, 3))), "
                              "(select max(column_value) from table(sys.odcinumberlist(9, 10))) from dual")
            << QStringLiteral("x,y|6|10");
        QTest::newRow("SYS list of dates")
            << QStringLiteral("select to_char(column_value + 1, 'YYYY-MM-DD') from table(sys.odcidatelist(date '2024-02-28', "
                              "date '2023-12-31')) order by 1")
            << QStringLiteral("2024-01-01\n2024-02-29");
        QTest::newRow("SYS nested tables with the nested-table operators")
            << QStringLiteral("select cardinality(sys.ora_mining_varchar2_nt('a', 'b', 'a')), case when 'b' member of "
                              "ora_mining_varchar2_nt('a', 'b') then 'm' end, cardinality(set(ora_mining_number_nt(1, 1, 2))) from dual")
            << QStringLiteral("3|m|2");
        QTest::newRow("CAST(MULTISET(..)) to a SYS type, in the subquery's order")
            << QStringLiteral("select column_value from table(cast(multiset(select n * 10 from coll_t order by n desc) "
                              "as sys.odcinumberlist))")
            << QStringLiteral("20\n10");
        QTest::newRow("CAST(MULTISET(..)) keeps NULLs, no rows an empty collection")
            << QStringLiteral("select cardinality(cast(multiset(select null from coll_t) as num_tab)), "
                              "cardinality(cast(multiset(select to_char(n) from coll_t where n > 5) as str_tab)), "
                              "(select count(*) from table(cast(multiset(select n from coll_t where n > 5) as odcinumberlist))) from dual")
            << QStringLiteral("2|0|0");
        QTest::newRow("CAST(MULTISET(..)) correlated to the outer row")
            << QStringLiteral("select o.n, (select listagg(column_value, '+') within group (order by column_value) from "
                              "table(cast(multiset(select 'v' || i.n from coll_t i where i.n <= o.n) as sys.odcivarchar2list))) "
                              "from coll_t o order by 1")
            << QStringLiteral("1|v1\n2|v1+v2");
    }

    void tableOfFunction()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, kCollTypes + QStringList{
                                       QStringLiteral("create function upto(n number) return num_tab is\n"
                                                      "  t num_tab := num_tab();\n"
                                                      "begin\n"
                                                      "  if n is null then return null; end if;\n"
                                                      "  for i in 1 .. n loop t.extend; t(i) := i; end loop;\n"
                                                      "  return t;\n"
                                                      "end;"),
                                       QStringLiteral("create function wide return num_tab is\n"
                                                      "begin return num_tab(12345678901234567890.123456789, 0.1, -10 / 3, 42); end;"),
                                       QStringLiteral("create function names return str_tab is\n"
                                                      "begin return str_tab('c''d', null, 'a\"b'); end;"),
                                       QStringLiteral("create function evens(n number) return num_tab pipelined\n"
                                                      "  parallel_enable authid definer is\n"
                                                      "begin\n"
                                                      "  for i in 1 .. n loop\n"
                                                      "    if mod(i, 2) = 0 then\n"
                                                      "      begin pipe row (i); end;\n"
                                                      "    end if;\n"
                                                      "  end loop;\n"
                                                      "  return;\n"
                                                      "end;"),
                                       QStringLiteral("create function words return str_tab pipelined is\n"
                                                      "begin pipe row ('a'); pipe row ('b'); end;"),
                                       QStringLiteral("create package gen as\n"
                                                      "  function evens(n number) return num_tab pipelined;\n"
                                                      "end;"),
                                       QStringLiteral("create package body gen as\n"
                                                      "  function evens(n number) return num_tab pipelined is\n"
                                                      "  begin for i in 1 .. n / 2 loop pipe row (i * 2); end loop; return; end;\n"
                                                      "end;"),
                                       QStringLiteral("create table coll_t (n number)"),
                                       QStringLiteral("insert into coll_t values (1)"),
                                       QStringLiteral("insert into coll_t values (2)")}),
                 QString());
        QCOMPARE(enginetest::QueryText(*session, query), expected);
    }
};

BRENVO_TEST(tst_Collections)
#include "tst_Collections.moc"
