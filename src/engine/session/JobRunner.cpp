#include "engine/session/JobRunner.h"

#include "engine/session/AlterSystem.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/functions/DbClock.h"
#include "engine/session/SessionImpl.h"

#include <sqlite3.h>

#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace engine {

namespace {

std::mutex gSourcesMutex;

std::vector<std::shared_ptr<TJobSource>> &Sources()
{
    static std::vector<std::shared_ptr<TJobSource>> sources;
    return sources;
}

std::vector<std::shared_ptr<TJobSource>> SourcesNow()
{
    std::lock_guard lock(gSourcesMutex);
    return Sources();
}

} // namespace

void RegisterJobSource(std::shared_ptr<TJobSource> source)
{
    std::lock_guard lock(gSourcesMutex);
    for (const auto &s : Sources()) {
        if (s->Name() == source->Name()) {
            return;
        }
    }
    Sources().push_back(std::move(source));
}

// Everything the runner's threads share. The threads hold it, so that a job thread that happens
// to close the database (it held the last reference) finds it still there when it returns.
struct TJobRunner::TState : std::enable_shared_from_this<TJobRunner::TState> {
    std::mutex Mutex;
    std::condition_variable Cv;     // the coordinator waits on it
    std::condition_variable IdleCv; // WaitIdle waits on it
    bool Stopping = false;
    bool Started = false;
    long long EventGen = 0;   // raised by every Wake
    long long ScannedGen = -1; // the EventGen the last finished look at the jobs started from
    bool DueNow = false;      // the last look found a due job it could not start
    int MaxProcesses = kJobQueueProcessesDefault;
    std::map<std::pair<QString, qint64>, int> Running; // (source, id) -> slot
    std::set<int> Slots;
    std::thread Coordinator;
    std::vector<std::thread> Workers;
    std::vector<std::thread::id> Finished; // workers to join
    std::weak_ptr<TDatabase> Database;
    std::shared_ptr<TDbClock> Clock;
    QString FilePath;
    bool Memory = false;
    sqlite3 *Reader = nullptr;

    void CoordinatorLoop();
    void JobThread(std::shared_ptr<TJobSource> source, TDueJob job, int slot);
    void JoinFinished(std::unique_lock<std::mutex> &lock);
};

void TJobRunner::TState::JoinFinished(std::unique_lock<std::mutex> &lock)
{
    std::vector<std::thread> done;
    for (auto it = Workers.begin(); it != Workers.end();) {
        if (std::find(Finished.begin(), Finished.end(), it->get_id()) != Finished.end()) {
            done.push_back(std::move(*it));
            it = Workers.erase(it);
        } else {
            ++it;
        }
    }
    Finished.clear();
    lock.unlock();
    for (std::thread &t : done) {
        t.join();
    }
    lock.lock();
}

void TJobRunner::TState::CoordinatorLoop()
{
    std::unique_lock lock(Mutex);
    while (!Stopping) {
        JoinFinished(lock);
        const long long gen = EventGen;
        const int max = std::min(MaxProcesses, kJobSessionsCap);
        lock.unlock();

        // look at every source's pending jobs
        std::vector<std::pair<std::shared_ptr<TJobSource>, TDueJob>> pending;
        try {
            if (Reader == nullptr) {
                Reader = OpenRawConnection(FilePath, SQLITE_OPEN_READWRITE);
                ConfigureConnection(Reader, Memory);
            }
            for (const auto &source : SourcesNow()) {
                for (TDueJob &job : source->Pending(Reader)) {
                    job.Source = source->Name();
                    pending.emplace_back(source, std::move(job));
                }
            }
        } catch (const std::exception &) {
            pending.clear();
        }
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto &a, const auto &b) { return a.second.DueMs < b.second.DueMs; });
        const qint64 now = Clock->NowMs();

        lock.lock();
        if (Stopping) {
            break;
        }
        qint64 next = -1;
        bool dueLeft = false;
        for (auto &[source, job] : pending) {
            const auto key = std::make_pair(job.Source, job.Id);
            if (Running.count(key)) {
                continue;
            }
            if (job.DueMs > now) {
                if (next < 0 || job.DueMs < next) {
                    next = job.DueMs;
                }
                continue;
            }
            if (int(Running.size()) >= max) {
                dueLeft = true;
                continue;
            }
            int slot = 0;
            while (Slots.count(slot)) {
                ++slot;
            }
            Slots.insert(slot);
            Running[key] = slot;
            Workers.emplace_back([self = shared_from_this(), source = source, job = job, slot]() { self->JobThread(source, job, slot); });
        }
        DueNow = dueLeft;
        ScannedGen = gen;
        IdleCv.notify_all();
        // sleep until the next due time, or until something changes
        auto changed = [&] { return Stopping || EventGen != gen || !Finished.empty(); };
        if (next >= 0 && !Clock->IsFixed() && max > 0) {
            const auto wait = std::chrono::milliseconds(std::max<qint64>(0, next - Clock->NowMs()));
            Cv.wait_for(lock, wait, changed);
        } else {
            Cv.wait(lock, changed);
        }
    }
    if (Reader != nullptr) {
        sqlite3_close_v2(Reader);
        Reader = nullptr;
    }
}

void TJobRunner::TState::JobThread(std::shared_ptr<TJobSource> source, TDueJob job, int slot)
{
    if (std::shared_ptr<TDatabase> database = Database.lock()) {
        try {
            std::unique_ptr<TSession> session = TSession::LogonTrusted(database, job.Owner);
            DynSetProgram(*session->Impl(), QStringLiteral("oracle@%1 (J%2)")
                                                .arg(QSysInfo::machineHostName())
                                                .arg(slot, 3, 10, QLatin1Char('0')));
            DynSetModule(*session->Impl(), job.Module, job.Action);
            DynSetJob(*session->Impl(), job.Source, job.Id);
            // the job's calls hold the session's call lock between them too
            const std::lock_guard call(session->Impl()->CallState->Lock);
            source->Run(*session, job);
            if (session->InTransaction()) {
                session->Rollback();
            }
        } catch (...) {
            // the source records what failed in the job; a logon that fails leaves the job due
        }
        database.reset(); // may close the database: only the shared state is touched below
    }
    std::lock_guard lock(Mutex);
    Running.erase(std::make_pair(job.Source, job.Id));
    Slots.erase(slot);
    Finished.push_back(std::this_thread::get_id());
    ++EventGen;
    Cv.notify_all();
}

void StartJobRunner(const std::shared_ptr<TDatabase> &database)
{
    TDatabaseImpl &impl = *database->Impl();
    impl.Runner = std::make_unique<TJobRunner>(impl);
    impl.Runner->SetDatabase(database);
    if (impl.Keeper != nullptr) {
        // the value ALTER SYSTEM kept in the file
        try {
            if (const int stored = StoredJobQueueProcesses(impl.Keeper); stored >= 0) {
                std::lock_guard lock(impl.Runner->FState->Mutex);
                impl.Runner->FState->MaxProcesses = stored;
            }
        } catch (const EEngineError &) {
        }
    }
    TJobRunner *runner = impl.Runner.get();
    impl.Clock->SetListener([runner]() { runner->Wake(); });
}

TJobRunner::TJobRunner(TDatabaseImpl &database) : FState(std::make_shared<TState>())
{
    FState->Clock = database.Clock;
    FState->FilePath = database.FilePath;
    FState->Memory = database.Memory;
}

TJobRunner::~TJobRunner()
{
    Stop();
}

void TJobRunner::SetDatabase(const std::weak_ptr<TDatabase> &database)
{
    std::lock_guard lock(FState->Mutex);
    FState->Database = database;
}

void TJobRunner::Wake()
{
    std::lock_guard lock(FState->Mutex);
    if (FState->Stopping) {
        return;
    }
    ++FState->EventGen;
    if (!FState->Started) {
        FState->Started = true;
        FState->Coordinator = std::thread([state = FState]() { state->CoordinatorLoop(); });
    }
    FState->Cv.notify_all();
}

int TJobRunner::MaxProcesses() const
{
    std::lock_guard lock(FState->Mutex);
    return FState->MaxProcesses;
}

void TJobRunner::SetMaxProcesses(int n)
{
    {
        std::lock_guard lock(FState->Mutex);
        FState->MaxProcesses = std::clamp(n, 0, kJobQueueProcessesMax);
    }
    Wake();
}

int TJobRunner::Running() const
{
    std::lock_guard lock(FState->Mutex);
    return int(FState->Running.size());
}

bool TJobRunner::WaitIdle(int timeoutMs)
{
    long long gen = 0;
    {
        std::lock_guard lock(FState->Mutex);
        gen = FState->EventGen + 1;
    }
    Wake();
    std::unique_lock lock(FState->Mutex);
    return FState->IdleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return FState->Stopping ||
               (FState->ScannedGen >= gen && FState->ScannedGen == FState->EventGen && FState->Running.empty() &&
                !FState->DueNow);
    });
}

void TJobRunner::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(FState->Mutex);
        FState->Stopping = true;
        FState->Cv.notify_all();
        FState->IdleCv.notify_all();
        if (FState->Coordinator.joinable()) {
            threads.push_back(std::move(FState->Coordinator));
        }
        for (std::thread &t : FState->Workers) {
            threads.push_back(std::move(t));
        }
        FState->Workers.clear();
    }
    for (std::thread &t : threads) {
        if (t.get_id() == std::this_thread::get_id()) {
            t.detach(); // the job thread that closes the database: it ends on its own
        } else {
            t.join();
        }
    }
}

} // namespace engine
