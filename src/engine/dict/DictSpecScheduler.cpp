// Dictionary views of the scheduler's objects, read from brv_sched_objects and brv_sched_items
// (storage/SchedulerCatalog.h) beside their brv_objects rows.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

const char *const kDictSpecScheduler = R"SPEC(
VIEW SCHEDULER_JOBS ADU OWNER
COMMENT All scheduler jobs visible to the user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'JOB'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
JOB_NAME VARCHAR2(128) NN = o.object_name
JOB_SUBNAME VARCHAR2(128)
JOB_STYLE VARCHAR2(17) = 'REGULAR'
JOB_CREATOR VARCHAR2(128) = j.job_creator
CLIENT_ID VARCHAR2(65)
GLOBAL_UID VARCHAR2(33)
PROGRAM_OWNER VARCHAR2(4000) = j.program_owner
PROGRAM_NAME VARCHAR2(4000) = j.program_name
JOB_TYPE VARCHAR2(16) = j.action_type
JOB_ACTION VARCHAR2(4000) = j.action
NUMBER_OF_ARGUMENTS NUMBER = j.number_of_arguments
SCHEDULE_OWNER VARCHAR2(4000) = j.schedule_owner
SCHEDULE_NAME VARCHAR2(4000) = j.schedule_name
SCHEDULE_TYPE VARCHAR2(12) = CASE WHEN j.event_queue_name IS NOT NULL THEN 'EVENT' WHEN j.schedule_name IS NOT NULL THEN (SELECT CASE so.object_type WHEN 'WINDOW' THEN 'WINDOW' WHEN 'SCHEDULER GROUP' THEN 'WINDOW_GROUP' ELSE 'NAMED' END FROM brv_objects so WHERE so.owner = j.schedule_owner AND so.object_name = j.schedule_name AND so.object_type IN ('SCHEDULE', 'WINDOW', 'SCHEDULER GROUP')) WHEN j.repeat_interval IS NULL THEN CASE WHEN j.start_date IS NULL THEN 'IMMEDIATE' ELSE 'ONCE' END WHEN upper(ltrim(j.repeat_interval)) LIKE 'FREQ%' THEN 'CALENDAR' ELSE 'PLSQL' END
START_DATE TIMESTAMP(6) WITH TIME ZONE = j.start_date
REPEAT_INTERVAL VARCHAR2(4000) = j.repeat_interval
EVENT_QUEUE_OWNER VARCHAR2(128) = j.event_queue_owner
EVENT_QUEUE_NAME VARCHAR2(128) = j.event_queue_name
EVENT_QUEUE_AGENT VARCHAR2(523) = j.event_queue_agent
EVENT_CONDITION VARCHAR2(4000) = j.event_condition
EVENT_RULE VARCHAR2(261)
FILE_WATCHER_OWNER VARCHAR2(261)
FILE_WATCHER_NAME VARCHAR2(261)
END_DATE TIMESTAMP(6) WITH TIME ZONE = j.end_date
JOB_CLASS VARCHAR2(128) = j.job_class
ENABLED VARCHAR2(5) = j.enabled
AUTO_DROP VARCHAR2(5) = j.auto_drop
RESTART_ON_RECOVERY VARCHAR2(5) = 'FALSE'
RESTART_ON_FAILURE VARCHAR2(5) = 'FALSE'
RESTARTABLE VARCHAR2(5) = j.restartable
STATE VARCHAR2(15) = j.state
JOB_PRIORITY NUMBER = j.job_priority
RUN_COUNT NUMBER = j.run_count
UPTIME_RUN_COUNT NUMBER = j.run_count
MAX_RUNS NUMBER = j.max_runs
FAILURE_COUNT NUMBER = j.failure_count
UPTIME_FAILURE_COUNT NUMBER = j.failure_count
MAX_FAILURES NUMBER = j.max_failures
RETRY_COUNT NUMBER = j.retry_count
LAST_START_DATE TIMESTAMP(6) WITH TIME ZONE = j.last_start_date
LAST_RUN_DURATION INTERVAL DAY(9) TO SECOND(6) = j.last_run_duration
NEXT_RUN_DATE TIMESTAMP(6) WITH TIME ZONE = j.next_run_date
SCHEDULE_LIMIT INTERVAL DAY(3) TO SECOND(0)
MAX_RUN_DURATION INTERVAL DAY(3) TO SECOND(0)
LOGGING_LEVEL VARCHAR2(11) = j.logging_level
STORE_OUTPUT VARCHAR2(5) = 'TRUE'
STOP_ON_WINDOW_CLOSE VARCHAR2(5) = 'FALSE'
INSTANCE_STICKINESS VARCHAR2(5) = 'TRUE'
RAISE_EVENTS VARCHAR2(4000)
SYSTEM VARCHAR2(5) = 'FALSE'
JOB_WEIGHT NUMBER = 1
NLS_ENV VARCHAR2(4000) = j.nls_env
SOURCE VARCHAR2(128)
NUMBER_OF_DESTINATIONS NUMBER = 1
DESTINATION_OWNER VARCHAR2(261)
DESTINATION VARCHAR2(261)
CREDENTIAL_OWNER VARCHAR2(128)
CREDENTIAL_NAME VARCHAR2(128)
INSTANCE_ID NUMBER
DEFERRED_DROP VARCHAR2(5) = 'FALSE'
ALLOW_RUNS_IN_RESTRICTED_MODE VARCHAR2(5) = 'FALSE'
COMMENTS VARCHAR2(4000) = j.comments
FLAGS NUMBER = 0
RESTRICTABLE VARCHAR2(5) = 'FALSE'
HAS_CONSTRAINTS VARCHAR2(5) = 'FALSE'
CONNECT_CREDENTIAL_OWNER VARCHAR2(128)
CONNECT_CREDENTIAL_NAME VARCHAR2(128)
FAIL_ON_SCRIPT_ERROR VARCHAR2(5) = 'FALSE'

VIEW SCHEDULER_RUNNING_JOBS ADU OWNER
COMMENT Running scheduler jobs visible to the user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id JOIN brv_dyn_scheduler_running_jobs r ON r.job_id = o.obj_id
WHERE j.kind = 'JOB'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
JOB_NAME VARCHAR2(128) = o.object_name
JOB_SUBNAME VARCHAR2(128)
JOB_STYLE VARCHAR2(17) = 'REGULAR'
DETACHED VARCHAR2(5) = 'FALSE'
SESSION_ID NUMBER = r.session_id
SLAVE_PROCESS_ID NUMBER = r.session_id
SLAVE_OS_PROCESS_ID VARCHAR2(12) = r.os_process_id
RUNNING_INSTANCE NUMBER = 1
RESOURCE_CONSUMER_GROUP VARCHAR2(32)
ELAPSED_TIME INTERVAL DAY(3) TO SECOND(2) = ora_ts_diff(ora_systimestamp(), j.last_start_date)
CPU_USED INTERVAL DAY(3) TO SECOND(2) = ora_numtodsinterval(r.session_stat_cpu / 100.0, 'SECOND')
DESTINATION_OWNER VARCHAR2(261)
DESTINATION VARCHAR2(261)
CREDENTIAL_OWNER VARCHAR2(128)
CREDENTIAL_NAME VARCHAR2(128)
LOG_ID NUMBER

VIEW SCHEDULER_JOB_ARGS ADU OWNER
COMMENT All arguments with set values of all scheduler jobs in the database
FROM brv_objects o JOIN brv_sched_items a ON a.obj_id = o.obj_id
WHERE a.kind = 'VALUE'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) = o.owner
JOB_NAME VARCHAR2(128) = o.object_name
ARGUMENT_NAME VARCHAR2(128) = a.name
ARGUMENT_POSITION NUMBER = a.position
ARGUMENT_TYPE VARCHAR2(257) = a.item_type
VALUE VARCHAR2(4000) = a.value
ANYDATA_VALUE VARCHAR2(4000)
OUT_ARGUMENT VARCHAR2(5) = a.out_argument

VIEW SCHEDULER_JOB_CLASSES AD -
COMMENT All scheduler classes visible to the user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'JOB CLASS'
OWNER VARCHAR2(128) NN = o.owner
JOB_CLASS_NAME VARCHAR2(128) NN = o.object_name
RESOURCE_CONSUMER_GROUP VARCHAR2(128) = j.resource_group
SERVICE VARCHAR2(64) = j.service
LOGGING_LEVEL VARCHAR2(11) = j.logging_level
LOG_HISTORY NUMBER = j.log_history
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_PROGRAMS ADU OWNER
COMMENT All scheduler programs visible to the user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'PROGRAM'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
PROGRAM_NAME VARCHAR2(128) NN = o.object_name
PROGRAM_TYPE VARCHAR2(16) = j.action_type
PROGRAM_ACTION VARCHAR2(4000) = j.action
NUMBER_OF_ARGUMENTS NUMBER = j.number_of_arguments
ENABLED VARCHAR2(5) = j.enabled
DETACHED VARCHAR2(5) = 'FALSE'
SCHEDULE_LIMIT INTERVAL DAY(3) TO SECOND(0)
PRIORITY NUMBER = 3
WEIGHT NUMBER = 1
MAX_RUNS NUMBER
MAX_FAILURES NUMBER
MAX_RUN_DURATION INTERVAL DAY(3) TO SECOND(0)
HAS_CONSTRAINTS VARCHAR2(5) = 'FALSE'
NLS_ENV VARCHAR2(4000) = j.nls_env
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_PROGRAM_ARGS ADU OWNER
COMMENT All arguments of all scheduler programs visible to the user
FROM brv_objects o JOIN brv_sched_items a ON a.obj_id = o.obj_id
WHERE a.kind = 'ARG'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
PROGRAM_NAME VARCHAR2(128) NN = o.object_name
ARGUMENT_NAME VARCHAR2(128) = a.name
ARGUMENT_POSITION NUMBER NN = a.position
ARGUMENT_TYPE VARCHAR2(257) = a.item_type
METADATA_ATTRIBUTE VARCHAR2(19)
DEFAULT_VALUE VARCHAR2(4000) = a.value
DEFAULT_ANYDATA_VALUE VARCHAR2(4000)
OUT_ARGUMENT VARCHAR2(5) = a.out_argument

VIEW SCHEDULER_SCHEDULES ADU OWNER
COMMENT All schedules in the database
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'SCHEDULE'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
SCHEDULE_NAME VARCHAR2(128) NN = o.object_name
SCHEDULE_TYPE VARCHAR2(12) = CASE WHEN j.event_queue_name IS NOT NULL THEN 'EVENT' WHEN j.repeat_interval IS NULL THEN 'ONCE' WHEN upper(ltrim(j.repeat_interval)) LIKE 'FREQ%' THEN 'CALENDAR' ELSE 'PLSQL' END
START_DATE TIMESTAMP(6) WITH TIME ZONE = j.start_date
REPEAT_INTERVAL VARCHAR2(4000) = j.repeat_interval
EVENT_QUEUE_OWNER VARCHAR2(128) = j.event_queue_owner
EVENT_QUEUE_NAME VARCHAR2(128) = j.event_queue_name
EVENT_QUEUE_AGENT VARCHAR2(128) = j.event_queue_agent
EVENT_CONDITION VARCHAR2(4000) = j.event_condition
FILE_WATCHER_OWNER VARCHAR2(261)
FILE_WATCHER_NAME VARCHAR2(261)
END_DATE TIMESTAMP(6) WITH TIME ZONE = j.end_date
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_CHAINS ADU OWNER
COMMENT All scheduler chains in the database visible to current user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'CHAIN'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
CHAIN_NAME VARCHAR2(128) NN = o.object_name
RULE_SET_OWNER VARCHAR2(128) = j.rule_set_owner
RULE_SET_NAME VARCHAR2(128) = j.rule_set_name
NUMBER_OF_RULES NUMBER = (SELECT count(*) FROM brv_sched_items r WHERE r.obj_id = o.obj_id AND r.kind = 'RULE')
NUMBER_OF_STEPS NUMBER = (SELECT count(*) FROM brv_sched_items r WHERE r.obj_id = o.obj_id AND r.kind = 'STEP')
ENABLED VARCHAR2(5) = j.enabled
EVALUATION_INTERVAL INTERVAL DAY(3) TO SECOND(0) = j.evaluation_interval
USER_RULE_SET VARCHAR2(5) = CASE WHEN j.rule_set_name IS NULL THEN 'FALSE' ELSE 'TRUE' END
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_CHAIN_STEPS ADU OWNER
COMMENT All steps of scheduler chains visible to the current user
FROM brv_objects o JOIN brv_sched_items a ON a.obj_id = o.obj_id
WHERE a.kind = 'STEP'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
CHAIN_NAME VARCHAR2(128) NN = o.object_name
STEP_NAME VARCHAR2(128) NN = a.name
PROGRAM_OWNER VARCHAR2(389) = CASE WHEN a.item_type = 'PROGRAM' THEN a.ref_owner END
PROGRAM_NAME VARCHAR2(389) = CASE WHEN a.item_type = 'PROGRAM' THEN a.ref_name END
EVENT_SCHEDULE_OWNER VARCHAR2(128) = CASE WHEN a.item_type = 'EVENT_SCHEDULE' THEN a.ref_owner END
EVENT_SCHEDULE_NAME VARCHAR2(128) = CASE WHEN a.item_type = 'EVENT_SCHEDULE' THEN a.ref_name END
EVENT_QUEUE_OWNER VARCHAR2(128)
EVENT_QUEUE_NAME VARCHAR2(128)
EVENT_QUEUE_AGENT VARCHAR2(128)
EVENT_CONDITION VARCHAR2(4000)
CREDENTIAL_OWNER VARCHAR2(128)
CREDENTIAL_NAME VARCHAR2(128)
DESTINATION VARCHAR2(261)
SKIP VARCHAR2(5) = 'FALSE'
PAUSE VARCHAR2(5) = 'FALSE'
PAUSE_BEFORE VARCHAR2(5) = 'FALSE'
RESTART_ON_RECOVERY VARCHAR2(5) = 'FALSE'
RESTART_ON_FAILURE VARCHAR2(5) = 'FALSE'
STEP_TYPE VARCHAR2(14) = CASE WHEN a.item_type = 'PROGRAM' THEN 'PROGRAM' ELSE 'EVENT_SCHEDULE' END
TIMEOUT INTERVAL DAY(3) TO SECOND(0)

VIEW SCHEDULER_CHAIN_RULES ADU OWNER
COMMENT All rules from scheduler chains visible to the current user
FROM brv_objects o JOIN brv_sched_items a ON a.obj_id = o.obj_id
WHERE a.kind = 'RULE'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
CHAIN_NAME VARCHAR2(128) NN = o.object_name
RULE_OWNER VARCHAR2(128) NN = a.ref_owner
RULE_NAME VARCHAR2(128) NN = a.name
CONDITION VARCHAR2(4000) = a.value
ACTION VARCHAR2(4000) = a.ref_name
COMMENTS VARCHAR2(4000) = a.comments

VIEW SCHEDULER_WINDOWS AD -
COMMENT All scheduler windows in the database
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'WINDOW'
OWNER VARCHAR2(128) NN = o.owner
WINDOW_NAME VARCHAR2(128) NN = o.object_name
RESOURCE_PLAN VARCHAR2(128) = j.resource_group
SCHEDULE_OWNER VARCHAR2(4000) = j.schedule_owner
SCHEDULE_NAME VARCHAR2(4000) = j.schedule_name
SCHEDULE_TYPE VARCHAR2(8) = CASE WHEN j.schedule_name IS NOT NULL THEN 'NAMED' WHEN j.repeat_interval IS NULL THEN 'ONCE' ELSE 'CALENDAR' END
START_DATE TIMESTAMP(6) WITH TIME ZONE = j.start_date
REPEAT_INTERVAL VARCHAR2(4000) = j.repeat_interval
END_DATE TIMESTAMP(6) WITH TIME ZONE = j.end_date
DURATION INTERVAL DAY(3) TO SECOND(0) = j.duration
WINDOW_PRIORITY VARCHAR2(4) = j.window_priority
NEXT_START_DATE TIMESTAMP(6) WITH TIME ZONE = j.next_run_date
LAST_START_DATE TIMESTAMP(6) WITH TIME ZONE = j.last_start_date
ENABLED VARCHAR2(5) = j.enabled
ACTIVE VARCHAR2(5) = 'FALSE'
MANUAL_OPEN_TIME TIMESTAMP(6) WITH TIME ZONE
MANUAL_DURATION INTERVAL DAY(3) TO SECOND(0)
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_WINDOW_GROUPS AD -
COMMENT All scheduler window groups in the database
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind = 'WINDOW GROUP'
WINDOW_GROUP_NAME VARCHAR2(128) NN = o.object_name
ENABLED VARCHAR2(5) = j.enabled
NUMBER_OF_WINDOWS NUMBER = (SELECT count(*) FROM brv_sched_items m WHERE m.obj_id = o.obj_id AND m.kind = 'MEMBER')
NEXT_START_DATE VARCHAR2(64) = (SELECT min(w.next_run_date) FROM brv_sched_items m JOIN brv_objects wo ON wo.owner = 'SYS' AND wo.object_name = m.name AND wo.object_type = 'WINDOW' JOIN brv_sched_objects w ON w.obj_id = wo.obj_id WHERE m.obj_id = o.obj_id AND m.kind = 'MEMBER' AND w.enabled = 'TRUE')
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_WINGROUP_MEMBERS AD -
COMMENT Members of all scheduler window groups in the database
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id JOIN brv_sched_items m ON m.obj_id = o.obj_id
WHERE j.kind = 'WINDOW GROUP' AND m.kind = 'MEMBER'
WINDOW_GROUP_NAME VARCHAR2(128) NN = o.object_name
WINDOW_NAME VARCHAR2(128) NN = m.name

VIEW SCHEDULER_GROUPS ADU OWNER
COMMENT All scheduler object groups visible to current user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id
WHERE j.kind IN ('GROUP', 'WINDOW GROUP')
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
GROUP_NAME VARCHAR2(128) NN = o.object_name
GROUP_TYPE VARCHAR2(13) = j.group_type
ENABLED VARCHAR2(5) = j.enabled
NUMBER_OF_MEMBERS NUMBER = (SELECT count(*) FROM brv_sched_items m WHERE m.obj_id = o.obj_id AND m.kind = 'MEMBER')
COMMENTS VARCHAR2(240) = j.comments

VIEW SCHEDULER_GROUP_MEMBERS ADU OWNER
COMMENT Members of all scheduler object groups visible to current user
FROM brv_objects o JOIN brv_sched_objects j ON j.obj_id = o.obj_id JOIN brv_sched_items m ON m.obj_id = o.obj_id
WHERE j.kind IN ('GROUP', 'WINDOW GROUP') AND m.kind = 'MEMBER'
OWN o.owner
OBJ o.obj_id
OWNER VARCHAR2(128) NN = o.owner
GROUP_NAME VARCHAR2(128) NN = o.object_name
MEMBER_NAME VARCHAR2(523) = CASE WHEN j.kind = 'WINDOW GROUP' THEN '"SYS"."' || m.name || '"' ELSE m.name END
)SPEC";

} // namespace

QString DictSpecScheduler()
{
    return QString::fromUtf8(kDictSpecScheduler);
}

} // namespace engine
