#include "oracle/DDQueryObjectInfo.h"

#include "oracle/DDQueryText.h"

namespace {

QString OiS(const char *Text)
{
    return QString::fromLatin1(Text);
}

QStringList OiItems(std::initializer_list<const char *> Items)
{
    QStringList result;
    for (const char *i : Items) {
        result << OiS(i);
    }
    return result;
}

void OiSchema(TDDQueryText &t, const char *Column)
{
    t.CondBind(OiS(Column), OiS(":p_schemaname"), t.Q.SchemaName());
}

void OiObject(TDDQueryText &t, const char *Column, const char *BindName)
{
    t.CondBind(OiS(Column), OiS(BindName), t.Q.ObjectName());
}

// Owner and name between quotes, quotes doubled.
void OiOwnerName(TDDQueryText &t, const char *OwnerColumn, const char *NameColumn)
{
    t.CondLiteral(OiS(OwnerColumn), t.Q.SchemaName());
    t.CondLiteral(OiS(NameColumn), t.Q.ObjectName());
}

// A number that the text carries bare (file, group, job and object numbers).
QString OiNumber(const TOracleFactoryQuery &Q, const char *Caption)
{
    return CheckSQLNumber(Q.ObjectName(), OiS(Caption));
}

// One view, then the conditions the caller writes.
void OiSimple(TDDQueryText &t, std::initializer_list<const char *> Items, const QString &View)
{
    t.Select(OiItems(Items));
    t.From({View});
}

} // namespace

void TDDQueryColumnInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(OiItems({"cols.nullable", "cols.data_type"}));
    if (VersionAtLeast(OracleVersion90)) {
        t.Line(OiS("        ,cols.char_length"));
        t.Line(OiS("        ,coalesce(cols.char_col_decl_length, cols.data_length, cols.char_length) length"));
    } else {
        t.Line(OiS("        ,0 char_length "));
        t.Line(OiS("        ,cols.data_length length"));
    }
    for (const char *item : {" ,cols.data_precision", " ,cols.data_scale", " ,cols.data_default",
                             " ,cols.char_used", " ,coms.comments"}) {
        t.Line(OiS(item));
    }
    t.From({t.V(OiS("_tab_columns cols")), t.V(OiS("_col_comments coms"))});
    OiObject(t, "cols.table_name", ":p_tablename");
    OiSchema(t, "cols.owner");
    if (!CustomInfo().isEmpty()) {
        t.CondLiteral(OiS("cols.column_name"), Custom(0));
    }
    t.Cond(OiS("coms.owner = cols.owner"));
    t.Cond(OiS("coms.table_name = cols.table_name"));
    t.Cond(OiS("coms.column_name = cols.column_name"));
}
ORACLE_REGISTER_QUERY(TDDQueryColumnInfo)

void TDDQueryConstraintInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"constraint_name", "constraint_type", "generated", "table_name"}, t.V(OiS("_constraints")));
    OiObject(t, "constraint_name", ":p_constraintname");
    OiSchema(t, "owner");
}
ORACLE_REGISTER_QUERY(TDDQueryConstraintInfo)

void TDDQueryDataFileInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"file_name", "tablespace_name"}, OiS("dba_data_files"));
    t.Cond(OiS("relative_fno = ") + OiNumber(*this, "The file number"));
}
ORACLE_REGISTER_QUERY(TDDQueryDataFileInfo)

void TDDQueryLobLength::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const QString column = QuoteOracleName(Custom(0));
    const bool xml = Custom(1) == QLatin1String("XML");
    t.Select({xml ? OiS("dbms_lob.getlength(xmltype.getclobval(") + column + OiS(")) thelength")
                  : OiS("dbms_lob.getlength(") + column + OiS(") thelength")});
    t.FromLine(QuoteOracleName(SchemaName()) + QLatin1Char('.') + QuoteOracleName(ObjectName()));
    t.CondBind(OiS("rowid"), OiS(":brenvo__rowid"), Custom(2));
}
ORACLE_REGISTER_QUERY(TDDQueryLobLength)

void TDDQueryDatabaseInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(OiItems({"d.name db_name", "d.log_mode", "n.value db_charset", "max(group#) groups",
                      "max(members) members", "max(bytes) logsize",
                      "max(group#) * max(members) * 4 maxlogfiles", "max(members) * 2 maxlogmembers"}));
    t.From(OiItems({"v$database d", "v$nls_parameters n", "v$log l"}));
    t.Cond(OiS("upper(parameter) = 'NLS_CHARACTERSET'"));
    t.Line(OiS("group by"));
    t.Line(OiS("  d.name"));
    t.Line(OiS(" ,d.log_mode"));
    t.Line(OiS(" ,n.value"));
}
ORACLE_REGISTER_QUERY(TDDQueryDatabaseInfo)

void TDDQueryDBLinkInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"db_link", "username", "host"}, t.V(OiS("_db_links")));
    OiOwnerName(t, "owner", "db_link");
}
ORACLE_REGISTER_QUERY(TDDQueryDBLinkInfo)

void TDDQueryDBLogFileInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(OiItems({"a.group#  group_num", "a.bytes   log_size", "a.members log_members", "b.member  file_name"}));
    t.From(OiItems({"v$log a", "v$logfile b"}));
    t.Cond(OiS("a.group# = b.group#"));
    t.Cond(OiS("a.group# = ") + OiNumber(*this, "The log group number"));
    t.OrderBy({OiS("a.group#")});
}
ORACLE_REGISTER_QUERY(TDDQueryDBLogFileInfo)

void TDDQueryDirectoryInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"directory_path"}, t.V(OiS("_directories")));
    OiOwnerName(t, "owner", "directory_name");
}
ORACLE_REGISTER_QUERY(TDDQueryDirectoryInfo)

void TDDQueryIndexInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    // STATUS, PARTITIONED, (from 8i on) COMPRESSION and PREFIX_LENGTH, (from 11 on) VISIBILITY:
    // the index's DDL writes UNUSABLE, its partitioning, COMPRESS n and INVISIBLE.
    QStringList columns = OiItems({"index_type", "table_owner", "table_name", "table_type", "uniqueness",
                                   "tablespace_name", "initial_extent", "next_extent", "min_extents", "max_extents",
                                   "pct_increase", "freelists", "freelist_groups", "buffer_pool", "status",
                                   "partitioned"});
    if (VersionAtLeast(OracleVersion81)) {
        columns << OiS("compression") << OiS("prefix_length");
    }
    if (VersionAtLeast(OracleVersion110)) {
        columns << OiS("visibility");
    }
    t.Select(columns);
    t.From({t.V(OiS("_indexes"))});
    OiSchema(t, "owner");
    OiObject(t, "index_name", ":p_indexname");
}
ORACLE_REGISTER_QUERY(TDDQueryIndexInfo)

void TDDQueryJobInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"job", "log_user", "priv_user", "schema_user", "last_date", "last_sec", "this_date",
                 "this_sec", "next_date", "next_sec", "total_time", "broken", "interval", "failures", "what",
                 "nls_env", "misc_env", "instance"},
             t.V(OiS("_jobs")));
    t.Cond(OiS("job = ") + OiNumber(*this, "The job number"));
}
ORACLE_REGISTER_QUERY(TDDQueryJobInfo)

void TDDQueryLibraryInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"file_spec", "dynamic", "status"}, t.V(OiS("_libraries")));
    OiSchema(t, "owner");
    OiObject(t, "library_name", ":p_library_name");
}
ORACLE_REGISTER_QUERY(TDDQueryLibraryInfo)

void TDDQueryMViewInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(OiItems({"m.query", "m.build_mode", "m.use_no_index", "m.refresh_method", "m.refresh_mode",
                      "m.updatable", "m.rewrite_enabled", "t.tablespace_name", "t.degree", "t.cache",
                      "t.logging"}));
    t.From({t.V(OiS("_mviews m")), t.V(OiS("_tables t"))});
    t.CondLiteral(OiS("m.owner"), SchemaName());
    t.Cond(OiS("m.mview_name= ") + QuoteSQLLiteral(ObjectName()));
    t.Cond(OiS("m.container_name = t.table_name"));
    t.Cond(OiS("m.owner = t.owner"));
}
ORACLE_REGISTER_QUERY(TDDQueryMViewInfo)

void TDDQueryMViewLogInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(OiItems({"l.log_owner", "l.master", "l.log_table", "l.log_trigger", "l.rowids", "l.primary_key",
                      "l.object_id", "l.filter_columns", "l.sequence", "l.include_new_values",
                      "t.tablespace_name", "t.degree", "t.cache", "t.logging"}));
    t.From({t.V(OiS("_mview_logs l")), t.V(OiS("_tables t"))});
    OiOwnerName(t, "l.log_owner", "l.master");
    t.Cond(OiS("l.log_table = t.table_name"));
    t.Cond(OiS("l.log_owner = t.owner"));
}
ORACLE_REGISTER_QUERY(TDDQueryMViewLogInfo)

void TDDQueryObjectIDInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"owner", "object_name", "subobject_name", "object_type", "status"}, t.V(OiS("_objects")));
    t.Cond(OiS("object_id = ") + OiNumber(*this, "The object number"));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectIDInfo)

void TDDQueryObjectInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"min(created) created", "max(last_ddl_time) last_ddl_time", "min(status) status"},
             t.V(OiS("_objects")));
    OiSchema(t, "owner");
    OiObject(t, "object_name", ":p_objectname");
    if (!CustomInfo().isEmpty() && !CustomInfo()[0].isEmpty()) {
        QStringList types;
        for (const QString &type : CustomInfo()) {
            types << QuoteSQLLiteral(type);
        }
        t.Cond(OiS("object_type in (") + types.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryObjectInfo)

void TDDQueryOperatorInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"operator_name", "number_of_binds"}, t.V(OiS("_operators")));
    OiOwnerName(t, "owner", "operator_name");
}
ORACLE_REGISTER_QUERY(TDDQueryOperatorInfo)

void TDDQueryOutlineInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"category", "sql_text"}, t.V(OiS("_outlines")));
    if (OraViewPrefix() == QLatin1String("DBA")) {
        t.CondLiteral(OiS("owner"), SchemaName());
    }
    t.Cond(OiS("name= ") + QuoteSQLLiteral(ObjectName()));
}
ORACLE_REGISTER_QUERY(TDDQueryOutlineInfo)

void TDDQueryQueueInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"qus.queue_table", "qus.queue_type", "qus.max_retries", "qus.retry_delay", "qus.retention",
                 "qus.user_comment",
                 "decode(ltrim(rtrim(qus.enqueue_enabled)), 'YES', 'true', 'false') enqueue_enabled",
                 "decode(ltrim(rtrim(qus.dequeue_enabled)), 'YES', 'true', 'false') dequeue_enabled"},
             t.V(OiS("_queues qus")));
    OiOwnerName(t, "qus.owner", "qus.name");
}
ORACLE_REGISTER_QUERY(TDDQueryQueueInfo)

void TDDQueryQueueTableInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"qts.queue_table", "qts.type", "qts.object_type", "qts.sort_order", "qts.recipients",
                 "qts.primary_instance", "qts.secondary_instance",
                 "qts.compatible", "qts.message_grouping", "qts.user_comment",
                 "decode(ltrim(rtrim(qts.secure)), 'YES', 'true', 'false') secure"},
             t.V(OiS("_queue_tables qts")));
    OiOwnerName(t, "qts.owner", "qts.queue_table");
}
ORACLE_REGISTER_QUERY(TDDQueryQueueTableInfo)

void TDDQueryRecycleBinInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const QStringList items = OiItems({"object_name", "original_name", "operation", "type", "ts_name",
                                       "createtime", "droptime", "dropscn", "partition_name", "can_undrop",
                                       "can_purge"});
    SQL.Add(OiS("select distinct ") + TOracleFactoryQuery::GetOptimizerHint());
    for (int i = 0; i < items.size(); ++i) {
        t.Line((i == 0 ? OiS("  ") : OiS(" ,")) + items[i]);
    }
    if (OraViewPrefix().compare(QLatin1String("DBA"), Qt::CaseInsensitive) == 0) {
        t.From({OiS("dba_recyclebin")});
        OiSchema(t, "owner");
    } else {
        t.From({OiS("recyclebin")});
    }
    OiObject(t, "object_name", ":p_objectname");
}
ORACLE_REGISTER_QUERY(TDDQueryRecycleBinInfo)

void TDDQueryRollbackSegInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.SelectNoHint(OiItems({"drs.segment_name", "drs.owner", "drs.tablespace_name", "drs.initial_extent",
                            "drs.next_extent", "drs.min_extents", "drs.max_extents", "drs.pct_increase",
                            "drs.status", "ddf.file_name"}));
    t.From(OiItems({"dba_rollback_segs drs", "dba_data_files ddf"}));
    t.Cond(OiS("drs.file_id = ddf.file_id"));
    t.CondLiteral(OiS("drs.segment_name"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryRollbackSegInfo)

void TDDQuerySequenceInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"sequence_name", "min_value", "max_value", "increment_by", "cycle_flag", "order_flag",
                 "cache_size", "last_number"},
             t.V(OiS("_sequences")));
    OiSchema(t, "sequence_owner");
    OiObject(t, "sequence_name", ":p_sequence_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySequenceInfo)

void TDDQuerySessionConnectInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"authentication_type", "network_service_banner"}, OiS("v$session_connect_info"));
    t.CondLiteral(OiS("sid"), ObjectName());
    t.OrderBy({OiS("network_service_banner")});
}
ORACLE_REGISTER_QUERY(TDDQuerySessionConnectInfo)

void TDDQuerySynonymInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"owner", "synonym_name", "table_owner", "table_name", "db_link"}, t.V(OiS("_synonyms")));
    OiSchema(t, "owner");
    OiObject(t, "synonym_name", ":p_synonymname");
}
ORACLE_REGISTER_QUERY(TDDQuerySynonymInfo)

void TDDQueryTableInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList columns = OiItems({"tablespace_name", "temporary", "duration", "initial_extent", "next_extent",
                                   "min_extents", "max_extents", "pct_increase", "freelists", "freelist_groups",
                                   "buffer_pool"});
    // IOT_TYPE (8.0 on): the table's DDL writes ORGANIZATION INDEX.
    if (VersionAtLeast(OracleVersion80)) {
        columns << OiS("iot_type");
    }
    t.Select(columns);
    t.From({t.V(OiS("_tables"))});
    OiSchema(t, "owner");
    OiObject(t, "table_name", ":p_tablename");
}
ORACLE_REGISTER_QUERY(TDDQueryTableInfo)

void TDDQueryTablespaceInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"tablespace_name", "logging", "status", "contents", "min_extlen",
                 "initial_extent default_initial", "next_extent default_next", "min_extents default_min",
                 "max_extents default_max", "pct_increase default_pctinc"},
             OiS("dba_tablespaces"));
    t.CondLiteral(OiS("tablespace_name"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryTablespaceInfo)

void TDDQueryTypeCollectionInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"coll_type", "upper_bound", "elem_type_owner", "elem_type_name", "length", "precision", "scale"},
             t.V(OiS("_coll_types")));
    OiOwnerName(t, "owner", "type_name");
}
ORACLE_REGISTER_QUERY(TDDQueryTypeCollectionInfo)

void TDDQueryTypeInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    OiSimple(t, {"typecode"}, t.V(OiS("_types")));
    OiSchema(t, "owner");
    OiObject(t, "type_name", ":p_typename");
}
ORACLE_REGISTER_QUERY(TDDQueryTypeInfo)

void TDDQueryUserInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList items = OiItems({"username", "password"});
    if (VersionAtLeast(OracleVersion90) && UseDBAViews()) {
        items << OiS("account_status");
    }
    items << OiItems({"lock_date", "expiry_date", "default_tablespace", "temporary_tablespace", "created",
                      "profile", "external_name"});
    t.Select(items);
    t.From({OiS("dba_users")});
    t.CondLiteral(OiS("username"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryUserInfo)
