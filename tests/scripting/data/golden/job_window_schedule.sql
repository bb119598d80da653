begin
  dbms_scheduler.create_window(window_name => 'G_WIN2'
                              ,resource_plan => ''
                              ,schedule_name => 'DEMO.G_NIGHTLY'
                              ,duration => to_dsinterval('+000000000 01:00:00.000000000')
                              ,window_priority => 'HIGH'
                              ,comments => '');
end;
/
