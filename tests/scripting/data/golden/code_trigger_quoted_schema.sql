CREATE OR REPLACE TRIGGER "c_log_trg"
after delete on c_sales
begin
  insert into c_log values (1, 'it''s gone');
end;
/
