// XML documents on libxml2: parsing, XPath 1.0 evaluation and serialization shared by the XML
// functions (XmlDoc.h).

#include "engine/functions/XmlDoc.h"

#include "engine/types/OraError.h"

#include <libxml/xmlerror.h>
#include <libxml/xpathInternals.h>

#include <QString>

#include <cstring>
#include <deque>
#include <utility>

namespace engine::fn::xml {

namespace {

// Parses XML text with libxml2, evaluates XPath 1.0 paths on the resulting tree and turns the
// results back into text or markup. ParseContent wraps content that is no document by itself in a
// kFragmentRoot element, and NodeMarkup and TopLevelNodes leave that wrapper out again. Evaluate
// takes its compiled path from a per-thread cache and points a per-thread context at the document
// for one call; the result refers to nodes of that document, which must therefore outlive it.
// FastExtractValue goes another way: it scans the raw bytes for a plain path without building a
// tree, and answers fsFallback for what it leaves to the full parser.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

// An empty handler is needed to silence libxml2: passing a null handler would bring back its
// default one, which prints to stderr.
void IgnoreXmlMessage(void *, const char *, ...) {}

// libxml2 reports XPath errors on stderr unless told otherwise (per thread).
void QuietXml()
{
    thread_local bool quiet = false;
    if (!quiet) {
        xmlSetGenericErrorFunc(nullptr, IgnoreXmlMessage);
        // A structured handler takes precedence over the generic one, so it is cleared to let
        // messages reach IgnoreXmlMessage.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        quiet = true;
    }
}

// Lets the thread_local unique_ptr in ParseDocument free its parser context when the thread ends.
struct TParserFree {
    void operator()(xmlParserCtxt *c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

// One parser per thread, reused for every document: its name dictionary is kept from one
// document to the next instead of being built and freed for each row.
TDoc ParseDocument(const QByteArray &text)
{
    QuietXml();
    // A document shares the parser's dictionary by reference count, so it stays valid when the
    // parser goes on to other texts or is freed first.
    thread_local std::unique_ptr<xmlParserCtxt, TParserFree> parser(xmlNewParserCtxt());
    if (!parser) {
        // Without a reusable context the text is still parsed, by a one-off parser that libxml2
        // creates and frees itself.
        return TDoc(xmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8", kParseOptions));
    }
    // The result is null when the text is not well-formed. XML_PARSE_COMPACT lets short text nodes
    // keep their characters inside the node, so the tree must be treated as read-only.
    return TDoc(xmlCtxtReadMemory(parser.get(), text.constData(), int(text.size()), nullptr, "UTF-8",
                                  kParseOptions | XML_PARSE_COMPACT));
}

TDoc ParseContent(const QByteArray &text, bool *fragment)
{
    *fragment = false;
    // A complete document is tried first, so the wrapper is added only when the text cannot stand
    // alone, for example with two elements side by side or text outside an element.
    if (TDoc doc = ParseDocument(text)) {
        return doc;
    }
    // an XML declaration cannot stand inside the wrapper
    if (text.trimmed().startsWith("<?xml")) {
        return nullptr;
    }
    // fragment becomes true only if the wrapped text parses. Callers must hand it on to
    // TopLevelNodes, which otherwise takes the wrapper for the root element.
    TDoc doc = ParseDocument(QByteArray("<") + kFragmentRoot + ">" + text + "</" + kFragmentRoot + ">");
    *fragment = doc != nullptr;
    return doc;
}

void ParseFailed()
{
    // Does not return: NewContext and Evaluate rely on the throw to keep a null context from being
    // used further on.
    throw EOraError(31011, QStringLiteral("XML parsing failed"));
}

void RegisterNamespaces(xmlXPathContext *context, const QByteArray &declarations)
{
    // Walks a string of namespace declarations and stops at the first incomplete one, keeping
    // those already registered. For xmlns:a="u" the match is at 0 and the equals sign at 7, so the
    // prefix is the one byte at 6; the quote at 8 is closed at 10, the URI is the byte at 9, and
    // the search resumes at 11.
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
        // The character after the equals sign is taken as the delimiter, so single and double
        // quotes both work. At the end of the string a double quote stands in, which keeps at()
        // within range; the search for the closing quote then fails and the loop ends.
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

TContext NewContext(xmlDoc *doc)
{
    TContext context(xmlXPathNewContext(doc));
    if (!context) {
        ParseFailed();
    }
    return context;
}

xmlXPathCompExpr *CachedPath(const QByteArray &path)
{
    // Compiling a bad path also reports errors, and this may be the thread's first use of libxml2,
    // so the handlers are set here too.
    QuietXml();
    // Statements apply the same few paths to row after row: compiling each once saves most of
    // the work of a short path.
    constexpr size_t kCacheSize = 32;
    // The cache owns the compiled paths. A returned pointer holds until its entry is dropped,
    // which takes 32 newer paths on the same thread, so callers use it at once and neither store
    // nor free it.
    thread_local std::deque<std::pair<QByteArray, TCompiled>> cache;
    for (auto &entry : cache) {
        if (entry.first == path) {
            return entry.second.get();
        }
    }
    TCompiled compiled(xmlXPathCompile(reinterpret_cast<const xmlChar *>(path.constData())));
    // A path that does not compile is not cached: it is compiled again on each call, and Evaluate
    // turns the null into ORA-31013.
    if (!compiled) {
        return nullptr;
    }
    // Entries leave in the order they came: a hit does not move an entry forward, so the oldest
    // path goes even if it is used often.
    if (cache.size() == kCacheSize) {
        cache.pop_back();
    }
    cache.emplace_front(path, std::move(compiled));
    return cache.front().second.get();
}

TXPathResult Evaluate(xmlDoc *doc, const QByteArray &path, const QByteArray &namespaces)
{
    xmlXPathCompExpr *compiled = CachedPath(path);
    if (!compiled) {
        throw EOraError(31013, QStringLiteral("Invalid XPATH expression"));
    }
    // one context per thread, pointed at each document in turn
    thread_local TContext context(xmlXPathNewContext(nullptr));
    if (!context) {
        ParseFailed();
    }
    // The context outlives the call, so prefixes registered for the previous call are dropped;
    // otherwise a path could resolve a prefix that its own declarations do not contain.
    xmlXPathRegisteredNsCleanup(context.get());
    context->doc = doc;
    // The document node is the starting point, so a relative path such as a/b begins above the
    // root element, just as /a/b does.
    context->node = reinterpret_cast<xmlNode *>(doc);
    RegisterNamespaces(context.get(), namespaces);
    TXPathResult result(xmlXPathCompiledEval(compiled, context.get()));
    // Detached before the result is checked, so that even when the throw below happens the
    // thread's context keeps no pointer to a document its owner may free.
    context->doc = nullptr;
    context->node = nullptr;
    if (!result) {
        throw EOraError(31013, QStringLiteral("Invalid XPATH expression"));
    }
    return result;
}

int NodeCount(const xmlXPathObject *r)
{
    // libxml2 may represent an empty node set by a null nodesetval, which counts as 0 here. Loops
    // bounded by this count can therefore index nodeTab without a check of their own.
    return r->type == XPATH_NODESET && r->nodesetval != nullptr ? r->nodesetval->nodeNr : 0;
}

QByteArray NodeText(xmlNode *node)
{
    // For an element this is the text of all its descendants joined together. libxml2 hands over
    // an allocated copy, which has to be released with xmlFree after the bytes are copied.
    xmlChar *content = xmlNodeGetContent(node);
    const QByteArray text(content ? reinterpret_cast<const char *>(content) : "");
    xmlFree(content);
    return text;
}

QByteArray NodeMarkup(xmlDoc *doc, xmlNode *node)
{
    // These nodes give their plain value: an ampersand in a text node comes out as the bare
    // character, whereas the same text inside a dumped element is escaped by xmlNodeDump.
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        return NodeText(node);
    }
    if (node->type == XML_DOCUMENT_NODE) {
        QByteArray out;
        for (xmlNode *child = node->children; child != nullptr; child = child->next) {
            out += NodeMarkup(doc, child);
        }
        return out;
    }
    // The wrapper from ParseContent is recognised by its name and by standing directly under the
    // document; only its children are written. An element of that name deeper in the tree is
    // dumped like any other.
    if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>(kFragmentRoot)) &&
        node->parent != nullptr && node->parent->type == XML_DOCUMENT_NODE) {
        QByteArray out;
        for (xmlNode *child = node->children; child != nullptr; child = child->next) {
            out += NodeMarkup(doc, child);
        }
        return out;
    }
    xmlBuffer *buffer = xmlBufferCreate();
    // Level 0 and format 0 write the node without added indentation or line breaks, so the markup
    // keeps the white space of the tree.
    xmlNodeDump(buffer, doc, node, 0, 0);
    const QByteArray text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

QByteArray ResultMarkup(xmlDoc *doc, const xmlXPathObject *r)
{
    // Strings, numbers and booleans have no markup, so their text form is used.
    if (r->type != XPATH_NODESET) {
        return ResultText(r);
    }
    QByteArray out;
    for (int i = 0; i < NodeCount(r); ++i) {
        out += NodeMarkup(doc, r->nodesetval->nodeTab[i]);
    }
    return out;
}

QByteArray ResultText(const xmlXPathObject *r)
{
    if (r->type == XPATH_NODESET) {
        QByteArray out;
        // Nodes are joined without a separator: two nodes holding 1 and 2 give 12. An empty set
        // gives an empty array.
        for (int i = 0; i < NodeCount(r); ++i) {
            out += NodeText(r->nodesetval->nodeTab[i]);
        }
        return out;
    }
    // Converts by the XPath string rules, so a count of 3 gives 3 and a boolean gives true or
    // false. The result is a new allocation, freed below.
    xmlChar *s = xmlXPathCastToString(const_cast<xmlXPathObject *>(r));
    const QByteArray text(s ? reinterpret_cast<const char *>(s) : "");
    xmlFree(s);
    return text;
}

QList<QByteArray> TopLevelNodes(xmlDoc *doc, bool fragment)
{
    QList<QByteArray> nodes;
    xmlNode *root = xmlDocGetRootElement(doc);
    if (root == nullptr) {
        return nodes;
    }
    // A whole document yields exactly one entry, its root element; comments and processing
    // instructions beside the root are not included.
    if (!fragment) {
        nodes << NodeMarkup(doc, root);
        return nodes;
    }
    for (xmlNode *child = root->children; child != nullptr; child = child->next) {
        // White space between the top-level nodes of a fragment is not a node of its own; text
        // with any other character is kept with its surrounding blanks.
        if (child->type == XML_TEXT_NODE && QByteArray(reinterpret_cast<const char *>(child->content)).trimmed().isEmpty()) {
            continue;
        }
        nodes << NodeMarkup(doc, child);
    }
    return nodes;
}

QByteArray Escaped(const QByteArray &text)
{
    // Both kinds of quotes are escaped too, so the result fits into element text as well as an
    // attribute value in either quoting. Other bytes, including those of multi-byte UTF-8
    // characters, are copied as they are.
    QByteArray out;
    out.reserve(text.size() + 16);
    for (const char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace engine::fn::xml

namespace engine::fn::xml {

namespace {

bool IsNameStartByte(unsigned char ch)
{
    // Works on single bytes: in UTF-8 every byte of a non-ASCII character is 0x80 or above, so
    // such names pass without being decoded. The parameter is unsigned because a signed char would
    // make those bytes negative.
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':' || ch >= 0x80;
}

bool IsNameByte(unsigned char ch)
{
    return IsNameStartByte(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

void AppendCodePoint(QByteArray &out, uint cp)
{
    // Writes the code point as UTF-8 in one to four bytes: 0xE9 gives C3 A9 and 0x20AC gives E2 82
    // AC. The caller has already limited cp to 0x10FFFF, the most the four-byte form is used for.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes character data from..to into out (when out is given); false for anything beyond the
// predefined entities and character references, and for characters XML does not allow.
bool DecodeText(const char *from, const char *to, QByteArray *out)
{
    // With out null the range is only checked. When false is returned, out may already hold part
    // of the text, so it must not be used then.
    for (const char *p = from; p < to; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            return false;
        }
        // line ends and white space in values are normalised by the parser: left to it
        if (out != nullptr && ch == '\r') {
            return false;
        }
        if (ch != '&') {
            if (out != nullptr) {
                out->append(char(ch));
            }
            continue;
        }
        const char *semi = static_cast<const char *>(memchr(p, ';', size_t(to - p)));
        if (semi == nullptr) {
            return false;
        }
        const QByteArray entity(p + 1, int(semi - p - 1));
        QByteArray decoded;
        if (entity == "amp") {
            decoded = "&";
        } else if (entity == "lt") {
            decoded = "<";
        } else if (entity == "gt") {
            decoded = ">";
        } else if (entity == "quot") {
            decoded = "\"";
        } else if (entity == "apos") {
            decoded = "'";
        } else if (entity.startsWith('#') && entity.size() > 1) {
            bool ok = false;
            // Decimal and hexadecimal references are both read: #65 and #x41 give the letter A.
            // Zero, values above 0x10FFFF and control characters other than tab, line feed and
            // carriage return are refused, as is a number that does not parse.
            const uint cp = entity.at(1) == 'x' ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok, 10);
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r')) {
                return false;
            }
            AppendCodePoint(decoded, cp);
        } else {
            return false;
        }
        if (out != nullptr) {
            out->append(decoded);
        }
        // Stops on the semicolon; the loop's increment then steps over it.
        p = semi;
    }
    return true;
}

}  // namespace

TFastStatus FastExtractValue(const QByteArray &text, const QByteArray &path, QByteArray *value, bool *found)
{
    using S = TFastStatus;
    *found = false;
    // The outputs count only with fsValue. There, found false means that nothing matched, while
    // found true with an empty value means a matching element or attribute without text.
    value->clear();
    // the path: /name/name.. with an optional last /@name
    if (!path.startsWith('/')) {
        return S::fsFallback;
    }
    QList<QByteArray> steps = path.mid(1).split('/');
    QByteArray attribute;
    if (!steps.isEmpty() && steps.back().startsWith('@')) {
        attribute = steps.back().mid(1);
        steps.pop_back();
        if (attribute.isEmpty()) {
            return S::fsFallback;
        }
    }
    if (steps.isEmpty()) {
        return S::fsFallback;
    }
    // Only plain names are handled. Splitting /a//b gives an empty step, and a predicate, a
    // wildcard, a function such as text() or a prefixed name contains a character refused here, so
    // such paths go to the fallback.
    for (const QByteArray &step : steps) {
        if (step.isEmpty() || !IsNameStartByte(uchar(step.at(0))) || step.contains(':')) {
            return S::fsFallback;
        }
        for (const char ch : step) {
            if (!IsNameByte(uchar(ch)) || ch == ':') {
                return S::fsFallback;
            }
        }
    }
    for (const char ch : attribute) {
        if (!IsNameByte(uchar(ch)) || ch == ':') {
            return S::fsFallback;
        }
    }
    const int wanted = int(steps.size());

    const char *p = text.constData();
    const char *end = p + text.size();
    const auto startsWith = [&](const char *s) {
        const size_t n = strlen(s);
        return size_t(end - p) >= n && memcmp(p, s, n) == 0;
    };
    // Moves p just behind the marker, or leaves it where it is and returns false when the marker
    // does not occur in the rest of the text.
    const auto skipPast = [&](const char *marker) {
        const size_t n = strlen(marker);
        for (const char *q = p; q + n <= end; ++q) {
            if (memcmp(q, marker, n) == 0) {
                p = q + n;
                return true;
            }
        }
        return false;
    };
    // Name points into the caller's text and is not terminated, hence the length. Entries are
    // meaningful only during the call that pushed them.
    struct TOpen {
        const char *Name;
        int Length;
        bool Matched;  // this element and its ancestors match the path's first steps
    };
    // kept from call to call: a statement reads row after row
    thread_local std::vector<TOpen> open;
    thread_local std::vector<std::pair<const char *, int>> names;
    // Many returns below leave elements on the stack, so it is emptied at the start; entries left
    // by an earlier call would point into that call's text.
    open.clear();
    bool rootSeen = false;
    int matches = 0;
    int targetDepth = -1;   // depth of the matched element whose text is collected
    bool targetHasChild = false;
    while (p < end) {
        if (*p != '<') {
            const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
            const char *stop = lt != nullptr ? lt : end;
            // Outside the root element only white space is allowed. Inside, text is collected only
            // when it stands directly in the target element; all other text is merely checked.
            if (open.empty()) {
                for (const char *q = p; q < stop; ++q) {
                    if (!IsSpace(*q)) {
                        return S::fsFallback;
                    }
                }
            } else if (!DecodeText(p, stop, int(open.size()) == targetDepth ? value : nullptr)) {
                return S::fsFallback;
            }
            p = stop;
            continue;
        }
        if (startsWith("<!--")) {
            p += 4;
            if (!skipPast("-->")) {
                return S::fsFallback;
            }
            continue;
        }
        if (startsWith("<![CDATA[")) {
            if (open.empty()) {
                return S::fsFallback;
            }
            const char *from = p + 9;
            p = from;
            if (!skipPast("]]>")) {
                return S::fsFallback;
            }
            if (int(open.size()) == targetDepth) {
                // CDATA content is taken literally, without decoding entities. p already stands
                // behind the three-byte end marker, which is subtracted again.
                value->append(from, int(p - 3 - from));
            }
            continue;
        }
        if (startsWith("<?")) {
            p += 2;
            if (!skipPast("?>")) {
                return S::fsFallback;
            }
            continue;
        }
        if (startsWith("<!")) {
            return S::fsFallback;  // a DOCTYPE may declare entities
        }
        if (startsWith("</")) {
            p += 2;
            const char *name = p;
            while (p < end && IsNameByte(uchar(*p))) {
                ++p;
            }
            const int length = int(p - name);
            while (p < end && IsSpace(*p)) {
                ++p;
            }
            // An end tag must name the innermost open element, so wrongly nested or surplus end
            // tags lead to the fallback.
            if (p >= end || *p != '>' || open.empty() || open.back().Length != length ||
                memcmp(open.back().Name, name, size_t(length)) != 0) {
                return S::fsFallback;
            }
            ++p;
            // Compared before the pop, while the stack size is still the depth of the element
            // being closed; text after it is then no longer collected.
            if (int(open.size()) == targetDepth) {
                targetDepth = -1;
            }
            open.pop_back();
            continue;
        }
        // a start tag
        ++p;
        if (p >= end || !IsNameStartByte(uchar(*p))) {
            return S::fsFallback;
        }
        if (open.empty() && rootSeen) {
            return S::fsFallback;  // a second root
        }
        const char *name = p;
        while (p < end && IsNameByte(uchar(*p))) {
            ++p;
        }
        const int length = int(p - name);
        // The root has depth 1, so an element at this depth is compared with steps[depth - 1].
        const int depth = int(open.size()) + 1;
        if (depth > 256) {
            return S::fsFallback;  // the parser's own limit decides
        }
        if (targetDepth > 0 && depth > targetDepth) {
            targetHasChild = true;
        }
        // A match needs the whole chain of ancestors. For /a/b/c and a document with c inside x
        // inside a, x fails the second step, so c is not matched although its name equals the
        // third.
        const bool parentMatched = depth == 1 || (!open.empty() && open.back().Matched);
        const bool matched = parentMatched && depth <= wanted && steps[depth - 1].size() == length &&
                             memcmp(steps[depth - 1].constData(), name, size_t(length)) == 0;
        const bool target = matched && depth == wanted;
        bool hasAttribute = false;
        names.clear();
        bool empty = false;
        while (true) {
            const char *before = p;
            while (p < end && IsSpace(*p)) {
                ++p;
            }
            if (p >= end) {
                return S::fsFallback;
            }
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 >= end || p[1] != '>') {
                    return S::fsFallback;
                }
                p += 2;
                empty = true;
                break;
            }
            // p equal to before means that no white space came ahead of this attribute, which XML
            // requires, also between two attributes.
            if (p == before || !IsNameStartByte(uchar(*p))) {
                return S::fsFallback;
            }
            const char *attrName = p;
            while (p < end && IsNameByte(uchar(*p))) {
                ++p;
            }
            const int attrLength = int(p - attrName);
            // A repeated attribute makes the document malformed, so the parser is left to report
            // it.
            for (const auto &[n, l] : names) {
                if (l == attrLength && memcmp(n, attrName, size_t(l)) == 0) {
                    return S::fsFallback;
                }
            }
            names.emplace_back(attrName, attrLength);
            if (attrLength == 5 && memcmp(attrName, "xmlns", 5) == 0) {
                return S::fsFallback;  // a default namespace changes what unprefixed names match
            }
            while (p < end && IsSpace(*p)) {
                ++p;
            }
            if (p >= end || *p != '=') {
                return S::fsFallback;
            }
            ++p;
            while (p < end && IsSpace(*p)) {
                ++p;
            }
            if (p >= end || (*p != '"' && *p != '\'')) {
                return S::fsFallback;
            }
            const char quote = *p++;
            const char *valueStart = p;
            const char *close = static_cast<const char *>(memchr(p, quote, size_t(end - p)));
            // XML forbids a literal less-than sign inside an attribute value; its presence may
            // also mean that the closing quote found belongs to a later tag.
            if (close == nullptr || memchr(valueStart, '<', size_t(close - valueStart)) != nullptr) {
                return S::fsFallback;
            }
            const bool wantedAttribute = target && !attribute.isEmpty() && attrLength == attribute.size() &&
                                         memcmp(attrName, attribute.constData(), size_t(attrLength)) == 0;
            QByteArray decoded;
            // Values that are not wanted are still checked, so an unknown entity anywhere in a tag
            // leads to the fallback.
            if (!DecodeText(valueStart, close, wantedAttribute ? &decoded : nullptr)) {
                return S::fsFallback;
            }
            if (wantedAttribute) {
                // the parser normalises white space in attribute values
                const QByteArray raw(valueStart, int(close - valueStart));
                if (raw.contains('\t') || raw.contains('\n') || raw.contains("&#")) {
                    return S::fsFallback;
                }
                hasAttribute = true;
                *value = decoded;
            }
            p = close + 1;
        }
        rootSeen = true;
        // With an attribute in the path, an element that lacks it is no match: for /a/b/@c, two b
        // elements of which one has c count as a single match.
        if (target && (attribute.isEmpty() || hasAttribute)) {
            if (++matches > 1) {
                return S::fsTooMany;
            }
            *found = true;
            // Collecting starts only for an element that has content. A self-closing one is never
            // pushed on the stack, so no end tag would reset targetDepth.
            if (attribute.isEmpty() && !empty) {
                targetDepth = depth;
            }
        }
        if (!empty) {
            open.push_back({name, length, matched});
        }
    }
    // Elements still open at the end of the text, or no root at all, mean that the text is not a
    // complete document.
    if (!open.empty() || !rootSeen) {
        return S::fsFallback;
    }
    // Decided only after the whole text was scanned: a target element with child elements has no
    // single text value, whatever was collected from it.
    if (targetHasChild) {
        return S::fsTooMany;
    }
    return S::fsValue;
}

}  // namespace engine::fn::xml
