ALTER TABLE "g_lower" ADD (
  CONSTRAINT "g_lower_ck" 
    CHECK ("A$B" > 0)
);
