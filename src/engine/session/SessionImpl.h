#pragma once

// Internals of TSession shared by the engine's units.

#include "engine/storage/Catalog.h"
#include "engine/Engine.h"
#include "engine/dict/Dictionary.h"
#include "engine/session/DynamicState.h"
#include "engine/functions/FunctionLibrary.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;

namespace engine {

class TDatabaseImpl;
class TQueryCache;
struct TLiteralInsertForm;

// Statements the engine makes for itself without Oracle SQL text.
class TStatementFactory {
public:
    // A query that runs the given SQLite text (binds ?1.. named bindNames in order) and reports
    // the given columns; text is what V$ views show for it.
    static std::unique_ptr<TStatement> Query(TSessionImpl &session, const QString &text, const QString &sqliteSql,
                                             std::vector<TColumnInfo> columns, const QStringList &bindNames);
};

class TSessionImpl {
public:
    ~TSessionImpl();

    std::shared_ptr<TDatabase> Database;
    TDatabaseImpl *Db = nullptr; // not owned (Database keeps it)
    sqlite3 *Conn = nullptr;
    QString User;
    long long UserId = 0;
    QString Schema;
    QString PlsqlCcFlags; // ALTER SESSION SET PLSQL_CCFLAGS
    int Sid = 0;
    TConnectMode Mode = TConnectMode::cmNormal;
    TSqlFunctionContext Context;

    std::atomic<bool> Cancel{false};  // set by Break
    std::atomic<bool> NoWait{false};  // lock waits fail at once (DDL, NOWAIT)
    bool InTransaction = false;       // we hold the write lock (BEGIN IMMEDIATE)
    bool CatalogWritten = false;      // the open transaction wrote the shadow catalogue
    bool PrivilegesWritten = false;   // ... and system privileges or role grants among it
    bool RecycleBin = true;           // ALTER SESSION SET RECYCLEBIN: dropped tables go to the recycle bin
    std::map<long long, long long> CurrentValues; // sequence id -> CURRVAL
    // SET CONSTRAINTS in the open transaction: constraint id -> deferred, and SET CONSTRAINTS ALL
    // (-1 when not given); InitiallyDeferred caches the catalogue's mode of deferrable constraints.
    std::map<long long, bool> ConstraintDeferred;
    int AllConstraintsDeferred = -1;
    std::map<long long, bool> InitiallyDeferred;
    TSession *Owner = nullptr;                    // the public session this belongs to
    std::shared_ptr<void> PlsqlState;             // PL/SQL session state (engine/plsql)
    bool PlsqlDebug = false;                      // ALTER SESSION SET PLSQL_DEBUG: units keep debug information
    // DBMS_DEBUG: this session's part in a debug run, as target or as debugger (engine/plsql/PlsqlDebug.cpp)
    std::shared_ptr<void> DebugTarget;
    std::shared_ptr<void> DebugAttached;

    // DBMS_APPLICATION_INFO. Other sessions read them for V$SESSION: write them under
    // Dyn->Mutex (DynSetModule, DynSetAction, DynSetClientInfo in engine/dyn/DynamicViews.h).
    QString Module;
    QString Action;
    QString ClientInfo;
    QString ClientIdentifier; // DBMS_SESSION.SET_IDENTIFIER (DynSetClientIdentifier)
    // Application contexts set through DBMS_SESSION.SET_CONTEXT: namespace -> attribute -> value
    // (names in upper case); SYS_CONTEXT reads them.
    std::map<QString, std::map<QString, QString>> AppContexts;
    TMetadataTransform MetadataTransform; // DBMS_METADATA.SET_TRANSFORM_PARAM
    // Live figures of the session for the dynamic performance views.
    std::shared_ptr<TDynSession> Dyn = std::make_shared<TDynSession>();
    // Prepared queries for the next Prepare of the same text (statements hold a weak pointer:
    // they give their SQLite statements back when they are destroyed).
    // Made at logon.
    std::shared_ptr<TQueryCache> QueryCache;
    // Translations of INSERT statements of literals by their shape and schema (LiteralStatements.h),
    // each for the catalogue it was made against.
    std::unordered_map<QString, std::shared_ptr<const TLiteralInsertForm>> LiteralInserts;

    // Takes the write lock for a new transaction when none is open. With wait false it fails at
    // once with ORA-00054 when another session holds it; otherwise it waits until the holder
    // ends its transaction or Break is called (ORA-01013).
    void BeginWrite(bool wait = true);
    void Commit();
    void Rollback();
    // Runs one statement of the engine's own on the session connection.
    void Exec(const QString &sql);
    // Turns a failed step of the connection into an engine error.
    [[noreturn]] void ThrowError(int rc, const QString &context = {});

    // Both answer from what the session found before while the privileges are unchanged.
    bool HasSystemPrivilege(const QString &privilege) const;
    bool HasRole(const QString &role) const;
    // The catalogue look-ups every statement's translation makes, answered from what the
    // session read before while the catalogue generation (QueryCache.h) stays the same.
    std::optional<TObjectRef> FindObject(const QString &owner, const QString &name);
    std::vector<TCatColumn> TableColumns(long long objectId);
    QString KeyRowidColumn(const QString &sqliteTable);
    // Checks the cancel flag between steps.
    void CheckCancel();

    // A database made by this program keeps the SYS views (the data dictionary) only in the
    // catalogue, so that opening it does not make SQLite read some hundreds of view texts. The
    // translation of a statement that names one calls this: the view is made on this connection
    // as a TEMP view, or in the database itself while StoreSystemViews is set (a view of the
    // database is made over it and must find it there). Views the file stores are used as they are.
    void UseSystemView(long long objectId, const QString &sqliteName);
    bool StoreSystemViews = false;
    // After a rollback (whole or to a savepoint): makes again the views it took away, so that
    // statements prepared over them keep working.
    void RestoreSystemViews();

private:
    // Privilege and role answers by user and name (U or R first), for PrivilegeGeneration().
    struct TLookups {
        quint64 Generation = 0;
        std::unordered_map<QString, std::optional<TObjectRef>> Objects; // OWNER \n NAME
        std::unordered_map<long long, std::vector<TCatColumn>> Columns;
        std::unordered_map<QString, QString> KeyRowid;
    };
    TLookups FLookups;
    // Empties the look-ups when the catalogue changed since they were made.
    TLookups &Lookups();
    mutable std::map<QString, bool> FPrivileges;
    mutable quint64 FPrivilegesAt = 0;
    bool KnownPrivilege(const QString &key, bool &granted) const;
    void NotePrivilege(const QString &key, bool granted) const;
    std::unordered_map<QString, long long> FSystemViews; // SQLite name -> view, there for this connection
    bool FSystemViewsInTransaction = false;              // one was made inside the open transaction
};

// Sets StoreSystemViews for the translation of a view the database stores.
class TStoreSystemViews {
public:
    explicit TStoreSystemViews(TSessionImpl &session) : FSession(session), FWas(session.StoreSystemViews)
    {
        session.StoreSystemViews = true;
    }
    ~TStoreSystemViews() { FSession.StoreSystemViews = FWas; }
    TStoreSystemViews(const TStoreSystemViews &) = delete;
    TStoreSystemViews &operator=(const TStoreSystemViews &) = delete;

private:
    TSessionImpl &FSession;
    bool FWas;
};

// Who the session acts as: the user whose privileges count, the schema names resolve in, and
// CURRENT_SCHEMA and CURRENT_USER as SQL sees them. Code that leaves and resumes a run (a
// pipelined function between its rows) keeps its own.
struct TSessionIdentity {
    QString User, Schema, ContextSchema, ContextUser;
    static TSessionIdentity Of(const TSessionImpl &s)
    {
        return {s.User, s.Schema, s.Context.CurrentSchema, s.Context.CurrentUser};
    }
    void ApplyTo(TSessionImpl &s) const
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
    TActAsUser(TSessionImpl &session, const QString &user, bool definerRights = false)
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
    TSessionImpl &FSession;
    TSessionIdentity FSaved;
};

} // namespace engine
