create dimension c_geo_dim
  level city is (demo.c_sales.city)
  level country is (demo.c_sales.country)
  level region is (demo.c_sales.region)
  hierarchy geo (
    city child of
    region child of
    country
  )
  hierarchy geo_short (
    city child of
    country
  )
  attribute city determines (demo.c_sales.amount, demo.c_sales.cust_id)
/
