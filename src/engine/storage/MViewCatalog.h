#pragma once

// The catalogue of materialized views, materialized view logs, clusters and external tables.
//
// A materialized view is two objects of one name, as in Oracle: the MATERIALIZED VIEW and its
// container TABLE, which holds the rows (brv_mviews links them). A log is the table MLOG$_<master>
// (and RUPD$_<master> for a primary key log) with its options in brv_mview_logs. A cluster is an
// object of type CLUSTER whose key columns are its rows of brv_columns; the tables stored in it
// name it in brv_cluster_tables (their rows stay ordinary table rows). An external table is a
// table with a row in brv_external_tables and its files in brv_external_locations; no file is
// ever opened.

#include <QString>

struct sqlite3;

namespace engine {

// Makes the tables (and the trigger that marks materialized views NEEDS_COMPILE when a master
// table changes) where missing: in a new catalogue and when an older file opens.
void CreateMViewCatalog(sqlite3 *db);

// A table a statement reads or writes that Oracle refuses to serve that way: ORA-29913 reading
// an external table, ORA-30657 writing one, ORA-01732 writing the container of a materialized
// view that is not FOR UPDATE. Privilege is the translator's: SELECT, INSERT, UPDATE or DELETE.
void CheckTableKindAccess(sqlite3 *db, long long objectId, const QString &privilege, int offset);

} // namespace engine
