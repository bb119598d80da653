#pragma once

// Recompile and drop of stored PL/SQL units (functions, procedures, packages and package
// bodies). Schema and unit are written bare where Oracle reads them back as the same name and in
// double quotes otherwise, so mixed-case and reserved-word names work.

#include "oracle/QueryFactory.h"

// CustomInfo[0]: "FUNCTION", "PROCEDURE", "PACKAGE" (specification and body),
// "PACKAGE SPECIFICATION" or "PACKAGE BODY". ALTER <kind> schema.unit COMPILE [SPECIFICATION|BODY].
ORACLE_QUERY_CLASS(TSQLCommandCompileStoredCode, TOracleSQLCommand)
// CustomInfo[0]: "FUNCTION", "PROCEDURE", "PACKAGE" or "PACKAGE BODY". DROP <kind> schema.unit.
ORACLE_QUERY_CLASS(TSQLCommandDropStoredCode, TOracleSQLCommand)
