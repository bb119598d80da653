PROMPT Creating trigger: X_EMP_BI
CREATE OR REPLACE TRIGGER x_emp_bi BEFORE INSERT ON x_emp FOR EACH ROW
BEGIN
  :new.ename := UPPER(:new.ename);
END;
/
REM
REM
REM
