// Dictionary views over the catalogue of objects and stored code: ALL_/DBA_/USER_ OBJECTS,
// SOURCE, ERRORS, DEPENDENCIES, PROCEDURES, TRIGGERS, TRIGGER_COLS, ALL_ARGUMENTS and
// PUBLIC_DEPENDENCY.

#include "engine/plsql/PlsqlDictionary.h"

#include "engine/plsql/PlsqlScope.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

// Builds one column description that SetViewColumns later attaches to a view. Only the name, type
// and nullability are set, and the other fields of TCatColumn keep their defaults. The name is
// read as Latin-1, so it must be plain ASCII and spelled exactly like the quoted alias in the
// select.
TCatColumn DcColumn(const char *name, const TOraType &type, bool nullable = true)
{
    TCatColumn c;
    c.Name = QString::fromLatin1(name);
    c.Type = type;
    c.Nullable = nullable;
    return c;
}

// Shorthand for a VARCHAR2 column. The length is only declared here and nothing cuts the value to
// it, so a literal in the select has to fit by itself, as 'BEFORE STATEMENT' with its 16
// characters does in TRIGGER_TYPE.
TCatColumn DcText(const char *name, int length, bool nullable = true)
{
    return DcColumn(name, TOraType::Varchar2(length), nullable);
}

// Shorthand for a NUMBER column without precision or scale, used for ids, line numbers and counts
// alike.
TCatColumn DcNumber(const char *name, bool nullable = true)
{
    return DcColumn(name, TOraType::Number(), nullable);
}

// Shorthand for an Oracle DATE column. OBJECTS uses it for CREATED and LAST_DDL_TIME, while its
// TIMESTAMP column is text and goes through DcText.
TCatColumn DcDate(const char *name, bool nullable = true)
{
    return DcColumn(name, TOraType::Simple(TOraTypeCode::otDate), nullable);
}

// What the session user may see of an object row o: its own, granted to it, to PUBLIC or to a
// role it holds, or everything for SYS and DBA.
const char *const kDcAccess =
    "(o.owner = brv_user() OR o.owner = 'PUBLIC' OR brv_user() = 'SYS' OR EXISTS (SELECT 1 FROM brv_role_privs rp WHERE rp.grantee = brv_user() "
    "AND rp.granted_role = 'DBA') OR EXISTS (SELECT 1 FROM brv_tab_privs tp WHERE tp.obj_id = o.obj_id AND (tp.grantee = "
    "brv_user() OR tp.grantee = 'PUBLIC' OR tp.grantee IN (SELECT granted_role FROM brv_role_privs WHERE grantee = brv_user()))))";

// One dictionary view, from which the loop in PlsqlBuildDictionary makes the prefixed variants.
// Entries are filled by position, so a new field belongs at the end, with a default, or the
// existing initialisers shift.
struct TDcView {
    const char *Name;  // without the prefix
    // Every select must join brv_objects under the alias o, because the filters put in for %1 name
    // o.owner and o.obj_id. The marker may occur more than once, as in both halves of OBJECTS, and
    // one arg() call fills all of them.
    QString Select;    // all columns; "%1" is the filter on o
    // Same order and number as the select's output columns. The names are also used to pick
    // columns out of the select when the USER_ view is built, so a name that differs from its
    // alias breaks that view.
    std::vector<TCatColumn> Columns;
    bool HasOwner = true;  // the USER_ view drops the first column (OWNER)
    bool AllOnly = false;
};

// Joins the column names from index from onwards into a select list. With from = 1 the columns
// OWNER, NAME, LINE give the identifiers for NAME and LINE. If from is at or past the end the
// result is empty and no longer makes a valid SELECT, so at least one column has to remain.
QString DcColumnList(const std::vector<TCatColumn> &columns, size_t from)
{
    QStringList names;
    for (size_t i = from; i < columns.size(); ++i) {
        names << SqlIdent(columns[i].Name);
    }
    return names.join(QStringLiteral(", "));
}

// Registers one finished view under SYS and makes it reachable. The select must already have its
// filter in place, since nothing is substituted here. The id returned by CreateView ties the
// columns and the grant to the view, so that call comes first.
void DcCreate(TCatalog &cat, const QString &name, const QString &select, const std::vector<TCatColumn> &columns, bool granted)
{
    const long long id = cat.CreateView(QStringLiteral("SYS"), name, select, select);
    cat.SetViewColumns(id, columns);
    if (granted) {
        // ALL_ and USER_ views may be open to everybody because their own select limits the rows
        // by brv_user().
        cat.GrantObjectPrivilege(QStringLiteral("PUBLIC"), id, QStringLiteral("SELECT"), QStringLiteral("SYS"));
    } else {
        // DBA_ views show rows of every owner, so SELECT goes to the catalogue role instead of
        // PUBLIC.
        cat.GrantObjectPrivilege(QStringLiteral("SELECT_CATALOG_ROLE"), id, QStringLiteral("SELECT"), QStringLiteral("SYS"));
    }
    // The public synonym has the view's own name, so a session can write ALL_OBJECTS without the
    // SYS prefix. It is made for DBA_ views too; the grant above, not the synonym, decides who may
    // read them.
    cat.CreateSynonym(QStringLiteral("PUBLIC"), name, QStringLiteral("SYS"), name);
}

}  // namespace

// Collects the view descriptions first and creates the views in one loop afterwards, so the rules
// for prefixes, filters and grants stand in one place. The views over object types, the standard
// package and the built-in packages follow at the end, which makes this the one call that sets up
// all of them.
void PlsqlBuildDictionary(TCatalog &cat)
{
    // Turns the stored text 'YYYY-MM-DD HH:MI:SS' into 'YYYY-MM-DD:HH:MI:SS': ten characters of
    // date, a colon, then eight characters from position 12, which skips the separator at position
    // 11. The result has 10 + 1 + 8 = 19 characters, the declared length of TIMESTAMP.
    const QString timestampText = QStringLiteral("substr(o.timestamp, 1, 10) || ':' || substr(o.timestamp, 12, 8)");
    // Hides objects whose table row is marked as dropped. Objects without a row in brv_tables,
    // such as packages, pass, because NOT EXISTS is true when nothing matches.
    const QString liveObject = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM brv_tables bt WHERE bt.obj_id = o.obj_id AND bt.dropped = 'YES')");
    std::vector<TDcView> views;
    // The arg() call with three values replaces all markers in one pass, so the "%1" put in for %3
    // is not replaced again and stays for the access filter. "WHERE %2 AND %3" thus becomes the
    // dropped-table test followed by "AND %1". In the UNION ALL the first half names the columns
    // and the second half must match it position by position. There o is the table of the key, so
    // a key index comes and goes with its table, and a key with con_id 42 gets the id 1000000042,
    // away from ordinary object ids below that offset.
    views.push_back(
        {"OBJECTS",
         QStringLiteral("SELECT o.owner AS \"OWNER\", o.object_name AS \"OBJECT_NAME\", o.subobject_name AS \"SUBOBJECT_NAME\", "
                        "o.obj_id AS \"OBJECT_ID\", o.data_object_id AS \"DATA_OBJECT_ID\", o.object_type AS \"OBJECT_TYPE\", "
                        "o.created AS \"CREATED\", o.last_ddl_time AS \"LAST_DDL_TIME\", %1 AS \"TIMESTAMP\", o.status AS \"STATUS\", "
                        "o.temporary AS \"TEMPORARY\", o.generated AS \"GENERATED\", o.secondary AS \"SECONDARY\", "
                        "CASE WHEN o.object_type IN ('PACKAGE BODY', 'TYPE BODY') THEN 2 WHEN o.object_type = 'TRIGGER' THEN 3 "
                        "WHEN o.object_type = 'INDEX' THEN 4 ELSE 1 END AS \"NAMESPACE\", NULL AS \"EDITION_NAME\", "
                        "'NONE' AS \"SHARING\", CASE WHEN o.object_type IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', "
                        "'TRIGGER', 'TYPE', 'TYPE BODY', 'VIEW', 'SYNONYM') THEN 'Y' END AS \"EDITIONABLE\", "
                        "CASE WHEN o.owner IN ('SYS', 'SYSTEM') THEN 'Y' ELSE 'N' END AS \"ORACLE_MAINTAINED\", "
                        "'N' AS \"APPLICATION\", 'USING_NLS_COMP' AS \"DEFAULT_COLLATION\", 'N' AS \"DUPLICATED\", "
                        "'N' AS \"SHARDED\", NULL AS \"CREATED_APPID\", NULL AS \"CREATED_VSNID\", NULL AS \"MODIFIED_APPID\", "
                        "NULL AS \"MODIFIED_VSNID\" FROM brv_objects o WHERE %2 AND %3 "
                        // the index behind a primary or unique key that made no index of its own,
                        // seen where its table is
                        "UNION ALL SELECT k.owner, k.constraint_name, NULL, 1000000000 + k.con_id, 1000000000 + k.con_id, "
                        "'INDEX', o.created, o.last_ddl_time, %1, 'VALID', o.temporary, "
                        "CASE k.generated WHEN 'GENERATED NAME' THEN 'Y' ELSE 'N' END, 'N', 4, NULL, 'NONE', NULL, "
                        "CASE WHEN k.owner IN ('SYS', 'SYSTEM') THEN 'Y' ELSE 'N' END, 'N', 'USING_NLS_COMP', 'N', 'N', "
                        "NULL, NULL, NULL, NULL FROM brv_constraints k JOIN brv_objects o ON o.obj_id = k.obj_id "
                        "WHERE k.constraint_type IN ('P', 'U') AND k.index_obj_id IS NULL AND %2 AND %3")
             .arg(timestampText, liveObject, QStringLiteral("%1")),
         {DcText("OWNER", 128, false), DcText("OBJECT_NAME", 128, false), DcText("SUBOBJECT_NAME", 128),
          DcNumber("OBJECT_ID", false), DcNumber("DATA_OBJECT_ID"), DcText("OBJECT_TYPE", 23), DcDate("CREATED", false),
          DcDate("LAST_DDL_TIME", false), DcText("TIMESTAMP", 19), DcText("STATUS", 7), DcText("TEMPORARY", 1),
          DcText("GENERATED", 1), DcText("SECONDARY", 1), DcNumber("NAMESPACE", false), DcText("EDITION_NAME", 128),
          DcText("SHARING", 18), DcText("EDITIONABLE", 1), DcText("ORACLE_MAINTAINED", 1), DcText("APPLICATION", 1),
          DcText("DEFAULT_COLLATION", 100), DcText("DUPLICATED", 1), DcText("SHARDED", 1), DcNumber("CREATED_APPID"),
          DcNumber("CREATED_VSNID"), DcNumber("MODIFIED_APPID"), DcNumber("MODIFIED_VSNID")}});
    // One row per source line. The join to brv_objects adds no column and is there for the filter,
    // so source is visible exactly where its object is.
    views.push_back(
        {"SOURCE",
         QStringLiteral("SELECT s.owner AS \"OWNER\", s.name AS \"NAME\", s.type AS \"TYPE\", s.line AS \"LINE\", "
                        "s.text AS \"TEXT\", 0 AS \"ORIGIN_CON_ID\" FROM brv_source s JOIN brv_objects o ON o.obj_id = s.obj_id "
                        "WHERE %1"),
         {DcText("OWNER", 128), DcText("NAME", 128), DcText("TYPE", 12), DcNumber("LINE"), DcText("TEXT", 4000),
          DcNumber("ORIGIN_CON_ID")}});
    // Rows come from brv_errors through the failing unit's object row, so a unit without recorded
    // errors gives no rows. SEQUENCE, LINE and POSITION are passed through as stored, and the view
    // itself sets no order.
    views.push_back(
        {"ERRORS",
         QStringLiteral("SELECT e.owner AS \"OWNER\", e.name AS \"NAME\", e.type AS \"TYPE\", e.sequence AS \"SEQUENCE\", "
                        "e.line AS \"LINE\", e.position AS \"POSITION\", e.text AS \"TEXT\", e.attribute AS \"ATTRIBUTE\", "
                        "e.message_number AS \"MESSAGE_NUMBER\" FROM brv_errors e JOIN brv_objects o ON o.obj_id = e.obj_id "
                        "WHERE %1"),
         {DcText("OWNER", 128, false), DcText("NAME", 128, false), DcText("TYPE", 12), DcNumber("SEQUENCE", false),
          DcNumber("LINE", false), DcNumber("POSITION", false), DcText("TEXT", 4000, false), DcText("ATTRIBUTE", 9),
          DcNumber("MESSAGE_NUMBER")}});
    // The filter applies to the dependent object, because o is joined on d.obj_id. The referenced
    // side is plain text from brv_dependencies, so a row still appears when the referenced object
    // belongs to somebody else or is not in brv_objects.
    views.push_back(
        {"DEPENDENCIES",
         QStringLiteral("SELECT d.owner AS \"OWNER\", d.name AS \"NAME\", d.type AS \"TYPE\", d.referenced_owner AS "
                        "\"REFERENCED_OWNER\", d.referenced_name AS \"REFERENCED_NAME\", d.referenced_type AS \"REFERENCED_TYPE\", "
                        "d.referenced_link_name AS \"REFERENCED_LINK_NAME\", d.dependency_type AS \"DEPENDENCY_TYPE\" "
                        "FROM brv_dependencies d JOIN brv_objects o ON o.obj_id = d.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("NAME", 128, false), DcText("TYPE", 18), DcText("REFERENCED_OWNER", 128),
          DcText("REFERENCED_NAME", 128), DcText("REFERENCED_TYPE", 18), DcText("REFERENCED_LINK_NAME", 128),
          DcText("DEPENDENCY_TYPE", 4)}});
    // Attributes that brv_procedures is not asked for are constants: 'NO' for AGGREGATE, PARALLEL,
    // INTERFACE and RESULT_CACHE, NULL for the implementation type and POLYMORPHIC. PIPELINED,
    // DETERMINISTIC and AUTHID are real values of the subprogram.
    views.push_back(
        {"PROCEDURES",
         QStringLiteral("SELECT p.owner AS \"OWNER\", p.object_name AS \"OBJECT_NAME\", p.procedure_name AS \"PROCEDURE_NAME\", "
                        "p.obj_id AS \"OBJECT_ID\", p.subprogram_id AS \"SUBPROGRAM_ID\", p.overload AS \"OVERLOAD\", "
                        "p.object_type AS \"OBJECT_TYPE\", 'NO' AS \"AGGREGATE\", p.pipelined AS \"PIPELINED\", "
                        "NULL AS \"IMPLTYPEOWNER\", NULL AS \"IMPLTYPENAME\", 'NO' AS \"PARALLEL\", 'NO' AS \"INTERFACE\", "
                        "p.deterministic AS \"DETERMINISTIC\", p.authid AS \"AUTHID\", 'NO' AS \"RESULT_CACHE\", "
                        "0 AS \"ORIGIN_CON_ID\", NULL AS \"POLYMORPHIC\" FROM brv_procedures p JOIN brv_objects o ON "
                        "o.obj_id = p.obj_id WHERE %1"),
         {DcText("OWNER", 128), DcText("OBJECT_NAME", 128), DcText("PROCEDURE_NAME", 128), DcNumber("OBJECT_ID"),
          DcNumber("SUBPROGRAM_ID"), DcText("OVERLOAD", 40), DcText("OBJECT_TYPE", 13), DcText("AGGREGATE", 3),
          DcText("PIPELINED", 3), DcText("IMPLTYPEOWNER", 128), DcText("IMPLTYPENAME", 128), DcText("PARALLEL", 3),
          DcText("INTERFACE", 3), DcText("DETERMINISTIC", 3), DcText("AUTHID", 12), DcText("RESULT_CACHE", 3),
          DcNumber("ORIGIN_CON_ID"), DcText("POLYMORPHIC", 5)}});
    // The length columns depend on the data type. A VARCHAR2 argument with data_length 30 shows
    // CHAR_LENGTH 30 and CHAR_USED 'B', and one without a length shows 0. A NUMBER shows
    // CHAR_LENGTH 0, a null CHAR_USED and RADIX 10. A CLOB gets a character set name but keeps
    // CHAR_LENGTH 0. The two flags after the columns are HasOwner and AllOnly at their default
    // values, so all three prefixes are made.
    views.push_back(
        {"ARGUMENTS",
         QStringLiteral("SELECT a.owner AS \"OWNER\", a.object_name AS \"OBJECT_NAME\", a.package_name AS \"PACKAGE_NAME\", "
                        "a.obj_id AS \"OBJECT_ID\", a.overload AS \"OVERLOAD\", a.subprogram_id AS \"SUBPROGRAM_ID\", "
                        "a.argument_name AS \"ARGUMENT_NAME\", a.position AS \"POSITION\", a.sequence AS \"SEQUENCE\", "
                        "a.data_level AS \"DATA_LEVEL\", a.data_type AS \"DATA_TYPE\", a.defaulted AS \"DEFAULTED\", "
                        "NULL AS \"DEFAULT_VALUE\", NULL AS \"DEFAULT_LENGTH\", a.in_out AS \"IN_OUT\", a.data_length AS "
                        "\"DATA_LENGTH\", a.data_precision AS \"DATA_PRECISION\", a.data_scale AS \"DATA_SCALE\", "
                        "CASE WHEN a.data_type = 'NUMBER' THEN 10 END AS \"RADIX\", CASE WHEN a.data_type IN ('VARCHAR2', "
                        "'CHAR', 'CLOB') THEN 'CHAR_CS' END AS \"CHARACTER_SET_NAME\", NULL AS \"TYPE_OWNER\", a.type_name AS "
                        "\"TYPE_NAME\", NULL AS \"TYPE_SUBNAME\", NULL AS \"TYPE_LINK\", NULL AS \"TYPE_OBJECT_TYPE\", "
                        "a.pls_type AS \"PLS_TYPE\", CASE WHEN a.data_type IN ('VARCHAR2', 'CHAR') THEN COALESCE(a.data_length, 0) "
                        "ELSE 0 END AS \"CHAR_LENGTH\", CASE WHEN a.data_type IN ('VARCHAR2', 'CHAR') THEN 'B' END AS "
                        "\"CHAR_USED\", 0 AS \"ORIGIN_CON_ID\" FROM brv_arguments a JOIN brv_objects o ON o.obj_id = a.obj_id "
                        "WHERE %1"),
         {DcText("OWNER", 128, false), DcText("OBJECT_NAME", 128), DcText("PACKAGE_NAME", 128), DcNumber("OBJECT_ID", false),
          DcText("OVERLOAD", 40), DcNumber("SUBPROGRAM_ID"), DcText("ARGUMENT_NAME", 128), DcNumber("POSITION", false),
          DcNumber("SEQUENCE", false), DcNumber("DATA_LEVEL", false), DcText("DATA_TYPE", 30), DcText("DEFAULTED", 1),
          DcColumn("DEFAULT_VALUE", TOraType::Simple(TOraTypeCode::otLong)), DcNumber("DEFAULT_LENGTH"), DcText("IN_OUT", 9),
          DcNumber("DATA_LENGTH"), DcNumber("DATA_PRECISION"), DcNumber("DATA_SCALE"), DcNumber("RADIX"),
          DcText("CHARACTER_SET_NAME", 44), DcText("TYPE_OWNER", 128), DcText("TYPE_NAME", 128), DcText("TYPE_SUBNAME", 128),
          DcText("TYPE_LINK", 128), DcText("TYPE_OBJECT_TYPE", 7), DcText("PLS_TYPE", 128), DcNumber("CHAR_LENGTH"),
          DcText("CHAR_USED", 1), DcNumber("ORIGIN_CON_ID")},
         true, false});

    // The order of the CASE branches for TRIGGER_TYPE matters. Triggers on SCHEMA or DATABASE are
    // taken first and give for example 'AFTER EVENT'; otherwise they would fall through to '
    // STATEMENT'. INSTEAD OF is taken next and stands alone, since 'INSTEAD OF EACH ROW' would not
    // fit the 16 characters of the column. The rest combine timing and level, so BEFORE with
    // for_each_row 'YES' gives 'BEFORE EACH ROW'. ACTION_TYPE is padded with blanks to its
    // declared length of 11.
    views.push_back(
        {"TRIGGERS",
         QStringLiteral("SELECT t.owner AS \"OWNER\", t.trigger_name AS \"TRIGGER_NAME\", CASE WHEN t.base_object_type IN "
                        "('SCHEMA', 'DATABASE') THEN t.timing || ' EVENT' WHEN t.timing = 'INSTEAD OF' "
                        "THEN 'INSTEAD OF' ELSE t.timing || CASE WHEN t.for_each_row = 'YES' THEN ' EACH ROW' ELSE ' STATEMENT' END "
                        "END AS \"TRIGGER_TYPE\", t.triggering_event AS \"TRIGGERING_EVENT\", t.table_owner AS \"TABLE_OWNER\", "
                        "t.base_object_type AS \"BASE_OBJECT_TYPE\", NULLIF(t.table_name, '') AS \"TABLE_NAME\", NULL AS \"COLUMN_NAME\", "
                        "'REFERENCING NEW AS ' || t.referencing_new || ' OLD AS ' || t.referencing_old AS \"REFERENCING_NAMES\", "
                        "t.when_clause AS \"WHEN_CLAUSE\", t.status AS \"STATUS\", t.description AS \"DESCRIPTION\", 'PL/SQL     ' AS "
                        "\"ACTION_TYPE\", t.trigger_body AS \"TRIGGER_BODY\", 'NO' AS \"CROSSEDITION\", CASE WHEN t.timing = 'BEFORE' "
                        "AND t.for_each_row = 'NO' AND t.table_name <> '' THEN 'YES' ELSE 'NO' END AS \"BEFORE_STATEMENT\", CASE WHEN t.timing = 'BEFORE' AND "
                        "t.for_each_row = 'YES' THEN 'YES' ELSE 'NO' END AS \"BEFORE_ROW\", CASE WHEN t.timing = 'AFTER' AND "
                        "t.for_each_row = 'YES' THEN 'YES' ELSE 'NO' END AS \"AFTER_ROW\", CASE WHEN t.timing = 'AFTER' AND "
                        "t.for_each_row = 'NO' AND t.table_name <> '' THEN 'YES' ELSE 'NO' END AS \"AFTER_STATEMENT\", CASE WHEN t.timing = 'INSTEAD OF' "
                        "THEN 'YES' ELSE 'NO' END AS \"INSTEAD_OF_ROW\", 'YES' AS \"FIRE_ONCE\", 'NO' AS \"APPLY_SERVER_ONLY\" "
                        "FROM brv_triggers t JOIN brv_objects o ON o.obj_id = t.obj_id WHERE %1"),
         {DcText("OWNER", 128), DcText("TRIGGER_NAME", 128), DcText("TRIGGER_TYPE", 16), DcText("TRIGGERING_EVENT", 246),
          DcText("TABLE_OWNER", 128), DcText("BASE_OBJECT_TYPE", 18), DcText("TABLE_NAME", 128), DcText("COLUMN_NAME", 4000),
          DcText("REFERENCING_NAMES", 422), DcText("WHEN_CLAUSE", 4000), DcText("STATUS", 8), DcText("DESCRIPTION", 4000),
          DcText("ACTION_TYPE", 11), DcColumn("TRIGGER_BODY", TOraType::Simple(TOraTypeCode::otLong)), DcText("CROSSEDITION", 7),
          DcText("BEFORE_STATEMENT", 3), DcText("BEFORE_ROW", 3), DcText("AFTER_ROW", 3), DcText("AFTER_STATEMENT", 3),
          DcText("INSTEAD_OF_ROW", 3), DcText("FIRE_ONCE", 3), DcText("APPLY_SERVER_ONLY", 3)}});
    // Two joins lead from the column to its trigger and on to the object row that the filter
    // needs. A trigger without rows in brv_trigger_cols does not appear. The last value sets
    // HasOwner to false, so USER_TRIGGER_COLS keeps its first column TRIGGER_OWNER.
    views.push_back(
        {"TRIGGER_COLS",
         QStringLiteral("SELECT t.owner AS \"TRIGGER_OWNER\", t.trigger_name AS \"TRIGGER_NAME\", t.table_owner AS \"TABLE_OWNER\", "
                        "t.table_name AS \"TABLE_NAME\", c.column_name AS \"COLUMN_NAME\", 'YES' AS \"COLUMN_LIST\", "
                        "'NEW IN OUT' AS \"COLUMN_USAGE\" FROM brv_trigger_cols c JOIN brv_triggers t ON t.obj_id = c.obj_id "
                        "JOIN brv_objects o ON o.obj_id = t.obj_id WHERE %1"),
         {DcText("TRIGGER_OWNER", 128), DcText("TRIGGER_NAME", 128), DcText("TABLE_OWNER", 128), DcText("TABLE_NAME", 128),
          DcText("COLUMN_NAME", 4000), DcText("COLUMN_LIST", 3), DcText("COLUMN_USAGE", 17)},
         false});
    // PL/Scope: what the compiler recorded of units compiled with PLSCOPE_SETTINGS asking for it,
    // and the settings each unit compiled with
    PlscopeCreateTables(cat.Db());
    // PLSQL_OBJECT_SETTINGS below reads this table. IF NOT EXISTS leaves the rows of an existing
    // catalogue alone, and the primary key allows one row per object, so the subquery for
    // PLSQL_CCFLAGS finds at most one value.
    SqlExec(cat.Db(), QStringLiteral("CREATE TABLE IF NOT EXISTS brv_plsql_settings(obj_id INTEGER PRIMARY KEY, ccflags TEXT)"));
    // Owner, object name and object type are taken from the object row, not from the recorded
    // identifier, so they follow brv_objects. The DECLARED_ columns are stored with the identifier
    // and describe where it was declared, which can be another object.
    views.push_back(
        {"IDENTIFIERS",
         QStringLiteral("SELECT o.owner AS \"OWNER\", i.name AS \"NAME\", i.signature AS \"SIGNATURE\", i.type AS \"TYPE\", "
                        "o.object_name AS \"OBJECT_NAME\", o.object_type AS \"OBJECT_TYPE\", i.usage AS \"USAGE\", "
                        "i.usage_id AS \"USAGE_ID\", i.line AS \"LINE\", i.col AS \"COL\", i.usage_context_id AS "
                        "\"USAGE_CONTEXT_ID\", i.character_set AS \"CHARACTER_SET\", i.attribute AS \"ATTRIBUTE\", "
                        "i.char_used AS \"CHAR_USED\", i.length AS \"LENGTH\", i.number_precision AS \"NUMBER_PRECISION\", "
                        "i.number_scale AS \"NUMBER_SCALE\", 0 AS \"ORIGIN_CON_ID\", i.sql_builtin AS \"SQL_BUILTIN\", "
                        "i.implicit AS \"IMPLICIT\", i.declared_owner AS \"DECLARED_OWNER\", i.declared_object_name AS "
                        "\"DECLARED_OBJECT_NAME\", i.declared_object_type AS \"DECLARED_OBJECT_TYPE\" FROM brv_dict_identifiers i "
                        "JOIN brv_objects o ON o.obj_id = i.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("NAME", 128), DcText("SIGNATURE", 32), DcText("TYPE", 18),
          DcText("OBJECT_NAME", 128, false), DcText("OBJECT_TYPE", 12), DcText("USAGE", 11), DcNumber("USAGE_ID"),
          DcNumber("LINE"), DcNumber("COL"), DcNumber("USAGE_CONTEXT_ID"), DcText("CHARACTER_SET", 13),
          DcText("ATTRIBUTE", 7), DcText("CHAR_USED", 4), DcNumber("LENGTH"), DcNumber("NUMBER_PRECISION"),
          DcNumber("NUMBER_SCALE"), DcNumber("ORIGIN_CON_ID"), DcText("SQL_BUILTIN", 3), DcText("IMPLICIT", 3),
          DcText("DECLARED_OWNER", 128), DcText("DECLARED_OBJECT_NAME", 128), DcText("DECLARED_OBJECT_TYPE", 12)}});
    // Built like IDENTIFIERS, with the unit's owner and name from brv_objects. The statement is
    // given twice: TEXT is declared as VARCHAR2(1000), while FULL_TEXT is a CLOB and can hold
    // statements of greater length.
    views.push_back(
        {"STATEMENTS",
         QStringLiteral("SELECT o.owner AS \"OWNER\", t.signature AS \"SIGNATURE\", t.type AS \"TYPE\", o.object_name AS "
                        "\"OBJECT_NAME\", o.object_type AS \"OBJECT_TYPE\", t.usage_id AS \"USAGE_ID\", t.line AS \"LINE\", "
                        "t.col AS \"COL\", t.usage_context_id AS \"USAGE_CONTEXT_ID\", t.sql_id AS \"SQL_ID\", t.has_hint AS "
                        "\"HAS_HINT\", t.has_into_bulk AS \"HAS_INTO_BULK\", t.has_into_returning AS \"HAS_INTO_RETURNING\", "
                        "t.has_into_record AS \"HAS_INTO_RECORD\", t.has_current_of AS \"HAS_CURRENT_OF\", t.has_for_update AS "
                        "\"HAS_FOR_UPDATE\", t.has_in_binds AS \"HAS_IN_BINDS\", t.text AS \"TEXT\", t.full_text AS "
                        "\"FULL_TEXT\", 0 AS \"ORIGIN_CON_ID\" FROM brv_dict_statements t JOIN brv_objects o ON "
                        "o.obj_id = t.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("SIGNATURE", 32), DcText("TYPE", 18), DcText("OBJECT_NAME", 128, false),
          DcText("OBJECT_TYPE", 12), DcNumber("USAGE_ID"), DcNumber("LINE"), DcNumber("COL"), DcNumber("USAGE_CONTEXT_ID"),
          DcText("SQL_ID", 13), DcText("HAS_HINT", 3), DcText("HAS_INTO_BULK", 3), DcText("HAS_INTO_RETURNING", 3),
          DcText("HAS_INTO_RECORD", 3), DcText("HAS_CURRENT_OF", 3), DcText("HAS_FOR_UPDATE", 3), DcText("HAS_IN_BINDS", 3),
          DcText("TEXT", 1000), DcColumn("FULL_TEXT", TOraType::Simple(TOraTypeCode::otClob)), DcNumber("ORIGIN_CON_ID")}});
    // Starts from brv_objects instead of the settings tables, so a unit of the listed types has a
    // row even when nothing was recorded for it. PLSQL_DEBUG then reads 'FALSE' and
    // PLSCOPE_SETTINGS 'IDENTIFIERS:NONE', while PLSQL_CCFLAGS stays null. The filter follows an
    // AND, which is why the access condition full of ORs has to keep its outer parentheses.
    views.push_back(
        {"PLSQL_OBJECT_SETTINGS",
         QStringLiteral("SELECT o.owner AS \"OWNER\", o.object_name AS \"NAME\", o.object_type AS \"TYPE\", "
                        "2 AS \"PLSQL_OPTIMIZE_LEVEL\", 'INTERPRETED' AS \"PLSQL_CODE_TYPE\", "
                        "COALESCE((SELECT p.plsql_debug FROM brv_plsql p WHERE p.obj_id = o.obj_id), 'FALSE') AS \"PLSQL_DEBUG\", "
                        "'DISABLE:ALL' AS \"PLSQL_WARNINGS\", 'BYTE' AS \"NLS_LENGTH_SEMANTICS\", "
                        "(SELECT f.ccflags FROM brv_plsql_settings f WHERE f.obj_id = o.obj_id) AS \"PLSQL_CCFLAGS\", "
                        "COALESCE((SELECT c.settings FROM brv_dict_plscope_settings c WHERE c.obj_id = o.obj_id), "
                        "'IDENTIFIERS:NONE') AS \"PLSCOPE_SETTINGS\", 0 AS \"ORIGIN_CON_ID\" FROM brv_objects o WHERE "
                        "o.object_type IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TRIGGER', 'TYPE', 'TYPE BODY') "
                        "AND %1"),
         {DcText("OWNER", 128, false), DcText("NAME", 128, false), DcText("TYPE", 12), DcNumber("PLSQL_OPTIMIZE_LEVEL"),
          DcText("PLSQL_CODE_TYPE", 4000), DcText("PLSQL_DEBUG", 4000), DcText("PLSQL_WARNINGS", 4000),
          DcText("NLS_LENGTH_SEMANTICS", 4000), DcText("PLSQL_CCFLAGS", 4000), DcText("PLSCOPE_SETTINGS", 4000),
          DcNumber("ORIGIN_CON_ID")}});
    // Each description gives up to three views that differ in the filter put in for %1, in the
    // columns and in the grant.
    for (const TDcView &v : views) {
        const QString name = QString::fromLatin1(v.Name);
        // The access filter calls brv_user() inside the SQL, so one stored view serves all
        // sessions and is evaluated for whoever queries it.
        DcCreate(cat, QStringLiteral("ALL_") + name, v.Select.arg(QLatin1String(kDcAccess)), v.Columns, true);
        if (v.AllOnly) {
            continue;
        }
        // "1 = 1" keeps the select valid where the filter follows WHERE or AND, and lets all rows
        // through.
        DcCreate(cat, QStringLiteral("DBA_") + name, v.Select.arg(QStringLiteral("1 = 1")), v.Columns, false);
        // Must skip the same number of columns as the DcColumnList call below, or the descriptions
        // shift against the selected values. For SOURCE, NAME comes first and five of six columns
        // remain; for TRIGGER_COLS all seven stay.
        std::vector<TCatColumn> userColumns(v.Columns.begin() + (v.HasOwner ? 1 : 0), v.Columns.end());
        // The full select becomes a subquery and the outer one picks the columns by name, so OWNER
        // can be left out without a second version of the text. Both values go into one arg()
        // call, which does not search the inserted select for markers.
        const QString userSelect = QStringLiteral("SELECT %1 FROM (%2)")
                                       .arg(DcColumnList(v.Columns, v.HasOwner ? 1 : 0),
                                            v.Select.arg(QStringLiteral("o.owner = brv_user()")));
        // Granted to PUBLIC like the ALL_ view, because the filter on o.owner leaves only the
        // session user's own objects.
        DcCreate(cat, QStringLiteral("USER_") + name, userSelect, userColumns, true);
    }
    // Turns the referenced owner, name and type back into an object id at query time, so an object
    // created again under the same name shows its current id. The inner join drops dependencies
    // whose referenced object has no row in brv_objects.
    const QString publicDependency = QStringLiteral(
        "SELECT d.obj_id AS \"OBJECT_ID\", r.obj_id AS \"REFERENCED_OBJECT_ID\" FROM brv_dependencies d JOIN brv_objects r ON "
        "r.owner = d.referenced_owner AND r.object_name = d.referenced_name AND r.object_type = d.referenced_type");
    // Created directly and not through the loop, since the view has no ALL_, DBA_ or USER_
    // variants and its select has no marker for a filter.
    DcCreate(cat, QStringLiteral("PUBLIC_DEPENDENCY"), publicDependency,
             {DcNumber("OBJECT_ID", false), DcNumber("REFERENCED_OBJECT_ID")}, true);
    PlsqlBuildTypeDictionary(cat);
    PlsqlBuildStandardPackage(cat);
    PlsqlBuildBuiltinPackages(cat);
}

// Does for object and collection types what the loop in PlsqlBuildDictionary does for the other
// views, with the same filters and grants. It has its own loop because here the last column may
// have to go as well as the first. Every view in the list starts with OWNER, and the loop relies
// on that.
void PlsqlBuildTypeDictionary(TCatalog &cat)
{
    // Local counterpart of TDcView, with the same rules: the select joins brv_objects as o, and
    // Columns follows the order of its output.
    struct TTypeView {
        const char *Name;
        QString Select;  // "%1" is the filter on o
        std::vector<TCatColumn> Columns;
        // The flag simply cuts off the last column, so CHAR_USED has to stay at the end of any
        // view that sets it.
        bool CharUsedInAllOnly = false;  // DBA_ and USER_ leave out CHAR_USED
    };
    // Derives the type's 16-byte identifier from its object id as 32 hexadecimal digits, padded
    // with zeros on the left. Object 255 gives thirty zeros followed by FF, which fills the
    // RAW(16) column TYPE_OID.
    const QString typeOid = QStringLiteral("printf('%032X', o.obj_id)");
    std::vector<TTypeView> views;
    // The first arg() call puts in the TYPE_OID expression for %2 and puts "%1" back for the
    // filter. The loop's later arg() call replaces just the lowest marker, %1, and so leaves the
    // %032X of the printf format alone. A further arg() call on the finished text could take the
    // %03 in it for a marker.
    views.push_back(
        {"TYPES",
         QStringLiteral("SELECT t.owner AS \"OWNER\", t.type_name AS \"TYPE_NAME\", %2 AS \"TYPE_OID\", t.typecode AS \"TYPECODE\", "
                        "t.attributes AS \"ATTRIBUTES\", t.methods AS \"METHODS\", 'NO' AS \"PREDEFINED\", t.incomplete AS "
                        "\"INCOMPLETE\", t.final AS \"FINAL\", t.instantiable AS \"INSTANTIABLE\", 'YES' AS \"PERSISTABLE\", "
                        "t.supertype_owner AS \"SUPERTYPE_OWNER\", t.supertype_name AS \"SUPERTYPE_NAME\", t.local_attributes AS "
                        "\"LOCAL_ATTRIBUTES\", t.local_methods AS \"LOCAL_METHODS\", NULL AS \"TYPEID\" FROM brv_types t JOIN brv_objects o ON o.obj_id = t.obj_id WHERE %1")
             .arg(QStringLiteral("%1"), typeOid),
         {DcText("OWNER", 128), DcText("TYPE_NAME", 128, false), DcColumn("TYPE_OID", TOraType::Raw(16), false),
          DcText("TYPECODE", 128), DcNumber("ATTRIBUTES"), DcNumber("METHODS"), DcText("PREDEFINED", 3), DcText("INCOMPLETE", 3),
          DcText("FINAL", 3), DcText("INSTANTIABLE", 3), DcText("PERSISTABLE", 3), DcText("SUPERTYPE_OWNER", 128),
          DcText("SUPERTYPE_NAME", 128), DcNumber("LOCAL_ATTRIBUTES"), DcNumber("LOCAL_METHODS"),
          DcColumn("TYPEID", TOraType::Raw(16))}});
    // The character set name follows from the attribute's type: VARCHAR2 gives CHAR_CS, NVARCHAR2
    // gives NCHAR_CS, and a NUMBER or an object type gives null because the CASE has no ELSE. The
    // final true makes the loop drop CHAR_USED from the DBA_ and USER_ views.
    views.push_back(
        {"TYPE_ATTRS",
         QStringLiteral("SELECT a.owner AS \"OWNER\", a.type_name AS \"TYPE_NAME\", a.attr_name AS \"ATTR_NAME\", a.attr_type_mod AS "
                        "\"ATTR_TYPE_MOD\", a.attr_type_owner AS \"ATTR_TYPE_OWNER\", a.attr_type_name AS \"ATTR_TYPE_NAME\", "
                        "a.length AS \"LENGTH\", a.precision AS \"PRECISION\", a.scale AS \"SCALE\", CASE WHEN a.attr_type_name IN "
                        "('VARCHAR2', 'CHAR', 'CLOB') THEN 'CHAR_CS' WHEN a.attr_type_name IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN "
                        "'NCHAR_CS' END AS \"CHARACTER_SET_NAME\", a.attr_no AS \"ATTR_NO\", a.inherited AS \"INHERITED\", a.char_used AS "
                        "\"CHAR_USED\" FROM brv_type_attrs a JOIN brv_objects o ON o.obj_id = a.obj_id WHERE %1"),
         {DcText("OWNER", 128), DcText("TYPE_NAME", 128), DcText("ATTR_NAME", 128), DcText("ATTR_TYPE_MOD", 7),
          DcText("ATTR_TYPE_OWNER", 128), DcText("ATTR_TYPE_NAME", 128), DcNumber("LENGTH"), DcNumber("PRECISION"),
          DcNumber("SCALE"), DcText("CHARACTER_SET_NAME", 44), DcNumber("ATTR_NO"), DcText("INHERITED", 3),
          DcText("CHAR_USED", 1)},
         true});
    // One row per method of a type, with PARAMETERS and RESULTS as counts. The INHERITED and
    // OVERRIDING values are read as stored in brv_type_methods and not worked out here from the
    // supertype.
    views.push_back(
        {"TYPE_METHODS",
         QStringLiteral("SELECT m.owner AS \"OWNER\", m.type_name AS \"TYPE_NAME\", m.method_name AS \"METHOD_NAME\", m.method_no AS "
                        "\"METHOD_NO\", m.method_type AS \"METHOD_TYPE\", m.parameters AS \"PARAMETERS\", m.results AS \"RESULTS\", "
                        "m.final AS \"FINAL\", m.instantiable AS \"INSTANTIABLE\", m.overriding AS \"OVERRIDING\", m.inherited AS \"INHERITED\" "
                        "FROM brv_type_methods m JOIN brv_objects o ON o.obj_id = m.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("TYPE_NAME", 128, false), DcText("METHOD_NAME", 128, false),
          DcNumber("METHOD_NO", false), DcText("METHOD_TYPE", 6), DcNumber("PARAMETERS", false), DcNumber("RESULTS", false),
          DcText("FINAL", 3), DcText("INSTANTIABLE", 3), DcText("OVERRIDING", 3), DcText("INHERITED", 3)}});
    // One row per collection type, describing its element. The character set rule is the one of
    // TYPE_ATTRS, applied to the element type. CHAR_USED is last here too, but the flag is not
    // set, so all three views keep it.
    views.push_back(
        {"COLL_TYPES",
         QStringLiteral("SELECT c.owner AS \"OWNER\", c.type_name AS \"TYPE_NAME\", c.coll_type AS \"COLL_TYPE\", c.upper_bound AS "
                        "\"UPPER_BOUND\", NULL AS \"ELEM_TYPE_MOD\", c.elem_type_owner AS \"ELEM_TYPE_OWNER\", c.elem_type_name AS "
                        "\"ELEM_TYPE_NAME\", c.length AS \"LENGTH\", c.precision AS \"PRECISION\", c.scale AS \"SCALE\", CASE WHEN "
                        "c.elem_type_name IN ('VARCHAR2', 'CHAR', 'CLOB') THEN 'CHAR_CS' WHEN c.elem_type_name IN ('NVARCHAR2', 'NCHAR', "
                        "'NCLOB') THEN 'NCHAR_CS' END AS \"CHARACTER_SET_NAME\", NULL AS \"ELEM_STORAGE\", NULL AS \"NULLS_STORED\", "
                        "c.char_used AS \"CHAR_USED\" FROM brv_coll_types c JOIN brv_objects o ON o.obj_id = c.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("TYPE_NAME", 128, false), DcText("COLL_TYPE", 128, false),
          DcNumber("UPPER_BOUND"), DcText("ELEM_TYPE_MOD", 7), DcText("ELEM_TYPE_OWNER", 128), DcText("ELEM_TYPE_NAME", 128),
          DcNumber("LENGTH"), DcNumber("PRECISION"), DcNumber("SCALE"), DcText("CHARACTER_SET_NAME", 44),
          DcText("ELEM_STORAGE", 7), DcText("NULLS_STORED", 3), DcText("CHAR_USED", 1)}});
    // Holds the type's text line by line for each version. VERSION# is not a bare identifier in
    // SQLite, so it is quoted in the select, and the column lists of the outer selects pass names
    // through SqlIdent.
    views.push_back(
        {"TYPE_VERSIONS",
         QStringLiteral("SELECT v.owner AS \"OWNER\", v.type_name AS \"TYPE_NAME\", v.version AS \"VERSION#\", v.typecode AS "
                        "\"TYPECODE\", v.status AS \"STATUS\", v.line AS \"LINE\", v.text AS \"TEXT\", NULL AS \"HASHCODE\" "
                        "FROM brv_type_versions v JOIN brv_objects o ON o.obj_id = v.obj_id WHERE %1"),
         {DcText("OWNER", 128, false), DcText("TYPE_NAME", 128, false), DcNumber("VERSION#", false), DcText("TYPECODE", 128),
          DcText("STATUS", 7), DcNumber("LINE", false), DcText("TEXT", 4000), DcColumn("HASHCODE", TOraType::Raw(17))}});
    for (const TTypeView &v : views) {
        const QString name = QString::fromLatin1(v.Name);
        DcCreate(cat, QStringLiteral("ALL_") + name, v.Select.arg(QLatin1String(kDcAccess)), v.Columns, true);
        // Number of columns that the DBA_ and USER_ views may use. TYPE_ATTRS has 13 columns, so
        // end is 12 and CHAR_USED drops out; for the other views end is the full size.
        const size_t end = v.Columns.size() - (v.CharUsedInAllOnly ? 1 : 0);
        const std::vector<TCatColumn> dbaColumns(v.Columns.begin(), v.Columns.begin() + long(end));
        // Leaves out OWNER at the front as well, so USER_TYPE_ATTRS has 11 columns. The removal of
        // the first name below must stay in step with this.
        const std::vector<TCatColumn> userColumns(v.Columns.begin() + 1, v.Columns.begin() + long(end));
        QStringList dbaNames;
        for (const TCatColumn &c : dbaColumns) {
            dbaNames << SqlIdent(c.Name);
        }
        // Even the DBA_ view is wrapped in an outer select, because that is where a dropped
        // CHAR_USED disappears. The column descriptions come from the same shortened list as the
        // names.
        DcCreate(cat, QStringLiteral("DBA_") + name,
                 QStringLiteral("SELECT %1 FROM (%2)").arg(dbaNames.join(QStringLiteral(", ")), v.Select.arg(QStringLiteral("1 = 1"))),
                 dbaColumns, false);
        // Takes OWNER off the list for the USER_ view. The list is shared, so this must come after
        // the DBA_ view is created, which still needs the owner.
        dbaNames.removeFirst();
        DcCreate(cat, QStringLiteral("USER_") + name,
                 QStringLiteral("SELECT %1 FROM (%2)")
                     .arg(dbaNames.join(QStringLiteral(", ")), v.Select.arg(QStringLiteral("o.owner = brv_user()"))),
                 userColumns, true);
    }
}

}  // namespace engine
