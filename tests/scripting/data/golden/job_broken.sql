begin
-- First attempt to remove the already existing job
  begin
    dbms_job.remove(job => 103);
  exception
    when others then
      dbms_output.put_line(sqlerrm);
  end;
-- Now create the new job
  dbms_job.isubmit(job => 103
                  ,what => 'null;'
                  ,next_date => sysdate + 7
                  ,interval => 'sysdate + 7');
  dbms_job.broken(job => 103
                 ,broken => true
                 ,next_date => sysdate + 7);
  commit;
end;
/
