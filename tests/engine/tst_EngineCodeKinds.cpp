#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// DEMO's objects the kinds below are made over: a table, a binding function, an operator over
// it and an object type to implement an index type.
const QStringList kKindsFixture = {
    "create table sales (id number primary key, city varchar2(30), region varchar2(30), country varchar2(30), "
    "cust_id number, amount number)",
    "create table countries (country_id varchar2(30) primary key, continent varchar2(30))",
    "create index sales_city on sales (city)",
    "create function txt_contains_f(doc varchar2, key varchar2) return number is\nbegin\n  return instr(doc, key);\nend;",
    "create operator txt_contains binding (varchar2, varchar2) return number using txt_contains_f",
    "create type txt_methods as object (dummy number)",
};


const QString kDimension = QStringLiteral(
    "create dimension geo_dim\n"
    "  level city is (sales.city)\n"
    "  level region is (sales.region) skip when null\n"
    "  level country is sales.country\n"
    "  level continent is countries.continent\n"
    "  hierarchy geo (city child of region child of country child of continent\n"
    "    join key (sales.country) references continent)\n"
    "  attribute city determines (sales.cust_id)\n"
    "  attribute country_name level country determines sales.country");

const QString kJavaSource = QStringLiteral(
    "create or replace and compile java source named \"Greeter\" as\n"
    "package com.example;\n"
    "// class Commented {\n"
    "public class Greeter {\n"
    "  public static String greet(String who) { return \"Hello, \" + who + \" }\"; }\n"
    "}\n"
    "interface Named { String name(); }\n");

} // namespace

class tst_EngineCodeKinds : public QObject
{
    Q_OBJECT
private slots:
    void libraries_data()
    {
        StatementRowColumns();
        const QString view = QStringLiteral("select library_name, file_spec, dynamic, status, agent from user_libraries");
        QTest::newRow("needs CREATE LIBRARY") << QStringList() << QStringList{"create library m_lib as '/usr/lib/libm.so'"}
                                             << "ORA-01031" << view << QString();
        QTest::newRow("created, file recorded")
            << QStringList{"grant create library to demo"}
            << QStringList{"create library m_lib as '/usr/lib/libm.so' agent 'ext_link'"} << QString() << view
            << "M_LIB|/usr/lib/libm.so|Y|VALID|ext_link";
        QTest::newRow("an object of OBJECTS")
            << QStringList{"grant create library to demo"} << QStringList{"create library m_lib is '/lib/a.so'"} << QString()
            << "select object_type, status from user_objects where object_name = 'M_LIB'" << "LIBRARY|VALID";
        QTest::newRow("used name") << QStringList{"grant create library to demo"}
                                   << QStringList{"create library sales as '/lib/a.so'"} << "ORA-00955" << view << QString();
        QTest::newRow("replaced")
            << QStringList{"grant create library to demo"}
            << QStringList{"create library m_lib as '/a.so'", "create or replace library m_lib as '/b.so'"} << QString() << view
            << "M_LIB|/b.so|Y|VALID|";
        QTest::newRow("created again without OR REPLACE")
            << QStringList{"grant create library to demo"}
            << QStringList{"create library m_lib as '/a.so'", "create library m_lib as '/b.so'"} << "ORA-00955" << view
            << "M_LIB|/a.so|Y|VALID|";
        QTest::newRow("dropped") << QStringList{"grant create library to demo"}
                                 << QStringList{"create library m_lib as '/a.so'", "drop library m_lib"} << QString()
                                 << "select count(*) from user_objects where object_type = 'LIBRARY'" << "0";
        QTest::newRow("another schema needs CREATE ANY LIBRARY")
            << QStringList{"grant create library to demo"} << QStringList{"create library system.m_lib as '/a.so'"}
            << "ORA-01031" << view << QString();
        QTest::newRow("drop unknown") << QStringList() << QStringList{"drop library nosuch"} << "ORA-04043" << view << QString();
        QTest::newRow("another schema's, without DROP ANY LIBRARY")
            << QStringList{"create library system.sys_lib as '/a.so'"} << QStringList{"drop library system.sys_lib"} << "ORA-01031"
            << "select count(*) from all_libraries where owner = 'SYSTEM'" << "0";
    }
    void libraries() { RunStatementRow(kKindsFixture); }

    void index_types_data()
    {
        StatementRowColumns();
        const QString create = QStringLiteral("create indextype txt_it for txt_contains(varchar2, varchar2) using txt_methods");
        const QString view = QStringLiteral("select indextype_name, implementation_schema, implementation_name, number_of_operators, "
                                            "partitioning, array_dml from user_indextypes");
        QTest::newRow("created") << QStringList() << QStringList{create} << QString() << view
                                 << "TXT_IT|DEMO|TXT_METHODS|1|NONE|NO";
        QTest::newRow("its operators")
            << QStringList() << QStringList{create} << QString()
            << "select indextype_name, operator_schema, operator_name, binding# from user_indextype_operators"
            << "TXT_IT|DEMO|TXT_CONTAINS|1";
        QTest::newRow("depends on its operators and implementation type")
            << QStringList() << QStringList{create} << QString()
            << "select referenced_name, referenced_type from user_dependencies where name = 'TXT_IT' order by 1"
            << "TXT_CONTAINS|OPERATOR\nTXT_METHODS|TYPE";
        QTest::newRow("partitioning and array DML")
            << QStringList()
            << QStringList{"create indextype txt_it for txt_contains(varchar2, varchar2) using txt_methods "
                           "with local range partition with array dml"}
            << QString() << view << "TXT_IT|DEMO|TXT_METHODS|1|LOCAL RANGE|YES";
        QTest::newRow("unknown operator")
            << QStringList() << QStringList{"create indextype txt_it for nosuch(varchar2) using txt_methods"} << "ORA-29830"
            << view << QString();
        QTest::newRow("no such binding")
            << QStringList() << QStringList{"create indextype txt_it for txt_contains(number) using txt_methods"} << "ORA-29831"
            << view << QString();
        QTest::newRow("unknown implementation type")
            << QStringList() << QStringList{"create indextype txt_it for txt_contains(varchar2, varchar2) using nosuch"}
            << "ORA-29829" << view << QString();
        QTest::newRow("without CREATE INDEXTYPE")
            << QStringList{"revoke resource from demo"} << QStringList{create} << "ORA-01031" << view << QString();
        QTest::newRow("domain index")
            << QStringList() << QStringList{create, "create index sales_txt on sales (region) indextype is txt_it parameters ('lexer x')"}
            << QString()
            << "select index_type, ityp_owner, ityp_name, parameters, domidx_status from user_indexes where index_name = 'SALES_TXT'"
            << "DOMAIN|DEMO|TXT_IT|lexer x|VALID";
        QTest::newRow("domain index of an unknown index type")
            << QStringList() << QStringList{"create index sales_txt on sales (region) indextype is nosuch"} << "ORA-29833"
            << "select count(*) from user_indexes where index_name = 'SALES_TXT'" << "0";
        QTest::newRow("drop with a domain index")
            << QStringList() << QStringList{create, "create index sales_txt on sales (region) indextype is txt_it", "drop indextype txt_it"}
            << "ORA-29832" << "select count(*) from user_indextypes" << "1";
        QTest::newRow("drop FORCE leaves the index")
            << QStringList()
            << QStringList{create, "create index sales_txt on sales (region) indextype is txt_it", "drop indextype txt_it force"}
            << QString() << "select index_type, domidx_status from user_indexes where index_name = 'SALES_TXT'"
            << "DOMAIN|IDXTYP_INVLD";
        QTest::newRow("drop after the index went")
            << QStringList()
            << QStringList{create, "create index sales_txt on sales (region) indextype is txt_it", "drop index sales_txt",
                           "drop indextype txt_it"}
            << QString() << "select count(*) from user_objects where object_type = 'INDEXTYPE'" << "0";
        QTest::newRow("drop unknown") << QStringList() << QStringList{"drop indextype nosuch"} << "ORA-29833" << view << QString();
        QTest::newRow("alter: add a binding")
            << QStringList()
            << QStringList{"create operator txt_near binding (varchar2, varchar2) return number using txt_contains_f", create,
                           "alter indextype txt_it add txt_near(varchar2, varchar2)"}
            << QString() << "select operator_name from user_indextype_operators order by 1" << "TXT_CONTAINS\nTXT_NEAR";
        QTest::newRow("alter: drop the last binding")
            << QStringList() << QStringList{create, "alter indextype txt_it drop txt_contains(varchar2, varchar2)"} << "ORA-29843"
            << "select count(*) from user_indextype_operators" << "1";
        QTest::newRow("alter: compile")
            << QStringList() << QStringList{create, "alter indextype txt_it compile"} << QString()
            << "select status from user_objects where object_name = 'TXT_IT'" << "VALID";
        QTest::newRow("replace while a domain index uses it")
            << QStringList()
            << QStringList{create, "create index sales_txt on sales (region) indextype is txt_it",
                           "create or replace indextype txt_it for txt_contains(varchar2, varchar2) using txt_methods"}
            << "ORA-29832" << view << "TXT_IT|DEMO|TXT_METHODS|1|NONE|NO";
    }
    void index_types() { RunStatementRow(kKindsFixture); }

    // An operator depends on the function of each binding (the operator browser's Dependencies).
    void operators_depend_on_their_functions()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kKindsFixture), QString());
        QCOMPARE(QueryText(*s, "select name, type, referenced_owner, referenced_name, referenced_type from user_dependencies "
                               "where type = 'OPERATOR'"),
                 QString("TXT_CONTAINS|OPERATOR|DEMO|TXT_CONTAINS_F|FUNCTION"));
        QCOMPARE(FirstError(*s, {"create or replace package txt_pkg as function f(a varchar2, b varchar2) return number; end;",
                                 "create or replace operator txt_contains binding (varchar2, varchar2) return number "
                                 "using txt_pkg.f"}),
                 QString());
        QCOMPARE(QueryText(*s, "select referenced_name, referenced_type from user_dependencies where name = 'TXT_CONTAINS'"),
                 QString("TXT_PKG|PACKAGE"));
        QCOMPARE(FirstError(*s, {"drop operator txt_contains"}), QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_dependencies where type = 'OPERATOR'"), QString("0"));
    }

    void dimensions_data()
    {
        StatementRowColumns();
        const QStringList grant{QStringLiteral("grant create dimension to demo")};
        QTest::newRow("needs CREATE DIMENSION") << QStringList() << QStringList{kDimension} << "ORA-01031"
                                                << "select count(*) from user_dimensions" << "0";
        QTest::newRow("created") << grant << QStringList{kDimension} << QString()
                                 << "select dimension_name, invalid, compile_state, revision from user_dimensions"
                                 << "GEO_DIM|N|VALID|1";
        QTest::newRow("levels")
            << grant << QStringList{kDimension} << QString()
            << "select level_name, num_columns, detailobj_owner, detailobj_name, skip_when_null from user_dim_levels order by 1"
            << "CITY|1|DEMO|SALES|N\nCONTINENT|1|DEMO|COUNTRIES|N\nCOUNTRY|1|DEMO|SALES|N\nREGION|1|DEMO|SALES|Y";
        QTest::newRow("level keys") << grant << QStringList{kDimension} << QString()
                                    << "select level_name, key_position, column_name from user_dim_level_key order by 1"
                                    << "CITY|1|CITY\nCONTINENT|1|CONTINENT\nCOUNTRY|1|COUNTRY\nREGION|1|REGION";
        QTest::newRow("hierarchy steps")
            << grant << QStringList{kDimension} << QString()
            << "select hierarchy_name, position, child_level_name, join_key_id, parent_level_name from user_dim_child_of "
               "order by position"
            << "GEO|1|CITY||REGION\nGEO|2|REGION||COUNTRY\nGEO|3|COUNTRY|1|CONTINENT";
        QTest::newRow("join key")
            << grant << QStringList{kDimension} << QString()
            << "select dim_key_id, level_name, key_position, hierarchy_name, child_join_table, child_join_column "
               "from user_dim_join_key"
            << "1|CONTINENT|1|GEO|SALES|COUNTRY";
        QTest::newRow("attributes")
            << grant << QStringList{kDimension} << QString()
            << "select attribute_name, level_name, column_name from user_dim_attributes order by 1"
            << "CITY|CITY|CUST_ID\nCOUNTRY_NAME|COUNTRY|COUNTRY";
        QTest::newRow("FORCE") << grant << QStringList{"create or replace force dimension d level a is (sales.city)"} << QString()
                               << "select dimension_name from user_dimensions" << "D";
        QTest::newRow("unknown column") << grant << QStringList{"create dimension d level a is (sales.nosuch)"} << "ORA-00904"
                                        << "select count(*) from user_dimensions" << "0";
        QTest::newRow("unknown table") << grant << QStringList{"create dimension d level a is (nosuch.c)"} << "ORA-00942"
                                       << "select count(*) from user_dimensions" << "0";
        QTest::newRow("hierarchy of an unknown level")
            << grant << QStringList{"create dimension d level a is (sales.city) hierarchy h (a child of b)"} << "ORA-30342"
            << "select count(*) from user_dimensions" << "0";
        QTest::newRow("column without its table")
            << grant << QStringList{"create dimension d level a is (city)"} << "ORA-30347"
            << "select count(*) from user_dimensions" << "0";
        QTest::newRow("level of two tables")
            << grant << QStringList{"create dimension d level a is (sales.country, countries.continent)"} << "ORA-30363"
            << "select count(*) from user_dimensions" << "0";
        QTest::newRow("hierarchy named twice")
            << grant
            << QStringList{"create dimension d level a is (sales.city) level b is (sales.region) "
                           "hierarchy h (a child of b) hierarchy h (a child of b)"}
            << "ORA-30346" << "select count(*) from user_dimensions" << "0";
        QTest::newRow("drop an unknown hierarchy")
            << grant << QStringList{kDimension, "alter dimension geo_dim drop hierarchy nosuch"} << "ORA-30349"
            << "select count(*) from user_dim_hierarchies" << "1";
        QTest::newRow("needs compiling after its table changes")
            << grant << QStringList{kDimension, "alter table sales add (note varchar2(10))"} << QString()
            << "select compile_state from user_dimensions" << "NEEDS_COMPILE";
        QTest::newRow("compiled again")
            << grant << QStringList{kDimension, "alter table sales add (note varchar2(10))", "alter dimension geo_dim compile"}
            << QString() << "select compile_state, invalid from user_dimensions" << "VALID|N";
        QTest::newRow("add a level and a hierarchy")
            << grant
            << QStringList{kDimension, "alter dimension geo_dim add level customer is (sales.cust_id) "
                                       "add hierarchy cust (customer child of city)"}
            << QString() << "select hierarchy_name from user_dim_hierarchies order by 1" << "CUST\nGEO";
        QTest::newRow("revision counts changes")
            << grant << QStringList{kDimension, "alter dimension geo_dim drop attribute country_name"} << QString()
            << "select revision, (select count(*) from user_dim_attributes) from user_dimensions" << "2|1";
        QTest::newRow("drop a level in use")
            << grant << QStringList{kDimension, "alter dimension geo_dim drop level city"} << "ORA-30341"
            << "select count(*) from user_dim_levels" << "4";
        QTest::newRow("drop a level in use, cascade")
            << grant << QStringList{kDimension, "alter dimension geo_dim drop level city cascade"} << QString()
            << "select (select count(*) from user_dim_levels) || ',' || (select count(*) from user_dim_hierarchies) from dual"
            << "3,0";
        QTest::newRow("dropped") << grant << QStringList{kDimension, "drop dimension geo_dim"} << QString()
                                 << "select count(*) from user_dim_levels" << "0";
        QTest::newRow("another schema's, without ALTER ANY DIMENSION")
            << QStringList{"create dimension system.sys_dim level a is (demo.sales.city)"}
            << QStringList{"alter dimension system.sys_dim compile"} << "ORA-01031" << "select count(*) from user_dimensions" << "0";
        QTest::newRow("another schema's, with CREATE ANY DIMENSION")
            << QStringList{"grant create any dimension, alter any dimension to demo", "create table system.sys_t (a number)"}
            << QStringList{"create dimension system.demo_dim level a is (system.sys_t.a)", "alter dimension system.demo_dim compile"}
            << QString() << "select count(*) from user_dimensions" << "0";
        QTest::newRow("drop unknown") << grant << QStringList{"drop dimension nosuch"} << "ORA-30333"
                                      << "select count(*) from user_dimensions" << "0";
    }
    void dimensions() { RunStatementRow(kKindsFixture); }

    void java_data()
    {
        StatementRowColumns();
        const QString objects = QStringLiteral("select object_name, object_type, status from user_objects where object_type like "
                                               "'JAVA%' order by 2, 1");
        QTest::newRow("one class object per declared type")
            << QStringList() << QStringList{kJavaSource} << QString() << objects
            << "com/example/Greeter|JAVA CLASS|VALID\ncom/example/Named|JAVA CLASS|VALID\nGreeter|JAVA SOURCE|VALID";
        QTest::newRow("classes as JAVA_CLASSES shows them")
            << QStringList() << QStringList{kJavaSource} << QString()
            << "select name, kind, is_abstract, source from user_java_classes order by 1"
            << "com/example/Greeter|CLASS|NO|Greeter\ncom/example/Named|INTERFACE|YES|Greeter";
        QTest::newRow("source lines")
            << QStringList() << QStringList{kJavaSource} << QString()
            << "select line, rtrim(text, chr(10)) from user_source where name = 'Greeter' and type = 'JAVA SOURCE' and line < 3"
            << "1|package com.example;\n2|// class Commented {";
        QTest::newRow("unbalanced source compiled")
            << QStringList() << QStringList{"create and compile java source named \"Bad\" as public class Bad { void f() {"}
            << "ORA-24344" << "select object_type, status from user_objects where object_name = 'Bad'" << "JAVA SOURCE|INVALID";
        QTest::newRow("unbalanced source: its error")
            << QStringList() << QStringList{"create java source named \"Bad\" as public class Bad { void f() {"} << QString()
            << "select type, line from user_errors where name = 'Bad'" << "JAVA SOURCE|1";
        QTest::newRow("long class name kept under a short one")
            << QStringList()
            << QStringList{"create java source named \"Long\" as package org.example.averylongpackagename; "
                           "public class ClassWithAFairlyLongName { }"}
            << QString()
            << "select length(object_name), substr(object_name, 1, 1), dbms_java.longname(object_name), "
               "dbms_java.shortname(dbms_java.longname(object_name)) = object_name from user_objects "
               "where object_type = 'JAVA CLASS'"
            << "30|/|org/example/averylongpackagename/ClassWithAFairlyLongName|1";
        QTest::newRow("a short name maps to itself")
            << QStringList() << QStringList{kJavaSource} << QString()
            << "select dbms_java.longname('x/Y'), dbms_java.shortname('x/Y') from dual" << "x/Y|x/Y";
        QTest::newRow("alter compile") << QStringList() << QStringList{kJavaSource, "alter java source \"Greeter\" compile"}
                                       << QString() << objects
                                       << "com/example/Greeter|JAVA CLASS|VALID\ncom/example/Named|JAVA CLASS|VALID\n"
                                          "Greeter|JAVA SOURCE|VALID";
        QTest::newRow("alter resolve a class")
            << QStringList() << QStringList{kJavaSource, "alter java class \"com/example/Greeter\" resolve"} << QString()
            << "select count(*) from user_objects where object_type = 'JAVA CLASS'" << "2";
        QTest::newRow("a compiled class is not dropped alone")
            << QStringList() << QStringList{kJavaSource, "drop java class \"com/example/Greeter\""} << "ORA-29537"
            << "select count(*) from user_objects where object_type = 'JAVA CLASS'" << "2";
        QTest::newRow("drop the source takes its classes")
            << QStringList() << QStringList{kJavaSource, "drop java source \"Greeter\""} << QString()
            << "select count(*) from user_objects where object_type like 'JAVA%'" << "0";
        QTest::newRow("resource") << QStringList() << QStringList{"create java resource named \"app.properties\" as a=1"}
                                  << QString() << objects << "app.properties|JAVA RESOURCE|VALID";
        QTest::newRow("class file") << QStringList()
                                    << QStringList{"create java class using bfile (some_dir, 'Greeter.class')"} << "ORA-29538"
                                    << objects << QString();
        QTest::newRow("used name") << QStringList() << QStringList{kJavaSource, QString(kJavaSource).replace("or replace ", "")}
                                   << "ORA-00955" << "select count(*) from user_objects where object_type like 'JAVA%'" << "3";
        QTest::newRow("without CREATE PROCEDURE") << QStringList{"revoke resource from demo"} << QStringList{kJavaSource}
                                                  << "ORA-01031" << objects << QString();
        QTest::newRow("drop unknown") << QStringList() << QStringList{"drop java source \"Nosuch\""} << "ORA-04043" << objects
                                      << QString();
    }
    void java() { RunStatementRow(kKindsFixture); }

    void outlines_data()
    {
        StatementRowColumns();
        const QStringList grant{QStringLiteral("grant create any outline, alter any outline, drop any outline to demo")};
        const QString create = QStringLiteral("create outline city_ol for category app on select * from sales where city = 'X'");
        QTest::newRow("needs CREATE ANY OUTLINE") << QStringList() << QStringList{create} << "ORA-18005"
                                                  << "select count(*) from user_outlines" << "0";
        QTest::newRow("created")
            << grant << QStringList{create} << QString()
            << "select name, category, used, version, sql_text, enabled, length(signature) from user_outlines"
            << "CITY_OL|APP|UNUSED|19.0.0.0.0|select * from sales where city = 'X'|ENABLED|32";
        QTest::newRow("hints from the plan: an index")
            << grant << QStringList{create} << QString()
            << "select hint from user_outline_hints where hint like 'INDEX%' or hint like 'FULL%'"
            << "INDEX_RS_ASC(@\"SEL$1\" \"SALES\"@\"SEL$1\" (\"SALES\".\"CITY\"))";
        QTest::newRow("hints from the plan: a full scan")
            << grant << QStringList{"create outline full_ol on select * from sales where amount > 10"} << QString()
            << "select hint from user_outline_hints where hint like 'FULL%'" << "FULL(@\"SEL$1\" \"SALES\"@\"SEL$1\")";
        QTest::newRow("default category") << grant << QStringList{"create outline o2 on select 1 from dual"} << QString()
                                          << "select category from user_outlines" << "DEFAULT";
        QTest::newRow("exists") << grant << QStringList{create, create} << "ORA-18004" << "select count(*) from user_outlines"
                                << "1";
        QTest::newRow("replaced") << grant
                                  << QStringList{create, "create or replace outline city_ol on select id from sales"}
                                  << QString() << "select category, sql_text from user_outlines"
                                  << "DEFAULT|select id from sales";
        QTest::newRow("renamed") << grant << QStringList{create, "alter outline city_ol rename to town_ol"} << QString()
                                 << "select name, (select count(*) from user_outline_hints where name = 'TOWN_OL') > 0 "
                                    "from user_outlines"
                                 << "TOWN_OL|1";
        QTest::newRow("category changed") << grant << QStringList{create, "alter outline city_ol change category to batch"}
                                          << QString() << "select category from user_outlines" << "BATCH";
        QTest::newRow("rebuilt after an index came")
            << grant
            << QStringList{"create outline amount_ol on select * from sales where amount = 5",
                           "create index sales_amount on sales (amount)", "alter outline amount_ol rebuild"}
            << QString() << "select hint from user_outline_hints where hint like 'INDEX%' or hint like 'FULL%'"
            << "INDEX_RS_ASC(@\"SEL$1\" \"SALES\"@\"SEL$1\" (\"SALES\".\"AMOUNT\"))";
        QTest::newRow("rebuilt after its index went")
            << grant << QStringList{create, "drop index sales_city", "alter outline city_ol rebuild"} << QString()
            << "select hint from user_outline_hints where hint like 'INDEX%' or hint like 'FULL%'"
            << "FULL(@\"SEL$1\" \"SALES\"@\"SEL$1\")";
        QTest::newRow("a join: access paths and order")
            << grant << QStringList{"create outline join_ol on select * from sales s, countries c where c.country_id = s.country"}
            << QString() << "select count(*) from user_outline_hints where hint like 'LEADING(@\"SEL$1\" %'" << "1";
        QTest::newRow("alter unknown") << grant << QStringList{"alter outline nosuch rebuild"} << "ORA-18002"
                                       << "select count(*) from user_outlines" << "0";
        QTest::newRow("dropped") << grant << QStringList{create, "drop outline city_ol"} << QString()
                                 << "select count(*) from user_outline_hints" << "0";
        QTest::newRow("drop without DROP ANY OUTLINE")
            << QStringList{"grant create any outline to demo"} << QStringList{create, "drop outline city_ol"} << "ORA-18006"
            << "select count(*) from user_outlines" << "1";
        QTest::newRow("alter without ALTER ANY OUTLINE")
            << QStringList{"grant create any outline to demo"} << QStringList{create, "alter outline city_ol change category to batch"}
            << "ORA-18007" << "select category from user_outlines" << "APP";
    }
    void outlines() { RunStatementRow(kKindsFixture); }

    // Each kind's DDL runs again: made under another name (or into another schema), its
    // GET_DDL there is the same text, names aside.
    void get_ddl_round_trips_data()
    {
        QTest::addColumn<QStringList>("create");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("library") << QStringList{"create library m_lib as '/usr/lib/libm.so' agent 'ext_link'"} << "LIBRARY"
                                 << "M_LIB"
                                 << "\n  CREATE OR REPLACE EDITIONABLE LIBRARY \"DEMO\".\"M_LIB\" AS '/usr/lib/libm.so' "
                                    "AGENT 'ext_link'";
        QTest::newRow("index type")
            << QStringList{"create indextype txt_it for txt_contains(varchar2, varchar2) using txt_methods with array dml"}
            << "INDEXTYPE" << "TXT_IT"
            << "\n  CREATE OR REPLACE INDEXTYPE \"DEMO\".\"TXT_IT\" \n  FOR \"DEMO\".\"TXT_CONTAINS\"(VARCHAR2, VARCHAR2)\n"
               "  USING \"DEMO\".\"TXT_METHODS\"\n  WITH ARRAY DML";
        QTest::newRow("domain index")
            << QStringList{"create indextype txt_it for txt_contains(varchar2, varchar2) using txt_methods",
                           "create index sales_txt on sales (region) indextype is txt_it parameters ('lexer it''s')"}
            << "INDEX" << "SALES_TXT"
            << "\n  CREATE INDEX \"DEMO\".\"SALES_TXT\" ON \"DEMO\".\"SALES\" (\"REGION\") \n   INDEXTYPE IS \"DEMO\".\"TXT_IT\" "
               "PARAMETERS ('lexer it''s')";
        QTest::newRow("dimension") << QStringList{kDimension} << "DIMENSION" << "GEO_DIM"
                                   << "\n  CREATE DIMENSION \"DEMO\".\"GEO_DIM\"\n"
                                      "\tLEVEL \"CITY\" IS (\"SALES\".\"CITY\")\n"
                                      "\tLEVEL \"REGION\" IS (\"SALES\".\"REGION\") SKIP WHEN NULL\n"
                                      "\tLEVEL \"COUNTRY\" IS (\"SALES\".\"COUNTRY\")\n"
                                      "\tLEVEL \"CONTINENT\" IS (\"COUNTRIES\".\"CONTINENT\")\n"
                                      "\tHIERARCHY \"GEO\" (\n"
                                      "\t\t\"CITY\" CHILD OF\n\t\t\"REGION\" CHILD OF\n\t\t\"COUNTRY\" CHILD OF\n\t\t\"CONTINENT\"\n"
                                      "\t\tJOIN KEY (\"SALES\".\"COUNTRY\") REFERENCES \"CONTINENT\"\n\t)\n"
                                      "\tATTRIBUTE \"CITY\" LEVEL \"CITY\" DETERMINES \"SALES\".\"CUST_ID\"\n"
                                      "\tATTRIBUTE \"COUNTRY_NAME\" LEVEL \"COUNTRY\" DETERMINES \"SALES\".\"COUNTRY\"";
        QTest::newRow("java source") << QStringList{kJavaSource} << "JAVA_SOURCE" << "Greeter"
                                     << "\n  CREATE OR REPLACE AND RESOLVE NOFORCE JAVA SOURCE NAMED \"DEMO\".\"Greeter\" AS \n" +
                                            QString(kJavaSource).section(" as\n", 1).chopped(1);
        QTest::newRow("directory") << QStringList() << "DIRECTORY" << "KINDS_DIR"
                                   << "\n  CREATE OR REPLACE DIRECTORY \"KINDS_DIR\" AS '/tmp/kinds'";
    }
    void get_ddl_round_trips()
    {
        QFETCH(QStringList, create);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*demo, kKindsFixture), QString());
        QCOMPARE(FirstError(*system, {"grant create library, create dimension to demo", "create directory kinds_dir as '/tmp/kinds'",
                                      "grant read on directory kinds_dir to demo"}),
                 QString());
        QCOMPARE(FirstError(*demo, create), QString());
        const QString ddl = QueryText(*demo, QStringLiteral("select dbms_metadata.get_ddl('%1', '%2') from dual").arg(type, name));
        QCOMPARE(ddl, expected);
        if (type == QLatin1String("JAVA_SOURCE")) {
            // a second source may not define the same classes: the text goes into another schema
            QString again = ddl;
            again.replace(QStringLiteral("\"DEMO\"."), QStringLiteral("\"KINDS2\"."));
            QCOMPARE(FirstError(*system, {"create user kinds2 identified by k", "grant resource to kinds2", again}), QString());
            QCOMPARE(QueryText(*system, QStringLiteral("select dbms_metadata.get_ddl('%1', '%2', 'KINDS2') from dual").arg(type, name)),
                     again);
            return;
        }
        // the same text made again under another name, and its DDL there
        const QString other = name + QStringLiteral("2");
        QString again = ddl;
        again.replace(QLatin1Char('"') + name + QLatin1Char('"'), QLatin1Char('"') + other + QLatin1Char('"'));
        QCOMPARE(FirstError(type == QLatin1String("DIRECTORY") ? *system : *demo, {again}), QString());
        if (type == QLatin1String("DIRECTORY")) {
            QCOMPARE(FirstError(*system, {QStringLiteral("grant read on directory %1 to demo").arg(other)}), QString());
        }
        QCOMPARE(QueryText(*demo, QStringLiteral("select dbms_metadata.get_ddl('%1', '%2') from dual").arg(type, other)), again);
    }

    // A PL/SQL call spec of a Java method: created, and a call fails as Oracle without a Java VM.
    void java_call_spec_fails_when_called()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {kJavaSource,
                                 "create or replace function greet(who varchar2) return varchar2 as language java "
                                 "name 'com.example.Greeter.greet(java.lang.String) return java.lang.String';"}),
                 QString());
        QCOMPARE(QueryText(*s, "select status from user_objects where object_name = 'GREET'"), QString("VALID"));
        QString message;
        QCOMPARE(RunAll(*s, {"select greet('x') from dual"}, nullptr, &message), 29538);
        QVERIFY2(message.contains(QStringLiteral("Java not installed")), qPrintable(message));
    }
};

BRENVO_TEST(tst_EngineCodeKinds)
#include "tst_EngineCodeKinds.moc"
