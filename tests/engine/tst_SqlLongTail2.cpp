#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// More SQL of real code that runs on Oracle 19c: PL/SQL functions called from SQL with named
// arguments, recursive WITH's SEARCH and CYCLE clauses, CURSOR expressions in a select list and
// DML error logging.
class tst_SqlLongTail2 : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FDemo;

    // The rows of a query, or "ORA-nnnnn" when it fails.
    QString Rows(const QString &sql)
    {
        try {
            return QueryText(*FDemo, sql);
        } catch (const EEngineError &e) {
            return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FDemo = DemoSession(FDb);
    }
    void cleanup()
    {
        FDemo.reset();
        FDb.reset();
    }

    void named_arguments_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");

        QTest::newRow("stored function, all by name in another order")
            << "select full_name(sep => ', ', last_name => 'Smith', first_name => 'Ann') from dual" << "Smith, Ann";
        QTest::newRow("stored function, one named, the rest defaults")
            << "select full_name(first_name => 'Ann') from dual" << "Doe Ann";
        QTest::newRow("stored function, positional then named skipping a default")
            << "select full_name('Ann', sep => '/') from dual" << "Doe/Ann";
        QTest::newRow("stored function, names in any case")
            << "select full_name(Last_Name => 'Lee', FIRST_NAME => 'Bo') from dual" << "Lee Bo";
        QTest::newRow("package function by name over a table")
            << "select id, pay.net(bonus => 100, gross => gross) from payslip order by id" << "1|900\n2|1700";
        QTest::newRow("package function, named rate and positional gross")
            << "select pay.net(1000, rate => 0.5) from dual" << "500";
        QTest::newRow("named argument in WHERE")
            << "select id from payslip where pay.net(gross => gross, rate => 0) > 1500" << "2";
        QTest::newRow("pipelined function by name")
            << "select column_value from table(pay.upto(step => 2, n => 7))" << "1\n3\n5\n7";
        QTest::newRow("overloads told apart by the parameter name")
            << "select pay.pick(s => '7') || ', ' || pay.pick(n => '7') from dual" << "text 7, number 7";
        QTest::newRow("positional after named is refused")
            << "select full_name(first_name => 'Ann', 'x') from dual" << "ORA-06553";
        QTest::newRow("unknown parameter name")
            << "select full_name(nick => 'Ann') from dual" << "ORA-06553";
        QTest::newRow("a parameter without default left out")
            << "select full_name(last_name => 'Smith') from dual" << "ORA-06553";
        QTest::newRow("the same parameter twice")
            << "select full_name('Ann', first_name => 'Bo') from dual" << "ORA-06553";
        QTest::newRow("the same name twice")
            << "select full_name(first_name => 'Ann', first_name => 'Bo') from dual" << "ORA-06553";
    }
    void named_arguments()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FDemo, {"create function full_name(first_name varchar2, last_name varchar2 default 'Doe', "
                                 "sep varchar2 default ' ') return varchar2 is begin return last_name || sep || first_name; end;",
                                 "create type num_list as table of number",
                                 "create package pay is function net(gross number, rate number default 0.2, bonus number default 0) "
                                 "return number; function upto(n number, step number default 1) return num_list pipelined; "
                                 "function pick(n number) return varchar2; function pick(s varchar2) return varchar2; end;",
                                 "create package body pay is function net(gross number, rate number default 0.2, bonus number "
                                 "default 0) return number is begin return gross * (1 - rate) + bonus; end; "
                                 "function upto(n number, step number default 1) return num_list pipelined is i number := 1; "
                                 "begin while i <= n loop pipe row(i); i := i + step; end loop; return; end; "
                                 "function pick(n number) return varchar2 is begin return 'number ' || n; end; "
                                 "function pick(s varchar2) return varchar2 is begin return 'text ' || s; end; end;",
                                 "create table payslip (id number, gross number)", "insert into payslip values (1, 1000)",
                                 "insert into payslip values (2, 2000)"}),
                 0);
        QCOMPARE(Rows(sql), rows);
    }

    void named_arguments_in_plsql()
    {
        QCOMPARE(RunAll(*FDemo, {"create function greet(who varchar2, greeting varchar2 default 'Hello') return varchar2 is "
                                 "begin return greeting || ', ' || who; end;"}),
                 0);
        QCOMPARE(BlockOutput(*FDemo, "declare v varchar2(40); begin select greet(greeting => 'Hi', who => 'Ann') into v from dual; "
                                     "dbms_output.put_line(v); end;"),
                 QStringLiteral("Hi, Ann"));
    }

    void recursive_with_clauses_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");

        const QString tree = "with t (id, name, mgr, lvl) as (select id, name, mgr, 1 from staff where mgr is null union all "
                             "select s.id, s.name, s.mgr, t.lvl + 1 from staff s join t on s.mgr = t.id) ";
        QTest::newRow("depth first by name")
            << tree + "search depth first by name set ord select ord, name, lvl from t order by ord"
            << "1|King|1\n2|Blake|2\n3|Allen|3\n4|Jones|2\n5|Ford|3\n6|Scott|3\n7|Adams|4";
        QTest::newRow("depth first by a number key, not its text")
            << tree + "search depth first by id set ord select name from t order by ord"
            << "King\nJones\nScott\nAdams\nFord\nBlake\nAllen";
        QTest::newRow("depth first by name descending")
            << tree + "search depth first by name desc set ord select name from t order by ord"
            << "King\nJones\nScott\nAdams\nFord\nBlake\nAllen";
        QTest::newRow("breadth first by name")
            << tree + "search breadth first by name set seq select name, lvl from t order by seq"
            << "King|1\nBlake|2\nJones|2\nAllen|3\nFord|3\nScott|3\nAdams|4";
        QTest::newRow("breadth first by id: a level's rows in their parents' order")
            << tree + "search breadth first by id set seq select name from t order by seq"
            << "King\nJones\nBlake\nScott\nFord\nAllen\nAdams";
        QTest::newRow("the search column is a column of *")
            << tree + "search depth first by name set ord select * from t where name = 'Ford'" << "20|Ford|2|3|5";
        QTest::newRow("two search keys, the first equal among siblings")
            << tree + "search depth first by lvl, name set ord select name from t where lvl = 3 order by ord" << "Allen\nFord\nScott";

        // two parents whose keys tie, each with children whose keys tie with the other's: each
        // subtree is numbered in one piece
        const QString ties = "with src as (select 'u' path, cast(null as varchar2(10)) parent, cast(null as number) line_no from dual "
                             "union all select 'u.a', 'u', 3 from dual union all select 'u.b', 'u', 3 from dual "
                             "union all select 'u.a.t1', 'u.a', 10 from dual union all select 'u.a.t2', 'u.a', 11 from dual "
                             "union all select 'u.b.t1', 'u.b', 10 from dual union all select 'u.b.t2', 'u.b', 11 from dual), "
                             "t1 (path, parent, line_no) as (select path, parent, line_no from src where parent is null "
                             "union all select s.path, s.parent, s.line_no from t1, src s where s.parent = t1.path) ";
        QTest::newRow("depth first, keys tied across parents, descending")
            << ties + "search depth first by line_no desc nulls last set ord select path from t1 order by ord"
            << "u\nu.a\nu.a.t2\nu.a.t1\nu.b\nu.b.t2\nu.b.t1";
        QTest::newRow("depth first, keys tied across parents")
            << ties + "search depth first by line_no set ord select path, ord from t1 order by ord desc"
            << "u.b.t2|7\nu.b.t1|6\nu.b|5\nu.a.t2|4\nu.a.t1|3\nu.a|2\nu|1";
        QTest::newRow("breadth first, keys tied across parents: children follow their parents' order")
            << ties + "search breadth first by line_no set ord select path from t1 order by ord"
            << "u\nu.a\nu.b\nu.a.t1\nu.a.t2\nu.b.t1\nu.b.t2";
        QTest::newRow("depth first, a tie broken by the other columns")
            << "with t (id, name, lvl) as (select id, name, 1 from staff where mgr is null union all "
               "select s.id, s.name, t.lvl + 1 from staff s join t on s.mgr = t.id) "
               "search depth first by lvl set ord select name from t order by ord"
            << "King\nJones\nScott\nAdams\nFord\nBlake\nAllen";

        const QString graph = "with p (node, path) as (select 'a', 'a' from dual union all select e.dst, p.path || '>' || e.dst "
                              "from edges e join p on e.src = p.node) ";
        QTest::newRow("cycle marked and not followed")
            << graph + "cycle node set is_cycle to 'Y' default 'N' select path, is_cycle from p order by path"
            << "a|N\na>b|N\na>b>c|N\na>b>c>a|Y\na>b>c>d|N";
        QTest::newRow("search and cycle together")
            << graph + "search depth first by node set ord cycle node set cyc to 'Y' default 'N' "
                       "select ord, node, cyc from p order by ord"
            << "1|a|N\n2|b|N\n3|c|N\n4|a|Y\n5|d|N";
        QTest::newRow("cycle over two columns: the same node by another edge is no cycle")
            << "with p (node, via, path) as (select 'a', 'x', 'a' from dual union all select e.dst, e.src, p.path || '>' || e.dst "
               "from edges e join p on e.src = p.node) cycle node, via set c to '1' default '0' "
               "select count(*), sum(to_number(c)) from p"
            << "6|1";
        QTest::newRow("unknown cycle column") << graph + "cycle nope set c to 'Y' default 'N' select * from p" << "ORA-00904";
        QTest::newRow("UNION instead of UNION ALL")
            << "with p (node) as (select 'a' from dual union select e.dst from edges e join p on e.src = p.node) "
               "cycle node set c to 'Y' default 'N' select * from p"
            << "ORA-32040";
    }
    void recursive_with_clauses()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FDemo, {"create table staff (id number, name varchar2(20), mgr number)",
                                 "insert into staff values (1, 'King', null)", "insert into staff values (2, 'Jones', 1)",
                                 "insert into staff values (10, 'Blake', 1)", "insert into staff values (3, 'Scott', 2)",
                                 "insert into staff values (20, 'Ford', 2)", "insert into staff values (11, 'Allen', 10)",
                                 "insert into staff values (4, 'Adams', 3)",
                                 "create table edges (src varchar2(5), dst varchar2(5))", "insert into edges values ('a', 'b')",
                                 "insert into edges values ('b', 'c')", "insert into edges values ('c', 'a')",
                                 "insert into edges values ('c', 'd')"}),
                 0);
        QCOMPARE(Rows(sql), rows);
    }

    void recursive_with_clauses_in_plsql()
    {
        QCOMPARE(RunAll(*FDemo, {"create table parts (id number, parent number, name varchar2(10))",
                                 "insert into parts values (1, null, 'bike')", "insert into parts values (2, 1, 'wheel')",
                                 "insert into parts values (3, 2, 'spoke')", "insert into parts values (4, 1, 'frame')",
                                 "insert into parts values (1, 3, 'bike')"}),
                 0);
        QCOMPARE(BlockOutput(*FDemo,
                             "declare type names_t is table of varchar2(40); v names_t; n pls_integer; begin "
                             "with b (id, name, depth) as (select id, name, 0 from parts where parent is null union all "
                             "select p.id, p.name, b.depth + 1 from parts p join b on p.parent = b.id) "
                             "search depth first by name set ord cycle id set looped to 'Y' default 'N' "
                             "select lpad(' ', depth * 2) || name || case looped when 'Y' then ' (again)' end "
                             "bulk collect into v from b order by ord; "
                             "for i in 1 .. v.count loop dbms_output.put_line(v(i)); end loop; "
                             "with b (id, depth) as (select id, 0 from parts where parent is null union all "
                             "select p.id, b.depth + 1 from parts p join b on p.parent = b.id) cycle id set c to 'Y' default 'N' "
                             "select count(*) into n from b where c = 'N'; dbms_output.put_line(n); end;"),
                 QStringLiteral("bike|  frame|  wheel|    spoke|      bike (again)|4"));
    }

    // INSERT, UPDATE and DELETE on a subquery (an inline view) whose rows are one table's rows.
    void inline_view_dml_data()
    {
        StatementRowColumns();
        const QString ids = "select listagg(id, ',') within group (order by id) from t15";
        const QString texts = "select listagg(txt, ',') within group (order by id) from t15";
        const QStringList none;
        QTest::newRow("delete the subquery's rows")
            << none << QStringList{"delete from (select * from t15 where id <= 2) d"} << "" << ids << "3,4,5";
        QTest::newRow("delete with a condition outside the subquery")
            << none << QStringList{"delete from (select * from t15 where id <= 4) d where d.txt like '%3'"} << "" << ids << "1,2,4,5";
        QTest::newRow("delete, listed columns and no alias")
            << none << QStringList{"delete from (select id, txt from t15 where grp = 1) where id > 1"} << "" << ids << "1,2,4";
        QTest::newRow("delete, a subquery in the condition and ORDER BY")
            << none
            << QStringList{"delete from (select * from t15 a where a.id <= (select min(id) from t15 o) + 2 order by a.id) d"}
            << "" << ids << "4,5";
        QTest::newRow("delete through a subquery of a subquery")
            << none << QStringList{"delete from (select * from (select * from t15 where id > 1) where id < 4)"} << "" << ids << "1,4,5";
        QTest::newRow("delete through a subquery over a view")
            << none << QStringList{"delete from (select * from v15 where id > 1)"} << "" << ids << "1,2,4";
        QTest::newRow("ROWNUM outside counts rows in the subquery's order")
            << none << QStringList{"delete from (select * from t15 order by id desc) where rownum <= 2"} << "" << ids << "1,2,3";
        QTest::newRow("ROWNUM outside, ORDER BY a position")
            << none << QStringList{"update (select id, txt from t15 where id > 1 order by 1 desc) set txt = 'x' where rownum <= 2"}
            << "" << texts << "r1,r2,r3,x,x";
        QTest::newRow("ROWNUM outside a view's ORDER BY")
            << none << QStringList{"delete from v15o where rownum <= 1"} << "" << ids << "1,2,3,4";
        QTest::newRow("update through the alias")
            << none << QStringList{"update (select id, txt from t15 where grp = 0) v set v.txt = 'x' || v.id"} << "" << texts
            << "r1,x2,r3,x4,r5";
        QTest::newRow("update a renamed column where a computed one says")
            << none << QStringList{"update (select id, txt t, id * 2 dbl from t15) set t = 'y' where dbl > 6"} << "" << texts
            << "r1,r2,r3,y,y";
        QTest::newRow("insert through the subquery's columns")
            << none << QStringList{"insert into (select id, txt from t15) values (9, 'nine')"} << ""
            << "select id || txt || nvl(to_char(grp), '-') from t15 where id > 5" << "9nine-";
        QTest::newRow("insert of a key NULL through the subquery")
            << none << QStringList{"insert into (select id, txt from t15) values (null, 'n')"} << "ORA-01400" << ids << "1,2,3,4,5";
        QTest::newRow("update of a computed column")
            << none << QStringList{"update (select id, id * 2 dbl from t15) set dbl = 1"} << "ORA-01733" << ids << "1,2,3,4,5";
        QTest::newRow("DISTINCT") << none << QStringList{"delete from (select distinct grp from t15)"} << "ORA-01732" << ids
                                  << "1,2,3,4,5";
        QTest::newRow("GROUP BY") << none << QStringList{"delete from (select grp, count(*) n from t15 group by grp)"}
                                  << "ORA-01732" << ids << "1,2,3,4,5";
        QTest::newRow("ROWNUM in the subquery's condition")
            << none << QStringList{"delete from (select * from t15 where rownum <= 2)"} << "ORA-01732" << ids << "1,2,3,4,5";
        QTest::newRow("set operator") << none << QStringList{"delete from (select * from t15 union all select * from t15)"}
                                      << "ORA-01732" << ids << "1,2,3,4,5";
        // through a join: the table whose rows the join keeps one for one takes the change
        QTest::newRow("update through a join, values of the other table")
            << none << QStringList{"update (select t.txt, g.label from t15 t join g15 g on g.grp = t.grp) set txt = label"} << ""
            << texts << "odd,even,odd,even,odd";
        QTest::newRow("update through a comma join, filtered on the other table")
            << none << QStringList{"update (select t.txt, g.label from t15 t, g15 g where g.grp = t.grp and g.label = 'even') v "
                                   "set v.txt = upper(v.label)"}
            << "" << texts << "r1,EVEN,r3,EVEN,r5";
        QTest::newRow("delete through a join, a condition on the other table")
            << none << QStringList{"delete from (select t.id, g.label from t15 t, g15 g where g.grp = t.grp) where label = 'odd'"}
            << "" << ids << "2,4";
        QTest::newRow("delete from the key-preserved table, none of its columns selected")
            << none << QStringList{"delete from (select g.label from g15 g join t15 t on t.grp = g.grp) where label = 'even'"} << ""
            << ids << "1,3,5";
        QTest::newRow("delete through a self-join on the key")
            << none << QStringList{"delete from (select a.id from t15 a join t15 b on b.id = a.id) where id = 1"} << "" << ids
            << "2,3,4,5";
        QTest::newRow("insert into the key-preserved table of a join")
            << none << QStringList{"insert into (select t.id, t.txt, g.label from t15 t join g15 g on g.grp = t.grp) (id, txt) "
                                   "values (6, 'six')"}
            << "" << ids << "1,2,3,4,5,6";
        QTest::newRow("update of the other table's column")
            << none << QStringList{"update (select t.txt, g.label from t15 t join g15 g on g.grp = t.grp) set label = 'x'"}
            << "ORA-01779" << "select listagg(label, ',') within group (order by grp) from g15" << "even,odd";
        QTest::newRow("update of columns of both tables")
            << none << QStringList{"update (select t.txt, g.label from t15 t join g15 g on g.grp = t.grp) set txt = 'a', label = 'b'"}
            << "ORA-01776" << texts << "r1,r2,r3,r4,r5";
        QTest::newRow("insert into columns of both tables")
            << none << QStringList{"insert into (select t.id, g.label from t15 t join g15 g on g.grp = t.grp) values (7, 'x')"}
            << "ORA-01776" << ids << "1,2,3,4,5";
        QTest::newRow("delete from a join on no key")
            << none << QStringList{"delete from (select a.id from t15 a join t15 b on a.grp = b.grp)"} << "ORA-01752" << ids
            << "1,2,3,4,5";
        QTest::newRow("update of a join on no key")
            << none << QStringList{"update (select a.txt from t15 a, t15 b where a.grp = b.grp) set txt = 'z'"} << "ORA-01779"
            << texts << "r1,r2,r3,r4,r5";
        QTest::newRow("returning a column of the other table")
            << none << QStringList{"update (select t.txt, g.label from t15 t join g15 g on g.grp = t.grp) set txt = 'z' "
                                   "returning label into :x"}
            << "ORA-00904" << texts << "r1,r2,r3,r4,r5";
        QTest::newRow("a table that is not there")
            << none << QStringList{"delete from (select * from nope15)"} << "ORA-00942" << ids << "1,2,3,4,5";
        QTest::newRow("another user's table, read but no delete granted")
            << QStringList{"create table secret15 (id number)", "insert into secret15 values (1)", "grant select on secret15 to demo"}
            << QStringList{"delete from (select * from system.secret15)"} << "ORA-01031" << "select count(*) from system.secret15" << "1";
        QTest::newRow("another user's table, delete granted")
            << QStringList{"create table secret15 (id number)", "insert into secret15 values (1)",
                           "grant select, delete on secret15 to demo"}
            << QStringList{"delete from (select * from system.secret15 where id = 1)"} << "" << "select count(*) from system.secret15"
            << "0";
    }
    void inline_view_dml()
    {
        RunStatementRow({"create table t15 (id number primary key, txt varchar2(10), grp number)",
                         "insert into t15 select level, 'r' || level, mod(level, 2) from dual connect by level <= 5",
                         "create view v15 as select id, txt from t15 where grp = 1",
                         "create view v15o as select * from t15 order by txt desc",
                         "create table g15 (grp number primary key, label varchar2(10))", "insert into g15 values (0, 'even')",
                         "insert into g15 values (1, 'odd')", "commit"});
    }

    void inline_view_dml_in_plsql_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        QTest::newRow("row count")
            << "begin delete from (select * from t15 where id <= 2) d; dbms_output.put_line(sql%rowcount); end;" << "2|3";
        QTest::newRow("RETURNING .. BULK COLLECT INTO through the alias")
            << "declare type tt is table of varchar2(10); x tt; begin "
               "delete from (select * from t15 where id <= 2 order by id) d returning d.txt bulk collect into x; "
               "dbms_output.put_line(x.count || ':' || x(1) || x(2)); end;"
            << "2:r1r2|3";
        QTest::newRow("RETURNING into scalars, a subquery reading a variable")
            << "declare n number := 4; t varchar2(10); begin "
               "update (select id, txt from t15 where id = (select max(id) from t15 where id < n)) set txt = 'new' "
               "returning txt into t; dbms_output.put_line(t || ':' || sql%rowcount); end;"
            << "new:1|5";
        QTest::newRow("insert through the subquery")
            << "begin insert into (select id, txt from t15) values (6, 'six'); dbms_output.put_line(sql%rowcount); end;" << "1|6";
        QTest::newRow("RETURNING computed columns of the subquery")
            << "declare n number; t varchar2(10); begin delete from (select id, id * 10 dbl, upper(txt) ut from t15 where id = 2) "
               "returning dbl, ut into n, t; dbms_output.put_line(n || ' ' || t); end;"
            << "20 R2|4";
        QTest::newRow("RETURNING computed columns of a view")
            << "declare n number; t varchar2(10); begin update v15c set ut = null where id = 3 returning dbl, ut into n, t; end;"
            << "ORA-01733|5";
        QTest::newRow("RETURNING computed columns of a view, DELETE")
            << "declare n number; t varchar2(10); begin delete from v15c where id = 3 returning dbl, ut into n, t; "
               "dbms_output.put_line(n || ' ' || t); end;"
            << "30 R3|4";
        QTest::newRow("RETURNING .. BULK COLLECT INTO through a join")
            << "declare type nt is table of number; x nt; begin "
               "update (select t.id, t.txt, g.label from t15 t join g15 g on g.grp = t.grp where g.label = 'odd') v "
               "set v.txt = v.label returning v.id bulk collect into x; dbms_output.put_line(x.count || ':' || sql%rowcount); end;"
            << "3:3|5";
    }
    void inline_view_dml_in_plsql()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(RunAll(*FDemo, {"create table t15 (id number primary key, txt varchar2(10), grp number)",
                                 "insert into t15 select level, 'r' || level, mod(level, 2) from dual connect by level <= 5",
                                 "create table g15 (grp number primary key, label varchar2(10))", "insert into g15 values (0, 'even')",
                                 "insert into g15 values (1, 'odd')", "create view v15c as select id, id * 10 dbl, upper(txt) ut from t15"}),
                 0);
        // the block's lines, then the rows left
        const QString lines = BlockOutput(*FDemo, block);
        QCOMPARE(lines + "|" + QueryText(*FDemo, "select count(*) from t15"), output);
    }

    void nested_cursors_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");

        QTest::newRow("explicit cursor, a nested cursor per row, an empty one too")
            << "declare cursor c is select d.dname, cursor(select e.ename from emps e where e.deptno = d.deptno order by e.ename) "
               "from depts d order by d.deptno; v_name varchar2(20); v_cur sys_refcursor; v_emp varchar2(20); "
               "begin open c; loop fetch c into v_name, v_cur; exit when c%notfound; dbms_output.put_line(v_name); "
               "loop fetch v_cur into v_emp; exit when v_cur%notfound; dbms_output.put_line('- ' || v_emp); end loop; "
               "close v_cur; end loop; close c; end;"
            << "ACCOUNTING|- CLARK|- KING|RESEARCH|- FORD|- SMITH|OPERATIONS";
        QTest::newRow("numbers and dates of the nested rows keep their types")
            << "declare v_dept number; v_cur sys_refcursor; v_sal number; v_hired date; begin "
               "select d.deptno, cursor(select sal, hired from emps e where e.deptno = d.deptno order by sal desc) "
               "into v_dept, v_cur from depts d where d.deptno = 20; "
               "loop fetch v_cur into v_sal, v_hired; exit when v_cur%notfound; "
               "dbms_output.put_line(v_dept || ':' || (v_sal + 0.5) || ':' || to_char(v_hired + 1, 'YYYY-MM-DD')); end loop; "
               "dbms_output.put_line(v_cur%rowcount); end;"
            << "20:3000.5:2021-12-04|20:800.5:2020-12-18|2";
        QTest::newRow("a cursor nested in a nested cursor")
            << "declare v_cur sys_refcursor; v_inner sys_refcursor; n varchar2(20); e varchar2(20); begin "
               "select cursor(select d.dname, cursor(select ename from emps e where e.deptno = d.deptno order by ename) "
               "from depts d where deptno <= 20 order by deptno) into v_cur from dual; "
               "loop fetch v_cur into n, v_inner; exit when v_cur%notfound; "
               "loop fetch v_inner into e; exit when v_inner%notfound; dbms_output.put_line(n || '/' || e); end loop; end loop; end;"
            << "ACCOUNTING/CLARK|ACCOUNTING/KING|RESEARCH/FORD|RESEARCH/SMITH";
        QTest::newRow("cursor variable over dynamic SQL, nested rows into a record")
            << "declare c sys_refcursor; n varchar2(20); v sys_refcursor; r emps%rowtype; begin "
               "open c for 'select dname, cursor(select * from emps e where e.deptno = d.deptno and sal > 1000) "
               "from depts d where deptno = 10'; fetch c into n, v; "
               "loop fetch v into r; exit when v%notfound; dbms_output.put_line(n || ' ' || r.ename || ' ' || r.sal); end loop; "
               "close c; end;"
            << "ACCOUNTING CLARK 2450|ACCOUNTING KING 5000";
    }
    void nested_cursors()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(RunAll(*FDemo, {"create table depts (deptno number, dname varchar2(14))",
                                 "insert into depts values (10, 'ACCOUNTING')", "insert into depts values (20, 'RESEARCH')",
                                 "insert into depts values (40, 'OPERATIONS')",
                                 "create table emps (empno number, ename varchar2(10), sal number(7,2), hired date, deptno number)",
                                 "insert into emps values (7782, 'CLARK', 2450, date '2021-06-09', 10)",
                                 "insert into emps values (7839, 'KING', 5000, date '2021-11-17', 10)",
                                 "insert into emps values (7369, 'SMITH', 800, date '2020-12-17', 20)",
                                 "insert into emps values (7902, 'FORD', 3000, date '2021-12-03', 20)"}),
                 0);
        QCOMPARE(BlockOutput(*FDemo, block), output);
    }

    void nested_cursor_column_described()
    {
        auto stmt = FDemo->Prepare(QStringLiteral("select dummy, cursor(select 1 from dual) from dual"));
        stmt->Execute();
        QCOMPARE(stmt->Columns().size(), size_t(2));
        QCOMPARE(stmt->Columns()[1].Type.Code, TOraTypeCode::otRefCursor);
        QVERIFY(stmt->Next());
        QCOMPARE(stmt->Value(0).toString(), QStringLiteral("X"));
        // only the statement's own select list (or a nested cursor's) holds one
        QCOMPARE(Rows("select * from (select cursor(select 1 from dual) c from dual)"), QStringLiteral("ORA-22902"));
        QCOMPARE(Rows("select 1 from dual where exists (select cursor(select 1 from dual) from dual)"), QStringLiteral("ORA-22902"));
    }

    void dml_error_logging_data()
    {
        QTest::addColumn<QString>("dml");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");

        const QString loaded = "select (select listagg(id, ',') within group (order by id) from emp_load) || ' / ' || "
                               "(select listagg(ora_err_number$ || ':' || ora_err_optyp$ || ':' || ora_err_tag$ || ':' || id || ':' "
                               "|| name, ',') within group (order by ora_err_number$) from err$_emp_load) from dual";
        QTest::newRow("INSERT .. SELECT, every bad row logged, the good ones loaded")
            << "insert into emp_load select id, name, sal from src order by seq log errors into err$_emp_load ('load1') "
               "reject limit unlimited"
            << "" << loaded << "1,4 / 1:I:load1:1:Dup,1400:I:load1:2:,1722:I:load1:x:Bob,2290:I:load1:3:Carl";
        QTest::newRow("the default table name and no tag")
            << "insert into emp_load select id, name, sal from src where seq <= 3 order by seq log errors reject limit 5"
            << "" << loaded << "1 / 1400:I::2:,1722:I::x:Bob";
        QTest::newRow("past REJECT LIMIT the statement is undone, the failures stay logged")
            << "insert into emp_load select id, name, sal from src order by seq log errors ('two') reject limit 2"
            << "ORA-02290" << loaded << " / 1400:I:two:2:,1722:I:two:x:Bob,2290:I:two:3:Carl";
        QTest::newRow("no REJECT LIMIT: the first failure ends it")
            << "insert into emp_load select id, name, sal from src order by seq log errors" << "ORA-01400" << loaded
            << " / 1400:I::2:";
        QTest::newRow("INSERT .. VALUES with a tag expression")
            << "insert into emp_load (id, name) values (7, null) log errors ('row ' || 7) reject limit unlimited" << "" << loaded
            << " / 1400:I:row 7:7:";
        QTest::newRow("UPDATE: the failing row's ROWID and its values")
            << "update emp_load set sal = sal - 150 where id > 0 log errors ('pay cut') reject limit unlimited" << ""
            << "select (select listagg(id || '=' || sal, ',') within group (order by id) from emp_load) || ' / ' || "
               "(select listagg(ora_err_number$ || ':' || ora_err_optyp$ || ':' || ora_err_tag$ || ':' || id || ':' || sal || ':' "
               "|| nvl2(ora_err_rowid$, 'rowid', 'none'), ',') within group (order by id) from err$_emp_load) from dual"
            << "10=100,11=250 / 2290:U:pay cut:10:100:rowid";
        QTest::newRow("DELETE: rows still referenced are logged")
            << "delete from emp_load e where e.sal > 0 log errors reject limit unlimited" << ""
            << "select (select listagg(id, ',') within group (order by id) from emp_load) || ' / ' || "
               "(select listagg(ora_err_number$ || ':' || ora_err_optyp$ || ':' || id, ',') within group (order by id) "
               "from err$_emp_load) from dual"
            << "11 / 2292:D:11";
        const QString merged = "select (select listagg(id || '=' || sal, ',') within group (order by id) from emp_load) || ' / ' || "
                               "(select listagg(ora_err_number$ || ':' || ora_err_optyp$ || ':' || ora_err_tag$ || ':' || id, ',') "
                               "within group (order by id) from err$_emp_load) from dual";
        QTest::newRow("MERGE from a query: a failed insert and a failed update")
            << "merge into emp_load t using (select seq + 7 id, name, sal from src where seq <= 4) s on (t.id = s.id) "
               "when matched then update set t.sal = s.sal when not matched then insert (id, name, sal) "
               "values (s.id, s.name, s.sal) log errors ('m') reject limit unlimited"
            << "" << merged << "8=100,10=300,11=400 / 2290:U:m:11,1400:I:m:9";
        QTest::newRow("MERGE: a key twice in the source is NOT MATCHED both times, the second insert a duplicate")
            << "merge into emp_load t using (select id, name, sal from src where seq in (1, 6) order by seq) s on (t.id = s.id) "
               "when matched then update set t.name = 'Upd ' || s.name when not matched then insert values (s.id, s.name, s.sal) "
               "log errors ('dup') reject limit unlimited"
            << ""
            << "select (select listagg(id || '=' || name, ',') within group (order by id) from emp_load) || ' / ' || "
               "(select listagg(ora_err_number$ || ':' || ora_err_optyp$ || ':' || ora_err_tag$ || ':' || id || ':' || name, ',') "
               "within group (order by id) from err$_emp_load) from dual"
            << "1=Ann,10=Ann,11=Bob / 1:I:dup:1:Dup";
        QTest::newRow("MERGE from a table past its limit")
            << "merge into emp_load t using src on (t.id = src.seq + 20) when not matched then insert (id, name, sal) "
               "values (src.seq + 20, src.name, src.sal) log errors reject limit 1"
            << "ORA-02290" << merged << "10=100,11=400 / 1400:I::22,2290:I::24";
        QTest::newRow("no error logging table") << "insert into emp_load values (1, 'a', 1) log errors into no_such_table"
                                                << "ORA-00942" << "select count(*) from emp_load" << "2";
    }
    void dml_error_logging()
    {
        QFETCH(QString, dml);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FDemo, {"create table emp_load (id number primary key, name varchar2(10) not null, "
                                 "sal number(6) check (sal > 0))",
                                 "begin dbms_errlog.create_error_log('EMP_LOAD'); end;",
                                 "create table src (seq number, id varchar2(10), name varchar2(20), sal varchar2(10))",
                                 "insert into src values (1, '1', 'Ann', '100')", "insert into src values (2, '2', null, '200')",
                                 "insert into src values (3, 'x', 'Bob', '300')", "insert into src values (4, '3', 'Carl', '-5')",
                                 "insert into src values (5, '4', 'Dora', '400')", "insert into src values (6, '1', 'Dup', '10')"}),
                 0);
        if (QString(QTest::currentDataTag()).startsWith(QLatin1String("UPDATE")) ||
            QString(QTest::currentDataTag()).startsWith(QLatin1String("DELETE")) ||
            QString(QTest::currentDataTag()).startsWith(QLatin1String("MERGE")) ||
            QString(QTest::currentDataTag()).startsWith(QLatin1String("no error"))) {
            QCOMPARE(RunAll(*FDemo, {"insert into emp_load values (10, 'Ann', 100)", "insert into emp_load values (11, 'Bob', 400)",
                                     "create table pay (emp number references emp_load)", "insert into pay values (11)"}),
                     0);
        }
        QCOMPARE(FirstError(*FDemo, {dml}), error);
        QCOMPARE(QueryText(*FDemo, check), rows);
    }

    void multitable_insert_error_logging_data()
    {
        QTest::addColumn<QString>("dml");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("rows");

        QTest::newRow("INSERT ALL: each INTO logs its own failures in its own table")
            << "insert all into staff values (id, name, sal) log errors ('staff') reject limit unlimited "
               "into badge (seq, label) values (seq, name) log errors into badge_errors ('badge') reject limit unlimited "
               "select * from feed"
            << "" << "staff 1 | badge 1,2,3 | err$_staff 1400:staff:2,1722:staff:x,2290:staff:3 | badge_errors 12899:badge:4:Carla";
        QTest::newRow("INSERT ALL: an INTO without LOG ERRORS fails the statement; the logged rows stay")
            << "insert all into staff values (id, name, sal) log errors reject limit unlimited "
               "into badge values (seq, name) select * from feed"
            << "ORA-12899" << "staff  | badge  | err$_staff 1400::2,1722::x,2290::3 | badge_errors ";
        QTest::newRow("INSERT ALL: past one INTO's REJECT LIMIT the statement is undone")
            << "insert all into staff values (id, name, sal) log errors reject limit 1 select * from feed"
            << "ORA-01722" << "staff  | badge  | err$_staff 1400::2,1722::x | badge_errors ";
        QTest::newRow("INSERT FIRST: the first clause whose condition holds, the ELSE for the rest")
            << "insert first when seq in (2, 3) then "
               "into staff values (id, name, sal) log errors ('high') reject limit unlimited "
               "else into badge values (seq, substr(name, 1, 3)) log errors into badge_errors reject limit unlimited "
               "select * from feed"
            << "" << "staff  | badge 1,4 | err$_staff 1400:high:2,1722:high:x | badge_errors ";
        QTest::newRow("INSERT ALL with conditions: a row to two tables, another to none")
            << "insert all when seq <= 2 then into badge values (seq, 'lo') log errors into badge_errors reject limit unlimited "
               "when seq >= 2 then into badge values (seq * 10, 'hi') log errors into badge_errors reject limit unlimited "
               "select seq from feed"
            << "" << "staff  | badge 1,2,20,30,40 | err$_staff  | badge_errors ";
    }
    void multitable_insert_error_logging()
    {
        QFETCH(QString, dml);
        QFETCH(QString, error);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FDemo, {"create table staff (id number primary key, name varchar2(10) not null, sal number check (sal > 0))",
                                 "create table badge (seq number, label varchar2(4))",
                                 "begin dbms_errlog.create_error_log('STAFF'); "
                                 "dbms_errlog.create_error_log('BADGE', 'BADGE_ERRORS'); end;",
                                 "create table feed (seq number, id varchar2(5), name varchar2(10), sal varchar2(5))",
                                 "insert into feed values (1, '1', 'Ann', '100')", "insert into feed values (2, '2', null, '200')",
                                 "insert into feed values (3, 'x', 'Bob', '300')", "insert into feed values (4, '3', 'Carla', '-5')"}),
                 0);
        QCOMPARE(FirstError(*FDemo, {dml}), error);
        QCOMPARE(QueryText(*FDemo,
                           "select 'staff ' || (select listagg(id, ',') within group (order by id) from staff) || ' | badge ' || "
                           "(select listagg(seq, ',') within group (order by seq) from badge) || ' | err$_staff ' || "
                           "(select listagg(ora_err_number$ || ':' || ora_err_tag$ || ':' || id, ',') within group "
                           "(order by ora_err_number$) from err$_staff) || ' | badge_errors ' || "
                           "(select listagg(ora_err_number$ || ':' || ora_err_tag$ || ':' || seq || ':' || label, ',') within group "
                           "(order by seq) from badge_errors) from dual"),
                 rows);
    }

    void dml_error_logging_in_plsql()
    {
        QCOMPARE(RunAll(*FDemo, {"create table codes (code varchar2(3) primary key)", "create table err$_codes (ora_err_number$ number, "
                                 "ora_err_mesg$ varchar2(2000), ora_err_rowid$ urowid, ora_err_optyp$ varchar2(2), "
                                 "ora_err_tag$ varchar2(2000), code varchar2(4000))"}),
                 0);
        QCOMPARE(BlockOutput(*FDemo, "declare type t is table of varchar2(10); v t := t('AB', 'ABCD', 'AB', 'XY'); "
                                     "n pls_integer := 0; begin for i in 1 .. v.count loop "
                                     "insert into codes values (v(i)) log errors ('batch ' || i) reject limit unlimited; "
                                     "n := n + sql%rowcount; end loop; dbms_output.put_line(n); "
                                     "for r in (select ora_err_number$ e, ora_err_tag$ t, code from err$_codes order by t) loop "
                                     "dbms_output.put_line(r.e || ' ' || r.t || ' ' || r.code); end loop; end;"),
                 QStringLiteral("2|12899 batch 2 ABCD|1 batch 3 AB"));
    }
};

BRENVO_TEST(tst_SqlLongTail2)
#include "tst_SqlLongTail2.moc"
