create or replace library c_lib
  is '/usr/lib/libc_demo.so';
/
