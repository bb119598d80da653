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
        QTest::newRow("getrootelement and getnamespace")
            << QStringLiteral("xmltype('<p:r xmlns:p=\"urn:x\"><b/></p:r>').getrootelement() || ' ' || "
                              "xmltype('<p:r xmlns:p=\"urn:x\"><b/></p:r>').getnamespace() || ' ' || "
                              "nvl(xmltype('<r/>').getnamespace(), 'none')")
            << "r urn:x none";
        QTest::newRow("methods on the rows of xmlsequence")
            << QStringLiteral("(select listagg(e.column_value.getrootelement() || ':' || p.extract('//@v').getstringval(), ',') "
                              "within group (order by 1) from table(xmlsequence(extract(xmltype('<r><a v=\"1\"/><b v=\"2\"/></r>'), "
                              "'/r/node()'))) e, table(xmlsequence(extract(xmltype('<q v=\"9\"/>'), '/q'))) p)")
            << "a:9,b:9";
        QTest::newRow("extractvalue cdata, comment and character reference")
            << QStringLiteral("extractvalue(xmltype('<?xml version=\"1.0\"?><a><b>x<![CDATA[<y>]]><!--c-->&#65;&#x42;</b></a>'), '/a/b')")
            << "x<y>AB";
        QTest::newRow("extractvalue under a default namespace matches nothing")
            << QStringLiteral("nvl(extractvalue(xmltype('<a xmlns=\"urn:x\"><b>1</b></a>'), '/a/b'), 'null')") << "null";
        QTest::newRow("extractvalue of a deeper same-named element")
            << QStringLiteral("extractvalue(xmltype('<a><c><b>1</b></c><b>2</b></a>'), '/a/b')") << "2";
        QTest::newRow("extractvalue of text that is not a document")
            << QStringLiteral("extractvalue('<a><b>1</b></a>', '/a/b/@x') || 'x'") << "x";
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
        QTest::newRow("two roots in text") << "extractvalue('<a>1</a><a>2</a>', '/a')" << 31011;
        QTest::newRow("bad entity in text") << "extractvalue('<a>&x;</a>', '/a')" << 31011;
    }
    void errors_are_oracles()
    {
        QFETCH(QString, expression);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("select %1 from dual").arg(expression)}), code);
    }

    // The generation functions over a small table, as reports and feeds write them.
    void generation_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("element with attributes and escaped text")
            << "select xmlelement(\"Emp\", xmlattributes(id as \"id\", dept), name) from emps where id = 1"
            << "<Emp id=\"1\" DEPT=\"R&amp;D\">Ann &lt;A&gt; &amp; &quot;co&quot; &apos;x&apos;</Emp>";
        QTest::newRow("null attribute left out, empty element")
            << "select xmlelement(e, xmlattributes(dept as d)) from emps where id = 3" << "<E></E>";
        QTest::newRow("nested elements are not escaped")
            << "select xmlelement(\"a\", xmlelement(\"b\", 'x<y'), 'z') from dual" << "<a><b>x&lt;y</b>z</a>";
        QTest::newRow("forest uses column names and skips nulls")
            << "select xmlforest(id, name as \"n\", dept) from emps where id = 3" << "<ID>3</ID><n>Cy</n>";
        QTest::newRow("forest of nulls is null")
            << "select nvl2(xmlforest(dept as d), 'x', 'null') from emps where id = 3" << "null";
        QTest::newRow("date in XML Schema form")
            << "select xmlelement(\"d\", hired) from emps where id = 1" << "<d>2020-03-04</d>";
        QTest::newRow("number as text") << "select xmlelement(\"n\", 1.50) from dual" << "<n>1.5</n>";
        QTest::newRow("agg in order")
            << "select xmlelement(\"list\", xmlagg(xmlelement(\"e\", name) order by id desc)) from emps"
            << "<list><e>Cy</e><e>Bo</e><e>Ann &lt;A&gt; &amp; &quot;co&quot; &apos;x&apos;</e></list>";
        QTest::newRow("agg per group")
            << "select count(*) || ':' || xmlagg(xmlelement(\"i\", id) order by id).getstringval() from emps "
               "group by nvl(dept, '-') order by 1"
            << "1:<i>3</i>\n2:<i>1</i><i>2</i>";
        QTest::newRow("agg of no rows is null")
            << "select nvl2(xmlagg(xmlelement(\"e\", id)), 'x', 'null') from emps where id > 9" << "null";
        QTest::newRow("concat skips nulls")
            << "select xmlconcat(xmlelement(\"a\", 1), null, xmlelement(\"b\", 2)) from dual" << "<a>1</a><b>2</b>";
        QTest::newRow("cdata, comment, pi")
            << "select xmlconcat(xmlcdata('<x>'), xmlcomment('note'), xmlpi(name \"php\", 'echo 1')) from dual"
            << "<![CDATA[<x>]]><!--note--><?php echo 1?>";
        QTest::newRow("serialize as varchar2")
            << "select xmlserialize(content xmltype('<a><b>1</b></a>') as varchar2(100)) from dual" << "<a><b>1</b></a>";
        QTest::newRow("serialize indented")
            << "select xmlserialize(document xmltype('<a><b>1</b><c/></a>') as clob indent size = 2) from dual"
            << "<a>\n  <b>1</b>\n  <c/>\n</a>";
        QTest::newRow("parse content") << "select xmlparse(content '<a/><b/>') from dual" << "<a/><b/>";
        QTest::newRow("xmlquery path")
            << "select xmlquery('/po/item[@n=2]/qty' passing xmltype('<po><item n=\"1\"><qty>3</qty></item>"
               "<item n=\"2\"><qty>5</qty></item></po>') returning content) from dual"
            << "<qty>5</qty>";
        QTest::newRow("xmlquery variable and fn prefix")
            << "select xmlquery('fn:count($d/po/item)' passing xmltype('<po><item/><item/></po>') as \"d\" "
               "returning content) from dual"
            << "2";
        QTest::newRow("xmlquery selects nothing")
            << "select nvl2(xmlquery('/a/none' passing xmltype('<a/>') returning content), 'x', 'null') from dual" << "null";
        QTest::newRow("xmlquery namespace prolog")
            << "select xmlquery('declare namespace p = \"urn:p\"; /p:r/p:v/text()' passing "
               "xmltype('<r xmlns=\"urn:p\"><v>7</v></r>') returning content) from dual"
            << "7";
        QTest::newRow("xmlcast of xmlquery")
            << "select xmlcast(xmlquery('/a/n' passing xmltype('<a><n>41</n></a>') returning content) as number) + 1 "
               "from dual"
            << "42";
        QTest::newRow("xmlexists filters")
            << "select count(*) from emps where xmlexists('/e[@d=\"R&D\"]' passing xmlelement(\"e\", xmlattributes(dept as \"d\")))"
            << "2";
        QTest::newRow("xmlsequence rows")
            << "select t.column_value.getstringval() from table(xmlsequence(extract(xmltype('<r><i>1</i><i>2</i></r>'), "
               "'/r/i'))) t"
            << "<i>1</i>\n<i>2</i>";
        QTest::newRow("xmlsequence with value()")
            << "select extractvalue(value(t), '/i') from table(xmlsequence(xmltype('<r><i>1</i><i>2</i></r>').extract('/r/i'))) t"
            << "1\n2";
    }
    void generation()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("create table emps(id number primary key, name varchar2(40), dept varchar2(10), hired date)"),
                                QStringLiteral("insert into emps values (1, 'Ann <A> & \"co\" ''x''', 'R&D', date '2020-03-04')"),
                                QStringLiteral("insert into emps values (2, 'Bo', 'R&D', null)"),
                                QStringLiteral("insert into emps values (3, 'Cy', null, null)")}),
                 0);
        QCOMPARE(QueryText(*demo, query), expected);
    }

    // XMLTABLE as a FROM item: types, PATH, DEFAULT, FOR ORDINALITY, namespaces, lateral use.
    void xmltable_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QString doc = QStringLiteral(
            "xmltype('<po id=\"7\"><item n=\"1\"><sku>A1</sku><qty>3</qty><due>2024-05-01</due></item>"
            "<item n=\"2\"><sku>B2</sku><due>2024-06-30T10:00:00</due></item></po>')");
        QTest::newRow("typed columns")
            << QStringLiteral("select x.n, x.sku, x.qty * 2, to_char(x.due, 'YYYY-MM-DD HH24:MI') from xmltable('/po/item' passing %1 "
                              "columns n number path '@n', sku varchar2(10) path 'sku', qty number path 'qty', due date path 'due') x")
                   .arg(doc)
            << "1|A1|6|2024-05-01 00:00\n2|B2||2024-06-30 10:00";
        QTest::newRow("ordinality, default and xmltype column")
            << QStringLiteral("select rn, qty, frag from xmltable('/po/item' passing %1 columns rn for ordinality, "
                              "qty number path 'qty' default 0, frag xmltype path 'sku')")
                   .arg(doc)
            << "1|3|<sku>A1</sku>\n2|0|<sku>B2</sku>";
        QTest::newRow("column named by its name")
            << QStringLiteral("select sku from xmltable('/po/item' passing xmltype('<po><item><SKU>z</SKU></item></po>') "
                              "columns sku varchar2(5))")
            << "z";
        QTest::newRow("no columns gives column_value")
            << QStringLiteral("select column_value from xmltable('/po/item/sku' passing %1)").arg(doc)
            << "<sku>A1</sku>\n<sku>B2</sku>";
        QTest::newRow("named passing")
            << QStringLiteral("select v from xmltable('$d/r/v' passing xmltype('<r><v>1</v><v>2</v></r>') as \"d\" "
                              "columns v number path '.')")
            << "1\n2";
        QTest::newRow("namespaces")
            << QStringLiteral("select v, w from xmltable(xmlnamespaces('urn:a' as \"a\", default 'urn:d'), '/r/a:v' passing "
                              "xmltype('<r xmlns=\"urn:d\" xmlns:a=\"urn:a\"><a:v><w>5</w></a:v></r>') "
                              "columns v varchar2(5) path '.', w number path 'w')")
            << "5|5";
        QTest::newRow("lateral over a table")
            << QStringLiteral("select d.id, x.v from docs d, xmltable('/r/v' passing d.doc columns v varchar2(5) path '.') x "
                              "order by d.id, x.v")
            << "1|a\n1|b\n2|c";
        QTest::newRow("joined with ANSI syntax and a filter")
            << QStringLiteral("select count(*) from docs d cross join xmltable('/r/v' passing d.doc) x where d.id = 1")
            << "2";
        // an XQuery sequence without PASSING or COLUMNS: one row per item, its value in COLUMN_VALUE
        QTest::newRow("range counted") << QStringLiteral("select count(*) from xmltable('1 to 20')") << "20";
        QTest::newRow("range numbered by rownum") << QStringLiteral("select rownum as pos from xmltable('1 to 3')") << "1\n2\n3";
        QTest::newRow("range values") << QStringLiteral("select to_number(column_value) * 2 from xmltable('4 to 6')") << "8\n10\n12";
        QTest::newRow("range as a row generator in a join")
            << QStringLiteral("with gen as (select rownum as pos from xmltable('1 to 20')) "
                              "select count(*) from docs d join gen g on g.pos <= d.id")
            << "6";
        QTest::newRow("empty range") << QStringLiteral("select count(*) from xmltable('3 to 1')") << "0";
        QTest::newRow("comma sequence") << QStringLiteral("select column_value from xmltable('(1, 2, 3)')") << "1\n2\n3";
        QTest::newRow("sequence of ranges and strings in order")
            << QStringLiteral("select column_value from xmltable('(5 to 6, \"a\", (9))')") << "5\n6\na\n9";
        QTest::newRow("empty sequence") << QStringLiteral("select count(*) from xmltable('()')") << "0";
        QTest::newRow("range bound passed as a variable")
            << QStringLiteral("select column_value from xmltable('1 to $n' passing 3 as \"n\")") << "1\n2\n3";
        QTest::newRow("range bound from a table's column")
            << QStringLiteral("select d.id, count(*) from docs d, xmltable('1 to $n' passing d.id as \"n\") x group by d.id order by d.id")
            << "1|1\n2|2\n3|3";
        QTest::newRow("range with a value column of path .")
            << QStringLiteral("select n from xmltable('7 to 8' columns n number path '.')") << "7\n8";
        QTest::newRow("sequence of two paths keeps their order")
            << QStringLiteral("select column_value from xmltable('(/r/w, /r/v)' passing xmltype('<r><v>1</v><w>2</w></r>'))")
            << "<w>2</w>\n<v>1</v>";
        QTest::newRow("a step named to is no range")
            << QStringLiteral("select count(*) from xmltable('/r/to' passing xmltype('<r><to>1</to><to>2</to></r>'))") << "2";
    }
    void xmltable()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("create table docs(id number primary key, doc xmltype)"),
                                QStringLiteral("insert into docs values (1, xmltype('<r><v>a</v><v>b</v></r>'))"),
                                QStringLiteral("insert into docs values (2, xmltype('<r><v>c</v></r>'))"),
                                QStringLiteral("insert into docs values (3, null)")}),
                 0);
        QCOMPARE(QueryText(*demo, query), expected);
    }

    void sqlxml_errors_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("code");
        QTest::newRow("forest expression without alias") << "select xmlforest(1 + 1) from dual" << 19208;
        QTest::newRow("agg of text") << "select xmlagg('a') from dual" << 932;
        QTest::newRow("flwor is refused")
            << "select xmlquery('for $i in /a return $i' passing xmltype('<a/>') returning content) from dual" << 19114;
        QTest::newRow("bad path in xmltable") << "select * from xmltable('/a[' passing xmltype('<a/>'))" << 19114;
        QTest::newRow("range of a decimal") << "select count(*) from xmltable('1.5 to 3')" << 19224;
        QTest::newRow("malformed passing") << "select * from xmltable('/a' passing '<a>')" << 31011;
        QTest::newRow("two values for a value column")
            << "select v from xmltable('/a' passing xmltype('<a><v>1</v><v>2</v></a>') columns v varchar2(5) path 'v')"
            << 19279;
        QTest::newRow("serialize too long")
            << "select xmlserialize(content xmltype('<a>12345</a>') as varchar2(5)) from dual" << 19011;
        QTest::newRow("pi named xml") << "select xmlpi(name \"xml\", 'x') from dual" << 19042;
        QTest::newRow("parse malformed document") << "select xmlparse(document '<a><b></a>') from dual" << 31011;
    }
    void sqlxml_errors()
    {
        QFETCH(QString, query);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {query}), code);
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

    // XMLTYPE's constructors and methods called in PL/SQL give what SQL gives.
    void xmltype_methods_in_plsql_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("output");
        const QString decl = QStringLiteral("declare x xmltype; c clob := '<po><item n=\"1\">3</item><item n=\"2\">5</item></po>'; ");
        QTest::newRow("constructor from clob, getclobval")
            << decl + "begin x := xmltype(c); dbms_output.put_line(x.getclobval()); end;"
            << "<po><item n=\"1\">3</item><item n=\"2\">5</item></po>";
        QTest::newRow("createxml, extract, getstringval")
            << decl + "begin x := xmltype.createxml(c); dbms_output.put_line(x.extract('/po/item[2]').getstringval()); end;"
            << "<item n=\"2\">5</item>";
        QTest::newRow("sys.xmltype constructor and createxml")
            << "declare x sys.xmltype; begin x := sys.xmltype.createxml('<a>1</a>'); "
               "dbms_output.put_line(x.getstringval()); end;"
            << "<a>1</a>";
        QTest::newRow("extractvalue and getnumberval")
            << decl + "begin x := xmltype(c); dbms_output.put_line(x.extractvalue('/po/item[@n=1]') + "
                      "x.extract('/po/item[2]/text()').getnumberval()); end;"
            << "8";
        QTest::newRow("existsnode and isfragment")
            << decl + "begin x := xmltype(c); dbms_output.put_line(x.existsnode('/po/item[@n=2]') || x.existsnode('/po/x') || "
                      "x.isfragment() || x.extract('/po/item').isfragment()); end;"
            << "1001";
        QTest::newRow("method of a constructor")
            << "begin dbms_output.put_line(xmltype('<a><b>2</b></a>').extract('/a/b/text()').getstringval()); end;" << "2";
        QTest::newRow("parameter of a procedure")
            << "declare procedure p(d in xmltype) is begin dbms_output.put_line(d.extractvalue('/a')); end; "
               "begin p(xmltype('<a>q</a>')); end;"
            << "q";
        QTest::newRow("getrootelement")
            << "declare x xmltype := xmltype('<Root><a/></Root>'); begin dbms_output.put_line(x.getrootelement()); end;"
            << "Root";
        QTest::newRow("variable in a cursor over xmlsequence")
            << decl + "begin x := xmltype(c); for r in (select extractvalue(value(p), '/item/@n') n, "
                      "extractvalue(value(p), '/item/text()') v from table(xmlsequence(extract(x, '/po/item'))) p) loop "
                      "dbms_output.put_line(r.n || '=' || r.v); end loop; end;"
            << "1=3|2=5";
        QTest::newRow("fetched from a table")
            << "declare x xmltype; begin select doc into x from xdocs where id = 1; "
               "dbms_output.put_line(x.extractvalue('/r/v')); end;"
            << "a";
        QTest::newRow("into a table")
            << "declare x xmltype := xmltype('<r><v>z</v></r>'); v varchar2(10); begin insert into xdocs values (2, x); "
               "select extractvalue(doc, '/r/v') into v from xdocs where id = 2; dbms_output.put_line(v); end;"
            << "z";
    }
    void xmltype_methods_in_plsql()
    {
        QFETCH(QString, body);
        QFETCH(QString, output);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {QStringLiteral("create table xdocs(id number primary key, doc xmltype)"),
                                QStringLiteral("insert into xdocs values (1, xmltype('<r><v>a</v></r>'))")}),
                 0);
        QCOMPARE(BlockOutput(*demo, body), output);
    }

    void xmltype_errors_in_plsql_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::newRow("malformed clob") << "declare x xmltype; begin x := xmltype.createxml(to_clob('<a>')); end;" << 31011;
        QTest::newRow("method of null") << "declare x xmltype; v varchar2(10); begin v := x.getstringval(); end;" << 30625;
        QTest::newRow("extractvalue of two nodes")
            << "declare x xmltype := xmltype('<a><b/><b/></a>'); v varchar2(10); begin v := x.extractvalue('/a/b'); end;"
            << 19025;
        QTest::newRow("bad xpath")
            << "declare x xmltype := xmltype('<a/>'); y xmltype; begin y := x.extract('/a['); end;" << 31013;
    }
    void xmltype_errors_in_plsql()
    {
        QFETCH(QString, block);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {block}), code);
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
