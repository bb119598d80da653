#include "engine/plsql/Directories.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/types/OraError.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace engine {

namespace {

std::optional<long long> DirId(TSessionImpl &s, const QString &name)
{
    const QVariant id = SqlScalar(s.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = 'SYS' AND object_name = ? "
                                                         "AND object_type = 'DIRECTORY'"),
                                  {name});
    return id.isValid() ? std::optional<long long>(id.toLongLong()) : std::nullopt;
}

}  // namespace

void EnsureDirectoryCatalog(sqlite3 *db)
{
    SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_directories(obj_id INTEGER PRIMARY KEY, directory_path TEXT NOT NULL)"));
}

void CreateDirectory(TSessionImpl &s, const TCreateDirectoryStmt &stmt)
{
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("CREATE ANY DIRECTORY"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    EnsureDirectoryCatalog(s.Conn);
    const QString name = stmt.Name.Name;
    TCatalog cat(s.Conn);
    if (const std::optional<long long> id = DirId(s, name)) {
        if (!stmt.OrReplace) {
            throw EEngineError(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
        }
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_directories SET directory_path = ? WHERE obj_id = ?"));
        upd.Bind(1, stmt.Path).Bind(2, *id).Run();
        TSqlStmt touch(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ? WHERE obj_id = ?"));
        touch.Bind(1, TCatalog::Now()).Bind(2, *id).Run();
        return;
    }
    if (cat.FindObject(QStringLiteral("SYS"), name)) {
        throw EEngineError(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
    }
    const long long id = cat.AddObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"), QString(), false);
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_directories(obj_id, directory_path) VALUES(?, ?)"));
    ins.Bind(1, id).Bind(2, stmt.Path).Run();
    if (s.User != QLatin1String("SYS")) {
        for (const char *privilege : {"READ", "WRITE", "EXECUTE"}) {
            cat.GrantObjectPrivilege(s.User, id, QString::fromLatin1(privilege), QStringLiteral("SYS"), true);
        }
    }
}

void DropDirectory(TSessionImpl &s, const TDropStmt &stmt)
{
    const std::optional<long long> id = DirId(s, stmt.Name.Name.Name);
    if (!id) {
        throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(stmt.Name.Name.Name), stmt.Name.Offset);
    }
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("DROP ANY DIRECTORY"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_directories WHERE obj_id = %1; DELETE FROM brv_tab_privs WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1")
                        .arg(*id));
}

QString DirectoryFolder(TSessionImpl &s, const QString &name, bool write)
{
    EnsureDirectoryCatalog(s.Conn);
    TSqlStmt find(s.Conn, QStringLiteral("SELECT o.obj_id, d.directory_path FROM brv_objects o JOIN brv_directories d ON "
                                         "d.obj_id = o.obj_id WHERE o.owner = 'SYS' AND o.object_name = ?"));
    find.Bind(1, name);
    if (!find.Step()) {
        throw EEngineError(29280, QStringLiteral("invalid directory path"));
    }
    const long long id = find.Int(0);
    const QString folder = find.Text(1);
    find.Reset();
    const QString privilege = write ? QStringLiteral("WRITE") : QStringLiteral("READ");
    const bool granted =
        s.User == QLatin1String("SYS") ||
        SqlScalar(s.Conn,
                  QStringLiteral("WITH RECURSIVE r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = ?1 UNION "
                                 "SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) "
                                 "SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = ?3 AND "
                                 "(grantee = ?1 OR grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))"),
                  {s.User, id, privilege})
            .isValid();
    if (!granted) {
        throw EEngineError(29289, QStringLiteral("directory access denied"));
    }
    return folder;
}

QString DirectoryFile(const QString &folder, const QString &file)
{
    if (file.isEmpty() || QDir::isAbsolutePath(file) || file.contains(QChar(0))) {
        throw EEngineError(29288, QStringLiteral("invalid file name"));
    }
    for (const QString &part : file.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) {
            throw EEngineError(29288, QStringLiteral("invalid file name"));
        }
    }
    const QFileInfo dir(folder);
    const QString base = dir.canonicalFilePath();
    if (base.isEmpty() || !dir.isDir()) {
        throw EEngineError(29283, QStringLiteral("invalid file operation"));
    }
    const QString path = QDir(base).filePath(file);
    // what the name reaches once its links are followed must stay in the folder: the file itself
    // when it exists, otherwise the folder that would hold it
    const QFileInfo target(path);
    QString reached = target.exists() || target.isSymLink() ? target.canonicalFilePath()
                                                            : QFileInfo(target.absolutePath()).canonicalFilePath();
    if (reached.isEmpty() && target.isSymLink()) {
        reached = target.symLinkTarget();  // a dangling link: judge by where it points
    }
    if (reached.isEmpty() || (reached != base && !reached.startsWith(base + QLatin1Char('/')))) {
        throw EEngineError(29283, QStringLiteral("invalid file operation: path traverses a symlink"));
    }
    return path;
}

}  // namespace engine
