REM
@@DBSetup.sql
REM
SPOOL SHOPPackage.lst
SET SCAN OFF
PROMPT Creating package: X_PKG
@@x_pkg.sql
SET SCAN ON
SPOOL OFF
REM eof SHOPPackage.sql
