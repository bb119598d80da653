-- The schema the DDL generator tests read, run as DEMO through the script executor.
CREATE GLOBAL TEMPORARY TABLE g_gtt_tx (id NUMBER, note VARCHAR2(20)) ON COMMIT DELETE ROWS;
CREATE GLOBAL TEMPORARY TABLE g_gtt_sess (id NUMBER(10) NOT NULL) ON COMMIT PRESERVE ROWS;
CREATE TABLE g_docs (
  id    NUMBER CONSTRAINT g_docs_pk PRIMARY KEY,
  body  CLOB,
  pic   BLOB)
  LOB (body) STORE AS g_docs_body_seg (TABLESPACE users)
  TABLESPACE users;
CREATE TABLE g_dept (
  deptno  NUMBER(2) CONSTRAINT g_dept_pk PRIMARY KEY,
  dname   VARCHAR2(14 CHAR) NOT NULL,
  loc     VARCHAR2(13) DEFAULT 'HQ')
  TABLESPACE users
  STORAGE (INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS UNLIMITED PCTINCREASE 0
           FREELISTS 2 FREELIST GROUPS 3 BUFFER_POOL KEEP);
CREATE TABLE g_emp (
  empno   NUMBER(4) NOT NULL,
  ename   VARCHAR2(10) DEFAULT 'X',
  deptno  NUMBER(2),
  mgr     NUMBER(4),
  odept   NUMBER(2),
  hired   DATE DEFAULT SYSDATE,
  sal     NUMBER(7,2),
  CONSTRAINT g_emp_pk PRIMARY KEY (empno, deptno) DEFERRABLE INITIALLY DEFERRED,
  CONSTRAINT g_emp_uk UNIQUE (ename) RELY DISABLE NOVALIDATE,
  CONSTRAINT g_emp_sal_ck CHECK (sal > 0) NOVALIDATE,
  CHECK (empno BETWEEN 1 AND 9999),
  CONSTRAINT g_emp_dept_fk FOREIGN KEY (deptno) REFERENCES g_dept (deptno) ON DELETE CASCADE,
  CONSTRAINT g_emp_mgr_fk FOREIGN KEY (mgr, deptno) REFERENCES g_emp (empno, deptno) ON DELETE SET NULL,
  CONSTRAINT g_emp_odept_fk FOREIGN KEY (odept) REFERENCES other.g_odept (deptno))
  TABLESPACE users;
CREATE INDEX g_emp_upper_ix ON g_emp (UPPER(ename), deptno) TABLESPACE users STORAGE (INITIAL 128K NEXT 128K);
CREATE BITMAP INDEX g_emp_dept_bix ON g_emp (deptno);
CREATE UNIQUE INDEX g_emp_name_uix ON g_emp (ename, hired);
CREATE INDEX demo.g_odept_ix ON other.g_odept (dname);
CREATE VIEW g_emp_v AS SELECT empno, ename FROM g_emp WHERE deptno = 10 WITH CHECK OPTION CONSTRAINT g_emp_v_ck;
CREATE VIEW g_emp_blank_v AS SELECT empno "Emp No", ename FROM g_emp;
COMMENT ON TABLE g_emp IS 'It''s the staff';
COMMENT ON COLUMN g_emp.ename IS 'Name as "typed", it''s';
COMMENT ON TABLE g_emp_blank_v IS 'View of the staff';
CREATE TABLE "g_lower" (
  "lower col"  NUMBER,
  "_X"         NUMBER,
  "ORDER"      NUMBER,
  "A$B"        NUMBER CONSTRAINT "g_lower_ck" CHECK ("A$B" > 0));
COMMENT ON TABLE "g_lower" IS 'lower case';
COMMENT ON COLUMN "g_lower"."lower col" IS 'a blank';
CREATE INDEX "g_lower_ix" ON "g_lower" ("lower col", "ORDER");
CREATE TABLE "SYS$X" (id NUMBER CONSTRAINT "SYS$X_PK" PRIMARY KEY);
CREATE OR REPLACE FUNCTION g_twice(p_n NUMBER)
  RETURN NUMBER
IS
BEGIN
  RETURN p_n * 2;
END g_twice;
/
CREATE OR REPLACE PROCEDURE g_note(p_text VARCHAR2) IS
  v_len PLS_INTEGER;
BEGIN
  v_len := length(p_text);
  dbms_output.put_line(p_text || ' (' || v_len || ')');
END;
/
CREATE OR REPLACE PACKAGE g_pkg IS
  g_count NUMBER := 0;
  FUNCTION next_value RETURN NUMBER;
END g_pkg;
/
CREATE OR REPLACE PACKAGE BODY g_pkg IS

  FUNCTION next_value RETURN NUMBER IS
  BEGIN
    g_count := g_count + 1;
    RETURN g_count;
  END next_value;

END g_pkg;
/
