#pragma once

// The job runner of one open database: a coordinator thread that sleeps until the next job of
// any source falls due (or until something changes: a commit that touched jobs, the clock, the
// number of job processes), then starts each due job on a job thread of its own, in a session
// of its own logged on as the job's owner, up to job_queue_processes at a time. Nothing runs
// while no job is due, and no thread exists before the first job was ever looked for.
//
// A kind of job (DBMS_JOB jobs, scheduler jobs) is a source: it tells the runner which of its
// jobs are pending and when each falls due, and runs one when told to. Sources are registered
// once for the process (RegisterJobSource); every database's runner asks all of them.

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace engine {

class TDatabase;
class TDatabaseImpl;
class TSession;

// A job a source has pending.
struct TDueJob {
    qint64 Id = 0;          // the source's key of the job (unique within the source)
    qint64 DueMs = 0;       // when it falls due, milliseconds since the epoch (UTC)
    QString Owner;          // the user whose session runs it
    QString Module, Action; // MODULE and ACTION of the job session while it runs
    QString Source;         // filled in by the runner: the source's Name()
};

class TJobSource {
public:
    virtual ~TJobSource() = default;
    // A short name, unique among the sources ("DBMS_JOB").
    virtual QString Name() const = 0;
    // Every job that is to run at some time, with its due time, as committed: db is the runner's
    // own connection, outside any transaction. A job the runner is running is listed as well;
    // the runner leaves it alone until its run ends.
    virtual std::vector<TDueJob> Pending(sqlite3 *db) = 0;
    // Runs the job in session, a session of its own logged on as job.Owner with MODULE and ACTION
    // set; called on a job thread. The source does its own bookkeeping (dates, counts) and
    // commits it. What it throws is dropped: a source records failures itself.
    virtual void Run(TSession &session, const TDueJob &job) = 0;
};

// Registers a source for every database (once per process, from a registration function).
void RegisterJobSource(std::shared_ptr<TJobSource> source);

// Oracle's default and maximum of job_queue_processes, and how many job sessions this engine runs
// at once at most whatever the parameter says.
constexpr int kJobQueueProcessesDefault = 4000;
constexpr int kJobQueueProcessesMax = 4000;
constexpr int kJobSessionsCap = 32;

class TJobRunner {
public:
    explicit TJobRunner(TDatabaseImpl &database);
    ~TJobRunner();
    TJobRunner(const TJobRunner &) = delete;
    TJobRunner &operator=(const TJobRunner &) = delete;

    // The database the job sessions log on to (set when the database is opened).
    void SetDatabase(const std::weak_ptr<TDatabase> &database);

    // Something jobs depend on changed (a commit that touched jobs, the clock): look again.
    // Starts the coordinator thread on first use.
    void Wake();

    // job_queue_processes as the runner applies it (0 stops starting jobs).
    int MaxProcesses() const;
    void SetMaxProcesses(int n);

    // Number of jobs running now.
    int Running() const;

    // Waits until the runner has looked at the jobs since this call, no job is running and none is
    // due at the clock's time; false after timeoutMs. For tests and tools that move the clock.
    bool WaitIdle(int timeoutMs = 30000);

    // Ends the coordinator and waits for the running jobs (the database closes).
    void Stop();

private:
    friend void StartJobRunner(const std::shared_ptr<TDatabase> &database);
    struct TState;
    std::shared_ptr<TState> FState;
};

// Gives a database just opened its runner (no thread yet) and ties its clock to it.
void StartJobRunner(const std::shared_ptr<TDatabase> &database);

} // namespace engine
