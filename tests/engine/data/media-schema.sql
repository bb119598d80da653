-- A product media schema written the way sample schemas ship theirs: the catalogue first, then
-- the media table, populated by INSERT .. SELECT that builds its binary columns with
-- UTL_RAW.CAST_TO_RAW. Statements end with a line holding only "/".
CREATE TABLE product_catalog (product_id NUMBER(6) CONSTRAINT pc_product_id_pk PRIMARY KEY,
  product_name VARCHAR2(50) CONSTRAINT pc_product_name_nn NOT NULL, list_price NUMBER(8,2))
/
INSERT INTO product_catalog VALUES (3060, 'Monitor 17/HR', 299)
/
INSERT INTO product_catalog VALUES (2056, 'Sound Card STD', 85)
/
INSERT INTO product_catalog VALUES (3106, 'Keyboard 101', 48)
/
INSERT INTO product_catalog VALUES (2268, 'Speaker - Stereo', 41)
/
INSERT INTO product_catalog VALUES (3127, 'Wireless Mouse', 19.5)
/
CREATE TABLE product_media (product_id NUMBER(6) CONSTRAINT pm_product_fk REFERENCES product_catalog,
  ad_id NUMBER(6), ad_composite BLOB, ad_sourcetext CLOB, ad_finaltext CLOB, ad_header RAW(100),
  CONSTRAINT pm_pk PRIMARY KEY (product_id, ad_id))
/
COMMENT ON TABLE product_media IS 'Print advertisements of the products'
/
INSERT INTO product_media (product_id, ad_id, ad_composite, ad_sourcetext, ad_header)
  SELECT product_id, product_id + 10000,
         TO_BLOB(UTL_RAW.CAST_TO_RAW('Composite image of ' || product_name)),
         'Ad copy: ' || product_name || ' for only ' || TO_CHAR(list_price),
         UTL_RAW.CAST_TO_RAW(UPPER(SUBSTR(product_name, 1, 8)))
  FROM product_catalog
/
UPDATE product_media SET ad_finaltext = ad_sourcetext || ' (final)'
/
COMMIT
/
