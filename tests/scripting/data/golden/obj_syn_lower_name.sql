CREATE SYNONYM "o_Lower_Syn"
  FOR DEMO."o_Lower";
