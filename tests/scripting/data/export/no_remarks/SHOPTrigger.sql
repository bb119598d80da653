REM
@@DBSetup.sql
REM
SPOOL SHOPTrigger.lst
SET SCAN OFF
PROMPT Creating trigger: X_EMP_BI
@@x_emp_bi.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPTrigger.sql
