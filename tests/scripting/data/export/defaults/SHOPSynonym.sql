REM
@@DBSetup.sql
REM
SPOOL SHOPSynonym.lst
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
SPOOL OFF
REM eof SHOPSynonym.sql
