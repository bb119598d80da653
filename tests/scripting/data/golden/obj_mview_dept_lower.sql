create materialized view O_DEPT_MV
  build immediate
  cache
  nologging
  parallel 2
  using index
  tablespace USERS
  for update
  enable query rewrite
  refresh complete on demand
as
SELECT deptno, dname FROM o_dept
/
