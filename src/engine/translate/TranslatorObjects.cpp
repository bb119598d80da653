// User-defined types in SQL: nested tables, varrays, objects and REFs.
//
// A collection travels in SQL as the JSON array of its elements and an object as a JSON object
// whose key "$type" names its type (OWNER.NAME, which tells a subtype's instance from its
// supertype's), with its attributes; keys are in name order, so equal values have equal text.
// Columns of these types store that text.

#include "engine/translate/Translator.h"
#include "engine/translate/TranslatorUtil.h"

#include "engine/storage/Catalog.h"
#include "engine/plsql/ObjectCompare.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlStored.h"

#include <map>

namespace engine {

struct TObjectSql {
    using TExpr = TTranslator::TExpr;
    using TItem = TTranslator::TItem;
    using TScope = TTranslator::TScope;
    using TColumn = TTranslator::TColumn;

    // The catalogue's description of the type a value has (nullopt for other types).
    static std::optional<TCatUserType> UserType(TTranslator &t, const TOraType &type)
    {
        if (!type.IsNamed()) {
            return std::nullopt;
        }
        return TCatalog(t.FSession.Conn).FindUserType(type.NamedOwner(), type.NamedName());
    }

    // A type named in SQL: [schema.]name, in the current schema, then SYS's.
    static std::optional<TCatUserType> FindType(TTranslator &t, const QStringList &parts)
    {
        TCatalog cat(t.FSession.Conn);
        if (parts.size() == 2) {
            return cat.FindUserType(parts[0], parts[1]);
        }
        if (parts.size() != 1) {
            return std::nullopt;
        }
        if (auto type = cat.FindUserType(t.FSession.Schema, parts[0])) {
            return type;
        }
        return cat.FindUserType(QStringLiteral("SYS"), parts[0]);
    }

    // A value as an element or attribute of a JSON value: values of user-defined types are JSON
    // already (json() keeps them so when they come from a column as text).
    static QString JsonOperand(const TExpr &e)
    {
        if (e.Type.IsNamed() && e.Type.Code != TOraTypeCode::otRef) {
            return QStringLiteral("json(%1)").arg(e.Sql);
        }
        return e.Sql;
    }

    static QString TypeKey(const TCatUserType &type) { return type.Owner + QLatin1Char('.') + type.Name; }

    // t(a, b, ..): the default constructor of an object or collection type.
    static std::optional<TExpr> Constructor(TTranslator &t, const QStringList &parts, const std::vector<TExpr> &args, int offset)
    {
        const std::optional<TCatUserType> type = FindType(t, parts);
        if (!type) {
            return std::nullopt;
        }
        QStringList operands;
        for (const TExpr &a : args) {
            operands << JsonOperand(a);
        }
        if (type->Code != TOraTypeCode::otObject) {
            if (type->Code == TOraTypeCode::otVarray && type->Limit > 0 && qint64(args.size()) > type->Limit) {
                t.Fail(22165, QStringLiteral("given index [%1] must be in the range of [1] to [%2]").arg(args.size()).arg(type->Limit),
                       offset);
            }
            return TExpr{QStringLiteral("json_array(%1)").arg(operands.join(QStringLiteral(", "))), type->Type(), false};
        }
        if (args.size() != type->Attributes.size()) {
            // user constructors are PL/SQL's
            return std::nullopt;
        }
        if (!type->Instantiable) {
            t.Fail(22826, QStringLiteral("cannot construct an instance of a non instantiable type"), offset);
        }
        // keys in name order ("$type" first), as PL/SQL writes objects: equal objects, equal text
        std::map<QString, QString> byName;
        for (size_t i = 0; i < args.size(); ++i) {
            byName[type->Attributes[i].first] = operands[int(i)];
        }
        QStringList pairs{QStringLiteral("'$type'"), SqlText(TypeKey(*type))};
        for (const auto &[name, operand] : byName) {
            pairs << SqlText(name) << operand;
        }
        return TExpr{QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", "))), type->Type(), false};
    }

    // CAST(MULTISET(subquery) AS t): the subquery's rows as a collection of t, in their order,
    // NULLs kept; no rows give an empty collection. Rows of several columns make the objects of
    // an object element type, attribute by attribute.
    static TExpr Multiset(TTranslator &t, const TCastExpr &cast, TScope &scope)
    {
        QStringList parts;
        if (!cast.Type.Schema.IsEmpty()) {
            parts << cast.Type.Schema.Name;
        }
        parts << (cast.Type.TypeIdent.Name.isEmpty() ? cast.Type.Name : cast.Type.TypeIdent.Name);
        const std::optional<TCatUserType> type =
            cast.Type.UserDefined && !cast.Type.IsRef ? FindType(t, parts) : std::nullopt;
        if (!type || type->Code == TOraTypeCode::otObject) {
            t.Fail(22907, QStringLiteral("invalid CAST to a type that is not a nested table or VARRAY"), cast.Type.Offset);
        }
        const auto &call = *cast.Operand->As<TFunctionCallExpr>();
        const TTranslator::TQuery q = t.Query(*call.Args.front().Value->As<TSubqueryExpr>()->Query, &scope, true);
        std::vector<TExpr> cells;
        for (size_t i = 0; i < q.Columns.size(); ++i) {
            cells.push_back(TExpr{QStringLiteral("brv_%1").arg(i + 1), q.Columns[i].Type, true});
        }
        const std::optional<TCatUserType> elementType = UserType(t, type->Element);
        QString element;
        if (elementType && elementType->Code == TOraTypeCode::otObject && !(cells.size() == 1 && cells[0].Type.IsNamed())) {
            const std::optional<TExpr> object =
                Constructor(t, {elementType->Owner, elementType->Name}, cells, call.Args.front().Value->Offset);
            if (!object) {
                t.Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got -").arg(TypeKey(*elementType)),
                       call.Args.front().Value->Offset);
            }
            element = object->Sql;
        } else if (cells.size() != 1) {
            t.Fail(913, QStringLiteral("too many values"), call.Args.front().Value->Offset);
        } else {
            // JSON holds no blobs: RAW values travel as their hexadecimal text
            element = cells[0].Type.IsBinary() ? QStringLiteral("hex(%1)").arg(cells[0].Sql) : JsonOperand(cells[0]);
        }
        return TExpr{QStringLiteral("(SELECT json_group_array(%1) FROM (%2))").arg(element, q.Sql), type->Type(), false};
    }

    // An attribute of an object value: its JSON text for user-defined types, the scalar otherwise.
    static TExpr Attribute(const TExpr &object, const QString &name, const TOraType &type)
    {
        const QString path = SqlText(QStringLiteral("$.\"%1\"").arg(name));
        return TExpr{QStringLiteral("json_extract(%1, %2)").arg(object.Sql, path), type, true};
    }

    // alias.column.attr[.attr..] and column.attr: attributes of object columns.
    static std::optional<TExpr> AttributePath(TTranslator &t, const TColumnRefExpr &ref, TScope &scope)
    {
        if (ref.Parts.back().Name == QLatin1String("OBJECT_VALUE") && ref.Parts.size() <= 2) {
            for (TScope *s = &scope; s; s = s->Parent) {
                for (const TItem &item : s->Items) {
                    if (!item.RowType.isEmpty() && (ref.Parts.size() == 1 || item.Name == ref.Parts.front().Name)) {
                        return ObjectValue(item);
                    }
                }
            }
        }
        if (ref.Parts.size() < 2) {
            return std::nullopt;
        }
        for (TScope *s = &scope; s; s = s->Parent) {
            for (const TItem &item : s->Items) {
                for (size_t start : {size_t(1), size_t(0)}) {
                    if (start == 1 && item.Name != ref.Parts[0].Name) {
                        continue;
                    }
                    if (start >= ref.Parts.size() - 1) {
                        continue;
                    }
                    for (const TColumn &c : item.Columns) {
                        if (c.Name != ref.Parts[start].Name ||
                            (c.Type.Code != TOraTypeCode::otObject && c.Type.Code != TOraTypeCode::otRef)) {
                            continue;
                        }
                        TExpr value{c.Sql, c.Type, c.Nullable};
                        for (size_t i = start + 1; i < ref.Parts.size(); ++i) {
                            if (value.Type.Code == TOraTypeCode::otRef) {
                                value = Deref(value);  // a REF's attributes are its object's
                            }
                            const std::optional<TCatUserType> type = UserType(t, value.Type);
                            if (!type || type->Code != TOraTypeCode::otObject) {
                                return std::nullopt;
                            }
                            const auto attr = std::find_if(type->Attributes.begin(), type->Attributes.end(),
                                                           [&](const auto &a) { return a.first == ref.Parts[i].Name; });
                            if (attr == type->Attributes.end()) {
                                t.Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(ref.Parts[i].Name), ref.Offset);
                            }
                            value = Attribute(value, attr->first, attr->second);
                        }
                        return value;
                    }
                }
            }
        }
        return std::nullopt;
    }

    // The value stored into a column of a user-defined type: of the column's type (or, for an
    // object column, of a subtype), else ORA-00932.
    static QString StoreValue(TTranslator &t, const TColumn &column, const TExpr &value, int offset)
    {
        const TOraType &target = column.Type;
        const QString expected = target.NamedOwner() + QLatin1Char('.') + target.NamedName();
        const auto fail = [&](const QString &got) {
            t.Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                            .arg(target.Code == TOraTypeCode::otRef ? QStringLiteral("REF ") + expected : expected, got),
                   offset);
        };
        if (value.Type.IsNamed()) {
            const QString got = value.Type.NamedOwner() + QLatin1Char('.') + value.Type.NamedName();
            const bool sameKind = value.Type.Code == target.Code;
            bool ok = sameKind && got == expected;
            if (!ok && sameKind && target.Code == TOraTypeCode::otObject) {
                ok = TCatalog(t.FSession.Conn).IsSubtype(value.Type.NamedOwner(), value.Type.NamedName(), target.NamedOwner(),
                                                         target.NamedName());
            }
            if (!ok && sameKind && target.Code == TOraTypeCode::otRef) {
                ok = TCatalog(t.FSession.Conn).IsSubtype(value.Type.NamedOwner(), value.Type.NamedName(), target.NamedOwner(),
                                                         target.NamedName());
            }
            if (!ok) {
                fail(value.Type.Code == TOraTypeCode::otRef ? QStringLiteral("REF ") + got : got);
            }
            return value.Sql;
        }
        if (value.Type.IsNumeric() || value.Type.IsDatetime() || value.Type.IsBinary() || value.Type.IsInterval()) {
            fail(value.Type.DataTypeName().section(QLatin1Char('('), 0, 0));
        }
        // text of unknown type (binds, PL/SQL results): checked when it runs
        return QStringLiteral("brv_udt_check(%1, %2, %3)").arg(value.Sql).arg(int(target.Code)).arg(SqlText(expected));
    }

    // An object table's row as an object: VALUE(alias), OBJECT_VALUE.
    static TExpr ObjectValue(const TItem &item)
    {
        std::vector<TObjectRowColumn> columns;
        for (const TColumn &c : item.Columns) {
            columns.push_back({c.Name, c.Sql, c.Type});
        }
        return TExpr{ObjectRowJsonSql(columns, item.RowType),
                     TOraType::Named(TOraTypeCode::otObject, item.RowType.section(QLatin1Char('.'), 0, 0),
                                     item.RowType.section(QLatin1Char('.'), 1)),
                     false};
    }

    // The object table an alias (or table name) names in the scope, or null.
    static const TItem *ObjectTableItem(TScope &scope, const QString &name)
    {
        for (TScope *s = &scope; s; s = s->Parent) {
            for (const TItem &item : s->Items) {
                if (item.Name == name && !item.RowType.isEmpty()) {
                    return &item;
                }
            }
        }
        return nullptr;
    }

    static TExpr Deref(const TExpr &ref)
    {
        return TExpr{QStringLiteral("brv_deref(%1)").arg(ref.Sql),
                     TOraType::Named(TOraTypeCode::otObject, ref.Type.NamedOwner(), ref.Type.NamedName()), true};
    }

    // obj.method(args): a member function of the object's type, run by PL/SQL on the object's
    // SQL form (the override of the instance's own type).
    static std::optional<TExpr> MethodCall(TTranslator &t, const TFunctionCallExpr &call, TScope &scope)
    {
        if (call.Over || call.Star || (!call.Object && call.Name.size() < 2)) {
            return std::nullopt;
        }
        const QString method = call.Name.back().Name;
        if (!SqlScalar(t.FSession.Conn, QStringLiteral("SELECT 1 FROM brv_type_methods WHERE method_name = ? LIMIT 1"), {method})
                 .isValid()) {
            return std::nullopt;  // no type has such a method: a packaged function
        }
        std::optional<TExpr> self;
        if (call.Object) {
            self = t.Expr(*call.Object, scope);
        } else if (const TItem *row = call.Name.size() == 2 ? ObjectTableItem(scope, call.Name.front().Name) : nullptr) {
            self = ObjectValue(*row);  // alias.method() on an object table's row
        } else {
            TColumnRefExpr column;
            column.Offset = call.Offset;
            column.Parts.assign(call.Name.begin(), call.Name.end() - 1);
            try {
                self = t.ColumnRef(column, scope);
            } catch (const EEngineError &) {
                return std::nullopt;  // not an object: a packaged function
            }
        }
        if (!self || self->Type.Code != TOraTypeCode::otObject) {
            return std::nullopt;
        }
        if (!SqlScalar(t.FSession.Conn,
                       QStringLiteral("SELECT 1 FROM brv_type_methods WHERE owner = ? AND type_name = ? AND method_name = ?"),
                       {self->Type.NamedOwner(), self->Type.NamedName(), method})
                 .isValid()) {
            t.Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(method), call.Offset);
        }
        PlsqlRegisterSqlCall(t.FSession);
        QStringList operands{self->Sql, SqlText(self->Type.NamedOwner() + QLatin1Char('.') + self->Type.NamedName()), SqlText(method)};
        for (const TFunctionArg &arg : call.Args) {
            operands << t.Expr(*arg.Value, scope).Sql;
        }
        return TExpr{QStringLiteral("brv_plmethod(%1)").arg(operands.join(QStringLiteral(", "))), TOraType(), true};
    }

    // type.method(args), [schema.]type.method(args): a STATIC function of an object type, run by
    // PL/SQL.
    static std::optional<TExpr> StaticCall(TTranslator &t, const TFunctionCallExpr &call, TScope &scope)
    {
        if (call.Over || call.Star || call.Object || !call.HasParens || call.Name.size() < 2 || call.Name.size() > 3) {
            return std::nullopt;
        }
        QStringList parts;
        for (size_t i = 0; i + 1 < call.Name.size(); ++i) {
            parts << call.Name[i].Name;
        }
        const std::optional<TCatUserType> type = FindType(t, parts);
        if (!type || type->Code != TOraTypeCode::otObject) {
            return std::nullopt;
        }
        const QString method = call.Name.back().Name;
        if (!SqlScalar(t.FSession.Conn,
                       QStringLiteral("SELECT 1 FROM brv_type_methods WHERE owner = ? AND type_name = ? AND method_name = ?"),
                       {type->Owner, type->Name, method})
                 .isValid()) {
            return std::nullopt;
        }
        PlsqlRegisterSqlCall(t.FSession);
        QStringList operands{SqlText(TypeKey(*type)), SqlText(method)};
        for (const TFunctionArg &arg : call.Args) {
            operands << t.Expr(*arg.Value, scope).Sql;
        }
        return TExpr{QStringLiteral("brv_plstatic(%1)").arg(operands.join(QStringLiteral(", "))), TOraType(), true};
    }

    // The MULTISET operators, SUBMULTISET, IS [NOT] A SET and SET() over nested tables.
    static std::optional<TExpr> CollectionOperator(TTranslator &t, const TFunctionCallExpr &call, TScope &scope)
    {
        if (call.Name.size() != 1 || call.Over || call.Object) {
            return std::nullopt;
        }
        const QString name = call.Name.front().Name;
        const bool multiset = name.startsWith(QLatin1String("MULTISET "));
        const bool sub = name == QLatin1String("SUBMULTISET OF") || name == QLatin1String("NOT SUBMULTISET OF");
        const bool isSet = name == QLatin1String("IS A SET") || name == QLatin1String("IS NOT A SET");
        const bool set = name == QLatin1String("SET") && call.Args.size() == 1;
        if (!multiset && !sub && !isSet && !set) {
            return std::nullopt;
        }
        std::vector<TExpr> args;
        for (const TFunctionArg &a : call.Args) {
            args.push_back(t.Expr(*a.Value, scope));
            // nested tables only: a varray is PLS-00306 in PL/SQL, ORA-00932 here
            if (args.back().Type.Code == TOraTypeCode::otVarray || args.back().Type.Code == TOraTypeCode::otObject) {
                t.Fail(932, QStringLiteral("inconsistent datatypes: expected UDT got %1").arg(args.back().Type.NamedName()),
                       a.Value->Offset);
            }
        }
        const auto json = [](const TExpr &e) { return e.Sql; };
        if (multiset && args.size() == 2) {
            const int op = name.contains(QLatin1String("UNION")) ? 0 : name.contains(QLatin1String("INTERSECT")) ? 1 : 2;
            const TOraType type = args[0].Type.IsNamed() ? args[0].Type : args[1].Type;
            return TExpr{QStringLiteral("ora_multiset(%1, %2, %3, %4)")
                             .arg(op)
                             .arg(name.endsWith(QLatin1String("DISTINCT")) ? 1 : 0)
                             .arg(json(args[0]), json(args[1])),
                         type.IsNull() ? TOraType::Varchar2(4000) : type, true};
        }
        if (sub && args.size() == 2) {
            return TExpr{QStringLiteral("ora_submultiset(%1, %2, %3)").arg(json(args[0]), json(args[1])).arg(name.startsWith(QLatin1String("NOT")) ? 1 : 0),
                         TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        if (isSet && args.size() == 1) {
            return TExpr{QStringLiteral("ora_is_a_set(%1, %2)").arg(json(args[0])).arg(name.contains(QLatin1String("NOT")) ? 1 : 0),
                         TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        if (set) {
            return TExpr{QStringLiteral("ora_coll_set(%1)").arg(json(args[0])),
                         args[0].Type.IsNull() ? TOraType::Varchar2(4000) : args[0].Type, true};
        }
        return std::nullopt;
    }

    // The object type a TREAT or IS OF names.
    static TCatUserType NamedObjectType(TTranslator &t, const TExprNode &node)
    {
        const auto *ref = node.As<TTypeRefExpr>();
        QStringList parts;
        if (ref && !ref->Type.Schema.IsEmpty()) {
            parts << ref->Type.Schema.Name;
        }
        if (ref) {
            parts << (ref->Type.TypeIdent.Name.isEmpty() ? ref->Type.Name : ref->Type.TypeIdent.Name);
        }
        const std::optional<TCatUserType> type = ref ? FindType(t, parts) : std::nullopt;
        if (!type || type->Code != TOraTypeCode::otObject) {
            t.Fail(902, QStringLiteral("invalid datatype"), node.Offset);
        }
        return *type;
    }

    // TREAT(x AS t): x when its instance is of t or a subtype of t, else NULL; x IS [NOT] OF
    // ([ONLY] t, ..): whether its instance is.
    static std::optional<TExpr> TypeTest(TTranslator &t, const TFunctionCallExpr &call, TScope &scope)
    {
        const QString name = call.Name.size() == 1 ? call.Name.front().Name : QString();
        const bool treat = name == QLatin1String("TREAT");
        if ((!treat && name != QLatin1String("IS OF") && name != QLatin1String("IS NOT OF")) || call.Args.size() < 2 || call.Object) {
            return std::nullopt;
        }
        const TExpr value = t.Expr(*call.Args.front().Value, scope);
        if (value.Type.Code != TOraTypeCode::otObject) {
            t.Fail(932, QStringLiteral("inconsistent datatypes: expected UDT got %1").arg(value.Type.DataTypeName()),
                   call.Args.front().Value->Offset);
        }
        TCatalog cat(t.FSession.Conn);
        QStringList tests;
        TCatUserType target;
        for (size_t i = 1; i < call.Args.size(); ++i) {
            target = NamedObjectType(t, *call.Args[i].Value);
            // a type outside the value's hierarchy can never match
            if (!cat.IsSubtype(target.Owner, target.Name, value.Type.NamedOwner(), value.Type.NamedName()) &&
                !cat.IsSubtype(value.Type.NamedOwner(), value.Type.NamedName(), target.Owner, target.Name)) {
                t.Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                .arg(TypeKey(target), value.Type.NamedOwner() + QLatin1Char('.') + value.Type.NamedName()),
                       call.Args[i].Value->Offset);
            }
            tests << SqlText(TypeKey(target)) << (call.Args[i].Name.IsEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        }
        const QString test = QStringLiteral("brv_is_of(%1, %2)").arg(value.Sql, tests.join(QStringLiteral(", ")));
        if (treat) {
            return TExpr{QStringLiteral("(CASE WHEN %1 THEN %2 END)").arg(test, value.Sql), target.Type(), true};
        }
        return TExpr{name == QLatin1String("IS OF") ? test : QStringLiteral("(NOT %1)").arg(test),
                     TOraType::Simple(TOraTypeCode::otBoolean), true};
    }

    // VALUE(t), REF(t), DEREF(r), r IS [NOT] DANGLING, obj.method(..), collection operators,
    // TREAT and IS OF.
    static std::optional<TExpr> Call(TTranslator &t, const TFunctionCallExpr &call, TScope &scope)
    {
        if (call.Object && !call.HasParens && call.Args.empty() && call.Name.size() == 1 && !call.Over) {
            // (expression).attr: TREAT(x AS t).attr, a function's object, DEREF(r).attr
            TExpr value = t.Expr(*call.Object, scope);
            if (value.Type.Code == TOraTypeCode::otRef) {
                value = Deref(value);
            }
            if (const std::optional<TCatUserType> type = UserType(t, value.Type); type && type->Code == TOraTypeCode::otObject) {
                const auto attr = std::find_if(type->Attributes.begin(), type->Attributes.end(),
                                               [&](const auto &a) { return a.first == call.Name.front().Name; });
                if (attr != type->Attributes.end()) {
                    return Attribute(value, attr->first, attr->second);
                }
            }
            // a PL/SQL function's or method's object, whose type is known when it runs
            if (value.Type.IsNull() && value.Sql.startsWith(QLatin1String("brv_pl"))) {
                return Attribute(value, call.Name.front().Name, TOraType());
            }
        }
        if (std::optional<TExpr> method = MethodCall(t, call, scope)) {
            return method;
        }
        if (std::optional<TExpr> method = StaticCall(t, call, scope)) {
            return method;
        }
        if (std::optional<TExpr> op = CollectionOperator(t, call, scope)) {
            return op;
        }
        if (std::optional<TExpr> test = TypeTest(t, call, scope)) {
            return test;
        }
        if (call.Name.size() == 1 && call.Name.front().Name == QLatin1String("COLLECT") && call.Args.size() == 1 && !call.Over &&
            !call.Object) {
            // COLLECT(x [ORDER BY ..]): the values as a nested table; CAST gives its type
            const TExpr value = t.Expr(*call.Args.front().Value, scope);
            QStringList operands{value.Sql, value.Type.IsNamed() && value.Type.Code != TOraTypeCode::otRef ? QStringLiteral("1")
                                                                                                             : QStringLiteral("0")};
            for (const TOrderItem &key : call.WithinGroup) {
                operands << t.Expr(*key.Expr, scope).Sql << (key.Desc ? QStringLiteral("'DESC'") : QStringLiteral("'ASC'"));
            }
            return TExpr{QStringLiteral("ora_collect(%1)").arg(operands.join(QStringLiteral(", "))), TOraType::Varchar2(4000), true};
        }
        if (call.Name.size() != 1 || call.Args.size() != 1 || call.Over || call.Object) {
            return std::nullopt;
        }
        const QString name = call.Name.front().Name;
        if (name == QLatin1String("VALUE") || name == QLatin1String("REF")) {
            const auto *alias = call.Args.front().Value->As<TColumnRefExpr>();
            if (!alias || alias->Parts.size() != 1 || alias->Pseudo != TPseudoColumn::pcNone) {
                return std::nullopt;
            }
            const TItem *item = ObjectTableItem(scope, alias->Parts.front().Name);
            if (!item) {
                if (name == QLatin1String("REF")) {
                    t.Fail(22885, QStringLiteral("cannot get REF to a non-persistent object"), call.Offset);
                }
                return std::nullopt;
            }
            if (name == QLatin1String("VALUE")) {
                return ObjectValue(*item);
            }
            const auto oid = std::find_if(item->Columns.begin(), item->Columns.end(),
                                          [](const TColumn &c) { return c.Name == QLatin1String("SYS_NC_OID$"); });
            return TExpr{RefSql(item->ObjectId, oid->Sql),
                         TOraType::Named(TOraTypeCode::otRef, item->RowType.section(QLatin1Char('.'), 0, 0),
                                         item->RowType.section(QLatin1Char('.'), 1)),
                         false};
        }
        if (name == QLatin1String("DEREF") || name == QLatin1String("IS DANGLING") || name == QLatin1String("IS NOT DANGLING")) {
            const TExpr ref = t.Expr(*call.Args.front().Value, scope);
            if (ref.Type.Code != TOraTypeCode::otRef && !ref.Type.IsNull() && !ref.Type.IsCharacter()) {
                t.Fail(932, QStringLiteral("inconsistent datatypes: expected REF got %1").arg(ref.Type.DataTypeName()), call.Offset);
            }
            if (name == QLatin1String("DEREF")) {
                return Deref(ref);
            }
            return TExpr{QStringLiteral("brv_ref_dangling(%1, %2)").arg(ref.Sql).arg(name == QLatin1String("IS NOT DANGLING") ? 1 : 0),
                         TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        return std::nullopt;
    }

    // INSERT INTO object_table VALUES (object): the object's attributes fill the columns, its
    // type the type column. An instance of an unrelated type is ORA-00932.
    static std::optional<std::vector<std::pair<const TColumn *, QString>>> ObjectRow(TTranslator &t, const TItem &table,
                                                                                   const TExprNode &node, TScope &scope)
    {
        const TExpr value = t.Expr(node, scope);
        if (!value.Type.IsNamed()) {
            return std::nullopt;
        }
        const QString got = value.Type.NamedOwner() + QLatin1Char('.') + value.Type.NamedName();
        TCatalog cat(t.FSession.Conn);
        if (value.Type.Code != TOraTypeCode::otObject
            || !cat.IsSubtype(value.Type.NamedOwner(), value.Type.NamedName(), table.RowType.section(QLatin1Char('.'), 0, 0),
                              table.RowType.section(QLatin1Char('.'), 1))) {
            t.Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(table.RowType, got), node.Offset);
        }
        std::vector<std::pair<const TColumn *, QString>> row;
        const bool subtype = got != table.RowType;
        for (const TColumn &c : table.Columns) {
            if (c.Name == QLatin1String("SYS_NC_OID$")) {
                continue;
            }
            if (c.Name == QLatin1String("SYS_NC_TYPEID$")) {
                row.emplace_back(&c, subtype ? SqlText(got) : QStringLiteral("NULL"));
            } else if (c.Name == QLatin1String("SYS_NC_EXTRA$")) {
                row.emplace_back(&c, subtype ? QStringLiteral("json(%1)").arg(value.Sql) : QStringLiteral("NULL"));
            } else {
                row.emplace_back(&c, Attribute(value, c.Name, c.Type).Sql);
            }
        }
        return row;
    }

    // ORDER BY an object: the value of its MAP method.
    static QString OrderKey(TTranslator &t, const TExpr &e, int offset);
    static QString KeyDirection(TTranslator &t, const TExpr &e, bool descending);

    // TABLE(collection): one row per element; scalar elements are COLUMN_VALUE, object elements
    // give one column per attribute.
    static void TableCollectionColumns(TTranslator &t, const TExpr &value, TItem &item)
    {
        const std::optional<TCatUserType> type = UserType(t, value.Type);
        const QString element = item.SqlAlias + QStringLiteral(".value");
        if (!type || type->Code == TOraTypeCode::otObject) {
            item.Columns.push_back({QStringLiteral("COLUMN_VALUE"), element, TOraType(), true});
            return;
        }
        const std::optional<TCatUserType> elementType = UserType(t, type->Element);
        if (elementType && elementType->Code == TOraTypeCode::otObject) {
            const TExpr object{element, type->Element, true};
            for (const auto &[name, attrType] : elementType->Attributes) {
                const TExpr a = Attribute(object, name, attrType);
                item.Columns.push_back({name, a.Sql, a.Type, true});
            }
            // the element itself, for VALUE(alias); never in *
            TColumn whole{QStringLiteral("SYS_NC_ROWINFO$"), element, type->Element, true};
            whole.Hidden = true;
            item.Columns.push_back(std::move(whole));
            return;
        }
        item.Columns.push_back({QStringLiteral("COLUMN_VALUE"), element, type->Element, true});
    }
};

QString TTranslator::UserTypeStoreValue(const TColumn &column, const TExpr &value, int offset)
{
    return TObjectSql::StoreValue(*this, column, value, offset);
}

std::optional<TTranslator::TExpr> TTranslator::UserTypeConstructor(const QStringList &parts, const std::vector<TExpr> &args,
                                                                   int offset)
{
    return TObjectSql::Constructor(*this, parts, args, offset);
}

TTranslator::TExpr TTranslator::UserTypeMultiset(const TCastExpr &cast, TScope &scope)
{
    return TObjectSql::Multiset(*this, cast, scope);
}

std::optional<TTranslator::TExpr> TTranslator::UserTypeAttribute(const TColumnRefExpr &ref, TScope &scope)
{
    return TObjectSql::AttributePath(*this, ref, scope);
}

void TTranslator::UserTypeTableColumns(const TExpr &value, TItem &item)
{
    TObjectSql::TableCollectionColumns(*this, value, item);
}

std::optional<TCatUserType> TTranslator::UserTypeNamed(const QStringList &parts)
{
    return TObjectSql::FindType(*this, parts);
}

std::optional<TTranslator::TExpr> TrUserTypeCall(TTranslator &t, const TFunctionCallExpr &call, TTranslator::TScope &scope)
{
    return TObjectSql::Call(t, call, scope);
}

std::optional<std::vector<std::pair<const TTranslator::TColumn *, QString>>> TrObjectTableRow(TTranslator &t, const TTranslator::TItem &table,
                                                                                             const TExprNode &value, TTranslator::TScope &scope)
{
    return TObjectSql::ObjectRow(t, table, value, scope);
}

QString TrObjectOrderKey(TTranslator &t, const TTranslator::TExpr &e, int offset)
{
    return TObjectSql::OrderKey(t, e, offset);
}

QString TrObjectKeyDirection(TTranslator &t, const TTranslator::TExpr &e, bool descending)
{
    return TObjectSql::KeyDirection(t, e, descending);
}

QString TObjectSql::KeyDirection(TTranslator &t, const TExpr &e, bool descending)
{
    if (ObjectComparerOf(t.FSession, e.Type.NamedOwner(), e.Type.NamedName()).Kind != 'O') {
        return descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    }
    return ObjectKeyDirection(descending, e.Type.NamedOwner(), e.Type.NamedName());
}

QString TTranslator::ComparedSql(const QString &sql, const TOraType &type)
{
    if (type.Code != TOraTypeCode::otObject) {
        return CollatedSql(sql, type);
    }
    if (ObjectComparerOf(FSession, type.NamedOwner(), type.NamedName()).Kind == 0) {
        return sql;
    }
    RegisterObjectCollations(FSession);
    return QStringLiteral("(%1%2)").arg(sql, ObjectCollateClause(type.NamedOwner(), type.NamedName()));
}

QString TObjectSql::OrderKey(TTranslator &t, const TExpr &e, int offset)
{
    // a type with an ORDER method: its collation compares two objects by it (an ordering
    // aggregate's key: the direction names the type, see TrObjectKeyDirection)
    if (ObjectComparerOf(t.FSession, e.Type.NamedOwner(), e.Type.NamedName()).Kind == 'O') {
        return t.ComparedSql(e.Sql, e.Type);
    }
    // objects sort by the value of their type's MAP method
    const QVariant map = SqlScalar(t.FSession.Conn,
                                   QStringLiteral("SELECT method_name FROM brv_type_methods WHERE owner = ? AND type_name = ? AND "
                                                  "method_type = 'MAP' LIMIT 1"),
                                   {e.Type.NamedOwner(), e.Type.NamedName()});
    if (!map.isValid()) {
        t.Fail(22950, QStringLiteral("cannot ORDER objects without MAP or ORDER method"), offset);
    }
    PlsqlRegisterSqlCall(t.FSession);
    return QStringLiteral("brv_plmethod(%1, %2, %3)")
        .arg(e.Sql, SqlText(e.Type.NamedOwner() + QLatin1Char('.') + e.Type.NamedName()), SqlText(map.toString()));
}

} // namespace engine
