PROMPT Creating view: X_EMP_V
CREATE OR REPLACE VIEW "X_EMP_V" AS
SELECT empno, ename FROM x_emp;
REM
REM
REM
