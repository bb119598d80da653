// The columns of every dynamic view, named and typed as Oracle's own.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/SqlText.h"

#include <algorithm>
#include <stdexcept>

namespace engine
{

namespace
{

TOraType DynSpecType(const QString &code)
{
    const QChar kind = code.at(0);
    const int size = code.mid(1).toInt();
    switch (kind.toLatin1()) {
    case 'V':
        return TOraType::Varchar2(size);
    case 'R':
        return TOraType::Raw(size);
    case 'D':
        return TOraType::Simple(TOraTypeCode::otDate);
    case 'C':
        return TOraType::Simple(TOraTypeCode::otClob);
    case 'Z':
        return TOraType::TimestampTZ(size > 0 ? size : 3);
    case 'W':
        return TOraType::NVarchar2(size);
    case 'T':
        return TOraType::Timestamp(size > 0 ? size : 9);
    case 'B':
        return TOraType::Simple(TOraTypeCode::otBlob);
    case 'X':
        return TOraType::Simple(TOraTypeCode::otXmlType);
    default:
        return TOraType::Number();
    }
}

const char *const kDynSession =
    "SADDR R8, SID N, SERIAL# N, AUDSID N, PADDR R8, USER# N, USERNAME V128, COMMAND N, OWNERID N, "
    "TADDR V16, "
    "LOCKWAIT V16, STATUS V8, SERVER V9, SCHEMA# N, SCHEMANAME V128, OSUSER V128, PROCESS V24, "
    "MACHINE V64, PORT N, "
    "TERMINAL V30, PROGRAM V48, TYPE V10, SQL_ADDRESS R8, SQL_HASH_VALUE N, SQL_ID V13, "
    "SQL_CHILD_NUMBER N, "
    "SQL_EXEC_START D, SQL_EXEC_ID N, PREV_SQL_ADDR R8, PREV_HASH_VALUE N, PREV_SQL_ID V13, "
    "PREV_CHILD_NUMBER N, "
    "PREV_EXEC_START D, PREV_EXEC_ID N, PLSQL_ENTRY_OBJECT_ID N, PLSQL_ENTRY_SUBPROGRAM_ID N, "
    "PLSQL_OBJECT_ID N, "
    "PLSQL_SUBPROGRAM_ID N, MODULE V64, MODULE_HASH N, ACTION V64, ACTION_HASH N, CLIENT_INFO V64, "
    "FIXED_TABLE_SEQUENCE N, ROW_WAIT_OBJ# N, ROW_WAIT_FILE# N, ROW_WAIT_BLOCK# N, ROW_WAIT_ROW# "
    "N, TOP_LEVEL_CALL# N, "
    "LOGON_TIME D, LAST_CALL_ET N, PDML_ENABLED V3, FAILOVER_TYPE V13, FAILOVER_METHOD V10, "
    "FAILED_OVER V3, "
    "RESOURCE_CONSUMER_GROUP V32, PDML_STATUS V8, PDDL_STATUS V8, PQ_STATUS V8, "
    "CURRENT_QUEUE_DURATION N, "
    "CLIENT_IDENTIFIER V64, BLOCKING_SESSION_STATUS V11, BLOCKING_INSTANCE N, BLOCKING_SESSION N, "
    "FINAL_BLOCKING_SESSION_STATUS V11, FINAL_BLOCKING_INSTANCE N, FINAL_BLOCKING_SESSION N, SEQ# "
    "N, EVENT# N, "
    "EVENT V64, P1TEXT V64, P1 N, P1RAW R8, P2TEXT V64, P2 N, P2RAW R8, P3TEXT V64, P3 N, P3RAW "
    "R8, WAIT_CLASS_ID N, "
    "WAIT_CLASS# N, WAIT_CLASS V64, WAIT_TIME N, SECONDS_IN_WAIT N, STATE V19, WAIT_TIME_MICRO N, "
    "TIME_REMAINING_MICRO N, TIME_SINCE_LAST_WAIT_MICRO N, SERVICE_NAME V64, SQL_TRACE V8, "
    "SQL_TRACE_WAITS V5, "
    "SQL_TRACE_BINDS V5, SQL_TRACE_PLAN_STATS V10, SESSION_EDITION_ID N, CREATOR_ADDR R8, "
    "CREATOR_SERIAL# N, ECID V64, "
    "SQL_TRANSLATION_PROFILE_ID N, PGA_TUNABLE_MEM N, SHARD_DDL_STATUS V8, CON_ID N, EXTERNAL_NAME "
    "V1024, "
    "PLSQL_DEBUGGER_CONNECTED V5";

const char *const kDynProcess = "ADDR R8, PID N, SOSID V24, SPID V24, STID V24, EXECUTION_TYPE "
                                "V10, PNAME V5, USERNAME V15, SERIAL# N, "
                                "TERMINAL V30, PROGRAM V48, TRACEID V255, TRACEFILE V513, "
                                "BACKGROUND V1, LATCHWAIT V16, LATCHSPIN V16, "
                                "PGA_USED_MEM N, PGA_ALLOC_MEM N, PGA_FREEABLE_MEM N, PGA_MAX_MEM "
                                "N, NUMA_DEFAULT N, NUMA_CURR N, CON_ID N";

const char *const kDynSessIo =
    "SID N, BLOCK_GETS N, CONSISTENT_GETS N, PHYSICAL_READS N, BLOCK_CHANGES N, "
    "CONSISTENT_CHANGES N, OPTIMIZED_PHYSICAL_READS N, CON_ID N";

const char *const kDynLock = "ADDR R8, KADDR R8, SID N, TYPE V2, ID1 N, ID2 N, LMODE N, REQUEST N, "
                             "CTIME N, BLOCK N, CON_ID N";

const char *const kDynAccess = "SID N, OWNER V128, OBJECT V1000, TYPE V24, CON_ID N";

const char *const kDynSessionEvent =
    "SID N, EVENT V64, TOTAL_WAITS N, TOTAL_TIMEOUTS N, TIME_WAITED N, AVERAGE_WAIT N, MAX_WAIT N, "
    "TIME_WAITED_MICRO N, EVENT_ID N, WAIT_CLASS_ID N, WAIT_CLASS# N, WAIT_CLASS V64, CON_ID N";

const char *const kDynSystemEvent = "EVENT V64, TOTAL_WAITS N, TOTAL_TIMEOUTS N, TIME_WAITED N, "
                                    "AVERAGE_WAIT N, TIME_WAITED_MICRO N, "
                                    "TOTAL_WAITS_FG N, TOTAL_TIMEOUTS_FG N, TIME_WAITED_FG N, "
                                    "AVERAGE_WAIT_FG N, TIME_WAITED_MICRO_FG N, EVENT_ID N, "
                                    "WAIT_CLASS_ID N, WAIT_CLASS# N, WAIT_CLASS V64, CON_ID N";

const char *const kDynOpenCursor = "SADDR R8, SID N, USER_NAME V128, ADDRESS R8, HASH_VALUE N, "
                                   "SQL_ID V13, SQL_TEXT V60, LAST_SQL_ACTIVE_TIME D, "
                                   "SQL_EXEC_ID N, CURSOR_TYPE V64, CHILD_ADDRESS R8, CON_ID N";

const char *const kDynSqlText =
    "ADDRESS R8, HASH_VALUE N, SQL_ID V13, COMMAND_TYPE N, PIECE N, SQL_TEXT V64, CON_ID N";

const char *const kDynSqlArea =
    "SQL_TEXT V1000, SQL_FULLTEXT C, SQL_ID V13, SHARABLE_MEM N, PERSISTENT_MEM N, RUNTIME_MEM N, "
    "SORTS N, "
    "VERSION_COUNT N, LOADED_VERSIONS N, OPEN_VERSIONS N, USERS_OPENING N, FETCHES N, EXECUTIONS "
    "N, "
    "PX_SERVERS_EXECUTIONS N, END_OF_FETCH_COUNT N, USERS_EXECUTING N, LOADS N, FIRST_LOAD_TIME "
    "V76, INVALIDATIONS N, "
    "PARSE_CALLS N, DISK_READS N, DIRECT_WRITES N, DIRECT_READS N, BUFFER_GETS N, "
    "APPLICATION_WAIT_TIME N, "
    "CONCURRENCY_WAIT_TIME N, CLUSTER_WAIT_TIME N, USER_IO_WAIT_TIME N, PLSQL_EXEC_TIME N, "
    "JAVA_EXEC_TIME N, "
    "ROWS_PROCESSED N, COMMAND_TYPE N, OPTIMIZER_MODE V10, OPTIMIZER_COST N, OPTIMIZER_ENV R2000, "
    "OPTIMIZER_ENV_HASH_VALUE N, PARSING_USER_ID N, PARSING_SCHEMA_ID N, PARSING_SCHEMA_NAME V128, "
    "KEPT_VERSIONS N, "
    "ADDRESS R8, HASH_VALUE N, OLD_HASH_VALUE N, PLAN_HASH_VALUE N, FULL_PLAN_HASH_VALUE N, MODULE "
    "V64, "
    "MODULE_HASH N, ACTION V64, ACTION_HASH N, SERIALIZABLE_ABORTS N, OUTLINE_CATEGORY V64, "
    "CPU_TIME N, "
    "ELAPSED_TIME N, OUTLINE_SID N, LAST_ACTIVE_CHILD_ADDRESS R8, REMOTE V1, OBJECT_STATUS V19, "
    "LITERAL_HASH_VALUE N, LAST_LOAD_TIME D, IS_OBSOLETE V1, IS_BIND_SENSITIVE V1, IS_BIND_AWARE "
    "V1, CHILD_LATCH N, "
    "SQL_PROFILE V64, SQL_PATCH V128, SQL_PLAN_BASELINE V128, PROGRAM_ID N, PROGRAM_LINE# N, "
    "EXACT_MATCHING_SIGNATURE N, FORCE_MATCHING_SIGNATURE N, LAST_ACTIVE_TIME D, BIND_DATA R2000, "
    "TYPECHECK_MEM N, "
    "IO_CELL_OFFLOAD_ELIGIBLE_BYTES N, IO_INTERCONNECT_BYTES N, PHYSICAL_READ_REQUESTS N, "
    "PHYSICAL_READ_BYTES N, "
    "PHYSICAL_WRITE_REQUESTS N, PHYSICAL_WRITE_BYTES N, OPTIMIZED_PHY_READ_REQUESTS N, "
    "LOCKED_TOTAL N, "
    "PINNED_TOTAL N, IO_CELL_UNCOMPRESSED_BYTES N, IO_CELL_OFFLOAD_RETURNED_BYTES N, CON_ID N, "
    "IS_REOPTIMIZABLE V1, "
    "IS_RESOLVED_ADAPTIVE_PLAN V1, IM_SCANS N, IM_SCAN_BYTES_UNCOMPRESSED N, "
    "IM_SCAN_BYTES_INMEMORY N, "
    "DDL_NO_INVALIDATE V1, IS_ROLLING_INVALID V1, IS_ROLLING_REFRESH_INVALID V1, RESULT_CACHE V1, "
    "SQL_QUARANTINE V128, AVOIDED_EXECUTIONS N";

const char *const kDynLongOps =
    "SID N, SERIAL# N, OPNAME V64, TARGET V64, TARGET_DESC V32, SOFAR N, TOTALWORK N, UNITS V32, "
    "START_TIME D, "
    "LAST_UPDATE_TIME D, TIMESTAMP D, TIME_REMAINING N, ELAPSED_SECONDS N, CONTEXT N, MESSAGE "
    "V512, USERNAME V128, "
    "SQL_ADDRESS R8, SQL_HASH_VALUE N, SQL_ID V13, SQL_PLAN_HASH_VALUE N, SQL_EXEC_START D, "
    "SQL_EXEC_ID N, "
    "SQL_PLAN_LINE_ID N, SQL_PLAN_OPERATION V30, SQL_PLAN_OPTIONS V30, QCSID N, CON_ID N";

const char *const kDynDiagInfo = "INST_ID N, NAME V64, VALUE V512, CON_ID N";

const char *const kDynDiagAlertExt =
    "ADDR R8, INDX N, INST_ID N, CON_ID N, ORIGINATING_TIMESTAMP Z, NORMALIZED_TIMESTAMP Z, ORGANIZATION_ID V67, "
    "COMPONENT_ID V67, HOST_ID V67, HOST_ADDRESS V49, MESSAGE_TYPE N, MESSAGE_LEVEL N, MESSAGE_ID V67, MESSAGE_GROUP V67, "
    "CLIENT_ID V67, MODULE_ID V67, PROCESS_ID V35, THREAD_ID V67, USER_ID V131, INSTANCE_ID V67, DETAILED_LOCATION V163, "
    "UPSTREAM_COMP_ID V103, DOWNSTREAM_COMP_ID V103, EXECUTION_CONTEXT_ID V103, EXECUTION_CONTEXT_SEQUENCE N, "
    "ERROR_INSTANCE_ID N, ERROR_INSTANCE_SEQUENCE N, MESSAGE_TEXT V2051, MESSAGE_ARGUMENTS V515, "
    "SUPPLEMENTAL_ATTRIBUTES V515, SUPPLEMENTAL_DETAILS V515, PARTITION N, RECORD_ID N, FILENAME V515, LOG_NAME V67, "
    "PROBLEM_KEY V553, VERSION N, CON_UID N, CONTAINER_ID N, CONTAINER_NAME V67";

const char *const kDynSesStat = "SID N, STATISTIC# N, VALUE N, CON_ID N";

const char *const kDynStatName =
    "STATISTIC# N, NAME V64, CLASS N, STAT_ID N, DISPLAY_NAME V64, CON_ID N";

const char *const kDynConnectInfo = "SID N, SERIAL# N, AUTHENTICATION_TYPE V26, OSUSER V128, "
                                    "NETWORK_SERVICE_BANNER V4000, CLIENT_CHARSET V40, "
                                    "CLIENT_CONNECTION V9, CLIENT_OCI_LIBRARY V28, CLIENT_VERSION "
                                    "V40, CLIENT_DRIVER V9, CLIENT_LOBATTR V9, "
                                    "CLIENT_REGID N, CON_ID N";

const char *const kDynDatabase =
    "DBID N, NAME V9, CREATED D, RESETLOGS_CHANGE# N, RESETLOGS_TIME D, PRIOR_RESETLOGS_CHANGE# N, "
    "PRIOR_RESETLOGS_TIME D, LOG_MODE V12, CHECKPOINT_CHANGE# N, ARCHIVE_CHANGE# N, "
    "CONTROLFILE_TYPE V7, "
    "CONTROLFILE_CREATED D, CONTROLFILE_SEQUENCE# N, CONTROLFILE_CHANGE# N, CONTROLFILE_TIME D, "
    "OPEN_RESETLOGS V11, "
    "VERSION_TIME D, OPEN_MODE V20, PROTECTION_MODE V20, PROTECTION_LEVEL V20, REMOTE_ARCHIVE V8, "
    "ACTIVATION# N, "
    "SWITCHOVER# N, DATABASE_ROLE V16, ARCHIVELOG_CHANGE# N, ARCHIVELOG_COMPRESSION V8, "
    "SWITCHOVER_STATUS V20, "
    "DATAGUARD_BROKER V8, GUARD_STATUS V7, SUPPLEMENTAL_LOG_DATA_MIN V8, SUPPLEMENTAL_LOG_DATA_PK "
    "V3, "
    "SUPPLEMENTAL_LOG_DATA_UI V3, FORCE_LOGGING V39, PLATFORM_ID N, PLATFORM_NAME V101, "
    "RECOVERY_TARGET_INCARNATION# N, LAST_OPEN_INCARNATION# N, CURRENT_SCN N, FLASHBACK_ON V18, "
    "SUPPLEMENTAL_LOG_DATA_FK V3, SUPPLEMENTAL_LOG_DATA_ALL V3, DB_UNIQUE_NAME V30, "
    "STANDBY_BECAME_PRIMARY_SCN N, "
    "FS_FAILOVER_MODE V19, FS_FAILOVER_STATUS V22, FS_FAILOVER_CURRENT_TARGET V30, "
    "FS_FAILOVER_THRESHOLD N, "
    "FS_FAILOVER_OBSERVER_PRESENT V7, FS_FAILOVER_OBSERVER_HOST V512, CONTROLFILE_CONVERTED V3, "
    "PRIMARY_DB_UNIQUE_NAME V30, "
    "SUPPLEMENTAL_LOG_DATA_PL V3, MIN_REQUIRED_CAPTURE_CHANGE# N, CDB V3, CON_ID N, "
    "PENDING_ROLE_CHANGE_TASKS V512, "
    "CON_DBID N, FORCE_FULL_DB_CACHING V3, SUPPLEMENTAL_LOG_DATA_SR V3, GOLDENGATE_BLOCKING_MODE "
    "V8";

const char *const kDynInstance = "INSTANCE_NUMBER N, INSTANCE_NAME V16, HOST_NAME V64, VERSION "
                                 "V17, VERSION_LEGACY V17, VERSION_FULL V17, "
                                 "STARTUP_TIME D, STATUS V12, PARALLEL V3, THREAD# N, ARCHIVER V7, "
                                 "LOG_SWITCH_WAIT V15, LOGINS V10, "
                                 "SHUTDOWN_PENDING V3, DATABASE_STATUS V17, INSTANCE_ROLE V18, "
                                 "ACTIVE_STATE V9, BLOCKED V3, CON_ID N, "
                                 "INSTANCE_MODE V11, EDITION V7, FAMILY V80, DATABASE_TYPE V15";

const char *const kDynVersion = "BANNER V80, BANNER_FULL V160, BANNER_LEGACY V80, CON_ID N";
const char *const kDynOption = "PARAMETER V64, VALUE V64, CON_ID N";
const char *const kDynLicense =
    "SESSIONS_MAX N, SESSIONS_WARNING N, SESSIONS_CURRENT N, SESSIONS_HIGHWATER N, "
    "CPU_COUNT_CURRENT N, "
    "CPU_COUNT_HIGHWATER N, USERS_MAX N, CPU_CORE_COUNT_CURRENT N, CPU_CORE_COUNT_HIGHWATER N, "
    "CPU_SOCKET_COUNT_CURRENT N, CPU_SOCKET_COUNT_HIGHWATER N, CON_ID N";
const char *const kDynCompatibility = "TYPE_ID V8, RELEASE V60, DESCRIPTION V64, CON_ID N";
const char *const kDynParameterValidValues = "NUM N, NAME V64, ORDINAL N, VALUE V255, ISDEFAULT V64, CON_ID N";
const char *const kDynParameter =
    "NUM N, NAME V80, TYPE N, VALUE V4000, DISPLAY_VALUE V4000, DEFAULT_VALUE V255, ISDEFAULT V9, "
    "ISSES_MODIFIABLE V5, ISSYS_MODIFIABLE V9, ISPDB_MODIFIABLE V5, ISINSTANCE_MODIFIABLE V5, "
    "ISMODIFIED V10, "
    "ISADJUSTED V5, ISDEPRECATED V5, ISBASIC V5, DESCRIPTION V255, UPDATE_COMMENT V255, HASH N, "
    "CON_ID N";
const char *const kDynSpParameter = "FAMILY V80, SID V80, NAME V80, TYPE V11, VALUE V255, "
                                    "DISPLAY_VALUE V255, ISSPECIFIED V6, ORDINAL N, "
                                    "UPDATE_COMMENT V255, CON_ID N";
const char *const kDynNlsParameters = "PARAMETER V64, VALUE V64, CON_ID N";
const char *const kDynResourceLimit = "RESOURCE_NAME V128, CURRENT_UTILIZATION N, MAX_UTILIZATION "
                                      "N, INITIAL_ALLOCATION V10, LIMIT_VALUE V10, CON_ID N";
const char *const kDynSga = "NAME V20, VALUE N, CON_ID N";
const char *const kDynSgaInfo = "NAME V32, BYTES N, RESIZEABLE V3, CON_ID N";
const char *const kDynSgaStat = "POOL V26, NAME V26, BYTES N, CON_ID N";
const char *const kDynPgaStat = "NAME V64, VALUE N, UNIT V12, CON_ID N";
const char *const kDynDbCacheAdvice = "ID N, NAME V20, BLOCK_SIZE N, ADVICE_STATUS V3, "
                                      "SIZE_FOR_ESTIMATE N, SIZE_FACTOR N, BUFFERS_FOR_ESTIMATE N, "
                                      "ESTD_PHYSICAL_READ_FACTOR N, ESTD_PHYSICAL_READS N, "
                                      "ESTD_PHYSICAL_READ_TIME N, ESTD_PCT_OF_DB_TIME_FOR_READS N, "
                                      "ESTD_CLUSTER_READS N, ESTD_CLUSTER_READ_TIME N, CON_ID N";
const char *const kDynSharedPoolAdvice = "SHARED_POOL_SIZE_FOR_ESTIMATE N, SHARED_POOL_SIZE_FACTOR "
                                         "N, ESTD_LC_SIZE N, ESTD_LC_MEMORY_OBJECTS N, "
                                         "ESTD_LC_TIME_SAVED N, ESTD_LC_TIME_SAVED_FACTOR N, "
                                         "ESTD_LC_LOAD_TIME N, ESTD_LC_LOAD_TIME_FACTOR N, "
                                         "ESTD_LC_MEMORY_OBJECT_HITS N, CON_ID N";
const char *const kDynSgaTargetAdvice =
    "SGA_SIZE N, SGA_SIZE_FACTOR N, ESTD_DB_TIME N, ESTD_DB_TIME_FACTOR N, ESTD_PHYSICAL_READS N, "
    "ESTD_BUFFER_CACHE_SIZE N, ESTD_SHARED_POOL_SIZE N, CON_ID N";
const char *const kDynPgaTargetAdvice =
    "PGA_TARGET_FOR_ESTIMATE N, PGA_TARGET_FACTOR N, ADVICE_STATUS V3, BYTES_PROCESSED N, "
    "ESTD_TIME N, "
    "ESTD_EXTRA_BYTES_RW N, ESTD_PGA_CACHE_HIT_PERCENTAGE N, ESTD_OVERALLOC_COUNT N, CON_ID N";
const char *const kDynMemoryTargetAdvice = "MEMORY_SIZE N, MEMORY_SIZE_FACTOR N, ESTD_DB_TIME N, "
                                           "ESTD_DB_TIME_FACTOR N, VERSION N, CON_ID N";
const char *const kDynLog = "GROUP# N, THREAD# N, SEQUENCE# N, BYTES N, BLOCKSIZE N, MEMBERS N, "
                            "ARCHIVED V3, STATUS V16, FIRST_CHANGE# N, "
                            "FIRST_TIME D, NEXT_CHANGE# N, NEXT_TIME D, CON_ID N";
const char *const kDynLogFile =
    "GROUP# N, STATUS V7, TYPE V7, MEMBER V513, IS_RECOVERY_DEST_FILE V3, CON_ID N";
const char *const kDynArchiveDest =
    "DEST_ID N, DEST_NAME V256, STATUS V9, BINDING V9, NAME_SPACE V7, TARGET V16, ARCHIVER V10, "
    "SCHEDULE V8, "
    "DESTINATION V256, LOG_SEQUENCE N, REOPEN_SECS N, DELAY_MINS N, MAX_CONNECTIONS N, NET_TIMEOUT "
    "N, PROCESS V10, "
    "REGISTER V3, FAIL_DATE D, FAIL_SEQUENCE N, FAIL_BLOCK N, FAILURE_COUNT N, MAX_FAILURE N, "
    "ERROR V256, "
    "ALTERNATE V256, DEPENDENCY V256, REMOTE_TEMPLATE V256, QUOTA_SIZE N, QUOTA_USED N, MOUNTID N, "
    "TRANSMIT_MODE V12, ASYNC_BLOCKS N, AFFIRM V3, TYPE V7, VALID_NOW V16, VALID_TYPE V15, "
    "VALID_ROLE V12, "
    "DB_UNIQUE_NAME V30, VERIFY V3, COMPRESSION V7, APPLIED_SCN N, CON_ID N, ENCRYPTION V7";
const char *const kDynArchivedLog =
    "RECID N, STAMP N, NAME V513, DEST_ID N, THREAD# N, SEQUENCE# N, RESETLOGS_CHANGE# N, RESETLOGS_TIME D, "
    "RESETLOGS_ID N, FIRST_CHANGE# N, FIRST_TIME D, NEXT_CHANGE# N, NEXT_TIME D, BLOCKS N, BLOCK_SIZE N, "
    "CREATOR V7, REGISTRAR V7, STANDBY_DEST V3, ARCHIVED V3, APPLIED V9, DELETED V3, STATUS V1, "
    "COMPLETION_TIME D, DICTIONARY_BEGIN V3, DICTIONARY_END V3, END_OF_REDO V3, BACKUP_COUNT N, "
    "ARCHIVAL_THREAD# N, ACTIVATION# N, IS_RECOVERY_DEST_FILE V3, COMPRESSED V3, FAL V3, END_OF_REDO_TYPE V10, "
    "BACKED_BY_VSS V3, CON_ID N";
const char *const kDynLogmnrLogs = "LOG_ID N, FILENAME V512, LOW_TIME D, HIGH_TIME D, DB_ID N, "
                                   "DB_NAME V8, RESET_SCN N, RESET_SCN_TIME D, "
                                   "COMPATIBLE V17, THREAD_ID N, THREAD_SQN N, LOW_SCN N, NEXT_SCN "
                                   "N, DICTIONARY_BEGIN V3, DICTIONARY_END V3, "
                                   "TYPE V7, BLOCKSIZE N, FILESIZE N, INFO V32, STATUS N, CON_ID N";
const char *const kDynLogmnrContents = "SCN N, START_SCN N, COMMIT_SCN N, TIMESTAMP D, "
                                       "START_TIMESTAMP D, COMMIT_TIMESTAMP D, XIDUSN N, XIDSLT N, "
                                       "XIDSQN N, XID R8, PXIDUSN N, PXIDSLT N, PXIDSQN N, PXID "
                                       "R8, TX_NAME V256, OPERATION V32, OPERATION_CODE N, "
                                       "ROLLBACK N, SEG_OWNER V128, SEG_NAME V256, TABLE_NAME "
                                       "V128, SEG_TYPE N, SEG_TYPE_NAME V32, TABLE_SPACE V32, "
                                       "ROW_ID V18, USERNAME V128, OS_USERNAME V4000, MACHINE_NAME "
                                       "V4000, AUDIT_SESSIONID N, SESSION# N, SERIAL# N, "
                                       "SESSION_INFO V4000, THREAD# N, SEQUENCE# N, RBASQN N, "
                                       "RBABLK N, RBABYTE N, UBAFIL N, UBABLK N, UBAREC N, "
                                       "UBASQN N, ABS_FILE# N, REL_FILE# N, DATA_BLK# N, DATA_OBJ# "
                                       "N, DATA_OBJV# N, DATA_OBJD# N, SQL_REDO V4000, "
                                       "SQL_UNDO V4000, RS_ID V32, SSN N, CSF N, INFO V32, STATUS "
                                       "N, REDO_VALUE N, UNDO_VALUE N, SAFE_RESUME_SCN N, "
                                       "CSCN N, OBJECT_ID R16, EDITION_NAME V128, CLIENT_ID V64, "
                                       "SRC_CON_NAME V128, SRC_CON_ID N, SRC_CON_UID N, "
                                       "SRC_CON_DBID N, SRC_CON_GUID R16, CON_ID N";

} // namespace

TDynViewDef::TDynViewDef(const char *name, const char *spec, TDynStreamMaker stream)
    : TDynViewDef(name, spec, static_cast<TDynProducer>(nullptr), true)
{
    Stream = stream;
}

TDynViewDef::TDynViewDef(const char *name, const char *spec, TDynProducer produce, bool global,
                         const char *publicView)
    : Name(name), Produce(produce), Global(global), PublicView(publicView), FSpec(spec)
{
}

const TDynViewDef::TParsed &TDynViewDef::Parsed() const
{
    TParsed &parsed = *FParsed;
    std::call_once(parsed.Once, [this, &parsed] {
        for (const QString &item :
             QString::fromLatin1(FSpec).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(' '));
            TCatColumn column;
            column.Name = parts.at(0);
            column.Type = DynSpecType(parts.value(1, QStringLiteral("N")));
            parsed.Index.insert(column.Name, int(parsed.Columns.size()));
            parsed.Columns.push_back(column);
        }
    });
    return parsed;
}

const std::vector<TDynViewDef> &DynViewDefs()
{
    static const std::vector<TDynViewDef> defs = [] {
    std::vector<TDynViewDef> list = {
        {"SESSION", kDynSession, DynSessionRows},
        {"PROCESS", kDynProcess, DynProcessRows},
        {"SESS_IO", kDynSessIo, DynSessIoRows},
        {"LOCK", kDynLock, DynLockRows},
        {"ACCESS", kDynAccess, DynAccessRows},
        {"SESSION_EVENT", kDynSessionEvent, DynSessionEventRows},
        {"SYSTEM_EVENT", kDynSystemEvent, DynSystemEventRows},
        {"OPEN_CURSOR", kDynOpenCursor, DynOpenCursorRows},
        {"SQLTEXT", kDynSqlText, DynSqlTextRows},
        {"SQLTEXT_WITH_NEWLINES", kDynSqlText, DynSqlTextNewlinesRows},
        {"SQLAREA", kDynSqlArea, DynSqlAreaRows},
        {"SESSION_LONGOPS", kDynLongOps, DynLongOpsRows},
        {"DIAG_INFO", kDynDiagInfo, DynDiagInfoRows, false},
        {"DIAG_ALERT_EXT", kDynDiagAlertExt, DynDiagAlertRows, false},
        {"SESSTAT", kDynSesStat, DynSesStatRows},
        {"MYSTAT", kDynSesStat, DynMyStatRows},
        {"STATNAME", kDynStatName, DynStatNameRows},
        {"SESSION_CONNECT_INFO", kDynConnectInfo, DynConnectInfoRows},
        {"DATABASE", kDynDatabase, DynDatabaseRows},
        {"INSTANCE", kDynInstance, DynInstanceRows},
        {"VERSION", kDynVersion, DynVersionRows},
        {"OPTION", kDynOption, DynOptionRows},
        {"LICENSE", kDynLicense, DynLicenseRows},
        {"COMPATIBILITY", kDynCompatibility, DynCompatibilityRows},
        {"PARAMETER", kDynParameter, DynParameterRows},
        {"SPPARAMETER", kDynSpParameter, DynSpParameterRows},
        {"PARAMETER_VALID_VALUES", kDynParameterValidValues, DynParameterValidValueRows},
        {"NLS_PARAMETERS", kDynNlsParameters, DynNlsParameterRows},
        {"RESOURCE_LIMIT", kDynResourceLimit, DynResourceLimitRows},
        {"SGA", kDynSga, DynSgaRows},
        {"SGAINFO", kDynSgaInfo, DynSgaInfoRows},
        {"SGASTAT", kDynSgaStat, DynSgaStatRows},
        {"PGASTAT", kDynPgaStat, DynPgaStatRows},
        {"DB_CACHE_ADVICE", kDynDbCacheAdvice, DynDbCacheAdviceRows},
        {"SHARED_POOL_ADVICE", kDynSharedPoolAdvice, DynSharedPoolAdviceRows},
        {"SGA_TARGET_ADVICE", kDynSgaTargetAdvice, DynSgaTargetAdviceRows},
        {"PGA_TARGET_ADVICE", kDynPgaTargetAdvice, DynPgaTargetAdviceRows},
        {"MEMORY_TARGET_ADVICE", kDynMemoryTargetAdvice, DynMemoryTargetAdviceRows},
        {"LOG", kDynLog, DynLogRows},
        {"LOGFILE", kDynLogFile, DynLogFileRows},
        {"ARCHIVE_DEST", kDynArchiveDest, DynArchiveDestRows},
        {"ARCHIVED_LOG", kDynArchivedLog, DynArchivedLogRows},
        {"LOGMNR_LOGS", kDynLogmnrLogs, DynLogmnrLogsRows},
        {"LOGMNR_CONTENTS", kDynLogmnrContents, DynLogmnrContents},
    };
    for (TDynViewDef &def : DynMoreViewDefs()) {
        list.push_back(std::move(def));
    }
    for (TDynViewDef &def : DynTuningViewDefs()) {
        list.push_back(std::move(def));
    }
    for (TDynViewDef &def : DynQueueViewDefs()) {
        list.push_back(std::move(def));
    }
    for (TDynViewDef &def : DynDbaViewDefs()) {
        list.push_back(std::move(def));
    }
    for (TDynViewDef &def : DynScriptViewDefs()) {
        list.push_back(std::move(def));
    }
    return list;
    }();
    return defs;
}

// ---------------------------------------------------------------------------------------------
// Rows and context

TDynRows::TRef &TDynRows::TRef::operator()(const char *column, TDynValue value)
{
    FRows.FRows[FIndex][size_t(FRows.Slot(column).Index)] = std::move(value);
    return *this;
}

TDynRows::TRef &TDynRows::TRef::SetText(const char *column, const QString &text)
{
    TSlot &slot = FRows.Slot(column);
    TDynValue &cell = FRows.FRows[FIndex][size_t(slot.Index)];
    if (text.data_ptr().isMutable() || text.isEmpty()) {
        cell = TDynValue(text);
        return *this;
    }
    // Constant text: most columns that have one have the same in every row.
    if (slot.ConstantAt != text.constData() || slot.Constant != text) {
        slot.ConstantAt = text.constData();
        slot.Constant = QString(text.constData(), text.size());
        slot.ConstantValue = TDynValue(text);
    }
    cell = slot.ConstantValue;
    return *this;
}

TDynRows::TRef &TDynRows::TRef::operator()(const char *column, TDynTimeMs time)
{
    TDynValue &cell = FRows.FRows[FIndex][size_t(FRows.Slot(column).Index)];
    if (time.Ms == 0) {
        cell = TDynValue();
        return *this;
    }
    // Many times of a view fall in the same second (logons, loads): each second is turned into
    // local time once per query.
    const long long second = time.Ms >= 0 ? time.Ms / 1000 : (time.Ms - 999) / 1000;
    const long long key = second * 2 + (time.Separator == ' ' ? 0 : 1);
    auto known = FRows.FTimes.find(key);
    if (known == FRows.FTimes.end()) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000);
        known =
            FRows.FTimes.emplace(key, TDynValue::Utf8(DynTimeText(local, time.Separator))).first;
    }
    cell = known->second;
    return *this;
}

TDynRows::TSlot &TDynRows::Slot(const char *column)
{
    const size_t call = FCall++;
    if (call < FOrder.size() && FOrder[call].Column == column) {
        return FOrder[call];
    }
    int index;
    const auto known = FByAddress.find(column);
    if (known != FByAddress.end()) {
        index = known->second;
    } else {
        index = FDef.IndexOf(QString::fromLatin1(column));
        if (index < 0) {
            throw std::logic_error(std::string("V$") + FDef.Name + " has no column " + column);
        }
        FByAddress.emplace(column, index);
    }
    if (call >= FOrder.size()) {
        FOrder.resize(call + 1);
    }
    FOrder[call] = TSlot{column, index, nullptr, QString(), TDynValue()};
    return FOrder[call];
}

TDynRows::TRef TDynRows::Add()
{
    FRows.emplace_back(FDef.Columns().size());
    FCall = 0;
    return TRef(*this, FRows.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// Values

void TDynValue::SetText(const QString &text)
{
    if (text.isEmpty()) {
        return; // '' is NULL
    }
    if (text.data_ptr().isMutable()) {
        FValue = TText{text.toUtf8()};
        return;
    }
    // Static text (a QStringLiteral, the same in every row): its UTF-8 is made once. The key is
    // where the text lies; the copy kept beside it proves it is still the same text.
    struct TConstant {
        QString Copy;
        QByteArray Utf8;
    };
    thread_local std::unordered_map<const QChar *, TConstant> constants;
    auto it = constants.find(text.constData());
    if (it == constants.end() || it->second.Copy != text) {
        if (constants.size() > 4096) {
            constants.clear();
        }
        TConstant c{QString(text.constData(), text.size()), text.toUtf8()};
        it = constants.insert_or_assign(text.constData(), std::move(c)).first;
    }
    FValue = TText{it->second.Utf8};
}

void TDynValue::SetTime(const QDateTime &time)
{
    FValue = TText{DynTimeText(time)};
}

void TDynValue::SetVariant(const QVariant &v)
{
    FValue = std::monostate();
    if (!v.isValid() || v.isNull()) {
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        FValue = v.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        FValue = v.toDouble();
        return;
    case QMetaType::QByteArray:
        FValue = v.toByteArray();
        return;
    case QMetaType::QDateTime:
        SetTime(v.toDateTime());
        return;
    case QMetaType::QString:
        SetText(*static_cast<const QString *>(v.constData()));
        return;
    default:
        SetText(v.toString());
        return;
    }
}

TDynValue TDynValue::Utf8(const QByteArray &text)
{
    TDynValue value;
    value.FValue = TText{text};
    return value;
}

QVariant TDynValue::ToVariant() const
{
    switch (FValue.index()) {
    case 1:
        return QVariant(qlonglong(std::get<long long>(FValue)));
    case 2:
        return QVariant(std::get<double>(FValue));
    case 3:
        return QVariant(QString::fromUtf8(std::get<TText>(FValue).Utf8));
    case 4:
        return QVariant(std::get<QByteArray>(FValue));
    default:
        return QVariant();
    }
}

QByteArray DynTimeText(const QDateTime &time, char separator)
{
    if (!time.isValid()) {
        return QByteArray("");
    }
    const QDate d = time.date();
    const QTime t = time.time();
    int year = 0;
    int month = 0;
    int day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999) {
        return time
            .toString(separator == ' ' ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                       : QStringLiteral("yyyy-MM-dd/HH:mm:ss"))
            .toUtf8();
    }
    char text[20];
    const auto two = [&text](int at, int value) {
        text[at] = char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    };
    two(0, year / 100);
    two(2, year % 100);
    text[4] = '-';
    two(5, month);
    text[7] = '-';
    two(8, day);
    text[10] = separator;
    two(11, t.hour());
    text[13] = ':';
    two(14, t.minute());
    text[16] = ':';
    two(17, t.second());
    return QByteArray(text, 19);
}

TDynContext::TDynContext(TSessionImpl &self) : Self(self), Db(*self.Db) {}

std::vector<TDynSnap> TDynContext::Sessions(bool withLists) const
{
    std::vector<TDynSnap> out;
    Db.Dyn.ForEachSession([&](TSessionImpl *s) {
        TDynSnap n;
        n.Sid = s->Sid;
        n.UserId = s->UserId;
        n.User = s->User;
        n.Self = s == &Self;
        n.SqlTrace = s->Trace.Enabled();
        const TDynSession &d = *s->Dyn;
        std::lock_guard lock(d.Mutex);
        n.Module = s->Module;
        n.Action = s->Action;
        n.ClientInfo = s->ClientInfo;
        n.ClientIdentifier = s->ClientIdentifier;
        n.Serial = d.Serial;
        n.LogonTime = d.LogonTime;
        n.OsUser = d.OsUser;
        n.Machine = d.Machine;
        n.Program = d.Program;
        n.JobSource = d.JobSource;
        n.JobId = d.JobId;
        n.Schema = d.Schema;
        n.Active = d.Active;
        n.Killed = d.Killed.load() != 0;
        n.LastCallMs = d.LastCallMs;
        n.CommandCode = d.CommandCode;
        n.SqlId = d.SqlId;
        n.PrevSqlId = d.PrevSqlId;
        n.SqlHash = d.SqlHash;
        n.PrevSqlHash = d.PrevSqlHash;
        n.SqlExecStartMs = d.SqlExecStartMs;
        n.PrevExecStartMs = d.PrevExecStartMs;
        n.TxOpen = d.TxOpen;
        n.TxSequence = d.TxSequence;
        n.TxStart = d.TxStart;
        n.TxName = d.TxName;
        n.TxObjects = d.TxObjects;
        n.Waiting = d.Waiting;
        n.WaitStart = d.WaitStart;
        for (const auto &[event, counter] : d.Events) {
            n.EventWaits += counter.Waits;
        }
        std::copy(std::begin(d.Stats), std::end(d.Stats), n.Stats.begin());
        n.DbTimeMicro = d.DbTimeMicro;
        n.CpuMicro = d.CpuMicro;
        n.ParseMicro = d.ParseMicro.load(std::memory_order_relaxed);
        n.HardParseMicro = d.HardParseMicro.load(std::memory_order_relaxed);
        n.SqlExecMicro = d.SqlExecMicro.load(std::memory_order_relaxed);
        n.PlsqlMicro = d.PlsqlMicro.load(std::memory_order_relaxed);
        if (withLists) {
            n.Events = d.Events;
            n.Cursors = d.Cursors;
            const long long kept = std::min(d.PastWaitCount, static_cast<long long>(d.PastWaits.size()));
            for (long long k = 1; k <= kept; ++k) {
                const TDynPastWait &w =
                    d.PastWaits[static_cast<size_t>(d.PastWaitCount - k) % d.PastWaits.size()];
                n.PastWaits.push_back({*w.Event, w.P1, w.P2, w.P3, w.Micro, w.SinceLastMicro});
            }
        }
        out.push_back(std::move(n));
    });
    std::sort(out.begin(), out.end(),
              [](const TDynSnap &a, const TDynSnap &b) { return a.Sid < b.Sid; });
    return out;
}

const TDynSnap *TDynContext::Holder(const std::vector<TDynSnap> &sessions)
{
    for (const TDynSnap &s : sessions) {
        if (s.TxOpen) {
            return &s;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Value helpers

QByteArray DynRaw(quint64 value)
{
    QByteArray bytes(8, '\0');
    for (int i = 7; i >= 0; --i) {
        bytes[i] = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

TDynTimeMs DynLoadTime(const TDynSqlEntry &entry)
{
    return TDynTimeMs{entry.LoadMs, '/'};
}

TDynValue DynSqlText(const TDynSqlEntry &entry, qsizetype limit)
{
    if (entry.Text.isEmpty()) {
        return TDynValue();
    }
    if (entry.Text.size() > limit) {
        return TDynValue(entry.Text.left(limit));
    }
    return entry.TextUtf8.isEmpty() ? TDynValue(entry.Text) : TDynValue::Utf8(entry.TextUtf8);
}

TDynTimeMs DynTime(long long epochMs)
{
    return TDynTimeMs{epochMs};
}

QString DynHex(quint64 value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

quint64 DynSessionAddress(int sid)
{
    return 0x000000007A100000ULL + quint64(sid) * 0x2F8ULL;
}

quint64 DynProcessAddress(int sid)
{
    return 0x000000007B200000ULL + quint64(sid) * 0x1C0ULL;
}

quint64 DynSqlAddress(quint32 hash)
{
    return 0x0000000070000000ULL + (quint64(hash) << 4);
}

TDynWaitClass DynWaitClassOf(const QString &event)
{
    if (event.startsWith(QLatin1String("SQL*Net message from"))) {
        return {"Idle", 6, 2723168908LL};
    }
    if (event.startsWith(QLatin1String("SQL*Net"))) {
        return {"Network", 7, 2000153315LL};
    }
    if (event.startsWith(QLatin1String("enq: TX"))) {
        return {"Application", 1, 4217450380LL};
    }
    if (event == QLatin1String("log file sync")) {
        return {"Commit", 5, 3386400367LL};
    }
    if (event.startsWith(QLatin1String("db file"))) {
        return {"User I/O", 8, 1740759767LL};
    }
    return {"Other", 0, 1893977003LL};
}

long long DynEventId(const QString &event)
{
    // An MD5 per name: every V$SESSION row asks for its event's and module's, mostly the same few.
    thread_local std::unordered_map<QString, long long> known;
    const auto it = known.find(event);
    if (it != known.end()) {
        return it->second;
    }
    if (known.size() > 1024) {
        known.clear();
    }
    const long long id = SqlIdentityOf(event).HashValue;
    known.emplace(event, id);
    return id;
}

void DynNoRows(const TDynContext &, TDynRows &) {}

} // namespace engine
