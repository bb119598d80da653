startup nomount;

create database "BRENVO"
  maxlogfiles 12
  maxlogmembers 2
  maxloghistory 160
  maxdatafiles 255
  maxinstances 1
  noarchivelog
  character set "AL32UTF8"
  datafile '/db/adm_system02.dbf'
    size 8M autoextend on next 2M maxsize 1024M
  ,'/db/system01.dbf'
    size 10M autoextend on next 10M maxsize unlimited
  logfile
    group 1 ('/db/script.db.redo01.log') size 200M
   ,group 2 ('/db/script.db.redo02.log') size 200M
   ,group 3 ('/db/script.db.redo03.log') size 200M
/

@${ORACLE_HOME}/rdbms/admin/catalog.sql
@${ORACLE_HOME}/rdbms/admin/catproc.sql

shutdown immediate;
startup;
