#pragma once

// A bulk load of many tables into the catalogue (a generated schema, a large import).
//
// SQLite goes through its whole schema for every DDL statement (it reads the new object's row
// back from sqlite_master, and clears caches of every table), so creating thousands of tables
// with the triggers that keep their foreign keys, one statement each, takes time that grows with
// the square of their number. Between BeginBulkLoad and EndBulkLoad on a connection, the
// catalogue collects those triggers instead of creating them, and EndBulkLoad writes them into
// the schema at once and makes every connection read the schema again.
//
// Only TCatalog::CreateTable runs on the connection in between, all inside one transaction, and
// no row is written before EndBulkLoad. EndBulkLoad throws when the schema does not read back;
// the caller then rolls the transaction back. Every BeginBulkLoad is ended by an EndBulkLoad on
// that connection, also after a failure (before the rollback), so that the connection goes back
// to creating triggers one by one.

struct sqlite3;

namespace engine {

void BeginBulkLoad(sqlite3 *db);
void EndBulkLoad(sqlite3 *db);

} // namespace engine
