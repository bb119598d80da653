PROMPT Creating procedure: X_NOTE
CREATE OR REPLACE PROCEDURE x_note(p_text VARCHAR2) IS
BEGIN
  NULL;
END x_note;
/
REM
REM
REM
