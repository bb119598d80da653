// DBMS_SQL: numbered cursors of the session over the engine's statements. PARSE prepares the
// text (DDL runs there, as in Oracle), binds and defines are kept by the cursor, EXECUTE runs it
// (once per element of bound arrays), FETCH_ROWS moves over the rows and COLUMN_VALUE reads the
// current one. RETURN_RESULT hands a cursor to the client of the running statement: the outermost
// call (TStatement::NextResult) or a DBMS_SQL cursor that ran a block (GET_NEXT_RESULT).
//
// Cursor numbers are random. A number that is not an open cursor is ORA-29471, and from then on
// every DBMS_SQL call of the session is refused with it, so numbers cannot be probed.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/Engine.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/types/FormatModel.h"
#include "engine/types/OraDateTime.h"

#include <QRandomGenerator>
#include <QSet>

#include <limits>
#include <map>

namespace engine {

namespace {

constexpr const char *kSql = "DBMS_SQL";

struct TDsBind {
    TPlValue Value;
    bool IsArray = false;
    std::vector<TPlValue> Items;  // BIND_ARRAY: the elements from INDEX1 to INDEX2, in order
    TPlTypeInfoPtr ArrayType;
};

struct TDsDefine {
    int Class = pcAny;  // what the defining variable was: a number, a string, a date
    bool IsArray = false;
    qint64 Count = 0;        // DEFINE_ARRAY: rows per fetch
    qint64 NextIndex = 1;    // where COLUMN_VALUE writes the next batch
    std::shared_ptr<TPlCollection> Table;  // what COLUMN_VALUE hands back: the rows so far
    std::vector<TPlValue> Batch;  // the rows of the last fetch
};

struct TDsCursor {
    QString Sql;
    std::shared_ptr<TStatement> Stmt;
    QStringList BindNames;
    int Command = 0;
    bool Query = false;
    bool RanAtParse = false;  // DDL: done at PARSE, EXECUTE does nothing more
    bool Executed = false;
    bool Exhausted = false;  // the last fetch found no row: another is out of sequence
    bool HasRow = false;
    std::vector<TPlValue> Kept;  // the row an exact fetch read before looking for another
    qint64 RowCount = 0;
    std::map<QString, TDsBind> Binds;
    std::map<int, TDsDefine> Defines;
    std::map<QString, QVariantList> OutValues;  // what the last EXECUTE left in the binds
    std::vector<std::shared_ptr<TStatement>> Results;  // returned by the block it ran
};

struct TDsState {
    std::map<qint64, TDsCursor> Cursors;
    bool Denied = false;
    qint64 LastErrorPosition = 0;
    qint64 LastRowCount = 0;
    int LastFunctionCode = 0;
};

TDsState &DsState(TPlsqlRunContext &ctx)
{
    TPlsqlSessionState &s = PlsqlStateOf(PkgSession(ctx));
    if (!s.DynamicSql) {
        s.DynamicSql = std::make_shared<TDsState>();
    }
    return *std::static_pointer_cast<TDsState>(s.DynamicSql);
}

[[noreturn]] void DsDenied()
{
    PlsqlRaise(29471, QStringLiteral("DBMS_SQL access denied"));
}

TDsCursor &DsCursor(TPlsqlRunContext &ctx, const TPlValue &number)
{
    TDsState &st = DsState(ctx);
    if (st.Denied) {
        DsDenied();
    }
    auto it = number.IsNull() ? st.Cursors.end() : st.Cursors.find(*PkInt(number));
    if (it == st.Cursors.end()) {
        st.Denied = true;
        DsDenied();
    }
    return it->second;
}

qint64 DsNewCursor(TDsState &st)
{
    qint64 id = 0;
    do {
        id = QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max());
    } while (st.Cursors.contains(id));
    st.Cursors[id];
    return id;
}

// A bind name as the statement lists it: without the colon, upper case unless quoted.
QString DsBindName(const TPlValue &v)
{
    QString name = PkText(v).trimmed();
    if (name.startsWith(QLatin1Char(':'))) {
        name.remove(0, 1);
    }
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        return name.mid(1, name.size() - 2);
    }
    return name.toUpper();
}

// Statements Oracle runs at PARSE: everything but queries, DML, blocks, calls and the session
// and transaction statements.
bool DsRunsAtParse(int command)
{
    static const QSet<int> atExecute = {3, 2, 6, 7, 189, 26, 44, 45, 46, 48, 55, 90, 42, 50, 170, 47};
    return !atExecute.contains(command);
}

template <typename F>
auto DsEngine(F f)
{
    try {
        return f();
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
}

TPlCollection *DsCollection(const TPlValue &v)
{
    return v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCollection *>(v.C.get()) : nullptr;
}

TPlCursor *DsRefCursor(const TPlValue &v)
{
    return v.Kind == TPlValue::vkComposite ? dynamic_cast<TPlCursor *>(v.C.get()) : nullptr;
}

TPlTypeInfoPtr DsTableType(const char *name, TPlTypeKind element, int length = 0)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckAssoc;
    info->Name = QString::fromLatin1(name);
    info->Element.Kind = element;
    info->Element.Length = length;
    return info;
}

TPlTypeInfoPtr DsDescRecord(const char *name, int nameLength, bool typeName)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->Name = QString::fromLatin1(name);
    const auto field = [&](const char *f, TPlTypeKind kind, int length = 0) {
        TPlVarType t;
        t.Kind = kind;
        t.Length = length;
        info->FieldNames.push_back(QString::fromLatin1(f));
        info->FieldTypes.push_back(t);
        info->FieldDefaults.push_back(nullptr);
    };
    field("COL_TYPE", TPlTypeKind::tkInt);
    field("COL_MAX_LEN", TPlTypeKind::tkInt);
    field("COL_NAME", TPlTypeKind::tkString, nameLength);
    field("COL_NAME_LEN", TPlTypeKind::tkInt);
    field("COL_SCHEMA_NAME", TPlTypeKind::tkString, nameLength);
    field("COL_SCHEMA_NAME_LEN", TPlTypeKind::tkInt);
    field("COL_PRECISION", TPlTypeKind::tkInt);
    field("COL_SCALE", TPlTypeKind::tkInt);
    field("COL_CHARSETID", TPlTypeKind::tkInt);
    field("COL_CHARSETFORM", TPlTypeKind::tkInt);
    field("COL_NULL_OK", TPlTypeKind::tkBool);
    if (typeName) {
        field("COL_TYPE_NAME", TPlTypeKind::tkString, 32767);
        field("COL_TYPE_NAME_LEN", TPlTypeKind::tkInt);
    }
    return info;
}

struct TDsTypes {
    TPlTypeInfoPtr Rec = DsDescRecord("DESC_REC", 32, false);
    TPlTypeInfoPtr Rec2 = DsDescRecord("DESC_REC2", 32767, false);
    TPlTypeInfoPtr Rec3 = DsDescRecord("DESC_REC3", 32767, true);
    TPlTypeInfoPtr Tab, Tab2, Tab3;
    TDsTypes()
    {
        const auto table = [](const char *name, const TPlTypeInfoPtr &rec) {
            auto info = std::make_shared<TPlTypeInfo>();
            info->Kind = TPlTypeInfo::ckAssoc;
            info->Name = QString::fromLatin1(name);
            info->Element.Kind = TPlTypeKind::tkComposite;
            info->Element.Composite = rec;
            return TPlTypeInfoPtr(info);
        };
        Tab = table("DESC_TAB", Rec);
        Tab2 = table("DESC_TAB2", Rec2);
        Tab3 = table("DESC_TAB3", Rec3);
    }
};

const TDsTypes &DsTypes()
{
    static const TDsTypes types;
    return types;
}

// The text of a statement given as a VARCHAR2A or VARCHAR2S table, lines LB to UB.
QString DsJoinedText(const TPlValue &table, const TPlValue &lb, const TPlValue &ub, bool lineFeeds)
{
    const TPlCollection *c = DsCollection(table);
    if (!c) {
        return PkText(table);
    }
    const qint64 from = PkInt(lb).value_or(1);
    const qint64 to = PkInt(ub).value_or(0);
    QString text;
    for (auto it = c->Items.lower_bound(from); it != c->Items.end() && it->first <= to; ++it) {
        text += PkText(it->second);
        if (lineFeeds) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void DsParse(TPlsqlRunContext &ctx, TDsCursor &c, const QString &text)
{
    TDsState &st = DsState(ctx);
    if (c.Stmt) {
        c.Stmt->Close();
    }
    c = TDsCursor();
    TSession *session = ctx.Session;
    if (!session) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    QString sql = text;
    // SQL without its trailing blanks; a block keeps its text
    while (!sql.isEmpty() && sql.back().isSpace()) {
        sql.chop(1);
    }
    st.LastErrorPosition = 0;
    try {
        c.Stmt = session->Prepare(sql);
    } catch (const EEngineError &e) {
        st.LastErrorPosition = std::max(0, e.Offset());
        PlsqlRaise(e.Code(), e.Message());
    }
    c.Sql = sql;
    c.Command = c.Stmt->CommandCode();
    c.Query = c.Stmt->IsQuery();
    c.BindNames = c.Stmt->BindNames();
    st.LastFunctionCode = c.Command;
    if (DsRunsAtParse(c.Command)) {
        c.RanAtParse = true;
        std::shared_ptr<TStatement> stmt = c.Stmt;
        c.Stmt.reset();
        DsEngine([&] { stmt->Execute(); });
        c.Stmt = std::move(stmt);
    }
}

qint64 DsExecute(TPlsqlRunContext &ctx, TDsCursor &c)
{
    if (!c.Stmt) {
        PlsqlRaise(1003, QStringLiteral("no statement parsed"));
    }
    if (c.RanAtParse) {
        return 0;
    }
    for (const QString &name : c.BindNames) {
        if (!c.Binds.contains(name)) {
            PlsqlRaise(1008, QStringLiteral("not all variables bound"));
        }
    }
    // bound arrays run the statement once per element, as far as the shortest goes; an empty one
    // only receives (RETURNING INTO)
    qint64 runs = 1;
    bool arrays = false;
    for (const auto &[name, b] : c.Binds) {
        if (b.IsArray && !b.Items.empty()) {
            runs = arrays ? std::min<qint64>(runs, qint64(b.Items.size())) : qint64(b.Items.size());
            arrays = true;
        }
    }
    c.Executed = false;
    c.Exhausted = false;
    c.HasRow = false;
    c.Kept.clear();
    c.RowCount = 0;
    c.OutValues.clear();
    c.Results.clear();
    for (auto &[pos, d] : c.Defines) {
        d.Batch.clear();
    }
    std::vector<std::vector<std::shared_ptr<TStatement>> *> &receivers = PlsqlStateOf(PkgSession(ctx)).ResultReceivers;
    qint64 rows = 0;
    for (qint64 run = 0; run < runs; ++run) {
        for (const QString &name : c.BindNames) {
            const TDsBind &b = c.Binds[name];
            const TPlValue v = !b.IsArray ? b.Value : size_t(run) < b.Items.size() ? b.Items[size_t(run)] : TPlValue();
            DsEngine([&] { c.Stmt->Bind(name, v.ToVariant()); });
        }
        receivers.push_back(&c.Results);
        try {
            DsEngine([&] { c.Stmt->Execute(); });
        } catch (...) {
            receivers.pop_back();
            throw;
        }
        receivers.pop_back();
        if (c.Query) {
            break;
        }
        rows += c.Stmt->RowsProcessed();
        for (const QString &name : c.BindNames) {
            const TBindValue v = c.Stmt->BindValue(name);
            if (!v.Returned.isEmpty()) {
                c.OutValues[name] += v.Returned;
            } else if (c.Command == 47 || c.Command == 170) {
                c.OutValues[name] << v.Value;
            }
        }
    }
    c.Executed = true;
    return c.Query ? 0 : rows;
}

// One fetch: a row, or with defined arrays up to their count of rows. The number of rows.
qint64 DsFetch(TPlsqlRunContext &ctx, TDsCursor &c)
{
    if (!c.Query || !c.Executed || c.Exhausted) {
        PlsqlRaise(1002, QStringLiteral("fetch out of sequence"));
    }
    qint64 want = 1;
    bool arrays = false;
    for (auto &[pos, d] : c.Defines) {
        if (d.IsArray) {
            want = arrays ? std::min(want, d.Count) : d.Count;
            arrays = true;
        }
        d.Batch.clear();
    }
    qint64 n = 0;
    DsEngine([&] {
        while (n < want && c.Stmt->Next()) {
            ++n;
            if (arrays) {
                for (auto &[pos, d] : c.Defines) {
                    if (d.IsArray) {
                        d.Batch.push_back(TPlValue::FromVariant(c.Stmt->Value(pos - 1)));
                    }
                }
            }
        }
    });
    c.HasRow = n > 0 && !arrays;
    c.Kept.clear();
    c.Exhausted = n == 0;
    c.RowCount += n;
    DsState(ctx).LastRowCount = c.RowCount;
    return n;
}

TPlValue DsAs(const TPlValue &v, int typeClass)
{
    if (v.IsNull()) {
        return v;
    }
    if (typeClass == pcString && v.Kind != TPlValue::vkString) {
        return TPlValue::Str(PlToText(v));
    }
    if (typeClass == pcNumber && !v.IsNumber()) {
        return PlToNumber(v);
    }
    return v;
}

TPlValue DsColumnValue(TPlsqlRunContext &ctx, TDsCursor &c, qint64 position)
{
    auto it = c.Defines.find(int(position));
    if (it == c.Defines.end()) {
        PlsqlRaise(1007, QStringLiteral("variable not in select list"));
    }
    TDsDefine &d = it->second;
    if (d.IsArray) {
        // the batch is appended after what earlier calls wrote into the table DEFINE_ARRAY named;
        // an object or collection crosses as the text SQL holds it in, read into the element type
        const TPlVarType *element = d.Table->Type ? &d.Table->Type->Element : nullptr;
        const bool composite = element && element->Kind == TPlTypeKind::tkComposite && element->Composite;
        for (const TPlValue &v : d.Batch) {
            d.Table->Items[d.NextIndex++] =
                composite && v.Kind == TPlValue::vkString ? PlCompositeFromSql(v.S, *element) : DsAs(v, d.Class);
        }
        // a nested table or varray counts the elements it holds up to its last
        d.Table->Size = std::max(d.Table->Size, d.NextIndex - 1);
        d.Batch.clear();
        return TPlValue::Composite(d.Table->Clone());
    }
    if (!c.HasRow) {
        PlsqlRaise(1002, QStringLiteral("fetch out of sequence"));
    }
    const int column = int(position) - 1;
    if (!c.Kept.empty()) {
        return DsAs(c.Kept[size_t(column)], d.Class);
    }
    if (d.Class == pcString) {
        // a datetime read into a string is written in the session's NLS format, as TO_CHAR writes it
        const TColumnInfo &info = c.Stmt->Columns()[size_t(column)];
        const TRawCell cell = c.Stmt->RawValue(column);
        TOraDateTime dt;
        if (info.Type.IsDatetime() && cell.Kind == TRawCell::rcText &&
            TOraDateTime::Decode(QString::fromUtf8(cell.Data, cell.Size), dt)) {
            const TNlsSettings &nls = PkgSession(ctx).Context.Nls;
            return TPlValue::Str(DateToChar(dt, DefaultDateFormat(nls, info.Type.Code), nls, info.Type.Code));
        }
    }
    return DsAs(DsEngine([&] { return TPlValue::FromVariant(c.Stmt->Value(column)); }), d.Class);
}

void DsDefine(TDsCursor &c, const TPkgArgs &a, int typeClass)
{
    const qint64 position = PkInt(a[1]).value_or(0);
    if (!c.Stmt || !c.Query || position < 1 || position > qint64(c.Stmt->Columns().size())) {
        PlsqlRaise(1007, QStringLiteral("variable not in select list"));
    }
    TDsDefine d;
    d.Class = typeClass;
    c.Defines[int(position)] = std::move(d);
}

int DsClassOfTable(const TPlCollection *table)
{
    if (!table) {
        return pcAny;
    }
    switch (table->Type->Element.Kind) {
    case TPlTypeKind::tkInt:
    case TPlTypeKind::tkNumber: return pcNumber;
    case TPlTypeKind::tkString: return pcString;
    case TPlTypeKind::tkDate: return pcDate;
    default: return pcAny;
    }
}

// The description of one select-list column as a DESC_REC, DESC_REC2 or DESC_REC3.
TPlValue DsDescribe(const TColumnInfo &col, const TPlTypeInfoPtr &type)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = type;
    const bool character = col.Type.IsCharacter();
    const bool national = col.TypeName.startsWith(QLatin1Char('N')) && character;
    // objects, collections and XMLTYPE are DBMS_SQL's user-defined types (OCI's named and opaque
    // types), REFs its REF type
    const TOraTypeCode code = col.Type.Code;
    const bool xml = code == TOraTypeCode::otXmlType;
    const bool userDefined = xml || code == TOraTypeCode::otObject ||
                             code == TOraTypeCode::otNestedTable || code == TOraTypeCode::otVarray;
    const int typeCode = userDefined ? 109 : code == TOraTypeCode::otRef ? 111 : col.TypeCode;
    // an interval's precision is its leading field's, its scale the seconds' digits
    int precision = col.Precision;
    int scale = col.Scale;
    if (code == TOraTypeCode::otIntervalYM || code == TOraTypeCode::otIntervalDS) {
        precision = col.Type.LeadingPrecision < 0 ? 2 : col.Type.LeadingPrecision;
        scale = code == TOraTypeCode::otIntervalYM ? 0
                : col.Type.FractionalPrecision < 0 ? 6
                                                   : col.Type.FractionalPrecision;
    }
    r->Values = {TPlValue::Int(typeCode),
                 TPlValue::Int(col.Size),
                 TPlValue::Str(col.Name),
                 TPlValue::Int(col.Name.size()),
                 TPlValue(),
                 TPlValue::Int(0),
                 TPlValue::Int(precision),
                 TPlValue::Int(scale),
                 TPlValue::Int(character ? (national ? 2000 : 873) : 0),
                 TPlValue::Int(character ? (national ? 2 : 1) : 0),
                 TPlValue::Bool(col.Nullable)};
    // the schema of a user-defined type in every DESC_REC, its name in DESC_REC3
    const bool named = col.Type.IsNamed() || xml;
    const QString typeName = xml ? QStringLiteral("XMLTYPE") : col.Type.NamedName();
    const QString typeOwner = xml ? QStringLiteral("SYS") : col.Type.NamedOwner();
    if (named) {
        r->Values[4] = TPlValue::Str(typeOwner);
        r->Values[5] = TPlValue::Int(typeOwner.size());
    }
    if (type->FieldNames.size() > 11) {
        r->Values.push_back(named ? TPlValue::Str(typeName) : TPlValue());
        r->Values.push_back(TPlValue::Int(named ? typeName.size() : 0));
    }
    return TPlValue::Composite(std::move(r));
}

void DsDescribeColumns(TPlsqlRunContext &ctx, TPkgArgs &a, const TPlTypeInfoPtr &tableType,
                       const TPlTypeInfoPtr &recType)
{
    TDsCursor &c = DsCursor(ctx, a[0]);
    if (!c.Stmt || !c.Query) {
        PlsqlRaise(1003, QStringLiteral("no statement parsed"));
    }
    auto table = std::make_shared<TPlCollection>();
    table->Type = tableType;
    qint64 i = 0;
    for (const TColumnInfo &col : c.Stmt->Columns()) {
        table->Items[++i] = DsDescribe(col, recType);
    }
    a[1] = TPlValue::Int(i);
    a[2] = TPlValue::Composite(std::move(table));
}

// Hands a cursor to the client of the statement running now.
void DsReturnResult(TPlsqlRunContext &ctx, std::shared_ptr<TStatement> stmt)
{
    std::vector<std::vector<std::shared_ptr<TStatement>> *> &receivers = PlsqlStateOf(PkgSession(ctx)).ResultReceivers;
    if (!receivers.empty()) {
        receivers.back()->push_back(std::move(stmt));
    }
}

// The frame DBMS_SQL's own code adds to the call stack while a statement it runs runs (a block
// that asks FORMAT_CALL_STACK or UTL_CALL_STACK sees it between itself and its caller).
TPlCallEntry DsFrame(const QString &subprogram)
{
    static const QString unit = QStringLiteral("SYS.DBMS_SQL");
    TPlCallEntry e;
    e.Kind = TPlCallEntry::ceStored;
    e.Package = true;
    e.Unit = &unit;
    e.Name = &subprogram;
    return e;
}

void DsRegisterTypes()
{
    const TDsTypes &t = DsTypes();
    PlsqlDefineBuiltinType(kSql, "DESC_REC", t.Rec);
    PlsqlDefineBuiltinType(kSql, "DESC_REC2", t.Rec2);
    PlsqlDefineBuiltinType(kSql, "DESC_REC3", t.Rec3);
    PlsqlDefineBuiltinType(kSql, "DESC_TAB", t.Tab);
    PlsqlDefineBuiltinType(kSql, "DESC_TAB2", t.Tab2);
    PlsqlDefineBuiltinType(kSql, "DESC_TAB3", t.Tab3);
    // DESC_REC4 / DESC_TAB4 (long type names) have DESC_REC3's fields: one type under both names
    PlsqlDefineBuiltinType(kSql, "DESC_REC4", t.Rec3);
    PlsqlDefineBuiltinType(kSql, "DESC_TAB4", t.Tab3);
    struct TTable {
        const char *Name;
        TPlTypeKind Element;
        int Length;
    };
    for (const TTable &tt : {TTable{"NUMBER_TABLE", TPlTypeKind::tkNumber, 0}, TTable{"VARCHAR2_TABLE", TPlTypeKind::tkString, 2000},
                             TTable{"DATE_TABLE", TPlTypeKind::tkDate, 0}, TTable{"CLOB_TABLE", TPlTypeKind::tkString, 0},
                             TTable{"BLOB_TABLE", TPlTypeKind::tkString, 0}, TTable{"BINARY_FLOAT_TABLE", TPlTypeKind::tkNumber, 0},
                             TTable{"BINARY_DOUBLE_TABLE", TPlTypeKind::tkNumber, 0},
                             TTable{"TIMESTAMP_TABLE", TPlTypeKind::tkDate, 0}, TTable{"UROWID_TABLE", TPlTypeKind::tkString, 0},
                             TTable{"VARCHAR2A", TPlTypeKind::tkString, 32767}, TTable{"VARCHAR2S", TPlTypeKind::tkString, 256}}) {
        PlsqlDefineBuiltinType(kSql, tt.Name, DsTableType(tt.Name, tt.Element, tt.Length));
    }
    PlsqlDefineBuiltinConstant(kSql, "V6", TPlValue::Int(0));
    PlsqlDefineBuiltinConstant(kSql, "NATIVE", TPlValue::Int(1));
    PlsqlDefineBuiltinConstant(kSql, "V7", TPlValue::Int(2));
    PlsqlDefineBuiltinConstant(kSql, "FOREIGN_SYNTAX", TPlValue::Int(4294967295LL));
    PlsqlDefineBuiltinException(kSql, "INCONSISTENT_TYPE", 6562);
    // the type codes DESCRIBE_COLUMNS gives in COL_TYPE
    struct TCode {
        const char *Name;
        int Value;
    };
    for (const TCode c : {TCode{"VARCHAR2_TYPE", 1}, TCode{"NUMBER_TYPE", 2}, TCode{"LONG_TYPE", 8}, TCode{"ROWID_TYPE", 11},
                          TCode{"DATE_TYPE", 12}, TCode{"RAW_TYPE", 23}, TCode{"LONG_RAW_TYPE", 24}, TCode{"CHAR_TYPE", 96},
                          TCode{"BINARY_FLOAT_TYPE", 100}, TCode{"BINARY_DOUBLE_TYPE", 101}, TCode{"BINARY_BOUBLE_TYPE", 101}, TCode{"MLSLABEL_TYPE", 106},
                          TCode{"USER_DEFINED_TYPE", 109}, TCode{"REF_TYPE", 111}, TCode{"CLOB_TYPE", 112},
                          TCode{"BLOB_TYPE", 113}, TCode{"BFILE_TYPE", 114}, TCode{"TIMESTAMP_TYPE", 180},
                          TCode{"TIMESTAMP_WITH_TZ_TYPE", 181}, TCode{"INTERVAL_YEAR_TO_MONTH_TYPE", 182},
                          TCode{"INTERVAL_DAY_TO_SECOND_TYPE", 183}, TCode{"UROWID_TYPE", 208},
                          TCode{"TIMESTAMP_WITH_LOCAL_TZ_TYPE", 231}}) {
        PlsqlDefineBuiltinConstant(kSql, c.Name, TPlValue::Int(c.Value));
    }
}

void DsRegisterCursors()
{
    PlsqlDefineBuiltin(kSql, "OPEN_CURSOR INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TDsState &st = DsState(ctx);
        if (st.Denied) {
            DsDenied();
        }
        return TPlValue::Int(DsNewCursor(st));
    });
    PlsqlDefineBuiltin(kSql, "OPEN_CURSOR(SECURITY_LEVEL INTEGER) INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const std::optional<qint64> level = PkInt(a[0]);
        if (level && (*level < 0 || *level > 2)) {
            PlsqlRaise(29472, QStringLiteral("DBMS_SQL.OPEN_CURSOR failed. security_level is outside the valid range of 0 to 2"));
        }
        if (level && *level == 0) {
            PlsqlRaise(29474, QStringLiteral("DBMS_SQL.OPEN_CURSOR failed. security_level of 0 is not allowed"));
        }
        TDsState &st = DsState(ctx);
        if (st.Denied) {
            DsDenied();
        }
        return TPlValue::Int(DsNewCursor(st));
    });
    PlsqlDefineBuiltin(kSql, "IS_OPEN(C INTEGER) BOOLEAN", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsState &st = DsState(ctx);
        return TPlValue::Bool(!a[0].IsNull() && st.Cursors.contains(*PkInt(a[0])));
    });
    PlsqlDefineBuiltin(kSql, "CLOSE_CURSOR(C IN OUT INTEGER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        if (c.Stmt) {
            c.Stmt->Close();
        }
        DsState(ctx).Cursors.erase(*PkInt(a[0]));
        a[0] = TPlValue();
        return TPlValue();
    });
    const auto parse = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        DsParse(ctx, c, PkText(a[1]));
        return TPlValue();
    };
    PlsqlDefineBuiltin(kSql,
                       "PARSE(C INTEGER, STATEMENT VARCHAR2, LANGUAGE_FLAG INTEGER, EDITION VARCHAR2 :=, "
                       "APPLY_CROSSEDITION_TRIGGER VARCHAR2 :=, FIRE_APPLY_TRIGGER BOOLEAN :=, SCHEMA VARCHAR2 :=, "
                       "CONTAINER VARCHAR2 :=)",
                       parse);
    PlsqlDefineBuiltin(kSql,
                       "PARSE(C INTEGER, STATEMENT CLOB, LANGUAGE_FLAG INTEGER, EDITION VARCHAR2 :=, "
                       "APPLY_CROSSEDITION_TRIGGER VARCHAR2 :=, FIRE_APPLY_TRIGGER BOOLEAN :=, SCHEMA VARCHAR2 :=, "
                       "CONTAINER VARCHAR2 :=)",
                       parse);
    for (const char *header : {"PARSE(C INTEGER, STATEMENT VARCHAR2A, LB INTEGER, UB INTEGER, LFFLG BOOLEAN, LANGUAGE_FLAG INTEGER, "
                               "EDITION VARCHAR2 :=, APPLY_CROSSEDITION_TRIGGER VARCHAR2 :=, FIRE_APPLY_TRIGGER BOOLEAN :=, "
                               "SCHEMA VARCHAR2 :=, CONTAINER VARCHAR2 :=)",
                               "PARSE(C INTEGER, STATEMENT VARCHAR2S, LB INTEGER, UB INTEGER, LFFLG BOOLEAN, LANGUAGE_FLAG INTEGER, "
                               "EDITION VARCHAR2 :=, APPLY_CROSSEDITION_TRIGGER VARCHAR2 :=, FIRE_APPLY_TRIGGER BOOLEAN :=, "
                               "SCHEMA VARCHAR2 :=, CONTAINER VARCHAR2 :=)"}) {
        PlsqlDefineBuiltin(kSql, header, [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TDsCursor &c = DsCursor(ctx, a[0]);
            DsParse(ctx, c, DsJoinedText(a[1], a[2], a[3], PkgBool(a[4], false)));
            return TPlValue();
        });
    }
    PlsqlDefineBuiltin(kSql, "EXECUTE(C INTEGER) INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        static const QString name = QStringLiteral("EXECUTE");
        const TPlCallScope frame(DsFrame(name));
        return TPlValue::Int(DsExecute(ctx, DsCursor(ctx, a[0])));
    });
    PlsqlDefineBuiltin(kSql, "FETCH_ROWS(C INTEGER) INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Int(DsFetch(ctx, DsCursor(ctx, a[0])));
    });
    PlsqlDefineBuiltin(kSql, "EXECUTE_AND_FETCH(C INTEGER, EXACT BOOLEAN :=) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TDsCursor &c = DsCursor(ctx, a[0]);
                           static const QString name = QStringLiteral("EXECUTE_AND_FETCH");
                           {
                               const TPlCallScope frame(DsFrame(name));
                               DsExecute(ctx, c);
                           }
                           const qint64 n = DsFetch(ctx, c);
                           if (g[1] && PkgBool(a[1], false)) {
                               // the row stays fetched even when the count is wrong
                               if (n == 0) {
                                   PlsqlRaise(1403, QStringLiteral("no data found"));
                               }
                               std::vector<TPlValue> row;
                               for (int i = 0; i < int(c.Stmt->Columns().size()); ++i) {
                                   row.push_back(DsEngine([&] { return TPlValue::FromVariant(c.Stmt->Value(i)); }));
                               }
                               const bool more = DsEngine([&] { return c.Stmt->Next(); });
                               c.Kept = std::move(row);
                               if (more) {
                                   PlsqlRaise(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
                               }
                               c.Exhausted = true;
                           }
                           return TPlValue::Int(n);
                       });
    PlsqlDefineBuiltin(kSql, "LAST_ERROR_POSITION INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(DsState(ctx).LastErrorPosition);
    });
    PlsqlDefineBuiltin(kSql, "LAST_ROW_COUNT INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(DsState(ctx).LastRowCount);
    });
    PlsqlDefineBuiltin(kSql, "LAST_SQL_FUNCTION_CODE INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(DsState(ctx).LastFunctionCode);
    });
}

void DsRegisterBindsAndDefines()
{
    const auto bind = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        const QString name = DsBindName(a[1]);
        if (!c.BindNames.contains(name)) {
            PlsqlRaise(1006, QStringLiteral("bind variable does not exist"));
        }
        TDsBind b;
        b.Value = a[2];
        c.Binds[name] = std::move(b);
        return TPlValue();
    };
    // an object or collection crosses as the text SQL holds it in, as DEFINE_COLUMN's does
    PlsqlDefineBuiltin(kSql, "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE <ADT_1>)", bind);
    for (const char *header : {"BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE NUMBER)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE VARCHAR2, OUT_VALUE_SIZE INTEGER :=)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE DATE)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE TIMESTAMP)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE CLOB)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE BLOB)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE RAW, OUT_VALUE_SIZE INTEGER :=)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE BINARY_DOUBLE)",
                               "BIND_VARIABLE(C INTEGER, NAME VARCHAR2, VALUE BOOLEAN)"}) {
        PlsqlDefineBuiltin(kSql, header, bind);
    }
    const auto bindArray = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        const QString name = DsBindName(a[1]);
        if (!c.BindNames.contains(name)) {
            PlsqlRaise(1006, QStringLiteral("bind variable does not exist"));
        }
        const TPlCollection *table = DsCollection(a[2]);
        if (!table) {
            PlsqlRaise(29253, QStringLiteral("Invalid count argument passed to procedure dbms_sql.bind_array"));
        }
        const qint64 lo = g.size() > 3 && g[3] ? PkInt(a[3]).value_or(0) : std::numeric_limits<qint64>::min();
        const qint64 hi = g.size() > 4 && g[4] ? PkInt(a[4]).value_or(-1) : std::numeric_limits<qint64>::max();
        if (g.size() > 3 && g[3] && lo > hi) {
            PlsqlRaise(29254, QStringLiteral("Invalid lower_bound argument passed to procedure dbms_sql.bind_array"));
        }
        TDsBind b;
        b.IsArray = true;
        b.ArrayType = table->Type;
        for (auto it = table->Items.lower_bound(lo); it != table->Items.end() && it->first <= hi; ++it) {
            b.Items.push_back(it->second);
        }
        c.Binds[name] = std::move(b);
        return TPlValue();
    };
    for (const char *table : {"NUMBER_TABLE", "VARCHAR2_TABLE", "DATE_TABLE", "CLOB_TABLE", "BLOB_TABLE"}) {
        const QByteArray t(table);
        PlsqlDefineBuiltin(kSql, ("BIND_ARRAY(C INTEGER, NAME VARCHAR2, TAB " + t + ")").constData(), bindArray);
        PlsqlDefineBuiltin(kSql, ("BIND_ARRAY(C INTEGER, NAME VARCHAR2, TAB " + t + ", INDEX1 INTEGER, INDEX2 INTEGER)").constData(),
                           bindArray);
    }
    struct TDef {
        const char *Header;
        int Class;
    };
    for (const TDef d : {TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN NUMBER)", pcNumber},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN VARCHAR2, COLUMN_SIZE INTEGER)", pcString},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN DATE)", pcDate},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN TIMESTAMP)", pcDate},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN CLOB)", pcString},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN BLOB)", pcAny},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN RAW, COLUMN_SIZE INTEGER)", pcAny},
                         TDef{"DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN BINARY_DOUBLE)", pcNumber},
                         TDef{"DEFINE_COLUMN_CHAR(C INTEGER, POSITION INTEGER, COLUMN CHAR, COLUMN_SIZE INTEGER)", pcString},
                         TDef{"DEFINE_COLUMN_RAW(C INTEGER, POSITION INTEGER, COLUMN RAW, COLUMN_SIZE INTEGER)", pcAny}}) {
        const int typeClass = d.Class;
        PlsqlDefineBuiltin(kSql, d.Header, [typeClass](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            DsDefine(DsCursor(ctx, a[0]), a, typeClass);
            return TPlValue();
        });
    }
    // an object or collection column: its value crosses as the text SQL holds it in, read back
    // into the variable COLUMN_VALUE is given
    PlsqlDefineBuiltin(kSql, "DEFINE_COLUMN(C INTEGER, POSITION INTEGER, COLUMN <ADT_1>)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DsDefine(DsCursor(ctx, a[0]), a, pcAny);
                           return TPlValue();
                       });
    const auto defineArray = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        const TPlCollection *table = DsCollection(a[2]);
        const qint64 count = PkInt(a[3]).value_or(0);
        if (count <= 0) {
            PlsqlRaise(29253, QStringLiteral("Invalid count argument passed to procedure dbms_sql.define_array"));
        }
        DsDefine(c, a, DsClassOfTable(table));
        TDsDefine &d = c.Defines[int(*PkInt(a[1]))];
        d.IsArray = true;
        d.Count = count;
        d.NextIndex = PkInt(a[4]).value_or(1);
        d.Table = std::make_shared<TPlCollection>();
        if (table) {
            *d.Table = *table;
        } else {
            d.Table->Type = DsTableType("NUMBER_TABLE", TPlTypeKind::tkNumber);
        }
        return TPlValue();
    };
    for (const char *table : {"NUMBER_TABLE", "VARCHAR2_TABLE", "DATE_TABLE", "CLOB_TABLE", "BLOB_TABLE"}) {
        const QByteArray t(table);
        PlsqlDefineBuiltin(
            kSql, ("DEFINE_ARRAY(C INTEGER, POSITION INTEGER, TAB " + t + ", CNT INTEGER, LOWER_BOUND INTEGER)").constData(),
            defineArray);
    }
    // The scalar forms come first: the target is only written (it may be an element that does not
    // exist yet). The table forms hand back the table DEFINE_ARRAY named with the rows appended.
    const auto columnValue = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        a[2] = DsColumnValue(ctx, c, PkInt(a[1]).value_or(0));
        return TPlValue();
    };
    for (const char *type : {"NUMBER", "VARCHAR2", "DATE", "TIMESTAMP", "CLOB", "BLOB", "RAW", "BINARY_DOUBLE"}) {
        PlsqlDefineBuiltin(kSql, (QByteArray("COLUMN_VALUE(C INTEGER, POSITION INTEGER, VALUE OUT ") + type + ")").constData(),
                           columnValue);
    }
    for (const char *type : {"NUMBER_TABLE", "VARCHAR2_TABLE", "DATE_TABLE", "CLOB_TABLE", "BLOB_TABLE"}) {
        PlsqlDefineBuiltin(kSql, (QByteArray("COLUMN_VALUE(C INTEGER, POSITION INTEGER, TAB IN OUT ") + type + ")").constData(),
                           columnValue);
    }
    PlsqlDefineBuiltin(kSql, "COLUMN_VALUE(C INTEGER, POSITION INTEGER, VALUE OUT <ADT_1>)", columnValue);
    PlsqlDefineBuiltin(kSql,
                       "COLUMN_VALUE(C INTEGER, POSITION INTEGER, VALUE OUT VARCHAR2, COLUMN_ERROR OUT NUMBER, "
                       "ACTUAL_LENGTH OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TDsCursor &c = DsCursor(ctx, a[0]);
                           a[2] = DsColumnValue(ctx, c, PkInt(a[1]).value_or(0));
                           a[3] = TPlValue::Int(0);
                           a[4] = a[2].IsNull() ? TPlValue::Int(0) : TPlValue::Int(PlToText(a[2]).size());
                           return TPlValue();
                       });
    const auto variableValue = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        const QString name = DsBindName(a[1]);
        auto b = c.Binds.find(name);
        if (b == c.Binds.end()) {
            PlsqlRaise(1006, QStringLiteral("bind variable does not exist"));
        }
        const auto out = c.OutValues.find(name);
        const QVariantList values = out == c.OutValues.end() ? QVariantList() : out->second;
        if (b->second.IsArray) {
            auto table = std::make_shared<TPlCollection>();
            if (const TPlCollection *given = DsCollection(a[2])) {
                table->Type = given->Type;
            } else {
                table->Type = b->second.ArrayType;
            }
            qint64 i = 0;
            for (const QVariant &v : values) {
                table->Items[++i] = TPlValue::FromVariant(v);
            }
            a[2] = TPlValue::Composite(std::move(table));
            return TPlValue();
        }
        if (values.size() > 1) {
            PlsqlRaise(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
        }
        a[2] = values.isEmpty() ? b->second.Value : TPlValue::FromVariant(values.front());
        return TPlValue();
    };
    for (const char *type : {"NUMBER", "VARCHAR2", "DATE", "TIMESTAMP", "CLOB", "BLOB", "RAW", "BINARY_DOUBLE", "BOOLEAN",
                             "NUMBER_TABLE", "VARCHAR2_TABLE", "DATE_TABLE", "CLOB_TABLE", "BLOB_TABLE"}) {
        PlsqlDefineBuiltin(kSql, (QByteArray("VARIABLE_VALUE(C INTEGER, NAME VARCHAR2, VALUE OUT ") + type + ")").constData(),
                           variableValue);
    }
    PlsqlDefineBuiltin(kSql, "DESCRIBE_COLUMNS(C INTEGER, COL_CNT OUT INTEGER, DESC_T OUT DESC_TAB)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DsDescribeColumns(ctx, a, DsTypes().Tab, DsTypes().Rec);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kSql, "DESCRIBE_COLUMNS2(C INTEGER, COL_CNT OUT INTEGER, DESC_T OUT DESC_TAB2)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DsDescribeColumns(ctx, a, DsTypes().Tab2, DsTypes().Rec2);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kSql, "DESCRIBE_COLUMNS3(C INTEGER, COL_CNT OUT INTEGER, DESC_T OUT DESC_TAB3)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DsDescribeColumns(ctx, a, DsTypes().Tab3, DsTypes().Rec3);
                           return TPlValue();
                       });
}

void DsRegisterRefCursors()
{
    PlsqlDefineBuiltin(kSql, "TO_REFCURSOR(CURSOR_NUMBER IN OUT INTEGER) SYS_REFCURSOR",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TDsCursor &c = DsCursor(ctx, a[0]);
                           if (!c.Query || !c.Executed) {
                               PlsqlRaise(1001, QStringLiteral("invalid cursor"));
                           }
                           auto cursor = std::make_shared<TPlCursor>();
                           cursor->Stmt = c.Stmt;
                           cursor->IsOpen = true;
                           cursor->RowCount = c.RowCount;
                           cursor->RowType = PlRowTypeOf(*c.Stmt, ctx.Host);
                           // the number is no longer a cursor of DBMS_SQL
                           DsState(ctx).Cursors.erase(*PkInt(a[0]));
                           return TPlValue::Composite(std::move(cursor));
                       });
    PlsqlDefineBuiltin(kSql, "TO_CURSOR_NUMBER(RC IN OUT SYS_REFCURSOR) INTEGER",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TPlCursor *cursor = DsRefCursor(a[0]);
                           if (!cursor || !cursor->IsOpen || !cursor->Stmt) {
                               PlsqlRaise(1001, QStringLiteral("invalid cursor"));
                           }
                           TDsState &st = DsState(ctx);
                           if (st.Denied) {
                               DsDenied();
                           }
                           const qint64 id = DsNewCursor(st);
                           TDsCursor &c = st.Cursors[id];
                           c.Stmt = std::move(cursor->Stmt);
                           c.Sql = c.Stmt->Sql();
                           c.Command = c.Stmt->CommandCode();
                           c.Query = true;
                           c.Executed = true;
                           c.RowCount = cursor->RowCount;
                           c.BindNames = c.Stmt->BindNames();
                           // the cursor variable gives its cursor up
                           cursor->IsOpen = false;
                           return TPlValue::Int(id);
                       });
    PlsqlDefineBuiltin(kSql, "RETURN_RESULT(RC IN OUT SYS_REFCURSOR, TO_CLIENT BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TPlCursor *cursor = DsRefCursor(a[0]);
                           if (!cursor || !cursor->IsOpen || !cursor->Stmt) {
                               PlsqlRaise(1001, QStringLiteral("invalid cursor"));
                           }
                           std::shared_ptr<TStatement> stmt = std::move(cursor->Stmt);
                           cursor->IsOpen = false;
                           DsReturnResult(ctx, std::move(stmt));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kSql, "RETURN_RESULT(RC IN OUT INTEGER, TO_CLIENT BOOLEAN :=)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        if (!c.Query || !c.Executed) {
            PlsqlRaise(1001, QStringLiteral("invalid cursor"));
        }
        std::shared_ptr<TStatement> stmt = std::move(c.Stmt);
        DsState(ctx).Cursors.erase(*PkInt(a[0]));
        DsReturnResult(ctx, std::move(stmt));
        return TPlValue();
    });
    PlsqlDefineBuiltin(kSql, "GET_NEXT_RESULT(C INTEGER, RC OUT SYS_REFCURSOR)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           TDsCursor &c = DsCursor(ctx, a[0]);
                           if (c.Results.empty()) {
                               PlsqlRaise(1403, QStringLiteral("no data found"));
                           }
                           auto cursor = std::make_shared<TPlCursor>();
                           cursor->Stmt = std::move(c.Results.front());
                           c.Results.erase(c.Results.begin());
                           cursor->IsOpen = true;
                           cursor->RowType = PlRowTypeOf(*cursor->Stmt, ctx.Host);
                           a[1] = TPlValue::Composite(std::move(cursor));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kSql, "GET_NEXT_RESULT(C INTEGER, RC OUT INTEGER)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TDsCursor &c = DsCursor(ctx, a[0]);
        if (c.Results.empty()) {
            PlsqlRaise(1403, QStringLiteral("no data found"));
        }
        std::shared_ptr<TStatement> stmt = std::move(c.Results.front());
        c.Results.erase(c.Results.begin());
        TDsState &st = DsState(ctx);
        const qint64 id = DsNewCursor(st);
        TDsCursor &n = st.Cursors[id];
        n.Stmt = std::move(stmt);
        n.Sql = n.Stmt->Sql();
        n.Command = n.Stmt->CommandCode();
        n.Query = true;
        n.Executed = true;
        a[1] = TPlValue::Int(id);
        return TPlValue();
    });
}

}  // namespace

void PlsqlRegisterDbmsSql()
{
    DsRegisterTypes();
    DsRegisterCursors();
    DsRegisterBindsAndDefines();
    DsRegisterRefCursors();
}

}  // namespace engine
