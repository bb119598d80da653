#pragma once

// Who a session is and where it works: its database and connection, the user it logged on as and
// the schema its names resolve in, and the context the SQL functions of its connection read
// (CURRENT_SCHEMA, CURRENT_USER, NLS settings). A part of TSessionImpl (SessionImpl.h).

#include "engine/Engine.h"
#include "engine/functions/FunctionLibrary.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace engine {

class TDatabaseImpl;

struct TSessionIdentityPart {
    std::shared_ptr<TDatabase> Database;
    TDatabaseImpl *Db = nullptr; // not owned (Database keeps it)
    sqlite3 *Conn = nullptr;
    QString User;
    long long UserId = 0;
    QString Schema;
    int Sid = 0;
    TConnectMode Mode = TConnectMode::cmNormal;
    TSqlFunctionContext Context;
    TSession *Owner = nullptr; // the public session this belongs to
    TEngineError LogonWarning; // ORA-28002 and the like; Code 0 for none
};

// Who the session acts as: the user whose privileges count, the schema names resolve in, and
// CURRENT_SCHEMA and CURRENT_USER as SQL sees them. Code that leaves and resumes a run (a
// pipelined function between its rows) keeps its own.
struct TSessionIdentity {
    QString User, Schema, ContextSchema, ContextUser;
    static TSessionIdentity Of(const TSessionIdentityPart &s)
    {
        return {s.User, s.Schema, s.Context.CurrentSchema, s.Context.CurrentUser};
    }
    void ApplyTo(TSessionIdentityPart &s) const
    {
        s.User = User;
        s.Schema = Schema;
        s.Context.CurrentSchema = ContextSchema;
        s.Context.CurrentUser = ContextUser;
    }
};

// The session acts as another user for a while: names resolve in that user's schema and
// privileges are that user's, as when a view or a stored unit of that user compiles. With
// definerRights (a definer's-rights unit of that user running), SQL also sees that user as
// CURRENT_USER and CURRENT_SCHEMA; USER and SESSION_USER stay the user logged on.
class TActAsUser {
public:
    TActAsUser(TSessionIdentityPart &session, const QString &user, bool definerRights = false)
        : FSession(session), FSaved(TSessionIdentity::Of(session))
    {
        FSession.User = user;
        FSession.Schema = user;
        if (definerRights) {
            FSession.Context.CurrentSchema = user;
            FSession.Context.CurrentUser = user;
        }
    }
    ~TActAsUser() { FSaved.ApplyTo(FSession); }
    TActAsUser(const TActAsUser &) = delete;
    TActAsUser &operator=(const TActAsUser &) = delete;

private:
    TSessionIdentityPart &FSession;
    TSessionIdentity FSaved;
};

} // namespace engine
