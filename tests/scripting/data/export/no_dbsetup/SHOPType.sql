REM
SPOOL SHOPType.lst
SET SCAN OFF
REM
REM
REM
PROMPT Creating type: X_POINT
@@x_point.sql
REM
REM
REM
SET SCAN ON
SPOOL OFF
REM eof SHOPType.sql
