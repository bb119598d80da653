begin
  dbms_aqadm.create_queue_table (
    queue_table => 'DEMO.G_QT_RAW'
   ,queue_payload_type => 'RAW'
   ,sort_list => 'enq_time'
   ,multiple_consumers => false
   ,message_grouping => dbms_aqadm.none
   ,comment => 'It''s raw'
   ,primary_instance => 0
   ,secondary_instance => 0
   ,compatible => '10.0.0'
   ,secure => false);
end;
/
