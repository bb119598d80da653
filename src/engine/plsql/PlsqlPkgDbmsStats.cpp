// DBMS_STATS: gathering, deleting and locking optimizer statistics (engine/Statistics.h holds
// the routine that reads the data), and DBMS_SPACE, the space a segment takes.

#include "engine/dict/Statistics.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlPkgCommon.h"

#include <algorithm>

namespace engine
{

namespace
{

const char *const kStats = "DBMS_STATS";

// An object name as DBMS_STATS reads it: upper case unless quoted.
QString StsName(const TPlValue &v)
{
    const QString text = PkgText(v).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2);
    }
    return text.toUpper();
}

QString StsOwner(TPlsqlRunContext &ctx, const TPlValue &v)
{
    const QString owner = StsName(v);
    return owner.isEmpty() ? PkgSession(ctx).Schema : owner;
}

// Gathering and deleting another schema's statistics needs ANALYZE ANY.
bool StsMayAnalyze(TSessionImpl &s, const QString &owner)
{
    return owner == s.User || s.User == QLatin1String("SYS") ||
           s.HasSystemPrivilege(QStringLiteral("ANALYZE ANY"));
}

long long StsTable(TSessionImpl &s, const QString &owner, const QString &table)
{
    const QVariant id =
        StsMayAnalyze(s, owner)
            ? SqlScalar(
                  s.Conn,
                  QStringLiteral(
                      "SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                      "object_type = 'TABLE' AND subobject_name IS NULL"),
                  {owner, table})
            : QVariant();
    if (!id.isValid()) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Unable to analyze TABLE \"%1\".\"%2\", "
                                         "insufficient privileges or does not exist")
                              .arg(owner, table));
    }
    return id.toLongLong();
}

// The table an index is on.
long long StsIndexTable(TSessionImpl &s, const QString &owner, const QString &index)
{
    const QVariant id = StsMayAnalyze(s, owner)
                            ? SqlScalar(s.Conn,
                                        QStringLiteral("SELECT table_obj_id FROM brv_dict_indexes "
                                                       "WHERE owner = ? AND index_name = ?"),
                                        {owner, index})
                            : QVariant();
    if (!id.isValid()) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Unable to analyze INDEX \"%1\".\"%2\", "
                                         "insufficient privileges or does not exist")
                              .arg(owner, index));
    }
    return id.toLongLong();
}

// Statistics are written and committed at once, as Oracle's DBMS_STATS does; an open
// transaction is committed first.
void StsWrite(TSessionImpl &s, const std::function<void()> &fn)
{
    if (s.InTransaction) {
        s.Commit();
    }
    s.BeginWrite(true);
    try {
        fn();
        s.Commit();
    } catch (const EEngineError &e) {
        s.Rollback();
        PlsqlRaise(e.Code(), e.Message());
    } catch (...) {
        s.Rollback();
        throw;
    }
}

std::vector<long long> StsSchemaTables(TSessionImpl &s, const QString &owner)
{
    if (!StsMayAnalyze(s, owner) ||
        !SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner})
             .isValid()) {
        PlsqlRaise(20000, QStringLiteral(
                              "ORA-20000: Schema \"%1\" does not exist or insufficient privileges")
                              .arg(owner));
    }
    std::vector<long long> ids;
    TSqlStmt list(
        s.Conn, QStringLiteral(
                    "SELECT obj_id FROM brv_objects WHERE owner = ? AND object_type = 'TABLE' AND "
                    "subobject_name IS NULL AND temporary = 'N' AND sqlite_name IS NOT NULL ORDER "
                    "BY object_name"));
    list.Bind(1, owner);
    while (list.Step()) {
        ids.push_back(list.Int(0));
    }
    return ids;
}

// The parameters every GATHER_ and DELETE_ routine accepts after the object's name; they choose
// sampling, parallelism and statistics tables, which do not apply here (every row is read).
std::vector<TPlExternalParam> StsParams(std::initializer_list<TPlExternalParam> lead,
                                        std::initializer_list<const char *> rest)
{
    std::vector<TPlExternalParam> params(lead);
    for (const char *name : rest) {
        params.push_back(PkgIn(name, pcAny, true));
    }
    return params;
}

int StsIndex(const std::vector<TPlExternalParam> &params, const char *name)
{
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].Name == QLatin1String(name)) {
            return int(i);
        }
    }
    return -1;
}

bool StsFlag(const TPkgArgs &a, const TPkgGiven &g, int index, bool otherwise)
{
    return index >= 0 && g[size_t(index)] ? PkgBool(a[size_t(index)], otherwise) : otherwise;
}

void StsRegisterGather()
{
    const auto gatherTable =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
                  {"PARTNAME", "ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE",
                   "GRANULARITY", "CASCADE", "STATTAB", "STATID", "STATOWN", "NO_INVALIDATE",
                   "STATTYPE", "FORCE", "CONTEXT", "OPTIONS"});
    const int tCascade = StsIndex(gatherTable, "CASCADE");
    const int tForce = StsIndex(gatherTable, "FORCE");
    PkgAdd(kStats, "GATHER_TABLE_STATS", false, gatherTable,
           [tCascade, tForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
               const bool cascade = StsFlag(a, g, tCascade, true);
               const bool force = StsFlag(a, g, tForce, false);
               StsWrite(s, [&] { GatherTableStatistics(s, id, cascade, force); });
               return TPlValue();
           });

    const auto gatherSchema =
        StsParams({PkgIn("OWNNAME", pcString)},
                  {"ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE", "GRANULARITY",
                   "CASCADE", "STATTAB", "STATID", "OPTIONS", "STATOWN", "NO_INVALIDATE",
                   "GATHER_TEMP", "GATHER_FIXED", "STATTYPE", "FORCE", "OBJ_FILTER_LIST"});
    const int sCascade = StsIndex(gatherSchema, "CASCADE");
    const int sForce = StsIndex(gatherSchema, "FORCE");
    PkgAdd(kStats, "GATHER_SCHEMA_STATS", false, gatherSchema,
           [sCascade, sForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
               const bool cascade = StsFlag(a, g, sCascade, true);
               const bool force = StsFlag(a, g, sForce, false);
               StsWrite(s, [&] {
                   for (long long id : tables) {
                       // a schema's locked tables are passed over, not an error
                       if (force || !TableStatisticsLocked(s.Conn, id)) {
                           GatherTableStatistics(s, id, cascade, force);
                       }
                   }
               });
               return TPlValue();
           });

    const auto gatherIndex =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("INDNAME", pcString)},
                  {"PARTNAME", "ESTIMATE_PERCENT", "STATTAB", "STATID", "STATOWN", "DEGREE",
                   "GRANULARITY", "NO_INVALIDATE", "FORCE", "REAL_PERCENT"});
    const int iForce = StsIndex(gatherIndex, "FORCE");
    PkgAdd(kStats, "GATHER_INDEX_STATS", false, gatherIndex,
           [iForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString index = StsName(a[1]);
               const long long table = StsIndexTable(s, StsOwner(ctx, a[0]), index);
               const bool force = StsFlag(a, g, iForce, false);
               StsWrite(s, [&] { GatherIndexStatistics(s, table, index, force); });
               return TPlValue();
           });
}

void StsRegisterDelete()
{
    const auto deleteTable =
        StsParams({PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString)},
                  {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "CASCADE_COLUMNS",
                   "CASCADE_INDEXES", "STATOWN", "NO_INVALIDATE", "FORCE"});
    const int dColumns = StsIndex(deleteTable, "CASCADE_COLUMNS");
    const int dIndexes = StsIndex(deleteTable, "CASCADE_INDEXES");
    const int dForce = StsIndex(deleteTable, "FORCE");
    PkgAdd(kStats, "DELETE_TABLE_STATS", false, deleteTable,
           [dColumns, dIndexes, dForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
               const bool columns = StsFlag(a, g, dColumns, true);
               const bool indexes = StsFlag(a, g, dIndexes, true);
               const bool force = StsFlag(a, g, dForce, false);
               StsWrite(s, [&] { DeleteTableStatistics(s, id, columns, indexes, force); });
               return TPlValue();
           });

    const auto deleteSchema = StsParams({PkgIn("OWNNAME", pcString)},
                                        {"STATTAB", "STATID", "STATOWN", "NO_INVALIDATE", "FORCE"});
    const int sForce = StsIndex(deleteSchema, "FORCE");
    PkgAdd(kStats, "DELETE_SCHEMA_STATS", false, deleteSchema,
           [sForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
               const bool force = StsFlag(a, g, sForce, false);
               StsWrite(s, [&] {
                   for (long long id : tables) {
                       if (force || !TableStatisticsLocked(s.Conn, id)) {
                           DeleteTableStatistics(s, id, true, true, force);
                       }
                   }
               });
               return TPlValue();
           });

    const auto deleteIndex = StsParams({PkgIn("OWNNAME", pcString), PkgIn("INDNAME", pcString)},
                                       {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "STATOWN",
                                        "NO_INVALIDATE", "STATTYPE", "FORCE"});
    const int iForce = StsIndex(deleteIndex, "FORCE");
    PkgAdd(kStats, "DELETE_INDEX_STATS", false, deleteIndex,
           [iForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString index = StsName(a[1]);
               const long long table = StsIndexTable(s, StsOwner(ctx, a[0]), index);
               const bool force = StsFlag(a, g, iForce, false);
               StsWrite(s, [&] { DeleteIndexStatistics(s, table, index, force); });
               return TPlValue();
           });

    const auto deleteColumn = StsParams(
        {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString), PkgIn("COLNAME", pcString)},
        {"PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "STATOWN", "NO_INVALIDATE", "FORCE",
         "COL_STAT_TYPE"});
    const int cForce = StsIndex(deleteColumn, "FORCE");
    PkgAdd(kStats, "DELETE_COLUMN_STATS", false, deleteColumn,
           [cForce](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
               const QString column = StsName(a[2]);
               const bool force = StsFlag(a, g, cForce, false);
               StsWrite(s, [&] { DeleteColumnStatistics(s, id, column, force); });
               return TPlValue();
           });
}

void StsRegisterLocks()
{
    for (const bool lock : {true, false}) {
        PkgAdd(kStats, lock ? "LOCK_TABLE_STATS" : "UNLOCK_TABLE_STATS", false,
               {PkgIn("OWNNAME", pcString), PkgIn("TABNAME", pcString),
                PkgIn("STATTYPE", pcString, true)},
               [lock](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                   TSessionImpl &s = PkgSession(ctx);
                   const long long id = StsTable(s, StsOwner(ctx, a[0]), StsName(a[1]));
                   StsWrite(s, [&] { LockTableStatistics(s, id, lock); });
                   return TPlValue();
               });
        PkgAdd(kStats, lock ? "LOCK_SCHEMA_STATS" : "UNLOCK_SCHEMA_STATS", false,
               {PkgIn("OWNNAME", pcString), PkgIn("STATTYPE", pcString, true)},
               [lock](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                   TSessionImpl &s = PkgSession(ctx);
                   const std::vector<long long> tables = StsSchemaTables(s, StsOwner(ctx, a[0]));
                   StsWrite(s, [&] {
                       for (long long id : tables) {
                           LockTableStatistics(s, id, lock);
                       }
                   });
                   return TPlValue();
               });
    }
}

// ---------------------------------------------------------------------------------------------
// DBMS_SPACE: the space a table or index takes, from the engine's space map (a block is one page
// of the database file; each segment owns the pages of its SQLite b-tree).

const char *const kSpace = "DBMS_SPACE";

struct TSpaceSegment {
    QString SqliteName;
    long long Blocks = 0;
    long long BlockSize = 0;
    long long LastFile = 0, LastBlock = 0, LastBlocks = 0;
};

TSpaceSegment SpaceSegment(TSessionImpl &s, const QString &owner, const QString &name, const QString &type)
{
    const bool index = type == QLatin1String("INDEX");
    if (type.contains(QLatin1String("PARTITION"))) {
        // a partition's rows lie in its table's b-tree: it has no segment of its own
        PlsqlRaise(3204, QStringLiteral("segment type specification should indicate partitioning"));
    }
    TSpaceSegment seg;
    // an index is also the one a primary or unique key made for itself
    const QVariant sqliteName =
        !StsMayAnalyze(s, owner) ? QVariant()
        : index ? SqlScalar(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_dict_indexes WHERE owner = ? AND index_name = ?"),
                            {owner, name})
                : SqlScalar(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                   "object_type = 'TABLE' AND subobject_name IS NULL"),
                            {owner, name});
    if (!sqliteName.isValid()) {
        if (index) {
            PlsqlRaise(1418, QStringLiteral("specified index does not exist"));
        }
        PlsqlRaise(942, QStringLiteral("table or view does not exist"));
    }
    seg.SqliteName = sqliteName.toString();
    seg.BlockSize = SqlScalar(s.Conn, QStringLiteral("SELECT page_size FROM pragma_page_size()")).toLongLong();
    TSqlStmt extents(s.Conn, QStringLiteral("SELECT file_id, block_id, blocks FROM brv_storage_extents WHERE owner = ? AND "
                                            "segment_name = ? AND segment_type = ? ORDER BY extent_id"));
    extents.Bind(1, owner).Bind(2, name).Bind(3, type);
    while (extents.Step()) {
        seg.Blocks += extents.Int(2);
        seg.LastFile = extents.Int(0);
        seg.LastBlock = extents.Int(1);
        seg.LastBlocks = extents.Int(2);
    }
    return seg;
}

void SpaceRegister()
{
    // Every page a b-tree owns holds its rows or keys: no block lies above the high water mark.
    PkgAdd(kSpace, "UNUSED_SPACE", false,
           {PkgIn("SEGMENT_OWNER", pcString), PkgIn("SEGMENT_NAME", pcString), PkgIn("SEGMENT_TYPE", pcString),
            PkgOut("TOTAL_BLOCKS", pcNumber), PkgOut("TOTAL_BYTES", pcNumber), PkgOut("UNUSED_BLOCKS", pcNumber),
            PkgOut("UNUSED_BYTES", pcNumber), PkgOut("LAST_USED_EXTENT_FILE_ID", pcNumber),
            PkgOut("LAST_USED_EXTENT_BLOCK_ID", pcNumber), PkgOut("LAST_USED_BLOCK", pcNumber),
            PkgIn("PARTITION_NAME", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const TSpaceSegment seg = SpaceSegment(s, StsName(a[0]), StsName(a[1]), PkgText(a[2]).trimmed().toUpper());
               a[3] = TPlValue::Int(seg.Blocks);
               a[4] = TPlValue::Int(seg.Blocks * seg.BlockSize);
               a[5] = TPlValue::Int(0);
               a[6] = TPlValue::Int(0);
               a[7] = TPlValue::Int(seg.LastFile);
               a[8] = TPlValue::Int(seg.LastBlock);
               a[9] = TPlValue::Int(seg.LastBlocks);
               return TPlValue();
           });
    // The blocks by how full they are, from each page's unused bytes: FS1 has up to 25% free
    // space, FS2 25 to 50%, FS3 50 to 75%, FS4 75 to 100%; a page with no free bytes is full.
    PkgAdd(kSpace, "SPACE_USAGE", false,
           {PkgIn("SEGMENT_OWNER", pcString), PkgIn("SEGMENT_NAME", pcString), PkgIn("SEGMENT_TYPE", pcString),
            PkgOut("UNFORMATTED_BLOCKS", pcNumber), PkgOut("UNFORMATTED_BYTES", pcNumber), PkgOut("FS1_BLOCKS", pcNumber),
            PkgOut("FS1_BYTES", pcNumber), PkgOut("FS2_BLOCKS", pcNumber), PkgOut("FS2_BYTES", pcNumber),
            PkgOut("FS3_BLOCKS", pcNumber), PkgOut("FS3_BYTES", pcNumber), PkgOut("FS4_BLOCKS", pcNumber),
            PkgOut("FS4_BYTES", pcNumber), PkgOut("FULL_BLOCKS", pcNumber), PkgOut("FULL_BYTES", pcNumber),
            PkgIn("PARTITION_NAME", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const TSpaceSegment seg = SpaceSegment(s, StsName(a[0]), StsName(a[1]), PkgText(a[2]).trimmed().toUpper());
               long long counts[5] = {0, 0, 0, 0, 0}; // FS1 .. FS4, full
               TSqlStmt pages(s.Conn, QStringLiteral("SELECT unused, pgsize FROM dbstat WHERE name = ?"));
               pages.Bind(1, seg.SqliteName);
               while (pages.Step()) {
                   const long long unused = pages.Int(0);
                   const long long size = std::max<long long>(1, pages.Int(1));
                   if (unused <= 0) {
                       ++counts[4];
                   } else {
                       ++counts[std::min<long long>(3, unused * 4 / size)];
                   }
               }
               a[3] = TPlValue::Int(0);
               a[4] = TPlValue::Int(0);
               for (int i = 0; i < 5; ++i) {
                   a[size_t(5 + 2 * i)] = TPlValue::Int(counts[i]);
                   a[size_t(6 + 2 * i)] = TPlValue::Int(counts[i] * seg.BlockSize);
               }
               return TPlValue();
           });
}

} // namespace

void PlsqlRegisterDbmsStats()
{
    // Constants real code passes for sampling, parallelism, cascading and invalidation.
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_SAMPLE_SIZE"),
                            TPlValue::Int(0));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("DEFAULT_DEGREE"),
                            TPlValue::Int(32766));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_DEGREE"),
                            TPlValue::Int(32768));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_CASCADE"),
                            TPlValue());
    PlsqlAddBuiltinConstant(QString::fromLatin1(kStats), QStringLiteral("AUTO_INVALIDATE"),
                            TPlValue());
    StsRegisterGather();
    StsRegisterDelete();
    StsRegisterLocks();
    SpaceRegister();
}

} // namespace engine
