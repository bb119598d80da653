// XMLTYPE in PL/SQL. A value is the document's text, as in SQL, so that it binds to SQL statements
// and is fetched from XMLTYPE columns as it is. Its constructors (XMLTYPE(text), CREATEXML) and
// methods (GETCLOBVAL, GETSTRINGVAL, GETNUMBERVAL, EXTRACT, EXTRACTVALUE, EXISTSNODE, ISFRAGMENT)
// compile to the SQL functions SQL uses (functions/XmlFunctions.cpp), so both give the same
// results and errors.

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlNodes.h"

namespace engine {

namespace {

bool IsXmlTypeMethod(const QString &name)
{
    static const QSet<QString> methods = {QStringLiteral("GETCLOBVAL"),   QStringLiteral("GETSTRINGVAL"),
                                          QStringLiteral("GETNUMBERVAL"), QStringLiteral("EXTRACT"),
                                          QStringLiteral("EXTRACTVALUE"), QStringLiteral("EXISTSNODE"),
                                          QStringLiteral("ISFRAGMENT"), QStringLiteral("GETROOTELEMENT"), QStringLiteral("GETNAMESPACE"),
                                          QStringLiteral("TRANSFORM")};
    return methods.contains(name);
}

// The document a method is called on, evaluated once by the method's node.
struct TCXmlSelf : TCExpr {
    std::shared_ptr<TPlValue> Value;
    TPlValue Eval(TPlExec &) override { return *Value; }
};

// A method called on a NULL XMLTYPE fails as a method of any NULL object does.
struct TCXmlMethod : TCExpr {
    TCExprPtr Self;
    std::shared_ptr<TPlValue> SelfValue = std::make_shared<TPlValue>();
    bool NullSelfFails = true;
    TCExprPtr Call;
    TPlValue Eval(TPlExec &x) override
    {
        *SelfValue = Self->Eval(x);
        if (NullSelfFails && SelfValue->IsNull()) {
            PlThrow(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
        }
        return Call->Eval(x);
    }
};

QString JoinedName(const std::vector<TIdent> &name)
{
    QStringList parts;
    for (const TIdent &i : name) {
        parts << i.Name;
    }
    return parts.join(QLatin1Char('.'));
}

bool IsXmlConstructor(const QString &name)
{
    return name == QLatin1String("XMLTYPE") || name == QLatin1String("SYS.XMLTYPE") ||
           name == QLatin1String("XMLTYPE.CREATEXML") || name == QLatin1String("SYS.XMLTYPE.CREATEXML");
}

}  // namespace

bool TPlCompiler::IsXmlValue(const TExprNode *e)
{
    if (const auto *call = e->As<TFunctionCallExpr>()) {
        if (call->Object) {
            return (call->FunctionName() == QLatin1String("EXTRACT") || call->FunctionName() == QLatin1String("TRANSFORM")) &&
                   IsXmlValue(call->Object.get());
        }
        const QString name = JoinedName(call->Name);
        if (IsXmlConstructor(name)) {
            return true;
        }
        if (name == QLatin1String("EXTRACT") && (call->Args.size() == 2 || call->Args.size() == 3) && call->Args[0].Name.IsEmpty() &&
            IsXmlValue(call->Args[0].Value.get())) {
            return true;  // EXTRACT(doc, path)
        }
        if (PlsqlBuiltinReturnsXmlType(name.split(QLatin1Char('.')))) {
            return true;  // DBMS_XMLGEN.GETXMLTYPE(..)
        }
        if (call->Name.size() >= 2 &&
            (call->FunctionName() == QLatin1String("EXTRACT") || call->FunctionName() == QLatin1String("TRANSFORM"))) {
            TColumnRefExpr prefix;
            prefix.Offset = call->Offset;
            prefix.Parts.assign(call->Name.begin(), call->Name.end() - 1);
            if (IsXmlValue(&prefix)) {
                return true;
            }
        }
        if (!call->Over && !call->Star && ReturnsXml(call->Name)) {
            return true;
        }
        // an object's member function declared to return XMLTYPE: o.f(), self.attr.f()
        TPlVarType t;
        return !call->Over && !call->Star && call->Name.size() >= 2 && PathType(call, &t) && t.Code == TOraTypeCode::otXmlType;
    }
    if (const auto *column = e->As<TColumnRefExpr>(); column != nullptr && !column->Star) {
        if (column->Parts.size() == 1) {
            int up = 0;
            const TPlSymbol *s = Find(column->Parts.front().Name, &up);
            if (s == nullptr || s->Kind == TPlSymbol::sySubprogram) {
                return ReturnsXml(column->Parts);  // a function called without parentheses
            }
            return s != nullptr && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst) &&
                   s->Type.Code == TOraTypeCode::otXmlType;
        }
        TCLValue lv;
        TPlVarType t;
        return BuildPath(column, lv, &t) && t.Code == TOraTypeCode::otXmlType;
    }
    return false;
}

// Whether NAME calls a function of this unit, a stored function or a packaged one whose every
// overload returns XMLTYPE.
bool TPlCompiler::ReturnsXml(const std::vector<TIdent> &name)
{
    QStringList parts;
    for (const TIdent &i : name) {
        parts << i.Name;
    }
    int xml = -1;
    const auto agree = [&xml](bool returnsXml) { xml = (xml < 0 || xml == 1) && returnsXml ? 1 : 0; };
    const auto local = [&](const TPlSymbol *s) {
        for (const TCSubprogram *sub : s->Overloads) {
            if (sub->IsFunction) {
                agree(sub->ReturnType.Code == TOraTypeCode::otXmlType);
            }
        }
    };
    int up = 0;
    if (const TPlSymbol *s = parts.size() == 1 ? Find(parts.front(), &up) : nullptr) {
        if (s->Kind == TPlSymbol::sySubprogram) {
            local(s);
        }
        return xml == 1;
    }
    if (parts.size() >= 2) {
        if (const TPlSymbol *s = FindOwnMember(parts); s && s->Kind == TPlSymbol::sySubprogram) {
            local(s);
            return xml == 1;
        }
    }
    for (const TPlExternalSubPtr &sub : Names().FindSubprograms(parts)) {
        if (sub->IsFunction && !sub->Invalid) {
            agree(sub->ReturnsXml);
        }
    }
    return xml == 1;
}

TCExprPtr TPlCompiler::CompileXmlMethod(const TExprNode *self, const QString &method, const TFunctionCallExpr *call, int offset)
{
    if (!IsXmlTypeMethod(method) || !IsXmlValue(self)) {
        return nullptr;
    }
    std::vector<const TExprNode *> args{self};
    if (call != nullptr) {
        for (const TFunctionArg &a : call->Args) {
            args.push_back(a.Value.get());
        }
    }
    auto node = std::make_unique<TCXmlMethod>();
    // the document is evaluated once (a function giving it runs once); a NULL from a built-in
    // package's function (DBMS_XMLGEN.GETXMLTYPE(ctx) over no rows) gives NULL
    const auto *selfCall = self->As<TFunctionCallExpr>();
    node->NullSelfFails = !selfCall || selfCall->Object || !PlsqlBuiltinReturnsXmlType(JoinedName(selfCall->Name).split(QLatin1Char('.')));
    node->Self = CompileExpr(self);
    auto first = std::make_unique<TCXmlSelf>();
    first->Value = node->SelfValue;
    node->Call = CompileSqlBuiltin(QStringLiteral("XMLTYPE.") + method, std::move(args), offset, {}, std::move(first));
    return node;
}

TCExprPtr TPlCompiler::CompileXmlStatic(const std::vector<TIdent> &name, const TFunctionCallExpr *call, int offset)
{
    const QString joined = JoinedName(name);
    if (call == nullptr || (joined != QLatin1String("XMLTYPE.CREATEXML") && joined != QLatin1String("SYS.XMLTYPE.CREATEXML") &&
                            joined != QLatin1String("SYS.XMLTYPE"))) {
        return nullptr;
    }
    std::vector<const TExprNode *> args;
    for (const TFunctionArg &a : call->Args) {
        args.push_back(a.Value.get());
    }
    return CompileSqlBuiltin(QStringLiteral("XMLTYPE.CREATEXML"), std::move(args), offset);
}

}  // namespace engine
