#include "LanguageTestUtil.h"
#include "TestRegistry.h"

#include "language/PLSQLParser.h"
#include "language/SQLContextParser.h"
#include "language/SQLParser.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TTokenType)

namespace
{

std::unique_ptr<TGenericParser> MakeParser(const QString &kind)
{
    if (kind == "sql") {
        return std::make_unique<TSQLParser>();
    }
    if (kind == "plsql") {
        return std::make_unique<TPLSQLParser>();
    }
    return std::make_unique<TSQLContextParser>();
}

} // namespace

// Keyword kinds, flavours and block levels of the SQL and PL/SQL parsers.
class tst_PLSQLParser : public QObject
{
    Q_OBJECT
private slots:
    void word_kinds_and_flavours_data();
    void word_kinds_and_flavours();
    void block_levels_data();
    void block_levels();
    void end_takes_the_following_word();
    void percent_attributes();
};

void tst_PLSQLParser::word_kinds_and_flavours_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("word");
    QTest::addColumn<TTokenType>("kind");
    QTest::addColumn<TTokenType>("flavour");

    QTest::newRow("select plsql") << "plsql"
                                  << "select" << ttKeyword << ttNull;
    QTest::newRow("select mixed case context") << "context"
                                               << "SeLeCt" << ttKeyword << ttKeyword;
    QTest::newRow("commit context") << "context"
                                    << "commit" << ttKeyword << ttKeyword;
    QTest::newRow("merge context") << "context"
                                   << "MERGE" << ttKeyword << ttKeyword;
    QTest::newRow("begin sql parser") << "sql"
                                      << "begin" << ttIdentifier << ttNull;
    QTest::newRow("begin plsql") << "plsql"
                                 << "begin" << ttKeyword << ttKeywordPLSQL;
    QTest::newRow("current_user") << "plsql"
                                  << "CURRENT_USER" << ttKeyword << ttNull;
    QTest::newRow("sort_area_size") << "plsql"
                                    << "sort_area_size" << ttKeyword << ttNull;
    QTest::newRow("key sql") << "sql"
                             << "KEY" << ttKeyword << ttNull;
    QTest::newRow("key plsql") << "plsql"
                               << "key" << ttKeyword << ttKeywordPLSQL;
    QTest::newRow("quota keeps its flavour") << "plsql"
                                             << "quota" << ttKeyword << ttNull;
    QTest::newRow("natural is a keyword") << "plsql"
                                          << "NATURAL" << ttKeyword << ttNull;
    QTest::newRow("interval is a keyword") << "plsql"
                                           << "interval" << ttKeyword << ttKeywordPLSQL;
    QTest::newRow("number is a type") << "plsql"
                                      << "number" << ttType << ttNull;
    QTest::newRow("long raw") << "plsql"
                              << "long  raw" << ttType << ttNull;
    QTest::newRow("varchar2 in sql parser") << "sql"
                                            << "varchar2" << ttIdentifier << ttNull;
    QTest::newRow("exception name") << "plsql"
                                    << "no_data_found" << ttException << ttNull;
    QTest::newRow("others") << "context"
                            << "OTHERS" << ttException << ttNull;
    QTest::newRow("prefix only") << "plsql"
                                 << "SELECTED" << ttIdentifier << ttNull;
    QTest::newRow("prefix only begin") << "plsql"
                                       << "beginning" << ttIdentifier << ttNull;
    QTest::newRow("package body") << "plsql"
                                  << "package body" << ttKeyword << ttKeywordPLSQL;
    QTest::newRow("type body") << "plsql"
                               << "TYPE BODY" << ttKeyword << ttKeywordPLSQL;
    QTest::newRow("group by") << "plsql"
                              << "group by" << ttKeyword << ttNull;
    QTest::newRow("x and z letters") << "plsql"
                                     << "xyz" << ttIdentifier << ttNull;
}

void tst_PLSQLParser::word_kinds_and_flavours()
{
    QFETCH(QString, parser);
    QFETCH(QString, word);
    QFETCH(TTokenType, kind);
    QFETCH(TTokenType, flavour);
    auto p = MakeParser(parser);
    p->StartParser(word);
    QCOMPARE(TokenKindName(p->Next()), TokenKindName(kind));
    QCOMPARE(TokenKindName(p->KeywordType()), TokenKindName(flavour));
    QCOMPARE(p->Next(), ttNull);
}

void tst_PLSQLParser::block_levels_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("levels"); // stored level of each keyword token, then the final one

    QTest::newRow("begin") << "plsql"
                           << "begin"
                           << "begin=0 | 1";
    QTest::newRow("begin end") << "plsql"
                               << "BEGIN NULL; END;"
                               << "BEGIN=0 NULL=1 END=1 | 0";
    QTest::newRow("nested if") << "plsql"
                               << "BEGIN IF x THEN NULL; END IF; END;"
                               << "BEGIN=0 IF=1 THEN=2 NULL=2 END IF=2 END=1 | 0";
    QTest::newRow("end if at level 0") << "plsql"
                                       << "END IF"
                                       << "END=0 IF=0 | 1";
    QTest::newRow("loop case") << "plsql"
                               << "LOOP CASE WHEN a THEN 1 END; END LOOP;"
                               << "LOOP=0 CASE=1 WHEN=2 THEN=2 END=2 END LOOP=1 | 0";
    QTest::newRow("package") << "plsql"
                             << "package p is end p;"
                             << "package=0 is=1 end p=1 | 0";
    QTest::newRow("package body") << "plsql"
                                  << "package body p is begin null; end; end;"
                                  << "package body=0 is=1 begin=1 null=2 end=2 end=1 | 0";
    QTest::newRow("forall stays raised in plain parser") << "plsql"
                                                         << "FORALL i IN 1..2 x;"
                                                         << "FORALL=0 IN=1 | 1";
    QTest::newRow("forall ends at semicolon in context parser") << "context"
                                                                << "FORALL i IN 1..2 x;"
                                                                << "FORALL=0 IN=1 | 0";
    QTest::newRow("level never below zero") << "plsql"
                                            << "end; end;"
                                            << "end=0 end=0 | 0";
    QTest::newRow("sql parser has no levels") << "sql"
                                              << "begin if"
                                              << "| 0";
}

void tst_PLSQLParser::block_levels()
{
    QFETCH(QString, parser);
    QFETCH(QString, text);
    QFETCH(QString, levels);
    auto p = MakeParser(parser);
    p->StartParser(text);
    QStringList parts;
    for (TTokenType kind = p->Next(); kind != ttNull; kind = p->Next()) {
        if (kind == ttKeyword) {
            parts << p->TokenText(kind) + '=' + QString::number(p->LastTokens()[kind].Level);
        }
    }
    QCOMPARE(parts.join(' ') + (parts.isEmpty() ? "| " : " | ") + QString::number(p->Level()),
             levels);
}

void tst_PLSQLParser::end_takes_the_following_word()
{
    TPLSQLParser parser;
    QCOMPARE(DumpTokens(parser, "BEGIN x; END   my_proc;\nEND LOOP, END)"),
             QString("Keyword:BEGIN | Space:  | Identifier:x | SemiColon:; | Space:  | "
                     "Keyword:END my_proc | SemiColon:; | NewLine:\n | Keyword:END | Space:  | "
                     "Keyword:LOOP | Comma:, | Space:  | Keyword:END | RParen:)"));
}

void tst_PLSQLParser::percent_attributes()
{
    TPLSQLParser parser;
    QCOMPARE(DumpTokens(parser, "x%rowtype c%found y%TYPES 5%"),
             QString("Identifier:x | Keyword:%rowtype | Space:  | Identifier:c | Percent:% | "
                     "Keyword:found | Space:  | Identifier:y | Keyword:%TYPE | Identifier:S | "
                     "Space:  | Number:5 | Percent:%"));
    TSQLParser sql;
    QCOMPARE(DumpTokens(sql, "x%type"), QString("Identifier:x | Percent:% | Identifier:type"));
}

BRENVO_TEST(tst_PLSQLParser)
#include "tst_PLSQLParser.moc"
