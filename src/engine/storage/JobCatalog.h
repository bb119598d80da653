#pragma once

// The catalogue table of the DBMS_JOB queue (plsql/PlsqlPkgDbmsJob.cpp writes it, the JOBS views
// read it). Made with a new database and where missing when an older file opens.

struct sqlite3;

namespace engine {

void CreateJobCatalog(sqlite3 *db);

} // namespace engine
