#include "engine/session/DynamicState.h"

#include "engine/storage/Catalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/SqlText.h"
#include "engine/storage/SqliteUtil.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <x86intrin.h>
#define BRENVO_DYN_TSC 1
#endif

namespace engine
{

namespace
{

// Statements kept in the shared pool; the least recently active ones without open cursors go
// first when it is full.
constexpr size_t kDynSqlAreaLimit = 2000;

const TDynStatName kDynStatNames[dsStatisticCount] = {
    {"logons cumulative", 1},
    {"logons current", 1},
    {"opened cursors cumulative", 1},
    {"opened cursors current", 1},
    {"user commits", 1},
    {"user rollbacks", 1},
    {"user calls", 1},
    {"recursive calls", 1},
    {"session logical reads", 1},
    {"CPU used by this session", 1},
    {"DB time", 1},
    {"session connect time", 1},
    {"session pga memory", 1},
    {"session pga memory max", 1},
    {"enqueue requests", 4},
    {"enqueue waits", 4},
    {"redo size", 2},
    {"db block gets", 8},
    {"consistent gets", 8},
    {"physical reads", 8},
    {"db block changes", 8},
    {"consistent changes", 8},
    {"physical writes", 8},
    {"execute count", 64},
    {"parse count (total)", 64},
    {"parse count (hard)", 64},
    {"sorts (memory)", 64},
    {"rows processed", 64},
};

long long DynClockMicro()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifdef BRENVO_DYN_TSC
// Call timings read the processor's time-stamp counter where it runs at a constant rate (an
// invariant TSC): a few nanoseconds, against tens for clock_gettime in a virtual machine, and
// every execution and fetch takes two readings. Its rate is measured once against the steady
// clock; 0 when there is no such counter.
double DynTscTicksPerMicro()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0x80000000, &a, &b, &c, &d) == 0 || a < 0x80000007) {
        return 0;
    }
    __get_cpuid(0x80000007, &a, &b, &c, &d);
    if ((d & (1u << 8)) == 0) {
        return 0;
    }
    const long long t0 = DynClockMicro();
    const unsigned long long c0 = __rdtsc();
    long long t1 = t0;
    while (t1 - t0 < 1000) {
        t1 = DynClockMicro();
    }
    const double rate = double(__rdtsc() - c0) / double(t1 - t0);
    return rate >= 1.0 ? rate : 0;
}
#endif

// A steady clock for the length of calls (only differences count), in ticks: the time-stamp
// counter's own where it runs at a constant rate, else microseconds. A fetch reads it twice for
// every row, so the reading stays a bare counter read; the ticks become microseconds once, when a
// call's figures are handed over (DynTicksMicro).
double DynTickRate()
{
#ifdef BRENVO_DYN_TSC
    static const double rate = DynTscTicksPerMicro();
    return rate;
#else
    return 0;
#endif
}

inline long long DynSteadyTicks()
{
#ifdef BRENVO_DYN_TSC
    static const bool tsc = DynTickRate() > 0;
    if (tsc) {
        return static_cast<long long>(__rdtsc());
    }
#endif
    return DynClockMicro();
}

long long DynTicksMicro(long long ticks)
{
    const double rate = DynTickRate();
    return rate > 0 ? static_cast<long long>(double(ticks) / rate) : ticks;
}

// The command codes of a PL/SQL block and of CALL (V$SESSION.COMMAND).
constexpr int kDynPlsqlExecute = 47;
constexpr int kDynCallMethod = 170;

// The call running on the session is the client's own, not one that PL/SQL (a block, a trigger,
// a function in SQL) makes on its behalf: a recursive call.
bool DynOuterCall(const TSessionImpl &s)
{
    return s.CallState->Depth <= 1;
}

// Adds a length in ticks to a time model figure that only the session's own thread writes.
void DynAddTicks(std::atomic<long long> &figure, long long ticks)
{
    figure.store(figure.load(std::memory_order_relaxed) + DynTicksMicro(ticks), std::memory_order_relaxed);
}

// A call or piece of work that began at start with the session's nested work at innerAtStart
// ended now: its length, its own time (less what nested work took) in own, and the nested work
// of the caller grows by its whole length.
long long DynWorkEnded(TDynSession &d, long long start, long long innerAtStart, long long &own)
{
    const long long length = std::max(0LL, DynSteadyTicks() - start);
    own = std::max(0LL, length - (d.InnerTicks - innerAtStart));
    d.InnerTicks = innerAtStart + length;
    return length;
}

long long DynDbStatus(sqlite3 *db, int op)
{
    int current = 0;
    int highwater = 0;
    sqlite3_db_status(db, op, &current, &highwater, 0);
    return current;
}

// The connection's page-cache counters, read on the owner thread.
struct TDynIoCounters {
    long long Hits = 0;
    long long Misses = 0;
    long long Writes = 0;
    long long Memory = 0;
};

// Reads take a call into SQLite each: the reads (which every statement's figures need) always,
// the writes and the cache memory (session totals only) when full.
TDynIoCounters DynReadIo(sqlite3 *conn, bool full)
{
    TDynIoCounters io;
    io.Hits = DynDbStatus(conn, SQLITE_DBSTATUS_CACHE_HIT);
    io.Misses = DynDbStatus(conn, SQLITE_DBSTATUS_CACHE_MISS);
    if (full) {
        io.Writes = DynDbStatus(conn, SQLITE_DBSTATUS_CACHE_WRITE);
        io.Memory = DynDbStatus(conn, SQLITE_DBSTATUS_CACHE_USED) + 2 * 1024 * 1024;
    }
    return io;
}

// The counters as the session's I/O statistics (under the session's mutex).
void DynStoreIo(TDynSession &d, const TDynIoCounters &io, bool full)
{
    long long *st = d.Stats;
    const long long writes = full ? io.Writes : st[dsDbBlockGets];
    st[dsConsistentGets] = io.Hits + io.Misses;
    st[dsSessionLogicalReads] = io.Hits + io.Misses + writes;
    st[dsPhysicalReads] = io.Misses;
    if (full) {
        st[dsDbBlockGets] = writes;
        st[dsDbBlockChanges] = writes;
        st[dsPhysicalWrites] = writes;
        st[dsRedoSize] = writes * 4096;
        st[dsSessionPgaMemory] = io.Memory;
        st[dsSessionPgaMemoryMax] = std::max(st[dsSessionPgaMemoryMax], io.Memory);
    }
}

// How often a statement run over and over reads the session's write and memory counters; they
// are read at the first end of call of every statement and at every commit or rollback too.
constexpr long long kDynFullIoEvery = 32;

// A wait of the session that has just ended, with its parameters (P1 .. P3 of the wait views).
void DynAddEvent(TSessionImpl &s, const QString &event, long long micro, bool timeout,
                 long long p1 = 0, long long p2 = 0, long long p3 = 0)
{
    const long long endMicro = QDateTime::currentMSecsSinceEpoch() * 1000;
    {
        std::lock_guard lock(s.Dyn->Mutex);
        const auto it = s.Dyn->Events.try_emplace(event).first;
        it->second.Add(micro, timeout);
        s.Dyn->NotePastWait(&it->first, micro, endMicro, p1, p2, p3);
    }
    s.Db->Dyn.AddEvent(event, micro, timeout);
}

QString DynCut(const QString &text, int bytes)
{
    QString out = text;
    while (out.toUtf8().size() > bytes) {
        out.chop(1);
    }
    return out;
}

} // namespace

long long DynNowMs()
{
#ifdef CLOCK_REALTIME_COARSE
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0) {
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
#endif
    return QDateTime::currentMSecsSinceEpoch();
}

const TDynStatName &DynStatName(int statistic)
{
    return kDynStatNames[std::clamp(statistic, 0, int(dsStatisticCount) - 1)];
}

// ---------------------------------------------------------------------------------------------
// TDynRegistry

void TDynRegistry::AddSession(TSessionImpl *session)
{
    std::lock_guard lock(FMutex);
    FSessions.push_back(session);
    FHighwater = std::max(FHighwater, int(FSessions.size()));
}

void TDynRegistry::RemoveSession(TSessionImpl *session)
{
    std::lock_guard lock(FMutex);
    const auto found = std::find(FSessions.begin(), FSessions.end(), session);
    if (found == FSessions.end()) {
        return; // a killed session is removed when the kill is reported, and again when it ends
    }
    FSessions.erase(found);
    if (session->Dyn) {
        std::lock_guard statsLock(session->Dyn->Mutex);
        if (FAnyAggregation.load()) {
            std::lock_guard monitor(FMonitorMutex);
            FoldLocked(*session);
        }
        for (int i = 0; i < dsStatisticCount; ++i) {
            switch (i) {
            case dsLogonsCurrent:
            case dsOpenedCursorsCurrent:
            case dsSessionPgaMemory:
            case dsSessionPgaMemoryMax:
                break;
            default:
                FEnded[size_t(i)] += session->Dyn->Stats[i];
            }
        }
        FEndedDbTimeMicro += session->Dyn->DbTimeMicro;
        FEndedCpuMicro += session->Dyn->CpuMicro;
    }
}

std::array<long long, dsStatisticCount> TDynRegistry::EndedSessionStats() const
{
    std::lock_guard lock(FMutex);
    return FEnded;
}

bool TDynRegistry::IndexMonitoring(sqlite3 *conn)
{
    int monitored = FMonitoredIndexes.load();
    if (monitored < 0) {
        try {
            monitored = SqlScalar(conn, QStringLiteral("SELECT count(*) FROM brv_index_usage WHERE monitoring = 'YES'")).toInt();
        } catch (const EEngineError &) {
            monitored = 0; // a catalogue without the table watches no index
        }
        FMonitoredIndexes = monitored;
    }
    return monitored > 0;
}

void TDynRegistry::NoteIndexUsed(long long indexId)
{
    std::lock_guard lock(FMutex);
    if (std::find(FUsedIndexes.begin(), FUsedIndexes.end(), indexId) == FUsedIndexes.end()) {
        FUsedIndexes.push_back(indexId);
    }
}

bool TDynRegistry::IndexUsed(long long indexId) const
{
    std::lock_guard lock(FMutex);
    return std::find(FUsedIndexes.begin(), FUsedIndexes.end(), indexId) != FUsedIndexes.end();
}

void TDynRegistry::ForgetIndexUse(long long indexId)
{
    std::lock_guard lock(FMutex);
    FUsedIndexes.erase(std::remove(FUsedIndexes.begin(), FUsedIndexes.end(), indexId), FUsedIndexes.end());
}

void DynNoteIndexUse(TSessionImpl &s, const QStringList &sqliteSql)
{
    if (s.Db == nullptr || s.Conn == nullptr || !s.Db->Dyn.IndexMonitoring(s.Conn)) {
        return;
    }
    static const QRegularExpression usingIndex(QStringLiteral("USING (?:COVERING )?INDEX (\\S+)"));
    for (const QString &sql : sqliteSql) {
        QStringList indexes;
        {
            sqlite3_stmt *plan = nullptr;
            const QByteArray utf8 = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
            if (sqlite3_prepare_v2(s.Conn, utf8.constData(), int(utf8.size()), &plan, nullptr) != SQLITE_OK) {
                sqlite3_finalize(plan);
                continue; // not a statement SQLite plans
            }
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const QString detail = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
                const QRegularExpressionMatch m = usingIndex.match(detail);
                if (m.hasMatch()) {
                    indexes << m.captured(1);
                }
            }
            sqlite3_finalize(plan);
        }
        for (const QString &index : indexes) {
            TSqlStmt find(s.Conn, QStringLiteral("SELECT id FROM brv_index_usage WHERE sqlite_name = ? AND monitoring = 'YES'"));
            find.Bind(1, index);
            while (find.Step()) {
                s.Db->Dyn.NoteIndexUsed(find.Int(0));
            }
        }
    }
}

void DynRefreshIo(TSessionImpl &s)
{
    if (s.Conn == nullptr || !s.Dyn) {
        return;
    }
    const TDynIoCounters io = DynReadIo(s.Conn, false);
    std::lock_guard lock(s.Dyn->Mutex);
    DynStoreIo(*s.Dyn, io, false);
}

int TDynRegistry::SessionCount() const
{
    std::lock_guard lock(FMutex);
    return int(FSessions.size());
}

int TDynRegistry::SessionHighwater() const
{
    std::lock_guard lock(FMutex);
    return FHighwater;
}

void TDynRegistry::FlushSqlArea()
{
    std::lock_guard lock(FSqlMutex);
    for (auto i = FSqlArea.begin(); i != FSqlArea.end();) {
        if (i->second.UsersOpening <= 0 && i->second.Live->UsersExecuting.load(std::memory_order_relaxed) <= 0) {
            i = FSqlArea.erase(i);
        } else {
            ++i;
        }
    }
    FSqlQueue.erase(std::remove_if(FSqlQueue.begin(), FSqlQueue.end(),
                                   [&](const TSqlQueued &q) {
                                       const auto i = FSqlArea.find(q.SqlId);
                                       return i == FSqlArea.end() || i->second.PoolSeq != q.Seq;
                                   }),
                    FSqlQueue.end());
    ++FSqlRemovals;
}

namespace
{

// The parses and runs of a shared-pool entry so far.
long long SqlUses(const TDynSqlEntry &entry)
{
    return entry.ParseCalls + entry.Live->Executions.load(std::memory_order_relaxed);
}

} // namespace

void TDynRegistry::NoteParse(TDynSqlEntry parsed, TSqlAreaRef *ref)
{
    const long long nowMs = DynNowMs();
    std::lock_guard lock(FSqlMutex);
    const auto found = [&](TDynSqlEntry &entry) {
        if (ref != nullptr) {
            ref->Entry = &entry;
            ref->Removals = FSqlRemovals;
            ref->Live = entry.Live;
        }
    };
    auto it = FSqlArea.find(parsed.SqlId);
    if (it != FSqlArea.end()) {
        ++it->second.ParseCalls;
        it->second.Live->LastActiveMs.store(nowMs, std::memory_order_relaxed);
        found(it->second);
        return;
    }
    if (FSqlArea.size() >= kDynSqlAreaLimit) {
        // The least recently active eighth without open cursors goes at once: a script of
        // statements that differ in their literals adds a new one on every parse, and a search
        // of the whole pool for each would cost more than the statement. The queue is looked at
        // from its oldest end as a clock: an entry used since it joined the queue (parsed or run
        // again; the run that follows its first parse does not count), or with open cursors,
        // joins it again at the back; one that was not goes. Two rounds at most, so that entries
        // used a while ago go too when too few are idle since they were queued. Uses are counted,
        // not timed: a clock's millisecond would take a statement whose run ends a millisecond
        // after its parse for one used again.
        const size_t drop = std::max<size_t>(1, kDynSqlAreaLimit / 8);
        size_t dropped = 0;
        for (size_t budget = 2 * FSqlQueue.size(); dropped < drop && budget > 0 && !FSqlQueue.empty(); --budget) {
            TSqlQueued q = std::move(FSqlQueue.front());
            FSqlQueue.pop_front();
            const auto i = FSqlArea.find(q.SqlId);
            if (i == FSqlArea.end() || i->second.PoolSeq != q.Seq) {
                continue;
            }
            const long long uses = SqlUses(i->second);
            if (i->second.UsersOpening > 0 || uses != q.Uses) {
                q.Uses = uses;
                FSqlQueue.push_back(std::move(q));
                continue;
            }
            FSqlArea.erase(i);
            ++dropped;
        }
        if (dropped > 0) {
            ++FSqlRemovals;
        }
    }
    TDynSqlEntry &entry = parsed;
    if (nowMs / 1000 != FLoadSecond) {
        FLoadSecond = nowMs / 1000;
        FLoadTime = QDateTime::fromMSecsSinceEpoch(FLoadSecond * 1000);
    }
    entry.FirstLoad = entry.LastLoad = FLoadTime;
    entry.LoadMs = FLoadSecond * 1000;
    entry.Live = std::make_shared<TDynSqlLive>();
    entry.Live->LastActiveMs.store(nowMs, std::memory_order_relaxed);
    entry.ParseCalls = 1;
    if (entry.TextUtf8.isEmpty()) {
        entry.TextUtf8 = entry.Text.toUtf8();
    }
    const QString key = entry.SqlId;
    entry.PoolSeq = ++FSqlSeq;
    FSqlQueue.push_back(TSqlQueued{key, entry.PoolSeq, SqlUses(entry) + 1});
    found(FSqlArea.emplace(key, std::move(entry)).first->second);
}

// A call of the entry's statement ended: one user fewer executing it (never below 0).
static void DynCallEnded(TDynSqlLive &live)
{
    long long users = live.UsersExecuting.load(std::memory_order_relaxed);
    while (users > 0 && !live.UsersExecuting.compare_exchange_weak(users, users - 1, std::memory_order_relaxed)) {
    }
}

void TDynRegistry::NoteCall(const QString &sqlId, const TCallFigures &f, bool executing,
                            TSqlAreaRef *ref)
{
    const long long nowMs = f.NowMs != 0 ? f.NowMs : DynNowMs();
    std::lock_guard lock(FSqlMutex);
    if (f.ClientIdleMicro >= 0) {
        FFromClient.Add(f.ClientIdleMicro);
        FToClient.Add(1);
    }
    TDynSqlEntry *entry = ref != nullptr && ref->Removals == FSqlRemovals ? ref->Entry : nullptr;
    if (entry == nullptr) {
        auto it = FSqlArea.find(sqlId);
        if (it == FSqlArea.end()) {
            return;
        }
        entry = &it->second;
        if (ref != nullptr) {
            ref->Entry = entry;
            ref->Removals = FSqlRemovals;
            ref->Live = entry->Live;
        }
    }
    TDynSqlEntry &e = *entry;
    TDynSqlLive &live = *e.Live;
    live.LastActiveMs.store(nowMs, std::memory_order_relaxed);
    if (f.Execution) {
        live.Executions.fetch_add(1, std::memory_order_relaxed);
    }
    if (f.Opened) {
        ++e.UsersOpening;
    }
    if (f.Closed) {
        e.UsersOpening = std::max(0LL, e.UsersOpening - 1);
    }
    if (executing) {
        live.UsersExecuting.fetch_add(1, std::memory_order_relaxed);
    } else if (!f.Execution && !f.Opened && !f.Closed) {
        DynCallEnded(live);
    }
    e.EndOfFetch += f.EndOfFetch ? 1 : 0;
    e.RowsProcessed += f.Rows;
    e.Fetches += f.Fetches;
    e.ElapsedMicro += f.ElapsedMicro;
    e.CpuMicro += f.CpuMicro;
    e.BufferGets += f.BufferGets;
    e.DiskReads += f.DiskReads;
    e.ApplicationWaitMicro += f.WaitMicro;
}

std::vector<TDynSqlEntry> TDynRegistry::SqlArea() const
{
    std::lock_guard lock(FSqlMutex);
    std::vector<TDynSqlEntry> out;
    out.reserve(FSqlArea.size());
    for (const auto &[id, entry] : FSqlArea) {
        out.push_back(entry);
        TDynSqlEntry &copy = out.back();
        copy.Executions = entry.Live->Executions.load(std::memory_order_relaxed);
        copy.UsersExecuting = entry.Live->UsersExecuting.load(std::memory_order_relaxed);
        copy.LastActiveMs = entry.Live->LastActiveMs.load(std::memory_order_relaxed);
        copy.Live.reset();
    }
    return out;
}

void TDynRegistry::AddEvent(const QString &event, long long micro, bool timeout)
{
    std::lock_guard lock(FEventMutex);
    FEvents[event].Add(micro, timeout);
}

std::map<QString, TDynEventCounter> TDynRegistry::Events() const
{
    std::map<QString, TDynEventCounter> events;
    {
        std::lock_guard lock(FEventMutex);
        events = FEvents;
    }
    std::lock_guard lock(FSqlMutex);
    if (FFromClient.Waits > 0) {
        events[QStringLiteral("SQL*Net message from client")] = FFromClient;
        events[QStringLiteral("SQL*Net message to client")] = FToClient;
    }
    return events;
}

// ---------------------------------------------------------------------------------------------
// System metrics

TDynRegistry::TMetricInterval TDynRegistry::MetricCounters() const
{
    TMetricInterval c;
    std::lock_guard lock(FMutex);
    for (size_t i = 0; i < c.Stats.size(); ++i) {
        c.Stats[i] = FEnded[i];
    }
    c.DbTimeMicro = FEndedDbTimeMicro;
    c.CpuMicro = FEndedCpuMicro;
    for (TSessionImpl *s : FSessions) {
        std::lock_guard sessionLock(s->Dyn->Mutex);
        for (size_t i = 0; i < c.Stats.size(); ++i) {
            c.Stats[i] += s->Dyn->Stats[i];
        }
        c.DbTimeMicro += s->Dyn->DbTimeMicro;
        c.CpuMicro += s->Dyn->CpuMicro;
    }
    return c;
}

void TDynRegistry::SampleMetricsNow(long long nowMs)
{
    std::lock_guard lock(FMetricMutex);
    if (nowMs < FNextMetricMs.load()) {
        return; // another call took this reading
    }
    const TMetricInterval now = MetricCounters();
    for (TMetricGroup *g : {&FMetricLong, &FMetricShort}) {
        const long long boundary = nowMs / g->SizeMs * g->SizeMs;
        if (g->BoundaryMs < 0) {
            // the first reading comes before any work of the database's sessions
            g->BoundaryMs = boundary;
            g->Start = now;
            continue;
        }
        if (boundary <= g->BoundaryMs) {
            continue;
        }
        // what changed since the last reading was done by calls that started in the interval
        // that reading opened; the intervals after it until now had no call start
        TMetricInterval first;
        first.BeginMs = g->BoundaryMs;
        first.EndMs = g->BoundaryMs + g->SizeMs;
        for (size_t i = 0; i < first.Stats.size(); ++i) {
            first.Stats[i] = std::max(0LL, now.Stats[i] - g->Start.Stats[i]);
        }
        first.DbTimeMicro = std::max(0LL, now.DbTimeMicro - g->Start.DbTimeMicro);
        first.CpuMicro = std::max(0LL, now.CpuMicro - g->Start.CpuMicro);
        g->History.push_back(first);
        const long long idleFrom = std::max(first.EndMs, boundary - static_cast<long long>(g->Keep) * g->SizeMs);
        for (long long b = idleFrom; b < boundary; b += g->SizeMs) {
            TMetricInterval idle;
            idle.BeginMs = b;
            idle.EndMs = b + g->SizeMs;
            g->History.push_back(idle);
        }
        while (g->History.size() > g->Keep) {
            g->History.pop_front();
        }
        g->BoundaryMs = boundary;
        g->Start = now;
    }
    FNextMetricMs.store(std::min(FMetricLong.BoundaryMs + FMetricLong.SizeMs,
                                 FMetricShort.BoundaryMs + FMetricShort.SizeMs));
}

std::vector<TDynRegistry::TMetricInterval> TDynRegistry::MetricHistory(int group) const
{
    std::lock_guard lock(FMetricMutex);
    const TMetricGroup &g = group == 2 ? FMetricLong : FMetricShort;
    return {g.History.begin(), g.History.end()};
}

// ---------------------------------------------------------------------------------------------
// DBMS_MONITOR

bool TDynMonitorKey::operator<(const TDynMonitorKey &o) const
{
    if (Type != o.Type) {
        return Type < o.Type;
    }
    if (Primary != o.Primary) {
        return Primary < o.Primary;
    }
    return Module != o.Module ? Module < o.Module : Action < o.Action;
}

bool TDynMonitorKey::operator==(const TDynMonitorKey &o) const
{
    return Type == o.Type && Primary == o.Primary && Module == o.Module && Action == o.Action;
}

QString TDynMonitorKey::TypeName() const
{
    switch (Type) {
    case dmClientId:
        return QStringLiteral("CLIENT_ID");
    case dmService:
        return QStringLiteral("SERVICE");
    case dmServiceModule:
        return QStringLiteral("SERVICE_MODULE");
    case dmServiceModuleAction:
        return QStringLiteral("SERVICE_MODULE_ACTION");
    case dmDatabase:
        break;
    }
    return QStringLiteral("DATABASE");
}

const std::vector<TDynAggregatedStat> &DynAggregatedStats()
{
    static const std::vector<TDynAggregatedStat> stats = {
        {"user calls", dsUserCalls},
        {"DB time", -1},
        {"DB CPU", -2},
        {"parse count (total)", dsParseCountTotal},
        {"execute count", dsExecuteCount},
        {"sql execute elapsed time", -1},
        {"opened cursors cumulative", dsOpenedCursorsCumulative},
        {"session logical reads", dsSessionLogicalReads},
        {"physical reads", dsPhysicalReads},
        {"physical writes", dsPhysicalWrites},
        {"redo size", dsRedoSize},
        {"user commits", dsUserCommits},
        {"user rollbacks", dsUserRollbacks},
        {"db block changes", dsDbBlockChanges},
    };
    return stats;
}

namespace
{

// Every session runs under the one service SYS$USERS.
bool DynMonitorMatches(const TDynMonitorKey &k, const TSessionImpl &s)
{
    switch (k.Type) {
    case dmDatabase:
        return true;
    case dmClientId:
        return !s.ClientIdentifier.isEmpty() && s.ClientIdentifier == k.Primary;
    case dmService:
        return k.Primary == QLatin1String("SYS$USERS");
    case dmServiceModule:
        return k.Primary == QLatin1String("SYS$USERS") && s.Module == k.Module;
    case dmServiceModuleAction:
        return k.Primary == QLatin1String("SYS$USERS") && s.Module == k.Module && s.Action == k.Action;
    }
    return false;
}

} // namespace

void TDynRegistry::ApplyMonitorLocked(TSessionImpl &s)
{
    bool on = false;
    {
        std::lock_guard monitor(FMonitorMutex);
        for (const auto &entry : FTraces) {
            if (DynMonitorMatches(entry.first, s)) {
                on = true;
                break;
            }
        }
    }
    TDynSession &d = *s.Dyn;
    if (on && !d.MonitorTraced) {
        d.MonitorTraced = true;
        s.Trace.Request(true);
    } else if (!on && d.MonitorTraced) {
        d.MonitorTraced = false;
        s.Trace.Request(false);
    }
}

void TDynRegistry::ApplyMonitor(TSessionImpl &s)
{
    std::lock_guard lock(s.Dyn->Mutex);
    ApplyMonitorLocked(s);
}

bool TDynRegistry::EnableTrace(const TDynMonitorKey &key, const TDynTraceOptions &options)
{
    bool added = false;
    {
        std::lock_guard monitor(FMonitorMutex);
        added = FTraces.emplace(key, options).second;
    }
    ForEachSession([this](TSessionImpl *s) {
        std::lock_guard lock(s->Dyn->Mutex);
        ApplyMonitorLocked(*s);
    });
    return added;
}

bool TDynRegistry::DisableTrace(const TDynMonitorKey &key)
{
    bool removed = false;
    {
        std::lock_guard monitor(FMonitorMutex);
        removed = FTraces.erase(key) > 0;
    }
    ForEachSession([this](TSessionImpl *s) {
        std::lock_guard lock(s->Dyn->Mutex);
        ApplyMonitorLocked(*s);
    });
    return removed;
}

std::vector<std::pair<TDynMonitorKey, TDynTraceOptions>> TDynRegistry::Traces() const
{
    std::lock_guard monitor(FMonitorMutex);
    return {FTraces.begin(), FTraces.end()};
}

void TDynRegistry::FoldLocked(TSessionImpl &s)
{
    TDynSession &d = *s.Dyn;
    const std::vector<TDynAggregatedStat> &stats = DynAggregatedStats();
    std::vector<std::vector<long long> *> targets;
    for (auto &entry : FAggregations) {
        if (DynMonitorMatches(entry.first, s)) {
            targets.push_back(&entry.second);
        }
    }
    if (!targets.empty()) {
        for (size_t i = 0; i < stats.size(); ++i) {
            long long delta = 0;
            switch (stats[i].Statistic) {
            case -1:
                delta = d.DbTimeMicro - d.AggregatedDbTimeMicro;
                break;
            case -2:
                delta = d.CpuMicro - d.AggregatedCpuMicro;
                break;
            default:
                delta = d.Stats[stats[i].Statistic] - d.AggregatedStats[size_t(stats[i].Statistic)];
            }
            for (std::vector<long long> *values : targets) {
                (*values)[i] += std::max(0LL, delta);
            }
        }
    }
    std::copy(std::begin(d.Stats), std::end(d.Stats), d.AggregatedStats.begin());
    d.AggregatedDbTimeMicro = d.DbTimeMicro;
    d.AggregatedCpuMicro = d.CpuMicro;
}

void TDynRegistry::FoldAggregations(TSessionImpl &s)
{
    if (!FAnyAggregation.load(std::memory_order_relaxed)) {
        return; // enabling an aggregation starts every session's figures afresh
    }
    std::lock_guard monitor(FMonitorMutex);
    FoldLocked(s);
}

void TDynRegistry::FoldEverySessionLocked()
{
    for (TSessionImpl *s : FSessions) {
        std::lock_guard sessionLock(s->Dyn->Mutex);
        std::lock_guard monitor(FMonitorMutex);
        FoldLocked(*s);
    }
}

bool TDynRegistry::EnableAggregation(const TDynMonitorKey &key)
{
    std::lock_guard lock(FMutex);
    FoldEverySessionLocked();
    std::lock_guard monitor(FMonitorMutex);
    const bool added =
        FAggregations.emplace(key, std::vector<long long>(DynAggregatedStats().size(), 0)).second;
    FAnyAggregation.store(true);
    return added;
}

bool TDynRegistry::DisableAggregation(const TDynMonitorKey &key)
{
    std::lock_guard lock(FMutex);
    FoldEverySessionLocked();
    std::lock_guard monitor(FMonitorMutex);
    const bool removed = FAggregations.erase(key) > 0;
    FAnyAggregation.store(!FAggregations.empty());
    return removed;
}

std::vector<TDynAggregation> TDynRegistry::Aggregations()
{
    std::lock_guard lock(FMutex);
    std::vector<TDynAggregation> out;
    if (FAnyAggregation.load()) {
        for (TSessionImpl *s : FSessions) {
            std::lock_guard sessionLock(s->Dyn->Mutex);
            std::lock_guard monitor(FMonitorMutex);
            FoldLocked(*s);
        }
    }
    std::lock_guard monitor(FMonitorMutex);
    for (const auto &entry : FAggregations) {
        out.push_back({entry.first, entry.second});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Session hooks

void DynSessionStarted(TSessionImpl &s)
{
    s.Db->Dyn.SampleMetrics(DynNowMs());
    TDynSession &d = *s.Dyn;
    {
        std::lock_guard lock(d.Mutex);
        d.LogonTime = QDateTime::currentDateTime();
        d.Serial = int((quint32(s.Sid) * 2654435761u >> 16) % 60000) + 1;
        d.OsUser = qEnvironmentVariable("USER", QStringLiteral("brenvo"));
        d.Machine = QSysInfo::machineHostName();
        d.Schema = s.Schema;
        d.Stats[dsLogonsCumulative] = 1;
        d.Stats[dsLogonsCurrent] = 1;
        d.LastCallMs = DynNowMs();
    }
    s.Db->Dyn.AddSession(&s);
    // a trace of the database, or of what the session is, traces it from its first call
    s.Db->Dyn.ApplyMonitor(s);
}

void DynSessionEnded(TSessionImpl &s)
{
    if (s.Db != nullptr) {
        s.Db->Dyn.RemoveSession(&s);
    }
}

void DynSchemaChanged(TSessionImpl &s)
{
    std::lock_guard lock(s.Dyn->Mutex);
    s.Dyn->Schema = s.Schema;
}

void DynLockWaitStarted(TSessionImpl &s)
{
    std::lock_guard lock(s.Dyn->Mutex);
    if (!s.Dyn->Waiting) {
        s.Dyn->Waiting = true;
        s.Dyn->WaitStart = QDateTime::currentDateTime();
        ++s.Dyn->Stats[dsEnqueueWaits];
    }
}

void DynBeginWriteEnded(TSessionImpl &s, bool acquired)
{
    long long waited = -1;
    {
        std::lock_guard lock(s.Dyn->Mutex);
        TDynSession &d = *s.Dyn;
        if (d.Waiting) {
            waited = d.WaitStart.msecsTo(QDateTime::currentDateTime()) * 1000;
            d.CallWaitMicro += waited;
            d.Waiting = false;
        }
        ++d.Stats[dsEnqueueRequests];
        if (acquired) {
            d.TxOpen = true;
            d.TxSequence = s.Db->Dyn.NextTransaction();
            d.TxStart = QDateTime::currentDateTime();
            d.TxName = s.TxnName;
            d.TxObjects.clear();
        }
    }
    if (waited >= 0) {
        // P1: TX in exclusive mode ('T' 'X' 6); which transaction it waited for is not kept
        DynAddEvent(s, QStringLiteral("enq: TX - row lock contention"), waited, !acquired,
                    1415053318);
    }
}

void DynTableWritten(TSessionImpl &s, long long objectId)
{
    std::lock_guard lock(s.Dyn->Mutex);
    std::vector<long long> &objects = s.Dyn->TxObjects;
    if (std::find(objects.begin(), objects.end(), objectId) == objects.end()) {
        objects.push_back(objectId);
    }
}

void DynTransactionEnded(TSessionImpl &s, bool committed)
{
    const TDynIoCounters io = s.Conn != nullptr ? DynReadIo(s.Conn, true) : TDynIoCounters();
    {
        std::lock_guard lock(s.Dyn->Mutex);
        if (s.Conn != nullptr) {
            DynStoreIo(*s.Dyn, io, true);
        }
        s.Dyn->IoOwner = nullptr;
        if (!s.Dyn->TxOpen) {
            return;
        }
        s.Dyn->TxOpen = false;
        s.Dyn->TxObjects.clear();
        ++s.Dyn->Stats[committed ? dsUserCommits : dsUserRollbacks];
    }
    if (committed) {
        DynAddEvent(s, QStringLiteral("log file sync"), 50, false);
    }
}

void DynSetModule(TSessionImpl &s, const QString &module, const QString &action)
{
    std::lock_guard lock(s.Dyn->Mutex);
    if (s.Db != nullptr) {
        s.Db->Dyn.FoldAggregations(s); // what it did so far counts for what it was
    }
    s.Module = DynCut(module, 48);
    s.Action = DynCut(action, 32);
    s.Context.Module = s.Module;
    s.Context.Action = s.Action;
}

void DynSetProgram(TSessionImpl &s, const QString &program)
{
    std::lock_guard lock(s.Dyn->Mutex);
    s.Dyn->Program = program;
}

void TDynUnitCache::Loaded(const TKey &key, long long bytes, long long version)
{
    std::lock_guard lock(FMutex);
    TDynUnitFigures &f = FUnits[key];
    if (f.LastVersion >= 0 && version != f.LastVersion) {
        ++f.Reloads;
    }
    f.LastVersion = version;
    ++f.Loads;
    ++f.Holders;
    f.Bytes = bytes;
}

void TDynUnitCache::Released(const TKey &key)
{
    std::lock_guard lock(FMutex);
    const auto it = FUnits.find(key);
    if (it != FUnits.end() && it->second.Holders > 0) {
        --it->second.Holders;
    }
}

void TDynUnitCache::Executed(const TKey &key, int runningDelta)
{
    std::lock_guard lock(FMutex);
    TDynUnitFigures &f = FUnits[key];
    if (runningDelta > 0) {
        ++f.Executions;
    }
    f.Running = std::max<long long>(0, f.Running + runningDelta);
}

std::vector<std::pair<TDynUnitCache::TKey, TDynUnitFigures>> TDynUnitCache::Units() const
{
    std::lock_guard lock(FMutex);
    return {FUnits.begin(), FUnits.end()};
}

TDynUnitHold::~TDynUnitHold()
{
    if (FCache) {
        for (const TDynUnitCache::TKey &key : FKeys) {
            FCache->Released(key);
        }
    }
}

void TDynUnitHold::Loaded(TSessionImpl &s, const QString &owner, const QString &name,
                          const QString &type, const QString &source, long long version)
{
    if (s.Db == nullptr) {
        return;
    }
    if (!FCache) {
        FCache = s.Db->Dyn.UnitCache;
    }
    TDynUnitCache::TKey key{owner, name, type};
    FCache->Loaded(key, 2LL * source.size(), version);
    FKeys.push_back(std::move(key));
}

TDynUnitRun::TDynUnitRun(TSessionImpl &s, const QString &owner, const QString &name,
                         const QString &type)
    : FKey(owner, name, type)
{
    if (s.Db != nullptr) {
        FCache = s.Db->Dyn.UnitCache;
        FCache->Executed(FKey, 1);
    }
}

TDynUnitRun::~TDynUnitRun()
{
    if (FCache) {
        FCache->Executed(FKey, -1);
    }
}

void DynSetJob(TSessionImpl &s, const QString &source, long long id)
{
    std::lock_guard lock(s.Dyn->Mutex);
    s.Dyn->JobSource = source;
    s.Dyn->JobId = id;
}

void DynSetAction(TSessionImpl &s, const QString &action)
{
    std::lock_guard lock(s.Dyn->Mutex);
    if (s.Db != nullptr) {
        s.Db->Dyn.FoldAggregations(s); // what it did so far counts for what it was
    }
    s.Action = DynCut(action, 32);
    s.Context.Action = s.Action;
}

void DynSetClientInfo(TSessionImpl &s, const QString &clientInfo)
{
    std::lock_guard lock(s.Dyn->Mutex);
    s.ClientInfo = DynCut(clientInfo, 64);
    s.Context.ClientInfo = s.ClientInfo;
}

void DynSetClientIdentifier(TSessionImpl &s, const QString &clientIdentifier)
{
    std::lock_guard lock(s.Dyn->Mutex);
    if (s.Db != nullptr) {
        s.Db->Dyn.FoldAggregations(s); // what it did so far counts for what it was
    }
    s.ClientIdentifier = DynCut(clientIdentifier, 64);
    s.Context.ClientIdentifier = s.ClientIdentifier;
}

// ---------------------------------------------------------------------------------------------
// TDynStatement

TDynStatement::~TDynStatement()
{
    if (!FSession) {
        return;
    }
    const auto db = FDatabase.lock();
    TDynRegistry *registry = db ? &db->Impl()->Dyn : nullptr;
    if (FFetching) {
        Flush(registry, nullptr, false);
    }
    {
        std::lock_guard lock(FSession->Mutex);
        if (FSession->IoOwner == this) {
            FSession->IoOwner = nullptr;
        }
        FSession->Cursors.erase(FCursor);
        FSession->Stats[dsOpenedCursorsCurrent] = static_cast<long long>(FSession->Cursors.size());
    }
    if (registry != nullptr) {
        TDynRegistry::TCallFigures f;
        f.Closed = true;
        registry->NoteCall(FSqlId, f, false, &FSqlArea);
    }
}

void TDynStatement::Opened(TSessionImpl &s, const QString &sql, int commandCode,
                           const std::map<QString, QStringList> *objects, bool hardParse)
{
    FSession = s.Dyn;
    FDatabase = s.Database;
    FConn = s.Conn;
    const QString masked = MaskPasswords(sql);
    QByteArray maskedUtf8 = masked.toUtf8();
    const TSqlIdentity id = SqlIdentityOfUtf8(maskedUtf8);
    FSqlId = id.SqlId;
    FHash = id.HashValue;
    FCommand = commandCode;

    TDynSqlEntry entry;
    entry.Text = masked;
    entry.TextUtf8 = std::move(maskedUtf8);
    entry.SqlId = FSqlId;
    entry.HashValue = FHash;
    entry.CommandType = commandCode;
    entry.ParsingUserId = s.UserId;
    entry.ParsingSchemaId = s.UserId;
    TDynCursor cursor;
    cursor.SqlId = FSqlId;
    cursor.HashValue = FHash;
    cursor.Text = masked.left(60);
    cursor.LastActiveMs = DynNowMs();
    if (objects != nullptr) {
        for (const auto &[alias, object] : *objects) {
            if (object.size() < 3) {
                continue;
            }
            const bool known =
                std::any_of(cursor.Objects.begin(), cursor.Objects.end(), [&object = object](const TDynObject &o) {
                    return o.Owner == object[0] && o.Name == object[1];
                });
            if (!known) {
                cursor.Objects.push_back({object[0], object[1], object[2]});
            }
        }
    }
    FCursor = s.Db->Dyn.NextCursor();
    {
        std::lock_guard lock(FSession->Mutex);
        entry.ParsingSchema = FSession->Schema;
        entry.Module = s.Module;
        entry.Action = s.Action;
        FSession->IoOwner = nullptr; // the parse read the catalogue
        // Map nodes stay put: the entry is ours until the destructor erases it.
        FCursorEntry = &(FSession->Cursors[FCursor] = std::move(cursor));
        long long *st = FSession->Stats;
        ++st[dsOpenedCursorsCumulative];
        st[dsOpenedCursorsCurrent] = static_cast<long long>(FSession->Cursors.size());
        ++st[dsParseCountTotal];
        st[dsParseCountHard] += hardParse ? 1 : 0;
        FSession->ParseHard = FSession->ParseHard || hardParse;
    }
    s.Db->Dyn.NoteParse(std::move(entry), &FSqlArea);
    TDynRegistry::TCallFigures f;
    f.Opened = true;
    s.Db->Dyn.NoteCall(FSqlId, f, false, &FSqlArea);
}

void TDynStatement::ExecuteStarted(TSessionImpl &s)
{
    if (!FSession) {
        return;
    }
    if (FFetching) {
        Flush(&s.Db->Dyn, nullptr, false);
    }
    FCallStart = DynSteadyTicks();
    FInnerAtStart = FSession->InnerTicks;
    FOuterCall = DynOuterCall(s);
    TDynRegistry::TCallFigures f;
    f.Execution = true;
    f.NowMs = DynNowMs();
    s.Db->Dyn.SampleMetrics(f.NowMs); // the counters before this call, at a metric boundary
    bool readCache = true;
    {
        std::lock_guard lock(FSession->Mutex);
        TDynSession &d = *FSession;
        if (FOuterCall && d.IoOwner == this) {
            // This statement's last end of call read the counters and nothing ran since.
            FCacheMisses = d.Stats[dsPhysicalReads];
            FCacheHits = d.Stats[dsConsistentGets] - FCacheMisses;
            readCache = false;
        }
        if (FOuterCall && !d.Active.load(std::memory_order_relaxed)) {
            f.ClientIdleMicro =
                std::max(0LL, f.NowMs - d.LastCallMs.load(std::memory_order_relaxed)) * 1000;
            if (d.FromClientEvent == nullptr) {
                const auto from = d.Events.try_emplace(QStringLiteral("SQL*Net message from client")).first;
                const auto to = d.Events.try_emplace(QStringLiteral("SQL*Net message to client")).first;
                d.FromClientEvent = &from->second;
                d.FromClientName = &from->first;
                d.ToClientEvent = &to->second;
                d.ToClientName = &to->first;
            }
            d.FromClientEvent->Add(f.ClientIdleMicro);
            d.ToClientEvent->Add(1);
            // P1 the driver id ("beq"), P2 #bytes as V$SESSION_WAIT gives it (bytes are not counted)
            const long long endMicro = f.NowMs * 1000;
            d.NotePastWait(d.FromClientName, f.ClientIdleMicro, endMicro, 1650815232, 1);
            d.NotePastWait(d.ToClientName, 1, endMicro + 1, 1650815232, 1);
        }
        if (FOuterCall) {
            FCaller.reset();
        } else {
            FCaller = TDynCallerStatement{d.SqlId,          d.PrevSqlId,   d.SqlHash,
                                          d.PrevSqlHash,    d.CommandCode, d.SqlExecStartMs,
                                          d.PrevExecStartMs};
        }
        if (!d.SqlId.isEmpty()) {
            // A swap moves the running statement to the previous one without touching the
            // texts' reference counts; the old previous one is dropped by the assignment below.
            d.PrevSqlId.swap(d.SqlId);
            d.PrevSqlHash = d.SqlHash;
            d.PrevExecStartMs = d.SqlExecStartMs;
        }
        d.SqlId = FSqlId;
        d.SqlHash = FHash;
        d.CommandCode = FCommand;
        d.SqlExecStartMs = f.NowMs;
        if (FOuterCall) {
            // Other sessions read these under the mutex, which the unlock below publishes.
            d.Active.store(true, std::memory_order_relaxed);
            d.LastCallMs.store(f.NowMs, std::memory_order_relaxed);
            d.CallWaitMicro = 0;
            FWaitAtStart = 0;
            ++d.Stats[dsUserCalls];
        } else {
            // SQL that PL/SQL runs within the client's call: a recursive call, which leaves the
            // state of the client's call (its status, round trips and lock waits) to that call
            FWaitAtStart = d.CallWaitMicro;
            ++d.Stats[dsRecursiveCalls];
        }
        ++d.Stats[dsExecuteCount];
        if (FCursorEntry != nullptr) {
            FCursorEntry->LastActiveMs = f.NowMs;
        }
    }
    if (readCache) {
        FCacheHits = DynDbStatus(s.Conn, SQLITE_DBSTATUS_CACHE_HIT);
        FCacheMisses = DynDbStatus(s.Conn, SQLITE_DBSTATUS_CACHE_MISS);
    }
    if (FSqlArea.Live) {
        // The start of the call without the pool's lock; the client's round trip goes with the
        // figures of its end.
        TDynSqlLive &live = *FSqlArea.Live;
        live.Executions.fetch_add(1, std::memory_order_relaxed);
        live.UsersExecuting.fetch_add(1, std::memory_order_relaxed);
        live.LastActiveMs.store(f.NowMs, std::memory_order_relaxed);
        FClientIdleMicro = f.ClientIdleMicro;
        return;
    }
    s.Db->Dyn.NoteCall(FSqlId, f, true, &FSqlArea);
}

void TDynStatement::ExecuteEnded(TSessionImpl &s, long long rows, bool query)
{
    if (!FSession) {
        return;
    }
    CallEnded();
    FFetching = true;
    if (query) {
        if (FOuterCall) {
            FSession->Active.store(false, std::memory_order_relaxed);
        }
        return;
    }
    FRows = rows;
    Flush(&s.Db->Dyn, s.Conn, true);
}

// Each row of a fetch passes here twice: two counter reads and two plain stores of the session's
// state (other sessions read it under the session's mutex, or as a passing status), nothing
// else until the fetch ends.
void TDynStatement::FetchStarted(TSessionImpl &s)
{
    if (FSession) {
        FCallStart = DynSteadyTicks();
        FInnerAtStart = FSession->InnerTicks;
        FOuterCall = DynOuterCall(s);
        if (FOuterCall) {
            FSession->Active.store(true, std::memory_order_relaxed);
        }
    }
}

void TDynStatement::FetchEnded(TSessionImpl &s, bool row)
{
    if (!FSession) {
        return;
    }
    CallEnded();
    if (FOuterCall) {
        FSession->Active.store(false, std::memory_order_relaxed);
    }
    if (row) {
        ++FRows;
        ++FFetches;
        return;
    }
    if (FFetching) {
        Flush(&s.Db->Dyn, s.Conn, true);
    }
}

void TDynStatement::FetchClosed(TSessionImpl &s)
{
    if (FSession && FFetching) {
        Flush(&s.Db->Dyn, s.Conn, false);
    }
}

void TDynStatement::Written(TSessionImpl &s, const std::map<QString, QStringList> &objects, long long *known)
{
    if (FTarget < 0 && known != nullptr && *known >= 0) {
        FTarget = *known;
    }
    if (FTarget < 0) {
        FTarget = 0;
        const auto target = objects.find(QStringLiteral("t1"));
        if (target != objects.end() && target->second.value(2) == QLatin1String("TABLE")) {
            if (const auto table = s.FindObject(target->second[0], target->second[1])) {
                FTarget = table->ObjectId;
            }
        }
        if (known != nullptr) {
            *known = FTarget;
        }
    }
    if (FTarget <= 0) {
        return;
    }
    // Once listed, the table stays among the transaction's TM locks until it ends; the
    // transaction figures are the owner thread's own, read here without the lock.
    const TDynSession &d = *s.Dyn;
    if (d.TxOpen && d.TxSequence == FWrittenTx) {
        return;
    }
    DynTableWritten(s, FTarget);
    FWrittenTx = d.TxOpen ? d.TxSequence : 0;
}

void TDynStatement::Flush(TDynRegistry *registry, sqlite3 *conn, bool endOfFetch)
{
    TDynIoCounters io;
    const bool full = FFlushes++ % kDynFullIoEvery == 0;
    if (conn != nullptr) {
        io = DynReadIo(conn, full);
    }
    TDynRegistry::TCallFigures f;
    f.ClientIdleMicro = FClientIdleMicro;
    FClientIdleMicro = -1;
    f.EndOfFetch = endOfFetch;
    f.Rows = FRows;
    f.Fetches = FFetches;
    const long long micro = DynTicksMicro(FTicks);
    f.ElapsedMicro = micro;
    f.NowMs = DynNowMs();
    {
        std::lock_guard lock(FSession->Mutex);
        TDynSession &d = *FSession;
        if (conn != nullptr) {
            DynStoreIo(d, io, full);
        }
        d.IoOwner = conn != nullptr ? this : nullptr;
        f.BufferGets = std::max(0LL, d.Stats[dsConsistentGets] - FCacheHits - FCacheMisses);
        f.DiskReads = std::max(0LL, d.Stats[dsPhysicalReads] - FCacheMisses);
        // The engine works in this process without I/O waits: a call's CPU time is its elapsed
        // time less the time it waited for another session's lock. DB time and DB CPU count the
        // client's calls only: a recursive call's time is part of the client's call it ran in.
        const long long waited = std::max(0LL, d.CallWaitMicro - FWaitAtStart);
        f.WaitMicro = std::min(waited, micro);
        f.CpuMicro = micro - f.WaitMicro;
        d.Stats[dsRowsProcessed] += FRows;
        if (FOuterTicks > 0) {
            const long long outer = DynTicksMicro(FOuterTicks);
            d.CpuMicro += outer - std::min(waited, outer);
            d.DbTimeMicro += outer;
            d.CallWaitMicro = 0;
            FWaitAtStart = 0;
            d.Stats[dsCpuUsed] = d.CpuMicro / 10000;
            d.Stats[dsDbTime] = d.DbTimeMicro / 10000;
        }
        if (FCommand != kDynPlsqlExecute && FCommand != kDynCallMethod) {
            // a block's own time outside its PL/SQL (its compilation) is no SQL execution
            DynAddTicks(d.SqlExecMicro, FOwnTicks);
        }
        if (!FOuterCall) {
            // a recursive call's end: the client's call it ran in goes on
            if (FCaller && d.SqlId == FSqlId) {
                d.SqlId = FCaller->SqlId;
                d.PrevSqlId = FCaller->PrevSqlId;
                d.SqlHash = FCaller->SqlHash;
                d.PrevSqlHash = FCaller->PrevSqlHash;
                d.CommandCode = FCaller->CommandCode;
                d.SqlExecStartMs = FCaller->SqlExecStartMs;
                d.PrevExecStartMs = FCaller->PrevExecStartMs;
            }
            FCaller.reset();
        } else {
            if (d.SqlId == FSqlId) {
                // The swap spares the texts' reference counts; clear() drops the old previous one.
                d.PrevSqlId.swap(d.SqlId);
                d.SqlId.clear();
                d.PrevSqlHash = d.SqlHash;
                d.PrevExecStartMs = d.SqlExecStartMs;
                d.SqlHash = 0;
            }
            d.Active.store(false, std::memory_order_relaxed);
            d.LastCallMs.store(f.NowMs, std::memory_order_relaxed);
        }
    }
    if (registry != nullptr) {
        registry->NoteCall(FSqlId, f, false, &FSqlArea);
    }
    FFetching = false;
    FRows = 0;
    FFetches = 0;
    FTicks = 0;
    FOwnTicks = 0;
    FOuterTicks = 0;
}

void TDynStatement::CallEnded()
{
    // a thread moved to another processor may read a counter a little behind
    long long own = 0;
    const long long length = DynWorkEnded(*FSession, FCallStart, FInnerAtStart, own);
    FTicks += length;
    FOwnTicks += own;
    FOuterTicks += FOuterCall ? length : 0;
}

TDynWork::TDynWork(TSessionImpl &session, TKind kind) : FSession(session), FKind(kind)
{
    if (!session.Dyn) {
        return;
    }
    FStart = DynSteadyTicks();
    FInnerAtStart = session.Dyn->InnerTicks;
    FHardBefore = session.Dyn->ParseHard;
    session.Dyn->ParseHard = false;
}

TDynWork::~TDynWork()
{
    if (!FSession.Dyn) {
        return;
    }
    TDynSession &d = *FSession.Dyn;
    long long own = 0;
    const long long length = DynWorkEnded(d, FStart, FInnerAtStart, own);
    if (FKind == dwPlsql) {
        DynAddTicks(d.PlsqlMicro, own);
    } else {
        DynAddTicks(d.ParseMicro, own);
        if (d.ParseHard) {
            DynAddTicks(d.HardParseMicro, own);
        }
        if (DynOuterCall(FSession)) {
            // the client's parse call
            const long long micro = DynTicksMicro(length);
            std::lock_guard lock(d.Mutex);
            d.DbTimeMicro += micro;
            d.CpuMicro += micro;
            d.Stats[dsCpuUsed] = d.CpuMicro / 10000;
            d.Stats[dsDbTime] = d.DbTimeMicro / 10000;
        }
    }
    d.ParseHard = FHardBefore;
}

} // namespace engine
