#include "engine/session/AlterSystem.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SessionCall.h"
#include "engine/sql/Ast.h"
#include "engine/storage/SqliteUtil.h"

#include <QRegularExpression>

#include <algorithm>

namespace engine {

namespace {

const char *const kJobQueueKey = "param.job_queue_processes";

[[noreturn]] void IllegalOption(int offset)
{
    throw EEngineError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), offset);
}

void SetJobQueueProcesses(TSessionImpl &s, const TSessionParameter &p, const QString &scope)
{
    bool ok = false;
    const long long n = p.ValueQuoted ? -1 : p.Value.toLongLong(&ok);
    if (!ok || n < 0 || n > kJobQueueProcessesMax) {
        throw EEngineError(TEngineError{
            2097, QStringLiteral("ORA-02097: parameter cannot be modified because specified value is invalid\n"
                                 "ORA-00068: invalid value %1 for parameter job_queue_processes, must be between 0 and %2")
                      .arg(p.Value)
                      .arg(kJobQueueProcessesMax),
            p.Offset});
    }
    if (scope != QLatin1String("MEMORY")) {
        // kept in the file as a server parameter file keeps it; not part of the session's work
        const bool own = !s.InTransaction;
        s.BeginWrite();
        TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_meta(key, value) VALUES(?, ?)"))
            .Bind(1, QString::fromLatin1(kJobQueueKey))
            .Bind(2, n)
            .Run();
        if (own) {
            s.Commit();
        }
    }
    if (scope != QLatin1String("SPFILE") && s.Db->Runner) {
        s.Db->Runner->SetMaxProcesses(int(n));
    }
}

// The instance parameters ALTER SYSTEM SET changes besides job_queue_processes. A static
// parameter takes SCOPE = SPFILE only (ORA-02095), a deferred one DEFERRED (ORA-02096).
enum TSysKind { skInteger, skBytes, skDestination, skOnOff };
struct TSysParameter {
    const char *Name; // lower case
    TSysKind Kind;
    const char *Modifiable; // IMMEDIATE, DEFERRED or FALSE
    long long Min = 0;
    long long Max = 0;
};

const TSysParameter kSysParameters[] = {
    {"db_cache_size", skBytes, "IMMEDIATE", 0, 1LL << 40},
    {"log_archive_dest_1", skDestination, "IMMEDIATE"},
    {"open_cursors", skInteger, "IMMEDIATE", 0, 65535},
    {"pga_aggregate_target", skBytes, "IMMEDIATE", 10 * 1024 * 1024, 1LL << 42},
    {"processes", skInteger, "FALSE", 6, 20000},
    {"recyclebin", skOnOff, "DEFERRED"},
    {"sessions", skInteger, "FALSE", 1, 65536},
    {"sga_target", skBytes, "IMMEDIATE", 0, 1LL << 42},
    {"shared_pool_size", skBytes, "IMMEDIATE", 0, 1LL << 40},
    {"undo_retention", skInteger, "IMMEDIATE", 0, 2147483647LL},
};

const TSysParameter *FindSysParameter(const QString &upperName)
{
    const QString name = upperName.toLower();
    for (const TSysParameter &p : kSysParameters) {
        if (name == QLatin1String(p.Name)) {
            return &p;
        }
    }
    return nullptr;
}

[[noreturn]] void InvalidSysValue(const TSessionParameter &p, const QString &detail)
{
    throw EEngineError(TEngineError{
        2097, QStringLiteral("ORA-02097: parameter cannot be modified because specified value is invalid\n%1").arg(detail),
        p.Offset});
}

// The value to keep, checked; scope and DEFERRED against how the parameter may change.
QString CheckSysValue(const TSysParameter &def, const TSessionParameter &p, const QString &scope, bool deferred)
{
    const QString modifiable = QString::fromLatin1(def.Modifiable);
    if (scope != QLatin1String("SPFILE")) {
        if (modifiable == QLatin1String("FALSE")) {
            throw EEngineError(2095, QStringLiteral("specified initialization parameter cannot be modified"), p.Offset);
        }
        if (modifiable == QLatin1String("DEFERRED") && !deferred) {
            throw EEngineError(2096, QStringLiteral("specified initialization parameter is not modifiable with this option"),
                               p.Offset);
        }
    }
    const QString name = QString::fromLatin1(def.Name);
    switch (def.Kind) {
    case skOnOff: {
        const QString v = p.Value.toUpper();
        if (v != QLatin1String("ON") && v != QLatin1String("OFF")) {
            InvalidSysValue(p, QStringLiteral("ORA-00096: invalid value %1 for parameter %2, must be from among on, off")
                                   .arg(p.Value, name));
        }
        return v.toLower();
    }
    case skDestination: {
        if (!p.ValueQuoted) {
            InvalidSysValue(p, QStringLiteral("ORA-16024: parameter LOG_ARCHIVE_DEST_1 cannot be parsed"));
        }
        if (!p.Value.trimmed().isEmpty() && ArchiveDestLocation(p.Value).isEmpty()) {
            InvalidSysValue(p, QStringLiteral("ORA-16024: parameter LOG_ARCHIVE_DEST_1 cannot be parsed"));
        }
        return p.Value.trimmed();
    }
    case skInteger:
    case skBytes: {
        static const QRegularExpression form(QStringLiteral("^(\\d+)([KMGT]?)$"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = form.match(p.Value.trimmed());
        if (!m.hasMatch() || (def.Kind == skInteger && !m.captured(2).isEmpty())) {
            InvalidSysValue(p, QStringLiteral("ORA-00068: invalid value %1 for parameter %2, must be between %3 and %4")
                                   .arg(p.Value, name)
                                   .arg(def.Min)
                                   .arg(def.Max));
        }
        long long n = m.captured(1).toLongLong();
        const QString unit = m.captured(2).toUpper();
        const int power = unit.isEmpty() ? 0 : int(QStringLiteral("KMGT").indexOf(unit)) + 1;
        for (int i = 0; i < power; ++i) {
            n *= 1024;
        }
        if (n < def.Min || n > def.Max) {
            InvalidSysValue(p, QStringLiteral("ORA-00068: invalid value %1 for parameter %2, must be between %3 and %4")
                                   .arg(p.Value, name)
                                   .arg(def.Min)
                                   .arg(def.Max));
        }
        return QString::number(n);
    }
    }
    return p.Value;
}

// Keeps the value in the server parameter file (SPFILE, BOTH) and puts it in force (MEMORY,
// BOTH) where the engine acts on it.
void SetSysParameter(TSessionImpl &s, const TSysParameter &def, const QString &value, const QString &scope)
{
    const QString name = QString::fromLatin1(def.Name);
    if (scope != QLatin1String("MEMORY")) {
        const bool own = !s.InTransaction;
        s.BeginWrite();
        TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_meta(key, value) VALUES(?, ?)"))
            .Bind(1, QStringLiteral("spfile.") + name)
            .Bind(2, value)
            .Run();
        if (own) {
            s.Commit();
        }
    }
    if (scope == QLatin1String("SPFILE")) {
        return;
    }
    s.Db->SetSystemParameter(name, value);
    if (name == QLatin1String("log_archive_dest_1")) {
        const QString folder = ArchiveDestLocation(value);
        s.Db->Redo(s.Conn).SetArchiveFolder(folder.isEmpty() ? s.Db->DefaultArchiveFolder() : folder);
    } else if (name == QLatin1String("db_cache_size")) {
        // this session's page cache now, each new session's from its logon
        SqlExec(s.Conn, QStringLiteral("PRAGMA cache_size = -%1").arg(std::max<qint64>(s.Db->PageCacheBytes() / 1024, 64)));
    }
}

// KILL SESSION 'sid,serial#[,@inst]' [IMMEDIATE] and DISCONNECT SESSION '..' IMMEDIATE: the
// victim's running call is interrupted and ends with the kill's error on its own thread, which
// rolls its transaction back; an idle victim's transaction is rolled back here at once, so that
// its locks are free when the statement returns (SessionCall.h).
void KillSession(TSessionImpl &s, const TAlterSystemStmt &stmt, bool disconnect)
{
    static const QRegularExpression form(
        QStringLiteral("^'\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*@\\d+\\s*)?'\\s*(\\w+)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(stmt.ActionText);
    if (!m.hasMatch()) {
        throw EEngineError(26, QStringLiteral("missing or invalid session ID"), stmt.ActionOffset);
    }
    const QString option = m.captured(3).toUpper();
    if (!option.isEmpty() && option != QLatin1String("IMMEDIATE")) {
        IllegalOption(stmt.ActionOffset);
    }
    if (disconnect && option.isEmpty()) {
        throw EEngineError(2000, QStringLiteral("missing POST_TRANSACTION or IMMEDIATE keyword"), stmt.ActionOffset);
    }
    const int sid = m.captured(1).toInt();
    const int serial = m.captured(2).toInt();
    if (sid == s.Sid) {
        throw EEngineError(27, QStringLiteral("cannot kill current session"));
    }
    if (!KillSessionById(s, sid, serial, disconnect ? 3113 : 28)) {
        throw EEngineError(30, QStringLiteral("User session ID does not exist."));
    }
}

} // namespace

int StoredJobQueueProcesses(sqlite3 *db)
{
    const QVariant v = SqlScalar(db, QStringLiteral("SELECT value FROM brv_meta WHERE key = ?"), {QString::fromLatin1(kJobQueueKey)});
    return v.isValid() && !v.isNull() ? v.toInt() : -1;
}

void AlterSystem(TSessionImpl &s, const TAlterSystemStmt &stmt)
{
    if (!s.HasSystemPrivilege(QStringLiteral("ALTER SYSTEM"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"));
    }
    if (stmt.Action == QLatin1String("KILL SESSION") || stmt.Action == QLatin1String("DISCONNECT SESSION")) {
        KillSession(s, stmt, stmt.Action.startsWith(QLatin1String("DISCONNECT")));
        return;
    }
    if (stmt.Action == QLatin1String("FLUSH SHARED_POOL")) {
        if (!stmt.ActionText.isEmpty()) {
            IllegalOption(stmt.ActionOffset);
        }
        s.Db->Dyn.FlushSqlArea();
        return;
    }
    if (stmt.Action == QLatin1String("SWITCH LOGFILE")) {
        if (!stmt.ActionText.isEmpty()) {
            IllegalOption(stmt.ActionOffset);
        }
        s.Db->Redo(s.Conn).Switch(s.Db->Clock->NowMs());
        return;
    }
    if (stmt.Action != QLatin1String("SET")) {
        // SWITCH LOGFILE, CHECKPOINT and the rest are not carried out here
        IllegalOption(stmt.ActionOffset);
    }
    const QString scope = stmt.Scope.isEmpty() ? QStringLiteral("BOTH") : stmt.Scope;
    std::vector<std::pair<const TSysParameter *, QString>> values;
    for (const TSessionParameter &p : stmt.Parameters) {
        if (p.Name == QLatin1String("JOB_QUEUE_PROCESSES")) {
            values.emplace_back(nullptr, QString());
            continue;
        }
        const TSysParameter *def = FindSysParameter(p.Name);
        if (!def) {
            throw EEngineError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), p.Offset);
        }
        values.emplace_back(def, CheckSysValue(*def, p, scope, stmt.Deferred));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const TSessionParameter &p = stmt.Parameters[i];
        if (!values[i].first) {
            SetJobQueueProcesses(s, p, scope);
            continue;
        }
        SetSysParameter(s, *values[i].first, values[i].second, scope);
    }
}

} // namespace engine
