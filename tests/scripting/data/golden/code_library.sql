CREATE OR REPLACE LIBRARY C_LIB
  IS '/usr/lib/libc_demo.so';
/
