REM
@@DBSetup.sql
REM
SPOOL SHOPFunction.lst
SET SCAN OFF
REM
REM
REM
PROMPT Creating function: X_TWICE
@@x_twice.sql
REM
REM
REM
SET SCAN ON
SPOOL OFF
REM eof SHOPFunction.sql
