#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// What public PL/SQL libraries (a JSON library on object types, a logging library, a unit-testing
// framework) meet when their own test suites run: binary doubles beyond NUMBER's range, package
// defaults, recompilation of what a change made invalid, overloads chosen by their types, and the
// built-ins and packages such code calls. Each row sets up what it needs and runs a block; its
// expected value is the block's server output, or the first ORA error, or a compile error's text.
class tst_PlsqlLibrarySuites : public QObject {
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSession;

    static void AddColumns()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
    }
    void Run()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QString message;
        const int code = RunAll(*FSession, setup, nullptr, &message);
        QVERIFY2(code == 0, qPrintable(message));
        if (expected.startsWith(QLatin1String("PLS-")) || expected.startsWith(QLatin1String("PL/SQL: ORA-"))) {
            QString text;
            try {
                FSession->Execute(block);
            } catch (const EEngineError &e) {
                text = e.Message();
            }
            QVERIFY2(text.contains(expected), qPrintable(text));
            return;
        }
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }
    // A query's rows as QueryText gives them, or "ORA-nnnnn" when it fails.
    QString Rows(const QString &query)
    {
        try {
            return QueryText(*FSession, query);
        } catch (const EEngineError &e) {
            return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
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

    // Binary doubles hold up to 1.79769313486231E+308, far beyond NUMBER; such values are
    // returned, converted and shown, never an overflow.
    void binaryDoubleRange_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        QTest::newRow("a literal beyond NUMBER") << "select 1e127d, to_char(1e127d) from dual" << "1e+127|1.0E+127";
        QTest::newRow("TO_BINARY_DOUBLE of text") << "select to_binary_double('1e200'), to_char(to_binary_double('1e200')) from dual"
                                                  << "1e+200|1.0E+200";
        QTest::newRow("arithmetic and a comparison")
            << "select to_char(1e200d * 1e100d), case when 1e300d > 1e299d then 'gt' end from dual" << "1.0E+300|gt";
        QTest::newRow("a tiny binary double keeps its digits")
            << "select to_char(2.718281828459e-210d), to_char(-5e-300d) from dual" << "2.718281828459E-210|-5.0E-300";
        QTest::newRow("TM9 turns scientific past 64 characters")
            << "select to_char(1.1e-63, 'TM9'), to_char(1.1e-62, 'TM9'), to_char(123.5, 'TM9') from dual"
            << "1.1E-63|.000000000000000000000000000000000000000000000000000000000000011|123.5";
        QTest::newRow("a table column") << "select to_char(max(d)) from (select 1e127d d from dual union all select 2d from dual)"
                                        << "1.0E+127";
        QTest::newRow("TM9 and TO_CHAR keep 63 and 64 digits fixed")
            << "select length(to_char(1e62, 'TM9')), length(to_char(1e63, 'TM9')), to_char(1e64, 'TM9'), length(to_char(-1e62)) from dual"
            << "63|64|1.0E+64|64";
        QTest::newRow("FLOOR, CEIL and MOD stay binary")
            << "select to_char(floor(1e200d)), to_char(ceil(-1e200d)), to_char(mod(1e200d, 2d)),\n"
               "  case when floor(2.5d) = 2 and ceil(2.5d) = 3 and mod(-7.5d, 2) = -1.5 then 'ok' end from dual"
            << "1.0E+200|-1.0E+200|0|ok";
        QTest::newRow("a digit model too narrow for the double")
            << "select to_char(1e200d, '999'), to_char(-1e200d, '9,999.99') from dual"
            << "####|#########";
        QTest::newRow("TO_BINARY_FLOAT narrows a binary double")
            << "select to_char(to_binary_float(1e200d)), to_char(to_binary_float(-1e200d)), case when to_binary_float(2.5d) = 2.5 then 'ok' end from dual"
            << "Inf|-Inf|ok";
    }
    void binaryDoubleRange()
    {
        QFETCH(QString, query);
        QFETCH(QString, rows);
        QCOMPARE(Rows(query), rows);
        QCOMPARE(Rows(QStringLiteral("select 1 from dual")), QStringLiteral("1"));  // the session goes on
    }

    // A number in an analytic function's ORDER BY is a constant, not a select item's position
    // (row_number() over (partition by .. order by 1) keeps one row of each group).
    void analyticOrderByConstant_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        const QString paths = "(select 'a' p from dual union all select 'a' from dual union all select 'b' from dual)";
        QTest::newRow("ROW_NUMBER keeps one row a group")
            << "select p from (select p, row_number() over (partition by p order by 1) r from " + paths + ") where r = 1 order by p"
            << "a\nb";
        QTest::newRow("a number past the select list")
            << "select count(*) over (order by 5 desc) from dual" << "1";
        QTest::newRow("the query's own ORDER BY still takes positions")
            << "select p, count(*) over (order by 1) c from " + paths + " order by 1 desc" << "b|3\na|3\na|3";
        QTest::newRow("and still refuses one past its select list") << "select 1 from dual order by 2" << "ORA-01785";
    }
    void analyticOrderByConstant()
    {
        QFETCH(QString, query);
        QFETCH(QString, rows);
        QCOMPARE(Rows(query), rows);
    }

    // No exception ends the process: one of any kind thrown inside the engine (here before a
    // PL/SQL statement runs, reached from a block, from SQL calling a function and from a
    // trigger) ends the call that met it with an ORA- error, and the session goes on.
    void injectedFaultEndsTheCall_data()
    {
        QTest::addColumn<int>("kind");  // 0 std::runtime_error, 1 no std::exception at all, 2 std::bad_alloc
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        const QString block = "begin dbms_output.put_line('x'); end;";
        const QString query = "select stamp_of(1) from dual";
        const QString dml = "insert into guarded values (1)";
        QTest::newRow("a block, a standard exception") << 0 << block << "ORA-00600: internal error code, arguments: [injected]";
        QTest::newRow("a block, something else") << 1 << block << "ORA-00600: internal error code, arguments: []";
        QTest::newRow("a block, out of memory") << 2 << block << "ORA-04030: out of process memory";
        QTest::newRow("SQL calling a function") << 0 << query << "ORA-00600: internal error code, arguments: [injected]";
        QTest::newRow("SQL calling a function, something else") << 1 << query << "ORA-00600: internal error code, arguments: []";
        QTest::newRow("a row trigger") << 0 << dml << "ORA-00600: internal error code, arguments: [injected]";
        QTest::newRow("a row trigger, something else") << 1 << dml << "ORA-00600: internal error code, arguments: []";
    }
    void injectedFaultEndsTheCall()
    {
        QFETCH(int, kind);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QCOMPARE(FirstError(*FSession, {"create function stamp_of(n number) return number is begin return n + 1; end;",
                                        "create table guarded (id number)",
                                        "create trigger guarded_row before insert on guarded for each row begin :new.id := :new.id * 2; end;"}),
                 QString());
        PlsqlStateOf(*FSession->Impl()).InjectedFault = [kind] {
            struct TForeign {};
            switch (kind) {
            case 0: throw std::runtime_error("injected");
            case 1: throw TForeign();
            default: throw std::bad_alloc();
            }
        };
        QString message;
        try {
            QueryText(*FSession, statement);
        } catch (const EEngineError &e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(error), qPrintable(message));
        PlsqlStateOf(*FSession->Impl()).InjectedFault = nullptr;
        QCOMPARE(QueryText(*FSession, "select stamp_of(2) from dual"), QStringLiteral("3"));
        QCOMPARE(FirstError(*FSession, {"insert into guarded values (1)"}), QString());
        QCOMPARE(QueryText(*FSession, "select id from guarded"), QStringLiteral("2"));
    }

    void binaryDoubleInPlsql_data()
    {
        AddColumns();
        QTest::newRow("a product beyond NUMBER")
            << QStringList() << "declare d binary_double := 1e100d; begin d := d * 1e100d; dbms_output.put_line(d); end;"
            << "1.0E+200";
        QTest::newRow("stored in a table and read back")
            << QStringList{"create table measures (v binary_double)"}
            << "declare d binary_double;\nbegin\n  insert into measures values (1e250d);\n"
               "  select v * 10 into d from measures; dbms_output.put_line(d);\n"
               "  dbms_output.put_line(to_char(d / 1e251d));\nend;"
            << "1.0E+251|1";
        QTest::newRow("into a NUMBER it becomes NUMBER's infinity")
            << QStringList() << "declare d binary_double := 1e200d; n number; begin n := d; dbms_output.put_line(n); n := -d; dbms_output.put_line(n); end;"
            << "~|-~";
        QTest::newRow("into a NUMBER(10) it is too large")
            << QStringList() << "declare d binary_double := 1e200d; n number(10); begin n := d; end;" << "ORA-06502";
        QTest::newRow("a NUMBER literal beyond the range still overflows")
            << QStringList() << "declare n number; begin n := 1e200; end;" << "ORA-01426";
        QTest::newRow("arithmetic on NUMBER's infinity overflows")
            << QStringList() << "declare n number := to_number('1e200'); begin n := n + 1; end;" << "ORA-01426";
        QTest::newRow("FLOOR, CEIL and MOD of a variable beyond NUMBER")
            << QStringList() << "declare d binary_double := 1e200d; begin dbms_output.put_line(floor(d) || ' ' || ceil(-d) || ' ' || mod(d, d)); end;"
            << "1.0E+200 -1.0E+200 0";
    }
    void binaryDoubleInPlsql() { Run(); }

    // A JSON value type keeps a number twice, as NUMBER and as BINARY_DOUBLE, and notes which of
    // the two holds it exactly; a value beyond NUMBER's range converts without an error. Shaped
    // on pljson/pljson src/pljson_value.type.impl.sql (the constructors and parse_number) and
    // src/pljson_ext.impl.sql (is_integer); the expected texts are its testsuite's.
    void numberInfinities_data()
    {
        AddColumns();
        const QStringList jsonValue{
            "create type jv as object (num number, num_double binary_double, num_repr_number_p varchar2(1),\n"
            "  num_repr_double_p varchar2(1),\n"
            "  constructor function jv(num_double binary_double) return self as result,\n"
            "  member procedure parse_number(str varchar2), member function number_tostring return varchar2)",
            "create type body jv as\n"
            "  constructor function jv(num_double binary_double) return self as result as\n"
            "  begin\n"
            "    self.num_double := num_double; self.num_repr_double_p := 't';\n"
            "    self.num := num_double;\n"
            "    if (to_binary_double(self.num) = self.num_double) then self.num_repr_number_p := 't';\n"
            "    else self.num_repr_number_p := 'f'; end if;\n"
            "    return;\n"
            "  end;\n"
            "  member procedure parse_number(str varchar2) is\n"
            "  begin\n"
            "    self.num := to_number(str); self.num_repr_number_p := 't';\n"
            "    self.num_double := to_binary_double(str); self.num_repr_double_p := 't';\n"
            "    if (to_binary_double(self.num) != self.num_double) then self.num_repr_number_p := 'f'; end if;\n"
            "    if (to_number(self.num_double) != self.num) then self.num_repr_double_p := 'f'; end if;\n"
            "  end;\n"
            "  member function number_tostring return varchar2 is\n"
            "  begin\n"
            "    if (self.num_repr_number_p = 't') then\n"
            "      if (self.num > 1e127d) then return '1e309'; end if;\n"
            "      return to_char(self.num, 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''');\n"
            "    end if;\n"
            "    return to_char(self.num_double, 'TM9', 'NLS_NUMERIC_CHARACTERS=''.,''');\n"
            "  end;\n"
            "end;"};
        QTest::newRow("a binary double beyond NUMBER's range is kept as the double")
            << jsonValue
            << "declare v jv := jv(2.718281828459e210d);\nbegin\n"
               "  dbms_output.put_line(v.num || ' ' || v.num_repr_number_p || v.num_repr_double_p);\n"
               "  dbms_output.put_line(v.number_tostring);\nend;"
            << "~ ft|2.7182818284589999E+210";
        QTest::newRow("text beyond NUMBER's range parses")
            << jsonValue
            << "declare v jv := jv(0d);\nbegin\n  v.parse_number('2718281828459e210');\n"
               "  dbms_output.put_line(v.num || ' ' || v.num_repr_number_p || v.num_repr_double_p);\n"
               "  v.parse_number('-1e300');\n  dbms_output.put_line(v.num || ' ' || v.num_repr_number_p || v.num_repr_double_p);\n"
               "  v.parse_number('2.5');\n  dbms_output.put_line(v.number_tostring || ' ' || v.num_repr_number_p || v.num_repr_double_p);\nend;"
            << "~ ft|-~ ft|2.5 tt";
        QTest::newRow("TRUNC of a binary double stays binary")
            << QStringList{"create function is_integer(num_double binary_double) return boolean as\n"
                           "  int_double binary_double;\nbegin\n  int_double := trunc(num_double);\n"
                           "  return (int_double = num_double);\nend;"}
            << "begin\n  dbms_output.put_line(case when is_integer(2718281828459e210d) then 'int' else 'frac' end);\n"
               "  dbms_output.put_line(case when is_integer(2.5d) then 'int' else 'frac' end);\nend;"
            << "int|frac";
        // pljson/pljson testsuite/pljson_ext.test.sql: '2007/Jan/03' read with 'yyyy-mm-dd hh24:mi:ss'
        QTest::newRow("a month's name where the format has MM")
            << QStringList()
            << "begin\n  dbms_output.put_line(to_char(to_date('2007/Jan/03', 'yyyy-mm-dd hh24:mi:ss'), 'yyyy-mm-dd'));\nend;"
            << "2007-01-03";
        QTest::newRow("but not with FX") << QStringList()
                                         << "declare d date; begin d := to_date('2007/Jan/03', 'fxyyyy/mm/dd'); end;" << "ORA-01858";
    }
    void numberInfinities() { Run(); }

    // What the install scripts and the body of a logging library meet. Shaped on OraOpenSource's
    // Logger as tmuth/Logger---A-PL-SQL-Logging-Utility keeps it: source/packages/logger.pkb
    // (get_cgi_env reads OWA's CGI variables outside a request) and source/tables/logger_prefs.sql
    // (reads PLSQL_CCFLAGS through DBMS_UTILITY, disables a trigger that does not compile yet,
    // then adds a column and updates the table).
    void loggerInstall_data()
    {
        AddColumns();
        const QString cgiEnv = "declare\n  l_cgienv varchar2(4000);\nbegin\n"
                               "  for i in 1..nvl(owa.num_cgi_vars,0) loop\n"
                               "    l_cgienv := l_cgienv || owa.cgi_var_name(i) || ': ' || owa.cgi_var_val(i) || ';';\n"
                               "  end loop;\n  dbms_output.put_line(nvl(l_cgienv, 'none') || ' ' || nvl(to_char(owa.num_cgi_vars), 'null'));\nend;";
        QTest::newRow("OWA's CGI variables outside a request") << QStringList() << cgiEnv << "none null";
        QTest::newRow("OWA's CGI variables after INIT_CGI_ENV")
            << QStringList()
            << "declare\n  n owa.vc_arr; v owa.vc_arr; l_cgienv varchar2(4000);\nbegin\n"
               "  n(1) := 'HTTP_HOST'; v(1) := 'example.org'; n(2) := 'SERVER_PORT'; v(2) := '80';\n"
               "  owa.init_cgi_env(2, n, v);\n"
               "  for i in 1..nvl(owa.num_cgi_vars,0) loop\n"
               "    l_cgienv := l_cgienv || owa.cgi_var_name(i) || ': ' || owa.cgi_var_val(i) || ';';\n"
               "  end loop;\n  dbms_output.put_line(l_cgienv || ' ' || owa.num_cgi_vars);\nend;"
            << "HTTP_HOST: example.org;SERVER_PORT: 80; 2";
        QTest::newRow("a CGI variable past the last")
            << QStringList() << "declare x varchar2(100); begin x := owa.cgi_var_name(1); end;" << "ORA-01403";
        const QStringList prefs{"create table prefs (pref_name varchar2(255), pref_value varchar2(255))",
                                "insert into prefs values ('LEVEL', 'debug')"};
        QTest::newRow("a disabled trigger stays disabled when a change compiles it again")
            << prefs
            << "declare\n  l_status varchar2(10);\n  compiled_with_errors exception;\n  pragma exception_init(compiled_with_errors, -24344);\nbegin\n"
               "  begin\n    execute immediate 'create or replace trigger biu_prefs before insert or update on prefs for each row\n"
               "begin\n  :new.pref_type := upper(:new.pref_type);\n  :new.pref_value := upper(logger_consts.g_type);\nend;';\n"
               "  exception\n    when compiled_with_errors then null;\n  end;\n"
               "  execute immediate 'alter trigger biu_prefs disable';\n"
               "  execute immediate 'alter table prefs add (pref_type varchar2(30))';\n"
               "  execute immediate q'!update prefs set pref_type = 'LOGGER'!';\n"
               "  select status into l_status from user_triggers where trigger_name = 'BIU_PREFS';\n"
               "  dbms_output.put_line(l_status || ' ' || sql%rowcount);\n"
               "  for r in (select pref_type, pref_value from prefs) loop dbms_output.put_line(r.pref_type || ' ' || r.pref_value); end loop;\nend;"
            << "DISABLED 1|LOGGER debug";
        QTest::newRow("a replaced trigger takes its own status")
            << QStringList{"create table prefs2 (pref_name varchar2(255))",
                           "create or replace trigger biu_prefs2 before insert on prefs2 for each row begin :new.pref_name := upper(:new.pref_name); end;",
                           "alter trigger biu_prefs2 disable",
                           "create or replace trigger biu_prefs2 before insert on prefs2 for each row begin :new.pref_name := upper(:new.pref_name); end;",
                           "insert into prefs2 values ('level')"}
            << "declare l_name varchar2(255); begin select pref_name into l_name from prefs2; dbms_output.put_line(l_name); end;"
            << "LEVEL";
        QTest::newRow("DBMS_UTILITY.GET_PARAMETER_VALUE")
            << QStringList{"alter session set plsql_ccflags = 'no_op:false'"}
            << "declare\n  intval binary_integer;\n  strval varchar2(500);\n  partyp binary_integer;\nbegin\n"
               "  partyp := dbms_utility.get_parameter_value('plsql_ccflags', intval, strval);\n"
               "  dbms_output.put_line(partyp || ' ' || intval || ' ' || strval);\n"
               "  partyp := dbms_utility.get_parameter_value('open_cursors', intval, strval);\n"
               "  dbms_output.put_line(partyp || ' ' || case when intval > 0 then 'n' end || ' ' || nvl(strval, 'null'));\nend;"
            << "1 11 no_op:false|0 n null";
        QTest::newRow("GET_PARAMETER_VALUE of an unknown parameter")
            << QStringList()
            << "declare i binary_integer; s varchar2(10); p binary_integer; begin p := dbms_utility.get_parameter_value('no_such_thing', i, s); end;"
            << "ORA-20000";
    }
    void loggerInstall() { Run(); }

    // FF without a digit count writes the value type's own precision of the seconds: a column's
    // declared one, 9 for TO_TIMESTAMP, 6 for SYSTIMESTAMP in SQL, and 9 for PL/SQL's TO_CHAR,
    // whose parameter is an unconstrained timestamp. Shaped on Logger's tochar functions and
    // their test (tmuth/Logger---A-PL-SQL-Logging-Utility, source/packages/logger.pkb and
    // logger_test.pkb).
    void fractionalSeconds_data()
    {
        AddColumns();
        const QStringList tochar{
            "create or replace package log_fmt as\n"
            "  function tochar(p_val in timestamp) return varchar2;\n"
            "  function tochar(p_val in timestamp with time zone) return varchar2;\nend;",
            "create or replace package body log_fmt as\n"
            "  gc_date_format constant varchar2(255) := 'DD-MON-YYYY HH24:MI:SS';\n"
            "  gc_timestamp_format constant varchar2(255) := gc_date_format || ':FF';\n"
            "  gc_timestamp_tz_format constant varchar2(255) := gc_timestamp_format || ' TZR';\n"
            "  function tochar(p_val in timestamp) return varchar2 as begin return to_char(p_val, gc_timestamp_format); end;\n"
            "  function tochar(p_val in timestamp with time zone) return varchar2 as begin return to_char(p_val, gc_timestamp_tz_format); end;\nend;"};
        QTest::newRow("a timestamp parameter")
            << tochar
            << "begin dbms_output.put_line(log_fmt.tochar(to_timestamp('10-sep-02 14:10:10.123000', 'dd-mon-rr hh24:mi:ss.ff'))); end;"
            << "10-SEP-2002 14:10:10:123000000";
        QTest::newRow("a timestamp with time zone parameter")
            << tochar
            << "begin dbms_output.put_line(log_fmt.tochar(to_timestamp_tz('1999-12-01 11:00:00 -8:00', 'yyyy-mm-dd hh:mi:ss tzh:tzm'))); end;"
            << "01-DEC-1999 11:00:00:000000000 -08:00";
        const QStringList table{"create table ts_cols (t3 timestamp(3), t6 timestamp, t0 timestamp(0), tz timestamp(9) with time zone)",
                                "insert into ts_cols values (timestamp '2002-09-10 14:10:10.123456', timestamp '2002-09-10 14:10:10.123456',\n"
                                "  timestamp '2002-09-10 14:10:10.4', timestamp '2002-09-10 14:10:10.123456789 +02:00')"};
        QTest::newRow("columns in SQL write their declared precision")
            << table
            << "declare a varchar2(30); b varchar2(30); c varchar2(30); d varchar2(30); begin\n"
               "  select to_char(t3, 'SS.FF'), to_char(t6, 'SS.FF'), to_char(t0, 'SS.FF'), to_char(tz, 'SS.FF') into a, b, c, d from ts_cols;\n"
               "  dbms_output.put_line(a || ' ' || b || ' ' || c || ' ' || d); end;"
            << "10.123 10.123456 10. 10.123456789";
        QTest::newRow("a column's NLS format and its text")
            << table
            << "declare a varchar2(40); b varchar2(40); begin\n"
               "  select to_char(t3), t3 || '' into a, b from ts_cols; dbms_output.put_line(a || '|' || b); end;"
            << "10-SEP-02 02.10.10.123 PM|10-SEP-02 02.10.10.123 PM";
        QTest::newRow("functions in SQL")
            << QStringList()
            << "declare a varchar2(30); b number; c number; d varchar2(30); begin\n"
               "  select to_char(to_timestamp('10:10:10.5', 'hh24:mi:ss.ff'), 'FF'), length(to_char(systimestamp, 'FF')),\n"
               "         length(to_char(cast(systimestamp as timestamp(2)), 'FF')), to_char(to_timestamp('10:10:10.5', 'hh24:mi:ss.ff'), 'FF3')\n"
               "    into a, b, c, d from dual;\n"
               "  dbms_output.put_line(a || ' ' || b || ' ' || c || ' ' || d); end;"
            << "500000000 6 2 500";
        QTest::newRow("PL/SQL's TO_CHAR and a variable bound in SQL")
            << QStringList()
            << "declare y timestamp(3) := systimestamp; x varchar2(30); begin\n"
               "  select to_char(y, 'FF') into x from dual;\n"
               "  dbms_output.put_line(length(to_char(systimestamp, 'FF')) || ' ' || length(to_char(y, 'FF')) || ' ' || length(x)); end;"
            << "9 9 9";
    }
    void fractionalSeconds() { Run(); }

    // Logger keeps its level and call-stack setting in a global context, once for every client
    // (client_id NULL) and once for each client identifier; a session that set an identifier
    // must not read the value kept for every client (logger_test.pkb, include_call_stack).
    void globalContextPerClient_data()
    {
        AddColumns();
        QTest::newRow("a value for every client, then one for the session's client")
            << QStringList{"create or replace package logger_ctx_pkg as\n"
                           "  procedure save_global_context(p_attribute in varchar2, p_value in varchar2, p_client_id in varchar2 default null);\nend;",
                           "create or replace package body logger_ctx_pkg as\n"
                           "  procedure save_global_context(p_attribute in varchar2, p_value in varchar2, p_client_id in varchar2 default null) is\n"
                           "    pragma autonomous_transaction;\n"
                           "  begin\n"
                           "    dbms_session.set_context(namespace => 'LOGGER_CTX_T', attribute => p_attribute, value => p_value, client_id => p_client_id);\n"
                           "    commit;\n"
                           "  end;\nend;"}
            << "begin\n"
               "  logger_ctx_pkg.save_global_context('include_call_stack', 'FALSE', sys_context('userenv', 'client_identifier'));\n"
               "  dbms_output.put_line(sys_context('LOGGER_CTX_T', 'include_call_stack'));\n"
               "  dbms_session.set_identifier('logger_unit_test');\n"
               "  dbms_output.put_line(nvl(sys_context('LOGGER_CTX_T', 'include_call_stack'), 'null'));\n"
               "  logger_ctx_pkg.save_global_context('include_call_stack', 'TRUE', sys_context('userenv', 'client_identifier'));\n"
               "  dbms_output.put_line(sys_context('LOGGER_CTX_T', 'include_call_stack'));\n"
               "  dbms_session.clear_identifier;\n"
               "  dbms_output.put_line(sys_context('LOGGER_CTX_T', 'include_call_stack'));\nend;"
            << "FALSE|null|TRUE|FALSE";
    }
    void globalContextPerClient()
    {
        QCOMPARE(RunAll(*SystemSession(FDb), {"create context logger_ctx_t using demo.logger_ctx_pkg accessed globally"}), 0);
        Run();
    }

    // A default names what is visible where the subprogram is declared, whoever calls it.
    void packageDefaults_data()
    {
        AddColumns();
        QTest::newRow("a body constant for a call from inside the package")
            << QStringList{"create package p31 as function lvl return varchar2; end;",
                           "create package body p31 as\n  g_type constant varchar2(10) := 'LOGGER';\n"
                           "  function get_pref(p_name varchar2, p_type varchar2 default g_type) return varchar2 is\n"
                           "  begin return p_name || '/' || p_type; end;\n"
                           "  function lvl return varchar2 is begin return get_pref('LEVEL'); end;\nend;"}
            << "begin dbms_output.put_line(p31.lvl); end;" << "LEVEL/LOGGER";
        QTest::newRow("a collection constant declared in the package")
            << QStringList{"create package logs as\n  type tab_param is table of varchar2(100);\n"
                           "  gc_empty_tab_param constant tab_param := tab_param();\n"
                           "  procedure log(p_text varchar2, p_params tab_param default logs.gc_empty_tab_param);\n"
                           "  procedure run;\nend;",
                           "create package body logs as\n"
                           "  procedure log(p_text varchar2, p_params tab_param default logs.gc_empty_tab_param) is\n"
                           "  begin dbms_output.put_line(p_text || ':' || p_params.count); end;\n"
                           "  procedure run is\n    procedure inner is begin log('inner'); end;\n"
                           "  begin log('run'); inner; log('given', tab_param('a', 'b')); end;\nend;"}
            << "begin logs.run; logs.log('outside'); end;" << "run:0|inner:0|given:2|outside:0";
        QTest::newRow("a variable of the body read when the call is made")
            << QStringList{"create package counters as procedure bump; function show return varchar2; end;",
                           "create package body counters as\n  g_step pls_integer := 1;\n"
                           "  function label(p_n pls_integer default g_step) return varchar2 is begin return 'step ' || p_n; end;\n"
                           "  procedure bump is begin g_step := g_step + 1; end;\n"
                           "  function show return varchar2 is l_local pls_integer := 99; begin return label; end;\nend;"}
            << "begin dbms_output.put_line(counters.show); counters.bump; dbms_output.put_line(counters.show); end;"
            << "step 1|step 2";
        QTest::newRow("a local subprogram's default is its block's variable")
            << QStringList()
            << "declare g varchar2(5) := 'outer';\n  procedure p(a varchar2 := g) is begin dbms_output.put_line(a); end;\n"
               "  procedure q is g varchar2(5) := 'inner'; begin p; end;\nbegin q; p; end;"
            << "outer|outer";
    }
    void packageDefaults() { Run(); }

    // An INVALID unit is compiled again when it is referenced; a schema whose code is sound
    // comes back VALID.
    void recompilation_data()
    {
        AddColumns();
        const QStringList hierarchy{
            "create type t48a as object (a number, member function f return number) not final",
            "create type body t48a as member function f return number is begin return a; end; end;",
            "create type t48b under t48a (b number)",
            "create package p48 as function g return number; end;",
            "create package body p48 as function g return number is v t48b := t48b(1, 2); begin return v.f; end; end;",
            "alter type t48a compile"};
        QTest::newRow("a subtype and a package after the supertype is compiled")
            << hierarchy
            << "begin dbms_output.put_line(p48.g);\n"
               "  for r in (select object_name, object_type, status from user_objects\n"
               "            where object_name in ('T48A', 'T48B', 'P48') order by 1, 2) loop\n"
               "    dbms_output.put_line(r.object_name || ' ' || r.object_type || ' ' || r.status);\n  end loop;\nend;"
            << "1|P48 PACKAGE VALID|P48 PACKAGE BODY VALID|T48A TYPE VALID|T48A TYPE BODY VALID|T48B TYPE VALID";
        QTest::newRow("a procedure after its table changed")
            << QStringList{"create table ledger (id number, amount number)",
                           "create procedure post(p_amount number) is begin insert into ledger (id, amount) values (1, p_amount); end;",
                           "create view ledger_v as select id, amount from ledger",
                           "create function total return number is n number; begin select sum(amount) into n from ledger_v; return n; end;",
                           "alter table ledger add (note varchar2(10))"}
            << "begin post(5); dbms_output.put_line(total);\n"
               "  for r in (select object_name, status from user_objects where object_name in ('POST', 'TOTAL', 'LEDGER_V')\n"
               "            order by 1) loop dbms_output.put_line(r.object_name || ' ' || r.status); end loop;\nend;"
            << "5|LEDGER_V VALID|POST VALID|TOTAL VALID";
        QTest::newRow("COMPILE_SCHEMA brings a sound schema to VALID in one call")
            << (hierarchy + QStringList{"create table ledger (id number)",
                                        "create view ledger_v as select id from ledger",
                                        "create procedure show_ledger is begin for r in (select id from ledger_v) loop null; end loop; end;",
                                        "alter table ledger add (note varchar2(10))"})
            << "declare n number;\nbegin\n  dbms_utility.compile_schema(user, false);\n"
               "  select count(*) into n from user_objects where status <> 'VALID'; dbms_output.put_line(n);\nend;"
            << "0";
        QTest::newRow("COMPILE_SCHEMA leaves unsound code INVALID")
            << QStringList{"create table ledger (id number)",
                           "create procedure broken is n number; begin select count(*) into n from ledger; end;",
                           "drop table ledger"}
            << "declare n number;\nbegin\n  dbms_utility.compile_schema(user);\n"
               "  for r in (select object_name, status from user_objects where object_type = 'PROCEDURE') loop\n"
               "    dbms_output.put_line(r.object_name || ' ' || r.status); end loop;\nend;"
            << "BROKEN INVALID";
        QTest::newRow("COMPILE_SCHEMA compiles views, a view over a view too")
            << QStringList{"create table ledger (id number)", "create view ledger_b as select id from ledger",
                           "create view ledger_a as select id from ledger_b", "create table notes (x number)",
                           "create view notes_v as select x from notes", "drop table ledger", "drop table notes",
                           "create table ledger (id number, note varchar2(10))"}
            << "begin\n  dbms_utility.compile_schema(user, false);\n"
               "  for r in (select object_name, status from user_objects where object_type = 'VIEW'\n"
               "            and object_name in ('LEDGER_A', 'LEDGER_B', 'NOTES_V') order by 1) loop\n"
               "    dbms_output.put_line(r.object_name || ' ' || r.status); end loop;\nend;"
            << "LEDGER_A VALID|LEDGER_B VALID|NOTES_V INVALID";
    }
    void recompilation() { Run(); }

    // A public synonym made for an object by its own name, while the owner is the current
    // schema, changes what no name means: nothing is invalidated.
    void publicSynonymInvalidatesNothing()
    {
        auto system = TSession::Logon(FSession->Database(), QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create user u36 identified by u36",
                                      "create table u36.t36a (id number)",
                                      "create procedure u36.p36 is n number; begin select count(*) into n from t36a; end;",
                                      "alter session set current_schema = u36",
                                      "create or replace public synonym t36a for u36.t36a"}),
                 QString());
        QCOMPARE(QueryText(*system, "select status from dba_objects where owner = 'U36' and object_name = 'P36'"),
                 QStringLiteral("VALID"));
        QCOMPARE(FirstError(*system, {"drop public synonym t36a"}), QString());
    }

    // DML on a table whose trigger cannot be compiled fails: the trigger never silently drops out.
    void invalidTrigger_data()
    {
        AddColumns();
        const QStringList setup{"create table orders (id number, total number)",
                                "create table audit_log (id number)",
                                "create trigger orders_audit after insert on orders for each row\n"
                                "begin insert into audit_log values (:new.id); end;",
                                "drop table audit_log"};
        QTest::newRow("an INSERT") << setup << "begin insert into orders values (1, 10); end;" << "ORA-04098";
        QTest::newRow("the message names the trigger")
            << setup
            << "begin insert into orders values (1, 10);\nexception when others then dbms_output.put_line(sqlerrm); end;"
            << "ORA-04098: trigger 'DEMO.ORDERS_AUDIT' is invalid and failed re-validation";
        QTest::newRow("compiled again once its table is back")
            << (setup + QStringList{"create table audit_log (id number)"})
            << "declare n number;\nbegin insert into orders values (1, 10); select count(*) into n from audit_log;\n"
               "  dbms_output.put_line(n); end;"
            << "1";
        // a body that does not parse still ties the trigger to its table (created with
        // compilation errors: ORA-24344, which the setup expects)
        const auto withErrors = [](const QString &ddl) {
            return QStringLiteral("begin execute immediate q'!%1!';\nexception when others then if sqlcode != -24344 then raise; end if; end;")
                .arg(ddl);
        };
        const QStringList unparsed{"create table orders (id number, total number)",
                                   withErrors("create trigger orders_fix before insert on orders for each row begin :new.total := ; end;")};
        QTest::newRow("a row trigger whose body does not parse")
            << unparsed << "declare n number; begin begin insert into orders values (1, 10); exception when others then\n"
                           "  dbms_output.put_line(sqlerrm); end; select count(*) into n from orders; dbms_output.put_line(n); end;"
            << "ORA-04098: trigger 'DEMO.ORDERS_FIX' is invalid and failed re-validation|0";
        QTest::newRow("a statement trigger whose body does not parse")
            << QStringList{"create table orders (id number, total number)",
                           withErrors("create trigger orders_after after delete on orders declare n number; begin n := 1 end;")}
            << "begin delete from orders; end;" << "ORA-04098";
        QTest::newRow("a statement trigger that compiled with errors")
            << QStringList{"create table orders (id number, total number)", "insert into orders values (1, 10)",
                           withErrors("create trigger orders_before before delete on orders begin no_such_proc; end;")}
            << "declare n number; begin begin delete from orders; exception when others then dbms_output.put_line(sqlcode); end;\n"
               "  select count(*) into n from orders; dbms_output.put_line(n); end;"
            << "-4098|1";
        QTest::newRow("listed with its own body, and fires once replaced by one that compiles")
            << (unparsed + QStringList{"create or replace trigger orders_fix before insert on orders for each row\n"
                                       "begin :new.total := :new.total * 2; end;"})
            << "declare n number; b varchar2(200); begin insert into orders values (1, 10); select total into n from orders;\n"
               "  select trigger_body into b from user_triggers where trigger_name = 'ORDERS_FIX'; dbms_output.put_line(n || ' ' || b); end;"
            << "20 begin :new.total := :new.total * 2; end;";
        QTest::newRow("USER_TRIGGERS shows the body as written")
            << unparsed
            << "declare b varchar2(200); begin select trigger_body into b from user_triggers where trigger_name = 'ORDERS_FIX';\n"
               "  dbms_output.put_line(b); end;"
            << "begin :new.total := ; end;";
    }
    void invalidTrigger() { Run(); }

    // Built-ins that library code calls, in SQL and in PL/SQL.
    void builtins_data()
    {
        AddColumns();
        QTest::newRow("LENGTH2/4, SUBSTR2/4, INSTR2/4 in SQL")
            << QStringList()
            << "declare r varchar2(100);\nbegin\n"
               "  select length2('abc') || '|' || length4('h\u00e9llo') || '|' || substr2('abcdef', 2, 3) || '|' ||\n"
               "         substr4('abcdef', -2) || '|' || instr2('abcabc', 'c', 1, 2) || '|' || instr4('abc', 'b') into r from dual;\n"
               "  dbms_output.put_line(r);\nend;"
            << "3|5|bcd|ef|6|2";
        QTest::newRow("LENGTH2/4, SUBSTR2/4, INSTR2/4 in PL/SQL")
            << QStringList()
            << "declare s varchar2(10) := 'abcabc';\nbegin\n"
               "  dbms_output.put_line(length4(s) || ' ' || substr2(s, 4) || ' ' || instr4(s, 'b', -1) || ' ' || length2(s));\nend;"
            << "6 abc 5 6";
        // a character outside the BMP is one character, two UCS-2 codes, never split
        QTest::newRow("a character outside the BMP in SQL")
            << QStringList()
            << "declare r varchar2(200);\nbegin\n"
               "  select dump(substr4('a\U0001F600b', 2, 1), 1016) || '|' || substr('a\U0001F600b\U0001F600c', -2) || '|' ||\n"
               "         instr4('a\U0001F600b', 'b') || '|' || instr('a\U0001F600b\U0001F600b', 'b', -1) || '|' || instr('a\U0001F600b\U0001F600b', 'b', 3) || '|' ||\n"
               "         instrc('a\U0001F600b', 'b', 9) || '|' || length4('a\U0001F600b') || '|' || length2('a\U0001F600b') || '|' || instr2('a\U0001F600b', 'b') into r from dual;\n"
               "  dbms_output.put_line(r);\nend;"
            << "Typ=1 Len=4: f0,9f,98,80|\U0001F600c|3|5|3|0|3|4|4";
        QTest::newRow("a character outside the BMP in PL/SQL")
            << QStringList()
            << "declare s varchar2(20) := 'a\U0001F600b';\nbegin\n"
               "  dbms_output.put_line(substr(s, 2, 1) || '|' || instr(s, 'b') || '|' || substrc(s, -1) || '|' || length2(s) || '|' || substr4(s, 3));\nend;"
            << "\U0001F600|3|b|4|b";
        QTest::newRow("NLS_CHARSET_ID, _NAME and _DECL_LEN")
            << QStringList()
            << "declare r varchar2(100);\nbegin\n"
               "  select nls_charset_id('AL32UTF8') || '|' || nls_charset_name(2000) || '|' || nls_charset_id('char_cs') || '|' ||\n"
               "         nls_charset_id('NCHAR_CS') || '|' || nls_charset_decl_len(200, nls_charset_id('AL16UTF16')) || '|' ||\n"
               "         nvl(nls_charset_name(99999), 'none') into r from dual;\n"
               "  dbms_output.put_line(r);\nend;"
            << "873|AL16UTF16|873|2000|100|none";
        QTest::newRow("DBMS_UTILITY.IS_CLUSTER_DATABASE")
            << QStringList()
            << "begin if dbms_utility.is_cluster_database then dbms_output.put_line('cluster');\n"
               "  else dbms_output.put_line('single'); end if; end;"
            << "single";
        QTest::newRow("DBMS_SQL keeps its misspelt BINARY_BOUBLE_TYPE")
            << QStringList() << "begin dbms_output.put_line(dbms_sql.binary_bouble_type || ' ' || dbms_sql.binary_double_type); end;"
            << "101 101";
        QTest::newRow("DBMS_SQL BIND_VARIABLE of an object and a nested table")
            << QStringList{"create type ds_pt as object (x number, y number)", "create type ds_nums as table of number",
                           "create table ds_pts (id number, p ds_pt)"}
            << "declare c integer := dbms_sql.open_cursor; r integer; v ds_pt; n ds_nums := ds_nums(4, 5, 6); k number;\n"
               "begin dbms_sql.parse(c, 'insert into ds_pts values (1, :p)', dbms_sql.native);\n"
               "  dbms_sql.bind_variable(c, ':p', ds_pt(9, 8)); r := dbms_sql.execute(c);\n"
               "  dbms_sql.parse(c, 'select sum(column_value) from table(:n)', dbms_sql.native); dbms_sql.bind_variable(c, ':n', n);\n"
               "  dbms_sql.define_column(c, 1, k); r := dbms_sql.execute(c); r := dbms_sql.fetch_rows(c); dbms_sql.column_value(c, 1, k);\n"
               "  dbms_sql.close_cursor(c); select p into v from ds_pts where id = 1;\n"
               "  dbms_output.put_line(k || ' ' || v.x || ' ' || v.y); end;"
            << "15 9 8";
        QTest::newRow("DBMS_SQL DEFINE_COLUMN and COLUMN_VALUE of an object and a nested table")
            << QStringList{"create type ds_pt as object (x number, y number)", "create type ds_nums as table of number",
                           "create table ds_shapes (id number, p ds_pt, n ds_nums) nested table n store as ds_shapes_n",
                           "insert into ds_shapes values (1, ds_pt(3, 4), ds_nums(5, 6, 7))"}
            << "declare c integer := dbms_sql.open_cursor; p ds_pt; n ds_nums; r integer;\n"
               "begin dbms_sql.parse(c, 'select p, n from ds_shapes', dbms_sql.native);\n"
               "  dbms_sql.define_column(c, 1, p); dbms_sql.define_column(c, 2, n); r := dbms_sql.execute(c);\n"
               "  if dbms_sql.fetch_rows(c) > 0 then dbms_sql.column_value(c, 1, p); dbms_sql.column_value(c, 2, n); end if;\n"
               "  dbms_sql.close_cursor(c); dbms_output.put_line(p.x || ' ' || p.y || ' ' || n.count || ' ' || n(3)); end;"
            << "3 4 3 7";
        QTest::newRow("DBMS_SQL DEFINE_ARRAY of a nested table of objects, two rows a fetch")
            << QStringList{"create type ds_pt as object (x number, y number)", "create type ds_pts as table of ds_pt",
                           "create table ds_points (id number, p ds_pt)",
                           "insert into ds_points select level, ds_pt(level, level * 10) from dual connect by level <= 3"}
            << "declare c integer := dbms_sql.open_cursor; t ds_pts := ds_pts(); r integer;\n"
               "begin dbms_sql.parse(c, 'select p from ds_points order by id', dbms_sql.native);\n"
               "  dbms_sql.define_array(c, 1, t, 2, 1); r := dbms_sql.execute(c);\n"
               "  loop r := dbms_sql.fetch_rows(c); dbms_sql.column_value(c, 1, t); exit when r < 2; end loop;\n"
               "  dbms_sql.close_cursor(c);\n"
               "  dbms_output.put_line(t.count || ' ' || t(1).x || ' ' || t(2).y || ' ' || t(3).x || ' ' || t(3).y); end;"
            << "3 1 20 3 30";
        QTest::newRow("DBMS_SESSION.CLEAR_CONTEXT by its CLIENT_ID parameter")
            << QStringList{"create package app_ctx_pkg as procedure set_it; procedure clear_it; end;",
                           "create package body app_ctx_pkg as\n"
                           "  procedure set_it is begin dbms_session.set_context('APP_CTX', 'LEVEL', 'debug'); end;\n"
                           "  procedure clear_it is begin\n"
                           "    dbms_session.clear_context(namespace => 'APP_CTX', client_id => null, attribute => 'LEVEL'); end;\nend;"}
            << "begin app_ctx_pkg.set_it; dbms_output.put_line(sys_context('APP_CTX', 'LEVEL'));\n"
               "  app_ctx_pkg.clear_it; dbms_output.put_line(nvl(sys_context('APP_CTX', 'LEVEL'), 'cleared')); end;"
            << "debug|cleared";
    }
    // Syntax that real code still carries.
    void syntax_data()
    {
        AddColumns();
        // a JSON library's reader finds its buffer's offset so (pljson/pljson, src/pljson_parser.impl.sql)
        QTest::newRow("MOD as an operator")
            << QStringList{"create function page_start(i number) return number is\n"
                           "begin return i - (i mod 4000); end;"}
            << "declare mod number := 3;\n"
               "begin dbms_output.put_line(page_start(4005) || ' ' || (7 mod 3 + 1) || ' ' || (2 * 9 mod 4) || ' ' ||\n"
               "  mod(10, 4) || ' ' || (-7 mod mod) || ' ' || mod); end;"
            << "4000 2 2 2 -1 3";
        QTest::newRow("RESULT_CACHE RELIES_ON")
            << QStringList{"create table rates (code varchar2(3), rate number)", "insert into rates values ('EUR', 1.1)",
                           "create function rate_of(p varchar2) return number result_cache relies_on (rates) is\n"
                           "  r number; begin select rate into r from rates where code = p; return r; end;",
                           "create package fx as function rate(p varchar2) return number result_cache; end;",
                           "create package body fx as\n"
                           "  function rate(p varchar2) return number result_cache relies_on (rates, rates) is\n"
                           "  begin return rate_of(p) * 2; end;\nend;"}
            << "begin dbms_output.put_line(rate_of('EUR') || ' ' || fx.rate('EUR')); end;" << "1.1 2.2";
        QTest::newRow("conditional compilation around :NEW in a trigger body")
            << QStringList{"create table audit_rows (id number, stamp varchar2(20))",
                           "create trigger audit_rows_bi before insert on audit_rows for each row\n"
                           "begin\n"
                           "  $if dbms_db_version.ver_le_10 $then\n"
                           "    :new.stamp := 'old release';\n"
                           "  $else\n"
                           "    :new.stamp := 'release ' || dbms_db_version.version;\n"
                           "  $end\n"
                           "end;"}
            << "declare s varchar2(20);\n"
               "begin insert into audit_rows (id) values (1); select stamp into s from audit_rows; dbms_output.put_line(s); end;"
            << "release 19";
        QTest::newRow("a generalized invocation as a statement")
            << QStringList{"create type greeter_t as object (a number, member procedure hello) not final",
                           "create type body greeter_t as member procedure hello is begin dbms_output.put_line('parent ' || a); end; end;",
                           "create type loud_greeter_t under greeter_t (b number, overriding member procedure hello)",
                           "create type body loud_greeter_t as overriding member procedure hello is begin\n"
                           "  dbms_output.put_line('child ' || b); end; end;"}
            << "declare x loud_greeter_t := loud_greeter_t(1, 2); begin (x as greeter_t).hello(); x.hello(); end;"
            << "parent 1|child 2";
        QTest::newRow("CAST to VARCHAR2 without a length")
            << QStringList()
            << "declare n number := 42; s varchar2(10);\n"
               "begin s := cast(n as varchar2); dbms_output.put_line(s || '|' || cast(n / 4 as varchar2)); end;"
            << "42|10.5";
        QTest::newRow("a method of a PL/SQL object variable in static SQL")
            << QStringList{"create type pt_t as object (x number, member function doubled return number)",
                           "create type body pt_t as member function doubled return number is begin return x * 2; end; end;"}
            << "declare doc xmltype := xmltype('<a>1</a>'); p pt_t := pt_t(4); c clob; n number;\n"
               "begin select doc.getclobval(), p.doubled() into c, n from dual; dbms_output.put_line(c || ' ' || n); end;"
            << "<a>1</a> 8";
    }
    void syntax() { Run(); }

    // What a logging library and a unit-testing framework call to capture output and messages.
    void outputAndMessages_data()
    {
        AddColumns();
        QTest::newRow("UTL_LMS.FORMAT_MESSAGE")
            << QStringList()
            << "begin dbms_output.put_line(utl_lms.format_message('Expected %s, got %d (100%%)', 'abc', 42)); end;"
            << "Expected abc, got 42 (100%)";
        QTest::newRow("UTL_LMS.GET_MESSAGE")
            << QStringList()
            << "declare m varchar2(200); r pls_integer;\nbegin\n"
               "  r := utl_lms.get_message(1403, 'rdbms', 'ora', null, m); dbms_output.put_line(r || ' ' || m);\nend;"
            << "0 no data found";
        // a message's arguments stay %s, for FORMAT_MESSAGE to fill (as a test framework
        // words its own errors)
        QTest::newRow("UTL_LMS.GET_MESSAGE keeps the message's placeholders")
            << QStringList()
            << "declare m varchar2(200); r pls_integer;\nbegin\n"
               "  r := utl_lms.get_message(942, 'rdbms', 'ora', 'american', m); dbms_output.put_line(r || ' ' || m);\n"
               "  r := utl_lms.get_message(1, 'rdbms', 'ora', null, m); dbms_output.put_line(utl_lms.format_message(m, 'APP', 'PK_T'));\n"
               "  r := utl_lms.get_message(12899, 'rdbms', 'ora', null, m); dbms_output.put_line(m);\n"
               "  r := utl_lms.get_message(4098, 'rdbms', 'ora', null, m); dbms_output.put_line(utl_lms.format_message(m, 'APP', 'T1'));\n"
               "  r := utl_lms.get_message(20000, 'rdbms', 'ora', null, m); dbms_output.put_line(r || ' ' || m);\nend;"
            << "0 table or view does not exist|unique constraint (APP.PK_T) violated|"
               "value too large for column %s (actual: %s, maximum: %s)|trigger 'APP.T1' is invalid and failed re-validation|0 %s";
    }
    void outputAndMessages() { Run(); }

    // DBMS_OUTPUT.GET_LINES into either of its collection types, and DBMS_PREPROCESSOR's forms
    // that take the source as a SOURCE_LINES_T.
    void linesCollections_data()
    {
        AddColumns();
        QTest::newRow("GET_LINES into SYS.DBMSOUTPUT_LINESARRAY and DBMS_OUTPUT.CHARARR")
            << QStringList()
            << "declare l sys.dbmsoutput_linesarray; c dbms_output.chararr; n integer := 2; m integer := 10;\n"
               "begin dbms_output.put_line('a'); dbms_output.put_line('b'); dbms_output.put_line('c');\n"
               "  dbms_output.get_lines(l, n); dbms_output.get_lines(c, m);\n"
               "  dbms_output.put_line(l(1) || l(2) || ' ' || l.count || ' ' || n || ' ' || c(1) || ' ' || m); end;"
            << "ab 2 2 c 1";
        QTest::newRow("GET_POST_PROCESSED_SOURCE of a SOURCE_LINES_T")
            << QStringList()
            << "declare s dbms_preprocessor.source_lines_t; r dbms_preprocessor.source_lines_t;\n"
               "begin s(1) := 'begin' || chr(10); s(2) := '$if dbms_db_version.version >= 12 $then x := 1; $else x := 2; $end' || chr(10);\n"
               "  s(3) := 'end;';\n"
               "  r := dbms_preprocessor.get_post_processed_source(s);\n"
               "  dbms_output.put_line(r.count || ' ' || trim(replace(r(1), chr(10))) || ' ' || trim(replace(r(2), chr(10))) || ' ' || trim(r(3))); end;"
            << "3 begin x := 1; end;";
        QTest::newRow("PRINT_POST_PROCESSED_SOURCE of a SOURCE_LINES_T")
            << QStringList()
            << "declare s dbms_preprocessor.source_lines_t;\n"
               "begin s(1) := 'begin' || chr(10); s(2) := '$if false $then' || chr(10); s(3) := 'x := 1;' || chr(10);\n"
               "  s(4) := '$end' || chr(10); s(5) := 'null; end;';\n"
               "  dbms_preprocessor.print_post_processed_source(s); end;"
            << "begin|null; end;";
        QTest::newRow("TABLE() in static SQL of a SYS.DBMSOUTPUT_LINESARRAY and of a schema table of scalars")
            << QStringList{"create type names_t as table of varchar2(30)"}
            << "declare l dbmsoutput_linesarray := dbmsoutput_linesarray('B', 'A', 'C'); t names_t := names_t('A', 'D');\n"
               "  s varchar2(100); n number;\n"
               "begin select listagg(column_value, ',') within group (order by column_value) into s from table(l);\n"
               "  select count(*) into n from (select column_value from table(l) minus select column_value from table(t));\n"
               "  dbms_output.put_line(s || ' ' || n); end;"
            << "A,B,C 2";
        QTest::newRow("a built-in package's index-by type made empty by its qualified expression")
            << QStringList()
            << "declare l dbms_preprocessor.source_lines_t := dbms_preprocessor.source_lines_t();\n"
               "  v dbms_sql.varchar2_table := dbms_sql.varchar2_table(1 => 'x', 3 => 'y');\n"
               "begin l(1) := 'a'; dbms_output.put_line(l.count || ' ' || v.count || ' ' || v(3)); end;"
            << "1 2 y";
    }
    void linesCollections() { Run(); }

    // The PL/SQL Web Toolkit outside a web request: HTP buffers the page that OWA.GET_PAGE and
    // OWA_UTIL.SHOWPAGE return.
    void webToolkit_data()
    {
        AddColumns();
        QTest::newRow("HTP lines shown through DBMS_OUTPUT")
            << QStringList()
            << "begin htp.htmlopen; htp.print('<p>one'); htp.prn('two '); htp.p('three'); htp.bold('b');\n"
               "  htp.header(2, 'Title'); htp.anchor('http://x', 'link'); htp.htmlclose; owa_util.showpage;\n"
               "  owa_util.showpage; end;"
            << "<HTML>|<p>one|two three|<B>b</B>|<H2>Title</H2>|<A HREF=\"http://x\">link</A>|</HTML>";
        QTest::newRow("OWA.GET_PAGE hands the rows out")
            << QStringList()
            << "declare page htp.htbuf_arr; rows integer := 10;\nbegin\n"
               "  htp.p('alpha'); htp.prn('beta'); owa.get_page(page, rows);\n"
               "  dbms_output.put_line(rows || ' [' || page(1) || '] [' || page(2) || ']');\n"
               "  rows := 10; owa.get_page(page, rows); dbms_output.put_line(rows);\nend;"
            << "2 [alpha\n] [beta]|0";
        QTest::newRow("HTF returns the tags")
            << QStringList()
            << "begin dbms_output.put_line(htf.tabledata('x') || htf.italic('i', 'class=\"c\"') || htf.escape_sc('<a&\"b\">')); end;"
            << "<TD>x</TD><I class=\"c\">i</I>&lt;a&amp;&quot;b&quot;&gt;";
        QTest::newRow("GET_CGI_ENV outside a request")
            << QStringList()
            << "declare v varchar2(100);\nbegin v := owa_util.get_cgi_env('REQUEST_METHOD');\n"
               "exception when value_error then dbms_output.put_line('no request'); end;"
            << "no request";
        QTest::newRow("GET_CGI_ENV after INIT_CGI_ENV")
            << QStringList()
            << "declare names owa.vc_arr; vals owa.vc_arr;\nbegin\n"
               "  names(1) := 'REQUEST_METHOD'; vals(1) := 'GET'; names(2) := 'SERVER_NAME'; vals(2) := 'host';\n"
               "  owa.init_cgi_env(2, names, vals);\n"
               "  dbms_output.put_line(owa_util.get_cgi_env('request_method') || ' ' || owa_util.get_cgi_env('SERVER_NAME') || ' ' ||\n"
               "    nvl(owa_util.get_cgi_env('QUERY_STRING'), 'none'));\nend;"
            << "GET host none";
    }
    void webToolkit() { Run(); }

    void builtins()
    {
        auto system = TSession::Logon(FSession->Database(), QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create context app_ctx using demo.app_ctx_pkg"}), QString());
        Run();
    }

    // A package body's overloads are matched to the package's declarations by their parameter types.
    void overloadResolution_data()
    {
        AddColumns();
        QTest::newRow("a body's own overload with fewer parameters, called from the declared one")
            << QStringList{"create package ov_pkg as function f(a varchar2, b varchar2) return varchar2; end;",
                           "create package body ov_pkg as\n"
                           "  function f(a varchar2) return varchar2 is begin return 'one:' || a; end;\n"
                           "  function f(a varchar2, b varchar2) return varchar2 is begin return f(a) || '/two:' || b; end;\nend;"}
            << "begin dbms_output.put_line(ov_pkg.f('x', 'y')); end;" << "one:x/two:y";
        QTest::newRow("a local overload whose left-out parameter has a default beside one without it")
            << QStringList()
            << "declare\n"
               "  function g(a number, b number) return varchar2 is begin return 'two'; end;\n"
               "  function g(a number, c varchar2 default 'z') return varchar2 is begin return 'default ' || c; end;\n"
               "begin dbms_output.put_line(g(1) || ', ' || g(1, 2)); end;"
            << "default z, two";
        QTest::newRow("a body in another order than the package declares")
            << QStringList{"create package p16 as function f(n number) return varchar2; function f(d date) return varchar2; end;",
                           "create package body p16 as\n"
                           "  function f(d date) return varchar2 is begin return 'date ' || to_char(d, 'YYYY'); end;\n"
                           "  function f(n number) return varchar2 is begin return 'number ' || (n + 1); end;\nend;"}
            << "begin dbms_output.put_line(p16.f(1) || ', ' || p16.f(date '2024-05-01')); end;" << "number 2, date 2024";
        QTest::newRow("SQL calls an overloaded package function by its arguments' types")
            << QStringList{"create package p16 as function f(n number) return varchar2; function f(d date) return varchar2; end;",
                           "create package body p16 as\n"
                           "  function f(n number) return varchar2 is begin return 'number'; end;\n"
                           "  function f(d date) return varchar2 is begin return 'date'; end;\nend;"}
            << "declare s varchar2(100);\n"
               "begin select p16.f(sysdate) || ' ' || p16.f(1) || ' ' || p16.f(date '2024-05-01') into s from dual;\n"
               "  dbms_output.put_line(s); end;"
            << "date number date";
        QTest::newRow("a constructor taking a CLOB beside one taking a VARCHAR2")
            << QStringList{"create type doc_t as object (body varchar2(100), kind varchar2(10),\n"
                           "  constructor function doc_t(c clob) return self as result,\n"
                           "  constructor function doc_t(s varchar2) return self as result)",
                           "create type body doc_t as\n"
                           "  constructor function doc_t(c clob) return self as result is begin body := c; kind := 'clob'; return; end;\n"
                           "  constructor function doc_t(s varchar2) return self as result is begin body := s; kind := 'varchar2'; return; end;\n"
                           "end;"}
            << "declare c clob := 'abc'; s varchar2(10) := 'x';\n"
               "begin dbms_output.put_line(doc_t(c).kind || ' ' || doc_t(s).kind || ' ' || doc_t('lit').kind); end;"
            << "clob varchar2 varchar2";
        // a JSON library's parser builds values from its token records' fields, and reads
        // values through its objects' methods (pljson/pljson, src/pljson_parser.impl.sql,
        // src/pljson.type.impl.sql)
        QTest::newRow("a record field's declared type chooses the overload")
            << QStringList{"create type node_t as object (kind varchar2(10), text varchar2(100),\n"
                           "  constructor function node_t(n node_t) return self as result,\n"
                           "  constructor function node_t(s varchar2) return self as result,\n"
                           "  constructor function node_t(c clob) return self as result)",
                           "create type body node_t as\n"
                           "  constructor function node_t(n node_t) return self as result is begin kind := 'node'; return; end;\n"
                           "  constructor function node_t(s varchar2) return self as result is begin kind := 'string'; text := s; return; end;\n"
                           "  constructor function node_t(c clob) return self as result is begin kind := 'clob'; return; end;\n"
                           "end;"}
            << "declare\n  type token_t is record (data varchar2(100), overflow clob, inner node_t);\n"
               "  tok token_t;\n"
               "begin\n  tok.data := 'abc'; tok.overflow := 'big'; tok.inner := node_t('i');\n"
               "  dbms_output.put_line(node_t(tok.data).kind || ' ' || node_t(tok.overflow).kind || ' ' ||\n"
               "    node_t(tok.inner).kind || ' ' || node_t(tok.data).text);\nend;"
            << "string clob node abc";
        QTest::newRow("what a method returns chooses the overload")
            << QStringList{"create type item_t as object (v varchar2(10),\n"
                           "  member function get return item_t, member function label return varchar2,\n"
                           "  member function size_of return number)",
                           "create type body item_t as\n"
                           "  member function get return item_t is begin return self; end;\n"
                           "  member function label return varchar2 is begin return v; end;\n"
                           "  member function size_of return number is begin return length(v); end;\nend;",
                           "create package show as\n  function f(i item_t) return varchar2;\n"
                           "  function f(s varchar2) return varchar2;\n  function f(n number) return varchar2;\nend;",
                           "create package body show as\n"
                           "  function f(i item_t) return varchar2 is begin return 'item'; end;\n"
                           "  function f(s varchar2) return varchar2 is begin return 'text ' || s; end;\n"
                           "  function f(n number) return varchar2 is begin return 'number ' || n; end;\nend;"}
            << "declare x item_t := item_t('abc');\n"
               "begin dbms_output.put_line(show.f(x.get()) || ', ' || show.f(x.label) || ', ' || show.f(x.size_of()) ||\n"
               "  ', ' || show.f(x.get().get().label)); end;"
            << "item, text abc, number 3, text abc";
        QTest::newRow("a method's parameter of its own type beside one of a sibling type")
            << QStringList{"create type elem_t as object (tag varchar2(10)) not final not instantiable",
                           "create type list_t under elem_t (n number)",
                           "create type obj_t under elem_t (k varchar2(10),\n"
                           "  member function put(v obj_t) return varchar2, member function put(v list_t) return varchar2)",
                           "create type body obj_t as\n"
                           "  member function put(v obj_t) return varchar2 is begin return 'object'; end;\n"
                           "  member function put(v list_t) return varchar2 is begin return 'list ' || v.n; end;\nend;"}
            << "declare o obj_t := obj_t('o', 'k'); l list_t := list_t('l', 7);\n"
               "begin dbms_output.put_line(o.put(l) || ', ' || o.put(list_t('m', 8)) || ', ' || o.put(o)); end;"
            << "list 7, list 8, object";
        // a function of another package returning a collection type of a third package's header
        const auto clobUtil = [](const QString &returnType) {
            return QStringList{
                "create package cu as\n"
                "  type t_clob_tab is table of clob;\n"
                "  procedure app(a in out nocopy clob, t t_clob_tab, d varchar2 := ',');\n"
                "  procedure app(a in out nocopy clob, n clob);\nend;",
                "create package body cu as\n"
                "  procedure app(a in out nocopy clob, t t_clob_tab, d varchar2 := ',') is\n"
                "  begin for i in 1 .. t.count loop app(a, case when i > 1 then d end || t(i)); end loop; end;\n"
                "  procedure app(a in out nocopy clob, n clob) is begin a := a || n; end;\nend;",
                "create package rows_pkg as function get return " + returnType + "; end;",
                "create package body rows_pkg as function get return " + returnType + " is\n"
                "  begin return cu.t_clob_tab('a', 'b'); end; end;"};
        };
        QTest::newRow("another package's function returning PKG.TYPE, beside a CLOB overload")
            << clobUtil("cu.t_clob_tab") << "declare c clob; begin cu.app(c, rows_pkg.get); cu.app(c, '!'); dbms_output.put_line(c); end;"
            << "a,b!";
        QTest::newRow("another package's function returning OWNER.PKG.TYPE, beside a CLOB overload")
            << clobUtil("demo.cu.t_clob_tab") << "declare c clob; begin cu.app(c, rows_pkg.get); dbms_output.put_line(c); end;"
            << "a,b";
    }
    void overloadResolution() { Run(); }

    // A matcher object returned by an overloaded factory, whose own method is overloaded on the
    // same types: mk.expect(v).p(v) goes to the overloads of v's declared type, both times.
    void methodOverloadsOnFunctionResult_data()
    {
        AddColumns();
        const QStringList types = {"number", "varchar2", "clob", "date", "timestamp_unconstrained", "timestamp_tz_unconstrained",
                                   "timestamp_ltz_unconstrained", "yminterval_unconstrained", "dsinterval_unconstrained"};
        QString methods;
        QString bodies;
        QString specs;
        QString factories;
        for (const QString &type : types) {
            methods += QStringLiteral(", member procedure p(a %1)").arg(type);
            bodies += QStringLiteral("  member procedure p(a %1) is begin dbms_output.put_line('p(%1)'); end;\n").arg(type);
            specs += QStringLiteral("  function expect(a %1) return mt;\n").arg(type);
            factories += QStringLiteral("  function expect(a %1) return mt is begin dbms_output.put('expect(%1) '); "
                                        "return mt(1); end;\n").arg(type);
        }
        const QStringList setup = {"create type mt as object (n number" + methods + ")", "create type body mt as\n" + bodies + "end;",
                                   "create package mk as\n" + specs + "end;", "create package body mk as\n" + factories + "end;"};
        const auto row = [&setup](const char *name, const QString &declare, const QString &type) {
            QTest::newRow(name) << setup << QStringLiteral("declare x %1;\nbegin mk.expect(x).p(x); end;").arg(declare)
                                << QStringLiteral("expect(%1) p(%1)").arg(type);
        };
        row("TIMESTAMP WITH LOCAL TIME ZONE", "timestamp with local time zone := to_timestamp_tz('1997 12 +01:00', 'YYYY FF TZR')",
            "timestamp_ltz_unconstrained");
        row("a NULL TIMESTAMP WITH LOCAL TIME ZONE", "timestamp with local time zone", "timestamp_ltz_unconstrained");
        row("TIMESTAMP WITH TIME ZONE", "timestamp with time zone := systimestamp", "timestamp_tz_unconstrained");
        row("TIMESTAMP", "timestamp(3) := systimestamp", "timestamp_unconstrained");
        row("DATE", "date := sysdate", "date");
        row("INTERVAL DAY TO SECOND", "interval day to second := interval '1' day", "dsinterval_unconstrained");
        row("INTERVAL DAY TO SECOND from text", "interval day to second := '2 01:00:00'", "dsinterval_unconstrained");
        row("INTERVAL YEAR TO MONTH", "interval year to month := interval '1-2' year to month", "yminterval_unconstrained");
        row("CLOB", "clob := 'c'", "clob");
        row("NUMBER", "number := 1", "number");
        QTest::newRow("a CLOB attribute of SELF, in the type's own method")
            << QStringList{"create type o21 as object (data_value clob, member function to_string return varchar2)",
                           "create package ov21 as\n"
                           "  function f(a varchar2, q varchar2 := '''', l number := 4000) return varchar2;\n"
                           "  function f(a clob, q varchar2 := '''', l number := 4000) return varchar2;\n"
                           "  function f(a yminterval_unconstrained) return varchar2;\n"
                           "  function f(a dsinterval_unconstrained) return varchar2;\nend;",
                           "create package body ov21 as\n"
                           "  function f(a varchar2, q varchar2 := '''', l number := 4000) return varchar2 is begin return 'varchar2'; end;\n"
                           "  function f(a clob, q varchar2 := '''', l number := 4000) return varchar2 is begin return 'clob'; end;\n"
                           "  function f(a yminterval_unconstrained) return varchar2 is begin return 'ym'; end;\n"
                           "  function f(a dsinterval_unconstrained) return varchar2 is begin return 'ds'; end;\nend;",
                           "create type body o21 as member function to_string return varchar2 is\n"
                           "  begin return ov21.f(self.data_value) || ' ' || ov21.f(data_value); end;\nend;"}
            << "declare o o21 := o21(to_clob('    Stephen')); begin dbms_output.put_line(o.to_string()); end;" << "clob clob";
    }
    void methodOverloadsOnFunctionResult() { Run(); }

    // One overload set declared twice, as a package's functions and as a block's own, each
    // returning the type of its parameter; an argument of one type goes to the nearest overload:
    // its own type, then the nearest supertype, then the conversions PL/SQL tries in their order.
    void overloadByArgumentType_data()
    {
        QTest::addColumn<QStringList>("paramTypes");
        QTest::addColumn<QString>("declare");   // the argument's declaration, if any
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");  // the type of the overload called, or the PLS error
        const QStringList hierarchy = {"tbase", "tsa", "tsb"};
        QTest::newRow("a root object") << hierarchy << "x tbase := tbase(1);" << "x" << "tbase";
        QTest::newRow("a subtype") << hierarchy << "x tsa := tsa(1, 2);" << "x" << "tsa";
        QTest::newRow("a subtype's subtype") << hierarchy << "x tsb := tsb(1, 2, 3);" << "x" << "tsb";
        QTest::newRow("a constructor's object") << hierarchy << "" << "tsa(1, 2)" << "tsa";
        QTest::newRow("the nearest supertype") << QStringList{"tbase", "tsa"} << "x tsb := tsb(1, 2, 3);" << "x" << "tsa";
        QTest::newRow("not a subtype declared first")
            << QStringList{"tsb", "tbase"} << "x tsa := tsa(1, 2);" << "x" << "tbase";
        QTest::newRow("unrelated object types") << QStringList{"tu1", "tu2"} << "x tu3 := tu3(1);" << "x"
                                                << "PLS-00306: wrong number or types of arguments in call to 'F'";
        QTest::newRow("NULL for two object types") << QStringList{"tu1", "tu2"} << "" << "null"
                                                   << "PLS-00307: too many declarations of 'F' match this call";
        QTest::newRow("a nested table beside a BLOB") << QStringList{"blob", "tb17"} << "x tb17 := tb17(1);" << "x" << "tb17";
        QTest::newRow("a BLOB beside a nested table") << QStringList{"blob", "tb17"} << "x blob;" << "x" << "blob";
        const QStringList datetimes = {"date", "timestamp", "timestamp with time zone"};
        QTest::newRow("a DATE variable") << datetimes << "x date := sysdate;" << "x" << "date";
        QTest::newRow("a TIMESTAMP variable") << datetimes << "x timestamp := systimestamp;" << "x" << "timestamp";
        QTest::newRow("a TIMESTAMP WITH TIME ZONE variable")
            << datetimes << "x timestamp with time zone := systimestamp;" << "x" << "timestamp with time zone";
        QTest::newRow("SYSDATE") << datetimes << "" << "sysdate" << "date";
        QTest::newRow("SYSTIMESTAMP") << datetimes << "" << "systimestamp" << "timestamp with time zone";
        QTest::newRow("LOCALTIMESTAMP") << datetimes << "" << "localtimestamp" << "timestamp";
        QTest::newRow("a TIMESTAMP literal") << datetimes << "" << "timestamp '2024-05-01 10:00:00'" << "timestamp";
        QTest::newRow("a DATE to the nearest conversion")
            << QStringList{"timestamp with time zone", "timestamp"} << "x date := sysdate;" << "x" << "timestamp";
        QTest::newRow("a CLOB beside VARCHAR2") << QStringList{"varchar2", "clob"} << "x clob := 'a';" << "x" << "clob";
        QTest::newRow("a VARCHAR2 beside CLOB") << QStringList{"clob", "varchar2"} << "x varchar2(5) := 'a';" << "x" << "varchar2";
        QTest::newRow("a NUMBER beside BINARY_DOUBLE") << QStringList{"binary_double", "number"} << "" << "1" << "number";
        QTest::newRow("a BINARY_DOUBLE beside NUMBER") << QStringList{"number", "binary_double"} << "" << "1d" << "binary_double";
        QTest::newRow("a DATE beside NUMBER") << QStringList{"number", "date"} << "" << "sysdate" << "date";
        QTest::newRow("an element of a nested table of a subtype")
            << hierarchy << "type tsa_list is table of tsa; x tsa_list := tsa_list(tsa(1, 2));" << "x(1)" << "tsa";
        QTest::newRow("an element of a varray of a subtype's subtype, the index an expression")
            << hierarchy << "type tsb_arr is varray(3) of tsb; x tsb_arr := tsb_arr(tsb(1, 2, 3), tsb(4, 5, 6)); k pls_integer := 1;"
            << "x(k + 1)" << "tsb";
        QTest::newRow("an element of a collection of TIMESTAMP WITH TIME ZONE")
            << datetimes << "type tz_list is table of timestamp with time zone; x tz_list := tz_list(systimestamp);" << "x(1)"
            << "timestamp with time zone";
        QTest::newRow("TREAT to a subtype") << hierarchy << "x tbase := tsa(1, 2);" << "treat(x as tsa)" << "tsa";
        QTest::newRow("a supertype variable holding a subtype") << hierarchy << "x tbase := tsa(1, 2);" << "x" << "tbase";
        QTest::newRow("a %ROWTYPE field of TIMESTAMP") << datetimes << "x evt%rowtype;" << "x.ts" << "timestamp";
        QTest::newRow("a %ROWTYPE field of TIMESTAMP WITH TIME ZONE")
            << datetimes << "x evt%rowtype;" << "x.tz" << "timestamp with time zone";
        QTest::newRow("a %ROWTYPE field of BINARY_DOUBLE") << QStringList{"number", "binary_double"} << "x evt%rowtype;" << "x.n"
                                                           << "binary_double";
        QTest::newRow("a cursor record's TIMESTAMP field")
            << datetimes << "cursor c is select ts, d from evt; x c%rowtype;" << "x.ts" << "timestamp";
        QTest::newRow("a cursor record's DATE field, the cursor a join's")
            << QStringList{"number", "varchar2", "timestamp", "date"}
            << "cursor c is select e.d, e.n from evt e, dual; x c%rowtype;" << "x.d" << "date";
        QTest::newRow("a column's %TYPE of TIMESTAMP") << datetimes << "x evt.ts%type;" << "x" << "timestamp";
        QTest::newRow("a column's %TYPE of DATE beside NUMBER and VARCHAR2")
            << QStringList{"number", "varchar2", "date"} << "x evt.d%type;" << "x" << "date";
        QTest::newRow("a column's %TYPE of RAW") << QStringList{"varchar2", "raw"} << "x evt.r%type;" << "x" << "raw";
        QTest::newRow("CAST to TIMESTAMP") << datetimes << "" << "cast(sysdate as timestamp)" << "timestamp";
        QTest::newRow("CAST to DATE") << QStringList{"timestamp", "date"} << "" << "cast(systimestamp as date)" << "date";
        QTest::newRow("a function's TIMESTAMP result")
            << datetimes << "function g return timestamp is begin return systimestamp; end;" << "g()" << "timestamp";
        QTest::newRow("a function's result, called without parentheses")
            << QStringList{"number", "date", "timestamp"} << "function g return timestamp is begin return systimestamp; end;"
            << "g" << "timestamp";
        QTest::newRow("a RAW variable beside VARCHAR2") << QStringList{"varchar2", "raw"} << "x raw(4) := hextoraw('AB');" << "x"
                                                        << "raw";
        QTest::newRow("a RAW variable beside NUMBER, VARCHAR2 and DATE")
            << QStringList{"number", "varchar2", "date", "raw"} << "x raw(4) := hextoraw('AB');" << "x" << "raw";
        QTest::newRow("text beside RAW") << QStringList{"raw", "varchar2"} << "" << "'AB'" << "varchar2";
        QTest::newRow("HEXTORAW's result") << QStringList{"varchar2", "raw"} << "" << "hextoraw('AB')" << "raw";
        QTest::newRow("a RAW where no overload takes it")
            << QStringList{"number", "date"} << "x raw(4) := hextoraw('AB');" << "x"
            << "PLS-00306: wrong number or types of arguments in call to 'F'";
        QTest::newRow("NULL for NUMBER and VARCHAR2")
            << QStringList{"number", "varchar2"} << "" << "null" << "PLS-00307: too many declarations of 'F' match this call";
        QTest::newRow("NULL for a DATE, a RAW and a number")
            << QStringList{"date", "raw", "number"} << "" << "null" << "PLS-00307: too many declarations of 'F' match this call";
        QTest::newRow("a NULL variable of NUMBER") << QStringList{"varchar2", "number"} << "x number;" << "x" << "number";
        const QStringList anyFirst = {"anydata", "blob", "number", "varchar2", "date"};
        QTest::newRow("a number beside ANYDATA and BLOB declared first") << anyFirst << "" << "1" << "number";
        QTest::newRow("text beside ANYDATA and BLOB declared first") << anyFirst << "" << "'abc'" << "varchar2";
        QTest::newRow("SYSDATE beside ANYDATA and BLOB declared first") << anyFirst << "" << "sysdate" << "date";
        QTest::newRow("an ANYDATA beside scalars") << anyFirst << "" << "anydata.convertnumber(1)" << "anydata";
        QTest::newRow("a cursor variable beside ANYDATA and NUMBER")
            << QStringList{"anydata", "number", "sys_refcursor"} << "x sys_refcursor;" << "x" << "sys_refcursor";
        // every kind of argument beside an overload for each kind: its own
        const QStringList every = {"number", "pls_integer", "binary_double", "varchar2", "clob", "blob", "raw", "date",
                                   "timestamp", "timestamp with time zone", "timestamp with local time zone",
                                   "interval year to month", "interval day to second", "boolean", "tbase", "tb17"};
        QTest::newRow("every type: NUMBER") << every << "x number := 1.5;" << "x" << "number";
        QTest::newRow("every type: PLS_INTEGER") << every << "x pls_integer := 1;" << "x" << "pls_integer";
        QTest::newRow("every type: BINARY_DOUBLE") << every << "x binary_double := 1.5d;" << "x" << "binary_double";
        QTest::newRow("every type: VARCHAR2") << every << "x varchar2(9) := 'a';" << "x" << "varchar2";
        QTest::newRow("every type: CLOB") << every << "x clob := 'a';" << "x" << "clob";
        QTest::newRow("every type: BLOB") << every << "x blob := hextoraw('AB');" << "x" << "blob";
        QTest::newRow("every type: RAW") << every << "x raw(4) := hextoraw('AB');" << "x" << "raw";
        QTest::newRow("every type: DATE") << every << "x date := sysdate;" << "x" << "date";
        QTest::newRow("every type: TIMESTAMP") << every << "x timestamp := systimestamp;" << "x" << "timestamp";
        QTest::newRow("every type: TIMESTAMP WITH TIME ZONE")
            << every << "x timestamp with time zone := systimestamp;" << "x" << "timestamp with time zone";
        QTest::newRow("every type: TIMESTAMP WITH LOCAL TIME ZONE")
            << every << "x timestamp with local time zone := systimestamp;" << "x" << "timestamp with local time zone";
        QTest::newRow("every type: INTERVAL YEAR TO MONTH")
            << every << "x interval year to month := interval '1' year;" << "x" << "interval year to month";
        QTest::newRow("every type: INTERVAL DAY TO SECOND")
            << every << "x interval day to second := interval '1' day;" << "x" << "interval day to second";
        QTest::newRow("every type: BOOLEAN") << every << "x boolean := true;" << "x" << "boolean";
        QTest::newRow("every type: an object") << every << "x tsa := tsa(1, 2);" << "x" << "tbase";
        QTest::newRow("every type: a nested table") << every << "x tb17 := tb17(1);" << "x" << "tb17";
        QTest::newRow("every type: a CLOB attribute") << every << "x tattr := tattr(to_clob('a'), null, null, null);" << "x.c"
                                                      << "clob";
        QTest::newRow("every type: an INTERVAL DAY TO SECOND attribute")
            << every << "x tattr := tattr(null, null, interval '1' day, null);" << "x.ds" << "interval day to second";
        QTest::newRow("every type: an INTERVAL YEAR TO MONTH attribute")
            << every << "x tattr := tattr(null, interval '1' year, null, null);" << "x.ym" << "interval year to month";
        QTest::newRow("every type: a TIMESTAMP WITH LOCAL TIME ZONE attribute")
            << every << "x tattr := tattr(null, null, null, systimestamp);" << "x.l" << "timestamp with local time zone";
        QTest::newRow("every type: a day to second literal") << every << "" << "interval '1' day" << "interval day to second";
        QTest::newRow("every type: a year to month literal") << every << "" << "interval '2' year" << "interval year to month";
        QTest::newRow("every type: NUMTODSINTERVAL") << every << "" << "numtodsinterval(1, 'day')" << "interval day to second";
        QTest::newRow("every type: TO_YMINTERVAL") << every << "" << "to_yminterval('1-2')" << "interval year to month";
        // STANDARD's unconstrained subtypes are their base types
        const QStringList unconstrained = {"number", "varchar2", "clob", "date", "timestamp_unconstrained",
                                           "timestamp_tz_unconstrained", "timestamp_ltz_unconstrained",
                                           "yminterval_unconstrained", "dsinterval_unconstrained"};
        QTest::newRow("unconstrained: TIMESTAMP") << unconstrained << "x timestamp(3) := systimestamp;" << "x"
                                                  << "timestamp_unconstrained";
        QTest::newRow("unconstrained: TIMESTAMP WITH TIME ZONE")
            << unconstrained << "x timestamp with time zone := systimestamp;" << "x" << "timestamp_tz_unconstrained";
        QTest::newRow("unconstrained: TIMESTAMP WITH LOCAL TIME ZONE")
            << unconstrained << "x timestamp with local time zone := systimestamp;" << "x" << "timestamp_ltz_unconstrained";
        QTest::newRow("unconstrained: INTERVAL YEAR TO MONTH")
            << unconstrained << "x interval year(2) to month := interval '1' year;" << "x" << "yminterval_unconstrained";
        QTest::newRow("unconstrained: INTERVAL DAY TO SECOND")
            << unconstrained << "x interval day(2) to second(0) := interval '1' day;" << "x" << "dsinterval_unconstrained";
        QTest::newRow("unconstrained: a variable of the subtype")
            << unconstrained << "x dsinterval_unconstrained := interval '1' day;" << "x" << "dsinterval_unconstrained";
        QTest::newRow("unconstrained: a CLOB attribute") << unconstrained << "x tattr := tattr(to_clob('a'), null, null, null);"
                                                         << "x.c" << "clob";
        QTest::newRow("unconstrained: an INTERVAL DAY TO SECOND attribute")
            << unconstrained << "x tattr := tattr(null, null, interval '1' day, null);" << "x.ds" << "dsinterval_unconstrained";
        QTest::newRow("unconstrained: a TIMESTAMP WITH LOCAL TIME ZONE attribute")
            << unconstrained << "x tattr := tattr(null, null, null, systimestamp);" << "x.l" << "timestamp_ltz_unconstrained";
        // no implicit conversion between the two kinds of interval; text takes either
        QTest::newRow("a day to second interval beside YEAR TO MONTH and VARCHAR2")
            << QStringList{"interval year to month", "varchar2"} << "x interval day to second := interval '1' day;" << "x"
            << "varchar2";
        QTest::newRow("a year to month interval beside DAY TO SECOND and VARCHAR2")
            << QStringList{"interval day to second", "varchar2"} << "x interval year to month := interval '1' year;" << "x"
            << "varchar2";
        QTest::newRow("a day to second interval where only YEAR TO MONTH is")
            << QStringList{"interval year to month", "number"} << "x interval day to second := interval '1' day;" << "x"
            << "PLS-00306: wrong number or types of arguments in call to 'F'";
        // a difference of TIMESTAMPs is an INTERVAL DAY TO SECOND, of DATEs a number
        const QString stamps = "t timestamp := timestamp '2024-01-01 00:00:00'; u timestamp := timestamp '2024-01-03 00:00:00';";
        QTest::newRow("a TIMESTAMP difference where only DAY TO SECOND is")
            << QStringList{"interval day to second"} << stamps << "u - t" << "interval day to second";
        QTest::newRow("a TIMESTAMP difference beside NUMBER and DAY TO SECOND")
            << QStringList{"number", "interval day to second"} << stamps << "u - t" << "interval day to second";
        QTest::newRow("SYSTIMESTAMP minus a TIMESTAMP beside NUMBER and DAY TO SECOND")
            << QStringList{"number", "interval day to second"} << "t timestamp := localtimestamp;" << "systimestamp - t"
            << "interval day to second";
        QTest::newRow("a DATE difference beside NUMBER and DAY TO SECOND")
            << QStringList{"interval day to second", "number"} << "d date := sysdate; e date := sysdate + 1;" << "e - d" << "number";
        QTest::newRow("text where only DAY TO SECOND is") << QStringList{"interval day to second"} << "" << "'3 00:00:00'"
                                                         << "interval day to second";
        // numbers: PLS_INTEGER, NUMBER, BINARY_FLOAT, BINARY_DOUBLE in that order
        QTest::newRow("a PLS_INTEGER beside NUMBER and BINARY_DOUBLE")
            << QStringList{"binary_double", "number"} << "x pls_integer := 1;" << "x" << "number";
        QTest::newRow("a PLS_INTEGER beside BINARY_FLOAT and BINARY_DOUBLE")
            << QStringList{"binary_double", "binary_float"} << "x pls_integer := 1;" << "x" << "binary_float";
        QTest::newRow("a NUMBER beside PLS_INTEGER and VARCHAR2") << QStringList{"varchar2", "pls_integer"} << "x number := 1;"
                                                                 << "x" << "pls_integer";
        QTest::newRow("a BOOLEAN where no overload takes it")
            << QStringList{"number", "varchar2"} << "x boolean := true;" << "x"
            << "PLS-00306: wrong number or types of arguments in call to 'F'";
    }
    void overloadByArgumentType()
    {
        QFETCH(QStringList, paramTypes);
        QFETCH(QString, declare);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession, {"create type tbase as object (a number) not final",
                                        "create type tsa under tbase (b number) not final",
                                        "create type tsb under tsa (c number)",
                                        "create type tu1 as object (a number)", "create type tu2 as object (a number)",
                                        "create type tu3 as object (a number)", "create type tb17 as table of number",
                                        "create type tattr as object (c clob, ym interval year to month, "
                                        "ds interval day to second, l timestamp with local time zone)",
                                        "create table evt (ts timestamp, tz timestamp with time zone, d date, n binary_double, r raw(8))"}),
                 QString());
        QString specs;
        QString bodies;
        for (const QString &type : paramTypes) {
            specs += QStringLiteral("  function f(v %1) return varchar2;\n").arg(type);
            bodies += QStringLiteral("  function f(v %1) return varchar2 is begin return '%1'; end;\n").arg(type);
        }
        QCOMPARE(FirstError(*FSession, {"create package ov as\n" + specs + "end;",
                                        "create package body ov as\n" + bodies + "end;"}),
                 QString());
        const QStringList blocks = {
            QStringLiteral("declare %1\nbegin dbms_output.put_line(ov.f(%2)); end;").arg(declare, argument),
            QStringLiteral("declare %1\n%2begin dbms_output.put_line(f(%3)); end;").arg(declare, bodies, argument)};
        for (const QString &block : blocks) {
            if (expected.startsWith(QLatin1String("PLS-"))) {
                QString text;
                try {
                    FSession->Execute(block);
                } catch (const EEngineError &e) {
                    text = e.Message();
                }
                QVERIFY2(text.contains(expected), qPrintable(block + "\n" + text));
            } else {
                QCOMPARE(BlockOutput(*FSession, block), expected);
            }
        }
    }

    // A DATE or TIMESTAMP becomes text without TO_CHAR in the session's NLS formats, and text
    // becomes a DATE in them.
    void implicitDateText_data()
    {
        AddColumns();
        const QString declare = "declare d date := date '2024-05-01' + 13 / 24 + 5 / 1440;\n"
                                "  t timestamp := timestamp '2024-05-01 13:05:07.123456';\n"
                                "  z timestamp with time zone := timestamp '2024-05-01 13:05:07.5 +02:00';\n"
                                "  v varchar2(60); e date;\n";
        QTest::newRow("a DATE assigned to a VARCHAR2") << QStringList() << declare + "begin v := d; dbms_output.put_line(v); end;"
                                                       << "01-MAY-24";
        QTest::newRow("a DATE joined to text") << QStringList() << declare + "begin dbms_output.put_line('on ' || d); end;"
                                               << "on 01-MAY-24";
        QTest::newRow("a DATE written by PUT_LINE") << QStringList() << declare + "begin dbms_output.put_line(d); end;"
                                                    << "01-MAY-24";
        QTest::newRow("a TIMESTAMP written by PUT_LINE") << QStringList() << declare + "begin dbms_output.put_line(t); end;"
                                                         << "01-MAY-24 01.05.07.123456 PM";
        QTest::newRow("a TIMESTAMP WITH TIME ZONE joined to text")
            << QStringList() << declare + "begin dbms_output.put_line('at ' || z); end;" << "at 01-MAY-24 01.05.07.500000 PM +02:00";
        QTest::newRow("the session's own date format")
            << QStringList{"alter session set nls_date_format = 'YYYY-MM-DD HH24:MI'"}
            << declare + "begin v := d; dbms_output.put_line(v || ' ' || d); end;" << "2024-05-01 13:05 2024-05-01 13:05";
        QTest::newRow("a format changed inside the block")
            << QStringList()
            << declare + "begin execute immediate 'alter session set nls_date_format = ''DD.MM.YYYY''';\n"
                         "  dbms_output.put_line(d); end;"
            << "01.05.2024";
        QTest::newRow("text in the session's format assigned to a DATE")
            << QStringList() << declare + "begin e := '05-JUN-24'; dbms_output.put_line(to_char(e, 'YYYY-MM-DD')); end;"
            << "2024-06-05";
        QTest::newRow("a DATE through a VARCHAR2 keeps what the format keeps")
            << QStringList() << declare + "begin v := d; e := v; dbms_output.put_line(to_char(e, 'YYYY-MM-DD HH24:MI:SS')); end;"
            << "2024-05-01 00:00:00";
    }
    void implicitDateText() { Run(); }

    // An overloaded package function called from SQL, and from a cursor FOR loop over a table:
    // each value goes to the overload of its column's type.
    void overloadByColumnType_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a TIMESTAMP column") << "ts" << "timestamp";
        QTest::newRow("a TIMESTAMP WITH TIME ZONE column") << "tz" << "timestamp with time zone";
        QTest::newRow("a DATE column") << "d" << "date";
        QTest::newRow("a NUMBER column") << "n" << "number";
        QTest::newRow("a VARCHAR2 column") << "v" << "varchar2";
        QTest::newRow("a RAW column") << "r" << "raw";
    }
    void overloadByColumnType()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        const QStringList types = {"number", "varchar2", "date", "timestamp", "timestamp with time zone", "raw"};
        QString specs;
        QString bodies;
        for (const QString &type : types) {
            specs += QStringLiteral("  function f(v %1) return varchar2;\n").arg(type);
            bodies += QStringLiteral("  function f(v %1) return varchar2 is begin return '%1'; end;\n").arg(type);
        }
        QCOMPARE(FirstError(*FSession, {"create table evc (ts timestamp, tz timestamp with time zone, d date, n number, "
                                        "v varchar2(30), r raw(8))",
                                        "insert into evc values (systimestamp, systimestamp, sysdate, 1, 'x', hextoraw('0A'))",
                                        "create package ovc as\n" + specs + "end;",
                                        "create package body ovc as\n" + bodies + "end;"}),
                 QString());
        QCOMPARE(Rows(QStringLiteral("select ovc.f(%1) from evc").arg(argument)), expected);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin for x in (select * from evc) loop "
                                                      "dbms_output.put_line(ovc.f(x.%1)); end loop; end;").arg(argument)),
                 expected);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("declare cursor c is select * from evc; begin for x in c loop "
                                                      "dbms_output.put_line(ovc.f(x.%1)); end loop; end;").arg(argument)),
                 expected);
    }

    // Object type methods: SELF IN OUT NOCOPY is the caller's object.
    void objectMethods_data()
    {
        AddColumns();
        // A table function whose rows an implementation type makes: Start with the function's
        // arguments, Fetch until it hands back no collection, Close; 2 rows a fetch here.
        const QStringList odci = QStringList{"create type row_t as object (n number, label varchar2(10))",
                           "create type rows_t as table of row_t",
                           "create type counter_impl as object (cur number, stop number,\n"
                           "  static function ODCITableStart(sctx out counter_impl, p_from number, p_to number) return number,\n"
                           "  member function ODCITableFetch(self in out counter_impl, nrows number, rws out rows_t) return number,\n"
                           "  member function ODCITableClose(self in counter_impl) return number)",
                           "create type body counter_impl as\n"
                           "  static function ODCITableStart(sctx out counter_impl, p_from number, p_to number) return number is\n"
                           "  begin sctx := counter_impl(p_from, p_to); return odciconst.success; end;\n"
                           "  member function ODCITableFetch(self in out counter_impl, nrows number, rws out rows_t) return number is\n"
                           "  begin\n"
                           "    if cur > stop then rws := null; return odciconst.success; end if;\n"
                           "    rws := rows_t();\n"
                           "    while cur <= stop and rws.count < 2 loop\n"
                           "      rws.extend; rws(rws.count) := row_t(cur, 'row ' || cur); cur := cur + 1;\n"
                           "    end loop;\n"
                           "    return odciconst.success;\n"
                           "  end;\n"
                           "  member function ODCITableClose(self in counter_impl) return number is\n"
                           "  begin dbms_output.put_line('closed at ' || cur); return odciconst.success; end;\nend;",
                           "create function counter(p_from number, p_to number) return rows_t\n"
                           "  pipelined using counter_impl;"};
        QTest::newRow("PIPELINED USING an implementation type")
            << odci
            << "declare s varchar2(200); c number;\n"
               "begin\n"
               "  select listagg(n || ':' || label, ',') within group (order by n) into s from table(counter(3, 7));\n"
               "  select count(*) into c from table(counter(5, 4));\n"
               "  dbms_output.put_line(s || ' ' || c);\nend;"
            << "closed at 8|closed at 5|3:row 3,4:row 4,5:row 5,6:row 6,7:row 7 0";
        QTest::newRow("PIPELINED USING: Close when the reader stops before the last row")
            << odci
            << "begin for r in (select n from table(counter(1, 100)) where rownum <= 3) loop dbms_output.put_line(r.n); end loop;\n"
               "  dbms_output.put_line('done'); end;"
            << "1|2|3|closed at 5|done";
        QTest::newRow("PIPELINED USING declared in a package specification")
            << odci + QStringList{"create package cpk as\n"
                                  "  function counter(p_from number, p_to number) return rows_t pipelined using counter_impl;\nend;"}
            << "declare s varchar2(100);\n"
               "begin select listagg(label, ',') within group (order by n) into s from table(cpk.counter(5, 6));\n"
               "  dbms_output.put_line(s); end;"
            << "closed at 7|row 5,row 6";
        QTest::newRow("a method of an object a function returns, its overload chosen when the call runs")
            << QStringList{"create type shower as object (tag varchar2(10),\n"
                           "  member function show(v anydata) return varchar2, member function show(v blob) return varchar2,\n"
                           "  member function show(v number) return varchar2, member function show(v varchar2) return varchar2,\n"
                           "  member function show(v date) return varchar2) not final",
                           "create type shower_c under shower (extra number)",
                           "create type body shower as\n"
                           "  member function show(v anydata) return varchar2 is begin return 'anydata'; end;\n"
                           "  member function show(v blob) return varchar2 is begin return 'blob'; end;\n"
                           "  member function show(v number) return varchar2 is begin return 'number'; end;\n"
                           "  member function show(v varchar2) return varchar2 is begin return 'varchar2'; end;\n"
                           "  member function show(v date) return varchar2 is begin return 'date'; end;\nend;",
                           "create package mk as function make(n number) return shower;\n"
                           "  function make(s varchar2) return shower_c; end;",
                           "create package body mk as\n"
                           "  function make(n number) return shower is begin return shower('n'); end;\n"
                           "  function make(s varchar2) return shower_c is begin return shower_c('s', 1); end;\nend;"}
            << "begin dbms_output.put_line(mk.make(1).show(1) || ' ' || mk.make(1).show('x') || ' ' ||\n"
               "  mk.make('a').show(sysdate) || ' ' || mk.make(1).show(anydata.convertnumber(1))); end;"
            << "number varchar2 date anydata";
        QTest::newRow("a constructor's overloads on ANYDATA, a cursor and a number")
            << QStringList{"create type kept as object (what varchar2(20),\n"
                           "  constructor function kept(self in out nocopy kept, v anydata) return self as result,\n"
                           "  constructor function kept(self in out nocopy kept, v sys_refcursor) return self as result,\n"
                           "  constructor function kept(self in out nocopy kept, v number) return self as result)",
                           "create type body kept as\n"
                           "  constructor function kept(self in out nocopy kept, v anydata) return self as result is\n"
                           "  begin what := 'anydata'; return; end;\n"
                           "  constructor function kept(self in out nocopy kept, v sys_refcursor) return self as result is\n"
                           "  begin what := 'cursor'; return; end;\n"
                           "  constructor function kept(self in out nocopy kept, v number) return self as result is\n"
                           "  begin what := 'number'; return; end;\nend;"}
            << "declare c sys_refcursor;\n"
               "  procedure show(p sys_refcursor) is begin dbms_output.put_line(kept(p).what); end;\n"
               "begin open c for select 1 from dual; show(c); dbms_output.put_line(kept(c).what || ' ' || kept(2).what); end;"
            << "cursor|cursor number";
        const QStringList columnTypes = {"create type col_t as object (parent_name varchar2(20), column_position number)",
                                         "create type cols_t as table of col_t",
                                         "create type det_t as object (cols cols_t)"};
        QTest::newRow("TABLE() of a variable of a collection of objects, its attributes named alone")
            << columnTypes
            << "declare e cols_t := cols_t(col_t('a', 2), col_t('b', 1));\n"
               "begin for i in (select parent_name from table(e) order by column_position) loop\n"
               "  dbms_output.put_line(i.parent_name); end loop; end;"
            << "b|a";
        QTest::newRow("TABLE() of an object's collection attribute, through the alias")
            << columnTypes
            << "declare l det_t := det_t(cols_t(col_t('a', 2), col_t('b', 1))); n number;\n"
               "begin for i in (select x.parent_name, rownum as pos from table(l.cols) x order by x.column_position) loop\n"
               "  dbms_output.put_line(i.parent_name || i.pos); end loop;\n"
               "  l := det_t(cols_t()); select count(*) into n from table(l.cols); dbms_output.put_line(n); end;"
            << "b2|a1|0";
        QTest::newRow("an attribute named alone in a method's SQL")
            << QStringList{"create table seen (v varchar2(10))", "insert into seen values ('b')",
                           "create type tagged as object (tag varchar2(10),\n"
                           "  member function known return number, member procedure remember)",
                           "create type body tagged as\n"
                           "  member function known return number is n number;\n"
                           "  begin select count(*) into n from seen where v = tag; return n; end;\n"
                           "  member procedure remember is begin insert into seen values (upper(tag)); end;\nend;"}
            << "declare a tagged := tagged('a'); b tagged := tagged('b');\n"
               "begin a.remember; dbms_output.put_line(a.known || b.known || tagged('A').known); end;"
            << "011";
        // a JSON library's value type makes its null value so (pljson/pljson, src/pljson_value.type.impl.sql)
        QTest::newRow("a type's name alone calls its constructor without parameters")
            << QStringList{"create type jvalue_t as object (typeval number,\n"
                           "  constructor function jvalue_t return self as result,\n"
                           "  constructor function jvalue_t(n number) return self as result,\n"
                           "  static function makenull return jvalue_t)",
                           "create type body jvalue_t as\n"
                           "  constructor function jvalue_t return self as result is begin typeval := 6; return; end;\n"
                           "  constructor function jvalue_t(n number) return self as result is begin typeval := 4; return; end;\n"
                           "  static function makenull return jvalue_t is begin return jvalue_t; end;\nend;"}
            << "declare v jvalue_t := jvalue_t; begin\n"
               "  dbms_output.put_line(jvalue_t.makenull().typeval || ' ' || v.typeval || ' ' || jvalue_t(1).typeval); end;"
            << "6 6 4";
        QTest::newRow("SELF IN OUT NOCOPY changes the caller's object")
            << QStringList{"create type names_t as table of varchar2(20)",
                           "create type bag_t as object (items names_t,\n"
                           "  member procedure add(self in out nocopy bag_t, p varchar2))",
                           "create type body bag_t as\n"
                           "  member procedure add(self in out nocopy bag_t, p varchar2) is begin\n"
                           "    items.extend; items(items.count) := p; end;\nend;"}
            << "declare b bag_t := bag_t(names_t());\n"
               "begin for i in 1 .. 8000 loop b.add('x' || i); end loop;\n"
               "  dbms_output.put_line(b.items.count || ' ' || b.items(8000)); end;"
            << "8000 x8000";
        QTest::newRow("SELF IN OUT NOCOPY keeps a change made before an error, IN OUT does not")
            << QStringList{"create type names_t as table of varchar2(20)",
                           "create type bag_t as object (items names_t,\n"
                           "  member procedure add_then_fail(self in out nocopy bag_t, p varchar2),\n"
                           "  member procedure add_then_fail_copied(self in out bag_t, p varchar2))",
                           "create type body bag_t as\n"
                           "  member procedure add_then_fail(self in out nocopy bag_t, p varchar2) is begin\n"
                           "    items.extend; items(items.count) := p; raise_application_error(-20001, 'late'); end;\n"
                           "  member procedure add_then_fail_copied(self in out bag_t, p varchar2) is begin\n"
                           "    items.extend; items(items.count) := p; raise_application_error(-20001, 'late'); end;\nend;"}
            << "declare b bag_t := bag_t(names_t('a'));\n"
               "begin begin b.add_then_fail('by reference'); exception when others then null; end;\n"
               "  begin b.add_then_fail_copied('copied'); exception when others then null; end;\n"
               "  dbms_output.put_line(b.items.count || ' ' || b.items(b.items.count)); end;"
            << "2 by reference";
        QTest::newRow("a NOCOPY record parameter of a procedure is the caller's record")
            << QStringList{"create package acc as type totals_t is table of number index by pls_integer;\n"
                           "  procedure bump(t in out nocopy totals_t); end;",
                           "create package body acc as procedure bump(t in out nocopy totals_t) is begin\n"
                           "  t(t.count + 1) := t.count; raise no_data_found; end; end;"}
            << "declare t acc.totals_t;\n"
               "begin t(1) := 0; begin acc.bump(t); exception when no_data_found then null; end;\n"
               "  dbms_output.put_line(t.count); end;"
            << "2";
        QTest::newRow("the type's own constructors inside a MEMBER method")
            << QStringList{"create type tag_t as object (label varchar2(20),\n"
                           "  constructor function tag_t return self as result,\n"
                           "  constructor function tag_t(s varchar2) return self as result,\n"
                           "  member function blank return tag_t, member function named return tag_t,\n"
                           "  member function copied return tag_t, static function made return tag_t)",
                           "create type body tag_t as\n"
                           "  constructor function tag_t return self as result is begin label := 'empty'; return; end;\n"
                           "  constructor function tag_t(s varchar2) return self as result is begin label := 'c:' || s; return; end;\n"
                           "  member function blank return tag_t is begin return tag_t(); end;\n"
                           "  member function named return tag_t is t tag_t; begin t := tag_t('x'); return t; end;\n"
                           "  member function copied return tag_t is begin return tag_t(label => label || '!'); end;\n"
                           "  static function made return tag_t is begin return tag_t('y'); end;\nend;"}
            << "declare t tag_t := tag_t('q');\n"
               "begin dbms_output.put_line(t.blank().label || ' ' || t.named().label || ' ' || t.copied().label || ' ' ||\n"
               "  tag_t.made().label); end;"
            << "empty c:x c:q! c:y";
    }
    void objectMethods() { Run(); }

    // A method whose SELF is IN OUT, called on an element of a collection, changes that element
    // (a counter kept in a nested table of objects, as pljson's lists keep their values).
    void methodOnElement_data()
    {
        AddColumns();
        const QStringList counter{
            "create type cnt_t as object (n number, member procedure bump, member procedure bump_nc(self in out nocopy cnt_t),\n"
            "  member function push(self in out nocopy cnt_t) return number, member function peek return number)",
            "create type body cnt_t as\n"
            "  member procedure bump is begin n := n + 1; end;\n"
            "  member procedure bump_nc(self in out nocopy cnt_t) is begin n := n + 1; end;\n"
            "  member function push(self in out nocopy cnt_t) return number is begin n := n + 1; return n; end;\n"
            "  member function peek return number is begin return n; end;\nend;",
            "create type cnts_t as table of cnt_t"};
        QTest::newRow("a nested table's element")
            << counter
            << "declare c cnts_t := cnts_t(cnt_t(0), cnt_t(10)); begin c(1).bump; c(1).bump_nc; c(2).bump;\n"
               "  dbms_output.put_line(c(1).n || ' ' || c(2).n); end;"
            << "2 11";
        QTest::newRow("an associative array's element, the index an expression")
            << counter
            << "declare type ix is table of cnt_t index by pls_integer; i ix; k pls_integer := 3; begin i(4) := cnt_t(0);\n"
               "  i(k + 1).bump; i(k + 1).bump_nc; dbms_output.put_line(i(4).n); end;"
            << "2";
        QTest::newRow("a function with SELF IN OUT NOCOPY, in a loop")
            << counter
            << "declare c cnts_t := cnts_t(cnt_t(0)); r number; begin for j in 1..8000 loop r := c(1).push; end loop;\n"
               "  dbms_output.put_line(r || ' ' || c(1).n || ' ' || c(1).peek); end;"
            << "8000 8000 8000";
        QTest::newRow("an element inside a record's collection")
            << counter
            << "declare type rec is record (items cnts_t); r rec; begin r.items := cnts_t(cnt_t(5)); r.items(1).bump;\n"
               "  dbms_output.put_line(r.items(1).n); end;"
            << "6";
        QTest::newRow("a copy taken before the call keeps its value")
            << counter
            << "declare c cnts_t := cnts_t(cnt_t(0)); d cnts_t; begin d := c; c(1).bump; dbms_output.put_line(c(1).n || ' ' || d(1).n); end;"
            << "1 0";
    }
    void methodOnElement() { Run(); }

    // A subprogram declared in a package whose body does not exist: ORA-04067, and the session
    // goes on, whatever the number of parameters (no frame may be laid out for it).
    void packageWithoutBody_data()
    {
        AddColumns();
        const QStringList spec{"create package cp as procedure p(a number, b number);\n"
                               "  procedure q(a varchar2, b varchar2, c varchar2); function f(a number, b number) return number; end;"};
        const QString guarded = "begin\n  begin %1; exception when others then dbms_output.put_line(sqlcode); end;\n"
                                "  dbms_output.put_line('alive'); end;";
        QTest::newRow("a procedure of two parameters") << spec << guarded.arg("cp.p(1, 2)") << "-4067|alive";
        QTest::newRow("a procedure of three VARCHAR2 parameters") << spec << guarded.arg("cp.q('a', 'b', 'c')") << "-4067|alive";
        QTest::newRow("a function from SQL")
            << spec << guarded.arg("declare n number; begin select cp.f(1, 2) into n from dual; end") << "-4067|alive";
        QTest::newRow("after the body was dropped")
            << QStringList{spec.first(), "create package body cp as procedure p(a number, b number) is begin null; end;\n"
                                         "  procedure q(a varchar2, b varchar2, c varchar2) is begin null; end;\n"
                                         "  function f(a number, b number) return number is begin return a + b; end; end;",
                           "drop package body cp"}
            << guarded.arg("cp.p(1, 2); cp.q('a', 'b', 'c')") << "-4067|alive";
    }
    void packageWithoutBody()
    {
        Run();
        // the heap is sound after it
        QCOMPARE(BlockOutput(*FSession, "declare s varchar2(4000); begin for i in 1..200 loop s := s || rpad('x', 10); end loop;\n"
                                        "  dbms_output.put_line(length(s)); end;"),
                 QStringLiteral("2000"));
    }

    // A subtype may overload an inherited method with a signature of its own (a parameter more,
    // with a default): SELF is a parameter of both, so a call the arguments fit to either goes to
    // the one the nearer type declares.
    void methodOverloadsInHierarchy_data()
    {
        AddColumns();
        const QStringList reporters{
            "create type reporter_base as object (self_type varchar2(100),\n"
            "  final member procedure init(self in out nocopy reporter_base, a_self_type varchar2)) not final not instantiable",
            "create type output_reporter under reporter_base (output_target varchar2(100),\n"
            "  member procedure init(self in out nocopy output_reporter, a_self_type varchar2, a_target varchar2 := null))\n"
            "  not final not instantiable",
            "create type doc_reporter under output_reporter (lvl number,\n"
            "  constructor function doc_reporter(self in out nocopy doc_reporter) return self as result)",
            "create type body reporter_base as final member procedure init(self in out nocopy reporter_base, a_self_type varchar2) is\n"
            "  begin self.self_type := a_self_type; end; end;",
            "create type body output_reporter as\n"
            "  member procedure init(self in out nocopy output_reporter, a_self_type varchar2, a_target varchar2 := null) is\n"
            "  begin (self as reporter_base).init(a_self_type); self.output_target := coalesce(a_target, 'screen'); end; end;",
            "create type body doc_reporter as constructor function doc_reporter(self in out nocopy doc_reporter) return self as result is\n"
            "  begin self.init('DOC'); self.lvl := 0; return; end; end;"};
        QTest::newRow("a constructor calls init with one argument")
            << reporters << "declare r doc_reporter := doc_reporter();\nbegin dbms_output.put_line(r.self_type || ' ' || r.output_target); end;"
            << "DOC screen";
        QTest::newRow("a variable of the subtype and one of the middle type")
            << reporters
            << "declare r doc_reporter := doc_reporter(); o output_reporter;\n"
               "begin r.init('AGAIN'); dbms_output.put_line(r.self_type || ' ' || r.output_target);\n"
               "  o := r; o.output_target := null; o.init('MID', 'file'); dbms_output.put_line(o.self_type || ' ' || o.output_target); end;"
            << "AGAIN screen|MID file";
        const QStringList shapes{
            "create type shape as object (id number, member function area(p_scale number) return varchar2) not final",
            "create type body shape as member function area(p_scale number) return varchar2 is begin return 'shape ' || p_scale; end; end;",
            "create type square under shape (side number,\n"
            "  member function area(p_scale number, p_unit varchar2 := 'cm') return varchar2)",
            "create type body square as member function area(p_scale number, p_unit varchar2 := 'cm') return varchar2 is\n"
            "  begin return 'square ' || side * side * p_scale || p_unit; end; end;"};
        QTest::newRow("the declared type decides, not the value's")
            << shapes
            << "declare s square := square(1, 3); b shape := square(2, 4);\n"
               "begin dbms_output.put_line(s.area(2)); dbms_output.put_line(b.area(2)); dbms_output.put_line(s.area(1, 'm')); end;"
            << "square 18cm|shape 2|square 9m";
        QTest::newRow("the attribute constructor for its own kinds, a user constructor for text")
            << QStringList{"create type money as object (amount number,\n"
                           "  constructor function money(self in out nocopy money, p_text varchar2) return self as result)",
                           "create type body money as constructor function money(self in out nocopy money, p_text varchar2)\n"
                           "  return self as result is begin self.amount := to_number(p_text) * 100; return; end; end;"}
            << "declare a money := money(5); b money := money('5'); begin dbms_output.put_line(a.amount || ' ' || b.amount); end;"
            << "5 500";
        const QStringList items{
            "create type suite_item as object (name varchar2(30),\n"
            "  not instantiable member function do_execute(self in out nocopy suite_item) return boolean,\n"
            "  final member procedure do_execute(self in out nocopy suite_item)) not final not instantiable",
            "create type body suite_item as final member procedure do_execute(self in out nocopy suite_item) is\n"
            "  l_ok boolean; begin dbms_output.put_line('run ' || name); l_ok := self.do_execute(); end; end;",
            "create type suite_run under suite_item (runs number,\n"
            "  overriding member function do_execute(self in out nocopy suite_run) return boolean)",
            "create type body suite_run as overriding member function do_execute(self in out nocopy suite_run) return boolean is\n"
            "  begin self.runs := nvl(self.runs, 0) + 1; return true; end; end;"};
        QTest::newRow("a final procedure beside an abstract function of the same name")
            << items
            << "declare r suite_run := suite_run('a', null); i suite_item := suite_run('b', 5); b boolean;\n"
               "begin r.do_execute; b := r.do_execute(); i.do_execute();\n"
               "  dbms_output.put_line(r.runs || ' ' || treat(i as suite_run).runs); end;"
            << "run a|run b|2 6";
    }
    void methodOverloadsInHierarchy() { Run(); }

    // SQL over a library's own data: RAW keys kept in variables, the elements of a collection of
    // objects read back whole with VALUE(alias), and such a collection bound to dynamic SQL.
    void rawKeysAndCollectionValues_data()
    {
        AddColumns();
        const QString buffers = "create table buffer_info (output_id raw(32) not null, start_date date not null,\n"
                                "  constraint buffer_info_pk primary key (output_id))";
        QTest::newRow("a SYS_GUID key found again through its variable")
            << QStringList{buffers}
            << "declare l_id raw(32) := sys_guid(); n number;\nbegin\n"
               "  insert into buffer_info values (l_id, sysdate);\n"
               "  select count(*) into n from buffer_info where output_id = l_id; dbms_output.put_line(n);\n"
               "  select count(*) into n from buffer_info where l_id = output_id; dbms_output.put_line(n);\n"
               "  update buffer_info set start_date = start_date + 1 where output_id = l_id; dbms_output.put_line(sql%rowcount);\nend;"
            << "1|1|1";
        QTest::newRow("a RAW variable against a heap column, and no false match")
            << QStringList{"create table blobs_seen (k raw(16), note varchar2(10))",
                           "insert into blobs_seen values (hextoraw('0A0B'), 'first')",
                           "insert into blobs_seen values ('0C0D', 'second')"}
            << "declare l_k raw(16) := hextoraw('0c0d'); l_none raw(16) := hextoraw('0A'); s varchar2(10); n number;\nbegin\n"
               "  select note into s from blobs_seen where k = l_k; dbms_output.put_line(s);\n"
               "  select count(*) into n from blobs_seen where k = l_none; dbms_output.put_line(n);\n"
               "  select count(*) into n from blobs_seen where k in (l_k, hextoraw('0A0B')); dbms_output.put_line(n);\nend;"
            << "second|0|2";
        const QStringList columns{
            "create type column_info as object (column_name varchar2(30), column_position number,\n"
            "  member function label return varchar2)",
            "create type body column_info as member function label return varchar2 is\n"
            "  begin return column_name || '@' || column_position; end; end;",
            "create type column_infos as table of column_info",
            "create type cursor_details as object (cols column_infos, member function reordered return column_infos)",
            "create type body cursor_details as member function reordered return column_infos is\n"
            "  l_result column_infos := column_infos(); l_col column_info;\nbegin\n"
            "  for i in (select rownum as new_position, value(x) col_info from table(self.cols) x order by x.column_position desc) loop\n"
            "    l_col := i.col_info; l_col.column_position := i.new_position;\n"
            "    l_result.extend; l_result(l_result.count) := l_col;\n  end loop;\n  return l_result;\nend; end;"};
        QTest::newRow("VALUE of a TABLE() row in a cursor loop of a method")
            << columns
            << "declare d cursor_details := cursor_details(column_infos(column_info('A', 1), column_info('B', 2))); r column_infos;\n"
               "begin r := d.reordered; for i in 1 .. r.count loop dbms_output.put_line(r(i).label); end loop; end;"
            << "B@2|A@1";
        QTest::newRow("VALUE of a TABLE() row bulk collected with a filter")
            << columns
            << "declare l_all column_infos := column_infos(column_info('A', 1), column_info('B', 2), column_info('C', 3)); l column_infos;\n"
               "begin select value(x) bulk collect into l from table(l_all) x where x.column_name <> 'B' order by x.column_position desc;\n"
               "  dbms_output.put_line(l.count || ' ' || l(1).label || ' ' || l(2).label); end;"
            << "2 C@3 A@1";
        QTest::newRow("VALUE of a TABLE() row calls a method, and * leaves it out")
            << columns
            << "declare s varchar2(100); n number;\nbegin\n"
               "  select value(x).label() into s from table(column_infos(column_info('Z', 9))) x; dbms_output.put_line(s);\n"
               "  select count(*) into n from (select * from table(column_infos(column_info('Z', 9)))); dbms_output.put_line(n);\n"
               "  for r in (select * from table(column_infos(column_info('Y', 8)))) loop\n"
               "    dbms_output.put_line(r.column_name || r.column_position); end loop;\nend;"
            << "Z@9|1|Y8";
        QTest::newRow("TABLE() over a pipelined method of SELF")
            << QStringList{"create type out_line as object (text varchar2(100), item_type varchar2(10))",
                           "create type out_lines as table of out_line",
                           "create type out_buffer as object (n number, member function get_lines return out_lines pipelined,\n"
                           "  member function get_cursor return sys_refcursor)",
                           "create type body out_buffer as\n"
                           "  member function get_lines return out_lines pipelined is\n"
                           "  begin for i in 1 .. n loop pipe row (out_line('line ' || i, 'T')); end loop; return; end;\n"
                           "  member function get_cursor return sys_refcursor is c sys_refcursor;\n"
                           "  begin open c for select text, item_type from table(self.get_lines()) order by text desc; return c; end;\nend;"}
            << "declare o out_buffer := out_buffer(2); c sys_refcursor; t varchar2(100); i varchar2(10);\n"
               "begin c := o.get_cursor(); loop fetch c into t, i; exit when c%notfound; dbms_output.put_line(t || i); end loop; end;"
            << "line 2T|line 1T";
        QTest::newRow("a bound collection of objects in dynamic SQL")
            << columns
            << "declare l column_infos := column_infos(column_info('A', 1), column_info('B', 2)); n number; c sys_refcursor; s varchar2(30);\n"
               "begin\n"
               "  execute immediate 'select count(*) from table(:a) where column_position > 1' into n using l; dbms_output.put_line(n);\n"
               "  open c for 'select e.column_name || a.column_position from table(:e) e join table(:a) a\n"
               "    on a.column_name = e.column_name order by 1 desc' using l, l;\n"
               "  loop fetch c into s; exit when c%notfound; dbms_output.put_line(s); end loop; close c;\nend;"
            << "1|B2|A1";
    }
    void rawKeysAndCollectionValues() { Run(); }

    // A library asks DBMS_ASSERT.SQL_OBJECT_NAME whether it may read a DBA_ view before it names
    // one in its SQL: a view the user cannot read is no object to it, as SQL says of it.
    void dictionaryViewVisibility_data()
    {
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no privilege") << QStringList{} << "dba_objects -44002|sys.dba_objects -44002|all_objects ok|dba_objects ORA-00942: table or view does not exist";
        QTest::newRow("SELECT ANY DICTIONARY")
            << QStringList{"grant select any dictionary to viewer"} << "dba_objects ok|sys.dba_objects ok|all_objects ok|dba_objects rows";
        QTest::newRow("a grant on the view itself")
            << QStringList{"grant select on sys.dba_objects to viewer"} << "dba_objects ok|sys.dba_objects ok|all_objects ok|dba_objects rows";
    }
    void dictionaryViewVisibility()
    {
        QFETCH(QStringList, grants);
        QFETCH(QString, expected);
        auto system = SystemSession(FSession->Database());
        QCOMPARE(FirstError(*system, QStringList{"create user viewer identified by viewer", "grant create session to viewer"} + grants),
                 QString());
        auto viewer = TSession::Logon(FSession->Database(), QStringLiteral("viewer"), QStringLiteral("viewer"));
        QCOMPARE(BlockOutput(*viewer, "declare n number;\n"
                                      "  procedure probe(p varchar2) is begin\n"
                                      "    dbms_output.put_line(p || ' ' || case when dbms_assert.sql_object_name(p) is not null then 'ok' end);\n"
                                      "  exception when others then dbms_output.put_line(p || ' ' || sqlcode); end;\n"
                                      "begin probe('dba_objects'); probe('sys.dba_objects'); probe('all_objects');\n"
                                      "  begin execute immediate 'select count(*) from dba_objects where rownum = 1' into n;\n"
                                      "    dbms_output.put_line('dba_objects rows');\n"
                                      "  exception when others then dbms_output.put_line('dba_objects ' || sqlerrm); end;\nend;"),
                 expected);
    }

    // Dynamic SQL binds its USING values by position, in the order the placeholders stand in the
    // text, wherever the clause that holds them is (a library builds such queries from pieces).
    void positionalBindsFollowTheText_data()
    {
        AddColumns();
        const QStringList items{"create table diff_rows (id number, tag varchar2(10))",
                                "insert into diff_rows values (1, 'one')", "insert into diff_rows values (2, 'two')"};
        QTest::newRow("the select list before a FROM subquery and WHERE")
            << items
            << "declare s varchar2(100);\nbegin\n"
               "  execute immediate 'select :a || (select :b from dual where :c is null) from (select :d d from dual) where d = :e'\n"
               "    into s using '1', '2', cast(null as varchar2), '4', '4';\n  dbms_output.put_line(s);\nend;"
            << "12";
        QTest::newRow("a table's rows, the select list's bind first")
            << items
            << "declare c sys_refcursor; s varchar2(100);\nbegin\n"
               "  open c for 'select :prefix || tag from diff_rows where id >= :low order by id' using 'row ', 2;\n"
               "  loop fetch c into s; exit when c%notfound; dbms_output.put_line(s); end loop; close c;\nend;"
            << "row two";
        QTest::newRow("a name used twice takes a value for each place")
            << items
            << "declare s varchar2(100);\nbegin\n"
               "  execute immediate 'select :x || tag || :y from diff_rows where id = :x' into s using '<', '>', 1;\n"
               "  dbms_output.put_line(s);\nend;"
            << "<one>";
        QTest::newRow("WITH clauses in order, and an UPDATE")
            << items
            << "declare s varchar2(100);\nbegin\n"
               "  execute immediate 'with a as (select :x v from dual), b as (select :y w from dual) select w || v from b, a'\n"
               "    into s using 'X', 'Y';\n  dbms_output.put_line(s);\n"
               "  execute immediate 'update diff_rows set tag = :t where id = :i' using 'uno', 1;\n"
               "  select tag into s from diff_rows where id = 1; dbms_output.put_line(s);\nend;"
            << "YX|uno";
    }
    void positionalBindsFollowTheText() { Run(); }

    // A packaged function named without parentheses is a call: as an argument its return type
    // chooses the overload (a framework's helper counts, its expect() takes the count).
    void bareFunctionAsArgument_data()
    {
        AddColumns();
        const QStringList expect{
            "create package expects as\n"
            "  function f(a anydata) return varchar2; function f(a blob) return varchar2; function f(a boolean) return varchar2;\n"
            "  function f(a clob) return varchar2; function f(a date) return varchar2; function f(a number) return varchar2;\n"
            "  function f(a varchar2) return varchar2;\nend;",
            "create package body expects as\n"
            "  function f(a anydata) return varchar2 is begin return 'anydata'; end;\n"
            "  function f(a blob) return varchar2 is begin return 'blob'; end;\n"
            "  function f(a boolean) return varchar2 is begin return 'boolean'; end;\n"
            "  function f(a clob) return varchar2 is begin return 'clob'; end;\n"
            "  function f(a date) return varchar2 is begin return 'date'; end;\n"
            "  function f(a number) return varchar2 is begin return 'number'; end;\n"
            "  function f(a varchar2) return varchar2 is begin return 'varchar2'; end;\nend;",
            "create package helper as function failed_count return number; function last_name(p_upper boolean := false) return varchar2;\n"
            "  function started return date; end;",
            "create package body helper as function failed_count return number is begin return 7; end;\n"
            "  function last_name(p_upper boolean := false) return varchar2 is begin return 'x'; end;\n"
            "  function started return date is begin return sysdate; end; end;"};
        QTest::newRow("another package's functions")
            << expect
            << "begin dbms_output.put_line(expects.f(helper.failed_count) || ' ' || expects.f(helper.failed_count()) || ' ' ||\n"
               "  expects.f(helper.last_name) || ' ' || expects.f(helper.started)); end;"
            << "number number varchar2 date";
        QTest::newRow("qualified with the owner")
            << expect << "begin dbms_output.put_line(expects.f(demo.helper.failed_count) || ' ' || demo.expects.f(demo.helper.started)); end;"
            << "number date";
    }
    void bareFunctionAsArgument() { Run(); }

    // Public types every database has, and what ANYTYPE tells of a collection's element.
    void publicTypes_data()
    {
        AddColumns();
        QTest::newRow("ORA_MINING_VARCHAR2_NT and ORA_MINING_NUMBER_NT")
            << QStringList{}
            << "declare x ora_mining_varchar2_nt := ora_mining_varchar2_nt('a', 'b'); n sys.ora_mining_number_nt := sys.ora_mining_number_nt(5);\n"
               "begin x.extend; x(3) := 'c'; x.delete(1); dbms_output.put_line(x.count || ' ' || x(x.first) || ' ' || n(1)); end;"
            << "2 b 5";
        QTest::newRow("GETATTRELEMINFO of a collection with no position")
            << QStringList{"create type name_list as table of varchar2(4000)"}
            << "declare l anydata := anydata.convertcollection(name_list('a')); t anytype; tc pls_integer; p pls_integer;\n"
               "  s pls_integer; n pls_integer; c pls_integer; f pls_integer; et anytype; an varchar2(128);\n"
               "begin tc := l.gettype(t); tc := t.getattreleminfo(null, p, s, n, c, f, et, an); dbms_output.put_line(tc || ' ' || n); end;"
            << "9 4000";
    }
    void publicTypes() { Run(); }

    // PL/SQL compares TIMESTAMP WITH TIME ZONE values as instants, as SQL does.
    void timeZoneComparison_data()
    {
        AddColumns();
        const QString decl = "declare\n"
                             "  v  timestamp with time zone := to_timestamp_tz('1997-01-31 09:26:50.12 +02:00', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM');\n"
                             "  lo timestamp with time zone := to_timestamp_tz('1997-01-31 09:26:50.12 +03:00', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM');\n"
                             "  hi timestamp with time zone := to_timestamp_tz('1997-01-31 09:26:50.12 +01:00', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM');\n"
                             "  same timestamp with time zone := to_timestamp_tz('1997-01-31 08:26:50.12 +01:00', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM');\n";
        QTest::newRow("BETWEEN, < and > across offsets")
            << QStringList{}
            << decl + "begin dbms_output.put_line(case when v between lo and hi then 'Y' else 'N' end ||\n"
                      "  case when lo < v then 'Y' else 'N' end || case when hi > v then 'Y' else 'N' end); end;"
            << "YYY";
        QTest::newRow("one instant written with two offsets is equal")
            << QStringList{}
            << decl + "begin dbms_output.put_line(case when v = same then 'equal' else 'different' end ||\n"
                      "  case when v <> same then ' unequal' end || case when lo <> hi then ' apart' end); end;"
            << "equal apart";
    }
    void timeZoneComparison() { Run(); }

    // A library's types and packages, installed in their owner's schema and granted, are used by
    // another schema in a session that meets them for the first time: each type's own names are
    // those its owner sees.
    void libraryFromAnotherSchema_data()
    {
        AddColumns();
        const QString items = "create type t_item as object (n number, member function twice return number)";
        const QString itemsBody = "create type body t_item as member function twice return number is begin return n * 2; end; end;";
        const QString list = "create type t_item_list as table of t_item";
        const QString opts = "create type t_opts as object (first_item t_item, items t_item_list)";
        QTest::newRow("an attribute of another of the owner's types")
            << QStringList{items, itemsBody, list, opts, "grant execute on t_opts to demo", "grant execute on t_item to demo"}
            << "declare o libo.t_opts := libo.t_opts(libo.t_item(4), null); begin dbms_output.put_line(o.first_item.twice); end;"
            << "8";
        QTest::newRow("a package whose body builds the owner's types, one met first by the caller")
            << QStringList{items, itemsBody, list, opts,
                           "create package api as function total(p_n number) return number; end;",
                           "create package body api as function total(p_n number) return number is\n"
                           "    o t_opts := t_opts(t_item(p_n), t_item_list(t_item(1), t_item(2)));\n"
                           "    s number := o.first_item.twice;\n"
                           "  begin for i in 1 .. o.items.count loop s := s + o.items(i).twice; end loop; return s; end; end;",
                           "grant execute on api to demo", "grant execute on t_opts to demo"}
            << "declare o libo.t_opts; begin dbms_output.put_line(libo.api.total(10)); end;" << "26";
        QTest::newRow("a subtype under the owner's type, and a package through a public synonym")
            << QStringList{"create type t_base as object (id number, member function kind return varchar2) not final",
                           "create type body t_base as member function kind return varchar2 is begin return 'base'; end; end;",
                           "create type t_leaf under t_base (tag varchar2(10), overriding member function kind return varchar2)",
                           "create type body t_leaf as overriding member function kind return varchar2 is begin return 'leaf ' || tag; end; end;",
                           "create package factory as function make return t_base; end;",
                           "create package body factory as function make return t_base is begin return t_leaf(1, 'x'); end; end;",
                           "grant execute on factory to demo", "grant execute on t_base to demo", "grant execute on t_leaf to demo",
                           "create public synonym factory for libo.factory"}
            << "declare l libo.t_leaf := libo.t_leaf(2, 'y'); b libo.t_base := factory.make;\n"
               "begin dbms_output.put_line(b.kind || ' / ' || l.kind); end;"
            << "leaf x / leaf y";
        const QStringList counters{"create table counts (n number)", "insert into counts values (7)",
                                   "create type counter as object (id number,\n"
                                   "  member function total return number, member procedure bump(self in out nocopy counter),\n"
                                   "  static function make return counter,\n"
                                   "  constructor function counter(self in out nocopy counter, p_label varchar2) return self as result)",
                                   "create type body counter as\n"
                                   "  member function total return number is n number; begin select n into n from counts; return n + id; end;\n"
                                   "  member procedure bump(self in out nocopy counter) is pragma autonomous_transaction;\n"
                                   "  begin update counts set n = n + 1; commit; end;\n"
                                   "  static function make return counter is n number; begin select n into n from counts; return counter(n); end;\n"
                                   "  constructor function counter(self in out nocopy counter, p_label varchar2) return self as result is\n"
                                   "  begin select n into self.id from counts; return; end;\nend;",
                                   "grant execute on counter to demo"};
        QTest::newRow("a type's methods run SQL on its owner's table")
            << counters
            << "declare c libo.counter := libo.counter(1); s libo.counter := libo.counter.make; k libo.counter := libo.counter('x');\n"
               "begin dbms_output.put_line(c.total || ' ' || s.id || ' ' || k.id); c.bump; dbms_output.put_line(c.total); end;"
            << "8 7 7|9";
        QTest::newRow("a type named through its owner's private synonym")
            << QStringList{"create type t_thing as object (n number)", "create synonym thing for t_thing",
                           "grant execute on t_thing to demo"}
            << "declare x libo.t_thing; y libo.thing; begin x := libo.thing(2); y := x; dbms_output.put_line(x.n || ' ' || y.n); end;"
            << "2 2";
        QTest::newRow("an invoker's-rights type's methods read the caller's objects")
            << QStringList{"create type reader authid current_user as object (id number, member function total return number)",
                           "create type body reader as member function total return number is n number;\n"
                           "  begin select count(*) into n from user_objects where object_name = 'READER'; return n; end; end;",
                           "grant execute on reader to demo"}
            << "declare r libo.reader := libo.reader(1); begin dbms_output.put_line(r.total); end;" << "0";
        QTest::newRow("a subtype of an invoker's-rights type has its AUTHID")
            << QStringList{"create type ir_base authid current_user as object (id number, member function mine return number) not final",
                           "create type body ir_base as member function mine return number is n number;\n"
                           "  begin select count(*) into n from user_objects where object_name like 'IR_%'; return n; end; end;",
                           "create type ir_leaf under ir_base (tag varchar2(10), member function leaf_mine return number)",
                           "create type body ir_leaf as member function leaf_mine return number is n number;\n"
                           "  begin execute immediate 'select count(*) from user_objects where object_name like ''IR_%''' into n;\n"
                           "  return n; end; end;",
                           "grant execute on ir_base to demo", "grant execute on ir_leaf to demo"}
            << "declare l libo.ir_leaf := libo.ir_leaf(1, 'x'); begin dbms_output.put_line(l.mine || ' ' || l.leaf_mine); end;"
            << "0 0";
        // a package header whose own declarations name its owner's schema types: met first by the
        // caller (its type, its variable), it still compiles with its owner's names for the owner's
        // code that uses it afterwards
        const QStringList util{"create type t_names as table of varchar2(30)",
                               "create package util as\n"
                               "  type t_clob_tab is table of clob;\n"
                               "  g_sep varchar2(1) := ',';\n"
                               "  g_names t_names := t_names('x');\n"
                               "  function joined(p t_clob_tab) return clob;\nend;",
                               "create package body util as function joined(p t_clob_tab) return clob is r clob;\n"
                               "  begin for i in 1 .. p.count loop r := r || case when i > 1 then g_sep end || p(i); end loop;\n"
                               "  return r; end; end;",
                               "create package api as function run return varchar2; end;",
                               "create package body api as function run return varchar2 is\n"
                               "    l util.t_clob_tab := util.t_clob_tab('a', 'b');\n"
                               "  begin return util.joined(l) || ' ' || util.g_names(1); end; end;",
                               "grant execute on util to demo", "grant execute on api to demo"};
        QTest::newRow("a package's type met first by the caller, then the owner's package that uses it")
            << util << "declare x libo.util.t_clob_tab := libo.util.t_clob_tab('c');\n"
                       "begin dbms_output.put_line(x.count); dbms_output.put_line(libo.api.run); end;"
            << "1|a,b x";
        QTest::newRow("a package's variable read first by the caller, then the owner's package that uses its type")
            << util << "begin dbms_output.put_line(libo.util.g_sep); dbms_output.put_line(libo.api.run); end;" << ",|a,b x";
    }
    void libraryFromAnotherSchema()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto system = SystemSession(FSession->Database());
        QString message;
        QCOMPARE(RunAll(*system, QStringList{"create user libo identified by libo", "alter session set current_schema = libo"} + setup,
                        nullptr, &message),
                 0);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(QueryText(*system, "select count(*) from dba_objects where owner = 'LIBO' and status <> 'VALID'"), QStringLiteral("0"));
        auto user = DemoSession(FSession->Database());  // a session that has met none of it
        QCOMPARE(BlockOutput(*user, block), expected);
    }
};

BRENVO_TEST(tst_PlsqlLibrarySuites)
#include "tst_PlsqlLibrarySuites.moc"
