begin
  dbms_scheduler.create_window_group(group_name => 'G_WG'
                                    ,comments => 'Both' || CHR(10) || 
                                                 'night''s windows');

  dbms_scheduler.add_window_group_member(group_name => 'G_WG'
                                        ,window_list => 'G_WIN');

  dbms_scheduler.add_window_group_member(group_name => 'G_WG'
                                        ,window_list => 'G_WIN2');
end;
/
