#pragma once

// Dictionary queries that list the objects of one kind.

#include "oracle/QueryFactory.h"

// The object lists over ALL_|DBA_objects: members name their object types and an optional extra
// select item, by which the list is then sorted.
class TDDQueryCustomObjectsList : public TOracleDDQuery
{
public:
    using TOracleDDQuery::TOracleDDQuery;
    void GenerateSQL(TSQLLines &SQL) override;
    // One type, or several separated by commas without blanks.
    virtual QString GetObjectTypes() const = 0;
    virtual QString GetExtraColumn() const { return {}; }
};

#define DD_OBJECTS_LIST_CLASS(Name)                                                                \
    class Name final : public TDDQueryCustomObjectsList                                            \
    {                                                                                              \
    public:                                                                                        \
        using TDDQueryCustomObjectsList::TDDQueryCustomObjectsList;                                \
        static TOracleFactoryQueryClass Class();                                                   \
        QString GetObjectTypes() const override;                                                   \
        QString GetExtraColumn() const override;                                                   \
    };

DD_OBJECTS_LIST_CLASS(TDDQueryFunctionList)
DD_OBJECTS_LIST_CLASS(TDDQueryFunctionProcedureList)
DD_OBJECTS_LIST_CLASS(TDDQueryJavaClassList)
DD_OBJECTS_LIST_CLASS(TDDQueryJavaDataList)
DD_OBJECTS_LIST_CLASS(TDDQueryJavaResourceList)
DD_OBJECTS_LIST_CLASS(TDDQueryJavaSourceList)
DD_OBJECTS_LIST_CLASS(TDDQueryPackageBodyList)
DD_OBJECTS_LIST_CLASS(TDDQueryPackageList)
DD_OBJECTS_LIST_CLASS(TDDQueryProcList)
DD_OBJECTS_LIST_CLASS(TDDQueryTypeBodyList)
DD_OBJECTS_LIST_CLASS(TDDQueryTypeList)
DD_OBJECTS_LIST_CLASS(TDDQueryViewList)

ORACLE_QUERY_CLASS(TDDQueryTableList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryClusterList, TOracleDDQuery)
// The tables stored in a cluster (SchemaName, ObjectName = the cluster): TABLE_NAME, TABLESPACE_NAME.
ORACLE_QUERY_CLASS(TDDQueryTablesPerCluster, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryConstraintList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDBLinkList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDimensionList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryDirectoryList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryGroupedPackageList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryIndexList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryIndexTypeList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryJobList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryLibraryList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryMViewList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryMViewLogList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryOperatorList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryOutlineList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryPrivilegeList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryProfileList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryQueueList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryQueueTableList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRoleList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRollbackSegList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySchemaList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySequenceList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySessionList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryStandardFunctionList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQuerySynonymList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTablespaceList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTriggerList, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryUserList, TOracleDDQuery)
