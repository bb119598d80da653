#include "oracle/DDQueryPerObject.h"

#include "oracle/DDQueryText.h"

namespace {

using L = QStringList;

QString PerS(const char *Text)
{
    return QString::fromLatin1(Text);
}

void PerSchemaBind(TDDQueryText &t, const QString &Column)
{
    t.CondBind(Column, PerS(":p_schemaname"), t.Q.SchemaName());
}

void PerObjectBind(TDDQueryText &t, const QString &Column, const char *BindName)
{
    t.CondBind(Column, PerS(BindName), t.Q.ObjectName());
}

bool PerHasCustom0(const TOracleFactoryQuery &Q)
{
    return !Q.CustomInfo().isEmpty() && !Q.CustomInfo()[0].isEmpty();
}

void PerConds(TDDQueryText &t, const QStringList &Conditions)
{
    for (const QString &c : Conditions) {
        t.Cond(c);
    }
}

// The table names, one per element, each written as a literal with its quotes doubled, so the
// list cannot carry anything but names; a comma is part of the name it stands in.
QString PerNameList(const QStringList &Names)
{
    QStringList literals;
    for (const QString &name : Names) {
        literals << QuoteSQLLiteral(name);
    }
    return literals.join(QLatin1Char(','));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables and views

void TDDQueryConstraintPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    L head{PerS("decode(cs.constraint_type, 'P', 0, 'R', 1, 2)"), PerS("cs.constraint_name"),
           PerS("cc.position"), PerS("cs.constraint_type"), PerS("cs.table_name constraint_table_name"),
           PerS("cs.status constraint_status"), PerS("cs.delete_rule"),
           PerS("cs.search_condition constraint_info"), PerS("cs.generated"), PerS("cs.owner"),
           PerS("cs.deferred"), PerS("cs.deferrable")};
    const bool rely = VersionAtLeast(OracleVersion81);
    auto writeHead = [&](bool hint) {
        if (hint) {
            t.Select(head);
        } else {
            t.SelectNoHint(head);
        }
        if (rely) {
            t.Line(PerS("  ,cs.rely"));
        }
    };
    auto nameFilter = [&] {
        if (PerHasCustom0(*this)) {
            t.CondLiteral(PerS("cs.constraint_name"), Custom(0));
        }
    };
    auto ownerFilters = [&] {
        PerSchemaBind(t, PerS("cs.owner"));
        if (!ObjectName().isEmpty()) {
            PerObjectBind(t, PerS("cs.table_name"), ":p_tablename");
        }
    };
    writeHead(true);
    for (const char *item : {" ,cs.validated", " ,cr.owner r_owner", " ,cr.table_name",
                             " ,cr.constraint_type r_constraint_type", " ,cc.column_name",
                             " ,rc.column_name r_column_name"}) {
        t.Line(PerS(item));
    }
    t.From({t.V(PerS("_constraints cs")), t.V(PerS("_cons_columns cc")), t.V(PerS("_constraints cr")),
            t.V(PerS("_cons_columns rc"))});
    ownerFilters();
    PerConds(t, {PerS("cs.owner = cc.owner"), PerS("cs.constraint_name = cc.constraint_name"),
                 PerS("cs.r_owner = cr.owner"), PerS("cs.r_constraint_name = cr.constraint_name"),
                 PerS("rc.owner = cr.owner"), PerS("rc.constraint_name = cr.constraint_name"),
                 PerS("rc.position = cc.position"), PerS("cs.constraint_type = 'R'")});
    nameFilter();
    t.Line(PerS("union all"));
    writeHead(false);
    for (const char *item : {" ,cs.validated", " ,null r_owner", " ,null", " ,null r_constraint_type",
                             " ,cc.column_name", " ,null r_column_name"}) {
        t.Line(PerS(item));
    }
    t.From({t.V(PerS("_constraints cs")), t.V(PerS("_cons_columns cc"))});
    t.ResetWhere();
    ownerFilters();
    PerConds(t, {PerS("cs.owner = cc.owner"), PerS("cs.constraint_name = cc.constraint_name"),
                 PerS("cs.constraint_type <> 'R'")});
    nameFilter();
    t.OrderBy({PerS("1"), PerS("2"), PerS("3")});
}
ORACLE_REGISTER_QUERY(TDDQueryConstraintPerTable)

void TDDQueryAllIndexesPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("ai.index_name"), PerS("ai.owner index_owner"), PerS("ai.uniqueness"), PerS("ai.tablespace_name")});
    t.From({t.V(PerS("_indexes ai"))});
    PerSchemaBind(t, PerS("ai.table_owner"));
    PerObjectBind(t, PerS("ai.table_name"), ":p_tablename");
    t.Cond(PerS("ai.index_type <> 'LOB'"));
    t.OrderBy({PerS("ai.index_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryAllIndexesPerTable)

void TDDQueryCheckConstraintsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("c.constraint_name"), PerS("cc.column_name"), PerS("c.search_condition")});
    t.From({t.V(PerS("_constraints c")), t.V(PerS("_cons_columns cc"))});
    PerSchemaBind(t, PerS("c.owner"));
    t.Cond(PerS("c.constraint_type = 'C'"));
    PerObjectBind(t, PerS("c.table_name"), ":p_tablename");
    PerConds(t, {PerS("c.table_name = cc.table_name"), PerS("cc.owner = c.owner"),
                 PerS("cc.constraint_name = c.constraint_name")});
    t.OrderBy({PerS("cc.column_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryCheckConstraintsPerTable)

namespace {

QStringList PerNullableDecode(const QString &Column)
{
    return {PerS(" ,decode(") + Column, PerS("         ,'Y', 'NULL'"), PerS("         ,'NOT NULL') nullable")};
}

} // namespace

void TDDQueryColumnsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const bool cluster = Custom(0) == QLatin1String("CLUSTER");
    const bool v90 = VersionAtLeast(OracleVersion90);
    t.Select({PerS("cols.column_id id"), PerS("cols.column_name name")});
    for (const QString &line : PerNullableDecode(PerS("cols.nullable"))) {
        t.Line(line);
    }
    t.Line(PerS(" ,cols.data_type type"));
    t.Line(PerS(" ,decode(cols.data_type"));
    t.Line(PerS("        ,'NUMBER', coalesce(cols.data_precision, 0) + cols.data_scale"));
    t.Line(v90 ? PerS("        ,coalesce(cols.char_col_decl_length, cols.data_length, cols.char_length)) length")
               : PerS("        ,cols.data_length) length"));
    t.Line(v90 ? PerS("        ,cols.char_length") : PerS("        ,0 char_length "));
    for (const char *item : {" ,cols.data_precision precision", " ,cols.data_scale scale",
                             " ,cols.data_length dlength", " ,cols.char_used", " ,cols.data_default"}) {
        t.Line(PerS(item));
    }
    t.Line(cluster ? PerS(" ,'' comments") : PerS(" ,coms.comments"));
    if (cluster) {
        t.From({t.V(PerS("_tab_columns cols"))});
    } else {
        t.From({t.V(PerS("_tab_columns cols")), t.V(PerS("_col_comments coms"))});
    }
    PerObjectBind(t, PerS("cols.table_name"), ":p_objectname");
    PerSchemaBind(t, PerS("cols.owner"));
    if (!cluster) {
        PerConds(t, {PerS("coms.owner = cols.owner"), PerS("coms.table_name = cols.table_name"),
                     PerS("coms.column_name = cols.column_name")});
    }
    t.OrderBy({PerS("cols.column_id")});
}
ORACLE_REGISTER_QUERY(TDDQueryColumnsPerTable)

void TDDQueryColumnsPerMViewLog::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("fc.column_name")});
    for (const QString &line : PerNullableDecode(PerS("tc.nullable"))) {
        t.Line(line);
    }
    for (const char *item : {" ,tc.data_type type", " ,decode(tc.data_type",
                             "        ,'NUMBER', coalesce(tc.data_precision, 0) + tc.data_scale",
                             "        ,tc.data_length) length", " ,tc.data_precision precision",
                             " ,tc.data_scale scale", " ,tc.data_length dlength", " ,tc.char_used",
                             " ,tc.data_default", " ,tc.column_id"}) {
        t.Line(PerS(item));
    }
    t.From({PerS("dba_mview_log_filter_cols fc"), PerS("dba_mview_logs ml"), PerS("dba_tab_columns tc")});
    PerConds(t, {PerS("ml.log_owner = fc.owner"), PerS("ml.master = fc.name"), PerS("tc.owner = ml.log_owner"),
                 PerS("tc.table_name = ml.master"), PerS("tc.column_name = fc.column_name")});
    PerSchemaBind(t, PerS("tc.owner"));
    PerObjectBind(t, PerS("tc.table_name"), ":p_tablename");
    t.OrderBy({PerS("tc.column_id")});
}
ORACLE_REGISTER_QUERY(TDDQueryColumnsPerMViewLog)

void TDDQueryConstraintPerView::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("constraint_name"), PerS("constraint_type"), PerS("generated"), PerS("table_name")});
    t.From({t.V(PerS("_constraints"))});
    PerObjectBind(t, PerS("table_name"), ":p_tablename");
    PerSchemaBind(t, PerS("owner"));
}
ORACLE_REGISTER_QUERY(TDDQueryConstraintPerView)

namespace {

void PerForeignKeyJoin(TDDQueryText &t)
{
    PerConds(t, {PerS("acf.constraint_type = 'R'"), PerS("ccf.constraint_name = acf.constraint_name"),
                 PerS("ccf.owner = acf.owner"), PerS("ccf.table_name = acf.table_name"),
                 PerS("acp.owner = acf.r_owner"), PerS("acp.constraint_name = acf.r_constraint_name"),
                 PerS("ccp.constraint_name = acp.constraint_name"), PerS("ccp.owner = acp.owner"),
                 PerS("ccp.table_name = acp.table_name"), PerS("ccp.position = ccf.position")});
}

QStringList PerForeignKeyViews(TDDQueryText &t)
{
    return {t.V(PerS("_constraints acf")), t.V(PerS("_constraints acp")),
            t.V(PerS("_cons_columns ccf")), t.V(PerS("_cons_columns ccp"))};
}

} // namespace

void TDDQueryForeignKeyColumnsPerSchema::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("ccf.owner table_owner"), PerS("ccf.table_name"), PerS("ccf.column_name"),
              PerS("acf.constraint_name"), PerS("acp.owner ref_table_owner"),
              PerS("acp.table_name ref_table_name"), PerS("ccp.column_name ref_column_name")});
    t.From(PerForeignKeyViews(t));
    PerSchemaBind(t, PerS("acf.owner"));
    // The tables come as the custom information, one name per element: every table of the
    // schema when there is none. Oracle takes at most 1,000 literals in one list.
    if (!CustomInfo().isEmpty()) {
        t.Cond(PerS("acf.table_name in (") + PerNameList(CustomInfo()) + QLatin1Char(')'));
    }
    PerForeignKeyJoin(t);
}
ORACLE_REGISTER_QUERY(TDDQueryForeignKeyColumnsPerSchema)

void TDDQueryForeignKeyColumnsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("ccf.column_name"), PerS("ccf.constraint_name"), PerS("acp.table_name ref_table_name"),
              PerS("acp.owner ref_table_owner"), PerS("ccp.column_name ref_column_name")});
    t.From(PerForeignKeyViews(t));
    PerSchemaBind(t, PerS("acf.owner"));
    PerObjectBind(t, PerS("acf.table_name"), ":p_tablename");
    PerForeignKeyJoin(t);
}
ORACLE_REGISTER_QUERY(TDDQueryForeignKeyColumnsPerTable)

namespace {

void PerGrants(TDDQueryText &t, const char *View, QStringList Items)
{
    t.Select(Items);
    t.From({t.V(PerS(View))});
    PerObjectBind(t, PerS("table_name"), ":p_tablename");
    PerSchemaBind(t, t.Q.OraViewPrefix().toUpper() == QLatin1String("ALL") ? PerS("table_schema")
                                                                           : PerS("owner"));
    t.OrderBy({PerS("grantee")});
}

} // namespace

void TDDQueryGrantsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    PerGrants(t, "_tab_privs", {PerS("grantee"), PerS("privilege"), PerS("grantable"), PerS("grantor")});
}
ORACLE_REGISTER_QUERY(TDDQueryGrantsPerTable)

void TDDQueryGrantsPerTableColumn::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    PerGrants(t, "_col_privs",
              {PerS("grantee"), PerS("privilege"), PerS("grantable"), PerS("grantor"), PerS("column_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryGrantsPerTableColumn)

void TDDQueryIndexesPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("ai.index_name"), PerS("aic.column_name"), PerS("aic.column_position"),
              PerS("ai.owner index_owner"), PerS("ai.uniqueness"), PerS("ai.tablespace_name")});
    t.From({t.V(PerS("_indexes ai")), t.V(PerS("_ind_columns aic"))});
    PerSchemaBind(t, PerS("ai.table_owner"));
    PerObjectBind(t, PerS("ai.table_name"), ":p_tablename");
    PerConds(t, {PerS("aic.index_owner = ai.owner"), PerS("aic.index_name = ai.index_name")});
    t.Line(PerS("order by"));
    t.Line(PerS("  1, 3"));
}
ORACLE_REGISTER_QUERY(TDDQueryIndexesPerTable)

void TDDQueryLobsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("lob.column_name"), PerS("lob.segment_name"), PerS("seg1.tablespace_name segment_tablespace"),
              PerS("lob.index_name"), PerS("seg2.tablespace_name index_tablespace")});
    t.From({t.V(PerS("_lobs lob")), PerS("dba_segments seg1"), PerS("dba_segments seg2")});
    PerSchemaBind(t, PerS("lob.owner"));
    PerObjectBind(t, PerS("lob.table_name"), ":p_tablename");
    PerConds(t, {PerS("seg1.owner = lob.owner"), PerS("seg1.segment_name = lob.segment_name"),
                 PerS("seg2.owner = lob.owner"), PerS("seg2.segment_name = lob.index_name")});
    t.OrderBy({PerS("lob.column_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryLobsPerTable)

void TDDQueryModificationsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("partition_name"), PerS("subpartition_name"), PerS("inserts"), PerS("updates"),
              PerS("deletes"), PerS("timestamp"), PerS("truncated")});
    t.Line(PerS("from"));
    t.Line(PerS("  sys.") + t.V(PerS("_tab_modifications")));
    t.CondLiteral(PerS("table_owner"), SchemaName());
    t.CondLiteral(PerS("table_name"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryModificationsPerTable)

void TDDQueryPrimaryKeyPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("c.constraint_name"), PerS("cc.column_name"), PerS("cc.position")});
    t.From({t.V(PerS("_constraints c")), t.V(PerS("_cons_columns cc"))});
    PerSchemaBind(t, PerS("c.owner"));
    PerObjectBind(t, PerS("c.table_name"), ":p_tablename");
    PerConds(t, {PerS("c.constraint_type = 'P'"), PerS("cc.owner = c.owner"),
                 PerS("cc.constraint_name = c.constraint_name"), PerS("cc.table_name = c.table_name")});
    t.OrderBy({PerS("c.constraint_name"), PerS("cc.position")});
}
ORACLE_REGISTER_QUERY(TDDQueryPrimaryKeyPerTable)

void TDDQueryRefsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("ac1.owner"), PerS("ac1.table_name"), PerS("ac1.constraint_name"), PerS("ac1.status"),
              PerS("ac1.delete_rule"), PerS("ac2.owner r_owner"), PerS("ac2.table_name r_table_name"),
              PerS("ac2.constraint_name r_constraint_name")});
    t.From({t.V(PerS("_constraints ac1")), t.V(PerS("_constraints ac2"))});
    const QString alias = PerHasCustom0(*this) ? PerS("ac2") : PerS("ac1");
    PerSchemaBind(t, alias + PerS(".owner"));
    PerObjectBind(t, alias + PerS(".table_name"), ":p_tablename");
    PerConds(t, {PerS("ac1.constraint_type = 'R'"), PerS("ac1.r_owner = ac2.owner"),
                 PerS("ac1.r_constraint_name = ac2.constraint_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryRefsPerTable)

void TDDQuerySimpleColumnsPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("column_name"), PerS("data_type"), PerS("data_type_owner")});
    t.From({t.V(PerS("_tab_columns cols"))});
    PerObjectBind(t, PerS("table_name"), ":p_tablename");
    PerSchemaBind(t, PerS("owner"));
    t.OrderBy({PerS("column_id")});
}
ORACLE_REGISTER_QUERY(TDDQuerySimpleColumnsPerTable)

void TDDQueryTriggersPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("t.trigger_name"), PerS("t.trigger_type"), PerS("t.status enabled"), PerS("o.status"),
              PerS("t.triggering_event"), PerS("t.when_clause"), PerS("t.owner")});
    t.From({t.V(PerS("_triggers t")), t.V(PerS("_objects o"))});
    PerSchemaBind(t, PerS("t.table_owner"));
    PerObjectBind(t, PerS("t.table_name"), ":p_tablename");
    PerConds(t, {PerS("o.owner = t.owner"), PerS("o.object_name = t.trigger_name"),
                 PerS("o.object_type = 'TRIGGER'")});
}
ORACLE_REGISTER_QUERY(TDDQueryTriggersPerTable)

void TDDQueryWhereUsedPerTable::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("fk.constraint_name"), PerS("fk.owner"), PerS("fk.table_name"), PerS("fkc.position"),
              PerS("fkc.column_name fk_column"), PerS("pkc.column_name pk_column")});
    t.From({t.V(PerS("_constraints fk")), t.V(PerS("_constraints pk")), t.V(PerS("_cons_columns fkc")),
            t.V(PerS("_cons_columns pkc"))});
    t.Cond(PerS("fk.r_constraint_name = pk.constraint_name"));
    PerObjectBind(t, PerS("pk.table_name"), ":p_tablename");
    PerSchemaBind(t, PerS("pk.owner"));
    PerConds(t, {PerS("pk.owner = fk.owner"), PerS("fkc.owner = fk.owner"),
                 PerS("fkc.constraint_name = fk.constraint_name"), PerS("fkc.table_name = fk.table_name"),
                 PerS("pkc.owner = pk.owner"), PerS("pkc.constraint_name = pk.constraint_name"),
                 PerS("pkc.table_name = pk.table_name"), PerS("pkc.position = fkc.position")});
    t.OrderBy({PerS("fk.constraint_name"), PerS("fk.owner"), PerS("fk.table_name"), PerS("fkc.position")});
}
ORACLE_REGISTER_QUERY(TDDQueryWhereUsedPerTable)

// ---------------------------------------------------------------------------------------------
// Indexes

void TDDQueryColumnsPerIndex::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const bool types = CustomInfo().isEmpty();
    // DESCEND (8i on): the index's DDL writes a descending column with DESC.
    QStringList items{PerS("aic.table_owner"), PerS("aic.table_name"), PerS("aic.column_name"),
                      PerS("aic.column_position")};
    if (VersionAtLeast(OracleVersion81)) {
        items << PerS("aic.descend");
    }
    if (types) {
        items << PerS("atc.data_type type")
              << PerS("decode(atc.data_type, 'NUMBER', atc.data_precision + atc.data_scale, atc.data_length) length")
              << PerS("atc.data_precision precision") << PerS("atc.data_scale scale")
              << PerS("atc.data_length dlength") << PerS("atc.char_used");
    }
    t.Select(items);
    if (types) {
        t.From({t.V(PerS("_ind_columns aic")), t.V(PerS("_tab_columns atc"))});
    } else {
        t.From({t.V(PerS("_ind_columns aic"))});
    }
    PerSchemaBind(t, PerS("aic.index_owner"));
    PerObjectBind(t, PerS("aic.index_name"), ":p_tablename");
    if (types) {
        PerConds(t, {PerS("atc.owner = aic.table_owner"), PerS("atc.table_name = aic.table_name"),
                     PerS("atc.column_name = aic.column_name")});
    }
    t.OrderBy({PerS("aic.column_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryColumnsPerIndex)

void TDDQueryExpressionsPerIndex::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("column_expression"), PerS("column_position")});
    t.From({t.V(PerS("_ind_expressions"))});
    PerObjectBind(t, PerS("index_name"), ":p_indexname");
    PerSchemaBind(t, PerS("index_owner"));
    t.OrderBy({PerS("column_position")});
}
ORACLE_REGISTER_QUERY(TDDQueryExpressionsPerIndex)

// ---------------------------------------------------------------------------------------------
// Operators and index types

namespace {

void PerOperatorConds(TDDQueryText &t)
{
    t.CondLiteral(PerS("owner"), t.Q.SchemaName());
    t.CondLiteral(PerS("operator_name"), t.Q.ObjectName());
    if (PerHasCustom0(t.Q)) {
        t.Cond(PerS("binding# = ") + CheckSQLNumber(t.Q.CustomInfo()[0], PerS("The binding number")));
    }
}

} // namespace

void TDDQueryAncillariesPerOperator::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("binding#"), PerS("primop_owner"), PerS("primop_name"), PerS("primop_bind#")});
    t.From({t.V(PerS("_opancillary"))});
    PerOperatorConds(t);
    t.OrderBy({PerS("binding#")});
}
ORACLE_REGISTER_QUERY(TDDQueryAncillariesPerOperator)

void TDDQueryArgumentsPerOperator::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("binding#"), PerS("position"), PerS("argument_type")});
    t.From({t.V(PerS("_oparguments"))});
    PerOperatorConds(t);
    t.OrderBy({PerS("binding#"), PerS("position")});
}
ORACLE_REGISTER_QUERY(TDDQueryArgumentsPerOperator)

void TDDQueryBindingsPerOperator::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("binding#"), PerS("function_name"), PerS("return_schema"), PerS("return_type"),
              PerS("implementation_type_schema"), PerS("implementation_type")});
    t.From({t.V(PerS("_opbindings"))});
    PerOperatorConds(t);
    t.OrderBy({PerS("binding#")});
}
ORACLE_REGISTER_QUERY(TDDQueryBindingsPerOperator)

void TDDQueryArrayTypesPerIndexType::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("base_type_schema"), PerS("base_type_name"), PerS("base_type"), PerS("array_type_schema"),
              PerS("array_type_name")});
    t.From({t.V(PerS("_indextype_arraytypes"))});
    PerSchemaBind(t, PerS("owner"));
    PerObjectBind(t, PerS("indextype_name"), ":p_indextype_name");
    t.Line(PerS("order by"));
    t.Line(PerS("  array_type_schema, array_type_name"));
}
ORACLE_REGISTER_QUERY(TDDQueryArrayTypesPerIndexType)

void TDDQueryIndexesPerIndexTypes::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("owner"), PerS("index_name"), PerS("table_owner"), PerS("table_name"), PerS("uniqueness")});
    t.From({t.V(PerS("_indexes"))});
    PerSchemaBind(t, PerS("ityp_owner"));
    PerObjectBind(t, PerS("ityp_name"), ":p_index_typename");
    t.OrderBy({PerS("owner"), PerS("index_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryIndexesPerIndexTypes)

void TDDQueryOperatorsPerIndexType::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("operator_schema"), PerS("operator_name"), PerS("binding#")});
    t.From({t.V(PerS("_indextype_operators"))});
    t.CondLiteral(PerS("owner"), SchemaName());
    t.CondLiteral(PerS("indextype_name"), ObjectName());
    t.OrderBy({PerS("operator_name")});
}
ORACLE_REGISTER_QUERY(TDDQueryOperatorsPerIndexType)

// ---------------------------------------------------------------------------------------------
// Directories

void TDDQueryTablesPerDirectory::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("et.owner"), PerS("et.table_name"), PerS("el.location")});
    t.From({t.V(PerS("_external_tables et")), t.V(PerS("_external_locations el"))});
    PerConds(t, {PerS("et.owner = el.owner"), PerS("et.table_name = el.table_name"),
                 PerS("el.directory_owner = et.default_directory_owner"),
                 PerS("el.directory_name = et.default_directory_name")});
    t.CondLiteral(PerS("et.default_directory_name"), ObjectName());
    t.CondLiteral(PerS("et.default_directory_owner"), SchemaName());
    t.OrderBy({PerS("et.owner"), PerS("et.table_name"), PerS("el.location")});
}
ORACLE_REGISTER_QUERY(TDDQueryTablesPerDirectory)

// ---------------------------------------------------------------------------------------------
// Tablespaces

void TDDQueryExtentsPerTablespace::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("de.owner"), PerS("de.segment_name"), PerS("de.segment_type"), PerS("de.block_id"),
              PerS("de.blocks"), PerS("de.file_id"), PerS("df.file_name"), PerS("de.bytes")});
    t.From({PerS("dba_extents de"), PerS("dba_data_files df")});
    t.CondLiteral(PerS("de.tablespace_name"), ObjectName());
    t.CondLiteral(PerS("df.tablespace_name"), ObjectName());
    t.Cond(PerS("de.file_id = df.file_id"));
    t.OrderBy({PerS("de.block_id")});
}
ORACLE_REGISTER_QUERY(TDDQueryExtentsPerTablespace)

void TDDQueryFilesPerTablespace::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    const bool free = PerHasCustom0(*this);
    const QStringList fileItems{PerS("f.file_name"), PerS("f.tablespace_name"), PerS("f.bytes totalsize"),
                                PerS("f.autoextensible"), PerS("f.status"), PerS("f.bytes file_size"),
                                PerS("f.blocks"), PerS("f.maxbytes"),
                                PerS("(f.increment_by / f.blocks * f.bytes) incbytes")};
    const QStringList groupItems{PerS("f.file_name"), PerS("f.tablespace_name"), PerS("f.bytes"),
                                 PerS("f.autoextensible"), PerS("f.status"), PerS("f.bytes"),
                                 PerS("f.blocks"), PerS("f.maxbytes"),
                                 PerS("(f.increment_by / f.blocks * f.bytes)")};
    auto half = [&](bool first, const char *fileType, const char *view) {
        QStringList items = fileItems;
        items << PerS(fileType);
        if (free) {
            items << PerS("sum(coalesce(s.bytes, 0)) availsize");
        }
        if (first) {
            t.Select(items);
        } else {
            t.SelectNoHint(items);
        }
        if (free) {
            t.From({PerS(view), PerS("dba_free_space s")});
        } else {
            t.From({PerS(view)});
        }
        t.Line(PerS("where 1=1"));
        if (free) {
            t.Line(PerS("and f.file_id = s.file_id(+)"));
        }
        if (!ObjectName().isEmpty()) {
            t.Line(first ? PerS("and f.tablespace_name = ") : PerS("  and f.tablespace_name = "));
            SQL.AddBind(PerS(":p_tablespace_name"), ObjectName());
        }
        if (free) {
            t.Line(PerS("group by"));
            for (int i = 0; i < groupItems.size(); ++i) {
                t.Line((i == 0 ? PerS("  ") : PerS(" ,")) + groupItems[i]);
            }
        }
    };
    half(true, "'DATAFILE' file_type", "dba_data_files f");
    t.Line(PerS("union all"));
    half(false, "'TEMPFILE' file_type", "dba_temp_files f");
    t.Line(PerS("order by"));
    t.Line(PerS("  2, 1"));
}
ORACLE_REGISTER_QUERY(TDDQueryFilesPerTablespace)

void TDDQueryQuotasPerTS::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.SelectNoHint({PerS("tablespace_name"), PerS("username"), PerS("bytes"), PerS("max_bytes"),
                    PerS("blocks"), PerS("max_blocks")});
    t.From({PerS("dba_ts_quotas")});
    t.CondLiteral(PerS("tablespace_name"), ObjectName());
}
ORACLE_REGISTER_QUERY(TDDQueryQuotasPerTS)

void TDDQueryTSUsagePerSchema::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({PerS("de.owner"), PerS("df.file_name"), PerS("sum(de.bytes) total_bytes"),
              PerS("sum(de.blocks) total_blocks")});
    t.From({PerS("dba_extents de"), PerS("dba_data_files df")});
    t.CondLiteral(PerS("de.tablespace_name"), ObjectName());
    PerConds(t, {PerS("de.tablespace_name = df.tablespace_name"), PerS("de.file_id = df.file_id")});
    t.Line(PerS("group by"));
    t.Line(PerS("  de.owner"));
    t.Line(PerS(" ,df.file_name"));
    t.OrderBy({PerS("1"), PerS("2")});
}
ORACLE_REGISTER_QUERY(TDDQueryTSUsagePerSchema)
