#pragma once

// Definitions of the dynamic views (columns with Oracle's names and types) and the functions
// that produce their rows from a snapshot of the engine's live state.

#include "engine/storage/Catalog.h"
#include "engine/session/DynamicState.h"

#include <QHash>
#include <QVariant>

#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3_context;
struct sqlite3;

namespace engine
{

class TDatabaseImpl;
class TSessionImpl;
class TDynRows;

// A DATE given as epoch milliseconds (DynTime): NULL for 0. Separator '/' makes it the
// 'YYYY-MM-DD/HH24:MI:SS' text of the shared pool's load times.
struct TDynTimeMs {
    long long Ms = 0;
    char Separator = ' ';
};

// One value of a row, held as the virtual table hands it to SQLite: NULL, an integer, a double,
// UTF-8 text or RAW bytes. A value is converted once, when the producer sets it: an empty text
// is NULL (as in Oracle), a DATE becomes its 'YYYY-MM-DD HH24:MI:SS' text, and the UTF-8 form of
// a constant text (QStringLiteral) is made once per thread.
class TDynValue
{
public:
    TDynValue() = default;
    template <typename T> TDynValue(const T &value) // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_integral_v<T>) {
            FValue = static_cast<long long>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            FValue = static_cast<double>(value);
        } else if constexpr (std::is_same_v<T, QString>) {
            SetText(value);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            FValue = value;
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            SetTime(value);
        } else if constexpr (std::is_same_v<T, QVariant>) {
            SetVariant(value);
        } else {
            SetVariant(QVariant(value));
        }
    }
    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    // The value as the views' SQL sees it (integers as qlonglong, text as QString).
    QVariant ToVariant() const;
    // Hands the value to SQLite as a column's result.
    void Result(sqlite3_context *ctx) const;
    // Sets UTF-8 text made already ('' stays '', unlike an empty QString).
    static TDynValue Utf8(const QByteArray &text);

private:
    struct TText {
        QByteArray Utf8;
    };
    void SetText(const QString &text);
    void SetTime(const QDateTime &time);
    void SetVariant(const QVariant &value);

    std::variant<std::monostate, long long, double, TText, QByteArray> FValue;
};

using TDynRow = std::vector<TDynValue>;

// The 'YYYY-MM-DD HH24:MI:SS' text of a date (Separator between date and time), as
// QDateTime::toString writes it, without QLocale.
QByteArray DynTimeText(const QDateTime &time, char separator = ' ');
// The 'YYYY-MM-DD/HH24:MI:SS' text of a statement's load time (V$SQLAREA); NULL for none.
TDynTimeMs DynLoadTime(const TDynSqlEntry &entry);
// The masked text of a shared-pool statement, its first limit characters (SQL_TEXT), from the
// UTF-8 made when the pool took it.
TDynValue DynSqlText(const TDynSqlEntry &entry,
                     qsizetype limit = std::numeric_limits<qsizetype>::max());

// A copy of one session's figures, taken under its lock.
struct TDynSnap {
    int Sid = 0;
    long long UserId = 0;
    QString User;
    bool Self = false; // the querying session
    QString Module, Action, ClientInfo, ClientIdentifier;
    int Serial = 1;
    QDateTime LogonTime;
    QString OsUser, Machine, Schema, Program;
    QString JobSource; // a job session: the kind of job and its key
    long long JobId = 0;
    bool Active = false;
    bool Killed = false;
    long long LastCallMs = 0;
    int CommandCode = 0;
    QString SqlId, PrevSqlId;
    quint32 SqlHash = 0, PrevSqlHash = 0;
    long long SqlExecStartMs = 0, PrevExecStartMs = 0;
    bool TxOpen = false;
    long long TxSequence = 0;
    QDateTime TxStart;
    QString TxName;
    std::vector<long long> TxObjects;
    bool Waiting = false;
    QDateTime WaitStart;
    std::map<QString, TDynEventCounter> Events; // empty unless asked for
    long long EventWaits = 0;                   // the waits of all events
    std::array<long long, dsStatisticCount> Stats{};
    long long DbTimeMicro = 0, CpuMicro = 0; // the time model's figures
    long long ParseMicro = 0, HardParseMicro = 0, SqlExecMicro = 0, PlsqlMicro = 0;
    std::map<long long, TDynCursor> Cursors; // empty unless asked for
    struct TPastWait {
        QString Event;
        long long P1 = 0, P2 = 0, P3 = 0, Micro = 0, SinceLastMicro = 0;
    };
    std::vector<TPastWait> PastWaits; // the last waits, newest first; empty unless asked for
    bool SqlTrace = false;                   // the session writes a SQL trace file
};

// What a row producer may read: the querying session (its own thread) and the database.
class TDynContext
{
public:
    explicit TDynContext(TSessionImpl &self);
    TSessionImpl &Self;
    TDatabaseImpl &Db;
    // All sessions of the database, ordered by SID; with their events and open cursors unless
    // withLists is false (copying them is most of the work for a view that does not show them).
    std::vector<TDynSnap> Sessions(bool withLists = true) const;
    // The session holding the write lock (0 when none) among the snapshots.
    static const TDynSnap *Holder(const std::vector<TDynSnap> &sessions);
};

using TDynProducer = void (*)(const TDynContext &context, TDynRows &rows);

// The rows of a view made a batch at a time while SQLite reads them, for a view too large to
// copy whole when the query starts (V$LOGMNR_CONTENTS).
class TDynStream
{
public:
    virtual ~TDynStream() = default;
    // Adds the next rows (a batch); false when there are none left.
    virtual bool Fill(TDynRows &rows) = 0;
};
using TDynStreamMaker = std::unique_ptr<TDynStream> (*)(const TDynContext &context);

// One view: Name is the part after V$ ("SESSION"); Spec lists "NAME TYPE" pairs separated by
// commas, TYPE being N (NUMBER), Vn (VARCHAR2(n)), Wn (NVARCHAR2(n)), D (DATE), Rn (RAW(n)), C (CLOB),
// Zn (TIMESTAMP(n) WITH TIME ZONE, 3 without n), Tn (TIMESTAMP(n), 9 without n; its value the stored text form),
// B (BLOB) or X (XMLTYPE), the last two for views without rows.
// A view whose first column is INST_ID (V$ENQUEUE_STAT) has the same columns in its GV$ form.
class TDynViewDef
{
public:
    TDynViewDef(const char *name, const char *spec, TDynProducer produce, bool global = true,
                const char *publicView = nullptr);
    TDynViewDef(const char *name, const char *spec, TDynStreamMaker stream);
    const char *Name;
    TDynProducer Produce;
    TDynStreamMaker Stream = nullptr; // set instead of Produce for a view read a batch at a time
    bool Global; // also GV$name
    // Set for a dictionary view every user may read (NLS_SESSION_PARAMETERS): SYS.<PublicView>
    // with a PUBLIC synonym and SELECT granted to PUBLIC instead of V_$name.
    const char *PublicView = nullptr;
    // The columns are read from the spec when first asked for (a connection registers every
    // view by its name; most processes read few of them).
    const std::vector<TCatColumn> &Columns() const { return Parsed().Columns; }
    int IndexOf(const QString &column) const { return Parsed().Index.value(column, -1); }

private:
    struct TParsed {
        std::once_flag Once;
        std::vector<TCatColumn> Columns;
        QHash<QString, int> Index;
    };
    const TParsed &Parsed() const;
    const char *FSpec;
    std::shared_ptr<TParsed> FParsed = std::make_shared<TParsed>(); // shared by the copies
};

const std::vector<TDynViewDef> &DynViewDefs();
// The views of DynMoreViews.cpp and DynTuningViews.cpp, appended to DynViewDefs().
std::vector<TDynViewDef> DynMoreViewDefs();
std::vector<TDynViewDef> DynTuningViewDefs();
// The views of DynDbaViews.cpp (V$FIXED_TABLE, the time model, ...), appended to DynViewDefs().
std::vector<TDynViewDef> DynDbaViewDefs();
// The views of DynScriptViews.cpp (the library cache, backups, undo segments, SGA components),
// appended to DynViewDefs().
std::vector<TDynViewDef> DynScriptViewDefs();
// The Advanced Queuing views of DynQueueViews.cpp, appended to DynViewDefs().
std::vector<TDynViewDef> DynQueueViewDefs();
// The rows of V$SQL_PLAN (DynMoreViews.cpp).
void DynSqlPlanRows(const TDynContext &c, TDynRows &rows);
// The plain SQL dictionary views of DynMoreViews.cpp (ROLE_SYS_PRIVS, DICTIONARY, ...).
void BuildMoreDictionaryViews(TCatalog &cat);
// ROLE_ROLE_PRIVS, one of them, which a file made before it lacks.
void BuildRoleRolePrivsView(TCatalog &cat);

// Rows being produced: columns are set by name, the others stay NULL.
class TDynRows
{
public:
    explicit TDynRows(const TDynViewDef &def) : FDef(def) {}
    class TRef
    {
    public:
        TRef(TDynRows &rows, size_t index) : FRows(rows), FIndex(index) {}
        // Throws std::logic_error for a column the view does not have.
        TRef &operator()(const char *column, TDynValue value);
        TRef &operator()(const char *column, TDynTimeMs time);
        // Text, taken apart from TDynValue so that a constant's UTF-8 is made once per query.
        template <typename T, std::enable_if_t<std::is_same_v<T, QString>, int> = 0>
        TRef &operator()(const char *column, const T &text)
        {
            return SetText(column, text);
        }

    private:
        TRef &SetText(const char *column, const QString &text);
        TDynRows &FRows;
        size_t FIndex;
    };
    TRef Add();
    std::vector<TDynRow> Take() { return std::move(FRows); }

private:
    // The index of a column named by a producer's literal. Producers name the columns of every
    // row in nearly the same order, so the n-th name of a row is first compared, by its address,
    // with the n-th name of the rows before; a different name is looked up once per address.
    struct TSlot {
        const char *Column = nullptr;
        int Index = -1;
        // The constant text (QStringLiteral) set here last: where it lies, a copy, its value.
        const QChar *ConstantAt = nullptr;
        QString Constant;
        TDynValue ConstantValue;
    };
    // The slot of the next name of the current row, its Column and Index set.
    TSlot &Slot(const char *column);

    const TDynViewDef &FDef;
    std::vector<TDynRow> FRows;
    size_t FCall = 0; // names set so far in the current row
    std::vector<TSlot> FOrder;
    std::unordered_map<const char *, int> FByAddress;
    // The local text of each epoch second met by DynTime values of these rows.
    std::unordered_map<long long, TDynValue> FTimes;
};

// The database's current SCN as V$DATABASE shows it (DDL records it with a restore point).
long long DynDatabaseScn(TDatabaseImpl &db, sqlite3 *conn);

// Values in the shapes the views use.
QByteArray DynRaw(quint64 value);    // RAW(8)
TDynTimeMs DynTime(long long epochMs); // DATE; NULL for 0
QString DynHex(quint64 value);       // 16 hex digits (TADDR, LOCKWAIT)
quint64 DynSessionAddress(int sid);
quint64 DynProcessAddress(int sid);
quint64 DynSqlAddress(quint32 hash);
// The wait class of an event: class name, class number, class id.
struct TDynWaitClass {
    const char *Name;
    int Number;
    long long Id;
};
TDynWaitClass DynWaitClassOf(const QString &event);
// The names of an event's parameters (V$EVENT_NAME's PARAMETER1..3; "" where it has none), or
// nullptr for an event the engine does not know.
const char *const *DynEventParameters(const QString &event);
long long DynEventId(const QString &event);

// Producers of the session views (DynSessionViews.cpp).
void DynSessionRows(const TDynContext &c, TDynRows &rows);
void DynProcessRows(const TDynContext &c, TDynRows &rows);
void DynSessIoRows(const TDynContext &c, TDynRows &rows);
void DynLockRows(const TDynContext &c, TDynRows &rows);
void DynAccessRows(const TDynContext &c, TDynRows &rows);
void DynSessionEventRows(const TDynContext &c, TDynRows &rows);
void DynSystemEventRows(const TDynContext &c, TDynRows &rows);
void DynOpenCursorRows(const TDynContext &c, TDynRows &rows);
void DynSqlTextRows(const TDynContext &c, TDynRows &rows);
void DynSqlTextNewlinesRows(const TDynContext &c, TDynRows &rows);
void DynSqlAreaRows(const TDynContext &c, TDynRows &rows);
void DynLongOpsRows(const TDynContext &c, TDynRows &rows);
void DynSesStatRows(const TDynContext &c, TDynRows &rows);
void DynMyStatRows(const TDynContext &c, TDynRows &rows);
void DynStatNameRows(const TDynContext &c, TDynRows &rows);
void DynConnectInfoRows(const TDynContext &c, TDynRows &rows);

// Producers of the instance views (DynInstanceViews.cpp).
void DynDatabaseRows(const TDynContext &c, TDynRows &rows);
void DynInstanceRows(const TDynContext &c, TDynRows &rows);
void DynVersionRows(const TDynContext &c, TDynRows &rows);
void DynOptionRows(const TDynContext &c, TDynRows &rows);
void DynLicenseRows(const TDynContext &c, TDynRows &rows);
void DynCompatibilityRows(const TDynContext &c, TDynRows &rows);
void DynParameterRows(const TDynContext &c, TDynRows &rows);
void DynSpParameterRows(const TDynContext &c, TDynRows &rows);
void DynParameterValidValueRows(const TDynContext &c, TDynRows &rows);
void DynNlsParameterRows(const TDynContext &c, TDynRows &rows);
void DynResourceLimitRows(const TDynContext &c, TDynRows &rows);
void DynSgaInfoRows(const TDynContext &c, TDynRows &rows);
// The bytes of one part of the SGA as V$SGAINFO names it ("Shared Pool Size").
long long DynSgaPartBytes(const TDynContext &c, const char *name);
// The value V$PARAMETER shows for a parameter; empty for one the engine does not have.
QString DynParameterValue(const TDynContext &c, const QString &name);
void DynSgaRows(const TDynContext &c, TDynRows &rows);
void DynSgaStatRows(const TDynContext &c, TDynRows &rows);
void DynPgaStatRows(const TDynContext &c, TDynRows &rows);
void DynDbCacheAdviceRows(const TDynContext &c, TDynRows &rows);
void DynSharedPoolAdviceRows(const TDynContext &c, TDynRows &rows);
void DynSgaTargetAdviceRows(const TDynContext &c, TDynRows &rows);
void DynPgaTargetAdviceRows(const TDynContext &c, TDynRows &rows);
void DynMemoryTargetAdviceRows(const TDynContext &c, TDynRows &rows);
void DynLogRows(const TDynContext &c, TDynRows &rows);
void DynLogFileRows(const TDynContext &c, TDynRows &rows);
void DynArchiveDestRows(const TDynContext &c, TDynRows &rows);
void DynArchivedLogRows(const TDynContext &c, TDynRows &rows);
void DynNoRows(const TDynContext &c, TDynRows &rows);
// V$DIAG_INFO: the diagnostic folder and the querying session's trace file (DynDiagViews.cpp).
void DynDiagInfoRows(const TDynContext &c, TDynRows &rows);
void DynDiagAlertRows(const TDynContext &c, TDynRows &rows);
// V$LOGMNR_LOGS and V$LOGMNR_CONTENTS: the session's mining session (DynLogMinerViews.cpp).
void DynLogmnrLogsRows(const TDynContext &c, TDynRows &rows);
std::unique_ptr<TDynStream> DynLogmnrContents(const TDynContext &c);

} // namespace engine
