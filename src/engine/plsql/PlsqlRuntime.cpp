// The PL/SQL interpreter at run time: errors, values and their conversions, and what each node of
// the executable tree (PlsqlNodes.h) does when it runs. Programs and units are in PlsqlUnit.cpp,
// the compiler in PlsqlCompiler.cpp.

#include "engine/plsql/PlsqlRuntime.h"

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlFiber.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlNodes.h"
#include "engine/plsql/PlsqlPreprocessor.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/functions/FunctionLibrary.h"
#include "engine/sql/Lexer.h"
#include "engine/types/FormatModel.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {


// ---------------------------------------------------------------------------------------------
// Errors


QString PlOraText(int code, const QString &text)
{
    // The number is padded with zeros to five digits, so code 1 gives "ORA-00001: ..." and 6502
    // gives "ORA-06502: ...". The text goes in last, so a "%1" inside it is not taken for a
    // placeholder.
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

// The zero after the message is the exception id. It marks an error known by its number alone,
// which the handlers in TCBlock::Run match by code; a user-defined exception carries an id other
// than zero.
[[noreturn]] void PlThrow(int code, const QString &text)
{
    throw EPlRaise{code, PlOraText(code, text), 0, {}};
}

[[noreturn]] void PlValueError(const QString &what)
{
    PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(what));
}

// Oracle's default message for an error number raised without text.
QString PlDefaultMessage(int code)
{
    // An empty result means there is no text here for the number. TCSqlCode::Eval relies on that
    // to go on to OraMessage.
    switch (code) {
    case 1403: return QStringLiteral("no data found");
    case 29538: return QStringLiteral("Java not installed");
    case 28575: return QStringLiteral("unable to open RPC connection to external procedure agent");
    case 1422: return QStringLiteral("exact fetch returns more than requested number of rows");
    case 1476: return QStringLiteral("divisor is equal to zero");
    case 6502: return QStringLiteral("PL/SQL: numeric or value error");
    case 1722: return QStringLiteral("invalid number");
    case 1: return QStringLiteral("unique constraint (.) violated");
    case 6511: return QStringLiteral("PL/SQL: cursor already open");
    case 1001: return QStringLiteral("invalid cursor");
    case 6592: return QStringLiteral("CASE not found while executing CASE statement");
    case 6501: return QStringLiteral("PL/SQL: program error");
    case 6500: return QStringLiteral("PL/SQL: storage error");
    case 6504: return QStringLiteral("PL/SQL: Return types of Result Set variables or query do not match");
    case 6533: return QStringLiteral("Subscript beyond count");
    case 6532: return QStringLiteral("Subscript outside of limit");
    case 6531: return QStringLiteral("Reference to uninitialized collection");
    case 6530: return QStringLiteral("Reference to uninitialized composite");
    case 1013: return QStringLiteral("user requested cancel of current operation");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------------------
// Values


QString PlToText(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return QString();
    case TPlValue::vkInt: return QString::number(v.I);
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: return PlNumberText(v);
    case TPlValue::vkString: return v.S;
    case TPlValue::vkBool: return v.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // An interval is written out as interval text, but a date or timestamp comes back in its
    // stored encoding, whatever the session's NLS format is. Use PlImplicitText where PL/SQL would
    // format the date.
    case TPlValue::vkDate: return PlIntervalCode(v) != TOraTypeCode::otUnknown ? PlIntervalText(v) : v.S;
    case TPlValue::vkComposite: PlCompositeMisuse();
    }
    return QString();
}

namespace {
// Points to settings owned elsewhere. Null means that none were installed on this thread, and
// readers then use default settings.
thread_local const TNlsSettings *tPlThreadNls = nullptr;
}

// Installs the settings for the life of this object and remembers what was there, so nested scopes
// unwind in order. A null argument leaves the outer settings in force. The settings must outlive
// the object.
TPlThreadNls::TPlThreadNls(const TNlsSettings *nls) : FPrevious(tPlThreadNls)
{
    if (nls) {
        tPlThreadNls = nls;
    }
}

TPlThreadNls::~TPlThreadNls()
{
    tPlThreadNls = FPrevious;
}

const TNlsSettings *TPlThreadNls::Current()
{
    return tPlThreadNls;
}

QString PlImplicitText(const TPlValue &v, const TNlsSettings *nls)
{
    // Only dates and timestamps depend on the NLS format. Intervals share the kind vkDate, so they
    // are told apart by PlIntervalCode and take the plain path with everything else.
    if (v.Kind != TPlValue::vkDate || PlIntervalCode(v) != TOraTypeCode::otUnknown) {
        return PlToText(v);
    }
    // Stored text that does not decode to a valid date is handed back as it is. Neither that nor a
    // format that DateToChar refuses raises an error from here.
    TOraDateTime d;
    if (!TOraDateTime::Decode(v.S.trimmed(), d) || !d.IsValid()) {
        return v.S;
    }
    static const TNlsSettings defaults;
    // The caller's settings win, then the ones installed on the thread, then the defaults.
    const TNlsSettings &settings = nls ? *nls : tPlThreadNls ? *tPlThreadNls : defaults;
    // the stored forms: a DATE has no fraction; a TIMESTAMP WITH TIME ZONE ends in its zone
    static const QRegularExpression zoned(QStringLiteral("\\d\\s*([+-]\\d{1,2}:\\d\\d|[A-Za-z][A-Za-z_/+-]*)$"));
    const QString text = v.S.trimmed();
    // The kind is read off the stored text. "2024-01-05 10:20:30" has 19 characters and is a DATE;
    // anything longer is a TIMESTAMP, and a tail after character 19 such as ".500000 +02:00"
    // matches the zone pattern and makes it a TIMESTAMP WITH TIME ZONE.
    const TOraTypeCode kind = text.size() <= 19 ? TOraTypeCode::otDate
                              : zoned.match(text.mid(19)).hasMatch() ? TOraTypeCode::otTimestampTZ
                                                                       : TOraTypeCode::otTimestamp;
    try {
        // a PL/SQL TIMESTAMP has six fraction digits unless declared otherwise
        return DateToChar(d, QString(), settings, kind, kind == TOraTypeCode::otDate ? 0 : 6);
    } catch (const EOraError &) {
        return v.S;
    }
}

// Fixed width with the largest unit first, so PlCompare can order dates by comparing their text.
// The result is 19 characters long, the length by which this code tells a DATE from a TIMESTAMP.
const QString PlDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime PlDateOf(const TPlValue &v)
{
    // Only the first 19 characters are read, so the fraction and zone of a TIMESTAMP are dropped.
    QDateTime d = QDateTime::fromString(v.S.left(19), PlDateFormat);
    // In UTC each day has 86,400 seconds. In local time, a day on which the clocks change would
    // put date differences and additions an hour off.
    d.setTimeSpec(Qt::UTC);
    return d;
}

TPlValue PlDateValue(const QDateTime &d)
{
    // Date arithmetic ends here, so this is where a result outside the years 1 to 9999 becomes an
    // Oracle error. The upper limit also keeps the year at four digits, on which the 19-character
    // form depends.
    if (!d.isValid() || d.date().year() < 1 || d.date().year() > 9999) {
        PlThrow(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    }
    return TPlValue::Date(d.toString(PlDateFormat));
}

TPlValue PlToNumber(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull:
    case TPlValue::vkInt:
    case TPlValue::vkDecimal:
    case TPlValue::vkDouble: return v;
    case TPlValue::vkString: {
        const QString t = v.S.trimmed();
        bool ok = false;
        // Whole numbers take this short way and become integers: "12" gives Int(12). "12.5", or a
        // number too large for 64 bits, fails here and goes to the decimal parser.
        const qint64 i = t.toLongLong(&ok);
        if (ok) {
            return TPlValue::Int(i);
        }
        TOraNumber n;
        try {
            ok = TryParseOraNumber(t, n);
        } catch (const EOraError &e) {
            // Raised again as EPlRaise, the type that the blocks' exception handlers catch; an
            // EOraError would pass them by.
            PlThrow(e.Code(), e.Message());
        }
        if (!ok) {
            PlValueError(QStringLiteral("character to number conversion error"));
        }
        return PlNumberValue(n);
    }
    case TPlValue::vkComposite: PlCompositeMisuse();
    case TPlValue::vkBool:
    case TPlValue::vkDate: break;
    }
    PlValueError(QStringLiteral("character to number conversion error"));
}


// Stores a value into a variable of a declared type, as PL/SQL converts on assignment.
void PlCoerceInto(TPlValue &slot, const TPlVarType &type, TPlValue &&v)
{
    // This comes before the null test because storing a null into a composite is also left to
    // PlStoreComposite.
    if (type.Kind == TPlTypeKind::tkComposite) {
        PlStoreComposite(slot, type, std::move(v));
        return;
    }
    if (v.Kind == TPlValue::vkNull) {
        // The test comes before the slot is written, so a variable that refuses a null keeps its
        // old value.
        if (type.NotNull) {
            PlValueError(QStringLiteral("null value assigned to a NOT NULL variable"));
        }
        slot = TPlValue();
        return;
    }
    if (PlIsLocator(v) && !type.Lob) {
        // a LOB locator stored where no LOB is declared keeps the content alone
        v = PlLobPlain(v);
    }
    switch (type.Kind) {
    case TPlTypeKind::tkAny: slot = std::move(v); return;
    case TPlTypeKind::tkDate:
        if (type.Code == TOraTypeCode::otIntervalDS || type.Code == TOraTypeCode::otIntervalYM) {
            PlCoerceInterval(slot, type, std::move(v));
            return;
        }
        // A DATE keeps no fraction or zone; a TIMESTAMP has nine fraction digits and, WITH TIME
        // ZONE, an offset. Text converts from any of the stored encodings.
        if (v.Kind == TPlValue::vkString || (v.Kind == TPlValue::vkDate && type.Code != TOraTypeCode::otUnknown &&
                                             !(type.Code == TOraTypeCode::otDate && v.S.size() == 19))) {
            // Text arrives here, and so does a date whose stored form may not suit the declared
            // type. A 19-character value going into a DATE is already in the right form and skips
            // the decoding.
            TOraDateTime d;
            const TOraTypeCode code = type.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otDate : type.Code;
            // The stored encodings are tried first and the session's format second, so text in
            // stored form converts the same way under any NLS setting.
            if (!TOraDateTime::Decode(v.S.trimmed(), d) || !d.IsValid()) {
                // text in the session's NLS format, as PL/SQL converts it without TO_DATE
                static const TNlsSettings defaults;
                const TNlsSettings *nls = TPlThreadNls::Current();
                try {
                    // Only text is tried against the NLS format. A date value that did not decode
                    // gets an empty TOraDateTime and goes on to the validity test below.
                    d = v.Kind == TPlValue::vkString ? CharToDate(v.S, QString(), nls ? *nls : defaults, code) : TOraDateTime();
                } catch (const EOraError &e) {
                    throw EPlRaise{e.Code(), e.Text(), 0, {}};
                }
                if (!d.IsValid()) {
                    PlThrow(1861, QStringLiteral("literal does not match format string"));
                }
            }
            v = TPlValue::Date(code == TOraTypeCode::otDate ? d.EncodeDate() : d.Encode(code));
        }
        if (v.Kind != TPlValue::vkDate) {
            PlValueError(QStringLiteral("character to number conversion error"));
        }
        slot = std::move(v);
        return;
    case TPlTypeKind::tkInt: {
        // A null has been dealt with above, so after this conversion v holds an integer and v.I
        // can be read.
        if (type.Wraps && v.Kind != TPlValue::vkInt) {
            v = TPlValue::Int(PlRoundedInt(PlToNumber(v)));
        }
        if (type.Wraps) {
            // Keeps the low 32 bits and raises nothing: 2147483648 becomes -2147483648, and
            // 4294967301 becomes 5. The 32-bit limits and the declared range below are not applied
            // to this type.
            slot = TPlValue::Int(qint32(quint32(quint64(v.I))));  // two's complement, as SIMPLE_INTEGER
            return;
        }
        if (v.Kind == TPlValue::vkInt) {
            // The value is held in 64 bits but the type takes 32, so 2147483648 raises ORA-01426.
            // A number that fits 32 bits but lies outside a declared subtype range raises
            // ORA-06502 instead.
            if (v.I < -2147483648LL || v.I > 2147483647LL) {
                PlThrow(1426, QStringLiteral("numeric overflow"));
            }
            if (type.HasRange && (v.I < type.RangeLow || v.I > type.RangeHigh)) {
                PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error"));
            }
            // Only the kind and the number are written, which spares building and moving a whole
            // TPlValue on a path that counters and indexes take often. Kind decides which field is
            // read.
            slot.Kind = TPlValue::vkInt;
            slot.I = v.I;
            return;
        }
        const TPlValue n = PlToNumber(v);
        // Written as "not less than" so that NaN fails too, since each comparison with NaN is
        // false. Testing before the rounding keeps huge and infinite doubles away from the integer
        // conversion; the rounded result is tested again because rounding can step over the limit.
        if (n.Kind == TPlValue::vkDouble && !(std::fabs(n.D) < 2147483648.0)) {
            PlThrow(1426, QStringLiteral("numeric overflow"));
        }
        const qint64 i = PlRoundedInt(n);
        if (i < -2147483648LL || i > 2147483647LL) {
            PlThrow(1426, QStringLiteral("numeric overflow"));
        }
        if (type.HasRange && (i < type.RangeLow || i > type.RangeHigh)) {
            PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error"));
        }
        slot = TPlValue::Int(i);
        return;
    }
    case TPlTypeKind::tkNumber:
        // An integer whose target passes all these tests needs no conversion and is stored as it
        // is. Otherwise PlCoerceNumber applies the declared type.
        if (v.Kind == TPlValue::vkInt && type.Precision <= 0 && type.Scale == -1000 && type.Code == TOraTypeCode::otUnknown &&
            !type.HasRange) {
            slot.Kind = TPlValue::vkInt;
            slot.I = v.I;
            return;
        }
        PlCoerceNumber(slot, type, std::move(v));
        if (type.HasRange && (PlCompareNumbers(slot, TPlValue::Int(type.RangeLow)) < 0 ||
                              PlCompareNumbers(slot, TPlValue::Int(type.RangeHigh)) > 0)) {
            PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error"));
        }
        return;
    case TPlTypeKind::tkString: {
        if (v.Kind == TPlValue::vkString) {
            // A text of exactly Length characters fits, and a longer one raises an error rather
            // than being cut. A Length of zero or less sets no limit here. The size counts UTF-16
            // units, as QString does.
            if (type.Length > 0 && v.S.size() > type.Length) {
                PlValueError(QStringLiteral("character string buffer too small"));
            }
            slot = std::move(v);
            return;
        }
        if (v.Kind == TPlValue::vkBool) {
            PlValueError(QStringLiteral("character string buffer too small"));
        }
        // Called without settings, so a date is formatted by the ones installed on this thread.
        // The length is tested after the conversion: the number 1234 does not fit a length of 3.
        QString t = PlImplicitText(v);
        if (type.Length > 0 && t.size() > type.Length) {
            PlValueError(QStringLiteral("character string buffer too small"));
        }
        slot = TPlValue::Str(t);
        return;
    }
    case TPlTypeKind::tkBool:
        if (v.Kind != TPlValue::vkBool) {
            PlValueError(QStringLiteral("character to number conversion error"));
        }
        slot = std::move(v);
        return;
    case TPlTypeKind::tkComposite: return;
    }
}

// ---------------------------------------------------------------------------------------------
// Comparison

int PlCompare(const TPlValue &a, const TPlValue &b)
{
    // Intervals are tagged vkDate as well, so they have to be picked out before the date and text
    // comparisons below see them.
    if (a.Kind == TPlValue::vkDate && b.Kind == TPlValue::vkDate &&
        (PlIntervalCode(a) != TOraTypeCode::otUnknown || PlIntervalCode(b) != TOraTypeCode::otUnknown)) {
        return PlCompareIntervals(a, b);
    }
    // two TIMESTAMP WITH TIME ZONE values compare as instants (in UTC), whatever their offsets
    if (a.Kind == TPlValue::vkDate && b.Kind == TPlValue::vkDate && a.S.size() > 19 && b.S.size() > 19) {
        TOraDateTime x;
        TOraDateTime y;
        // 10:00 at +02:00 and 08:00 at +00:00 both become 08:00 in UTC and compare equal. If
        // either value has no zone, the comparison falls through to the stored text.
        if (TOraDateTime::Decode(a.S, x) && TOraDateTime::Decode(b.S, y) && x.HasTimeZone && y.HasTimeZone) {
            return x.ToUtc().EncodeTimestamp().compare(y.ToUtc().EncodeTimestamp());
        }
    }
    if ((a.Kind == TPlValue::vkString || a.Kind == TPlValue::vkDate) &&
        (b.Kind == TPlValue::vkString || b.Kind == TPlValue::vkDate)) {
        // The stored forms of dates sort in time order, so comparing text is enough for them. Two
        // strings compare by character code, so '10' comes before '9'. Only the sign of the result
        // has a meaning, not its size.
        return a.S.compare(b.S);
    }
    if (a.Kind == TPlValue::vkBool && b.Kind == TPlValue::vkBool) {
        return int(a.B) - int(b.B);
    }
    if (a.Kind == TPlValue::vkInt && b.Kind == TPlValue::vkInt) {
        return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    }
    // With one number among the operands the other is converted, so '10' against 9 compares as 10
    // and 9. Text that is no number raises ORA-06502. Callers deal with nulls before they come
    // here.
    return PlCompareNumbers(a.IsNumber() ? a : PlToNumber(a), b.IsNumber() ? b : PlToNumber(b));
}

// ---------------------------------------------------------------------------------------------
// Flow and OUT arguments

TPlFlow PlGotoInList(TPlExec &x, const TCStmtList &list, size_t &next)
{
    // On a hit the target is cleared, next is set to its position and flNormal tells the caller to
    // go on from there. Otherwise the target stays set and flGoto is returned, so that an
    // enclosing list can search in its turn. Statements are matched by identity.
    if (x.GotoTarget) {
        for (size_t j = 0; j < list.size(); ++j) {
            if (list[j].get() == x.GotoTarget) {
                x.GotoTarget = nullptr;
                next = j;
                return TPlFlow::flNormal;
            }
        }
    }
    return TPlFlow::flGoto;
}

// Where an OUT argument goes: see TPlOutTarget (PlsqlNodes.h).
void PlStoreOut(TPlExec &x, const TPlOutTarget &o, TPlValue &&v)
{
    // The destinations are tried in this order: a path stores the value itself, a named bind takes
    // it unchanged because it has no declared type, and a frame slot converts it to the declared
    // type, which can raise a value error.
    if (o.Path) {
        o.Path->Store(x, std::move(v));
        return;
    }
    if (!o.BindName.isEmpty()) {
        if (!x.Ctx->Binds) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        (*x.Ctx->Binds)[o.BindName] = std::move(v);
        return;
    }
    PlCoerceInto(x.FrameAt(o.Up)->Slots[size_t(o.Slot)], o.Type, std::move(v));
}

// ---------------------------------------------------------------------------------------------
// The nodes of the executable tree (PlsqlNodes.h) at work: each evaluates or runs itself here,
// beside the value helpers it calls on every step.

TPlValue TCLiteral::Eval(TPlExec &)
{
    return Value;
}

TPlValue TCBind::Eval(TPlExec &x)
{
    if (!x.Ctx->Binds) {
        PlThrow(1008, QStringLiteral("not all variables bound"));
    }
    // A bind must have a value before it is read, either supplied from outside or stored by an
    // earlier assignment or OUT argument. An unknown name raises ORA-01008 just as a missing bind
    // table does.
    auto it = x.Ctx->Binds->find(Name);
    if (it == x.Ctx->Binds->end()) {
        PlThrow(1008, QStringLiteral("not all variables bound"));
    }
    return it->second;
}

TPlValue TCSqlCode::Eval(TPlExec &x)
{
    if (Number) {
        const TPlValue v = PlToNumber(Number->Eval(x));
        // A null number counts as 0 and gives the "successful completion" text.
        const qint64 n = v.IsNull() ? 0 : PlRoundedInt(v);
        if (n == 0) {
            return TPlValue::Str(QStringLiteral("ORA-0000: normal, successful completion"));
        }
        if (n == 1) {
            return TPlValue::Str(QStringLiteral("User-Defined Exception"));
        }
        // Oracle errors are negative here, so other positive numbers are no Oracle error: 5 gives
        // "-5: non-ORACLE exception ".
        if (n > 0 && n != 100) {
            return TPlValue::Str(QStringLiteral("%1: non-ORACLE exception ").arg(-n));
        }
        // The argument +100 is the ANSI code for no data found and stands for error 1403. For the
        // rest the sign is dropped: -6502 gives 6502.
        const int code = n == 100 ? 1403 : int(-n);
        // These numbers belong to the application and have no text of their own, so only the
        // prefix is returned: -20001 gives "ORA-20001: ".
        if (code >= 20000 && code <= 20999) {
            return TPlValue::Str(QStringLiteral("ORA-%1: ").arg(code));
        }
        QString text = PlDefaultMessage(code);
        if (text.isEmpty()) {
            text = OraMessage(code);
            // OraMessage answering with the bare word "error" is taken as the sign that it has no
            // message for the number.
            if (text == QLatin1String("error")) {
                text = QStringLiteral("Message %1 not found;  product=RDBMS; facility=ORA").arg(code);
            }
        }
        return TPlValue::Str(OraErrorText(code, text));
    }
    // The executor's own handled errors come first. When it has none, the context's list is used,
    // so code run by another executor from inside a handler still sees the error being handled.
    // TCBlock::Run keeps both lists in step.
    const std::vector<const EPlRaise *> &handling = !x.Handling.empty() || !x.Ctx ? x.Handling : x.Ctx->Handling;
    if (handling.empty()) {
        return Errm ? TPlValue::Str(QStringLiteral("ORA-0000: normal, successful completion"))
                    : TPlValue::Int(0);
    }
    // The innermost handler's error is the last one pushed.
    const EPlRaise &e = *handling.back();
    if (Errm) {
        // the message with the stack under it, as far as SQLERRM's 512 characters go
        return TPlValue::Str(e.Stacked.isEmpty() ? e.Message : (e.Message + QLatin1Char('\n') + e.Stacked).left(512));
    }
    // A user-defined exception without a number is held as code 1 with an id, and SQLCODE gives +1
    // for it. A real ORA-00001 has no id and gives -1 at the end of this method.
    if (e.ExcId != 0 && e.Code == 1) {
        return TPlValue::Int(1);
    }
    if (e.Code == 1403) {
        return TPlValue::Int(100);  // NO_DATA_FOUND is +100, as ANSI has it
    }
    return TPlValue::Int(-qint64(e.Code));
}

TPlValue TCBinary::Eval(TPlExec &x)
{
    if (Op == TBinaryOp::boAnd || Op == TBinaryOp::boOr) {
        const TPlValue a = L->Eval(x);
        const bool isAnd = Op == TBinaryOp::boAnd;
        // For AND the deciding value is FALSE and for OR it is TRUE; both differ from isAnd. The
        // right operand is then not evaluated, so a test such as "x IS NOT NULL AND f(x)" protects
        // the call.
        if (a.Kind == TPlValue::vkBool && a.B != isAnd) {
            return a;  // FALSE AND .., TRUE OR ..
        }
        const TPlValue b = R->Eval(x);
        // The right operand can decide alone even when the left one is null: NULL AND FALSE is
        // FALSE, and NULL OR TRUE is TRUE. Only after this test may a null make the result null.
        if (b.Kind == TPlValue::vkBool && b.B != isAnd) {
            return b;
        }
        if (a.IsNull() || b.IsNull()) {
            return TPlValue();
        }
        return TPlValue::Bool(isAnd);
    }
    TPlValue a = L->Eval(x);
    TPlValue b = R->Eval(x);
    // Concatenation has to come before the general null test, because a null operand counts as
    // empty text here: 'a' || NULL is 'a'. The operand that remains is still converted, so 5 ||
    // NULL gives the string '5'.
    if (Op == TBinaryOp::boConcat) {
        const TNlsSettings *nls = x.Ctx && x.Ctx->Functions ? &x.Ctx->Functions->Nls : nullptr;
        if (a.IsNull()) {
            return b.Kind == TPlValue::vkString ? b : TPlValue::Str(PlImplicitText(b, nls));
        }
        if (b.IsNull()) {
            return a.Kind == TPlValue::vkString ? a : TPlValue::Str(PlImplicitText(a, nls));
        }
        return TPlValue::Str(PlImplicitText(a, nls) + PlImplicitText(b, nls));
    }
    if (a.IsNull() || b.IsNull()) {
        return TPlValue();
    }
    if (a.Kind == TPlValue::vkComposite && b.Kind == TPlValue::vkComposite &&
        (Op == TBinaryOp::boEq || Op == TBinaryOp::boNe) && dynamic_cast<const TPlCollection *>(a.C.get())) {
        // nested tables are equal when they hold the same elements, in any order
        const int eq = PlCollectionsEqual(x, a, b);
        // A negative answer means that equality cannot be decided, which is null in SQL logic.
        // Otherwise != is the reverse of =: with eq 0 and boNe both sides of the comparison below
        // are false, so the result is TRUE.
        if (eq < 0) {
            return TPlValue();
        }
        return TPlValue::Bool((eq == 1) == (Op == TBinaryOp::boEq));
    }
    // This relies on the comparison operators standing together in the enumeration from boEq to
    // boGe. An operator added between them would come in here and be answered as >= by the default
    // case.
    if (a.Kind == TPlValue::vkComposite && b.Kind == TPlValue::vkComposite && Op >= TBinaryOp::boEq &&
        Op <= TBinaryOp::boGe) {
        // objects compare through their MAP or ORDER method
        int c = 0;
        // False means that the objects have no order to report, for which the result is null.
        if (!PlCompareObjects(x, a, b, &c)) {
            return TPlValue();
        }
        switch (Op) {
        case TBinaryOp::boEq: return TPlValue::Bool(c == 0);
        case TBinaryOp::boNe: return TPlValue::Bool(c != 0);
        case TBinaryOp::boLt: return TPlValue::Bool(c < 0);
        case TBinaryOp::boLe: return TPlValue::Bool(c <= 0);
        case TBinaryOp::boGt: return TPlValue::Bool(c > 0);
        default: return TPlValue::Bool(c >= 0);
        }
    }
    switch (Op) {
    case TBinaryOp::boEq: return TPlValue::Bool(PlCompare(a, b) == 0);
    case TBinaryOp::boNe: return TPlValue::Bool(PlCompare(a, b) != 0);
    case TBinaryOp::boLt: return TPlValue::Bool(PlCompare(a, b) < 0);
    case TBinaryOp::boLe: return TPlValue::Bool(PlCompare(a, b) <= 0);
    case TBinaryOp::boGt: return TPlValue::Bool(PlCompare(a, b) > 0);
    case TBinaryOp::boGe: return TPlValue::Bool(PlCompare(a, b) >= 0);
    default: break;
    }
    if (a.Kind == TPlValue::vkDate || b.Kind == TPlValue::vkDate) {
        const bool interval = PlIntervalCode(a) != TOraTypeCode::otUnknown || PlIntervalCode(b) != TOraTypeCode::otUnknown;
        // Both operands must be dates for this path. A TIMESTAMP plus or minus a plain number goes
        // on to the DATE arithmetic below, where PlDateOf drops its fraction.
        const bool timestamps = a.Kind == TPlValue::vkDate && b.Kind == TPlValue::vkDate && (a.S.size() > 19 || b.S.size() > 19);
        if (interval || timestamps) {
            // datetime and interval arithmetic as SQL does it (TIMESTAMP - TIMESTAMP is an interval)
            if (!Datetime) {
                // Built at the first use and kept in the node, as the operator of a node stays the
                // same. The last choice, "/", covers whatever is not +, - or *.
                Datetime = std::make_unique<TPlSqlOperator>(Op == TBinaryOp::boAdd   ? QStringLiteral("+")
                                                            : Op == TBinaryOp::boSub ? QStringLiteral("-")
                                                            : Op == TBinaryOp::boMul ? QStringLiteral("*")
                                                                                     : QStringLiteral("/"));
            }
            return Datetime->Apply(x, a, b);
        }
        if (Op == TBinaryOp::boSub && a.Kind == TPlValue::vkDate && b.Kind == TPlValue::vkDate) {
            // DATE minus DATE is a number of days: twelve hours are 43200 seconds, and 43200 /
            // 86400 gives 0.5.
            return PlArithmetic(TBinaryOp::boDiv, TPlValue::Int(PlDateOf(b).secsTo(PlDateOf(a))), TPlValue::Int(86400));
        }
        // The number may stand on either side of a plus, but only a date can have days taken from
        // it. Number minus date, and multiplying or dividing a date, end in ORA-00932 below.
        if (Op == TBinaryOp::boAdd || (Op == TBinaryOp::boSub && a.Kind == TPlValue::vkDate)) {
            const TPlValue &date = a.Kind == TPlValue::vkDate ? a : b;
            const TPlValue days = PlToNumber(a.Kind == TPlValue::vkDate ? b : a);
            // Rounding to whole seconds corrects fractions of a day that have no exact value: 1/24
            // may come out a hair under 3600 seconds and must still move the date by one full
            // hour.
            const double secs = std::round(PlAsDouble(days) * 86400.0) * (Op == TBinaryOp::boSub ? -1 : 1);
            return PlDateValue(PlDateOf(date).addSecs(qint64(secs)));
        }
        PlThrow(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
    }
    if (!a.IsNumber()) {
        a = PlToNumber(a);
    }
    if (!b.IsNumber()) {
        b = PlToNumber(b);
    }
    // Integers add and subtract in 64 bits while the result fits. On overflow the built-in reports
    // true and the sum is done again by PlArithmetic, which also takes each multiplication and
    // division.
    if (a.Kind == TPlValue::vkInt && b.Kind == TPlValue::vkInt) {
        qint64 r = 0;
        if (Op == TBinaryOp::boAdd && !__builtin_add_overflow(a.I, b.I, &r)) {
            return TPlValue::Int(r);
        }
        if (Op == TBinaryOp::boSub && !__builtin_sub_overflow(a.I, b.I, &r)) {
            return TPlValue::Int(r);
        }
    }
    return PlArithmetic(Op, a, b);
    return TPlValue();
}

TPlValue TCUnary::Eval(TPlExec &x)
{
    TPlValue v = E->Eval(x);
    // Null stays null for each operator, NOT included, so v.B is read only when there is a value.
    if (v.IsNull()) {
        return v;
    }
    if (Op == TUnaryOp::uoNot) {
        return TPlValue::Bool(!v.B);
    }
    if (Op == TUnaryOp::uoPlus) {
        return v;
    }
    if (PlIntervalCode(v) != TOraTypeCode::otUnknown) {
        if (!Datetime) {
            Datetime = std::make_unique<TPlSqlOperator>(QStringLiteral("-"));
        }
        return Datetime->Negate(x, v);
    }
    return PlNegate(v);
}

TPlValue TCIsNull::Eval(TPlExec &x)
{
    const TPlValue v = E->Eval(x);
    switch (Test) {
    // Comparing with Not turns the answer round for IS NOT. For a null value, IS NOT NULL is true
    // != true, which gives FALSE; the result of this test is itself never null.
    case TIsNullExpr::itNull: return TPlValue::Bool(v.IsNull() != Not);
    case TIsNullExpr::itNan: return TPlValue::Bool((v.Kind == TPlValue::vkDouble && std::isnan(v.D)) != Not);
    case TIsNullExpr::itInfinite: return TPlValue::Bool((v.Kind == TPlValue::vkDouble && std::isinf(v.D)) != Not);
    }
    return TPlValue();
}

TPlValue TCBetween::Eval(TPlExec &x)
{
    const TPlValue v = E->Eval(x);
    const TPlValue lo = Lo->Eval(x);
    const TPlValue hi = Hi->Eval(x);
    if (v.IsNull() || lo.IsNull() || hi.IsNull()) {
        return TPlValue();
    }
    // Both ends belong to the range, so 5 BETWEEN 5 AND 7 is TRUE. With the low bound above the
    // high one, no value is in it.
    const bool in = PlCompare(v, lo) >= 0 && PlCompare(v, hi) <= 0;
    return TPlValue::Bool(in != Not);
}

TPlValue TCIn::Eval(TPlExec &x)
{
    const TPlValue v = E->Eval(x);
    if (v.IsNull()) {
        return TPlValue();
    }
    // A match ends the search at once, but a null in the list leaves the answer open if nothing
    // matches. 1 IN (1, NULL) is TRUE, while 3 IN (1, NULL) and 3 NOT IN (1, NULL) are both null.
    bool sawNull = false;
    for (auto &item : List) {
        const TPlValue w = item->Eval(x);
        if (w.IsNull()) {
            sawNull = true;
        } else if (PlCompare(v, w) == 0) {
            return TPlValue::Bool(!Not);
        }
    }
    return sawNull ? TPlValue() : TPlValue::Bool(Not);
}

TPlValue TCCase::Eval(TPlExec &x)
{
    TPlValue sel;
    if (Selector) {
        // The selector is evaluated once, before the branches, so a function call in it runs one
        // time however many WHENs follow.
        sel = Selector->Eval(x);
    }
    for (auto &w : Whens) {
        const TPlValue c = w.first->Eval(x);
        // A null selector matches no branch, not even WHEN NULL. In the form without a selector, a
        // null condition counts as not met.
        const bool hit = Selector ? (!sel.IsNull() && !c.IsNull() && PlCompare(sel, c) == 0)
                                  : (c.Kind == TPlValue::vkBool && c.B);
        if (hit) {
            return w.second->Eval(x);
        }
    }
    // Without an ELSE the expression is null, where the CASE statement in TCCaseStmt raises an
    // error.
    return Else ? Else->Eval(x) : TPlValue();
}

TPlValue TCCoalesce::Eval(TPlExec &x)
{
    if (Nvl2) {
        // NVL2 takes three arguments: the first decides, the second is the result when it is not
        // null, and the third when it is. Only the chosen one is evaluated, so an error or side
        // effect in the other cannot occur.
        return Args[0]->Eval(x).IsNull() ? Args[2]->Eval(x) : Args[1]->Eval(x);
    }
    for (auto &a : Args) {
        TPlValue v = a->Eval(x);
        if (!v.IsNull()) {
            return v;
        }
    }
    return TPlValue();
}

TPlValue TCSequenceValue::Eval(TPlExec &x)
{
    if (!x.Ctx->Session) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    try {
        // The prepared statement is kept with the session that prepared it. The same node run
        // under another session must prepare its own, since a statement belongs to its connection.
        if (!Stmt || Owner != x.Ctx->Session) {
            Stmt = x.Ctx->Session->Prepare(Sql);
            Owner = x.Ctx->Session;
        }
        Stmt->Execute();
        TPlValue v = Stmt->Next() ? TPlValue::FromVariant(Stmt->Value(0)) : TPlValue();
        return v;
    } catch (const EEngineError &e) {
        PlRaiseEngineError(e);
    }
}

TPlFlow TCNull::Exec(TPlExec &)
{
    return TPlFlow::flNormal;
}

TPlFlow TCAssign::Exec(TPlExec &x)
{
    // The value is complete before the target is touched, so an error in the expression leaves the
    // variable as it was.
    TPlValue v = Value->Eval(x);
    // A bind has no declared type in this node, so its value is stored without conversion; a
    // variable below goes through PlCoerceInto.
    if (!BindName.isEmpty()) {
        if (!x.Ctx->Binds) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        (*x.Ctx->Binds)[BindName] = std::move(v);
        return TPlFlow::flNormal;
    }
    PlCoerceInto(x.FrameAt(Up)->Slots[size_t(Slot)], Type, std::move(v));
    return TPlFlow::flNormal;
}

TPlFlow TCIf::Exec(TPlExec &x)
{
    for (auto &b : Branches) {
        // Conditions are evaluated in order and the later ones are skipped once a branch is taken.
        // The flow of the branch is returned as it is, so that an EXIT, RETURN or GOTO inside it
        // reaches the enclosing statements.
        if (PlIsTrue(b.first->Eval(x))) {
            return PlRunList(x, b.second);
        }
    }
    return PlRunList(x, Else);
}

TPlFlow TCCaseStmt::Exec(TPlExec &x)
{
    TPlValue sel;
    if (Selector) {
        sel = Selector->Eval(x);
    }
    for (auto &w : Whens) {
        const TPlValue c = w.first->Eval(x);
        const bool hit = Selector ? (!sel.IsNull() && !c.IsNull() && PlCompare(sel, c) == 0)
                                  : PlIsTrue(c);
        if (hit) {
            return PlRunList(x, w.second);
        }
    }
    // The decision rests on HasElse and not on the Else list, so the presence of an ELSE is kept
    // apart from what it contains.
    if (!HasElse) {
        PlThrow(6592, PlDefaultMessage(6592));
    }
    return PlRunList(x, Else);
}

TPlFlow TCLoop::Exec(TPlExec &x)
{
    TPlFlow out = TPlFlow::flNormal;
    switch (Kind) {
    case TPlLoopKind::lkBasic:
        for (;;) {
            // Each pass hands the flow of the body to PlLeaveLoop together with this loop's label.
            // When that says to leave, out holds the flow to pass on to whatever encloses the
            // loop.
            if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                return out;
            }
        }
    case TPlLoopKind::lkWhile:
        while (PlIsTrue(Cond->Eval(x))) {
            if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                return out;
            }
        }
        return TPlFlow::flNormal;
    case TPlLoopKind::lkForRange: {
        TPlValue lo = PlToNumber(Lo->Eval(x));
        TPlValue hi = PlToNumber(Hi->Eval(x));
        if (lo.IsNull() || hi.IsNull()) {
            PlValueError(QStringLiteral("NULL value in FOR loop bound"));
        }
        // Bounds are evaluated and rounded once, before the first pass, so changing a variable
        // used in them from the body does not change the number of passes.
        const qint64 a = PlRoundedInt(lo);
        const qint64 b = PlRoundedInt(hi);
        TPlValue &idx = x.Frame->Slots[size_t(IndexSlot)];
        if (!Reverse) {
            // The C++ counter drives the loop, and the index slot is only set from it at the start
            // of each pass. A low bound above the high one means no pass at all.
            for (qint64 i = a; i <= b; ++i) {
                idx = TPlValue::Int(i);
                if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                    return out;
                }
            }
        } else {
            // REVERSE keeps the bounds in the order low to high and only walks them backwards:
            // REVERSE 1..3 gives 3, 2, 1.
            for (qint64 i = b; i >= a; --i) {
                idx = TPlValue::Int(i);
                if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                    return out;
                }
            }
        }
        return TPlFlow::flNormal;
    }
    case TPlLoopKind::lkForCursor: break;
    }
    return TPlFlow::flNormal;
}

TPlFlow TCGoto::Exec(TPlExec &x)
{
    // The jump is not made here. The target is left in the executor, and flGoto travels outwards
    // until PlGotoInList finds the list that holds the statement.
    x.GotoTarget = Scope->Stmts[Index];
    return TPlFlow::flGoto;
}

TPlFlow TCExit::Exec(TPlExec &x)
{
    if (When && !PlIsTrue(When->Eval(x))) {
        return TPlFlow::flNormal;
    }
    // Set before the flow is returned, so that the loops it passes through can tell whether the
    // EXIT or CONTINUE is meant for them.
    x.FlowLabel = LabelId;
    return IsExit ? TPlFlow::flExit : TPlFlow::flContinue;
}

TPlFlow TCReturn::Exec(TPlExec &x)
{
    // The value is stored as it was computed; TCCall::Eval converts it to the declared return
    // type. A RETURN without a value clears whatever an earlier call left there.
    x.ReturnValue = Value ? Value->Eval(x) : TPlValue();
    return TPlFlow::flReturn;
}

TPlValue TCPipeRows::Eval(TPlExec &x)
{
    TPlValue &rows = x.Frame->Slots[size_t(Slot)];
    // A function that piped no row has nothing in its slot yet. It gets an empty collection here,
    // so the caller sees no rows rather than a null collection.
    if (rows.IsNull()) {
        auto c = std::make_shared<TPlCollection>();
        c->Type = Type;
        rows = TPlValue::Composite(std::move(c));
    }
    return rows;
}

TPlFlow TCPipeRow::Exec(TPlExec &x)
{
    TPlValue v = Value->Eval(x);
    // With a pipe on the frame, each row is handed over as it is produced and is not kept here.
    // Without one, the rows gather in the slot and are returned together when the function ends.
    if (x.Frame->Pipe) {
        TPlValue row;
        PlCoerceInto(row, Type->Element, std::move(v));
        x.Frame->Pipe->Put(std::move(row));
        return TPlFlow::flNormal;
    }
    TPlValue &rows = x.Frame->Slots[size_t(Slot)];
    if (rows.IsNull()) {
        auto c = std::make_shared<TPlCollection>();
        c->Type = Type;
        rows = TPlValue::Composite(std::move(c));
    }
    auto *c = static_cast<TPlCollection *>(rows.C.get());
    // Rows are numbered 1, 2, 3 by raising Size first, so the new key is the highest and the hint
    // at the end puts it in place without a search.
    PlCoerceInto(c->Items.emplace_hint(c->Items.end(), ++c->Size, TPlValue())->second, Type->Element, std::move(v));
    return TPlFlow::flNormal;
}

TPlFlow TCRaise::Exec(TPlExec &x)
{
    if (Reraise) {
        // RAISE without a name is used inside a handler, where Handling has an entry. The error is
        // copied because the original belongs to that handler. Its backtrace starts afresh from
        // this line, and Reraised keeps TCBlock::Run from stacking the error under itself.
        EPlRaise e = *x.Handling.back();
        e.Backtrace.clear();
        e.Reraised = true;
        throw e;
    }
    throw EPlRaise{Code, Message, ExcId, {}};
}

TPlFlow TCRaiseAppError::Exec(TPlExec &x)
{
    const TPlValue c = PlToNumber(Code->Eval(x));
    // A null number becomes 0, which lies outside the permitted range and so raises ORA-21000.
    const qint64 code = c.IsNull() ? 0 : PlRoundedInt(c);
    if (code < -20999 || code > -20000) {
        PlThrow(21000, QStringLiteral("error number argument to raise_application_error of %1 "
                                      "is out of range")
                           .arg(code));
    }
    QString text = PlToText(Message->Eval(x));
    if (text.size() > 2048) {
        text.truncate(2048);
    }
    // PL/SQL writes these numbers as negative and errors are held as positive, so -20001 becomes
    // code 20001 with a message starting "ORA-20001: ".
    EPlRaise e{int(-code), PlOraText(int(-code), text), 0, {}};
    const TPlValue keep = Keep ? Keep->Eval(x) : TPlValue();
    // Only TRUE as the third argument keeps the earlier errors. FALSE, null or no argument drops
    // them, which TCBlock::Run reads from this flag when the error leaves a handler.
    e.DropsStack = !(keep.Kind == TPlValue::vkBool && keep.B);
    throw e;
}

TPlValue TCSqlAttr::Eval(TPlExec &x)
{
    // The implicit cursor is closed by the time its statement has finished, so SQL%ISOPEN is FALSE
    // even before any statement has run.
    if (Attr == saIsOpen) {
        return TPlValue::Bool(false);
    }
    // A negative count means that there is no statement to report on, and the other attributes are
    // then null rather than 0 or FALSE.
    if (x.SqlRowCount < 0) {
        return TPlValue();
    }
    switch (Attr) {
    case saRowCount: return TPlValue::Int(x.SqlRowCount);
    case saFound: return TPlValue::Bool(x.SqlRowCount > 0);
    case saNotFound: return TPlValue::Bool(x.SqlRowCount == 0);
    default: return TPlValue();
    }
}

TPlValue TCConversionDefault::Eval(TPlExec &x)
{
    try {
        return Value->Eval(x);
    } catch (const EPlRaise &e) {
        // invalid number, numeric or value error, and the date and time format errors
        const bool conversion = e.ExcId == 0 && (e.Code == 1722 || e.Code == 6502 || (e.Code >= 1800 && e.Code <= 1899));
        if (!conversion) {
            throw;
        }
    }
    // The fallback is evaluated outside the try block, so a conversion error in it reaches the
    // caller. A user-defined exception from the value is passed on as well, since it has an id.
    return Fallback->Eval(x);
}

TPlFlow TCSql::Exec(TPlExec &x)
{
    TSession *session = x.Ctx->Session;
    if (!session) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    try {
        std::vector<TPlValue> values;
        values.reserve(Ins.size());
        for (auto &in : Ins) {
            // All inputs are evaluated before the statement is prepared or bound. An expression
            // can call PL/SQL that comes back to this same node, and binding halfway through would
            // mix the values of the two runs.
            values.push_back(in.second->Eval(x));
        }
        const QString intervals = PlTypedBindKinds(values);
        // The SQL text carries casts that depend on the kinds of the bound values. A kept
        // statement is good only for the same kinds; for others it is dropped and prepared again.
        if (Stmt && intervals != StmtIntervals) {
            Stmt.reset();
        }
        if (!Stmt) {
            Stmt = session->Prepare(PlCastTypedBinds(Sql, intervals));
            StmtIntervals = intervals;
        }
        for (size_t i = 0; i < Ins.size(); ++i) {
            Stmt->Bind(Ins[i].first, PlTypedBindValue(values[i]));
        }
        Stmt->Execute();
        if (!Into.empty()) {
            if (!Stmt->Next()) {
                // Set before the error is raised, so that SQL%ROWCOUNT and SQL%NOTFOUND are right
                // inside the handler for NO_DATA_FOUND.
                x.SqlRowCount = 0;
                PlThrow(1403, PlDefaultMessage(1403));
            }
            // The row is copied first because the call to Next that looks for a second row moves
            // the statement on. The INTO variables are written only after that test, so neither no
            // row nor too many rows changes them.
            const QVariantList row = Stmt->Row();
            if (Stmt->Next()) {
                Stmt->Close();
                x.SqlRowCount = 2;
                PlThrow(1422, PlDefaultMessage(1422));
            }
            Stmt->Close();
            x.SqlRowCount = 1;
            for (size_t i = 0; i < Into.size() && i < size_t(row.size()); ++i) {
                PlCoerceInto(x.FrameAt(Into[i].Up)->Slots[size_t(Into[i].Slot)], Into[i].Type,
                             TPlValue::FromVariant(row[int(i)]));
            }
            return TPlFlow::flNormal;
        }
        if (Stmt->IsQuery()) {
            // The rows of a query without INTO are not wanted, but they are read to the end so
            // that RowsProcessed below covers them all.
            while (Stmt->Next()) {
            }
        }
        x.SqlRowCount = Stmt->RowsProcessed();
    } catch (const EEngineError &e) {
        // An engine error is turned into EPlRaise with the same code, so that the program's
        // exception handlers can catch it.
        throw EPlRaise{e.Code(), e.Message(), 0, {}};
    }
    return TPlFlow::flNormal;
}

TPlFlow TCBlock::Exec(TPlExec &x)
{
    if (PlStackLow()) [[unlikely]] {
        // deep recursion: the block goes on on a stack segment of its own, or fails as Oracle
        // does when a session's memory for PL/SQL runs out
        TPlFlow f = TPlFlow::flNormal;
        if (!PlRunOnStackSegment([&] { f = ExecHere(x); })) {
            PlThrow(6500, PlDefaultMessage(6500));
        }
        return f;
    }
    return ExecHere(x);
}

TPlFlow TCBlock::ExecHere(TPlExec &x)
{
    if (!Autonomous) {
        return Run(x);
    }
    PlAutonomousBegin(x);
    TPlFlow f = TPlFlow::flNormal;
    try {
        f = Run(x);
    } catch (...) {
        // The autonomous transaction has to be ended on both ways out, with true telling that the
        // block failed. Without this the executor would stay in it after the error has gone past.
        PlAutonomousEnd(x, true);
        throw;
    }
    PlAutonomousEnd(x, false);
    return f;
}

TPlFlow TCBlock::Run(TPlExec &x)
{
    // The slots belong to the frame and outlive the block, so a block inside a loop would
    // otherwise see the values of its previous pass. Composites are set up next, and the initial
    // values follow in order, so that each can use what was declared before it.
    for (int s : ClearSlots) {
        x.Frame->Slots[size_t(s)] = TPlValue();
    }
    for (auto &c : Composites) {
        PlInitComposite(x, x.Frame->Slots[size_t(c.first)], c.second);
    }
    try {
        for (TInit &i : Inits) {
            // An initial value is not a statement of the body, so its line is set here for the
            // backtrace.
            x.Frame->Line = i.Line;
            PlCoerceInto(x.Frame->Slots[size_t(i.Slot)], i.Type, i.Value->Eval(x));
        }
    } catch (EPlRaise &) {
        throw;  // declaration errors go to the enclosing block's handlers
    }
    if (Handlers.empty()) {
        return PlRunList(x, Body);
    }
    TPlFrame *frame = x.Frame;
    const int depth = x.Depth;
    try {
        return PlRunList(x, Body);
    } catch (EPlRaise &e) {
        // The error can come from deeper inside, so the frame and depth of this block are put back
        // before its handlers run; their slots are found through x.Frame.
        x.Frame = frame;
        x.Depth = depth;
        for (TCHandler &h : Handlers) {
            // OTHERS does not catch 1013, the user's cancel, so a program that swallows all errors
            // can still be stopped. A handler that names that error does catch it.
            bool hit = h.Others && e.Code != 1013;
            for (auto &m : h.Matches) {
                // A match holds an error number and an exception id. A user-defined exception
                // matches by id and a plain error by its number. The third case is an exception
                // tied to a number: one tied to 20001 also catches RAISE_APPLICATION_ERROR with
                // -20001, which has no id.
                if ((m.second != 0 && m.second == e.ExcId) || (m.second == 0 && m.first == e.Code && e.ExcId == 0) ||
                    (m.second != 0 && e.ExcId == 0 && m.first != 0 && m.first == e.Code)) {
                    hit = true;
                }
            }
            if (hit) {
                x.Ctx->ErrorStack = e.Message + QLatin1Char('\n') + (e.Stacked.isEmpty() ? QString() : e.Stacked + QLatin1Char('\n'));
                if (x.Ctx->ErrorStack.size() > 2000) {
                    x.Ctx->ErrorStack.truncate(2000);  // as much as FORMAT_ERROR_STACK returns
                }
                // The backtrace so far covers the subprograms that the error has already left. The
                // line in this frame is added last, so the place of the error comes first.
                x.Ctx->ErrorBacktrace =
                    (e.Backtrace + QStringList{PlAtLine(x.UnitName, x.Frame->Line)}).join(QLatin1Char('\n')) +
                    QLatin1Char('\n');
                EPlRaise saved = e;
                x.Handling.push_back(&saved);
                x.Ctx->Handling.push_back(&saved);
                // The lists hold a pointer to the local variable saved. This object is declared
                // after it and so is destroyed before it, which takes the pointer out on each way
                // out of the handler, by return or by exception.
                struct TPop {
                    TPlExec &X;
                    ~TPop()
                    {
                        X.Handling.pop_back();
                        X.Ctx->Handling.pop_back();
                    }
                } pop{x};
                try {
                    return PlRunList(x, h.Body);
                } catch (EPlRaise &inner) {
                    // another error raised in the handler: the handled one stays on the stack
                    // under it, after the line that raised it (RAISE; re-raises the same error)
                    const bool same = inner.Reraised && inner.Code == saved.Code && inner.ExcId == saved.ExcId;
                    // Nothing is stacked under the same error raised again, under one that asked
                    // to drop the stack, or under one that already carries a stack from an inner
                    // handler.
                    if (!same && !inner.DropsStack && inner.Stacked.isEmpty()) {
                        // If the new error came out of a called subprogram, the first line of its
                        // backtrace is where it was raised. Otherwise it was raised in this block,
                        // at the frame's current line.
                        const QString at = !inner.Backtrace.isEmpty() ? inner.Backtrace.front()
                                                                      : PlAtLine(x.UnitName, x.Frame->Line);
                        inner.Stacked = at + QLatin1Char('\n') + saved.Message +
                                        (saved.Stacked.isEmpty() ? QString() : QLatin1Char('\n') + saved.Stacked);
                        constexpr qsizetype maxStack = 2000;  // FORMAT_ERROR_STACK's 2,000 characters
                        if (inner.Stacked.size() > maxStack) {
                            inner.Stacked.truncate(maxStack);
                        }
                    }
                    // Both flags describe this one raise. They are cleared so that a handler
                    // further out treats the error like any other.
                    inner.DropsStack = false;
                    inner.Reraised = false;
                    throw;
                }
            }
        }
        throw;
    }
}

TPlValue TCCall::Eval(TPlExec &x)
{
    TPlFrame frame;
    frame.Slots.resize(size_t(Sub->SlotCount));
    // The parent is the frame of the scope that declares the subprogram, Up levels away, and not
    // simply the caller. Outer variables are found through it, also when the subprogram calls
    // itself.
    frame.Parent = x.FrameAt(Up);
    frame.Symbols = Sub->Symbols.get();
    for (size_t i = 0; i < Sub->Params.size(); ++i) {
        auto &p = Sub->Params[i];
        // An OUT parameter starts as null whatever the caller's variable holds, so its argument is
        // not read here.
        if (p.Mode == TPlParamMode::pmOut) {
            continue;
        }
        if (Args[i]) {
            TPlValue v = Args[i]->Eval(x);
            if (p.NoCopy && PlFitsByReference(v, p.Type)) {
                frame.Slots[i] = std::move(v);  // the caller's record, collection or object itself
            } else {
                PlCoerceInto(frame.Slots[i], p.Type, std::move(v));
            }
        } else if (p.Default) {
            // a default was compiled where the subprogram is declared: its names are that scope's,
            // whatever scope the call is made from
            TPlFrame *const callerFrame = x.Frame;
            x.Frame = frame.Parent;
            try {
                PlCoerceInto(frame.Slots[i], p.Type, p.Default->Eval(x));
            } catch (...) {
                x.Frame = callerFrame;
                throw;
            }
            x.Frame = callerFrame;
        }
    }
    // The executor changes to the new frame only now, because the arguments above had to be
    // evaluated with the caller's variables.
    TPlFrame *callerFrame = x.Frame;
    // Puts the call on the call stack for as long as this object lives. It refers to frame and is
    // declared after it, so the entry is gone before the frame is.
    TPlCallScope called({TPlCallEntry::ceLocal, false, &x.UnitName, &Sub->Name, &frame, frame.Parent});
    x.Frame = &frame;
    ++x.Depth;
    x.ReturnValue = TPlValue();
    TPlFlow f = TPlFlow::flNormal;
    try {
        x.BeforeStatement(Sub->Body->Line);
        f = Sub->Body->Exec(x);
    } catch (EPlRaise &e) {
        // Each subprogram that the error leaves adds the line it had reached, which builds the
        // backtrace from the inside out.
        PlAddBacktrace(e, PlAtLine(x.UnitName, frame.Line));
        x.Frame = callerFrame;
        --x.Depth;
        throw;
    }
    x.Frame = callerFrame;
    --x.Depth;
    if (Sub->IsFunction && f != TPlFlow::flReturn) {
        if (Sub->PipeSlot < 0) {
            PlThrow(6503, QStringLiteral("PL/SQL: Function returned without value"));
        }
        x.ReturnValue = frame.Slots[size_t(Sub->PipeSlot)];  // a pipelined function may end without RETURN
    }
    TPlValue result;
    if (Sub->IsFunction) {
        // Conversion to the declared type happens here for each function, so a value that does not
        // fit raises its error in the caller's frame and before any OUT argument is stored.
        PlCoerceInto(result, Sub->ReturnType, std::move(x.ReturnValue));
    }
    // OUT values are copied back only after the call has succeeded, so an error leaves those
    // variables as they were. The caller's frame is already back in place, which the targets need
    // to find their slots.
    for (const TOutTarget &o : Outs) {
        o.Target->Store(x, std::move(frame.Slots[size_t(o.Param)]));
    }
    return result;
}

TPlFlow TCCallStmt::Exec(TPlExec &x)
{
    Call->Eval(x);
    return TPlFlow::flNormal;
}

TPlValue TCExternalCall::Eval(TPlExec &x)
{
    // One value for each parameter, null where the call passes nothing. The same vector brings the
    // OUT values back, and they are stored only if the call returns without an error.
    std::vector<TPlValue> args(Sub->Params.size());
    for (size_t i = 0; i < Args.size(); ++i) {
        if (Args[i]) {
            args[i] = Args[i]->Eval(x);
        }
    }
    TPlValue result = PlInvokeNested(x, *Sub, args, Given);
    for (const TPlOutTarget &o : Outs) {
        PlStoreOut(x, o, std::move(args[size_t(o.Param)]));
    }
    return result;
}

TPlValue TCExternalVarGet::Eval(TPlExec &x)
{
    return Var->Get(*x.Ctx);
}

TPlFlow TCExternalVarSet::Exec(TPlExec &x)
{
    Var->Set(*x.Ctx, Value->Eval(x));
    return TPlFlow::flNormal;
}

// ---------------------------------------------------------------------------------------------
// Values to and from QVariant, and the call stack

QVariant TPlValue::ToVariant() const
{
    switch (Kind) {
    case vkNull: return QVariant();
    case vkInt: return QVariant(qlonglong(I));
    case vkDouble:
    case vkDecimal: return PlNumberVariant(*this);
    case vkString: return QVariant(S);
    case vkBool: return QVariant(B);
    case vkDate:
        if (PlIntervalCode(*this) != TOraTypeCode::otUnknown) {
            return QVariant(S);  // the stored encoding
        }
        return QVariant(QDateTime::fromString(S.left(19), PlDateFormat));
    case vkComposite: return PlCompositeToSql(*this);
    }
    return QVariant();
}

TPlValue TPlValue::FromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        return TPlValue();
    }
    switch (v.typeId()) {
    case QMetaType::Bool: return Bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return Int(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return PlValueOfReal(v.toDouble());  // beyond NUMBER's range: a binary double
    case QMetaType::QDateTime: return Date(v.toDateTime().toString(PlDateFormat));
    // RAW values convert to their hexadecimal text, as Oracle converts RAW to VARCHAR2.
    case QMetaType::QByteArray: return Str(QString::fromLatin1(v.toByteArray().toHex().toUpper()));
    // Strings, and types not listed above, pass as their text.
    default: return Str(v.toString());
    }
}


int PlsqlPackageExceptionId(const QString &qualified)
{
    // The id is the low 30 bits of the hash with bit 30 set: a hash of 5 gives 0x40000005. It is
    // thus positive and never zero, which would mean no user-defined exception, and the same name
    // gives the same id without a table.
    return int(qHash(qualified) & 0x3fffffffu) | 0x40000000;
}

// Runs fn and turns an unhandled PL/SQL exception into EPlsqlRuntime (for callers outside the
// interpreter: SQL functions, triggers).
void PlsqlRunGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (EPlRaise &e) {
        // A user-defined exception without a number has code 1 and an id. It leaves the
        // interpreter as ORA-06510 and not as ORA-00001, which would read as a broken unique
        // constraint.
        const bool user = e.ExcId != 0 && e.Code == 1;
        QStringList lines = (user ? QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception") : e.Message)
                                .split(QLatin1Char('\n'));
        lines << e.Backtrace;
        // an error out of a deep recursion through SQL keeps the top of its stack, as Oracle's
        // error stacks do, so that each level does not copy every line below it
        constexpr qsizetype maxLines = 64;
        if (lines.size() > maxLines) {
            lines.resize(maxLines);
        }
        throw EPlsqlRuntime{user ? 6510 : e.Code, lines.join(QLatin1Char('\n'))};
    }
}

// Raises an Oracle error inside the interpreter from outside code (built-ins).
std::vector<TPlCallEntry> &PlCallStack()
{
    // Each thread has its own stack, created at the first call, so calls running on different
    // threads do not mix.
    thread_local std::vector<TPlCallEntry> stack;
    return stack;
}

[[noreturn]] void PlsqlRaise(int code, const QString &message)
{
    // A message that already begins with "ORA-" is kept, so the prefix is not written twice. "no
    // data found" with code 1403 becomes "ORA-01403: no data found".
    throw EPlRaise{code, message.startsWith(QLatin1String("ORA-")) ? message : PlOraText(code, message), 0, {}};
}

}  // namespace engine
