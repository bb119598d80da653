CREATE OR REPLACE PACKAGE BODY g_pkg IS

  FUNCTION next_value RETURN NUMBER IS
  BEGIN
    g_count := g_count + 1;
    RETURN g_count;
  END next_value;

END g_pkg;
