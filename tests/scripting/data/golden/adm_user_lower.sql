create user ADM_USER
  identified by "&&_PASSWORD_"
  default tablespace ADM_DATA
  temporary tablespace ADM_TEMP
  profile ADM_PROF
  quota unlimited on ADM_DATA
  quota 10M on USERS
/

grant adm_role to ADM_USER;
grant "adm mixed" to ADM_USER with admin option;

grant create procedure to ADM_USER with admin option;
grant create sequence to ADM_USER;

grant select on adm_own.adm_dept to adm_user with grant option;

grant insert on demo.adm_emp to adm_user;
grant select on demo.adm_emp to adm_user;

grant update (dname) on adm_own.adm_dept to adm_user;

grant update (ename) on demo.adm_emp to adm_user with grant option;
