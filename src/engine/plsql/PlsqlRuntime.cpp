#include "engine/plsql/PlsqlRuntime.h"

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlPreprocessor.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/functions/FunctionLibrary.h"
#include "engine/sql/Lexer.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <sqlite3.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {


// ---------------------------------------------------------------------------------------------
// Errors


QString PlOraText(int code, const QString &text)
{
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

[[noreturn]] void PlThrow(int code, const QString &text)
{
    throw EPlRaise{code, PlOraText(code, text), 0, {}};
}

[[noreturn]] void PlValueError(const QString &what)
{
    PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(what));
}

struct TPlPredefined {
    const char *Name;
    int Code;
};
const TPlPredefined PlPredefinedExceptions[] = {
    {"NO_DATA_FOUND", 1403},       {"TOO_MANY_ROWS", 1422},      {"ZERO_DIVIDE", 1476},
    {"VALUE_ERROR", 6502},         {"INVALID_NUMBER", 1722},     {"DUP_VAL_ON_INDEX", 1},
    {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_CURSOR", 1001},     {"CASE_NOT_FOUND", 6592},
    {"PROGRAM_ERROR", 6501},       {"STORAGE_ERROR", 6500},      {"TIMEOUT_ON_RESOURCE", 51},
    {"LOGIN_DENIED", 1017},        {"NOT_LOGGED_ON", 1012},      {"ROWTYPE_MISMATCH", 6504},
    {"SUBSCRIPT_BEYOND_COUNT", 6533}, {"SUBSCRIPT_OUTSIDE_LIMIT", 6532},
    {"COLLECTION_IS_NULL", 6531},  {"SELF_IS_NULL", 30625},      {"ACCESS_INTO_NULL", 6530},
    {"NO_DATA_NEEDED", 6548},
};

// Oracle's default message for an error number raised without text.
QString PlDefaultMessage(int code)
{
    switch (code) {
    case 1403: return QStringLiteral("no data found");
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
    case TPlValue::vkDate: return v.S;
    case TPlValue::vkComposite: PlCompositeMisuse();
    }
    return QString();
}

const QString PlDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime PlDateOf(const TPlValue &v)
{
    QDateTime d = QDateTime::fromString(v.S.left(19), PlDateFormat);
    d.setTimeSpec(Qt::UTC);
    return d;
}

TPlValue PlDateValue(const QDateTime &d)
{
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
        const qint64 i = t.toLongLong(&ok);
        if (ok) {
            return TPlValue::Int(i);
        }
        TOraNumber n;
        try {
            ok = TryParseOraNumber(t, n);
        } catch (const EOraError &e) {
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
    if (type.Kind == TPlTypeKind::tkComposite) {
        PlStoreComposite(slot, type, std::move(v));
        return;
    }
    if (v.Kind == TPlValue::vkNull) {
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
            slot = TPlValue::Str(PlToText(v));
            return;
        }
        // A DATE keeps no fraction or zone; a TIMESTAMP has nine fraction digits and, WITH TIME
        // ZONE, an offset. Text converts from any of the stored encodings.
        if (v.Kind == TPlValue::vkString || (v.Kind == TPlValue::vkDate && type.Code != TOraTypeCode::otUnknown &&
                                             !(type.Code == TOraTypeCode::otDate && v.S.size() == 19))) {
            TOraDateTime d;
            if (!TOraDateTime::Decode(v.S.trimmed(), d) || !d.IsValid()) {
                PlThrow(1861, QStringLiteral("literal does not match format string"));
            }
            const TOraTypeCode code = type.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otDate : type.Code;
            v = TPlValue::Date(code == TOraTypeCode::otDate ? d.EncodeDate() : d.Encode(code));
        }
        if (v.Kind != TPlValue::vkDate) {
            PlValueError(QStringLiteral("character to number conversion error"));
        }
        slot = std::move(v);
        return;
    case TPlTypeKind::tkInt: {
        if (v.Kind == TPlValue::vkInt) {
            if (v.I < -2147483648LL || v.I > 2147483647LL) {
                PlThrow(1426, QStringLiteral("numeric overflow"));
            }
            if (type.HasRange && (v.I < type.RangeLow || v.I > type.RangeHigh)) {
                PlThrow(6502, QStringLiteral("PL/SQL: numeric or value error"));
            }
            slot.Kind = TPlValue::vkInt;
            slot.I = v.I;
            return;
        }
        const TPlValue n = PlToNumber(v);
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
            if (type.Length > 0 && v.S.size() > type.Length) {
                PlValueError(QStringLiteral("character string buffer too small"));
            }
            slot = std::move(v);
            return;
        }
        if (v.Kind == TPlValue::vkBool) {
            PlValueError(QStringLiteral("character string buffer too small"));
        }
        QString t = PlToText(v);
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
// Runtime structures

int PlCompare(const TPlValue &a, const TPlValue &b)
{
    if ((a.Kind == TPlValue::vkString || a.Kind == TPlValue::vkDate) &&
        (b.Kind == TPlValue::vkString || b.Kind == TPlValue::vkDate)) {
        return a.S.compare(b.S);
    }
    if (a.Kind == TPlValue::vkBool && b.Kind == TPlValue::vkBool) {
        return int(a.B) - int(b.B);
    }
    if (a.Kind == TPlValue::vkInt && b.Kind == TPlValue::vkInt) {
        return a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    }
    return PlCompareNumbers(a.IsNumber() ? a : PlToNumber(a), b.IsNumber() ? b : PlToNumber(b));
}

// ---- expressions

struct TCLiteral : TCExpr {
    TPlValue Value;
    TPlValue Eval(TPlExec &) override { return Value; }
};


struct TCBind : TCExpr {
    QString Name;
    TPlValue Eval(TPlExec &x) override
    {
        if (!x.Ctx->Binds) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        auto it = x.Ctx->Binds->find(Name);
        if (it == x.Ctx->Binds->end()) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        return it->second;
    }
};

struct TCSqlCode : TCExpr {
    bool Errm = false;
    TPlValue Eval(TPlExec &x) override
    {
        if (x.Handling.empty()) {
            return Errm ? TPlValue::Str(QStringLiteral("ORA-0000: normal, successful completion"))
                        : TPlValue::Int(0);
        }
        const EPlRaise &e = *x.Handling.back();
        if (Errm) {
            return TPlValue::Str(e.Message);
        }
        if (e.ExcId != 0 && e.Code == 1) {
            return TPlValue::Int(1);
        }
        if (e.Code == 1403) {
            return TPlValue::Int(100);  // NO_DATA_FOUND is +100, as ANSI has it
        }
        return TPlValue::Int(-qint64(e.Code));
    }
};


struct TCBinary : TCExpr {
    TBinaryOp Op = TBinaryOp::boAdd;
    TCExprPtr L, R;
    TPlValue Eval(TPlExec &x) override
    {
        if (Op == TBinaryOp::boAnd || Op == TBinaryOp::boOr) {
            const TPlValue a = L->Eval(x);
            const bool isAnd = Op == TBinaryOp::boAnd;
            if (a.Kind == TPlValue::vkBool && a.B != isAnd) {
                return a;  // FALSE AND .., TRUE OR ..
            }
            const TPlValue b = R->Eval(x);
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
        if (Op == TBinaryOp::boConcat) {
            if (a.IsNull()) {
                return b.Kind == TPlValue::vkString ? b : TPlValue::Str(PlToText(b));
            }
            if (b.IsNull()) {
                return a.Kind == TPlValue::vkString ? a : TPlValue::Str(PlToText(a));
            }
            return TPlValue::Str(PlToText(a) + PlToText(b));
        }
        if (a.IsNull() || b.IsNull()) {
            return TPlValue();
        }
        if (a.Kind == TPlValue::vkComposite && b.Kind == TPlValue::vkComposite &&
            (Op == TBinaryOp::boEq || Op == TBinaryOp::boNe) && dynamic_cast<const TPlCollection *>(a.C.get())) {
            // nested tables are equal when they hold the same elements, in any order
            const int eq = PlCollectionsEqual(x, a, b);
            if (eq < 0) {
                return TPlValue();
            }
            return TPlValue::Bool((eq == 1) == (Op == TBinaryOp::boEq));
        }
        if (a.Kind == TPlValue::vkComposite && b.Kind == TPlValue::vkComposite && Op >= TBinaryOp::boEq &&
            Op <= TBinaryOp::boGe) {
            // objects compare through their MAP or ORDER method
            int c = 0;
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
            if (Op == TBinaryOp::boSub && a.Kind == TPlValue::vkDate && b.Kind == TPlValue::vkDate) {
                return PlArithmetic(TBinaryOp::boDiv, TPlValue::Int(PlDateOf(b).secsTo(PlDateOf(a))), TPlValue::Int(86400));
            }
            if (Op == TBinaryOp::boAdd || (Op == TBinaryOp::boSub && a.Kind == TPlValue::vkDate)) {
                const TPlValue &date = a.Kind == TPlValue::vkDate ? a : b;
                const TPlValue days = PlToNumber(a.Kind == TPlValue::vkDate ? b : a);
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
};

struct TCUnary : TCExpr {
    TUnaryOp Op = TUnaryOp::uoMinus;
    TCExprPtr E;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue v = E->Eval(x);
        if (v.IsNull()) {
            return v;
        }
        if (Op == TUnaryOp::uoNot) {
            return TPlValue::Bool(!v.B);
        }
        if (Op == TUnaryOp::uoPlus) {
            return v;
        }
        return PlNegate(v);
    }
};

struct TCIsNull : TCExpr {
    TCExprPtr E;
    bool Not = false;
    TIsNullExpr::TTest Test = TIsNullExpr::itNull;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = E->Eval(x);
        switch (Test) {
        case TIsNullExpr::itNull: return TPlValue::Bool(v.IsNull() != Not);
        case TIsNullExpr::itNan: return TPlValue::Bool((v.Kind == TPlValue::vkDouble && std::isnan(v.D)) != Not);
        case TIsNullExpr::itInfinite: return TPlValue::Bool((v.Kind == TPlValue::vkDouble && std::isinf(v.D)) != Not);
        }
        return TPlValue();
    }
};

struct TCBetween : TCExpr {
    TCExprPtr E, Lo, Hi;
    bool Not = false;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = E->Eval(x);
        const TPlValue lo = Lo->Eval(x);
        const TPlValue hi = Hi->Eval(x);
        if (v.IsNull() || lo.IsNull() || hi.IsNull()) {
            return TPlValue();
        }
        const bool in = PlCompare(v, lo) >= 0 && PlCompare(v, hi) <= 0;
        return TPlValue::Bool(in != Not);
    }
};

struct TCIn : TCExpr {
    TCExprPtr E;
    std::vector<TCExprPtr> List;
    bool Not = false;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = E->Eval(x);
        if (v.IsNull()) {
            return TPlValue();
        }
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
};

struct TCCase : TCExpr {
    TCExprPtr Selector;
    std::vector<std::pair<TCExprPtr, TCExprPtr>> Whens;
    TCExprPtr Else;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue sel;
        if (Selector) {
            sel = Selector->Eval(x);
        }
        for (auto &w : Whens) {
            const TPlValue c = w.first->Eval(x);
            const bool hit = Selector ? (!sel.IsNull() && !c.IsNull() && PlCompare(sel, c) == 0)
                                      : (c.Kind == TPlValue::vkBool && c.B);
            if (hit) {
                return w.second->Eval(x);
            }
        }
        return Else ? Else->Eval(x) : TPlValue();
    }
};

// NVL / COALESCE / NVL2: arguments are evaluated only as far as needed.
struct TCCoalesce : TCExpr {
    std::vector<TCExprPtr> Args;
    bool Nvl2 = false;
    TPlValue Eval(TPlExec &x) override
    {
        if (Nvl2) {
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
};

// seq.NEXTVAL / seq.CURRVAL in an expression: a query of the session, prepared once.
struct TCSequenceValue : TCExpr {
    QString Sql;
    std::unique_ptr<TStatement> Stmt;
    TSession *Owner = nullptr;
    TPlValue Eval(TPlExec &x) override
    {
        if (!x.Ctx->Session) {
            PlThrow(1012, QStringLiteral("not logged on"));
        }
        try {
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
};

// ---- statements

struct TCNull : TCStmt {
    TPlFlow Exec(TPlExec &) override { return TPlFlow::flNormal; }
};

struct TCAssign : TCStmt {
    int Up = 0;
    int Slot = 0;
    TPlVarType Type;
    TCExprPtr Value;
    QString BindName;  // assignment to a host bind
    TPlFlow Exec(TPlExec &x) override
    {
        TPlValue v = Value->Eval(x);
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
};


struct TCIf : TCStmt {
    std::vector<std::pair<TCExprPtr, TCStmtList>> Branches;
    TCStmtList Else;
    TPlFlow Exec(TPlExec &x) override
    {
        for (auto &b : Branches) {
            if (PlIsTrue(b.first->Eval(x))) {
                return PlRunList(x, b.second);
            }
        }
        return PlRunList(x, Else);
    }
};

struct TCCaseStmt : TCStmt {
    TCExprPtr Selector;
    std::vector<std::pair<TCExprPtr, TCStmtList>> Whens;
    TCStmtList Else;
    bool HasElse = false;
    TPlFlow Exec(TPlExec &x) override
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
        if (!HasElse) {
            PlThrow(6592, PlDefaultMessage(6592));
        }
        return PlRunList(x, Else);
    }
};

struct TCLoop : TCStmt {
    TPlLoopKind Kind = TPlLoopKind::lkBasic;
    int LabelId = 0;
    TCExprPtr Cond, Lo, Hi;
    bool Reverse = false;
    int IndexSlot = -1;
    TCStmtList Body;
    // After the body ran: true to leave the loop (flow is passed up in *out)
    bool Leave(TPlExec &x, TPlFlow f, TPlFlow *out)
    {
        if (f == TPlFlow::flNormal) {
            return false;
        }
        if (f == TPlFlow::flReturn || f == TPlFlow::flGoto) {
            *out = f;
            return true;
        }
        if (x.FlowLabel != 0 && x.FlowLabel != LabelId) {
            *out = f;  // an outer loop's EXIT/CONTINUE
            return true;
        }
        x.FlowLabel = 0;
        *out = TPlFlow::flNormal;
        return f == TPlFlow::flExit;
    }
    TPlFlow Exec(TPlExec &x) override
    {
        TPlFlow out = TPlFlow::flNormal;
        switch (Kind) {
        case TPlLoopKind::lkBasic:
            for (;;) {
                if (Leave(x, PlRunList(x, Body), &out)) {
                    return out;
                }
            }
        case TPlLoopKind::lkWhile:
            while (PlIsTrue(Cond->Eval(x))) {
                if (Leave(x, PlRunList(x, Body), &out)) {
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
            const qint64 a = PlRoundedInt(lo);
            const qint64 b = PlRoundedInt(hi);
            TPlValue &idx = x.Frame->Slots[size_t(IndexSlot)];
            if (!Reverse) {
                for (qint64 i = a; i <= b; ++i) {
                    idx = TPlValue::Int(i);
                    if (Leave(x, PlRunList(x, Body), &out)) {
                        return out;
                    }
                }
            } else {
                for (qint64 i = b; i >= a; --i) {
                    idx = TPlValue::Int(i);
                    if (Leave(x, PlRunList(x, Body), &out)) {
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
};

struct TCGoto : TCStmt {
    std::shared_ptr<TPlCompiler::TGotoScope> Scope;
    size_t Index = 0;
    TPlFlow Exec(TPlExec &x) override
    {
        x.GotoTarget = Scope->Stmts[Index];
        return TPlFlow::flGoto;
    }
};

TPlFlow PlGotoInList(TPlExec &x, const TCStmtList &list, size_t &next)
{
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

struct TCExit : TCStmt {
    bool IsExit = true;
    int LabelId = 0;
    TCExprPtr When;
    TPlFlow Exec(TPlExec &x) override
    {
        if (When && !PlIsTrue(When->Eval(x))) {
            return TPlFlow::flNormal;
        }
        x.FlowLabel = LabelId;
        return IsExit ? TPlFlow::flExit : TPlFlow::flContinue;
    }
};

struct TCReturn : TCStmt {
    TCExprPtr Value;
    TPlFlow Exec(TPlExec &x) override
    {
        x.ReturnValue = Value ? Value->Eval(x) : TPlValue();
        return TPlFlow::flReturn;
    }
};

// The rows a pipelined function has piped so far (an empty collection before the first).
struct TCPipeRows : TCExpr {
    int Slot = 0;
    TPlTypeInfoPtr Type;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue &rows = x.Frame->Slots[size_t(Slot)];
        if (rows.IsNull()) {
            auto c = std::make_shared<TPlCollection>();
            c->Type = Type;
            rows = TPlValue::Composite(std::move(c));
        }
        return rows;
    }
};

// PIPE ROW (v): the row goes to the query reading the function (which may answer with
// NO_DATA_NEEDED), or, where no query streams it, is added to what the function hands over.
struct TCPipeRow : TCStmt {
    TCExprPtr Value;
    int Slot = 0;
    TPlTypeInfoPtr Type;
    TPlFlow Exec(TPlExec &x) override
    {
        TPlValue v = Value->Eval(x);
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
        PlCoerceInto(c->Items.emplace_hint(c->Items.end(), ++c->Size, TPlValue())->second, Type->Element, std::move(v));
        return TPlFlow::flNormal;
    }
};

struct TCRaise : TCStmt {
    int Code = 0;
    int ExcId = 0;
    QString Message;
    bool Reraise = false;
    TPlFlow Exec(TPlExec &x) override
    {
        if (Reraise) {
            EPlRaise e = *x.Handling.back();
            e.Backtrace.clear();
            throw e;
        }
        throw EPlRaise{Code, Message, ExcId, {}};
    }
};

struct TCRaiseAppError : TCStmt {
    TCExprPtr Code, Message;
    TPlFlow Exec(TPlExec &x) override
    {
        const TPlValue c = PlToNumber(Code->Eval(x));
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
        throw EPlRaise{int(-code), PlOraText(int(-code), text), 0, {}};
    }
};

struct TCSqlAttr : TCExpr {
    enum { saRowCount, saFound, saNotFound, saIsOpen } Attr = saRowCount;
    TPlValue Eval(TPlExec &x) override
    {
        if (Attr == saIsOpen) {
            return TPlValue::Bool(false);
        }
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
};

struct TPlTarget {
    int Up = 0;
    int Slot = 0;
    TPlVarType Type;
};

// A SQL statement of the code, run on the session with the PL/SQL values it reads as binds.
struct TCSql : TCStmt {
    QString Sql;
    std::vector<std::pair<QString, TCExprPtr>> Ins;
    std::vector<TPlTarget> Into;
    std::unique_ptr<TStatement> Stmt;
    TPlFlow Exec(TPlExec &x) override
    {
        TSession *session = x.Ctx->Session;
        if (!session) {
            PlThrow(1012, QStringLiteral("not logged on"));
        }
        try {
            if (!Stmt) {
                Stmt = session->Prepare(Sql);
            }
            for (auto &in : Ins) {
                Stmt->Bind(in.first, in.second->Eval(x).ToVariant());
            }
            Stmt->Execute();
            if (!Into.empty()) {
                if (!Stmt->Next()) {
                    x.SqlRowCount = 0;
                    PlThrow(1403, PlDefaultMessage(1403));
                }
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
                while (Stmt->Next()) {
                }
            }
            x.SqlRowCount = Stmt->RowsProcessed();
        } catch (const EEngineError &e) {
            throw EPlRaise{e.Code(), e.Message(), 0, {}};
        }
        return TPlFlow::flNormal;
    }
};

struct TCHandler {
    std::vector<std::pair<int, int>> Matches;  // (code, exception id)
    bool Others = false;
    TCStmtList Body;
};

struct TCBlock : TCStmt {
    // declarations: initial values in order
    struct TInit {
        int Slot;
        TPlVarType Type;
        TCExprPtr Value;
        int Line;
    };
    std::vector<TInit> Inits;
    std::vector<int> ClearSlots;
    std::vector<std::pair<int, TPlVarType>> Composites;  // records, collections, cursors
    TCStmtList Body;
    std::vector<TCHandler> Handlers;
    bool Autonomous = false;  // PRAGMA AUTONOMOUS_TRANSACTION

    TPlFlow Exec(TPlExec &x) override
    {
        if (!Autonomous) {
            return Run(x);
        }
        PlAutonomousBegin(x);
        TPlFlow f = TPlFlow::flNormal;
        try {
            f = Run(x);
        } catch (...) {
            PlAutonomousEnd(x, true);
            throw;
        }
        PlAutonomousEnd(x, false);
        return f;
    }

    TPlFlow Run(TPlExec &x)
    {
        for (int s : ClearSlots) {
            x.Frame->Slots[size_t(s)] = TPlValue();
        }
        for (auto &c : Composites) {
            PlInitComposite(x, x.Frame->Slots[size_t(c.first)], c.second);
        }
        try {
            for (TInit &i : Inits) {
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
            x.Frame = frame;
            x.Depth = depth;
            for (TCHandler &h : Handlers) {
                bool hit = h.Others && e.Code != 1013;
                for (auto &m : h.Matches) {
                    if ((m.second != 0 && m.second == e.ExcId) || (m.second == 0 && m.first == e.Code && e.ExcId == 0) ||
                        (m.second != 0 && e.ExcId == 0 && m.first != 0 && m.first == e.Code)) {
                        hit = true;
                    }
                }
                if (hit) {
                    x.Ctx->ErrorStack = e.Message + QLatin1Char('\n');
                    x.Ctx->ErrorBacktrace = (e.Backtrace + QStringList{QStringLiteral("ORA-06512: at %1line %2")
                                                                           .arg(x.UnitName == QLatin1String("ANONYMOUS BLOCK")
                                                                                    ? QString()
                                                                                    : QLatin1Char('"') + x.UnitName + QStringLiteral("\", "))
                                                                           .arg(x.Frame->Line)})
                                                .join(QLatin1Char('\n')) + QLatin1Char('\n');
                    EPlRaise saved = e;
                    x.Handling.push_back(&saved);
                    struct TPop {
                        TPlExec &X;
                        ~TPop() { X.Handling.pop_back(); }
                    } pop{x};
                    return PlRunList(x, h.Body);
                }
            }
            throw;
        }
    }
};

struct TCSubprogram {
    QString Name;
    bool IsFunction = false;
    int Level = 0;  // nesting level of its frame (0: the block)
    int SlotCount = 0;
    struct TParam {
        QString Name;
        TPlParamMode Mode;
        TPlVarType Type;
        const TExprNode *DefaultAst = nullptr;
        TCExprPtr Default;
    };
    std::vector<TParam> Params;
    TPlVarType ReturnType;
    std::unique_ptr<TCBlock> Body;
    bool Defined = false;
    int PipeSlot = -1;  // a pipelined function: the slot of the rows it pipes
    std::shared_ptr<TPlDebugSymbols> Symbols;  // names of its frame's slots
};

struct TCCall : TCExpr {
    TCSubprogram *Sub = nullptr;
    int Up = 0;  // frames from the caller's to the callee's static parent
    std::vector<TCExprPtr> Args;  // by parameter index (null: default)
    struct TOutTarget {
        int Param;
        std::unique_ptr<TCLValue> Target;
    };
    std::vector<TOutTarget> Outs;
    TPlValue Eval(TPlExec &x) override
    {
        TPlFrame frame;
        frame.Slots.resize(size_t(Sub->SlotCount));
        frame.Parent = x.FrameAt(Up);
        frame.Symbols = Sub->Symbols.get();
        for (size_t i = 0; i < Sub->Params.size(); ++i) {
            auto &p = Sub->Params[i];
            if (p.Mode == TPlParamMode::pmOut) {
                continue;
            }
            TCExpr *e = Args[i] ? Args[i].get() : p.Default.get();
            if (e) {
                PlCoerceInto(frame.Slots[i], p.Type, e->Eval(x));
            }
        }
        TPlFrame *callerFrame = x.Frame;
        TPlCallScope called({TPlCallEntry::ceLocal, false, &x.UnitName, &Sub->Name, &frame, frame.Parent});
        x.Frame = &frame;
        ++x.Depth;
        x.ReturnValue = TPlValue();
        TPlFlow f = TPlFlow::flNormal;
        try {
            x.BeforeStatement(Sub->Body->Line);
            f = Sub->Body->Exec(x);
        } catch (EPlRaise &e) {
            e.Backtrace << QStringLiteral("ORA-06512: at line %1").arg(frame.Line);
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
            PlCoerceInto(result, Sub->ReturnType, std::move(x.ReturnValue));
        }
        for (const TOutTarget &o : Outs) {
            o.Target->Store(x, std::move(frame.Slots[size_t(o.Param)]));
        }
        return result;
    }
};

struct TCCallStmt : TCStmt {
    TCExprPtr Call;
    TPlFlow Exec(TPlExec &x) override
    {
        Call->Eval(x);
        return TPlFlow::flNormal;
    }
};

// ---- calls of stored code and built-ins (TPlExternalSub)

// Where an OUT argument goes: a variable of the frame, a host bind, or a field or element of
// one (Path).
struct TPlOutTarget {
    int Param = 0;
    int Up = 0;
    int Slot = 0;
    TPlVarType Type;
    QString BindName;
    std::shared_ptr<TCLValue> Path;
};

void PlStoreOut(TPlExec &x, const TPlOutTarget &o, TPlValue &&v)
{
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

struct TCExternalCall : TCExpr {
    TPlExternalSubPtr Sub;
    std::vector<TCExprPtr> Args;  // by parameter index; null: not evaluated here
    std::vector<bool> Given;
    std::vector<TPlOutTarget> Outs;
    TPlValue Eval(TPlExec &x) override
    {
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
};

struct TCExternalVarGet : TCExpr {
    TPlExternalVarPtr Var;
    TPlValue Eval(TPlExec &x) override { return Var->Get(*x.Ctx); }
};

struct TCExternalVarSet : TCStmt {
    TPlExternalVarPtr Var;
    TCExprPtr Value;
    TPlFlow Exec(TPlExec &x) override
    {
        Var->Set(*x.Ctx, Value->Eval(x));
        return TPlFlow::flNormal;
    }
};

// Identities of user-defined exceptions: unique in the process, and stable across compiles for
// the exceptions of a package so that a caller compiled earlier still catches them.
int PlNewExceptionId()
{
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

int PlPackageExceptionId(const QString &qualified)
{
    return PlsqlPackageExceptionId(qualified);
}

int PlClassOfType(const TPlVarType &t);

// ---------------------------------------------------------------------------------------------
// Compiler


TPlCompiler::TPlCompiler(const QString &text) : FText(text)
{
    if (text.contains(QLatin1String("<<"))) {
        static const QRegularExpression label(QStringLiteral("<<\\s*([A-Za-z][\\w$#]*)\\s*>>"));
        for (auto it = label.globalMatch(text); it.hasNext();) {
            AllLabels << it.next().captured(1).toUpper();
        }
    }
}
TPlCompiler::~TPlCompiler() = default;

TCExprPtr TPlCompiler::CompileExpr(const TExprNode *e)
{
    if (e->Kind == TNodeKind::nkColumnRef || e->Kind == TNodeKind::nkFunctionCall || e->Kind == TNodeKind::nkBind) {
        if (TCExprPtr c = CompileCompositeRef(e)) {
            return c;
        }
    }
    switch (e->Kind) {
    case TNodeKind::nkLiteral: {
        auto lit = std::make_unique<TCLiteral>();
        const auto *l = e->As<TLiteralExpr>();
        switch (l->LitKind) {
        case TLiteralKind::lkNull: break;
        case TLiteralKind::lkString:
        case TLiteralKind::lkNString: lit->Value = TPlValue::Str(l->Value); break;
        case TLiteralKind::lkNumber: {
            bool ok = false;
            const qint64 i = l->Value.toLongLong(&ok);
            lit->Value = ok ? TPlValue::Int(i) : PlToNumber(TPlValue::Str(l->Value));
            break;
        }
        case TLiteralKind::lkDate: lit->Value = TPlValue::Date(l->Value.trimmed().left(10) + QStringLiteral(" 00:00:00")); break;
        default: lit->Value = TPlValue::Str(l->Value); break;
        }
        return lit;
    }
    case TNodeKind::nkBind: {
        const auto *b = e->As<TBindExpr>();
        if (!b->Fields.empty()) {
            Fail(e->Offset, 49, QStringLiteral("bad bind variable '%1'").arg(FText.mid(e->Offset, e->Length)));
        }
        auto c = std::make_unique<TCBind>();
        c->Name = b->Name;
        return c;
    }
    case TNodeKind::nkColumnRef: {
        const auto *c = e->As<TColumnRefExpr>();
        if (c->Pseudo == TPseudoColumn::pcNextval || c->Pseudo == TPseudoColumn::pcCurrval) {
            auto q = std::make_unique<TCSequenceValue>();
            q->Sql = QStringLiteral("SELECT ") + FText.mid(e->Offset, e->Length) + QStringLiteral(" FROM DUAL");
            return q;
        }
        if (IsPseudo(*c)) {
            return CompilePseudoColumn(*c, e->Offset);
        }
        if (c->Star || c->Parts.empty()) {
            Fail(e->Offset, 103, QStringLiteral("Encountered the symbol \"*\""));
        }
        if (c->Parts.size() == 1) {
            const QString &n = c->Parts[0].Name;
            int up = 0;
            if (const TPlSymbol *s = Find(n, &up)) {
                if (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst) {
                    auto v = std::make_unique<TCVar>();
                    v->Up = up;
                    v->Slot = s->Slot;
                    return v;
                }
                if (s->Kind == TPlSymbol::sySubprogram) {
                    return CompileUserCall(*s, up, nullptr, e->Offset, false);
                }
            }
            if (n == QLatin1String("TRUE") || n == QLatin1String("FALSE")) {
                auto lit = std::make_unique<TCLiteral>();
                lit->Value = TPlValue::Bool(n == QLatin1String("TRUE"));
                return lit;
            }
            if (n.startsWith(QLatin1String("SQL%"))) {
                auto a = std::make_unique<TCSqlAttr>();
                const QString attr = n.mid(4);
                if (attr == QLatin1String("ROWCOUNT")) {
                    a->Attr = TCSqlAttr::saRowCount;
                } else if (attr == QLatin1String("FOUND")) {
                    a->Attr = TCSqlAttr::saFound;
                } else if (attr == QLatin1String("NOTFOUND")) {
                    a->Attr = TCSqlAttr::saNotFound;
                } else if (attr == QLatin1String("ISOPEN")) {
                    a->Attr = TCSqlAttr::saIsOpen;
                } else {
                    break;
                }
                return a;
            }
            if (n == QLatin1String("SQLCODE") || n == QLatin1String("SQLERRM")) {
                auto s = std::make_unique<TCSqlCode>();
                s->Errm = n == QLatin1String("SQLERRM");
                return s;
            }
        }
        return CompileCall(nullptr, c->Parts, false, e->Offset);
    }
    case TNodeKind::nkFunctionCall: {
        const auto *f = e->As<TFunctionCallExpr>();
        if (TCExprPtr sqlForm = CompileSqlOnlyForm(*f)) {
            return sqlForm;
        }
        return CompileCall(f, f->Name, false, e->Offset);
    }
    case TNodeKind::nkBinary: {
        const auto *b = e->As<TBinaryExpr>();
        auto c = std::make_unique<TCBinary>();
        c->Op = b->Op;
        c->L = CompileExpr(b->Left.get());
        c->R = CompileExpr(b->Right.get());
        return c;
    }
    case TNodeKind::nkUnary: {
        const auto *u = e->As<TUnaryExpr>();
        if (u->Op == TUnaryOp::uoPrior || u->Op == TUnaryOp::uoConnectByRoot) {
            break;
        }
        auto c = std::make_unique<TCUnary>();
        c->Op = u->Op;
        c->E = CompileExpr(u->Operand.get());
        return c;
    }
    case TNodeKind::nkIsNull: {
        const auto *n = e->As<TIsNullExpr>();
        auto c = std::make_unique<TCIsNull>();
        c->E = CompileExpr(n->Operand.get());
        c->Not = n->Not;
        c->Test = n->Test;
        return c;
    }
    case TNodeKind::nkBetween: {
        const auto *n = e->As<TBetweenExpr>();
        auto c = std::make_unique<TCBetween>();
        c->E = CompileExpr(n->Operand.get());
        c->Lo = CompileExpr(n->Low.get());
        c->Hi = CompileExpr(n->High.get());
        c->Not = n->Not;
        return c;
    }
    case TNodeKind::nkIn: {
        const auto *n = e->As<TInExpr>();
        if (n->Subquery) {
            break;
        }
        auto c = std::make_unique<TCIn>();
        c->E = CompileExpr(n->Left.get());
        for (const auto &i : n->List) {
            c->List.push_back(CompileExpr(i.get()));
        }
        c->Not = n->Not;
        return c;
    }
    case TNodeKind::nkCase: {
        const auto *n = e->As<TCaseExpr>();
        auto c = std::make_unique<TCCase>();
        if (n->Operand) {
            c->Selector = CompileExpr(n->Operand.get());
        }
        for (const auto &w : n->Whens) {
            c->Whens.emplace_back(CompileExpr(w.When.get()), CompileExpr(w.Then.get()));
        }
        if (n->Else) {
            c->Else = CompileExpr(n->Else.get());
        }
        return c;
    }
    case TNodeKind::nkRow: {
        const auto *r = e->As<TRowExpr>();
        if (r->Items.size() == 1) {
            return CompileExpr(r->Items[0].get());
        }
        break;
    }
    default:
        if (TCExprPtr c = CompileSqlForm(e)) {
            return c;
        }
        break;
    }
    Fail(e->Offset, 999, QStringLiteral("implementation restriction (may be temporary) this expression needs SQL"));
}

std::unique_ptr<TCCall> TPlCompiler::CompileUserCall(const TPlSymbol &sym, int up,
                                                     const std::vector<TFunctionArg> *args, int offset,
                                                     bool asStatement)
{
    const size_t argCount = args ? args->size() : 0;
    TCSubprogram *chosen = nullptr;
    for (TCSubprogram *sub : sym.Overloads) {
        if (sub->IsFunction == asStatement) {
            continue;
        }
        if (argCount > sub->Params.size()) {
            continue;
        }
        chosen = sub;
        break;
    }
    if (!chosen) {
        const QString name = sym.Overloads.empty() ? QString() : sym.Overloads.front()->Name;
        if (!sym.Overloads.empty() && sym.Overloads.front()->IsFunction != !asStatement) {
            Fail(offset, asStatement ? 221 : 222,
                 asStatement ? QStringLiteral("'%1' is not a procedure or is undefined").arg(name)
                             : QStringLiteral("no function with name '%1' exists in this scope").arg(name));
        }
        Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(name));
    }
    auto call = std::make_unique<TCCall>();
    call->Sub = chosen;
    // the callee's static parent is the frame of the level that declared it
    call->Up = up;
    call->Args.resize(chosen->Params.size());
    std::vector<const TExprNode *> given(chosen->Params.size(), nullptr);
    bool named = false;
    for (size_t i = 0; i < argCount; ++i) {
        const TFunctionArg &a = (*args)[i];
        size_t index = i;
        if (!a.Name.IsEmpty()) {
            named = true;
            index = chosen->Params.size();
            for (size_t p = 0; p < chosen->Params.size(); ++p) {
                if (chosen->Params[p].Name == a.Name.Name) {
                    index = p;
                }
            }
            if (index == chosen->Params.size()) {
                Fail(a.Name.Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(chosen->Name));
            }
        } else if (named) {
            Fail(offset, 312, QStringLiteral("a positional parameter association may not follow a named association"));
        }
        given[index] = a.Value.get();
    }
    for (size_t p = 0; p < chosen->Params.size(); ++p) {
        auto &param = chosen->Params[p];
        if (!given[p]) {
            if (!param.DefaultAst && param.Mode != TPlParamMode::pmOut) {
                Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(chosen->Name));
            }
            continue;
        }
        if (param.Mode != TPlParamMode::pmIn) {
            call->Outs.push_back({int(p), CompileTarget(given[p])});
        }
        if (param.Mode != TPlParamMode::pmOut) {
            call->Args[p] = CompileExpr(given[p]);
        }
    }
    return call;
}

TPlsqlResolver &TPlCompiler::Names()
{
    return Resolver ? *Resolver : PlsqlBuiltinResolver();
}

int PlClassOfType(const TPlVarType &t)
{
    switch (t.Kind) {
    case TPlTypeKind::tkInt:
    case TPlTypeKind::tkNumber: return 1;
    case TPlTypeKind::tkString: return 2;
    case TPlTypeKind::tkBool: return 3;
    case TPlTypeKind::tkDate: return 4;
    case TPlTypeKind::tkAny:
    case TPlTypeKind::tkComposite: break;
    }
    return 0;
}

// What an argument is, as far as the compiler can tell, to choose between overloads.
int TPlCompiler::ClassOf(const TExprNode *e)
{
    if (const auto *l = e->As<TLiteralExpr>()) {
        switch (l->LitKind) {
        case TLiteralKind::lkString:
        case TLiteralKind::lkNString: return 2;
        case TLiteralKind::lkNumber: return 1;
        case TLiteralKind::lkDate:
        case TLiteralKind::lkTimestamp: return 4;
        default: return 0;
        }
    }
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 1 && r->Pseudo == TPseudoColumn::pcNone) {
        const QString &n = r->Parts[0].Name;
        if (n == QLatin1String("TRUE") || n == QLatin1String("FALSE")) {
            return 3;
        }
        int up = 0;
        if (const TPlSymbol *s = Find(n, &up); s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            return PlClassOfType(s->Type);
        }
        return 0;
    }
    if (const auto *b = e->As<TBinaryExpr>()) {
        switch (b->Op) {
        case TBinaryOp::boConcat: return 2;
        case TBinaryOp::boAdd:
        case TBinaryOp::boSub: {
            // date + n, date - n are dates; date - date is a number
            const int l = ClassOf(b->Left.get());
            const int r = ClassOf(b->Right.get());
            if (l == 4 && r == 4) {
                return b->Op == TBinaryOp::boSub ? 1 : 4;
            }
            return l == 4 || r == 4 ? 4 : 1;
        }
        case TBinaryOp::boMul:
        case TBinaryOp::boDiv: return 1;
        case TBinaryOp::boEq:
        case TBinaryOp::boNe:
        case TBinaryOp::boLt:
        case TBinaryOp::boLe:
        case TBinaryOp::boGt:
        case TBinaryOp::boGe:
        case TBinaryOp::boAnd:
        case TBinaryOp::boOr: return 3;
        default: return 0;
        }
    }
    if (e->As<TIsNullExpr>() || e->As<TBetweenExpr>() || e->As<TInExpr>()) {
        return 3;
    }
    // SQL built-ins and the other forms whose type the compiler knows
    TOraType type;
    if (StaticSqlType(e, type)) {
        return type.IsNumeric() ? 1 : type.IsCharacter() ? 2 : type.Code == TOraTypeCode::otBoolean ? 3 : type.IsDatetime() ? 4 : 0;
    }
    return 0;
}

bool TPlCompiler::ResolveOutTarget(const TExprNode *e, TPlOutTarget &target)
{
    if (const auto *b = e->As<TBindExpr>(); b && b->Fields.empty()) {
        target.BindName = b->Name;
        return true;
    }
    const auto *ref = e->As<TColumnRefExpr>();
    int up = 0;
    const TPlSymbol *s = ref && ref->Parts.size() == 1 ? Find(ref->Parts[0].Name, &up) : nullptr;
    if (!s || s->Kind != TPlSymbol::syVar) {
        return false;
    }
    target.Up = up;
    target.Slot = s->Slot;
    target.Type = s->Type;
    return true;
}

TCExprPtr TPlCompiler::CompileExternal(const std::vector<TPlExternalSubPtr> &subs, const std::vector<TFunctionArg> *args,
                                       int offset, bool asStatement)
{
    const size_t argc = args ? args->size() : 0;
    std::vector<int> argClass(argc);
    for (size_t i = 0; i < argc; ++i) {
        argClass[i] = ClassOf((*args)[i].Value.get());
    }
    TPlExternalSubPtr chosen;
    std::vector<int> mapping;
    bool wrongKind = false;
    // LOB routines (CLOB and BLOB overloads alike): the overload for the LOB types of the variables
    // passed is tried first
    std::vector<TPlExternalSubPtr> lobOrdered;
    if (subs.size() > 1 && !subs.front()->LobParams.empty()) {
        std::vector<int> argLob(argc, 0);
        for (size_t i = 0; i < argc; ++i) {
            const auto *ref = (*args)[i].Value->As<TColumnRefExpr>();
            int up = 0;
            const TPlSymbol *sym = ref && ref->Parts.size() == 1 ? Find(ref->Parts[0].Name, &up) : nullptr;
            if (sym && (sym->Kind == TPlSymbol::syVar || sym->Kind == TPlSymbol::syConst) && (*args)[i].Name.IsEmpty()) {
                argLob[i] = sym->Type.Lob;
            }
        }
        std::vector<std::pair<int, TPlExternalSubPtr>> scored;
        for (const TPlExternalSubPtr &sub : subs) {
            int score = 0;
            for (size_t i = 0; i < argc && i < sub->LobParams.size(); ++i) {
                if (sub->LobParams[i] && argLob[i]) {
                    score += sub->LobParams[i] == argLob[i] ? 1 : -1;
                }
            }
            scored.emplace_back(score, sub);
        }
        std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (auto &s : scored) {
            lobOrdered.push_back(std::move(s.second));
        }
    }
    const std::vector<TPlExternalSubPtr> &candidates = lobOrdered.empty() ? subs : lobOrdered;
    // Overloads whose parameter types match the arguments first; then, as Oracle converts
    // implicitly (a NUMBER to a VARCHAR2 parameter), the first whose names and number fit.
    const auto converts = [](int from, int to) {
        // NUMBER and DATE to and from character types; BOOLEAN to nothing
        return (from == 2 && (to == 1 || to == 4)) || ((from == 1 || from == 4) && to == 2);
    };
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        for (const TPlExternalSubPtr &sub : candidates) {
            if (sub->IsFunction == asStatement) {
                wrongKind = true;
                continue;
            }
            std::vector<int> map(sub->Params.size(), -1);
            bool ok = true;
            bool named = false;
            for (size_t i = 0; i < argc && ok; ++i) {
                const TFunctionArg &a = (*args)[i];
                size_t index = i;
                if (!a.Name.IsEmpty()) {
                    named = true;
                    index = sub->Params.size();
                    for (size_t p = 0; p < sub->Params.size(); ++p) {
                        if (sub->Params[p].Name == a.Name.Name) {
                            index = p;
                        }
                    }
                } else if (named) {
                    Fail(a.Value->Offset, 312, QStringLiteral("a positional parameter association may not follow a named association"));
                }
                if (index >= sub->Params.size() || map[index] >= 0) {
                    ok = false;
                    break;
                }
                const int pc = sub->Params[index].TypeClass;
                if (pc != 0 && argClass[i] != 0 && pc != argClass[i] && sub->Params[index].Mode == TPlParamMode::pmIn &&
                    (pass == 0 || !converts(argClass[i], pc))) {
                    ok = false;
                }
                // a SYS_REFCURSOR parameter takes no scalar (overloads on a cursor or a number)
                if (sub->Params[index].RefCursor && argClass[i] != 0) {
                    ok = false;
                }
                map[index] = int(i);
            }
            for (size_t p = 0; p < sub->Params.size() && ok; ++p) {
                if (map[p] < 0 && !sub->Params[p].HasDefault) {
                    ok = false;
                }
            }
            if (ok) {
                chosen = sub;
                mapping = std::move(map);
                break;
            }
        }
    }
    if (subs.front()->Invalid) {
        Fail(offset, 905, QStringLiteral("object %1 is invalid").arg(subs.front()->Name));
    }
    if (!chosen) {
        const QString name = subs.front()->Name.section(QLatin1Char('.'), -1);
        if (wrongKind && subs.size() == 1) {
            Fail(offset, asStatement ? 221 : 222,
                 asStatement ? QStringLiteral("'%1' is not a procedure or is undefined").arg(name)
                             : QStringLiteral("no function with name '%1' exists in this scope").arg(name));
        }
        Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(name));
    }
    auto c = std::make_unique<TCExternalCall>();
    c->Sub = chosen;
    c->Args.resize(chosen->Params.size());
    c->Given.assign(chosen->Params.size(), false);
    for (size_t p = 0; p < chosen->Params.size(); ++p) {
        if (mapping[p] < 0) {
            continue;
        }
        c->Given[p] = true;
        const TExprNode *e = (*args)[size_t(mapping[p])].Value.get();
        const TPlExternalParam &param = chosen->Params[p];
        if (param.Mode != TPlParamMode::pmIn) {
            TPlOutTarget t;
            t.Param = int(p);
            if (!ResolveOutTarget(e, t)) {
                // a record field or collection element (PLS-00363 for anything else)
                t.Path = CompileTarget(e);
            }
            c->Outs.push_back(std::move(t));
        }
        if (param.Mode != TPlParamMode::pmOut) {
            const int lob = p < chosen->LobParams.size() ? chosen->LobParams[p] : 0;
            c->Args[p] = lob ? CompileLobArg(e, lob - 1) : CompileExpr(e);
        }
    }
    return c;
}

TCExprPtr TPlCompiler::CompileCall(const TFunctionCallExpr *call, const std::vector<TIdent> &name, bool asStatement,
                                   int offset)
{
    if (call && call->Object) {
        Fail(offset, 999, QStringLiteral("implementation restriction (may be temporary) method calls"));
    }
    // PKG.MEMBER and OWNER.PKG.MEMBER inside package PKG itself: its own declarations
    if (name.size() == 2 || name.size() == 3) {
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        if (const TPlSymbol *s = FindOwnMember(parts)) {
            const int up = int(Levels.size()) - 1;
            if (s->Kind == TPlSymbol::sySubprogram) {
                return CompileUserCall(*s, up, call ? &call->Args : nullptr, offset, asStatement);
            }
            if ((s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst) && !call && !asStatement) {
                auto v = std::make_unique<TCVar>();
                v->Up = up;
                v->Slot = s->Slot;
                return v;
            }
        }
    }
    if (name.size() == 1) {
        int up = 0;
        if (const TPlSymbol *s = Find(name[0].Name, &up); s && s->Kind == TPlSymbol::sySubprogram) {
            return CompileUserCall(*s, up, call ? &call->Args : nullptr, offset, asStatement);
        }
    }
    {
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        if (!call && !asStatement && name.size() >= 2) {
            if (TPlExternalVarPtr v = Names().FindVariable(parts); v && !v->IsException) {
                auto c = std::make_unique<TCExternalVarGet>();
                c->Var = std::move(v);
                return c;
            }
            // a field of a package's record or object: PKG.V.F, SCHEMA.PKG.V.F.G
            for (qsizetype n = parts.size() - 1; n >= 2; --n) {
                if (TPlExternalVarPtr v = Names().FindVariable(parts.mid(0, n)); v && !v->IsException) {
                    auto c = std::make_unique<TCExternalVarGet>();
                    c->Var = std::move(v);
                    return PlFieldsOf(std::move(c), parts.mid(n));
                }
            }
        }
        const bool sqlOnly = call && (call->Star || call->Distinct || call->Over || call->HasWithinGroup);
        const bool standardName = name.size() >= 2 && name.size() <= 3 && name[name.size() - 2].Name == QLatin1String("STANDARD") &&
                                  (name.size() == 2 || name[0].Name == QLatin1String("SYS"));
        if (!sqlOnly && !standardName) {
            const std::vector<TPlExternalSubPtr> subs = Names().FindSubprograms(parts);
            if (!subs.empty()) {
                return CompileExternal(subs, call ? &call->Args : nullptr, offset, asStatement);
            }
        }
    }
    if (asStatement) {
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        Fail(offset, 201, QStringLiteral("identifier '%1' must be declared").arg(parts.join(QLatin1Char('.'))));
    }
    // STANDARD.F and SYS.STANDARD.F name the built-in F.
    const size_t nameParts = name.size();
    const bool standard = nameParts >= 2 && nameParts <= 3 && name[nameParts - 2].Name == QLatin1String("STANDARD") &&
                          (nameParts == 2 || name[0].Name == QLatin1String("SYS"));
    const QString fn = standard || nameParts == 1 ? name.back().Name : QString();
    if (!call && !fn.isEmpty()) {
        // the binary floating-point constants of STANDARD
        static const std::map<QString, double> binary = {
            {QStringLiteral("BINARY_DOUBLE_NAN"), std::numeric_limits<double>::quiet_NaN()},
            {QStringLiteral("BINARY_DOUBLE_INFINITY"), std::numeric_limits<double>::infinity()},
            {QStringLiteral("BINARY_DOUBLE_MAX_NORMAL"), std::numeric_limits<double>::max()},
            {QStringLiteral("BINARY_DOUBLE_MIN_NORMAL"), std::numeric_limits<double>::min()},
            {QStringLiteral("BINARY_DOUBLE_MAX_SUBNORMAL"), std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min()},
            {QStringLiteral("BINARY_DOUBLE_MIN_SUBNORMAL"), std::numeric_limits<double>::denorm_min()},
            {QStringLiteral("BINARY_FLOAT_NAN"), double(std::numeric_limits<float>::quiet_NaN())},
            {QStringLiteral("BINARY_FLOAT_INFINITY"), double(std::numeric_limits<float>::infinity())},
            {QStringLiteral("BINARY_FLOAT_MAX_NORMAL"), double(std::numeric_limits<float>::max())},
            {QStringLiteral("BINARY_FLOAT_MIN_NORMAL"), double(std::numeric_limits<float>::min())},
            {QStringLiteral("BINARY_FLOAT_MAX_SUBNORMAL"), double(std::numeric_limits<float>::min() - std::numeric_limits<float>::denorm_min())},
            {QStringLiteral("BINARY_FLOAT_MIN_SUBNORMAL"), double(std::numeric_limits<float>::denorm_min())}};
        if (auto it = binary.find(fn); it != binary.end()) {
            auto lit = std::make_unique<TCLiteral>();
            lit->Value = TPlValue::Double(it->second);
            return lit;
        }
    }
    if (!call && !fn.isEmpty() && IsNiladicFunction(fn)) {
        return CompileSqlBuiltin(fn, {}, offset);
    }
    if (!call || fn.isEmpty()) {
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        Fail(offset, 201, QStringLiteral("identifier '%1' must be declared").arg(parts.join(QLatin1Char('.'))));
    }
    if (call->Star || call->Distinct || call->Over || call->HasWithinGroup) {
        Fail(offset, 204, QStringLiteral("function or pseudo-column '%1' may be used inside a SQL statement only").arg(fn));
    }
    if (TCExprPtr lob = CompileLobFunction(fn, call)) {
        return lob;
    }
    if ((fn == QLatin1String("NVL") && call->Args.size() == 2) || (fn == QLatin1String("COALESCE") && !call->Args.empty())) {
        auto c = std::make_unique<TCCoalesce>();
        for (const TFunctionArg &a : call->Args) {
            c->Args.push_back(CompileExpr(a.Value.get()));
        }
        return c;
    }
    std::vector<const TExprNode *> args;
    for (const TFunctionArg &a : call->Args) {
        if (!a.Name.IsEmpty()) {
            Fail(a.Name.Offset, 999,
                 QStringLiteral("implementation restriction (may be temporary) named arguments of SQL functions"));
        }
        args.push_back(a.Value.get());
    }
    return CompileSqlBuiltin(fn, std::move(args), offset);
}

void TPlCompiler::CompileSubprogramBody(TCSubprogram &sub, const TPlSubprogram &ast)
{
    Levels.emplace_back();
    Levels.back().Scopes.emplace_back();
    Levels.back().Scopes.back().Qualifiers << ast.Name.Name;
    for (size_t i = 0; i < ast.Params.size(); ++i) {
        TPlSymbol &s = Declare(ast.Params[i].Name);
        s.Kind = ast.Params[i].Mode == TPlParamMode::pmIn ? TPlSymbol::syConst : TPlSymbol::syVar;
        s.Slot = NewSlot(ast.Params[i].Name.Name);
        s.Type = sub.Params[i].Type;
    }
    NextBlockQualifiers = QStringList{ast.Name.Name};
    const int outerPipe = PipeSlot;
    const TPlVarType outerPipeType = PipeType;
    PipeSlot = -1;
    if (ast.Pipelined && sub.IsFunction) {
        const TPlTypeInfo *info = PlCompositeInfo(sub.ReturnType);
        if (!info || (info->Kind != TPlTypeInfo::ckNested && info->Kind != TPlTypeInfo::ckVarray)) {
            Fail(ast.Offset, 630, QStringLiteral("pipelined functions must have a supported collection return type"));
        }
        PipeSlot = NewSlot();
        PipeType = sub.ReturnType;
        sub.PipeSlot = PipeSlot;
    }
    struct TRestore {
        TPlCompiler &C;
        int Slot;
        TPlVarType Type;
        ~TRestore()
        {
            C.PipeSlot = Slot;
            C.PipeType = Type;
        }
    } restore{*this, outerPipe, outerPipeType};
    sub.Body = CompileBlock(*ast.Block, true);
    sub.SlotCount = Levels.back().SlotCount;
    sub.Symbols = Levels.back().Symbols;
    Levels.pop_back();
}

void TPlCompiler::CompileMethodBody(TCSubprogram &sub, const TPlSubprogram &ast, const TPlTypeInfoPtr &self, bool isStatic)
{
    Levels.emplace_back();
    Levels.back().Scopes.emplace_back();
    const TPlTypeInfoPtr savedType = SelfType;
    const int savedLevel = SelfLevel;
    size_t first = 0;
    if (!isStatic) {
        TIdent selfName;
        selfName.Name = QStringLiteral("SELF");
        TPlSymbol &s = Declare(selfName);
        s.Kind = sub.Params[0].Mode == TPlParamMode::pmIn ? TPlSymbol::syConst : TPlSymbol::syVar;
        s.Slot = NewSlot(selfName.Name);
        s.Type = sub.Params[0].Type;
        first = 1;
        SelfType = self;
        SelfLevel = int(Levels.size()) - 1;
    } else {
        SelfType = nullptr;
        SelfLevel = -1;
    }
    for (size_t i = 0; i < ast.Params.size(); ++i) {
        TPlSymbol &s = Declare(ast.Params[i].Name);
        s.Kind = ast.Params[i].Mode == TPlParamMode::pmIn ? TPlSymbol::syConst : TPlSymbol::syVar;
        s.Slot = NewSlot(ast.Params[i].Name.Name);
        s.Type = sub.Params[first + i].Type;
    }
    Levels.back().Scopes.back().Qualifiers << ast.Name.Name;
    NextBlockQualifiers = QStringList{ast.Name.Name};
    try {
        sub.Body = CompileBlock(*ast.Block, true);
    } catch (...) {
        SelfType = savedType;
        SelfLevel = savedLevel;
        Levels.pop_back();
        throw;
    }
    SelfType = savedType;
    SelfLevel = savedLevel;
    sub.SlotCount = Levels.back().SlotCount;
    sub.Symbols = Levels.back().Symbols;
    Levels.pop_back();
}

void TPlCompiler::CompileDecls(const TPlDeclList &decls, TCBlock &block)
{
    for (const TPlDecl &d : decls) {
        switch (d.Kind) {
        case TPlDeclKind::dkVariable:
        case TPlDeclKind::dkConstant: {
            TPlVarType type = TypeOf(d.Type);
            type.NotNull = d.NotNull || type.NotNull;
            TCExprPtr init = d.Default ? CompileExpr(d.Default.get()) : nullptr;
            if (type.NotNull && !init) {
                Fail(d.Name.Offset, 218, QStringLiteral("a variable declared NOT NULL must have an initialization assignment"));
            }
            TPlSymbol &s = Declare(d.Name);
            s.Kind = d.Kind == TPlDeclKind::dkConstant ? TPlSymbol::syConst : TPlSymbol::syVar;
            s.Slot = NewSlot(d.Name.Name);
            s.Type = type;
            block.ClearSlots.push_back(s.Slot);
            if (type.Kind == TPlTypeKind::tkComposite) {
                DeclareComposite(s.Slot, type, block);
            }
            if (init) {
                block.Inits.push_back({s.Slot, type, std::move(init), LineOf(d.Offset)});
            }
            break;
        }
        case TPlDeclKind::dkException: {
            TPlSymbol &s = Declare(d.Name);
            s.Kind = TPlSymbol::syException;
            s.ExcId = !PackagePrefix.isEmpty() && Levels.size() == 1 ? PlPackageExceptionId(PackagePrefix + d.Name.Name)
                                                                     : PlNewExceptionId();
            s.ExcCode = 1;
            break;
        }
        case TPlDeclKind::dkPragma: {
            if (d.Name.Name == QLatin1String("AUTONOMOUS_TRANSACTION")) {
                block.Autonomous = true;
            }
            if (d.Name.Name == QLatin1String("EXCEPTION_INIT")) {
                if (d.PragmaArgs.size() != 2) {
                    Fail(d.Offset, 114, QStringLiteral("PRAGMA EXCEPTION_INIT requires two arguments"));
                }
                const auto *ref = d.PragmaArgs[0]->As<TColumnRefExpr>();
                int up = 0;
                TPlSymbol *s = ref && ref->Parts.size() == 1
                                   ? const_cast<TPlSymbol *>(Find(ref->Parts[0].Name, &up))
                                   : nullptr;
                if (!s || s->Kind != TPlSymbol::syException) {
                    Fail(d.PragmaArgs[0]->Offset, 109, QStringLiteral("unknown exception name '%1' in PRAGMA EXCEPTION_INIT")
                                                           .arg(FText.mid(d.PragmaArgs[0]->Offset, d.PragmaArgs[0]->Length).toUpper()));
                }
                TCExprPtr code = CompileExpr(d.PragmaArgs[1].get());
                TPlExec dummy;
                const auto *lit = dynamic_cast<TCLiteral *>(code.get());
                const auto *neg = dynamic_cast<TCUnary *>(code.get());
                qint64 value = 0;
                if (lit && lit->Value.Kind == TPlValue::vkInt) {
                    value = lit->Value.I;
                } else if (neg && dynamic_cast<TCLiteral *>(neg->E.get())) {
                    value = -static_cast<TCLiteral *>(neg->E.get())->Value.I;
                } else {
                    Fail(d.PragmaArgs[1]->Offset, 702, QStringLiteral("second argument to PRAGMA EXCEPTION_INIT must be a numeric literal"));
                }
                s->ExcCode = value == 100 ? 1403 : int(-value);
            }
            break;
        }
        case TPlDeclKind::dkSubprogram: {
            const TPlSubprogram &ast = *d.Subprogram;
            TPlSymbol &s = Declare(d.Name);
            s.Kind = TPlSymbol::sySubprogram;
            TCSubprogram *sub = nullptr;
            for (TCSubprogram *o : s.Overloads) {  // the definition of a forward declaration
                bool same = ast.Block && !sub && !o->Defined && o->Params.size() == ast.Params.size() &&
                            o->IsFunction == ast.IsFunction;
                for (size_t i = 0; same && i < ast.Params.size(); ++i) {
                    same = o->Params[i].Name == ast.Params[i].Name.Name &&
                           PlClassOfType(o->Params[i].Type) == PlClassOfType(TypeOf(ast.Params[i].Type));
                }
                if (same) {
                    sub = o;
                }
            }
            if (!sub) {
                Subprograms.push_back(std::make_unique<TCSubprogram>());
                sub = Subprograms.back().get();
                s.Overloads.push_back(sub);
                sub->Name = ast.Name.Name;
                sub->IsFunction = ast.IsFunction;
                sub->Level = int(Levels.size());
                for (const TPlParam &p : ast.Params) {
                    TCSubprogram::TParam cp;
                    cp.Name = p.Name.Name;
                    cp.Mode = p.Mode;
                    cp.Type = TypeOf(p.Type);
                    cp.DefaultAst = p.Default.get();
                    if (p.Default) {
                        cp.Default = CompileExpr(p.Default.get());
                    }
                    sub->Params.push_back(std::move(cp));
                }
                if (ast.ReturnType) {
                    sub->ReturnType = TypeOf(*ast.ReturnType);
                }
            }
            if (ast.Block) {
                sub->Defined = true;
                CompileSubprogramBody(*sub, ast);
            }
            break;
        }
        case TPlDeclKind::dkCursor: CompileCursorDecl(d, block); break;
        case TPlDeclKind::dkType: CompileTypeDecl(d); break;
        }
    }
}

// The statement's text with SELECT's INTO clause cut out and every name that is a PL/SQL variable
// turned into a bind (columns are not known here, so a variable named like a column wins).
void TPlCompiler::CheckTables(const TPlSqlStmt &s)
{
    if (Resolver) {
        // Every table the statement names must exist when stored code is compiled.
        int missing = -1;
        VisitTree(s.Statement.get(), [&](const TNode *n) {
            const auto *t = n->As<TTableNameRef>();
            if (!t || missing >= 0 || !t->Name.DbLink.isEmpty()) {
                return;
            }
            QStringList parts;
            if (!t->Name.Schema.IsEmpty()) {
                parts << t->Name.Schema.Name;
            }
            parts << t->Name.Name.Name;
            if (!Resolver->UseTable(parts)) {
                missing = t->Name.Offset;
            }
        });
        if (missing >= 0) {
            throw ECompile{missing, 942, QStringLiteral("table or view does not exist"), QStringLiteral("ORA")};
        }
    }
}

QSet<QString> TPlCompiler::ColumnsInScope(const TNode *statement)
{
    QSet<QString> columns;
    if (!statement) {
        return columns;
    }
    const TNode *insertTarget = nullptr;
    if (const auto *ins = statement->As<TInsertStmt>()) {
        insertTarget = ins->Table.get();
    }
    VisitTree(statement, [&](const TNode *n) {
        const auto *t = n->As<TTableNameRef>();
        if (!t || n == insertTarget || !t->Name.DbLink.isEmpty()) {
            return;
        }
        QStringList parts;
        if (!t->Name.Schema.IsEmpty()) {
            parts << t->Name.Schema.Name;
        }
        parts << t->Name.Name.Name;
        const QString key = parts.join(QLatin1Char('.'));
        auto it = FColumnCache.find(key);
        if (it == FColumnCache.end()) {
            it = FColumnCache.emplace(key, Names().TableColumns(parts)).first;
        }
        for (const QString &c : it->second) {
            columns.insert(c);
        }
    });
    return columns;
}

QSet<QString> TPlCompiler::TableNamesInScope(const TNode *statement)
{
    QSet<QString> names;
    if (!statement) {
        return names;
    }
    VisitTree(statement, [&](const TNode *n) {
        if (const auto *t = n->As<TTableNameRef>()) {
            names.insert(t->Name.Name.Name);
            if (!t->Alias.IsEmpty()) {
                names.insert(t->Alias.Name);
            }
        } else if (const auto *d = n->As<TDerivedTableRef>(); d && !d->Alias.IsEmpty()) {
            names.insert(d->Alias.Name);
        }
    });
    return names;
}

TCStmtPtr TPlCompiler::CompileSql(const TPlSqlStmt &s, int offset)
{
    auto c = std::make_unique<TCSql>();
    int cutFrom = -1;
    int cutTo = -1;
    if (const auto *sel = s.Statement->As<TSelectStmt>()) {
        const auto *block = sel->Query ? sel->Query->As<TSelectNode>() : nullptr;
        if (block && !block->Into.empty()) {
            if (block->IntoBulkCollect) {
                Fail(offset, 999, QStringLiteral("implementation restriction (may be temporary) BULK COLLECT"));
            }
            for (const auto &target : block->Into) {
                const auto *ref = target->As<TColumnRefExpr>();
                int up = 0;
                const TPlSymbol *sym = ref && ref->Parts.size() == 1 ? Find(ref->Parts[0].Name, &up) : nullptr;
                if (!sym || sym->Kind != TPlSymbol::syVar) {
                    Fail(target->Offset, ref && ref->Parts.size() == 1 ? 201 : 999,
                         ref && ref->Parts.size() == 1
                             ? QStringLiteral("identifier '%1' must be declared").arg(ref->Parts[0].Name)
                             : QStringLiteral("implementation restriction (may be temporary) INTO a composite"));
                }
                c->Into.push_back({up, sym->Slot, sym->Type});
            }
            cutTo = block->Into.back()->End() - offset;
            cutFrom = block->Into.front()->Offset - offset;
        }
    }
    const TLexResult lex = LexSql(s.Text);
    QString sql;
    int copied = 0;
    int bindNo = 0;
    QSet<QString> columns;
    bool columnsRead = false;
    const std::pair<int, int> insertColumns = InsertColumnSpan(s.Statement.get(), offset);
    for (size_t i = 0; i < lex.Tokens.size(); ++i) {
        const TToken &t = lex.Tokens[i];
        if (t.Kind == TTokenKind::tkEnd) {
            break;
        }
        if (t.Offset >= insertColumns.first && t.Offset < insertColumns.second) {
            continue;
        }
        if (cutFrom >= 0 && t.Offset < cutFrom && (t.IsWord("INTO") || t.IsWord("BULK") || t.IsWord("COLLECT")) &&
            lex.Tokens[i + 1].Offset >= cutFrom - 0 && t.IsWord("INTO")) {
            sql += s.Text.mid(copied, t.Offset - copied);
            copied = cutTo;
            continue;
        }
        if (t.Offset < copied) {
            continue;
        }
        if (t.Kind != TTokenKind::tkIdentifier && t.Kind != TTokenKind::tkQuotedIdentifier) {
            continue;
        }
        const bool afterDot = i > 0 && lex.Tokens[i - 1].IsOp(".");
        const bool beforeDotOrParen = lex.Tokens[i + 1].IsOp(".") || lex.Tokens[i + 1].IsOp("(");
        if (afterDot || beforeDotOrParen) {
            continue;
        }
        int up = 0;
        const TPlSymbol *sym = Find(t.Text, &up);
        if (!sym || (sym->Kind != TPlSymbol::syVar && sym->Kind != TPlSymbol::syConst)) {
            continue;
        }
        if (!columnsRead) {
            columns = ColumnsInScope(s.Statement.get());
            columnsRead = true;
        }
        if (columns.contains(t.Text)) {
            continue; // a column of the statement's tables
        }
        const QString bind = QStringLiteral("PLV%1").arg(++bindNo);
        auto var = std::make_unique<TCVar>();
        var->Up = up;
        var->Slot = sym->Slot;
        c->Ins.emplace_back(bind, std::move(var));
        sql += s.Text.mid(copied, t.Offset - copied) + QLatin1Char(':') + bind;
        copied = t.End();
    }
    sql += s.Text.mid(copied);
    c->Sql = sql;
    return c;
}

void TPlCompiler::DeclareComposite(int slot, const TPlVarType &type, TCBlock &block)
{
    block.Composites.emplace_back(slot, type);
}

std::unique_ptr<TCBlock> TPlCompiler::CompileBlock(const TPlBlock &b, bool ownScope)
{
    auto block = std::make_unique<TCBlock>();
    block->Line = b.Line;
    ExecLines.push_back(b.Line);
    QStringList qualifiers = std::move(NextBlockQualifiers);
    NextBlockQualifiers.clear();
    if (ownScope) {
        Levels.back().Scopes.emplace_back();
        if (!b.Label.IsEmpty() && !qualifiers.contains(b.Label.Name)) {
            qualifiers << b.Label.Name;
        }
        Levels.back().Scopes.back().Qualifiers = qualifiers;
    }
    CompileDecls(b.Decls, *block);
    block->Body = CompileList(b.Body);
    for (const TPlHandler &h : b.Handlers) {
        TCHandler ch;
        for (const TIdent &name : h.Exceptions) {
            if (name.Name == QLatin1String("OTHERS")) {
                ch.Others = true;
                continue;
            }
            int up = 0;
            const TPlSymbol *s = Find(name.Name, &up);
            if (s && s->Kind == TPlSymbol::syException) {
                ch.Matches.emplace_back(s->ExcCode, s->ExcCode == 1 ? s->ExcId : 0);
                continue;
            }
            if (name.Name.contains(QLatin1Char('.'))) {
                std::vector<TIdent> parts;
                for (const QString &p : name.Name.split(QLatin1Char('.'))) {
                    parts.push_back(TIdent{p, false, name.Offset, name.Length});
                }
                if (TPlExternalVarPtr v = PlExternalException(parts)) {
                    ch.Matches.emplace_back(v->ExcCode, v->ExcCode == 1 ? v->ExcId : 0);
                    continue;
                }
            }
            bool found = false;
            for (const TPlPredefined &p : PlPredefinedExceptions) {
                if (name.Name == QLatin1String(p.Name)) {
                    ch.Matches.emplace_back(p.Code, 0);
                    found = true;
                }
            }
            if (!found) {
                Fail(name.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(name.Name));
            }
        }
        ch.Body = CompileList(h.Body);
        block->Handlers.push_back(std::move(ch));
    }
    if (ownScope) {
        Levels.back().Scopes.pop_back();
    }
    return block;
}

TCStmtPtr TPlCompiler::CompileStmt(const TPlStmt &s)
{
    TCStmtPtr out;
    switch (s.Kind) {
    case TPlStmtKind::skNull: out = std::make_unique<TCNull>(); break;
    case TPlStmtKind::skGoto: {
        const TIdent &label = s.As<TPlGotoStmt>()->Label;
        for (auto it = GotoScopes.rbegin(); it != GotoScopes.rend(); ++it) {
            auto found = (*it)->Labels.find(label.Name);
            if (found != (*it)->Labels.end()) {
                auto g = std::make_unique<TCGoto>();
                g->Scope = *it;
                g->Index = found->second;
                out = std::move(g);
                break;
            }
        }
        if (!out) {
            if (AllLabels.contains(label.Name)) {
                Fail(s.Offset, 375,
                     QStringLiteral("illegal GOTO statement; this GOTO cannot transfer control to label '%1'").arg(label.Name));
            }
            Fail(label.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(label.Name));
        }
        break;
    }
    case TPlStmtKind::skAssign: {
        const auto &a = *s.As<TPlAssignStmt>();
        const auto *simpleBind = a.Target->As<TBindExpr>();
        const auto *simpleRef = a.Target->As<TColumnRefExpr>();
        int upQ = 0;
        size_t usedQ = 0;
        if (simpleRef && FindQualified(simpleRef->Parts, &upQ, &usedQ)) {
            // SUB.V, LBL.V, PKG.V (and their fields) in the unit that declares them
            out = CompileCompositeAssign(a);
            break;
        }
        if (int up0 = 0; simpleRef && simpleRef->Parts.size() >= 2 && !Find(simpleRef->Parts[0].Name, &up0)) {
            // a variable of a package: pkg.v := ..
            QStringList parts;
            for (const TIdent &i : simpleRef->Parts) {
                parts << i.Name;
            }
            if (TPlExternalVarPtr v = Names().FindVariable(parts); v && !v->IsException) {
                if (v->Constant) {
                    Fail(a.Target->Offset, 363, QStringLiteral("expression '%1' cannot be used as an assignment target")
                                                    .arg(parts.join(QLatin1Char('.'))));
                }
                auto e = std::make_unique<TCExternalVarSet>();
                e->Var = std::move(v);
                e->Value = CompileExpr(a.Value.get());
                out = std::move(e);
                break;
            }
        }
        int upSelf = 0;
        if ((!(simpleBind && simpleBind->Fields.empty() && !simpleBind->Index) &&
             !(simpleRef && simpleRef->Parts.size() == 1)) ||
            (simpleRef && SelfType && !Find(simpleRef->Parts[0].Name, &upSelf))) {
            // paths, and attributes of SELF named alone inside a method
            out = CompileCompositeAssign(a);
            break;
        }
        auto c = std::make_unique<TCAssign>();
        if (const auto *b = a.Target->As<TBindExpr>(); b && b->Fields.empty()) {
            c->BindName = b->Name;
        } else {
            const auto *ref = a.Target->As<TColumnRefExpr>();
            int up = 0;
            const TPlSymbol *sym = ref && ref->Parts.size() == 1 ? Find(ref->Parts[0].Name, &up) : nullptr;
            if (!sym) {
                if (ref && ref->Parts.size() == 1) {
                    Fail(a.Target->Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(ref->Parts[0].Name));
                }
                Fail(a.Target->Offset, 999, QStringLiteral("implementation restriction (may be temporary) assignment to a composite"));
            }
            if (sym->Kind != TPlSymbol::syVar) {
                Fail(a.Target->Offset, 363, QStringLiteral("expression '%1' cannot be used as an assignment target").arg(ref->Parts[0].Name));
            }
            c->Up = up;
            c->Slot = sym->Slot;
            c->Type = sym->Type;
        }
        c->Value = CompileExpr(a.Value.get());
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skIf: {
        const auto &i = *s.As<TPlIfStmt>();
        auto c = std::make_unique<TCIf>();
        for (const auto &b : i.Branches) {
            c->Branches.emplace_back(CompileExpr(b.Condition.get()), CompileList(b.Body));
        }
        c->Else = CompileList(i.Else);
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skCase: {
        const auto &i = *s.As<TPlCaseStmt>();
        auto c = std::make_unique<TCCaseStmt>();
        if (i.Selector) {
            c->Selector = CompileExpr(i.Selector.get());
        }
        for (const auto &b : i.Whens) {
            c->Whens.emplace_back(CompileExpr(b.Condition.get()), CompileList(b.Body));
        }
        c->HasElse = i.HasElse;
        c->Else = CompileList(i.Else);
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skLoop: {
        const auto &l = *s.As<TPlLoopStmt>();
        auto c = std::make_unique<TCLoop>();
        c->Kind = l.LoopKind;
        c->Reverse = l.Reverse;
        c->LabelId = NextLabelId++;
        Levels.back().Scopes.emplace_back();
        for (const TIdent &label : s.Labels) {
            Levels.back().Scopes.back().Labels[label.Name] = c->LabelId;
        }
        Levels.back().Scopes.back().Labels[QString()] = c->LabelId;
        if (l.LoopKind == TPlLoopKind::lkWhile) {
            c->Cond = CompileExpr(l.Condition.get());
        } else if (l.LoopKind == TPlLoopKind::lkForRange) {
            c->Lo = CompileExpr(l.Low.get());
            c->Hi = CompileExpr(l.High.get());
            TPlSymbol &idx = Declare(l.Index);
            idx.Kind = TPlSymbol::syConst;
            idx.Slot = NewSlot(l.Index.Name);
            idx.Type.Kind = TPlTypeKind::tkInt;
            c->IndexSlot = idx.Slot;
        } else if (l.LoopKind == TPlLoopKind::lkForCursor) {
            Levels.back().Scopes.pop_back();
            Levels.back().Scopes.emplace_back();
            for (const TIdent &label : s.Labels) {
                Levels.back().Scopes.back().Labels[label.Name] = c->LabelId;
            }
            Levels.back().Scopes.back().Labels[QString()] = c->LabelId;
            out = CompileCursorLoop(l, c->LabelId);
            Levels.back().Scopes.pop_back();
            break;
        }
        c->Body = CompileList(l.Body);
        Levels.back().Scopes.pop_back();
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skExit:
    case TPlStmtKind::skContinue: {
        const bool isExit = s.Kind == TPlStmtKind::skExit;
        const TIdent &label = isExit ? s.As<TPlExitStmt>()->Label : s.As<TPlContinueStmt>()->Label;
        const TExprPtr &when = isExit ? s.As<TPlExitStmt>()->When : s.As<TPlContinueStmt>()->When;
        auto c = std::make_unique<TCExit>();
        c->IsExit = isExit;
        const int innermost = FindLabel(QString());
        if (innermost < 0) {
            Fail(s.Offset, isExit ? 376 : 1,
                 isExit ? QStringLiteral("illegal EXIT/CONTINUE statement; it must appear inside a loop")
                        : QStringLiteral("illegal EXIT/CONTINUE statement; it must appear inside a loop"));
        }
        if (!label.IsEmpty()) {
            const int id = FindLabel(label.Name);
            if (id < 0) {
                Fail(label.Offset, 373, QStringLiteral("EXIT label '%1' must label a LOOP statement").arg(label.Name));
            }
            c->LabelId = id == innermost ? 0 : id;
        }
        if (when) {
            c->When = CompileExpr(when.get());
        }
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skReturn: {
        auto c = std::make_unique<TCReturn>();
        if (const auto &v = s.As<TPlReturnStmt>()->Value) {
            if (PipeSlot >= 0) {
                Fail(s.Offset, 633, QStringLiteral("RETURN statement in a pipelined function cannot contain an expression"));
            }
            c->Value = CompileExpr(v.get());
        } else if (PipeSlot >= 0) {
            // RETURN; of a pipelined function hands over the rows piped
            auto pipe = std::make_unique<TCPipeRows>();
            pipe->Slot = PipeSlot;
            pipe->Type = PipeType.Composite;
            c->Value = std::move(pipe);
        }
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skRaise: {
        const auto &r = *s.As<TPlRaiseStmt>();
        auto c = std::make_unique<TCRaise>();
        if (r.Name.empty()) {
            c->Reraise = true;
        } else {
            const QString &n = r.Name.back().Name;
            int up = 0;
            const TPlSymbol *sym = r.Name.size() == 1 ? Find(n, &up) : nullptr;
            if (sym && sym->Kind == TPlSymbol::syException) {
                c->Code = sym->ExcCode;
                c->ExcId = sym->ExcCode == 1 ? sym->ExcId : 0;
                c->Message = sym->ExcCode == 1 ? QStringLiteral("User-Defined Exception")
                                               : PlOraText(sym->ExcCode, PlDefaultMessage(sym->ExcCode));
            } else if (TPlExternalVarPtr v = r.Name.size() > 1 ? PlExternalException(r.Name) : nullptr) {
                c->Code = v->ExcCode;
                c->ExcId = v->ExcCode == 1 ? v->ExcId : 0;
                c->Message = v->ExcCode == 1 ? QStringLiteral("User-Defined Exception")
                                             : PlOraText(v->ExcCode, PlDefaultMessage(v->ExcCode));
            } else {
                bool found = false;
                for (const TPlPredefined &p : PlPredefinedExceptions) {
                    if (n == QLatin1String(p.Name)) {
                        c->Code = p.Code;
                        c->Message = PlOraText(p.Code, PlDefaultMessage(p.Code));
                        found = true;
                    }
                }
                if (!found) {
                    Fail(r.Name.front().Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(n));
                }
            }
        }
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skCall: {
        const TExprNode *e = s.As<TPlCallStmt>()->Call.get();
        const auto *f = e->As<TFunctionCallExpr>();
        const auto *ref = e->As<TColumnRefExpr>();
        std::vector<TIdent> name = f ? f->Name : ref->Parts;
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        const QString full = parts.join(QLatin1Char('.'));
        const size_t argc = f ? f->Args.size() : 0;
        if (TCStmtPtr method = CompileCollectionCall(e)) {
            out = std::move(method);
            break;
        }
        if (full == QLatin1String("RAISE_APPLICATION_ERROR") && argc >= 2) {
            auto c = std::make_unique<TCRaiseAppError>();
            c->Code = CompileExpr(f->Args[0].Value.get());
            c->Message = CompileExpr(f->Args[1].Value.get());
            out = std::move(c);
            break;
        }
        auto c = std::make_unique<TCCallStmt>();
        c->Call = CompileCall(f, name, true, e->Offset);
        out = std::move(c);
        break;
    }
    case TPlStmtKind::skBlock: {
        const auto &b = *s.As<TPlBlockStmt>();
        for (const TIdent &label : s.Labels) {
            NextBlockQualifiers << label.Name;
        }
        out = CompileBlock(*b.Block);
        break;
    }
    case TPlStmtKind::skSql: out = CompileSqlStatement(*s.As<TPlSqlStmt>()); break;
    case TPlStmtKind::skOpen: out = CompileOpen(*s.As<TPlOpenStmt>()); break;
    case TPlStmtKind::skOpenFor: out = CompileOpenFor(*s.As<TPlOpenForStmt>()); break;
    case TPlStmtKind::skFetch: out = CompileFetch(*s.As<TPlFetchStmt>()); break;
    case TPlStmtKind::skClose: out = CompileClose(*s.As<TPlCloseStmt>()); break;
    case TPlStmtKind::skExecImmediate: out = CompileExecImmediate(*s.As<TPlExecImmediateStmt>()); break;
    case TPlStmtKind::skForall: out = CompileForall(*s.As<TPlForallStmt>()); break;
    case TPlStmtKind::skPipeRow: {
        if (PipeSlot < 0) {
            Fail(s.Offset, 629, QStringLiteral("PIPE statement cannot be used in non-pipelined functions"));
        }
        auto c = std::make_unique<TCPipeRow>();
        c->Value = CompileExpr(s.As<TPlPipeRowStmt>()->Value.get());
        c->Slot = PipeSlot;
        c->Type = PipeType.Composite;
        out = std::move(c);
        break;
    }
    default:
        Fail(s.Offset, 999, QStringLiteral("implementation restriction (may be temporary) this statement"));
    }
    out->Line = s.Line;
    ExecLines.push_back(s.Line);
    return out;
}

// ---------------------------------------------------------------------------------------------

QVariant TPlValue::ToVariant() const
{
    switch (Kind) {
    case vkNull: return QVariant();
    case vkInt: return QVariant(qlonglong(I));
    case vkDouble:
    case vkDecimal: return PlNumberVariant(*this);
    case vkString: return QVariant(S);
    case vkBool: return QVariant(B);
    case vkDate: return QVariant(QDateTime::fromString(S.left(19), PlDateFormat));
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
    case QMetaType::Float: return PlNormalizeDouble(v.toDouble());
    case QMetaType::QDateTime: return Date(v.toDateTime().toString(PlDateFormat));
    // RAW values convert to their hexadecimal text, as Oracle converts RAW to VARCHAR2.
    case QMetaType::QByteArray: return Str(QString::fromLatin1(v.toByteArray().toHex().toUpper()));
    default: return Str(v.toString());
    }
}

class TPlsqlProgramImpl {
public:
    ~TPlsqlProgramImpl()
    {
        Block.reset();
        Subprograms.clear();
        if (Scratch) {
            sqlite3_close(Scratch);
        }
    }
    QString Text;
    std::unique_ptr<TCBlock> Block;
    std::vector<std::unique_ptr<TCSubprogram>> Subprograms;
    int SlotCount = 0;
    std::shared_ptr<TPlDebugSymbols> Symbols;
    sqlite3 *Scratch = nullptr;
    TSqlFunctionContext Functions;
};

TPlsqlProgram::TPlsqlProgram() : FImpl(std::make_unique<TPlsqlProgramImpl>()) {}
TPlsqlProgram::~TPlsqlProgram() = default;

std::unique_ptr<TPlsqlProgram> TPlsqlProgram::Compile(const QString &text, QString *error, TPlsqlResolver *resolver)
{
    TPlsqlCcContext context;
    if (resolver) {
        context.CcFlags = resolver->CcFlags();
        context.PackageConstant = [resolver](const QStringList &parts) { return resolver->PackageConstant(parts); };
    }
    TPlsqlParseResult parsed = ParsePlsql(text, &context);
    if (!parsed.Ok()) {
        if (error) {
            *error = parsed.Error->BlockMessage();
        }
        return nullptr;
    }
    if (parsed.Unit->Kind != TPlUnitKind::ukBlock) {
        if (error) {
            *error = QStringLiteral("ORA-06550: line 1, column 1:\nPLS-00999: implementation restriction (may be temporary) stored units need a session");
        }
        return nullptr;
    }
    std::unique_ptr<TPlsqlProgram> program(new TPlsqlProgram());
    program->FImpl->Text = text;
    TPlCompiler compiler(text);
    compiler.Resolver = resolver;
    try {
        compiler.Levels.emplace_back();
        compiler.Levels.back().Scopes.emplace_back();
        program->FImpl->Block = compiler.CompileBlock(*parsed.Unit->Block);
        program->FImpl->SlotCount = compiler.Levels.back().SlotCount;
        program->FImpl->Symbols = compiler.Levels.back().Symbols;
        program->FImpl->Subprograms = std::move(compiler.Subprograms);
    } catch (const ECompile &e) {
        if (error) {
            TPlsqlError pe;
            pe.Number = e.Number;
            pe.Text = e.Text;
            PlsqlLineColumn(text, e.Offset, pe.Line, pe.Column);
            *error = pe.BlockMessage() +
                     QStringLiteral("\nORA-06550: line %1, column %2:\nPL/SQL: Statement ignored").arg(pe.Line).arg(pe.Column);
        }
        return nullptr;
    }
    return program;
}

void TPlsqlProgram::Run(TPlsqlRunContext &context)
{
    TPlsqlProgramImpl &p = *FImpl;
    TPlExec x;
    x.Ctx = &context;
    if (context.Scratch) {
        x.Scratch = context.Scratch;
    } else {
        if (!p.Scratch) {
            sqlite3_open_v2(":memory:", &p.Scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (context.Functions) {
                p.Functions = *context.Functions;
            }
            RegisterOraFunctions(p.Scratch, &p.Functions);
        }
        x.Scratch = p.Scratch;
    }
    TPlFrame frame;
    frame.Slots.resize(size_t(std::max(p.SlotCount, 1)));
    frame.Symbols = p.Symbols.get();
    x.Frame = &frame;
    x.Depth = context.Depth;
    TPlCallScope called({TPlCallEntry::ceBlock, false, nullptr, nullptr, &frame, nullptr});
    try {
        x.BeforeStatement(p.Block->Line);
        p.Block->Exec(x);
    } catch (EPlRaise &e) {
        QString message = e.ExcId != 0 && e.Code == 1
                              ? QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception")
                              : e.Message;
        QStringList lines;
        lines << message << e.Backtrace << QStringLiteral("ORA-06512: at line %1").arg(frame.Line);
        if (e.Code == 1013) {
            lines = QStringList{message};
        }
        throw EPlsqlRuntime{e.ExcId != 0 && e.Code == 1 ? 6510 : e.Code, lines.join(QLatin1Char('\n'))};
    }
}

// ---------------------------------------------------------------------------------------------
// Stored units

class TPlsqlUnitImpl {
public:
    ~TPlsqlUnitImpl()
    {
        Init.reset();
        Subprograms.clear();
    }
    QString Name;  // OWNER.NAME
    bool IsPackage = false;
    std::unique_ptr<TCBlock> Init;
    std::vector<std::unique_ptr<TCSubprogram>> Subprograms;
    int SlotCount = 0;
    TPlFrame Frame;
    bool Initialized = false;
    std::map<QString, std::vector<TCSubprogram *>> Subs;  // what the package header exports
    struct TVarInfo {
        int Slot = 0;
        TPlVarType Type;
        bool Constant = false;
    };
    std::map<QString, TVarInfo> Vars;
    std::map<QString, std::pair<int, int>> Exceptions;  // name -> (code, id)
    std::map<QString, TPlVarType> Types;  // types and subtypes the package header declares
    std::shared_ptr<TPlDebugSymbols> Symbols;  // the package's variables
    std::vector<int> SpecLines, BodyLines;     // lines holding statements

    TPlExec MakeExec(TPlsqlRunContext &ctx)
    {
        TPlExec x;
        x.Ctx = &ctx;
        x.Scratch = ctx.Scratch;
        x.UnitName = Name;
        x.Depth = ctx.Depth;
        x.Frame = &Frame;
        return x;
    }
    QString AtLine(int line) const { return QStringLiteral("ORA-06512: at \"%1\", line %2").arg(Name).arg(line); }

    void EnsureInit(TPlsqlRunContext &ctx)
    {
        if (Initialized) {
            return;
        }
        Initialized = true;
        Frame.Slots.assign(size_t(std::max(SlotCount, 1)), TPlValue());
        Frame.Symbols = Symbols.get();
        if (!Init) {
            return;
        }
        TPlExec x = MakeExec(ctx);
        try {
            Init->Exec(x);
        } catch (EPlRaise &e) {
            Initialized = false;
            e.Backtrace << AtLine(Frame.Line);
            throw;
        }
    }

    TPlValue Invoke(TCSubprogram *sub, TPlsqlRunContext &ctx, std::vector<TPlValue> &args, const std::vector<bool> &given)
    {
        // the rows of a pipelined function go where its caller said; code it calls pipes nowhere
        TPlPipeSink *const pipe = sub->PipeSlot >= 0 ? std::exchange(ctx.Pipe, nullptr) : nullptr;
        EnsureInit(ctx);
        TPlExec x = MakeExec(ctx);
        TPlFrame frame;
        frame.Pipe = pipe;
        frame.Slots.resize(size_t(std::max(sub->SlotCount, 1)));
        frame.Parent = &Frame;
        frame.Symbols = sub->Symbols.get();
        frame.Line = sub->Body ? sub->Body->Line : 0;
        try {
            for (size_t i = 0; i < sub->Params.size(); ++i) {
                auto &p = sub->Params[i];
                if (p.Mode == TPlParamMode::pmOut) {
                    continue;
                }
                if (i < given.size() && given[i]) {
                    PlCoerceInto(frame.Slots[i], p.Type, std::move(args[i]));
                } else if (p.Default) {
                    PlCoerceInto(frame.Slots[i], p.Type, p.Default->Eval(x));
                }
            }
        } catch (EPlRaise &e) {
            e.Backtrace << AtLine(frame.Line);
            throw;
        }
        if (!sub->Body) {
            PlThrow(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1\"").arg(Name));
        }
        x.Frame = &frame;
        TPlCallScope called({TPlCallEntry::ceStored, IsPackage, &Name, &sub->Name, &frame, nullptr});
        TPlFlow f = TPlFlow::flNormal;
        try {
            x.BeforeStatement(sub->Body->Line);
            f = sub->Body->Exec(x);
        } catch (EPlRaise &e) {
            e.Backtrace << AtLine(frame.Line);
            throw;
        }
        TPlValue result;
        if (sub->IsFunction) {
            if (f != TPlFlow::flReturn && sub->PipeSlot >= 0) {
                x.ReturnValue = frame.Slots[size_t(sub->PipeSlot)];  // a pipelined function may end without RETURN
            } else if (f != TPlFlow::flReturn) {
                EPlRaise e{6503, PlOraText(6503, QStringLiteral("PL/SQL: Function returned without value")), 0, {AtLine(frame.Line)}};
                throw e;
            }
            PlCoerceInto(result, sub->ReturnType, std::move(x.ReturnValue));
        }
        for (size_t i = 0; i < sub->Params.size() && i < args.size(); ++i) {
            if (sub->Params[i].Mode != TPlParamMode::pmIn) {
                args[i] = std::move(frame.Slots[i]);
            }
        }
        return result;
    }
};

TPlsqlUnit::TPlsqlUnit() : FImpl(std::make_unique<TPlsqlUnitImpl>()) {}

namespace {

std::vector<int> PlSortedLines(std::vector<int> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

} // namespace
TPlsqlUnit::~TPlsqlUnit() = default;

namespace {

TCSubprogram *PlDeclareStandalone(TPlCompiler &c, const TPlSubprogram &ast)
{
    TPlSymbol &sym = c.Declare(ast.Name);
    sym.Kind = TPlSymbol::sySubprogram;
    c.Subprograms.push_back(std::make_unique<TCSubprogram>());
    TCSubprogram *sub = c.Subprograms.back().get();
    sym.Overloads.push_back(sub);
    sub->Name = ast.Name.Name;
    sub->IsFunction = ast.IsFunction;
    sub->Level = 1;
    for (const TPlParam &p : ast.Params) {
        TCSubprogram::TParam cp;
        cp.Name = p.Name.Name;
        cp.Mode = p.Mode;
        cp.Type = c.TypeOf(p.Type);
        cp.DefaultAst = p.Default.get();
        if (p.Default) {
            cp.Default = c.CompileExpr(p.Default.get());
        }
        sub->Params.push_back(std::move(cp));
    }
    if (ast.ReturnType) {
        sub->ReturnType = c.TypeOf(*ast.ReturnType);
    }
    sub->Defined = true;
    c.CompileSubprogramBody(*sub, ast);
    return sub;
}

void PlAddErrors(std::vector<TPlsqlUnit::TError> &out, const std::vector<ECompile> &errors, const QString &text,
                 int unitOffset, bool inBody)
{
    if (errors.empty()) {
        return;
    }
    // The line starts are found once: a long unit with many errors was scanned once per error.
    const TPlsqlLineIndex lines(text);
    int baseLine = 1;
    int baseColumn = 1;
    lines.LineColumn(unitOffset, baseLine, baseColumn);
    for (const ECompile &e : errors) {
        TPlsqlUnit::TError err;
        err.InBody = inBody;
        err.Error.Facility = e.Facility;
        err.Error.Number = e.Number;
        err.Error.Text = e.Text;
        err.Error.Offset = std::max(e.Offset, unitOffset) - unitOffset;
        int line = 1;
        int column = 1;
        lines.LineColumn(std::max(e.Offset, unitOffset), line, column);
        err.Error.Line = line - (baseLine - 1);
        err.Error.Column = err.Error.Line == 1 ? column - (baseColumn - 1) : column;
        out.push_back(err);
    }
}

}  // namespace

namespace {

// An object type: its methods are the unit's members (SELF first for member methods and
// constructors), compiled from the TYPE BODY.
bool PlCompileTypeMethods(TPlsqlUnitImpl &u, const QString &qualifiedName, const TPlUnit &spec,
                          const QString &specStatement, const TPlUnit *body, const QString &bodyStatement,
                          TPlsqlResolver *resolver, std::vector<TPlsqlUnit::TError> &errors)
{
    u.IsPackage = true;
    const QString owner = qualifiedName.section(QLatin1Char('.'), 0, 0);
    const QString name = qualifiedName.section(QLatin1Char('.'), 1);
    std::vector<TPlsqlUnit::TError> typeErrors;
    TPlTypeInfoPtr self = PlsqlBuildTypeInfo(owner, name, spec, specStatement, resolver, nullptr, typeErrors);
    errors.insert(errors.end(), typeErrors.begin(), typeErrors.end());
    if (!self) {
        return false;
    }
    if (resolver) {
        if (TPlTypeInfoPtr shared = resolver->FindType({owner, name}); shared && !shared->Invalid) {
            self = shared;  // objects made inside and outside the methods share one type
        }
    }
    TPlVarType selfType;
    selfType.Kind = TPlTypeKind::tkComposite;
    selfType.Composite = self;
    std::vector<ECompile> specErrors;
    TPlCompiler sc(specStatement);
    sc.Resolver = resolver;
    sc.Errors = &specErrors;
    sc.PackagePrefix = qualifiedName + QLatin1Char('.');
    sc.Levels.emplace_back();
    sc.Levels.back().Scopes.emplace_back();
    struct TDeclared {
        TCSubprogram *Sub;
        const TPlSubprogram *Ast;
    };
    std::vector<TDeclared> declared;
    if (spec.TypeDef && spec.TypeDef->Kind == TPlTypeDefKind::tdObject) {
        for (const auto &m : spec.TypeDef->Methods) {
            sc.Subprograms.push_back(std::make_unique<TCSubprogram>());
            TCSubprogram *sub = sc.Subprograms.back().get();
            const bool constructor = m->Method == TPlMethodKind::mkConstructor;
            sub->Name = m->Name.Name;
            sub->IsFunction = m->IsFunction && !constructor;
            sub->Level = 1;
            if (m->Method != TPlMethodKind::mkStatic) {
                TCSubprogram::TParam p;
                p.Name = QStringLiteral("SELF");
                p.Mode = m->ExplicitSelf ? m->SelfMode : sub->IsFunction ? TPlParamMode::pmIn : TPlParamMode::pmInOut;
                p.Type = selfType;
                sub->Params.push_back(std::move(p));
            }
            try {
                for (const TPlParam &p : m->Params) {
                    TCSubprogram::TParam cp;
                    cp.Name = p.Name.Name;
                    cp.Mode = p.Mode;
                    cp.Type = sc.TypeOf(p.Type);
                    cp.DefaultAst = p.Default.get();
                    if (p.Default) {
                        cp.Default = sc.CompileExpr(p.Default.get());
                    }
                    sub->Params.push_back(std::move(cp));
                }
                if (m->ReturnType) {
                    sub->ReturnType = sc.TypeOf(*m->ReturnType);
                }
            } catch (const ECompile &e) {
                specErrors.push_back(e);
            }
            u.Subs[sub->Name].push_back(sub);
            declared.push_back({sub, m.get()});
        }
    }
    PlAddErrors(errors, specErrors, specStatement, spec.UnitOffset, false);
    if (!specErrors.empty()) {
        return false;
    }
    if (!body) {
        u.Subprograms = std::move(sc.Subprograms);
        return true;
    }
    std::vector<ECompile> bodyErrors;
    TPlCompiler bc(bodyStatement);
    bc.Resolver = resolver;
    bc.Errors = &bodyErrors;
    bc.PackagePrefix = sc.PackagePrefix;
    bc.Levels = std::move(sc.Levels);
    bc.Subprograms = std::move(sc.Subprograms);
    for (const TPlDecl &d : body->Decls) {
        if (d.Kind != TPlDeclKind::dkSubprogram || !d.Subprogram) {
            continue;
        }
        const TPlSubprogram &ast = *d.Subprogram;
        TDeclared *match = nullptr;
        for (TDeclared &x : declared) {
            const bool isStatic = x.Ast->Method == TPlMethodKind::mkStatic;
            if (!x.Sub->Defined && x.Ast->Name.Name == ast.Name.Name && x.Ast->Params.size() == ast.Params.size() &&
                x.Ast->IsFunction == ast.IsFunction && (ast.Method == TPlMethodKind::mkStatic) == isStatic) {
                // overloads of one name and count: the parameter types tell them apart
                bool same = true;
                const size_t first = x.Sub->Params.size() - x.Ast->Params.size();
                for (size_t i = 0; i < ast.Params.size() && same; ++i) {
                    try {
                        same = PlTypeSignature(x.Sub->Params[first + i].Type) == PlTypeSignature(bc.TypeOf(ast.Params[i].Type));
                    } catch (const ECompile &) {
                    }
                }
                if (!same) {
                    continue;
                }
                match = &x;
                break;
            }
        }
        if (!match) {
            bodyErrors.push_back(ECompile{ast.Name.Offset, 539,
                                          QStringLiteral("subprogram '%1' is declared in an object type body and must be defined "
                                                         "in the object type specification")
                                              .arg(ast.Name.Name)});
            continue;
        }
        match->Sub->Defined = true;
        if (!ast.Block) {
            continue;
        }
        try {
            bc.CompileMethodBody(*match->Sub, ast, self, ast.Method == TPlMethodKind::mkStatic);
        } catch (const ECompile &e) {
            bodyErrors.push_back(e);
        }
    }
    for (const TDeclared &x : declared) {
        if (!x.Sub->Defined && x.Ast->Instantiable) {
            bodyErrors.push_back(ECompile{body->UnitOffset, 538,
                                          QStringLiteral("subprogram or cursor '%1' is declared in an object type specification and "
                                                         "must be defined in the object type body")
                                              .arg(x.Sub->Name)});
        }
    }
    PlAddErrors(errors, bodyErrors, bodyStatement, body->UnitOffset, true);
    u.Subprograms = std::move(bc.Subprograms);
    return bodyErrors.empty();
}

}  // namespace

std::unique_ptr<TPlsqlUnit> TPlsqlUnit::Compile(const QString &qualifiedName, const TPlUnit &spec,
                                                const QString &specStatement, const TPlUnit *body,
                                                const QString &bodyStatement, TPlsqlResolver *resolver,
                                                std::vector<TError> &errors)
{
    std::unique_ptr<TPlsqlUnit> unit(new TPlsqlUnit());
    TPlsqlUnitImpl &u = *unit->FImpl;
    u.Name = qualifiedName;
    if (spec.Kind == TPlUnitKind::ukType) {
        u.Name = qualifiedName;
        bool ok = PlCompileTypeMethods(u, qualifiedName, spec, specStatement, body, bodyStatement, resolver, errors);
        for (const TError &e : errors) {
            ok = ok && e.Error.Warning;
        }
        if (!ok) {
            return nullptr;
        }
        u.SlotCount = 1;
        u.Init = std::make_unique<TCBlock>();
        u.Init->Line = 1;
        return unit;
    }
    u.IsPackage = spec.Kind == TPlUnitKind::ukPackage;
    auto block = std::make_unique<TCBlock>();
    block->Line = 1;
    std::vector<ECompile> specErrors;
    TPlCompiler sc(specStatement);
    sc.Resolver = resolver;
    sc.Errors = &specErrors;
    sc.PackagePrefix = qualifiedName + QLatin1Char('.');
    sc.Levels.emplace_back();
    sc.Levels.back().Scopes.emplace_back();
    try {
        if (u.IsPackage) {
            sc.CompileDecls(spec.Decls, *block);
        } else if (spec.Subprogram) {
            TCSubprogram *sub = PlDeclareStandalone(sc, *spec.Subprogram);
            u.Subs[sub->Name].push_back(sub);
        }
    } catch (const ECompile &e) {
        specErrors.push_back(e);
    }
    PlAddErrors(errors, specErrors, specStatement, spec.UnitOffset, false);
    if (u.IsPackage && !sc.Levels.empty() && !sc.Levels.front().Scopes.empty()) {
        for (const auto &[name, sym] : sc.Levels.front().Scopes.front().Names) {
            switch (sym.Kind) {
            case TPlSymbol::sySubprogram: u.Subs[name] = sym.Overloads; break;
            case TPlSymbol::syVar:
            case TPlSymbol::syConst: u.Vars[name] = {sym.Slot, sym.Type, sym.Kind == TPlSymbol::syConst}; break;
            case TPlSymbol::syException: u.Exceptions[name] = {sym.ExcCode, sym.ExcId}; break;
            case TPlSymbol::syType:
                if (sym.TypeInfo) {
                    TPlVarType t;
                    t.Kind = TPlTypeKind::tkComposite;
                    t.Composite = sym.TypeInfo;
                    u.Types[name] = t;
                } else {
                    u.Types[name] = sym.Type;
                }
                break;
            }
        }
    }
    TPlCompiler *last = &sc;
    std::unique_ptr<TPlCompiler> bc;
    if (body && specErrors.empty()) {
        std::vector<ECompile> bodyErrors;
        bc = std::make_unique<TPlCompiler>(bodyStatement);
        bc->Resolver = resolver;
        bc->Errors = &bodyErrors;
        bc->PackagePrefix = sc.PackagePrefix;
        bc->Levels = std::move(sc.Levels);
        bc->Subprograms = std::move(sc.Subprograms);
        bc->NextLabelId = sc.NextLabelId;
        last = bc.get();
        try {
            bc->CompileDecls(body->Decls, *block);
            if (body->Block) {
                block->Body.push_back(bc->CompileBlock(*body->Block, false));
            }
            for (const auto &[name, overloads] : u.Subs) {
                for (const TCSubprogram *sub : overloads) {
                    if (!sub->Defined) {
                        bodyErrors.push_back(ECompile{body->UnitOffset, 323, QStringLiteral("subprogram or cursor '%1' is declared in a package "
                                                                             "specification and must be defined in the package body")
                                                                  .arg(name)});
                    }
                }
            }
        } catch (const ECompile &e) {
            bodyErrors.push_back(e);
        }
        PlAddErrors(errors, bodyErrors, bodyStatement, body->UnitOffset, true);
    }
    bool failed = false;
    for (const TError &e : errors) {
        failed = failed || !e.Error.Warning;
    }
    if (failed) {
        return nullptr;
    }
    u.SlotCount = last->Levels.empty() ? 0 : last->Levels.front().SlotCount;
    u.Symbols = last->Levels.empty() ? nullptr : last->Levels.front().Symbols;
    u.SpecLines = PlSortedLines(sc.ExecLines);
    if (bc) {
        u.BodyLines = PlSortedLines(bc->ExecLines);
    }
    u.Subprograms = std::move(last->Subprograms);
    u.Init = std::move(block);
    return unit;
}

const std::vector<int> &TPlsqlUnit::ExecutableLines(bool body) const
{
    return body ? FImpl->BodyLines : FImpl->SpecLines;
}

std::vector<TPlExternalSubPtr> TPlsqlUnit::Members(const QString &name)
{
    std::vector<TPlExternalSubPtr> out;
    auto it = FImpl->Subs.find(name);
    if (it == FImpl->Subs.end()) {
        return out;
    }
    TPlsqlUnitImpl *impl = FImpl.get();
    for (TCSubprogram *sub : it->second) {
        auto ext = std::make_shared<TPlExternalSub>();
        ext->Name = impl->IsPackage ? impl->Name + QLatin1Char('.') + sub->Name : impl->Name;
        ext->IsFunction = sub->IsFunction;
        ext->Pipelined = sub->PipeSlot >= 0;
        ext->ReturnClass = PlClassOfType(sub->ReturnType);
        if (sub->ReturnType.Kind == TPlTypeKind::tkComposite) {
            ext->ReturnComposite = sub->ReturnType.Composite;
        }
        for (const auto &p : sub->Params) {
            ext->Params.push_back({p.Name, p.Mode, p.DefaultAst != nullptr, PlClassOfType(p.Type)});
        }
        ext->Invoke = [impl, sub](TPlsqlRunContext &ctx, std::vector<TPlValue> &args, const std::vector<bool> &given) {
            return impl->Invoke(sub, ctx, args, given);
        };
        out.push_back(std::move(ext));
    }
    return out;
}

bool TPlsqlUnit::ExportedType(const QString &name, TPlVarType &out) const
{
    auto it = FImpl->Types.find(name);
    if (it == FImpl->Types.end()) {
        return false;
    }
    out = it->second;
    return true;
}

TPlExternalVarPtr TPlsqlUnit::Variable(const QString &name)
{
    TPlsqlUnitImpl *impl = FImpl.get();
    if (auto e = impl->Exceptions.find(name); e != impl->Exceptions.end()) {
        auto v = std::make_shared<TPlExternalVar>();
        v->IsException = true;
        v->ExcCode = e->second.first;
        v->ExcId = e->second.second;
        return v;
    }
    auto it = impl->Vars.find(name);
    if (it == impl->Vars.end()) {
        return nullptr;
    }
    auto v = std::make_shared<TPlExternalVar>();
    const TPlsqlUnitImpl::TVarInfo info = it->second;
    v->Constant = info.Constant;
    v->Get = [impl, info](TPlsqlRunContext &ctx) {
        impl->EnsureInit(ctx);
        return impl->Frame.Slots[size_t(info.Slot)];
    };
    v->Set = [impl, info](TPlsqlRunContext &ctx, TPlValue &&value) {
        impl->EnsureInit(ctx);
        PlCoerceInto(impl->Frame.Slots[size_t(info.Slot)], info.Type, std::move(value));
    };
    return v;
}

void TPlsqlUnit::Initialize(TPlsqlRunContext &context)
{
    FImpl->EnsureInit(context);
}

int PlsqlPackageExceptionId(const QString &qualified)
{
    return int(qHash(qualified) & 0x3fffffffu) | 0x40000000;
}

// Runs fn and turns an unhandled PL/SQL exception into EPlsqlRuntime (for callers outside the
// interpreter: SQL functions, triggers).
void PlsqlRunGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (EPlRaise &e) {
        const bool user = e.ExcId != 0 && e.Code == 1;
        QStringList lines;
        lines << (user ? QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception") : e.Message) << e.Backtrace;
        throw EPlsqlRuntime{user ? 6510 : e.Code, lines.join(QLatin1Char('\n'))};
    }
}

// Raises an Oracle error inside the interpreter from outside code (built-ins).
std::vector<TPlCallEntry> &PlCallStack()
{
    thread_local std::vector<TPlCallEntry> stack;
    return stack;
}

[[noreturn]] void PlsqlRaise(int code, const QString &message)
{
    throw EPlRaise{code, message.startsWith(QLatin1String("ORA-")) ? message : PlOraText(code, message), 0, {}};
}

}  // namespace engine

namespace engine {

TCStmtPtr TPlCompiler::NullStatement()
{
    return std::make_unique<TCNull>();
}

}  // namespace engine
