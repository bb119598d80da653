// DBMS_ALERT: REGISTER, REMOVE, REMOVEALL, SIGNAL, WAITONE, WAITANY and SET_DEFAULTS.
//
// Alerts are shared by the sessions of one database: a table per database file in this process,
// under one mutex, with a condition variable the waiters sleep on. SIGNAL keeps the message with
// the session (a transaction of the session's, TSession::InTransaction, without the database's
// write lock, so that other sessions' changes go on); the commit hands the latest message of each name to the table, which wakes the waiters, and a
// rollback drops them. A session receives an alert of a name it registered when it was signalled
// after the registration and after what the session received last; only the latest message of a
// name is kept. WAITONE and WAITANY wait for one until their timeout (status 1); Break ends the
// wait with ORA-01013 through the session's cancel flag. Names have at most 30 bytes and are
// compared without case.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/DatabaseImpl.h"

#include <QElapsedTimer>

#include <condition_variable>
#include <map>
#include <mutex>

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

struct TAlDatabase {
    std::map<QString, TAlSignal> Signals; // upper-case name -> the latest committed signal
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
};

// A session's registrations and the signals of its open transaction.
struct TAlSession {
    QString Database;
    std::map<QString, TAlRegistration> Registered; // by upper-case name
    std::map<QString, QString> Pending;            // upper-case name -> latest uncommitted message
    ~TAlSession()
    {
        if (Database.isEmpty()) {
            return;
        }
        std::lock_guard lock(AlTable().Mutex);
        auto it = AlTable().Databases.find(Database);
        if (it != AlTable().Databases.end() && --it->second.Users == 0) {
            AlTable().Databases.erase(it);
        }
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
        {
            std::lock_guard lock(AlTable().Mutex);
            ++AlTable().Databases[s.Database].Users;
        }
        // a kill acted on ends the session's registrations and its uncommitted signals
        const std::weak_ptr<TAlSession> state = std::static_pointer_cast<TAlSession>(slot);
        session.KillReleases[QString::fromLatin1(kAlert)] = [state] {
            if (const auto alerts = state.lock()) {
                alerts->Registered.clear();
                alerts->Pending.clear();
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
    if (one.isEmpty() && session.Registered.empty()) {
        PlsqlRaise(20000, QStringLiteral("ORU-10024: there are no alerts registered"));
    }
    for (const auto &[key, text] : session.Pending) {
        if (one.isEmpty() ? session.Registered.contains(key) : key == one) {
            PlsqlRaise(
                20000,
                QStringLiteral(
                    "ORU-10037: attempting to wait on uncommitted signal from same session"));
        }
    }
    TAlTable &t = AlTable();
    QElapsedTimer timer;
    timer.start();
    std::unique_lock lock(t.Mutex);
    TAlDatabase &db = t.Databases[session.Database];
    for (;;) {
        for (auto &[key, reg] : session.Registered) {
            if (!one.isEmpty() && key != one) {
                continue;
            }
            const auto sig = db.Signals.find(key);
            if (sig != db.Signals.end() && sig->second.Sequence > reg.Seen) {
                reg.Seen = sig->second.Sequence;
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

// Hands the signals of the ended transaction to the database's table (commit) or drops them.
void AlTransactionEnded(TSessionImpl &session, bool committed)
{
    const auto slot = PlsqlStateOf(session).Packages.find(QString::fromLatin1(kAlert));
    if (slot == PlsqlStateOf(session).Packages.end() || !slot->second) {
        return;
    }
    auto &s = *std::static_pointer_cast<TAlSession>(slot->second);
    if (s.Pending.empty()) {
        return;
    }
    if (committed) {
        TAlTable &t = AlTable();
        {
            std::lock_guard lock(t.Mutex);
            TAlDatabase &db = t.Databases[s.Database];
            for (auto &[key, message] : s.Pending) {
                db.Signals[key] = TAlSignal{std::move(message), db.NextSequence++};
            }
        }
        t.Signalled.notify_all();
    }
    s.Pending.clear();
}

} // namespace

void PlsqlRegisterDbmsAlert()
{
    const char *p = kAlert;
    PlsqlDefineBuiltinConstant(p, "MAXWAIT", TPlValue::Int(kMaxWait));
    PlsqlDefineBuiltin(p, "REGISTER(NAME VARCHAR2, CLEANUP BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString key = AlKey(a[0]);
                           TAlSession &session = AlSession(PkgSession(ctx));
                           if (session.Registered.contains(key)) {
                               return TPlValue();
                           }
                           std::lock_guard lock(AlTable().Mutex);
                           const TAlDatabase &db = AlTable().Databases[session.Database];
                           const auto sig = db.Signals.find(key);
                           session.Registered[key] = TAlRegistration{
                               PkgText(a[0]), sig == db.Signals.end() ? 0 : sig->second.Sequence};
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "REMOVE(NAME VARCHAR2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString key = AlKey(a[0]);
                           AlSession(PkgSession(ctx)).Registered.erase(key);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "REMOVEALL", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        AlSession(PkgSession(ctx)).Registered.clear();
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
            // sessions' changes go on while the signal waits for the commit.
            TSessionImpl &host = PkgSession(ctx);
            TAlSession &session = AlSession(host);
            session.Pending[key] = message;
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
