#pragma once

#include <QByteArray>
#include <QString>

// Whether Signature is a valid detached Ed25519 signature of Data by the key PublicKeyBase64
// (32 bytes, Base64). The signature may be raw (64 bytes) or Base64 text. Reason says why not.
bool VerifyReleaseSignature(const QByteArray &Data, const QByteArray &Signature,
                            const QString &PublicKeyBase64, QString *Reason = nullptr);

// The SHA-256 of a file's content in lower-case hexadecimal; empty when it cannot be read.
QString FileSha256Hex(const QString &FileName);
