CREATE OR REPLACE TYPE C_POINT as object (x number, y number);
/
