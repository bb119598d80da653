// Statements: prepare and the statement cache, binds, defines, execute and fetch.

#include "StubValues.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>

using namespace stub;

namespace {

ub2 FunctionCode(int commandType);

// The statement type from the first keyword, as the client tells it before the server parses.
ub2 StatementTypeOf(const QString &sql)
{
    int i = 0;
    const int n = int(sql.size());
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == u'(')) {
            ++i;
        }
        if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && (sql[j].isLetter() || sql[j] == u'_')) {
        ++j;
    }
    const QString word = sql.mid(i, j - i).toUpper();
    if (word == u"SELECT" || word == u"WITH") return OCI_STMT_SELECT;
    if (word == u"UPDATE") return OCI_STMT_UPDATE;
    if (word == u"DELETE") return OCI_STMT_DELETE;
    if (word == u"INSERT") return OCI_STMT_INSERT;
    if (word == u"CREATE") return OCI_STMT_CREATE;
    if (word == u"DROP") return OCI_STMT_DROP;
    if (word == u"ALTER") return OCI_STMT_ALTER;
    if (word == u"BEGIN") return OCI_STMT_BEGIN;
    if (word == u"DECLARE") return OCI_STMT_DECLARE;
    if (word == u"CALL") return OCI_STMT_CALL;
    if (word == u"MERGE") return OCI_STMT_MERGE;
    return OCI_STMT_UNKNOWN;
}

bool IsPlsql(const TStmt *stmt)
{
    return stmt->StmtType == OCI_STMT_BEGIN || stmt->StmtType == OCI_STMT_DECLARE ||
           stmt->StmtType == OCI_STMT_CALL;
}

// The placeholders after RETURNING .. INTO of a DML statement: they receive values.
QSet<QString> ReturningNames(const QString &sql)
{
    QSet<QString> names;
    static const QRegularExpression returning(QStringLiteral("\\bRETURN(ING)?\\b[\\s\\S]*\\bINTO\\b([\\s\\S]*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = returning.match(sql);
    if (!match.hasMatch()) {
        return names;
    }
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z][A-Za-z0-9_$#]*|\\d+)"));
    auto it = placeholder.globalMatch(match.captured(2));
    while (it.hasNext()) {
        names.insert(it.next().captured(1).toUpper());
    }
    return names;
}

// Byte offset (in the environment's character set) of a character offset in the text.
int ByteOffset(const TEnv *env, const QString &sql, int chars)
{
    if (chars <= 0) {
        return 0;
    }
    const QString head = sql.left(chars);
    return env->Utf16() ? int(head.size() * 2) : int(head.toUtf8().size());
}

TStmt *StatementOf(const void *stmtp)
{
    TStmt *stmt = As<TStmt>(stmtp, OCI_HTYPE_STMT);
    return stmt && !stmt->Released ? stmt : nullptr;
}

void DropBindsAndDefines(TStmt *stmt)
{
    for (TBind *bind : stmt->Binds) {
        FreeTree(bind);
    }
    stmt->Binds.clear();
    for (auto &[position, define] : stmt->Defines) {
        FreeTree(define);
    }
    stmt->Defines.clear();
}

void CloseCursor(TStmt *stmt)
{
    if (stmt->Engine && stmt->Query && stmt->Executed && stmt->Live && stmt->Live->Session) {
        try {
            stmt->Engine->Close();
        } catch (...) {
        }
    }
    stmt->Executed = false;
    stmt->Exhausted = false;
}

// Parses the text on the engine unless that was done; a failure is recorded for the execute.
void EnsureEngine(TStmt *stmt)
{
    if (stmt->Engine || !stmt->Live || !stmt->Live->Session) {
        return;
    }
    stmt->PrepareError = TErrorRecord();
    try {
        stmt->Engine = stmt->Live->Session->Prepare(stmt->Sql);
        stmt->BindNames = stmt->Engine->BindNames();
        stmt->FnCode = FunctionCode(stmt->Engine->CommandCode());
    } catch (const engine::EEngineError &e) {
        stmt->PrepareError = {e.Code() > 0 ? e.Code() : 900, e.Message().trimmed()};
        stmt->ErrorOffset = ByteOffset(stmt->Env, stmt->Sql, e.Offset());
    }
}

// The SQL function code a client reports for a statement (the table of SQL command codes of the
// OCI documentation: 3 INSERT, 4 SELECT, 5 UPDATE, 9 DELETE, 34 PL/SQL EXECUTE, ...) from the
// command type the engine gives it (the codes of V$SQL.COMMAND_TYPE: 2 INSERT, 3 SELECT, ...).
ub2 FunctionCode(int commandType)
{
    static const QHash<int, ub2> codes = {
        {1, 1},   {2, 3},   {3, 4},   {4, 18},  {6, 5},   {7, 9},   {8, 22},  {9, 20},  {10, 21}, {11, 41},
        {12, 8},  {13, 13}, {14, 14}, {15, 26}, {16, 16}, {17, 28}, {18, 29}, {19, 30}, {20, 31}, {21, 10},
        {22, 7},  {23, 23}, {24, 24}, {25, 25}, {26, 35}, {27, 36}, {28, 37}, {29, 38}, {30, 39}, {31, 40},
        {32, 42}, {33, 43}, {34, 44}, {35, 45}, {36, 46}, {37, 47}, {38, 48}, {39, 49}, {40, 50}, {41, 51},
        {42, 52}, {43, 53}, {44, 54}, {45, 55}, {46, 56}, {47, 34}, {48, 33}, {50, 27}, {51, 19}, {52, 12},
        {53, 11}, {54, 6},  {55, 2},  {56, 17}, {57, 57}, {104, 39}, {105, 40}, {110, 30}, {111, 31}};
    if (const auto found = codes.constFind(commandType); found != codes.constEnd()) {
        return found.value();
    }
    // From CREATE TRIGGER (59) on, the two tables agree.
    return commandType >= 59 ? ub2(commandType) : 0;
}

ub2 DescribeType(const engine::TColumnInfo &info)
{
    using engine::TOraTypeCode;
    switch (info.Type.Code) {
    case TOraTypeCode::otRowid: return SQLT_RDD;
    case TOraTypeCode::otTimestamp: return SQLT_TIMESTAMP;
    case TOraTypeCode::otTimestampTZ: return SQLT_TIMESTAMP_TZ;
    case TOraTypeCode::otTimestampLTZ: return SQLT_TIMESTAMP_LTZ;
    case TOraTypeCode::otIntervalYM: return SQLT_INTERVAL_YM;
    case TOraTypeCode::otIntervalDS: return SQLT_INTERVAL_DS;
    case TOraTypeCode::otRefCursor: return SQLT_RSET;
    case TOraTypeCode::otXmlType:
    case TOraTypeCode::otObject:
    case TOraTypeCode::otNestedTable:
    case TOraTypeCode::otVarray: return SQLT_NTY;
    case TOraTypeCode::otRef: return SQLT_REF;
    case TOraTypeCode::otUnknown: return SQLT_CHR;
    default: return ub2(info.TypeCode > 0 ? info.TypeCode : SQLT_CHR);
    }
}

void Describe(TStmt *stmt)
{
    stmt->Columns.clear();
    for (const engine::TColumnInfo &info : stmt->Engine->Columns()) {
        TColumn column;
        column.Info = info;
        column.Type = DescribeType(info);
        column.Form = info.Type.IsNational() ? SQLCS_NCHAR : info.Type.IsCharacter() ? SQLCS_IMPLICIT : 0;
        column.Name = OutText(stmt->Env, info.Name);
        if (column.Type == SQLT_NTY || column.Type == SQLT_REF) {
            column.TypeName = OutText(stmt->Env, info.Type.Code == engine::TOraTypeCode::otXmlType
                                                     ? QStringLiteral("XMLTYPE")
                                                     : info.Type.NamedName());
        }
        stmt->Columns.push_back(std::move(column));
    }
}

TTarget TargetOf(const TDefine &define)
{
    TTarget t;
    t.Value = define.Value;
    t.Size = define.Size;
    t.Dty = define.Dty;
    t.Ind = define.Ind;
    t.Len = define.Len;
    t.Len4 = define.Len4;
    t.RCode = define.RCode;
    t.Form = define.Form;
    return t;
}

TTarget TargetOf(const TBind &bind)
{
    TTarget t;
    t.Value = bind.Value;
    t.Size = bind.Size;
    t.Dty = bind.Dty;
    t.Ind = bind.Ind;
    t.Len = bind.Len;
    t.Len4 = bind.Len4;
    t.RCode = bind.RCode;
    t.Form = bind.Form;
    return t;
}

// Fetches up to nrows rows into the defines; OCI_NO_DATA when fewer came.
sword FetchRows(TStmt *stmt, TErr *err, ub4 nrows)
{
    stmt->RowsFetched = 0;
    if (stmt->Exhausted) {
        Fail(err, 1403, QStringLiteral("no data found"));
        return OCI_NO_DATA;
    }
    for (const auto &[position, define] : stmt->Defines) {
        if (position > stmt->Columns.size()) {
            return Fail(err, 1007, QStringLiteral("variable not in select list"));
        }
    }
    sword result = OCI_SUCCESS;
    bool truncated = false;
    const int count = int(stmt->Columns.size());
    std::vector<engine::TRawCell> cells(size_t(std::max(count, 1)));
    engine::TStatement &engineStmt = *stmt->Engine;
    const sword rc = RunEngine(err, *stmt->Live, [&] {
        const engine::TStatementHold hold(engineStmt);
        while (stmt->RowsFetched < nrows) {
            if (!engineStmt.Next()) {
                stmt->Exhausted = true;
                break;
            }
            engineStmt.RawRow(cells.data());
            const ub4 row = stmt->RowsFetched;
            for (const auto &[position, define] : stmt->Defines) {
                const TColumn &column = stmt->Columns[position - 1];
                TCell cell = CellOf(cells[position - 1]);
                if (cell.Kind == TCell::ckText && column.Info.Type.Code == engine::TOraTypeCode::otDate &&
                    !engine::StoredDateFields(cell.Data, cell.Size)) {
                    cell = CellOf(engineStmt.Value(int(position - 1)));
                }
                const sword stored =
                    StoreValue(stmt->Env, stmt->Live->Session.get(), cell, column.Info.Type, TargetOf(*define), row, err);
                if (stored == OCI_ERROR) {
                    result = OCI_ERROR;
                    return;
                }
                truncated |= stored == OCI_SUCCESS_WITH_INFO;
            }
            ++stmt->RowsFetched;
        }
    });
    stmt->RowCount += stmt->RowsFetched;
    if (rc != OCI_SUCCESS || result == OCI_ERROR) {
        return OCI_ERROR;
    }
    if (stmt->RowsFetched < nrows) {
        if (!truncated) {
            Fail(err, 1403, QStringLiteral("no data found"));
        }
        return OCI_NO_DATA;
    }
    return truncated ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
}

TBind *FindBind(TStmt *stmt, const QString &name, ub4 position)
{
    for (TBind *bind : stmt->Binds) {
        if ((position && bind->Position == position) || (!position && !bind->Position && bind->Name == name)) {
            return bind;
        }
    }
    return nullptr;
}

sword BindCommon(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, const QString *nameIn, ub4 position, void *valuep,
                 qint64 value_sz, ub2 dty, void *indp, ub2 *alenp, ub4 *alen4p, ub2 *rcodep, ub4 maxarr_len,
                 ub4 *curelep, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err || !bindp) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (stmt->Sql.isEmpty()) {
        return Fail(err, 24337, QStringLiteral("statement handle not prepared"));
    }
    if (mode != OCI_DEFAULT) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    if (!KnownType(dty)) {
        return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
    }
    if (value_sz < 0 || (dty != SQLT_RSET && !valuep && value_sz > 0)) {
        return Fail(err, 1008, QStringLiteral("not all variables bound"));
    }
    EnsureEngine(stmt);
    QString name;
    if (nameIn) {
        name = nameIn->trimmed();
        if (name.startsWith(u':')) {
            name.remove(0, 1);
        }
        if (!(name.startsWith(u'"') && name.endsWith(u'"'))) {
            name = name.toUpper();
        } else {
            name = name.mid(1, name.size() - 2);
        }
        if (stmt->Engine && !stmt->BindNames.contains(name)) {
            return Fail(err, 1036, QStringLiteral("illegal variable name/number"));
        }
    } else if (stmt->Engine && (position < 1 || position > ub4(stmt->BindNames.size()))) {
        return Fail(err, 1036, QStringLiteral("illegal variable name/number"));
    }
    TBind *bind = FindBind(stmt, name, nameIn ? 0 : position);
    if (!bind) {
        bind = new TBind;
        Register(bind, stmt);
        stmt->Binds.push_back(bind);
    }
    bind->Name = name;
    bind->Position = nameIn ? 0 : position;
    bind->Value = valuep;
    bind->Size = value_sz;
    bind->Dty = dty;
    bind->Ind = static_cast<sb2 *>(indp);
    bind->Len = alenp;
    bind->Len4 = alen4p;
    bind->RCode = rcodep;
    bind->MaxElements = maxarr_len;
    bind->Current = curelep;
    *bindp = reinterpret_cast<OCIBind *>(bind);
    return OCI_SUCCESS;
}

sword DefineCommon(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position, void *valuep, qint64 value_sz,
                   ub2 dty, void *indp, ub2 *rlenp, ub4 *rlen4p, ub2 *rcodep, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err || !defnp) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (mode != OCI_DEFAULT) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    if (position < 1) {
        return Fail(err, 1007, QStringLiteral("variable not in select list"));
    }
    if (!KnownType(dty) || dty == SQLT_RSET) {
        return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
    }
    if (!valuep || value_sz < 0) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    TDefine *define = nullptr;
    const auto found = stmt->Defines.find(position);
    if (found != stmt->Defines.end()) {
        define = found->second;
    } else {
        define = new TDefine;
        Register(define, stmt);
        stmt->Defines[position] = define;
    }
    define->Position = position;
    define->Value = valuep;
    define->Size = value_sz;
    define->Dty = dty;
    define->Ind = static_cast<sb2 *>(indp);
    define->Len = rlenp;
    define->Len4 = rlen4p;
    define->RCode = rcodep;
    *defnp = reinterpret_cast<OCIDefine *>(define);
    return OCI_SUCCESS;
}

// Writes an OUT value back into element index of a bind.
sword WriteBack(TStmt *stmt, TBind *bind, const QVariant &value, ub4 index, TErr *err, bool plsql)
{
    const TCell cell = CellOf(value);
    engine::TOraType type = engine::TOraType::Varchar2(4000);
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
        type = engine::TOraType::Number();
    }
    if (value.typeId() == QMetaType::Bool) {
        type = engine::TOraType::Simple(engine::TOraTypeCode::otBoolean);
    }
    if (value.typeId() == QMetaType::QByteArray) {
        type = engine::TOraType::Raw();
    }
    const sword rc = StoreValue(stmt->Env, stmt->Live->Session.get(), cell, type, TargetOf(*bind), index, err);
    if (rc == OCI_SUCCESS_WITH_INFO && plsql) {
        err->Records.clear();
        return Fail(err, 6502, QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
    }
    return rc;
}

} // namespace

namespace stub {

void ReleaseStatement(TStmt *stmt)
{
    CloseCursor(stmt);
    FreeTree(stmt);
}

} // namespace stub

extern "C" {

sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmtp, OCIError *errhp, const OraText *stmt_text, ub4 stmt_len,
                      const OraText *key, ub4 keylen, ub4 language, ub4 mode)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err || !stmtp) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    *stmtp = nullptr;
    TSess *session = SessionOf(svc, err);
    if (!session) {
        return OCI_ERROR;
    }
    if (language != OCI_NTV_SYNTAX) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    const QString sql = InText(svc->Env, stmt_text, stmt_len);
    const QByteArray keyBytes(reinterpret_cast<const char *>(key), key ? int(keylen) : 0);
    // A released statement with that key, or else with the same text, is taken from the cache.
    TStmt *hit = nullptr;
    for (auto it = svc->Cache.rbegin(); it != svc->Cache.rend(); ++it) {
        TStmt *cached = *it;
        const bool match = !keyBytes.isEmpty() ? cached->Key == keyBytes : (!sql.isEmpty() && cached->Sql == sql);
        if (match && cached->Live == session->Live) {
            hit = cached;
            break;
        }
    }
    if (hit) {
        svc->Cache.erase(std::find(svc->Cache.begin(), svc->Cache.end(), hit));
        hit->Released = false;
        *stmtp = reinterpret_cast<OCIStmt *>(hit);
        return OCI_SUCCESS;
    }
    if ((mode & OCI_PREP2_CACHE_SEARCHONLY) || sql.trimmed().isEmpty()) {
        return Fail(err, 24431, QStringLiteral("Statement does not exist in the cache"));
    }
    auto *stmt = new TStmt;
    Register(stmt, svc);
    stmt->Svc = svc;
    stmt->Live = session->Live;
    stmt->Prepared2 = true;
    stmt->Sql = sql;
    stmt->SqlText = QByteArray(reinterpret_cast<const char *>(stmt_text), int(stmt_len));
    stmt->Key = keyBytes;
    stmt->StmtType = StatementTypeOf(sql);
    // Parsed by the server when first needed (a bind's name, the execute), not here.
    *stmtp = reinterpret_cast<OCIStmt *>(stmt);
    return OCI_SUCCESS;
}

sword OCIStmtRelease(OCIStmt *stmtp, OCIError *errhp, const OraText *key, ub4 keylen, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (!stmt->Prepared2) {
        return Fail(err, 24337, QStringLiteral("statement handle not prepared"));
    }
    TSvc *svc = As<TSvc>(stmt->Svc, OCI_HTYPE_SVCCTX);
    CloseCursor(stmt);
    DropBindsAndDefines(stmt);
    const bool alive = stmt->Live && stmt->Live->Session;
    if (!svc || (mode & OCI_STRLS_CACHE_DELETE) || svc->CacheSize == 0 || !alive || !stmt->PrepareError.Text.isEmpty()) {
        ReleaseStatement(stmt);
        return OCI_SUCCESS;
    }
    if (key && keylen > 0) {
        stmt->Key = QByteArray(reinterpret_cast<const char *>(key), int(keylen));
    }
    stmt->Released = true;
    stmt->RowsFetched = 0;
    stmt->RowCount = 0;
    svc->Cache.push_back(stmt);
    while (svc->Cache.size() > svc->CacheSize) {
        TStmt *oldest = svc->Cache.front();
        svc->Cache.erase(svc->Cache.begin());
        ReleaseStatement(oldest);
    }
    return OCI_SUCCESS;
}

sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, const OraText *placeholder, sb4 placeh_len,
                    void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len,
                    ub4 *curelep, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    if (!stmt) {
        return OCI_INVALID_HANDLE;
    }
    const QString name = InText(stmt->Env, placeholder, placeh_len);
    return BindCommon(stmtp, bindp, errhp, &name, 0, valuep, value_sz, dty, indp, alenp, nullptr, rcodep, maxarr_len,
                      curelep, mode);
}

sword OCIBindByName2(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, const OraText *placeholder, sb4 placeh_len,
                     void *valuep, int64_t value_sz, ub2 dty, void *indp, ub4 *alenp, ub2 *rcodep, ub4 maxarr_len,
                     ub4 *curelep, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    if (!stmt) {
        return OCI_INVALID_HANDLE;
    }
    const QString name = InText(stmt->Env, placeholder, placeh_len);
    return BindCommon(stmtp, bindp, errhp, &name, 0, valuep, value_sz, dty, indp, nullptr, alenp, rcodep, maxarr_len,
                      curelep, mode);
}

sword OCIBindByPos(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, ub4 position, void *valuep, sb4 value_sz,
                   ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode)
{
    return BindCommon(stmtp, bindp, errhp, nullptr, position, valuep, value_sz, dty, indp, alenp, nullptr, rcodep,
                      maxarr_len, curelep, mode);
}

sword OCIBindByPos2(OCIStmt *stmtp, OCIBind **bindp, OCIError *errhp, ub4 position, void *valuep, int64_t value_sz,
                    ub2 dty, void *indp, ub4 *alenp, ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode)
{
    return BindCommon(stmtp, bindp, errhp, nullptr, position, valuep, value_sz, dty, indp, nullptr, alenp, rcodep,
                      maxarr_len, curelep, mode);
}

sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position, void *valuep, sb4 value_sz,
                     ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode)
{
    return DefineCommon(stmtp, defnp, errhp, position, valuep, value_sz, dty, indp, rlenp, nullptr, rcodep, mode);
}

sword OCIDefineByPos2(OCIStmt *stmtp, OCIDefine **defnp, OCIError *errhp, ub4 position, void *valuep,
                      int64_t value_sz, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep, ub4 mode)
{
    return DefineCommon(stmtp, defnp, errhp, position, valuep, value_sz, dty, indp, nullptr, rlenp, rcodep, mode);
}

sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff,
                     const OCISnapshot *, OCISnapshot *, ub4 mode)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !stmt || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    TSess *session = SessionOf(svc, err);
    if (!session) {
        return OCI_ERROR;
    }
    if (stmt->Sql.isEmpty() || stmt->Svc != svc || stmt->Live != session->Live) {
        return Fail(err, 24337, QStringLiteral("statement handle not prepared"));
    }
    const bool query = stmt->StmtType == OCI_STMT_SELECT;
    if (!query && iters == 0) {
        return Fail(err, 24333, QStringLiteral("zero iteration count"));
    }
    CloseCursor(stmt);
    stmt->RowCount = 0;
    stmt->RowsFetched = 0;
    stmt->ErrorOffset = 0;
    stmt->Query = false;
    stmt->Columns.clear();
    // An error of the session itself that came when a bind needed the parse is reported now,
    // once, as the server reported it (a killed session answers ORA-00028 to every call); any other
    // statement is parsed again here: the objects it names may exist by now.
    static const QSet<int> sessionErrors = {28, 1012, 1013, 3113, 3114};
    if (!stmt->Engine && sessionErrors.contains(stmt->PrepareError.Code)) {
        const TErrorRecord error = stmt->PrepareError;
        stmt->PrepareError = TErrorRecord();
        return Fail(err, error.Code, error.Text);
    }
    RunEngine(err, *session->Live, [&] { EnsureEngine(stmt); });
    if (!stmt->Engine) {
        const TErrorRecord error = stmt->PrepareError;
        return Fail(err, error.Code, error.Text);
    }
    stmt->FnCode = FunctionCode(stmt->Engine->CommandCode());
    if (mode & OCI_DESCRIBE_ONLY) {
        if (query) {
            Describe(stmt);
            stmt->Query = true;
        }
        return OCI_SUCCESS;
    }
    const bool plsql = IsPlsql(stmt);
    const QSet<QString> returning = query || plsql ? QSet<QString>() : ReturningNames(stmt->Sql);
    const ub4 runs = query ? 1 : iters;
    bool warned = false;
    for (ub4 run = 0; run < runs; ++run) {
        const ub4 element = rowoff + run;
        // Binds of this run.
        for (TBind *bind : stmt->Binds) {
            const QString name = bind->Position ? stmt->BindNames.value(int(bind->Position) - 1) : bind->Name;
            engine::TBindValue value;
            if (bind->Dty == SQLT_RSET) {
                TStmt *cursor = As<TStmt>(*static_cast<void **>(bind->Value), OCI_HTYPE_STMT);
                if (!cursor || cursor->Prepared2) {
                    return Fail(err, 1001, QStringLiteral("invalid cursor"));
                }
                value.Type = engine::TOraType::Simple(engine::TOraTypeCode::otRefCursor);
                value.IsOut = true;
            } else if (plsql && bind->MaxElements > 0 && bind->Current) {
                // A PL/SQL index-by table: the elements 1..*curelep in, what the block left out.
                value.IsArray = true;
                value.IsOut = true;
                value.Type = OutTypeOf(*bind, stmt->Env);
                for (ub4 i = 0; i < *bind->Current && i < bind->MaxElements; ++i) {
                    engine::TBindValue item;
                    if (!ReadBind(stmt->Env, *bind, i, item, err)) {
                        return OCI_ERROR;
                    }
                    value.Elements.append(item.Value);
                }
            } else {
                if (!ReadBind(stmt->Env, *bind, element, value, err)) {
                    return OCI_ERROR;
                }
                if (plsql || returning.contains(name)) {
                    value.IsOut = true;
                    value.Type = OutTypeOf(*bind, stmt->Env);
                    value.Size = int(value.Type.Length > 0 ? value.Type.Length : 0);
                }
            }
            try {
                stmt->Engine->Bind(name, value);
            } catch (const engine::EEngineError &e) {
                return FailEngine(err, e);
            }
        }
        int offset = -1;
        const sword rc = RunEngine(err, *session->Live, [&] {
            try {
                stmt->Engine->Execute();
            } catch (const engine::EEngineError &e) {
                offset = e.Offset();
                throw;
            }
        });
        if (rc != OCI_SUCCESS) {
            stmt->ErrorOffset = ByteOffset(stmt->Env, stmt->Sql, offset);
            return rc;
        }
        stmt->RowCount += query ? 0 : quint64(std::max<qint64>(stmt->Engine->RowsProcessed(), 0));
        // OUT values back into the client's buffers.
        for (TBind *bind : stmt->Binds) {
            const QString name = bind->Position ? stmt->BindNames.value(int(bind->Position) - 1) : bind->Name;
            if (!plsql && !returning.contains(name)) {
                continue;
            }
            const engine::TBindValue out = stmt->Engine->BindValue(name);
            sword stored = OCI_SUCCESS;
            if (bind->Dty == SQLT_RSET) {
                TStmt *cursor = As<TStmt>(*static_cast<void **>(bind->Value), OCI_HTYPE_STMT);
                if (cursor && out.Cursor) {
                    CloseCursor(cursor);
                    cursor->Live = session->Live;
                    cursor->Svc = svc;
                    cursor->Engine = out.Cursor;
                    cursor->Sql = out.Cursor->Sql();
                    cursor->StmtType = OCI_STMT_SELECT;
                    cursor->Query = true;
                    cursor->Executed = true;
                    cursor->Exhausted = false;
                    cursor->RowCount = 0;
                    cursor->FnCode = 4;
                    Describe(cursor);
                }
                if (bind->Ind) {
                    bind->Ind[element] = out.Cursor ? 0 : -1;
                }
                continue;
            }
            if (out.IsArray || (plsql && bind->MaxElements > 0 && bind->Current)) {
                if (ub4(out.Elements.size()) > bind->MaxElements) {
                    return Fail(err, 6513, QStringLiteral("PL/SQL: index for PL/SQL table out of range for host "
                                                          "language array"));
                }
                for (int i = 0; i < out.Elements.size(); ++i) {
                    stored = WriteBack(stmt, bind, out.Elements.at(i), ub4(i), err, true);
                    if (stored == OCI_ERROR) {
                        return OCI_ERROR;
                    }
                }
                *bind->Current = ub4(out.Elements.size());
                continue;
            }
            if (!plsql) {
                // RETURNING INTO: one value per processed row of this run.
                const QVariant value = out.Returned.isEmpty() ? out.Value : out.Returned.first();
                stored = WriteBack(stmt, bind, value, element, err, false);
            } else {
                stored = WriteBack(stmt, bind, out.Value, element, err, true);
            }
            if (stored == OCI_ERROR) {
                return OCI_ERROR;
            }
            warned |= stored == OCI_SUCCESS_WITH_INFO;
        }
    }
    stmt->Executed = true;
    if (query) {
        Describe(stmt);
        stmt->Query = true;
        stmt->Exhausted = false;
        if (iters > 0) {
            return FetchRows(stmt, err, iters);
        }
    }
    if (mode & OCI_COMMIT_ON_SUCCESS) {
        const sword rc = RunEngine(err, *session->Live, [&] { session->Live->Session->Commit(); });
        if (rc != OCI_SUCCESS) {
            return rc;
        }
    }
    return warned ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
}

sword OCIStmtFetch2(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4 mode)
{
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (!stmt->Executed || !stmt->Query) {
        return Fail(err, 24338, QStringLiteral("statement handle not executed"));
    }
    if (!stmt->Live || !stmt->Live->Session) {
        return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
    }
    if (mode != OCI_DEFAULT || (orientation != OCI_FETCH_NEXT && orientation != OCI_DEFAULT)) {
        return Fail(err, 24391, QStringLiteral("invalid fetch operation"));
    }
    if (nrows == 0) {
        // Cancels the cursor.
        CloseCursor(stmt);
        stmt->Executed = true;
        stmt->Exhausted = true;
        stmt->RowsFetched = 0;
        return OCI_SUCCESS;
    }
    return FetchRows(stmt, err, nrows);
}

sword OCIStmtGetBindInfo(OCIStmt *stmtp, OCIError *errhp, ub4 size, ub4 startloc, sb4 *found, OraText *bvnp[],
                         ub1 bvnl[], OraText *invp[], ub1 inpl[], ub1 dupl[], OCIBind **hndl)
{
    TStmt *stmt = StatementOf(stmtp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err || !found) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (stmt->Sql.isEmpty()) {
        return Fail(err, 24337, QStringLiteral("statement handle not prepared"));
    }
    RunEngine(err, *stmt->Live, [&] { EnsureEngine(stmt); });
    if (!stmt->Engine) {
        return Fail(err, stmt->PrepareError.Code, stmt->PrepareError.Text);
    }
    const int total = int(stmt->BindNames.size());
    if (total == 0) {
        *found = 0;
        return OCI_NO_DATA;
    }
    stmt->BindInfoNames.clear();
    for (const QString &name : stmt->BindNames) {
        stmt->BindInfoNames.push_back(OutText(stmt->Env, name));
    }
    static OraText empty[2] = {0, 0};
    ub4 n = 0;
    for (ub4 i = std::max<ub4>(startloc, 1) - 1; i < ub4(total) && n < size; ++i, ++n) {
        if (bvnp) bvnp[n] = reinterpret_cast<OraText *>(stmt->BindInfoNames[i].data());
        if (bvnl) bvnl[n] = ub1(stmt->BindInfoNames[i].size());
        if (invp) invp[n] = empty;
        if (inpl) inpl[n] = 0;
        if (dupl) dupl[n] = 0;
        if (hndl) {
            TBind *bind = FindBind(stmt, stmt->BindNames[int(i)], 0);
            if (!bind) {
                bind = FindBind(stmt, QString(), i + 1);
            }
            hndl[n] = reinterpret_cast<OCIBind *>(bind);
        }
    }
    // More than fit: the total as a negative number.
    *found = ub4(total) - std::min<ub4>(std::max<ub4>(startloc, 1) - 1, ub4(total)) > size ? -total : total;
    return OCI_SUCCESS;
}

sword OCIStmtGetNextResult(OCIStmt *stmthp, OCIError *errhp, void **result, ub4 *rtype, ub4)
{
    TStmt *stmt = StatementOf(stmthp);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!stmt || !err || !result || !rtype) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    *result = nullptr;
    // Implicit results are not handed to clients of this library.
    return OCI_NO_DATA;
}

} // extern "C"
