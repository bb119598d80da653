// SQL built-in functions and pseudo-columns called from PL/SQL expressions, and the SQL forms
// LIKE, TRIM, CAST and EXTRACT.
//
// A call resolves through the SQL translator's resolution (ResolveFunction / ResolveCast) from the
// argument types: at compile time where the compiler knows every argument's type, otherwise when
// it first runs, from the values' kinds (and again when those change). The cheap functions run
// natively here with the same semantics as their SQL implementations; the others run the SQL the
// translator writes for them, prepared once per call site on the session's connection. Names the
// resolution does not know are PLS-00201, whatever SQLite itself would accept.

#include "engine/plsql/PlsqlInterp.h"

#include "engine/functions/FunctionLibrary.h"
#include "engine/functions/TypeRules.h"
#include "engine/types/FormatModel.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"
#include "engine/types/OraValue.h"

#include <sqlite3.h>

#include <QSet>

#include <cmath>

namespace engine {

namespace {

using C = TOraTypeCode;

// Functions PL/SQL refuses outside SQL statements (PLS-00204): aggregates, analytic functions,
// encoding and decoding functions and a few others.
bool PlIsSqlOnlyFunction(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX"),
        QStringLiteral("LISTAGG"), QStringLiteral("MEDIAN"), QStringLiteral("STDDEV"), QStringLiteral("STDDEV_POP"),
        QStringLiteral("STDDEV_SAMP"), QStringLiteral("VARIANCE"), QStringLiteral("VAR_POP"), QStringLiteral("VAR_SAMP"),
        QStringLiteral("COLLECT"), QStringLiteral("CORR"), QStringLiteral("COVAR_POP"), QStringLiteral("COVAR_SAMP"),
        QStringLiteral("GROUPING"), QStringLiteral("GROUPING_ID"), QStringLiteral("GROUP_ID"), QStringLiteral("XMLAGG"),
        QStringLiteral("JSON_ARRAYAGG"), QStringLiteral("JSON_OBJECTAGG"), QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
        QStringLiteral("DENSE_RANK"), QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST"), QStringLiteral("NTILE"),
        QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"),
        QStringLiteral("NTH_VALUE"), QStringLiteral("RATIO_TO_REPORT"), QStringLiteral("BIN_TO_NUM"), QStringLiteral("DECODE"),
        QStringLiteral("DUMP"), QStringLiteral("VSIZE"), QStringLiteral("ORA_HASH"), QStringLiteral("STANDARD_HASH"),
        QStringLiteral("LNNVL"), QStringLiteral("NVL2"), QStringLiteral("SYS_CONNECT_BY_PATH"), QStringLiteral("WIDTH_BUCKET"),
        QStringLiteral("CUBE_TABLE"), QStringLiteral("DATAOBJ_TO_PARTITION"), QStringLiteral("SYS_TYPEID"),
        QStringLiteral("COLLATION"), QStringLiteral("NLS_COLLATION_ID"), QStringLiteral("NLS_COLLATION_NAME")};
    return names.contains(name);
}

[[noreturn]] void PlRaiseOra(const EOraError &e)
{
    throw EPlRaise{e.Code(), e.Text(), 0, {}};
}

// The Oracle type of a value as PL/SQL holds it.
TOraType PlValueSqlType(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkInt:
    case TPlValue::vkDecimal: return TOraType::Number();
    case TPlValue::vkDouble: return TOraType::Simple(C::otBinaryDouble);
    case TPlValue::vkString: return TOraType::Varchar2(4000);
    case TPlValue::vkBool: return TOraType::Simple(C::otBoolean);
    case TPlValue::vkDate:
        if (const TOraTypeCode code = PlIntervalCode(v); code != C::otUnknown) {
            const int leading = v.Scale == 0 ? 9 : (v.Scale - 1) / 10;
            return code == C::otIntervalYM ? TOraType::IntervalYM(leading) : TOraType::IntervalDS(leading, v.Scale == 0 ? 9 : (v.Scale - 1) % 10);
        }
        if (v.S.size() <= 19) {
            return TOraType::Simple(C::otDate);
        }
        return v.S.size() > 30 ? TOraType::TimestampTZ(9) : TOraType::Timestamp(9);
    default: return TOraType();
    }
}

bool PlSameTypes(const QList<TOraType> &a, const QList<TOraType> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].Code != b[i].Code || (a[i].IsInterval() && (a[i].LeadingPrecision != b[i].LeadingPrecision ||
                                                             a[i].FractionalPrecision != b[i].FractionalPrecision))) {
            return false;
        }
    }
    return true;
}

const TNlsSettings &PlNls(TPlExec &x)
{
    static const TNlsSettings defaults;
    return x.Ctx && x.Ctx->Functions ? x.Ctx->Functions->Nls : defaults;
}

// ---- native implementations. Each returns false when the values are not of the kinds it
// handles; the call then runs the SQL implementation.

// What a call site keeps between calls: the parsed format model of its last format text.
struct TPlNativeCache {
    QString Format;
    std::shared_ptr<const TDateFormatModel> DateModel;
    std::shared_ptr<const TNumberFormatModel> NumberModel;
};

using TPlNative = bool (*)(TPlExec &x, const TPlValue *a, int n, TOraTypeCode kind, TPlNativeCache &cache, TPlValue &out);

bool PlAnyNull(const TPlValue *a, int n)
{
    for (int i = 0; i < n; ++i) {
        if (a[i].IsNull()) {
            return true;
        }
    }
    return false;
}

bool PlIntArg(const TPlValue &v, qint64 &out)
{
    if (v.Kind == TPlValue::vkInt) {
        out = v.I;
        return true;
    }
    if (v.Kind == TPlValue::vkDouble && std::fabs(v.D) < 9e18) {
        out = qint64(std::trunc(v.D));
        return true;
    }
    if (v.Kind == TPlValue::vkDecimal) {
        int64_t i = 0;
        if (PlOraNumberOf(v).ToDecimal().Trunc(0).ToInt64(&i)) {
            out = i;
            return true;
        }
    }
    return false;
}

bool PlTextArg(const TPlValue &v)
{
    return v.Kind == TPlValue::vkString;
}

// Text of a character or numeric argument as the SQL implementations convert it (numbers as
// TO_CHAR gives them); false for other kinds.
bool PlTextOf(const TPlValue &v, QString &out)
{
    switch (v.Kind) {
    case TPlValue::vkString: out = v.S; return true;
    case TPlValue::vkInt: out = QString::number(v.I); return true;
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: out = PlToText(v); return true;
    default: return false;
    }
}

// UPPER and LOWER: NULL stays NULL; a value that is not text goes the SQL way.
template <bool Upper>
bool NtCase(TPlExec &, const TPlValue *a, int, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    if (a[0].IsNull()) {
        out = TPlValue();
        return true;
    }
    QString t;
    if (!PlTextOf(a[0], t)) {
        return false;
    }
    out = TPlValue::Str(Upper ? t.toUpper() : t.toLower());
    return true;
}

bool NtUpper(TPlExec &e, const TPlValue *a, int n, TOraTypeCode type, TPlNativeCache &cache, TPlValue &out)
{
    return NtCase<true>(e, a, n, type, cache, out);
}

bool NtLower(TPlExec &e, const TPlValue *a, int n, TOraTypeCode type, TPlNativeCache &cache, TPlValue &out)
{
    return NtCase<false>(e, a, n, type, cache, out);
}

bool NtLength(TPlExec &, const TPlValue *a, int, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    if (a[0].IsNull()) {
        out = TPlValue();
        return true;
    }
    QString t;
    if (!PlTextOf(a[0], t)) {
        return false;
    }
    out = TPlValue::Int(OraCharCount(t));
    return true;
}

bool NtSubstr(TPlExec &, const TPlValue *a, int n, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    if (PlAnyNull(a, n)) {
        out = TPlValue();
        return true;
    }
    qint64 pos = 0;
    qint64 want = 0;
    QString s;
    if (!PlTextOf(a[0], s) || !PlIntArg(a[1], pos) || (n > 2 && !PlIntArg(a[2], want)) || OraHasSurrogates(s)) {
        return false;  // characters outside the BMP: SQL's SUBSTR counts them
    }
    const qint64 size = s.size();
    out = TPlValue();
    if (pos == 0) {
        pos = 1;
    }
    if (pos < 0) {
        pos = size + pos + 1;
        if (pos < 1) {
            return true;
        }
    }
    if (pos > size) {
        return true;
    }
    qint64 len = size - pos + 1;
    if (n > 2) {
        if (want < 1) {
            return true;
        }
        len = qMin(len, want);
    }
    out = TPlValue::Str(s.mid(int(pos - 1), int(len)));
    return true;
}

bool NtInstr(TPlExec &, const TPlValue *a, int n, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    if (PlAnyNull(a, n)) {
        out = TPlValue();
        return true;
    }
    qint64 pos = 1;
    qint64 occ = 1;
    QString s;
    QString sub;
    if (!PlTextOf(a[0], s) || !PlTextOf(a[1], sub) || (n > 2 && !PlIntArg(a[2], pos)) || (n > 3 && !PlIntArg(a[3], occ)) ||
        OraHasSurrogates(s)) {
        return false;  // characters outside the BMP: SQL's INSTR counts them
    }
    if (occ < 1) {
        PlThrow(1428, QStringLiteral("argument '%1' is out of range").arg(occ));
    }
    const qint64 size = s.size();
    qint64 result = 0;
    if (pos > 0) {
        qint64 from = pos - 1;
        for (qint64 k = 0; k < occ; ++k) {
            const qint64 at = s.indexOf(sub, from);
            if (at < 0) {
                break;
            }
            if (k == occ - 1) {
                result = at + 1;
            }
            from = at + 1;
        }
    } else if (pos < 0) {
        qint64 from = size + pos;
        for (qint64 k = 0; k < occ && from >= 0; ++k) {
            const qint64 at = s.lastIndexOf(sub, from);
            if (at < 0) {
                break;
            }
            if (k == occ - 1) {
                result = at + 1;
            }
            from = at - 1;
        }
    }
    out = TPlValue::Int(result);
    return true;
}

bool NtPad(const TPlValue *a, int n, TPlValue &out, bool left)
{
    if (PlAnyNull(a, n)) {
        out = TPlValue();
        return true;
    }
    qint64 width = 0;
    QString s;
    QString pad = QStringLiteral(" ");
    if (!PlTextOf(a[0], s) || !PlIntArg(a[1], width) || (n > 2 && !PlTextOf(a[2], pad))) {
        return false;
    }
    if (width < 1) {
        out = TPlValue();
        return true;
    }
    if (width > 32767) {
        PlThrow(1489, QStringLiteral("result of string concatenation is too long"));
    }
    if (s.size() >= width) {
        out = TPlValue::Str(s.left(int(width)));
        return true;
    }
    const int need = int(width) - int(s.size());
    QString result;
    result.reserve(int(width));
    if (!left) {
        result += s;
    }
    for (int done = 0; done < need;) {
        const int take = qMin(int(pad.size()), need - done);
        result += QStringView(pad).left(take);
        done += take;
    }
    if (left) {
        result += s;
    }
    out = TPlValue::Str(result);
    return true;
}

bool NtLpad(TPlExec &, const TPlValue *a, int n, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    return NtPad(a, n, out, true);
}

bool NtRpad(TPlExec &, const TPlValue *a, int n, TOraTypeCode, TPlNativeCache &, TPlValue &out)
{
    return NtPad(a, n, out, false);
}

bool NtToCharNumber(TPlExec &x, const TPlValue *a, int n, TOraTypeCode, TPlNativeCache &cache, TPlValue &out)
{
    if (PlAnyNull(a, n)) {
        out = TPlValue();
        return true;
    }
    if (!a[0].IsNumber() || (n > 1 && !PlTextArg(a[1]))) {
        return false;
    }
    const TNlsSettings &nls = PlNls(x);
    if (n == 1) {
        if (a[0].Kind == TPlValue::vkInt) {
            out = TPlValue::Str(QString::number(a[0].I));
        } else {
            out = TPlValue::Str(FormatNumberAsTm(PlOraNumberOf(a[0]), nls));
        }
        return true;
    }
    try {
        const TOraNumber v = PlOraNumberOf(a[0]);
        if (!cache.NumberModel || cache.Format != a[1].S) {
            cache.NumberModel = TNumberFormatModel::Get(a[1].S);
            cache.Format = a[1].S;
        }
        out = TPlValue::Str(cache.NumberModel->Format(v, nls));
    } catch (const EOraError &e) {
        PlRaiseOra(e);
    }
    return true;
}

bool NtToCharDate(TPlExec &x, const TPlValue *a, int n, TOraTypeCode kind, TPlNativeCache &cache, TPlValue &out)
{
    if (a[0].IsNull()) {
        out = TPlValue();
        return true;
    }
    if (a[0].Kind != TPlValue::vkDate || (n > 1 && !a[1].IsNull() && !PlTextArg(a[1]))) {
        return false;
    }
    if (kind == C::otTimestampLTZ) {
        return false;
    }
    TOraDateTime d;
    if (!TOraDateTime::Decode(a[0].S, d)) {
        return false;
    }
    const TNlsSettings &nls = PlNls(x);
    // PL/SQL's TO_CHAR takes an unconstrained timestamp, so FF without a count writes 9 digits
    // whatever the variable was declared with
    const int fractional = kind == C::otDate ? 0 : 9;
    try {
        if (n < 2 || a[1].IsNull()) {
            out = TPlValue::Str(DateToChar(d, QString(), nls, kind, fractional));
        } else {
            if (!cache.DateModel || cache.Format != a[1].S) {
                cache.DateModel = TDateFormatModel::Get(a[1].S);
                cache.Format = a[1].S;
            }
            out = TPlValue::Str(cache.DateModel->Format(d, nls, kind, fractional));
        }
    } catch (const EOraError &e) {
        PlRaiseOra(e);
    }
    return true;
}

// The native implementation of a resolved call, or null.
TPlNative PlNativeFor(const QString &name, const QList<TOraType> &types, TOraTypeCode *kind)
{
    const int n = int(types.size());
    *kind = C::otUnknown;
    for (const TOraType &t : types) {
        if (t.IsLob() || t.IsBinary()) {
            return nullptr;
        }
    }
    if ((name == QLatin1String("UPPER") || name == QLatin1String("NLS_UPPER")) && n == 1) {
        return NtUpper;
    }
    if ((name == QLatin1String("LOWER") || name == QLatin1String("NLS_LOWER")) && n == 1) {
        return NtLower;
    }
    if (name == QLatin1String("LENGTH") || name == QLatin1String("LENGTHC")) {
        return NtLength;
    }
    if (name == QLatin1String("SUBSTR") || name == QLatin1String("SUBSTRC")) {
        return NtSubstr;
    }
    if (name == QLatin1String("INSTR") || name == QLatin1String("INSTRC")) {
        return NtInstr;
    }
    if (name == QLatin1String("LPAD")) {
        return NtLpad;
    }
    if (name == QLatin1String("RPAD")) {
        return NtRpad;
    }
    if (name == QLatin1String("TO_CHAR") && n >= 1 && n <= 2) {
        if (types[0].IsNumeric()) {
            return NtToCharNumber;
        }
        if (types[0].IsDatetime()) {
            *kind = types[0].Code;
            return NtToCharDate;
        }
    }
    return nullptr;
}

// Oracle's LIKE on text: % any run of characters, _ one character, an optional escape character.
bool PlLikeMatch(QStringView s, QStringView p, QChar esc, bool hasEsc)
{
    qsizetype si = 0;
    qsizetype pi = 0;
    qsizetype starP = -1;
    qsizetype starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            const QChar c = p[pi];
            if (hasEsc && c == esc) {
                if (pi + 1 >= p.size()) {
                    PlThrow(1424, QStringLiteral("missing or illegal character following the escape character"));
                }
                const QChar lit = p[pi + 1];
                if (lit != QLatin1Char('%') && lit != QLatin1Char('_') && lit != esc) {
                    PlThrow(1424, QStringLiteral("missing or illegal character following the escape character"));
                }
                if (s[si] == lit) {
                    ++si;
                    pi += 2;
                    continue;
                }
            } else if (c == QLatin1Char('%')) {
                starP = pi++;
                starS = si;
                continue;
            } else if (c == QLatin1Char('_') || c == s[si]) {
                ++si;
                ++pi;
                continue;
            }
        }
        if (starP < 0) {
            return false;
        }
        pi = starP + 1;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) {
        ++pi;
    }
    return pi == p.size();
}

struct TCLike : TCExpr {
    TCExprPtr Operand;
    TCExprPtr Pattern;
    TCExprPtr Escape;
    bool Not = false;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = Operand->Eval(x);
        const TPlValue p = Pattern->Eval(x);
        TPlValue e;
        if (Escape) {
            e = Escape->Eval(x);
            if (e.IsNull()) {
                return TPlValue();
            }
        }
        if (v.IsNull() || p.IsNull()) {
            return TPlValue();
        }
        const QString es = Escape ? PlToText(e) : QString();
        if (Escape && es.size() != 1) {
            PlThrow(1425, QStringLiteral("escape character must be character string of length 1"));
        }
        const bool hit = PlLikeMatch(PlToText(v), PlToText(p), Escape ? es[0] : QChar(), bool(Escape));
        return TPlValue::Bool(hit != Not);
    }
};

// A call of a SQL built-in (or CAST): resolved from the argument types, run natively or through
// the SQL its resolution writes.
struct TCSqlBuiltin : TCExpr {
    QString Name;  // upper case, for the native choice and messages
    std::function<TSqlCall(const QList<TOraType> &)> Resolve;
    std::vector<TCExprPtr> Args;
    bool Static = false;  // resolved at compile time
    QList<TOraType> For;  // the argument types the resolution is for
    TSqlCall Call;
    TPlNative Native = nullptr;
    TOraTypeCode NativeKind = TOraTypeCode::otUnknown;
    TPlNativeCache Cache;
    sqlite3_stmt *Stmt = nullptr;
    sqlite3 *Db = nullptr;

    ~TCSqlBuiltin() override { sqlite3_finalize(Stmt); }

    void Use(const QList<TOraType> &types, const TSqlCall &call)
    {
        For = types;
        Call = call;
        Native = PlNativeFor(Name, types, &NativeKind);
        sqlite3_finalize(Stmt);
        Stmt = nullptr;
    }

    TPlValue Eval(TPlExec &x) override
    {
        TPlValue local[4];
        std::vector<TPlValue> more;
        TPlValue *vals = local;
        const int n = int(Args.size());
        if (n > 4) {
            more.resize(size_t(n));
            vals = more.data();
        }
        for (int i = 0; i < n; ++i) {
            vals[i] = Args[size_t(i)]->Eval(x);
            if (vals[i].Kind == TPlValue::vkComposite) {
                PlCompositeMisuse();
            }
        }
        if (!Static) {
            QList<TOraType> types;
            types.reserve(n);
            for (int i = 0; i < n; ++i) {
                types << PlValueSqlType(vals[i]);
            }
            if (!Call.Ok() || Call.Template.isEmpty() || !PlSameTypes(types, For)) {
                const TSqlCall call = Resolve(types);
                if (!call.Ok()) {
                    PlThrow(call.ErrorCode, call.ErrorMessage);
                }
                Use(types, call);
            }
        }
        TPlValue result;
        if (Native && Native(x, vals, n, NativeKind, Cache, result)) {
            return result;
        }
        return RunSql(x, vals, n);
    }

    TPlValue RunSql(TPlExec &x, const TPlValue *vals, int n)
    {
        if (!Stmt || Db != x.Scratch) {
            sqlite3_finalize(Stmt);
            Stmt = nullptr;
            Db = x.Scratch;
            QStringList operands;
            for (int i = 0; i < n; ++i) {
                operands << QStringLiteral("?%1").arg(i + 1);
            }
            const QByteArray utf8 = (QStringLiteral("SELECT ") + Call.Render(operands)).toUtf8();
            if (sqlite3_prepare_v2(Db, utf8.constData(), int(utf8.size()), &Stmt, nullptr) != SQLITE_OK) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(Db));
                Stmt = nullptr;
                PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(msg));
            }
        }
        for (int i = 0; i < n; ++i) {
            const TPlValue &v = vals[i];
            const int k = i + 1;
            switch (v.Kind) {
            case TPlValue::vkNull: sqlite3_bind_null(Stmt, k); break;
            case TPlValue::vkInt: sqlite3_bind_int64(Stmt, k, v.I); break;
            case TPlValue::vkDouble:
            case TPlValue::vkDecimal: PlBindNumber(Stmt, k, v); break;
            case TPlValue::vkBool: sqlite3_bind_int(Stmt, k, v.B ? 1 : 0); break;
            case TPlValue::vkDate:
            case TPlValue::vkString: {
                const QByteArray u = v.S.toUtf8();
                sqlite3_bind_text(Stmt, k, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            case TPlValue::vkComposite: PlCompositeMisuse();
            }
        }
        const int rc = sqlite3_step(Stmt);
        if (rc != SQLITE_ROW) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(Db));
            sqlite3_reset(Stmt);
            if (msg.startsWith(QLatin1String("ORA-")) && msg.size() > 10) {
                throw EPlRaise{msg.mid(4, 5).toInt(), msg, 0, {}};
            }
            PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(msg));
        }
        TPlValue result;
        const TOraType &type = Call.ResultType;
        switch (sqlite3_column_type(Stmt, 0)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER:
            result = type.Code == C::otBoolean ? TPlValue::Bool(sqlite3_column_int64(Stmt, 0) != 0)
                                               : TPlValue::Int(sqlite3_column_int64(Stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = type.Code == C::otBinaryDouble || type.Code == C::otBinaryFloat
                         ? TPlValue::Double(sqlite3_column_double(Stmt, 0))
                         : PlNormalizeDouble(sqlite3_column_double(Stmt, 0));
            break;
        case SQLITE_BLOB:
            result = TPlValue::Str(QString::fromLatin1(
                QByteArray(static_cast<const char *>(sqlite3_column_blob(Stmt, 0)), sqlite3_column_bytes(Stmt, 0)).toHex().toUpper()));
            break;
        default: {
            const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, 0)), sqlite3_column_bytes(Stmt, 0));
            if (type.IsDatetime() && !s.isEmpty()) {
                result = TPlValue::Date(s);
            } else if (type.IsInterval()) {
                result = PlValueOfSql(s, type);
            } else if (type.IsNumeric()) {
                result = PlToNumber(TPlValue::Str(s));
            } else {
                result = TPlValue::Str(s);
            }
        }
        }
        sqlite3_reset(Stmt);
        return result;
    }
};

QString PlPseudoName(const TColumnRefExpr &c)
{
    return c.Parts.empty() ? QString() : c.Parts.back().Name.toUpper();
}

TOraType PlTypeOfVar(const TPlVarType &t, bool *known)
{
    *known = true;
    switch (t.Kind) {
    case TPlTypeKind::tkInt: return TOraType::Number();
    case TPlTypeKind::tkNumber:
        // BINARY_DOUBLE and BINARY_FLOAT keep their type: ROUND and TRUNC of one stay binary,
        // TO_NUMBER of one converts
        return t.Code == C::otBinaryDouble || t.Code == C::otBinaryFloat ? TOraType::Simple(t.Code) : TOraType::Number();
    case TPlTypeKind::tkString: return TOraType::Varchar2(t.Length > 0 ? t.Length : 32767);
    case TPlTypeKind::tkBool: return TOraType::Simple(C::otBoolean);
    case TPlTypeKind::tkDate:
        switch (t.Code) {
        case C::otDate: return TOraType::Simple(C::otDate);
        case C::otTimestamp: return TOraType::Timestamp(9);
        case C::otTimestampTZ: return TOraType::TimestampTZ(9);
        case C::otIntervalYM: return TOraType::IntervalYM(t.Precision);
        case C::otIntervalDS: return TOraType::IntervalDS(t.Precision, t.Scale);
        default: break;
        }
        break;
    default: break;
    }
    *known = false;
    return TOraType();
}

} // namespace

bool PlsqlIsSqlOnlyFunction(const QString &name)
{
    return PlIsSqlOnlyFunction(name);
}

bool TPlCompiler::StaticSqlType(const TExprNode *e, TOraType &type)
{
    type = TOraType();
    if (const auto *l = e->As<TLiteralExpr>()) {
        switch (l->LitKind) {
        case TLiteralKind::lkNull: return true;
        case TLiteralKind::lkString: type = TOraType::Varchar2(qMax(1, int(l->Value.size()))); return true;
        case TLiteralKind::lkNString: type = TOraType::NVarchar2(qMax(1, int(l->Value.size()))); return true;
        case TLiteralKind::lkNumber: type = TOraType::Number(); return true;
        case TLiteralKind::lkDate: type = TOraType::Simple(C::otDate); return true;
        default: return false;
        }
    }
    if (const auto *c = e->As<TColumnRefExpr>()) {
        if (IsPseudo(*c) && c->Pseudo != TPseudoColumn::pcNextval && c->Pseudo != TPseudoColumn::pcCurrval) {
            const TSqlCall call = ResolveFunction(PlPseudoName(*c), {});
            type = call.ResultType;
            return call.Ok();
        }
        if (c->Parts.size() != 1) {
            return false;
        }
        const QString &n = c->Parts[0].Name;
        if (n == QLatin1String("TRUE") || n == QLatin1String("FALSE")) {
            type = TOraType::Simple(C::otBoolean);
            return true;
        }
        int up = 0;
        if (const TPlSymbol *s = Find(n, &up); s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            bool known = false;
            type = PlTypeOfVar(s->Type, &known);
            return known;
        }
        return false;
    }
    if (const auto *f = e->As<TFunctionCallExpr>()) {
        if (f->Name.size() != 1 || f->Object || f->Star || f->Over) {
            return false;
        }
        int up = 0;
        if (Find(f->Name[0].Name, &up)) {
            return false;
        }
        QList<TOraType> args;
        for (const TFunctionArg &a : f->Args) {
            TOraType t;
            if (!a.Name.IsEmpty() || !StaticSqlType(a.Value.get(), t)) {
                return false;
            }
            args << t;
        }
        const TSqlCall call = ResolveFunction(f->Name[0].Name, args);
        type = call.ResultType;
        return call.Ok() && !call.ResultType.IsNull();
    }
    if (const auto *b = e->As<TBinaryExpr>()) {
        switch (b->Op) {
        case TBinaryOp::boConcat: type = TOraType::Varchar2(32767); return true;
        case TBinaryOp::boAdd:
        case TBinaryOp::boSub:
        case TBinaryOp::boMul:
        case TBinaryOp::boDiv: {
            TOraType l;
            TOraType r;
            if (StaticSqlType(b->Left.get(), l) && StaticSqlType(b->Right.get(), r) && l.IsNumeric() && r.IsNumeric()) {
                type = TOraType::Number();
                return true;
            }
            return false;
        }
        default: return false;
        }
    }
    if (const auto *c = e->As<TCastExpr>()) {
        return TOraType::FromName(c->Type.Name, c->Type.Length.value_or(c->Type.Precision.value_or(-1)),
                                  c->Type.Length ? -1 : c->Type.Scale.value_or(-1), c->Type.Semantics == TCharSemantics::csChar, type);
    }
    if (e->As<TExtractExpr>()) {
        type = TOraType::Number();
        return true;
    }
    if (e->As<TTrimExpr>()) {
        type = TOraType::Varchar2(32767);
        return true;
    }
    if (const auto *r = e->As<TRowExpr>(); r && r->Items.size() == 1) {
        return StaticSqlType(r->Items[0].get(), type);
    }
    return false;
}

namespace {

struct TCCompositeCast : TCExpr {
    TCExprPtr Operand;
    TPlVarType Type;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue out;
        PlCoerceInto(out, Type, Operand->Eval(x));
        return out;
    }
};

}  // namespace

TCExprPtr TPlCompiler::CompileSqlBuiltin(const QString &nameIn, std::vector<const TExprNode *> args, int offset,
                                         std::function<TSqlCall(const QList<TOraType> &)> resolve, TCExprPtr first)
{
    const QString name = nameIn.toUpper();
    if (!resolve) {
        if (PlIsSqlOnlyFunction(name)) {
            Fail(offset, 204, QStringLiteral("function or pseudo-column '%1' may be used inside a SQL statement only").arg(name));
        }
        resolve = [name](const QList<TOraType> &types) { return ResolveFunction(name, types); };
    }
    auto node = std::make_unique<TCSqlBuiltin>();
    node->Name = name;
    node->Resolve = resolve;
    QList<TOraType> types;
    bool known = true;
    for (const TExprNode *a : args) {
        TOraType t;
        if (!StaticSqlType(a, t)) {
            known = false;
        }
        types << t;
        node->Args.push_back(first && node->Args.empty() ? std::move(first) : CompileExpr(a));
    }
    // Unknown names and wrong argument counts fail here even when the types wait for run time.
    const TSqlCall call = resolve(types);
    if (!call.Ok()) {
        if (call.ErrorCode == 904) {
            Fail(offset, 201, QStringLiteral("identifier '%1' must be declared").arg(name));
        }
        if (known || call.ErrorCode == 909) {
            Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(name));
        }
    }
    if (known) {
        node->Static = true;
        node->Use(types, call);
    }
    return node;
}

TCExprPtr TPlCompiler::CompilePseudoColumn(const TColumnRefExpr &c, int offset)
{
    const QString name = PlPseudoName(c);
    switch (c.Pseudo) {
    case TPseudoColumn::pcRownum:
    case TPseudoColumn::pcRowid:
    case TPseudoColumn::pcLevel:
    case TPseudoColumn::pcConnectByIsLeaf:
    case TPseudoColumn::pcConnectByIsCycle:
    case TPseudoColumn::pcOraRowscn:
        Fail(offset, 204, QStringLiteral("function or pseudo-column '%1' may be used inside a SQL statement only").arg(name));
    default: break;
    }
    return CompileSqlBuiltin(name, {}, offset);
}

TCExprPtr TPlCompiler::CompileSqlForm(const TExprNode *e)
{
    switch (e->Kind) {
    case TNodeKind::nkLike: {
        const auto *l = e->As<TLikeExpr>();
        if (l->Variant != TLikeKind::lkLike && l->Variant != TLikeKind::lkLikeC) {
            break;
        }
        auto c = std::make_unique<TCLike>();
        c->Operand = CompileExpr(l->Operand.get());
        c->Pattern = CompileExpr(l->Pattern.get());
        if (l->Escape) {
            c->Escape = CompileExpr(l->Escape.get());
        }
        c->Not = l->Not;
        return c;
    }
    case TNodeKind::nkTrim: {
        const auto *t = e->As<TTrimExpr>();
        const QString fn = t->Where == TTrimWhere::twLeading ? QStringLiteral("LTRIM")
                           : t->Where == TTrimWhere::twTrailing ? QStringLiteral("RTRIM")
                                                                : QStringLiteral("TRIM");
        std::vector<const TExprNode *> args{t->Operand.get()};
        if (t->TrimChar) {
            args.push_back(t->TrimChar.get());
        }
        return CompileSqlBuiltin(fn, args, e->Offset);
    }
    case TNodeKind::nkExtract: {
        const auto *x = e->As<TExtractExpr>();
        const QString field = x->Field;
        return CompileSqlBuiltin(QStringLiteral("EXTRACT"), {x->Operand.get()}, e->Offset,
                                 [field](const QList<TOraType> &types) {
                                     TSqlCall call = ResolveFunction(QStringLiteral("EXTRACT"), {TOraType::Varchar2(32), types.value(0)});
                                     if (call.Ok()) {
                                         // The field is a constant of the call: %1 becomes it, the value moves to %1.
                                         QString t = call.Template;
                                         t.replace(QStringLiteral("%1"), QStringLiteral("'%1'").arg(field));
                                         t.replace(QStringLiteral("%2"), QStringLiteral("%1"));
                                         call.Template = t;
                                     }
                                     return call;
                                 });
    }
    case TNodeKind::nkCast: {
        const auto *c = e->As<TCastExpr>();
        if (c->Type.UserDefined && c->Operand && !c->Operand->As<TSubqueryExpr>()) {
            // CAST(x AS t) of a record, collection or object type of PL/SQL (a package's among
            // them): x as a value of t, CAST(NULL AS t) an atomically null one
            const TPlVarType type = TypeOf(c->Type);
            if (type.Kind == TPlTypeKind::tkComposite) {
                auto cast = std::make_unique<TCCompositeCast>();
                cast->Operand = CompileExpr(c->Operand.get());
                cast->Type = type;
                return cast;
            }
        }
        TOraType to;
        // CAST(x AS VARCHAR2) without a length: PL/SQL's longest
        const bool unbounded = !c->Type.Length && !c->Type.UserDefined &&
                               (c->Type.Name == QLatin1String("VARCHAR2") || c->Type.Name == QLatin1String("VARCHAR") ||
                                c->Type.Name == QLatin1String("NVARCHAR2") || c->Type.Name == QLatin1String("RAW"));
        if (!TOraType::FromName(c->Type.Name, unbounded ? 32767 : c->Type.Length.value_or(c->Type.Precision.value_or(-1)),
                                c->Type.Length ? -1 : c->Type.Scale.value_or(-1), c->Type.Semantics == TCharSemantics::csChar, to)) {
            Fail(c->Type.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(c->Type.Name));
        }
        if (c->Type.FractionalPrecision) {
            to.FractionalPrecision = *c->Type.FractionalPrecision;
        }
        return CompileSqlBuiltin(QStringLiteral("CAST"), {c->Operand.get()}, e->Offset,
                                 [to](const QList<TOraType> &types) { return ResolveCast(types.value(0), to); });
    }
    default: break;
    }
    return nullptr;
}


// ---------------------------------------------------------------------------------------------
// Intervals

namespace {

// The precision an interval's Scale keeps: leading and fractional digits.
int PlIntervalLeading(const TPlValue &v)
{
    return v.Scale == 0 ? 9 : (v.Scale - 1) / 10;
}

int PlIntervalFraction(const TPlValue &v)
{
    return v.Scale == 0 ? 9 : (v.Scale - 1) % 10;
}

// An interval as a signed amount that orders as the interval: (days, nanoseconds of the day)
// for DAY TO SECOND, both with the interval's sign, and (months, 0) for YEAR TO MONTH.
bool PlIntervalAmount(const TPlValue &v, std::pair<qint64, qint64> &amount)
{
    if (PlIntervalCode(v) == C::otIntervalYM) {
        TOraIntervalYM ym;
        if (!TOraIntervalYM::Decode(v.S, ym)) {
            return false;
        }
        amount = {ym.Months, 0};
        return true;
    }
    TOraIntervalDS ds;
    if (!TOraIntervalDS::Decode(v.S, ds)) {
        return false;
    }
    amount = ds.Negative ? std::pair<qint64, qint64>{-ds.Days, -ds.NanosOfDay} : std::pair<qint64, qint64>{ds.Days, ds.NanosOfDay};
    return true;
}

qint64 PlPowerOfTen(int n)
{
    qint64 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// A value that a TCSqlBuiltin reads as its argument.
struct TCHeld : TCExpr {
    TPlValue Value;
    TPlValue Eval(TPlExec &) override { return Value; }
};

} // namespace

TOraTypeCode PlIntervalCode(const TPlValue &v)
{
    if (v.Kind != TPlValue::vkDate || v.S.isEmpty() || (v.S[0] != QLatin1Char('+') && v.S[0] != QLatin1Char('-'))) {
        return C::otUnknown;
    }
    return v.S.contains(QLatin1Char(' ')) ? C::otIntervalDS : C::otIntervalYM;
}

TPlValue PlIntervalValue(const QString &encoding, int leading, int fractional)
{
    TPlValue v = TPlValue::Date(encoding);
    v.Scale = leading >= 9 && fractional >= 9 ? 0 : (unsigned char)(1 + qBound(0, leading, 9) * 10 + qBound(0, fractional, 9));
    return v;
}

QString PlIntervalText(const TPlValue &v)
{
    if (PlIntervalCode(v) == C::otIntervalYM) {
        TOraIntervalYM ym;
        return TOraIntervalYM::Decode(v.S, ym) ? ym.ToOracleText(PlIntervalLeading(v)) : v.S;
    }
    TOraIntervalDS ds;
    return TOraIntervalDS::Decode(v.S, ds) ? ds.ToOracleText(PlIntervalLeading(v), PlIntervalFraction(v)) : v.S;
}

int PlCompareIntervals(const TPlValue &a, const TPlValue &b)
{
    const TOraTypeCode ca = PlIntervalCode(a);
    const TOraTypeCode cb = PlIntervalCode(b);
    std::pair<qint64, qint64> x;
    std::pair<qint64, qint64> y;
    if (ca != cb || !PlIntervalAmount(a, x) || !PlIntervalAmount(b, y)) {
        const auto name = [](TOraTypeCode c) {
            return c == C::otIntervalYM   ? QStringLiteral("INTERVAL YEAR TO MONTH")
                   : c == C::otIntervalDS ? QStringLiteral("INTERVAL DAY TO SECOND")
                                          : QStringLiteral("DATE");
        };
        PlThrow(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(name(ca), name(cb)));
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

void PlCoerceInterval(TPlValue &slot, const TPlVarType &type, TPlValue &&v)
{
    const bool ds = type.Code == C::otIntervalDS;
    const int leading = qBound(0, type.Precision, 9);
    const int fraction = ds ? qBound(0, type.Scale, 9) : 0;
    const TOraTypeCode code = PlIntervalCode(v);
    try {
        if (ds) {
            TOraIntervalDS iv;
            if (code == C::otIntervalDS) {
                TOraIntervalDS::Decode(v.S, iv);
            } else if (v.Kind == TPlValue::vkString) {
                iv = ParseDSInterval(v.S);
            } else {
                PlValueError(QStringLiteral("character to number conversion error"));
            }
            // the declared fraction rounds the seconds; the days must fit the leading digits
            const qint64 unit = PlPowerOfTen(9 - fraction);
            const qint64 nanos = (iv.NanosOfDay + unit / 2) / unit * unit;
            iv = TOraIntervalDS::FromNanos(iv.Negative ? -iv.Days : iv.Days, iv.Negative ? -nanos : nanos);
            if (iv.Days >= PlPowerOfTen(leading)) {
                PlThrow(1873, QStringLiteral("the leading precision of the interval is too small"));
            }
            slot = PlIntervalValue(iv.Encode(), leading, fraction);
            return;
        }
        TOraIntervalYM iv;
        if (code == C::otIntervalYM) {
            TOraIntervalYM::Decode(v.S, iv);
        } else if (v.Kind == TPlValue::vkString) {
            iv = ParseYMInterval(v.S);
        } else {
            PlValueError(QStringLiteral("character to number conversion error"));
        }
        if ((iv.Months < 0 ? -iv.Months : iv.Months) / 12 >= PlPowerOfTen(leading)) {
            PlThrow(1873, QStringLiteral("the leading precision of the interval is too small"));
        }
        slot = PlIntervalValue(iv.Encode(), leading, 0);
    } catch (const EOraError &e) {
        PlRaiseOra(e);
    }
}

TPlValue PlValueOfSql(const QVariant &v, const TOraType &type)
{
    if (!v.isValid() || v.isNull()) {
        return TPlValue();
    }
    if (type.IsInterval() && v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return PlIntervalValue(s, type.EffectiveLeading(), type.Code == C::otIntervalDS ? type.EffectiveFractional() : 0);
    }
    if (type.IsTimestamp() && v.typeId() == QMetaType::QString) {
        return TPlValue::Date(v.toString());
    }
    return TPlValue::FromVariant(v);
}

namespace {

// STANDARD declares the interval operators of PL/SQL over YMINTERVAL_UNCONSTRAINED and
// DSINTERVAL_UNCONSTRAINED: their results show nine digits.
TPlValue PlUnconstrained(TPlValue v)
{
    if (PlIntervalCode(v) != C::otUnknown) {
        v.Scale = 0;
    }
    return v;
}

} // namespace

// The call and its held arguments (types of this unit, kept behind their bases).
struct TPlSqlOperator::TImpl {
    std::unique_ptr<TCExpr> Call;
};

namespace {

TCSqlBuiltin &PlOperatorCall(std::unique_ptr<TCExpr> &call)
{
    return static_cast<TCSqlBuiltin &>(*call);
}

TCHeld &PlHeld(TCSqlBuiltin &call, size_t i)
{
    return static_cast<TCHeld &>(*call.Args[i]);
}

} // namespace

TPlSqlOperator::TPlSqlOperator(const QString &op) : FImpl(std::make_unique<TImpl>())
{
    auto call = std::make_unique<TCSqlBuiltin>();
    call->Name = op;
    call->Args.push_back(std::make_unique<TCHeld>());
    call->Args.push_back(std::make_unique<TCHeld>());
    FImpl->Call = std::move(call);
}

TPlSqlOperator::~TPlSqlOperator() = default;

TPlValue TPlSqlOperator::Apply(TPlExec &x, const TPlValue &a, const TPlValue &b)
{
    TCSqlBuiltin &call = PlOperatorCall(FImpl->Call);
    if (!call.Resolve) {
        const QString op = call.Name;
        call.Resolve = [op](const QList<TOraType> &types) { return ResolveBinaryOperator(op, types.value(0), types.value(1)); };
    }
    PlHeld(call, 0).Value = a;
    PlHeld(call, 1).Value = b;
    return PlUnconstrained(call.Eval(x));
}

TPlValue TPlSqlOperator::Negate(TPlExec &x, const TPlValue &a)
{
    TCSqlBuiltin &call = PlOperatorCall(FImpl->Call);
    if (call.Args.size() != 1) {
        call.Args.pop_back();
        call.Resolve = [](const QList<TOraType> &types) { return ResolveUnaryOperator(QStringLiteral("-"), types.value(0)); };
    }
    PlHeld(call, 0).Value = a;
    return PlUnconstrained(call.Eval(x));
}

} // namespace engine
