create synonym o_dept_syn
  for DEMO.o_dept;
