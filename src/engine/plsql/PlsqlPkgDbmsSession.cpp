// DBMS_SESSION (client identifier, application contexts, NLS settings, roles, package state)
// and the CREATE / DROP CONTEXT statements that name the package allowed to set a context.

#include "engine/Engine.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/DynamicState.h"
#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/sql/Ast.h"

#include <QRegularExpression>

namespace engine
{

namespace
{

const char *const kSession = "DBMS_SESSION";

void SesCreateTable(sqlite3 *db)
{
    SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_contexts(namespace TEXT PRIMARY "
                               "KEY, schema TEXT NOT NULL, "
                               "package TEXT NOT NULL, type TEXT NOT NULL)"));
}

// A name as the package reads it: upper case unless quoted.
QString SesName(const TPlValue &v)
{
    const QString text = PkgText(v).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2);
    }
    return text.toUpper();
}

// Only code of the package a context names may change it: the package must be on the call
// stack (a procedure of it, directly or further up).
// Refuses a caller outside the context's package; returns whether the context is accessed
// globally (its values are the database's, not the session's).
bool SesCheckContextPackage(TSessionImpl &s, const QString &ns)
{
    bool allowed = false;
    bool global = false;
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_contexts'"))
            .isValid()) {
        TSqlStmt read(s.Conn, QStringLiteral("SELECT schema || '.' || package, type FROM brv_contexts "
                                             "WHERE namespace = ?"));
        read.Bind(1, ns);
        if (read.Step()) {
            const QString package = read.Text(0);
            allowed = !package.isEmpty() && PlsqlCallingUnits().contains(package);
            global = read.Text(1) == QLatin1String("ACCESSED GLOBALLY");
        }
    }
    if (!allowed) {
        PlsqlRaise(1031, QStringLiteral("insufficient privileges"));
    }
    return global;
}

// The text of a value as SQL writes it after ALTER SESSION SET name =: a quoted literal or a
// single word or number; anything else is refused, so the value never reaches SQL text.
std::optional<QString> SesNlsValue(const QString &written)
{
    const QString text = written.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) &&
        text.endsWith(QLatin1Char('\''))) {
        const QString inner = text.mid(1, text.size() - 2);
        if (inner.contains(QStringLiteral("''"))
                ? QString(inner).remove(QStringLiteral("''")).contains(QLatin1Char('\''))
                : inner.contains(QLatin1Char('\''))) {
            return std::nullopt;
        }
        return QString(inner).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_$#.]+$"));
    if (word.match(text).hasMatch()) {
        return text;
    }
    return std::nullopt;
}

void SesRegisterIdentity()
{
    PkgAdd(kSession, "SET_IDENTIFIER", false, {PkgIn("CLIENT_ID", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               DynSetClientIdentifier(PkgSession(ctx), PkgText(a[0]));
               PlsqlMonitorSessionChanged(PkgSession(ctx));
               return TPlValue();
           });
    PkgAdd(kSession, "CLEAR_IDENTIFIER", false, {},
           [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
               DynSetClientIdentifier(PkgSession(ctx), QString());
               PlsqlMonitorSessionChanged(PkgSession(ctx));
               return TPlValue();
           });
    PkgAdd(
        kSession, "UNIQUE_SESSION_ID", true, {},
        [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
            TSessionImpl &s = PkgSession(ctx);
            // session number, serial number and instance, four hexadecimal digits each
            return TPlValue::Str(QStringLiteral("%1%2%3")
                                     .arg(s.Sid, 4, 16, QLatin1Char('0'))
                                     .arg(s.Dyn->Serial, 4, 16, QLatin1Char('0'))
                                     .arg(1, 4, 16, QLatin1Char('0'))
                                     .toUpper());
        },
        pcString);
    PkgAdd(
        kSession, "IS_ROLE_ENABLED", true, {PkgIn("ROLENAME", pcString)},
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TSessionImpl &s = PkgSession(ctx);
            const QString role = SesName(a[0]);
            // every role granted to the user is enabled
            return TPlValue::Bool(!role.isEmpty() && s.HasRole(role));
        },
        pcBool);
    PkgAdd(kSession, "SET_ROLE", false, {PkgIn("ROLE_CMD", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               // the text that follows SET ROLE: checked against its grammar before it becomes SQL
               static const QString ident =
                   QStringLiteral("(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"]+\")");
               static const QString item = ident + QStringLiteral("(?:\\s+IDENTIFIED\\s+BY\\s+") +
                                           ident + QStringLiteral(")?");
               static const QRegularExpression grammar(
                   QStringLiteral("^\\s*(?:NONE|ALL(?:\\s+EXCEPT\\s+%1(?:\\s*,\\s*%1)*)?|%2(?:\\s*,"
                                  "\\s*%2)*)\\s*$")
                       .arg(ident, item),
                   QRegularExpression::CaseInsensitiveOption);
               const QString command = PkgText(a[0]);
               if (!grammar.match(command).hasMatch() || !ctx.Session) {
                   PlsqlRaise(1919, QStringLiteral("role '%1' does not exist")
                                        .arg(command.trimmed().section(QLatin1Char(' '), 0, 0)));
               }
               try {
                   ctx.Session->Execute(QStringLiteral("SET ROLE ") + command.trimmed());
               } catch (const EEngineError &e) {
                   PlsqlRaise(e.Code(), e.Message());
               }
               return TPlValue();
           });
    PkgAdd(kSession, "SET_NLS", false, {PkgIn("PARAM", pcString), PkgIn("VALUE", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString name = PkgText(a[0]).trimmed().toUpper();
               static const QRegularExpression nlsName(QStringLiteral("^NLS_[A-Z_]+$"));
               const std::optional<QString> value = SesNlsValue(PkgText(a[1]));
               if (!nlsName.match(name).hasMatch() || !value) {
                   PlsqlRaise(2248, QStringLiteral("invalid option for ALTER SESSION"));
               }
               QString error;
               if (!s.Context.Nls.Set(name, *value, &error)) {
                   const TEngineError e = ParseOraMessage(error);
                   if (e.Code != 0) {
                       PlsqlRaise(e.Code, e.Message);
                   }
                   PlsqlRaise(2248, QStringLiteral("invalid option for ALTER SESSION"));
               }
               return TPlValue();
           });
}

void SesRegisterContexts()
{
    PkgAdd(kSession, "SET_CONTEXT", false,
           {PkgIn("NAMESPACE", pcString), PkgIn("ATTRIBUTE", pcString), PkgIn("VALUE", pcAny),
            PkgIn("USERNAME", pcString, true), PkgIn("CLIENT_ID", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString ns = SesName(a[0]);
               const QString attribute = SesName(a[1]);
               const bool global = SesCheckContextPackage(s, ns);
               if (attribute.isEmpty()) {
                   PlsqlRaise(1031, QStringLiteral("insufficient privileges"));
               }
               const QString value = PkgText(a[2]);
               if (value.toUtf8().size() > 4000) {
                   PlsqlRaise(
                       6502,
                       QStringLiteral(
                           "PL/SQL: numeric or value error: character string buffer too small"));
               }
               if (global) {
                   // user name and client identifier say which sessions see the value
                   s.Db->SetGlobalContext(ns, attribute, SesName(a[3]), PkgText(a[4]), value);
               } else {
                   s.AppContexts[ns][attribute] = value;
               }
               return TPlValue();
           });
    PkgAdd(kSession, "CLEAR_CONTEXT", false,
           {PkgIn("NAMESPACE", pcString), PkgIn("CLIENT_ID", pcString, true),
            PkgIn("ATTRIBUTE", pcString, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
               TSessionImpl &s = PkgSession(ctx);
               const QString ns = SesName(a[0]);
               const bool global = SesCheckContextPackage(s, ns);
               const QString attribute = g[2] ? SesName(a[2]) : QString();
               if (global) {
                   s.Db->ClearGlobalContext(ns, PkgText(a[1]), false, attribute);
               } else if (attribute.isEmpty()) {
                   s.AppContexts.erase(ns);
               } else if (auto it = s.AppContexts.find(ns); it != s.AppContexts.end()) {
                   it->second.erase(attribute);
               }
               return TPlValue();
           });
    PkgAdd(kSession, "CLEAR_ALL_CONTEXT", false, {PkgIn("NAMESPACE", pcString)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               TSessionImpl &s = PkgSession(ctx);
               const QString ns = SesName(a[0]);
               if (SesCheckContextPackage(s, ns)) {
                   s.Db->ClearGlobalContext(ns, QString(), true, QString());
               } else {
                   s.AppContexts.erase(ns);
               }
               return TPlValue();
           });
}

void SesRegisterPackageState()
{
    PlsqlAddBuiltinConstant(QString::fromLatin1(kSession), QStringLiteral("FREE_ALL_RESOURCES"),
                            TPlValue::Int(1));
    PlsqlAddBuiltinConstant(QString::fromLatin1(kSession), QStringLiteral("REINITIALIZE"),
                            TPlValue::Int(2));
    PkgAdd(kSession, "RESET_PACKAGE", false, {},
           [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
               PlsqlResetPackageState(PkgSession(ctx));
               return TPlValue();
           });
    PkgAdd(kSession, "MODIFY_PACKAGE_STATE", false, {PkgIn("ACTION_FLAGS", pcNumber)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               const std::optional<double> flags = PkgNumber(a[0]);
               if (!flags || (*flags != 1 && *flags != 2)) {
                   PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
               }
               PlsqlResetPackageState(PkgSession(ctx));
               return TPlValue();
           });
}

// DDL on contexts commits the open transaction first, as all DDL does.
void SesDdl(TSessionImpl &s, const std::function<void()> &fn)
{
    s.Commit();
    s.BeginWrite(false);
    try {
        SesCreateTable(s.Conn);
        fn();
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
}

} // namespace

void PlsqlCreateContext(TSessionImpl &s, const TCreateContextStmt &stmt)
{
    if (s.User != QLatin1String("SYS") &&
        !s.HasSystemPrivilege(QStringLiteral("CREATE ANY CONTEXT"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    const QString ns = stmt.Name.Name.Name;
    const QString schema = stmt.Package.Schema.IsEmpty() ? s.Schema : stmt.Package.Schema.Name;
    const QString package = stmt.Package.Name.Name;
    SesDdl(s, [&] {
        // Contexts live in a namespace of their own, owned by SYS; the package need not exist yet.
        if (!stmt.OrReplace &&
            SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_contexts WHERE namespace = ?"),
                      {ns})
                .isValid()) {
            throw EEngineError(955, QStringLiteral("name is already used by an existing object"),
                               stmt.Name.Offset);
        }
        TSqlStmt write(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_contexts(namespace, "
                                              "schema, package, type) VALUES (?, ?, ?, ?)"));
        write.Bind(1, ns).Bind(2, schema).Bind(3, package).Bind(4, stmt.Type);
        write.Run();
    });
}

bool PlsqlDropContext(TSessionImpl &s, const TDropStmt &stmt)
{
    if (stmt.ObjectType != QLatin1String("CONTEXT")) {
        return false;
    }
    if (s.User != QLatin1String("SYS") &&
        !s.HasSystemPrivilege(QStringLiteral("DROP ANY CONTEXT"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    const QString ns = stmt.Name.Name.Name;
    SesDdl(s, [&] {
        TSqlStmt drop(s.Conn, QStringLiteral("DELETE FROM brv_contexts WHERE namespace = ?"));
        drop.Bind(1, ns);
        if (drop.Run() == 0) {
            throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(ns),
                               stmt.Name.Offset);
        }
    });
    return true;
}

void PlsqlRegisterDbmsSession()
{
    SesRegisterIdentity();
    SesRegisterContexts();
    SesRegisterPackageState();
}

} // namespace engine
