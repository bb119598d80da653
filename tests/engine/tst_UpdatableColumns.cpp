#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// The UPDATABLE_COLUMNS views answer for a view's columns as Oracle does: plain columns of a view
// over one table, the columns of key-preserved tables of a join; nothing for read-only views and
// queries that collapse rows. Views that fail to compile record their error with line and column.
class tst_UpdatableColumns : public QObject
{
    Q_OBJECT

    static std::unique_ptr<TSession> Fixture(const std::shared_ptr<TDatabase> &db)
    {
        auto s = DemoSession(db);
        const int code = RunAll(*s, {
            "create table uc_dept (deptno number(2) primary key, dname varchar2(20), loc varchar2(20))",
            "create table uc_emp (empno number(4) primary key, ename varchar2(20), sal number(7, 2), "
            "deptno number(2) references uc_dept, bonus as (sal * 0.1), "
            "code varchar2(8) constraint uc_emp_code_uk unique)",
            "create table uc_log (msg varchar2(20))",
            "create table uc_pair (a number, b number, note varchar2(10), constraint uc_pair_pk primary key (a, b))",
        });
        if (code != 0) {
            qWarning("fixture failed: ORA-%05d", code);
            return nullptr;
        }
        return s;
    }

private slots:
    void view_columns_answer_as_oracle_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("answers"); // column|updatable|insertable|deletable, by column name
        QTest::newRow("simple view, a computed column and a virtual column")
            << "create view uc_v as select empno, ename, sal * 12 annual, bonus from uc_emp"
            << "ANNUAL|NO|NO|YES\nBONUS|NO|NO|YES\nEMPNO|YES|YES|YES\nENAME|YES|YES|YES";
        QTest::newRow("all columns with a where clause")
            << "create view uc_v as select * from uc_dept where loc = 'DALLAS'"
            << "DEPTNO|YES|YES|YES\nDNAME|YES|YES|YES\nLOC|YES|YES|YES";
        QTest::newRow("renamed columns")
            << "create view uc_v (id, name) as select deptno, dname from uc_dept"
            << "ID|YES|YES|YES\nNAME|YES|YES|YES";
        QTest::newRow("read only")
            << "create view uc_v as select deptno, dname from uc_dept with read only"
            << "DEPTNO|NO|NO|NO\nDNAME|NO|NO|NO";
        QTest::newRow("distinct")
            << "create view uc_v as select distinct loc from uc_dept" << "LOC|NO|NO|NO";
        QTest::newRow("group by and aggregate")
            << "create view uc_v as select deptno, count(*) n from uc_emp group by deptno"
            << "DEPTNO|NO|NO|NO\nN|NO|NO|NO";
        QTest::newRow("union")
            << "create view uc_v as select dname from uc_dept union select ename from uc_emp" << "DNAME|NO|NO|NO";
        QTest::newRow("rownum")
            << "create view uc_v as select rownum r, dname from uc_dept" << "DNAME|NO|NO|NO\nR|NO|NO|NO";
        QTest::newRow("join: the employee is key-preserved, the department is not")
            << "create view uc_v as select e.empno, e.ename, e.deptno, d.dname, d.loc "
               "from uc_emp e, uc_dept d where e.deptno = d.deptno"
            << "DEPTNO|YES|YES|YES\nDNAME|NO|NO|NO\nEMPNO|YES|YES|YES\nENAME|YES|YES|YES\nLOC|NO|NO|NO";
        QTest::newRow("ANSI join with its condition in ON")
            << "create view uc_v as select e.ename, d.dname from uc_emp e join uc_dept d on d.deptno = e.deptno"
            << "DNAME|NO|NO|NO\nENAME|YES|YES|YES";
        QTest::newRow("join USING")
            << "create view uc_v as select ename, dname from uc_emp join uc_dept using (deptno)"
            << "DNAME|NO|NO|NO\nENAME|YES|YES|YES";
        QTest::newRow("join on a unique key")
            << "create view uc_v as select a.ename, b.sal from uc_emp a, uc_emp b where a.code = b.code"
            << "ENAME|YES|YES|YES\nSAL|YES|YES|YES";
        QTest::newRow("join on part of a two-column key: only the side joined to a whole key")
            << "create view uc_v as select e.ename, p.note from uc_emp e, uc_pair p where p.a = e.empno"
            << "ENAME|NO|NO|NO\nNOTE|YES|YES|YES";
        QTest::newRow("join on the whole two-column key, one column bound to a constant")
            << "create view uc_v as select e.ename, p.note from uc_emp e, uc_pair p where p.a = e.empno and p.b = 1"
            << "ENAME|YES|YES|YES\nNOTE|YES|YES|YES";
        QTest::newRow("join without a key")
            << "create view uc_v as select e.ename, l.msg from uc_emp e, uc_log l where l.msg = e.ename"
            << "ENAME|NO|NO|NO\nMSG|NO|NO|NO";
        QTest::newRow("outer join: the outer-joined side keeps nothing")
            << "create view uc_v as select d.dname, e.ename from uc_dept d left join uc_emp e on e.deptno = d.deptno"
            << "DNAME|NO|NO|NO\nENAME|NO|NO|NO";
        QTest::newRow("old-style outer join of the department")
            << "create view uc_v as select e.ename, d.dname from uc_emp e, uc_dept d where e.deptno = d.deptno(+)"
            << "DNAME|NO|NO|NO\nENAME|YES|YES|YES";
        QTest::newRow("a view over a view answers as the view below")
            << "create view uc_v as select ename, annual from uc_base"
            << "ANNUAL|NO|NO|YES\nENAME|YES|YES|YES";
    }
    void view_columns_answer_as_oracle()
    {
        QFETCH(QString, view);
        QFETCH(QString, answers);
        auto db = TDatabase::OpenMemory();
        auto s = Fixture(db);
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"create view uc_base as select ename, sal * 12 annual from uc_emp", view}), 0);
        const QString query = QStringLiteral("select column_name, updatable, insertable, deletable from %1_updatable_columns "
                                             "where owner = 'DEMO' and table_name = 'UC_V' order by column_name");
        QCOMPARE(QueryText(*s, query.arg(QStringLiteral("all"))), answers);
        QCOMPARE(QueryText(*s, query.arg(QStringLiteral("user")).remove(QStringLiteral("owner = 'DEMO' and "))), answers);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, query.arg(QStringLiteral("dba"))), answers);
    }

    // The answers follow the catalogue: a key added later makes the join's table key-preserved.
    void answers_follow_a_new_key()
    {
        auto db = TDatabase::OpenMemory();
        auto s = Fixture(db);
        QVERIFY(s);
        QCOMPARE(RunAll(*s, {"create table uc_k (id number, v varchar2(5))",
                             "create view uc_v as select e.ename, k.v from uc_emp e, uc_k k where k.id = e.empno"}),
                 0);
        const QString query = QStringLiteral("select column_name, updatable from user_updatable_columns "
                                             "where table_name = 'UC_V' order by 1");
        // uc_k is joined on uc_emp's key; uc_emp on nothing unique of uc_k.
        QCOMPARE(QueryText(*s, query), QStringLiteral("ENAME|NO\nV|YES"));
        QCOMPARE(RunAll(*s, {"alter table uc_k add constraint uc_k_pk primary key (id)"}), 0);
        QCOMPARE(QueryText(*s, query), QStringLiteral("ENAME|YES\nV|YES"));
    }

    // Tables keep their own answers.
    void table_columns_keep_their_answers()
    {
        auto db = TDatabase::OpenMemory();
        auto s = Fixture(db);
        QVERIFY(s);
        QCOMPARE(QueryText(*s, "select column_name, updatable, insertable, deletable from user_updatable_columns "
                                "where table_name = 'UC_EMP' and column_name in ('BONUS', 'SAL') order by 1"),
                 QStringLiteral("BONUS|NO|NO|YES\nSAL|YES|YES|YES"));
    }

    // ALTER VIEW .. COMPILE: an invalid view reports its error with line and column of its query
    // text (the column in characters, also after non-ASCII text) and becomes valid once the
    // objects it needs exist.
    void compile_records_the_error_with_line_and_column()
    {
        auto db = TDatabase::OpenMemory();
        auto s = Fixture(db);
        QVERIFY(s);
        const QString view = QStringLiteral("create or replace force view uc_bad as\nselect 1 one,\n       'Grüße' g, x.nosuch from uc_later x");
        QCOMPARE(RunAll(*s, {view}), 0);
        QCOMPARE(QueryText(*s, "select status from user_objects where object_name = 'UC_BAD'"), QStringLiteral("INVALID"));
        const QString errors = QStringLiteral("select type, line, position, text from user_errors where name = 'UC_BAD'");
        QCOMPARE(QueryText(*s, errors), QStringLiteral("VIEW|2|33|ORA-00942: table or view does not exist"));
        QCOMPARE(RunAll(*s, {"create table uc_later (y number)"}), 0);
        QCOMPARE(RunAll(*s, {"alter view uc_bad compile"}), 24344);
        QCOMPARE(QueryText(*s, errors), QStringLiteral("VIEW|2|19|ORA-00904: \"X\".\"NOSUCH\": invalid identifier"));
        QCOMPARE(RunAll(*s, {"alter table uc_later add nosuch number", "alter view uc_bad compile"}), 0);
        QCOMPARE(QueryText(*s, "select status from user_objects where object_name = 'UC_BAD'"), QStringLiteral("VALID"));
        QCOMPARE(QueryText(*s, errors), QString());
        QCOMPARE(QueryText(*s, "select g, nosuch from uc_bad"), QString());
    }
};

BRENVO_TEST(tst_UpdatableColumns)
#include "tst_UpdatableColumns.moc"
