#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// XMLTYPE in SQL: construction, the XPath functions and methods, and their errors.
class tst_XmlSql : public QObject
{
    Q_OBJECT
private slots:
    void xpath_functions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        const QString doc = QStringLiteral(
            "xmltype('<po id=\"7\"><item n=\"1\"><qty>3</qty></item><item n=\"2\"><qty>5</qty></item>"
            "<note>rush &amp; wrap</note></po>')");
        QTest::newRow("extractvalue text") << QStringLiteral("extractvalue(%1, '/po/note')").arg(doc) << "rush & wrap";
        QTest::newRow("extractvalue attribute") << QStringLiteral("extractvalue(%1, '/po/@id')").arg(doc) << "7";
        QTest::newRow("extractvalue predicate")
            << QStringLiteral("extractvalue(%1, '/po/item[@n=2]/qty')").arg(doc) << "5";
        QTest::newRow("extractvalue selects nothing")
            << QStringLiteral("nvl(extractvalue(%1, '/po/missing'), 'null')").arg(doc) << "null";
        QTest::newRow("extract fragment")
            << QStringLiteral("extract(%1, '/po/item/qty').getstringval()").arg(doc) << "<qty>3</qty><qty>5</qty>";
        QTest::newRow("extract method")
            << QStringLiteral("%1.extract('/po/item[1]').getclobval()").arg(doc) << "<item n=\"1\"><qty>3</qty></item>";
        QTest::newRow("extract nothing is null")
            << QStringLiteral("nvl2(extract(%1, '/po/none'), 'x', 'null')").arg(doc) << "null";
        QTest::newRow("existsnode yes") << QStringLiteral("existsnode(%1, '/po/item[qty>4]')").arg(doc) << "1";
        QTest::newRow("existsnode no") << QStringLiteral("existsnode(%1, '/po/item[qty>9]')").arg(doc) << "0";
        QTest::newRow("namespaces")
            << QStringLiteral("extractvalue(xmltype('<a:r xmlns:a=\"urn:x\"><a:v>9</a:v></a:r>'), '/a:r/a:v', "
                              "'xmlns:a=\"urn:x\"')")
            << "9";
        QTest::newRow("getnumberval")
            << QStringLiteral("xmltype('<n>42.5</n>').getnumberval() * 2") << "85";
        QTest::newRow("isfragment document") << QStringLiteral("xmltype('<a/>').isfragment()") << "0";
        QTest::newRow("createxml of a clob")
            << QStringLiteral("xmltype.createxml(to_clob('<xml/>')).getclobval()") << "<xml/>";
        QTest::newRow("null stays null") << QStringLiteral("nvl(extractvalue(null, '/a'), 'null')") << "null";
    }
    void xpath_functions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select %1 from dual").arg(expression)), expected);
    }

    void errors_are_oracles_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("code");
        QTest::newRow("malformed") << "xmltype('<a><b></a>')" << 31011;
        QTest::newRow("malformed in extractvalue") << "extractvalue(xmltype('<a>'), '/a')" << 31011;
        QTest::newRow("bad xpath") << "extractvalue(xmltype('<a/>'), '/a[')" << 31013;
        QTest::newRow("two nodes") << "extractvalue(xmltype('<a><b>1</b><b>2</b></a>'), '/a/b')" << 19025;
        QTest::newRow("not a leaf") << "extractvalue(xmltype('<a><b>1</b></a>'), '/a')" << 19025;
    }
    void errors_are_oracles()
    {
        QFETCH(QString, expression);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("select %1 from dual").arg(expression)}), code);
    }

    void xmltype_in_plsql_reaches_sql()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(BlockOutput(*demo, QStringLiteral("declare x xmltype; v varchar2(100); begin x := xmltype('<a><b>1</b></a>'); "
                                                   "select extractvalue(x, '/a/b') into v from dual; dbms_output.put_line(v); end;")),
                 QStringLiteral("1"));
        QCOMPARE(RunAll(*demo, {QStringLiteral("declare x xmltype; begin x := xmltype('<a>'); end;")}), 31011);
    }

    void external_entity_is_not_expanded()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select extractvalue(xmltype('<!DOCTYPE a [<!ENTITY e SYSTEM "
                                                 "\"file:///etc/hostname\">]><a>&e;</a>'), '/a') || 'x' from dual")),
                 QStringLiteral("x"));
    }

    void xmltype_column_is_stored_as_text_and_queried()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("create table xdocs(id number primary key, doc xmltype)"),
                                QStringLiteral("insert into xdocs values (1, xmltype('<r><v>a</v></r>'))"),
                                QStringLiteral("insert into xdocs values (2, xmltype.createxml(to_clob('<r><v>b</v></r>')))"),
                                QStringLiteral("insert into xdocs values (3, null)")}),
                 0);
        QCOMPARE(QueryText(*demo, QStringLiteral("select id, extractvalue(doc, '/r/v') from xdocs "
                                                 "where existsnode(doc, '/r/v') = 1 order by id")),
                 QStringLiteral("1|a\n2|b"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select x.doc.getclobval() from xdocs x where id = 2")),
                 QStringLiteral("<r><v>b</v></r>"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select data_type from user_tab_columns where table_name = "
                                                 "'XDOCS' and column_name = 'DOC'")),
                 QStringLiteral("XMLTYPE"));
        // Malformed text never reaches the table.
        QCOMPARE(RunAll(*demo, {QStringLiteral("insert into xdocs values (4, xmltype('<r>'))")}), 31011);
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from xdocs")), QStringLiteral("3"));
    }
};

BRENVO_TEST(tst_XmlSql)
#include "tst_XmlSql.moc"
