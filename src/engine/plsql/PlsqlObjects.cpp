// Object types and collection types of the schema (CREATE TYPE) as PL/SQL uses them: their
// type information, constructors, attribute access inside methods, and method calls.
//
// An object is a record whose type says IsObject: a variable of an object type is atomically
// NULL until a constructor or another object is assigned to it. Methods run in the compiled
// TYPE BODY (a unit like a package); member methods and constructors receive SELF as their first
// parameter, IN for functions and IN OUT for procedures and constructors.

#include "engine/plsql/PlsqlInterp.h"

namespace engine {

namespace {

void ObjAddErrors(std::vector<TPlsqlUnit::TError> &out, const std::vector<ECompile> &errors, const QString &text,
                  int unitOffset)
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

// The attribute-value constructor: TYPE(a1, a2, ..), positional or named.
struct TCObjConstruct : TCExpr {
    TPlTypeInfoPtr Type;
    std::vector<TCExprPtr> Args;  // by attribute
    TPlValue Eval(TPlExec &x) override
    {
        auto r = std::make_shared<TPlRecord>();
        r->Type = Type;
        r->Values.resize(Type->FieldNames.size());
        for (size_t i = 0; i < Args.size(); ++i) {
            PlCoerceInto(r->Values[i], Type->FieldTypes[i], Args[i]->Eval(x));
        }
        return TPlValue::Composite(std::move(r));
    }
};

// A method call: member (Self set), static, or a user-defined constructor (Construct).
struct TCMethodCall : TCExpr {
    std::unique_ptr<TCLValue> Self;
    TPlTypeInfoPtr Type;
    TPlExternalSubPtr Sub;
    bool Construct = false;
    std::vector<TCExprPtr> Args;  // by parameter (SELF included); null: not given
    std::vector<bool> Given;
    std::vector<std::pair<size_t, std::unique_ptr<TCLValue>>> Outs;
    TPlValue Eval(TPlExec &x) override
    {
        std::vector<TPlValue> args(Sub->Params.size());
        if (Construct) {
            auto r = std::make_shared<TPlRecord>();
            r->Type = Type;
            r->Values.resize(Type->FieldNames.size());
            args[0] = TPlValue::Composite(std::move(r));
        } else if (Self) {
            args[0] = Self->Read(x);
            if (args[0].IsNull()) {
                PlThrow(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
            }
            if (args[0].C && args[0].C.use_count() > 1) {
                args[0].C = args[0].C->Clone();
            }
        }
        for (size_t i = 0; i < Args.size(); ++i) {
            if (Args[i]) {
                args[i] = Args[i]->Eval(x);
            }
        }
        TPlValue result = PlInvokeNested(x, *Sub, args, Given);
        if (Construct) {
            return std::move(args[0]);
        }
        if (Self && Sub->Params[0].Mode != TPlParamMode::pmIn) {
            Self->Store(x, std::move(args[0]));
        }
        for (auto &o : Outs) {
            o.second->Store(x, std::move(args[o.first]));
        }
        return result;
    }
};

struct TCMethodStmt : TCStmt {
    TCExprPtr Call;
    TPlFlow Exec(TPlExec &x) override
    {
        Call->Eval(x);
        return TPlFlow::flNormal;
    }
};

}  // namespace

TCStmtPtr PlMethodStatement(TCExprPtr &e)
{
    if (!dynamic_cast<TCMethodCall *>(e.get())) {
        return nullptr;
    }
    auto s = std::make_unique<TCMethodStmt>();
    s->Call = std::move(e);
    return s;
}

std::shared_ptr<const TPlTypeInfo> PlsqlBuildTypeInfo(const QString &owner, const QString &name, const TPlUnit &spec,
                                                      const QString &statement, TPlsqlResolver *resolver,
                                                      const TPlsqlMethodInvoker &invoker,
                                                      std::vector<TPlsqlUnit::TError> &errors)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Name = name;
    info->Owner = owner;
    TPlCompiler c(statement);
    c.Resolver = resolver;
    c.Levels.emplace_back();
    c.Levels.back().Scopes.emplace_back();
    std::vector<ECompile> errs;
    try {
        if (!spec.TypeDef) {
            c.Fail(spec.UnitOffset, 103, QStringLiteral("Encountered the symbol \"end-of-file\""));
        }
        const TPlTypeDef &def = *spec.TypeDef;
        switch (def.Kind) {
        case TPlTypeDefKind::tdObject: {
            info->Kind = TPlTypeInfo::ckRecord;
            info->IsObject = true;
            if (def.Fields.empty()) {
                c.Fail(spec.UnitOffset, 0,
                       QStringLiteral("PLS-00589: no attributes found in object type \"%1\"").arg(name));
            }
            for (const TPlField &f : def.Fields) {
                if (info->FieldIndex(f.Name.Name) >= 0) {
                    errs.push_back(ECompile{f.Name.Offset, 410,
                                            QStringLiteral("duplicate fields in RECORD,TABLE or argument list are not permitted")});
                    continue;
                }
                try {
                    info->FieldTypes.push_back(c.TypeOf(f.Type));
                } catch (const ECompile &e) {
                    errs.push_back(e);
                    info->FieldTypes.emplace_back();
                }
                info->FieldNames.push_back(f.Name.Name);
                info->FieldDefaults.push_back(nullptr);
            }
            std::map<QString, size_t> counts;
            for (const auto &m : def.Methods) {
                auto sub = std::make_shared<TPlExternalSub>();
                const QString member = m->Name.Name;
                sub->Name = QStringLiteral("%1.%2.%3").arg(owner, name, member);
                const bool constructor = m->Method == TPlMethodKind::mkConstructor;
                if (constructor && member != name) {
                    errs.push_back(ECompile{m->Name.Offset, 0,
                                            QStringLiteral("PLS-00658: constructor method name must match type name")});
                }
                sub->IsFunction = m->IsFunction && !constructor;
                if (m->Method != TPlMethodKind::mkStatic) {
                    sub->Params.push_back({QStringLiteral("SELF"), sub->IsFunction ? TPlParamMode::pmIn : TPlParamMode::pmInOut,
                                           false, 0});
                }
                for (const TPlParam &p : m->Params) {
                    sub->Params.push_back({p.Name.Name, p.Mode, p.Default != nullptr, 0});
                }
                sub->Invoke = invoker ? invoker(member, counts[member]++) : nullptr;
                info->Methods[member].push_back({std::move(sub), m->Method});
            }
            break;
        }
        case TPlTypeDefKind::tdNestedTable:
        case TPlTypeDefKind::tdVarray:
            info->Kind = def.Kind == TPlTypeDefKind::tdVarray ? TPlTypeInfo::ckVarray : TPlTypeInfo::ckNested;
            info->Element = c.TypeOf(def.ElementType);
            info->Element.NotNull = def.ElementNotNull;
            info->Limit = def.Limit;
            if (def.Kind == TPlTypeDefKind::tdVarray && def.Limit <= 0) {
                c.Fail(def.ElementType.Offset, 0, QStringLiteral("PLS-00537: A VARRAY must have a positive limit"));
            }
            break;
        default:
            c.Fail(spec.UnitOffset, 103, QStringLiteral("Encountered the symbol \"%1\"").arg(name));
        }
    } catch (const ECompile &e) {
        errs.push_back(e);
    }
    for (ECompile &e : errs) {
        if (e.Number == 0 && e.Text.startsWith(QLatin1String("PLS-"))) {
            e.Number = e.Text.mid(4, 5).toInt();
            e.Text = e.Text.mid(11);
        }
    }
    ObjAddErrors(errors, errs, statement, spec.UnitOffset);
    return errs.empty() ? info : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Compiler

TPlTypeInfoPtr TPlCompiler::SchemaType(const QStringList &parts, int offset)
{
    TPlTypeInfoPtr t = Names().FindType(parts);
    if (t && t->Invalid) {
        Fail(offset, 905, QStringLiteral("object %1.%2 is invalid").arg(t->Owner, t->Name));
    }
    return t;
}

bool TPlCompiler::SelfAttribute(const QString &name, TCLValue &lv, TPlVarType *type)
{
    if (!SelfType || SelfLevel < 0 || SelfLevel >= int(Levels.size())) {
        return false;
    }
    int up = 0;
    if (Find(name, &up)) {
        return false;
    }
    const int f = SelfType->FieldIndex(name);
    if (f < 0) {
        return false;
    }
    lv.Up = int(Levels.size()) - 1 - SelfLevel;
    lv.Slot = 0;
    lv.Type.Kind = TPlTypeKind::tkComposite;
    lv.Type.Composite = SelfType;
    TCLValue::TStep step;
    step.Field = name;
    lv.Steps.push_back(std::move(step));
    *type = SelfType->FieldTypes[size_t(f)];
    return true;
}

TCExprPtr TPlCompiler::CompileMethodCall(std::unique_ptr<TCLValue> self, const TPlTypeInfo &type, const QString &method,
                                         const TFunctionCallExpr *call, int offset)
{
    const bool wantProc = WantProcedure;
    WantProcedure = false;
    auto it = type.Methods.find(method);
    if (it == type.Methods.end()) {
        return nullptr;
    }
    const std::vector<TFunctionArg> *args = call ? &call->Args : nullptr;
    const size_t argc = args ? args->size() : 0;
    const bool constructor = method == type.Name && !self;
    const TPlTypeInfo::TMethod *chosen = nullptr;
    std::vector<int> mapping;
    bool wrongKind = false;
    for (const TPlTypeInfo::TMethod &m : it->second) {
        const bool isStatic = m.Kind == TPlMethodKind::mkStatic;
        if ((m.Kind == TPlMethodKind::mkConstructor) != constructor || (!constructor && (self != nullptr) == isStatic)) {
            continue;
        }
        if (!constructor && m.Sub->IsFunction == wantProc) {
            wrongKind = true;
            continue;
        }
        const size_t first = isStatic ? 0 : 1;
        std::vector<int> map(m.Sub->Params.size(), -1);
        bool ok = argc + first <= m.Sub->Params.size();
        for (size_t i = 0; i < argc && ok; ++i) {
            const TFunctionArg &a = (*args)[i];
            size_t index = first + i;
            if (!a.Name.IsEmpty()) {
                index = m.Sub->Params.size();
                for (size_t p = first; p < m.Sub->Params.size(); ++p) {
                    if (m.Sub->Params[p].Name == a.Name.Name) {
                        index = p;
                    }
                }
            }
            if (index >= m.Sub->Params.size() || map[index] >= 0) {
                ok = false;
                break;
            }
            map[index] = int(i);
        }
        for (size_t p = first; p < m.Sub->Params.size() && ok; ++p) {
            ok = map[p] >= 0 || m.Sub->Params[p].HasDefault;
        }
        if (ok) {
            chosen = &m;
            mapping = std::move(map);
            break;
        }
    }
    if (!chosen) {
        if (constructor) {
            return nullptr;  // the attribute-value constructor may match
        }
        if (wrongKind) {
            Fail(offset, wantProc ? 221 : 222,
                 wantProc ? QStringLiteral("'%1' is not a procedure or is undefined").arg(method)
                               : QStringLiteral("no function with name '%1' exists in this scope").arg(method));
        }
        Fail(offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(method));
    }
    auto c = std::make_unique<TCMethodCall>();
    c->Sub = chosen->Sub;
    c->Construct = constructor;
    c->Self = std::move(self);
    c->Args.resize(chosen->Sub->Params.size());
    c->Given.assign(chosen->Sub->Params.size(), false);
    const size_t first = chosen->Kind == TPlMethodKind::mkStatic ? 0 : 1;
    if (first == 1) {
        c->Given[0] = true;
    }
    for (size_t p = first; p < chosen->Sub->Params.size(); ++p) {
        if (mapping[p] < 0) {
            continue;
        }
        c->Given[p] = true;
        const TExprNode *e = (*args)[size_t(mapping[p])].Value.get();
        if (chosen->Sub->Params[p].Mode != TPlParamMode::pmIn) {
            c->Outs.emplace_back(p, CompileTarget(e));
        }
        if (chosen->Sub->Params[p].Mode != TPlParamMode::pmOut) {
            c->Args[p] = CompileExpr(e);
        }
    }
    return c;
}

TCExprPtr TPlCompiler::CompileObjectRef(const TExprNode *e, const std::vector<TIdent> &name, const TFunctionCallExpr *call)
{
    QStringList parts;
    for (const TIdent &i : name) {
        parts << i.Name;
    }
    int up = 0;
    const TPlSymbol *first = Find(parts[0], &up);
    // a method of a variable (or of SELF inside a method): v.m(..), v.f.m(..), m(..)
    if ((first && (first->Kind == TPlSymbol::syVar || first->Kind == TPlSymbol::syConst)) || (!first && SelfType)) {
        auto lv = std::make_unique<TCLValue>();
        TPlVarType t;
        bool found = false;
        if (name.size() >= 2) {
            if (call) {
                TFunctionCallExpr prefix;
                prefix.Name.assign(name.begin(), name.end() - 1);
                found = BuildPath(&prefix, *lv, &t);
            } else {
                TColumnRefExpr prefix;
                prefix.Parts.assign(name.begin(), name.end() - 1);
                found = BuildPath(&prefix, *lv, &t);
            }
            if (!found && !first && SelfType && name.size() == 2 && SelfAttribute(parts[0], *lv, &t)) {
                found = true;
            }
        } else if (!first && SelfType && SelfType->Methods.count(parts[0]) && SelfLevel >= 0) {
            // a method of SELF called without "SELF."
            lv->Up = int(Levels.size()) - 1 - SelfLevel;
            lv->Slot = 0;
            lv->Type.Kind = TPlTypeKind::tkComposite;
            lv->Type.Composite = SelfType;
            t = lv->Type;
            found = true;
        }
        const TPlTypeInfo *info = found ? PlCompositeInfo(t) : nullptr;
        if (info && info->IsObject) {
            const auto it = info->Methods.find(parts.back());
            if (it != info->Methods.end() && it->second.front().Kind != TPlMethodKind::mkStatic) {
                return CompileMethodCall(std::move(lv), *info, parts.back(), call, e->Offset);
            }
        }
    }
    if (first) {
        return nullptr;
    }
    // a constructor: TYPE(..), SCHEMA.TYPE(..)
    if (call && name.size() <= 2) {
        if (TPlTypeInfoPtr type = SchemaType(parts, e->Offset)) {
            if (type->IsCollection()) {
                std::vector<TCExprPtr> args;
                for (const TFunctionArg &a : call->Args) {
                    args.push_back(CompileExpr(a.Value.get()));
                }
                return PlMakeConstructor(type, std::move(args));
            }
            if (TCExprPtr user = CompileMethodCall(nullptr, *type, type->Name, call, e->Offset)) {
                static_cast<TCMethodCall *>(user.get())->Type = type;
                return user;
            }
            if (call->Args.size() != type->FieldNames.size()) {
                Fail(e->Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(type->Name));
            }
            auto c = std::make_unique<TCObjConstruct>();
            c->Type = type;
            c->Args.resize(type->FieldNames.size());
            for (size_t i = 0; i < call->Args.size(); ++i) {
                size_t index = i;
                if (!call->Args[i].Name.IsEmpty()) {
                    const int f = type->FieldIndex(call->Args[i].Name.Name);
                    if (f < 0 || c->Args[size_t(f)]) {
                        Fail(call->Args[i].Name.Offset, 306,
                             QStringLiteral("wrong number or types of arguments in call to '%1'").arg(type->Name));
                    }
                    index = size_t(f);
                }
                c->Args[index] = CompileExpr(call->Args[i].Value.get());
            }
            for (const auto &a : c->Args) {
                if (!a) {
                    Fail(e->Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(type->Name));
                }
            }
            return c;
        }
    }
    // a static method: TYPE.M(..), SCHEMA.TYPE.M(..)
    if (name.size() >= 2 && name.size() <= 3) {
        const QStringList typeName = parts.mid(0, parts.size() - 1);
        if (TPlTypeInfoPtr type = SchemaType(typeName, e->Offset)) {
            const auto it = type->Methods.find(parts.back());
            if (it == type->Methods.end() || it->second.front().Kind != TPlMethodKind::mkStatic) {
                Fail(name.back().Offset, 302, QStringLiteral("component '%1' must be declared").arg(parts.back()));
            }
            return CompileMethodCall(nullptr, *type, parts.back(), call, e->Offset);
        }
    }
    return nullptr;
}

}  // namespace engine
