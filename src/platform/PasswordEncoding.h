#pragma once

#include <QByteArray>
#include <QString>

// The plain stored forms of a password. They hide a password from a glance, nothing more; the
// program stores passwords with EncryptPassword (PasswordCrypt.h) and reads these forms only
// where older settings or files hold them.

// Base64 of the UTF-8 bytes of S with a leading byte-order mark, in lines of 76 characters
// separated by CR LF.
QString EncodeBase64Text(const QString &S);
// Reverses EncodeBase64Text; characters outside the Base64 alphabet are skipped, and bytes
// without a byte-order mark are read as UTF-8.
QString DecodeBase64Text(const QString &S);

// The older one-byte scramble of single-byte text; applying it twice gives the input back.
QByteArray ScrambleText(const QByteArray &S);
QByteArray UnscrambleText(const QByteArray &S);
