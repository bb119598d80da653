create sequence "o_Seq"
  increment by 1
  start with 7
  nominvalue
  maxvalue 1000000
  nocycle
  cache 5
  noorder;

grant select on "o_Seq" to other;
