#pragma once

// The engine's transactions under load and faults: sessions on threads move money between
// accounts (the sum of balances never changes) while another thread cancels their statements and
// kills their sessions, they write log rows in autonomous transactions, and a child process
// doing the same is killed with SIGKILL and the database opened again. Afterwards nothing a
// client saw committed may be missing, the sum must hold, every session must still write and
// the file must pass PRAGMA integrity_check. Used by bench_soak and by the engine's short soak
// test.

#include "engine/Engine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace soak {

struct TSoakOptions {
    QString File;           // the database file (made new)
    int Threads = 16;       // transferring sessions
    int Seconds = 10;       // of the threaded load
    int Accounts = 50;
    int CrashRounds = 3;    // child processes killed with SIGKILL
    int WaitLimitMs = 15000; // no single call may take longer
    int PadRows = 2000;      // scanned by each transfer's second UPDATE, so that cancels land inside it
    quint32 Seed = 1;
};

struct TSoakResult {
    qint64 Commits = 0;       // transfers committed and acknowledged
    qint64 Rollbacks = 0;     // chosen by the client
    qint64 Cancels = 0;       // Break calls made by the chaos thread
    qint64 CancelsHit = 0;    // calls that ended with ORA-01013
    qint64 Kills = 0;         // sessions killed
    qint64 KillsHit = 0;      // calls that ended with ORA-00028
    qint64 LogRows = 0;       // autonomous log rows committed
    qint64 LogRowsInside = 0; // ... of them written inside a transfer's open transaction
    qint64 OtherErrors = 0;
    qint64 Crashes = 0;       // child processes killed and their database reopened clean
    qint64 CrashCommits = 0;  // transfers the children saw committed before their death
    qint64 Lost = 0;          // anything a client saw committed and missing, a broken sum, a wedged session
    qint64 LongestCallMs = 0;
    double LoadSeconds = 0;
    std::map<int, qint64> OtherCodes; // ORA code -> count of the other errors
    QStringList Faults;       // what was lost or wrong, in words
};

inline const int kStartBalance = 1000;

inline std::unique_ptr<engine::TSession> Demo(const std::shared_ptr<engine::TDatabase> &db)
{
    return engine::TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
}

inline QString Scalar(engine::TSession &s, const QString &sql)
{
    auto st = s.Prepare(sql);
    st->Execute();
    return st->Next() ? st->Value(0).toString() : QString();
}

inline void Prepare(const TSoakOptions &o)
{
    ::unlink(o.File.toLocal8Bit().constData());
    auto db = engine::TDatabase::OpenFile(o.File);
    auto s = Demo(db);
    s->Execute(QStringLiteral("create table soak_accounts (id number primary key, balance number not null)"));
    s->Execute(QStringLiteral("create table soak_transfers (id number primary key, src number, dst number, amount number)"));
    s->Execute(QStringLiteral("create table soak_log (id number primary key, note varchar2(100))"));
    s->Execute(QStringLiteral("create table soak_pad (n number)"));
    s->Execute(QStringLiteral("insert into soak_pad select level from dual connect by level <= %1").arg(o.PadRows));
    s->Execute(QStringLiteral("insert into soak_accounts select level, %1 from dual connect by level <= %2")
                   .arg(kStartBalance).arg(o.Accounts));
    s->Execute(QStringLiteral("create or replace procedure soak_note(p_id number, p_note varchar2) is "
                              "pragma autonomous_transaction; begin insert into soak_log values (p_id, p_note); commit; end;"));
    s->Commit();
}

// What a client saw committed, by id.
struct TSeen {
    std::mutex Mutex;
    std::vector<qint64> Transfers;
    std::vector<qint64> Logs;
};

enum TStep { stOk, stCancelled, stKilled, stFailed };

// One transfer in the session's transaction; a cancelled statement is undone alone, so it runs
// again and the transaction goes on. Returns how it ended; committed set when the commit returned.
// With a log id, an autonomous transaction writes a log row after the first change, inside the
// transfer's open transaction; logged is set when its call returned (its row must stay whatever
// becomes of the transfer).
inline TStep Transfer(engine::TSession &s, qint64 id, int from, int to, int amount, bool rollback, bool &committed,
                      qint64 &longest, int &cancelsHit, int *failure = nullptr, qint64 logId = 0, bool *logged = nullptr)
{
    const QStringList statements = {
        QStringLiteral("update soak_accounts set balance = balance - :a where id = :s"),
        // a statement that runs a while (a scan), as the middle of a transaction, where a cancel
        // that undid more than the statement would break the sum
        QStringLiteral("update soak_accounts set balance = balance + :a where id = :d "
                       "and (select count(*) from soak_pad where n > 0) >= 0"),
        QStringLiteral("insert into soak_transfers values (:i, :s, :d, :a)")};
    const std::vector<QVariantList> binds = {{amount, from}, {amount, to}, {id, from, to, amount}};
    committed = false;
    for (int i = 0; i < statements.size(); ++i) {
        for (int attempt = 0;; ++attempt) {
            QElapsedTimer t;
            t.start();
            try {
                s.Execute(statements[i], binds[size_t(i)]);
                longest = std::max(longest, t.elapsed());
                if (i == 0 && logId != 0) {
                    try {
                        s.Execute(QStringLiteral("begin soak_note(:1, 'inside a transfer'); end;"), {logId});
                        if (logged) {
                            *logged = true;
                        }
                    } catch (const engine::EEngineError &e) {
                        if (e.Code() != 1013) {
                            throw; // a cancel leaves the log row out, the transfer goes on
                        }
                        ++cancelsHit;
                    }
                    longest = std::max(longest, t.elapsed());
                }
                break;
            } catch (const engine::EEngineError &e) {
                longest = std::max(longest, t.elapsed());
                if (e.Code() == 1013 && attempt < 20) {
                    ++cancelsHit;
                    continue; // the statement alone was undone
                }
                if (e.Code() == 28 || e.Code() == 1012) {
                    return stKilled;
                }
                try {
                    s.Rollback();
                } catch (const engine::EEngineError &) {
                }
                if (failure) {
                    *failure = e.Code();
                }
                return e.Code() == 1013 ? stCancelled : stFailed;
            }
        }
    }
    QElapsedTimer t;
    t.start();
    try {
        if (rollback) {
            s.Rollback();
        } else {
            s.Commit();
            committed = true;
        }
    } catch (const engine::EEngineError &e) {
        longest = std::max(longest, t.elapsed());
        if (e.Code() == 28 || e.Code() == 1012) {
            return stKilled;
        }
        if (failure) {
            *failure = e.Code();
        }
        return stFailed;
    }
    longest = std::max(longest, t.elapsed());
    return stOk;
}

// The child's work until it is killed: transfers, each id written to the pipe once its commit
// returned. Never returns.
[[noreturn]] inline void CrashChild(const TSoakOptions &o, int fd, quint32 seed)
{
    alarm(30); // a child that hangs ends anyway
    QRandomGenerator rnd(seed);
    try {
        auto db = engine::TDatabase::OpenFile(o.File);
        auto s = Demo(db);
        for (qint64 n = 0;; ++n) {
            const qint64 id = (qint64(seed) << 24) + n;
            const int from = int(rnd.bounded(o.Accounts)) + 1;
            const int to = from % o.Accounts + 1;
            bool committed = false;
            qint64 longest = 0;
            int hits = 0;
            bool logged = false;
            const qint64 logId = n % 3 == 0 ? id : 0;
            Transfer(*s, id, from, to, int(rnd.bounded(1, 50)), n % 7 == 0, committed, longest, hits, nullptr, logId, &logged);
            if (logged) {
                const qint64 log = -id;
                (void)!::write(fd, &log, sizeof log);
            }
            if (committed) {
                (void)!::write(fd, &id, sizeof id);
            }
        }
    } catch (...) {
    }
    _exit(3);
}

inline bool IntegrityOk(const QString &file, QString *answer)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *answer = QStringLiteral("cannot open");
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    *answer = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                                              : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return *answer == QLatin1String("ok");
}

// Checks the database against what the clients saw; adds to Lost and Faults.
inline void Verify(const TSoakOptions &o, const std::vector<qint64> &transfers, const std::vector<qint64> &logs,
                   TSoakResult &r, const QString &when)
{
    auto db = engine::TDatabase::OpenFile(o.File);
    auto s = Demo(db);
    const QString sum = Scalar(*s, QStringLiteral("select sum(balance) from soak_accounts"));
    if (sum.toLongLong() != qint64(o.Accounts) * kStartBalance) {
        ++r.Lost;
        r.Faults << QStringLiteral("%1: the sum of balances is %2").arg(when, sum);
    }
    const auto ids = [&](const QString &table) {
        std::set<qint64> found;
        auto st = s->Prepare(QStringLiteral("select id from %1").arg(table));
        st->Execute();
        while (st->Next()) {
            found.insert(st->Value(0).toLongLong());
        }
        return found;
    };
    const std::set<qint64> inTransfers = ids(QStringLiteral("soak_transfers"));
    for (qint64 id : transfers) {
        if (!inTransfers.contains(id)) {
            ++r.Lost;
            r.Faults << QStringLiteral("%1: committed transfer %2 missing").arg(when).arg(id);
        }
    }
    const std::set<qint64> inLog = ids(QStringLiteral("soak_log"));
    for (qint64 id : logs) {
        if (!inLog.contains(id)) {
            ++r.Lost;
            r.Faults << QStringLiteral("%1: committed log row %2 missing").arg(when).arg(id);
        }
    }
    s.reset();
    db.reset();
    QString answer;
    if (!IntegrityOk(o.File, &answer)) {
        ++r.Lost;
        r.Faults << QStringLiteral("%1: integrity_check says %2").arg(when, answer.left(200));
    }
}

// Child processes killed with SIGKILL at a random moment; after each the database opens, passes
// its checks and keeps every transfer the child saw committed. No thread of this process may be
// running engine work meanwhile (fork copies only the calling thread).
inline void CrashRounds(const TSoakOptions &o, TSoakResult &r, QRandomGenerator &rnd, std::vector<qint64> &committed,
                        std::vector<qint64> &logs)
{
    for (int round = 0; round < o.CrashRounds; ++round) {
        int fds[2];
        if (::pipe(fds) != 0) {
            r.Faults << QStringLiteral("pipe failed");
            ++r.Lost;
            return;
        }
        const quint32 seed = rnd.generate() & 0xffffff;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            CrashChild(o, fds[1], seed | 1);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(200000 + rnd.bounded(600000)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        qint64 id = 0;
        while (::read(fds[0], &id, sizeof id) == sizeof id) {
            if (id < 0) {
                logs.push_back(-id);
                continue;
            }
            committed.push_back(id);
            ++r.CrashCommits;
        }
        ::close(fds[0]);
        const qint64 lostBefore = r.Lost;
        Verify(o, committed, logs, r, QStringLiteral("after crash %1").arg(round + 1));
        if (r.Lost == lostBefore) {
            ++r.Crashes;
        }
    }
}

inline TSoakResult RunSoak(const TSoakOptions &o)
{
    TSoakResult r;
    QRandomGenerator rnd(o.Seed);
    Prepare(o);
    std::vector<qint64> crashCommitted;
    std::vector<qint64> crashLogs;
    // a crash before the load and after it
    const int before = o.CrashRounds / 2;
    TSoakOptions first = o;
    first.CrashRounds = before;
    CrashRounds(first, r, rnd, crashCommitted, crashLogs);

    auto db = engine::TDatabase::OpenFile(o.File);
    TSeen seen;
    std::atomic<bool> stop{false};
    std::atomic<qint64> commits{0}, rollbacks{0}, cancelsHit{0}, killsHit{0}, logRows{0}, logRowsInside{0}, otherErrors{0},
        longest{0};
    std::mutex codesMutex;
    std::map<int, qint64> codes;
    const auto noteCode = [&](int code) {
        std::lock_guard lock(codesMutex);
        ++codes[code];
    };
    // each worker's current session, for the chaos thread
    struct TSeat {
        std::mutex Mutex;
        engine::TSession *Session = nullptr;
    };
    std::vector<TSeat> seats(size_t(o.Threads));
    std::vector<std::thread> workers;
    std::vector<std::unique_ptr<engine::TSession>> finalSessions(size_t(o.Threads));
    for (int w = 0; w < o.Threads; ++w) {
        workers.emplace_back([&, w] {
            QRandomGenerator wr(o.Seed * 7919u + quint32(w));
            auto s = Demo(db);
            {
                std::lock_guard lock(seats[size_t(w)].Mutex);
                seats[size_t(w)].Session = s.get();
            }
            qint64 n = 0;
            qint64 myLongest = 0;
            while (!stop.load()) {
                const qint64 id = (qint64(w + 1) << 40) + ++n;
                TStep step = stOk;
                if (wr.bounded(10) == 0) {
                    // a log row in an autonomous transaction, outside the transfer's transaction
                    QElapsedTimer t;
                    t.start();
                    try {
                        s->Execute(QStringLiteral("begin soak_note(:1, 'transfer ' || :2); end;"), {id, n});
                        std::lock_guard lock(seen.Mutex);
                        seen.Logs.push_back(id);
                        ++logRows;
                    } catch (const engine::EEngineError &e) {
                        step = e.Code() == 28 || e.Code() == 1012 ? stKilled : e.Code() == 1013 ? stCancelled : stFailed;
                        if (step == stFailed) {
                            ++otherErrors;
                            noteCode(e.Code());
                        }
                        if (step != stKilled) {
                            try {
                                s->Rollback();
                            } catch (const engine::EEngineError &) {
                            }
                        }
                    }
                    myLongest = std::max(myLongest, t.elapsed());
                } else {
                    const int from = int(wr.bounded(o.Accounts)) + 1;
                    int to = int(wr.bounded(o.Accounts)) + 1;
                    if (to == from) {
                        to = from % o.Accounts + 1;
                    }
                    const bool rollback = wr.bounded(8) == 0;
                    bool committed = false;
                    int hits = 0;
                    int failure = 0;
                    bool logged = false;
                    // one transfer in five logs from inside its open transaction
                    const qint64 logId = wr.bounded(5) == 0 ? -id : 0;
                    step = Transfer(*s, id, from, to, int(wr.bounded(1, 100)), rollback, committed, myLongest, hits, &failure,
                                    logId, &logged);
                    cancelsHit += hits;
                    if (logged) {
                        std::lock_guard lock(seen.Mutex);
                        seen.Logs.push_back(logId);
                        ++logRows;
                        ++logRowsInside;
                    }
                    if (committed) {
                        std::lock_guard lock(seen.Mutex);
                        seen.Transfers.push_back(id);
                        ++commits;
                    } else if (step == stOk) {
                        ++rollbacks;
                    } else if (step == stFailed) {
                        ++otherErrors;
                        noteCode(failure);
                    } else if (step == stCancelled) {
                        ++cancelsHit;
                    }
                }
                if (step == stKilled) {
                    ++killsHit;
                    // the client logs on again; the old session object goes
                    auto fresh = Demo(db);
                    {
                        std::lock_guard lock(seats[size_t(w)].Mutex);
                        seats[size_t(w)].Session = fresh.get();
                        s.swap(fresh);
                    }
                }
            }
            {
                std::lock_guard lock(seats[size_t(w)].Mutex);
                seats[size_t(w)].Session = nullptr;
            }
            qint64 seenLongest = longest.load();
            while (myLongest > seenLongest && !longest.compare_exchange_weak(seenLongest, myLongest)) {
            }
            finalSessions[size_t(w)] = std::move(s);
        });
    }
    std::atomic<qint64> cancels{0}, kills{0};
    std::thread chaos([&] {
        QRandomGenerator cr(o.Seed * 104729u);
        auto system = engine::TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + cr.bounded(20)));
            TSeat &seat = seats[size_t(cr.bounded(o.Threads))];
            const bool kill = cr.bounded(6) == 0;
            int sid = 0;
            {
                std::lock_guard lock(seat.Mutex);
                if (seat.Session == nullptr) {
                    continue;
                }
                if (!kill) {
                    seat.Session->Break();
                    ++cancels;
                    continue;
                }
                sid = seat.Session->SessionId();
            }
            try {
                const QString serial = Scalar(*system, QStringLiteral("select serial# from v$session where sid = %1").arg(sid));
                if (!serial.isEmpty()) {
                    system->Execute(QStringLiteral("alter system kill session '%1,%2'").arg(sid).arg(serial));
                    ++kills;
                }
            } catch (const engine::EEngineError &) {
                // gone meanwhile (ORA-00030)
            }
        }
    });
    QElapsedTimer load;
    load.start();
    std::this_thread::sleep_for(std::chrono::seconds(o.Seconds));
    stop = true;
    chaos.join();
    for (std::thread &t : workers) {
        t.join();
    }
    r.LoadSeconds = load.elapsed() / 1000.0;
    r.Commits = commits;
    r.Rollbacks = rollbacks;
    r.Cancels = cancels;
    r.CancelsHit = cancelsHit;
    r.Kills = kills;
    r.KillsHit = killsHit;
    r.LogRows = logRows;
    r.LogRowsInside = logRowsInside;
    r.OtherErrors = otherErrors;
    r.OtherCodes = codes;
    r.LongestCallMs = longest;
    if (r.LongestCallMs > o.WaitLimitMs) {
        ++r.Lost;
        r.Faults << QStringLiteral("a call took %1 ms").arg(r.LongestCallMs);
    }
    // no session is wedged: each writes at once now that the others are idle
    for (auto &s : finalSessions) {
        try {
            try {
                s->Execute(QStringLiteral("lock table soak_accounts in exclusive mode nowait"));
            } catch (const engine::EEngineError &e) {
                if (e.Code() != 28) {
                    throw;
                }
                // killed after its last call: its client logs on again, and that session writes
                s = Demo(db);
                s->Execute(QStringLiteral("lock table soak_accounts in exclusive mode nowait"));
            }
            s->Execute(QStringLiteral("update soak_accounts set balance = balance where id = 1"));
            s->Rollback();
        } catch (const engine::EEngineError &e) {
            ++r.Lost;
            r.Faults << QStringLiteral("session %1 cannot write: ORA-%2").arg(s->SessionId()).arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
    }
    finalSessions.clear();
    db.reset();
    std::vector<qint64> transfers = seen.Transfers;
    transfers.insert(transfers.end(), crashCommitted.begin(), crashCommitted.end());
    std::vector<qint64> logs = seen.Logs;
    logs.insert(logs.end(), crashLogs.begin(), crashLogs.end());
    Verify(o, transfers, logs, r, QStringLiteral("after the load"));
    TSoakOptions second = o;
    second.CrashRounds = o.CrashRounds - before;
    CrashRounds(second, r, rnd, transfers, logs);
    return r;
}

} // namespace soak
