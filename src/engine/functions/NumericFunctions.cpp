// Oracle's numeric functions and the division operator.

#include "engine/functions/SqlFunctionHelpers.h"

#include <cmath>
#include <limits>

namespace engine::fn {

namespace {

[[noreturn]] void NumOutOfRange(const TOraNumber &n)
{
    ThrowOra(1428, {FormatOraNumber(n)});
}

void NumRound(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 scale = argc > 1 ? Integer(c, argv[1]) : 0;
    ResultNumber(c, RoundOraNumber(Number(c, argv[0]), int(qBound(qint64(-100), scale, qint64(100)))));
}

void NumTrunc(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 scale = argc > 1 ? Integer(c, argv[1]) : 0;
    ResultNumber(c, TruncOraNumber(Number(c, argv[0]), int(qBound(qint64(-100), scale, qint64(100)))));
}

void NumDiv(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, DivOraNumbers(Number(c, argv[0]), Number(c, argv[1])));
}

// A BINARY_DOUBLE beyond NUMBER's range (or not finite): whole already, kept as a double.
bool NumBeyondNumber(const TOraNumber &n)
{
    return !n.IsInt && n.IsBinary && (!std::isfinite(n.Dbl) || std::fabs(n.Dbl) >= 1e126);
}

void NumMod(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber a = Number(c, argv[0]);
    const TOraNumber b = Number(c, argv[1]);
    if (b.IsZero()) {
        ResultNumber(c, a);
        return;
    }
    if (NumBeyondNumber(a) || NumBeyondNumber(b)) {
        // a double NUMBER cannot hold: the remainder with the dividend's sign, as a double
        ResultNumber(c, TOraNumber::FromBinary(std::fmod(a.ToDouble(), b.ToDouble())));
        return;
    }
    if (a.IsInt && b.IsInt) {
        ResultNumber(c, TOraNumber::FromInt(b.Int == -1 ? 0 : a.Int % b.Int));
        return;
    }
    ResultNumber(c, TOraNumber::FromDecimal(TDecimal::Mod(a.ToDecimal(), b.ToDecimal())));
}

void NumRemainder(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber a = Number(c, argv[0]);
    const TOraNumber b = Number(c, argv[1]);
    if (b.IsZero()) {
        ThrowOra(1476);
    }
    if (a.IsInt && b.IsInt) {
        const qint64 x = a.Int;
        const qint64 y = b.Int;
        qint64 q = x / y;
        const qint64 r = x - q * y;
        // Round x / y to the nearest integer, ties to even.
        const qint64 twice = 2 * (r < 0 ? -r : r);
        const qint64 ay = y < 0 ? -y : y;
        const qint64 dir = ((x < 0) != (y < 0)) ? -1 : 1;
        if (twice > ay || (twice == ay && (q % 2 != 0))) {
            q += dir;
        }
        ResultNumber(c, TOraNumber::FromInt(x - q * y));
        return;
    }
    ResultDouble(c, std::remainder(a.ToDouble(), b.ToDouble()));
}

void NumCeil(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    ResultNumber(c, n.IsInt || NumBeyondNumber(n) ? n : TOraNumber::FromDecimal(n.ToDecimal().Ceil()));
}

void NumFloor(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    ResultNumber(c, n.IsInt || NumBeyondNumber(n) ? n : TOraNumber::FromDecimal(n.ToDecimal().Floor()));
}

void NumAbs(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    ResultNumber(c, n.IsNegative() ? NegOraNumber(n) : n);
}

void NumSign(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    sqlite3_result_int(c, n.IsZero() ? 0 : n.IsNegative() ? -1 : 1);
}

void NumPower(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber a = Number(c, argv[0]);
    const TOraNumber b = Number(c, argv[1]);
    if (a.IsNegative() && !b.IsInt) {
        NumOutOfRange(a);
    }
    if (b.IsInt && b.Int >= -1000 && b.Int <= 1000) {
        // Whole exponents are exact, by repeated squaring (each step rounded to NUMBER's digits).
        if (a.IsZero() && b.Int < 0) {
            ThrowOra(1428, {QStringLiteral("0")});
        }
        TOraNumber result = TOraNumber::FromInt(1);
        TOraNumber base = a;
        qint64 e = b.Int < 0 ? -b.Int : b.Int;
        while (e > 0) {
            if (e & 1) {
                result = MulOraNumbers(result, base);
            }
            e >>= 1;
            if (e > 0) {
                base = MulOraNumbers(base, base);
            }
        }
        ResultNumber(c, b.Int < 0 ? DivOraNumbers(TOraNumber::FromInt(1), result) : result);
        return;
    }
    if (a.IsZero() && b.IsNegative()) {
        ThrowOra(1428, {QStringLiteral("0")});
    }
    ResultDouble(c, std::pow(a.ToDouble(), b.ToDouble()));
}

void NumSqrt(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    if (n.IsNegative()) {
        NumOutOfRange(n);
    }
    ResultDouble(c, std::sqrt(n.ToDouble()));
}

template <double (*F)(double)>
void NumUnary(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultDouble(c, F(Double(c, argv[0])));
}

double NumExpFn(double x)
{
    return std::exp(x);
}
double NumSinFn(double x)
{
    return std::sin(x);
}
double NumCosFn(double x)
{
    return std::cos(x);
}
double NumTanFn(double x)
{
    return std::tan(x);
}
double NumAtanFn(double x)
{
    return std::atan(x);
}
double NumSinhFn(double x)
{
    return std::sinh(x);
}
double NumCoshFn(double x)
{
    return std::cosh(x);
}
double NumTanhFn(double x)
{
    return std::tanh(x);
}

void NumLn(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    if (n.IsNegative() || n.IsZero()) {
        NumOutOfRange(n);
    }
    ResultDouble(c, std::log(n.ToDouble()));
}

void NumLog(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber base = Number(c, argv[0]);
    const TOraNumber n = Number(c, argv[1]);
    if (base.IsNegative() || base.IsZero() || (base.IsInt && base.Int == 1)) {
        NumOutOfRange(base);
    }
    if (n.IsNegative() || n.IsZero()) {
        NumOutOfRange(n);
    }
    const double r = std::log(n.ToDouble()) / std::log(base.ToDouble());
    // LOG(10, 1000) is exactly 3 in Oracle; snap results within rounding noise of an integer.
    const double rounded = std::round(r);
    ResultDouble(c, std::fabs(r - rounded) < 1e-13 ? rounded : r);
}

void NumAsin(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    if (std::fabs(n.ToDouble()) > 1) {
        NumOutOfRange(n);
    }
    ResultDouble(c, std::asin(n.ToDouble()));
}

void NumAcos(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraNumber n = Number(c, argv[0]);
    if (std::fabs(n.ToDouble()) > 1) {
        NumOutOfRange(n);
    }
    ResultDouble(c, std::acos(n.ToDouble()));
}

void NumAtan2(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const double y = Double(c, argv[0]);
    const double x = Double(c, argv[1]);
    if (x == 0 && y == 0) {
        ThrowOra(1426);
    }
    ResultDouble(c, std::atan2(y, x));
}

void NumBitand(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, Integer(c, argv[0]) & Integer(c, argv[1]));
}

void NumWidthBucket(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (IsNull(argv[1]) || IsNull(argv[2]) || IsNull(argv[3])) {
        throw EOraError(30494, QStringLiteral("The argument [%1] of WIDTH_BUCKET function is NULL or invalid.")
                                   .arg(IsNull(argv[1]) ? 2 : IsNull(argv[2]) ? 3 : 4));
    }
    const double x = Double(c, argv[0]);
    const double lo = Double(c, argv[1]);
    const double hi = Double(c, argv[2]);
    const qint64 n = Integer(c, argv[3]);
    if (n <= 0) {
        throw EOraError(30494, QStringLiteral("The argument [4] of WIDTH_BUCKET function is NULL or invalid."));
    }
    if (lo == hi) {
        throw EOraError(30494, QStringLiteral("The argument [3] of WIDTH_BUCKET function is NULL or invalid."));
    }
    qint64 bucket = 0;
    if (lo < hi) {
        if (x < lo) {
            bucket = 0;
        } else if (x >= hi) {
            bucket = n + 1;
        } else {
            bucket = qint64(std::floor((x - lo) * double(n) / (hi - lo))) + 1;
        }
    } else {
        if (x > lo) {
            bucket = 0;
        } else if (x <= hi) {
            bucket = n + 1;
        } else {
            bucket = qint64(std::floor((lo - x) * double(n) / (lo - hi))) + 1;
        }
    }
    sqlite3_result_int64(c, bucket);
}

// Unary minus on a value that may arrive as text.
void NumNeg(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, NegOraNumber(Number(c, argv[0])));
}

const TFnDef kNumericFunctions[] = {
    {"ora_round", 1, true, Guarded<NumRound>},
    {"ora_round", 2, true, Guarded<NumRound>},
    {"ora_trunc", 1, true, Guarded<NumTrunc>},
    {"ora_trunc", 2, true, Guarded<NumTrunc>},
    {"ora_div", 2, true, Guarded<NumDiv>},
    {"ora_mod", 2, true, Guarded<NumMod>},
    {"ora_remainder", 2, true, Guarded<NumRemainder>},
    {"ora_ceil", 1, true, Guarded<NumCeil>},
    {"ora_floor", 1, true, Guarded<NumFloor>},
    {"ora_abs", 1, true, Guarded<NumAbs>},
    {"ora_sign", 1, true, Guarded<NumSign>},
    {"ora_power", 2, true, Guarded<NumPower>},
    {"ora_sqrt", 1, true, Guarded<NumSqrt>},
    {"ora_exp", 1, true, Guarded<NumUnary<NumExpFn>>},
    {"ora_ln", 1, true, Guarded<NumLn>},
    {"ora_log", 2, true, Guarded<NumLog>},
    {"ora_sin", 1, true, Guarded<NumUnary<NumSinFn>>},
    {"ora_cos", 1, true, Guarded<NumUnary<NumCosFn>>},
    {"ora_tan", 1, true, Guarded<NumUnary<NumTanFn>>},
    {"ora_asin", 1, true, Guarded<NumAsin>},
    {"ora_acos", 1, true, Guarded<NumAcos>},
    {"ora_atan", 1, true, Guarded<NumUnary<NumAtanFn>>},
    {"ora_atan2", 2, true, Guarded<NumAtan2>},
    {"ora_sinh", 1, true, Guarded<NumUnary<NumSinhFn>>},
    {"ora_cosh", 1, true, Guarded<NumUnary<NumCoshFn>>},
    {"ora_tanh", 1, true, Guarded<NumUnary<NumTanhFn>>},
    {"ora_bitand", 2, true, Guarded<NumBitand>},
    {"ora_width_bucket", 4, true, Guarded<NumWidthBucket>},
    {"ora_neg", 1, true, Guarded<NumNeg>},
};

} // namespace

bool RegisterNumericFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kNumericFunctions, int(std::size(kNumericFunctions)), error);
}

} // namespace engine::fn
