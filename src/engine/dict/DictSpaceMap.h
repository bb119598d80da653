#pragma once

// The space map the storage views read (DBA_SEGMENTS, DBA_EXTENTS, DBA_FREE_SPACE, DBA_DATA_FILES,
// DBA_TEMP_FILES). A block is one SQLite page. Each table and index is a segment of a tablespace;
// its extents are the runs of consecutive pages it owns in the database file (dbstat). A
// tablespace's pages are numbered, in page order, as blocks of its data files: the declared size
// of each file in file order first, then what an autoextensible file may grow by (past every
// limit the last file grows). The first kFileHeaderBlocks blocks of a file hold its header, so a
// file's used and free blocks add up to its USER_BLOCKS. The map is computed when a storage view
// is read and kept for the connection until the database changes (a commit here or elsewhere).

struct sqlite3;

namespace engine {

class TSessionImpl;

// The table-valued functions brv_storage_segments, _extents, _files and _free, and
// brv_undo_auto() (1 from configured version 9.0 on: undo is managed by the database), for one
// connection of a session.
void RegisterSpaceMapFunctions(sqlite3 *db, TSessionImpl *session);

// Whether the configured version manages undo itself (9.0 on): rollback segments are then the
// undo tablespace's.
bool AutomaticUndo(const TSessionImpl &session);

// The last block of data file fileId that holds data, counted after its header; 0 when none.
long long SpaceMapLastUsedBlock(sqlite3 *db, long long fileId);

} // namespace engine
