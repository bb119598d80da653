create or replace directory c_dir
  as '/tmp/c_dir';
