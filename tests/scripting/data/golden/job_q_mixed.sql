begin
  dbms_aqadm.create_queue (
    queue_name => 'DEMO."my queue"'
   ,queue_table => 'DEMO.G_QT_RAW'
   ,queue_type => dbms_aqadm.normal_queue
   ,max_retries => 5
   ,retry_delay => 0
   ,retention_time => 3600
   ,comment => '');

  dbms_aqadm.start_queue (
    queue_name => 'DEMO."my queue"'
   ,enqueue => false
   ,dequeue => true);
end;
/
