#pragma once

// Libraries, Java sources, classes and resources, index types and domain indexes, dimensions
// and stored outlines: created, altered and dropped by Oracle's statements and recorded in the
// catalogue (storage/SchemaKindsCatalog.cpp). Each runs inside the DDL transaction of ExecuteDdl.
// Nothing here runs code: a library's file is never opened, no Java VM compiles or runs Java,
// a domain index is recorded with its index type and parameters and kept as an ordinary index.

#include "engine/sql/Ast.h"

#include <QString>

namespace engine {

class TSessionImpl;

// CREATE [OR REPLACE] LIBRARY and CREATE [OR REPLACE] [AND RESOLVE | AND COMPILE] [NOFORCE]
// JAVA SOURCE | CLASS | RESOURCE NAMED .. (statements the parser keeps whole as units). Returns
// true when the statement leaves an object with errors (ORA-24344 afterwards).
bool CreateLibraryOrJava(TSessionImpl &session, const TPlsqlUnitStmt &unit, const QString &sql);
// CREATE | ALTER INDEXTYPE, DIMENSION, OUTLINE and ALTER JAVA. Returns true when the statement
// leaves an object with errors.
bool RunSchemaKind(TSessionImpl &session, const TSchemaKindStmt &stmt, const QString &sql);
// DROP LIBRARY, INDEXTYPE, DIMENSION, OUTLINE, JAVA SOURCE | CLASS | RESOURCE; false for other
// kinds.
bool DropSchemaKind(TSessionImpl &session, const TDropStmt &stmt);
// CREATE INDEX .. INDEXTYPE IS it [PARAMETERS ('..')]: the index just created becomes a domain
// index of that index type (ORA-29833 when there is none).
void RecordDomainIndex(TSessionImpl &session, long long indexId, const QString &clauseText, int offset);
// A table changed or dropped: the dimensions over it need compiling again.
void NoteTableChangeForDimensions(TSessionImpl &session, const QString &owner, const QString &table);

} // namespace engine
