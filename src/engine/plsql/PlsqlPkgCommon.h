#pragma once

// Small helpers the built-in package units share: PL/SQL holds RAW values as their upper-case
// hexadecimal digits, so a package reads and writes bytes through these.

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"

#include <QByteArray>
#include <QString>

#include <cctype>
#include <optional>

namespace engine {

using TPkArgs = std::vector<TPlValue>;
using TPkGiven = std::vector<bool>;

[[noreturn]] inline void PkValueError(const QString &detail = QString())
{
    PlsqlRaise(6502, detail.isEmpty() ? QStringLiteral("PL/SQL: numeric or value error")
                                      : QStringLiteral("PL/SQL: numeric or value error: ") + detail);
}

inline QString PkText(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return QString();
    case TPlValue::vkInt:
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: return PlNumberText(v);
    case TPlValue::vkBool: return v.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TPlValue::vkComposite: PkValueError();
    default: return v.S;
    }
}

// The bytes of a RAW value (its hexadecimal digits); ORA-06502 for text that is not hexadecimal.
inline QByteArray PkRaw(const TPlValue &v)
{
    const QByteArray digits = PkText(v).toLatin1();
    for (const char c : digits) {
        if (!isxdigit(static_cast<unsigned char>(c))) {
            PkValueError(QStringLiteral("hex to raw conversion error"));
        }
    }
    return QByteArray::fromHex(digits.size() % 2 ? QByteArray("0") + digits : digits);
}

inline TPlValue PkRawValue(const QByteArray &bytes)
{
    if (bytes.size() > 32767) {
        PkValueError(QStringLiteral("raw variable length too long"));
    }
    return TPlValue::Str(QString::fromLatin1(bytes.toHex().toUpper()));
}

// A whole number argument; nullopt for NULL.
inline std::optional<qint64> PkInt(const TPlValue &v)
{
    if (v.IsNull()) {
        return std::nullopt;
    }
    return PlRoundedInt(v.IsNumber() ? v : PlToNumber(v));
}

}  // namespace engine
