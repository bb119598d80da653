#include "engine/storage/JobCatalog.h"

#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

// Dates are the engine's DATE text. A job that is not to run (broken) has 4000-01-01 as its next
// date, as in Oracle; this_sid is the session that runs it now (DBA_JOBS_RUNNING).
const char *const kJobCatalogSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_jobs(
  job INTEGER PRIMARY KEY, log_user TEXT NOT NULL, priv_user TEXT NOT NULL, schema_user TEXT NOT NULL,
  last_date TEXT, this_date TEXT, this_sid INTEGER, next_date TEXT NOT NULL,
  total_time REAL NOT NULL DEFAULT 0, broken TEXT NOT NULL DEFAULT 'N', interval TEXT NOT NULL,
  failures INTEGER, what TEXT, nls_env TEXT, instance INTEGER NOT NULL DEFAULT 0);
)SQL";

} // namespace

void CreateJobCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kJobCatalogSql));
}

} // namespace engine
