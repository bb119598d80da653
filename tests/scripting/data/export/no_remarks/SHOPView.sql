REM
@@DBSetup.sql
REM
SPOOL SHOPView.lst
SET SCAN OFF
PROMPT Creating view: X_EMP_V
@@x_emp_v.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPView.sql
