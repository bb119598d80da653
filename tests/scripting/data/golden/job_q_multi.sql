begin
  dbms_aqadm.create_queue (
    queue_name => 'DEMO.G_Q_MULTI'
   ,queue_table => 'DEMO.G_QT_MULTI'
   ,queue_type => dbms_aqadm.normal_queue
   ,max_retries => 5
   ,retry_delay => 10
   ,retention_time => dbms_aqadm.infinite
   ,comment => 'Jim''s queue');

  dbms_aqadm.start_queue (
    queue_name => 'DEMO.G_Q_MULTI'
   ,enqueue => true
   ,dequeue => true);

  dbms_aqadm.add_subscriber(
    queue_name => 'DEMO.G_Q_MULTI'
   ,subscriber => aq$_agent('SUB_A', '', 0)
   ,rule => null
   ,transformation => ''
   ,queue_to_queue => false
   ,delivery_mode => dbms_aqadm.persistent);

  dbms_aqadm.add_subscriber(
    queue_name => 'DEMO.G_Q_MULTI'
   ,subscriber => aq$_agent('SUB_B', '', 0)
   ,rule => null
   ,transformation => ''
   ,queue_to_queue => false
   ,delivery_mode => dbms_aqadm.buffered);
end;
/
