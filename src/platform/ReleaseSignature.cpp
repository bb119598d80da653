#include "platform/ReleaseSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

bool VerifyReleaseSignature(const QByteArray &Data, const QByteArray &Signature,
                            const QString &PublicKeyBase64, QString *Reason)
{
    const auto fail = [Reason](const QString &why) {
        if (Reason) {
            *Reason = why;
        }
        return false;
    };
    if (sodium_init() < 0) {
        return fail(QStringLiteral("the signature library cannot start"));
    }
    const auto key = QByteArray::fromBase64Encoding(PublicKeyBase64.trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES) {
        return fail(QStringLiteral("the release public key is not valid"));
    }
    QByteArray signature = Signature;
    if (signature.size() != crypto_sign_BYTES) {
        const auto decoded = QByteArray::fromBase64Encoding(
            Signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != crypto_sign_BYTES) {
            return fail(QStringLiteral("the signature is malformed"));
        }
        signature = decoded.decoded;
    }
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(Data.constData()),
                                    quint64(Data.size()),
                                    reinterpret_cast<const unsigned char *>(key.decoded.constData())) !=
        0) {
        return fail(QStringLiteral("the signature does not match"));
    }
    return true;
}

QString FileSha256Hex(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}
