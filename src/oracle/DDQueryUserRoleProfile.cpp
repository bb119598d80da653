#include "oracle/DDQueryUserRoleProfile.h"

#include "oracle/DDQueryText.h"

namespace {

QString UrS(const char *Text)
{
    return QString::fromLatin1(Text);
}

QStringList UrItems(std::initializer_list<const char *> Items)
{
    QStringList result;
    for (const char *i : Items) {
        result << UrS(i);
    }
    return result;
}

// The user, role or profile name between quotes, quotes doubled.
QString UrName(const TOracleFactoryQuery &Q)
{
    return QuoteSQLLiteral(Q.ObjectName());
}

void UrSimple(TDDQueryText &t, std::initializer_list<const char *> Items, const char *View,
              const char *Column, std::initializer_list<const char *> Order)
{
    t.Select(UrItems(Items));
    t.From({UrS(View)});
    t.CondLiteral(UrS(Column), t.Q.ObjectName());
    if (Order.size() > 0) {
        t.OrderBy(UrItems(Order));
    }
}

} // namespace

void TDDQueryPrivsPerRole::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"privilege", "admin_option", "decode(grantee, 'PUBLIC', 'PUBLIC', null) granted_role"}));
    t.From({UrS("dba_sys_privs")});
    t.Cond(UrS("grantee in (") + UrName(*this) + UrS(", 'PUBLIC')"));
    t.Line(UrS("union"));
    t.SelectNoHint(UrItems({"dsp.privilege", "dsp.admin_option", "drp.granted_role"}));
    t.Line(UrS("from"));
    t.Line(UrS("   dba_sys_privs dsp"));
    t.Line(UrS("  ,dba_role_privs drp"));
    t.ResetWhere();
    t.Cond(UrS("dsp.grantee = drp.granted_role"));
    t.Cond(UrS("drp.grantee in (") + UrName(*this) + UrS(", 'PUBLIC')"));
    t.OrderBy({UrS("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryPrivsPerRole)

void TDDQueryAssignedResourceGroups::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"grantee", "granted_group", "grant_option", "initial_group"}));
    t.From({UrS("dba_rsrc_consumer_group_privs")});
    t.Cond(UrS("grantee in (") + UrName(*this) + UrS(", 'PUBLIC')"));
    t.OrderBy({UrS("granted_group")});
}
ORACLE_REGISTER_QUERY(TDDQueryAssignedResourceGroups)

void TDDQueryColumnRightsPerRole::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"owner", "table_name", "grantor", "privilege", "grantable", "column_name"}, "dba_col_privs",
             "grantee", {"owner", "table_name", "privilege"});
}
ORACLE_REGISTER_QUERY(TDDQueryColumnRightsPerRole)

void TDDQueryColumnRightsPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"owner", "table_name", "privilege", "grantor", "grantable", "column_name"}, "dba_col_privs",
             "grantee", {"owner", "table_name", "privilege"});
}
ORACLE_REGISTER_QUERY(TDDQueryColumnRightsPerUser)

void TDDQueryObjectTypesPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SQL.Add(UrS("select distinct ") + TOracleFactoryQuery::GetOptimizerHint());
    t.Line(UrS("  object_type"));
    t.From({t.V(UrS("_objects"))});
    t.CondBind(UrS("owner"), UrS(":p_schemaname"), SchemaName());
    t.Cond(UrS("generated = 'N'"));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectTypesPerUser)

void TDDQueryDefaultTablespaces::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"property_name", "property_value"}));
    t.From({UrS("database_properties")});
    t.Cond(UrS("property_name in ('DEFAULT_PERMANENT_TABLESPACE', 'DEFAULT_TEMP_TABLESPACE')"));
}
ORACLE_REGISTER_QUERY(TDDQueryDefaultTablespaces)

void TDDQueryObjectsPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"object_name", "object_type", "subobject_name", "created", "last_ddl_time", "status"}));
    t.From({t.V(UrS("_objects"))});
    t.CondLiteral(UrS("owner"), ObjectName());
    if (!CustomInfo().isEmpty() && !CustomInfo()[0].isEmpty()) {
        QStringList types;
        for (const QString &type : CustomInfo()) {
            types << QuoteSQLLiteral(type);
        }
        t.Cond(UrS("object_type in (") + types.join(UrS(", ")) + QLatin1Char(')'));
    }
    t.OrderBy(UrItems({"object_type", "object_name"}));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectsPerUser)

void TDDQueryPrivsPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"privilege", "admin_option"}, "dba_sys_privs", "grantee", {"privilege"});
}
ORACLE_REGISTER_QUERY(TDDQueryPrivsPerUser)

void TDDQueryProxiesPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"proxy", "client", "authentication", "authorization_constraint", "role", "proxy_authority"}));
    t.From({UrS("dba_proxies")});
    t.Line(UrS("where proxy = ") + UrName(*this));
    t.Line(UrS("   or client = ") + UrName(*this));
    t.OrderBy({UrS("proxy")});
}
ORACLE_REGISTER_QUERY(TDDQueryProxiesPerUser)

void TDDQueryQuotasPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.SelectNoHint(UrItems({"tablespace_name", "username", "bytes", "max_bytes", "blocks", "max_blocks"}));
    t.From({UrS("dba_ts_quotas")});
    t.CondLiteral(UrS("username"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryQuotasPerUser)

void TDDQueryResourcesPerProfile::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"resource_name", "resource_type", "limit"}, "dba_profiles", "profile", {"resource_name"});
}
ORACLE_REGISTER_QUERY(TDDQueryResourcesPerProfile)

void TDDQueryRightsPerRole::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"owner", "table_name", "grantor", "privilege", "grantable"}, "dba_tab_privs", "grantee",
             {"owner", "table_name", "privilege"});
}
ORACLE_REGISTER_QUERY(TDDQueryRightsPerRole)

void TDDQueryRightsPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"owner", "table_name", "privilege", "grantor", "grantable"}, "dba_tab_privs", "grantee",
             {"owner", "table_name", "privilege"});
}
ORACLE_REGISTER_QUERY(TDDQueryRightsPerUser)

void TDDQueryRolesPerRole::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"granted_role", "admin_option", "default_role"}, "dba_role_privs", "grantee", {"granted_role"});
}
ORACLE_REGISTER_QUERY(TDDQueryRolesPerRole)

void TDDQueryRolesPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    UrSimple(t, {"granted_role", "admin_option", "default_role"}, "dba_role_privs", "grantee", {"granted_role"});
}
ORACLE_REGISTER_QUERY(TDDQueryRolesPerUser)

void TDDQueryTablespacesPerUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SQL.Add(UrS("select distinct ") + TOracleFactoryQuery::GetOptimizerHint());
    t.Line(UrS("  tablespace_name"));
    t.FromLine(t.V(UrS("_tables")));
    t.CondBind(UrS("owner"), UrS(":p_schemaname"), SchemaName());
    t.Cond(UrS("tablespace_name is not null"));
    t.Line(UrS("union"));
    t.Line(UrS("select distinct"));
    t.Line(UrS("  tablespace_name"));
    t.FromLine(t.V(UrS("_indexes")));
    t.ResetWhere();
    t.CondBind(UrS("owner"), UrS(":p_schemaname"), SchemaName());
    t.Cond(UrS("tablespace_name is not null"));
}
ORACLE_REGISTER_QUERY(TDDQueryTablespacesPerUser)

void TDDQueryUsersPerProfile::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList items{UrS("username")};
    if (VersionAtLeast(OracleVersion90)) {
        items << UrS("account_status");
    }
    items << UrItems({"expiry_date", "default_tablespace", "temporary_tablespace", "external_name"});
    t.Select(items);
    t.From({UrS("dba_users")});
    t.CondLiteral(UrS("profile"), ObjectName());
    t.OrderBy({UrS("username")});
}
ORACLE_REGISTER_QUERY(TDDQueryUsersPerProfile)

void TDDQueryUsersPerRole::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(UrItems({"rps.grantee", "'USER' grantee_type", "rps.admin_option", "rps.default_role"}));
    t.From(UrItems({"dba_role_privs rps", "dba_users uss"}));
    t.CondLiteral(UrS("rps.granted_role"), ObjectName());
    t.Cond(UrS("uss.username = rps.grantee"));
    t.Line(UrS("union"));
    t.SelectNoHint(UrItems({"rps.grantee", "'ROLE' grantee_type", "rps.admin_option", "rps.default_role"}));
    t.From(UrItems({"dba_role_privs rps", "dba_roles ros"}));
    t.ResetWhere();
    t.CondLiteral(UrS("rps.granted_role"), ObjectName());
    t.Cond(UrS("ros.role = rps.grantee"));
    t.OrderBy({UrS("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryUsersPerRole)
