#include "oracle/DDQuerySingle.h"

#include "oracle/DDQueryText.h"

namespace {

QString SgS(const char *Text)
{
    return QString::fromLatin1(Text);
}

void SgSchema(TDDQueryText &t, const char *Column)
{
    t.CondBind(SgS(Column), SgS(":p_schemaname"), t.Q.SchemaName());
}

void SgObject(TDDQueryText &t, const char *Column, const char *BindName)
{
    t.CondBind(SgS(Column), SgS(BindName), t.Q.ObjectName());
}

void SgConds(TDDQueryText &t, std::initializer_list<const char *> Conditions)
{
    for (const char *c : Conditions) {
        t.Cond(SgS(c));
    }
}

QStringList SgItems(std::initializer_list<const char *> Items)
{
    QStringList result;
    for (const char *i : Items) {
        result << SgS(i);
    }
    return result;
}

bool SgPresent(const TOracleFactoryQuery &Q, int Index)
{
    return Index < Q.CustomInfo().size() && !Q.CustomInfo()[Index].isEmpty();
}

// Owner and name between quotes, quotes doubled.
void SgOwnerName(TDDQueryText &t, const char *OwnerColumn, const char *NameColumn)
{
    t.CondLiteral(SgS(OwnerColumn), t.Q.SchemaName());
    t.CondLiteral(SgS(NameColumn), t.Q.ObjectName());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PL/SQL units and object state

void TDDQueryProcArguments::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"argument_name", "overload", "position", "data_level", "data_type type",
                      "default_value", "default_length", "in_out",
                      "decode(data_type, 'NUMBER', data_precision + data_scale, data_length) length",
                      "data_length dlength", "data_precision precision", "data_scale scale", "char_used",
                      "radix", "type_owner", "type_name", "type_subname", "type_link"}));
    t.From({SgS("all_arguments")});
    SgSchema(t, "owner");
    SgObject(t, "object_name", ":p_objectname");
    t.Cond(SgS("data_type is not null"));
    if (SgPresent(*this, 0)) {
        if (SgPresent(*this, 1)) {
            t.Cond(SgS("nvl(overload, 1) = ") + QuoteSQLLiteral(Custom(1)));
        }
        t.CondLiteral(SgS("package_name"), Custom(0));
    } else {
        t.Cond(SgS("package_name is null"));
    }
    if (CustomInfo().size() > 2 && !Custom(2).isEmpty()) {
        t.Cond(SgS("data_level <= ") + QuoteSQLLiteral(Custom(2)));
    }
    t.OrderBy(SgItems({"overload", "sequence"}));
}
ORACLE_REGISTER_QUERY(TDDQueryProcArguments)

void TDDQueryGetObjectType::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("object_type")});
    t.From({t.V(SgS("_objects"))});
    SgObject(t, "object_name", ":p_objectname");
    SgSchema(t, "owner");
    t.OrderBy({SgS("object_type")});
}
ORACLE_REGISTER_QUERY(TDDQueryGetObjectType)

void TDDQueryObjectErrors::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"type", "text", "line", "position"}));
    t.From({t.V(SgS("_errors"))});
    SgSchema(t, "owner");
    SgObject(t, "name", ":p_objectname");
    if (SgPresent(*this, 0)) {
        t.CondLiteral(SgS("type"), Custom(0));
    }
    t.OrderBy({SgS("sequence")});
}
ORACLE_REGISTER_QUERY(TDDQueryObjectErrors)

void TDDQueryObjectStatus::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("status")});
    t.From({t.V(SgS("_objects"))});
    SgSchema(t, "owner");
    SgObject(t, "object_name", ":p_objectname");
    if (SgPresent(*this, 0)) {
        t.CondLiteral(SgS("object_type"), Custom(0));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryObjectStatus)

namespace {

// Dependencies: Listed is the alias of the objects returned, Given the alias of the object asked.
void SgDependencies(TDDQueryText &t, const QString &Listed, const QString &Given)
{
    t.Select({Listed + SgS(".owner"), Listed + SgS(".object_type"), Listed + SgS(".object_name"),
              Listed + SgS(".status")});
    t.From({t.V(SgS("_objects obj1")), t.V(SgS("_objects obj2")), SgS("public_dependency pdy")});
    SgConds(t, {"obj1.object_id = pdy.object_id", "obj2.object_id = pdy.referenced_object_id"});
    t.CondBind(Given + SgS(".owner"), SgS(":p_schemaname"), t.Q.SchemaName());
    t.CondBind(Given + SgS(".object_name"), SgS(":p_objectname"), t.Q.ObjectName());
    t.CondLiteral(Given + SgS(".object_type"), t.Q.CustomInfo().value(0));
    t.OrderBy({Listed + SgS(".object_name")});
}

} // namespace

void TDDQueryObjectUsedby::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SgDependencies(t, SgS("obj1"), SgS("obj2"));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectUsedby)

void TDDQueryObjectUsing::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SgDependencies(t, SgS("obj2"), SgS("obj1"));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectUsing)

void TDDQueryProceduresInPackage::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"pds.procedure_name", "pds.overload"}));
    t.From({t.V(SgS("_procedures pds"))});
    SgSchema(t, "pds.owner");
    SgObject(t, "pds.object_name", ":p_objectname");
    t.Cond(SgS("procedure_name is not null"));
    t.OrderBy({SgS("pds.subprogram_id")});
}
ORACLE_REGISTER_QUERY(TDDQueryProceduresInPackage)

void TDDQueryProcsInPackage::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"overload", "object_name", "decode(min(position), 0, 'FUNCTION', 'PROCEDURE') type"}));
    t.From({SgS("all_arguments")});
    SgSchema(t, "owner");
    SgObject(t, "package_name", ":p_objectname");
    t.Line(SgS("group by"));
    t.Line(SgS("  overload"));
    t.Line(SgS(" ,object_name"));
    t.Line(SgS("order by"));
    t.Line(SgS("  2, 1"));
}
ORACLE_REGISTER_QUERY(TDDQueryProcsInPackage)

// ---------------------------------------------------------------------------------------------
// Tables, views and indexes

void TDDQueryColumnComments::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"column_name", "comments"}));
    t.From({t.V(SgS("_col_comments"))});
    SgSchema(t, "owner");
    SgObject(t, "table_name", ":p_tablename");
    t.Cond(SgS("comments is not null"));
}
ORACLE_REGISTER_QUERY(TDDQueryColumnComments)

void TDDQueryFKBetweenTables::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"ac_from.constraint_name", "cc_from.position", "cc_from.table_name from_table",
                      "cc_from.column_name from_column", "cc_to.table_name to_table",
                      "cc_to.column_name to_column"}));
    t.From({t.V(SgS("_constraints ac_from")), t.V(SgS("_cons_columns cc_from")),
            t.V(SgS("_constraints ac_to")), t.V(SgS("_cons_columns cc_to"))});
    SgSchema(t, "ac_from.owner");
    SgSchema(t, "ac_from.r_owner");
    t.Cond(SgS("ac_from.constraint_type = 'R'"));
    SgObject(t, "ac_from.table_name", ":p_tablename");
    SgConds(t, {"cc_from.owner = ac_from.owner", "cc_from.constraint_name = ac_from.constraint_name",
                "cc_from.table_name = ac_from.table_name", "ac_to.owner = ac_from.r_owner",
                "ac_to.constraint_name = ac_from.r_constraint_name"});
    if (!CustomInfo().isEmpty()) {
        t.CondLiteral(SgS("ac_to.table_name"), Custom(0));
    }
    SgConds(t, {"cc_to.owner = ac_to.owner", "cc_to.constraint_name = ac_to.constraint_name",
                "cc_to.table_name = ac_to.table_name", "cc_to.position = cc_from.position"});
    t.OrderBy(SgItems({"ac_from.constraint_name", "cc_to.position"}));
}
ORACLE_REGISTER_QUERY(TDDQueryFKBetweenTables)

void TDDQueryHasNestedTables::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("count(1) nt_count")});
    t.FromLine(t.V(SgS("_nested_tables nt")));
    SgSchema(t, "nt.owner");
}
ORACLE_REGISTER_QUERY(TDDQueryHasNestedTables)

void TDDQueryIndexProps::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("*")});
    t.From({t.V(SgS("_indexes"))});
    SgSchema(t, "owner");
    SgObject(t, "index_name", ":p_indexname");
}
ORACLE_REGISTER_QUERY(TDDQueryIndexProps)

void TDDQueryTableComment::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"table_type", "comments"}));
    t.From({t.V(SgS("_tab_comments"))});
    SgSchema(t, "owner");
    SgObject(t, "table_name", ":p_table_name");
    t.Cond(SgS("comments is not null"));
}
ORACLE_REGISTER_QUERY(TDDQueryTableComment)

void TDDQueryTableFromConstraint::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("table_name")});
    t.FromLine(t.V(SgS("_constraints")));
    SgSchema(t, "owner");
    SgObject(t, "constraint_name", ":p_constraint_name");
}
ORACLE_REGISTER_QUERY(TDDQueryTableFromConstraint)

void TDDQueryTableProps::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("*")});
    t.From({t.V(SgS("_tables"))});
    SgSchema(t, "owner");
    SgObject(t, "table_name", ":p_tablename");
}
ORACLE_REGISTER_QUERY(TDDQueryTableProps)

void TDDQueryTriggerColumns::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.SelectNoHint(SgItems({"trc.table_owner", "trc.table_name", "trc.column_name", "trc.column_usage",
                            "tbc.data_type type",
                            "decode(tbc.data_type, 'NUMBER', tbc.data_precision + tbc.data_scale, tbc.data_length) length",
                            "tbc.data_precision precision", "tbc.data_scale scale", "tbc.data_length dlength",
                            "tbc.char_used"}));
    t.From({t.V(SgS("_trigger_cols trc")), t.V(SgS("_tab_columns tbc"))});
    SgObject(t, "trc.trigger_name", ":p_triggername");
    SgSchema(t, "trc.trigger_owner");
    SgConds(t, {"trc.table_name = tbc.table_name", "trc.table_owner = tbc.owner",
                "trc.column_name = tbc.column_name"});
    t.OrderBy({SgS("trc.column_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryTriggerColumns)

void TDDQueryUpdatableColumns::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"column_name", "updatable", "insertable", "deletable"}));
    t.From({t.V(SgS("_updatable_columns"))});
    SgSchema(t, "owner");
    SgObject(t, "table_name", ":p_tablename");
    t.OrderBy({SgS("column_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryUpdatableColumns)

// ---------------------------------------------------------------------------------------------
// Partitions

namespace {

QStringList SgPartitionColumnItems(bool CharUsedFirst)
{
    QStringList items = SgItems({"kc.column_position id", "tc.column_name name",
                                 "decode(tc.nullable, 'Y', 'NULL', 'NOT NULL') nullable", "tc.data_type type",
                                 "decode(tc.data_type, 'NUMBER', tc.data_precision + tc.data_scale, tc.data_length) length",
                                 "tc.data_precision precision", "tc.data_scale scale", "tc.data_length dlength"});
    if (CharUsedFirst) {
        items << SgS("tc.char_used") << SgS("tc.data_default");
    } else {
        items << SgS("tc.data_default") << SgS("tc.char_used");
    }
    items << SgS("cc.comments");
    return items;
}

void SgPartitionJoins(TDDQueryText &t)
{
    SgConds(t, {"tc.owner = kc.owner", "tc.table_name = kc.name", "tc.column_name = kc.column_name",
                "cc.owner = tc.owner", "cc.table_name = tc.table_name", "cc.column_name = tc.column_name"});
}

} // namespace

void TDDQueryIndexPartitionColumns::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgPartitionColumnItems(false));
    t.From({t.V(SgS("_part_key_columns kc")), t.V(SgS("_tab_columns tc")), t.V(SgS("_col_comments cc")),
            t.V(SgS("_ind_columns ic"))});
    SgOwnerName(t, "kc.owner", "kc.name");
    SgConds(t, {"kc.object_type = 'INDEX'", "ic.index_owner = kc.owner", "ic.index_name = kc.name",
                "tc.column_name = kc.column_name", "ic.table_owner = tc.owner", "ic.table_name = tc.table_name",
                "ic.column_name = tc.column_name", "cc.owner = ic.table_owner", "cc.table_name = ic.table_name",
                "cc.column_name = ic.column_name"});
    t.OrderBy({SgS("kc.column_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryIndexPartitionColumns)

void TDDQueryIndexPartitions::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"partition_name", "partition_position", "high_value", "high_value_length",
                      "tablespace_name", "num_rows", "blevel", "avg_data_blocks_per_key",
                      "avg_leaf_blocks_per_key"}));
    t.From({t.V(SgS("_ind_partitions"))});
    SgOwnerName(t, "index_owner", "index_name");
    t.OrderBy({SgS("partition_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryIndexPartitions)

void TDDQueryIndexSubPartitions::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"partition_name", "subpartition_name", "high_value", "high_value_length",
                      "tablespace_name", "num_rows", "blevel", "avg_data_blocks_per_key",
                      "avg_leaf_blocks_per_key"}));
    t.From({t.V(SgS("_ind_subpartitions"))});
    SgOwnerName(t, "index_owner", "index_name");
    t.OrderBy(SgItems({"partition_name", "subpartition_name"}));
}
ORACLE_REGISTER_QUERY(TDDQueryIndexSubPartitions)

void TDDQueryTablePartitionColumns::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgPartitionColumnItems(false));
    t.From({t.V(SgS("_part_key_columns kc")), t.V(SgS("_tab_columns tc")), t.V(SgS("_col_comments cc"))});
    SgSchema(t, "kc.owner");
    SgObject(t, "kc.name", ":p_name");
    t.Cond(SgS("kc.object_type = 'TABLE'"));
    SgPartitionJoins(t);
    t.OrderBy({SgS("kc.column_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryTablePartitionColumns)

void TDDQueryTablePartitions::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"partition_position", "partition_name", "high_value", "high_value_length",
                      "tablespace_name", "num_rows", "blocks", "empty_blocks", "avg_space"}));
    t.From({t.V(SgS("_tab_partitions"))});
    SgOwnerName(t, "table_owner", "table_name");
    t.OrderBy({SgS("partition_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryTablePartitions)

void TDDQueryTableSubPartitionColumns::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgPartitionColumnItems(true));
    t.From({t.V(SgS("_subpart_key_columns kc")), t.V(SgS("_tab_columns tc")), t.V(SgS("_col_comments cc"))});
    SgOwnerName(t, "kc.owner", "kc.name");
    SgPartitionJoins(t);
    t.OrderBy({SgS("kc.column_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryTableSubPartitionColumns)

void TDDQueryTableSubPartitions::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"subpartition_position", "subpartition_name", "partition_name", "tablespace_name",
                      "num_rows", "blocks", "empty_blocks", "avg_space"}));
    t.From({t.V(SgS("_tab_subpartitions"))});
    SgOwnerName(t, "table_owner", "table_name");
    t.OrderBy({SgS("subpartition_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryTableSubPartitions)

// ---------------------------------------------------------------------------------------------
// Object types and the recycle bin

void TDDQueryRecycleBin::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const bool versions = CustomInfo().size() > 1;
    const bool dba = OraViewPrefix().compare(QLatin1String("DBA"), Qt::CaseInsensitive) == 0;
    // The user's own recycle bin has no owner column: its owner is the login user.
    QStringList items = SgItems({dba ? "owner" : "user owner", "type", "original_name"});
    if (versions) {
        items << SgS("object_name");
    }
    SQL.Add(SgS("select distinct ") + TOracleFactoryQuery::GetOptimizerHint());
    for (int i = 0; i < items.size(); ++i) {
        t.Line((i == 0 ? SgS("  ") : SgS(" ,")) + items[i]);
    }
    if (dba) {
        t.From({SgS("dba_recyclebin")});
        SgSchema(t, "owner");
        t.CondLiteral(SgS("type"), Custom(0));
    } else {
        t.From({SgS("recyclebin")});
        t.CondLiteral(SgS("type"), Custom(0));
    }
    if (versions) {
        t.CondLiteral(SgS("original_name"), Custom(1));
    }
    t.Line(SgS("order by original_name"));
    if (versions) {
        t.Line(SgS(",object_name"));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryRecycleBin)

void TDDQueryTypeAttributes::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"attr_name", "attr_type_owner", "attr_type_name type",
                      "decode(attr_type_name, 'NUMBER', precision + scale, length) length", "length dlength",
                      "precision", "scale", "attr_no"}));
    t.From({t.V(SgS("_type_attrs"))});
    SgSchema(t, "owner");
    SgObject(t, "type_name", ":p_typename");
    t.OrderBy({SgS("attr_no")});
}
ORACLE_REGISTER_QUERY(TDDQueryTypeAttributes)

void TDDQueryTypeListWithBodies::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"o.object_name", "decode(max(decode(o.status, 'VALID', 0, 1)), 0, 'VALID', 'INVALID') STATUS"}));
    t.FromLine(t.V(SgS("_objects o")));
    SgSchema(t, "o.owner");
    t.Cond(SgS("o.object_type in ('TYPE', 'TYPE BODY')"));
    if (VersionAtLeast(OracleVersion100)) {
        t.RecycleBinTest(SgS("o.object_name"), SgS("o.owner"), SgS("                    and r.type = o.object_type)"));
    }
    t.Line(SgS("group by"));
    t.Line(SgS("  o.object_name"));
    t.OrderBy({SgS("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryTypeListWithBodies)

void TDDQueryTypeMethods::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"method_type", "method_no", "method_name"}));
    t.From({t.V(SgS("_type_methods"))});
    SgSchema(t, "owner");
    SgObject(t, "type_name", ":p_typename");
    t.OrderBy({SgS("method_no")});
}
ORACLE_REGISTER_QUERY(TDDQueryTypeMethods)

void TDDQueryTypesInRecycleBin::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SgS("distinct type")});
    if (OraViewPrefix() != QLatin1String("DBA")) {
        t.From({SgS("recyclebin")});
    } else {
        t.From({SgS("dba_recyclebin")});
        SgSchema(t, "owner");
    }
    t.Line(SgS("order by 1"));
}
ORACLE_REGISTER_QUERY(TDDQueryTypesInRecycleBin)

// ---------------------------------------------------------------------------------------------
// Dimensions

void TDDQueryDimensionAttributes::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"da.attribute_name", "da.column_name", "dl.detailobj_owner", "dl.detailobj_name"}));
    t.From({t.V(SgS("_dim_attributes da")), t.V(SgS("_dim_levels dl"))});
    SgOwnerName(t, "da.owner", "da.dimension_name");
    SgConds(t, {"dl.owner = da.owner", "dl.dimension_name = da.dimension_name", "dl.level_name = da.level_name"});
    t.OrderBy({SgS("da.attribute_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryDimensionAttributes)

void TDDQueryDimensionHierarchies::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"h.hierarchy_name", "co.child_level_name", "co.parent_level_name", "co.position",
                      "co.join_key_id"}));
    t.From(SgItems({"all_dim_hierarchies h", "all_dim_child_of co"}));
    SgConds(t, {"h.owner = co.owner", "h.dimension_name = co.dimension_name", "h.hierarchy_name = co.hierarchy_name"});
    SgOwnerName(t, "h.owner", "h.dimension_name");
    t.OrderBy(SgItems({"h.hierarchy_name", "co.position"}));
}
ORACLE_REGISTER_QUERY(TDDQueryDimensionHierarchies)

void TDDQueryDimensionLevels::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"dl.level_name", "dl.detailobj_owner", "dl.detailobj_name", "dl.skip_when_null",
                      "dlk.column_name", "dlk.key_position"}));
    t.From({t.V(SgS("_dim_levels dl")), t.V(SgS("_dim_level_key dlk"))});
    SgConds(t, {"dlk.owner = dl.owner", "dlk.dimension_name = dl.dimension_name", "dlk.level_name = dl.level_name"});
    SgOwnerName(t, "dl.owner", "dl.dimension_name");
    t.OrderBy(SgItems({"dl.level_name", "dlk.key_position"}));
}
ORACLE_REGISTER_QUERY(TDDQueryDimensionLevels)

// ---------------------------------------------------------------------------------------------
// Storage

void TDDQueryDataFileSize::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const QStringList items = SgItems({"bytes", "blocks", "autoextensible", "maxbytes",
                                       "(increment_by / blocks * bytes) incbytes"});
    t.Select(items + QStringList{SgS("'DATAFILE' file_type")});
    t.From({SgS("dba_data_files")});
    SgObject(t, "file_name", ":p_filename");
    if (VersionAtLeast(OracleVersion81)) {
        t.Line(SgS("union"));
        t.SelectNoHint(items + QStringList{SgS("'TEMPFILE' file_type")});
        t.From({SgS("dba_temp_files")});
        t.ResetWhere();
        SgObject(t, "file_name", ":p_filename");
    }
}
ORACLE_REGISTER_QUERY(TDDQueryDataFileSize)

void TDDQueryExtentsTooSmall::GenerateSQL(TSQLLines &SQL)
{
    static const char *const text[] = {
        "select /*+ RULE */",
        "  seg.tablespace_name",
        " ,seg.segment_type",
        " ,ext.owner",
        " ,ext.segment_name",
        " ,(decode(freespace.extent_management, 'DICTIONARY', seg.next_extent, 'LOCAL', decode(freespace.allocation_type, 'UNIFORM', freespace.initial_extent, 'SYSTEM', ext.bytes)) / 1024) required_avail",
        " ,(freespace.largest / 1024) max_avail",
        "from",
        "  dba_extents ext",
        " ,dba_segments seg",
        " ,(select",
        "     maxsize_perfile.tablespace_name",
        "    ,tbs.extent_management",
        "    ,tbs.allocation_type",
        "    ,tbs.initial_extent",
        "    ,tbs.next_extent",
        "    ,max(maxsize_perfile.maxsizebytes) as largest",
        "   from (select /*+ RULE */",
        "           ddf.tablespace_name",
        "          ,ddf.file_id",
        "          ,decode(autoextensible, 'YES', (ddf.maxbytes - ddf.bytes), 0) + coalesce(max(dfs.bytes), 0) as maxsizebytes",
        "          ,coalesce(max(dfs.bytes), 0) as maxfreeextentsizebytes",
        "         from",
        "           dba_free_space dfs",
        "          ,dba_data_files ddf",
        "          ,dba_tablespaces tbsp",
        "         where dfs.file_id(+) = ddf.file_id",
        "           and tbsp.tablespace_name = ddf.tablespace_name",
        "           and tbsp.contents = 'PERMANENT'",
        "           and tbsp.status = 'ONLINE'",
        "         group by",
        "           ddf.tablespace_name",
        "          ,ddf.file_id",
        "          ,decode(autoextensible, 'YES', (ddf.maxbytes - ddf.bytes), 0)) maxsize_perfile",
        "       ,dba_tablespaces tbs",
        "   where maxsize_perfile.tablespace_name = tbs.tablespace_name",
        "     and tbs.status = 'ONLINE'",
        "   group by",
        "     maxsize_perfile.tablespace_name",
        "    ,tbs.extent_management",
        "    ,tbs.allocation_type",
        "    ,tbs.initial_extent",
        "    ,tbs.next_extent) freespace",
        "where seg.owner = ext.owner",
        "  and seg.segment_type = ext.segment_type",
        "  and seg.segment_name = ext.segment_name",
        "  and seg.tablespace_name = ext.tablespace_name",
        "  and (seg.extents - 1) = ext.extent_id",
        "  and seg.tablespace_name = freespace.tablespace_name",
        "  and decode(freespace.extent_management, 'DICTIONARY', seg.next_extent, 'LOCAL', decode(freespace.allocation_type, 'UNIFORM', freespace.initial_extent, 'SYSTEM', ext.bytes)) > freespace.largest",
        "order by",
        "  seg.tablespace_name",
        " ,seg.segment_type",
        " ,seg.segment_name"};
    for (const char *line : text) {
        SQL.Add(SgS(line));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryExtentsTooSmall)

void TDDQueryObjectsInTablespace::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"coalesce(partition_name, segment_name) object_name", "owner object_owner",
                      "segment_type object_type", "bytes object_size", "initial_extent", "next_extent",
                      "extents", "max_extents"}));
    t.From({SgS("dba_segments")});
    t.CondLiteral(SgS("tablespace_name"), ObjectName());
    t.Line(SgS("order by"));
    t.Line(SgS("  3, 2, 1"));
}
ORACLE_REGISTER_QUERY(TDDQueryObjectsInTablespace)

void TDDQueryTablespaceFromIndex::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    QStringList columns = SgItems({"tablespace_name", "index_name", "initial_extent", "next_extent", "min_extents",
                                   "max_extents", "pct_increase", "freelists", "freelist_groups", "buffer_pool"});
    // PCT_THRESHOLD (8.0 on): an index-organized table's key index holds the table's threshold.
    if (VersionAtLeast(OracleVersion80)) {
        columns << SgS("pct_threshold");
    }
    t.Select(columns);
    t.From({t.V(SgS("_indexes"))});
    SgObject(t, "index_name", ":p_indexname");
    SgSchema(t, "owner");
}
ORACLE_REGISTER_QUERY(TDDQueryTablespaceFromIndex)

void TDDQueryTablespaceSize::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"sum(bytes) bytes", "sum(blocks) blocks"}));
    t.From({SgS("dba_data_files")});
    t.CondLiteral(SgS("tablespace_name"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryTablespaceSize)

// ---------------------------------------------------------------------------------------------
// Outlines and queues

void TDDQueryOutlineHints::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"node", "stage", "join_pos", "hint"}));
    t.From({SgS("dba_outline_hints")});
    t.CondLiteral(SgS("owner"), SchemaName());
    t.Cond(SgS("name= ") + QuoteSQLLiteral(ObjectName()));
    t.OrderBy(SgItems({"stage", "join_pos"}));
}
ORACLE_REGISTER_QUERY(TDDQueryOutlineHints)

void TDDQueryQueueSubscribers::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SgItems({"queue_name", "consumer_name", "address", "protocol", "transformation",
                      "queue_to_queue", "delivery_mode"}));
    t.From({t.V(SgS("_queue_subscribers"))});
    SgOwnerName(t, "owner", "queue_name");
    t.OrderBy({SgS("consumer_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryQueueSubscribers)
