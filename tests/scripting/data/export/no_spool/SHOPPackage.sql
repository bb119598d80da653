REM
@@DBSetup.sql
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
REM eof SHOPPackage.sql
