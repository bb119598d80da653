#pragma once

// Partitioned tables and indexes. A partitioned table keeps all its rows in its one SQLite
// table; the catalogue (brv_part_objects, brv_partitions) records the partitioning method, key
// and bounds, and each partition is a condition on the key columns, written in SQLite with the
// bounds as stored values. Guards (triggers brv_pt_<id>_*) refuse rows no partition takes
// (ORA-14400) and key updates that would move a row without ROW MOVEMENT (ORA-14402). A query
// of one partition reads the table through that condition, which the key's index (made with
// the table) serves as a range.

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace engine {

class TCatalog;
class TSessionImpl;
struct TObjectRef;

// The partition catalogue tables, made in new databases and, in files made by an older version,
// when the first partitioned object is created (the dictionary views that read them are
// rewritten then).
void CreatePartitionCatalog(sqlite3 *db);
void EnsurePartitionCatalog(TCatalog &cat);
bool IsPartitioned(sqlite3 *db, long long objectId);
// brv_part_hash(count, key..) and brv_part_interval(table id, key), which the guards call.
void RegisterPartitionFunctions(sqlite3 *db);

// CREATE TABLE .. PARTITION BY ..: clauseText is the whole clause as written, offset its place
// in the statement. Records the partitions and makes the guards and the key index.
void CreateTablePartitions(TSessionImpl &s, long long tableId, const QString &clauseText, int offset);
// CREATE INDEX .. LOCAL [(..)] or GLOBAL PARTITION BY ..
void CreateIndexPartitions(TSessionImpl &s, long long indexId, long long tableId, const QString &clauseText,
                           int offset);
// ALTER TABLE partition clauses on a partitioned table (ADD, DROP, TRUNCATE, SPLIT, MERGE,
// EXCHANGE, RENAME, MOVE, MODIFY, COALESCE).
void AlterTablePartitions(TSessionImpl &s, const TObjectRef &table, const QString &clauseText, int offset);
// The triggers that route rows by the bounds; made again whenever the partitions change and
// after a rebuild of the table.
void CreatePartitionGuards(sqlite3 *db, long long tableId);
void DropPartitionGuards(sqlite3 *db, long long tableId);
// Forgets the partitions of a dropped table or index.
void DropPartitionsOf(sqlite3 *db, long long objectId);

// A partition-extended name: PARTITION (p), PARTITION FOR (values), SUBPARTITION (sp). Returns
// the SQLite condition over the table's bare column names that selects the rows of that
// partition; ORA-02149 when there is no such partition, ORA-14501 on an unpartitioned table.
// forValues: the values of PARTITION FOR as SQLite expressions.
struct TPartitionExtension {
    bool Sub = false;
    QString Name;              // PARTITION (name)
    QStringList ForValuesSql;  // PARTITION FOR (..), translated
    int Offset = -1;
};
QString PartitionCondition(sqlite3 *db, long long tableId, const TPartitionExtension &ext);
// The SQLite names (quoted) of the partitioning and subpartitioning key columns of a table.
QStringList PartitionKeyColumns(sqlite3 *db, long long tableId);

} // namespace engine
