#include "engine/storage/SchemaKindsCatalog.h"

#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

const char *const kSchemaKindsSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_libraries(
  obj_id INTEGER PRIMARY KEY, file_spec TEXT, dynamic TEXT NOT NULL DEFAULT 'Y', agent TEXT);
CREATE TABLE IF NOT EXISTS brv_java(
  obj_id INTEGER PRIMARY KEY, kind TEXT NOT NULL, long_name TEXT NOT NULL, source_obj_id INTEGER,
  resolver TEXT, text TEXT);
CREATE INDEX IF NOT EXISTS brv_java_long ON brv_java(long_name);
CREATE TABLE IF NOT EXISTS brv_indextypes(
  obj_id INTEGER PRIMARY KEY, impl_schema TEXT NOT NULL, impl_name TEXT NOT NULL,
  array_dml TEXT NOT NULL DEFAULT 'NO', partitioning TEXT NOT NULL DEFAULT 'NONE',
  maintenance_type TEXT NOT NULL DEFAULT 'USER_MANAGED');
CREATE TABLE IF NOT EXISTS brv_indextype_ops(
  obj_id INTEGER NOT NULL, position INTEGER NOT NULL, op_schema TEXT NOT NULL, op_name TEXT NOT NULL,
  binding_no INTEGER NOT NULL, binding_text TEXT, PRIMARY KEY(obj_id, op_schema, op_name, binding_no));
CREATE TABLE IF NOT EXISTS brv_indextype_arrays(
  obj_id INTEGER NOT NULL, position INTEGER NOT NULL, base_type_schema TEXT, base_type_name TEXT,
  base_type TEXT, array_type_schema TEXT NOT NULL, array_type_name TEXT NOT NULL, PRIMARY KEY(obj_id, position));
CREATE TABLE IF NOT EXISTS brv_domain_indexes(
  obj_id INTEGER PRIMARY KEY, ityp_owner TEXT NOT NULL, ityp_name TEXT NOT NULL, parameters TEXT);
CREATE TRIGGER IF NOT EXISTS brv_domain_indexes_gone AFTER DELETE ON brv_indexes BEGIN
  DELETE FROM brv_domain_indexes WHERE obj_id = OLD.obj_id;
  DELETE FROM brv_dependencies WHERE obj_id = OLD.obj_id AND type = 'INDEX'; END;
CREATE TABLE IF NOT EXISTS brv_invisible_indexes(obj_id INTEGER PRIMARY KEY);
CREATE TRIGGER IF NOT EXISTS brv_invisible_indexes_gone AFTER DELETE ON brv_indexes BEGIN
  DELETE FROM brv_invisible_indexes WHERE obj_id = OLD.obj_id; END;
CREATE TABLE IF NOT EXISTS brv_index_usage(
  id INTEGER PRIMARY KEY, sqlite_name TEXT NOT NULL UNIQUE, monitoring TEXT NOT NULL, used TEXT NOT NULL DEFAULT 'NO',
  start_monitoring TEXT, end_monitoring TEXT);
CREATE TRIGGER IF NOT EXISTS brv_index_usage_gone AFTER DELETE ON brv_indexes BEGIN
  DELETE FROM brv_index_usage WHERE sqlite_name = (SELECT sqlite_name FROM brv_objects WHERE obj_id = OLD.obj_id); END;
CREATE TRIGGER IF NOT EXISTS brv_index_usage_key_gone AFTER DELETE ON brv_constraints BEGIN
  DELETE FROM brv_index_usage WHERE sqlite_name = 'brv_key_' || OLD.con_id; END;
CREATE TABLE IF NOT EXISTS brv_dimensions(
  obj_id INTEGER PRIMARY KEY, revision INTEGER NOT NULL DEFAULT 1, compile_state TEXT NOT NULL DEFAULT 'VALID');
CREATE TABLE IF NOT EXISTS brv_dim_levels(
  obj_id INTEGER NOT NULL, level_name TEXT NOT NULL, position INTEGER NOT NULL, detail_owner TEXT NOT NULL,
  detail_name TEXT NOT NULL, skip_when_null TEXT NOT NULL DEFAULT 'N', PRIMARY KEY(obj_id, level_name));
CREATE TABLE IF NOT EXISTS brv_dim_level_keys(
  obj_id INTEGER NOT NULL, level_name TEXT NOT NULL, key_position INTEGER NOT NULL, column_name TEXT NOT NULL,
  PRIMARY KEY(obj_id, level_name, key_position));
CREATE TABLE IF NOT EXISTS brv_dim_hierarchies(
  obj_id INTEGER NOT NULL, hierarchy_name TEXT NOT NULL, position INTEGER NOT NULL, PRIMARY KEY(obj_id, hierarchy_name));
CREATE TABLE IF NOT EXISTS brv_dim_child_of(
  obj_id INTEGER NOT NULL, hierarchy_name TEXT NOT NULL, position INTEGER NOT NULL, child_level TEXT NOT NULL,
  parent_level TEXT NOT NULL, join_key_id INTEGER, PRIMARY KEY(obj_id, hierarchy_name, position));
CREATE TABLE IF NOT EXISTS brv_dim_join_keys(
  obj_id INTEGER NOT NULL, join_key_id INTEGER NOT NULL, key_position INTEGER NOT NULL, hierarchy_name TEXT NOT NULL,
  level_name TEXT NOT NULL, child_owner TEXT NOT NULL, child_table TEXT NOT NULL, child_column TEXT NOT NULL,
  PRIMARY KEY(obj_id, join_key_id, key_position));
CREATE TABLE IF NOT EXISTS brv_dim_attributes(
  obj_id INTEGER NOT NULL, attribute_name TEXT NOT NULL, level_name TEXT NOT NULL, position INTEGER NOT NULL,
  column_name TEXT NOT NULL, PRIMARY KEY(obj_id, attribute_name, column_name));
CREATE TABLE IF NOT EXISTS brv_outlines(
  name TEXT PRIMARY KEY, owner TEXT NOT NULL, category TEXT NOT NULL, used TEXT NOT NULL DEFAULT 'UNUSED',
  timestamp TEXT NOT NULL, version TEXT NOT NULL, sql_text TEXT NOT NULL, signature TEXT NOT NULL,
  enabled TEXT NOT NULL DEFAULT 'ENABLED');
CREATE TABLE IF NOT EXISTS brv_outline_hints(
  name TEXT NOT NULL, hint_no INTEGER NOT NULL, node INTEGER NOT NULL, stage INTEGER NOT NULL,
  join_pos INTEGER NOT NULL, hint TEXT NOT NULL, PRIMARY KEY(name, hint_no));
)SQL";

} // namespace

void CreateSchemaKindsCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kSchemaKindsSql));
}

} // namespace engine
