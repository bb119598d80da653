#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QRegularExpression>
#include <QTest>

using namespace engine;
using namespace enginetest;

class tst_EngineQuery : public QObject {
    Q_OBJECT
private slots:
    void queries_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("dual") << none << "select 'x', dummy from dual" << "x|X";
        QTest::newRow("where and order") << none << "select ename from emp where deptno = 30 order by sal desc" << "FERREIRA\nCOSTA\nSILVA\nNUNES";
        QTest::newRow("ansi join") << none << "select e.ename, d.dname from emp e join dept d on d.deptno = e.deptno where e.empno = 7130" << "LINDQVIST|ENGINEERING";
        QTest::newRow("outer join (+)") << none << "select d.dname, count(e.empno) from dept d, emp e where e.deptno(+) = d.deptno group by d.dname order by d.dname" << "ENGINEERING|4\nFINANCE|2\nSALES|4\nSUPPORT|0";
        QTest::newRow("left join") << none << "select d.deptno from dept d left join emp e on e.deptno = d.deptno where e.empno is null" << "40";
        QTest::newRow("rownum limit") << none << "select empno from emp where rownum <= 3 order by empno" << "7100\n7110\n7120";
        QTest::newRow("rownum in subquery") << none << "select ename from (select ename from emp order by sal desc) where rownum < 3" << "HALVORSEN\nDUBOIS";
        QTest::newRow("rownum column") << none << "select rownum, deptno from dept where deptno > 20 order by deptno" << "1|30\n2|40";
        QTest::newRow("minus") << none << "select deptno from dept minus select deptno from emp" << "40";
        QTest::newRow("union all ordered") << none << "select 1 a from dual union all select 2 from dual order by 1 desc" << "2\n1";
        QTest::newRow("intersect") << none << "select deptno from dept intersect select deptno from project order by 1" << "10\n20\n30";
        QTest::newRow("fetch first") << none << "select empno from emp order by empno desc fetch first 2 rows only" << "7190\n7180";
        QTest::newRow("offset") << none << "select empno from emp order by empno offset 8 rows" << "7180\n7190";
        QTest::newRow("connect by") << none << "select level, ename from emp start with mgr is null connect by prior empno = mgr order siblings by ename"
                                    << "1|HALVORSEN\n2|AUER\n2|DUBOIS\n3|BERGER\n3|LINDQVIST\n3|MOREAU\n2|FERREIRA\n3|COSTA\n3|NUNES\n3|SILVA";
        QTest::newRow("sys_connect_by_path") << none << "select sys_connect_by_path(ename, '/') from emp where empno = 7140 start with mgr is null connect by prior empno = mgr"
                                             << "/HALVORSEN/DUBOIS/MOREAU";
        QTest::newRow("connect_by_root") << none << "select connect_by_root ename from emp where empno = 7190 start with empno in (7110, 7120) connect by prior empno = mgr"
                                         << "FERREIRA";
        QTest::newRow("connect by level generator") << none << "select count(*), max(level) from dual connect by level <= 25" << "25|25";
        QTest::newRow("analytic rank") << none << "select ename, rank() over (partition by deptno order by sal desc) from emp where deptno = 20 order by 2"
                                       << "DUBOIS|1\nLINDQVIST|2\nMOREAU|3\nBERGER|4";
        QTest::newRow("analytic sum") << none << "select empno, sum(sal) over (order by empno rows between unbounded preceding and current row) from emp where deptno = 10 order by empno"
                                      << "7100|6200\n7170|7850";
        QTest::newRow("null semantics") << none << "select count(comm), count(*), count(distinct deptno) from emp" << "3|10|3";
        QTest::newRow("is null") << none << "select count(*) from emp where comm is null" << "7";
        QTest::newRow("null equals nothing") << none << "select count(*) from emp where comm = null" << "0";
        QTest::newRow("empty string is null") << none << "select count(*) from dual where '' is null" << "1";
        QTest::newRow("scalar subquery") << none << "select (select dname from dept d where d.deptno = e.deptno) from emp e where empno = 7100" << "FINANCE";
        QTest::newRow("exists") << none << "select dname from dept d where not exists (select 1 from emp e where e.deptno = d.deptno)" << "SUPPORT";
        QTest::newRow("in subquery") << none << "select count(*) from emp where deptno in (select deptno from dept where loc = 'LYON')" << "4";
        QTest::newRow("with clause") << none << "with t as (select deptno, count(*) n from emp group by deptno) select max(n) from t" << "4";
        QTest::newRow("having") << none << "select deptno from emp group by deptno having count(*) > 2 order by deptno" << "20\n30";
        QTest::newRow("view") << none << "select dname from emp_dept_v where ename = 'AUER'" << "FINANCE";
        QTest::newRow("synonym") << QStringList{"create synonym staff for emp"} << "select count(*) from staff" << "10";
        QTest::newRow("public synonym of sys view") << none << "select count(*) from session_roles where role = 'CONNECT'" << "1";
        QTest::newRow("user_users") << none << "select username, account_status from user_users" << "DEMO|OPEN";
        QTest::newRow("user and case") << none << "select user, case when sal > 3000 then 'high' else 'low' end from emp where empno = 7150" << "DEMO|low";
        QTest::newRow("like is case sensitive") << none << "select count(*) from emp where ename like 'h%'" << "0";
        QTest::newRow("between") << none << "select count(*) from emp where sal between 2000 and 3000" << "3";
        QTest::newRow("quoted identifiers") << QStringList{"create table \"Mixed\"(\"a\" number, A number)", "insert into \"Mixed\" values (1, 2)"}
                                            << "select \"a\", a from \"Mixed\"" << "1|2";
        QTest::newRow("hint ignored") << none << "select /*+ FULL(e) */ distinct deptno from emp e where deptno = 10" << "10";
        QTest::newRow("implicit number conversion") << none << "select ename from emp where empno = '7100'" << "HALVORSEN";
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
        QTest::addColumn<int>("offset");
        QTest::newRow("unknown table") << "select * from nosuch" << 942 << 14;
        QTest::newRow("unknown column") << "select enamex from emp" << 904 << 7;
        QTest::newRow("ambiguous column") << "select deptno from emp, dept" << 918 << 7;
        QTest::newRow("syntax") << "select from emp" << 936 << 7;
        QTest::newRow("unknown sequence") << "select nosuch.nextval from dual" << 942 << 7;
        QTest::newRow("other schema") << "select * from system.nosuch" << 942 << 14;
        QTest::newRow("scalar subquery with two rows") << "select (select ename from emp) from dual" << 1427 << -1;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        auto session = DemoSession(TDatabase::OpenMemory());
        int at = -1;
        QString message;
        QCOMPARE(RunAll(*session, {sql}, &at, &message), code);
        QCOMPARE(at, offset);
    }

    // Long lists of set operations, as scripts generate them (code tables, test data): Oracle reads
    // the operators from left to right with one precedence, parentheses group, ORDER BY names the
    // first branch's columns by position or alias.
    void set_operations_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // "select <i> n, 'code <i>' label from dual" for i in [from, to], joined by op
        const auto chain = [](int from, int to, const char *op) {
            QStringList branches;
            for (int i = from; i <= to; ++i) {
                branches << QStringLiteral("select %1 n, 'code %1' label from dual").arg(i);
            }
            return branches.join(QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' '));
        };
        const QStringList none;
        QTest::newRow("200 union all") << none << "select count(*), sum(n), min(label) from (" + chain(1, 200, "union all") + ")"
                                       << "200|20100|code 1";
        QTest::newRow("200 union all ordered by alias") << none << chain(1, 200, "union all") + " order by n desc fetch first 3 rows only"
                                                        << "200|code 200\n199|code 199\n198|code 198";
        QTest::newRow("200 union all ordered by position")
            << none << "select label from (" + chain(1, 200, "union all") + " order by 2) where rownum <= 3"
            << "code 1\ncode 10\ncode 100";
        QTest::newRow("600 union all") << none << "select count(*), max(n) from (" + chain(1, 600, "union all") + ")" << "600|600";
        QTest::newRow("200 union removes duplicates")
            << none << "select count(*) from (" + chain(1, 100, "union") + " union " + chain(1, 100, "union") + ")" << "100";
        QTest::newRow("16 union all") << none << chain(1, 16, "union all") + " order by 1 desc fetch first 1 row only" << "16|code 16";
        QTest::newRow("insert select of 60 branches")
            << QStringList{"create table codes (n number, label varchar2(20))",
                           "insert into codes (n, label) " + chain(1, 60, "union all")}
            << "select count(*), max(n) from codes" << "60|60";
        QTest::newRow("view of 40 branches") << QStringList{"create view code_v as " + chain(1, 40, "union all")}
                                             << "select count(*), max(label) from code_v where n > 30" << "10|code 40";
        QTest::newRow("view of 200 branches") << QStringList{"create view code_v as " + chain(1, 200, "union all")}
                                              << "select count(*), max(label) from code_v where n > 150" << "50|code 200";
        QTest::newRow("left to right, not intersect first")
            << none
            << "select n from (" + chain(1, 198, "union all") +
                   " minus select 100, 'code 100' from dual intersect (select 5, 'code 5' from dual union "
                   "select 6, 'code 6' from dual union select 100, 'code 100' from dual)) order by n"
            << "5\n6";
        QTest::newRow("union then union all keeps the later copy")
            << none << "select count(*) from (select 'a' x from dual union select 'a' from dual union all select 'a' from dual)" << "2";
        QTest::newRow("union all then union removes every copy")
            << none << "select count(*) from (select 'a' x from dual union all select 'a' from dual union select 'a' from dual)" << "1";
        QTest::newRow("minus then union all") << none << "select 1 x from dual minus select 1 from dual union all select 2 from dual" << "2";
        QTest::newRow("parentheses group on the right")
            << none << "select 1 x from dual union all (select 2 from dual minus select 1 from dual) order by 1" << "1\n2";
        QTest::newRow("without parentheses the minus takes all before")
            << none << "select 1 x from dual union all select 2 from dual minus select 1 from dual order by 1" << "2";
        QTest::newRow("parenthesised union on the right of union all")
            << none << "select count(*) from (select 7 x from dual union all (select 7 from dual union select 7 from dual))" << "2";
        QTest::newRow("ordered branch in parentheses")
            << none << "select n from ((select empno n, ename label from emp order by empno fetch first 2 rows only) union all " +
                           chain(1, 100, "union all") + ") where n > 99 order by n"
            << "100\n7100\n7110";
        QTest::newRow("right nested parentheses") << none
                                                  << [] {
                                                         QString q = QStringLiteral("select 40 x from dual");
                                                         for (int i = 39; i >= 1; --i) {
                                                             q = QStringLiteral("select %1 x from dual union all (%2)").arg(i).arg(q);
                                                         }
                                                         return QStringLiteral("select count(*), sum(x) from (%1)").arg(q);
                                                     }()
                                                  << "40|820";
        QTest::newRow("wide numbers ordered by position")
            << none << "select 12345678901234567890123 x from dual union all select -12345678901234567890123 from dual "
                       "union all select 5 from dual union all select 0.5 from dual order by 1"
            << "-12345678901234567890123\n0.5\n5\n12345678901234567890123";
        QTest::newRow("wide numbers of a compound in a subquery")
            << none << "select amount, note from (select 1.5 amount, 'a' note from dual union all select -99999999999999999999.25, 'b' from dual "
                       "union all select 7, 'c' from dual) order by 1"
            << "-99999999999999999999.25|b\n1.5|a\n7|c";
        QTest::newRow("wide numbers in a compound ordered by alias")
            << none << "select -99999999999999999999.25 amount, 'b' note from dual union all select 7, 'c' from dual "
                       "union all select 1.5, 'a' from dual order by amount desc, note fetch first 2 rows only"
            << "7|c\n1.5|a";
        QTest::newRow("types and nulls of later branches")
            << none << "select n, label from (select 1 n, null label from dual union all " + chain(2, 200, "union all") + ") where n in (1, 200) order by 1"
            << "1|\n200|code 200";
    }

    void set_operations()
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

    // A branch with another number of columns is refused wherever it stands in a long list.
    void set_operation_column_count()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        QStringList branches;
        for (int i = 1; i <= 200; ++i) {
            branches << (i == 150 ? QStringLiteral("select 150, 'x' from dual") : QStringLiteral("select %1 from dual").arg(i));
        }
        const QString sql = branches.join(QStringLiteral(" union all "));
        int at = -1;
        QString message;
        QCOMPARE(RunAll(*session, {sql}, &at, &message), 1789);
        QCOMPARE(at, int(sql.indexOf(QStringLiteral("select 150"))));
    }

    void explain_plan()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        auto explain = session->Prepare(QStringLiteral("explain plan set statement_id = 'q1' into plan_table for "
                                                       "select e.ename from emp e where e.empno = :id"));
        QCOMPARE(explain->CommandCode(), 50);
        explain->Execute();
        const QString plan = QueryText(*session, QStringLiteral("select operation || ' ' || options || ' ' || object_name "
                                                                "from brenvo_plan_table where statement_id = 'q1' order by id"));
        QVERIFY2(plan.startsWith(QLatin1String("SELECT STATEMENT")), qPrintable(plan));
        QVERIFY2(plan.contains(QLatin1String("INDEX UNIQUE SCAN EMP_PK")), qPrintable(plan));
        // The same table looked up by its ROWID.
        session->Execute(QStringLiteral("explain plan set statement_id = 'q3' for select ename from emp where rowid = :r"));
        const QString byRowid = QueryText(*session, QStringLiteral("select operation || ' ' || options from plan_table "
                                                                   "where statement_id = 'q3' and id = 1"));
        QCOMPARE(byRowid, QStringLiteral("TABLE ACCESS BY USER ROWID"));
        // Other users write to the same SYS table through the public synonym.
        session->Commit();
        auto system = TSession::Logon(session->Database(), QStringLiteral("system"), QStringLiteral("manager"));
        system->Execute(QStringLiteral("explain plan set statement_id = 'q2' for select * from demo.dept order by dname"));
        QVERIFY(QueryText(*system, QStringLiteral("select count(*) from plan_table where statement_id = 'q2'")).toInt() >= 2);
    }

    void describe_columns()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        auto stmt = session->Prepare(QStringLiteral("select empno, ename, hiredate, sal, sal * 2 doubled from emp"));
        const auto &cols = stmt->Columns();
        QCOMPARE(int(cols.size()), 5);
        QCOMPARE(cols[0].TypeName, QStringLiteral("NUMBER"));
        QCOMPARE(cols[0].Precision, 4);
        QVERIFY(!cols[0].Nullable);
        QCOMPARE(cols[1].TypeName, QStringLiteral("VARCHAR2"));
        QCOMPARE(cols[1].Size, 10);
        QCOMPARE(cols[2].TypeName, QStringLiteral("DATE"));
        QCOMPARE(cols[2].TypeCode, 12);
        QCOMPARE(cols[3].Precision, 7);
        QCOMPARE(cols[3].Scale, 2);
        QCOMPARE(cols[4].Name, QStringLiteral("DOUBLED"));
        QCOMPARE(stmt->CommandCode(), 3);
        stmt->Execute();
        QVERIFY(stmt->Next());
        QCOMPARE(stmt->Value(2).typeId(), int(QMetaType::QDateTime));
        // t.ROWID is headed ROWID, as t.col is headed COL.
        auto rowids = session->Prepare(QStringLiteral("select o.rowid, rowid, o.deptno from dept o"));
        QCOMPARE(rowids->Columns()[0].Name, QStringLiteral("ROWID"));
        QCOMPARE(rowids->Columns()[1].Name, QStringLiteral("ROWID"));
        QCOMPARE(rowids->Columns()[2].Name, QStringLiteral("DEPTNO"));
    }
};

BRENVO_TEST(tst_EngineQuery)
#include "tst_EngineQuery.moc"
