/*
 * Turns Oracle operators, casts, column stores and KEEP aggregates into SQL text templates that
 * SQLite can run, choosing each from the operand types alone. A resolver returns a TSqlCall
 * holding either a template with its result type or an Oracle error code with its message; Render
 * later puts the operand SQL into the template. The shared step is TrConvert, whose empty string
 * means that no conversion exists and which the resolvers turn into error 932. Since templates and
 * QString::arg both use %1-style markers, templates are built with single arg() calls, so that
 * operand markers survive until Render.
 */
#include "engine/functions/TypeRules.h"

#include "engine/functions/TypeRulesHelpers.h"

#include "engine/types/OraError.h"

namespace engine {

QString TSqlCall::ErrorText() const
{
    // Formats the code and message that TrError stored; the message arguments were already filled
    // in there.
    return OraErrorText(ErrorCode, ErrorMessage);
}

// Copies the template once from left to right, replacing markers on the way. Inserted operand text
// goes straight to the output and is not scanned again, so a % inside an operand stays as it is.
QString TSqlCall::Render(const QStringList &operands, const QString &over) const
{
    QString out;
    out.reserve(Template.size() + 16 * operands.size());
    for (int i = 0; i < Template.size(); ++i) {
        const QChar c = Template[i];
        if (c == QLatin1Char('%') && i + 1 < Template.size()) {
            const QChar n = Template[i + 1];
            // %* expands to the whole operand list, so one template can serve a call with a
            // varying number of arguments.
            if (n == QLatin1Char('*')) {
                out += operands.join(QStringLiteral(", "));
                ++i;
                continue;
            }
            // %% stands for one literal percent sign; TrSqlLiteral relies on this when it puts a
            // column name into a template.
            if (n == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (n == QLatin1Char('O')) {
                out += over;
                ++i;
                continue;
            }
            if (n.isDigit()) {
                int j = i + 1;
                int index = 0;
                // Reads at most two digits, so markers run up to %99. A literal digit must not
                // directly follow a one-digit marker: %1 followed by 0 would be read as operand
                // 10.
                while (j < Template.size() && Template[j].isDigit() && j < i + 3) {
                    index = index * 10 + (Template[j].unicode() - '0');
                    ++j;
                }
                // Markers count from 1. A marker without a matching operand, %0 included, renders
                // as NULL, so an omitted trailing argument reaches the SQL function as NULL.
                if (index >= 1 && index <= operands.size()) {
                    out += operands[index - 1];
                } else {
                    out += QStringLiteral("NULL");
                }
                // Steps back by one because the loop's own increment then moves to the first
                // character after the digits.
                i = j - 1;
                continue;
            }
        }
        // Reached by ordinary characters, by a % at the very end and by a % before a character
        // with no meaning here; these are copied unchanged.
        out += c;
    }
    return out;
}

} // namespace engine

// ------------------------------------------------------------------------------------------------

namespace engine::tr {

// The enum's integer value is written into the SQL so that the ora_ functions know the operand's
// type at run time. Renumbering the enum therefore changes the generated SQL.
QString TrCode(const TOraType &t)
{
    return QString::number(int(t.Code));
}

// Rowids and XMLTYPE count as text too, so they take the same conversions to numbers, dates and
// raw as character values do.
bool TrIsText(const TOraType &t)
{
    return t.IsCharacter() || t.Code == C::otRowid || t.Code == C::otUrowid || t.Code == C::otXmlType;
}

bool TrIsBlankPadded(const TOraType &t)
{
    return t.Code == C::otChar || t.Code == C::otNChar;
}

TSqlCall TrOk(const QString &tmpl, const TOraType &result)
{
    TSqlCall call;
    call.Template = tmpl;
    call.ResultType = result;
    return call;
}

TSqlCall TrError(int code, const QStringList &args)
{
    TSqlCall call;
    call.ErrorCode = code;
    call.ErrorMessage = OraMessage(code, args);
    return call;
}

// Argument order matters: the expected type comes first and the type actually found second, as the
// message for 932 names them.
TSqlCall TrInconsistent(const TOraType &expected, const TOraType &got)
{
    return TrError(932, {TypeNameForError(expected), TypeNameForError(got)});
}

// A template that converts operand `n` (1-based) from type `from` to type `to`; empty when the
// conversion is impossible.
QString TrConvert(int n, const TOraType &from, const TOraType &to)
{
    // The operand stays a marker such as %2 inside the returned text, which lets callers nest the
    // result in a larger template.
    const QString op = QStringLiteral("%") + QString::number(n);
    // Only type codes are compared, so VARCHAR2(10) to VARCHAR2(5) is the bare operand. Lengths
    // and precisions are passed on separately, through the type arguments of ora_cast and
    // ora_store.
    if (from.IsNull() || to.IsNull() || from.Code == to.Code) {
        return op;
    }
    if (to.IsNumeric()) {
        if (from.IsNumeric()) {
            return op;
        }
        if (TrIsText(from)) {
            return QStringLiteral("ora_to_number(%1)").arg(op);
        }
        if (from.Code == C::otBoolean) {
            return op;
        }
        // Dates, intervals and binary values have no conversion to a number; the empty result
        // makes the caller report an error.
        return QString();
    }
    if (to.IsDatetime()) {
        if (TrIsText(from)) {
            switch (to.Code) {
            case C::otDate:
                return QStringLiteral("ora_to_date(%1)").arg(op);
            case C::otTimestamp:
                return QStringLiteral("ora_to_timestamp(%1)").arg(op);
            // Covers both time zone variants of TIMESTAMP, as DATE and plain TIMESTAMP have their
            // own cases.
            default:
                return QStringLiteral("ora_to_timestamp_tz(%1)").arg(op);
            }
        }
        if (from.IsDatetime()) {
            if (to.Code == C::otDate) {
                // Keeps the first 19 characters, the length of a text like 2024-01-31 10:20:30, so
                // anything after the seconds is dropped.
                return QStringLiteral("substr(%1, 1, 19)").arg(op);
            }
            // The source's type code goes along, not the target's, because it tells ora_instant
            // how to read the operand.
            return QStringLiteral("ora_instant(%1, %2)").arg(op, TrCode(from));
        }
        return QString();
    }
    if (to.IsInterval()) {
        if (TrIsText(from)) {
            return to.Code == C::otIntervalDS ? QStringLiteral("ora_to_dsinterval(%1)").arg(op)
                                              : QStringLiteral("ora_to_yminterval(%1)").arg(op);
        }
        // The two interval kinds do not convert into each other: a day-to-second value offered for
        // year-to-month gives the empty string.
        return from.IsInterval() && from.Code == to.Code ? op : QString();
    }
    if (TrIsText(to)) {
        if (TrIsText(from)) {
            return op;
        }
        if (from.IsNumeric()) {
            return QStringLiteral("ora_to_char_num(%1)").arg(op);
        }
        if (from.IsInterval()) {
            // One arg() call: op itself is a placeholder that a chained arg() would replace.
            return QStringLiteral("ora_interval_text(%1, %2, %3, %4)")
                .arg(op, TrCode(from), QString::number(from.EffectiveLeading()),
                     QString::number(from.Code == C::otIntervalDS ? from.EffectiveFractional() : 0));
        }
        if (from.IsDatetime()) {
            // A DATE passes 0 fractional digits, while the timestamp types pass their effective
            // precision.
            return QStringLiteral("ora_to_char_dt(%1, NULL, %2, NULL, %3)")
                .arg(op, TrCode(from), QString::number(from.Code == C::otDate ? 0 : from.EffectiveFractional()));
        }
        if (from.IsBinary()) {
            return QStringLiteral("ora_rawtohex(%1)").arg(op);
        }
        // Source types without a text rule, such as BOOLEAN, pass through unchanged instead of
        // failing.
        return op;
    }
    if (to.IsBinary()) {
        if (from.IsBinary()) {
            return op;
        }
        if (TrIsText(from)) {
            return QStringLiteral("ora_hextoraw(%1)").arg(op);
        }
        return QString();
    }
    return op;
}

bool TrIsBinaryNumber(const TOraType &t)
{
    return t.Code == C::otBinaryDouble || t.Code == C::otBinaryFloat;
}

// Tells whether a value may need more digits than SQLite's own numbers hold exactly. A double
// keeps 15 decimal digits and a 64-bit integer keeps 18, so NUMBER(15,2) and NUMBER(18,0) are
// narrow but NUMBER(18,2) is not. Unconstrained NUMBER, text and an untyped NULL count as possibly
// wide.
bool TrMayBeWideNumber(const TOraType &t)
{
    if (TrIsBinaryNumber(t) || t.Code == C::otBoolean) {
        return false;
    }
    if (t.Code == C::otNumber && t.Precision > 0) {
        return !(t.Precision <= 15 || (t.Precision <= 18 && t.Scale == 0));
    }
    return true;
}

// Folds the spellings of "not equal" into <>, so later code has one form to test and to print;
// other operators are only trimmed.
QString TrOperatorOf(const QString &opIn)
{
    const QString op = opIn.trimmed();
    if (op == QLatin1String("!=") || op == QLatin1String("^=") || op == QLatin1String("~=") || op == QLatin1String("<>")) {
        return QStringLiteral("<>");
    }
    return op;
}

// The text form of an operand for || and CONCAT.
QString TrAsText(int n, const TOraType &t)
{
    const QString op = QStringLiteral("%") + QString::number(n);
    if (t.IsNull() || t.IsNumeric()) {
        return op; // ora_concat formats numbers itself
    }
    if (TrIsText(t)) {
        return op;
    }
    return TrConvert(n, t, TOraType::Varchar2());
}

// Any LOB or LONG operand makes the result a LOB, and any national operand makes it national.
// Otherwise the lengths add up under a cap: VARCHAR2(10) with a NUMBER gives 10 + 40 = 50, and two
// VARCHAR2(3000) give 4000.
TOraType TrConcatType(const TOraType &a, const TOraType &b)
{
    if (a.IsLob() || b.IsLob() || a.Code == C::otLong || b.Code == C::otLong) {
        return TOraType::Simple(a.IsNational() || b.IsNational() ? C::otNClob : C::otClob);
    }
    auto lengthOf = [](const TOraType &t) {
        if (TrIsText(t)) {
            return t.EffectiveLength();
        }
        if (t.IsNumeric()) {
            return 40;
        }
        if (t.IsDatetime() || t.IsInterval()) {
            return 75;
        }
        return 0;
    };
    const int len = qMin(4000, lengthOf(a) + lengthOf(b));
    if (a.IsNational() || b.IsNational()) {
        // The lower bound of 1 matters when both operands have length 0, as types outside the
        // three groups in lengthOf do.
        return TOraType::NVarchar2(qMax(1, qMin(2000, len)));
    }
    return TOraType::Varchar2(qMax(1, len));
}

// Gives a text function a result type modelled on its argument: a LOB stays a LOB, a VARCHAR2(30)
// gives VARCHAR2(30) with the same length semantics, and types without a usable length, such as
// numbers, LONG and XMLTYPE, take the caller's fallback.
TOraType TrTextResult(const TOraType &arg, int fallback)
{
    if (arg.IsLob()) {
        return TOraType::Simple(arg.IsNational() ? C::otNClob : C::otClob);
    }
    if (arg.IsNational()) {
        return TOraType::NVarchar2(arg.Code == C::otNVarchar2 || arg.Code == C::otNChar ? arg.EffectiveLength() : 2000);
    }
    if (TrIsText(arg) && arg.Code != C::otLong && arg.Code != C::otXmlType) {
        return TOraType::Varchar2(arg.EffectiveLength(), arg.CharSemantics);
    }
    return TOraType::Varchar2(fallback);
}

// Both ends are included: 1 to 3 gives "%1, %2, %3". The result is empty when from is greater than
// to.
QString TrPlaceholders(int from, int to)
{
    QStringList parts;
    for (int i = from; i <= to; ++i) {
        parts << QStringLiteral("%") + QString::number(i);
    }
    return parts.join(QStringLiteral(", "));
}
} // namespace engine::tr

namespace engine {

using namespace tr;

// Several types share a name here: NVARCHAR2, NCHAR and LONG are reported as CHAR, and FLOAT as
// NUMBER. These names are for messages and cannot be used to tell types apart. Codes without a
// case print "-".
QString TypeNameForError(const TOraType &t)
{
    switch (t.Code) {
    case C::otNumber:
    case C::otFloat:
        return QStringLiteral("NUMBER");
    case C::otBinaryFloat:
        return QStringLiteral("BINARY_FLOAT");
    case C::otBinaryDouble:
        return QStringLiteral("BINARY_DOUBLE");
    case C::otVarchar2:
    case C::otNVarchar2:
    case C::otChar:
    case C::otNChar:
    case C::otLong:
        return QStringLiteral("CHAR");
    case C::otRaw:
    case C::otLongRaw:
        return QStringLiteral("BINARY");
    case C::otDate:
        return QStringLiteral("DATE");
    case C::otTimestamp:
        return QStringLiteral("TIMESTAMP");
    case C::otTimestampTZ:
        return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case C::otTimestampLTZ:
        return QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
    case C::otIntervalYM:
        return QStringLiteral("INTERVAL YEAR TO MONTH");
    case C::otIntervalDS:
        return QStringLiteral("INTERVAL DAY TO SECOND");
    case C::otClob:
        return QStringLiteral("CLOB");
    case C::otNClob:
        return QStringLiteral("NCLOB");
    case C::otBlob:
        return QStringLiteral("BLOB");
    case C::otRowid:
    case C::otUrowid:
        return QStringLiteral("ROWID");
    case C::otBoolean:
        return QStringLiteral("BOOLEAN");
    default:
        return QStringLiteral("-");
    }
}

// Note the swapped order on failure: the target is the expected type and the source is the one
// found.
TSqlCall ResolveImplicitConversion(const TOraType &from, const TOraType &to)
{
    const QString conv = TrConvert(1, from, to);
    if (conv.isEmpty()) {
        return TrInconsistent(to, from);
    }
    return TrOk(conv, to);
}

namespace {

// Whether an order test between the two types compares through ora_ncmp.
bool ComparesAsWideNumbers(const TOraType &l, const TOraType &r)
{
    // Both sides must be numeric, text or NULL, and at least one possibly wide. A BINARY_FLOAT or
    // BINARY_DOUBLE on either side rules the exact comparison out.
    return (l.IsNumeric() || TrIsText(l) || l.IsNull()) && (r.IsNumeric() || TrIsText(r) || r.IsNull()) &&
           (TrMayBeWideNumber(l) || TrMayBeWideNumber(r)) && !TrIsBinaryNumber(l) && !TrIsBinaryNumber(r);
}

} // namespace

// Builds a range test with the column as %1 and the bound as %2, or returns an empty string when
// none applies, as for = or for two narrow numbers. The range may admit rows that fail the real
// test, so the caller must always AND the exact comparison to it.
QString NumberRangeSuperset(const QString &opIn, const TOraType &column, const TOraType &bound)
{
    const QString op = TrOperatorOf(opIn);
    const bool ordered = op == QLatin1String("<") || op == QLatin1String("<=") || op == QLatin1String(">") || op == QLatin1String(">=");
    if (!ordered || !column.IsNumeric() || !(bound.IsNumeric() || TrIsText(bound) || bound.IsNull()) ||
        !ComparesAsWideNumbers(column, bound)) {
        return {};
    }
    // SQLite orders every number (integer or real, compared by value) before every text, and
    // NULL before both. ora_nlo / ora_nhi give an integer or real at or beyond the bound, so a
    // range from it holds every number the exact test holds; a number stored as text may hold
    // any value, and every text is at or above '', so a lower range holds them all already and
    // an upper range takes them in a second range of the same index.
    if (op.startsWith(QLatin1Char('>'))) {
        return QStringLiteral("%1 >= ora_nlo(%2)");
    }
    return QStringLiteral("(%1 <= ora_nhi(%2) OR %1 >= '')");
}

// Branch order sets the precedence: a NULL operand is compared as is, then a number on either side
// pulls the other to NUMBER, then dates, intervals, binary and finally text. A NUMBER against a
// DATE therefore fails in the numeric branch and never reaches the date branch.
TSqlCall ResolveComparison(const QString &opIn, const TOraType &l, const TOraType &r, TIndexedSide indexed)
{
    const QString op = TrOperatorOf(opIn);
    const TOraType boolean = TOraType::Simple(C::otBoolean);
    // The three-argument arg() fills its markers in one pass; chained calls would replace the
    // operand markers inside a and b.
    auto plain = [&](const QString &a, const QString &b) { return TrOk(QStringLiteral("%1 %2 %3").arg(a, op, b), boolean); };
    if (l.IsNull() || r.IsNull()) {
        return plain(QStringLiteral("%1"), QStringLiteral("%2"));
    }
    if (l.IsNumeric() || r.IsNumeric()) {
        const QString a = TrConvert(1, l, TOraType::Number());
        const QString b = TrConvert(2, r, TOraType::Number());
        if (a.isEmpty()) {
            return TrInconsistent(TOraType::Number(), l);
        }
        if (b.isEmpty()) {
            return TrInconsistent(TOraType::Number(), r);
        }
        // Equal numbers are stored alike, so SQLite's equality holds; its order puts text after
        // every number, so an order test on a number that may be stored as text compares digits.
        const bool ordered = op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!=");
        // Equality skips this path, and so do narrow pairs such as NUMBER(5) with NUMBER(10),
        // which SQLite orders correctly by itself.
        const bool wide = ComparesAsWideNumbers(l, r);
        if (ordered && wide) {
            const QString exact = QStringLiteral("ora_ncmp(%1, %2) %3 0").arg(a, b, op);
            // the column side must be the column itself for its index to serve the range
            QString range;
            // For an unconstrained NUMBER column on the left, "<" becomes ((%1 <= ora_nhi(%2) OR
            // %1 >= '') AND ora_ncmp(%1, %2) < 0). A text column fails the test on a, since its
            // side is already wrapped in ora_to_number.
            if (indexed == TIndexedSide::Left && a == QLatin1String("%1")) {
                range = NumberRangeSuperset(op, l, r);
                // The check for an empty range comes first because arg() on a string without
                // markers logs a warning.
                range = range.isEmpty() ? range : range.arg(QStringLiteral("%1"), b);
            } else if (indexed == TIndexedSide::Right && b == QLatin1String("%2")) {
                // With the column on the right the operator is turned round so that the column
                // leads: %1 < %2 is the range %2 >= ora_nlo(%1). Only the first character changes,
                // so <= becomes >=. The exact test keeps the original order and operator.
                const QString mirrored = op.startsWith(QLatin1Char('<')) ? QString(op).replace(0, 1, QLatin1Char('>'))
                                                                         : QString(op).replace(0, 1, QLatin1Char('<'));
                range = NumberRangeSuperset(mirrored, r, l);
                range = range.isEmpty() ? range : range.arg(QStringLiteral("%2"), a);
            }
            if (!range.isEmpty()) {
                return TrOk(QStringLiteral("(%1 AND %2)").arg(range, exact), boolean);
            }
            return TrOk(exact, boolean);
        }
        return plain(a, b);
    }
    if (l.IsDatetime() || r.IsDatetime()) {
        const TOraType &dt = l.IsDatetime() ? l : r;
        const TOraType &other = l.IsDatetime() ? r : l;
        if (!other.IsDatetime()) {
            // The marker number must follow the side that is converted: 2 when the date is on the
            // left, otherwise 1.
            const QString conv = TrConvert(l.IsDatetime() ? 2 : 1, other, dt);
            if (conv.isEmpty()) {
                return TrInconsistent(dt, other);
            }
            return l.IsDatetime() ? plain(QStringLiteral("%1"), conv) : plain(conv, QStringLiteral("%2"));
        }
        // Values of one type compare directly, except with a stored time zone: 12:00 +02:00 and
        // 10:00 +00:00 are the same moment but differ as text. Such pairs and mixed types go
        // through ora_instant, each side with its own type code.
        const bool simple = l.Code == r.Code && l.Code != C::otTimestampTZ;
        if (simple) {
            return plain(QStringLiteral("%1"), QStringLiteral("%2"));
        }
        return plain(QStringLiteral("ora_instant(%1, %2)").arg(QStringLiteral("%1"), TrCode(l)),
                     QStringLiteral("ora_instant(%1, %2)").arg(QStringLiteral("%2"), TrCode(r)));
    }
    if (l.IsInterval() || r.IsInterval()) {
        const TOraType &iv = l.IsInterval() ? l : r;
        // The side that already has the type of iv passes unchanged and text is parsed into it. A
        // year-to-month against a day-to-second interval ends in the error below.
        const QString a = TrConvert(1, l, iv);
        const QString b = TrConvert(2, r, iv);
        if (a.isEmpty() || b.isEmpty()) {
            return TrInconsistent(iv, l.IsInterval() ? r : l);
        }
        return plain(QStringLiteral("ora_interval_num(%1, %2)").arg(a, TrCode(iv)),
                     QStringLiteral("ora_interval_num(%1, %2)").arg(b, TrCode(iv)));
    }
    if (l.IsBinary() || r.IsBinary()) {
        const TOraType raw = TOraType::Raw();
        const QString a = TrConvert(1, l, raw);
        const QString b = TrConvert(2, r, raw);
        if (a.isEmpty() || b.isEmpty()) {
            return TrInconsistent(raw, l.IsBinary() ? r : l);
        }
        return plain(a, b);
    }
    // Trailing blanks are ignored only when both sides are fixed-length: CHAR values 'ab' and 'ab
    // ' are equal, whereas against a VARCHAR2 the blanks count.
    if (TrIsBlankPadded(l) && TrIsBlankPadded(r)) {
        return plain(QStringLiteral("rtrim(%1, ' ')"), QStringLiteral("rtrim(%2, ' ')"));
    }
    return plain(QStringLiteral("%1"), QStringLiteral("%2"));
}

TSqlCall ResolveBinaryOperator(const QString &opIn, const TOraType &l, const TOraType &r)
{
    const QString op = opIn.trimmed();
    const TOraType number = TOraType::Number();
    if (op == QLatin1String("||")) {
        const QString a = TrAsText(1, l);
        const QString b = TrAsText(2, r);
        const bool native = TrIsText(l) && TrIsText(r);
        if (native) {
            // SQLite's || gives NULL when either side is NULL. The coalesce calls make NULL || 'a'
            // yield 'a', and nullif turns the result of two NULLs back into NULL.
            return TrOk(QStringLiteral("nullif(coalesce(%1, '') || coalesce(%2, ''), '')").arg(a, b), TrConcatType(l, r));
        }
        return TrOk(QStringLiteral("ora_concat(%1, %2)").arg(a, b), TrConcatType(l, r));
    }
    // Text and untyped NULL count as numbers in arithmetic, so a date plus '1' or plus NULL takes
    // the date-plus-number branch.
    const bool lNum = l.IsNumeric() || TrIsText(l) || l.IsNull();
    const bool rNum = r.IsNumeric() || TrIsText(r) || r.IsNull();
    auto num = [&](int n, const TOraType &t) { return TrConvert(n, t, number); };
    // The NUMBER side of binary arithmetic as a double: SQLite's operators would read NUMBER's
    // infinities (stored as "~" and "-~") as 0
    auto binary = [&](int n, const TOraType &t) {
        return TrIsBinaryNumber(t) ? num(n, t) : QStringLiteral("ora_to_bdouble(%1, 'D')").arg(num(n, t));
    };
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const bool minus = op == QLatin1String("-");
        const QString sign = minus ? QStringLiteral("-1") : QStringLiteral("1");
        if (l.IsDatetime() && r.IsDatetime()) {
            if (!minus) {
                // Two dates can be subtracted but not added.
                return TrError(975, {});
            }
            // The difference of two DATEs is a NUMBER; once a timestamp is involved it is a
            // day-to-second interval.
            if (l.Code == C::otDate && r.Code == C::otDate) {
                return TrOk(QStringLiteral("ora_date_diff(%1, %2)"), number);
            }
            return TrOk(QStringLiteral("ora_ts_diff(%1, %2, %3, %4)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(l), TrCode(r)),
                        TOraType::IntervalDS(9, 9));
        }
        if (l.IsDatetime() && r.IsInterval()) {
            const QString fn = r.Code == C::otIntervalDS ? QStringLiteral("ora_dt_add_ds") : QStringLiteral("ora_dt_add_ym");
            // Subtraction uses the same function with a sign of -1, and the result keeps the date
            // operand's own type.
            return TrOk(QStringLiteral("%1(%2, %3, %4, %5)").arg(fn, QStringLiteral("%1"), QStringLiteral("%2"), sign, TrCode(l)), l);
        }
        if (l.IsInterval() && r.IsDatetime() && !minus) {
            const QString fn = l.Code == C::otIntervalDS ? QStringLiteral("ora_dt_add_ds") : QStringLiteral("ora_dt_add_ym");
            // Interval plus date passes its operands swapped, since the function takes the date
            // first.
            return TrOk(QStringLiteral("%1(%2, %3, 1, %4)").arg(fn, QStringLiteral("%2"), QStringLiteral("%1"), TrCode(r)), r);
        }
        if (l.IsDatetime() && rNum) {
            const QString n = minus ? QStringLiteral("ora_neg(%1)").arg(num(2, r)) : num(2, r);
            // Adding or subtracting a number yields DATE even when the left operand is a
            // TIMESTAMP. Subtraction is the addition of the negated number.
            return TrOk(QStringLiteral("ora_date_add(%1, %2, %3)").arg(QStringLiteral("%1"), n, TrCode(l)), TOraType::Simple(C::otDate));
        }
        if (lNum && r.IsDatetime() && !minus) {
            return TrOk(QStringLiteral("ora_date_add(%1, %2, %3)").arg(QStringLiteral("%2"), num(1, l), TrCode(r)), TOraType::Simple(C::otDate));
        }
        if (l.IsInterval() && r.IsInterval()) {
            if (l.Code != r.Code) {
                return TrInconsistent(l, r);
            }
            const QString fn = l.Code == C::otIntervalDS ? QStringLiteral("ora_ds_add") : QStringLiteral("ora_ym_add");
            return TrOk(QStringLiteral("%1(%2, %3, %4)").arg(fn, QStringLiteral("%1"), QStringLiteral("%2"), sign),
                        l.Code == C::otIntervalDS ? TOraType::IntervalDS(9, 9) : TOraType::IntervalYM(9));
        }
        if (lNum && rNum) {
            if (TrIsBinaryNumber(l) || TrIsBinaryNumber(r)) {
                // The parentheses keep this infix form together when its rendered text becomes an
                // operand of another expression; the function-call forms do not need them.
                return TrOk(QStringLiteral("(%1 %2 %3)").arg(binary(1, l), op, binary(2, r)), number);
            }
            return TrOk(QStringLiteral("%1(%2, %3)").arg(minus ? QStringLiteral("ora_sub") : QStringLiteral("ora_add"), num(1, l), num(2, r)),
                        number);
        }
        return TrInconsistent(l.IsNumeric() || TrIsText(l) ? number : l, lNum ? r : l);
    }
    if (op == QLatin1String("*") || op == QLatin1String("/")) {
        const bool divide = op == QLatin1String("/");
        if (l.IsInterval() && rNum) {
            const QString fn = l.Code == C::otIntervalDS ? QStringLiteral("ora_ds_mul") : QStringLiteral("ora_ym_mul");
            // The last argument selects the operation, 1 for division and 0 for multiplication.
            return TrOk(QStringLiteral("%1(%2, %3, %4)").arg(fn, QStringLiteral("%1"), num(2, r), divide ? QStringLiteral("1") : QStringLiteral("0")), l);
        }
        // A number times an interval is allowed with the operands swapped, but a number divided by
        // an interval falls through to the error.
        if (!divide && lNum && r.IsInterval()) {
            const QString fn = r.Code == C::otIntervalDS ? QStringLiteral("ora_ds_mul") : QStringLiteral("ora_ym_mul");
            return TrOk(QStringLiteral("%1(%2, %3, 0)").arg(fn, QStringLiteral("%2"), num(1, l)), r);
        }
        if (lNum && rNum) {
            if (divide) {
                return TrOk(QStringLiteral("ora_div(%1, %2)").arg(num(1, l), num(2, r)), number);
            }
            if (TrIsBinaryNumber(l) || TrIsBinaryNumber(r)) {
                return TrOk(QStringLiteral("(%1 * %2)").arg(binary(1, l), binary(2, r)), number);
            }
            return TrOk(QStringLiteral("ora_mul(%1, %2)").arg(num(1, l), num(2, r)), number);
        }
        // Reports the left operand unless it could serve as a number, in which case the right one
        // is at fault.
        return TrInconsistent(number, lNum ? r : l);
    }
    return TrError(904, {QStringLiteral("\"%1\"").arg(op)});
}

// Any operator other than + is handled as negation, so callers must pass only + or -.
TSqlCall ResolveUnaryOperator(const QString &opIn, const TOraType &t)
{
    const QString op = opIn.trimmed();
    if (op == QLatin1String("+")) {
        return TrOk(QStringLiteral("%1"), t);
    }
    if (t.Code == C::otIntervalDS) {
        return TrOk(QStringLiteral("ora_ds_neg(%1)"), t);
    }
    if (t.Code == C::otIntervalYM) {
        return TrOk(QStringLiteral("ora_ym_neg(%1)"), t);
    }
    if (TrIsBinaryNumber(t)) {
        // The space after the minus matters: an operand that starts with its own minus would
        // otherwise form --, which begins a comment in SQL.
        return TrOk(QStringLiteral("(- %1)"), t);
    }
    if (t.IsNumeric()) {
        return TrOk(QStringLiteral("ora_neg(%1)"), t);
    }
    if (TrIsText(t) || t.IsNull()) {
        // Negated text or NULL becomes a NUMBER, while the branches above keep the operand's type.
        return TrOk(QStringLiteral("ora_neg(%1)"), TOraType::Number());
    }
    return TrInconsistent(TOraType::Number(), t);
}

namespace {

// "code, length, char semantics, precision, scale, fractional precision, leading precision":
// made for every value stored into a column, so written out directly.
QString TrTypeArgs(const TOraType &t)
{
    // The order is a contract with ora_cast and ora_store, which receive these seven values by
    // position.
    const int values[] = {int(t.Code), t.Length, t.CharSemantics ? 1 : 0, t.Precision, t.Scale, t.FractionalPrecision,
                          t.LeadingPrecision};
    QString out;
    out.reserve(40);
    for (size_t i = 0; i < std::size(values); ++i) {
        if (i > 0) {
            out += QLatin1String(", ");
        }
        out += QString::number(values[i]);
    }
    return out;
}

// Quotes are doubled for SQL and percent signs for Render: a column named A%1 is written 'A%%1'
// here and comes out as 'A%1' instead of taking in operand 1.
QString TrSqlLiteral(const QString &s)
{
    QString e = s;
    e.replace(QLatin1Char('\''), QStringLiteral("''"));
    e.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

} // namespace

TSqlCall ResolveCast(const TOraType &from, const TOraType &to)
{
    if (to.IsNull()) {
        return TrError(902);
    }
    // Negative precision and scale mark a NUMBER without limits; casting a NUMBER to it has
    // nothing to round or check.
    if (from.Code == to.Code && to.Code == C::otNumber && to.Precision < 0 && to.Scale < 0) {
        return TrOk(QStringLiteral("%1"), to);
    }
    if (from.IsNumeric() && to.IsDatetime()) {
        return TrInconsistent(to, from);
    }
    if (from.IsDatetime() && to.IsNumeric()) {
        return TrInconsistent(to, from);
    }
    // Unlike ora_store, ora_cast also receives the source's type code, so the value needs no
    // conversion beforehand.
    return TrOk(QStringLiteral("ora_cast(%1, %2, %3)").arg(QStringLiteral("%1"), TrCode(from), TrTypeArgs(to)), to);
}

// Decides how a value is written into a column: unchanged when no check is needed, rejected for
// numbers against dates, and otherwise through ora_store with the column's limits and name.
TSqlCall ResolveStore(const TOraType &column, const QString &columnName, const TOraType &value)
{
    if (column.IsNull() || column.Code == C::otRefCursor) {
        return TrOk(QStringLiteral("%1"), column);
    }
    // Values that need nothing: numbers into an unconstrained NUMBER, dates into DATE.
    if (value.IsNumeric() && ((column.Code == C::otNumber && column.Precision < 0 && column.Scale < 0) ||
                              column.Code == C::otBinaryDouble)) {
        return TrOk(QStringLiteral("%1"), column);
    }
    if (value.Code == C::otDate && column.Code == C::otDate) {
        return TrOk(QStringLiteral("%1"), column);
    }
    if ((value.IsNumeric() && column.IsDatetime()) || (value.IsDatetime() && column.IsNumeric())) {
        return TrInconsistent(column, value);
    }
    // ora_store is given the column's type but not the value's, so conversions that depend on the
    // source type must be wrapped around the operand first.
    QString source = QStringLiteral("%1");
    if (value.IsDatetime() && TrIsText(column)) {
        source = TrConvert(1, value, TOraType::Varchar2());
    } else if (value.IsDatetime() && column.IsDatetime() && value.Code == C::otTimestampLTZ && column.Code != C::otTimestampLTZ) {
        source = QStringLiteral("ora_cast(%1, %2, %3)").arg(QStringLiteral("%1"), TrCode(value), TrTypeArgs(column));
    } else if (value.IsInterval() && TrIsText(column)) {
        source = TrConvert(1, value, TOraType::Varchar2());
    }
    return TrOk(QStringLiteral("ora_store(%1, %2, %3)").arg(source, TrTypeArgs(column), TrSqlLiteral(columnName)), column);
}

// Operand 1 is the aggregated value, followed by two operands per sort key. MAX with first set and
// two keys gives ora_keep('MAX', 1, %1, %2, %3, %4, %5), and the caller must supply operands in
// that layout.
TSqlCall ResolveKeep(const QString &aggregate, bool first, const TOraType &value, int sortKeyCount)
{
    const QString agg = aggregate.trimmed().toUpper();
    static const QStringList allowed = {QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("SUM"),
                                        QStringLiteral("AVG"), QStringLiteral("COUNT")};
    if (!allowed.contains(agg)) {
        return TrError(904, {QStringLiteral("\"%1\"").arg(agg)});
    }
    if (sortKeyCount < 1) {
        return TrError(909);
    }
    // MIN and MAX return one of the input values and so keep its type; the other three give a
    // NUMBER.
    TOraType result = value;
    if (agg == QLatin1String("COUNT") || agg == QLatin1String("SUM") || agg == QLatin1String("AVG")) {
        result = TOraType::Number();
    }
    return TrOk(QStringLiteral("ora_keep('%1', %2, %3)").arg(agg, first ? QStringLiteral("1") : QStringLiteral("0"),
                                                              TrPlaceholders(1, 1 + 2 * sortKeyCount)),
                result);
}


} // namespace engine
