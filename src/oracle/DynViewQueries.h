#pragma once

// Queries of Oracle's dynamic performance views for the monitors, the Oracle information module
// and the log miner. None has a version branch or an ALL_/DBA_ choice.

#include "oracle/QueryFactory.h"

ORACLE_QUERY_CLASS(TSQLQueryDBCacheAdvice, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQueryLogMinerOutput, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQueryMemoryTargetAdvice, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQueryNLSParameters, TOracleSQLQuery)
// CustomInfo: a parameter name (optional); all parameters without it.
ORACLE_QUERY_CLASS(TSQLQueryParameters, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQueryPGATargetAdvice, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQueryResourceLimits, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQuerySGATargetAdvice, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQuerySharedPoolAdvice, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQuerySPParameters, TOracleSQLQuery)
// CustomInfo: the maximum age and the minimum age in days (whole numbers), the order column and
// its direction (asc or desc).
ORACLE_QUERY_CLASS(TSQLQuerySqlArea, TOracleSQLQuery)
ORACLE_QUERY_CLASS(TSQLQuerySystemEvents, TOracleSQLQuery)
