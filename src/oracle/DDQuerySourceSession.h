#pragma once

// Stored source and its search, what one session holds and does, and facts of the instance.

#include "oracle/QueryFactory.h"

// Source and search
ORACLE_QUERY_CLASS(TDDQueryObjectSource, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySearchSourceContext, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySearchSources, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySearchViewSources, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTriggerSource, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryViewSource, TOracleDDQuery)

// Sessions
ORACLE_QUERY_CLASS(TDDQueryAccessPerSession, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryAllLocks, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryEventsPerSession, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryGetOpenCursors, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryGetSQLText, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryLongOpsPerSession, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryStatisticsPerSession, TOracleDDQuery)

// Instance
ORACLE_QUERY_CLASS(TDDQueryArchiveDestinations, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryArchiveLogFiles, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryCompatibility, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryLicence, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryOptions, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryPGAStatistics, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySGA, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySGAStats, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryVersion, TOracleDDQuery)
