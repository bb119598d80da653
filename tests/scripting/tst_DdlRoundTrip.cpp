#include "TestRegistry.h"

#include "SchemaCompareFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <optional>

// The DDL the program writes builds again what it describes. For every shape of object (a row
// names its kind and shape): the objects are made in CMPA, their DDL is written by the program's
// own generators or by the DBMS_METADATA path, the scripts run into the empty schema CMPB (and
// through brenvo-sql into a fresh database); then the schema compare finds no difference, the
// dictionary rows of both schemas are equal, and the copy's DDL is the original's text. A second
// table changes one attribute on purpose and the compare reports exactly that object.
class tst_DdlRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void round_trip_data();
    void round_trip();
    void one_difference_per_attribute_data();
    void one_difference_per_attribute();
    void database_objects_round_trip_data();
    void database_objects_round_trip();
};

namespace
{

using G = TScriptGeneratorClass;

struct TRtKind {
    const char *Type;
    G Generator;
    bool Unit; // PL/SQL: its script runs with a "/" after it
    // The DBMS_METADATA path is offered for the kind (the jobs', queues' and scheduler's pages
    // give no type word, so their own generators write them whatever the setting)
    bool Metadata = true;
};

const TRtKind RtKinds[] = {
    {"TABLE", G::TScriptTableGenerator, false},
    {"INDEX", G::TScriptIndexGenerator, false},
    {"VIEW", G::TScriptViewGenerator, false},
    {"TRIGGER", G::TScriptTriggerGenerator, true},
    {"SEQUENCE", G::TScriptSequenceGenerator, false},
    {"FUNCTION", G::TScriptFunctionGenerator, true},
    {"PROCEDURE", G::TScriptProcedureGenerator, true},
    {"PACKAGE", G::TScriptPackageGenerator, true},
    {"PACKAGE BODY", G::TScriptPackageBodyGenerator, true},
    {"TYPE", G::TScriptTypeGenerator, true},
    {"SYNONYM", G::TScriptSynonymGenerator, false},
    {"CLUSTER", G::TScriptClusterGenerator, false},
    {"CONSTRAINT", G::TScriptConstraintGenerator, false},
    {"MATERIALIZED VIEW", G::TScriptMViewGenerator, true},
    {"MATERIALIZED VIEW LOG", G::TScriptMViewLogGenerator, true},
    {"DIMENSION", G::TScriptDimensionGenerator, true},
    {"LIBRARY", G::TScriptLibraryGenerator, true},
    {"DATABASE LINK", G::TScriptDBLinkGenerator, false},
    {"JOB", G::TScriptJobGenerator, true, false},
    {"SCHEDULER JOB", G::TScriptSchedulerJobGenerator, true, false},
    {"PROGRAM", G::TScriptSchedulerProgramGenerator, true, false},
    {"SCHEDULE", G::TScriptSchedulerScheduleGenerator, true, false},
    {"QUEUE TABLE", G::TScriptQueueTableGenerator, true, false},
    {"QUEUE", G::TScriptQueueGenerator, true, false},
    {"TYPE BODY", G::TScriptTypeBodyGenerator, true},
    {"OPERATOR", G::TScriptOperatorGenerator, false},
    {"INDEX TYPE", G::TScriptIndexTypeGenerator, false},
    {"OUTLINE", G::TScriptOutlineGenerator, false, false},
    {"CHAIN", G::TScriptSchedulerChainGenerator, true, false},
    {"ROLE", G::TScriptRoleGenerator, false},
    {"USER", G::TScriptUserGenerator, false},
    {"TABLESPACE", G::TScriptTableSpaceGenerator, false},
    {"JOB CLASS", G::TScriptSchedulerJobClassGenerator, true, false},
    {"WINDOW", G::TScriptSchedulerWindowGenerator, true, false},
    {"WINDOW GROUP", G::TScriptSchedulerWindowGroupGenerator, true, false},
    {"GROUP", G::TScriptSchedulerGroupGenerator, true, false},
    {"PROFILE", G::TScriptProfileGenerator, false},
    {"DIRECTORY", G::TScriptDirectoryGenerator, false},
};

const TRtKind &RtKind(const QString &Type)
{
    for (const TRtKind &k : RtKinds) {
        if (Type == QLatin1String(k.Type)) {
            return k;
        }
    }
    qFatal("no generator for %s", qPrintable(Type));
}

// The schema's names in a script, for the other schema.
QString RtRename(QString Text, const QString &From, const QString &To)
{
    Text.replace(u'"' + From + u'"', u'"' + To + u'"');
    Text.replace(From + u'.', To + u'.');
    return Text;
}

// A DBMS_JOB job is named by its number, which the copy's submit gives anew: "*" stands for the
// schema's one job.
QString RtObjectName(TConnID Conn, const QString &Type, const QString &Name)
{
    if (Type != QLatin1String("JOB") || Name != QLatin1String("*")) {
        return Name;
    }
    std::unique_ptr<TBrenvoDataset> ds(TOracleManager::Instance()->OpenQuery(
        Conn, nullptr, QStringLiteral("select to_char(min(job)) from user_jobs")));
    return ds->Eof() ? QString() : ds->Fields(0).AsString();
}

// The script of one object, ready to run: a PL/SQL unit gets its "/" unless it has one.
QString RtScript(TOracleScriptGenerator &Gen, TConnID Conn, const QString &Schema,
                 const QString &Type, const QString &Name, bool Metadata)
{
    const TRtKind &kind = RtKind(Type);
    Metadata = Metadata && kind.Metadata;
    // The type word lets the generator take the server's DBMS_METADATA text where the setting
    // asks for it.
    QString text = Gen.GenerateScript(Conn, kind.Generator, Metadata ? Type : QString(),
                                      RtObjectName(Conn, Type, Name), Schema);
    if (kind.Unit) {
        QString trimmed = text.trimmed();
        if (!trimmed.endsWith(u'/')) {
            text = trimmed + QStringLiteral("\r\n/\r\n");
        }
    } else if (Metadata) {
        // the server's text ends where its last statement (or block) does: the next script
        // starts on a line of its own
        text = text.trimmed();
        text += text.endsWith(u';') || text.endsWith(u'/') ? QStringLiteral("\r\n") : QStringLiteral(";\r\n");
    }
    return text;
}

// The dictionary rows that describe a schema's objects, without what names the schema or a
// name the system made (a generated name counts by its kind).
const char *const RtDictionaryQueries[] = {
    "select o.object_name, o.object_type, o.status from user_objects o "
    "where o.generated = 'N' and o.object_name not like 'ISEQ$$%' order by 1, 2",
    "select table_name, tablespace_name, temporary, duration, iot_type, partitioned, nested, "
    "cluster_name from user_tables order by 1",
    "select table_name, column_name, data_type, data_length, data_precision, data_scale, "
    "nullable, column_id, data_default, char_length, char_used, virtual_column, identity_column, "
    "hidden_column, default_on_null, user_generated from user_tab_cols "
    "where data_default not like '%ISEQ$$%' or data_default is null order by 1, 8, 2",
    "select table_name, column_name, generation_type, identity_options from "
    "user_tab_identity_cols order by 1, 2",
    "select k.table_name, case k.generated when 'USER NAME' then k.constraint_name end, "
    "k.constraint_type, k.search_condition, r.table_name, k.delete_rule, k.status, k.deferrable, "
    "k.deferred, k.validated, k.rely, k.generated, "
    "(select listagg(c.column_name, ',') within group (order by c.position, c.column_name) "
    "from user_cons_columns c where c.constraint_name = k.constraint_name) "
    "from user_constraints k left join user_constraints r on r.constraint_name = k.r_constraint_name "
    "order by 1, 3, 13, 4, 2",
    "select case generated when 'N' then index_name end, index_type, table_name, uniqueness, "
    "status, visibility, partitioned, temporary, compression, prefix_length, pct_threshold, "
    "(select listagg(c.column_name || ' ' || c.descend, ',') within group (order by c.column_position) "
    "from user_ind_columns c where c.index_name = i.index_name) "
    "from user_indexes i order by 3, 12, 1",
    "select index_name, table_name, partitioning_type, subpartitioning_type, partition_count, "
    "partitioning_key_count, locality from user_part_indexes order by 1",
    "select index_name, partition_name, high_value, partition_position from user_ind_partitions "
    "order by 1, 4",
    "select i.table_name, e.column_expression, e.column_position from user_ind_expressions e "
    "join user_indexes i on i.index_name = e.index_name order by 1, 2, 3",
    "select table_name, partitioning_type, subpartitioning_type, partition_count, "
    "def_subpartition_count, partitioning_key_count, subpartitioning_key_count, interval "
    "from user_part_tables order by 1",
    "select table_name, partition_name, high_value, partition_position, tablespace_name, "
    "composite, subpartition_count, interval from user_tab_partitions order by 1, 4",
    "select table_name, partition_name, subpartition_name, high_value, subpartition_position, "
    "tablespace_name from user_tab_subpartitions order by 1, 2, 5",
    "select name, object_type, column_name, column_position from user_part_key_columns "
    "order by 1, 2, 4",
    "select name, object_type, column_name, column_position from user_subpart_key_columns "
    "order by 1, 2, 4",
    "select table_name, table_type, comments from user_tab_comments where comments is not null "
    "order by 1",
    "select table_name, column_name, comments from user_col_comments where comments is not null "
    "order by 1, 2",
    "select trigger_name, trigger_type, triggering_event, table_name, status, when_clause, "
    "trim(trigger_body) from user_triggers order by 1",
    "select sequence_name, min_value, max_value, increment_by, cycle_flag, order_flag, cache_size "
    "from user_sequences where sequence_name not like 'ISEQ$$%' order by 1",
    "select view_name, text from user_views order by 1",
    // the grants of the kinds whose scripts carry them
    "select table_name, grantee, privilege, grantable from user_tab_privs where owner = user and "
    "table_name in (select sequence_name from user_sequences) order by 1, 2, 3",
    // a trigger's and a collection type's text is written anew from their parts (described
    // by the rows of their own views above and below), and an object type's first line ("TYPE
    // name"; its attributes and methods below), every other unit's as it is kept
    "select name, type, line, text from user_source where type <> 'TRIGGER' and not (type = 'TYPE' "
    "and name in (select type_name from user_coll_types)) and not (type in ('TYPE', 'TYPE BODY') "
    "and line = 1) order by 1, 2, 3",
    "select type_name, typecode, attributes, methods, final, instantiable, supertype_name from user_types "
    "order by 1",
    "select type_name, attr_name, attr_type_name, length, precision, scale, attr_no from user_type_attrs "
    "order by 1, 7",
    "select type_name, method_name, method_type, parameters, results, final, instantiable "
    "from user_type_methods order by 1, 2",
    "select type_name, coll_type, upper_bound, elem_type_name, length, precision, scale "
    "from user_coll_types order by 1",
    "select synonym_name, table_name, db_link from user_synonyms order by 1",
    "select cluster_name, cluster_type, key_size, hashkeys, function, single_table from user_clusters "
    "order by 1",
    "select cluster_name, hash_expression from user_cluster_hash_expressions order by 1",
    "select table_name, parent_table_name, parent_table_column, return_type from user_nested_tables "
    "order by 1",
    "select mview_name, query, updatable, rewrite_enabled, refresh_mode, refresh_method, build_mode "
    "from user_mviews order by 1",
    "select master, rowids, primary_key, object_id, sequence, include_new_values from user_mview_logs "
    "order by 1",
    "select dimension_name, invalid from user_dimensions order by 1",
    "select dimension_name, level_name, detailobj_name, skip_when_null from user_dim_levels "
    "order by 1, 2",
    "select dimension_name, level_name, column_name, key_position from user_dim_level_key "
    "order by 1, 2, 4",
    "select dimension_name, hierarchy_name, position, child_level_name, parent_level_name "
    "from user_dim_child_of order by 1, 2, 3",
    "select dimension_name, attribute_name, level_name, column_name from user_dim_attributes "
    "order by 1, 2, 4",
    "select library_name, file_spec, dynamic from user_libraries order by 1",
    "select db_link, username, host from user_db_links order by 1",
    "select what, interval, broken from user_jobs order by 1",
    "select job_name, job_type, job_action, number_of_arguments, program_name, schedule_name, "
    "to_char(start_date, 'YYYY-MM-DD HH24:MI:SS TZR'), repeat_interval, "
    "to_char(end_date, 'YYYY-MM-DD HH24:MI:SS TZR'), job_class, enabled, auto_drop, comments "
    "from user_scheduler_jobs order by 1",
    "select program_name, program_type, program_action, number_of_arguments, enabled, comments "
    "from user_scheduler_programs order by 1",
    "select program_name, argument_name, argument_position, argument_type, default_value "
    "from user_scheduler_program_args order by 1, 3",
    "select schedule_name, to_char(start_date, 'YYYY-MM-DD HH24:MI:SS TZR'), repeat_interval, comments "
    "from user_scheduler_schedules order by 1",
    "select queue_table, type, object_type, sort_order, recipients, message_grouping, user_comment "
    "from user_queue_tables order by 1",
    "select name, queue_table, queue_type, max_retries, retry_delay, retention, "
    "trim(enqueue_enabled), trim(dequeue_enabled), user_comment from user_queues order by 1",
    "select operator_name, number_of_binds from user_operators order by 1",
    "select operator_name, binding#, function_name, return_type, implementation_type, property "
    "from user_opbindings order by 1, 2",
    "select operator_name, binding#, primop_name, primop_bind# from user_opancillary order by 1, 2",
    "select operator_name, binding#, position, argument_type from user_oparguments order by 1, 2, 3",
    "select indextype_name, implementation_name, number_of_operators from user_indextypes order by 1",
    "select chain_name, number_of_rules, number_of_steps, evaluation_interval, enabled, comments "
    "from user_scheduler_chains order by 1",
    "select chain_name, step_name, program_name from user_scheduler_chain_steps order by 1, 2",
    "select group_name, group_type, enabled, number_of_members, comments from user_scheduler_groups "
    "order by 1",
    "select group_name, member_name from user_scheduler_group_members order by 1, 2",
    "select chain_name, rule_name, condition, action, comments from user_scheduler_chain_rules order by 1, 2",
};

QStringList RtDictionaryRows(TScriptFixture &Db, TConnID Conn, const QString &Schema,
                             const QString &Other)
{
    QStringList rows;
    for (const char *query : RtDictionaryQueries) {
        std::unique_ptr<TBrenvoDataset> ds(
            Db.Manager->OpenQuery(Conn, nullptr, QString::fromLatin1(query)));
        for (; !ds->Eof(); ds->Next()) {
            QStringList values;
            for (int i = 0; i < ds->FieldCount(); ++i) {
                values << ds->Fields(i).FieldName() + u'=' +
                              (ds->Fields(i).IsNull() ? QStringLiteral("<null>") : ds->Fields(i).AsString());
            }
            rows << RtRename(values.join(u'|'), Schema, Other);
        }
    }
    return rows;
}

// The first place two lists of rows ("COLUMN=value|..") differ, for the failure message: the
// attributes that differ by name, then both rows.
QString RtFirstDifference(const QStringList &A, const QStringList &B)
{
    for (qsizetype i = 0; i < std::max(A.size(), B.size()); ++i) {
        if (A.value(i) != B.value(i)) {
            const QStringList a = A.value(i).split(u'|');
            const QStringList b = B.value(i).split(u'|');
            QStringList attributes;
            for (qsizetype k = 0; k < std::min(a.size(), b.size()); ++k) {
                if (a.at(k) != b.at(k)) {
                    attributes << a.at(k).section(u'=', 0, 0);
                }
            }
            return QStringLiteral("differs in %1\noriginal: %2\ncopy:     %3")
                .arg(attributes.isEmpty() ? QStringLiteral("a row of its own") : attributes.join(QStringLiteral(", ")),
                     A.value(i), B.value(i));
        }
    }
    return QString();
}

// One shape: the statements that make it in CMPA and the objects whose DDL is written, as
// "TYPE:NAME", in the order their scripts run.
struct TRtShape {
    const char *Name;
    QStringList Setup; // "@file" runs a script of the engine tests' data as the user's tool would
    QStringList Objects;
    // Written as the exporter writes a schema: tables without their foreign keys (which follow
    // as constraints), so that keys between tables in a cycle can be made. The own generators
    // only: GET_DDL writes a table's foreign keys with it.
    bool Export = false;
};

QList<TRtShape> RtShapes()
{
    return {
        {"table: every scalar type with its size",
         {"create table t_types (n number, n4 number(4), n72 number(7,2), ns number(*,2), "
          "i integer, f float, f10 float(10), bf binary_float, bd binary_double, "
          "vc varchar2(10 char), vb varchar2(10 byte), nv nvarchar2(5), c char(3), nc nchar(2), "
          "r raw(16), u urowid(100), d date, ts timestamp(3), tz timestamp with time zone, "
          "tl timestamp(6) with local time zone, ym interval year(3) to month, "
          "ds interval day(2) to second(4), cl clob, bl blob, ncl nclob)"},
         {"TABLE:T_TYPES"}},
        {"table: defaults and a virtual column",
         {"create table t_virtual (a number(5) default 3, b varchar2(10) default 'x', "
          "d date default sysdate, c number generated always as (a * 2) virtual, "
          "u varchar2(10) as (upper(b)))"},
         {"TABLE:T_VIRTUAL"}},
        {"table: identity columns with options",
         {"create table t_ident (id number generated by default on null as identity "
          "(start with 100 increment by 5 cache 10), name varchar2(10))",
          "create table t_ident2 (id number(10) generated always as identity, "
          "constraint t_ident2_pk primary key (id))"},
         {"TABLE:T_IDENT", "TABLE:T_IDENT2"}},
        {"table: NOT NULL named and not, a user's CHECK (x IS NOT NULL), primary key columns",
         {"create table t_nn (id number constraint t_nn_pk primary key, "
          "a number constraint t_nn_a_nn not null, b number not null, "
          "c number constraint t_nn_c_ck check (c is not null), d number)"},
         {"TABLE:T_NN"}},
        {"table: constraint states",
         {"create table t_state (a number, b number, c number, "
          "constraint t_state_pk primary key (a) deferrable initially deferred, "
          "constraint t_state_uk unique (b) disable, "
          "constraint t_state_ck check (c > 0) enable novalidate, "
          "constraint t_state_fk foreign key (c) references t_state (a) rely disable novalidate, "
          "constraint t_state_dv check (b < 1000) disable validate, "
          "constraint t_state_di check (a < 1000) deferrable initially immediate)"},
         {"TABLE:T_STATE"}},
        {"table: an unrelated foreign key disabled and enabled again (HR style)",
         {"create table employees (employee_id number(6) constraint emp_pk primary key, "
          "department_id number(4))",
          "create table departments (department_id number(4) constraint dept_id_pk primary key, "
          "department_name varchar2(30) constraint dept_name_nn not null, manager_id number(6), "
          "constraint dept_mgr_fk foreign key (manager_id) references employees (employee_id))",
          "alter table departments disable constraint dept_mgr_fk",
          "alter table departments enable constraint dept_mgr_fk",
          "comment on table departments is 'Departments, it''s'",
          "comment on column departments.department_name is 'Name'"},
         {"TABLE:EMPLOYEES", "TABLE:DEPARTMENTS"}},
        {"table: unnamed keys, whose indexes the server names",
         {"create table t_unnamed (a number primary key, b number unique, c number)"},
         {"TABLE:T_UNNAMED"}},
        {"table: temporary", {"create global temporary table t_gtt (a number) on commit preserve rows"},
         {"TABLE:T_GTT"}},
        {"table: keys in detail (SET NULL, a check over columns, DEFAULT ON NULL)",
         {"create table t_kp (id number constraint t_kp_pk primary key, code varchar2(5))",
          "create table t_kc (id number, parent number constraint t_kc_fk references t_kp (id) on delete set null, "
          "lo number default on null 0, hi number, code varchar2(5), "
          "constraint t_kc_range_ck check (lo <= hi and hi < 1000))"},
         {"TABLE:T_KP", "TABLE:T_KC"}},
        {"table: range partitioned on two columns, hash partitions by number",
         {"create table t_r2 (y number, m number, v number) partition by range (y, m) "
          "(partition p2023 values less than (2024, 1), partition pmax values less than (maxvalue, maxvalue))",
          "create table t_h4 (id number) partition by hash (id) partitions 4"},
         {"TABLE:T_R2", "TABLE:T_H4"}},
        {"sequence: descending, ordered, without a cache",
         {"create sequence s_desc minvalue -100 maxvalue -1 start with -5 increment by -1 order nocache"},
         {"SEQUENCE:S_DESC"}},
        {"view: read only and with check option, their constraints named",
         {"create table t_vc (a number, b varchar2(10))",
          "create view v_ro as select a, b from t_vc with read only constraint v_ro_c",
          "create view v_chk as select a from t_vc where a > 0 with check option constraint v_chk_c"},
         {"TABLE:T_VC", "VIEW:V_RO", "VIEW:V_CHK"}},
        {"trigger: a WHEN clause, UPDATE OF columns, a statement trigger, INSTEAD OF on a view",
         {"create table t_tw (a number, b number, c varchar2(10))",
          "create view v_tw as select a, b from t_tw",
          "create trigger t_tw_when before update of a, b on t_tw for each row when (new.a > 10) "
          "begin :new.c := 'big'; end;",
          "create trigger t_tw_stmt after delete on t_tw begin null; end;",
          "create trigger v_tw_io instead of insert on v_tw for each row "
          "begin insert into t_tw (a, b) values (:new.a, :new.b); end;"},
         {"TABLE:T_TW", "VIEW:V_TW", "TRIGGER:T_TW_WHEN", "TRIGGER:T_TW_STMT", "TRIGGER:V_TW_IO"}},
        {"type: a varray, a nested table of objects, a subtype",
         {"create type rt_base_t as object (id number) not final not instantiable",
          "create type rt_sub_t under rt_base_t (label varchar2(20))",
          "create type rt_arr as varray(10) of varchar2(30)",
          "create type rt_objs as table of rt_sub_t"},
         {"TYPE:RT_BASE_T", "TYPE:RT_SUB_T", "TYPE:RT_ARR", "TYPE:RT_OBJS"}},
        {"table: an invisible column", {"create table t_inv (a number, b varchar2(10) invisible, c date)"},
         {"TABLE:T_INV"}},
        {"table: a LOB in a named segment", {"create table t_lob (id number, doc clob) lob (doc) store as t_lob_doc"},
         {"TABLE:T_LOB"}},
        {"index: descending, function-based, unique, bitmap",
         {"create table t_ix (a number, b varchar2(10), c number)",
          "create index t_ix_desc on t_ix (a desc, b)",
          "create index t_ix_fn on t_ix (upper(b))",
          "create unique index t_ix_u on t_ix (c)",
          "create bitmap index t_ix_bm on t_ix (b)"},
         {"TABLE:T_IX", "INDEX:T_IX_DESC", "INDEX:T_IX_FN", "INDEX:T_IX_U", "INDEX:T_IX_BM"}},
        {"index: invisible and unusable",
         {"create table t_ixs (a number, b number)", "create index t_ixs_inv on t_ixs (a) invisible",
          "create index t_ixs_unu on t_ixs (b)", "alter index t_ixs_unu unusable"},
         {"TABLE:T_IXS", "INDEX:T_IXS_INV", "INDEX:T_IXS_UNU"}},
        {"names: mixed case, blanks and reserved words",
         {"create table \"Order\" (\"GROUP\" number constraint \"Grp Pk\" primary key, \"Date\" date, "
          "\"select\" number constraint \"Sel nn\" not null, \"Col A\" varchar2(10) default 'a', "
          "\"LEVEL\" number generated always as (\"select\" * 2) virtual, "
          "constraint \"Sel ck\" check (\"select\" > 0))",
          "create index \"Order Ix\" on \"Order\" (\"Date\" desc, \"Col A\")",
          "create view \"Order V\" (\"Col 1\", \"FROM\") as select \"Date\", \"select\" from \"Order\"",
          "create sequence \"Seq\" start with 5",
          "comment on table \"Order\" is 'Mixed'",
          "comment on column \"Order\".\"Col A\" is 'A blank'"},
         {"TABLE:Order", "INDEX:Order Ix", "VIEW:Order V", "SEQUENCE:Seq"}},
        {"view: names other than its query's",
         {"create table t_v (a number, b varchar2(10))",
          "create view v_named (\"Col A\", col_b) as select a, b from t_v",
          "create view v_plain as select a, b from t_v where a > 0"},
         {"TABLE:T_V", "VIEW:V_NAMED", "VIEW:V_PLAIN"}},
        {"trigger: disabled",
         {"create table t_trg (a number)",
          "create trigger t_trg_biu before insert or update on t_trg for each row "
          "begin :new.a := nvl(:new.a, 0); end;",
          "alter trigger t_trg_biu disable"},
         {"TABLE:T_TRG", "TRIGGER:T_TRG_BIU"}},
        {"sequence, with a grant",
         {"create sequence s_rt start with 10 increment by 2 maxvalue 1000 cycle cache 5",
          "grant select on s_rt to public"},
         {"SEQUENCE:S_RT"}},
        {"code: function, procedure, package",
         {"create function f_rt (p number) return number is begin return p * 2; end;",
          "create procedure p_rt (p varchar2) is v number; begin v := length(p); end;",
          "create package pk_rt is function f return number; end;",
          "create package body pk_rt is function f return number is begin return 1; end; end;"},
         {"FUNCTION:F_RT", "PROCEDURE:P_RT", "PACKAGE:PK_RT", "PACKAGE BODY:PK_RT"}},
        {"table: range partitioned with names, bounds and tablespaces",
         {"create table t_range (id number, d date) partition by range (d) "
          "(partition p2023 values less than (date '2024-01-01') tablespace sysaux, "
          "partition pmax values less than (maxvalue))"},
         {"TABLE:T_RANGE"}},
        {"table: list partitioned",
         {"create table t_list (id number, region varchar2(2)) partition by list (region) "
          "(partition p_n values ('N', 'NE'), partition p_s values ('S'), "
          "partition p_other values (default))"},
         {"TABLE:T_LIST"}},
        {"table: hash partitioned",
         {"create table t_hash (id number) partition by hash (id) "
          "(partition h1, partition h2)"},
         {"TABLE:T_HASH"}},
        {"table: interval partitioned",
         {"create table t_interval (id number, d date) partition by range (d) "
          "interval (numtoyminterval(1, 'MONTH')) "
          "(partition p0 values less than (date '2024-01-01'))"},
         {"TABLE:T_INTERVAL"}},
        {"schema: HR-style shop (keys in a cycle, a key disabled, a trigger, a synonym, views)",
         {"@shop-schema.sql"},
         {"TABLE:REGIONS", "TABLE:STORES", "TABLE:STAFF", "TABLE:STAFF_HISTORY", "CONSTRAINT:STORE_REGION_FK",
          "CONSTRAINT:STAFF_STORE_FK", "CONSTRAINT:STAFF_MANAGER_FK", "CONSTRAINT:STORE_MGR_FK",
          "VIEW:STORE_STAFF_V", "VIEW:REGION_PAY_V", "SEQUENCE:STAFF_SEQ", "TRIGGER:STAFF_PAY_TRG",
          "SYNONYM:SHOP_STAFF"},
         true},
        {"table: a nested-table column",
         {"create type t_num_tab as table of number",
          "create table t_nt (id number, vals t_num_tab) nested table vals store as t_nt_vals"},
         {"TYPE:T_NUM_TAB", "TABLE:T_NT"}},
        {"index: reverse key and compressed",
         {"create table t_rc (a number, b number, c varchar2(10))",
          "create index t_rc_rev on t_rc (a) reverse",
          "create index t_rc_fn_rev on t_rc (upper(c)) reverse",
          "create index t_rc_c1 on t_rc (b, c) compress 1",
          "create unique index t_rc_u on t_rc (a, b, c) compress"},
         {"TABLE:T_RC", "INDEX:T_RC_REV", "INDEX:T_RC_FN_REV", "INDEX:T_RC_C1", "INDEX:T_RC_U"}},
        {"table: index-organized, with a threshold and without",
         {"create table t_iot (id number, name varchar2(30), constraint t_iot_pk primary key (id)) "
          "organization index pctthreshold 30",
          "create table t_iot2 (a number, b number, c varchar2(10), constraint t_iot2_pk primary key (a, b)) "
          "organization index"},
         {"TABLE:T_IOT", "TABLE:T_IOT2"}},
        {"index: partitioned, local and global (range and hash)",
         {"create table t_pi (id number, d date, r varchar2(2)) partition by range (d) "
          "(partition p1 values less than (date '2024-01-01'), partition p2 values less than (maxvalue))",
          "create index t_pi_local on t_pi (d) local",
          "create index t_pi_grange on t_pi (id) global partition by range (id) "
          "(partition g1 values less than (100), partition g2 values less than (maxvalue))",
          "create index t_pi_ghash on t_pi (r) global partition by hash (r) (partition h1, partition h2)"},
         {"TABLE:T_PI", "INDEX:T_PI_LOCAL", "INDEX:T_PI_GRANGE", "INDEX:T_PI_GHASH"}},
        {"schema: CO-style customer orders (identity keys, checks, LOBs, keys between tables, views)",
         {"create table customers (customer_id integer generated by default on null as identity, "
          "email_address varchar2(255 char) not null, full_name varchar2(255 char) not null, "
          "constraint customers_pk primary key (customer_id), constraint customers_email_u unique (email_address))",
          "create index customers_name_i on customers (full_name)",
          "create table stores (store_id integer generated by default on null as identity, "
          "store_name varchar2(255 char) not null, web_address varchar2(100 char), physical_address varchar2(512 char), "
          "latitude number(9,6), longitude number(9,6), logo blob, logo_mime_type varchar2(512 char), "
          "constraint stores_pk primary key (store_id), constraint store_name_u unique (store_name), "
          "constraint store_at_least_one_address_c check (web_address is not null or physical_address is not null))",
          "create table products (product_id integer generated by default on null as identity, "
          "product_name varchar2(255 char) not null, unit_price number(10,2), product_details blob, "
          "constraint products_pk primary key (product_id))",
          "create table orders (order_id integer generated by default on null as identity, "
          "order_tms timestamp not null, customer_id integer not null, order_status varchar2(10 char) not null, "
          "store_id integer not null, constraint orders_pk primary key (order_id), "
          "constraint orders_customer_id_fk foreign key (customer_id) references customers (customer_id), "
          "constraint orders_status_c check (order_status in ('CANCELLED', 'COMPLETE', 'OPEN', 'PAID', 'REFUNDED', "
          "'SHIPPED')), constraint orders_store_id_fk foreign key (store_id) references stores (store_id))",
          "create index orders_customer_id_i on orders (customer_id)",
          "create index orders_store_id_i on orders (store_id)",
          "create table order_items (order_id integer not null, line_item_id integer not null, "
          "product_id integer not null, unit_price number(10,2) not null, quantity integer not null, "
          "constraint order_items_pk primary key (order_id, line_item_id), "
          "constraint order_items_order_id_fk foreign key (order_id) references orders (order_id) on delete cascade, "
          "constraint order_items_product_id_fk foreign key (product_id) references products (product_id), "
          "constraint order_items_product_u unique (product_id, order_id))",
          "create table inventory (inventory_id integer generated by default on null as identity, "
          "store_id integer not null, product_id integer not null, product_inventory integer not null, "
          "constraint inventory_pk primary key (inventory_id), "
          "constraint inventory_store_product_u unique (store_id, product_id), "
          "constraint inventory_store_id_fk foreign key (store_id) references stores (store_id), "
          "constraint inventory_product_id_fk foreign key (product_id) references products (product_id))",
          "comment on table customers is 'Details of the people placing orders'",
          "comment on column customers.email_address is 'The email address the person uses to access the account'",
          "comment on table order_items is 'Details of which products the customer has purchased in an order'",
          "create view customer_order_products as select o.order_id, o.order_tms, o.order_status, c.customer_id, "
          "c.email_address, c.full_name, sum(oi.quantity * oi.unit_price) order_total "
          "from orders o join order_items oi on o.order_id = oi.order_id join customers c on o.customer_id = c.customer_id "
          "group by o.order_id, o.order_tms, o.order_status, c.customer_id, c.email_address, c.full_name",
          "create view product_orders as select p.product_name, o.order_status, sum(oi.quantity * oi.unit_price) total_sales, "
          "count(*) order_count from orders o join order_items oi on o.order_id = oi.order_id "
          "join products p on p.product_id = oi.product_id group by p.product_name, o.order_status"},
         {"TABLE:CUSTOMERS", "INDEX:CUSTOMERS_NAME_I", "TABLE:STORES", "TABLE:PRODUCTS", "TABLE:ORDERS",
          "INDEX:ORDERS_CUSTOMER_ID_I", "INDEX:ORDERS_STORE_ID_I", "TABLE:ORDER_ITEMS", "TABLE:INVENTORY",
          "VIEW:CUSTOMER_ORDER_PRODUCTS", "VIEW:PRODUCT_ORDERS"}},
        {"cluster: sized, and hash with its keys",
         {"create cluster c_idx (id number(6)) size 600",
          "create cluster c_hash (id number(6)) size 512 hashkeys 100",
          "create cluster c_hexp (id number(6)) size 256 single table hashkeys 50 hash is mod(id, 97)"},
         {"CLUSTER:C_IDX", "CLUSTER:C_HASH", "CLUSTER:C_HEXP"}},
        {"cluster: tables stored in an index cluster and a hash cluster",
         {"create cluster c_emp (deptno number(2)) size 600",
          "create index c_emp_i on cluster c_emp",
          "create table c_dept (deptno number(2) constraint c_dept_pk primary key, dname varchar2(14)) "
          "cluster c_emp (deptno)",
          "create table c_staff (empno number(4), deptno number(2)) cluster c_emp (deptno)",
          "create cluster c_h (id number(6)) size 128 hashkeys 20",
          "create table c_h_t (id number(6), v varchar2(10)) cluster c_h (id)"},
         {"CLUSTER:C_EMP", "INDEX:C_EMP_I", "TABLE:C_DEPT", "TABLE:C_STAFF", "CLUSTER:C_H", "TABLE:C_H_T"}},
        {"materialized view: build, refresh and query rewrite, with a comment",
         {"create table mv_dept (deptno number(2) constraint mv_dept_pk primary key, dname varchar2(14))",
          "create materialized view mv_dept_mv cache nologging build immediate refresh complete on demand "
          "enable query rewrite as select deptno, dname from mv_dept",
          "create materialized view mv_dept_deferred build deferred refresh force on demand "
          "as select deptno from mv_dept where dname is not null",
          "comment on table mv_dept_mv is 'Departments, it''s a copy'"},
         {"TABLE:MV_DEPT", "MATERIALIZED VIEW:MV_DEPT_MV", "MATERIALIZED VIEW:MV_DEPT_DEFERRED"}},
        {"materialized view log: primary key, rowid, sequence, columns and new values",
         {"create table mv_master (id number constraint mv_master_pk primary key, v varchar2(10))",
          "create materialized view log on mv_master with primary key, rowid, sequence (v) "
          "including new values"},
         {"TABLE:MV_MASTER", "MATERIALIZED VIEW LOG:MV_MASTER"}},
        {"dimension: levels, hierarchies and attributes",
         {"create table dim_sales (city varchar2(20), region varchar2(20), country varchar2(20), "
          "amount number)",
          "create dimension dim_geo level city is (dim_sales.city) level region is (dim_sales.region) "
          "level country is (dim_sales.country) hierarchy geo (city child of region child of country) "
          "attribute city determines (dim_sales.amount)"},
         {"TABLE:DIM_SALES", "DIMENSION:DIM_GEO"}},
        {"library", {"create library lib_rt as '/usr/lib/librt_demo.so'"}, {"LIBRARY:LIB_RT"}},
        {"database link: to a user and to the current user",
         {"create database link rt_user_link connect to scott identified by tiger using 'far.example'",
          "create database link rt_cur_link connect to current_user using 'cur.example'"},
         {"DATABASE LINK:RT_USER_LINK", "DATABASE LINK:RT_CUR_LINK"}},
        {"job: DBMS_JOB, repeating, with a quote and line breaks in its block",
         {"begin dbms_job.isubmit(job => 4711, what => 'begin' || chr(10) || "
          "'  dbms_output.put_line(''It''''s late'');' || chr(10) || 'end;', "
          "next_date => trunc(sysdate) + 1 + 2/24, interval => 'trunc(sysdate) + 1 + 2/24'); end;",
          "commit"},
         {"JOB:*"}},
        {"scheduler: a program with arguments, a schedule and jobs on them",
         {"begin dbms_scheduler.create_program(program_name => 'SCH_PRG', program_type => 'STORED_PROCEDURE', "
          "program_action => 'SCH_LOG', number_of_arguments => 2, enabled => false, comments => 'Bob''s program'); "
          "dbms_scheduler.define_program_argument(program_name => 'SCH_PRG', argument_position => 1, "
          "argument_name => 'MSG', argument_type => 'VARCHAR2', default_value => 'It''s'); "
          "dbms_scheduler.define_program_argument(program_name => 'SCH_PRG', argument_position => 2, "
          "argument_name => 'LVL', argument_type => 'NUMBER', default_value => '1'); "
          "dbms_scheduler.enable('SCH_PRG'); "
          "dbms_scheduler.create_schedule(schedule_name => 'SCH_NIGHTLY', "
          "start_date => to_timestamp_tz('2030-01-01 02:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
          "repeat_interval => 'FREQ=DAILY;BYHOUR=2', comments => 'Tom''s nightly run'); "
          "dbms_scheduler.create_job(job_name => 'SCH_JOB_INLINE', job_type => 'PLSQL_BLOCK', "
          "job_action => 'begin' || chr(10) || '  sch_log(''It''''s inline'', 3);' || chr(10) || 'end;', "
          "start_date => to_timestamp_tz('2030-03-01 08:00:00 +02:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
          "repeat_interval => 'FREQ=HOURLY;INTERVAL=2', enabled => true, comments => 'Pat''s job'); "
          "dbms_scheduler.create_job(job_name => 'SCH_JOB_PRG', program_name => 'SCH_PRG', "
          "schedule_name => 'SCH_NIGHTLY', enabled => false, comments => 'Program on a schedule'); end;"},
         {"PROGRAM:SCH_PRG", "SCHEDULE:SCH_NIGHTLY", "SCHEDULER JOB:SCH_JOB_INLINE",
          "SCHEDULER JOB:SCH_JOB_PRG"}},
        {"type: an object type with its body",
         {"create type rt_shape as object (\n  id number,\n  label varchar2(20),\n"
          "  member function area return number\n) not final",
          "create type body rt_shape as\n  member function area return number is\n  begin\n"
          "    return id * 2;\n  end;\nend;"},
         {"TYPE:RT_SHAPE", "TYPE BODY:RT_SHAPE"}},
        {"operator and index type: two bindings, an ancillary operator",
         {"create function rt_contains_f (doc varchar2, key varchar2) return number is begin return instr(doc, key); end;",
          "create function rt_score_f (label number) return number is begin return label * 10; end;",
          "create type rt_index_methods as object (dummy number)",
          "create operator rt_contains binding (varchar2, varchar2) return number "
          "with index context, scan context rt_index_methods compute ancillary data using rt_contains_f",
          "create operator rt_score binding (number) return number ancillary to rt_contains(varchar2, varchar2) "
          "using rt_score_f",
          "create indextype rt_text_it for rt_contains(varchar2, varchar2) using rt_index_methods"},
         {"FUNCTION:RT_CONTAINS_F", "FUNCTION:RT_SCORE_F", "TYPE:RT_INDEX_METHODS", "OPERATOR:RT_CONTAINS",
          "OPERATOR:RT_SCORE", "INDEX TYPE:RT_TEXT_IT"}},
        {"scheduler: a chain with steps and rules",
         {"begin dbms_scheduler.create_program(program_name => 'RT_PRG_BLOCK', program_type => 'PLSQL_BLOCK', "
          "program_action => 'begin null; end;', enabled => true); "
          "dbms_scheduler.create_chain(chain_name => 'RT_CHAIN', evaluation_interval => to_dsinterval('+000 00:10:00'), "
          "comments => 'Ann''s chain'); "
          "dbms_scheduler.define_chain_step('RT_CHAIN', 'STEP1', 'RT_PRG_BLOCK'); "
          "dbms_scheduler.define_chain_step('RT_CHAIN', 'STEP2', 'RT_PRG_BLOCK'); "
          "dbms_scheduler.define_chain_rule(chain_name => 'RT_CHAIN', condition => 'TRUE', action => 'START STEP1', "
          "rule_name => 'R1', comments => 'It''s first'); "
          "dbms_scheduler.define_chain_rule(chain_name => 'RT_CHAIN', condition => 'STEP1 SUCCEEDED', "
          "action => 'START STEP2', rule_name => 'R2'); "
          "dbms_scheduler.enable('RT_CHAIN'); end;"},
         {"PROGRAM:RT_PRG_BLOCK", "CHAIN:RT_CHAIN"}},
        {"scheduler: a destination group with a member",
         {"begin dbms_scheduler.create_group(group_name => 'RT_DESTS', group_type => 'DB_DEST', "
          "comments => 'Kim''s targets'); dbms_scheduler.add_group_member(group_name => 'RT_DESTS', "
          "member => 'CMPA.ORCL'); end;"},
         {"GROUP:RT_DESTS"}},
        {"queue: a queue table and a started queue with its retention",
         {"begin dbms_aqadm.create_queue_table(queue_table => 'RT_QT', queue_payload_type => 'RAW', "
          "comment => 'It''s raw'); "
          "dbms_aqadm.create_queue(queue_name => 'RT_Q', queue_table => 'RT_QT', max_retries => 5, "
          "retry_delay => 10, retention_time => 3600, comment => 'Jim''s queue'); "
          "dbms_aqadm.start_queue(queue_name => 'RT_Q'); end;"},
         {"QUEUE TABLE:RT_QT", "QUEUE:RT_Q"}},
        {"table: composite range-hash with subpartition names",
         {"create table t_comp (id number, d date) partition by range (d) "
          "subpartition by hash (id) "
          "(partition p1 values less than (date '2024-01-01') "
          "(subpartition p1_a, subpartition p1_b), "
          "partition p2 values less than (maxvalue) (subpartition p2_a, subpartition p2_b))"},
         {"TABLE:T_COMP"}},
        {"table: composite range-list with subpartition values, and list-hash",
         {"create table t_rl (id number, d date, r varchar2(2)) partition by range (d) subpartition by list (r) "
          "(partition p1 values less than (date '2024-01-01') "
          "(subpartition p1_n values ('N'), subpartition p1_o values (default)), "
          "partition p2 values less than (maxvalue) "
          "(subpartition p2_ns values ('N', 'S'), subpartition p2_o values (default)))",
          "create table t_lh (id number, r varchar2(2)) partition by list (r) subpartition by hash (id) "
          "(partition pn values ('N') (subpartition pn_1, subpartition pn_2), "
          "partition po values (default) (subpartition po_1, subpartition po_2))"},
         {"TABLE:T_RL", "TABLE:T_LH"}},
    };
}

} // namespace

void tst_DdlRoundTrip::round_trip_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<bool>("metadata");
    QTest::addColumn<bool>("exportMode");
    for (const TRtShape &shape : RtShapes()) {
        const bool metadataOffered =
            std::any_of(shape.Objects.cbegin(), shape.Objects.cend(), [](const QString &o) {
                return RtKind(o.section(u':', 0, 0)).Metadata;
            });
        for (const bool metadata : {false, true}) {
            if (metadata && (shape.Export || !metadataOffered)) {
                continue;
            }
            QTest::newRow(qPrintable(QString::fromLatin1(shape.Name) +
                                     (metadata ? QStringLiteral(" [DBMS_METADATA]")
                                               : QStringLiteral(" [own generators]"))))
                << shape.Setup << shape.Objects << metadata << shape.Export;
        }
    }
}

void tst_DdlRoundTrip::round_trip()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, objects);
    QFETCH(bool, metadata);
    QFETCH(bool, exportMode);

    TSchemaCompareFixture f;
    f.Db.Source().UseDbmsMetaData = metadata;
    // a copy in another schema of the same database submits its jobs under new numbers
    f.Db.Source().PreserveJobNos = false;
    {
        const TConnID sys = f.Db.Login(QStringLiteral("system"));
        f.Run({QStringLiteral("grant create cluster, create dimension, create library, create database link, "
                              "create job, query rewrite, create operator, create indextype, create any outline "
                              "to cmpa, cmpb"),
               QStringLiteral("grant execute on dbms_aqadm to cmpa, cmpb")},
              sys);
        f.Db.Manager->EndConnection(sys);
    }
    for (const QString &step : setup) {
        if (step.startsWith(u'@')) {
            QFile file(TestDataPath(QStringLiteral("/../../engine/data/") + step.mid(1)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QStringList errors;
            QVERIFY2(f.Db.RunScript(QString::fromUtf8(file.readAll()), f.Reference, &errors),
                     qPrintable(errors.join(u'\n')));
        } else {
            f.Run({step}, f.Reference);
        }
    }
    if (QTest::currentTestFailed()) {
        return;
    }
    TOracleScriptGenerator gen;
    std::optional<TScriptExportModeGuard> exportGuard;
    if (exportMode) {
        exportGuard.emplace(gen);
    }
    QStringList originals;
    QString all;
    for (const QString &object : objects) {
        const QString type = object.section(u':', 0, 0);
        const QString name = object.section(u':', 1);
        originals << RtScript(gen, f.Reference, QStringLiteral("CMPA"), type, name, metadata);
        all += RtRename(originals.last(), QStringLiteral("CMPA"), QStringLiteral("CMPB"));
    }

    // (1) the scripts run into the empty schema without an error
    // a database link's password is asked for as the script runs
    const auto answer = [](const QString &, QString &Value, bool &Continue) {
        Value = QStringLiteral("tiger");
        Continue = true;
    };
    QStringList errors;
    QVERIFY2(f.Db.RunScript(all, f.Target, &errors, answer),
             qPrintable(errors.join(u'\n') + QStringLiteral("\n--- script:\n") + all));

    // (2) the compare finds no difference
    if (metadata && std::any_of(objects.cbegin(), objects.cend(), [](const QString &o) {
            return o.startsWith(QLatin1String("FUNCTION:")) || o.startsWith(QLatin1String("PROCEDURE:")) ||
                   o.startsWith(QLatin1String("PACKAGE"));
        })) {
        QEXPECT_FAIL("", "GET_DDL writes a unit's first line anew (CREATE OR REPLACE EDITIONABLE FUNCTION "
                         "\"CMPB\".\"F_RT\" ..) and the metadata path gives that text unchanged: the copy's stored "
                         "source begins with it, the original's with its author's line, on any server",
                     Abort);
    }
    const QStringList differences = f.Compare();
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n') + QStringLiteral("\n--- script:\n") + all));

    // (3) the dictionary rows are equal
    const QStringList reference =
        RtDictionaryRows(f.Db, f.Reference, QStringLiteral("CMPA"), QStringLiteral("CMPB"));
    const QStringList copy =
        RtDictionaryRows(f.Db, f.Target, QStringLiteral("CMPB"), QStringLiteral("CMPB"));
    QVERIFY2(reference == copy, qPrintable(RtFirstDifference(reference, copy) +
                                           QStringLiteral("\n--- script:\n") + all));

    // (4) the copy's DDL is the original's text
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QString type = objects.at(i).section(u':', 0, 0);
        const QString name = objects.at(i).section(u':', 1);
        const QString again = RtRename(
            RtScript(gen, f.Target, QStringLiteral("CMPB"), type, name, metadata),
            QStringLiteral("CMPB"), QStringLiteral("CMPA"));
        QCOMPARE(again, originals.at(i));
    }

    // (5) the same script through brenvo-sql into a fresh database, as a user would run a file
    // the exporter wrote
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("copy.sql"));
    {
        QFile file(scriptPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayLiteral("create user cmpb identified by cmpb;\n"
                                     "grant create session, create table, create view, create sequence, "
                                     "create trigger, create procedure, create synonym, create type, create cluster, "
                                     "create materialized view, create dimension, create library, create database link, "
                                     "create job, query rewrite, create operator, create indextype, "
                                     "create any outline, unlimited tablespace to cmpb;\n"
                                     "grant execute on dbms_aqadm to cmpb;\n"
                                     "connect cmpb/cmpb\n"
                                     "define _LINK_PASSWORD_ = tiger\n"));
        file.write(all.toUtf8());
        file.write(QByteArrayLiteral("\nexit\n"));
    }
    const QString dbPath = dir.filePath(QStringLiteral("copy.db"));
    QProcess shell;
    shell.start(TestPath("SQL_BINARY"),
                {QStringLiteral("--db"), dbPath, QStringLiteral("--login"),
                 QStringLiteral("system/manager"), QStringLiteral("--stop-on-error"), scriptPath});
    QVERIFY(shell.waitForFinished(60000));
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    QVERIFY2(shell.exitCode() == 0 && !output.contains(QLatin1String("ORA-")) &&
                 !output.contains(QLatin1String("SP2-")),
             qPrintable(output + QStringLiteral("\n--- script:\n") + all));
    const TConnID shellCopy = f.Db.Manager->CreateConnection(QStringLiteral("cmpb"),
                                                             QStringLiteral("cmpb"), dbPath);
    const auto endCopy = qScopeGuard([&] { f.Db.Manager->EndConnection(shellCopy); });
    const QStringList shellRows =
        RtDictionaryRows(f.Db, shellCopy, QStringLiteral("CMPB"), QStringLiteral("CMPB"));
    QVERIFY2(reference == shellRows, qPrintable(RtFirstDifference(reference, shellRows)));
}

void tst_DdlRoundTrip::one_difference_per_attribute_data()
{
    QTest::addColumn<QStringList>("reference");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("expected");
    const auto row = [](const char *Attribute, const QStringList &Reference,
                        const QStringList &Target, const char *Expected) {
        QTest::newRow(Attribute) << Reference << Target
                                 << QStringList{QString::fromLatin1(Expected)};
    };
    row("column type size: RAW(16) against RAW(32)", {"create table t (r raw(16))"},
        {"create table t (r raw(32))"}, "TABLE T has been altered");
    row("column scale: NUMBER(*,2) against NUMBER", {"create table t (n number(*,2))"},
        {"create table t (n number)"}, "TABLE T has been altered");
    row("column: identity against plain",
        {"create table t (id number generated always as identity)"},
        {"create table t (id number not null)"}, "TABLE T has been altered");
    row("column: identity options",
        {"create table t (id number generated always as identity (start with 5))"},
        {"create table t (id number generated always as identity (start with 6))"},
        "TABLE T has been altered");
    row("column: virtual against stored",
        {"create table t (a number, b number generated always as (a + 1) virtual)"},
        {"create table t (a number, b number)"}, "TABLE T has been altered");
    row("table: partitioned against plain",
        {"create table t (a number) partition by hash (a) (partition p1, partition p2)"},
        {"create table t (a number)"}, "TABLE T has been altered");
    row("table: partition bound",
        {"create table t (a number) partition by range (a) (partition p1 values less than (10))"},
        {"create table t (a number) partition by range (a) (partition p1 values less than (20))"},
        "TABLE T has been altered");
    row("table: NOT NULL constraint's name",
        {"create table t (a number constraint t_a_nn not null)"},
        {"create table t (a number constraint t_a_nn2 not null)"}, "TABLE T has been altered");
    row("table: a user's CHECK (a IS NOT NULL) against none",
        {"create table t (a number constraint t_a_ck check (a is not null))"},
        {"create table t (a number)"}, "TABLE T has been altered");
    row("table: an unnamed primary key's columns", {"create table t (a number primary key, b number)"},
        {"create table t (a number, b number primary key)"}, "TABLE T has been altered");
    row("constraint state: DISABLE against ENABLE",
        {"create table t (a number constraint t_ck check (a > 0) disable)"},
        {"create table t (a number constraint t_ck check (a > 0))"}, "TABLE T has been altered");
    const QString table = QStringLiteral("create table t (a number, b number)");
    row("index: DESC against ASC", {table, "create index t_i on t (a desc)"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    row("index: invisible against visible", {table, "create index t_i on t (a) invisible"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    row("index: REVERSE against plain", {table, "create index t_i on t (a) reverse"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    row("index: COMPRESS 1 against COMPRESS 2", {table, "create index t_i on t (a, b) compress 1"},
        {table, "create index t_i on t (a, b) compress 2"}, "INDEX T_I has been altered");
    const QString ranged = QStringLiteral("create table t (a number, b number) partition by range (a) "
                                          "(partition p1 values less than (10), partition p2 values less than (maxvalue))");
    row("index: LOCAL against not partitioned", {ranged, "create index t_i on t (b) local"},
        {ranged, "create index t_i on t (b)"}, "INDEX T_I has been altered");
    row("index: a global partition's bound",
        {table, "create index t_i on t (a) global partition by range (a) "
                "(partition g1 values less than (10), partition g2 values less than (maxvalue))"},
        {table, "create index t_i on t (a) global partition by range (a) "
                "(partition g1 values less than (20), partition g2 values less than (maxvalue))"},
        "INDEX T_I has been altered");
    // (its key index is the table: IOT - TOP against NORMAL)
    QTest::newRow("table: index-organized against heap")
        << QStringList{"create table t (a number constraint t_pk primary key) organization index"}
        << QStringList{"create table t (a number constraint t_pk primary key)"}
        << QStringList{"INDEX T_PK has been altered", "TABLE T has been altered"};
    row("table: PCTTHRESHOLD of an index-organized table",
        {"create table t (a number constraint t_pk primary key) organization index pctthreshold 30"},
        {"create table t (a number constraint t_pk primary key) organization index pctthreshold 40"},
        "TABLE T has been altered");
    row("table: a grant against none", {table, "grant select on t to public"}, {table},
        "TABLE T has been altered");
    // grants on sequences, views and stored code, as on tables
    row("sequence: a grant against none", {"create sequence s", "grant select on s to public"},
        {"create sequence s"}, "SEQUENCE S has been altered");
    row("view: a grant's option", {table, "create view v as select a from t", "grant select on v to other with grant option"},
        {table, "create view v as select a from t", "grant select on v to other"}, "VIEW V has been altered");
    const QString function = QStringLiteral("create function f return number is begin return 1; end;");
    row("function: EXECUTE granted against none", {function, "grant execute on f to public"}, {function},
        "FUNCTION F has been altered");
    const QString procedure = QStringLiteral("create procedure p is begin null; end;");
    row("procedure: EXECUTE granted to another grantee", {procedure, "grant execute on p to public"},
        {procedure, "grant execute on p to other"}, "PROCEDURE P has been altered");
    const QStringList package{"create package k is procedure p; end;",
                              "create package body k is procedure p is begin null; end; end;"};
    row("package: EXECUTE granted against none", package + QStringList{"grant execute on k to public"}, package,
        "PACKAGE K has been altered");
    const QString type = QStringLiteral("create type ty as object (a number)");
    row("type: EXECUTE granted against none", {type, "grant execute on ty to public"}, {type},
        "TYPE TY has been altered");
    // column attributes the table's script writes
    row("column size: UROWID(100) against UROWID(200)", {"create table t (u urowid(100))"},
        {"create table t (u urowid(200))"}, "TABLE T has been altered");
    row("column: CHAR against BYTE length", {"create table t (v varchar2(10 char))"},
        {"create table t (v varchar2(10 byte))"}, "TABLE T has been altered");
    row("column: FLOAT(10) against FLOAT", {"create table t (f float(10))"}, {"create table t (f float)"},
        "TABLE T has been altered");
    row("column: default 1 against default 2", {"create table t (a number default 1)"},
        {"create table t (a number default 2)"}, "TABLE T has been altered");
    row("column: identity ALWAYS against BY DEFAULT",
        {"create table t (id number generated always as identity)"},
        {"create table t (id number generated by default as identity)"}, "TABLE T has been altered");
    row("column: identity BY DEFAULT ON NULL against BY DEFAULT",
        {"create table t (id number generated by default on null as identity)"},
        {"create table t (id number generated by default as identity)"}, "TABLE T has been altered");
    row("column: virtual expression",
        {"create table t (a number, b number generated always as (a + 1) virtual)"},
        {"create table t (a number, b number generated always as (a + 2) virtual)"}, "TABLE T has been altered");
    row("column: NOT NULL against nullable", {"create table t (a number not null)"}, {"create table t (a number)"},
        "TABLE T has been altered");
    row("table: in a cluster against heap",
        {"create cluster c (a number) size 100 hashkeys 10", "create table t (a number) cluster c (a)"},
        {"create cluster c (a number) size 100 hashkeys 10", "create table t (a number)"}, "TABLE T has been altered");
    row("table: global temporary against heap",
        {"create global temporary table t (a number) on commit preserve rows"}, {"create table t (a number)"},
        "TABLE T has been altered");
    row("table: ON COMMIT DELETE ROWS against PRESERVE ROWS",
        {"create global temporary table t (a number) on commit delete rows"},
        {"create global temporary table t (a number) on commit preserve rows"}, "TABLE T has been altered");
    const QString numTab = QStringLiteral("create type nt_num as table of number");
    row("table: a nested table's storage name",
        {numTab, "create table t (a number, v nt_num) nested table v store as t_v1"},
        {numTab, "create table t (a number, v nt_num) nested table v store as t_v2"}, "TABLE T has been altered");
    row("table: a list partition's values",
        {"create table t (r varchar2(2)) partition by list (r) (partition p1 values ('N'), partition p2 values (default))"},
        {"create table t (r varchar2(2)) partition by list (r) (partition p1 values ('S'), partition p2 values (default))"},
        "TABLE T has been altered");
    row("table: hash partitions' number",
        {"create table t (a number) partition by hash (a) (partition h1, partition h2)"},
        {"create table t (a number) partition by hash (a) (partition h1, partition h2, partition h3)"},
        "TABLE T has been altered");
    row("table: a partition's name",
        {"create table t (a number) partition by range (a) (partition p1 values less than (10))"},
        {"create table t (a number) partition by range (a) (partition p9 values less than (10))"},
        "TABLE T has been altered");
    row("table: a partition's tablespace",
        {"create table t (a number) partition by range (a) (partition p1 values less than (10) tablespace system)"},
        {"create table t (a number) partition by range (a) (partition p1 values less than (10) tablespace users)"},
        "TABLE T has been altered");
    row("table: interval against plain range",
        {"create table t (a number) partition by range (a) interval (10) (partition p1 values less than (10))"},
        {"create table t (a number) partition by range (a) (partition p1 values less than (10))"},
        "TABLE T has been altered");
    row("table: range-hash composite against range",
        {"create table t (a number, b number) partition by range (a) subpartition by hash (b) subpartitions 2 "
         "(partition p1 values less than (10))"},
        {"create table t (a number, b number) partition by range (a) (partition p1 values less than (10))"},
        "TABLE T has been altered");
    // constraint states
    row("constraint state: NOVALIDATE against VALIDATE",
        {"create table t (a number constraint t_ck check (a > 0) enable novalidate)"},
        {"create table t (a number constraint t_ck check (a > 0))"}, "TABLE T has been altered");
    row("constraint state: DISABLE VALIDATE against DISABLE NOVALIDATE",
        {"create table t (a number constraint t_ck check (a > 0) disable validate)"},
        {"create table t (a number constraint t_ck check (a > 0) disable novalidate)"}, "TABLE T has been altered");
    row("constraint state: DEFERRABLE against not",
        {"create table t (a number constraint t_ck check (a > 0) deferrable)"},
        {"create table t (a number constraint t_ck check (a > 0))"}, "TABLE T has been altered");
    row("constraint state: INITIALLY DEFERRED against IMMEDIATE",
        {"create table t (a number constraint t_ck check (a > 0) deferrable initially deferred)"},
        {"create table t (a number constraint t_ck check (a > 0) deferrable initially immediate)"},
        "TABLE T has been altered");
    row("constraint state: RELY against NORELY",
        {"create table t (a number constraint t_ck check (a > 0) rely disable novalidate)"},
        {"create table t (a number constraint t_ck check (a > 0) disable novalidate)"}, "TABLE T has been altered");
    row("constraint: a NOT NULL constraint disabled against enabled",
        {"create table t (a number constraint t_a_nn not null disable)"},
        {"create table t (a number constraint t_a_nn not null)"}, "TABLE T has been altered");
    row("constraint: a foreign key's ON DELETE CASCADE",
        {"create table t (a number constraint t_pk primary key, b number constraint t_fk references t (a) on delete cascade)"},
        {"create table t (a number constraint t_pk primary key, b number constraint t_fk references t (a))"},
        "TABLE T has been altered");
    // index attributes
    row("index: UNUSABLE against usable", {table, "create index t_i on t (a)", "alter index t_i unusable"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    row("index: bitmap against normal", {table, "create bitmap index t_i on t (a)"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    row("index: unique against not", {table, "create unique index t_i on t (a)"},
        {table, "create index t_i on t (a)"}, "INDEX T_I has been altered");
    const QString texts = QStringLiteral("create table t (a varchar2(10), b number)");
    row("index: a function-based index's expression", {texts, "create index t_i on t (upper(a))"},
        {texts, "create index t_i on t (lower(a))"}, "INDEX T_I has been altered");
    row("index: a global hash index's partitions",
        {table, "create index t_i on t (a) global partition by hash (a) (partition h1, partition h2)"},
        {table, "create index t_i on t (a) global partition by hash (a) (partition h1, partition h2, partition h3)"},
        "INDEX T_I has been altered");
    // views and what the other scripts write
    row("view: its column names", {table, "create view v (x) as select a from t"},
        {table, "create view v (y) as select a from t"}, "VIEW V has been altered");
    row("sequence: CACHE 5 against CACHE 10", {"create sequence s cache 5"}, {"create sequence s cache 10"},
        "SEQUENCE S has been altered");
    row("materialized view: REFRESH COMPLETE against FORCE",
        {table, "create materialized view mv refresh complete on demand as select a from t"},
        {table, "create materialized view mv refresh force on demand as select a from t"},
        "MVIEW MV has been altered");
    row("materialized view log: with SEQUENCE against without",
        {"create table t (a number constraint t_pk primary key)", "create materialized view log on t with primary key, sequence"},
        {"create table t (a number constraint t_pk primary key)", "create materialized view log on t with primary key"},
        "MVIEWLOG T has been altered");
    row("type: an attribute's size", {"create type ty as object (a varchar2(10))"},
        {"create type ty as object (a varchar2(20))"}, "TYPE TY has been altered");
    row("trigger: disabled against enabled",
        {table, "create trigger trg before insert on t for each row begin null; end;",
         "alter trigger trg disable"},
        {table, "create trigger trg before insert on t for each row begin null; end;"},
        "TRIGGER TRG has been altered");
}

void tst_DdlRoundTrip::one_difference_per_attribute()
{
    QFETCH(QStringList, reference);
    QFETCH(QStringList, target);
    QFETCH(QStringList, expected);
    TSchemaCompareFixture f;
    f.Run(reference, f.Reference);
    f.Run(target, f.Target);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(f.Compare(), expected);
}

namespace
{

// The rows that describe the database's own objects of the shapes below (named RT_..), read as
// SYSTEM.
const char *const RtDatabaseQueries[] = {
    "select role, password_required, authentication_type from dba_roles "
    "where upper(role) like 'RT!_%' escape '!' order by 1",
    "select grantee, privilege, admin_option from dba_sys_privs "
    "where upper(grantee) like 'RT!_%' escape '!' order by 1, 2",
    "select grantee, granted_role, admin_option from dba_role_privs "
    "where upper(grantee) like 'RT!_%' escape '!' order by 1, 2",
    "select grantee, owner, table_name, privilege, grantable from dba_tab_privs "
    "where upper(grantee) like 'RT!_%' escape '!' order by 1, 2, 3, 4",
    "select grantee, owner, table_name, column_name, privilege, grantable from dba_col_privs "
    "where upper(grantee) like 'RT!_%' escape '!' order by 1, 2, 3, 4, 5",
    "select profile, resource_name, resource_type, limit from dba_profiles "
    "where upper(profile) like 'RT!_%' escape '!' or profile = 'DEFAULT' order by 1, 2",
    "select owner, directory_name, directory_path from dba_directories "
    "where directory_name like 'RT!_%' escape '!' order by 2",
    "select owner, db_link, username, host from dba_db_links where db_link like 'RT!_%' escape '!' "
    "order by 1, 2",
    "select username, default_tablespace, temporary_tablespace, profile, account_status, "
    "authentication_type from dba_users where username like 'RT!_%' escape '!' order by 1",
    "select username, tablespace_name, max_bytes from dba_ts_quotas where username like 'RT!_%' escape '!' "
    "order by 1, 2",
    "select tablespace_name, contents, logging, status, extent_management, min_extlen from dba_tablespaces "
    "where tablespace_name like 'RT!_%' escape '!' order by 1",
    "select tablespace_name, bytes, autoextensible, maxbytes, increment_by from dba_data_files "
    "where tablespace_name like 'RT!_%' escape '!' order by 1, 2",
    "select job_class_name, resource_consumer_group, service, logging_level, log_history, comments "
    "from dba_scheduler_job_classes where job_class_name like 'RT!_%' escape '!' order by 1",
    "select window_name, schedule_name, to_char(start_date, 'YYYY-MM-DD HH24:MI:SS TZR'), repeat_interval, "
    "duration, window_priority, enabled, comments from dba_scheduler_windows "
    "where window_name like 'RT!_%' escape '!' order by 1",
    "select window_group_name, enabled, number_of_windows, comments from dba_scheduler_window_groups "
    "where window_group_name like 'RT!_%' escape '!' order by 1",
    "select window_group_name, window_name from dba_scheduler_wingroup_members "
    "where window_group_name like 'RT!_%' escape '!' order by 1, 2",
    "select name, owner, category, sql_text from dba_outlines where name like 'RT!_%' escape '!' order by 1",
};

QStringList RtDatabaseRows(TScriptFixture &Db, TConnID Conn)
{
    QStringList rows;
    for (const char *query : RtDatabaseQueries) {
        std::unique_ptr<TBrenvoDataset> ds(
            Db.Manager->OpenQuery(Conn, nullptr, QString::fromLatin1(query)));
        for (; !ds->Eof(); ds->Next()) {
            QStringList values;
            for (int i = 0; i < ds->FieldCount(); ++i) {
                values << ds->Fields(i).FieldName() + u'=' +
                              (ds->Fields(i).IsNull() ? QStringLiteral("<null>") : ds->Fields(i).AsString());
            }
            rows << values.join(u'|');
        }
    }
    return rows;
}

// The schema a database object's generator takes.
QString RtDatabaseSchema(const QString &Type)
{
    if (Type == QLatin1String("DATABASE LINK")) {
        return QStringLiteral("PUBLIC");
    }
    for (const char *kind : {"DIRECTORY", "JOB CLASS", "WINDOW", "WINDOW GROUP"}) {
        if (Type == QLatin1String(kind)) {
            return QStringLiteral("SYS");
        }
    }
    return QString();
}

} // namespace

void tst_DdlRoundTrip::database_objects_round_trip_data()
{
    QTest::addColumn<QStringList>("before"); // what the objects need, in any database
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<bool>("metadata");
    const auto row = [](const char *Name, const QStringList &Before, const QStringList &Setup,
                        const QStringList &Drop, const QStringList &Objects) {
        const bool metadataOffered =
            std::any_of(Objects.cbegin(), Objects.cend(),
                        [](const QString &o) { return RtKind(o.section(u':', 0, 0)).Metadata; });
        for (const bool metadata : {false, true}) {
            if (metadata && !metadataOffered) {
                continue;
            }
            QTest::newRow(qPrintable(QString::fromLatin1(Name) +
                                     (metadata ? QStringLiteral(" [DBMS_METADATA]")
                                               : QStringLiteral(" [own generators]"))))
                << Before << Setup << Drop << Objects << metadata;
        }
    };
    row("role: system privileges, a role, object and column grants, with their options",
        {"create table system.rt_emp (empno number(4), sal number(7,2))"},
        {"create role rt_base", "create role rt_role",
         "grant create session, create table to rt_role",
         "grant create view to rt_role with admin option",
         "grant rt_base to rt_role with admin option",
         "grant select on system.rt_emp to rt_role with grant option",
         "grant update (sal) on system.rt_emp to rt_role"},
        {"drop role rt_role", "drop role rt_base"}, {"ROLE:RT_BASE", "ROLE:RT_ROLE"});
    row("role: a mixed-case name", {},
        {"create role \"rt_Mixed\"", "grant create session to \"rt_Mixed\""},
        {"drop role \"rt_Mixed\""}, {"ROLE:rt_Mixed"});
    row("profile: limits, a fraction of a day, UNLIMITED and a mixed-case name", {},
        {"create profile rt_prof limit sessions_per_user 3 failed_login_attempts 5 "
         "password_lock_time 1/24 "
         "password_life_time unlimited idle_time 30",
         "create profile \"rt_Lower\" limit connect_time 60"},
        {"drop profile rt_prof", "drop profile \"rt_Lower\""},
        {"PROFILE:RT_PROF", "PROFILE:rt_Lower"});
    row("profile: DEFAULT with a changed limit", {},
        {"alter profile default limit failed_login_attempts 7 password_grace_time 3"},
        {"alter profile default limit failed_login_attempts 10 password_grace_time 7"},
        {"PROFILE:DEFAULT"});
    row("directory", {}, {"create or replace directory rt_dir as '/tmp/rt_dir'"},
        {"drop directory rt_dir"}, {"DIRECTORY:RT_DIR"});
    row("database link: public", {},
        {"create public database link rt_pub_link using 'far.example'"},
        {"drop public database link rt_pub_link"}, {"DATABASE LINK:RT_PUB_LINK"});
    // an outline's name is the database's, whoever made it: it is made again where it was
    row("outline: in a category", {"create table system.rt_ol_t (city varchar2(30))"},
        {"create outline rt_ol for category app on select * from rt_ol_t where city = 'X'"},
        {"drop outline rt_ol"}, {"OUTLINE:RT_OL"});
    row("tablespace: a data file growing to a limit", {},
        {"create tablespace rt_ts datafile 'rt_ts01.dbf' size 2m autoextend on next 512k maxsize "
         "100m nologging"},
        {"drop tablespace rt_ts including contents and datafiles"}, {"TABLESPACE:RT_TS"});
    row("user: tablespaces, a quota, a profile, privileges and a role",
        {"create profile rt_user_prof limit sessions_per_user 2", "create role rt_user_role"},
        {"create user rt_user identified by Secret1 default tablespace users temporary tablespace "
         "temp "
         "profile rt_user_prof quota 10m on users",
         "grant create session to rt_user", "grant create table to rt_user with admin option",
         "grant rt_user_role to rt_user"},
        {"drop user rt_user cascade"}, {"USER:RT_USER"});
    row("scheduler: a job class, two windows and a window group", {},
        {"begin dbms_scheduler.create_job_class(job_class_name => 'RT_JC', "
         "logging_level => dbms_scheduler.logging_failed_runs, log_history => 30, comments => "
         "'Sue''s class'); "
         "dbms_scheduler.create_window(window_name => 'RT_WIN', resource_plan => null, "
         "start_date => to_timestamp_tz('2030-01-01 22:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS "
         "TZR'), "
         "repeat_interval => 'FREQ=DAILY;BYHOUR=22', end_date => null, duration => "
         "to_dsinterval('+000 08:00:00'), "
         "window_priority => 'LOW', comments => 'Night''s window'); "
         "dbms_scheduler.create_window(window_name => 'RT_WIN2', resource_plan => null, "
         "repeat_interval => 'FREQ=WEEKLY;BYDAY=SAT', duration => to_dsinterval('+000 01:00:00'), "
         "window_priority => 'HIGH'); "
         "dbms_scheduler.create_window_group(group_name => 'RT_WG', window_list => 'RT_WIN, "
         "RT_WIN2', "
         "comments => 'Both windows'); end;"},
        {"begin dbms_scheduler.drop_window_group('RT_WG'); dbms_scheduler.drop_window('RT_WIN'); "
         "dbms_scheduler.drop_window('RT_WIN2'); dbms_scheduler.drop_job_class('RT_JC'); end;"},
        {"JOB CLASS:RT_JC", "WINDOW:RT_WIN", "WINDOW:RT_WIN2", "WINDOW GROUP:RT_WG"});
}

// The objects of the database (roles, profiles, directories, public links), made as SYSTEM: their
// scripts, run after the objects were dropped, make them again with the same dictionary rows and
// the same scripts; run through brenvo-sql into a fresh database they give the same rows there.
void tst_DdlRoundTrip::database_objects_round_trip()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, setup);
    QFETCH(QStringList, drop);
    QFETCH(QStringList, objects);
    QFETCH(bool, metadata);

    TSchemaCompareFixture f;
    f.Db.Source().UseDbmsMetaData = metadata;
    const TConnID sys = f.Db.Login(QStringLiteral("system"));
    const auto end = qScopeGuard([&] { f.Db.Manager->EndConnection(sys); });
    f.Run(before + setup, sys);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList reference = RtDatabaseRows(f.Db, sys);
    TOracleScriptGenerator gen;
    QStringList originals;
    for (const QString &object : objects) {
        const QString type = object.section(u':', 0, 0);
        originals << RtScript(gen, sys, RtDatabaseSchema(type), type, object.section(u':', 1),
                              metadata);
    }
    const QString all = originals.join(QString());
    f.Run(drop, sys);
    QVERIFY(RtDatabaseRows(f.Db, sys) != reference);

    // a user's password is asked for as the script runs
    const auto answer = [](const QString &, QString &Value, bool &Continue) {
        Value = QStringLiteral("Typed1");
        Continue = true;
    };
    QStringList errors;
    QVERIFY2(f.Db.RunScript(all, sys, &errors, answer),
             qPrintable(errors.join(u'\n') + QStringLiteral("\n--- script:\n") + all));
    const QStringList copy = RtDatabaseRows(f.Db, sys);
    QVERIFY2(copy == reference, qPrintable(RtFirstDifference(reference, copy) +
                                           QStringLiteral("\n--- script:\n") + all));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QString type = objects.at(i).section(u':', 0, 0);
        QCOMPARE(RtScript(gen, sys, RtDatabaseSchema(type), type, objects.at(i).section(u':', 1),
                          metadata),
                 originals.at(i));
    }

    // through brenvo-sql into a fresh database that holds what the objects need
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("objects.sql"));
    {
        QFile file(scriptPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString &statement : before) {
            file.write(statement.toUtf8() + ";\n");
        }
        file.write(QByteArrayLiteral("define _PASSWORD_ = Typed1\n"));
        file.write(all.toUtf8());
        file.write(QByteArrayLiteral("\nexit\n"));
    }
    const QString dbPath = dir.filePath(QStringLiteral("objects.db"));
    QProcess shell;
    shell.start(TestPath("SQL_BINARY"),
                {QStringLiteral("--db"), dbPath, QStringLiteral("--login"),
                 QStringLiteral("system/manager"), QStringLiteral("--stop-on-error"), scriptPath});
    QVERIFY(shell.waitForFinished(60000));
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    QVERIFY2(shell.exitCode() == 0 && !output.contains(QLatin1String("ORA-")) &&
                 !output.contains(QLatin1String("SP2-")),
             qPrintable(output + QStringLiteral("\n--- script:\n") + all));
    const TConnID shellSys =
        f.Db.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), dbPath);
    const auto endShell = qScopeGuard([&] { f.Db.Manager->EndConnection(shellSys); });
    const QStringList shellRows = RtDatabaseRows(f.Db, shellSys);
    QVERIFY2(shellRows == reference, qPrintable(RtFirstDifference(reference, shellRows)));
}

BRENVO_TEST(tst_DdlRoundTrip)
#include "tst_DdlRoundTrip.moc"
