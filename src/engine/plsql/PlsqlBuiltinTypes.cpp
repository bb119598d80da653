// The object and collection types every schema can use without creating them: SYS.ANYDATA and
// SYS.ANYTYPE, the ODCI lists (SYS.ODCIVARCHAR2LIST, SYS.ODCINUMBERLIST, SYS.ODCIDATELIST)
// and the PL/SQL JSON types (PlsqlJsonTypes.cpp). Their methods are C++ behind PL/SQL
// signatures; their values are records whose fields code cannot name (lower-case names).

#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"

#include "engine/Engine.h"

namespace engine {

namespace {

using TBtArgs = std::vector<TPlValue>;

TPlVarType BtScalar(TPlTypeKind kind, int length = 0, TOraTypeCode code = TOraTypeCode::otUnknown)
{
    TPlVarType t;
    t.Kind = kind;
    t.Length = length;
    t.Code = code;
    return t;
}

std::shared_ptr<TPlTypeInfo> BtList(const char *name, const TPlVarType &element)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckVarray;
    info->Name = QLatin1String(name);
    info->Owner = QStringLiteral("SYS");
    info->Element = element;
    info->Limit = 32767;
    return info;
}

// DBMS_TYPES typecodes of what an ANYDATA may hold.
struct TBtKind {
    const char *Suffix;  // ConvertNumber / AccessNumber / GetNumber
    const char *TypeName;
    int TypeCode;
    TPlTypeKind Kind;
};
const TBtKind kAnyKinds[] = {
    {"NUMBER", "SYS.NUMBER", 2, TPlTypeKind::tkNumber},       {"VARCHAR2", "SYS.VARCHAR2", 9, TPlTypeKind::tkString},
    {"VARCHAR", "SYS.VARCHAR", 1, TPlTypeKind::tkString},      {"CHAR", "SYS.CHAR", 96, TPlTypeKind::tkString},
    {"NVARCHAR2", "SYS.NVARCHAR2", 287, TPlTypeKind::tkString}, {"NCHAR", "SYS.NCHAR", 286, TPlTypeKind::tkString},
    {"CLOB", "SYS.CLOB", 112, TPlTypeKind::tkString},          {"NCLOB", "SYS.NCLOB", 288, TPlTypeKind::tkString},
    {"RAW", "SYS.RAW", 95, TPlTypeKind::tkString},             {"DATE", "SYS.DATE", 12, TPlTypeKind::tkDate},
    {"TIMESTAMP", "SYS.TIMESTAMP", 187, TPlTypeKind::tkDate},  {"BDOUBLE", "SYS.BINARY_DOUBLE", 101, TPlTypeKind::tkNumber},
    {"BFLOAT", "SYS.BINARY_FLOAT", 100, TPlTypeKind::tkNumber},
};
constexpr int kTypecodeObject = 108;
constexpr int kTypecodeNamedCollection = 122;

int BtClass(TPlTypeKind kind)
{
    switch (kind) {
    case TPlTypeKind::tkInt:
    case TPlTypeKind::tkNumber: return 1;
    case TPlTypeKind::tkString: return 2;
    case TPlTypeKind::tkBool: return 3;
    case TPlTypeKind::tkDate: return 4;
    default: return 0;
    }
}

// ANYTYPE: the type of what an ANYDATA holds, as far as ANYDATA's GetType hands it out.
std::shared_ptr<TPlTypeInfo> BtMakeAnyType()
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->IsObject = true;
    info->Name = QStringLiteral("ANYTYPE");
    info->Owner = QStringLiteral("SYS");
    info->FieldNames = {QStringLiteral("typecode"), QStringLiteral("typename")};
    info->FieldTypes = {BtScalar(TPlTypeKind::tkNumber), BtScalar(TPlTypeKind::tkString)};
    info->FieldDefaults.resize(2);
    info->Instantiable = false;
    return info;
}

const TPlRecord &BtSelf(const TBtArgs &a);
void BtAddAnyTypeMethods(TPlTypeInfo &info);

const TPlTypeInfoPtr &BtAnyType()
{
    static const TPlTypeInfoPtr type = [] {
        std::shared_ptr<TPlTypeInfo> info = BtMakeAnyType();
        BtAddAnyTypeMethods(*info);
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

// The DBMS_TYPES typecode of a data type as the dictionary names it.
int BtTypecodeOf(const QString &type)
{
    struct TCode {
        const char *Prefix;
        int Code;
    };
    for (const TCode c : {TCode{"TIMESTAMP(%) WITH LOCAL TIME ZONE", 232}, TCode{"TIMESTAMP(%) WITH TIME ZONE", 188},
                          TCode{"TIMESTAMP", 187}, TCode{"INTERVAL YEAR", 189}, TCode{"INTERVAL DAY", 190},
                          TCode{"NVARCHAR2", 287}, TCode{"VARCHAR2", 9}, TCode{"VARCHAR", 1}, TCode{"NCHAR", 286},
                          TCode{"CHAR", 96}, TCode{"NUMBER", 2}, TCode{"INTEGER", 2}, TCode{"FLOAT", 2}, TCode{"DATE", 12},
                          TCode{"RAW", 95}, TCode{"BLOB", 113}, TCode{"NCLOB", 288}, TCode{"CLOB", 112}, TCode{"BFILE", 114},
                          TCode{"BINARY_FLOAT", 100}, TCode{"BINARY_DOUBLE", 101}, TCode{"UROWID", 104}}) {
        const QString prefix = QString::fromLatin1(c.Prefix);
        if (prefix.contains(QLatin1Char('%'))) {
            if (type.startsWith(QLatin1String("TIMESTAMP")) && type.endsWith(prefix.section(QLatin1Char(')'), 1))) {
                return c.Code;
            }
        } else if (type == prefix || type.startsWith(prefix + QLatin1Char('('))) {
            return c.Code;
        }
    }
    return kTypecodeObject;
}

// One row of a dictionary query run for ANYTYPE's describing methods; empty when there is none.
QVariantList BtDescribe(TPlsqlRunContext &ctx, const QString &sql, const QVariantList &binds)
{
    QVariantList row;
    if (!ctx.Session) {
        return row;
    }
    try {
        auto stmt = ctx.Session->Prepare(sql);
        for (int i = 0; i < binds.size(); ++i) {
            stmt->Bind(i + 1, binds[i]);
        }
        stmt->Execute();
        if (stmt->Next()) {
            row = stmt->Row();
        }
    } catch (const EEngineError &) {
    }
    return row;
}

// GETINFO and GETATTRELEMINFO of an ANYTYPE describing an object or collection type.
void BtAddAnyTypeMethods(TPlTypeInfo &info)
{
    const auto out = [](const char *name) { return TPlExternalParam{QString::fromLatin1(name), TPlParamMode::pmOut, false, 0}; };
    // GetPersistent(schema, type): the ANYTYPE of a stored object or collection type
    PlAddNativeMethod(info, QStringLiteral("GETPERSISTENT"), TPlMethodKind::mkStatic, true,
                      {{QStringLiteral("SCHEMA_NAME"), TPlParamMode::pmIn, false, 2},
                       {QStringLiteral("TYPE_NAME"), TPlParamMode::pmIn, false, 2},
                       {QStringLiteral("VERSION"), TPlParamMode::pmIn, true, 2}},
                      [](TPlsqlRunContext &ctx, TBtArgs &a, const std::vector<bool> &) {
                          const QString schema = PlToText(a[0]);
                          const QString name = PlToText(a[1]);
                          const QVariantList row = BtDescribe(
                              ctx, QStringLiteral("SELECT typecode FROM all_types WHERE owner = :o AND type_name = :n"), {schema, name});
                          if (row.isEmpty() || (row[0].toString() != QLatin1String("OBJECT") &&
                                                row[0].toString() != QLatin1String("COLLECTION"))) {
                              PlThrow(22303, QStringLiteral("type \"%1\".\"%2\" not found").arg(schema, name));
                          }
                          auto t = std::make_shared<TPlRecord>();
                          t->Type = BtAnyType();
                          t->Values = {TPlValue::Int(row[0].toString() == QLatin1String("OBJECT") ? kTypecodeObject
                                                                                                   : kTypecodeNamedCollection),
                                       TPlValue::Str(schema + QLatin1Char('.') + name)};
                          return TPlValue::Composite(std::move(t));
                      });
    PlAddNativeMethod(info, QStringLiteral("GETINFO"), TPlMethodKind::mkMember, true,
                      {out("PREC"), out("SCALE"), out("LEN"), out("CSID"), out("CSFRM"), out("SCHEMA_NAME"), out("TYPE_NAME"),
                       out("VERSION"), out("NUMELEMS")},
                      [](TPlsqlRunContext &ctx, TBtArgs &a, const std::vector<bool> &) {
                          const TPlRecord &self = BtSelf(a);
                          const QString name = PlToText(self.Values[1]);
                          const qint64 code = self.Values[0].I;
                          for (size_t i = 1; i < a.size(); ++i) {
                              a[i] = TPlValue();
                          }
                          a[6] = TPlValue::Str(name.section(QLatin1Char('.'), 0, 0));
                          a[7] = TPlValue::Str(name.section(QLatin1Char('.'), 1));
                          a[8] = TPlValue::Str(QStringLiteral("$8.0"));
                          const QVariantList row = BtDescribe(
                              ctx,
                              code == kTypecodeObject
                                  ? QStringLiteral("select count(*) from all_type_attrs where owner = :1 and type_name = :2")
                                  : QStringLiteral("select 1 from all_coll_types where owner = :1 and type_name = :2"),
                              {a[6].S, a[7].S});
                          a[9] = row.isEmpty() ? TPlValue::Int(code == kTypecodeObject ? 0 : 1) : TPlValue::FromVariant(row[0]);
                          return TPlValue::Int(code);
                      });
    PlAddNativeMethod(info, QStringLiteral("GETATTRELEMINFO"), TPlMethodKind::mkMember, true,
                      {TPlExternalParam{QStringLiteral("POS"), TPlParamMode::pmIn, false, 1}, out("PREC"), out("SCALE"),
                       out("LEN"), out("CSID"), out("CSFRM"), out("ATTR_ELT_TYPE"), out("ANAME")},
                      [](TPlsqlRunContext &ctx, TBtArgs &a, const std::vector<bool> &) {
                          const TPlRecord &self = BtSelf(a);
                          const QString name = PlToText(self.Values[1]);
                          const qint64 code = self.Values[0].I;
                          const QString owner = name.section(QLatin1Char('.'), 0, 0);
                          const QString type = name.section(QLatin1Char('.'), 1);
                          const qint64 pos = a[1].IsNull() ? 0 : PlRoundedInt(PlToNumber(a[1]));
                          for (size_t i = 2; i < a.size(); ++i) {
                              a[i] = TPlValue();
                          }
                          // attribute name, type name, its owner, length, precision, scale
                          QVariantList row =
                              code == kTypecodeObject
                                  ? BtDescribe(ctx,
                                               QStringLiteral("select attr_name, attr_type_name, attr_type_owner, length, precision, "
                                                              "scale from all_type_attrs where owner = :1 and type_name = :2 and "
                                                              "attr_no = :3"),
                                               {owner, type, pos})
                                  // a collection's element: POS is not used
                                  : BtDescribe(ctx,
                                               QStringLiteral("select null, elem_type_name, elem_type_owner, length, "
                                                              "precision, scale from all_coll_types where owner = :1 "
                                                              "and type_name = :2"),
                                               {owner, type});
                          if (row.isEmpty() && code != kTypecodeObject && ctx.Host) {
                              // SYS's ready-made collections (the ODCI lists, DBMS_OUTPUT's lines, the
                              // mining tables) have no catalogue row: the catalogue describes them
                              const TCatalog cat(ctx.Host->Conn);
                              if (const auto u = cat.FindUserType(owner, type); u && u->Code != TOraTypeCode::otObject) {
                                  const TOraType &e = u->Element;
                                  const auto known = [](int v) { return v >= 0 ? QVariant(v) : QVariant(); };
                                  row = {QVariant(), e.DataTypeName(), QVariant(), known(e.Length), known(e.Precision),
                                         known(e.Scale)};
                              }
                          }
                          if (row.isEmpty()) {
                              PlThrow(22369, QStringLiteral("invalid parameter encountered in method GETATTRELEMINFO"));
                          }
                          const QString attrType = row[1].toString();
                          const int attrCode = BtTypecodeOf(attrType);
                          a[2] = TPlValue::FromVariant(row[4]);
                          a[3] = TPlValue::FromVariant(row[5]);
                          a[4] = TPlValue::FromVariant(row[3]);
                          const bool character = attrCode == 9 || attrCode == 1 || attrCode == 96 || attrCode == 112;
                          const bool national = attrCode == 286 || attrCode == 287 || attrCode == 288;
                          if (character || national) {
                              a[5] = TPlValue::Int(national ? 2000 : 873);
                              a[6] = TPlValue::Int(national ? 2 : 1);
                          }
                          if (attrCode == kTypecodeObject) {
                              const QString attrOwner = row[2].toString();
                              const QVariantList coll = BtDescribe(
                                  ctx, QStringLiteral("select typecode from all_types where owner = :1 and type_name = :2"),
                                  {attrOwner, attrType});
                              auto t = std::make_shared<TPlRecord>();
                              t->Type = BtAnyType();
                              const bool collection = !coll.isEmpty() && coll[0].toString() == QLatin1String("COLLECTION");
                              t->Values = {TPlValue::Int(collection ? kTypecodeNamedCollection : kTypecodeObject),
                                           TPlValue::Str(attrOwner + QLatin1Char('.') + attrType)};
                              a[7] = TPlValue::Composite(std::move(t));
                              a[8] = row[0].isNull() ? TPlValue() : TPlValue::Str(row[0].toString());
                              return TPlValue::Int(collection ? kTypecodeNamedCollection : kTypecodeObject);
                          }
                          a[8] = row[0].isNull() ? TPlValue() : TPlValue::Str(row[0].toString());
                          return TPlValue::Int(attrCode);
                      });
}

const TPlRecord &BtSelf(const TBtArgs &a)
{
    if (a.empty() || a[0].Kind != TPlValue::vkComposite) {
        PlThrow(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
    }
    return *static_cast<const TPlRecord *>(a[0].C.get());
}

std::shared_ptr<TPlTypeInfo> BtMakeAnyData()
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->IsObject = true;
    info->Name = QStringLiteral("ANYDATA");
    info->Owner = QStringLiteral("SYS");
    // the value, the name of its type and its typecode
    info->FieldNames = {QStringLiteral("value"), QStringLiteral("typename"), QStringLiteral("typecode")};
    info->FieldTypes = {TPlVarType(), BtScalar(TPlTypeKind::tkString), BtScalar(TPlTypeKind::tkNumber)};
    info->FieldDefaults.resize(3);
    auto make = [](TPlValue value, const QString &typeName, int typeCode) {
        auto r = std::make_shared<TPlRecord>();
        r->Type = PlAnyDataType();
        r->Values = {std::move(value), TPlValue::Str(typeName), TPlValue::Int(typeCode)};
        return TPlValue::Composite(std::move(r));
    };
    for (const TBtKind &k : kAnyKinds) {
        const QString suffix = QLatin1String(k.Suffix);
        const QString typeName = QLatin1String(k.TypeName);
        const int code = k.TypeCode;
        const TPlVarType scalar = BtScalar(k.Kind, 0,
                                           code == 101   ? TOraTypeCode::otBinaryDouble
                                           : code == 100 ? TOraTypeCode::otBinaryFloat
                                           : code == 12  ? TOraTypeCode::otDate
                                           : code == 187 ? TOraTypeCode::otTimestamp
                                                         : TOraTypeCode::otUnknown);
        PlAddNativeMethod(*info, QStringLiteral("CONVERT") + suffix, TPlMethodKind::mkStatic, true,
                    {{QStringLiteral("X"), TPlParamMode::pmIn, false, BtClass(k.Kind)}},
                    [make, typeName, code, scalar](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) {
                        TPlValue v;
                        PlCoerceInto(v, scalar, TPlValue(a[0]));
                        return make(std::move(v), typeName, code);
                    });
        // AccessX: the value when the ANYDATA holds one of that type, NULL otherwise
        PlAddNativeMethod(*info, QStringLiteral("ACCESS") + suffix, TPlMethodKind::mkMember, true, {},
                    [code](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) {
                        const TPlRecord &self = BtSelf(a);
                        return self.Values[2].I == code ? self.Values[0] : TPlValue();
                    });
        // GetX(x OUT): DBMS_TYPES.SUCCESS; ORA-22626 for a value of another type
        PlAddNativeMethod(*info, QStringLiteral("GET") + suffix, TPlMethodKind::mkMember, true,
                    {{QStringLiteral("X"), TPlParamMode::pmOut, false, BtClass(k.Kind)}},
                    [code](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) {
                        const TPlRecord &self = BtSelf(a);
                        if (self.Values[2].I != code) {
                            PlThrow(22626, QStringLiteral("Type Mismatch while constructing or accessing OCIAnyData"));
                        }
                        a[1] = self.Values[0];
                        return TPlValue::Int(0);
                    });
    }
    auto composite = [make](const TPlValue &v, bool collection) {
        if (v.Kind != TPlValue::vkComposite) {
            PlThrow(22626, QStringLiteral("Type Mismatch while constructing or accessing OCIAnyData"));
        }
        TPlTypeInfoPtr type;
        if (const auto *r = dynamic_cast<const TPlRecord *>(v.C.get())) {
            type = r->Type;
        } else if (const auto *c = dynamic_cast<const TPlCollection *>(v.C.get())) {
            type = c->Type;
        }
        if (!type || type->IsObject == collection || (collection && !type->IsCollection())) {
            PlThrow(22626, QStringLiteral("Type Mismatch while constructing or accessing OCIAnyData"));
        }
        return make(TPlValue::Composite(v.C->Clone()), type->Owner + QLatin1Char('.') + type->Name,
                    collection ? kTypecodeNamedCollection : kTypecodeObject);
    };
    PlAddNativeMethod(*info, QStringLiteral("CONVERTOBJECT"), TPlMethodKind::mkStatic, true,
                {{QStringLiteral("OBJ"), TPlParamMode::pmIn, false, 0}},
                [composite](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) { return composite(a[0], false); });
    PlAddNativeMethod(*info, QStringLiteral("CONVERTCOLLECTION"), TPlMethodKind::mkStatic, true,
                {{QStringLiteral("COL"), TPlParamMode::pmIn, false, 0}},
                [composite](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) { return composite(a[0], true); });
    for (const char *name : {"GETOBJECT", "GETCOLLECTION"}) {
        const int code = QLatin1String(name) == QLatin1String("GETOBJECT") ? kTypecodeObject : kTypecodeNamedCollection;
        PlAddNativeMethod(*info, QLatin1String(name), TPlMethodKind::mkMember, true,
                    {{QStringLiteral("X"), TPlParamMode::pmOut, false, 0}},
                    [code](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) {
                        const TPlRecord &self = BtSelf(a);
                        if (self.Values[2].I != code) {
                            PlThrow(22626, QStringLiteral("Type Mismatch while constructing or accessing OCIAnyData"));
                        }
                        a[1] = self.Values[0];
                        return TPlValue::Int(0);
                    });
    }
    PlAddNativeMethod(*info, QStringLiteral("GETTYPENAME"), TPlMethodKind::mkMember, true, {},
                [](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) { return BtSelf(a).Values[1]; });
    // GetType(typ OUT ANYTYPE): the typecode; the ANYTYPE describes objects and collections only
    PlAddNativeMethod(*info, QStringLiteral("GETTYPE"), TPlMethodKind::mkMember, true,
                {{QStringLiteral("TYP"), TPlParamMode::pmOut, false, 0}},
                [](TPlsqlRunContext &, TBtArgs &a, const std::vector<bool> &) {
                    const TPlRecord &self = BtSelf(a);
                    const qint64 code = self.Values[2].I;
                    a[1] = TPlValue();
                    if (code == kTypecodeObject || code == kTypecodeNamedCollection) {
                        auto t = std::make_shared<TPlRecord>();
                        t->Type = BtAnyType();
                        t->Values = {TPlValue::Int(code), self.Values[1]};
                        a[1] = TPlValue::Composite(std::move(t));
                    }
                    return TPlValue::Int(code);
                });
    info->Instantiable = false;  // made by the Convert functions only
    return info;
}

}  // namespace

void PlAddNativeMethod(TPlTypeInfo &info, const QString &name, TPlMethodKind kind, bool function,
                       std::vector<TPlExternalParam> params, decltype(TPlExternalSub::Invoke) invoke)
{
    auto sub = std::make_shared<TPlExternalSub>();
    sub->Name = QStringLiteral("%1.%2.%3").arg(info.Owner, info.Name, name);
    sub->IsFunction = function && kind != TPlMethodKind::mkConstructor;
    if (kind != TPlMethodKind::mkStatic) {
        sub->Params.push_back({QStringLiteral("SELF"), sub->IsFunction ? TPlParamMode::pmIn : TPlParamMode::pmInOut, false, 0});
    }
    TPlTypeInfo::TMethod m;
    m.Kind = kind;
    m.DeclaredIn = info.Owner + QLatin1Char('.') + info.Name;
    for (const TPlExternalParam &p : params) {
        sub->Params.push_back(p);
        m.Signature += QString::number(p.TypeClass) + QLatin1Char(',');
    }
    if (kind == TPlMethodKind::mkStatic) {
        m.Signature.prepend(QLatin1Char('S'));
    }
    sub->Invoke = std::move(invoke);
    m.Sub = std::move(sub);
    info.Methods[name].push_back(std::move(m));
}


const TPlTypeInfoPtr &PlAnyDataType()
{
    static const TPlTypeInfoPtr type = BtMakeAnyData();
    return type;
}

TPlTypeInfoPtr PlsqlBuiltinObjectType(const QStringList &parts)
{
    if (parts.isEmpty() || parts.size() > 2 || (parts.size() == 2 && parts[0] != QLatin1String("SYS"))) {
        return nullptr;
    }
    const QString &name = parts.back();
    static const TPlTypeInfoPtr varchars = BtList("ODCIVARCHAR2LIST", BtScalar(TPlTypeKind::tkString, 4000));
    static const TPlTypeInfoPtr numbers = BtList("ODCINUMBERLIST", BtScalar(TPlTypeKind::tkNumber));
    static const TPlTypeInfoPtr dates = BtList("ODCIDATELIST", BtScalar(TPlTypeKind::tkDate, 0, TOraTypeCode::otDate));
    if (name == QLatin1String("ODCIVARCHAR2LIST")) {
        return varchars;
    }
    if (name == QLatin1String("ODCINUMBERLIST")) {
        return numbers;
    }
    if (name == QLatin1String("ODCIDATELIST")) {
        return dates;
    }
    if (name == QLatin1String("DBMSOUTPUT_LINESARRAY")) {
        // VARRAY(2147483647) OF VARCHAR2(32767): what DBMS_OUTPUT.GET_LINES fills
        static const TPlTypeInfoPtr lines = [] {
            std::shared_ptr<TPlTypeInfo> info = BtList("DBMSOUTPUT_LINESARRAY", BtScalar(TPlTypeKind::tkString, 32767));
            info->Limit = 2147483647;
            return TPlTypeInfoPtr(info);
        }();
        return lines;
    }
    if (name == QLatin1String("ORA_MINING_VARCHAR2_NT") || name == QLatin1String("ORA_MINING_NUMBER_NT")) {
        // TABLE OF VARCHAR2(4000) and TABLE OF NUMBER, public types of every database
        static const TPlTypeInfoPtr texts = [] {
            std::shared_ptr<TPlTypeInfo> info = BtList("ORA_MINING_VARCHAR2_NT", BtScalar(TPlTypeKind::tkString, 4000));
            info->Kind = TPlTypeInfo::ckNested;
            info->Limit = 0;
            return TPlTypeInfoPtr(info);
        }();
        static const TPlTypeInfoPtr nums = [] {
            std::shared_ptr<TPlTypeInfo> info = BtList("ORA_MINING_NUMBER_NT", BtScalar(TPlTypeKind::tkNumber));
            info->Kind = TPlTypeInfo::ckNested;
            info->Limit = 0;
            return TPlTypeInfoPtr(info);
        }();
        return name == QLatin1String("ORA_MINING_NUMBER_NT") ? nums : texts;
    }
    if (name == QLatin1String("ORA_NAME_LIST_T")) {
        return PlsqlOraNameListType();
    }
    if (name == QLatin1String("ANYDATA")) {
        return PlAnyDataType();
    }
    if (name == QLatin1String("ANYTYPE")) {
        return BtAnyType();
    }
    if (name == QLatin1String("AQ$_AGENT")) {
        return PlsqlAqAgentType();
    }
    if (name.startsWith(QLatin1String("KU$_"))) {
        return PlsqlDataPumpType(name);
    }
    return PlsqlJsonObjectType(name);
}

const TPlTypeInfoPtr &PlsqlOraNameListType()
{
    // SYS.ORA_NAME_LIST_T: TABLE OF VARCHAR2(64), the pieces ORA_SQL_TXT hands out
    static const TPlTypeInfoPtr type = [] {
        std::shared_ptr<TPlTypeInfo> info = BtList("ORA_NAME_LIST_T", BtScalar(TPlTypeKind::tkString, 64));
        info->Kind = TPlTypeInfo::ckNested;
        info->Limit = 0;
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

const TPlTypeInfoPtr &PlsqlAqAgentType()
{
    // SYS.AQ$_AGENT(NAME VARCHAR2(512), ADDRESS VARCHAR2(1024), PROTOCOL NUMBER): who sends or
    // receives a message of a queue; DBMS_AQADM's subscribers are given as one
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->IsObject = true;
        info->Name = QStringLiteral("AQ$_AGENT");
        info->Owner = QStringLiteral("SYS");
        info->FieldNames = {QStringLiteral("NAME"), QStringLiteral("ADDRESS"), QStringLiteral("PROTOCOL")};
        info->FieldTypes = {BtScalar(TPlTypeKind::tkString, 512), BtScalar(TPlTypeKind::tkString, 1024),
                            BtScalar(TPlTypeKind::tkNumber)};
        info->FieldDefaults.resize(3);
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

}  // namespace engine
