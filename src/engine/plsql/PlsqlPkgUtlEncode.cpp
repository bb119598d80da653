// UTL_ENCODE: Base64, quoted-printable and uuencode encodings of RAW values, of text and of mail
// header words.

#include "engine/plsql/PlsqlPkgCommon.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>

namespace engine {

namespace {

constexpr const char *kEncode = "UTL_ENCODE";
constexpr int kBase64 = 1;
constexpr int kQuotedPrintable = 2;
// uuencode pieces: a whole file, or its first, middle and last parts for long data
constexpr int kUuComplete = 1;
constexpr int kUuHeaderPiece = 2;
constexpr int kUuMiddlePiece = 3;
constexpr int kUuEndPiece = 4;

char UuChar(int sixBits)
{
    return sixBits == 0 ? '`' : char(32 + sixBits);
}

// uuencode lines of at most 45 bytes each, every line ended by LF; the header piece starts with
// "begin <mode> <file>", the end piece closes with an empty line and "end".
QByteArray UeUuencode(const QByteArray &raw, int type, const QString &fileName, const QString &permission)
{
    QByteArray out;
    if (type == kUuComplete || type == kUuHeaderPiece) {
        out += "begin " + (permission.isEmpty() ? QByteArray("0") : permission.toLatin1()) + ' ' +
               (fileName.isEmpty() ? QByteArray("uuencode.txt") : fileName.toLatin1()) + '\n';
    }
    for (qsizetype at = 0; at < raw.size(); at += 45) {
        const QByteArray line = raw.mid(at, 45);
        out += UuChar(int(line.size()));
        for (qsizetype i = 0; i < line.size(); i += 3) {
            const auto byte = [&line](qsizetype k) { return k < line.size() ? static_cast<unsigned char>(line[k]) : 0u; };
            const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
            out += UuChar(int((v >> 18) & 63));
            out += UuChar(int((v >> 12) & 63));
            out += UuChar(int((v >> 6) & 63));
            out += UuChar(int(v & 63));
        }
        out += '\n';
    }
    if (type == kUuComplete || type == kUuEndPiece) {
        out += "`\nend\n";
    }
    return out;
}

QByteArray UeUudecode(const QByteArray &text)
{
    QByteArray out;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith("begin ") || line == "end") {
            continue;
        }
        const int count = (static_cast<unsigned char>(line[0]) - 32) & 63;
        QByteArray bytes;
        for (qsizetype i = 1; i + 3 < line.size() + 3 && bytes.size() < count; i += 4) {
            const auto six = [&line](qsizetype k) {
                return k < line.size() ? unsigned((static_cast<unsigned char>(line[k]) - 32) & 63) : 0u;
            };
            const unsigned v = (six(i) << 18) | (six(i + 1) << 12) | (six(i + 2) << 6) | six(i + 3);
            bytes += char((v >> 16) & 255);
            bytes += char((v >> 8) & 255);
            bytes += char(v & 255);
        }
        out += bytes.left(count);
    }
    return out;
}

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

// RFC 2047 encoded word: "=?charset?Q?text?=" or "=?charset?B?text?=".
QString UeMimeHeaderEncode(const QString &text, const QString &charset, int encoding)
{
    const QString cs = charset.trimmed().isEmpty() ? QStringLiteral("AL32UTF8") : charset.trimmed().toUpper();
    const QByteArray bytes = UeEncodeText(text, cs);
    const bool base64 = encoding == kBase64;
    const QByteArray coded = base64 ? bytes.toBase64() : UeQuotedPrintable(bytes).replace("=\r\n", "");
    return QStringLiteral("=?") + cs + (base64 ? QStringLiteral("?B?") : QStringLiteral("?Q?")) +
           QString::fromLatin1(coded) + QStringLiteral("?=");
}

// Decodes every encoded word of a header; text between words stays as it is.
QString UeMimeHeaderDecode(const QString &text)
{
    QString out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype start = text.indexOf(QStringLiteral("=?"), at);
        if (start < 0) {
            out += text.mid(at);
            break;
        }
        const qsizetype q1 = text.indexOf(u'?', start + 2);
        const qsizetype q2 = q1 < 0 ? -1 : text.indexOf(u'?', q1 + 1);
        const qsizetype end = q2 < 0 ? -1 : text.lastIndexOf(QStringLiteral("?="));
        if (q1 < 0 || q2 != q1 + 2 || end <= q2) {
            out += text.mid(at);
            break;
        }
        out += text.mid(at, start - at);
        const QString cs = text.mid(start + 2, q1 - start - 2);
        const QChar kind = text.at(q1 + 1).toUpper();
        const QByteArray coded = text.mid(q2 + 1, end - q2 - 1).toLatin1();
        if (kind == u'B') {
            out += UeDecodeText(UeBase64Decode(coded), cs);
        } else if (kind == u'Q') {
            out += UeDecodeText(UeQuotedPrintableDecode(QByteArray(coded).replace('_', ' ')), cs);
        } else {
            PkValueError();
        }
        at = end + 2;
    }
    return out;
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
    PlsqlDefineBuiltinConstant(kEncode, "COMPLETE", TPlValue::Int(kUuComplete));
    PlsqlDefineBuiltinConstant(kEncode, "HEADER_PIECE", TPlValue::Int(kUuHeaderPiece));
    PlsqlDefineBuiltinConstant(kEncode, "MIDDLE_PIECE", TPlValue::Int(kUuMiddlePiece));
    PlsqlDefineBuiltinConstant(kEncode, "END_PIECE", TPlValue::Int(kUuEndPiece));
    PlsqlDefineBuiltin(kEncode, "UUENCODE(R RAW, TYPE PLS_INTEGER :=, FILENAME VARCHAR2 :=, PERMISSION VARCHAR2 :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const qint64 type = g[1] ? PkInt(a[1]).value_or(kUuComplete) : kUuComplete;
                           if (type < kUuComplete || type > kUuEndPiece) {
                               PkValueError();
                           }
                           return PkRawValue(UeUuencode(PkRaw(a[0]), int(type), g[2] ? PkText(a[2]) : QString(),
                                                        g[3] ? PkText(a[3]) : QString()));
                       });
    PlsqlDefineBuiltin(kEncode, "UUDECODE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(UeUudecode(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kEncode, "MIMEHEADER_ENCODE(BUF VARCHAR2, ENCODE_CHARSET VARCHAR2 :=, ENCODING PLS_INTEGER :=) VARCHAR2",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           return TPlValue::Str(UeMimeHeaderEncode(PkText(a[0]), PkText(a[1]), UeEncoding(a, g, 2)));
                       });
    PlsqlDefineBuiltin(kEncode, "MIMEHEADER_DECODE(BUF VARCHAR2) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : TPlValue::Str(UeMimeHeaderDecode(PkText(a[0])));
    });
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
