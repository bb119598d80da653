begin
  dbms_scheduler.create_job_class(job_class_name => 'G_JC'
                                 ,resource_consumer_group => ''
                                 ,service => ''
                                 ,logging_level => dbms_scheduler.logging_failed_runs
                                 ,log_history => 30
                                 ,comments => 'Sue''s class');
end;
/
