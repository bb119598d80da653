begin
  dbms_scheduler.create_job(job_name => '"my job"'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'null;'
                           ,number_of_arguments => 0
                           ,start_date => TO_TIMESTAMP_TZ('2030-05-01 00:00:00 +00:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,repeat_interval => ''
                           ,end_date => null
                           ,job_class => 'DEFAULT_JOB_CLASS'
                           ,enabled => false
                           ,auto_drop => true
                           ,comments => '');
end;
/
