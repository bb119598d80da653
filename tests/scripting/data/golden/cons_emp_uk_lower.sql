alter table G_EMP add (
  constraint G_EMP_UK unique    (ENAME)
    disable rely
);
