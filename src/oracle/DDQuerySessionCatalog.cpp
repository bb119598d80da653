#include "oracle/DDQuerySessionCatalog.h"

#include "oracle/DDQueryText.h"

void TDDQueryCatalog::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("owner"), QStringLiteral("table_name"), QStringLiteral("table_type")});
    t.From({t.V(QStringLiteral("_catalog o"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    if (!ObjectName().isEmpty()) {
        t.CondBind(QStringLiteral("table_name"), QStringLiteral(":p_objectname"), ObjectName());
    }
    if (!Custom(0).isEmpty()) {
        t.Cond(QStringLiteral("table_type in (") + Custom(0) + QStringLiteral(")"));
    }
    if (VersionAtLeast(OracleVersion100)) {
        const QString r = OraViewPrefix().toLower().replace(QStringLiteral("all"),
                                                            QStringLiteral("user"));
        SQL.Add(QStringLiteral("  and not exists (select 1"));
        SQL.Add(QStringLiteral("                  from ") + r + QStringLiteral("_recyclebin r"));
        SQL.Add(QStringLiteral("                  where r.object_name = o.table_name"));
        if (UseDBAViews()) {
            SQL.Add(QStringLiteral("                    and r.owner = "));
            SQL.AddBind(QStringLiteral(":p_ownername"), SchemaName());
        }
        SQL.Add(QStringLiteral("                    and r.type = o.table_type)"));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryCatalog)

void TDDQueryPLSQLCatalog::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("o.object_name"), QStringLiteral("o.object_type")});
    t.From({t.V(QStringLiteral("_objects o"))});
    t.Cond(QStringLiteral("object_type in ('PACKAGE', 'FUNCTION', 'PROCEDURE')"));
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    if (VersionAtLeast(OracleVersion100)) {
        t.RecycleBinTest(QStringLiteral("o.object_name"), QStringLiteral("o.owner"),
                         QStringLiteral("                    and r.type = o.object_type)"));
    }
    t.OrderBy({QStringLiteral("object_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryPLSQLCatalog)

void TDDQueryPrivsOfCurrentUser::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("privilege")});
    t.From({QStringLiteral("session_privs")});
    t.OrderBy({QStringLiteral("privilege")});
}
ORACLE_REGISTER_QUERY(TDDQueryPrivsOfCurrentUser)

void TSQLQueryUserPasswordExpiry::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("expiry_date")});
    t.From({QStringLiteral("user_users")});
}
ORACLE_REGISTER_QUERY(TSQLQueryUserPasswordExpiry)
