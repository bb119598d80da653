#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// Pay roll rows with the computed columns an HR schema keeps beside them: a total, a name for
// searching, a band and the year of hire, one with a declared type and one without.
const QStringList kPayroll = {
    "create table pay (id number(4) constraint pay_pk primary key, ename varchar2(10) not null, sal number(7,2), "
    "comm number(7,2), deptno number(2), hired date, "
    "total_pay as (sal + nvl(comm, 0)), "
    "ename_up varchar2(12) generated always as (upper(ename)) virtual, "
    "band number(1) as (trunc(sal / 1000)), "
    "hire_year generated always as (extract(year from hired)))",
    "insert into pay (id, ename, sal, comm, deptno, hired) values (1, 'smith', 800, null, 20, date '1980-12-17')",
    "insert into pay (id, ename, sal, comm, deptno, hired) values (2, 'allen', 1600, 300, 30, date '1981-02-20')",
    "insert into pay (id, ename, sal, comm, deptno, hired) values (3, 'ward', 1250, 500, 30, date '1981-02-22')",
    "insert into pay (id, ename, sal, comm, deptno, hired) values (4, 'king', 5000, null, 10, date '1981-11-17')",
    "create view pay_v as select id, ename_up, total_pay from pay where band >= 1",
    "commit"};

std::unique_ptr<TSession> PayrollSession()
{
    auto s = DemoSession(TDatabase::OpenMemory());
    if (RunAll(*s, kPayroll) != 0) {
        return nullptr;
    }
    return s;
}

int ErrorOf(TSession &session, const QString &sql, QString *message = nullptr)
{
    return RunAll(session, {sql}, nullptr, message);
}

} // namespace

class tst_VirtualColumns : public QObject {
    Q_OBJECT
private slots:
    // The value is computed from the row wherever the column is read.
    void reads_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("select list") << "select id, total_pay, ename_up, band, hire_year from pay order by id"
                                     << "1|800|SMITH|0|1980\n2|1900|ALLEN|1|1981\n3|1750|WARD|1|1981\n4|5000|KING|5|1981";
        QTest::newRow("star") << "select * from pay where id = 2" << "2|allen|1600|300|30|1981-02-20 00:00:00|1900|ALLEN|1|1981";
        QTest::newRow("where") << "select id from pay where total_pay > 1700 and ename_up like '%L%' order by id" << "2";
        QTest::newRow("order by") << "select ename_up from pay order by total_pay desc, id" << "KING\nALLEN\nWARD\nSMITH";
        QTest::newRow("group by") << "select band, count(*), sum(total_pay) from pay group by band order by band"
                                  << "0|1|800\n1|2|3650\n5|1|5000";
        QTest::newRow("join") << "select d.dname, p.ename_up from pay p join dept d on d.deptno = p.deptno "
                                 "where p.band = 1 order by p.id"
                              << "SALES|ALLEN\nSALES|WARD";
        QTest::newRow("join on virtual") << "select count(*) from pay a, pay b where a.band = b.band and a.id < b.id" << "1";
        QTest::newRow("view") << "select * from pay_v order by id" << "2|ALLEN|1900\n3|WARD|1750\n4|KING|5000";
        QTest::newRow("subquery") << "select ename from pay where total_pay = (select max(total_pay) from pay)" << "king";
        QTest::newRow("distinct") << "select distinct hire_year from pay order by 1" << "1980\n1981";
        QTest::newRow("analytic") << "select id, rank() over (order by total_pay desc) from pay order by id" << "1|4\n2|2\n3|3\n4|1";
    }
    void reads()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(QueryText(*s, query), expected);
    }

    // Changing the stored columns changes what the virtual ones read; the declared type applies.
    void follows_the_row_and_its_type()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"update pay set comm = 100, ename = 'smythe' where id = 1"}), 0);
        QCOMPARE(QueryText(*s, "select total_pay, ename_up from pay where id = 1"), QStringLiteral("900|SMYTHE"));
        // What the query describes: the declared type, or the expression's.
        auto stmt = s->Prepare(QStringLiteral("select ename_up, band, total_pay, hire_year from pay"));
        const std::vector<TColumnInfo> &cols = stmt->Columns();
        QCOMPARE(int(cols.size()), 4);
        QCOMPARE(cols[0].TypeName, QStringLiteral("VARCHAR2"));
        QCOMPARE(cols[0].CharLength, 12);
        QCOMPARE(cols[1].TypeName, QStringLiteral("NUMBER"));
        QCOMPARE(cols[1].Precision, 1);
        QCOMPARE(cols[2].TypeName, QStringLiteral("NUMBER"));
        QCOMPARE(cols[3].TypeName, QStringLiteral("NUMBER"));
        // A declared type rounds and limits the computed value as it would a stored one.
        QCOMPARE(RunAll(*s, {"create table r (x number, half number(5,1) as (x / 3), code varchar2(3) as ('N' || x))",
                             "insert into r (x) values (10)"}),
                 0);
        QCOMPARE(QueryText(*s, "select half, code from r"), QStringLiteral("3.3|N10"));
        QCOMPARE(RunAll(*s, {"update r set x = 99"}), 0);
        QCOMPARE(QueryText(*s, "select half, code from r"), QStringLiteral("33|N99"));
        // A row whose computed value does not fit its type is refused when it is written.
        QCOMPARE(ErrorOf(*s, "update r set x = 1000"), 12899);
        QCOMPARE(QueryText(*s, "select x from r"), QStringLiteral("99"));
    }

    // A virtual column is never written; DEFAULT in the table's own column list leaves it be.
    void writes_refused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("insert named") << "insert into pay (id, ename, total_pay) values (9, 'x', 1)" << 54013;
        QTest::newRow("insert all columns") << "insert into pay values (9, 'x', 1, 1, 10, sysdate, 2, 'X', 0, 2000)" << 54013;
        QTest::newRow("insert all, defaults") << "insert into pay values (9, 'x', 1, 1, 10, sysdate, default, default, default, default)" << 0;
        QTest::newRow("insert too few") << "insert into pay values (9, 'x', 1, 1, 10, sysdate)" << 947;
        QTest::newRow("insert select") << "insert into pay select * from pay" << 54013;
        QTest::newRow("update") << "update pay set band = 2 where id = 1" << 54017;
        QTest::newRow("update row form") << "update pay set (sal, band) = (select 1, 2 from dual) where id = 1" << 54017;
        QTest::newRow("merge insert") << "merge into pay p using (select 9 id from dual) s on (p.id = s.id) "
                                         "when not matched then insert (id, ename, band) values (s.id, 'x', 1)"
                                      << 54013;
        QTest::newRow("merge update") << "merge into pay p using (select 1 id from dual) s on (p.id = s.id) "
                                         "when matched then update set p.total_pay = 1"
                                      << 54017;
        QTest::newRow("multi-table insert") << "insert all into pay (id, ename, band) values (9, 'x', 1) select * from dual" << 54013;
        QTest::newRow("through a view") << "update pay_v set total_pay = 1" << 54017;
    }
    void writes_refused()
    {
        QFETCH(QString, sql);
        QFETCH(int, error);
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(ErrorOf(*s, sql), error);
        if (error == 0) {
            QCOMPARE(QueryText(*s, "select total_pay, ename_up, band from pay where id = 9"), QStringLiteral("2|X|0"));
        } else {
            QCOMPARE(QueryText(*s, "select count(*) from pay"), QStringLiteral("4"));
        }
    }

    // Oracle's errors for expressions a virtual column may not have; nothing is left behind.
    void invalid_definitions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("names a virtual column") << "create table bad (a number, b as (a + 1), c as (b * 2))" << 54012;
        QTest::newRow("unknown column") << "create table bad (a number, b as (zz + 1))" << 54001;
        QTest::newRow("sysdate") << "create table bad (a date, b as (sysdate - a))" << 54002;
        QTest::newRow("sys_guid") << "create table bad (a number, b as (sys_guid()))" << 54002;
        QTest::newRow("dbms_random") << "create table bad (a number, b as (a + dbms_random.value))" << 54002;
        QTest::newRow("rownum") << "create table bad (a number, b as (a + rownum))" << 54002;
        QTest::newRow("subquery") << "create table bad (a number, b as ((select max(deptno) from dept) + a))" << 54016;
        QTest::newRow("aggregate") << "create table bad (a number, b as (sum(a)))" << 54016;
        QTest::newRow("bind") << "create table bad (a number, b as (a + :x))" << 54016;
        QTest::newRow("declared clob") << "create table bad (a varchar2(10), b clob as (a))" << 54003;
        QTest::newRow("type the value cannot take") << "create table bad (a number, b date as (a + 1))" << 932;
        QTest::newRow("clob result") << "create table bad (a varchar2(10), b as (to_clob(a)))" << 54004;
        QTest::newRow("temporary table") << "create global temporary table bad (a number, b as (a + 1))" << 54010;
        QTest::newRow("add to temporary table") << "alter table gtt add (b as (a + 1))" << 54010;
        QTest::newRow("add naming a virtual column") << "alter table pay add (x as (band + 1))" << 54012;
        QTest::newRow("modify a stored column") << "alter table pay modify (sal as (comm + 1))" << 54016;
        QTest::newRow("drop a column in use") << "alter table pay drop column comm" << 54031;
        // A value computed from other columns is a virtual column, never a DEFAULT.
        QTest::newRow("default names a column") << "create table bad (a number, b number default a + 1)" << 984;
        QTest::newRow("default names a quoted column") << "create table bad (\"a\" number, b number default \"a\")" << 984;
        QTest::newRow("added column's default names a column") << "alter table pay add (x number default sal)" << 984;
        QTest::newRow("modified default names a column") << "alter table pay modify (comm default sal * 0.1)" << 984;
    }
    void invalid_definitions()
    {
        QFETCH(QString, sql);
        QFETCH(int, error);
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"create global temporary table gtt (a number)"}), 0);
        QCOMPARE(ErrorOf(*s, sql), error);
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_name = 'BAD'"), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_cols where table_name in ('PAY', 'GTT')"), QStringLiteral("11"));
        QCOMPARE(QueryText(*s, "select sum(total_pay) from pay"), QStringLiteral("9450"));
    }

    // The dictionary marks them and keeps the expression; GET_DDL writes them back.
    void dictionary()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(QueryText(*s, "select column_name, virtual_column, data_default, segment_column_id from user_tab_cols "
                               "where table_name = 'PAY' and column_id >= 6 order by column_id"),
                 QStringLiteral("HIRED|NO||6\nTOTAL_PAY|YES|sal + nvl(comm, 0)|\nENAME_UP|YES|upper(ename)|\n"
                                "BAND|YES|trunc(sal / 1000)|\nHIRE_YEAR|YES|extract(year from hired)|"));
        QCOMPARE(QueryText(*s, "select data_type, data_length, data_precision from user_tab_columns "
                               "where table_name = 'PAY' and column_name in ('ENAME_UP', 'BAND') order by column_id"),
                 QStringLiteral("VARCHAR2|12|\nNUMBER|22|1"));
        QCOMPARE(QueryText(*s, "select insertable, updatable from user_updatable_columns "
                               "where table_name = 'PAY' and column_name in ('SAL', 'BAND') order by column_name"),
                 QStringLiteral("NO|NO\nYES|YES"));
        const QString ddl = QueryText(*s, "select dbms_metadata.get_ddl('TABLE', 'PAY') from dual");
        QVERIFY2(ddl.contains(QLatin1String("\"ENAME_UP\" VARCHAR2(12) GENERATED ALWAYS AS (upper(ename)) VIRTUAL")), qPrintable(ddl));
        QVERIFY2(ddl.contains(QLatin1String("\"TOTAL_PAY\" NUMBER GENERATED ALWAYS AS (sal + nvl(comm, 0)) VIRTUAL")), qPrintable(ddl));
        // The DDL it writes makes the same table again.
        QCOMPARE(RunAll(*s, {"drop view pay_v", "drop table pay purge"}), 0);
        QCOMPARE(ErrorOf(*s, ddl.trimmed()), 0);
        QCOMPARE(RunAll(*s, {"insert into pay (id, ename, sal) values (1, 'blake', 2850)"}), 0);
        QCOMPARE(QueryText(*s, "select ename_up, band, total_pay from pay"), QStringLiteral("BLAKE|2|2850"));
    }

    // ALTER TABLE adds and redefines them; rebuilds of the table keep them computed.
    void alter_table()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"alter table pay add (annual as (sal * 12), first_letter varchar2(1) as (substr(ename, 1, 1)))"}), 0);
        QCOMPARE(QueryText(*s, "select annual, first_letter from pay where id = 3"), QStringLiteral("15000|w"));
        QCOMPARE(RunAll(*s, {"alter table pay modify (annual as (sal * 13))"}), 0);
        QCOMPARE(QueryText(*s, "select annual from pay where id = 3"), QStringLiteral("16250"));
        QCOMPARE(QueryText(*s, "select data_default from user_tab_cols where table_name = 'PAY' and column_name = 'ANNUAL'"),
                 QStringLiteral("sal * 13"));
        // A type the computed values do not fit is refused, and the table stays as it was.
        QCOMPARE(ErrorOf(*s, "alter table pay modify (ename_up varchar2(3))"), 12899);
        QCOMPARE(QueryText(*s, "select max(ename_up), max(data_length) from pay, user_tab_cols "
                               "where table_name = 'PAY' and column_name = 'ENAME_UP'"),
                 QStringLiteral("WARD|12"));
        QCOMPARE(RunAll(*s, {"alter table pay modify (ename_up varchar2(20))"}), 0);
        QCOMPARE(QueryText(*s, "select data_length from user_tab_cols where table_name = 'PAY' and column_name = 'ENAME_UP'"),
                 QStringLiteral("20"));
        // Rebuilds: a new constraint, a dropped column, a renamed one, a retyped one.
        QCOMPARE(RunAll(*s, {"alter table pay add constraint pay_total_ck check (total_pay < 6000)",
                             "alter table pay add (spare number)", "alter table pay drop column spare",
                             "alter table pay rename column deptno to dept_no", "alter table pay modify (sal number(8,2))"}),
                 0);
        QCOMPARE(QueryText(*s, "select id, total_pay, ename_up, band, annual from pay order by id"),
                 QStringLiteral("1|800|SMITH|0|10400\n2|1900|ALLEN|1|20800\n3|1750|WARD|1|16250\n4|5000|KING|5|65000"));
        // A renamed column is named anew in the expressions that use it, which stay usable.
        QCOMPARE(RunAll(*s, {"alter table pay rename column comm to bonus", "alter table pay modify (total_pay number(8,1))"}), 0);
        QCOMPARE(QueryText(*s, "select data_default from user_tab_cols where table_name = 'PAY' and column_name = 'TOTAL_PAY'"),
                 QStringLiteral("sal + nvl(\"BONUS\", 0)"));
        QCOMPARE(QueryText(*s, "select total_pay from pay where id = 2"), QStringLiteral("1900"));
        QCOMPARE(ErrorOf(*s, "alter table pay drop column bonus"), 54031);
        QCOMPARE(ErrorOf(*s, "update pay set sal = 7000 where id = 4"), 2290);
        QCOMPARE(RunAll(*s, {"update pay set sal = 5500 where id = 4"}), 0);
        QCOMPARE(QueryText(*s, "select total_pay, band from pay where id = 4"), QStringLiteral("5500|5"));
        // A file database reads them back after it is opened again.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vc.db"));
        {
            auto db = TDatabase::OpenFile(path);
            auto f = DemoSession(db);
            QCOMPARE(RunAll(*f, {"create table fv (a number, b as (a * 2))", "insert into fv (a) values (21)", "commit"}), 0);
        }
        auto f = DemoSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*f, "select b from fv"), QStringLiteral("42"));
    }

    // Constraints and indexes on virtual columns hold on the computed value; the index is used.
    void constraints_and_indexes()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"create table acct (id number, code varchar2(10), "
                             "code_key varchar2(10) as (upper(trim(code))) constraint acct_code_uk unique, "
                             "len as (length(code)) constraint acct_len_ck check (len <= 6) not null)",
                             "insert into acct (id, code) values (1, ' ab ')"}),
                 0);
        QString message;
        QCOMPARE(ErrorOf(*s, "insert into acct (id, code) values (2, 'AB')", &message), 1);
        QVERIFY2(message.contains(QLatin1String("ACCT_CODE_UK")), qPrintable(message));
        QCOMPARE(ErrorOf(*s, "insert into acct (id, code) values (3, 'abcdefg')", &message), 2290);
        QVERIFY2(message.contains(QLatin1String("ACCT_LEN_CK")), qPrintable(message));
        QCOMPARE(ErrorOf(*s, "insert into acct (id) values (4)"), 1400);
        // A primary key on a virtual column, and a foreign key naming it.
        QCOMPARE(RunAll(*s, {"create table item (n number(5), k number(6) as (n * 10) primary key)",
                             "create table item_use (k number(6) references item)", "insert into item (n) values (7)",
                             "insert into item_use values (70)"}),
                 0);
        QCOMPARE(ErrorOf(*s, "insert into item (n) values (7)"), 1);
        QCOMPARE(ErrorOf(*s, "insert into item_use values (71)"), 2291);
        QCOMPARE(ErrorOf(*s, "delete from item"), 2292);
        QCOMPARE(QueryText(*s, "select constraint_type, column_name from user_constraints join user_cons_columns "
                               "using (constraint_name) where user_constraints.table_name = 'ITEM'"),
                 QStringLiteral("P|K"));
        // An index on a virtual column serves a search on it.
        QCOMPARE(RunAll(*s, {"create index pay_ename_up_ix on pay (ename_up)",
                             "explain plan for select id from pay where ename_up = 'WARD'"}),
                 0);
        QCOMPARE(QueryText(*s, "select operation, options, object_name from plan_table where operation = 'INDEX'"),
                 QStringLiteral("INDEX|RANGE SCAN|PAY_ENAME_UP_IX"));
        QCOMPARE(QueryText(*s, "select index_type from user_indexes where index_name = 'PAY_ENAME_UP_IX'"),
                 QStringLiteral("FUNCTION-BASED NORMAL"));
        QCOMPARE(QueryText(*s, "select id from pay where ename_up = 'WARD'"), QStringLiteral("3"));
        QCOMPARE(ErrorOf(*s, "create unique index pay_band_ix on pay (band)"), 1452);
    }

    // PL/SQL reads them through %ROWTYPE and cursors; row triggers see the stored columns change.
    void plsql_and_triggers()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(BlockOutput(*s, "declare r pay%rowtype; begin select * into r from pay where id = 2; "
                                 "dbms_output.put_line(r.total_pay || ' ' || r.ename_up || ' ' || r.band); "
                                 "for c in (select ename_up, hire_year from pay where band = 1 order by id) loop "
                                 "dbms_output.put_line(c.ename_up || c.hire_year); end loop; end;"),
                 QStringLiteral("1900 ALLEN 1|ALLEN1981|WARD1981"));
        QCOMPARE(RunAll(*s, {"create or replace trigger pay_bi before insert or update on pay for each row "
                             "begin :new.comm := nvl(:new.comm, 0) + 1; end;",
                             "insert into pay (id, ename, sal) values (5, 'ford', 3000)",
                             "update pay set sal = 900 where id = 1"}),
                 0);
        QCOMPARE(QueryText(*s, "select id, total_pay from pay where id in (1, 5) order by id"), QStringLiteral("1|901\n5|3001"));
    }

    // A table may be partitioned on a virtual column: rows go where the computed key puts them.
    void partition_key()
    {
        auto s = PayrollSession();
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"create table orders (id number, amount number, size_class as (case when amount < 100 then 1 else 2 end)) "
                             "partition by list (size_class) (partition small values (1), partition large values (2))",
                             "insert into orders (id, amount) values (1, 50)", "insert into orders (id, amount) values (2, 500)",
                             "insert into orders partition (large) (id, amount) values (3, 700)"}),
                 0);
        QCOMPARE(QueryText(*s, "select id from orders partition (large) order by id"), QStringLiteral("2\n3"));
        // Rows named into a partition must compute to its key.
        QCOMPARE(ErrorOf(*s, "insert into orders partition (small) (id, amount) values (4, 500)"), 14401);
        QCOMPARE(ErrorOf(*s, "insert all into orders partition (small) (id, amount) values (4, 500) select * from dual"), 14401);
        QCOMPARE(ErrorOf(*s, "merge into orders partition (large) o using (select 4 id from dual) x on (o.id = x.id) "
                             "when not matched then insert (id, amount) values (x.id, 5)"),
                 14401);
        // A change of the columns it is computed from moves the row only with ROW MOVEMENT.
        QCOMPARE(ErrorOf(*s, "update orders set amount = 20 where id = 2"), 14402);
        QCOMPARE(RunAll(*s, {"update orders set amount = 70 where id = 1", "alter table orders enable row movement",
                             "update orders set amount = 20 where id = 2"}),
                 0);
        QCOMPARE(QueryText(*s, "select id, amount from orders partition (small) order by id"), QStringLiteral("1|70\n2|20"));
        QCOMPARE(QueryText(*s, "select id from orders partition (large)"), QStringLiteral("3"));
    }
};

BRENVO_TEST(tst_VirtualColumns)
#include "tst_VirtualColumns.moc"
