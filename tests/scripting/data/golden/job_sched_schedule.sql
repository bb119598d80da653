begin
  dbms_scheduler.create_job(job_name => 'G_JOB_SCHED'
                           ,schedule_name => 'G_NIGHTLY'
                           ,job_type => 'STORED_PROCEDURE'
                           ,job_action => 'DEMO.G_LOG'
                           ,number_of_arguments => 2
                           ,job_class => 'G_JC'
                           ,enabled => false
                           ,auto_drop => true
                           ,comments => 'By position');

  dbms_scheduler.set_job_argument_value(job_name => 'G_JOB_SCHED'
                                       ,argument_position => 1
                                       ,argument_value => 'It''s positional');

  dbms_scheduler.set_job_argument_value(job_name => 'G_JOB_SCHED'
                                       ,argument_position => 2
                                       ,argument_value => '4');
end;
/
