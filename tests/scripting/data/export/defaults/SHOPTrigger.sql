REM
@@DBSetup.sql
REM
SPOOL SHOPTrigger.lst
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
SPOOL OFF
REM eof SHOPTrigger.sql
