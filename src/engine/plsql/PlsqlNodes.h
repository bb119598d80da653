#pragma once

// The executable tree of compiled PL/SQL: the nodes the compiler (PlsqlCompiler.cpp) makes of
// expressions and statements and the interpreter runs (TCExpr::Eval, TCStmt::Exec), with blocks,
// nested subprograms and calls of stored code. Nodes of their own live beside the compiler parts
// that make them (PlsqlCursors.cpp, PlsqlData.cpp, PlsqlDynamicSql.cpp, PlsqlObjects.cpp).

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"

#include <QString>

#include <memory>
#include <vector>

namespace engine {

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
    TPlFlow Exec(TPlExec &x) override
    {
        TPlFlow out = TPlFlow::flNormal;
        switch (Kind) {
        case TPlLoopKind::lkBasic:
            for (;;) {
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
            const qint64 a = PlRoundedInt(lo);
            const qint64 b = PlRoundedInt(hi);
            TPlValue &idx = x.Frame->Slots[size_t(IndexSlot)];
            if (!Reverse) {
                for (qint64 i = a; i <= b; ++i) {
                    idx = TPlValue::Int(i);
                    if (PlLeaveLoop(x, PlRunList(x, Body), LabelId, &out)) {
                        return out;
                    }
                }
            } else {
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

// Stores the value of an OUT argument where the target says (PlsqlRuntime.cpp).
void PlStoreOut(TPlExec &x, const TPlOutTarget &o, TPlValue &&v);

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


}  // namespace engine
