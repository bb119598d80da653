create table invoices (
  invoice_id number(12) not null,
  customer_id number(12) not null,
  amount number(12, 2) default 0,
  note varchar2(400),
  constraint invoices_pk primary key (invoice_id)
);

create index invoices_cust_ix on invoices (customer_id) tablespace users;

alter table invoices add constraint invoices_cust_fk foreign key (customer_id) references customers (customer_id);

grant select, insert on invoices to reporting;

comment on table invoices is 'Invoices issued to customers';

create or replace view open_invoices as
select invoice_id, customer_id, amount from invoices where amount > 0;

drop sequence old_invoice_seq;
