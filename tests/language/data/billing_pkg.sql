CREATE OR REPLACE PACKAGE BODY billing AS
  g_rate NUMBER := 1;
  PROCEDURE run (p_id IN NUMBER) IS
    v_total NUMBER := 0;
    PROCEDURE add_line (p_amount NUMBER) IS
    BEGIN
      v_total := v_total + p_amount;
    END add_line;
    FUNCTION rate RETURN NUMBER IS
    BEGIN
      RETURN g_rate;
    END rate;
  BEGIN
    v_total := 0;
    total_count := total_count + 1;
    FOR r IN (SELECT amount FROM lines WHERE id = p_id) LOOP
      add_line(r.amount * rate);
    END LOOP;
  END run;
  PROCEDURE other IS
  BEGIN
    NULL;
  END other;
END billing;
/
