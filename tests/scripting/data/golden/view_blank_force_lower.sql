create or replace force view "G_EMP_BLANK_V" (
  "Emp No"
 ,ENAME
) as
SELECT empno "Emp No", ename FROM g_emp;

comment on table G_EMP_BLANK_V is 'View of the staff';
