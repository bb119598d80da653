#include "language/GenericParser.h"

#include <cstring>
#include <string_view>

namespace
{

inline bool GenParserIsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

inline char GenParserUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char(c - 32) : char(c);
}

bool GenParserEqualsUpper(QStringView text, const char *upper)
{
    int i = 0;
    for (; upper[i]; ++i) {
        if (i >= text.size() || text[i].unicode() > 127 ||
            GenParserUpper(text[i].unicode()) != upper[i]) {
            return false;
        }
    }
    return i == text.size();
}

} // namespace

bool UpperWord(QStringView word, char *buffer, int &len)
{
    len = int(word.size());
    if (len > ParserWordMax) {
        return false;
    }
    for (int i = 0; i < len; ++i) {
        const char16_t c = word[i].unicode();
        if (c > 127) {
            return false;
        }
        buffer[i] = GenParserUpper(c);
    }
    buffer[len] = 0;
    return true;
}

TGenericParser::TGenericParser()
{
    for (int c = 0; c < 256; ++c) {
        FIdentifiers[c] = c == '#' || c == '$' || (c >= '0' && c <= '9') ||
                          (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
        FNumbers[c] = c == '.' || (c >= '0' && c <= '9');
        FKeywords[c] = &TGenericParser::NoKeyword;
        FProcTable[c] = &TGenericParser::ReadUnknown;
    }
    // The letter entries reach the recognisers of the actual class through virtual dispatch.
    static constexpr TKeywordProc Letters[26] = {
        &TGenericParser::IsKeywordA, &TGenericParser::IsKeywordB, &TGenericParser::IsKeywordC,
        &TGenericParser::IsKeywordD, &TGenericParser::IsKeywordE, &TGenericParser::IsKeywordF,
        &TGenericParser::IsKeywordG, &TGenericParser::IsKeywordH, &TGenericParser::IsKeywordI,
        &TGenericParser::IsKeywordJ, &TGenericParser::IsKeywordK, &TGenericParser::IsKeywordL,
        &TGenericParser::IsKeywordM, &TGenericParser::IsKeywordN, &TGenericParser::IsKeywordO,
        &TGenericParser::IsKeywordP, &TGenericParser::IsKeywordQ, &TGenericParser::IsKeywordR,
        &TGenericParser::IsKeywordS, &TGenericParser::IsKeywordT, &TGenericParser::IsKeywordU,
        &TGenericParser::IsKeywordV, &TGenericParser::IsKeywordW, &TGenericParser::IsKeywordX,
        &TGenericParser::IsKeywordY, &TGenericParser::IsKeywordZ};
    for (int i = 0; i < 26; ++i) {
        SetKeywordProc(static_cast<unsigned char>('A' + i), Letters[i]);
        SetKeywordProc(static_cast<unsigned char>('a' + i), Letters[i]);
    }

    FProcTable[0] = &TGenericParser::ReadEndOfText;
    for (int c = 1; c <= 32; ++c) {
        FProcTable[c] = &TGenericParser::ReadSpace;
    }
    FProcTable[10] = &TGenericParser::ReadNewLine;
    FProcTable[13] = &TGenericParser::ReadNewLine;
    for (unsigned char c : {'!', '<', '=', '>'}) {
        FProcTable[c] = &TGenericParser::ReadCompare;
    }
    FProcTable['"'] = &TGenericParser::ReadString;
    FProcTable['\''] = &TGenericParser::ReadString;
    FProcTable['%'] = &TGenericParser::ReadPercentEntry;
    FProcTable['('] = &TGenericParser::ReadParen;
    FProcTable[')'] = &TGenericParser::ReadParen;
    for (unsigned char c : {'*', '+', '[', ']'}) {
        FProcTable[c] = &TGenericParser::ReadSymbol;
    }
    FProcTable[','] = &TGenericParser::ReadComma;
    FProcTable['-'] = &TGenericParser::ReadMinus;
    FProcTable['.'] = &TGenericParser::ReadPeriod;
    FProcTable['/'] = &TGenericParser::ReadSlash;
    for (int c = '0'; c <= '9'; ++c) {
        FProcTable[c] = &TGenericParser::ReadNumber;
    }
    FProcTable[':'] = &TGenericParser::ReadColon;
    FProcTable[';'] = &TGenericParser::ReadSemiColon;
    FProcTable['@'] = &TGenericParser::ReadAt;
    for (int c = 'A'; c <= 'Z'; ++c) {
        FProcTable[c] = &TGenericParser::ReadIdentifier;
        FProcTable[c + 32] = &TGenericParser::ReadIdentifier;
    }
    FProcTable['_'] = &TGenericParser::ReadIdentifier;
    FProcTable['|'] = &TGenericParser::ReadMerge;
}

void TGenericParser::StartParser(const QString &source)
{
    FLastTokens.fill(TParserEntry{});
    FKeywordType = ttNull;
    FLevel = 0;
    FLineNr = 1;
    FPos = 0;
    FPrevToken = TParserEntry{};
    FPrevTokenType = ttNull;
    FLastTokenType = ttNull;
    FSource = source;
    FSize = int(FSource.size());
    // utf16() guarantees the terminating NUL the readers stop at.
    FChars = reinterpret_cast<const char16_t *>(FSource.utf16());
    FPending = TLexState{};
    FContinuation = TLexState{};
    FStatementOpen = false;
    FStatementIsCommand = false;
    FRestartOpen = false;
}

void TGenericParser::StartParserAt(const QString &source, int pos, TLexState state, int lineNr)
{
    StartParser(source);
    FPos = qBound(0, pos, FSize);
    FLineNr = lineNr < 1 ? 1 : lineNr;
    FPending = state;
    FPending.InStatement = false;
    FStatementOpen = state.InStatement;
    FRestartOpen = state.InStatement;
}

TTokenType TGenericParser::Next()
{
    if (FPos >= FSize) {
        return ttNull;
    }
    FPrevPos = FPos;
    FPrevTokenType = FLastTokenType;
    FPrevToken = FLastTokens[FLastTokenType];
    const int line = FLineNr;
    const int level = FLevel;
    FContinuation = TLexState{};

    TTokenType result;
    if (FPending.Kind != lsNone) {
        result = ReadContinuation();
    } else {
        const char16_t c = FChars[FPos];
        if (c > 255) {
            ++FPos;
            result = ttUnknown;
        } else {
            result = (this->*FProcTable[c])();
        }
    }
    if (result == ttKeyword && FPrevTokenType == ttPeriod) {
        result = ttIdentifier;
    }
    FLastTokenType = result;
    FLastTokens[result] = TParserEntry{FPrevPos, FPos - FPrevPos, line, level};

    switch (result) {
    case ttSpace:
    case ttComment:
        break;
    case ttNewLine:
        if (FStatementIsCommand) {
            FStatementOpen = false;
            FStatementIsCommand = false;
        }
        break;
    case ttSemiColon:
        FStatementOpen = false;
        FStatementIsCommand = false;
        FRestartOpen = false;
        break;
    default:
        if (result == ttSlash && AtLineStart(FPrevPos)) {
            FStatementOpen = false;
            FStatementIsCommand = false;
            FRestartOpen = false;
            break;
        }
        if (!FStatementOpen) {
            FStatementIsCommand =
                result == ttAt ||
                ((result == ttIdentifier || result == ttKeyword) && IsClientCommand(FPrevPos));
        }
        FStatementOpen = true;
    }
    return result;
}

bool TGenericParser::IsKeyword(const char *word, int len)
{
    FKeywordType = ttNull;
    if (len < 1 || !word || !word[0]) {
        return false;
    }
    return (this->*FKeywords[static_cast<unsigned char>(word[0])])(word, len);
}

bool TGenericParser::IsKeywordText(QStringView word)
{
    char buffer[ParserWordMax + 1];
    int len = 0;
    if (!UpperWord(word, buffer, len)) {
        FKeywordType = ttNull;
        return false;
    }
    return IsKeyword(buffer, len);
}

QString TGenericParser::EntryText(const TParserEntry &entry, bool keyword) const
{
    if (entry.Length <= 0 || entry.Start < 0 || entry.Start + entry.Length > FSize) {
        return QString();
    }
    QString text = FSource.mid(entry.Start, entry.Length);
    if (keyword && text.contains(QLatin1String("  "))) {
        QString shrunk;
        shrunk.reserve(text.size());
        for (QChar c : text) {
            if (c == u' ' && shrunk.endsWith(u' ')) {
                continue;
            }
            shrunk.append(c);
        }
        text = shrunk;
    }
    return text;
}

QString TGenericParser::TokenText(TTokenType kind) const
{
    return EntryText(FLastTokens[kind], kind == ttKeyword);
}

QString TGenericParser::PrevToken() const
{
    return EntryText(FPrevToken, FPrevTokenType == ttKeyword);
}

bool TGenericParser::IsClientCommand(int start) const
{
    // Commands of the script client that end with their line, without a semicolon.
    static constexpr std::string_view commands[] = {
        "ACC",     "ACCEPT", "BRE",    "BREAK",    "BTI",     "BTITLE",     "CL",
        "CLEAR",   "COL",    "COLUMN", "COMP",     "COMPUTE", "CONN",       "CONNECT",
        "DEF",     "DEFINE", "DESC",   "DESCRIBE", "DISC",    "DISCONNECT", "EXEC",
        "EXECUTE", "HO",     "HOST",   "PAU",      "PAUSE",   "PRI",        "PRINT",
        "SET",     "SHO",    "SHOW",   "SPO",      "SPOOL",   "STA",        "START",
        "TTI",     "TTITLE", "UNDEF",  "UNDEFINE", "VAR",     "VARIABLE",   "WHENEVER"};
    if (FLevel > 0) {
        return false; // inside a block nothing is a client command
    }
    int end = start;
    while (IsIdentChar(FChars[end])) {
        ++end;
    }
    char word[ParserWordMax + 1];
    int len = 0;
    if (end - start > 10 || !UpperWord(QStringView(FChars + start, end - start), word, len)) {
        return false;
    }
    const std::string_view w(word, size_t(len));
    for (const std::string_view c : commands) {
        if (c == w) {
            return true;
        }
    }
    return false;
}

bool TGenericParser::AtLineStart(int pos) const
{
    while (pos > 0) {
        const char16_t c = FChars[pos - 1];
        if (GenParserIsLineEnd(c)) {
            return true;
        }
        if (c != u' ' && c != u'\t') {
            return false;
        }
        --pos;
    }
    return true;
}

TTokenType TGenericParser::ReadEndOfText()
{
    FPos = FSize;
    return ttNull;
}

TTokenType TGenericParser::ReadSpace()
{
    ++FPos;
    while (FChars[FPos] == u' ' || FChars[FPos] == u'\t') {
        ++FPos;
    }
    return ttSpace;
}

TTokenType TGenericParser::ReadNewLine()
{
    ++FLineNr;
    if (FChars[FPos] == u'\r' && FChars[FPos + 1] == u'\n') {
        ++FPos;
    }
    ++FPos;
    return ttNewLine;
}

void TGenericParser::SkipToLineEnd()
{
    while (FPos < FSize && !GenParserIsLineEnd(FChars[FPos])) {
        ++FPos;
    }
}

TTokenType TGenericParser::ReadMinus()
{
    if (FChars[FPos + 1] == u'-') {
        FPos += 2;
        SkipToLineEnd();
        return ttComment;
    }
    ++FPos;
    return ttSymbol;
}

TTokenType TGenericParser::ReadSlash()
{
    if (FChars[FPos + 1] == u'*') {
        return ReadBlockComment();
    }
    ++FPos;
    return ttSlash;
}

void TGenericParser::ScanBlockComment(int from)
{
    int p = from;
    const char16_t *s = FChars;
    const int startLine = FLineNr;
    for (;;) {
        const char16_t c = s[p];
        if (c == u'*' && s[p + 1] == u'/') {
            FPos = p + 2;
            if (FLineNr != startLine) {
                FContinuation = TLexState{lsBlockComment, 0};
            }
            return;
        }
        if (c == 0) {
            // A NUL ends the token stream, also inside a comment.
            break;
        }
        if (c == u'\r') {
            ++FLineNr;
            if (s[p + 1] == u'\n') {
                ++p;
            }
        } else if (c == u'\n') {
            ++FLineNr;
        }
        ++p;
    }
    // A comment the user has not closed yet runs to the end of the text.
    FPos = p;
    FContinuation = TLexState{lsBlockComment, 0};
}

TTokenType TGenericParser::ReadBlockComment()
{
    ScanBlockComment(FPos + 2);
    return ttComment;
}

void TGenericParser::ScanString(int from, char16_t quote)
{
    int p = from;
    const char16_t *s = FChars;
    const int startLine = FLineNr;
    while (p < FSize) {
        const char16_t c = s[p];
        if (c == quote) {
            if (s[p + 1] == quote) {
                // Two quotes in a row stand for one quote inside the string.
                p += 2;
                continue;
            }
            FPos = p + 1;
            if (FLineNr != startLine) {
                FContinuation = TLexState{lsString, quote};
            }
            return;
        }
        if (c == u'\r') {
            ++FLineNr;
            if (s[p + 1] == u'\n') {
                ++p;
            }
        } else if (c == u'\n') {
            ++FLineNr;
        }
        ++p;
    }
    // Not closed yet: the string runs to the end of the text.
    FPos = FSize;
    FContinuation = TLexState{lsString, quote};
}

TTokenType TGenericParser::ReadString()
{
    ScanString(FPos + 1, FChars[FPos]);
    return ttString;
}

void TGenericParser::ScanQQuote(int from, char16_t close)
{
    int p = from;
    const char16_t *s = FChars;
    const int startLine = FLineNr;
    while (p < FSize) {
        const char16_t c = s[p];
        if (c == close && s[p + 1] == u'\'') {
            FPos = p + 2;
            if (FLineNr != startLine) {
                FContinuation = TLexState{lsQQuote, close};
            }
            return;
        }
        if (c == u'\r') {
            ++FLineNr;
            if (s[p + 1] == u'\n') {
                ++p;
            }
        } else if (c == u'\n') {
            ++FLineNr;
        }
        ++p;
    }
    FPos = FSize;
    FContinuation = TLexState{lsQQuote, close};
}

TTokenType TGenericParser::ReadContinuation()
{
    const TLexState state = FPending;
    FPending = TLexState{};
    switch (state.Kind) {
    case lsBlockComment:
        ScanBlockComment(FPos);
        return ttComment;
    case lsString:
        ScanString(FPos, state.Delimiter);
        return ttString;
    case lsQQuote:
        ScanQQuote(FPos, state.Delimiter);
        return ttString;
    case lsNone:
        break;
    }
    return ttNull;
}

TTokenType TGenericParser::ReadCompare()
{
    ++FPos;
    const char16_t c = FChars[FPos];
    if (c == u'!' || c == u'<' || c == u'=' || c == u'>') {
        ++FPos;
        if (FChars[FPos - 2] == u'<' && c == u'<') {
            // A label <<name>>. It stops at the line end: one typed "<<" must not swallow the
            // rest of the text, and an unclosed label ends with the text.
            while (FPos < FSize && FChars[FPos] != u'>' && !GenParserIsLineEnd(FChars[FPos])) {
                ++FPos;
            }
            if (FChars[FPos] == u'>') {
                ++FPos;
                if (FChars[FPos] == u'>') {
                    ++FPos;
                }
            }
            return ttIdentifier;
        }
    }
    return ttCompare;
}

TTokenType TGenericParser::ReadColon()
{
    const char16_t n = FChars[FPos + 1];
    if (IsIdentChar(n)) {
        return ReadParamSQL();
    }
    ++FPos;
    const char16_t c = FChars[FPos];
    if (c == u'=') {
        ++FPos;
        return ttAssign;
    }
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') {
        return ttColon;
    }
    return ttUnknown;
}

TTokenType TGenericParser::ReadParamSQL()
{
    ++FPos;
    while (IsIdentChar(FChars[FPos])) {
        ++FPos;
    }
    return ttParamSQL;
}

TTokenType TGenericParser::ReadPeriod()
{
    ++FPos;
    const char16_t c = FChars[FPos];
    if (c == u'.') {
        ++FPos;
        return ttDoubleDot;
    }
    if (c >= u'0' && c <= u'9') {
        return ReadNumber();
    }
    return ttPeriod;
}

TTokenType TGenericParser::ReadNumber()
{
    const char16_t *s = FChars;
    for (;;) {
        const char16_t c = s[FPos];
        const bool exponent = c == u'E' || c == u'e';
        if (!(c < 256 && FNumbers[c]) && !exponent) {
            break;
        }
        ++FPos;
        if (c == u'.' && s[FPos] == u'.') {
            --FPos;
            break;
        }
        // The exponent takes its sign: 1e-5 is one number.
        if (exponent && (s[FPos] == u'-' || s[FPos] == u'+') && s[FPos + 1] >= u'0' &&
            s[FPos + 1] <= u'9') {
            ++FPos;
        }
    }
    return ttNumber;
}

TTokenType TGenericParser::ReadSemiColon()
{
    ++FPos;
    return ttSemiColon;
}

TTokenType TGenericParser::ReadComma()
{
    ++FPos;
    return ttComma;
}

TTokenType TGenericParser::ReadAt()
{
    ++FPos;
    return ttAt;
}

TTokenType TGenericParser::ReadSymbol()
{
    ++FPos;
    return ttSymbol;
}

TTokenType TGenericParser::ReadParen()
{
    return FChars[FPos++] == u'(' ? ttLParen : ttRParen;
}

TTokenType TGenericParser::ReadUnknown()
{
    ++FPos;
    return ttUnknown;
}

TTokenType TGenericParser::ReadMerge()
{
    ++FPos;
    if (FChars[FPos] == u'|') {
        ++FPos;
    }
    return ttMerge;
}

TTokenType TGenericParser::ReadPercent()
{
    ++FPos;
    return ttPercent;
}

TTokenType TGenericParser::ReadIdentifier()
{
    const char16_t *s = FChars;
    const int start = FPos;
    ++FPos;
    while (IsIdentChar(s[FPos])) {
        ++FPos;
    }
    const int end = FPos;

    // Alternative quoting q'[...]', nq'{...}' and the like is one string.
    const int wordLen = end - start;
    if (s[end] == u'\'' && end + 1 < FSize &&
        ((wordLen == 1 && (s[start] | 0x20) == u'q') ||
         (wordLen == 2 && (s[start] | 0x20) == u'n' && (s[start + 1] | 0x20) == u'q'))) {
        const char16_t open = s[end + 1];
        if (open != u' ' && open != u'\t' && !GenParserIsLineEnd(open)) {
            char16_t close = open;
            switch (open) {
            case u'[':
                close = u']';
                break;
            case u'{':
                close = u'}';
                break;
            case u'<':
                close = u'>';
                break;
            case u'(':
                close = u')';
                break;
            default:
                break;
            }
            ScanQQuote(end + 2, close);
            return ttString;
        }
    }

    char word[ParserWordMax + 16];
    int len = wordLen;
    bool fits = wordLen <= ParserWordMax;
    if (fits) {
        // Identifier characters are ASCII, so upper-casing is a table-free subtraction.
        for (int i = 0; i < wordLen; ++i) {
            word[i] = GenParserUpper(s[start + i]);
        }
        word[len] = 0;
    }

    while (s[FPos] == u' ' || s[FPos] == u'\t') {
        ++FPos;
    }
    int nextStart = FPos;
    while (s[nextStart] == u' ') {
        ++nextStart;
    }
    int nextEnd = nextStart;
    while (IsIdentChar(s[nextEnd])) {
        ++nextEnd;
    }
    const QStringView next(s + nextStart, nextEnd - nextStart);
    bool joined = false;
    if (fits && FPos > end && !next.isEmpty()) {
        auto join = [&](int advance) {
            if (len + 1 + int(next.size()) <= ParserWordMax) {
                word[len++] = ' ';
                int nlen = 0;
                UpperWord(next, word + len, nlen);
                len += nlen;
            } else {
                fits = false;
            }
            FPos = nextStart + advance;
            joined = true;
        };
        if (len == 4 && memcmp(word, "LONG", 4) == 0 && GenParserEqualsUpper(next, "RAW")) {
            join(3);
        } else if (GenParserEqualsUpper(next, "BODY")) {
            join(4);
        } else if (s[FPos - 1] == u' ' && len == 5 &&
                   (memcmp(word, "ORDER", 5) == 0 || memcmp(word, "GROUP", 5) == 0) &&
                   GenParserEqualsUpper(next, "BY")) {
            join(2);
        }
    }
    if (!joined) {
        FPos = end;
    }

    if (!fits) {
        FKeywordType = ttNull;
        return ttIdentifier;
    }
    if (IsKeyword(word, len)) {
        UpdateLevel(word, len);
        return ttKeyword;
    }
    if (IsDataType(word, len)) {
        return ttType;
    }
    if (IsException(word, len)) {
        return ttException;
    }
    // REM, REMARK and PROMPT comment out their line only as the first word of a line outside a
    // statement: "select rem from t" is a query.
    if (IsLineCommand(word, len) && AtLineStart(start) && !IsInStatement()) {
        SkipToLineEnd();
        return ttComment;
    }
    return ttIdentifier;
}
