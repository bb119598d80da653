declare
  jobno binary_integer;
begin
  dbms_job.submit(job => jobno
                 ,what => 'null;'
                 ,next_date => sysdate + 7
                 ,interval => 'sysdate + 7');
  dbms_job.broken(job => jobno
                 ,broken => true
                 ,next_date => sysdate + 7);
  commit;
end;
/
