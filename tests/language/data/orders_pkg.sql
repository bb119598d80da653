-- Order handling for the shop schema.
-- Données clients : ne pas modifier à la main (übernommen aus dem Altsystem).
CREATE OR REPLACE PACKAGE shop.orders_pkg AS
  g_order_count NUMBER := 0;
  c_max_lines CONSTANT PLS_INTEGER := 500;

  TYPE t_line IS RECORD (
    product_id NUMBER,
    quantity   NUMBER(10, 2)
  );
  TYPE t_lines IS TABLE OF t_line INDEX BY PLS_INTEGER;

  CURSOR c_open_orders (p_customer_id IN NUMBER) IS
    SELECT o.order_id, o.created_at AS created
      FROM orders o
     WHERE o.customer_id = p_customer_id
       AND o.status = 'OPEN';

  PROCEDURE place_order (p_customer_id IN NUMBER, p_lines IN t_lines);
  FUNCTION order_total (p_order_id IN orders.order_id%TYPE) RETURN NUMBER;
  PROCEDURE cancel_order (p_order_id IN NUMBER, p_reason IN OUT NOCOPY VARCHAR2);
END orders_pkg;
/

CREATE OR REPLACE PACKAGE BODY shop.orders_pkg AS
  g_last_error VARCHAR2(4000);

  PROCEDURE log_error (p_text IN VARCHAR2) IS
    PRAGMA AUTONOMOUS_TRANSACTION;
  BEGIN
    INSERT INTO order_log (logged_at, text) VALUES (SYSDATE, p_text);
    COMMIT;
  END log_error;

  PROCEDURE place_order (p_customer_id IN NUMBER, p_lines IN t_lines) IS
    v_order_id NUMBER;
    v_total    NUMBER := 0;

    FUNCTION line_price (p_line IN t_line) RETURN NUMBER IS
      v_price NUMBER;
    BEGIN
      SELECT price INTO v_price FROM products WHERE product_id = p_line.product_id;
      RETURN v_price * p_line.quantity;
    END line_price;
  BEGIN
    INSERT INTO orders (customer_id, status) VALUES (p_customer_id, 'OPEN')
      RETURNING order_id INTO v_order_id;
    FOR i IN 1 .. p_lines.COUNT LOOP
      v_total := v_total + line_price(p_lines(i));
      INSERT INTO order_lines (order_id, product_id, quantity)
      VALUES (v_order_id, p_lines(i).product_id, p_lines(i).quantity);
    END LOOP;
    g_order_count := g_order_count + 1;
  EXCEPTION
    WHEN DUP_VAL_ON_INDEX THEN
      log_error('Doppelte Bestellung für Kunde ' || p_customer_id);
      RAISE;
  END place_order;

  FUNCTION order_total (p_order_id IN orders.order_id%TYPE) RETURN NUMBER IS
    v_sum NUMBER;
  BEGIN
    SELECT SUM(l.quantity * p.price)
      INTO v_sum
      FROM order_lines l
      JOIN products p ON p.product_id = l.product_id
     WHERE l.order_id = p_order_id;
    RETURN NVL(v_sum, 0);
  END order_total;

  PROCEDURE cancel_order (p_order_id IN NUMBER, p_reason IN OUT NOCOPY VARCHAR2) IS
  BEGIN
    FOR r IN c_open_orders(p_order_id) LOOP
      UPDATE orders SET status = 'CANCELLED' WHERE order_id = r.order_id;
    END LOOP;
    IF p_reason IS NULL THEN
      p_reason := q'[Storniert: 'ohne' Angabe; siehe Log]';
    ELSIF LENGTH(p_reason) > 200 THEN
      p_reason := SUBSTR(p_reason, 1, 200);
    END IF;
  END cancel_order;
END orders_pkg;
/
