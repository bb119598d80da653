#pragma once

// Directory objects: SYS objects that map a name to a folder of the server, with READ and WRITE
// granted on them. UTL_FILE reaches files only through them.

#include "engine/sql/Ast.h"

#include <QString>

struct sqlite3;

namespace engine {

class TSessionImpl;

// The catalogue table of directory paths (made with the template; added to older files).
void EnsureDirectoryCatalog(sqlite3 *db);

// CREATE [OR REPLACE] DIRECTORY (CREATE ANY DIRECTORY; the creator gets READ, WRITE and EXECUTE
// WITH GRANT OPTION) and DROP DIRECTORY (DROP ANY DIRECTORY).
void CreateDirectory(TSessionImpl &session, const TCreateDirectoryStmt &stmt);
void DropDirectory(TSessionImpl &session, const TDropStmt &stmt);

// The folder of directory object NAME for a user who needs READ (or WRITE): ORA-29280 for a
// directory that does not exist, ORA-29289 without the privilege.
QString DirectoryFolder(TSessionImpl &session, const QString &name, bool write);

// FILE of directory folder FOLDER as an absolute path, refused (ORA-29288, ORA-29283) when it is
// absolute, names "..", or reaches outside the folder through a symbolic link.
QString DirectoryFile(const QString &folder, const QString &file);

}  // namespace engine
