CREATE SYNONYM "o_Lower_Syn"
  FOR "o_Lower";
