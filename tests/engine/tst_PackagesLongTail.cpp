#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace engine;
using enginetest::BlockOutput;
using enginetest::FirstError;
using enginetest::QueryText;

namespace {

// A small table the XML rows read.
const QStringList kEmp = {
    QStringLiteral("create table xg_emp (id number, name varchar2(20), hired date, bonus number)"),
    QStringLiteral("insert into xg_emp values (1, 'Smith & Co', date '2020-01-02', null)"),
    QStringLiteral("insert into xg_emp values (2, 'O''Brien', date '2021-03-04', 1.5)"),
    QStringLiteral("insert into xg_emp values (3, 'Lee', date '2022-05-06', 10)"),
};

}  // namespace

// Built-in packages that real scripts call: each row a small fixture run on the engine as
// a developer writes it, with what Oracle prints.
class tst_PackagesLongTail : public QObject {
    Q_OBJECT
private slots:
    void dbmsXmlgen_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("getxml of a query text") << kEmp
            << "begin dbms_output.put_line(dbms_xmlgen.getxml('select id, name from xg_emp where id < 3 order by id')); end;"
            << "<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <ID>1</ID>\n  <NAME>Smith &amp; Co</NAME>\n </ROW>\n"
               " <ROW>\n  <ID>2</ID>\n  <NAME>O&apos;Brien</NAME>\n </ROW>\n</ROWSET>\n";
        QTest::newRow("context with tags, max rows, null handling") << kEmp
            << "declare ctx dbms_xmlgen.ctxhandle; x clob; begin\n"
               "  ctx := dbms_xmlgen.newcontext('select id, bonus from xg_emp order by id');\n"
               "  dbms_xmlgen.setrowsettag(ctx, 'EMPS'); dbms_xmlgen.setrowtag(ctx, 'EMP');\n"
               "  dbms_xmlgen.setmaxrows(ctx, 2); dbms_xmlgen.setnullhandling(ctx, dbms_xmlgen.empty_tag);\n"
               "  x := dbms_xmlgen.getxml(ctx);\n"
               "  dbms_output.put_line(dbms_xmlgen.getnumrowsprocessed(ctx) || ':' || x);\n"
               "  x := dbms_xmlgen.getxml(ctx);\n"
               "  dbms_output.put_line(dbms_xmlgen.getnumrowsprocessed(ctx) || ':' || x);\n"
               "  x := dbms_xmlgen.getxml(ctx);\n"
               "  dbms_output.put_line(dbms_xmlgen.getnumrowsprocessed(ctx) || ':' || nvl(x, 'null'));\n"
               "  dbms_xmlgen.closecontext(ctx);\n"
               "end;"
            << "2:<?xml version=\"1.0\"?>\n<EMPS>\n <EMP>\n  <ID>1</ID>\n  <BONUS/>\n </EMP>\n <EMP>\n  <ID>2</ID>\n"
               "  <BONUS>1.5</BONUS>\n </EMP>\n</EMPS>\n"
               "|1:<?xml version=\"1.0\"?>\n<EMPS>\n <EMP>\n  <ID>3</ID>\n  <BONUS>10</BONUS>\n </EMP>\n</EMPS>\n"
               "|0:null";
        QTest::newRow("null attribute, dates in the session format") << kEmp
            << "declare ctx number; begin\n"
               "  execute immediate 'alter session set nls_date_format = ''DD.MM.YYYY''';\n"
               "  ctx := dbms_xmlgen.newcontext('select hired, bonus from xg_emp where id = 1');\n"
               "  dbms_xmlgen.setnullhandling(ctx, dbms_xmlgen.null_attr);\n"
               "  dbms_output.put_line(dbms_xmlgen.getxmltype(ctx).getstringval());\n"
               "  dbms_xmlgen.closecontext(ctx);\n"
               "end;"
            << "<ROWSET xmlns:xsi = \"http://www.w3.org/2001/XMLSchema-instance\">\n <ROW>\n  <HIRED>02.01.2020</HIRED>\n"
               "  <BONUS xsi:nil = \"true\"/>\n </ROW>\n</ROWSET>\n";
        QTest::newRow("from a cursor variable") << kEmp
            << "declare rc sys_refcursor; ctx dbms_xmlgen.ctxhandle; begin\n"
               "  open rc for select name \"Full Name\" from xg_emp where id = 3;\n"
               "  ctx := dbms_xmlgen.newcontext(rc);\n"
               "  dbms_output.put_line(dbms_xmlgen.getxml(ctx));\n"
               "  dbms_xmlgen.closecontext(ctx);\n"
               "end;"
            << "<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <Full_x0020_Name>Lee</Full_x0020_Name>\n </ROW>\n</ROWSET>\n";
        QTest::newRow("a nested CURSOR column as elements of its rows") << kEmp
            << "begin dbms_output.put_line(dbms_xmlgen.getxml('select d.n, cursor(select e.name from xg_emp e '\n"
               "  || 'where e.id <= d.n order by e.id) emps from (select 1 n from dual union all select 0 from dual) d order by d.n')); end;"
            << "<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <N>0</N>\n  <EMPS/>\n </ROW>\n <ROW>\n  <N>1</N>\n  <EMPS>\n"
               "   <EMPS_ROW>\n    <NAME>Smith &amp; Co</NAME>\n   </EMPS_ROW>\n  </EMPS>\n </ROW>\n</ROWSET>\n";
        const QStringList points{"create type xg_point as object (x number, label varchar2(10), born date)",
                                 "create type xg_line as object (a xg_point, b xg_point)",
                                 "create type xg_points as table of xg_point"};
        QTest::newRow("an object column as an element of its attributes") << points
            << "begin dbms_output.put_line(dbms_xmlgen.getxml('select xg_point(1.5, ''a&b'', date ''2020-01-02'') p from dual')); end;"
            << "<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <P>\n   <X>1.5</X>\n   <LABEL>a&amp;b</LABEL>\n"
               "   <BORN>02-JAN-20</BORN>\n  </P>\n </ROW>\n</ROWSET>\n";
        QTest::newRow("an object attribute nests, NULLs as empty tags") << points
            << "declare ctx number; begin\n"
               "  ctx := dbms_xmlgen.newcontext('select xg_line(xg_point(1, ''s'', null), null) l from dual');\n"
               "  dbms_xmlgen.setnullhandling(ctx, dbms_xmlgen.empty_tag);\n"
               "  dbms_output.put_line(dbms_xmlgen.getxmltype(ctx).getstringval());\n"
               "  dbms_xmlgen.closecontext(ctx);\nend;"
            << "<ROWSET>\n <ROW>\n  <L>\n   <A>\n    <X>1</X>\n    <LABEL>s</LABEL>\n    <BORN/>\n   </A>\n   <B/>\n  </L>\n"
               " </ROW>\n</ROWSET>\n";
        QTest::newRow("a cursor over a collection's objects, NULL attributes left out") << points
            << "declare rc sys_refcursor; ctx dbms_xmlgen.ctxhandle; l xg_points := xg_points(xg_point(1, 'a', null), xg_point(2, null, null));\n"
               "begin\n"
               "  open rc for select value(x) as \"XG_POINT\" from table(l) x;\n"
               "  ctx := dbms_xmlgen.newcontext(rc);\n"
               "  dbms_output.put_line(dbms_xmlgen.getxml(ctx));\n"
               "  dbms_xmlgen.closecontext(ctx);\nend;"
            << "<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <XG_POINT>\n   <X>1</X>\n   <LABEL>a</LABEL>\n  </XG_POINT>\n </ROW>\n"
               " <ROW>\n  <XG_POINT>\n   <X>2</X>\n  </XG_POINT>\n </ROW>\n</ROWSET>\n";
        QTest::newRow("no rows give NULL") << kEmp
            << "begin dbms_output.put_line(nvl(dbms_xmlgen.getxml('select * from xg_emp where 1 = 0'), 'empty')); end;"
            << "empty";
        QTest::newRow("convert both ways") << QStringList()
            << "begin dbms_output.put_line(dbms_xmlgen.convert('<a href=\"x\">&''</a>'));\n"
               "  dbms_output.put_line(dbms_xmlgen.convert('&lt;b&gt; &amp;amp;', dbms_xmlgen.entity_decode)); end;"
            << "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;|<b> &amp;";
        QTest::newRow("a closed context is refused") << kEmp
            << "declare ctx number := dbms_xmlgen.newcontext('select 1 from dual'); x clob; begin\n"
               "  dbms_xmlgen.closecontext(ctx); x := dbms_xmlgen.getxml(ctx); end;"
            << "ORA-19010";
        QTest::newRow("a bad query fails at GETXML") << QStringList()
            << "declare ctx number := dbms_xmlgen.newcontext('select nothing from nowhere'); x clob; begin\n"
               "  x := dbms_xmlgen.getxml(ctx); end;"
            << "ORA-00942";
    }

    void dbmsXmlgen()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, setup), QString());
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    // The usual one-liner: the whole table as XML from a query.
    void dbmsXmlgenFromSql()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, kEmp), QString());
        QCOMPARE(QueryText(*demo, "select dbms_xmlgen.getxml('select id from xg_emp where id = 2') from dual"),
                 QStringLiteral("<?xml version=\"1.0\"?>\n<ROWSET>\n <ROW>\n  <ID>2</ID>\n </ROW>\n</ROWSET>\n"));
        QCOMPARE(QueryText(*demo, "select count(*) from all_synonyms where owner = 'PUBLIC' and synonym_name = 'DBMS_XMLGEN'"),
                 QStringLiteral("1"));
    }

    // DBMS_XMLDOM and DBMS_XMLPARSER as scripts build and read documents with them.
    void xmlDom_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build a document")
            << "declare doc dbms_xmldom.domdocument; root dbms_xmldom.domelement; node dbms_xmldom.domnode;\n"
               "  buf varchar2(4000);\n"
               "begin\n"
               "  doc := dbms_xmldom.newdomdocument;\n"
               "  root := dbms_xmldom.createelement(doc, 'emps');\n"
               "  node := dbms_xmldom.appendchild(dbms_xmldom.makenode(doc), dbms_xmldom.makenode(root));\n"
               "  for i in 1 .. 2 loop\n"
               "    declare e dbms_xmldom.domelement := dbms_xmldom.createelement(doc, 'emp'); n dbms_xmldom.domnode; begin\n"
               "      dbms_xmldom.setattribute(e, 'id', i);\n"
               "      n := dbms_xmldom.appendchild(dbms_xmldom.makenode(root), dbms_xmldom.makenode(e));\n"
               "      n := dbms_xmldom.appendchild(n, dbms_xmldom.makenode(dbms_xmldom.createtextnode(doc, 'A&B ' || i)));\n"
               "    end;\n"
               "  end loop;\n"
               "  dbms_xmldom.writetobuffer(doc, buf);\n"
               "  dbms_output.put_line(buf);\n"
               "  dbms_output.put_line(dbms_xmldom.getxmltype(doc).extract('/emps/emp[2]/@id').getstringval());\n"
               "  dbms_xmldom.freedocument(doc);\n"
               "end;"
            << "<emps>\n  <emp id=\"1\">A&amp;B 1</emp>\n  <emp id=\"2\">A&amp;B 2</emp>\n</emps>\n|2";
        QTest::newRow("parse and walk")
            << "declare p dbms_xmlparser.parser := dbms_xmlparser.newparser; doc dbms_xmldom.domdocument;\n"
               "  nl dbms_xmldom.domnodelist; n dbms_xmldom.domnode;\n"
               "begin\n"
               "  dbms_xmlparser.parsebuffer(p, '<r><e a=\"1\">x</e><e a=\"2\">y</e><f/></r>');\n"
               "  doc := dbms_xmlparser.getdocument(p);\n"
               "  nl := dbms_xmldom.getelementsbytagname(doc, 'e');\n"
               "  for i in 0 .. dbms_xmldom.getlength(nl) - 1 loop\n"
               "    n := dbms_xmldom.item(nl, i);\n"
               "    dbms_output.put_line(dbms_xmldom.getnodename(n) || ' ' ||\n"
               "      dbms_xmldom.getattribute(dbms_xmldom.makeelement(n), 'a') || ' ' ||\n"
               "      dbms_xmldom.getnodevalue(dbms_xmldom.getfirstchild(n)));\n"
               "  end loop;\n"
               "  n := dbms_xmldom.getlastchild(dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(doc)));\n"
               "  dbms_output.put_line(dbms_xmldom.getnodename(n) || ' ' ||\n"
               "    case when dbms_xmldom.isnull(dbms_xmldom.getfirstchild(n)) then 'empty' end || ' ' ||\n"
               "    dbms_xmldom.getlength(dbms_xmldom.getchildnodes(dbms_xmldom.getparentnode(n))) || ' ' ||\n"
               "    dbms_xmldom.getnodetype(n));\n"
               "  dbms_xmlparser.freeparser(p);\n"
               "  dbms_xmldom.freedocument(doc);\n"
               "end;"
            << "e 1 x|e 2 y|f empty 3 1";
        QTest::newRow("from an XMLTYPE, changed and back")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument(xmltype('<a><b>old</b></a>'));\n"
               "  t dbms_xmldom.domnode; c clob;\n"
               "begin\n"
               "  t := dbms_xmldom.getfirstchild(dbms_xmldom.item(dbms_xmldom.getelementsbytagname(doc, 'b'), 0));\n"
               "  dbms_xmldom.setnodevalue(t, 'new');\n"
               "  dbms_xmldom.writetoclob(doc, c);\n"
               "  dbms_output.put_line(c);\n"
               "end;"
            << "<a>\n  <b>new</b>\n</a>\n";
        QTest::newRow("a freed document's nodes are refused")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument(xmltype('<a/>')); e dbms_xmldom.domelement;\n"
               "begin e := dbms_xmldom.getdocumentelement(doc); dbms_xmldom.freedocument(doc);\n"
               "  dbms_output.put_line(dbms_xmldom.gettagname(e)); end;"
            << "ORA-31020";
        QTest::newRow("text that is no XML")
            << "declare p dbms_xmlparser.parser := dbms_xmlparser.newparser; begin dbms_xmlparser.parsebuffer(p, '<a><b></a>'); end;"
            << "ORA-31011";
        QTest::newRow("names in a namespace")
            << "declare doc dbms_xmldom.domdocument :=\n"
               "    dbms_xmldom.newdomdocument('<ord xmlns:p=\"urn:parts\"><p:item no=\"1\">bolt</p:item><note/><p:item>nut</p:item></ord>');\n"
               "  root dbms_xmldom.domelement := dbms_xmldom.getdocumentelement(doc);\n"
               "  n dbms_xmldom.domnode := dbms_xmldom.getfirstchild(dbms_xmldom.makenode(root)); s varchar2(400);\n"
               "begin\n"
               "  dbms_output.put_line(dbms_xmldom.getlocalname(n) || ' ' || dbms_xmldom.getnamespace(n) || ' ' ||\n"
               "    dbms_xmldom.getprefix(n) || ' ' || dbms_xmldom.getnodename(n));\n"
               "  dbms_xmldom.getnamespace(n, s);\n"
               "  dbms_output.put_line(s || ' ' || nvl(dbms_xmldom.getnamespace(dbms_xmldom.getnextsibling(n)), 'none'));\n"
               "  dbms_output.put_line(dbms_xmldom.getlength(dbms_xmldom.getelementsbytagname(root, 'item', 'urn:parts')) || ' ' ||\n"
               "    dbms_xmldom.getlength(dbms_xmldom.getelementsbytagname(root, 'item', 'urn:other')) || ' ' ||\n"
               "    dbms_xmldom.getlength(dbms_xmldom.getchildrenbytagname(root, 'note')) || ' ' ||\n"
               "    dbms_xmldom.getlength(dbms_xmldom.getchildrenbytagname(root, '*', 'urn:parts')));\n"
               "  dbms_xmldom.setattribute(root, 'p:rev', '7', 'urn:parts');\n"
               "  dbms_output.put_line(dbms_xmldom.getattribute(root, 'rev', 'urn:parts') || ' ' ||\n"
               "    case when dbms_xmldom.hasattribute(root, 'rev', 'urn:parts') then 'has' end || ' ' ||\n"
               "    case when dbms_xmldom.hasattribute(root, 'rev') then 'plain' else 'qualified' end);\n"
               "  dbms_xmldom.writetobuffer(dbms_xmldom.makenode(root), s); dbms_output.put_line(substr(s, 1, instr(s, '>')));\n"
               "end;"
            << "item urn:parts p p:item|urn:parts none|2 0 1 2|7 has qualified|<ord xmlns:p=\"urn:parts\" p:rev=\"7\">";
        QTest::newRow("attribute nodes made, set, replaced and removed")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<emp id=\"7\"/>');\n"
               "  e dbms_xmldom.domelement := dbms_xmldom.getdocumentelement(doc);\n"
               "  a dbms_xmldom.domattr; old dbms_xmldom.domattr; buf varchar2(200);\n"
               "begin\n"
               "  a := dbms_xmldom.createattribute(doc, 'dept');\n"
               "  dbms_xmldom.setvalue(a, 'SALES');\n"
               "  old := dbms_xmldom.setattributenode(e, a);\n"
               "  dbms_output.put_line(case when dbms_xmldom.isnull(old) then 'none replaced' end);\n"
               "  a := dbms_xmldom.createattribute(doc, 'id');\n"
               "  dbms_xmldom.setvalue(a, '8');\n"
               "  old := dbms_xmldom.setattributenode(e, a);\n"
               "  dbms_output.put_line(dbms_xmldom.getname(old) || '=' || dbms_xmldom.getvalue(old));\n"
               "  a := dbms_xmldom.getattributenode(e, 'dept');\n"
               "  dbms_output.put_line(dbms_xmldom.getnodetype(dbms_xmldom.makenode(a)) || ' ' || dbms_xmldom.getname(a) || '=' ||\n"
               "    dbms_xmldom.getvalue(a) || ' ' || case when dbms_xmldom.isnull(dbms_xmldom.getattributenode(e, 'x')) then 'no x' end);\n"
               "  a := dbms_xmldom.removeattributenode(e, a);\n"
               "  dbms_xmldom.writetobuffer(doc, buf); dbms_output.put_line(buf);\n"
               "  dbms_output.put_line(dbms_xmldom.getvalue(a) || ' ' || case when dbms_xmldom.hasattribute(e, 'dept') then 'still' else 'gone' end);\n"
               "  dbms_xmldom.freedocument(doc);\n"
               "end;"
            << "none replaced|id=7|2 dept=SALES no x|<emp id=\"8\"/>\n|SALES gone";
        QTest::newRow("an attribute of another element is refused")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<r><a k=\"1\"/><b/></r>');\n"
               "  a dbms_xmldom.domattr; b dbms_xmldom.domelement;\n"
               "begin\n"
               "  a := dbms_xmldom.getattributenode(dbms_xmldom.makeelement(dbms_xmldom.getfirstchild(dbms_xmldom.makenode(\n"
               "         dbms_xmldom.getdocumentelement(doc)))), 'k');\n"
               "  b := dbms_xmldom.makeelement(dbms_xmldom.getlastchild(dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(doc))));\n"
               "  a := dbms_xmldom.setattributenode(b, a);\n"
               "end;"
            << "ORA-31020";
        QTest::newRow("clone, import, replace and a fragment")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<list><item n=\"1\">a</item><old/></list>');\n"
               "  other dbms_xmldom.domdocument := dbms_xmldom.newdomdocument;\n"
               "  root dbms_xmldom.domnode := dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(doc));\n"
               "  item dbms_xmldom.domnode := dbms_xmldom.getfirstchild(root);\n"
               "  n dbms_xmldom.domnode; frag dbms_xmldom.domnode; buf varchar2(1000);\n"
               "begin\n"
               "  n := dbms_xmldom.clonenode(item, true);\n"
               "  dbms_xmldom.setattribute(dbms_xmldom.makeelement(n), 'n', '2');\n"
               "  n := dbms_xmldom.replacechild(root, n, dbms_xmldom.getlastchild(root));\n"
               "  dbms_output.put_line('replaced ' || dbms_xmldom.getnodename(n));\n"
               "  n := dbms_xmldom.clonenode(item, false);\n"
               "  dbms_output.put_line('shallow ' || case when dbms_xmldom.haschildnodes(n) then 'with' else 'without' end || ' children');\n"
               "  frag := dbms_xmldom.makenode(dbms_xmldom.createdocumentfragment(doc));\n"
               "  n := dbms_xmldom.appendchild(frag, dbms_xmldom.makenode(dbms_xmldom.createprocessinginstruction(doc, 'sort', 'by=\"n\"')));\n"
               "  n := dbms_xmldom.appendchild(frag, dbms_xmldom.makenode(dbms_xmldom.createelement(doc, 'end')));\n"
               "  dbms_output.put_line(dbms_xmldom.getnodename(frag) || ' ' || dbms_xmldom.getnodetype(frag) || ' ' ||\n"
               "    dbms_xmldom.getnodetype(dbms_xmldom.getfirstchild(frag)));\n"
               "  n := dbms_xmldom.appendchild(root, frag);\n"
               "  dbms_xmldom.writetobuffer(doc, buf); dbms_output.put_line(buf);\n"
               "  n := dbms_xmldom.importnode(other, item, true);\n"
               "  n := dbms_xmldom.appendchild(dbms_xmldom.makenode(other), n);\n"
               "  dbms_xmldom.writetobuffer(other, buf); dbms_output.put_line(buf);\n"
               "  dbms_xmldom.freedocument(doc); dbms_xmldom.freedocument(other);\n"
               "end;"
            << "replaced old|shallow without children|#document-fragment 11 7|"
               "<list>\n  <item n=\"1\">a</item>\n  <item n=\"2\">a</item>\n  <?sort by=\"n\"?>\n  <end/>\n</list>\n|"
               "<item n=\"1\">a</item>\n";
        QTest::newRow("a node of another document is not appended")
            << "declare a dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<a/>');\n"
               "  b dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<b/>'); n dbms_xmldom.domnode;\n"
               "begin n := dbms_xmldom.appendchild(dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(a)),\n"
               "  dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(b))); end;"
            << "ORA-31020";
        QTest::newRow("an element is not put below itself")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<a><b><c/></b></a>');\n"
               "  b dbms_xmldom.domnode; n dbms_xmldom.domnode;\n"
               "begin b := dbms_xmldom.getfirstchild(dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(doc)));\n"
               "  n := dbms_xmldom.appendchild(dbms_xmldom.getfirstchild(b), b); end;"
            << "ORA-31020";
        QTest::newRow("texts inserted beside texts stay the nodes held")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<p>mid</p>');\n"
               "  p dbms_xmldom.domnode := dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(doc));\n"
               "  mid dbms_xmldom.domnode := dbms_xmldom.getfirstchild(p); t dbms_xmldom.domnode; n dbms_xmldom.domnode;\n"
               "  buf varchar2(100);\n"
               "begin\n"
               "  t := dbms_xmldom.makenode(dbms_xmldom.createtextnode(doc, 'pre-'));\n"
               "  n := dbms_xmldom.insertbefore(p, t, mid);\n"
               "  dbms_xmldom.setnodevalue(t, 'first-');\n"
               "  n := dbms_xmldom.replacechild(p, dbms_xmldom.makenode(dbms_xmldom.createtextnode(doc, 'MID')), mid);\n"
               "  dbms_output.put_line(dbms_xmldom.getlength(dbms_xmldom.getchildnodes(p)) || ' ' || dbms_xmldom.getnodevalue(n));\n"
               "  dbms_xmldom.writetobuffer(doc, buf); dbms_output.put_line(buf);\n"
               "  dbms_xmldom.freedocument(doc);\n"
               "end;"
            << "2 mid|<p>first-MID</p>\n";
        QTest::newRow("normalize joins the texts of an element")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<p><b>x</b></p>');\n"
               "  e dbms_xmldom.domelement := dbms_xmldom.getdocumentelement(doc); n dbms_xmldom.domnode;\n"
               "begin\n"
               "  for i in 1 .. 3 loop\n"
               "    n := dbms_xmldom.appendchild(dbms_xmldom.makenode(e), dbms_xmldom.makenode(dbms_xmldom.createtextnode(doc, 'part' || i)));\n"
               "  end loop;\n"
               "  dbms_output.put_line(dbms_xmldom.getlength(dbms_xmldom.getchildnodes(dbms_xmldom.makenode(e))));\n"
               "  dbms_xmldom.normalize(e);\n"
               "  dbms_output.put_line(dbms_xmldom.getlength(dbms_xmldom.getchildnodes(dbms_xmldom.makenode(e))) || ' ' ||\n"
               "    dbms_xmldom.getnodevalue(dbms_xmldom.getlastchild(dbms_xmldom.makenode(e))) || ' ' ||\n"
               "    dbms_xmldom.getnodevalueasclob(dbms_xmldom.getlastchild(dbms_xmldom.makenode(e))));\n"
               "end;"
            << "4|2 part1part2part3 part1part2part3";
        QTest::newRow("version and character set in the declaration")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<a>1</a>'); buf varchar2(200);\n"
               "begin\n"
               "  dbms_xmldom.setversion(doc, '1.0');\n"
               "  dbms_xmldom.setcharset(doc, 'UTF-8');\n"
               "  dbms_xmldom.writetobuffer(doc, buf);\n"
               "  dbms_output.put_line(dbms_xmldom.getversion(doc) || ' ' || dbms_xmldom.getcharset(doc));\n"
               "  dbms_output.put_line(buf);\n"
               "end;"
            << "1.0 UTF-8|<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>1</a>\n";
        QTest::newRow("writetofile needs a directory object")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<a/>');\n"
               "begin dbms_xmldom.writetofile(doc, 'NO_SUCH_DIR/a.xml'); end;"
            << "ORA-29280";
        QTest::newRow("parse of a URL needs the network")
            << "declare doc dbms_xmldom.domdocument; begin doc := dbms_xmlparser.parse('http://example.com/feed.xml');\n"
               "exception when utl_http.request_failed then dbms_output.put_line('failed ' || sqlcode); end;"
            << "failed -29273";
        QTest::newRow("parse of a path outside a directory object")
            << "declare doc dbms_xmldom.domdocument; begin doc := dbms_xmlparser.parse('/etc/hostname'); end;" << "ORA-29280";
        QTest::newRow("writetofile of a bare file name")
            << "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<a/>');\n"
               "begin dbms_xmldom.writetofile(doc, '/tmp/a.xml'); end;"
            << "ORA-29280";
    }

    void xmlDom()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*demo, block), expected);
    }

    // DBMS_XMLDOM.WRITETOFILE into the folder of a directory object, as UTL_FILE writes there.
    void xmlDomWriteToFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        system->Execute(QStringLiteral("create directory xml_out as '%1'").arg(dir.path()));
        system->Execute(QStringLiteral("grant read on directory xml_out to demo"));
        auto demo = enginetest::DemoSession(db);
        const QString block = QStringLiteral(
            "declare doc dbms_xmldom.domdocument := dbms_xmldom.newdomdocument('<cfg><opt k=\"a\"/></cfg>');\n"
            "begin dbms_xmldom.writetofile(doc, 'XML_OUT/%1'); dbms_xmldom.freedocument(doc); end;");
        QCOMPARE(BlockOutput(*demo, block.arg(QStringLiteral("cfg.xml"))), QStringLiteral("ORA-29289"));
        system->Execute(QStringLiteral("grant write on directory xml_out to demo"));
        QCOMPARE(BlockOutput(*demo, block.arg(QStringLiteral("cfg.xml"))), QString());
        QFile file(dir.filePath(QStringLiteral("cfg.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("<cfg>\n  <opt k=\"a\"/>\n</cfg>\n"));
        QCOMPARE(BlockOutput(*demo, block.arg(QStringLiteral("../escape.xml"))).left(7), QStringLiteral("ORA-292"));
        // and parsed back from there, by the function and by a parser
        QCOMPARE(BlockOutput(*demo, QStringLiteral(
                                        "declare doc dbms_xmldom.domdocument := dbms_xmlparser.parse('XML_OUT/cfg.xml');\n"
                                        "  p dbms_xmlparser.parser := dbms_xmlparser.newparser;\n"
                                        "begin\n"
                                        "  dbms_output.put_line(dbms_xmldom.getattribute(dbms_xmldom.makeelement(dbms_xmldom.item(\n"
                                        "    dbms_xmldom.getelementsbytagname(doc, 'opt'), 0)), 'k'));\n"
                                        "  dbms_xmlparser.parse(p, 'XML_OUT/cfg.xml');\n"
                                        "  dbms_output.put_line(dbms_xmldom.getnodename(dbms_xmldom.makenode(dbms_xmldom.getdocumentelement(\n"
                                        "    dbms_xmlparser.getdocument(p)))));\n"
                                        "end;")),
                 QStringLiteral("a|cfg"));
        QCOMPARE(BlockOutput(*demo, QStringLiteral("declare doc dbms_xmldom.domdocument; begin "
                                                   "doc := dbms_xmlparser.parse('XML_OUT/missing.xml'); end;")),
                 QStringLiteral("ORA-29283"));
    }

    // XMLTYPE.TRANSFORM and XMLTRANSFORM: XSLT that reads only what it is given.
    void xmlTransform_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        const QString sheet = QStringLiteral(
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:param name=\"title\" select=\"''none''\"/>"
            "<xsl:template match=\"/\"><list title=\"{$title}\"><xsl:for-each select=\"emps/e\">"
            "<item><xsl:value-of select=\".\"/></item></xsl:for-each></list></xsl:template></xsl:stylesheet>");
        const QString decl = QStringLiteral("declare x xmltype := xmltype('<emps><e>a</e><e>b&amp;c</e></emps>'); "
                                            "s xmltype := xmltype('%1'); begin\n").arg(sheet);
        QTest::newRow("method of a variable")
            << decl + "dbms_output.put_line(x.transform(s).getstringval()); end;"
            << "<list title=\"none\"><item>a</item><item>b&amp;c</item></list>";
        QTest::newRow("with a parameter map")
            << decl + "dbms_output.put_line(x.transform(s, 'title=\"Staff\"').getstringval()); end;"
            << "<list title=\"Staff\"><item>a</item><item>b&amp;c</item></list>";
        QTest::newRow("xmltransform in SQL")
            << decl + "select xmltransform(x, s).getstringval() into v from dual; dbms_output.put_line(v); end;"
            << "<list title=\"none\"><item>a</item><item>b&amp;c</item></list>";
        QTest::newRow("the TRANSFORM method of an XMLTYPE expression in SQL")
            << decl + "for r in (select xmltype('<emps><e>z</e></emps>').transform(s).getstringval() t from dual) loop "
                      "dbms_output.put_line(r.t); end loop; end;"
            << "<list title=\"none\"><item>z</item></list>";
        QTest::newRow("a stylesheet may not read files")
            << "declare x xmltype := xmltype('<a/>'); s xmltype := xmltype('<xsl:stylesheet version=\"1.0\" "
               "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\"><r>"
               "<xsl:copy-of select=\"document(''/etc/hostname'')\"/></r></xsl:template></xsl:stylesheet>'); begin\n"
               "dbms_output.put_line(x.transform(s).getstringval()); end;"
            << "ORA-19202";
        QTest::newRow("a document that is no stylesheet")
            << "declare x xmltype := xmltype('<a/>'); begin dbms_output.put_line(x.transform(xmltype('<b/>')).getstringval()); end;"
            << "ORA-19202";
    }

    void xmlTransform()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*demo, block.replace(QStringLiteral("begin\n"), QStringLiteral("v varchar2(4000); begin\n"))), expected);
    }

    // Smaller packages and members scripts use, run by a DBA account.
    void smallerPackages_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utl_compress round trip in gzip format")
            << "declare r raw(200) := utl_raw.cast_to_raw('hello hello hello hello'); c raw(200); begin\n"
               "  c := utl_compress.lz_compress(r, 9);\n"
               "  dbms_output.put_line(substr(rawtohex(c), 1, 6) || ':' || utl_raw.cast_to_varchar2(utl_compress.lz_uncompress(c)));\n"
               "end;"
            << "1F8B08:hello hello hello hello";
        QTest::newRow("utl_compress into a blob")
            << "declare b blob := utl_raw.cast_to_raw('abcabcabc'); z blob; u blob; begin\n"
               "  utl_compress.lz_compress(b, z); utl_compress.lz_uncompress(z, u);\n"
               "  dbms_output.put_line(utl_raw.cast_to_varchar2(u)); end;"
            << "abcabcabc";
        QTest::newRow("utl_compress of data that is no gzip")
            << "declare r raw(10); begin r := utl_compress.lz_uncompress(hextoraw('0102030405')); end;" << "ORA-29294";
        QTest::newRow("utl_compress quality out of range")
            << "declare r raw(10); begin r := utl_compress.lz_compress(hextoraw('01'), 10); end;" << "ORA-29261";
        QTest::newRow("utl_compress piecewise compression")
            << "declare dst blob; h binary_integer; begin\n"
               "  dbms_lob.createtemporary(dst, true);\n"
               "  h := utl_compress.lz_compress_open(dst, 9);\n"
               "  for i in 1 .. 3 loop utl_compress.lz_compress_add(h, dst, utl_raw.cast_to_raw('line ' || i || ';')); end loop;\n"
               "  dbms_output.put_line(case when utl_compress.isopen(h) then 'open' end);\n"
               "  utl_compress.lz_compress_close(h, dst);\n"
               "  dbms_output.put_line(case when utl_compress.isopen(h) then 'open' else 'closed' end || ' ' ||\n"
               "    rawtohex(dbms_lob.substr(dst, 2, 1)) || ' ' || utl_raw.cast_to_varchar2(utl_compress.lz_uncompress(dst)));\n"
               "end;"
            << "open|closed 1F8B line 1;line 2;line 3;";
        QTest::newRow("utl_compress piecewise uncompression to the end")
            << "declare src blob := to_blob(utl_compress.lz_compress(utl_raw.cast_to_raw('piece by piece')));\n"
               "  h binary_integer; r raw(32767); s varchar2(100); n pls_integer := 0; begin\n"
               "  h := utl_compress.lz_uncompress_open(src);\n"
               "  begin\n"
               "    loop utl_compress.lz_uncompress_extract(h, r); s := s || utl_raw.cast_to_varchar2(r); n := n + 1; end loop;\n"
               "  exception when no_data_found then null; end;\n"
               "  utl_compress.lz_uncompress_close(h);\n"
               "  dbms_output.put_line(s || ' ' || n || ' ' || case when utl_compress.isopen(h) then 'open' else 'closed' end);\n"
               "end;"
            << "piece by piece 1 closed";
        QTest::newRow("utl_compress handle that is not open")
            << "declare r raw(100); begin utl_compress.lz_uncompress_extract(3, r); end;" << "ORA-29299";
        QTest::newRow("utl_compress compression handle used to uncompress")
            << "declare b blob; h binary_integer; r raw(100); begin dbms_lob.createtemporary(b, true);\n"
               "  h := utl_compress.lz_compress_open(b);\n"
               "  utl_compress.lz_uncompress_extract(h, r); end;"
            << "ORA-29299";
        QTest::newRow("utl_compress piecewise handles run out")
            << "declare b blob; h binary_integer; begin dbms_lob.createtemporary(b, true);\n"
               "  for i in 1 .. utl_compress.utlcomp_max_handle + 1 loop h := utl_compress.lz_compress_open(b); end loop;\n"
               "exception when utl_compress.invalid_handle then dbms_output.put_line('no handle after ' || h); end;"
            << "no handle after 5";
        QTest::newRow("utl_i18n.map_charset both ways")
            << "begin dbms_output.put_line(utl_i18n.map_charset('WE8ISO8859P1') || ',' ||\n"
               "  utl_i18n.map_charset('iso-8859-15', utl_i18n.generic_context, utl_i18n.iana_to_oracle) || ',' ||\n"
               "  utl_i18n.map_charset('JA16SJIS', utl_i18n.mail_context) || ',' || nvl(utl_i18n.map_charset('NOSUCH'), 'null')); end;"
            << "ISO-8859-1,WE8ISO8859P15,ISO-2022-JP,null";
        QTest::newRow("utl_i18n.validate_character_encoding")
            << "begin dbms_output.put_line(utl_i18n.validate_character_encoding('Grüße')); end;" << "0";
        QTest::newRow("dbms_sql type codes and desc_tab4")
            << "declare c integer := dbms_sql.open_cursor; n integer; d dbms_sql.desc_tab4; begin\n"
               "  dbms_sql.parse(c, 'select 1 a, sysdate b, hextoraw(''00'') c from dual', dbms_sql.native);\n"
               "  dbms_sql.describe_columns3(c, n, d);\n"
               "  for i in 1 .. n loop\n"
               "    dbms_output.put_line(d(i).col_name || ' ' || case d(i).col_type when dbms_sql.number_type then 'number'\n"
               "      when dbms_sql.date_type then 'date' when dbms_sql.raw_type then 'raw' end);\n"
               "  end loop;\n"
               "  dbms_sql.close_cursor(c); end;"
            << "A number|B date|C raw";
        QTest::newRow("utl_http: the usual read loop fails with the network error")
            << "declare req utl_http.req; resp utl_http.resp; line varchar2(1024); begin\n"
               "  utl_http.set_transfer_timeout(5);\n"
               "  req := utl_http.begin_request('http://localhost/', 'GET', utl_http.http_version_1_1);\n"
               "  utl_http.set_header(req, 'User-Agent', 'Mozilla/4.0');\n"
               "  resp := utl_http.get_response(req);\n"
               "  if resp.status_code = utl_http.http_ok then\n"
               "    loop utl_http.read_line(resp, line, true); dbms_output.put_line(line); end loop;\n"
               "  end if;\n"
               "exception\n"
               "  when utl_http.end_of_body then utl_http.end_response(resp);\n"
               "  when utl_http.request_failed then dbms_output.put_line('failed ' || sqlcode || ' ' || utl_http.get_detailed_sqlcode);\n"
               "end;"
            << "failed -29273 -24247";
        QTest::newRow("utl_http cookies are kept for the session")
            << "declare c utl_http.cookie_table; back utl_http.cookie_table; begin\n"
               "  c(1).name := 'SID'; c(1).value := 'abc'; c(1).domain := 'example.com'; c(1).path := '/';\n"
               "  c(2).name := 'LANG'; c(2).value := 'en'; c(2).domain := 'example.com'; c(2).path := '/'; c(2).secure := true;\n"
               "  utl_http.add_cookies(c);\n"
               "  c.delete; c(1).name := 'SID'; c(1).value := 'xyz'; c(1).domain := 'example.com'; c(1).path := '/';\n"
               "  utl_http.add_cookies(c);\n"
               "  utl_http.get_cookies(back);\n"
               "  dbms_output.put_line(utl_http.get_cookie_count || ' ' || back.count);\n"
               "  for i in 1 .. back.count loop\n"
               "    dbms_output.put_line(back(i).name || '=' || back(i).value || case when back(i).secure then ' secure' end);\n"
               "  end loop;\n"
               "  utl_http.clear_cookies;\n"
               "  dbms_output.put_line(utl_http.get_cookie_count);\n"
               "end;"
            << "2 2|LANG=en secure|SID=xyz|0";
        QTest::newRow("utl_http settings without a network")
            << "declare t pls_integer; cs varchar2(64); conns utl_http.connection_table; enable boolean; n pls_integer; begin\n"
               "  utl_http.get_transfer_timeout(t); dbms_output.put_line(t);\n"
               "  utl_http.set_transfer_timeout(5); utl_http.get_transfer_timeout(t); dbms_output.put_line(t);\n"
               "  utl_http.get_body_charset(cs); dbms_output.put_line(cs);\n"
               "  utl_http.set_body_charset('UTF-8'); utl_http.get_body_charset(cs); dbms_output.put_line(cs);\n"
               "  utl_http.set_persistent_conn_support(true, 4);\n"
               "  utl_http.get_persistent_conn_support(enable, n);\n"
               "  utl_http.get_persistent_conns(conns);\n"
               "  dbms_output.put_line(case when enable then 'on' end || ' ' || n || ' ' || utl_http.get_persistent_conn_count || ' ' ||\n"
               "    conns.count);\n"
               "  utl_http.close_persistent_conns(host => 'example.com');\n"
               "end;"
            << "60|5|ISO-8859-1|UTF-8|on 4 0 0";
        QTest::newRow("utl_http request with a request context and a line written")
            << "declare k utl_http.request_context_key; r utl_http.req; begin\n"
               "  k := utl_http.create_request_context(wallet_path => 'file:/etc/wallet', wallet_password => null);\n"
               "  r := utl_http.begin_request('https://example.com/', 'POST', utl_http.http_version_1_1, k);\n"
               "  utl_http.write_line(r, 'a=1');\n"
               "exception when utl_http.request_failed then dbms_output.put_line('failed ' || sqlcode);\n"
               "end;"
            << "failed -29273";
        QTest::newRow("utl_http pieces and headers are declared")
            << "declare p utl_http.html_pieces; k utl_http.request_context_key; n pls_integer; begin\n"
               "  k := utl_http.create_request_context(enable_cookies => true);\n"
               "  dbms_output.put_line(utl_http.get_cookie_count || ' ' || utl_http.http_not_found);\n"
               "  p := utl_http.request_pieces('http://localhost/', 10);\n"
               "end;"
            << "ORA-29273";
        QTest::newRow("dbms_crypto procedure forms")
            << "declare src blob := utl_raw.cast_to_raw('secret text'); enc blob; dec blob;\n"
               "  typ pls_integer := dbms_crypto.encrypt_aes128 + dbms_crypto.chain_cbc + dbms_crypto.pad_pkcs5;\n"
               "  k raw(16) := hextoraw('000102030405060708090A0B0C0D0E0F'); begin\n"
               "  dbms_crypto.encrypt(enc, src, typ, k);\n"
               "  dbms_crypto.decrypt(dec, enc, typ, k);\n"
               "  dbms_output.put_line(utl_raw.cast_to_varchar2(dec) || ' ' ||\n"
               "    case when dbms_lob.compare(enc, to_blob(dbms_crypto.encrypt(utl_raw.cast_to_raw('secret text'), typ, k))) = 0\n"
               "    then 'same' end); end;"
            << "secret text same";
        QTest::newRow("dbms_crypto hash and mac of a clob take its text as AL32UTF8 bytes")
            << "declare c clob := 'abc'; u clob := 'Grüße'; b blob := utl_raw.cast_to_raw('abc'); h varchar2(64); begin\n"
               "  dbms_output.put_line(rawtohex(dbms_crypto.hash(c, dbms_crypto.hash_sh1)));\n"
               "  dbms_output.put_line(rawtohex(dbms_crypto.hash(b, dbms_crypto.hash_sh1)));\n"
               "  dbms_output.put_line(rawtohex(dbms_crypto.hash(u, dbms_crypto.hash_sh256)));\n"
               "  dbms_output.put_line(rawtohex(dbms_crypto.mac(c, dbms_crypto.hmac_sh1, utl_raw.cast_to_raw('key'))));\n"
               "  dbms_output.put_line(rawtohex(dbms_crypto.mac(u, dbms_crypto.hmac_sh1, utl_raw.cast_to_raw('key'))));\n"
               "  select rawtohex(dbms_crypto.hash(to_clob('abc'), 3)) into h from dual; dbms_output.put_line(h);\n"
               "  select rawtohex(dbms_crypto.hash(utl_raw.cast_to_raw('abc'), 3)) into h from dual; dbms_output.put_line(h); end;"
            << "A9993E364706816ABA3E25717850C26C9CD0D89D|A9993E364706816ABA3E25717850C26C9CD0D89D|"
               "F83E039796C6453A10F5519E39FD113901572316A1A8EA07CB525D2801DFD074|"
               "4FD0B215276EF12F2B3E4C8ECAC2811498B656FC|A38AD89ACAA09FC011BE4F529C7D4CB79AA5D542|"
               "A9993E364706816ABA3E25717850C26C9CD0D89D|A9993E364706816ABA3E25717850C26C9CD0D89D";
        QTest::newRow("dbms_crypto encrypts a clob into a blob and decrypts it into a clob")
            << "declare txt clob := 'Grüße aus Köln'; enc blob; back clob;\n"
               "  typ pls_integer := dbms_crypto.encrypt_aes128 + dbms_crypto.chain_cbc + dbms_crypto.pad_pkcs5;\n"
               "  k raw(16) := hextoraw('000102030405060708090A0B0C0D0E0F'); begin\n"
               "  dbms_lob.createtemporary(enc, true); dbms_lob.createtemporary(back, true);\n"
               "  dbms_crypto.encrypt(enc, txt, typ, k);\n"
               "  dbms_crypto.decrypt(back, enc, typ, k);\n"
               "  dbms_output.put_line(back || ' ' || dbms_lob.getlength(enc) || ' ' ||\n"
               "    case when dbms_lob.substr(enc, 100, 1) = dbms_crypto.encrypt(utl_raw.cast_to_raw('Grüße aus Köln'), typ, k)\n"
               "    then 'same bytes' end); end;"
            << "Grüße aus Köln 32 same bytes";
        QTest::newRow("dbms_monitor switches the session's SQL trace")
            << "declare t varchar2(10); begin\n"
               "  dbms_monitor.session_trace_enable(waits => true, binds => false);\n"
               "  select sql_trace into t from v$session where sid = sys_context('userenv', 'sid'); dbms_output.put_line(t);\n"
               "  dbms_monitor.session_trace_disable;\n"
               "  select sql_trace into t from v$session where sid = sys_context('userenv', 'sid'); dbms_output.put_line(t); end;"
            << "ENABLED|DISABLED";
        QTest::newRow("dbms_monitor traces the sessions of a client identifier")
            << "declare t1 varchar2(10); t2 varchar2(10); t3 varchar2(10); t4 varchar2(10); begin\n"
               "  dbms_monitor.client_id_trace_enable(client_id => 'BATCH01', waits => true, binds => false);\n"
               "  select sql_trace into t1 from v$session where sid = sys_context('userenv', 'sid');\n"
               "  dbms_session.set_identifier('BATCH01');\n"
               "  select sql_trace into t2 from v$session where sid = sys_context('userenv', 'sid');\n"
               "  dbms_session.clear_identifier;\n"
               "  select sql_trace into t3 from v$session where sid = sys_context('userenv', 'sid');\n"
               "  dbms_monitor.client_id_trace_disable('BATCH01');\n"
               "  dbms_application_info.set_module('PAYROLL', 'CALC');\n"
               "  dbms_monitor.serv_mod_act_trace_enable('SYS$USERS', 'PAYROLL');\n"
               "  select sql_trace into t4 from v$session where sid = sys_context('userenv', 'sid');\n"
               "  dbms_monitor.serv_mod_act_trace_disable('SYS$USERS', 'PAYROLL');\n"
               "  dbms_output.put_line(t1 || ' ' || t2 || ' ' || t3 || ' ' || t4); end;"
            << "DISABLED ENABLED DISABLED ENABLED";
        QTest::newRow("dbms_monitor: a session that is not there")
            << "begin dbms_monitor.session_trace_enable(session_id => 99999, serial_num => 1); end;" << "ORA-00030";
        QTest::newRow("dbms_sql describes objects, collections and XMLTYPE as user-defined types")
            << "declare c integer := dbms_sql.open_cursor; n integer; d dbms_sql.desc_tab3; d1 dbms_sql.desc_tab; begin\n"
               "  execute immediate 'create type ds_nums as table of number';\n"
               "  execute immediate 'create type ds_point as object (x number, y number)';\n"
               "  execute immediate 'create table ds_u (x xmltype, ns ds_nums, p ds_point, ym interval year(3) to month, '\n"
               "    || 'ds interval day(4) to second(2)) nested table ns store as ds_u_ns';\n"
               "  dbms_sql.parse(c, 'select * from ds_u', dbms_sql.native);\n"
               "  dbms_sql.describe_columns3(c, n, d);\n"
               "  for i in 1 .. n loop\n"
               "    dbms_output.put_line(d(i).col_name || ' ' || d(i).col_type || ' ' || d(i).col_schema_name || ' ' ||\n"
               "      d(i).col_type_name || ' ' || d(i).col_type_name_len || ' ' || d(i).col_precision || ' ' || d(i).col_scale);\n"
               "  end loop;\n"
               "  dbms_sql.describe_columns(c, n, d1);\n"
               "  dbms_output.put_line(d1(3).col_type || ' ' || d1(3).col_schema_name);\n"
               "  dbms_sql.close_cursor(c); end;"
            << "X 109 SYS XMLTYPE 7 0 0|NS 109 SYSTEM DS_NUMS 7 0 0|P 109 SYSTEM DS_POINT 8 0 0|YM 182   0 3 0|DS 183   0 4 2|"
               "109 SYSTEM";
        QTest::newRow("ora_grantee and ora_privilege_list in a grant trigger")
            << "declare n number; c sys_refcursor; who varchar2(200); privs varchar2(400); begin\n"
               "  execute immediate 'create table ddl_grants (grantee varchar2(128), privs varchar2(400), n number)';\n"
               "  execute immediate 'create table g_t (x number)';\n"
               "  execute immediate 'create or replace trigger trg_grant_audit after grant or revoke on schema\n"
               "declare g ora_name_list_t; p ora_name_list_t; ng pls_integer; np pls_integer; s varchar2(400);\n"
               "begin\n"
               "  if ora_sysevent = ''GRANT'' then ng := ora_grantee(g); else ng := ora_revokee(g); end if;\n"
               "  np := ora_privilege_list(p);\n"
               "  for i in 1 .. np loop s := s || p(i) || '',''; end loop;\n"
               "  for i in 1 .. ng loop insert into ddl_grants values (ora_sysevent || '' '' || g(i), s, ng); end loop;\n"
               "end;';\n"
               "  execute immediate 'grant select, insert on g_t to demo, public';\n"
               "  execute immediate 'revoke insert on g_t from public';\n"
               "  open c for 'select grantee, privs, n from ddl_grants order by grantee';\n"
               "  loop fetch c into who, privs, n; exit when c%notfound;\n"
               "    dbms_output.put_line(who || ' ' || privs || ' ' || n);\n"
               "  end loop; close c; end;"
            << "GRANT DEMO SELECT,INSERT, 2|GRANT PUBLIC SELECT,INSERT, 2|REVOKE PUBLIC INSERT, 1";
        QTest::newRow("convert in PL/SQL and SQL")
            << "declare v varchar2(100); begin\n"
               "  select convert('Ærø café', 'WE8ISO8859P1', 'AL32UTF8') into v from dual;\n"
               "  dbms_output.put_line(convert('Grüße Ørsted €', 'US7ASCII') || '|' || v); end;"
            << "Gru?e ?rsted ?|Ærø café";
        QTest::newRow("convert to a character set that is not there")
            << "begin dbms_output.put_line(convert('a', 'NO_SUCH_SET')); end;" << "ORA-01482";
        QTest::newRow("json_element_t: dates are strings, read as dates")
            << "declare o json_object_t := json_object_t('{\"d\":\"2020-01-02\",\"t\":\"2020-01-02T10:11:12.5\",\"n\":12.5}');\n"
               "  e json_element_t := o.get('d'); ts timestamp; begin\n"
               "  dbms_output.put_line(case when e.is_date or e.is_timestamp then 'date' else 'string' end);\n"
               "  dbms_output.put_line(to_char(e.to_date, 'DD.MM.YYYY'));\n"
               "  ts := o.get('t').to_timestamp; dbms_output.put_line(to_char(ts, 'HH24:MI:SS.FF3'));\n"
               "  dbms_output.put_line(o.get('n').to_number * 2); end;"
            << "string|02.01.2020|10:11:12.500|25";
        QTest::newRow("json_object_t: a DATE and a TIMESTAMP put stay a date and a timestamp")
            << "declare o json_object_t := json_object_t(); a json_array_t := json_array_t(); e json_element_t;\n"
               "  function kind(x json_element_t) return varchar2 is begin\n"
               "    return case when x.is_date then 'D' end || case when x.is_timestamp then 'T' end ||\n"
               "           case when x.is_string then 'S' end; end;\n"
               "begin\n"
               "  o.put('d', date '2020-01-02'); o.put('t', timestamp '2020-01-02 10:11:12.5'); o.put('s', '2020-01-02');\n"
               "  a.append(date '2021-05-06'); o.put('a', a);\n"
               "  dbms_output.put_line(kind(o.get('d')) || kind(o.get('t')) || kind(o.get('s')) ||\n"
               "    kind(json_object_t(o.to_string).get('d')) || kind(o.get_array('a').get(0)));\n"
               "  dbms_output.put_line(o.get_string('d') || ' ' || to_char(o.get_date('d'), 'DD.MM.YYYY') || ' ' ||\n"
               "    to_char(o.get_timestamp('t'), 'HH24:MI:SS.FF1') || ' ' || o.get('d').to_string);\n"
               "  dbms_output.put_line(o.stringify);\nend;"
            << "DTSSD|2020-01-02T00:00:00 02.01.2020 10:11:12.5 \"2020-01-02T00:00:00\"|"
               "{\"d\":\"2020-01-02T00:00:00\",\"t\":\"2020-01-02T10:11:12.500000000\",\"s\":\"2020-01-02\","
               "\"a\":[\"2021-05-06T00:00:00\"]}";
        QTest::newRow("json_object_t and json_array_t: GET_DATE and GET_TIMESTAMP")
            << "declare o json_object_t := json_object_t('{\"d\":\"2020-01-02\",\"a\":[\"2021-03-04T05:06:07.25\"]}');\n"
               "  begin dbms_output.put_line(to_char(o.get_date('d'), 'DD.MM.YYYY') || '|' ||\n"
               "    to_char(o.get_array('a').get_timestamp(0), 'DD.MM.YYYY HH24:MI:SS.FF2') || '|' ||\n"
               "    nvl(to_char(o.get_date('missing')), 'null')); end;"
            << "02.01.2020|04.03.2021 05:06:07.25|null";
        QTest::newRow("json_element_t: TO_BLOB and the procedure forms of TO_CLOB and TO_BLOB")
            << "declare o json_object_t := json_object_t('{\"name\":\"Grüße\",\"n\":[1,2]}'); b blob; c clob; b2 blob;\n"
               "  a json_array_t := o.get_array('n'); begin\n"
               "  b := o.to_blob;\n"
               "  dbms_output.put_line(dbms_lob.getlength(b) || ' ' || utl_raw.cast_to_varchar2(dbms_lob.substr(b, 100, 1)));\n"
               "  dbms_lob.createtemporary(c, true); dbms_lob.writeappend(c, 3, 'old');\n"
               "  o.to_clob(c);\n"
               "  dbms_lob.createtemporary(b2, true);\n"
               "  a.to_blob(b2);\n"
               "  dbms_output.put_line(c || ' ' || rawtohex(b2));\n"
               "end;"
            << "28 {\"name\":\"Grüße\",\"n\":[1,2]}|{\"name\":\"Grüße\",\"n\":[1,2]} 5B312C325D";
        QTest::newRow("json_object_t: GET_DATE of a number")
            << "declare d date; begin d := json_object_t('{\"n\":12}').get_date('n'); end;" << "ORA-40587";
        QTest::newRow("json_element_t: a number is no date")
            << "declare d date; begin d := json_element_t.parse('12').to_date; end;" << "ORA-40587";
        QTest::newRow("dbms_monitor switches are taken")
            << "begin dbms_monitor.session_trace_enable(waits => true, binds => false);\n"
               "  dbms_monitor.session_trace_disable; dbms_output.put_line('ok'); end;"
            << "ok";
        // the plan goes to the trace folder (tst_DbaScripts); a cursor not in the pool has none
        QTest::newRow("dbms_sqldiag.dump_trace of a cursor not in the pool")
            << "begin dbms_sqldiag.dump_trace(p_sql_id => 'abcd1234', p_child_number => 0, p_component => 'Compiler',\n"
               "  p_file_id => 'mytrace'); end;"
            << "";
        QTest::newRow("dbms_sqldiag.dump_trace needs its SQL id")
            << "begin dbms_sqldiag.dump_trace(p_component => 'Optimizer'); end;" << "ORA-06550";
        QTest::newRow("dbms_spm finds no plans to load")
            << "begin dbms_output.put_line(dbms_spm.load_plans_from_cursor_cache(sql_id => 'abcd1234')); end;" << "0";
        QTest::newRow("dbms_datapump refuses its jobs")
            << "declare h number; begin h := dbms_datapump.open('EXPORT', 'SCHEMA'); end;" << "ORA-39002";
        QTest::newRow("dbms_datapump status types of a monitoring loop")
            << "declare h number := 1; job_state varchar2(30) := 'UNDEFINED'; sts ku$_status; js ku$_jobstatus;\n"
               "  le ku$_logentry; ind number; f ku$_dumpfile;\n"
               "begin\n"
               "  dbms_datapump.get_status(h, dbms_datapump.ku$_status_job_error + dbms_datapump.ku$_status_job_status +\n"
               "    dbms_datapump.ku$_status_wip, -1, job_state, sts);\n"
               "  js := sts.job_status;\n"
               "  if bitand(sts.mask, dbms_datapump.ku$_status_wip) != 0 then le := sts.wip; end if;\n"
               "  if le is not null then ind := le.first; dbms_output.put_line(le(ind).logtext); end if;\n"
               "  dbms_output.put_line(js.percent_done || js.files(1).file_name);\n"
               "exception when others then dbms_output.put_line(sqlcode || ' ' || job_state);\n"
               "end;"
            << "-39002 UNDEFINED";
    }

    void smallerPackages()
    {
        QFETCH(QString, block);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(BlockOutput(*system, block), expected);
    }

    // DBMS_PROFILER into the tables of Oracle's proftab script, and code coverage into the
    // tables it makes itself: the lines a procedure ran and how often.
    void profilerAndCoverage()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        const QString work = QStringLiteral(
            "create or replace procedure prof_work(n number) is\n"
            "  s number := 0;\n"
            "begin\n"
            "  for i in 1 .. n loop\n"
            "    s := s + i;\n"
            "  end loop;\n"
            "end;");
        QCOMPARE(FirstError(*demo, {work}), QString());
        // without the tables the run cannot start
        QCOMPARE(BlockOutput(*demo, "begin dbms_output.put_line(dbms_profiler.start_profiler('x')); end;"), QStringLiteral("2"));
        QCOMPARE(BlockOutput(*demo, "begin dbms_profiler.start_profiler('x'); end;"), QStringLiteral("ORA-06528"));
        QCOMPARE(FirstError(*demo, {
            "create table plsql_profiler_runs (runid number primary key, related_run number, run_owner varchar2(128), "
            "run_date date, run_comment varchar2(2047), run_total_time number, run_system_info varchar2(2047), "
            "run_comment1 varchar2(2047), spare1 varchar2(256))",
            "create table plsql_profiler_units (runid number references plsql_profiler_runs, unit_number number, "
            "unit_type varchar2(128), unit_owner varchar2(128), unit_name varchar2(128), unit_timestamp date, "
            "total_time number default 0 not null, spare1 number, spare2 number, primary key (runid, unit_number))",
            "create table plsql_profiler_data (runid number, unit_number number, line# number not null, total_occur number, "
            "total_time number, min_time number, max_time number, spare1 number, spare2 number, spare3 number, "
            "spare4 number, primary key (runid, unit_number, line#))",
            "create sequence plsql_profiler_runnumber start with 1 nocache"}), QString());
        QCOMPARE(BlockOutput(*demo, "declare r binary_integer; run number; begin\n"
                                    "  r := dbms_profiler.start_profiler('nightly', run_number => run);\n"
                                    "  prof_work(5);\n"
                                    "  r := dbms_profiler.stop_profiler;\n"
                                    "  dbms_output.put_line(r || ' ' || run); end;"),
                 QStringLiteral("0 1"));
        QCOMPARE(QueryText(*demo, "select u.unit_type, u.unit_name, d.line#, d.total_occur from plsql_profiler_units u "
                                  "join plsql_profiler_data d on d.runid = u.runid and d.unit_number = u.unit_number "
                                  "where u.unit_owner = 'DEMO' and d.line# > 1 order by d.line#"),
                 QStringLiteral("PROCEDURE|PROF_WORK|4|1\nPROCEDURE|PROF_WORK|5|5"));
        QCOMPARE(QueryText(*demo, "select run_comment, run_owner, case when run_total_time > 0 then 'timed' end from "
                                  "plsql_profiler_runs"),
                 QStringLiteral("nightly|DEMO|timed"));
        // a run that stopped counts nothing more
        QCOMPARE(BlockOutput(*demo, "begin prof_work(3); end;"), QString());
        QCOMPARE(QueryText(*demo, "select sum(total_occur) from plsql_profiler_data where line# = 5"), QStringLiteral("5"));

        QCOMPARE(BlockOutput(*demo, "declare id number; begin dbms_plsql_code_coverage.create_coverage_tables;\n"
                                    "  id := dbms_plsql_code_coverage.start_coverage('cov'); prof_work(0);\n"
                                    "  dbms_plsql_code_coverage.stop_coverage; dbms_output.put_line(id); end;"),
                 QStringLiteral("1"));
        // every basic block of the unit, the loop's body among them though it never ran
        QCOMPARE(QueryText(*demo, "select u.name, b.block, b.line, b.col, b.covered from dbmspcc_units u join dbmspcc_blocks b on "
                                  "b.run_id = u.run_id and b.object_id = u.object_id order by b.block"),
                 QStringLiteral("PROF_WORK|1|1|1|1\nPROF_WORK|2|5|5|0"));

        // each branch is a block: the one no call took shows as not covered
        QCOMPARE(FirstError(*demo, {"create or replace function classify(n number) return varchar2 is\n"
                                    "begin\n"
                                    "  if n < 0 then\n"
                                    "    return 'negative';\n"
                                    "  elsif n = 0 then\n"
                                    "    return 'zero';\n"
                                    "  else\n"
                                    "    return 'positive';\n"
                                    "  end if;\n"
                                    "end;"}),
                 QString());
        QCOMPARE(BlockOutput(*demo, "declare id number; v varchar2(10); begin\n"
                                    "  id := dbms_plsql_code_coverage.start_coverage('classify tests');\n"
                                    "  v := classify(5); v := classify(0);\n"
                                    "  dbms_plsql_code_coverage.stop_coverage; dbms_output.put_line(id); end;"),
                 QStringLiteral("2"));
        QCOMPARE(QueryText(*demo, "select b.block, b.line, b.col, b.covered from dbmspcc_units u join dbmspcc_blocks b on "
                                  "b.run_id = u.run_id and b.object_id = u.object_id where u.name = 'CLASSIFY' order by b.block"),
                 QStringLiteral("1|1|1|1\n2|4|5|0\n3|6|5|1\n4|8|5|1"));
        QCOMPARE(QueryText(*demo, "select round(100 * sum(b.covered) / count(*), 1) from dbmspcc_units u join dbmspcc_blocks b on "
                                  "b.run_id = u.run_id and b.object_id = u.object_id where u.name = 'CLASSIFY'"),
                 QStringLiteral("75"));
    }

    // The predicate section of DBMS_XPLAN.DISPLAY: each condition on the line that applies it, as
    // Oracle prints it (binds by name, names quoted, qualified where the query joins).
    void dbmsXplanPredicates_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("predicates");

        QTest::newRow("a bind on the primary key: the index's access")
            << "select * from staff where id = :id" << "2 - access(\"ID\"=:ID)";
        QTest::newRow("an indexed column and another: access on the index, filter on the table")
            << "select name from staff where dept = :dept and sal > 100"
            << "1 - filter(\"SAL\">100)|2 - access(\"DEPT\"=:DEPT)";
        QTest::newRow("a full scan filters every condition, OR in parentheses, != as <>")
            << "select name from staff where sal > 1000 and (name like 'A%' or dept != 10)"
            << "1 - filter(\"SAL\">1000 AND (\"NAME\" LIKE 'A%' OR \"DEPT\"<>10))";
        QTest::newRow("a function of a column and a positional bind")
            << "select id from staff where upper(name) = :1" << "1 - filter(UPPER(\"NAME\")=:1)";
        QTest::newRow("a join: the inner table's key access and its own filter, qualified by alias")
            << "select e.name from staff e join staff m on m.id = e.dept where m.sal > :min_sal"
            << "3 - filter(\"M\".\"SAL\">:MIN_SAL)|4 - access(\"M\".\"ID\"=\"E\".\"DEPT\")";
        QTest::newRow("DELETE by an indexed column") << "delete from staff where dept = 20" << "3 - access(\"DEPT\"=20)";
    }
    void dbmsXplanPredicates()
    {
        QFETCH(QString, query);
        QFETCH(QString, predicates);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table staff (id number primary key, name varchar2(20), dept number, sal number)",
                                    "create index staff_dept on staff(dept)", "explain plan for " + query}),
                 QString());
        QStringList lines;
        for (const QString &line : QueryText(*demo, "select * from table(dbms_xplan.display)").split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(" - access(")) || line.contains(QLatin1String(" - filter("))) {
                lines << line.trimmed();
            }
        }
        QCOMPARE(lines.join(QLatin1Char('|')), predicates);
    }

    // DBMS_XPLAN.DISPLAY_CURSOR over the shared SQL area: the statement run last, or one named by
    // its SQL_ID (%ID stands for the SQL_ID of the statement run first) and child number.
    void dbmsXplanDisplayCursor_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("lines");
        const QString keyRead = "select name from xp where id = 1";
        QTest::newRow("the statement run last")
            << keyRead << "dbms_xplan.display_cursor"
            << QStringList{keyRead, "|*  2 |   INDEX UNIQUE SCAN          | XP_PK |     1 |     2 |     0   (0)|",
                           "   2 - access(\"ID\"=1)"};
        QTest::newRow("NULL SQL_ID and child number, a format")
            << keyRead << "dbms_xplan.display_cursor(null, null, 'TYPICAL')" << QStringList{keyRead};
        QTest::newRow("by SQL_ID and child number 0")
            << "select count(*) from xp" << "dbms_xplan.display_cursor('%ID', 0)"
            << QStringList{"select count(*) from xp", "-------------------------------------"};
        QTest::newRow("a child number the statement does not have")
            << keyRead << "dbms_xplan.display_cursor('%ID', 1)" << QStringList{"SQL_ID: %ID, child number: 1 cannot be found"};
        QTest::newRow("an unknown SQL_ID")
            << keyRead << "dbms_xplan.display_cursor('0000000000000')"
            << QStringList{"SQL_ID: 0000000000000, child number: 0 cannot be found"};
    }
    void dbmsXplanDisplayCursor()
    {
        QFETCH(QString, statement);
        QFETCH(QString, call);
        QFETCH(QStringList, lines);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create table xp (id number constraint xp_pk primary key, name varchar2(10))",
                                      "insert into xp values (1, 'a')"}),
                 QString());
        const auto sqlIdOf = [&](const QString &text) {
            return QueryText(*system, "select sql_id from v$sql where sql_text = :1", {text});
        };
        QVERIFY(!QueryText(*system, statement).isNull());
        // the SQL_ID is looked up first only where the call names it (the lookup is a statement too)
        QString id = call.contains("%ID") ? sqlIdOf(statement) : QString();
        const QString out = QueryText(*system, "select * from table(" + QString(call).replace("%ID", id) + ")");
        if (id.isEmpty()) {
            id = sqlIdOf(statement);
        }
        QVERIFY(!id.isEmpty());
        const QStringList got = out.split(QLatin1Char('\n'));
        if (!lines[0].contains(QLatin1String("cannot be found"))) {
            QCOMPARE(got.value(0), QStringLiteral("SQL_ID  %1, child number 0").arg(id));
        }
        for (const QString &line : lines) {
            QVERIFY2(got.contains(QString(line).replace("%ID", id)), qPrintable(out));
        }
    }

    // DBMS_XPLAN.DISPLAY over what EXPLAIN PLAN wrote; the plan table's name is checked as a name.
    void dbmsXplanDisplay()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table xp (id number primary key, name varchar2(10))"}), QString());
        QCOMPARE(QueryText(*demo, "select * from table(dbms_xplan.display)"),
                 QStringLiteral("Error: cannot fetch last explain plan from PLAN_TABLE"));
        QCOMPARE(FirstError(*demo, {"explain plan set statement_id = 'one' for select name from xp where id = 1",
                                    "explain plan for select count(*) from xp"}),
                 QString());
        const QString one = QueryText(*demo, "select plan_table_output from table(dbms_xplan.display(null, 'one'))");
        const QStringList lines = one.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 8 && lines[0].startsWith(QLatin1String("Plan hash value: ")), qPrintable(one));
        QVERIFY2(lines[3].startsWith(QLatin1String("| Id  | Operation")) && lines[3].contains(QLatin1String("| Name")), qPrintable(one));
        QVERIFY2(lines[5].startsWith(QLatin1String("|   0 | SELECT STATEMENT")), qPrintable(one));
        QVERIFY2(one.contains(QLatin1String("Predicate Information (identified by operation id):")), qPrintable(one));
        QVERIFY2(one.contains(QLatin1String(" - access(")), qPrintable(one));
        // every line of the box is as wide as its rule
        QCOMPARE(lines[3].size(), lines[2].size());
        QCOMPARE(lines[5].size(), lines[2].size());
        // without a statement id the last plan: no predicates there
        const QString last = QueryText(*demo, "select * from table(dbms_xplan.display)");
        QVERIFY2(last.contains(QLatin1String("SELECT STATEMENT")) && !last.contains(QLatin1String("Predicate")), qPrintable(last));
        QCOMPARE(QueryText(*demo, "select * from table(dbms_xplan.display('NO_SUCH_TABLE'))"),
                 QStringLiteral("Error: cannot fetch last explain plan from NO_SUCH_TABLE"));
        QCOMPARE(FirstError(*demo, {"select * from table(dbms_xplan.display('plan_table where 1=1 --'))"}), QStringLiteral("ORA-00903"));
    }

    // DBMS_XPLAN.DISPLAY's FORMAT levels and modifiers: the columns and sections each shows.
    void dbmsXplanDisplayFormats_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("TYPICAL: figures, time and predicates")
            << "dbms_xplan.display(null, 'one')"
            << QStringList{"| Rows  | Bytes | Cost (%CPU)| Time     |", "| 00:00:01 |", "Predicate Information (identified by operation id):"}
            << QStringList{"Query Block Name"};
        QTest::newRow("BASIC: the operations and names alone")
            << "dbms_xplan.display('PLAN_TABLE', 'one', 'BASIC')"
            << QStringList{"|   0 | SELECT STATEMENT             |       |", "|   2 |   INDEX UNIQUE SCAN          | XP_PK |"}
            << QStringList{"Rows", "Cost", "Time", "Predicate Information", "|*"};
        QTest::newRow("ALL: query blocks and aliases too")
            << "dbms_xplan.display(format => 'ALL', statement_id => 'one')"
            << QStringList{"Query Block Name / Object Alias (identified by operation id):", "   1 - SEL$1 / XP@SEL$1",
                           "Predicate Information (identified by operation id):", "| Time     |"}
            << QStringList{};
        QTest::newRow("TYPICAL without the predicates and the bytes")
            << "dbms_xplan.display(null, 'one', 'TYPICAL -PREDICATE -BYTES')" << QStringList{"| Rows  | Cost (%CPU)| Time     |"}
            << QStringList{"Predicate Information", "Bytes", "|*"};
        QTest::newRow("BASIC with the rows added")
            << "dbms_xplan.display(null, 'one', 'BASIC +ROWS')" << QStringList{"| Name  | Rows  |"} << QStringList{"Cost", "Time"};
        QTest::newRow("a statement id without a plan")
            << "dbms_xplan.display('PLAN_TABLE', 'nope')" << QStringList{"Error: cannot fetch plan for statement_id 'nope'"}
            << QStringList{"Plan hash value"};
    }
    void dbmsXplanDisplayFormats()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table xp (id number constraint xp_pk primary key, name varchar2(10))",
                                    "explain plan set statement_id = 'one' for select name from xp where id = 1"}),
                 QString());
        const QString out = QueryText(*demo, "select plan_table_output from table(" + call + ")");
        const QStringList lines = out.split(QLatin1Char('\n'));
        for (const QString &text : present) {
            QVERIFY2(out.contains(text), qPrintable(out));
        }
        for (const QString &text : absent) {
            QVERIFY2(!out.contains(text), qPrintable(out));
        }
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('|'))) {
                QCOMPARE(line.size(), lines.value(2).size());  // every line of the box as wide as its rule
            }
        }
    }

    // DBMS_ERRLOG.CREATE_ERROR_LOG: Oracle's columns, the default name, the refusals.
    void dbmsErrlog_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        const QString fixed = QStringLiteral("ORA_ERR_NUMBER$|NUMBER\nORA_ERR_MESG$|VARCHAR2\nORA_ERR_ROWID$|UROWID\n"
                                             "ORA_ERR_OPTYP$|VARCHAR2\nORA_ERR_TAG$|VARCHAR2\n");
        QTest::newRow("default name") << "dbms_errlog.create_error_log('el_orders')" << "ERR$_EL_ORDERS"
                                      << fixed + "ID|VARCHAR2\nCODE|RAW\nPLACED|VARCHAR2";
        QTest::newRow("named, skipping a LOB")
            << "dbms_errlog.create_error_log(dml_table_name => 'demo.el_docs', err_log_table_name => 'el_doc_errors', "
               "skip_unsupported => true)"
            << "EL_DOC_ERRORS" << fixed + "ID|VARCHAR2";
        QTest::newRow("a LOB refused") << "dbms_errlog.create_error_log('el_docs')" << "ERR$_EL_DOCS" << "ORA-20069";
        QTest::newRow("no such table") << "dbms_errlog.create_error_log('el_none')" << "ERR$_EL_NONE" << "ORA-00942";
        QTest::newRow("a name that is no name") << "dbms_errlog.create_error_log('el_orders; drop table x')" << "X" << "ORA-20069";
    }

    void dbmsErrlog()
    {
        QFETCH(QString, call);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table el_orders (id number, code raw(8), placed date)",
                                    "create table el_docs (id number, body clob)"}),
                 QString());
        const QString error = FirstError(*demo, {QStringLiteral("begin %1; end;").arg(call)});
        if (!error.isEmpty()) {
            QCOMPARE(error, expected);
            return;
        }
        QCOMPARE(QueryText(*demo, "select column_name, data_type from user_tab_columns where table_name = :t order by column_id",
                           {table}),
                 expected);
        // a second time the table is there already
        QCOMPARE(FirstError(*demo, {QStringLiteral("begin %1; end;").arg(call)}), QStringLiteral("ORA-00955"));
    }

    // ANYTYPE.GETINFO and GETATTRELEMINFO describe the type an ANYDATA holds, as generic code
    // (a pretty printer of any object) walks it.
    void anyTypeDescribe()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create type at_point as object (x number(5,2), label varchar2(20), born date)",
                                    "create type at_points as table of at_point"}),
                 QString());
        const QString decl = QStringLiteral(
            "t anytype; tc pls_integer; prec pls_integer; scale pls_integer; len pls_integer; csid pls_integer;\n"
            "  csfrm pls_integer; sname varchar2(128); tname varchar2(128); ver varchar2(30); n pls_integer;\n"
            "  et anytype; aname varchar2(128);\n");
        QCOMPARE(BlockOutput(*demo, "declare a anydata := anydata.convertobject(at_point(1, 'a', sysdate));\n" + decl +
                                        "begin\n"
                                        "  tc := a.gettype(t);\n"
                                        "  tc := t.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n);\n"
                                        "  dbms_output.put_line(tc || ' ' || sname || '.' || tname || ' ' || n);\n"
                                        "  for i in 1 .. n loop\n"
                                        "    tc := t.getattreleminfo(i, prec, scale, len, csid, csfrm, et, aname);\n"
                                        "    dbms_output.put_line(aname || ' ' || tc || ' ' || prec || ' ' || scale || ' ' || len);\n"
                                        "  end loop;\n"
                                        "end;"),
                 QStringLiteral("108 DEMO.AT_POINT 3|X 2 5 2 |LABEL 9   20|BORN 12   "));
        QCOMPARE(BlockOutput(*demo, "declare a anydata := anydata.convertcollection(at_points());\n" + decl +
                                        "begin\n"
                                        "  tc := a.gettype(t);\n"
                                        "  dbms_output.put_line(tc || ' ' || t.getattreleminfo(1, prec, scale, len, csid, csfrm, et, aname));\n"
                                        "  tc := et.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n);\n"
                                        "  dbms_output.put_line(tname || ' ' || n);\n"
                                        "  -- the position is not used for a collection: any gives the element\n"
                                        "  tc := t.getattreleminfo(2, prec, scale, len, csid, csfrm, et, aname);\n"
                                        "  dbms_output.put_line(tc || ' ' || et.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n) "
                                        "|| ' ' || tname);\n"
                                        "end;"),
                 QStringLiteral("122 108|AT_POINT 3|108 108 AT_POINT"));
        QCOMPARE(BlockOutput(*demo, "declare a anydata := anydata.convertcollection(at_points());\n" + decl +
                                        "begin\n"
                                        "  tc := a.gettype(t);\n"
                                        "  dbms_output.put_line(tc || ' ' || t.getattreleminfo(1, prec, scale, len, csid, csfrm, et, aname));\n"
                                        "  tc := et.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n);\n"
                                        "  dbms_output.put_line(tname || ' ' || n);\n"
                                        "end;"),
                 QStringLiteral("122 108|AT_POINT 3"));
        // GETPERSISTENT: the ANYTYPE of a stored type, by schema and name
        QCOMPARE(BlockOutput(*demo, "declare\n" + decl +
                                        "begin\n"
                                        "  t := anytype.getpersistent('DEMO', 'AT_POINTS');\n"
                                        "  tc := t.getattreleminfo(1, prec, scale, len, csid, csfrm, et, aname);\n"
                                        "  dbms_output.put_line(tc);\n"
                                        "  t := anytype.getpersistent('DEMO', 'AT_POINT');\n"
                                        "  tc := t.getinfo(prec, scale, len, csid, csfrm, sname, tname, ver, n);\n"
                                        "  dbms_output.put_line(tc || ' ' || sname || '.' || tname || ' ' || n);\n"
                                        "end;"),
                 QStringLiteral("108|108 DEMO.AT_POINT 3"));
        QCOMPARE(BlockOutput(*demo, "declare t anytype; begin t := anytype.getpersistent('DEMO', 'NO_SUCH_T'); end;"),
                 QStringLiteral("ORA-22303"));
        // SYS's ready-made collections describe their element too (they have no catalogue row)
        QCOMPARE(BlockOutput(*demo, "declare\n" + decl +
                                        "  procedure show(a anydata) is begin\n"
                                        "    tc := a.gettype(t);\n"
                                        "    tc := t.getattreleminfo(null, prec, scale, len, csid, csfrm, et, aname);\n"
                                        "    dbms_output.put_line(tc || ' ' || len);\n"
                                        "  end;\n"
                                        "begin\n"
                                        "  show(anydata.convertcollection(ora_mining_varchar2_nt()));\n"
                                        "  show(anydata.convertcollection(sys.odcinumberlist(1)));\n"
                                        "  show(anydata.convertcollection(sys.odcidatelist()));\n"
                                        "end;"),
                 QStringLiteral("9 4000|2 |12 "));
    }

    // ORA_SQL_TXT in a DDL trigger gives the statement in ORA_NAME_LIST_T pieces of 64 characters.
    void oraSqlTextInDdlTrigger()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        const QString longName = QStringLiteral("t_audited_with_a_name_long_enough_to_need_two_pieces");
        QCOMPARE(FirstError(*demo, {"create table ddl_log (who varchar2(30), obj varchar2(128), pieces number, txt varchar2(4000))",
                                    "create or replace trigger log_ddl after create on schema\n"
                                    "declare\n"
                                    "  sql_text ora_name_list_t;\n"
                                    "  n pls_integer;\n"
                                    "  v varchar2(4000);\n"
                                    "begin\n"
                                    "  n := ora_sql_txt(sql_text);\n"
                                    "  for i in 1 .. n loop v := v || sql_text(i); end loop;\n"
                                    "  insert into ddl_log values (ora_login_user, ora_dict_obj_name, n, v);\n"
                                    "end;",
                                    QStringLiteral("create table %1 (id number, label varchar2(10))").arg(longName)}),
                 QString());
        QCOMPARE(QueryText(*demo, "select who, obj, pieces, txt from ddl_log"),
                 QStringLiteral("DEMO|%1|2|create table %2 (id number, label varchar2(10))").arg(longName.toUpper(), longName));
        // outside an event there is no text
        QCOMPARE(BlockOutput(*demo, "declare l ora_name_list_t; begin dbms_output.put_line(ora_sql_txt(l) || ' ' || l.count); end;"),
                 QStringLiteral("0 0"));
    }

    // User locks between two sessions of one database: what the second session's calls answer
    // while the first holds what its block took.
    void dbmsLockBetweenSessions_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exclusive held: the request times out")
            << "begin dbms_output.put_line(dbms_lock.request(100, dbms_lock.x_mode, 0)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(id => 100, lockmode => dbms_lock.x_mode, timeout => 1)); end;"
            << "1";
        QTest::newRow("shared with shared")
            << "begin dbms_output.put_line(dbms_lock.request(7, dbms_lock.s_mode)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(7, dbms_lock.s_mode, 0)); end;"
            << "0";
        QTest::newRow("exclusive against shared")
            << "begin dbms_output.put_line(dbms_lock.request(7, dbms_lock.s_mode)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(7, dbms_lock.x_mode, 0)); end;"
            << "1";
        QTest::newRow("row share with row exclusive")
            << "begin dbms_output.put_line(dbms_lock.request(8, dbms_lock.ss_mode)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(8, dbms_lock.sx_mode, 0)); end;"
            << "0";
        QTest::newRow("one name, one lock")
            << "declare h varchar2(128); begin dbms_lock.allocate_unique('nightly_job', h);\n"
               "  dbms_output.put_line(dbms_lock.request(h, timeout => 0)); end;"
            << "declare h varchar2(128); begin dbms_lock.allocate_unique('nightly_job', h);\n"
               "  dbms_output.put_line(dbms_lock.request(lockhandle => h, timeout => 0)); end;"
            << "1";
        QTest::newRow("another name, another lock")
            << "declare h varchar2(128); begin dbms_lock.allocate_unique('a', h); dbms_output.put_line(dbms_lock.request(h)); end;"
            << "declare h varchar2(128); begin dbms_lock.allocate_unique('b', h);\n"
               "  dbms_output.put_line(dbms_lock.request(h, dbms_lock.x_mode, 0)); end;"
            << "0";
        QTest::newRow("released: the other gets it")
            << "begin dbms_output.put_line(dbms_lock.request(5) || dbms_lock.release(5)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(5, timeout => 0)); end;"
            << "0";
        QTest::newRow("converted down to shared")
            << "begin dbms_output.put_line(dbms_lock.request(6) || dbms_lock.convert(6, dbms_lock.s_mode)); end;"
            << "begin dbms_output.put_line(dbms_lock.request(6, dbms_lock.s_mode, 0)); end;"
            << "0";
        QTest::newRow("own lock, foreign lock, bad handle, bad mode")
            << "begin dbms_output.put_line(dbms_lock.request(9)); end;"
            << "declare r integer; begin\n"
               "  dbms_output.put_line(dbms_lock.request(10) || dbms_lock.request(10) || dbms_lock.release(9) ||\n"
               "    dbms_lock.convert(11, dbms_lock.s_mode) || dbms_lock.release('12345') || dbms_lock.request(12, 7));\n"
               "end;"
            << "044453";
    }

    void dbmsLockBetweenSessions()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto one = enginetest::DemoSession(db);
        auto two = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*one, first).left(1), QStringLiteral("0"));
        QCOMPARE(BlockOutput(*two, second), expected);
    }

    // A session's locks go when it ends; a cycle of waits is answered with 2 (deadlock) at once.
    void dbmsLockEndAndDeadlock()
    {
        auto db = TDatabase::OpenMemory();
        auto one = enginetest::DemoSession(db);
        auto two = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_output.put_line(dbms_lock.request(1)); end;"), QStringLiteral("0"));
        one.reset();
        QCOMPARE(BlockOutput(*two, "begin dbms_output.put_line(dbms_lock.request(1, timeout => 0)); end;"), QStringLiteral("0"));

        auto three = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*three, "begin dbms_output.put_line(dbms_lock.request(2)); end;"), QStringLiteral("0"));
        QString waited;
        std::thread waiter([&] { waited = BlockOutput(*three, "begin dbms_output.put_line(dbms_lock.request(1, timeout => 20)); end;"); });
        QTest::qWait(300);
        // two holds 1 and asks for 2, which three holds while it waits for 1
        QCOMPARE(BlockOutput(*two, "begin dbms_output.put_line(dbms_lock.request(2, timeout => 20)); end;"), QStringLiteral("2"));
        QCOMPARE(BlockOutput(*two, "begin dbms_output.put_line(dbms_lock.release(1)); end;"), QStringLiteral("0"));
        waiter.join();
        QCOMPARE(waited, QStringLiteral("0"));
    }

    // Break ends a wait for a lock with ORA-01013; the session stays usable.
    void dbmsLockBreak()
    {
        auto db = TDatabase::OpenMemory();
        auto one = enginetest::DemoSession(db);
        auto two = enginetest::DemoSession(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_output.put_line(dbms_lock.request(3)); end;"), QStringLiteral("0"));
        QString result;
        std::thread waiter([&] { result = BlockOutput(*two, "begin dbms_output.put_line(dbms_lock.request(3)); end;"); });
        QTest::qWait(300);
        two->Break();
        waiter.join();
        QCOMPARE(result, QStringLiteral("ORA-01013"));
        QCOMPARE(QueryText(*two, "select 1 from dual"), QStringLiteral("1"));
    }

    // The id of the open transaction, the same while it lasts and NULL without one.
    void localTransactionId()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = enginetest::DemoSession(db);
        QCOMPARE(FirstError(*demo, {"create table lt (x number)"}), QString());
        const QString block = QStringLiteral("begin dbms_output.put_line(nvl(dbms_transaction.local_transaction_id, 'none')); end;");
        QCOMPARE(BlockOutput(*demo, block), QStringLiteral("none"));
        QCOMPARE(FirstError(*demo, {"insert into lt values (1)"}), QString());
        const QString id = BlockOutput(*demo, block);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(BlockOutput(*demo, block), id);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, "select xidusn || '.' || xidslot || '.' || xidsqn from v$transaction"), id);
        demo->Commit();
        QCOMPARE(BlockOutput(*demo, block), QStringLiteral("none"));
        const QString created = BlockOutput(*demo, "begin dbms_output.put_line(dbms_transaction.local_transaction_id(true)); end;");
        QVERIFY(!created.isEmpty() && created != id);
    }
};

BRENVO_TEST(tst_PackagesLongTail)
#include "tst_PackagesLongTail.moc"
