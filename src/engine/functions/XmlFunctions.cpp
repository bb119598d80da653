// XMLTYPE in SQL on libxml2: the check of XMLTYPE(text), EXTRACT, EXTRACTVALUE, EXISTSNODE,
// GETNUMBERVAL and ISFRAGMENT with XPath 1.0 paths, and the generation functions (XMLELEMENT,
// XMLATTRIBUTES, XMLFOREST, XMLCONCAT, XMLCDATA, XMLCOMMENT, XMLPI, XMLSERIALIZE, XMLPARSE,
// XMLSEQUENCE). XMLTYPE values are their text.
//
// Documents are parsed without network access and without expanding external entities.

#include "engine/functions/SqlFunctionHelpers.h"

#include "engine/functions/JsonText.h"
#include "engine/functions/XmlDoc.h"

#include <functional>

#include <libxml/xpathInternals.h>

namespace engine::fn {

namespace {

using namespace xml;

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
    ResultUtf8(c, ResultMarkup(call.Doc.get(), r));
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
    // simple paths are read off the text; the tree decides what the reader leaves to it
    if (argc == 2 && !IsNull(argv[0]) && !IsNull(argv[1])) {
        QByteArray value;
        bool found = false;
        const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                                        sqlite3_value_bytes(argv[0]));
        switch (FastExtractValue(text, Utf8(argv[1]), &value, &found)) {
        case TFastStatus::fsTooMany:
            throw EOraError(19025, QStringLiteral("EXTRACTVALUE returns value of only one node"));
        case TFastStatus::fsValue:
            if (!found) {
                sqlite3_result_null(c);
            } else {
                ResultUtf8(c, value);
            }
            return;
        case TFastStatus::fsFallback:
            break;
        }
    }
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

// XMLTYPE.GETROOTELEMENT() and GETNAMESPACE(): the name and the namespace URI of the document's
// root element; NULL for a fragment, which has no single root, and for no namespace.
void XmlRootElement(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TDoc doc = ParseDocument(Utf8(argv[0]));
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, QByteArray(reinterpret_cast<const char *>(root->name)));
}

void XmlNamespace(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TDoc doc = ParseDocument(Utf8(argv[0]));
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr || root->ns == nullptr || root->ns->href == nullptr) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, QByteArray(reinterpret_cast<const char *>(root->ns->href)));
}

// ---------------------------------------------------------------------------------------------
// Generation. The translator hands over values already made XML text (escaped where they are
// not XMLTYPE); these functions put the markup around them.

QByteArray ArgText(sqlite3_value *v)
{
    return IsNull(v) ? QByteArray() : Utf8(v);
}

// ora_xml_escape(text): text with & < > " ' as entities; NULL stays NULL.
void XmlEscape(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, Escaped(Utf8(argv[0])));
}

// ora_xml_elem(name, attributes, content..): an element; NULL content adds nothing.
void XmlElem(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        throw EOraError(19208, QStringLiteral("parameter EVALNAME of function XMLELEMENT must be aliased"));
    }
    const QByteArray name = Utf8(argv[0]);
    QByteArray out = "<" + name + ArgText(argv[1]) + ">";
    for (int i = 2; i < argc; ++i) {
        out += ArgText(argv[i]);
    }
    out += "</" + name + ">";
    ResultUtf8(c, out);
}

// ora_xml_attrs(name, value, ..): ' name="value"' for each value that is not NULL.
void XmlAttrs(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i + 1 < argc; i += 2) {
        if (!IsNull(argv[i + 1])) {
            out += " " + Utf8(argv[i]) + "=\"" + Escaped(Utf8(argv[i + 1])) + "\"";
        }
    }
    ResultUtf8(c, out);
}

// ora_xml_forest(name, content, ..): an element for each content that is not NULL; NULL when
// there is none.
void XmlForest(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QByteArray out;
    bool any = false;
    for (int i = 0; i + 1 < argc; i += 2) {
        if (!IsNull(argv[i + 1])) {
            const QByteArray name = Utf8(argv[i]);
            out += "<" + name + ">" + Utf8(argv[i + 1]) + "</" + name + ">";
            any = true;
        }
    }
    if (!any) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, out);
}

// ora_xml_concat(x, ..): the values one after the other; NULL when all are NULL.
void XmlConcat(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QByteArray out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (!IsNull(argv[i])) {
            out += Utf8(argv[i]);
            any = true;
        }
    }
    if (!any || out.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, out);
}

void XmlCdata(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    // a "]]>" in the text ends one section and starts the next
    QByteArray text = Utf8(argv[0]);
    text.replace("]]>", "]]]]><![CDATA[>");
    ResultUtf8(c, "<![CDATA[" + text + "]]>");
}

void XmlComment(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, "<!--" + Utf8(argv[0]) + "-->");
}

// ora_xml_pi(name, value)
void XmlPi(sqlite3_context *c, int, sqlite3_value **argv)
{
    const QByteArray name = ArgText(argv[0]);
    if (name.toLower() == "xml") {
        throw EOraError(19042, QStringLiteral("Enclosing tag %1 cannot be xml in any case combination").arg(QString::fromUtf8(name)));
    }
    const QByteArray value = ArgText(argv[1]);
    ResultUtf8(c, "<?" + name + (value.isEmpty() ? QByteArray() : " " + value) + "?>");
}

// ora_xml_parse(text, document): the text when it is a document (document 1) or well-formed
// content.
void XmlParse(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    bool fragment = false;
    if (sqlite3_value_int(argv[1]) != 0 ? !ParseDocument(text) : !ParseContent(text, &fragment)) {
        ParseFailed();
    }
    ResultUtf8(c, text);
}

// ora_xml_serialize(x, document, indent, limit): the text of XML content, pretty-printed with
// indent spaces when indent >= 0; ORA-19011 past limit bytes (0: no limit).
void XmlSerialize(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]);
    const bool document = sqlite3_value_int(argv[1]) != 0;
    const int indent = sqlite3_value_int(argv[2]);
    const int limit = sqlite3_value_int(argv[3]);
    bool fragment = false;
    TDoc doc = document ? ParseDocument(text) : ParseContent(text, &fragment);
    if (!doc) {
        ParseFailed();
    }
    QByteArray out = text;
    if (indent >= 0) {
        TDoc plain = fragment ? ParseDocument(QByteArray("<") + kFragmentRoot + ">" + text + "</" + kFragmentRoot + ">")
                              : ParseDocument(text);
        // whitespace between elements goes, so that the printer can lay the tree out afresh
        const std::function<void(xmlNode *)> strip = [&](xmlNode *node) {
            for (xmlNode *child = node->children; child != nullptr;) {
                xmlNode *next = child->next;
                if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child) && node->children != node->last) {
                    xmlUnlinkNode(child);
                    xmlFreeNode(child);
                } else if (child->type == XML_ELEMENT_NODE) {
                    strip(child);
                }
                child = next;
            }
        };
        xmlNode *root = xmlDocGetRootElement(plain.get());
        strip(root);
        const QByteArray spaces(indent, ' ');
        const char *saved = xmlTreeIndentString;
        xmlTreeIndentString = spaces.constData();
        out.clear();
        const auto dump = [&](xmlNode *node) {
            xmlBuffer *buffer = xmlBufferCreate();
            xmlNodeDump(buffer, plain.get(), node, 0, 1);
            out += QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
            xmlBufferFree(buffer);
        };
        if (fragment) {
            for (xmlNode *child = root->children; child != nullptr; child = child->next) {
                if (!out.isEmpty()) {
                    out += '\n';
                }
                dump(child);
            }
        } else {
            dump(root);
        }
        xmlTreeIndentString = saved;
    }
    if (limit > 0 && out.size() > limit) {
        throw EOraError(19011, QStringLiteral("Character string buffer too small"));
    }
    ResultUtf8(c, out);
}

// ora_xml_sequence(x): the top-level nodes of XML content as a collection (a JSON array of their
// texts); an empty collection for NULL.
void XmlSequence(sqlite3_context *c, int, sqlite3_value **argv)
{
    QByteArray out = "[";
    if (!IsNull(argv[0])) {
        bool fragment = false;
        TDoc doc = ParseContent(Utf8(argv[0]), &fragment);
        if (!doc) {
            ParseFailed();
        }
        bool first = true;
        for (const QByteArray &node : TopLevelNodes(doc.get(), fragment)) {
            out += (first ? "" : ",") + JsonQuoted(QString::fromUtf8(node));
            first = false;
        }
    }
    out += "]";
    ResultUtf8(c, out);
}

// ora_xml_cast(x): the string value of XML content (XMLCAST to a scalar type).
void XmlCast(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    bool fragment = false;
    TDoc doc = ParseContent(Utf8(argv[0]), &fragment);
    if (!doc) {
        ParseFailed();
    }
    const QByteArray text = NodeText(xmlDocGetRootElement(doc.get()));
    if (text.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, text);
}

// ora_xml_datetime(text, timestamp): an xs:date or xs:dateTime as the stored DATE (timestamp 0)
// or TIMESTAMP text.
void XmlDateTime(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray text = Utf8(argv[0]).trimmed();
    const bool timestamp = sqlite3_value_int(argv[1]) != 0;
    const auto digits = [&](int from, int count) {
        if (from + count > text.size()) {
            return false;
        }
        for (int i = from; i < from + count; ++i) {
            if (text.at(i) < '0' || text.at(i) > '9') {
                return false;
            }
        }
        return true;
    };
    bool ok = digits(0, 4) && text.size() >= 10 && text.at(4) == '-' && digits(5, 2) && text.at(7) == '-' && digits(8, 2);
    QByteArray time = "00:00:00";
    QByteArray fraction;
    int pos = 10;
    if (ok && pos < text.size() && text.at(pos) == 'T') {
        ok = digits(11, 2) && text.size() >= 19 && text.at(13) == ':' && digits(14, 2) && text.at(16) == ':' && digits(17, 2);
        time = text.mid(11, 8);
        pos = 19;
        if (ok && pos < text.size() && text.at(pos) == '.') {
            int end = pos + 1;
            while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9') {
                ++end;
            }
            fraction = text.mid(pos + 1, end - pos - 1);
            pos = end;
        }
    }
    // a time zone (Z, +hh:mm) is accepted and left out
    if (ok && pos < text.size() && !(text.at(pos) == 'Z' || text.at(pos) == '+' || text.at(pos) == '-')) {
        ok = false;
    }
    if (!ok) {
        throw EOraError(1861, QStringLiteral("literal does not match format string"));
    }
    QByteArray out = text.left(10) + " " + time;
    if (timestamp) {
        out += "." + (fraction + QByteArray(9, '0')).left(9);
    }
    ResultUtf8(c, out);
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
    {"ora_xml_rootelement", 1, true, Guarded<XmlRootElement>},
    {"ora_xml_namespace", 1, true, Guarded<XmlNamespace>},
    {"ora_xml_escape", 1, true, Guarded<XmlEscape>},
    {"ora_xml_elem", -1, true, Guarded<XmlElem>},
    {"ora_xml_attrs", -1, true, Guarded<XmlAttrs>},
    {"ora_xml_forest", -1, true, Guarded<XmlForest>},
    {"ora_xml_concat", -1, true, Guarded<XmlConcat>},
    {"ora_xml_cdata", 1, true, Guarded<XmlCdata>},
    {"ora_xml_comment", 1, true, Guarded<XmlComment>},
    {"ora_xml_pi", 2, true, Guarded<XmlPi>},
    {"ora_xml_parse", 2, true, Guarded<XmlParse>},
    {"ora_xml_serialize", 4, true, Guarded<XmlSerialize>},
    {"ora_xml_sequence", 1, true, Guarded<XmlSequence>},
    {"ora_xml_cast", 1, true, Guarded<XmlCast>},
    {"ora_xml_datetime", 2, true, Guarded<XmlDateTime>},
};

} // namespace

bool RegisterXmlFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kXmlFunctions, int(std::size(kXmlFunctions)), error) &&
           RegisterXmlQueryFunctions(db, context, error) && RegisterXmlTransformFunctions(db, context, error);
}

} // namespace engine::fn
