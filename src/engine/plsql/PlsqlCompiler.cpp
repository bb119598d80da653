// The PL/SQL compiler: a unit's syntax tree becomes the executable tree of PlsqlNodes.h, with
// names resolved to frame slots, calls to their subprograms (nested, stored or built-in),
// declarations, SQL statements with their binds and every control statement. Cursors,
// collections, records, dynamic SQL and object types are compiled in units of their own.

#include "engine/plsql/PlsqlRuntime.h"

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlNodes.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlTriggers.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/functions/FunctionLibrary.h"
#include "engine/sql/Lexer.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <cmath>

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// INSERTING, UPDATING [('col')] or DELETING outside a trigger's body: the event of the DML
// trigger running now.
struct TCTriggerEvent : TCExpr {
    char Event = 'I';
    TCExprPtr Column;
    TPlValue Eval(TPlExec &x) override
    {
        if (x.Ctx->Host == nullptr) {
            return TPlValue::Bool(false);
        }
        if (Column) {
            const TPlValue column = Column->Eval(x);
            const QString name = column.IsNull() ? QString() : PlToText(column);
            return TPlValue::Bool(!column.IsNull() && PlsqlTriggerEventIs(*x.Ctx->Host, Event, &name));
        }
        return TPlValue::Bool(PlsqlTriggerEventIs(*x.Ctx->Host, Event, nullptr));
    }
};

}  // namespace

// The exceptions package STANDARD declares, with their error numbers.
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
bool PlIsTriggerPredicate(const QString &name);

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
            if (!l->NumberSuffix.isNull()) {
                // 1e127d, 2.5f: a BINARY_DOUBLE or BINARY_FLOAT value
                const double d = l->Value.toDouble(&ok);
                if (ok && std::isfinite(d)) {
                    lit->Value = TPlValue::Double(l->NumberSuffix == QLatin1Char('F') ? double(float(d)) : d);
                    break;
                }
            }
            const qint64 i = l->Value.toLongLong(&ok);
            if (ok) {
                lit->Value = TPlValue::Int(i);
                break;
            }
            // a literal beyond NUMBER's range overflows (only conversions give NUMBER's infinity)
            try {
                lit->Value = PlNumberValue(ParseOraNumberLiteral(l->Value));
            } catch (const EOraError &e) {
                PlThrow(e.Code(), e.Message());
            }
            break;
        }
        case TLiteralKind::lkDate: lit->Value = TPlValue::Date(l->Value.trimmed().left(10) + QStringLiteral(" 00:00:00")); break;
        case TLiteralKind::lkTimestamp: {
            // TIMESTAMP '..' without a zone is a TIMESTAMP value; with one it stays text until stored
            TOraDateTime d;
            if (TOraDateTime::Decode(l->Value.trimmed(), d) && d.IsValid() && !d.HasTimeZone) {
                lit->Value = TPlValue::Date(d.EncodeTimestamp());
            } else {
                lit->Value = TPlValue::Str(l->Value);
            }
            break;
        }
        case TLiteralKind::lkInterval:
            if (TCExprPtr sql = CompileSqlLiteral(e)) {
                return sql;
            }
            lit->Value = TPlValue::Str(l->Value);
            break;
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
            if (int up = 0; PlIsTriggerPredicate(n) && !Find(n, &up)) {
                // outside a trigger's body DBMS_STANDARD's INSERTING, UPDATING and DELETING
                // tell the event of the trigger running now, FALSE without one (a trigger's
                // body has them bound)
                auto f = std::make_unique<TCTriggerEvent>();
                f->Event = n.at(0).toLatin1();
                return f;
            }
        }
        return CompileCall(nullptr, c->Parts, false, e->Offset);
    }
    case TNodeKind::nkFunctionCall: {
        const auto *f = e->As<TFunctionCallExpr>();
        if (TCExprPtr sqlForm = CompileSqlOnlyForm(*f)) {
            return sqlForm;
        }
        if (int up = 0; !f->Object && f->Name.size() == 1 && PlIsTriggerPredicate(f->Name[0].Name) &&
                        f->Args.size() <= 1 && !Find(f->Name[0].Name, &up)) {
            // UPDATING('COLUMN') outside a trigger's body: the running trigger's UPDATE sets it
            auto node = std::make_unique<TCTriggerEvent>();
            node->Event = f->Name[0].Name.at(0).toLatin1();
            if (!f->Args.empty()) {
                node->Column = CompileExpr(f->Args[0].Value.get());
            }
            return node;
        }
        if (int up = 0; !f->Object && f->Name.size() == 1 && f->Name[0].Name == QLatin1String("SQLERRM") &&
                        f->Args.size() == 1 && f->Args[0].Name.IsEmpty() && !Find(f->Name[0].Name, &up)) {
            // SQLERRM(n): the message of error number n
            auto s = std::make_unique<TCSqlCode>();
            s->Errm = true;
            s->Number = CompileExpr(f->Args[0].Value.get());
            return s;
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
    // the overload whose parameters fit the arguments' types best (by name for named ones); the
    // first that takes as many arguments when the types tell nothing
    std::vector<int> argClasses;
    for (size_t i = 0; i < argCount; ++i) {
        argClasses.push_back(sym.Overloads.size() > 1 ? ClassOf((*args)[i].Value.get()) : 0);
    }
    // then, among those, the one nearest the arguments' types (PlOverloadDistance): an object
    // goes to its own type's overload before a supertype's, a TIMESTAMP to a TIMESTAMP one
    std::vector<TPlTypeShape> argShapes;
    if (sym.Overloads.size() > 1) {
        for (size_t i = 0; i < argCount; ++i) {
            argShapes.push_back(ShapeOf((*args)[i].Value.get()));
            // a %TYPE variable, a cursor record's field, a function's result: known by its shape
            if (argClasses[i] == 0 && argShapes[i].Class >= 1 && argShapes[i].Class <= 5) {
                argClasses[i] = argShapes[i].Class;
            }
        }
    }
    // the parameter an argument goes to: by position, or by its name
    const auto paramFor = [args](const TCSubprogram *sub, size_t i) -> const TCSubprogram::TParam * {
        const TFunctionArg &a = (*args)[i];
        if (a.Name.IsEmpty()) {
            return &sub->Params[i];
        }
        for (const auto &p : sub->Params) {
            if (p.Name == a.Name.Name) {
                return &p;
            }
        }
        return nullptr;
    };
    int bestScore = -1;
    int bestDistance = 0;
    TCSubprogram *first = nullptr;
    TCSubprogram *tied = nullptr;  // another overload as near as the chosen one
    bool typesRefuse = false;      // an overload refused only for an object of another type
    int fitting = 0;
    for (TCSubprogram *sub : sym.Overloads) {
        if (sub->IsFunction == asStatement) {
            continue;
        }
        if (argCount > sub->Params.size()) {
            continue;
        }
        // every parameter the call leaves out must have a default (f(a) beside f(a, b))
        {
            std::vector<bool> covered(sub->Params.size(), false);
            for (size_t i = 0; i < argCount; ++i) {
                if (const TCSubprogram::TParam *param = paramFor(sub, i)) {
                    covered[size_t(param - sub->Params.data())] = true;
                }
            }
            bool missing = false;
            for (size_t p = 0; p < sub->Params.size() && !missing; ++p) {
                missing = !covered[p] && !sub->Params[p].DefaultAst && sub->Params[p].Mode != TPlParamMode::pmOut;
            }
            if (missing) {
                continue;
            }
        }
        if (!first) {
            first = sub;
        }
        ++fitting;
        // 2 for an argument of the parameter's class; one less for a character argument whose
        // LOB-ness differs from the parameter's, and for an argument of unknown class passed to a
        // record or collection (a scalar overload is likelier)
        int score = 0;
        bool rejected = false;
        for (size_t i = 0; i < argCount && !rejected; ++i) {
            const TCSubprogram::TParam *param = paramFor(sub, i);
            const int want = param ? (PlIsCompositeType(param->Type) ? 5 : PlClassOfType(param->Type)) : -1;
            const bool cursorParam = param && param->Type.Kind == TPlTypeKind::tkComposite && !PlIsCompositeType(param->Type);
            if (want < 0 || (argClasses[i] == 5 && cursorParam)) {
                rejected = true;
            } else if (argClasses[i] != 0 && want != 0 && argClasses[i] != want) {
                // another class: text converts to and from numbers and datetimes, nothing else does
                // (a BOOLEAN, a record or an object never)
                const int from = argClasses[i];
                if (!((from == 2 && (want == 1 || want == 4)) || ((from == 1 || from == 4) && want == 2))) {
                    rejected = true;
                    typesRefuse = typesRefuse || from == 3 || want == 3 || from == 5 || want == 5;
                }
            } else if (argClasses[i] != 0 && argClasses[i] == want) {
                score += 2;
                if (want == 2 && (param->Type.Lob != 0) != IsLobArg((*args)[i].Value.get())) {
                    --score;
                }
            } else if (argClasses[i] == 0 && want == 5) {
                --score;
            }
        }
        int distance = 0;
        for (size_t i = 0; i < argShapes.size() && !rejected; ++i) {
            const TCSubprogram::TParam *param = paramFor(sub, i);
            const int d = param ? PlOverloadDistance(argShapes[i], PlShapeOf(param->Type)) : 0;
            if (d < 0) {
                rejected = true;
                typesRefuse = true;
            }
            distance += std::max(d, 0);
        }
        if (rejected) {
            continue;
        }
        if (!chosen || score > bestScore || (score == bestScore && distance < bestDistance)) {
            bestScore = score;
            bestDistance = distance;
            chosen = sub;
            tied = nullptr;
        } else if (score == bestScore && distance == bestDistance) {
            tied = sub;
        }
    }
    // a NULL passed where overloads take different types fits them all
    if (chosen && tied && chosen->Params.size() == tied->Params.size()) {
        for (size_t i = 0; i < argShapes.size(); ++i) {
            if (argShapes[i].Null && (*args)[i].Name.IsEmpty() && i < chosen->Params.size() &&
                PlShapesTakeNullAlike(PlShapeOf(chosen->Params[i].Type), PlShapeOf(tied->Params[i].Type))) {
                Fail(offset, 307, QStringLiteral("too many declarations of '%1' match this call").arg(chosen->Name));
            }
        }
    }
    if (!chosen && !(typesRefuse && fitting > 1)) {
        chosen = first;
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
    // among overloads that fit equally, a character argument takes the VARCHAR2 or the CLOB one as
    // it is itself a CLOB or not (LOB routines have their order above)
    const bool lobRoutine = !lobOrdered.empty();
    std::vector<bool> argIsLob(argc, false);
    for (size_t i = 0; i < argc && !lobRoutine; ++i) {
        argIsLob[i] = argClass[i] == 2 && IsLobArg((*args)[i].Value.get());
        // a BLOB variable is binary: it takes a RAW or BLOB overload, not a CLOB one
        if (const auto *ref = (*args)[i].Value->As<TColumnRefExpr>();
            argIsLob[i] && ref && ref->Parts.size() == 1) {
            int up = 0;
            const TPlSymbol *sym = Find(ref->Parts[0].Name, &up);
            argIsLob[i] =
                !(sym && (sym->Kind == TPlSymbol::syVar || sym->Kind == TPlSymbol::syConst) &&
                  sym->Type.Lob > TPlLob::ltNClob + 1);
        }
    }
    // then the overload nearest the arguments' types (an object's own type before a supertype's,
    // a TIMESTAMP to a TIMESTAMP parameter); an object of another type goes to none
    std::vector<TPlTypeShape> argShapes;
    if (subs.size() > 1 && !lobRoutine) {
        for (size_t i = 0; i < argc; ++i) {
            argShapes.push_back(ShapeOf((*args)[i].Value.get()));
            if (argClass[i] == 0 && argShapes[i].Class >= 1 && argShapes[i].Class <= 5) {
                argClass[i] = argShapes[i].Class;
            }
        }
    }
    int bestPenalty = std::numeric_limits<int>::max();
    int bestDistance = 0;
    const TPlExternalSub *tied = nullptr;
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
                // a record, collection or object parameter takes no scalar, a scalar one no collection
                if ((sub->Params[index].Composite && argClass[i] != 0 && argClass[i] != 5) ||
                    (argClass[i] == 5 && (pc != 0 || sub->Params[index].RefCursor))) {
                    ok = false;
                }
                map[index] = int(i);
            }
            for (size_t p = 0; p < sub->Params.size() && ok; ++p) {
                if (map[p] < 0 && !sub->Params[p].HasDefault) {
                    ok = false;
                }
            }
            if (!ok) {
                continue;
            }
            int penalty = 0;
            for (size_t p = 0; p < sub->Params.size(); ++p) {
                const int a = map[p];
                if (a >= 0 && !lobRoutine && argClass[size_t(a)] == 2 && sub->Params[p].TypeClass == 2 &&
                    sub->Params[p].Lob != argIsLob[size_t(a)]) {
                    ++penalty;
                }
                // an argument of a type the compiler cannot tell goes to a scalar overload first
                if (a >= 0 && argClass[size_t(a)] == 0 && sub->Params[p].Composite) {
                    ++penalty;
                }
            }
            int distance = 0;
            for (size_t p = 0; p < sub->Params.size() && !argShapes.empty(); ++p) {
                if (map[p] >= 0) {
                    const int d = PlOverloadDistance(argShapes[size_t(map[p])], PlShapeOf(sub->Params[p]));
                    ok = ok && d >= 0;
                    distance += std::max(d, 0);
                }
            }
            if (!ok) {
                continue;
            }
            if (penalty < bestPenalty || (penalty == bestPenalty && distance < bestDistance)) {
                bestPenalty = penalty;
                bestDistance = distance;
                chosen = sub;
                tied = nullptr;
                mapping = std::move(map);
            } else if (penalty == bestPenalty && distance == bestDistance && chosen) {
                tied = sub.get();
            }
        }
    }
    // a NULL passed where overloads take different types fits them all (built-in packages keep
    // their own order: some of their overloads stand for one signature of Oracle's)
    const bool stored = !PlsqlIsBuiltinPackage(subs.front()->Name.section(QLatin1Char('.'), -2, -2));
    if (chosen && tied && chosen->Params.size() == tied->Params.size()) {
        for (size_t p = 0; p < chosen->Params.size(); ++p) {
            const int a = mapping[p];
            const TPlTypeShape mine = PlShapeOf(chosen->Params[p]);
            const TPlTypeShape theirs = PlShapeOf(tied->Params[p]);
            if (a >= 0 && size_t(a) < argShapes.size() && argShapes[size_t(a)].Null && (*args)[size_t(a)].Name.IsEmpty() &&
                (stored ? PlShapesTakeNullAlike(mine, theirs) : PlShapesDiffer(mine, theirs))) {
                Fail(offset, 307, QStringLiteral("too many declarations of '%1' match this call")
                                      .arg(chosen->Name.section(QLatin1Char('.'), -1)));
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
    const bool anyNamed = std::any_of(call->Args.begin(), call->Args.end(), [](const TFunctionArg &a) { return !a.Name.IsEmpty(); });
    if (!anyNamed) {
        for (const TFunctionArg &a : call->Args) {
            args.push_back(a.Value.get());
        }
        if (call->ConversionDefault && !args.empty()) {
            // TO_NUMBER(x DEFAULT d ON CONVERSION ERROR, ..): the conversion of d where x fails
            auto guarded = std::make_unique<TCConversionDefault>();
            std::vector<const TExprNode *> fallback = args;
            fallback[0] = call->ConversionDefault.get();
            guarded->Value = CompileSqlBuiltin(fn, std::move(args), offset);
            guarded->Fallback = CompileSqlBuiltin(fn, std::move(fallback), offset);
            return guarded;
        }
        if (fn == QLatin1String("EXTRACT") && (args.size() == 2 || args.size() == 3) && IsXmlValue(args[0])) {
            // EXTRACT(doc, path [, namespaces]) over an XMLTYPE: the document is held as its text,
            // which must not pass for the text of a datetime
            return CompileSqlBuiltin(fn, std::move(args), offset, [](const QList<TOraType> &types) {
                QList<TOraType> xml = types;
                xml[0] = TOraType::Simple(TOraTypeCode::otXmlType);
                return ResolveFunction(QStringLiteral("EXTRACT"), xml);
            });
        }
        return CompileSqlBuiltin(fn, std::move(args), offset);
    }
    // named arguments: placed by STANDARD's parameter names, the defaults of those left out before
    // the last one given filled in
    QStringList named;
    for (const TFunctionArg &a : call->Args) {
        if (!a.Name.IsEmpty()) {
            named << a.Name.Name;
        }
    }
    std::vector<TPlStandardParam> params;
    const auto wrong = [&] {
        Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(fn));
    };
    if (!PlStandardParams(fn, named, &params)) {
        wrong();
    }
    std::vector<const TExprNode *> placed(params.size(), nullptr);
    size_t next = 0;
    for (const TFunctionArg &a : call->Args) {
        size_t at = next++;
        if (!a.Name.IsEmpty()) {
            at = size_t(std::find_if(params.begin(), params.end(), [&](const TPlStandardParam &p) { return p.Name == a.Name.Name; }) -
                        params.begin());
        }
        if (at >= placed.size() || placed[at]) {
            wrong();
        }
        placed[at] = a.Value.get();
    }
    std::vector<TExprPtr> defaults;
    size_t used = placed.size();
    while (used > 0 && !placed[used - 1]) {
        --used;
    }
    for (size_t i = 0; i < used; ++i) {
        if (placed[i]) {
            continue;
        }
        if (!params[i].Defaulted || params[i].Default.isEmpty()) {
            wrong();
        }
        auto lit = std::make_unique<TLiteralExpr>();
        lit->Offset = offset;
        const QString &d = params[i].Default;
        if (d == QLatin1String("NULL")) {
            lit->LitKind = TLiteralKind::lkNull;
        } else if (d.startsWith(QLatin1Char('\''))) {
            lit->LitKind = TLiteralKind::lkString;
            lit->Value = d.mid(1, d.size() - 2);
        } else {
            lit->LitKind = TLiteralKind::lkNumber;
            lit->Value = d;
        }
        placed[i] = lit.get();
        defaults.push_back(std::move(lit));
    }
    placed.resize(used);
    return CompileSqlBuiltin(fn, std::move(placed), offset);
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
    // a PIPELINED method collects its rows as a pipelined function called as a scalar does
    const int outerPipe = PipeSlot;
    const TPlVarType outerPipeType = PipeType;
    PipeSlot = -1;
    const auto restore = [&] {
        SelfType = savedType;
        SelfLevel = savedLevel;
        PipeSlot = outerPipe;
        PipeType = outerPipeType;
    };
    try {
        if (ast.Pipelined && sub.IsFunction) {
            const TPlTypeInfo *info = PlCompositeInfo(sub.ReturnType);
            if (!info || (info->Kind != TPlTypeInfo::ckNested && info->Kind != TPlTypeInfo::ckVarray)) {
                Fail(ast.Offset, 630, QStringLiteral("pipelined functions must have a supported collection return type"));
            }
            PipeSlot = NewSlot();
            PipeType = sub.ReturnType;
            sub.PipeSlot = PipeSlot;
        }
        sub.Body = CompileBlock(*ast.Block, true);
    } catch (...) {
        restore();
        Levels.pop_back();
        throw;
    }
    restore();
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
            CheckAssocSource(type, d.Default.get());
            CheckNotNullSource(type, d.Default.get());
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
                // an Oracle error number: negative above -1000000 (ORA-01403 only as +100, ANSI's code)
                if ((value > 0 && value != 100) || value == 0 || value == -1403 || value <= -1000000) {
                    Fail(d.PragmaArgs[1]->Offset, 701,
                         QStringLiteral("illegal ORACLE error number %1 for PRAGMA EXCEPTION_INIT").arg(value));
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
                    cp.NoCopy = p.NoCopy && p.Mode == TPlParamMode::pmInOut;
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
void TPlCompiler::CheckTables(const TNode *statement)
{
    if (Resolver && statement) {
        // Every table the statement names must exist when stored code is compiled; the names of
        // its WITH clauses' queries are no tables.
        QSet<QString> queryNames;
        VisitTree(statement, [&](const TNode *n) {
            const TQueryNode *q = n->As<TSelectNode>();
            if (!q) {
                q = n->As<TSetOperationNode>();
            }
            if (q) {
                for (const TCommonTableExpr &w : q->With) {
                    queryNames.insert(w.Name.Name);
                }
            }
        });
        int missing = -1;
        VisitTree(statement, [&](const TNode *n) {
            const auto *t = n->As<TTableNameRef>();
            if (!t || missing >= 0 || !t->Name.DbLink.isEmpty() ||
                (t->Name.Schema.IsEmpty() && queryNames.contains(t->Name.Name.Name))) {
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
        // the columns of a WITH clause's query
        const TQueryNode *q = n->As<TSelectNode>();
        if (!q) {
            q = n->As<TSetOperationNode>();
        }
        static const std::vector<TCommonTableExpr> none;
        for (const TCommonTableExpr &w : q ? q->With : none) {
            for (const TIdent &c : w.Columns) {
                columns.insert(c.Name);
            }
            const TQueryNode *first = w.Query.get();
            while (const auto *set = first ? first->As<TSetOperationNode>() : nullptr) {
                first = set->Left.get();
            }
            if (const auto *select = first ? first->As<TSelectNode>() : nullptr) {
                for (const TSelectItem &item : select->Items) {
                    const auto *ref = item.Expr ? item.Expr->As<TColumnRefExpr>() : nullptr;
                    if (!item.Alias.IsEmpty()) {
                        columns.insert(item.Alias.Name);
                    } else if (ref && !ref->Star && !ref->Parts.empty()) {
                        columns.insert(ref->Parts.back().Name);
                    }
                }
            }
        }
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

// An associative array takes only a value of its own declared type (a subtype or %TYPE of it is
// that type), not one of another type of the same shape.
void TPlCompiler::CheckAssocSource(const TPlVarType &target, const TExprNode *value)
{
    if (!value || !target.Composite || target.Composite->Kind != TPlTypeInfo::ckAssoc) {
        return;
    }
    const TPlTypeInfo *source = nullptr;
    int up = 0;
    if (const auto *ref = value->As<TColumnRefExpr>(); ref && ref->Parts.size() == 1) {
        const TPlSymbol *s = Find(ref->Parts[0].Name, &up);
        if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            source = s->Type.Composite.get();
        }
    } else if (const auto *call = value->As<TFunctionCallExpr>(); call && call->Name.size() == 1 && !call->Object) {
        const TPlSymbol *s = Find(call->Name[0].Name, &up);
        if (s && s->Kind == TPlSymbol::syType) {
            source = s->TypeInfo.get();
        }
    }
    if (source && source->Kind == TPlTypeInfo::ckAssoc && source != target.Composite.get()) {
        Fail(value->Offset, 382, QStringLiteral("expression is of wrong type"));
    }
}

void TPlCompiler::CheckNotNullSource(const TPlVarType &target, const TExprNode *value) const
{
    // NULL written where a NOT NULL variable takes it (NATURALN, SIMPLE_INTEGER ..) is refused
    // here; a null computed while the code runs is ORA-06502 then
    const auto *literal = value ? value->As<TLiteralExpr>() : nullptr;
    if (target.NotNull && literal && literal->LitKind == TLiteralKind::lkNull) {
        Fail(value->Offset, 382, QStringLiteral("expression is of wrong type"));
    }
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
        // the name before => is a parameter of the called function, never a variable
        if (afterDot || beforeDotOrParen || lex.Tokens[i + 1].IsOp("=>")) {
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
            CheckAssocSource(sym->Type, a.Value.get());
            CheckNotNullSource(sym->Type, a.Value.get());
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
            for (size_t i = 2; i < argc; ++i) {
                if (f->Args[i].Name.IsEmpty() || f->Args[i].Name.Name == QLatin1String("KEEPERRORSTACK")) {
                    c->Keep = CompileExpr(f->Args[i].Value.get());
                }
            }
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

TCStmtPtr TPlCompiler::NullStatement()
{
    return std::make_unique<TCNull>();
}

}  // namespace engine
