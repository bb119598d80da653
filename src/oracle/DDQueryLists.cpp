#include "oracle/DDQueryLists.h"

#include "core/ConfigManager.h"
#include "oracle/DDQueryText.h"

// Values that a text carries between quotes (schema names, status filters) have their quotes
// doubled; every other value is a bind variable.

namespace {

const QString ListsObjectClosing = QStringLiteral("                    and r.type = o.object_type)");
const QString ListsJavaLongName = QStringLiteral("DBMS_Java.longname(o.object_name) long_name");

bool ListsIncludeObjectTables()
{
    return !ConfigManager || !ConfigManager->SchemaBrowser()
           || ConfigManager->SchemaBrowser()->IncludeObjectTables;
}

bool ListsHasCustom0(const TOracleFactoryQuery &Q)
{
    return !Q.CustomInfo().isEmpty() && !Q.CustomInfo()[0].isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Object lists

void TDDQueryCustomObjectsList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList items{QStringLiteral("o.object_name"), QStringLiteral("o.object_type"),
                      QStringLiteral("o.status"), QStringLiteral("o.last_ddl_time")};
    const QString extra = GetExtraColumn();
    if (!extra.isEmpty()) {
        items << extra;
    }
    t.Select(items);
    t.FromLine(t.V(QStringLiteral("_objects o")));
    t.CondBind(QStringLiteral("o.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    const QString types = GetObjectTypes();
    if (types.contains(QLatin1Char(','))) {
        t.Cond(QStringLiteral("o.object_type in ('") + QString(types).replace(QStringLiteral(","), QStringLiteral("','"))
               + QStringLiteral("')"));
    } else {
        t.Cond(QStringLiteral("o.object_type = '") + types + QLatin1Char('\''));
    }
    if (ListsHasCustom0(*this)) {
        t.CondLiteral(QStringLiteral("o.status"), Custom(0));
    }
    if (VersionAtLeast(OracleVersion100)) {
        t.RecycleBinTest(QStringLiteral("o.object_name"), QStringLiteral("o.owner"), ListsObjectClosing);
    }
    t.OrderBy({extra.isEmpty() ? QStringLiteral("o.object_name") : QStringLiteral("5")});
}

#define DD_OBJECTS_LIST(Name, Types, Extra)                                                        \
    QString Name::GetObjectTypes() const { return QStringLiteral(Types); }                         \
    QString Name::GetExtraColumn() const { return Extra; }                                         \
    ORACLE_REGISTER_QUERY(Name)

DD_OBJECTS_LIST(TDDQueryFunctionList, "FUNCTION", QString())
DD_OBJECTS_LIST(TDDQueryFunctionProcedureList, "FUNCTION,PROCEDURE", QString())
DD_OBJECTS_LIST(TDDQueryJavaClassList, "JAVA CLASS", ListsJavaLongName)
DD_OBJECTS_LIST(TDDQueryJavaDataList, "JAVA DATA", ListsJavaLongName)
DD_OBJECTS_LIST(TDDQueryJavaResourceList, "JAVA RESOURCE", ListsJavaLongName)
DD_OBJECTS_LIST(TDDQueryJavaSourceList, "JAVA SOURCE", ListsJavaLongName)
DD_OBJECTS_LIST(TDDQueryPackageBodyList, "PACKAGE BODY", QString())
DD_OBJECTS_LIST(TDDQueryPackageList, "PACKAGE", QString())
DD_OBJECTS_LIST(TDDQueryProcList, "PROCEDURE", QString())
DD_OBJECTS_LIST(TDDQueryTypeBodyList, "TYPE BODY", QString())
DD_OBJECTS_LIST(TDDQueryTypeList, "TYPE", QString())
DD_OBJECTS_LIST(TDDQueryViewList, "VIEW", QString())

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

// Steps shared by both parts of the table list: tablespace filter, materialized view containers
// and logs, nested tables, recycle bin.
void ListsTableFilters(TDDQueryText &t, TOracleFactoryQuery &Q, bool Version90, bool Version100,
                       const QString &NestedLastLine)
{
    if (!Q.ObjectName().isEmpty()) {
        t.CondBind(QStringLiteral("at.tablespace_name"), QStringLiteral(":p_tablespace_name"),
                   Q.ObjectName());
    }
    if (Version90) {
        t.Line(QStringLiteral("  and not exists (select 1"));
        t.Line(QStringLiteral("                  from ") + t.V(QStringLiteral("_mviews m")));
        t.Line(QStringLiteral("                  where m.owner = at.owner"));
        t.Line(QStringLiteral("                    and m.mview_name = at.table_name)"));
        t.Line(QStringLiteral("  and not exists (select 1"));
        t.Line(QStringLiteral("                  from ") + t.V(QStringLiteral("_mview_logs l")));
        t.Line(QStringLiteral("                  where l.log_owner = at.owner"));
        t.Line(QStringLiteral("                    and l.log_table = at.table_name)"));
        if (!Q.CustomInfo().isEmpty() && Q.CustomInfo()[0] != QLatin1String("0")) {
            t.Line(QStringLiteral("  and not exists (select 1"));
            t.Line(QStringLiteral("                  from ") + t.V(QStringLiteral("_nested_tables nt")));
            t.Line(QStringLiteral("                  where nt.owner = at.owner"));
            t.Line(NestedLastLine);
        }
    }
    if (Version100) {
        t.RecycleBinTest(QStringLiteral("at.table_name"), QStringLiteral("at.owner"), QStringLiteral(")"));
    }
}

} // namespace

void TDDQueryTableList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const bool v90 = VersionAtLeast(OracleVersion90);
    const bool v100 = VersionAtLeast(OracleVersion100);
    const QStringList items{QStringLiteral("at.table_name"), QStringLiteral("at.tablespace_name")};
    t.Select(items);
    t.From({t.V(QStringLiteral("_tables at"))});
    t.CondBind(QStringLiteral("at.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    ListsTableFilters(t, *this, v90, v100,
                      QStringLiteral("                    and nt.table_name = at.table_name)"));
    if (ListsIncludeObjectTables()) {
        t.Line(QStringLiteral("union all"));
        t.SelectNoHint(items);
        t.From({t.V(QStringLiteral("_object_tables at"))});
        t.ResetWhere();
        t.CondBind(QStringLiteral("at.owner"), QStringLiteral(":p_schemaname"), SchemaName());
        t.Cond(QStringLiteral("at.nested <> 'YES'"));
        ListsTableFilters(t, *this, v90, v100,
                          QStringLiteral("                    and nt.parent_table_name = at.table_name)"));
    }
    t.OrderBy({QStringLiteral("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryTableList)

// ---------------------------------------------------------------------------------------------
// The other kind lists

void TDDQueryClusterList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("cluster_name")});
    t.From({t.V(QStringLiteral("_clusters"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("cluster_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryClusterList)

void TDDQueryTablesPerCluster::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("table_name"), QStringLiteral("tablespace_name")});
    t.From({t.V(QStringLiteral("_tables"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.CondBind(QStringLiteral("cluster_name"), QStringLiteral(":p_objectname"), ObjectName());
    t.OrderBy({QStringLiteral("table_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryTablesPerCluster)

void TDDQueryConstraintList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("c.constraint_name"), QStringLiteral("c.status"),
              QStringLiteral("c.table_name"), QStringLiteral("c.constraint_type")});
    t.From({t.V(QStringLiteral("_constraints c"))});
    t.CondBind(QStringLiteral("c.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    if (ListsHasCustom0(*this)) {
        t.CondLiteral(QStringLiteral("c.constraint_type"), Custom(0));
    }
    if (VersionAtLeast(OracleVersion100)) {
        t.RecycleBinTest(QStringLiteral("c.table_name"), QStringLiteral("c.owner"), QStringLiteral(")"));
    }
    t.OrderBy({QStringLiteral("c.constraint_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryConstraintList)

void TDDQueryDBLinkList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("db_link")});
    t.From({t.V(QStringLiteral("_db_links"))});
    t.CondLiteral(QStringLiteral("owner"), SchemaName());
    t.OrderBy({QStringLiteral("db_link")});
}
ORACLE_REGISTER_QUERY(TDDQueryDBLinkList)

void TDDQueryDimensionList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("dimension_name"),
              VersionAtLeast(OracleVersion90)
                  ? QStringLiteral("compile_state")
                  : QStringLiteral("decode(invalid, 'N', 'VALID', 'ERROR') compile_state")});
    t.From({t.V(QStringLiteral("_dimensions"))});
    t.CondLiteral(QStringLiteral("owner"), SchemaName());
    t.OrderBy({QStringLiteral("dimension_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryDimensionList)

void TDDQueryDirectoryList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("directory_name")});
    t.From({t.V(QStringLiteral("_directories"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("directory_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryDirectoryList)

void TDDQueryGroupedPackageList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("object_name"),
              QStringLiteral("decode(max(decode(status, 'VALID', 0, 1)), 0, 'VALID', 'INVALID') STATUS"),
              QStringLiteral("sum(decode(object_type, 'PACKAGE', 1, 0)) package_count"),
              QStringLiteral("sum(decode(object_type, 'PACKAGE BODY', 1, 0)) package_body_count")});
    t.From({t.V(QStringLiteral("_objects"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.Cond(QStringLiteral("object_type in ('PACKAGE', 'PACKAGE BODY')"));
    t.Line(QStringLiteral("group by"));
    t.Line(QStringLiteral("  object_name"));
    t.OrderBy({QStringLiteral("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryGroupedPackageList)

void TDDQueryIndexList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("ai.index_name"), QStringLiteral("ai.tablespace_name"),
              QStringLiteral("ai.uniqueness"), QStringLiteral("ai.generated"),
              QStringLiteral("ac.constraint_type")});
    t.From({t.V(QStringLiteral("_indexes ai")), t.V(QStringLiteral("_constraints ac"))});
    t.CondBind(QStringLiteral("ai.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.Cond(QStringLiteral("ac.owner(+) = ai.owner"));
    t.Cond(QStringLiteral("ac.constraint_name(+) = ai.index_name"));
    if (!ObjectName().isEmpty()) {
        t.CondBind(QStringLiteral("ai.tablespace_name"), QStringLiteral(":p_tablespace_name"), ObjectName());
    }
    if (ListsHasCustom0(*this)) {
        t.Cond(QStringLiteral("ai.index_type <> ") + QuoteSQLLiteral(Custom(0)));
    }
    t.OrderBy({QStringLiteral("index_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryIndexList)

void TDDQueryIndexTypeList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("indextype_name")});
    t.From({t.V(QStringLiteral("_indextypes"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("indextype_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryIndexTypeList)

void TDDQueryJobList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("job"), QStringLiteral("what"), QStringLiteral("broken")});
    t.From({t.V(QStringLiteral("_jobs"))});
    t.CondBind(QStringLiteral("priv_user"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("job")});
}
ORACLE_REGISTER_QUERY(TDDQueryJobList)

void TDDQueryLibraryList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("library_name"), QStringLiteral("status")});
    t.From({t.V(QStringLiteral("_libraries"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("library_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryLibraryList)

void TDDQueryMViewList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("o.mview_name object_name"), QStringLiteral("o.compile_state")});
    t.From({t.V(QStringLiteral("_mviews o"))});
    t.CondBind(QStringLiteral("o.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    if (ListsHasCustom0(*this)) {
        t.CondLiteral(QStringLiteral("o.compile_state"), Custom(0));
    }
    t.OrderBy({QStringLiteral("o.mview_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryMViewList)

void TDDQueryMViewLogList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("master")});
    t.From({t.V(QStringLiteral("_mview_logs"))});
    t.CondBind(QStringLiteral("log_owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("master")});
}
ORACLE_REGISTER_QUERY(TDDQueryMViewLogList)

void TDDQueryOperatorList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("operator_name")});
    t.From({t.V(QStringLiteral("_operators"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("operator_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryOperatorList)

void TDDQueryOutlineList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("name"), QStringLiteral("category")});
    t.From({t.V(QStringLiteral("_outlines"))});
    if (OraViewPrefix() == QLatin1String("DBA")) {
        t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    }
    t.OrderBy({QStringLiteral("category"), QStringLiteral("name")});
}
ORACLE_REGISTER_QUERY(TDDQueryOutlineList)

void TDDQueryPrivilegeList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("name")});
    t.From({QStringLiteral("system_privilege_map")});
    t.OrderBy({QStringLiteral("name")});
}
ORACLE_REGISTER_QUERY(TDDQueryPrivilegeList)

void TDDQueryProfileList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("profile")}, QStringLiteral(" distinct"));
    t.From({QStringLiteral("dba_profiles")});
    t.OrderBy({QStringLiteral("profile")});
}
ORACLE_REGISTER_QUERY(TDDQueryProfileList)

void TDDQueryQueueList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("name"), QStringLiteral("queue_table")});
    t.From({t.V(QStringLiteral("_queues"))});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("queue_table"), QStringLiteral("name")});
}
ORACLE_REGISTER_QUERY(TDDQueryQueueList)

void TDDQueryQueueTableList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("queue_table")});
    t.From({t.V(QStringLiteral("_queue_tables"))});
    t.CondLiteral(QStringLiteral("owner"), SchemaName());
    t.OrderBy({QStringLiteral("queue_table")});
}
ORACLE_REGISTER_QUERY(TDDQueryQueueTableList)

void TDDQueryRoleList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    if (UseDBAViews()) {
        t.Select({QStringLiteral("role")});
        t.From({QStringLiteral("dba_roles")});
        t.OrderBy({QStringLiteral("role")});
        return;
    }
    // An ordinary user cannot read DBA_ROLES. The roles it can see are those granted to it (a
    // role's creator holds it WITH ADMIN OPTION, so its own roles are among them), enabled or
    // not, and those it holds through other roles; any of them may receive an object privilege.
    t.Select({QStringLiteral("granted_role role")});
    t.From({QStringLiteral("user_role_privs")});
    t.Line(QStringLiteral("union"));
    t.SelectNoHint({QStringLiteral("role")});
    t.From({QStringLiteral("session_roles")});
    t.OrderBy({QStringLiteral("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryRoleList)

void TDDQueryRollbackSegList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("segment_name"), QStringLiteral("status")});
    t.From({QStringLiteral("dba_rollback_segs")});
    t.CondBind(QStringLiteral("owner"), QStringLiteral(":p_schemaname"), SchemaName());
}
ORACLE_REGISTER_QUERY(TDDQueryRollbackSegList)

void TDDQuerySchemaList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("u.username")});
    t.From({t.V(QStringLiteral("_users u"))});
    t.Line(QStringLiteral("where exists (select 1"));
    t.Line(QStringLiteral("              from"));
    t.Line(QString(16, QLatin1Char(' ')) + t.V(QStringLiteral("_objects o")));
    t.Line(QStringLiteral("              where o.owner = u.username"));
    if (ListsHasCustom0(*this)) {
        t.Line(QStringLiteral("                 and o.status = ") + QuoteSQLLiteral(Custom(0)));
    }
    t.Line(QStringLiteral(")"));
    t.OrderBy({QStringLiteral("u.username")});
}
ORACLE_REGISTER_QUERY(TDDQuerySchemaList)

void TDDQuerySequenceList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("sequence_name")});
    t.FromLine(t.V(QStringLiteral("_sequences")));
    t.CondBind(QStringLiteral("sequence_owner"), QStringLiteral(":p_schemaname"), SchemaName());
    t.OrderBy({QStringLiteral("sequence_name")});
}
ORACLE_REGISTER_QUERY(TDDQuerySequenceList)

void TDDQuerySessionList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("decode(s.audsid, sys_context('userenv', 'sessionid'), 'Y', 'N') this_session"),
              QStringLiteral("s.status"), QStringLiteral("s.serial#"), QStringLiteral("s.type"),
              QStringLiteral("s.username dbuser"), QStringLiteral("s.osuser"),
              QStringLiteral("s.schemaname"), QStringLiteral("s.server"), QStringLiteral("s.machine"),
              QStringLiteral("s.terminal"), QStringLiteral("s.program dbprogram"),
              QStringLiteral("sysdate - (s.last_call_et / 86400) lastactivity"),
              QStringLiteral("p.program osprogram"), QStringLiteral("s.logon_time "),
              QStringLiteral("s.module"), QStringLiteral("s.action"), QStringLiteral("s.client_info"),
              QStringLiteral("s.lockwait"), QStringLiteral("si.physical_reads"),
              QStringLiteral("si.block_gets"), QStringLiteral("si.consistent_gets"),
              QStringLiteral("si.block_changes"), QStringLiteral("si.consistent_changes"),
              QStringLiteral("s.process"), QStringLiteral("p.spid"), QStringLiteral("p.pid"),
              QStringLiteral("si.sid"), QStringLiteral("s.sql_address"),
              QStringLiteral("s.sql_hash_value")});
    t.From({QStringLiteral("v$session s"), QStringLiteral("v$process p"), QStringLiteral("sys.v_$sess_io si")});
    t.Cond(QStringLiteral("s.paddr = p.addr(+)"));
    t.Cond(QStringLiteral("si.sid(+) = s.sid"));
    if (Custom(0) != QLatin1String("ALL")) {
        t.Cond(QStringLiteral("s.username is not null"));
        t.Cond(QStringLiteral("s.type <> 'BACKGROUND'"));
    }
    t.OrderBy({QStringLiteral("3")});
}
ORACLE_REGISTER_QUERY(TDDQuerySessionList)

void TDDQueryStandardFunctionList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("object_name"),
              QStringLiteral("lpad(to_number(coalesce(a.overload, 0)), 3, '0') overload"),
              QStringLiteral("position"),
              QStringLiteral("decode( position, 0, 'RETURN', argument_name ) argument_name"),
              QStringLiteral("data_type")});
    t.FromLine(QStringLiteral("all_arguments a"));
    t.Cond(QStringLiteral("package_name = 'STANDARD'"));
    t.Cond(QStringLiteral("(object_name not like ' SYS$%')"));
    t.Line(QStringLiteral("order by 1,2,3,4"));
}
ORACLE_REGISTER_QUERY(TDDQueryStandardFunctionList)

namespace {

// Synonyms and triggers join their view to the objects view for the status and DDL time.
void ListsObjectJoinFilters(TDDQueryText &t, TOracleFactoryQuery &Q, const QString &Alias,
                            const QString &NameColumn, const QString &ObjectType)
{
    t.Cond(QStringLiteral("o.owner = ") + Alias + QStringLiteral(".owner"));
    t.Cond(QStringLiteral("o.object_name = ") + Alias + QLatin1Char('.') + NameColumn);
    t.Cond(QStringLiteral("o.object_type = '") + ObjectType + QLatin1Char('\''));
    if (ListsHasCustom0(Q)) {
        t.CondLiteral(QStringLiteral("o.status"), Q.CustomInfo()[0]);
    }
    if (OracleVersionAtLeast(Q.OraVersion(), OracleVersion100)) {
        t.RecycleBinTest(QStringLiteral("o.object_name"), QStringLiteral("o.owner"), ListsObjectClosing);
    }
}

} // namespace

void TDDQuerySynonymList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("s.owner"), QStringLiteral("s.synonym_name"), QStringLiteral("s.table_owner"),
              QStringLiteral("s.table_name"), QStringLiteral("s.db_link"), QStringLiteral("o.object_name"),
              QStringLiteral("o.status"), QStringLiteral("o.last_ddl_time")});
    t.From({t.V(QStringLiteral("_synonyms s")), t.V(QStringLiteral("_objects o"))});
    t.CondBind(QStringLiteral("s.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    ListsObjectJoinFilters(t, *this, QStringLiteral("s"), QStringLiteral("synonym_name"), QStringLiteral("SYNONYM"));
    t.OrderBy({QStringLiteral("s.synonym_name")});
}
ORACLE_REGISTER_QUERY(TDDQuerySynonymList)

void TDDQueryTablespaceList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList items{QStringLiteral("tablespace_name")};
    if (VersionAtLeast(OracleVersion81)) {
        items << QStringLiteral("contents");
    }
    t.Select(items);
    // An ordinary user cannot read DBA_TABLESPACES; USER_TABLESPACES lists the tablespaces the
    // user may create objects in.
    t.From({UseDBAViews() ? QStringLiteral("dba_tablespaces") : QStringLiteral("user_tablespaces")});
    t.OrderBy({QStringLiteral("tablespace_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryTablespaceList)

void TDDQueryTriggerList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("t.trigger_name"), QStringLiteral("t.status enabled"),
              QStringLiteral("o.object_name"), QStringLiteral("o.status"), QStringLiteral("o.last_ddl_time")});
    t.From({t.V(QStringLiteral("_triggers t")), t.V(QStringLiteral("_objects o"))});
    t.CondBind(QStringLiteral("t.owner"), QStringLiteral(":p_schemaname"), SchemaName());
    ListsObjectJoinFilters(t, *this, QStringLiteral("t"), QStringLiteral("trigger_name"), QStringLiteral("TRIGGER"));
    t.OrderBy({QStringLiteral("t.trigger_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryTriggerList)

void TDDQueryUserList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList items{QStringLiteral("username")};
    if (VersionAtLeast(OracleVersion90) && OraViewPrefix() == QLatin1String("DBA")) {
        items << QStringLiteral("account_status");
    }
    if (VersionAtLeast(OracleVersion120)) {
        items << QStringLiteral("oracle_maintained");
    }
    t.Select(items);
    t.From({t.V(QStringLiteral("_users"))});
    t.OrderBy({QStringLiteral("username")});
}
ORACLE_REGISTER_QUERY(TDDQueryUserList)
