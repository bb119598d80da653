#include "language/PLSQLParser.h"

#include <cstring>

#define BRENVO_PLSQL_RECOGNISER(L)                                                                 \
    bool TPLSQLParser::IsKeyword##L(const char *w, int l)                                          \
    {                                                                                              \
        if (TSQLParser::IsKeyword##L(w, l)) {                                                      \
            return true;                                                                           \
        }                                                                                          \
        if (WordFlags(w, l) & pwPLSQLKeyword) {                                                    \
            SetKeywordType(ttKeywordPLSQL);                                                        \
            return true;                                                                           \
        }                                                                                          \
        return false;                                                                              \
    }

BRENVO_PLSQL_RECOGNISER(A)
BRENVO_PLSQL_RECOGNISER(B)
BRENVO_PLSQL_RECOGNISER(C)
BRENVO_PLSQL_RECOGNISER(D)
BRENVO_PLSQL_RECOGNISER(E)
BRENVO_PLSQL_RECOGNISER(F)
BRENVO_PLSQL_RECOGNISER(G)
BRENVO_PLSQL_RECOGNISER(H)
BRENVO_PLSQL_RECOGNISER(I)
BRENVO_PLSQL_RECOGNISER(J)
BRENVO_PLSQL_RECOGNISER(L)
BRENVO_PLSQL_RECOGNISER(M)
BRENVO_PLSQL_RECOGNISER(N)
BRENVO_PLSQL_RECOGNISER(O)
BRENVO_PLSQL_RECOGNISER(P)
BRENVO_PLSQL_RECOGNISER(R)
BRENVO_PLSQL_RECOGNISER(S)
BRENVO_PLSQL_RECOGNISER(T)
BRENVO_PLSQL_RECOGNISER(U)
BRENVO_PLSQL_RECOGNISER(V)
BRENVO_PLSQL_RECOGNISER(W)
BRENVO_PLSQL_RECOGNISER(X)
BRENVO_PLSQL_RECOGNISER(Y)
BRENVO_PLSQL_RECOGNISER(Z)

#undef BRENVO_PLSQL_RECOGNISER

// KEY, KEEP and KILL are SQL words, but PL/SQL code is where they matter to the formatter.
bool TPLSQLParser::IsKeywordK(const char *w, int l)
{
    if (TSQLParser::IsKeywordK(w, l)) {
        SetKeywordType(ttKeywordPLSQL);
        return true;
    }
    return false;
}

bool TPLSQLParser::IsKeywordQ(const char *w, int l)
{
    return TSQLParser::IsKeywordQ(w, l);
}

bool TPLSQLParser::IsLineCommand(const char *word, int len)
{
    return TSQLParser::IsLineCommand(word, len);
}

bool TPLSQLParser::IsException(const char *word, int len)
{
    return (WordFlags(word, len) & pwException) != 0;
}

bool TPLSQLParser::IsDataType(const char *word, int len)
{
    return (WordFlags(word, len) & pwDataType) != 0;
}

namespace
{

bool PlsqlParserMatchesUpper(const char16_t *s, const char *upper)
{
    for (int i = 0; upper[i]; ++i) {
        char16_t c = s[i];
        if (c >= u'a' && c <= u'z') {
            c = char16_t(c - 32);
        }
        if (c != char16_t(upper[i])) {
            return false; // also stops at the terminating NUL
        }
    }
    return true;
}

} // namespace

TTokenType TPLSQLParser::ReadPercent()
{
    const char16_t *s = Chars() + FPos;
    if (PlsqlParserMatchesUpper(s, "%TYPE")) {
        FPos += 5;
        return ttKeyword;
    }
    if (PlsqlParserMatchesUpper(s, "%ROWTYPE")) {
        FPos += 8;
        return ttKeyword;
    }
    return TSQLParser::ReadPercent();
}

void TPLSQLParser::UpdateLevel(const char *word, int len)
{
    switch (len) {
    case 2:
        if (std::memcmp(word, "IF", 2) == 0) {
            IncLevel();
        }
        return;
    case 3:
        if (std::memcmp(word, "END", 3) == 0 && Level() > 0) {
            // The word after END belongs to it: END IF, END LOOP, END name.
            const char16_t *s = Chars();
            for (;;) {
                const char16_t c = s[FPos];
                if (FPos >= Size() || c == 0 || c == u'\n' || c == u'\r' || c == u')' ||
                    c == u',' || c == u';') {
                    break;
                }
                ++FPos;
            }
            DecLevel();
        }
        return;
    case 4:
        if (std::memcmp(word, "CASE", 4) == 0 || std::memcmp(word, "LOOP", 4) == 0) {
            IncLevel();
        }
        return;
    case 5:
        if (std::memcmp(word, "BEGIN", 5) == 0) {
            IncLevel();
        }
        return;
    case 6:
        if (std::memcmp(word, "FORALL", 6) == 0) {
            IncLevel();
        }
        return;
    case 7:
        if (std::memcmp(word, "PACKAGE", 7) == 0) {
            IncLevel();
        }
        return;
    case 9:
        if (std::memcmp(word, "TYPE BODY", 9) == 0) {
            IncLevel();
        }
        return;
    case 12:
        if (std::memcmp(word, "PACKAGE BODY", 12) == 0) {
            IncLevel();
        }
        return;
    default:
        return;
    }
}
