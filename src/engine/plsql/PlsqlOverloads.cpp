// How a call chooses among overloads: the class and shape of an argument's type, and how near an
// argument's type is to a parameter's (its own object type before a supertype, a TIMESTAMP to a
// TIMESTAMP parameter before a DATE one, the implicit conversions in Oracle's order).

#include "engine/plsql/PlsqlRuntime.h"

#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlNodes.h"
#include "engine/plsql/PlsqlTriggers.h"

#include "engine/Engine.h"
#include "engine/types/OraError.h"
#include "engine/functions/FunctionLibrary.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool PlIsTriggerPredicate(const QString &name)
{
    return name == QLatin1String("INSERTING") || name == QLatin1String("UPDATING") || name == QLatin1String("DELETING");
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

bool PlIsCompositeType(const TPlVarType &t)
{
    return t.Kind == TPlTypeKind::tkComposite && t.Composite && t.Composite->Kind != TPlTypeInfo::ckRefCursor &&
           t.Composite->Kind != TPlTypeInfo::ckCursor;
}

TPlTypeShape PlShapeOf(const TPlVarType &t)
{
    TPlTypeShape s;
    if (t.Kind == TPlTypeKind::tkComposite) {
        if (PlIsCompositeType(t)) {
            s.Class = 5;
            s.Info = t.Composite;
        } else if (t.Composite && t.Composite->Kind == TPlTypeInfo::ckRefCursor) {
            s.Code = TOraTypeCode::otRefCursor;
        }
        return s;
    }
    s.Class = PlClassOfType(t);
    switch (t.Kind) {
    case TPlTypeKind::tkInt: s.NumberRank = 0; break;
    case TPlTypeKind::tkNumber:
        s.NumberRank = t.Code == TOraTypeCode::otBinaryFloat ? 2 : t.Code == TOraTypeCode::otBinaryDouble ? 3 : 1;
        break;
    case TPlTypeKind::tkDate: s.Code = t.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otDate : t.Code; break;
    case TPlTypeKind::tkString:
        s.Code = t.Lob == 1 ? TOraTypeCode::otClob : t.Lob == 2 ? TOraTypeCode::otNClob
                 : t.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otVarchar2 : t.Code;
        break;
    default:
        if (t.Lob == 3) {
            s.Code = TOraTypeCode::otBlob;
        } else if (t.SqlCode != TOraTypeCode::otUnknown) {
            return PlShapeOfSql(TOraType::Simple(t.SqlCode));
        }
        break;
    }
    return s;
}

TPlTypeShape PlShapeOfSql(const TOraType &t)
{
    TPlTypeShape s;
    if (t.IsDatetime() || t.IsInterval()) {
        s.Class = 4;
        s.Code = t.Code;
    } else if (t.IsNumeric()) {
        s.Class = 1;
        s.NumberRank = t.Code == TOraTypeCode::otBinaryFloat ? 2 : t.Code == TOraTypeCode::otBinaryDouble ? 3 : 1;
    } else if (t.Code == TOraTypeCode::otClob || t.Code == TOraTypeCode::otNClob) {
        s.Class = 2;
        s.Code = t.Code;
    } else if (t.IsCharacter()) {
        s.Class = 2;
        s.Code = TOraTypeCode::otVarchar2;
    } else if (t.Code == TOraTypeCode::otBoolean) {
        s.Class = 3;
    } else if (t.Code == TOraTypeCode::otRaw || t.Code == TOraTypeCode::otLongRaw) {
        s.Code = TOraTypeCode::otRaw;
    } else if (t.Code == TOraTypeCode::otBlob) {
        s.Code = TOraTypeCode::otBlob;
    }
    return s;
}

TPlTypeShape PlShapeOf(const TPlExternalParam &p)
{
    TPlTypeShape s;
    s.Class = p.Composite ? 5 : p.TypeClass;
    s.Code = p.Code != TOraTypeCode::otUnknown ? p.Code : p.Lob ? TOraTypeCode::otClob : TOraTypeCode::otUnknown;
    s.NumberRank = p.NumberRank;
    s.TypeName = p.TypeName;
    return s;
}

namespace {

// OWNER.NAME of a schema type; empty for a type of a package or block.
QString PlSchemaTypeName(const TPlTypeInfo &t)
{
    return t.Owner.isEmpty() ? QString() : t.Owner + QLatin1Char('.') + t.Name;
}

bool PlIsLobCode(TOraTypeCode c)
{
    return c == TOraTypeCode::otClob || c == TOraTypeCode::otNClob || c == TOraTypeCode::otBlob;
}

// The place of a datetime type in the order PL/SQL tries conversions from another one.
int PlDatetimeDistance(TOraTypeCode from, TOraTypeCode to)
{
    static const TOraTypeCode order[] = {TOraTypeCode::otDate, TOraTypeCode::otTimestamp, TOraTypeCode::otTimestampTZ,
                                         TOraTypeCode::otTimestampLTZ};
    const auto place = [](TOraTypeCode c) {
        for (int i = 0; i < 4; ++i) {
            if (order[i] == c) {
                return i;
            }
        }
        return -1;
    };
    if (from == to || from == TOraTypeCode::otUnknown || to == TOraTypeCode::otUnknown) {
        return 0;
    }
    const int a = place(from);
    const int b = place(to);
    if (a < 0 || b < 0) {
        return -1;  // an interval and a datetime, or the two kinds of interval: no conversion
    }
    // further along the list first (more precision, then a time zone), then back towards DATE
    return b > a ? b - a : 4 + (a - b);
}

} // namespace

int PlOverloadDistance(const TPlTypeShape &arg, const TPlTypeShape &param)
{
    if (arg.Null || (arg.Class == 0 && arg.Code == TOraTypeCode::otUnknown)) {
        return 0;
    }
    // a cursor variable goes to a REF CURSOR parameter, and such a parameter takes nothing else
    const bool argCursor = arg.Code == TOraTypeCode::otRefCursor;
    const bool paramCursor = param.Code == TOraTypeCode::otRefCursor;
    if (argCursor || paramCursor) {
        const TPlTypeShape &other = argCursor ? param : arg;
        if (argCursor && paramCursor) {
            return 0;
        }
        return other.Class == 0 && other.Code == TOraTypeCode::otUnknown ? 0 : -1;
    }
    // RAW: text converts to and from it (as hexadecimal digits), a BLOB takes it; a number, a
    // datetime or a BOOLEAN never does
    const bool argRaw = arg.Class == 0 && arg.Code == TOraTypeCode::otRaw;
    const bool paramRaw = param.Class == 0 && param.Code == TOraTypeCode::otRaw;
    if (argRaw || paramRaw) {
        const TPlTypeShape &other = argRaw ? param : arg;
        if (argRaw && paramRaw) {
            return 0;
        }
        if (other.Class == 2) {
            return PlConversionDistance;
        }
        if (other.Class == 0 && other.Code == TOraTypeCode::otBlob) {
            return PlConversionDistance / 2;
        }
        return other.Class == 0 && other.Code == TOraTypeCode::otUnknown ? 0 : -1;
    }
    // a BLOB parameter takes bytes; text only by a conversion, a number, a datetime or a BOOLEAN
    // never (nor does a BLOB argument go to one of theirs)
    const bool argBlob = arg.Class == 0 && arg.Code == TOraTypeCode::otBlob;
    const bool paramBlob = param.Class == 0 && param.Code == TOraTypeCode::otBlob;
    if (argBlob != paramBlob) {
        const TPlTypeShape &other = argBlob ? param : arg;
        if (other.Class == 2) {
            return PlConversionDistance;
        }
        if (other.Class == 1 || other.Class == 3 || other.Class == 4) {
            return -1;
        }
    }
    if (arg.Class == 5 || param.Class == 5) {
        if (arg.Class == 5 && param.Class == 5) {
            const QString want = param.Info ? PlSchemaTypeName(*param.Info) : param.TypeName;
            if (!arg.Info || (want.isEmpty() && !param.Info)) {
                return 0;
            }
            int d = 0;
            for (const TPlTypeInfo *t = arg.Info.get(); t; t = t->Supertype.get(), ++d) {
                if (t == param.Info.get() || (!want.isEmpty() && PlSchemaTypeName(*t) == want)) {
                    return d;
                }
            }
            // types of the schema (or of SYS) that are not the argument's nor one of its
            // supertypes take nothing of it; a type of a package is not known here by name
            return !PlSchemaTypeName(*arg.Info).isEmpty() && !want.isEmpty() ? -1 : 0;
        }
        // a record, collection or object and a scalar or LOB
        const TPlTypeShape &other = arg.Class == 5 ? param : arg;
        return other.Class != 0 || PlIsLobCode(other.Code) || other.Code == TOraTypeCode::otRaw ? -1 : 0;
    }
    if (arg.Class != param.Class || arg.Class == 0) {
        return 0;  // an implicit conversion, ranked by the caller
    }
    switch (arg.Class) {
    case 1: return param.NumberRank >= arg.NumberRank ? param.NumberRank - arg.NumberRank : 4 + arg.NumberRank - param.NumberRank;
    case 2: {
        const bool argLob = arg.Code == TOraTypeCode::otClob || arg.Code == TOraTypeCode::otNClob;
        const bool paramLob = param.Code == TOraTypeCode::otClob || param.Code == TOraTypeCode::otNClob;
        return param.Code == TOraTypeCode::otUnknown || argLob == paramLob ? 0 : 1;
    }
    case 4: return PlDatetimeDistance(arg.Code, param.Code);
    default: return 0;
    }
}

TPlTypeShape PlShapeOfValue(const TPlValue &v)
{
    TPlTypeShape s;
    switch (v.Kind) {
    case TPlValue::vkNull: s.Null = true; break;
    case TPlValue::vkInt:
    case TPlValue::vkDecimal: s.Class = 1; break;
    case TPlValue::vkDouble: s.Class = 1; s.NumberRank = 3; break;
    case TPlValue::vkBool: s.Class = 3; break;
    case TPlValue::vkString:
        if (const auto *lob = PlIsLocator(v) ? dynamic_cast<const TPlLob *>(v.C.get()) : nullptr; lob && lob->IsBlob()) {
            s.Code = TOraTypeCode::otBlob;
        } else {
            s.Class = 2;
            s.Code = PlIsLocator(v) ? TOraTypeCode::otClob : TOraTypeCode::otVarchar2;
        }
        break;
    case TPlValue::vkDate: {
        s.Class = 4;
        const TOraTypeCode interval = PlIntervalCode(v);
        const QString text = v.S.trimmed();
        static const QRegularExpression zoned(QStringLiteral("\\d\\s*([+-]\\d{1,2}:\\d\\d|[A-Za-z][A-Za-z_/+-]*)$"));
        s.Code = interval != TOraTypeCode::otUnknown ? interval
                 : text.size() <= 19                 ? TOraTypeCode::otDate
                 : zoned.match(text.mid(19)).hasMatch() ? TOraTypeCode::otTimestampTZ
                                                        : TOraTypeCode::otTimestamp;
        break;
    }
    case TPlValue::vkComposite:
        if (dynamic_cast<const TPlCursor *>(v.C.get())) {
            s.Code = TOraTypeCode::otRefCursor;  // a cursor variable
            break;
        }
        s.Class = 5;
        if (const auto *rec = dynamic_cast<const TPlRecord *>(v.C.get())) {
            s.Info = rec->Type;
        } else if (const auto *coll = dynamic_cast<const TPlCollection *>(v.C.get())) {
            s.Info = coll->Type;
        }
        break;
    }
    return s;
}

int PlValueDistance(const TPlTypeShape &arg, const TPlTypeShape &param)
{
    if (arg.Null) {
        return 0;
    }
    // a cursor goes to a REF CURSOR parameter and nothing else does
    if ((arg.Code == TOraTypeCode::otRefCursor) != (param.Code == TOraTypeCode::otRefCursor)) {
        return (arg.Class == 0 && arg.Code == TOraTypeCode::otUnknown) || (param.Class == 0 && param.Code == TOraTypeCode::otUnknown) ? 0 : -1;
    }
    if (arg.Code == TOraTypeCode::otRefCursor) {
        return 0;
    }
    const int d = PlOverloadDistance(arg, param);
    if (d < 0 || arg.Class == param.Class || arg.Class == 0 || param.Class == 0) {
        return d;
    }
    // another kind of scalar: text converts to and from numbers and datetimes, nothing else does
    const bool converts = (arg.Class == 2 && (param.Class == 1 || param.Class == 4)) ||
                          ((arg.Class == 1 || arg.Class == 4) && param.Class == 2);
    return converts ? PlConversionDistance : -1;
}

bool PlShapesTakeNullAlike(const TPlTypeShape &a, const TPlTypeShape &b)
{
    const auto kind = [](const TPlTypeShape &x) {
        return x.Class != 0 ? x.Class : x.Code == TOraTypeCode::otRaw ? 6 : x.Code == TOraTypeCode::otBlob ? 7 : 0;
    };
    const int ka = kind(a);
    const int kb = kind(b);
    return ka != 0 && kb != 0 && (ka != kb || PlShapesDiffer(a, b));
}

bool PlShapesDiffer(const TPlTypeShape &a, const TPlTypeShape &b)
{
    if (a.Class == 5 && b.Class == 5) {
        const QString x = a.Info ? PlSchemaTypeName(*a.Info) : a.TypeName;
        const QString y = b.Info ? PlSchemaTypeName(*b.Info) : b.TypeName;
        return !x.isEmpty() && !y.isEmpty() && x != y;
    }
    return false;
}

// Whether an argument is a CLOB (a LOB variable, or text joined to one): such an argument prefers
// a CLOB overload, any other character argument a VARCHAR2 one.
bool TPlCompiler::IsLobArg(const TExprNode *e)
{
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 1 && r->Pseudo == TPseudoColumn::pcNone) {
        int up = 0;
        const TPlSymbol *s = Find(r->Parts[0].Name, &up);
        // an attribute of SELF named alone, in a method
        TCLValue lv;
        TPlVarType t;
        if (!s && SelfAttribute(r->Parts[0].Name, lv, &t)) {
            return t.Kind == TPlTypeKind::tkString && (t.Lob == 1 || t.Lob == 2);
        }
        return s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst) && s->Type.Lob != 0;
    }
    if (const auto *b = e->As<TBinaryExpr>(); b && b->Op == TBinaryOp::boConcat) {
        return IsLobArg(b->Left.get()) || IsLobArg(b->Right.get());
    }
    if (const auto *f = e->As<TFunctionCallExpr>(); f && !f->Object && f->Name.size() == 1) {
        int up = 0;
        const TPlSymbol *s = Find(f->Name[0].Name, &up);
        if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            // an element of a collection of CLOBs
            return PlIsCompositeType(s->Type) && s->Type.Composite->Kind != TPlTypeInfo::ckRecord &&
                   s->Type.Composite->Element.Lob != 0;
        }
        if (s && s->Kind == TPlSymbol::sySubprogram) {
            for (const TCSubprogram *sub : s->Overloads) {
                if (sub->IsFunction && sub->ReturnType.Lob != 0) {
                    return true;
                }
            }
            return false;
        }
        // STANDARD's character functions return a CLOB for a CLOB
        static const QStringList clobInClobOut = {"SUBSTR", "REPLACE", "TRIM", "LTRIM", "RTRIM", "LOWER", "UPPER",
                                                  "LPAD", "RPAD", "CONCAT", "NVL", "REGEXP_REPLACE", "REGEXP_SUBSTR"};
        if (!s && !f->Args.empty() && clobInClobOut.contains(f->Name[0].Name)) {
            return IsLobArg(f->Args[0].Value.get());
        }
    }
    // an object's attribute or a record's field declared CLOB
    if (TPlVarType t; ((e->As<TColumnRefExpr>() && e->As<TColumnRefExpr>()->Parts.size() >= 2) ||
                       (e->As<TFunctionCallExpr>() && e->As<TFunctionCallExpr>()->Object)) &&
                      PathType(e, &t)) {
        return t.Kind == TPlTypeKind::tkString && (t.Lob == 1 || t.Lob == 2);
    }
    if (const auto *f = e->As<TFunctionCallExpr>(); f && (f->Object || f->Name.size() != 1)) {
        return false;  // a package's function, known by its class only
    }
    TOraType type;
    return !e->As<TColumnRefExpr>() && StaticSqlType(e, type) &&
           (type.Code == TOraTypeCode::otClob || type.Code == TOraTypeCode::otNClob);
}

// What an argument is, as far as the compiler can tell, to choose between overloads (5: a record,
// collection or object).
int TPlCompiler::ClassOf(const TExprNode *e)
{
    if (const auto *l = e->As<TLiteralExpr>()) {
        switch (l->LitKind) {
        case TLiteralKind::lkString:
        case TLiteralKind::lkNString: return 2;
        case TLiteralKind::lkNumber: return 1;
        case TLiteralKind::lkDate:
        case TLiteralKind::lkTimestamp:
        case TLiteralKind::lkInterval: return 4;
        default: return 0;
        }
    }
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 1 && r->Pseudo == TPseudoColumn::pcNone) {
        const QString &n = r->Parts[0].Name;
        if (n == QLatin1String("TRUE") || n == QLatin1String("FALSE")) {
            return 3;
        }
        int up = 0;
        const TPlSymbol *s = Find(n, &up);
        if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            return PlIsCompositeType(s->Type) ? 5 : PlClassOfType(s->Type);
        }
        if (s && s->Kind == TPlSymbol::sySubprogram) {
            // a function called without parentheses
            int result = -1;
            for (const TCSubprogram *sub : s->Overloads) {
                if (sub->IsFunction) {
                    const int c = PlIsCompositeType(sub->ReturnType) ? 5 : PlClassOfType(sub->ReturnType);
                    result = result < 0 || result == c ? c : 0;
                }
            }
            return result < 0 ? 0 : result;
        }
        TCLValue lv;
        TPlVarType t;
        if (!s && SelfAttribute(n, lv, &t)) {
            return PlIsCompositeType(t) ? 5 : PlClassOfType(t);  // an attribute of SELF named alone
        }
        return 0;
    }
    // PKG.F or OWNER.PKG.F: a packaged function called without parentheses
    if (const auto *r = e->As<TColumnRefExpr>();
        r && r->Parts.size() >= 2 && r->Parts.size() <= 3 && r->Pseudo == TPseudoColumn::pcNone && !r->Star) {
        int up = 0;
        const TPlSymbol *s = Find(r->Parts[0].Name, &up);
        if (!s || (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst)) {
            QStringList parts;
            for (const TIdent &i : r->Parts) {
                parts << i.Name;
            }
            int result = -1;
            const auto agree = [&result](int c) { result = result < 0 || result == c ? c : 0; };
            if (const TPlSymbol *own = FindOwnMember(parts); own && own->Kind == TPlSymbol::sySubprogram) {
                for (const TCSubprogram *sub : own->Overloads) {
                    if (sub->IsFunction) {
                        agree(PlIsCompositeType(sub->ReturnType) ? 5 : PlClassOfType(sub->ReturnType));
                    }
                }
            } else {
                for (const TPlExternalSubPtr &sub : Names().FindSubprograms(parts)) {
                    if (sub->IsFunction && !sub->Invalid && (sub->ReturnsComposite || (sub->ReturnClass >= 1 && sub->ReturnClass <= 4))) {
                        agree(sub->ReturnsComposite ? 5 : sub->ReturnClass);
                    }
                }
            }
            if (result > 0) {
                return result;
            }
        }
    }
    // a call of a function of this unit or of a package whose return type is known
    if (const auto *f = e->As<TFunctionCallExpr>(); f && !f->Object && !f->Over && !f->Star) {
        int result = -1;
        const auto agree = [&result](int c) { result = result < 0 || result == c ? c : 0; };
        int up = 0;
        if (f->Name.size() == 1) {
            const TPlSymbol *s = Find(f->Name[0].Name, &up);
            // an element of a collection variable
            if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
                if (f->Args.size() == 1 && PlIsCompositeType(s->Type) && s->Type.Composite->Kind != TPlTypeInfo::ckRecord) {
                    const TPlVarType &el = s->Type.Composite->Element;
                    return PlIsCompositeType(el) ? 5 : PlClassOfType(el);
                }
                return 0;
            }
            // a constructor of a record, collection or object type
            if (s && s->Kind == TPlSymbol::syType) {
                return s->TypeInfo && s->TypeInfo->Kind != TPlTypeInfo::ckRefCursor && s->TypeInfo->Kind != TPlTypeInfo::ckCursor ? 5 : 0;
            }
            if (s && s->Kind == TPlSymbol::sySubprogram) {
                for (const TCSubprogram *sub : s->Overloads) {
                    if (sub->IsFunction) {
                        agree(PlIsCompositeType(sub->ReturnType) ? 5 : PlClassOfType(sub->ReturnType));
                    }
                }
                return result < 0 ? 0 : result;
            }
        }
        if (f->Name.size() >= 2 && f->Name.size() <= 3) {
            QStringList parts;
            for (const TIdent &i : f->Name) {
                parts << i.Name;
            }
            if (TPlVarType t; Names().FindPackageType(parts, t) && PlIsCompositeType(t)) {
                return 5;
            }
            if (const TPlSymbol *s = FindOwnMember(parts); s && s->Kind == TPlSymbol::sySubprogram) {
                for (const TCSubprogram *sub : s->Overloads) {
                    if (sub->IsFunction) {
                        agree(PlIsCompositeType(sub->ReturnType) ? 5 : PlClassOfType(sub->ReturnType));
                    }
                }
                return result < 0 ? 0 : result;
            }
            // overloads returning a type of no class (RAW beside VARCHAR2) tell nothing
            for (const TPlExternalSubPtr &sub : Names().FindSubprograms(parts)) {
                if (sub->IsFunction && !sub->Invalid && (sub->ReturnsComposite || (sub->ReturnClass >= 1 && sub->ReturnClass <= 4))) {
                    agree(sub->ReturnsComposite ? 5 : sub->ReturnClass);
                }
            }
            if (result >= 0) {
                return result;
            }
        }
    }
    if (const auto *b = e->As<TBinaryExpr>()) {
        switch (b->Op) {
        case TBinaryOp::boConcat: return 2;
        case TBinaryOp::boAdd:
        case TBinaryOp::boSub: {
            // date + n, date - n are dates; date - date is a number, a difference with a
            // TIMESTAMP an INTERVAL DAY TO SECOND (unknown when the kinds are not known)
            const int l = ClassOf(b->Left.get());
            const int r = ClassOf(b->Right.get());
            if (l == 4 && r == 4) {
                if (b->Op != TBinaryOp::boSub) {
                    return 4;
                }
                const TOraTypeCode lc = ShapeOf(b->Left.get()).Code;
                const TOraTypeCode rc = ShapeOf(b->Right.get()).Code;
                if (lc == TOraTypeCode::otDate && rc == TOraTypeCode::otDate) {
                    return 1;
                }
                const auto stamp = [](TOraTypeCode c) {
                    return c == TOraTypeCode::otTimestamp || c == TOraTypeCode::otTimestampTZ || c == TOraTypeCode::otTimestampLTZ;
                };
                return stamp(lc) || stamp(rc) ? 4 : 0;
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
    // a field reached through a variable, what an object's method returns
    if (TPlVarType t; PathType(e, &t)) {
        return PlIsCompositeType(t) ? 5 : PlClassOfType(t);
    }
    return 0;
}

bool TPlCompiler::PathType(const TExprNode *e, TPlVarType *type, int depth)
{
    const auto *r = e->As<TColumnRefExpr>();
    const auto *f = e->As<TFunctionCallExpr>();
    if (depth > 8 || (r && (r->Parts.size() < 2 || r->Star || r->Pseudo != TPseudoColumn::pcNone)) ||
        (f && (f->Name.empty() || (!f->Object && f->Name.size() < 2) || f->Over || f->Star)) || (!r && !f)) {
        return false;
    }
    // a path that is no field (a collection's COUNT) is not an error here: the argument's own
    // compilation reports what is wrong with it
    const auto path = [this](const TExprNode *x, TPlVarType *t) {
        TCLValue lv;
        try {
            return BuildPath(x, lv, t);
        } catch (const ECompile &) {
            return false;
        }
    };
    {
        TPlVarType t;
        if (path(e, &t)) {
            if (t.Kind == TPlTypeKind::tkAny && t.Lob == 0) {
                return false;
            }
            *type = t;
            return true;
        }
    }
    // a method: the type of what precedes its name, then the method's declared return type
    QString method;
    TPlVarType owner;
    bool known = false;
    if (f && f->Object && f->Name.size() == 1) {
        method = f->Name[0].Name;
        known = path(f->Object.get(), &owner) || PathType(f->Object.get(), &owner, depth + 1);
    } else {
        const std::vector<TIdent> &parts = r ? r->Parts : f->Name;
        method = parts.back().Name;
        TColumnRefExpr prefix;
        prefix.Offset = e->Offset;
        prefix.Parts.assign(parts.begin(), parts.end() - 1);
        if (f && f->Object) {
            return false;
        }
        if (prefix.Parts.size() == 1) {
            int up = 0;
            const TPlSymbol *s = Find(prefix.Parts[0].Name, &up);
            if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
                owner = s->Type;
                known = true;
            }
        } else {
            known = path(&prefix, &owner) || PathType(&prefix, &owner, depth + 1);
        }
    }
    const TPlTypeInfo *info = known ? PlCompositeInfo(owner) : nullptr;
    if (!info || !info->IsObject) {
        return false;
    }
    const auto it = info->Methods.find(method);
    if (it == info->Methods.end()) {
        return false;
    }
    // the overloads of a member function must agree on what they return
    bool any = false;
    for (const TPlTypeInfo::TMethod &m : it->second) {
        if (m.Kind == TPlMethodKind::mkStatic || m.Kind == TPlMethodKind::mkConstructor || !m.Sub || !m.Sub->IsFunction) {
            continue;
        }
        TPlVarType returned = m.ReturnType;
        if (m.ReturnsOwnType) {
            returned.Kind = TPlTypeKind::tkComposite;
            returned.Composite = owner.Composite;
        }
        if (returned.Kind == TPlTypeKind::tkAny && returned.Lob == 0) {
            return false;
        }
        if (any && PlShapesDiffer(PlShapeOf(*type), PlShapeOf(returned))) {
            return false;
        }
        *type = returned;
        any = true;
    }
    return any;
}

TPlTypeShape TPlCompiler::ShapeOf(const TExprNode *e)
{
    TPlTypeShape s;
    if (const auto *l = e->As<TLiteralExpr>()) {
        switch (l->LitKind) {
        case TLiteralKind::lkNull: s.Null = true; return s;
        case TLiteralKind::lkNumber:
            s.Class = 1;
            s.NumberRank = l->NumberSuffix == QLatin1Char('F') ? 2 : l->NumberSuffix == QLatin1Char('D') ? 3 : 1;
            return s;
        case TLiteralKind::lkDate: s.Class = 4; s.Code = TOraTypeCode::otDate; return s;
        case TLiteralKind::lkInterval: {
            // YEAR, MONTH or YEAR TO MONTH; any other field makes a DAY TO SECOND
            const QString &from = l->IntervalFrom;
            s.Class = 4;
            s.Code = from == QLatin1String("YEAR") || from == QLatin1String("MONTH") ? TOraTypeCode::otIntervalYM
                                                                                     : TOraTypeCode::otIntervalDS;
            return s;
        }
        case TLiteralKind::lkTimestamp:
            s.Class = 4;
            s.Code = l->Value.contains(QRegularExpression(QStringLiteral("[+-]\\d{1,2}:\\d{2}\\s*$|[A-Za-z]{2,}")))
                         ? TOraTypeCode::otTimestampTZ : TOraTypeCode::otTimestamp;
            return s;
        default: break;
        }
    }
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 1 && r->Pseudo == TPseudoColumn::pcNone) {
        int up = 0;
        const TPlSymbol *sym = Find(r->Parts[0].Name, &up);
        if (sym && (sym->Kind == TPlSymbol::syVar || sym->Kind == TPlSymbol::syConst)) {
            return PlShapeOf(sym->Type);
        }
        TCLValue lv;
        TPlVarType t;
        if (!sym && SelfAttribute(r->Parts[0].Name, lv, &t) && !(t.Kind == TPlTypeKind::tkAny && t.Lob == 0 && t.SqlCode == TOraTypeCode::otUnknown)) {
            return PlShapeOf(t);  // an attribute of SELF named alone
        }
    }
    // R.F of a table's or a cursor's %ROWTYPE record, whose fields are read when it runs: the
    // column's type
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 2 && r->Pseudo == TPseudoColumn::pcNone) {
        int up = 0;
        const TPlSymbol *sym = Find(r->Parts[0].Name, &up);
        const TPlTypeInfo *info = sym && (sym->Kind == TPlSymbol::syVar || sym->Kind == TPlSymbol::syConst) &&
                                          sym->Type.Kind == TPlTypeKind::tkComposite
                                      ? sym->Type.Composite.get()
                                      : nullptr;
        TOraType column;
        const bool known =
            info && info->Kind == TPlTypeInfo::ckRecord &&
            ((!info->RowTypeOf.isEmpty() &&
              Names().ColumnType(QString(info->RowTypeOf).remove(QLatin1Char('"')).split(QLatin1Char('.')), r->Parts[1].Name, column)) ||
             (info->RowTypeOf.isEmpty() && info->RowTypeCursor && info->RowTypeCursor->Query &&
              Names().QueryColumnType(info->RowTypeCursor->Query->Sql, r->Parts[1].Name, column)) ||
             (!info->RowQuery.isEmpty() && Names().QueryColumnType(info->RowQuery, r->Parts[1].Name, column)));
        if (known && !column.IsNamed()) {
            const TPlTypeShape shape = PlShapeOfSql(column);
            if (shape.Class != 0 || shape.Code != TOraTypeCode::otUnknown) {
                return shape;
            }
        }
    }
    // a function of this unit, called without parentheses or with them: its declared return type
    // where its overloads agree on it
    const auto returned = [this](const TPlSymbol *sym, TPlTypeShape &out) {
        bool any = false;
        for (const TCSubprogram *sub : sym->Overloads) {
            if (!sub->IsFunction) {
                continue;
            }
            const TPlTypeShape shape = PlShapeOf(sub->ReturnType);
            if (any && (shape.Class != out.Class || shape.Code != out.Code || shape.NumberRank != out.NumberRank ||
                        PlShapesDiffer(shape, out) || (shape.Class == 5 && shape.Info != out.Info))) {
                return false;
            }
            out = shape;
            any = true;
        }
        return any && (out.Class != 0 || out.Code != TOraTypeCode::otUnknown);
    };
    if (const auto *r = e->As<TColumnRefExpr>(); r && r->Parts.size() == 1 && r->Pseudo == TPseudoColumn::pcNone) {
        int up = 0;
        const TPlSymbol *sym = Find(r->Parts[0].Name, &up);
        if (TPlTypeShape shape; sym && sym->Kind == TPlSymbol::sySubprogram && returned(sym, shape)) {
            return shape;
        }
    }
    if (const auto *f = e->As<TFunctionCallExpr>(); f && !f->Object && !f->Over && !f->Star && f->Name.size() == 1) {
        int up = 0;
        const TPlSymbol *sym = Find(f->Name[0].Name, &up);
        if (TPlTypeShape shape; sym && sym->Kind == TPlSymbol::sySubprogram && returned(sym, shape)) {
            return shape;
        }
    }
    // TYPE.M(..): a static function of an object type (ANYDATA.CONVERTNUMBER), where its
    // overloads agree on what they return
    if (const auto *f = e->As<TFunctionCallExpr>(); f && !f->Object && !f->Over && !f->Star && f->Name.size() == 2) {
        int up = 0;
        TPlTypeInfoPtr type;
        if (!Find(f->Name[0].Name, &up)) {
            type = PlsqlBuiltinObjectType({f->Name[0].Name});
            if (!type) {
                type = Names().FindType({f->Name[0].Name});
            }
        }
        const auto it = type && type->IsObject ? type->Methods.find(f->Name[1].Name) : decltype(type->Methods.end())();
        if (type && type->IsObject && it != type->Methods.end()) {
            TPlTypeShape out;
            bool any = false;
            bool agree = true;
            for (const TPlTypeInfo::TMethod &m : it->second) {
                if (m.Kind != TPlMethodKind::mkStatic || !m.Sub || !m.Sub->IsFunction) {
                    continue;
                }
                TPlTypeShape shape;
                // the built-in SYS types' makers (ANYDATA.CONVERTNUMBER, JSON_OBJECT_T.PARSE)
                // return their own type
                const bool maker = type->Owner == QLatin1String("SYS") && m.ReturnType.Kind == TPlTypeKind::tkAny &&
                                   m.ReturnType.Lob == 0 &&
                                   (f->Name[1].Name.startsWith(QLatin1String("CONVERT")) || f->Name[1].Name == QLatin1String("PARSE"));
                if (m.ReturnsOwnType || maker) {
                    shape.Class = 5;
                    shape.Info = type;
                } else {
                    shape = PlShapeOf(m.ReturnType);
                }
                agree = agree && (!any || (shape.Class == out.Class && shape.Code == out.Code && shape.Info == out.Info));
                out = shape;
                any = true;
            }
            if (any && agree && (out.Class != 0 || out.Code != TOraTypeCode::otUnknown)) {
                return out;
            }
        }
    }
    if (const auto *f = e->As<TFunctionCallExpr>(); f && !f->Object && !f->Over && !f->Star && f->Name.size() == 1) {
        int up = 0;
        const TPlSymbol *sym = Find(f->Name[0].Name, &up);
        // a constructor of an object or collection type
        if (sym && sym->Kind == TPlSymbol::syType && sym->TypeInfo && !sym->TypeInfo->IsCursor()) {
            s.Class = 5;
            s.Info = sym->TypeInfo;
            return s;
        }
        if (!sym) {
            if (TPlTypeInfoPtr type = Names().FindType({f->Name[0].Name}); type && !type->IsCursor()) {
                s.Class = 5;
                s.Info = type;
                return s;
            }
        }
        // an element of a collection variable: its element type
        if (sym && (sym->Kind == TPlSymbol::syVar || sym->Kind == TPlSymbol::syConst) && f->Args.size() == 1 &&
            f->Args[0].Name.IsEmpty()) {
            TCLValue lv;
            TPlVarType t;
            try {
                if (BuildPath(e, lv, &t) && !(t.Kind == TPlTypeKind::tkAny && t.Lob == 0)) {
                    return PlShapeOf(t);
                }
            } catch (const ECompile &) {
                // not an element: the argument's own compilation says what is wrong
            }
        }
        // TREAT(x AS t): a t
        if (!sym && f->Name[0].Name == QLatin1String("TREAT") && f->Args.size() == 2 && f->Args[1].Value->As<TTypeRefExpr>()) {
            if (TPlTypeInfoPtr type = ObjectTypeOf(f->Args[1].Value.get())) {
                s.Class = 5;
                s.Info = type;
                return s;
            }
        }
    }
    if (TPlVarType t; PathType(e, &t)) {
        return PlShapeOf(t);
    }
    s.Class = ClassOf(e);
    // a difference of datetimes that is not of two DATEs: an INTERVAL DAY TO SECOND
    if (const auto *b = e->As<TBinaryExpr>(); b && b->Op == TBinaryOp::boSub && s.Class == 4 && ClassOf(b->Left.get()) == 4 &&
                                              ClassOf(b->Right.get()) == 4) {
        s.Code = TOraTypeCode::otIntervalDS;
        return s;
    }
    if (s.Class == 0) {
        // SQL built-ins and CAST whose type the compiler knows (HEXTORAW, SYSTIMESTAMP, ...)
        if (TOraType type; StaticSqlType(e, type) && !type.IsNamed()) {
            return PlShapeOfSql(type);
        }
    }
    if (s.Class == 2 && IsLobArg(e)) {
        s.Code = TOraTypeCode::otClob;
    }
    if (s.Class == 4 || s.Class == 1) {
        TOraType type;
        if (StaticSqlType(e, type)) {
            if (type.IsDatetime() || type.IsInterval()) {
                s.Code = type.Code;
            } else if (type.Code == TOraTypeCode::otBinaryFloat || type.Code == TOraTypeCode::otBinaryDouble) {
                s.NumberRank = type.Code == TOraTypeCode::otBinaryFloat ? 2 : 3;
            }
        }
    }
    return s;
}

}  // namespace engine
