// More of the dynamic views the monitoring scripts of the trade read: the library cache, the
// backup state of the data files, the undo segments, the SGA's components and resize operations,
// and the views of what the engine never has (dispatchers, open database links, pipes, I/O figures
// per data file, undo segment figures, SQL patches). Each has Oracle 19c's columns. A row comes
// from the engine's own state; a view of something the engine does not do or does not measure has
// no rows.

#include "engine/dyn/DynamicRows.h"

#include "engine/plsql/PlsqlPkgDbmsAlert.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

namespace engine
{

namespace
{

const char *const kLibraryCache =
    "NAMESPACE V64, GETS N, GETHITS N, GETHITRATIO N, PINS N, PINHITS N, PINHITRATIO N, RELOADS N, "
    "INVALIDATIONS N, DLM_LOCK_REQUESTS N, DLM_PIN_REQUESTS N, DLM_PIN_RELEASES N, "
    "DLM_INVALIDATION_REQUESTS N, DLM_INVALIDATIONS N, CON_ID N";
const char *const kBackup = "FILE# N, STATUS V18, CHANGE# N, TIME D, CON_ID N";
const char *const kRollName = "USN N, NAME V30, CON_ID N";
const char *const kObjectUsage =
    "INDEX_NAME V128, TABLE_NAME V128, MONITORING V3, USED V3, START_MONITORING V19, END_MONITORING V19";
const char *const kDbaObjectUsage = "OWNER V128, INDEX_NAME V128, TABLE_NAME V128, MONITORING V3, USED V3, "
                                    "START_MONITORING V19, END_MONITORING V19";
const char *const kRollStat =
    "USN N, LATCH N, EXTENTS N, RSSIZE N, WRITES N, XACTS N, GETS N, WAITS N, OPTSIZE N, HWMSIZE N, "
    "SHRINKS N, WRAPS N, EXTENDS N, AVESHRINK N, AVEACTIVE N, STATUS V15, CUREXT N, CURBLK N, CON_ID N";
const char *const kSgaDynamicComponents =
    "COMPONENT V64, CURRENT_SIZE N, MIN_SIZE N, MAX_SIZE N, USER_SPECIFIED_SIZE N, OPER_COUNT N, "
    "LAST_OPER_TYPE V13, LAST_OPER_MODE V9, LAST_OPER_TIME D, GRANULE_SIZE N, CON_ID N";
const char *const kSgaDynamicFreeMemory = "CURRENT_SIZE N, CON_ID N";
const char *const kSgaResizeOps =
    "COMPONENT V64, OPER_TYPE V13, OPER_MODE V9, PARAMETER V80, INITIAL_SIZE N, TARGET_SIZE N, "
    "FINAL_SIZE N, STATUS V9, START_TIME D, END_TIME D, CON_ID N";
const char *const kDispatcher =
    "NAME V4, NETWORK V1024, PADDR R8, STATUS V16, ACCEPT V3, MESSAGES N, BYTES N, BREAKS N, OWNED N, "
    "CREATED N, IDLE N, BUSY N, CPU N, LISTENER N, CONF_INDX N, CON_ID N";
const char *const kDbLink =
    "DB_LINK V128, OWNER_ID N, LOGGED_ON V3, HETEROGENEOUS V3, PROTOCOL V6, OPEN_CURSORS N, "
    "IN_TRANSACTION V3, UPDATE_SENT V3, COMMIT_POINT_STRENGTH N, CON_ID N";
const char *const kDbPipes = "OWNERID N, NAME V1000, TYPE V7, PIPE_SIZE N, CON_ID N";
const char *const kRegistrySqlPatch =
    "INSTALL_ID N, PATCH_ID N, PATCH_UID N, PATCH_TYPE V10, ACTION V15, STATUS V25, ACTION_TIME T6, "
    "DESCRIPTION V100, LOGFILE V500, RU_LOGFILE V500, FLAGS V10, PATCH_DESCRIPTOR X, PATCH_DIRECTORY B, "
    "SOURCE_VERSION V15, SOURCE_BUILD_DESCRIPTION V80, SOURCE_BUILD_TIMESTAMP T6, TARGET_VERSION V15, "
    "TARGET_BUILD_DESCRIPTION V80, TARGET_BUILD_TIMESTAMP T6";
const char *const kDbmsAlertInfo = "NAME V30, SID V30, CHANGED V1, MESSAGE V1800";
const char *const kRegistryHistory =
    "ACTION_TIME T6, ACTION V30, NAMESPACE V30, VERSION V30, ID N, COMMENTS V255, BUNDLE_SERIES V30";
const char *const kFileStat =
    "FILE# N, PHYRDS N, PHYWRTS N, PHYBLKRD N, OPTIMIZED_PHYBLKRD N, PHYBLKWRT N, SINGLEBLKRDS N, "
    "READTIM N, WRITETIM N, SINGLEBLKRDTIM N, AVGIOTIM N, LSTIOTIM N, MINIOTIM N, MAXIORTM N, "
    "MAXIOWTM N, CON_ID N";

// The library cache's SQL AREA: a parse looks the statement up in the shared pool (a get, a hit
// unless it is a hard parse) and an execution pins its cursor. The engine counts parses, hard
// parses and executions; it keeps no count of reloads or invalidations, and has no other
// instance to ask for locks (the DLM columns).
void LibraryCacheRows(const TDynContext &c, TDynRows &rows)
{
    long long parses = 0, hard = 0, executions = 0;
    for (const TDynSnap &s : c.Sessions(false)) {
        parses += s.Stats[dsParseCountTotal];
        hard += s.Stats[dsParseCountHard];
        executions += s.Stats[dsExecuteCount];
    }
    const long long gethits = std::max(0LL, parses - hard);
    const long long pinhits = std::max(0LL, executions - hard);
    const auto ratio = [](long long hits, long long all) { return all > 0 ? QVariant(double(hits) / double(all)) : QVariant(); };
    rows.Add()("NAMESPACE", QStringLiteral("SQL AREA"))("GETS", parses)("GETHITS", gethits)(
        "GETHITRATIO", ratio(gethits, parses))("PINS", executions)("PINHITS", pinhits)(
        "PINHITRATIO", ratio(pinhits, executions))("DLM_LOCK_REQUESTS", 0)("DLM_PIN_REQUESTS", 0)(
        "DLM_PIN_RELEASES", 0)("DLM_INVALIDATION_REQUESTS", 0)("DLM_INVALIDATIONS", 0)("CON_ID", 0);
}

// Each data file in online backup or not, as ALTER TABLESPACE .. BEGIN | END BACKUP left its
// tablespace. The engine keeps no SCN or time of a backup's start.
void BackupRows(const TDynContext &c, TDynRows &rows)
{
    TSqlStmt q(c.Self.Conn, QStringLiteral("SELECT f.file_id, coalesce(t.backup, 'NOT ACTIVE') FROM brv_files f "
                                           "LEFT JOIN brv_tablespaces t ON t.tablespace_name = f.tablespace_name "
                                           "WHERE f.temp = 'N' ORDER BY f.file_id"));
    while (q.Step()) {
        const QString status = q.Text(1);
        auto r = rows.Add();
        r("FILE#", q.Int(0))("STATUS", status)("CON_ID", 0);
        if (status != QLatin1String("ACTIVE")) {
            r("CHANGE#", 0);
        }
    }
}

// The online undo segments, numbered and named as DBA_ROLLBACK_SEGS lists them (the system
// segment, the two automatic undo segments while undo is automatic, and those created).
void RollNameRows(const TDynContext &c, TDynRows &rows)
{
    TSqlStmt q(c.Self.Conn, QStringLiteral("SELECT 0, 'SYSTEM' UNION ALL SELECT 1, '_SYSSMU1_1261223759$' WHERE brv_undo_auto() = 1 "
                                           "UNION ALL SELECT 2, '_SYSSMU2_27624015$' WHERE brv_undo_auto() = 1 "
                                           "UNION ALL SELECT segment_id + 10, segment_name FROM brv_rollback_segs "
                                           "WHERE status = 'ONLINE' ORDER BY 1"));
    while (q.Step()) {
        rows.Add()("USN", q.Int(0))("NAME", q.Text(1))("CON_ID", 0);
    }
}

// The indexes of the current schema that ALTER INDEX .. MONITORING USAGE ever monitored: USED
// once a statement translated since monitoring began had a plan that read the index.
// The indexes of the reading schema (V$OBJECT_USAGE, USER_OBJECT_USAGE) or of every schema
// (DBA_OBJECT_USAGE).
void IndexUsageRows(const TDynContext &c, TDynRows &rows, bool everyOwner)
{
    TSqlStmt q(c.Self.Conn, QStringLiteral("SELECT x.index_name, x.table_name, u.monitoring, u.used, u.start_monitoring, "
                                           "u.end_monitoring, u.id, x.owner FROM brv_index_usage u JOIN brv_dict_indexes x ON x.sqlite_name = "
                                           "u.sqlite_name WHERE ?2 OR x.owner = ?1 ORDER BY x.owner, x.index_name"));
    q.Bind(1, c.Self.Schema).Bind(2, everyOwner ? 1 : 0);
    while (q.Step()) {
        const bool used = q.Text(3) == QLatin1String("YES") || (q.Text(2) == QLatin1String("YES") && c.Db.Dyn.IndexUsed(q.Int(6)));
        auto row = rows.Add();
        if (everyOwner) {
            row("OWNER", q.Text(7));
        }
        row("INDEX_NAME", q.Text(0))("TABLE_NAME", q.Text(1))("MONITORING", q.Text(2))(
            "USED", used ? QStringLiteral("YES") : QStringLiteral("NO"))("START_MONITORING", q.Value(4))("END_MONITORING", q.Value(5));
    }
}

void ObjectUsageRows(const TDynContext &c, TDynRows &rows)
{
    IndexUsageRows(c, rows, false);
}

void DbaObjectUsageRows(const TDynContext &c, TDynRows &rows)
{
    IndexUsageRows(c, rows, true);
}

// The SGA's components with the sizes V$SGAINFO shows and the parameter that sizes each (0 where
// the engine has no such parameter); the engine never resizes one, so each has kept its size
// since the database opened (Oracle's STATIC).
void SgaDynamicComponentRows(const TDynContext &c, TDynRows &rows)
{
    const long long granule = DynSgaPartBytes(c, "Granule Size");
    struct TComponent {
        const char *Name;
        const char *Part;
        const char *Parameter;
    };
    const TComponent components[] = {
        {"shared pool", "Shared Pool Size", "shared_pool_size"},
        {"large pool", "Large Pool Size", "large_pool_size"},
        {"java pool", "Java Pool Size", "java_pool_size"},
        {"streams pool", "Streams Pool Size", "streams_pool_size"},
        {"DEFAULT buffer cache", "Buffer Cache Size", "db_cache_size"},
        {"Shared IO Pool", "Shared IO Pool Size", nullptr},
        {"Data Transfer Cache", "Data Transfer Cache Size", nullptr},
        {"In-Memory Area", "In-Memory Area Size", "inmemory_size"}};
    for (const TComponent &component : components) {
        const long long bytes = DynSgaPartBytes(c, component.Part);
        const long long specified =
            component.Parameter ? DynParameterValue(c, QString::fromLatin1(component.Parameter)).toLongLong() : 0;
        rows.Add()("COMPONENT", QString::fromLatin1(component.Name))("CURRENT_SIZE", bytes)("MIN_SIZE", bytes)(
            "MAX_SIZE", bytes)("USER_SPECIFIED_SIZE", specified)("OPER_COUNT", 0)(
            "LAST_OPER_TYPE", QStringLiteral("STATIC"))("GRANULE_SIZE", granule)("CON_ID", 0);
    }
}

void SgaDynamicFreeMemoryRows(const TDynContext &c, TDynRows &rows)
{
    rows.Add()("CURRENT_SIZE", DynSgaPartBytes(c, "Free SGA Memory Available"))("CON_ID", 0);
}

// SYS.DBMS_ALERT_INFO: the sessions' alert registrations, as DBMS_ALERT keeps them.
void DbmsAlertInfoRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDbmsAlertInfo &info : DbmsAlertInfo(c.Db.FilePath)) {
        rows.Add()("NAME", info.Name)("SID", info.Sid)(
            "CHANGED", info.Changed ? QStringLiteral("Y") : QStringLiteral("N"))("MESSAGE",
                                                                                 info.Message);
    }
}

} // namespace

std::vector<TDynViewDef> DynScriptViewDefs()
{
    return {
        {"LIBRARYCACHE", kLibraryCache, LibraryCacheRows},
        {"BACKUP", kBackup, BackupRows},
        {"ROLLNAME", kRollName, RollNameRows},
        // every user reads the usage of the indexes of its own schema
        {"OBJECT_USAGE", kObjectUsage, ObjectUsageRows, false, "V$OBJECT_USAGE"},
        {"USER_OBJECT_USAGE", kObjectUsage, ObjectUsageRows, false, "USER_OBJECT_USAGE"},
        {"DBA_OBJECT_USAGE", kDbaObjectUsage, DbaObjectUsageRows, false, "DBA_OBJECT_USAGE"},
        // the engine measures no undo segment's size, writes or transactions
        {"ROLLSTAT", kRollStat, DynNoRows},
        {"SGA_DYNAMIC_COMPONENTS", kSgaDynamicComponents, SgaDynamicComponentRows},
        {"SGA_DYNAMIC_FREE_MEMORY", kSgaDynamicFreeMemory, SgaDynamicFreeMemoryRows},
        {"SGA_RESIZE_OPS", kSgaResizeOps, DynNoRows},
        // no shared servers, no connection ever made through a database link, no DBMS_PIPE
        {"DISPATCHER", kDispatcher, DynNoRows},
        {"DBLINK", kDbLink, DynNoRows},
        {"DB_PIPES", kDbPipes, DynNoRows},
        // the data files are one SQLite file: reads and writes are not told apart by data file
        {"FILESTAT", kFileStat, DynNoRows},
        // no SQL patch was ever applied to the engine's dictionary
        {"DICT_REGISTRY_SQLPATCH", kRegistrySqlPatch, DynNoRows, false, "DBA_REGISTRY_SQLPATCH"},
        // the upgrades, downgrades and patches applied to the database: the engine's database was
        // never upgraded or patched by such an action
        {"DICT_REGISTRY_HISTORY", kRegistryHistory, DynNoRows, false, "DBA_REGISTRY_HISTORY"},
        {"SYS_REGISTRY_HISTORY", kRegistryHistory, DynNoRows, false, "REGISTRY$HISTORY"},
        // one of SYS's own tables, as REGISTRY$HISTORY
        {"SYS_DBMS_ALERT_INFO", kDbmsAlertInfo, DbmsAlertInfoRows, false, "DBMS_ALERT_INFO"},
    };
}

} // namespace engine
