REM Deployment script for release 4.2 -- ÅÄÖ “quoted”
SET ECHO OFF
SET SERVEROUTPUT ON SIZE 100000
PROMPT Creating tables ...

CREATE TABLE order_log (
  logged_at DATE DEFAULT SYSDATE NOT NULL,
  text      VARCHAR2(4000)
);

DECLARE
  v_sql VARCHAR2(2000);
BEGIN
  -- The DDL below is data: it must not become an outline item.
  v_sql := 'CREATE OR REPLACE PROCEDURE fake_proc IS BEGIN NULL; END;';
  EXECUTE IMMEDIATE v_sql;
  EXECUTE IMMEDIATE 'CREATE PACKAGE fake_pkg AS PROCEDURE x; END;';
  EXECUTE IMMEDIATE q'{CREATE FUNCTION fake_fn RETURN NUMBER IS BEGIN RETURN 1; END;}';
  DBMS_OUTPUT.PUT_LINE('Done; ''quoted'' text with ; inside');
END;
/

MERGE INTO products p
USING (SELECT 1 AS product_id, 9.5 AS price FROM dual) s
   ON (p.product_id = s.product_id)
 WHEN MATCHED THEN UPDATE SET p.price = s.price
 WHEN NOT MATCHED THEN INSERT (product_id, price) VALUES (s.product_id, s.price);

SELECT customer_id, COUNT(*) AS orders, SUM(1e-2 * 100) AS x
  FROM orders
 WHERE created_at BETWEEN SYSDATE - 30 AND SYSDATE
 GROUP BY customer_id
 ORDER BY 2 DESC;

/* Ends with a multi-line
   block comment */
PROMPT Done.
