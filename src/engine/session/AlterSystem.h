#pragma once

// ALTER SYSTEM: SET of the instance parameters this engine acts on (job_queue_processes); the
// other actions are refused as Oracle refuses an option it does not know.

namespace engine {

class TSessionImpl;
struct TAlterSystemStmt;

void AlterSystem(TSessionImpl &session, const TAlterSystemStmt &statement);

// The job_queue_processes a database file keeps (SCOPE = SPFILE or BOTH), read when it opens;
// -1 when none was set.
int StoredJobQueueProcesses(struct sqlite3 *db);

} // namespace engine
