#pragma once

// New databases are copies of a template image built once per process (TemplateImage,
// session/DatabaseImpl.h); only the initial passwords are made per database.

struct sqlite3;

namespace engine {

struct TEngineSettings;

// Sets the three initial passwords of a freshly cloned database.
void SetInitialPasswords(sqlite3 *db, const TEngineSettings &settings);

} // namespace engine
