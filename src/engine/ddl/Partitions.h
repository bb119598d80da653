#pragma once

// The DDL of partitioned tables and indexes: PARTITION BY of CREATE TABLE and CREATE INDEX, and
// the partition clauses of ALTER TABLE. What the catalogue records of partitions, the guards and
// the conditions of one partition are in storage/PartitionCatalog.h.

#include <QString>

namespace engine {

class TCatalog;
class TSessionImpl;
struct TObjectRef;

// The partition catalogue tables of a file made by an older version, made when the first
// partitioned object is created; the dictionary views that read them are rewritten then.
void EnsurePartitionCatalog(TCatalog &cat);

// CREATE TABLE .. PARTITION BY ..: clauseText is the whole clause as written, offset its place
// in the statement. Records the partitions and makes the guards and the key index.
void CreateTablePartitions(TSessionImpl &s, long long tableId, const QString &clauseText, int offset);
// CREATE INDEX .. LOCAL [(..)] or GLOBAL PARTITION BY ..
void CreateIndexPartitions(TSessionImpl &s, long long indexId, long long tableId, const QString &clauseText,
                           int offset);
// ALTER TABLE partition clauses on a partitioned table (ADD, DROP, TRUNCATE, SPLIT, MERGE,
// EXCHANGE, RENAME, MOVE, MODIFY, COALESCE).
void AlterTablePartitions(TSessionImpl &s, const TObjectRef &table, const QString &clauseText, int offset);

} // namespace engine
