REM
@@DBSetup.sql
REM
SPOOL SHOPType.lst
SET SCAN OFF
PROMPT Creating type: X_POINT
@@x_point.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPType.sql
