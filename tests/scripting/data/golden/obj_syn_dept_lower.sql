create synonym o_dept_syn
  for o_dept;
