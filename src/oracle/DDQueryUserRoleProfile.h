#pragma once

// Dictionary queries of what belongs to one user, role or profile.

#include "oracle/QueryFactory.h"

ORACLE_QUERY_CLASS(TDDQueryPrivsPerRole, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryAssignedResourceGroups, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryColumnRightsPerRole, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryColumnRightsPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryObjectTypesPerUser, TOracleDDQuery)
// The database's default permanent and temporary tablespaces: rows PROPERTY_NAME
// (DEFAULT_PERMANENT_TABLESPACE, DEFAULT_TEMP_TABLESPACE) and PROPERTY_VALUE.
ORACLE_QUERY_CLASS(TDDQueryDefaultTablespaces, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryObjectsPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryPrivsPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryProxiesPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryQuotasPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryResourcesPerProfile, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRightsPerRole, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRightsPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRolesPerRole, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryRolesPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryTablespacesPerUser, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryUsersPerProfile, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryUsersPerRole, TOracleDDQuery)
