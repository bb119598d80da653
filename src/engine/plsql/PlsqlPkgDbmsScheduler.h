#pragma once

// DBMS_SCHEDULER's runs, for the package and for whatever starts due jobs.

#include "engine/plsql/PlsqlRuntime.h"
#include "engine/types/OraDateTime.h"

#include <optional>

namespace engine {

// Runs a scheduler job in the session of the context, as its owner. With record (a run the job
// runner starts in a job session), the job runs only when it is still due or RUN_JOB asked for
// it; the run is committed on its own and counted: RUN_COUNT, FAILURE_COUNT, LAST_START_DATE,
// LAST_RUN_DURATION, STATE and NEXT_RUN_DATE follow, a failure is recorded, and an AUTO_DROP job
// with no further run is dropped. Without record (RUN_JOB in the current session) only the
// action runs and its errors reach the caller. Jobs with nothing here to run them (EXECUTABLE,
// EXTERNAL_SCRIPT, chains) fail with ORA-27370.
void SchedulerRunJob(TPlsqlRunContext &ctx, long long jobId, bool record);

// The first date of a calendar string after `after` (on or after the start date when not
// given); throws EEngineError (ORA-27xxx) for a malformed string.
std::optional<TOraDateTime> SchedulerEvaluateCalendar(const QString &calendar, const TOraDateTime &start,
                                                      const std::optional<TOraDateTime> &after);

} // namespace engine
