#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QTest>

using namespace engine;

namespace
{


} // namespace

// Explicit cursors, cursor FOR loops, cursor variables, BULK COLLECT, FORALL, EXECUTE IMMEDIATE
// and DML with RETURNING INTO, run against the embedded engine.
class tst_PlsqlCursors : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TSession> FSession;

private slots:
    void init()
    {
        FSession = enginetest::DemoSession(TDatabase::OpenMemory());
        FSession->Execute(QStringLiteral(
            "create table pc_item (id number primary key, name varchar2(20), qty number)"));
        for (int i = 1; i <= 7; ++i) {
            FSession->Execute(QStringLiteral("insert into pc_item values (:1, :2, :3)"),
                              {i, QStringLiteral("item%1").arg(i), i * 10});
        }
        FSession->Commit();
    }
    void cleanup() { FSession.reset(); }

    void cursors_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        QTest::newRow("explicit cursor with parameters and attributes")
            << R"(
declare
  cursor c(p_min number, p_max number default 3) is select id, name from pc_item where id between p_min and p_max order by id;
  v_id number; v_name varchar2(20);
begin
  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end);
  open c(2);
  dbms_output.put_line(case when c%found is null then 'null' end || c%rowcount);
  loop
    fetch c into v_id, v_name;
    exit when c%notfound;
    dbms_output.put_line(v_id || v_name || c%rowcount);
  end loop;
  dbms_output.put_line(c%rowcount || case when c%isopen then 'open' end);
  close c;
  open c(p_max => 6, p_min => 6); fetch c into v_id, v_name; close c;
  dbms_output.put_line(v_name);
end;)"
            << "closed|null0|2item21|3item32|2open|item6";
        QTest::newRow("cursor for loop over declared cursor") << R"(
declare
  cursor c is select id, qty from pc_item where id <= 3 order by id desc;
  total number := 0;
begin
  for r in c loop total := total + r.qty; dbms_output.put_line(r.id); end loop;
  dbms_output.put_line(total || case when c%isopen then ' open' else ' closed' end);
end;)"
                                                              << "3|2|1|60 closed";
        QTest::newRow("for loop over inline query with exit") << R"(
begin
  for r in (select name from pc_item order by id) loop
    exit when r.name = 'item3';
    dbms_output.put_line(r.name);
  end loop;
end;)"
                                                              << "item1|item2";
        QTest::newRow("record fields as binds in DML") << R"(
begin
  for r in (select id, qty from pc_item where id <= 2) loop
    update pc_item set qty = r.qty + 1 where id = r.id;
  end loop;
  for r in (select qty from pc_item where id <= 2 order by id) loop dbms_output.put_line(r.qty); end loop;
end;)"
                                                       << "11|21";
        QTest::newRow("fetch from closed cursor") << R"(
declare
  cursor c is select id from pc_item; n number;
begin
  fetch c into n;
end;)"
                                                  << "ORA-01001";
        QTest::newRow("open twice") << R"(
declare
  cursor c is select id from pc_item;
begin
  open c; open c;
end;)"
                                    << "ORA-06511";
        QTest::newRow("ref cursor static and dynamic") << R"(
declare
  type rc_t is ref cursor;
  c rc_t;
  s sys_refcursor;
  n varchar2(20);
begin
  open c for select name from pc_item where id = 4;
  fetch c into n; close c;
  dbms_output.put_line(n);
  open s for 'select name from pc_item where id > :a and id < :b order by id' using 4, 7;
  loop fetch s into n; exit when s%notfound; dbms_output.put_line(n); end loop;
  dbms_output.put_line(s%rowcount);
  close s;
end;)"
                                                       << "item4|item5|item6|2";
        QTest::newRow("bulk collect with limit") << R"(
declare
  cursor c is select id, name from pc_item order by id;
  type ids_t is table of number index by pls_integer;
  type names_t is table of varchar2(20);
  ids ids_t; names names_t;
begin
  open c;
  loop
    fetch c bulk collect into ids, names limit 3;
    dbms_output.put_line(ids.count || ':' || names(names.last) || ':' || c%rowcount);
    exit when c%notfound;
  end loop;
  close c;
end;)"
                                                 << "3:item3:3|3:item6:6|1:item7:7";
        QTest::newRow("select bulk collect into records") << R"(
declare
  type rows_t is table of pc_item%rowtype;
  rs rows_t;
begin
  select * bulk collect into rs from pc_item where qty > 40 order by id;
  dbms_output.put_line(rs.count || ' ' || rs(1).name || ' ' || rs(rs.last).qty || ' ' || sql%rowcount);
  select * bulk collect into rs from pc_item where id < 0;
  dbms_output.put_line(rs.count);
end;)"
                                                          << "3 item5 70 3|0";
        QTest::newRow("forall with bulk rowcount") << R"(
declare
  type ids_t is table of number;
  ids ids_t := ids_t(1, 2, 99, 4);
begin
  forall i in 1 .. ids.count
    update pc_item set qty = qty * 2 where id = ids(i) or (ids(i) = 4 and id = 5);
  dbms_output.put_line(sql%rowcount || ' ' || sql%bulk_rowcount(1) || sql%bulk_rowcount(3) || sql%bulk_rowcount(4));
  ids.delete(2);
  forall i in indices of ids delete from pc_item where id = ids(i);
  dbms_output.put_line(sql%rowcount);
  select count(*) into ids(1) from pc_item;
  dbms_output.put_line(ids(1));
end;)"
                                                   << "4 102|2|5";
        QTest::newRow("forall save exceptions") << R"(
declare
  type t_ids is table of number;
  ids t_ids := t_ids(20, 2, 21, 3, 22);
  dml_errors exception;
  pragma exception_init(dml_errors, -24381);
begin
  forall i in 1 .. ids.count save exceptions
    insert into pc_item (id, name) values (ids(i), 'x');
exception
  when dml_errors then
    dbms_output.put_line(sql%bulk_exceptions.count || ' ' || sql%rowcount);
    for j in 1 .. sql%bulk_exceptions.count loop
      dbms_output.put_line(sql%bulk_exceptions(j).error_index || ':' || sql%bulk_exceptions(j).error_code);
    end loop;
    for r in (select count(*) c from pc_item where id >= 20) loop dbms_output.put_line(r.c); end loop;
end;)" << "2 3|2:1|4:1|3";
        QTest::newRow("forall without save exceptions stops") << R"(
declare
  type t_ids is table of number;
  ids t_ids := t_ids(30, 2, 31);
begin
  forall i in 1 .. ids.count
    insert into pc_item (id, name) values (ids(i), 'x');
exception
  when dup_val_on_index then
    for r in (select count(*) c from pc_item where id >= 30) loop dbms_output.put_line(r.c); end loop;
end;)" << "1";
        QTest::newRow("forall values of") << R"(
declare
  type ids_t is table of pls_integer index by pls_integer;
  type names_t is table of varchar2(20) index by pls_integer;
  idx ids_t; nm names_t;
begin
  nm(1) := 'a'; nm(2) := 'b'; nm(3) := 'c';
  idx(10) := 3; idx(20) := 1;
  forall i in values of idx insert into pc_item (id, name) values (100 + i, nm(i));
  for r in (select id, name from pc_item where id > 100 order by id) loop dbms_output.put_line(r.id || r.name); end loop;
end;)"
                                          << "101a|103c";
        QTest::newRow("dml returning into variables and bulk") << R"(
declare
  v_id number; v_name varchar2(20);
  type names_t is table of varchar2(20) index by pls_integer;
  names names_t;
  r pc_item%rowtype;
begin
  insert into pc_item (id, name, qty) values (50, 'new', 5) returning id, name into v_id, v_name;
  dbms_output.put_line(v_id || v_name);
  update pc_item set qty = qty + 1 where id in (1, 2) returning name bulk collect into names;
  dbms_output.put_line(names.count || names(1) || names(2));
  delete from pc_item where id = 50 returning qty into r.qty;
  dbms_output.put_line(r.qty || ' ' || sql%rowcount);
end;)"
                                                               << "50new|2item1item2|5 1";
        QTest::newRow("execute immediate") << R"(
declare
  n number; s varchar2(30); d number;
  type ids_t is table of number;
  ids ids_t;
begin
  execute immediate 'create table pc_dyn (a number, b varchar2(10))';
  execute immediate 'insert into pc_dyn values (:1, :2)' using 1, 'one';
  execute immediate 'insert into pc_dyn values (:x, :y)' using 2, 'two';
  dbms_output.put_line(sql%rowcount);
  execute immediate 'select b from pc_dyn where a = :a' into s using 2;
  execute immediate 'select count(*) from pc_dyn' into n;
  dbms_output.put_line(s || n);
  execute immediate 'select a from pc_dyn order by a desc' bulk collect into ids;
  dbms_output.put_line(ids.count || ids(1));
  execute immediate 'update pc_dyn set a = a * 10 where b = :b returning a into :r' using 'one' returning into d;
  dbms_output.put_line(d);
  execute immediate 'begin :o := :i * 2; end;' using out n, in 21;
  dbms_output.put_line(n);
  n := 5;
  execute immediate 'begin :v := :v + 1; end;' using in out n;
  dbms_output.put_line(n);
end;)"
                                           << "1|two2|22|10|42|6";
        QTest::newRow("execute immediate no row") << R"(
declare n number;
begin
  execute immediate 'select id from pc_item where id = -1' into n;
end;)"
                                                  << "ORA-01403";
        QTest::newRow("transaction control in a block") << R"(
begin
  insert into pc_item (id) values (200);
  savepoint sp;
  insert into pc_item (id) values (201);
  rollback to sp;
  commit;
  for r in (select count(*) n from pc_item where id >= 200) loop dbms_output.put_line(r.n); end loop;
end;)"
                                                        << "1";
        const QString autonomous =
            QStringLiteral("declare\n  procedure log_it(m varchar2, keep boolean := true) is\n    "
                           "pragma autonomous_transaction;\n"
                           "  begin\n    insert into pc_item (id, name) values (300, m);\n    if "
                           "keep then commit; end if;\n  end;\n"
                           "begin\n%1\nend;");
        QTest::newRow("autonomous transaction commits its own work")
            << autonomous.arg("  log_it('a');\n  for r in (select name from pc_item where id = "
                              "300) loop dbms_output.put_line(r.name); end loop;")
            << "a";
        // the unit commits beside the caller's open write; the caller's rollback keeps its row
        QTest::newRow("autonomous transaction under an open write")
            << autonomous.arg("  insert into pc_item (id) values (301);\n  log_it('b');\n  rollback;\n"
                              "  for r in (select id, name from pc_item where id >= 300) loop "
                              "dbms_output.put_line(r.id || r.name); end loop;")
            << "300b";
        QTest::newRow("autonomous transaction left open")
            << autonomous.arg("  log_it('c', false);") << "ORA-06519";
        QTest::newRow("DATE variables keep their type in SQL")
            << R"(
declare
  d1 date := date '2024-01-01'; d2 date := date '2024-03-01'; n number; d date; s varchar2(30);
begin
  select d2 - d1 into n from dual;
  select d1 + 1, to_char(d2, 'YYYY/MM/DD') into d, s from dual;
  dbms_output.put_line(n || ' ' || to_char(d, 'YYYY-MM-DD') || ' ' || s);
  select count(*) into n from pc_item where date '2024-02-01' between d1 and d2;
  dbms_output.put_line(n || ' ' || months_between(d2, d1));
  select months_between(d2, d1) into n from dual;
  dbms_output.put_line(n);
end;)" << "60 2024-01-02 2024/03/01|7 2|2";
        QTest::newRow("aliases named like variables stay aliases")
            << R"(
declare
  n number := 5; cnt number := 7; d number := 3;
  cursor c is select id n from pc_item where id = 2;
begin
  for r in (select 1 n, 2 as cnt from dual) loop dbms_output.put_line(r.n || r.cnt); end loop;
  for r in c loop dbms_output.put_line(r.n); end loop;
  select count(*) cnt into cnt from pc_item d where d.id > n - 5;
  dbms_output.put_line(cnt || d);
end;)" << "12|2|73";
        QTest::newRow("a table alias named like a collection or a record names the table")
            << R"(
declare
  type tt is table of varchar2(10);
  a tt := tt('x');
  r pc_item%rowtype;
  n number;
begin
  select count(*) into n from pc_item a where a.id = 1;
  dbms_output.put_line(n || a(1));
  r.id := 4;
  select name into r.name from pc_item r where r.id = 2;
  dbms_output.put_line(r.name || r.id);
  update pc_item a set qty = a.qty + 1 where a.id = 1 returning qty into n;
  dbms_output.put_line(n);
  for x in (select a.name from pc_item a where a.id = 5) loop dbms_output.put_line(x.name); end loop;
  select count(*) into n from pc_item p where p.id = r.id;
  dbms_output.put_line(n);
end;)" << "1x|item24|11|item5|1";
    }
    void cursors()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(enginetest::BlockOutput(*FSession, block), output);
    }

    // CURSOR(subquery) handed to PL/SQL functions called from SQL: weak and strong REF CURSOR
    // parameters, TABLE() of a pipelined function, a subquery correlated with the outer row, and
    // the errors for CURSOR where no REF CURSOR parameter takes it.
    void cursor_expression_arguments_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("weak ref cursor in the select list")
            << "select pc_sum(cursor(select id, name, qty from pc_item where id <= 3)) from dual" << "60";
        QTest::newRow("strong ref cursor through table()")
            << "select column_value from table(pc_types.names(cursor(select * from pc_item where id > 5 order by id)))"
            << "item6:60\nitem7:70";
        QTest::newRow("correlated with the outer row")
            << "select d.id, pc_sum(cursor(select id, name, qty from pc_item i where i.id <= d.id)) from pc_item d "
               "where d.id <= 3 order by d.id"
            << "1|10\n2|30\n3|60";
        QTest::newRow("no rows") << "select pc_sum(cursor(select id, name, qty from pc_item where 1 = 0)) from dual" << "0";
        QTest::newRow("in a where clause")
            << "select count(*) from pc_item d where pc_sum(cursor(select id, name, qty from pc_item i where i.id = d.id)) > 40"
            << "3";
        QTest::newRow("dates, decimals and long numbers keep their values")
            << "select pc_first(cursor(select date '2024-02-03' + 0.5, 1.25, 12345678901234567890.5 from dual)) from dual"
            << "2024-02-03 12:00:00 1.25 12345678901234567890.5";
        QTest::newRow("the function leaves the cursor open")
            << "select pc_peek(cursor(select name from pc_item order by id)) from dual" << "item1";
        QTest::newRow("a number parameter takes no cursor")
            << "select pc_num(cursor(select 1 from dual)) from dual" << "ORA-06553";
        QTest::newRow("a ref cursor parameter takes no number") << "select pc_sum(1) from dual" << "ORA-06553";
        QTest::newRow("cursor in the select list of an inline view")
            << "select * from (select cursor(select 1 from dual) c from dual)" << "ORA-22902";
        QTest::newRow("cursor as an argument of a SQL function")
            << "select upper(cursor(select name from pc_item)) from dual" << "ORA-22902";
        QTest::newRow("cursor in a condition") << "select 1 from dual where cursor(select 1 from dual) is null"
                                               << "ORA-22902";
    }
    void cursor_expression_arguments()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(enginetest::FirstError(*FSession, {
            QStringLiteral("create or replace function pc_sum(c sys_refcursor) return number is\n"
                           "  v_id number; v_name varchar2(20); v_qty number; n number := 0;\n"
                           "begin\n"
                           "  loop\n"
                           "    fetch c into v_id, v_name, v_qty;\n"
                           "    exit when c%notfound;\n"
                           "    n := n + v_qty;\n"
                           "  end loop;\n"
                           "  close c;\n"
                           "  return n;\n"
                           "end;"),
            QStringLiteral("create or replace function pc_first(c sys_refcursor) return varchar2 is\n"
                           "  d date; n number; big number;\n"
                           "begin\n"
                           "  fetch c into d, n, big;\n"
                           "  close c;\n"
                           "  return to_char(d, 'YYYY-MM-DD HH24:MI:SS') || ' ' || n || ' ' || big;\n"
                           "end;"),
            QStringLiteral("create or replace function pc_peek(c sys_refcursor) return varchar2 is\n"
                           "  v varchar2(20);\n"
                           "begin\n"
                           "  fetch c into v;\n"
                           "  return v;\n"
                           "end;"),
            QStringLiteral("create or replace function pc_num(n number) return number is begin return n; end;"),
            QStringLiteral("create or replace package pc_types as\n"
                           "  type item_cur is ref cursor return pc_item%rowtype;\n"
                           "  type name_tab is table of varchar2(40);\n"
                           "  function names(c item_cur) return name_tab pipelined;\n"
                           "end;"),
            QStringLiteral("create or replace package body pc_types as\n"
                           "  function names(c item_cur) return name_tab pipelined is\n"
                           "    r pc_item%rowtype;\n"
                           "  begin\n"
                           "    loop\n"
                           "      fetch c into r;\n"
                           "      exit when c%notfound;\n"
                           "      pipe row (r.name || ':' || r.qty);\n"
                           "    end loop;\n"
                           "    close c;\n"
                           "    return;\n"
                           "  end;\n"
                           "end;")}), QString());
        QString actual;
        try {
            actual = enginetest::QueryText(*FSession, sql);
        } catch (const EEngineError &e) {
            actual = QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
        QCOMPARE(actual, expected);
    }
};

BRENVO_TEST(tst_PlsqlCursors)
#include "tst_PlsqlCursors.moc"
