CREATE OR REPLACE VIEW "G_EMP_BLANK_V" AS
SELECT empno "Emp No", ename FROM g_emp;
REM
COMMENT ON TABLE G_EMP_BLANK_V IS 'View of the staff';
