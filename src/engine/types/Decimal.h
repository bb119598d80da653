#pragma once

// Exact decimal numbers as Oracle's NUMBER holds them: up to 40 significant digits (20 digits in
// base 100, so 39 when the leading base-100 digit has one decimal digit), magnitudes from 1e-130
// to below 1e126. Every result is rounded half away from zero to that precision, as Oracle
// rounds; a larger magnitude raises ORA-01426 in arithmetic, a smaller one becomes 0.
//
// NUMBER also has two infinite values, written "~" and "-~" (Oracle's bytes 255,101 and 0):
// they are what a conversion to NUMBER gives when the text or the binary double lies beyond the
// range. They compare above (below) every finite value and equal themselves; arithmetic on them
// raises ORA-01426, except changing the sign.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace engine {

// An unsigned integer of up to 144 decimal digits in base-10^9 limbs, little end first.
struct TBigDigits {
    static constexpr int MaxLimbs = 16;
    static constexpr uint32_t Base = 1000000000U;
    uint32_t L[MaxLimbs] = {};
    int N = 0; // limbs in use; the top one is not zero

    bool IsZero() const { return N == 0; }
    static TBigDigits FromU64(uint64_t v);
    static TBigDigits FromU128(unsigned __int128 v);
    // False when the value needs more than 128 bits.
    bool ToU128(unsigned __int128 *out) const;
    int DigitCount() const;
    // this = this * m + add (m <= 10^9).
    void MulSmall(uint32_t m, uint32_t add = 0);
    // this /= d (d > 0); returns the remainder.
    uint64_t DivU64(uint64_t d);
    void MulPow10(int k);
    // Drops the last k digits; returns the first digit dropped (the one that decides rounding).
    int DropDigits(int k);
    int TrailingZeros() const;
    QString ToDigits() const;

    static int Compare(const TBigDigits &a, const TBigDigits &b);
    static TBigDigits Add(const TBigDigits &a, const TBigDigits &b);
    static TBigDigits Sub(const TBigDigits &a, const TBigDigits &b); // a >= b
    static TBigDigits Mul(const TBigDigits &a, const TBigDigits &b);
    // a / b (b not zero), the quotient truncated.
    static TBigDigits Div(const TBigDigits &a, const TBigDigits &b);
};

class TDecimal {
public:
    static constexpr int MaxDigits = 40;
    static constexpr int MaxExponent = 126;  // |value| < 10^126
    static constexpr int MinExponent = -129; // |value| >= 10^-130

    TDecimal() = default;
    static TDecimal FromInt(int64_t v);
    // coefficient * 10^exponent, rounded to NUMBER's precision.
    static TDecimal FromParts(bool negative, const TBigDigits &coefficient, int exponent);
    static TDecimal FromParts(bool negative, uint64_t coefficient, int exponent);
    // The value a double holds read to `digits` significant digits (15: what a NUMBER stored as
    // a SQLite REAL means). d must be finite.
    static TDecimal FromDouble(double d, int digits = 15);
    // The shortest decimal that reads back as the same double (at most 17 digits).
    static TDecimal FromDoubleShortest(double d);
    static TDecimal Infinity(bool negative);
    // Text as Oracle's implicit conversion reads it: blanks around, sign, digits with at most
    // one decimal character, optional exponent. False for anything else. A magnitude of 10^126
    // or more raises ORA-01426, or with `toInfinity` gives the infinity of its sign; with it
    // "~" and "-~" (the stored form of the infinities) are read too.
    static bool Parse(QStringView text, TDecimal *out, QChar decimalChar = QLatin1Char('.'), bool toInfinity = false);

    bool IsInfinite() const { return Inf; }
    bool IsZero() const { return !Inf && Coef.IsZero(); }
    bool IsNegative() const { return Neg; }
    bool IsIntegral() const { return Exp >= 0; }
    int SignificantDigits() const { return Coef.DigitCount(); }
    // E with 10^(E-1) <= |value| < 10^E (0 for zero, MaxExponent + 1 for the infinities).
    int Exponent() const { return Inf ? MaxExponent + 1 : IsZero() ? 0 : Exp + Coef.DigitCount(); }
    // The coefficient's digits without trailing zeros ("" for zero): value = 0.Digits x 10^E.
    QString Digits() const { return IsZero() ? QString() : Coef.ToDigits(); }
    const TBigDigits &Coefficient() const { return Coef; }
    int CoefficientExponent() const { return Exp; }

    bool ToInt64(int64_t *out) const; // integral and within 64 bits
    double ToDouble() const;          // the nearest double (the infinities: the double's)
    // Plain digits ("-0.5" with leadingZero, "-.5" without), scientific ("1.5E+70") beyond 10^62;
    // "~" and "-~" for the infinities.
    QString ToText(QChar decimalChar = QLatin1Char('.'), bool leadingZero = true) const;

    static int Compare(const TDecimal &a, const TDecimal &b);
    bool operator==(const TDecimal &o) const { return Compare(*this, o) == 0; }
    TDecimal Negated() const;
    TDecimal Abs() const;
    static TDecimal Add(const TDecimal &a, const TDecimal &b);
    static TDecimal Sub(const TDecimal &a, const TDecimal &b);
    static TDecimal Mul(const TDecimal &a, const TDecimal &b);
    static TDecimal Div(const TDecimal &a, const TDecimal &b); // b not zero
    // Rounded (half away from zero) or truncated to `scale` digits after the point (negative:
    // before it).
    TDecimal Round(int scale) const;
    TDecimal Trunc(int scale) const;
    TDecimal Floor() const;
    TDecimal Ceil() const;
    // a - b * TRUNC(a / b), exact.
    static TDecimal Mod(const TDecimal &a, const TDecimal &b);

private:
    void Normalize(); // trailing zeros off, NUMBER's precision, range (ORA-01426 above it)
    bool NormalizeInRange(); // the same; false instead of ORA-01426
    TDecimal RoundOrTrunc(int scale, bool round) const;

    TBigDigits Coef;
    int Exp = 0;
    bool Neg = false;
    bool Inf = false; // an infinity of Neg's sign; Coef and Exp are 0
};

// The 15-digit reading of a double without leaving integer arithmetic, for the hot paths: value =
// coefficient x 10^exponent, the coefficient without trailing zeros. False outside 1e-5..1e15 (and
// for 0, NaN and infinities); callers then use TDecimal::FromDouble.
bool DecimalOfDoubleFast(double d, int64_t *coefficient, int *exponent);

} // namespace engine
