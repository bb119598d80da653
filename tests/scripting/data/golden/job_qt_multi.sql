begin
  dbms_aqadm.create_queue_table (
    queue_table => 'DEMO.G_QT_MULTI'
   ,queue_payload_type => 'DEMO.G_MSG_T'
   ,sort_list => 'priority,enq_time'
   ,multiple_consumers => true
   ,message_grouping => dbms_aqadm.transactional
   ,comment => 'Several consumers'
   ,primary_instance => 0
   ,secondary_instance => 0
   ,compatible => '10.0.0'
   ,secure => false);
end;
/
