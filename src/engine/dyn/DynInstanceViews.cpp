// Rows of the instance views: database, instance, version, parameters, memory and redo logs.
// Figures the engine has no counterpart for are fixed values of a small single-instance
// database (README: "Dynamic performance views").

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/RedoCapture.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/storage/StorageCatalog.h"
#include "engine/sql/SqlText.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cmath>

namespace engine
{

namespace
{

constexpr long long kDynMb = 1024 * 1024;
constexpr long long kDynSgaTarget = 1536 * kDynMb;
constexpr long long kDynPgaTarget = 512 * kDynMb;
constexpr long long kDynSharedPool = 352 * kDynMb;

QString DynDbName()
{
    return QStringLiteral("BRENVO");
}

QString DynVersion(const TDatabaseImpl &db)
{
    const int major = db.Settings.MajorVersion();
    return major >= 18 ? QStringLiteral("%1.0.0.0.0").arg(major) : db.Settings.ServerVersion;
}

QDateTime DynCreated(const TDynContext &c)
{
    const QVariant created =
        SqlScalar(c.Self.Conn, QStringLiteral("SELECT created FROM brv_users WHERE name = 'SYS'"));
    return QDateTime::fromString(created.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

long long DynCurrentScn(const TDynContext &c)
{
    return DynDatabaseScn(c.Db, c.Self.Conn);
}

long long DynPageSize(const TDynContext &c)
{
    return SqlScalar(c.Self.Conn, QStringLiteral("PRAGMA page_size")).toLongLong();
}

// An instance parameter: TYPE 1 boolean, 2 string, 3 integer, 6 big integer.
struct TDynParameter {
    QString Name;
    int Type;
    QString Value;
    bool Default;
    const char *SessionModifiable;
    const char *SystemModifiable;
    const char *Description;
    bool Modified = false; // set by ALTER SYSTEM
};

std::vector<TDynParameter> DynParametersAsStarted(const TDynContext &c);

// The parameters with the values ALTER SYSTEM put in force.
std::vector<TDynParameter> DynParameters(const TDynContext &c)
{
    std::vector<TDynParameter> list = DynParametersAsStarted(c);
    const std::set<QString> modified = c.Db.ModifiedSystemParameters();
    for (const auto &[name, value] : c.Db.SystemParameters()) {
        for (TDynParameter &p : list) {
            if (p.Name == name) {
                p.Value = value;
                p.Default = false;
                p.Modified = modified.count(name) > 0;
            }
        }
    }
    return list;
}

std::vector<TDynParameter> DynParametersAsStarted(const TDynContext &c)
{
    const TNlsSettings &nls = c.Self.Context.Nls;
    const QString version = DynVersion(c.Db);
    const QString compatible = version.section(QLatin1Char('.'), 0, 2);
    const QString home = QStringLiteral("/brenvo");
    const QString file =
        c.Db.Memory ? QStringLiteral("%1/memory/%2").arg(home, c.Db.Name) : c.Db.FilePath;
    const auto b = [](bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    const auto n = [](long long v) { return QString::number(v); };
    const int jobQueue = c.Db.Runner ? c.Db.Runner->MaxProcesses() : kJobQueueProcessesDefault;
    return {
        {"audit_file_dest", 2, home + QStringLiteral("/admin/brenvo/adump"), false, "FALSE",
         "DEFERRED", "Directory in which auditing files are to reside"},
        {"audit_trail", 2, QStringLiteral("DB"), false, "FALSE", "FALSE", "enable system auditing"},
        {"compatible", 2, compatible, false, "FALSE", "FALSE",
         "Database will be completely compatible with this software version"},
        {"control_files", 2, file + QStringLiteral(".ctl"), false, "FALSE", "FALSE",
         "control file names list"},
        {"cpu_count", 3, n(QThread::idealThreadCount()), true, "FALSE", "IMMEDIATE",
         "maximum number of CPUs"},
        {"cursor_sharing", 2, QStringLiteral("EXACT"), true, "TRUE", "IMMEDIATE",
         "cursor sharing mode"},
        {"db_block_size", 3, n(DynPageSize(c)), false, "FALSE", "FALSE",
         "Size of database block in bytes"},
        {"db_cache_size", 6, n(c.Db.PageCacheBytes()), true, "FALSE", "IMMEDIATE",
         "Size of DEFAULT buffer pool for standard block size buffers"},
        {"db_domain", 2, QString(), true, "FALSE", "FALSE",
         "directory part of global database name stored with CREATE DATABASE"},
        {"db_files", 3, QStringLiteral("200"), true, "FALSE", "FALSE", "max allowable # db files"},
        {"db_name", 2, DynDbName(), false, "FALSE", "FALSE",
         "database name specified in CREATE DATABASE"},
        {"db_recovery_file_dest", 2, home + QStringLiteral("/fast_recovery_area"), false, "FALSE",
         "IMMEDIATE", "default database recovery file location"},
        {"db_recovery_file_dest_size", 6, n(8LL * 1024 * kDynMb), false, "FALSE", "IMMEDIATE",
         "database recovery files size limit"},
        {"db_unique_name", 2, DynDbName(), true, "FALSE", "FALSE", "Database Unique Name"},
        {"diagnostic_dest", 2, DiagDestination(c.Db), false, "FALSE", "IMMEDIATE", "diagnostic base directory"},
        {"instance_name", 2, QStringLiteral("brenvo"), true, "FALSE", "FALSE",
         "instance name supported by the instance"},
        {"job_queue_processes", 3, n(jobQueue), jobQueue == kJobQueueProcessesDefault, "FALSE", "IMMEDIATE",
         "maximum number of job queue slave processes"},
        {"log_archive_dest_1", 2, QString(), true, "TRUE", "IMMEDIATE",
         "archival destination #1 text string"},
        {"log_archive_format", 2, QStringLiteral("%t_%s_%r.dbf"), true, "FALSE", "FALSE",
         "archival destination format"},
        {"memory_target", 6, QStringLiteral("0"), true, "FALSE", "IMMEDIATE",
         "Target size of Oracle SGA and PGA memory"},
        {"nls_calendar", 2, nls.Calendar, true, "TRUE", "FALSE", "NLS calendar system name"},
        {"nls_comp", 2, nls.Comp, true, "TRUE", "FALSE", "NLS comparison"},
        {"nls_currency", 2, nls.Currency, true, "TRUE", "FALSE", "NLS local currency symbol"},
        {"nls_date_format", 2, nls.DateFormat, true, "TRUE", "FALSE", "NLS Oracle date format"},
        {"nls_date_language", 2, nls.DateLanguage, true, "TRUE", "FALSE", "NLS date language name"},
        {"nls_iso_currency", 2, nls.IsoCurrency, true, "TRUE", "FALSE",
         "NLS ISO currency territory name"},
        {"nls_language", 2, nls.Language, true, "TRUE", "FALSE", "NLS language name"},
        {"nls_length_semantics", 2, nls.LengthSemantics, true, "TRUE", "IMMEDIATE",
         "create columns using byte or char semantics by default"},
        {"nls_numeric_characters", 2, nls.NumericCharacters, true, "TRUE", "FALSE",
         "NLS numeric characters"},
        {"nls_sort", 2, nls.Sort, true, "TRUE", "FALSE", "NLS linguistic definition name"},
        {"nls_territory", 2, nls.Territory, true, "TRUE", "FALSE", "NLS territory name"},
        {"nls_timestamp_format", 2, nls.TimestampFormat, true, "TRUE", "FALSE",
         "time stamp format"},
        {"nls_timestamp_tz_format", 2, nls.TimestampTzFormat, true, "TRUE", "FALSE",
         "timestamp with timezone format"},
        {"open_cursors", 3, QStringLiteral("300"), false, "FALSE", "IMMEDIATE",
         "max # cursors per session"},
        {"optimizer_mode", 2, QStringLiteral("ALL_ROWS"), true, "TRUE", "IMMEDIATE",
         "optimizer mode"},
        {"pga_aggregate_target", 6, n(kDynPgaTarget), false, "FALSE", "IMMEDIATE",
         "Target size for the aggregate PGA memory consumed by the instance"},
        {"plscope_settings", 2, c.Self.PlscopeSettings, c.Self.PlscopeSettings == QLatin1String("IDENTIFIERS:NONE"),
         "TRUE", "IMMEDIATE", "plscope_settings controls the compile time collection, cross reference, and storage of "
         "PL/SQL source code identifier and SQL statement data"},
        {"plsql_code_type", 2, QStringLiteral("INTERPRETED"), true, "TRUE", "IMMEDIATE",
         "PL/SQL code-type"},
        {"plsql_optimize_level", 3, QStringLiteral("2"), true, "TRUE", "IMMEDIATE",
         "PL/SQL optimize level"},
        {"plsql_warnings", 2, QStringLiteral("DISABLE:ALL"), true, "TRUE", "IMMEDIATE",
         "PL/SQL compiler warnings settings"},
        {"processes", 3, QStringLiteral("300"), false, "FALSE", "FALSE", "user processes"},
        {"recyclebin", 2, QStringLiteral("on"), true, "TRUE", "DEFERRED", "recyclebin processing"},
        {"remote_login_passwordfile", 2, QStringLiteral("EXCLUSIVE"), false, "FALSE", "FALSE",
         "password file usage parameter"},
        {"result_cache_mode", 2, QStringLiteral("MANUAL"), true, "TRUE", "IMMEDIATE",
         "result cache operator usage mode"},
        {"service_names", 2, DynDbName(), true, "FALSE", "IMMEDIATE",
         "service names supported by the instance"},
        {"session_cached_cursors", 3, QStringLiteral("50"), true, "TRUE", "FALSE",
         "Number of cursors to cache in a session."},
        {"sessions", 3, QStringLiteral("472"), true, "FALSE", "IMMEDIATE",
         "user and system sessions"},
        {"sga_target", 6, n(kDynSgaTarget), false, "FALSE", "IMMEDIATE", "Target size of SGA"},
        {"shared_pool_size", 6, QStringLiteral("0"), true, "FALSE", "IMMEDIATE",
         "size in bytes of shared pool"},
        {"spfile", 4, home + QStringLiteral("/dbs/spfilebrenvo.ora"), false, "FALSE", "FALSE",
         "server parameter file"},
        {"sql_trace", 1, b(false), true, "TRUE", "IMMEDIATE", "enable SQL trace"},
        {"statistics_level", 2, QStringLiteral("TYPICAL"), true, "TRUE", "IMMEDIATE",
         "statistics level"},
        {"timed_statistics", 1, b(true), true, "TRUE", "IMMEDIATE",
         "maintain internal timing statistics"},
        {"undo_management", 2, QStringLiteral("AUTO"), true, "FALSE", "FALSE",
         "instance runs in SMU mode if TRUE, else in RBU mode"},
        {"undo_retention", 3, QStringLiteral("900"), true, "FALSE", "IMMEDIATE",
         "undo retention in seconds"},
        {"undo_tablespace", 2, QStringLiteral("UNDOTBS1"), false, "FALSE", "IMMEDIATE",
         "use/switch undo tablespace"},
    };
}

QString DynPadded(const QString &text)
{
    return text.rightJustified(10, QLatin1Char(' '));
}

} // namespace

void DynDatabaseRows(const TDynContext &c, TDynRows &rows)
{
    const QDateTime created = DynCreated(c);
    const long long scn = DynCurrentScn(c);
    auto r = rows.Add();
    r("DBID", static_cast<long long>(RedoDatabaseId()))("NAME", DynDbName())("CREATED",
                                                                                          created);
    r("RESETLOGS_CHANGE#", 1)("RESETLOGS_TIME", created)("PRIOR_RESETLOGS_CHANGE#", 0);
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    const std::vector<TRedoArchivedLog> archived = journal.ArchivedLogs();
    const long long archivedScn = archived.empty() ? 0 : static_cast<long long>(archived.back().NextScn);
    r("LOG_MODE", journal.ArchiveLog() ? QStringLiteral("ARCHIVELOG") : QStringLiteral("NOARCHIVELOG"))(
        "CHECKPOINT_CHANGE#", scn)("ARCHIVE_CHANGE#", archivedScn);
    r("CONTROLFILE_TYPE", QStringLiteral("CURRENT"))("CONTROLFILE_CREATED",
                                                     created)("CONTROLFILE_SEQUENCE#", scn / 100);
    r("CONTROLFILE_CHANGE#", scn - 100)("CONTROLFILE_TIME", QDateTime::currentDateTime())(
        "OPEN_RESETLOGS", QStringLiteral("NOT ALLOWED"));
    r("VERSION_TIME", created)("OPEN_MODE", QStringLiteral("READ WRITE"))(
        "PROTECTION_MODE", QStringLiteral("MAXIMUM PERFORMANCE"));
    r("PROTECTION_LEVEL",
      QStringLiteral("UNPROTECTED"))("REMOTE_ARCHIVE", QStringLiteral("ENABLED"))("ACTIVATION#", 1);
    r("SWITCHOVER#", 1)("DATABASE_ROLE", QStringLiteral("PRIMARY"))("ARCHIVELOG_CHANGE#", archivedScn);
    r("ARCHIVELOG_COMPRESSION", QStringLiteral("DISABLED"))("SWITCHOVER_STATUS",
                                                            QStringLiteral("NOT ALLOWED"));
    r("DATAGUARD_BROKER", QStringLiteral("DISABLED"))("GUARD_STATUS", QStringLiteral("NONE"));
    r("SUPPLEMENTAL_LOG_DATA_MIN", QStringLiteral("NO"))("SUPPLEMENTAL_LOG_DATA_PK",
                                                         QStringLiteral("NO"));
    r("SUPPLEMENTAL_LOG_DATA_UI", QStringLiteral("NO"))("FORCE_LOGGING",
                                                        DatabaseSetting(c.Self.Conn, "db.force_logging", QStringLiteral("NO")))(
        "PLATFORM_ID", 13);
    r("PLATFORM_NAME", QStringLiteral("Linux x86 64-bit"))("RECOVERY_TARGET_INCARNATION#",
                                                           1)("LAST_OPEN_INCARNATION#", 1);
    r("CURRENT_SCN", scn)("FLASHBACK_ON", QStringLiteral("NO"))("SUPPLEMENTAL_LOG_DATA_FK",
                                                                QStringLiteral("NO"));
    r("SUPPLEMENTAL_LOG_DATA_ALL",
      QStringLiteral("NO"))("DB_UNIQUE_NAME", DynDbName())("STANDBY_BECAME_PRIMARY_SCN", 0);
    r("FS_FAILOVER_MODE", QStringLiteral("DISABLED"))(
        "FS_FAILOVER_STATUS", QStringLiteral("DISABLED"))("FS_FAILOVER_THRESHOLD", 0);
    r("CONTROLFILE_CONVERTED", QStringLiteral("NO"))("SUPPLEMENTAL_LOG_DATA_PL",
                                                     QStringLiteral("NO"));
    r("MIN_REQUIRED_CAPTURE_CHANGE#", QVariant())("CDB", QStringLiteral("NO"))("CON_ID", 0);
    r("CON_DBID", static_cast<long long>(RedoDatabaseId()))("FORCE_FULL_DB_CACHING",
                                                                         QStringLiteral("NO"));
    r("SUPPLEMENTAL_LOG_DATA_SR", QStringLiteral("NO"))("GOLDENGATE_BLOCKING_MODE",
                                                        QStringLiteral("NO"));
}

void DynInstanceRows(const TDynContext &c, TDynRows &rows)
{
    const QString version = DynVersion(c.Db);
    const bool enterprise = c.Db.Settings.Edition.contains(QLatin1String("Enterprise"));
    auto r = rows.Add();
    r("INSTANCE_NUMBER", 1)("INSTANCE_NAME", QStringLiteral("brenvo"))("HOST_NAME",
                                                                       QSysInfo::machineHostName());
    r("VERSION", version)("VERSION_LEGACY", version)("VERSION_FULL", c.Db.Settings.ServerVersion);
    r("STARTUP_TIME", c.Db.Dyn.StartupTime())("STATUS", QStringLiteral("OPEN"))(
        "PARALLEL", QStringLiteral("NO"))("THREAD#", 1);
    r("ARCHIVER", c.Db.Redo(c.Self.Conn).ArchiveLog() ? QStringLiteral("STARTED") : QStringLiteral("STOPPED"))(
        "LOGINS", QStringLiteral("ALLOWED"))(
        "SHUTDOWN_PENDING", QStringLiteral("NO"));
    r("DATABASE_STATUS", QStringLiteral("ACTIVE"))("INSTANCE_ROLE",
                                                   QStringLiteral("PRIMARY_INSTANCE"));
    r("ACTIVE_STATE", QStringLiteral("NORMAL"))("BLOCKED", QStringLiteral("NO"))("CON_ID", 0);
    r("INSTANCE_MODE", QStringLiteral("REGULAR"))("EDITION", enterprise ? QStringLiteral("EE")
                                                                        : QStringLiteral("SE"));
    r("DATABASE_TYPE", QStringLiteral("SINGLE"));
}

void DynVersionRows(const TDynContext &c, TDynRows &rows)
{
    const TEngineSettings &settings = c.Db.Settings;
    const QString banner = settings.Banner();
    if (settings.MajorVersion() >= 18) {
        rows.Add()("BANNER", banner)("BANNER_FULL", banner + QStringLiteral("\nVersion ") +
                                                        settings.ServerVersion)(
            "BANNER_LEGACY", banner)("CON_ID", 0);
        return;
    }
    const QString v = settings.ServerVersion;
    for (const QString &line : {banner, QStringLiteral("PL/SQL Release %1 - Production").arg(v),
                                QStringLiteral("CORE\t%1\tProduction").arg(v),
                                QStringLiteral("TNS for Linux: Version %1 - Production").arg(v),
                                QStringLiteral("NLSRTL Version %1 - Production").arg(v)}) {
        rows.Add()("BANNER", line)("BANNER_FULL", line)("BANNER_LEGACY", line)("CON_ID", 0);
    }
}

void DynOptionRows(const TDynContext &c, TDynRows &rows)
{
    const bool enterprise = c.Db.Settings.Edition.contains(QLatin1String("Enterprise"));
    const std::pair<const char *, bool> options[] = {
        {"Partitioning", enterprise},
        {"Objects", true},
        {"Real Application Clusters", false},
        {"Advanced replication", true},
        {"Bit-mapped indexes", enterprise},
        {"Connection multiplexing", true},
        {"Connection pooling", true},
        {"Database queuing", true},
        {"Incremental backup and recovery", true},
        {"Instead-of triggers", true},
        {"Parallel backup and recovery", enterprise},
        {"Parallel execution", enterprise},
        {"Parallel load", true},
        {"Point-in-time tablespace recovery", enterprise},
        {"Fine-grained access control", enterprise},
        {"Proxy authentication/authorization", true},
        {"Change Data Capture", enterprise},
        {"Plan Stability", true},
        {"Online Index Build", enterprise},
        {"Coalesce Index", enterprise},
        {"Managed Standby", enterprise},
        {"Materialized view rewrite", enterprise},
        {"Database resource manager", enterprise},
        {"Spatial", enterprise},
        {"Automatic Storage Management", false},
        {"Export transportable tablespaces", enterprise},
        {"Transparent Application Failover", true},
        {"Fast-Start Fault Recovery", enterprise},
        {"Sample Scan", true},
        {"Java", true},
        {"OLAP", false},
        {"Data Mining", enterprise},
        {"Real Application Testing", enterprise},
        {"Advanced Compression", enterprise},
        {"Oracle Database Vault", false},
        {"Oracle Label Security", false},
        {"Flashback Table", enterprise},
        {"Flashback Database", enterprise},
        {"Unused Block Compression", true},
        {"In-Memory Column Store", enterprise},
        {"Advanced Index Compression", enterprise}};
    for (const auto &[name, value] : options) {
        rows.Add()("PARAMETER", QString::fromLatin1(name))(
            "VALUE", value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))("CON_ID", 0);
    }
}

void DynLicenseRows(const TDynContext &c, TDynRows &rows)
{
    const int cpus = QThread::idealThreadCount();
    rows.Add()("SESSIONS_MAX", 0)("SESSIONS_WARNING", 0)("SESSIONS_CURRENT",
                                                         c.Db.Dyn.SessionCount())(
        "SESSIONS_HIGHWATER", c.Db.Dyn.SessionHighwater())("CPU_COUNT_CURRENT", cpus)(
        "CPU_COUNT_HIGHWATER", cpus)("USERS_MAX", 0)("CPU_CORE_COUNT_CURRENT", cpus)(
        "CPU_CORE_COUNT_HIGHWATER", cpus)("CPU_SOCKET_COUNT_CURRENT",
                                          1)("CPU_SOCKET_COUNT_HIGHWATER", 1)("CON_ID", 0);
}

void DynCompatibilityRows(const TDynContext &c, TDynRows &rows)
{
    const QString release = DynVersion(c.Db);
    const std::pair<const char *, const char *> features[] = {
        {"PARTIT", "Partitioned tables and indexes"},
        {"LOBS", "Large objects"},
        {"OBJECTS", "Object types and object views"},
        {"TEMPTS", "Temporary tablespaces"},
        {"LMTS", "Locally managed tablespaces"},
        {"UNDOTS", "Automatic undo management"},
        {"IDENTITY", "Identity columns"},
        {"LONGID", "Long identifiers"}};
    for (const auto &[type, description] : features) {
        rows.Add()("TYPE_ID", QString::fromLatin1(type))("RELEASE", release)(
            "DESCRIPTION", QString::fromLatin1(description))("CON_ID", 0);
    }
}

void DynParameterRows(const TDynContext &c, TDynRows &rows)
{
    int num = 0;
    for (const TDynParameter &p : DynParameters(c)) {
        rows.Add()("NUM", ++num * 37)("NAME", p.Name)("TYPE", p.Type)("VALUE", p.Value)(
            "DISPLAY_VALUE", p.Value)("DEFAULT_VALUE", p.Default ? p.Value : QString())(
            "ISDEFAULT", p.Default ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))(
            "ISSES_MODIFIABLE", QString::fromLatin1(p.SessionModifiable))(
            "ISSYS_MODIFIABLE", QString::fromLatin1(p.SystemModifiable))(
            "ISPDB_MODIFIABLE", QString::fromLatin1(p.SessionModifiable))(
            "ISINSTANCE_MODIFIABLE", QStringLiteral("TRUE"))(
            "ISMODIFIED", p.Modified ? QStringLiteral("SYSTEM_MOD") : QStringLiteral("FALSE"))(
            "ISADJUSTED", QStringLiteral("FALSE"))("ISDEPRECATED", QStringLiteral("FALSE"))(
            "ISBASIC", QStringLiteral("FALSE"))("DESCRIPTION", QString::fromLatin1(p.Description))(
            "HASH", DynEventId(p.Name))("CON_ID", 0);
    }
}

// The values a list parameter takes and its default, as Oracle's Reference gives each one's range
// of values; for the engine's own parameters of that kind. A parameter's NUM is the one
// V$PARAMETER shows.
void DynParameterValidValueRows(const TDynContext &c, TDynRows &rows)
{
    struct TList {
        QStringList Values;
        QString Default;
    };
    const auto list = [](std::initializer_list<const char *> values, const char *fallback) {
        TList l;
        for (const char *v : values) {
            l.Values << QString::fromLatin1(v);
        }
        l.Default = QString::fromLatin1(fallback);
        return l;
    };
    static const std::map<QString, TList> kLists = {
        {QStringLiteral("cursor_sharing"), list({"FORCE", "EXACT"}, "EXACT")},
        {QStringLiteral("nls_comp"), list({"BINARY", "LINGUISTIC", "ANSI"}, "BINARY")},
        {QStringLiteral("nls_length_semantics"), list({"BYTE", "CHAR"}, "BYTE")},
        {QStringLiteral("optimizer_mode"),
         list({"FIRST_ROWS_1", "FIRST_ROWS_10", "FIRST_ROWS_100", "FIRST_ROWS_1000", "FIRST_ROWS", "ALL_ROWS"}, "ALL_ROWS")},
        {QStringLiteral("plsql_code_type"), list({"INTERPRETED", "NATIVE"}, "INTERPRETED")},
        {QStringLiteral("recyclebin"), list({"on", "off"}, "on")},
        {QStringLiteral("remote_login_passwordfile"), list({"SHARED", "EXCLUSIVE", "NONE"}, "EXCLUSIVE")},
        {QStringLiteral("result_cache_mode"), list({"MANUAL", "FORCE", "MANUAL_TEMP", "FORCE_TEMP"}, "MANUAL")},
        {QStringLiteral("statistics_level"), list({"ALL", "TYPICAL", "BASIC"}, "TYPICAL")},
        {QStringLiteral("undo_management"), list({"MANUAL", "AUTO"}, "AUTO")},
    };
    int num = 0;
    for (const TDynParameter &p : DynParametersAsStarted(c)) {
        ++num;
        const auto it = kLists.find(p.Name);
        if (it == kLists.end()) {
            continue;
        }
        int ordinal = 0;
        for (const QString &value : it->second.Values) {
            rows.Add()("NUM", num * 37)("NAME", p.Name)("ORDINAL", ++ordinal)("VALUE", value)(
                "ISDEFAULT", value == it->second.Default ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))("CON_ID", 0);
        }
    }
}

void DynSpParameterRows(const TDynContext &c, TDynRows &rows)
{
    static const char *const kTypes[] = {"",       "boolean", "string",     "integer",
                                         "string", "",        "big integer"};
    // the server parameter file: the values it was started with and those ALTER SYSTEM kept there
    std::map<QString, QString> stored;
    TSqlStmt spfile(c.Self.Conn, QStringLiteral("SELECT substr(key, 8), value FROM brv_meta WHERE key LIKE 'spfile.%'"));
    while (spfile.Step()) {
        stored[spfile.Text(0)] = spfile.Text(1);
    }
    const QVariant jobs = SqlScalar(c.Self.Conn, QStringLiteral("SELECT value FROM brv_meta WHERE key = 'param.job_queue_processes'"));
    if (jobs.isValid() && !jobs.isNull()) {
        stored[QStringLiteral("job_queue_processes")] = jobs.toString();
    }
    for (TDynParameter p : DynParametersAsStarted(c)) {
        if (const auto it = stored.find(p.Name); it != stored.end()) {
            p.Value = it->second;
            p.Default = false;
        }
        const bool specified = !p.Default && p.Name != QLatin1String("spfile");
        rows.Add()("FAMILY", QVariant())("SID", QStringLiteral("*"))("NAME", p.Name)(
            "TYPE", QString::fromLatin1(kTypes[p.Type]))("VALUE", specified ? p.Value : QString())(
            "DISPLAY_VALUE", specified ? p.Value : QString())(
            "ISSPECIFIED", specified ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))(
            "ORDINAL", specified ? 1 : 0)("UPDATE_COMMENT", QVariant())("CON_ID", 0);
    }
}

void DynNlsParameterRows(const TDynContext &c, TDynRows &rows)
{
    bool charset = false;
    bool ncharset = false;
    for (const auto &[name, value] : c.Self.Context.Nls.Parameters()) {
        charset = charset || name == QLatin1String("NLS_CHARACTERSET");
        ncharset = ncharset || name == QLatin1String("NLS_NCHAR_CHARACTERSET");
        rows.Add()("PARAMETER", name)("VALUE", value)("CON_ID", 0);
    }
    if (!charset) {
        rows.Add()("PARAMETER", QStringLiteral("NLS_CHARACTERSET"))(
            "VALUE", QStringLiteral("AL32UTF8"))("CON_ID", 0);
    }
    if (!ncharset) {
        rows.Add()("PARAMETER", QStringLiteral("NLS_NCHAR_CHARACTERSET"))(
            "VALUE", QStringLiteral("AL16UTF16"))("CON_ID", 0);
    }
}

void DynResourceLimitRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions();
    long long transactions = 0;
    long long dmlLocks = 0;
    for (const TDynSnap &s : sessions) {
        transactions += s.TxOpen ? 1 : 0;
        dmlLocks += s.TxOpen ? static_cast<long long>(s.TxObjects.size()) : 0;
    }
    const long long current = static_cast<long long>(sessions.size());
    const long long high = c.Db.Dyn.SessionHighwater();
    const auto limit = [&](const char *name, long long now, long long max, const QString &initial,
                           const QString &limitValue) {
        rows.Add()("RESOURCE_NAME", QString::fromLatin1(name))("CURRENT_UTILIZATION", now)(
            "MAX_UTILIZATION", max)("INITIAL_ALLOCATION", DynPadded(initial))(
            "LIMIT_VALUE", DynPadded(limitValue))("CON_ID", 0);
    };
    const QString unlimited = QStringLiteral("UNLIMITED");
    limit("processes", current + 1, high + 1, QStringLiteral("300"), QStringLiteral("300"));
    limit("sessions", current, high, QStringLiteral("472"), QStringLiteral("472"));
    limit("enqueue_locks", current + transactions + dmlLocks, high + 2, QStringLiteral("5550"),
          QStringLiteral("5550"));
    limit("enqueue_resources", current + transactions + dmlLocks, high + 2, QStringLiteral("2160"),
          unlimited);
    limit("max_rollback_segments", 11, 11, QStringLiteral("519"), QStringLiteral("65535"));
    limit("parallel_max_servers", 0, 0, QStringLiteral("40"), QStringLiteral("32767"));
    limit("transactions", transactions, std::max(transactions, 1LL), QStringLiteral("519"),
          unlimited);
    limit("dml_locks", dmlLocks, std::max(dmlLocks, 1LL), QStringLiteral("2076"), unlimited);
    limit("temporary_table_locks", 0, 0, unlimited, unlimited);
    limit("sort_segment_locks", 0, 0, unlimited, unlimited);
}

namespace
{

struct TDynSgaPart {
    const char *Name;
    long long Bytes;
    bool Resizeable;
};

constexpr long long kDynFixedSga = 8899824;
constexpr long long kDynRedoBuffers = 7598080;

// The SGA as V$SGAINFO lists it; V$SGA sums the same figures.
std::vector<TDynSgaPart> DynSgaParts(const TDynContext &c)
{
    return {{"Fixed SGA Size", kDynFixedSga, false},
            {"Redo Buffers", kDynRedoBuffers, false},
            {"Buffer Cache Size", c.Db.PageCacheBytes(), true},
            {"In-Memory Area Size", 0, false},
            {"Shared Pool Size", kDynSharedPool, true},
            {"Large Pool Size", 16 * kDynMb, true},
            {"Java Pool Size", 16 * kDynMb, true},
            {"Streams Pool Size", 0, true},
            {"Shared IO Pool Size", 64 * kDynMb, true},
            {"Data Transfer Cache Size", 0, true},
            {"Granule Size", 16 * kDynMb, false},
            {"Maximum SGA Size", kDynSgaTarget, false},
            {"Startup overhead in Shared Pool", 190 * kDynMb, false},
            {"Free SGA Memory Available", 0, false}};
}

} // namespace

QString DynParameterValue(const TDynContext &c, const QString &name)
{
    for (const TDynParameter &p : DynParameters(c)) {
        if (p.Name == name) {
            return p.Value;
        }
    }
    return {};
}

long long DynSgaPartBytes(const TDynContext &c, const char *name)
{
    for (const TDynSgaPart &part : DynSgaParts(c)) {
        if (qstrcmp(part.Name, name) == 0) {
            return part.Bytes;
        }
    }
    throw std::logic_error(std::string("no SGA part ") + name);
}

void DynSgaInfoRows(const TDynContext &c, TDynRows &rows)
{
    for (const TDynSgaPart &part : DynSgaParts(c)) {
        const QString resizeable = part.Resizeable ? QStringLiteral("Yes") : QStringLiteral("No");
        rows.Add()("NAME", QString::fromLatin1(part.Name))("BYTES", part.Bytes)(
            "RESIZEABLE", resizeable)("CON_ID", 0);
    }
}

void DynSgaRows(const TDynContext &c, TDynRows &rows)
{
    const long long buffers = c.Db.PageCacheBytes();
    // Variable Size is the pools that can be resized, the buffer cache apart.
    long long variable = 0;
    for (const TDynSgaPart &part : DynSgaParts(c)) {
        if (part.Resizeable && qstrcmp(part.Name, "Buffer Cache Size") != 0) {
            variable += part.Bytes;
        }
    }
    const std::pair<const char *, long long> parts[] = {{"Fixed Size", kDynFixedSga},
                                                        {"Variable Size", variable},
                                                        {"Database Buffers", buffers},
                                                        {"Redo Buffers", kDynRedoBuffers}};
    for (const auto &[name, bytes] : parts) {
        rows.Add()("NAME", QString::fromLatin1(name))("VALUE", bytes)("CON_ID", 0);
    }
}

void DynSgaStatRows(const TDynContext &c, TDynRows &rows)
{
    long long sqlArea = 0;
    for (const TDynSqlEntry &e : c.Db.Dyn.SqlArea()) {
        sqlArea += 12000 + 2 * e.Text.size();
    }
    const QString shared = QStringLiteral("shared pool");
    const std::tuple<QString, const char *, long long> parts[] = {
        {QString(), "fixed_sga", kDynFixedSga},
        {QString(), "buffer_cache", c.Db.PageCacheBytes()},
        {QString(), "log_buffer", kDynRedoBuffers},
        {QString(), "shared_io_pool", 64 * kDynMb},
        {shared, "free memory", 120 * kDynMb - sqlArea},
        {shared, "SQLA", sqlArea},
        {shared, "KGLH0", 48 * kDynMb},
        {shared, "row cache", 8 * kDynMb},
        {shared, "KGLS", 6 * kDynMb},
        {shared, "PLMCD", 4 * kDynMb},
        {QStringLiteral("large pool"), "free memory", 15 * kDynMb},
        {QStringLiteral("large pool"), "PX msg pool", kDynMb},
        {QStringLiteral("java pool"), "free memory", 16 * kDynMb}};
    for (const auto &[pool, name, bytes] : parts) {
        rows.Add()("POOL", pool)("NAME", QString::fromLatin1(name))("BYTES", bytes)("CON_ID", 0);
    }
}

void DynPgaStatRows(const TDynContext &c, TDynRows &rows)
{
    const std::vector<TDynSnap> sessions = c.Sessions();
    long long inUse = 0;
    long long maxUse = 0;
    for (const TDynSnap &s : sessions) {
        inUse += s.Stats[dsSessionPgaMemory];
        maxUse += s.Stats[dsSessionPgaMemoryMax];
    }
    const QString bytes = QStringLiteral("bytes");
    const std::tuple<const char *, long long, QString> stats[] = {
        {"aggregate PGA target parameter", kDynPgaTarget, bytes},
        {"aggregate PGA auto target", kDynPgaTarget * 3 / 4, bytes},
        {"global memory bound", kDynPgaTarget / 5, bytes},
        {"total PGA inuse", inUse, bytes},
        {"total PGA allocated", inUse + 4 * kDynMb, bytes},
        {"maximum PGA allocated", maxUse + 4 * kDynMb, bytes},
        {"total freeable PGA memory", 0, bytes},
        {"MGA allocated (under PGA)", 0, bytes},
        {"process count", static_cast<long long>(sessions.size()) + 1, QString()},
        {"max processes count", c.Db.Dyn.SessionHighwater() + 1LL, QString()},
        {"PGA memory freed back to OS", 0, bytes},
        {"total PGA used for auto workareas", 0, bytes},
        {"over allocation count", 0, QString()},
        {"bytes processed", 0, bytes},
        {"extra bytes read/written", 0, bytes},
        {"cache hit percentage", 100, QStringLiteral("percent")},
        {"recompute count (total)", 0, QString()}};
    for (const auto &[name, value, unit] : stats) {
        rows.Add()("NAME", QString::fromLatin1(name))("VALUE", value)("UNIT", unit)("CON_ID", 0);
    }
}

namespace
{

// The estimated reads of a cache of factor times the current size: more below, a little less above.
double DynReadFactor(double factor)
{
    return factor < 1.0 ? 1.0 + 2.5 * (1.0 / factor - 1.0) : 0.9 + 0.1 / factor;
}

} // namespace

void DynDbCacheAdviceRows(const TDynContext &c, TDynRows &rows)
{
    // around the page cache in force (db_cache_size), so that the current size lies on the curve
    const long long block = DynPageSize(c);
    const long long reads = 120000;
    const double current = double(c.Db.PageCacheBytes()) / double(kDynMb);
    for (int i = 1; i <= 20; ++i) {
        const double factor = i / 10.0;
        const long long size = std::llround(current * factor);
        rows.Add()("ID", 3)("NAME", QStringLiteral("DEFAULT"))("BLOCK_SIZE", block)(
            "ADVICE_STATUS", QStringLiteral("ON"))("SIZE_FOR_ESTIMATE", size)(
            "SIZE_FACTOR", factor)("BUFFERS_FOR_ESTIMATE", size * kDynMb / block)(
            "ESTD_PHYSICAL_READ_FACTOR", std::round(DynReadFactor(factor) * 10000) / 10000)(
            "ESTD_PHYSICAL_READS", std::llround(reads * DynReadFactor(factor)))(
            "ESTD_PHYSICAL_READ_TIME", std::llround(60 * DynReadFactor(factor)))(
            "ESTD_PCT_OF_DB_TIME_FOR_READS", std::round(DynReadFactor(factor) * 10) / 10)(
            "ESTD_CLUSTER_READS", 0)("ESTD_CLUSTER_READ_TIME", 0)("CON_ID", 0);
    }
}

void DynSharedPoolAdviceRows(const TDynContext &, TDynRows &rows)
{
    const double base = double(kDynSharedPool / kDynMb);
    for (const double factor :
         {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0}) {
        const double saved = factor < 1.0 ? 1.0 - 0.02 * (1.0 / factor - 1.0) : 1.0;
        rows.Add()("SHARED_POOL_SIZE_FOR_ESTIMATE", std::llround(base * factor))(
            "SHARED_POOL_SIZE_FACTOR", factor)("ESTD_LC_SIZE",
                                               std::llround(40 * std::min(factor, 1.0)))(
            "ESTD_LC_MEMORY_OBJECTS", std::llround(3000 * std::min(factor, 1.0)))(
            "ESTD_LC_TIME_SAVED", std::llround(9000 * saved))("ESTD_LC_TIME_SAVED_FACTOR",
                                                              std::round(saved * 10000) / 10000)(
            "ESTD_LC_LOAD_TIME", std::llround(40 * (2.0 - saved)))(
            "ESTD_LC_LOAD_TIME_FACTOR", std::round((2.0 - saved) * 10000) / 10000)(
            "ESTD_LC_MEMORY_OBJECT_HITS", std::llround(250000 * saved))("CON_ID", 0);
    }
}

void DynSgaTargetAdviceRows(const TDynContext &c, TDynRows &rows)
{
    const double base = double(kDynSgaTarget / kDynMb);
    for (const double factor : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}) {
        const double f = DynReadFactor(factor);
        rows.Add()("SGA_SIZE", std::llround(base * factor))("SGA_SIZE_FACTOR", factor)(
            "ESTD_DB_TIME", std::llround(500 * f))(
            "ESTD_DB_TIME_FACTOR", std::round(f * 10000) / 10000)("ESTD_PHYSICAL_READS",
                                                                  std::llround(120000 * f))(
            "ESTD_BUFFER_CACHE_SIZE", std::llround(double(c.Db.PageCacheBytes()) / double(kDynMb) * factor))(
            "ESTD_SHARED_POOL_SIZE",
            std::llround(double(kDynSharedPool / kDynMb) * factor))("CON_ID", 0);
    }
}

void DynPgaTargetAdviceRows(const TDynContext &, TDynRows &rows)
{
    for (const double factor :
         {0.125, 0.25, 0.5, 0.75, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 3.0, 4.0, 6.0, 8.0}) {
        rows.Add()("PGA_TARGET_FOR_ESTIMATE", std::llround(double(kDynPgaTarget) * factor))(
            "PGA_TARGET_FACTOR", factor)("ADVICE_STATUS", QStringLiteral("ON"))(
            "BYTES_PROCESSED", 850 * kDynMb)("ESTD_TIME", 420000)("ESTD_EXTRA_BYTES_RW", 0)(
            "ESTD_PGA_CACHE_HIT_PERCENTAGE", 100)("ESTD_OVERALLOC_COUNT",
                                                  factor < 0.5 ? 2 : 0)("CON_ID", 0);
    }
}

void DynMemoryTargetAdviceRows(const TDynContext &, TDynRows &rows)
{
    const double base = double((kDynSgaTarget + kDynPgaTarget) / kDynMb);
    for (const double factor : {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}) {
        const double f = DynReadFactor(factor);
        rows.Add()("MEMORY_SIZE", std::llround(base * factor))("MEMORY_SIZE_FACTOR", factor)(
            "ESTD_DB_TIME", std::llround(500 * f))(
            "ESTD_DB_TIME_FACTOR", std::round(f * 10000) / 10000)("VERSION", 0)("CON_ID", 0);
    }
}

void DynLogRows(const TDynContext &c, TDynRows &rows)
{
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    const bool archiving = journal.ArchiveLog();
    for (const TRedoLogState &log : journal.Logs()) {
        const bool used = log.Sequence > 0;
        auto r = rows.Add();
        r("GROUP#", log.Group)("THREAD#", 1)("SEQUENCE#", static_cast<long long>(log.Sequence))(
            "BYTES", log.Bytes)("BLOCKSIZE", 512);
        r("MEMBERS", 1)("ARCHIVED", archiving && log.Archived ? QStringLiteral("YES") : QStringLiteral("NO"));
        r("STATUS", log.Current ? QStringLiteral("CURRENT")
                    : used      ? QStringLiteral("INACTIVE")
                                : QStringLiteral("UNUSED"));
        r("FIRST_CHANGE#", static_cast<long long>(log.FirstScn))("FIRST_TIME",
                                                                 used ? DynTime(log.FirstMs) : TDynTimeMs());
        r("NEXT_CHANGE#", log.Current ? QVariant(281474976710655LL)
                          : used      ? QVariant(static_cast<long long>(log.NextScn))
                                      : QVariant(0));
        r("NEXT_TIME", used && !log.Current ? DynTime(log.NextMs) : TDynTimeMs());
        r("CON_ID", 0);
    }
}

void DynLogFileRows(const TDynContext &c, TDynRows &rows)
{
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    for (const TRedoLogState &log : journal.Logs()) {
        rows.Add()("GROUP#", log.Group)("STATUS", QVariant())("TYPE", QStringLiteral("ONLINE"))(
            "MEMBER", log.Member)("IS_RECOVERY_DEST_FILE", QStringLiteral("NO"))("CON_ID", 0);
    }
}

void DynArchiveDestRows(const TDynContext &c, TDynRows &rows)
{
    // Destination 1 is the engine's archive folder (log_archive_dest_1); the others are not
    // defined.
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    const bool archiving = journal.ArchiveLog();
    const std::vector<TRedoArchivedLog> archived = journal.ArchivedLogs();
    for (int id = 1; id <= 31; ++id) {
        const bool first = id == 1;
        auto r = rows.Add();
        r("DEST_ID", id)("DEST_NAME", QStringLiteral("LOG_ARCHIVE_DEST_%1").arg(id))(
            "STATUS", first && archiving ? QStringLiteral("VALID") : QStringLiteral("INACTIVE"))(
            "BINDING", QStringLiteral("OPTIONAL"))("NAME_SPACE", QStringLiteral("SYSTEM"))(
            "TARGET", QStringLiteral("PRIMARY"))("ARCHIVER", QStringLiteral("ARCH"))(
            "SCHEDULE", first && archiving ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
        // the folder once archiving or log_archive_dest_1 names it
        if (first && (archiving || !c.Db.SystemParameter(QStringLiteral("log_archive_dest_1")).isEmpty())) {
            r("DESTINATION", journal.ArchiveFolder());
        }
        r("LOG_SEQUENCE", first && !archived.empty() ? static_cast<long long>(archived.back().Sequence) : 0LL)(
            "REOPEN_SECS", 300)("DELAY_MINS", 0)("MAX_CONNECTIONS", 1)(
            "NET_TIMEOUT", 0)("PROCESS", QStringLiteral("ARCH"))("REGISTER", QStringLiteral("NO"))(
            "FAIL_SEQUENCE", 0)("FAIL_BLOCK", 0)("FAILURE_COUNT", 0)("MAX_FAILURE", 0)(
            "QUOTA_SIZE", 0)("QUOTA_USED", 0)("MOUNTID", 0)("TRANSMIT_MODE",
                                                            QStringLiteral("SYNCHRONOUS"))(
            "ASYNC_BLOCKS", 0)("AFFIRM", QStringLiteral("NO"))("TYPE", QStringLiteral("PUBLIC"))(
            "VALID_NOW", first ? QStringLiteral("YES") : QStringLiteral("UNKNOWN"))(
            "VALID_TYPE", QStringLiteral("ALL_LOGFILES"))(
            "VALID_ROLE", QStringLiteral("ALL_ROLES"))("VERIFY", QStringLiteral("NO"))(
            "COMPRESSION", QStringLiteral("DISABLE"))("APPLIED_SCN", 0)("CON_ID", 0)(
            "ENCRYPTION", QStringLiteral("DISABLE"));
    }
}

void DynArchivedLogRows(const TDynContext &c, TDynRows &rows)
{
    TRedoJournal &journal = c.Db.Redo(c.Self.Conn);
    const QDateTime created = DynCreated(c);
    long long recid = 0;
    for (const TRedoArchivedLog &a : journal.ArchivedLogs()) {
        auto r = rows.Add();
        r("RECID", ++recid)("STAMP", a.CompletionMs / 1000)("NAME", a.Name)("DEST_ID", 1)("THREAD#", 1)(
            "SEQUENCE#", static_cast<long long>(a.Sequence))("RESETLOGS_CHANGE#", 1)("RESETLOGS_TIME", created)(
            "RESETLOGS_ID", 1);
        r("FIRST_CHANGE#", static_cast<long long>(a.FirstScn))("FIRST_TIME", DynTime(a.FirstMs))(
            "NEXT_CHANGE#", static_cast<long long>(a.NextScn))("NEXT_TIME", DynTime(a.NextMs));
        r("BLOCKS", (a.Bytes + 511) / 512)("BLOCK_SIZE", 512)("CREATOR", QStringLiteral("ARCH"))(
            "REGISTRAR", QStringLiteral("ARCH"))("STANDBY_DEST", QStringLiteral("NO"))(
            "ARCHIVED", QStringLiteral("YES"))("APPLIED", QStringLiteral("NO"))(
            "DELETED", a.Deleted ? QStringLiteral("YES") : QStringLiteral("NO"))(
            "STATUS", a.Deleted ? QStringLiteral("D") : QStringLiteral("A"))("COMPLETION_TIME", DynTime(a.CompletionMs));
        r("DICTIONARY_BEGIN", QStringLiteral("NO"))("DICTIONARY_END", QStringLiteral("NO"))(
            "END_OF_REDO", QStringLiteral("NO"))("BACKUP_COUNT", 0)("ARCHIVAL_THREAD#", 1)("ACTIVATION#", 1)(
            "IS_RECOVERY_DEST_FILE", QStringLiteral("NO"))("COMPRESSED", QStringLiteral("NO"))(
            "FAL", QStringLiteral("NO"))("BACKED_BY_VSS", QStringLiteral("NO"))("CON_ID", 0);
    }
}

long long DynDatabaseScn(TDatabaseImpl &db, sqlite3 *conn)
{
    return static_cast<long long>(db.Redo(conn).CurrentScn());
}

} // namespace engine
