// More dynamic views (V$SQL, V$SQL_PLAN, V$TRANSACTION, V$LOCKED_OBJECT, the file views, ...) and
// the dictionary views read from live state or from the grants: the NLS views,
// DATABASE_PROPERTIES, GLOBAL_NAME, PRODUCT_COMPONENT_VERSION, DICTIONARY, DICT_COLUMNS,
// ROLE_SYS_PRIVS and ROLE_TAB_PRIVS.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/translate/Explain.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/storage/StorageCatalog.h"
#include "engine/sql/SqlText.h"
#include "engine/sql/Parser.h"
#include "engine/types/Nls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimeZone>

namespace engine
{

namespace
{

const char *const kDynSql =
    "SQL_TEXT V1000, SQL_FULLTEXT C, SQL_ID V13, SHARABLE_MEM N, PERSISTENT_MEM N, RUNTIME_MEM N, "
    "SORTS N, LOADED_VERSIONS N, OPEN_VERSIONS N, USERS_OPENING N, FETCHES N, EXECUTIONS N, "
    "PX_SERVERS_EXECUTIONS N, END_OF_FETCH_COUNT N, USERS_EXECUTING N, LOADS N, "
    "FIRST_LOAD_TIME V76, INVALIDATIONS N, PARSE_CALLS N, DISK_READS N, DIRECT_WRITES N, "
    "DIRECT_READS N, BUFFER_GETS N, APPLICATION_WAIT_TIME N, CONCURRENCY_WAIT_TIME N, "
    "CLUSTER_WAIT_TIME N, USER_IO_WAIT_TIME N, PLSQL_EXEC_TIME N, JAVA_EXEC_TIME N, "
    "ROWS_PROCESSED N, COMMAND_TYPE N, OPTIMIZER_MODE V10, OPTIMIZER_COST N, OPTIMIZER_ENV R2000, "
    "OPTIMIZER_ENV_HASH_VALUE N, PARSING_USER_ID N, PARSING_SCHEMA_ID N, PARSING_SCHEMA_NAME V128, "
    "KEPT_VERSIONS N, ADDRESS R8, TYPE_CHK_HEAP R8, HASH_VALUE N, OLD_HASH_VALUE N, "
    "PLAN_HASH_VALUE N, FULL_PLAN_HASH_VALUE N, CHILD_NUMBER N, SERVICE V64, SERVICE_HASH N, "
    "MODULE V64, MODULE_HASH N, ACTION V64, ACTION_HASH N, SERIALIZABLE_ABORTS N, "
    "OUTLINE_CATEGORY V64, CPU_TIME N, ELAPSED_TIME N, OUTLINE_SID N, CHILD_ADDRESS R8, "
    "SQLTYPE N, REMOTE V1, OBJECT_STATUS V19, LITERAL_HASH_VALUE N, LAST_LOAD_TIME V76, "
    "IS_OBSOLETE V1, IS_BIND_SENSITIVE V1, IS_BIND_AWARE V1, IS_SHAREABLE V1, CHILD_LATCH N, "
    "SQL_PROFILE V64, SQL_PATCH V128, SQL_PLAN_BASELINE V128, PROGRAM_ID N, PROGRAM_LINE# N, "
    "EXACT_MATCHING_SIGNATURE N, FORCE_MATCHING_SIGNATURE N, LAST_ACTIVE_TIME D, BIND_DATA R2000, "
    "TYPECHECK_MEM N, IO_CELL_OFFLOAD_ELIGIBLE_BYTES N, IO_INTERCONNECT_BYTES N, "
    "PHYSICAL_READ_REQUESTS N, PHYSICAL_READ_BYTES N, PHYSICAL_WRITE_REQUESTS N, "
    "PHYSICAL_WRITE_BYTES N, OPTIMIZED_PHY_READ_REQUESTS N, LOCKED_TOTAL N, PINNED_TOTAL N, "
    "IO_CELL_UNCOMPRESSED_BYTES N, IO_CELL_OFFLOAD_RETURNED_BYTES N, CON_ID N, "
    "IS_REOPTIMIZABLE V1, IS_RESOLVED_ADAPTIVE_PLAN V1, IM_SCANS N, IM_SCAN_BYTES_UNCOMPRESSED N, "
    "IM_SCAN_BYTES_INMEMORY N, DDL_NO_INVALIDATE V1, IS_ROLLING_INVALID V1, "
    "IS_ROLLING_REFRESH_INVALID V1, RESULT_CACHE V1, SQL_QUARANTINE V128, AVOIDED_EXECUTIONS N";

const char *const kDynSqlPlan =
    "ADDRESS R8, HASH_VALUE N, SQL_ID V13, PLAN_HASH_VALUE N, FULL_PLAN_HASH_VALUE N, "
    "CHILD_ADDRESS R8, CHILD_NUMBER N, TIMESTAMP D, OPERATION V30, OPTIONS V30, OBJECT_NODE V40, "
    "OBJECT# N, OBJECT_OWNER V128, OBJECT_NAME V128, OBJECT_ALIAS V261, OBJECT_TYPE V20, "
    "OPTIMIZER V20, ID N, PARENT_ID N, DEPTH N, POSITION N, SEARCH_COLUMNS N, COST N, "
    "CARDINALITY N, BYTES N, OTHER_TAG V35, PARTITION_START V64, PARTITION_STOP V64, "
    "PARTITION_ID N, OTHER V4000, DISTRIBUTION V20, CPU_COST N, IO_COST N, TEMP_SPACE N, "
    "ACCESS_PREDICATES V4000, FILTER_PREDICATES V4000, PROJECTION V4000, TIME N, "
    "QBLOCK_NAME V128, REMARKS V4000, OTHER_XML C, CON_ID N";

const char *const kDynSqlBindCapture =
    "ADDRESS R8, HASH_VALUE N, SQL_ID V13, CHILD_ADDRESS R8, CHILD_NUMBER N, NAME V128, "
    "POSITION N, DUP_POSITION N, DATATYPE N, DATATYPE_STRING V15, CHARACTER_SID N, PRECISION N, "
    "SCALE N, MAX_LENGTH N, WAS_CAPTURED V3, LAST_CAPTURED D, VALUE_STRING V4000, "
    "VALUE_ANYDATA C, CON_ID N";

const char *const kDynSessionWait =
    "SID N, SEQ# N, EVENT V64, P1TEXT V64, P1 N, P1RAW R8, P2TEXT V64, P2 N, P2RAW R8, "
    "P3TEXT V64, P3 N, P3RAW R8, WAIT_CLASS_ID N, WAIT_CLASS# N, WAIT_CLASS V64, WAIT_TIME N, "
    "SECONDS_IN_WAIT N, STATE V19, WAIT_TIME_MICRO N, TIME_REMAINING_MICRO N, "
    "TIME_SINCE_LAST_WAIT_MICRO N, CON_ID N";

const char *const kDynEventName =
    "EVENT# N, EVENT_ID N, NAME V64, PARAMETER1 V64, PARAMETER2 V64, PARAMETER3 V64, "
    "WAIT_CLASS_ID N, WAIT_CLASS# N, WAIT_CLASS V64, DISPLAY_NAME V64, CON_ID N";

const char *const kDynTransaction =
    "ADDR R8, XIDUSN N, XIDSLOT N, XIDSQN N, UBAFIL N, UBABLK N, UBASQN N, UBAREC N, STATUS V16, "
    "START_TIME V20, START_SCNB N, START_SCNW N, START_UEXT N, START_UBAFIL N, START_UBABLK N, "
    "START_UBASQN N, START_UBAREC N, SES_ADDR R8, FLAG N, SPACE V3, RECURSIVE V3, NOUNDO V3, "
    "PTX V3, NAME V256, PRV_XIDUSN N, PRV_XIDSLT N, PRV_XIDSQN N, PTX_XIDUSN N, PTX_XIDSLT N, "
    "PTX_XIDSQN N, DSCN-B N, DSCN-W N, USED_UBLK N, USED_UREC N, LOG_IO N, PHY_IO N, CR_GET N, "
    "CR_CHANGE N, START_DATE D, DSCN_BASE N, DSCN_WRAP N, START_SCN N, DEPENDENT_SCN N, XID R8, "
    "PRV_XID R8, PTX_XID R8, CON_ID N";

const char *const kDynLockedObject =
    "XIDUSN N, XIDSLOT N, XIDSQN N, OBJECT_ID N, SESSION_ID N, ORACLE_USERNAME V128, "
    "OS_USER_NAME V128, PROCESS V24, LOCKED_MODE N, CON_ID N";

const char *const kDynSysStat = "STATISTIC# N, NAME V64, CLASS N, VALUE N, STAT_ID N, CON_ID N";

const char *const kDynTimezoneNames = "TZNAME V64, TZABBREV V64, CON_ID N";

const char *const kDynDatafile =
    "FILE# N, CREATION_CHANGE# N, CREATION_TIME D, TS# N, RFILE# N, STATUS V7, ENABLED V10, "
    "CHECKPOINT_CHANGE# N, CHECKPOINT_TIME D, UNRECOVERABLE_CHANGE# N, UNRECOVERABLE_TIME D, "
    "LAST_CHANGE# N, LAST_TIME D, OFFLINE_CHANGE# N, ONLINE_CHANGE# N, ONLINE_TIME D, BYTES N, "
    "BLOCKS N, CREATE_BYTES N, BLOCK_SIZE N, NAME V513, PLUGGED_IN N, BLOCK1_OFFSET N, "
    "AUX_NAME V513, FIRST_NONLOGGED_SCN N, FIRST_NONLOGGED_TIME D, FOREIGN_DBID N, "
    "FOREIGN_CREATION_CHANGE# N, FOREIGN_CREATION_TIME D, PLUGGED_READONLY V3, PLUGIN_CHANGE# N, "
    "PLUGIN_RESETLOGS_CHANGE# N, PLUGIN_RESETLOGS_TIME D, CON_ID N";

const char *const kDynTempfile =
    "FILE# N, CREATION_CHANGE# N, CREATION_TIME D, TS# N, RFILE# N, STATUS V7, ENABLED V10, "
    "BYTES N, BLOCKS N, CREATE_BYTES N, BLOCK_SIZE N, NAME V513, CON_ID N";

const char *const kDynTablespace = "TS# N, NAME V30, INCLUDED_IN_DATABASE_BACKUP V3, BIGFILE V3, "
                                   "FLASHBACK_ON V3, ENCRYPT_IN_BACKUP V3, CON_ID N";

const char *const kDynControlfile =
    "STATUS V7, NAME V513, IS_RECOVERY_DEST_FILE V3, BLOCK_SIZE N, FILE_SIZE_BLKS N, CON_ID N";

const char *const kDynBgProcess = "PADDR R8, PSERIAL# N, NAME V5, DESCRIPTION V64, ERROR N, CON_ID N";

const char *const kNlsParameters = "PARAMETER V30, VALUE V64";
const char *const kNlsDatabaseParameters = "PARAMETER V128, VALUE V64";
const char *const kDatabaseProperties =
    "PROPERTY_NAME V128, PROPERTY_VALUE V4000, DESCRIPTION V4000";
const char *const kGlobalName = "GLOBAL_NAME V4000";
const char *const kDynBlockChangeTracking = "STATUS V10, FILENAME V513, BYTES N, CON_ID N";
const char *const kProductComponentVersion =
    "PRODUCT V80, VERSION V80, VERSION_FULL V160, STATUS V80";

constexpr long long kScnBase = 2400000;

long long TxId1(const TDynSnap &s)
{
    return 1 + s.TxSequence % 10;
}

long long TxSlot(const TDynSnap &s)
{
    return s.Sid % 32;
}

QByteArray TxXid(const TDynSnap &s)
{
    return DynRaw((quint64(TxId1(s)) << 48) | (quint64(TxSlot(s)) << 32) | quint64(s.TxSequence));
}

void SqlRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const quint64 address = DynSqlAddress(e.HashValue);
        auto r = rows.Add();
        r("SQL_TEXT", DynSqlText(e, 1000))("SQL_FULLTEXT", DynSqlText(e))("SQL_ID", e.SqlId);
        r("SHARABLE_MEM", 12000 + 2 * e.Text.size())("PERSISTENT_MEM", 4000)("RUNTIME_MEM", 3200);
        r("SORTS", 0)("LOADED_VERSIONS", 1)("OPEN_VERSIONS", e.UsersOpening > 0 ? 1 : 0);
        r("USERS_OPENING", e.UsersOpening)("FETCHES", e.Fetches)("EXECUTIONS", e.Executions);
        r("PX_SERVERS_EXECUTIONS", 0)("END_OF_FETCH_COUNT", e.EndOfFetch);
        r("USERS_EXECUTING", e.UsersExecuting)("LOADS", 1);
        r("FIRST_LOAD_TIME", DynLoadTime(e));
        r("INVALIDATIONS", 0)("PARSE_CALLS", e.ParseCalls)("DISK_READS", e.DiskReads);
        r("DIRECT_WRITES", 0)("DIRECT_READS", 0)("BUFFER_GETS", e.BufferGets);
        r("APPLICATION_WAIT_TIME", e.ApplicationWaitMicro)("CONCURRENCY_WAIT_TIME", 0);
        r("CLUSTER_WAIT_TIME", 0)("USER_IO_WAIT_TIME", 0)("PLSQL_EXEC_TIME", e.PlsqlMicro);
        r("JAVA_EXEC_TIME", 0)("ROWS_PROCESSED", e.RowsProcessed)("COMMAND_TYPE", e.CommandType);
        r("OPTIMIZER_MODE", QStringLiteral("ALL_ROWS"))("OPTIMIZER_COST", e.CommandType == 3 ? 2 : 0);
        r("OPTIMIZER_ENV_HASH_VALUE", 3894309284LL)("PARSING_USER_ID", e.ParsingUserId);
        r("PARSING_SCHEMA_ID", e.ParsingSchemaId)("PARSING_SCHEMA_NAME", e.ParsingSchema);
        r("KEPT_VERSIONS", 0)("ADDRESS", DynRaw(address))("TYPE_CHK_HEAP", DynRaw(0));
        r("HASH_VALUE", e.HashValue)("OLD_HASH_VALUE", e.HashValue ^ 0x5A5A5A5Au);
        r("PLAN_HASH_VALUE", 0)("FULL_PLAN_HASH_VALUE", 0)("CHILD_NUMBER", 0);
        r("SERVICE", QStringLiteral("SYS$USERS"))("SERVICE_HASH", 0);
        r("MODULE", e.Module)("MODULE_HASH", e.Module.isEmpty() ? 0 : DynEventId(e.Module));
        r("ACTION", e.Action)("ACTION_HASH", e.Action.isEmpty() ? 0 : DynEventId(e.Action));
        r("SERIALIZABLE_ABORTS", 0)("CPU_TIME", e.CpuMicro)("ELAPSED_TIME", e.ElapsedMicro);
        r("CHILD_ADDRESS", DynRaw(address + 8))("SQLTYPE", 6)("REMOTE", QStringLiteral("N"));
        r("OBJECT_STATUS", QStringLiteral("VALID"))("LITERAL_HASH_VALUE", 0);
        r("LAST_LOAD_TIME", DynLoadTime(e));
        r("IS_OBSOLETE", QStringLiteral("N"))("IS_BIND_SENSITIVE", QStringLiteral("N"));
        r("IS_BIND_AWARE", QStringLiteral("N"))("IS_SHAREABLE", QStringLiteral("Y"))("CHILD_LATCH", 0);
        r("PROGRAM_ID", 0)("PROGRAM_LINE#", 0)("EXACT_MATCHING_SIGNATURE", e.HashValue);
        r("FORCE_MATCHING_SIGNATURE", e.HashValue)("LAST_ACTIVE_TIME", DynTime(e.LastActiveMs));
        r("TYPECHECK_MEM", 0)("IO_CELL_OFFLOAD_ELIGIBLE_BYTES", 0);
        r("IO_INTERCONNECT_BYTES", e.DiskReads * 4096)("PHYSICAL_READ_REQUESTS", e.DiskReads);
        r("PHYSICAL_READ_BYTES", e.DiskReads * 4096)("PHYSICAL_WRITE_REQUESTS", 0);
        r("PHYSICAL_WRITE_BYTES", 0)("OPTIMIZED_PHY_READ_REQUESTS", 0);
        r("LOCKED_TOTAL", e.ParseCalls)("PINNED_TOTAL", e.ParseCalls + e.Executions);
        r("IO_CELL_UNCOMPRESSED_BYTES", 0)("IO_CELL_OFFLOAD_RETURNED_BYTES", 0)("CON_ID", 0);
        r("IS_REOPTIMIZABLE", QStringLiteral("N"))("IM_SCANS", 0);
        r("IM_SCAN_BYTES_UNCOMPRESSED", 0)("IM_SCAN_BYTES_INMEMORY", 0);
        r("DDL_NO_INVALIDATE", QStringLiteral("N"))("IS_ROLLING_INVALID", QStringLiteral("N"));
        r("IS_ROLLING_REFRESH_INVALID", QStringLiteral("N"))("RESULT_CACHE", QStringLiteral("N"));
        r("AVOIDED_EXECUTIONS", 0);
    }
}

bool Plannable(int commandType)
{
    return commandType == 2 || commandType == 3 || commandType == 6 || commandType == 7 ||
           commandType == 189;
}

void SqlPlanRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        if (!Plannable(e.CommandType)) {
            continue;
        }
        std::vector<TPlanRow> plan;
        // Names resolve in the schema that parsed the statement.
        const QString schema = c.Self.Schema;
        c.Self.Schema = e.ParsingSchema.isEmpty() ? schema : e.ParsingSchema;
        try {
            const TParseResult parsed = ParseStatement(e.Text);
            if (parsed.Ok()) {
                plan = PlanRows(c.Self, *parsed.Statement, e.Text);
            }
        } catch (const std::exception &) {
            plan.clear(); // objects this session may not read: no plan to show
        }
        c.Self.Schema = schema;
        if (plan.empty()) {
            continue;
        }
        QString shape;
        for (const TPlanRow &p : plan) {
            shape += p.Operation + QLatin1Char(' ') + p.Options + QLatin1Char(' ') + p.Object + QLatin1Char('\n');
        }
        const long long planHash = SqlIdentityOf(shape).HashValue;
        const quint64 address = DynSqlAddress(e.HashValue);
        for (const TPlanRow &p : plan) {
            const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
            QVariant objectId;
            if (!p.Object.isEmpty()) {
                objectId = SqlScalar(c.Self.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = ?"),
                                     {p.Owner, p.Object, p.ObjectType.isEmpty() ? QStringLiteral("TABLE") : p.ObjectType});
            }
            auto r = rows.Add();
            r("ADDRESS", DynRaw(address))("HASH_VALUE", e.HashValue)("SQL_ID", e.SqlId);
            r("PLAN_HASH_VALUE", planHash)("FULL_PLAN_HASH_VALUE", planHash);
            r("CHILD_ADDRESS", DynRaw(address + 8))("CHILD_NUMBER", 0)("TIMESTAMP", e.LastLoad);
            r("OPERATION", p.Operation)("OPTIONS", text(p.Options))("OBJECT#", objectId);
            r("OBJECT_OWNER", text(p.Owner))("OBJECT_NAME", text(p.Object));
            r("OBJECT_ALIAS", p.Alias.isEmpty() ? QVariant() : QVariant(p.Alias + QStringLiteral("@SEL$1")));
            r("OBJECT_TYPE", text(p.ObjectType));
            r("OPTIMIZER", p.Id == 0 ? QVariant(QStringLiteral("ALL_ROWS")) : QVariant());
            r("ID", p.Id)("PARENT_ID", p.ParentId < 0 ? QVariant() : QVariant(p.ParentId));
            r("DEPTH", p.Depth)("POSITION", p.Position)("ACCESS_PREDICATES", text(p.Access))("FILTER_PREDICATES", text(p.Filter));
            const auto figure = [](long long v) { return v < 0 ? QVariant() : QVariant(v); };
            r("COST", figure(p.Cost))("CARDINALITY", figure(p.Cardinality))("BYTES", figure(p.Bytes))("IO_COST", figure(p.Cost));
            r("QBLOCK_NAME", p.Id == 0 ? QVariant() : QVariant(QStringLiteral("SEL$1")))("CON_ID", 0);
        }
    }
}

// Bind markers of a statement text, in order: outside quotes and comments.
QStringList BindNames(const QString &text)
{
    QStringList names;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const int end = int(text.indexOf(ch, i + 1));
            if (end < 0) {
                break;
            }
            i = end;
        } else if (ch == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const int end = int(text.indexOf(QLatin1Char('\n'), i));
            if (end < 0) {
                break;
            }
            i = end;
        } else if (ch == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0) {
                break;
            }
            i = end + 1;
        } else if (ch == QLatin1Char(':') && i + 1 < n &&
                   (text.at(i + 1).isLetterOrNumber() || text.at(i + 1) == QLatin1Char('_')) &&
                   (i == 0 || text.at(i - 1) != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_') ||
                             text.at(j) == QLatin1Char('$') || text.at(j) == QLatin1Char('#'))) {
                ++j;
            }
            names << QLatin1Char(':') + text.mid(i + 1, j - i - 1).toUpper();
            i = j - 1;
        }
    }
    return names;
}

void SqlBindCaptureRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const QStringList names = BindNames(e.Text);
        const quint64 address = DynSqlAddress(e.HashValue);
        for (int i = 0; i < names.size(); ++i) {
            const int first = int(names.indexOf(names[i]));
            rows.Add()("ADDRESS", DynRaw(address))("HASH_VALUE", e.HashValue)("SQL_ID", e.SqlId)(
                "CHILD_ADDRESS", DynRaw(address + 8))("CHILD_NUMBER", 0)("NAME", names[i])(
                "POSITION", i + 1)("DUP_POSITION", first == i ? QVariant() : QVariant(first + 1))(
                "DATATYPE", 1)("DATATYPE_STRING", QStringLiteral("VARCHAR2(32767)"))(
                "CHARACTER_SID", 873)("PRECISION", QVariant())("SCALE", QVariant())(
                "MAX_LENGTH", 32767)("WAS_CAPTURED", QStringLiteral("NO"))("CON_ID", 0);
        }
    }
}

void SessionWaitRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions();
    const TDynSnap *holder = TDynContext::Holder(sessions);
    const long long nowMs = QDateTime::currentMSecsSinceEpoch();
    for (const TDynSnap &s : sessions) {
        long long waits = 0;
        for (const auto &[event, counter] : s.Events) {
            waits += counter.Waits;
        }
        auto r = rows.Add();
        r("SID", s.Sid)("SEQ#", waits % 65536)("P1RAW", DynRaw(0))("P2RAW", DynRaw(0))("P3RAW", DynRaw(0));
        QString event;
        QString state;
        long long inWait = 0;
        if (s.Waiting) {
            event = QStringLiteral("enq: TX - row lock contention");
            state = QStringLiteral("WAITING");
            inWait = s.WaitStart.isValid() ? std::max<qint64>(0, s.WaitStart.secsTo(QDateTime::currentDateTime())) : 0;
            r("P1TEXT", QStringLiteral("name|mode"))("P1", 1415053318)("P2TEXT", QStringLiteral("usn<<16 | slot"));
            r("P2", holder ? (TxId1(*holder) * 65536 + TxSlot(*holder)) : 0)("P3TEXT", QStringLiteral("sequence"));
            r("P3", holder ? holder->TxSequence : 0);
        } else if (s.Active) {
            event = QStringLiteral("SQL*Net message to client");
            state = QStringLiteral("WAITED SHORT TIME");
            r("P1TEXT", QStringLiteral("driver id"))("P1", 1650815232)("P2TEXT", QStringLiteral("#bytes"))("P2", 1);
            r("P3", 0);
        } else {
            event = QStringLiteral("SQL*Net message from client");
            state = QStringLiteral("WAITING");
            inWait = std::max(0LL, (nowMs - s.LastCallMs) / 1000);
            r("P1TEXT", QStringLiteral("driver id"))("P1", 1650815232)("P2TEXT", QStringLiteral("#bytes"))("P2", 1);
            r("P3", 0);
        }
        const TDynWaitClass wc = DynWaitClassOf(event);
        r("EVENT", event)("WAIT_CLASS_ID", wc.Id)("WAIT_CLASS#", wc.Number);
        r("WAIT_CLASS", QString::fromLatin1(wc.Name))("WAIT_TIME", state == QLatin1String("WAITING") ? 0 : -1);
        r("SECONDS_IN_WAIT", inWait)("STATE", state)("WAIT_TIME_MICRO", inWait * 1000000);
        r("TIME_REMAINING_MICRO", -1)("TIME_SINCE_LAST_WAIT_MICRO", 0)("CON_ID", 0);
    }
}

// The wait events the engine counts, with Oracle's parameter names.
struct TEventName {
    const char *Name;
    const char *P[3];
};
const TEventName kEventNames[] = {
    {"enq: TX - row lock contention", "name|mode", "usn<<16 | slot", "sequence"},
    {"log file sync", "buffer#", "sync scn", ""},
    {"SQL*Net message to client", "driver id", "#bytes", ""},
    {"SQL*Net message from client", "driver id", "#bytes", ""},
    {"SQL*Net break/reset to client", "driver id", "break?", ""},
    {"db file sequential read", "file#", "block#", "blocks"},
    {"db file scattered read", "file#", "block#", "blocks"},
};

} // namespace

const char *const *DynEventParameters(const QString &event)
{
    for (const TEventName &e : kEventNames) {
        if (event == QLatin1String(e.Name)) {
            return e.P;
        }
    }
    return nullptr;
}

namespace
{

void EventNameRows(const TDynContext &, TDynRows &rows)
{
    for (const TEventName &e : kEventNames) {
        const QString name = QString::fromLatin1(e.Name);
        const TDynWaitClass wc = DynWaitClassOf(name);
        const auto text = [](const char *p) { return *p == 0 ? QVariant() : QVariant(QString::fromLatin1(p)); };
        rows.Add()("EVENT#", DynEventId(name) % 2000)("EVENT_ID", DynEventId(name))("NAME", name)(
            "PARAMETER1", text(e.P[0]))("PARAMETER2", text(e.P[1]))("PARAMETER3", text(e.P[2]))(
            "WAIT_CLASS_ID", wc.Id)("WAIT_CLASS#", wc.Number)("WAIT_CLASS", QString::fromLatin1(wc.Name))(
            "DISPLAY_NAME", name)("CON_ID", 0);
    }
}

void TransactionRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        if (!s.TxOpen) {
            continue;
        }
        const long long scn = kScnBase + s.TxSequence * 3;
        auto r = rows.Add();
        // ADDR is the TADDR of the session in V$SESSION.
        r("ADDR", DynRaw(0x0000000079000000ULL + quint64(s.TxSequence) * 0x248))("XIDUSN", TxId1(s))("XIDSLOT", TxSlot(s));
        r("XIDSQN", s.TxSequence)("UBAFIL", 4)("UBABLK", 0)("UBASQN", 0)("UBAREC", 0);
        r("STATUS", QStringLiteral("ACTIVE"))("START_TIME", s.TxStart.toString(QStringLiteral("MM/dd/yy HH:mm:ss")));
        r("START_SCNB", scn)("START_SCNW", 0)("START_UEXT", 0)("START_UBAFIL", 4)("START_UBABLK", 0);
        r("START_UBASQN", 0)("START_UBAREC", 0)("SES_ADDR", DynRaw(DynSessionAddress(s.Sid)))("FLAG", 3587);
        r("SPACE", QStringLiteral("NO"))("RECURSIVE", QStringLiteral("NO"))("NOUNDO", QStringLiteral("NO"));
        r("PTX", QStringLiteral("NO"))("NAME", s.TxName)("PRV_XIDUSN", 0)("PRV_XIDSLT", 0)("PRV_XIDSQN", 0)("PTX_XIDUSN", 0);
        r("PTX_XIDSLT", 0)("PTX_XIDSQN", 0)("DSCN-B", 0)("DSCN-W", 0)("USED_UBLK", 1);
        r("USED_UREC", qMax<long long>(1, s.Stats[dsDbBlockChanges]))("LOG_IO", s.Stats[dsDbBlockGets]);
        r("PHY_IO", s.Stats[dsPhysicalReads])("CR_GET", s.Stats[dsConsistentGets]);
        r("CR_CHANGE", s.Stats[dsConsistentChanges])("START_DATE", s.TxStart)("DSCN_BASE", 0);
        r("DSCN_WRAP", 0)("START_SCN", scn)("DEPENDENT_SCN", 0)("XID", TxXid(s))("PRV_XID", DynRaw(0));
        r("PTX_XID", DynRaw(0))("CON_ID", 0);
    }
}

void LockedObjectRows(const TDynContext &c, TDynRows &rows)
{
    const QString process = QString::number(QCoreApplication::applicationPid());
    for (const TDynSnap &s : c.Sessions()) {
        if (!s.TxOpen) {
            continue;
        }
        for (long long object : s.TxObjects) {
            rows.Add()("XIDUSN", TxId1(s))("XIDSLOT", TxSlot(s))("XIDSQN", s.TxSequence)(
                "OBJECT_ID", object)("SESSION_ID", s.Sid)("ORACLE_USERNAME", s.User)(
                "OS_USER_NAME", s.OsUser)("PROCESS", process)("LOCKED_MODE", 3)("CON_ID", 0);
        }
    }
}

// Every session's work since startup: the sessions that ended and the live ones, this session's
// reads up to this moment.
void SysStatRows(const TDynContext &c, TDynRows &rows)
{
    DynRefreshIo(c.Self);
    std::array<long long, dsStatisticCount> totals = c.Db.Dyn.EndedSessionStats();
    for (const TDynSnap &s : c.Sessions()) {
        for (size_t i = 0; i < totals.size(); ++i) {
            totals[i] += s.Stats[i];
        }
    }
    for (int i = 0; i < dsStatisticCount; ++i) {
        const TDynStatName &n = DynStatName(i);
        const QString name = QString::fromLatin1(n.Name);
        rows.Add()("STATISTIC#", i)("NAME", name)("CLASS", n.Class)("VALUE", totals[size_t(i)])(
            "STAT_ID", DynEventId(name))("CON_ID", 0);
    }
}

void TimezoneNameRows(const TDynContext &, TDynRows &rows)
{
    static const std::vector<std::pair<QString, QString>> zones = [] {
        std::vector<std::pair<QString, QString>> list;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QTimeZone zone(id);
            list.emplace_back(QString::fromLatin1(id), zone.abbreviation(now));
        }
        return list;
    }();
    for (const auto &[name, abbrev] : zones) {
        rows.Add()("TZNAME", name)("TZABBREV", abbrev)("CON_ID", 0);
    }
}

struct TFileRow {
    long long Id;
    QString Tablespace, Name, Status;
    long long Blocks, BlockSize;
    QVariant TsNumber;
    QString TablespaceStatus;
};

// The files as DBA_DATA_FILES and DBA_TEMP_FILES show them. A tablespace's number is the order in
// which it was made (its rowid less one): the seeded ones are 0 to 4, as Oracle numbers them.
std::vector<TFileRow> Files(const TDynContext &c, bool temp)
{
    std::vector<TFileRow> files;
    TSqlStmt q(
        c.Self.Conn,
        QStringLiteral("SELECT f.file_id, f.tablespace_name, f.file_name, f.status, f.blocks, "
                       "f.block_size, t.rowid - 1, t.status FROM brv_dict_files f "
                       "LEFT JOIN brv_tablespaces t ON t.tablespace_name = f.tablespace_name "
                       "WHERE f.temp = ? ORDER BY f.file_id"));
    q.BindAll({temp ? QStringLiteral("Y") : QStringLiteral("N")});
    while (q.Step()) {
        files.push_back(
            {q.Int(0), q.Text(1), q.Text(2), q.Text(3), q.Int(4), q.Int(5), q.Value(6), q.Text(7)});
    }
    return files;
}

QString FileEnabled(const TFileRow &f)
{
    if (f.Status == QLatin1String("OFFLINE")) {
        return QStringLiteral("DISABLED");
    }
    return f.TablespaceStatus == QLatin1String("READ ONLY") ? QStringLiteral("READ ONLY")
                                                            : QStringLiteral("READ WRITE");
}

void TablespaceRows(const TDynContext &c, TDynRows &rows)
{
    TSqlStmt q(c.Self.Conn, QStringLiteral("SELECT rowid - 1, tablespace_name, contents, bigfile "
                                           "FROM brv_tablespaces ORDER BY rowid"));
    while (q.Step()) {
        // Temporary tablespaces are never part of a database backup.
        const bool temporary = q.Text(2) == QLatin1String("TEMPORARY");
        rows.Add()("TS#", q.Int(0))("NAME", q.Text(1))(
            "INCLUDED_IN_DATABASE_BACKUP",
            temporary ? QStringLiteral("NO") : QStringLiteral("YES"))("BIGFILE", q.Text(3))(
            "FLASHBACK_ON", QStringLiteral("YES"))("ENCRYPT_IN_BACKUP", QVariant())("CON_ID", 0);
    }
}

// The engine keeps no creation, checkpoint or nologging SCNs and times of its files: those
// columns are NULL; the others without a counterpart are what Oracle shows for a file of an open
// database never taken offline, plugged in or recovered.
void DatafileRows(const TDynContext &c, TDynRows &rows)
{
    for (const TFileRow &f : Files(c, false)) {
        const QString status = f.Status == QLatin1String("OFFLINE")      ? QStringLiteral("OFFLINE")
                               : f.Tablespace == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM")
                                                                         : QStringLiteral("ONLINE");
        auto r = rows.Add();
        r("FILE#", f.Id)("CREATION_CHANGE#", QVariant())("CREATION_TIME", QVariant())("TS#",
                                                                                      f.TsNumber);
        r("RFILE#", f.Id)("STATUS", status)("ENABLED", FileEnabled(f))("CHECKPOINT_CHANGE#",
                                                                       QVariant());
        r("CHECKPOINT_TIME", QVariant())("UNRECOVERABLE_CHANGE#", 0)("UNRECOVERABLE_TIME",
                                                                     QVariant());
        r("LAST_CHANGE#", QVariant())("LAST_TIME", QVariant())("OFFLINE_CHANGE#",
                                                               0)("ONLINE_CHANGE#", 0);
        r("ONLINE_TIME", QVariant())("BYTES", f.Blocks * f.BlockSize)("BLOCKS", f.Blocks);
        r("CREATE_BYTES", QVariant())("BLOCK_SIZE", f.BlockSize)("NAME", f.Name)("PLUGGED_IN", 0);
        r("BLOCK1_OFFSET", f.BlockSize)("AUX_NAME", QStringLiteral("NONE"))("FIRST_NONLOGGED_SCN",
                                                                            0);
        r("FIRST_NONLOGGED_TIME", QVariant())("FOREIGN_DBID", 0)("FOREIGN_CREATION_CHANGE#", 0);
        r("FOREIGN_CREATION_TIME", QVariant())("PLUGGED_READONLY",
                                               QStringLiteral("NO"))("PLUGIN_CHANGE#", 0);
        r("PLUGIN_RESETLOGS_CHANGE#", 0)("PLUGIN_RESETLOGS_TIME", QVariant())("CON_ID", 0);
    }
}

void TempfileRows(const TDynContext &c, TDynRows &rows)
{
    for (const TFileRow &f : Files(c, true)) {
        rows.Add()("FILE#", f.Id)("CREATION_CHANGE#", QVariant())("CREATION_TIME", QVariant())(
            "TS#", f.TsNumber)("RFILE#", f.Id)("STATUS", f.Status)("ENABLED", FileEnabled(f))(
            "BYTES", f.Blocks * f.BlockSize)("BLOCKS", f.Blocks)("CREATE_BYTES", QVariant())(
            "BLOCK_SIZE", f.BlockSize)("NAME", f.Name)("CON_ID", 0);
    }
}

void ControlfileRows(const TDynContext &c, TDynRows &rows)
{
    // The catalogue lives in the database file itself: it is this database's control file.
    const QString name = c.Db.FilePath;
    const long long pageSize = SqlScalar(c.Self.Conn, QStringLiteral("PRAGMA page_size")).toLongLong();
    rows.Add()("STATUS", QVariant())("NAME", name)("IS_RECOVERY_DEST_FILE", QStringLiteral("NO"))(
        "BLOCK_SIZE", pageSize)("FILE_SIZE_BLKS", pageSize > 0 ? QFileInfo(name).size() / pageSize : 0)("CON_ID", 0);
}

void BgProcessRows(const TDynContext &, TDynRows &)
{
    // The engine runs inside its client's process and starts no background processes.
}

bool IsCharacterSet(const QString &parameter)
{
    return parameter == QLatin1String("NLS_CHARACTERSET") || parameter == QLatin1String("NLS_NCHAR_CHARACTERSET");
}

void NlsSessionRows(const TDynContext &c, TDynRows &rows)
{
    for (const auto &[name, value] : c.Self.Context.Nls.Parameters()) {
        if (!IsCharacterSet(name)) {
            rows.Add()("PARAMETER", name)("VALUE", value);
        }
    }
}

QString RdbmsVersion(const TDatabaseImpl &db)
{
    const int major = db.Settings.MajorVersion();
    return major >= 18 ? QStringLiteral("%1.0.0.0.0").arg(major) : db.Settings.ServerVersion;
}

QList<QPair<QString, QString>> DatabaseNls(const TDatabaseImpl &db)
{
    QList<QPair<QString, QString>> list;
    for (const auto &p : TNlsSettings().Parameters()) {
        if (!IsCharacterSet(p.first)) {
            list.append(p);
        }
    }
    list.append({QStringLiteral("NLS_CHARACTERSET"), QStringLiteral("AL32UTF8")});
    list.append({QStringLiteral("NLS_NCHAR_CHARACTERSET"), QStringLiteral("AL16UTF16")});
    list.append({QStringLiteral("NLS_RDBMS_VERSION"), RdbmsVersion(db)});
    return list;
}

void NlsDatabaseRows(const TDynContext &c, TDynRows &rows)
{
    for (const auto &[name, value] : DatabaseNls(c.Db)) {
        rows.Add()("PARAMETER", name)("VALUE", value);
    }
}

void NlsInstanceRows(const TDynContext &, TDynRows &rows)
{
    // Only what the instance sets (language and territory); the rest follows the database.
    for (const auto &[name, value] : TNlsSettings().Parameters()) {
        if (IsCharacterSet(name)) {
            continue;
        }
        const bool set = name == QLatin1String("NLS_LANGUAGE") || name == QLatin1String("NLS_TERRITORY");
        rows.Add()("PARAMETER", name)("VALUE", set ? QVariant(value) : QVariant());
    }
}

QString GlobalName(const TDynContext &c)
{
    return DatabaseSetting(c.Self.Conn, "db.global_name", QStringLiteral("BRENVO"));
}

// Block change tracking as ALTER DATABASE ENABLE | DISABLE BLOCK CHANGE TRACKING left it; the
// engine keeps no tracking file, so its size is unknown.
void BlockChangeTrackingRows(const TDynContext &c, TDynRows &rows)
{
    const QString file = DatabaseSetting(c.Self.Conn, "db.change_tracking_file", QString());
    rows.Add()("STATUS", file.isEmpty() ? QStringLiteral("DISABLED") : QStringLiteral("ENABLED"))(
        "FILENAME", file.isEmpty() ? QVariant() : QVariant(file))("BYTES", QVariant())("CON_ID", 0);
}

void DatabasePropertyRows(const TDynContext &c, TDynRows &rows)
{
    const auto add = [&](const QString &name, const QVariant &value, const char *description) {
        rows.Add()("PROPERTY_NAME", name)("PROPERTY_VALUE", value)("DESCRIPTION", QString::fromLatin1(description));
    };
    add(QStringLiteral("DICT.BASE"), QStringLiteral("2"), "dictionary base tables version #");
    add(QStringLiteral("DEFAULT_TEMP_TABLESPACE"), DatabaseDefaultTablespace(c.Self.Conn, true), "Name of default temporary tablespace");
    add(QStringLiteral("DEFAULT_PERMANENT_TABLESPACE"), DatabaseDefaultTablespace(c.Self.Conn, false),
        "Name of default permanent tablespace");
    add(QStringLiteral("DEFAULT_EDITION"), QStringLiteral("ORA$BASE"), "Name of the database default edition");
    add(QStringLiteral("Flashback Timestamp TimeZone"), QStringLiteral("GMT"), "Flashback timestamp created in GMT");
    add(QStringLiteral("DEFAULT_TBS_TYPE"), DatabaseSetting(c.Self.Conn, "db.default_tbs_type", QStringLiteral("SMALLFILE")),
        "Default tablespace type");
    add(QStringLiteral("DBTIMEZONE"), QStringLiteral("+00:00"), "DB time zone");
    add(QStringLiteral("GLOBAL_DB_NAME"), GlobalName(c), "Global database name");
    add(QStringLiteral("MAX_STRING_SIZE"), QStringLiteral("STANDARD"), "MAX_STRING_SIZE parameter used for dictionary metadata");
    add(QStringLiteral("NLS_RDBMS_VERSION"), RdbmsVersion(c.Db), "RDBMS version for NLS parameters");
    for (const auto &[name, value] : DatabaseNls(c.Db)) {
        if (name != QLatin1String("NLS_RDBMS_VERSION")) {
            add(name, value, name == QLatin1String("NLS_CHARACTERSET") ? "Character set" : "");
        }
    }
}

void GlobalNameRows(const TDynContext &c, TDynRows &rows)
{
    rows.Add()("GLOBAL_NAME", GlobalName(c));
}

void ProductComponentVersionRows(const TDynContext &c, TDynRows &rows)
{
    const TEngineSettings &settings = c.Db.Settings;
    QString product = settings.Banner();
    const int release = int(product.indexOf(QLatin1String(" Release ")));
    if (release > 0) {
        product = product.left(release);
    }
    rows.Add()("PRODUCT", product)("VERSION", RdbmsVersion(c.Db))("VERSION_FULL", settings.ServerVersion)(
        "STATUS", QStringLiteral("Production"));
}

} // namespace

void DynSqlPlanRows(const TDynContext &c, TDynRows &rows)
{
    SqlPlanRows(c, rows);
}

std::vector<TDynViewDef> DynMoreViewDefs()
{
    return {
        {"SQL", kDynSql, SqlRows},
        {"SQL_PLAN", kDynSqlPlan, SqlPlanRows},
        {"SQL_BIND_CAPTURE", kDynSqlBindCapture, SqlBindCaptureRows},
        {"SESSION_WAIT", kDynSessionWait, SessionWaitRows},
        {"EVENT_NAME", kDynEventName, EventNameRows},
        {"TRANSACTION", kDynTransaction, TransactionRows},
        {"LOCKED_OBJECT", kDynLockedObject, LockedObjectRows},
        {"SYSSTAT", kDynSysStat, SysStatRows},
        {"TIMEZONE_NAMES", kDynTimezoneNames, TimezoneNameRows},
        {"TABLESPACE", kDynTablespace, TablespaceRows},
        {"DATAFILE", kDynDatafile, DatafileRows},
        {"TEMPFILE", kDynTempfile, TempfileRows},
        {"CONTROLFILE", kDynControlfile, ControlfileRows},
        {"BGPROCESS", kDynBgProcess, BgProcessRows},
        {"BLOCK_CHANGE_TRACKING", kDynBlockChangeTracking, BlockChangeTrackingRows},
        {"DICT_NLS_SESSION", kNlsParameters, NlsSessionRows, false, "NLS_SESSION_PARAMETERS"},
        {"DICT_NLS_DATABASE", kNlsDatabaseParameters, NlsDatabaseRows, false,
         "NLS_DATABASE_PARAMETERS"},
        {"DICT_NLS_INSTANCE", kNlsParameters, NlsInstanceRows, false, "NLS_INSTANCE_PARAMETERS"},
        {"DICT_DATABASE_PROPERTIES", kDatabaseProperties, DatabasePropertyRows, false,
         "DATABASE_PROPERTIES"},
        {"DICT_GLOBAL_NAME", kGlobalName, GlobalNameRows, false, "GLOBAL_NAME"},
        {"DICT_PRODUCT_COMPONENT_VERSION", kProductComponentVersion, ProductComponentVersionRows,
         false, "PRODUCT_COMPONENT_VERSION"},
    };
}

namespace
{

TCatColumn Column(const char *name, int length)
{
    TCatColumn c;
    c.Name = QString::fromLatin1(name);
    c.Type = TOraType::Varchar2(length);
    return c;
}

void PublicView(TCatalog &cat, const QString &name, const QString &select, const std::vector<TCatColumn> &columns,
                const QString &comment)
{
    const QString sys = QStringLiteral("SYS");
    const QString pub = QStringLiteral("PUBLIC");
    const long long id = cat.CreateView(sys, name, select, select);
    cat.SetViewColumns(id, columns);
    cat.SetComment(id, {}, comment);
    cat.GrantObjectPrivilege(pub, id, QStringLiteral("SELECT"), sys);
    cat.CreateSynonym(pub, name, sys, name);
}

} // namespace

void BuildRoleRolePrivsView(TCatalog &cat)
{
    // The roles granted to the roles the session user has, directly or through other roles.
    PublicView(cat, QStringLiteral("ROLE_ROLE_PRIVS"),
               QStringLiteral("WITH RECURSIVE brv_r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = brv_user() "
                              "UNION SELECT p.granted_role FROM brv_role_privs p JOIN brv_r ON p.grantee = brv_r.role) "
                              "SELECT p.grantee AS \"ROLE\", p.granted_role AS \"GRANTED_ROLE\", p.admin_option AS "
                              "\"ADMIN_OPTION\", 'NO' AS \"COMMON\", 'NO' AS \"INHERITED\" FROM brv_role_privs p "
                              "WHERE p.grantee IN (SELECT role FROM brv_r)"),
               {Column("ROLE", 128), Column("GRANTED_ROLE", 128), Column("ADMIN_OPTION", 3), Column("COMMON", 3),
                Column("INHERITED", 3)},
               QStringLiteral("Roles which are granted to roles"));
}

void BuildMoreDictionaryViews(TCatalog &cat)
{
    BuildRoleRolePrivsView(cat);
    // The roles of the session user, directly or through other roles.
    const QString roles = QStringLiteral(
        "WITH RECURSIVE brv_r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = brv_user() "
        "UNION SELECT p.granted_role FROM brv_role_privs p JOIN brv_r ON p.grantee = brv_r.role) ");
    PublicView(cat, QStringLiteral("ROLE_SYS_PRIVS"),
               roles + QStringLiteral("SELECT p.grantee AS \"ROLE\", p.privilege AS \"PRIVILEGE\", p.admin_option AS "
                                      "\"ADMIN_OPTION\", 'NO' AS \"COMMON\", 'NO' AS \"INHERITED\" FROM brv_sys_privs p "
                                      "WHERE p.grantee IN (SELECT role FROM brv_r)"),
               {Column("ROLE", 128), Column("PRIVILEGE", 40), Column("ADMIN_OPTION", 3), Column("COMMON", 3),
                Column("INHERITED", 3)},
               QStringLiteral("System privileges granted to roles"));
    PublicView(cat, QStringLiteral("ROLE_TAB_PRIVS"),
               roles + QStringLiteral("SELECT p.grantee AS \"ROLE\", o.owner AS \"OWNER\", o.object_name AS \"TABLE_NAME\", "
                                      "p.column_name AS \"COLUMN_NAME\", p.privilege AS \"PRIVILEGE\", p.grantable AS "
                                      "\"GRANTABLE\", 'NO' AS \"COMMON\", 'NO' AS \"INHERITED\" FROM brv_tab_privs p "
                                      "JOIN brv_objects o ON o.obj_id = p.obj_id WHERE p.grantee IN (SELECT role FROM brv_r)"),
               {Column("ROLE", 128), Column("OWNER", 128), Column("TABLE_NAME", 128), Column("COLUMN_NAME", 128),
                Column("PRIVILEGE", 40), Column("GRANTABLE", 3), Column("COMMON", 3), Column("INHERITED", 3)},
               QStringLiteral("Table privileges granted to roles"));
    // Every view of SYS reached through a public synonym of its own name or a V$ / GV$ name.
    const QString views = QStringLiteral(
        "SELECT s.object_name AS name, v.obj_id AS obj_id FROM brv_objects s "
        "JOIN brv_synonyms y ON y.obj_id = s.obj_id "
        "JOIN brv_objects v ON v.owner = y.table_owner AND v.object_name = y.table_name AND v.object_type = 'VIEW' "
        "WHERE s.owner = 'PUBLIC' AND s.object_type = 'SYNONYM' AND y.table_owner = 'SYS' "
        "AND s.object_name NOT IN ('DICT', 'DICTIONARY')");
    PublicView(cat, QStringLiteral("DICTIONARY"),
               QStringLiteral("SELECT d.name AS \"TABLE_NAME\", c.comments AS \"COMMENTS\" FROM (%1) d "
                              "LEFT JOIN brv_comments c ON c.obj_id = d.obj_id AND c.column_name = '' "
                              "UNION ALL SELECT 'DICTIONARY', 'Description of data dictionary tables and views' "
                              "UNION ALL SELECT 'DICT', 'Synonym for DICTIONARY'")
                   .arg(views),
               {Column("TABLE_NAME", 128), Column("COMMENTS", 4000)},
               QStringLiteral("Description of data dictionary tables and views"));
    cat.CreateSynonym(QStringLiteral("PUBLIC"), QStringLiteral("DICT"), QStringLiteral("SYS"), QStringLiteral("DICTIONARY"));
    PublicView(cat, QStringLiteral("DICT_COLUMNS"),
               QStringLiteral("SELECT d.name AS \"TABLE_NAME\", k.column_name AS \"COLUMN_NAME\", c.comments AS \"COMMENTS\" "
                              "FROM (%1) d JOIN brv_columns k ON k.obj_id = d.obj_id "
                              "LEFT JOIN brv_comments c ON c.obj_id = d.obj_id AND c.column_name = k.column_name")
                   .arg(views),
               {Column("TABLE_NAME", 128), Column("COLUMN_NAME", 128), Column("COMMENTS", 4000)},
               QStringLiteral("Description of columns in data dictionary tables and views"));
}

} // namespace engine
