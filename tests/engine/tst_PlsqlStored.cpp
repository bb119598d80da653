#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QTest>

using namespace engine;

namespace {

// Runs a CREATE of a unit; returns the ORA code (0 on success).
int StoredCreate(TSession &session, const QString &sql)
{
    try {
        session.Execute(sql);
    } catch (const EEngineError &e) {
        return e.Code();
    }
    return 0;
}

}  // namespace

// Stored procedures, functions and packages: creation, errors, calls, state, invalidation.
class tst_PlsqlStored : public QObject {
    Q_OBJECT
private slots:
    // Source lines as written, status and no errors for a good unit.
    void createStoresSource()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace editionable procedure hello(p_name varchar2 default 'world') is\n"
                                                       "begin\n  dbms_output.put_line('hello ' || p_name);\nend;\n/")),
                 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, text from user_source where name = 'HELLO' order by line")),
                 QStringLiteral("1|procedure hello(p_name varchar2 default 'world') is\n\n2|begin\n\n"
                                "3|  dbms_output.put_line('hello ' || p_name);\n\n4|end;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select object_type, status from user_objects where object_name = 'HELLO'")),
                 QStringLiteral("PROCEDURE|VALID"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_errors")), QStringLiteral("0"));
        // a second CREATE without OR REPLACE is refused
        QCOMPARE(StoredCreate(*session, QStringLiteral("create procedure hello is begin null; end;")), 955);
        session->Execute(QStringLiteral("begin dbms_output.enable(null); hello; hello('you'); hello(p_name => 'named'); end;"));
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("hello world|hello you|hello named"));
        session->Execute(QStringLiteral("drop procedure hello"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_source where name = 'HELLO'")),
                 QStringLiteral("0"));
        QCOMPARE(StoredCreate(*session, QStringLiteral("drop procedure hello")), 4043);
    }

    // A unit with several mistakes: stored INVALID, ORA-24344, each error with line and position.
    void compileErrors()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        const int code = StoredCreate(*session, QStringLiteral(
            "create or replace procedure broken is\n"
            "  n number;\n"
            "begin\n"
            "  n := undefined_one;\n"
            "  select dname into n from no_such_table;\n"
            "  n := also_missing + 1;\n"
            "end;"));
        QCOMPARE(code, 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'BROKEN'")),
                 QStringLiteral("INVALID"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select line, position, text, attribute from user_errors where name = 'BROKEN' order by sequence")),
                 QStringLiteral("4|8|PLS-00201: identifier 'UNDEFINED_ONE' must be declared|ERROR\n"
                                "4|3|PL/SQL: Statement ignored|ERROR\n"
                                "5|28|PL/SQL: ORA-00942: table or view does not exist|ERROR\n"
                                "5|3|PL/SQL: SQL Statement ignored|ERROR\n"
                                "6|8|PLS-00201: identifier 'ALSO_MISSING' must be declared|ERROR\n"
                                "6|3|PL/SQL: Statement ignored|ERROR"));
        // a syntax error is stored too
        QCOMPARE(StoredCreate(*session, QStringLiteral("create function f_syntax return number is\nbegin\n  return 1 +;\nend;")), 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, position from user_errors where name = 'F_SYNTAX'")),
                 QStringLiteral("3|13"));
        // calling an invalid unit that still does not compile
        int offset = 0;
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("begin broken; end;")}, &offset, &message), 6550);
        QVERIFY2(message.contains(QStringLiteral("PLS-00905: object DEMO.BROKEN is invalid")), qPrintable(message));
        // fixed by CREATE OR REPLACE
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace procedure broken is begin null; end;")), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from all_errors where name = 'BROKEN'")),
                 QStringLiteral("0"));
    }

    // Packages: spec and body, overloads, constants, variables kept per session, the
    // initialisation section once, exceptions, OUT and IN OUT, named notation and defaults.
    void packages()
    {
        auto db = TDatabase::OpenMemory();
        auto session = enginetest::DemoSession(db);
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create or replace package counter is\n"
                     "  c_step constant pls_integer := 10;\n"
                     "  total number := 0;\n"
                     "  inits number := 0;\n"
                     "  too_big exception;\n"
                     "  procedure bump(n number default 1);\n"
                     "  function describe(n number) return varchar2;\n"
                     "  function describe(s varchar2) return varchar2;\n"
                     "  procedure split(whole in number, half out number, rest in out number);\n"
                     "end counter;")),
                 0);
        // the body does not exist yet: calls fail at run time
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create or replace package body counter is\n"
                     "  procedure bump(n number default 1) is\n"
                     "  begin\n"
                     "    if n > 100 then raise too_big; end if;\n"
                     "    total := total + n * c_step;\n"
                     "  end;\n"
                     "  function describe(n number) return varchar2 is begin return 'number ' || n; end;\n"
                     "  function describe(s varchar2) return varchar2 is begin return 'text ' || s; end;\n"
                     "  procedure split(whole in number, half out number, rest in out number) is\n"
                     "  begin\n"
                     "    half := trunc(whole / 2);\n"
                     "    rest := rest + whole - 2 * half;\n"
                     "  end;\n"
                     "begin\n"
                     "  inits := inits + 1;\n"
                     "end counter;")),
                 0);
        session->Execute(QStringLiteral(
            "declare\n  h number;\n  r number := 100;\nbegin\n  dbms_output.enable(null);\n"
            "  counter.bump; counter.bump(2); counter.bump(n => 3);\n"
            "  dbms_output.put_line(counter.total || ' ' || counter.inits || ' ' || counter.c_step);\n"
            "  dbms_output.put_line(counter.describe(5) || ', ' || counter.describe('five'));\n"
            "  counter.split(7, h, r);\n"
            "  dbms_output.put_line(h || ' ' || r);\n"
            "  counter.total := 1;\n"
            "  begin counter.bump(1000); exception when counter.too_big then dbms_output.put_line('too big'); end;\n"
            "end;"));
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("60 1 10|number 5, text five|3 101|too big"));
        // state persists in the session; the initialisation ran once
        session->Execute(QStringLiteral("begin counter.bump; dbms_output.put_line(counter.total || ' ' || counter.inits); end;"));
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("11 1"));
        // another session has its own state
        auto other = enginetest::DemoSession(db);
        other->Execute(QStringLiteral("begin dbms_output.enable(null); counter.bump; dbms_output.put_line(counter.total); end;"));
        QCOMPARE(enginetest::TakeOutput(*other), QStringLiteral("10"));
        // an unhandled package exception carries the backtrace into the package
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("begin\n  counter.bump(500);\nend;")}, nullptr, &message), 6510);
        QVERIFY2(message.contains(QStringLiteral("ORA-06512: at \"DEMO.COUNTER\", line 4")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("ORA-06512: at line 2")), qPrintable(message));
        // dictionary views of the package
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select procedure_name, overload from user_procedures where object_name = 'COUNTER' "
                     "and procedure_name is not null order by subprogram_id")),
                 QStringLiteral("BUMP|\nDESCRIBE|1\nDESCRIBE|2\nSPLIT|"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select argument_name, position, in_out, data_type, defaulted from all_arguments where package_name = 'COUNTER' "
                     "and object_name = 'SPLIT' order by position")),
                 QStringLiteral("WHOLE|1|IN|NUMBER|N\nHALF|2|OUT|NUMBER|N\nREST|3|IN/OUT|NUMBER|N"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select object_type, status from user_objects where object_name = 'COUNTER' order by object_type")),
                 QStringLiteral("PACKAGE|VALID\nPACKAGE BODY|VALID"));
    }

    // Functions called from SQL, in the select list and in WHERE; NO_DATA_FOUND gives NULL.
    void functionsFromSql()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create function yearly(p_sal number, p_months number := 12) return number is\n"
                     "begin\n  return p_sal * p_months;\nend;")),
                 0);
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create package emp_api is function name_of(p_empno number) return varchar2; end;")),
                 0);
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create package body emp_api is\n"
                     "  function name_of(p_empno number) return varchar2 is\n    v varchar2(30);\n  begin\n"
                     "    select ename into v from emp where empno = p_empno;\n    return v;\n  end;\nend;")),
                 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select yearly(100), yearly(100, 6) from dual")),
                 QStringLiteral("1200|600"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select ename from emp where emp_api.name_of(empno) = 'AUER'")),
                 QStringLiteral("AUER"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select nvl(emp_api.name_of(1), 'none') from dual")),
                 QStringLiteral("none"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select count(*) from emp where yearly(sal) > 40000")),
                 QStringLiteral("4"));
    }

    // Comments before CREATE and between its words are not part of the stored source, and a
    // function without arguments is called from SQL with or without parentheses.
    void commentsBeforeCreateAndCallsWithoutParentheses()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(StoredCreate(*session, QStringLiteral("-- the answer\n/* twice */ create /* a */ or replace -- b\n"
                                                       "function answer return number is\nbegin\n  return 42;\nend;")),
                 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'ANSWER'")),
                 QStringLiteral("VALID"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select text from user_source where name = 'ANSWER' and line = 1")),
                 QStringLiteral("function answer return number is\n"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select answer, answer(), demo.answer + 1 from dual")),
                 QStringLiteral("42|42|43"));
        // a column of the same name wins over the function, as in Oracle
        session->Execute(QStringLiteral("create table answers (answer number)"));
        session->Execute(QStringLiteral("insert into answers values (7)"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select answer from answers")), QStringLiteral("7"));
        try {
            session->Execute(QStringLiteral("select no_such_name from dual"));
            QFAIL("an unknown name was accepted");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 904);
        }
    }

    // Dropping or changing a table makes the units using it INVALID; they compile again on use,
    // or with ALTER .. COMPILE.
    void invalidationAndRecompile()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table audit_log (msg varchar2(100))"));
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create procedure log_it(p varchar2) is begin insert into audit_log (msg) values (p); end;")),
                 0);
        QCOMPARE(StoredCreate(*session, QStringLiteral("create procedure log_twice is begin log_it('a'); log_it('b'); end;")), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select name, referenced_name, referenced_type from user_dependencies where referenced_owner = 'DEMO' "
                     "and type <> 'VIEW' order by name, referenced_name")),
                 QStringLiteral("LOG_IT|AUDIT_LOG|TABLE\nLOG_TWICE|LOG_IT|PROCEDURE"));
        session->Execute(QStringLiteral("drop table audit_log purge"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select object_name, status from user_objects where object_type = 'PROCEDURE' order by 1")),
                 QStringLiteral("LOG_IT|INVALID\nLOG_TWICE|INVALID"));
        QCOMPARE(StoredCreate(*session, QStringLiteral("alter procedure log_it compile")), 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select text from user_errors where name = 'LOG_IT' and sequence = 1")),
                 QStringLiteral("PL/SQL: ORA-00942: table or view does not exist"));
        session->Execute(QStringLiteral("create table audit_log (msg varchar2(100))"));
        // the next use compiles both again
        session->Execute(QStringLiteral("begin log_twice; end;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select msg from audit_log order by msg")), QStringLiteral("a\nb"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select object_name, status from user_objects where object_type = 'PROCEDURE' order by 1")),
                 QStringLiteral("LOG_IT|VALID\nLOG_TWICE|VALID"));
        // ALTER .. COMPILE DEBUG of a valid unit
        session->Execute(QStringLiteral("alter procedure log_it compile debug"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'LOG_IT'")),
                 QStringLiteral("VALID"));
    }

    // Every form of static SQL records the tables and views it reads: dropping or changing one
    // makes the unit INVALID at once, the next call compiles it again and fails with the
    // compile error, and once the name is back the call compiles and runs.
    void staticSqlDependencies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("restore");
        const QString noName = QStringLiteral("create or replace view dep_v as select id from dep_t");
        const QStringList withName = {QStringLiteral("create or replace view dep_v as select id, name from dep_t")};
        // a view created again after a unit failed for want of it: compiled by hand
        const QStringList viewBack = {withName[0], QStringLiteral("alter procedure dep_p compile")};
        const QString dropName = QStringLiteral("alter table dep_t drop column name");
        const QStringList addName = {QStringLiteral("alter table dep_t add name varchar2(10)")};
        const QString noColumn = QStringLiteral("PL/SQL: ORA-00904: \"NAME\": invalid identifier");
        const QString noView = QStringLiteral("PL/SQL: ORA-00942: table or view does not exist");
        QTest::newRow("select into")
            << "n number; begin select count(name) into n from dep_v; end;" << "DEP_V|VIEW" << noName << noColumn << withName;
        QTest::newRow("cursor for over a query")
            << "begin for r in (select name from dep_v) loop null; end loop; end;" << "DEP_V|VIEW" << noName << noColumn << withName;
        QTest::newRow("declared cursor")
            << "cursor c is select name from dep_t; begin for r in c loop null; end loop; end;" << "DEP_T|TABLE" << dropName
            << noColumn << addName;
        QTest::newRow("cursor with a parameter")
            << "cursor c(p number) is select id from dep_v where id = p; v number; begin open c(1); fetch c into v; close c; end;"
            << "DEP_V|VIEW" << "drop view dep_v" << noView << viewBack;
        QTest::newRow("open for a static query")
            << "rc sys_refcursor; begin open rc for select name from dep_v; close rc; end;" << "DEP_V|VIEW" << noName << noColumn
            << withName;
        QTest::newRow("update")
            << "begin update dep_t set name = name where id = 1; end;" << "DEP_T|TABLE" << dropName << noColumn << addName;
        QTest::newRow("insert select")
            << "begin insert into dep_t (id, name) select id + 10, name from dep_v where 1 = 0; end;" << "DEP_T|TABLE\nDEP_V|VIEW"
            << noName << noColumn << withName;
        QTest::newRow("subquery")
            << "n number; begin select count(*) into n from dual where 1 in (select id from dep_v); end;" << "DEP_V|VIEW"
            << "drop view dep_v" << noView << viewBack;
    }
    void staticSqlDependencies()
    {
        QFETCH(QString, body);
        QFETCH(QString, reads);
        QFETCH(QString, change);
        QFETCH(QString, error);
        QFETCH(QStringList, restore);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::FirstError(*session, {"create table dep_t (id number primary key, name varchar2(10))",
                                                   "insert into dep_t values (1, 'a')",
                                                   "create view dep_v as select id, name from dep_t"}),
                 QString());
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace procedure dep_p is ") + body), 0);
        session->Execute(QStringLiteral("begin dep_p; end;"));
        const QString status = QStringLiteral("select status from user_objects where object_name = 'DEP_P'");
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select referenced_name, referenced_type from user_dependencies "
                                                                "where name = 'DEP_P' and referenced_owner = 'DEMO' order by 1")),
                 reads);
        session->Execute(change);
        QCOMPARE(enginetest::QueryText(*session, status), QStringLiteral("INVALID"));
        QCOMPARE(enginetest::FirstError(*session, {"begin dep_p; end;"}), QStringLiteral("ORA-06550"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select text from user_errors where name = 'DEP_P' order by sequence")),
                 error + QStringLiteral("\nPL/SQL: SQL Statement ignored"));
        QCOMPARE(enginetest::FirstError(*session, restore + QStringList{QStringLiteral("begin dep_p; end;")}), QString());
        QCOMPARE(enginetest::QueryText(*session, status), QStringLiteral("VALID"));
    }

    // Standalone units that call each other compile together and stay VALID; COMPILE_SCHEMA.
    void mutualRecursion()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        // PING calls PONG, which does not exist yet
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace procedure ping(n number) is\n"
                                                       "begin if n > 0 then pong(n - 1); else dbms_output.put_line('ping'); end if; end;")),
                 24344);
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace procedure pong(n number) is\n"
                                                       "begin if n > 0 then ping(n - 1); else dbms_output.put_line('pong'); end if; end;")),
                 0);
        const QString status = QStringLiteral("select object_name, status from user_objects where object_name like 'P_NG' order by 1");
        QCOMPARE(enginetest::QueryText(*session, status), QStringLiteral("PING|VALID\nPONG|VALID"));
        session->Execute(QStringLiteral("begin dbms_output.enable(null); ping(3); ping(2); end;"));
        QCOMPARE(enginetest::TakeOutput(*session), QStringLiteral("pong|ping"));
        QCOMPARE(StoredCreate(*session, QStringLiteral("alter procedure pong compile")), 0);
        QCOMPARE(enginetest::QueryText(*session, status), QStringLiteral("PING|VALID\nPONG|VALID"));
        // a table they depend on changes: COMPILE_SCHEMA makes them valid again
        session->Execute(QStringLiteral("create table ping_log (n number)"));
        QCOMPARE(StoredCreate(*session, QStringLiteral("create or replace procedure log_ping(n number) is\n"
                                                       "begin insert into ping_log (n) values (n); ping(n); end;")),
                 0);
        session->Execute(QStringLiteral("alter table ping_log add (note varchar2(10))"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select status from user_objects where object_name = 'LOG_PING'")),
                 QStringLiteral("INVALID"));
        session->Execute(QStringLiteral("begin dbms_utility.compile_schema('DEMO', false); end;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")),
                 QStringLiteral("0"));
        session->Execute(QStringLiteral("begin dbms_utility.compile_schema('DEMO'); end;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")),
                 QStringLiteral("0"));
        QCOMPARE(StoredCreate(*session, QStringLiteral("begin dbms_utility.compile_schema('NOBODY'); end;")), 20000);
    }

    // CALL and binds of an OUT parameter from the client.
    void callStatementAndBinds()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(StoredCreate(*session, QStringLiteral(
                     "create procedure twice(p_in number, p_out out number) is begin p_out := p_in * 2; end;")),
                 0);
        auto stmt = session->Prepare(QStringLiteral("begin twice(:a, :b); end;"));
        stmt->Bind(QStringLiteral("A"), QVariant(21));
        stmt->Bind(QStringLiteral("B"), QVariant());
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("B")).Value.toLongLong(), 42LL);
        auto call = session->Prepare(QStringLiteral("call twice(5, :r)"));
        call->Bind(QStringLiteral("R"), QVariant());
        call->Execute();
        QCOMPARE(call->BindValue(QStringLiteral("R")).Value.toLongLong(), 10LL);
    }

    // A unit runs with its owner's names and privileges (definer's rights) unless it says AUTHID
    // CURRENT_USER; it compiles as its owner whoever creates or first calls it. The caller gains
    // nothing beyond its own grants outside the call.
    void ownersRights()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(enginetest::FirstError(*system, {"create user app identified by app", "create user clerk identified by clerk",
                                                  "grant create session, create table, create procedure, create type to app, clerk"}),
                 QString());
        auto app = TSession::Logon(db, QStringLiteral("app"), QStringLiteral("app"));
        QCOMPARE(enginetest::FirstError(*app, {
                     "create table secret (n number)", "insert into secret values (42)",
                     "create table notes (t varchar2(10))", "insert into notes values ('a')",
                     "create or replace function get_secret return number is n number;\n"
                     "begin select n into n from secret; return n; end;",
                     "create or replace procedure show_secret is\n"
                     "begin dbms_output.put_line('secret ' || get_secret); end;",
                     "create or replace function who return varchar2 is\n"
                     "begin return user || ',' || sys_context('userenv', 'current_user') || ','\n"
                     "  || sys_context('userenv', 'current_schema'); end;",
                     "create or replace function count_notes return number authid current_user is n number;\n"
                     "begin select count(*) into n from notes; return n; end;",
                     "create or replace type num_list as table of number",
                     "create or replace function secrets(n number) return num_list pipelined is\n"
                     "begin for i in 1 .. n loop pipe row (get_secret + i); end loop; return; end;",
                     "grant execute on num_list to clerk", "grant execute on secrets to clerk",
                     "grant execute on get_secret to clerk", "grant execute on show_secret to clerk",
                     "grant execute on who to clerk", "grant execute on count_notes to clerk", "commit"}),
                 QString());
        // created by another user: the names resolve in the owner's schema
        QCOMPARE(enginetest::FirstError(*system, {"create or replace procedure app.bump is begin update secret set n = n + 1; end;"}),
                 QString());
        QCOMPARE(enginetest::QueryText(*system, "select status from dba_objects where owner = 'APP' and object_name = 'BUMP'"),
                 QStringLiteral("VALID"));
        auto clerk = TSession::Logon(db, QStringLiteral("clerk"), QStringLiteral("clerk"));
        QCOMPARE(enginetest::FirstError(*clerk, {"create table notes (t varchar2(10))", "insert into notes values ('x')",
                                                 "insert into notes values ('y')"}),
                 QString());
        QCOMPARE(enginetest::BlockOutput(*clerk, "begin app.show_secret; end;"), QStringLiteral("secret 42"));
        QCOMPARE(enginetest::QueryText(*clerk, "select app.get_secret from dual"), QStringLiteral("42"));
        QCOMPARE(enginetest::QueryText(*clerk, "select app.who from dual"), QStringLiteral("CLERK,APP,APP"));
        QCOMPARE(enginetest::QueryText(*clerk, "select app.count_notes, (select count(*) from notes) from dual"),
                 QStringLiteral("2|2"));
        QCOMPARE(enginetest::QueryText(*app, "select count_notes from dual"), QStringLiteral("1"));
        // a pipelined definer's-rights function runs as its owner between its rows, and the
        // loop that reads it as the caller
        QCOMPARE(enginetest::BlockOutput(*clerk, "declare n number; begin\n"
                                                 "for r in (select column_value v from table(app.secrets(3))) loop\n"
                                                 "  begin select n into n from app.secret;\n"
                                                 "  exception when others then dbms_output.put_line(r.v || ' ' || sqlcode || ' ' || user); end;\n"
                                                 "end loop; end;"),
                 QStringLiteral("43 -942 CLERK|44 -942 CLERK|45 -942 CLERK"));
        // outside the call the caller is itself again
        QCOMPARE(enginetest::FirstError(*clerk, {"select n from app.secret"}), QStringLiteral("ORA-00942"));
        QCOMPARE(enginetest::FirstError(*clerk, {"alter session set current_schema = app", "select n from secret"}),
                 QStringLiteral("ORA-00942"));
        QCOMPARE(enginetest::QueryText(*clerk, "select user, sys_context('userenv', 'current_user') from dual"),
                 QStringLiteral("CLERK|CLERK"));
    }
};

BRENVO_TEST(tst_PlsqlStored)
#include "tst_PlsqlStored.moc"
