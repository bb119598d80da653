startup nomount;

create database "ORCL"
  maxlogfiles 18
  maxlogmembers 6
  maxloghistory 160
  maxdatafiles 255
  maxinstances 1
  noarchivelog
  character set "AL32UTF8"
  datafile '/u01/oradata/system01.dbf'
    size 700M autoextend on next 10M maxsize unlimited
  ,'/u01/oradata/system02.dbf'
    size 100M autoextend on next 1M maxsize 2048M
  ,'/u01/oradata/system03.dbf'
    size 100M autoextend on next 1M maxsize unlimited
  ,'/u01/oradata/system04.dbf'
    size 100M autoextend on next 8K maxsize 34359721983
  ,'/u01/oradata/system''s 05.dbf'
    size 1000 autoextend off
  logfile
    group 1 ('/u01/oradata/redo01a.log'
          ,'/u02/oradata/redo01b.log') size 50M
   ,group 2 ('/u01/oradata/redo02a.log') size 50M
   ,group 3 ('/u01/oradata/redo03a.log'
          ,'/u02/oradata/redo03b.log'
          ,'/u03/oradata/redo03c.log') size 50M
/

@${ORACLE_HOME}/rdbms/admin/catalog.sql
@${ORACLE_HOME}/rdbms/admin/catproc.sql

shutdown immediate;
startup mount;
alter database archivelog;
alter database open;
