#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// MIN and MAX of INTERVAL values in SQL, as aggregates and as analytic functions: ordered by
// value (the stored text of a negative interval does not sort), the result of the interval's own
// type. And ALTER TYPE .. MODIFY LIMIT of a VARRAY type.
class tst_IntervalAggregates : public QObject {
    Q_OBJECT

    std::unique_ptr<TSession> FSession;

private slots:
    void init() { FSession = DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    void minMax_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");

        QTest::newRow("DAY TO SECOND over positive, negative and NULL values")
            << "select to_char(max(ds)), to_char(min(ds)), count(ds) from t"
            << "+01 02:00:00.000000|-02 00:00:00.000000|5";
        QTest::newRow("YEAR TO MONTH over positive, negative and NULL values")
            << "select to_char(max(ym)), to_char(min(ym)) from t" << "+01-02|-01-00";
        QTest::newRow("negative values only: the one nearest zero is the greatest")
            << "select to_char(max(ds)), to_char(min(ds)), to_char(max(ym)), to_char(min(ym)) from t "
               "where ds < interval '0' second"
            << "-00 05:00:00.000000|-02 00:00:00.000000|-00-03|-01-00";
        QTest::newRow("fractions of a second and months within a year")
            << "select to_char(max(ds)), to_char(min(ds)), to_char(max(ym)), to_char(min(ym)) from t where g = 2"
            << "+00 00:00:01.500000|+00 00:00:01.250000|+00-11|+00-01";
        QTest::newRow("GROUP BY, a group of NULLs gives NULL")
            << "select g, to_char(min(ym)), to_char(max(ym)), to_char(max(ds)) from t group by g order by g"
            << "1|-01-00|+01-02|+01 02:00:00.000000\n2|+00-01|+00-11|+00 00:00:01.500000\n3|||";
        QTest::newRow("no rows gives NULL") << "select to_char(max(ds)), to_char(min(ym)) from t where g = 9" << "|";
        QTest::newRow("the result is an interval: arithmetic, comparison, EXTRACT")
            << "select to_char(max(ds) - interval '1' hour), extract(day from min(ds)), "
               "case when max(ym) > interval '1' year then 'y' end from t"
            << "+000000001 01:00:00.000000000|-2|y";
        QTest::newRow("HAVING compares the aggregate by value")
            << "select g from t group by g having max(ds) > interval '1' second order by g" << "1\n2";
        QTest::newRow("DISTINCT")
            << "select to_char(min(distinct ym)), to_char(max(distinct ds)) from t" << "-01-00|+01 02:00:00.000000";
        QTest::newRow("analytic over a partition")
            << "select id, to_char(max(ds) over (partition by g)), to_char(min(ym) over (partition by g)) from t "
               "where g < 3 order by id"
            << "1|+01 02:00:00.000000|-01-00\n2|+01 02:00:00.000000|-01-00\n3|+01 02:00:00.000000|-01-00\n"
               "4|+01 02:00:00.000000|-01-00\n5|+00 00:00:01.500000|+00-01\n6|+00 00:00:01.500000|+00-01";
        QTest::newRow("analytic over a moving frame drops the values that leave it")
            << "select id, to_char(max(ds) over (order by id rows between 1 preceding and current row)), "
               "to_char(min(ym) over (order by id rows between 1 preceding and current row)) from t order by id"
            << "1|+01 02:00:00.000000|+01-02\n2|+01 02:00:00.000000|-00-03\n3|-00 05:00:00.000000|-01-00\n"
               "4|-02 00:00:00.000000|-01-00\n5|+00 00:00:01.500000|+00-01\n6|+00 00:00:01.500000|+00-01\n"
               "7|+00 00:00:01.250000|+00-11";
    }
    void minMax()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession,
                            {QStringLiteral("create table t (id number, g number, ds interval day to second, "
                                            "ym interval year to month)"),
                             QStringLiteral("insert into t values (1, 1, interval '1 02:00:00' day to second, "
                                            "interval '1-2' year to month)"),
                             QStringLiteral("insert into t values (2, 1, interval '-0 05:00:00' day to second, "
                                            "interval '-0-3' year to month)"),
                             QStringLiteral("insert into t values (3, 1, interval '-2 00:00:00' day to second, "
                                            "interval '-1-0' year to month)"),
                             QStringLiteral("insert into t values (4, 1, null, null)"),
                             QStringLiteral("insert into t values (5, 2, interval '1.5' second, interval '1' month)"),
                             QStringLiteral("insert into t values (6, 2, interval '1.25' second, interval '11' month)"),
                             QStringLiteral("insert into t values (7, 3, null, null)")}),
                 QString());
        QCOMPARE(QueryText(*FSession, query), expected);
    }

    void sumOfIntervalsStaysRefused()
    {
        QCOMPARE(FirstError(*FSession, {QStringLiteral("create table t (ds interval day to second)"),
                                        QStringLiteral("select sum(ds) from t")}),
                 QStringLiteral("ORA-00932"));
    }

    void modifyLimit_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        const QString bound = QStringLiteral("select upper_bound from user_coll_types where type_name = 'VA'");
        QTest::newRow("a greater limit shows in USER_COLL_TYPES")
            << QStringList{"create type va as varray(3) of number", "alter type va modify limit 5"} << QString() << bound
            << "5";
        QTest::newRow("VARYING ARRAY, CASCADE")
            << QStringList{"create type va as varying array (3) of varchar2(10)", "alter type va modify limit 10 cascade"}
            << QString() << bound << "10";
        QTest::newRow("the new limit holds in PL/SQL")
            << QStringList{"create type va as varray(3) of number", "alter type va modify limit 5 invalidate"} << QString()
            << "declare\n  v va := va(1, 2, 3, 4, 5);\nbegin\n  dbms_output.put_line(v.count || ' ' || v.limit);\nend;"
            << "5 5";
        QTest::newRow("a value over the new limit is refused")
            << QStringList{"create type va as varray(3) of number", "alter type va modify limit 4"} << QString()
            << "declare\n  v va := va(1, 2, 3, 4, 5);\nbegin\n  null;\nend;"
            << "ORA-06532";
        QTest::newRow("a smaller limit is refused and the type keeps its limit")
            << QStringList{"create type va as varray(3) of number", "alter type va modify limit 2"} << "ORA-22324" << bound
            << "3";
        QTest::newRow("a table of the type needs CASCADE or INVALIDATE")
            << QStringList{"create type va as varray(3) of number", "create table tv (v va)", "alter type va modify limit 5"}
            << "ORA-22312" << bound << "3";
        QTest::newRow("a table of the type takes the greater limit after CASCADE")
            << QStringList{"create type va as varray(3) of number", "create table tv (v va)",
                           "alter type va modify limit 5 cascade", "insert into tv values (va(1, 2, 3, 4, 5))"}
            << QString() << "select count(*) from tv t, table(t.v)" << "5";
        QTest::newRow("a table of the type refuses a value over the new limit")
            << QStringList{"create type va as varray(3) of number", "create table tv (v va)",
                           "alter type va modify limit 4 cascade", "insert into tv values (va(1, 2, 3, 4, 5))"}
            << "ORA-22165" << bound << "4";
        QTest::newRow("a nested table type has no limit to modify")
            << QStringList{"create type nt as table of number", "alter type nt modify limit 5"} << "ORA-22324"
            << "select count(*) from user_types where type_name = 'NT'" << "1";
    }
    void modifyLimit()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession, statements), error);
        if (check.startsWith(QLatin1String("declare"))) {
            QCOMPARE(BlockOutput(*FSession, check), expected);
        } else {
            QCOMPARE(QueryText(*FSession, check), expected);
        }
    }
};

BRENVO_TEST(tst_IntervalAggregates)
#include "tst_IntervalAggregates.moc"
