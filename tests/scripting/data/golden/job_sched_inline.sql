begin
  dbms_scheduler.create_job(job_name => 'G_JOB_INLINE'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'begin' || CHR(10) || 
                                          '  g_log(''It''''s inline'', 3);' || CHR(10) || 
                                          'end;'
                           ,number_of_arguments => 0
                           ,start_date => TO_TIMESTAMP_TZ('2030-03-01 08:00:00 +02:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,repeat_interval => 'FREQ=HOURLY;INTERVAL=2'
                           ,end_date => TO_TIMESTAMP_TZ('2031-03-01 08:00:00 +02:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,job_class => 'DEFAULT_JOB_CLASS'
                           ,enabled => true
                           ,auto_drop => true
                           ,comments => 'Pat''s job');
end;
/
