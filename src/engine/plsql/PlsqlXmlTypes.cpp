// XMLTYPE in PL/SQL. A value is the document's text, as in SQL, so that it binds to SQL statements
// and is fetched from XMLTYPE columns as it is. Its constructors (XMLTYPE(text), CREATEXML) and
// methods (GETCLOBVAL, GETSTRINGVAL, GETNUMBERVAL, EXTRACT, EXTRACTVALUE, EXISTSNODE, ISFRAGMENT)
// compile to the SQL functions SQL uses (functions/XmlFunctions.cpp), so both give the same
// results and errors.

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"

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

// A method called on a NULL XMLTYPE fails as a method of any NULL object does.
struct TCXmlMethod : TCExpr {
    TCExprPtr Self;
    TCExprPtr Call;
    TPlValue Eval(TPlExec &x) override
    {
        if (Self && Self->Eval(x).IsNull()) {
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

}  // namespace

bool TPlCompiler::IsXmlValue(const TExprNode *e)
{
    if (const auto *call = e->As<TFunctionCallExpr>()) {
        if (call->Object) {
            return (call->FunctionName() == QLatin1String("EXTRACT") || call->FunctionName() == QLatin1String("TRANSFORM")) &&
                   IsXmlValue(call->Object.get());
        }
        const QString name = JoinedName(call->Name);
        if (name == QLatin1String("XMLTYPE") || name == QLatin1String("SYS.XMLTYPE") ||
            name == QLatin1String("XMLTYPE.CREATEXML") || name == QLatin1String("SYS.XMLTYPE.CREATEXML")) {
            return true;
        }
        if (PlsqlBuiltinReturnsXmlType(name.split(QLatin1Char('.')))) {
            return true;  // DBMS_XMLGEN.GETXMLTYPE(..)
        }
        if (call->Name.size() >= 2 &&
            (call->FunctionName() == QLatin1String("EXTRACT") || call->FunctionName() == QLatin1String("TRANSFORM"))) {
            TColumnRefExpr prefix;
            prefix.Offset = call->Offset;
            prefix.Parts.assign(call->Name.begin(), call->Name.end() - 1);
            return IsXmlValue(&prefix);
        }
        return false;
    }
    if (const auto *column = e->As<TColumnRefExpr>(); column != nullptr && !column->Star) {
        if (column->Parts.size() == 1) {
            int up = 0;
            const TPlSymbol *s = Find(column->Parts.front().Name, &up);
            return s != nullptr && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst) &&
                   s->Type.Code == TOraTypeCode::otXmlType;
        }
        TCLValue lv;
        TPlVarType t;
        return BuildPath(column, lv, &t) && t.Code == TOraTypeCode::otXmlType;
    }
    return false;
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
    // a built-in package's function (DBMS_XMLGEN.GETXMLTYPE(ctx)) reads rows: it runs once, in the
    // method's call, and a NULL result gives NULL
    const auto *selfCall = self->As<TFunctionCallExpr>();
    if (!selfCall || selfCall->Object || !PlsqlBuiltinReturnsXmlType(JoinedName(selfCall->Name).split(QLatin1Char('.')))) {
        node->Self = CompileExpr(self);
    }
    node->Call = CompileSqlBuiltin(QStringLiteral("XMLTYPE.") + method, std::move(args), offset);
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
