CREATE OR REPLACE PROCEDURE &app._report IS
  half NUMBER := 10/2;
BEGIN
  -- a quote in a comment: don't end here;
  dbms_output.put_line('half is ' || half);
END;
/
CREATE OR REPLACE PROCEDURE &app._broken IS
BEGIN
  no_such_procedure;
END;
/
