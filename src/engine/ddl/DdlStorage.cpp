// Tablespaces, data and temp files and rollback segments: their statements, their catalogue
// tables, and the space map the storage views read.
//
// A block is one SQLite page. Each table and index is a segment of a tablespace; its extents are
// the runs of consecutive pages it owns in the database file (dbstat). A tablespace's pages are
// numbered, in page order, as blocks of its data files: the declared size of each file in file
// order first, then what an autoextensible file may grow by. The first kStgHeaderBlocks blocks
// of a file hold its header, so a file's used and free blocks add up to its USER_BLOCKS. Files
// are recorded, never created on disk. The map is computed when a storage view is read and kept
// for the connection until the database changes.

#include "engine/ddl/DdlStorage.h"

#include "engine/Engine.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/AstStorage.h"
#include "engine/storage/SqliteUtil.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sqlite3.h>

namespace engine {

namespace {

constexpr long long kStgHeaderBlocks = 8;
constexpr long long kStgUnlimitedBytes = 34359721984LL;

const char *const kStgCatalogSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_tablespaces(
  tablespace_name TEXT PRIMARY KEY, contents TEXT NOT NULL DEFAULT 'PERMANENT', bigfile TEXT NOT NULL DEFAULT 'NO',
  status TEXT NOT NULL DEFAULT 'ONLINE', logging TEXT NOT NULL DEFAULT 'LOGGING', force_logging TEXT NOT NULL DEFAULT 'NO',
  extent_management TEXT NOT NULL DEFAULT 'LOCAL', allocation_type TEXT NOT NULL DEFAULT 'SYSTEM', uniform_size INTEGER,
  segment_space TEXT NOT NULL DEFAULT 'AUTO', min_extlen INTEGER NOT NULL DEFAULT 65536, def_initial INTEGER NOT NULL DEFAULT 65536,
  def_next INTEGER, def_min INTEGER NOT NULL DEFAULT 1, def_max INTEGER, def_pctinc INTEGER,
  retention TEXT NOT NULL DEFAULT 'NOT APPLY', backup TEXT NOT NULL DEFAULT 'NOT ACTIVE', block_size INTEGER);
CREATE TABLE IF NOT EXISTS brv_files(
  temp TEXT NOT NULL DEFAULT 'N', file_id INTEGER NOT NULL, file_name TEXT NOT NULL UNIQUE, tablespace_name TEXT NOT NULL,
  bytes INTEGER NOT NULL, autoextensible TEXT NOT NULL DEFAULT 'NO', increment_bytes INTEGER NOT NULL DEFAULT 0,
  maxbytes INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT 'ONLINE', PRIMARY KEY(temp, file_id));
CREATE TABLE IF NOT EXISTS brv_rollback_segs(
  segment_name TEXT PRIMARY KEY, owner TEXT NOT NULL, tablespace_name TEXT NOT NULL, segment_id INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'OFFLINE', initial_extent INTEGER, next_extent INTEGER, min_extents INTEGER NOT NULL DEFAULT 2,
  max_extents INTEGER NOT NULL DEFAULT 32765, pct_increase INTEGER, optimal INTEGER);
INSERT OR IGNORE INTO brv_tablespaces(tablespace_name, contents, segment_space, extent_management, allocation_type, uniform_size, logging, def_next, def_max, def_pctinc, retention)
 VALUES ('SYSTEM', 'PERMANENT', 'MANUAL', 'LOCAL', 'SYSTEM', NULL, 'LOGGING', NULL, 2147483645, NULL, 'NOT APPLY'),
        ('SYSAUX', 'PERMANENT', 'AUTO', 'LOCAL', 'SYSTEM', NULL, 'LOGGING', NULL, 2147483645, NULL, 'NOT APPLY'),
        ('UNDOTBS1', 'UNDO', 'MANUAL', 'LOCAL', 'SYSTEM', NULL, 'LOGGING', NULL, 2147483645, NULL, 'NOGUARANTEE'),
        ('TEMP', 'TEMPORARY', 'MANUAL', 'LOCAL', 'UNIFORM', 1048576, 'NOLOGGING', 1048576, NULL, 0, 'NOT APPLY'),
        ('USERS', 'PERMANENT', 'AUTO', 'LOCAL', 'SYSTEM', NULL, 'LOGGING', NULL, 2147483645, NULL, 'NOT APPLY');
INSERT OR IGNORE INTO brv_files(temp, file_id, file_name, tablespace_name, bytes, autoextensible, increment_bytes, maxbytes)
 VALUES ('N', 1, 'system01.dbf', 'SYSTEM', 10485760, 'YES', 10485760, 34359721984),
        ('N', 2, 'sysaux01.dbf', 'SYSAUX', 10485760, 'YES', 10485760, 34359721984),
        ('N', 3, 'undotbs01.dbf', 'UNDOTBS1', 10485760, 'YES', 5242880, 34359721984),
        ('N', 4, 'users01.dbf', 'USERS', 5242880, 'YES', 1310720, 34359721984),
        ('Y', 1, 'temp01.dbf', 'TEMP', 33554432, 'YES', 655360, 34359721984);
INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES
 ('DBA', 'ALTER TABLESPACE', 'YES'), ('DBA', 'DROP TABLESPACE', 'YES'), ('DBA', 'MANAGE TABLESPACE', 'YES'),
 ('DBA', 'CREATE ROLLBACK SEGMENT', 'YES'), ('DBA', 'ALTER ROLLBACK SEGMENT', 'YES'), ('DBA', 'DROP ROLLBACK SEGMENT', 'YES');
)SQL";

[[noreturn]] void StgFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

void StgRequire(TSessionImpl &s, const char *privilege, int offset, const char *alternative = nullptr)
{
    if (s.HasSystemPrivilege(QString::fromLatin1(privilege)) ||
        (alternative != nullptr && s.HasSystemPrivilege(QString::fromLatin1(alternative)))) {
        return;
    }
    StgFail(1031, QStringLiteral("insufficient privileges"), offset);
}

int StgMajorVersion(const TSessionImpl &s)
{
    return s.Db->Settings.ServerVersion.section(QLatin1Char('.'), 0, 0).toInt();
}

bool StgAutomaticUndo(const TSessionImpl &s)
{
    const QStringList parts = s.Db->Settings.ServerVersion.split(QLatin1Char('.'));
    return parts.value(0).toInt() >= 9;
}

int StgBlockSize(sqlite3 *db)
{
    return SqlScalar(db, QStringLiteral("PRAGMA page_size")).toInt();
}

QString StgContents(sqlite3 *db, const TIdent &name)
{
    const QVariant c = SqlScalar(db, QStringLiteral("SELECT contents FROM brv_tablespaces WHERE tablespace_name = ?"), {name.Name});
    if (!c.isValid()) {
        StgFail(959, QStringLiteral("tablespace '%1' does not exist").arg(name.Name), name.Offset);
    }
    return c.toString();
}

// Adds files to a tablespace: ORA-01537 for a name already in use.
void StgAddFiles(sqlite3 *db, const QString &tablespace, bool temp, const std::vector<TStorageFileSpec> &files)
{
    const int blockSize = StgBlockSize(db);
    for (const TStorageFileSpec &f : files) {
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_files WHERE file_name = ?"), {f.Name}).isValid()) {
            StgFail(1537, QStringLiteral("cannot add file '%1' - file already part of database").arg(f.Name), f.Offset);
        }
        if (!f.Size && !f.Reuse) {
            // a file that does not exist yet needs its size
            StgFail(1119, QStringLiteral("error in creating database file '%1'").arg(f.Name), f.Offset);
        }
        const long long bytes = f.Size.value_or(100LL * 1048576);
        if (bytes < (kStgHeaderBlocks + 1) * blockSize) {
            StgFail(3214, QStringLiteral("File Size specified is smaller than minimum required"), f.Offset);
        }
        const bool auto_ = f.AutoExtend && f.AutoExtend->On;
        long long maxBytes = 0;
        long long increment = 0;
        if (auto_) {
            maxBytes = f.AutoExtend->MaxSize.value_or(-1);
            if (maxBytes < 0) {
                maxBytes = kStgUnlimitedBytes;
            }
            if (maxBytes < bytes) {
                StgFail(3206, QStringLiteral("maximum file size of (%1) blocks in AUTOEXTEND clause is out of range")
                                  .arg(maxBytes / blockSize), f.Offset);
            }
            increment = f.AutoExtend->Next.value_or(blockSize);
        }
        const long long id = SqlScalar(db, QStringLiteral("SELECT coalesce(max(file_id), 0) + 1 FROM brv_files WHERE temp = ?"),
                                       {temp ? QStringLiteral("Y") : QStringLiteral("N")}).toLongLong();
        TSqlStmt(db, QStringLiteral("INSERT INTO brv_files(temp, file_id, file_name, tablespace_name, bytes, autoextensible, "
                                    "increment_bytes, maxbytes) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"))
            .BindAll({temp ? QStringLiteral("Y") : QStringLiteral("N"), id, f.Name, tablespace, bytes,
                      auto_ ? QStringLiteral("YES") : QStringLiteral("NO"), increment, maxBytes})
            .Run();
    }
}

void StgCreateTablespace(TSessionImpl &s, const TStorageStmt &stmt)
{
    StgRequire(s, "CREATE TABLESPACE", stmt.Offset);
    sqlite3 *db = s.Conn;
    if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_tablespaces WHERE tablespace_name = ?"), {stmt.Name.Name}).isValid()) {
        StgFail(1543, QStringLiteral("tablespace '%1' already exists").arg(stmt.Name.Name), stmt.Name.Offset);
    }
    if (stmt.Files.empty()) {
        StgFail(2199, QStringLiteral("missing DATAFILE/TEMPFILE clause"), stmt.Offset);
    }
    if (stmt.Bigfile && stmt.Files.size() > 1) {
        StgFail(32774, QStringLiteral("more than one file was specified for bigfile tablespace %1").arg(stmt.Name.Name),
                stmt.Files[1].Offset);
    }
    const int blockSize = StgBlockSize(db);
    if (stmt.BlockSize && *stmt.BlockSize != blockSize) {
        // only the database's own block size has a buffer cache here
        StgFail(29339, QStringLiteral("tablespace block size %1 does not match configured block sizes").arg(*stmt.BlockSize),
                stmt.Offset);
    }
    const bool temp = stmt.Contents == QLatin1String("TEMPORARY");
    const bool undo = stmt.Contents == QLatin1String("UNDO");
    const bool dictionary = stmt.ExtentManagement == QLatin1String("DICTIONARY");
    if (dictionary && (temp || undo)) {
        StgFail(12913, QStringLiteral("Cannot create dictionary managed tablespace"), stmt.Offset);
    }
    const TStorageAttributes st = stmt.Storage.value_or(TStorageAttributes{});
    const QString allocation = temp ? QStringLiteral("UNIFORM") : stmt.Allocation.isEmpty() ? QStringLiteral("SYSTEM") : stmt.Allocation;
    const QVariant uniform = allocation == QLatin1String("UNIFORM") ? QVariant(stmt.UniformSize.value_or(1048576)) : QVariant();
    const long long initial = uniform.isValid() ? uniform.toLongLong() : st.Initial.value_or(65536);
    TSqlStmt(db, QStringLiteral("INSERT INTO brv_tablespaces(tablespace_name, contents, bigfile, status, logging, force_logging, "
                                "extent_management, allocation_type, uniform_size, segment_space, min_extlen, def_initial, def_next, "
                                "def_min, def_max, def_pctinc, retention, block_size) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .BindAll({stmt.Name.Name, stmt.Contents, stmt.Bigfile ? QStringLiteral("YES") : QStringLiteral("NO"),
                  stmt.Status.isEmpty() ? QStringLiteral("ONLINE") : stmt.Status,
                  temp ? QStringLiteral("NOLOGGING") : stmt.Logging.isEmpty() ? QStringLiteral("LOGGING") : stmt.Logging,
                  stmt.ForceLogging ? QStringLiteral("YES") : QStringLiteral("NO"),
                  dictionary ? QStringLiteral("DICTIONARY") : QStringLiteral("LOCAL"), dictionary ? QStringLiteral("USER") : allocation,
                  uniform, temp || undo || stmt.SegmentSpace == QLatin1String("MANUAL") || dictionary ? QStringLiteral("MANUAL") : QStringLiteral("AUTO"),
                  stmt.MinimumExtent.value_or(uniform.isValid() ? uniform.toLongLong() : 65536), initial,
                  uniform.isValid() ? uniform : (st.Next ? QVariant(*st.Next) : QVariant()), st.MinExtents.value_or(1),
                  temp ? QVariant() : QVariant(st.MaxExtents.value_or(2147483645)),
                  temp ? QVariant(0) : (st.PctIncrease ? QVariant(*st.PctIncrease) : QVariant()),
                  undo ? (stmt.Retention.isEmpty() ? QStringLiteral("NOGUARANTEE") : stmt.Retention) : QStringLiteral("NOT APPLY"),
                  blockSize})
        .Run();
    StgAddFiles(db, stmt.Name.Name, temp, stmt.Files);
}

// Every place a tablespace's name is recorded.
void StgRenameTablespace(sqlite3 *db, const QString &from, const QString &to)
{
    const QVariantList names{to, from};
    for (const char *sql : {"UPDATE brv_tablespaces SET tablespace_name = ?1 WHERE tablespace_name = ?2",
                            "UPDATE brv_files SET tablespace_name = ?1 WHERE tablespace_name = ?2",
                            "UPDATE brv_rollback_segs SET tablespace_name = ?1 WHERE tablespace_name = ?2",
                            "UPDATE brv_tables SET tablespace_name = ?1 WHERE tablespace_name = ?2",
                            "UPDATE brv_indexes SET tablespace_name = ?1 WHERE tablespace_name = ?2",
                            "UPDATE brv_constraints SET index_tablespace = ?1 WHERE index_tablespace = ?2",
                            "UPDATE brv_recyclebin SET ts_name = ?1 WHERE ts_name = ?2",
                            "UPDATE brv_users SET default_tablespace = ?1 WHERE default_tablespace = ?2",
                            "UPDATE brv_users SET temporary_tablespace = ?1 WHERE temporary_tablespace = ?2"}) {
        TSqlStmt(db, QString::fromLatin1(sql)).BindAll(names).Run();
    }
}

void StgAlterTablespace(TSessionImpl &s, const TStorageStmt &stmt)
{
    sqlite3 *db = s.Conn;
    const QString name = stmt.Name.Name;
    const QString action = stmt.Action;
    const bool manage = action == QLatin1String("ONLINE") || action == QLatin1String("OFFLINE") ||
                        action == QLatin1String("READ ONLY") || action == QLatin1String("READ WRITE") ||
                        action.endsWith(QLatin1String("BACKUP"));
    StgRequire(s, "ALTER TABLESPACE", stmt.Offset, manage ? "MANAGE TABLESPACE" : nullptr);
    const QString contents = StgContents(db, stmt.Name);
    const bool temp = contents == QLatin1String("TEMPORARY");
    const auto set = [&](const QString &column, const QVariant &value) {
        TSqlStmt(db, QStringLiteral("UPDATE brv_tablespaces SET %1 = ? WHERE tablespace_name = ?").arg(column))
            .BindAll({value, name})
            .Run();
    };
    if (action == QLatin1String("ADD")) {
        if ((stmt.FileKind == QLatin1String("TEMPFILE")) != temp) {
            StgFail(temp ? 3217 : 3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"), stmt.Offset);
        }
        if (SqlScalar(db, QStringLiteral("SELECT bigfile FROM brv_tablespaces WHERE tablespace_name = ?"), {name}).toString() ==
            QLatin1String("YES")) {
            StgFail(32771, QStringLiteral("cannot add file to bigfile tablespace"), stmt.Offset);
        }
        StgAddFiles(db, name, temp, stmt.Files);
    } else if (action == QLatin1String("RENAME")) {
        if (StgMajorVersion(s) < 10) {
            StgFail(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"), stmt.NewName.Offset);
        }
        if (name == QLatin1String("SYSTEM")) {
            StgFail(712, QStringLiteral("cannot rename system tablespace"), stmt.Name.Offset);
        }
        if (name == QLatin1String("SYSAUX")) {
            StgFail(13502, QStringLiteral("Cannot rename SYSAUX tablespace"), stmt.Name.Offset);
        }
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_tablespaces WHERE tablespace_name = ?"), {stmt.NewName.Name}).isValid()) {
            StgFail(2154, QStringLiteral("a tablespace with the name '%1' is found").arg(stmt.NewName.Name), stmt.NewName.Offset);
        }
        StgRenameTablespace(db, name, stmt.NewName.Name);
    } else if (action == QLatin1String("COALESCE")) {
        // locally managed: free extents are always merged
    } else if (action == QLatin1String("ONLINE") || action == QLatin1String("OFFLINE")) {
        if (temp) {
            StgFail(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"), stmt.Offset);
        }
        if (name == QLatin1String("SYSTEM") && action == QLatin1String("OFFLINE")) {
            StgFail(1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"), stmt.Name.Offset);
        }
        set(QStringLiteral("status"), action);
    } else if (action == QLatin1String("READ ONLY") || action == QLatin1String("READ WRITE")) {
        if (temp || contents == QLatin1String("UNDO")) {
            StgFail(temp ? 3217 : 30021, temp ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                                              : QStringLiteral("Operation not allowed on undo tablespace"), stmt.Offset);
        }
        if (name == QLatin1String("SYSTEM")) {
            StgFail(1643, QStringLiteral("system tablespace can not be made read only"), stmt.Name.Offset);
        }
        set(QStringLiteral("status"), action == QLatin1String("READ ONLY") ? QStringLiteral("READ ONLY") : QStringLiteral("ONLINE"));
    } else if (action == QLatin1String("BEGIN BACKUP") || action == QLatin1String("END BACKUP")) {
        if (temp) {
            StgFail(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"), stmt.Offset);
        }
        const bool begin = action.startsWith(QLatin1String("BEGIN"));
        const QString now = SqlScalar(db, QStringLiteral("SELECT backup FROM brv_tablespaces WHERE tablespace_name = ?"), {name}).toString();
        if (begin == (now == QLatin1String("ACTIVE"))) {
            StgFail(begin ? 1146 : 1142, begin ? QStringLiteral("cannot start online backup - file 1 is already in backup")
                                               : QStringLiteral("cannot end online backup - none of the files are in backup"),
                    stmt.Offset);
        }
        set(QStringLiteral("backup"), begin ? QStringLiteral("ACTIVE") : QStringLiteral("NOT ACTIVE"));
    } else if (action == QLatin1String("NO FORCE LOGGING")) {
        set(QStringLiteral("force_logging"), QStringLiteral("NO"));
    } else {
        // ATTRIBUTES
        if (!stmt.Logging.isEmpty()) {
            if (temp) {
                StgFail(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"), stmt.Offset);
            }
            set(QStringLiteral("logging"), stmt.Logging);
        }
        if (stmt.ForceLogging) {
            set(QStringLiteral("force_logging"), QStringLiteral("YES"));
        }
        if (stmt.MinimumExtent) {
            set(QStringLiteral("min_extlen"), *stmt.MinimumExtent);
        }
        if (!stmt.Retention.isEmpty()) {
            if (contents != QLatin1String("UNDO")) {
                StgFail(30044, QStringLiteral("'Retention' can only specified for undo tablespace"), stmt.Offset);
            }
            set(QStringLiteral("retention"), stmt.Retention);
        }
        if (!stmt.Status.isEmpty()) {
            set(QStringLiteral("status"), stmt.Status);
        }
        if (stmt.Storage) {
            const TStorageAttributes &st = *stmt.Storage;
            if (st.Initial) set(QStringLiteral("def_initial"), *st.Initial);
            if (st.Next) set(QStringLiteral("def_next"), *st.Next);
            if (st.MinExtents) set(QStringLiteral("def_min"), *st.MinExtents);
            if (st.MaxExtents) set(QStringLiteral("def_max"), *st.MaxExtents);
            if (st.PctIncrease) set(QStringLiteral("def_pctinc"), *st.PctIncrease);
        }
        if (stmt.BlockSize || !stmt.ExtentManagement.isEmpty() || !stmt.SegmentSpace.isEmpty()) {
            StgFail(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"), stmt.Offset);
        }
    }
}

struct TStgFileInfo {
    QString Tablespace;
    bool Temp = false;
    long long Id = 0;
};

TStgFileInfo StgFindFile(sqlite3 *db, const QString &name, int offset)
{
    TSqlStmt q(db, QStringLiteral("SELECT tablespace_name, temp, file_id FROM brv_files WHERE file_name = ?"));
    q.BindAll({name});
    if (!q.Step()) {
        StgFail(1516, QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(name), offset);
    }
    return {q.Text(0), q.Text(1) == QLatin1String("Y"), q.Int(2)};
}

long long StgUsedBlocksOfFile(sqlite3 *db, const TStgFileInfo &f);

void StgAlterDatabase(TSessionImpl &s, const TStorageStmt &stmt)
{
    StgRequire(s, "ALTER DATABASE", stmt.Offset);
    sqlite3 *db = s.Conn;
    const int blockSize = StgBlockSize(db);
    for (int i = 0; i < stmt.FileNames.size(); ++i) {
        const TStgFileInfo f = StgFindFile(db, stmt.FileNames[i], stmt.FileOffsets[size_t(i)]);
        if (f.Temp != (stmt.FileKind == QLatin1String("TEMPFILE"))) {
            StgFail(1516, QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(stmt.FileNames[i]),
                    stmt.FileOffsets[size_t(i)]);
        }
        const QVariantList key{f.Temp ? QStringLiteral("Y") : QStringLiteral("N"), f.Id};
        if (stmt.Action == QLatin1String("RESIZE")) {
            const long long used = f.Temp ? 0 : StgUsedBlocksOfFile(db, f);
            if (*stmt.Resize < (kStgHeaderBlocks + used) * blockSize || *stmt.Resize < (kStgHeaderBlocks + 1) * blockSize) {
                StgFail(3297, QStringLiteral("file contains used data beyond requested RESIZE value"), stmt.Offset);
            }
            TSqlStmt(db, QStringLiteral("UPDATE brv_files SET bytes = ?3 WHERE temp = ?1 AND file_id = ?2"))
                .BindAll(key + QVariantList{*stmt.Resize})
                .Run();
        } else if (stmt.Action == QLatin1String("AUTOEXTEND")) {
            const TStorageAutoExtend &a = *stmt.AutoExtend;
            long long maxBytes = a.On ? (a.MaxSize && *a.MaxSize >= 0 ? *a.MaxSize : kStgUnlimitedBytes) : 0;
            TSqlStmt(db, QStringLiteral("UPDATE brv_files SET autoextensible = ?3, increment_bytes = ?4, maxbytes = ?5 "
                                        "WHERE temp = ?1 AND file_id = ?2"))
                .BindAll(key + QVariantList{a.On ? QStringLiteral("YES") : QStringLiteral("NO"),
                                            a.On ? a.Next.value_or(blockSize) : 0, maxBytes})
                .Run();
        } else {
            if (f.Tablespace == QLatin1String("SYSTEM") && stmt.Action == QLatin1String("OFFLINE")) {
                StgFail(1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"), stmt.Offset);
            }
            TSqlStmt(db, QStringLiteral("UPDATE brv_files SET status = ?3 WHERE temp = ?1 AND file_id = ?2"))
                .BindAll(key + QVariantList{stmt.Action == QLatin1String("OFFLINE") ? QStringLiteral("OFFLINE")
                                                                                      : QStringLiteral("ONLINE")})
                .Run();
        }
    }
}

void StgDropTablespace(TSessionImpl &s, const TStorageStmt &stmt, const std::function<void(long long)> &dropTable)
{
    StgRequire(s, "DROP TABLESPACE", stmt.Offset);
    sqlite3 *db = s.Conn;
    const QString name = stmt.Name.Name;
    const QString contents = StgContents(db, stmt.Name);
    if (name == QLatin1String("SYSTEM")) {
        StgFail(1550, QStringLiteral("cannot drop system tablespace"), stmt.Name.Offset);
    }
    if (name == QLatin1String("SYSAUX")) {
        StgFail(13501, QStringLiteral("Cannot drop SYSAUX tablespace"), stmt.Name.Offset);
    }
    if (contents == QLatin1String("UNDO") &&
        !SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_tablespaces WHERE contents = 'UNDO' AND tablespace_name <> ?"), {name}).isValid()) {
        StgFail(30013, QStringLiteral("undo tablespace '%1' is currently in use").arg(name), stmt.Name.Offset);
    }
    if (name == QLatin1String("USERS") || name == QLatin1String("TEMP")) {
        // the database's default tablespaces
        if (name == QLatin1String("USERS")) {
            StgFail(12919, QStringLiteral("Can not drop the default permanent tablespace"), stmt.Name.Offset);
        }
        StgFail(12906, QStringLiteral("cannot drop default temporary tablespace"), stmt.Name.Offset);
    }
    const QString tablesSql = QStringLiteral(
        "SELECT t.obj_id FROM brv_tables t JOIN brv_objects o ON o.obj_id = t.obj_id WHERE t.tablespace_name = ?1 "
        "UNION SELECT i.table_obj_id FROM brv_indexes i WHERE i.tablespace_name = ?1 "
        "UNION SELECT k.obj_id FROM brv_constraints k WHERE k.index_tablespace = ?1 "
        "UNION SELECT r.obj_id FROM brv_recyclebin r WHERE r.ts_name = ?1 AND r.type = 'TABLE' "
        "UNION SELECT 0 FROM brv_rollback_segs g WHERE g.tablespace_name = ?1");
    QList<long long> tables;
    {
        TSqlStmt q(db, tablesSql);
        q.BindAll({name});
        while (q.Step()) {
            tables << q.Int(0);
        }
    }
    if (!tables.isEmpty()) {
        if (!stmt.IncludingContents) {
            StgFail(1549, QStringLiteral("tablespace not empty, use INCLUDING CONTENTS option"), stmt.Name.Offset);
        }
        if (tables.contains(0)) {
            StgFail(1561, QStringLiteral("failed to remove all objects in the tablespace specified"), stmt.Name.Offset);
        }
        // Tables whose indexes alone lie here go too, as their segments would be lost.
        for (long long id : tables) {
            if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_objects WHERE obj_id = ?"), {id}).isValid()) {
                dropTable(id);
            }
        }
    }
    if (SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_users WHERE default_tablespace = ?1 OR temporary_tablespace = ?1"),
                  {name}).isValid()) {
        // Oracle moves such users to the database's defaults
        TSqlStmt(db, QStringLiteral("UPDATE brv_users SET default_tablespace = 'USERS' WHERE default_tablespace = ?")).BindAll({name}).Run();
        TSqlStmt(db, QStringLiteral("UPDATE brv_users SET temporary_tablespace = 'TEMP' WHERE temporary_tablespace = ?")).BindAll({name}).Run();
    }
    TSqlStmt(db, QStringLiteral("DELETE FROM brv_files WHERE tablespace_name = ?")).BindAll({name}).Run();
    TSqlStmt(db, QStringLiteral("DELETE FROM brv_tablespaces WHERE tablespace_name = ?")).BindAll({name}).Run();
}

// Rollback segments: managed by hand before 9.0; from 9.0 the undo tablespace holds
// system-managed segments and these statements fail with ORA-30019.
void StgRollbackSegment(TSessionImpl &s, const TStorageStmt &stmt)
{
    sqlite3 *db = s.Conn;
    const QString name = stmt.Name.Name;
    StgRequire(s, stmt.Verb == QLatin1String("CREATE") ? "CREATE ROLLBACK SEGMENT"
                  : stmt.Verb == QLatin1String("ALTER") ? "ALTER ROLLBACK SEGMENT" : "DROP ROLLBACK SEGMENT",
               stmt.Offset);
    const bool fixed = name == QLatin1String("SYSTEM") ||
                       (StgAutomaticUndo(s) && name.startsWith(QLatin1String("_SYSSMU")));
    const bool exists = fixed || SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_rollback_segs WHERE segment_name = ?"), {name}).isValid();
    if (StgAutomaticUndo(s) && stmt.Verb != QLatin1String("DROP")) {
        StgFail(30019, QStringLiteral("Illegal rollback Segment operation in Automatic Undo mode"), stmt.Offset);
    }
    if (stmt.Verb == QLatin1String("CREATE")) {
        if (exists) {
            StgFail(1535, QStringLiteral("rollback segment '%1' already exists").arg(name), stmt.Name.Offset);
        }
        const TIdent ts = stmt.Tablespace.IsEmpty() ? TIdent{QStringLiteral("SYSTEM")} : stmt.Tablespace;
        const QString contents = StgContents(db, ts);
        if (contents == QLatin1String("TEMPORARY")) {
            StgFail(2195, QStringLiteral("Attempt to create PERMANENT object in a TEMPORARY tablespace"), stmt.Tablespace.Offset);
        }
        const TStorageAttributes st = stmt.Storage.value_or(TStorageAttributes{});
        const long long id = SqlScalar(db, QStringLiteral("SELECT coalesce(max(segment_id), 0) + 1 FROM brv_rollback_segs")).toLongLong();
        const long long blockSize = StgBlockSize(db);
        TSqlStmt(db, QStringLiteral("INSERT INTO brv_rollback_segs(segment_name, owner, tablespace_name, segment_id, status, "
                                    "initial_extent, next_extent, min_extents, max_extents, pct_increase, optimal) "
                                    "VALUES(?, ?, ?, ?, 'OFFLINE', ?, ?, ?, ?, ?, ?)"))
            .BindAll({name, stmt.Public ? QStringLiteral("PUBLIC") : QStringLiteral("SYS"), ts.Name, id,
                      st.Initial.value_or(std::max<long long>(131072, 16 * blockSize)), st.Next.value_or(131072),
                      st.MinExtents.value_or(2), st.MaxExtents.value_or(32765), st.PctIncrease.value_or(0),
                      st.Optimal ? QVariant(*st.Optimal) : QVariant()})
            .Run();
        return;
    }
    if (!exists) {
        StgFail(1534, QStringLiteral("rollback segment '%1' doesn't exist").arg(name), stmt.Name.Offset);
    }
    if (stmt.Verb == QLatin1String("DROP")) {
        if (StgAutomaticUndo(s)) {
            StgFail(30019, QStringLiteral("Illegal rollback Segment operation in Automatic Undo mode"), stmt.Offset);
        }
        if (name == QLatin1String("SYSTEM")) {
            StgFail(1550, QStringLiteral("cannot drop system rollback segment"), stmt.Name.Offset);
        }
        if (SqlScalar(db, QStringLiteral("SELECT status FROM brv_rollback_segs WHERE segment_name = ?"), {name}).toString() ==
            QLatin1String("ONLINE")) {
            StgFail(1545, QStringLiteral("rollback segment '%1' specified not available").arg(name), stmt.Name.Offset);
        }
        TSqlStmt(db, QStringLiteral("DELETE FROM brv_rollback_segs WHERE segment_name = ?")).BindAll({name}).Run();
        return;
    }
    if (name == QLatin1String("SYSTEM")) {
        if (stmt.Action == QLatin1String("OFFLINE")) {
            StgFail(1541, QStringLiteral("system tablespace cannot be brought offline; shut down if necessary"), stmt.Name.Offset);
        }
        return;
    }
    if (stmt.Action == QLatin1String("ONLINE") || stmt.Action == QLatin1String("OFFLINE")) {
        TSqlStmt(db, QStringLiteral("UPDATE brv_rollback_segs SET status = ? WHERE segment_name = ?")).BindAll({stmt.Action, name}).Run();
    } else if (stmt.Action == QLatin1String("STORAGE")) {
        const TStorageAttributes &st = *stmt.Storage;
        if (st.Initial || st.MinExtents) {
            StgFail(2169, QStringLiteral("FREELISTS storage option not allowed"), stmt.Offset);
        }
        if (st.Next) TSqlStmt(db, QStringLiteral("UPDATE brv_rollback_segs SET next_extent = ? WHERE segment_name = ?")).BindAll({*st.Next, name}).Run();
        if (st.MaxExtents) TSqlStmt(db, QStringLiteral("UPDATE brv_rollback_segs SET max_extents = ? WHERE segment_name = ?")).BindAll({*st.MaxExtents, name}).Run();
        if (st.Optimal) TSqlStmt(db, QStringLiteral("UPDATE brv_rollback_segs SET optimal = ? WHERE segment_name = ?")).BindAll({*st.Optimal, name}).Run();
    }
}

// ---------------------------------------------------------------------------------------------
// The space map

struct TStgSegment {
    QString Owner, Name, Type, Tablespace;
    long long Blocks = 0;
    int Extents = 0;
    long long HeaderFile = 0, HeaderBlock = 0;
};

struct TStgExtent {
    int Segment = 0;
    int ExtentId = 0;
    long long FileId = 0, BlockId = 0, Blocks = 0;
};

struct TStgFile {
    long long Id = 0;
    QString Name, Tablespace, Contents, AutoExtensible, Status;
    bool Temp = false;
    long long DeclaredBlocks = 0, Blocks = 0, Used = 0, MaxBytes = 0, IncrementBytes = 0;
};

struct TStgMap {
    int BlockSize = 4096;
    std::vector<TStgSegment> Segments;
    std::vector<TStgExtent> Extents;
    std::vector<TStgFile> Files;
};

struct TStgCache {
    TSessionImpl *Session = nullptr;
    long long Changes = -1;
    long long DataVersion = -1;
    std::shared_ptr<const TStgMap> Map;
};

std::shared_ptr<const TStgMap> StgBuildMap(sqlite3 *db)
{
    auto map = std::make_shared<TStgMap>();
    map->BlockSize = StgBlockSize(db);
    const int bs = map->BlockSize;
    // the segment of each SQLite table and index
    QHash<QString, int> bySqliteName;
    {
        TSqlStmt q(db, QStringLiteral(
            "SELECT o.sqlite_name, o.owner, o.object_name, 'TABLE', coalesce(t.tablespace_name, CASE WHEN o.owner IN ('SYS', 'SYSTEM') "
            "THEN 'SYSTEM' END, u.default_tablespace, 'USERS') FROM brv_objects o JOIN brv_tables t ON t.obj_id = o.obj_id "
            "LEFT JOIN brv_users u ON u.name = o.owner WHERE o.object_type = 'TABLE' AND o.temporary = 'N' AND o.sqlite_name IS NOT NULL "
            "UNION ALL SELECT x.sqlite_name, x.owner, x.index_name, 'INDEX', coalesce(x.tablespace_name, CASE WHEN x.owner IN ('SYS', "
            "'SYSTEM') THEN 'SYSTEM' END, u.default_tablespace, 'USERS') FROM brv_dict_indexes x LEFT JOIN brv_users u ON u.name = x.owner "
            "WHERE x.temporary = 'N' AND x.sqlite_name IS NOT NULL"));
        while (q.Step()) {
            bySqliteName.insert(q.Text(0), int(map->Segments.size()));
            map->Segments.push_back({q.Text(1), q.Text(2), q.Text(3), q.Text(4)});
        }
    }
    // A LOB column's segment and index: its values live in the row or in the shared LOB store (a
    // SYSTEM segment), so they own no blocks of their own.
    {
        TSqlStmt q(db, QStringLiteral(
            "SELECT o.owner, printf('%010d', o.obj_id) || 'C' || printf('%05d', c.column_id) || '$$', coalesce(t.tablespace_name, "
            "CASE WHEN o.owner IN ('SYS', 'SYSTEM') THEN 'SYSTEM' END, u.default_tablespace, 'USERS') FROM brv_objects o "
            "JOIN brv_tables t ON t.obj_id = o.obj_id JOIN brv_columns c ON c.obj_id = o.obj_id LEFT JOIN brv_users u ON u.name = o.owner "
            "WHERE o.object_type = 'TABLE' AND o.temporary = 'N' AND c.data_type IN ('CLOB', 'NCLOB', 'BLOB') ORDER BY o.obj_id, c.column_id"));
        while (q.Step()) {
            map->Segments.push_back({q.Text(0), QStringLiteral("SYS_LOB") + q.Text(1), QStringLiteral("LOBSEGMENT"), q.Text(2)});
            map->Segments.push_back({q.Text(0), QStringLiteral("SYS_IL") + q.Text(1), QStringLiteral("LOBINDEX"), q.Text(2)});
        }
    }
    // the files of each tablespace
    std::map<QString, std::vector<int>> filesOf;
    {
        TSqlStmt q(db, QStringLiteral("SELECT f.file_id, f.file_name, f.tablespace_name, s.contents, f.autoextensible, f.status, "
                                      "f.temp, f.bytes, f.maxbytes, f.increment_bytes FROM brv_files f JOIN brv_tablespaces s "
                                      "ON s.tablespace_name = f.tablespace_name ORDER BY f.temp, f.file_id"));
        while (q.Step()) {
            TStgFile f;
            f.Id = q.Int(0);
            f.Name = q.Text(1);
            f.Tablespace = q.Text(2);
            f.Contents = q.Text(3);
            f.AutoExtensible = q.Text(4);
            f.Status = q.Text(5);
            f.Temp = q.Text(6) == QLatin1String("Y");
            f.DeclaredBlocks = (q.Int(7) + bs - 1) / bs;
            f.Blocks = f.DeclaredBlocks;
            f.MaxBytes = q.Int(8);
            f.IncrementBytes = q.Int(9);
            if (!f.Temp) {
                filesOf[f.Tablespace].push_back(int(map->Files.size()));
            }
            map->Files.push_back(f);
        }
    }
    // every page with its owner, in page order
    std::vector<std::pair<long long, int>> pages;
    {
        QHash<QString, int> extra;
        TSqlStmt q(db, QStringLiteral("SELECT name, pageno FROM dbstat('main')"));
        while (q.Step()) {
            const QString name = q.Text(0);
            int seg = bySqliteName.value(name, -1);
            if (seg < 0) {
                seg = extra.value(name, -1);
            }
            if (seg < 0) {
                // SQLite's own and the catalogue's tables and indexes: SYS segments of SYSTEM; a
                // key's automatic index belongs to its table
                if (name.startsWith(QLatin1String("sqlite_autoindex_"))) {
                    const QString table = name.mid(17).section(QLatin1Char('_'), 0, -2);
                    seg = bySqliteName.value(table, -1);
                }
                if (seg < 0) {
                    seg = int(map->Segments.size());
                    const bool index = SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"),
                                                 {name}).isValid();
                    map->Segments.push_back({QStringLiteral("SYS"), name.toUpper(), index ? QStringLiteral("INDEX") : QStringLiteral("TABLE"),
                                             QStringLiteral("SYSTEM")});
                }
                extra.insert(name, seg);
            }
            pages.emplace_back(q.Int(1), seg);
        }
    }
    std::sort(pages.begin(), pages.end());
    // Blocks of each tablespace in the order they are handed out: the declared part of each
    // file, then what each autoextensible file may grow by; past that the last file grows.
    struct TRange {
        int File;
        long long First, Last; // block ids
    };
    std::map<QString, std::vector<TRange>> rangesOf;
    for (auto &[ts, files] : filesOf) {
        std::vector<TRange> &ranges = rangesOf[ts];
        for (int fi : files) {
            const TStgFile &f = map->Files[size_t(fi)];
            if (f.DeclaredBlocks > kStgHeaderBlocks) {
                ranges.push_back({fi, kStgHeaderBlocks + 1, f.DeclaredBlocks});
            }
        }
        for (int fi : files) {
            const TStgFile &f = map->Files[size_t(fi)];
            const long long maxBlocks = f.MaxBytes / bs;
            if (f.AutoExtensible == QLatin1String("YES") && maxBlocks > std::max(f.DeclaredBlocks, kStgHeaderBlocks)) {
                ranges.push_back({fi, std::max(f.DeclaredBlocks, kStgHeaderBlocks) + 1, maxBlocks});
            }
        }
        if (!files.empty()) {
            ranges.push_back({files.back(), 0, -1}); // open-ended, starts after what the file holds
        }
    }
    struct TCursor {
        size_t Range = 0;
        long long Next = -1;
    };
    std::map<QString, TCursor> cursors;
    std::vector<int> lastExtentOf(map->Segments.size(), -1);
    std::vector<long long> lastPageOf(map->Segments.size(), -2);
    for (const auto &[page, seg] : pages) {
        TStgSegment &segment = map->Segments[size_t(seg)];
        segment.Blocks += 1;
        auto it = rangesOf.find(segment.Tablespace);
        if (it == rangesOf.end() || it->second.empty()) {
            continue; // a tablespace without data files: counted, never placed
        }
        std::vector<TRange> &ranges = it->second;
        TCursor &c = cursors[segment.Tablespace];
        while (true) {
            TRange &r = ranges[c.Range];
            if (r.Last < 0) {
                if (c.Next < 0) {
                    c.Next = std::max(map->Files[size_t(r.File)].Blocks, kStgHeaderBlocks) + 1;
                }
                break;
            }
            if (c.Next < 0) {
                c.Next = r.First;
            }
            if (c.Next <= r.Last) {
                break;
            }
            ++c.Range;
            c.Next = -1;
        }
        const TRange &r = ranges[c.Range];
        TStgFile &file = map->Files[size_t(r.File)];
        const long long block = c.Next++;
        file.Used += 1;
        file.Blocks = std::max(file.Blocks, block);
        const int last = lastExtentOf[size_t(seg)];
        if (last >= 0 && lastPageOf[size_t(seg)] == page - 1) {
            TStgExtent &e = map->Extents[size_t(last)];
            if (e.FileId == file.Id && e.BlockId + e.Blocks == block) {
                e.Blocks += 1;
                lastPageOf[size_t(seg)] = page;
                continue;
            }
        }
        if (segment.Extents == 0) {
            segment.HeaderFile = file.Id;
            segment.HeaderBlock = block;
        }
        lastExtentOf[size_t(seg)] = int(map->Extents.size());
        lastPageOf[size_t(seg)] = page;
        map->Extents.push_back({seg, segment.Extents++, file.Id, block, 1});
    }
    return map;
}

std::shared_ptr<const TStgMap> StgCurrentMap(sqlite3 *db, TStgCache &cache)
{
    const long long changes = sqlite3_total_changes64(db);
    const long long version = SqlScalar(db, QStringLiteral("PRAGMA data_version")).toLongLong();
    if (!cache.Map || changes != cache.Changes || version != cache.DataVersion) {
        cache.Map = StgBuildMap(db);
        cache.Changes = sqlite3_total_changes64(db);
        cache.DataVersion = version;
    }
    return cache.Map;
}

long long StgUsedBlocksOfFile(sqlite3 *db, const TStgFileInfo &f)
{
    const std::shared_ptr<const TStgMap> map = StgBuildMap(db);
    for (const TStgFile &file : map->Files) {
        if (file.Temp == f.Temp && file.Id == f.Id) {
            // the last used block: a file cannot shrink below it
            long long high = 0;
            for (const TStgExtent &e : map->Extents) {
                if (e.FileId == f.Id) {
                    high = std::max(high, e.BlockId + e.Blocks - 1 - kStgHeaderBlocks);
                }
            }
            return high;
        }
    }
    return 0;
}

// One table-valued function over the map: its columns and how a row is read.
enum class TStgTable { stSegments, stExtents, stFiles, stFree };

struct TStgVtab {
    sqlite3_vtab Base{};
    TStgTable Table{};
    TStgCache *Cache = nullptr;
    sqlite3 *Db = nullptr;
};

struct TStgCursor {
    sqlite3_vtab_cursor Base{};
    std::shared_ptr<const TStgMap> Map;
    std::vector<QVariantList> Rows;
    size_t Row = 0;
};

struct TStgModuleData {
    TStgTable Table;
    TStgCache *Cache;
};

const char *StgSchema(TStgTable t)
{
    switch (t) {
    case TStgTable::stSegments:
        return "CREATE TABLE x(owner, segment_name, segment_type, tablespace_name, blocks, extents, header_file, header_block)";
    case TStgTable::stExtents:
        return "CREATE TABLE x(owner, segment_name, segment_type, tablespace_name, extent_id, file_id, block_id, blocks)";
    case TStgTable::stFiles:
        return "CREATE TABLE x(file_id, file_name, tablespace_name, contents, temp, blocks, used_blocks, free_blocks, "
               "autoextensible, maxbytes, increment_bytes, status, block_size)";
    case TStgTable::stFree:
        return "CREATE TABLE x(tablespace_name, file_id, block_id, blocks)";
    }
    return "";
}

void StgRows(const TStgMap &m, TStgTable t, std::vector<QVariantList> &rows)
{
    switch (t) {
    case TStgTable::stSegments:
        for (const TStgSegment &s : m.Segments) {
            rows.push_back({s.Owner, s.Name, s.Type, s.Tablespace, s.Blocks, s.Extents, s.HeaderFile, s.HeaderBlock});
        }
        break;
    case TStgTable::stExtents:
        for (const TStgExtent &e : m.Extents) {
            const TStgSegment &s = m.Segments[size_t(e.Segment)];
            rows.push_back({s.Owner, s.Name, s.Type, s.Tablespace, e.ExtentId, e.FileId, e.BlockId, e.Blocks});
        }
        break;
    case TStgTable::stFiles:
        for (const TStgFile &f : m.Files) {
            const long long free = f.Temp ? f.Blocks - kStgHeaderBlocks : f.Blocks - kStgHeaderBlocks - f.Used;
            rows.push_back({f.Id, f.Name, f.Tablespace, f.Contents, f.Temp ? QStringLiteral("Y") : QStringLiteral("N"), f.Blocks,
                            f.Used, std::max(0LL, free), f.AutoExtensible, f.MaxBytes, f.IncrementBytes, f.Status, m.BlockSize});
        }
        break;
    case TStgTable::stFree:
        for (const TStgFile &f : m.Files) {
            const long long free = f.Blocks - kStgHeaderBlocks - f.Used;
            if (!f.Temp && free > 0) {
                rows.push_back({f.Tablespace, f.Id, kStgHeaderBlocks + f.Used + 1, free});
            }
        }
        break;
    }
}

int StgConnect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **)
{
    const auto *data = static_cast<const TStgModuleData *>(aux);
    const int rc = sqlite3_declare_vtab(db, StgSchema(data->Table));
    if (rc != SQLITE_OK) {
        return rc;
    }
    auto *v = new TStgVtab;
    v->Table = data->Table;
    v->Cache = data->Cache;
    v->Db = db;
    *out = &v->Base;
    return SQLITE_OK;
}

int StgDisconnect(sqlite3_vtab *v)
{
    delete reinterpret_cast<TStgVtab *>(v);
    return SQLITE_OK;
}

int StgBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int StgOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *c = new TStgCursor;
    *out = &c->Base;
    return SQLITE_OK;
}

int StgClose(sqlite3_vtab_cursor *c)
{
    delete reinterpret_cast<TStgCursor *>(c);
    return SQLITE_OK;
}

int StgFilter(sqlite3_vtab_cursor *cur, int, const char *, int, sqlite3_value **)
{
    auto *c = reinterpret_cast<TStgCursor *>(cur);
    auto *v = reinterpret_cast<TStgVtab *>(cur->pVtab);
    try {
        c->Map = StgCurrentMap(v->Db, *v->Cache);
        c->Rows.clear();
        StgRows(*c->Map, v->Table, c->Rows);
        c->Row = 0;
    } catch (const EEngineError &e) {
        sqlite3_free(v->Base.zErrMsg);
        v->Base.zErrMsg = sqlite3_mprintf("%s", e.Message().toUtf8().constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int StgNext(sqlite3_vtab_cursor *cur)
{
    ++reinterpret_cast<TStgCursor *>(cur)->Row;
    return SQLITE_OK;
}

int StgEof(sqlite3_vtab_cursor *cur)
{
    auto *c = reinterpret_cast<TStgCursor *>(cur);
    return c->Row >= c->Rows.size() ? 1 : 0;
}

int StgColumn(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int i)
{
    auto *c = reinterpret_cast<TStgCursor *>(cur);
    const QVariant &value = c->Rows[c->Row].at(i);
    if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_int64(ctx, value.toLongLong());
    }
    return SQLITE_OK;
}

int StgRowid(sqlite3_vtab_cursor *cur, sqlite_int64 *rowid)
{
    *rowid = sqlite_int64(reinterpret_cast<TStgCursor *>(cur)->Row);
    return SQLITE_OK;
}

sqlite3_module StgModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr; // eponymous only
    m.xConnect = StgConnect;
    m.xBestIndex = StgBestIndex;
    m.xDisconnect = StgDisconnect;
    m.xDestroy = StgDisconnect;
    m.xOpen = StgOpen;
    m.xClose = StgClose;
    m.xFilter = StgFilter;
    m.xNext = StgNext;
    m.xEof = StgEof;
    m.xColumn = StgColumn;
    m.xRowid = StgRowid;
    return m;
}

const sqlite3_module kStgModule = StgModule();

struct TStgConnection {
    TStgCache Cache;
    TStgModuleData Data[4];
};

void StgFreeConnection(void *p)
{
    delete static_cast<TStgConnection *>(p);
}

void StgFnUndoAuto(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *conn = static_cast<TStgConnection *>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, conn->Cache.Session != nullptr && StgAutomaticUndo(*conn->Cache.Session) ? 1 : 0);
}

} // namespace

void CreateStorageCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kStgCatalogSql));
}

void RunStorageStatement(TSessionImpl &session, const TStorageStmt &stmt, const std::function<void(long long)> &dropTable)
{
    if (stmt.Object == QLatin1String("DATABASE")) {
        StgAlterDatabase(session, stmt);
    } else if (stmt.Object == QLatin1String("ROLLBACK SEGMENT")) {
        StgRollbackSegment(session, stmt);
    } else if (stmt.Verb == QLatin1String("CREATE")) {
        StgCreateTablespace(session, stmt);
    } else if (stmt.Verb == QLatin1String("ALTER")) {
        StgAlterTablespace(session, stmt);
    } else {
        StgDropTablespace(session, stmt, dropTable);
    }
}

void RegisterStorageFunctions(sqlite3 *db, TSessionImpl *session)
{
    auto *conn = new TStgConnection;
    conn->Cache.Session = session;
    const char *names[] = {"brv_storage_segments", "brv_storage_extents", "brv_storage_files", "brv_storage_free"};
    const TStgTable tables[] = {TStgTable::stSegments, TStgTable::stExtents, TStgTable::stFiles, TStgTable::stFree};
    // the connection data lives as long as brv_undo_auto, registered first
    sqlite3_create_function_v2(db, "brv_undo_auto", 0, SQLITE_UTF8, conn, StgFnUndoAuto, nullptr, nullptr, StgFreeConnection);
    for (int i = 0; i < 4; ++i) {
        conn->Data[i] = {tables[i], &conn->Cache};
        sqlite3_create_module_v2(db, names[i], &kStgModule, &conn->Data[i], nullptr);
    }
}

} // namespace engine
