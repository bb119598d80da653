begin
  dbms_scheduler.create_window_group(group_name => 'G_WG_EMPTY'
                                    ,comments => '');
end;
/
