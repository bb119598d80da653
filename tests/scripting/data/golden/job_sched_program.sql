begin
  dbms_scheduler.create_job(job_name => 'G_JOB_PRG'
                           ,program_name => 'G_PRG'
                           ,schedule_name => 'G_NIGHTLY'
                           ,job_class => 'DEFAULT_JOB_CLASS'
                           ,enabled => false
                           ,auto_drop => true
                           ,comments => 'Program on a schedule');

  dbms_scheduler.set_job_argument_value(job_name => 'G_JOB_PRG'
                                       ,argument_name => 'MSG'
                                       ,argument_value => 'Joe''s value');

  dbms_scheduler.enable(name => 'G_JOB_PRG');
end;
/
