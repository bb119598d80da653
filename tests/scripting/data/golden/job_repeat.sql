begin
-- First attempt to remove the already existing job
  begin
    dbms_job.remove(job => 101);
  exception
    when others then
      dbms_output.put_line(sqlerrm);
  end;
-- Now create the new job
  dbms_job.isubmit(job => 101
                  ,what => 'begin' || CHR(10) || 
                           '  dbms_output.put_line(''It''''s late'');' || CHR(10) || 
                           'end;'
                  ,next_date => trunc(sysdate) + 1 + 2/24
                  ,interval => 'trunc(sysdate) + 1 + 2/24');
  commit;
end;
/
