#include "LanguageTestUtil.h"
#include "TestRegistry.h"

#include "language/PLSQLAnalyzer.h"

#include <QRandomGenerator>
#include <QTest>

namespace
{

const char *ObjectTypeName(TPLSQLObjectType type)
{
    static const char *const names[] = {
        "Cursor",    "CursorOpen", "RefCursor", "Function", "LoopCursor", "Package", "PackageBody",
        "Procedure", "Trigger",    "Type",      "TypeBody", "Variable",   "Unknown"};
    return names[type];
}

void DumpItem(const TPLSQLItem *item, int depth, QStringList &lines)
{
    lines << QString(depth * 2, ' ') +
                 QString("%1 %2 %3-%4")
                     .arg(ObjectTypeName(item->ObjectType()), item->ObjectName())
                     .arg(item->LineNr())
                     .arg(item->EndLineNr());
    for (int i = 0; i < item->ItemCount(); ++i) {
        DumpItem(item->Items(i), depth + 1, lines);
    }
}

// One line per item: kind, name and line range, children indented below their parent.
QString Outline(const TPLSQLAnalyzer &analyzer)
{
    QStringList lines;
    for (int i = 0; i < analyzer.ItemCount(); ++i) {
        DumpItem(analyzer.Items(i), 0, lines);
    }
    return lines.join('\n');
}

} // namespace

class tst_PLSQLAnalyzer : public QObject
{
    Q_OBJECT
private slots:
    void outline_data();
    void outline();
    void package_with_nested_units();
    void overloads_are_numbered();
    void cursor_columns_and_shortcuts();
    void variables_offered_from_the_package_spec();
    void nested_units_offer_the_enclosing_names();
    void body_without_spec_offers_its_variables_once();
    void item_at_line();
    void truncated_and_random_sources_give_some_outline();
};

void tst_PLSQLAnalyzer::outline_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    QTest::newRow("package spec")
        << "CREATE OR REPLACE PACKAGE p AS\n  PROCEDURE a;\n  FUNCTION b RETURN NUMBER;\nEND;\n/\n"
        << "Package p 1-5\n  Procedure a 2-2\n  Function b 3-3";
    QTest::newRow("package body members end at their END")
        << "CREATE PACKAGE BODY p AS\nPROCEDURE a IS BEGIN NULL; END;\nFUNCTION f RETURN NUMBER "
           "IS\nBEGIN\n  RETURN 1;\nEND f;\nEND;\n/"
        << "PackageBody p 1-8\n  Procedure a 2-2\n  Function f 3-8";
    QTest::newRow("owner name") << "CREATE PROCEDURE owner.p IS BEGIN NULL; END;"
                                << "Procedure p 1--1";
    QTest::newRow("quoted name") << "CREATE PROCEDURE \"My Proc\" IS BEGIN NULL; END;\n/"
                                 << "Procedure \"My Proc\" 1-2";
    QTest::newRow("cursor and loop cursor")
        << "CREATE PACKAGE BODY p AS\nCURSOR c (p_id NUMBER) IS SELECT a, b x FROM t;\nPROCEDURE q "
           "IS\nBEGIN\nFOR r IN c LOOP\nNULL;\nEND LOOP;\nEND;\nEND;\n/"
        << "PackageBody p 1-10\n  Cursor c 2-2\n  Procedure q 3-10\n    LoopCursor r 5-5";
    QTest::newRow("declaring keyword at the end") << "CREATE PROCEDURE"
                                                  << "";
    QTest::newRow("name at the end") << "CREATE PROCEDURE p"
                                     << "";
    QTest::newRow("ddl in strings")
        << "BEGIN\n  EXECUTE IMMEDIATE 'CREATE PROCEDURE x IS BEGIN NULL; END;';\n  v := q'[CREATE "
           "PACKAGE y AS END;]';\nEND;\n/"
        << "";
    QTest::newRow("crlf and cr lines count alike")
        << "CREATE PACKAGE p AS\r\n  PROCEDURE a;\r  PROCEDURE b;\nEND;\r\n/"
        << "Package p 1-5\n  Procedure a 2-2\n  Procedure b 3-3";
    QTest::newRow("type body") << ReadLanguageDataFile(
                                      TestDataPath(QStringLiteral("/person_type.sql")))
                               << "Type person_t 3-12\n  Function full_name 7-7\n  Function age_at "
                                  "8-8\n  Function create_person 9-10\n"
                                  "TypeBody person_t 13-29\n  Function full_name 14-18\n  Function "
                                  "age_at 19-23\n  Function create_person 24-29";
    QTest::newRow("trigger")
        << ReadLanguageDataFile(TestDataPath(QStringLiteral("/audit_trigger.sql")))
        << "Trigger trg_orders_audit 1-18\n  Variable v_action 5-5\n  Variable v_user 6-19";
    QTest::newRow("script with ddl in strings")
        << ReadLanguageDataFile(TestDataPath(QStringLiteral("/deploy_script.sql"))) << "";

    // Units nested in a member: the member's body goes on after them, so nothing of it becomes
    // a package item and its loop cursor is the member's child.
    QTest::newRow("package body member with nested units")
        << ReadLanguageDataFile(TestDataPath(QStringLiteral("/billing_pkg.sql")))
        << "PackageBody billing 1-25\n  Variable g_rate 2-2\n  Procedure run 3-19\n"
           "    Procedure add_line 5-8\n    Function rate 9-15\n    LoopCursor r 16-16\n"
           "  Procedure other 20-25";
    QTest::newRow("standalone procedure with nested units")
        << "CREATE OR REPLACE PROCEDURE report IS\n  v_sum NUMBER := 0;\n"
           "  FUNCTION fmt (p NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN TO_CHAR(p);\n"
           "  END fmt;\n  PROCEDURE show (p VARCHAR2) IS\n  BEGIN\n    put(p);\n  END show;\n"
           "BEGIN\n  FOR r IN c_rows LOOP\n    show(fmt(r.n));\n  END LOOP;\nEND report;\n/"
        << "Procedure report 1-16\n  Function fmt 3-6\n  Procedure show 7-11\n"
           "  LoopCursor r 12-12";
    QTest::newRow("forward declaration of a nested unit")
        << "CREATE PROCEDURE p IS\n  FUNCTION f RETURN NUMBER;\n  FUNCTION f RETURN NUMBER IS\n"
           "  BEGIN\n    RETURN 1;\n  END f;\nBEGIN\n  FOR i IN 1 .. f LOOP\n    x := i;\n"
           "  END LOOP;\nEND;\n/"
        << "Procedure p 1-12\n  Function f 2-2\n  Function f 3-7\n  LoopCursor i 8-8";
    QTest::newRow("two levels of nesting in a package body")
        << "CREATE PACKAGE BODY p AS\nPROCEDURE outer_p IS\n  FUNCTION mid RETURN NUMBER IS\n"
           "    PROCEDURE inner_p IS\n    BEGIN\n      FOR r IN c LOOP NULL; END LOOP;\n"
           "    END inner_p;\n  BEGIN\n    inner_p;\n    RETURN 1;\n  END mid;\nBEGIN\n"
           "  x := mid;\nEND outer_p;\nPROCEDURE last_p IS\nBEGIN\n  y := 1;\nEND;\nEND p;\n/"
        << "PackageBody p 1-20\n  Procedure outer_p 2-14\n    Function mid 3-11\n"
           "      Procedure inner_p 4-7\n        LoopCursor r 6-6\n  Procedure last_p 15-20";
    QTest::newRow("two levels of nesting in a standalone function")
        << "CREATE FUNCTION f RETURN NUMBER IS\n  PROCEDURE a IS\n    PROCEDURE b IS\n    BEGIN\n"
           "      NULL;\n    END b;\n  BEGIN\n    b;\n  END a;\n  PROCEDURE c IS\n  BEGIN\n"
           "    a;\n  END c;\nBEGIN\n  c;\n  RETURN 1;\nEND f;\n/"
        << "Function f 1-18\n  Procedure a 2-9\n    Procedure b 3-6\n  Procedure c 10-13";

    // Local types and OPEN statements leave the member's section as it was: its nested unit,
    // BEGIN and END are found, and its cursor opens are its children.
    QTest::newRow("member with local types and cursor opens")
        << ReadLanguageDataFile(TestDataPath(QStringLiteral("/ledger_body.sql")))
        << "PackageBody ledger 1-29\n  Variable g_rate 2-2\n  Variable g_name 3-3\n"
           "  Cursor c_lines 4-4\n  Procedure post 5-23\n    Type t_entry 6-6\n"
           "    Type t_entries 7-9\n    Function scaled 10-14\n    CursorOpen c_lines 15-15\n"
           "    CursorOpen c_lines 16-16\n    CursorOpen rc 17-17\n  Procedure close_all 24-29";
    QTest::newRow("standalone procedure with a local type and an open")
        << "CREATE PROCEDURE p IS\n  TYPE t IS TABLE OF NUMBER;\n  PROCEDURE q IS\n  BEGIN\n"
           "    NULL;\n  END q;\nBEGIN\n  OPEN c;\n  q;\nEND p;\n/"
        << "Procedure p 1-11\n  Type t 2-2\n  Procedure q 3-7\n  CursorOpen c 8-8";
}

void tst_PLSQLAnalyzer::outline()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(source);
    QCOMPARE(Outline(analyzer), expected);
}

void tst_PLSQLAnalyzer::package_with_nested_units()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        ReadLanguageDataFile(TestDataPath(QStringLiteral("/orders_pkg.sql"))));
    TPLSQLItem *spec = analyzer.ItemByType("ORDERS_PKG", potPackage);
    QVERIFY(spec);
    QCOMPARE(spec->LineNr(), 3);
    QCOMPARE(spec->EndLineNr(), 24);
    QCOMPARE(spec->ObjectTypeDescription(), QString("PACKAGE"));
    QStringList members;
    for (int i = 0; i < spec->ItemCount(); ++i) {
        members << QString("%1 %2").arg(spec->Items(i)->ObjectTypeDescription(),
                                        spec->Items(i)->ObjectName());
    }
    QCOMPARE(members, QStringList({"VARIABLE g_order_count", "VARIABLE c_max_lines", "TYPE t_line",
                                   "VARIABLE quantity", "TYPE t_lines", "CURSOR c_open_orders",
                                   "PROCEDURE place_order", "FUNCTION order_total",
                                   "PROCEDURE cancel_order"}));
    QCOMPARE(spec->Items(0)->Header(), QStringList({"NUMBER:=0"}));
    QCOMPARE(spec->Items(1)->Header(), QStringList({"CONSTANTPLS_INTEGER:=500"}));
    QCOMPARE(spec->Items(8)->CompletionNames(),
             QStringList({"p_order_id ,IN,NUMBER,,", "p_reason ,IN OUT NOCOPY,VARCHAR2,)"}));
    QCOMPARE(spec->Items(7)->CompletionNames(),
             QStringList({"p_order_id ,IN,orders.order_id%TYPE,)"}));

    TPLSQLItem *body = analyzer.ItemByType("orders_pkg", potPackageBody);
    QVERIFY(body);
    QCOMPARE(body->LineNr(), 25);
    QCOMPARE(body->Items(1)->ObjectName(), QString("log_error"));
    QCOMPARE(body->Items(1)->LineNr(), 28);
    QCOMPARE(body->Items(1)->EndLineNr(), 34);
    QCOMPARE(body->Items(1)->Header(), QStringList({"PROCEDURE log_error (p_text IN VARCHAR2) "}));
    TPLSQLItem *place = body->Items(2);
    QCOMPARE(place->ObjectName(), QString("place_order"));
    QCOMPARE(place->OverloadNr(), 1);
    QCOMPARE(place->CompletionNames2(),
             QStringList({"v_order_id , ,NUMBER", "v_total , ,NUMBER:=0"}));
    QCOMPARE(place->ItemCount(), 2);
    QCOMPARE(place->Items(0)->ObjectName(), QString("line_price"));
    QCOMPARE(place->Items(0)->Parent(), place);
    QCOMPARE(place->Items(0)->LineNr(), 39);
    QCOMPARE(place->Items(1)->ObjectType(), potLoopCursor);
    QCOMPARE(place->Items(1)->ObjectName(), QString("i"));
    QCOMPARE(place->EndLineNr(), 59);
    // Nothing of place_order's body is a package item.
    QStringList bodyItems;
    for (int i = 0; i < body->ItemCount(); ++i) {
        bodyItems << body->Items(i)->ObjectName();
    }
    QCOMPARE(bodyItems, QStringList({"g_last_error", "log_error", "place_order", "order_total",
                                     "cancel_order"}));
    QCOMPARE(place->Items(0)->ImageIndex(), 30);
    QCOMPARE(place->ImageIndex(), 93);
    QCOMPARE(body->ImageIndex(), 32);
}

void tst_PLSQLAnalyzer::overloads_are_numbered()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        "CREATE PACKAGE BODY p AS\nPROCEDURE a IS BEGIN NULL; END;\n"
        "PROCEDURE A(x NUMBER) IS BEGIN NULL; END;\nPROCEDURE b IS BEGIN NULL; END;\n"
        "END;\n/");
    TPLSQLItem *body = analyzer.Items(0);
    QCOMPARE(body->ItemCount(), 3);
    QCOMPARE(body->Items(0)->OverloadNr(), 1);
    QCOMPARE(body->Items(1)->OverloadNr(), 2);
    QCOMPARE(body->Items(2)->OverloadNr(), 1);
    QCOMPARE(body->Items(1)->Header(), QStringList({"PROCEDURE A(x NUMBER) "}));
}

void tst_PLSQLAnalyzer::cursor_columns_and_shortcuts()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        "CREATE PACKAGE BODY p AS\nCURSOR c (p_id NUMBER) IS SELECT a, b x FROM t;\n"
        "CURSOR d (p_id IN NUMBER) IS SELECT a FROM t;\n"
        "PROCEDURE q IS\nBEGIN\nFOR r IN c LOOP\nNULL;\nEND LOOP;\nEND;\nEND;\n/");
    TPLSQLItem *body = analyzer.Items(0);
    TPLSQLItem *c = body->Items(0);
    QCOMPARE(c->ObjectName(), QString("c"));
    QCOMPARE(c->CompletionNames(), QStringList({"p_id , ,NUMBER, ,)", "a", "x"}));
    QCOMPARE(body->Items(1)->CompletionNames().value(0), QString("p_id ,IN,NUMBER,)"));

    QStringList list;
    analyzer.GetShortcutsFromItem(c, list, ptParameter);
    QCOMPARE(list, QStringList({"c,p_id , ,NUMBER, ", "c,a", "c,x"}));

    TPLSQLItem *loop = body->Items(2)->Items(0);
    QCOMPARE(loop->ObjectType(), potLoopCursor);
    QCOMPARE(loop->CursorName(), QString("c"));
    QCOMPARE(loop->EndLineNr(), 6);
    list.clear();
    analyzer.GetShortcutsFromItem(loop, list, ptCursorColumn);
    QCOMPARE(list, QStringList({"r,p_id , ,NUMBER, ", "r,a", "r,x"}));
    list.clear();
    analyzer.GetShortcutsFromItem(nullptr, list, ptVariable);
    QVERIFY(list.isEmpty());
}

void tst_PLSQLAnalyzer::variables_offered_from_the_package_spec()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        "CREATE PACKAGE p AS\n  g_count NUMBER := 0;\nEND;\n/\n"
        "CREATE PACKAGE BODY p AS\n  g_name VARCHAR2(10);\n"
        "  PROCEDURE q IS\n    v_x NUMBER;\n  BEGIN\n    NULL;\n  END;\nEND;\n/\n");
    QCOMPARE(analyzer.ItemCount(), 2);
    TPLSQLItem *q = analyzer.Items(1)->Items(1);
    QCOMPARE(q->ObjectName(), QString("q"));
    QStringList list;
    analyzer.GetShortcutsFromItem(q, list, ptVariable);
    QCOMPARE(list, QStringList({"q,v_x , ,NUMBER", "q,g_name, ,VARCHAR2(10), ",
                                "q,g_count, ,NUMBER:=0, "}));
}

void tst_PLSQLAnalyzer::nested_units_offer_the_enclosing_names()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        ReadLanguageDataFile(TestDataPath(QStringLiteral("/billing_pkg.sql"))));
    TPLSQLItem *body = analyzer.Items(0);
    TPLSQLItem *run = body->Items(1);
    TPLSQLItem *addLine = run->Items(0);
    QCOMPARE(run->CompletionNames(), QStringList({"p_id ,IN,NUMBER,)"}));
    QCOMPARE(run->CompletionNames2(), QStringList({"v_total , ,NUMBER:=0"}));
    QCOMPARE(addLine->CompletionNames(), QStringList({"p_amount , ,NUMBER, ,)"}));
    QVERIFY(addLine->CompletionNames2().isEmpty());
    QCOMPARE(run->Items(2)->CompletionNames(), QStringList({"amount"}));

    QStringList list;
    analyzer.GetShortcutsFromItem(addLine, list, ptVariable);
    // The enclosing member's locals, then the package body's variables.
    QCOMPARE(list.mid(0, 2), QStringList({"add_line,v_total , ,NUMBER:=0,run",
                                          "add_line,g_rate, ,NUMBER:=1, "}));

    QCOMPARE(analyzer.ItemAtLine(7, false), addLine);
    QCOMPARE(analyzer.ItemAtLine(11, false), run->Items(1));
    QCOMPARE(analyzer.ItemAtLine(17, false), run);
    QCOMPARE(analyzer.ItemAtLine(22, false), body->Items(2));
}

void tst_PLSQLAnalyzer::body_without_spec_offers_its_variables_once()
{
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(
        ReadLanguageDataFile(TestDataPath(QStringLiteral("/ledger_body.sql"))));
    QCOMPARE(analyzer.ItemCount(), 1);
    TPLSQLItem *body = analyzer.Items(0);
    const QStringList bodyVariables({"g_rate, ,NUMBER:=1, ", "g_name, ,VARCHAR2(30), "});
    auto prefixed = [&bodyVariables](const QString &name) {
        QStringList out;
        for (const QString &v : bodyVariables) {
            out << name + "," + v;
        }
        return out;
    };

    QStringList list;
    TPLSQLItem *closeAll = body->Items(4);
    QCOMPARE(closeAll->ObjectName(), QString("close_all"));
    list.clear();
    analyzer.GetShortcutsFromItem(closeAll, list, ptVariable);
    QCOMPARE(list, prefixed("close_all"));

    // A specification later in the text is still found by its kind, and the body is not.
    analyzer.ParseSource(
        ReadLanguageDataFile(TestDataPath(QStringLiteral("/ledger_body.sql"))) +
        "CREATE PACKAGE ledger AS\n  g_limit NUMBER;\nEND;\n/\n");
    QCOMPARE(analyzer.ItemCount(), 2);
    list.clear();
    analyzer.GetShortcutsFromItem(analyzer.Items(0)->Items(4), list, ptVariable);
    QCOMPARE(list, prefixed("close_all") << "close_all,g_limit, ,NUMBER, ");
}

void tst_PLSQLAnalyzer::item_at_line()
{
    TPLSQLAnalyzer analyzer;
    QVERIFY(!analyzer.ItemAtLine(1, true));
    analyzer.ParseSource("\n\nCREATE PACKAGE BODY p AS\nPROCEDURE a IS\nBEGIN\nNULL;\nEND;\n"
                         "PROCEDURE b IS\nBEGIN\nNULL;\nEND;\nEND;\n/\n");
    TPLSQLItem *body = analyzer.Items(0);
    QCOMPARE(analyzer.ItemAtLine(1, false), body);
    QCOMPARE(analyzer.ItemAtLine(6, true), body);
    QCOMPARE(analyzer.ItemAtLine(6, false), body->Items(0));
    QCOMPARE(analyzer.ItemAtLine(10, false), body->Items(1));
    QCOMPARE(analyzer.ItemAtLine(3, false), body);
    QCOMPARE(analyzer.ItemByName("P"), body);
    QVERIFY(!analyzer.ItemByType("p", potPackage));
    analyzer.Clear();
    QCOMPARE(analyzer.ItemCount(), 0);
}

void tst_PLSQLAnalyzer::truncated_and_random_sources_give_some_outline()
{
    // The user is typing: every prefix of a real file must be read without an error.
    TPLSQLAnalyzer analyzer;
    for (const QString &path : LanguageDataFiles()) {
        const QString text = ReadLanguageDataFile(path);
        for (int size = 0; size <= text.size(); size += 3) {
            try {
                analyzer.ParseSource(text.left(size));
                analyzer.ItemAtLine(size % 40, false);
            } catch (const std::exception &error) {
                QFAIL(qPrintable(QString("%1 at %2: %3").arg(path).arg(size).arg(error.what())));
            }
        }
    }
    // Random characters, NUL and non-Latin text included.
    const QString alphabet =
        QString::fromUtf8(
            "abcdefqnQN'\"[]{}<>()*/-;:=.,|@%$#_0123456789eE \t\r\n\xC3\xA9\xE2\x82\xAC") +
        QChar(0);
    QRandomGenerator random(4711);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int size = int(random.bounded(200));
        for (int i = 0; i < size; ++i) {
            text += alphabet[int(random.bounded(int(alphabet.size())))];
        }
        try {
            analyzer.ParseSource(text);
            QStringList list;
            for (int i = 0; i < analyzer.ItemCount(); ++i) {
                analyzer.GetShortcutsFromItem(analyzer.Items(i), list, ptVariable);
            }
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QString("%1 on %2").arg(error.what(), text)));
        }
    }
}

BRENVO_TEST(tst_PLSQLAnalyzer)
#include "tst_PLSQLAnalyzer.moc"
