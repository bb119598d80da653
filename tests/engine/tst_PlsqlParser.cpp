#include "TestRegistry.h"

#include "engine/plsql/PlsqlParser.h"

#include <QTest>

using namespace engine;

class tst_PlsqlParser : public QObject {
    Q_OBJECT
private slots:
    // Valid code of every form the parser knows parses without an error.
    void accepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unitType");
        QTest::newRow("minimal block") << "begin null; end;" << "ANONYMOUS BLOCK";
        QTest::newRow("declarations") << R"(declare
  n number(10,2) := 0;
  i pls_integer not null := 1;
  b boolean default true;
  s varchar2(100);
  c constant date := sysdate;
  e exception;
  pragma exception_init(e, -20001);
  v emp.sal%type;
  r emp%rowtype;
  type rec_t is record (a number, b varchar2(10) := 'x');
  type tab_t is table of varchar2(30) index by pls_integer;
  type nt_t is table of number;
  type va_t is varray(10) of number not null;
  type rc_t is ref cursor return emp%rowtype;
  subtype small is pls_integer not null;
  rc sys_refcursor;
  cursor cur(p_id number, p_name varchar2 default 'A') is select * from emp where id = p_id;
  procedure fwd(a in number);
  function f(x in out nocopy number, y out varchar2) return number is
  begin return x; end f;
  procedure fwd(a in number) is begin null; end;
begin
  null;
end;)" << "ANONYMOUS BLOCK";
        QTest::newRow("statements") << R"(<<outer>>
declare
  t tab_t;
begin
  r.a := 1; t(1) := 'x'; t(i).f := 2; :out := 3;
  if a > 1 then null; elsif a is null then x := 2; else x := 3; end if;
  case x when 1 then null; when 2 then y := 1; else null; end case;
  case when x > 1 then null; end case;
  loop exit when i > 10; i := i + 1; continue when i = 5; end loop;
  <<inner>> while i < 10 loop exit outer; end loop inner;
  for i in reverse 1 .. n loop null; end loop;
  for i in 1..10 loop null; end loop;
  for r in cur(5) loop dbms_output.put_line(r.name); end loop;
  for r in (select * from emp) loop null; end loop;
  select count(*) into n from emp where id = v;
  select a, b into t1, t2 from emp;
  insert into emp (id) values (1) returning id into n;
  update emp set sal = sal + 1 where id = i;
  delete from emp where id = i;
  commit; rollback; savepoint s1; rollback to s1;
  open cur(1); fetch cur into r; close cur;
  open rc for select * from emp; open rc for 'select * from emp where id = :1' using n;
  fetch rc bulk collect into t limit 50;
  execute immediate 'begin null; end;';
  execute immediate 'select 1 from dual where :a = 1' into n using in out x, 5;
  execute immediate 'delete t where a = :1 returning b into :2' using 1 returning into n;
  forall i in 1 .. t.count insert into emp (id) values (t(i));
  forall i in indices of t save exceptions delete from emp where id = t(i);
  p; p(1, b => 2); pkg.p(a => 1);
  if sql%found and not cur%isopen then n := sql%rowcount; end if;
  begin raise; exception when no_data_found or too_many_rows then null; when others then raise_application_error(-20001, 'x'); end;
  return;
exception
  when e then null;
end outer;)" << "ANONYMOUS BLOCK";
        QTest::newRow("procedure") << "create or replace editionable procedure demo.p(a in number, b out varchar2) authid current_user is\n  x number;\nbegin\n  b := to_char(a);\nend p;\n/" << "PROCEDURE";
        QTest::newRow("function") << "create function f(a number default 1) return number deterministic as begin return a * 2; end;" << "FUNCTION";
        QTest::newRow("package") << "create or replace package pk is\n  g number := 0;\n  cursor c return emp%rowtype;\n  procedure p(a number);\n  procedure p(a varchar2);\n  function f return number;\nend pk;" << "PACKAGE";
        QTest::newRow("package body") << "create or replace package body pk is\n  procedure p(a number) is begin g := a; end;\n  procedure p(a varchar2) is begin g := length(a); end;\n  function f return number is begin return g; end;\nbegin\n  g := 1;\nend pk;" << "PACKAGE BODY";
        QTest::newRow("trigger") << "create or replace trigger trg before insert or update of sal on emp referencing new as n for each row when (n.sal > 0)\nbegin\n  :n.sal := :n.sal + 1;\n  insert into audit_t values (:old.id, user);\nend;" << "TRIGGER";
        QTest::newRow("object type") << "create or replace type pt as object (x number, y number, member function dist return number, constructor function pt(x number) return self as result) not final;" << "TYPE";
        QTest::newRow("table type") << "create type num_tab as table of number;" << "TYPE";
        QTest::newRow("type body") << "create or replace type body pt as\n  member function dist return number is begin return sqrt(x*x + y*y); end;\nend;" << "TYPE BODY";
    }
    void accepts()
    {
        QFETCH(QString, text);
        QFETCH(QString, unitType);
        const TPlsqlParseResult r = ParsePlsql(text);
        QVERIFY2(r.Ok(), qPrintable(r.Error ? r.Error->BlockMessage() : QString()));
        QCOMPARE(r.Unit->UnitTypeName(), unitType);
    }

    void unitShape()
    {
        const TPlsqlParseResult r = ParsePlsql(QStringLiteral(
            "create or replace procedure demo.p(a in number, b in out varchar2) is\nbegin\n  null;\nend;\n/\n"));
        QVERIFY(r.Ok());
        QCOMPARE(r.Unit->Name.Schema.Name, QStringLiteral("DEMO"));
        QCOMPARE(r.Unit->Name.Name.Name, QStringLiteral("P"));
        QCOMPARE(r.Unit->Text, QStringLiteral("procedure demo.p(a in number, b in out varchar2) is\nbegin\n  null;\nend;"));
        QCOMPARE(r.Unit->Subprogram->Params.size(), size_t(2));
        QCOMPARE(int(r.Unit->Subprogram->Params[1].Mode), int(TPlParamMode::pmInOut));
        const TPlStmt &s = *r.Unit->Subprogram->Block->Body.front();
        QCOMPARE(s.Line, 3);
        QCOMPARE(s.Column, 3);
    }

    // Syntax errors come with Oracle's PLS number and a 1-based line and column.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("missing semicolon") << "begin\n  x := 1\n  y := 2;\nend;" << 3 << 3 << "Y";
        QTest::newRow("empty body") << "begin\nend;" << 2 << 1 << "END";
        QTest::newRow("crlf lines") << "declare\r\n  n number;\r\nbegin\r\n  if n then null; end;\r\nend;" << 4 << 22 << ";";
        QTest::newRow("cr lines") << "begin\r\r  n := ;\rend;" << 3 << 8 << ";";
        QTest::newRow("end of file") << "begin\n  null;\n" << 3 << 1 << "end-of-file";
        QTest::newRow("unit line counts from keyword") << "create or replace\nprocedure p is\nbegin\n  null\nend;" << 4 << 1 << "END";
        QTest::newRow("bad declaration") << "declare\n  x number := ;\nbegin null; end;" << 2 << 15 << ";";
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, symbol);
        const TPlsqlParseResult r = ParsePlsql(text);
        QVERIFY(!r.Ok());
        QVERIFY(r.Error);
        QCOMPARE(r.Error->Number, 103);
        QCOMPARE(r.Error->Line, line);
        QCOMPARE(r.Error->Column, column);
        QVERIFY2(r.Error->Message().startsWith(
                     QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the following:").arg(symbol)),
                 qPrintable(r.Error->Message()));
        QVERIFY(r.Error->BlockMessage().startsWith(
            QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00103: ").arg(line).arg(column)));
    }
};

BRENVO_TEST(tst_PlsqlParser)
#include "tst_PlsqlParser.moc"
