REM
@@DBSetup.sql
SET SCAN OFF
REM
REM
REM
PROMPT Creating procedure: X_NOTE
@@x_note.sql
REM
REM
REM
SET SCAN ON
REM eof SHOPProcedure.sql
