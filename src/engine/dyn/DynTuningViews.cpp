// The dynamic views tuning and DBA scripts read beside the session views: latches, plan
// statistics, shared cursors, undo and wait statistics, pluggable databases, SQL monitoring and
// DBA_LOCK_INTERNAL. Each has Oracle's columns; its rows come from what the engine has, and a
// view of something the engine does not have is empty.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

#include <algorithm>

namespace engine
{

namespace
{

// V$LATCH, V$LATCH_PARENT and V$LATCH_CHILDREN share their columns (the children add CHILD#).
#define BRV_LATCH_COLUMNS                                                                           \
    "LATCH# N, LEVEL# N, NAME V64, HASH N, GETS N, MISSES N, SLEEPS N, IMMEDIATE_GETS N, "          \
    "IMMEDIATE_MISSES N, WAITERS_WOKEN N, WAITS_HOLDING_LATCH N, SPIN_GETS N, SLEEP1 N, SLEEP2 N, " \
    "SLEEP3 N, SLEEP4 N, SLEEP5 N, SLEEP6 N, SLEEP7 N, SLEEP8 N, SLEEP9 N, SLEEP10 N, SLEEP11 N, "   \
    "WAIT_TIME N, CON_ID N"

const char *const kDynLatch = "ADDR R8, " BRV_LATCH_COLUMNS;
const char *const kDynLatchChildren = "ADDR R8, CHILD# N, " BRV_LATCH_COLUMNS;
const char *const kDynLatchName = "LATCH# N, NAME V64, DISPLAY_NAME V64, HASH N, TYPE V7, CON_ID N";
const char *const kDynLatchHolder = "PID N, SID N, LADDR R8, NAME V64, GETS N, CON_ID N";
const char *const kDynLatchMisses =
    "PARENT_NAME V50, WHERE V80, NWFAIL_COUNT N, SLEEP_COUNT N, WTR_SLP_COUNT N, LONGHOLD_COUNT N, "
    "LOCATION V80, CON_ID N";

#undef BRV_LATCH_COLUMNS

// The per-operation figures Oracle keeps with STATISTICS_LEVEL = ALL (or the
// GATHER_PLAN_STATISTICS hint).
#define BRV_PLAN_STATISTICS                                                                         \
    "EXECUTIONS N, LAST_STARTS N, STARTS N, LAST_OUTPUT_ROWS N, OUTPUT_ROWS N, "                    \
    "LAST_CR_BUFFER_GETS N, CR_BUFFER_GETS N, LAST_CU_BUFFER_GETS N, CU_BUFFER_GETS N, "            \
    "LAST_DISK_READS N, DISK_READS N, LAST_DISK_WRITES N, DISK_WRITES N, LAST_ELAPSED_TIME N, "     \
    "ELAPSED_TIME N, POLICY V10, ESTIMATED_OPTIMAL_SIZE N, ESTIMATED_ONEPASS_SIZE N, "              \
    "LAST_MEMORY_USED N, LAST_EXECUTION V10, LAST_DEGREE N, TOTAL_EXECUTIONS N, "                  \
    "OPTIMAL_EXECUTIONS N, ONEPASS_EXECUTIONS N, MULTIPASSES_EXECUTIONS N, ACTIVE_TIME N, "        \
    "MAX_TEMPSEG_SIZE N, LAST_TEMPSEG_SIZE N, CON_ID N"

const char *const kDynSqlPlanStatistics =
    "ADDRESS R8, HASH_VALUE N, SQL_ID V13, PLAN_HASH_VALUE N, CHILD_ADDRESS R8, CHILD_NUMBER N, "
    "OPERATION_ID N, " BRV_PLAN_STATISTICS;
const char *const kDynSqlPlanStatisticsAll =
    "ADDRESS R8, HASH_VALUE N, SQL_ID V13, PLAN_HASH_VALUE N, FULL_PLAN_HASH_VALUE N, "
    "CHILD_ADDRESS R8, CHILD_NUMBER N, TIMESTAMP D, OPERATION V30, OPTIONS V30, OBJECT_NODE V40, "
    "OBJECT# N, OBJECT_OWNER V128, OBJECT_NAME V128, OBJECT_ALIAS V261, OBJECT_TYPE V20, "
    "OPTIMIZER V20, ID N, PARENT_ID N, DEPTH N, POSITION N, SEARCH_COLUMNS N, COST N, "
    "CARDINALITY N, BYTES N, OTHER_TAG V35, PARTITION_START V64, PARTITION_STOP V64, "
    "PARTITION_ID N, OTHER V4000, DISTRIBUTION V20, CPU_COST N, IO_COST N, TEMP_SPACE N, "
    "ACCESS_PREDICATES V4000, FILTER_PREDICATES V4000, PROJECTION V4000, TIME N, "
    "QBLOCK_NAME V128, REMARKS V4000, OTHER_XML C, " BRV_PLAN_STATISTICS;

#undef BRV_PLAN_STATISTICS

// Why a cursor got another child: one Y/N column per reason.
const char *const kSharedCursorReasons[] = {
    "UNBOUND_CURSOR", "SQL_TYPE_MISMATCH", "OPTIMIZER_MISMATCH", "OUTLINE_MISMATCH", "STATS_ROW_MISMATCH",
    "LITERAL_MISMATCH", "FORCE_HARD_PARSE", "EXPLAIN_PLAN_CURSOR", "BUFFERED_DML_MISMATCH", "PDML_ENV_MISMATCH",
    "INST_DRTLD_MISMATCH", "SLAVE_QC_MISMATCH", "TYPECHECK_MISMATCH", "AUTH_CHECK_MISMATCH", "BIND_MISMATCH",
    "DESCRIBE_MISMATCH", "LANGUAGE_MISMATCH", "TRANSLATION_MISMATCH", "BIND_EQUIV_FAILURE", "INSUFF_PRIVS",
    "INSUFF_PRIVS_REM", "REMOTE_TRANS_MISMATCH", "LOGMINER_SESSION_MISMATCH", "INCOMP_LTRL_MISMATCH",
    "OVERLAP_TIME_MISMATCH", "EDITION_MISMATCH", "MV_QUERY_GEN_MISMATCH", "USER_BIND_PEEK_MISMATCH",
    "TYPCHK_DEP_MISMATCH", "NO_TRIGGER_MISMATCH", "FLASHBACK_CURSOR", "ANYDATA_TRANSFORMATION",
    "PDDL_ENV_MISMATCH", "TOP_LEVEL_RPI_CURSOR", "DIFFERENT_LONG_LENGTH", "LOGICAL_STANDBY_APPLY",
    "DIFF_CALL_DURN", "BIND_UACS_DIFF", "PLSQL_CMP_SWITCHS_DIFF", "CURSOR_PARTS_MISMATCH",
    "STB_OBJECT_MISMATCH", "CROSSEDITION_TRIGGER_MISMATCH", "PQ_SLAVE_MISMATCH", "TOP_LEVEL_DDL_MISMATCH",
    "MULTI_PX_MISMATCH", "BIND_PEEKED_PQ_MISMATCH", "MV_REWRITE_MISMATCH", "ROLL_INVALID_MISMATCH",
    "OPTIMIZER_MODE_MISMATCH", "PX_MISMATCH", "MV_STALEOBJ_MISMATCH", "FLASHBACK_TABLE_MISMATCH",
    "LITREP_COMP_MISMATCH", "PLSQL_DEBUG", "LOAD_OPTIMIZER_STATS", "ACL_MISMATCH", "FLASHBACK_ARCHIVE_MISMATCH",
    "LOCK_USER_SCHEMA_FAILED", "REMOTE_MAPPING_MISMATCH", "LOAD_RUNTIME_HEAP_FAILED", "HASH_MATCH_FAILED",
    "PURGED_CURSOR", "BIND_LENGTH_UPGRADEABLE", "USE_FEEDBACK_STATS"};

QByteArray SharedCursorSpec()
{
    QByteArray spec = "SQL_ID V13, ADDRESS R8, CHILD_ADDRESS R8, CHILD_NUMBER N";
    for (const char *reason : kSharedCursorReasons) {
        spec += ", ";
        spec += reason;
        spec += " V1";
    }
    spec += ", REASON C, CON_ID N";
    return spec;
}

const char *const kDynUndoStat =
    "BEGIN_TIME D, END_TIME D, UNDOTSN N, UNDOBLKS N, TXNCOUNT N, MAXQUERYLEN N, MAXQUERYID V13, "
    "MAXCONCURRENCY N, UNXPSTEALCNT N, UNXPBLKRELCNT N, UNXPBLKREUCNT N, EXPSTEALCNT N, "
    "EXPBLKRELCNT N, EXPBLKREUCNT N, SSOLDERRCNT N, NOSPACEERRCNT N, ACTIVEBLKS N, "
    "UNEXPIREDBLKS N, EXPIREDBLKS N, TUNED_UNDORETENTION N, CON_ID N";

const char *const kDynWaitStat = "CLASS V18, COUNT N, TIME N, CON_ID N";

const char *const kDynPdbs =
    "CON_ID N, DBID N, CON_UID N, GUID R16, NAME V128, OPEN_MODE V10, RESTRICTED V3, OPEN_TIME Z, "
    "CREATE_SCN N, TOTAL_SIZE N, BLOCK_SIZE N, RECOVERY_STATUS V8, SNAPSHOT_PARENT_CON_ID N, "
    "APPLICATION_ROOT V3, APPLICATION_PDB V3, APPLICATION_SEED V3, APPLICATION_ROOT_CON_ID N, "
    "APPLICATION_ROOT_CLONE V3, PROXY_PDB V3, LOCAL_UNDO N, UNDO_SCN N, UNDO_TIMESTAMP D, "
    "CREATION_TIME D, DIAGNOSTICS_SIZE N, PDB_COUNT N, AUDIT_FILES_SIZE N, MAX_SIZE N, "
    "MAX_DIAGNOSTICS_SIZE N, MAX_AUDIT_SIZE N, LAST_CHANGED_BY V32, TEMPLATE V3, TENANT_ID V256, "
    "UPGRADE_LEVEL N, GUID_BASE64 V30";

const char *const kDynSqlMonitor =
    "KEY N, REPORT_ID N, STATUS V19, USER# N, USERNAME V128, MODULE V64, ACTION V64, "
    "SERVICE_NAME V64, CLIENT_IDENTIFIER V64, CLIENT_INFO V64, PROGRAM V48, "
    "PLSQL_ENTRY_OBJECT_ID N, PLSQL_ENTRY_SUBPROGRAM_ID N, PLSQL_OBJECT_ID N, "
    "PLSQL_SUBPROGRAM_ID N, FIRST_REFRESH_TIME D, LAST_REFRESH_TIME D, REFRESH_COUNT N, SID N, "
    "PROCESS_NAME V5, SQL_ID V13, SQL_TEXT V2000, IS_FULL_SQLTEXT V1, SQL_EXEC_START D, "
    "SQL_EXEC_ID N, SQL_PLAN_HASH_VALUE N, SQL_FULL_PLAN_HASH_VALUE N, EXACT_MATCHING_SIGNATURE N, "
    "FORCE_MATCHING_SIGNATURE N, SQL_CHILD_ADDRESS R8, SESSION_SERIAL# N, PX_IS_CROSS_INSTANCE V1, "
    "PX_MAXDOP N, PX_MAXDOP_INSTANCES N, PX_SERVERS_REQUESTED N, PX_SERVERS_ALLOCATED N, "
    "PX_SERVER# N, PX_SERVER_GROUP N, PX_SERVER_SET N, PX_QCINST_ID N, PX_QCSID N, "
    "ERROR_NUMBER V40, ERROR_FACILITY V4, ERROR_MESSAGE V256, BINDS_XML C, OTHER_XML C, "
    "ELAPSED_TIME N, QUEUING_TIME N, CPU_TIME N, FETCHES N, BUFFER_GETS N, DISK_READS N, "
    "DIRECT_WRITES N, IO_INTERCONNECT_BYTES N, PHYSICAL_READ_REQUESTS N, PHYSICAL_READ_BYTES N, "
    "PHYSICAL_WRITE_REQUESTS N, PHYSICAL_WRITE_BYTES N, APPLICATION_WAIT_TIME N, "
    "CONCURRENCY_WAIT_TIME N, CLUSTER_WAIT_TIME N, USER_IO_WAIT_TIME N, PLSQL_EXEC_TIME N, "
    "JAVA_EXEC_TIME N, RM_LAST_ACTION V48, RM_LAST_ACTION_REASON V128, RM_LAST_ACTION_TIME D, "
    "RM_CONSUMER_GROUP V128, IS_ADAPTIVE_PLAN V1, IS_FINAL_PLAN V1, IN_DBOP_NAME V30, "
    "IN_DBOP_EXEC_ID N, IO_CELL_UNCOMPRESSED_BYTES N, IO_CELL_OFFLOAD_ELIGIBLE_BYTES N, "
    "IO_CELL_OFFLOAD_RETURNED_BYTES N, DBOP_NAME V30, DBOP_EXEC_ID N, CON_ID N, CON_NAME V128";

const char *const kDbaLockInternal =
    "SESSION_ID N, LOCK_TYPE V56, MODE_HELD V40, MODE_REQUESTED V40, LOCK_ID1 V1130, LOCK_ID2 V40";

// A statement is monitored once it has run this long (or at once with the MONITOR hint, which
// the engine does not read).
constexpr long long kMonitorAfterMs = 5000;

// The block classes of V$WAITSTAT, in Oracle's order. The engine has no buffer cache whose
// blocks sessions wait for, so every class counts no waits.
const char *const kWaitStatClasses[] = {
    "data block",       "sort block",      "save undo block",  "segment header",    "save undo header",
    "free list",        "extent map",      "1st level bmb",    "2nd level bmb",     "3rd level bmb",
    "bitmap block",     "bitmap index block", "file header block", "unused",         "system undo header",
    "system undo block", "undo header",    "undo block"};

void WaitStatRows(const TDynContext &, TDynRows &rows)
{
    for (const char *cls : kWaitStatClasses) {
        rows.Add()("CLASS", QString::fromLatin1(cls))("COUNT", 0)("TIME", 0)("CON_ID", 0);
    }
}

// Every cursor of the shared pool has one child, which never mismatched another.
void SharedCursorRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const quint64 address = DynSqlAddress(e.HashValue);
        auto r = rows.Add();
        r("SQL_ID", e.SqlId)("ADDRESS", DynRaw(address))("CHILD_ADDRESS", DynRaw(address + 8))("CHILD_NUMBER", 0);
        for (const char *reason : kSharedCursorReasons) {
            r(reason, QStringLiteral("N"));
        }
        r("CON_ID", 0);
    }
}

// The plan lines of V$SQL_PLAN; their execution statistics are not gathered (as in Oracle with
// STATISTICS_LEVEL = TYPICAL), so those columns are NULL.
void SqlPlanStatisticsAllRows(const TDynContext &c, TDynRows &rows)
{
    DynSqlPlanRows(c, rows);
}

// One interval, from startup to now: the transactions begun since startup and the longest
// statement run so far. The engine keeps no undo segments, so the block counts are 0.
void UndoStatRows(const TDynContext &c, TDynRows &rows)
{
    const long long transactions = c.Db.Dyn.Transactions();
    long long longestMicro = 0;
    QString longestId;
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const long long perRun = e.Executions > 0 ? e.ElapsedMicro / e.Executions : 0;
        if (perRun > longestMicro) {
            longestMicro = perRun;
            longestId = e.SqlId;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    auto r = rows.Add();
    r("BEGIN_TIME", c.Db.Dyn.StartupTime())("END_TIME", now)("UNDOTSN", 2)("UNDOBLKS", 0)("TXNCOUNT", transactions);
    r("MAXQUERYLEN", longestMicro / 1000000)("MAXQUERYID", longestId.isEmpty() ? QVariant() : QVariant(longestId));
    // one writer at a time: at most one transaction runs at once
    r("MAXCONCURRENCY", transactions > 0 ? 1 : 0);
    for (const char *zero : {"UNXPSTEALCNT", "UNXPBLKRELCNT", "UNXPBLKREUCNT", "EXPSTEALCNT", "EXPBLKRELCNT",
                             "EXPBLKREUCNT", "SSOLDERRCNT", "NOSPACEERRCNT", "ACTIVEBLKS", "UNEXPIREDBLKS", "EXPIREDBLKS"}) {
        r(zero, 0);
    }
    r("TUNED_UNDORETENTION", 900)("CON_ID", 0);
}

// Statements running for five seconds or more, as they run; the engine keeps no record of
// monitored statements that ended.
void SqlMonitorRows(const TDynContext &c, TDynRows &rows)
{
    const long long now = QDateTime::currentMSecsSinceEpoch();
    std::map<QString, QString> texts;
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        texts[e.SqlId] = e.Text;
    }
    for (const TDynSnap &s : c.Sessions()) {
        if (!s.Active || s.SqlId.isEmpty() || s.SqlExecStartMs == 0 || now - s.SqlExecStartMs < kMonitorAfterMs) {
            continue;
        }
        const QString text = texts[s.SqlId];
        auto r = rows.Add();
        r("KEY", (long long)s.Sid << 32 | 16777216LL)("STATUS", QStringLiteral("EXECUTING"))("USER#", s.UserId);
        r("USERNAME", s.User)("MODULE", s.Module)("ACTION", s.Action)("SERVICE_NAME", QStringLiteral("SYS$USERS"));
        r("CLIENT_IDENTIFIER", s.ClientIdentifier)("CLIENT_INFO", s.ClientInfo)("PROGRAM", QStringLiteral("brenvo"));
        r("FIRST_REFRESH_TIME", DynTime(s.SqlExecStartMs))("LAST_REFRESH_TIME", DynTime(now));
        r("REFRESH_COUNT", (now - s.SqlExecStartMs) / 1000)("SID", s.Sid)("PROCESS_NAME", QStringLiteral("ora"));
        r("SQL_ID", s.SqlId)("SQL_TEXT", text.left(2000))("IS_FULL_SQLTEXT", text.size() <= 2000 ? QStringLiteral("Y")
                                                                                                : QStringLiteral("N"));
        r("SQL_EXEC_START", DynTime(s.SqlExecStartMs))("SQL_EXEC_ID", 16777216)("SESSION_SERIAL#", s.Serial);
        r("SQL_CHILD_ADDRESS", DynRaw(DynSqlAddress(s.SqlHash) + 8))("PX_IS_CROSS_INSTANCE", QStringLiteral("N"));
        r("ELAPSED_TIME", (now - s.SqlExecStartMs) * 1000)("QUEUING_TIME", 0)("CON_ID", 0);
        r("IS_ADAPTIVE_PLAN", QStringLiteral("N"))("IS_FINAL_PLAN", QStringLiteral("Y"));
    }
}

// DBA_LOCK_INTERNAL: the locks of V$LOCK in words.
void LockInternalRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynViewDef> &defs = DynViewDefs();
    const auto lockDef = std::find_if(defs.begin(), defs.end(), [](const TDynViewDef &d) { return qstrcmp(d.Name, "LOCK") == 0; });
    if (lockDef == defs.end()) {
        return;
    }
    TDynRows locks(*lockDef);
    DynLockRows(c, locks);
    const auto mode = [](const TDynValue &value) {
        static const char *const names[] = {"None", "Null", "Row-S (SS)", "Row-X (SX)", "Share", "S/Row-X (SSX)", "Exclusive"};
        const QVariant m = value.ToVariant();
        const int n = m.toInt();
        return n >= 0 && n <= 6 ? QString::fromLatin1(names[n]) : m.toString();
    };
    const auto type = [](const QString &t) {
        return t == QLatin1String("TX") ? QStringLiteral("Transaction")
               : t == QLatin1String("TM") ? QStringLiteral("DML")
               : t == QLatin1String("AE") ? QStringLiteral("Edition Lock")
                                          : t;
    };
    const int sid = lockDef->IndexOf(QStringLiteral("SID"));
    const int kind = lockDef->IndexOf(QStringLiteral("TYPE"));
    const int held = lockDef->IndexOf(QStringLiteral("LMODE"));
    const int request = lockDef->IndexOf(QStringLiteral("REQUEST"));
    const int id1 = lockDef->IndexOf(QStringLiteral("ID1"));
    const int id2 = lockDef->IndexOf(QStringLiteral("ID2"));
    for (const TDynRow &l : locks.Take()) {
        rows.Add()("SESSION_ID", l[size_t(sid)])("LOCK_TYPE", type(l[size_t(kind)].ToVariant().toString()))("MODE_HELD", mode(l[size_t(held)]))(
            "MODE_REQUESTED", mode(l[size_t(request)]))("LOCK_ID1", l[size_t(id1)].ToVariant().toString())("LOCK_ID2", l[size_t(id2)].ToVariant().toString());
    }
}

const char *const kDynRestorePoint =
    "SCN N, DATABASE_INCARNATION# N, GUARANTEE_FLASHBACK_DATABASE V3, STORAGE_SIZE N, TIME T, "
    "RESTORE_POINT_TIME T, PRESERVED V3, NAME V128, PDB_RESTORE_POINT V3, CLEAN_PDB_RESTORE_POINT V3, "
    "PDB_INCARNATION# N, REPLICATED V3, CON_ID N";

// V$RESTORE_POINT: the restore points CREATE RESTORE POINT recorded (nothing is kept for going
// back to them: STORAGE_SIZE is 0).
void RestorePointRows(const TDynContext &c, TDynRows &rows)
{
    TSqlStmt q(c.Self.Conn, QStringLiteral("SELECT name, scn, time, restore_point_time, guarantee, preserved, clean "
                                           "FROM brv_restore_points ORDER BY scn, name"));
    while (q.Step()) {
        rows.Add()("NAME", q.Text(0))("SCN", q.Int(1))("TIME", q.Text(2))("RESTORE_POINT_TIME", q.Value(3))(
            "GUARANTEE_FLASHBACK_DATABASE", q.Text(4))("PRESERVED", q.Text(5))("DATABASE_INCARNATION#", 2)("STORAGE_SIZE", 0)(
            "PDB_RESTORE_POINT", QStringLiteral("NO"))("CLEAN_PDB_RESTORE_POINT", q.Text(6))("PDB_INCARNATION#", 0)(
            "REPLICATED", QStringLiteral("NO"))("CON_ID", 0);
    }
}

} // namespace

std::vector<TDynViewDef> DynTuningViewDefs()
{
    static const QByteArray sharedCursor = SharedCursorSpec();
    return {
        // the engine has no latches: SQLite's locks and the engine's mutexes keep no counts
        {"LATCH", kDynLatch, DynNoRows},
        {"LATCH_PARENT", kDynLatch, DynNoRows},
        {"LATCH_CHILDREN", kDynLatchChildren, DynNoRows},
        {"LATCHNAME", kDynLatchName, DynNoRows},
        {"LATCHHOLDER", kDynLatchHolder, DynNoRows},
        {"LATCH_MISSES", kDynLatchMisses, DynNoRows},
        // execution statistics per plan line are not gathered (STATISTICS_LEVEL = TYPICAL)
        {"SQL_PLAN_STATISTICS", kDynSqlPlanStatistics, DynNoRows},
        {"SQL_PLAN_STATISTICS_ALL", kDynSqlPlanStatisticsAll, SqlPlanStatisticsAllRows},
        {"SQL_SHARED_CURSOR", sharedCursor.constData(), SharedCursorRows},
        {"UNDOSTAT", kDynUndoStat, UndoStatRows},
        {"WAITSTAT", kDynWaitStat, WaitStatRows},
        // not a container database (V$DATABASE.CDB is NO): no pluggable databases
        {"PDBS", kDynPdbs, DynNoRows},
        {"SQL_MONITOR", kDynSqlMonitor, SqlMonitorRows},
        {"RESTORE_POINT", kDynRestorePoint, RestorePointRows},
        {"DICT_LOCK_INTERNAL", kDbaLockInternal, LockInternalRows, false, "DBA_LOCK_INTERNAL"},
    };
}

} // namespace engine
