#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// EXPLAIN PLAN: a tree of Oracle's row sources in PLAN_TABLE, with rows, bytes and cost
// estimated from the optimizer statistics.
class tst_PlanTree : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FHr;

    // The plan of the last explain, one line a row, indented by depth.
    QString Tree()
    {
        return QueryText(*FHr, "select lpad(' ', 2 * depth) || operation || nvl2(options, ' ' || options, '') || "
                                 "nvl2(object_name, ' ' || object_name, '') from plan_table "
                                 "start with id = 0 connect by prior id = parent_id order siblings by position");
    }
    QString Explain(const QString &sql)
    {
        if (RunAll(*FHr, {"delete from plan_table", "explain plan for " + sql}) != 0) {
            return QStringLiteral("<explain failed>");
        }
        return Tree();
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        auto system = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {"create user hr identified by hr", "grant connect, resource to hr",
                                  "alter user hr quota unlimited on users"}),
                 0);
        FHr = TSession::Logon(FDb, QStringLiteral("hr"), QStringLiteral("hr"));
        QCOMPARE(RunAll(*FHr, {
            "create table departments (department_id number(4) constraint dept_id_pk primary key, "
            "department_name varchar2(30) not null, location_id number(4))",
            "create table employees (employee_id number(6) constraint emp_emp_id_pk primary key, "
            "last_name varchar2(25) not null, job_id varchar2(10), salary number(8,2), "
            "department_id number(4) constraint emp_dept_fk references departments)",
            "create index emp_department_ix on employees (department_id)",
            "begin for i in 1 .. 27 loop insert into departments values (i * 10, 'Dept ' || i, 1000 + mod(i, 7) * 100); "
            "end loop; for i in 1 .. 107 loop insert into employees values (100 + i, 'Name' || i, "
            "'JOB_' || mod(i, 19), 2000 + i * 100, case when i < 107 then mod(i, 11) * 10 + 10 end); end loop; commit; end;"}),
                 0);
    }
    void cleanup()
    {
        FHr.reset();
        FDb.reset();
    }

    void plan_is_a_tree_of_row_sources_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tree");
        QTest::newRow("join by the parent's key") << "select e.last_name, d.department_name from employees e "
                                                     "join departments d on d.department_id = e.department_id"
                                                  << "SELECT STATEMENT\n"
                                                     "  NESTED LOOPS\n"
                                                     "    TABLE ACCESS FULL EMPLOYEES\n"
                                                     "    TABLE ACCESS BY INDEX ROWID DEPARTMENTS\n"
                                                     "      INDEX UNIQUE SCAN DEPT_ID_PK";
        QTest::newRow("join on columns without an index")
            << "select e.last_name from employees e, departments d where e.last_name = d.department_name"
            << "SELECT STATEMENT\n"
               "  HASH JOIN\n"
               "    TABLE ACCESS FULL EMPLOYEES\n"
               "    TABLE ACCESS FULL DEPARTMENTS";
        QTest::newRow("outer join sorted") << "select d.department_name, e.last_name from departments d "
                                              "left join employees e on e.department_id = d.department_id order by 1"
                                           << "SELECT STATEMENT\n"
                                              "  SORT ORDER BY\n"
                                              "    NESTED LOOPS OUTER\n"
                                              "      TABLE ACCESS FULL DEPARTMENTS\n"
                                              "      TABLE ACCESS FULL EMPLOYEES";
        QTest::newRow("grouped") << "select job_id, count(*) from employees group by job_id"
                                 << "SELECT STATEMENT\n"
                                    "  SORT GROUP BY\n"
                                    "    TABLE ACCESS FULL EMPLOYEES";
        QTest::newRow("aggregate without groups") << "select max(salary) from employees where job_id = 'JOB_3'"
                                                  << "SELECT STATEMENT\n"
                                                     "  SORT AGGREGATE\n"
                                                     "    TABLE ACCESS FULL EMPLOYEES";
        QTest::newRow("a key lookup") << "select last_name from employees where employee_id = 150"
                                      << "SELECT STATEMENT\n"
                                         "  TABLE ACCESS BY INDEX ROWID EMPLOYEES\n"
                                         "    INDEX UNIQUE SCAN EMP_EMP_ID_PK";
        QTest::newRow("union") << "select department_id from employees union select department_id from departments"
                               << "SELECT STATEMENT\n"
                                  "  SORT UNIQUE\n"
                                  "    UNION-ALL\n"
                                  "      INDEX FULL SCAN EMP_DEPARTMENT_IX\n"
                                  "      TABLE ACCESS FULL DEPARTMENTS";
        QTest::newRow("window function") << "select last_name, rank() over (order by salary desc) from employees"
                                         << "SELECT STATEMENT\n"
                                            "  WINDOW SORT\n"
                                            "    TABLE ACCESS FULL EMPLOYEES";
        QTest::newRow("update by key") << "update employees set salary = salary * 1.1 where employee_id = 101"
                                       << "UPDATE STATEMENT\n"
                                          "  UPDATE EMPLOYEES\n"
                                          "    TABLE ACCESS BY INDEX ROWID EMPLOYEES\n"
                                          "      INDEX UNIQUE SCAN EMP_EMP_ID_PK";
        QTest::newRow("insert of values") << "insert into departments values (900, 'New', 1700)"
                                          << "INSERT STATEMENT\n"
                                             "  LOAD TABLE CONVENTIONAL DEPARTMENTS";
    }
    void plan_is_a_tree_of_row_sources()
    {
        QFETCH(QString, sql);
        QFETCH(QString, tree);
        QCOMPARE(Explain(sql), tree);
        // Oracle's numbering: ids depth first, each row one deeper than its parent, positions
        // counting the siblings; the statement row has no parent.
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table c join plan_table p on p.id = c.parent_id "
                                   "where c.depth <> p.depth + 1 or c.id <= p.id or c.position <> "
                                   "(select count(*) from plan_table s where s.parent_id = c.parent_id and s.id <= c.id)"),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table where parent_id is null and id = 0 and depth = 0"),
                 QStringLiteral("1"));
    }

    void estimates_follow_the_statistics()
    {
        QCOMPARE(RunAll(*FHr, {"begin dbms_stats.gather_schema_stats(user); end;"}), 0);
        const QString join = "select e.last_name, d.department_name from employees e "
                             "join departments d on d.department_id = e.department_id";
        QVERIFY(Explain(join).contains(QLatin1String("NESTED LOOPS")));
        // every row has its rows, bytes and cost
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table where cardinality is null or bytes is null or cost is null"),
                 QStringLiteral("0"));
        // a full scan reads NUM_ROWS rows of AVG_ROW_LEN bytes
        QCOMPARE(QueryText(*FHr, "select p.cardinality || ' ' || p.bytes from plan_table p where p.operation = 'TABLE ACCESS' "
                                   "and p.options = 'FULL'"),
                 QueryText(*FHr, "select num_rows || ' ' || num_rows * avg_row_len from user_tables where table_name = 'EMPLOYEES'"));
        // one department per employee through the unique key; the join keeps the employees
        QCOMPARE(QueryText(*FHr, "select cardinality from plan_table where options = 'UNIQUE SCAN'"), QStringLiteral("1"));
        QCOMPARE(QueryText(*FHr, "select cardinality from plan_table where operation = 'NESTED LOOPS'"), QStringLiteral("107"));
        // a parent costs at least what its children cost; the statement's POSITION is its cost
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table c join plan_table p on p.id = c.parent_id where p.cost < c.cost"),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table where id = 0 and position = cost and cost > 0"),
                 QStringLiteral("1"));

        // An equality on a column keeps NUM_ROWS / NUM_DISTINCT of the rows; a key range fewer.
        Explain("select last_name from employees where job_id = 'JOB_3'");
        QCOMPARE(QueryText(*FHr, "select cardinality from plan_table where options = 'FULL'"),
                 QueryText(*FHr, "select round(t.num_rows / c.num_distinct) from user_tables t join user_tab_columns c "
                                   "on c.table_name = t.table_name where t.table_name = 'EMPLOYEES' and c.column_name = 'JOB_ID'"));
        Explain("select last_name from employees where department_id = 50");
        QCOMPARE(QueryText(*FHr, "select cardinality from plan_table where options = 'RANGE SCAN'"),
                 QueryText(*FHr, "select round(num_rows / distinct_keys) from user_indexes where index_name = 'EMP_DEPARTMENT_IX'"));
    }

    void estimates_without_statistics_count_the_rows()
    {
        QCOMPARE(QueryText(*FHr, "select count(*) from user_tables where num_rows is not null"), QStringLiteral("0"));
        Explain("select * from departments");
        QCOMPARE(QueryText(*FHr, "select cardinality from plan_table where operation = 'TABLE ACCESS'"), QStringLiteral("27"));
        QCOMPARE(QueryText(*FHr, "select count(*) from plan_table where bytes > 0 and cost > 0"), QStringLiteral("2"));
    }

    void cursor_plans_carry_the_estimates()
    {
        QCOMPARE(QueryText(*FHr, "select count(e.last_name) from employees e join departments d on d.department_id = e.department_id"),
                 QStringLiteral("106"));
        auto system = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, "select count(*) from v$sql_plan where object_name = 'EMPLOYEES' and cardinality = 107 "
                                   "and cost is not null"),
                 QStringLiteral("1"));
    }
};

BRENVO_TEST(tst_PlanTree)
#include "tst_PlanTree.moc"
