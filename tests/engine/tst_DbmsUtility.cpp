#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QRegularExpression>
#include <QTest>

using namespace engine;
using namespace enginetest;

// DBMS_UTILITY's name and list handling, hashes, versions, EXPAND_SQL_TEXT and INVALIDATE, and
// DBMS_DESCRIBE.DESCRIBE_PROCEDURE, from PL/SQL and (functions) from SQL.
class tst_DbmsUtility : public QObject
{
    Q_OBJECT
private slots:
    void comma_to_table_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected"); // tablen|entries..|end marker|TABLE_TO_COMMA
        QTest::newRow("plain") << "a,b,c"
                               << "3|a|b|c|end|a,b,c";
        // the entries are cut from the list as they stand
        QTest::newRow("spaces and qualified names")
            << "scott.emp, \"Mixed,Case\".t@lnk"
            << "2|scott.emp| \"Mixed,Case\".t@lnk|end|scott.emp, \"Mixed,Case\".t@lnk";
        QTest::newRow("one name") << "emp"
                                  << "1|emp|end|emp";
        QTest::newRow("a number") << "1,2"
                                  << "ORA-20001";
        QTest::newRow("empty entry") << "a,,b"
                                     << "ORA-20001";
        QTest::newRow("two words") << "a b"
                                   << "ORA-20001";
        QTest::newRow("trailing comma") << "a,"
                                        << "ORA-20001";
    }

    void comma_to_table()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        for (const char *type : {"dbms_utility.uncl_array", "dbms_utility.lname_array"}) {
            const QString block =
                QStringLiteral("declare t %1; n binary_integer; s varchar2(4000);\n"
                               "begin\n"
                               "  dbms_utility.comma_to_table('%2', n, t);\n"
                               "  dbms_output.put_line(n);\n"
                               "  for i in 1 .. n loop dbms_output.put_line(t(i)); end loop;\n"
                               "  if t(n + 1) is null then dbms_output.put_line('end'); end if;\n"
                               "  dbms_utility.table_to_comma(t, n, s);\n"
                               "  dbms_output.put_line(s);\n"
                               "end;")
                    .arg(QLatin1String(type),
                         QString(list).replace(QLatin1Char('\''), QStringLiteral("''")));
            QCOMPARE(BlockOutput(*demo, block), expected);
        }
    }

    void name_tokenize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // a|b|c|dblink|nextpos
        QTest::newRow("schema, table and link") << "scott.emp@dblink"
                                                << "SCOTT|EMP||DBLINK|16";
        QTest::newRow("quoted part kept") << "\"Mixed\".b.c"
                                          << "Mixed|B|C||11";
        QTest::newRow("stops at a comma") << "a.b, c"
                                          << "A|B|||3";
        QTest::newRow("starts with a digit") << "1abc"
                                             << "ORA-00931";
    }

    void name_tokenize()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        const QString block =
            QStringLiteral(
                "declare a varchar2(128); b varchar2(128); c varchar2(128); l varchar2(128); p "
                "binary_integer;\n"
                "begin dbms_utility.name_tokenize('%1', a, b, c, l, p);\n"
                "dbms_output.put_line(a || '|' || b || '|' || c || '|' || l || '|' || p); end;")
                .arg(name);
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    void canonicalize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "emp" << 30 << "EMP";
        QTest::newRow("quoted") << "\"Emp\"" << 30 << "Emp";
        QTest::newRow("dotted") << "a.\"b\".c" << 30 << "\"A\".\"b\".\"C\"";
        QTest::newRow("cut to length") << "abcdef" << 3 << "ABC";
    }

    void canonicalize()
    {
        QFETCH(QString, name);
        QFETCH(int, length);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(
            BlockOutput(
                *demo, QStringLiteral(
                           "declare c varchar2(100); begin dbms_utility.canonicalize('%1', c, %2); "
                           "dbms_output.put_line(c); end;")
                           .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")))
                           .arg(length)),
            expected);
    }

    void name_resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("expected"); // schema|part1|part2|dblink|part1_type
        QTest::newRow("table") << "emp" << 0 << "DEMO|EMP|||2";
        QTest::newRow("view") << "demo.emp_dept_v" << 0 << "DEMO|EMP_DEPT_V|||4";
        QTest::newRow("synonym followed") << "staff" << 0 << "DEMO|EMP|||2";
        QTest::newRow("public synonym followed") << "all_users" << 0 << "SYS|ALL_USERS|||4";
        QTest::newRow("procedure") << "np_proc" << 1 << "DEMO||NP_PROC||7";
        QTest::newRow("function through a synonym") << "np_fn_syn" << 1 << "DEMO||NP_FN||8";
        QTest::newRow("package member") << "np_pkg.run" << 1 << "DEMO|NP_PKG|RUN||9";
        QTest::newRow("remote") << "scott.emp@far" << 0 << "SCOTT|EMP||FAR|0";
        QTest::newRow("unknown") << "nope" << 1 << "ORA-06564";
        QTest::newRow("a table is no code") << "emp" << 1 << "ORA-06564";
    }

    void name_resolve()
    {
        QFETCH(QString, name);
        QFETCH(int, context);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(
            RunAll(*demo,
                   {"create synonym staff for emp", "create procedure np_proc is begin null; end;",
                    "create function np_fn return number is begin return 1; end;",
                    "create synonym np_fn_syn for np_fn",
                    "create package np_pkg as procedure run; end;",
                    "create package body np_pkg as procedure run is begin null; end; end;"}),
            0);
        const QString block =
            QStringLiteral(
                "declare s varchar2(128); p1 varchar2(128); p2 varchar2(128); l varchar2(128); t "
                "number; o number;\n"
                "begin dbms_utility.name_resolve('%1', %2, s, p1, p2, l, t, o);\n"
                "dbms_output.put_line(s || '|' || p1 || '|' || p2 || '|' || l || '|' || t); end;")
                .arg(name)
                .arg(context);
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    void functions_from_sql_and_plsql()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        // the same name always hashes to the same bucket, within base .. base + size - 1
        const QString hash = QueryText(
            *demo, "select dbms_utility.get_hash_value('SCOTT.EMP', 1000, 1024) from dual");
        QVERIFY(hash.toInt() >= 1000 && hash.toInt() < 2024);
        QCOMPARE(BlockOutput(*demo,
                             "begin dbms_output.put_line(dbms_utility.get_hash_value('SCOTT.EMP', "
                             "1000, 1024)); end;"),
                 hash);
        QCOMPARE(QueryText(*demo, "select dbms_utility.get_hash_value('x', 0, 1) from dual"),
                 QStringLiteral("0"));
        QCOMPARE(RunAll(*demo, {"select dbms_utility.get_hash_value('x', 0, 0) from dual"}), 6502);
        QCOMPARE(QueryText(*demo, "select dbms_utility.port_string from dual"),
                 QStringLiteral("x86_64/Linux 2.4.xx"));
        QCOMPARE(QueryText(*demo, "select sign(dbms_utility.get_cpu_time + 1) from dual"),
                 QStringLiteral("1"));
        QCOMPARE(BlockOutput(
                     *demo,
                     "declare v varchar2(30); c varchar2(30); begin dbms_utility.db_version(v, c); "
                     "dbms_output.put_line(v || ' ' || c); end;"),
                 QStringLiteral("19.3.0.0.0 19.0.0"));
    }

    void expand_sql_text_replaces_views()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create view rich_v (who, pay) as select ename, sal from "
                                "emp_dept_v where sal > 2000"}),
                 0);
        const QString query = QStringLiteral(
            "select r.who, pay from rich_v r join dept d on d.dname = 'SALES' order by 1");
        auto stmt =
            demo->Prepare(QStringLiteral("begin dbms_utility.expand_sql_text(:q, :x); end;"));
        stmt->Bind(QStringLiteral("Q"), QVariant(query));
        stmt->Bind(QStringLiteral("X"), QVariant(QString()));
        stmt->Execute();
        const QString expanded = stmt->BindValue(QStringLiteral("X")).Value.toString();
        // no view is read any more; their names may stay as the aliases of their queries
        static const QRegularExpression readsView(
            QStringLiteral("(from|join)\\s+\"?(rich_v|emp_dept_v)"),
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!readsView.match(expanded).hasMatch(), qPrintable(expanded));
        QVERIFY2(expanded.contains(QLatin1String("FROM emp e JOIN dept d")), qPrintable(expanded));
        QCOMPARE(QueryText(*demo, expanded), QueryText(*demo, query));
        QCOMPARE(RunAll(*demo, {"declare x clob; begin dbms_utility.expand_sql_text('select * from "
                                "nope', x); end;"}),
                 942);
    }

    void invalidate_marks_code_for_compilation()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create procedure inv_p is begin null; end;"}), 0);
        const QString id =
            QueryText(*demo, "select object_id from user_objects where object_name = 'INV_P'");
        QCOMPARE(RunAll(*demo, {QStringLiteral("begin dbms_utility.invalidate(%1); end;").arg(id)}),
                 0);
        QCOMPARE(QueryText(*demo, "select status from user_objects where object_name = 'INV_P'"),
                 QStringLiteral("INVALID"));
        QCOMPARE(RunAll(*demo, {"begin inv_p; end;"}), 0);
        QCOMPARE(QueryText(*demo, "select status from user_objects where object_name = 'INV_P'"),
                 QStringLiteral("VALID"));
        const QString dual = QueryText(
            *demo, "select object_id from all_objects where owner = 'SYS' and object_name = 'DUAL' "
                   "and object_type = 'TABLE'");
        QCOMPARE(
            RunAll(*demo, {QStringLiteral("begin dbms_utility.invalidate(%1); end;").arg(dual)}),
            20001);
        QCOMPARE(RunAll(*demo, {"begin dbms_utility.invalidate(-5); end;"}), 20000);
    }

    void describe_procedure_lists_the_arguments_data()
    {
        QTest::addColumn<QString>("name");
        // position:datatype:in_out:default_value for each argument
        QTest::addColumn<QString>("expected");
        QTest::newRow("procedure") << "dsc_proc"
                                   << "1:2:0:0 2:1:1:0 3:12:0:1 4:252:2:0";
        QTest::newRow("package function") << "demo.dsc_pkg.f"
                                          << "0:2:1:0 1:1:0:0";
        QTest::newRow("package alone") << "dsc_pkg"
                                       << "ORA-20001";
        QTest::newRow("unknown") << "nope"
                                 << "ORA-06564";
    }

    void describe_procedure_lists_the_arguments()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(
            RunAll(*demo, {"create procedure dsc_proc(a in number, b out varchar2, c in date "
                           "default sysdate, "
                           "d in out boolean) is begin null; end;",
                           "create package dsc_pkg as function f(x varchar2) return number; end;"}),
            0);
        const QString block =
            QStringLiteral("declare ov dbms_describe.number_table; po dbms_describe.number_table; "
                           "lv dbms_describe.number_table;\n"
                           "  an dbms_describe.varchar2_table; dt dbms_describe.number_table; dv "
                           "dbms_describe.number_table;\n"
                           "  io dbms_describe.number_table; ln dbms_describe.number_table; pr "
                           "dbms_describe.number_table;\n"
                           "  sc dbms_describe.number_table; rd dbms_describe.number_table; sp "
                           "dbms_describe.number_table;\n"
                           "  s varchar2(4000);\n"
                           "begin\n"
                           "  dbms_describe.describe_procedure('%1', null, null, ov, po, lv, an, "
                           "dt, dv, io, ln, pr, sc, rd, sp);\n"
                           "  for i in 1 .. po.count loop s := s || ' ' || po(i) || ':' || dt(i) "
                           "|| ':' || io(i) || ':' || dv(i); end loop;\n"
                           "  dbms_output.put_line(ltrim(s));\n"
                           "end;")
                .arg(name);
        QCOMPARE(BlockOutput(*demo, block), expected);
    }
};

BRENVO_TEST(tst_DbmsUtility)
#include "tst_DbmsUtility.moc"
