CREATE OR REPLACE TRIGGER trg_orders_audit
  BEFORE INSERT OR UPDATE OR DELETE ON orders
  FOR EACH ROW
DECLARE
  v_action VARCHAR2(10);
  v_user   VARCHAR2(30) := USER;
BEGIN
  IF INSERTING THEN
    v_action := 'INSERT';
  ELSIF UPDATING THEN
    v_action := 'UPDATE';
  ELSE
    v_action := 'DELETE';
  END IF;
  INSERT INTO orders_audit (order_id, action, changed_by, changed_at)
  VALUES (NVL(:NEW.order_id, :OLD.order_id), v_action, v_user, SYSTIMESTAMP);
END;
/
