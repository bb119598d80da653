PROMPT Creating view: X_EMP_V
CREATE OR REPLACE VIEW "X_EMP_V" AS
SELECT empno, ename FROM x_emp;

COMMENT ON TABLE X_EMP_V IS 'Staff names';
REM
REM
REM
