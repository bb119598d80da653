// Oracle query forms with their own evaluation order: grouping sets, FETCH ... PERCENT / WITH
// TIES, ROWNUM before ORDER BY, hierarchical queries over joins, interval literals, LISTAGG
// ordering, and ALTER SEQUENCE on a sequence in use.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

class tst_EngineQueryForms : public QObject {
    Q_OBJECT
private slots:
    void queries_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        const QStringList cycle{"create table node(id number, parent number)", "insert into node values (1, 3)",
                                "insert into node values (2, 1)", "insert into node values (3, 2)"};

        // GROUP BY ROLLUP / CUBE / GROUPING SETS
        QTest::newRow("rollup, subtotals after their rows") << none << "select deptno, count(*), sum(sal) from emp group by rollup(deptno)"
                                                             << "10|2|7850\n20|4|13375.75\n30|4|9500\n|10|30725.75";
        QTest::newRow("rollup of two columns with grouping flags")
            << none
            << "select deptno, job, count(*), grouping(deptno), grouping(job), grouping_id(deptno, job) from emp "
               "where deptno in (10, 20) group by rollup(deptno, job) order by deptno, job"
            << "10|CLERK|1|0|0|0\n10|PRESIDENT|1|0|0|0\n10||2|0|1|1\n20|ANALYST|1|0|0|0\n20|ENGINEER|2|0|0|0\n"
               "20|MANAGER|1|0|0|0\n20||4|0|1|1\n||6|1|1|3";
        QTest::newRow("cube") << none
                              << "select deptno, job, count(*) from emp where deptno = 10 group by cube(deptno, job) "
                                 "order by grouping_id(deptno, job), job"
                              << "10|CLERK|1\n10|PRESIDENT|1\n10||2\n|CLERK|1\n|PRESIDENT|1\n||2";
        QTest::newRow("group_id counts repeated grouping sets")
            << none << "select deptno, group_id(), count(*) from emp group by deptno, rollup(deptno) order by 2, 1"
            << "10|0|2\n20|0|4\n30|0|4\n10|1|2\n20|1|4\n30|1|4";
        QTest::newRow("group_id drops the repeats") << none
                                                     << "select count(*) from emp group by grouping sets (deptno, deptno, ()) "
                                                        "having group_id() = 0"
                                                     << "2\n4\n4\n10";
        QTest::newRow("grouping sets with having") << none
                                                   << "select deptno, job, count(*) from emp group by grouping sets ((deptno), (job), ()) "
                                                      "having count(*) > 2 order by 1, 2"
                                                   << "20||4\n30||4\n||10";
        QTest::newRow("plain column and rollup") << none << "select deptno, job, count(*) from emp where deptno = 30 group by deptno, rollup(job)"
                                                 << "30|CLERK|1\n30|MANAGER|1\n30|SALESMAN|2\n30||4";
        QTest::newRow("grouping column inside an expression")
            << none << "select nvl(to_char(deptno), 'ALL'), sum(sal) from emp group by rollup(deptno)"
            << "10|7850\n20|13375.75\n30|9500\nALL|30725.75";
        QTest::newRow("grouping in plain group by") << none << "select deptno, grouping(deptno) from emp where deptno = 10 group by deptno"
                                                    << "10|0";
        QTest::newRow("rollup of a composite column")
            << none << "select deptno, job, count(*) from emp where deptno = 10 group by rollup((deptno, job))"
            << "10|CLERK|1\n10|PRESIDENT|1\n||2";

        // FETCH FIRST n PERCENT / WITH TIES
        QTest::newRow("fetch percent") << none << "select ename from emp order by sal desc fetch first 20 percent rows only"
                                       << "HALVORSEN\nDUBOIS";
        QTest::newRow("fetch percent rounds up") << none << "select count(*) from (select empno from emp order by empno fetch first 11 percent rows only)"
                                                 << "2";
        QTest::newRow("offset and percent") << none << "select empno from emp order by empno offset 2 rows fetch first 30 percent rows only"
                                            << "7120\n7130\n7140";
        QTest::newRow("with ties") << none << "select deptno from emp order by deptno fetch first 1 row with ties" << "10\n10";
        QTest::newRow("with ties counts the whole tie") << none
                                                        << "select count(*) from (select empno from emp order by deptno fetch first 3 rows with ties)"
                                                        << "6";
        QTest::newRow("with ties ordered by alias") << none << "select job j, empno from emp order by j fetch first 2 rows with ties"
                                                    << "ANALYST|7130\nCLERK|7170\nCLERK|7190";

        // ROWNUM numbers the rows before ORDER BY and grouping
        QTest::newRow("rownum then order by") << none << "select ename from emp where rownum <= 3 order by sal"
                                              << "FERREIRA\nDUBOIS\nHALVORSEN";
        QTest::newRow("rownum then aggregate") << none << "select count(*), sum(sal) from emp where rownum <= 4" << "4|17650";
        QTest::newRow("rownum then group by") << none
                                              << "select deptno, count(*) from emp where rownum <= 5 group by deptno order by deptno"
                                              << "10|1\n20|3\n30|1";
        QTest::newRow("rownum then analytic") << none << "select ename, count(*) over () from emp where rownum < 3 order by ename desc"
                                              << "HALVORSEN|2\nDUBOIS|2";

        // CONNECT BY over joins, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE
        QTest::newRow("connect by over a join, filter after the hierarchy")
            << none
            << "select level, e.ename, d.dname from emp e, dept d where e.deptno = d.deptno and d.loc <> 'LYON' "
               "start with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename"
            << "1|HALVORSEN|FINANCE\n2|AUER|FINANCE\n2|FERREIRA|SALES\n3|COSTA|SALES\n3|NUNES|SALES\n3|SILVA|SALES";
        QTest::newRow("connect by over an ansi join")
            << none << "select count(*) from emp e join dept d on d.deptno = e.deptno start with e.empno = 7110 connect by prior e.empno = e.mgr"
            << "4";
        QTest::newRow("connect_by_isleaf") << none
                                           << "select ename, connect_by_isleaf from emp start with empno = 7120 "
                                              "connect by prior empno = mgr order siblings by ename"
                                           << "FERREIRA|0\nCOSTA|1\nNUNES|1\nSILVA|1";
        QTest::newRow("connect_by_isleaf with a level limit")
            << none << "select sum(connect_by_isleaf) from emp start with mgr is null connect by prior empno = mgr and level <= 2" << "3";
        QTest::newRow("connect_by_iscycle") << cycle
                                            << "select id, connect_by_iscycle from node start with id = 1 connect by nocycle prior id = parent"
                                            << "1|0\n2|0\n3|1";
        QTest::newRow("rownum in a hierarchical query")
            << none << "select ename from emp where rownum <= 2 start with mgr is null connect by prior empno = mgr order siblings by ename"
            << "HALVORSEN\nAUER";

        // INTERVAL literals and datetime arithmetic
        QTest::newRow("date plus day interval") << none
                                                << "select to_char(date '2024-01-31' + interval '1' day, 'YYYY-MM-DD') from dual"
                                                << "2024-02-01";
        QTest::newRow("date plus year to month") << none
                                                 << "select to_char(date '2024-01-15' + interval '2-3' year to month, 'YYYY-MM-DD') from dual"
                                                 << "2026-04-15";
        QTest::newRow("timestamp minus minutes") << none
                                                 << "select to_char(timestamp '2024-01-01 00:00:00' - interval '90' minute, 'YYYY-MM-DD HH24:MI') from dual"
                                                 << "2023-12-31 22:30";
        QTest::newRow("day to second with fraction")
            << none << "select to_char(timestamp '2024-01-01 00:00:00' + interval '4 5:12:10.222' day to second(3), 'DD HH24:MI:SS.FF3') from dual"
            << "05 05:12:10.222";
        QTest::newRow("negative hour to minute") << none
                                                 << "select to_char(date '2024-01-01' + interval '-1:30' hour to minute, 'YYYY-MM-DD HH24:MI') from dual"
                                                 << "2023-12-31 22:30";
        QTest::newRow("interval compared") << none << "select count(*) from dual where interval '36' hour > interval '1' day" << "1";
        QTest::newRow("interval with leading precision") << none
                                                         << "select to_char(date '2024-01-01' + interval '400' day(3), 'YYYY-MM-DD') from dual" << "2025-02-04";

        // LISTAGG ... WITHIN GROUP
        QTest::newRow("listagg ordered") << none << "select listagg(ename, ',') within group (order by sal) from emp where deptno = 10"
                                         << "AUER,HALVORSEN";
        QTest::newRow("listagg descending") << none
                                            << "select listagg(ename, ',') within group (order by ename desc) from emp where deptno = 20"
                                            << "MOREAU,LINDQVIST,DUBOIS,BERGER";
        QTest::newRow("listagg per group") << none
                                           << "select deptno, listagg(empno, '-') within group (order by empno desc) from emp "
                                              "where deptno > 10 group by deptno order by deptno"
                                           << "20|7180-7140-7130-7110\n30|7190-7160-7150-7120";
        QTest::newRow("listagg on overflow truncate")
            << none
            << "select substr(listagg(rpad('x', 100, 'x'), ',' on overflow truncate '~' without count) within group (order by 1), -3) "
               "from dual connect by level <= 50"
            << "x,~";
    }
    void queries()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto session = DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(RunAll(*session, setup, nullptr, &message), 0);
        try {
            QCOMPARE(QueryText(*session, query), expected);
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::newRow("grouping without group by") << "select grouping(deptno) from emp" << 30481;
        QTest::newRow("grouping of a non-grouped column") << "select grouping(sal) from emp group by rollup(deptno)" << 979;
        QTest::newRow("iscycle needs nocycle") << "select connect_by_iscycle from emp connect by prior empno = mgr" << 30930;
        QTest::newRow("isleaf outside a hierarchy") << "select connect_by_isleaf from emp" << 976;
        QTest::newRow("hour out of range") << "select interval '1 25' day to hour from dual" << 1850;
        QTest::newRow("leading precision too small") << "select interval '123' day from dual" << 1873;
        QTest::newRow("malformed interval") << "select interval '1:2' day from dual" << 1867;
        QTest::newRow("group_id without group by") << "select group_id() from emp" << 30481;
        QTest::newRow("distinct with ties") << "select distinct deptno from emp order by deptno fetch first 1 row with ties" << 3001;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {sql}), code);
    }

    void alter_sequence_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("code");
        // Each row: statements run in order; "?" runs s.nextval and appends the value.
        QTest::newRow("increment takes effect at once") << QStringList{"?", "?", "alter sequence s increment by 10", "?", "?"}
                                                        << "1,2,12,22" << 0;
        QTest::newRow("restart") << QStringList{"?", "?", "alter sequence s restart start with 100", "?"} << "1,2,100" << 0;
        QTest::newRow("restart at minvalue") << QStringList{"?", "?", "?", "alter sequence s restart", "?"} << "1,2,3,1" << 0;
        QTest::newRow("maxvalue stops the sequence") << QStringList{"?", "alter sequence s maxvalue 2", "?", "?"} << "1,2" << 8004;
        QTest::newRow("cycle") << QStringList{"?", "alter sequence s maxvalue 3 cycle nocache", "?", "?", "?"} << "1,2,3,1" << 0;
        QTest::newRow("maxvalue below current value") << QStringList{"?", "?", "?", "alter sequence s maxvalue 2"} << "1,2,3" << 4009;
        QTest::newRow("start with refused") << QStringList{"alter sequence s start with 5"} << "" << 2283;
        QTest::newRow("zero increment") << QStringList{"alter sequence s increment by 0"} << "" << 4002;
        QTest::newRow("cache then nocache") << QStringList{"?", "alter sequence s cache 5", "?", "alter sequence s nocache", "?"}
                                            << "1,2,3" << 0;
    }
    void alter_sequence()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, expected);
        QFETCH(int, code);
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {QStringLiteral("create sequence s")}), 0);
        QStringList values;
        int failure = 0;
        for (const QString &sql : statements) {
            try {
                if (sql == QLatin1String("?")) {
                    values << QueryText(*session, QStringLiteral("select s.nextval from dual"));
                } else {
                    session->Execute(sql);
                }
            } catch (const EEngineError &e) {
                failure = e.Code();
                break;
            }
        }
        QCOMPARE(values.join(QLatin1Char(',')), expected);
        QCOMPARE(failure, code);
    }

    // A sequence's bounds as Oracle keeps them (27 and 28 digits by default), shown by
    // USER_SEQUENCES and GET_DDL; NEXTVAL counts on to the end of the 64-bit range.
    void sequence_bounds_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<int>("nextvals");
        QTest::addColumn<QString>("values");
        QTest::newRow("descending by default")
            << QStringList{"create sequence s increment by -1"} << "-999999999999999999999999999|-1|-1|-1"
            << "MINVALUE -999999999999999999999999999 MAXVALUE -1 INCREMENT BY -1 START WITH -1 CACHE 20" << 3 << "-1,-2,-3";
        QTest::newRow("ascending by default")
            << QStringList{"create sequence s"} << "1|9999999999999999999999999999|1|1"
            << "MINVALUE 1 MAXVALUE 9999999999999999999999999999 INCREMENT BY 1 START WITH 1 CACHE 20" << 3 << "1,2,3";
        QTest::newRow("descending from a start")
            << QStringList{"create sequence s increment by -10 start with 100 maxvalue 1000"}
            << "-999999999999999999999999999|1000|-10|100"
            << "MINVALUE -999999999999999999999999999 MAXVALUE 1000 INCREMENT BY -10 START WITH 100" << 3 << "100,90,80";
        QTest::newRow("descending cycle") << QStringList{"create sequence s increment by -1 minvalue -2 maxvalue 0 cycle nocache"}
                                          << "-2|0|-1|0" << "MINVALUE -2 MAXVALUE 0 INCREMENT BY -1 START WITH 0 NOCACHE" << 4
                                          << "0,-1,-2,0";
        QTest::newRow("nominvalue of a descending sequence")
            << QStringList{"create sequence s increment by -1 minvalue -5 nocache", "alter sequence s nominvalue"}
            << "-999999999999999999999999999|-1|-1|-1" << "MINVALUE -999999999999999999999999999 MAXVALUE -1" << 2 << "-1,-2";
        QTest::newRow("descending to the end of 64 bits")
            << QStringList{"create sequence s increment by -1 start with -9223372036854775807 nocache"}
            << "-999999999999999999999999999|-1|-1|-9223372036854775807" << "START WITH -9223372036854775807" << 3
            << "-9223372036854775807,-9223372036854775808,ORA-08004";
        QTest::newRow("ascending to the end of 64 bits")
            << QStringList{"create sequence s start with 9223372036854775806"}
            << "1|9999999999999999999999999999|1|9223372036854775806" << "START WITH 9223372036854775806" << 3
            << "9223372036854775806,9223372036854775807,ORA-08004";
        QTest::newRow("a step past 64 bits with a cache")
            << QStringList{"create sequence s increment by 4000000000000000000"}
            << "1|9999999999999999999999999999|4000000000000000000|1" << "INCREMENT BY 4000000000000000000" << 4
            << "1,4000000000000000001,8000000000000000001,ORA-08004";
        QTest::newRow("minvalue above the default maxvalue")
            << QStringList{"create sequence s increment by -1 minvalue 5"} << "ORA-04004" << "" << 0 << "";
        QTest::newRow("start below minvalue") << QStringList{"create sequence s start with 0"} << "ORA-04006" << "" << 0 << "";
        QTest::newRow("start above maxvalue")
            << QStringList{"create sequence s increment by -1 start with 5"} << "ORA-04008" << "" << 0 << "";
        QTest::newRow("start beyond 64 bits")
            << QStringList{"create sequence s start with 10000000000000000000"} << "ORA-01426" << "" << 0 << "";
    }
    void sequence_bounds()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, dictionary);
        QFETCH(QString, ddl);
        QFETCH(int, nextvals);
        QFETCH(QString, values);
        auto session = DemoSession(TDatabase::OpenMemory());
        const QString failure = FirstError(*session, statements);
        if (!failure.isEmpty()) {
            QCOMPARE(failure, dictionary);
            QCOMPARE(QueryText(*session, QStringLiteral("select count(*) from user_sequences where sequence_name = 'S'")),
                     QStringLiteral("0"));
            return;
        }
        QCOMPARE(QueryText(*session, QStringLiteral("select to_char(min_value) || '|' || to_char(max_value) || '|' || "
                                                    "increment_by || '|' || last_number from user_sequences where sequence_name = 'S'")),
                 dictionary);
        const QString text = QueryText(*session, QStringLiteral("select dbms_metadata.get_ddl('SEQUENCE', 'S') from dual"));
        QVERIFY2(text.contains(ddl), qPrintable(text));
        QStringList taken;
        for (int i = 0; i < nextvals; ++i) {
            try {
                taken << QueryText(*session, QStringLiteral("select s.nextval from dual"));
            } catch (const EEngineError &e) {
                taken << QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
            }
        }
        QCOMPARE(taken.join(QLatin1Char(',')), values);
    }

    void view_dml_data()
    {
        QTest::addColumn<QString>("dml");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("update through a view") << "update v30 set sal = sal + 100 where ename = 'COSTA'" << 0
                                               << "select sal from emp where ename = 'COSTA'" << "2200";
        QTest::newRow("update keeps to the view's rows") << "update v30 set sal = 1" << 0 << "select count(*) from emp where sal = 1"
                                                        << "4";
        QTest::newRow("delete through a view") << "delete from v30 where sal < 2000" << 0 << "select count(*) from emp" << "8";
        QTest::newRow("insert through a view") << "insert into v30 (empno, ename, sal) values (7200, 'NEW', 1000)" << 0
                                               << "select ename, sal, deptno from emp where empno = 7200" << "NEW|1000|";
        QTest::newRow("renamed columns") << "update vc set name = 'X' where no = 7100" << 0 << "select ename from emp where empno = 7100"
                                         << "X";
        QTest::newRow("insert without a column list") << "insert into vc values (7300, 'Y')" << 0
                                                      << "select ename from emp where empno = 7300" << "Y";
        QTest::newRow("rowid through a view") << "delete from v30 where rowid = (select rowid from emp where empno = 7150)" << 0
                                              << "select count(*) from emp where empno = 7150" << "0";
        QTest::newRow("computed column") << "update v30 set annual = 1" << 1733 << "" << "";
        QTest::newRow("insert into computed column") << "insert into v30 (empno, annual) values (1, 2)" << 1733 << "" << "";
        QTest::newRow("join view, a column of the key-preserved table")
            << "update emp_dept_v set sal = sal + 1 where dname = 'SALES'" << 0
            << "select listagg(sal, ',') within group (order by empno) from emp where deptno = 30" << "3901,2101,1981,1521";
        QTest::newRow("join view, a column of the other table") << "update emp_dept_v set dname = 'X'" << 1779 << "" << "";
        QTest::newRow("join view, delete from the key-preserved table") << "delete from emp_dept_v where loc = 'PORTO' and ename <> 'FERREIRA'" << 0
                                                                        << "select count(*) from emp where deptno = 30" << "1";
        QTest::newRow("distinct view") << "delete from vd" << 1732 << "" << "";
        QTest::newRow("view that picks rows by ROWNUM") << "delete from vrn" << 1732 << "select count(*) from emp" << "10";
        QTest::newRow("read-only view") << "delete from vr" << 42399 << "" << "";
        QTest::newRow("check option: insert a row of the view") << "insert into vck (empno, ename, deptno) values (7300, 'IN', 30)" << 0
                                                                 << "select count(*) from emp where empno = 7300" << "1";
        QTest::newRow("check option: insert another row")
            << "insert into vck (empno, ename, deptno) values (7301, 'OUT', 10)" << 1402 << "select count(*) from emp where empno = 7301"
            << "0";
        QTest::newRow("check option: NULL is outside") << "insert into vck (empno, ename) values (7302, 'N')" << 1402 << "" << "";
        QTest::newRow("check option: insert select") << "insert into vck select empno + 1000, ename, sal, deptno from emp" << 1402
                                                     << "select count(*) from emp" << "10";
        QTest::newRow("check option: update out of the view") << "update vck set deptno = 20 where ename = 'COSTA'" << 1402
                                                              << "select deptno from emp where ename = 'COSTA'" << "30";
        QTest::newRow("check option: update inside") << "update vck set sal = 1, deptno = 30 where ename = 'COSTA'" << 0
                                                     << "select sal from emp where ename = 'COSTA'" << "1";
        QTest::newRow("check option: recorded as a constraint")
            << "select 1 from dual" << 0 << "select constraint_type from user_constraints where table_name = 'VCK'" << "V";
    }
    void view_dml()
    {
        QFETCH(QString, dml);
        QFETCH(int, code);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {QStringLiteral("create view v30 as select empno, ename, sal, sal * 12 annual from emp where deptno = 30"),
                                   QStringLiteral("create view vc (no, name) as select empno, ename from emp"),
                                   QStringLiteral("create view vd as select distinct deptno from emp"),
                                   QStringLiteral("create view vrn as select * from emp where rownum <= 2"),
                                   QStringLiteral("create view vr as select * from dept with read only"),
                                   QStringLiteral("create view vck as select empno, ename, sal, deptno from emp where deptno = 30 "
                                                  "with check option")}),
                 0);
        QCOMPARE(RunAll(*session, {dml}), code);
        if (!check.isEmpty()) {
            QCOMPARE(QueryText(*session, check), expected);
        }
    }

    // A CONNECT BY loop without NOCYCLE fails with ORA-01436; rows that only look alike do not.
    void connect_by_loop()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {QStringLiteral("create table node(id number, parent number)"),
                                   QStringLiteral("insert into node values (1, 3)"), QStringLiteral("insert into node values (2, 1)"),
                                   QStringLiteral("insert into node values (3, 2)"), QStringLiteral("insert into node values (4, null)"),
                                   QStringLiteral("insert into node values (5, 4)")}),
                 0);
        int code = 0;
        try {
            QueryText(*session, QStringLiteral("select id from node start with id = 1 connect by prior id = parent"));
        } catch (const EEngineError &e) {
            code = e.Code();
        }
        QCOMPARE(code, 1436);
        QCOMPARE(QueryText(*session, QStringLiteral("select id from node start with id = 4 connect by prior id = parent")),
                 QStringLiteral("4\n5"));
        QCOMPARE(QueryText(*session, QStringLiteral("select count(*) from node start with id = 1 connect by nocycle prior id = parent")),
                 QStringLiteral("3"));
    }

    void alter_sequence_seen_by_other_sessions()
    {
        auto db = TDatabase::OpenMemory();
        auto first = DemoSession(db);
        auto second = DemoSession(db);
        QCOMPARE(RunAll(*first, {QStringLiteral("create sequence s cache 20")}), 0);
        QCOMPARE(QueryText(*first, QStringLiteral("select s.nextval from dual")), QStringLiteral("1"));
        QCOMPARE(QueryText(*second, QStringLiteral("select s.nextval from dual")), QStringLiteral("2"));
        QCOMPARE(RunAll(*first, {QStringLiteral("alter sequence s increment by 100")}), 0);
        QCOMPARE(QueryText(*second, QStringLiteral("select s.nextval from dual")), QStringLiteral("102"));
    }
};

BRENVO_TEST(tst_EngineQueryForms)
#include "tst_EngineQueryForms.moc"
