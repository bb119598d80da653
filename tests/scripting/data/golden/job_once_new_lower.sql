declare
  jobno binary_integer;
begin
  dbms_job.submit(job => jobno
                 ,what => 'g_log(''once'', 1);'
                 ,next_date => to_date('2030-06-01 10:30:00', 'YYYY-MM-DD HH24:MI:SS')
                 ,interval => 'null');
  commit;
end;
/
