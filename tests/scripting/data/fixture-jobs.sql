-- DBMS_JOB jobs, queue tables, queues and scheduler objects of the schema DEMO for the tests of
-- the job, queue and scheduler generators. Dates lie in 2030 so that nothing runs meanwhile.

-- A repeating job whose WHAT holds line breaks and a quote, a one-off job and a broken job.
begin
  dbms_job.isubmit(job => 101
                  ,what => 'begin' || chr(10) || '  dbms_output.put_line(''It''''s late'');' || chr(10) || 'end;'
                  ,next_date => to_date('2030-01-01 02:00:00', 'YYYY-MM-DD HH24:MI:SS')
                  ,interval => 'trunc(sysdate) + 1 + 2/24');
  dbms_job.isubmit(job => 102
                  ,what => 'g_log(''once'', 1);'
                  ,next_date => to_date('2030-06-01 10:30:00', 'YYYY-MM-DD HH24:MI:SS')
                  ,interval => 'null');
  dbms_job.isubmit(job => 103
                  ,what => 'null;'
                  ,next_date => to_date('2030-01-02 00:00:00', 'YYYY-MM-DD HH24:MI:SS')
                  ,interval => 'sysdate + 7');
  dbms_job.broken(job => 103, broken => true, next_date => sysdate + 7);
end;
/
commit;

-- Queue tables: RAW for one consumer, an object type for several, sorted by priority.
begin
  dbms_aqadm.create_queue_table(queue_table => 'G_QT_RAW'
                               ,queue_payload_type => 'RAW'
                               ,comment => 'It''s raw');
  dbms_aqadm.create_queue_table(queue_table => 'DEMO.G_QT_MULTI'
                               ,queue_payload_type => 'DEMO.G_MSG_T'
                               ,sort_list => 'priority,enq_time'
                               ,multiple_consumers => true
                               ,message_grouping => dbms_aqadm.transactional
                               ,comment => 'Several consumers');
end;
/

-- Queues: one kept forever with two subscribers, one with a mixed-case name kept an hour.
begin
  dbms_aqadm.create_queue(queue_name => 'G_Q_MULTI'
                         ,queue_table => 'G_QT_MULTI'
                         ,max_retries => 5
                         ,retry_delay => 10
                         ,retention_time => dbms_aqadm.infinite
                         ,comment => 'Jim''s queue');
  dbms_aqadm.start_queue(queue_name => 'G_Q_MULTI');
  dbms_aqadm.add_subscriber(queue_name => 'G_Q_MULTI'
                           ,subscriber => sys.aq$_agent('SUB_A', null, null));
  dbms_aqadm.add_subscriber(queue_name => 'G_Q_MULTI'
                           ,subscriber => sys.aq$_agent('SUB_B', null, 0)
                           ,delivery_mode => dbms_aqadm.buffered);
  dbms_aqadm.create_queue(queue_name => '"my queue"'
                         ,queue_table => 'G_QT_RAW'
                         ,retention_time => 3600);
  dbms_aqadm.start_queue(queue_name => '"my queue"', enqueue => false);
end;
/

-- Programs: a procedure with two arguments (enabled after they are defined) and a block.
begin
  dbms_scheduler.create_program(program_name => 'G_PRG'
                               ,program_type => 'STORED_PROCEDURE'
                               ,program_action => 'DEMO.G_LOG'
                               ,number_of_arguments => 2
                               ,enabled => false
                               ,comments => 'Bob''s program');
  dbms_scheduler.define_program_argument(program_name => 'G_PRG'
                                        ,argument_position => 1
                                        ,argument_name => 'MSG'
                                        ,argument_type => 'VARCHAR2'
                                        ,default_value => 'It''s');
  dbms_scheduler.define_program_argument(program_name => 'G_PRG'
                                        ,argument_position => 2
                                        ,argument_name => 'LVL'
                                        ,argument_type => 'NUMBER'
                                        ,default_value => '1');
  dbms_scheduler.enable('G_PRG');
  dbms_scheduler.create_program(program_name => 'G_PRG_BLOCK'
                               ,program_type => 'PLSQL_BLOCK'
                               ,program_action => 'begin' || chr(10) || '  g_log(''It''''s a block'', 2);' || chr(10) || 'end;'
                               ,enabled => true
                               ,comments => 'Two' || chr(10) || 'lines');
end;
/

-- A schedule, a chain with two steps and two rules, and a job class.
begin
  dbms_scheduler.create_schedule(schedule_name => 'G_NIGHTLY'
                                ,start_date => to_timestamp_tz('2030-01-01 02:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                                ,repeat_interval => 'FREQ=DAILY;BYHOUR=2'
                                ,comments => 'Tom''s nightly run');
  dbms_scheduler.create_chain(chain_name => 'G_CHAIN'
                             ,evaluation_interval => to_dsinterval('+000 00:10:00')
                             ,comments => 'Ann''s chain');
  dbms_scheduler.define_chain_step('G_CHAIN', 'STEP1', 'DEMO.G_PRG_BLOCK');
  dbms_scheduler.define_chain_step('G_CHAIN', 'STEP2', 'DEMO.G_PRG_BLOCK');
  dbms_scheduler.define_chain_rule(chain_name => 'G_CHAIN', condition => 'TRUE', action => 'START STEP1'
                                  ,rule_name => 'R1', comments => 'It''s first');
  dbms_scheduler.define_chain_rule(chain_name => 'G_CHAIN', condition => 'STEP1 SUCCEEDED', action => 'START STEP2'
                                  ,rule_name => 'R2');
  dbms_scheduler.enable('G_CHAIN');
  dbms_scheduler.create_job_class(job_class_name => 'G_JC'
                                 ,logging_level => dbms_scheduler.logging_failed_runs
                                 ,log_history => 30
                                 ,comments => 'Sue''s class');
end;
/

-- Scheduler jobs: inline, on a schedule, a program on a schedule with argument values, a job
-- waiting for a queue event, and one with a mixed-case name.
begin
  dbms_scheduler.create_job(job_name => 'G_JOB_INLINE'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'begin' || chr(10) || '  g_log(''It''''s inline'', 3);' || chr(10) || 'end;'
                           ,start_date => to_timestamp_tz('2030-03-01 08:00:00 +02:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,repeat_interval => 'FREQ=HOURLY;INTERVAL=2'
                           ,end_date => to_timestamp_tz('2031-03-01 08:00:00 +02:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,enabled => true
                           ,comments => 'Pat''s job');
  dbms_scheduler.create_job(job_name => 'G_JOB_SCHED'
                           ,schedule_name => 'G_NIGHTLY'
                           ,job_type => 'STORED_PROCEDURE'
                           ,job_action => 'DEMO.G_LOG'
                           ,number_of_arguments => 2
                           ,job_class => 'G_JC'
                           ,enabled => false
                           ,comments => 'By position');
  dbms_scheduler.set_job_argument_value('G_JOB_SCHED', 1, 'It''s positional');
  dbms_scheduler.set_job_argument_value('G_JOB_SCHED', 2, '4');
  dbms_scheduler.create_job(job_name => 'G_JOB_PRG'
                           ,program_name => 'G_PRG'
                           ,schedule_name => 'G_NIGHTLY'
                           ,enabled => false
                           ,comments => 'Program on a schedule');
  dbms_scheduler.set_job_argument_value(job_name => 'G_JOB_PRG', argument_name => 'MSG', argument_value => 'Joe''s value');
  dbms_scheduler.enable('G_JOB_PRG');
  dbms_scheduler.create_job(job_name => 'G_JOB_EVENT'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'null;'
                           ,event_condition => 'tab.user_data.id = 1'
                           ,queue_spec => 'DEMO.G_Q_MULTI'
                           ,enabled => false
                           ,comments => 'On an event');
  dbms_scheduler.create_job(job_name => '"my job"'
                           ,job_type => 'PLSQL_BLOCK'
                           ,job_action => 'null;'
                           ,start_date => to_timestamp_tz('2030-05-01 00:00:00 +00:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                           ,enabled => false);
end;
/

-- Windows, window groups (one without members) and destination groups.
begin
  dbms_scheduler.create_window(window_name => 'G_WIN'
                              ,resource_plan => null
                              ,start_date => to_timestamp_tz('2030-01-01 22:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                              ,repeat_interval => 'FREQ=DAILY;BYHOUR=22'
                              ,end_date => null
                              ,duration => to_dsinterval('+000 08:00:00')
                              ,window_priority => 'LOW'
                              ,comments => 'Night''s window');
  dbms_scheduler.create_window(window_name => 'G_WIN2'
                              ,resource_plan => null
                              ,schedule_name => 'DEMO.G_NIGHTLY'
                              ,duration => to_dsinterval('+000 01:00:00')
                              ,window_priority => 'HIGH'
                              ,comments => null);
  dbms_scheduler.create_window_group(group_name => 'G_WG'
                                    ,window_list => 'G_WIN, G_WIN2'
                                    ,comments => 'Both' || chr(10) || 'night''s windows');
  dbms_scheduler.create_window_group(group_name => 'G_WG_EMPTY');
  dbms_scheduler.create_group(group_name => 'G_DESTS'
                             ,group_type => 'DB_DEST'
                             ,comments => 'Kim''s targets');
  dbms_scheduler.add_group_member(group_name => 'G_DESTS', member => 'DEMO.ORCL');
end;
/
