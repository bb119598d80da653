REM
@@DBSetup.sql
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
REM eof SHOPFunction.sql
