// SQL trace files in Oracle's layout and the diagnostic folder (SqlTrace.h).

#include "engine/session/SqlTrace.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/SqlText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

namespace engine
{

struct TSqlTraceFile {
    std::FILE *F = nullptr;
    bool Open = true;             // false once trace is off: cursors write no more
    long long LastCallEnd = 0;    // tim of the end of the last call from the client
    quint64 LastCursor = 0;       // the cursor of that call
    ~TSqlTraceFile()
    {
        if (F) {
            std::fclose(F);
        }
    }
    void Line(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), F);
        std::fputc('\n', F);
    }
};

namespace
{

// Oracle's "tim": microseconds of a steady clock.
long long StNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread in microseconds.
long long StCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

// The connection's page cache counters: hits and misses so far.
void StPages(sqlite3 *db, long long &hits, long long &misses)
{
    int current = 0, highwater = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &current, &highwater, 0);
    hits = current;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highwater, 0);
    misses = current;
}

// "2026-01-31T12:34:56.123456+01:00"
QString StStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
           + QStringLiteral("000%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                 .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

std::atomic<quint64> &StCursorNumbers()
{
    static std::atomic<quint64> next{0};
    return next;
}

// The open trace file of the session, null while it does not trace.
TSqlTraceFile *StFile(TSessionImpl &s)
{
    TSqlTraceFile *f = s.Trace.File().get();
    return f && f->Open ? f : nullptr;
}

// The client's idle time before a call from the client, and the end of such a call.
void StClientWaitBefore(TSqlTraceFile &f, long long now)
{
    if (f.LastCallEnd > 0) {
        f.Line(QStringLiteral("WAIT #%1: nam='SQL*Net message from client' ela= %2 driver id=1650815232 "
                              "#bytes=1 p3=0 obj#=-1 tim=%3")
                   .arg(f.LastCursor)
                   .arg(std::max(0LL, now - f.LastCallEnd))
                   .arg(now));
    }
}

void StClientCallEnded(TSqlTraceFile &f, quint64 cursor)
{
    const long long now = StNow();
    f.Line(QStringLiteral("WAIT #%1: nam='SQL*Net message to client' ela= 1 driver id=1650815232 "
                          "#bytes=1 p3=0 obj#=-1 tim=%2")
               .arg(cursor)
               .arg(now));
    f.LastCallEnd = now;
    f.LastCursor = cursor;
    std::fflush(f.F);
}

QString StCallLine(const char *kind, quint64 cursor, long long cpu, long long elapsed,
                   long long misses, long long reads, int mis, long long rows, int depth, long long tim)
{
    return QStringLiteral("%1 #%2:c=%3,e=%4,p=%5,cr=%6,cu=0,mis=%7,r=%8,dep=%9,og=1,plh=0,tim=%10")
        .arg(QLatin1String(kind))
        .arg(cursor)
        .arg(std::max(0LL, cpu))
        .arg(std::max(0LL, elapsed))
        .arg(std::max(0LL, misses))
        .arg(std::max(0LL, reads))
        .arg(mis)
        .arg(rows)
        .arg(depth)
        .arg(tim);
}

} // namespace

// ------------------------------------------------------------------ the diagnostic folder

QString DiagDestination(const TDatabaseImpl &db)
{
    if (db.Memory && !db.TempDir.isEmpty()) {
        return db.TempDir;
    }
    return QFileInfo(db.FilePath).absoluteFilePath() + QStringLiteral(".diag");
}

QString DiagHome(const TDatabaseImpl &db)
{
    return DiagDestination(db) + QStringLiteral("/diag/rdbms/brenvo/brenvo");
}

QString DiagTraceFolder(const TDatabaseImpl &db)
{
    const QString home = DiagHome(db);
    const QString trace = home + QStringLiteral("/trace");
    if (!QFileInfo::exists(trace)) {
        QDir dir;
        for (const char *sub : {"trace", "alert", "incident", "cdump", "hm"}) {
            dir.mkpath(home + QLatin1Char('/') + QLatin1String(sub));
        }
    }
    return trace;
}

QString DiagTraceFile(const TDatabaseImpl &db, int sid)
{
    return DiagHome(db) + QStringLiteral("/trace/brenvo_ora_%1_%2.trc")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(sid);
}

// ------------------------------------------------------------------ the session's switch

TSqlTraceState::TSqlTraceState() = default;
TSqlTraceState::~TSqlTraceState() = default;

bool TSqlTraceState::Enabled() const
{
    const int request = FRequest.load(std::memory_order_relaxed);
    return request == 0 ? FOn.load(std::memory_order_relaxed) : request == 1;
}

void TSqlTraceState::Apply(TSessionImpl &s)
{
    const bool on = FRequest.exchange(0, std::memory_order_relaxed) == 1;
    if (!on) {
        if (FFile) {
            std::fflush(FFile->F);
            FFile->Open = false;
            FFile.reset();
        }
        FTracing = false;
        FOn = false;
        return;
    }
    if (FFile || !s.Db) {
        return;
    }
    DiagTraceFolder(*s.Db);
    const QString path = DiagTraceFile(*s.Db, s.Sid);
    const bool fresh = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!f) {
        // a folder that cannot be written: the session goes on untraced
        FOn = false;
        return;
    }
    // the statements' texts and literals are for the file's owner only
    fchmod(fileno(f), S_IRUSR | S_IWUSR);
    FFile = std::make_shared<TSqlTraceFile>();
    FFile->F = f;
    FTracing = true;
    FOn = true;
    TSqlTraceFile &t = *FFile;
    const QString host = QSysInfo::machineHostName();
    if (fresh) {
        const TEngineSettings &settings = s.Db->Settings;
        t.Line(QStringLiteral("Trace file %1").arg(path));
        t.Line(settings.Banner());
        t.Line(QStringLiteral("Version %1").arg(settings.ServerVersion));
        t.Line(QStringLiteral("ORACLE_HOME:    /brenvo"));
        t.Line(QStringLiteral("System name:\t%1").arg(QSysInfo::kernelType() == QLatin1String("linux")
                                                            ? QStringLiteral("Linux")
                                                            : QSysInfo::kernelType()));
        t.Line(QStringLiteral("Node name:\t%1").arg(host));
        t.Line(QStringLiteral("Release:\t%1").arg(QSysInfo::kernelVersion()));
        t.Line(QStringLiteral("Machine:\t%1").arg(QSysInfo::currentCpuArchitecture()));
        t.Line(QStringLiteral("Instance name: brenvo"));
        t.Line(QStringLiteral("Redo thread mounted by this instance: 1"));
        t.Line(QStringLiteral("Oracle process number: %1").arg(s.Sid));
        t.Line(QStringLiteral("Unix process pid: %1, image: oracle@%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(host));
        t.Line(QString());
    }
    int serial = 1;
    {
        std::lock_guard lock(s.Dyn->Mutex);
        serial = s.Dyn->Serial;
    }
    const QString stamp = StStamp();
    t.Line(QString());
    t.Line(QStringLiteral("*** %1").arg(stamp));
    t.Line(QStringLiteral("*** SESSION ID:(%1.%2) %3").arg(s.Sid).arg(serial).arg(stamp));
    t.Line(QStringLiteral("*** CLIENT ID:(%1) %2").arg(s.ClientIdentifier, stamp));
    t.Line(QStringLiteral("*** SERVICE NAME:(SYS$USERS) %1").arg(stamp));
    t.Line(QStringLiteral("*** MODULE NAME:(%1) %2").arg(s.Module, stamp));
    t.Line(QStringLiteral("*** ACTION NAME:(%1) %2").arg(s.Action, stamp));
    t.Line(QString());
    std::fflush(f);
}

// ------------------------------------------------------------------ a cursor's lines

TSqlTraceCursor::~TSqlTraceCursor()
{
    if (FFile && FFile->Open) {
        FFile->Line(QStringLiteral("CLOSE #%1:c=0,e=1,dep=%2,type=0,tim=%3").arg(FNumber).arg(FDepth).arg(StNow()));
        std::fflush(FFile->F);
    }
}

void TSqlTraceCursor::Dump(TSessionImpl &s, const QString &sql, int commandCode)
{
    TSqlTraceFile *f = StFile(s);
    if (!f || FFile.get() == f) {
        return;
    }
    FFile = s.Trace.File();
    FNumber = 140000000000000ULL + 8 * ++StCursorNumbers();
    FFetchFirst = true;
    const QString masked = MaskPasswords(sql);
    const TSqlIdentity id = SqlIdentityOf(masked);
    f->Line(QStringLiteral("====================="));
    f->Line(QStringLiteral("PARSING IN CURSOR #%1 len=%2 dep=%3 uid=%4 oct=%5 lid=%4 tim=%6 hv=%7 ad='%8' sqlid='%9'")
                .arg(FNumber)
                .arg(masked.toUtf8().size())
                .arg(s.Trace.Depth() > 0 ? s.Trace.Depth() - 1 : 0)
                .arg(s.UserId)
                .arg(commandCode)
                .arg(StNow())
                .arg(id.HashValue)
                .arg(0x0000000070000000ULL + (quint64(id.HashValue) << 4), 0, 16)
                .arg(id.SqlId));
    f->Line(masked);
    f->Line(QStringLiteral("END OF STMT"));
}

void TSqlTraceCursor::ExecuteStarted(TSessionImpl &s, const QString &sql, const int &commandCode)
{
    s.Trace.CallStarted(s);
    TSqlTraceFile *f = StFile(s);
    if (!f) {
        return;
    }
    FCallStart = StNow();
    if (s.Trace.Depth() == 1) {
        StClientWaitBefore(*f, FCallStart);
    }
    Dump(s, sql, commandCode);
    FDepth = s.Trace.Depth() - 1;
    FCpuStart = StCpu();
    StPages(s.Conn, FHits, FMisses);
}

void TSqlTraceCursor::ExecuteEnded(TSessionImpl &s, long long rows, int error)
{
    TSqlTraceFile *f = StFile(s);
    if (f && FFile.get() == f) {
        long long hits = 0, misses = 0;
        StPages(s.Conn, hits, misses);
        const long long now = StNow();
        f->Line(StCallLine("EXEC", FNumber, StCpu() - FCpuStart, now - FCallStart, misses - FMisses,
                           hits + misses - FHits - FMisses, 0, rows, FDepth, now));
        if (error != 0) {
            f->Line(QStringLiteral("ERROR #%1:err=%2 tim=%3").arg(FNumber).arg(error).arg(now));
        }
        FFetchRows = FFetchMicro = FFetchCpu = FFetchReads = FFetchMisses = 0;
        if (FDepth == 0) {
            StClientCallEnded(*f, FNumber);
        }
    }
    s.Trace.CallEnded();
}

void TSqlTraceCursor::TracedFetchStarted(TSessionImpl &s)
{
    TSqlTraceFile *f = StFile(s);
    if (!f || FFile.get() != f) {
        return;
    }
    FCallStart = StNow();
    if (FDepth == 0 && FFetchRows == 0) {
        StClientWaitBefore(*f, FCallStart);
    }
    FCpuStart = StCpu();
    StPages(s.Conn, FHits, FMisses);
}

void TSqlTraceCursor::WriteFetch(TSessionImpl &)
{
    const long long now = StNow();
    FFile->Line(StCallLine("FETCH", FNumber, FFetchCpu, FFetchMicro, FFetchMisses, FFetchReads, 0,
                           FFetchRows, FDepth, now));
    if (FDepth == 0) {
        StClientCallEnded(*FFile, FNumber);
    }
    FFetchRows = FFetchMicro = FFetchCpu = FFetchReads = FFetchMisses = 0;
    FFetchFirst = false;
}

void TSqlTraceCursor::TracedFetchEnded(TSessionImpl &s, bool row)
{
    TSqlTraceFile *f = StFile(s);
    if (f && FFile.get() == f) {
        long long hits = 0, misses = 0;
        StPages(s.Conn, hits, misses);
        FFetchMicro += StNow() - FCallStart;
        FFetchCpu += StCpu() - FCpuStart;
        FFetchMisses += misses - FMisses;
        FFetchReads += hits + misses - FHits - FMisses;
        FFetchRows += row ? 1 : 0;
        // one FETCH line for the first row (as a client's first fetch), then one per 100 rows
        // and one at the end of the rows
        if (!row || FFetchFirst || FFetchRows >= 100) {
            WriteFetch(s);
        }
    }
}

void TSqlTraceCursor::Closed(TSessionImpl &s)
{
    TSqlTraceFile *f = StFile(s);
    if (f && FFile.get() == f && FFetchRows > 0) {
        WriteFetch(s);
    }
}

// ------------------------------------------------------------------ parse and transactions

TSqlTraceParse::TSqlTraceParse(TSessionImpl &session, const QString &sql)
    : FSession(session), FSql(sql), FExceptions(std::uncaught_exceptions())
{
    session.Trace.CallStarted(session);
    FTracing = StFile(session) != nullptr;
    if (FTracing) {
        FStart = StNow();
        FCpu = StCpu();
    }
}

TSqlTraceParse::~TSqlTraceParse()
{
    if (FTracing && FCursor && std::uncaught_exceptions() == FExceptions) {
        if (TSqlTraceFile *f = StFile(FSession)) {
            const long long start = FStart;
            if (FSession.Trace.Depth() == 1) {
                StClientWaitBefore(*f, start);
            }
            FCursor->Dump(FSession, FSql, FCommand ? *FCommand : 0);
            FCursor->FDepth = FSession.Trace.Depth() - 1;
            const long long now = StNow();
            f->Line(StCallLine("PARSE", FCursor->FNumber, StCpu() - FCpu, now - start, 0, 0, 1, 0,
                               FCursor->FDepth, now));
            if (FCursor->FDepth == 0) {
                StClientCallEnded(*f, FCursor->FNumber);
            }
        }
    }
    FSession.Trace.CallEnded();
}

void SqlTraceParseError(TSessionImpl &s, const QString &sql, int error)
{
    TSqlTraceFile *f = StFile(s);
    if (!f) {
        return;
    }
    const QString masked = MaskPasswords(sql);
    const quint64 number = 140000000000000ULL + 8 * ++StCursorNumbers();
    f->Line(QStringLiteral("====================="));
    f->Line(QStringLiteral("PARSE ERROR #%1:len=%2 dep=%3 uid=%4 oct=0 lid=%4 tim=%5 err=%6")
                .arg(number)
                .arg(masked.toUtf8().size())
                .arg(s.Trace.Depth())
                .arg(s.UserId)
                .arg(StNow())
                .arg(error));
    f->Line(masked);
    if (s.Trace.Depth() == 0) {
        StClientCallEnded(*f, number);
    }
}

void SqlTraceTransactionEnded(TSessionImpl &s, bool committed)
{
    if (TSqlTraceFile *f = StFile(s)) {
        f->Line(QStringLiteral("XCTEND rlbk=%1, rd_only=0, tim=%2").arg(committed ? 0 : 1).arg(StNow()));
    }
}

} // namespace engine
