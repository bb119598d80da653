// Packages that tuning and administration scripts call, declared so that their code compiles and
// runs on what the engine has: DBMS_MONITOR switches the SQL trace of the sessions it names, by
// session, client identifier, service, module and action or the whole database (the trace files
// of session/SqlTrace.h), and aggregates statistics by client identifier or service, module and
// action (the switches are kept by session/DynamicState.h),
// DBMS_SQLDIAG's diagnosis tasks run their statement and report what it met (DUMP_TRACE writes
// the cursor's plan to the trace folder: the planner keeps no optimizer trace), DBMS_SPM finds
// no baselines to work on, and
// DBMS_DATAPUMP's calls fail with a clear error
// (the engine has no Data Pump jobs).
// The SYS object types Data Pump scripts declare (KU$_STATUS, KU$_LOGENTRY, KU$_JOBSTATUS, ...) are
// there under their public names and their versioned ones, so that such scripts compile.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SqlTrace.h"

#include <QDateTime>
#include <QFile>

#include <map>
#include <mutex>

namespace engine {

namespace {

// DBMS_SQLDIAG.DUMP_TRACE: the plan of the cursor into the session's trace file of the trace
// folder (<prefix>_<file id>.trc with a file id), after a header naming the cursor.
void TsDumpTrace(TPlsqlRunContext &ctx, const QString &sqlId, qint64 child, const QString &component, const QString &fileId)
{
    if (!ctx.Session || !ctx.Host || !ctx.Host->Db) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    const QString part = component.trimmed().toUpper();
    QStringList lines;
    auto plan = ctx.Session->Prepare(QStringLiteral("select plan_table_output from table(dbms_xplan.display_cursor(:id, :c, 'ALL'))"));
    plan->Bind(QStringLiteral("ID"), sqlId);
    plan->Bind(QStringLiteral("C"), child);
    plan->Execute();
    while (plan->Next()) {
        lines << plan->Value(0).toString();
    }
    TSessionImpl &self = *ctx.Host;
    DiagTraceFolder(*self.Db); // the folder exists
    QString path = DiagTraceFile(*self.Db, self.Sid);
    if (!fileId.trimmed().isEmpty()) {
        path.chop(4);
        path += QLatin1Char('_') + fileId.trimmed() + QStringLiteral(".trc");
    }
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        PlsqlRaise(29283, QStringLiteral("invalid file operation: cannot write %1").arg(path));
    }
    QByteArray out;
    out += "*** " + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8() + "\n";
    out += "Enabling tracing for cur#=" + sqlId.toUtf8() + " sqlid=" + sqlId.toUtf8() + " child=" +
           QByteArray::number(child) + " component=" + (part.isEmpty() ? QByteArray("Optimizer") : part.toUtf8()) + "\n";
    out += "============\nPlan Table\n============\n";
    for (const QString &line : lines) {
        out += line.toUtf8() + '\n';
    }
    if (file.write(out) != out.size()) {
        PlsqlRaise(29283, QStringLiteral("invalid file operation: cannot write %1").arg(path));
    }
}

// DBMS_SQLDIAG's diagnosis tasks, per database and owner: a task runs its statement (a query or
// DML, with the rights of the caller, its changes rolled back) and its report tells what the
// run met: the error it raised, or the rows it processed and the plan it used.
struct TTsDiagTask {
    QString SqlText;
    QString Description;
    bool Executed = false;
    QStringList Findings;
    QStringList Plan;
};

// An engine error as "ORA-nnnnn: text" (some messages carry their code already).
QString TsOraText(const EEngineError &e)
{
    const QString text = e.Message();
    return text.startsWith(QLatin1String("ORA-")) ? text
                                                  : QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(text);
}

std::mutex TsDiagMutex;
std::map<QString, std::map<QString, TTsDiagTask>> TsDiagTasks; // "file\nOWNER" -> task name -> task
long long TsDiagNext = 0;

QString TsDiagOwnerKey(TPlsqlRunContext &ctx)
{
    TSessionImpl &self = PkgSession(ctx);
    if (!self.Db) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return self.Db->FilePath + QLatin1Char('\n') + self.User;
}

// The task of the caller named so (a copy), or ORA-13605.
TTsDiagTask TsDiagTask(TPlsqlRunContext &ctx, const QString &name)
{
    const QString key = TsDiagOwnerKey(ctx);
    std::lock_guard guard(TsDiagMutex);
    const auto owner = TsDiagTasks.find(key);
    if (owner == TsDiagTasks.end() || !owner->second.contains(name)) {
        PlsqlRaise(13605, QStringLiteral("The specified task or object %1 does not exist for the current user.").arg(name));
    }
    return owner->second.at(name);
}

bool TsDiagnosable(int commandCode)
{
    switch (commandCode) {
    case 2:   // INSERT
    case 3:   // SELECT
    case 6:   // UPDATE
    case 7:   // DELETE
    case 189: // MERGE
        return true;
    default:
        return false;
    }
}

// Runs the task's statement in a savepoint rolled back afterwards and records what it met.
void TsDiagExecute(TPlsqlRunContext &ctx, TTsDiagTask &task)
{
    task.Findings.clear();
    task.Plan.clear();
    TSession &session = *ctx.Session;
    std::unique_ptr<TStatement> stmt;
    try {
        stmt = session.Prepare(task.SqlText);
    } catch (const EEngineError &e) {
        task.Findings << QStringLiteral("The statement could not be parsed: %1").arg(TsOraText(e));
        task.Executed = true;
        return;
    }
    if (!TsDiagnosable(stmt->CommandCode())) {
        // a DDL or control statement commits or changes the session: it cannot be undone
        task.Findings << QStringLiteral("The statement was not run: only queries and DML statements are diagnosed.");
        task.Executed = true;
        return;
    }
    if (!stmt->BindNames().isEmpty()) {
        task.Findings << QStringLiteral("The statement was not run: it has bind variables (%1) and no values for them.")
                             .arg(stmt->BindNames().join(QStringLiteral(", ")));
        task.Executed = true;
        return;
    }
    const QString savepoint = QStringLiteral("BRV$SQLDIAG");
    session.Execute(QStringLiteral("savepoint ") + savepoint);
    QString sqlId;
    try {
        stmt->Execute();
        long long rows = 0;
        if (stmt->IsQuery()) {
            while (stmt->Next()) {
                ++rows;
            }
        } else {
            rows = stmt->RowsProcessed();
        }
        stmt.reset();
        if (ctx.Host && ctx.Host->Dyn) {
            const std::lock_guard<TDynLock> lock(ctx.Host->Dyn->Mutex);
            sqlId = ctx.Host->Dyn->PrevSqlId;
        }
        task.Findings << QStringLiteral("The statement ran without error: %1 rows processed.").arg(rows);
    } catch (const EEngineError &e) {
        stmt.reset();
        task.Findings << QStringLiteral("The statement failed: %1").arg(TsOraText(e));
    }
    session.Execute(QStringLiteral("rollback to savepoint ") + savepoint);
    if (!sqlId.isEmpty()) {
        auto plan = session.Prepare(QStringLiteral("select plan_table_output from table(dbms_xplan.display_cursor(:id, 0))"));
        plan->Bind(QStringLiteral("ID"), sqlId);
        plan->Execute();
        while (plan->Next()) {
            task.Plan << plan->Value(0).toString();
        }
    }
    task.Executed = true;
}

QString TsDiagReport(const QString &name, const TTsDiagTask &task)
{
    QStringList out;
    out << QStringLiteral("GENERAL INFORMATION SECTION")
        << QStringLiteral("-------------------------------------------------------------------------------")
        << QStringLiteral("Task Name   : %1").arg(name);
    if (!task.Description.isEmpty()) {
        out << QStringLiteral("Description : %1").arg(task.Description);
    }
    out << QStringLiteral("Status      : %1").arg(task.Executed ? QStringLiteral("COMPLETED") : QStringLiteral("INITIAL"))
        << QString() << QStringLiteral("SQL Text    :") << task.SqlText << QString()
        << QStringLiteral("FINDINGS SECTION")
        << QStringLiteral("-------------------------------------------------------------------------------");
    if (!task.Executed) {
        out << QStringLiteral("The task has not been executed.");
    }
    out << task.Findings;
    if (!task.Plan.isEmpty()) {
        out << QString() << QStringLiteral("EXPLAIN PLANS SECTION")
            << QStringLiteral("-------------------------------------------------------------------------------")
            << task.Plan;
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TPlValue TsNothing(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    return TPlValue();
}

TPlValue TsZero(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    return TPlValue::Int(0);
}

// The service, module and action of DBMS_MONITOR's SERV_MOD_ACT_* calls as a key: a module
// ALL_MODULES (or not given) stands for every module, an action ALL_ACTIONS (or not given) for
// every action; an action NULL for the sessions without one. Sessions run under the one service
// SYS$USERS: another service name is kept and matches no session.
TDynMonitorKey TsServiceKey(const TPkgArgs &a, const TPkgGiven &g, int moduleArg, int actionArg)
{
    TDynMonitorKey key;
    key.Primary = PkgText(a[0]).toUpper();
    if (key.Primary.isEmpty()) {
        PkValueError();
    }
    const bool allModules = !g[moduleArg] || a[moduleArg].IsNull() ||
                            PkgText(a[moduleArg]) == QLatin1String("###ALL_MODULES");
    const bool allActions = actionArg < 0 || !g[actionArg] ||
                            (!a[actionArg].IsNull() && PkgText(a[actionArg]) == QLatin1String("###ALL_ACTIONS"));
    if (allModules) {
        if (!allActions) {
            PlsqlRaise(13859, QStringLiteral("Action cannot be specified without the module specification"));
        }
        key.Type = dmService;
        return key;
    }
    key.Module = PkgText(a[moduleArg]);
    key.Type = allActions ? dmServiceModule : dmServiceModuleAction;
    if (!allActions) {
        key.Action = PkgText(a[actionArg]);
    }
    return key;
}

TDynMonitorKey TsClientKey(const TPkgArgs &a)
{
    TDynMonitorKey key;
    key.Type = dmClientId;
    key.Primary = PkgText(a[0]);
    if (key.Primary.isEmpty()) {
        PkValueError();
    }
    return key;
}

TDynRegistry &TsRegistry(TPlsqlRunContext &ctx)
{
    TSessionImpl &self = PkgSession(ctx);
    if (!self.Db) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return self.Db->Dyn;
}

// WAITS, BINDS and PLAN_STAT of a trace call, at the argument positions given.
TDynTraceOptions TsTraceOptions(const TPkgArgs &a, const TPkgGiven &g, int waits, int binds, int planStat)
{
    TDynTraceOptions o;
    o.Waits = !g[waits] || a[waits].IsNull() ? true : PkgBool(a[waits], true);
    o.Binds = !g[binds] || a[binds].IsNull() ? false : PkgBool(a[binds], false);
    if (planStat >= 0 && g[planStat] && !a[planStat].IsNull()) {
        o.PlanStats = PkgText(a[planStat]).trimmed().toUpper();
        if (o.PlanStats != QLatin1String("NEVER") && o.PlanStats != QLatin1String("FIRST_EXEC") &&
            o.PlanStats != QLatin1String("ALL_EXECUTIONS") && o.PlanStats != QLatin1String("ALL_EXEC")) {
            PkValueError();
        }
        if (o.PlanStats == QLatin1String("ALL_EXECUTIONS")) {
            o.PlanStats = QStringLiteral("ALL_EXEC");
        }
    }
    return o;
}

[[noreturn]] TPlValue TsNoDataPump(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    PlsqlRaise(39002, QStringLiteral("invalid operation: Data Pump jobs are not available in this database"));
}

TPlVarType TsScalar(TPlTypeKind kind, int length = 0)
{
    TPlVarType t;
    t.Kind = kind;
    t.Length = length;
    return t;
}

TPlVarType TsOf(const TPlTypeInfoPtr &type)
{
    TPlVarType t;
    t.Kind = TPlTypeKind::tkComposite;
    t.Composite = type;
    return t;
}

struct TTsField {
    const char *Name;
    TPlVarType Type;
};

TPlTypeInfoPtr TsObject(const char *name, std::initializer_list<TTsField> fields)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->IsObject = true;
    info->Name = QString::fromLatin1(name);
    info->Owner = QStringLiteral("SYS");
    for (const TTsField &f : fields) {
        info->FieldNames.push_back(QString::fromLatin1(f.Name));
        info->FieldTypes.push_back(f.Type);
        info->FieldDefaults.push_back(nullptr);
    }
    return info;
}

TPlTypeInfoPtr TsTableOf(const char *name, const TPlTypeInfoPtr &element)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckNested;
    info->Name = QString::fromLatin1(name);
    info->Owner = QStringLiteral("SYS");
    info->Element = TsOf(element);
    return info;
}

// Data Pump's types by their public synonyms and the versioned names those stand for.
std::map<QString, TPlTypeInfoPtr> TsDataPumpTypes()
{
    const TPlVarType number = TsScalar(TPlTypeKind::tkNumber);
    const TPlVarType name = TsScalar(TPlTypeKind::tkString, 128);
    const TPlVarType text = TsScalar(TPlTypeKind::tkString, 4000);
    TPlVarType date = TsScalar(TPlTypeKind::tkDate);
    date.Code = TOraTypeCode::otDate;
    const TPlTypeInfoPtr logLine =
        TsObject("KU$_LOGLINE1010", {{"LOGLINENUMBER", number}, {"ERRORNUMBER", number}, {"LOGTEXT", TsScalar(TPlTypeKind::tkString, 2000)}});
    const TPlTypeInfoPtr logEntry = TsTableOf("KU$_LOGENTRY1010", logLine);
    const TPlTypeInfoPtr dumpFile = TsObject(
        "KU$_DUMPFILE1010", {{"FILE_NAME", text}, {"FILE_TYPE", number}, {"FILE_SIZE", number}, {"FILE_BYTES_WRITTEN", number}});
    const TPlTypeInfoPtr dumpFiles = TsTableOf("KU$_DUMPFILESET1010", dumpFile);
    const TPlTypeInfoPtr paramValue =
        TsObject("KU$_PARAMVALUE1010", {{"PARAM_NAME", name}, {"PARAM_OP", name}, {"PARAM_TYPE", name}, {"PARAM_LENGTH", number},
                                        {"PARAM_VALUE_N", number}, {"PARAM_VALUE_T", text}});
    const TPlTypeInfoPtr paramValues = TsTableOf("KU$_PARAMVALUES1010", paramValue);
    const TPlTypeInfoPtr workerStatus = TsObject(
        "KU$_WORKERSTATUS1220",
        {{"WORKER_NUMBER", number}, {"PROCESS_NAME", name}, {"STATE", name}, {"SCHEMA", name}, {"NAME", text},
         {"OBJECT_TYPE", text}, {"PARTITION", name}, {"COMPLETED_OBJECTS", number}, {"TOTAL_OBJECTS", number},
         {"COMPLETED_ROWS", number}, {"COMPLETED_BYTES", number}, {"PERCENT_DONE", number}, {"DEGREE", number},
         {"INSTANCE_ID", number}, {"INSTANCE_NAME", name}, {"HOST_NAME", name}, {"ACCESS_METHOD", name},
         {"OBJ_START_TIME", date}, {"OBJ_STATUS", date}});
    const TPlTypeInfoPtr workerStatusList = TsTableOf("KU$_WORKERSTATUSLIST1220", workerStatus);
    const TPlTypeInfoPtr jobStatus = TsObject(
        "KU$_JOBSTATUS1220",
        {{"JOB_NAME", name}, {"OPERATION", name}, {"JOB_MODE", name}, {"BYTES_PROCESSED", number}, {"TOTAL_BYTES", number},
         {"PERCENT_DONE", number}, {"DEGREE", number}, {"ERROR_COUNT", number}, {"STATE", name}, {"PHASE", number},
         {"RESTART_COUNT", number}, {"HEARTBEAT", number}, {"WORKER_STATUS_LIST", TsOf(workerStatusList)},
         {"FILES", TsOf(dumpFiles)}});
    const TPlTypeInfoPtr jobDesc = TsObject(
        "KU$_JOBDESC1220",
        {{"JOB_NAME", name}, {"GUID", TsScalar(TPlTypeKind::tkString, 32)}, {"OPERATION", name}, {"JOB_MODE", name},
         {"REMOTE_LINK", name}, {"OWNER", name}, {"PLATFORM", name}, {"EXP_PLATFORM", name}, {"GLOBAL_NAME", name},
         {"EXP_GLOBAL_NAME", name}, {"INSTANCE", name}, {"DB_VERSION", name}, {"EXP_DB_VERSION", name}, {"SCN", number},
         {"CREATOR_PRIVS", name}, {"START_TIME", date}, {"EXP_START_TIME", date}, {"TERM_REASON", number},
         {"MAX_DEGREE", number}, {"TIMEZONE", name}, {"EXP_TIMEZONE", name}, {"TSTZ_VERSION", number},
         {"EXP_TSTZ_VERSION", number}, {"ENDIANNESS", name}, {"EXP_ENDIANNESS", name}, {"CHARSET", name},
         {"EXP_CHARSET", name}, {"NCHARSET", name}, {"EXP_NCHARSET", name}, {"LOG_FILE", text}, {"SQL_FILE", text},
         {"PARAMS", TsOf(paramValues)}});
    const TPlTypeInfoPtr status = TsObject("KU$_STATUS1220", {{"MASK", number}, {"WIP", TsOf(logEntry)}, {"JOB_DESCRIPTION", TsOf(jobDesc)},
                                                              {"JOB_STATUS", TsOf(jobStatus)}, {"ERROR", TsOf(logEntry)}});
    std::map<QString, TPlTypeInfoPtr> types;
    for (const TPlTypeInfoPtr &t : {logLine, logEntry, dumpFile, dumpFiles, paramValue, paramValues, workerStatus, workerStatusList,
                                    jobStatus, jobDesc, status}) {
        types[t->Name] = t;
        types[t->Name.left(t->Name.size() - 4)] = t;  // KU$_STATUS for KU$_STATUS1220
    }
    // the names of earlier releases scripts still use
    for (const char *old : {"KU$_STATUS1010", "KU$_STATUS1020", "KU$_STATUS1120", "KU$_STATUS1210"}) {
        types[QLatin1String(old)] = status;
    }
    for (const char *old : {"KU$_JOBSTATUS1010", "KU$_JOBSTATUS1020", "KU$_JOBSTATUS1120", "KU$_JOBSTATUS1210"}) {
        types[QLatin1String(old)] = jobStatus;
    }
    for (const char *old : {"KU$_JOBDESC1010", "KU$_JOBDESC1020", "KU$_JOBDESC1210"}) {
        types[QLatin1String(old)] = jobDesc;
    }
    return types;
}

}  // namespace

void PlsqlMonitorSessionChanged(TSessionImpl &session)
{
    if (session.Db) {
        session.Db->Dyn.ApplyMonitor(session);
    }
}

TPlTypeInfoPtr PlsqlDataPumpType(const QString &name)
{
    static const std::map<QString, TPlTypeInfoPtr> types = TsDataPumpTypes();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

void PlsqlRegisterToolPackages()
{
    // ODCICONST: the status values an implementation type's ODCITable methods return
    for (const auto &[name, value] : {std::pair{"SUCCESS", 0}, std::pair{"ERROR", 1}, std::pair{"WARNING", 2},
                                      std::pair{"ERRCONTINUE", 3}, std::pair{"FATAL", 4}}) {
        PlsqlDefineBuiltinConstant("ODCICONST", name, TPlValue::Int(value));
    }
    const char *mon = "DBMS_MONITOR";
    PlsqlDefineBuiltinConstant(mon, "ALL_MODULES", TPlValue::Str(QStringLiteral("###ALL_MODULES")));
    PlsqlDefineBuiltinConstant(mon, "ALL_ACTIONS", TPlValue::Str(QStringLiteral("###ALL_ACTIONS")));
    // SESSION_ID NULL: the calling session; else the session with that SID (and SERIAL_NUM when
    // given)
    const auto sessionTrace = [](TPlsqlRunContext &ctx, TPkgArgs &a, bool on) {
        TSessionImpl &self = PkgSession(ctx);
        const std::optional<double> sid = PkgNumber(a[0]);
        const std::optional<double> serial = PkgNumber(a[1]);
        if (!sid || qint64(*sid) == self.Sid) {
            self.Trace.Request(on);
            return;
        }
        bool found = false;
        if (self.Db) {
            self.Db->Dyn.ForEachSession([&](TSessionImpl *s) {
                if (found || s->Sid != qint64(*sid)) {
                    return;
                }
                std::lock_guard lock(s->Dyn->Mutex);
                if (!serial || s->Dyn->Serial == qint64(*serial)) {
                    s->Trace.Request(on);
                    found = true;
                }
            });
        }
        if (!found) {
            PlsqlRaise(30, QStringLiteral("User session ID does not exist."));
        }
    };
    PlsqlDefineBuiltin(mon,
                       "SESSION_TRACE_ENABLE(SESSION_ID BINARY_INTEGER :=, SERIAL_NUM "
                       "BINARY_INTEGER :=, WAITS BOOLEAN :=, "
                       "BINDS BOOLEAN :=, PLAN_STAT VARCHAR2 :=)",
                       [sessionTrace](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           sessionTrace(ctx, a, true);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(
        mon, "SESSION_TRACE_DISABLE(SESSION_ID BINARY_INTEGER :=, SERIAL_NUM BINARY_INTEGER :=)",
        [sessionTrace](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            sessionTrace(ctx, a, false);
            return TPlValue();
        });
    PlsqlDefineBuiltin(mon,
                       "CLIENT_ID_TRACE_ENABLE(CLIENT_ID VARCHAR2, WAITS BOOLEAN :=, BINDS BOOLEAN "
                       ":=, PLAN_STAT VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TsRegistry(ctx).EnableTrace(TsClientKey(a), TsTraceOptions(a, g, 1, 2, 3));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(mon, "CLIENT_ID_TRACE_DISABLE(CLIENT_ID VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TsRegistry(ctx).DisableTrace(TsClientKey(a));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(
        mon,
        "SERV_MOD_ACT_TRACE_ENABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2 :=, ACTION_NAME "
        "VARCHAR2 :=, "
        "WAITS BOOLEAN :=, BINDS BOOLEAN :=, INSTANCE_NAME VARCHAR2 :=, PLAN_STAT VARCHAR2 :=)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            TDynTraceOptions o = TsTraceOptions(a, g, 3, 4, 6);
            o.Instance = g[5] ? PkgText(a[5]) : QString();
            TsRegistry(ctx).EnableTrace(TsServiceKey(a, g, 1, 2), o);
            return TPlValue();
        });
    PlsqlDefineBuiltin(mon,
                       "SERV_MOD_ACT_TRACE_DISABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2 :=, "
                       "ACTION_NAME "
                       "VARCHAR2 :=, "
                       "INSTANCE_NAME VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TsRegistry(ctx).DisableTrace(TsServiceKey(a, g, 1, 2));
                           return TPlValue();
                       });
    // every session of the database, those that log on later too
    PlsqlDefineBuiltin(mon,
                       "DATABASE_TRACE_ENABLE(WAITS BOOLEAN :=, BINDS BOOLEAN :=, INSTANCE_NAME "
                       "VARCHAR2 :=, PLAN_STAT VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TDynMonitorKey key;
                           key.Type = dmDatabase;
                           TDynTraceOptions o = TsTraceOptions(a, g, 0, 1, 3);
                           o.Instance = g[2] ? PkgText(a[2]) : QString();
                           TDynRegistry &registry = TsRegistry(ctx);
                           registry.DisableTrace(key); // enabled again: its new options hold
                           registry.EnableTrace(key, o);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(mon, "DATABASE_TRACE_DISABLE(INSTANCE_NAME VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
                           TDynMonitorKey key;
                           key.Type = dmDatabase;
                           TsRegistry(ctx).DisableTrace(key);
                           return TPlValue();
                       });
    // statistics aggregation: V$CLIENT_STATS and V$SERV_MOD_ACT_STATS
    PlsqlDefineBuiltin(mon, "CLIENT_ID_STAT_ENABLE(CLIENT_ID VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TsRegistry(ctx).EnableAggregation(TsClientKey(a));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(mon, "CLIENT_ID_STAT_DISABLE(CLIENT_ID VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TsRegistry(ctx).DisableAggregation(TsClientKey(a));
                           return TPlValue();
                       });
    const auto moduleKey = [](const TPkgArgs &a, const TPkgGiven &g) {
        // the module is required here: ALL_MODULES or NULL leaves nothing to aggregate by
        const TDynMonitorKey key = TsServiceKey(a, g, 1, 2);
        if (key.Type == dmService) {
            PkValueError();
        }
        return key;
    };
    PlsqlDefineBuiltin(mon,
                       "SERV_MOD_ACT_STAT_ENABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2, "
                       "ACTION_NAME VARCHAR2 :=)",
                       [moduleKey](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TsRegistry(ctx).EnableAggregation(moduleKey(a, g));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(mon,
                       "SERV_MOD_ACT_STAT_DISABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2, "
                       "ACTION_NAME VARCHAR2 :=)",
                       [moduleKey](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TsRegistry(ctx).DisableAggregation(moduleKey(a, g));
                           return TPlValue();
                       });

    const char *diag = "DBMS_SQLDIAG";
    PlsqlDefineBuiltin(diag,
                       "CREATE_DIAGNOSIS_TASK(SQL_TEXT CLOB, BIND_LIST SQL_BINDS :=, TASK_NAME VARCHAR2 :=, "
                       "DESCRIPTION VARCHAR2 :=, SCOPE VARCHAR2 :=, TIME_LIMIT NUMBER :=, PROBLEM_TYPE NUMBER :=) VARCHAR2",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TTsDiagTask task;
                           task.SqlText = PkgText(a[0]).trimmed();
                           if (task.SqlText.isEmpty()) {
                               PkValueError();
                           }
                           if (g[1] && !a[1].IsNull()) {
                               // the engine's tasks run without bind values: refuse rather than run without them
                               PlsqlRaise(3001, QStringLiteral("unimplemented feature: bind values of a diagnosis task"));
                           }
                           task.Description = g[3] ? PkgText(a[3]) : QString();
                           const QString key = TsDiagOwnerKey(ctx);
                           std::lock_guard guard(TsDiagMutex);
                           std::map<QString, TTsDiagTask> &tasks = TsDiagTasks[key];
                           QString name = g[2] ? PkgText(a[2]) : QString();
                           if (name.isEmpty()) {
                               do {
                                   name = QStringLiteral("TASK_%1").arg(++TsDiagNext);
                               } while (tasks.contains(name));
                           } else if (tasks.contains(name)) {
                               PlsqlRaise(13607, QStringLiteral("The specified task or object %1 already exists").arg(name));
                           }
                           tasks[name] = task;
                           return TPlValue::Str(name);
                       });
    PlsqlDefineBuiltin(diag, "EXECUTE_DIAGNOSIS_TASK(TASK_NAME VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[0]);
                           TTsDiagTask task = TsDiagTask(ctx, name);
                           TsDiagExecute(ctx, task);
                           const QString key = TsDiagOwnerKey(ctx);
                           std::lock_guard guard(TsDiagMutex);
                           auto &tasks = TsDiagTasks[key];
                           if (tasks.contains(name)) {
                               tasks[name] = task;
                           }
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(diag, "DROP_DIAGNOSIS_TASK(TASK_NAME VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[0]);
                           TsDiagTask(ctx, name); // ORA-13605 when there is none
                           const QString key = TsDiagOwnerKey(ctx);
                           std::lock_guard guard(TsDiagMutex);
                           TsDiagTasks[key].erase(name);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(diag,
                       "REPORT_DIAGNOSIS_TASK(TASK_NAME VARCHAR2, TYPE VARCHAR2 :=, LEVEL VARCHAR2 :=, SECTION VARCHAR2 :=, "
                       "OBJECT_ID NUMBER :=, RESULT_LIMIT NUMBER :=, OWNER_NAME VARCHAR2 :=) CLOB",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[0]);
                           return TPlValue::Str(TsDiagReport(name, TsDiagTask(ctx, name)));
                       });
    // the trace of a cursor's compilation (event 10053): the engine's planner keeps no optimizer
    // trace, so the file holds the plan it chose, as DBMS_XPLAN.DISPLAY_CURSOR shows it, in the
    // session's trace file (with P_FILE_ID its identifier)
    PlsqlDefineBuiltin(diag,
                       "DUMP_TRACE(P_SQL_ID VARCHAR2, P_CHILD_NUMBER NUMBER :=, P_COMPONENT VARCHAR2 :=, "
                       "P_FILE_ID VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) -> TPlValue {
                           TsDumpTrace(ctx, PkgText(a[0]).trimmed(), g.size() > 1 && g[1] && !a[1].IsNull() ? PkInt(a[1]).value_or(0) : 0,
                                       g.size() > 2 && g[2] ? PkgText(a[2]) : QString(), g.size() > 3 && g[3] ? PkgText(a[3]) : QString());
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(diag, "DROP_SQL_PATCH(NAME VARCHAR2, IGNORE BOOLEAN :=)", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (!PkgBool(a[1], false)) {
            PlsqlRaise(13833, QStringLiteral("SQL profile or patch named %1 does not exist").arg(PkgText(a[0])));
        }
        return TPlValue();
    });

    const char *spm = "DBMS_SPM";
    for (const char *header :
         {"LOAD_PLANS_FROM_CURSOR_CACHE(SQL_ID VARCHAR2, PLAN_HASH_VALUE NUMBER :=, FIXED VARCHAR2 :=, ENABLED VARCHAR2 :=) "
          "PLS_INTEGER",
          "LOAD_PLANS_FROM_SQLSET(SQLSET_NAME VARCHAR2, SQLSET_OWNER VARCHAR2 :=, BASIC_FILTER VARCHAR2 :=, "
          "FIXED VARCHAR2 :=, ENABLED VARCHAR2 :=, COMMIT_ROWS NUMBER :=) PLS_INTEGER",
          "ALTER_SQL_PLAN_BASELINE(SQL_HANDLE VARCHAR2 :=, PLAN_NAME VARCHAR2 :=, ATTRIBUTE_NAME VARCHAR2, "
          "ATTRIBUTE_VALUE VARCHAR2) PLS_INTEGER",
          "DROP_SQL_PLAN_BASELINE(SQL_HANDLE VARCHAR2 :=, PLAN_NAME VARCHAR2 :=) PLS_INTEGER",
          "EVOLVE_SQL_PLAN_BASELINE(SQL_HANDLE VARCHAR2 :=, PLAN_NAME VARCHAR2 :=, TIME_LIMIT INTEGER :=, "
          "VERIFY VARCHAR2 :=, COMMIT VARCHAR2 :=) CLOB"}) {
        PlsqlDefineBuiltin(spm, header, TsZero);
    }
    PlsqlDefineBuiltin(spm, "CONFIGURE(PARAMETER_NAME VARCHAR2, PARAMETER_VALUE VARCHAR2 :=, ALLOW BOOLEAN :=)", TsNothing);

    const char *dp = "DBMS_DATAPUMP";
    PlsqlDefineBuiltinConstant(dp, "KU$_FILE_TYPE_DUMP_FILE", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(dp, "KU$_FILE_TYPE_LOG_FILE", TPlValue::Int(3));
    PlsqlDefineBuiltinConstant(dp, "KU$_STATUS_JOB_ERROR", TPlValue::Int(2));
    PlsqlDefineBuiltinConstant(dp, "KU$_STATUS_JOB_STATUS", TPlValue::Int(4));
    PlsqlDefineBuiltinConstant(dp, "KU$_STATUS_WIP", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(dp, "KU$_STATUS_JOB_DESC", TPlValue::Int(8));
    PlsqlDefineBuiltinException(dp, "SUCCESS_WITH_INFO", 31627);
    PlsqlDefineBuiltinException(dp, "INVALID_ARGVAL", 39001);
    for (const char *header :
         {"OPEN(OPERATION VARCHAR2, JOB_MODE VARCHAR2, REMOTE_LINK VARCHAR2 :=, JOB_NAME VARCHAR2 :=, VERSION VARCHAR2 :=, "
          "COMPRESSION NUMBER :=, ENCRYPTION NUMBER :=) NUMBER",
          "ATTACH(JOB_NAME VARCHAR2 :=, JOB_OWNER VARCHAR2 :=) NUMBER",
          "ADD_FILE(HANDLE NUMBER, FILENAME VARCHAR2, DIRECTORY VARCHAR2 :=, FILESIZE VARCHAR2 :=, FILETYPE NUMBER :=, "
          "REUSEFILE NUMBER :=)",
          "METADATA_FILTER(HANDLE NUMBER, NAME VARCHAR2, VALUE VARCHAR2, OBJECT_PATH VARCHAR2 :=, OBJECT_TYPE VARCHAR2 :=)",
          "METADATA_REMAP(HANDLE NUMBER, NAME VARCHAR2, OLD_VALUE VARCHAR2, VALUE VARCHAR2, OBJECT_TYPE VARCHAR2 :=)",
          "SET_PARAMETER(HANDLE NUMBER, NAME VARCHAR2, VALUE VARCHAR2)",
          "SET_PARALLEL(HANDLE NUMBER, DEGREE NUMBER)",
          "START_JOB(HANDLE NUMBER, SKIP_CURRENT NUMBER :=, ABORT_STEP NUMBER :=, CLUSTER_OK NUMBER :=, "
          "SERVICE_NAME VARCHAR2 :=)",
          "WAIT_FOR_JOB(HANDLE NUMBER, JOB_STATE OUT VARCHAR2)",
          "STOP_JOB(HANDLE NUMBER, IMMEDIATE NUMBER :=, KEEP_MASTER NUMBER :=, DELAY NUMBER :=)",
          "DETACH(HANDLE NUMBER)",
          "GET_STATUS(HANDLE NUMBER, MASK BINARY_INTEGER, TIMEOUT NUMBER :=, JOB_STATE OUT VARCHAR2, STATUS OUT KU$_STATUS)",
          "GET_STATUS(HANDLE NUMBER, MASK BINARY_INTEGER, TIMEOUT NUMBER :=) KU$_STATUS",
          "LOG_ENTRY(HANDLE NUMBER, MESSAGE VARCHAR2, LOG_FILE_ONLY NUMBER :=)",
          "DATA_FILTER(HANDLE NUMBER, NAME VARCHAR2, VALUE VARCHAR2, TABLE_NAME VARCHAR2 :=, SCHEMA_NAME VARCHAR2 :=)",
          "METADATA_TRANSFORM(HANDLE NUMBER, NAME VARCHAR2, VALUE VARCHAR2, OBJECT_TYPE VARCHAR2 :=)"}) {
        PlsqlDefineBuiltin(dp, header, TsNoDataPump);
    }
}

}  // namespace engine
