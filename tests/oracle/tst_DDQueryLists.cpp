#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQueryLists.h"

#include <QTest>

Q_DECLARE_METATYPE(TOracleVersion)

class tst_DDQueryLists : public QObject
{
    Q_OBJECT
private slots:
    void object_list_golden_text();
    void recycle_bin_test_by_version_and_prefix_data();
    void recycle_bin_test_by_version_and_prefix();
    void table_list_parts();
    void version_thresholds();
    void quoted_values_are_doubled();
    void every_list_writes_a_hinted_select();
};

void tst_DDQueryLists::object_list_golden_text()
{
    TFakeConnectionInfo info;
    info.Version = {9, 2, 0, 0, 0};
    TScopedConfig config;
    config.Mgr().Oracle()->DDQueryOptimizer = "/*+RULE */";
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, "HR", {}, TDDQueryFunctionProcedureList::Class(), sql, "VALID");
    QCOMPARE(sql.Lines(), (QStringList{"select /*+RULE */", "  o.object_name", " ,o.object_type",
                                       " ,o.status", " ,o.last_ddl_time", "from ALL_objects o",
                                       "where o.owner = ", ":p_schemaname",
                                       "  and o.object_type in ('FUNCTION','PROCEDURE')",
                                       "  and o.status = 'VALID'", "order by", "  o.object_name"}));
    QCOMPARE(sql.Binds().size(), 1);
    QCOMPARE(sql.Binds()[0].Line, 7);
    QCOMPARE(sql.Binds()[0].Value, QString("HR"));
    const QStringList java = BuildLines(TDDQueryJavaClassList::Class(), "HR");
    QVERIFY(java.contains(" ,DBMS_Java.longname(o.object_name) long_name"));
    QVERIFY(java.contains("  and o.object_type = 'JAVA CLASS'"));
    QCOMPARE(java.last(), QString("  5"));
}

void tst_DDQueryLists::recycle_bin_test_by_version_and_prefix_data()
{
    QTest::addColumn<TOracleVersion>("version");
    QTest::addColumn<bool>("dba");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("9.2 none") << OracleVersion92 << false << QStringList();
    QTest::newRow("10.0 user view") << OracleVersion100 << false
        << QStringList{"  and not exists (select 1", "                  from user_recyclebin r",
                       "                  where r.object_name = o.object_name",
                       "                    and r.type = o.object_type)"};
    QTest::newRow("19 dba view") << TOracleVersion{19, 3} << true
        << QStringList{"  and not exists (select 1", "                  from dba_recyclebin r",
                       "                  where r.object_name = o.object_name",
                       "                    and r.owner = o.owner",
                       "                    and r.type = o.object_type)"};
}

void tst_DDQueryLists::recycle_bin_test_by_version_and_prefix()
{
    QFETCH(TOracleVersion, version);
    QFETCH(bool, dba);
    QFETCH(QStringList, expected);
    TFakeConnectionInfo info;
    info.Version = version;
    info.DBAViews = dba;
    const QStringList lines = BuildLines(TDDQueryViewList::Class(), "HR");
    QCOMPARE(lines[5], dba ? QString("from DBA_objects o") : QString("from ALL_objects o"));
    const qsizetype start = lines.indexOf("  and not exists (select 1");
    QCOMPARE(start < 0 ? QStringList() : lines.mid(start, expected.size()), expected);
}

void tst_DDQueryLists::table_list_parts()
{
    TFakeConnectionInfo info;
    TScopedConfig config;
    config.Mgr().SchemaBrowser()->IncludeObjectTables = false;
    QStringList lines = BuildLines(TDDQueryTableList::Class(), "HR", {}, {"0"});
    QVERIFY(!lines.contains("union all"));
    QVERIFY(!lines.join('\n').contains("_nested_tables"));
    QCOMPARE(lines.mid(0, 8), (QStringList{"select ", "  at.table_name", " ,at.tablespace_name", "from",
                                           "  ALL_tables at", "where at.owner = ", ":p_schemaname",
                                           "  and not exists (select 1"}));
    config.Mgr().SchemaBrowser()->IncludeObjectTables = true;
    lines = BuildLines(TDDQueryTableList::Class(), "HR", "USERS", {"3"});
    QCOMPARE(lines.count("union all"), 1);
    QCOMPARE(lines.count("select"), 1); // the second part carries no hint
    QVERIFY(lines.contains("  ALL_object_tables at"));
    QVERIFY(lines.contains("  and at.nested <> 'YES'"));
    QCOMPARE(lines.count("  and at.tablespace_name = "), 2);
    QVERIFY(lines.contains("                    and nt.table_name = at.table_name)"));
    QVERIFY(lines.contains("                    and nt.parent_table_name = at.table_name)"));
    QCOMPARE(lines.count("                  from user_recyclebin r"), 2);
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"order by", "  1"}));
    info.Version = {8, 1, 7};
    lines = BuildLines(TDDQueryTableList::Class(), "HR", {}, {"3"});
    QVERIFY(!lines.join('\n').contains("not exists"));
}

void tst_DDQueryLists::version_thresholds()
{
    TFakeConnectionInfo info;
    info.Version = {10, 2};
    QCOMPARE(BuildLines(TDDQueryUserList::Class()), (QStringList{"select ", "  username", "from", "  ALL_users", "order by", "  username"}));
    info.DBAViews = true;
    QVERIFY(BuildLines(TDDQueryUserList::Class()).contains(" ,account_status"));
    QVERIFY(!BuildLines(TDDQueryUserList::Class()).contains(" ,oracle_maintained"));
    info.Version = OracleVersion120;
    QVERIFY(BuildLines(TDDQueryUserList::Class()).contains(" ,oracle_maintained"));
    info.Version = {8, 1, 7};
    QCOMPARE(BuildLines(TDDQueryDimensionList::Class(), "HR")[2],
             QString(" ,decode(invalid, 'N', 'VALID', 'ERROR') compile_state"));
    QVERIFY(BuildLines(TDDQueryTablespaceList::Class()).contains(" ,contents"));
    info.Version = {8, 0, 5};
    QVERIFY(!BuildLines(TDDQueryTablespaceList::Class()).contains(" ,contents"));
    info.Version = OracleVersion90;
    QCOMPARE(BuildLines(TDDQueryDimensionList::Class(), "HR")[2], QString(" ,compile_state"));
}

void tst_DDQueryLists::quoted_values_are_doubled()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryDBLinkList::Class(), "O'X").contains("where owner = 'O''X'"));
    QVERIFY(BuildLines(TDDQueryConstraintList::Class(), "HR", {}, {"P' or '1'='1"})
                .contains("  and c.constraint_type = 'P'' or ''1''=''1'"));
    QVERIFY(!BuildLines(TDDQuerySessionList::Class(), {}, {}, {"ALL"}).contains("  and s.username is not null"));
    QVERIFY(BuildLines(TDDQuerySessionList::Class()).contains("  and s.type <> 'BACKGROUND'"));
    QVERIFY(!BuildLines(TDDQueryOutlineList::Class(), "HR").join('\n').contains("where"));
}

void tst_DDQueryLists::every_list_writes_a_hinted_select()
{
    TFakeConnectionInfo info;
    TScopedConfig config;
    config.Mgr().Oracle()->DDQueryOptimizer = "/*+ALL_ROWS*/";
    int lists = 0;
    for (TOracleFactoryQueryClass c : RegisteredQueryClasses()) {
        if (!QByteArray(c->Name).endsWith("List") || QByteArray(c->Name).startsWith("TDDQueryScheduler")) {
            continue;
        }
        ++lists;
        const QStringList lines = BuildLines(c, "HR");
        QVERIFY2(lines.value(0).startsWith("select /*+ALL_ROWS*/"), c->Name);
        QCOMPARE(c->Family, oqfDictionary);
    }
    QCOMPARE(lists, 41);
}

BRENVO_TEST(tst_DDQueryLists)
#include "tst_DDQueryLists.moc"
