#pragma once

// Guards of a table's UNUSABLE unique indexes (SQLite triggers brv_unusable_<table id>_*): a row
// change the index would have to follow fails with ORA-01502 until the index is rebuilt, as in
// Oracle (unusable non-unique indexes are skipped, as SKIP_UNUSABLE_INDEXES has it). ALTER INDEX
// and ALTER TABLE .. MOVE mark indexes UNUSABLE (ddl/AdminStatements.h).

struct sqlite3;

namespace engine {

// Makes the guards anew from the catalogue; the catalogue calls it whenever it makes the table's
// constraint objects.
void RefreshUnusableIndexGuards(sqlite3 *db, long long tableId);

} // namespace engine
