#pragma once

// Tablespaces, data and temp files, rollback segments, and the space map the storage views read.

#include <QString>

#include <functional>

struct sqlite3;

namespace engine {

class TSessionImpl;
struct TStorageStmt;

// The catalogue tables of tablespaces, files and rollback segments, with the five tablespaces
// every database has; made where missing when a file is made or opened.
void CreateStorageCatalog(sqlite3 *db);

// Runs CREATE / ALTER / DROP TABLESPACE, ALTER DATABASE DATAFILE | TEMPFILE and CREATE / ALTER /
// DROP ROLLBACK SEGMENT inside the DDL transaction. dropTable drops a table for good (DROP
// TABLESPACE .. INCLUDING CONTENTS).
void RunStorageStatement(TSessionImpl &session, const TStorageStmt &stmt,
                         const std::function<void(long long tableId)> &dropTable);

// The space map's table-valued functions (brv_storage_segments, _extents, _files, _free) and
// brv_undo_auto() for one connection.
void RegisterStorageFunctions(sqlite3 *db, TSessionImpl *session);

} // namespace engine
