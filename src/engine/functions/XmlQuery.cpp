// XMLQUERY, XMLEXISTS and XMLTABLE on libxml2. Queries are XPath 1.0 paths, with what Oracle's
// XQuery adds around them that maps onto XPath: a prolog of namespace declarations, the fn:
// prefix, variables named by PASSING .. AS. FLWOR expressions are refused with ORA-19114.
//
// XMLTABLE is the table-valued function ora_xmltable(doc, query, name, namespaces, columns):
// one row per node the query selects, with its position (ord), its XML (node) and one text
// column per COLUMNS entry (c0, c1, ..), each the value of its path from the row's node.

#include "engine/functions/SqlFunctionHelpers.h"

#include "engine/functions/XmlDoc.h"

#include <libxml/xpathInternals.h>

#include <cmath>
#include <vector>

namespace engine::fn {

namespace {

using namespace xml;

constexpr int kXmlTableColumns = 100;
constexpr char kDefaultPrefix[] = "oradflt";

[[noreturn]] void QueryFailed(const QString &detail)
{
    throw EOraError(19114, QStringLiteral("XPST0003 - error during parsing the XQuery expression: %1").arg(detail));
}

bool IsNameStart(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || (static_cast<unsigned char>(ch) >= 0x80);
}

bool IsNameChar(char ch)
{
    return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

// A query made an XPath 1.0 path: "fn:" dropped from function names and, with a default element
// namespace, unprefixed element names put in it (XPath 1.0 has no default namespace).
QByteArray RewritePath(const QByteArray &path, bool defaultNamespace)
{
    QByteArray out;
    out.reserve(path.size() + 16);
    int i = 0;
    const int n = int(path.size());
    char previous = 0;  // the last character that is not a space
    while (i < n) {
        const char ch = path.at(i);
        if (ch == '\'' || ch == '"') {
            const int end = int(path.indexOf(ch, i + 1));
            const int stop = end < 0 ? n : end + 1;
            out += path.mid(i, stop - i);
            i = stop;
            previous = ch;
            continue;
        }
        if (!IsNameStart(ch)) {
            out += ch;
            if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
                previous = ch;
            }
            ++i;
            continue;
        }
        int end = i;
        while (end < n && IsNameChar(path.at(end))) {
            ++end;
        }
        const QByteArray name = path.mid(i, end - i);
        int next = end;
        while (next < n && (path.at(next) == ' ' || path.at(next) == '\t' || path.at(next) == '\n')) {
            ++next;
        }
        const char after = next < n ? path.at(next) : 0;
        const bool prefixed = end < n && path.at(end) == ':' && end + 1 < n && path.at(end + 1) != ':';
        if (prefixed) {
            if (name != "fn") {
                out += name + ':';
            }
            i = end + 1;
            // the local name follows as it is
            int local = i;
            while (local < n && IsNameChar(path.at(local))) {
                ++local;
            }
            out += path.mid(i, local - i);
            i = local;
            previous = 'a';
            continue;
        }
        const bool operand = previous == ')' || previous == ']' || previous == '\'' || previous == '"' ||
                             previous == '*' || previous == '.' || IsNameChar(previous);
        const bool isOperator = operand && (name == "and" || name == "or" || name == "div" || name == "mod" || name == "to");
        const bool keep = !defaultNamespace || previous == '@' || previous == '$' || after == '(' ||
                          (after == ':' && next + 1 < n && path.at(next + 1) == ':') || isOperator;
        if (!keep) {
            out += kDefaultPrefix;
            out += ':';
        }
        out += name;
        i = end;
        previous = 'a';
    }
    return out;
}

// A query with its prolog read: the path and the namespaces it declares.
struct TQuery {
    QByteArray Path;
    QByteArray Namespaces;  // xmlns:p="uri" ..
    bool DefaultNamespace = false;
};

TQuery PrepareQuery(const QByteArray &text, QByteArray namespaces)
{
    TQuery q;
    QByteArray rest = text.trimmed();
    QByteArray defaultUri;
    // declare namespace p = "uri"; declare default element namespace "uri";
    while (rest.startsWith("declare")) {
        const int semicolon = int(rest.indexOf(';'));
        if (semicolon < 0) {
            QueryFailed(QStringLiteral("a prolog declaration must end with ;"));
        }
        const QByteArray declaration = rest.left(semicolon).simplified();
        rest = rest.mid(semicolon + 1).trimmed();
        const int quote = int(declaration.indexOf('"') >= 0 ? declaration.indexOf('"') : declaration.indexOf('\''));
        if (quote < 0) {
            QueryFailed(QStringLiteral("a namespace declaration needs a URI literal"));
        }
        const QByteArray uri = declaration.mid(quote + 1, declaration.size() - quote - 2);
        if (declaration.startsWith("declare default element namespace")) {
            defaultUri = uri;
        } else if (declaration.startsWith("declare namespace")) {
            const QByteArray prefix = declaration.mid(17, declaration.indexOf('=') - 17).trimmed();
            namespaces += " xmlns:" + prefix + "=\"" + uri + "\"";
        } else {
            QueryFailed(QStringLiteral("only namespace declarations are supported in the prolog"));
        }
    }
    // FLWOR expressions (and XQuery constructors) are beyond XPath 1.0
    const QByteArray lower = rest.toLower();
    if (lower.startsWith("for ") || lower.startsWith("let ") || lower.startsWith("for$") || lower.startsWith("let$") ||
        lower.contains(" return ") || lower.startsWith("<")) {
        QueryFailed(QStringLiteral("FLWOR expressions and constructors are not supported, only XPath 1.0 paths"));
    }
    // a namespace DEFAULT 'uri' in the namespace list
    const int dflt = int(namespaces.indexOf("xmlns=\""));
    if (dflt >= 0) {
        const int end = int(namespaces.indexOf('"', dflt + 7));
        defaultUri = namespaces.mid(dflt + 7, end - dflt - 7);
        namespaces.remove(dflt, end + 1 - dflt);
    }
    if (!defaultUri.isEmpty()) {
        namespaces += QByteArray(" xmlns:") + kDefaultPrefix + "=\"" + defaultUri + "\"";
        q.DefaultNamespace = true;
    }
    q.Path = RewritePath(rest, q.DefaultNamespace);
    q.Namespaces = namespaces;
    return q;
}

xmlXPathCompExpr *CompiledQuery(const TQuery &q)
{
    xmlXPathCompExpr *compiled = CachedPath(q.Path);
    if (!compiled) {
        QueryFailed(QString::fromUtf8(q.Path));
    }
    return compiled;
}

// A value passed to a query: its document and the node that stands for it (the document, or
// the wrapper of a fragment).
struct TPassed {
    TDoc Doc;
    xmlNode *Node = nullptr;
};

TPassed Pass(const QByteArray &text)
{
    TPassed p;
    bool fragment = false;
    p.Doc = ParseContent(text, &fragment);
    if (!p.Doc) {
        ParseFailed();
    }
    p.Node = fragment ? xmlDocGetRootElement(p.Doc.get()) : reinterpret_cast<xmlNode *>(p.Doc.get());
    return p;
}

// ora_xml_query(query, value, name, ..) / ora_xml_exists(..): the passed values as context item
// (the first without a name) and variables.
struct TQueryRun {
    std::vector<TPassed> Passed;
    TContext Context;
    TXPathResult Result;
};

bool RunQuery(int argc, sqlite3_value **argv, TQueryRun &run)
{
    if (IsNull(argv[0])) {
        return false;
    }
    const TQuery q = PrepareQuery(Utf8(argv[0]), QByteArray());
    xmlXPathCompExpr *compiled = CompiledQuery(q);
    run.Context = NewContext(nullptr);
    RegisterNamespaces(run.Context.get(), q.Namespaces);
    bool haveContext = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (IsNull(argv[i])) {
            // a NULL context item gives an empty result
            if (IsNull(argv[i + 1]) || Utf8(argv[i + 1]).isEmpty()) {
                return false;
            }
            continue;
        }
        run.Passed.push_back(Pass(Utf8(argv[i])));
        const TPassed &p = run.Passed.back();
        const QByteArray name = IsNull(argv[i + 1]) ? QByteArray() : Utf8(argv[i + 1]);
        if (name.isEmpty()) {
            if (!haveContext) {
                run.Context->doc = p.Doc.get();
                run.Context->node = p.Node;
                haveContext = true;
            }
            continue;
        }
        xmlXPathRegisterVariable(run.Context.get(), reinterpret_cast<const xmlChar *>(name.constData()),
                                 xmlXPathNewNodeSet(p.Node));
    }
    run.Result.reset(xmlXPathCompiledEval(compiled, run.Context.get()));
    if (!run.Result) {
        QueryFailed(QString::fromUtf8(q.Path));
    }
    return true;
}

QByteArray Markup(const xmlXPathObject *r)
{
    if (r->type != XPATH_NODESET) {
        return ResultText(r);
    }
    QByteArray out;
    for (int i = 0; i < NodeCount(r); ++i) {
        xmlNode *node = r->nodesetval->nodeTab[i];
        out += NodeMarkup(node->doc, node);
    }
    return out;
}

void XmlQuery(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TQueryRun run;
    if (!RunQuery(argc, argv, run)) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray out = Markup(run.Result.get());
    if (out.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, out);
}

// XMLEXISTS: whether the query gives a non-empty sequence (an atomic value, even false, is one).
void XmlExists(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TQueryRun run;
    if (!RunQuery(argc, argv, run)) {
        sqlite3_result_int(c, 0);
        return;
    }
    const xmlXPathObject *r = run.Result.get();
    sqlite3_result_int(c, r->type != XPATH_NODESET || NodeCount(r) > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// XMLTABLE

enum TXmlTableColumn { xcOrd = 0, xcNode = 1, xcFirst = 2 };
constexpr int kHiddenFirst = xcFirst + kXmlTableColumns;  // doc, query, name, namespaces, columns
constexpr int kHiddenCount = 5;

// A stretch of an XMLTABLE's rows: the nodes of one XPath result, one atomic value, or the
// integers of a range (kept as its bounds, so that '1 to 1000000' costs nothing up front).
struct TXmlTableSegment {
    TXPathResult Nodes;
    QByteArray Atomic;
    bool IsRange = false;
    qint64 From = 0;
    qint64 Count = 0;

    qint64 Size() const { return Nodes ? NodeCount(Nodes.get()) : IsRange ? Count : 1; }
};

struct TXmlTableCursor : sqlite3_vtab_cursor {
    TDoc Doc;
    TContext Context;
    std::vector<TXmlTableSegment> Segments;
    size_t Segment = 0;  // the row: its segment and its place in it
    qint64 Offset = 0;
    qint64 Index = 0;    // rows before it
    std::vector<TCompiled> Paths;  // per column (its own: the thread's cache may drop entries)
    std::vector<bool> AsXml;
    // per column: a path that names a child element, an attribute or the node itself is read
    // off the tree without XPath (the usual COLUMNS .. PATH 'name' | '@name' | '.')
    enum TDirect { dnNone, dnChild, dnAttribute, dnSelf };
    std::vector<TDirect> Direct;
    std::vector<QByteArray> DirectName;

    // past empty segments to the next row there is
    void Settle()
    {
        while (Segment < Segments.size() && Offset >= Segments[Segment].Size()) {
            ++Segment;
            Offset = 0;
        }
    }
    // the current row's node, or null for an atomic value
    xmlNode *Node() const
    {
        const TXmlTableSegment &s = Segments[Segment];
        return s.Nodes ? s.Nodes->nodesetval->nodeTab[Offset] : nullptr;
    }
    QByteArray Atomic() const
    {
        const TXmlTableSegment &s = Segments[Segment];
        return s.IsRange ? QByteArray::number(s.From + Offset) : s.Atomic;
    }
};

// Where a query has a comma or the word "to" outside parentheses, brackets and literals: the
// positions of the commas, and of the first "to" (-1 when none).
struct TTopLevel {
    std::vector<int> Commas;
    int To = -1;
};

TTopLevel ScanTopLevel(const QByteArray &expr)
{
    TTopLevel out;
    int depth = 0;
    char previous = 0;  // the last character that is not a space, outside literals
    for (int i = 0; i < expr.size(); ++i) {
        const char ch = expr.at(i);
        if (ch == '\'' || ch == '"') {
            const int end = int(expr.indexOf(ch, i + 1));
            i = end < 0 ? int(expr.size()) : end;
            previous = ch;
            continue;
        }
        if (ch == '(' || ch == '[') {
            ++depth;
        } else if (ch == ')' || ch == ']') {
            --depth;
        } else if (depth == 0 && ch == ',') {
            out.Commas.push_back(i);
        } else if (depth == 0 && out.To < 0 && ch == 't' && i + 1 < expr.size() && expr.at(i + 1) == 'o' &&
                   (i == 0 || !IsNameChar(expr.at(i - 1))) && (i + 2 >= expr.size() || !IsNameChar(expr.at(i + 2))) &&
                   (IsNameChar(previous) || previous == ')' || previous == ']' || previous == '\'' || previous == '"' || previous == '*')) {
            // "to" as the range operator: after an operand, not a step or attribute named "to"
            out.To = i;
        }
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
            previous = ch;
        }
    }
    return out;
}

// The expression inside one pair of parentheses that encloses all of it, or null.
bool Unparenthesize(QByteArray &expr)
{
    const QByteArray t = expr.trimmed();
    if (!t.startsWith('(') || !t.endsWith(')')) {
        return false;
    }
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        const char ch = t.at(i);
        if (ch == '\'' || ch == '"') {
            const int end = int(t.indexOf(ch, i + 1));
            i = end < 0 ? int(t.size()) : end;
            continue;
        }
        depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        if (depth == 0 && i + 1 < t.size()) {
            return false;  // "(a)[1]", "(a) | (b)": the first pair closes early
        }
    }
    expr = t.mid(1, t.size() - 2);
    return true;
}

TXPathResult EvaluateItem(const QByteArray &expr, xmlXPathContext *context)
{
    xmlXPathCompExpr *compiled = CachedPath(expr);
    if (!compiled) {
        QueryFailed(QString::fromUtf8(expr));
    }
    TXPathResult r(xmlXPathCompiledEval(compiled, context));
    if (!r) {
        QueryFailed(QString::fromUtf8(expr));
    }
    return r;
}

qint64 RangeBound(const QByteArray &expr, xmlXPathContext *context, bool *ok)
{
    const TXPathResult r = EvaluateItem(expr, context);
    const double v = xmlXPathCastToNumber(r.get());
    *ok = !std::isnan(v) && v > -9.0e15 && v < 9.0e15;
    if (*ok && v != std::floor(v)) {
        throw EOraError(19224, QStringLiteral("XPTY0004 - XQuery static type mismatch: expected - xs:integer? got - xs:decimal"));
    }
    return *ok ? qint64(v) : 0;
}

// The items of an XQuery sequence in order: the comma operator and parentheses around a
// sequence ("(1, 2, 3)", "()"), the range "m to n" of integers (empty when m > n), and any other
// part evaluated as an XPath expression (its nodes, or one atomic value).
void AddItems(std::vector<TXmlTableSegment> &segments, QByteArray expr, xmlXPathContext *context)
{
    if (Unparenthesize(expr)) {
        if (expr.trimmed().isEmpty()) {
            return;  // () is the empty sequence
        }
        AddItems(segments, expr, context);
        return;
    }
    const TTopLevel top = ScanTopLevel(expr);
    if (!top.Commas.empty()) {
        int from = 0;
        for (const int comma : top.Commas) {
            AddItems(segments, expr.mid(from, comma - from), context);
            from = comma + 1;
        }
        AddItems(segments, expr.mid(from), context);
        return;
    }
    if (top.To >= 0) {
        bool okFrom = false;
        bool okTo = false;
        const qint64 low = RangeBound(expr.left(top.To), context, &okFrom);
        const qint64 high = RangeBound(expr.mid(top.To + 2), context, &okTo);
        if (okFrom && okTo && high >= low) {
            TXmlTableSegment s;
            s.IsRange = true;
            s.From = low;
            s.Count = high - low + 1;
            segments.push_back(std::move(s));
        }
        return;
    }
    TXmlTableSegment s;
    s.Nodes = EvaluateItem(expr.trimmed(), context);
    if (s.Nodes->type != XPATH_NODESET) {
        s.Atomic = ResultText(s.Nodes.get());
        s.Nodes.reset();
    } else if (s.Nodes->nodesetval == nullptr) {
        return;
    }
    segments.push_back(std::move(s));
}

// A column path of the forms read directly: name, @name, . (no namespace, no predicate).
TXmlTableCursor::TDirect DirectPath(const QByteArray &path, QByteArray *name)
{
    const QByteArray p = path.trimmed();
    if (p == ".") {
        return TXmlTableCursor::dnSelf;
    }
    const bool attribute = p.startsWith('@');
    *name = attribute ? p.mid(1) : p;
    if (name->isEmpty() || !IsNameStart(name->at(0)) || name->at(0) == '-' || name->at(0) == '.') {
        return TXmlTableCursor::dnNone;
    }
    for (const char ch : *name) {
        if (!IsNameChar(ch)) {
            return TXmlTableCursor::dnNone;
        }
    }
    return attribute ? TXmlTableCursor::dnAttribute : TXmlTableCursor::dnChild;
}

int XtConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **out, char **)
{
    QByteArray ddl = "CREATE TABLE x(ord INTEGER, node TEXT";
    for (int i = 0; i < kXmlTableColumns; ++i) {
        ddl += ", c" + QByteArray::number(i);
    }
    ddl += ", doc HIDDEN, query HIDDEN, name HIDDEN, namespaces HIDDEN, columns HIDDEN)";
    const int rc = sqlite3_declare_vtab(db, ddl.constData());
    if (rc != SQLITE_OK) {
        return rc;
    }
    auto *vtab = static_cast<sqlite3_vtab *>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (vtab == nullptr) {
        return SQLITE_NOMEM;
    }
    *vtab = sqlite3_vtab{};
    *out = vtab;
    return SQLITE_OK;
}

int XtDisconnect(sqlite3_vtab *vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// The hidden columns are the arguments: each must be given (idxNum says which, in order).
int XtBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int slot[kHiddenCount];
    for (int &s : slot) {
        s = -1;
    }
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        const int hidden = constraint.iColumn - kHiddenFirst;
        if (hidden < 0 || hidden >= kHiddenCount) {
            continue;
        }
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) {
            return SQLITE_CONSTRAINT;
        }
        slot[hidden] = i;
    }
    int argv = 0;
    int mask = 0;
    for (int h = 0; h < kHiddenCount; ++h) {
        if (slot[h] >= 0) {
            info->aConstraintUsage[slot[h]].argvIndex = ++argv;
            info->aConstraintUsage[slot[h]].omit = 1;
            mask |= 1 << h;
        }
    }
    info->idxNum = mask;
    info->estimatedCost = 1000;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int XtOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = new TXmlTableCursor();
    return SQLITE_OK;
}

int XtClose(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<TXmlTableCursor *>(cursor);
    return SQLITE_OK;
}

int XtFail(sqlite3_vtab_cursor *cursor, const QString &message)
{
    sqlite3_free(cursor->pVtab->zErrMsg);
    cursor->pVtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    return SQLITE_ERROR;
}

int XtFilter(sqlite3_vtab_cursor *base, int mask, const char *, int argc, sqlite3_value **argv)
{
    auto *cursor = static_cast<TXmlTableCursor *>(base);
    cursor->Segments.clear();
    cursor->Context.reset();
    cursor->Doc.reset();
    cursor->Segment = 0;
    cursor->Offset = 0;
    cursor->Index = 0;
    cursor->Paths.clear();
    cursor->AsXml.clear();
    cursor->Direct.clear();
    cursor->DirectName.clear();
    sqlite3_value *args[kHiddenCount] = {};
    int next = 0;
    for (int h = 0; h < kHiddenCount; ++h) {
        if ((mask & (1 << h)) && next < argc) {
            args[h] = argv[next++];
        }
    }
    const auto text = [&](int h) { return args[h] == nullptr || IsNull(args[h]) ? QByteArray() : Utf8(args[h]); };
    try {
        // Without PASSING the name is NULL and the query has no context item ('1 to 20'); a
        // PASSING value that is NULL gives no rows.
        const bool passing = args[2] != nullptr && !IsNull(args[2]);
        if ((passing && (args[0] == nullptr || IsNull(args[0]))) || args[1] == nullptr || IsNull(args[1])) {
            return SQLITE_OK;
        }
        const TQuery q = PrepareQuery(text(1), text(3));
        // the column paths, each "x" (XMLTYPE) or "v" (a value) and its path
        const QList<QByteArray> specs = text(4).split('\x1f');
        for (const QByteArray &spec : specs) {
            if (spec.isEmpty()) {
                continue;
            }
            PrepareQuery(spec.mid(1), QByteArray());  // refuses what is no path
            const QByteArray path = RewritePath(spec.mid(1), q.DefaultNamespace);
            TCompiled compiled(xmlXPathCompile(reinterpret_cast<const xmlChar *>(path.constData())));
            if (!compiled) {
                QueryFailed(QString::fromUtf8(path));
            }
            cursor->Paths.push_back(std::move(compiled));
            cursor->AsXml.push_back(spec.at(0) == 'x');
            QByteArray directName;
            cursor->Direct.push_back(q.DefaultNamespace ? TXmlTableCursor::dnNone : DirectPath(spec.mid(1), &directName));
            cursor->DirectName.push_back(directName);
        }
        if (passing) {
            TPassed passed = Pass(text(0));
            cursor->Doc = std::move(passed.Doc);
            cursor->Context = NewContext(cursor->Doc.get());
            cursor->Context->node = passed.Node;
            const QByteArray name = text(2);
            if (!name.isEmpty()) {
                xmlXPathRegisterVariable(cursor->Context.get(), reinterpret_cast<const xmlChar *>(name.constData()),
                                         xmlXPathNewNodeSet(passed.Node));
            }
        } else {
            // no context item: a path finds nothing in an empty document
            cursor->Doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
            cursor->Context = NewContext(cursor->Doc.get());
            cursor->Context->node = reinterpret_cast<xmlNode *>(cursor->Doc.get());
        }
        RegisterNamespaces(cursor->Context.get(), q.Namespaces);
        AddItems(cursor->Segments, q.Path, cursor->Context.get());
        cursor->Settle();
    } catch (const EOraError &e) {
        return XtFail(base, e.Text());
    }
    return SQLITE_OK;
}

int XtNext(sqlite3_vtab_cursor *base)
{
    auto *cursor = static_cast<TXmlTableCursor *>(base);
    ++cursor->Index;
    ++cursor->Offset;
    cursor->Settle();
    return SQLITE_OK;
}

int XtEof(sqlite3_vtab_cursor *base)
{
    const auto *cursor = static_cast<TXmlTableCursor *>(base);
    return cursor->Segment >= cursor->Segments.size() ? 1 : 0;
}

int XtColumn(sqlite3_vtab_cursor *base, sqlite3_context *c, int column)
{
    auto *cursor = static_cast<TXmlTableCursor *>(base);
    if (column == xcOrd) {
        sqlite3_result_int64(c, cursor->Index + 1);
        return SQLITE_OK;
    }
    xmlNode *node = cursor->Node();
    if (node == nullptr) {
        // an atomic item: COLUMN_VALUE, and a column of PATH '.', are its value
        const int index = column - xcFirst;
        const bool self = column == xcNode || (index >= 0 && index < int(cursor->Direct.size()) &&
                                               cursor->Direct[size_t(index)] == TXmlTableCursor::dnSelf);
        const QByteArray atomic = cursor->Atomic();
        if (self && !atomic.isEmpty()) {
            ResultUtf8(c, atomic);
        }
        return SQLITE_OK;
    }
    if (column == xcNode) {
        ResultUtf8(c, NodeMarkup(node->doc, node));
        return SQLITE_OK;
    }
    const int index = column - xcFirst;
    if (index < 0 || index >= int(cursor->Paths.size())) {
        return SQLITE_OK;
    }
    const bool asXml = cursor->AsXml[size_t(index)];
    const TXmlTableCursor::TDirect direct = cursor->Direct[size_t(index)];
    if (direct != TXmlTableCursor::dnNone) {
        const QByteArray &name = cursor->DirectName[size_t(index)];
        const xmlChar *wanted = reinterpret_cast<const xmlChar *>(name.constData());
        QByteArray value;
        if (direct == TXmlTableCursor::dnSelf) {
            value = asXml ? NodeMarkup(node->doc, node) : NodeText(node);
        } else if (direct == TXmlTableCursor::dnAttribute) {
            if (node->type == XML_ELEMENT_NODE) {
                for (xmlAttr *a = node->properties; a != nullptr; a = a->next) {
                    if (a->ns == nullptr && xmlStrEqual(a->name, wanted)) {
                        value = NodeText(reinterpret_cast<xmlNode *>(a));
                        break;
                    }
                }
            }
        } else {
            int found = 0;
            for (xmlNode *child = node->children; child != nullptr; child = child->next) {
                if (child->type != XML_ELEMENT_NODE || child->ns != nullptr || !xmlStrEqual(child->name, wanted)) {
                    continue;
                }
                if (++found > 1 && !asXml) {
                    sqlite3_result_error(
                        c, "ORA-19279: XPTY0004 - XQuery dynamic type mismatch: expected singleton sequence - got multi-item sequence", -1);
                    return SQLITE_ERROR;
                }
                value += asXml ? NodeMarkup(child->doc, child) : NodeText(child);
            }
        }
        if (!value.isEmpty()) {
            ResultUtf8(c, value);
        }
        return SQLITE_OK;
    }
    xmlXPathContext *context = cursor->Context.get();
    context->node = node;
    TXPathResult r(xmlXPathCompiledEval(cursor->Paths[size_t(index)].get(), context));
    if (!r) {
        sqlite3_result_error(c, "ORA-19114: XPST0003 - error during parsing the XQuery expression", -1);
        return SQLITE_ERROR;
    }
    QByteArray value;
    if (asXml) {
        value = Markup(r.get());
    } else if (r->type == XPATH_NODESET) {
        const int n = NodeCount(r.get());
        if (n > 1) {
            sqlite3_result_error(
                c, "ORA-19279: XPTY0004 - XQuery dynamic type mismatch: expected singleton sequence - got multi-item sequence", -1);
            return SQLITE_ERROR;
        }
        value = n == 1 ? NodeText(r->nodesetval->nodeTab[0]) : QByteArray();
    } else {
        value = ResultText(r.get());
    }
    if (!value.isEmpty()) {
        ResultUtf8(c, value);
    }
    return SQLITE_OK;
}

int XtRowid(sqlite3_vtab_cursor *base, sqlite3_int64 *rowid)
{
    *rowid = static_cast<TXmlTableCursor *>(base)->Index + 1;
    return SQLITE_OK;
}

sqlite3_module MakeXmlTableModule()
{
    sqlite3_module m{};
    m.iVersion = 0;
    m.xConnect = XtConnect;
    m.xBestIndex = XtBestIndex;
    m.xDisconnect = XtDisconnect;
    m.xOpen = XtOpen;
    m.xClose = XtClose;
    m.xFilter = XtFilter;
    m.xNext = XtNext;
    m.xEof = XtEof;
    m.xColumn = XtColumn;
    m.xRowid = XtRowid;
    return m;
}

const TFnDef kXmlQueryFunctions[] = {
    {"ora_xml_query", -1, true, Guarded<XmlQuery>},
    {"ora_xml_exists", -1, true, Guarded<XmlExists>},
};

}  // namespace

bool RegisterXmlQueryFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    if (!RegisterTable(db, context, kXmlQueryFunctions, int(std::size(kXmlQueryFunctions)), error)) {
        return false;
    }
    static const sqlite3_module module = MakeXmlTableModule();
    if (sqlite3_create_module_v2(db, "ora_xmltable", &module, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

}  // namespace engine::fn
