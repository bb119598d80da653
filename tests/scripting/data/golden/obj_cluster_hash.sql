CREATE CLUSTER "o_Hash_Clu"(
  "Key Id" NUMBER
);
