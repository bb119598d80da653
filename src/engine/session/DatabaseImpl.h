#pragma once

// Internals of TDatabase shared by the engine's units.

#include "engine/Engine.h"
#include "engine/functions/DbClock.h"
#include "engine/session/DynamicState.h"
#include "engine/session/JobRunner.h"
#include "engine/storage/RedoJournal.h"

#include <QLockFile>
#include <QString>

#include <atomic>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <memory>
#include <mutex>

struct sqlite3;

namespace engine {

// In-memory state of one sequence. Sequences live outside transactions: NEXTVAL is served here
// and the high-water mark (LAST_NUMBER) is written to the catalogue by the next session that
// commits, and on close.
struct TSequenceState {
    long long Next = 1;     // value the next NEXTVAL returns
    long long Limit = 1;    // end of the cached block (LAST_NUMBER as persisted)
    long long Increment = 1;
    long long MinValue = 1;
    long long MaxValue = 0;
    bool Exhausted = false; // Next lies beyond 64 bits: the value handed out last was the last one
    bool Cycle = false;
    int Cache = 20;
    bool Dirty = false;
};

class TAutonomousJournal;

class TDatabaseImpl {
public:
    ~TDatabaseImpl();

    TEngineSettings Settings;
    QString FilePath;   // the SQLite file (a private temporary file for memory databases)
    QString Name;
    bool Memory = false;
    QString TempDir;    // memory databases: folder removed on close
    std::unique_ptr<QLockFile> Lock;
    // The connection that opened the database. A memory database keeps it to the end; a database
    // file lends it to its first session (it has read the catalogue's schema already, which costs
    // SQLite a parse of every dictionary view per connection). Bookkeeping on close uses it, or a
    // connection of its own once it was lent.
    sqlite3 *Keeper = nullptr;
    bool KeeperLendable = false;
    TDynRegistry Dyn;          // sessions, shared pool and wait events of the V$ views
    std::shared_ptr<TDbClock> Clock = std::make_shared<TDbClock>(); // SYSDATE and the job runner
    std::unique_ptr<TJobRunner> Runner; // made when the database is opened

    // Opens a new connection to the database, configured for a session.
    sqlite3 *OpenConnection() const;
    // A connection configured for a session: the keeper while it can be lent, else a new one.
    // The session closes it as any other.
    sqlite3 *TakeConnection();
    int NewSessionId();

    // Sequences (thread-safe). NextValue throws EEngineError (ORA-08004 past MAXVALUE).
    long long NextValue(sqlite3 *db, long long sequenceId, const QString &displayName);
    void ForgetSequence(long long sequenceId);
    // Drops the cached state of a sequence and returns the value its next NEXTVAL would have
    // returned, or fallback when it is not cached (ALTER SEQUENCE reloads it from the catalogue).
    long long TakeSequence(long long sequenceId, long long fallback);
    // Writes dirty high-water marks with db, which must hold the write lock.
    void PersistSequences(sqlite3 *db, bool exact = false);

    bool HasSequences();

    // The redo journal, made when first needed; conn reads what the file keeps of it (archive
    // log mode, log_archive_dest_1).
    TRedoJournal &Redo(sqlite3 *conn);
    // The default archive destination: beside the database file (a memory database: in its
    // temporary folder).
    QString DefaultArchiveFolder() const;

    // Instance parameters set by ALTER SYSTEM SET with SCOPE MEMORY or BOTH (lower-case name ->
    // value), starting from what the server parameter file (brv_meta 'spfile.<name>') holds
    // when the database opens; LoadSystemParameters reads that once.
    void LoadSystemParameters(sqlite3 *conn);
    std::map<QString, QString> SystemParameters() const;
    QString SystemParameter(const QString &name) const;
    void SetSystemParameter(const QString &name, const QString &value);
    // The parameters ALTER SYSTEM changed since the database opened.
    std::set<QString> ModifiedSystemParameters() const;
    // The page cache of each session's connection in bytes (db_cache_size).
    qint64 PageCacheBytes() const;

    // Global application contexts (CREATE CONTEXT .. ACCESSED GLOBALLY), which every session of
    // the database reads. A value is set for a user name and a client identifier, each empty
    // for none. A session with a client identifier sees the values set for that identifier
    // only; one without sees those set without one. Among those, a value set for the session's
    // user comes before one set for any user.
    void SetGlobalContext(const QString &ns, const QString &attribute, const QString &user,
                          const QString &clientId, const QString &value);
    // Clears the namespace's values set for clientId (all of them when allClients), of one
    // attribute or, when attribute is empty, of every one.
    void ClearGlobalContext(const QString &ns, const QString &clientId, bool allClients,
                            const QString &attribute);
    std::optional<QString> GlobalContext(const QString &ns, const QString &attribute,
                                         const QString &sessionUser,
                                         const QString &sessionClientId) const;

    // Autonomous transactions (Autonomous.h): the journal beside the file, made when first
    // needed; whether the first logon replayed what a crash left; and the session replaying its
    // units' changes after its rollback, for which other sessions' writes wait meanwhile.
    std::mutex AutoMutex;
    std::shared_ptr<TAutonomousJournal> AutoJournal;
    bool AutoRecovered = false;
    std::atomic<const void *> AutoGate{nullptr};

private:
    std::mutex FKeeperMutex;
    std::mutex FSequenceMutex;
    std::map<long long, TSequenceState> FSequences;
    mutable std::mutex FParamMutex;
    bool FParamsLoaded = false;
    std::map<QString, QString> FParams;
    std::set<QString> FModifiedParams;
    std::mutex FRedoMutex;
    std::unique_ptr<TRedoJournal> FRedo;
    std::mutex FIdMutex;
    int FNextSessionId = 10;
    mutable std::mutex FGlobalContextMutex;
    // (namespace, attribute, client identifier, user) -> value
    std::map<std::tuple<QString, QString, QString, QString>, QString> FGlobalContexts;
};

// The folder of a log_archive_dest_n value 'LOCATION=folder'; empty for another form.
QString ArchiveDestLocation(const QString &value);

// A connection to the database file at path (ORA-01157 when it cannot be opened), and the
// pragmas every connection of the engine runs with.
sqlite3 *OpenRawConnection(const QString &path, int flags);
void ConfigureConnection(sqlite3 *db, bool memory);

// The prepared image of a new database (catalogue, users, demo schema), built once per process.
// Building it takes every folder of the engine, so it is defined in exec/Template.cpp; the
// dictionary's upgrade of an older file reads it too.
const QByteArray &TemplateImage();

} // namespace engine
