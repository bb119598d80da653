#include "engine/sql/Lexer.h"

#include <QSet>

#include <deque>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace {

constexpr int kSqlLexMaxIdentBytes = 128;

bool SqlLexIsIdentStart(QChar c)
{
    return c.isLetter();
}

bool SqlLexIsIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool SqlLexIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int SqlLexUtf8Length(QStringView text)
{
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// Keywords and common words share one string each, so most words cost no allocation.
class TSqlLexWordTable {
public:
    TSqlLexWordTable()
    {
        static const char *const words[] = {
            "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "NULL", "IS", "IN", "AS", "ON", "BY",
            "ORDER", "GROUP", "HAVING", "UNION", "ALL", "MINUS", "INTERSECT", "DISTINCT", "JOIN",
            "LEFT", "RIGHT", "FULL", "OUTER", "INNER", "CROSS", "USING", "CASE", "WHEN", "THEN",
            "ELSE", "END", "LIKE", "ESCAPE", "BETWEEN", "EXISTS", "ANY", "SOME", "INSERT", "INTO",
            "VALUES", "UPDATE", "SET", "DELETE", "MERGE", "MATCHED", "CREATE", "TABLE", "ALTER",
            "DROP", "INDEX", "VIEW", "SEQUENCE", "PRIMARY", "KEY", "FOREIGN", "REFERENCES",
            "CONSTRAINT", "CHECK", "UNIQUE", "DEFAULT", "NUMBER", "VARCHAR2", "CHAR", "DATE",
            "TIMESTAMP", "CLOB", "BLOB", "RAW", "INTEGER", "ENABLE", "DISABLE", "TABLESPACE",
            "STORAGE", "WITH", "OVER", "PARTITION", "ROWS", "ROW", "ASC", "DESC", "NULLS", "FIRST",
            "LAST", "FETCH", "NEXT", "ONLY", "OFFSET", "FOR", "NOWAIT", "PRIOR", "CONNECT", "START",
            "LEVEL", "ROWNUM", "ROWID", "SYSDATE", "USER", "DUAL", "COUNT", "SUM", "MIN", "MAX",
            "AVG", "NVL", "DECODE", "TO_CHAR", "TO_DATE", "TO_NUMBER", "SUBSTR", "UPPER", "LOWER",
            "TRIM", "CAST", "BEGIN", "DECLARE", "RETURN", "RETURNING", "COMMIT", "ROLLBACK",
            "GRANT", "REVOKE", "TO", "PUBLIC", "COMMENT", "LOGGING", "NOLOGGING", "PCTFREE",
            "INITRANS", "MAXTRANS", "COMPRESS", "NOCOMPRESS", "BYTE", "IDENTITY", "GENERATED"};
        for (const char *w : words) {
            const QString text = QString::fromLatin1(w);
            FWords.push_back(text);
        }
        for (const QString &w : FWords) {
            FIndex.emplace(std::u16string_view(reinterpret_cast<const char16_t *>(w.utf16()), size_t(w.size())), &w);
        }
    }
    const QString *Find(std::u16string_view upper) const
    {
        const auto it = FIndex.find(upper);
        return it == FIndex.end() ? nullptr : it->second;
    }

private:
    std::deque<QString> FWords;  // stable addresses for the index's views
    std::unordered_map<std::u16string_view, const QString *> FIndex;
};

// Upper case with at most one allocation; none for a word of the table.
QString SqlLexUpper(QStringView text)
{
    static const TSqlLexWordTable table;
    if (text.size() <= 32) {
        char16_t buf[32];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            buf[i] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        }
        if (ascii) {
            if (const QString *shared = table.Find(std::u16string_view(buf, size_t(text.size())))) {
                return *shared;
            }
            return QString(reinterpret_cast<const QChar *>(buf), text.size());
        }
    }
    QString out(text.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            return text.toString().toUpper();
        }
        dst[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return out;
}

// Operator texts are shared constants: no allocation per token.
template <class TView> const QString &SqlLexOperatorText(TView op)
{
    static const QString texts[] = {
        QStringLiteral("||"), QStringLiteral("!="), QStringLiteral("<="), QStringLiteral(">="),
        QStringLiteral("=>"), QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("**"),
        QStringLiteral(".."), QStringLiteral("(+)"), QStringLiteral(":="), QStringLiteral(":"),
        QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),  QStringLiteral("/"),
        QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("("),
        QStringLiteral(")"),  QStringLiteral(","),  QStringLiteral("."),  QStringLiteral(";"),
        QStringLiteral("@"),  QStringLiteral("%")};
    for (const QString &t : texts) {
        if (t == op) {
            return t;
        }
    }
    static const QString none;
    return none;
}

class TSqlLexer {
public:
    explicit TSqlLexer(const QString &sql) : FSql(sql), FLen(int(sql.size())) {}

    TLexResult Run()
    {
        TLexResult result;
        result.Tokens.reserve(FLen / 4 + 2);
        bool space = false;
        while (true) {
            space = SkipSpaceAndComments() || space;
            if (FPos >= FLen) {
                break;
            }
            TToken tok;
            tok.Offset = FPos;
            tok.SpaceBefore = space;
            space = false;
            if (!Next(tok)) {
                result.Error = FError;
                break;
            }
            tok.Length = FPos - tok.Offset;
            result.Tokens.push_back(std::move(tok));
            if (AccessParametersOpen(result.Tokens)) {
                // an external table's access parameters are its access driver's language, not
                // SQL (`com.oracle.bigdata.colMap: {"col": "X"}`): one token of their text
                TToken raw;
                raw.Kind = TTokenKind::tkString;
                raw.Offset = FPos;
                FPos = AccessParametersEnd(FPos);
                raw.Length = FPos - raw.Offset;
                raw.Text = FSql.mid(raw.Offset, raw.Length).trimmed();
                result.Tokens.push_back(std::move(raw));
            }
        }
        TToken end;
        end.Kind = TTokenKind::tkEnd;
        end.Offset = FLen;
        end.SpaceBefore = space;
        result.Tokens.push_back(end);
        return result;
    }

private:
    QChar At(int i) const { return i < FLen ? FSql[i] : QChar(); }

    // The last tokens are ACCESS PARAMETERS (
    static bool AccessParametersOpen(const std::vector<TToken> &t)
    {
        const size_t n = t.size();
        return n >= 3 && t[n - 1].Kind == TTokenKind::tkOperator && t[n - 1].Text == QLatin1String("(") &&
               t[n - 2].Kind == TTokenKind::tkIdentifier && t[n - 2].Text == QLatin1String("PARAMETERS") &&
               t[n - 3].Kind == TTokenKind::tkIdentifier && t[n - 3].Text == QLatin1String("ACCESS");
    }

    // Where the parenthesis opened before from closes: its position, quoted text and nested
    // parentheses passed over (the end of the text when it never closes).
    int AccessParametersEnd(int from) const
    {
        int depth = 1;
        for (int i = from; i < FLen; ++i) {
            const QChar c = FSql[i];
            if (c == u'\'' || c == u'"') {
                const int close = int(FSql.indexOf(c, i + 1));
                if (close < 0) {
                    return FLen;
                }
                i = close;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')' && --depth == 0) {
                return i;
            }
        }
        return FLen;
    }

    bool SkipSpaceAndComments()
    {
        bool any = false;
        while (FPos < FLen) {
            const QChar c = FSql[FPos];
            if (c.isSpace()) {
                ++FPos;
                any = true;
            } else if (c == u'-' && At(FPos + 1) == u'-') {
                while (FPos < FLen && FSql[FPos] != u'\n' && FSql[FPos] != u'\r') {
                    ++FPos;
                }
                any = true;
            } else if (c == u'/' && At(FPos + 1) == u'*') {
                // Hints (/*+ .. */) are comments as well: the engine plans on its own.
                const int close = int(FSql.indexOf(QLatin1String("*/"), FPos + 2));
                FPos = close < 0 ? FLen : close + 2;
                any = true;
            } else {
                break;
            }
        }
        return any;
    }

    bool SetError(int code, int offset)
    {
        FError = MakeSqlError(code, offset);
        return false;
    }

    bool Next(TToken &tok)
    {
        const QChar c = FSql[FPos];
        const QChar n = At(FPos + 1);
        // N'..', Q'..', NQ'..'
        if ((c == u'n' || c == u'N') && n == u'\'') {
            tok.Kind = TTokenKind::tkNString;
            ++FPos;
            return LexString(tok);
        }
        if ((c == u'q' || c == u'Q') && n == u'\'') {
            tok.Kind = TTokenKind::tkString;
            ++FPos;
            return LexQString(tok);
        }
        if ((c == u'n' || c == u'N') && (n == u'q' || n == u'Q') && At(FPos + 2) == u'\'') {
            tok.Kind = TTokenKind::tkNString;
            FPos += 2;
            return LexQString(tok);
        }
        if (SqlLexIsIdentStart(c)) {
            return LexIdentifier(tok);
        }
        if (SqlLexIsDigit(c) || (c == u'.' && SqlLexIsDigit(n))) {
            return LexNumber(tok);
        }
        switch (c.unicode()) {
        case u'\'':
            tok.Kind = TTokenKind::tkString;
            return LexString(tok);
        case u'"':
            tok.Kind = TTokenKind::tkQuotedIdentifier;
            return LexQuoted(tok, tok.Text);
        case u':':
            return LexBind(tok);
        default:
            break;
        }
        return LexOperator(tok);
    }

    bool LexIdentifier(TToken &tok)
    {
        const int start = FPos;
        ++FPos;
        while (FPos < FLen && SqlLexIsIdentPart(FSql[FPos])) {
            ++FPos;
        }
        tok.Kind = TTokenKind::tkIdentifier;
        const QStringView text = QStringView(FSql).mid(start, FPos - start);
        if (SqlLexUtf8Length(text) > kSqlLexMaxIdentBytes) {
            return SetError(ora::IdentifierTooLong, start);
        }
        tok.Text = SqlLexUpper(text);
        return true;
    }

    bool LexQuoted(TToken &tok, QString &out)
    {
        const int start = FPos;
        const int close = int(FSql.indexOf(u'"', FPos + 1));
        if (close < 0) {
            return SetError(ora::MissingDoubleQuote, start);
        }
        if (close == start + 1) {
            return SetError(ora::ZeroLengthIdentifier, start);
        }
        out = FSql.mid(start + 1, close - start - 1);
        if (SqlLexUtf8Length(out) > kSqlLexMaxIdentBytes) {
            return SetError(ora::IdentifierTooLong, start);
        }
        FPos = close + 1;
        tok.Quoted = true;
        return true;
    }

    bool LexNumber(TToken &tok)
    {
        const int start = FPos;
        tok.Kind = TTokenKind::tkNumber;
        while (FPos < FLen && SqlLexIsDigit(FSql[FPos])) {
            ++FPos;
        }
        // "1..10" is a PL/SQL range: the first '.' is not a decimal point then.
        if (At(FPos) == u'.' && At(FPos + 1) != u'.') {
            ++FPos;
            while (FPos < FLen && SqlLexIsDigit(FSql[FPos])) {
                ++FPos;
            }
        }
        if (At(FPos) == u'e' || At(FPos) == u'E') {
            int p = FPos + 1;
            if (At(p) == u'+' || At(p) == u'-') {
                ++p;
            }
            if (SqlLexIsDigit(At(p))) {
                while (p < FLen && SqlLexIsDigit(FSql[p])) {
                    ++p;
                }
                FPos = p;
            }
        }
        tok.Text = FSql.mid(start, FPos - start);
        const QChar s = At(FPos);
        if ((s == u'd' || s == u'D' || s == u'f' || s == u'F') && !SqlLexIsIdentPart(At(FPos + 1))) {
            tok.Suffix = s.toUpper();
            ++FPos;
        }
        return true;
    }

    bool LexString(TToken &tok)
    {
        // FPos is at the opening quote
        const int start = tok.Offset;
        ++FPos;
        QString value;
        while (true) {
            const int q = int(FSql.indexOf(u'\'', FPos));
            if (q < 0) {
                return SetError(ora::StringNotTerminated, start);
            }
            value += QStringView(FSql).mid(FPos, q - FPos);
            if (At(q + 1) == u'\'') {
                value += u'\'';
                FPos = q + 2;
                continue;
            }
            FPos = q + 1;
            break;
        }
        tok.Text = value;
        return true;
    }

    bool LexQString(TToken &tok)
    {
        // FPos is at the quote after q
        const int start = tok.Offset;
        const QChar open = At(FPos + 1);
        if (open.isNull() || open.isSpace()) {
            return SetError(ora::StringNotTerminated, start);
        }
        QChar close = open;
        switch (open.unicode()) {
        case u'[': close = u']'; break;
        case u'{': close = u'}'; break;
        case u'<': close = u'>'; break;
        case u'(': close = u')'; break;
        default: break;
        }
        int p = FPos + 2;
        while (p + 1 < FLen) {
            if (FSql[p] == close && FSql[p + 1] == u'\'') {
                tok.Text = FSql.mid(FPos + 2, p - FPos - 2);
                FPos = p + 2;
                return true;
            }
            ++p;
        }
        return SetError(ora::StringNotTerminated, start);
    }

    bool LexBind(TToken &tok)
    {
        const QChar n = At(FPos + 1);
        if (n == u'=') {
            tok.Kind = TTokenKind::tkOperator;
            tok.Text = SqlLexOperatorText(QStringView(u":="));
            FPos += 2;
            return true;
        }
        if (n == u'"') {
            ++FPos;
            tok.Kind = TTokenKind::tkBind;
            return LexQuoted(tok, tok.Text);
        }
        if (SqlLexIsIdentStart(n) || SqlLexIsDigit(n)) {
            const int start = FPos + 1;
            FPos = start;
            while (FPos < FLen && SqlLexIsIdentPart(FSql[FPos])) {
                ++FPos;
            }
            tok.Kind = TTokenKind::tkBind;
            tok.Text = SqlLexUpper(QStringView(FSql).mid(start, FPos - start));
            if (SqlLexUtf8Length(tok.Text) > kSqlLexMaxIdentBytes) {
                return SetError(ora::IdentifierTooLong, start);
            }
            return true;
        }
        tok.Kind = TTokenKind::tkOperator;
        tok.Text = SqlLexOperatorText(QStringView(u":"));
        ++FPos;
        return true;
    }

    bool LexOperator(TToken &tok)
    {
        tok.Kind = TTokenKind::tkOperator;
        const QChar c = FSql[FPos];
        const QChar n = At(FPos + 1);
        auto two = [&](const char *text) {
            tok.Text = SqlLexOperatorText(QLatin1String(text));
            FPos += 2;
            return true;
        };
        // Oracle also takes a compound operator written with blanks or comments inside (| |, < >,
        // ! =, > =, ^ /*x*/ =): the first character, blanks on the same line and /* */ comments,
        // then the one that completes it.
        const bool gapAhead = n == u' ' || n == u'\t' || (n == u'/' && At(FPos + 2) == u'*');
        if (gapAhead && (c == u'|' || c == u'!' || c == u'^' || c == u'~' || c == u'<' || c == u'>')) {
            int p = FPos + 1;
            while (p < FLen) {
                if (FSql[p] == u' ' || FSql[p] == u'\t') {
                    ++p;
                } else if (FSql[p] == u'/' && At(p + 1) == u'*') {
                    const int end = int(FSql.indexOf(QLatin1String("*/"), p + 2));
                    if (end < 0) {
                        break; // an unterminated comment is the comment lexer's error
                    }
                    p = end + 2;
                } else {
                    break;
                }
            }
            const QChar m = At(p);
            const char *text = c == u'|' && m == u'|'                                  ? "||"
                               : (c == u'!' || c == u'^' || c == u'~') && m == u'='    ? "!="
                               : c == u'<' && m == u'>'                                ? "!="
                               : c == u'<' && m == u'='                                ? "<="
                               : c == u'>' && m == u'='                                ? ">="
                                                                                       : nullptr;
            // not the start of another compound operator (a > => b stays as it is)
            if (text != nullptr && !(m == u'=' && At(p + 1) == u'>')) {
                tok.Text = SqlLexOperatorText(QLatin1String(text));
                FPos = p + 1;
                return true;
            }
        }
        switch (c.unicode()) {
        case u'|':
            if (n == u'|') {
                return two("||");
            }
            break;
        case u'!':
            if (n == u'=') {
                return two("!=");
            }
            break;
        case u'^':
        case u'~':
            if (n == u'=') {
                return two("!=");
            }
            break;
        case u'<':
            if (n == u'>') {
                return two("!=");
            }
            if (n == u'=') {
                return two("<=");
            }
            if (n == u'<') {
                return two("<<");
            }
            break;
        case u'>':
            if (n == u'=') {
                return two(">=");
            }
            if (n == u'>') {
                return two(">>");
            }
            break;
        case u'=':
            if (n == u'>') {
                return two("=>");
            }
            break;
        case u'*':
            if (n == u'*') {
                return two("**");
            }
            break;
        case u'.':
            if (n == u'.') {
                return two("..");
            }
            break;
        case u'(': {
            // the outer-join marker (+), spaces allowed inside
            int p = FPos + 1;
            while (p < FLen && FSql[p].isSpace()) {
                ++p;
            }
            if (At(p) == u'+') {
                int q = p + 1;
                while (q < FLen && FSql[q].isSpace()) {
                    ++q;
                }
                if (At(q) == u')') {
                    tok.Text = SqlLexOperatorText(QStringView(u"(+)"));
                    FPos = q + 1;
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
        static const QString singles = QStringLiteral("+-*/=<>(),.;@%");
        if (singles.contains(c)) {
            tok.Text = SqlLexOperatorText(QStringView(&c, 1));
            ++FPos;
            return true;
        }
        return SetError(ora::InvalidCharacter, FPos);
    }

    const QString &FSql;
    const int FLen;
    int FPos = 0;
    TSqlError FError;
};

}  // namespace

TLexResult LexSql(const QString &sql)
{
    return TSqlLexer(sql).Run();
}

bool IsReservedWord(const QString &upperWord)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w :
             {"ACCESS",   "ADD",        "ALL",        "ALTER",     "AND",       "ANY",
              "AS",       "ASC",        "AUDIT",      "BETWEEN",   "BY",        "CHAR",
              "CHECK",    "CLUSTER",    "COLUMN",     "COMMENT",   "COMPRESS",  "CONNECT",
              "CREATE",   "CURRENT",    "DATE",       "DECIMAL",   "DEFAULT",   "DELETE",
              "DESC",     "DISTINCT",   "DROP",       "ELSE",      "EXCLUSIVE", "EXISTS",
              "FILE",     "FLOAT",      "FOR",        "FROM",      "GRANT",     "GROUP",
              "HAVING",   "IDENTIFIED", "IMMEDIATE",  "IN",        "INCREMENT", "INDEX",
              "INITIAL",  "INSERT",     "INTEGER",    "INTERSECT", "INTO",      "IS",
              "LEVEL",    "LIKE",       "LOCK",       "LONG",      "MAXEXTENTS", "MINUS",
              "MLSLABEL", "MODE",       "MODIFY",     "NOAUDIT",   "NOCOMPRESS", "NOT",
              "NOWAIT",   "NULL",       "NUMBER",     "OF",        "OFFLINE",   "ON",
              "ONLINE",   "OPTION",     "OR",         "ORDER",     "PCTFREE",   "PRIOR",
              "PUBLIC",   "RAW",        "RENAME",     "RESOURCE",  "REVOKE",    "ROW",
              "ROWID",    "ROWNUM",     "ROWS",       "SELECT",    "SESSION",   "SET",
              "SHARE",    "SIZE",       "SMALLINT",   "START",     "SUCCESSFUL", "SYNONYM",
              "SYSDATE",  "TABLE",      "THEN",       "TO",        "TRIGGER",   "UID",
              "UNION",    "UNIQUE",     "UPDATE",     "USER",      "VALIDATE",  "VALUES",
              "VARCHAR",  "VARCHAR2",   "VIEW",       "WHENEVER",  "WHERE",     "WITH"}) {
            set.insert(QLatin1String(w));
        }
        return set;
    }();
    return words.contains(upperWord);
}

bool IsPlsqlReservedWord(const QString &upperWord)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w :
             {"ALL",      "ALTER",     "AND",       "ANY",       "AS",         "ASC",     "AT",
              "BEGIN",    "BETWEEN",   "BY",        "CASE",      "CHECK",      "CLUSTER", "CLUSTERS",
              "COLAUTH",  "COLUMNS",   "COMPRESS",  "CONNECT",   "CRASH",      "CREATE",  "CURSOR",
              "DECLARE",  "DEFAULT",   "DESC",      "DISTINCT",  "DROP",       "ELSE",    "END",
              "EXCEPTION", "EXCLUSIVE", "FETCH",    "FOR",       "FROM",       "FUNCTION", "GOTO",
              "GRANT",    "GROUP",     "HAVING",    "IDENTIFIED", "IF",        "IN",      "INDEX",
              "INDEXES",  "INSERT",    "INTERSECT", "INTO",      "IS",         "LIKE",    "LOCK",
              "MINUS",    "MODE",      "NOCOMPRESS", "NOT",      "NOWAIT",     "NULL",    "OF",
              "ON",       "OPTION",    "OR",        "ORDER",     "OVERLAPS",   "PROCEDURE", "PUBLIC",
              "RESOURCE", "REVOKE",    "SELECT",    "SHARE",     "SIZE",       "SQL",     "START",
              "SUBTYPE",  "TABAUTH",   "TABLE",     "THEN",      "TO",         "TYPE",    "UNION",
              "UNIQUE",   "UPDATE",    "VALUES",    "VIEW",      "VIEWS",      "WHEN",    "WHERE",
              "WITH"}) {
            set.insert(QLatin1String(w));
        }
        return set;
    }();
    return words.contains(upperWord);
}

}  // namespace engine
