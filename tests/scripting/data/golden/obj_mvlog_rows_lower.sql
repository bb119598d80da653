create materialized view log on DEMO.O_ROWS
  cache
  tablespace USERS
  nologging
  parallel 2
  with rowid, sequence (v)
  excluding new values
/
