create or replace PACKAGE g_pkg IS
  g_count NUMBER := 0;
  FUNCTION next_value RETURN NUMBER;
END g_pkg;
