begin
  dbms_scheduler.create_schedule(schedule_name => 'G_NIGHTLY'
                                ,start_date => TO_TIMESTAMP_TZ('2030-01-01 02:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                                ,repeat_interval => 'FREQ=DAILY;BYHOUR=2'
                                ,end_date => null
                                ,comments => 'Tom''s nightly run');
end;
/
