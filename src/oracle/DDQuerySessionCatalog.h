#pragma once

// The names a session keeps of its schema, and its privileges.

#include "oracle/QueryFactory.h"

ORACLE_QUERY_CLASS(TDDQueryCatalog, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryPLSQLCatalog, TOracleDDQuery)
ORACLE_QUERY_CLASS(TDDQueryPrivsOfCurrentUser, TOracleDDQuery)
// The password expiry date of the login user.
ORACLE_QUERY_CLASS(TSQLQueryUserPasswordExpiry, TOracleSQLQuery)
