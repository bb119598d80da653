REM
@@DBSetup.sql
REM
REM
REM
PROMPT Creating synonym: X_STAFF
CREATE SYNONYM X_STAFF
  FOR X_EMP;
REM
REM
REM
REM
REM eof SHOPSynonym.sql
