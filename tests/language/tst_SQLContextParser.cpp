#include "TestRegistry.h"

#include "language/SQLContextParser.h"

#include <QTest>

#include <functional>

namespace
{

// Reads the text up to the caret ("|") and reports one field of the context there.
int ContextFieldAt(TSQLContextParser &parser, QString text, const QString &field)
{
    const int caret = int(text.indexOf('|'));
    text.remove(caret, 1);
    parser.StartParser(text);
    while (parser.Pos() < caret && parser.Next() != ttNull) {
    }
    const QHash<QString, std::function<int()>> fields = {
        {"SQLStatementType", [&] { return int(parser.SQLStatementType()); }},
        {"SQLStatementSubType", [&] { return int(parser.SQLStatementSubType()); }},
        {"SelectState", [&] { return int(parser.SelectState()); }},
        {"InsertState", [&] { return int(parser.InsertState()); }},
        {"UpdateState", [&] { return int(parser.UpdateState()); }},
        {"DeleteState", [&] { return int(parser.DeleteState()); }},
        {"MergeState", [&] { return int(parser.MergeState()); }},
        {"FetchState", [&] { return int(parser.FetchState()); }},
        {"ExecuteState", [&] { return int(parser.ExecuteState()); }},
        {"ExceptState", [&] { return int(parser.ExceptState()); }},
        {"ScriptState", [&] { return int(parser.ScriptState()); }},
        {"DbaState", [&] { return int(parser.DbaState()); }},
        {"PLSQLState", [&] { return int(parser.PLSQLState()); }},
        {"PLSQLSubState", [&] { return int(parser.PLSQLSubState()); }},
        {"PLSQLControlState", [&] { return int(parser.PLSQLControlState()); }},
        {"Level", [&] { return parser.Level(); }},
        {"LevelSQL", [&] { return parser.LevelSQL(); }},
        {"LevelParen", [&] { return parser.LevelParen(); }},
        {"LevelComma", [&] { return parser.LevelComma(); }},
        {"LevelKeywordLen", [&] { return parser.LevelKeywordLen(); }},
        {"KeywordType", [&] { return int(parser.KeywordType()); }},
        {"NestedUnitDepth", [&] { return parser.NestedUnitDepth(); }},
    };
    return fields.value(field, [] { return -999; })();
}

} // namespace

class tst_SQLContextParser : public QObject
{
    Q_OBJECT
private slots:
    void context_at_caret_data();
    void context_at_caret();
    void thousand_nested_parentheses_degrade_gracefully();
    void deep_nesting_of_queries_and_blocks_stays_bounded();
    void a_second_run_starts_from_a_cleared_context();
};

void tst_SQLContextParser::context_at_caret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");

    const QString ins = "INSERT INTO t (a, b) VALUES (1, 2)";
    QTest::newRow("select type") << "SELECT| a FROM t;"
                                 << "SQLStatementType" << int(sqlSelect);
    QTest::newRow("select level") << "SELECT| a FROM t;"
                                  << "LevelSQL" << 1;
    QTest::newRow("select keyword length") << "SELECT| a FROM t;"
                                           << "LevelKeywordLen" << 6;
    QTest::newRow("select from") << "SELECT a FROM| t;"
                                 << "SelectState" << int(slFromList);
    QTest::newRow("select done") << "SELECT a FROM t;|"
                                 << "SQLStatementType" << int(sqlNone);
    QTest::newRow("select done state") << "SELECT a FROM t;|"
                                       << "SelectState" << int(slNone);
    QTest::newRow("select done level") << "SELECT a FROM t;|"
                                       << "LevelSQL" << 0;
    QTest::newRow("select flavour") << "SELECT| a"
                                    << "KeywordType" << int(ttKeyword);
    QTest::newRow("semicolon flavour") << "x;|"
                                       << "KeywordType" << int(ttKeywordPLSQL);
    QTest::newRow("insert") << "INSERT| INTO t"
                            << "InsertState" << int(inInsertInto);
    QTest::newRow("insert into") << "INSERT INTO| t"
                                 << "InsertState" << int(inInsertTable);
    QTest::newRow("insert columns") << "INSERT INTO t (a|, b)"
                                    << "InsertState" << int(inColumnList);
    QTest::newRow("insert after columns") << "INSERT INTO t (a, b)| VALUES"
                                          << "InsertState" << int(inAfterColumnList);
    QTest::newRow("insert values") << "INSERT INTO t (a, b) VALUES| (1)"
                                   << "InsertState" << int(inInsertValues);
    QTest::newRow("insert select type") << "INSERT INTO t SELECT| a FROM u"
                                        << "SQLStatementType" << int(sqlSelect);
    QTest::newRow("insert select state") << "INSERT INTO t SELECT| a FROM u"
                                         << "InsertState" << int(inInsertTable);
    QTest::newRow("insert select level") << "INSERT INTO t SELECT| a FROM u"
                                         << "LevelSQL" << 1;
    QTest::newRow("insert values query") << "INSERT INTO t VALUES ((SELECT| 1 FROM dual))"
                                         << "InsertState" << int(inInsertSelect);
    QTest::newRow("insert values query level") << "INSERT INTO t VALUES ((SELECT| 1 FROM dual))"
                                               << "LevelSQL" << 2;
    QTest::newRow("subquery level") << "SELECT a FROM t WHERE x IN (SELECT| b FROM u) AND y = 1"
                                    << "LevelSQL" << 2;
    QTest::newRow("after subquery level")
        << "SELECT a FROM t WHERE x IN (SELECT b FROM u)| AND y = 1"
        << "LevelSQL" << 1;
    QTest::newRow("after subquery state")
        << "SELECT a FROM t WHERE x IN (SELECT b FROM u)| AND y = 1"
        << "SelectState" << int(slWhereClause);
    QTest::newRow("comma in call") << "SELECT f(a, b|), c FROM t"
                                   << "LevelComma" << 1;
    QTest::newRow("comma after call") << "SELECT f(a, b)|, c FROM t"
                                      << "LevelComma" << 0;
    QTest::newRow("comma outer") << "SELECT f(a, b),| c FROM t"
                                 << "LevelComma" << 1;
    QTest::newRow("between") << "SELECT a FROM t WHERE x BETWEEN| 1 AND 2 AND y = 3"
                             << "SQLStatementSubType" << int(sqsWhere_Between);
    QTest::newRow("between and") << "SELECT a FROM t WHERE x BETWEEN 1 AND| 2 AND y = 3"
                                 << "SQLStatementSubType" << int(sqsWhere_BetweenAnd);
    QTest::newRow("between done") << "SELECT a FROM t WHERE x BETWEEN 1 AND 2 AND| y = 3"
                                  << "SQLStatementSubType" << int(sqsNone);
    QTest::newRow("union stays level") << "SELECT 1 FROM dual UNION SELECT| 2 FROM dual"
                                       << "LevelSQL" << 1;
    QTest::newRow("group by") << "SELECT a FROM t GROUP BY| a"
                              << "SelectState" << int(slGroupBy);
    QTest::newRow("order by") << "SELECT a FROM t ORDER BY| a"
                              << "SelectState" << int(slOrderBy);
    QTest::newRow("join") << "SELECT a FROM t JOIN| u ON"
                          << "SelectState" << int(slJoinClause);
    QTest::newRow("for update") << "SELECT a FROM t FOR UPDATE|"
                                << "SelectState" << int(slUpdateClause);
    QTest::newRow("update set") << "UPDATE t SET| a = 1 WHERE b = 2"
                                << "UpdateState" << int(upFieldList);
    QTest::newRow("update where") << "UPDATE t SET a = 1 WHERE| b = 2"
                                  << "UpdateState" << int(upWhereClause);
    QTest::newRow("update returning") << "UPDATE t SET a = 1 RETURNING a INTO| x"
                                      << "UpdateState" << int(upReturnList);
    QTest::newRow("delete from") << "DELETE FROM| t WHERE a = 1"
                                 << "DeleteState" << int(dlDeleteFrom);
    QTest::newRow("delete where") << "DELETE FROM t WHERE| a = 1"
                                  << "DeleteState" << int(dlWhereClause);
    QTest::newRow("merge using") << "MERGE INTO t USING| s ON (a = b)"
                                 << "MergeState" << int(mgUsingClause);
    QTest::newRow("merge on") << "MERGE INTO t USING s ON| (a = b)"
                              << "MergeState" << int(mgOnClause);
    QTest::newRow("merge update")
        << "MERGE INTO t USING s ON (a = b) WHEN MATCHED THEN UPDATE| SET x = 1"
        << "MergeState" << int(mgUpdateClause);
    QTest::newRow("merge set")
        << "MERGE INTO t USING s ON (a = b) WHEN MATCHED THEN UPDATE SET| x = 1"
        << "MergeState" << int(mgSetClause);
    QTest::newRow("merge keyword length") << "MERGE| INTO t"
                                          << "LevelKeywordLen" << 5;
    QTest::newRow("package") << "CREATE OR REPLACE PACKAGE| p AS"
                             << "PLSQLState" << int(plPackage);
    QTest::newRow("package header") << "CREATE OR REPLACE PACKAGE| p AS"
                                    << "PLSQLSubState" << int(plsPackageHeader);
    QTest::newRow("package declare") << "CREATE OR REPLACE PACKAGE p AS|"
                                     << "PLSQLSubState" << int(plsPackageDeclare);
    QTest::newRow("package sql level") << "CREATE OR REPLACE PACKAGE p AS|"
                                       << "LevelSQL" << 0;
    QTest::newRow("package tab body") << "CREATE OR REPLACE PACKAGE\tBODY| p AS"
                                      << "PLSQLState" << int(plNone);
    QTest::newRow("package member") << "CREATE PACKAGE p AS\n  PROCEDURE| a;"
                                    << "PLSQLSubState" << int(plsProcedureHeader);
    QTest::newRow("package member end") << "CREATE PACKAGE p AS\n  PROCEDURE a;|"
                                        << "PLSQLSubState" << int(plsProcedureEnd);
    QTest::newRow("package body proc")
        << "CREATE PACKAGE BODY p AS\n PROCEDURE a IS\n BEGIN| NULL; END;"
        << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("package body proc end")
        << "CREATE PACKAGE BODY p AS\n PROCEDURE a IS\n BEGIN NULL; END|;"
        << "PLSQLSubState" << int(plsProcedureEnd);
    QTest::newRow("block end slash") << "BEGIN NULL; END;\n/|"
                                     << "PLSQLState" << int(plEndOfBlock);
    QTest::newRow("block end slash level") << "BEGIN NULL; END;\n/|"
                                           << "Level" << 0;
    QTest::newRow("slash in open select") << "SELECT a FROM t\n/|"
                                          << "PLSQLState" << int(plNone);
    QTest::newRow("declare") << "DECLARE| x NUMBER;"
                             << "PLSQLState" << int(plDeclare);
    QTest::newRow("declare sub") << "DECLARE x NUMBER;|"
                                 << "PLSQLSubState" << int(plsBlockDeclare);
    QTest::newRow("declare begin") << "DECLARE x NUMBER; BEGIN|"
                                   << "PLSQLState" << int(plAnonymousBlock);
    QTest::newRow("declare begin sub") << "DECLARE x NUMBER; BEGIN|"
                                       << "PLSQLSubState" << int(plsBlockBody);
    QTest::newRow("trigger") << "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW|"
                             << "PLSQLSubState" << int(plsTriggerHeader);
    QTest::newRow("trigger declare") << "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW\nDECLARE|"
                                     << "PLSQLSubState" << int(plsTriggerDeclare);
    QTest::newRow("trigger body")
        << "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW\nDECLARE v NUMBER;\nBEGIN|"
        << "PLSQLSubState" << int(plsTriggerBody);
    QTest::newRow("view header") << "CREATE VIEW v| (a) AS SELECT 1 FROM dual"
                                 << "PLSQLSubState" << int(plsViewHeader);
    QTest::newRow("view fields") << "CREATE VIEW v (a|) AS SELECT 1 FROM dual"
                                 << "PLSQLSubState" << int(plsViewFieldList);
    QTest::newRow("view body") << "CREATE VIEW v (a) AS| SELECT 1 FROM dual"
                               << "PLSQLSubState" << int(plsViewBody);
    QTest::newRow("type body") << "CREATE TYPE BODY t AS\n MEMBER| FUNCTION f"
                               << "PLSQLSubState" << int(plsFunctionHeader);
    QTest::newRow("object") << "CREATE TYPE t AS OBJECT (| a NUMBER)"
                            << "PLSQLSubState" << int(plsObjectHeader);
    QTest::newRow("object end") << "CREATE TYPE t AS OBJECT ( a NUMBER)|"
                                << "PLSQLSubState" << int(plsObjectEnd);
    QTest::newRow("exception") << "BEGIN x; EXCEPTION| WHEN OTHERS THEN NULL; END;"
                               << "ExceptState" << int(exException);
    QTest::newRow("exception then") << "BEGIN x; EXCEPTION WHEN OTHERS THEN| NULL; END;"
                                    << "ExceptState" << int(exThen);
    QTest::newRow("fetch into") << "BEGIN FETCH c INTO| x; END;"
                                << "FetchState" << int(ftFetchInto);
    QTest::newRow("execute using") << "BEGIN EXECUTE IMMEDIATE s USING| x; END;"
                                   << "ExecuteState" << int(xtUsing);
    QTest::newRow("open for keeps level") << "BEGIN\nOPEN c FOR| SELECT a FROM t; END;"
                                          << "Level" << 1;
    QTest::newRow("open lowers") << "BEGIN\nOPEN c;|"
                                 << "Level" << 0;
    QTest::newRow("for loop") << "BEGIN FOR r IN c LOOP|"
                              << "PLSQLControlState" << int(plcForLoop);
    QTest::newRow("while loop") << "BEGIN WHILE| x LOOP"
                                << "PLSQLControlState" << int(plcWhileLoop);
    QTest::newRow("if") << "BEGIN IF| x THEN"
                        << "PLSQLControlState" << int(plcIf);
    QTest::newRow("elsif") << "BEGIN IF x THEN NULL; ELSIF| y"
                           << "PLSQLControlState" << int(plcElsif);
    QTest::newRow("script include") << "@script.sql|"
                                    << "ScriptState" << int(scInclude);
    QTest::newRow("script include next line") << "x\n@script.sql|"
                                              << "ScriptState" << int(scInclude);
    QTest::newRow("script include ends") << "@script.sql\n|"
                                         << "ScriptState" << int(scNone);
    QTest::newRow("at inside a line") << "a @b|"
                                      << "ScriptState" << int(scNone);
    QTest::newRow("connect") << "CONNECT| scott/tiger"
                             << "ScriptState" << int(scConnect);
    QTest::newRow("create") << "CREATE| TABLE t"
                            << "DbaState" << int(daStatement);

    // A function nested in a package body member; the member's body goes on at its own level.
    const QString member = "CREATE PACKAGE BODY p AS\n PROCEDURE a IS\n  v NUMBER;\n"
                           "  FUNCTION f RETURN NUMBER IS\n  BEGIN\n   RETURN 1;\n  END f;\n"
                           " BEGIN\n  x := f;\n END a;\nEND p;";
    auto at = [&member](const char *after) {
        QString text = member;
        return text.insert(int(text.indexOf(after)) + int(qstrlen(after)), '|');
    };
    QTest::newRow("nested unit header") << at("FUNCTION") << "PLSQLSubState"
                                        << int(plsFunctionHeader);
    QTest::newRow("nested unit depth") << at("FUNCTION") << "NestedUnitDepth" << 1;
    QTest::newRow("nested unit body level") << at("RETURN 1") << "Level" << 3;
    QTest::newRow("nested unit end") << at("END f") << "PLSQLSubState" << int(plsFunctionEnd);
    QTest::newRow("declare goes on after a nested unit")
        << at("END f;\n") << "PLSQLSubState" << int(plsProcedureDeclare);
    QTest::newRow("nested unit closed") << at("END f;\n") << "NestedUnitDepth" << 0;
    QTest::newRow("member body after a nested unit")
        << at("  x") << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("member body level after a nested unit") << at("  x") << "Level" << 2;
    QTest::newRow("member end after a nested unit")
        << at("END a") << "PLSQLSubState" << int(plsProcedureEnd);
    QTest::newRow("package body end after a nested unit") << at("END p;") << "Level" << 0;
    QTest::newRow("standalone body after a nested unit")
        << "CREATE PROCEDURE p IS\n FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END f;\n"
           "BEGIN\n x| := f;"
        << "Level" << 1;
    QTest::newRow("standalone nested body level")
        << "CREATE PROCEDURE p IS\n FUNCTION f RETURN NUMBER IS BEGIN RETURN| 1; END f;"
        << "Level" << 2;

    // Local TYPE declarations and OPEN statements inside a member leave its section as it was.
    const QString local = "CREATE PACKAGE BODY p AS\n PROCEDURE a IS\n"
                          "  TYPE t_rec IS RECORD (x NUMBER, y VARCHAR2(10));\n"
                          "  TYPE t_tab IS TABLE OF t_rec INDEX BY PLS_INTEGER;\n"
                          "  FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END f;\n"
                          " BEGIN\n  OPEN c;\n  OPEN c(1);\n  OPEN rc FOR SELECT a FROM t;\n"
                          "  LOOP x := f; END LOOP;\n END a;\nEND p;";
    auto atLocal = [&local](const char *after) {
        QString text = local;
        return text.insert(int(text.indexOf(after)) + int(qstrlen(after)), '|');
    };
    QTest::newRow("record type end") << atLocal("(10));") << "PLSQLSubState" << int(plsTypeEnd);
    QTest::newRow("declare goes on after a record type")
        << atLocal("(10));\n") << "PLSQLSubState" << int(plsProcedureDeclare);
    QTest::newRow("declare goes on after a table type")
        << atLocal("PLS_INTEGER;\n") << "PLSQLSubState" << int(plsProcedureDeclare);
    QTest::newRow("nested unit after local types")
        << atLocal("RETURN") << "NestedUnitDepth" << 1;
    QTest::newRow("nested unit after local types ends")
        << atLocal("END f;\n") << "PLSQLSubState" << int(plsProcedureDeclare);
    QTest::newRow("member body after local types")
        << atLocal("END f;\n BEGIN") << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("open in a member") << atLocal("OPEN c") << "PLSQLSubState"
                                      << int(plsCursorOpen);
    QTest::newRow("body goes on after open")
        << atLocal("OPEN c;\n") << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("level after open") << atLocal("OPEN c;\n") << "Level" << 2;
    QTest::newRow("body goes on after open with arguments")
        << atLocal("OPEN c(1);\n") << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("level after open for") << atLocal("FROM t;\n") << "Level" << 2;
    QTest::newRow("no loop after open for")
        << atLocal("FROM t;\n") << "PLSQLControlState" << int(plcNone);
    QTest::newRow("loop after open for") << atLocal("LOOP x") << "Level" << 3;
    QTest::newRow("member end after open")
        << atLocal("END a") << "PLSQLSubState" << int(plsProcedureEnd);
    QTest::newRow("package body end after open") << atLocal("END p;") << "Level" << 0;
    QTest::newRow("standalone body after local types")
        << "CREATE PROCEDURE p IS\n TYPE t IS RECORD (a NUMBER);\n"
           " TYPE u IS TABLE OF NUMBER;\nBEGIN|\n NULL;"
        << "PLSQLSubState" << int(plsProcedureBody);
    QTest::newRow("standalone body after open")
        << "CREATE PROCEDURE p IS\nBEGIN\n OPEN c;\n NULL|;"
        << "PLSQLSubState" << int(plsProcedureBody);
}

void tst_SQLContextParser::context_at_caret()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(int, expected);
    TSQLContextParser parser;
    QCOMPARE(ContextFieldAt(parser, text, field), expected);
}

void tst_SQLContextParser::thousand_nested_parentheses_degrade_gracefully()
{
    const int depth = 1000;
    const QString text =
        "SELECT " + QString(depth, '(') + "1" + QString(depth, ')') + " FROM dual WHERE a = 1;";
    TSQLContextParser parser;
    parser.StartParser(text);
    int maxParen = 0;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        maxParen = qMax(maxParen, parser.LevelParen());
        if (kind == ttKeyword && parser.TokenText(kind) == "WHERE") {
            QCOMPARE(int(parser.SelectState()), int(slWhereClause));
            QCOMPARE(parser.LevelSQL(), 1);
            QCOMPARE(parser.LevelParen(), 0);
        }
    }
    QCOMPARE(maxParen, depth);
    QCOMPARE(parser.LevelParen(), 0);
    QCOMPARE(parser.LevelSQL(), 0);
    QCOMPARE(int(parser.SQLStatementType()), int(sqlNone));
}

void tst_SQLContextParser::deep_nesting_of_queries_and_blocks_stays_bounded()
{
    TSQLContextParser parser;
    // Queries nested deeper than the stacks hold.
    const int depth = 300;
    QString text = "SELECT ";
    for (int i = 0; i < depth; ++i) {
        text += "(SELECT ";
    }
    text += "1";
    for (int i = 0; i < depth; ++i) {
        text += " FROM dual)";
    }
    text += " FROM dual;";
    parser.StartParser(text);
    int maxSQL = 0;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        maxSQL = qMax(maxSQL, parser.LevelSQL());
        QVERIFY(parser.LevelKeywordLen() >= 0);
    }
    QCOMPARE(maxSQL, depth + 1);
    QCOMPARE(parser.LevelSQL(), 0);
    QCOMPARE(parser.LevelParen(), 0);

    // Blocks nested deeper than the stacks hold.
    text.clear();
    for (int i = 0; i < 1000; ++i) {
        text += "BEGIN IF x THEN ";
    }
    text += "NULL;";
    for (int i = 0; i < 1000; ++i) {
        text += " END IF; END;";
    }
    parser.StartParser(text);
    int maxLevel = 0;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        maxLevel = qMax(maxLevel, parser.Level());
        parser.PLSQLState();
    }
    QVERIFY(maxLevel >= 2000);
    QCOMPARE(parser.Level(), 0);

    // Procedures nested deeper than the stacks hold.
    text = "CREATE PROCEDURE p0 IS\n";
    for (int i = 1; i < 300; ++i) {
        text += QString("PROCEDURE p%1 IS\n").arg(i);
    }
    for (int i = 0; i < 300; ++i) {
        text += "BEGIN NULL; END;\n";
    }
    parser.StartParser(text);
    int maxNested = 0;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        maxNested = qMax(maxNested, parser.NestedUnitDepth());
        parser.PLSQLState();
    }
    QCOMPARE(maxNested, TSQLContextParser::StackSize);

    // Unbalanced closing parentheses.
    parser.StartParser(QString(200, ')') + " SELECT a FROM t;");
    while (parser.Next() != ttNull) {
    }
    QCOMPARE(int(parser.SQLStatementType()), int(sqlNone));
}

void tst_SQLContextParser::a_second_run_starts_from_a_cleared_context()
{
    TSQLContextParser parser;
    parser.StartParser("CREATE PACKAGE BODY p AS PROCEDURE a IS BEGIN SELECT (1");
    while (parser.Next() != ttNull) {
    }
    QVERIFY(parser.LevelParen() > 0);
    parser.SetIndentMethod(false);
    parser.StartParser("x");
    QCOMPARE(parser.LevelParen(), 0);
    QCOMPARE(parser.LevelSQL(), 0);
    QCOMPARE(int(parser.PLSQLState()), int(plNone));
    QCOMPARE(int(parser.PLSQLSubState()), int(plsNone));
    QVERIFY(parser.IndentMethod());
}

BRENVO_TEST(tst_SQLContextParser)
#include "tst_SQLContextParser.moc"
