#include "engine/session/SessionImpl.h"
#include "engine/session/Autonomous.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/Deferred.h"
#include "engine/session/DynamicState.h"
#include "engine/session/RedoCapture.h"
#include "engine/session/TxnKeep.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

#include <QThread>

namespace engine {

namespace {

// SQLite's own page limit: a file with it (4 TB of 4 KB pages) reaches the disk's end first.
constexpr long long kSqliteDefaultPageLimit = 1073741823;

// The value of a PRAGMA that answers one (-1 when it fails).
long long PragmaValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return -1;
    }
    const long long value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

const char *const kRolesCte = "WITH RECURSIVE r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = ?1 "
                              "UNION SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) ";

} // namespace

TSessionImpl::TSessionImpl()
{
    Dyn = std::make_shared<TDynSession>();
}

void TSessionImpl::Exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(Conn, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK) {
        ThrowError(rc, sql);
    }
}

void TSessionImpl::ThrowError(int rc, const QString &context)
{
    const int primary = rc & 0xff;
    if (Cancel.exchange(false) && (primary == SQLITE_INTERRUPT || primary == SQLITE_BUSY)) {
        throw EEngineError(1013, QStringLiteral("user requested cancel of current operation"));
    }
    if (primary == SQLITE_INTERRUPT) {
        throw EEngineError(1013, QStringLiteral("user requested cancel of current operation"));
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        throw EEngineError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    }
    if (primary == SQLITE_FULL) {
        // the file reached its page limit or the disk is full: Oracle's full tablespace
        throw EEngineError(1653, QStringLiteral("unable to extend table in its tablespace: the database file is full (%1)")
                                     .arg(QString::fromUtf8(sqlite3_errmsg(Conn))));
    }
    if (primary == SQLITE_IOERR) {
        throw EEngineError(1115, QStringLiteral("IO error reading or writing the database file (%1)")
                                     .arg(QString::fromUtf8(sqlite3_errmsg(Conn))));
    }
    ThrowSqlite(Conn, context);
}

EEngineError TransactionLostError(const EEngineError &error)
{
    QString text = error.Message();
    text = text.mid(text.indexOf(QLatin1String(": ")) + 2);
    return EEngineError(error.Code(), text + QStringLiteral(" (the whole transaction was rolled back)"), error.Offset());
}

void TSessionImpl::CheckCancel()
{
    if (Cancel.exchange(false)) {
        throw EEngineError(1013, QStringLiteral("user requested cancel of current operation"));
    }
}

namespace {

[[noreturn]] void ThrowKilled(int code)
{
    throw EEngineError(code, code == 28 ? QStringLiteral("your session has been killed")
                                        : QStringLiteral("end-of-file on communication channel"));
}

} // namespace

void TSessionImpl::CheckKilled()
{
    const int killed = Dyn ? Dyn->Killed.load() : 0;
    if (killed == 0) {
        return;
    }
    if (KillReported) {
        // Every later call of a killed session says why it cannot run (the client may have
        // lost the first answer in a call of its own), until the client logs on again.
        if (killed == 28) {
            ThrowKilled(28);
        }
        throw EEngineError(3114, QStringLiteral("not connected to ORACLE"));
    }
    ReportKilled(killed);
}

void TSessionImpl::ThrowIfKilled()
{
    const int killed = Dyn ? Dyn->Killed.load() : 0;
    if (killed == 0 || KillReported) {
        return;
    }
    ReportKilled(killed);
}

namespace {

// Ends every statement of the connection that is running (an open cursor between fetches), so
// that nothing of theirs stands in the way of a rollback.
void ResetBusyStatements(sqlite3 *db)
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt)) {
            sqlite3_reset(stmt);
        }
    }
}

} // namespace

void TSessionImpl::RollbackKilled()
{
    Cancel = false; // the kill's or a Break's: the rollback's own statements must not stop
    AutonomousDetach(*this);
    if (InTransaction && Conn != nullptr) {
        ResetBusyStatements(Conn);
    }
    Rollback();
}

void TSessionImpl::ReleaseKilled()
{
    const auto releases = std::move(KillReleases);
    KillReleases.clear();
    for (const auto &[package, release] : releases) {
        release();
    }
}

void TSessionImpl::ReportKilled(int killed)
{
    KillReported = true;
    Cancel = false;
    ReleaseKilled();
    try {
        RollbackKilled();
    } catch (const EEngineError &) {
        // the kill's error is what the client hears
    }
    if (Db) {
        Db->Dyn.RemoveSession(this);
    }
    ThrowKilled(killed);
}

void TSessionImpl::SetTransaction(TTxnKind kind, const QString &name)
{
    if (InTransaction || TxnKind != TTxnKind::tkNone) {
        throw EEngineError(1453, QStringLiteral("SET TRANSACTION must be first statement of transaction"));
    }
    if (kind == TTxnKind::tkReadOnly || kind == TTxnKind::tkSerializable) {
        // a read of the file in an open SQLite transaction fixes what its queries see
        const int rc = sqlite3_exec(Conn, "BEGIN; SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (sqlite3_get_autocommit(Conn) == 0) {
                sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            ThrowError(rc, QStringLiteral("SET TRANSACTION"));
        }
        Snapshot = true;
    }
    TxnKind = kind;
    TxnName = name;
}

void TSessionImpl::EndSetTransaction()
{
    if (Snapshot && sqlite3_get_autocommit(Conn) == 0) {
        // the read transaction has nothing to keep; open cursors go on past its end
        if (sqlite3_exec(Conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ResetBusyStatements(Conn);
            sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    TxnKind = TTxnKind::tkNone;
    Snapshot = false;
    TxnName.clear();
}

void TSessionImpl::BeginSnapshotWrite(bool wait)
{
    // SQLite's read transaction becomes a write transaction at the first statement that writes
    // (one that changes nothing will do), if the snapshot is still the file's latest: another
    // session's commit since makes that impossible, as Oracle's serializable transaction cannot
    // change what others changed after it began. The busy handler does not run for this: wait here.
    NoWait = !wait;
    int rc = SQLITE_BUSY;
    bool stale = false;
    for (;;) {
        if (!AutonomousGateClosedFor(*this)) {
            rc = sqlite3_exec(Conn, "UPDATE brv_meta SET value = value WHERE 0", nullptr, nullptr, nullptr);
            stale = (rc & 0xff) == SQLITE_BUSY && sqlite3_extended_errcode(Conn) == SQLITE_BUSY_SNAPSHOT;
            if ((rc & 0xff) != SQLITE_BUSY || stale) {
                break;
            }
        }
        if (Cancel.load() || NoWait.load()) {
            break;
        }
        QThread::usleep(500);
    }
    NoWait = false;
    DynBeginWriteEnded(*this, rc == SQLITE_OK);
    if (stale) {
        throw EEngineError(8177, QStringLiteral("can't serialize access for this transaction"));
    }
    if (rc != SQLITE_OK) {
        ThrowError(rc);
    }
}

void TSessionImpl::BeginWrite(bool wait)
{
    if (AutoDdl > 0) {
        // an autonomous unit's DDL, its caller's transaction set aside: the DDL's own, which
        // waits only while another session comes and goes past the gate this session holds
        (void)wait;
        if (sqlite3_get_autocommit(Conn) != 0) {
            BeginImmediateWrite(true);
        }
        return;
    }
    if (InTransaction) {
        if (Keep && Keep->Pending && sqlite3_get_autocommit(Conn) != 0) {
            // SQLite ended the transaction under a statement that has yet to fail: nothing is
            // written outside it meanwhile
            throw EEngineError(Keep->PendingCode, Keep->PendingText);
        }
        return;
    }
    if (TxnKind == TTxnKind::tkReadOnly) {
        throw EEngineError(1456, QStringLiteral("may not perform insert/delete/update operation inside a READ ONLY transaction"));
    }
    if (Snapshot) {
        BeginSnapshotWrite(wait);
    } else {
        BeginImmediateWrite(wait);
    }
    InTransaction = true;
    const long long limit = PragmaValue(Conn, "PRAGMA max_page_count");
    PageLimit = limit > 0 && limit < kSqliteDefaultPageLimit ? limit : 0;
    KeepBegan(*this);
}

void TSessionImpl::BeginImmediateWrite(bool wait)
{
    NoWait = !wait;
    int rc = sqlite3_exec(Conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (rc == SQLITE_OK && AutonomousGateClosedFor(*this)) {
        // another session writes its autonomous units' commits again after its rollback: it
        // takes the lock next
        sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        if (Cancel.load() || NoWait.load()) {
            rc = SQLITE_BUSY;
            break;
        }
        QThread::usleep(500);
        rc = sqlite3_exec(Conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    NoWait = false;
    DynBeginWriteEnded(*this, rc == SQLITE_OK);
    if (rc != SQLITE_OK) {
        ThrowError(rc);
    }
}

bool TSessionImpl::RoomLift()
{
    if (sqlite3_exec(Conn, "SAVEPOINT brv_statement", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    PragmaValue(Conn, "PRAGMA max_page_count = 4294967294"); // SQLite's largest
    return true;
}

bool TSessionImpl::RoomOver()
{
    return PragmaValue(Conn, "PRAGMA page_count") > PageLimit;
}

void TSessionImpl::RoomRestore()
{
    // never below the pages the file has: SQLite takes the larger of the two
    PragmaValue(Conn, QStringLiteral("PRAGMA max_page_count = %1").arg(PageLimit).toUtf8().constData());
}

void TSessionImpl::Commit()
{
    if (AutoDdl > 0) {
        CommitAutonomousDdl();
        return;
    }
    if (AutonomousActive(*this)) {
        AutonomousCommit(*this); // the unit's own, beside its caller's open transaction
        return;
    }
    if (!InTransaction) {
        ResetConstraintModes(*this);
        EndAlerts(true);
        EndSetTransaction();
        return;
    }
    CheckDeferredConstraints(*this);
    ResetConstraintModes(*this);
    Db->PersistSequences(Conn);
    const int rc = sqlite3_exec(Conn, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(Conn) != 0) {
            // SQLite rolled the transaction back (an I/O error, a full disk): the COMMIT fails
            // and the transaction stands again, to be committed once there is room; where it
            // cannot be begun again it is gone, and the client hears so
            std::optional<EEngineError> failed;
            try {
                ThrowError(rc, QStringLiteral("COMMIT"));
            } catch (const EEngineError &e) {
                failed = e;
            }
            if (KeepRestore(*this)) {
                RestoreSystemViews();
                throw *failed;
            }
            TransactionEnded(false);
            throw TransactionLostError(*failed);
        }
        ThrowError(rc, QStringLiteral("COMMIT"));
    }
    TransactionEnded(true);
}

void TSessionImpl::CommitAutonomousDdl()
{
    if (sqlite3_get_autocommit(Conn) != 0) {
        return;
    }
    Db->PersistSequences(Conn);
    const int rc = sqlite3_exec(Conn, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(Conn) == 0) {
            ResetBusyStatements(Conn);
            sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        ThrowError(rc, QStringLiteral("COMMIT"));
    }
}

void TSessionImpl::Rollback()
{
    if (AutoDdl > 0) {
        if (sqlite3_get_autocommit(Conn) == 0 && sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ResetBusyStatements(Conn);
            sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return;
    }
    if (AutonomousActive(*this)) {
        AutonomousRollback(*this);
        return;
    }
    ResetConstraintModes(*this);
    if (!InTransaction) {
        EndAlerts(false);
        EndSetTransaction();
        return;
    }
    AutonomousBeforeRollback(*this);
    // the gate opens whatever happens below
    const std::unique_ptr<TSessionImpl, void (*)(TSessionImpl *)> gate(this, [](TSessionImpl *s) {
        if (s->Db->AutoGate.load() == s) {
            s->Db->AutoGate = nullptr;
        }
    });
    int rc = sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(Conn) == 0) {
        // A statement of the session still running, or an interrupt pending on the connection
        // until its statements end, failed the rollback: they end and it runs again.
        ResetBusyStatements(Conn);
        rc = sqlite3_exec(Conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (sqlite3_get_autocommit(Conn) == 0) {
        // still open: the session keeps its transaction and says so
        ThrowError(rc, QStringLiteral("ROLLBACK"));
    }
    TransactionEnded(false);
}

void TSessionImpl::TransactionEnded(bool committed)
{
    InTransaction = false;
    // SQLite's transaction, the snapshot of SET TRANSACTION among it, is over
    TxnKind = TTxnKind::tkNone;
    Snapshot = false;
    TxnName.clear();
    // First, so that nothing that fails below skips it: autonomous units' commits are let go of
    // (committed) or written again, while other sessions' writes wait for that
    AutonomousTransactionEnded(*this, committed);
    if (committed) {
        FSystemViewsInTransaction = false;
    } else {
        JobsWritten = false;
    }
    KeepEnded(*this);
    RedoTransactionEnded(*this, committed);
    if (!committed) {
        EndAlerts(false);
        RestoreSystemViews();
    }
    DynTransactionEnded(*this, committed);
    SqlTraceTransactionEnded(*this, committed);
    if (CatalogWritten) {
        // Committed: what other sessions prepared before read the catalogue as it was. Rolled
        // back: what this session prepared after its catalogue change is gone with it.
        CatalogWritten = false;
        CatalogChanged();
    }
    if (PrivilegesWritten) {
        PrivilegesWritten = false;
        PrivilegesChanged();
    }
    if (JobsWritten) {
        JobsWritten = false;
        if (Db->Runner) {
            Db->Runner->Wake();
        }
    }
    if (committed) {
        EndAlerts(true);
    }
}

void TSessionImpl::EndAlerts(bool committed)
{
    if (AlertsEnded) {
        const auto ended = std::move(AlertsEnded);
        AlertsEnded = nullptr;
        ended(committed);
    }
}

namespace {

// True when the schema ("main" or "temp") of the connection has a table or view of this name.
bool HasRelation(sqlite3 *db, const QString &schema, const QString &name)
{
    TSqlStmt find(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?1, ?2)"));
    find.Bind(1, name).Bind(2, schema);
    try {
        return find.Step();
    } catch (const EEngineError &) {
        return true; // a view that no longer compiles is there all the same
    }
}

} // namespace

void TSessionImpl::UseSystemView(long long objectId, const QString &sqliteName)
{
    if (sqliteName.isEmpty() || (!StoreSystemViews && FSystemViews.count(sqliteName) > 0)) {
        return;
    }
    if (HasRelation(Conn, QStringLiteral("main"), sqliteName)
        || (!StoreSystemViews && HasRelation(Conn, QStringLiteral("temp"), sqliteName))) {
        FSystemViews[sqliteName] = objectId;
        return;
    }
    QString select;
    QStringList columns;
    {
        TSqlStmt definition(Conn, QStringLiteral("SELECT sqlite_text, column_list FROM brv_views WHERE obj_id = ?"));
        definition.Bind(1, objectId);
        if (!definition.Step() || definition.IsNull(0)) {
            return; // nothing to make: the statement reports what it misses
        }
        select = definition.Text(0);
        for (const QString &c : definition.Text(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            columns << SqlIdent(c);
        }
    }
    const QString list = columns.isEmpty() ? QString() : QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString target = StoreSystemViews ? QStringLiteral("VIEW IF NOT EXISTS main.") : QStringLiteral("TEMP VIEW IF NOT EXISTS temp.");
    Exec(QStringLiteral("CREATE %1%2%3 AS %4").arg(target, SqlIdent(sqliteName), list, select));
    FSystemViews[sqliteName] = objectId;
    if (sqlite3_get_autocommit(Conn) == 0) {
        FSystemViewsInTransaction = true;
    }
}

void TSessionImpl::RestoreSystemViews()
{
    if (!FSystemViewsInTransaction) {
        return;
    }
    FSystemViewsInTransaction = false;
    const auto views = std::move(FSystemViews);
    FSystemViews.clear();
    const bool store = StoreSystemViews;
    StoreSystemViews = false;
    for (const auto &[name, id] : views) {
        try {
            UseSystemView(id, name);
        } catch (const EEngineError &) {
            // Made again when a statement names it next.
        }
    }
    StoreSystemViews = store;
}

TSessionImpl::TLookups &TSessionImpl::Lookups()
{
    const quint64 generation = CatalogGeneration();
    if (FLookups.Generation != generation) {
        FLookups.Objects.clear();
        FLookups.Columns.clear();
        FLookups.KeyRowid.clear();
        FLookups.Generation = generation;
    }
    return FLookups;
}

// Each answer is kept only when the generation it was read under still holds afterwards.
std::optional<TObjectRef> TSessionImpl::FindObject(const QString &owner, const QString &name)
{
    TLookups &lookups = Lookups();
    QString key;
    key.reserve(owner.size() + 1 + name.size());
    key += owner;
    key += QLatin1Char('\n');
    key += name;
    const auto it = lookups.Objects.find(key);
    if (it != lookups.Objects.end()) {
        return it->second;
    }
    std::optional<TObjectRef> found = TCatalog(Conn).FindObject(owner, name);
    if (lookups.Generation == CatalogGeneration()) {
        lookups.Objects.emplace(key, found);
    }
    return found;
}

std::vector<TCatColumn> TSessionImpl::TableColumns(long long objectId)
{
    TLookups &lookups = Lookups();
    const auto it = lookups.Columns.find(objectId);
    if (it != lookups.Columns.end()) {
        return it->second;
    }
    std::vector<TCatColumn> columns = TCatalog(Conn).TableColumns(objectId);
    if (lookups.Generation == CatalogGeneration()) {
        lookups.Columns.emplace(objectId, columns);
    }
    return columns;
}

QString TSessionImpl::KeyRowidColumn(const QString &sqliteTable)
{
    TLookups &lookups = Lookups();
    const auto it = lookups.KeyRowid.find(sqliteTable);
    if (it != lookups.KeyRowid.end()) {
        return it->second;
    }
    const QString key = TCatalog(Conn).KeyRowidColumn(sqliteTable);
    if (lookups.Generation == CatalogGeneration()) {
        lookups.KeyRowid.emplace(sqliteTable, key);
    }
    return key;
}

bool TSessionImpl::KnownPrivilege(const QString &key, bool &granted) const
{
    const quint64 generation = PrivilegeGeneration();
    if (FPrivilegesAt != generation) {
        FPrivileges.clear();
        FPrivilegesAt = generation;
        return false;
    }
    const auto it = FPrivileges.find(key);
    if (it == FPrivileges.end()) {
        return false;
    }
    granted = it->second;
    return true;
}

void TSessionImpl::NotePrivilege(const QString &key, bool granted) const
{
    // Read before the query ran: a change meanwhile has moved the generation on.
    if (FPrivilegesAt == PrivilegeGeneration()) {
        FPrivileges[key] = granted;
    }
}

bool TSessionImpl::HasSystemPrivilege(const QString &privilege) const
{
    const QString key = QLatin1String("U") + User + QLatin1Char('\n') + privilege;
    bool granted = false;
    if (KnownPrivilege(key, granted)) {
        return granted;
    }
    const QString sql = QLatin1String(kRolesCte) + QStringLiteral(
        "SELECT 1 FROM brv_sys_privs WHERE privilege = ?2 AND (grantee = ?1 OR grantee = 'PUBLIC' OR "
        "grantee IN (SELECT role FROM r))");
    granted = SqlScalar(Conn, sql, {User, privilege}).isValid();
    NotePrivilege(key, granted);
    return granted;
}

bool TSessionImpl::HasRole(const QString &role) const
{
    const QString key = QLatin1String("R") + User + QLatin1Char('\n') + role;
    bool granted = false;
    if (KnownPrivilege(key, granted)) {
        return granted;
    }
    const QString sql = QLatin1String(kRolesCte) + QStringLiteral("SELECT 1 FROM r WHERE role = ?2");
    granted = SqlScalar(Conn, sql, {User, role}).isValid();
    NotePrivilege(key, granted);
    return granted;
}

} // namespace engine
