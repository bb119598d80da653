#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "dac/OraDriver.h"
#include "oracle/BrenvoSession.h"
#include "oracle/QueryFactory.h"

#include <QSet>
#include <QTest>

// Every query class of the factory runs on the embedded engine, for every server-version branch
// and both dictionary prefixes, against a schema that holds each kind of object the engine can
// create; every command class runs and its effect is read back from the dictionary.

namespace {

// The versions that fall on each side of every threshold the query classes test.
const TOracleVersion CatRunVersions[] = {
    {7, 3, 4, 0, 0},  {8, 0, 5, 0, 0},  {8, 1, 0, 0, 0},  {8, 1, 7, 0, 0}, {9, 0, 1, 0, 0},
    {9, 2, 0, 0, 0},  {10, 0, 0, 0, 0}, {10, 1, 0, 0, 0}, {10, 2, 0, 0, 0}, {11, 2, 0, 0, 0},
    {12, 1, 0, 0, 0}, {19, 3, 0, 0, 0}};

QString CatRunVersionText(const TOracleVersion &V)
{
    return QStringLiteral("%1.%2.%3").arg(V[0]).arg(V[1]).arg(V[2]);
}

// The connection as the factory sees it, with the version and the prefix a row asks for.
class TCatRunConnectionInfo final : public IQueryFactoryConnectionInfo
{
public:
    TOracleVersion GetOracleVersion(TConnID) override { return Version; }
    bool UseDBAViews(TConnID) override { return DBAViews; }
    QString GetUserName(TConnID) override { return UserName; }
    QString GetCurrentSchema(TConnID) override { return UserName; }

    TOracleVersion Version{19, 3, 0, 0, 0};
    bool DBAViews = false;
    QString UserName = QStringLiteral("SYSTEM");
};

// One query class with the inputs a caller would give it and what it must find in the fixture.
struct TCatRunQuery {
    const char *Class;
    const char *Schema;  // DEMO when empty
    const char *Object;
    const char *Custom;  // elements separated by "|"; "" means no CustomInfo
    int MinRows;
    const char *Expect;  // "COLUMN=value[ & COLUMN=value]" that some row must hold, or empty
    const char *EngineGap = nullptr; // why the engine cannot run it yet
};

const char *const CatNoTypeViews =
    "object types are stored but not compiled: the engine has no ALL_TYPES, ALL_TYPE_ATTRS, "
    "ALL_TYPE_METHODS or ALL_COLL_TYPES views yet";

// $SID, $SERIAL, $HASH, $OBJID, $FNO, $FILENAME and $RBNAME are replaced by values of the
// running database.
const TCatRunQuery CatRunQueries[] = {
    // Object lists
    {"TDDQueryFunctionList", "", "", "", 1, "OBJECT_NAME=CAT_FUNC"},
    {"TDDQueryFunctionProcedureList", "", "", "", 2, "OBJECT_NAME=CAT_PROC"},
    {"TDDQueryFunctionProcedureList", "", "", "INVALID", 1, "OBJECT_NAME=CAT_BAD"},
    {"TDDQueryJavaClassList", "", "", "", 1, ""},
    {"TDDQueryJavaDataList", "", "", "", 0, ""},
    {"TDDQueryJavaResourceList", "", "", "", 0, ""},
    {"TDDQueryJavaSourceList", "", "", "", 1, ""},
    {"TDDQueryPackageBodyList", "", "", "", 1, "OBJECT_NAME=CAT_PKG"},
    {"TDDQueryPackageList", "", "", "", 1, "OBJECT_NAME=CAT_PKG"},
    {"TDDQueryProcList", "", "", "", 1, "OBJECT_NAME=CAT_PROC"},
    {"TDDQueryTypeBodyList", "", "", "", 0, ""},
    {"TDDQueryTypeList", "", "", "", 1, "OBJECT_NAME=CAT_TYPE"},
    {"TDDQueryViewList", "", "", "", 1, "OBJECT_NAME=EMP_DEPT_V"},
    {"TDDQueryTableList", "", "", "", 4, "TABLE_NAME=EMP"},
    {"TDDQueryTableList", "", "USERS", "3", 4, "TABLE_NAME=DEPT"},
    {"TDDQueryClusterList", "", "", "", 1, "CLUSTER_NAME=CAT_CL"},
    {"TDDQueryTablesPerCluster", "", "CAT_CL", "", 1, "TABLE_NAME=CAT_CLT"},
    {"TDDQueryConstraintList", "", "", "", 5, "CONSTRAINT_NAME=EMP_PK"},
    {"TDDQueryConstraintList", "", "", "R", 3, "CONSTRAINT_NAME=EMP_DEPT_FK"},
    {"TDDQueryDBLinkList", "", "", "", 0, ""},
    {"TDDQueryDimensionList", "", "", "", 1, "DIMENSION_NAME=CAT_DIM"},
    {"TDDQueryDirectoryList", "", "", "", 0, ""},
    {"TDDQueryGroupedPackageList", "", "", "", 1, "STATUS=VALID"},
    {"TDDQueryIndexList", "", "", "", 1, "INDEX_NAME=EMP_DEPTNO_IX"},
    {"TDDQueryIndexList", "", "USERS", "LOB", 1, "INDEX_NAME=EMP_DEPTNO_IX"},
    {"TDDQueryIndexTypeList", "", "", "", 1, "INDEXTYPE_NAME=CAT_IT"},
    {"TDDQueryJobList", "", "", "", 1, "JOB=1 & BROKEN=N"},
    {"TDDQueryLibraryList", "", "", "", 1, "LIBRARY_NAME=CAT_LIB"},
    {"TDDQueryMViewList", "", "", "", 1, "OBJECT_NAME=CAT_MV & COMPILE_STATE=VALID"},
    {"TDDQueryMViewList", "", "", "VALID", 1, "OBJECT_NAME=CAT_MV"},
    {"TDDQueryMViewLogList", "", "", "", 1, "MASTER=EMP"},
    {"TDDQueryOperatorList", "", "", "", 1, "OPERATOR_NAME=CAT_OP"},
    {"TDDQueryOutlineList", "", "", "", 1, "NAME=CAT_OL"},
    {"TDDQueryPrivilegeList", "", "", "", 10, "NAME=CREATE SESSION"},
    {"TDDQueryProfileList", "", "", "", 2, "PROFILE=CAT_PROF"},
    {"TDDQueryQueueList", "", "", "", 2, "NAME=CAT_Q & QUEUE_TABLE=CAT_QT"},
    {"TDDQueryQueueTableList", "", "", "", 1, "QUEUE_TABLE=CAT_QT"},
    // Without the DBA views the list holds SYSTEM's own roles only: DBA, CONNECT, RESOURCE and
    // CAT_ROLE, which it holds WITH ADMIN OPTION as the role's creator.
    {"TDDQueryRoleList", "", "", "", 4, "ROLE=CAT_ROLE"},
    {"TDDQueryRollbackSegList", "SYS", "", "", 1, "SEGMENT_NAME=SYSTEM & STATUS=ONLINE"},
    {"TDDQuerySchemaList", "", "", "", 2, "USERNAME=DEMO"},
    {"TDDQuerySchemaList", "", "", "INVALID", 1, "USERNAME=DEMO"},
    {"TDDQuerySequenceList", "", "", "", 1, "SEQUENCE_NAME=EMP_SEQ"},
    {"TDDQuerySessionList", "", "", "", 2, "THIS_SESSION=Y"},
    {"TDDQuerySessionList", "", "", "ALL", 2, "DBUSER=DEMO"},
    {"TDDQueryStandardFunctionList", "", "", "", 200, "OBJECT_NAME=UPPER & POSITION=1 & ARGUMENT_NAME=CH"},
    {"TDDQueryStandardFunctionList", "", "", "", 200, "OBJECT_NAME=SUBSTR & OVERLOAD=001 & POSITION=2 & DATA_TYPE=PL/SQL PLS_INTEGER"},
    {"TDDQueryStandardFunctionList", "", "", "", 200, "OBJECT_NAME=SUBSTR & OVERLOAD=002 & POSITION=1 & DATA_TYPE=CLOB"},
    {"TDDQuerySynonymList", "", "", "", 1, "SYNONYM_NAME=EMP_SYN"},
    {"TDDQueryTablespaceList", "", "", "", 2, "TABLESPACE_NAME=USERS"},
    {"TDDQueryTriggerList", "", "", "", 1, "TRIGGER_NAME=EMP_TRG"},
    {"TDDQueryUserList", "", "", "", 3, "USERNAME=CAT_USER"},
    // Children of one object
    {"TDDQueryConstraintPerTable", "", "EMP", "", 4, "CONSTRAINT_NAME=EMP_PK"},
    {"TDDQueryConstraintPerTable", "", "", "", 8, "CONSTRAINT_NAME=DEPT_PK"},
    {"TDDQueryConstraintPerTable", "", "EMP", "EMP_DEPT_FK", 1, ""},
    {"TDDQueryAllIndexesPerTable", "", "EMP", "", 1, "INDEX_NAME=EMP_DEPTNO_IX"},
    {"TDDQueryCheckConstraintsPerTable", "", "EMP", "", 1, "CONSTRAINT_NAME=EMP_SAL_CK"},
    {"TDDQueryColumnsPerTable", "", "EMP", "", 8, "NAME=ENAME"},
    {"TDDQueryColumnsPerTable", "", "EMP_DEPT_V", "VIEW", 1, ""},
    {"TDDQueryColumnsPerMViewLog", "", "EMP", "", 1, "COLUMN_NAME=ENAME"},
    {"TDDQueryColumnsPerTable", "", "CAT_CL", "CLUSTER", 1, "NAME=K"},
    {"TDDQueryColumnsPerTable", "", "CAT_MV", "MATERIALIZED VIEW", 2, "NAME=DNAME"},
    {"TDDQueryConstraintPerView", "", "EMP_DEPT_V", "", 0, ""},
    {"TDDQueryForeignKeyColumnsPerSchema", "", "", "", 3, "CONSTRAINT_NAME=PROJECT_DEPT_FK"},
    {"TDDQueryForeignKeyColumnsPerSchema", "", "", "EMP|PROJECT", 3, ""},
    {"TDDQueryForeignKeyColumnsPerTable", "", "EMP", "", 2, ""},
    {"TDDQueryGrantsPerTable", "", "DEPT", "", 1, "GRANTEE=CAT_ROLE"},
    {"TDDQueryGrantsPerTableColumn", "", "DEPT", "", 1, "GRANTEE=CAT_ROLE"},
    {"TDDQueryIndexesPerTable", "", "EMP", "", 1, "INDEX_NAME=EMP_DEPTNO_IX"},
    {"TDDQueryLobsPerTable", "", "CAT_LOB", "", 1, "COLUMN_NAME=DOC"},
    {"TDDQueryModificationsPerTable", "", "EMP", "", 0, ""},
    {"TDDQueryPrimaryKeyPerTable", "", "EMP", "", 1, "COLUMN_NAME=EMPNO"},
    {"TDDQueryRefsPerTable", "", "EMP", "", 2, ""},
    {"TDDQueryRefsPerTable", "", "DEPT", "AllIts", 2, ""},
    {"TDDQuerySimpleColumnsPerTable", "", "EMP", "", 8, "COLUMN_NAME=SAL"},
    {"TDDQueryTriggersPerTable", "", "EMP", "", 1, "TRIGGER_NAME=EMP_TRG"},
    {"TDDQueryWhereUsedPerTable", "", "DEPT", "", 2, ""},
    {"TDDQueryColumnsPerIndex", "", "EMP_DEPTNO_IX", "", 1, "COLUMN_NAME=DEPTNO"},
    {"TDDQueryColumnsPerIndex", "", "EMP_DEPTNO_IX", "SCRIPT", 1, "COLUMN_NAME=DEPTNO"},
    {"TDDQueryExpressionsPerIndex", "", "EMP_DEPTNO_IX", "", 0, ""},
    {"TDDQueryAncillariesPerOperator", "", "CAT_OP", "", 0, ""},
    {"TDDQueryArgumentsPerOperator", "", "CAT_OP", "", 2, ""},
    {"TDDQueryBindingsPerOperator", "", "CAT_OP", "", 1, ""},
    {"TDDQueryArrayTypesPerIndexType", "", "CAT_IT", "", 0, ""},
    {"TDDQueryIndexesPerIndexTypes", "", "CAT_IT", "", 1, ""},
    {"TDDQueryOperatorsPerIndexType", "", "CAT_IT", "", 1, ""},
    {"TDDQueryTablesPerDirectory", "SYS", "CAT_DIR", "", 0, ""},
    {"TDDQueryExtentsPerTablespace", "", "USERS", "", 1, "OWNER=DEMO & SEGMENT_NAME=EMP & SEGMENT_TYPE=TABLE"},
    {"TDDQueryFilesPerTablespace", "", "USERS", "", 1, "FILE_TYPE=DATAFILE & AUTOEXTENSIBLE=YES & MAXBYTES=34359721984"},
    {"TDDQueryFilesPerTablespace", "", "", "USE", 5, "FILE_TYPE=TEMPFILE & TABLESPACE_NAME=TEMP"},
    {"TDDQueryQuotasPerTS", "", "USERS", "", 2, "USERNAME=DEMO & MAX_BYTES=-1"},
    {"TDDQueryTSUsagePerSchema", "", "USERS", "", 1, "OWNER=DEMO"},
    // Properties of one object
    {"TDDQueryColumnInfo", "", "EMP", "ENAME", 1, "DATA_TYPE=VARCHAR2"},
    {"TDDQueryColumnInfo", "", "EMP", "", 8, ""},
    {"TDDQueryConstraintInfo", "", "EMP_PK", "", 1, "TABLE_NAME=EMP"},
    {"TDDQueryDataFileInfo", "", "$FNO", "", 1, "TABLESPACE_NAME=SYSTEM"},
    {"TDDQueryDatabaseInfo", "", "", "", 1, ""},
    {"TDDQueryDBLinkInfo", "", "CAT_LINK", "", 0, ""},
    {"TDDQueryDBLogFileInfo", "", "1", "", 1, ""},
    {"TDDQueryDirectoryInfo", "SYS", "CAT_DIR", "", 0, ""},
    {"TDDQueryIndexInfo", "", "EMP_DEPTNO_IX", "", 1, ""},
    {"TDDQueryJobInfo", "", "1", "", 1, "WHAT=null; & LOG_USER=DEMO"},
    {"TDDQueryLobLength", "", "CAT_LOB", "DOC||$LOBRID", 1, "THELENGTH=5"},
    {"TDDQueryLobLength", "", "CAT_XML", "DOC|XML|$XMLRID", 1, "THELENGTH=8"},
    {"TDDQueryLibraryInfo", "", "CAT_LIB", "", 1, ""},
    {"TDDQueryMViewInfo", "", "CAT_MV", "", 1, "BUILD_MODE=IMMEDIATE & REFRESH_METHOD=COMPLETE & REFRESH_MODE=DEMAND"},
    {"TDDQueryMViewLogInfo", "", "EMP", "", 1, "LOG_TABLE=MLOG$_EMP & PRIMARY_KEY=YES & ROWIDS=YES"},
    {"TDDQueryObjectIDInfo", "", "$OBJID", "", 1, "OBJECT_NAME=EMP"},
    {"TDDQueryObjectInfo", "", "CAT_PKG", "PACKAGE|PACKAGE BODY", 1, "STATUS=VALID"},
    {"TDDQueryOperatorInfo", "", "CAT_OP", "", 1, ""},
    {"TDDQueryOutlineInfo", "", "CAT_OL", "", 1, ""},
    {"TDDQueryQueueInfo", "", "CAT_Q", "", 1, "QUEUE_TABLE=CAT_QT & QUEUE_TYPE=NORMAL_QUEUE & ENQUEUE_ENABLED=true & DEQUEUE_ENABLED=true"},
    {"TDDQueryQueueTableInfo", "", "CAT_QT", "", 1, "QUEUE_TABLE=CAT_QT & OBJECT_TYPE=DEMO.CAT_IT_IMPL & SECURE=false"},
    {"TDDQueryRecycleBinInfo", "SYSTEM", "$RBNAME", "", 1, "ORIGINAL_NAME=CAT_BIN"},
    {"TDDQueryRollbackSegInfo", "", "SYSTEM", "", 1, "TABLESPACE_NAME=SYSTEM & STATUS=ONLINE"},
    {"TDDQuerySequenceInfo", "", "EMP_SEQ", "", 1, ""},
    {"TDDQuerySessionConnectInfo", "", "$SID", "", 0, ""},
    {"TDDQuerySynonymInfo", "", "EMP_SYN", "", 1, "TABLE_NAME=EMP"},
    {"TDDQueryTableInfo", "", "EMP", "", 1, ""},
    {"TDDQueryTablespaceInfo", "", "USERS", "", 1, "CONTENTS=PERMANENT & STATUS=ONLINE & LOGGING=LOGGING"},
    {"TDDQueryTypeCollectionInfo", "", "CAT_TAB_TYPE", "", 1, "", CatNoTypeViews},
    {"TDDQueryTypeInfo", "", "CAT_TYPE", "", 1, "", CatNoTypeViews},
    {"TDDQueryUserInfo", "", "DEMO", "", 1, "USERNAME=DEMO"},
    // Single-purpose queries
    {"TDDQueryProcArguments", "", "CAT_PROC", "", 2, "ARGUMENT_NAME=P_ID"},
    {"TDDQueryProcArguments", "", "F", "CAT_PKG|1|0", 1, ""},
    {"TDDQueryGetObjectType", "", "CAT_PKG", "", 2, "OBJECT_TYPE=PACKAGE BODY"},
    {"TDDQueryObjectErrors", "", "CAT_BAD", "", 1, ""},
    {"TDDQueryObjectErrors", "", "CAT_BAD", "PROCEDURE", 1, ""},
    {"TDDQueryObjectStatus", "", "EMP", "TABLE", 1, "STATUS=VALID"},
    {"TDDQueryObjectUsedby", "", "EMP", "TABLE", 1, "OBJECT_NAME=CAT_PROC"},
    {"TDDQueryObjectUsing", "", "CAT_PROC", "PROCEDURE", 1, "OBJECT_NAME=EMP"},
    {"TDDQueryProceduresInPackage", "", "CAT_PKG", "", 2, ""},
    {"TDDQueryProcsInPackage", "", "CAT_PKG", "", 2, ""},
    {"TDDQueryColumnComments", "", "EMP", "", 1, "COLUMN_NAME=ENAME"},
    {"TDDQueryFKBetweenTables", "", "EMP", "DEPT", 1, ""},
    {"TDDQueryHasNestedTables", "", "", "", 1, ""},
    {"TDDQueryIndexProps", "", "EMP_DEPTNO_IX", "", 1, ""},
    {"TDDQueryTableComment", "", "EMP", "", 1, ""},
    {"TDDQueryTableFromConstraint", "", "EMP_PK", "", 1, "TABLE_NAME=EMP"},
    {"TDDQueryTableProps", "", "EMP", "", 1, ""},
    {"TDDQueryTriggerColumns", "", "EMP_TRG", "", 1, ""},
    {"TDDQueryUpdatableColumns", "", "EMP_DEPT_V", "", 1, ""},
    {"TDDQueryIndexPartitionColumns", "", "EMP_DEPTNO_IX", "", 0, ""},
    {"TDDQueryIndexPartitions", "", "EMP_DEPTNO_IX", "", 0, ""},
    {"TDDQueryIndexSubPartitions", "", "EMP_DEPTNO_IX", "", 0, ""},
    {"TDDQueryTablePartitionColumns", "", "EMP", "", 0, ""},
    {"TDDQueryTablePartitions", "", "EMP", "", 0, ""},
    {"TDDQueryTableSubPartitionColumns", "", "EMP", "", 0, ""},
    {"TDDQueryTableSubPartitions", "", "EMP", "", 0, ""},
    {"TDDQueryRecycleBin", "SYSTEM", "", "TABLE", 1, ""},
    {"TDDQueryRecycleBin", "SYSTEM", "", "TABLE|CAT_BIN", 1, ""},
    {"TDDQueryTypeAttributes", "", "CAT_TYPE", "", 1, "", CatNoTypeViews},
    {"TDDQueryTypeListWithBodies", "", "", "", 1, ""},
    {"TDDQueryTypeMethods", "", "CAT_TYPE", "", 0, "", CatNoTypeViews},
    {"TDDQueryTypesInRecycleBin", "SYSTEM", "", "", 1, ""},
    {"TDDQueryDimensionAttributes", "", "CAT_DIM", "", 1, ""},
    {"TDDQueryDimensionHierarchies", "", "CAT_DIM", "", 1, ""},
    {"TDDQueryDimensionLevels", "", "CAT_DIM", "", 2, ""},
    {"TDDQueryDataFileSize", "", "$FILENAME", "", 1, "AUTOEXTENSIBLE=YES"},
    {"TDDQueryExtentsTooSmall", "", "", "", 0, ""},
    {"TDDQueryObjectsInTablespace", "", "USERS", "", 1, "OBJECT_OWNER=DEMO & OBJECT_NAME=EMP & OBJECT_TYPE=TABLE"},
    {"TDDQueryTablespaceFromIndex", "", "EMP_PK", "", 1, ""},
    {"TDDQueryTablespaceSize", "", "USERS", "", 1, "BLOCKS=1280"},
    {"TDDQueryOutlineHints", "", "CAT_OL", "", 1, ""},
    {"TDDQueryQueueSubscribers", "", "CAT_Q", "", 1, "CONSUMER_NAME=CAT_SUB & PROTOCOL=0 & DELIVERY_MODE=PERSISTENT"},
    // Source, search, sessions, instance
    {"TDDQueryObjectSource", "", "CAT_PKG", "PACKAGE", 2, ""},
    {"TDDQueryObjectSource", "", "CAT_PKG", "", 4, ""},
    {"TDDQuerySearchSourceContext", "", "CAT_PKG", "PACKAGE BODY|1,2", 2, ""},
    {"TDDQuerySearchSources", "", "return +length", "", 1, "NAME=CAT_PKG"},
    {"TDDQuerySearchViewSources", "", "", "", 1, ""},
    {"TDDQueryTriggerSource", "", "EMP_TRG", "", 1, ""},
    {"TDDQueryViewSource", "", "EMP_DEPT_V", "", 1, ""},
    {"TDDQueryCatalog", "", "", "", 5, "TABLE_NAME=EMP_SYN"},
    {"TDDQueryCatalog", "", "EMP", "'TABLE', 'VIEW'", 1, ""},
    {"TDDQueryPLSQLCatalog", "", "", "", 3, "OBJECT_NAME=CAT_PKG"},
    {"TDDQueryPrivsOfCurrentUser", "", "", "", 5, ""},
    {"TSQLQueryUserPasswordExpiry", "", "", "", 1, ""},
    {"TDDQueryAccessPerSession", "", "$SID", "", 0, ""},
    {"TDDQueryAllLocks", "", "", "", 0, ""},
    {"TDDQueryAllLocks", "", "$SID", "Blocking", 0, ""},
    {"TDDQueryEventsPerSession", "", "$SID", "", 1, ""},
    {"TDDQueryGetOpenCursors", "", "", "", 1, ""},
    {"TDDQueryGetOpenCursors", "", "", "$SID", 0, ""},
    {"TDDQueryGetSQLText", "", "", "$HASH", 1, ""},
    {"TDDQueryLongOpsPerSession", "$SID", "$SERIAL", "", 0, ""},
    {"TDDQueryStatisticsPerSession", "", "$SID", "", 1, ""},
    {"TDDQueryArchiveDestinations", "", "", "", 0, ""},
    {"TDDQueryArchiveLogFiles", "", "", "", 1, "DB_NAME=BRENVO"},
    {"TDDQueryCompatibility", "", "", "", 1, ""},
    {"TDDQueryLicence", "", "", "", 1, ""},
    {"TDDQueryOptions", "", "", "", 1, ""},
    {"TDDQueryPGAStatistics", "", "", "", 1, ""},
    {"TDDQuerySGA", "", "", "", 1, ""},
    {"TDDQuerySGAStats", "", "", "", 1, ""},
    {"TDDQueryVersion", "", "", "", 1, ""},
    // Users, roles and profiles
    {"TDDQueryPrivsPerRole", "", "CAT_ROLE", "", 1, "PRIVILEGE=CREATE VIEW"},
    {"TDDQueryAssignedResourceGroups", "", "CAT_USER", "", 0, ""},
    {"TDDQueryColumnRightsPerRole", "", "CAT_ROLE", "", 1, "COLUMN_NAME=LOC"},
    {"TDDQueryColumnRightsPerUser", "", "CAT_USER", "", 1, "COLUMN_NAME=DNAME"},
    {"TDDQueryObjectTypesPerUser", "", "", "", 5, "OBJECT_TYPE=TABLE"},
    {"TDDQueryDefaultTablespaces", "", "", "", 2, "PROPERTY_NAME=DEFAULT_TEMP_TABLESPACE & PROPERTY_VALUE=TEMP"},
    {"TDDQueryObjectsPerUser", "", "DEMO", "", 8, "OBJECT_NAME=EMP"},
    {"TDDQueryObjectsPerUser", "", "DEMO", "TABLE|VIEW", 5, "OBJECT_NAME=EMP_DEPT_V"},
    {"TDDQueryPrivsPerUser", "", "DEMO", "", 3, "PRIVILEGE=CREATE VIEW"},
    {"TDDQueryProxiesPerUser", "", "DEMO", "", 1, "PROXY=DEMO & CLIENT=CAT_PROXY & AUTHENTICATION=YES"},
    {"TDDQueryQuotasPerUser", "", "CAT_USER", "", 1, "TABLESPACE_NAME=USERS & MAX_BYTES=10485760"},
    {"TDDQueryResourcesPerProfile", "", "CAT_PROF", "", 17, "RESOURCE_NAME=SESSIONS_PER_USER & LIMIT=5"},
    {"TDDQueryRightsPerRole", "", "CAT_ROLE", "", 1, "TABLE_NAME=DEPT"},
    {"TDDQueryRightsPerUser", "", "CAT_USER", "", 1, "TABLE_NAME=EMP"},
    {"TDDQueryRolesPerRole", "", "CAT_ROLE", "", 1, "GRANTED_ROLE=CONNECT"},
    {"TDDQueryRolesPerUser", "", "DEMO", "", 2, "GRANTED_ROLE=RESOURCE"},
    {"TDDQueryTablespacesPerUser", "", "", "", 1, "TABLESPACE_NAME=USERS"},
    {"TDDQueryUsersPerProfile", "", "CAT_PROF", "", 1, "USERNAME=CAT_PROXY"},
    {"TDDQueryUsersPerRole", "", "CAT_ROLE", "", 1, "GRANTEE=CAT_USER"},
    // The job scheduler
    {"TDDQuerySchedulerArgumentsPerJob", "", "CAT_JOB", "", 1, "VALUE=5"},
    {"TDDQuerySchedulerArgumentsPerProgram", "", "CAT_PROG", "", 1, "ARGUMENT_NAME=A"},
    {"TDDQuerySchedulerChainInfo", "", "CAT_CHAIN", "", 1, "CHAIN_NAME=CAT_CHAIN"},
    {"TDDQuerySchedulerChainList", "", "", "", 1, "CHAIN_NAME=CAT_CHAIN"},
    {"TDDQuerySchedulerGroupInfo", "", "CAT_GROUP", "", 1, "GROUP_NAME=CAT_GROUP"},
    {"TDDQuerySchedulerGroupList", "", "", "", 1, "GROUP_NAME=CAT_GROUP"},
    {"TDDQuerySchedulerJobClassInfo", "", "CAT_CLASS", "", 1, "JOB_CLASS_NAME=CAT_CLASS"},
    {"TDDQuerySchedulerJobClassList", "", "", "", 1, "JOB_CLASS_NAME=CAT_CLASS"},
    {"TDDQuerySchedulerJobInfo", "", "CAT_JOB", "", 1, "PROGRAM_NAME=CAT_PROG & SCHEDULE_NAME=CAT_SCHED"},
    {"TDDQuerySchedulerJobList", "", "", "", 1, "JOB_NAME=CAT_JOB"},
    {"TDDQuerySchedulerMembersPerGroup", "", "CAT_GROUP", "", 1, ""},
    {"TDDQuerySchedulerProgramInfo", "", "CAT_PROG", "", 1, "PROGRAM_TYPE=STORED_PROCEDURE"},
    {"TDDQuerySchedulerProgramList", "", "", "", 1, "PROGRAM_NAME=CAT_PROG"},
    {"TDDQuerySchedulerRulesPerChain", "", "CAT_CHAIN", "", 1, "RULE_NAME=CAT_RULE"},
    {"TDDQuerySchedulerScheduleInfo", "", "CAT_SCHED", "", 1, "REPEAT_INTERVAL=FREQ=DAILY;BYHOUR=2"},
    {"TDDQuerySchedulerScheduleList", "", "", "", 1, "SCHEDULE_NAME=CAT_SCHED"},
    {"TDDQuerySchedulerStepsPerChain", "", "CAT_CHAIN", "", 1, "STEP_NAME=S1"},
    {"TDDQuerySchedulerWindowGroupInfo", "", "CAT_WG", "", 1, "WINDOW_GROUP_NAME=CAT_WG"},
    {"TDDQuerySchedulerWindowGroupList", "", "", "", 1, "WINDOW_GROUP_NAME=CAT_WG"},
    {"TDDQuerySchedulerWindowInfo", "", "CAT_WIN", "", 1, "WINDOW_NAME=CAT_WIN"},
    {"TDDQuerySchedulerWindowList", "", "", "", 1, "WINDOW_NAME=CAT_WIN"},
    {"TDDQuerySchedulerWindowsPerWindowGroup", "", "CAT_WG", "", 1, "WINDOW_NAME=CAT_WIN"},
    // Dynamic views
    {"TSQLQueryDBCacheAdvice", "", "", "", 1, ""},
    {"TSQLQueryLogMinerOutput", "", "", "", 1, "USERNAME=DEMO"},
    {"TSQLQueryMemoryTargetAdvice", "", "", "", 1, ""},
    {"TSQLQueryNLSParameters", "", "", "", 5, "PARAMETER=NLS_DATE_FORMAT"},
    {"TSQLQueryParameters", "", "", "", 10, ""},
    {"TSQLQueryParameters", "", "", "db_cache_size", 1, "NAME=db_cache_size"},
    {"TSQLQueryPGATargetAdvice", "", "", "", 1, ""},
    {"TSQLQueryResourceLimits", "", "", "", 1, ""},
    {"TSQLQuerySGATargetAdvice", "", "", "", 1, ""},
    {"TSQLQuerySharedPoolAdvice", "", "", "", 1, ""},
    {"TSQLQuerySPParameters", "", "", "", 1, ""},
    {"TSQLQuerySqlArea", "", "", "1|0|last_active_time|desc", 1, ""},
    {"TSQLQuerySystemEvents", "", "", "", 1, ""},
};

// One command class: what must exist before it runs, its inputs, and how its effect shows.
struct TCatRunCommand {
    const char *Class;
    char Conn;          // 'S' SYSTEM, 'D' DEMO
    const char *Setup;  // statements separated by ";;", run on the same connection
    const char *Schema; // the connection's user when empty
    const char *Object;
    const char *Custom;
    // A query whose single value must equal Expect: run as SYSTEM, or on the command's own
    // connection when it starts with "@"; "LOGIN:user/password" logs in instead (Expect "ok");
    // "BIND:name" reads the bind variable the block returned (Expect: a text it contains).
    // Expect "ORA-nnnnn": the command fails with that error, as it does on Oracle.
    const char *Check;
    const char *Expect;
    const char *Binds = ""; // name=value|... put in the parameter registry
    const char *EngineGap = nullptr;
};

const char *const CatNoOpenLinks = "the engine records database links but never opens one";

const TCatRunCommand CatRunCommands[] = {
    // Drop commands
    {"TSQLCommandDropCluster", 'D', "create cluster CMD_CL (k number)", "", "CMD_CL", "",
     "select count(*) from dba_clusters where cluster_name = 'CMD_CL'", "0"},
    {"TSQLCommandDropColumn", 'D', "create table CMD_COL (a number, b number)", "", "CMD_COL", "B",
     "select count(*) from dba_tab_columns where owner = 'DEMO' and table_name = 'CMD_COL'", "1"},
    {"TSQLCommandDropConstraint", 'D', "create table CMD_CON (a number constraint CMD_CON_PK primary key)", "", "CMD_CON", "CMD_CON_PK",
     "select count(*) from dba_constraints where constraint_name = 'CMD_CON_PK'", "0"},
    {"TSQLCommandDropDBLink", 'S', "create database link CMD_LINK connect to demo identified by demo using 'x'", "SYSTEM", "CMD_LINK", "",
     "select count(*) from dba_db_links where db_link like 'CMD_LINK%'", "0"},
    {"TSQLCommandDropDBLink", 'S', "create public database link CMD_PLINK connect to demo identified by demo using 'x'", "PUBLIC", "CMD_PLINK", "",
     "select count(*) from dba_db_links where db_link like 'CMD_PLINK%'", "0"},
    {"TSQLCommandDropDimension", 'D', "create dimension CMD_DIM level E is (EMP.EMPNO)", "", "CMD_DIM", "",
     "select count(*) from dba_dimensions where dimension_name = 'CMD_DIM'", "0"},
    {"TSQLCommandDropDirectory", 'S', "create directory CMD_DIR as '/tmp'", "", "CMD_DIR", "",
     "select count(*) from dba_directories where directory_name = 'CMD_DIR'", "0"},
    {"TSQLCommandDropIndex", 'D', "create table CMD_IXT (a number);;create index CMD_IX on CMD_IXT (a)", "", "CMD_IX", "",
     "select count(*) from dba_indexes where index_name = 'CMD_IX'", "0"},
    {"TSQLCommandDropIndexType", 'D',
     "create indextype CMD_IT for CAT_OP(varchar2, varchar2) using CAT_IT_IMPL ;;"
     "create table CMD_IT_T (txt varchar2(10)) ;;create index CMD_IT_I on CMD_IT_T (txt) indextype is CMD_IT",
     "", "CMD_IT", "", "select count(*) from dba_indextypes where indextype_name = 'CMD_IT'", "0"},
    {"TSQLCommandDropJava", 'D', "create java source named \"CmdSrc\" as public class CmdSrc { }", "", "CmdSrc", "JAVA SOURCE",
     "select count(*) from dba_objects where object_name like 'CmdSrc%'", "0"},
    {"TSQLCommandDropMView", 'D', "create materialized view CMD_MV as select * from DEPT", "", "CMD_MV", "",
     "select count(*) from dba_objects where object_name = 'CMD_MV'", "0"},
    {"TSQLCommandDropMViewLog", 'D', "create table CMD_MVL (a number primary key);;create materialized view log on CMD_MVL", "",
     "CMD_MVL", "", "select count(*) from dba_mview_logs where master = 'CMD_MVL'", "0"},
    {"TSQLCommandDropOperator", 'D',
     "create function CMD_OP_F(a number) return number is begin return a; end; ;;"
     "create operator CMD_OP binding (number) return number using CMD_OP_F",
     "DEMO", "CMD_OP", "", "select count(*) from dba_operators where operator_name = 'CMD_OP'", "0"},
    {"TSQLCommandDropOutline", 'S', "create outline CMD_OL on select * from dual", "", "CMD_OL", "",
     "select count(*) from dba_outlines where name = 'CMD_OL'", "0"},
    {"TSQLCommandDropProfile", 'S', "create profile CMD_PROF limit sessions_per_user 2", "", "CMD_PROF", "",
     "select count(*) from dba_profiles where profile = 'CMD_PROF'", "0"},
    {"TSQLCommandDropRole", 'S', "create role CMD_ROLE", "", "CMD_ROLE", "", "select count(*) from dba_roles where role = 'CMD_ROLE'", "0"},
    // Oracle manages undo segments itself from 9.0 on: dropping one by hand fails
    {"TSQLCommandDropRS", 'S', "", "SYS", "_SYSSMU1_1261223759$", "", "select count(*) from dba_rollback_segs where segment_name = '_SYSSMU1_1261223759$'", "ORA-30019"},
    // A public segment is dropped by name too: Oracle reads no PUBLIC after DROP
    {"TSQLCommandDropRS", 'S', "", "PUBLIC", "_SYSSMU1_1261223759$", "", "select count(*) from dba_rollback_segs where segment_name = '_SYSSMU1_1261223759$'", "ORA-30019"},
    {"TSQLCommandDropSequence", 'D', "create sequence CMD_SEQ", "", "CMD_SEQ", "",
     "select count(*) from dba_sequences where sequence_name = 'CMD_SEQ'", "0"},
    {"TSQLCommandDropSynonym", 'D', "create synonym CMD_SYN for EMP", "", "CMD_SYN", "",
     "select count(*) from dba_synonyms where synonym_name = 'CMD_SYN'", "0"},
    {"TSQLCommandDropSynonym", 'S', "create public synonym CMD_PSYN for DEMO.EMP", "PUBLIC", "CMD_PSYN", "",
     "select count(*) from dba_synonyms where synonym_name = 'CMD_PSYN'", "0"},
    {"TSQLCommandDropTable", 'D', "create table CMD_DROP (a number)", "", "CMD_DROP", "",
     "select count(*) from dba_tables where table_name = 'CMD_DROP'", "0"},
    {"TSQLCommandDropTablespace", 'S', "create tablespace CMD_TS datafile 'cmd_ts01.dbf' size 1M;;create table demo.CMD_TS_T (a number) tablespace CMD_TS", "", "CMD_TS", "", "select count(*) from dba_tablespaces where tablespace_name = 'CMD_TS' union all select count(*) from dba_tables where table_name = 'CMD_TS_T'", "0"},
    {"TSQLCommandDropTrigger", 'D', "create table CMD_TRGT (a number);;create trigger CMD_TRG before insert on CMD_TRGT for each row\nbegin\n  null;\nend;",
     "", "CMD_TRG", "", "select count(*) from dba_triggers where trigger_name = 'CMD_TRG'", "0"},
    {"TSQLCommandDropType", 'D', "create type CMD_TYPE as object (a number)", "", "CMD_TYPE", "",
     "select count(*) from dba_objects where object_name = 'CMD_TYPE'", "0"},
    {"TSQLCommandDropUnusedColumns", 'D', "create table CMD_UNU (a number, b number);;alter table CMD_UNU set unused column B", "", "CMD_UNU", "",
     "select count(*) from dba_tab_cols where table_name = 'CMD_UNU'", "1"},
    {"TSQLCommandDropUser", 'S', "create user CMD_USER identified by cmd_pw", "", "CMD_USER", "",
     "select count(*) from dba_users where username = 'CMD_USER'", "0"},
    {"TSQLCommandDropView", 'D', "create view CMD_V as select * from DEPT", "", "CMD_V", "",
     "select count(*) from dba_views where view_name = 'CMD_V'", "0"},
    // Compile commands
    {"TSQLCommandCompileDimension", 'D', "create table CMD_DT (a number) ;;create dimension CMD_CDIM level E is (CMD_DT.A) ;;alter table CMD_DT add (b number)",
     "", "CMD_CDIM", "", "select compile_state from dba_dimensions where dimension_name = 'CMD_CDIM'", "VALID"},
    {"TSQLCommandCompileJava", 'D', "create java source named \"CmdCSrc\" as public class CmdCSrc { }", "", "CmdCSrc", "JAVA SOURCE",
     "select status from dba_objects where object_name = 'CmdCSrc'", "VALID"},
    {"TSQLCommandCompileMView", 'D', "create table CMD_CMVT (a number);;create materialized view CMD_CMV as select a from CMD_CMVT;;"
     "alter table CMD_CMVT add (b number)", "", "CMD_CMV", "",
     "select compile_state || ' ' || (select status from dba_objects where object_name = 'CMD_CMV' and object_type = 'MATERIALIZED VIEW') "
     "from dba_mviews where mview_name = 'CMD_CMV'", "VALID VALID"},
    {"TSQLCommandCompileSynonym", 'D', "create synonym CMD_CSYN for DEPT", "", "CMD_CSYN", "",
     "select status from dba_objects where owner = 'DEMO' and object_name = 'CMD_CSYN'", "VALID"},
    {"TSQLCommandCompileView", 'D', "create view CMD_CV as select * from DEPT", "", "CMD_CV", "",
     "select status from dba_objects where owner = 'DEMO' and object_name = 'CMD_CV'", "VALID"},
    {"TSQLCommandCompileTrigger", 'D', "create table CMD_CTT (a number);;create table CMD_CTX (a number);;create trigger CMD_CTRG before insert on CMD_CTT for each row\nbegin\n  insert into CMD_CTX values (1);\nend;\n;;drop table CMD_CTX;;create table CMD_CTX (a number)",
     "", "CMD_CTRG", "", "select status from dba_objects where owner = 'DEMO' and object_name = 'CMD_CTRG'", "VALID"},
    {"TSQLCommandCompileTrigger", 'D', "create trigger \"Cmd_Trg\" before insert on CMD_CTT for each row\nbegin\n  insert into CMD_CTX values (2);\nend;\n;;drop table CMD_CTX;;create table CMD_CTX (a number)",
     "", "Cmd_Trg", "", "select status from dba_objects where owner = 'DEMO' and object_name = 'Cmd_Trg'", "VALID"},
    {"TSQLCommandCompileTrigger", 'D', "create trigger \"SELECT\" before insert on CMD_CTT for each row\nbegin\n  insert into CMD_CTX values (3);\nend;\n;;drop table CMD_CTX;;create table CMD_CTX (a number)",
     "", "SELECT", "", "select status from dba_objects where owner = 'DEMO' and object_name = 'SELECT'", "VALID"},
    {"TSQLCommandCompileStoredCode", 'D', "create procedure \"Cmd_Proc\" is\nbegin\n  null;\nend;\n", "", "Cmd_Proc", "PROCEDURE",
     "select status from dba_objects where owner = 'DEMO' and object_name = 'Cmd_Proc'", "VALID"},
    {"TSQLCommandDropStoredCode", 'D', "create package \"Cmd_Pkg\" is\n  procedure go;\nend;\n;;create package body \"Cmd_Pkg\" is\n  procedure go is\n  begin\n    null;\n  end;\nend;\n",
     "", "Cmd_Pkg", "PACKAGE BODY", "select count(*) from dba_objects where object_name = 'Cmd_Pkg'", "1"},
    // Enable and disable commands
    {"TSQLCommandDisableAllTriggers", 'D', "create table CMD_TRT (a number);;create trigger CMD_TRT_TRG before insert on CMD_TRT for each row\nbegin\n  null;\nend;",
     "", "CMD_TRT", "", "select status from dba_triggers where trigger_name = 'CMD_TRT_TRG'", "DISABLED"},
    {"TSQLCommandEnableAllTriggers", 'D', "alter trigger CMD_TRT_TRG disable", "", "CMD_TRT", "", "select status from dba_triggers where trigger_name = 'CMD_TRT_TRG'", "ENABLED"},
    {"TSQLCommandDisableTrigger", 'D', "", "", "CMD_TRT_TRG", "", "select status from dba_triggers where trigger_name = 'CMD_TRT_TRG'", "DISABLED"},
    {"TSQLCommandEnableTrigger", 'D', "", "", "CMD_TRT_TRG", "", "select status from dba_triggers where trigger_name = 'CMD_TRT_TRG'", "ENABLED"},
    {"TSQLCommandDisableConstraint", 'D', "create table CMD_CK (a number constraint \"Cmd_Ck\" check (a > 0))", "", "CMD_CK", "Cmd_Ck",
     "select status from dba_constraints where constraint_name = 'Cmd_Ck'", "DISABLED"},
    {"TSQLCommandEnableConstraint", 'D', "", "", "CMD_CK", "Cmd_Ck", "select status from dba_constraints where constraint_name = 'Cmd_Ck'", "ENABLED"},
    // Rename commands: the new names are typed
    {"TSQLCommandRename", 'D', "create table CMD_RN (a number)", "", "CMD_RN", "cmd_rn2",
     "select count(*) from dba_objects where owner = 'DEMO' and object_name = 'CMD_RN2'", "1"},
    {"TSQLCommandRenameColumn", 'D', "create table CMD_RC (a number)", "", "CMD_RC", "A|\"a2\"",
     "select count(*) from dba_tab_columns where table_name = 'CMD_RC' and column_name = 'a2'", "1"},
    {"TSQLCommandRenameTable", 'S', "create table DEMO.CMD_RT (a number)", "DEMO", "CMD_RT", "cmd_rt2",
     "select count(*) from dba_tables where owner = 'DEMO' and table_name = 'CMD_RT2'", "1"},
    {"TSQLCommandRenameTableSpace", 'S', "create tablespace CMD_TS2 datafile 'cmd_ts02.dbf' size 1M", "", "CMD_TS2", "CMD_TS3", "select count(*) from dba_data_files where tablespace_name = 'CMD_TS3'", "1"},
    // Revoke commands
    {"TSQLCommandRevokeFromObject", 'D', "grant insert on DEPT to CAT_USER", "DEMO", "DEPT", "CAT_USER|INSERT",
     "select count(*) from dba_tab_privs where grantee = 'CAT_USER' and table_name = 'DEPT' and privilege = 'INSERT'", "0"},
    {"TSQLCommandRevokePriv", 'S', "grant create table to CAT_USER", "CAT_USER", "CREATE TABLE", "",
     "select count(*) from dba_sys_privs where grantee = 'CAT_USER' and privilege = 'CREATE TABLE'", "0"},
    {"TSQLCommandRevokeProxy", 'S', "alter user CAT_USER grant connect through DEMO", "CAT_USER", "DEMO", "",
     "select count(*) from dba_proxies where client = 'CAT_USER'", "0"},
    {"TSQLCommandRevokeRole", 'S', "grant CAT_ROLE to DEMO", "DEMO", "CAT_ROLE", "",
     "select count(*) from dba_role_privs where grantee = 'DEMO' and granted_role = 'CAT_ROLE'", "0"},
    // Other statements
    {"TSQLCommandChangeUserPassword", 'S', "", "CAT_USER", "", "new_pw", "LOGIN:cat_user/new_pw", "ok"},
    {"TSQLCommandChangePassword", 'S', "create user CMD_PW identified by old_pw;;grant create session to CMD_PW", "CMD_PW", "", "old_pw|new_pw",
     "LOGIN:cmd_pw/new_pw", "ok"},
    {"TSQLCommandCoalesceTablespace", 'S', "", "", "USERS", "", "select count(*) from dba_tablespaces where tablespace_name = 'USERS'", "1"},
    {"TSQLCommandLockUser", 'S', "", "", "CAT_USER", "lock", "select account_status from dba_users where username = 'CAT_USER'", "LOCKED"},
    {"TSQLCommandLockUser", 'S', "", "", "CAT_USER", "unlock", "select account_status from dba_users where username = 'CAT_USER'", "OPEN"},
    {"TSQLCommandOfflineRS", 'S', "", "SYS", "SYSTEM", "", "select status from dba_rollback_segs where segment_name = 'SYSTEM'", "ORA-30019"},
    {"TSQLCommandOfflineRS", 'S', "", "PUBLIC", "SYSTEM", "", "select status from dba_rollback_segs where segment_name = 'SYSTEM'", "ORA-30019"},
    {"TSQLCommandOnlineRS", 'S', "", "SYS", "SYSTEM", "", "select status from dba_rollback_segs where segment_name = 'SYSTEM'", "ORA-30019"},
    {"TSQLCommandOnlineRS", 'S', "", "PUBLIC", "SYSTEM", "", "select status from dba_rollback_segs where segment_name = 'SYSTEM'", "ORA-30019"},
    {"TSQLCommandPurgeRecyclebin", 'D', "create table CMD_PB (a number);;drop table CMD_PB", "", "", "",
     "select count(*) from dba_recyclebin where owner = 'DEMO'", "0"},
    {"TSQLCommandRebuildOutline", 'S', "create outline CMD_ROL on select * from demo.emp", "", "CMD_ROL", "",
     "select count(*) from dba_outline_hints where name = 'CMD_ROL' and hint like 'FULL(%'", "1"},
    {"TSQLCommandSetUnusedColumn", 'D', "create table CMD_SU (a number, b number)", "", "CMD_SU", "B",
     "select count(*) from dba_tab_columns where table_name = 'CMD_SU'", "1"},
    {"TSQLCommandTruncateTable", 'D', "create table CMD_TR as select * from DEPT", "", "CMD_TR", "", "select count(*) from DEMO.CMD_TR", "0"},
    // Scheduler and job commands
    {"TSQLCommandDropSchedulerChain", 'D', "begin dbms_scheduler.create_chain('CMD_CHAIN'); end;", "", "CMD_CHAIN", "", "select count(*) from dba_scheduler_chains where chain_name = 'CMD_CHAIN'", "0"},
    {"TSQLCommandDropSchedulerGroup", 'D', "begin dbms_scheduler.create_group('CMD_GROUP', 'DB_DEST'); end;", "", "CMD_GROUP", "", "select count(*) from dba_scheduler_groups where group_name = 'CMD_GROUP'", "0"},
    {"TSQLCommandDropSchedulerJob", 'D', "begin dbms_scheduler.create_job('CMD_JOB', 'PLSQL_BLOCK', 'null;'); end;", "", "CMD_JOB", "", "select count(*) from dba_scheduler_jobs where job_name = 'CMD_JOB'", "0"},
    {"TSQLCommandDropSchedulerJobClass", 'S', "begin dbms_scheduler.create_job_class('CMD_CLASS'); end;", "SYS", "CMD_CLASS", "", "select count(*) from dba_scheduler_job_classes where job_class_name = 'CMD_CLASS'", "0"},
    {"TSQLCommandDropSchedulerProgram", 'D', "begin dbms_scheduler.create_program('CMD_PROG', 'PLSQL_BLOCK', 'null;'); end;", "", "CMD_PROG", "", "select count(*) from dba_scheduler_programs where program_name = 'CMD_PROG'", "0"},
    {"TSQLCommandDropSchedulerSchedule", 'D', "begin dbms_scheduler.create_schedule('CMD_SCHED', repeat_interval => 'FREQ=DAILY'); end;", "", "CMD_SCHED", "", "select count(*) from dba_scheduler_schedules where schedule_name = 'CMD_SCHED'", "0"},
    {"TSQLCommandDropWindow", 'S', "begin dbms_scheduler.create_window('CMD_WIN', null, null, 'FREQ=DAILY', null, interval '1' hour); end;", "SYS", "CMD_WIN", "", "select count(*) from dba_scheduler_windows where window_name = 'CMD_WIN'", "0"},
    {"TSQLCommandDropWindowGroup", 'S', "begin dbms_scheduler.create_window_group('CMD_WG'); end;", "SYS", "CMD_WG", "", "select count(*) from dba_scheduler_window_groups where window_group_name = 'CMD_WG'", "0"},
    {"TSQLCommandRemoveWindowFromGroup", 'S', "begin dbms_scheduler.create_window('CMD_WIN2', null, null, 'FREQ=DAILY', null, interval '1' hour); dbms_scheduler.create_window_group('CMD_WG2', 'CMD_WIN2'); end;", "SYS", "CMD_WG2", "CMD_WIN2", "select count(*) from dba_scheduler_wingroup_members where window_group_name = 'CMD_WG2'", "0"},
    {"TSQLCommandRunScheduleJob", 'D', "create table CMD_RUN_LOG (n number);;begin dbms_scheduler.create_job('CMD_JOB_RUN', 'PLSQL_BLOCK', 'insert into cmd_run_log values (1);'); end;", "", "CMD_JOB_RUN", "", "@select count(*) from cmd_run_log", "1"},
    {"TSQLCommandSchedulerDisable", 'D', "begin dbms_scheduler.create_job('CMD_JOB_OFF', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 365, enabled => true); end;", "", "CMD_JOB_OFF", "", "select enabled from dba_scheduler_jobs where job_name = 'CMD_JOB_OFF'", "FALSE"},
    {"TSQLCommandSchedulerEnable", 'D', "begin dbms_scheduler.create_job('CMD_JOB_ON', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 365); end;", "", "CMD_JOB_ON", "", "select enabled || ' ' || state from dba_scheduler_jobs where job_name = 'CMD_JOB_ON'", "TRUE SCHEDULED"},
    {"TSQLCommandRemoveJob", 'D', "begin dbms_job.isubmit(11, 'null;', sysdate + 365, 'sysdate + 365'); end;", "", "11", "",
     "@select count(*) from user_jobs where job = 11", "0"},
    {"TSQLCommandRunJob", 'D', "begin dbms_job.isubmit(12, 'null;', sysdate + 365, 'sysdate + 365'); end;", "", "12", "",
     "@select count(*) from user_jobs where job = 12 and last_date is not null", "1"},
    {"TSQLCommandSetJobBroken", 'D', "begin dbms_job.isubmit(13, 'null;', sysdate + 365, 'sysdate + 365'); end;", "", "13", "True",
     "@select broken from user_jobs where job = 13", "Y"},
    {"TSQLCommandDropQueue", 'D', "begin dbms_aqadm.create_queue(queue_name => 'CMD_Q', queue_table => 'CAT_QT'); end;", "",
     "CMD_Q", "", "select count(*) from dba_queues where name = 'CMD_Q'", "0"},
    // Alerts
    {"TSQLCommandAlertRegister", 'D', "", "cmd_alert", "", "", "@select 1 from dual", "1", ""},
    // the signal reaches the waiters at its commit, as on Oracle
    {"TSQLCommandAlertSignal", 'D', "", "", "", "", "@commit;;select 1 from dual", "1", "name=cmd_alert|message=hello"},
    {"TSQLCommandAlertWaitAny", 'D', "", "", "", "", "BIND:message", "hello", "name=|message=|status=|timeout=0"},
    {"TSQLCommandAlertRemove", 'D', "", "cmd_alert", "", "", "@select 1 from dual", "1", ""},
    {"TSQLCommandAlertRemoveAll", 'D', "", "", "", "", "@select 1 from dual", "1", ""},
    // Session, system and other commands
    {"TSQLCommandApplicationInfoSetClientInfo", 'D', "", "it's the catalogue", "", "",
     "select count(*) from v$session where client_info = 'it''s the catalogue'", "1"},
    {"TSQLCommandApplicationInfoSetModule", 'D', "", "cat module", "cat action", "",
     "select count(*) from v$session where module = 'cat module' and action = 'cat action'", "1"},
    {"TSQLCommandCloseDBLink", 'D', "create database link CMD_CLINK connect to demo identified by demo using 'x'", "", "CMD_CLINK", "",
     "@select count(*) from v$dblink", "0", "", CatNoOpenLinks},
    {"TSQLCommandDisconnectSession", 'S', "", "$VSID", "$VSERIAL", "",
     "select count(*) from v$session where sid = $VSID and serial# = $VSERIAL and status <> 'KILLED'", "0"},
    {"TSQLCommandKillSession", 'S', "", "$WSID", "$WSERIAL", "",
     "select count(*) from v$session where sid = $WSID and serial# = $WSERIAL and status <> 'KILLED'", "0"},
    {"TSQLCommandFlushSharedPool", 'S', "select 'cat flush mark' from dual", "", "", "", "select count(*) from v$sqlarea where sql_text like 'select ''cat flush mark''%'", "0"},
    {"TSQLCommandMetaDataGetDdl", 'D', "", "", "", "", "BIND:source", "CREATE TABLE", "source=|object_type=TABLE|name=DEPT|schema=DEMO"},
    {"TSQLCommandRowIdInfo", 'D', "", "", "", "", "BIND:row_number", "", "rowid=$ROWID|rowid_type=|object_number=|relative_fno=|block_number=|row_number="},
    {"TSQLCommandSetSqlTraceInSession", 'S', "", "$SID", "$SERIAL", "true",
     "select sql_trace from v$session where sid = $SID and serial# = $SERIAL", "ENABLED"},
    {"TSQLCommandWarningSetting", 'D', "", "SESSION", "ENABLE:ALL", "", "@create or replace procedure CAT_WARN is\nbegin\n  null;\nend;\n;;select count(*) from user_errors where name = 'CAT_WARN' and attribute = 'WARNING'", "1"},
    {"TSQLCommandSetCurrentSchema", 'D', "", "", "SYSTEM", "", "@select sys_context('userenv', 'current_schema') from dual", "SYSTEM"},
};

QStringList CatRunSplit(const char *Text)
{
    const QString s = QString::fromUtf8(Text);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char('|'));
}

} // namespace

class tst_CatalogueRuns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void every_query_class_has_a_run();
    void query_runs_on_the_engine_data();
    void query_runs_on_the_engine();
    void every_command_class_has_a_run();
    void command_runs_on_the_engine_data();
    void command_runs_on_the_engine();

private:
    QString Fill(QString Text) const;
    // Runs a statement as the fixture's owner or as SYSTEM; a failure fails the test case.
    void Exec(TConnID Conn, const QString &SQL, bool MayFail = false);
    QString Value(const QString &SQL);
    QString FirstValue(TConnID Conn, const QString &SQL);

    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    TCatRunConnectionInfo FInfo;
    TConnID FSystem = -1;
    TConnID FDemo = -1;
    TTestParameterRegistry FRegistry;
    QHash<QString, QString> FValues;
    bool FHasTypeViews = false;
};

void tst_CatalogueRuns::initTestCase()
{
    FDb = std::make_unique<TManagerTestDatabase>();
    FManager = NewTestOracleManager();
    FSystem = FManager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), FDb->Path());
    FDemo = FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());

    // A schema with one object of every kind the engine can create.
    const QStringList asSystem{
        "create role CAT_ROLE",
        "grant create view to CAT_ROLE",
        "grant connect to CAT_ROLE",
        "create user CAT_USER identified by cat_pw quota 10M on USERS",
        "alter user DEMO quota unlimited on USERS",
        "create profile CAT_PROF limit sessions_per_user 5 failed_login_attempts 4",
        "create user CAT_PROXY identified by cat_pw profile CAT_PROF",
        "alter user CAT_PROXY grant connect through DEMO authentication required",
        "grant create session to CAT_USER",
        "grant CAT_ROLE to CAT_USER",
        "grant create materialized view to DEMO",
        "create table CAT_BIN (id number)",
        "drop table CAT_BIN",
        "grant create library, create dimension, create any outline, alter any outline, drop any outline to demo",
        "grant execute on dbms_aqadm to demo",
        "grant execute on dbms_alert to demo",
        "begin dbms_scheduler.create_job_class('CAT_CLASS', comments => 'Catalogue class'); "
        "dbms_scheduler.create_window('CAT_WIN', null, null, 'FREQ=DAILY;BYHOUR=22', null, interval '2' hour); "
        "dbms_scheduler.create_window_group('CAT_WG', 'CAT_WIN'); end;",
    };
    for (const QString &s : asSystem) {
        Exec(FSystem, s);
    }
    const QStringList asDemo{
        "create synonym EMP_SYN for EMP",
        "comment on table EMP is 'Employees'",
        "comment on column EMP.ENAME is 'Name of the employee'",
        "create table CAT_LOB (id number primary key, doc clob)",
        "insert into CAT_LOB values (1, 'hello')",
        "create table CAT_XML (id number primary key, doc xmltype)",
        "insert into CAT_XML values (1, xmltype('<a>1</a>'))",
        "grant select on DEPT to CAT_ROLE",
        "grant update (LOC) on DEPT to CAT_ROLE",
        "grant select on EMP to CAT_USER",
        "grant update (DNAME) on DEPT to CAT_USER",
        "create or replace package CAT_PKG as\n  procedure P(a number);\n  function F(b varchar2) "
        "return number;\nend;",
        "create or replace package body CAT_PKG as\n  procedure P(a number) is\n  begin\n    null;\n  "
        "end;\n  function F(b varchar2) return number is\n  begin\n    return length(b);\n  end;\nend;",
        "create or replace procedure CAT_PROC(p_id in number, p_name out varchar2) is\nbegin\n  "
        "select ename into p_name from emp where empno = p_id;\nend;",
        "create or replace function CAT_FUNC return number is\nbegin\n  return 1;\nend;",
        "begin dbms_job.isubmit(1, 'null;', sysdate + 365, 'sysdate + 365'); end;",
        "create materialized view CAT_MV refresh complete on demand as select deptno, dname from DEPT",
        "create materialized view log on EMP with primary key, rowid (ENAME) including new values",
        "create cluster CAT_CL (K number(4)) size 512",
        "create index CAT_CL_IX on cluster CAT_CL",
        "create table CAT_CLT (K number(4), V varchar2(10)) cluster CAT_CL (K)",
        "create or replace trigger EMP_TRG before insert or update of SAL on EMP for each row\n"
        "begin\n  null;\nend;",
        // an operator, an index type over it with a domain index, a library, a dimension, an
        // outline and a Java source with its class
        "create table CAT_DOC (id number primary key, txt varchar2(100))",
        "create or replace function CAT_OP_F(a varchar2, b varchar2) return number is\nbegin\n  return instr(a, b);\nend;",
        "create operator CAT_OP binding (varchar2, varchar2) return number using CAT_OP_F",
        "create or replace type CAT_IT_IMPL as object (dummy number)",
        "create indextype CAT_IT for CAT_OP(varchar2, varchar2) using CAT_IT_IMPL",
        "create index CAT_DOC_TXT on CAT_DOC (txt) indextype is CAT_IT parameters ('lexer plain')",
        "create library CAT_LIB as '/usr/lib/libcat.so'",
        "create dimension CAT_DIM level EMPL is (EMP.EMPNO) level DEPT is (EMP.DEPTNO) "
        "hierarchy CAT_H (EMPL child of DEPT) attribute EMPL determines (EMP.ENAME)",
        "create outline CAT_OL for category CAT_CAT on select ename from emp where deptno = 10",
        "create or replace and compile java source named \"CatSrc\" as\npublic class CatSrc {\n"
        "  public static int one() { return 1; }\n}\n",
        // a multi-consumer queue table with a started queue and its subscriber
        "begin\n  dbms_aqadm.create_queue_table(queue_table => 'CAT_QT', queue_payload_type => 'CAT_IT_IMPL', "
        "multiple_consumers => true);\n  dbms_aqadm.create_queue(queue_name => 'CAT_Q', queue_table => 'CAT_QT');\n"
        "  dbms_aqadm.start_queue(queue_name => 'CAT_Q');\n  dbms_aqadm.add_subscriber(queue_name => 'CAT_Q', "
        "subscriber => sys.aq$_agent('CAT_SUB', null, null));\nend;",
        // scheduler objects: a program with an argument run by a job on a named schedule, a
        // chain with a step and a rule, a group with a member
        "begin dbms_scheduler.create_program('CAT_PROG', 'STORED_PROCEDURE', 'CAT_PKG.P', 1, comments => 'Catalogue program'); "
        "dbms_scheduler.define_program_argument('CAT_PROG', 1, 'A', 'NUMBER', '1'); dbms_scheduler.enable('CAT_PROG'); "
        "dbms_scheduler.create_schedule('CAT_SCHED', systimestamp + 365, 'FREQ=DAILY;BYHOUR=2'); "
        "dbms_scheduler.create_job('CAT_JOB', program_name => 'CAT_PROG', schedule_name => 'CAT_SCHED'); "
        "dbms_scheduler.set_job_argument_value('CAT_JOB', 1, '5'); dbms_scheduler.create_chain('CAT_CHAIN'); "
        "dbms_scheduler.define_chain_step('CAT_CHAIN', 'S1', 'CAT_PROG'); "
        "dbms_scheduler.define_chain_rule('CAT_CHAIN', 'TRUE', 'START S1', 'CAT_RULE'); "
        "dbms_scheduler.create_group('CAT_GROUP', 'DB_DEST', 'DEMO.CAT_DEST'); end;",
    };
    for (const QString &s : asDemo) {
        Exec(FDemo, s);
    }
    // Made with errors, and object types, which the engine stores without compiling yet.
    Exec(FDemo, QStringLiteral("create or replace procedure CAT_BAD is\nbegin\n  nothing_here;\nend;"), true);
    Exec(FDemo, QStringLiteral("create or replace type CAT_TYPE as object (a number, b varchar2(10))"), true);
    Exec(FDemo, QStringLiteral("create or replace type CAT_TAB_TYPE as table of number"), true);
    Exec(FDemo, QStringLiteral("update emp set sal = sal where empno = 7839"));
    Exec(FDemo, QStringLiteral("commit"));
    // A LogMiner session over the current online log, for V$LOGMNR_CONTENTS.
    Exec(FSystem, QStringLiteral("begin dbms_logmnr.add_logfile('%1', dbms_logmnr.new); "
                                 "dbms_logmnr.start_logmnr(options => dbms_logmnr.dict_from_online_catalog); end;")
                      .arg(Value(QStringLiteral("select member from v$logfile where group# = "
                                                "(select group# from v$log where status = 'CURRENT')"))));

    // Two more sessions for the commands that end a session.
    for (const char *prefix : {"$V", "$W"}) {
        const TConnID victim = FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
        const QString sid = FirstValue(victim, QStringLiteral("select sys_context('userenv', 'sid') from dual"));
        FValues[QLatin1String(prefix) + QStringLiteral("SID")] = sid;
        FValues[QLatin1String(prefix) + QStringLiteral("SERIAL")] =
            Value(QStringLiteral("select serial# from v$session where sid = ") + sid);
    }
    FValues[QStringLiteral("$ROWID")] = FirstValue(FDemo, QStringLiteral("select rowid from dept where deptno = 10"));
    FValues[QStringLiteral("$LOBRID")] = FirstValue(FDemo, QStringLiteral("select rowid from cat_lob"));
    FValues[QStringLiteral("$XMLRID")] = FirstValue(FDemo, QStringLiteral("select rowid from cat_xml"));
    FValues[QStringLiteral("$SID")] = Value(QStringLiteral("select sys_context('userenv', 'sid') from dual"));
    FValues[QStringLiteral("$SERIAL")] = Value(
        QStringLiteral("select serial# from v$session where sid = sys_context('userenv', 'sid')"));
    FValues[QStringLiteral("$HASH")] = Value(QStringLiteral("select max(hash_value) from v$sqltext"));
    FValues[QStringLiteral("$OBJID")] = Value(
        QStringLiteral("select object_id from dba_objects where owner = 'DEMO' and object_name = 'EMP'"));
    FValues[QStringLiteral("$FNO")] = Value(QStringLiteral("select min(relative_fno) from dba_data_files"));
    FValues[QStringLiteral("$FILENAME")] = Value(
        QStringLiteral("select min(file_name) from dba_data_files where tablespace_name = 'USERS'"));
    FValues[QStringLiteral("$RBNAME")] = Value(
        QStringLiteral("select min(object_name) from dba_recyclebin where original_name = 'CAT_BIN'"));
    // The object-type views come with the engine's compiled object types.
    FHasTypeViews = Value(QStringLiteral("select count(*) from dba_views where owner = 'SYS' and view_name = 'ALL_TYPES'"))
                    != QLatin1String("0");
    SetQueryFactoryConnectionInfo(&FInfo);
    ParameterManager = &FRegistry;
}

void tst_CatalogueRuns::cleanupTestCase()
{
    ParameterManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    FManager.reset();
    FDb.reset();
}

void tst_CatalogueRuns::Exec(TConnID Conn, const QString &SQL, bool MayFail)
{
    try {
        FManager->ExecQuery(Conn, nullptr, SQL);
    } catch (const EBrenvoOracleError &e) {
        if (!MayFail) {
            QFAIL(qPrintable(SQL + QStringLiteral(": ") + e.Message()));
        }
    }
}

QString tst_CatalogueRuns::Value(const QString &SQL)
{
    return FirstValue(FSystem, SQL);
}

QString tst_CatalogueRuns::FirstValue(TConnID Conn, const QString &SQL)
{
    std::unique_ptr<TBrenvoDataset> ds(FManager->OpenQuery(Conn, nullptr, SQL));
    return ds->Eof() ? QString() : ds->Fields(0).AsString();
}

QString tst_CatalogueRuns::Fill(QString Text) const
{
    for (auto it = FValues.begin(); it != FValues.end(); ++it) {
        Text.replace(it.key(), it.value());
    }
    return Text;
}

void tst_CatalogueRuns::every_query_class_has_a_run()
{
    QSet<QString> covered;
    for (const TCatRunQuery &q : CatRunQueries) {
        covered << QString::fromLatin1(q.Class);
    }
    QStringList missing;
    for (TOracleFactoryQueryClass c : RegisteredQueryClasses()) {
        if (c->Family != oqfCommand && !covered.contains(QLatin1String(c->Name))) {
            missing << QLatin1String(c->Name);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void tst_CatalogueRuns::query_runs_on_the_engine_data()
{
    QTest::addColumn<int>("Index");
    QTest::addColumn<int>("Version");
    QTest::addColumn<bool>("DBAViews");
    // One row per class, inputs and distinct text: each version branch and prefix choice runs
    // once.
    TCatRunConnectionInfo info;
    SetQueryFactoryConnectionInfo(&info);
    for (int i = 0; i < int(std::size(CatRunQueries)); ++i) {
        const TCatRunQuery &q = CatRunQueries[i];
        TOracleFactoryQueryClass c = FindQueryClass(QString::fromLatin1(q.Class));
        if (!c) {
            QTest::newRow(q.Class) << i << -1 << false;
            continue;
        }
        QSet<QString> texts;
        for (bool dba : {false, true}) {
            for (int v = 0; v < int(std::size(CatRunVersions)); ++v) {
                info.Version = CatRunVersions[v];
                info.DBAViews = dba;
                TSQLLines sql;
                try {
                    OracleQueryFactory().BuildQuery(1, QString::fromUtf8(q.Schema[0] ? q.Schema : "DEMO"),
                                                    QString::fromUtf8(q.Object), c, sql,
                                                    CatRunSplit(q.Custom));
                } catch (const EOracleNameError &) {
                    // Inputs that need the live database ($SID ...) are checked when run.
                }
                if (texts.contains(sql.Text())) {
                    continue;
                }
                texts << sql.Text();
                QTest::addRow("%d %s %s %s", i, q.Class, qPrintable(CatRunVersionText(CatRunVersions[v])),
                              dba ? "DBA" : "ALL")
                    << i << v << dba;
            }
        }
    }
    SetQueryFactoryConnectionInfo(FManager ? static_cast<IQueryFactoryConnectionInfo *>(&FInfo) : nullptr);
}

void tst_CatalogueRuns::query_runs_on_the_engine()
{
    QFETCH(int, Index);
    QFETCH(int, Version);
    QFETCH(bool, DBAViews);
    const TCatRunQuery &q = CatRunQueries[Index];
    TOracleFactoryQueryClass c = FindQueryClass(QString::fromLatin1(q.Class));
    QVERIFY2(c, "no such query class");
    FInfo.Version = CatRunVersions[Version];
    FInfo.DBAViews = DBAViews;
    FInfo.UserName = QStringLiteral("SYSTEM");

    QStringList custom;
    for (const QString &s : CatRunSplit(q.Custom)) {
        custom << Fill(s);
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FSystem, Fill(QString::fromUtf8(q.Schema[0] ? q.Schema : "DEMO")),
                                    Fill(QString::fromUtf8(q.Object)), c, sql, custom);
    QString error;
    int rows = 0;
    bool found = false;
    const QString expect = QString::fromUtf8(q.Expect);
    const QStringList pairs = expect.isEmpty() ? QStringList() : expect.split(QStringLiteral(" & "));
    try {
        std::unique_ptr<TBrenvoDataset> ds(FManager->OpenQuery(FSystem, nullptr, sql));
        while (!ds->Eof() && error.isEmpty()) {
            ++rows;
            bool all = !pairs.isEmpty();
            for (const QString &pair : pairs) {
                const QString column = pair.section(QLatin1Char('='), 0, 0);
                TOraField *f = ds->FindField(column);
                if (!f) {
                    error = QStringLiteral("no column ") + column;
                    break;
                }
                all = all && f->AsString() == pair.section(QLatin1Char('='), 1);
            }
            found = found || all;
            ds->Next();
        }
    } catch (const EBrenvoOracleError &e) {
        error = e.Message();
    }
    if (error.isEmpty() && rows < q.MinRows) {
        error = QStringLiteral("%1 rows, %2 expected").arg(rows).arg(q.MinRows);
    } else if (error.isEmpty() && !pairs.isEmpty() && !found) {
        error = expect + QStringLiteral(" not found");
    }
    if (q.EngineGap && !(q.EngineGap == CatNoTypeViews && FHasTypeViews)) {
        QEXPECT_FAIL("", q.EngineGap, Abort);
    }
    QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\n") + sql.Text()));
}

void tst_CatalogueRuns::every_command_class_has_a_run()
{
    QSet<QString> covered;
    for (const TCatRunCommand &c : CatRunCommands) {
        covered << QString::fromLatin1(c.Class);
    }
    QStringList missing;
    for (TOracleFactoryQueryClass c : RegisteredQueryClasses()) {
        if (c->Family == oqfCommand && !covered.contains(QLatin1String(c->Name))) {
            missing << QLatin1String(c->Name);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void tst_CatalogueRuns::command_runs_on_the_engine_data()
{
    // The rows share one database and run in order: some use what an earlier row left.
    QTest::addColumn<int>("Index");
    for (int i = 0; i < int(std::size(CatRunCommands)); ++i) {
        QTest::addRow("%d %s", i, CatRunCommands[i].Class) << i;
    }
}

void tst_CatalogueRuns::command_runs_on_the_engine()
{
    QFETCH(int, Index);
    const TCatRunCommand &c = CatRunCommands[Index];
    TOracleFactoryQueryClass cls = FindQueryClass(QString::fromLatin1(c.Class));
    QVERIFY2(cls, "no such command class");
    const TConnID conn = c.Conn == 'S' ? FSystem : FDemo;
    FInfo.Version = TOracleVersion{19, 3, 0, 0, 0};
    FInfo.DBAViews = false;
    FInfo.UserName = c.Conn == 'S' ? QStringLiteral("SYSTEM") : QStringLiteral("DEMO");

    QString error;
    QString actual;
    try {
        for (const QString &s : QString::fromUtf8(c.Setup).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
            FManager->ExecQuery(conn, nullptr, Fill(s));
        }
        for (const QString &b : CatRunSplit(c.Binds)) {
            const QString name = b.section(QLatin1Char('='), 0, 0);
            const QString value = Fill(b.section(QLatin1Char('='), 1));
            if (TParameter *p = FRegistry.FindParameter(name)) {
                p->Value = value;
            } else {
                FRegistry.Add(name, ptString, value);
            }
        }
        QStringList custom;
        for (const QString &s : CatRunSplit(c.Custom)) {
            custom << Fill(s);
        }
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(conn, Fill(QString::fromUtf8(c.Schema)), Fill(QString::fromUtf8(c.Object)),
                                        cls, sql, custom);
        FManager->ExecQuery(conn, nullptr, sql.Lines(), c.Binds[0] != 0);
        const QString check = Fill(QString::fromUtf8(c.Check));
        if (check.startsWith(QLatin1String("LOGIN:"))) {
            const QString login = check.mid(6);
            FManager->EndConnection(FManager->CreateConnection(login.section(QLatin1Char('/'), 0, 0),
                                                               login.section(QLatin1Char('/'), 1), FDb->Path()));
            actual = QStringLiteral("ok");
        } else if (check.startsWith(QLatin1String("BIND:"))) {
            TParameter *p = FRegistry.FindParameter(check.mid(5));
            actual = p ? p->Value.toString() : QString();
        } else {
            // Statements before the last one (separated by ";;") prepare what it reads.
            const bool own = check.startsWith(QLatin1Char('@'));
            QStringList steps = check.mid(own ? 1 : 0).split(QStringLiteral(";;"));
            const QString last = steps.takeLast();
            for (const QString &step : steps) {
                try {
                    FManager->ExecQuery(own ? conn : FSystem, nullptr, step, false);
                } catch (const EBrenvoOracleError &e) {
                    if (e.ErrorCode() != 24344) { // compiled with warnings or errors: still read
                        throw;
                    }
                }
            }
            actual = own ? FirstValue(conn, last) : Value(last);
        }
    } catch (const EBrenvoOracleError &e) {
        error = e.Message();
    } catch (const EOracleNameError &e) {
        error = e.Message();
    }
    const QString expect = QString::fromUtf8(c.Expect);
    if (expect.startsWith(QLatin1String("ORA-"))) {
        error = error.startsWith(expect) ? QString() : QStringLiteral("\"%1\", expected %2").arg(error, expect);
    } else if (error.isEmpty()) {
        const bool bind = QString::fromUtf8(c.Check).startsWith(QLatin1String("BIND:"));
        const bool ok = bind ? (expect.isEmpty() ? !actual.isEmpty() : actual.contains(expect, Qt::CaseInsensitive))
                             : actual == expect;
        if (!ok) {
            error = QStringLiteral("found \"%1\", expected \"%2\"").arg(actual, expect);
        }
    }
    if (c.EngineGap) {
        QEXPECT_FAIL("", c.EngineGap, Abort);
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

BRENVO_TEST(tst_CatalogueRuns)
#include "tst_CatalogueRuns.moc"
