#pragma once

// Dictionary queries that read the properties of one object.

#include "oracle/QueryFactory.h"

ORACLE_QUERY_CLASS(TDDQueryColumnInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryConstraintInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDataFileInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDatabaseInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDBLinkInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDBLogFileInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDirectoryInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryIndexInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryJobInfo, TOracleDDQuery)
// The stored length of a LOB or XMLTYPE column of one row: CustomInfo holds the column, "XML"
// for an XMLTYPE column (its text is measured) and the row's ROWID, which is bound.
ORACLE_QUERY_CLASS(TDDQueryLobLength, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryLibraryInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryMViewInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryMViewLogInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryObjectIDInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryObjectInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryOperatorInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryOutlineInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryQueueInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryQueueTableInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRecycleBinInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRollbackSegInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySequenceInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySessionConnectInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySynonymInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTableInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTablespaceInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTypeCollectionInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTypeInfo, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryUserInfo, TOracleDDQuery)
