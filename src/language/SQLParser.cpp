#include "language/SQLParser.h"

#include <cstring>
#include <iterator>

namespace
{

#include "language/ParserWords.inc"

} // namespace

namespace
{

struct TParserWordEntry {
    const char *Word = nullptr;
    unsigned Hash = 0;
    int Len = 0;
    unsigned Flags = 0;
};

constexpr unsigned ParserWordTableSize = 4096; // a power of two, well above the word count

inline bool ParserSameBytes(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

inline unsigned ParserWordHash(const char *word, int len)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < len; ++i) {
        h = (h ^ static_cast<unsigned char>(word[i])) * 16777619u;
    }
    return h;
}

struct TParserWordTable {
    TParserWordEntry Entries[ParserWordTableSize];

    TParserWordTable()
    {
        auto addAll = [this](const char *const *words, size_t count, unsigned flag) {
            for (size_t i = 0; i < count; ++i) {
                Add(words[i], flag);
            }
        };
        addAll(SqlParserKeywordWords, std::size(SqlParserKeywordWords), pwSQLKeyword);
        addAll(SqlParserPlsqlWords, std::size(SqlParserPlsqlWords), pwPLSQLKeyword);
        addAll(SqlParserExceptionWords, std::size(SqlParserExceptionWords), pwException);
        addAll(SqlParserDataTypeWords, std::size(SqlParserDataTypeWords), pwDataType);
    }

    void Add(const char *word, unsigned flag)
    {
        const int len = int(std::strlen(word));
        const unsigned hash = ParserWordHash(word, len);
        for (unsigned i = hash & (ParserWordTableSize - 1);;
             i = (i + 1) & (ParserWordTableSize - 1)) {
            TParserWordEntry &e = Entries[i];
            if (!e.Word) {
                e = TParserWordEntry{word, hash, len, flag};
                return;
            }
            if (e.Hash == hash && e.Len == len && std::memcmp(e.Word, word, size_t(len)) == 0) {
                e.Flags |= flag;
                return;
            }
        }
    }

    unsigned Find(const char *word, int len) const
    {
        const unsigned hash = ParserWordHash(word, len);
        for (unsigned i = hash & (ParserWordTableSize - 1);;
             i = (i + 1) & (ParserWordTableSize - 1)) {
            const TParserWordEntry &e = Entries[i];
            if (!e.Word) {
                return 0;
            }
            if (e.Hash == hash && e.Len == len && ParserSameBytes(e.Word, word, len)) {
                return e.Flags;
            }
        }
    }
};

const TParserWordTable &ParserWords()
{
    static const TParserWordTable table;
    return table;
}

} // namespace

unsigned ParserWordFlags(const char *upper, int len)
{
    if (len < 1 || len > ParserWordMax) {
        return 0;
    }
    return ParserWords().Find(upper, len);
}

unsigned TSQLParser::WordFlags(const char *word, int len)
{
    if (len != FMemoLen || !ParserSameBytes(word, FMemoWord, len)) {
        if (len < 0 || len > ParserWordMax) {
            return 0;
        }
        FMemoFlags = ParserWordFlags(word, len);
        FMemoLen = len;
        std::memcpy(FMemoWord, word, size_t(len));
    }
    return FMemoFlags;
}

#define BRENVO_SQL_RECOGNISER(L)                                                                   \
    bool TSQLParser::IsKeyword##L(const char *w, int l)                                            \
    {                                                                                              \
        if (TGenericParser::IsKeyword##L(w, l)) {                                                  \
            return true;                                                                           \
        }                                                                                          \
        return (WordFlags(w, l) & pwSQLKeyword) != 0;                                              \
    }

BRENVO_SQL_RECOGNISER(A)
BRENVO_SQL_RECOGNISER(B)
BRENVO_SQL_RECOGNISER(C)
BRENVO_SQL_RECOGNISER(D)
BRENVO_SQL_RECOGNISER(E)
BRENVO_SQL_RECOGNISER(F)
BRENVO_SQL_RECOGNISER(G)
BRENVO_SQL_RECOGNISER(H)
BRENVO_SQL_RECOGNISER(I)
BRENVO_SQL_RECOGNISER(J)
BRENVO_SQL_RECOGNISER(K)
BRENVO_SQL_RECOGNISER(L)
BRENVO_SQL_RECOGNISER(M)
BRENVO_SQL_RECOGNISER(N)
BRENVO_SQL_RECOGNISER(O)
BRENVO_SQL_RECOGNISER(P)
BRENVO_SQL_RECOGNISER(Q)
BRENVO_SQL_RECOGNISER(R)
BRENVO_SQL_RECOGNISER(S)
BRENVO_SQL_RECOGNISER(T)
BRENVO_SQL_RECOGNISER(U)
BRENVO_SQL_RECOGNISER(V)
BRENVO_SQL_RECOGNISER(W)
BRENVO_SQL_RECOGNISER(X)
BRENVO_SQL_RECOGNISER(Y)
BRENVO_SQL_RECOGNISER(Z)

#undef BRENVO_SQL_RECOGNISER

bool TSQLParser::IsLineCommand(const char *word, int len)
{
    switch (len) {
    case 3:
        return std::memcmp(word, "REM", 3) == 0;
    case 4:
        return std::memcmp(word, "REMA", 4) == 0;
    case 5:
        return std::memcmp(word, "REMAR", 5) == 0;
    case 6:
        return std::memcmp(word, "REMARK", 6) == 0 || std::memcmp(word, "PROMPT", 6) == 0;
    default:
        return false;
    }
}
