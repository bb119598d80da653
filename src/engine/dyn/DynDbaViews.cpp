// The dynamic views DBA scripts of the trade read beside the session and tuning views: the list
// of fixed views, the timer and time model, metrics, process memory, the library cache, waits,
// enqueues and lock types, hints, trace files, and the views of features the engine does not
// have (parallel execution, In-Memory, ASM, replication). Each has Oracle 19c's columns. Rows
// come from the engine's own figures; a constant list is Oracle's; a view of something the engine
// never does or never measures has no rows rather than made-up ones.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SqlTrace.h"
#include "engine/types/OraDateTime.h"
#include "engine/storage/SqliteUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace engine
{

namespace
{

const char *const kFixedTable = "NAME V128, OBJECT_ID N, TYPE V5, TABLE_NUM N, CON_ID N";
const char *const kTimer = "HSECS N, CON_ID N";
const char *const kSysTimeModel = "STAT_ID N, STAT_NAME V64, VALUE N, CON_ID N";
const char *const kSessTimeModel = "SID N, STAT_ID N, STAT_NAME V64, VALUE N, CON_ID N";
const char *const kEventHistogram =
    "EVENT# N, EVENT V64, WAIT_TIME_MILLI N, WAIT_COUNT N, LAST_UPDATE_TIME V64, CON_ID N";
const char *const kMetricName =
    "GROUP_ID N, GROUP_NAME V64, METRIC_ID N, METRIC_NAME V64, METRIC_UNIT V64, CON_ID N";
const char *const kMetricGroup = "GROUP_ID N, NAME V64, INTERVAL_SIZE N, MAX_INTERVAL N, CON_ID N";
const char *const kSysMetric = "BEGIN_TIME D, END_TIME D, INTSIZE_CSEC N, GROUP_ID N, METRIC_ID N, "
                               "METRIC_NAME V64, VALUE N, METRIC_UNIT V64, CON_ID N";
const char *const kClientStats =
    "CLIENT_IDENTIFIER V64, STAT_ID N, STAT_NAME V64, VALUE N, CON_ID N";
const char *const kServModActStats = "AGGREGATION_TYPE V21, SERVICE_NAME V64, MODULE V65, ACTION V65, "
                                     "STAT_ID N, STAT_NAME V64, VALUE N, CON_ID N";
const char *const kEnabledAggregations =
    "AGGREGATION_TYPE V21, PRIMARY_ID V64, QUALIFIER_ID1 V48, QUALIFIER_ID2 V32";
const char *const kEnabledTraces = "TRACE_TYPE V21, PRIMARY_ID V64, QUALIFIER_ID1 V64, QUALIFIER_ID2 V64, "
                                   "WAITS V5, BINDS V5, PLAN_STATS V10, INSTANCE_NAME V16";
const char *const kProcessMemory =
    "PID N, SERIAL# N, CATEGORY V15, ALLOCATED N, USED N, MAX_ALLOCATED N, CON_ID N";
const char *const kDbObjectCache =
    "OWNER V64, NAME V1000, DB_LINK V64, NAMESPACE V64, TYPE V64, SHARABLE_MEM N, LOADS N, "
    "EXECUTIONS N, LOCKS N, PINS N, KEPT V3, CHILD_LATCH N, INVALIDATIONS N, HASH_VALUE N, "
    "LOCK_MODE V9, PIN_MODE V9, STATUS V19, TIMESTAMP V19, PREVIOUS_TIMESTAMP V19, LOCKED_TOTAL N, "
    "PINNED_TOTAL N, PROPERTY V80, FULL_HASH_VALUE V32, CON_ID N";
const char *const kSchedulerRunningJobs = "SESSION_ID N, SESSION_SERIAL_NUM N, JOB_ID N, PADDR R8, "
                                          "OS_PROCESS_ID V12, SESSION_STAT_CPU N, CON_ID N";
const char *const kRowcacheParent =
    "INDX N, HASH N, ADDRESS R8, CACHE# N, CACHE_NAME V64, EXISTENT V1, LOCK_MODE N, "
    "LOCK_REQUEST N, TXN R8, SADDR R8, INST_LOCK_REQUEST N, INST_LOCK_RELEASE N, "
    "INST_LOCK_TYPE V2, INST_LOCK_ID1 R4, INST_LOCK_ID2 R4, KEY R100, CON_ID N";
const char *const kSqlSharedMemory =
    "SQL_TEXT V1000, SQL_FULLTEXT C, HASH_VALUE N, SQL_ID V13, HEAP_DESC R8, STRUCTURE V64, "
    "FUNCTION V64, CHUNK_COM V16, CHUNK_PTR R8, CHUNK_SIZE N, ALLOC_CLASS V8, CHUNK_TYPE N, "
    "SUBHEAP_DESC R8, CON_ID N";
const char *const kSqlWorkareaActive =
    "SQL_HASH_VALUE N, SQL_ID V13, SQL_EXEC_START D, SQL_EXEC_ID N, WORKAREA_ADDRESS R8, "
    "OPERATION_TYPE V160, OPERATION_ID N, POLICY V24, SID N, QCINST_ID N, QCSID N, ACTIVE_TIME N, "
    "WORK_AREA_SIZE N, EXPECTED_SIZE N, ACTUAL_MEM_USED N, MAX_MEM_USED N, NUMBER_PASSES N, "
    "TEMPSEG_SIZE N, TABLESPACE V30, SEGRFNO# N, SEGBLK# N, CON_ID N";
const char *const kTempsegUsage =
    "USERNAME V128, USER V128, SESSION_ADDR R8, SESSION_NUM N, SQLADDR R8, SQLHASH N, SQL_ID V13, "
    "TABLESPACE V30, CONTENTS V9, SEGTYPE V9, SEGFILE# N, SEGBLK# N, EXTENTS N, BLOCKS N, "
    "SEGRFNO# N, TS# N, CON_ID N, SQL_ID_TEMPSEG V13";
const char *const kSessionWaitHistory =
    "SID N, SEQ# N, EVENT# N, EVENT V64, P1TEXT V64, P1 N, P2TEXT V64, P2 N, P3TEXT V64, P3 N, "
    "WAIT_TIME N, WAIT_TIME_MICRO N, TIME_SINCE_LAST_WAIT_MICRO N, CON_ID N";
const char *const kEnqueueStat = "INST_ID N, EQ_TYPE V2, TOTAL_REQ# N, TOTAL_WAIT# N, SUCC_REQ# N, "
                                 "FAILED_REQ# N, CUM_WAIT_TIME N, CON_ID N";
const char *const kLockType = "TYPE V64, NAME V64, ID1_TAG V64, ID2_TAG V64, IS_USER V3, "
                              "IS_RECYCLE V3, DESCRIPTION V4000, CON_ID N";
const char *const kMutexSleepHistory =
    "MUTEX_IDENTIFIER N, SLEEP_TIMESTAMP T6, MUTEX_TYPE V32, GETS N, SLEEPS N, "
    "REQUESTING_SESSION N, BLOCKING_SESSION N, LOCATION V40, MUTEX_VALUE R8, P1 N, P1RAW R8, P2 N, "
    "P3 N, P4 N, P5 V64, CON_ID N";
const char *const kSqlHint = "NAME V64, SQL_FEATURE V64, CLASS V64, INVERSE V64, TARGET_LEVEL N, "
                             "PROPERTY N, VERSION V25, VERSION_OUTLINE V25, CON_ID N";
const char *const kDiagTraceFile =
    "ADR_HOME V444, TRACE_FILENAME V68, CHANGE_TIME Z, MODIFY_TIME Z, CON_ID N";
const char *const kPxSession = "SADDR R8, SID N, SERIAL# N, QCSID N, QCSERIAL# N, QCINST_ID N, "
                               "SERVER_GROUP N, SERVER_SET N, SERVER# N, DEGREE N, REQ_DEGREE N, "
                               "CON_ID N";
const char *const kPxProcess =
    "SERVER_NAME V4, STATUS V9, PID N, SPID V24, SID N, SERIAL# N, IS_GV V5, CON_ID N";
const char *const kPqTqStat = "DFO_NUMBER N, TQ_ID N, SERVER_TYPE V10, NUM_ROWS N, BYTES N, "
                              "OPEN_TIME N, AVG_LATENCY N, WAITS N, TIMEOUTS N, PROCESS V10, "
                              "INSTANCE N, CON_ID N";
const char *const kSqlJoinFilter = "QC_SESSION_ID N, QC_INSTANCE_ID N, SQL_PLAN_HASH_VALUE N, "
                                   "LENGTH N, BITS_SET N, FILTERED N, PROBED N, ACTIVE N, CON_ID N";
const char *const kInmemoryArea =
    "POOL V26, ALLOC_BYTES N, USED_BYTES N, POPULATE_STATUS V26, CON_ID N";
const char *const kAsmDiskgroup =
    "GROUP_NUMBER N, NAME V30, SECTOR_SIZE N, LOGICAL_SECTOR_SIZE N, BLOCK_SIZE N, "
    "ALLOCATION_UNIT_SIZE N, STATE V11, TYPE V6, TOTAL_MB N, FREE_MB N, HOT_USED_MB N, "
    "COLD_USED_MB N, REQUIRED_MIRROR_FREE_MB N, USABLE_FILE_MB N, OFFLINE_DISKS N, "
    "COMPATIBILITY V60, DATABASE_COMPATIBILITY V60, VOTING_FILES V1, CON_ID N";
const char *const kDbaRepObject =
    "SNAME V128, ONAME V128, TYPE V16, STATUS V10, GENERATION_STATUS V9, ID N, "
    "OBJECT_COMMENT V80, GNAME V128, MIN_COMMUNICATION V1, REPLICATION_TRIGGER_EXISTS V1, "
    "INTERNAL_PACKAGE_EXISTS V1, GROUP_OWNER V128, NESTED_TABLE V1";

// The traditional audit trail (AUDIT_TRAIL = DB): every record, those of schema objects, and
// those of logons and logoffs.
const char *const kDbaAuditTrail =
    "OS_USERNAME V255, USERNAME V128, USERHOST V128, TERMINAL V255, TIMESTAMP D, OWNER V128, OBJ_NAME V128, "
    "ACTION N, ACTION_NAME V28, NEW_OWNER V128, NEW_NAME V128, OBJ_PRIVILEGE V16, SYS_PRIVILEGE V40, "
    "ADMIN_OPTION V1, GRANTEE V128, AUDIT_OPTION V40, SES_ACTIONS V19, LOGOFF_TIME D, LOGOFF_LREAD N, "
    "LOGOFF_PREAD N, LOGOFF_LWRITE N, LOGOFF_DLOCK V40, COMMENT_TEXT V4000, SESSIONID N, ENTRYID N, "
    "STATEMENTID N, RETURNCODE N, PRIV_USED V40, CLIENT_ID V128, ECONTEXT_ID V64, SESSION_CPU N, "
    "EXTENDED_TIMESTAMP Z6, PROXY_SESSIONID N, GLOBAL_UID V32, INSTANCE_NUMBER N, OS_PROCESS V16, "
    "TRANSACTIONID R8, SCN N, SQL_BIND W2000, SQL_TEXT W2000, OBJ_EDITION_NAME V128, DBID N, RLS_INFO C, "
    "CURRENT_USER V128";
const char *const kDbaAuditObject =
    "OS_USERNAME V255, USERNAME V128, USERHOST V128, TERMINAL V255, TIMESTAMP D, OWNER V128, OBJ_NAME V128, "
    "ACTION_NAME V28, NEW_OWNER V128, NEW_NAME V128, SES_ACTIONS V19, COMMENT_TEXT V4000, SESSIONID N, "
    "ENTRYID N, STATEMENTID N, RETURNCODE N, PRIV_USED V40, CLIENT_ID V128, ECONTEXT_ID V64, SESSION_CPU N, "
    "EXTENDED_TIMESTAMP Z6, PROXY_SESSIONID N, GLOBAL_UID V32, INSTANCE_NUMBER N, OS_PROCESS V16, "
    "TRANSACTIONID R8, SCN N, SQL_BIND W2000, SQL_TEXT W2000, OBJ_EDITION_NAME V128";
const char *const kDbaAuditSession =
    "OS_USERNAME V255, USERNAME V128, USERHOST V128, TERMINAL V255, TIMESTAMP D, ACTION_NAME V28, "
    "LOGOFF_TIME D, LOGOFF_LREAD N, LOGOFF_PREAD N, LOGOFF_LWRITE N, LOGOFF_DLOCK V40, SESSIONID N, "
    "RETURNCODE N, CLIENT_ID V128, SESSION_CPU N, EXTENDED_TIMESTAMP Z6, PROXY_SESSIONID N, GLOBAL_UID V32, "
    "INSTANCE_NUMBER N, OS_PROCESS V16";

// The actions of DBA_AUDIT_OBJECT: statements on schema objects, as Oracle's view selects them.
bool AuditObjectAction(long long a)
{
    return (a >= 1 && a <= 16) || (a >= 19 && a <= 29) || (a >= 32 && a <= 41) || a == 43 ||
           (a >= 51 && a <= 99) || a == 103 || (a >= 110 && a <= 113) || (a >= 116 && a <= 121) ||
           (a >= 123 && a <= 128) || (a >= 160 && a <= 162);
}

enum TAuditView { avTrail, avObject, avSession };

template <TAuditView View> void AuditRows(const TDynContext &c, TDynRows &rows)
{
    TSqlStmt read(c.Self.Conn, QStringLiteral(
        "SELECT os_username, username, userhost, terminal, ts, obj_owner, obj_name, action, audit_option, "
        "logoff_time, sessionid, entryid, statementid, returncode, priv_used, client_id, ext_ts, os_process, action_name "
        "FROM brv_aud ORDER BY entryid"));
    while (read.Step()) {
        const long long action = read.Int(7);
        const bool session = action >= 100 && action <= 102;
        if ((View == avSession && !session) || (View == avObject && !AuditObjectAction(action))) {
            continue;
        }
        auto r = rows.Add();
        r("OS_USERNAME", read.Text(0))("USERNAME", read.Text(1))("USERHOST", read.Text(2))("TERMINAL", read.Text(3));
        r("TIMESTAMP", read.Text(4))("ACTION_NAME", read.Text(18))("SESSIONID", read.Int(10));
        r("RETURNCODE", read.Int(13))("CLIENT_ID", read.Text(15))("EXTENDED_TIMESTAMP", read.Text(16));
        r("INSTANCE_NUMBER", 1)("OS_PROCESS", read.Text(17));
        if (View == avSession || View == avTrail) {
            r("LOGOFF_TIME", read.Text(9));
        }
        if (View == avObject || View == avTrail) {
            r("OWNER", read.Text(5))("OBJ_NAME", read.Text(6))("ENTRYID", read.Int(11))("STATEMENTID", read.Int(12));
            r("PRIV_USED", read.Text(14));
        }
        if (View == avTrail) {
            r("ACTION", action)("AUDIT_OPTION", read.Text(8))("CURRENT_USER", read.Text(1));
        }
    }
}

// The first object id of the fixed views, as Oracle numbers them; the TABLE_NUM of a view.
constexpr long long kFixedObjectBase = 4294950912LL;
constexpr long long kFixedViewTableNum = 65537;

void FixedTableRows(const TDynContext &, TDynRows &rows)
{
    const std::vector<TDynViewDef> &defs = DynViewDefs();
    long long id = kFixedObjectBase;
    for (const TDynViewDef &def : defs) {
        if (def.PublicView != nullptr) {
            continue; // a dictionary view of the session's settings, not a fixed view
        }
        const QString name = QString::fromLatin1(def.Name);
        rows.Add()("NAME", QStringLiteral("V$") + name)("OBJECT_ID", id++)("TYPE", QStringLiteral("VIEW"))(
            "TABLE_NUM", kFixedViewTableNum)("CON_ID", 0);
        if (def.Global) {
            rows.Add()("NAME", QStringLiteral("GV$") + name)("OBJECT_ID", id++)("TYPE", QStringLiteral("VIEW"))(
                "TABLE_NUM", kFixedViewTableNum)("CON_ID", 0);
        }
    }
}

// Hundredths of a second of a monotonic clock, wrapping at four bytes as Oracle's does.
void TimerRows(const TDynContext &, TDynRows &rows)
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const long long hsecs = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() / 10;
    rows.Add()("HSECS", hsecs % 4294967296LL)("CON_ID", 0);
}

// The time model statistics the engine measures: the time of its calls (DB time) and their CPU;
// within them, the time of parses (hard ones apart), of SQL execution and of PL/SQL, each moment
// counted for the innermost of them that runs (SQL that PL/SQL runs is SQL's, PL/SQL that SQL
// calls is PL/SQL's); and the ones of work it never does, whose time is truly zero.
struct TTimeModelStat {
    const char *Name;
    int Source; // TTimeModelSource
};
enum TTimeModelSource { tmDbTime, tmDbCpu, tmSqlExecute, tmParse, tmHardParse, tmPlsql, tmNever };
constexpr TTimeModelStat kTimeModel[] = {
    {"DB time", tmDbTime},
    {"DB CPU", tmDbCpu},
    {"sql execute elapsed time", tmSqlExecute},
    {"parse time elapsed", tmParse},
    {"hard parse elapsed time", tmHardParse},
    {"PL/SQL execution elapsed time", tmPlsql},
    {"inbound PL/SQL rpc elapsed time", tmNever},
    {"Java execution elapsed time", tmNever},
    {"RMAN cpu time (backup/restore)", tmNever},
    {"OLAP engine elapsed time", tmNever},
    {"OLAP engine CPU time", tmNever},
};

long long TimeModelValue(const TDynSnap &s, int source)
{
    switch (source) {
    case tmDbTime:
        return s.DbTimeMicro;
    case tmDbCpu:
        return s.CpuMicro;
    case tmSqlExecute:
        return s.SqlExecMicro;
    case tmParse:
        return s.ParseMicro;
    case tmHardParse:
        return s.HardParseMicro;
    case tmPlsql:
        return s.PlsqlMicro;
    default:
        return 0;
    }
}

void SysTimeModelRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions(false);
    for (const TTimeModelStat &stat : kTimeModel) {
        long long value = 0;
        for (const TDynSnap &s : sessions) {
            value += TimeModelValue(s, stat.Source);
        }
        const QString name = QString::fromLatin1(stat.Name);
        rows.Add()("STAT_ID", DynEventId(name))("STAT_NAME", name)("VALUE", value)("CON_ID", 0);
    }
}

void SessTimeModelRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions(false)) {
        for (const TTimeModelStat &stat : kTimeModel) {
            const QString name = QString::fromLatin1(stat.Name);
            rows.Add()("SID", s.Sid)("STAT_ID", DynEventId(name))("STAT_NAME", name)(
                "VALUE", TimeModelValue(s, stat.Source))("CON_ID", 0);
        }
    }
}

void SessionWaitHistoryRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        long long seq = 0;
        for (const TDynSnap::TPastWait &w : s.PastWaits) {
            const char *const *names = DynEventParameters(w.Event);
            const auto text = [names](int k) {
                return names != nullptr && *names[k] != 0 ? QVariant(QString::fromLatin1(names[k]))
                                                          : QVariant();
            };
            rows.Add()("SID", s.Sid)("SEQ#", ++seq)("EVENT#", DynEventId(w.Event) % 2000)(
                "EVENT", w.Event)("P1TEXT", text(0))("P1", w.P1)("P2TEXT", text(1))("P2", w.P2)(
                "P3TEXT", text(2))("P3", w.P3)("WAIT_TIME", w.Micro / 10000)(
                "WAIT_TIME_MICRO", w.Micro)("TIME_SINCE_LAST_WAIT_MICRO", w.SinceLastMicro)(
                "CON_ID", 0);
        }
    }
}

void EventHistogramRows(const TDynContext &c, TDynRows &rows)
{
    // a row for each length of wait an event had: WAIT_TIME_MILLI is the bucket's upper bound
    for (const auto &[event, n] : c.Db.Dyn.Events()) {
        for (size_t k = 0; k < n.Buckets.size(); ++k) {
            if (n.Buckets[k] > 0) {
                rows.Add()("EVENT#", DynEventId(event) % 2000)("EVENT", event)("WAIT_TIME_MILLI", 1LL << k)(
                    "WAIT_COUNT", n.Buckets[k])("CON_ID", 0);
            }
        }
    }
}

// The system metrics the engine's counters give, each in the long (group 2, 60 s) and, where
// Oracle has it there too, the short group (3, 15 s), with Oracle's ids, names and units. A
// metric of a figure the engine does not count has no row.
using TDynInterval = TDynRegistry::TMetricInterval;
struct TSysMetric {
    int Id;
    const char *Name;
    const char *Unit;
    bool Short; // also in group 3
    double (*Value)(const TDynInterval &i, double seconds);
};

double Txns(const TDynInterval &i)
{
    return double(i.Stats[dsUserCommits] + i.Stats[dsUserRollbacks]);
}

double PerTxn(const TDynInterval &i, double value)
{
    return value / std::max(1.0, Txns(i));
}

double Percent(double part, double whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

double Centi(long long micro)
{
    return double(micro) / 10000.0;
}

const std::vector<TSysMetric> &SysMetrics()
{
    static const std::vector<TSysMetric> metrics = {
        {2003, "User Transaction Per Sec", "Transactions Per Second", true,
         [](const TDynInterval &i, double s) { return Txns(i) / s; }},
        {2004, "Physical Reads Per Sec", "Reads Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsPhysicalReads]) / s; }},
        {2005, "Physical Reads Per Txn", "Reads Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsPhysicalReads])); }},
        {2006, "Physical Writes Per Sec", "Writes Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsPhysicalWrites]) / s; }},
        {2007, "Physical Writes Per Txn", "Writes Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsPhysicalWrites])); }},
        {2016, "Redo Generated Per Sec", "Bytes Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsRedoSize]) / s; }},
        {2017, "Redo Generated Per Txn", "Bytes Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsRedoSize])); }},
        {2018, "Logons Per Sec", "Logons Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsLogonsCumulative]) / s; }},
        {2019, "Logons Per Txn", "Logons Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsLogonsCumulative])); }},
        {2020, "Open Cursors Per Sec", "Cursors Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsOpenedCursorsCumulative]) / s; }},
        {2021, "Open Cursors Per Txn", "Cursors Per Txn", false,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsOpenedCursorsCumulative])); }},
        {2022, "User Commits Per Sec", "Commits Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsUserCommits]) / s; }},
        {2023, "User Commits Percentage", "% (UserCommit/TotalUserTxn)", false,
         [](const TDynInterval &i, double) { return Percent(double(i.Stats[dsUserCommits]), Txns(i)); }},
        {2024, "User Rollbacks Per Sec", "Rollbacks Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsUserRollbacks]) / s; }},
        {2025, "User Rollbacks Percentage", "% (UserRollback/TotalUserTxn)", false,
         [](const TDynInterval &i, double) { return Percent(double(i.Stats[dsUserRollbacks]), Txns(i)); }},
        {2026, "User Calls Per Sec", "Calls Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsUserCalls]) / s; }},
        {2027, "User Calls Per Txn", "Calls Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsUserCalls])); }},
        {2028, "Recursive Calls Per Sec", "Calls Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsRecursiveCalls]) / s; }},
        {2029, "Recursive Calls Per Txn", "Calls Per Txn", false,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsRecursiveCalls])); }},
        {2030, "Logical Reads Per Sec", "Reads Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsSessionLogicalReads]) / s; }},
        {2031, "Logical Reads Per Txn", "Reads Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsSessionLogicalReads])); }},
        {2044, "Total Parse Count Per Sec", "Parses Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsParseCountTotal]) / s; }},
        {2045, "Total Parse Count Per Txn", "Parses Per Txn", false,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsParseCountTotal])); }},
        {2046, "Hard Parse Count Per Sec", "Parses Per Second", false,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsParseCountHard]) / s; }},
        {2047, "Hard Parse Count Per Txn", "Parses Per Txn", false,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsParseCountHard])); }},
        {2056, "Execute Without Parse Ratio", "% (ExecWOParse/TotalExec)", false,
         [](const TDynInterval &i, double) {
             const double executions = double(i.Stats[dsExecuteCount]);
             return Percent(std::max(0.0, executions - double(i.Stats[dsParseCountTotal])), executions);
         }},
        {2057, "Soft Parse Ratio", "% SoftParses/TotalParses", false,
         [](const TDynInterval &i, double) {
             const double parses = double(i.Stats[dsParseCountTotal]);
             return Percent(std::max(0.0, parses - double(i.Stats[dsParseCountHard])), parses);
         }},
        {2058, "User Calls Ratio", "% UserCalls/AllCalls", false,
         [](const TDynInterval &i, double) {
             const double user = double(i.Stats[dsUserCalls]);
             return Percent(user, user + double(i.Stats[dsRecursiveCalls]));
         }},
        {2075, "CPU Usage Per Sec", "CentiSeconds Per Second", true,
         [](const TDynInterval &i, double s) { return Centi(i.CpuMicro) / s; }},
        {2076, "CPU Usage Per Txn", "CentiSeconds Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, Centi(i.CpuMicro)); }},
        {2106, "SQL Service Response Time", "CentiSeconds Per Call", true,
         [](const TDynInterval &i, double) {
             return Centi(i.DbTimeMicro) / std::max(1.0, double(i.Stats[dsUserCalls]));
         }},
        {2107, "Database Wait Time Ratio", "% Wait/DB_Time", true,
         [](const TDynInterval &i, double) {
             return Percent(double(std::max(0LL, i.DbTimeMicro - i.CpuMicro)), double(i.DbTimeMicro));
         }},
        {2108, "Database CPU Time Ratio", "% Cpu/DB_Time", true,
         [](const TDynInterval &i, double) { return Percent(double(i.CpuMicro), double(i.DbTimeMicro)); }},
        {2109, "Response Time Per Txn", "CentiSeconds Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, Centi(i.DbTimeMicro)); }},
        {2120, "Executions Per Txn", "Executes Per Txn", true,
         [](const TDynInterval &i, double) { return PerTxn(i, double(i.Stats[dsExecuteCount])); }},
        {2121, "Executions Per Sec", "Executes Per Second", true,
         [](const TDynInterval &i, double s) { return double(i.Stats[dsExecuteCount]) / s; }},
        {2122, "Txns Per Logon", "Txns Per Logon", true,
         [](const TDynInterval &i, double) {
             return Txns(i) / std::max(1.0, double(i.Stats[dsLogonsCumulative]));
         }},
        {2123, "Database Time Per Sec", "CentiSeconds Per Second", true,
         [](const TDynInterval &i, double s) { return Centi(i.DbTimeMicro) / s; }},
        {2147, "Average Active Sessions", "Active Sessions", true,
         [](const TDynInterval &i, double s) { return Centi(i.DbTimeMicro) / (s * 100.0); }},
    };
    return metrics;
}

const char *const kLongGroupName = "System Metrics Long Duration";
const char *const kShortGroupName = "System Metrics Short Duration";

void MetricNameRows(const TDynContext &, TDynRows &rows)
{
    for (int group : {2, 3}) {
        const QString groupName = QString::fromLatin1(group == 2 ? kLongGroupName : kShortGroupName);
        for (const TSysMetric &m : SysMetrics()) {
            if (group == 3 && !m.Short) {
                continue;
            }
            rows.Add()("GROUP_ID", group)("GROUP_NAME", groupName)("METRIC_ID", m.Id)(
                "METRIC_NAME", QString::fromLatin1(m.Name))("METRIC_UNIT", QString::fromLatin1(m.Unit))(
                "CON_ID", 0);
        }
    }
}

void SysMetricIntervalRows(TDynRows &rows, int group, const TDynInterval &i)
{
    const double seconds = double(i.EndMs - i.BeginMs) / 1000.0;
    for (const TSysMetric &m : SysMetrics()) {
        if (group == 3 && !m.Short) {
            continue;
        }
        rows.Add()("BEGIN_TIME", DynTime(i.BeginMs))("END_TIME", DynTime(i.EndMs))(
            "INTSIZE_CSEC", (i.EndMs - i.BeginMs) / 10)("GROUP_ID", group)("METRIC_ID", m.Id)(
            "METRIC_NAME", QString::fromLatin1(m.Name))("VALUE", m.Value(i, seconds))(
            "METRIC_UNIT", QString::fromLatin1(m.Unit))("CON_ID", 0);
    }
}

// The last complete interval of each group.
void SysMetricRows(const TDynContext &c, TDynRows &rows)
{
    c.Db.Dyn.SampleMetrics(DynNowMs());
    for (int group : {2, 3}) {
        const std::vector<TDynInterval> history = c.Db.Dyn.MetricHistory(group);
        if (!history.empty()) {
            SysMetricIntervalRows(rows, group, history.back());
        }
    }
}

// Every interval kept: the last hour of the long group, the last interval of the short one.
void SysMetricHistoryRows(const TDynContext &c, TDynRows &rows)
{
    c.Db.Dyn.SampleMetrics(DynNowMs());
    for (int group : {2, 3}) {
        for (const TDynInterval &i : c.Db.Dyn.MetricHistory(group)) {
            SysMetricIntervalRows(rows, group, i);
        }
    }
}

// The metric groups of Oracle's V$METRIC, with the interval sizes (hundredths) and history
// lengths Oracle documents for the system metrics.
void MetricGroupRows(const TDynContext &, TDynRows &rows)
{
    struct TGroup {
        int Id;
        const char *Name;
        int Interval; // 0: not documented
        int MaxInterval;
    };
    static constexpr TGroup groups[] = {
        {0, "Event Metrics", 0, 0},
        {1, "Event Class Metrics", 0, 0},
        {2, "System Metrics Long Duration", 6000, 60},
        {3, "System Metrics Short Duration", 1500, 1},
        {4, "Session Metrics Long Duration", 0, 0},
        {5, "Session Metrics Short Duration", 0, 0},
        {6, "Service Metrics", 0, 0},
        {7, "File Metrics Long Duration", 0, 0},
        {9, "Tablespace Metrics Long Duration", 0, 0},
        {10, "Service Metrics (Short)", 0, 0},
    };
    for (const TGroup &g : groups) {
        auto r = rows.Add();
        r("GROUP_ID", g.Id)("NAME", QString::fromLatin1(g.Name))("CON_ID", 0);
        if (g.Interval > 0) {
            r("INTERVAL_SIZE", g.Interval)("MAX_INTERVAL", g.MaxInterval);
        }
    }
}

// DBMS_MONITOR's statistics aggregations: a row for each statistic of each enabled client
// identifier, or service, module and action, from the figures of the sessions that matched it
// while it was enabled.
void ClientStatsRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynAggregatedStat> &stats = DynAggregatedStats();
    for (const TDynAggregation &a : c.Db.Dyn.Aggregations()) {
        if (a.Key.Type != dmClientId) {
            continue;
        }
        for (size_t i = 0; i < stats.size(); ++i) {
            const QString name = QString::fromLatin1(stats[i].Name);
            rows.Add()("CLIENT_IDENTIFIER", a.Key.Primary)("STAT_ID", DynEventId(name))("STAT_NAME", name)(
                "VALUE", a.Values[i])("CON_ID", 0);
        }
    }
}

void ServModActStatsRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynAggregatedStat> &stats = DynAggregatedStats();
    for (const TDynAggregation &a : c.Db.Dyn.Aggregations()) {
        if (a.Key.Type != dmServiceModule && a.Key.Type != dmServiceModuleAction) {
            continue;
        }
        for (size_t i = 0; i < stats.size(); ++i) {
            const QString name = QString::fromLatin1(stats[i].Name);
            rows.Add()("AGGREGATION_TYPE", a.Key.TypeName())("SERVICE_NAME", a.Key.Primary)(
                "MODULE", a.Key.Module)("ACTION", a.Key.Action)("STAT_ID", DynEventId(name))(
                "STAT_NAME", name)("VALUE", a.Values[i])("CON_ID", 0);
        }
    }
}

void EnabledAggregationRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynAggregation &a : c.Db.Dyn.Aggregations()) {
        rows.Add()("AGGREGATION_TYPE", a.Key.TypeName())("PRIMARY_ID", a.Key.Primary)(
            "QUALIFIER_ID1", a.Key.Module)("QUALIFIER_ID2", a.Key.Action);
    }
}

void EnabledTraceRows(const TDynContext &c, TDynRows &rows)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    for (const auto &entry : c.Db.Dyn.Traces()) {
        const TDynMonitorKey &k = entry.first;
        const TDynTraceOptions &o = entry.second;
        rows.Add()("TRACE_TYPE", k.TypeName())("PRIMARY_ID", k.Primary)("QUALIFIER_ID1", k.Module)(
            "QUALIFIER_ID2", k.Action)("WAITS", flag(o.Waits))("BINDS", flag(o.Binds))(
            "PLAN_STATS", o.PlanStats)("INSTANCE_NAME", o.Instance);
    }
}

// PGA memory of each session's process: the engine knows its total and its peak, not how the
// categories share it, so all of it is "Other" (whose USED Oracle leaves NULL).
void ProcessMemoryRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions(false)) {
        rows.Add()("PID", s.Sid)("SERIAL#", 1)("CATEGORY", QStringLiteral("Other"))(
            "ALLOCATED", s.Stats[dsSessionPgaMemory])("MAX_ALLOCATED", s.Stats[dsSessionPgaMemoryMax])(
            "CON_ID", 0);
    }
}

// The cursors of the shared pool, as Oracle lists them in the library cache (namespace SQL AREA).
void DbObjectCacheRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        auto r = rows.Add();
        r("OWNER", e.ParsingSchema)("NAME", DynSqlText(e, 1000))("NAMESPACE", QStringLiteral("SQL AREA"));
        r("TYPE", QStringLiteral("CURSOR"))("LOADS", 1)("EXECUTIONS", e.Executions)("LOCKS", e.UsersOpening);
        r("PINS", e.UsersExecuting)("KEPT", QStringLiteral("NO"))("INVALIDATIONS", 0)("HASH_VALUE", e.HashValue);
        r("LOCK_MODE", e.UsersOpening > 0 ? QStringLiteral("NULL") : QStringLiteral("NONE"));
        r("PIN_MODE", e.UsersExecuting > 0 ? QStringLiteral("SHARED") : QStringLiteral("NONE"));
        r("STATUS", QStringLiteral("VALID"))("LOCKED_TOTAL", e.ParseCalls)("PINNED_TOTAL", e.Executions);
        r("CON_ID", 0);
    }
    // the stored units the sessions' caches loaded: those the catalogue still has, with its status
    TSqlStmt status(c.Self.Conn,
                    QStringLiteral("SELECT status FROM brv_objects WHERE owner = ? AND "
                                   "object_name = ? AND object_type = ?"));
    for (const auto &[key, f] : c.Db.Dyn.UnitCache->Units()) {
        const auto &[owner, name, type] = key;
        status.Bind(1, owner).Bind(2, name).Bind(3, type);
        const bool exists = status.Step();
        const QString state = exists ? status.Text(0) : QString();
        status.Reset();
        if (!exists) {
            continue; // dropped: gone from the cache's list
        }
        const bool body = type.endsWith(QLatin1String(" BODY"));
        auto r = rows.Add();
        r("OWNER", owner)("NAME", name)("NAMESPACE", body ? QStringLiteral("BODY")
                                                          : QStringLiteral("TABLE/PROCEDURE"));
        r("TYPE", type)("SHARABLE_MEM", f.Bytes)("LOADS", f.Loads)("EXECUTIONS", f.Executions);
        r("LOCKS", f.Holders)("PINS", f.Running)("KEPT", QStringLiteral("NO"))("INVALIDATIONS",
                                                                               f.Reloads);
        r("LOCK_MODE", f.Holders > 0 ? QStringLiteral("NULL") : QStringLiteral("NONE"));
        r("PIN_MODE", f.Running > 0 ? QStringLiteral("SHARED") : QStringLiteral("NONE"));
        r("STATUS",
          state == QLatin1String("VALID") ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
        r("LOCKED_TOTAL", f.Loads)("PINNED_TOTAL", f.Executions)("CON_ID", 0);
    }
}

// The scheduler's jobs running now: one row for each job session the runner started for a
// scheduler job, for as long as the session lives (DBA_SCHEDULER_RUNNING_JOBS reads this).
void SchedulerRunningJobRows(const TDynContext &c, TDynRows &rows)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const TDynSnap &s : c.Sessions(false)) {
        if (s.JobSource != QLatin1String("DBMS_SCHEDULER")) {
            continue;
        }
        rows.Add()("SESSION_ID", s.Sid)("SESSION_SERIAL_NUM", s.Serial)("JOB_ID", s.JobId)(
            "PADDR", DynRaw(DynProcessAddress(s.Sid)))("OS_PROCESS_ID", pid)(
            "SESSION_STAT_CPU", s.Stats[dsCpuUsed])("CON_ID", 0);
    }
}

// The one enqueue the engine takes and counts: the transaction's write lock (TX).
void EnqueueStatRows(const TDynContext &c, TDynRows &rows)
{
    long long requests = 0;
    long long waits = 0;
    long long waitMicro = 0;
    for (const TDynSnap &s : c.Sessions()) {
        requests += s.Stats[dsEnqueueRequests];
        waits += s.Stats[dsEnqueueWaits];
        for (const auto &[event, n] : s.Events) {
            if (event.startsWith(QLatin1String("enq: TX"))) {
                waitMicro += n.TimeMicro;
            }
        }
    }
    rows.Add()("INST_ID", 1)("EQ_TYPE", QStringLiteral("TX"))("TOTAL_REQ#", requests)("TOTAL_WAIT#", waits)(
        "CUM_WAIT_TIME", waitMicro / 1000)("CON_ID", 0);
}

// The lock types V$LOCK shows.
void LockTypeRows(const TDynContext &, TDynRows &rows)
{
    struct TType {
        const char *Type, *Name, *Id1, *Id2, *User, *Description;
    };
    static constexpr TType types[] = {
        {"AE", "Edition Lock", "edition obj#", "0", "NO", "Prevent Dropping an edition in use"},
        {"TM", "DML", "object #", "table/partition", "YES",
         "Synchronizes accesses to an object"},
        {"TX", "Transaction", "usn<<16 | slot", "sequence", "YES",
         "Lock held by a transaction to allow other transactions to wait for it"},
        {"UL", "User-defined", "id", "0", "YES", "Lock used by user applications"},
    };
    for (const TType &t : types) {
        rows.Add()("TYPE", QString::fromLatin1(t.Type))("NAME", QString::fromLatin1(t.Name))(
            "ID1_TAG", QString::fromLatin1(t.Id1))("ID2_TAG", QString::fromLatin1(t.Id2))(
            "IS_USER", QString::fromLatin1(t.User))("IS_RECYCLE", QStringLiteral("NO"))(
            "DESCRIPTION", QString::fromLatin1(t.Description))("CON_ID", 0);
    }
}

// The hints of the SQL Language Reference, with the hint that undoes each where there is one.
void SqlHintRows(const TDynContext &, TDynRows &rows)
{
    struct THint {
        const char *Name, *Inverse;
    };
    static constexpr THint hints[] = {
        {"ALL_ROWS", nullptr},
        {"APPEND", "NOAPPEND"},
        {"APPEND_VALUES", "NOAPPEND"},
        {"CACHE", "NOCACHE"},
        {"CHANGE_DUPKEY_ERROR_INDEX", nullptr},
        {"CLUSTER", nullptr},
        {"CLUSTERING", "NO_CLUSTERING"},
        {"CONTAINERS", nullptr},
        {"CURSOR_SHARING_EXACT", nullptr},
        {"DISABLE_PARALLEL_DML", "ENABLE_PARALLEL_DML"},
        {"DRIVING_SITE", nullptr},
        {"DYNAMIC_SAMPLING", nullptr},
        {"ENABLE_PARALLEL_DML", "DISABLE_PARALLEL_DML"},
        {"FACT", "NO_FACT"},
        {"FIRST_ROWS", nullptr},
        {"FRESH_MV", nullptr},
        {"FULL", nullptr},
        {"GATHER_OPTIMIZER_STATISTICS", "NO_GATHER_OPTIMIZER_STATISTICS"},
        {"GATHER_PLAN_STATISTICS", nullptr},
        {"HASH", nullptr},
        {"IGNORE_ROW_ON_DUPKEY_INDEX", nullptr},
        {"INDEX", "NO_INDEX"},
        {"INDEX_ASC", "NO_INDEX"},
        {"INDEX_COMBINE", "NO_INDEX"},
        {"INDEX_DESC", "NO_INDEX"},
        {"INDEX_FFS", "NO_INDEX_FFS"},
        {"INDEX_JOIN", nullptr},
        {"INDEX_SS", "NO_INDEX_SS"},
        {"INDEX_SS_ASC", "NO_INDEX_SS"},
        {"INDEX_SS_DESC", "NO_INDEX_SS"},
        {"INMEMORY", "NO_INMEMORY"},
        {"INMEMORY_PRUNING", "NO_INMEMORY_PRUNING"},
        {"LEADING", nullptr},
        {"MERGE", "NO_MERGE"},
        {"MODEL_MIN_ANALYSIS", nullptr},
        {"MONITOR", "NO_MONITOR"},
        {"NATIVE_FULL_OUTER_JOIN", "NO_NATIVE_FULL_OUTER_JOIN"},
        {"NOAPPEND", "APPEND"},
        {"NOCACHE", "CACHE"},
        {"NO_CLUSTERING", "CLUSTERING"},
        {"NO_EXPAND", "USE_CONCAT"},
        {"NO_FACT", "FACT"},
        {"NO_GATHER_OPTIMIZER_STATISTICS", "GATHER_OPTIMIZER_STATISTICS"},
        {"NO_INDEX", "INDEX"},
        {"NO_INDEX_FFS", "INDEX_FFS"},
        {"NO_INDEX_SS", "INDEX_SS"},
        {"NO_INMEMORY", "INMEMORY"},
        {"NO_INMEMORY_PRUNING", "INMEMORY_PRUNING"},
        {"NO_MERGE", "MERGE"},
        {"NO_MONITOR", "MONITOR"},
        {"NO_NATIVE_FULL_OUTER_JOIN", "NATIVE_FULL_OUTER_JOIN"},
        {"NO_PARALLEL", "PARALLEL"},
        {"NO_PARALLEL_INDEX", "PARALLEL_INDEX"},
        {"NO_PQ_CONCURRENT_UNION", "PQ_CONCURRENT_UNION"},
        {"NO_PQ_SKEW", "PQ_SKEW"},
        {"NO_PUSH_PRED", "PUSH_PRED"},
        {"NO_PUSH_SUBQ", "PUSH_SUBQ"},
        {"NO_PX_JOIN_FILTER", "PX_JOIN_FILTER"},
        {"NO_RESULT_CACHE", "RESULT_CACHE"},
        {"NO_REWRITE", "REWRITE"},
        {"NO_STAR_TRANSFORMATION", "STAR_TRANSFORMATION"},
        {"NO_STATEMENT_QUEUING", "STATEMENT_QUEUING"},
        {"NO_UNNEST", "UNNEST"},
        {"NO_USE_BAND", "USE_BAND"},
        {"NO_USE_CUBE", "USE_CUBE"},
        {"NO_USE_HASH", "USE_HASH"},
        {"NO_USE_MERGE", "USE_MERGE"},
        {"NO_USE_NL", "USE_NL"},
        {"NO_XML_QUERY_REWRITE", nullptr},
        {"NO_XMLINDEX_REWRITE", nullptr},
        {"NO_ZONEMAP", nullptr},
        {"OPTIMIZER_FEATURES_ENABLE", nullptr},
        {"OPT_PARAM", nullptr},
        {"ORDERED", nullptr},
        {"PARALLEL", "NO_PARALLEL"},
        {"PARALLEL_INDEX", "NO_PARALLEL_INDEX"},
        {"PQ_CONCURRENT_UNION", "NO_PQ_CONCURRENT_UNION"},
        {"PQ_DISTRIBUTE", nullptr},
        {"PQ_FILTER", nullptr},
        {"PQ_SKEW", "NO_PQ_SKEW"},
        {"PUSH_PRED", "NO_PUSH_PRED"},
        {"PUSH_SUBQ", "NO_PUSH_SUBQ"},
        {"PX_JOIN_FILTER", "NO_PX_JOIN_FILTER"},
        {"QB_NAME", nullptr},
        {"RESULT_CACHE", "NO_RESULT_CACHE"},
        {"RETRY_ON_ROW_CHANGE", nullptr},
        {"REWRITE", "NO_REWRITE"},
        {"STAR_TRANSFORMATION", "NO_STAR_TRANSFORMATION"},
        {"STATEMENT_QUEUING", "NO_STATEMENT_QUEUING"},
        {"UNNEST", "NO_UNNEST"},
        {"USE_BAND", "NO_USE_BAND"},
        {"USE_CONCAT", "NO_EXPAND"},
        {"USE_CUBE", "NO_USE_CUBE"},
        {"USE_HASH", "NO_USE_HASH"},
        {"USE_MERGE", "NO_USE_MERGE"},
        {"USE_NL", "NO_USE_NL"},
        {"USE_NL_WITH_INDEX", "NO_USE_NL"},
    };
    for (const THint &h : hints) {
        auto r = rows.Add();
        r("NAME", QString::fromLatin1(h.Name))("CON_ID", 0);
        if (h.Inverse != nullptr) {
            r("INVERSE", QString::fromLatin1(h.Inverse));
        }
    }
}

// A file time in the stored form of TIMESTAMP(3) WITH TIME ZONE, in the local time zone.
QString DiagFileTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    TOraDateTime t;
    t.Year = local.date().year();
    t.Month = local.date().month();
    t.Day = local.date().day();
    t.Hour = local.time().hour();
    t.Minute = local.time().minute();
    t.Second = local.time().second();
    t.Nanos = local.time().msec() * 1000000;
    t.HasTimeZone = true;
    t.TzMinutes = local.offsetFromUtc() / 60;
    return t.EncodeTimestampTZ();
}

// The trace files of the diagnostic folder.
void DiagTraceFileRows(const TDynContext &c, TDynRows &rows)
{
    const QString home = DiagHome(c.Db);
    const QDir folder(DiagTraceFolder(c.Db));
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.trc")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const QDateTime changed = file.metadataChangeTime();
        rows.Add()("ADR_HOME", home)("TRACE_FILENAME", file.fileName())(
            "CHANGE_TIME", DiagFileTime(changed.isValid() ? changed : file.lastModified()))(
            "MODIFY_TIME", DiagFileTime(file.lastModified()))("CON_ID", 0);
    }
}

} // namespace

std::vector<TDynViewDef> DynDbaViewDefs()
{
    return {
        {"FIXED_TABLE", kFixedTable, FixedTableRows},
        {"TIMER", kTimer, TimerRows},
        {"SYS_TIME_MODEL", kSysTimeModel, SysTimeModelRows},
        {"SESS_TIME_MODEL", kSessTimeModel, SessTimeModelRows},
        {"EVENT_HISTOGRAM", kEventHistogram, EventHistogramRows},
        {"METRICNAME", kMetricName, MetricNameRows},
        {"METRICGROUP", kMetricGroup, MetricGroupRows},
        {"SYSMETRIC", kSysMetric, SysMetricRows},
        {"SYSMETRIC_HISTORY", kSysMetric, SysMetricHistoryRows},
        {"CLIENT_STATS", kClientStats, ClientStatsRows},
        {"SERV_MOD_ACT_STATS", kServModActStats, ServModActStatsRows},
        {"PROCESS_MEMORY", kProcessMemory, ProcessMemoryRows},
        {"DB_OBJECT_CACHE", kDbObjectCache, DbObjectCacheRows},
        {"SCHEDULER_RUNNING_JOBS", kSchedulerRunningJobs, SchedulerRunningJobRows},
        {"ROWCACHE_PARENT", kRowcacheParent, DynNoRows},
        {"SQL_SHARED_MEMORY", kSqlSharedMemory, DynNoRows},
        {"SQL_WORKAREA_ACTIVE", kSqlWorkareaActive, DynNoRows},
        {"TEMPSEG_USAGE", kTempsegUsage, DynNoRows},
        {"SESSION_WAIT_HISTORY", kSessionWaitHistory, SessionWaitHistoryRows},
        {"ENQUEUE_STAT", kEnqueueStat, EnqueueStatRows},
        {"LOCK_TYPE", kLockType, LockTypeRows},
        {"MUTEX_SLEEP_HISTORY", kMutexSleepHistory, DynNoRows},
        {"SQL_HINT", kSqlHint, SqlHintRows},
        {"DIAG_TRACE_FILE", kDiagTraceFile, DiagTraceFileRows},
        {"PX_SESSION", kPxSession, DynNoRows},
        {"PX_PROCESS", kPxProcess, DynNoRows},
        {"PQ_TQSTAT", kPqTqStat, DynNoRows},
        {"SQL_JOIN_FILTER", kSqlJoinFilter, DynNoRows},
        {"INMEMORY_AREA", kInmemoryArea, DynNoRows},
        {"ASM_DISKGROUP", kAsmDiskgroup, DynNoRows},
        {"DICT_REPOBJECT", kDbaRepObject, DynNoRows, false, "DBA_REPOBJECT"},
        {"DICT_AUDIT_TRAIL", kDbaAuditTrail, AuditRows<avTrail>, false, "DBA_AUDIT_TRAIL"},
        {"DICT_AUDIT_OBJECT", kDbaAuditObject, AuditRows<avObject>, false, "DBA_AUDIT_OBJECT"},
        {"DICT_AUDIT_SESSION", kDbaAuditSession, AuditRows<avSession>, false, "DBA_AUDIT_SESSION"},
        {"DICT_ENABLED_AGGREGATIONS", kEnabledAggregations, EnabledAggregationRows, false,
         "DBA_ENABLED_AGGREGATIONS"},
        {"DICT_ENABLED_TRACES", kEnabledTraces, EnabledTraceRows, false, "DBA_ENABLED_TRACES"},
    };
}

} // namespace engine
