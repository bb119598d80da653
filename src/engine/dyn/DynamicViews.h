#pragma once

// The dynamic performance views: SYS.V_$name / SYS.GV_$name with the PUBLIC synonyms V$name and
// GV$name, over SQLite virtual tables (brv_dyn_<name>) that read the live state of the engine
// (session/DynamicState.h, where the hooks are by which sessions and statements keep it).

#include "engine/session/DynamicState.h"

struct sqlite3;

namespace engine
{

class TCatalog;
class TSessionImpl;

// Creates the views and synonyms in a new database image. The virtual tables they read must be
// registered on the connection first (RegisterDynamicTables with a null session).
void BuildDynamicViews(TCatalog &cat);
// Creates the dynamic views a file made by an earlier version lacks (on open).
void AddMissingDynamicViews(sqlite3 *db);
// Registers the virtual tables on a connection. With a null session they answer no rows.
void RegisterDynamicTables(sqlite3 *db, TSessionImpl *session);

} // namespace engine
