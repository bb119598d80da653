create global temporary table "G_GTT_SESS" (
   ID  number(10, 0)  not null
) on commit preserve rows;
