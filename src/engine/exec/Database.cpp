#include "engine/Engine.h"

#include "engine/storage/Catalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/Autonomous.h"
#include "engine/exec/Template.h"
#include "engine/translate/Views.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dict/ColumnUsage.h"
#include "engine/dict/Dictionary.h"
#include "engine/functions/CoreFunctions.h"
#include "engine/dyn/DynamicViews.h"
#include "engine/plsql/PlsqlDictionary.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/storage/CodeCatalog.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Errors and settings

EEngineError::EEngineError(TEngineError error) : FError(std::move(error))
{
    FWhat = FError.Message.toUtf8();
}

EEngineError::EEngineError(int code, const QString &text, int offset)
{
    FError.Code = code;
    FError.Message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
    FError.Offset = offset;
    FWhat = FError.Message.toUtf8();
}

int TEngineSettings::MajorVersion() const
{
    return ServerVersion.section(QLatin1Char('.'), 0, 0).toInt();
}

QString TEngineSettings::Banner() const
{
    const int major = MajorVersion();
    const QString release = major >= 18 ? QStringLiteral("%1.0.0.0.0").arg(major) : ServerVersion;
    const QString name = major >= 12 ? QStringLiteral("%1c").arg(major) : QStringLiteral("%1g").arg(major);
    return QStringLiteral("Oracle Database %1 %2 Release %3 - Production").arg(name, Edition, release);
}

// ---------------------------------------------------------------------------------------------
// Database internals

namespace {

std::recursive_mutex gRegistryMutex;
std::map<QString, std::weak_ptr<TDatabase>> gOpenDatabases; // key: canonical path or "mem:" + name

// Writes the template image to path (through a temporary file, so no half-made database is
// ever left behind) and stamps the initial passwords.
void CreateDatabaseFile(const QString &path, const TEngineSettings &settings)
{
    const QByteArray &image = TemplateImage();
    const QString temp = path + QStringLiteral(".creating");
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size()) {
            QFile::remove(temp);
            throw EEngineError(1119, QStringLiteral("error in creating database file '%1': %2").arg(path, file.errorString()));
        }
    }
    sqlite3 *db = nullptr;
    try {
        db = OpenRawConnection(temp, SQLITE_OPEN_READWRITE);
        SqlExec(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
        SqlExec(db, QStringLiteral("BEGIN"));
        SetInitialPasswords(db, settings);
        SqlExec(db, QStringLiteral("COMMIT"));
        SqlExec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        sqlite3_close(db);
        db = nullptr;
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(temp);
        throw;
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw EEngineError(1119, QStringLiteral("error in creating database file '%1'").arg(path));
    }
}

// Format 4 and older stored a NUMBER that was not a whole number within 18 digits as a double.
// Each such value becomes the shortest decimal that reads back as that double (at most 17
// digits), which is exactly what it held, in the stored form of today (a whole number within 64
// bits as an integer, up to 15 significant digits as a double, more as text). Distinct doubles
// give distinct decimals, so unique keys stay unique. Triggers and checks do not run: the values
// do not change.
void ConvertStoredNumbers(sqlite3 *db)
{
    std::vector<std::pair<QString, QString>> columns;
    {
        TSqlStmt list(db, QStringLiteral("SELECT o.sqlite_name, c.sqlite_name FROM brv_columns c JOIN brv_objects o "
                                         "ON o.obj_id = c.obj_id WHERE o.object_type = 'TABLE' AND o.sqlite_name IS NOT NULL "
                                         "AND c.data_type IN ('NUMBER', 'FLOAT') AND EXISTS (SELECT 1 FROM sqlite_schema s "
                                         "WHERE s.type = 'table' AND s.name = o.sqlite_name) ORDER BY 1, 2"));
        while (list.Step()) {
            columns.emplace_back(list.Text(0), list.Text(1));
        }
    }
    int triggers = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    SqlExec(db, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    const auto restore = [&] {
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
        SqlExec(db, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    };
    const auto quote = [](const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    try {
        for (const auto &[table, column] : columns) {
            std::vector<std::pair<qint64, double>> values;
            {
                TSqlStmt read(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1) = 'real'").arg(quote(column), quote(table)));
                while (read.Step()) {
                    values.emplace_back(read.Int(0), read.Real(1));
                }
            }
            if (values.empty()) {
                continue;
            }
            TSqlStmt write(db, QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = ?2").arg(quote(table), quote(column)));
            for (const auto &[rowid, d] : values) {
                if (!std::isfinite(d)) {
                    continue;
                }
                TOraNumber n;
                try {
                    n = TOraNumber::FromDecimal(TDecimal::FromDoubleShortest(d));
                } catch (const EOraError &) {
                    continue; // beyond NUMBER's range: left as it was
                }
                write.Reset();
                if (n.IsInt) {
                    write.Bind(1, static_cast<long long>(n.Int));
                } else if (n.StoresAsText()) {
                    write.Bind(1, n.StorageText());
                } else {
                    sqlite3_bind_double(write.Handle(), 1, n.Dbl);
                }
                write.Bind(2, static_cast<long long>(rowid));
                write.Run();
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void CheckCatalogVersion(sqlite3 *db, const QString &path)
{
    const int version = SqlScalar(db, QStringLiteral("PRAGMA user_version")).toInt();
    const bool hasCatalog =
        SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_objects'")).isValid();
    if (version == kCatalogVersion && hasCatalog) {
        return;
    }
    if (!hasCatalog || version == 0) {
        throw EEngineError(1122, QStringLiteral("database file %1 failed verification check: not a Brenvo database").arg(path));
    }
    if (version >= 2 && version <= 4) {
        // Format 2 lacks the catalogue of object types and its dictionary views. Format 3 has
        // every table on a hidden row id column, which format 4 still reads; format 4 files may
        // key a table's rows on its primary key, which older programs must not open. Format 5
        // stores numbers as exact decimals (ConvertStoredNumbers).
        SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (version == 2) {
                PlsqlCreateTypeCatalog(db);
                TCatalog cat(db);
                PlsqlBuildTypeDictionary(cat);
            }
            ConvertStoredNumbers(db);
            SqlExec(db, QStringLiteral("PRAGMA user_version = %1").arg(kCatalogVersion));
            SqlExec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            SqlExec(db, QStringLiteral("ROLLBACK"));
            throw;
        }
        return;
    }
    if (version > kCatalogVersion) {
        throw EEngineError(1122, QStringLiteral("database file %1 failed verification check: catalogue format %2 "
                                                "is newer than this program supports (%3)")
                                     .arg(path).arg(version).arg(kCatalogVersion));
    }
    // No older format has been released yet; an older stamp cannot be read safely.
    throw EEngineError(1122, QStringLiteral("database file %1 failed verification check: catalogue format %2 "
                                            "is too old to be upgraded (current %3)")
                                 .arg(path).arg(version).arg(kCatalogVersion));
}

// A lock file its process left when it was killed while making it (no process id written yet),
// or the ".rmlock" of a stale lock's removal killed half-way: QLockFile cannot tell either from
// a live holder's, and the file would stay locked for good. A live holder takes the kernel's lock
// on its file as soon as it has made it, and the kernel lets go of that lock when the holder
// dies: a file that is without it, and old enough that no holder is still between making it and
// locking it, was left behind. Removed under that lock, as QLockFile removes a stale one.
bool RemoveAbandonedLockFile(const QString &file)
{
    using namespace std::chrono;
    const QByteArray name = QFile::encodeName(file);
    constexpr auto settle = milliseconds(100);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return errno == ENOENT; // gone already
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a live holder
            return false;
        }
        struct stat info {};
        const bool old = ::fstat(fd, &info) == 0 &&
                         system_clock::now() - system_clock::time_point(duration_cast<system_clock::duration>(
                                                   seconds(info.st_mtim.tv_sec) + nanoseconds(info.st_mtim.tv_nsec))) >=
                             settle;
        if (old) {
            const bool removed = ::unlink(name.constData()) == 0;
            ::close(fd);
            return removed;
        }
        ::close(fd);
        std::this_thread::sleep_for(settle);
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDatabase

TDatabase::TDatabase() : FImpl(std::make_unique<TDatabaseImpl>()) {}

TDatabase::~TDatabase()
{
    if (FImpl && FImpl->Runner) {
        FImpl->Runner->Stop();
        FImpl->Clock->SetListener({});
    }
    if (FImpl && !FImpl->Memory && !FImpl->FilePath.isEmpty()) {
        // BEFORE SHUTDOWN triggers of a database file run on a session of their own while the
        // database is still whole (what a memory database's triggers wrote goes with it)
        sqlite3 *own = nullptr;  // the probe connection when the keeper was lent
        try {
            sqlite3 *probe = FImpl->Keeper;
            if (probe == nullptr) {
                probe = own = FImpl->OpenConnection();
            }
            PlsqlFireDatabaseEvent(std::shared_ptr<TDatabase>(this, [](TDatabase *) {}), probe, QStringLiteral("SHUTDOWN"));
        } catch (...) {
        }
        // the column usage recorded since the last flush is kept with the file, as a clean
        // shutdown of Oracle's writes its monitoring data; with none, the file is left alone
        if (ColumnUsagePending(*FImpl)) {
            try {
                sqlite3 *writer = FImpl->Keeper != nullptr ? FImpl->Keeper : own;
                if (writer == nullptr) {
                    writer = own = FImpl->OpenConnection();
                }
                SqlExec(writer, QStringLiteral("BEGIN IMMEDIATE"));
                try {
                    FlushColumnUsage(*FImpl, writer);
                    SqlExec(writer, QStringLiteral("COMMIT"));
                } catch (...) {
                    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
                }
            } catch (...) {
            }
        }
        if (own != nullptr) {
            sqlite3_close_v2(own);
        }
    }
    std::lock_guard lock(gRegistryMutex);
    for (auto it = gOpenDatabases.begin(); it != gOpenDatabases.end();) {
        it = it->second.expired() ? gOpenDatabases.erase(it) : std::next(it);
    }
}

std::shared_ptr<TDatabase> TDatabase::OpenFile(const QString &path, const TEngineSettings &settings)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    std::lock_guard lock(gRegistryMutex);
    const QString key = QStringLiteral("file:") + (info.exists() ? info.canonicalFilePath() : absolute);
    if (auto existing = gOpenDatabases[key].lock()) {
        return existing;
    }
    std::shared_ptr<TDatabase> database(new TDatabase());
    TDatabaseImpl &impl = *database->FImpl;
    impl.Settings = settings;
    impl.FilePath = absolute;
    impl.Name = info.fileName();
    impl.Lock = std::make_unique<QLockFile>(absolute + QStringLiteral(".lock"));
    impl.Lock->setStaleLockTime(0);
    if (!impl.Lock->tryLock(0) &&
        !(RemoveAbandonedLockFile(absolute + QStringLiteral(".lock.rmlock")) &&
          RemoveAbandonedLockFile(absolute + QStringLiteral(".lock")) && impl.Lock->tryLock(0))) {
        qint64 pid = 0;
        QString host, app;
        impl.Lock->getLockInfo(&pid, &host, &app);
        throw EEngineError(1102, QStringLiteral("cannot mount database in EXCLUSIVE mode: %1 is in use by another "
                                                "process (%2, pid %3)")
                                     .arg(absolute, app.isEmpty() ? QStringLiteral("unknown") : app)
                                     .arg(pid));
    }
    if (!QFileInfo::exists(absolute)) {
        // SQLite's companions of a file deleted by hand belong to that file: opened with the new
        // one, its write-ahead log would bring the old pages back into it, and the autonomous
        // units' journal would write the old file's rows into the new one's tables. The lock is
        // ours, so no other process uses them.
        const QString journal = TAutonomousJournal::PathFor(absolute);
        for (const QString &companion : {absolute + QStringLiteral("-wal"), absolute + QStringLiteral("-shm"),
                                         absolute + QStringLiteral("-journal"), journal,
                                         journal + QStringLiteral("-wal"), journal + QStringLiteral("-shm"),
                                         journal + QStringLiteral("-journal")}) {
            QFile::remove(companion);
        }
        CreateDatabaseFile(absolute, settings);
    }
    impl.Keeper = OpenRawConnection(absolute, SQLITE_OPEN_READWRITE);
    CheckCatalogVersion(impl.Keeper, absolute);
    RepairRebuiltViews(impl.Keeper);
    RefreshColumnDictionary(impl.Keeper);
    TCatalog(impl.Keeper).AddMissingColumns();
    RefreshObjectDictionary(impl.Keeper);
    // a file of an earlier build gets this build's catalogue views
    UpgradeDictionary(impl.Keeper);
    {
        // built-in packages this version has that the file does not list yet
        TCatalog cat(impl.Keeper);
        SqlExec(impl.Keeper, QStringLiteral("BEGIN"));
        try {
            PlsqlBuildBuiltinPackages(cat);
            SqlExec(impl.Keeper, QStringLiteral("COMMIT"));
        } catch (...) {
            SqlExec(impl.Keeper, QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    AddMissingDynamicViews(impl.Keeper);
    SqlExec(impl.Keeper, QStringLiteral("PRAGMA journal_mode = WAL"));
    PlsqlFireDatabaseEvent(database, impl.Keeper, QStringLiteral("STARTUP"));
    impl.KeeperLendable = true;
    StartJobRunner(database);
    impl.Runner->Wake(); // the file may hold jobs that are due
    gOpenDatabases[QStringLiteral("file:") + QFileInfo(absolute).canonicalFilePath()] = database;
    return database;
}

std::shared_ptr<TDatabase> TDatabase::OpenMemory(const QString &name, const TEngineSettings &settings)
{
    std::lock_guard lock(gRegistryMutex);
    QString memoryName = name;
    if (memoryName.isEmpty()) {
        memoryName = QStringLiteral("mem%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    } else if (auto existing = gOpenDatabases[QStringLiteral("mem:") + name].lock()) {
        return existing;
    }
    std::shared_ptr<TDatabase> database(new TDatabase());
    TDatabaseImpl &impl = *database->FImpl;
    impl.Settings = settings;
    impl.Memory = true;
    impl.Name = memoryName;
    // A memory database is a private file on tmpfs where there is one: unlike SQLite's memdb it
    // gives WAL semantics, so readers never wait for a writer, exactly as with database files.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/brenvo-XXXXXX"));
    if (!dir.isValid()) {
        throw EEngineError(1119, QStringLiteral("error in creating memory database '%1'").arg(memoryName));
    }
    dir.setAutoRemove(false);
    impl.TempDir = dir.path();
    impl.FilePath = dir.filePath(QStringLiteral("db.sqlite"));
    CreateDatabaseFile(impl.FilePath, settings);
    impl.Keeper = OpenRawConnection(impl.FilePath, SQLITE_OPEN_READWRITE);
    SqlExec(impl.Keeper, QStringLiteral("PRAGMA journal_mode = WAL"));
    StartJobRunner(database);
    gOpenDatabases[QStringLiteral("mem:") + memoryName] = database;
    return database;
}

QString TDatabase::Path() const
{
    return FImpl->Memory ? QString() : FImpl->FilePath;
}

QString TDatabase::Name() const
{
    return FImpl->Name;
}

bool TDatabase::IsMemory() const
{
    return FImpl->Memory;
}

const TEngineSettings &TDatabase::Settings() const
{
    return FImpl->Settings;
}

int TDatabase::CatalogVersion()
{
    return kCatalogVersion;
}

} // namespace engine
