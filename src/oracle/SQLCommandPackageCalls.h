#pragma once

// Commands that call Oracle packages and session or system statements. Callers bind the
// ":name" variables of the classes that have them.

#include "oracle/QueryFactory.h"

// Scheduler and job commands
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerChain, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerGroup, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerJob, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerJobClass, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerProgram, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropSchedulerSchedule, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropWindow, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropWindowGroup, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandRemoveWindowFromGroup, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandRunScheduleJob, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandSchedulerDisable, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandSchedulerEnable, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandRemoveJob, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandRunJob, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandSetJobBroken, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDropQueue, TOracleSQLCommand)

// Alert commands
ORACLE_QUERY_CLASS(TSQLCommandAlertRegister, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandAlertRemove, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandAlertRemoveAll, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandAlertSignal, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandAlertWaitAny, TOracleSQLCommand)

// Session, system and other commands
ORACLE_QUERY_CLASS(TSQLCommandApplicationInfoSetClientInfo, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandApplicationInfoSetModule, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandCloseDBLink, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandDisconnectSession, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandFlushSharedPool, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandKillSession, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandMetaDataGetDdl, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandRowIdInfo, TOracleSQLCommand)
// ObjectName is the schema as the dictionary spells it; pass a typed name through
// TypedOracleName first.
ORACLE_QUERY_CLASS(TSQLCommandSetCurrentSchema, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandSetSqlTraceInSession, TOracleSQLCommand)
ORACLE_QUERY_CLASS(TSQLCommandWarningSetting, TOracleSQLCommand)
