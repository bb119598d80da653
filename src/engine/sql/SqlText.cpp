#include "engine/sql/SqlText.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

const QString kDynMask = QStringLiteral("********");

quint32 DynLittleEndian(QByteArrayView bytes, int offset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Whether text holds IDENTIFIED, CONN or PASSW in any letter case: one pass for all three.
bool MayHoldPassword(QStringView text)
{
    const auto *c = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const auto holds = [&](qsizetype at, const char *word) {
        const qsizetype length = qsizetype(std::strlen(word));
        if (at + length > n) {
            return false;
        }
        for (qsizetype k = 1; k < length; ++k) {
            if ((c[at + k] & ~0x20) != word[k]) {
                return false;
            }
        }
        return true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i] & ~0x20;
        if ((u == 'I' && holds(i, "IDENTIFIED")) || (u == 'C' && holds(i, "CONN")) ||
            (u == 'P' && holds(i, "PASSW"))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The token stream the masker reads. It never fails: an unterminated literal, quoted name or
// comment runs to the end of the text.

enum class TMkKind { Space, Comment, Word, Quoted, Literal, Concat, Punct };

struct TMkToken {
    TMkKind Kind = TMkKind::Space;
    qsizetype Start = 0;
    qsizetype End = 0;
    // A literal's text between its quotes (q'[..]' and N'..' included), and whether a doubled
    // quote inside stands for one (not in a q-quoted literal).
    qsizetype InnerStart = 0;
    qsizetype InnerEnd = 0;
    bool Doubled = true;
};

bool MkIsSpace(QChar c)
{
    return c.isSpace();
}

// A character that ends a word: blanks, quotes and the punctuation a password cannot carry bare.
bool MkEndsWord(QStringView t, qsizetype i)
{
    const QChar c = t[i];
    if (MkIsSpace(c) || c == u'\'' || c == u'"' || c == u';' || c == u',' || c == u'(' ||
        c == u')' || c == u'/' || c == u'@') {
        return true;
    }
    const QChar next = i + 1 < t.size() ? t[i + 1] : QChar();
    return (c == u'-' && next == u'-') || (c == u'|' && next == u'|');
}

QChar MkClosingOf(QChar open)
{
    switch (open.unicode()) {
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'(':
        return u')';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

std::vector<TMkToken> MkTokens(QStringView t)
{
    std::vector<TMkToken> tokens;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        TMkToken k;
        k.Start = i;
        const QChar c = t[i];
        const QChar next = i + 1 < n ? t[i + 1] : QChar();
        if (MkIsSpace(c)) {
            k.Kind = TMkKind::Space;
            while (i < n && MkIsSpace(t[i])) {
                ++i;
            }
        } else if (c == u'-' && next == u'-') {
            k.Kind = TMkKind::Comment;
            while (i < n && t[i] != u'\n' && t[i] != u'\r') {
                ++i;
            }
        } else if (c == u'/' && next == u'*') {
            k.Kind = TMkKind::Comment;
            const qsizetype close = t.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'"') {
            k.Kind = TMkKind::Quoted;
            ++i;
            while (i < n) {
                if (t[i] == u'"') {
                    if (i + 1 < n && t[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == u'|' && next == u'|') {
            k.Kind = TMkKind::Concat;
            i += 2;
        } else if (MkEndsWord(t, i) && c != u'\'') {
            k.Kind = TMkKind::Punct;
            ++i;
        } else {
            // A literal: '..', N'..', Q'x..x', NQ'x..x'.
            qsizetype q = i;
            if (q < n && (t[q] == u'n' || t[q] == u'N')) {
                ++q;
            }
            bool qQuote = false;
            if (q < n && (t[q] == u'q' || t[q] == u'Q')) {
                qQuote = true;
                ++q;
            }
            const bool startsWord = i == 0 || MkEndsWord(t, i - 1);
            if (q < n && t[q] == u'\'' && (q == i || startsWord)) {
                k.Kind = TMkKind::Literal;
                if (qQuote && q + 1 < n) {
                    const QChar close = MkClosingOf(t[q + 1]);
                    k.InnerStart = q + 2;
                    k.Doubled = false;
                    qsizetype j = k.InnerStart;
                    while (j < n && !(t[j] == close && j + 1 < n && t[j + 1] == u'\'')) {
                        ++j;
                    }
                    k.InnerEnd = j;
                    i = j < n ? j + 2 : n;
                } else {
                    k.InnerStart = q + 1;
                    qsizetype j = k.InnerStart;
                    while (j < n) {
                        if (t[j] == u'\'') {
                            if (j + 1 < n && t[j + 1] == u'\'') {
                                j += 2;
                                continue;
                            }
                            break;
                        }
                        ++j;
                    }
                    k.InnerEnd = j;
                    i = j < n ? j + 1 : n;
                }
            } else {
                k.Kind = TMkKind::Word;
                while (i < n && !MkEndsWord(t, i)) {
                    ++i;
                }
            }
        }
        k.End = i;
        tokens.push_back(k);
    }
    return tokens;
}

// A part of the text that goes: with Mask set it becomes the mask, otherwise nothing (the further
// pieces of a password that concatenation spread over several literals).
struct TMkRange {
    qsizetype Start = 0;
    qsizetype End = 0;
    bool Mask = true;
};

// Stands in the text of a concatenation for an operand that is not a literal (a variable, a call).
constexpr char16_t kMkOperand = 0xE000;

bool MkIsWord(QStringView t, const TMkToken &k, QLatin1String word)
{
    return k.Kind == TMkKind::Word && t.sliced(k.Start, k.End - k.Start).compare(word, Qt::CaseInsensitive) == 0;
}

void MkCollect(QStringView t, int depth, std::vector<TMkRange> &out);

class TMkScan
{
public:
    TMkScan(QStringView text, int depth, std::vector<TMkRange> &out)
        : FText(text), FDepth(depth), FOut(out), FTokens(MkTokens(text))
    {
        for (size_t i = 0; i < FTokens.size(); ++i) {
            if (FTokens[i].Kind != TMkKind::Space && FTokens[i].Kind != TMkKind::Comment) {
                FSig.push_back(i);
            }
        }
        FUsed.assign(FTokens.size(), false);
    }

    void Run()
    {
        for (size_t s = 0; s < FSig.size(); ++s) {
            const TMkToken &k = Tok(s);
            if (MkIsWord(FText, k, QLatin1String("IDENTIFIED"))) {
                Identified(s);
            } else if (IsConnectWord(k)) {
                Connect(s);
            } else if (IsPasswordCommand(s)) {
                PasswordCommand(s);
            }
        }
        // What literals say, also when concatenation builds a statement out of several.
        for (size_t s = 0; s < FSig.size(); ++s) {
            if (Tok(s).Kind == TMkKind::Literal && !FUsed[FSig[s]]) {
                Literals(s);
            }
        }
    }

private:
    const TMkToken &Tok(size_t s) const { return FTokens[FSig[s]]; }
    bool Has(size_t s) const { return s < FSig.size(); }

    // The password that starts at significant token s: a literal or a quoted name whole, or a
    // bare word with whatever follows it without a gap (a slash, an at sign). Returns the index
    // after it; masks it.
    size_t Secret(size_t s, bool stopAtAt)
    {
        if (!Has(s)) {
            return s;
        }
        const TMkToken &first = Tok(s);
        if (first.Kind == TMkKind::Literal || first.Kind == TMkKind::Quoted) {
            Hide(first.Start, first.End);
            FUsed[FSig[s]] = true;
            return s + 1;
        }
        if (first.Kind != TMkKind::Word &&
            !(first.Kind == TMkKind::Punct &&
              (FText[first.Start] == u'/' || (!stopAtAt && FText[first.Start] == u'@')))) {
            return s;
        }
        size_t e = s + 1;
        while (Has(e) && FSig[e] == FSig[e - 1] + 1) {
            const TMkToken &k = Tok(e);
            const bool joins = k.Kind == TMkKind::Word ||
                               (k.Kind == TMkKind::Punct && (FText[k.Start] == u'/' ||
                                                            (!stopAtAt && FText[k.Start] == u'@')));
            if (!joins) {
                break;
            }
            ++e;
        }
        Hide(first.Start, Tok(e - 1).End);
        return e;
    }

    // IDENTIFIED BY [VALUES] password [REPLACE old password]
    void Identified(size_t s)
    {
        if (!Has(s + 1) || !MkIsWord(FText, Tok(s + 1), QLatin1String("BY"))) {
            return;
        }
        size_t p = s + 2;
        if (Has(p) && MkIsWord(FText, Tok(p), QLatin1String("VALUES")) && Has(p + 1) &&
            (Tok(p + 1).Kind == TMkKind::Literal || Tok(p + 1).Kind == TMkKind::Quoted ||
             Tok(p + 1).Kind == TMkKind::Word)) {
            ++p;
        }
        size_t after = Secret(p, false);
        if (after != p && Has(after) && MkIsWord(FText, Tok(after), QLatin1String("REPLACE"))) {
            Secret(after + 1, false);
            return;
        }
        // GRANT's list form gives one password per user: TO a, b IDENTIFIED BY pa, pb. What
        // follows a comma is a password unless IDENTIFIED follows it (TO a IDENTIFIED BY pa,
        // b IDENTIFIED BY pb).
        while (after != p && Has(after + 1) && Tok(after).Kind == TMkKind::Punct &&
               FText[Tok(after).Start] == u',' &&
               !(Has(after + 2) && MkIsWord(FText, Tok(after + 2), QLatin1String("IDENTIFIED")))) {
            p = after + 1;
            after = Secret(p, false);
        }
    }

    bool IsConnectWord(const TMkToken &k) const
    {
        for (const char *w : {"CONN", "CONNE", "CONNEC", "CONNECT"}) {
            if (MkIsWord(FText, k, QLatin1String(w))) {
                return true;
            }
        }
        return false;
    }

    // CONNECT user/password[@database]; CONNECT BY and CONNECT TO are clauses, not logins.
    void Connect(size_t s)
    {
        if (!Has(s + 2)) {
            return;
        }
        const TMkToken &user = Tok(s + 1);
        if (!(user.Kind == TMkKind::Word || user.Kind == TMkKind::Quoted) ||
            MkIsWord(FText, user, QLatin1String("BY")) || MkIsWord(FText, user, QLatin1String("TO"))) {
            return;
        }
        const TMkToken &slash = Tok(s + 2);
        if (slash.Kind != TMkKind::Punct || FText[slash.Start] != u'/') {
            return;
        }
        Secret(s + 3, true);
    }

    // The SQL*Plus PASSWORD command first on its line: it takes a user name only and asks for the
    // passwords, so anything written after the name is a password given by mistake.
    bool IsPasswordCommand(size_t s) const
    {
        const TMkToken &k = Tok(s);
        bool word = false;
        for (const char *w : {"PASSW", "PASSWO", "PASSWOR", "PASSWORD"}) {
            word = word || MkIsWord(FText, k, QLatin1String(w));
        }
        if (!word) {
            return false;
        }
        if (s == 0) {
            return true;
        }
        const QStringView between = FText.sliced(Tok(s - 1).End, k.Start - Tok(s - 1).End);
        return between.contains(u'\n') || between.contains(u'\r') ||
               (Tok(s - 1).Kind == TMkKind::Punct && FText[Tok(s - 1).Start] == u';');
    }

    void PasswordCommand(size_t s)
    {
        qsizetype lineEnd = FText.size();
        for (qsizetype i = Tok(s).End; i < FText.size(); ++i) {
            if (FText[i] == u'\n' || FText[i] == u'\r') {
                lineEnd = i;
                break;
            }
        }
        // the command and the user name stay; a name followed by := or a call is no command
        if (Has(s + 1) && Tok(s + 1).Start < lineEnd &&
            (Tok(s + 1).Kind == TMkKind::Punct || FText[Tok(s + 1).Start] == u':' ||
             FText[Tok(s + 1).Start] == u'=' || FText[Tok(s + 1).Start] == u'.')) {
            return;
        }
        size_t e = s + 2;
        if (!Has(e) || Tok(e).Start >= lineEnd) {
            return;
        }
        size_t last = e;
        while (Has(last + 1) && Tok(last + 1).Start < lineEnd) {
            ++last;
        }
        for (size_t i = e; i <= last; ++i) {
            FUsed[FSig[i]] = true;
        }
        Hide(Tok(e).Start, Tok(last).End);
    }

    // The literal at s and those concatenated to it: their texts joined, with a stand-in for each
    // other operand, are scanned as a statement of their own; what is found there is masked in
    // the literals it came from.
    void Literals(size_t s)
    {
        QString joined;
        std::vector<std::pair<qsizetype, qsizetype>> origin; // per joined character; -1: no source
        std::vector<size_t> pieceOf;                        // the literal each character came from
        // per joined character: the literals among a call's arguments (upper('secret')), which
        // go with the call's stand-in where it is masked
        std::vector<std::vector<size_t>> argumentsOf;
        size_t i = s;
        while (Has(i)) {
            const TMkToken &k = Tok(i);
            if (k.Kind == TMkKind::Literal) {
                FUsed[FSig[i]] = true;
                for (qsizetype j = k.InnerStart; j < k.InnerEnd; ++j) {
                    const qsizetype from = j;
                    if (k.Doubled && FText[j] == u'\'' && j + 1 < k.InnerEnd && FText[j + 1] == u'\'') {
                        ++j;
                    }
                    joined += FText[from];
                    origin.emplace_back(from, j + 1);
                    pieceOf.push_back(i);
                    argumentsOf.emplace_back();
                }
                ++i;
            } else {
                // another operand: a name, a bind variable, a call with its arguments
                joined += QChar(kMkOperand);
                origin.emplace_back(-1, -1);
                pieceOf.push_back(size_t(-1));
                argumentsOf.emplace_back();
                ++i;
                if (Has(i) && Tok(i).Kind == TMkKind::Punct && FText[Tok(i).Start] == u'(') {
                    int open = 0;
                    while (Has(i)) {
                        const QChar c = FText[Tok(i).Start];
                        if (Tok(i).Kind == TMkKind::Punct && c == u'(') {
                            ++open;
                        } else if (Tok(i).Kind == TMkKind::Punct && c == u')' && --open == 0) {
                            ++i;
                            break;
                        } else if (Tok(i).Kind == TMkKind::Literal) {
                            argumentsOf.back().push_back(i);
                        }
                        ++i;
                    }
                }
            }
            if (!(Has(i) && Tok(i).Kind == TMkKind::Concat && Has(i + 1))) {
                break;
            }
            ++i;
        }
        if (FDepth >= 8 || !MayHoldPassword(joined)) {
            return;
        }
        std::vector<TMkRange> inner;
        MkCollect(joined, FDepth + 1, inner);
        for (const TMkRange &r : inner) {
            bool mask = r.Mask;
            qsizetype pieceStart = -1;
            qsizetype pieceEnd = -1;
            size_t piece = size_t(-1);
            const auto flush = [&] {
                if (pieceStart >= 0) {
                    FOut.push_back({pieceStart, pieceEnd, mask});
                    mask = false;
                }
                pieceStart = -1;
            };
            for (qsizetype v = r.Start; v < r.End; ++v) {
                if (origin[size_t(v)].first < 0) {
                    // a call in the password's place: its literal arguments are the password
                    for (const size_t a : argumentsOf[size_t(v)]) {
                        flush();
                        piece = a;
                        pieceStart = Tok(a).InnerStart;
                        pieceEnd = Tok(a).InnerEnd;
                    }
                    continue;
                }
                if (pieceOf[size_t(v)] != piece) {
                    flush();
                    piece = pieceOf[size_t(v)];
                    pieceStart = origin[size_t(v)].first;
                }
                pieceEnd = origin[size_t(v)].second;
            }
            flush();
        }
    }

    void Hide(qsizetype start, qsizetype end) { FOut.push_back({start, end, true}); }

    QStringView FText;
    int FDepth;
    std::vector<TMkRange> &FOut;
    std::vector<TMkToken> FTokens;
    std::vector<size_t> FSig;
    std::vector<bool> FUsed;
};

void MkCollect(QStringView t, int depth, std::vector<TMkRange> &out)
{
    TMkScan(t, depth, out).Run();
}

} // namespace

QString MaskPasswords(const QString &sql)
{
    // A statement built by concatenation may spell its keywords over several literals
    // ('ident' || 'ified by ...'): such text is scanned whatever its words are.
    if (!MayHoldPassword(sql) && !sql.contains(QLatin1String("||"))) {
        return sql;
    }
    std::vector<TMkRange> ranges;
    MkCollect(sql, 0, ranges);
    if (ranges.empty()) {
        return sql;
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const TMkRange &a, const TMkRange &b) { return a.Start < b.Start; });
    QString out;
    out.reserve(sql.size());
    qsizetype last = 0;
    for (const TMkRange &r : ranges) {
        if (r.Start < last) {
            continue; // inside a part already masked
        }
        out += QStringView(sql).sliced(last, r.Start - last);
        if (r.Mask) {
            out += kDynMask;
        }
        // the line breaks stay, so that lines keep their numbers
        for (qsizetype i = r.Start; i < r.End; ++i) {
            if (sql[i] == u'\n') {
                out += u'\n';
            }
        }
        last = r.End;
    }
    out += QStringView(sql).sliced(last);
    return out;
}

TSqlIdentity SqlIdentityOf(const QString &sql)
{
    return SqlIdentityOfUtf8(sql.toUtf8());
}

TSqlIdentity SqlIdentityOfUtf8(const QByteArray &utf8)
{
    // The MD5 of the text and its terminating zero. One hash per thread, started again for each
    // text: a statement's parse is no place for the hash's allocation.
    thread_local QCryptographicHash hash(QCryptographicHash::Md5);
    hash.reset();
    hash.addData(utf8);
    hash.addData(QByteArrayView("\0", 1));
    const QByteArrayView md5 = hash.resultView();
    const quint32 high = DynLittleEndian(md5, 8);
    const quint32 low = DynLittleEndian(md5, 12);
    quint64 value = quint64(high) << 32 | low;
    static const char digits[] = "0123456789abcdfghjkmnpqrstuvwxyz";
    char id[13];
    for (int i = 12; i >= 0; --i) {
        id[i] = digits[value & 31];
        value >>= 5;
    }
    return {QString::fromLatin1(id, 13), low};
}

std::optional<quint32> SqlHashOfSqlId(const QString &sqlId)
{
    static const QLatin1StringView digits("0123456789abcdfghjkmnpqrstuvwxyz");
    if (sqlId.isEmpty() || sqlId.size() > 13) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (const QChar c : sqlId) {
        const qsizetype digit = digits.indexOf(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 5 | quint64(digit);
    }
    return quint32(value & 0xFFFFFFFFu);
}

QStringList SqlTextPieces(const QString &sql, bool newlines)
{
    QString text = sql;
    if (!newlines) {
        for (QChar &c : text) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
        }
    }
    QStringList pieces;
    for (qsizetype i = 0; i < text.size(); i += 64) {
        pieces << text.mid(i, 64);
    }
    return pieces;
}

} // namespace engine
