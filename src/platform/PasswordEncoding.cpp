#include "platform/PasswordEncoding.h"

#include <QStringDecoder>

namespace
{

// Part of the older stored format: values scrambled with another constant do not read back.
constexpr char PasswordScrambleConstant = 0x5A;

} // namespace

QString EncodeBase64Text(const QString &S)
{
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += S.toUtf8();
    const QByteArray encoded = bytes.toBase64();
    QString result;
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0) {
            result += QStringLiteral("\r\n");
        }
        result += QString::fromLatin1(encoded.mid(i, 76));
    }
    return result;
}

QString DecodeBase64Text(const QString &S)
{
    QByteArray clean;
    clean.reserve(S.size());
    for (const QChar c : S) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '+' || u == '/' || u == '=') {
            clean += char(u);
        }
    }
    const QByteArray bytes = QByteArray::fromBase64(clean);
    // A byte-order mark names the encoding; without one the bytes are UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    // The decoder drops the leading mark.
    return decoder(bytes);
}

QByteArray ScrambleText(const QByteArray &S)
{
    QByteArray result(S);
    for (char &c : result) {
        c = char(c ^ PasswordScrambleConstant);
    }
    return result;
}

QByteArray UnscrambleText(const QByteArray &S)
{
    return ScrambleText(S);
}
