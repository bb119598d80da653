/*
 * Checks how the HTML of an index page becomes a title and a list of links, and how a keyword is
 * then looked up among those links. The data-driven test hands raw bytes and a fixed page address
 * to ReadOracleHelpIndexPage and compares a flat text form of the result, so a row states its
 * whole expectation in a few strings. The search test calls OracleHelpKeywordLines twice on one
 * page with the same set of seen addresses, so its second result depends on the first.
 */
#include "TestRegistry.h"

#include "workspace/OracleHelpKeywords.h"

#include <QTest>

namespace
{

// A page read, as one line per link ("text | absolute address") after the title.
QStringList Described(const TOracleHelpIndexPage &Page)
{
    // The title line is there even when the page has no title, so an empty page still gives one
    // line, "title: ".
    QStringList lines{QStringLiteral("title: ") + Page.Title};
    for (const TOracleHelpIndexPage::TLink &link : Page.Links) {
        lines << link.Text + QStringLiteral(" | ") + Page.LinkAddress(link).toString();
    }
    return lines;
}

} // namespace

class tst_OracleHelpKeywords : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, and its partner then
    // runs once per row.
    void index_page_reads_title_and_links_data();
    void index_page_reads_title_and_links();
    void search_hits_each_address_once_with_resolved_links();
};

void tst_OracleHelpKeywords::index_page_reads_title_and_links_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("expected");
    const QString t = QStringLiteral("title: ");
    const QString base = QStringLiteral("file:///doc/index/");

    QTest::newRow("plain index")
        << QByteArray("<html><head><title> Index K </title></head><body>\n"
                      "<dl><dt><a href=\"../sql/k.htm#i1\">KEEP</a></dt>\n"
                      "<dd><a href=\"../sql/k.htm#i2\">KEY   words\n here</a></dd></dl>")
        << QStringList{t + "Index K", "KEEP | file:///doc/sql/k.htm#i1",
                       "KEY words here | file:///doc/sql/k.htm#i2"};
    // A numeric reference from 128 to 159 is read through Windows-1252 as HTML prescribes, so
    // &#150; becomes the en dash (bytes E2 80 93). The no-break space comes out as a plain blank.
    QTest::newRow("entities in text, address and title")
        << QByteArray("<title>A &amp; B</title><a href=\"p.htm?a=1&amp;b=2#x\">"
                      "e &lt;&gt; &quot;&#65;&#x42;&nbsp;&copy;&eacute;&apos; &#150;</a>")
        << QStringList{t + "A & B",
                       QString::fromUtf8("e <> \"AB \xC2\xA9\xC3\xA9' \xE2\x80\x93 | ") + base +
                           "p.htm?a=1&b=2#x"};
    QTest::newRow("references that name nothing stay as written")
        << QByteArray("<a href=\"x\">a &amp b &ampx &unknown; &#xZZ; & c</a>")
        << QStringList{t, "a &amp b &ampx &unknown; &#xZZ; & c | " + base + "x"};
    // Code point 0 and the lone surrogate D800 are no characters, so each becomes U+FFFD. 1F600
    // lies beyond 16 bits and needs two QChars.
    QTest::newRow("astral and invalid numeric references")
        << QByteArray("<a href=\"x\">&#x1F600;&#0;&#xD800;</a>")
        << QStringList{t, QString::fromUtf8("\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD | ") +
                              base + "x"};
    // Of two href attributes in one tag the first counts: u4 is kept and u5 ignored.
    QTest::newRow("attributes in any order, case and quoting")
        << QByteArray("<A HREF=\"u1\">up</A><a class=\"c\" href=u2 id=3>order</a>"
                      "<a title='t' HREF = 'u3' >sq</a><a name=\"n\" href=\"u4\" href=\"u5\">dup</a>")
        << QStringList{t, "up | " + base + "u1", "order | " + base + "u2", "sq | " + base + "u3",
                       "dup | " + base + "u4"};
    QTest::newRow("quoted '>' inside a tag")
        << QByteArray("<a title=\"a>b\" href=\"x\">gt</a><a href=\"y\" title='<c>'>lt</a>")
        << QStringList{t, "gt | " + base + "x", "lt | " + base + "y"};
    QTest::newRow("nested inline tags and line breaks")
        << QByteArray("<a href=\"x\"><b>bo</b><i>it</i> <span class=\"s\">sp</span><br>next</a>")
        << QStringList{t, "boit sp next | " + base + "x"};
    // One anchor gives three entries with the same address, while "qux" stands after the closing
    // tag and belongs to none.
    QTest::newRow("block elements split a link")
        << QByteArray("<a href=\"x\">foo<p>bar</p>baz</a>qux")
        << QStringList{t, "foo | " + base + "x", "bar | " + base + "x", "baz | " + base + "x"};
    QTest::newRow("a link unclosed in a cell ends with the cell")
        << QByteArray("<table><tr><td><a href=\"x\">c1</td><td>c2</a></td></tr></table>")
        << QStringList{t, "c1 | " + base + "x"};
    QTest::newRow("a link unclosed ends with the next link or the page")
        << QByteArray("<a href=\"a\">x<a href=\"b\">y</a>z<a href=\"c\">tail")
        << QStringList{t, "x | " + base + "a", "y | " + base + "b", "tail | " + base + "c"};
    // Inside pre a line break ends an entry, but blanks within a line still shrink to one.
    QTest::newRow("pre keeps its lines apart")
        << QByteArray("<pre><a href=\"x\">one   two\nthree</a></pre>")
        << QStringList{t, "one two | " + base + "x", "three | " + base + "x"};
    QTest::newRow("comments, scripts, styles and declarations carry no links")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE html><!-- <a href=\"c\">comment</a> -->"
                      "<script>var s = \"<a href='s'>script</a>\";</script>"
                      "<STYLE>a{}</STYLE><a href=\"x\">a<![CDATA[cdata]]>b</a>")
        << QStringList{t, "ab | " + base + "x"};
    QTest::newRow("a '<' that starts no tag is text")
        << QByteArray("a < b <a href=\"x\">3 < 4 <= 5</a>")
        << QStringList{t, "3 < 4 <= 5 | " + base + "x"};
    // "<b tag</a>" is read as one tag up to its '>', so the first link never sees its end tag and
    // stops at the next anchor.
    QTest::newRow("broken and cut tags")
        << QByteArray("<a href=\"x\">broken <b tag</a> <a href=\"y\">next</a\n><a href=\"z\">cut</a")
        << QStringList{t, "broken | " + base + "x", "next | " + base + "y", "cut | " + base + "z"};
    QTest::newRow("links without an address or a text are left out")
        << QByteArray("<a href=\"\">empty</a><a name=\"n\">named</a><a href=\"y\"></a>"
                      "<a href=\"z\"> &nbsp; </a><a href>bare</a>")
        << QStringList{t};
    // An address that is only a fragment keeps the page's own file name, k.htm, where a relative
    // one replaces it.
    QTest::newRow("absolute and odd addresses")
        << QByteArray("<a href=\"https://h.example/a b.htm\">abs</a><a href=\"/root.htm\">root</a>"
                      "<a href=\"#frag\">here</a>")
        << QStringList{t, "abs | https://h.example/a b.htm", "root | file:///root.htm",
                       "here | file:///doc/index/k.htm#frag"};
    QTest::newRow("the last title counts; a title is raw text")
        << QByteArray("<head><title>T1</title></head><body><title>T2 <b>x</b></title>"
                      "<a href=\"x\">l</a></body>")
        << QStringList{t + "T2 <b>x</b>", "l | " + base + "x"};
    QTest::newRow("non-ASCII text as UTF-8")
        << QByteArray("<a href=\"s\xC3\xA9.htm\">\xC3\x89t\xC3\xA9 \xE6\x97\xA5</a>")
        << QStringList{t, QString::fromUtf8("\xC3\x89t\xC3\xA9 \xE6\x97\xA5 | ") + base +
                              QString::fromUtf8("s\xC3\xA9.htm")};
    QTest::newRow("empty page") << QByteArray() << QStringList{t};
}

void tst_OracleHelpKeywords::index_page_reads_title_and_links()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, expected);
    const TOracleHelpIndexPage page =
        ReadOracleHelpIndexPage(html, QUrl(QStringLiteral("file:///doc/index/k.htm")));
    QCOMPARE(Described(page), expected);
}

void tst_OracleHelpKeywords::search_hits_each_address_once_with_resolved_links()
{
    const TOracleHelpIndexPage page = ReadOracleHelpIndexPage(
        "<title>Index &lt;S&gt;</title><a href=\"../sql/sel.htm#a\">SELECT</a>"
        "<a href=\"../sql/sel.htm#a\">select into</a><a href=\"../plsql/s.htm?x=1&amp;y=<2>\">"
        "SELECT INTO</a>",
        QUrl(QStringLiteral("file:///doc/index/keywords-s.htm")));
    // Filled by the first search and passed on to the second, which is what keeps an address from
    // being listed twice.
    QSet<QString> seen;
    // The keyword is trimmed and compared without regard to case. With whole word on, the entire
    // link text has to match, so "SELECT INTO" is not a hit here.
    QCOMPARE(OracleHelpKeywordLines(page, QStringLiteral(" select "), true, seen),
             QStringList{"  <a href=\"file:///doc/sql/sel.htm#a\">SELECT</a> (Index &lt;S&gt;)<br>"});
    // Containment is enough now, but both links to sel.htm#a are dropped as seen. In the remaining
    // address & is written as &amp; and <2> as %3C2%3E, so the line stays valid HTML.
    QCOMPARE(OracleHelpKeywordLines(page, QStringLiteral("Select"), false, seen),
             QStringList{"  <a href=\"file:///doc/plsql/s.htm?x=1&amp;y=%3C2%3E\">SELECT INTO</a> "
                         "(Index &lt;S&gt;)<br>"});
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included below it.
BRENVO_TEST(tst_OracleHelpKeywords)
#include "tst_OracleHelpKeywords.moc"
