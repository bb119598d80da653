begin
end;
/
