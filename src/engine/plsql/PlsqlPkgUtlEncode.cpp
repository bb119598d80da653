// UTL_ENCODE: Base64 and quoted-printable encodings of RAW values and of text.

#include "engine/plsql/PlsqlPkgCommon.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>

namespace engine {

namespace {

constexpr const char *kEncode = "UTL_ENCODE";
constexpr int kBase64 = 1;
constexpr int kQuotedPrintable = 2;

// Base64 in lines of 64 characters ended by CR LF, as mail bodies carry it.
QByteArray UeBase64(const QByteArray &raw)
{
    const QByteArray flat = raw.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < flat.size(); i += 64) {
        if (i > 0) {
            out += "\r\n";
        }
        out += flat.mid(i, 64);
    }
    return out;
}

QByteArray UeBase64Decode(const QByteArray &text)
{
    QByteArray clean;
    for (const char c : text) {
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
            clean += c;
        }
    }
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        PkValueError();
    }
    return *decoded;
}

// Quoted-printable (RFC 2045): lines of at most 76 characters, soft breaks "=" CR LF; line
// breaks of the data stay; blanks before a line break are encoded.
QByteArray UeQuotedPrintable(const QByteArray &raw)
{
    QByteArray out;
    int column = 0;
    const auto put = [&](const QByteArray &piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        const bool atLineEnd = i + 1 == raw.size() || raw[i + 1] == '\r';
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd)) {
            put(QByteArray(1, char(c)));
        } else {
            put(QByteArray("=") + QByteArray(1, char(c)).toHex().toUpper());
        }
    }
    return out;
}

QByteArray UeQuotedPrintableDecode(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
            i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;  // soft line break
            continue;
        }
        const QByteArray hex = text.mid(i + 1, 2);
        if (hex.size() == 2 && isxdigit(static_cast<unsigned char>(hex[0])) && isxdigit(static_cast<unsigned char>(hex[1]))) {
            out += QByteArray::fromHex(hex);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The bytes of text in a character set (NULL: the database's, AL32UTF8).
QByteArray UeEncodeText(const QString &text, const QString &charset)
{
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty() || cs == QLatin1String("AL32UTF8") || cs == QLatin1String("UTF8") || cs == QLatin1String("UTF-8")) {
        return text.toUtf8();
    }
    if (cs == QLatin1String("WE8ISO8859P1") || cs == QLatin1String("ISO-8859-1") || cs == QLatin1String("US7ASCII")) {
        return text.toLatin1();
    }
    if (cs == QLatin1String("AL16UTF16") || cs == QLatin1String("UTF-16")) {
        QStringEncoder encode(QStringConverter::Utf16BE);
        return encode(text);
    }
    PlsqlRaise(1482, QStringLiteral("unsupported character set"));
}

QString UeDecodeText(const QByteArray &bytes, const QString &charset)
{
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty() || cs == QLatin1String("AL32UTF8") || cs == QLatin1String("UTF8") || cs == QLatin1String("UTF-8")) {
        return QString::fromUtf8(bytes);
    }
    if (cs == QLatin1String("WE8ISO8859P1") || cs == QLatin1String("ISO-8859-1") || cs == QLatin1String("US7ASCII")) {
        return QString::fromLatin1(bytes);
    }
    if (cs == QLatin1String("AL16UTF16") || cs == QLatin1String("UTF-16")) {
        QStringDecoder decode(QStringConverter::Utf16BE);
        return decode(bytes);
    }
    PlsqlRaise(1482, QStringLiteral("unsupported character set"));
}

int UeEncoding(const TPkgArgs &a, const TPkgGiven &g, size_t i)
{
    const qint64 e = g[i] ? PkInt(a[i]).value_or(kQuotedPrintable) : kQuotedPrintable;
    if (e != kBase64 && e != kQuotedPrintable) {
        PkValueError();
    }
    return int(e);
}

}  // namespace

void PlsqlRegisterUtlEncode()
{
    PlsqlDefineBuiltinConstant(kEncode, "BASE64", TPlValue::Int(kBase64));
    PlsqlDefineBuiltinConstant(kEncode, "QUOTED_PRINTABLE", TPlValue::Int(kQuotedPrintable));
    PlsqlDefineBuiltin(kEncode, "BASE64_ENCODE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(UeBase64(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kEncode, "BASE64_DECODE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(UeBase64Decode(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kEncode, "QUOTED_PRINTABLE_ENCODE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(UeQuotedPrintable(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kEncode, "QUOTED_PRINTABLE_DECODE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(UeQuotedPrintableDecode(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kEncode, "TEXT_ENCODE(BUF VARCHAR2, ENCODE_CHARSET VARCHAR2 :=, ENCODING PLS_INTEGER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const QByteArray bytes = UeEncodeText(PkText(a[0]), PkText(a[1]));
                           const QByteArray coded = UeEncoding(a, g, 2) == kBase64 ? UeBase64(bytes) : UeQuotedPrintable(bytes);
                           return TPlValue::Str(QString::fromLatin1(coded));
                       });
    PlsqlDefineBuiltin(kEncode, "TEXT_DECODE(BUF VARCHAR2, ENCODE_CHARSET VARCHAR2 :=, ENCODING PLS_INTEGER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const QByteArray coded = PkText(a[0]).toLatin1();
                           const QByteArray bytes =
                               UeEncoding(a, g, 2) == kBase64 ? UeBase64Decode(coded) : UeQuotedPrintableDecode(coded);
                           return TPlValue::Str(UeDecodeText(bytes, PkText(a[1])));
                       });
}

}  // namespace engine
