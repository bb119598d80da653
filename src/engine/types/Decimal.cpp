#include "engine/types/Decimal.h"

#include <QStringList>

#include "engine/types/OraError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using u128 = unsigned __int128;

constexpr uint32_t kPow10u32[] = {1U, 10U, 100U, 1000U, 10000U, 100000U, 1000000U, 10000000U, 100000000U, 1000000000U};

int DigitsOfU32(uint32_t v)
{
    int n = 1;
    while (n < 10 && v >= kPow10u32[n]) {
        ++n;
    }
    return n;
}

bool IsEven(int e)
{
    return ((e % 2) + 2) % 2 == 0;
}

} // namespace

// ---------------------------------------------------------------- TBigDigits

TBigDigits TBigDigits::FromU64(uint64_t v)
{
    TBigDigits b;
    while (v != 0) {
        b.L[b.N++] = uint32_t(v % Base);
        v /= Base;
    }
    return b;
}

TBigDigits TBigDigits::FromU128(u128 v)
{
    TBigDigits b;
    while (v != 0) {
        b.L[b.N++] = uint32_t(v % Base);
        v /= Base;
    }
    return b;
}

bool TBigDigits::ToU128(u128 *out) const
{
    if (N > 5) {
        return false;
    }
    u128 r = 0;
    for (int i = N - 1; i >= 0; --i) {
        u128 next = 0;
        if (__builtin_mul_overflow(r, u128(Base), &next) || __builtin_add_overflow(next, u128(L[i]), &next)) {
            return false;
        }
        r = next;
    }
    *out = r;
    return true;
}

int TBigDigits::DigitCount() const
{
    return N == 0 ? 0 : (N - 1) * 9 + DigitsOfU32(L[N - 1]);
}

void TBigDigits::MulSmall(uint32_t m, uint32_t add)
{
    uint64_t carry = add;
    for (int i = 0; i < N; ++i) {
        const uint64_t t = uint64_t(L[i]) * m + carry;
        L[i] = uint32_t(t % Base);
        carry = t / Base;
    }
    while (carry != 0 && N < MaxLimbs) {
        L[N++] = uint32_t(carry % Base);
        carry /= Base;
    }
    while (N > 0 && L[N - 1] == 0) {
        --N;
    }
}

uint64_t TBigDigits::DivU64(uint64_t d)
{
    u128 rem = 0;
    for (int i = N - 1; i >= 0; --i) {
        const u128 cur = rem * Base + L[i];
        L[i] = uint32_t(cur / d);
        rem = cur % d;
    }
    while (N > 0 && L[N - 1] == 0) {
        --N;
    }
    return uint64_t(rem);
}

void TBigDigits::MulPow10(int k)
{
    if (N == 0 || k <= 0) {
        return;
    }
    const int limbs = std::min(k / 9, MaxLimbs - N);
    if (limbs > 0) {
        std::memmove(L + limbs, L, sizeof(uint32_t) * size_t(N));
        std::fill(L, L + limbs, 0U);
        N += limbs;
    }
    if (k % 9 != 0) {
        MulSmall(kPow10u32[k % 9]);
    }
}

int TBigDigits::DropDigits(int k)
{
    if (k <= 0) {
        return 0;
    }
    if (k > DigitCount()) {
        *this = TBigDigits();
        return 0;
    }
    const int limbs = (k - 1) / 9;
    if (limbs > 0) {
        std::memmove(L, L + limbs, sizeof(uint32_t) * size_t(N - limbs));
        std::fill(L + N - limbs, L + N, 0U);
        N -= limbs;
    }
    const int rest = k - 1 - limbs * 9; // 0..8 more digits below the deciding one
    if (rest > 0) {
        DivU64(kPow10u32[rest]);
    }
    return int(DivU64(10));
}

int TBigDigits::TrailingZeros() const
{
    int z = 0;
    for (int i = 0; i < N; ++i) {
        if (L[i] == 0) {
            z += 9;
            continue;
        }
        uint32_t v = L[i];
        while (v % 10 == 0) {
            v /= 10;
            ++z;
        }
        break;
    }
    return z;
}

QString TBigDigits::ToDigits() const
{
    if (N == 0) {
        return QStringLiteral("0");
    }
    QByteArray s = QByteArray::number(L[N - 1]);
    char buf[16];
    for (int i = N - 2; i >= 0; --i) {
        std::snprintf(buf, sizeof buf, "%09u", L[i]);
        s += buf;
    }
    return QString::fromLatin1(s);
}

int TBigDigits::Compare(const TBigDigits &a, const TBigDigits &b)
{
    if (a.N != b.N) {
        return a.N < b.N ? -1 : 1;
    }
    for (int i = a.N - 1; i >= 0; --i) {
        if (a.L[i] != b.L[i]) {
            return a.L[i] < b.L[i] ? -1 : 1;
        }
    }
    return 0;
}

TBigDigits TBigDigits::Add(const TBigDigits &a, const TBigDigits &b)
{
    TBigDigits r;
    const int n = std::max(a.N, b.N);
    uint32_t carry = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t t = (i < a.N ? a.L[i] : 0U) + (i < b.N ? b.L[i] : 0U) + carry;
        carry = t >= Base ? 1U : 0U;
        r.L[i] = carry != 0 ? t - Base : t;
    }
    r.N = n;
    if (carry != 0 && n < MaxLimbs) {
        r.L[r.N++] = carry;
    }
    return r;
}

TBigDigits TBigDigits::Sub(const TBigDigits &a, const TBigDigits &b)
{
    TBigDigits r;
    int64_t borrow = 0;
    for (int i = 0; i < a.N; ++i) {
        int64_t t = int64_t(a.L[i]) - (i < b.N ? int64_t(b.L[i]) : 0) - borrow;
        borrow = t < 0 ? 1 : 0;
        r.L[i] = uint32_t(t < 0 ? t + Base : t);
    }
    r.N = a.N;
    while (r.N > 0 && r.L[r.N - 1] == 0) {
        --r.N;
    }
    return r;
}

TBigDigits TBigDigits::Mul(const TBigDigits &a, const TBigDigits &b)
{
    TBigDigits r;
    if (a.N == 0 || b.N == 0) {
        return r;
    }
    uint64_t acc[MaxLimbs * 2] = {};
    for (int i = 0; i < a.N; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.N && i + j < MaxLimbs * 2; ++j) {
            const uint64_t t = acc[i + j] + uint64_t(a.L[i]) * b.L[j] + carry;
            acc[i + j] = t % Base;
            carry = t / Base;
        }
        int k = i + b.N;
        while (carry != 0 && k < MaxLimbs * 2) {
            const uint64_t t = acc[k] + carry;
            acc[k] = t % Base;
            carry = t / Base;
            ++k;
        }
    }
    int n = std::min(a.N + b.N, MaxLimbs);
    for (int i = 0; i < n; ++i) {
        r.L[i] = uint32_t(acc[i]);
    }
    r.N = n;
    while (r.N > 0 && r.L[r.N - 1] == 0) {
        --r.N;
    }
    return r;
}

TBigDigits TBigDigits::Div(const TBigDigits &a, const TBigDigits &b)
{
    if (b.N <= 2) {
        u128 d = 0;
        b.ToU128(&d);
        TBigDigits q = a;
        q.DivU64(uint64_t(d));
        return q;
    }
    // Long division digit by digit; only for divisors of more than 18 digits.
    const QString digits = a.ToDigits();
    TBigDigits q;
    TBigDigits rem;
    for (const QChar ch : digits) {
        rem.MulSmall(10, uint32_t(ch.unicode() - '0'));
        if (rem.N == 0 && ch == QLatin1Char('0')) {
            // stays zero
        }
        uint32_t digit = 0;
        while (Compare(rem, b) >= 0) {
            rem = Sub(rem, b);
            ++digit;
        }
        if (q.N == 0) {
            if (digit != 0) {
                q.L[0] = digit;
                q.N = 1;
            }
        } else {
            q.MulSmall(10, digit);
        }
    }
    return q;
}

// ---------------------------------------------------------------- TDecimal

void TDecimal::Normalize()
{
    if (!NormalizeInRange()) {
        ThrowOra(1426);
    }
}

bool TDecimal::NormalizeInRange()
{
    if (Coef.IsZero()) {
        Exp = 0;
        Neg = false;
        return true;
    }
    int digits = Coef.DigitCount();
    const int e = Exp + digits;
    const int max = IsEven(e) ? MaxDigits : MaxDigits - 1;
    if (digits > max) {
        const int drop = digits - max;
        const int decider = Coef.DropDigits(drop);
        Exp += drop;
        if (decider >= 5) {
            Coef.MulSmall(1, 1);
        }
    }
    const int zeros = Coef.TrailingZeros();
    if (zeros > 0) {
        Coef.DropDigits(zeros);
        Exp += zeros;
    }
    const int exponent = Exp + Coef.DigitCount();
    if (exponent > MaxExponent) {
        return false;
    }
    if (exponent < MinExponent) {
        Coef = TBigDigits();
        Exp = 0;
        Neg = false;
    }
    return true;
}

TDecimal TDecimal::Infinity(bool negative)
{
    TDecimal d;
    d.Inf = true;
    d.Neg = negative;
    return d;
}

namespace {

[[noreturn]] void ThrowInfiniteOperand()
{
    ThrowOra(1426);
}

} // namespace

TDecimal TDecimal::FromInt(int64_t v)
{
    TDecimal d;
    d.Neg = v < 0;
    d.Coef = TBigDigits::FromU64(d.Neg ? uint64_t(0) - uint64_t(v) : uint64_t(v));
    d.Normalize();
    return d;
}

TDecimal TDecimal::FromParts(bool negative, const TBigDigits &coefficient, int exponent)
{
    TDecimal d;
    d.Neg = negative;
    d.Coef = coefficient;
    d.Exp = exponent;
    d.Normalize();
    return d;
}

TDecimal TDecimal::FromParts(bool negative, uint64_t coefficient, int exponent)
{
    return FromParts(negative, TBigDigits::FromU64(coefficient), exponent);
}

bool DecimalOfDoubleFast(double d, int64_t *coefficient, int *exponent)
{
    static constexpr double kPow10d[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    static constexpr long double kPow10l[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                              1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
    const double a = std::fabs(d);
    if (!(a >= 1e-5 && a < 1e15)) {
        return false;
    }
    // m integer digits (m <= 0: leading zeros after the point)
    static constexpr double kNegPow10[] = {1e-1, 1e-2, 1e-3, 1e-4};
    int m = 1;
    if (a < 1.0) {
        m = 0;
        while (m > -4 && a < kNegPow10[-m]) {
            --m;
        }
    } else {
        while (m < 15 && a >= kPow10d[m]) {
            ++m;
        }
    }
    const int s = 15 - m; // 0..19
    uint64_t c = uint64_t(static_cast<long double>(a) * kPow10l[s] + 0.5L);
    int e = -s;
    if (c == 0) {
        return false;
    }
    if (c % 100000000U == 0) {
        c /= 100000000U;
        e += 8;
    }
    if (c % 10000U == 0) {
        c /= 10000U;
        e += 4;
    }
    if (c % 100U == 0) {
        c /= 100U;
        e += 2;
    }
    if (c % 10U == 0) {
        c /= 10U;
        e += 1;
    }
    *coefficient = d < 0 ? -int64_t(c) : int64_t(c);
    *exponent = e;
    return true;
}

TDecimal TDecimal::FromDouble(double d, int digits)
{
    if (d == 0.0 || !std::isfinite(d)) {
        return TDecimal();
    }
    int64_t coef = 0;
    int exp = 0;
    if (digits == 15 && DecimalOfDoubleFast(d, &coef, &exp)) {
        return FromParts(coef < 0, uint64_t(coef < 0 ? -coef : coef), exp);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", std::clamp(digits, 1, 17) - 1, d);
    TDecimal r;
    Parse(QString::fromLatin1(buf), &r);
    return r;
}

TDecimal TDecimal::FromDoubleShortest(double d)
{
    if (d == 0.0 || !std::isfinite(d)) {
        return TDecimal();
    }
    char buf[64];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
        if (std::strtod(buf, nullptr) == d) {
            break;
        }
    }
    TDecimal r;
    Parse(QString::fromLatin1(buf), &r);
    return r;
}

bool TDecimal::Parse(QStringView textIn, TDecimal *out, QChar decimalChar, bool toInfinity)
{
    const QStringView text = textIn.trimmed();
    if (toInfinity && (text == QLatin1String("~") || text == QLatin1String("-~"))) {
        *out = Infinity(text.size() == 2);
        return true;
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    TBigDigits coef;
    int kept = 0;          // significant digits in coef
    int exp = 0;           // power of ten of coef's last digit, before the exponent part
    int decider = -1;      // first digit not kept
    int digitsSeen = 0;
    bool point = false;
    while (i < n) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            const uint32_t digit = uint32_t(c.unicode() - '0');
            ++digitsSeen;
            if (kept == 0 && digit == 0) {
                if (point) {
                    --exp;
                }
            } else if (kept < MaxDigits + 2) {
                coef.MulSmall(10, digit);
                ++kept;
                if (point) {
                    --exp;
                }
            } else {
                if (decider < 0) {
                    decider = int(digit);
                }
                if (!point) {
                    ++exp;
                }
            }
        } else if (!point && c == decimalChar) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (digitsSeen == 0) {
        return false;
    }
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            expNeg = text[i] == QLatin1Char('-');
            ++i;
        }
        int expDigits = 0;
        int64_t e = 0;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            e = std::min<int64_t>(e * 10 + (text[i].unicode() - '0'), 100000);
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
        exp += int(expNeg ? -e : e);
    }
    if (i != n) {
        return false;
    }
    if (decider >= 5) {
        coef.MulSmall(1, 1);
    }
    TDecimal r;
    r.Neg = negative;
    r.Coef = coef;
    r.Exp = exp;
    if (!r.NormalizeInRange()) {
        if (!toInfinity) {
            ThrowOra(1426);
        }
        r = Infinity(negative);
    }
    *out = r;
    return true;
}

bool TDecimal::ToInt64(int64_t *out) const
{
    if (Inf || Exp < 0) {
        return false;
    }
    if (Coef.IsZero()) {
        *out = 0;
        return true;
    }
    if (Exp + Coef.DigitCount() > 19) {
        return false;
    }
    u128 c = 0;
    if (!Coef.ToU128(&c)) {
        return false;
    }
    for (int i = 0; i < Exp; ++i) {
        c *= 10;
    }
    if (Neg) {
        if (c > u128(uint64_t(1) << 63)) {
            return false;
        }
        *out = int64_t(uint64_t(0) - uint64_t(c));
        return true;
    }
    if (c > u128(INT64_MAX)) {
        return false;
    }
    *out = int64_t(c);
    return true;
}

double TDecimal::ToDouble() const
{
    if (Inf) {
        return Neg ? -HUGE_VAL : HUGE_VAL;
    }
    if (Coef.IsZero()) {
        return 0.0;
    }
    static constexpr double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    u128 c = 0;
    if (Coef.ToU128(&c) && c < (u128(1) << 53) && Exp >= -22 && Exp <= 22) {
        const double m = double(uint64_t(c));
        const double r = Exp < 0 ? m / kPow10d[-Exp] : m * kPow10d[Exp];
        return Neg ? -r : r;
    }
    const QByteArray s = ((Neg ? QStringLiteral("-") : QString()) + Coef.ToDigits() + QStringLiteral("e%1").arg(Exp)).toLatin1();
    return std::strtod(s.constData(), nullptr);
}

QString TDecimal::ToText(QChar decimalChar, bool leadingZero) const
{
    if (Inf) {
        return Neg ? QStringLiteral("-~") : QStringLiteral("~");
    }
    if (Coef.IsZero()) {
        return QStringLiteral("0");
    }
    const QString digits = Coef.ToDigits();
    const int n = int(digits.size());
    const int e = Exp + n;
    QString out = Neg ? QStringLiteral("-") : QString();
    if (e > 62 || e < -62) {
        out += digits.left(1) + decimalChar + (n > 1 ? digits.mid(1) : QStringLiteral("0"));
        const int x = e - 1;
        out += QStringLiteral("E%1%2").arg(x < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(x), 2, 10, QLatin1Char('0'));
        return out;
    }
    if (e <= 0) {
        if (leadingZero) {
            out += QLatin1Char('0');
        }
        out += decimalChar + QString(-e, QLatin1Char('0')) + digits;
    } else if (e >= n) {
        out += digits + QString(e - n, QLatin1Char('0'));
    } else {
        out += digits.left(e) + decimalChar + digits.mid(e);
    }
    return out;
}

int TDecimal::Compare(const TDecimal &a, const TDecimal &b)
{
    const int sa = a.IsZero() ? 0 : a.Neg ? -1 : 1;
    const int sb = b.IsZero() ? 0 : b.Neg ? -1 : 1;
    if (sa != sb) {
        return sa < sb ? -1 : 1;
    }
    if (sa == 0) {
        return 0;
    }
    if (a.Inf || b.Inf) {
        const int mag = a.Inf == b.Inf ? 0 : a.Inf ? 1 : -1;
        return sa < 0 ? -mag : mag;
    }
    int mag = 0;
    const int ea = a.Exponent();
    const int eb = b.Exponent();
    if (ea != eb) {
        mag = ea < eb ? -1 : 1;
    } else {
        // Same leading position: line the coefficients up at the same number of digits.
        TBigDigits ca = a.Coef;
        TBigDigits cb = b.Coef;
        const int da = ca.DigitCount();
        const int db = cb.DigitCount();
        if (da < db) {
            ca.MulPow10(db - da);
        } else if (db < da) {
            cb.MulPow10(da - db);
        }
        mag = TBigDigits::Compare(ca, cb);
    }
    return sa < 0 ? -mag : mag;
}

TDecimal TDecimal::Negated() const
{
    TDecimal r = *this;
    if (!r.IsZero()) {
        r.Neg = !r.Neg;
    }
    return r;
}

TDecimal TDecimal::Abs() const
{
    TDecimal r = *this;
    r.Neg = false;
    return r;
}

TDecimal TDecimal::Add(const TDecimal &a, const TDecimal &b)
{
    if (a.Inf || b.Inf) {
        ThrowInfiniteOperand();
    }
    if (a.IsZero()) {
        return b;
    }
    if (b.IsZero()) {
        return a;
    }
    // An addend far below the other's last kept digit cannot change the rounded result.
    const int ea = a.Exponent();
    const int eb = b.Exponent();
    if (ea - eb > MaxDigits + 2) {
        return a;
    }
    if (eb - ea > MaxDigits + 2) {
        return b;
    }
    const int exp = std::min(a.Exp, b.Exp);
    TBigDigits ca = a.Coef;
    TBigDigits cb = b.Coef;
    ca.MulPow10(a.Exp - exp);
    cb.MulPow10(b.Exp - exp);
    if (a.Neg == b.Neg) {
        return FromParts(a.Neg, TBigDigits::Add(ca, cb), exp);
    }
    const int c = TBigDigits::Compare(ca, cb);
    if (c == 0) {
        return TDecimal();
    }
    return c > 0 ? FromParts(a.Neg, TBigDigits::Sub(ca, cb), exp) : FromParts(b.Neg, TBigDigits::Sub(cb, ca), exp);
}

TDecimal TDecimal::Sub(const TDecimal &a, const TDecimal &b)
{
    return Add(a, b.Negated());
}

TDecimal TDecimal::Mul(const TDecimal &a, const TDecimal &b)
{
    if (a.Inf || b.Inf) {
        ThrowInfiniteOperand();
    }
    if (a.IsZero() || b.IsZero()) {
        return TDecimal();
    }
    const int e = a.Exponent() + b.Exponent();
    if (e > MaxExponent + 2) {
        ThrowOra(1426);
    }
    if (e < MinExponent - 2) {
        return TDecimal();
    }
    return FromParts(a.Neg != b.Neg, TBigDigits::Mul(a.Coef, b.Coef), a.Exp + b.Exp);
}

TDecimal TDecimal::Div(const TDecimal &a, const TDecimal &b)
{
    if (a.Inf || b.Inf) {
        ThrowInfiniteOperand();
    }
    if (a.IsZero()) {
        return TDecimal();
    }
    const int e = a.Exponent() - b.Exponent();
    if (e > MaxExponent + 2) {
        ThrowOra(1426);
    }
    if (e < MinExponent - 2) {
        return TDecimal();
    }
    // Enough quotient digits that the first one dropped by rounding is exact.
    const int k = std::max(0, b.Coef.DigitCount() - a.Coef.DigitCount() + MaxDigits + 2);
    TBigDigits num = a.Coef;
    num.MulPow10(k);
    return FromParts(a.Neg != b.Neg, TBigDigits::Div(num, b.Coef), a.Exp - b.Exp - k);
}

TDecimal TDecimal::RoundOrTrunc(int scale, bool round) const
{
    if (Inf || IsZero() || Exp >= -scale) {
        return *this;
    }
    const int drop = -scale - Exp;
    if (drop > Coef.DigitCount()) {
        return TDecimal();
    }
    TDecimal r = *this;
    const int decider = r.Coef.DropDigits(drop);
    r.Exp += drop;
    if (round && decider >= 5) {
        r.Coef.MulSmall(1, 1);
    }
    r.Normalize();
    return r;
}

TDecimal TDecimal::Round(int scale) const
{
    return RoundOrTrunc(scale, true);
}

TDecimal TDecimal::Trunc(int scale) const
{
    return RoundOrTrunc(scale, false);
}

TDecimal TDecimal::Floor() const
{
    const TDecimal t = Trunc(0);
    return Neg && Compare(t, *this) != 0 ? Sub(t, FromInt(1)) : t;
}

TDecimal TDecimal::Ceil() const
{
    const TDecimal t = Trunc(0);
    return !Neg && Compare(t, *this) != 0 ? Add(t, FromInt(1)) : t;
}

TDecimal TDecimal::Mod(const TDecimal &a, const TDecimal &b)
{
    if (a.Inf || b.Inf) {
        ThrowInfiniteOperand();
    }
    if (b.IsZero()) {
        return a;
    }
    if (a.Exponent() - b.Exponent() > MaxDigits) {
        // The quotient has more digits than a NUMBER keeps: Oracle gives 0 here too.
        return TDecimal();
    }
    const TDecimal q = Div(a, b).Trunc(0);
    TDecimal r = Sub(a, Mul(b, q));
    // Rounding of the quotient can overshoot by one unit.
    if (!r.IsZero() && r.Neg != a.Neg) {
        r = a.Neg ? Sub(r, b.Abs()) : Add(r, b.Abs());
    }
    if (Compare(r.Abs(), b.Abs()) >= 0) {
        r = a.Neg ? Add(r, b.Abs()) : Sub(r, b.Abs());
    }
    return r;
}

} // namespace engine
