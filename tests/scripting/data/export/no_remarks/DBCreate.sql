REM
@@DBSetup.sql
REM
REM
REM
@@SHOPTablespace.sql
REM
@@SHOPUser.sql
REM
REM The following scripts must be executed by the application or schema owner
REM
CONNECT &_APPLOWNER_/&&_PASSWORD_.&_TNSNAME_
REM
SELECT 'Connected user: ' || USER FROM DUAL;
SELECT 'Granted roles: ' FROM DUAL;
SELECT '  ' || GRANTED_ROLE FROM USER_ROLE_PRIVS;
REM
PROMPT
PROMPT When not connected as "&_APPLOWNER_.", tables may not be created !
PROMPT
PROMPT Press <Ctrl-C> to abort execution or press <Enter> to continue...
PAUSE
REM
REM
@@SHOPTable.sql
REM
@@SHOPIndex.sql
REM
@@SHOPForeignKey.sql
REM
@@SHOPSequence.sql
REM
@@SHOPSynonym.sql
REM
@@SHOPType.sql
REM
@@SHOPView.sql
REM
@@SHOPFunction.sql
REM
@@SHOPProcedure.sql
REM
@@SHOPPackage.sql
REM
@@SHOPTrigger.sql
REM
REM
REM
REM eof DBCreate.sql
