CREATE OR REPLACE PACKAGE BODY ledger AS
  g_rate NUMBER := 1;
  g_name VARCHAR2(30);
  CURSOR c_lines (p_id NUMBER) IS SELECT amount, note FROM lines WHERE id = p_id;
  PROCEDURE post (p_id IN NUMBER) IS
    TYPE t_entry IS RECORD (amount NUMBER);
    TYPE t_entries IS TABLE OF t_entry INDEX BY PLS_INTEGER;
    v_rows t_entries;
    rc SYS_REFCURSOR;
    FUNCTION scaled (p_amount NUMBER) RETURN NUMBER IS
    BEGIN
      RETURN p_amount * g_rate;
    END scaled;
  BEGIN
    OPEN c_lines;
    OPEN c_lines(p_id);
    OPEN rc FOR SELECT amount FROM lines;
    LOOP
      FETCH rc INTO v_rows(1).amount;
      EXIT WHEN rc%NOTFOUND;
    END LOOP;
    v_rows(1).amount := scaled(v_rows(1).amount);
  END post;
  PROCEDURE close_all IS
  BEGIN
    NULL;
  END close_all;
END ledger;
/
