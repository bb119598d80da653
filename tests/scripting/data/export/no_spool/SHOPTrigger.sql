REM
@@DBSetup.sql
SET SCAN OFF
REM
REM
REM
PROMPT Creating trigger: X_EMP_BI
@@x_emp_bi.sql
REM
REM
REM
SET SCAN ON
REM eof SHOPTrigger.sql
