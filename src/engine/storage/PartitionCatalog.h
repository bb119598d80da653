#pragma once

// The partitioning of tables and indexes as the catalogue records it. A partitioned table keeps
// all its rows in its one SQLite table; brv_part_objects and brv_partitions record the method,
// key and bounds, and each partition is a condition on the key columns, written in SQLite with
// the bounds as stored values. Guards (triggers brv_pt_<id>_*) refuse rows no partition takes
// (ORA-14400; no insert guard where every row has a partition: a range ending in MAXVALUE, a list
// with DEFAULT, hash) and key updates that would move a row without ROW MOVEMENT (ORA-14402). A query of
// one partition reads the table through that condition, which the key's index (made with the
// table) serves as a range. The DDL that makes and changes partitions is ddl/Partitions.cpp.

#include "engine/Engine.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace engine {

// The partition catalogue tables, made in new databases and, in files made by an older version,
// when the first partitioned object is created (EnsurePartitionCatalog, ddl/Partitions.h).
void CreatePartitionCatalog(sqlite3 *db);
bool IsPartitioned(sqlite3 *db, long long objectId);
// brv_part_hash(count, key..), brv_part_interval(table id, key) and brv_part_inside(ok, value),
// which the guards and partition-extended DML call.
void RegisterPartitionFunctions(sqlite3 *db);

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

// The recorded scheme of a partitioned object and the pieces of it the DDL of partitions
// (ddl/Partitions.cpp) builds on.
namespace partitions {

[[noreturn]] inline void PartFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

struct TPart {
    long long Id = 0;
    long long Parent = 0;
    QString Name;
    int Position = 0;
    QString HighValue;
    QStringList Bound;  // SQLite literals, or MAXVALUE / DEFAULT / NULL
    bool Interval = false;
};

struct TKeyColumn {
    QString Name;
    QString Sql;  // the SQLite column, as the condition refers to it
    TOraType Type;
};

struct TScheme {
    long long ObjId = 0;
    QString Method, SubMethod;
    std::vector<TKeyColumn> Keys, SubKeys;
    QString Interval;
    QString Locality;
    std::vector<TPart> Parts;                  // by position
    std::map<long long, std::vector<TPart>> Subs;  // partition id -> subpartitions by position
};

QString ToJson(const QStringList &list);
std::vector<TKeyColumn> KeyColumns(sqlite3 *db, long long tableId, const QStringList &names, int offset = -1);
std::optional<TScheme> LoadScheme(sqlite3 *db, long long objId);
bool IsDefaultList(const TPart &p);
// The condition of the i-th of parts (one level) under method over keys.
QString LevelCondition(const QString &method, const std::vector<TKeyColumn> &keys, const std::vector<TPart> &parts, size_t i);
// An expression giving the position (1-based) of the part a row belongs to, NULL for none.
QString LevelRoute(const QString &method, const std::vector<TKeyColumn> &keys, const std::vector<TPart> &parts);
QString TextOfLiteral(const QString &lit);
// A bound as the dictionary shows it: dates in Oracle's TO_DATE form, the rest as written.
QString HighValueItem(const TKeyColumn &k, const QString &written, const QString &lit);
// -1, 0, 1: the order of two range bounds (MAXVALUE above every value).
int CompareBounds(sqlite3 *db, const std::vector<TKeyColumn> &keys, const QStringList &a, const QStringList &b);
QString NewSystemName(sqlite3 *db, bool sub);
long long InsertPart(sqlite3 *db, long long objId, long long parent, const QString &name, int position,
                     const QString &highValue, const QStringList &bound, bool interval = false);

} // namespace partitions

} // namespace engine
