create sequence "O_SEQ"
  increment by 1
  start with 21
  nominvalue
  maxvalue 9999999999999999999999999999
  nocycle
  cache 20
  noorder;

grant alter on o_seq to other;
grant select on o_seq to other with grant option;
grant select on o_seq to public;
