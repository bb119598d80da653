// UTL_I18N (text to and from the bytes of a character set, character references) and UTL_URL
// (escaping of URLs).

#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/types/OraError.h"

#include <map>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>
#include <cstring>

namespace engine {

namespace {

constexpr const char *kI18n = "UTL_I18N";
constexpr const char *kUrl = "UTL_URL";

enum class TCharset { csUtf8, csUtf16, csLatin1, csAscii };

// Oracle's name of a character set (NULL: the database's, AL32UTF8); IANA names are read too.
TCharset UiCharset(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n == QLatin1String("AL32UTF8") || n == QLatin1String("UTF8") || n == QLatin1String("UTF-8")) {
        return TCharset::csUtf8;
    }
    if (n == QLatin1String("AL16UTF16") || n == QLatin1String("UTF-16") || n == QLatin1String("UTF-16BE")) {
        return TCharset::csUtf16;
    }
    if (n == QLatin1String("WE8ISO8859P1") || n == QLatin1String("ISO-8859-1")) {
        return TCharset::csLatin1;
    }
    if (n == QLatin1String("US7ASCII") || n == QLatin1String("US-ASCII")) {
        return TCharset::csAscii;
    }
    PlsqlRaise(1482, QStringLiteral("unsupported character set"));
}

bool UiFits(char32_t c, TCharset cs)
{
    switch (cs) {
    case TCharset::csLatin1: return c < 256;
    case TCharset::csAscii: return c < 128;
    default: return true;
    }
}

QByteArray UiBytes(const QString &text, TCharset cs)
{
    switch (cs) {
    case TCharset::csUtf8: return text.toUtf8();
    case TCharset::csUtf16: {
        QStringEncoder encode(QStringConverter::Utf16BE);
        return encode(text);
    }
    default: break;
    }
    // characters the set lacks become its replacement character, as a conversion does
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        out += UiFits(c, cs) ? char(c) : '?';
    }
    return out;
}

QString UiText(const QByteArray &bytes, TCharset cs)
{
    switch (cs) {
    case TCharset::csUtf8: return QString::fromUtf8(bytes);
    case TCharset::csUtf16: {
        QStringDecoder decode(QStringConverter::Utf16BE);
        return decode(bytes);
    }
    default: return QString::fromLatin1(bytes);
    }
}

// UTL_URL: characters that never need escaping, and those with a meaning in a URL.
bool UuUnreserved(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c > 0 && c < 128 && std::strchr("-_.!~*'()", int(c)) != nullptr);
}

bool UuReserved(char32_t c)
{
    return c > 0 && c < 128 && std::strchr(";/?:@&=+$,[]", int(c)) != nullptr;
}

}  // namespace

namespace {

// Oracle's character sets and their Internet (IANA) names.
struct TUiCharsetName {
    const char *Oracle;
    const char *Iana;
};
constexpr TUiCharsetName kUiCharsetNames[] = {
    {"UTF8", "UTF-8"}, {"AL32UTF8", "UTF-8"}, {"US7ASCII", "US-ASCII"}, {"WE8ISO8859P1", "ISO-8859-1"},
    {"EE8ISO8859P2", "ISO-8859-2"}, {"SE8ISO8859P3", "ISO-8859-3"}, {"NEE8ISO8859P4", "ISO-8859-4"},
    {"CL8ISO8859P5", "ISO-8859-5"}, {"AR8ISO8859P6", "ISO-8859-6"}, {"EL8ISO8859P7", "ISO-8859-7"},
    {"IW8ISO8859P8", "ISO-8859-8"}, {"WE8ISO8859P9", "ISO-8859-9"}, {"NE8ISO8859P10", "ISO-8859-10"},
    {"BLT8ISO8859P13", "ISO-8859-13"}, {"WE8ISO8859P15", "ISO-8859-15"}, {"EE8MSWIN1250", "WINDOWS-1250"},
    {"CL8MSWIN1251", "WINDOWS-1251"}, {"WE8MSWIN1252", "WINDOWS-1252"}, {"EL8MSWIN1253", "WINDOWS-1253"},
    {"TR8MSWIN1254", "WINDOWS-1254"}, {"IW8MSWIN1255", "WINDOWS-1255"}, {"AR8MSWIN1256", "WINDOWS-1256"},
    {"BLT8MSWIN1257", "WINDOWS-1257"}, {"VN8MSWIN1258", "WINDOWS-1258"}, {"CL8KOI8R", "KOI8-R"},
    {"CL8KOI8U", "KOI8-U"}, {"JA16SJIS", "SHIFT_JIS"}, {"JA16EUC", "EUC-JP"}, {"ISO2022-JP", "ISO-2022-JP"},
    {"KO16KSC5601", "EUC-KR"}, {"ZHS16GBK", "GBK"}, {"ZHS16CGB231280", "GB2312"}, {"ZHS32GB18030", "GB18030"},
    {"ZHT16BIG5", "BIG5"}, {"ZHT16HKSCS", "BIG5-HKSCS"}, {"TH8TISASCII", "TIS-620"}, {"AL16UTF16", "UTF-16BE"},
    {"AL16UTF16LE", "UTF-16LE"},
};

}  // namespace

void PlsqlRegisterUtlI18n()
{
    PlsqlDefineBuiltinConstant(kI18n, "GENERIC_CONTEXT", TPlValue::Int(0));
    PlsqlDefineBuiltinConstant(kI18n, "MAIL_CONTEXT", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(kI18n, "ORACLE_TO_IANA", TPlValue::Int(0));
    PlsqlDefineBuiltinConstant(kI18n, "IANA_TO_ORACLE", TPlValue::Int(1));
    // MAP_CHARSET: NULL for a name it does not know. Mail takes Japanese as ISO-2022-JP.
    PlsqlDefineBuiltin(kI18n, "MAP_CHARSET(CHARSET VARCHAR2, CONTEXT PLS_INTEGER :=, FLAG PLS_INTEGER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const QString name = PkgText(a[0]).trimmed().toUpper();
                           const bool mail = PkInt(a[1]).value_or(0) == 1;
                           const bool toOracle = PkInt(a[2]).value_or(0) == 1;
                           for (const TUiCharsetName &n : kUiCharsetNames) {
                               if (toOracle && name == QLatin1String(n.Iana)) {
                                   return TPlValue::Str(QString::fromLatin1(n.Oracle));
                               }
                               if (!toOracle && name == QLatin1String(n.Oracle)) {
                                   if (mail && (name == QLatin1String("JA16SJIS") || name == QLatin1String("JA16EUC"))) {
                                       return TPlValue::Str(QStringLiteral("ISO-2022-JP"));
                                   }
                                   return TPlValue::Str(QString::fromLatin1(n.Iana));
                               }
                           }
                           return TPlValue();
                       });
    // VALIDATE_CHARACTER_ENCODING: 0, or the position of the first character that is not a valid
    // character of the database's character set (a lone surrogate or a byte that was no UTF-8).
    PlsqlDefineBuiltin(kI18n, "VALIDATE_CHARACTER_ENCODING(CHAR_STR VARCHAR2) PLS_INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const QString text = PkgText(a[0]);
                           qint64 position = 0;
                           for (qsizetype i = 0; i < text.size(); ++i) {
                               ++position;
                               const QChar ch = text[i];
                               if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                                   ++i;
                                   continue;
                               }
                               if (ch.isSurrogate() || ch == QChar::ReplacementCharacter) {
                                   return TPlValue::Int(position);
                               }
                           }
                           return TPlValue::Int(0);
                       });
    PlsqlDefineBuiltin(kI18n, "STRING_TO_RAW(DATA VARCHAR2, DST_CHARSET VARCHAR2 :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return a[0].IsNull() ? TPlValue() : PkRawValue(UiBytes(PkText(a[0]), UiCharset(PkText(a[1]))));
                       });
    PlsqlDefineBuiltin(kI18n, "RAW_TO_CHAR(DATA RAW, SRC_CHARSET VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return a[0].IsNull() ? TPlValue() : TPlValue::Str(UiText(PkRaw(a[0]), UiCharset(PkText(a[1]))));
                       });
    PlsqlDefineBuiltin(kI18n, "RAW_TO_NCHAR(DATA RAW, SRC_CHARSET VARCHAR2 :=) NVARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return a[0].IsNull() ? TPlValue() : TPlValue::Str(UiText(PkRaw(a[0]), UiCharset(PkText(a[1]))));
                       });
    // Characters the page's character set cannot hold become &#xhhhh; references.
    PlsqlDefineBuiltin(kI18n, "ESCAPE_REFERENCE(STR VARCHAR2, PAGE_CS_NAME VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const TCharset cs = UiCharset(PkText(a[1]));
                           QString out;
                           for (const char32_t c : PkText(a[0]).toUcs4()) {
                               if (UiFits(c, cs)) {
                                   out += QString::fromUcs4(&c, 1);
                               } else {
                                   out += QStringLiteral("&#x%1;").arg(uint(c), 0, 16);
                               }
                           }
                           return TPlValue::Str(out);
                       });
    PlsqlDefineBuiltin(kI18n, "UNESCAPE_REFERENCE(STR VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        static const QRegularExpression ref(QStringLiteral("&(#[xX][0-9A-Fa-f]+|#[0-9]+|lt|gt|amp|quot|apos);"));
        const QString text = PkText(a[0]);
        QString out;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = ref.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(from, m.capturedStart() - from);
            const QString name = m.captured(1);
            if (name.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                                      ? name.mid(2).toUInt(&ok, 16)
                                      : name.mid(1).toUInt(&ok, 10);
                const char32_t c = char32_t(code);
                out += ok && code <= 0x10FFFF ? QString::fromUcs4(&c, 1) : m.captured(0);
            } else {
                static const QHash<QString, QString> named = {{QStringLiteral("lt"), QStringLiteral("<")},
                                                              {QStringLiteral("gt"), QStringLiteral(">")},
                                                              {QStringLiteral("amp"), QStringLiteral("&")},
                                                              {QStringLiteral("quot"), QStringLiteral("\"")},
                                                              {QStringLiteral("apos"), QStringLiteral("'")}};
                out += named.value(name);
            }
            from = m.capturedEnd();
        }
        out += text.mid(from);
        return TPlValue::Str(out);
    });

    // UTL_URL: escapes are the bytes of the characters in URL_CHARSET, ISO-8859-1 by default.
    PlsqlDefineBuiltin(kUrl, "ESCAPE(URL VARCHAR2, ESCAPE_RESERVED_CHARS BOOLEAN :=, URL_CHARSET VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const bool reserved = g[1] && a[1].Kind == TPlValue::vkBool && a[1].B;
                           const bool charsetGiven = g[2] && !a[2].IsNull();
                           const TCharset cs = charsetGiven ? UiCharset(PkText(a[2])) : TCharset::csLatin1;
                           QString out;
                           for (const char32_t c : PkText(a[0]).toUcs4()) {
                               if (UuUnreserved(c) || (!reserved && UuReserved(c))) {
                                   out += QChar(char16_t(c));
                                   continue;
                               }
                               const QByteArray bytes = UiBytes(QString::fromUcs4(&c, 1), cs);
                               for (const char b : bytes) {
                                   out += QStringLiteral("%%1").arg(uint(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0')).toUpper();
                               }
                           }
                           return TPlValue::Str(out);
                       });
    PlsqlDefineBuiltin(kUrl, "UNESCAPE(URL VARCHAR2, URL_CHARSET VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const TCharset cs = g[1] && !a[1].IsNull() ? UiCharset(PkText(a[1])) : TCharset::csLatin1;
                           const QString text = PkText(a[0]);
                           QString out;
                           QByteArray pending;
                           const auto flush = [&] {
                               if (!pending.isEmpty()) {
                                   out += UiText(pending, cs);
                                   pending.clear();
                               }
                           };
                           for (qsizetype i = 0; i < text.size(); ++i) {
                               if (text[i] == QLatin1Char('%') && i + 2 < text.size() && isxdigit(text[i + 1].toLatin1()) &&
                                   isxdigit(text[i + 2].toLatin1())) {
                                   pending += char(text.mid(i + 1, 2).toUInt(nullptr, 16));
                                   i += 2;
                                   continue;
                               }
                               flush();
                               out += text[i];
                           }
                           flush();
                           return TPlValue::Str(out);
                       });
    // UTL_LMS: FORMAT_MESSAGE puts its arguments in place of %s and %d in turn (%% is a percent
    // sign); GET_MESSAGE gives an RDBMS error's text (0), or -1 for a number it does not know.
    PlsqlDefineBuiltin("UTL_LMS",
                       "FORMAT_MESSAGE(FORMAT VARCHAR2, A1 VARCHAR2 :=, A2 VARCHAR2 :=, A3 VARCHAR2 :=, A4 VARCHAR2 :=, "
                       "A5 VARCHAR2 :=, A6 VARCHAR2 :=, A7 VARCHAR2 :=, A8 VARCHAR2 :=, A9 VARCHAR2 :=, A10 VARCHAR2 :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const QString format = PkgText(a[0]);
                           QString out;
                           size_t next = 1;
                           for (qsizetype i = 0; i < format.size(); ++i) {
                               const QChar ch = format[i];
                               const QChar after = i + 1 < format.size() ? format[i + 1] : QChar();
                               if (ch == QLatin1Char('%') && after == QLatin1Char('%')) {
                                   out += QLatin1Char('%');
                                   ++i;
                               } else if (ch == QLatin1Char('%') && (after == QLatin1Char('s') || after == QLatin1Char('d'))) {
                                   if (next < a.size()) {
                                       const QString arg = PkgText(a[next++]);
                                       out += after == QLatin1Char('d') && !arg.isEmpty() ? QString::number(PkInt(TPlValue::Str(arg)).value_or(0)) : arg;
                                   }
                                   ++i;
                               } else {
                                   out += ch;
                               }
                           }
                           return out.isEmpty() ? TPlValue() : TPlValue::Str(out);
                       });
    PlsqlDefineBuiltin("UTL_LMS",
                       "GET_MESSAGE(ERRNUM PLS_INTEGER, PRODUCT VARCHAR2, FACILITY VARCHAR2, LANGUAGE VARCHAR2, "
                       "MESSAGE OUT VARCHAR2) PLS_INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const std::optional<qint64> number = PkInt(a[0]);
                           const bool rdbms = number && PkgText(a[2]).compare(QLatin1String("ORA"), Qt::CaseInsensitive) == 0;
                           // the message as the catalogue keeps it, its arguments as %s for
                           // FORMAT_MESSAGE; the texts of the errors code most often looks up
                           static const std::map<int, const char *> templates{
                               {1, "unique constraint (%s.%s) violated"},
                               {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
                               {904, "%s: invalid identifier"},
                               {942, "table or view does not exist"},
                               {955, "name is already used by an existing object"},
                               {1031, "insufficient privileges"},
                               {1400, "cannot insert NULL into (%s)"},
                               {1403, "no data found"},
                               {1422, "exact fetch returns more than requested number of rows"},
                               {1476, "divisor is equal to zero"},
                               {1722, "invalid number"},
                               {4098, "trigger '%s.%s' is invalid and failed re-validation"},
                               {6502, "PL/SQL: numeric or value error%s"},
                               {6512, "at %sline %s"},
                               {12899, "value too large for column %s (actual: %s, maximum: %s)"},
                               {20000, "%s"}};
                           const auto known = rdbms ? templates.find(int(*number)) : templates.end();
                           QString text = known != templates.end() ? QString::fromLatin1(known->second)
                                          : rdbms                 ? PlDefaultMessage(int(*number))
                                                                  : QString();
                           if (rdbms && text.isEmpty()) {
                               text = OraMessage(int(*number));
                           }
                           if (text.isEmpty() || text == QLatin1String("error")) {
                               a[4] = TPlValue();
                               return TPlValue::Int(-1);
                           }
                           a[4] = TPlValue::Str(text);
                           return TPlValue::Int(0);
                       });
}

}  // namespace engine
