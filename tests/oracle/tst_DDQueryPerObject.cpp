#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQueryPerObject.h"

#include <QTest>

class tst_DDQueryPerObject : public QObject
{
    Q_OBJECT
private slots:
    void constraint_per_table_golden_text();
    void constraint_per_table_before_8_1();
    void grants_owner_column_follows_prefix();
    void refs_direction_and_index_types();
    void columns_per_table_versions_and_cluster();
    void outside_values_cannot_change_the_statement();
    void files_per_tablespace_halves();
};

void tst_DDQueryPerObject::constraint_per_table_golden_text()
{
    TFakeConnectionInfo info;
    TScopedConfig config;
    config.Mgr().Oracle()->DDQueryOptimizer = "/*+RULE */";
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, "HR", "EMP", TDDQueryConstraintPerTable::Class(), sql, QString("PK_EMP"));
    const QStringList lines = sql.Lines();
    QCOMPARE(lines.mid(0, 3), (QStringList{"select /*+RULE */", "  decode(cs.constraint_type, 'P', 0, 'R', 1, 2)", " ,cs.constraint_name"}));
    QCOMPARE(lines[13], QString("  ,cs.rely"));
    QCOMPARE(lines.mid(20, 5), (QStringList{"from", "  ALL_constraints cs", " ,ALL_cons_columns cc", " ,ALL_constraints cr", " ,ALL_cons_columns rc"}));
    QCOMPARE(lines.mid(25, 4), (QStringList{"where cs.owner = ", ":p_schemaname", "  and cs.table_name = ", ":p_tablename"}));
    QCOMPARE(lines.count("  and cs.constraint_name = 'PK_EMP'"), 2);
    QCOMPARE(lines.count("select"), 1);
    QCOMPARE(lines.count("  ,cs.rely"), 2);
    QCOMPARE(sql.Binds().size(), 4);
    QCOMPARE(lines.mid(lines.size() - 4), (QStringList{"order by", "  1", " ,2", " ,3"}));
    // one empty text adds no name condition; no object name reads the whole schema
    const QStringList schemaWide = BuildLines(TDDQueryConstraintPerTable::Class(), "HR", {}, {""});
    QVERIFY(!schemaWide.join('\n').contains("cs.constraint_name = '"));
    QVERIFY(!schemaWide.contains(":p_tablename"));
}

void tst_DDQueryPerObject::constraint_per_table_before_8_1()
{
    TFakeConnectionInfo info;
    info.Version = {8, 0, 6};
    QVERIFY(!BuildLines(TDDQueryConstraintPerTable::Class(), "HR", "EMP").contains("  ,cs.rely"));
}

void tst_DDQueryPerObject::grants_owner_column_follows_prefix()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryGrantsPerTable::Class(), "HR", "EMP").contains("  and table_schema = "));
    info.DBAViews = true;
    const QStringList lines = BuildLines(TDDQueryGrantsPerTableColumn::Class(), "HR", "EMP");
    QVERIFY(lines.contains("  and owner = "));
    QVERIFY(lines.contains("  DBA_col_privs"));
}

void tst_DDQueryPerObject::refs_direction_and_index_types()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryRefsPerTable::Class(), "HR", "EMP", {"AllIts"}).contains("where ac2.owner = "));
    QVERIFY(BuildLines(TDDQueryRefsPerTable::Class(), "HR", "EMP").contains("where ac1.owner = "));
    QVERIFY(!BuildLines(TDDQueryColumnsPerIndex::Class(), "HR", "EMP_PK", {""}).join('\n').contains("atc."));
    QVERIFY(BuildLines(TDDQueryColumnsPerIndex::Class(), "HR", "EMP_PK").contains(" ,ALL_tab_columns atc"));
}

void tst_DDQueryPerObject::columns_per_table_versions_and_cluster()
{
    TFakeConnectionInfo info;
    info.Version = {8, 1, 7};
    QStringList lines = BuildLines(TDDQueryColumnsPerTable::Class(), "HR", "EMP");
    QVERIFY(lines.contains("        ,cols.data_length) length"));
    QVERIFY(lines.contains("        ,0 char_length "));
    info.Version = OracleVersion90;
    lines = BuildLines(TDDQueryColumnsPerTable::Class(), "HR", "EMP", {"TABLE"});
    QVERIFY(lines.contains("        ,coalesce(cols.char_col_decl_length, cols.data_length, cols.char_length)) length"));
    QVERIFY(lines.contains(" ,ALL_col_comments coms"));
    lines = BuildLines(TDDQueryColumnsPerTable::Class(), "HR", "C1", {"CLUSTER"});
    QVERIFY(lines.contains(" ,'' comments"));
    QVERIFY(!lines.join('\n').contains("coms."));
}

void tst_DDQueryPerObject::outside_values_cannot_change_the_statement()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryModificationsPerTable::Class(), "HR", "A'B").contains("  and table_name = 'A''B'"));
    QVERIFY(BuildLines(TDDQueryForeignKeyColumnsPerSchema::Class(), "HR", "",
                       {"EMP", "DE'PT", "A,B"})
                .contains("  and acf.table_name in ('EMP','DE''PT','A,B')"));
    QVERIFY(BuildLines(TDDQueryForeignKeyColumnsPerSchema::Class(), "HR", "", {"X') or (1=1"})
                .contains("  and acf.table_name in ('X'') or (1=1')"));
    QVERIFY(BuildLines(TDDQueryBindingsPerOperator::Class(), "HR", "OP", {"2"}).contains("  and binding# = 2"));
    QVERIFY_THROWS_EXCEPTION(EOracleNameError, BuildLines(TDDQueryBindingsPerOperator::Class(), "HR", "OP", {"2 or 1=1"}));
}

void tst_DDQueryPerObject::files_per_tablespace_halves()
{
    TFakeConnectionInfo info;
    QStringList lines = BuildLines(TDDQueryFilesPerTablespace::Class(), {}, {}, {"USE"});
    QCOMPARE(lines.count("union all"), 1);
    QCOMPARE(lines.count(" ,dba_free_space s"), 2);
    QCOMPARE(lines.count("group by"), 2);
    QVERIFY(!lines.contains(":p_tablespace_name"));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"order by", "  2, 1"}));
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, {}, "USERS", TDDQueryFilesPerTablespace::Class(), sql, QStringList{});
    QVERIFY(sql.Lines().contains("and f.tablespace_name = "));
    QVERIFY(sql.Lines().contains("  and f.tablespace_name = "));
    QCOMPARE(sql.Binds().size(), 2);
    QVERIFY(!sql.Lines().contains("group by"));
}

BRENVO_TEST(tst_DDQueryPerObject)
#include "tst_DDQueryPerObject.moc"
