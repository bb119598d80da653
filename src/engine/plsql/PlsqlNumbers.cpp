// NUMBER values of the interpreter: exact decimals as the SQL side keeps them.
//
// A NUMBER is vkInt while it is integral within 64 bits. Other values are vkDecimal: the small
// form is a 64-bit coefficient of at most 18 digits and a scale of 1 to 18 (I / 10^Scale, without
// trailing zeros), which covers the money and measurement values of real code and keeps loops
// on plain integer arithmetic; everything else holds a shared TDecimal. vkDouble is reserved for
// BINARY_DOUBLE and BINARY_FLOAT values, which stay binary as in Oracle.

#include "engine/plsql/PlsqlInterp.h"

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/types/OraError.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr qint64 PlPow10[19] = {1LL,
                                10LL,
                                100LL,
                                1000LL,
                                10000LL,
                                100000LL,
                                1000000LL,
                                10000000LL,
                                100000000LL,
                                1000000000LL,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL,
                                10000000000000000LL,
                                100000000000000000LL,
                                1000000000000000000LL};

constexpr qint64 PlMaxSmall = 999999999999999999LL; // 18 digits

// An integer or a small decimal as coefficient and scale.
struct TPlScaled {
    qint64 C = 0;
    int S = 0;
};

inline bool PlScaledOf(const TPlValue &v, TPlScaled &out)
{
    if (v.Kind == TPlValue::vkInt) {
        out.C = v.I;
        out.S = 0;
        return true;
    }
    if (v.Kind == TPlValue::vkDecimal && !v.Big) {
        out.C = v.I;
        out.S = v.Scale;
        return true;
    }
    return false;
}

// Oracle's errors of the shared number code become PL/SQL exceptions.
template <class F>
TOraNumber PlNumberOp(F f)
{
    try {
        return f();
    } catch (const EOraError &e) {
        PlThrow(e.Code(), e.Message());
    }
}

QString PlSmallText(qint64 c, int scale)
{
    const bool neg = c < 0;
    QString digits = QString::number(neg ? -c : c);
    QString out;
    out.reserve(digits.size() + 3);
    if (neg) {
        out += QLatin1Char('-');
    }
    if (digits.size() <= scale) {
        out += QLatin1Char('.');
        out += QString(scale - digits.size(), QLatin1Char('0'));
        out += digits;
    } else {
        out += QStringView(digits).left(digits.size() - scale);
        out += QLatin1Char('.');
        out += QStringView(digits).right(scale);
    }
    return out;
}

} // namespace

TPlValue PlSmallDecimal(qint64 coefficient, int scale)
{
    if (coefficient == 0) {
        return TPlValue::Int(0);
    }
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    if (scale == 0) {
        return TPlValue::Int(coefficient);
    }
    if (scale <= 18 && coefficient >= -PlMaxSmall && coefficient <= PlMaxSmall) {
        TPlValue v;
        v.Kind = TPlValue::vkDecimal;
        v.I = coefficient;
        v.Scale = static_cast<unsigned char>(scale);
        return v;
    }
    const bool neg = coefficient < 0;
    const uint64_t mag = neg ? uint64_t(0) - uint64_t(coefficient) : uint64_t(coefficient);
    return PlDecimalValue(TDecimal::FromParts(neg, mag, -scale));
}

TPlValue PlDecimalValue(const TDecimal &d)
{
    int64_t i = 0;
    if (d.ToInt64(&i)) {
        return TPlValue::Int(i);
    }
    const int exp = d.CoefficientExponent();
    if (exp < 0 && exp >= -18 && d.SignificantDigits() <= 18) {
        unsigned __int128 c = 0;
        if (d.Coefficient().ToU128(&c)) {
            const qint64 s = qint64(c);
            return PlSmallDecimal(d.IsNegative() ? -s : s, -exp);
        }
    }
    TPlValue v;
    v.Kind = TPlValue::vkDecimal;
    v.Big = std::make_shared<const TDecimal>(d);
    return v;
}

TPlValue PlNumberValue(const TOraNumber &n)
{
    if (n.IsInt) {
        return TPlValue::Int(n.Int);
    }
    if (n.IsBinary) {
        return TPlValue::Double(n.Dbl);
    }
    return PlDecimalValue(n.Dec);
}

TOraNumber PlOraNumberOf(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: return TOraNumber::FromInt(v.I);
    case TPlValue::vkDouble: return TOraNumber::FromBinary(v.D);
    case TPlValue::vkDecimal:
        if (v.Big) {
            return TOraNumber::FromDecimal(*v.Big);
        }
        return TOraNumber::FromDecimal(
            TDecimal::FromParts(v.I < 0, v.I < 0 ? uint64_t(0) - uint64_t(v.I) : uint64_t(v.I), -int(v.Scale)));
    default: break;
    }
    return PlOraNumberOf(PlToNumber(v));
}

double PlAsDouble(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: return double(v.I);
    case TPlValue::vkDouble: return v.D;
    case TPlValue::vkDecimal:
        // Both operands are exact doubles for up to 15 digits, so the quotient is the nearest.
        return v.Big ? v.Big->ToDouble() : double(v.I) / double(PlPow10[v.Scale]);
    default: break;
    }
    return 0.0;
}

TPlValue PlNormalizeDouble(double d)
{
    if (std::isnan(d)) {
        PlThrow(1426, QStringLiteral("numeric overflow"));  // NUMBER has no NaN
    }
    if (std::isinf(d) || std::fabs(d) >= 1e126) {
        return PlDecimalValue(TDecimal::Infinity(d < 0));  // beyond NUMBER's range: its infinity
    }
    if (std::fabs(d) < 1e-130) {
        return TPlValue::Int(0);  // below it: NUMBER's zero
    }
    if (d == std::floor(d) && std::fabs(d) <= 999999999999999999.0) {
        return TPlValue::Int(qint64(d));
    }
    int64_t c = 0;
    int e = 0;
    if (DecimalOfDoubleFast(d, &c, &e) && e < 0 && e >= -18) {
        return PlSmallDecimal(c, -e);
    }
    return PlNumberValue(PlNumberOp([&] { return TOraNumber::FromDouble(d); }));
}

TPlValue PlValueOfReal(double d)
{
    if (!std::isfinite(d) || std::fabs(d) >= 1e125 || (d != 0.0 && std::fabs(d) < 1e-130)) {
        return TPlValue::Double(d);
    }
    return PlNormalizeDouble(d);
}

qint64 PlRoundedInt(const TPlValue &v)
{
    if (v.Kind == TPlValue::vkInt) {
        return v.I;
    }
    if (v.Kind == TPlValue::vkDecimal && !v.Big) {
        const qint64 p = PlPow10[v.Scale];
        qint64 q = v.I / p;
        const qint64 r = v.I % p;
        if (2 * (r < 0 ? -r : r) >= p) {
            q += v.I < 0 ? -1 : 1;
        }
        return q;
    }
    if (v.Kind == TPlValue::vkDouble) {
        if (!std::isfinite(v.D) || std::fabs(v.D) >= 9.2e18) {
            PlThrow(1426, QStringLiteral("numeric overflow"));
        }
        return qint64(std::llround(v.D));
    }
    if (v.Kind == TPlValue::vkDecimal) {
        int64_t i = 0;
        if (!v.Big->Round(0).ToInt64(&i)) {
            PlThrow(1426, QStringLiteral("numeric overflow"));
        }
        return i;
    }
    return PlRoundedInt(PlToNumber(v));
}

QString PlNumberText(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: return QString::number(v.I);
    case TPlValue::vkDecimal:
        if (!v.Big) {
            return PlSmallText(v.I, v.Scale);
        }
        return FormatOraNumber(TOraNumber::FromDecimal(*v.Big));
    case TPlValue::vkDouble: return FormatOraNumber(TOraNumber::FromBinary(v.D));
    default: break;
    }
    return PlToText(v);
}

int PlCompareNumbers(const TPlValue &a, const TPlValue &b)
{
    TPlScaled x, y;
    if (PlScaledOf(a, x) && PlScaledOf(b, y)) {
        if (x.S == y.S) {
            return x.C < y.C ? -1 : (x.C > y.C ? 1 : 0);
        }
        // Aligned in 128 bits: at most 19 + 18 digits.
        const __int128 l = __int128(x.C) * (y.S > x.S ? PlPow10[y.S - x.S] : 1);
        const __int128 r = __int128(y.C) * (x.S > y.S ? PlPow10[x.S - y.S] : 1);
        return l < r ? -1 : (l > r ? 1 : 0);
    }
    if (a.Kind == TPlValue::vkDouble || b.Kind == TPlValue::vkDouble) {
        const double da = PlAsDouble(a);
        const double db = PlAsDouble(b);
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    return CompareOraNumbers(PlOraNumberOf(a), PlOraNumberOf(b));
}

TPlValue PlArithmetic(TBinaryOp op, const TPlValue &a, const TPlValue &b)
{
    TPlScaled x, y;
    if (PlScaledOf(a, x) && PlScaledOf(b, y)) {
        qint64 r = 0;
        switch (op) {
        case TBinaryOp::boAdd:
        case TBinaryOp::boSub: {
            const int s = std::max(x.S, y.S);
            qint64 l = x.C;
            qint64 m = y.C;
            if ((x.S == s || !__builtin_mul_overflow(l, PlPow10[s - x.S], &l)) &&
                (y.S == s || !__builtin_mul_overflow(m, PlPow10[s - y.S], &m)) &&
                !(op == TBinaryOp::boAdd ? __builtin_add_overflow(l, m, &r) : __builtin_sub_overflow(l, m, &r))) {
                return s == 0 ? TPlValue::Int(r) : PlSmallDecimal(r, s);
            }
            break;
        }
        case TBinaryOp::boMul:
            if (x.S + y.S <= 18 && !__builtin_mul_overflow(x.C, y.C, &r)) {
                return x.S + y.S == 0 ? TPlValue::Int(r) : PlSmallDecimal(r, x.S + y.S);
            }
            break;
        case TBinaryOp::boDiv:
            if (y.C == 0) {
                PlThrow(1476, PlDefaultMessage(1476));
            }
            if (x.S == 0 && y.S == 0 && x.C % y.C == 0) {
                return TPlValue::Int(x.C / y.C);
            }
            break;
        default: break;
        }
    }
    if (a.Kind == TPlValue::vkDouble || b.Kind == TPlValue::vkDouble) {
        // BINARY_DOUBLE arithmetic stays binary, as in Oracle.
        const double da = PlAsDouble(a);
        const double db = PlAsDouble(b);
        switch (op) {
        case TBinaryOp::boAdd: return TPlValue::Double(da + db);
        case TBinaryOp::boSub: return TPlValue::Double(da - db);
        case TBinaryOp::boMul: return TPlValue::Double(da * db);
        case TBinaryOp::boDiv: return TPlValue::Double(da / db);
        default: return TPlValue();
        }
    }
    const TOraNumber l = PlOraNumberOf(a);
    const TOraNumber m = PlOraNumberOf(b);
    switch (op) {
    case TBinaryOp::boAdd: return PlNumberValue(PlNumberOp([&] { return AddOraNumbers(l, m); }));
    case TBinaryOp::boSub: return PlNumberValue(PlNumberOp([&] { return SubOraNumbers(l, m); }));
    case TBinaryOp::boMul: return PlNumberValue(PlNumberOp([&] { return MulOraNumbers(l, m); }));
    case TBinaryOp::boDiv:
        if (m.IsZero()) {
            PlThrow(1476, PlDefaultMessage(1476));
        }
        return PlNumberValue(PlNumberOp([&] { return DivOraNumbers(l, m); }));
    default: break;
    }
    return TPlValue();
}

TPlValue PlNegate(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt:
        if (v.I == std::numeric_limits<qint64>::min()) {
            return PlDecimalValue(TDecimal::FromInt(v.I).Negated());
        }
        return TPlValue::Int(-v.I);
    case TPlValue::vkDouble: return TPlValue::Double(-v.D);
    case TPlValue::vkDecimal: {
        if (!v.Big) {
            TPlValue r = v;
            r.I = -v.I;
            return r;
        }
        TPlValue r;
        r.Kind = TPlValue::vkDecimal;
        r.Big = std::make_shared<const TDecimal>(v.Big->Negated());
        return r;
    }
    default: break;
    }
    return PlNegate(PlToNumber(v));
}

void PlCoerceNumber(TPlValue &slot, const TPlVarType &type, TPlValue &&v)
{
    TPlValue n = (v.Kind == TPlValue::vkInt || v.Kind == TPlValue::vkDecimal || v.Kind == TPlValue::vkDouble)
                     ? std::move(v)
                     : PlToNumber(v);
    if (type.Code == TOraTypeCode::otBinaryDouble || type.Code == TOraTypeCode::otBinaryFloat) {
        const double d = PlAsDouble(n);
        slot = TPlValue::Double(type.Code == TOraTypeCode::otBinaryFloat ? double(float(d)) : d);
        return;
    }
    if (n.Kind == TPlValue::vkDouble) {
        // A binary value assigned to a NUMBER means its 15 significant digits.
        n = PlNormalizeDouble(n.D);
    }
    const bool scaled = type.Scale != -1000;
    if (!scaled && type.Precision <= 0) {
        slot = std::move(n);
        return;
    }
    const int scale = scaled ? type.Scale : 0;
    // The common cases without leaving integer arithmetic: nothing to round, digits within range.
    TPlScaled x;
    if (PlScaledOf(n, x) && x.S <= scale) {
        const int digits = type.Precision - scale + x.S; // digits the coefficient may have
        if (type.Precision <= 0 || digits >= 19 ||
            (digits > 0 ? x.C > -PlPow10[digits] && x.C < PlPow10[digits] : x.C == 0)) {
            slot = std::move(n);
            return;
        }
        PlValueError(QStringLiteral("number precision too large"));
    }
    const TOraNumber r = PlNumberOp([&] { return RoundOraNumber(PlOraNumberOf(n), scale); });
    if (type.Precision > 0 && !r.IsZero()) {
        const TDecimal d = r.ToDecimal();
        if (d.Exponent() > type.Precision - scale) {
            PlValueError(QStringLiteral("number precision too large"));
        }
    }
    slot = PlNumberValue(r);
}

void PlBindNumber(sqlite3_stmt *stmt, int index, const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: sqlite3_bind_int64(stmt, index, v.I); return;
    case TPlValue::vkDouble: sqlite3_bind_double(stmt, index, v.D); return;
    default: break;
    }
    // Stored forms of NUMBER: a REAL for up to 15 digits, the text of the digits beyond.
    const TOraNumber n = PlOraNumberOf(v);
    if (n.StoresAsText()) {
        const QByteArray text = n.StorageText().toLatin1();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_double(stmt, index, n.Dbl);
    }
}

void PlResultNumber(sqlite3_context *context, const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: sqlite3_result_int64(context, v.I); return;
    case TPlValue::vkDouble: sqlite3_result_double(context, v.D); return;
    default: fn::ResultNumber(context, PlOraNumberOf(v)); return;
    }
}

QVariant PlNumberVariant(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt: return QVariant(qlonglong(v.I));
    case TPlValue::vkDouble: return QVariant(v.D);
    default: break;
    }
    // Up to 15 digits a double carries the decimal exactly (read back to 15 digits); wider
    // values go as their text, which SQL reads as an exact NUMBER.
    const TOraNumber n = PlOraNumberOf(v);
    return n.StoresAsText() ? QVariant(n.StorageText()) : QVariant(n.Dbl);
}

} // namespace engine
