CREATE INDEX "g_lower_ix"
  ON "g_lower" ("lower col", "ORDER")
  TABLESPACE USERS;
