#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQuerySessionCatalog.h"
#include "oracle/DDQuerySourceSession.h"

#include <QTest>

class tst_DDQuerySessionCatalog : public QObject
{
    Q_OBJECT
private slots:
    void catalog_recycle_bin_by_prefix_and_version();
    void plsql_catalog_and_privileges();
    void source_search_context();
    void all_locks_conditions();
    void session_and_instance_texts();
};

void tst_DDQuerySessionCatalog::catalog_recycle_bin_by_prefix_and_version()
{
    TFakeConnectionInfo info;
    QStringList lines = BuildLines(TDDQueryCatalog::Class(), "HR", {}, {"'TABLE', 'VIEW'"});
    QCOMPARE(lines, (QStringList{"select ", "  owner", " ,table_name", " ,table_type", "from",
                                 "  ALL_catalog o", "where owner = ", ":p_schemaname",
                                 "  and table_type in ('TABLE', 'VIEW')",
                                 "  and not exists (select 1",
                                 "                  from user_recyclebin r",
                                 "                  where r.object_name = o.table_name",
                                 "                    and r.type = o.table_type)"}));
    info.DBAViews = true;
    lines = BuildLines(TDDQueryCatalog::Class(), "HR", "EMP");
    QVERIFY(lines.contains("  DBA_catalog o"));
    QVERIFY(lines.contains("                  from dba_recyclebin r"));
    const qsizetype owner = lines.indexOf("                    and r.owner = ");
    QVERIFY(owner > 0);
    QCOMPARE(lines[owner + 1], QStringLiteral(":p_ownername"));
    QVERIFY(lines.contains(":p_objectname"));
    info.Version = TOracleVersion{9, 2};
    lines = BuildLines(TDDQueryCatalog::Class(), "HR");
    QVERIFY(!lines.join('\n').contains("recyclebin"));
}

void tst_DDQuerySessionCatalog::plsql_catalog_and_privileges()
{
    TFakeConnectionInfo info;
    info.DBAViews = true;
    QStringList lines = BuildLines(TDDQueryPLSQLCatalog::Class(), "HR");
    QCOMPARE(lines.mid(0, 9),
             (QStringList{"select ", "  o.object_name", " ,o.object_type", "from", "  DBA_objects o",
                          "where object_type in ('PACKAGE', 'FUNCTION', 'PROCEDURE')",
                          "  and owner = ", ":p_schemaname", "  and not exists (select 1"}));
    QVERIFY(lines.contains("                    and r.owner = o.owner"));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"order by", "  object_name"}));
    QCOMPARE(BuildLines(TDDQueryPrivsOfCurrentUser::Class()),
             (QStringList{"select ", "  privilege", "from", "  session_privs", "order by", "  privilege"}));
    QCOMPARE(BuildLines(TSQLQueryUserPasswordExpiry::Class()),
             (QStringList{"select ", "  expiry_date", "from", "  user_users"}));
}

void tst_DDQuerySessionCatalog::source_search_context()
{
    TFakeConnectionInfo info;
    const QStringList lines =
        BuildLines(TDDQuerySearchSourceContext::Class(), "HR", "EMP_PKG", {"PACKAGE BODY", "3,4,5"});
    QCOMPARE(lines, (QStringList{"select ", "  line", " ,text", "from", "  ALL_source",
                                 "where owner = ", ":p_schemaname", "  and name = ", ":p_name",
                                 "  and type = 'PACKAGE BODY'", "  and line in (3,4,5)", "order by line"}));
    const QStringList search = BuildLines(TDDQuerySearchSources::Class(), "HR", "it's");
    QVERIFY(search.contains(":p_search_text")); // bound, so quotes need no escaping
    QVERIFY(!search.join('\n').contains("it's"));
}

void tst_DDQuerySessionCatalog::all_locks_conditions()
{
    TFakeConnectionInfo info;
    QStringList lines = BuildLines(TDDQueryAllLocks::Class(), {}, "42", {"Blocking"});
    QVERIFY(lines.contains("  and lk.block = 1"));
    QVERIFY(lines.contains("  and s.sid = '42'"));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"order by", "  1"}));
    lines = BuildLines(TDDQueryAllLocks::Class(), {}, {}, {""});
    QVERIFY(!lines.contains("  and lk.block = 1"));
    QVERIFY(!lines.join('\n').contains("s.sid = '"));
}

void tst_DDQuerySessionCatalog::session_and_instance_texts()
{
    TFakeConnectionInfo info;
    QStringList lines = BuildLines(TDDQueryGetOpenCursors::Class());
    QVERIFY(!lines.join('\n').contains("where"));
    lines = BuildLines(TDDQueryGetSQLText::Class(), {}, {}, {"12345"});
    QCOMPARE(lines[0], QStringLiteral("select /* FIRST_ROWS */"));
    QVERIFY(lines.contains("  and s1.hash_value = 12345"));
    lines = BuildLines(TDDQueryLongOpsPerSession::Class(), "12", "345");
    QVERIFY(lines.contains("where sid = 12"));
    QVERIFY(lines.contains("  and serial# = 345"));
    lines = BuildLines(TDDQuerySGAStats::Class());
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"order by", "  1", " ,3 desc"}));
    QVERIFY(lines.contains("  coalesce(pool, 'other pools') pool"));
}

BRENVO_TEST(tst_DDQuerySessionCatalog)
#include "tst_DDQuerySessionCatalog.moc"
