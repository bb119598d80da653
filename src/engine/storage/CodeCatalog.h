#pragma once

// The catalogue tables of stored code (brv_source, brv_errors, brv_dependencies, brv_procedures,
// brv_arguments, brv_triggers, brv_trigger_cols, brv_plsql) and of object and collection types
// (brv_types, brv_type_attrs, brv_type_methods, brv_coll_types, brv_type_versions). PL/SQL
// (plsql/) writes and reads them; they are made with the rest of the catalogue.

struct sqlite3;

namespace engine {

// The tables of stored code, and those of types with them.
void PlsqlCreateCatalog(sqlite3 *db);
// The tables of object and collection types; nothing happens where they exist.
void PlsqlCreateTypeCatalog(sqlite3 *db);
// The columns of type hierarchies and the type versions, added to a catalogue made before types
// had supertypes.
void PlsqlEnsureTypeHierarchyColumns(sqlite3 *db);

} // namespace engine
