#pragma once

// The stand-in client's handles and descriptors, the registry that tells a live handle of the
// right type from anything else, and the helpers every call uses (text in the environment's
// character set, error records, engine calls that may be cancelled).

#include "ocidefs.h"

#include "engine/Engine.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace stub {

struct TEnv;

struct THandle {
    explicit THandle(ub4 type) : Type(type) {}
    virtual ~THandle() = default;
    ub4 Type;
    TEnv *Env = nullptr;
    THandle *Parent = nullptr;
    std::vector<THandle *> Children;
};

// Records a new handle as a child of parent (may be null) and as live.
void Register(THandle *handle, THandle *parent);
// Frees a handle and everything allocated under it.
void FreeTree(THandle *handle);
// The live handle at that address when its type is one of the types given; null otherwise
// (a freed handle, a handle of another type, any other pointer).
THandle *Live(const void *address, std::initializer_list<ub4> types);
template <typename T> T *As(const void *address, ub4 type)
{
    return static_cast<T *>(Live(address, {type}));
}

struct TErrorRecord {
    sb4 Code = 0;
    QString Text;  // "ORA-nnnnn: ..." as a client shows it
};

struct TErr : THandle {
    TErr() : THandle(OCI_HTYPE_ERROR) {}
    std::vector<TErrorRecord> Records;
};

struct TEnv : THandle {
    TEnv() : THandle(OCI_HTYPE_ENV) {}
    ub4 Mode = 0;
    ub2 Charset = OCI_CHARSET_AL32UTF8;
    ub2 NCharset = OCI_CHARSET_AL32UTF8;
    std::vector<TErrorRecord> Records;  // errors of calls that had only the environment
    std::vector<void *> Memory;          // OCIMemoryAlloc blocks
    // OCIString and OCIRaw values made by their assign calls: an OCI client frees them with the
    // environment.
    std::vector<std::shared_ptr<void>> Values;
    bool Utf16() const { return Charset == OCI_UTF16ID; }
};

// One logged-on engine session; shared by the session handle and the statements that use it,
// so that a statement freed late still finds its engine session.
struct TLive {
    std::shared_ptr<engine::TSession> Session;
    std::mutex Mutex;
    int Busy = 0;
};

struct TServer : THandle {
    TServer() : THandle(OCI_HTYPE_SERVER) {}
    bool Attached = false;
    QString Path;
    std::shared_ptr<engine::TDatabase> Database;
    std::vector<std::weak_ptr<TLive>> Sessions;
};

struct TSess : THandle {
    TSess() : THandle(OCI_HTYPE_SESSION) {}
    QString UserName;
    QString Password;
    std::shared_ptr<TLive> Live;
    QByteArray Module, Action, ClientIdentifier, ClientInfo, DriverName;
    QHash<QByteArray, void *> Context;
    bool Begun() const { return Live && Live->Session; }
};

struct TStmt;

struct TSvc : THandle {
    TSvc() : THandle(OCI_HTYPE_SVCCTX) {}
    TServer *Server = nullptr;  // validated at each use
    TSess *Session = nullptr;
    ub4 CacheSize = 20;
    ub4 CallTimeout = 0;
    std::vector<TStmt *> Cache;  // released statements, most recent last
    bool Implicit = false;       // made by OCISessionGet: its server and session go with it
};

struct TPool : THandle {
    TPool() : THandle(OCI_HTYPE_SPOOL) {}
    QByteArray Name;
    QString ConnectText, UserName, Password;
    ub4 Min = 0, Max = 1, Open = 0;
    bool Created = false;
};

struct TColumn {
    engine::TColumnInfo Info;
    ub2 Type = SQLT_CHR;  // the type a describe reports
    ub1 Form = 0;
    QByteArray Name;      // in the environment's character set
    QByteArray TypeName;
};

struct TBind : THandle {
    TBind() : THandle(OCI_HTYPE_BIND) {}
    QString Name;       // upper case, without the colon
    ub4 Position = 0;   // by position when not 0
    void *Value = nullptr;
    qint64 Size = 0;
    ub2 Dty = 0;
    sb2 *Ind = nullptr;
    ub2 *Len = nullptr;
    ub4 *Len4 = nullptr;
    ub2 *RCode = nullptr;
    ub4 MaxElements = 0;
    ub4 *Current = nullptr;
    ub1 Form = SQLCS_IMPLICIT;
};

struct TDefine : THandle {
    TDefine() : THandle(OCI_HTYPE_DEFINE) {}
    ub4 Position = 0;
    void *Value = nullptr;
    qint64 Size = 0;
    ub2 Dty = 0;
    sb2 *Ind = nullptr;
    ub2 *Len = nullptr;
    ub4 *Len4 = nullptr;
    ub2 *RCode = nullptr;
    ub1 Form = SQLCS_IMPLICIT;
};

struct TStmt : THandle {
    TStmt() : THandle(OCI_HTYPE_STMT) {}
    // Declared first: the engine statement goes before its session.
    std::shared_ptr<TLive> Live;
    std::shared_ptr<engine::TStatement> Engine;
    TSvc *Svc = nullptr;
    bool Prepared2 = false;  // from OCIStmtPrepare2: released, not freed
    bool Released = false;   // in the cache: no longer the caller's
    QString Sql;
    QByteArray SqlText;      // as given, for OCI_ATTR_STATEMENT
    QByteArray Key;
    TErrorRecord PrepareError;  // a statement the engine could not parse fails when executed
    ub2 StmtType = OCI_STMT_UNKNOWN;
    ub2 FnCode = 0;
    bool Executed = false;
    bool Query = false;
    bool Exhausted = false;
    ub4 RowsFetched = 0;
    quint64 RowCount = 0;
    int ErrorOffset = 0;
    ub4 PrefetchRows = 1, PrefetchMemory = 0;
    std::vector<TColumn> Columns;
    std::vector<TBind *> Binds;
    std::map<ub4, TDefine *> Defines;
    QStringList BindNames;
    std::vector<QByteArray> BindInfoNames;
};

struct TParam : THandle {
    TParam() : THandle(OCI_DTYPE_PARAM) {}
    TColumn Column;
};

struct TLob : THandle {
    explicit TLob(ub4 type) : THandle(type) {}
    bool Initialized = false;
    bool Character = false;
    bool National = false;
    bool Temporary = false;
    bool Persistent = false;  // read from a table: read-only here
    bool Open = false;
    QString Text;             // CLOB and NCLOB
    QByteArray Bytes;         // BLOB
    quint64 PollOffset = 0;   // the next piece of a streaming read (0: none running)
    quint64 PollEnd = 0;
};

struct TDateTime : THandle {
    explicit TDateTime(ub4 type) : THandle(type) {}
    bool Initialized = false;
    int Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Nanos = 0;
    int TzMinutes = 0;
};

struct TInterval : THandle {
    explicit TInterval(ub4 type) : THandle(type) {}
    bool Initialized = false;
    qint64 Months = 0;       // year to month
    bool Negative = false;   // day to second
    qint64 Days = 0;
    qint64 NanosOfDay = 0;
};

struct TRowid : THandle {
    TRowid() : THandle(OCI_DTYPE_ROWID) {}
    QByteArray Text;
};

// ------------------------------------------------------------------ helpers

QString InText(const TEnv *env, const void *data, qint64 bytes);
QByteArray OutText(const TEnv *env, const QString &text);
// Copies text into a caller's buffer of `size` bytes with its terminator (truncated to fit).
void CopyOut(const TEnv *env, const QString &text, void *buffer, qint64 size);

// Clears the error handle's records (a call starts without errors).
void Clear(TErr *err);
// Adds an error record and returns OCI_ERROR; text without "ORA-" gets "ORA-nnnnn: ".
sword Fail(TErr *err, sb4 code, const QString &text);
void Warn(TErr *err, sb4 code, const QString &text);
sword FailEngine(TErr *err, const engine::EEngineError &e);

// Runs engine work for a session, cancellable by OCIBreak meanwhile; engine errors become error
// records. Returns OCI_SUCCESS or OCI_ERROR.
template <typename F> sword RunEngine(TErr *err, TLive &live, F &&work)
{
    {
        std::lock_guard<std::mutex> lock(live.Mutex);
        ++live.Busy;
    }
    sword rc = OCI_SUCCESS;
    try {
        work();
    } catch (const engine::EEngineError &e) {
        rc = FailEngine(err, e);
    } catch (const std::exception &e) {
        rc = Fail(err, 600, QStringLiteral("internal error code, arguments: [stand-in], [%1]")
                                .arg(QString::fromUtf8(e.what())));
    }
    std::lock_guard<std::mutex> lock(live.Mutex);
    --live.Busy;
    return rc;
}

// The session a service context works on; null with ORA-03114 recorded when it has none.
TSess *SessionOf(TSvc *svc, TErr *err);

// Oracle NUMBER bytes (without the length byte) from decimal text, and back.
QByteArray EncodeNumber(const QString &decimal);
QByteArray EncodeNumber(qint64 value);
QString DecodeNumber(const ub1 *digits, int length);

// Stores a descriptor's fields from an engine value text and back.
bool DateTimeFromText(const QString &text, TDateTime &value);
QString DateTimeText(const TDateTime &value, bool withZone);

// Statements (StubStatements.cpp).
void ReleaseStatement(TStmt *stmt);

} // namespace stub
