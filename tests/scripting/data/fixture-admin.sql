-- The administrator's objects the DDL generator tests read, run as SYSTEM through the script
-- executor: tablespaces, a second SYSTEM data file, a profile, roles and users with quotas,
-- roles, privileges and rights on the tables of two owners.
CREATE TABLESPACE adm_data
  DATAFILE 'adm_data01.dbf' SIZE 10M AUTOEXTEND ON NEXT 1M MAXSIZE UNLIMITED,
           'adm_data02.dbf' SIZE 5M AUTOEXTEND OFF
  MINIMUM EXTENT 64K
  LOGGING
  DEFAULT STORAGE (INITIAL 64K NEXT 128K MINEXTENTS 1024 MAXEXTENTS 2048 PCTINCREASE 0)
  ONLINE;
CREATE TABLESPACE adm_small
  DATAFILE 'adm_small01.dbf' SIZE 2M AUTOEXTEND ON NEXT 512K MAXSIZE 100M
  NOLOGGING;
CREATE TEMPORARY TABLESPACE adm_temp TEMPFILE 'adm_temp01.dbf' SIZE 20M;
ALTER TABLESPACE system ADD DATAFILE 'adm_system02.dbf' SIZE 8M AUTOEXTEND ON NEXT 2M MAXSIZE 1G;

CREATE PROFILE adm_prof LIMIT
  SESSIONS_PER_USER 3
  FAILED_LOGIN_ATTEMPTS 5
  PASSWORD_LOCK_TIME 1/24
  PASSWORD_LIFE_TIME UNLIMITED
  IDLE_TIME UNLIMITED;

CREATE USER adm_own IDENTIFIED BY adm_own;
CREATE TABLE adm_own.adm_dept (deptno NUMBER(2) PRIMARY KEY, dname VARCHAR2(14));
CREATE TABLE demo.adm_emp (empno NUMBER(4) PRIMARY KEY, ename VARCHAR2(10), sal NUMBER(7,2));

CREATE ROLE adm_role;
CREATE ROLE "adm mixed";
GRANT CREATE SESSION, CREATE TABLE TO adm_role;
GRANT SELECT ON demo.adm_emp TO adm_role WITH GRANT OPTION;
GRANT UPDATE (sal) ON demo.adm_emp TO adm_role;
GRANT adm_role TO "adm mixed" WITH ADMIN OPTION;
GRANT CREATE VIEW TO "adm mixed" WITH ADMIN OPTION;

CREATE USER adm_user IDENTIFIED BY "Secret1"
  DEFAULT TABLESPACE adm_data
  TEMPORARY TABLESPACE adm_temp
  PROFILE adm_prof
  QUOTA UNLIMITED ON adm_data
  QUOTA 10M ON users;
GRANT adm_role TO adm_user;
GRANT "adm mixed" TO adm_user WITH ADMIN OPTION;
GRANT CREATE PROCEDURE TO adm_user WITH ADMIN OPTION;
GRANT CREATE SEQUENCE TO adm_user;
GRANT SELECT, INSERT ON demo.adm_emp TO adm_user;
GRANT SELECT ON adm_own.adm_dept TO adm_user WITH GRANT OPTION;
GRANT UPDATE (ename) ON demo.adm_emp TO adm_user WITH GRANT OPTION;
GRANT UPDATE (dname) ON adm_own.adm_dept TO adm_user;

CREATE USER adm_global IDENTIFIED GLOBALLY AS 'CN=adm,O=brenvo';
CREATE USER adm_locked IDENTIFIED BY adm_locked PROFILE adm_prof PASSWORD EXPIRE ACCOUNT LOCK;
CREATE USER adm_plain IDENTIFIED BY adm_plain;
GRANT CREATE SESSION TO adm_plain;
