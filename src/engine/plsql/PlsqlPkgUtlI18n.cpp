// UTL_I18N (text to and from the bytes of a character set, character references) and UTL_URL
// (escaping of URLs).

#include "engine/plsql/PlsqlPkgCommon.h"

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

void PlsqlRegisterUtlI18n()
{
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
}

}  // namespace engine
