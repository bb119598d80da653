create cluster O_EMP_CLU(
  deptno number(2, 0),
  loc varchar2(13 char)
) size 512;
