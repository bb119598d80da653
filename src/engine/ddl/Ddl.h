#pragma once

// DDL and the other statements that change the catalogue. Each runs in a transaction of its
// own after committing the session's open one, and fails at once with ORA-00054 when another
// session holds the write lock.

#include "engine/sql/Ast.h"

#include <QString>

struct sqlite3;

namespace engine {

class TSessionImpl;

void ExecuteDdl(TSessionImpl &session, const TStatementNode &statement, const QString &sql, long long &rows);

// A view about to be used: an INVALID view is compiled again from its Oracle text first (in the
// open transaction, or in one of its own that commits); ORA-04063 when it does not compile.
void RequireValidView(TSessionImpl &session, long long viewId, int offset);

// After ALTER TABLE: the views over the table (directly or through other views) that the change
// made INVALID compile again at once, as a change that leaves their columns alone does not
// invalidate them; those that no longer compile stay INVALID.
void RecompileDependentViews(TSessionImpl &session, const QString &owner, const QString &name);

// On open: a view whose SQLite form names a table set aside by a table rebuild ("...$rebuild",
// left so by older versions) is made again from its recorded translation and marked INVALID,
// so that its next use compiles it from its Oracle text. Runs in a transaction of its own.
void RepairRebuiltViews(sqlite3 *db);

} // namespace engine
