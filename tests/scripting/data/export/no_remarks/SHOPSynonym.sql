REM
@@DBSetup.sql
REM
SPOOL SHOPSynonym.lst
PROMPT Creating synonym: X_STAFF
CREATE SYNONYM X_STAFF
  FOR X_EMP;
REM
SPOOL OFF
REM eof SHOPSynonym.sql
