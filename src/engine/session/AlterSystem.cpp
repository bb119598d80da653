#include "engine/session/AlterSystem.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/SessionCall.h"
#include "engine/sql/Ast.h"
#include "engine/storage/SqliteUtil.h"

#include <QRegularExpression>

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
    if (stmt.Action != QLatin1String("SET")) {
        // SWITCH LOGFILE, CHECKPOINT and the rest are not carried out here
        IllegalOption(stmt.ActionOffset);
    }
    for (const TSessionParameter &p : stmt.Parameters) {
        if (p.Name != QLatin1String("JOB_QUEUE_PROCESSES")) {
            throw EEngineError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), p.Offset);
        }
    }
    for (const TSessionParameter &p : stmt.Parameters) {
        SetJobQueueProcesses(s, p, stmt.Scope.isEmpty() ? QStringLiteral("BOTH") : stmt.Scope);
    }
}

} // namespace engine
