#pragma once

// Catalogue tables of the scheduler's objects (jobs, programs, schedules, chains, windows,
// window groups, job classes and groups): one row per object beside its brv_objects row, and the
// items an object holds (program arguments, job argument values, chain steps and rules, group
// members). plsql/PlsqlPkgDbmsScheduler.cpp writes them, the dictionary reads them. Made with a
// new database and where missing when an older file opens.

struct sqlite3;

namespace engine {

void CreateSchedulerCatalog(sqlite3 *db);

} // namespace engine
