create role adm_role;

grant create session to adm_role;
grant create table to adm_role;

grant select on demo.adm_emp to adm_role with grant option;

grant update (sal) on demo.adm_emp to adm_role;
