REM
@@DBSetup.sql
REM
SPOOL SHOPFunction.lst
SET SCAN OFF
PROMPT Creating function: X_TWICE
@@x_twice.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPFunction.sql
