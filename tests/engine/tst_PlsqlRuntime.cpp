#include "TestRegistry.h"

#include "engine/plsql/PlsqlRuntime.h"

#include <QTest>

#include <thread>

using namespace engine;

namespace {

// Runs a block with server output enabled; returns the output lines, or the error text.
QString PlRunBlock(const QString &text, std::map<QString, TPlValue> *binds = nullptr)
{
    QString error;
    auto program = TPlsqlProgram::Compile(text, &error);
    if (!program) {
        return error;
    }
    TPlsqlOutput output;
    output.Enable(0);
    TPlsqlRunContext ctx;
    ctx.Output = &output;
    ctx.Binds = binds;
    try {
        program->Run(ctx);
    } catch (const EPlsqlRuntime &e) {
        output.Lines << e.Message;
    }
    return output.Lines.join(QLatin1Char('\n'));
}

}  // namespace

class tst_PlsqlRuntime : public QObject {
    Q_OBJECT
private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arithmetic and concat")
            << "declare i pls_integer := 7; n number := 2.5; s varchar2(20); begin\n"
               "  s := 'v=' || (i * n); dbms_output.put_line(s); dbms_output.put_line(i / 2);\n"
               "  dbms_output.put_line(10 / 5 || ',' || (0.1 + 0.2)); end;"
            << "v=17.5\n3.5\n2,.3";
        QTest::newRow("null semantics")
            << "declare a number; b boolean; begin\n"
               "  if a = 1 or a is null then dbms_output.put_line('null'); end if;\n"
               "  b := a > 1; if b is null then dbms_output.put_line('unknown'); end if;\n"
               "  dbms_output.put_line('x' || a || 'y'); end;"
            << "null\nunknown\nxy";
        QTest::newRow("loops with labels")
            << "declare s pls_integer := 0; begin\n"
               "  <<outer>> for i in 1..5 loop\n"
               "    for j in reverse 1..i loop continue when j = 2; exit outer when i = 4; s := s + j; end loop;\n"
               "  end loop;\n"
               "  while s < 100 loop s := s * 2; end loop;\n"
               "  loop s := s - 1; exit when s < 100; end loop;\n"
               "  dbms_output.put_line(s); end;"
            << "99";
        QTest::newRow("if elsif case")
            << "declare x pls_integer := 2; begin\n"
               "  if x = 1 then dbms_output.put_line('one'); elsif x = 2 then dbms_output.put_line('two'); else dbms_output.put_line('many'); end if;\n"
               "  case x when 1 then null; when 2 then dbms_output.put_line('case two'); end case;\n"
               "  case when x > 5 then null; else dbms_output.put_line(case x when 2 then 'expr two' end); end case;\n"
               "end;"
            << "two\ncase two\nexpr two";
        QTest::newRow("sql functions")
            << "begin dbms_output.put_line(upper('abc') || length('hello') || nvl(null, 'z') || substr('abcdef', 2, 3)); end;"
            << "ABC5zbcd";
        QTest::newRow("nested subprograms, overloads, out params")
            << "declare\n"
               "  total number := 0;\n"
               "  procedure add_to(a number) is begin total := total + a; end;\n"
               "  procedure add_to(a number, b number) is begin total := total + a * b; end;\n"
               "  function twice(x in number) return number is begin return x * 2; end;\n"
               "  procedure split(v in number, hi out number, lo in out number) is begin hi := trunc(v / 10); lo := lo + mod(v, 10); end;\n"
               "  h number; l number := 100;\n"
               "begin\n"
               "  add_to(1); add_to(2, 3); add_to(b => 4, a => twice(5));\n"
               "  split(42, h, l);\n"
               "  dbms_output.put_line(total || ' ' || h || ' ' || l);\n"
               "end;"
            << "47 4 102";
        QTest::newRow("handlers, sqlcode, sqlerrm")
            << "declare e exception; n number; begin\n"
               "  begin n := 1 / 0; exception when zero_divide then dbms_output.put_line(sqlcode || ' ' || sqlerrm); end;\n"
               "  begin raise e; exception when others then dbms_output.put_line(sqlcode || ' ' || sqlerrm); end;\n"
               "  begin raise_application_error(-20042, 'custom'); exception when others then dbms_output.put_line(sqlerrm); end;\n"
               "  begin raise no_data_found; exception when too_many_rows then null; when no_data_found then dbms_output.put_line('ndf ' || sqlcode); end;\n"
               "  dbms_output.put_line(sqlcode);\n"
               "end;"
            << "-1476 ORA-01476: divisor is equal to zero\n1 User-Defined Exception\nORA-20042: custom\nndf 100\n0";
        QTest::newRow("exception_init and reraise")
            << "declare e exception; pragma exception_init(e, -20001); begin\n"
               "  begin raise_application_error(-20001, 'boom'); exception when e then dbms_output.put_line('caught ' || sqlcode); raise; end;\n"
               "exception when others then dbms_output.put_line('outer ' || sqlerrm); end;"
            << "caught -20001\nouter ORA-20001: boom";
        QTest::newRow("value errors")
            << "declare s varchar2(3); i pls_integer; begin\n"
               "  begin s := 'toolong'; exception when value_error then dbms_output.put_line(sqlerrm); end;\n"
               "  begin i := 'x1'; exception when value_error then dbms_output.put_line(sqlerrm); end;\n"
               "  begin i := 3000000000; exception when others then dbms_output.put_line(sqlerrm); end;\n"
               "end;"
            << "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n"
               "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\n"
               "ORA-01426: numeric overflow";
        QTest::newRow("get_line reads back")
            << "declare l varchar2(100); st integer; n pls_integer := 0; begin\n"
               "  dbms_output.put_line('a'); dbms_output.put('b'); dbms_output.put_line('c');\n"
               "  loop dbms_output.get_line(l, st); exit when st = 1; n := n + 1; dbms_output.put_line(n || ':' || l); exit when n = 2; end loop;\n"
               "end;"
            << "1:a\n2:bc";
        QTest::newRow("unhandled with backtrace")
            << "declare\n  procedure p is\n  begin\n    raise_application_error(-20001, 'deep');\n  end;\nbegin\n  null;\n  p;\nend;"
            << "ORA-20001: deep\nORA-06512: at line 4\nORA-06512: at line 8";
        QTest::newRow("unhandled user exception")
            << "declare e exception; begin\n  raise e;\nend;"
            << "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 2";
        QTest::newRow("case not found")
            << "declare x number := 3; begin\n  case x when 1 then null; end case;\nend;"
            << "ORA-06592: CASE not found while executing CASE statement\nORA-06512: at line 2";
        QTest::newRow("application error range")
            << "begin\n  raise_application_error(-1, 'x');\nend;"
            << "ORA-21000: error number argument to raise_application_error of -1 is out of range\nORA-06512: at line 2";
        QTest::newRow("compile error: undeclared")
            << "declare\n  x number;\nbegin\n  y := 1;\nend;"
            << "ORA-06550: line 4, column 3:\nPLS-00201: identifier 'Y' must be declared\nORA-06550: line 4, column 3:\nPL/SQL: Statement ignored";
        QTest::newRow("compile error: constant target")
            << "declare\n  c constant number := 1;\nbegin\n  c := 2;\nend;"
            << "ORA-06550: line 4, column 3:\nPLS-00363: expression 'C' cannot be used as an assignment target\nORA-06550: line 4, column 3:\nPL/SQL: Statement ignored";
    }
    void blocks()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(PlRunBlock(block), expected);
    }

    void binds()
    {
        std::map<QString, TPlValue> binds;
        binds[QStringLiteral("A")] = TPlValue::Int(20);
        binds[QStringLiteral("R")] = TPlValue();
        QCOMPARE(PlRunBlock(QStringLiteral("begin :r := :a * 2 || 'x'; end;"), &binds), QString());
        QCOMPARE(binds[QStringLiteral("R")].S, QStringLiteral("40x"));
    }

    void outputLimit()
    {
        QString error;
        auto program = TPlsqlProgram::Compile(QStringLiteral(
            "begin dbms_output.enable(2000); for i in 1..1000 loop dbms_output.put_line('0123456789'); end loop; end;"), &error);
        QVERIFY2(program, qPrintable(error));
        TPlsqlOutput output;
        TPlsqlRunContext ctx;
        ctx.Output = &output;
        try {
            program->Run(ctx);
            QFAIL("no overflow");
        } catch (const EPlsqlRuntime &e) {
            QCOMPARE(e.Code, 20000);
            QVERIFY2(e.Message.startsWith(QStringLiteral("ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes")), qPrintable(e.Message));
        }
        QCOMPARE(output.Lines.size(), 181);  // 11 bytes a line
    }

    // Break from another thread stops an endless loop with ORA-01013.
    void breakStopsLoop()
    {
        QString error;
        auto program = TPlsqlProgram::Compile(QStringLiteral("begin loop null; end loop; end;"), &error);
        QVERIFY(program);
        std::atomic<bool> cancel{false};
        TPlsqlRunContext ctx;
        ctx.Cancel = &cancel;
        std::thread breaker([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            cancel = true;
        });
        int code = 0;
        QString message;
        try {
            program->Run(ctx);
        } catch (const EPlsqlRuntime &e) {
            code = e.Code;
            message = e.Message;
        }
        breaker.join();
        QCOMPARE(code, 1013);
        QCOMPARE(message, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    }

    void lineHook()
    {
        QString error;
        auto program = TPlsqlProgram::Compile(QStringLiteral("declare\n  procedure p is\n  begin\n    null;\n  end;\nbegin\n  p;\n  null;\nend;"), &error);
        QVERIFY(program);
        QStringList seen;
        TPlsqlRunContext ctx;
        ctx.LineHook = [&seen](const TPlLineEvent &e) { seen << QStringLiteral("%1@%2").arg(e.Line).arg(e.Depth); };
        program->Run(ctx);
        QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("1@0 7@0 2@1 4@1 8@0"));
    }
};

BRENVO_TEST(tst_PlsqlRuntime)
#include "tst_PlsqlRuntime.moc"
