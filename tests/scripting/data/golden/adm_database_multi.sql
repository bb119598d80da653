STARTUP NOMOUNT;

CREATE DATABASE "ORCL"
  MAXLOGFILES 18
  MAXLOGMEMBERS 6
  MAXLOGHISTORY 160
  MAXDATAFILES 255
  MAXINSTANCES 1
  NOARCHIVELOG
  CHARACTER SET "AL32UTF8"
  DATAFILE '/u01/oradata/system01.dbf'
    SIZE 700M AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED
  ,'/u01/oradata/system02.dbf'
    SIZE 100M AUTOEXTEND ON NEXT 1M MAXSIZE 2048M
  ,'/u01/oradata/system03.dbf'
    SIZE 100M AUTOEXTEND ON NEXT 1M MAXSIZE UNLIMITED
  ,'/u01/oradata/system04.dbf'
    SIZE 100M AUTOEXTEND ON NEXT 8K MAXSIZE 34359721983
  ,'/u01/oradata/system''s 05.dbf'
    SIZE 1000 AUTOEXTEND OFF
  LOGFILE
    GROUP 1 ('/u01/oradata/redo01a.log'
          ,'/u02/oradata/redo01b.log') SIZE 50M
   ,GROUP 2 ('/u01/oradata/redo02a.log') SIZE 50M
   ,GROUP 3 ('/u01/oradata/redo03a.log'
          ,'/u02/oradata/redo03b.log'
          ,'/u03/oradata/redo03c.log') SIZE 50M
/

@${ORACLE_HOME}/rdbms/admin/catalog.sql
@${ORACLE_HOME}/rdbms/admin/catproc.sql

SHUTDOWN IMMEDIATE;
STARTUP MOUNT;
ALTER DATABASE ARCHIVELOG;
ALTER DATABASE OPEN;
