begin
  dbms_scheduler.create_window(window_name => 'G_WIN'
                              ,resource_plan => ''
                              ,start_date => TO_TIMESTAMP_TZ('2030-01-01 22:00:00 +01:00', 'YYYY-MM-DD HH24:MI:SS TZR')
                              ,repeat_interval => 'FREQ=DAILY;BYHOUR=22'
                              ,end_date => null
                              ,duration => to_dsinterval('+000000000 08:00:00.000000000')
                              ,window_priority => 'LOW'
                              ,comments => 'Night''s window');
end;
/
