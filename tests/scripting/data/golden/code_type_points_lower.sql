CREATE OR REPLACE TYPE c_points AS TABLE OF c_item;
/
