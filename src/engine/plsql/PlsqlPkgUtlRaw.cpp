// UTL_RAW: operations on RAW values, callable from PL/SQL and (functions) from SQL.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/types/OraNumber.h"

#include <QStringDecoder>
#include <QSysInfo>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Implements the package as captureless lambdas, registered by PlsqlRegisterUtlRaw under PL/SQL
// signature strings. A call's arguments pass through the Pk and Pl helpers into QByteArray or
// native values, are worked on locally, and come back as a TPlValue, so the routines share no
// mutable state. Null handling is a choice per routine: some return null at once, some refuse it
// through UrNeeded, and others take an empty pad or set as a request for the default. Binary
// number casts use big-endian bytes as their common form, with UrOrdered switching to or from the
// order the caller asked for.
constexpr const char *kRaw = "UTL_RAW";

// The RAW argument of a routine that refuses NULL and empty values.
QByteArray UrNeeded(const TPlValue &v)
{
    // The test is on the converted bytes, so null and zero-length input share one path. Callers go
    // on without checking the result, which relies on PkValueError not returning.
    const QByteArray r = PkRaw(v);
    if (r.isEmpty()) {
        PkValueError();
    }
    return r;
}

// BIT_AND / BIT_OR / BIT_XOR: the shorter value's missing bytes leave the longer one's as they are.
TPlValue UrBits(const TPkgArgs &a, char (*op)(char, char))
{
    if (a[0].IsNull() || a[1].IsNull()) {
        return TPlValue();
    }
    const QByteArray x = PkRaw(a[0]);
    const QByteArray y = PkRaw(a[1]);
    // Starting from a copy of the longer value is what preserves its tail; the loop then
    // overwrites only the common prefix. FF0F AND 0F gives 0F0F: the first byte is combined and
    // the second is kept. Swapping the operands is harmless only while op is symmetric, as AND, OR
    // and XOR are.
    QByteArray out = x.size() >= y.size() ? x : y;
    const qsizetype common = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < common; ++i) {
        out[i] = op(x[i], y[i]);
    }
    return PkRawValue(out);
}

// Oracle's character set names the engine converts between.
std::optional<QStringConverter::Encoding> UrCharset(const QString &name)
{
    // Names match regardless of case and surrounding blanks. An unknown name yields nullopt rather
    // than an error here, leaving CONVERT to raise it.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("AL32UTF8") || n == QLatin1String("UTF8")) {
        return QStringConverter::Utf8;
    }
    if (n == QLatin1String("AL16UTF16") || n == QLatin1String("UTF16")) {
        return QStringConverter::Utf16BE;
    }
    if (n == QLatin1String("AL16UTF16LE")) {
        return QStringConverter::Utf16LE;
    }
    // Both names share the Latin-1 codec, so the result no longer tells them apart. CONVERT
    // therefore looks at the name again to hold US7ASCII output to 7 bits.
    if (n == QLatin1String("WE8ISO8859P1") || n == QLatin1String("US7ASCII")) {
        return QStringConverter::Latin1;
    }
    return std::nullopt;
}

// NUMBER from Oracle's internal bytes (the inverse of OracleNumberBytes).
TPlValue UrNumberOfBytes(const QByteArray &b)
{
    if (b.isEmpty()) {
        PkValueError();
    }
    // Going through unsigned char matters because char may be signed: 0xC1 would otherwise turn
    // negative and break the comparisons below.
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(b[i])); };
    // Zero is the lone byte 80 and has no digit bytes, so it must be caught before the
    // empty-digits check, which would reject it.
    if (b.size() == 1 && byte(0) == 0x80) {
        return TPlValue::Int(0);
    }
    // The first byte holds sign and base-100 exponent. Positive values count up from C1 and
    // negative ones down from 3E, so C2 and 3D both mean exponent 1.
    const bool negative = byte(0) < 0x80;
    const int exponent = negative ? 0x3E - byte(0) : byte(0) - 0xC1;
    QString digits;
    qsizetype end = b.size();
    // A negative number may end with a 102 marker. It has to be dropped before the loop, where 101
    // - 102 would give -1 and be refused as a digit.
    if (negative && byte(end - 1) == 102) {
        --end;
    }
    for (qsizetype i = 1; i < end; ++i) {
        // Positive digits are stored plus one and negative ones as 101 minus the digit, so 5 is
        // byte 6 or byte 96.
        const int d = negative ? 101 - byte(i) : byte(i) - 1;
        if (d < 0 || d > 99) {
            PkValueError();
        }
        // The leading zero keeps each base-100 digit two places wide. Without it, the digits 1 and
        // 5 would read as 15 instead of 105.
        digits += QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    if (digits.isEmpty()) {
        PkValueError();
    }
    // 0.d1d2.. * 100^(exponent + 1), the base-100 digits written as pairs of decimal digits
    const int power = 2 * (exponent + 1) - int(digits.size());
    // Worked example: C2 02 18 2E has exponent 1 and digits 01 23 45, so power is 2 * 2 - 6 = -2
    // and the text 012345E-2 is 123.45. For 3E 60 66 the marker is dropped, power is 0 and -05E0
    // is -5. Going through text avoids rounding in a binary double.
    const QString text = (negative ? QStringLiteral("-") : QString()) + digits + QStringLiteral("E") + QString::number(power);
    return PlToNumber(TPlValue::Str(text));
}

// The byte order of CAST_FROM/TO_BINARY_*: 1 big endian, 2 little endian, 3 the machine's.
bool UrLittleEndian(const TPlValue &v, bool given)
{
    // Both an omitted argument and an explicit null select big endian; other values outside 1 to 3
    // raise an error.
    const qint64 e = given ? PkInt(v).value_or(1) : 1;
    if (e < 1 || e > 3) {
        PkValueError();
    }
    return e == 2 || (e == 3 && QSysInfo::ByteOrder == QSysInfo::LittleEndian);
}

// Reversal undoes itself, so the same helper serves the CAST_FROM routines after encoding and the
// CAST_TO routines before decoding.
QByteArray UrOrdered(QByteArray bytes, bool little)
{
    // bytes come in big-endian order
    if (little) {
        std::reverse(bytes.begin(), bytes.end());
    }
    return bytes;
}

// The width of the result comes from T alone, so callers choose it by the type they pass: qint32
// or float gives four bytes, double eight. The qint32 value 1 becomes 00000001 on any host.
template <typename T>
QByteArray UrBigEndian(T value)
{
    QByteArray out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

// The length must equal sizeof(T) exactly, since memcpy reads that many bytes. Double and float
// input of another length is refused here, while CAST_TO_BINARY_INTEGER pads its bytes first.
template <typename T>
T UrFromBigEndian(QByteArray bytes)
{
    if (bytes.size() != qsizetype(sizeof(T))) {
        PkValueError();
    }
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::reverse(bytes.begin(), bytes.end());
    }
    T value;
    std::memcpy(&value, bytes.constData(), sizeof(T));
    return value;
}

}  // namespace

// Handlers read arguments by position, so a[i] and g[i] must stay in step with the parameter order
// in the signature string. The g flags tell whether an argument was given, which is tested apart
// from its being null.
void PlsqlRegisterUtlRaw()
{
    // These three values are the ones UrLittleEndian tests for; change them together.
    PlsqlDefineBuiltinConstant(kRaw, "BIG_ENDIAN", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(kRaw, "LITTLE_ENDIAN", TPlValue::Int(2));
    PlsqlDefineBuiltinConstant(kRaw, "MACHINE_ENDIAN", TPlValue::Int(3));
    PlsqlDefineBuiltin(kRaw, "CAST_TO_RAW(C VARCHAR2) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : PkRawValue(PkText(a[0]).toUtf8());
    });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_VARCHAR2(R RAW) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Str(QString::fromUtf8(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_NVARCHAR2(R RAW) NVARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        // The national character set is taken as big-endian UTF-16, unlike CAST_TO_VARCHAR2, which
        // reads UTF-8.
        QStringDecoder decode(QStringConverter::Utf16BE);
        return TPlValue::Str(decode(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(kRaw,
                       "CONCAT(R1 RAW :=, R2 RAW :=, R3 RAW :=, R4 RAW :=, R5 RAW :=, R6 RAW :=, R7 RAW :=, R8 RAW :=, "
                       "R9 RAW :=, R10 RAW :=, R11 RAW :=, R12 RAW :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           QByteArray out;
                           for (const TPlValue &v : a) {
                               out += PkRaw(v);
                           }
                           return PkRawValue(out);
                       });
    PlsqlDefineBuiltin(kRaw, "LENGTH(R RAW) NUMBER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : TPlValue::Int(PkRaw(a[0]).size());
    });
    PlsqlDefineBuiltin(kRaw, "SUBSTR(R RAW, POS BINARY_INTEGER, LEN BINARY_INTEGER :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           const QByteArray r = PkRaw(a[0]);
                           const qint64 n = r.size();
                           qint64 pos = PkInt(a[1]).value_or(0);
                           if (pos < 0) {
                               // Negative positions count from the end: with 5 bytes, -2 becomes
                               // 4, the second to last. -6 becomes 0 and is refused below, as is a
                               // null position, which was turned into 0.
                               pos = n + pos + 1;
                           }
                           if (pos < 1 || pos > n) {
                               PkValueError();
                           }
                           const bool hasLen = g[2] && !a[2].IsNull();
                           const qint64 len = hasLen ? *PkInt(a[2]) : n - pos + 1;
                           // A length running past the end is an error, not cut short. With 5
                           // bytes and position 4, at most 2 is accepted.
                           if (len < 1 || len > n - pos + 1) {
                               PkValueError();
                           }
                           return PkRawValue(r.mid(pos - 1, len));
                       });
    PlsqlDefineBuiltin(kRaw, "BIT_AND(R1 RAW, R2 RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return UrBits(a, [](char x, char y) { return char(x & y); });
    });
    PlsqlDefineBuiltin(kRaw, "BIT_OR(R1 RAW, R2 RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return UrBits(a, [](char x, char y) { return char(x | y); });
    });
    PlsqlDefineBuiltin(kRaw, "BIT_XOR(R1 RAW, R2 RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return UrBits(a, [](char x, char y) { return char(x ^ y); });
    });
    PlsqlDefineBuiltin(kRaw, "BIT_COMPLEMENT(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNull()) {
            return TPlValue();
        }
        QByteArray r = PkRaw(a[0]);
        for (char &c : r) {
            c = char(~c);
        }
        return PkRawValue(r);
    });
    PlsqlDefineBuiltin(kRaw, "COMPARE(R1 RAW, R2 RAW, PAD RAW :=) NUMBER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        QByteArray x = PkRaw(a[0]);
        QByteArray y = PkRaw(a[1]);
        const QByteArray pad = PkRaw(a[2]);
        // Only the first byte of the pad is used, with 00 as the default.
        const char fill = pad.isEmpty() ? '\0' : pad[0];
        const qsizetype n = std::max(x.size(), y.size());
        // Padding both sides to the longer length lets one loop compare them without bounds
        // checks. 0102 against 010203 differs at position 3 with the default pad, but is equal (0)
        // with pad 03.
        x.append(n - x.size(), fill);
        y.append(n - y.size(), fill);
        for (qsizetype i = 0; i < n; ++i) {
            if (x[i] != y[i]) {
                return TPlValue::Int(i + 1);
            }
        }
        return TPlValue::Int(0);
    });
    PlsqlDefineBuiltin(kRaw, "CONVERT(R RAW, TO_CHARSET VARCHAR2, FROM_CHARSET VARCHAR2) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const QByteArray r = UrNeeded(a[0]);
                           // The target character set comes before the source in the argument
                           // list, so a[1] feeds the encoder and a[2] the decoder.
                           const std::optional<QStringConverter::Encoding> to = UrCharset(PkText(a[1]));
                           const std::optional<QStringConverter::Encoding> from = UrCharset(PkText(a[2]));
                           if (!to || !from) {
                               PkValueError();
                           }
                           QStringDecoder decode(*from);
                           QString text = decode(r);
                           // Latin-1 would let codes 128 to 255 through, so they are replaced
                           // while still text. UTF-8 C3A9 decodes to U+00E9 and leaves as 3F.
                           if (PkText(a[1]).trimmed().toUpper() == QLatin1String("US7ASCII")) {
                               for (QChar &c : text) {
                                   c = c.unicode() < 128 ? c : QLatin1Char('?');
                               }
                           }
                           QStringEncoder encode(*to);
                           return PkRawValue(encode(text));
                       });
    PlsqlDefineBuiltin(kRaw, "TRANSLATE(R RAW, FROM_SET RAW, TO_SET RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QByteArray r = UrNeeded(a[0]);
        const QByteArray from = UrNeeded(a[1]);
        const QByteArray to = UrNeeded(a[2]);
        QByteArray out;
        for (const char c : r) {
            // The first match wins, so a repeated byte in the from set has no effect after its
            // first place. Bytes not listed are copied, and listed ones without a counterpart are
            // dropped: 010203 with from 0203 and to AA gives 01AA.
            const qsizetype at = from.indexOf(c);
            if (at < 0) {
                out += c;
            } else if (at < to.size()) {
                out += to[at];
            }
        }
        return PkRawValue(out);
    });
    PlsqlDefineBuiltin(kRaw, "TRANSLITERATE(R RAW, TO_SET RAW :=, FROM_SET RAW :=, PAD RAW :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           QByteArray r = UrNeeded(a[0]);
                           const QByteArray to = PkRaw(a[1]);
                           QByteArray from = PkRaw(a[2]);
                           // With no from set, the identity table makes each byte's index its own
                           // value, so the to set acts as a lookup table starting at 00.
                           if (from.isEmpty()) {
                               for (int i = 0; i < 256; ++i) {
                                   from += char(i);
                               }
                           }
                           const QByteArray pad = PkRaw(a[3]);
                           for (char &c : r) {
                               const qsizetype at = from.indexOf(c);
                               if (at >= 0) {
                                   // Unlike TRANSLATE, a listed byte without a counterpart becomes
                                   // the pad byte, so the length does not change: 010203 with to
                                   // AA, from 0203 and no pad gives 01AA00.
                                   c = at < to.size() ? to[at] : (pad.isEmpty() ? '\0' : pad[0]);
                               }
                           }
                           return PkRawValue(r);
                       });
    PlsqlDefineBuiltin(kRaw, "XRANGE(START_BYTE RAW :=, END_BYTE RAW :=) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QByteArray s = PkRaw(a[0]);
        const QByteArray e = PkRaw(a[1]);
        int from = s.isEmpty() ? 0 : static_cast<unsigned char>(s[0]);
        const int to = e.isEmpty() ? 255 : static_cast<unsigned char>(e[0]);
        QByteArray out;
        // a start after the end wraps around through FF and 00
        while (true) {
            // The byte is added before the end test, so both ends are included and equal ends give
            // one byte. FE to 01 gives FE FF 00 01, and the default 00 to FF stops after 256
            // bytes.
            out += char(from);
            if (from == to) {
                break;
            }
            from = (from + 1) % 256;
        }
        return PkRawValue(out);
    });
    PlsqlDefineBuiltin(kRaw, "REVERSE(R RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        QByteArray r = UrNeeded(a[0]);
        std::reverse(r.begin(), r.end());
        return PkRawValue(r);
    });
    PlsqlDefineBuiltin(kRaw, "COPIES(R RAW, N NUMBER) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QByteArray r = UrNeeded(a[0]);
        // A null count becomes 0, which the check below refuses.
        const qint64 n = PkInt(a[1]).value_or(0);
        if (n < 1 || n * r.size() > 32767) {
            PkValueError();
        }
        return PkRawValue(r.repeated(n));
    });
    PlsqlDefineBuiltin(kRaw, "OVERLAY(OVERLAY_STR RAW, TARGET RAW, POS BINARY_INTEGER :=, LEN BINARY_INTEGER :=, PAD RAW :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           const QByteArray overlay = UrNeeded(a[0]);
                           QByteArray target = PkRaw(a[1]);
                           const qint64 pos = g[2] && !a[2].IsNull() ? *PkInt(a[2]) : 1;
                           // The length defaults to the whole overlay. A shorter one cuts the
                           // overlay, a longer one fills it with the pad byte.
                           const qint64 len = g[3] && !a[3].IsNull() ? *PkInt(a[3]) : overlay.size();
                           if (pos < 1 || len < 0) {
                               PkValueError();
                           }
                           const QByteArray pad = PkRaw(a[4]);
                           const char fill = pad.isEmpty() ? '\0' : pad[0];
                           QByteArray piece = overlay.left(len);
                           piece.append(len - piece.size(), fill);
                           // A position beyond the end first extends the target up to it: with
                           // target 01 and position 4, two fill bytes are added so that the
                           // overlay starts at the fourth byte.
                           if (target.size() < pos - 1) {
                               target.append(pos - 1 - target.size(), fill);
                           }
                           // The count replaced is limited to what the target still holds, while
                           // the whole piece is inserted, so the result can grow. Overlaying AABB
                           // on 0102 at position 2 replaces one byte and gives 01AABB. Within the
                           // target, AABB at position 2 with length 3 turns 0102030405 into
                           // 01AABB0005.
                           target.replace(pos - 1, std::min<qint64>(len, target.size() - (pos - 1)), piece);
                           return PkRawValue(target);
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_FROM_NUMBER(N NUMBER) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        // The value is normalised to a NUMBER first, then encoded in the internal form that
        // UrNumberOfBytes reads back.
        return a[0].IsNull() ? TPlValue() : PkRawValue(fn::OracleNumberBytes(PlOraNumberOf(PlToNumber(a[0]))));
    });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_NUMBER(R RAW) NUMBER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : UrNumberOfBytes(PkRaw(a[0]));
    });
    PlsqlDefineBuiltin(kRaw, "CAST_FROM_BINARY_INTEGER(N BINARY_INTEGER, ENDIANESS PLS_INTEGER :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           // The qint32 conversion fixes the result at four bytes, so 1 gives
                           // 00000001 in big endian and 01000000 in little endian.
                           return PkRawValue(UrOrdered(UrBigEndian(qint32(*PkInt(a[0]))), UrLittleEndian(a[1], g[1])));
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_BINARY_INTEGER(R RAW, ENDIANESS PLS_INTEGER :=) BINARY_INTEGER",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           QByteArray r = PkRaw(a[0]);
                           if (r.size() > 4) {
                               PkValueError();
                           }
                           // fewer than four bytes are the low-order ones
                           r = UrOrdered(r, UrLittleEndian(a[1], g[1]));
                           // Zeros may go in front only after the bytes are in big-endian order.
                           // Little-endian 0100 becomes 0001 and then 00000001, which is 1;
                           // padding first would give 65536. Short input is not sign-extended, so
                           // FF is 255, while FFFFFFFF is -1.
                           r.prepend(4 - r.size(), '\0');
                           return TPlValue::Int(UrFromBigEndian<qint32>(r));
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_FROM_BINARY_DOUBLE(N BINARY_DOUBLE, ENDIANESS PLS_INTEGER :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           // The double argument selects the eight-byte form: 1 gives
                           // 3FF0000000000000 in big endian.
                           return PkRawValue(UrOrdered(UrBigEndian(PlAsDouble(PlToNumber(a[0]))), UrLittleEndian(a[1], g[1])));
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_BINARY_DOUBLE(R RAW, ENDIANESS PLS_INTEGER :=) BINARY_DOUBLE",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           // The bytes must be read with the order they were written in; the
                           // format carries no mark to tell the two apart.
                           return TPlValue::Double(UrFromBigEndian<double>(UrOrdered(PkRaw(a[0]), UrLittleEndian(a[1], g[1]))));
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_FROM_BINARY_FLOAT(N BINARY_FLOAT, ENDIANESS PLS_INTEGER :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           // Narrowing to float must come before UrBigEndian, because it both
                           // rounds to single precision and selects four bytes instead of eight. 1
                           // gives 3F800000 in big endian.
                           return PkRawValue(UrOrdered(UrBigEndian(float(PlAsDouble(PlToNumber(a[0])))), UrLittleEndian(a[1], g[1])));
                       });
    PlsqlDefineBuiltin(kRaw, "CAST_TO_BINARY_FLOAT(R RAW, ENDIANESS PLS_INTEGER :=) BINARY_FLOAT",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           if (a[0].IsNull()) {
                               return TPlValue();
                           }
                           // Exactly four bytes are read as a float and then widened to the double
                           // that TPlValue holds. Widening is exact, but does not restore digits
                           // lost when the value was narrowed.
                           return TPlValue::Double(UrFromBigEndian<float>(UrOrdered(PkRaw(a[0]), UrLittleEndian(a[1], g[1]))));
                       });
}

}  // namespace engine
