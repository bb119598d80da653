#pragma once

#include <QString>
#include <QStringView>

#include <array>

// Token kinds of the SQL and PL/SQL tokenizer. The ordinal values are stored and compared by the
// formatter and other consumers: do not reorder.
enum TTokenType : unsigned char {
    ttAssign,
    ttAt,
    ttColon,
    ttComma,
    ttComment,
    ttCommentBOL,
    ttCommentEOL,
    ttCommentINL,
    ttCommentL,
    ttCompare,
    ttDoubleDot,
    ttException,
    ttIdentifier,
    ttKeyword,
    ttKeywordPLSQL,
    ttLParen,
    ttMerge,
    ttNewLine,
    ttNull,
    ttNumber,
    ttParamSQL,
    ttParamPLSQL,
    ttPercent,
    ttPeriod,
    ttRParen,
    ttSemiColon,
    ttSlash,
    ttSpace,
    ttString,
    ttStructureID,
    ttSymbol,
    ttType,
    ttUserType,
    ttVariable,
    ttUnknown
};
constexpr int TokenTypeCount = ttUnknown + 1;

// The last token read of one kind: a span of the source, its start line and the block level
// before it. The text is made on request (TGenericParser::TokenText), so reading a token never
// allocates.
struct TParserEntry {
    int Start = 0;  // UTF-16 index into the source
    int Length = 0; // UTF-16 code units
    int LineNr = 0;
    int Level = 0;
};

using TParserTokenArray = std::array<TParserEntry, TokenTypeCount>;

// What a line start lies inside of, so a styler can restart the tokenizer at any line without
// reading the text before it.
enum TLexStateKind : unsigned char { lsNone, lsBlockComment, lsString, lsQQuote };

struct TLexState {
    TLexStateKind Kind = lsNone;
    char16_t Delimiter = 0;   // lsString: the quote character; lsQQuote: the closing character
    bool InStatement = false; // a statement is open, so REM and PROMPT are no line commands
    bool operator==(const TLexState &) const = default;
};

// Table-driven tokenizer at the root of the parser chain TGenericParser > TSQLParser >
// TPLSQLParser > TSQLContextParser. It knows no keywords itself: the recognisers, the line
// command test and the block-level rule are virtual and filled by the subclasses.
//
// Positions are 0-based UTF-16 indexes of the text as given. Lines are 1-based and end at LF,
// CR LF or a lone CR alike.
class TGenericParser
{
public:
    using TReadProc = TTokenType (TGenericParser::*)();
    using TKeywordProc = bool (TGenericParser::*)(const char *word, int len);

    TGenericParser();
    virtual ~TGenericParser() = default;
    TGenericParser(const TGenericParser &) = delete;
    TGenericParser &operator=(const TGenericParser &) = delete;

    virtual void StartParser(const QString &source);
    // Starts a run in the middle of Source at Pos (a line start) as if the text before had left
    // the tokenizer in State on line LineNr. The block level and statement context start empty.
    void StartParserAt(const QString &source, int pos, TLexState state, int lineNr = 1);

    // Reads the next token and returns its kind; ttNull at the end of the text.
    virtual TTokenType Next();

    // Keyword test of the identifier reader; Word is ASCII upper case, Len its length.
    virtual bool IsKeyword(const char *word, int len);
    // Convenience for callers holding any text: upper-cases and tests it.
    bool IsKeywordText(QStringView word);

    // The text of the last token of a kind; a keyword's runs of blanks shrink to one blank.
    QString TokenText(TTokenType kind) const;
    QString EntryText(const TParserEntry &entry, bool keyword) const;
    // Text of the token read last, and of the one before it.
    QString LastToken() const { return TokenText(FLastTokenType); }
    QString PrevToken() const;
    QStringView SourceView(int start, int length) const
    {
        return QStringView(FSource).mid(start, length);
    }

    // The state a line start inside the token read last would be in: lsNone unless that token is
    // a block comment, string or q-quote that runs over a line end (or to the end of the text).
    TLexState ContinuationState() const
    {
        TLexState state = FContinuation;
        state.InStatement = IsInStatement();
        return state;
    }
    // The state of the line start that follows a line end just read.
    TLexState LineStartState() const { return TLexState{lsNone, 0, IsInStatement()}; }

    const TParserTokenArray &LastTokens() const { return FLastTokens; }
    TTokenType LastTokenType() const { return FLastTokenType; }
    TTokenType PrevTokenType() const { return FPrevTokenType; }
    int Level() const { return FLevel; }
    void SetLevel(int value) { FLevel = value < 1 ? 0 : value; }
    int LineNr() const { return FLineNr; }
    int Pos() const { return FPos; }
    int PrevPos() const { return FPrevPos; }
    int Size() const { return FSize; }
    const QString &Source() const { return FSource; }
    TTokenType KeywordType() const { return FKeywordType; }
    void SetKeywordType(TTokenType value) { FKeywordType = value; }

protected:
    virtual bool IsKeywordA(const char *, int) { return false; }
    virtual bool IsKeywordB(const char *, int) { return false; }
    virtual bool IsKeywordC(const char *, int) { return false; }
    virtual bool IsKeywordD(const char *, int) { return false; }
    virtual bool IsKeywordE(const char *, int) { return false; }
    virtual bool IsKeywordF(const char *, int) { return false; }
    virtual bool IsKeywordG(const char *, int) { return false; }
    virtual bool IsKeywordH(const char *, int) { return false; }
    virtual bool IsKeywordI(const char *, int) { return false; }
    virtual bool IsKeywordJ(const char *, int) { return false; }
    virtual bool IsKeywordK(const char *, int) { return false; }
    virtual bool IsKeywordL(const char *, int) { return false; }
    virtual bool IsKeywordM(const char *, int) { return false; }
    virtual bool IsKeywordN(const char *, int) { return false; }
    virtual bool IsKeywordO(const char *, int) { return false; }
    virtual bool IsKeywordP(const char *, int) { return false; }
    virtual bool IsKeywordQ(const char *, int) { return false; }
    virtual bool IsKeywordR(const char *, int) { return false; }
    virtual bool IsKeywordS(const char *, int) { return false; }
    virtual bool IsKeywordT(const char *, int) { return false; }
    virtual bool IsKeywordU(const char *, int) { return false; }
    virtual bool IsKeywordV(const char *, int) { return false; }
    virtual bool IsKeywordW(const char *, int) { return false; }
    virtual bool IsKeywordX(const char *, int) { return false; }
    virtual bool IsKeywordY(const char *, int) { return false; }
    virtual bool IsKeywordZ(const char *, int) { return false; }
    virtual void DecLevel()
    {
        if (FLevel > 0) {
            --FLevel;
        }
    }
    virtual void IncLevel() { ++FLevel; }
    virtual bool IsLineCommand(const char *, int) { return false; }
    virtual bool IsException(const char *, int) { return false; }
    virtual bool IsDataType(const char *, int) { return false; }
    virtual TTokenType ReadPercent();
    virtual void UpdateLevel(const char *, int) {}
    // Whether a statement is open at the current position; a line command word counts only
    // outside a statement. The base tracks the tokens since the last ";" or line-start "/"; a
    // statement that begins with a command of the script client ends with its line.
    virtual bool IsInStatement() const { return FStatementOpen || FLevel > 0; }
    // A run restarted inside a statement stays inside it until that statement ends.
    bool RestartedInStatement() const { return FRestartOpen; }

    void SetReadProc(unsigned char ch, TReadProc proc) { FProcTable[ch] = proc; }
    void SetKeywordProc(unsigned char ch, TKeywordProc proc) { FKeywords[ch] = proc; }
    bool NoKeyword(const char *, int) { return false; }

    TTokenType ReadSemiColon();
    bool IsIdentChar(char16_t c) const { return c < 256 && FIdentifiers[c]; }
    const char16_t *Chars() const { return FChars; }
    // Source[Pos] and onwards; Chars()[Size()] is always a NUL.
    int FPos = 0;
    int FLevel = 0;
    int FLineNr = 1;

private:
    TTokenType ReadEndOfText();
    TTokenType ReadSpace();
    TTokenType ReadNewLine();
    TTokenType ReadCompare();
    TTokenType ReadString();
    TTokenType ReadParen();
    TTokenType ReadSymbol();
    TTokenType ReadComma();
    TTokenType ReadPeriod();
    TTokenType ReadNumber();
    TTokenType ReadColon();
    TTokenType ReadParamSQL();
    TTokenType ReadAt();
    TTokenType ReadIdentifier();
    TTokenType ReadMinus();
    TTokenType ReadSlash();
    TTokenType ReadBlockComment();
    TTokenType ReadMerge();
    TTokenType ReadUnknown();
    TTokenType ReadPercentEntry() { return ReadPercent(); }
    TTokenType ReadContinuation();
    // Scanners shared by the readers and the restart: they start inside the construct.
    void ScanBlockComment(int from);
    void ScanString(int from, char16_t quote);
    void ScanQQuote(int from, char16_t close);
    void SkipToLineEnd();
    bool AtLineStart(int pos) const;
    bool IsClientCommand(int start) const;

    std::array<bool, 256> FIdentifiers{};
    std::array<TKeywordProc, 256> FKeywords{};
    std::array<bool, 256> FNumbers{};
    TParserTokenArray FLastTokens{};
    TTokenType FLastTokenType = ttNull;
    int FPrevPos = 0;
    int FSize = 0;
    QString FSource;
    const char16_t *FChars = u"";
    TParserEntry FPrevToken;
    TTokenType FPrevTokenType = ttNull;
    TTokenType FKeywordType = ttNull;
    std::array<TReadProc, 256> FProcTable{};

    TLexState FPending;      // restart state for the first token of a StartParserAt run
    TLexState FContinuation; // see ContinuationState
    bool FStatementOpen = false;
    bool FStatementIsCommand = false;
    bool FRestartOpen = false;
};

// ASCII upper case of a word into a fixed buffer; false when the word does not fit (such a word
// matches no keyword).
constexpr int ParserWordMax = 64;
bool UpperWord(QStringView word, char *buffer, int &len);
