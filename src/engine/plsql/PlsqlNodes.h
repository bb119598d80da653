#pragma once

// The executable tree of compiled PL/SQL: the nodes the compiler (PlsqlCompiler.cpp) makes of
// expressions and statements and the interpreter runs (TCExpr::Eval, TCStmt::Exec), with blocks,
// nested subprograms and calls of stored code. What each does when it runs is in
// PlsqlRuntime.cpp, beside the value helpers it calls on every step: built in one unit, the C++
// compiler inlines those helpers into the nodes as it did before the tree had a header. Nodes of
// their own live beside the compiler parts that make them (PlsqlCursors.cpp, PlsqlData.cpp,
// PlsqlDynamicSql.cpp, PlsqlObjects.cpp).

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
    TPlValue Eval(TPlExec &) override;
};

struct TCBind : TCExpr {
    QString Name;
    TPlValue Eval(TPlExec &x) override;
};

struct TCSqlCode : TCExpr {
    bool Errm = false;
    TCExprPtr Number;  // SQLERRM(n)
    TPlValue Eval(TPlExec &x) override;
};

struct TCBinary : TCExpr {
    TBinaryOp Op = TBinaryOp::boAdd;
    TCExprPtr L, R;
    std::unique_ptr<TPlSqlOperator> Datetime;  // made when datetimes or intervals first meet here
    TPlValue Eval(TPlExec &x) override;
};

struct TCUnary : TCExpr {
    TUnaryOp Op = TUnaryOp::uoMinus;
    TCExprPtr E;
    std::unique_ptr<TPlSqlOperator> Datetime;  // the negation of an interval
    TPlValue Eval(TPlExec &x) override;
};

struct TCIsNull : TCExpr {
    TCExprPtr E;
    bool Not = false;
    TIsNullExpr::TTest Test = TIsNullExpr::itNull;
    TPlValue Eval(TPlExec &x) override;
};

struct TCBetween : TCExpr {
    TCExprPtr E, Lo, Hi;
    bool Not = false;
    TPlValue Eval(TPlExec &x) override;
};

struct TCIn : TCExpr {
    TCExprPtr E;
    std::vector<TCExprPtr> List;
    bool Not = false;
    TPlValue Eval(TPlExec &x) override;
};

struct TCCase : TCExpr {
    TCExprPtr Selector;
    std::vector<std::pair<TCExprPtr, TCExprPtr>> Whens;
    TCExprPtr Else;
    TPlValue Eval(TPlExec &x) override;
};

// NVL / COALESCE / NVL2: arguments are evaluated only as far as needed.
struct TCCoalesce : TCExpr {
    std::vector<TCExprPtr> Args;
    bool Nvl2 = false;
    TPlValue Eval(TPlExec &x) override;
};

// seq.NEXTVAL / seq.CURRVAL in an expression: a query of the session, prepared once.
struct TCSequenceValue : TCExpr {
    QString Sql;
    std::unique_ptr<TStatement> Stmt;
    TSession *Owner = nullptr;
    TPlValue Eval(TPlExec &x) override;
};

// ---- statements

struct TCNull : TCStmt {
    TPlFlow Exec(TPlExec &) override;
};

struct TCAssign : TCStmt {
    int Up = 0;
    int Slot = 0;
    TPlVarType Type;
    TCExprPtr Value;
    QString BindName;  // assignment to a host bind
    TPlFlow Exec(TPlExec &x) override;
};

struct TCIf : TCStmt {
    std::vector<std::pair<TCExprPtr, TCStmtList>> Branches;
    TCStmtList Else;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCCaseStmt : TCStmt {
    TCExprPtr Selector;
    std::vector<std::pair<TCExprPtr, TCStmtList>> Whens;
    TCStmtList Else;
    bool HasElse = false;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCLoop : TCStmt {
    TPlLoopKind Kind = TPlLoopKind::lkBasic;
    int LabelId = 0;
    TCExprPtr Cond, Lo, Hi;
    bool Reverse = false;
    int IndexSlot = -1;
    TCStmtList Body;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCGoto : TCStmt {
    std::shared_ptr<TPlCompiler::TGotoScope> Scope;
    size_t Index = 0;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCExit : TCStmt {
    bool IsExit = true;
    int LabelId = 0;
    TCExprPtr When;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCReturn : TCStmt {
    TCExprPtr Value;
    TPlFlow Exec(TPlExec &x) override;
};

// The rows a pipelined function has piped so far (an empty collection before the first).
struct TCPipeRows : TCExpr {
    int Slot = 0;
    TPlTypeInfoPtr Type;
    TPlValue Eval(TPlExec &x) override;
};

// PIPE ROW (v): the row goes to the query reading the function (which may answer with
// NO_DATA_NEEDED), or, where no query streams it, is added to what the function hands over.
struct TCPipeRow : TCStmt {
    TCExprPtr Value;
    int Slot = 0;
    TPlTypeInfoPtr Type;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCRaise : TCStmt {
    int Code = 0;
    int ExcId = 0;
    QString Message;
    bool Reraise = false;
    TPlFlow Exec(TPlExec &x) override;
};

struct TCRaiseAppError : TCStmt {
    TCExprPtr Code, Message, Keep;  // Keep: KEEPERRORSTACK, null for FALSE
    TPlFlow Exec(TPlExec &x) override;
};

struct TCSqlAttr : TCExpr {
    enum { saRowCount, saFound, saNotFound, saIsOpen } Attr = saRowCount;
    TPlValue Eval(TPlExec &x) override;
};

struct TPlTarget {
    int Up = 0;
    int Slot = 0;
    TPlVarType Type;
};

// TO_DATE(x DEFAULT d ON CONVERSION ERROR, ..) and the other conversions: Value, or Fallback
// (the conversion of d) when Value fails with a conversion error.
struct TCConversionDefault : TCExpr {
    TCExprPtr Value;
    TCExprPtr Fallback;
    TPlValue Eval(TPlExec &x) override;
};

// A SQL statement of the code, run on the session with the PL/SQL values it reads as binds.
struct TCSql : TCStmt {
    QString Sql;
    std::vector<std::pair<QString, TCExprPtr>> Ins;
    std::vector<TPlTarget> Into;
    std::unique_ptr<TStatement> Stmt;
    QString StmtIntervals;  // the typed binds Stmt was prepared for (PlTypedBindKinds)
    TPlFlow Exec(TPlExec &x) override;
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

    TPlFlow Exec(TPlExec &x) override;

    TPlFlow ExecHere(TPlExec &x);  // Exec on the stack it is called on
    TPlFlow Run(TPlExec &x);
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
        // IN OUT NOCOPY: a record, collection or object argument is passed by reference, so
        // the caller sees what the subprogram changed even when it raises
        bool NoCopy = false;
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
    TPlValue Eval(TPlExec &x) override;
};

struct TCCallStmt : TCStmt {
    TCExprPtr Call;
    TPlFlow Exec(TPlExec &x) override;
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
    TPlValue Eval(TPlExec &x) override;
};

struct TCExternalVarGet : TCExpr {
    TPlExternalVarPtr Var;
    TPlValue Eval(TPlExec &x) override;
};

struct TCExternalVarSet : TCStmt {
    TPlExternalVarPtr Var;
    TCExprPtr Value;
    TPlFlow Exec(TPlExec &x) override;
};


}  // namespace engine
