#pragma once

// Small helpers the built-in package units (PlsqlPkg*.cpp) share: declaring their members and
// reading their arguments. PL/SQL holds RAW values as their upper-case hexadecimal digits, so a
// package reads and writes bytes through PkRaw and PkRawValue.

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"

#include <QByteArray>
#include <QString>

#include <cctype>
#include <functional>
#include <optional>

namespace engine {

using TPkgArgs = std::vector<TPlValue>;
using TPkgGiven = std::vector<bool>;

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

using TPkgFn = std::function<TPlValue(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)>;

// Type classes of parameters and results (TPlExternalParam::TypeClass).
enum TPkgClass { pcAny = 0, pcNumber = 1, pcString = 2, pcBool = 3, pcDate = 4 };

inline TPlExternalParam PkgIn(const char *name, int typeClass = pcAny, bool hasDefault = false)
{
    return TPlExternalParam{QString::fromLatin1(name), TPlParamMode::pmIn, hasDefault, typeClass};
}

inline TPlExternalParam PkgOut(const char *name, int typeClass = pcAny)
{
    return TPlExternalParam{QString::fromLatin1(name), TPlParamMode::pmOut, false, typeClass};
}

inline TPlExternalParam PkgInOut(const char *name, int typeClass = pcAny)
{
    return TPlExternalParam{QString::fromLatin1(name), TPlParamMode::pmInOut, false, typeClass};
}

// Declares a member; returnClass is the result's type class for functions.
inline void PkgAdd(const char *package, const char *name, bool function,
                   std::vector<TPlExternalParam> params, TPkgFn fn, int returnClass = pcAny)
{
    auto sub = std::make_shared<TPlExternalSub>();
    sub->Name = QString::fromLatin1(package) + QLatin1Char('.') + QString::fromLatin1(name);
    sub->IsFunction = function;
    sub->ReturnClass = returnClass;
    sub->Params = std::move(params);
    sub->Invoke = std::move(fn);
    PlsqlAddBuiltinMember(QString::fromLatin1(package), std::move(sub));
}

inline QString PkgText(const TPlValue &v)
{
    return v.IsNull() ? QString() : PlToText(v);
}

// NULL stays nullopt; other values are read as numbers (ORA-06502 when they are not).
inline std::optional<double> PkgNumber(const TPlValue &v)
{
    if (v.IsNull()) {
        return std::nullopt;
    }
    if (v.Kind == TPlValue::vkBool) {
        return v.B ? 1.0 : 0.0;
    }
    if (v.IsNumber()) {
        return PlAsDouble(v);
    }
    bool ok = false;
    const double d = v.S.trimmed().toDouble(&ok);
    if (!ok) {
        PlsqlRaise(
            6502,
            QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
    }
    return d;
}

inline bool PkgBool(const TPlValue &v, bool otherwise)
{
    if (v.IsNull()) {
        return otherwise;
    }
    if (v.Kind == TPlValue::vkBool) {
        return v.B;
    }
    const std::optional<double> n = PkgNumber(v);
    return n && *n != 0;
}

inline TSessionImpl &PkgSession(TPlsqlRunContext &ctx)
{
    if (!ctx.Host) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return *ctx.Host;
}

// An index-by table of strings (DBMS_UTILITY.UNCL_ARRAY and its kin).
inline TPlTypeInfoPtr PkgStringTableType(const char *name, int length)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckAssoc;
    info->Name = QString::fromLatin1(name);
    info->Element.Kind = TPlTypeKind::tkString;
    info->Element.Length = length;
    return info;
}

// The session's state of a built-in package, made on first use.
template <typename T>
T &PkgState(TPlsqlRunContext &ctx, const char *package)
{
    std::shared_ptr<void> &slot = PlsqlStateOf(PkgSession(ctx)).Packages[QString::fromLatin1(package)];
    if (!slot) {
        slot = std::make_shared<T>();
    }
    return *std::static_pointer_cast<T>(slot);
}

}  // namespace engine
