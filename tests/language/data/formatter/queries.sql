select e.employee_id, e.last_name, d.department_name
  from employees e, departments d
 where e.department_id = d.department_id
   and e.salary > 3000
 order by e.last_name;

SELECT c.customer_id, SUM(o.amount) AS total, COUNT(*) cnt
FROM customers c JOIN orders o ON o.customer_id = c.customer_id
LEFT OUTER JOIN regions r ON r.region_id = c.region_id
WHERE o.created_at BETWEEN DATE '2024-01-01' AND DATE '2024-12-31'
  AND (c.status = 'ACTIVE' OR c.vip = 'Y')
GROUP BY c.customer_id
HAVING SUM(o.amount) > 1000
ORDER BY total DESC;

select name from products where product_id in (select product_id from order_lines where quantity > 10)
union
select name from archived_products where discontinued = 'N';

select case when qty > 100 then 'bulk' when qty > 10 then 'case' else 'unit' end as pack, "Mixed Case Col"
from stock s where s.warehouse = :wh and s.bin like 'A%';

select level, lpad(' ', level * 2) || ename as tree from emp start with mgr is null connect by prior empno = mgr;

with recent as (select * from orders where created_at > sysdate - 7)
select r.order_id, nvl(r.note, 'n/a') from recent r where rownum <= 50;

select q'[it's quoted]' as txt, n'unicode', 1.5e3, -2 from dual;
