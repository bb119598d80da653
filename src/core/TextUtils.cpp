#include "core/TextUtils.h"

#include "core/CharCase.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace
{

bool TextUtilsIsWordDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u')':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u']':
    case u'_':
    case u'}':
        return true;
    default:
        return false;
    }
}

bool TextUtilsIsGetWordDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral("\t ()[]{}<>=:;*#-/\\|,\"'");
    return delimiters.contains(c);
}

QChar TextUtilsUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QString TextUtilsUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        c = TextUtilsUpper(c);
    }
    return r;
}

QString TextUtilsLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return r;
}

template <typename Pred> QString TextUtilsTrimRight(const QString &s, Pred inSet)
{
    qsizetype end = s.size();
    while (end > 0) {
        const QChar c = s[end - 1];
        if (c.unicode() > 255 || !inSet(c)) {
            break;
        }
        --end;
    }
    return s.left(end);
}

// Upper-cases the second letter of the first word (1-based scan from position 2).
void TextUtilsCapSecondLetter(QString &s)
{
    for (qsizetype i = 1; i < s.size(); ++i) {
        const bool hit =
            (i == 1) ? !TextUtilsIsWordDelimiter(s[0]) : TextUtilsIsWordDelimiter(s[i - 2]);
        if (hit) {
            s[i] = TextUtilsUpper(s[i]);
            return;
        }
    }
}

// Skips blanks, line breaks, "--" line comments and "/* */" block comments.
qsizetype TextUtilsSkipBlanksAndComments(const QString &s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.unicode() <= 32) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r') {
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    return i;
}

bool TextUtilsStatementStartsWith(const QStringList &sql, std::initializer_list<const char *> words)
{
    if (sql.isEmpty()) {
        return false;
    }
    const QString text = sql.join(u'\n');
    const qsizetype start = TextUtilsSkipBlanksAndComments(text);
    const QString head = TextUtilsUpper(text.mid(start, 7));
    for (const char *word : words) {
        if (head.startsWith(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

bool TextUtilsIsVowel(QChar c)
{
    switch (TextUtilsUpper(c).unicode()) {
    case u'A':
    case u'E':
    case u'I':
    case u'O':
    case u'U':
    case u'Y':
        return true;
    default:
        return false;
    }
}

QString TextUtilsDateSeparator(const QString &format, const QString &letters, QChar fallback)
{
    for (QChar c : format) {
        if (!letters.contains(c) && c != u'\'' && !c.isSpace()) {
            return c.isLetter() ? QStringLiteral("'") + c + u'\'' : QString(c);
        }
    }
    return QString(fallback);
}

} // namespace

int BoolToInt(bool Value)
{
    return Value ? 1 : 0;
}

QString BoolToText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

QString LPad(const QString &S, int Len, QChar PadChar)
{
    if (Len <= 0) {
        return QString();
    }
    const QString cut = S.left(Len);
    return QString(Len - cut.size(), PadChar) + cut;
}

QString RPad(const QString &S, int Len, QChar PadChar)
{
    if (Len <= 0) {
        return QString();
    }
    const QString cut = S.left(Len);
    return cut + QString(Len - cut.size(), PadChar);
}

QString TrimRightChars(const QString &S, QStringView CharSet)
{
    return TextUtilsTrimRight(S, [CharSet](QChar c) { return CharSet.contains(c); });
}

QString TrimRightBlanks(const QString &S)
{
    return TextUtilsTrimRight(S, [](QChar c) { return c.unicode() <= 32; });
}

QString TrimRightLineBreaks(const QString &S)
{
    return TrimRightChars(S, u"\r\n");
}

QString RemoveLineBreaks(const QString &S)
{
    QString r = S;
    r.remove(u'\r');
    r.remove(u'\n');
    return r;
}

QString KeepChars(const QString &S, const QString &Allowed)
{
    QString r;
    for (QChar c : S) {
        if (Allowed.contains(c)) {
            r += c;
        }
    }
    return r;
}

QString DoubleChar(const QString &S, QChar C)
{
    QString r;
    r.reserve(S.size());
    for (QChar c : S) {
        r += c;
        if (c == C) {
            r += c;
        }
    }
    return r;
}

QString RemoveChars(const QString &S, const QString &Chars)
{
    QString r;
    r.reserve(S.size());
    for (QChar c : S) {
        if (!Chars.contains(c)) {
            r += c;
        }
    }
    return r;
}

QString CapitalizeFirst(const QString &S)
{
    QString result = S;
    QChar *data = result.data();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (data[i] >= u'A' && data[i] <= u'Z') {
            data[i] = QChar(char16_t(data[i].unicode() + 32));
        }
    }
    if (!result.isEmpty() && data[0] >= u'a' && data[0] <= u'z') {
        data[0] = QChar(char16_t(data[0].unicode() - 32));
    }
    return result;
}

bool IsInteger(const QString &S)
{
    const QString text = S.trimmed();
    if (text.isEmpty()) {
        return false;
    }
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9') {
            return false;
        }
    }
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}

int BackPosText(const QString &SubStr, const QString &S, int StartPos)
{
    const qsizetype subLen = SubStr.size();
    if (subLen == 0 || subLen > S.size()) {
        return 0;
    }
    qsizetype start = S.size() - subLen + 1;
    if (StartPos >= 0 && StartPos < start) {
        start = StartPos;
    }
    const auto lower = [](QChar c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode();
    };
    for (qsizetype pos = start; pos >= 1; --pos) {
        qsizetype k = 0;
        while (k < subLen && lower(S[pos - 1 + k]) == lower(SubStr[k])) {
            ++k;
        }
        if (k == subLen) {
            return int(pos);
        }
    }
    return 0;
}

QString ReplaceChar(const QString &S, QChar OldChar, QChar NewChar)
{
    QString r = S;
    return r.replace(OldChar, NewChar);
}

void SplitLines(const QString &Text, QStringList &Lines)
{
    const qsizetype n = Text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        Lines.append(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < n) {
        Lines.append(Text.mid(start));
    }
}

QString ExtractDelimitedField(const QString &S, QChar Delimiter, int Index)
{
    QString result;
    QString rest = S;
    int count = Index;
    while (count > 0 && !rest.isEmpty()) {
        const qsizetype p = rest.indexOf(Delimiter);
        if (p >= 0) {
            result = rest.left(p);
            rest = rest.mid(p + 1);
        } else {
            result = rest;
            rest.clear();
        }
        --count;
    }
    if (count > 1) {
        result.clear();
    }
    return result;
}

int MaxStringLength(const QStringList &List)
{
    qsizetype longest = 0;
    for (const QString &s : List) {
        longest = qMax(longest, s.size());
    }
    return int(longest);
}

bool ExpandTabs(QStringList &Lines, int TabWidth)
{
    const QString blanks(qMax(0, TabWidth), u' ');
    bool changed = false;
    for (QString &line : Lines) {
        if (line.contains(u'\t')) {
            line.replace(u'\t', blanks);
            changed = true;
        }
    }
    return changed;
}

QString FormatByteSize(qint64 Bytes)
{
    constexpr qint64 mebi = 1048576;
    constexpr qint64 kibi = 1024;
    if (Bytes % mebi == 0) {
        return QString::number(Bytes / mebi) + u'M';
    }
    if (Bytes % kibi == 0) {
        return QString::number(Bytes / kibi) + u'K';
    }
    return QString::number(Bytes);
}

QString FormatByteSizeText(const QString &S)
{
    bool ok = false;
    const double value = QLocale::system().toDouble(S.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9.0e18) {
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(S).toStdString());
    }
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    return FormatByteSize(qint64(std::nearbyint(value)));
}

QString FormatFieldDateTime(const QVariant &Value)
{
    if (Value.isNull() || !Value.isValid()) {
        return QString();
    }
    const QDateTime dt = Value.toDateTime();
    if (!dt.isValid()) {
        return QString();
    }
    const QLocale locale = QLocale::system();
    const QString ds = TextUtilsDateSeparator(locale.dateFormat(QLocale::ShortFormat),
                                              QStringLiteral("dMy"), u'/');
    const QString ts = TextUtilsDateSeparator(locale.timeFormat(QLocale::ShortFormat),
                                              QStringLiteral("hHmsaAtp"), u':');
    return dt.toString(QStringLiteral("MM") + ds + QStringLiteral("dd") + ds +
                       QStringLiteral("yyyy, HH") + ts + QStringLiteral("mm") + ts +
                       QStringLiteral("ss"));
}

QString FormatThousands(qint64 Value, bool InKB)
{
    bool divided = false;
    if (InKB && Value >= 1024) {
        Value /= 1024;
        divided = true;
    }
    const QString digits = QString::number(Value < 0 ? -Value : Value);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += u',';
        }
        grouped += digits[i];
    }
    if (Value < 0) {
        grouped.prepend(u'-');
    }
    return divided ? grouped + QStringLiteral(" KB") : grouped;
}

bool IsNumeric(const QString &S, bool AllowFloat)
{
    bool ok = false;
    S.toInt(&ok);
    if (!ok && AllowFloat) {
        QLocale::system().toDouble(S, &ok);
    }
    return ok;
}

int HexToInt(const QString &S)
{
    bool ok = false;
    const QString digits = S.trimmed();
    const uint value = digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+')
                           ? 0
                           : digits.toUInt(&ok, 16);
    if (!ok) {
        throw EConvertError(
            QStringLiteral("'%1' is not a valid hexadecimal value").arg(S).toStdString());
    }
    return int(value);
}

QString InitCap(const QString &S)
{
    QString r = TextUtilsLower(S);
    for (QChar &c : r) {
        if (!TextUtilsIsWordDelimiter(c)) {
            c = TextUtilsUpper(c);
            break;
        }
    }
    return r;
}

QString UpperInitLow(const QString &S)
{
    return InitCap(S);
}

QString InitCapCap(const QString &S)
{
    QString r = TextUtilsLower(S);
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (i == 0 || TextUtilsIsWordDelimiter(r[i - 1])) {
            r[i] = TextUtilsUpper(r[i]);
        }
    }
    TextUtilsCapSecondLetter(r);
    return r;
}

QString InitLowCap(const QString &S)
{
    QString r = TextUtilsLower(S);
    TextUtilsCapSecondLetter(r);
    return r;
}

bool IsQueryStatement(const QStringList &SQL)
{
    return TextUtilsStatementStartsWith(SQL, {"SELECT", "WITH"});
}

bool IsPLSQLBlock(const QStringList &SQL)
{
    return TextUtilsStatementStartsWith(SQL, {"BEGIN", "DECLARE"});
}

int FindWordPos(const QString &Word, const QString &Text)
{
    for (const char *tail : {" ", "\r", "("}) {
        if (Text.startsWith(Word + QLatin1String(tail))) {
            return 1;
        }
    }
    static const char *const patterns[][2] = {{"\n", "\r"}, {"\n", " "}, {"\n", "("},
                                              {" ", "\r"},  {" ", " "},  {" ", "("}};
    for (const auto &pattern : patterns) {
        const qsizetype p =
            Text.indexOf(QLatin1String(pattern[0]) + Word + QLatin1String(pattern[1]));
        if (p >= 0) {
            return int(p) + 2;
        }
    }
    return 0;
}

QString GetWordAtPos(const QString &Text, int Index)
{
    const qsizetype n = Text.size();
    const qsizetype index = qBound(qsizetype(1), qsizetype(Index), n + 1);
    qsizetype start = index;
    while (start >= 2 && !TextUtilsIsGetWordDelimiter(Text[start - 2])) {
        --start;
    }
    qsizetype end = index;
    while (end <= n && !TextUtilsIsGetWordDelimiter(Text[end - 1])) {
        ++end;
    }
    return Text.mid(start - 1, end - start).trimmed();
}

bool HasNonIdentifierChars(const QString &S)
{
    for (QChar c : S) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'_' || c == u'#' || c == u'$';
        if (!ok) {
            return true;
        }
    }
    return false;
}

QString MakeTableAlias(const QString &TableName, int Variant)
{
    const QString t = TableName.trimmed();
    const qsizetype n = t.size();
    if (n <= 3) {
        switch (Variant) {
        case 1:
            return t.left(2);
        case 2:
            return t.mid(1, 2);
        case 3:
            return n == 0 ? QString() : QString(t[0]) + t[n - 1];
        default:
            return t;
        }
    }
    // 1-based access as the alias rules are written.
    const auto at = [&t](qsizetype p) { return t[p - 1]; };
    switch (Variant) {
    case 0:
        return t.left(3);
    case 1:
    case 2: {
        QString r(at(1));
        for (qsizetype p = (Variant == 1 ? 2 : 3); p < n && r.size() == 1; ++p) {
            const bool take = Variant == 1
                                  ? TextUtilsIsVowel(at(p - 1)) && !TextUtilsIsVowel(at(p))
                                  : TextUtilsIsVowel(at(p - 2)) && !TextUtilsIsVowel(at(p - 1)) &&
                                        !TextUtilsIsVowel(at(p));
            if (take) {
                r += at(p);
            }
        }
        return r + at(n);
    }
    case 3:
        return t.left(2) + at(n);
    case 4:
        return at(1) + t.right(2);
    case 5:
        return t.right(3);
    case 6:
        return QString(at(1)) + at(n) + at(2);
    default:
        return QString();
    }
}

QList<TSqlTopWord> SqlTopLevelWords(const QString &Text)
{
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    QList<TSqlTopWord> words;
    int depth = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = Text.at(i);
        if (c == u'\'' || c == u'"') {
            // a doubled quote inside reads as the end of one and the start of the next
            const qsizetype e = Text.indexOf(c, i + 1);
            i = e < 0 ? n : e + 1;
        } else if (c == u'-' && i + 1 < n && Text.at(i + 1) == u'-') {
            const qsizetype e = Text.indexOf(u'\n', i);
            i = e < 0 ? n : e;
        } else if (c == u'/' && i + 1 < n && Text.at(i + 1) == u'*') {
            const qsizetype e = Text.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (isWordChar(c) || c == u':') {
            const qsizetype s = i;
            ++i;
            while (i < n && isWordChar(Text.at(i))) {
                ++i;
            }
            if (depth == 0 && c != u':') {
                words.append({Text.mid(s, i - s), s, i});
            }
        } else {
            ++i;
        }
    }
    return words;
}

QString QuoteSQLStringChr(const QString &S, int Indent)
{
    // Control characters become CHR(n); everything else, characters above 127 included, stays
    // inside the quoted literal. A CR LF pair is the program's line end (the data layer's
    // line-end conversion turns the database's LF into it when reading), so it is written as the
    // LF the database holds; every other carriage return is kept as CHR(13). With an indent, the
    // expression goes on in a new line after each line feed.
    QString r;
    bool inside = false;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t code = S[i].unicode();
        if (code >= 32) {
            if (!inside) {
                r += u'\'';
                inside = true;
            }
            r += code == u'\'' ? QStringLiteral("''") : QString(S[i]);
            continue;
        }
        if (code == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') {
            continue; // written with its LF
        }
        if (inside) {
            r += QStringLiteral("' || ");
            inside = false;
        }
        r += QStringLiteral("CHR(%1)").arg(int(code));
        if (i + 1 < S.size()) {
            r += QStringLiteral(" || ");
            if (code == u'\n' && Indent > 0) {
                r += QStringLiteral("\r\n") + QString(Indent, u' ');
            }
        }
    }
    if (inside) {
        r += u'\'';
    }
    return r.isEmpty() ? QStringLiteral("''") : r;
}

QString QuoteSQLStringNChr(const QString &S)
{
    if (S.isEmpty()) {
        return QString();
    }
    const QString name = ApplyCharCase(QStringLiteral("NCHR"), ReadCharCaseSetting(ccsOther));
    QString r;
    bool inside = false;
    for (QChar c : S) {
        const char16_t code = c.unicode();
        const bool special =
            code <= 31 || (code >= 33 && code <= 38) || (code >= 127 && code <= 255);
        if (special) {
            if (inside) {
                r += u'\'';
                inside = false;
            }
            if (!r.isEmpty()) {
                r += QStringLiteral(" || ");
            }
            r += name + u'(' + QString::number(int(code)) + u')';
        } else {
            if (!inside) {
                if (!r.isEmpty()) {
                    r += QStringLiteral(" || ");
                }
                r += u'\'';
                inside = true;
            }
            r += code == u'\'' ? QStringLiteral("''") : QString(c);
        }
    }
    if (inside) {
        r += u'\'';
    }
    return r;
}

bool TextContains(const QStringList &Strings, const QString &Text)
{
    if (Text.isEmpty()) {
        return false;
    }
    for (const QString &s : Strings) {
        if (s.contains(Text, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

int IndexOfLineStartingWith(const QStringList &List, const QString &Text)
{
    if (Text.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < List.size(); ++i) {
        if (List[i].startsWith(Text)) {
            return int(i);
        }
    }
    return -1;
}
