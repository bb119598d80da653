#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// A small table the cases read and write.
void BuildStaff(TSession &demo)
{
    QCOMPARE(RunAll(demo, {"create table staff (id number(5) not null, name varchar2(20), hired date, pay number(8,2))",
                           "insert into staff values (1, 'Ada', date '2020-01-15', 1000.5)",
                           "insert into staff values (2, 'Bob', date '2021-02-01', 2000)",
                           "insert into staff values (3, 'Cy', null, null)",
                           "insert into staff values (4, 'Di', date '2022-03-03', 4000)",
                           "insert into staff values (5, 'Ed', date '2023-04-04', 5000)", "commit"}),
             0);
}

} // namespace

// DBMS_SQL: numbered cursors that parse, bind, define, run and fetch, describe their columns,
// turn into ref cursors and back, and hand implicit results to the client.
class tst_DbmsSql : public QObject
{
    Q_OBJECT
private slots:
    void routines_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        QTest::newRow("query with a bind, defines and a fetch loop")
            << "declare c integer := dbms_sql.open_cursor; n integer; v_id number; v_name varchar2(20); v_hired date;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select id, name, hired from staff where id >= :lo order by id', dbms_sql.native);\n"
               "  dbms_sql.bind_variable(c, ':lo', 3);\n"
               "  dbms_sql.define_column(c, 1, v_id);\n"
               "  dbms_sql.define_column(c, 2, v_name, 20);\n"
               "  dbms_sql.define_column(c, 3, v_hired);\n"
               "  n := dbms_sql.execute(c);\n"
               "  while dbms_sql.fetch_rows(c) > 0 loop\n"
               "    dbms_sql.column_value(c, 1, v_id);\n"
               "    dbms_sql.column_value(c, 2, v_name);\n"
               "    dbms_sql.column_value(c, 3, v_hired);\n"
               "    dbms_output.put_line(v_id || ' ' || v_name || ' ' || to_char(v_hired, 'YYYY-MM-DD'));\n"
               "  end loop;\n"
               "  dbms_output.put_line('rows ' || dbms_sql.last_row_count);\n"
               "  dbms_sql.close_cursor(c);\n"
               "  dbms_output.put_line(case when c is null and not dbms_sql.is_open(c) then 'closed' end);\n"
               "end;"
            << "3 Cy |4 Di 2022-03-03|5 Ed 2023-04-04|rows 3|closed";
        QTest::newRow("describe_columns gives Oracle's type codes and sizes")
            << "declare c integer := dbms_sql.open_cursor; cnt integer; d dbms_sql.desc_tab; r dbms_sql.desc_rec;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select id, name, hired, pay, id * 2 twice from staff', dbms_sql.native);\n"
               "  dbms_sql.describe_columns(c, cnt, d);\n"
               "  dbms_output.put_line(cnt);\n"
               "  for i in 1 .. cnt loop\n"
               "    r := d(i);\n"
               "    dbms_output.put_line(r.col_name || ' ' || r.col_type || ' ' || r.col_max_len || ' ' || r.col_precision\n"
               "      || ' ' || r.col_scale || ' ' || r.col_name_len || ' ' || case when r.col_null_ok then 'Y' else 'N' end);\n"
               "  end loop;\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "5|ID 2 22 5 0 2 N|NAME 1 20 0 0 4 Y|HIRED 12 7 0 0 5 Y|PAY 2 22 8 2 3 Y|TWICE 2 22 0 -127 5 Y";
        QTest::newRow("describe_columns2 and 3 take long names")
            << "declare c integer := dbms_sql.open_cursor; cnt integer; d2 dbms_sql.desc_tab2; d3 dbms_sql.desc_tab3;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select 1 as \"' || rpad('A', 100, 'B') || '\" from dual', dbms_sql.native);\n"
               "  dbms_sql.describe_columns2(c, cnt, d2);\n"
               "  dbms_output.put_line(cnt || ' ' || d2(1).col_name_len || ' ' || d2(1).col_type);\n"
               "  dbms_sql.describe_columns3(c, cnt, d3);\n"
               "  dbms_output.put_line(length(d3(1).col_name) || ' ' || nvl(d3(1).col_type_name, '-'));\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "1 100 2|100 -";
        QTest::newRow("define_array fetches in batches appended to the table")
            << "declare c integer := dbms_sql.open_cursor; n integer; ids dbms_sql.number_table; names dbms_sql.varchar2_table;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select id, name from staff order by id', dbms_sql.native);\n"
               "  dbms_sql.define_array(c, 1, ids, 2, 10);\n"
               "  dbms_sql.define_array(c, 2, names, 2, 1);\n"
               "  n := dbms_sql.execute(c);\n"
               "  loop\n"
               "    n := dbms_sql.fetch_rows(c);\n"
               "    dbms_output.put_line('fetched ' || n);\n"
               "    dbms_sql.column_value(c, 1, ids);\n"
               "    dbms_sql.column_value(c, 2, names);\n"
               "    exit when n < 2;\n"
               "  end loop;\n"
               "  dbms_output.put_line(ids.count || ' ' || ids.first || '..' || ids.last || ' ' || ids(14) || ' ' || names(5));\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "fetched 2|fetched 2|fetched 1|5 10..14 5 Ed";
        QTest::newRow("bind_array runs the DML once per element")
            << "declare c integer := dbms_sql.open_cursor; n integer; ids dbms_sql.number_table; names dbms_sql.varchar2_table;\n"
               "begin\n"
               "  ids(1) := 10; ids(2) := 11; ids(3) := 12;\n"
               "  names(1) := 'X'; names(2) := 'Y'; names(3) := 'Z';\n"
               "  dbms_sql.parse(c, 'insert into staff (id, name) values (:id, :name)', dbms_sql.native);\n"
               "  dbms_sql.bind_array(c, 'id', ids);\n"
               "  dbms_sql.bind_array(c, 'name', names);\n"
               "  dbms_output.put_line(dbms_sql.execute(c));\n"
               "  dbms_sql.bind_array(c, 'id', ids, 2, 3);\n"
               "  dbms_sql.bind_array(c, 'name', names, 2, 3);\n"
               "  dbms_output.put_line(dbms_sql.execute(c));\n"
               "  dbms_sql.close_cursor(c);\n"
               "  for r in (select name, count(*) n from staff where id >= 10 group by name order by name) loop\n"
               "    dbms_output.put_line(r.name || r.n);\n"
               "  end loop;\n"
               "end;"
            << "3|2|X1|Y2|Z2";
        QTest::newRow("returning into and a block's out binds through variable_value")
            << "declare c integer := dbms_sql.open_cursor; n integer; v varchar2(20); total number; tab dbms_sql.number_table;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'update staff set pay = pay + 1 where id = :id returning name into :nm', dbms_sql.native);\n"
               "  dbms_sql.bind_variable(c, 'id', 2);\n"
               "  dbms_sql.bind_variable(c, 'nm', v, 20);\n"
               "  n := dbms_sql.execute(c);\n"
               "  dbms_sql.variable_value(c, 'nm', v);\n"
               "  dbms_output.put_line(n || ' ' || v);\n"
               "  dbms_sql.parse(c, 'update staff set pay = pay + 1 where id <= 2 returning id into :ids', dbms_sql.native);\n"
               "  dbms_sql.bind_array(c, 'ids', tab);\n"
               "  n := dbms_sql.execute(c);\n"
               "  dbms_sql.variable_value(c, 'ids', tab);\n"
               "  dbms_output.put_line(n || ' ' || tab.count || ' ' || (tab(1) + tab(2)));\n"
               "  dbms_sql.parse(c, 'begin :total := :a + :b; :msg := ''sum''; end;', dbms_sql.native);\n"
               "  dbms_sql.bind_variable(c, 'total', total);\n"
               "  dbms_sql.bind_variable(c, 'a', 40);\n"
               "  dbms_sql.bind_variable(c, 'b', 2);\n"
               "  dbms_sql.bind_variable(c, 'msg', v, 20);\n"
               "  n := dbms_sql.execute(c);\n"
               "  dbms_sql.variable_value(c, 'total', total);\n"
               "  dbms_sql.variable_value(c, 'msg', v);\n"
               "  dbms_output.put_line(v || ' ' || total);\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "1 Bob|2 2 3|sum 42";
        QTest::newRow("DDL runs at PARSE")
            << "declare c integer := dbms_sql.open_cursor; n integer;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'create table made_at_parse (a number)', dbms_sql.native);\n"
               "  dbms_sql.close_cursor(c);\n"
               "  execute immediate 'select count(*) from user_tables where table_name = ''MADE_AT_PARSE''' into n;\n"
               "  dbms_output.put_line(n);\n"
               "end;"
            << "1";
        QTest::newRow("execute_and_fetch with exact and a statement in a VARCHAR2A")
            << "declare c integer := dbms_sql.open_cursor; n integer; v varchar2(20); s dbms_sql.varchar2a;\n"
               "begin\n"
               "  s(1) := 'select name'; s(2) := 'from staff'; s(3) := 'where id = 4';\n"
               "  dbms_sql.parse(c, s, 1, 3, true, dbms_sql.native);\n"
               "  dbms_sql.define_column(c, 1, v, 20);\n"
               "  n := dbms_sql.execute_and_fetch(c, true);\n"
               "  dbms_sql.column_value(c, 1, v);\n"
               "  dbms_output.put_line(n || ' ' || v || ' ' || dbms_sql.last_sql_function_code);\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "1 Di 3";
        QTest::newRow("to_refcursor and to_cursor_number")
            << "declare c integer := dbms_sql.open_cursor; n integer; rc sys_refcursor; v varchar2(20); id number;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select name from staff where id < :x order by id', dbms_sql.native);\n"
               "  dbms_sql.bind_variable(c, 'x', 3);\n"
               "  n := dbms_sql.execute(c);\n"
               "  rc := dbms_sql.to_refcursor(c);\n"
               "  dbms_output.put_line(case when dbms_sql.is_open(c) then 'still' else 'handed over' end);\n"
               "  loop fetch rc into v; exit when rc%notfound; dbms_output.put_line(v); end loop;\n"
               "  close rc;\n"
               "  open rc for select id from staff where id > 3 order by id;\n"
               "  c := dbms_sql.to_cursor_number(rc);\n"
               "  dbms_output.put_line(case when rc%isopen then 'open' else 'given up' end);\n"
               "  dbms_sql.define_column(c, 1, id);\n"
               "  while dbms_sql.fetch_rows(c) > 0 loop dbms_sql.column_value(c, 1, id); dbms_output.put_line(id); end loop;\n"
               "  dbms_sql.close_cursor(c);\n"
               "end;"
            << "handed over|Ada|Bob|given up|4|5";
        QTest::newRow("values land in record fields and collection elements")
            << "declare c integer := dbms_sql.open_cursor; n integer; r staff%rowtype; names dbms_sql.varchar2_table;\n"
               "  cnt integer; d dbms_sql.desc_tab;\n"
               "begin\n"
               "  dbms_sql.parse(c, 'select id, name from staff where id <= 2 order by id', dbms_sql.native);\n"
               "  dbms_sql.define_column(c, 1, r.id);\n"
               "  dbms_sql.define_column(c, 2, r.name, 20);\n"
               "  n := dbms_sql.execute(c);\n"
               "  while dbms_sql.fetch_rows(c) > 0 loop\n"
               "    dbms_sql.column_value(c, 1, r.id);\n"
               "    dbms_sql.column_value(c, 2, names(r.id));\n"
               "  end loop;\n"
               "  dbms_sql.close_cursor(c);\n"
               "  split_name('Ada Lovelace', r.name, names(3));\n"
               "  dbms_output.put_line(r.id || ' ' || names(1) || ' ' || names(2) || ' ' || r.name || ' ' || names(3));\n"
               "end;"
            << "2 Ada Bob Ada Lovelace";
    }

    void routines()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStaff(*demo);
        QCOMPARE(RunAll(*demo, {"create or replace procedure split_name(p_full varchar2, p_first out varchar2, p_last out varchar2) is\n"
                                "begin\n"
                                "  p_first := substr(p_full, 1, instr(p_full, ' ') - 1);\n"
                                "  p_last := substr(p_full, instr(p_full, ' ') + 1);\n"
                                "end;"}),
                 0);
        QCOMPARE(BlockOutput(*demo, block), output);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");
        const QString open = "declare c integer := dbms_sql.open_cursor; n integer; v varchar2(100);\nbegin\n";
        const QString handler = "exception when others then dbms_output.put_line(sqlcode);\nend;";
        QTest::newRow("column_value of a column not defined: ORA-01007")
            << open + "  dbms_sql.parse(c, 'select name from staff', 1); n := dbms_sql.execute(c);\n"
                      "  n := dbms_sql.fetch_rows(c); dbms_sql.column_value(c, 1, v);\n" + handler
            << "-1007";
        QTest::newRow("define_column beyond the select list: ORA-01007")
            << open + "  dbms_sql.parse(c, 'select name from staff', 1); dbms_sql.define_column(c, 2, v, 10);\n" + handler
            << "-1007";
        QTest::newRow("bind of a name the statement lacks: ORA-01006")
            << open + "  dbms_sql.parse(c, 'select name from staff where id = :id', 1); dbms_sql.bind_variable(c, 'nid', 1);\n" + handler
            << "-1006";
        QTest::newRow("execute with a bind missing: ORA-01008")
            << open + "  dbms_sql.parse(c, 'select name from staff where id = :id', 1); n := dbms_sql.execute(c);\n" + handler
            << "-1008";
        QTest::newRow("execute before parse: ORA-01003")
            << open + "  n := dbms_sql.execute(c);\n" + handler << "-1003";
        QTest::newRow("fetch after the last row: ORA-01002")
            << open + "  dbms_sql.parse(c, 'select name from staff where 1 = 0', 1); n := dbms_sql.execute(c);\n"
                      "  n := dbms_sql.fetch_rows(c); dbms_output.put_line(n); n := dbms_sql.fetch_rows(c);\n" + handler
            << "0|-1002";
        QTest::newRow("parse error keeps its position")
            << open + "  dbms_sql.parse(c, 'select nosuch from staff', 1);\n"
                      "exception when others then dbms_output.put_line(sqlcode || ' at ' || dbms_sql.last_error_position);\nend;"
            << "-904 at 7";
        QTest::newRow("missing table at parse: ORA-00942")
            << open + "  dbms_sql.parse(c, 'select * from nosuch', 1);\n" + handler << "-942";
        QTest::newRow("exact fetch of no row: ORA-01403")
            << open + "  dbms_sql.parse(c, 'select name from staff where id = 99', 1); n := dbms_sql.execute_and_fetch(c, true);\n" + handler
            << "100";
        QTest::newRow("exact fetch of many rows: ORA-01422")
            << open + "  dbms_sql.parse(c, 'select name from staff', 1); n := dbms_sql.execute_and_fetch(c, true);\n" + handler
            << "-1422";
        QTest::newRow("a number that is no cursor: ORA-29471, and DBMS_SQL stays refused")
            << open + "  begin n := dbms_sql.execute(c + 1); exception when others then dbms_output.put_line(sqlcode); end;\n"
                      "  n := dbms_sql.open_cursor;\n" + handler
            << "-29471|-29471";
        QTest::newRow("a closed cursor: ORA-29471")
            << open + "  n := c; dbms_sql.close_cursor(c); dbms_sql.parse(n, 'select 1 from dual', 1);\n" + handler << "-29471";
        QTest::newRow("security level outside 0 to 2: ORA-29472")
            << open + "  n := dbms_sql.open_cursor(5);\n" + handler << "-29472";
        QTest::newRow("no implicit result left: ORA-01403")
            << "declare c integer := dbms_sql.open_cursor; n integer; rc sys_refcursor;\nbegin\n"
               "  dbms_sql.parse(c, 'begin null; end;', 1); n := dbms_sql.execute(c); dbms_sql.get_next_result(c, rc);\n" + handler
            << "100";
        QTest::newRow("return_result of a closed cursor: ORA-01001")
            << "declare rc sys_refcursor;\nbegin\n  dbms_sql.return_result(rc);\n" + handler << "-1001";
        QTest::newRow("inconsistent_type is the package's exception for ORA-06562")
            << "begin raise dbms_sql.inconsistent_type;\nexception when dbms_sql.inconsistent_type then dbms_output.put_line(sqlcode);\nend;"
            << "-6562";
    }

    void errors()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStaff(*demo);
        QCOMPARE(BlockOutput(*demo, block), output);
    }

    // RETURN_RESULT hands cursors to the client of the outermost call, in order, or to the
    // DBMS_SQL cursor that ran the block (GET_NEXT_RESULT).
    void implicit_results_reach_the_caller()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildStaff(*demo);
        QCOMPARE(RunAll(*demo, {"create or replace procedure two_results is\n"
                                "  rc sys_refcursor; c integer := dbms_sql.open_cursor; n integer;\n"
                                "begin\n"
                                "  open rc for select id, name from staff where id <= 2 order by id;\n"
                                "  dbms_sql.return_result(rc);\n"
                                "  dbms_sql.parse(c, 'select count(*) from staff', dbms_sql.native);\n"
                                "  n := dbms_sql.execute(c);\n"
                                "  dbms_sql.return_result(c);\n"
                                "end;"}),
                 0);
        for (const QString &call : {QStringLiteral("begin two_results; end;"), QStringLiteral("call two_results()")}) {
            auto stmt = demo->Prepare(call);
            stmt->Execute();
            QStringList got;
            while (std::shared_ptr<TStatement> result = stmt->NextResult()) {
                QStringList rows;
                while (result->Next()) {
                    QStringList values;
                    for (const QVariant &v : result->Row()) {
                        values << ValueText(v);
                    }
                    rows << values.join(QLatin1Char(','));
                }
                got << result->Columns().front().Name + ":" + rows.join(QLatin1Char(';'));
            }
            QCOMPARE(got, (QStringList{"ID:1,Ada;2,Bob", "COUNT(*):5"}));
            // a new run drops what was not taken
            stmt->Execute();
            stmt->Execute();
            QVERIFY(stmt->NextResult());
            QVERIFY(stmt->NextResult());
            QVERIFY(!stmt->NextResult());
        }
        QCOMPARE(BlockOutput(*demo,
                             "declare c integer := dbms_sql.open_cursor; n integer; rc sys_refcursor; c2 integer;\n"
                             "  id number; name varchar2(20);\n"
                             "begin\n"
                             "  dbms_sql.parse(c, 'begin two_results; end;', dbms_sql.native);\n"
                             "  n := dbms_sql.execute(c);\n"
                             "  dbms_sql.get_next_result(c, rc);\n"
                             "  loop fetch rc into id, name; exit when rc%notfound; dbms_output.put_line(id || name); end loop;\n"
                             "  dbms_sql.get_next_result(c, c2);\n"
                             "  dbms_sql.define_column(c2, 1, n);\n"
                             "  n := dbms_sql.fetch_rows(c2);\n"
                             "  dbms_sql.column_value(c2, 1, n);\n"
                             "  dbms_output.put_line('count ' || n);\n"
                             "  dbms_sql.close_cursor(c2);\n"
                             "  begin dbms_sql.get_next_result(c, rc);\n"
                             "  exception when no_data_found then dbms_output.put_line('no more'); end;\n"
                             "  dbms_sql.close_cursor(c);\n"
                             "end;"),
                 QStringLiteral("1Ada|2Bob|count 5|no more"));
        // nothing reached the client of that block
        auto stmt = demo->Prepare(QStringLiteral("declare c integer := dbms_sql.open_cursor; n integer;\n"
                                                 "begin dbms_sql.parse(c, 'begin two_results; end;', 1); n := dbms_sql.execute(c); end;"));
        stmt->Execute();
        QVERIFY(!stmt->NextResult());
    }
};

BRENVO_TEST(tst_DbmsSql)
#include "tst_DbmsSql.moc"
