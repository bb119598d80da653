// DBMS_ALERT: REGISTER, REMOVE, REMOVEALL, SIGNAL, WAITONE, WAITANY and SET_DEFAULTS.
//
// Alerts are shared by the sessions of one database: a table per database file in this process,
// under one mutex, with a condition variable the waiters sleep on. SIGNAL keeps the message with
// the session (a transaction of the session's, TSession::InTransaction, without the database's
// write lock, so that other sessions' changes go on) and holds the alert's name until the session
// commits or rolls back: another session's SIGNAL of that name waits for it (Break ends the wait
// with ORA-01013; a wait that would close a cycle of signallers is ORA-00060), signals of other
// names do not. The commit hands the latest message of each name to the table, which wakes the
// waiters, and a rollback drops them. A session receives an alert of a name it registered when it
// was signalled after the registration and after what the session received last; only the latest
// message of a name is kept. WAITONE and WAITANY wait for one until their timeout (status 1); Break
// ends the wait with ORA-01013 through the session's cancel flag. Names have at most 30 bytes and
// are compared without case. The registrations show in SYS.DBMS_ALERT_INFO (DbmsAlertInfo).

#include "engine/plsql/PlsqlPkgDbmsAlert.h"

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/DynamicState.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <map>
#include <mutex>
#include <algorithm>
#include <set>

namespace engine
{

namespace
{

constexpr const char *kAlert = "DBMS_ALERT";
constexpr qint64 kMaxWait = 86400000; // seconds: 1000 days
constexpr int kNameBytes = 30;

struct TAlSignal {
    QString Message;
    quint64 Sequence = 0;
};

struct TAlSession;

struct TAlDatabase {
    std::map<QString, TAlSignal> Signals; // upper-case name -> the latest committed signal
    std::map<QString, TAlSession *> Owners; // upper-case name -> the session whose signal holds it
    std::set<TAlSession *> Members;         // the sessions using the package
    quint64 NextSequence = 1;
    int Users = 0;
};

struct TAlTable {
    std::mutex Mutex;
    std::condition_variable Signalled;
    std::map<QString, TAlDatabase> Databases; // by database file
};

TAlTable &AlTable()
{
    static TAlTable table;
    return table;
}

struct TAlRegistration {
    QString Name;     // as the session registered it
    quint64 Seen = 0; // the last sequence the session received or had passed at registration
    bool Received = false; // it received a message of the name (Seen is that message's)
};

// A session's registrations, the signals of its open transaction and the names they hold; all
// under the table's mutex (a kill lets them go from the killer's thread).
struct TAlSession {
    QString Database;
    QString Id; // DBMS_SESSION.UNIQUE_SESSION_ID's form, DBMS_ALERT_INFO.SID
    std::map<QString, TAlRegistration> Registered; // by upper-case name
    std::map<QString, QString> Pending;            // upper-case name -> latest uncommitted message
    QString WaitingFor;                            // the name whose holder its SIGNAL waits for

    // Lets go of the names its signals hold (under the mutex); true when it held any.
    bool ReleaseNames(TAlDatabase &db)
    {
        bool any = false;
        for (auto it = db.Owners.begin(); it != db.Owners.end();) {
            if (it->second == this) {
                it = db.Owners.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any;
    }
    // A kill acted on: the registrations, the uncommitted signals and their names go.
    void ReleaseAll()
    {
        TAlTable &t = AlTable();
        {
            std::lock_guard lock(t.Mutex);
            Registered.clear();
            Pending.clear();
            ReleaseNames(t.Databases[Database]);
        }
        t.Signalled.notify_all();
    }
    ~TAlSession()
    {
        if (Database.isEmpty()) {
            return;
        }
        TAlTable &t = AlTable();
        {
            std::lock_guard lock(t.Mutex);
            auto it = t.Databases.find(Database);
            if (it != t.Databases.end()) {
                ReleaseNames(it->second);
                it->second.Members.erase(this);
                if (--it->second.Users == 0) {
                    t.Databases.erase(it);
                }
            }
        }
        t.Signalled.notify_all();
    }
};

TAlSession &AlSession(TSessionImpl &session)
{
    std::shared_ptr<void> &slot = PlsqlStateOf(session).Packages[QString::fromLatin1(kAlert)];
    if (!slot) {
        slot = std::make_shared<TAlSession>();
    }
    auto &s = *std::static_pointer_cast<TAlSession>(slot);
    if (s.Database.isEmpty()) {
        s.Database = session.Db ? session.Db->FilePath : QStringLiteral("?");
        s.Id = QStringLiteral("%1%2%3")
                   .arg(session.Sid, 4, 16, QLatin1Char('0'))
                   .arg(session.Dyn ? session.Dyn->Serial : 1, 4, 16, QLatin1Char('0'))
                   .arg(1, 4, 16, QLatin1Char('0'))
                   .toUpper();
        {
            std::lock_guard lock(AlTable().Mutex);
            TAlDatabase &db = AlTable().Databases[s.Database];
            ++db.Users;
            db.Members.insert(&s);
        }
        // a kill acted on ends the session's registrations and its uncommitted signals
        const std::weak_ptr<TAlSession> state = std::static_pointer_cast<TAlSession>(slot);
        session.KillReleases[QString::fromLatin1(kAlert)] = [state] {
            if (const auto alerts = state.lock()) {
                alerts->ReleaseAll();
            }
        };
    }
    return s;
}

// The key of a name; a NULL, empty or longer name is refused as Oracle's VARCHAR2(30) would.
QString AlKey(const TPlValue &v)
{
    const QString name = PkgText(v);
    if (v.IsNull() || name.isEmpty() || name.toUtf8().size() > kNameBytes) {
        PlsqlRaise(6502, QStringLiteral(
                             "PL/SQL: numeric or value error: character string buffer too small"));
    }
    return name.toUpper();
}

// Seconds to wait in milliseconds; -1 for MAXWAIT and above.
qint64 AlTimeoutMs(const TPlValue &v, bool given)
{
    if (!given || v.IsNull()) {
        return -1;
    }
    const std::optional<double> n = PkgNumber(v);
    if (!n || *n <= 0) {
        return 0;
    }
    return *n >= double(kMaxWait) ? -1 : qint64(*n * 1000.0 + 0.5);
}

// Waits for an alert of one name (one non-empty) or of any registered name. Sets name, message
// and status (0 received, 1 timed out).
void AlWait(TPlsqlRunContext &ctx, const QString &one, qint64 limitMs, TPlValue *name,
            TPlValue &message, TPlValue &status)
{
    TSessionImpl &host = PkgSession(ctx);
    TAlSession &session = AlSession(host);
    TAlTable &t = AlTable();
    QElapsedTimer timer;
    timer.start();
    std::unique_lock lock(t.Mutex);
    if (one.isEmpty() && session.Registered.empty()) {
        lock.unlock();
        PlsqlRaise(20000, QStringLiteral("ORU-10024: there are no alerts registered"));
    }
    for (const auto &[key, text] : session.Pending) {
        if (one.isEmpty() ? session.Registered.contains(key) : key == one) {
            lock.unlock();
            PlsqlRaise(
                20000,
                QStringLiteral(
                    "ORU-10037: attempting to wait on uncommitted signal from same session"));
        }
    }
    TAlDatabase &db = t.Databases[session.Database];
    for (;;) {
        for (auto &[key, reg] : session.Registered) {
            if (!one.isEmpty() && key != one) {
                continue;
            }
            const auto sig = db.Signals.find(key);
            if (sig != db.Signals.end() && sig->second.Sequence > reg.Seen) {
                reg.Seen = sig->second.Sequence;
                reg.Received = true;
                if (name) {
                    *name = TPlValue::Str(reg.Name);
                }
                message = TPlValue::Str(sig->second.Message);
                status = TPlValue::Int(0);
                return;
            }
        }
        if (ctx.Cancel && ctx.Cancel->load()) {
            ctx.Cancel->store(false);
            lock.unlock();
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        const qint64 left = limitMs < 0 ? 20 : limitMs - timer.elapsed();
        if (left <= 0) {
            if (name) {
                *name = TPlValue();
            }
            message = TPlValue();
            status = TPlValue::Int(1);
            return;
        }
        // the cancel flag is looked at every 20 ms; a commit wakes the wait at once
        t.Signalled.wait_for(lock, std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
}

// Whether self waiting for the holder of key would wait, through other signallers' waits, for
// itself (under the mutex).
bool AlClosesCycle(const TAlDatabase &db, const QString &key, const TAlSession *self)
{
    std::set<const TAlSession *> seen;
    QString next = key;
    for (;;) {
        const auto owner = db.Owners.find(next);
        if (owner == db.Owners.end()) {
            return false;
        }
        if (owner->second == self) {
            return true;
        }
        if (!seen.insert(owner->second).second || owner->second->WaitingFor.isEmpty()) {
            return false;
        }
        next = owner->second->WaitingFor;
    }
}

// SIGNAL: holds the name for the session's transaction, waiting while another session's
// uncommitted signal holds it.
void AlSignal(TPlsqlRunContext &ctx, TAlSession &session, const QString &key,
              const QString &message)
{
    TAlTable &t = AlTable();
    std::unique_lock lock(t.Mutex);
    TAlDatabase &db = t.Databases[session.Database];
    for (;;) {
        const auto owner = db.Owners.find(key);
        if (owner == db.Owners.end() || owner->second == &session) {
            break;
        }
        if (AlClosesCycle(db, key, &session)) {
            session.WaitingFor.clear();
            lock.unlock();
            PlsqlRaise(60, QStringLiteral("deadlock detected while waiting for resource"));
        }
        if (ctx.Cancel && ctx.Cancel->load()) {
            session.WaitingFor.clear();
            ctx.Cancel->store(false);
            lock.unlock();
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        session.WaitingFor = key;
        // the cancel flag is looked at every 20 ms; the holder's commit or rollback wakes it
        t.Signalled.wait_for(lock, std::chrono::milliseconds(20));
    }
    session.WaitingFor.clear();
    db.Owners[key] = &session;
    session.Pending[key] = message;
}

// Hands the signals of the ended transaction to the database's table (commit) or drops them,
// and lets go of their names.
void AlTransactionEnded(TSessionImpl &session, bool committed)
{
    const auto slot = PlsqlStateOf(session).Packages.find(QString::fromLatin1(kAlert));
    if (slot == PlsqlStateOf(session).Packages.end() || !slot->second) {
        return;
    }
    auto &s = *std::static_pointer_cast<TAlSession>(slot->second);
    TAlTable &t = AlTable();
    {
        std::lock_guard lock(t.Mutex);
        TAlDatabase &db = t.Databases[s.Database];
        if (committed) {
            for (auto &[key, message] : s.Pending) {
                db.Signals[key] = TAlSignal{std::move(message), db.NextSequence++};
            }
        }
        s.Pending.clear();
        s.ReleaseNames(db);
    }
    t.Signalled.notify_all();
}

} // namespace

std::vector<TDbmsAlertInfo> DbmsAlertInfo(const QString &databaseFile)
{
    std::vector<TDbmsAlertInfo> rows;
    TAlTable &t = AlTable();
    std::lock_guard lock(t.Mutex);
    const auto db = t.Databases.find(databaseFile);
    if (db == t.Databases.end()) {
        return rows;
    }
    for (const TAlSession *session : db->second.Members) {
        for (const auto &[key, reg] : session->Registered) {
            TDbmsAlertInfo row;
            row.Name = key;
            row.Sid = session->Id;
            const auto sig = db->second.Signals.find(key);
            if (sig != db->second.Signals.end() && sig->second.Sequence > 0) {
                // the latest message signalled since the registration, received or not
                const bool since = sig->second.Sequence > reg.Seen;
                row.Changed = since;
                if (since || reg.Received) {
                    row.Message = sig->second.Message;
                }
            }
            rows.push_back(std::move(row));
        }
    }
    std::sort(rows.begin(), rows.end(), [](const TDbmsAlertInfo &a, const TDbmsAlertInfo &b) {
        return a.Name != b.Name ? a.Name < b.Name : a.Sid < b.Sid;
    });
    return rows;
}

void PlsqlRegisterDbmsAlert()
{
    const char *p = kAlert;
    PlsqlDefineBuiltinConstant(p, "MAXWAIT", TPlValue::Int(kMaxWait));
    PlsqlDefineBuiltin(p, "REGISTER(NAME VARCHAR2, CLEANUP BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString key = AlKey(a[0]);
                           TAlSession &session = AlSession(PkgSession(ctx));
                           std::lock_guard lock(AlTable().Mutex);
                           if (session.Registered.contains(key)) {
                               return TPlValue();
                           }
                           const TAlDatabase &db = AlTable().Databases[session.Database];
                           const auto sig = db.Signals.find(key);
                           session.Registered[key] = TAlRegistration{
                               PkgText(a[0]), sig == db.Signals.end() ? 0 : sig->second.Sequence};
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "REMOVE(NAME VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString key = AlKey(a[0]);
                           TAlSession &session = AlSession(PkgSession(ctx));
                           std::lock_guard lock(AlTable().Mutex);
                           session.Registered.erase(key);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "REMOVEALL", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TAlSession &session = AlSession(PkgSession(ctx));
        std::lock_guard lock(AlTable().Mutex);
        session.Registered.clear();
        return TPlValue();
    });
    PlsqlDefineBuiltin(
        p, "SIGNAL(NAME VARCHAR2, MESSAGE VARCHAR2)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            const QString key = AlKey(a[0]);
            const QString message = PkgText(a[1]);
            if (message.toUtf8().size() > 1800) {
                PlsqlRaise(
                    6502, QStringLiteral(
                              "PL/SQL: numeric or value error: character string buffer too small"));
            }
            // Kept with the session until it commits, without the database's write lock: other
            // sessions' changes go on while the signal waits for the commit; the name is held.
            TSessionImpl &host = PkgSession(ctx);
            AlSignal(ctx, AlSession(host), key, message);
            host.AlertsEnded = [&host](bool committed) { AlTransactionEnded(host, committed); };
            return TPlValue();
        });
    PlsqlDefineBuiltin(
        p, "WAITONE(NAME VARCHAR2, MESSAGE OUT VARCHAR2, STATUS OUT INTEGER, TIMEOUT NUMBER :=)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            const QString key = AlKey(a[0]);
            AlWait(ctx, key, AlTimeoutMs(a[3], g.size() > 3 && g[3]), nullptr, a[1], a[2]);
            return TPlValue();
        });
    PlsqlDefineBuiltin(
        p,
        "WAITANY(NAME OUT VARCHAR2, MESSAGE OUT VARCHAR2, STATUS OUT INTEGER, TIMEOUT NUMBER :=)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
            AlWait(ctx, QString(), AlTimeoutMs(a[3], g.size() > 3 && g[3]), &a[0], a[1], a[2]);
            return TPlValue();
        });
    // the polling interval of Oracle's pipes; waits here are woken by the commit itself
    PlsqlDefineBuiltin(p, "SET_DEFAULTS(SENSITIVITY NUMBER)",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const std::optional<double> n = PkgNumber(a[0]);
                           if (!n || *n < 0) {
                               PlsqlRaise(6502, QStringLiteral("PL/SQL: numeric or value error"));
                           }
                           return TPlValue();
                       });
}

} // namespace engine
