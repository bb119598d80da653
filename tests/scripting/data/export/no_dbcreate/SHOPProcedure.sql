REM
@@DBSetup.sql
REM
SPOOL SHOPProcedure.lst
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
SPOOL OFF
REM eof SHOPProcedure.sql
