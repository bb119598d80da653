declare
  jobno binary_integer;
begin
  dbms_job.submit(job => jobno
                 ,what => 'begin' || CHR(10) || 
                          '  dbms_output.put_line(''It''''s late'');' || CHR(10) || 
                          'end;'
                 ,next_date => trunc(sysdate) + 1 + 2/24
                 ,interval => 'trunc(sysdate) + 1 + 2/24');
  commit;
end;
/
