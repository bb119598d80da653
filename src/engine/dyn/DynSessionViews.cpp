// Rows of the session views: V$SESSION, V$PROCESS, V$LOCK, V$SQLAREA and their kin.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/sql/SqlText.h"

#include <QCoreApplication>

#include <cmath>

namespace engine
{

namespace
{

constexpr long long kDynEditionObjectId = 134; // ORA$BASE, the edition every session uses (AE lock)

QString DynProcessId()
{
    return QString::number(QCoreApplication::applicationPid());
}

long long DynSecondsSince(const QDateTime &time)
{
    return time.isValid() ? std::max<qint64>(0, time.secsTo(QDateTime::currentDateTime())) : 0;
}

long long DynSecondsSince(long long epochMs)
{
    return epochMs == 0 ? 0 : std::max(0LL, (QDateTime::currentMSecsSinceEpoch() - epochMs) / 1000);
}

// Transaction ids as Oracle writes them in V$LOCK: ID1 undo segment * 65536 + slot, ID2 sequence.
long long DynTxId1(const TDynSnap &s)
{
    return (1 + s.TxSequence % 10) * 65536 + s.Sid % 32;
}

QVariant DynCentiseconds(long long micro)
{
    return double(micro / 100) / 100.0;
}

QVariant DynAverage(long long micro, long long waits)
{
    if (waits <= 0) {
        return 0;
    }
    return std::round(double(micro) / 10000.0 / double(waits) * 100.0) / 100.0;
}

} // namespace

void DynSessionRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions(false);
    const TDynSnap *holder = TDynContext::Holder(sessions);
    std::map<QString, long long> userIds;
    TSqlStmt users(c.Self.Conn, QStringLiteral("SELECT name, user_id FROM brv_users"));
    while (users.Step()) {
        userIds[users.Text(0)] = users.Int(1);
    }
    const long long nowMs = QDateTime::currentMSecsSinceEpoch();
    const QString pid = DynProcessId();
    for (const TDynSnap &s : sessions) {
        auto r = rows.Add();
        r("SADDR", DynRaw(DynSessionAddress(s.Sid)))("SID", s.Sid)("SERIAL#", s.Serial)("AUDSID",
                                                                                        s.Sid);
        r("PADDR", DynRaw(DynProcessAddress(s.Sid)))("USER#", s.UserId)("USERNAME", s.User);
        r("COMMAND", s.Active ? s.CommandCode : 0)("OWNERID", 2147483644);
        r("TADDR",
          s.TxOpen ? DynHex(0x0000000079000000ULL + quint64(s.TxSequence) * 0x248) : QString());
        r("LOCKWAIT", s.Waiting ? DynHex(DynSessionAddress(s.Sid) + 0x10) : QString());
        r("STATUS", s.Killed   ? QStringLiteral("KILLED")
                    : s.Active ? QStringLiteral("ACTIVE")
                               : QStringLiteral("INACTIVE"))("SERVER", QStringLiteral("DEDICATED"));
        r("SCHEMA#", userIds.count(s.Schema) ? QVariant(userIds[s.Schema])
                                             : QVariant())("SCHEMANAME", s.Schema);
        r("OSUSER", s.OsUser)("PROCESS", pid)("MACHINE", s.Machine)("PORT", 0)(
            "TERMINAL", QStringLiteral("unknown"));
        r("PROGRAM", s.Program.isEmpty() ? QStringLiteral("brenvo") : s.Program)("TYPE", QStringLiteral("USER"));
        if (!s.SqlId.isEmpty()) {
            r("SQL_ADDRESS", DynRaw(DynSqlAddress(s.SqlHash)))("SQL_HASH_VALUE",
                                                               s.SqlHash)("SQL_ID", s.SqlId);
            r("SQL_CHILD_NUMBER", 0)("SQL_EXEC_START", DynTime(s.SqlExecStartMs))("SQL_EXEC_ID",
                                                                                  16777216);
        } else {
            r("SQL_ADDRESS", DynRaw(0))("SQL_HASH_VALUE", 0);
        }
        if (!s.PrevSqlId.isEmpty()) {
            r("PREV_SQL_ADDR", DynRaw(DynSqlAddress(s.PrevSqlHash)))("PREV_HASH_VALUE",
                                                                     s.PrevSqlHash);
            r("PREV_SQL_ID", s.PrevSqlId)("PREV_CHILD_NUMBER", 0)("PREV_EXEC_START",
                                                                  DynTime(s.PrevExecStartMs));
            r("PREV_EXEC_ID", 16777216);
        } else {
            r("PREV_SQL_ADDR", DynRaw(0))("PREV_HASH_VALUE", 0);
        }
        r("MODULE", s.Module)("MODULE_HASH", s.Module.isEmpty() ? 0 : DynEventId(s.Module));
        r("ACTION", s.Action)("ACTION_HASH", s.Action.isEmpty() ? 0 : DynEventId(s.Action))(
            "CLIENT_INFO", s.ClientInfo);
        r("CLIENT_IDENTIFIER", s.ClientIdentifier);
        r("FIXED_TABLE_SEQUENCE", s.Stats[dsUserCalls])("ROW_WAIT_OBJ#", -1)("ROW_WAIT_FILE#", 0);
        r("ROW_WAIT_BLOCK#", 0)("ROW_WAIT_ROW#", 0)("TOP_LEVEL_CALL#", s.Active ? 94 : 0);
        r("LOGON_TIME", s.LogonTime)("LAST_CALL_ET", std::max(0LL, (nowMs - s.LastCallMs) / 1000));
        r("PDML_ENABLED", QStringLiteral("NO"))("FAILOVER_TYPE", QStringLiteral("NONE"));
        r("FAILOVER_METHOD", QStringLiteral("NONE"))("FAILED_OVER", QStringLiteral("NO"));
        r("RESOURCE_CONSUMER_GROUP", QStringLiteral("OTHER_GROUPS"))("PDML_STATUS",
                                                                     QStringLiteral("DISABLED"));
        r("PDDL_STATUS", QStringLiteral("ENABLED"))("PQ_STATUS", QStringLiteral("ENABLED"))(
            "CURRENT_QUEUE_DURATION", 0);
        r("SEQ#", s.EventWaits % 65536);
        QString event;
        QString state;
        long long inWait = 0;
        if (s.Waiting) {
            event = QStringLiteral("enq: TX - row lock contention");
            state = QStringLiteral("WAITING");
            inWait = DynSecondsSince(s.WaitStart);
            r("P1TEXT", QStringLiteral("name|mode"))("P1", 1415053318)(
                "P2TEXT", QStringLiteral("usn<<16 | slot"));
            r("P2", holder ? DynTxId1(*holder) : 0)("P3TEXT", QStringLiteral("sequence"))(
                "P3", holder ? holder->TxSequence : 0);
            if (holder != nullptr) {
                r("BLOCKING_SESSION_STATUS",
                  QStringLiteral("VALID"))("BLOCKING_INSTANCE", 1)("BLOCKING_SESSION", holder->Sid);
                r("FINAL_BLOCKING_SESSION_STATUS",
                  QStringLiteral("VALID"))("FINAL_BLOCKING_INSTANCE", 1);
                r("FINAL_BLOCKING_SESSION", holder->Sid);
            } else {
                r("BLOCKING_SESSION_STATUS", QStringLiteral("UNKNOWN"))(
                    "FINAL_BLOCKING_SESSION_STATUS", QStringLiteral("UNKNOWN"));
            }
        } else if (s.Active) {
            event = QStringLiteral("SQL*Net message to client");
            state = QStringLiteral("WAITED SHORT TIME");
            r("P1TEXT", QStringLiteral("driver id"))("P1", 1650815232)(
                "P2TEXT", QStringLiteral("#bytes"))("P2", 1);
            r("BLOCKING_SESSION_STATUS", QStringLiteral("NOT IN WAIT"))(
                "FINAL_BLOCKING_SESSION_STATUS", QStringLiteral("NOT IN WAIT"));
        } else {
            event = QStringLiteral("SQL*Net message from client");
            state = QStringLiteral("WAITING");
            inWait = std::max(0LL, (nowMs - s.LastCallMs) / 1000);
            r("P1TEXT", QStringLiteral("driver id"))("P1", 1650815232)(
                "P2TEXT", QStringLiteral("#bytes"))("P2", 1);
            r("BLOCKING_SESSION_STATUS", QStringLiteral("NO HOLDER"))(
                "FINAL_BLOCKING_SESSION_STATUS", QStringLiteral("NO HOLDER"));
        }
        const TDynWaitClass wc = DynWaitClassOf(event);
        r("P3TEXT", s.Waiting ? QStringLiteral("sequence") : QString())("P1RAW", DynRaw(0))(
            "P2RAW", DynRaw(0))("P3RAW", DynRaw(0));
        r("EVENT", event)("EVENT#", DynEventId(event) % 2000)("WAIT_CLASS_ID", wc.Id)("WAIT_CLASS#",
                                                                                      wc.Number);
        r("WAIT_CLASS", QString::fromLatin1(wc.Name))("WAIT_TIME",
                                                      state == QLatin1String("WAITING") ? 0 : -1);
        r("SECONDS_IN_WAIT", inWait)("STATE", state)("WAIT_TIME_MICRO",
                                                     inWait * 1000000)("TIME_REMAINING_MICRO", -1);
        r("TIME_SINCE_LAST_WAIT_MICRO", 0)("SERVICE_NAME", QStringLiteral("BRENVO"));
        // the trace files hold the waits too
        r("SQL_TRACE", s.SqlTrace ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"))(
            "SQL_TRACE_WAITS", s.SqlTrace ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        r("SQL_TRACE_BINDS", QStringLiteral("FALSE"))("SQL_TRACE_PLAN_STATS",
                                                      QStringLiteral("FIRST EXEC"));
        r("SESSION_EDITION_ID", kDynEditionObjectId)("CREATOR_ADDR",
                                                     DynRaw(DynProcessAddress(s.Sid)));
        r("CREATOR_SERIAL#", s.Serial)("SQL_TRANSLATION_PROFILE_ID", 0)("PGA_TUNABLE_MEM", 0);
        r("CON_ID", 0)("PLSQL_DEBUGGER_CONNECTED", QStringLiteral("FALSE"));
    }
}

void DynProcessRows(const TDynContext &c, TDynRows &rows)
{
    const QString pid = DynProcessId();
    rows.Add()("ADDR", DynRaw(DynProcessAddress(0)))("PID", 1)("SERIAL#", 0)(
        "PROGRAM", QStringLiteral("PSEUDO"))("PGA_USED_MEM", 0)("PGA_ALLOC_MEM", 0)(
        "PGA_FREEABLE_MEM", 0)("PGA_MAX_MEM", 0)("CON_ID", 0);
    for (const TDynSnap &s : c.Sessions()) {
        const long long pga = s.Stats[dsSessionPgaMemory];
        auto r = rows.Add();
        r("ADDR", DynRaw(DynProcessAddress(s.Sid)))("PID", s.Sid)("SOSID", pid)("SPID", pid)("STID",
                                                                                             pid);
        r("EXECUTION_TYPE", QStringLiteral("THREAD"))("USERNAME", s.OsUser.left(15))("SERIAL#", 1);
        r("TERMINAL", QStringLiteral("UNKNOWN"))("PROGRAM", s.Program.isEmpty() ? QStringLiteral("brenvo") : s.Program)("BACKGROUND",
                                                                                      QVariant());
        r("TRACEFILE", DiagTraceFile(c.Db, s.Sid));
        r("PGA_USED_MEM", pga)("PGA_ALLOC_MEM", pga)("PGA_FREEABLE_MEM", 0)(
            "PGA_MAX_MEM", s.Stats[dsSessionPgaMemoryMax]);
        r("NUMA_DEFAULT", 0)("NUMA_CURR", 0)("CON_ID", 0);
    }
}

void DynSessIoRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        rows.Add()("SID", s.Sid)("BLOCK_GETS", s.Stats[dsDbBlockGets])("CONSISTENT_GETS",
                                                                       s.Stats[dsConsistentGets])(
            "PHYSICAL_READS", s.Stats[dsPhysicalReads])("BLOCK_CHANGES", s.Stats[dsDbBlockChanges])(
            "CONSISTENT_CHANGES", s.Stats[dsConsistentChanges])("OPTIMIZED_PHYSICAL_READS",
                                                                0)("CON_ID", 0);
    }
}

void DynLockRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions(false);
    const TDynSnap *holder = TDynContext::Holder(sessions);
    const bool anyWaiting =
        std::any_of(sessions.begin(), sessions.end(), [](const TDynSnap &s) { return s.Waiting; });
    for (const TDynSnap &s : sessions) {
        const quint64 base = DynSessionAddress(s.Sid) + 0x100000;
        auto lock = [&](int slot, const char *type, long long id1, long long id2, int mode,
                        int request, long long ctime, int block) {
            rows.Add()("ADDR", DynRaw(base + quint64(slot) * 0x30))(
                "KADDR", DynRaw(base + quint64(slot) * 0x30 + 0x18))("SID", s.Sid)(
                "TYPE", QString::fromLatin1(type))("ID1", id1)("ID2", id2)("LMODE", mode)(
                "REQUEST", request)("CTIME", ctime)("BLOCK", block)("CON_ID", 0);
        };
        lock(0, "AE", kDynEditionObjectId, 0, 4, 0, DynSecondsSince(s.LogonTime), 0);
        int slot = 1;
        if (s.TxOpen) {
            const long long ctime = DynSecondsSince(s.TxStart);
            for (long long object : s.TxObjects) {
                lock(slot++, "TM", object, 0, 3, 0, ctime, 0);
            }
            lock(slot++, "TX", DynTxId1(s), s.TxSequence, 6, 0, ctime, anyWaiting ? 1 : 0);
        }
        if (s.Waiting && holder != nullptr && holder->Sid != s.Sid) {
            lock(slot++, "TX", DynTxId1(*holder), holder->TxSequence, 0, 6,
                 DynSecondsSince(s.WaitStart), 0);
        }
    }
}

void DynAccessRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        std::map<std::pair<QString, QString>, QString> objects;
        for (const auto &[id, cursor] : s.Cursors) {
            for (const TDynObject &o : cursor.Objects) {
                objects[{o.Owner, o.Name}] = o.Type;
            }
        }
        for (const auto &[key, type] : objects) {
            rows.Add()("SID", s.Sid)("OWNER", key.first)("OBJECT", key.second)("TYPE",
                                                                               type)("CON_ID", 0);
        }
    }
}

void DynSessionEventRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        for (const auto &[event, n] : s.Events) {
            const TDynWaitClass wc = DynWaitClassOf(event);
            rows.Add()("SID", s.Sid)("EVENT", event)("TOTAL_WAITS", n.Waits)(
                "TOTAL_TIMEOUTS", n.Timeouts)("TIME_WAITED", DynCentiseconds(n.TimeMicro))(
                "AVERAGE_WAIT", DynAverage(n.TimeMicro, n.Waits))("MAX_WAIT", n.MaxMicro / 10000)(
                "TIME_WAITED_MICRO", n.TimeMicro)("EVENT_ID", DynEventId(event))("WAIT_CLASS_ID",
                                                                                 wc.Id)(
                "WAIT_CLASS#", wc.Number)("WAIT_CLASS", QString::fromLatin1(wc.Name))("CON_ID", 0);
        }
    }
}

void DynSystemEventRows(const TDynContext &c, TDynRows &rows)
{
    for (const auto &[event, n] : c.Db.Dyn.Events()) {
        const TDynWaitClass wc = DynWaitClassOf(event);
        const QVariant waited = DynCentiseconds(n.TimeMicro);
        const QVariant average = DynAverage(n.TimeMicro, n.Waits);
        rows.Add()("EVENT", event)("TOTAL_WAITS", n.Waits)("TOTAL_TIMEOUTS", n.Timeouts)(
            "TIME_WAITED", waited)("AVERAGE_WAIT", average)("TIME_WAITED_MICRO", n.TimeMicro)(
            "TOTAL_WAITS_FG", n.Waits)("TOTAL_TIMEOUTS_FG", n.Timeouts)("TIME_WAITED_FG", waited)(
            "AVERAGE_WAIT_FG", average)("TIME_WAITED_MICRO_FG", n.TimeMicro)(
            "EVENT_ID", DynEventId(event))("WAIT_CLASS_ID", wc.Id)("WAIT_CLASS#", wc.Number)(
            "WAIT_CLASS", QString::fromLatin1(wc.Name))("CON_ID", 0);
    }
}

void DynOpenCursorRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        for (const auto &[id, cursor] : s.Cursors) {
            rows.Add()("SADDR", DynRaw(DynSessionAddress(s.Sid)))("SID", s.Sid)(
                "USER_NAME", s.User)("ADDRESS", DynRaw(DynSqlAddress(cursor.HashValue)))(
                "HASH_VALUE", cursor.HashValue)("SQL_ID", cursor.SqlId)("SQL_TEXT", cursor.Text)(
                "LAST_SQL_ACTIVE_TIME", DynTime(cursor.LastActiveMs))("SQL_EXEC_ID", QVariant())(
                "CURSOR_TYPE", QStringLiteral("OPEN"))(
                "CHILD_ADDRESS", DynRaw(DynSqlAddress(cursor.HashValue) + 8))("CON_ID", 0);
        }
    }
}

namespace
{

void DynSqlTextPieces(const TDynContext &c, TDynRows &rows, bool newlines)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const QStringList pieces = SqlTextPieces(e.Text, newlines);
        for (int i = 0; i < pieces.size(); ++i) {
            rows.Add()("ADDRESS", DynRaw(DynSqlAddress(e.HashValue)))("HASH_VALUE", e.HashValue)(
                "SQL_ID", e.SqlId)("COMMAND_TYPE",
                                   e.CommandType)("PIECE", i)("SQL_TEXT", pieces[i])("CON_ID", 0);
        }
    }
}

} // namespace

void DynSqlTextRows(const TDynContext &c, TDynRows &rows)
{
    DynSqlTextPieces(c, rows, false);
}

void DynSqlTextNewlinesRows(const TDynContext &c, TDynRows &rows)
{
    DynSqlTextPieces(c, rows, true);
}

void DynSqlAreaRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        const long long sharable = 12000 + 2 * e.Text.size();
        auto r = rows.Add();
        r("SQL_TEXT", DynSqlText(e, 1000))("SQL_FULLTEXT", DynSqlText(e))("SQL_ID", e.SqlId)(
            "SHARABLE_MEM", sharable);
        r("PERSISTENT_MEM", 4000)("RUNTIME_MEM", 3200)("SORTS", 0)("VERSION_COUNT",
                                                                   1)("LOADED_VERSIONS", 1);
        r("OPEN_VERSIONS", e.UsersOpening > 0 ? 1 : 0)("USERS_OPENING", e.UsersOpening)("FETCHES",
                                                                                        e.Fetches);
        r("EXECUTIONS", e.Executions)("PX_SERVERS_EXECUTIONS", 0)("END_OF_FETCH_COUNT",
                                                                  e.EndOfFetch);
        r("USERS_EXECUTING", e.UsersExecuting)("LOADS", 1);
        r("FIRST_LOAD_TIME",
          DynLoadTime(e))("INVALIDATIONS", 0);
        r("PARSE_CALLS", e.ParseCalls)("DISK_READS", e.DiskReads)("DIRECT_WRITES",
                                                                  0)("DIRECT_READS", 0);
        r("BUFFER_GETS", e.BufferGets)("APPLICATION_WAIT_TIME",
                                       e.ApplicationWaitMicro)("CONCURRENCY_WAIT_TIME", 0);
        r("CLUSTER_WAIT_TIME", 0)("USER_IO_WAIT_TIME", 0)("PLSQL_EXEC_TIME",
                                                          e.PlsqlMicro)("JAVA_EXEC_TIME", 0);
        r("ROWS_PROCESSED", e.RowsProcessed)("COMMAND_TYPE", e.CommandType)(
            "OPTIMIZER_MODE", QStringLiteral("ALL_ROWS"));
        r("OPTIMIZER_COST", e.CommandType == 3 ? 2 : 0)("OPTIMIZER_ENV_HASH_VALUE", 3894309284LL);
        r("PARSING_USER_ID", e.ParsingUserId)("PARSING_SCHEMA_ID", e.ParsingSchemaId);
        r("PARSING_SCHEMA_NAME", e.ParsingSchema)("KEPT_VERSIONS",
                                                  0)("ADDRESS", DynRaw(DynSqlAddress(e.HashValue)));
        r("HASH_VALUE", e.HashValue)("OLD_HASH_VALUE", e.HashValue ^ 0x5A5A5A5Au)("PLAN_HASH_VALUE",
                                                                                  0);
        r("FULL_PLAN_HASH_VALUE",
          0)("MODULE", e.Module)("MODULE_HASH", e.Module.isEmpty() ? 0 : DynEventId(e.Module));
        r("ACTION", e.Action)("ACTION_HASH", e.Action.isEmpty() ? 0 : DynEventId(e.Action))(
            "SERIALIZABLE_ABORTS", 0);
        r("CPU_TIME", e.CpuMicro)("ELAPSED_TIME", e.ElapsedMicro)("OUTLINE_SID", QVariant());
        r("LAST_ACTIVE_CHILD_ADDRESS", DynRaw(DynSqlAddress(e.HashValue) + 8))("REMOTE",
                                                                               QStringLiteral("N"));
        r("OBJECT_STATUS", QStringLiteral("VALID"))("LITERAL_HASH_VALUE", 0)("LAST_LOAD_TIME",
                                                                             DynTime(e.LoadMs));
        r("IS_OBSOLETE", QStringLiteral("N"))("IS_BIND_SENSITIVE", QStringLiteral("N"))(
            "IS_BIND_AWARE", QStringLiteral("N"));
        r("CHILD_LATCH", 0)("PROGRAM_ID", 0)("PROGRAM_LINE#", 0)("EXACT_MATCHING_SIGNATURE",
                                                                 e.HashValue);
        r("FORCE_MATCHING_SIGNATURE", e.HashValue)("LAST_ACTIVE_TIME",
                                                   DynTime(e.LastActiveMs))("TYPECHECK_MEM", 0);
        r("IO_CELL_OFFLOAD_ELIGIBLE_BYTES", 0)("IO_INTERCONNECT_BYTES", e.DiskReads * 4096);
        r("PHYSICAL_READ_REQUESTS", e.DiskReads)("PHYSICAL_READ_BYTES", e.DiskReads * 4096);
        r("PHYSICAL_WRITE_REQUESTS", 0)("PHYSICAL_WRITE_BYTES", 0)("OPTIMIZED_PHY_READ_REQUESTS",
                                                                   0);
        r("LOCKED_TOTAL", e.ParseCalls)("PINNED_TOTAL", e.ParseCalls + e.Executions)(
            "IO_CELL_UNCOMPRESSED_BYTES", 0);
        r("IO_CELL_OFFLOAD_RETURNED_BYTES", 0)("CON_ID", 0)("IS_REOPTIMIZABLE",
                                                            QStringLiteral("N"));
        r("IS_RESOLVED_ADAPTIVE_PLAN", QVariant())("IM_SCANS", 0)("IM_SCAN_BYTES_UNCOMPRESSED", 0);
        r("IM_SCAN_BYTES_INMEMORY",
          0)("DDL_NO_INVALIDATE", QStringLiteral("N"))("IS_ROLLING_INVALID", QStringLiteral("N"));
        r("IS_ROLLING_REFRESH_INVALID",
          QStringLiteral("N"))("RESULT_CACHE", QStringLiteral("N"))("AVOIDED_EXECUTIONS", 0);
    }
}

void DynLongOpsRows(const TDynContext &c, TDynRows &rows)
{
    // Oracle reports an operation that has run for more than six seconds. A table scan is shown
    // with its blocks (read so far, of the table's); another statement by its elapsed seconds.
    constexpr long long kShownAfterMs = 6000;
    struct TScan {
        std::shared_ptr<TLongOpState> State;
        quint64 Sequence = 0;
        QString Owner, Name, SqliteName, SqlId;
        quint32 SqlHash = 0;
        long long StartMs = 0, UpdateMs = 0, SoFar = 0, Total = 0;
        bool Done = false, Finished = false;
    };
    std::map<int, TScan> scans;
    c.Db.Dyn.ForEachSession([&](TSessionImpl *s) {
        const TLongOpState &op = *s->LongOp;
        if (op.StartMs.load() == 0) {
            return;
        }
        TScan scan;
        scan.State = s->LongOp;
        {
            std::lock_guard lock(op.Lock);
            scan.Sequence = op.Sequence;
            scan.Owner = op.Owner;
            scan.Name = op.Name;
            scan.SqliteName = op.SqliteName;
            scan.SqlId = op.SqlId;
            scan.SqlHash = op.SqlHash;
            scan.StartMs = op.StartMs;
        }
        scan.Done = op.Done;
        scan.Finished = op.Finished;
        scan.UpdateMs = op.UpdateMs;
        scan.SoFar = op.SoFar;
        scan.Total = op.TotalWork;
        scans.emplace(s->Sid, std::move(scan));
    });
    const long long nowMs = DynNowMs();
    for (const TDynSnap &s : c.Sessions()) {
        const auto found = scans.find(s.Sid);
        if (found != scans.end()) {
            TScan &scan = found->second;
            const long long endMs = scan.Done ? scan.UpdateMs : nowMs;
            if (endMs - scan.StartMs >= kShownAfterMs) {
                if (scan.Total == 0) {
                    // looked up once, by the first session that shows the scan
                    scan.Total = std::max(1LL, LongOpTableBlocks(c.Self.Conn, scan.SqliteName));
                    std::lock_guard lock(scan.State->Lock);
                    if (scan.State->Sequence == scan.Sequence) {
                        scan.State->TotalWork = scan.Total;
                    }
                }
                const long long soFar =
                    scan.Finished ? scan.Total : std::min(scan.SoFar, scan.Total);
                const long long elapsed = (endMs - scan.StartMs) / 1000;
                const QVariant remaining =
                    scan.Done ? QVariant(0)
                    : soFar > 0 ? QVariant(qRound64(double(endMs - scan.StartMs) / 1000.0 *
                                                    double(scan.Total - soFar) / double(soFar)))
                                : QVariant();
                const QString target = scan.Owner + QLatin1Char('.') + scan.Name;
                rows.Add()("SID", s.Sid)("SERIAL#", s.Serial)("OPNAME", QStringLiteral("Table Scan"))(
                    "TARGET", target)("TARGET_DESC", QVariant())("SOFAR", soFar)("TOTALWORK", scan.Total)(
                    "UNITS", QStringLiteral("Blocks"))("START_TIME", DynTime(scan.StartMs))(
                    "LAST_UPDATE_TIME", DynTime(scan.Done ? scan.UpdateMs : nowMs))("TIMESTAMP", QVariant())(
                    "TIME_REMAINING", remaining)("ELAPSED_SECONDS", elapsed)("CONTEXT", 0)(
                    "MESSAGE", QStringLiteral("Table Scan:  %1: %2 out of %3 Blocks done")
                                   .arg(target)
                                   .arg(soFar)
                                   .arg(scan.Total))("USERNAME", s.User)(
                    "SQL_ADDRESS", DynRaw(DynSqlAddress(scan.SqlHash)))("SQL_HASH_VALUE", scan.SqlHash)(
                    "SQL_ID", scan.SqlId)("SQL_PLAN_HASH_VALUE", 0)("SQL_EXEC_START", DynTime(scan.StartMs))(
                    "SQL_EXEC_ID", 16777216)("SQL_PLAN_LINE_ID", 1)("SQL_PLAN_OPERATION",
                                                                  QStringLiteral("TABLE ACCESS"))(
                    "SQL_PLAN_OPTIONS", QStringLiteral("FULL"))("QCSID", 0)("CON_ID", 0);
                if (!scan.Done) {
                    continue; // the running statement is this scan
                }
            }
        }
        if (!s.Active || s.SqlId.isEmpty() || DynSecondsSince(s.SqlExecStartMs) <= 6) {
            continue;
        }
        const long long elapsed = DynSecondsSince(s.SqlExecStartMs);
        rows.Add()("SID", s.Sid)("SERIAL#", s.Serial)("OPNAME", QStringLiteral("SQL Execution"))(
            "SOFAR", elapsed)("TOTALWORK", 0)("UNITS", QStringLiteral("Seconds"))(
            "START_TIME", DynTime(s.SqlExecStartMs))("LAST_UPDATE_TIME",
                                                     QDateTime::currentDateTime())(
            "TIMESTAMP", QVariant())("TIME_REMAINING", QVariant())("ELAPSED_SECONDS", elapsed)(
            "CONTEXT", 0)("MESSAGE", QStringLiteral("SQL Execution: %1 seconds done").arg(elapsed))(
            "USERNAME", s.User)("SQL_ADDRESS", DynRaw(DynSqlAddress(s.SqlHash)))(
            "SQL_HASH_VALUE", s.SqlHash)("SQL_ID", s.SqlId)("SQL_PLAN_HASH_VALUE", 0)(
            "SQL_EXEC_START", DynTime(s.SqlExecStartMs))("SQL_EXEC_ID", 16777216)("QCSID",
                                                                                  0)("CON_ID", 0);
    }
}

namespace
{

void DynStatRows(const TDynSnap &s, TDynRows &rows)
{
    for (int i = 0; i < dsStatisticCount; ++i) {
        long long value = s.Stats[size_t(i)];
        if (i == dsSessionConnectTime) {
            value = DynSecondsSince(s.LogonTime) * 100;
        }
        rows.Add()("SID", s.Sid)("STATISTIC#", i)("VALUE", value)("CON_ID", 0);
    }
}

} // namespace

void DynSesStatRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        DynStatRows(s, rows);
    }
}

void DynMyStatRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSnap &s : c.Sessions()) {
        if (s.Self) {
            DynStatRows(s, rows);
        }
    }
}

void DynStatNameRows(const TDynContext &, TDynRows &rows)
{
    for (int i = 0; i < dsStatisticCount; ++i) {
        const TDynStatName &n = DynStatName(i);
        const QString name = QString::fromLatin1(n.Name);
        rows.Add()("STATISTIC#", i)("NAME", name)("CLASS", n.Class)("STAT_ID", DynEventId(name))(
            "DISPLAY_NAME", name)("CON_ID", 0);
    }
}

void DynConnectInfoRows(const TDynContext &c, TDynRows &rows)
{
    const QString version = c.Db.Settings.ServerVersion;
    const int major = c.Db.Settings.MajorVersion();
    const QString release = major >= 18 ? QStringLiteral("%1.0.0.0.0").arg(major) : version;
    const QStringList banners = {
        QStringLiteral("Oracle Bequeath NT Protocol Adapter for Linux: Version %1 - Production")
            .arg(release),
        QStringLiteral("Authentication service for Linux: Version %1 - Production").arg(release),
        QStringLiteral("Encryption service for Linux: Version %1 - Production").arg(release),
        QStringLiteral("Crypto-checksumming service for Linux: Version %1 - Production")
            .arg(release),
    };
    for (const TDynSnap &s : c.Sessions()) {
        for (const QString &banner : banners) {
            rows.Add()("SID", s.Sid)("SERIAL#", s.Serial)(
                "AUTHENTICATION_TYPE", QStringLiteral("DATABASE"))("OSUSER", s.OsUser)(
                "NETWORK_SERVICE_BANNER", banner)("CLIENT_CHARSET", QStringLiteral("AL32UTF8"))(
                "CLIENT_CONNECTION", QStringLiteral("Homogeneous"))("CLIENT_OCI_LIBRARY",
                                                                    QStringLiteral("Unknown"))(
                "CLIENT_VERSION", version)("CLIENT_DRIVER", QStringLiteral("brenvo"))(
                "CLIENT_LOBATTR", QStringLiteral("Unknown"))("CLIENT_REGID", 0)("CON_ID", 0);
        }
    }
}

} // namespace engine
