#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// Blocks run by DBMS_SQL and EXECUTE IMMEDIATE as generic library code runs them: the call stack
// they see, the cursors and objects they hand back through binds, and XMLTYPE methods on what an
// object's member returns. Each row sets up what it needs and runs a block; its expected value is
// the block's server output (lines joined by '|'), or the first ORA error.
class tst_PlsqlDynamicBlocks : public QObject {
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
        QCOMPARE(BlockOutput(*FSession, block), expected);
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

    // The call stack a block run by DBMS_SQL sees: DBMS_SQL's own frame between the block and the
    // code that called EXECUTE (test frameworks cut the stack there), and none once it returns.
    void callStackUnderDbmsSql_data()
    {
        AddColumns();
        const QStringList setup = {
            "create procedure show_stack is\n"
            "  s varchar2(4000) := dbms_utility.format_call_stack;\n"
            "begin\n"
            "  s := substr(s, instr(s, 'name' || chr(10)) + 5);\n"
            "  dbms_output.put_line(replace(regexp_replace(s, '^0x[0-9a-f]+ +[0-9]+ +', '', 1, 0, 'm'), chr(10), '|'));\n"
            "end;",
            "create procedure show_frames is\n"
            "  s varchar2(4000);\n"
            "begin\n"
            "  for i in 1 .. utl_call_stack.dynamic_depth loop\n"
            "    s := s || utl_call_stack.concatenate_subprogram(utl_call_stack.subprogram(i)) || ' ' ||\n"
            "         utl_call_stack.owner(i) || '|';\n"
            "  end loop;\n"
            "  dbms_output.put_line(s);\n"
            "end;"};
        const auto viaDbmsSql = [](const QString &call, const QString &how) {
            return QStringLiteral("declare c integer := dbms_sql.open_cursor; n integer;\nbegin\n"
                                  "  dbms_sql.parse(c, 'begin %1; end;', dbms_sql.native);\n  n := %2;\n"
                                  "  dbms_sql.close_cursor(c);\nend;").arg(call, how);
        };
        QTest::newRow("FORMAT_CALL_STACK under EXECUTE")
            << setup << viaDbmsSql("show_stack", "dbms_sql.execute(c)")
            << "procedure DEMO.SHOW_STACK|anonymous block|package body SYS.DBMS_SQL|anonymous block|";
        QTest::newRow("UTL_CALL_STACK under EXECUTE")
            << setup << viaDbmsSql("show_frames", "dbms_sql.execute(c)")
            << "SHOW_FRAMES DEMO|__anonymous_block |DBMS_SQL.EXECUTE SYS|__anonymous_block |";
        QTest::newRow("EXECUTE IMMEDIATE adds no frame")
            << setup << "begin execute immediate 'begin show_stack; end;'; end;"
            << "procedure DEMO.SHOW_STACK|anonymous block|anonymous block|";
        QTest::newRow("the frame is gone after EXECUTE, also when the block failed")
            << setup
            << "declare c integer := dbms_sql.open_cursor; n integer;\nbegin\n"
               "  dbms_sql.parse(c, 'begin raise no_data_found; end;', dbms_sql.native);\n"
               "  begin n := dbms_sql.execute(c); exception when no_data_found then null; end;\n"
               "  dbms_sql.close_cursor(c);\n  show_stack;\nend;"
            << "procedure DEMO.SHOW_STACK|anonymous block|";
    }
    void callStackUnderDbmsSql() { Run(); }

    // XMLTYPE methods called on what an object's member function returns: o.f().getclobval(),
    // through an attribute and through SELF in the type's own code.
    void xmlMethodOnMemberResult_data()
    {
        AddColumns();
        const QStringList setup = {
            "create type col_t as object (parent_name varchar2(4000), hierarchy_level number, column_name varchar2(2000), "
            "column_type_name varchar2(128))",
            "create type col_tab as table of col_t",
            "create type details_t as object (cols col_tab,\n"
            "  member function children(a_parent_name varchar2 := null) return xmltype,\n"
            "  member function empty_doc return xmltype)",
            "create type body details_t as\n"
            "  member function children(a_parent_name varchar2 := null) return xmltype is l_result xmltype;\n"
            "  begin\n"
            "    select xmlagg(xmlelement(evalname t.column_name, t.column_type_name)) into l_result\n"
            "      from table(self.cols) t\n"
            "     where (a_parent_name is null and parent_name is null and hierarchy_level = 1 and column_name is not null)\n"
            "    having count(*) > 0;\n"
            "    return l_result;\n"
            "  end;\n"
            "  member function empty_doc return xmltype is begin return xmltype('<none/>'); end;\nend;",
            "create type holder_t as object (d details_t, member function show return clob)",
            "create type body holder_t as member function show return clob is\n"
            "  begin return self.d.children().getclobval(); end; end;"};
        const QString declare = "declare m details_t := details_t(col_tab(col_t(null, 1, 'DUMMY', 'VARCHAR2'), "
                                "col_t('DUMMY', 2, 'X', 'NUMBER')));\n  h holder_t := holder_t(m);\n";
        QTest::newRow("a member's result") << setup << declare + "begin dbms_output.put_line(m.empty_doc().getclobval()); end;"
                                           << "<none/>";
        QTest::newRow("a member's result with a defaulted parameter, made by SQL")
            << setup << declare + "begin dbms_output.put_line(m.children().getstringval()); end;" << "<DUMMY>VARCHAR2</DUMMY>";
        QTest::newRow("tested for NULL, then its method")
            << setup
            << declare + "begin dbms_output.put_line(case when m.children() is null then 'NULL' else m.children().getclobval() end); end;"
            << "<DUMMY>VARCHAR2</DUMMY>";
        QTest::newRow("through an attribute") << setup << declare + "begin dbms_output.put_line(h.d.children().getclobval()); end;"
                                              << "<DUMMY>VARCHAR2</DUMMY>";
        QTest::newRow("through SELF in the type's own method") << setup << declare + "begin dbms_output.put_line(h.show()); end;"
                                                               << "<DUMMY>VARCHAR2</DUMMY>";
        QTest::newRow("EXTRACT then a method, on a member's result")
            << setup << declare + "begin dbms_output.put_line(m.children().extract('/DUMMY/text()').getstringval()); end;"
            << "VARCHAR2";
    }
    void xmlMethodOnMemberResult() { Run(); }

    // A cursor variable bound OUT or IN OUT to a block run by EXECUTE IMMEDIATE: the block opens
    // it, and the caller fetches from it (generic code builds such a block for a type it reads
    // from an ANYDATA).
    void cursorOpenedByDynamicBlock_data()
    {
        AddColumns();
        const QStringList setup{"create type point_t as object (x number, label varchar2(10))",
                                "create type point_list as table of point_t"};
        const QString show = "  dbms_output.put_line(case when c%isopen then 'open' else 'closed' end);\n";
        QTest::newRow("IN OUT, a query of DUAL")
            << setup
            << "declare c sys_refcursor; v number;\nbegin\n"
               "  execute immediate 'begin open :c for select 41 + 1 from dual; end;' using in out c;\n" + show +
                   "  fetch c into v; dbms_output.put_line(v); close c;\nend;"
            << "open|42";
        QTest::newRow("OUT, rows fetched to the end")
            << setup
            << "declare c sys_refcursor; v number;\nbegin\n"
               "  execute immediate 'begin open :c for select level from dual connect by level <= 3; end;' using out c;\n"
               "  loop fetch c into v; exit when c%notfound; dbms_output.put_line(v); end loop;\n"
               "  dbms_output.put_line(c%rowcount); close c;\nend;"
            << "1|2|3|3";
        QTest::newRow("after an IN bind of an ANYDATA, the object it holds")
            << setup
            << "declare c sys_refcursor; p point_t; a anydata := anydata.convertobject(point_t(1, 'one'));\nbegin\n"
               "  execute immediate 'declare l_data point_t; l_value anydata := :a; l_status integer;\n"
               "    begin l_status := l_value.getobject(l_data); open :c for select l_data as \"POINT_T\" from dual; end;'\n"
               "    using in a, in out c;\n" + show +
                   "  fetch c into p; dbms_output.put_line(p.label); close c;\nend;"
            << "open|one";
        QTest::newRow("the elements of a collection held in an ANYDATA")
            << setup
            << "declare c sys_refcursor; p point_t; a anydata := anydata.convertcollection(point_list(point_t(1, 'a'), point_t(2, 'b')));\n"
               "begin\n"
               "  execute immediate 'declare l_data point_list; l_value anydata := :a; l_status integer;\n"
               "    begin l_status := l_value.getcollection(l_data); open :c for select value(x) as \"POINT_T\" from table(l_data) x; end;'\n"
               "    using in a, in out c;\n"
               "  loop fetch c into p; exit when c%notfound; dbms_output.put_line(p.x || p.label); end loop; close c;\nend;"
            << "1a|2b";
        QTest::newRow("a block that leaves it closed")
            << setup << "declare c sys_refcursor;\nbegin\n"
                         "  execute immediate 'begin if 1 = 0 then open :c for select 1 from dual; end if; end;' using in out c;\n" +
                             show + "end;"
            << "closed";
    }
    void cursorOpenedByDynamicBlock() { Run(); }

    // An object bound OUT or IN OUT to a block run by EXECUTE IMMEDIATE comes back whole.
    void objectFromDynamicBlock_data()
    {
        AddColumns();
        const QStringList setup{"create type point_t as object (x number, label varchar2(10))"};
        QTest::newRow("OUT, a constructed object")
            << setup
            << "declare p point_t;\nbegin\n  execute immediate 'begin :p := point_t(3, ''three''); end;' using out p;\n"
               "  dbms_output.put_line(p.x || ' ' || p.label);\nend;"
            << "3 three";
        QTest::newRow("IN OUT, changed by the block")
            << setup
            << "declare p point_t := point_t(1, 'one');\nbegin\n"
               "  execute immediate 'declare l point_t := :p; begin l.x := l.x + 1; l.label := l.label || ''+''; :p := l; end;'\n"
               "    using in out p;\n  dbms_output.put_line(p.x || ' ' || p.label);\nend;"
            << "2 one+";
        QTest::newRow("OUT, the ANYTYPE of a stored type")
            << setup
            << "declare t anytype; tc pls_integer; prec pls_integer; scale pls_integer; len pls_integer; csid pls_integer;\n"
               "  csfrm pls_integer; sname varchar2(128); tname varchar2(128); ver varchar2(30); n pls_integer;\nbegin\n"
               "  execute immediate 'begin :t := anytype.getpersistent(:o, :n); end;' using out t, in 'DEMO', in 'POINT_T';\n"
               "  tc := t.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n);\n"
               "  dbms_output.put_line(tc || ' ' || sname || '.' || tname || ' ' || n);\nend;"
            << "108 DEMO.POINT_T 2";
        QTest::newRow("OUT, NULL left by the block")
            << setup
            << "declare p point_t := point_t(1, 'one');\nbegin\n  execute immediate 'begin :p := null; end;' using out p;\n"
               "  dbms_output.put_line(case when p is null then 'null' else 'set' end);\nend;"
            << "null";
    }
    void objectFromDynamicBlock() { Run(); }
};

BRENVO_TEST(tst_PlsqlDynamicBlocks)
#include "tst_PlsqlDynamicBlocks.moc"
