begin
-- First attempt to remove the already existing job
  begin
    dbms_job.remove(job => 102);
  exception
    when others then
      dbms_output.put_line(sqlerrm);
  end;
-- Now create the new job
  dbms_job.isubmit(job => 102
                  ,what => 'g_log(''once'', 1);'
                  ,next_date => TO_DATE('2030-06-01 10:30:00', 'YYYY-MM-DD HH24:MI:SS')
                  ,interval => 'null');
  commit;
end;
/
