#pragma once

// The live state the dynamic performance views (V$SESSION, V$LOCK, V$SQLAREA, ...) read.
//
// Each session keeps its own figures in a TDynSession, written by the session's own thread and
// read by any session of the database under TDynSession::Mutex. The database keeps the list of
// its sessions, the cache of executed statements and the instance-wide wait events in a
// TDynRegistry. Lock order: registry, then a session. Nothing here ever waits on a running
// statement: a V$ read takes the mutexes for the time of a copy only. Sessions and statements
// keep it through the hooks at the end; the views themselves are in dyn/.

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace engine
{

class TDatabase;
class TSessionImpl;

// One wait event's counters (times in microseconds).
struct TDynEventCounter {
    long long Waits = 0;
    long long Timeouts = 0;
    long long TimeMicro = 0;
    long long MaxMicro = 0;
    // The waits by length (V$EVENT_HISTOGRAM): [0] under 1 ms, [k] from 2^(k-1) ms to under 2^k ms.
    std::array<long long, 33> Buckets{};

    void Add(long long micro, bool timeout = false)
    {
        ++Waits;
        Timeouts += timeout ? 1 : 0;
        TimeMicro += micro;
        MaxMicro = std::max(MaxMicro, micro);
        const long long milli = std::max(0LL, micro) / 1000;
        size_t k = 0;
        while (k + 1 < Buckets.size() && (1LL << k) <= milli) {
            ++k;
        }
        ++Buckets[k];
    }
};

// One of a session's last waits (V$SESSION_WAIT_HISTORY); times in microseconds.
struct TDynPastWait {
    const QString *Event = nullptr; // a key of the session's Events (entries are never removed)
    long long P1 = 0, P2 = 0, P3 = 0;
    long long Micro = 0;
    long long SinceLastMicro = 0; // from the end of the wait before to the start of this one
};

// The statistics of V$STATNAME, in STATISTIC# order.
enum TDynStatistic {
    dsLogonsCumulative,
    dsLogonsCurrent,
    dsOpenedCursorsCumulative,
    dsOpenedCursorsCurrent,
    dsUserCommits,
    dsUserRollbacks,
    dsUserCalls,
    dsRecursiveCalls,
    dsSessionLogicalReads,
    dsCpuUsed,
    dsDbTime,
    dsSessionConnectTime,
    dsSessionPgaMemory,
    dsSessionPgaMemoryMax,
    dsEnqueueRequests,
    dsEnqueueWaits,
    dsRedoSize,
    dsDbBlockGets,
    dsConsistentGets,
    dsPhysicalReads,
    dsDbBlockChanges,
    dsConsistentChanges,
    dsPhysicalWrites,
    dsExecuteCount,
    dsParseCountTotal,
    dsParseCountHard,
    dsSortsMemory,
    dsRowsProcessed,
    dsStatisticCount
};

struct TDynStatName {
    const char *Name;
    int Class;
};
// Name and class of each TDynStatistic.
const TDynStatName &DynStatName(int statistic);

// An object a cursor of the session uses (V$ACCESS).
struct TDynObject {
    QString Owner;
    QString Name;
    QString Type;
};

// An open cursor of a session (V$OPEN_CURSOR).
struct TDynCursor {
    QString SqlId;
    quint32 HashValue = 0;
    QString Text;               // masked, first 60 characters
    long long LastActiveMs = 0; // epoch msecs
    std::vector<TDynObject> Objects;
};

// A lock for figures that every call updates and other sessions' views read, held for a few
// assignments at a time: one atomic exchange when, as nearly always, nobody else holds it
// (a mutex costs two and a call into the C library each way).
class TDynLock {
public:
    void lock() noexcept
    {
        while (FFlag.test_and_set(std::memory_order_acquire)) {
            while (FFlag.test(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    bool try_lock() noexcept { return !FFlag.test_and_set(std::memory_order_acquire); }
    void unlock() noexcept { FFlag.clear(std::memory_order_release); }

private:
    std::atomic_flag FFlag = ATOMIC_FLAG_INIT;
};

// The figures of one session. Fields without a comment are guarded by Mutex.
struct TDynSession {
    mutable TDynLock Mutex; // also guards TSessionImpl::Module, Action and ClientInfo

    int Serial = 1;
    QDateTime LogonTime;
    QString OsUser;
    QString Machine;
    QString Schema;
    QString Program; // empty: the client program; a job session: "oracle@host (J000)"
    QString JobSource;   // a job session: the kind of job it runs ("DBMS_SCHEDULER")
    long long JobId = 0; // and the job's key within that kind (a scheduler job's object id)
    std::atomic<bool> Active{false};      // a call of the session is running
    // ALTER SYSTEM KILL / DISCONNECT SESSION: 28 killed, 3113 disconnected, 0 live. Set by the
    // killing session; V$SESSION shows KILLED until the victim's next call ends it.
    std::atomic<int> Killed{0};
    std::atomic<long long> LastCallMs{0}; // epoch msecs of the last status change
    int CommandCode = 0;
    QString SqlId, PrevSqlId;
    quint32 SqlHash = 0, PrevSqlHash = 0;
    long long SqlExecStartMs = 0, PrevExecStartMs = 0; // epoch msecs

    // Transaction and lock wait. TxOpen and TxSequence change on the session's own thread only,
    // which may therefore read them without the lock.
    bool TxOpen = false;
    long long TxSequence = 0;
    QDateTime TxStart;
    QString TxName;                   // SET TRANSACTION .. NAME
    std::vector<long long> TxObjects; // tables written in the open transaction (TM locks)
    bool Waiting = false;             // waits for another session's transaction
    long long CallWaitMicro = 0;      // lock waits of the running call
    QDateTime WaitStart;

    std::map<QString, TDynEventCounter> Events;
    // The two events every call adds to, found once (map entries stay put and are never removed).
    TDynEventCounter *FromClientEvent = nullptr;
    TDynEventCounter *ToClientEvent = nullptr;
    const QString *FromClientName = nullptr;
    const QString *ToClientName = nullptr;
    // The last waits, a ring: wait n (from 0) is at PastWaits[n % size]; PastWaitCount were made.
    std::array<TDynPastWait, 10> PastWaits{};
    long long PastWaitCount = 0;
    long long LastWaitEndMicro = 0; // epoch microseconds
    void NotePastWait(const QString *event, long long micro, long long endMicro, long long p1 = 0,
                      long long p2 = 0, long long p3 = 0)
    {
        TDynPastWait &w = PastWaits[static_cast<size_t>(PastWaitCount) % PastWaits.size()];
        w.Event = event;
        w.P1 = p1;
        w.P2 = p2;
        w.P3 = p3;
        w.Micro = micro;
        w.SinceLastMicro =
            PastWaitCount == 0 ? 0 : std::max(0LL, endMicro - micro - LastWaitEndMicro);
        LastWaitEndMicro = endMicro;
        ++PastWaitCount;
    }
    long long Stats[dsStatisticCount] = {};
    // DB time and CPU in microseconds: the statistics count hundredths of them, so that calls
    // shorter than a hundredth add up
    long long DbTimeMicro = 0;
    long long CpuMicro = 0;
    // The time model's parts of DB time, in microseconds: each moment of a call goes to the
    // innermost work running then (a parse, a SQL statement, PL/SQL), so SQL that PL/SQL runs
    // counts as SQL and PL/SQL that SQL calls as PL/SQL. Each piece is rounded down as DB time's
    // calls are, so no part outgrows it. Written by the session's own thread only (no lock), read
    // by any.
    std::atomic<long long> ParseMicro{0};
    std::atomic<long long> HardParseMicro{0};
    std::atomic<long long> SqlExecMicro{0};
    std::atomic<long long> PlsqlMicro{0};
    // The session's own thread only: the length of the nested work that ended so far (a call
    // takes from its own length what grew here while it ran), and whether the running parse
    // parsed its text anew.
    long long InnerTicks = 0;
    bool ParseHard = false;
    // The statement whose end of call stored the page-cache counters in Stats last, while the
    // connection has done nothing since: its next execution starts from them unread.
    const void *IoOwner = nullptr;
    std::map<long long, TDynCursor> Cursors; // cursor id -> cursor
    // DBMS_MONITOR: the session's trace was switched on by a trace of its client identifier,
    // service, module and action or of the database; and the figures already added to the
    // aggregations it matched.
    bool MonitorTraced = false;
    std::array<long long, dsStatisticCount> AggregatedStats{};
    long long AggregatedDbTimeMicro = 0;
    long long AggregatedCpuMicro = 0;
};

// A statement of the shared pool (V$SQLAREA).
// What the start of a call changes in a shared-pool entry, counted without the pool's lock: an
// open statement holds its entry's counters, so they stay good however the pool changes.
struct TDynSqlLive {
    std::atomic<long long> Executions{0};
    std::atomic<long long> UsersExecuting{0};
    std::atomic<long long> LastActiveMs{0}; // epoch msecs
};

struct TDynSqlEntry {
    QString Text; // masked
    QByteArray TextUtf8; // Text in UTF-8, made once when the pool takes the entry (for the views)
    QString SqlId;
    quint32 HashValue = 0;
    int CommandType = 0;
    long long ParsingUserId = 0;
    QString ParsingSchema;
    long long ParsingSchemaId = 0;
    QString Module, Action;
    QDateTime FirstLoad, LastLoad;
    long long LoadMs = 0; // FirstLoad as epoch msecs (whole seconds)
    long long LastActiveMs = 0; // epoch msecs
    long long Executions = 0;
    long long ParseCalls = 0;
    long long Fetches = 0;
    long long EndOfFetch = 0;
    long long RowsProcessed = 0;
    long long ElapsedMicro = 0;
    long long CpuMicro = 0;
    long long BufferGets = 0;
    long long DiskReads = 0;
    long long UsersOpening = 0;
    long long UsersExecuting = 0;
    long long ApplicationWaitMicro = 0;
    long long PlsqlMicro = 0;
    // In the pool, Executions, UsersExecuting and LastActiveMs are kept here; SqlArea() copies
    // them into the fields above.
    std::shared_ptr<TDynSqlLive> Live;
    quint64 PoolSeq = 0; // which taking of the text into the pool this entry is
};

// DBMS_MONITOR's switches of a database: SQL traces and statistics aggregations by client
// identifier or by service, module and action, and the SQL trace of every session.
enum TDynMonitorType { dmClientId, dmService, dmServiceModule, dmServiceModuleAction, dmDatabase };

struct TDynMonitorKey {
    TDynMonitorType Type = dmClientId;
    QString Primary; // the client identifier, or the service name in upper case
    QString Module;  // dmServiceModule and dmServiceModuleAction
    QString Action;  // dmServiceModuleAction (empty: sessions without an action)
    bool operator<(const TDynMonitorKey &o) const;
    bool operator==(const TDynMonitorKey &o) const;
    // AGGREGATION_TYPE / TRACE_TYPE of the dictionary views
    QString TypeName() const;
};

struct TDynTraceOptions {
    bool Waits = true;
    bool Binds = false;
    QString PlanStats = QStringLiteral("FIRST_EXEC");
    QString Instance;
};

// The statistics an aggregation sums (V$CLIENT_STATS, V$SERV_MOD_ACT_STATS): those of
// V$SESSTAT and V$SESS_TIME_MODEL the engine counts.
struct TDynAggregatedStat {
    const char *Name;
    int Statistic; // a TDynStatistic, or -1 for DB time and -2 for DB CPU (microseconds)
};
const std::vector<TDynAggregatedStat> &DynAggregatedStats();

struct TDynAggregation {
    TDynMonitorKey Key;
    std::vector<long long> Values; // in the order of DynAggregatedStats()
};

// Column usage (dict/ColumnUsage): what the predicates of hard-parsed statements did with each
// column since the catalogue was last written, and the column groups used together while a
// monitoring window (DBMS_STATS.SEED_COL_USAGE) is open.
struct TDynColumnUse {
    long long Equality = 0, EquiJoin = 0, NonEquiJoin = 0, Range = 0, Like = 0, Null = 0;
    TDynColumnUse &operator+=(const TDynColumnUse &other)
    {
        Equality += other.Equality;
        EquiJoin += other.EquiJoin;
        NonEquiJoin += other.NonEquiJoin;
        Range += other.Range;
        Like += other.Like;
        Null += other.Null;
        return *this;
    }
};
enum TDynGroupUse { dgFilter = 1, dgJoin = 2, dgGroupBy = 4 };
struct TDynColumnUsage {
    std::mutex Mutex;
    std::map<std::pair<long long, QString>, TDynColumnUse> Columns; // (table's object id, column)
    std::map<std::pair<long long, QStringList>, int> Groups;       // columns in table order -> TDynGroupUse
    std::atomic<long long> WindowEndMs{0};                          // epoch msecs; 0: no window
};

// The stored PL/SQL units in the sessions' caches, as the library cache lists them
// (V$DB_OBJECT_CACHE). Each session keeps the units it runs in a cache of its own, driven by its
// own thread; an entry of such a cache holds its unit here from its load until the cache lets it
// go (a TDynUnitHold), and each call of the unit counts here, under a lock of the database's,
// so another session reads the figures without touching a cache that is not its own.
struct TDynUnitFigures {
    long long Loads = 0;        // loads into a session's cache (a changed unit is loaded anew)
    long long Executions = 0;   // calls of the unit's subprograms
    long long Holders = 0;      // cache entries holding it now (LOCKS)
    long long Running = 0;      // calls running now (PINS)
    long long Bytes = 0;        // the source text the newest load keeps (two bytes a character)
    long long LastVersion = -1; // the catalogue's version of the unit at its last load
    long long Reloads = 0;      // loads of a changed version after a first (INVALIDATIONS)
};
class TDynUnitCache
{
public:
    // (owner, name, type): TYPE is PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TYPE or TYPE BODY
    using TKey = std::tuple<QString, QString, QString>;
    void Loaded(const TKey &key, long long bytes, long long version);
    void Released(const TKey &key);
    void Executed(const TKey &key, int runningDelta);
    std::vector<std::pair<TKey, TDynUnitFigures>> Units() const;

private:
    mutable std::mutex FMutex;
    std::map<TKey, TDynUnitFigures> FUnits;
};

// A session cache's entry of a unit: counts a load when told, and lets the unit go when the
// entry goes (evicted, replaced by a newer version, the cache cleared or the session ended).
class TDynUnitHold
{
public:
    TDynUnitHold() = default;
    ~TDynUnitHold();
    TDynUnitHold(const TDynUnitHold &) = delete;
    TDynUnitHold &operator=(const TDynUnitHold &) = delete;
    // The unit's text of the given type was loaded (source: its CREATE text; version: the
    // catalogue's version of the object).
    void Loaded(TSessionImpl &session, const QString &owner, const QString &name,
                const QString &type, const QString &source, long long version);

private:
    std::shared_ptr<TDynUnitCache> FCache;
    std::vector<TDynUnitCache::TKey> FKeys;
};

// One call of a stored unit's subprogram, from its start to the end of the scope.
class TDynUnitRun
{
public:
    TDynUnitRun(TSessionImpl &session, const QString &owner, const QString &name,
                const QString &type);
    ~TDynUnitRun();
    TDynUnitRun(const TDynUnitRun &) = delete;
    TDynUnitRun &operator=(const TDynUnitRun &) = delete;

private:
    std::shared_ptr<TDynUnitCache> FCache;
    TDynUnitCache::TKey FKey;
};

class TDynRegistry
{
public:
    TDynColumnUsage ColumnUsage;
    const std::shared_ptr<TDynUnitCache> UnitCache = std::make_shared<TDynUnitCache>();

    // The sessions: added when the login succeeds, removed when the session ends.
    void AddSession(TSessionImpl *session);
    void RemoveSession(TSessionImpl *session);
    // Calls f(session) for every live session, under the registry lock (sessions cannot end
    // meanwhile). f must not take the registry lock again.
    template <typename F> void ForEachSession(F f) const
    {
        std::lock_guard lock(FMutex);
        for (TSessionImpl *s : FSessions) {
            f(s);
        }
    }
    int SessionCount() const;
    int SessionHighwater() const;
    // The cumulative statistics of the sessions that ended since startup (V$SYSSTAT adds the
    // live sessions' own); the figures of the moment (logons current, PGA memory) are left out.
    std::array<long long, dsStatisticCount> EndedSessionStats() const;
    // Index monitoring (ALTER INDEX .. MONITORING USAGE): whether any index of the database is
    // monitored (counted from the catalogue after each change), and the monitored indexes a
    // statement's plan used since; ALTER INDEX writes that into the catalogue.
    bool IndexMonitoring(sqlite3 *conn);
    void IndexMonitoringChanged() { FMonitoredIndexes = -1; }
    void NoteIndexUsed(long long indexId);
    bool IndexUsed(long long indexId) const;
    void ForgetIndexUse(long long indexId);
    long long NextTransaction() { return ++FTransactions; }
    long long Transactions() const { return FTransactions; }
    long long NextCursor() { return ++FCursors; }
    QDateTime StartupTime() const { return FStartup; }

    // Shared pool: a parse of text (already masked) and the figures of one call.
    struct TSqlAreaRef;
    // ref, when given, is set to the entry of the text.
    void NoteParse(TDynSqlEntry parsed, TSqlAreaRef *ref = nullptr);
    struct TCallFigures {
        bool Execution = false; // an execute call (else a fetch)
        bool EndOfFetch = false;
        bool Opened = false; // a cursor was opened (UsersOpening + 1)
        bool Closed = false; // a cursor was closed (UsersOpening - 1)
        long long Rows = 0;
        long long Fetches = 0;
        long long ElapsedMicro = 0;
        long long CpuMicro = 0;
        long long BufferGets = 0;
        long long DiskReads = 0;
        long long WaitMicro = 0;
        long long NowMs = 0;            // epoch msecs of the call (DynNowMs); 0: read the clock
        long long ClientIdleMicro = -1; // a new call of the client after this idle time
    };
    // Where a statement found its entry last; it stays good while no entry has been removed
    // since (entries of the map do not move), which spares the lookup on every call.
    struct TSqlAreaRef {
        TDynSqlEntry *Entry = nullptr;
        long long Removals = -1;
        std::shared_ptr<TDynSqlLive> Live; // the entry's live counters, once found
    };
    void NoteCall(const QString &sqlId, const TCallFigures &figures, bool executing,
                  TSqlAreaRef *ref = nullptr);
    std::vector<TDynSqlEntry> SqlArea() const;
    // ALTER SYSTEM FLUSH SHARED_POOL: drops the statements no open cursor uses.
    void FlushSqlArea();

    // DBMS_MONITOR. Enabling what is enabled already keeps it as it is (false); disabling what
    // is not enabled changes nothing (false). A change of the traces applies to every session.
    bool EnableTrace(const TDynMonitorKey &key, const TDynTraceOptions &options);
    bool DisableTrace(const TDynMonitorKey &key);
    std::vector<std::pair<TDynMonitorKey, TDynTraceOptions>> Traces() const;
    bool EnableAggregation(const TDynMonitorKey &key);
    bool DisableAggregation(const TDynMonitorKey &key);
    // The enabled aggregations with every live session's figures up to now.
    std::vector<TDynAggregation> Aggregations();
    // Switches the session's SQL trace as the traces say for its client identifier, module and
    // action (after a change of them, and at logon). The session's lock is not held.
    void ApplyMonitor(TSessionImpl &session);
    // Adds the figures the session gathered since the last time to the aggregations it matches
    // now (under the session's lock: before its identifier, module or action change).
    void FoldAggregations(TSessionImpl &session);

    // The system metrics (V$SYSMETRIC): the instance's counters are read at the boundaries of
    // the metric intervals, by the first call that starts after a boundary (or a read of the
    // views), so no thread wakes to sample them. An interval holds the changes of the counters
    // over it; one whose boundary passed without a call is counted as idle.
    struct TMetricInterval {
        long long BeginMs = 0, EndMs = 0; // epoch msecs
        std::array<long long, dsStatisticCount> Stats{};
        long long DbTimeMicro = 0, CpuMicro = 0;
    };
    // Cheap while no boundary has passed. Call it holding neither the registry's lock nor a
    // session's.
    void SampleMetrics(long long nowMs)
    {
        if (nowMs >= FNextMetricMs.load(std::memory_order_relaxed)) {
            SampleMetricsNow(nowMs);
        }
    }
    // The completed intervals of metric group 2 (60 s, the last hour) or 3 (15 s, the last
    // one), oldest first.
    std::vector<TMetricInterval> MetricHistory(int group) const;

    // Instance-wide wait events.
    void AddEvent(const QString &event, long long micro, bool timeout = false);
    std::map<QString, TDynEventCounter> Events() const;

private:
    mutable std::mutex FMutex;
    std::vector<TSessionImpl *> FSessions;
    std::array<long long, dsStatisticCount> FEnded{};
    std::atomic<int> FMonitoredIndexes{-1}; // -1: to be counted
    std::vector<long long> FUsedIndexes;    // under FMutex
    int FHighwater = 0;
    std::atomic<long long> FTransactions{0};
    std::atomic<long long> FCursors{0};
    QDateTime FStartup = QDateTime::currentDateTime();

    mutable TDynLock FSqlMutex;
    // The pool by SQL_ID. Its nodes keep their keys' hashes (the hasher may throw, as far as the
    // map knows): a search or removal compares those, not the keys of a bucket's other nodes
    // hashed again.
    struct TSqlIdHash {
        size_t operator()(const QString &sqlId) const { return qHash(sqlId); }
    };
    using TSqlAreaMap = std::unordered_map<QString, TDynSqlEntry, TSqlIdHash>;
    TSqlAreaMap FSqlArea;
    long long FSqlRemovals = 0; // entries removed from FSqlArea so far
    // The pool's entries in the order the eviction looks at them, oldest first: each with its
    // entry's PoolSeq and its last active time when it joined the queue.
    struct TSqlQueued {
        QString SqlId;
        quint64 Seq = 0;
        long long Uses = 0; // the entry's parses and runs when it joined the queue
    };
    std::deque<TSqlQueued> FSqlQueue;
    quint64 FSqlSeq = 0;
    // The load time of new entries (whole seconds, as the views show it), made once a second.
    QDateTime FLoadTime;
    long long FLoadSecond = -1;
    // The round trips of the clients ("SQL*Net message from client": the idle time before a
    // call; "SQL*Net message to client"), counted by NoteCall under FSqlMutex so that an execute
    // takes one registry lock for both.
    TDynEventCounter FFromClient;
    TDynEventCounter FToClient;

    // DBMS_MONITOR's switches; a leaf lock, taken after the registry's and a session's.
    mutable std::mutex FMonitorMutex;
    std::map<TDynMonitorKey, TDynTraceOptions> FTraces;
    std::map<TDynMonitorKey, std::vector<long long>> FAggregations;
    std::atomic<bool> FAnyAggregation{false};
    void ApplyMonitorLocked(TSessionImpl &session); // the session's lock held
    void FoldLocked(TSessionImpl &session);         // the session's lock and FMonitorMutex held
    // What every session did so far goes to the aggregations enabled until now (FMutex held).
    void FoldEverySessionLocked();

    struct TMetricGroup {
        TMetricGroup(long long sizeMs, size_t keep) : SizeMs(sizeMs), Keep(keep) {}
        long long SizeMs = 0;
        size_t Keep = 0;
        long long BoundaryMs = -1; // the start of the running interval (-1: not read yet)
        TMetricInterval Start;     // the counters at BoundaryMs
        std::deque<TMetricInterval> History;
    };
    void SampleMetricsNow(long long nowMs);
    TMetricInterval MetricCounters() const; // takes the registry's and the sessions' locks
    mutable std::mutex FMetricMutex;
    TMetricGroup FMetricLong{60000, 60};
    TMetricGroup FMetricShort{15000, 1};
    std::atomic<long long> FNextMetricMs{0};
    long long FEndedDbTimeMicro = 0; // of the sessions that ended (under FMutex)
    long long FEndedCpuMicro = 0;

    mutable std::mutex FEventMutex;
    std::map<QString, TDynEventCounter> FEvents;
};

// Epoch milliseconds for the views' time stamps (last call, last active, execution start): the
// kernel's coarse clock, far cheaper than a precise reading and a few milliseconds behind at most.
long long DynNowMs();

// Session hooks.
void DynSessionStarted(TSessionImpl &session); // after a successful login (and the V$ tables registered on its connection)
void DynSessionEnded(TSessionImpl &session);
// Reads the session's own I/O counters into its statistics now, not at the end of its call (on
// the session's thread).
void DynRefreshIo(TSessionImpl &session);
// A statement translated anew: the monitored indexes its SQLite plan reads are used.
void DynNoteIndexUse(TSessionImpl &session, const QStringList &sqliteSql);
void DynSchemaChanged(TSessionImpl &session);
void DynLockWaitStarted(TSessionImpl &session); // the write lock is held by another session
void DynBeginWriteEnded(TSessionImpl &session, bool acquired);
void DynTableWritten(TSessionImpl &session, long long objectId);
void DynTransactionEnded(TSessionImpl &session, bool committed);

// DBMS_APPLICATION_INFO: the session's module, action and client info, set under the lock that
// other sessions' V$SESSION reads take. The values are cut to Oracle's 48, 32 and 64 bytes.
void DynSetModule(TSessionImpl &session, const QString &module, const QString &action);
void DynSetAction(TSessionImpl &session, const QString &action);
void DynSetProgram(TSessionImpl &session, const QString &program);
// A job session: the job it runs for the length of its life (V$SCHEDULER_RUNNING_JOBS).
void DynSetJob(TSessionImpl &session, const QString &source, long long id);
void DynSetClientInfo(TSessionImpl &session, const QString &clientInfo);
void DynSetClientIdentifier(TSessionImpl &session, const QString &clientIdentifier);

// A stretch of work the time model counts apart, from its start to the end of the scope: the
// prepare of a statement (parse time; hard when the text was parsed anew), or a run of PL/SQL
// (a block, a trigger, a function that SQL calls). The time of the work nested in it is left to
// that work. The client's own parse call adds to DB time.
class TDynWork
{
public:
    enum TKind { dwParse, dwPlsql };
    TDynWork(TSessionImpl &session, TKind kind);
    ~TDynWork();
    TDynWork(const TDynWork &) = delete;
    TDynWork &operator=(const TDynWork &) = delete;

private:
    TSessionImpl &FSession;
    TKind FKind;
    long long FStart = 0;
    long long FInnerAtStart = 0;
    bool FHardBefore = false;
};

// The dynamic-view side of one statement: its open cursor, its shared-pool entry and the
// figures of its calls.
class TDynStatement
{
public:
    TDynStatement() = default;
    ~TDynStatement();
    TDynStatement(const TDynStatement &) = delete;
    TDynStatement &operator=(const TDynStatement &) = delete;

    // After a successful prepare. objects: SQLite alias -> owner, name, type of what it reads;
    // hardParse: the text was parsed and translated anew (no cached form served it).
    void Opened(TSessionImpl &session, const QString &sql, int commandCode,
                const std::map<QString, QStringList> *objects, bool hardParse = false);
    // An execute call starts / ends (rows: rows processed by the call).
    void ExecuteStarted(TSessionImpl &session);
    void ExecuteEnded(TSessionImpl &session, long long rows, bool query);
    // A fetch call: before and after one step.
    void FetchStarted(TSessionImpl &session);
    void FetchEnded(TSessionImpl &session, bool row);
    // The cursor was closed before its end.
    void FetchClosed(TSessionImpl &session);
    // A DML statement took the write lock: its target table is locked (TM) until the end of
    // the transaction. objects as for Opened; the target is the first table (alias t1).
    // known, when given, keeps the table's object id for the next statement of the same form
    // (-1 until it is looked up).
    void Written(TSessionImpl &session, const std::map<QString, QStringList> &objects, long long *known = nullptr);

private:
    // Hands the figures of the finished call to the session and to registry (may be null when
    // the database is gone). conn: the connection whose cache counters to read first, or null.
    void Flush(TDynRegistry *registry, sqlite3 *conn, bool endOfFetch);
    // The running execute or fetch call ends: its time goes to the figures above.
    void CallEnded();

    std::shared_ptr<TDynSession> FSession;
    std::weak_ptr<TDatabase> FDatabase;
    sqlite3 *FConn = nullptr; // not owned
    long long FCursor = 0;
    TDynCursor *FCursorEntry = nullptr; // not owned: FSession->Cursors[FCursor], erased by us only
    QString FSqlId;
    int FCommand = 0;
    long long FTarget =
        -1; // object id of the table a DML statement writes (0: none, -1: not looked up)
    quint32 FHash = 0;
    TDynRegistry::TSqlAreaRef FSqlArea; // this statement's shared-pool entry, found once
    long long FWrittenTx = 0;           // the transaction whose TM locks already list FTarget
    bool FFetching = false;
    long long FRows = 0;
    long long FFetches = 0;
    long long FTicks = 0;     // the calls' time since the last hand-over, in steady-clock ticks
    long long FCallStart = 0; // steady clock of the running call, in ticks
    long long FCacheHits = 0; // connection cache counters when the execution started
    long long FCacheMisses = 0;
    long long FFlushes = 0;
    // The time model: the calls' own time (less the nested work's) and the time of the calls
    // the client made itself, since the last hand-over, in ticks; the running call's start.
    long long FOwnTicks = 0;
    long long FOuterTicks = 0;
    long long FInnerAtStart = 0;
    long long FWaitAtStart = 0; // the session's lock waits when the running execute call began
    bool FOuterCall = false;    // the running call is the client's own, not one of PL/SQL's
    // A recursive call: the statement of the client's call it ran in, which the session shows
    // again when this one ends (the client's call goes on).
    struct TDynCallerStatement {
        QString SqlId, PrevSqlId;
        quint32 SqlHash = 0, PrevSqlHash = 0;
        int CommandCode = 0;
        long long SqlExecStartMs = 0, PrevExecStartMs = 0;
    };
    std::optional<TDynCallerStatement> FCaller;
    long long FClientIdleMicro = -1; // the client's idle time before the running call, counted at its end   // ends of call so far (the write and memory counters are read on some)
};

} // namespace engine
