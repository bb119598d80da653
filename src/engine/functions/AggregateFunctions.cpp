// Oracle aggregates SQLite lacks, registered as window functions so they also serve as analytic
// functions: LISTAGG, MEDIAN, the STDDEV and VARIANCE family and FIRST/LAST (KEEP).

#include "engine/functions/SqlFunctionHelpers.h"

#include "engine/functions/ObjectKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace engine::fn {

namespace {

// A copy of a SQLite value that outlives the call.
struct TAggValue {
    // Type decides which of I, D and B is meaningful. From leaves the others at their defaults,
    // which lets operator== compare all the fields.
    int Type = SQLITE_NULL;
    qint64 I = 0;
    double D = 0;
    QByteArray B;

    static TAggValue From(sqlite3_value *v)
    {
        TAggValue a;
        a.Type = sqlite3_value_type(v);
        switch (a.Type) {
        case SQLITE_INTEGER:
            a.I = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            a.D = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            a.B = Utf8(v);
            break;
        case SQLITE_BLOB:
            a.B = QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        default:
            break;
        }
        return a;
    }
    bool IsNumber() const { return Type == SQLITE_INTEGER || Type == SQLITE_FLOAT; }
    double AsDouble() const { return Type == SQLITE_INTEGER ? double(I) : D; }
    bool operator==(const TAggValue &o) const
    {
        // The storage type counts, so integer 1 differs from float 1.0. NaN is made equal to
        // itself, otherwise an inverse step could not find a stored NaN row again.
        return Type == o.Type && I == o.I && (D == o.D || (std::isnan(D) && std::isnan(o.D))) && B == o.B;
    }
};

// Oracle's order: NULLs last ascending (first descending).
int AggCompare(const TAggValue &a, const TAggValue &b)
{
    if (a.Type == SQLITE_NULL || b.Type == SQLITE_NULL) {
        if (a.Type == b.Type) {
            return 0;
        }
        return a.Type == SQLITE_NULL ? 1 : -1;
    }
    if (a.IsNumber() && b.IsNumber()) {
        if (a.Type == SQLITE_INTEGER && b.Type == SQLITE_INTEGER) {
            return a.I < b.I ? -1 : a.I > b.I ? 1 : 0;
        }
        // An integer against a float is compared as doubles, so 1 and 1.0 tie here although
        // operator== tells them apart.
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.IsNumber() != b.IsNumber()) {
        // Numbers sort before text and blobs, whatever their values.
        return a.IsNumber() ? -1 : 1;
    }
    // Text and blobs compare byte by byte, without any collation.
    return a.B < b.B ? -1 : a.B > b.B ? 1 : 0;
}

// One collected input row: the value to aggregate and its ORDER BY keys in argument order. The
// inverse steps look rows up by both.
struct TAggRow {
    TAggValue Value;
    std::vector<TAggValue> Keys;
    bool operator==(const TAggRow &o) const { return Value == o.Value && Keys == o.Keys; }
};

// Reads a direction argument: a negative number or text starting with DESC, in either case and
// with spaces around it, means descending. Anything else means ascending.
bool AggDescending(sqlite3_context *c, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        return sqlite3_value_double(v) < 0;
    }
    return Text(c, v).trimmed().toUpper().startsWith(QLatin1String("DESC"));
}

// State of the collecting aggregates. SQLite hands out zeroed memory; the pointer to a heap
// object lives there and is freed in xFinal.
struct TCollectState {
    // Rows stay in order of arrival. Sorting happens on a copy when a result is asked for, because
    // a moving window frame keeps adding and removing rows.
    std::vector<TAggRow> Rows;
    // LISTAGG's separator. KEEP stores F or L here instead, to remember which end was asked for.
    QByteArray Separator;
    // One flag per key, parallel to TAggRow::Keys. MEDIAN leaves it empty and so sorts ascending.
    std::vector<bool> Descending;
    std::vector<QString> KeyTypes;  // per key: OWNER.TYPE of an object key sorted by its MAP or ORDER method
    // Needed by CompareObjectKeys when a key is an object. Only the LISTAGG steps set it, together
    // with KeyTypes.
    sqlite3 *Db = nullptr;
    QString AggName;
    // True until the first step has read the arguments that hold for the whole group, such as
    // separator and directions.
    bool First = true;
    // LISTAGG ... ON OVERFLOW TRUNCATE
    bool Truncate = false;
    // Text that stands for the values left out. The step puts three dots here when the argument is
    // NULL.
    QByteArray Filler;
    bool WithCount = true;
    // ora_listagg_long: no 4,000-byte limit (JSON_ARRAYAGG and JSON_OBJECTAGG, whose RETURNING
    // type sets the limit)
    bool Unlimited = false;
};

// Returns the group's state. With create false the size passed is 0, so SQLite allocates nothing
// and the result is null for a group that never had a step. With create true, null means that
// memory ran out.
TCollectState *AggState(sqlite3_context *c, bool create)
{
    auto **slot = static_cast<TCollectState **>(sqlite3_aggregate_context(c, create ? int(sizeof(TCollectState *)) : 0));
    if (!slot) {
        return nullptr;
    }
    if (!*slot && create) {
        *slot = new (std::nothrow) TCollectState;
    }
    return *slot;
}

// Called only from the final functions, after the result is set. A value function must not call
// it, since SQLite may go on stepping the same window afterwards.
void AggFree(sqlite3_context *c)
{
    auto **slot = static_cast<TCollectState **>(sqlite3_aggregate_context(c, 0));
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
}

// Returns a sorted copy and leaves the state alone. The sort is stable, so rows with equal keys
// keep their order of arrival.
std::vector<TAggRow> AggSorted(const TCollectState &st)
{
    std::vector<TAggRow> rows = st.Rows;
    std::stable_sort(rows.begin(), rows.end(), [&](const TAggRow &a, const TAggRow &b) {
        for (size_t k = 0; k < a.Keys.size() && k < b.Keys.size(); ++k) {
            const bool object = k < st.KeyTypes.size() && !st.KeyTypes[k].isEmpty() && a.Keys[k].Type == SQLITE_TEXT &&
                                b.Keys[k].Type == SQLITE_TEXT;
            // The object comparison needs two text keys. A NULL on either side falls through to
            // AggCompare, which places it.
            int r = object ? CompareObjectKeys(st.Db, st.KeyTypes[k], a.Keys[k].B, b.Keys[k].B) : AggCompare(a.Keys[k], b.Keys[k]);
            if (k < st.Descending.size() && st.Descending[k]) {
                // DESC puts NULLs first.
                r = -r;
            }
            // The first key that differs decides; later keys only break ties.
            if (r != 0) {
                return r < 0;
            }
        }
        return false;
    });
    return rows;
}

// ---- LISTAGG(value, separator, key1, dir1, key2, dir2, ...) and
//      LISTAGG_OVERFLOW(value, separator, filler, with_count, key1, dir1, ...) for ON OVERFLOW TRUNCATE

TAggRow ListaggRow(sqlite3_context *c, int argc, sqlite3_value **argv, int keyStart)
{
    TAggRow row;
    row.Value.Type = SQLITE_TEXT;
    // Every value becomes UTF-8 text here, in both the step and the inverse, so a number removed
    // from the frame matches the row it was stored as.
    row.Value.B = sqlite3_value_type(argv[0]) == SQLITE_TEXT ? Utf8(argv[0]) : Text(c, argv[0]).toUtf8();
    // Keys and directions alternate, hence the step of two. With keyStart 2, the keys are
    // arguments 2, 4, 6 and their directions 3, 5, 7.
    for (int i = keyStart; i < argc; i += 2) {
        row.Keys.push_back(TAggValue::From(argv[i]));
    }
    return row;
}

// Shared step of the LISTAGG variants. The overflow form has two more leading arguments, filler
// and count flag, which moves the first key from index 2 to 4.
void ListaggStepFrom(sqlite3_context *c, int argc, sqlite3_value **argv, bool overflow)
{
    TCollectState *st = AggState(c, true);
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    const int keyStart = overflow ? 4 : 2;
    // This runs before the NULL test below, so a group whose first value is NULL still gets its
    // separator and directions.
    if (st->First) {
        st->First = false;
        st->Separator = argc > 1 && !IsNull(argv[1]) ? Text(c, argv[1]).toUtf8() : QByteArray();
        if (overflow) {
            st->Truncate = true;
            st->Filler = argc > 2 && !IsNull(argv[2]) ? Text(c, argv[2]).toUtf8() : QByteArray("...");
            st->WithCount = argc > 3 && !IsNull(argv[3]) && sqlite3_value_int(argv[3]) != 0;
        }
        for (int i = keyStart + 1; i < argc; i += 2) {
            st->Descending.push_back(AggDescending(c, argv[i]));
            st->KeyTypes.push_back(ObjectKeyType(Text(c, argv[i])));
        }
        st->Db = sqlite3_context_db_handle(c);
    }
    // NULL values are dropped entirely, so they add no separator and are not counted among the
    // values left out.
    if (IsNull(argv[0])) {
        return;
    }
    st->Rows.push_back(ListaggRow(c, argc, argv, keyStart));
}

void ListaggStep(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    ListaggStepFrom(c, argc, argv, false);
}

void ListaggOverflowStep(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    ListaggStepFrom(c, argc, argv, true);
}

void ListaggLongStep(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    ListaggStepFrom(c, argc, argv, false);
    // The shared step has already reported a failed allocation, in which case there is no state to
    // mark.
    if (TCollectState *st = AggState(c, false)) {
        st->Unlimited = true;
    }
}

// Takes a row out when it leaves the window frame. keyStart must be the one used by the matching
// step, or the rebuilt row would carry different keys and never be found.
void ListaggInverseFrom(sqlite3_context *c, int argc, sqlite3_value **argv, int keyStart)
{
    TCollectState *st = AggState(c, false);
    if (!st || IsNull(argv[0])) {
        return;
    }
    const TAggRow row = ListaggRow(c, argc, argv, keyStart);
    // Of several identical rows the one that arrived first goes, which fits a frame that drops its
    // oldest rows first.
    auto it = std::find(st->Rows.begin(), st->Rows.end(), row);
    if (it != st->Rows.end()) {
        st->Rows.erase(it);
    }
}

void ListaggInverse(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    ListaggInverseFrom(c, argc, argv, 2);
}

void ListaggOverflowInverse(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    ListaggInverseFrom(c, argc, argv, 4);
}

// Builds the result without changing the state, so it serves both as the window value and, through
// ListaggFinal, as the end of the group.
void ListaggValue(sqlite3_context *c)
{
    TCollectState *st = AggState(c, false);
    if (!st || st->Rows.empty()) {
        sqlite3_result_null(c);
        return;
    }
    // The limit is compared with the size of the UTF-8 bytes, so characters outside ASCII use up
    // more than one.
    const qsizetype limit = st->Unlimited ? std::numeric_limits<qsizetype>::max() : 4000;
    const std::vector<TAggRow> rows = AggSorted(*st);
    QByteArray out;
    bool first = true;
    for (const TAggRow &row : rows) {
        if (!first) {
            out += st->Separator;
        }
        first = false;
        out += row.Value.B;
    }
    // Truncation applies only when the complete list does not fit; a list of exactly 4,000 bytes
    // is returned whole.
    if (out.size() <= limit) {
        ResultUtf8(c, out);
        return;
    }
    if (!st->Truncate) {
        ResultError(c, EOraError(1489, OraMessage(1489)));
        return;
    }
    // Whole values only, then the separator, the filler and the number of values left out.
    out.clear();
    size_t kept = 0;
    for (const TAggRow &row : rows) {
        // The count as it would read if this row were kept too. Reserving its exact length matters
        // because the number of digits changes, for example from (10) to (9).
        const QByteArray count = st->WithCount ? "(" + QByteArray::number(qint64(rows.size() - kept - 1)) + ")" : QByteArray();
        const QByteArray next = (kept ? st->Separator : QByteArray()) + row.Value.B;
        // A row is kept only if the separator, filler and count still fit behind it. The full list
        // was already too long, so the loop ends here before it has kept every row.
        if (out.size() + next.size() + st->Separator.size() + st->Filler.size() + count.size() > limit) {
            break;
        }
        out += next;
        ++kept;
    }
    // With five values of which two fit, the result reads a,b,...(3).
    out += st->Separator + st->Filler;
    if (st->WithCount) {
        out += "(" + QByteArray::number(qint64(rows.size() - kept)) + ")";
    }
    ResultUtf8(c, out);
}

void ListaggFinal(sqlite3_context *c)
{
    ListaggValue(c);
    AggFree(c);
}

// ---- MEDIAN(x)

void MedianStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, true);
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (IsNull(argv[0])) {
        return;
    }
    try {
        // Number may throw EOraError. It is caught here and turned into a SQL error, because an
        // exception must not travel through SQLite's C code.
        const TOraNumber n = Number(c, argv[0]);
        TAggRow row;
        row.Value.Type = n.IsInt ? SQLITE_INTEGER : SQLITE_FLOAT;
        row.Value.I = n.Int;
        row.Value.D = n.Dbl;
        // The value is its own sort key, which lets AggSorted put the rows in numeric order.
        row.Keys.push_back(row.Value);
        st->Rows.push_back(std::move(row));
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void MedianInverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, false);
    if (!st || IsNull(argv[0])) {
        return;
    }
    try {
        const TOraNumber n = Number(c, argv[0]);
        TAggValue v;
        v.Type = n.IsInt ? SQLITE_INTEGER : SQLITE_FLOAT;
        v.I = n.Int;
        v.D = n.Dbl;
        // Type, integer and double parts are filled as in MedianStep, so the comparison finds the
        // stored row. The key repeats the value and need not be checked.
        auto it = std::find_if(st->Rows.begin(), st->Rows.end(), [&](const TAggRow &r) { return r.Value == v; });
        if (it != st->Rows.end()) {
            st->Rows.erase(it);
        }
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void MedianValue(sqlite3_context *c)
{
    TCollectState *st = AggState(c, false);
    if (!st || st->Rows.empty()) {
        sqlite3_result_null(c);
        return;
    }
    const std::vector<TAggRow> rows = AggSorted(*st);
    const size_t n = rows.size();
    // For an odd count both indexes meet: five rows give 2 and 2. For an even count they are the
    // middle pair: four rows give 1 and 2.
    const TAggValue &a = rows[(n - 1) / 2].Value;
    const TAggValue &b = rows[n / 2].Value;
    if (a.Type == SQLITE_INTEGER && b.Type == SQLITE_INTEGER) {
        const qint64 sum = a.I + b.I;
        // An even sum keeps the result an exact integer: 3 and 5 give 4. An odd one, such as 3 and
        // 4, falls through to the double calculation and gives 3.5.
        if (sum % 2 == 0) {
            sqlite3_result_int64(c, sum / 2);
            return;
        }
    }
    ResultNumber(c, TOraNumber::FromDouble((a.AsDouble() + b.AsDouble()) / 2.0));
}

void MedianFinal(sqlite3_context *c)
{
    MedianValue(c);
    AggFree(c);
}

// ---- STDDEV / VARIANCE family (Welford's running mean and sum of squares)

struct TMomentState {
    // Count of non-NULL values, their mean, and the sum of squared distances from that mean.
    // SQLite's zeroed memory is already the valid empty state.
    qint64 Count;
    long double Mean;
    long double M2;
};

// The state in sqlite3's aggregate memory, which is aligned for 8 bytes, less than a long double
// needs: it is copied out when the access begins and back when it ends.
class TMomentAccess
{
public:
    // With create false, FMem is null for a group that never had a step. Callers must test the
    // object before using the state.
    TMomentAccess(sqlite3_context *c, bool create)
        : FMem(sqlite3_aggregate_context(c, create ? int(sizeof(TMomentState)) : 0))
    {
        if (FMem != nullptr) {
            std::memcpy(&FState, FMem, sizeof FState);
        }
    }
    // Writing back in the destructor covers early returns and caught exceptions as well as the
    // normal path.
    ~TMomentAccess()
    {
        if (FMem != nullptr) {
            std::memcpy(FMem, &FState, sizeof FState);
        }
    }
    // A copy would write its own, possibly older, state over the same memory when it ends.
    TMomentAccess(const TMomentAccess &) = delete;
    TMomentAccess &operator=(const TMomentAccess &) = delete;
    explicit operator bool() const { return FMem != nullptr; }
    TMomentState *operator->() { return &FState; }

private:
    void *FMem;
    TMomentState FState{};
};

void MomentStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    TMomentAccess st(c, true);
    if (!st || IsNull(argv[0])) {
        return;
    }
    try {
        // Converted before any field changes, so a value that is not a number leaves the state as
        // it was.
        const long double x = Number(c, argv[0]).ToDouble();
        st->Count++;
        const long double delta = x - st->Mean;
        st->Mean += delta / st->Count;
        // Uses the distance to the old mean times the distance to the new one. For 2 then 4: delta
        // is 2, the mean moves from 2 to 3, and M2 grows by 2 * 1 = 2.
        st->M2 += delta * (x - st->Mean);
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void MomentInverse(sqlite3_context *c, int, sqlite3_value **argv)
{
    TMomentAccess st(c, false);
    if (!st || IsNull(argv[0]) || st->Count == 0) {
        return;
    }
    try {
        const long double x = Number(c, argv[0]).ToDouble();
        // Removing the last value would divide by zero below. Resetting also clears rounding
        // errors gathered so far.
        if (st->Count == 1) {
            st->Count = 0;
            st->Mean = 0;
            st->M2 = 0;
            return;
        }
        // Runs MomentStep backwards. For 2, 4, 6 the mean is 4 and M2 is 8; removing 2 gives the
        // mean (12 - 2) / 2 = 5 and M2 = 8 - (-2 * -3) = 2, as for 4 and 6 alone.
        const long double oldMean = (st->Mean * st->Count - x) / (st->Count - 1);
        st->M2 -= (x - st->Mean) * (x - oldMean);
        st->Mean = oldMean;
        st->Count--;
        // Rounding can push M2 slightly below zero, and the square root of a negative variance
        // would be NaN.
        if (st->M2 < 0) {
            st->M2 = 0;
        }
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

enum TMomentKind { mkVariance, mkVarPop, mkVarSamp, mkStddev, mkStddevPop, mkStddevSamp };

// Serves as both the final and the value function, since the state holds no heap object and SQLite
// releases the aggregate memory itself.
template <TMomentKind K>
void MomentValue(sqlite3_context *c)
{
    TMomentAccess st(c, false);
    if (!st || st->Count == 0) {
        sqlite3_result_null(c);
        return;
    }
    long double var = 0;
    switch (K) {
    case mkVariance:
    case mkStddev:
        // The kinds differ for a single value: VARIANCE and STDDEV give 0, the SAMP forms NULL,
        // and the POP forms 0. For 2, 4, 6, M2 is 8, so the sample variance is 8 / 2 = 4 and the
        // population variance 8 / 3.
        var = st->Count == 1 ? 0 : st->M2 / (st->Count - 1);
        break;
    case mkVarSamp:
    case mkStddevSamp:
        if (st->Count == 1) {
            sqlite3_result_null(c);
            return;
        }
        var = st->M2 / (st->Count - 1);
        break;
    case mkVarPop:
    case mkStddevPop:
        var = st->M2 / st->Count;
        break;
    }
    double r = double(var);
    if (K == mkStddev || K == mkStddevPop || K == mkStddevSamp) {
        r = std::sqrt(r);
    }
    // Trim binary noise below the 15 significant digits Oracle would show.
    const int exponent = r == 0 ? 0 : int(std::floor(std::log10(std::fabs(r)))) + 1;
    // The exponent is the number of digits before the decimal point: 123.456 gives 3 and leaves 12
    // decimals, while 0.05 gives -1 and leaves 16.
    ResultNumber(c, RoundOraNumber(TOraNumber::FromDouble(r), 15 - exponent));
}

// ---- KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): ora_keep(aggregate, first, value, key1, dir1, ...)

void KeepStep(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, true);
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (st->First) {
        st->First = false;
        st->AggName = Text(c, argv[0]).toUpper();
        st->Separator = sqlite3_value_int(argv[1]) != 0 ? QByteArray("F") : QByteArray("L");
        // Arguments 0 to 2 are aggregate, end and value, so keys sit at 3, 5, 7 and directions at
        // 4, 6, 8.
        for (int i = 4; i < argc; i += 2) {
            st->Descending.push_back(AggDescending(c, argv[i]));
        }
    }
    // Rows with a NULL value are stored as well, because their keys take part in finding the first
    // or last rank.
    TAggRow row;
    row.Value = TAggValue::From(argv[2]);
    for (int i = 3; i < argc; i += 2) {
        row.Keys.push_back(TAggValue::From(argv[i]));
    }
    st->Rows.push_back(std::move(row));
}

void KeepInverse(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, false);
    if (!st) {
        return;
    }
    TAggRow row;
    // Must build the row just as KeepStep does, since the search compares value and keys.
    row.Value = TAggValue::From(argv[2]);
    for (int i = 3; i < argc; i += 2) {
        row.Keys.push_back(TAggValue::From(argv[i]));
    }
    auto it = std::find(st->Rows.begin(), st->Rows.end(), row);
    if (it != st->Rows.end()) {
        st->Rows.erase(it);
    }
}

void KeepValue(sqlite3_context *c)
{
    TCollectState *st = AggState(c, false);
    if (!st || st->Rows.empty()) {
        // COUNT over an empty frame is 0, while the other aggregates give NULL.
        if (st && st->AggName == QLatin1String("COUNT")) {
            sqlite3_result_int(c, 0);
        } else {
            sqlite3_result_null(c);
        }
        return;
    }
    std::vector<TAggRow> rows = AggSorted(*st);
    const bool first = st->Separator == "F";
    // The rank wanted is that of the row at one end of the sorted list. The reference points into
    // the local copy, which must stay unchanged while it is used.
    const TAggRow &edge = first ? rows.front() : rows.back();
    auto sameKeys = [&](const TAggRow &r) {
        for (size_t k = 0; k < r.Keys.size(); ++k) {
            // Ties are judged by AggCompare, so 1 and 1.0 share a rank, as do two NULL keys.
            if (AggCompare(r.Keys[k], edge.Keys[k]) != 0) {
                return false;
            }
        }
        return true;
    };
    std::vector<TAggValue> values;
    for (const TAggRow &r : rows) {
        // NULL values go only after the rank is known. With keys 1, 2, 2 and values 10, 20, NULL,
        // LAST leaves just 20; if the tied rows hold only NULLs, lower ranks do not step in.
        if (sameKeys(r) && r.Value.Type != SQLITE_NULL) {
            values.push_back(r.Value);
        }
    }
    const QString &agg = st->AggName;
    if (agg == QLatin1String("COUNT")) {
        sqlite3_result_int64(c, qint64(values.size()));
        return;
    }
    if (values.empty()) {
        sqlite3_result_null(c);
        return;
    }
    if (agg == QLatin1String("MIN") || agg == QLatin1String("MAX")) {
        const TAggValue *best = &values.front();
        for (const TAggValue &v : values) {
            const int r = AggCompare(v, *best);
            if (agg == QLatin1String("MIN") ? r < 0 : r > 0) {
                best = &v;
            }
        }
        // MIN and MAX return the value in the storage type it came with, unlike SUM and AVG, which
        // go through TOraNumber.
        switch (best->Type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(c, best->I);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(c, best->D);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob(c, best->B.constData(), int(best->B.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_text(c, best->B.constData(), int(best->B.size()), SQLITE_TRANSIENT);
        }
        return;
    }
    TOraNumber sum = TOraNumber::FromInt(0);
    try {
        for (const TAggValue &v : values) {
            // Text values are parsed as numbers, and a failure there ends in the catch below.
            const TOraNumber x = v.Type == SQLITE_INTEGER ? TOraNumber::FromInt(v.I)
                                 : v.Type == SQLITE_FLOAT ? TOraNumber::FromDouble(v.D)
                                                          : ParseOraNumber(QString::fromUtf8(v.B));
            sum = AddOraNumbers(sum, x);
        }
        if (agg == QLatin1String("SUM")) {
            ResultNumber(c, sum);
        } else if (agg == QLatin1String("AVG")) {
            // Divides by the count of non-NULL values in the chosen rank, not by the size of the
            // whole group.
            ResultNumber(c, DivOraNumbers(sum, TOraNumber::FromInt(qint64(values.size()))));
        } else {
            ResultError(c, EOraError(904, OraMessage(904, {agg})));
        }
    } catch (const EOraError &e) {
        ResultError(c, e);
    }
}

void KeepFinal(sqlite3_context *c)
{
    KeepValue(c);
    AggFree(c);
}

// ---- COLLECT(value [ORDER BY ..]) as ora_collect(value, is_json, key1, dir1, ...): the JSON array
//      collections are in SQL. NULLs are left out; values of user-defined types (is_json) are JSON
//      already; numbers keep their stored form (wide decimals as the text of their digits).

TAggRow CollectRow(sqlite3_value **argv, int argc)
{
    TAggRow row;
    row.Value = TAggValue::From(argv[0]);
    // Argument 1 is the is_json flag, so keys start at 2 and directions at 3.
    for (int i = 2; i < argc; i += 2) {
        row.Keys.push_back(TAggValue::From(argv[i]));
    }
    return row;
}

void CollectStep(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, true);
    if (!st) {
        sqlite3_result_error_nomem(c);
        return;
    }
    if (st->First) {
        st->First = false;
        // Unlimited is borrowed as the is_json flag here; CollectValue reads it in that sense, and
        // no length limit is involved.
        st->Unlimited = argc > 1 && sqlite3_value_int(argv[1]) != 0;  // the values are JSON
        for (int i = 3; i < argc; i += 2) {
            st->Descending.push_back(AggDescending(c, argv[i]));
        }
    }
    if (!IsNull(argv[0])) {
        st->Rows.push_back(CollectRow(argv, argc));
    }
}

void CollectInverse(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    TCollectState *st = AggState(c, false);
    if (!st || IsNull(argv[0])) {
        return;
    }
    const TAggRow row = CollectRow(argv, argc);
    auto it = std::find(st->Rows.begin(), st->Rows.end(), row);
    if (it != st->Rows.end()) {
        st->Rows.erase(it);
    }
}

// A group without values gives the empty array [] and not NULL, whether no step ran or all the
// values were NULL.
void CollectValue(sqlite3_context *c)
{
    TCollectState *st = AggState(c, false);
    QByteArray out("[");
    if (st) {
        bool first = true;
        for (const TAggRow &row : AggSorted(*st)) {
            if (!first) {
                out += ',';
            }
            first = false;
            const TAggValue &v = row.Value;
            if (v.Type == SQLITE_INTEGER) {
                out += QByteArray::number(v.I);
            } else if (v.Type == SQLITE_FLOAT) {
                // At most 15 significant digits, which hides binary noise: 0.1 + 0.2 is written as
                // 0.3.
                out += QByteArray::number(v.D, 'g', 15);
            } else if (st->Unlimited) {
                out += v.B;
            } else {
                // A one-element array is used to get JSON quoting and escaping, and its two
                // brackets are then cut off: a"b becomes ["a\"b"] and then "a\"b".
                out += QJsonDocument(QJsonArray{QString::fromUtf8(v.B)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            }
        }
    }
    out += ']';
    sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void CollectFinal(sqlite3_context *c)
{
    CollectValue(c);
    AggFree(c);
}

// One row of the registration table. Step and Inverse have to build equal rows from equal
// arguments, and Value has to leave the state intact, while Final also releases it.
struct TAggDef {
    const char *Name;
    int NArg;
    TSqliteFunc Step;
    void (*Final)(sqlite3_context *);
    void (*Value)(sqlite3_context *);
    TSqliteFunc Inverse;
};

// An argument count of -1 accepts any number, as the key and direction pairs need. The callbacks
// index their leading arguments directly, so the SQL using these names must supply them.
const TAggDef kAggregates[] = {
    {"ora_listagg", -1, ListaggStep, ListaggFinal, ListaggValue, ListaggInverse},
    {"ora_listagg_long", -1, ListaggLongStep, ListaggFinal, ListaggValue, ListaggInverse},
    {"ora_listagg_overflow", -1, ListaggOverflowStep, ListaggFinal, ListaggValue, ListaggOverflowInverse},
    {"ora_median", 1, MedianStep, MedianFinal, MedianValue, MedianInverse},
    {"ora_variance", 1, MomentStep, MomentValue<mkVariance>, MomentValue<mkVariance>, MomentInverse},
    {"ora_var_pop", 1, MomentStep, MomentValue<mkVarPop>, MomentValue<mkVarPop>, MomentInverse},
    {"ora_var_samp", 1, MomentStep, MomentValue<mkVarSamp>, MomentValue<mkVarSamp>, MomentInverse},
    {"ora_stddev", 1, MomentStep, MomentValue<mkStddev>, MomentValue<mkStddev>, MomentInverse},
    {"ora_stddev_pop", 1, MomentStep, MomentValue<mkStddevPop>, MomentValue<mkStddevPop>, MomentInverse},
    {"ora_stddev_samp", 1, MomentStep, MomentValue<mkStddevSamp>, MomentValue<mkStddevSamp>, MomentInverse},
    {"ora_keep", -1, KeepStep, KeepFinal, KeepValue, KeepInverse},
    {"ora_collect", -1, CollectStep, CollectFinal, CollectValue, CollectInverse},
};

} // namespace

// Stops at the first failure and puts the function's name and SQLite's message in error, if given.
// Functions registered before that stay registered.
bool RegisterAggregateFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    for (const TAggDef &d : kAggregates) {
        // The last argument is null, so SQLite does not free context; it stays with the caller and
        // has to outlive the use of these functions.
        const int rc = sqlite3_create_window_function(db, d.Name, d.NArg, SQLITE_UTF8 | SQLITE_DETERMINISTIC, context,
                                                      d.Step, d.Final, d.Value, d.Inverse, nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error = QStringLiteral("%1: %2").arg(QLatin1String(d.Name), QString::fromUtf8(sqlite3_errmsg(db)));
            }
            return false;
        }
    }
    return true;
}

} // namespace engine::fn
