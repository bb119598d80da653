begin
  dbms_scheduler.create_job(job_name => 'G_JOB_EVENT'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'null;'
                           ,number_of_arguments => 0
                           ,start_date => null
                           ,event_condition => 'tab.user_data.id = 1'
                           ,queue_spec => 'DEMO.G_Q_MULTI'
                           ,end_date => null
                           ,job_class => 'DEFAULT_JOB_CLASS'
                           ,enabled => false
                           ,auto_drop => true
                           ,comments => 'On an event');
end;
/
