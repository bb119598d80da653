-- A small shop schema written the way sample schemas ship theirs: tables first, views over
-- them, then the keys and checks, then the rows, loaded with a constraint disabled.
-- Statements end with a line holding only "/".
CREATE TABLE regions (region_id NUMBER NOT NULL, region_name VARCHAR2(25))
/
CREATE TABLE stores (store_id NUMBER(6), store_name VARCHAR2(30) CONSTRAINT store_name_nn NOT NULL,
  region_id NUMBER, manager_id NUMBER(6), opened DATE)
/
CREATE TABLE staff (staff_id NUMBER(6), last_name VARCHAR2(25) CONSTRAINT staff_last_name_nn NOT NULL,
  email VARCHAR2(25), salary NUMBER(8,2), store_id NUMBER(6), manager_id NUMBER(6))
/
CREATE OR REPLACE VIEW store_staff_v AS
  SELECT s.store_id, s.store_name, r.region_name, e.staff_id, e.last_name, e.salary
  FROM stores s JOIN regions r ON r.region_id = s.region_id LEFT JOIN staff e ON e.store_id = s.store_id
/
CREATE OR REPLACE VIEW region_pay_v (region_name, headcount, payroll) AS
  SELECT region_name, COUNT(staff_id), SUM(salary) FROM store_staff_v GROUP BY region_name
/
COMMENT ON TABLE stores IS 'Shops of the chain'
/
CREATE UNIQUE INDEX region_id_pk ON regions (region_id)
/
ALTER TABLE regions ADD CONSTRAINT region_id_pk PRIMARY KEY (region_id)
/
ALTER TABLE stores ADD (CONSTRAINT store_id_pk PRIMARY KEY (store_id),
  CONSTRAINT store_region_fk FOREIGN KEY (region_id) REFERENCES regions (region_id))
/
ALTER TABLE staff ADD (CONSTRAINT staff_id_pk PRIMARY KEY (staff_id),
  CONSTRAINT staff_email_uk UNIQUE (email),
  CONSTRAINT staff_salary_min CHECK (salary > 0),
  CONSTRAINT staff_store_fk FOREIGN KEY (store_id) REFERENCES stores,
  CONSTRAINT staff_manager_fk FOREIGN KEY (manager_id) REFERENCES staff)
/
ALTER TABLE stores ADD (CONSTRAINT store_mgr_fk FOREIGN KEY (manager_id) REFERENCES staff (staff_id))
/
CREATE SEQUENCE staff_seq START WITH 300 INCREMENT BY 1 NOCACHE
/
CREATE TABLE staff_history (staff_id NUMBER(6), changed DATE, old_salary NUMBER(8,2))
/
CREATE OR REPLACE TRIGGER staff_pay_trg
  AFTER UPDATE OF salary ON staff FOR EACH ROW
BEGIN
  INSERT INTO staff_history VALUES (:old.staff_id, SYSDATE, :old.salary);
END;
/
CREATE SYNONYM shop_staff FOR staff
/
ALTER TABLE stores DISABLE CONSTRAINT store_mgr_fk
/
INSERT INTO regions VALUES (1, 'North')
/
INSERT INTO regions VALUES (2, 'South')
/
INSERT INTO stores VALUES (10, 'Harbour', 1, 100, DATE '2019-04-01')
/
INSERT INTO stores VALUES (20, 'Market', 2, 200, DATE '2021-09-15')
/
INSERT INTO staff VALUES (100, 'Okafor', 'OKAFOR', 4200, 10, NULL)
/
INSERT INTO staff VALUES (101, 'Lindgren', 'LINDGREN', 2600, 10, 100)
/
INSERT INTO staff VALUES (200, 'Ruiz', 'RUIZ', 3900, 20, 100)
/
INSERT INTO staff VALUES (201, 'Haddad', 'HADDAD', 2450.5, 20, 200)
/
COMMIT
/
ALTER TABLE stores ENABLE CONSTRAINT store_mgr_fk
/
