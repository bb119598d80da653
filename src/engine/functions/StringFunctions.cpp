// Oracle's character functions.

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/types/OraValue.h"

#include <cmath>

namespace engine::fn {

// Oracle's internal NUMBER bytes, for DUMP.
QByteArray OracleNumberBytes(const TOraNumber &n)
{
    QByteArray out;
    if (n.IsInfiniteDecimal()) {
        // Oracle's infinities: 255,101 above every positive number, 0 below every negative one
        if (n.Dec.IsNegative()) {
            out.append(char(0));
        } else {
            out.append(char(255));
            out.append(char(101));
        }
        return out;
    }
    const TDecimalDigits d = DecimalDigitsOf(n);
    if (d.Digits.isEmpty()) {
        out.append(char(0x80));
        return out;
    }
    // Base-100 digits: align the decimal exponent to an even boundary.
    QString digits = d.Digits;
    int exp = d.Exponent;
    if (exp % 2 != 0) {
        digits.prepend(QLatin1Char('0'));
        exp += 1;
    }
    if (digits.size() % 2 != 0) {
        digits += QLatin1Char('0');
    }
    const int exp100 = exp / 2;
    QList<int> base100;
    for (int i = 0; i < digits.size(); i += 2) {
        base100.append(digits.mid(i, 2).toInt());
    }
    while (!base100.isEmpty() && base100.last() == 0) {
        base100.removeLast();
    }
    if (!d.Negative) {
        out.append(char(192 + exp100));
        for (const int b : base100) {
            out.append(char(b + 1));
        }
    } else {
        out.append(char(63 - exp100));
        for (const int b : base100) {
            out.append(char(101 - b));
        }
        if (base100.size() < 20) {
            out.append(char(102));
        }
    }
    return out;
}

namespace {

// The UTF-16 index of the character at index chars (both from 0; past the end: the size).
qint64 StrUnitOfChar(const QString &s, qint64 chars)
{
    qint64 unit = 0;
    for (qint64 k = 0; k < chars && unit < s.size(); ++k) {
        unit += s.at(int(unit)).isHighSurrogate() && unit + 1 < s.size() ? 2 : 1;
    }
    return unit;
}

// The character index of the UTF-16 index unit (both from 0).
qint64 StrCharOfUnit(const QString &s, qint64 unit)
{
    qint64 chars = 0;
    for (qint64 k = 0; k < unit && k < s.size(); ++k) {
        if (!s.at(int(k)).isLowSurrogate()) {
            ++chars;
        }
    }
    return chars;
}

// SUBSTR, SUBSTRC and SUBSTR4 count characters, a character outside the BMP as one;
// SUBSTR2 (ucs2) counts its two UTF-16 codes.
void StrSubstrOf(sqlite3_context *c, int argc, sqlite3_value **argv, bool ucs2)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QString text = Text(c, argv[0]);
    const bool wide = !ucs2 && OraHasSurrogates(text);
    const QList<uint> chars = wide ? text.toUcs4() : QList<uint>();
    qint64 pos = Integer(c, argv[1]);
    const qint64 n = wide ? chars.size() : text.size();
    if (pos == 0) {
        pos = 1;
    }
    if (pos < 0) {
        pos = n + pos + 1;
        if (pos < 1) {
            sqlite3_result_null(c);
            return;
        }
    }
    if (pos > n) {
        sqlite3_result_null(c);
        return;
    }
    qint64 len = n - pos + 1;
    if (argc > 2) {
        const qint64 want = Integer(c, argv[2]);
        if (want < 1) {
            sqlite3_result_null(c);
            return;
        }
        len = qMin(len, want);
    }
    ResultText(c, wide ? QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + (pos - 1), len)
                       : text.mid(int(pos - 1), int(len)));
}

void StrSubstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    StrSubstrOf(c, argc, argv, false);
}

void StrSubstr2(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    StrSubstrOf(c, argc, argv, true);
}

void StrSubstrb(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray s = Text(c, argv[0]).toUtf8();
    qint64 pos = Integer(c, argv[1]);
    const qint64 n = s.size();
    if (pos == 0) {
        pos = 1;
    }
    if (pos < 0) {
        pos = n + pos + 1;
        if (pos < 1) {
            sqlite3_result_null(c);
            return;
        }
    }
    if (pos > n) {
        sqlite3_result_null(c);
        return;
    }
    qint64 len = n - pos + 1;
    if (argc > 2) {
        const qint64 want = Integer(c, argv[2]);
        if (want < 1) {
            sqlite3_result_null(c);
            return;
        }
        len = qMin(len, want);
    }
    QByteArray part = s.mid(int(pos - 1), int(len));
    // Oracle replaces a cut multi-byte character with blanks; drop the partial bytes to blanks.
    while (!part.isEmpty() && (uchar(part.front()) & 0xC0) == 0x80) {
        part[0] = ' ';
    }
    ResultUtf8(c, part);
}

template <typename S>
qint64 StrInstrGeneric(const S &s, const S &sub, qint64 pos, qint64 occ)
{
    const qint64 n = s.size();
    if (occ < 1) {
        ThrowOra(1428, {QString::number(occ)});
    }
    if (pos == 0) {
        return 0;
    }
    if (pos > 0) {
        qint64 from = pos - 1;
        for (qint64 k = 0; k < occ; ++k) {
            const qint64 at = s.indexOf(sub, from);
            if (at < 0) {
                return 0;
            }
            if (k == occ - 1) {
                return at + 1;
            }
            from = at + 1;
        }
        return 0;
    }
    // Negative position: search backwards starting that many characters from the end.
    qint64 from = n + pos;
    if (from < 0) {
        return 0;
    }
    for (qint64 k = 0; k < occ; ++k) {
        const qint64 at = s.lastIndexOf(sub, from);
        if (at < 0) {
            return 0;
        }
        if (k == occ - 1) {
            return at + 1;
        }
        from = at - 1;
        if (from < 0) {
            return 0;
        }
    }
    return 0;
}

void StrInstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 pos = argc > 2 ? Integer(c, argv[2]) : 1;
    const qint64 occ = argc > 3 ? Integer(c, argv[3]) : 1;
    const QString s = Text(c, argv[0]);
    if (!OraHasSurrogates(s)) {
        sqlite3_result_int64(c, StrInstrGeneric(s, Text(c, argv[1]), pos, occ));
        return;
    }
    // positions in characters, a character outside the BMP one: searched in UTF-16 codes
    qint64 unitPos = pos;
    if (pos > 0) {
        const qint64 unit = StrUnitOfChar(s, pos - 1);
        unitPos = unit + 1 + (pos - 1 - StrCharOfUnit(s, unit));  // past the end stays past it
    } else if (pos < 0) {
        const qint64 chars = StrCharOfUnit(s, s.size());
        unitPos = chars + pos < 0 ? -(s.size() + 1) : StrUnitOfChar(s, chars + pos) - s.size();
    }
    const qint64 at = StrInstrGeneric(s, Text(c, argv[1]), unitPos, occ);
    sqlite3_result_int64(c, at > 0 ? StrCharOfUnit(s, at - 1) + 1 : 0);
}

// INSTR2: positions in UTF-16 codes (ucs2), a character outside the BMP two.
void StrInstr2(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 pos = argc > 2 ? Integer(c, argv[2]) : 1;
    const qint64 occ = argc > 3 ? Integer(c, argv[3]) : 1;
    sqlite3_result_int64(c, StrInstrGeneric(Text(c, argv[0]), Text(c, argv[1]), pos, occ));
}

// LENGTH2: UTF-16 codes (ucs2).
void StrLength2(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, Text(c, argv[0]).size());
}

void StrInstrb(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 pos = argc > 2 ? Integer(c, argv[2]) : 1;
    const qint64 occ = argc > 3 ? Integer(c, argv[3]) : 1;
    sqlite3_result_int64(c, StrInstrGeneric(Text(c, argv[0]).toUtf8(), Text(c, argv[1]).toUtf8(), pos, occ));
}

void StrPad(sqlite3_context *c, int argc, sqlite3_value **argv, bool left)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    const qint64 n = Integer(c, argv[1]);
    const QString pad = argc > 2 ? Text(c, argv[2]) : QStringLiteral(" ");
    if (n < 1 || pad.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    if (n > 32767) {
        ThrowOra(1489);
    }
    if (s.size() >= n) {
        ResultText(c, s.left(int(n)));
        return;
    }
    QString fill;
    const int need = int(n) - s.size();
    while (fill.size() < need) {
        fill += pad;
    }
    fill.truncate(need);
    ResultText(c, left ? fill + s : s + fill);
}

void StrLpad(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    StrPad(c, argc, argv, true);
}

void StrRpad(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    StrPad(c, argc, argv, false);
}

QString StrTrimSet(const QString &s, const QString &set, bool leading, bool trailing)
{
    int b = 0;
    int e = s.size();
    if (leading) {
        while (b < e && set.contains(s[b])) {
            ++b;
        }
    }
    if (trailing) {
        while (e > b && set.contains(s[e - 1])) {
            --e;
        }
    }
    return s.mid(b, e - b);
}

void StrLtrim(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, StrTrimSet(Text(c, argv[0]), argc > 1 ? Text(c, argv[1]) : QStringLiteral(" "), true, false));
}

void StrRtrim(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, StrTrimSet(Text(c, argv[0]), argc > 1 ? Text(c, argv[1]) : QStringLiteral(" "), false, true));
}

// ora_trim(s, mode, char): mode 'L', 'T' or 'B'.
void StrTrim(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || (argc > 2 && IsNull(argv[2]))) {
        sqlite3_result_null(c);
        return;
    }
    const QString mode = argc > 1 ? Text(c, argv[1]).toUpper() : QStringLiteral("B");
    const QString ch = argc > 2 ? Text(c, argv[2]) : QStringLiteral(" ");
    if (ch.size() != 1) {
        throw EOraError(30001, QStringLiteral("trim set should have only one character"));
    }
    const bool lead = mode != QLatin1String("T");
    const bool trail = mode != QLatin1String("L");
    ResultText(c, StrTrimSet(Text(c, argv[0]), ch, lead, trail));
}

void StrReplace(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString s = Text(c, argv[0]);
    if (argc < 2 || IsNull(argv[1])) {
        ResultText(c, s);
        return;
    }
    const QString from = Text(c, argv[1]);
    const QString to = argc > 2 && !IsNull(argv[2]) ? Text(c, argv[2]) : QString();
    ResultText(c, s.replace(from, to));
}

void StrTranslate(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    const QString from = Text(c, argv[1]);
    const QString to = Text(c, argv[2]);
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const int i = from.indexOf(ch);
        if (i < 0) {
            out += ch;
        } else if (i < to.size()) {
            out += to[i];
        }
    }
    ResultText(c, out);
}

void StrUpper(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, Text(c, argv[0]).toUpper());
}

void StrLower(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, Text(c, argv[0]).toLower());
}

void StrInitcap(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString s = Text(c, argv[0]);
    bool start = true;
    for (QChar &ch : s) {
        if (ch.isLetterOrNumber()) {
            ch = start ? ch.toUpper() : ch.toLower();
            start = false;
        } else {
            start = true;
        }
    }
    ResultText(c, s);
}

void StrLength(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_int64(c, sqlite3_value_bytes(argv[0]));
        return;
    }
    sqlite3_result_int64(c, OraCharCount(Text(c, argv[0])));
}

// LENGTH of a RAW: the length of its hexadecimal text, as Oracle converts a RAW to characters.
void StrRawLength(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_int64(c, 2LL * sqlite3_value_bytes(argv[0]));
        return;
    }
    StrLength(c, 1, argv);
}

void StrLengthb(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        sqlite3_result_int64(c, sqlite3_value_bytes(argv[0]));
        return;
    }
    sqlite3_result_int64(c, Text(c, argv[0]).toUtf8().size());
}

// CHR(n) in a UTF-8 database: n holds the character's bytes (CHR(50084) is 'Ä'); values below 256
// that are not a byte sequence of their own are taken as Latin-1.
void StrChr(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 n = Integer(c, argv[0]);
    if (n < 0 || n > 0xFFFFFFFFLL) {
        ThrowOra(1428, {QString::number(n)});
    }
    if (n == 0) {
        sqlite3_result_text(c, "\0", 1, SQLITE_TRANSIENT);
        return;
    }
    QByteArray bytes;
    for (qint64 v = n; v > 0; v >>= 8) {
        bytes.prepend(char(v & 0xFF));
    }
    const QString s = QString::fromUtf8(bytes);
    if (n < 128 || (!s.contains(QChar::ReplacementCharacter) && s.size() <= 2)) {
        ResultText(c, s);
        return;
    }
    ResultText(c, QString(QChar(char16_t(n & 0xFF))));
}

void StrNchr(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 n = Integer(c, argv[0]);
    if (n < 0 || n > 0x10FFFF) {
        ThrowOra(1428, {QString::number(n)});
    }
    const char32_t cp = char32_t(n);
    ResultText(c, QString::fromUcs4(&cp, 1));
}

void StrAscii(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    if (s.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    const int len = s[0].isHighSurrogate() && s.size() > 1 ? 2 : 1;
    const QByteArray b = s.left(len).toUtf8();
    qint64 v = 0;
    for (const char ch : b) {
        v = (v << 8) | uchar(ch);
    }
    sqlite3_result_int64(c, v);
}

void StrConcat(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i])) {
            continue;
        }
        if (sqlite3_value_type(argv[i]) == SQLITE_TEXT) {
            out += Utf8(argv[i]);
        } else {
            out += Text(c, argv[i]).toUtf8();
        }
    }
    ResultUtf8(c, out);
}

void StrReverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        QByteArray b(static_cast<const char *>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
        std::reverse(b.begin(), b.end());
        ResultBlob(c, b);
        return;
    }
    QString s = Text(c, argv[0]);
    std::reverse(s.begin(), s.end());
    ResultText(c, s);
}

void StrSoundex(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]).toUpper();
    static const char codes[] = "01230120022455012623010202"; // A..Z
    QString out;
    char last = 0;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 'A' || u > 'Z') {
            continue;
        }
        const char code = codes[u - 'A'];
        if (out.isEmpty()) {
            out += ch;
            last = code;
            continue;
        }
        if (code != '0' && code != last) {
            out += QLatin1Char(code);
            if (out.size() == 4) {
                break;
            }
        }
        // H and W do not separate equal codes; vowels do.
        if (u != 'H' && u != 'W') {
            last = code;
        }
    }
    if (out.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, out.leftJustified(4, QLatin1Char('0')));
}

// ora_dump(value, typecode [, format]): "Typ=1 Len=3: 97,98,99".
void StrDump(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        ResultText(c, QStringLiteral("NULL"));
        return;
    }
    TOraTypeCode kind = argc > 1 ? TypeCodeArg(argv[1]) : TOraTypeCode::otUnknown;
    const int fmt = argc > 2 && !IsNull(argv[2]) ? int(Integer(c, argv[2])) : 10;
    QByteArray bytes;
    int typ = 1;
    const int st = sqlite3_value_type(argv[0]);
    if (kind == TOraTypeCode::otUnknown) {
        kind = st == SQLITE_INTEGER || st == SQLITE_FLOAT ? TOraTypeCode::otNumber
               : st == SQLITE_BLOB                        ? TOraTypeCode::otRaw
                                                          : TOraTypeCode::otVarchar2;
    }
    TOraType t;
    t.Code = kind;
    typ = t.OracleTypeCode();
    if (t.IsNumeric()) {
        bytes = OracleNumberBytes(Number(c, argv[0]));
        typ = 2;
    } else if (kind == TOraTypeCode::otDate) {
        const TOraDateTime d = DateTime(c, argv[0]);
        bytes.append(char(d.Year / 100 + 100));
        bytes.append(char(d.Year % 100 + 100));
        bytes.append(char(d.Month));
        bytes.append(char(d.Day));
        bytes.append(char(d.Hour + 1));
        bytes.append(char(d.Minute + 1));
        bytes.append(char(d.Second + 1));
    } else if (st == SQLITE_BLOB) {
        bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
    } else {
        bytes = Text(c, argv[0]).toUtf8();
    }
    QStringList parts;
    for (const char b : bytes) {
        const uchar u = uchar(b);
        if (fmt % 1000 == 16) {
            parts << QString::number(u, 16);
        } else if (fmt % 1000 == 8) {
            parts << QString::number(u, 8);
        } else if (fmt % 1000 == 17 && u >= 32 && u < 127) {
            parts << QString(QLatin1Char(char(u)));
        } else {
            parts << QString::number(u);
        }
    }
    ResultText(c, QStringLiteral("Typ=%1 Len=%2: %3").arg(typ).arg(bytes.size()).arg(parts.join(QLatin1Char(','))));
}

const TFnDef kStringFunctions[] = {
    {"ora_substr", 2, true, Guarded<StrSubstr>},
    {"ora_substr", 3, true, Guarded<StrSubstr>},
    {"ora_substrb", 2, true, Guarded<StrSubstrb>},
    {"ora_substrb", 3, true, Guarded<StrSubstrb>},
    {"ora_substr2", 2, true, Guarded<StrSubstr2>},
    {"ora_substr2", 3, true, Guarded<StrSubstr2>},
    {"ora_instr2", 2, true, Guarded<StrInstr2>},
    {"ora_instr2", 3, true, Guarded<StrInstr2>},
    {"ora_instr2", 4, true, Guarded<StrInstr2>},
    {"ora_length2", 1, true, Guarded<StrLength2>},
    {"ora_instr", 2, true, Guarded<StrInstr>},
    {"ora_instr", 3, true, Guarded<StrInstr>},
    {"ora_instr", 4, true, Guarded<StrInstr>},
    {"ora_instrb", 2, true, Guarded<StrInstrb>},
    {"ora_instrb", 3, true, Guarded<StrInstrb>},
    {"ora_instrb", 4, true, Guarded<StrInstrb>},
    {"ora_lpad", 2, true, Guarded<StrLpad>},
    {"ora_lpad", 3, true, Guarded<StrLpad>},
    {"ora_rpad", 2, true, Guarded<StrRpad>},
    {"ora_rpad", 3, true, Guarded<StrRpad>},
    {"ora_ltrim", 1, true, Guarded<StrLtrim>},
    {"ora_ltrim", 2, true, Guarded<StrLtrim>},
    {"ora_rtrim", 1, true, Guarded<StrRtrim>},
    {"ora_rtrim", 2, true, Guarded<StrRtrim>},
    {"ora_trim", 1, true, Guarded<StrTrim>},
    {"ora_trim", 3, true, Guarded<StrTrim>},
    {"ora_replace", 2, true, Guarded<StrReplace>},
    {"ora_replace", 3, true, Guarded<StrReplace>},
    {"ora_translate", 3, true, Guarded<StrTranslate>},
    {"ora_upper", 1, true, Guarded<StrUpper>},
    {"ora_lower", 1, true, Guarded<StrLower>},
    {"ora_initcap", 1, true, Guarded<StrInitcap>},
    {"ora_length", 1, true, Guarded<StrLength>},
    {"ora_raw_length", 1, true, Guarded<StrRawLength>},
    {"ora_lengthb", 1, true, Guarded<StrLengthb>},
    {"ora_chr", 1, true, Guarded<StrChr>},
    {"ora_nchr", 1, true, Guarded<StrNchr>},
    {"ora_ascii", 1, true, Guarded<StrAscii>},
    {"ora_concat", -1, true, Guarded<StrConcat>},
    {"ora_reverse", 1, true, Guarded<StrReverse>},
    {"ora_soundex", 1, true, Guarded<StrSoundex>},
    {"ora_dump", 1, true, Guarded<StrDump>},
    {"ora_dump", 2, true, Guarded<StrDump>},
    {"ora_dump", 3, true, Guarded<StrDump>},
};

// The collations BINARY_CI (case ignored) and BINARY_AI (accents and case ignored): both sides
// are folded, then compared by code point as BINARY compares.
QString StrFoldCase(const char *data, int size)
{
    return QString::fromUtf8(data, size).toCaseFolded();
}

QString StrFoldAccents(const char *data, int size)
{
    const QString decomposed = QString::fromUtf8(data, size).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() != QChar::Mark_NonSpacing) {
            out += ch;
        }
    }
    return out.toCaseFolded();
}

template <QString (*Fold)(const char *, int)>
int StrCompareFolded(void *, int sizeA, const void *a, int sizeB, const void *b)
{
    const QString fa = Fold(static_cast<const char *>(a), sizeA);
    const QString fb = Fold(static_cast<const char *>(b), sizeB);
    const int r = QString::compare(fa, fb, Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

bool RegisterStringFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    if (sqlite3_create_collation(db, "BINARY_CI", SQLITE_UTF8, nullptr, StrCompareFolded<StrFoldCase>) != SQLITE_OK ||
        sqlite3_create_collation(db, "BINARY_AI", SQLITE_UTF8, nullptr, StrCompareFolded<StrFoldAccents>) != SQLITE_OK) {
        if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        return false;
    }
    return RegisterTable(db, context, kStringFunctions, int(std::size(kStringFunctions)), error);
}

} // namespace engine::fn
