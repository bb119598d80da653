create unique index g_emp_name_uix
  on g_emp (ename, hired)
  tablespace users;
