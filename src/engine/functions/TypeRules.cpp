#include "engine/functions/TypeRules.h"

#include "engine/types/OraError.h"

namespace engine {

QString TSqlCall::ErrorText() const
{
    return OraErrorText(ErrorCode, ErrorMessage);
}

QString TSqlCall::Render(const QStringList &operands, const QString &over) const
{
    QString out;
    out.reserve(Template.size() + 16 * operands.size());
    for (int i = 0; i < Template.size(); ++i) {
        const QChar c = Template[i];
        if (c == QLatin1Char('%') && i + 1 < Template.size()) {
            const QChar n = Template[i + 1];
            if (n == QLatin1Char('*')) {
                out += operands.join(QStringLiteral(", "));
                ++i;
                continue;
            }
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
                while (j < Template.size() && Template[j].isDigit() && j < i + 3) {
                    index = index * 10 + (Template[j].unicode() - '0');
                    ++j;
                }
                if (index >= 1 && index <= operands.size()) {
                    out += operands[index - 1];
                } else {
                    out += QStringLiteral("NULL");
                }
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace engine

// ------------------------------------------------------------------------------------------------

namespace engine {

namespace {

using C = TOraTypeCode;

QString TrCode(const TOraType &t)
{
    return QString::number(int(t.Code));
}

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

TSqlCall TrError(int code, const QStringList &args = {})
{
    TSqlCall call;
    call.ErrorCode = code;
    call.ErrorMessage = OraMessage(code, args);
    return call;
}

TSqlCall TrInconsistent(const TOraType &expected, const TOraType &got)
{
    return TrError(932, {TypeNameForError(expected), TypeNameForError(got)});
}

// A template that converts operand `n` (1-based) from type `from` to type `to`; empty when the
// conversion is impossible.
QString TrConvert(int n, const TOraType &from, const TOraType &to)
{
    const QString op = QStringLiteral("%") + QString::number(n);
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
        return QString();
    }
    if (to.IsDatetime()) {
        if (TrIsText(from)) {
            switch (to.Code) {
            case C::otDate:
                return QStringLiteral("ora_to_date(%1)").arg(op);
            case C::otTimestamp:
                return QStringLiteral("ora_to_timestamp(%1)").arg(op);
            default:
                return QStringLiteral("ora_to_timestamp_tz(%1)").arg(op);
            }
        }
        if (from.IsDatetime()) {
            if (to.Code == C::otDate) {
                return QStringLiteral("substr(%1, 1, 19)").arg(op);
            }
            return QStringLiteral("ora_instant(%1, %2)").arg(op, TrCode(from));
        }
        return QString();
    }
    if (to.IsInterval()) {
        if (TrIsText(from)) {
            return to.Code == C::otIntervalDS ? QStringLiteral("ora_to_dsinterval(%1)").arg(op)
                                              : QStringLiteral("ora_to_yminterval(%1)").arg(op);
        }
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
            return QStringLiteral("ora_to_char_dt(%1, NULL, %2)").arg(op, TrCode(from));
        }
        if (from.IsBinary()) {
            return QStringLiteral("ora_rawtohex(%1)").arg(op);
        }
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
        return TOraType::NVarchar2(qMax(1, qMin(2000, len)));
    }
    return TOraType::Varchar2(qMax(1, len));
}

TOraType TrTextResult(const TOraType &arg, int fallback = 4000)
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

QString TrPlaceholders(int from, int to)
{
    QStringList parts;
    for (int i = from; i <= to; ++i) {
        parts << QStringLiteral("%") + QString::number(i);
    }
    return parts.join(QStringLiteral(", "));
}

struct TTrSimple {
    const char *Name;
    const char *Sqlite;
    int MinArgs;
    int MaxArgs; // -1: no limit
    int Result;  // 0 NUMBER, 1 text like arg 1, 2 VARCHAR2(4000), 3 DATE, 4 BOOLEAN, 5 RAW, 6 NVARCHAR2
};

const TTrSimple kTrSimple[] = {
    {"SUBSTR", "ora_substr", 2, 3, 1},
    {"SUBSTRB", "ora_substrb", 2, 3, 1},
    {"SUBSTRC", "ora_substr", 2, 3, 1},
    {"INSTR", "ora_instr", 2, 4, 0},
    {"INSTRB", "ora_instrb", 2, 4, 0},
    {"INSTRC", "ora_instr", 2, 4, 0},
    {"LPAD", "ora_lpad", 2, 3, 2},
    {"RPAD", "ora_rpad", 2, 3, 2},
    {"LTRIM", "ora_ltrim", 1, 2, 1},
    {"RTRIM", "ora_rtrim", 1, 2, 1},
    {"REPLACE", "ora_replace", 2, 3, 2},
    {"TRANSLATE", "ora_translate", 3, 3, 1},
    {"UPPER", "ora_upper", 1, 1, 1},
    {"LOWER", "ora_lower", 1, 1, 1},
    {"INITCAP", "ora_initcap", 1, 1, 1},
    {"NLS_UPPER", "ora_upper", 1, 1, 1},
    {"NLS_LOWER", "ora_lower", 1, 1, 1},
    {"NLS_INITCAP", "ora_initcap", 1, 1, 1},
    {"LENGTH", "ora_length", 1, 1, 0},
    {"LENGTHC", "ora_length", 1, 1, 0},
    {"LENGTHB", "ora_lengthb", 1, 1, 0},
    {"ASCII", "ora_ascii", 1, 1, 0},
    {"REVERSE", "ora_reverse", 1, 1, 1},
    {"REGEXP_LIKE", "ora_regexp_like", 2, 3, 4},
    {"REGEXP_SUBSTR", "ora_regexp_substr", 2, 6, 1},
    {"REGEXP_INSTR", "ora_regexp_instr", 2, 7, 0},
    {"REGEXP_REPLACE", "ora_regexp_replace", 2, 6, 2},
    {"REGEXP_COUNT", "ora_regexp_count", 2, 4, 0},
    {"MOD", "ora_mod", 2, 2, 0},
    {"REMAINDER", "ora_remainder", 2, 2, 0},
    {"CEIL", "ora_ceil", 1, 1, 0},
    {"FLOOR", "ora_floor", 1, 1, 0},
    {"ABS", "ora_abs", 1, 1, 0},
    {"SIGN", "ora_sign", 1, 1, 0},
    {"POWER", "ora_power", 2, 2, 0},
    {"SQRT", "ora_sqrt", 1, 1, 0},
    {"EXP", "ora_exp", 1, 1, 0},
    {"LN", "ora_ln", 1, 1, 0},
    {"LOG", "ora_log", 2, 2, 0},
    {"SIN", "ora_sin", 1, 1, 0},
    {"COS", "ora_cos", 1, 1, 0},
    {"TAN", "ora_tan", 1, 1, 0},
    {"ASIN", "ora_asin", 1, 1, 0},
    {"ACOS", "ora_acos", 1, 1, 0},
    {"ATAN", "ora_atan", 1, 1, 0},
    {"ATAN2", "ora_atan2", 2, 2, 0},
    {"SINH", "ora_sinh", 1, 1, 0},
    {"COSH", "ora_cosh", 1, 1, 0},
    {"TANH", "ora_tanh", 1, 1, 0},
    {"BITAND", "ora_bitand", 2, 2, 0},
    {"WIDTH_BUCKET", "ora_width_bucket", 4, 4, 0},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, 0},
    {"NEW_TIME", "ora_new_time", 3, 3, 3},
    {"ORA_HASH", "ora_hash", 1, 3, 0},
    {"SYS_CONTEXT", "ora_sys_context", 2, 3, 2},
    {"USERENV", "ora_userenv", 1, 1, 2},
    {"HEXTORAW", "ora_hextoraw", 1, 1, 5},
    {"TO_BLOB", "ora_to_blob", 1, 1, 5},
    {"RAWTOHEX", "ora_rawtohex", 1, 1, 2},
    {"UNISTR", "ora_unistr", 1, 1, 6},
    {"ASCIISTR", "ora_asciistr", 1, 1, 2},
    {"BIN_TO_NUM", "ora_bin_to_num", 0, -1, 0},
    {"SOUNDEX", "ora_soundex", 1, 1, 2},
};

bool TrArgCountOk(int n, int min, int max)
{
    return n >= min && (max < 0 || n <= max);
}

} // namespace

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

TSqlCall ResolveImplicitConversion(const TOraType &from, const TOraType &to)
{
    const QString conv = TrConvert(1, from, to);
    if (conv.isEmpty()) {
        return TrInconsistent(to, from);
    }
    return TrOk(conv, to);
}

TSqlCall ResolveComparison(const QString &opIn, const TOraType &l, const TOraType &r)
{
    const QString op = TrOperatorOf(opIn);
    const TOraType boolean = TOraType::Simple(C::otBoolean);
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
        return plain(a, b);
    }
    if (l.IsDatetime() || r.IsDatetime()) {
        const TOraType &dt = l.IsDatetime() ? l : r;
        const TOraType &other = l.IsDatetime() ? r : l;
        if (!other.IsDatetime()) {
            const QString conv = TrConvert(l.IsDatetime() ? 2 : 1, other, dt);
            if (conv.isEmpty()) {
                return TrInconsistent(dt, other);
            }
            return l.IsDatetime() ? plain(QStringLiteral("%1"), conv) : plain(conv, QStringLiteral("%2"));
        }
        const bool simple = l.Code == r.Code && l.Code != C::otTimestampTZ;
        if (simple) {
            return plain(QStringLiteral("%1"), QStringLiteral("%2"));
        }
        return plain(QStringLiteral("ora_instant(%1, %2)").arg(QStringLiteral("%1"), TrCode(l)),
                     QStringLiteral("ora_instant(%1, %2)").arg(QStringLiteral("%2"), TrCode(r)));
    }
    if (l.IsInterval() || r.IsInterval()) {
        const TOraType &iv = l.IsInterval() ? l : r;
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
            return TrOk(QStringLiteral("nullif(coalesce(%1, '') || coalesce(%2, ''), '')").arg(a, b), TrConcatType(l, r));
        }
        return TrOk(QStringLiteral("ora_concat(%1, %2)").arg(a, b), TrConcatType(l, r));
    }
    const bool lNum = l.IsNumeric() || TrIsText(l) || l.IsNull();
    const bool rNum = r.IsNumeric() || TrIsText(r) || r.IsNull();
    auto num = [&](int n, const TOraType &t) { return TrConvert(n, t, number); };
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const bool minus = op == QLatin1String("-");
        const QString sign = minus ? QStringLiteral("-1") : QStringLiteral("1");
        if (l.IsDatetime() && r.IsDatetime()) {
            if (!minus) {
                return TrError(975, {});
            }
            if (l.Code == C::otDate && r.Code == C::otDate) {
                return TrOk(QStringLiteral("ora_date_diff(%1, %2)"), number);
            }
            return TrOk(QStringLiteral("ora_ts_diff(%1, %2, %3, %4)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(l), TrCode(r)),
                        TOraType::IntervalDS(9, 9));
        }
        if (l.IsDatetime() && r.IsInterval()) {
            const QString fn = r.Code == C::otIntervalDS ? QStringLiteral("ora_dt_add_ds") : QStringLiteral("ora_dt_add_ym");
            return TrOk(QStringLiteral("%1(%2, %3, %4, %5)").arg(fn, QStringLiteral("%1"), QStringLiteral("%2"), sign, TrCode(l)), l);
        }
        if (l.IsInterval() && r.IsDatetime() && !minus) {
            const QString fn = l.Code == C::otIntervalDS ? QStringLiteral("ora_dt_add_ds") : QStringLiteral("ora_dt_add_ym");
            return TrOk(QStringLiteral("%1(%2, %3, 1, %4)").arg(fn, QStringLiteral("%2"), QStringLiteral("%1"), TrCode(r)), r);
        }
        if (l.IsDatetime() && rNum) {
            const QString n = minus ? QStringLiteral("ora_neg(%1)").arg(num(2, r)) : num(2, r);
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
            return TrOk(QStringLiteral("(%1 %2 %3)").arg(num(1, l), op, num(2, r)), number);
        }
        return TrInconsistent(l.IsNumeric() || TrIsText(l) ? number : l, lNum ? r : l);
    }
    if (op == QLatin1String("*") || op == QLatin1String("/")) {
        const bool divide = op == QLatin1String("/");
        if (l.IsInterval() && rNum) {
            const QString fn = l.Code == C::otIntervalDS ? QStringLiteral("ora_ds_mul") : QStringLiteral("ora_ym_mul");
            return TrOk(QStringLiteral("%1(%2, %3, %4)").arg(fn, QStringLiteral("%1"), num(2, r), divide ? QStringLiteral("1") : QStringLiteral("0")), l);
        }
        if (!divide && lNum && r.IsInterval()) {
            const QString fn = r.Code == C::otIntervalDS ? QStringLiteral("ora_ds_mul") : QStringLiteral("ora_ym_mul");
            return TrOk(QStringLiteral("%1(%2, %3, 0)").arg(fn, QStringLiteral("%2"), num(1, l)), r);
        }
        if (lNum && rNum) {
            if (divide) {
                return TrOk(QStringLiteral("ora_div(%1, %2)").arg(num(1, l), num(2, r)), number);
            }
            return TrOk(QStringLiteral("(%1 * %2)").arg(num(1, l), num(2, r)), number);
        }
        return TrInconsistent(number, lNum ? r : l);
    }
    return TrError(904, {QStringLiteral("\"%1\"").arg(op)});
}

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
    if (t.IsNumeric()) {
        return TrOk(QStringLiteral("(- %1)"), t);
    }
    if (TrIsText(t) || t.IsNull()) {
        return TrOk(QStringLiteral("ora_neg(%1)"), TOraType::Number());
    }
    return TrInconsistent(TOraType::Number(), t);
}

namespace {

QString TrTypeArgs(const TOraType &t)
{
    return QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
        .arg(TrCode(t))
        .arg(t.Length)
        .arg(t.CharSemantics ? 1 : 0)
        .arg(t.Precision)
        .arg(t.Scale)
        .arg(t.FractionalPrecision)
        .arg(t.LeadingPrecision);
}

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
    if (from.Code == to.Code && to.Code == C::otNumber && to.Precision < 0 && to.Scale < 0) {
        return TrOk(QStringLiteral("%1"), to);
    }
    if (from.IsNumeric() && to.IsDatetime()) {
        return TrInconsistent(to, from);
    }
    if (from.IsDatetime() && to.IsNumeric()) {
        return TrInconsistent(to, from);
    }
    return TrOk(QStringLiteral("ora_cast(%1, %2, %3)").arg(QStringLiteral("%1"), TrCode(from), TrTypeArgs(to)), to);
}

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
    TOraType result = value;
    if (agg == QLatin1String("COUNT") || agg == QLatin1String("SUM") || agg == QLatin1String("AVG")) {
        result = TOraType::Number();
    }
    return TrOk(QStringLiteral("ora_keep('%1', %2, %3)").arg(agg, first ? QStringLiteral("1") : QStringLiteral("0"),
                                                              TrPlaceholders(1, 1 + 2 * sortKeyCount)),
                result);
}

bool IsAggregateFunction(const QString &nameIn)
{
    static const QStringList names = {QStringLiteral("COUNT"),     QStringLiteral("SUM"),        QStringLiteral("AVG"),
                                      QStringLiteral("MIN"),       QStringLiteral("MAX"),        QStringLiteral("LISTAGG"), QStringLiteral("LISTAGG_OVERFLOW"),
                                      QStringLiteral("MEDIAN"),    QStringLiteral("STDDEV"),     QStringLiteral("STDDEV_POP"),
                                      QStringLiteral("STDDEV_SAMP"), QStringLiteral("VARIANCE"), QStringLiteral("VAR_POP"),
                                      QStringLiteral("VAR_SAMP")};
    return names.contains(nameIn.trimmed().toUpper());
}

bool IsNiladicFunction(const QString &nameIn)
{
    static const QStringList names = {QStringLiteral("SYSDATE"),         QStringLiteral("SYSTIMESTAMP"),
                                      QStringLiteral("CURRENT_DATE"),    QStringLiteral("CURRENT_TIMESTAMP"),
                                      QStringLiteral("LOCALTIMESTAMP"),  QStringLiteral("USER"),
                                      QStringLiteral("UID"),             QStringLiteral("DBTIMEZONE"),
                                      QStringLiteral("SESSIONTIMEZONE")};
    return names.contains(nameIn.trimmed().toUpper());
}

TSqlCall ResolveFunction(const QString &nameIn, const QList<TOraType> &args)
{
    QString name = nameIn.trimmed().toUpper();
    if (name.startsWith(QLatin1String("SYS."))) {
        name = name.mid(4);
    }
    const int n = int(args.size());
    const TOraType a0 = n > 0 ? args[0] : TOraType();
    const TOraType number = TOraType::Number();
    const TOraType date = TOraType::Simple(C::otDate);
    auto count = [&](int min, int max) { return TrArgCountOk(n, min, max); };
    auto badCount = []() { return TrError(909); };

    for (const TTrSimple &s : kTrSimple) {
        if (name != QLatin1String(s.Name)) {
            continue;
        }
        if (!count(s.MinArgs, s.MaxArgs)) {
            return badCount();
        }
        TOraType result;
        switch (s.Result) {
        case 0:
            result = number;
            break;
        case 1:
            result = TrTextResult(a0);
            break;
        case 2:
            result = a0.IsLob() ? TrTextResult(a0) : TOraType::Varchar2(4000);
            break;
        case 3:
            result = date;
            break;
        case 4:
            result = TOraType::Simple(C::otBoolean);
            break;
        case 5:
            result = name == QLatin1String("TO_BLOB") ? TOraType::Simple(C::otBlob) : TOraType::Raw(2000);
            break;
        default:
            result = TOraType::NVarchar2(2000);
            break;
        }
        if (name == QLatin1String("SYS_CONTEXT")) {
            result = TOraType::Varchar2(256);
        } else if (name == QLatin1String("SOUNDEX")) {
            result = TOraType::Varchar2(4);
        }
        return TrOk(QStringLiteral("%1(%2)").arg(QLatin1String(s.Sqlite), TrPlaceholders(1, n)), result);
    }

    // Functions without arguments.
    if (name == QLatin1String("SYSDATE") || name == QLatin1String("CURRENT_DATE")) {
        return n == 0 ? TrOk(name == QLatin1String("SYSDATE") ? QStringLiteral("ora_sysdate()") : QStringLiteral("ora_current_date()"), date)
                      : badCount();
    }
    if (name == QLatin1String("SYSTIMESTAMP") || name == QLatin1String("CURRENT_TIMESTAMP") ||
        name == QLatin1String("LOCALTIMESTAMP")) {
        if (!count(0, 1)) {
            return badCount();
        }
        const QString fn = name == QLatin1String("SYSTIMESTAMP") ? QStringLiteral("ora_systimestamp")
                           : name == QLatin1String("CURRENT_TIMESTAMP") ? QStringLiteral("ora_current_timestamp")
                                                                        : QStringLiteral("ora_localtimestamp");
        return TrOk(fn + QStringLiteral("()"), name == QLatin1String("LOCALTIMESTAMP") ? TOraType::Timestamp(6) : TOraType::TimestampTZ(6));
    }
    if (name == QLatin1String("USER")) {
        return n == 0 ? TrOk(QStringLiteral("ora_user()"), TOraType::Varchar2(128)) : badCount();
    }
    if (name == QLatin1String("UID")) {
        return n == 0 ? TrOk(QStringLiteral("ora_uid()"), number) : badCount();
    }
    if (name == QLatin1String("DBTIMEZONE") || name == QLatin1String("SESSIONTIMEZONE")) {
        return n == 0 ? TrOk(QStringLiteral("ora_%1()").arg(name.toLower()), TOraType::Varchar2(64)) : badCount();
    }
    if (name == QLatin1String("SYS_GUID")) {
        return n == 0 ? TrOk(QStringLiteral("ora_sys_guid()"), TOraType::Raw(16)) : badCount();
    }
    if (name == QLatin1String("EMPTY_CLOB") || name == QLatin1String("EMPTY_BLOB")) {
        return n == 0 ? TrOk(QStringLiteral("ora_%1()").arg(name.toLower()),
                             TOraType::Simple(name == QLatin1String("EMPTY_CLOB") ? C::otClob : C::otBlob))
                      : badCount();
    }

    // Type-dependent functions.
    if (name == QLatin1String("ROUND") || name == QLatin1String("TRUNC")) {
        if (!count(1, 2)) {
            return badCount();
        }
        if (a0.IsDatetime()) {
            const QString fn = name == QLatin1String("ROUND") ? QStringLiteral("ora_round_date") : QStringLiteral("ora_trunc_date");
            return TrOk(QStringLiteral("%1(%2, %3)").arg(fn, n == 2 ? QStringLiteral("%1, %2") : QStringLiteral("%1, 'DD'"), TrCode(a0)), date);
        }
        if (a0.IsInterval() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), number);
    }
    if (name == QLatin1String("ADD_MONTHS")) {
        if (!count(2, 2)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_add_months(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(a0)), date);
    }
    if (name == QLatin1String("LAST_DAY")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_last_day(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), date);
    }
    if (name == QLatin1String("NEXT_DAY")) {
        if (!count(2, 2)) {
            return badCount();
        }
        if (a0.IsNumeric()) {
            return TrInconsistent(date, a0);
        }
        return TrOk(QStringLiteral("ora_next_day(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(a0)), date);
    }
    if (name == QLatin1String("EXTRACT")) {
        // EXTRACT(field FROM x): operands are the field as a string literal and x.
        if (!count(2, 2)) {
            return badCount();
        }
        const TOraType &src = args[1];
        if (src.IsNumeric()) {
            return TrInconsistent(date, src);
        }
        const TOraType kind = src.IsNull() || TrIsText(src) ? TOraType::Timestamp() : src;
        return TrOk(QStringLiteral("ora_extract(%1, %2, %3)").arg(QStringLiteral("%1"), QStringLiteral("%2"), TrCode(kind)), number);
    }
    if (name == QLatin1String("FROM_TZ")) {
        return count(2, 2) ? TrOk(QStringLiteral("ora_from_tz(%1, %2)"), TOraType::TimestampTZ(a0.EffectiveFractional())) : badCount();
    }
    if (name == QLatin1String("SYS_EXTRACT_UTC")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_sys_extract_utc(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0.IsNull() ? TOraType::TimestampTZ() : a0)),
                                  TOraType::Timestamp(a0.EffectiveFractional()))
                           : badCount();
    }
    if (name == QLatin1String("NUMTODSINTERVAL") || name == QLatin1String("TO_DSINTERVAL")) {
        if (!count(name == QLatin1String("TO_DSINTERVAL") ? 1 : 2, name == QLatin1String("TO_DSINTERVAL") ? 2 : 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), name == QLatin1String("TO_DSINTERVAL") ? QStringLiteral("%1") : QStringLiteral("%1, %2")),
                    TOraType::IntervalDS(9, 9));
    }
    if (name == QLatin1String("NUMTOYMINTERVAL") || name == QLatin1String("TO_YMINTERVAL")) {
        if (!count(name == QLatin1String("TO_YMINTERVAL") ? 1 : 2, 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), name == QLatin1String("TO_YMINTERVAL") ? QStringLiteral("%1") : QStringLiteral("%1, %2")),
                    TOraType::IntervalYM(9));
    }
    if (name == QLatin1String("TO_CHAR") || name == QLatin1String("TO_NCHAR")) {
        if (!count(1, 3)) {
            return badCount();
        }
        const bool national = name == QLatin1String("TO_NCHAR");
        auto textType = [&](int len) { return national ? TOraType::NVarchar2(qMin(len, 2000)) : TOraType::Varchar2(len); };
        if (a0.IsInterval()) {
            return TrOk(TrConvert(1, a0, TOraType::Varchar2()), textType(75));
        }
        if (a0.IsDatetime()) {
            QString tmpl = QStringLiteral("ora_to_char_dt(%1, %2, %3").arg(QStringLiteral("%1"), n > 1 ? QStringLiteral("%2") : QStringLiteral("NULL"), TrCode(a0));
            if (n > 2) {
                tmpl += QStringLiteral(", %3");
            }
            return TrOk(tmpl + QLatin1Char(')'), textType(75));
        }
        if (a0.IsNumeric() || (n > 1 && !a0.IsBinary())) {
            return TrOk(QStringLiteral("ora_to_char_num(%1)").arg(TrPlaceholders(1, n)), textType(64));
        }
        if (a0.IsBinary()) {
            return TrOk(QStringLiteral("ora_rawtohex(%1)"), textType(4000));
        }
        if (a0.IsNull()) {
            return TrOk(QStringLiteral("ora_to_text(%1)"), textType(4000));
        }
        if (a0.IsLob()) {
            return TrOk(QStringLiteral("%1"), national ? TOraType::NVarchar2(2000) : TOraType::Varchar2(4000));
        }
        return TrOk(QStringLiteral("%1"), national ? TOraType::NVarchar2(qMin(a0.EffectiveLength(), 2000)) : TrTextResult(a0));
    }
    if (name == QLatin1String("TO_DATE")) {
        if (!count(1, 3)) {
            return badCount();
        }
        if (a0.IsDatetime() && n == 1) {
            return TrOk(a0.Code == C::otDate ? QStringLiteral("%1") : QStringLiteral("substr(%1, 1, 19)"), date);
        }
        return TrOk(QStringLiteral("ora_to_date(%1)").arg(TrPlaceholders(1, n)), date);
    }
    if (name == QLatin1String("TO_TIMESTAMP") || name == QLatin1String("TO_TIMESTAMP_TZ")) {
        if (!count(1, 3)) {
            return badCount();
        }
        const bool tz = name == QLatin1String("TO_TIMESTAMP_TZ");
        if (a0.IsDatetime() && n == 1) {
            return ResolveCast(a0, tz ? TOraType::TimestampTZ(9) : TOraType::Timestamp(9));
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), tz ? TOraType::TimestampTZ(9) : TOraType::Timestamp(9));
    }
    if (name == QLatin1String("TO_NUMBER") || name == QLatin1String("TO_BINARY_DOUBLE") || name == QLatin1String("TO_BINARY_FLOAT")) {
        if (!count(1, 3)) {
            return badCount();
        }
        if (a0.IsDatetime() || a0.IsInterval() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        const TOraType result = name == QLatin1String("TO_NUMBER") ? number
                                : name == QLatin1String("TO_BINARY_DOUBLE") ? TOraType::Simple(C::otBinaryDouble)
                                                                            : TOraType::Simple(C::otBinaryFloat);
        if (a0.IsNumeric() && n == 1) {
            return TrOk(QStringLiteral("%1"), result);
        }
        return TrOk(QStringLiteral("ora_to_number(%1)").arg(TrPlaceholders(1, n)), result);
    }
    if (name == QLatin1String("TO_CLOB") || name == QLatin1String("TO_NCLOB")) {
        if (!count(1, 1)) {
            return badCount();
        }
        const TOraType result = TOraType::Simple(name == QLatin1String("TO_CLOB") ? C::otClob : C::otNClob);
        if (a0.IsDatetime() || a0.IsInterval()) {
            return TrOk(QStringLiteral("ora_to_text(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), result);
        }
        return TrOk(QStringLiteral("ora_to_text(%1)"), result);
    }
    if (name == QLatin1String("CHR") || name == QLatin1String("NCHR")) {
        if (!count(1, 1)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), QStringLiteral("%1")),
                    name == QLatin1String("CHR") ? TOraType::Varchar2(1) : TOraType::NVarchar2(1));
    }
    if (name == QLatin1String("CONCAT")) {
        if (!count(2, 2)) {
            return badCount();
        }
        return ResolveBinaryOperator(QStringLiteral("||"), args[0], args[1]);
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("TRIM_LEADING") || name == QLatin1String("TRIM_TRAILING") ||
        name == QLatin1String("TRIM_BOTH")) {
        if (!count(1, 2)) {
            return badCount();
        }
        const QString mode = name == QLatin1String("TRIM_LEADING") ? QStringLiteral("'L'")
                             : name == QLatin1String("TRIM_TRAILING") ? QStringLiteral("'T'")
                                                                      : QStringLiteral("'B'");
        return TrOk(QStringLiteral("ora_trim(%1, %2, %3)").arg(QStringLiteral("%1"), mode, n > 1 ? QStringLiteral("%2") : QStringLiteral("' '")),
                    TrTextResult(a0));
    }
    if (name == QLatin1String("DUMP")) {
        if (!count(1, 2)) {
            return badCount();
        }
        return TrOk(QStringLiteral("ora_dump(%1, %2%3)").arg(QStringLiteral("%1"), TrCode(a0), n > 1 ? QStringLiteral(", %2") : QString()),
                    TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("VSIZE")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_vsize(%1, %2)").arg(QStringLiteral("%1"), TrCode(a0)), number) : badCount();
    }
    if (name == QLatin1String("NVL")) {
        if (!count(2, 2)) {
            return badCount();
        }
        const TOraType target = a0.IsNull() ? args[1] : a0;
        const QString b = TrConvert(2, args[1], target);
        if (b.isEmpty()) {
            return TrInconsistent(target, args[1]);
        }
        return TrOk(QStringLiteral("coalesce(%1, %2)").arg(QStringLiteral("%1"), b), target);
    }
    if (name == QLatin1String("NVL2")) {
        if (!count(3, 3)) {
            return badCount();
        }
        const TOraType target = args[1].IsNull() ? args[2] : args[1];
        const QString c = TrConvert(3, args[2], target);
        if (c.isEmpty()) {
            return TrInconsistent(target, args[2]);
        }
        return TrOk(QStringLiteral("(CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END)").arg(QStringLiteral("%1"), QStringLiteral("%2"), c), target);
    }
    if (name == QLatin1String("COALESCE")) {
        if (n < 1) {
            return badCount();
        }
        TOraType target;
        for (const TOraType &t : args) {
            if (!t.IsNull()) {
                target = t;
                break;
            }
        }
        if (n == 1) {
            return TrOk(QStringLiteral("%1"), target);
        }
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            const QString conv = TrConvert(i + 1, args[i], target);
            if (conv.isEmpty()) {
                return TrInconsistent(target, args[i]);
            }
            parts << conv;
        }
        return TrOk(QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", "))), target);
    }
    if (name == QLatin1String("NULLIF")) {
        if (!count(2, 2)) {
            return badCount();
        }
        const TSqlCall cmp = ResolveComparison(QStringLiteral("="), args[0], args[1]);
        if (!cmp.Ok()) {
            return cmp;
        }
        return TrOk(QStringLiteral("(CASE WHEN %1 THEN NULL ELSE %2 END)").arg(cmp.Template, QStringLiteral("%1")), a0);
    }
    if (name == QLatin1String("DECODE")) {
        if (n < 3) {
            return badCount();
        }
        // Searches compare with the expression's type; results take the first result's type.
        TOraType resultType = args[2];
        if (resultType.IsNull()) {
            for (int i = 4; i < n; i += 2) {
                if (!args[i].IsNull()) {
                    resultType = args[i];
                    break;
                }
            }
            if (resultType.IsNull() && n % 2 == 0 && !args[n - 1].IsNull()) {
                resultType = args[n - 1];
            }
        }
        if (TrIsText(resultType) && !resultType.IsLob()) {
            resultType = TOraType::Varchar2(4000);
        }
        QString tmpl = QStringLiteral("(CASE");
        int i = 1;
        for (; i + 1 < n; i += 2) {
            const TSqlCall cmp = ResolveComparison(QStringLiteral("="), args[0], args[i]);
            if (!cmp.Ok()) {
                return cmp;
            }
            // Render the comparison against the real operand numbers.
            const QString test = TSqlCall{cmp.Template, {}, 0, {}}.Render({QStringLiteral("%1"), QStringLiteral("%") + QString::number(i + 1)});
            const QString result = TrConvert(i + 2, args[i + 1], resultType);
            if (result.isEmpty()) {
                return TrInconsistent(resultType, args[i + 1]);
            }
            tmpl += QStringLiteral(" WHEN (%1) OR (%2 IS NULL AND %3 IS NULL) THEN %4")
                        .arg(test, QStringLiteral("%1"), QStringLiteral("%") + QString::number(i + 1), result);
        }
        if (i < n) {
            const QString def = TrConvert(n, args[n - 1], resultType);
            if (def.isEmpty()) {
                return TrInconsistent(resultType, args[n - 1]);
            }
            tmpl += QStringLiteral(" ELSE ") + def;
        }
        tmpl += QStringLiteral(" END)");
        return TrOk(tmpl, resultType);
    }
    if (name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
        if (n < 1) {
            return badCount();
        }
        TOraType target = a0;
        if (target.IsNull()) {
            for (const TOraType &t : args) {
                if (!t.IsNull()) {
                    target = t;
                    break;
                }
            }
        }
        if (TrIsText(target) && !target.IsLob()) {
            target = TOraType::Varchar2(4000);
        }
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            QString conv = TrConvert(i + 1, args[i], target);
            if (conv.isEmpty()) {
                return TrInconsistent(target, args[i]);
            }
            if (target.IsDatetime() && args[i].Code != target.Code && args[i].IsDatetime()) {
                conv = QStringLiteral("ora_instant(%1, %2)").arg(conv, TrCode(args[i]));
            }
            parts << conv;
        }
        return TrOk(QStringLiteral("ora_%1(%2, %3)").arg(name.toLower(), target.IsNumeric() ? QStringLiteral("1") : QStringLiteral("0"),
                                                         parts.join(QStringLiteral(", "))),
                    target);
    }
    if (name == QLatin1String("LNNVL")) {
        return count(1, 1) ? TrOk(QStringLiteral("(CASE WHEN (%1) THEN 0 ELSE 1 END)"), TOraType::Simple(C::otBoolean)) : badCount();
    }
    if (name == QLatin1String("XMLTYPE") || name == QLatin1String("XMLTYPE.CREATEXML") || name == QLatin1String("XMLTYPE.XMLTYPE")) {
        return count(1, 1) ? TrOk(QStringLiteral("ora_xmltype(%1)"), TOraType::Simple(C::otXmlType)) : badCount();
    }
    if (name == QLatin1String("GETCLOBVAL") || name == QLatin1String("XMLTYPE.GETCLOBVAL")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), TOraType::Simple(C::otClob)) : badCount();
    }
    if (name == QLatin1String("GETSTRINGVAL") || name == QLatin1String("XMLTYPE.GETSTRINGVAL")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), TOraType::Varchar2(4000)) : badCount();
    }
    if (name == QLatin1String("ROWIDTOCHAR") || name == QLatin1String("CHARTOROWID")) {
        return count(1, 1) ? TrOk(QStringLiteral("%1"), name == QLatin1String("ROWIDTOCHAR") ? TOraType::Varchar2(18)
                                                                                           : TOraType::Simple(C::otRowid))
                           : badCount();
    }

    // Aggregates.
    if (name == QLatin1String("COUNT")) {
        return count(0, 1) ? TrOk(n == 0 ? QStringLiteral("count(*)") : QStringLiteral("count(%1)"), number) : badCount();
    }
    if (name == QLatin1String("SUM") || name == QLatin1String("AVG")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsDatetime() || a0.IsBinary()) {
            return TrInconsistent(number, a0);
        }
        if (a0.IsInterval()) {
            return TrInconsistent(number, a0);
        }
        return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), TrConvert(1, a0, number)), number);
    }
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (a0.IsInterval()) {
            return TrInconsistent(number, a0);
        }
        return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), QStringLiteral("%1")), a0);
    }
    if (name == QLatin1String("LISTAGG")) {
        // LISTAGG(value [, separator] [, key, 'ASC'|'DESC' ...]): keys come from WITHIN GROUP.
        if (n < 1 || (n > 2 && n % 2 != 0)) {
            return badCount();
        }
        const QString value = TrAsText(1, a0);
        QString tmpl = QStringLiteral("ora_listagg(%1, %2").arg(value, n > 1 ? QStringLiteral("%2") : QStringLiteral("NULL"));
        if (n > 2) {
            tmpl += QStringLiteral(", ") + TrPlaceholders(3, n);
        }
        return TrOk(tmpl + QLatin1Char(')'), TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("LISTAGG_OVERFLOW")) {
        // LISTAGG(value, separator ON OVERFLOW TRUNCATE filler WITH|WITHOUT COUNT) WITHIN GROUP
        // (...): value, separator, filler (NULL for '...'), 1 or 0 for the count, then the keys.
        if (n < 4 || n % 2 != 0) {
            return badCount();
        }
        QString tmpl = QStringLiteral("ora_listagg_overflow(%1, %2").arg(TrAsText(1, a0), TrPlaceholders(2, 4));
        if (n > 4) {
            tmpl += QStringLiteral(", ") + TrPlaceholders(5, n);
        }
        return TrOk(tmpl + QLatin1Char(')'), TOraType::Varchar2(4000));
    }
    if (name == QLatin1String("MEDIAN") || name == QLatin1String("STDDEV") || name == QLatin1String("STDDEV_POP") ||
        name == QLatin1String("STDDEV_SAMP") || name == QLatin1String("VARIANCE") || name == QLatin1String("VAR_POP") ||
        name == QLatin1String("VAR_SAMP")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (!a0.IsNull() && !a0.IsNumeric() && !TrIsText(a0)) {
            return TrInconsistent(number, a0);
        }
        return TrOk(QStringLiteral("ora_%1(%2)").arg(name.toLower(), QStringLiteral("%1")), number);
    }
    if (name == QLatin1String("RATIO_TO_REPORT")) {
        if (!count(1, 1)) {
            return badCount();
        }
        if (!a0.IsNull() && !a0.IsNumeric() && !TrIsText(a0)) {
            return TrInconsistent(number, a0);
        }
        const QString x = TrConvert(1, a0, number);
        TSqlCall call = TrOk(QStringLiteral("ora_div(%1, sum(%1) %O)").arg(x), number);
        call.EmbedsOver = true;
        return call;
    }
    // SQLite's own analytic functions behave as Oracle's.
    static const QStringList analytic = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
                                         QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST"), QStringLiteral("NTILE"),
                                         QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("FIRST_VALUE"),
                                         QStringLiteral("LAST_VALUE"), QStringLiteral("NTH_VALUE")};
    if (analytic.contains(name)) {
        TOraType result = number;
        if (name == QLatin1String("LAG") || name == QLatin1String("LEAD") || name == QLatin1String("FIRST_VALUE") ||
            name == QLatin1String("LAST_VALUE") || name == QLatin1String("NTH_VALUE")) {
            result = a0;
        }
        return TrOk(QStringLiteral("%1(%2)").arg(name.toLower(), TrPlaceholders(1, n)), result);
    }
    return TrError(904, {QStringLiteral("\"%1\"").arg(name)});
}

} // namespace engine
