#pragma once

// SQL functions of the engine itself (not Oracle's library), registered on every connection of a
// database whatever its session: ROWID encoding.

struct sqlite3;

namespace engine {

void RegisterCoreFunctions(sqlite3 *db);

} // namespace engine
