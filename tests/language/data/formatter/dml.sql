insert into audit_log (id, action, created_by, created_at) values (audit_seq.nextval, 'LOGIN', user, sysdate);

insert into order_archive (order_id, amount)
select order_id, amount from orders where status = 'CLOSED';

update employees set salary = salary * 1.05, last_review = sysdate where department_id = 20 and hire_date < add_months(sysdate, -12);

delete from sessions where last_seen < sysdate - 1 or user_id is null;

merge into stock t
using (select product_id, qty from incoming) s
on (t.product_id = s.product_id)
when matched then update set t.qty = t.qty + s.qty
when not matched then insert (product_id, qty) values (s.product_id, s.qty);

commit;
