// DBMS_LOCK's user locks (REQUEST, CONVERT, RELEASE, ALLOCATE_UNIQUE) and
// DBMS_TRANSACTION.LOCAL_TRANSACTION_ID.
//
// User locks are shared by the sessions of one database: a table per database file in this
// process, under one mutex, with a condition variable the waiters sleep on. A lock is held in one
// of Oracle's six modes by any number of sessions whose modes are compatible; REQUEST waits until
// its mode fits with the other holders' (timeout in seconds, MAXWAIT for ever, Break ends the wait
// with ORA-01013) and answers 2 at once when waiting would close a cycle of sessions waiting for
// each other. A session's locks go when it ends. ALLOCATE_UNIQUE gives each name a lock number from
// 1073741824 up, and a handle that names it, for as long as the database stays open.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/DynamicState.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {

constexpr const char *kLock = "DBMS_LOCK";
constexpr qint64 kMaxWait = 32767;
constexpr qint64 kFirstAllocated = 1073741824;
constexpr qint64 kLastAllocated = 1999999999;

enum TLkResult { lrSuccess = 0, lrTimeout = 1, lrDeadlock = 2, lrParameter = 3, lrOwned = 4, lrHandle = 5 };

struct TLkDatabase {
    std::map<qint64, std::map<const void *, int>> Held;  // lock -> holder -> mode
    std::map<const void *, qint64> Waits;                 // holder -> the lock it waits for
    std::map<QString, qint64> Names;                      // ALLOCATE_UNIQUE
    qint64 NextId = kFirstAllocated;
    int Users = 0;
};

struct TLkTable {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::map<QString, TLkDatabase> Databases;  // by database file
};

TLkTable &LkTable()
{
    static TLkTable table;
    return table;
}

// What a session holds; its destructor (the session ending) lets every lock go, as does a kill
// of the session when it is acted on (ReleaseAll).
struct TLkSession {
    QString Database;
    void ReleaseAll(bool leaving = false)
    {
        if (Database.isEmpty()) {
            return;
        }
        TLkTable &t = LkTable();
        {
            std::lock_guard lock(t.Mutex);
            TLkDatabase &db = t.Databases[Database];
            for (auto it = db.Held.begin(); it != db.Held.end();) {
                it->second.erase(this);
                it = it->second.empty() ? db.Held.erase(it) : std::next(it);
            }
            db.Waits.erase(this);
            if (leaving && --db.Users == 0) {
                t.Databases.erase(Database);
            }
        }
        t.Changed.notify_all();
    }
    ~TLkSession() { ReleaseAll(true); }
};

TLkSession &LkSession(TPlsqlRunContext &ctx)
{
    TLkSession &s = PkgState<TLkSession>(ctx, kLock);
    if (s.Database.isEmpty()) {
        TSessionImpl &session = PkgSession(ctx);
        s.Database = session.Db ? session.Db->FilePath : QStringLiteral("?");
        {
            std::lock_guard lock(LkTable().Mutex);
            ++LkTable().Databases[s.Database].Users;
        }
        const std::weak_ptr<TLkSession> state =
            std::static_pointer_cast<TLkSession>(PlsqlStateOf(session).Packages[QString::fromLatin1(kLock)]);
        session.KillReleases[QString::fromLatin1(kLock)] = [state] {
            if (const auto held = state.lock()) {
                held->ReleaseAll();
            }
        };
    }
    return s;
}

// Oracle's compatibility of lock modes: NL 1, SS 2, SX 3, S 4, SSX 5, X 6.
bool LkCompatible(int held, int wanted)
{
    static const bool table[7][7] = {
        {true, true, true, true, true, true, true},     // (none)
        {true, true, true, true, true, true, true},     // NL
        {true, true, true, true, true, true, false},    // SS
        {true, true, true, true, false, false, false},  // SX
        {true, true, true, false, true, false, false},  // S
        {true, true, true, false, false, false, false}, // SSX
        {true, true, false, false, false, false, false} // X
    };
    return table[held][wanted];
}

bool LkGrantable(const TLkDatabase &db, qint64 id, const void *self, int mode)
{
    const auto it = db.Held.find(id);
    if (it == db.Held.end()) {
        return true;
    }
    for (const auto &[holder, held] : it->second) {
        if (holder != self && !LkCompatible(held, mode)) {
            return false;
        }
    }
    return true;
}

// Whether self waiting for lock id would wait, through other sessions' waits, for itself.
bool LkClosesCycle(const TLkDatabase &db, qint64 id, const void *self, int mode)
{
    std::set<const void *> seen;
    std::vector<std::pair<qint64, int>> todo = {{id, mode}};
    while (!todo.empty()) {
        const auto [lock, wanted] = todo.back();
        todo.pop_back();
        const auto held = db.Held.find(lock);
        if (held == db.Held.end()) {
            continue;
        }
        for (const auto &[holder, holderMode] : held->second) {
            if (holder == self || LkCompatible(holderMode, wanted) || !seen.insert(holder).second) {
                continue;
            }
            const auto w = db.Waits.find(holder);
            if (w == db.Waits.end()) {
                continue;
            }
            // the blocking session waits for a lock that self holds: a deadlock
            const auto mine = db.Held.find(w->second);
            if (mine != db.Held.end() && mine->second.contains(self)) {
                return true;
            }
            todo.push_back({w->second, 6});
        }
    }
    return false;
}

// Takes (or converts to) mode; converting asks that the lock be held already.
int LkAcquire(TPlsqlRunContext &ctx, qint64 id, int mode, qint64 timeout, bool convert)
{
    TLkSession &session = LkSession(ctx);
    TLkTable &t = LkTable();
    std::unique_lock lock(t.Mutex);
    TLkDatabase &db = t.Databases[session.Database];
    const auto held = db.Held.find(id);
    const bool mine = held != db.Held.end() && held->second.contains(&session);
    if (convert != mine) {
        return lrOwned;
    }
    QElapsedTimer timer;
    timer.start();
    const qint64 limitMs = timeout >= kMaxWait ? -1 : timeout * 1000;
    while (!LkGrantable(db, id, &session, mode)) {
        if (LkClosesCycle(db, id, &session, mode)) {
            db.Waits.erase(&session);
            return lrDeadlock;
        }
        if (limitMs >= 0 && timer.elapsed() >= limitMs) {
            db.Waits.erase(&session);
            return lrTimeout;
        }
        if (ctx.Cancel && ctx.Cancel->load()) {
            db.Waits.erase(&session);
            ctx.Cancel->store(false);
            lock.unlock();
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        db.Waits[&session] = id;
        qint64 slice = 20;
        if (limitMs >= 0) {
            slice = std::max<qint64>(1, std::min<qint64>(slice, limitMs - timer.elapsed()));
        }
        t.Changed.wait_for(lock, std::chrono::milliseconds(slice));
    }
    db.Waits.erase(&session);
    db.Held[id][&session] = mode;
    return lrSuccess;
}

int LkRelease(TPlsqlRunContext &ctx, qint64 id)
{
    TLkSession &session = LkSession(ctx);
    TLkTable &t = LkTable();
    {
        std::lock_guard lock(t.Mutex);
        TLkDatabase &db = t.Databases[session.Database];
        const auto held = db.Held.find(id);
        if (held == db.Held.end() || !held->second.erase(&session)) {
            return lrOwned;
        }
        if (held->second.empty()) {
            db.Held.erase(held);
        }
    }
    t.Changed.notify_all();
    return lrSuccess;
}

QString LkHandle(qint64 id)
{
    return QStringLiteral("%1%1%2").arg(id).arg(id % 997, 3, 10, QLatin1Char('0'));
}

// The lock a handle names; nullopt for a handle ALLOCATE_UNIQUE did not give.
std::optional<qint64> LkHandleId(const TPlValue &v)
{
    const QString h = PkgText(v);
    if (h.size() != 23) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = h.left(10).toLongLong(&ok);
    if (!ok || id < kFirstAllocated || id > kLastAllocated || h != LkHandle(id)) {
        return std::nullopt;
    }
    return id;
}

int LkMode(const TPlValue &v)
{
    const std::optional<qint64> m = PkInt(v);
    return m && *m >= 1 && *m <= 6 ? int(*m) : 0;
}

qint64 LkTimeout(const TPlValue &v, bool given)
{
    if (!given || v.IsNull()) {
        return kMaxWait;
    }
    const std::optional<double> n = PkgNumber(v);
    return n && *n > 0 ? qint64(*n + 0.999) : 0;
}

// REQUEST and CONVERT by number (idHandle false) or by handle.
TPlValue LkRequest(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g, bool byHandle, bool convert)
{
    std::optional<qint64> id;
    if (byHandle) {
        id = LkHandleId(a[0]);
        if (!id) {
            return TPlValue::Int(lrHandle);
        }
    } else {
        id = PkInt(a[0]);
        if (!id || *id < 0 || *id > kLastAllocated) {
            return TPlValue::Int(lrParameter);
        }
    }
    const int mode = g.size() > 1 && g[1] ? LkMode(a[1]) : 6;
    if (mode == 0) {
        return TPlValue::Int(lrParameter);
    }
    return TPlValue::Int(LkAcquire(ctx, *id, mode, LkTimeout(a[2], g.size() > 2 && g[2]), convert));
}

TPlValue LkReleaseCall(TPlsqlRunContext &ctx, TPkgArgs &a, bool byHandle)
{
    std::optional<qint64> id = byHandle ? LkHandleId(a[0]) : PkInt(a[0]);
    if (!id) {
        return TPlValue::Int(byHandle ? lrHandle : lrParameter);
    }
    return TPlValue::Int(LkRelease(ctx, *id));
}

}  // namespace

void PlsqlRegisterDbmsLock()
{
    const char *p = kLock;
    for (const auto &[name, value] : {std::pair{"NL_MODE", 1}, {"SS_MODE", 2}, {"SX_MODE", 3}, {"S_MODE", 4}, {"SSX_MODE", 5},
                                      {"X_MODE", 6}, {"MAXWAIT", int(kMaxWait)}}) {
        PlsqlDefineBuiltinConstant(p, name, TPlValue::Int(value));
    }
    PlsqlDefineBuiltin(p, "ALLOCATE_UNIQUE(LOCKNAME VARCHAR2, LOCKHANDLE OUT VARCHAR2, EXPIRATION_SECS INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[0]);
                           if (name.isEmpty() || name.size() > 128) {
                               PlsqlRaise(20000, QStringLiteral("ORU-10003: lock name can only be 128 characters"));
                           }
                           TLkSession &session = LkSession(ctx);
                           std::lock_guard lock(LkTable().Mutex);
                           TLkDatabase &db = LkTable().Databases[session.Database];
                           auto it = db.Names.find(name);
                           if (it == db.Names.end()) {
                               it = db.Names.emplace(name, db.NextId++).first;
                           }
                           a[1] = TPlValue::Str(LkHandle(it->second));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "REQUEST(ID INTEGER, LOCKMODE INTEGER :=, TIMEOUT INTEGER :=, RELEASE_ON_COMMIT BOOLEAN :=) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) { return LkRequest(ctx, a, g, false, false); });
    PlsqlDefineBuiltin(p,
                       "REQUEST(LOCKHANDLE VARCHAR2, LOCKMODE INTEGER :=, TIMEOUT INTEGER :=, RELEASE_ON_COMMIT BOOLEAN :=) "
                       "INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) { return LkRequest(ctx, a, g, true, false); });
    PlsqlDefineBuiltin(p, "CONVERT(ID INTEGER, LOCKMODE INTEGER, TIMEOUT NUMBER :=) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) { return LkRequest(ctx, a, g, false, true); });
    PlsqlDefineBuiltin(p, "CONVERT(LOCKHANDLE VARCHAR2, LOCKMODE INTEGER, TIMEOUT NUMBER :=) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) { return LkRequest(ctx, a, g, true, true); });
    PlsqlDefineBuiltin(p, "RELEASE(ID INTEGER) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return LkReleaseCall(ctx, a, false); });
    PlsqlDefineBuiltin(p, "RELEASE(LOCKHANDLE VARCHAR2) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return LkReleaseCall(ctx, a, true); });

    // DBMS_TRANSACTION.LOCAL_TRANSACTION_ID: USN.SLOT.SEQUENCE of the open transaction as
    // V$TRANSACTION shows it; NULL without one unless CREATE_TRANSACTION starts it.
    PlsqlDefineBuiltin("DBMS_TRANSACTION", "LOCAL_TRANSACTION_ID(CREATE_TRANSACTION BOOLEAN :=) VARCHAR2",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TSessionImpl &s = PkgSession(ctx);
                           if (!s.Dyn) {
                               return TPlValue();
                           }
                           if (!s.Dyn->TxOpen && PkgBool(a[0], false)) {
                               s.BeginWrite();
                           }
                           if (!s.Dyn->TxOpen) {
                               return TPlValue();
                           }
                           const long long seq = s.Dyn->TxSequence;
                           return TPlValue::Str(QStringLiteral("%1.%2.%3").arg(1 + seq % 10).arg(s.Sid % 32).arg(seq));
                       });
}

}  // namespace engine
