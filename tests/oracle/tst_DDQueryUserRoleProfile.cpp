#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQueryUserRoleProfile.h"

#include <QTest>

class tst_DDQueryUserRoleProfile : public QObject
{
    Q_OBJECT
private slots:
    void privs_per_role_golden_text();
    void objects_per_user_types();
    void users_per_profile_before_9_0();
    void tablespaces_per_user_repeats_the_bind();
};

void tst_DDQueryUserRoleProfile::privs_per_role_golden_text()
{
    TFakeConnectionInfo info;
    QCOMPARE(BuildLines(TDDQueryPrivsPerRole::Class(), {}, "APP'ROLE"),
             (QStringList{"select ", "  privilege", " ,admin_option",
                          " ,decode(grantee, 'PUBLIC', 'PUBLIC', null) granted_role", "from", "  dba_sys_privs",
                          "where grantee in ('APP''ROLE', 'PUBLIC')", "union", "select", "  dsp.privilege",
                          " ,dsp.admin_option", " ,drp.granted_role", "from", "   dba_sys_privs dsp",
                          "  ,dba_role_privs drp", "where dsp.grantee = drp.granted_role",
                          "  and drp.grantee in ('APP''ROLE', 'PUBLIC')", "order by", "  1"}));
}

void tst_DDQueryUserRoleProfile::objects_per_user_types()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryObjectsPerUser::Class(), {}, "HR", {"TABLE", "VIEW"})
                .contains("  and object_type in ('TABLE', 'VIEW')"));
    QVERIFY(!BuildLines(TDDQueryObjectsPerUser::Class(), {}, "HR", {""}).join('\n').contains("object_type in"));
    TScopedConfig config;
    config.Mgr().Oracle()->DDQueryOptimizer = "/*+RULE */";
    QCOMPARE(BuildLines(TDDQueryObjectTypesPerUser::Class(), "HR")[0], QString("select distinct /*+RULE */"));
}

void tst_DDQueryUserRoleProfile::users_per_profile_before_9_0()
{
    TFakeConnectionInfo info;
    QVERIFY(BuildLines(TDDQueryUsersPerProfile::Class(), {}, "DEFAULT").contains(" ,account_status"));
    info.Version = {8, 1, 7};
    QVERIFY(!BuildLines(TDDQueryUsersPerProfile::Class(), {}, "DEFAULT").contains(" ,account_status"));
}

void tst_DDQueryUserRoleProfile::tablespaces_per_user_repeats_the_bind()
{
    TFakeConnectionInfo info;
    info.DBAViews = true;
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(1, "HR", {}, TDDQueryTablespacesPerUser::Class(), sql, QStringList{});
    QCOMPARE(sql.Binds().size(), 2);
    QVERIFY(sql.Lines().contains("from DBA_tables"));
    QVERIFY(sql.Lines().contains("from DBA_indexes"));
    QVERIFY(sql.Lines().contains("select distinct"));
}

BRENVO_TEST(tst_DDQueryUserRoleProfile)
#include "tst_DDQueryUserRoleProfile.moc"
