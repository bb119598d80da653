create or replace indextype c_text_it
  for
    c_contains(VARCHAR2, VARCHAR2)
   ,c_contains(NUMBER, VARCHAR2)
  using demo.c_index_methods
/
rem
