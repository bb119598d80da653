REM
@@DBSetup.sql
REM
SPOOL SHOPPackage.lst
SET SCAN OFF
REM
REM
REM
PROMPT Creating package: X_PKG
@@x_pkg.sql
REM
REM
REM
SET SCAN ON
SPOOL OFF
REM eof SHOPPackage.sql
