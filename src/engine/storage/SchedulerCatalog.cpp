#include "engine/storage/SchedulerCatalog.h"

#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

// Dates are kept as TIMESTAMP WITH TIME ZONE values are stored, intervals as INTERVAL DAY TO
// SECOND values (engine/README.md). kind is the object's type word in OBJECTS; run_requested marks a
// job RUN_JOB asked to run in the background now.
const char *const kSchedulerSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_sched_objects(
  obj_id INTEGER PRIMARY KEY, kind TEXT NOT NULL, action_type TEXT, action TEXT, number_of_arguments INTEGER,
  program_owner TEXT, program_name TEXT, schedule_owner TEXT, schedule_name TEXT, start_date TEXT,
  repeat_interval TEXT, end_date TEXT, event_queue_owner TEXT, event_queue_name TEXT, event_queue_agent TEXT,
  event_condition TEXT, job_class TEXT, enabled TEXT NOT NULL DEFAULT 'FALSE', auto_drop TEXT,
  restartable TEXT NOT NULL DEFAULT 'FALSE', state TEXT, job_priority INTEGER NOT NULL DEFAULT 3,
  run_count INTEGER NOT NULL DEFAULT 0, failure_count INTEGER NOT NULL DEFAULT 0,
  retry_count INTEGER NOT NULL DEFAULT 0, max_runs INTEGER, max_failures INTEGER, last_start_date TEXT,
  last_run_duration TEXT, next_run_date TEXT, logging_level TEXT, log_history INTEGER, resource_group TEXT,
  service TEXT, duration TEXT, window_priority TEXT, group_type TEXT, rule_set_owner TEXT, rule_set_name TEXT,
  evaluation_interval TEXT, job_creator TEXT, nls_env TEXT, comments TEXT, last_error TEXT, run_requested TEXT);
CREATE TABLE IF NOT EXISTS brv_sched_items(
  obj_id INTEGER NOT NULL, kind TEXT NOT NULL, position INTEGER, name TEXT, item_type TEXT, value TEXT,
  ref_owner TEXT, ref_name TEXT, out_argument TEXT, comments TEXT);
CREATE INDEX IF NOT EXISTS brv_sched_items_obj ON brv_sched_items(obj_id, kind);
CREATE TRIGGER IF NOT EXISTS brv_sched_objects_gone AFTER DELETE ON brv_objects BEGIN
  DELETE FROM brv_sched_objects WHERE obj_id = OLD.obj_id;
  DELETE FROM brv_sched_items WHERE obj_id = OLD.obj_id; END;
)SQL";

} // namespace

void CreateSchedulerCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kSchedulerSql));
}

} // namespace engine
