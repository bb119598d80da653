// Object types and collection types of the schema (CREATE TYPE) as PL/SQL uses them: their
// type information, constructors, attribute access inside methods, and method calls.
//
// An object is a record whose type says IsObject: a variable of an object type is atomically
// NULL until a constructor or another object is assigned to it. Methods run in the compiled
// TYPE BODY (a unit like a package); member methods and constructors receive SELF as their first
// parameter, IN for functions and IN OUT for procedures and constructors.

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"

#include <limits>

namespace engine {

QString PlTypeSignature(const TPlVarType &t)
{
    switch (t.Kind) {
    case TPlTypeKind::tkAny: return QStringLiteral("?");
    case TPlTypeKind::tkInt:
    case TPlTypeKind::tkNumber: return QStringLiteral("N");
    case TPlTypeKind::tkString: return QStringLiteral("S");
    case TPlTypeKind::tkBool: return QStringLiteral("B");
    case TPlTypeKind::tkDate: return QStringLiteral("D");
    case TPlTypeKind::tkComposite:
        return t.Composite ? QStringLiteral("C:%1.%2").arg(t.Composite->Owner, t.Composite->Name) : QStringLiteral("C");
    }
    return QStringLiteral("?");
}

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

// A method call: member (Self set), static, or a user-defined constructor (Construct). A member
// method runs the override of the object's run-time type unless the call names its type
// ((SELF AS t).m()).
struct TCMethodCall : TCExpr {
    std::unique_ptr<TCLValue> Self;
    TPlTypeInfoPtr Type;
    TPlExternalSubPtr Sub;
    bool Construct = false;
    bool Virtual = false;
    const TPlTypeInfo *Static = nullptr;  // the type the call was resolved against
    QString Method;
    QString Signature;
    const TPlTypeInfo *CacheType = nullptr;  // the last run-time type and the method it runs
    TPlExternalSub *CacheSub = nullptr;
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
            // a method that may change SELF works on its own copy, unless SELF is IN OUT NOCOPY:
            // then it changes the caller's object itself
            if (Sub->Params[0].Mode != TPlParamMode::pmIn && !Sub->Params[0].NoCopy && args[0].C && args[0].C.use_count() > 1) {
                args[0].C = args[0].C->Clone();
            }
        }
        for (size_t i = 0; i < Args.size(); ++i) {
            if (Args[i]) {
                args[i] = Args[i]->Eval(x);
            }
        }
        TPlExternalSub *sub = Sub.get();
        if (Virtual && args[0].Kind == TPlValue::vkComposite) {
            const TPlTypeInfo *runtime = static_cast<const TPlRecord *>(args[0].C.get())->Type.get();
            if (runtime != Static) {
                if (runtime != CacheType) {
                    const TPlTypeInfo::TMethod *m = runtime->Override(Method, Signature, Sub->IsFunction);
                    CacheType = runtime;
                    CacheSub = m ? m->Sub.get() : Sub.get();
                }
                sub = CacheSub;
            }
        }
        TPlValue result = PlInvokeNested(x, *sub, args, Given);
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

// A member of the value of an expression, found when the value is known: f(x).m(..), t(1).a,
// TREAT(v AS t).m, (SELF AS t).m(..) (AsType: the method of that type, not the override).
struct TCDynMember : TCExpr {
    TCExprPtr Source;
    std::unique_ptr<TCLValue> Target;  // where SELF goes back after a procedure, when a variable
    QString Name;
    bool HasParens = false;
    bool WantProcedure = false;
    TPlTypeInfoPtr AsType;
    std::vector<TCExprPtr> Args;
    std::vector<QString> ArgNames;
    // the arguments' declared types where the compiler knows them (a TIMESTAMP WITH LOCAL TIME
    // ZONE variable: its value alone looks like a TIMESTAMP)
    std::vector<TPlTypeShape> ArgShapes;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue v = Source->Eval(x);
        auto *rec = v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlRecord *>(v.C.get()) : nullptr;
        if (v.Kind == TPlValue::vkComposite && !rec) {
            PlThrow(6550, QStringLiteral("PLS-00487: Invalid reference to variable '%1'").arg(Name));
        }
        const TPlTypeInfo *type = AsType ? AsType.get() : rec ? rec->Type.get() : nullptr;
        if (!HasParens && Args.empty()) {
            if (!rec) {
                return TPlValue();  // an attribute of a NULL object
            }
            const int f = type->FieldIndex(Name);
            if (f >= 0) {
                return rec->Values[size_t(f)];
            }
        }
        if (!rec) {
            PlThrow(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
        }
        auto it = type->Methods.find(Name);
        if (it == type->Methods.end()) {
            PlThrow(6550, QStringLiteral("PLS-00302: component '%1' must be declared").arg(Name));
        }
        const TPlTypeInfo::TMethod *chosen = nullptr;
        std::vector<int> map;
        // the arguments' values tell overloads of one count apart: the nearest types win
        std::vector<TPlValue> values;
        for (const TCExprPtr &a : Args) {
            values.push_back(a->Eval(x));
        }
        int chosenDistance = 0;
        for (const TPlTypeInfo::TMethod &m : it->second) {
            if (m.Kind == TPlMethodKind::mkStatic || m.Kind == TPlMethodKind::mkConstructor ||
                m.Sub->IsFunction == WantProcedure) {
                continue;
            }
            std::vector<int> mapping(m.Sub->Params.size(), -1);
            bool ok = Args.size() + 1 <= m.Sub->Params.size();
            for (size_t i = 0; i < Args.size() && ok; ++i) {
                size_t index = i + 1;
                if (!ArgNames[i].isEmpty()) {
                    index = m.Sub->Params.size();
                    for (size_t p = 1; p < m.Sub->Params.size(); ++p) {
                        if (m.Sub->Params[p].Name == ArgNames[i]) {
                            index = p;
                        }
                    }
                }
                ok = index < m.Sub->Params.size() && mapping[index] < 0;
                if (ok) {
                    mapping[index] = int(i);
                }
            }
            for (size_t p = 1; p < m.Sub->Params.size() && ok; ++p) {
                ok = mapping[p] >= 0 || m.Sub->Params[p].HasDefault;
            }
            int distance = 0;
            for (size_t p = 1; p < m.Sub->Params.size() && ok && it->second.size() > 1; ++p) {
                if (mapping[p] >= 0 && p - 1 < m.ParamTypes.size()) {
                    const size_t a = size_t(mapping[p]);
                    // a datetime, a number or text of a declared type counts as that type; any
                    // other value as what it holds
                    const bool declared = a < ArgShapes.size() && !ArgShapes[a].Null &&
                                          ((ArgShapes[a].Class == 4 && ArgShapes[a].Code != TOraTypeCode::otUnknown) ||
                                           ArgShapes[a].Class == 1 ||
                                           (ArgShapes[a].Class == 2 && ArgShapes[a].Code != TOraTypeCode::otUnknown));
                    const int d = PlValueDistance(declared ? ArgShapes[a] : PlShapeOfValue(values[a]), PlShapeOf(m.ParamTypes[p - 1]));
                    ok = d >= 0;
                    distance += std::max(d, 0);
                }
            }
            if (ok && (!chosen || distance < chosenDistance)) {
                chosen = &m;
                chosenDistance = distance;
                map = std::move(mapping);
                if (distance == 0) {
                    break;
                }
            }
        }
        if (!chosen) {
            PlThrow(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(Name));
        }
        const TPlTypeInfo::TMethod *run = chosen;
        if (!AsType && rec->Type.get() != type) {
            if (const TPlTypeInfo::TMethod *o = rec->Type->Override(Name, chosen->Signature, chosen->Sub->IsFunction)) {
                run = o;
            }
        }
        TPlExternalSub &sub = *run->Sub;
        std::vector<TPlValue> args(sub.Params.size());
        std::vector<bool> given(sub.Params.size(), false);
        given[0] = true;
        if (sub.Params[0].Mode != TPlParamMode::pmIn && v.C.use_count() > 1) {
            v.C = v.C->Clone();
        }
        args[0] = std::move(v);
        for (size_t p = 1; p < map.size(); ++p) {
            if (map[p] >= 0) {
                args[p] = std::move(values[size_t(map[p])]);
                given[p] = true;
            }
        }
        TPlValue result = PlInvokeNested(x, sub, args, given);
        if (Target && sub.Params[0].Mode != TPlParamMode::pmIn) {
            Target->Store(x, std::move(args[0]));
        }
        return result;
    }
};

// TREAT(v AS t): the object when it is a t (or a subtype of t), NULL otherwise.
struct TCTreat : TCExpr {
    TCExprPtr Source;
    TPlTypeInfoPtr Type;
    TPlValue Eval(TPlExec &x) override
    {
        TPlValue v = Source->Eval(x);
        if (v.Kind != TPlValue::vkComposite) {
            return TPlValue();
        }
        auto *rec = dynamic_cast<TPlRecord *>(v.C.get());
        if (!rec || !rec->Type->IsSubtypeOf(*Type)) {
            return TPlValue();
        }
        return v;
    }
};

// v IS [NOT] OF ([ONLY] t, ..): NULL for a NULL object.
struct TCIsOf : TCExpr {
    TCExprPtr Source;
    std::vector<std::pair<TPlTypeInfoPtr, bool>> Types;  // type, ONLY
    bool Not = false;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue v = Source->Eval(x);
        auto *rec = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(v.C.get()) : nullptr;
        if (!rec) {
            return TPlValue();
        }
        bool hit = false;
        for (const auto &[type, only] : Types) {
            hit = hit || (only ? rec->Type.get() == type.get() ||
                                     (rec->Type->Name == type->Name && rec->Type->Owner == type->Owner)
                               : rec->Type->IsSubtypeOf(*type));
        }
        return TPlValue::Bool(hit != Not);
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
    if (!dynamic_cast<TCMethodCall *>(e.get()) && !dynamic_cast<TCDynMember *>(e.get())) {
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
            info->Final = def.Final;
            info->Instantiable = def.Instantiable;
            const QString self = owner + QLatin1Char('.') + name;
            if (!def.Supertype.Name.IsEmpty()) {
                QStringList parts;
                if (!def.Supertype.Schema.IsEmpty()) {
                    parts << def.Supertype.Schema.Name;
                }
                parts << def.Supertype.Name.Name;
                TPlTypeInfoPtr super = c.Resolver ? c.Resolver->FindType(parts) : nullptr;
                if (!super) {
                    c.Fail(def.Supertype.Offset, 201,
                           QStringLiteral("identifier '%1' must be declared").arg(parts.join(QLatin1Char('.'))));
                }
                if (super->Invalid) {
                    c.Fail(def.Supertype.Offset, 905, QStringLiteral("object %1.%2 is invalid").arg(super->Owner, super->Name));
                }
                if (!super->IsObject) {
                    c.Fail(def.Supertype.Offset, 580, QStringLiteral("supertype must be an object type"));
                }
                if (super->Final) {
                    c.Fail(def.Supertype.Offset, 590, QStringLiteral("attempting to create a subtype UNDER a FINAL type"));
                }
                info->Supertype = super;
                info->FieldNames = super->FieldNames;
                info->FieldTypes = super->FieldTypes;
                info->FieldDefaults = super->FieldDefaults;
                for (const auto &[member, overloads] : super->Methods) {
                    if (member == super->Name) {
                        continue;  // constructors are not inherited
                    }
                    for (TPlTypeInfo::TMethod m : overloads) {
                        if (m.Kind == TPlMethodKind::mkConstructor) {
                            continue;
                        }
                        m.Inherited = true;
                        m.Overriding = false;
                        if (m.ReturnsOwnType) {
                            m.ReturnType.Kind = TPlTypeKind::tkComposite;
                            m.ReturnType.Composite = super;
                            m.ReturnsOwnType = false;
                        }
                        info->Methods[member].push_back(std::move(m));
                    }
                }
            } else if (def.Fields.empty()) {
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
            bool abstractMethods = false;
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
                    const TPlParamMode selfMode = m->ExplicitSelf ? m->SelfMode
                                                  : sub->IsFunction ? TPlParamMode::pmIn
                                                                    : TPlParamMode::pmInOut;
                    sub->Params.push_back({QStringLiteral("SELF"), selfMode, false, 0});
                    sub->Params.back().NoCopy = m->ExplicitSelf && m->SelfNoCopy && selfMode == TPlParamMode::pmInOut;
                }
                TPlTypeInfo::TMethod method;
                method.Kind = m->Method;
                method.Final = m->FinalMethod;
                method.Instantiable = m->Instantiable;
                method.Overriding = m->Overriding;
                method.DeclaredIn = self;
                for (const TPlParam &p : m->Params) {
                    TPlVarType pt;
                    // the type itself (ORDER methods, copies) is not known before it is built
                    const bool itself = p.Type.UserDefined && p.Type.Name == name &&
                                        (p.Type.Schema.IsEmpty() || p.Type.Schema.Name == owner) && p.Type.Attribute.isEmpty();
                    try {
                        if (!itself) {
                            pt = c.TypeOf(p.Type);
                        }
                    } catch (const ECompile &e) {
                        errs.push_back(e);
                    }
                    sub->Params.push_back({p.Name.Name, p.Mode, p.Default != nullptr, PlClassOfType(pt)});
                    method.Signature += (itself ? QStringLiteral("C:%1.%2").arg(owner, name) : PlTypeSignature(pt)) +
                                        QLatin1Char(',');
                    method.ParamTypes.push_back(pt);
                }
                if (m->IsFunction && !constructor) {
                    method.Signature += QLatin1Char(':');
                    if (m->ReturnType) {
                        const TTypeSpec &r = *m->ReturnType;
                        if (r.UserDefined && r.Name == name && (r.Schema.IsEmpty() || r.Schema.Name == owner) && r.Attribute.isEmpty()) {
                            method.ReturnsOwnType = true;
                        } else {
                            try {
                                method.ReturnType = c.TypeOf(r);
                            } catch (const ECompile &) {
                                // the type body reports it; overload choice goes without it
                            }
                        }
                    }
                }
                if (m->Method == TPlMethodKind::mkStatic) {
                    method.Signature.prepend(QLatin1Char('S'));
                    if (m->Overriding) {
                        // a static method belongs to its type: nothing inherited is overridden
                        errs.push_back(ECompile{m->Name.Offset, 169,
                                                QStringLiteral("modifier 'STATIC' conflicts with prior 'OVERRIDING' specification")});
                    }
                }
                if (!m->Instantiable) {
                    abstractMethods = true;
                    if (m->FinalMethod) {
                        errs.push_back(ECompile{m->Name.Offset, 639, QStringLiteral("NOT INSTANTIABLE method cannot be FINAL")});
                    }
                }
                // the compiled unit holds every method of the name, NOT INSTANTIABLE ones too
                const size_t index = counts[member]++;
                sub->Invoke = invoker && m->Instantiable ? invoker(member, index) : nullptr;
                if (!m->Instantiable) {
                    const QString qualified = sub->Name;
                    sub->Invoke = [qualified](TPlsqlRunContext &, std::vector<TPlValue> &, const std::vector<bool> &) -> TPlValue {
                        PlThrow(4067, QStringLiteral("not executed, %1 does not exist").arg(qualified));
                    };
                }
                method.Sub = std::move(sub);
                // an inherited method of the same signature: overriding it needs OVERRIDING and
                // is refused for a FINAL one
                std::vector<TPlTypeInfo::TMethod> &list = info->Methods[member];
                bool replaced = false;
                for (TPlTypeInfo::TMethod &old : list) {
                    if (!old.Inherited || old.Signature != method.Signature || !old.Sub || old.Sub->IsFunction != method.Sub->IsFunction) {
                        continue;
                    }
                    if (old.Final) {
                        errs.push_back(ECompile{m->Name.Offset, 637, QStringLiteral("FINAL method cannot be overriden")});
                    } else if (!m->Overriding) {
                        errs.push_back(ECompile{m->Name.Offset, 636,
                                                QStringLiteral("method '%1' overrides an inherited method: OVERRIDING is required")
                                                    .arg(member)});
                    }
                    old = std::move(method);
                    replaced = true;
                    break;
                }
                if (!replaced) {
                    if (m->Overriding) {
                        errs.push_back(ECompile{m->Name.Offset, 635, QStringLiteral("method does not override")});
                    }
                    list.push_back(std::move(method));
                }
            }
            // an instantiable type must implement every NOT INSTANTIABLE method it has
            for (const auto &[member, overloads] : info->Methods) {
                for (const TPlTypeInfo::TMethod &m : overloads) {
                    abstractMethods = abstractMethods || !m.Instantiable;
                }
            }
            if (abstractMethods && info->Instantiable) {
                c.Fail(spec.UnitOffset, 641, QStringLiteral("An INSTANTIABLE type must implement its NOT INSTANTIABLE methods"));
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
    if (!t) {
        t = PlsqlBuiltinObjectType(parts);
    }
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
    int bestScore = std::numeric_limits<int>::min();
    int bestDistance = 0;
    std::vector<int> argClasses(argc, 0);
    std::vector<TPlTypeShape> argShapes;
    for (size_t i = 0; i < argc; ++i) {
        argClasses[i] = ClassOf((*args)[i].Value.get());
        if (it->second.size() > 1) {
            argShapes.push_back(ShapeOf((*args)[i].Value.get()));
        }
    }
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
        if (!ok) {
            continue;
        }
        // overloads of one count: the one whose parameter types the arguments match
        int score = 0;
        for (size_t p = first; p < m.Sub->Params.size(); ++p) {
            if (map[p] < 0) {
                continue;
            }
            const int want = m.Sub->Params[p].TypeClass;
            const int have = argClasses[size_t(map[p])];
            score += want != 0 && have != 0 ? (want == have ? 2 : -2) : 0;
        }
        // then the nearest types (a CLOB to a CLOB parameter, an object to its own type)
        int distance = 0;
        const QStringList signature = argShapes.empty() ? QStringList() : m.Signature.split(QLatin1Char(','));
        for (size_t p = first; p < m.Sub->Params.size() && !argShapes.empty() && ok; ++p) {
            if (map[p] >= 0 && p - first < m.ParamTypes.size()) {
                TPlTypeShape want = PlShapeOf(m.ParamTypes[p - first]);
                // a parameter of the method's own type (not built when the parameter was read)
                // is known by the name its signature holds
                if (const qsizetype at = qsizetype(p - first); want.Class == 0 && at < signature.size()) {
                    QString sig = signature[at];
                    if (at == 0 && sig.startsWith(QLatin1Char('S'))) {
                        sig = sig.mid(1);
                    }
                    if (sig.startsWith(QLatin1String("C:"))) {
                        want.Class = 5;
                        want.TypeName = sig.mid(2);
                    }
                }
                const int d = PlOverloadDistance(argShapes[size_t(map[p])], want);
                ok = d >= 0;
                distance += std::max(d, 0);
            }
        }
        if (!ok) {
            continue;
        }
        // SELF is a parameter too: a method a nearer type of the hierarchy declares is a closer
        // match than its supertype's one that the same arguments fit
        if (self && !isStatic) {
            int up = 0;
            for (const TPlTypeInfo *t = &type; t && t->Owner + QLatin1Char('.') + t->Name != m.DeclaredIn; t = t->Supertype.get()) {
                ++up;
            }
            distance += up;
        }
        if (score > bestScore || (score == bestScore && distance < bestDistance)) {
            bestScore = score;
            bestDistance = distance;
            chosen = &m;
            mapping = std::move(map);
        }
    }
    // a user-defined constructor taken only by converting an argument gives way to the
    // attribute-value constructor where each argument has its attribute's kind
    if (chosen && constructor && bestScore < 0 && argc == type.FieldTypes.size()) {
        bool exact = true;
        for (size_t i = 0; i < argc && exact; ++i) {
            const TPlVarType &field = type.FieldTypes[i];
            const int want = PlIsCompositeType(field) ? 5 : PlClassOfType(field);
            exact = (*args)[i].Name.IsEmpty() && argClasses[i] != 0 && want == argClasses[i];
        }
        if (exact) {
            chosen = nullptr;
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
    c->Virtual = self && !constructor && chosen->Kind != TPlMethodKind::mkStatic;
    c->Static = &type;
    c->Method = method;
    c->Signature = chosen->Signature;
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
    // ... or of a stored package's variable: pkg.v.m(..)
    if ((first && (first->Kind == TPlSymbol::syVar || first->Kind == TPlSymbol::syConst)) || (!first && SelfType) ||
        (!first && name.size() >= 3)) {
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
        } else if (!first && SelfType && SelfType->Methods.count(parts[0]) && SelfLevel >= 0 && parts[0] != SelfType->Name) {
            // a method of SELF called without "SELF." (the type's own name is its constructor,
            // called as in a static method)
            lv->Up = int(Levels.size()) - 1 - SelfLevel;
            lv->Slot = 0;
            lv->Type.Kind = TPlTypeKind::tkComposite;
            lv->Type.Composite = SelfType;
            t = lv->Type;
            found = true;
        }
        if (found && call && t.Code == TOraTypeCode::otXmlType) {
            TColumnRefExpr self;
            self.Offset = e->Offset;
            self.Parts.assign(name.begin(), name.end() - 1);
            if (TCExprPtr method = CompileXmlMethod(&self, parts.back(), call, e->Offset)) {
                return method;
            }
        }
        const TPlTypeInfo *info = found ? PlCompositeInfo(t) : nullptr;
        if (info && info->IsObject) {
            const auto it = info->Methods.find(parts.back());
            if (it != info->Methods.end() && it->second.front().Kind != TPlMethodKind::mkStatic) {
                return CompileMethodCall(std::move(lv), *info, parts.back(), call, e->Offset);
            }
        }
        if (found && call && first && name.size() >= 3 && t.Kind == TPlTypeKind::tkAny) {
            // a method of a field whose type is known only at run time (an object column of a
            // cursor's row: r.o.m(..)); the instance's type finds the method then
            TColumnRefExpr prefix;
            prefix.Offset = e->Offset;
            prefix.Parts.assign(name.begin(), name.end() - 1);
            auto d = std::make_unique<TCDynMember>();
            d->Name = parts.back();
            d->HasParens = call->HasParens;
            d->WantProcedure = WantProcedure;
            WantProcedure = false;
            d->Source = CompileExpr(&prefix);
            for (const TFunctionArg &a : call->Args) {
                d->Args.push_back(CompileExpr(a.Value.get()));
                d->ArgNames.push_back(a.Name.Name);
                d->ArgShapes.push_back(ShapeOf(a.Value.get()));
            }
            return d;
        }
    }
    if (first) {
        return nullptr;
    }
    // a constructor of a collection type a stored package declares: PKG.T(..), SCHEMA.PKG.T(..)
    if (call && name.size() >= 2 && name.size() <= 3) {
        TPlVarType declared;
        const TPlTypeInfo *info = nullptr;
        bool found = Names().FindPackageType(parts, declared);
        if (!found) {
            // a collection or record type of a built-in package (DBMS_SQL.VARCHAR2_TABLE())
            if (TPlTypeInfoPtr builtin = PlsqlFindBuiltinType(parts)) {
                declared.Kind = TPlTypeKind::tkComposite;
                declared.Composite = std::move(builtin);
                found = true;
            }
        }
        if (found && (info = PlCompositeInfo(declared)) &&
            (info->Kind == TPlTypeInfo::ckAssoc ||
             (info->Kind == TPlTypeInfo::ckRecord && !info->IsObject && info->RowTypeOf.isEmpty() && !info->RowTypeCursor))) {
            return CompileQualified(declared.Composite, *call);
        }
        if (info && (info->Kind == TPlTypeInfo::ckNested || info->Kind == TPlTypeInfo::ckVarray)) {
            std::vector<TCExprPtr> args;
            for (const TFunctionArg &a : call->Args) {
                args.push_back(CompileExpr(a.Value.get()));
            }
            return PlMakeConstructor(declared.Composite, std::move(args));
        }
    }
    // an object type named alone calls its user-defined constructor without parameters
    // (RETURN T; in a static function of T)
    if (!call && name.size() == 1 && !WantProcedure) {
        if (TPlTypeInfoPtr type = SchemaType(parts, e->Offset);
            type && type->IsObject && type->Instantiable && type->Methods.count(type->Name)) {
            if (TCExprPtr user = CompileMethodCall(nullptr, *type, type->Name, nullptr, e->Offset)) {
                static_cast<TCMethodCall *>(user.get())->Type = type;
                return user;
            }
        }
    }
    // a constructor: TYPE(..), SCHEMA.TYPE(..)
    if (call && name.size() <= 2) {
        if (TPlTypeInfoPtr type = SchemaType(parts, e->Offset)) {
            if (type->IsObject && !type->Instantiable) {
                Fail(e->Offset, 713, QStringLiteral("attempting to instantiate a type that is NOT INSTANTIABLE"));
            }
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
    if (TCExprPtr xml = CompileXmlStatic(name, call, e->Offset)) {
        return xml;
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

bool PlCompareObjects(TPlExec &x, const TPlValue &a, const TPlValue &b, int *result)
{
    const auto *ra = dynamic_cast<const TPlRecord *>(a.C.get());
    const auto *rb = dynamic_cast<const TPlRecord *>(b.C.get());
    if (!ra || !rb || !ra->Type->IsObject || !rb->Type->IsObject) {
        PlCompositeMisuse();
    }
    for (const auto &[name, overloads] : ra->Type->Methods) {
        for (const TPlTypeInfo::TMethod &m : overloads) {
            if (m.Kind == TPlMethodKind::mkMap) {
                auto mapOf = [&, &name = name](const TPlValue &v, const TPlRecord &r) {
                    const TPlTypeInfo::TMethod *own = r.Type->Override(name, m.Signature, true);
                    TPlExternalSub &sub = *(own ? own->Sub : m.Sub);
                    std::vector<TPlValue> args{v};
                    args.resize(sub.Params.size());
                    return PlInvokeNested(x, sub, args, std::vector<bool>(args.size(), true));
                };
                const TPlValue va = mapOf(a, *ra);
                const TPlValue vb = mapOf(b, *rb);
                if (va.IsNull() || vb.IsNull()) {
                    return false;
                }
                *result = PlCompare(va, vb);
                return true;
            }
            if (m.Kind == TPlMethodKind::mkOrder) {
                std::vector<TPlValue> args{a, b};
                args.resize(m.Sub->Params.size());
                const TPlValue r = PlInvokeNested(x, *m.Sub, args, std::vector<bool>(args.size(), true));
                if (r.IsNull()) {
                    return false;
                }
                const int sign = PlCompare(r, TPlValue::Int(0));
                *result = sign < 0 ? -1 : sign > 0 ? 1 : 0;
                return true;
            }
        }
    }
    PlThrow(6550, QStringLiteral("PLS-00526: A MAP or ORDER function is required for comparing objects in PL/SQL"));
}

TPlTypeInfoPtr TPlCompiler::ObjectTypeOf(const TExprNode *e)
{
    const auto *ref = e->As<TTypeRefExpr>();
    if (!ref) {
        Fail(e->Offset, 103, QStringLiteral("Encountered the symbol \"%1\"").arg(FText.mid(e->Offset, e->Length)));
    }
    TPlVarType t = TypeOf(ref->Type);
    const TPlTypeInfo *info = PlCompositeInfo(t);
    if (!info || !info->IsObject) {
        Fail(e->Offset, 382, QStringLiteral("expression is of wrong type"));
    }
    return t.Composite;
}

TCExprPtr TPlCompiler::CompileObjectForm(const TFunctionCallExpr *call)
{
    const QString &name = call->Name.front().Name;
    if (name == QLatin1String("TREAT") && call->Args.size() == 2 && call->Args[1].Value->As<TTypeRefExpr>()) {
        auto t = std::make_unique<TCTreat>();
        t->Source = CompileExpr(call->Args[0].Value.get());
        t->Type = ObjectTypeOf(call->Args[1].Value.get());
        return t;
    }
    if ((name == QLatin1String("IS OF") || name == QLatin1String("IS NOT OF")) && call->Args.size() >= 2) {
        auto t = std::make_unique<TCIsOf>();
        t->Not = name == QLatin1String("IS NOT OF");
        t->Source = CompileExpr(call->Args[0].Value.get());
        for (size_t i = 1; i < call->Args.size(); ++i) {
            t->Types.emplace_back(ObjectTypeOf(call->Args[i].Value.get()), !call->Args[i].Name.IsEmpty());
        }
        return t;
    }
    if (name == QLatin1String("SELF AS")) {
        // a generalized invocation stands only before a method
        Fail(call->Offset, 103, QStringLiteral("Encountered the symbol \")\""));
    }
    return nullptr;
}

TCExprPtr TPlCompiler::CompileMemberOf(const TFunctionCallExpr *call)
{
    const TExprNode *object = call->Object.get();
    if (TCExprPtr xml = CompileXmlMethod(object, call->Name.front().Name, call, call->Offset)) {
        return xml;
    }
    auto d = std::make_unique<TCDynMember>();
    d->Name = call->Name.front().Name;
    d->HasParens = call->HasParens;
    d->WantProcedure = WantProcedure;
    WantProcedure = false;
    const auto *inner = object->As<TFunctionCallExpr>();
    if (inner && !inner->Object && inner->Name.size() == 1 && inner->Name.front().Name == QLatin1String("SELF AS")) {
        d->AsType = ObjectTypeOf(inner->Args[1].Value.get());
        const TExprNode *self = inner->Args[0].Value.get();
        d->Source = CompileExpr(self);
        auto lv = std::make_unique<TCLValue>();
        TPlVarType t;
        if (BuildPath(self, *lv, &t)) {
            d->Target = std::move(lv);
        }
    } else {
        d->Source = CompileExpr(object);
        // c(i).m(..): a method whose SELF is IN OUT changes the collection's element itself
        if (object->Kind == TNodeKind::nkFunctionCall) {
            auto lv = std::make_unique<TCLValue>();
            TPlVarType t;
            try {
                if (BuildPath(object, *lv, &t)) {
                    d->Target = std::move(lv);
                }
            } catch (const ECompile &) {
                // not a variable's element (a function's result): nothing to store back into
            }
        }
    }
    for (const TFunctionArg &a : call->Args) {
        d->Args.push_back(CompileExpr(a.Value.get()));
        d->ArgNames.push_back(a.Name.Name);
        d->ArgShapes.push_back(ShapeOf(a.Value.get()));
    }
    return d;
}

}  // namespace engine
