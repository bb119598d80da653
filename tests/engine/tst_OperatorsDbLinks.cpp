#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// Binding functions, an implementation type, a primary operator with two bindings (one that
// computes ancillary data) and an ancillary operator over it.
const QStringList kOperatorFixture = {
    "create function txt_contains_f(doc varchar2, key varchar2) return number is\n"
    "begin\n  return instr(doc, key);\nend;",
    "create function txt_contains_n(doc number, key varchar2) return number is\n"
    "begin\n  return instr(to_char(doc), key);\nend;",
    "create function txt_score_f(label number) return number is\nbegin\n  return label * 10;\nend;",
    "create type txt_index_methods as object (dummy number)",
    "create operator txt_contains binding\n"
    "  (varchar2, varchar2) return number\n"
    "    with index context, scan context txt_index_methods compute ancillary data\n"
    "    using txt_contains_f,\n"
    "  (number, varchar2) return number using txt_contains_n",
    "create operator txt_score binding (number) return number\n"
    "  ancillary to txt_contains(varchar2, varchar2) using txt_score_f",
};

QString OraCode(int code)
{
    return code ? QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0')) : QString();
}

} // namespace

class tst_OperatorsDbLinks : public QObject
{
    Q_OBJECT
private slots:
    // The operator views show each binding, its arguments and the ancillary's primary binding.
    void operator_views_show_bindings_arguments_and_ancillaries()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOperatorFixture), QString());
        QCOMPARE(QueryText(*s, "select operator_name, number_of_binds from user_operators order by 1"),
                 QString("TXT_CONTAINS|2\nTXT_SCORE|1"));
        QCOMPARE(QueryText(*s, "select operator_name, binding#, function_name, return_schema, return_type, "
                               "implementation_type_schema, implementation_type, property "
                               "from user_opbindings order by 1, 2"),
                 QString("TXT_CONTAINS|1|TXT_CONTAINS_F||NUMBER|DEMO|TXT_INDEX_METHODS|COMPUTE ANCILLARY DATA\n"
                         "TXT_CONTAINS|2|TXT_CONTAINS_N||NUMBER|||\n"
                         "TXT_SCORE|1|TXT_SCORE_F||NUMBER|||ANCILLARY TO"));
        QCOMPARE(QueryText(*s, "select operator_name, binding#, position, argument_type from all_oparguments "
                               "where owner = 'DEMO' order by 1, 2, 3"),
                 QString("TXT_CONTAINS|1|1|VARCHAR2\nTXT_CONTAINS|1|2|VARCHAR2\n"
                         "TXT_CONTAINS|2|1|NUMBER\nTXT_CONTAINS|2|2|VARCHAR2\nTXT_SCORE|1|1|NUMBER"));
        QCOMPARE(QueryText(*s, "select operator_name, binding#, primop_owner, primop_name, primop_bind# "
                               "from user_opancillary"),
                 QString("TXT_SCORE|1|DEMO|TXT_CONTAINS|1"));
        QCOMPARE(QueryText(*s, "select object_type, status from user_objects where object_name = 'TXT_SCORE'"),
                 QString("OPERATOR|VALID"));
        // The DBA view needs the dictionary privilege; SYSTEM has it.
        auto system = TSession::Logon(s->Database(), QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_opbindings where owner = 'DEMO'"), QString("3"));
    }

    void operator_statements_fail_as_in_oracle_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("no RETURN") << "create operator o1 binding (number) using txt_score_f" << "ORA-29801";
        QTest::newRow("no USING") << "create operator o1 binding (number) return number" << "ORA-00905";
        QTest::newRow("no BINDING") << "create operator o1 (number) return number using f" << "ORA-00905";
        QTest::newRow("LONG parameter") << "create operator o1 binding (long) return number using f" << "ORA-00902";
        QTest::newRow("REF return") << "create operator o1 binding (number) return ref txt_index_methods using f"
                                    << "ORA-00902";
        QTest::newRow("COMPUTE without DATA")
            << "create operator o1 binding (number) return number with index context, scan context "
               "txt_index_methods compute ancillary using f"
            << "ORA-29804";
        QTest::newRow("WITH COLUMN without CONTEXT")
            << "create operator o1 binding (number) return number with column using f" << "ORA-29802";
        QTest::newRow("public operator") << "create public operator o1 binding (number) return number using f"
                                         << "ORA-00901";
        QTest::newRow("unknown primary operator")
            << "create operator o1 binding (number) return number ancillary to nosuch(number) using f"
            << "ORA-29821";
        QTest::newRow("no such primary binding")
            << "create operator o1 binding (number) return number ancillary to txt_contains(number) using f"
            << "ORA-29808";
        QTest::newRow("primary binding without ancillary data")
            << "create operator o1 binding (number) return number ancillary to txt_contains(number, varchar2) "
               "using f"
            << "ORA-29890";
        QTest::newRow("name in use") << "create operator txt_contains binding (number) return number using f"
                                     << "ORA-00955";
        QTest::newRow("name of a function") << "create or replace operator txt_score_f binding (number) return "
                                               "number using f"
                                            << "ORA-00955";
        QTest::newRow("drop unknown") << "drop operator nosuch" << "ORA-29807";
        QTest::newRow("drop with dependents") << "drop operator txt_contains" << "ORA-29809";
        QTest::newRow("drop a table as operator") << "drop operator txt_score_f" << "ORA-29807";
    }
    void operator_statements_fail_as_in_oracle()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOperatorFixture), QString());
        QCOMPARE(FirstError(*s, {statement}), error);
        // Nothing was recorded by the failed statement.
        QCOMPARE(QueryText(*s, "select count(*) from user_opbindings"), QString("3"));
    }

    // FORCE drops a primary operator and leaves its ancillary operators INVALID; OR REPLACE
    // replaces every binding.
    void drop_force_and_replace()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOperatorFixture), QString());
        QCOMPARE(FirstError(*s, {"drop operator txt_contains force"}), QString());
        QCOMPARE(QueryText(*s, "select object_name, status from user_objects where object_type = 'OPERATOR'"),
                 QString("TXT_SCORE|INVALID"));
        QCOMPARE(QueryText(*s, "select count(*) from user_oparguments where operator_name = 'TXT_CONTAINS'"),
                 QString("0"));
        QCOMPARE(FirstError(*s, {"create or replace operator txt_score binding (varchar2) return varchar2 "
                                 "using txt_contains_f"}),
                 QString());
        QCOMPARE(QueryText(*s, "select binding#, function_name, return_type, nvl(property, '-') from "
                               "user_opbindings where operator_name = 'TXT_SCORE'"),
                 QString("1|TXT_CONTAINS_F|VARCHAR2|-"));
        QCOMPARE(QueryText(*s, "select count(*) from user_opancillary"), QString("0"));
        QCOMPARE(FirstError(*s, {"drop operator txt_score"}), QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_type = 'OPERATOR'"), QString("0"));
    }

    // An operator in SQL calls the function of the binding with as many arguments.
    void operator_calls_its_binding_function_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("result");
        QTest::newRow("first binding") << "select txt_contains('hello world', 'world') from dual" << "7";
        QTest::newRow("in a where clause")
            << "select count(*) from dual where txt_contains('abc', 'c') > 0" << "1";
        QTest::newRow("schema-qualified") << "select demo.txt_contains('abc', 'b') from dual" << "2";
        QTest::newRow("no binding of three arguments")
            << "select txt_contains('a', 'b', 'c') from dual" << "ORA-29900";
        QTest::newRow("ancillary without its primary") << "select txt_score(1) from dual" << "ORA-29908";
    }
    void operator_calls_its_binding_function()
    {
        QFETCH(QString, query);
        QFETCH(QString, result);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOperatorFixture), QString());
        QString got;
        try {
            got = QueryText(*s, query);
        } catch (const EEngineError &e) {
            got = OraCode(e.Code());
        }
        QCOMPARE(got, result);
    }

    // DBMS_METADATA writes the operator's DDL, which makes the same operator again.
    void operator_ddl_through_dbms_metadata()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kOperatorFixture), QString());
        const QString ddl = QueryText(*s, "select dbms_metadata.get_ddl('OPERATOR', 'TXT_CONTAINS') from dual");
        QCOMPARE(ddl, QString("\n  CREATE OR REPLACE OPERATOR \"DEMO\".\"TXT_CONTAINS\" BINDING\n"
                              "  (VARCHAR2, VARCHAR2) RETURN NUMBER WITH INDEX CONTEXT, SCAN CONTEXT "
                              "\"DEMO\".\"TXT_INDEX_METHODS\" COMPUTE ANCILLARY DATA\n"
                              "  USING \"TXT_CONTAINS_F\",\n"
                              "  (NUMBER, VARCHAR2) RETURN NUMBER\n"
                              "  USING \"TXT_CONTAINS_N\""));
        const QString ancillary = QueryText(*s, "select dbms_metadata.get_ddl('OPERATOR', 'TXT_SCORE') from dual");
        QVERIFY2(ancillary.contains("ANCILLARY TO \"DEMO\".\"TXT_CONTAINS\"(VARCHAR2, VARCHAR2)"), qPrintable(ancillary));
        const QString before = QueryText(*s, "select * from user_opbindings order by operator_name, binding#");
        QCOMPARE(FirstError(*s, {ddl, ancillary}), QString());
        QCOMPARE(QueryText(*s, "select * from user_opbindings order by operator_name, binding#"), before);
        QCOMPARE(FirstError(*s, {"select dbms_metadata.get_ddl('OPERATOR', 'NOSUCH') from dual"}), QString("ORA-31603"));
    }

    // Links are recorded, never connected; their passwords are in no view and no DDL.
    void database_links_are_recorded_never_connected()
    {
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"grant create database link to demo",
                                      "create public database link pub_link using 'pubhost'",
                                      "create shared database link shared_link connect to current_user "
                                      "authenticated by hub identified by hubsecret using 'hub'"}),
                 QString());
        auto s = DemoSession(db);
        QCOMPARE(FirstError(*s, {"create database link remote.example.com connect to scott identified by tiger "
                                 "using 'orcl'",
                                 "create table t (a number)",
                                 "create synonym remote_t for scott.t@remote.example.com",
                                 "create synonym bare_t for t@remote.example.com"}),
                 QString());
        QCOMPARE(QueryText(*s, "select owner, db_link, username, host from all_db_links order by 1, 2"),
                 QString("DEMO|REMOTE.EXAMPLE.COM|SCOTT|orcl\nPUBLIC|PUB_LINK||pubhost"));
        QCOMPARE(QueryText(*s, "select db_link from user_db_links"), QString("REMOTE.EXAMPLE.COM"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_db_links"), QString("3"));
        // A link that connects as the current user names it so, as Oracle does.
        QCOMPARE(QueryText(*system, "select username from dba_db_links where db_link = 'SHARED_LINK'"),
                 QString("CURRENT_USER"));
        QCOMPARE(QueryText(*s, "select synonym_name, nvl(table_owner, '-'), table_name, db_link from user_synonyms "
                               "order by 1"),
                 QString("BARE_T|-|T|REMOTE.EXAMPLE.COM\nREMOTE_T|SCOTT|T|REMOTE.EXAMPLE.COM"));
        const QString ddl =
            QueryText(*s, "select dbms_metadata.get_ddl('DB_LINK', 'REMOTE.EXAMPLE.COM') from dual");
        QCOMPARE(ddl, QString("\n  CREATE DATABASE LINK \"REMOTE.EXAMPLE.COM\"\n"
                              "   CONNECT TO \"SCOTT\" IDENTIFIED BY VALUES ':1'\n   USING 'orcl'"));
        QCOMPARE(QueryText(*s, "select dbms_metadata.get_ddl('SYNONYM', 'REMOTE_T') from dual"),
                 QString("\n  CREATE OR REPLACE EDITIONABLE SYNONYM \"DEMO\".\"REMOTE_T\" FOR "
                         "\"SCOTT\".\"T\"@REMOTE.EXAMPLE.COM"));
        // No password in the clear anywhere the dictionary or the catalogue shows.
        for (const char *sql : {"select * from dba_db_links", "select dbms_metadata.get_ddl('DB_LINK', "
                                                             "'SHARED_LINK', 'SYSTEM') from dual"}) {
            const QString text = QueryText(*system, sql).toUpper();
            QVERIFY2(!text.contains("TIGER") && !text.contains("HUBSECRET"), sql);
        }
        // The catalogue keeps salted hashes only.
        TSqlStmt rows(system->Impl()->Conn, QStringLiteral("SELECT * FROM brv_db_links"));
        int hashes = 0;
        while (rows.Step()) {
            for (int c = 0; c < sqlite3_column_count(rows.Handle()); ++c) {
                const QString cell = rows.Text(c).toUpper();
                QVERIFY(!cell.contains("TIGER") && !cell.contains("HUBSECRET"));
                hashes += cell.startsWith("PBKDF2-SHA256$") ? 1 : 0;
            }
        }
        QCOMPARE(hashes, 2);
        // A query through a link, or through a synonym over one, is refused.
        QCOMPARE(FirstError(*s, {"select * from t@remote.example.com"}), QString("ORA-02019"));
        QCOMPARE(FirstError(*s, {"select * from remote_t"}), QString("ORA-02019"));
        QCOMPARE(FirstError(*s, {"select * from bare_t"}), QString("ORA-02019"));
        QCOMPARE(FirstError(*s, {"drop database link remote.example.com"}), QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_db_links"), QString("0"));
    }

    void database_link_statements_fail_as_in_oracle_data()
    {
        QTest::addColumn<bool>("asSystem");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("duplicate") << true << "create public database link pub_link using 'again'" << "ORA-02011";
        QTest::newRow("no privilege") << false << "create database link l2 using 'x'" << "ORA-01031";
        QTest::newRow("public, no privilege") << false << "create public database link l2 using 'x'"
                                              << "ORA-01031";
        QTest::newRow("or replace") << true << "create or replace database link l2 using 'x'" << "ORA-00901";
        QTest::newRow("drop unknown") << true << "drop database link nosuch" << "ORA-02024";
        QTest::newRow("drop public one as private") << true << "drop database link pub_link" << "ORA-02024";
        QTest::newRow("drop public, no privilege") << false << "drop public database link pub_link"
                                                   << "ORA-01031";
    }
    void database_link_statements_fail_as_in_oracle()
    {
        QFETCH(bool, asSystem);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create public database link pub_link using 'pubhost'"}), QString());
        auto demo = DemoSession(db);
        QCOMPARE(FirstError(asSystem ? *system : *demo, {statement}), error);
        QCOMPARE(QueryText(*system, "select db_link from dba_db_links"), QString("PUB_LINK"));
    }

    // A sequence made without MAXVALUE reads Oracle's default exactly, digit for digit.
    void sequence_default_max_value_is_exact()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create sequence plain_seq"}), QString());
        QCOMPARE(QueryText(*s, "select to_char(max_value), min_value, increment_by from user_sequences "
                               "where sequence_name = 'PLAIN_SEQ'"),
                 QString("9999999999999999999999999999|1|1"));
        QCOMPARE(QueryText(*s, "select max_value - 9999999999999999999999999998 from user_sequences "
                               "where sequence_name = 'PLAIN_SEQ'"),
                 QString("1"));
    }
};

BRENVO_TEST(tst_OperatorsDbLinks)
#include "tst_OperatorsDbLinks.moc"
