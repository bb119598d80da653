// Exact NUMBER arithmetic, comparison and aggregation on SQLite values: the operators + - *, the
// order of numbers that may be stored as text (more than 15 significant digits, see the storage
// table in engine/README.md), literals, and SUM, AVG, MIN and MAX.

#include "engine/functions/SqlFunctionHelpers.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <iterator>
#include <set>

namespace engine::fn {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// NULL when either side is NULL; two integers whose result fits stay integers, all else is exact
// decimal arithmetic.
template <typename TIntOp, typename TNumOp>
void DecArithmetic(sqlite3_context *c, sqlite3_value **argv, TIntOp intOp, TNumOp numOp)
{
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        qint64 r = 0;
        if (!intOp(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r)) {
            sqlite3_result_int64(c, r);
            return;
        }
    }
    ResultNumber(c, numOp(Number(c, argv[0]), Number(c, argv[1])));
}

void DecAdd(sqlite3_context *c, int, sqlite3_value **argv)
{
    DecArithmetic(
        c, argv, [](qint64 a, qint64 b, qint64 *r) { return __builtin_add_overflow(a, b, r); },
        [](const auto &a, const auto &b) { return AddOraNumbers(a, b); });
}

void DecSub(sqlite3_context *c, int, sqlite3_value **argv)
{
    DecArithmetic(
        c, argv, [](qint64 a, qint64 b, qint64 *r) { return __builtin_sub_overflow(a, b, r); },
        [](const auto &a, const auto &b) { return SubOraNumbers(a, b); });
}

void DecMul(sqlite3_context *c, int, sqlite3_value **argv)
{
    DecArithmetic(
        c, argv, [](qint64 a, qint64 b, qint64 *r) { return __builtin_mul_overflow(a, b, r); },
        [](const auto &a, const auto &b) { return MulOraNumbers(a, b); });
}

// -1, 0 or 1 as a compares to b; NULL when either is NULL.
void DecCompare(sqlite3_context *c, int, sqlite3_value **argv)
{
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(argv[0]);
        const qint64 y = sqlite3_value_int64(argv[1]);
        sqlite3_result_int(c, x < y ? -1 : x > y ? 1 : 0);
        return;
    }
    if (ta == SQLITE_FLOAT && tb == SQLITE_FLOAT) {
        // Stored decimals of up to 15 digits are the doubles nearest to them, in the same order.
        const double x = sqlite3_value_double(argv[0]);
        const double y = sqlite3_value_double(argv[1]);
        sqlite3_result_int(c, x < y ? -1 : x > y ? 1 : 0);
        return;
    }
    sqlite3_result_int(c, CompareOraNumbers(Number(c, argv[0]), Number(c, argv[1])));
}

// ora_nlo(x) / ora_nhi(x): an integer or real at or below (at or above) the number x, so that a
// range of an index from it holds every stored integer and real the exact comparison with x
// (ora_ncmp) holds. An integer is itself. A real compares with an integer as its 15 significant
// digits and with a real as itself, so the bound is the farther of the two, a step further; a
// number as text is the double nearest to it (within half a step), two steps further. What is no
// number leaves the range open, and the exact comparison reports it.
template <bool High>
void DecRangeBound(sqlite3_context *c, int, sqlite3_value **argv)
{
    constexpr double open = High ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    const auto further = [](double v) { return std::nextafter(v, open); };
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(c);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_value(c, argv[0]);
        return;
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(argv[0]);
        const double digits = QByteArray::number(x, 'g', 15).toDouble();
        sqlite3_result_double(c, further(High ? std::max(x, digits) : std::min(x, digits)));
        return;
    }
    case SQLITE_TEXT: {
        const QByteArray text(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        if (text == "~" || text == "-~") {
            sqlite3_result_double(c, text == "~" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
            return;
        }
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        sqlite3_result_double(c, ok && !std::isnan(v) ? further(further(v)) : open);
        return;
    }
    default:
        sqlite3_result_double(c, open);
    }
}

// A sort key of a number: Oracle's own NUMBER bytes, which sort as the numbers do.
void DecKey(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray key = OracleNumberBytes(Number(c, argv[0]));
    sqlite3_result_blob(c, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// ora_search_key(value, is_number, flags): one key of recursive WITH's SEARCH and CYCLE clauses
// as text whose byte order is the key's order, so that a row's path (its ancestors' keys and its
// own, concatenated) sorts depth first. No key is a prefix of another: a value is '1', the
// hexadecimal digits of its bytes (a number's Oracle bytes, a text's UTF-8) and '.'; DESC (flags
// 1) turns the digits round and ends with '~'; NULL is '2.' (last), or '0.' with NULLS FIRST
// (flags 2).
void DecSearchKey(sqlite3_context *c, int, sqlite3_value **argv)
{
    const int flags = sqlite3_value_int(argv[2]);
    const bool desc = (flags & 1) != 0;
    if (IsNull(argv[0])) {
        sqlite3_result_text(c, (flags & 2) != 0 ? "0." : "2.", 2, SQLITE_STATIC);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    QByteArray bytes;
    if (sqlite3_value_int(argv[1]) != 0 || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        bytes = OracleNumberBytes(Number(c, argv[0]));
    } else if (type == SQLITE_BLOB) {
        bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    }
    QByteArray key = "1" + bytes.toHex().toUpper();
    if (desc) {
        static const char digits[] = "0123456789ABCDEF";
        for (qsizetype i = 1; i < key.size(); ++i) {
            const int d = key[i] <= '9' ? key[i] - '0' : key[i] - 'A' + 10;
            key[i] = digits[15 - d];
        }
    }
    key += desc ? '~' : '.';
    sqlite3_result_text(c, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// A numeric literal in its stored form.
void DecLiteral(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, ParseOraNumberLiteral(QString::fromUtf8(Utf8(argv[0]))));
}

// ---- SUM and AVG: an exact running sum in a 128-bit integer at a common scale, in a decimal when
// that overflows.

// SQLite's aggregate memory is aligned for 8 bytes only: the 128-bit sum is kept as bytes.
struct TSumState {
    qint64 Count;
    bool Big;
    int Scale;
    unsigned char AccBytes[16];
    TDecimal Dec;

    i128 Acc() const
    {
        i128 v;
        std::memcpy(&v, AccBytes, sizeof v);
        return v;
    }
    void SetAcc(i128 v) { std::memcpy(AccBytes, &v, sizeof v); }
};

constexpr int kMaxScale = 36;

bool SumPow10(int k, i128 *out)
{
    if (k < 0 || k > 38) {
        return false;
    }
    i128 r = 1;
    for (int i = 0; i < k; ++i) {
        r *= 10;
    }
    *out = r;
    return true;
}

TDecimal SumAccDecimal(const TSumState &st)
{
    const i128 acc = st.Acc();
    const bool neg = acc < 0;
    const u128 a = neg ? u128(0) - u128(acc) : u128(acc);
    return TDecimal::FromParts(neg, TBigDigits::FromU128(a), -st.Scale);
}

// Adds coefficient x 10^exponent; false when the 128-bit sum cannot take it.
bool SumAddFast(TSumState &st, qint64 coef, int exponent)
{
    i128 v = coef;
    i128 acc = st.Acc();
    int scale = st.Scale;
    if (exponent >= -scale) {
        i128 p = 0;
        if (!SumPow10(exponent + scale, &p) || __builtin_mul_overflow(v, p, &v)) {
            return false;
        }
    } else {
        if (-exponent > kMaxScale) {
            return false;
        }
        i128 p = 0;
        if (!SumPow10(-exponent - scale, &p) || __builtin_mul_overflow(acc, p, &acc)) {
            return false;
        }
        scale = -exponent;
    }
    if (__builtin_add_overflow(acc, v, &acc)) {
        return false;
    }
    st.SetAcc(acc);
    st.Scale = scale;
    return true;
}

void SumAdd(sqlite3_context *c, TSumState &st, sqlite3_value *v, bool subtract)
{
    if (!st.Big) {
        int64_t coef = 0;
        int exponent = 0;
        bool fast = false;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            coef = sqlite3_value_int64(v);
            fast = coef != INT64_MIN;
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            fast = d == 0.0 || DecimalOfDoubleFast(d, &coef, &exponent);
            break;
        }
        default:
            break;
        }
        if (fast && SumAddFast(st, subtract ? -coef : coef, exponent)) {
            return;
        }
        st.Dec = SumAccDecimal(st);
        st.Big = true;
    }
    const TDecimal x = Number(c, v).ToDecimal();
    st.Dec = subtract ? TDecimal::Sub(st.Dec, x) : TDecimal::Add(st.Dec, x);
}

// A row entering (or, in a moving window frame, leaving) a SUM or AVG.
void SumStepBy(sqlite3_context *c, sqlite3_value **argv, bool leaving)
{
    if (IsNull(argv[0])) {
        return;
    }
    auto *st = static_cast<TSumState *>(sqlite3_aggregate_context(c, int(sizeof(TSumState))));
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    try {
        SumAdd(c, *st, argv[0], leaving);
        st->Count += leaving ? -1 : 1;
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void SumStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    SumStepBy(c, argv, false);
}

void SumInverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    SumStepBy(c, argv, true);
}

TDecimal SumOf(const TSumState &st)
{
    return st.Big ? st.Dec : SumAccDecimal(st);
}

void SumValue(sqlite3_context *c)
{
    auto *st = static_cast<TSumState *>(sqlite3_aggregate_context(c, 0));
    if (!st || st->Count == 0) {
        sqlite3_result_null(c);
        return;
    }
    try {
        const i128 acc = st->Acc();
        if (!st->Big && st->Scale == 0 && acc <= INT64_MAX && acc >= INT64_MIN) {
            sqlite3_result_int64(c, qint64(acc));
            return;
        }
        ResultNumber(c, TOraNumber::FromDecimal(SumOf(*st)));
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void AvgValue(sqlite3_context *c)
{
    auto *st = static_cast<TSumState *>(sqlite3_aggregate_context(c, 0));
    if (!st || st->Count == 0) {
        sqlite3_result_null(c);
        return;
    }
    try {
        ResultNumber(c, TOraNumber::FromDecimal(TDecimal::Div(SumOf(*st), TDecimal::FromInt(st->Count))));
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

// ---- MIN and MAX of numbers: a plain aggregate keeps the best value; as an analytic function
// with a moving frame the values of the frame are kept in order.

struct TMinMaxState {
    bool Has;
    TOraNumber Best;
};

template <bool Max>
void MinMaxStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        return;
    }
    auto *st = static_cast<TMinMaxState *>(sqlite3_aggregate_context(c, int(sizeof(TMinMaxState))));
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    try {
        const TOraNumber n = Number(c, argv[0]);
        if (!st->Has) {
            new (&st->Best) TOraNumber(n);
            st->Has = true;
            return;
        }
        const int r = CompareOraNumbers(n, st->Best);
        if (Max ? r > 0 : r < 0) {
            st->Best = n;
        }
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void MinMaxFinal(sqlite3_context *c)
{
    auto *st = static_cast<TMinMaxState *>(sqlite3_aggregate_context(c, 0));
    if (!st || !st->Has) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, st->Best);
}

// The analytic form: the frame's values in order (SQLite takes rows out of a moving frame).
struct TNumberLess {
    bool operator()(const TOraNumber &a, const TOraNumber &b) const { return CompareOraNumbers(a, b) < 0; }
};
using TFrameValues = std::multiset<TOraNumber, TNumberLess>;

TFrameValues *FrameValues(sqlite3_context *c, bool create)
{
    auto **slot = static_cast<TFrameValues **>(sqlite3_aggregate_context(c, create ? int(sizeof(TFrameValues *)) : 0));
    if (!slot) {
        return nullptr;
    }
    if (!*slot && create) {
        *slot = new (std::nothrow) TFrameValues();
    }
    return *slot;
}

void FrameStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        return;
    }
    TFrameValues *values = FrameValues(c, true);
    if (!values) {
        sqlite3_result_error_nomem(c);
        return;
    }
    try {
        values->insert(Number(c, argv[0]));
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void FrameInverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    TFrameValues *values = FrameValues(c, false);
    if (!values || IsNull(argv[0])) {
        return;
    }
    try {
        const auto it = values->find(Number(c, argv[0]));
        if (it != values->end()) {
            values->erase(it);
        }
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

template <bool Max>
void FrameValue(sqlite3_context *c)
{
    TFrameValues *values = FrameValues(c, false);
    if (!values || values->empty()) {
        sqlite3_result_null(c);
        return;
    }
    ResultNumber(c, Max ? *values->rbegin() : *values->begin());
}

template <bool Max>
void FrameFinal(sqlite3_context *c)
{
    FrameValue<Max>(c);
    delete FrameValues(c, false);
}

const TFnDef kDecimalFunctions[] = {
    {"ora_add", 2, true, Guarded<DecAdd>},         {"ora_sub", 2, true, Guarded<DecSub>},
    {"ora_mul", 2, true, Guarded<DecMul>},         {"ora_ncmp", 2, true, Guarded<DecCompare>},
    {"ora_nkey", 1, true, Guarded<DecKey>},        {"ora_num", 1, true, Guarded<DecLiteral>},
    {"ora_search_key", 3, true, Guarded<DecSearchKey>},
    {"ora_nlo", 1, true, Guarded<DecRangeBound<false>>}, {"ora_nhi", 1, true, Guarded<DecRangeBound<true>>},
};

} // namespace

bool RegisterDecimalFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    if (!RegisterTable(db, context, kDecimalFunctions, int(std::size(kDecimalFunctions)), error)) {
        return false;
    }
    struct TAgg {
        const char *Name;
        TSqliteFunc Step;
        void (*Final)(sqlite3_context *);
        void (*Value)(sqlite3_context *);
        TSqliteFunc Inverse;
    };
    const TAgg aggregates[] = {
        {"ora_sum", SumStep, SumValue, SumValue, SumInverse},
        {"ora_avg", SumStep, AvgValue, AvgValue, SumInverse},
        {"ora_nmin", MinMaxStep<false>, MinMaxFinal, nullptr, nullptr},
        {"ora_nmax", MinMaxStep<true>, MinMaxFinal, nullptr, nullptr},
        {"ora_nmin_w", FrameStep, FrameFinal<false>, FrameValue<false>, FrameInverse},
        {"ora_nmax_w", FrameStep, FrameFinal<true>, FrameValue<true>, FrameInverse},
    };
    for (const TAgg &a : aggregates) {
        const int rc = sqlite3_create_window_function(db, a.Name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context, a.Step,
                                                      a.Final, a.Value, a.Inverse, nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error = QStringLiteral("%1: %2").arg(QLatin1String(a.Name), QString::fromUtf8(sqlite3_errmsg(db)));
            }
            return false;
        }
    }
    return true;
}

} // namespace engine::fn
