#pragma once

// SQL trace of a session and the database's diagnostic folder its trace files go to.
//
// The diagnostic folder (diagnostic_dest) lies beside the database file, "<file>.diag"; a memory
// database has it in its temporary folder, removed with the database. Under it Oracle's layout:
// diag/rdbms/<db unique name>/<instance>/trace and its sibling folders. Every session is a thread
// of this process, so a session's trace file names the process id and the SID:
// <instance>_ora_<pid>_<sid>.trc.
//
// Trace is switched on and off by any session (DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION) or by the
// session itself (ALTER SESSION SET SQL_TRACE): the switch is an atomic request the traced session
// applies at the start of its next call from the client, on its own thread, which alone writes
// the file. While trace is off a statement's fetch hooks count the call's depth and test a flag.

#include <QString>

#include <atomic>
#include <memory>

namespace engine
{

class TDatabaseImpl;
class TSessionImpl;

// diagnostic_dest of the database.
QString DiagDestination(const TDatabaseImpl &db);
// The ADR home: <diagnostic_dest>/diag/rdbms/<db unique name>/<instance>.
QString DiagHome(const TDatabaseImpl &db);
// <ADR home>/trace, made (with the ADR home's other folders) when missing.
QString DiagTraceFolder(const TDatabaseImpl &db);
// The trace file of the session with this SID (whether written or not; nothing is made).
QString DiagTraceFile(const TDatabaseImpl &db, int sid);

struct TSqlTraceFile;

// The trace switch and the open trace file of one session.
class TSqlTraceState
{
public:
    TSqlTraceState();
    ~TSqlTraceState();
    TSqlTraceState(const TSqlTraceState &) = delete;
    TSqlTraceState &operator=(const TSqlTraceState &) = delete;

    // Any thread: trace on or off from the session's next call on.
    void Request(bool on) { FRequest.store(on ? 1 : 2, std::memory_order_relaxed); }
    // Any thread: whether the session traces (or will from its next call).
    bool Enabled() const;

    // The session's own thread: a call starts / ends (calls nest: the SQL of PL/SQL).
    void CallStarted(TSessionImpl &session)
    {
        if (FDepth == 0 && FRequest.load(std::memory_order_relaxed) != 0) {
            Apply(session);
        }
        ++FDepth;
    }
    void CallEnded() { --FDepth; }
    int Depth() const { return FDepth; }
    // The session's own thread: a trace file is open.
    bool Tracing() const { return FTracing; }
    // The open file, null while trace is off.
    const std::shared_ptr<TSqlTraceFile> &File() const { return FFile; }

private:
    void Apply(TSessionImpl &session);

    std::atomic<int> FRequest{0}; // 0 none, 1 on, 2 off
    std::atomic<bool> FOn{false};
    int FDepth = 0;
    bool FTracing = false; // FFile is set
    std::shared_ptr<TSqlTraceFile> FFile;
};

// The trace side of one statement (a cursor): the lines of its parse, executions, fetches and
// close. The statement calls the hooks whether trace is on or not.
class TSqlTraceCursor
{
public:
    TSqlTraceCursor() = default;
    ~TSqlTraceCursor();
    TSqlTraceCursor(const TSqlTraceCursor &) = delete;
    TSqlTraceCursor &operator=(const TSqlTraceCursor &) = delete;

    // An execute call starts / ends (error: the Oracle error number of a failed call, else 0).
    void ExecuteStarted(TSessionImpl &session, const QString &sql, const int &commandCode);
    void ExecuteEnded(TSessionImpl &session, long long rows, int error);
    // A fetch call of one row starts / ends (a template only to be inlined where the session's
    // type is complete: while trace is off they count the call's depth and test a flag).
    template <typename TSession> void FetchStarted(TSession &session)
    {
        session.Trace.CallStarted(session);
        if (session.Trace.Tracing()) {
            TracedFetchStarted(session);
        }
    }
    template <typename TSession> void FetchEnded(TSession &session, bool row)
    {
        if (session.Trace.Tracing()) {
            TracedFetchEnded(session, row);
        }
        session.Trace.CallEnded();
    }
    // The client closed the cursor before its end.
    void Closed(TSessionImpl &session);

private:
    friend class TSqlTraceParse;
    struct TCall;
    void Dump(TSessionImpl &session, const QString &sql, int commandCode);
    void TracedFetchStarted(TSessionImpl &session);
    void TracedFetchEnded(TSessionImpl &session, bool row);
    void WriteFetch(TSessionImpl &session);

    std::shared_ptr<TSqlTraceFile> FFile; // the file the cursor was written to
    quint64 FNumber = 0;
    int FDepth = 0;
    long long FCallStart = 0, FCpuStart = 0, FHits = 0, FMisses = 0; // of the running call
    // Fetches not yet written: one FETCH line per batch of rows.
    long long FFetchRows = 0, FFetchMicro = 0, FFetchCpu = 0, FFetchReads = 0, FFetchMisses = 0;
    bool FFetchFirst = true;
};

// The parse call of a statement: made on the stack of the prepare, it writes PARSING IN CURSOR
// and the PARSE line when the prepare returns and the session traces.
class TSqlTraceParse
{
public:
    TSqlTraceParse(TSessionImpl &session, const QString &sql);
    ~TSqlTraceParse();
    TSqlTraceParse(const TSqlTraceParse &) = delete;
    TSqlTraceParse &operator=(const TSqlTraceParse &) = delete;
    // The statement the prepare makes and its command code (read when the prepare returns).
    void Into(TSqlTraceCursor &cursor, const int &commandCode)
    {
        FCursor = &cursor;
        FCommand = &commandCode;
    }

private:
    TSessionImpl &FSession;
    const QString &FSql;
    TSqlTraceCursor *FCursor = nullptr;
    const int *FCommand = nullptr;
    int FExceptions = 0;
    long long FStart = 0, FCpu = 0;
    bool FTracing = false;
};

// A prepare that failed: PARSE ERROR with the text and the error number.
void SqlTraceParseError(TSessionImpl &session, const QString &sql, int error);
// The transaction ended: XCTEND.
void SqlTraceTransactionEnded(TSessionImpl &session, bool committed);

} // namespace engine
