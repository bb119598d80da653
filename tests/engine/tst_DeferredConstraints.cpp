#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// Parent and child with deferrable keys, as scripts that load rows in any order declare them.
const QStringList kSchema = {
    "create table dept_d (deptno number(2) constraint dept_d_pk primary key deferrable, dname varchar2(14))",
    "create table emp_d (empno number(4) constraint emp_d_pk primary key, ename varchar2(10), "
    "sal number(7,2) constraint emp_d_sal_ck check (sal > 0) deferrable initially immediate, "
    "deptno number(2) constraint emp_d_fk references dept_d deferrable initially deferred, "
    "code varchar2(5) constraint emp_d_code_uk unique deferrable)",
    "create table plain (id number constraint plain_pk primary key)",
    "insert into dept_d values (10, 'SALES')",
    "commit"};

} // namespace

class tst_DeferredConstraints : public QObject {
    Q_OBJECT
private slots:
    // Statements of a transaction, then COMMIT: the error of the first failing statement (or of
    // COMMIT), and the rows of EMP_D afterwards.
    void set_constraints_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("rows");
        QTest::newRow("initially deferred: child before parent")
            << QStringList{"insert into emp_d values (1, 'A', 100, 20, null)", "insert into dept_d values (20, 'OPS')", "commit"}
            << 0 << "1";
        QTest::newRow("initially deferred: orphan at commit")
            << QStringList{"insert into emp_d values (1, 'A', 100, 20, null)", "commit"} << 2091 << "";
        QTest::newRow("immediate check refused at once")
            << QStringList{"insert into emp_d values (1, 'A', -5, 10, null)"} << 2290 << "";
        QTest::newRow("check deferred by name, mended before commit")
            << QStringList{"set constraint emp_d_sal_ck deferred", "insert into emp_d values (1, 'A', -5, 10, null)",
                           "update emp_d set sal = 5", "commit"}
            << 0 << "1";
        QTest::newRow("check deferred, violated at commit")
            << QStringList{"set constraints emp_d_sal_ck deferred", "insert into emp_d values (1, 'A', -5, 10, null)", "commit"}
            << 2091 << "";
        QTest::newRow("all deferred: duplicate unique key resolved")
            << QStringList{"set constraints all deferred", "insert into emp_d values (1, 'A', 1, 10, 'X')",
                           "insert into emp_d values (2, 'B', 1, 10, 'X')", "update emp_d set code = 'Y' where empno = 2",
                           "commit"}
            << 0 << "1\n2";
        QTest::newRow("immediate unique key") << QStringList{"insert into emp_d values (1, 'A', 1, 10, 'X')",
                                                             "insert into emp_d values (2, 'B', 1, 10, 'X')"}
                                              << 1 << "1";
        QTest::newRow("all immediate checks pending rows")
            << QStringList{"insert into emp_d values (1, 'A', 1, 99, null)", "set constraints all immediate"} << 2291 << "1";
        QTest::newRow("fk made immediate by name") << QStringList{"set constraint emp_d_fk immediate",
                                                                  "insert into emp_d values (1, 'A', 1, 99, null)"}
                                                   << 2291 << "";
        QTest::newRow("not deferrable") << QStringList{"set constraints plain_pk deferred"} << 2447 << "";
        QTest::newRow("no such constraint") << QStringList{"set constraint nope deferred"} << 2448 << "";
        QTest::newRow("deferred parent key delete")
            << QStringList{"set constraints dept_d_pk deferred", "insert into dept_d values (10, 'DUP')",
                           "delete from dept_d where dname = 'DUP'", "commit"}
            << 0 << "";
        QTest::newRow("mode ends with the transaction")
            << QStringList{"set constraints emp_d_sal_ck deferred", "commit", "insert into emp_d values (1, 'A', -5, 10, null)"}
            << 2290 << "";
    }
    void set_constraints()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, error);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, kSchema), 0);
        QString message;
        QCOMPARE(RunAll(*s, statements, nullptr, &message), error);
        if (error == 2091) {
            // The cause follows, and the whole transaction is gone.
            QVERIFY2(message.contains(QLatin1String("ORA-02291")) || message.contains(QLatin1String("ORA-02290")) ||
                         message.contains(QLatin1String("ORA-00001")),
                     qPrintable(message));
            QCOMPARE(QueryText(*s, "select count(*) from dept_d"), QStringLiteral("1"));
        }
        QCOMPARE(QueryText(*s, "select empno from emp_d order by 1"), rows);
        // The dictionary keeps the declared modes.
        QCOMPARE(QueryText(*s, "select deferrable, deferred from user_constraints where constraint_name = 'EMP_D_FK'"),
                 QStringLiteral("DEFERRABLE|DEFERRED"));
    }
};

BRENVO_TEST(tst_DeferredConstraints)
#include "tst_DeferredConstraints.moc"
