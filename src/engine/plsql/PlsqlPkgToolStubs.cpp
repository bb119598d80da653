// Packages that tuning and administration scripts call, declared so that their code compiles and
// runs on what the engine has: DBMS_MONITOR switches the SQL trace of the sessions it names, by
// session, client identifier or service, module and action (the trace files of session/SqlTrace.h;
// a trace of the whole database and statistics aggregation are accepted and change nothing),
// DBMS_SQLDIAG and DBMS_SPM find no diagnoses or baselines to work on (DBMS_SQLDIAG.DUMP_TRACE
// writes the cursor's plan to the trace folder: the planner keeps no optimizer trace), and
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
#include <set>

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

TPlValue TsNothing(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    return TPlValue();
}

TPlValue TsZero(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    return TPlValue::Int(0);
}

// DBMS_MONITOR's traces by client identifier and by service, module and action, per database
// (its file): the sessions that match when the trace is enabled and those that come to match
// later trace.
struct TTsModuleTrace {
    QString Module; // empty: every module
    QString Action; // empty: every action
    bool operator<(const TTsModuleTrace &o) const
    {
        return Module != o.Module ? Module < o.Module : Action < o.Action;
    }
};

struct TTsTraces {
    std::set<QString> Clients;
    std::set<TTsModuleTrace> Modules;
    std::set<const TSessionImpl *> Traced; // sessions these traces switched on
};

std::mutex TsMutex;
std::map<QString, TTsTraces> TsTraces; // by database file

bool TsMatches(const TTsTraces &t, const QString &client, const QString &module,
               const QString &action)
{
    if (!client.isEmpty() && t.Clients.contains(client)) {
        return true;
    }
    for (const TTsModuleTrace &m : t.Modules) {
        if ((m.Module.isEmpty() || m.Module == module) &&
            (m.Action.isEmpty() || m.Action == action)) {
            return true;
        }
    }
    return false;
}

// Switches the trace of one session as the database's traces now say (its Dyn->Mutex held).
void TsApply(TTsTraces &t, TSessionImpl &s)
{
    const bool on = TsMatches(t, s.ClientIdentifier, s.Module, s.Action);
    if (on && !t.Traced.contains(&s)) {
        t.Traced.insert(&s);
        s.Trace.Request(true);
    } else if (!on && t.Traced.contains(&s)) {
        t.Traced.erase(&s);
        s.Trace.Request(false);
    }
}

// Changes the traces of the calling session's database and applies them to its sessions.
template <typename F> void TsChange(TPlsqlRunContext &ctx, F change)
{
    TSessionImpl &self = PkgSession(ctx);
    if (!self.Db) {
        return;
    }
    std::lock_guard guard(TsMutex);
    TTsTraces &t = TsTraces[self.Db->FilePath];
    change(t);
    self.Db->Dyn.ForEachSession([&](TSessionImpl *s) {
        std::lock_guard lock(s->Dyn->Mutex);
        TsApply(t, *s);
    });
}

// The module and action of SERV_MOD_ACT_TRACE_*: sessions run under the one service SYS$USERS;
// NULL, ALL_MODULES / ALL_ACTIONS or an argument not given stand for any.
TTsModuleTrace TsModuleTrace(const TPkgArgs &a, const TPkgGiven &g)
{
    const QString service = PkgText(a[0]);
    if (service.isEmpty()) {
        PkValueError();
    }
    TTsModuleTrace m;
    m.Module = !g[1] || PkgText(a[1]) == QLatin1String("###ALL_MODULES") ? QString() : PkgText(a[1]);
    m.Action = !g[2] || PkgText(a[2]) == QLatin1String("###ALL_ACTIONS") ? QString() : PkgText(a[2]);
    if (service.compare(QLatin1String("SYS$USERS"), Qt::CaseInsensitive) != 0) {
        m.Module = QStringLiteral("\x1f"); // a service no session runs under
    }
    return m;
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
    if (!session.Db) {
        return;
    }
    std::lock_guard guard(TsMutex);
    const auto it = TsTraces.find(session.Db->FilePath);
    if (it != TsTraces.end()) {
        std::lock_guard lock(session.Dyn->Mutex);
        TsApply(it->second, session);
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
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString client = PkgText(a[0]);
                           if (client.isEmpty()) {
                               PkValueError();
                           }
                           TsChange(ctx, [&](TTsTraces &t) { t.Clients.insert(client); });
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(mon, "CLIENT_ID_TRACE_DISABLE(CLIENT_ID VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString client = PkgText(a[0]);
                           TsChange(ctx, [&](TTsTraces &t) { t.Clients.erase(client); });
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(
        mon,
        "SERV_MOD_ACT_TRACE_ENABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2 :=, ACTION_NAME "
        "VARCHAR2 :=, "
        "WAITS BOOLEAN :=, BINDS BOOLEAN :=, INSTANCE_NAME VARCHAR2 :=, PLAN_STAT VARCHAR2 :=)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            const TTsModuleTrace m = TsModuleTrace(a, g);
            TsChange(ctx, [&](TTsTraces &t) { t.Modules.insert(m); });
            return TPlValue();
        });
    PlsqlDefineBuiltin(mon,
                       "SERV_MOD_ACT_TRACE_DISABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2 :=, "
                       "ACTION_NAME VARCHAR2 :=, "
                       "INSTANCE_NAME VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           const TTsModuleTrace m = TsModuleTrace(a, g);
                           TsChange(ctx, [&](TTsTraces &t) { t.Modules.erase(m); });
                           return TPlValue();
                       });
    // a trace of every session of the database, and statistics aggregation: accepted, without
    // effect
    for (const char *header :
         {"DATABASE_TRACE_ENABLE(WAITS BOOLEAN :=, BINDS BOOLEAN :=, INSTANCE_NAME VARCHAR2 :=, "
          "PLAN_STAT VARCHAR2 :=)",
          "DATABASE_TRACE_DISABLE(INSTANCE_NAME VARCHAR2 :=)",
          "CLIENT_ID_STAT_ENABLE(CLIENT_ID VARCHAR2)", "CLIENT_ID_STAT_DISABLE(CLIENT_ID VARCHAR2)",
          "SERV_MOD_ACT_STAT_ENABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2, ACTION_NAME "
          "VARCHAR2 :=)",
          "SERV_MOD_ACT_STAT_DISABLE(SERVICE_NAME VARCHAR2, MODULE_NAME VARCHAR2, ACTION_NAME "
          "VARCHAR2 :=)"}) {
        PlsqlDefineBuiltin(mon, header, TsNothing);
    }

    const char *diag = "DBMS_SQLDIAG";
    PlsqlDefineBuiltin(diag,
                       "CREATE_DIAGNOSIS_TASK(SQL_TEXT CLOB, BIND_LIST SQL_BINDS :=, TASK_NAME VARCHAR2 :=, "
                       "DESCRIPTION VARCHAR2 :=, SCOPE VARCHAR2 :=, TIME_LIMIT NUMBER :=, PROBLEM_TYPE NUMBER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[2]);
                           return TPlValue::Str(name.isEmpty() ? QStringLiteral("TASK_1") : name);
                       });
    PlsqlDefineBuiltin(diag, "EXECUTE_DIAGNOSIS_TASK(TASK_NAME VARCHAR2)", TsNothing);
    PlsqlDefineBuiltin(diag, "DROP_DIAGNOSIS_TASK(TASK_NAME VARCHAR2)", TsNothing);
    PlsqlDefineBuiltin(diag,
                       "REPORT_DIAGNOSIS_TASK(TASK_NAME VARCHAR2, TYPE VARCHAR2 :=, LEVEL VARCHAR2 :=, SECTION VARCHAR2 :=, "
                       "OBJECT_ID NUMBER :=, RESULT_LIMIT NUMBER :=, OWNER_NAME VARCHAR2 :=) CLOB",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return TPlValue::Str(QStringLiteral("GENERAL INFORMATION SECTION\nTask Name : %1\n"
                                                               "There are no findings to report.\n")
                                                    .arg(PkgText(a[0])));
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
