#pragma once

// Profiles, tablespace quotas, proxies, the authentication of users and roles, and the checks
// a login passes (engine internals, not part of the interface).

#include "engine/Engine.h"
#include "engine/sql/Ast.h"

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace engine {

struct TSessionImpl;

// The clock of password lifetimes, lock times and grace periods: the system clock moved by
// the shift a test sets (SetSecurityClockShift), so that tests need not wait for days.
QDateTime SecurityNow();
void SetSecurityClockShift(qint64 seconds);

// CREATE | ALTER PROFILE; DROP PROFILE [CASCADE].
void RunProfileStatement(TSessionImpl &session, const TProfileStmt &stmt);
void DropProfile(TSessionImpl &session, const TDropStmt &stmt);

// The clauses of CREATE / ALTER USER beyond the password and tablespaces: IDENTIFIED
// EXTERNALLY | GLOBALLY, QUOTA, PROFILE, PASSWORD EXPIRE, ACCOUNT LOCK | UNLOCK and the proxy
// clause. Runs after the user's row exists (and after a new password was stored).
void ApplyUserSecurity(TSessionImpl &session, const TUserStmt &stmt, bool create, bool passwordChanged);
// What DROP USER leaves behind in this unit's tables.
void ForgetUserSecurity(TSessionImpl &session, const QString &user);

// CREATE ROLE's and ALTER ROLE's IDENTIFIED clause; DROP ROLE's leftovers.
void ApplyRoleSecurity(TSessionImpl &session, const TRoleStmt &stmt, bool create);
void ForgetRoleSecurity(TSessionImpl &session, const QString &role);
// SET ROLE r IDENTIFIED BY pw: ORA-01979 when a role that needs a password is named without
// the right one, ORA-28201 for a role only its package may enable.
void CheckRolePassword(TSessionImpl &session, const TIdent &role, const std::optional<QString> &password);

// ALTER SESSION CLOSE DATABASE LINK name: links are never opened here, so ORA-02081 (after
// ORA-02019 for a link that does not exist). False when the clause is another one.
bool CloseDatabaseLink(TSessionImpl &session, const QString &clause, int offset);

// The login checks of a user whose row was found: authentication type, timed locks that ran
// out, failed attempts (FAILED_LOGIN_ATTEMPTS, PASSWORD_LOCK_TIME), password lifetime and grace
// (ORA-28001, ORA-28002 as the returned warning) and SESSIONS_PER_USER. passwordOk is false for a
// wrong password (the attempt is counted, ORA-01017 thrown); trusted logins pass none.
TEngineError CheckLogon(TSessionImpl &session, const QString &user, const QString *password, bool passwordOk);

// SQL functions the security views use (brv_old_passwords(): 1 below configured 11.0).
void RegisterSecurityFunctions(sqlite3 *db, TSessionImpl *session);

} // namespace engine
