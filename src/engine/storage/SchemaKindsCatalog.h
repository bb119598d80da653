#pragma once

// Catalogue tables of libraries, Java sources and classes, index types and domain indexes,
// dimensions and stored outlines (ddl/DdlSchemaKinds.cpp writes them, the dictionary reads them).
// Made with a new database and where missing when an older file opens.

struct sqlite3;

namespace engine {

void CreateSchemaKindsCatalog(sqlite3 *db);

} // namespace engine
