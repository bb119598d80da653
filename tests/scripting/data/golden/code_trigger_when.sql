CREATE OR REPLACE TRIGGER c_sales_trg
  before insert or update on c_sales
  for each row
  WHEN (new.amount > 0)
begin
  :new.city := upper(:new.city);
end;
/
