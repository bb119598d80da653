create table "g_lower" (
   "lower col"  number  null
  ,"_X"         number  null
  ,"ORDER"      number  null
  ,"A$B"        number  null
  ,constraint "g_lower_ck" 
    check ("A$B" > 0)
) tablespace USERS;

comment on table "g_lower" is 'lower case';

comment on column "g_lower"."lower col" is 'a blank';
