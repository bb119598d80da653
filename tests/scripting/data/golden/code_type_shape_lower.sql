CREATE OR REPLACE TYPE c_shape as object (
  id number,

  member function area return number
) not final;
/
CREATE OR REPLACE TYPE BODY c_shape as
  member function area return number is
  begin
    return 0;
  end;


end;
/
