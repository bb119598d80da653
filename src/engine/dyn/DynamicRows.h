#pragma once

// Definitions of the dynamic views (columns with Oracle's names and types) and the functions
// that produce their rows from a snapshot of the engine's live state.

#include "engine/storage/Catalog.h"
#include "engine/session/DynamicState.h"

#include <QHash>
#include <QVariant>

#include <array>
#include <vector>

namespace engine
{

class TDatabaseImpl;
class TSessionImpl;
class TDynRows;

using TDynRow = std::vector<QVariant>;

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
    std::vector<long long> TxObjects;
    bool Waiting = false;
    QDateTime WaitStart;
    std::map<QString, TDynEventCounter> Events;
    std::array<long long, dsStatisticCount> Stats{};
    std::map<long long, TDynCursor> Cursors;
    bool SqlTrace = false; // the session writes a SQL trace file
};

// What a row producer may read: the querying session (its own thread) and the database.
class TDynContext
{
public:
    explicit TDynContext(TSessionImpl &self);
    TSessionImpl &Self;
    TDatabaseImpl &Db;
    // All sessions of the database, ordered by SID.
    std::vector<TDynSnap> Sessions() const;
    // The session holding the write lock (0 when none) among the snapshots.
    static const TDynSnap *Holder(const std::vector<TDynSnap> &sessions);
};

using TDynProducer = void (*)(const TDynContext &context, TDynRows &rows);

// One view: Name is the part after V$ ("SESSION"); Spec lists "NAME TYPE" pairs separated by
// commas, TYPE being N (NUMBER), Vn (VARCHAR2(n)), D (DATE), Rn (RAW(n)), C (CLOB), Z
// (TIMESTAMP(3) WITH TIME ZONE) or T (TIMESTAMP(9), its value the stored text form).
class TDynViewDef
{
public:
    TDynViewDef(const char *name, const char *spec, TDynProducer produce, bool global = true,
                const char *publicView = nullptr);
    const char *Name;
    TDynProducer Produce;
    bool Global; // also GV$name
    // Set for a dictionary view every user may read (NLS_SESSION_PARAMETERS): SYS.<PublicView>
    // with a PUBLIC synonym and SELECT granted to PUBLIC instead of V_$name.
    const char *PublicView = nullptr;
    const std::vector<TCatColumn> &Columns() const { return FColumns; }
    int IndexOf(const QString &column) const { return FIndex.value(column, -1); }

private:
    std::vector<TCatColumn> FColumns;
    QHash<QString, int> FIndex;
};

const std::vector<TDynViewDef> &DynViewDefs();
// The views of DynMoreViews.cpp and DynTuningViews.cpp, appended to DynViewDefs().
std::vector<TDynViewDef> DynMoreViewDefs();
std::vector<TDynViewDef> DynTuningViewDefs();
// The rows of V$SQL_PLAN (DynMoreViews.cpp).
void DynSqlPlanRows(const TDynContext &c, TDynRows &rows);
// The plain SQL dictionary views of DynMoreViews.cpp (ROLE_SYS_PRIVS, DICTIONARY, ...).
void BuildMoreDictionaryViews(TCatalog &cat);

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
        TRef &operator()(const char *column, const QVariant &value);

    private:
        TDynRows &FRows;
        size_t FIndex;
    };
    TRef Add();
    std::vector<TDynRow> Take() { return std::move(FRows); }

private:
    const TDynViewDef &FDef;
    std::vector<TDynRow> FRows;
};

// The database's current SCN as V$DATABASE shows it (DDL records it with a restore point).
long long DynDatabaseScn(const TDatabaseImpl &db);

// Values in the shapes the views use.
QByteArray DynRaw(quint64 value);    // RAW(8)
QVariant DynTime(long long epochMs); // DATE; NULL for 0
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
void DynNlsParameterRows(const TDynContext &c, TDynRows &rows);
void DynResourceLimitRows(const TDynContext &c, TDynRows &rows);
void DynSgaInfoRows(const TDynContext &c, TDynRows &rows);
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
void DynNoRows(const TDynContext &c, TDynRows &rows);
// V$DIAG_INFO: the diagnostic folder and the querying session's trace file (DynDiagViews.cpp).
void DynDiagInfoRows(const TDynContext &c, TDynRows &rows);

} // namespace engine
