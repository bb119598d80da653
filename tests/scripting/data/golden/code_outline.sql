CREATE OR REPLACE OUTLINE C_OL
  FOR CATEGORY APP
  ON select * from c_sales where city = 'X';
