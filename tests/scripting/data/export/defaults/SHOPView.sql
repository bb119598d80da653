REM
@@DBSetup.sql
REM
SPOOL SHOPView.lst
SET SCAN OFF
REM
REM
REM
PROMPT Creating view: X_EMP_V
@@x_emp_v.sql
REM
REM
REM
SET SCAN ON
SPOOL OFF
REM eof SHOPView.sql
