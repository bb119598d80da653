CREATE OR REPLACE TYPE BODY C_SHAPE as
  member function area return number is
  begin
    return 0;
  end;


end;
/
