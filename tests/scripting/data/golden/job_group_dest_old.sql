begin
  dbms_scheduler.create_group(group_name => 'G_DEST_OLD'
                             ,group_type => 'DB_DEST'
                             ,member     => null
                             ,comments   => 'Made as the destination dialog makes it');
end;
/
