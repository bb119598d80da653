create table "G_EMP" (
   EMPNO   number(4, 0)       not null
  ,ENAME   varchar2(10 byte)  default 'X' null
  ,DEPTNO  number(2, 0)
  ,MGR     number(4, 0)       null
  ,ODEPT   number(2, 0)       null
  ,HIRED   date               default SYSDATE null
  ,SAL     number(7, 2)       null
  ,constraint G_EMP_PK primary key    (EMPNO, DEPTNO)
     initially deferred deferrable
  ,constraint G_EMP_DEPT_FK foreign key    (DEPTNO)
    references G_DEPT (DEPTNO) on delete cascade
  ,constraint G_EMP_MGR_FK foreign key    (MGR, DEPTNO)
    references G_EMP (EMPNO, DEPTNO) on delete set null
  ,constraint G_EMP_ODEPT_FK foreign key    (ODEPT)
    references OTHER.G_ODEPT (DEPTNO)
  ,constraint G_EMP_SAL_CK 
    check (sal > 0)
     novalidate
  ,constraint G_EMP_UK unique    (ENAME)
     disable rely
  ,check (empno BETWEEN 1 AND 9999)
) tablespace USERS enable primary key using index tablespace USERS;

comment on table G_EMP is 'It''s the staff';

comment on column G_EMP.ENAME is 'Name as "typed", it''s';
