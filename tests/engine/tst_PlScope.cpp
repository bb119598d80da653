#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

// An order package in the style of application code: a header with a constant, an exception
// and two procedures; a body with a private helper, a cursor, an unused local and a variable
// only ever assigned.
const char *const kOrdersSpec =
    "create or replace package orders_api as\n"
    "  c_max_lines constant pls_integer := 100;\n"
    "  e_closed exception;\n"
    "  procedure add_line(p_order_id in number, p_amount in number);\n"
    "  function order_total(p_order_id number) return number;\n"
    "end orders_api;";
const char *const kOrdersBody =
    "create or replace package body orders_api as\n"
    "  cursor c_lines(p_id number) is select amount from order_lines where order_id = p_id;\n"
    "  procedure check_open(p_order_id number) is\n"
    "    l_status varchar2(10 char);\n"
    "  begin\n"
    "    select status into l_status from orders where id = p_order_id;\n"
    "    if l_status = 'CLOSED' then\n"
    "      raise e_closed;\n"
    "    end if;\n"
    "  end check_open;\n"
    "  procedure add_line(p_order_id in number, p_amount in number) is\n"
    "    l_unused date;\n"
    "    l_count pls_integer := 0;\n"
    "  begin\n"
    "    check_open(p_order_id);\n"
    "    insert into order_lines(order_id, amount) values (p_order_id, p_amount);\n"
    "    l_count := sql%rowcount;\n"
    "    commit;\n"
    "  end add_line;\n"
    "  function order_total(p_order_id number) return number is\n"
    "    l_total number := 0;\n"
    "  begin\n"
    "    for r in c_lines(p_order_id) loop\n"
    "      l_total := l_total + r.amount;\n"
    "    end loop;\n"
    "    return l_total;\n"
    "  end order_total;\n"
    "end orders_api;";

const char *const kBump =
    "create or replace procedure bump(p_n in out number, p_by number default 1) is\n"
    "  l_old number;\n"
    "begin\n"
    "  l_old := p_n;\n"
    "  p_n := l_old + p_by;\n"
    "end bump;";

// The usage tree of one unit as tools draw it: one line a usage, indented by depth.
const char *const kTree =
    "select lpad(' ', 2 * (level - 1)) || name || ' ' || type || ' ' || usage || ' ' || line || ':' || col "
    "from user_identifiers where object_name = :1 and object_type = :2 "
    "start with usage_context_id = 0 "
    "connect by prior usage_id = usage_context_id and prior object_name = object_name "
    "and prior object_type = object_type order siblings by usage_id";

} // namespace

// PL/Scope: PLSCOPE_SETTINGS in the session and per unit, the identifiers and SQL statements the
// compiler records, and the queries tools run over them.
class tst_PlScope : public QObject {
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSession;

    void Run(const QString &sql) { QCOMPARE(FirstError(*FSession, {sql}), QString()); }
    QString Query(const QString &sql, const QVariantList &binds = {}) { return QueryText(*FSession, sql, binds); }

    void CreateOrders()
    {
        Run(QStringLiteral("create table orders(id number primary key, status varchar2(10))"));
        Run(QStringLiteral("create table order_lines(order_id number, amount number)"));
        Run(QString::fromLatin1(kOrdersSpec));
        Run(QString::fromLatin1(kOrdersBody));
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSession = DemoSession(FDb);
    }
    void cleanup()
    {
        FSession.reset();
        FDb.reset();
    }

    void session_setting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");  // V$PARAMETER's value, or the error
        QTest::newRow("identifiers") << "IDENTIFIERS:ALL" << "IDENTIFIERS:ALL";
        QTest::newRow("case and blanks") << "identifiers : public" << "IDENTIFIERS:PUBLIC";
        QTest::newRow("with statements") << "IDENTIFIERS:SQL, STATEMENTS:ALL" << "IDENTIFIERS:SQL, STATEMENTS:ALL";
        QTest::newRow("statements alone") << "STATEMENTS:ALL" << "IDENTIFIERS:NONE, STATEMENTS:ALL";
        QTest::newRow("none") << "IDENTIFIERS:NONE" << "IDENTIFIERS:NONE";
        QTest::newRow("unknown level") << "IDENTIFIERS:SOME" << "ORA-02097";
        QTest::newRow("unknown item") << "NAMES:ALL" << "ORA-02097";
        QTest::newRow("no level") << "IDENTIFIERS" << "ORA-02097";
    }
    void session_setting()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // V$PARAMETER is read by a user with the catalogue role
        FSession = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        const QString error = FirstError(*FSession, {QStringLiteral("alter session set plscope_settings = '%1'").arg(value)});
        if (expected.startsWith(QLatin1String("ORA-"))) {
            QCOMPARE(error, expected);
            expected = QStringLiteral("IDENTIFIERS:NONE");  // the setting is unchanged
        } else {
            QCOMPARE(error, QString());
        }
        QCOMPARE(Query(QStringLiteral("select value from v$parameter where name = 'plscope_settings'")), expected);
    }

    // The usage tree of a procedure: declarations under the definition, a reference under the
    // assignment it feeds, the datatype under what it types.
    void usage_tree()
    {
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL'"));
        Run(QString::fromLatin1(kBump));
        QCOMPARE(Query(QString::fromLatin1(kTree), {QStringLiteral("BUMP"), QStringLiteral("PROCEDURE")}),
                 QStringLiteral("BUMP PROCEDURE DECLARATION 1:11\n"
                                "  BUMP PROCEDURE DEFINITION 1:11\n"
                                "    P_N FORMAL IN OUT DECLARATION 1:16\n"
                                "      NUMBER NUMBER DATATYPE REFERENCE 1:27\n"
                                "    P_BY FORMAL IN DECLARATION 1:35\n"
                                "      NUMBER NUMBER DATATYPE REFERENCE 1:40\n"
                                "    L_OLD VARIABLE DECLARATION 2:3\n"
                                "      NUMBER NUMBER DATATYPE REFERENCE 2:9\n"
                                "    L_OLD VARIABLE ASSIGNMENT 4:3\n"
                                "      P_N FORMAL IN OUT REFERENCE 4:12\n"
                                "    P_N FORMAL IN OUT ASSIGNMENT 5:3\n"
                                "      L_OLD VARIABLE REFERENCE 5:10\n"
                                "      P_BY FORMAL IN REFERENCE 5:18"));
        // one signature per identifier, shared by its declaration and its uses
        QCOMPARE(Query(QStringLiteral("select name, count(distinct signature), count(*) from user_identifiers where object_name = "
                                      "'BUMP' and type <> 'NUMBER DATATYPE' group by name order by name")),
                 QStringLiteral("BUMP|1|2\nL_OLD|1|3\nP_BY|1|2\nP_N|1|3"));
    }

    // Queries that code-quality tools run over a package.
    void tool_queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("variables declared but never referenced")
            << "select d.name, d.line from user_identifiers d where d.object_name = 'ORDERS_API' and d.usage = 'DECLARATION' "
               "and d.type in ('VARIABLE', 'CONSTANT') and not exists (select 1 from user_identifiers r where r.signature = "
               "d.signature and r.usage = 'REFERENCE') order by d.object_type, d.line"
            << "C_MAX_LINES|2\nL_UNUSED|12\nL_COUNT|13";
        QTest::newRow("assigned but never read")
            << "select distinct a.name from user_identifiers a where a.object_name = 'ORDERS_API' and a.usage = 'ASSIGNMENT' and a.type = 'VARIABLE' "
               "and not exists (select 1 from user_identifiers r where r.signature = a.signature and r.usage = 'REFERENCE')"
            << "L_COUNT";
        QTest::newRow("who calls the private helper")
            << "select c.line, p.name from user_identifiers c join user_identifiers p on p.object_name = c.object_name and "
               "p.object_type = c.object_type and p.usage_id = c.usage_context_id where c.name = 'CHECK_OPEN' and "
               "c.usage = 'CALL'"
            << "15|ADD_LINE";
        QTest::newRow("header declaration and body definition share a signature")
            << "select object_type, usage from user_identifiers where signature = (select signature from user_identifiers "
               "where name = 'ADD_LINE' and usage = 'DECLARATION' and object_type = 'PACKAGE') order by usage_id"
            << "PACKAGE|DECLARATION\nPACKAGE BODY|DEFINITION";
        QTest::newRow("exception raised")
            << "select object_type, usage, line from user_identifiers where name = 'E_CLOSED' order by object_type"
            << "PACKAGE|DECLARATION|3\nPACKAGE BODY|REFERENCE|8";
        QTest::newRow("cursor, its parameter and the loop record")
            << "select name, type, usage from user_identifiers where object_type = 'PACKAGE BODY' and name in ('C_LINES', "
               "'P_ID', 'R') order by usage_id"
            << "C_LINES|CURSOR|DECLARATION\nP_ID|FORMAL IN|DECLARATION\nP_ID|FORMAL IN|REFERENCE\nC_LINES|CURSOR|REFERENCE\n"
               "R|ITERATOR|DECLARATION\nR|ITERATOR|REFERENCE";
        QTest::newRow("datatype details")
            << "select name, type, length, char_used, character_set from user_identifiers where usage_context_id = (select "
               "usage_id from user_identifiers where name = 'L_STATUS' and usage = 'DECLARATION')"
            << "VARCHAR2|CHARACTER DATATYPE|10|C|CHAR_CS";
        QTest::newRow("tables and columns of static SQL")
            << "select distinct name, type from user_identifiers where object_type = 'PACKAGE BODY' and type in ('TABLE', "
               "'COLUMN') order by type, name"
            << "AMOUNT|COLUMN\nID|COLUMN\nORDER_ID|COLUMN\nSTATUS|COLUMN\nORDERS|TABLE\nORDER_LINES|TABLE";
    }
    void tool_queries()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL'"));
        CreateOrders();
        QCOMPARE(Query(query), expected);
    }

    // The SQL statements of a unit with STATEMENTS:ALL: kind, place, normalized text, flags, and
    // the identifiers inside them.
    void statements()
    {
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL, STATEMENTS:ALL'"));
        CreateOrders();
        QCOMPARE(Query(QStringLiteral("select type, line, col, has_into_bulk, has_in_binds, text from user_statements where "
                                      "object_name = 'ORDERS_API' order by usage_id")),
                 QStringLiteral("SELECT|2|34|NO|YES|SELECT AMOUNT FROM ORDER_LINES WHERE ORDER_ID = :B1\n"
                                "SELECT|6|5|NO|YES|SELECT STATUS FROM ORDERS WHERE ID = :B1\n"
                                "INSERT|16|5|NO|YES|INSERT INTO ORDER_LINES(ORDER_ID, AMOUNT) VALUES (:B2 , :B1 )\n"
                                "COMMIT|18|5|NO|NO|"));
        // the same statement text has the same SQL_ID; statements without text have none
        QCOMPARE(Query(QStringLiteral("select count(distinct sql_id), count(sql_id), count(*) from user_statements")),
                 QStringLiteral("3|3|4"));
        // the INTO target is assigned inside the SELECT; the parameter is read inside it
        QCOMPARE(Query(QStringLiteral("select i.name, i.usage from user_identifiers i join user_statements s on s.object_name = "
                                      "i.object_name and s.object_type = i.object_type and s.usage_id = i.usage_context_id "
                                      "where s.line = 6 and i.type not in ('TABLE', 'COLUMN') order by i.usage_id")),
                 QStringLiteral("P_ORDER_ID|REFERENCE\nL_STATUS|ASSIGNMENT"));
    }

    // Units of other kinds and statements of other kinds: each row a fixture and a query over
    // what it recorded.
    void other_units_data()
    {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("explicit cursor, dynamic SQL and a label")
            << QStringList{QStringLiteral("create table t(id number, name varchar2(30))"),
                           QStringLiteral("create or replace procedure copy_names(p_table varchar2) is\n"
                                          "  cursor c is select id, name from t for update;\n"
                                          "  type t_ids is table of t.id%type;\n"
                                          "  l_ids t_ids;\n"
                                          "  l_n pls_integer;\n"
                                          "begin\n"
                                          "  <<outer>>\n"
                                          "  for i in 1 .. 2 loop\n"
                                          "    open c;\n"
                                          "    fetch c bulk collect into l_ids;\n"
                                          "    close c;\n"
                                          "    execute immediate 'select count(*) from ' || p_table into l_n;\n"
                                          "    exit outer when l_n > i;\n"
                                          "  end loop outer;\n"
                                          "  update t set name = upper(name) where id = l_ids(1) returning count(*) into l_n;\n"
                                          "end;")}
            << "select type || ':' || line || ':' || has_for_update || has_into_bulk || has_into_returning from user_statements "
               "order by usage_id"
            << "SELECT:2:YESNONO\nOPEN:9:NONONO\nFETCH:10:NOYESNO\nCLOSE:11:NONONO\nEXECUTE IMMEDIATE:12:NONONO\n"
               "UPDATE:15:NONOYES";
        QTest::newRow("identifiers of the cursor loop, label and collection")
            << QStringList{QStringLiteral("create table t(id number, name varchar2(30))"),
                           QStringLiteral("create or replace procedure ids(p_from number) is\n"
                                          "  type t_ids is table of t.id%type index by pls_integer;\n"
                                          "  l_ids t_ids;\n"
                                          "begin\n"
                                          "  <<scan>>\n"
                                          "  for i in p_from .. 3 loop\n"
                                          "    l_ids(i) := i;\n"
                                          "    exit scan when i > 2;\n"
                                          "  end loop;\n"
                                          "end;")}
            << "select name || ' ' || type || ' ' || usage from user_identifiers where object_name = 'IDS' and usage_id > 2 "
               "order by usage_id"
            << "P_FROM FORMAL IN DECLARATION\nNUMBER NUMBER DATATYPE REFERENCE\nT_IDS ASSOCIATIVE ARRAY DECLARATION\n"
               "T TABLE REFERENCE\nID COLUMN REFERENCE\nPLS_INTEGER SUBTYPE REFERENCE\nL_IDS VARIABLE DECLARATION\n"
               "T_IDS ASSOCIATIVE ARRAY REFERENCE\nSCAN LABEL DECLARATION\nP_FROM FORMAL IN REFERENCE\n"
               "I ITERATOR DECLARATION\nL_IDS VARIABLE ASSIGNMENT\nI ITERATOR REFERENCE\nI ITERATOR REFERENCE\n"
               "SCAN LABEL REFERENCE\nI ITERATOR REFERENCE";
        QTest::newRow("a trigger")
            << QStringList{QStringLiteral("create table t(id number, name varchar2(30))"),
                           QStringLiteral("create or replace trigger t_bi before insert on t for each row\n"
                                          "declare\n"
                                          "  l_name varchar2(30);\n"
                                          "begin\n"
                                          "  l_name := upper(:new.name);\n"
                                          "  :new.name := l_name;\n"
                                          "end;")}
            << "select name || ' ' || type || ' ' || usage || ' ' || line from user_identifiers where object_type = 'TRIGGER' "
               "order by usage_id"
            << "T_BI TRIGGER DECLARATION 1\nT_BI TRIGGER DEFINITION 1\nL_NAME VARIABLE DECLARATION 3\n"
               "VARCHAR2 CHARACTER DATATYPE REFERENCE 3\nL_NAME VARIABLE ASSIGNMENT 5\nL_NAME VARIABLE REFERENCE 6";
        QTest::newRow("a unit that does not compile records nothing")
            << QStringList{QStringLiteral("create or replace procedure broken is begin x := 1; end;")}
            << "select count(*) from user_identifiers"
            << "0";
    }
    void other_units()
    {
        QFETCH(QStringList, fixture);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL, STATEMENTS:ALL'"));
        RunAll(*FSession, fixture);  // a unit with errors is created all the same
        QCOMPARE(Query(query), expected);
    }

    // The unit keeps the setting it compiled with; ALTER ... COMPILE changes it or REUSE
    // SETTINGS keeps it; recompiling replaces the rows; DROP takes them away.
    void unit_settings_and_lifetime()
    {
        const QString settings = QStringLiteral("select plscope_settings from user_plsql_object_settings where name = 'BUMP'");
        const QString count = QStringLiteral("select count(*) from user_identifiers where object_name = 'BUMP'");
        Run(QString::fromLatin1(kBump));
        QCOMPARE(Query(settings), QStringLiteral("IDENTIFIERS:NONE"));
        QCOMPARE(Query(count), QStringLiteral("0"));
        Run(QStringLiteral("alter procedure bump compile plscope_settings = 'identifiers:all'"));
        QCOMPARE(Query(settings), QStringLiteral("IDENTIFIERS:ALL"));
        QCOMPARE(Query(count), QStringLiteral("13"));
        Run(QStringLiteral("alter procedure bump compile reuse settings"));
        QCOMPARE(Query(settings), QStringLiteral("IDENTIFIERS:ALL"));
        QCOMPARE(Query(count), QStringLiteral("13"));
        // without REUSE SETTINGS the session's setting applies
        Run(QStringLiteral("alter procedure bump compile"));
        QCOMPARE(Query(settings), QStringLiteral("IDENTIFIERS:NONE"));
        QCOMPARE(Query(count), QStringLiteral("0"));
        QCOMPARE(FirstError(*FSession, {QStringLiteral("alter procedure bump compile plscope_settings = 'identifiers:most'")}),
                 QStringLiteral("ORA-02097"));
        // the inquiry directive answers the unit's setting
        Run(QStringLiteral("create or replace function scope_of return varchar2 is begin return $$plscope_settings; end;"));
        QCOMPARE(Query(QStringLiteral("select scope_of from dual")), QStringLiteral("IDENTIFIERS:NONE"));
        Run(QStringLiteral("alter function scope_of compile plscope_settings = 'statements:all'"));
        QCOMPARE(Query(QStringLiteral("select scope_of from dual")), QStringLiteral("IDENTIFIERS:NONE, STATEMENTS:ALL"));
        Run(QStringLiteral("drop function scope_of"));
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL'"));
        Run(QString::fromLatin1(kBump));
        QCOMPARE(Query(count), QStringLiteral("13"));
        Run(QStringLiteral("drop procedure bump"));
        QCOMPARE(Query(QStringLiteral("select count(*) from user_identifiers")), QStringLiteral("0"));
        QCOMPARE(Query(QStringLiteral("select count(*) from user_plsql_object_settings")), QStringLiteral("0"));
    }

    // What each level collects of the package.
    void levels_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");  // distinct identifier types, then statement count
        QTest::newRow("none") << "IDENTIFIERS:NONE" << "|0";
        QTest::newRow("statements only") << "STATEMENTS:ALL" << "|4";
        QTest::newRow("public") << "IDENTIFIERS:PUBLIC"
                                << "CONSTANT,EXCEPTION,FUNCTION,PACKAGE,PROCEDURE|0";
        QTest::newRow("sql") << "IDENTIFIERS:SQL" << "COLUMN,TABLE|0";
    }
    void levels()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        Run(QStringLiteral("alter session set plscope_settings = '%1'").arg(setting));
        CreateOrders();
        const QString types = Query(QStringLiteral("select listagg(type, ',') within group (order by type) from (select distinct "
                                                   "type from user_identifiers)"));
        QCOMPARE(types + QLatin1Char('|') + Query(QStringLiteral("select count(*) from user_statements")), expected);
    }

    // A unit of another schema object calling the package: its call shares the signature of
    // the package's declaration, and the ALL_ view shows both.
    void calls_across_units()
    {
        Run(QStringLiteral("alter session set plscope_settings = 'IDENTIFIERS:ALL'"));
        CreateOrders();
        Run(QStringLiteral("create or replace procedure add_two(p_order number) is\n"
                           "begin\n"
                           "  orders_api.add_line(p_order, 1);\n"
                           "  orders_api.add_line(p_order, orders_api.order_total(p_order));\n"
                           "end;"));
        QCOMPARE(Query(QStringLiteral("select a.object_type, a.usage, a.line from all_identifiers a where a.owner = user and "
                                      "a.signature = (select signature from user_identifiers where name = 'ADD_LINE' and usage = "
                                      "'DECLARATION') order by a.object_type, a.line")),
                 QStringLiteral("PACKAGE|DECLARATION|4\nPACKAGE BODY|DEFINITION|11\nPROCEDURE|CALL|3\nPROCEDURE|CALL|4"));
        // a packaged call lies in the reference to its package; the nested call in the outer one
        QCOMPARE(Query(QString::fromLatin1(kTree), {QStringLiteral("ADD_TWO"), QStringLiteral("PROCEDURE")}),
                 QStringLiteral("ADD_TWO PROCEDURE DECLARATION 1:11\n"
                                "  ADD_TWO PROCEDURE DEFINITION 1:11\n"
                                "    P_ORDER FORMAL IN DECLARATION 1:19\n"
                                "      NUMBER NUMBER DATATYPE REFERENCE 1:27\n"
                                "    ORDERS_API PACKAGE REFERENCE 3:3\n"
                                "      ADD_LINE PROCEDURE CALL 3:14\n"
                                "        P_ORDER FORMAL IN REFERENCE 3:23\n"
                                "    ORDERS_API PACKAGE REFERENCE 4:3\n"
                                "      ADD_LINE PROCEDURE CALL 4:14\n"
                                "        P_ORDER FORMAL IN REFERENCE 4:23\n"
                                "        ORDERS_API PACKAGE REFERENCE 4:32\n"
                                "          ORDER_TOTAL FUNCTION CALL 4:43\n"
                                "            P_ORDER FORMAL IN REFERENCE 4:55"));
    }
};

BRENVO_TEST(tst_PlScope)
#include "tst_PlScope.moc"
