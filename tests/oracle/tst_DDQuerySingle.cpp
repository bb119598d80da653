#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQuerySingle.h"

#include <QTest>

class tst_DDQuerySingle : public QObject
{
    Q_OBJECT
private slots:
    void proc_arguments_standalone_and_packaged();
    void recycle_bin_by_prefix();
    void version_branches();
    void every_single_query_starts_with_select();
};

void tst_DDQuerySingle::proc_arguments_standalone_and_packaged()
{
    TFakeConnectionInfo info;
    info.DBAViews = true;
    QStringList lines = BuildLines(TDDQueryProcArguments::Class(), "HR", "RAISE_SAL");
    QVERIFY(lines.contains("  all_arguments")); // always the ALL view
    QVERIFY(lines.contains("  and package_name is null"));
    QVERIFY(!lines.join('\n').contains("overload, 1"));
    lines = BuildLines(TDDQueryProcArguments::Class(), "HR", "RAISE_SAL", {"EMP_PKG", "2", "0"});
    const qsizetype where = lines.indexOf("where owner = ");
    QCOMPARE(lines.mid(where), (QStringList{"where owner = ", ":p_schemaname", "  and object_name = ",
                                            ":p_objectname", "  and data_type is not null",
                                            "  and nvl(overload, 1) = '2'", "  and package_name = 'EMP_PKG'",
                                            "  and data_level <= '0'", "order by", "  overload", " ,sequence"}));
}

void tst_DDQuerySingle::recycle_bin_by_prefix()
{
    TFakeConnectionInfo info;
    QStringList lines = BuildLines(TDDQueryRecycleBin::Class(), "HR", {}, {"TABLE"});
    QCOMPARE(lines, (QStringList{"select distinct ", "  user owner", " ,type", " ,original_name", "from",
                                 "  recyclebin", "where type = 'TABLE'", "order by original_name"}));
    info.DBAViews = true;
    lines = BuildLines(TDDQueryRecycleBin::Class(), "HR", {}, {"TABLE", "EMP"});
    QVERIFY(lines.contains("  dba_recyclebin"));
    QVERIFY(lines.contains(":p_schemaname"));
    QVERIFY(lines.contains("  and original_name = 'EMP'"));
    QCOMPARE(lines.last(), QString(",object_name"));
    QVERIFY(BuildLines(TDDQueryTypesInRecycleBin::Class(), "HR").contains("  dba_recyclebin"));
}

void tst_DDQuerySingle::version_branches()
{
    TFakeConnectionInfo info;
    info.Version = {8, 0, 5};
    QVERIFY(!BuildLines(TDDQueryDataFileSize::Class(), {}, "/u01/a.dbf").contains("union"));
    QVERIFY(!BuildLines(TDDQueryTypeListWithBodies::Class(), "HR").join('\n').contains("recyclebin"));
    info.Version = OracleVersion100;
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, {}, "/u01/a.dbf", TDDQueryDataFileSize::Class(), sql, QStringList{});
    QVERIFY(sql.Lines().contains("union"));
    QCOMPARE(sql.Binds().size(), 2);
    QVERIFY(BuildLines(TDDQueryTypeListWithBodies::Class(), "HR").contains("                  from user_recyclebin r"));
}

void tst_DDQuerySingle::every_single_query_starts_with_select()
{
    TFakeConnectionInfo info;
    for (const char *name : {"TDDQueryObjectUsedby", "TDDQueryOutlineHints", "TDDQueryExtentsTooSmall",
                             "TDDQueryTriggerColumns", "TDDQueryFKBetweenTables"}) {
        TOracleFactoryQueryClass c = FindQueryClass(name);
        QVERIFY2(c, name);
        QVERIFY(BuildLines(c, "HR", "X", {"TABLE"}).value(0).startsWith("select"));
    }
    QVERIFY(BuildLines(TDDQueryOutlineHints::Class(), "HR", "O'1").contains("  and name= 'O''1'"));
}

BRENVO_TEST(tst_DDQuerySingle)
#include "tst_DDQuerySingle.moc"
