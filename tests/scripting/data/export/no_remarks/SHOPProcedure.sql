REM
@@DBSetup.sql
REM
SPOOL SHOPProcedure.lst
SET SCAN OFF
PROMPT Creating procedure: X_NOTE
@@x_note.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPProcedure.sql
