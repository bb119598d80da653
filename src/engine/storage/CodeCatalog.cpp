#include "engine/storage/CodeCatalog.h"

#include "engine/storage/SqliteUtil.h"

namespace engine {

void PlsqlCreateCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(R"SQL(
CREATE TABLE brv_source(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  line INTEGER NOT NULL, text TEXT, PRIMARY KEY(obj_id, line));
CREATE TABLE brv_errors(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  sequence INTEGER NOT NULL, line INTEGER NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL,
  attribute TEXT NOT NULL, message_number INTEGER, PRIMARY KEY(obj_id, sequence));
CREATE TABLE brv_dependencies(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  referenced_owner TEXT NOT NULL, referenced_name TEXT NOT NULL, referenced_type TEXT NOT NULL,
  referenced_link_name TEXT, dependency_type TEXT NOT NULL DEFAULT 'HARD');
CREATE INDEX brv_dependencies_ref ON brv_dependencies(referenced_owner, referenced_name);
CREATE TABLE brv_procedures(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, object_name TEXT NOT NULL, procedure_name TEXT,
  subprogram_id INTEGER NOT NULL, overload TEXT, object_type TEXT NOT NULL, deterministic TEXT NOT NULL DEFAULT 'NO',
  pipelined TEXT NOT NULL DEFAULT 'NO', authid TEXT NOT NULL DEFAULT 'DEFINER');
CREATE TABLE brv_arguments(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, object_name TEXT NOT NULL, package_name TEXT, overload TEXT,
  subprogram_id INTEGER NOT NULL, argument_name TEXT, position INTEGER NOT NULL, sequence INTEGER NOT NULL,
  data_level INTEGER NOT NULL DEFAULT 0, data_type TEXT, defaulted TEXT NOT NULL DEFAULT 'N', in_out TEXT,
  data_length INTEGER, data_precision INTEGER, data_scale INTEGER, type_name TEXT, pls_type TEXT);
CREATE TABLE brv_triggers(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, trigger_name TEXT NOT NULL, table_owner TEXT NOT NULL,
  table_name TEXT NOT NULL, table_obj_id INTEGER NOT NULL, base_object_type TEXT NOT NULL, timing TEXT NOT NULL,
  triggering_event TEXT NOT NULL, for_each_row TEXT NOT NULL, when_clause TEXT, referencing_new TEXT NOT NULL,
  referencing_old TEXT NOT NULL, status TEXT NOT NULL, update_columns TEXT, trigger_body TEXT,
  description TEXT);
CREATE TABLE brv_trigger_cols(obj_id INTEGER NOT NULL, column_name TEXT NOT NULL);
CREATE TABLE brv_plsql(
  obj_id INTEGER PRIMARY KEY, version INTEGER NOT NULL DEFAULT 1, plsql_debug TEXT NOT NULL DEFAULT 'FALSE');
)SQL"));
    PlsqlCreateTypeCatalog(db);
}

void PlsqlCreateTypeCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(R"SQL(
CREATE TABLE IF NOT EXISTS brv_types(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, type_name TEXT NOT NULL, typecode TEXT NOT NULL,
  attributes INTEGER NOT NULL DEFAULT 0, methods INTEGER NOT NULL DEFAULT 0, incomplete TEXT NOT NULL DEFAULT 'NO',
  final TEXT NOT NULL DEFAULT 'YES', instantiable TEXT NOT NULL DEFAULT 'YES', supertype_owner TEXT, supertype_name TEXT,
  local_attributes INTEGER, local_methods INTEGER);
CREATE TABLE IF NOT EXISTS brv_type_attrs(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, type_name TEXT NOT NULL, attr_name TEXT NOT NULL,
  attr_type_owner TEXT, attr_type_name TEXT, length INTEGER, precision INTEGER, scale INTEGER,
  attr_no INTEGER NOT NULL, char_used TEXT, inherited TEXT NOT NULL DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS brv_type_methods(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, type_name TEXT NOT NULL, method_name TEXT NOT NULL,
  method_no INTEGER NOT NULL, method_type TEXT NOT NULL, parameters INTEGER NOT NULL, results INTEGER NOT NULL,
  final TEXT NOT NULL DEFAULT 'NO', instantiable TEXT NOT NULL DEFAULT 'YES', overriding TEXT NOT NULL DEFAULT 'NO',
  inherited TEXT NOT NULL DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS brv_coll_types(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, type_name TEXT NOT NULL, coll_type TEXT NOT NULL,
  upper_bound INTEGER, elem_type_owner TEXT, elem_type_name TEXT, length INTEGER, precision INTEGER, scale INTEGER,
  char_used TEXT);
)SQL"));
    PlsqlEnsureTypeHierarchyColumns(db);
}

// The columns of type hierarchies, added to a catalogue made before types had supertypes.
void PlsqlEnsureTypeHierarchyColumns(sqlite3 *db)
{
    auto ensure = [db](const char *table, const char *column, const char *decl) {
        if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = '%2'")
                               .arg(QLatin1String(table), QLatin1String(column)))
                 .isValid()) {
            SqlExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(QLatin1String(table), QLatin1String(column), QLatin1String(decl)));
        }
    };
    ensure("brv_types", "supertype_owner", "TEXT");
    ensure("brv_types", "supertype_name", "TEXT");
    ensure("brv_types", "local_attributes", "INTEGER");
    ensure("brv_types", "local_methods", "INTEGER");
    ensure("brv_type_attrs", "inherited", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_attrs", "attr_type_mod", "TEXT");  // 'REF' for a REF attribute
    ensure("brv_type_methods", "final", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_methods", "instantiable", "TEXT NOT NULL DEFAULT 'YES'");
    ensure("brv_type_methods", "overriding", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_methods", "inherited", "TEXT NOT NULL DEFAULT 'NO'");
    SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_type_versions(obj_id INTEGER NOT NULL, owner TEXT NOT NULL, "
                               "type_name TEXT NOT NULL, version INTEGER NOT NULL, typecode TEXT, status TEXT NOT NULL, "
                               "line INTEGER NOT NULL, text TEXT)"));
}

} // namespace engine
