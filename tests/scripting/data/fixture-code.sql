-- The code objects and small schema objects the generator tests read, made by DEMO.
create table c_sales (
  id number primary key,
  city varchar2(30),
  region varchar2(30),
  country varchar2(30),
  cust_id number,
  amount number
);
create table c_countries (country_id varchar2(30) primary key, continent varchar2(30));
create table c_log (id number, note varchar2(100));

create or replace trigger c_sales_trg
  before insert or update on c_sales
  for each row
  when (new.amount > 0)
begin
  :new.city := upper(:new.city);
end;
/
create trigger "DEMO"."c_log_trg"
after delete on c_sales
begin
  insert into c_log values (1, 'it''s gone');
end;
/

create type c_shape as object (
  id number,

  member function area return number
) not final;
/
create type body c_shape as
  member function area return number is
  begin
    return 0;
  end;


end;
/
create type c_point as object (x number, y number);
/
create type c_names as table of varchar2(30);
/
create type c_nums as varray(10) of number;
/
create type c_item as object (n number);
/
create type c_points as table of c_item;
/

create function c_contains_f(doc varchar2, key varchar2) return number is
begin
  return instr(doc, key);
end;
/
create function c_contains_n(doc number, key varchar2) return number is
begin
  return instr(to_char(doc), key);
end;
/
create function c_score_f(label number) return number is
begin
  return label * 10;
end;
/
create type c_index_methods as object (dummy number);
/
create operator c_contains binding
  (varchar2, varchar2) return number
    with index context, scan context c_index_methods compute ancillary data
    using c_contains_f,
  (number, varchar2) return number using c_contains_n;
create operator c_score binding (number) return number
  ancillary to c_contains(varchar2, varchar2) using c_score_f;
create indextype c_text_it for c_contains(varchar2, varchar2), c_contains(number, varchar2)
  using c_index_methods;

create dimension c_geo_dim
  level city is (c_sales.city)
  level region is (c_sales.region)
  level country is (c_sales.country)
  hierarchy geo (city child of region child of country)
  hierarchy geo_short (city child of country)
  attribute city determines (c_sales.cust_id, c_sales.amount);

create library c_lib as '/usr/lib/libc_demo.so';
create outline c_ol for category app on select * from c_sales where city = 'X';
create or replace directory c_dir as '/tmp/c_dir';

create database link c_user_link connect to scott identified by tiger using 'remote.example';
create database link c_cur_link connect to current_user using 'cur';
create database link c_bare_link;
