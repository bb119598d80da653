#pragma once

// The catalogue of storage: tablespaces, their data and temp files, rollback segments and the
// storage attributes recorded for segments (brv_tablespaces, brv_files, brv_rollback_segs,
// brv_seg_storage). Files are recorded, never created on disk.

#include <QString>

struct sqlite3;

namespace engine {

// Blocks at the start of every file that hold its header: its extents begin after them.
constexpr long long kFileHeaderBlocks = 8;
// MAXBYTES of a file that may grow without limit (MAXSIZE UNLIMITED).
constexpr long long kUnlimitedFileBytes = 34359721984LL;

// The tables, with the five tablespaces every database has; made where missing when a file is
// made or opened.
void CreateStorageCatalog(sqlite3 *db);

// The tablespace a table's or index's segment is in: the one named for it, else its owner's
// default (SYSTEM for SYS and SYSTEM).
QString SegmentTablespace(sqlite3 *db, long long objectId);

// A setting of the database that ALTER DATABASE changes (brv_meta key "db.*"), or fallback.
QString DatabaseSetting(sqlite3 *db, const char *key, const QString &fallback);
// The database's default permanent or temporary tablespace (USERS and TEMP until ALTER
// DATABASE DEFAULT [TEMPORARY] TABLESPACE names others).
QString DatabaseDefaultTablespace(sqlite3 *db, bool temporary);

} // namespace engine
