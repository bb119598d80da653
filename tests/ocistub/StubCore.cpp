// Environment, handles, attributes, error records, servers, sessions, pools and the small
// process-wide calls of the stand-in client.

#include "StubHandles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

using namespace stub;

namespace stub {

namespace {

std::mutex &RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const void *, THandle *> &Registry()
{
    static std::unordered_map<const void *, THandle *> registry;
    return registry;
}

} // namespace

void Register(THandle *handle, THandle *parent)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    handle->Parent = parent;
    if (parent) {
        parent->Children.push_back(handle);
        handle->Env = parent->Type == OCI_HTYPE_ENV ? static_cast<TEnv *>(parent) : parent->Env;
    }
    Registry()[handle] = handle;
}

THandle *Live(const void *address, std::initializer_list<ub4> types)
{
    if (!address) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto found = Registry().find(address);
    if (found == Registry().end()) {
        return nullptr;
    }
    for (const ub4 type : types) {
        if (found->second->Type == type) {
            return found->second;
        }
    }
    return nullptr;
}

namespace {

void Unlink(THandle *handle, std::vector<THandle *> &doomed)
{
    for (THandle *child : handle->Children) {
        child->Parent = nullptr;
        Unlink(child, doomed);
    }
    handle->Children.clear();
    Registry().erase(handle);
    doomed.push_back(handle);
}

} // namespace

void FreeTree(THandle *handle)
{
    std::vector<THandle *> doomed;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (handle->Parent) {
            auto &siblings = handle->Parent->Children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        }
        Unlink(handle, doomed);
    }
    // Children before parents: a statement goes before its service context.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        delete *it;
    }
}

QString InText(const TEnv *env, const void *data, qint64 bytes)
{
    if (!data || bytes <= 0) {
        return QString();
    }
    if (env && env->Utf16()) {
        return QString(reinterpret_cast<const QChar *>(data), qsizetype(bytes / 2));
    }
    return QString::fromUtf8(static_cast<const char *>(data), qsizetype(bytes));
}

QByteArray OutText(const TEnv *env, const QString &text)
{
    if (env && env->Utf16()) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return text.toUtf8();
}

void CopyOut(const TEnv *env, const QString &text, void *buffer, qint64 size)
{
    const int unit = env && env->Utf16() ? 2 : 1;
    if (!buffer || size < unit) {
        return;
    }
    QByteArray bytes = OutText(env, text);
    qint64 room = size - unit;
    if (unit == 2) {
        room &= ~qint64(1);
    } else if (bytes.size() > room) {
        while (room > 0 && (uchar(bytes.at(room)) & 0xC0) == 0x80) {
            --room;  // never half a character
        }
    }
    const qint64 length = std::min<qint64>(bytes.size(), room);
    std::memcpy(buffer, bytes.constData(), size_t(length));
    std::memset(static_cast<char *>(buffer) + length, 0, size_t(unit));
}

void Clear(TErr *err)
{
    if (err) {
        err->Records.clear();
    }
}

namespace {
QString WithCode(sb4 code, const QString &text)
{
    if (text.startsWith(QLatin1String("ORA-"))) {
        return text;
    }
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}
} // namespace

sword Fail(TErr *err, sb4 code, const QString &text)
{
    if (err) {
        err->Records.push_back({code, WithCode(code, text)});
    }
    return OCI_ERROR;
}

void Warn(TErr *err, sb4 code, const QString &text)
{
    if (err) {
        err->Records.push_back({code, WithCode(code, text)});
    }
}

sword FailEngine(TErr *err, const engine::EEngineError &e)
{
    const int code = e.Code() > 0 ? e.Code() : 600;
    return Fail(err, code, e.Message().trimmed());
}

TSess *SessionOf(TSvc *svc, TErr *err)
{
    TSess *session = As<TSess>(svc->Session, OCI_HTYPE_SESSION);
    if (!session || !session->Begun() || !As<TServer>(svc->Server, OCI_HTYPE_SERVER)) {
        Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
        return nullptr;
    }
    return session;
}

} // namespace stub

// ------------------------------------------------------------------ environment and handles

namespace {

sword EnvCreate(OCIEnv **envhpp, ub4 mode, ub2 charset, ub2 ncharset)
{
    if (!envhpp) {
        return OCI_INVALID_HANDLE;
    }
    *envhpp = nullptr;
    auto *env = new TEnv;
    env->Mode = mode;
    // 0 takes the client's default, which for this client is AL32UTF8.
    env->Charset = charset ? charset : ub2(OCI_CHARSET_AL32UTF8);
    env->NCharset = ncharset ? ncharset : env->Charset;
    Register(env, nullptr);
    *envhpp = reinterpret_cast<OCIEnv *>(env);
    if (env->Charset != OCI_CHARSET_AL32UTF8 && env->Charset != OCI_CHARSET_UTF8 &&
        env->Charset != OCI_UTF16ID) {
        env->Records.push_back({12705, QStringLiteral("ORA-12705: Cannot access NLS data files or invalid "
                                                      "environment specified")});
        return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

THandle *NewHandle(ub4 type)
{
    switch (type) {
    case OCI_HTYPE_ERROR: return new TErr;
    case OCI_HTYPE_SVCCTX: return new TSvc;
    case OCI_HTYPE_STMT: return new TStmt;
    case OCI_HTYPE_SERVER: return new TServer;
    case OCI_HTYPE_SESSION: return new TSess;
    case OCI_HTYPE_SPOOL: return new TPool;
    default: return nullptr;
    }
}

THandle *NewDescriptor(ub4 type)
{
    switch (type) {
    case OCI_DTYPE_LOB: return new TLob(type);
    case OCI_DTYPE_ROWID: return new TRowid;
    case OCI_DTYPE_DATE:
    case OCI_DTYPE_TIMESTAMP:
    case OCI_DTYPE_TIMESTAMP_TZ:
    case OCI_DTYPE_TIMESTAMP_LTZ: return new TDateTime(type);
    case OCI_DTYPE_INTERVAL_YM:
    case OCI_DTYPE_INTERVAL_DS: return new TInterval(type);
    default: return nullptr;
    }
}

void EndSession(TSess *session)
{
    if (!session->Live) {
        return;
    }
    std::shared_ptr<TLive> live = std::move(session->Live);
    // Work left open at the end of a session is rolled back.
    try {
        if (live->Session && live->Session->InTransaction()) {
            live->Session->Rollback();
        }
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(live->Mutex);
    live->Session.reset();
}

} // namespace

extern "C" {

sword OCIEnvCreate(OCIEnv **envhpp, ub4 mode, void *, void *(*)(void *, size_t),
                   void *(*)(void *, void *, size_t), void (*)(void *, void *), size_t xtramem_sz,
                   void **usrmempp)
{
    if (xtramem_sz > 0 || usrmempp) {
        return OCI_ERROR;  // user memory with a handle is not provided
    }
    return EnvCreate(envhpp, mode, 0, 0);
}

sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4 mode, void *, void *(*)(void *, size_t),
                      void *(*)(void *, void *, size_t), void (*)(void *, void *), size_t xtramem_sz,
                      void **usrmempp, ub2 charset, ub2 ncharset)
{
    if (xtramem_sz > 0 || usrmempp) {
        return OCI_ERROR;
    }
    return EnvCreate(envhpp, mode, charset, ncharset);
}

sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **usrmempp)
{
    TEnv *env = As<TEnv>(parenth, OCI_HTYPE_ENV);
    if (!env || !hndlpp) {
        return OCI_INVALID_HANDLE;
    }
    *hndlpp = nullptr;
    if (xtramem_sz > 0 || usrmempp) {
        return OCI_ERROR;
    }
    THandle *handle = NewHandle(type);
    if (!handle) {
        return OCI_INVALID_HANDLE;  // not a handle type this client makes
    }
    Register(handle, env);
    *hndlpp = handle;
    return OCI_SUCCESS;
}

sword OCIHandleFree(void *hndlp, ub4 type)
{
    THandle *handle = Live(hndlp, {type});
    if (!handle || type >= OCI_DTYPE_LOB) {
        return OCI_INVALID_HANDLE;
    }
    if (type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE) {
        return OCI_INVALID_HANDLE;  // they go with their statement
    }
    if (type == OCI_HTYPE_STMT && static_cast<TStmt *>(handle)->Prepared2) {
        return OCI_ERROR;  // a statement of OCIStmtPrepare2 is given back with OCIStmtRelease
    }
    if (type == OCI_HTYPE_SESSION) {
        EndSession(static_cast<TSess *>(handle));
    }
    if (type == OCI_HTYPE_ENV) {
        auto *env = static_cast<TEnv *>(handle);
        for (void *block : env->Memory) {
            std::free(block);
        }
    }
    if (type == OCI_HTYPE_SVCCTX) {
        // The statement cache goes with the service context.
        auto *svc = static_cast<TSvc *>(handle);
        for (TStmt *stmt : svc->Cache) {
            FreeTree(stmt);
        }
        svc->Cache.clear();
    }
    FreeTree(handle);
    return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, size_t xtramem_sz, void **usrmempp)
{
    TEnv *env = As<TEnv>(parenth, OCI_HTYPE_ENV);
    if (!env || !descpp) {
        return OCI_INVALID_HANDLE;
    }
    *descpp = nullptr;
    if (xtramem_sz > 0 || usrmempp) {
        return OCI_ERROR;
    }
    THandle *descriptor = NewDescriptor(type);
    if (!descriptor) {
        return OCI_INVALID_HANDLE;
    }
    Register(descriptor, env);
    *descpp = descriptor;
    return OCI_SUCCESS;
}

sword OCIDescriptorFree(void *descp, ub4 type)
{
    THandle *descriptor = Live(descp, {type});
    if (!descriptor || type < OCI_DTYPE_LOB) {
        return OCI_INVALID_HANDLE;
    }
    FreeTree(descriptor);
    return OCI_SUCCESS;
}

sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                  ub4 type)
{
    const std::vector<TErrorRecord> *records = nullptr;
    const TEnv *env = nullptr;
    if (type == OCI_HTYPE_ERROR) {
        if (TErr *err = As<TErr>(hndlp, OCI_HTYPE_ERROR)) {
            records = &err->Records;
            env = err->Env;
        }
    } else if (type == OCI_HTYPE_ENV) {
        if (TEnv *e = As<TEnv>(hndlp, OCI_HTYPE_ENV)) {
            records = &e->Records;
            env = e;
        }
    }
    if (!records) {
        return OCI_INVALID_HANDLE;
    }
    if (sqlstate) {
        sqlstate[0] = 0;  // SQLSTATE is not provided
    }
    if (recordno < 1 || recordno > records->size()) {
        return OCI_NO_DATA;
    }
    const TErrorRecord &record = records->at(recordno - 1);
    if (errcodep) {
        *errcodep = record.Code;
    }
    CopyOut(env, record.Text + QLatin1Char('\n'), bufp, bufsiz);
    return OCI_SUCCESS;
}

void OCIClientVersion(sword *major_version, sword *minor_version, sword *update_num, sword *patch_num,
                      sword *port_update_num)
{
    if (major_version) *major_version = 19;
    if (minor_version) *minor_version = 3;
    if (update_num) *update_num = 0;
    if (patch_num) *patch_num = 0;
    if (port_update_num) *port_update_num = 0;
}

} // extern "C"

// ------------------------------------------------------------------ attributes

namespace {

template <typename T> void Put(void *attributep, T value)
{
    std::memcpy(attributep, &value, sizeof value);
}

void PutText(void *attributep, ub4 *sizep, const QByteArray &text)
{
    *static_cast<const char **>(attributep) = text.constData();
    if (sizep) {
        *sizep = ub4(text.size());
    }
}

sword BadAttribute(TErr *err)
{
    return Fail(err, 24315, QStringLiteral("illegal attribute type"));
}

QByteArray AttrBytes(const TEnv *env, const void *attributep, ub4 size)
{
    // Text attributes are given in the environment's character set; kept as UTF-8.
    return InText(env, attributep, size).toUtf8();
}

sword StmtAttrGet(TStmt *stmt, void *attributep, ub4 *sizep, ub4 attrtype, TErr *err)
{
    switch (attrtype) {
    case OCI_ATTR_STMT_TYPE: Put<ub2>(attributep, stmt->StmtType); return OCI_SUCCESS;
    case OCI_ATTR_SQLFNCODE: Put<ub2>(attributep, stmt->FnCode); return OCI_SUCCESS;
    case OCI_ATTR_ROW_COUNT: Put<ub4>(attributep, ub4(stmt->RowCount)); return OCI_SUCCESS;
    case OCI_ATTR_ROWS_FETCHED: Put<ub4>(attributep, stmt->RowsFetched); return OCI_SUCCESS;
    case OCI_ATTR_CURRENT_POSITION: Put<ub4>(attributep, stmt->Query ? ub4(stmt->RowCount) : 0); return OCI_SUCCESS;
    case OCI_ATTR_PARSE_ERROR_OFFSET: Put<ub2>(attributep, ub2(stmt->ErrorOffset)); return OCI_SUCCESS;
    case OCI_ATTR_PREFETCH_ROWS: Put<ub4>(attributep, stmt->PrefetchRows); return OCI_SUCCESS;
    case OCI_ATTR_PREFETCH_MEMORY: Put<ub4>(attributep, stmt->PrefetchMemory); return OCI_SUCCESS;
    case OCI_ATTR_BIND_COUNT: Put<ub4>(attributep, ub4(stmt->BindNames.size())); return OCI_SUCCESS;
    case OCI_ATTR_IMPLICIT_RESULT_COUNT: Put<ub4>(attributep, 0); return OCI_SUCCESS;
    case OCI_ATTR_STATEMENT: PutText(attributep, sizep, stmt->SqlText); return OCI_SUCCESS;
    case OCI_ATTR_PARAM_COUNT:
        if (!stmt->Query || stmt->Columns.empty()) {
            if (!stmt->Executed && stmt->StmtType == OCI_STMT_SELECT) {
                return Fail(err, 24338, QStringLiteral("statement handle not executed"));
            }
        }
        Put<ub4>(attributep, ub4(stmt->Columns.size()));
        return OCI_SUCCESS;
    default: return BadAttribute(err);
    }
}

sword ParamAttrGet(TParam *param, void *attributep, ub4 *sizep, ub4 attrtype, TErr *err)
{
    const TColumn &column = param->Column;
    const engine::TColumnInfo &info = column.Info;
    switch (attrtype) {
    case OCI_ATTR_DATA_TYPE: Put<ub2>(attributep, column.Type); return OCI_SUCCESS;
    case OCI_ATTR_DATA_SIZE: Put<ub2>(attributep, ub2(std::clamp(info.Size, 0, 65535))); return OCI_SUCCESS;
    case OCI_ATTR_CHAR_SIZE: Put<ub2>(attributep, ub2(std::clamp(info.CharLength, 0, 65535))); return OCI_SUCCESS;
    case OCI_ATTR_PRECISION: {
        int precision = info.Precision;
        if (info.Type.IsTimestamp() || info.Type.IsInterval()) {
            precision = info.Type.IsInterval() ? info.Type.EffectiveLeading() : 0;
        }
        Put<sb2>(attributep, sb2(precision));
        return OCI_SUCCESS;
    }
    case OCI_ATTR_SCALE: {
        int scale = info.Scale;
        if (info.Type.IsTimestamp() || info.Type.Code == engine::TOraTypeCode::otIntervalDS) {
            scale = info.Type.EffectiveFractional();
        }
        Put<sb1>(attributep, sb1(scale));
        return OCI_SUCCESS;
    }
    case OCI_ATTR_IS_NULL: Put<ub1>(attributep, info.Nullable ? 1 : 0); return OCI_SUCCESS;
    case OCI_ATTR_CHARSET_FORM: Put<ub1>(attributep, column.Form); return OCI_SUCCESS;
    case OCI_ATTR_CHARSET_ID:
        Put<ub2>(attributep, column.Form == SQLCS_NCHAR ? param->Env->NCharset
                                                        : column.Form ? param->Env->Charset : 0);
        return OCI_SUCCESS;
    case OCI_ATTR_NAME: PutText(attributep, sizep, column.Name); return OCI_SUCCESS;
    case OCI_ATTR_TYPE_NAME: PutText(attributep, sizep, column.TypeName); return OCI_SUCCESS;
    default: return BadAttribute(err);
    }
}

} // namespace

extern "C" {

sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                 OCIError *errhp)
{
    THandle *target = Live(trgthndlp, {trghndltyp});
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!target || !err || !attributep) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    switch (trghndltyp) {
    case OCI_HTYPE_ENV: {
        auto *env = static_cast<TEnv *>(target);
        if (attrtype == OCI_ATTR_ENV_CHARSET_ID) { Put<ub2>(attributep, env->Charset); return OCI_SUCCESS; }
        if (attrtype == OCI_ATTR_ENV_NCHARSET_ID) { Put<ub2>(attributep, env->NCharset); return OCI_SUCCESS; }
        if (attrtype == OCI_ATTR_ENV_UTF16) { Put<ub1>(attributep, env->Utf16() ? 1 : 0); return OCI_SUCCESS; }
        return BadAttribute(err);
    }
    case OCI_HTYPE_SVCCTX: {
        auto *svc = static_cast<TSvc *>(target);
        switch (attrtype) {
        case OCI_ATTR_SERVER: Put<void *>(attributep, svc->Server); return OCI_SUCCESS;
        case OCI_ATTR_SESSION: Put<void *>(attributep, svc->Session); return OCI_SUCCESS;
        case OCI_ATTR_STMTCACHESIZE: Put<ub4>(attributep, svc->CacheSize); return OCI_SUCCESS;
        case OCI_ATTR_CALL_TIMEOUT: Put<ub4>(attributep, svc->CallTimeout); return OCI_SUCCESS;
        default: return BadAttribute(err);
        }
    }
    case OCI_HTYPE_SERVER: {
        auto *server = static_cast<TServer *>(target);
        if (attrtype == OCI_ATTR_SERVER_STATUS) {
            Put<ub4>(attributep, server->Attached ? OCI_SERVER_NORMAL : OCI_SERVER_NOT_CONNECTED);
            return OCI_SUCCESS;
        }
        return BadAttribute(err);
    }
    case OCI_HTYPE_SESSION: {
        auto *session = static_cast<TSess *>(target);
        switch (attrtype) {
        case OCI_ATTR_TRANSACTION_IN_PROGRESS: {
            if (!session->Begun()) {
                return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
            }
            bool active = false;
            const sword rc = RunEngine(err, *session->Live, [&] { active = session->Live->Session->InTransaction(); });
            Put<boolean>(attributep, active ? 1 : 0);
            return rc;
        }
        case OCI_ATTR_MODULE: PutText(attributep, sizep, session->Module); return OCI_SUCCESS;
        case OCI_ATTR_ACTION: PutText(attributep, sizep, session->Action); return OCI_SUCCESS;
        case OCI_ATTR_CLIENT_IDENTIFIER: PutText(attributep, sizep, session->ClientIdentifier); return OCI_SUCCESS;
        case OCI_ATTR_CLIENT_INFO: PutText(attributep, sizep, session->ClientInfo); return OCI_SUCCESS;
        case OCI_ATTR_DRIVER_NAME: PutText(attributep, sizep, session->DriverName); return OCI_SUCCESS;
        default: return BadAttribute(err);
        }
    }
    case OCI_HTYPE_STMT: {
        auto *stmt = static_cast<TStmt *>(target);
        if (stmt->Released) {
            return OCI_INVALID_HANDLE;
        }
        return StmtAttrGet(stmt, attributep, sizep, attrtype, err);
    }
    case OCI_DTYPE_PARAM: return ParamAttrGet(static_cast<TParam *>(target), attributep, sizep, attrtype, err);
    case OCI_HTYPE_SPOOL: {
        auto *pool = static_cast<TPool *>(target);
        switch (attrtype) {
        case OCI_ATTR_SPOOL_OPEN_COUNT: Put<ub4>(attributep, pool->Open); return OCI_SUCCESS;
        case OCI_ATTR_SPOOL_MIN: Put<ub4>(attributep, pool->Min); return OCI_SUCCESS;
        case OCI_ATTR_SPOOL_MAX: Put<ub4>(attributep, pool->Max); return OCI_SUCCESS;
        default: return BadAttribute(err);
        }
    }
    default: return BadAttribute(err);
    }
}

sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, OCIError *errhp)
{
    THandle *target = Live(trgthndlp, {trghndltyp});
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!target || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    auto ub4At = [&] {
        ub4 value = 0;
        std::memcpy(&value, attributep, sizeof value);
        return value;
    };
    if (!attributep) {
        return Fail(err, 24315, QStringLiteral("illegal attribute type"));
    }
    switch (trghndltyp) {
    case OCI_HTYPE_SVCCTX: {
        auto *svc = static_cast<TSvc *>(target);
        switch (attrtype) {
        case OCI_ATTR_SERVER:
            if (!As<TServer>(attributep, OCI_HTYPE_SERVER)) {
                return OCI_INVALID_HANDLE;
            }
            svc->Server = static_cast<TServer *>(attributep);
            return OCI_SUCCESS;
        case OCI_ATTR_SESSION:
            if (!As<TSess>(attributep, OCI_HTYPE_SESSION)) {
                return OCI_INVALID_HANDLE;
            }
            svc->Session = static_cast<TSess *>(attributep);
            return OCI_SUCCESS;
        case OCI_ATTR_STMTCACHESIZE: svc->CacheSize = ub4At(); return OCI_SUCCESS;
        case OCI_ATTR_CALL_TIMEOUT: svc->CallTimeout = ub4At(); return OCI_SUCCESS;
        default: return BadAttribute(err);
        }
    }
    case OCI_HTYPE_SESSION: {
        auto *session = static_cast<TSess *>(target);
        const QByteArray text = AttrBytes(session->Env, attributep, size);
        switch (attrtype) {
        case OCI_ATTR_USERNAME: session->UserName = QString::fromUtf8(text); return OCI_SUCCESS;
        case OCI_ATTR_PASSWORD: session->Password = QString::fromUtf8(text); return OCI_SUCCESS;
        case OCI_ATTR_MODULE: session->Module = text; return OCI_SUCCESS;
        case OCI_ATTR_ACTION: session->Action = text; return OCI_SUCCESS;
        case OCI_ATTR_CLIENT_IDENTIFIER: session->ClientIdentifier = text; return OCI_SUCCESS;
        case OCI_ATTR_CLIENT_INFO: session->ClientInfo = text; return OCI_SUCCESS;
        case OCI_ATTR_DRIVER_NAME: session->DriverName = text; return OCI_SUCCESS;
        default: return BadAttribute(err);
        }
    }
    case OCI_HTYPE_STMT: {
        auto *stmt = static_cast<TStmt *>(target);
        if (stmt->Released) {
            return OCI_INVALID_HANDLE;
        }
        if (attrtype == OCI_ATTR_PREFETCH_ROWS) { stmt->PrefetchRows = ub4At(); return OCI_SUCCESS; }
        if (attrtype == OCI_ATTR_PREFETCH_MEMORY) { stmt->PrefetchMemory = ub4At(); return OCI_SUCCESS; }
        return BadAttribute(err);
    }
    case OCI_HTYPE_BIND:
    case OCI_HTYPE_DEFINE: {
        ub1 *form = trghndltyp == OCI_HTYPE_BIND ? &static_cast<TBind *>(target)->Form
                                                : &static_cast<TDefine *>(target)->Form;
        if (attrtype == OCI_ATTR_CHARSET_FORM) {
            const ub1 value = *static_cast<ub1 *>(attributep);
            if (value != SQLCS_IMPLICIT && value != SQLCS_NCHAR) {
                return Fail(err, 12714, QStringLiteral("invalid national character set specified"));
            }
            *form = value;
            return OCI_SUCCESS;
        }
        if (attrtype == OCI_ATTR_MAXDATA_SIZE) {
            return OCI_SUCCESS;  // the buffer sizes given are used
        }
        return BadAttribute(err);
    }
    default: return BadAttribute(err);
    }
}

sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos)
{
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    TStmt *stmt = htype == OCI_HTYPE_STMT ? As<TStmt>(hndlp, OCI_HTYPE_STMT) : nullptr;
    if (!err || !parmdpp || !stmt || stmt->Released) {
        return OCI_INVALID_HANDLE;  // only a statement's select list is described here
    }
    Clear(err);
    if (!stmt->Executed && stmt->StmtType == OCI_STMT_SELECT) {
        return Fail(err, 24338, QStringLiteral("statement handle not executed"));
    }
    if (pos < 1 || pos > stmt->Columns.size()) {
        return Fail(err, 24334, QStringLiteral("no descriptor for this position"));
    }
    auto *param = new TParam;
    param->Column = stmt->Columns[pos - 1];
    Register(param, stmt);
    *parmdpp = param;
    return OCI_SUCCESS;
}

} // extern "C"

// ------------------------------------------------------------------ servers and sessions

namespace {

QString EmbeddedPath(const QString &text)
{
    QString path = text;
    if (path.startsWith(QLatin1String("~/"))) {
        path = QDir::homePath() + path.mid(1);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The database file a connect text names: a path, or the name of a registered database file
// (its file name in upper case), or SANDBOX when the sandbox file exists. Creates nothing.
QString ResolveConnectText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("//"))) {
        return QString();
    }
    if (text.startsWith(u'/') || text.startsWith(QLatin1String("~/")) || text.startsWith(QLatin1String("./")) ||
        text.startsWith(QLatin1String("../"))) {
        const QString path = EmbeddedPath(text);
        return QFileInfo(path).isFile() ? path : QString();
    }
    if (text.compare(QLatin1String("SANDBOX"), Qt::CaseInsensitive) == 0) {
        const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/sandbox.db");
        return QFileInfo(path).isFile() ? path : QString();
    }
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Torv"),
                             QStringLiteral("BrenvoEngine"));
    for (const QString &file : settings.value(QStringLiteral("Databases/Files")).toStringList()) {
        const QString path = EmbeddedPath(file.trimmed());
        if (QFileInfo(path).completeBaseName().compare(text, Qt::CaseInsensitive) == 0) {
            return QFileInfo(path).isFile() ? path : QString();
        }
    }
    return QString();
}

sword Attach(TServer *server, TErr *err, const QString &connectText)
{
    if (server->Attached) {
        return Fail(err, 24309, QStringLiteral("already connected to a server"));
    }
    if (connectText.trimmed().isEmpty()) {
        return Fail(err, 12162, QStringLiteral("TNS:net service name is incorrectly specified"));
    }
    const QString path = ResolveConnectText(connectText);
    if (path.isEmpty()) {
        return Fail(err, 12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    try {
        server->Database = engine::TDatabase::OpenFile(path);
    } catch (const engine::EEngineError &e) {
        return FailEngine(err, e);
    } catch (const std::exception &e) {
        return Fail(err, 12154, QString::fromUtf8(e.what()));
    }
    server->Path = path;
    server->Attached = true;
    return OCI_SUCCESS;
}

engine::TConnectMode EngineMode(ub4 mode)
{
    if (mode & OCI_SYSDBA) return engine::TConnectMode::cmSysDba;
    if (mode & OCI_SYSOPER) return engine::TConnectMode::cmSysOper;
    if (mode & OCI_SYSASM) return engine::TConnectMode::cmSysAsm;
    if (mode & OCI_SYSBKP) return engine::TConnectMode::cmSysBackup;
    if (mode & OCI_SYSDGD) return engine::TConnectMode::cmSysDg;
    if (mode & OCI_SYSKMT) return engine::TConnectMode::cmSysKm;
    return engine::TConnectMode::cmNormal;
}

sword Begin(TServer *server, TSess *session, TErr *err, ub4 credt, ub4 mode)
{
    if (!server->Attached) {
        return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
    }
    if (session->Begun()) {
        return Fail(err, 24313, QStringLiteral("user already authenticated"));
    }
    if (credt == OCI_CRED_EXT) {
        // There are no operating-system accounts on this server.
        return Fail(err, 1017, QStringLiteral("invalid username/password; logon denied"));
    }
    if (credt != OCI_CRED_RDBMS) {
        return Fail(err, 24315, QStringLiteral("illegal attribute type"));
    }
    if (session->UserName.isEmpty() || session->Password.isEmpty()) {
        return Fail(err, 1005, QStringLiteral("null password given; logon denied"));
    }
    auto live = std::make_shared<TLive>();
    try {
        live->Session = engine::TSession::Logon(server->Database, session->UserName, session->Password,
                                                EngineMode(mode));
    } catch (const engine::EEngineError &e) {
        return FailEngine(err, e);
    }
    session->Live = live;
    server->Sessions.push_back(live);
    const engine::TEngineError warning = live->Session->LogonWarning();
    if (warning.Code != 0) {
        Warn(err, warning.Code, warning.Message);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

QString VersionBanner(TLive &live)
{
    const engine::TEngineSettings &settings = live.Session->Database()->Settings();
    return settings.Banner() + QStringLiteral("\nVersion ") + live.Session->ServerVersion();
}

TLive *LiveOf(void *hndlp, ub1 hndltype)
{
    if (hndltype == OCI_HTYPE_SVCCTX) {
        if (TSvc *svc = As<TSvc>(hndlp, OCI_HTYPE_SVCCTX)) {
            TSess *session = As<TSess>(svc->Session, OCI_HTYPE_SESSION);
            return session && session->Begun() ? session->Live.get() : nullptr;
        }
    } else if (hndltype == OCI_HTYPE_SERVER) {
        if (TServer *server = As<TServer>(hndlp, OCI_HTYPE_SERVER)) {
            for (const auto &weak : server->Sessions) {
                if (auto live = weak.lock(); live && live->Session) {
                    return live.get();
                }
            }
        }
    }
    return nullptr;
}

sword Release(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype, ub4 *version, bool newForm)
{
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!err || !Live(hndlp, {hndltype})) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    TLive *live = LiveOf(hndlp, hndltype);
    if (!live) {
        return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
    }
    CopyOut(err->Env, VersionBanner(*live), bufp, bufsz);
    const QStringList parts = live->Session->ServerVersion().split(u'.');
    const ub4 major = ub4(parts.value(0).toUInt());
    const ub4 minor = ub4(parts.value(1).toUInt());
    if (version) {
        *version = newForm ? (major << 24) | (minor << 16) : (major << 24) | (minor << 20);
    }
    return OCI_SUCCESS;
}

} // namespace

extern "C" {

sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode)
{
    TServer *server = As<TServer>(srvhp, OCI_HTYPE_SERVER);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!server || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (mode != OCI_DEFAULT) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    return Attach(server, err, InText(server->Env, dblink, dblink_len));
}

sword OCIServerDetach(OCIServer *srvhp, OCIError *errhp, ub4)
{
    TServer *server = As<TServer>(srvhp, OCI_HTYPE_SERVER);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!server || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (!server->Attached) {
        return Fail(err, 24324, QStringLiteral("service handle not initialized"));
    }
    server->Attached = false;
    server->Database.reset();
    return OCI_SUCCESS;
}

sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    TSess *session = As<TSess>(usrhp, OCI_HTYPE_SESSION);
    if (!svc || !err || !session) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    TServer *server = As<TServer>(svc->Server, OCI_HTYPE_SERVER);
    if (!server) {
        return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
    }
    return Begin(server, session, err, credt, mode);
}

sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    TSess *session = usrhp ? As<TSess>(usrhp, OCI_HTYPE_SESSION) : As<TSess>(svc->Session, OCI_HTYPE_SESSION);
    if (!session) {
        return OCI_INVALID_HANDLE;
    }
    if (!session->Begun()) {
        return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
    }
    // Released statements of this context go with the session.
    for (TStmt *stmt : svc->Cache) {
        FreeTree(stmt);
    }
    svc->Cache.clear();
    EndSession(session);
    return OCI_SUCCESS;
}

sword OCIServerVersion(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype)
{
    return Release(hndlp, errhp, bufp, bufsz, hndltype, nullptr, false);
}

sword OCIServerRelease(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype, ub4 *version)
{
    return Release(hndlp, errhp, bufp, bufsz, hndltype, version, false);
}

sword OCIServerRelease2(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype, ub4 *version,
                        ub4 mode)
{
    return Release(hndlp, errhp, bufp, bufsz, hndltype, version, mode == OCI_DEFAULT);
}

sword OCIPing(OCISvcCtx *svchp, OCIError *errhp, ub4)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    return SessionOf(svc, err) ? OCI_SUCCESS : OCI_ERROR;
}

sword OCIBreak(void *hndlp, OCIError *errhp)
{
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    THandle *target = Live(hndlp, {OCI_HTYPE_SVCCTX, OCI_HTYPE_SERVER});
    if (!err || !target) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    std::vector<std::shared_ptr<TLive>> sessions;
    if (target->Type == OCI_HTYPE_SVCCTX) {
        TSess *session = As<TSess>(static_cast<TSvc *>(target)->Session, OCI_HTYPE_SESSION);
        if (session && session->Live) {
            sessions.push_back(session->Live);
        }
    } else {
        for (const auto &weak : static_cast<TServer *>(target)->Sessions) {
            if (auto live = weak.lock()) {
                sessions.push_back(live);
            }
        }
    }
    // Only a call that runs is ended; an idle session is left as it is.
    for (const auto &live : sessions) {
        std::lock_guard<std::mutex> lock(live->Mutex);
        if (live->Busy > 0 && live->Session) {
            live->Session->Break();
        }
    }
    return OCI_SUCCESS;
}

sword OCIReset(void *hndlp, OCIError *errhp)
{
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!err || !Live(hndlp, {OCI_HTYPE_SVCCTX, OCI_HTYPE_SERVER})) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    return OCI_SUCCESS;
}

sword OCITransCommit(OCISvcCtx *svchp, OCIError *errhp, ub4 flags)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (flags != OCI_DEFAULT) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    TSess *session = SessionOf(svc, err);
    if (!session) {
        return OCI_ERROR;
    }
    return RunEngine(err, *session->Live, [&] { session->Live->Session->Commit(); });
}

sword OCITransRollback(OCISvcCtx *svchp, OCIError *errhp, ub4 flags)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (flags != OCI_DEFAULT) {
        return Fail(err, 24300, QStringLiteral("bad value for mode"));
    }
    TSess *session = SessionOf(svc, err);
    if (!session) {
        return OCI_ERROR;
    }
    return RunEngine(err, *session->Live, [&] { session->Live->Session->Rollback(); });
}

// A session pool of one database: each get logs on a session of its own with the pool's login;
// release logs it off again.
sword OCISessionPoolCreate(OCIEnv *envhp, OCIError *errhp, OCISPool *spoolhp, OraText **poolName,
                           ub4 *poolNameLen, const OraText *connStr, ub4 connStrLen, ub4 sessMin, ub4 sessMax,
                           ub4, OraText *userid, ub4 useridLen, OraText *password, ub4 passwordLen, ub4)
{
    TEnv *env = As<TEnv>(envhp, OCI_HTYPE_ENV);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    TPool *pool = As<TPool>(spoolhp, OCI_HTYPE_SPOOL);
    if (!env || !err || !pool || !poolName || !poolNameLen) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (pool->Created) {
        return Fail(err, 24400, QStringLiteral("error occurred in creating a session pool"));
    }
    const QString text = InText(env, connStr, connStrLen);
    if (ResolveConnectText(text).isEmpty()) {
        return Fail(err, 12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    if (sessMax == 0 || sessMin > sessMax) {
        return Fail(err, 24413, QStringLiteral("Invalid number of sessions specified"));
    }
    pool->ConnectText = text;
    pool->UserName = InText(env, userid, useridLen);
    pool->Password = InText(env, password, passwordLen);
    pool->Min = sessMin;
    pool->Max = sessMax;
    pool->Created = true;
    pool->Name = OutText(env, QStringLiteral("BRENVO_STANDIN_POOL_%1").arg(quintptr(pool), 0, 16));
    *poolName = reinterpret_cast<OraText *>(pool->Name.data());
    *poolNameLen = ub4(pool->Name.size());
    return OCI_SUCCESS;
}

sword OCISessionPoolDestroy(OCISPool *spoolhp, OCIError *errhp, ub4 mode)
{
    TPool *pool = As<TPool>(spoolhp, OCI_HTYPE_SPOOL);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!pool || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (!pool->Created) {
        return Fail(err, 24401, QStringLiteral("cannot open further connections"));
    }
    if (pool->Open > 0 && !(mode & OCI_SPD_FORCE)) {
        return Fail(err, 24422, QStringLiteral("error occurred while trying to destroy the Session Pool"));
    }
    pool->Created = false;
    return OCI_SUCCESS;
}

sword OCISessionGet(OCIEnv *envhp, OCIError *errhp, OCISvcCtx **svchp, OCIAuthInfo *authInfop, OraText *dbName,
                    ub4 dbName_len, const OraText *, ub4, OraText **retTagInfo, ub4 *retTagInfo_len,
                    boolean *found, ub4 mode)
{
    TEnv *env = As<TEnv>(envhp, OCI_HTYPE_ENV);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!env || !err || !svchp) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    *svchp = nullptr;
    TSess *auth = authInfop ? As<TSess>(authInfop, OCI_HTYPE_AUTHINFO) : nullptr;
    if (authInfop && !auth) {
        return OCI_INVALID_HANDLE;
    }
    QString connectText = InText(env, dbName, dbName_len);
    QString user = auth ? auth->UserName : QString();
    QString password = auth ? auth->Password : QString();
    TPool *pool = nullptr;
    if (mode & OCI_SESSGET_SPOOL) {
        const QByteArray name(reinterpret_cast<const char *>(dbName), int(dbName_len));
        for (THandle *child : env->Children) {
            if (child->Type == OCI_HTYPE_SPOOL && static_cast<TPool *>(child)->Created &&
                static_cast<TPool *>(child)->Name == name) {
                pool = static_cast<TPool *>(child);
            }
        }
        if (!pool) {
            return Fail(err, 24404, QStringLiteral("connection pool does not exist"));
        }
        if (pool->Open >= pool->Max) {
            return Fail(err, 24496, QStringLiteral("OCISessionGet() timed out waiting for a free connection."));
        }
        connectText = pool->ConnectText;
        if (user.isEmpty()) {
            user = pool->UserName;
            password = pool->Password;
        }
    }
    auto *server = new TServer;
    auto *session = new TSess;
    auto *svc = new TSvc;
    Register(svc, env);
    Register(server, svc);
    Register(session, svc);
    svc->Implicit = true;
    svc->Server = server;
    svc->Session = session;
    session->UserName = user;
    session->Password = password;
    sword rc = Attach(server, err, connectText);
    if (rc == OCI_SUCCESS) {
        rc = Begin(server, session, err, OCI_CRED_RDBMS, OCI_DEFAULT);
    }
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
        EndSession(session);
        FreeTree(svc);
        return rc;
    }
    if (pool) {
        ++pool->Open;
        svc->Parent->Children.erase(std::remove(svc->Parent->Children.begin(), svc->Parent->Children.end(), svc),
                                    svc->Parent->Children.end());
        svc->Parent = pool;
        pool->Children.push_back(svc);
    }
    if (found) {
        *found = 0;
    }
    if (retTagInfo) {
        *retTagInfo = nullptr;
    }
    if (retTagInfo_len) {
        *retTagInfo_len = 0;
    }
    *svchp = reinterpret_cast<OCISvcCtx *>(svc);
    return rc;
}

sword OCISessionRelease(OCISvcCtx *svchp, OCIError *errhp, OraText *, ub4, ub4)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    if (!svc->Implicit) {
        return Fail(err, 24337, QStringLiteral("statement handle not prepared"));
    }
    if (TSess *session = As<TSess>(svc->Session, OCI_HTYPE_SESSION)) {
        EndSession(session);
    }
    if (svc->Parent && svc->Parent->Type == OCI_HTYPE_SPOOL) {
        --static_cast<TPool *>(svc->Parent)->Open;
    }
    for (TStmt *stmt : svc->Cache) {
        FreeTree(stmt);
    }
    svc->Cache.clear();
    FreeTree(svc);
    return OCI_SUCCESS;
}

sword OCIPasswordChange(OCISvcCtx *svchp, OCIError *errhp, const OraText *user_name, ub4 usernm_len,
                        const OraText *opasswd, ub4 opasswd_len, const OraText *npasswd, ub4 npasswd_len, ub4)
{
    TSvc *svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    TSess *session = SessionOf(svc, err);
    if (!session) {
        return OCI_ERROR;  // the password of a user that is not logged on is not changed here
    }
    const QString user = InText(svc->Env, user_name, usernm_len);
    const QString oldPassword = InText(svc->Env, opasswd, opasswd_len);
    const QString newPassword = InText(svc->Env, npasswd, npasswd_len);
    if (user.compare(session->Live->Session->UserName(), Qt::CaseInsensitive) != 0) {
        return Fail(err, 1031, QStringLiteral("insufficient privileges"));
    }
    if (newPassword.isEmpty() || newPassword.contains(u'"') || newPassword.contains(QChar(0))) {
        return Fail(err, 988, QStringLiteral("missing or invalid password(s)"));
    }
    TServer *server = As<TServer>(svc->Server, OCI_HTYPE_SERVER);
    return RunEngine(err, *session->Live, [&] {
        // The old password is checked by a logon of its own.
        engine::TSession::Logon(server->Database, user, oldPassword);
        QString name = session->Live->Session->UserName();
        name.replace(u'"', QStringLiteral("\"\""));
        session->Live->Session->Execute(QStringLiteral("alter user \"%1\" identified by \"%2\"").arg(name, newPassword));
        session->Password = newPassword;
    });
}

} // extern "C"

// ------------------------------------------------------------------ process-wide calls

namespace {

struct TContextKey {
    const void *Handle;
    QByteArray Key;
    bool operator<(const TContextKey &other) const
    {
        return Handle != other.Handle ? Handle < other.Handle : Key < other.Key;
    }
};

std::mutex &ContextMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<TContextKey, void *> &Contexts()
{
    static std::map<TContextKey, void *> contexts;
    return contexts;
}

struct TThreadKey {
    uint32_t Magic = 0x0C1F7EED;
    pthread_key_t Key;
};

TThreadKey *KeyOf(OCIThreadKey *key)
{
    auto *k = reinterpret_cast<TThreadKey *>(key);
    return k && k->Magic == 0x0C1F7EED ? k : nullptr;
}

struct TCharset {
    const char *Name;
    ub2 Id;
};

constexpr TCharset Charsets[] = {{"US7ASCII", OCI_CHARSET_US7ASCII},
                                 {"UTF8", OCI_CHARSET_UTF8},
                                 {"AL32UTF8", OCI_CHARSET_AL32UTF8},
                                 {"AL16UTF16", OCI_CHARSET_AL16UTF16},
                                 {"UTF16", OCI_UTF16ID}};

} // namespace

extern "C" {

sword OCIContextSetValue(void *hdl, OCIError *err, ub2, ub1 *key, ub1 keylen, void *ctx_value)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hdl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX}) || !key) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    std::lock_guard<std::mutex> lock(ContextMutex());
    Contexts()[{hdl, QByteArray(reinterpret_cast<const char *>(key), keylen)}] = ctx_value;
    return OCI_SUCCESS;
}

sword OCIContextGetValue(void *hdl, OCIError *err, ub1 *key, ub1 keylen, void **ctx_value)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hdl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX}) || !key || !ctx_value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    std::lock_guard<std::mutex> lock(ContextMutex());
    const auto found = Contexts().find({hdl, QByteArray(reinterpret_cast<const char *>(key), keylen)});
    *ctx_value = found == Contexts().end() ? nullptr : found->second;
    return OCI_SUCCESS;
}

sword OCIMemoryAlloc(void *hdl, OCIError *err, void **mem, ub2, ub4 size, ub4 flags)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    THandle *handle = Live(hdl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX});
    if (!e || !handle || !mem) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    TEnv *env = handle->Type == OCI_HTYPE_ENV ? static_cast<TEnv *>(handle) : handle->Env;
    void *block = (flags & 1) ? std::calloc(1, std::max<size_t>(size, 1)) : std::malloc(std::max<size_t>(size, 1));
    if (!block) {
        return Fail(e, 4030, QStringLiteral("out of process memory"));
    }
    env->Memory.push_back(block);
    *mem = block;
    return OCI_SUCCESS;
}

sword OCIMemoryFree(void *hdl, OCIError *err, void *mem)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    THandle *handle = Live(hdl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX});
    if (!e || !handle) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    TEnv *env = handle->Type == OCI_HTYPE_ENV ? static_cast<TEnv *>(handle) : handle->Env;
    const auto found = std::find(env->Memory.begin(), env->Memory.end(), mem);
    if (found == env->Memory.end()) {
        return Fail(e, 21500, QStringLiteral("internal error code, arguments: [memory not allocated here]"));
    }
    env->Memory.erase(found);
    std::free(mem);
    return OCI_SUCCESS;
}

void OCIThreadProcessInit(void) {}

sword OCIThreadInit(void *hndl, OCIError *err)
{
    return Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION}) && As<TErr>(err, OCI_HTYPE_ERROR) ? OCI_SUCCESS
                                                                                              : OCI_INVALID_HANDLE;
}

sword OCIThreadTerm(void *hndl, OCIError *err)
{
    return OCIThreadInit(hndl, err);
}

sword OCIThreadKeyInit(void *hndl, OCIError *err, OCIThreadKey **key, OCIThreadKeyDestFunc destFn)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION}) || !key) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    auto *k = new TThreadKey;
    if (pthread_key_create(&k->Key, destFn) != 0) {
        delete k;
        return Fail(e, 4030, QStringLiteral("out of process memory"));
    }
    *key = reinterpret_cast<OCIThreadKey *>(k);
    return OCI_SUCCESS;
}

sword OCIThreadKeyDestroy(void *hndl, OCIError *err, OCIThreadKey **key)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION}) || !key || !KeyOf(*key)) {
        return OCI_INVALID_HANDLE;
    }
    TThreadKey *k = KeyOf(*key);
    pthread_key_delete(k->Key);
    k->Magic = 0;
    delete k;
    *key = nullptr;
    return OCI_SUCCESS;
}

sword OCIThreadKeyGet(void *hndl, OCIError *err, OCIThreadKey *key, void **pValue)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION}) || !KeyOf(key) || !pValue) {
        return OCI_INVALID_HANDLE;
    }
    *pValue = pthread_getspecific(KeyOf(key)->Key);
    return OCI_SUCCESS;
}

sword OCIThreadKeySet(void *hndl, OCIError *err, OCIThreadKey *key, void *value)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION}) || !KeyOf(key)) {
        return OCI_INVALID_HANDLE;
    }
    pthread_setspecific(KeyOf(key)->Key, value);
    return OCI_SUCCESS;
}

ub2 OCINlsCharSetNameToId(void *envhp, const OraText *name)
{
    if (!As<TEnv>(envhp, OCI_HTYPE_ENV) || !name) {
        return 0;
    }
    const QByteArray text(reinterpret_cast<const char *>(name));
    for (const TCharset &charset : Charsets) {
        if (text.compare(charset.Name, Qt::CaseInsensitive) == 0) {
            return charset.Id;
        }
    }
    return 0;
}

sword OCINlsCharSetIdToName(void *envhp, OraText *buf, size_t buflen, ub2 id)
{
    if (!As<TEnv>(envhp, OCI_HTYPE_ENV) || !buf) {
        return OCI_INVALID_HANDLE;
    }
    for (const TCharset &charset : Charsets) {
        if (charset.Id == id) {
            const size_t length = std::strlen(charset.Name);
            if (buflen < length + 1) {
                return OCI_ERROR;
            }
            std::memcpy(buf, charset.Name, length + 1);
            return OCI_SUCCESS;
        }
    }
    return OCI_ERROR;
}

sword OCINlsNumericInfoGet(void *envhp, OCIError *errhp, sb4 *val, ub2 item)
{
    TEnv *env = As<TEnv>(envhp, OCI_HTYPE_ENV);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!env || !err || !val) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    switch (item) {
    case OCI_NLS_CHARSET_MAXBYTESZ: *val = env->Utf16() ? 4 : 4; return OCI_SUCCESS;
    case OCI_NLS_CHARSET_FIXEDWIDTH: *val = 0; return OCI_SUCCESS;
    default: return Fail(err, 24323, QStringLiteral("value not allowed"));
    }
}

} // extern "C"
