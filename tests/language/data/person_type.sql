/* Object type with member methods.
   Écrit pour les tests de l'analyseur. */
CREATE OR REPLACE TYPE person_t AS OBJECT (
  first_name VARCHAR2(100),
  last_name  VARCHAR2(100),
  birth_date DATE,
  MEMBER FUNCTION full_name RETURN VARCHAR2,
  MEMBER FUNCTION age_at (p_day IN DATE) RETURN NUMBER,
  STATIC FUNCTION create_person (p_first VARCHAR2, p_last VARCHAR2) RETURN person_t
);
/

CREATE OR REPLACE TYPE BODY person_t AS
  MEMBER FUNCTION full_name RETURN VARCHAR2 IS
  BEGIN
    RETURN first_name || ' ' || last_name;
  END;

  MEMBER FUNCTION age_at (p_day IN DATE) RETURN NUMBER IS
  BEGIN
    RETURN TRUNC(MONTHS_BETWEEN(p_day, birth_date) / 12);
  END;

  STATIC FUNCTION create_person (p_first VARCHAR2, p_last VARCHAR2) RETURN person_t IS
  BEGIN
    RETURN person_t(p_first, p_last, NULL);
  END;
END;
/
