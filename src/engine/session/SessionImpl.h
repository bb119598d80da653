#pragma once

// Internals of TSession shared by the engine's units. Its methods are in SessionImpl.cpp, but for
// the destructor, which ends what the folders above keep of the session (exec/Session.cpp).

#include "engine/Engine.h"
#include "engine/session/SessionAppInfo.h"
#include "engine/session/SessionCaches.h"
#include "engine/session/SessionIdentity.h"
#include "engine/session/SessionPlsql.h"
#include "engine/session/SessionSettings.h"
#include "engine/session/SessionTransaction.h"
#include "engine/session/LongOps.h"
#include "engine/session/SqlTrace.h"
#include "engine/storage/Catalog.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;

namespace engine {

// Statements the engine makes for itself without Oracle SQL text.
class TStatementFactory {
public:
    // A query that runs the given SQLite text (binds ?1.. named bindNames in order) and reports
    // the given columns; text is what V$ views show for it.
    static std::unique_ptr<TStatement> Query(TSessionImpl &session, const QString &text, const QString &sqliteSql,
                                             std::vector<TColumnInfo> columns, const QStringList &bindNames);
};

// The internals of one session, in parts by what they are about. A unit that needs only a part
// can take it (TActAsUser takes the identity) and include only its header.
class TSessionImpl : public TSessionIdentityPart,
                     public TSessionTransactionPart,
                     public TSessionSettingsPart,
                     public TSessionPlsqlPart,
                     public TSessionAppInfoPart,
                     public TSessionCachesPart {
public:
    TSessionImpl();
    ~TSessionImpl();
    TSessionImpl(const TSessionImpl &) = delete;
    TSessionImpl &operator=(const TSessionImpl &) = delete;

    // Takes the write lock for a new transaction when none is open. With wait false it fails at
    // once with ORA-00054 when another session holds it; otherwise it waits until the holder
    // ends its transaction or Break is called (ORA-01013).
    void BeginWrite(bool wait = true);
    // SET TRANSACTION: only as the transaction's first statement (ORA-01453). READ ONLY and
    // SERIALIZABLE take the snapshot at once; a READ ONLY transaction refuses every write
    // (ORA-01456), a SERIALIZABLE one takes the write lock at its first write only while no
    // other session committed since its snapshot (ORA-08177 otherwise).
    void SetTransaction(TTxnKind kind, const QString &name);
    // Both take the session's state from the connection: a COMMIT or ROLLBACK that failed leaves
    // the transaction open (and says so) unless SQLite ended it.
    void Commit();
    void Rollback();
    // A file with a page limit (PageLimit): SQLite undoes a statement that reaches the limit
    // alone only when it keeps a statement journal for it, which it does not for a single-row
    // INSERT .. VALUES or UPDATE, and rolls the whole transaction back otherwise. Such a
    // statement runs under the savepoint brv_statement with the limit lifted (RoomLift, false
    // when nothing was done: no savepoint opens while a writing statement runs, as for a
    // trigger's statements); after it, RoomOver says whether it left the file past the limit
    // (the caller undoes it and fails with ORA-01653), and RoomRestore puts the limit back.
    bool RoomLift();
    bool RoomOver();
    void RoomRestore();
    // What the end of the open transaction (SQLite's or the session's) ends with it.
    void TransactionEnded(bool committed);
    // Delivers (committed) or drops the DBMS_ALERT signals of the transaction.
    void EndAlerts(bool committed);
    // Runs one statement of the engine's own on the session connection.
    void Exec(const QString &sql);
    // Turns a failed step of the connection into an engine error.
    [[noreturn]] void ThrowError(int rc, const QString &context = {});

    // Both answer from what the session found before while the privileges are unchanged.
    bool HasSystemPrivilege(const QString &privilege) const;
    bool HasRole(const QString &role) const;
    // The catalogue look-ups every statement's translation makes, answered from what the
    // session read before while the catalogue generation (storage/CatalogGeneration.h) stays the same.
    std::optional<TObjectRef> FindObject(const QString &owner, const QString &name);
    std::vector<TCatColumn> TableColumns(long long objectId);
    QString KeyRowidColumn(const QString &sqliteTable);
    // Checks the cancel flag between steps.
    void CheckCancel();
    // At the start of a client call: a killed session's first call fails with ORA-00028
    // (disconnected: ORA-03113) and ends it; later calls find it gone: a killed one still says
    // ORA-00028, a disconnected one ORA-03114.
    void CheckKilled();
    // A call of a session killed meanwhile: rolls back, ends the session and throws the kill's
    // error (later calls hear it again from CheckKilled).
    void ThrowIfKilled();
    // The rollback of a killed session's transaction: its open cursors end first. A kill that
    // found the session holding its call lock (a client between two rows of a batch) interrupted
    // the connection, and the interrupt stays on it while a cursor is open, which would fail the
    // rollback; a killed session's cursors are gone either way.
    void RollbackKilled();
    // Lets go what a killed session holds outside its transaction (KillReleases), once.
    void ReleaseKilled();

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
    // A view of the dictionary was made inside the open transaction (a change of the schema).
    bool SystemViewsInTransaction() const { return FSystemViewsInTransaction; }
    // SQL trace: the switch other sessions set and the open trace file (SqlTrace.h).
    TSqlTraceState Trace;
    // The table scan V$SESSION_LONGOPS shows (LongOps.h); statements keep it while they scan.
    std::shared_ptr<TLongOpState> LongOp = std::make_shared<TLongOpState>();

private:
    [[noreturn]] void ReportKilled(int killed);
    // Ends what SET TRANSACTION began while nothing was written (COMMIT, ROLLBACK).
    void EndSetTransaction();
    // BeginWrite inside the snapshot of SET TRANSACTION.
    void BeginSnapshotWrite(bool wait);
    void BeginImmediateWrite(bool wait); // BEGIN IMMEDIATE, waiting out the autonomous replay gate
    void CommitAutonomousDdl(); // COMMIT of an autonomous unit's DDL (AutoDdl)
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

// The error of a statement or COMMIT over which SQLite ended the whole transaction (an I/O
// error, a full disk), saying so.
EEngineError TransactionLostError(const EEngineError &error);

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

} // namespace engine
