// Dictionary views of the DBMS_JOB queue.

#include "engine/dict/Dictionary.h"

namespace engine {

namespace {

// ALL_JOBS shows every job, as Oracle's (a synonym of DBA_JOBS there); USER_JOBS the user's own.
const char *const kDictSpecJobs = R"SPEC(
VIEW JOBS ADU -
COMMENT Synonym for DBA_JOBS
FROM brv_jobs j
OWN j.log_user
ALLW 1 = 1
JOB NUMBER NN = j.job
LOG_USER VARCHAR2(128) NN = j.log_user
PRIV_USER VARCHAR2(128) NN = j.priv_user
SCHEMA_USER VARCHAR2(128) NN = j.schema_user
LAST_DATE DATE = j.last_date
LAST_SEC VARCHAR2(8) = substr(j.last_date, 12, 8)
THIS_DATE DATE = j.this_date
THIS_SEC VARCHAR2(8) = substr(j.this_date, 12, 8)
NEXT_DATE DATE NN = j.next_date
NEXT_SEC VARCHAR2(8) = substr(j.next_date, 12, 8)
TOTAL_TIME NUMBER = CAST(round(j.total_time) AS INTEGER)
BROKEN VARCHAR2(1) = j.broken
INTERVAL VARCHAR2(200) NN = j.interval
FAILURES NUMBER = j.failures
WHAT VARCHAR2(4000) = j.what
NLS_ENV VARCHAR2(4000) = j.nls_env
MISC_ENV RAW(32) = x'0102000000000000'
INSTANCE NUMBER = j.instance

VIEW DBA_JOBS_RUNNING X -
COMMENT All jobs in the database which are currently running, join v$lock and job$
FROM brv_jobs j
WHERE j.this_date IS NOT NULL
SID NUMBER = j.this_sid
JOB NUMBER = j.job
FAILURES NUMBER = j.failures
LAST_DATE DATE = j.last_date
LAST_SEC VARCHAR2(8) = substr(j.last_date, 12, 8)
THIS_DATE DATE = j.this_date
THIS_SEC VARCHAR2(8) = substr(j.this_date, 12, 8)
INSTANCE NUMBER = j.instance
)SPEC";

} // namespace

QString DictSpecJobs()
{
    return QString::fromUtf8(kDictSpecJobs);
}

} // namespace engine
