#pragma once

// Views compiled from their Oracle text: the query is translated as the view's owner, and the
// SQLite view, its columns, its dependencies and its errors are written anew. CREATE VIEW and
// ALTER VIEW .. COMPILE (ddl/) compile through here, and so does name resolution when it meets
// an INVALID view.

#include <QString>
#include <QStringList>

#include <map>

struct sqlite3;

namespace engine {

class EEngineError;
class TSessionImpl;
struct TEngineError;

// Compiles a view from its Oracle text: its SQLite view, columns and dependencies are made
// anew and it is VALID. A view that does not compile is marked INVALID and false comes back
// with the reason. Runs in the caller's write transaction.
bool CompileView(TSessionImpl &session, long long viewId, TEngineError *reason);

// Records what a view reads (the tables and views of its query: SQLite alias -> owner, name,
// type) as its dependencies.
void RecordViewDependencies(sqlite3 *db, long long viewId, const QString &owner, const QString &name,
                            const std::map<QString, QStringList> &aliases);

// The compile error of a view in the errors dictionary (type VIEW), its line and column counted
// in the view's query text; Offset is the error's offset in that text (-1: line 1, column 1).
// Without an error the view's rows are removed.
void RecordViewError(sqlite3 *db, long long viewId, const QString &queryText, const EEngineError *error, int offset);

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
