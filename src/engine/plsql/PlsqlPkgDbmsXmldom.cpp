// DBMS_XMLDOM and DBMS_XMLPARSER over libxml2: the document, node, element, attribute, text,
// node list and named node map calls that scripts build and read documents with.
//
// Every DOM type (DOMDOCUMENT, DOMNODE, DOMELEMENT, ...) is one record type with a field ID, a
// handle of the session's documents: MAKENODE, MAKEELEMENT and their kin hand the record on as it
// is. A handle names a node of a document the session holds, a node list or a named node map;
// FREEDOCUMENT lets the document and its handles go (ORA-31020 for a handle used after), the rest
// go with the session. A NULL node (ID NULL) is what GETFIRSTCHILD and its kin give where there is
// none, and ISNULL tells it. Parsing never reads files or the network; PARSE of a URL is refused.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/functions/XmlDoc.h"

#include <libxml/xmlsave.h>

#include <map>

namespace engine {

namespace {

constexpr const char *kDom = "DBMS_XMLDOM";
constexpr const char *kParser = "DBMS_XMLPARSER";

enum TDomKind { dkNode, dkList };

struct TDomHandle {
    TDomKind Kind = dkNode;
    qint64 Doc = 0;
    xmlNode *Node = nullptr;
    std::vector<xmlNode *> List;
};

struct TDomDocument {
    xmlDoc *Doc = nullptr;
    std::vector<xmlNode *> Made;  // nodes made by CREATE*: freed with the document when not in it
    bool Declared = false;        // SETVERSION: written with an XML declaration
};

struct TDomState {
    std::map<qint64, TDomDocument> Docs;
    std::map<qint64, TDomHandle> Handles;
    std::map<const xmlNode *, qint64> NodeIds;
    std::map<qint64, QByteArray> Parsers;  // DBMS_XMLPARSER: the document text parsed last
    std::map<qint64, qint64> ParsedDocs;   // parser -> document
    qint64 Next = 1;

    ~TDomState()
    {
        for (auto &[id, d] : Docs) {
            FreeDoc(d);
        }
    }
    static void FreeDoc(TDomDocument &d)
    {
        for (xmlNode *n : d.Made) {
            if (!n->parent) {
                xmlFreeNode(n);
            }
        }
        xmlFreeDoc(d.Doc);
    }
};

TDomState &DomState(TPlsqlRunContext &ctx)
{
    return PkgState<TDomState>(ctx, kDom);
}

const TPlTypeInfoPtr &DomType()
{
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->Name = QStringLiteral("DOMNODE");
        TPlVarType id;
        id.Kind = TPlTypeKind::tkNumber;
        info->FieldNames.push_back(QStringLiteral("ID"));
        info->FieldTypes.push_back(id);
        info->FieldDefaults.push_back(nullptr);
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

TPlValue DomRecord(const TPlValue &id)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = DomType();
    r->Values = {id};
    return TPlValue::Composite(std::move(r));
}

[[noreturn]] void DomInvalid()
{
    PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: invalid or freed DOM handle"));
}

std::optional<qint64> DomId(const TPlValue &v)
{
    const TPlRecord *r = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(v.C.get()) : nullptr;
    if (!r || r->Values.empty() || r->Values[0].IsNull()) {
        return std::nullopt;
    }
    return PkInt(r->Values[0]);
}

TDomHandle &DomHandle(TPlsqlRunContext &ctx, const TPlValue &v)
{
    const std::optional<qint64> id = DomId(v);
    TDomState &st = DomState(ctx);
    auto it = id ? st.Handles.find(*id) : st.Handles.end();
    if (it == st.Handles.end()) {
        DomInvalid();
    }
    return it->second;
}

xmlNode *DomNode(TPlsqlRunContext &ctx, const TPlValue &v)
{
    TDomHandle &h = DomHandle(ctx, v);
    if (h.Kind != dkNode) {
        DomInvalid();
    }
    return h.Node;
}

TDomDocument &DomDocOf(TPlsqlRunContext &ctx, const TPlValue &v)
{
    TDomHandle &h = DomHandle(ctx, v);
    return DomState(ctx).Docs[h.Doc];
}

// The handle of a node (the same number each time); a NULL node for nullptr.
TPlValue DomNodeValue(TPlsqlRunContext &ctx, qint64 doc, xmlNode *node)
{
    if (!node) {
        return DomRecord(TPlValue());
    }
    TDomState &st = DomState(ctx);
    auto it = st.NodeIds.find(node);
    if (it != st.NodeIds.end()) {
        return DomRecord(TPlValue::Int(it->second));
    }
    const qint64 id = st.Next++;
    TDomHandle h;
    h.Doc = doc;
    h.Node = node;
    st.Handles[id] = std::move(h);
    st.NodeIds[node] = id;
    return DomRecord(TPlValue::Int(id));
}

TPlValue DomListValue(TPlsqlRunContext &ctx, qint64 doc, std::vector<xmlNode *> list)
{
    TDomState &st = DomState(ctx);
    const qint64 id = st.Next++;
    TDomHandle h;
    h.Kind = dkList;
    h.Doc = doc;
    h.List = std::move(list);
    st.Handles[id] = std::move(h);
    return DomRecord(TPlValue::Int(id));
}

qint64 DomAdopt(TPlsqlRunContext &ctx, xmlDoc *doc)
{
    TDomState &st = DomState(ctx);
    const qint64 id = st.Next++;
    st.Docs[id].Doc = doc;
    TDomHandle h;
    h.Doc = id;
    h.Node = reinterpret_cast<xmlNode *>(doc);
    st.NodeIds[h.Node] = id;
    st.Handles[id] = std::move(h);
    return id;
}

qint64 DomParse(TPlsqlRunContext &ctx, const QString &text)
{
    fn::xml::TDoc doc = fn::xml::ParseDocument(text.toUtf8());
    if (!doc) {
        PlsqlRaise(31011, QStringLiteral("XML parsing failed"));
    }
    return DomAdopt(ctx, doc.release());
}

QString DomText(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

QByteArray DomUtf8(const TPlValue &v)
{
    return PkgText(v).toUtf8();
}

const xmlChar *DomX(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

// A node as text: a document without its XML declaration unless SETVERSION gave one, elements
// indented by two blanks a level.
QString DomWrite(TPlsqlRunContext &ctx, const TPlValue &v)
{
    xmlNode *node = DomNode(ctx, v);
    TDomDocument &d = DomDocOf(ctx, v);
    xmlBuffer *buffer = xmlBufferCreate();
    QString out;
    if (node->type == XML_DOCUMENT_NODE) {
        if (d.Declared) {
            out = QStringLiteral("<?xml version=\"1.0\"?>\n");
        }
        for (xmlNode *child = node->children; child; child = child->next) {
            xmlNodeDump(buffer, d.Doc, child, 0, 1);
            xmlBufferAdd(buffer, reinterpret_cast<const xmlChar *>("\n"), 1);
        }
    } else {
        xmlNodeDump(buffer, d.Doc, node, 0, 1);
        if (node->type == XML_ELEMENT_NODE) {
            xmlBufferAdd(buffer, reinterpret_cast<const xmlChar *>("\n"), 1);
        }
    }
    out += DomText(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return out;
}

void DomCollect(xmlNode *from, const QByteArray &name, std::vector<xmlNode *> &out)
{
    for (xmlNode *n = from; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            if (name == "*" || name == reinterpret_cast<const char *>(n->name)) {
                out.push_back(n);
            }
            DomCollect(n->children, name, out);
        }
    }
}

xmlNode *DomElement(TPlsqlRunContext &ctx, const TPlValue &v)
{
    xmlNode *n = DomNode(ctx, v);
    if (n->type != XML_ELEMENT_NODE) {
        PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: the node is not an element"));
    }
    return n;
}

// A node made for the document of doc, kept so that it goes with the document.
TPlValue DomMade(TPlsqlRunContext &ctx, const TPlValue &doc, xmlNode *node)
{
    TDomDocument &d = DomDocOf(ctx, doc);
    d.Made.push_back(node);
    return DomNodeValue(ctx, DomHandle(ctx, doc).Doc, node);
}

using TDomFn = TPlValue (*)(TPlsqlRunContext &, TPkgArgs &);

void DomDefine(const char *header, TDomFn fn)
{
    PlsqlDefineBuiltin(kDom, header, [fn](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return fn(ctx, a); });
}

void DomRegisterTypes()
{
    for (const char *name : {"DOMNODE", "DOMDOCUMENT", "DOMELEMENT", "DOMATTR", "DOMTEXT", "DOMCOMMENT", "DOMCDATASECTION",
                             "DOMCHARACTERDATA", "DOMNODELIST", "DOMNAMEDNODEMAP", "DOMDOCUMENTFRAGMENT",
                             "DOMPROCESSINGINSTRUCTION", "DOMENTITY", "DOMNOTATION", "DOMDOCUMENTTYPE", "DOMIMPLEMENTATION"}) {
        PlsqlDefineBuiltinType(kDom, name, DomType());
    }
    struct TConst {
        const char *Name;
        int Value;
    };
    for (const TConst c : {TConst{"ELEMENT_NODE", 1}, TConst{"ATTRIBUTE_NODE", 2}, TConst{"TEXT_NODE", 3},
                           TConst{"CDATA_SECTION_NODE", 4}, TConst{"ENTITY_REFERENCE_NODE", 5}, TConst{"ENTITY_NODE", 6},
                           TConst{"PROCESSING_INSTRUCTION_NODE", 7}, TConst{"COMMENT_NODE", 8}, TConst{"DOCUMENT_NODE", 9},
                           TConst{"DOCUMENT_TYPE_NODE", 10}, TConst{"DOCUMENT_FRAGMENT_NODE", 11}, TConst{"NOTATION_NODE", 12}}) {
        PlsqlDefineBuiltinConstant(kDom, c.Name, TPlValue::Int(c.Value));
    }
}

void DomRegisterDocuments()
{
    DomDefine("NEWDOMDOCUMENT DOMDOCUMENT", [](TPlsqlRunContext &ctx, TPkgArgs &) {
        xmlDoc *doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
        return DomRecord(TPlValue::Int(DomAdopt(ctx, doc)));
    });
    DomDefine("NEWDOMDOCUMENT(XMLDOC XMLTYPE) DOMDOCUMENT", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        if (a[0].IsNull()) {
            PlsqlRaise(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
        }
        return DomRecord(TPlValue::Int(DomParse(ctx, PkgText(a[0]))));
    });
    DomDefine("FREEDOCUMENT(DOC DOMDOCUMENT)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomState &st = DomState(ctx);
        const qint64 doc = DomHandle(ctx, a[0]).Doc;
        for (auto it = st.Handles.begin(); it != st.Handles.end();) {
            if (it->second.Doc == doc) {
                st.NodeIds.erase(it->second.Node);
                it = st.Handles.erase(it);
            } else {
                ++it;
            }
        }
        TDomState::FreeDoc(st.Docs[doc]);
        st.Docs.erase(doc);
        return TPlValue();
    });
    // a node's handle is let go; the node stays in its document
    const auto freeHandle = [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomState &st = DomState(ctx);
        const std::optional<qint64> id = DomId(a[0]);
        auto it = id ? st.Handles.find(*id) : st.Handles.end();
        if (it != st.Handles.end() && !st.Docs.contains(*id)) {
            if (it->second.Kind == dkNode) {
                st.NodeIds.erase(it->second.Node);
            }
            st.Handles.erase(it);
        }
        return TPlValue();
    };
    DomDefine("FREENODE(N DOMNODE)", freeHandle);
    DomDefine("FREENODELIST(NL DOMNODELIST)", freeHandle);
    DomDefine("FREEELEMENT(ELEM DOMELEMENT)", freeHandle);
    DomDefine("ISNULL(N DOMNODE) BOOLEAN", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const std::optional<qint64> id = DomId(a[0]);
        return TPlValue::Bool(!id || !DomState(ctx).Handles.contains(*id));
    });
    DomDefine("GETDOCUMENTELEMENT(DOC DOMDOCUMENT) DOMELEMENT", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomDocument &d = DomDocOf(ctx, a[0]);
        return DomNodeValue(ctx, DomHandle(ctx, a[0]).Doc, xmlDocGetRootElement(d.Doc));
    });
    DomDefine("SETVERSION(DOC DOMDOCUMENT, VERSION VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        DomDocOf(ctx, a[0]).Declared = true;
        return TPlValue();
    });
    DomDefine("CREATEELEMENT(DOC DOMDOCUMENT, TAGNAME VARCHAR2) DOMELEMENT", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray name = DomUtf8(a[1]);
        if (xmlValidateName(DomX(name), 0) != 0) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: invalid element name"));
        }
        return DomMade(ctx, a[0], xmlNewDocNode(DomDocOf(ctx, a[0]).Doc, nullptr, DomX(name), nullptr));
    });
    DomDefine("CREATETEXTNODE(DOC DOMDOCUMENT, DATA VARCHAR2) DOMTEXT", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray data = DomUtf8(a[1]);
        return DomMade(ctx, a[0], xmlNewDocTextLen(DomDocOf(ctx, a[0]).Doc, DomX(data), int(data.size())));
    });
    DomDefine("CREATECOMMENT(DOC DOMDOCUMENT, DATA VARCHAR2) DOMCOMMENT", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray data = DomUtf8(a[1]);
        return DomMade(ctx, a[0], xmlNewDocComment(DomDocOf(ctx, a[0]).Doc, DomX(data)));
    });
    DomDefine("CREATECDATASECTION(DOC DOMDOCUMENT, DATA VARCHAR2) DOMCDATASECTION", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray data = DomUtf8(a[1]);
        return DomMade(ctx, a[0], xmlNewCDataBlock(DomDocOf(ctx, a[0]).Doc, DomX(data), int(data.size())));
    });
    DomDefine("GETXMLTYPE(DOC DOMDOCUMENT) XMLTYPE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QString text = DomWrite(ctx, a[0]);
        return text.trimmed().isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
    DomDefine("WRITETOBUFFER(N DOMNODE, BUFFER IN OUT VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        a[1] = TPlValue::Str(DomWrite(ctx, a[0]));
        return TPlValue();
    });
    DomDefine("WRITETOCLOB(N DOMNODE, CL IN OUT CLOB)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        a[1] = TPlValue::Str(DomWrite(ctx, a[0]));
        return TPlValue();
    });
}

void DomRegisterNodes()
{
    for (const char *name : {"MAKENODE", "MAKEELEMENT", "MAKEATTR", "MAKETEXT", "MAKECOMMENT", "MAKECDATASECTION",
                             "MAKECHARACTERDATA", "MAKEDOCUMENT", "MAKEDOCUMENTFRAGMENT", "MAKEPROCESSINGINSTRUCTION"}) {
        DomDefine((QByteArray(name) + "(N DOMNODE) DOMNODE").constData(), [](TPlsqlRunContext &, TPkgArgs &a) { return a[0]; });
    }
    DomDefine("GETNODENAME(N DOMNODE) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const xmlNode *n = DomNode(ctx, a[0]);
        switch (n->type) {
        case XML_DOCUMENT_NODE: return TPlValue::Str(QStringLiteral("#document"));
        case XML_TEXT_NODE: return TPlValue::Str(QStringLiteral("#text"));
        case XML_CDATA_SECTION_NODE: return TPlValue::Str(QStringLiteral("#cdata-section"));
        case XML_COMMENT_NODE: return TPlValue::Str(QStringLiteral("#comment"));
        default: break;
        }
        QString name = DomText(n->name);
        if (n->ns && n->ns->prefix) {
            name = DomText(n->ns->prefix) + QLatin1Char(':') + name;
        }
        return TPlValue::Str(name);
    });
    DomDefine("GETNODETYPE(N DOMNODE) NUMBER", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const xmlNode *n = DomNode(ctx, a[0]);
        return TPlValue::Int(n->type == XML_HTML_DOCUMENT_NODE ? 9 : int(n->type));
    });
    DomDefine("GETNODEVALUE(N DOMNODE) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *n = DomNode(ctx, a[0]);
        if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE) {
            return TPlValue();
        }
        xmlChar *s = xmlNodeGetContent(n);
        const QString text = DomText(s);
        xmlFree(s);
        return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
    const auto setValue = [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *n = DomNode(ctx, a[0]);
        if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE) {
            const QByteArray text = DomUtf8(a[1]);
            xmlNodeSetContentLen(n, DomX(text), int(text.size()));
        }
        return TPlValue();
    };
    DomDefine("SETNODEVALUE(N DOMNODE, NODEVALUE VARCHAR2)", setValue);
    DomDefine("SETDATA(N DOMCHARACTERDATA, DATA VARCHAR2)", setValue);
    DomDefine("GETDATA(N DOMCHARACTERDATA) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlChar *s = xmlNodeGetContent(DomNode(ctx, a[0]));
        const QString text = DomText(s);
        xmlFree(s);
        return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
    struct TMove {
        const char *Header;
        xmlNode *(*Step)(xmlNode *);
    };
    for (const TMove m :
         {TMove{"GETPARENTNODE(N DOMNODE) DOMNODE", [](xmlNode *n) { return n->type == XML_DOCUMENT_NODE ? nullptr : n->parent; }},
          TMove{"GETFIRSTCHILD(N DOMNODE) DOMNODE", [](xmlNode *n) { return n->type == XML_ATTRIBUTE_NODE ? nullptr : n->children; }},
          TMove{"GETLASTCHILD(N DOMNODE) DOMNODE", [](xmlNode *n) { return n->type == XML_ATTRIBUTE_NODE ? nullptr : n->last; }},
          TMove{"GETNEXTSIBLING(N DOMNODE) DOMNODE", [](xmlNode *n) { return n->type == XML_ATTRIBUTE_NODE ? nullptr : n->next; }},
          TMove{"GETPREVIOUSSIBLING(N DOMNODE) DOMNODE", [](xmlNode *n) { return n->type == XML_ATTRIBUTE_NODE ? nullptr : n->prev; }},
          TMove{"GETOWNERDOCUMENT(N DOMNODE) DOMDOCUMENT", [](xmlNode *n) { return reinterpret_cast<xmlNode *>(n->doc); }}}) {
        const auto step = m.Step;
        PlsqlDefineBuiltin(kDom, m.Header, [step](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            xmlNode *n = DomNode(ctx, a[0]);
            return DomNodeValue(ctx, DomHandle(ctx, a[0]).Doc, step(n));
        });
    }
    DomDefine("HASCHILDNODES(N DOMNODE) BOOLEAN", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const xmlNode *n = DomNode(ctx, a[0]);
        return TPlValue::Bool(n->type != XML_ATTRIBUTE_NODE && n->children != nullptr);
    });
    DomDefine("GETCHILDNODES(N DOMNODE) DOMNODELIST", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *n = DomNode(ctx, a[0]);
        std::vector<xmlNode *> list;
        if (n->type != XML_ATTRIBUTE_NODE) {
            for (xmlNode *c = n->children; c; c = c->next) {
                list.push_back(c);
            }
        }
        return DomListValue(ctx, DomHandle(ctx, a[0]).Doc, std::move(list));
    });
    DomDefine("GETATTRIBUTES(N DOMNODE) DOMNAMEDNODEMAP", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *n = DomNode(ctx, a[0]);
        std::vector<xmlNode *> list;
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttr *at = n->properties; at; at = at->next) {
                list.push_back(reinterpret_cast<xmlNode *>(at));
            }
        }
        return DomListValue(ctx, DomHandle(ctx, a[0]).Doc, std::move(list));
    });
    DomDefine("GETELEMENTSBYTAGNAME(N DOMNODE, TAGNAME VARCHAR2) DOMNODELIST", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *n = DomNode(ctx, a[0]);
        std::vector<xmlNode *> list;
        DomCollect(n->type == XML_DOCUMENT_NODE ? n->children : n->children, DomUtf8(a[1]), list);
        return DomListValue(ctx, DomHandle(ctx, a[0]).Doc, std::move(list));
    });
    DomDefine("GETLENGTH(NL DOMNODELIST) NUMBER", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomHandle &h = DomHandle(ctx, a[0]);
        if (h.Kind == dkList) {
            return TPlValue::Int(qint64(h.List.size()));
        }
        xmlChar *s = xmlNodeGetContent(h.Node);  // a character data node: its length
        const QString text = DomText(s);
        xmlFree(s);
        return TPlValue::Int(text.size());
    });
    DomDefine("ITEM(NL DOMNODELIST, IDX NUMBER) DOMNODE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomHandle &h = DomHandle(ctx, a[0]);
        const qint64 i = PkInt(a[1]).value_or(-1);
        if (h.Kind != dkList) {
            DomInvalid();
        }
        return DomNodeValue(ctx, h.Doc, i >= 0 && i < qint64(h.List.size()) ? h.List[size_t(i)] : nullptr);
    });
    DomDefine("GETNAMEDITEM(NNM DOMNAMEDNODEMAP, NAME VARCHAR2) DOMNODE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        TDomHandle &h = DomHandle(ctx, a[0]);
        const QByteArray name = DomUtf8(a[1]);
        for (xmlNode *n : h.List) {
            if (name == reinterpret_cast<const char *>(n->name)) {
                return DomNodeValue(ctx, h.Doc, n);
            }
        }
        return DomNodeValue(ctx, h.Doc, nullptr);
    });
    DomDefine("APPENDCHILD(N DOMNODE, NEWCHILD DOMNODE) DOMNODE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *parent = DomNode(ctx, a[0]);
        xmlNode *child = DomNode(ctx, a[1]);
        if (child->doc != parent->doc && !(parent->type == XML_DOCUMENT_NODE && child->doc == reinterpret_cast<xmlDoc *>(parent))) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: the node belongs to another document"));
        }
        if (parent->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE &&
            xmlDocGetRootElement(reinterpret_cast<xmlDoc *>(parent))) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: the document has a root element"));
        }
        xmlUnlinkNode(child);
        // a text appended after a text would be merged into it: keep the node the caller holds
        if (parent->last && parent->last->type == XML_TEXT_NODE && child->type == XML_TEXT_NODE) {
            parent->last->next = child;
            child->prev = parent->last;
            child->parent = parent;
            parent->last = child;
        } else {
            xmlAddChild(parent, child);
        }
        return a[1];
    });
    DomDefine("INSERTBEFORE(N DOMNODE, NEWCHILD DOMNODE, REFCHILD DOMNODE) DOMNODE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *child = DomNode(ctx, a[1]);
        if (!DomId(a[2])) {
            xmlUnlinkNode(child);
            xmlAddChild(DomNode(ctx, a[0]), child);
        } else {
            xmlUnlinkNode(child);
            xmlAddPrevSibling(DomNode(ctx, a[2]), child);
        }
        return a[1];
    });
    DomDefine("REMOVECHILD(N DOMNODE, OLDCHILD DOMNODE) DOMNODE", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        xmlNode *parent = DomNode(ctx, a[0]);
        xmlNode *child = DomNode(ctx, a[1]);
        if (child->parent != parent) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: the node is not a child"));
        }
        xmlUnlinkNode(child);
        DomDocOf(ctx, a[0]).Made.push_back(child);
        return a[1];
    });
}

void DomRegisterElements()
{
    DomDefine("GETTAGNAME(ELEM DOMELEMENT) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        return TPlValue::Str(DomText(DomElement(ctx, a[0])->name));
    });
    DomDefine("GETATTRIBUTE(ELEM DOMELEMENT, NAME VARCHAR2) VARCHAR2", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray name = DomUtf8(a[1]);
        xmlChar *v = xmlGetProp(DomElement(ctx, a[0]), DomX(name));
        const QString text = DomText(v);
        xmlFree(v);
        return text.isEmpty() ? TPlValue() : TPlValue::Str(text);
    });
    DomDefine("SETATTRIBUTE(ELEM DOMELEMENT, NAME VARCHAR2, NEWVALUE VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray name = DomUtf8(a[1]);
        const QByteArray value = DomUtf8(a[2]);
        if (xmlValidateName(DomX(name), 0) != 0) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: invalid attribute name"));
        }
        xmlSetProp(DomElement(ctx, a[0]), DomX(name), DomX(value));
        return TPlValue();
    });
    DomDefine("REMOVEATTRIBUTE(ELEM DOMELEMENT, NAME VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a) {
        const QByteArray name = DomUtf8(a[1]);
        xmlNode *e = DomElement(ctx, a[0]);
        if (xmlAttr *at = xmlHasProp(e, DomX(name))) {
            DomState(ctx).NodeIds.erase(reinterpret_cast<xmlNode *>(at));
            xmlRemoveProp(at);
        }
        return TPlValue();
    });
}

// DBMS_XSLPROCESSOR's XPath routines: a path evaluated from a node of a DOM document, with the
// namespace prefixes declared as xmlns:p="uri" in the namespace argument.
constexpr const char *kXsl = "DBMS_XSLPROCESSOR";

fn::xml::TXPathResult DomSelect(TPlsqlRunContext &ctx, TPkgArgs &a, size_t namespaceArg)
{
    xmlNode *node = DomNode(ctx, a[0]);
    TDomDocument &d = DomDocOf(ctx, a[0]);
    const QByteArray path = DomUtf8(a[1]);
    xmlXPathCompExpr *compiled = path.isEmpty() ? nullptr : fn::xml::CachedPath(path);
    if (!compiled) {
        PlsqlRaise(31013, QStringLiteral("Invalid XPATH expression"));
    }
    fn::xml::TContext context = fn::xml::NewContext(d.Doc);
    context->node = node;
    if (namespaceArg < a.size() && !a[namespaceArg].IsNull()) {
        fn::xml::RegisterNamespaces(context.get(), DomUtf8(a[namespaceArg]));
    }
    fn::xml::TXPathResult result(xmlXPathCompiledEval(compiled, context.get()));
    if (!result) {
        PlsqlRaise(31013, QStringLiteral("Invalid XPATH expression"));
    }
    return result;
}

TPlValue DomValueOf(TPlsqlRunContext &ctx, TPkgArgs &a, size_t namespaceArg)
{
    const fn::xml::TXPathResult r = DomSelect(ctx, a, namespaceArg);
    QByteArray text;
    if (r->type == XPATH_NODESET) {
        if (fn::xml::NodeCount(r.get()) == 0) {
            return TPlValue();
        }
        text = fn::xml::NodeText(r->nodesetval->nodeTab[0]);
    } else {
        text = fn::xml::ResultText(r.get());
    }
    return text.isEmpty() ? TPlValue() : TPlValue::Str(QString::fromUtf8(text));
}

void DomRegisterXslProcessor()
{
    PlsqlDefineBuiltin(kXsl, "SELECTSINGLENODE(N DOMNODE, PATTERN VARCHAR2, NAMESPACE VARCHAR2 :=) DOMNODE",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const fn::xml::TXPathResult r = DomSelect(ctx, a, 2);
                           xmlNode *first = fn::xml::NodeCount(r.get()) > 0 ? r->nodesetval->nodeTab[0] : nullptr;
                           return DomNodeValue(ctx, DomHandle(ctx, a[0]).Doc, first);
                       });
    PlsqlDefineBuiltin(kXsl, "SELECTNODES(N DOMNODE, PATTERN VARCHAR2, NAMESPACE VARCHAR2 :=) DOMNODELIST",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const fn::xml::TXPathResult r = DomSelect(ctx, a, 2);
                           std::vector<xmlNode *> list;
                           for (int i = 0; i < fn::xml::NodeCount(r.get()); ++i) {
                               list.push_back(r->nodesetval->nodeTab[i]);
                           }
                           return DomListValue(ctx, DomHandle(ctx, a[0]).Doc, std::move(list));
                       });
    PlsqlDefineBuiltin(kXsl, "VALUEOF(N DOMNODE, PATTERN VARCHAR2, NAMESPACE VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return DomValueOf(ctx, a, 2); });
    PlsqlDefineBuiltin(kXsl, "VALUEOF(N DOMNODE, PATTERN VARCHAR2, VAL OUT VARCHAR2, NAMESPACE VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           a[2] = DomValueOf(ctx, a, 3);
                           return TPlValue();
                       });
}

void DomRegisterParser()
{
    auto parserType = std::make_shared<TPlTypeInfo>(*DomType());
    parserType->Name = QStringLiteral("PARSER");
    const TPlTypeInfoPtr parser = parserType;
    PlsqlDefineBuiltinType(kParser, "PARSER", parser);
    const auto parserId = [](const TPlValue &v) {
        const std::optional<qint64> id = DomId(v);
        if (!id) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: invalid parser"));
        }
        return *id;
    };
    PlsqlDefineBuiltin(kParser, "NEWPARSER PARSER", [parser](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TDomState &st = DomState(ctx);
        const qint64 id = st.Next++;
        st.Parsers[id];
        auto r = std::make_shared<TPlRecord>();
        r->Type = parser;
        r->Values = {TPlValue::Int(id)};
        return TPlValue::Composite(std::move(r));
    });
    const auto parse = [parserId](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDomState &st = DomState(ctx);
        const qint64 id = parserId(a[0]);
        if (!st.Parsers.contains(id)) {
            PlsqlRaise(31020, QStringLiteral("The operation is not allowed, Reason: invalid parser"));
        }
        st.ParsedDocs[id] = DomParse(ctx, PkgText(a[1]));
        return TPlValue();
    };
    PlsqlDefineBuiltin(kParser, "PARSEBUFFER(P PARSER, DOC VARCHAR2)", parse);
    PlsqlDefineBuiltin(kParser, "PARSECLOB(P PARSER, DOC CLOB)", parse);
    PlsqlDefineBuiltin(kParser, "PARSE(P PARSER, URL VARCHAR2)", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) -> TPlValue {
        PlsqlRaise(29283, QStringLiteral("invalid file operation: documents are parsed from text (PARSEBUFFER, PARSECLOB)"));
    });
    PlsqlDefineBuiltin(kParser, "GETDOCUMENT(P PARSER) DOMDOCUMENT", [parserId](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDomState &st = DomState(ctx);
        auto it = st.ParsedDocs.find(parserId(a[0]));
        if (it == st.ParsedDocs.end() || !st.Docs.contains(it->second)) {
            DomInvalid();
        }
        return DomRecord(TPlValue::Int(it->second));
    });
    PlsqlDefineBuiltin(kParser, "FREEPARSER(P PARSER)", [parserId](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDomState &st = DomState(ctx);
        const qint64 id = parserId(a[0]);
        st.Parsers.erase(id);
        st.ParsedDocs.erase(id);
        return TPlValue();
    });
    for (const char *header : {"SETVALIDATIONMODE(P PARSER, YES BOOLEAN)", "SHOWWARNINGS(P PARSER, YES BOOLEAN)",
                               "RETAINCDATASECTION(P PARSER, FLAG BOOLEAN)", "SETPRESERVEWHITESPACE(P PARSER, YES BOOLEAN)",
                               "SETBASEDIR(P PARSER, DIR VARCHAR2)", "SETERRORLOG(P PARSER, FILENAME VARCHAR2)"}) {
        PlsqlDefineBuiltin(kParser, header, [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) { return TPlValue(); });
    }
}

}  // namespace

void PlsqlRegisterDbmsXmldom()
{
    DomRegisterTypes();
    DomRegisterDocuments();
    DomRegisterNodes();
    DomRegisterElements();
    DomRegisterParser();
    DomRegisterXslProcessor();
}

}  // namespace engine
