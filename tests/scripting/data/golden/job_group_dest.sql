begin
  dbms_scheduler.create_group(group_name => 'G_DESTS'
                             ,group_type => 'DB_DEST'
                             ,member     => null
                             ,comments   => 'Kim''s targets');

  dbms_scheduler.add_group_member(group_name => 'G_DESTS'
                                 ,member => '"DEMO"."ORCL"');
end;
/
