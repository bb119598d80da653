/*
 * Re-cases and lays out SQL and PL/SQL text, and can also merge it into a compact form or strip
 * its comments. SetSQL stores the text and starts the shared tokenizer; FormatSQL, MergeSQL and
 * StripCommentSQL each use up that text and leave their output in Return, so a new SetSQL has to
 * come before each of them. FormatSQL turns the tokens into nodes, links and reclassifies them,
 * sets letter case, runs the layout and joins Prefix, Token and Postfix of the nodes. The output
 * is then compared with the input word by word, and the input is returned if they differ or an
 * exception was thrown. Node tokens may point into the source text kept by their list, so nodes
 * and list must live and die together.
 */
#include "language/FormatSQLMgr.h"

#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "language/SQLFormatLoader.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace
{

// Fresh memory costs more by the page than by the byte: the large buffers of a run ask for huge
// pages for the part of them that covers whole huge pages. Only advice; it changes no content.
void FormatSQLAdviseHugePages(const void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to a 2 MiB boundary, so that no page shared with
    // other data is touched. A buffer at 0x300000 of 0x500000 bytes gives 0x400000 to 0x800000,
    // two whole huge pages.
    const std::uintptr_t begin = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    // A small buffer may cover no whole huge page, and begin can then lie behind end; without this
    // test the unsigned difference would wrap to a huge length.
    if (end > begin) {
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Formatter model

namespace
{

bool FmtIsBlankKind(TTokenType kind)
{
    return kind == ttSpace || kind == ttNewLine;
}

// The test is a range over the enum, so the comment kinds must stay next to each other in
// TTokenType, with ttComment first and ttCommentL last.
bool FmtIsCommentKind(TTokenType kind)
{
    return kind >= ttComment && kind <= ttCommentL;
}

bool FmtIsKeywordKind(TTokenType kind)
{
    return kind == ttKeyword || kind == ttKeywordPLSQL;
}

bool FmtHasBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// Writes each UTF-16 unit as # and its decimal code, which makes blanks and line ends visible: a
// line feed and a space become #10#32.
QString FmtCodeText(const QString &s)
{
    QString result;
    result.reserve(s.size() * 4);
    for (QChar c : s) {
        result += u'#';
        result += QString::number(c.unicode());
    }
    return result;
}

// Compares with case, so the caller has to pass upper case.
bool FmtIsStructureWord(const QString &upper)
{
    return upper == u"CURSOR" || upper == u"FUNCTION" || upper == u"PACKAGE" ||
           upper == u"PACKAGE BODY" || upper == u"PROCEDURE" || upper == u"RECORD";
}

// In these states UpdateNodes lets the opening keyword head an alignment group, and also tries
// keywords and type names as possible names.
bool FmtIsHeaderSubState(TPLSQLStatementSubType s)
{
    return s == plsCursorHeader || s == plsFunctionHeader || s == plsObjectHeader ||
           s == plsProcedureHeader || s == plsRecordHeader;
}

// In these states the first node met heads an alignment group, and the variables behind it report
// their lengths to that node.
bool FmtIsDeclareSubState(TPLSQLStatementSubType s)
{
    return s == plsBlockDeclare || s == plsFunctionDeclare || s == plsInlineDeclare ||
           s == plsObjectBodyDeclare || s == plsPackageDeclare || s == plsPackageBodyDeclare ||
           s == plsProcedureDeclare || s == plsTriggerDeclare;
}

// The same few keywords and names come back all over a text: their upper and lower case are
// made once and shared. The key is a copy of its own, as a token may point into the text.
QString FmtSharedAsciiCase(const QString &s, bool upper)
{
    const char16_t from = upper ? u'a' : u'A';
    const char16_t to = upper ? u'z' : u'Z';
    // Looks for an ASCII letter that the conversion would change. Without one the string itself is
    // returned, which costs neither a lookup nor a new buffer.
    const bool changes = std::any_of(s.cbegin(), s.cend(), [from, to](QChar c) {
        return c.unicode() >= from && c.unicode() <= to;
    });
    if (!changes) {
        return s;
    }
    // Longer texts are converted each time, and a full cache takes no new words but still answers
    // for the ones it has. Both limits keep memory bounded when a text holds many different names.
    constexpr qsizetype longest = 32;
    constexpr qsizetype entries = 4096;
    if (s.size() > longest) {
        return ApplyCharCase(s, upper ? ccUpper : ccLower);
    }
    // One pair of tables per thread, so no lock is needed. Slot 1 holds upper case and slot 0
    // lower case, as the same word has a different result in each.
    thread_local std::array<QHash<QString, QString>, 2> cache;
    QHash<QString, QString> &known = cache[upper ? 1U : 0U];
    const auto it = known.constFind(s);
    if (it != known.constEnd()) {
        return *it;
    }
    QString result = ApplyCharCase(s, upper ? ccUpper : ccLower);
    if (known.size() < entries) {
        known.insert(QString(s.constData(), s.size()), result);
    }
    return result;
}

// ccNone and ccAsDeclared return the text unchanged. The declared spelling of a name is looked up
// in SetNodeCase, since this function knows no declarations.
QString FmtCaseText(const QString &s, TCharCase c)
{
    switch (c) {
    case ccInitCap:
        return InitCap(s);
    case ccLower:
        return FmtSharedAsciiCase(s, false);
    case ccUpper:
        return FmtSharedAsciiCase(s, true);
    case ccInitCapCap:
        return InitCapCap(s);
    case ccInitLowCap:
        return InitLowCap(s);
    case ccUpperInitLow:
        return UpperInitLow(s);
    case ccNone:
    case ccAsDeclared:
        break;
    }
    return s;
}

// Expects upper case, unlike FmtIsEndWordText, which ignores case.
bool FmtIsEndWord(const QString &upper)
{
    return upper == u"END" || upper == u"END IF" || upper == u"END LOOP";
}

bool FmtSameWord(const QString &token, const char *word)
{
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// END, END IF or END LOOP, letter case ignored.
bool FmtIsEndWordText(const QString &token)
{
    return FmtSameWord(token, "END") || FmtSameWord(token, "END IF") ||
           FmtSameWord(token, "END LOOP");
}

// The words of a text for the meaning check, read straight from the tokenizer without copying:
// literals, quoted names and comments exactly (loose comments by their words), everything else
// without ASCII letter case, multi-word keywords one word at a time.
class FmtMeaningReader
{
public:
    enum TWordClass { wcExact, wcComment, wcWord };
    struct TWord {
        // Points into the text being read, so a word must not be used after that text is gone.
        QStringView Text;
        TWordClass Class = wcWord;
    };

    // Reads a text through the tokenizer.
    explicit FmtMeaningReader(const QString &text) { FParser.StartParser(text); }
    // Reads the tokens a formatter run has already read from Source.
    FmtMeaningReader(const QString &source, const std::vector<TFormatSourceToken> &tokens)
        : FSource(&source), FTokens(&tokens)
    {
    }

    // False at the end of the text.
    bool Next(TWord &word)
    {
        // Words left over from a keyword token come first, and a new token is fetched when none
        // remain. A keyword only refills FKeyword and goes round again, so "ORDER   BY" as one
        // token and ORDER and BY as two tokens give the same two words.
        while (true) {
            if (NextKeywordWord(word)) {
                return true;
            }
            TTokenType kind = ttNull;
            QStringView text;
            if (FTokens != nullptr) {
                if (FIndex == FTokens->size()) {
                    return false;
                }
                const TFormatSourceToken &token = (*FTokens)[FIndex++];
                kind = token.Kind;
                text = QStringView(*FSource).mid(token.Start, token.Length);
            } else {
                kind = FParser.Next();
                if (kind == ttNull) {
                    return false;
                }
                const TParserEntry &entry = FParser.LastTokens()[kind];
                text = FParser.SourceView(entry.Start, entry.Length);
            }
            // Blanks are layout, which the formatter is free to change, so they do not count as a
            // difference.
            if (FmtIsBlankKind(kind)) {
                continue;
            }
            if (kind == ttString) {
                word = {text, wcExact};
                return true;
            }
            if (FmtIsCommentKind(kind)) {
                // Line ends at the tail of a comment belong to the layout as well and are cut off
                // before comparing.
                while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r')) {
                    text.chop(1);
                }
                word = {text, wcComment};
                return true;
            }
            if (kind != ttKeyword && kind != ttKeywordPLSQL) {
                word = {text, wcWord};
                return true;
            }
            // The next round of the loop splits this view into words.
            FKeyword = text;
        }
    }

    // Two words are compared without case, and two comments by their words if comments may be
    // reformatted. Any other pair, such as a literal against a word, has to match character by
    // character.
    static bool Same(const TWord &a, const TWord &b, bool looseComments)
    {
        if (a.Class == wcComment && b.Class == wcComment && looseComments) {
            return SameWords(a.Text, b.Text);
        }
        if (a.Class == wcWord && b.Class == wcWord) {
            return SameAscii(a.Text, b.Text);
        }
        return a.Text == b.Text;
    }

private:
    static bool IsSpace(QChar c) { return c.isSpace(); }

    bool NextKeywordWord(TWord &word)
    {
        // Leading white space is dropped before the test for empty, so a blank at the end of a
        // keyword does not produce an empty word.
        while (!FKeyword.isEmpty() && IsSpace(FKeyword.front())) {
            FKeyword = FKeyword.mid(1);
        }
        if (FKeyword.isEmpty()) {
            return false;
        }
        qsizetype end = 0;
        while (end < FKeyword.size() && !IsSpace(FKeyword[end])) {
            ++end;
        }
        word = {FKeyword.left(end), wcWord};
        FKeyword = FKeyword.mid(end);
        return true;
    }

    static bool SameAscii(QStringView a, QStringView b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a[i].unicode();
            char16_t y = b[i].unicode();
            // ASCII lower case lies 32 above upper case, so a (97) becomes A (65). Other
            // characters are compared as they are, so a changed accented letter counts as a
            // difference.
            x = x >= u'a' && x <= u'z' ? char16_t(x - 32) : x;
            y = y >= u'a' && y <= u'z' ? char16_t(y - 32) : y;
            if (x != y) {
                return false;
            }
        }
        return true;
    }

    // The same words in the same order, however they are spaced.
    static bool SameWords(QStringView a, QStringView b)
    {
        qsizetype i = 0;
        qsizetype j = 0;
        while (true) {
            while (i < a.size() && IsSpace(a[i])) {
                ++i;
            }
            while (j < b.size() && IsSpace(b[j])) {
                ++j;
            }
            // Once one side has run out, the other must have run out too; leftover words are a
            // difference.
            if (i == a.size() || j == b.size()) {
                return i == a.size() && j == b.size();
            }
            while (i < a.size() && j < b.size() && !IsSpace(a[i]) && !IsSpace(b[j])) {
                if (a[i] != b[j]) {
                    return false;
                }
                ++i;
                ++j;
            }
            // Both words must end at the same point. For "ab" against "a b" the loop above stops
            // after the a, where the second text has a blank and the first does not, so the result
            // is false.
            const bool endA = i == a.size() || IsSpace(a[i]);
            const bool endB = j == b.size() || IsSpace(b[j]);
            if (endA != endB) {
                return false;
            }
        }
    }

    // Used only when the reader was given no saved tokens.
    TSQLContextParser FParser;
    const QString *FSource = nullptr;                       // not owned
    const std::vector<TFormatSourceToken> *FTokens = nullptr; // not owned
    // Position of the next saved token in FTokens.
    std::size_t FIndex = 0;
    QStringView FKeyword; // the words of a keyword token not read yet
};

// Blank runs and line breaks repeat all over a text: the common ones share one string.
QString FmtBlankToken(QStringView text)
{
    // Built once and shared by later calls, so a repeated line break costs no allocation.
    static const std::array<QString, 4> breaks = {QStringLiteral("\n"), QStringLiteral("\r\n"),
                                                  QStringLiteral("\r"), QStringLiteral("\t")};
    for (const QString &b : breaks) {
        if (text == b) {
            return b;
        }
    }
    constexpr int cached = 128;
    // Holds the runs of 0 to 127 spaces, each at the index of its length. Longer runs and runs
    // mixed with tabs are copied from the text.
    static const std::vector<QString> blanks = [] {
        std::vector<QString> list;
        for (int i = 0; i < cached; ++i) {
            list.push_back(QString(i, u' '));
        }
        return list;
    }();
    if (text.size() < cached &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) {
        return blanks[std::size_t(text.size())];
    }
    return text.toString();
}

// Two of these characters side by side would be read as part of one name or number.
bool FmtIsGlueChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Two of these characters side by side could form another token: two minus signs start a line
// comment, and a slash with a star starts a block comment.
bool FmtIsOperatorChar(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'/':
    case u'*':
    case u'<':
    case u'>':
    case u'=':
    case u'!':
    case u':':
    case u'|':
    case u'+':
    case u'^':
    case u'~':
        return true;
    default:
        return false;
    }
}

// The upper case of a name for the name lists. Names are ASCII but for labels, so the upper
// case is written into a buffer kept from name to name instead of a new string each.
const QString &FmtUpperName(const QString &name, QString &buffer)
{
    // The result refers either to the name itself or to the buffer. It is valid until one of them
    // changes, and the next call with the same buffer overwrites it.
    const qsizetype n = name.size();
    const QChar *s = name.constData();
    bool changes = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c > 127) {
            // Upper case outside ASCII can change the length, as with ß, which becomes SS, so the
            // character by character copy below would not do.
            buffer = name.toUpper();
            return buffer;
        }
        changes = changes || (c >= u'a' && c <= u'z');
    }
    // A name without lower case letters is its own upper case, and nothing is written.
    if (!changes) {
        return name;
    }
    buffer.resize(n);
    QChar *d = buffer.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        d[i] = QChar(char16_t(c >= u'a' && c <= u'z' ? c - 32 : c));
    }
    return buffer;
}

// Text the user is still typing (an open literal, comment or parenthesis) or that is no SQL at
// all is not laid out.
bool FmtLooksComplete(const TFormatList &list)
{
    // FormatText calls this before UpdateNodes splits ttComment into its finer kinds, so the test
    // for ttComment below still meets the block comments. A false result makes FormatText throw,
    // and the input is handed back.
    int depth = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TFormatNode *node = list.Node(i);
        const QString &t = node->Token;
        switch (node->TokenType) {
        case ttUnknown:
            return false;
        case ttLParen:
            ++depth;
            break;
        case ttRParen:
            // A closing parenthesis before its opening one is refused at once; the sum at the end
            // would not notice ")(".
            if (--depth < 0) {
                return false;
            }
            break;
        case ttString:
            // A lone quote is both the first and the last character of its token, so the length
            // has to be tested as well.
            if (t.size() < 2 || (t.back() != u'\'' && t.back() != u'"')) {
                return false;
            }
            // The test above accepts either quote at the end; a quoted name must close with the
            // double quote it opened with.
            if (t.front() == u'"' && t.back() != u'"') {
                return false;
            }
            break;
        case ttComment:
            if (t.startsWith(QLatin1String("/*")) &&
                (t.size() < 4 || !t.endsWith(QLatin1String("*/")))) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return depth == 0;
}

// Expects upper case. The short forms are listed one by one and nothing is matched by prefix: DESC
// and DESCRIBE are found, DESCR is not.
bool FmtIsClientCommand(const QString &upper)
{
    static const QSet<QString> commands = [] {
        QSet<QString> set;
        for (const char *w :
             {"ACC",   "ACCEPT", "BRE",   "BREAK",    "BTI",  "BTITLE",     "CL",    "CLEAR",
              "COL",   "COLUMN", "COMP",  "COMPUTE",  "CONN", "CONNECT",    "DEF",   "DEFINE",
              "DESC",  "DESCRIBE", "DISC", "DISCONNECT", "EXEC", "EXECUTE", "HO",    "HOST",
              "PAU",   "PAUSE",  "PRI",   "PRINT",    "SET",  "SHO",        "SHOW",  "SPO",
              "SPOOL", "STA",    "START", "TTI",      "TTITLE", "UNDEF",    "UNDEFINE", "VAR",
              "VARIABLE", "WHENEVER"}) {
            set.insert(QString::fromLatin1(w));
        }
        return set;
    }();
    return commands.contains(upper);
}

} // namespace

// True when none of the five SQL statement states is active. WriteResult breaks overlong lines
// only at such nodes.
bool TFormatNode::PLSQLNode() const
{
    return DeleteState == dlNone && InsertState == inNone && MergeState == mgNone &&
           SelectState == slNone && UpdateState == upNone;
}

// Goes back along the links to the nearest parenthesis: an opening one gives true, a closing one
// or the start of the list gives false. The links must be set, so this works only after
// UpdateNodes.
bool TFormatNode::InParenthesis() const
{
    for (const TFormatNode *n = PrevNode; n != nullptr; n = n->PrevNode) {
        if (n->TokenType == ttLParen) {
            return true;
        }
        if (n->TokenType == ttRParen) {
            return false;
        }
    }
    return false;
}

// The statement states are asked in turn, and the first one that stands in a list of columns,
// values or tables decides.
bool TFormatNode::InSQLFieldList() const
{
    switch (SelectState) {
    case slFieldList:
    case slFromList:
    case slJoinClause:
    case slGroupBy:
    case slOrderBy:
    case slUpdateClause:
        return true;
    default:
        break;
    }
    if (InsertState == inColumnList || InsertState == inInsertValues) {
        return true;
    }
    switch (MergeState) {
    case mgInsertColumnList:
    case mgInsertValuesClause:
    case mgOnClause:
    case mgSetClause:
    case mgUsingClause:
        return true;
    default:
        break;
    }
    return UpdateState == upFieldList || UpdateState == upReturning ||
           UpdateState == upReturnList;
}

QString TFormatNode::PrefixAsText() const
{
    return FmtCodeText(Prefix);
}

QString TFormatNode::PostfixAsText() const
{
    return FmtCodeText(Postfix);
}

// Compares the role of two nodes and not their full text: element type, token kind and the kinds
// of both neighbours must agree, while the wording counts for keywords only. Two different column
// names in the same surroundings are equal. An absent neighbour counts as ttNull.
bool TFormatNode::EqualNode(const TFormatNode &Other) const
{
    if (SQLElementType != Other.SQLElementType || TokenType != Other.TokenType) {
        return false;
    }
    if (FmtIsKeywordKind(TokenType) && Token.compare(Other.Token, Qt::CaseInsensitive) != 0) {
        return false;
    }
    const auto kindOf = [](const TFormatNode *n) { return n ? n->TokenType : ttNull; };
    return kindOf(PrevNode) == kindOf(Other.PrevNode) && kindOf(NextNode) == kindOf(Other.NextNode);
}

// The first spelling wins: after Emp, adding EMP changes nothing. FIndex maps the upper case of a
// name to its place in FNames, which still holds it as it was written.
void TFormatList::TNameList::Add(const QString &Name)
{
    const QString key = Name.toUpper();
    if (!FIndex.contains(key)) {
        FIndex.insert(key, int(FNames.size()));
        FNames << Name;
    }
}

bool TFormatList::TNameList::Find(const QString &Name, QString &Declared) const
{
    // The test for an empty list comes first to spare the upper case copy.
    return !FNames.isEmpty() && FindUpper(Name.toUpper(), Declared);
}

// The key must already be in upper case. Declared is left untouched when the name is not found.
bool TFormatList::TNameList::FindUpper(const QString &Upper, QString &Declared) const
{
    const auto it = FIndex.constFind(Upper);
    if (it == FIndex.constEnd()) {
        return false;
    }
    Declared = FNames[*it];
    return true;
}

void TFormatList::TNameList::Clear()
{
    FNames.clear();
    FIndex.clear();
}

// Takes the nodes out of the list and numbers the rest anew. Their storage stays in its block
// until the list is cleared or destroyed, so pointers to them do not dangle yet.
void TFormatList::RemoveNodes(const std::vector<TFormatNode *> &Nodes)
{
    if (Nodes.empty()) {
        return;
    }
    // the caller has relinked the neighbours; one pass keeps long texts linear
    QSet<const TFormatNode *> gone(Nodes.begin(), Nodes.end());
    std::vector<TFormatNode *> kept;
    // Relies on Nodes holding distinct members of this list; with more entries than the list has,
    // the unsigned difference would wrap.
    kept.reserve(FNodes.size() - Nodes.size());
    for (TFormatNode *node : FNodes) {
        if (!gone.contains(node)) {
            // Index has to equal the position in FNodes, since RemoveNode and UpdateNodes use it
            // to find a node's place.
            node->Index = int(kept.size());
            kept.push_back(node);
        }
    }
    FNodes = std::move(kept);
}

// Nodes are built in blocks that do not move when the list grows, so PrevNode, NextNode and other
// node pointers stay valid. FNodes holds just the order.
TFormatNode *TFormatList::AddNew()
{
    if (FBlocks.empty() || FBlocks.back().Used == FBlocks.back().Capacity) {
        constexpr std::size_t hugePage = std::size_t(2) << 20;
        TNodeBlock block;
        // The first block holds 256 nodes and each further one twice as many as the last, up to
        // 65536, so a short text stays cheap and a long one needs few allocations.
        block.Capacity = FBlocks.empty() ? 256 : std::min(FBlocks.back().Capacity * 2, 1 << 16);
        std::size_t bytes = sizeof(TFormatNode) * std::size_t(block.Capacity);
        if (bytes >= hugePage) {
            // aligned_alloc wants a size that is a multiple of the alignment, and the room won by
            // rounding is used for more nodes. Were a node 400 bytes, 8192 nodes would take
            // 3276800 bytes, which become 4194304 and hold 10485 nodes.
            bytes = (bytes + hugePage - 1) / hugePage * hugePage;
            block.Capacity = int(bytes / sizeof(TFormatNode));
            void *memory = std::aligned_alloc(hugePage, bytes);
            if (memory == nullptr) {
                throw std::bad_alloc();
            }
#ifdef MADV_HUGEPAGE
            madvise(memory, bytes, MADV_HUGEPAGE);
#endif
            block.Nodes = static_cast<TFormatNode *>(memory);
            // FreeBlock needs this to release the memory with the function that matches its
            // allocation.
            block.Aligned = true;
        } else {
            block.Nodes = static_cast<TFormatNode *>(::operator new(bytes));
        }
        FBlocks.push_back(block);
    }
    TNodeBlock &block = FBlocks.back();
    // The block is raw memory, so the node is constructed in place. Used is raised afterwards, so
    // a constructor that throws leaves no half built node to be destroyed.
    TFormatNode *node = new (&block.Nodes[block.Used]) TFormatNode();
    ++block.Used;
    node->Index = int(FNodes.size());
    FNodes.push_back(node);
    return node;
}

void TFormatList::FreeBlock(TNodeBlock &Block)
{
    // The memory was not allocated as an array of nodes, so the destructors have to be called by
    // hand, for the used part only.
    for (int i = 0; i < Block.Used; ++i) {
        Block.Nodes[i].~TFormatNode();
    }
    // Memory from aligned_alloc must go to free and memory from operator new to operator delete;
    // mixing them is undefined behaviour.
    if (Block.Aligned) {
        std::free(Block.Nodes);
    } else {
        ::operator delete(Block.Nodes);
    }
    Block = TNodeBlock();
}

TFormatList::~TFormatList()
{
    for (TNodeBlock &block : FBlocks) {
        FreeBlock(block);
    }
}

// Makes room for the node pointers only, the nodes themselves come from AddNew. A negative count
// is taken as 0.
void TFormatList::Reserve(int Count)
{
    FNodes.reserve(size_t(std::max(0, Count)));
    FormatSQLAdviseHugePages(FNodes.data(), FNodes.capacity() * sizeof(TFormatNode *));
}

// The content moves into a node owned by the list and the object passed in is destroyed, so
// callers must go on with the returned pointer.
TFormatNode *TFormatList::Add(std::unique_ptr<TFormatNode> Node)
{
    TFormatNode *node = AddNew();
    // The assignment overwrites every field, Index included, so the position given by AddNew is
    // saved and put back.
    const int index = node->Index;
    *node = std::move(*Node);
    node->Index = index;
    return node;
}

void TFormatList::Clear()
{
    // The nodes go before FSource, because their tokens may point into its characters.
    FNodes.clear();
    for (TNodeBlock &block : FBlocks) {
        FreeBlock(block);
    }
    FBlocks.clear();
    FSource.clear();
    Parameters.Clear();
    StructureIDs.Clear();
    UserTypes.Clear();
    Variables.Clear();
}

// Closes the gap in the links and in the numbering. Each call moves and renumbers all nodes behind
// the removed one, so many removals are better done by RemoveNodes, which does not touch the
// links.
void TFormatList::RemoveNode(TFormatNode *Node)
{
    if (Node->PrevNode != nullptr) {
        Node->PrevNode->NextNode = Node->NextNode;
    }
    if (Node->NextNode != nullptr) {
        Node->NextNode->PrevNode = Node->PrevNode;
    }
    const int index = Node->Index;
    FNodes.erase(FNodes.begin() + index);
    for (int i = index; i < int(FNodes.size()); ++i) {
        FNodes[size_t(i)]->Index = i;
    }
    *Node = TFormatNode(); // its storage goes with the list
}

// ---------------------------------------------------------------------------------------------
// Formatter manager

TFormatSQLManager::TFormatSQLManager()
    : FLoader(std::make_unique<TdtmSQLFormatLoader>(nullptr))
{
    // With no configuration at hand yet, the fields simply keep their initial values.
    NotifySettingsChanged();
}

TFormatSQLManager::~TFormatSQLManager() = default;

// Created on the first call and kept until the program ends. All callers share its settings, text
// and Return, so one run from SetSQL to reading Return must not be mixed with another.
TFormatSQLManager *FormatSQLManager()
{
    static TFormatSQLManager manager;
    return &manager;
}

void TFormatSQLManager::NotifySettingsChanged()
{
    // A caller that set the fields itself keeps them; otherwise the next SetSQL would overwrite
    // them with the configuration.
    if (UseOwnSettings) {
        return;
    }
    TFormatterConfig *config = nullptr;
    if (ConfigManager != nullptr && ConfigManager->StandardEditor() != nullptr) {
        config = ConfigManager->StandardEditor()->Formatter.get();
    }
    if (config == nullptr) {
        return; // the defaults the fields start with
    }
    Case_Exception = config->FormatSQLCharcaseException;
    Case_Key = config->FormatSQLCharcaseKeyWord;
    Case_Other = config->FormatSQLCharcaseOther;
    Case_ParamPLSQL = config->FormatSQLCharcaseParamPLSQL;
    Case_ParamSQL = config->FormatSQLCharcaseParamSQL;
    Case_Type = config->FormatSQLCharcaseType;
    Case_StructureID = config->FormatSQLCharcaseStructureID;
    Case_UserType = config->FormatSQLCharcaseUserType;
    Case_Variable = config->FormatSQLCharcaseVariable;
    Indent = config->FormatSQLIndent;
    AlignFieldList = config->FormatSQLAlignFieldList;
    // Reads AlignFieldList, so it has to follow the line that sets it. Without an aligned field
    // list, keywords are not aligned to the right, whatever the configuration says.
    RightAlignKeywords = config->FormatSQLRightAlignKeywords && AlignFieldList;
    BreakAfterSQL = config->FormatSQLBreakAfterSQL;
    BreakAfterWhere = config->FormatSQLBreakAfterWhere;
    BreakOrderGroupBy = config->FormatSQLBreakOrderGroupBy;
    FunctionReturnOnNewLine = config->FormatSQLFunctionReturnOnNewLine;
    IndentComment = config->FormatSQLIndentComment;
    IndentMethod = config->FormatSQLIndentMethod;
    IndentMethodInPackageBody = config->FormatSQLIndentMethodInPackageBody;
    IndentMethodInTypeBody = config->FormatSQLIndentMethodInTypeBody;
    MaxLineLen = config->FormatSQLMaxLineLen;
    OutLineDeclaration = config->FormatSQLOutLineDeclaration;
    OutLineFieldPLSQL = config->FormatSQLOutLineFieldPLSQL;
    OutLineParamPLSQL = config->FormatSQLOutLineParamPLSQL;
    PackageExtraLineSpace = config->FormatSQLPackageExtraLineSpace;
    PackageLineSpace = config->FormatSQLPackageLineSpace;
    PackageSpaceFirstMethod = config->FormatSQLPackageSpaceFirstMethod;
    PackageSpaceLastMethod = config->FormatSQLPackageSpaceLastMethod;
    PackageBodyExtraLineSpace = config->FormatSQLPackageBodyExtraLineSpace;
    PackageBodyLineSpace = config->FormatSQLPackageBodyLineSpace;
    TypeBodyExtraLineSpace = config->FormatSQLTypeBodyExtraLineSpace;
    ReformatComment = config->FormatSQLReformatComment;
    SpaceComma = config->FormatSQLSpaceComma;
    SpaceCommaSQL = config->FormatSQLSpaceCommaSQL;
    SpaceCommaPLSQLParamList = config->FormatSQLSpaceCommaPLSQLParamList;
    SpaceParenInner = config->FormatSQLSpaceParenInner;
    SpaceParenOuter = config->FormatSQLSpaceParenOuter;
    UnindentBooleanOperator = config->FormatSQLUnindentBooleanOperator;
}

// Prepares one run and drops the results of the last one. The settings are read anew for each
// text, so a changed configuration takes effect here without a notification.
void TFormatSQLManager::SetSQL(const QString &Text)
{
    // The text is kept as given: its own line ends survive in unformatted regions.
    FSQL = QStringList{Text};
    FHasSQL = true;
    NotifySettingsChanged();
    // The indent settings come from NotifySettingsChanged and must reach the parser before
    // StartParser, so that the text is read with them from its first token.
    QueryParser.SetIndentMethod(IndentMethod);
    QueryParser.SetIndentMethodInPackageBody(IndentMethodInPackageBody);
    QueryParser.SetIndentMethodInTypeBody(IndentMethodInTypeBody);
    QueryParser.StartParser(Text);
    Return.clear();
    FLastList.reset();
}

// Leaves either the formatted text or the unchanged input in Return, and lets no standard
// exception out. Without a preceding SetSQL the text is empty, and so is the result.
void TFormatSQLManager::FormatSQL()
{
    const QString text = FHasSQL ? FSQL.value(0) : QString();
    FSQL.clear();
    FHasSQL = false;
    QString result = text;
    try {
        const QString formatted = FormatText(text);
        // Whatever would change what the code does (text the rules cannot lay out, such as an
        // unfinished statement) is handed back as it was written.
        if (SameMeaning(text, formatted)) {
            result = formatted;
        }
    } catch (const std::exception &) {
        // Reached for text that FmtLooksComplete refused, and for failures such as lack of memory.
        result = text;
    }
    // Comes after SameMeaning, which still reads these tokens. Swapping with an empty vector gives
    // the memory back, where clear would keep it.
    std::vector<TFormatSourceToken>().swap(FSourceTokens);
    // These vectors hold pointers to nodes. After an exception the list with those nodes is
    // already destroyed, so they must not be kept.
    for (std::vector<TFormatNode *> &opens : FOpenParens) {
        std::vector<TFormatNode *>().swap(opens);
    }
    std::vector<TFormatNode *>().swap(FIntoNodes);
    Return = result;
}

// Copies the state the parser has right now, so it has to be called before the next token is read.
void TFormatSQLManager::FillNodeState(TFormatNode *Node, TTokenType KeywordKind, bool NoFormat)
{
    Node->KeywordType = KeywordKind;
    Node->DbaState = QueryParser.DbaState();
    Node->DeleteState = QueryParser.DeleteState();
    Node->ExceptState = QueryParser.ExceptState();
    Node->ExecuteState = QueryParser.ExecuteState();
    Node->FetchState = QueryParser.FetchState();
    Node->InsertState = QueryParser.InsertState();
    Node->MergeState = QueryParser.MergeState();
    Node->SelectState = QueryParser.SelectState();
    Node->UpdateState = QueryParser.UpdateState();
    Node->PLSQLState = QueryParser.PLSQLState();
    Node->PLSQLSubState = QueryParser.PLSQLSubState();
    Node->ScriptState = QueryParser.ScriptState();
    Node->SQLElementType = QueryParser.SQLStatementType();
    Node->SQLElementSubType = QueryParser.SQLStatementSubType();
    Node->LenAlign = QueryParser.LevelKeywordLen();
    // The nesting of blocks and that of SQL are added up: level 1 with SQL level 2 gives 3.
    // LevelSQL is also kept by itself.
    Node->Level = QueryParser.Level() + QueryParser.LevelSQL();
    Node->LevelSQL = QueryParser.LevelSQL();
    Node->LevelComma = QueryParser.LevelComma();
    Node->LevelParen = QueryParser.LevelParen();
    Node->LevelStatement = QueryParser.LevelStatement();
    Node->NoFormat = NoFormat;
}

// Reads the token stream once to its end and makes a node for each token that is not blank,
// together with the parser state at that point. Along the way it saves the plain tokens for
// SameMeaning and decides which stretches are written as they were read.
void TFormatSQLManager::BuildNodes(TFormatList &List)
{
    // Blank runs and line breaks that the layout replaces get no node: they are remembered until
    // the next token, and only those written as read (in an unformatted region, around a command
    // of the script client) become nodes. A long text has about as many of them as tokens.
    struct TPendingBlank {
        int Start = 0;
        int Length = 0;
        // Start, length and kind are enough to make the node later, as the text itself stays in
        // the source. LineFeed asks for a plain "\n" in place of the line end as read.
        TTokenType Kind = ttNull;
        TSQLStatementType ElementType = sqlNone;
        bool LineFeed = false;
    };
    std::vector<TPendingBlank> pending;
    pending.reserve(16);
    // Keeps the last keyword type the parser reported, so the tokens behind a keyword carry it as
    // well.
    TTokenType keywordKind = ttNull;
    bool noFormat = false;
    // the blank run since the last token: whether it has any text and any line break
    bool runBlank = false;
    bool runBreak = false;
    // Commands of the script client end with their line: laid out like SQL they would swallow
    // the next line or lose their own, so they are written as they stand, with the line break
    // before and after them.
    bool lineStart = true;
    bool commandLine = false;
    // Together with significantKind this remembers the last token that tells whether a new
    // statement may begin. Without it a column called START at the beginning of a line inside a
    // query could pass for a command.
    bool haveSignificant = false;
    TTokenType significantKind = ttNull;
    const QString &source = QueryParser.Source();
    List.KeepSource(source);
    FSourceTokens.clear();
    // One token for two characters is an estimate; the vector grows if a text has more.
    FSourceTokens.reserve(std::size_t(source.size() / 2 + 1));
    FormatSQLAdviseHugePages(FSourceTokens.data(),
                             FSourceTokens.capacity() * sizeof(TFormatSourceToken));
    QString token;
    const auto addBlank = [&](int start, int length, TTokenType kind, bool lineFeed,
                              TSQLStatementType elementType) {
        TFormatNode *node = List.AddNew();
        node->Token =
            lineFeed ? QStringLiteral("\n") : FmtBlankToken(QueryParser.SourceView(start, length));
        node->TokenType = kind;
        FillNodeState(node, keywordKind, true);
        // A remembered blank gets its node only when a later token has been read. The element type
        // noted with the blank replaces the one FillNodeState has just taken from the parser.
        node->SQLElementType = elementType;
        return node;
    };
    TTokenType lastKind = ttNull;
    for (TTokenType kind = QueryParser.Next(); kind != ttNull; kind = QueryParser.Next()) {
        lastKind = kind;
        const TParserEntry &entry = QueryParser.LastTokens()[kind];
        if (QueryParser.KeywordType() != ttNull) {
            keywordKind = QueryParser.KeywordType();
        }
        if (FmtIsBlankKind(kind)) {
            token = FmtBlankToken(QueryParser.SourceView(entry.Start, entry.Length));
            runBlank = true;
            if (kind == ttNewLine) {
                runBreak = true;
                lineStart = true;
            }
            // The line end closes the command and is written as "\n", whichever form it had. Other
            // blanks on a command line or in an unformatted region are kept as read, and the rest
            // waits in pending.
            if (commandLine && kind == ttNewLine) {
                addBlank(entry.Start, entry.Length, kind, true, QueryParser.SQLStatementType());
                commandLine = false;
            } else if (commandLine || noFormat) {
                addBlank(entry.Start, entry.Length, kind, false, QueryParser.SQLStatementType());
            } else {
                pending.push_back(
                    {entry.Start, entry.Length, kind, QueryParser.SQLStatementType(), false});
            }
            continue;
        }
        FSourceTokens.push_back({entry.Start, entry.Length, kind});
        // The token shares the text's characters (the list keeps the text alive); a keyword
        // read together with the name behind it can carry the blank after it.
        int length = entry.Length;
        const QChar *chars = source.constData() + entry.Start;
        const bool keyword = FmtIsKeywordKind(kind);
        if (kind == ttKeyword && QStringView(chars, length).contains(QLatin1String("  "))) {
            token = QueryParser.TokenText(kind);
        } else {
            // In an unformatted region the keyword keeps its trailing blank, since nothing else
            // would write it there.
            if (keyword && !noFormat) {
                while (length > 0 && (chars[length - 1] == u' ' || chars[length - 1] == u'\t')) {
                    --length;
                }
            }
            token = length > 0 ? QString::fromRawData(chars, length) : QString();
        }
        const bool isComment = FmtIsCommentKind(kind);
        bool markLast = false;
        if (isComment && token.compare(QLatin1String("/*F-*/"), Qt::CaseInsensitive) == 0) {
            // Set before the node is made, so the mark itself already belongs to the unformatted
            // region.
            noFormat = true;
            markLast = true;
        }
        if (keyword && !noFormat) {
            // Needed for a text that came from TokenText; one pointing into the source has been
            // shortened above.
            while (token.endsWith(u' ') || token.endsWith(u'\t')) {
                token.chop(1);
            }
        }
        const int level = QueryParser.Level() + QueryParser.LevelSQL();
        // A command can stand only where a statement may begin: at the start of the text, or after
        // a semicolon, a slash or a comment.
        const bool statementStart = !haveSignificant || significantKind == ttSemiColon ||
                                    significantKind == ttSlash || FmtIsCommentKind(significantKind);
        // a script call (@file, @@file) is a command of its own line as well
        const bool command =
            lineStart && statementStart && level == 0 && QueryParser.PLSQLState() == plNone &&
            (token.startsWith(u'@') ||
             ((keyword || kind == ttIdentifier) && FmtIsClientCommand(token.toUpper())));
        if (command) {
            // the blanks before it stay as they are, the line breaks right before it as LF
            bool lineFeeds = true;
            // Goes from the command backwards and stops marking at the first blank that is no line
            // break. For line break, space, line break, line break, just the last two are marked.
            for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
                lineFeeds = lineFeeds && it->Kind == ttNewLine;
                it->LineFeed = lineFeeds;
            }
            for (const TPendingBlank &blank : pending) {
                addBlank(blank.Start, blank.Length, blank.Kind, blank.LineFeed, blank.ElementType);
            }
            // With nothing but line breaks in between, the run may go on in nodes already in the
            // list, such as the end of the previous command line. Those get the same "\n"; the
            // start index skips the nodes just added.
            if (lineFeeds) {
                for (int k = List.Count() - int(pending.size()) - 1;
                     k >= 0 && List.Node(k)->TokenType == ttNewLine; --k) {
                    List.Node(k)->Token = QStringLiteral("\n");
                }
            }
            commandLine = true;
        } else if (markLast) {
            // the blank run or line break just before the region is kept too
            if (!pending.empty()) {
                const TPendingBlank &blank = pending.back();
                addBlank(blank.Start, blank.Length, blank.Kind, false, blank.ElementType);
            } else if (List.Count() > 0) {
                // With no blank in between, the node right before the mark is written without
                // layout too, so nothing is inserted ahead of the mark.
                List.Node(List.Count() - 1)->NoFormat = true;
            }
        }
        // The blanks not written above are dropped here; runBlank and runBreak still tell the node
        // that they were there.
        pending.clear();
        TFormatNode *node = List.AddNew();
        node->Token = token;
        node->TokenType = kind;
        FillNodeState(node, keywordKind, noFormat || commandLine);
        node->BlankBefore = runBlank;
        node->BreakBefore = runBreak;
        runBlank = false;
        runBreak = false;
        if (command) {
            // the command counts as a finished statement for the next line
            haveSignificant = true;
            significantKind = ttSemiColon;
        } else if (commandLine) {
            // the rest of a command's line belongs to the command
        } else if (!isComment || !haveSignificant || significantKind != ttSemiColon) {
            // A comment behind a semicolon is left out, so the semicolon goes on marking a
            // finished statement for the line after the comment.
            haveSignificant = true;
            significantKind = kind;
        }
        lineStart = false;
        if (BreakOrderGroupBy && keyword &&
            (node->SelectState == slGroupBy || node->SelectState == slOrderBy)) {
            const QString upper = token.toUpper();
            // With this option the two words are laid out separately: "ORDER BY" has its blank at
            // 5, so the node keeps ORDER and a second one takes BY. UpdateNodes does the reverse
            // when the option is off.
            if (upper == u"ORDER BY" || upper == u"GROUP BY") {
                const int blank = int(token.indexOf(u' '));
                TFormatNode *second = List.AddNew();
                // Copying the node would also copy its Index, so the one given by AddNew is saved.
                // The pointer to the first node remains valid because AddNew moves no nodes.
                const int index = second->Index;
                *second = *node;
                second->Index = index;
                second->BlankBefore = false;
                second->BreakBefore = false;
                second->Token = token.mid(blank + 1);
                node->Token = token.left(blank);
            }
        }
        if (isComment && token.compare(QLatin1String("/*F+*/"), Qt::CaseInsensitive) == 0) {
            // Cleared after the node is made, so the closing mark is still written as read.
            noFormat = false;
        }
    }
    // the blanks behind the last token are written only inside an unformatted region, and those
    // have their nodes already
    TokenType = lastKind;
    Token = token;
    Token.detach(); // the text it points into goes with the list
}

// Runs the stages in a fixed order: nodes, completeness, links and kinds, case and layout, output.
// Throws for incomplete text, which FormatSQL answers with the unchanged input.
QString TFormatSQLManager::FormatText(const QString &Text)
{
    auto list = std::make_unique<TFormatList>();
    list->BreakOrderGroupBy = BreakOrderGroupBy;
    list->OutLineDeclaration = OutLineDeclaration;
    list->OutLineFieldPLSQL = OutLineFieldPLSQL;
    list->OutLineParamPLSQL = OutLineParamPLSQL;
    if (Text.isEmpty()) {
        FLastList = std::move(list);
        return QString();
    }
    list->Reserve(int(Text.size() / 2));
    BuildNodes(*list);
    if (!FmtLooksComplete(*list)) {
        throw std::runtime_error("incomplete text");
    }
    // Has to finish before the first SetNodeCase, because the whole text is searched for declared
    // names here and a use is matched against those lists.
    UpdateNodes(*list);
    FFirstNode = nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        TFormatNode *node = list->Node(i);
        if (!FmtIsBlankKind(node->TokenType)) {
            FFirstNode = node;
            break;
        }
    }
    for (int i = 0; i < list->Count(); ++i) {
        TFormatNode *node = list->Node(i);
        if (node->NoFormat || FmtIsBlankKind(node->TokenType)) {
            continue;
        }
        // The case is set first, so that the layout sees the final text of the node.
        SetNodeCase(*list, node);
        if (node->PLSQLState != plNone) {
            LayoutPLSQL(node);
        } else {
            LayoutSQL(node);
        }
    }
    QString result = WriteResult(*list);
    // The list outlives the run, so pointers into it such as FFirstNode stay valid; the list of
    // the previous run is released here.
    FLastList = std::move(list);
    return result;
}

// Later steps rest on earlier ones: the links come first, then the joining of split keywords, then
// alignment and name kinds, and comment kinds last. Blank nodes stay in the list but are left out
// of the links, so PrevNode and NextNode lead from token to token.
void TFormatSQLManager::UpdateNodes(TFormatList &List)
{
    // 1. links
    // (the blanks and line breaks between two nodes are known by BlankBefore and BreakBefore)
    TFormatNode *last = nullptr;
    for (int i = 0; i < List.Count(); ++i) {
        TFormatNode *node = List.Node(i);
        if (FmtIsBlankKind(node->TokenType)) {
            continue;
        }
        node->PrevNode = last;
        if (last != nullptr) {
            last->NextNode = node;
        }
        // What stands before %TYPE is a name even if it is spelled like a keyword, so it gets the
        // case rules of a name.
        if (node->Token.compare(QLatin1String("%TYPE"), Qt::CaseInsensitive) == 0 &&
            last != nullptr && FmtIsKeywordKind(last->TokenType)) {
            last->TokenType = ttIdentifier;
        }
        last = node;
    }
    // 2. ORDER BY / GROUP BY written as two words become one node
    if (!BreakOrderGroupBy) {
        std::vector<TFormatNode *> removed;
        for (int i = 0; i < List.Count(); ++i) {
            TFormatNode *node = List.Node(i);
            if (node->NoFormat || !FmtIsKeywordKind(node->TokenType)) {
                continue;
            }
            TFormatNode *by = node->NextNode;
            if ((FmtSameWord(node->Token, "ORDER") || FmtSameWord(node->Token, "GROUP")) &&
                by != nullptr && !by->NoFormat &&
                by->Token.compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) {
                node->Token += u' ' + by->Token;
                TFormatNode *after = by->NextNode;
                // the blanks between the two words go with the removed node
                for (int j = node->Index + 1; j <= by->Index; ++j) {
                    removed.push_back(List.Node(j));
                }
                node->NextNode = after;
                if (after != nullptr) {
                    after->PrevNode = node;
                }
                // Goes on behind BY. Index and position still agree, because the nodes are taken
                // out of the list only after the loop.
                i = by->Index;
            }
        }
        List.RemoveNodes(removed);
    }
    // 3-8
    std::array<TFormatNode *, 100> openParens{};
    // For each parenthesis level, the last name directly followed by an opening parenthesis. Like
    // openParens it has 100 slots, and deeper levels are skipped.
    std::array<TFormatNode *, 100> calledNames{};
    for (std::vector<TFormatNode *> &opens : FOpenParens) {
        opens.clear();
    }
    FIntoNodes.clear();
    // Heads the current alignment group: names of the group point to it through MethodNode, and it
    // collects their greatest length in MaxParamLength.
    TFormatNode *declNode = nullptr;
    for (int i = 0; i < List.Count(); ++i) {
        TFormatNode *node = List.Node(i);
        if (FmtIsBlankKind(node->TokenType)) {
            continue;
        }
        const int level = node->Level;
        const int lp = node->LevelParen;
        if (node->TokenType == ttLParen) {
            if (level >= 0 && level < 100) {
                openParens[size_t(level)] = node;
            }
            if (lp >= 0 && lp < int(FOpenParens.size())) {
                FOpenParens[size_t(lp)].push_back(node);
            }
        } else if (node->TokenType == ttRParen) {
            if (level >= 0 && level < 100 && openParens[size_t(level)] != nullptr) {
                // The comma level reached at the closing parenthesis is stored at the opening one,
                // where a layout going forward can read it before the content.
                openParens[size_t(level)]->MaxLevelComma = node->LevelComma;
            }
        } else if (node->TokenType == ttSemiColon) {
            if (lp >= 0 && lp < 100) {
                // A semicolon ends the statement, so a later => must not be tied to a call before
                // it.
                calledNames[size_t(lp)] = nullptr;
            }
        } else if (node->TokenType == ttIdentifier && node->NextNode != nullptr &&
                   node->NextNode->TokenType == ttLParen) {
            if (lp >= 0 && lp < 100) {
                calledNames[size_t(lp)] = node;
            }
        }
        if (FmtIsKeywordKind(node->TokenType) &&
            node->Token.compare(QLatin1String("INTO"), Qt::CaseInsensitive) == 0) {
            FIntoNodes.push_back(node);
        }
        // 4. named notation
        if (node->TokenType == ttCompare && node->Token == u"=>" && level > 0 && lp - 1 >= 0 &&
            lp - 1 < 100 && calledNames[size_t(lp - 1)] != nullptr) {
            // In f(a => 1, bcd => 2), with f at parenthesis level 0, both arrows are at level 1
            // and find f in slot 0. Names and arrows point to f, whose MaxParamLength ends at 3.
            TFormatNode *called = calledNames[size_t(lp - 1)];
            node->MethodCallNode = called;
            TFormatNode *name = node->PrevNode;
            if (name != nullptr && name->TokenType == ttIdentifier) {
                name->MethodCallNode = called;
                called->MaxParamLength = std::max(called->MaxParamLength, int(name->Token.size()));
                // Looks for the comma that separates this argument from the one before it and ties
                // it to the call as well. The opening parenthesis of the call ends the search for
                // the first argument.
                for (TFormatNode *n = name->PrevNode; n != nullptr && n != called;
                     n = n->PrevNode) {
                    if (n->TokenType == ttComma) {
                        if (n->LevelParen == called->LevelParen + 1) {
                            n->MethodCallNode = called;
                        }
                        break;
                    }
                    if (n->TokenType == ttLParen && n->LevelParen <= called->LevelParen + 1) {
                        break;
                    }
                }
            }
        }
        // 5. declaration alignment
        const TPLSQLStatementSubType sub = node->PLSQLSubState;
        const bool keyword = FmtIsKeywordKind(node->TokenType);
        const auto is = [keyword, node](const char *word) {
            return keyword && FmtSameWord(node->Token, word);
        };
        if ((is("AS") || is("IS")) &&
            (sub == plsFunctionDeclare || sub == plsProcedureDeclare)) {
            // The parameters end here. As this node is itself in a declare state, the test below
            // makes it the head of a new group for the local declarations, which thus do not share
            // a width with the parameters.
            declNode = nullptr;
        }
        if (FmtIsDeclareSubState(sub)) {
            if (declNode == nullptr && OutLineDeclaration) {
                declNode = node;
            } else if (!OutLineDeclaration) {
                declNode = nullptr;
            }
        } else if (FmtIsHeaderSubState(sub)) {
            if ((OutLineFieldPLSQL && (is("OBJECT") || is("RECORD"))) ||
                (OutLineParamPLSQL && (is("CURSOR") || is("FUNCTION") || is("PROCEDURE")))) {
                // In a header only these keywords start a group; other nodes leave the current
                // head in place, so all parameters behind it are measured together.
                declNode = node;
            }
        } else {
            declNode = nullptr;
        }
        // 6. identifier kinds
        if (node->TokenType == ttIdentifier || node->TokenType == ttParamSQL ||
            (FmtIsHeaderSubState(sub) &&
             (FmtIsKeywordKind(node->TokenType) || node->TokenType == ttType))) {
            // In a header a parameter may be named like a keyword or a type, so such tokens are
            // tried too. Those in no name position keep their kind.
            SetIdentifierType(List, node);
        }
        const int length = int(node->Token.size());
        // Uses the kind SetIdentifierType may just have set. The names go into the lists
        // SetNodeCase searches, and p_id and p_name under one PROCEDURE leave a MaxParamLength of
        // 6.
        switch (node->TokenType) {
        case ttParamPLSQL:
            List.Parameters.Add(node->Token);
            if (FmtIsHeaderSubState(sub) && declNode != nullptr) {
                node->MethodNode = declNode;
                declNode->MaxParamLength = std::max(declNode->MaxParamLength, length);
            }
            break;
        case ttStructureID:
            List.StructureIDs.Add(node->Token);
            break;
        case ttUserType:
            List.UserTypes.Add(node->Token);
            break;
        case ttVariable:
            List.Variables.Add(node->Token);
            if ((sub == plsObjectHeader || FmtIsDeclareSubState(sub)) && declNode != nullptr) {
                node->MethodNode = declNode;
                declNode->MaxParamLength = std::max(declNode->MaxParamLength, length);
            }
            break;
        default:
            break;
        }
    }
    // 7 after every link is final
    for (int i = 0; i < List.Count(); ++i) {
        TFormatNode *node = List.Node(i);
        if (node->TokenType == ttComment) {
            SetCommentType(node);
        }
    }
}

// Decides by the parser state and the nearest neighbours that are not comments, so a comment
// between a keyword and its name does not matter. If no rule fits, the kind stays as it is.
void TFormatSQLManager::SetIdentifierType(TFormatList &, TFormatNode *Node)
{
    TFormatNode *before = Node->PrevNode;
    while (before != nullptr && FmtIsCommentKind(before->TokenType)) {
        before = before->PrevNode;
    }
    TFormatNode *after = Node->NextNode;
    while (after != nullptr && FmtIsCommentKind(after->TokenType)) {
        after = after->NextNode;
    }
    const TPLSQLStatementSubType sub = Node->PLSQLSubState;
    const auto isKeyword = [](const TFormatNode *n, const char16_t *word) {
        return n != nullptr && FmtIsKeywordKind(n->TokenType) &&
               n->Token.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    };
    if (sub == plsCursorHeader || sub == plsFunctionHeader || sub == plsProcedureHeader ||
        sub == plsRecordHeader) {
        // In "PROCEDURE p(a NUMBER, b NUMBER)" a follows the parenthesis and b the comma, so both
        // are parameters, while p follows a structure word and is left to the next test.
        if (before != nullptr && (before->TokenType == ttComma || before->TokenType == ttLParen)) {
            Node->TokenType = ttParamPLSQL;
        } else if (before != nullptr && FmtIsKeywordKind(before->TokenType) &&
                   (Node->PLSQLState == plPackage || Node->PLSQLState == plType ||
                    Node->PLSQLState == plObject) &&
                   FmtIsStructureWord(before->Token.toUpper())) {
            Node->TokenType = ttStructureID;
        }
    } else if (sub == plsTypeHeader) {
        if (isKeyword(before, u"TYPE") || isKeyword(before, u"SUBTYPE")) {
            Node->TokenType = ttUserType;
        }
    } else if (Node->PLSQLState == plDeclare || FmtIsDeclareSubState(sub) ||
               sub == plsObjectHeader) {
        // A name that begins a declaration follows a separator or one of the opening keywords. One
        // level of parentheses is allowed, for names listed inside one pair; deeper ones are not
        // taken as declarations.
        if (Node->TokenType == ttIdentifier && Node->LevelParen < 2 && before != nullptr &&
            (before->TokenType == ttComma || before->TokenType == ttLParen ||
             before->TokenType == ttSemiColon || isKeyword(before, u"AS") ||
             isKeyword(before, u"DECLARE") || isKeyword(before, u"IS"))) {
            Node->TokenType = ttVariable;
        }
    } else if (sub == plsBlockBody || sub == plsFunctionBody || sub == plsProcedureBody ||
               sub == plsTriggerBody) {
        // The name between FOR and IN is declared by the loop itself and appears in no declaration
        // part.
        if (Node->TokenType == ttIdentifier && isKeyword(before, u"FOR") &&
            isKeyword(after, u"IN")) {
            Node->TokenType = ttVariable;
        }
    }
}

// Tells four positions apart by the line breaks on either side: alone on its line (L), first with
// code behind it (BOL), last behind code (EOL) and between code (INL). A comment that opens the
// text counts as alone.
void TFormatSQLManager::SetCommentType(TFormatNode *Node)
{
    if (Node->PrevNode == nullptr) {
        Node->TokenType = ttCommentL;
        return;
    }
    const bool breakBefore = Node->BreakBefore;
    // A line comment holds no line end of its own, so what follows it is on the next line.
    const bool breakAfter =
        Node->NextNode == nullptr || Node->NextNode->BreakBefore || FmtHasBreak(Node->Token);
    if (!Node->BlankBefore || breakBefore) {
        if (breakBefore && breakAfter) {
            Node->TokenType = ttCommentL;
            return;
        }
        if (breakBefore) {
            Node->TokenType = ttCommentBOL;
            return;
        }
    }
    Node->TokenType = breakAfter ? ttCommentEOL : ttCommentINL;
}

// First goes to the leading word and Rest to what follows it. With Rest at ccNone, or for a token
// of one word, First covers the whole token.
void TFormatSQLManager::ApplyNodeCase(TFormatNode *Node, TCharCase First, TCharCase Rest)
{
    if (First == ccNone && Rest == ccNone) {
        return;
    }
    if (Rest != ccNone && Node->Token.contains(u' ') && !FmtIsEndWordText(Node->Token)) {
        int blank = int(Node->Token.indexOf(u' '));
        QString head = Node->Token.left(blank);
        QString tail = Node->Token.mid(blank + 1);
        // END IF and END LOOP count as one leading word: "END LOOP outer" is first cut into END
        // and "LOOP outer", then into "END LOOP" and outer, so the label does not get the case of
        // the keyword.
        if (tail.contains(u' ') && FmtIsEndWord((head + u' ' + tail.section(u' ', 0, 0)).toUpper())) {
            const int b2 = int(tail.indexOf(u' '));
            head += u' ' + tail.left(b2);
            tail = tail.mid(b2 + 1);
        }
        Node->Token = FmtCaseText(head, First) + u' ' + FmtCaseText(tail, Rest);
        return;
    }
    Node->Token = FmtCaseText(Node->Token, First);
}

void TFormatSQLManager::SetNodeCase(TFormatList &List, TFormatNode *Node)
{
    switch (Node->TokenType) {
    case ttComment:
    case ttCommentBOL:
    case ttCommentEOL:
    case ttCommentINL:
    case ttCommentL:
    case ttString:
        // Literals, quoted names and comments carry their case as content, so they are left alone.
        return;
    case ttException:
        ApplyNodeCase(Node, Case_Exception, ccNone);
        return;
    case ttIdentifier: {
        QString declared;
        thread_local QString buffer;
        const QString *upper = nullptr; // made once, for the first list that has names
        // The order is the precedence: a name that is both a parameter and a variable gets the
        // case for parameters. A list whose case is ccNone is passed over, and the name may still
        // match a later one.
        const std::pair<const TFormatList::TNameList *, TCharCase> lists[] = {
            {&List.Parameters, Case_ParamPLSQL},
            {&List.StructureIDs, Case_StructureID},
            {&List.UserTypes, Case_UserType},
            {&List.Variables, Case_Variable}};
        for (const auto &[names, charCase] : lists) {
            if (charCase == ccNone || names->Count() == 0) {
                continue;
            }
            if (upper == nullptr) {
                upper = &FmtUpperName(Node->Token, buffer);
            }
            if (names->FindUpper(*upper, declared)) {
                if (charCase == ccAsDeclared) {
                    // Uses the spelling of the first declaration met, so all uses of the name come
                    // out alike.
                    Node->Token = declared;
                } else {
                    ApplyNodeCase(Node, charCase, ccNone);
                }
                return;
            }
        }
        ApplyNodeCase(Node, Case_Other, ccNone);
        return;
    }
    case ttKeyword:
    case ttKeywordPLSQL: {
        // "END my_proc" is one keyword token with a name in it: END gets the keyword case and
        // my_proc that of other names. END IF and END LOOP contain no name.
        const bool endWord =
            Node->Token.startsWith(QLatin1String("END "), Qt::CaseInsensitive) &&
            !FmtIsEndWordText(Node->Token);
        ApplyNodeCase(Node, Case_Key, endWord ? Case_Other : ccNone);
        return;
    }
    case ttParamSQL:
        ApplyNodeCase(Node, Case_ParamSQL, ccNone);
        return;
    case ttParamPLSQL:
        ApplyNodeCase(Node, Case_ParamPLSQL, ccNone);
        return;
    case ttStructureID:
        ApplyNodeCase(Node, Case_StructureID, ccNone);
        return;
    case ttType:
        ApplyNodeCase(Node, Case_Type, ccNone);
        return;
    case ttUserType:
        ApplyNodeCase(Node, Case_UserType, ccNone);
        return;
    case ttVariable:
        ApplyNodeCase(Node, Case_Variable, ccNone);
        return;
    default:
        ApplyNodeCase(Node, Case_Other, ccNone);
        return;
    }
}

// Joins Prefix, Token and Postfix of the nodes in list order. It also breaks overlong PL/SQL lines
// and puts in a blank or line break where two pieces would otherwise read differently.
QString TFormatSQLManager::WriteResult(TFormatList &List)
{
    QString result;
    // Layout mostly adds white space; memory reserved and not written costs nothing.
    result.reserve(std::max(qsizetype(List.Count()) * 6, qsizetype(QueryParser.Size()) * 2));
    FormatSQLAdviseHugePages(result.constData(), std::size_t(result.capacity()) * sizeof(QChar));
    // The text of the current output line as far as it is followed for the length check.
    QString line;
    bool lineCommentOpen = false;
    const auto append = [&](const QString &text) {
        if (text.isEmpty()) {
            return;
        }
        if (lineCommentOpen) {
            // a line comment must keep the rest of the code off its line
            if (!text.startsWith(u'\n') && !text.startsWith(u'\r')) {
                while (result.endsWith(u' ')) {
                    result.chop(1);
                }
                result += u'\n';
            }
        } else if (!result.isEmpty()) {
            const QChar a = result.back();
            const QChar b = text.front();
            // tokens the layout placed side by side must not melt into one
            if ((FmtIsGlueChar(a) && FmtIsGlueChar(b)) ||
                (FmtIsOperatorChar(a) && FmtIsOperatorChar(b)) ||
                ((a == u'\'' || a == u'"') && (b == u'\'' || b == u'"'))) {
                // Without it "a" and "b" would become the name ab, two minus signs a comment, and
                // two literals side by side one literal with a quote inside.
                result += u' ';
            }
        }
        result += text;
        lineCommentOpen = false;
    };
    for (int i = 0; i < List.Count(); ++i) {
        TFormatNode *node = List.Node(i);
        if (!node->NoFormat && FmtIsBlankKind(node->TokenType)) {
            continue;
        }
        if (!node->NoFormat && MaxLineLen > 0 && node->PLSQLNode() &&
            node->PLSQLSubState != plsFunctionHeader && node->PLSQLSubState != plsObjectHeader &&
            node->PLSQLSubState != plsProcedureHeader &&
            node->PLSQLSubState != plsRecordHeader) {
            const QString segment = node->Prefix + node->Token + node->Postfix;
            const QString joined = line + segment;
            const int firstBreak = int(joined.indexOf(u'\n'));
            const int lastBreak = int(joined.lastIndexOf(u'\n'));
            // Checks the line that the node completes and the one it begins. With a limit of 80,
            // 75 characters on the line and a segment of 10 without a break, lastBreak is -1 and
            // the length is 85, which is too long.
            const bool tooLong = (firstBreak >= 0 && firstBreak > MaxLineLen) ||
                                 (joined.size() - lastBreak - 1 > MaxLineLen);
            const TFormatNode *prev = node->PrevNode;
            // No break goes before or after a period or behind a percent sign, as that would tear
            // a qualified name or an attribute apart. On an empty line a break would gain nothing.
            if (tooLong && node->TokenType != ttPeriod && !line.isEmpty() &&
                (prev == nullptr ||
                 (prev->TokenType != ttPeriod && prev->TokenType != ttPercent &&
                  prev->Token != u"%"))) {
                if (!result.endsWith(u'\n')) {
                    while (result.endsWith(u' ')) {
                        result.chop(1);
                    }
                    result += u'\n';
                }
                // The continuation goes one level deeper than the node: an Indent of 2 at level 1
                // gives 4 spaces. The prefix is cleared because this break and indent replace it.
                result += QString(std::max(0, Indent * (node->Level + 1)), u' ');
                node->Prefix.clear();
                line.clear();
                const QString rest = node->Token + node->Postfix;
                line = rest.mid(rest.lastIndexOf(u'\n') + 1);
            } else {
                line = joined.mid(lastBreak + 1);
            }
        }
        append(node->Prefix);
        append(node->Token);
        if (FmtIsCommentKind(node->TokenType) && !node->Token.startsWith(QLatin1String("/*"))) {
            lineCommentOpen = true;
        }
        append(node->Postfix);
    }
    // Layout may put a line break before the first token; the result should not begin with that
    // empty line.
    if (result.startsWith(u'\n')) {
        result.remove(0, 1);
    }
    return result;
}

// Before must be the very text BuildNodes has just read, because FSourceTokens holds positions in
// it. After is tokenized afresh, so a token that the layout joined or split shows up as a
// difference.
bool TFormatSQLManager::SameMeaning(const QString &Before, const QString &After)
{
    // Both texts are read side by side, word by word.
    FmtMeaningReader left(Before, FSourceTokens);
    FmtMeaningReader right(After);
    FmtMeaningReader::TWord a;
    FmtMeaningReader::TWord b;
    while (true) {
        const bool moreLeft = left.Next(a);
        const bool moreRight = right.Next(b);
        if (!moreLeft || !moreRight) {
            // Both texts have to end together; a word too many on either side is a change.
            return moreLeft == moreRight;
        }
        if (!FmtMeaningReader::Same(a, b, ReformatComment)) {
            return false;
        }
    }
}

// Writes the tokens with single blanks between them and drops the line breaks, except behind a
// line comment. For "select a , b from t" the result grows from " select a " over "select a, " to
// "select a, b from ". Without a stored text it is empty.
QString TFormatSQLManager::MergeSQL()
{
    QString result;
    // Cuts the blanks at both ends of what is written so far, so the next token can set its own
    // spacing. Line breaks are not cut, which keeps the one behind a line comment.
    const auto trimOuter = [&result]() {
        while (result.endsWith(u' ')) {
            result.chop(1);
        }
        while (result.startsWith(u' ')) {
            result.remove(0, 1);
        }
    };
    if (FHasSQL) {
        for (TTokenType kind = QueryParser.Next(); kind != ttNull; kind = QueryParser.Next()) {
            QString text = QueryParser.TokenText(kind);
            if (FmtIsCommentKind(kind) || kind == ttString) {
                // kept as written
            } else if (FmtIsKeywordKind(kind)) {
                // Removing a line break can join two words, as in ORDERBY; the keyword case below
                // puts the blank back for ORDER BY and GROUP BY.
                text.remove(u'\t').remove(u'\n').remove(u'\r').remove(QChar(0));
                text = text.simplified();
            } else {
                text.remove(u'\t').remove(u'\n').remove(u'\r').remove(u' ').remove(QChar(0));
            }
            if (text.isEmpty() && !FmtIsCommentKind(kind) && kind != ttString) {
                // Blank and line break tokens are empty by now and disappear here.
                continue;
            }
            switch (kind) {
            case ttComma:
                trimOuter();
                result += text + u' ';
                break;
            case ttComment:
            case ttCommentBOL:
            case ttCommentEOL:
            case ttCommentINL:
            case ttCommentL:
                result += text;
                // A line comment needs its line end, or the code behind it would become part of
                // the comment.
                if (!text.endsWith(QLatin1String("*/"))) {
                    result += u'\n';
                }
                break;
            case ttCompare:
                trimOuter();
                result += u' ' + text + u' ';
                break;
            case ttIdentifier:
            case ttParamSQL:
            case ttParamPLSQL:
            case ttVariable:
                result += text + u' ';
                break;
            case ttKeyword:
            case ttKeywordPLSQL: {
                trimOuter();
                const QString joined = QString(text).remove(u' ');
                if (joined.compare(QLatin1String("ORDERBY"), Qt::CaseInsensitive) == 0 ||
                    joined.compare(QLatin1String("GROUPBY"), Qt::CaseInsensitive) == 0) {
                    // ORDER and GROUP both have five letters, so one cut serves either.
                    text = joined.left(5) + u' ' + joined.mid(5);
                }
                result += u' ' + text + u' ';
                break;
            }
            case ttPeriod:
            case ttRParen:
                trimOuter();
                result += text;
                break;
            default:
                result += text;
                break;
            }
        }
    }
    // The tokenizer has been read to its end, so the text counts as used up and another call needs
    // a new SetSQL.
    FSQL.clear();
    FHasSQL = false;
    FLastList.reset();
    Return = result;
    return result;
}

// Copies the tokens as they are and leaves out the comments, together with the blanks and lines
// that served only them. Without a stored text the result is empty.
QString TFormatSQLManager::StripCommentSQL()
{
    QString result;
    if (FHasSQL) {
        // True from a comment until the next line break or other token that is not blank, so
        // several comments in a row are treated as one.
        bool afterComment = false;
        bool commentOwnsLine = false;
        for (TTokenType kind = QueryParser.Next(); kind != ttNull; kind = QueryParser.Next()) {
            const QString text = QueryParser.TokenText(kind);
            if (FmtIsCommentKind(kind)) {
                // Only the first comment of a row looks back, since the output does not show that
                // a comment was already dropped from this line.
                if (!afterComment) {
                    // only a comment that began its line takes the line with it
                    int end = int(result.size());
                    while (end > 0 && (result[end - 1] == u' ' || result[end - 1] == u'\t')) {
                        --end;
                    }
                    commentOwnsLine =
                        end == 0 || result[end - 1] == u'\n' || result[end - 1] == u'\r';
                }
                afterComment = true;
                continue;
            }
            if (kind == ttNewLine && afterComment) {
                afterComment = false;
                while (result.endsWith(u' ') || result.endsWith(u'\t')) {
                    result.chop(1);
                }
                // After "a -- x" the line break stays and the blank before the comment goes. For a
                // comment alone on its line, both its indent and its line break go, so no empty
                // line is left.
                if (!commentOwnsLine) {
                    result += text;
                }
                continue;
            }
            if (kind != ttSpace && kind != ttNewLine) {
                if (afterComment && !result.isEmpty() && !text.isEmpty() &&
                    ((FmtIsGlueChar(result.back()) && FmtIsGlueChar(text.front())) ||
                     (FmtIsOperatorChar(result.back()) && FmtIsOperatorChar(text.front())))) {
                    result += u' '; // the comment kept these two tokens apart
                }
                afterComment = false;
            }
            result += text;
        }
    }
    FSQL.clear();
    FHasSQL = false;
    FLastList.reset();
    Return = result;
    return result;
}
