#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DynViewQueries.h"

#include <QTest>

class tst_DynViewQueries : public QObject
{
    Q_OBJECT
private slots:
    void hint_line_except_log_miner_and_sql_area();
    void parameters_filter_is_a_doubled_literal();
    void sql_area_text_and_ages();
    void sql_area_refuses_ages_that_are_not_numbers_data();
    void sql_area_refuses_ages_that_are_not_numbers();
    void layout_variants();
};

void tst_DynViewQueries::hint_line_except_log_miner_and_sql_area()
{
    TFakeConnectionInfo info;
    TScopedConfig config;
    config.Mgr().Oracle()->DDQueryOptimizer = QStringLiteral("/*+RULE */");
    QCOMPARE(BuildLines(TSQLQueryNLSParameters::Class()),
             (QStringList{"select /*+RULE */", "  parameter", " ,value", "from", "  v$nls_parameters",
                          "order by", "  parameter"}));
    QCOMPARE(BuildLines(TSQLQueryLogMinerOutput::Class()),
             (QStringList{"select", "  timestamp", " ,username", " ,session_info", " ,sql_redo", "from",
                          "  v$logmnr_contents", "order by", "  timestamp"}));
    QCOMPARE(BuildLines(TSQLQuerySqlArea::Class(), {}, {}, {"1", "0", "last_active_time", "desc"}).first(),
             QStringLiteral("select"));
    QCOMPARE(BuildLines(TSQLQueryDBCacheAdvice::Class()),
             (QStringList{"select /*+RULE */", "  size_for_estimate", " ,estd_physical_reads", "from",
                          "  v$db_cache_advice", "where name = 'DEFAULT'", "  and advice_status = 'ON'",
                          "order by", "  size_for_estimate"}));
    QCOMPARE(info.VersionReads, 0); // no version branch
}

void tst_DynViewQueries::parameters_filter_is_a_doubled_literal()
{
    TFakeConnectionInfo info;
    QStringList all = BuildLines(TSQLQueryParameters::Class());
    QVERIFY(!all.join('\n').contains("where"));
    QCOMPARE(all.mid(all.size() - 2), (QStringList{"order by", "  name"}));
    QVERIFY(BuildLines(TSQLQueryParameters::Class(), {}, {}, {""}) == all);
    const QStringList one = BuildLines(TSQLQueryParameters::Class(), {}, {}, {"db_cache_size"});
    QVERIFY(one.contains("where upper(name) = 'DB_CACHE_SIZE'"));
    const QStringList quoted = BuildLines(TSQLQueryParameters::Class(), {}, {}, {"x' or 'a'='a"});
    QVERIFY(quoted.contains("where upper(name) = 'X'' OR ''A''=''A'"));
}

void tst_DynViewQueries::sql_area_text_and_ages()
{
    TFakeConnectionInfo info;
    const QStringList lines =
        BuildLines(TSQLQuerySqlArea::Class(), {}, {}, {" 7", "0", "last_active_time", "desc"});
    QCOMPARE(lines.size(), 1 + 31 + 5);
    QCOMPARE(lines[1], QStringLiteral("  sql_fulltext"));
    QCOMPARE(lines[31], QStringLiteral(" ,bind_data"));
    QCOMPARE(lines.mid(32), (QStringList{"from", "  v$sqlarea",
                                         "where last_active_time between sysdate - 7 and sysdate - 0",
                                         "order by", "  last_active_time desc"}));
}

void tst_DynViewQueries::sql_area_refuses_ages_that_are_not_numbers_data()
{
    QTest::addColumn<QStringList>("Custom");
    QTest::newRow("maximum age") << QStringList{"1 or 1=1", "0", "last_active_time", "desc"};
    QTest::newRow("minimum age") << QStringList{"1", "", "last_active_time", "desc"};
    QTest::newRow("fraction") << QStringList{"1.5", "0", "last_active_time", "desc"};
    QTest::newRow("order column") << QStringList{"1", "0", "1; drop table x", "desc"};
    QTest::newRow("no inputs") << QStringList{};
}

void tst_DynViewQueries::sql_area_refuses_ages_that_are_not_numbers()
{
    QFETCH(QStringList, Custom);
    TFakeConnectionInfo info;
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TSQLQuerySqlArea::Class(), {}, {}, Custom));
}

void tst_DynViewQueries::layout_variants()
{
    TFakeConnectionInfo info;
    const QStringList pga = BuildLines(TSQLQueryPGATargetAdvice::Class());
    QCOMPARE(pga[1], QStringLiteral("  round(pga_target_for_estimate  / 1024 / 1024) pga_target_for_estimate"));
    QVERIFY(pga.contains("from v$pga_target_advice"));
    QVERIFY(BuildLines(TSQLQueryMemoryTargetAdvice::Class()).contains("from v$memory_target_advice"));
    const QStringList sp = BuildLines(TSQLQuerySPParameters::Class());
    QCOMPARE(sp.mid(sp.size() - 5), (QStringList{"from", " v$spparameter", "order by", "  sid", " ,name"}));
}

BRENVO_TEST(tst_DynViewQueries)
#include "tst_DynViewQueries.moc"
