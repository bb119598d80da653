#include "engine/session/DatabaseImpl.h"

#include "engine/functions/CoreFunctions.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/session/RedoCapture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <QDir>

#include <sqlite3.h>

#include <algorithm>

#include <limits>

namespace engine {

void ConfigureConnection(sqlite3 *db, bool memory)
{
    sqlite3_extended_result_codes(db, 1);
    // Reading the schema for the first statement waits for a commit of another session under
    // way, as every later statement does (a session installs its own busy handler after this).
    sqlite3_busy_timeout(db, 2000);
    // Temporary storage stays SQLite's default: sorts too large for the cache spill to temporary
    // files, which costs far less than SQLite's in-memory temporary files (a GROUP BY over
    // 100,000 rows takes about half the time).
    SqlExec(db, QStringLiteral("PRAGMA foreign_keys = OFF; PRAGMA recursive_triggers = OFF; "
                               "PRAGMA cache_size = -16384; PRAGMA case_sensitive_like = ON;"));
    SqlExec(db, memory ? QStringLiteral("PRAGMA synchronous = OFF") : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

sqlite3 *OpenRawConnection(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw EEngineError(1157, QStringLiteral("cannot identify/lock data file %1 - %2").arg(path, message));
    }
    return db;
}

TDatabaseImpl::~TDatabaseImpl()
{
    sqlite3 *db = Keeper;
    if (db == nullptr && KeeperLendable && HasSequences()) {
        // The keeper went to a session, which has closed it: the sequences' high-water marks are
        // written through a connection of their own.
        try {
            db = OpenRawConnection(FilePath, SQLITE_OPEN_READWRITE);
        } catch (const EEngineError &) {
            db = nullptr;
        }
    }
    if (db != nullptr) {
        try {
            sqlite3_busy_timeout(db, 2000);
            SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
            PersistSequences(db, true);
            SqlExec(db, QStringLiteral("COMMIT"));
        } catch (const EEngineError &) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
    if (Memory && !TempDir.isEmpty()) {
        QDir(TempDir).removeRecursively();
    }
}

QString TDatabaseImpl::DefaultArchiveFolder() const
{
    if (Memory && !TempDir.isEmpty()) {
        return QDir(TempDir).filePath(QStringLiteral("arch"));
    }
    return QFileInfo(FilePath).absoluteFilePath() + QStringLiteral(".arch");
}

TRedoJournal &TDatabaseImpl::Redo(sqlite3 *conn)
{
    std::lock_guard lock(FRedoMutex);
    if (FRedo) {
        return *FRedo;
    }
    TRedoConfig config;
    config.Memory = Memory;
    config.Folder = QFileInfo(FilePath).absolutePath();
    config.Name = Name;
    config.MemoryFolder = QStringLiteral("/brenvo/memory");
    config.LogBytes = std::max<qint64>(Settings.RedoLogBytes, 64 * 1024);
    config.DbId = RedoDatabaseId();
    config.DbName = QStringLiteral("BRENVO");
    config.FirstScn = 2400000;
    const QVariant created = SqlScalar(conn, QStringLiteral("SELECT created FROM brv_users WHERE name = 'SYS'"));
    config.CreatedMs = QDateTime::fromString(created.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).toMSecsSinceEpoch();
    config.ArchiveLog = SqlScalar(conn, QStringLiteral("SELECT value FROM brv_meta WHERE key = 'redo.archivelog'")).toString()
                        == QLatin1String("Y");
    config.ArchiveFolder = DefaultArchiveFolder();
    LoadSystemParameters(conn);
    const QString dest = ArchiveDestLocation(SystemParameter(QStringLiteral("log_archive_dest_1")));
    if (!dest.isEmpty()) {
        config.ArchiveFolder = dest;
    }
    FRedo = std::make_unique<TRedoJournal>(config);
    return *FRedo;
}

void TDatabaseImpl::LoadSystemParameters(sqlite3 *conn)
{
    std::lock_guard lock(FParamMutex);
    if (FParamsLoaded) {
        return;
    }
    FParamsLoaded = true;
    TSqlStmt q(conn, QStringLiteral("SELECT substr(key, 8), value FROM brv_meta WHERE key LIKE 'spfile.%'"));
    while (q.Step()) {
        FParams[q.Text(0)] = q.Text(1);
    }
}

std::map<QString, QString> TDatabaseImpl::SystemParameters() const
{
    std::lock_guard lock(FParamMutex);
    return FParams;
}

QString TDatabaseImpl::SystemParameter(const QString &name) const
{
    std::lock_guard lock(FParamMutex);
    const auto it = FParams.find(name);
    return it == FParams.end() ? QString() : it->second;
}

void TDatabaseImpl::SetSystemParameter(const QString &name, const QString &value)
{
    std::lock_guard lock(FParamMutex);
    FParams[name] = value;
    FModifiedParams.insert(name);
}

std::set<QString> TDatabaseImpl::ModifiedSystemParameters() const
{
    std::lock_guard lock(FParamMutex);
    return FModifiedParams;
}

void TDatabaseImpl::SetGlobalContext(const QString &ns, const QString &attribute, const QString &user,
                                     const QString &clientId, const QString &value)
{
    std::lock_guard lock(FGlobalContextMutex);
    FGlobalContexts[std::make_tuple(ns, attribute, clientId, user)] = value;
}

void TDatabaseImpl::ClearGlobalContext(const QString &ns, const QString &clientId, bool allClients,
                                       const QString &attribute)
{
    std::lock_guard lock(FGlobalContextMutex);
    for (auto it = FGlobalContexts.lower_bound(std::make_tuple(ns, QString(), QString(), QString()));
         it != FGlobalContexts.end() && std::get<0>(it->first) == ns;) {
        const bool hit = (attribute.isEmpty() || std::get<1>(it->first) == attribute) &&
                         (allClients || std::get<2>(it->first) == clientId);
        it = hit ? FGlobalContexts.erase(it) : std::next(it);
    }
}

std::optional<QString> TDatabaseImpl::GlobalContext(const QString &ns, const QString &attribute,
                                                    const QString &sessionUser,
                                                    const QString &sessionClientId) const
{
    std::lock_guard lock(FGlobalContextMutex);
    for (const QString &user : {sessionUser, QString()}) {
        const auto it = FGlobalContexts.find(std::make_tuple(ns, attribute, sessionClientId, user));
        if (it != FGlobalContexts.end()) {
            return it->second;
        }
    }
    return std::nullopt;
}

qint64 TDatabaseImpl::PageCacheBytes() const
{
    const QString set = SystemParameter(QStringLiteral("db_cache_size"));
    // the connections' own cache: PRAGMA cache_size = -16384 (KiB)
    return set.isEmpty() || set.toLongLong() <= 0 ? 16384LL * 1024 : set.toLongLong();
}

QString ArchiveDestLocation(const QString &value)
{
    static const QRegularExpression location(QStringLiteral("^\\s*LOCATION\\s*=\\s*\"?([^\"\\s]+)\"?"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = location.match(value);
    return m.hasMatch() ? m.captured(1) : QString();
}

sqlite3 *TDatabaseImpl::OpenConnection() const
{
    sqlite3 *db = OpenRawConnection(FilePath, SQLITE_OPEN_READWRITE);
    try {
        ConfigureConnection(db, Memory);
        RegisterCoreFunctions(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

sqlite3 *TDatabaseImpl::TakeConnection()
{
    {
        std::lock_guard lock(FKeeperMutex);
        if (KeeperLendable && Keeper != nullptr) {
            sqlite3 *db = Keeper;
            try {
                ConfigureConnection(db, Memory);
                RegisterCoreFunctions(db);
            } catch (...) {
                // Left to close on the database's end, as a keeper that was never lent.
                return OpenConnection();
            }
            Keeper = nullptr;
            return db;
        }
    }
    return OpenConnection();
}

bool TDatabaseImpl::HasSequences()
{
    std::lock_guard lock(FSequenceMutex);
    return !FSequences.empty();
}

int TDatabaseImpl::NewSessionId()
{
    std::lock_guard lock(FIdMutex);
    return ++FNextSessionId;
}

long long TDatabaseImpl::NextValue(sqlite3 *db, long long sequenceId, const QString &displayName)
{
    std::lock_guard lock(FSequenceMutex);
    auto it = FSequences.find(sequenceId);
    if (it == FSequences.end()) {
        TSqlStmt stmt(db, QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, cache_size, "
                                         "last_number FROM brv_sequences WHERE obj_id = ?"));
        stmt.Bind(1, sequenceId);
        if (!stmt.Step()) {
            throw EEngineError(2289, QStringLiteral("sequence does not exist"));
        }
        // Bounds beyond 64 bits (Oracle's defaults have 27 and 28 digits) are the ends of what
        // the sequence can count in.
        const auto bound = [](const QString &text) {
            bool ok = false;
            const long long v = text.toLongLong(&ok);
            return ok ? v : text.startsWith(QLatin1Char('-')) ? std::numeric_limits<long long>::min()
                                                              : std::numeric_limits<long long>::max();
        };
        TSequenceState s;
        s.MinValue = bound(stmt.Text(0));
        s.MaxValue = bound(stmt.Text(1));
        s.Increment = stmt.Int(2);
        s.Cycle = stmt.Text(3) == QLatin1String("Y");
        s.Cache = int(stmt.Int(4));
        s.Next = stmt.Int(5);
        s.Limit = s.Next;
        it = FSequences.emplace(sequenceId, s).first;
    }
    TSequenceState &s = it->second;
    long long value = s.Next;
    const bool ascending = s.Increment > 0;
    const bool past = s.Exhausted || (ascending ? value > s.MaxValue : value < s.MinValue);
    if (past) {
        if (!s.Cycle) {
            throw EEngineError(8004, QStringLiteral("sequence %1.NEXTVAL %2 and cannot be instantiated")
                                         .arg(displayName, ascending ? QStringLiteral("exceeds MAXVALUE")
                                                                     : QStringLiteral("goes below MINVALUE")));
        }
        value = ascending ? s.MinValue : s.MaxValue;
        s.Limit = value;
        s.Exhausted = false;
    }
    // Taking a new cached block moves the persisted high-water mark (LAST_NUMBER); at the end of
    // the 64-bit range the block stops there.
    if (ascending ? value >= s.Limit : value <= s.Limit) {
        long long step = 0;
        if (__builtin_mul_overflow(static_cast<long long>(std::max(1, s.Cache)), s.Increment, &step) ||
            __builtin_add_overflow(value, step, &s.Limit)) {
            s.Limit = ascending ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
        }
        s.Dirty = true;
    }
    // Past the last value the engine can count, the next NEXTVAL is past the bound.
    s.Exhausted = __builtin_add_overflow(value, s.Increment, &s.Next);
    if (s.Exhausted) {
        s.Next = value;
    }
    return value;
}

void TDatabaseImpl::ForgetSequence(long long sequenceId)
{
    std::lock_guard lock(FSequenceMutex);
    FSequences.erase(sequenceId);
}

long long TDatabaseImpl::TakeSequence(long long sequenceId, long long fallback)
{
    std::lock_guard lock(FSequenceMutex);
    const auto it = FSequences.find(sequenceId);
    if (it == FSequences.end()) {
        return fallback;
    }
    const long long next = it->second.Next;
    FSequences.erase(it);
    return next;
}

void TDatabaseImpl::PersistSequences(sqlite3 *db, bool exact)
{
    std::lock_guard lock(FSequenceMutex);
    TSqlStmt stmt(db, QStringLiteral("UPDATE brv_sequences SET last_number = ? WHERE obj_id = ?"));
    for (auto &[id, s] : FSequences) {
        if (s.Dirty || exact) {
            stmt.Bind(1, exact ? s.Next : s.Limit).Bind(2, id).Run();
            s.Dirty = false;
        }
    }
}

} // namespace engine
