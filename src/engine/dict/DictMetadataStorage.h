#pragma once

// DBMS_METADATA.GET_DDL of tablespaces and rollback segments, and the storage clause of a table's
// or index's segment, in Oracle's layout.

#include <QString>

struct sqlite3;

namespace engine {

// CREATE [TEMPORARY | UNDO] TABLESPACE with its files and attributes; empty when there is none.
QString MetadataTablespace(sqlite3 *db, const QString &name);
// CREATE [PUBLIC] ROLLBACK SEGMENT with its tablespace and storage; empty when there is none.
QString MetadataRollbackSegment(sqlite3 *db, const QString &name, bool automaticUndo);
// "  STORAGE(INITIAL .. CELL_FLASH_CACHE DEFAULT)" of a segment, from its recorded attributes.
QString MetadataStorageClause(sqlite3 *db, long long objectId);

} // namespace engine
