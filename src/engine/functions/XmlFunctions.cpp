// XMLTYPE in SQL on libxml2: the check of XMLTYPE(text), EXTRACT, EXTRACTVALUE, EXISTSNODE,
// GETNUMBERVAL and ISFRAGMENT with XPath 1.0 paths. XMLTYPE values are their text.
//
// Documents are parsed without network access and without expanding external entities.

#include "engine/functions/SqlFunctionHelpers.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

namespace engine::fn {

namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

void IgnoreXmlMessage(void *, const char *, ...) {}

// libxml2 reports XPath errors on stderr unless told otherwise (per thread).
void QuietXml()
{
    thread_local bool quiet = false;
    if (!quiet) {
        xmlSetGenericErrorFunc(nullptr, IgnoreXmlMessage);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        quiet = true;
    }
}

struct TDocFree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct TContextFree {
    void operator()(xmlXPathContext *c) const { xmlXPathFreeContext(c); }
};
struct TObjectFree {
    void operator()(xmlXPathObject *o) const { xmlXPathFreeObject(o); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;
using TXPathResult = std::unique_ptr<xmlXPathObject, TObjectFree>;

struct TParserFree {
    void operator()(xmlParserCtxt *c) const { xmlFreeParserCtxt(c); }
};

// One parser per thread, reused for every document: its name dictionary is kept from one
// document to the next instead of being built and freed for each row.
TDoc ParseDocument(const QByteArray &text)
{
    QuietXml();
    thread_local std::unique_ptr<xmlParserCtxt, TParserFree> parser(xmlNewParserCtxt());
    if (!parser) {
        return TDoc(xmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8", kParseOptions));
    }
    return TDoc(xmlCtxtReadMemory(parser.get(), text.constData(), int(text.size()), nullptr, "UTF-8",
                                  kParseOptions | XML_PARSE_COMPACT));
}

[[noreturn]] void ParseFailed()
{
    throw EOraError(31011, QStringLiteral("XML parsing failed"));
}

// Prefix declarations as Oracle's namespace argument writes them: xmlns:a="uri" xmlns:b="uri".
void RegisterNamespaces(xmlXPathContext *context, const QByteArray &declarations)
{
    int pos = 0;
    while (true) {
        const int at = int(declarations.indexOf("xmlns:", pos));
        if (at < 0) {
            return;
        }
        const int eq = int(declarations.indexOf('=', at));
        if (eq < 0) {
            return;
        }
        const QByteArray prefix = declarations.mid(at + 6, eq - at - 6).trimmed();
        const char quote = eq + 1 < declarations.size() ? declarations.at(eq + 1) : '"';
        const int end = int(declarations.indexOf(quote, eq + 2));
        if (end < 0) {
            return;
        }
        const QByteArray uri = declarations.mid(eq + 2, end - eq - 2);
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar *>(prefix.constData()),
                           reinterpret_cast<const xmlChar *>(uri.constData()));
        pos = end + 1;
    }
}

TXPathResult Evaluate(xmlDoc *doc, const QByteArray &path, const QByteArray &namespaces)
{
    std::unique_ptr<xmlXPathContext, TContextFree> context(xmlXPathNewContext(doc));
    if (!context) {
        throw EOraError(31011, QStringLiteral("XML parsing failed"));
    }
    RegisterNamespaces(context.get(), namespaces);
    TXPathResult result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(path.constData()), context.get()));
    if (!result) {
        throw EOraError(31013, QStringLiteral("Invalid XPATH expression"));
    }
    return result;
}

QByteArray NodeText(xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QByteArray text(content ? reinterpret_cast<const char *>(content) : "");
    xmlFree(content);
    return text;
}

QByteArray NodeMarkup(xmlDoc *doc, xmlNode *node)
{
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        return NodeText(node);
    }
    xmlBuffer *buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, node, 0, 0);
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

// The arguments every path function takes: the document, the path, the optional namespaces.
struct TPathCall {
    TDoc Doc;
    TXPathResult Result;
};

bool PathCall(int argc, sqlite3_value **argv, TPathCall &call)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        return false;
    }
    call.Doc = ParseDocument(Utf8(argv[0]));
    if (!call.Doc) {
        ParseFailed();
    }
    call.Result = Evaluate(call.Doc.get(), Utf8(argv[1]), argc > 2 && !IsNull(argv[2]) ? Utf8(argv[2]) : QByteArray());
    return true;
}

int NodeCount(const xmlXPathObject *r)
{
    return r->type == XPATH_NODESET && r->nodesetval != nullptr ? r->nodesetval->nodeNr : 0;
}

// XMLTYPE(text): the text when it is well-formed XML.
void XmlCheck(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    if (!ParseDocument(text)) {
        ParseFailed();
    }
    ResultUtf8(c, text);
}

// EXTRACT(xml, path [, namespaces]): the selected nodes as XML; NULL when none.
void XmlExtract(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TPathCall call;
    if (!PathCall(argc, argv, call)) {
        sqlite3_result_null(c);
        return;
    }
    const xmlXPathObject *r = call.Result.get();
    if (r->type != XPATH_NODESET) {
        throw EOraError(31013, QStringLiteral("Invalid XPATH expression"));
    }
    QByteArray out;
    for (int i = 0; i < NodeCount(r); ++i) {
        out += NodeMarkup(call.Doc.get(), r->nodesetval->nodeTab[i]);
    }
    ResultUtf8(c, out);
}

QByteArray ScalarValue(xmlDoc *doc, const xmlXPathObject *r)
{
    if (r->type != XPATH_NODESET) {
        xmlChar *s = xmlXPathCastToString(const_cast<xmlXPathObject *>(r));
        const QByteArray text(s ? reinterpret_cast<const char *>(s) : "");
        xmlFree(s);
        return text;
    }
    const int n = NodeCount(r);
    if (n == 0) {
        return {};
    }
    if (n > 1) {
        throw EOraError(19025, QStringLiteral("EXTRACTVALUE returns value of only one node"));
    }
    xmlNode *node = r->nodesetval->nodeTab[0];
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlNode *child = node->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                throw EOraError(19025, QStringLiteral("EXTRACTVALUE returns value of only one node"));
            }
        }
    }
    Q_UNUSED(doc);
    return NodeText(node);
}

// EXTRACTVALUE(xml, path [, namespaces]): the text of one leaf node.
void XmlExtractValue(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TPathCall call;
    if (!PathCall(argc, argv, call)) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, ScalarValue(call.Doc.get(), call.Result.get()));
}

// EXISTSNODE(xml, path [, namespaces]): 1 when the path selects a node, else 0.
void XmlExistsNode(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TPathCall call;
    if (!PathCall(argc, argv, call)) {
        sqlite3_result_null(c);
        return;
    }
    const xmlXPathObject *r = call.Result.get();
    const bool found = r->type == XPATH_NODESET ? NodeCount(r) > 0 : xmlXPathCastToBoolean(const_cast<xmlXPathObject *>(r)) != 0;
    sqlite3_result_int(c, found ? 1 : 0);
}

// XMLTYPE.GETNUMBERVAL(): the number a document of one text value holds.
void XmlNumberVal(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    TDoc doc = ParseDocument(text);
    QByteArray value;
    if (doc) {
        value = NodeText(xmlDocGetRootElement(doc.get())).trimmed();
    } else {
        value = text.trimmed(); // a text fragment
    }
    if (value.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, ParseOraNumber(QString::fromUtf8(value)));
}

// XMLTYPE.ISFRAGMENT(): 1 for content without a single root element, 0 for a document.
void XmlIsFragment(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    if (ParseDocument(text)) {
        sqlite3_result_int(c, 0);
        return;
    }
    if (ParseDocument("<f>" + text + "</f>")) {
        sqlite3_result_int(c, 1);
        return;
    }
    ParseFailed();
}

const TFnDef kXmlFunctions[] = {
    {"ora_xml_check", 1, true, Guarded<XmlCheck>},
    {"ora_xml_extract", 2, true, Guarded<XmlExtract>},
    {"ora_xml_extract", 3, true, Guarded<XmlExtract>},
    {"ora_xml_extractvalue", 2, true, Guarded<XmlExtractValue>},
    {"ora_xml_extractvalue", 3, true, Guarded<XmlExtractValue>},
    {"ora_xml_existsnode", 2, true, Guarded<XmlExistsNode>},
    {"ora_xml_existsnode", 3, true, Guarded<XmlExistsNode>},
    {"ora_xml_numberval", 1, true, Guarded<XmlNumberVal>},
    {"ora_xml_isfragment", 1, true, Guarded<XmlIsFragment>},
};

} // namespace

bool RegisterXmlFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kXmlFunctions, int(std::size(kXmlFunctions)), error);
}

} // namespace engine::fn
