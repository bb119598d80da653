#include "engine/ddl/AdminStatements.h"
#include "engine/ddl/Security.h"
#include "engine/Engine.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/Deferred.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/storage/Password.h"
#include "engine/exec/QueryCache.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/Autonomous.h"
#include "engine/session/RedoCapture.h"
#include "engine/session/SessionCall.h"
#include "engine/plsql/PlsqlDebug.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dyn/DynamicViews.h"
#include "engine/dict/Dictionary.h"

#include <QThread>

#include <sqlite3.h>

namespace engine {

namespace {

// Busy handler: a write that meets another session's write transaction waits, as Oracle waits
// on a locked row, in short sleeps, until the lock is free or the session is broken.
int SessionBusyHandler(void *data, int count)
{
    auto *session = static_cast<TSessionImpl *>(data);
    if (session->Cancel.load() || session->NoWait.load()) {
        return 0;
    }
    if (count == 0) {
        DynLockWaitStarted(*session);
    }
    QThread::usleep(count < 10 ? 500 : count < 100 ? 2000 : 10000);
    return session->Cancel.load() ? 0 : 1;
}

TSessionImpl *SessionOf(sqlite3_context *ctx)
{
    return static_cast<TSessionImpl *>(sqlite3_user_data(ctx));
}

// True while a statement that writes is running on the connection.
bool WriteRunning(sqlite3 *db)
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt) && !sqlite3_stmt_readonly(stmt)) {
            return true;
        }
    }
    return false;
}

// Break and kill set the session's cancel flag; they never interrupt the connection, since SQLite
// answers an interrupted INSERT, UPDATE or DELETE inside a transaction by rolling the whole
// transaction back. This handler interrupts a statement that only reads (nothing to undo). A
// write stops at its own cancel point (brv_go) or at the next SQL statement of the PL/SQL it
// calls, with an ordinary error that undoes that statement alone.
int SessionProgress(void *data)
{
    auto *session = static_cast<TSessionImpl *>(data);
    if (!session->Cancel.load(std::memory_order_relaxed)) {
        return 0;
    }
    return WriteRunning(session->Conn) ? 0 : 1;
}

// brv_go(): 1, or ORA-01013 when the session was broken; the translator puts it in the WHERE of
// DML statements, where it is evaluated for each row.
void FnCancelPoint(sqlite3_context *ctx, int, sqlite3_value **)
{
    TSessionImpl *session = SessionOf(ctx);
    if (session->Cancel.load(std::memory_order_relaxed) && session->Cancel.exchange(false)) {
        sqlite3_result_error(ctx, "ORA-01013: user requested cancel of current operation", -1);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

void ResultText(sqlite3_context *ctx, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void FnSessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, SessionOf(ctx)->User);
}

void FnCurrentSchema(sqlite3_context *ctx, int, sqlite3_value **)
{
    ResultText(ctx, SessionOf(ctx)->Schema);
}

// 1 when the session sees archived rows too (ROW ARCHIVAL VISIBILITY = ALL), else 0.
void FnRowArchivalAll(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, SessionOf(ctx)->RowArchivalAll ? 1 : 0);
}

// brv_nextval(sequence id, display name) and brv_currval(sequence id, display name).
void FnNextval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    TSessionImpl *session = SessionOf(ctx);
    const long long id = sqlite3_value_int64(argv[0]);
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    try {
        const long long value = session->Db->NextValue(session->Conn, id, name);
        session->CurrentValues[id] = value;
        sqlite3_result_int64(ctx, value);
    } catch (const EEngineError &e) {
        sqlite3_result_error(ctx, e.Message().toUtf8().constData(), -1);
    }
}

void FnCurrval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    TSessionImpl *session = SessionOf(ctx);
    const long long id = sqlite3_value_int64(argv[0]);
    const auto it = session->CurrentValues.find(id);
    if (it == session->CurrentValues.end()) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
        const QString text = QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name);
        sqlite3_result_error(ctx, text.toUtf8().constData(), -1);
        return;
    }
    sqlite3_result_int64(ctx, it->second);
}

std::optional<QString> SessionSysContext(TSessionImpl *session, const QString &ns, const QString &parameter)
{
    if (ns != QLatin1String("USERENV")) {
        // an application context the session set (DBMS_SESSION.SET_CONTEXT); NULL otherwise
        const auto space = session->AppContexts.find(ns);
        if (space != session->AppContexts.end()) {
            const auto value = space->second.find(parameter);
            if (value != space->second.end()) {
                return value->second;
            }
        }
        // or a global one, as the session's user and client identifier see it
        if (session->Db) {
            return session->Db->GlobalContext(ns, parameter, session->User, session->ClientIdentifier);
        }
        return std::nullopt;
    }
    if (parameter == QLatin1String("CURRENT_SCHEMAID")) {
        return SqlScalar(session->Conn, QStringLiteral("SELECT user_id FROM brv_users WHERE name = ?"), {session->Schema})
            .toString();
    }
    if (parameter == QLatin1String("SESSION_USERID") || parameter == QLatin1String("CURRENT_USERID")) {
        return QString::number(session->UserId);
    }
    if (parameter == QLatin1String("ISDBA")) {
        return session->Mode == TConnectMode::cmSysDba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (parameter == QLatin1String("AUTHENTICATION_METHOD")) {
        return QStringLiteral("PASSWORD");
    }
    if (parameter == QLatin1String("DB_DOMAIN") || parameter == QLatin1String("SERVICE_NAME")) {
        return parameter == QLatin1String("SERVICE_NAME") ? QStringLiteral("BRENVO") : QString();
    }
    if (parameter == QLatin1String("SERVER_HOST")) {
        return QStringLiteral("localhost");
    }
    return std::nullopt;
}

QString StripLogonName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"'))) {
        return trimmed.mid(1, trimmed.size() - 2);
    }
    return trimmed.toUpper();
}

const char *ModePrivilege(TConnectMode mode)
{
    switch (mode) {
    case TConnectMode::cmSysDba:
        return "SYSDBA";
    case TConnectMode::cmSysOper:
        return "SYSOPER";
    case TConnectMode::cmSysAsm:
        return "SYSASM";
    case TConnectMode::cmSysBackup:
        return "SYSBACKUP";
    case TConnectMode::cmSysDg:
        return "SYSDG";
    case TConnectMode::cmSysKm:
        return "SYSKM";
    case TConnectMode::cmNormal:
        break;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSessionImpl (session/SessionImpl.cpp) ends here: what the folders above session/ keep of it
// (the debugger's part, the prepared queries) ends with it.

TSessionImpl::~TSessionImpl()
{
    // a session killing this one finishes with its connection first
    const std::shared_ptr<TSessionCallState> call = CallState;
    std::lock_guard lock(call->Lock);
    call->Ended = true;
    PlsqlDebugSessionEnded(*this);
    DynSessionEnded(*this);
    if (QueryCache) {
        QueryCache->Close();
    }
    if (Conn != nullptr) {
        if (InTransaction) {
            // Oracle rolls back the open transaction of a session that ends without COMMIT.
            AutonomousBeforeRollback(*this);
            sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
            InTransaction = false;
            AutonomousTransactionEnded(*this, false); // autonomous units' commits stay
        }
        AuditLogoff(*this); // after the rollback, which would take the logoff record back
        SqlDropStatements(Conn);
        sqlite3_close_v2(Conn);
    }
}

// ---------------------------------------------------------------------------------------------
// TSession

TSession::TSession() : FImpl(std::make_unique<TSessionImpl>()) {}

TSession::~TSession()
{
    if (FImpl && FImpl->Conn != nullptr) {
        std::lock_guard lock(FImpl->CallState->Lock);
        PlsqlSessionLogoff(*FImpl);
    }
}

std::unique_ptr<TSession> TSession::LogonTrusted(const std::shared_ptr<TDatabase> &database, const QString &user)
{
    return LogonImpl(database, user, nullptr, TConnectMode::cmNormal);
}

std::unique_ptr<TSession> TSession::Logon(const std::shared_ptr<TDatabase> &database, const QString &user,
                                          const QString &password, TConnectMode mode)
{
    return LogonImpl(database, user, &password, mode);
}

std::unique_ptr<TSession> TSession::LogonImpl(const std::shared_ptr<TDatabase> &database, const QString &user,
                                              const QString *password, TConnectMode mode)
{
    if (!database) {
        throw EEngineError(12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    std::unique_ptr<TSession> session(new TSession());
    TSessionImpl &s = *session->FImpl;
    s.Owner = session.get();
    s.Database = database;
    s.Db = database->Impl();
    const TSessionCall call(s); // registered below, the session can be killed before it returns
    s.Conn = s.Db->TakeConnection();
    sqlite3_busy_handler(s.Conn, SessionBusyHandler, &s);
    sqlite3_progress_handler(s.Conn, 1000, SessionProgress, &s);
    SqlKeepStatements(s.Conn);

    const QString name = StripLogonName(user);
    TSqlStmt stmt(s.Conn, QStringLiteral("SELECT user_id, password, account_status FROM brv_users WHERE name = ?"));
    stmt.Bind(1, name);
    if (!stmt.Step()) {
        throw EEngineError(1017, QStringLiteral("invalid username/password; logon denied"));
    }
    const bool passwordOk = password == nullptr || VerifyPassword(*password, stmt.Text(1));
    s.UserId = stmt.Int(0);
    s.User = name;
    stmt.Reset();
    // locks, failed attempts, password lifetime and the profile's session limit
    s.LogonWarning = CheckLogon(s, name, password, passwordOk);

    if (const char *privilege = ModePrivilege(mode)) {
        if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_sys_privs WHERE grantee = ? AND privilege = ?"),
                       {name, QString::fromLatin1(privilege)})
                 .isValid()) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        if (mode == TConnectMode::cmSysDba) {
            // AS SYSDBA works as SYS whoever logs in.
            s.User = QStringLiteral("SYS");
            s.UserId = SqlScalar(s.Conn, QStringLiteral("SELECT user_id FROM brv_users WHERE name = 'SYS'")).toLongLong();
        }
    } else if (!s.HasSystemPrivilege(QStringLiteral("CREATE SESSION"))) {
        throw EEngineError(1045, QStringLiteral("user %1 lacks CREATE SESSION privilege; logon denied").arg(name));
    }
    s.Mode = mode;
    s.Schema = s.User;
    s.QueryCache = std::make_shared<TQueryCache>();
    s.Sid = s.Db->NewSessionId();

    TSqlFunctionContext &ctx = s.Context;
    ctx.SessionUser = s.User;
    ctx.CurrentSchema = s.Schema;
    ctx.SessionId = s.Sid;
    ctx.Uid = s.UserId;
    ctx.ServerVersion = s.Db->Settings.ServerVersion;
    ctx.Clock = s.Db->Clock;
    ctx.IsDba = mode == TConnectMode::cmSysDba;
    TSessionImpl *self = &s;
    ctx.SysContextLookup = [self](const QString &ns, const QString &parameter) {
        return SessionSysContext(self, ns, parameter);
    };
    QString error;
    if (!RegisterOraFunctions(s.Conn, &ctx, &error)) {
        throw EEngineError(600, QStringLiteral("internal error code, arguments: [functions], [%1]").arg(error));
    }
    sqlite3_create_function_v2(s.Conn, "brv_user", 0, SQLITE_UTF8, &s, FnSessionUser, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_schema", 0, SQLITE_UTF8, &s, FnCurrentSchema, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_row_archival_all", 0, SQLITE_UTF8, &s, FnRowArchivalAll, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_nextval", 2, SQLITE_UTF8, &s, FnNextval, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_currval", 2, SQLITE_UTF8, &s, FnCurrval, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.Conn, "brv_go", 0, SQLITE_UTF8, &s, FnCancelPoint, nullptr, nullptr, nullptr);
    RegisterDynamicTables(s.Conn, &s); // the V$ views of this connection
    RedoStartCapture(s);
    AutonomousStartSession(s); // the row hook; the first logon writes what a crash left journalled
    // the instance parameters in force: the page cache and the recycle bin
    s.Db->LoadSystemParameters(s.Conn);
    if (!s.Db->SystemParameter(QStringLiteral("db_cache_size")).isEmpty()) {
        SqlExec(s.Conn, QStringLiteral("PRAGMA cache_size = -%1").arg(std::max<qint64>(s.Db->PageCacheBytes() / 1024, 64)));
    }
    s.RecycleBin = s.Db->SystemParameter(QStringLiteral("recyclebin")) != QLatin1String("off");
    DynSessionStarted(s);
    RegisterDictionaryFunctions(s.Conn, &s);
    RegisterSecurityFunctions(s.Conn, &s);
    RegisterPartitionFunctions(s.Conn);
    RegisterDeferredFunctions(s.Conn, &s);
    PlsqlRegisterSessionFunctions(s);
    PlsqlSessionLogon(s);
    AuditLogon(s);
    return session;
}

std::shared_ptr<TDatabase> TSession::Database() const
{
    return FImpl->Database;
}

QString TSession::UserName() const
{
    return FImpl->User;
}

QString TSession::CurrentSchema() const
{
    return FImpl->Schema;
}

int TSession::SessionId() const
{
    return FImpl->Sid;
}

TConnectMode TSession::ConnectMode() const
{
    return FImpl->Mode;
}

TEngineError TSession::LogonWarning() const
{
    return FImpl->LogonWarning;
}

QString TSession::ServerVersion() const
{
    return FImpl->Db->Settings.ServerVersion;
}

void TSession::Commit()
{
    const TSessionCall call(*FImpl);
    FImpl->CheckKilled();
    if (call.Outermost()) {
        FImpl->Cancel = false; // a Break for an earlier call, which had ended: not for this one
    }
    FImpl->Commit();
}

void TSession::Rollback()
{
    const TSessionCall call(*FImpl);
    FImpl->CheckKilled();
    if (call.Outermost()) {
        FImpl->Cancel = false; // the rollback's own statements must not stop half-way
    }
    FImpl->Rollback();
}

bool TSession::InTransaction() const
{
    // DBMS_ALERT signals waiting for the commit are a transaction too, without the write lock
    return FImpl->InTransaction || FImpl->AlertsEnded != nullptr;
}

void TSession::Break()
{
    // the running statement stops at its next look (SessionProgress, brv_go, PL/SQL's steps)
    FImpl->Cancel = true;
}

} // namespace engine
