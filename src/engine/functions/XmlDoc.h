#pragma once

// XML documents on libxml2 for the XML units of the engine (XmlFunctions.cpp, XmlQuery.cpp): one
// reused parser per thread, XPath 1.0 evaluation and serialization. Only those units include
// libxml2; the rest of the engine sees XMLTYPE values as their text.

#include <QByteArray>
#include <QList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

namespace engine::fn::xml {

struct TDocFree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct TContextFree {
    void operator()(xmlXPathContext *c) const { xmlXPathFreeContext(c); }
};
struct TObjectFree {
    void operator()(xmlXPathObject *o) const { xmlXPathFreeObject(o); }
};
struct TCompFree {
    void operator()(xmlXPathCompExpr *c) const { xmlXPathFreeCompExpr(c); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;
using TContext = std::unique_ptr<xmlXPathContext, TContextFree>;
using TXPathResult = std::unique_ptr<xmlXPathObject, TObjectFree>;
using TCompiled = std::unique_ptr<xmlXPathCompExpr, TCompFree>;

// The element that holds XML content that is not one document (a fragment such as <a/><b/>).
inline constexpr const char *kFragmentRoot = "ora-fragment";

// A document, or null when the text is not well-formed. Never reads the network or external
// entities.
TDoc ParseDocument(const QByteArray &text);
// A document, or content without a single root wrapped in kFragmentRoot (fragment set); null
// when the text is neither.
TDoc ParseContent(const QByteArray &text, bool *fragment);
[[noreturn]] void ParseFailed();

// Prefix declarations as Oracle's namespace argument writes them: xmlns:a="uri" xmlns:b="uri".
void RegisterNamespaces(xmlXPathContext *context, const QByteArray &declarations);
TContext NewContext(xmlDoc *doc);
// Evaluates a path on the document; ORA-31013 for a path that does not compile.
TXPathResult Evaluate(xmlDoc *doc, const QByteArray &path, const QByteArray &namespaces);
// A compiled path from a cache of recent paths of this thread; null when it does not compile.
xmlXPathCompExpr *CachedPath(const QByteArray &path);

int NodeCount(const xmlXPathObject *r);
// The string value of a node: its text for elements, the value of attributes.
QByteArray NodeText(xmlNode *node);
// A node as XML text; attributes and text nodes give their value.
QByteArray NodeMarkup(xmlDoc *doc, xmlNode *node);
// The nodes of a result as XML text, or the string value of an atomic result.
QByteArray ResultMarkup(xmlDoc *doc, const xmlXPathObject *r);
// The string value of a result: the text of its nodes, or the atomic value.
QByteArray ResultText(const xmlXPathObject *r);
// The top-level nodes of a document or fragment as XML text.
QList<QByteArray> TopLevelNodes(xmlDoc *doc, bool fragment);
// EXTRACTVALUE of a simple path (/a/b/c or /a/b/@c) read straight from the text, without building
// a tree: fsValue with the value (found false when nothing matches), fsTooMany when the path
// selects more than one node or a node with elements in it, fsFallback for anything it does not
// read itself (a DOCTYPE, a default namespace, other entities, text it cannot vouch for), which
// the tree then decides.
enum class TFastStatus { fsFallback, fsValue, fsTooMany };
TFastStatus FastExtractValue(const QByteArray &text, const QByteArray &path, QByteArray *value, bool *found);
// Text escaped for element content or attribute values: & < > " '.
QByteArray Escaped(const QByteArray &text);

}  // namespace engine::fn::xml
