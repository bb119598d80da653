/*
 * Lets one session debug the PL/SQL that another session runs, behind the built-in package
 * DBMS_DEBUG. The target calls INITIALIZE and DEBUG_ON, the debugger calls ATTACH_SESSION with the
 * id it was given, then SYNCHRONIZE, and then CONTINUE for each step. TPlsqlDebugRun puts a line
 * hook into a run; the hook decides at each line whether to stop, copies the stack and waits. Both
 * threads meet in one TDbgTarget, whose mutex and condition variable carry stop numbers, resume
 * flags and the last run information. A process-wide registry finds a target by its id.
 */
#include "engine/plsql/PlsqlDebug.h"

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/types/FormatModel.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {

// Values DBMS_DEBUG publishes.
enum : int {
    NamespaceCursor = 0,
    NamespacePkgspecOrToplevel = 1,
    NamespacePkgBody = 2,
    NamespaceTrigger = 3,
    NamespaceNone = 255,

    LibunitTypeCursor = 0,
    LibunitTypeProcedure = 7,
    LibunitTypeFunction = 8,
    LibunitTypePackage = 9,
    LibunitTypePackageBody = 11,
    LibunitTypeTrigger = 12,
    LibunitTypeUnknown = -1,

    // These flags are tested with a bitwise and, so a caller may add them up. BreakAnyCall holds
    // the two bits 4 and 8, so a test against it is met when either of them is set.
    BreakException = 2,
    BreakAnyCall = 12,
    BreakReturn = 16,
    BreakNextLine = 32,
    BreakAnyReturn = 512,
    BreakHandler = 2048,
    AbortExecution = 8192,

    // Bits of the INFO_REQUESTED argument: 12, for instance, asks for the breakpoint (4) and the
    // line information (8). DbgRuntimeValue tests each bit on its own.
    InfoGetStackDepth = 2,
    InfoGetBreakpoint = 4,
    InfoGetLineinfo = 8,
    InfoGetOerInfo = 32,

    ReasonNone = 0,
    ReasonInterpreterStarting = 2,
    ReasonBreakpoint = 3,
    ReasonEnter = 6,
    ReasonReturn = 7,
    ReasonFinish = 8,
    ReasonLine = 9,
    ReasonInterrupt = 10,
    ReasonException = 11,
    ReasonExit = 15,
    ReasonHandler = 16,
    ReasonTimeout = 17,
    ReasonInstantiate = 20,
    ReasonAbort = 21,
    ReasonKnlExit = 25,

    // Result codes that the package's functions return to their caller. A missing attachment, a
    // missing privilege or a bad id is raised as an exception instead.
    Success = 0,
    ErrorBogusFrame = 1,
    ErrorNoDebugInfo = 2,
    ErrorNoSuchObject = 3,
    ErrorUnknownType = 4,
    ErrorIllegalLine = 12,
    ErrorNoSuchBreakpt = 13,
    ErrorBadHandle = 16,
    ErrorUnimplemented = 17,
    ErrorIndexedTable = 18,
    ErrorIllegalIndex = 19,
    ErrorDeferred = 27,
    ErrorException = 28,
    ErrorCommunication = 29,
    ErrorTimeout = 31,
    ErrorNullvalue = 32,
    ErrorNullcollection = 40,

    // SET_TIMEOUT_BEHAVIOUR accepts whatever lies between the first and the last of these four, so
    // they have to stay contiguous and in this order.
    RetryOnTimeout = 0,
    ContinueOnTimeout = 1,
    NodebugOnTimeout = 2,
    AbortOnTimeout = 3,

    // In seconds, for the waits of both sides.
    DefaultTimeout = 3600,
};

// The C++ side of a PROGRAM_INFO record. The defaults stand for no program at all: namespace 255
// and unit type -1, which is also what NULL fields turn into.
struct TDbgProgram {
    int Namespace = NamespaceNone;
    QString Name, Owner, Dblink;
    int Line = 0;
    int LibunitType = LibunitTypeUnknown;
    QString EntrypointName;
};

// The C++ side of a RUNTIME_INFO record. DbgFillStop builds one for each stop, and the destructor
// of TPlsqlDebugRun builds one with Terminated set to 1 for the end of a run.
struct TDbgRunInfo {
    int Line = 0;
    int Terminated = 0;
    int Breakpoint = 0;
    int StackDepth = 0;
    int InterpreterDepth = 0;
    int Reason = ReasonNone;
    TDbgProgram Program;
    int Oer = 0;
};

// What the debugger knows of a unit the target runs.
struct TDbgUnit {
    int Namespace = NamespaceCursor;
    int LibunitType = LibunitTypeCursor;
    QString Owner, Name;
    bool DebugInfo = true;  // anonymous blocks are always debuggable
};

// One frame of the target's call stack; its pointers are valid while the target stands still.
struct TDbgFrame {
    const QString *Unit = nullptr;
    const TPlFrame *Frame = nullptr;
    QString Trigger;  // OWNER.NAME of a trigger body
    int LineShift = 0;
    int Line() const { return Frame ? Frame->Line + LineShift : 0; }
};

// Owner and Name must be spelled as stored in the catalogue, because DbgLineEvent compares them
// character by character with the running unit.
struct TDbgBreakpoint {
    int Namespace = 0;
    QString Owner, Name;
    int Line = 0;
};

} // namespace

// A debug run: the target session and the debug session attached to it meet here. The sessions
// hold it (TSessionImpl::DebugTarget, and the debugger's TDbgAttached).
struct TDbgTarget {
    std::mutex M;
    std::condition_variable Cv;
    QString Id;
    TDatabaseImpl *Db = nullptr;  // not owned
    QString User;                 // the target's session user
    // Atomic because DbgLineEvent reads it at each executed line without taking M.
    std::atomic<bool> DebugOn{false};
    std::atomic<bool> Gone{false};  // the target session ended
    // In seconds. This and the behaviour below are changed under M, since DbgWaitAtStop reads them
    // again on each turn of its loop.
    int TargetTimeout = DefaultTimeout;
    int TimeoutBehaviour = ContinueOnTimeout;

    // guarded by M
    bool Attached = false;
    bool Detached = false;      // a debugger attached and went: the target runs on alone
    TSessionImpl *Debugger = nullptr;  // not owned
    int RunDepth = 0;           // nested runs (a trigger inside a block) on the target
    bool Running = false;
    bool Stopped = false;
    // The three counters replace flags that could be missed or seen twice. With StopSeq 3 and
    // ReportedSeq 2, stop 3 is still to be told to the debugger; setting ResumeSeq to 3 lets the
    // target leave it, and the debugger then waits for a number above 3.
    quint64 StopSeq = 0;        // counts stops and ends of runs
    quint64 ReportedSeq = 0;    // the last one the debugger was told of
    quint64 ResumeSeq = 0;      // the stop the debugger let go
    int ResumeFlags = 0;
    TDbgRunInfo Info;           // of the last stop or end
    std::vector<TDbgFrame> StopStack;  // the stack at the stop, current frame last
    std::vector<TDbgUnit> StopUnits;   // the units of StopStack
    std::map<int, TDbgBreakpoint> Breakpoints;
    int NextBreakpoint = 1;
    // Repeats the size of Breakpoints, so that a line event can see without locking that there is
    // nothing to look up. Whoever changes the map must store the new size here while still holding
    // M.
    std::atomic<int> BreakpointCount{0};

    // target thread only
    std::vector<TDbgFrame> Stack;
    // Set when the outermost run begins and cleared by its first line event, which turns it into
    // the stop with reason ReasonInterpreterStarting.
    bool NeedStart = false;
    int StepMode = 0;  // 0 run to a breakpoint, 1 next line, 2 any line, 3 out of the frame
    // Number of frames on the stack at the last stop; the step modes compare the present number of
    // frames with it.
    int StepDepth = 0;
    std::map<QString, TDbgUnit> Units;
};

namespace {

using TDbgTargetPtr = std::shared_ptr<TDbgTarget>;

// Holds weak pointers, so being listed does not keep a target alive: the session, an attached
// debugger or a debugged run does that. An entry whose target has gone counts as free.
struct TDbgRegistry {
    std::mutex M;
    std::map<QString, std::weak_ptr<TDbgTarget>> Targets;
};

TDbgRegistry &DbgRegistry()
{
    static TDbgRegistry registry;
    return registry;
}

} // namespace

// The debug session's part (TSessionImpl::DebugAttached): the target it is attached to and its
// own wait limit.
struct TDbgAttached {
    std::shared_ptr<TDbgTarget> Target;
    // In seconds. Each attachment starts with the default again, because ATTACH_SESSION creates a
    // new object.
    int Timeout = DefaultTimeout;
};

namespace {

// Returns a copy of the shared pointer, so the target stays alive for the caller even if the
// session drops its own reference meanwhile.
TDbgTargetPtr DbgTargetOf(TSessionImpl &s) { return s.DebugTarget; }
std::shared_ptr<TDbgAttached> DbgAttachedOf(TSessionImpl &s)
{
    return s.DebugAttached;
}

// Gives the session behind a call, or raises ORA-01012 when the context has none, so callers need
// no null check of their own.
TSessionImpl &DbgSession(TPlsqlRunContext &ctx)
{
    if (!ctx.Host) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return *ctx.Host;
}

// Reads a number out of an argument. NULL gives the fallback; a fraction is cut towards zero, so
// 2.9 becomes 2; text that is not a whole number gives 0, not the fallback, because toLongLong
// returns 0 when it fails.
qint64 DbgInt(const TPlValue &v, qint64 otherwise = 0)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return otherwise;
    case TPlValue::vkInt: return v.I;
    case TPlValue::vkBool: return v.B ? 1 : 0;
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: return qint64(PlAsDouble(v));
    default: return v.S.trimmed().toLongLong();
    }
}

// NULL becomes an empty string, so callers test isEmpty() for an argument that was left out.
QString DbgText(const TPlValue &v) { return v.Kind == TPlValue::vkNull ? QString() : PlToText(v); }

// DBMS_DEBUG's exceptions are not numbered: a caller sees them as Oracle shows an unhandled
// exception of a package.
[[noreturn]] void DbgRaiseUnnumbered() { PlsqlRaise(6510, QStringLiteral("PL/SQL: unhandled user-defined exception")); }

// Raises ORA-01031 unless the session's user is SYS or holds the given system privilege.
void DbgNeedPrivilege(TSessionImpl &s, const QString &privilege)
{
    if (s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(privilege)) {
        PlsqlRaise(1031, QStringLiteral("insufficient privileges"));
    }
}

// ---- record types

TPlVarType DbgScalar(TPlTypeKind kind, int length = 0)
{
    TPlVarType t;
    t.Kind = kind;
    t.Length = length;
    return t;
}

// Built once, on first use, and shared by all records of this type. The order of the fields is a
// contract: DbgProgramValue and DbgProgramOf address them by position, from 0 for NAMESPACE to 6
// for ENTRYPOINTNAME.
const TPlTypeInfoPtr &DbgProgramType()
{
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->Name = QStringLiteral("PROGRAM_INFO");
        info->FieldNames = {QStringLiteral("NAMESPACE"), QStringLiteral("NAME"),        QStringLiteral("OWNER"),
                            QStringLiteral("DBLINK"),    QStringLiteral("LINE#"),       QStringLiteral("LIBUNITTYPE"),
                            QStringLiteral("ENTRYPOINTNAME")};
        info->FieldTypes = {DbgScalar(TPlTypeKind::tkInt),       DbgScalar(TPlTypeKind::tkString, 128),
                            DbgScalar(TPlTypeKind::tkString, 128), DbgScalar(TPlTypeKind::tkString, 128),
                            DbgScalar(TPlTypeKind::tkInt),       DbgScalar(TPlTypeKind::tkInt),
                            DbgScalar(TPlTypeKind::tkString, 512)};
        info->FieldDefaults.resize(info->FieldNames.size());
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

// As with the program type, positions matter: DbgRuntimeValue writes by index, with the nested
// PROGRAM record at 6 and OER at 7.
const TPlTypeInfoPtr &DbgRuntimeType()
{
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->Name = QStringLiteral("RUNTIME_INFO");
        info->FieldNames = {QStringLiteral("LINE#"),       QStringLiteral("TERMINATED"),       QStringLiteral("BREAKPOINT"),
                            QStringLiteral("STACKDEPTH"),  QStringLiteral("INTERPRETERDEPTH"), QStringLiteral("REASON"),
                            QStringLiteral("PROGRAM"),     QStringLiteral("OER")};
        TPlVarType program;
        program.Kind = TPlTypeKind::tkComposite;
        program.Composite = DbgProgramType();
        const TPlVarType i = DbgScalar(TPlTypeKind::tkInt);
        info->FieldTypes = {i, i, i, i, i, i, program, i};
        info->FieldDefaults.resize(info->FieldNames.size());
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

// The other direction from the overload above: wraps a C++ int as a PL/SQL value for a record
// field.
TPlValue DbgInt(int v) { return TPlValue::Int(v); }

TPlValue DbgProgramValue(const TDbgProgram &p)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = DbgProgramType();
    r->Values = {DbgInt(p.Namespace),     TPlValue::Str(p.Name), TPlValue::Str(p.Owner),
                 TPlValue::Str(p.Dblink), DbgInt(p.Line),        DbgInt(p.LibunitType),
                 TPlValue::Str(p.EntrypointName)};
    return TPlValue::Composite(std::move(r));
}

// Reads a PROGRAM_INFO argument back into the C++ form. Anything that is not a record with at
// least seven fields gives the defaults, whose namespace 255 SET_BREAKPOINT then answers with
// ErrorBadHandle.
TDbgProgram DbgProgramOf(const TPlValue &v)
{
    TDbgProgram p;
    const auto *r = dynamic_cast<const TPlRecord *>(v.C.get());
    if (!r || r->Values.size() < 7) {
        return p;
    }
    p.Namespace = int(DbgInt(r->Values[0], NamespaceNone));
    p.Name = DbgText(r->Values[1]);
    p.Owner = DbgText(r->Values[2]);
    p.Dblink = DbgText(r->Values[3]);
    p.Line = int(DbgInt(r->Values[4]));
    p.LibunitType = int(DbgInt(r->Values[5], LibunitTypeUnknown));
    p.EntrypointName = DbgText(r->Values[6]);
    return p;
}

// The run record as the information flags ask for it (the fields not asked for stay as the
// caller had them).
TPlValue DbgRuntimeValue(const TDbgRunInfo &info, int requested, const TPlValue &previous)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = DbgRuntimeType();
    r->Values.resize(8);
    // Start from the caller's own record if it has the expected eight fields; otherwise start from
    // eight fresh values.
    if (const auto *old = dynamic_cast<const TPlRecord *>(previous.C.get()); old && old->Values.size() == 8) {
        r->Values = old->Values;
    }
    // The nested program must be a record even when line information is not asked for, so a
    // missing one is replaced by the defaults.
    if (r->Values[6].Kind != TPlValue::vkComposite) {
        r->Values[6] = DbgProgramValue(TDbgProgram());
    }
    // These three are filled in whatever the flags say, so a caller that asks for nothing still
    // learns whether the program ended and why it stopped.
    r->Values[1] = DbgInt(info.Terminated);
    r->Values[4] = DbgInt(info.InterpreterDepth);
    r->Values[5] = DbgInt(info.Reason);
    if (requested & InfoGetLineinfo) {
        r->Values[0] = DbgInt(info.Line);
        r->Values[6] = DbgProgramValue(info.Program);
    }
    if (requested & InfoGetBreakpoint) {
        r->Values[2] = DbgInt(info.Breakpoint);
    }
    if (requested & InfoGetStackDepth) {
        r->Values[3] = DbgInt(info.StackDepth);
    }
    if (requested & InfoGetOerInfo) {
        r->Values[7] = DbgInt(info.Oer);
    }
    return TPlValue::Composite(std::move(r));
}

// ---- the target's side

// What the catalogue says of a unit the target runs (asked once per unit and run).
TDbgUnit DbgUnitOf(TSessionImpl &s, TDbgTarget &t, const QString &unit, const QString &trigger)
{
    // A trigger is looked up under its own name, because the unit text of its body does not name
    // it.
    const QString key = trigger.isEmpty() ? unit : trigger;
    auto it = t.Units.find(key);
    if (it != t.Units.end()) {
        return it->second;
    }
    TDbgUnit u;
    // An anonymous block has no catalogue entry and keeps the defaults, which make it debuggable.
    // For a stored unit debug information is denied first and granted only if the catalogue says
    // TRUE, so a unit that is not found counts as having none.
    if (!trigger.isEmpty() || unit != QLatin1String("ANONYMOUS BLOCK")) {
        // The key is split at the first dot: HR.PAY gives owner HR and name PAY, and further dots
        // stay in the name.
        u.Owner = key.section(QLatin1Char('.'), 0, 0);
        u.Name = key.section(QLatin1Char('.'), 1);
        u.DebugInfo = false;
        TSqlStmt q(s.Conn, QStringLiteral("SELECT o.object_type, COALESCE(p.plsql_debug, 'FALSE') FROM brv_objects o "
                                          "LEFT JOIN brv_plsql p ON p.obj_id = o.obj_id WHERE o.owner = ? AND "
                                          "o.object_name = ? AND o.object_type IN ('PACKAGE BODY', 'TYPE BODY', "
                                          "'PROCEDURE', 'FUNCTION', 'TRIGGER') ORDER BY o.object_type DESC"));
        q.Bind(1, u.Owner).Bind(2, u.Name);
        if (q.Step()) {
            const QString type = q.Text(0);
            u.DebugInfo = q.Text(1) == QLatin1String("TRUE");
            if (type == QLatin1String("TRIGGER")) {
                u.Namespace = NamespaceTrigger;
                u.LibunitType = LibunitTypeTrigger;
            } else if (type.endsWith(QLatin1String(" BODY"))) {
                // Type bodies share the namespace and unit type of package bodies, since no
                // separate value for them is defined here.
                u.Namespace = NamespacePkgBody;
                u.LibunitType = LibunitTypePackageBody;
            } else {
                u.Namespace = NamespacePkgspecOrToplevel;
                u.LibunitType = type == QLatin1String("FUNCTION") ? LibunitTypeFunction : LibunitTypeProcedure;
            }
        }
    }
    // Stored even when the catalogue had no row, so a unit that is not found is not asked for
    // again in this run.
    t.Units[key] = u;
    return u;
}

// Publishes the stop for the debugger: it copies the target thread's stack, describes the unit of
// each frame and derives the run information from the innermost one. Needs M held and at least one
// frame on the stack; DbgLineEvent sees to both.
void DbgFillStop(TSessionImpl &s, TDbgTarget &t, int reason, int breakpoint)
{
    t.StopStack = t.Stack;
    t.StopUnits.clear();
    for (const TDbgFrame &f : t.StopStack) {
        // A frame has no Unit when the stack was grown past it and no line event has filled it
        // yet; it is then looked up under an empty name.
        t.StopUnits.push_back(DbgUnitOf(s, t, f.Unit ? *f.Unit : QString(), f.Trigger));
    }
    const TDbgFrame &top = t.StopStack.back();
    const TDbgUnit &u = t.StopUnits.back();
    TDbgRunInfo info;
    info.Line = top.Line();
    info.Breakpoint = breakpoint;
    info.StackDepth = int(t.StopStack.size());
    info.InterpreterDepth = t.RunDepth;
    info.Reason = reason;
    info.Program.Namespace = u.Namespace;
    info.Program.Owner = u.Owner;
    info.Program.Name = u.Name;
    info.Program.Line = info.Line;
    info.Program.LibunitType = u.LibunitType;
    t.Info = info;
}

// The target stands still until the debugger lets it go, the run is broken, or the debugger's
// silence runs into the timeout behaviour. Called with the lock held.
void DbgWaitAtStop(TSessionImpl &s, TDbgTarget &t, std::unique_lock<std::mutex> &lock)
{
    t.Stopped = true;
    // Taking a new number is what wakes the debugger, whose DbgAwaitStop waits for StopSeq to pass
    // the number it knew. The stack and the information must therefore be filled in before this
    // point.
    const quint64 stop = ++t.StopSeq;
    t.Cv.notify_all();
    auto waited = std::chrono::steady_clock::now();
    for (;;) {
        // A stop ends when the debugger has released this number or a later one, or when debugging
        // was switched off or the session ended.
        if (t.ResumeSeq >= stop || !t.DebugOn.load() || t.Gone.load()) {
            break;
        }
        // A cancel of the target's own session ends the wait as an error in the running program.
        // Stopped is cleared first, so that the debugger no longer reads frames that are about to
        // unwind.
        if (s.Cancel.load()) {
            t.Stopped = false;
            s.Cancel.store(false);
            t.Cv.notify_all();
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        // The debugger went away during the stop, so the program runs on without stepping.
        if (!t.Attached && t.Detached) {
            t.ResumeFlags = 0;
            break;
        }
        // Gives up M while it sleeps, so the debugger can read values and answer. The sleep is
        // short so that Cancel and the time limit are looked at even when nobody notifies.
        t.Cv.wait_for(lock, std::chrono::milliseconds(50));
        // The number is checked again because the debugger may have released the stop during the
        // sleep; its answer then wins over the time limit.
        if (std::chrono::steady_clock::now() - waited >= std::chrono::seconds(t.TargetTimeout) && t.ResumeSeq < stop) {
            // With RetryOnTimeout the clock starts afresh and the target keeps waiting.
            waited = std::chrono::steady_clock::now();
            if (t.TimeoutBehaviour == RetryOnTimeout) {
                continue;
            }
            t.ResumeFlags = t.TimeoutBehaviour == AbortOnTimeout ? AbortExecution : 0;
            if (t.TimeoutBehaviour == NodebugOnTimeout) {
                t.DebugOn.store(false);
            }
            break;
        }
    }
    t.Stopped = false;
    t.Cv.notify_all();
    // Flags count only while debugging is still on; otherwise the program runs freely.
    const int flags = t.DebugOn.load() && !t.Gone.load() ? t.ResumeFlags : 0;
    if (flags & AbortExecution) {
        PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
    }
    // Remembers the depth to step from. When several flags are given the first match wins: next
    // line, then any call, then return; without any of them the program runs to the next
    // breakpoint.
    t.StepDepth = int(t.Stack.size());
    t.StepMode = (flags & BreakNextLine) ? 1 : (flags & BreakAnyCall) ? 2 : (flags & (BreakAnyReturn | BreakReturn)) ? 3 : 0;
}

// Called by the hook at each line the target executes. It brings the stack up to date, looks for a
// reason to stop, first the start of the run, then stepping, then breakpoints, and stops if it
// found one.
void DbgLineEvent(TSessionImpl &s, TDbgTarget &t, const TPlLineEvent &e, int base, const QString &trigger, int shift)
{
    // The hook stays installed until its run is over, so DEBUG_OFF in the middle of a run takes
    // effect here.
    if (!t.DebugOn.load(std::memory_order_relaxed)) {
        return;
    }
    // Depth counts from 0 within one run, and base is the number of frames already there when the
    // run began. A trigger fired from a block with a single frame has base 1, so its first frame
    // gets index 1.
    const size_t depth = size_t(base + e.Depth);
    // One step serves both directions: a deeper call adds frames, and the first line after a
    // return cuts off the frames that were left.
    if (t.Stack.size() != depth + 1) {
        t.Stack.resize(depth + 1);
    }
    TDbgFrame &f = t.Stack[depth];
    f.Unit = &e.Unit;
    f.Frame = e.Exec->Frame;
    // Ordinary frames skip these assignments. The second condition resets a slot that held a
    // trigger before, whose name and shift would otherwise stick to the new code.
    if (!trigger.isEmpty() || !f.Trigger.isEmpty()) {
        f.Trigger = trigger;
        f.LineShift = shift;
    }
    int reason = ReasonNone;
    int breakpoint = 0;
    if (t.NeedStart) {
        t.NeedStart = false;
        reason = ReasonInterpreterStarting;
    } else if (t.StepMode == 2) {
        // Example with three frames at the last stop: a line with four frames on the stack is an
        // entry into a call, one with three or fewer is an ordinary line.
        reason = int(depth) + 1 > t.StepDepth ? ReasonEnter : ReasonLine;
    } else if (t.StepMode == 1 && int(depth) + 1 <= t.StepDepth) {
        reason = ReasonLine;
    } else if (t.StepMode == 3 && int(depth) + 1 < t.StepDepth) {
        reason = ReasonReturn;
    }
    // Breakpoints are looked at only when stepping gave no reason, so a step that lands on a
    // breakpoint's line is reported as a step, with breakpoint number 0.
    if (reason == ReasonNone && t.BreakpointCount.load(std::memory_order_relaxed) > 0) {
        const QString &unit = trigger.isEmpty() ? e.Unit : trigger;
        const int line = e.Line + (trigger.isEmpty() ? 0 : shift);
        std::vector<std::pair<int, int>> hits;  // breakpoint number, namespace
        {
            std::lock_guard<std::mutex> lock(t.M);
            for (const auto &[number, b] : t.Breakpoints) {
                // Compares the unit with OWNER.NAME without building that string for each
                // breakpoint. For HR and PAY the unit must have 2 + 1 + 3 = 6 characters, begin
                // with HR, end with PAY and have the dot at index 2.
                if (b.Line == line && unit.size() == b.Owner.size() + 1 + b.Name.size() && unit.startsWith(b.Owner) &&
                    unit.endsWith(b.Name) && unit.at(b.Owner.size()) == QLatin1Char('.')) {
                    hits.emplace_back(number, b.Namespace);
                }
            }
        }
        if (!hits.empty()) {
            // The namespace tells units of the same name apart. It is looked up here, after the
            // lock is released and only for a matching line, because it may need a catalogue
            // query.
            const int ns = DbgUnitOf(s, t, e.Unit, trigger).Namespace;
            // The hits come from a map ordered by number, so of several breakpoints on one line
            // the lowest number is reported.
            for (const auto &[number, bns] : hits) {
                if (bns == ns) {
                    reason = ReasonBreakpoint;
                    breakpoint = number;
                    break;
                }
            }
        }
    }
    if (reason == ReasonNone) {
        return;
    }
    std::unique_lock<std::mutex> lock(t.M);
    // The first stop of a run waits even if no debugger has come yet, which gives it time to
    // attach. Later stops need one that is attached, and after a detach not even the first stop
    // waits.
    if (!t.Attached && (t.Detached || reason != ReasonInterpreterStarting)) {
        return;  // nobody debugs the run any more
    }
    DbgFillStop(s, t, reason, breakpoint);
    DbgWaitAtStop(s, t, lock);
}

// ---- the debugger's side

// Waits until the target stops after stop number after, or its run ends; false on timeout.
// Break on the debug session raises ORA-01013.
int DbgAwaitStop(TSessionImpl &s, TDbgAttached &a, std::unique_lock<std::mutex> &lock, quint64 after)
{
    TDbgTarget &t = *a.Target;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(a.Timeout);
    for (;;) {
        // Tested before the connection, so the last stop or the end of a run is still delivered
        // when the target has gone in the meantime.
        if (t.StopSeq > after) {
            t.ReportedSeq = t.StopSeq;
            return Success;
        }
        // Another session may have taken the target over, in which case this one must not report
        // its stops.
        if (t.Gone.load() || !t.Attached || t.Debugger != &s) {
            return ErrorCommunication;
        }
        if (s.Cancel.load()) {
            s.Cancel.store(false);
            lock.unlock();
            PlsqlRaise(1013, QStringLiteral("user requested cancel of current operation"));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ErrorTimeout;
        }
        t.Cv.wait_for(lock, std::chrono::milliseconds(50));
    }
}

// Raises when the session is attached to nothing, so callers can use Target without a check. The
// returned pointer keeps the target alive during the call.
std::shared_ptr<TDbgAttached> DbgNeedAttached(TSessionImpl &s)
{
    std::shared_ptr<TDbgAttached> a = DbgAttachedOf(s);
    if (!a || !a->Target) {
        DbgRaiseUnnumbered();
    }
    return a;
}

// Ends the debug session's attachment; a target standing still goes on alone.
void DbgDetach(TSessionImpl &s)
{
    std::shared_ptr<TDbgAttached> a = DbgAttachedOf(s);
    s.DebugAttached.reset();
    if (!a || !a->Target) {
        return;
    }
    TDbgTarget &t = *a->Target;
    std::lock_guard<std::mutex> lock(t.M);
    // Only the current debugger may release the target; a session that was replaced merely drops
    // its own reference.
    if (t.Debugger == &s) {
        t.Attached = false;
        t.Detached = true;
        t.Debugger = nullptr;
        t.ResumeFlags = 0;
        // Releases the stop the target may be standing in. Without this it would wait until its
        // time limit.
        t.ResumeSeq = t.StopSeq;
        t.Breakpoints.clear();
        t.BreakpointCount.store(0);
    }
    t.Cv.notify_all();
}

// Ends the session's part as a target: its debugger and its own stops wake.
void DbgEndTarget(TSessionImpl &s)
{
    TDbgTargetPtr t = DbgTargetOf(s);
    s.DebugTarget.reset();
    if (!t) {
        return;
    }
    {
        // The flags change under M so that a waiter cannot check them, miss this notify and then
        // go to sleep.
        std::lock_guard<std::mutex> lock(t->M);
        t->Gone.store(true);
        t->DebugOn.store(false);
        t->Cv.notify_all();
    }
    // The target's lock was released in the block above; the two mutexes are not held together
    // here.
    TDbgRegistry &r = DbgRegistry();
    std::lock_guard<std::mutex> lock(r.M);
    r.Targets.erase(t->Id);
}

// The value of a variable of a frame as GET_VALUE gives it.
int DbgValueText(TSessionImpl &s, const TPlValue &v, const QString &format, QString &out)
{
    switch (v.Kind) {
    case TPlValue::vkNull: out.clear(); return ErrorNullvalue;
    case TPlValue::vkBool: out = v.B ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); return Success;
    case TPlValue::vkDate: {
        TOraDateTime d;
        if (!TOraDateTime::Decode(v.S, d)) {
            out = v.S;
            return Success;
        }
        out = DateToChar(d, format.isEmpty() ? DefaultDateFormat(s.Context.Nls, TOraTypeCode::otDate) : format, s.Context.Nls);
        return Success;
    }
    case TPlValue::vkInt:
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: {
        out = PlNumberText(v);
        TOraNumber n;
        // A format is applied only if the number's text can be parsed; otherwise the plain text is
        // returned.
        if (!format.isEmpty() && TryParseOraNumber(out, n)) {
            out = NumberToChar(n, format, s.Context.Nls);
        }
        return Success;
    }
    case TPlValue::vkString: out = v.S; return Success;
    case TPlValue::vkComposite: break;
    }
    // Composite values have no scalar text. Associative arrays get a code of their own, while
    // other collections and records are reported as an unknown type.
    if (const auto *c = dynamic_cast<const TPlCollection *>(v.C.get())) {
        return c->Type && c->Type->Kind == TPlTypeInfo::ckAssoc ? ErrorIndexedTable : ErrorUnknownType;
    }
    return ErrorUnknownType;
}

// Looks a name up in a frame and its static parents (a package's variables).
const TPlValue *DbgFind(const TPlFrame *frame, const QString &name)
{
    for (const TPlFrame *f = frame; f; f = f->Parent) {
        if (!f->Symbols) {
            continue;
        }
        // the last declaration of a name is the innermost one
        const auto &names = f->Symbols->Names;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            // The slot index is checked against the frame, so a name without a slot there is
            // passed over and the search goes on.
            if (it->first == name && size_t(it->second) < f->Slots.size()) {
                return &f->Slots[size_t(it->second)];
            }
        }
    }
    return nullptr;
}

// Follows the rule for identifiers: myvar becomes MYVAR, while a name in double quotes keeps its
// case and loses the quotes. The length check keeps a lone quote from being taken for a pair.
QString DbgUpperName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        return t.mid(1, t.size() - 2);
    }
    return t.toUpper();
}

// A name of a program's owner or unit as stored: the name as given when an object of that name
// exists (a mixed-case "Unit"), otherwise upper case, as callers write ordinary names.
QString DbgStoredName(TSessionImpl &s, const QString &name, bool owner)
{
    // A name without lower-case letters is the same either way, so the query is spared.
    if (name == name.toUpper()) {
        return name;
    }
    const QVariant found = SqlScalar(s.Conn, owner ? QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? LIMIT 1")
                                                   : QStringLiteral("SELECT 1 FROM brv_objects WHERE object_name = ? LIMIT 1"),
                                     {name});
    return found.isValid() ? name : name.toUpper();
}

// The lines of a unit that hold statements; false when the unit is not there.
bool DbgUnitLines(TSessionImpl &s, const TDbgProgram &p, std::vector<int> &lines, bool &debugInfo)
{
    const QString owner = p.Owner.isEmpty() ? s.Schema : DbgStoredName(s, p.Owner, true);
    const QString name = DbgStoredName(s, p.Name, false);
    const bool body = p.Namespace == NamespacePkgBody;
    TSqlStmt q(s.Conn, QStringLiteral("SELECT COALESCE(p.plsql_debug, 'FALSE') FROM brv_objects o LEFT JOIN brv_plsql p "
                                      "ON p.obj_id = o.obj_id WHERE o.owner = ? AND o.object_name = ? AND o.object_type IN (%1)")
                           .arg(body ? QStringLiteral("'PACKAGE BODY', 'TYPE BODY'")
                                     : QStringLiteral("'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE'")));
    q.Bind(1, owner).Bind(2, name);
    if (!q.Step()) {
        return false;
    }
    debugInfo = q.Text(0) == QLatin1String("TRUE");
    std::shared_ptr<const TPlsqlUnit> unit = PlsqlCompiledUnit(s, owner, name);
    if (!unit) {
        return false;
    }
    // The lines have to come in ascending order: SET_BREAKPOINT searches them with a binary
    // search, and GET_LINE_MAP takes the last one as the maximum.
    lines = unit->ExecutableLines(body);
    return true;
}

// ---- the package

using TArgs = std::vector<TPlValue>;
using TGiven = std::vector<bool>;
using TFn = std::function<TPlValue(TPlsqlRunContext &, TArgs &, const TGiven &)>;

TPlExternalParam DbgP(const char *name, TPlParamMode mode = TPlParamMode::pmIn, bool hasDefault = false, int typeClass = 0)
{
    TPlExternalParam p;
    p.Name = QString::fromLatin1(name);
    p.Mode = mode;
    p.HasDefault = hasDefault;
    p.TypeClass = typeClass;
    return p;
}

// Wraps a lambda as a member of the package. The lambda finds its arguments by position, so a[2]
// is the third entry of params; a change to that list means renumbering the indexes in the body.
void DbgAdd(const char *name, bool function, std::vector<TPlExternalParam> params, TFn fn, int returnClass = 0)
{
    auto sub = std::make_shared<TPlExternalSub>();
    sub->Name = QStringLiteral("DBMS_DEBUG.") + QString::fromLatin1(name);
    sub->IsFunction = function;
    sub->ReturnClass = returnClass;
    sub->Params = std::move(params);
    sub->Invoke = std::move(fn);
    PlsqlAddBuiltinMember(QStringLiteral("DBMS_DEBUG"), std::move(sub));
}

constexpr TPlParamMode In = TPlParamMode::pmIn;
constexpr TPlParamMode Out = TPlParamMode::pmOut;
constexpr TPlParamMode InOut = TPlParamMode::pmInOut;

// Makes the constants and the two record types known to PL/SQL. A value added to the enum above
// reaches callers only when it is listed here as well.
void DbgRegisterConstants()
{
    const std::pair<const char *, int> constants[] = {
        {"NAMESPACE_CURSOR", NamespaceCursor},
        {"NAMESPACE_PKGSPEC_OR_TOPLEVEL", NamespacePkgspecOrToplevel},
        {"NAMESPACE_PKG_BODY", NamespacePkgBody},
        {"NAMESPACE_TRIGGER", NamespaceTrigger},
        {"NAMESPACE_NONE", NamespaceNone},
        {"LIBUNITTYPE_CURSOR", LibunitTypeCursor},
        {"LIBUNITTYPE_PROCEDURE", LibunitTypeProcedure},
        {"LIBUNITTYPE_FUNCTION", LibunitTypeFunction},
        {"LIBUNITTYPE_PACKAGE", LibunitTypePackage},
        {"LIBUNITTYPE_PACKAGE_BODY", LibunitTypePackageBody},
        {"LIBUNITTYPE_TRIGGER", LibunitTypeTrigger},
        {"LIBUNITTYPE_UNKNOWN", LibunitTypeUnknown},
        {"BREAK_EXCEPTION", BreakException},
        {"BREAK_ANY_CALL", BreakAnyCall},
        {"BREAK_RETURN", BreakReturn},
        {"BREAK_NEXT_LINE", BreakNextLine},
        {"BREAK_ANY_RETURN", BreakAnyReturn},
        {"BREAK_HANDLER", BreakHandler},
        {"ABORT_EXECUTION", AbortExecution},
        {"INFO_GETSTACKDEPTH", InfoGetStackDepth},
        {"INFO_GETBREAKPOINT", InfoGetBreakpoint},
        {"INFO_GETLINEINFO", InfoGetLineinfo},
        {"INFO_GETOERINFO", InfoGetOerInfo},
        {"REASON_NONE", ReasonNone},
        {"REASON_INTERPRETER_STARTING", ReasonInterpreterStarting},
        {"REASON_BREAKPOINT", ReasonBreakpoint},
        {"REASON_ENTER", ReasonEnter},
        {"REASON_RETURN", ReasonReturn},
        {"REASON_FINISH", ReasonFinish},
        {"REASON_LINE", ReasonLine},
        {"REASON_INTERRUPT", ReasonInterrupt},
        {"REASON_EXCEPTION", ReasonException},
        {"REASON_EXIT", ReasonExit},
        {"REASON_HANDLER", ReasonHandler},
        {"REASON_TIMEOUT", ReasonTimeout},
        {"REASON_INSTANTIATE", ReasonInstantiate},
        {"REASON_ABORT", ReasonAbort},
        {"REASON_KNL_EXIT", ReasonKnlExit},
        {"SUCCESS", Success},
        {"ERROR_BOGUS_FRAME", ErrorBogusFrame},
        {"ERROR_NO_DEBUG_INFO", ErrorNoDebugInfo},
        {"ERROR_NO_SUCH_OBJECT", ErrorNoSuchObject},
        {"ERROR_UNKNOWN_TYPE", ErrorUnknownType},
        {"ERROR_ILLEGAL_LINE", ErrorIllegalLine},
        {"ERROR_NO_SUCH_BREAKPT", ErrorNoSuchBreakpt},
        {"ERROR_BAD_HANDLE", ErrorBadHandle},
        {"ERROR_UNIMPLEMENTED", ErrorUnimplemented},
        {"ERROR_INDEXED_TABLE", ErrorIndexedTable},
        {"ERROR_ILLEGAL_INDEX", ErrorIllegalIndex},
        {"ERROR_DEFERRED", ErrorDeferred},
        {"ERROR_EXCEPTION", ErrorException},
        {"ERROR_COMMUNICATION", ErrorCommunication},
        {"ERROR_TIMEOUT", ErrorTimeout},
        {"ERROR_NULLVALUE", ErrorNullvalue},
        {"ERROR_NULLCOLLECTION", ErrorNullcollection},
        {"RETRY_ON_TIMEOUT", RetryOnTimeout},
        {"CONTINUE_ON_TIMEOUT", ContinueOnTimeout},
        {"NODEBUG_ON_TIMEOUT", NodebugOnTimeout},
        {"ABORT_ON_TIMEOUT", AbortOnTimeout},
        {"DEFAULT_TIMEOUT", DefaultTimeout},
    };
    for (const auto &[name, value] : constants) {
        PlsqlDefineBuiltinConstant("DBMS_DEBUG", name, TPlValue::Int(value));
    }
    PlsqlDefineBuiltinType("DBMS_DEBUG", "PROGRAM_INFO", DbgProgramType());
    PlsqlDefineBuiltinType("DBMS_DEBUG", "RUNTIME_INFO", DbgRuntimeType());
}

void DbgRegisterTargetSide()
{
    DbgAdd("INITIALIZE", true,
           {DbgP("DEBUG_SESSION_ID", In, true, 2), DbgP("DIAGNOSTICS", In, true, 1), DbgP("DEBUG_ROLE", In, true, 2),
            DbgP("DEBUG_ROLE_PWD", In, true, 2)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               DbgNeedPrivilege(s, QStringLiteral("DEBUG CONNECT SESSION"));
               // Ends an earlier debug identity of the session first. It has to happen before the
               // registry is locked below, because DbgEndTarget takes the same mutex, which is not
               // recursive.
               DbgEndTarget(s);
               auto t = std::make_shared<TDbgTarget>();
               t->Db = s.Db;
               t->User = s.User;
               TDbgRegistry &r = DbgRegistry();
               {
                   std::lock_guard<std::mutex> lock(r.M);
                   QString id = DbgText(a[0]).trimmed();
                   // An id chosen by the caller is refused while a living target holds it; one
                   // left behind by a target that has gone may be used again.
                   if (!id.isEmpty() && r.Targets.count(id) && !r.Targets[id].expired()) {
                       DbgRaiseUnnumbered();  // the id is taken
                   }
                   // never guessable: 64 random bits from the system's generator
                   while (id.isEmpty() || (r.Targets.count(id) && !r.Targets[id].expired())) {
                       // Always 16 hexadecimal digits: a random value of 2748 gives ABC with
                       // thirteen zeros in front. The loop draws again if the id is in use.
                       id = QString::number(QRandomGenerator::system()->generate64(), 16).toUpper().rightJustified(16, QLatin1Char('0'));
                   }
                   t->Id = id;
                   r.Targets[id] = t;
               }
               s.DebugTarget = t;
               return TPlValue::Str(t->Id);
           },
           2);
    DbgAdd("DEBUG_ON", false, {DbgP("NO_CLIENT_SIDE_PLSQL_ENGINE", In, true, 3), DbgP("IMMEDIATE", In, true, 3)},
           [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
               TDbgTargetPtr t = DbgTargetOf(DbgSession(ctx));
               if (!t) {
                   DbgRaiseUnnumbered();
               }
               // Takes effect for runs that begin from now on, because the constructor of
               // TPlsqlDebugRun decides whether a run gets the line hook.
               t->DebugOn.store(true);
               return TPlValue();
           });
    DbgAdd("DEBUG_OFF", false, {}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        if (TDbgTargetPtr t = DbgTargetOf(DbgSession(ctx))) {
            std::lock_guard<std::mutex> lock(t->M);
            t->DebugOn.store(false);
            t->Cv.notify_all();
        }
        return TPlValue();
    });
    DbgAdd("SET_TIMEOUT_BEHAVIOUR", false, {DbgP("BEHAVIOUR", In, false, 1)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               // NULL becomes -1 and is refused like any other value outside the range. A valid
               // value is accepted without effect when the session is not a target.
               const qint64 b = DbgInt(a[0], -1);
               if (b < RetryOnTimeout || b > AbortOnTimeout) {
                   DbgRaiseUnnumbered();
               }
               if (TDbgTargetPtr t = DbgTargetOf(DbgSession(ctx))) {
                   std::lock_guard<std::mutex> lock(t->M);
                   t->TimeoutBehaviour = int(b);
               }
               return TPlValue();
           });
    DbgAdd("GET_TIMEOUT_BEHAVIOUR", true, {}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        TDbgTargetPtr t = DbgTargetOf(DbgSession(ctx));
        if (!t) {
            return TPlValue::Int(ContinueOnTimeout);
        }
        std::lock_guard<std::mutex> lock(t->M);
        return TPlValue::Int(t->TimeoutBehaviour);
    }, 1);
    DbgAdd("SET_TIMEOUT", true, {DbgP("TIMEOUT", In, false, 1)}, [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
        TSessionImpl &s = DbgSession(ctx);
        // Anything below one second becomes 1, and NULL gives the default of 3600. The value
        // actually used is returned.
        const int timeout = int(std::max<qint64>(1, DbgInt(a[0], DefaultTimeout)));
        // The limit goes to each role the session has at this moment. A debugger must therefore
        // set it after attaching, since it is kept in the attachment.
        if (std::shared_ptr<TDbgAttached> d = DbgAttachedOf(s)) {
            d->Timeout = timeout;
        }
        if (TDbgTargetPtr t = DbgTargetOf(s)) {
            std::lock_guard<std::mutex> lock(t->M);
            t->TargetTimeout = timeout;
        }
        return TPlValue::Int(timeout);
    }, 1);
    DbgAdd("PROBE_VERSION", false, {DbgP("MAJOR", Out), DbgP("MINOR", Out)}, [](TPlsqlRunContext &, TArgs &a, const TGiven &) {
        a[0] = TPlValue::Int(2);
        a[1] = TPlValue::Int(4);
        return TPlValue();
    });
}

void DbgRegisterDebuggerSide()
{
    DbgAdd("ATTACH_SESSION", false, {DbgP("DEBUG_SESSION_ID", In, false, 2), DbgP("DIAGNOSTICS", In, true, 1)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               DbgNeedPrivilege(s, QStringLiteral("DEBUG CONNECT SESSION"));
               TDbgTargetPtr t;
               {
                   TDbgRegistry &r = DbgRegistry();
                   std::lock_guard<std::mutex> lock(r.M);
                   auto it = r.Targets.find(DbgText(a[0]).trimmed());
                   // An expired entry gives a null pointer here, the same as an unknown id.
                   t = it == r.Targets.end() ? nullptr : it->second.lock();
               }
               // The registry is shared by the whole process, so a target of another database is
               // treated as if it did not exist.
               if (!t || t->Db != s.Db || t->Gone.load()) {
                   DbgRaiseUnnumbered();  // no such debug session
               }
               if (t->User != s.User) {
                   // another user's code and data
                   DbgNeedPrivilege(s, QStringLiteral("DEBUG ANY PROCEDURE"));
               }
               // Leaves the previous target before M is taken below: DbgDetach locks the mutex of
               // that target, which can be this very one.
               DbgDetach(s);
               {
                   std::lock_guard<std::mutex> lock(t->M);
                   if (t->Debugger && t->Debugger != &s) {
                       t->Debugger->DebugAttached.reset();
                   }
                   t->Attached = true;
                   t->Detached = false;
                   t->Debugger = &s;
                   // A target already standing still must be reported to the new debugger. With
                   // StopSeq 5 the reported number becomes 4, so SYNCHRONIZE returns at once; if
                   // the target is running it becomes 5, and SYNCHRONIZE waits for stop 6.
                   t->ReportedSeq = t->Stopped ? t->StopSeq - 1 : t->StopSeq;
                   t->Cv.notify_all();
               }
               auto d = std::make_shared<TDbgAttached>();
               d->Target = t;
               s.DebugAttached = d;
               return TPlValue();
           });
    DbgAdd("DETACH_SESSION", false, {}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        DbgDetach(DbgSession(ctx));
        return TPlValue();
    });
    DbgAdd("SYNCHRONIZE", true, {DbgP("RUN_INFO", Out), DbgP("INFO_REQUESTED", In, true, 1)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               std::shared_ptr<TDbgAttached> d = DbgNeedAttached(s);
               TDbgTarget &t = *d->Target;
               std::unique_lock<std::mutex> lock(t.M);
               // a stop not yet reported counts; otherwise the next one
               const quint64 after = t.ReportedSeq < t.StopSeq ? t.ReportedSeq : t.StopSeq;
               const int rc = DbgAwaitStop(s, *d, lock, after);
               // After a timeout or a lost connection RUN_INFO is left alone and only the code
               // tells what happened.
               if (rc == Success) {
                   a[0] = DbgRuntimeValue(t.Info, int(DbgInt(a[1])), a[0]);
               }
               return TPlValue::Int(rc);
           },
           1);
    // Lets the target go and waits for its next stop or its end, which is then reported in
    // RUN_INFO. Called before the target has stopped, it first waits for a stop and then resumes
    // that one with the flags given.
    DbgAdd("CONTINUE", true, {DbgP("RUN_INFO", InOut), DbgP("BREAKFLAGS", In, false, 1), DbgP("INFO_REQUESTED", In, true, 1)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               std::shared_ptr<TDbgAttached> d = DbgNeedAttached(s);
               TDbgTarget &t = *d->Target;
               std::unique_lock<std::mutex> lock(t.M);
               if (!t.Stopped) {
                   if (t.ReportedSeq >= t.StopSeq) {
                       // the program has not reached its first stop yet
                       const int rc = DbgAwaitStop(s, *d, lock, t.StopSeq);
                       if (rc != Success) {
                           return TPlValue::Int(rc);
                       }
                   }
                   // Either a stop was just awaited or one had not been reported yet; both count
                   // as told from here on.
                   t.ReportedSeq = t.StopSeq;
                   // The end of a run takes a stop number too but does not set Stopped, and that
                   // is how the two are told apart.
                   if (!t.Stopped) {
                       // the run ended: that is what is reported
                       a[0] = DbgRuntimeValue(t.Info, int(DbgInt(a[2])), a[0]);
                       return TPlValue::Int(Success);
                   }
               }
               // Stopped can stay true until the target thread wakes up, so the wait goes by
               // number: with StopSeq 4, stop 4 is released and only 5 or higher satisfies
               // DbgAwaitStop.
               const quint64 from = t.StopSeq;
               t.ReportedSeq = from;
               t.ResumeFlags = int(DbgInt(a[1]));
               t.ResumeSeq = from;
               t.Cv.notify_all();
               const int rc = DbgAwaitStop(s, *d, lock, from);
               if (rc == Success) {
                   a[0] = DbgRuntimeValue(t.Info, int(DbgInt(a[2])), a[0]);
               }
               return TPlValue::Int(rc);
           },
           1);
    DbgAdd("GET_RUNTIME_INFO", true, {DbgP("INFO_REQUESTED", In, false, 1), DbgP("RUN_INFO", Out)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               std::shared_ptr<TDbgAttached> d = DbgNeedAttached(DbgSession(ctx));
               std::lock_guard<std::mutex> lock(d->Target->M);
               // Returns the information of the last stop or end without waiting, so while the
               // target is running it describes the past.
               a[1] = DbgRuntimeValue(d->Target->Info, int(DbgInt(a[0])), a[1]);
               return TPlValue::Int(Success);
           },
           1);
    // Answers false instead of raising when nothing is attached. A target standing at a stop still
    // counts as running.
    DbgAdd("TARGET_PROGRAM_RUNNING", true, {}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        std::shared_ptr<TDbgAttached> d = DbgAttachedOf(DbgSession(ctx));
        if (!d || !d->Target) {
            return TPlValue::Bool(false);
        }
        std::lock_guard<std::mutex> lock(d->Target->M);
        return TPlValue::Bool(d->Target->Running && !d->Target->Gone.load());
    }, 3);
    DbgAdd("PING", false, {}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        DbgNeedAttached(DbgSession(ctx));
        return TPlValue();
    });
    DbgAdd("SELF_CHECK", false, {DbgP("TIMEOUT", In, true, 1)}, [](TPlsqlRunContext &ctx, TArgs &, const TGiven &) {
        DbgSession(ctx);
        return TPlValue();
    });
    DbgAdd("SET_BREAKPOINT", true,
           {DbgP("PROGRAM"), DbgP("LINE#", In, false, 1), DbgP("BREAKPOINT#", Out), DbgP("FUZZY", In, true, 1),
            DbgP("ITERATIONS", In, true, 1)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               std::shared_ptr<TDbgAttached> d = DbgNeedAttached(s);
               TDbgProgram p = DbgProgramOf(a[0]);
               int line = int(DbgInt(a[1]));
               const int fuzzy = int(DbgInt(a[3]));
               TDbgBreakpoint b;
               b.Namespace = p.Namespace;
               b.Owner = p.Owner.isEmpty() ? s.Schema : DbgStoredName(s, p.Owner, true);
               b.Name = DbgStoredName(s, p.Name, false);
               // Stored units are checked against their executable lines. For a trigger the line
               // is taken as given, and other namespaces are refused.
               if (p.Namespace == NamespacePkgspecOrToplevel || p.Namespace == NamespacePkgBody) {
                   std::vector<int> lines;
                   bool debugInfo = false;
                   if (!DbgUnitLines(s, p, lines, debugInfo)) {
                       return TPlValue::Int(ErrorNoSuchObject);
                   }
                   if (!std::binary_search(lines.begin(), lines.end(), line)) {
                       auto next = std::lower_bound(lines.begin(), lines.end(), line);
                       if (fuzzy > 0 && next != lines.end()) {
                           line = *next;
                       } else if (fuzzy < 0 && next != lines.begin()) {
                           line = *(next - 1);
                       } else {
                           return TPlValue::Int(ErrorIllegalLine);
                       }
                   }
               } else if (p.Namespace != NamespaceTrigger) {
                   return TPlValue::Int(ErrorBadHandle);
               }
               b.Line = line;
               std::lock_guard<std::mutex> lock(d->Target->M);
               // Numbers only count up, so a deleted breakpoint's number is not given out again
               // for this target.
               const int number = d->Target->NextBreakpoint++;
               d->Target->Breakpoints[number] = b;
               d->Target->BreakpointCount.store(int(d->Target->Breakpoints.size()));
               a[2] = TPlValue::Int(number);
               return TPlValue::Int(Success);
           },
           1);
    DbgAdd("DELETE_BREAKPOINT", true, {DbgP("BREAKPOINT", In, false, 1)}, [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
        std::shared_ptr<TDbgAttached> d = DbgNeedAttached(DbgSession(ctx));
        std::lock_guard<std::mutex> lock(d->Target->M);
        if (d->Target->Breakpoints.erase(int(DbgInt(a[0]))) == 0) {
            return TPlValue::Int(ErrorNoSuchBreakpt);
        }
        d->Target->BreakpointCount.store(int(d->Target->Breakpoints.size()));
        return TPlValue::Int(Success);
    }, 1);
    DbgAdd("GET_VALUE", true,
           {DbgP("VARIABLE_NAME", In, false, 2), DbgP("FRAME#", In, false, 1), DbgP("SCALAR_VALUE", Out),
            DbgP("FORMAT", In, true, 2)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               std::shared_ptr<TDbgAttached> d = DbgNeedAttached(s);
               TDbgTarget &t = *d->Target;
               // Held until the value has been turned into text: the target needs M to leave its
               // wait, so its frames cannot change while they are read.
               std::lock_guard<std::mutex> lock(t.M);
               const qint64 frame = DbgInt(a[1]);
               // the target's frames are read only while it stands still
               if (!t.Stopped || frame < 0 || frame >= qint64(t.StopStack.size())) {
                   return TPlValue::Int(ErrorBogusFrame);
               }
               // Callers count frames from the innermost, while the stack has it last. With three
               // frames, frame 0 is index 2 and frame 2 is index 0.
               const size_t index = t.StopStack.size() - 1 - size_t(frame);
               if (!t.StopUnits[index].DebugInfo) {
                   return TPlValue::Int(ErrorNoDebugInfo);
               }
               const TPlValue *value = DbgFind(t.StopStack[index].Frame, DbgUpperName(DbgText(a[0])));
               if (!value) {
                   return TPlValue::Int(ErrorNoSuchObject);
               }
               QString text;
               const int rc = DbgValueText(s, *value, DbgText(a[3]), text);
               // Each result other than Success leaves SCALAR_VALUE empty, a NULL variable
               // included; the return code tells the cases apart.
               a[2] = rc == Success ? TPlValue::Str(text) : TPlValue();
               return TPlValue::Int(rc);
           },
           1);
    DbgAdd("PRINT_BACKTRACE", false, {DbgP("LISTING", InOut, false, 2)}, [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
        std::shared_ptr<TDbgAttached> d = DbgNeedAttached(DbgSession(ctx));
        TDbgTarget &t = *d->Target;
        std::lock_guard<std::mutex> lock(t.M);
        QString listing = DbgText(a[0]);  // the lines are added to what the caller passed
        // Without a stop there are no frames to list, and the caller gets its own text back.
        if (t.Stopped) {
            // one line per frame, the oldest first, numbered as the frames are counted
            for (size_t i = 0; i < t.StopStack.size(); ++i) {
                const TDbgUnit &u = t.StopUnits[i];
                const QString unit = u.Name.isEmpty() ? QStringLiteral("anonymous block")
                                                      : QStringLiteral("%1.%2").arg(u.Owner, u.Name);
                listing += QStringLiteral("%1: %2 (line %3)\n").arg(i + 1).arg(unit).arg(t.StopStack[i].Line());
            }
        }
        a[0] = TPlValue::Str(listing);
        return TPlValue();
    });
    DbgAdd("GET_LINE_MAP", true,
           {DbgP("PROGRAM"), DbgP("MAXLINE", Out), DbgP("NUMBER_OF_ENTRY_POINTS", Out), DbgP("LINEMAP", Out)},
           [](TPlsqlRunContext &ctx, TArgs &a, const TGiven &) {
               TSessionImpl &s = DbgSession(ctx);
               const TDbgProgram p = DbgProgramOf(a[0]);
               std::vector<int> lines;
               bool debugInfo = false;
               if (!DbgUnitLines(s, p, lines, debugInfo)) {
                   // An unknown unit is a bad handle here, whereas SET_BREAKPOINT reports it as
                   // ErrorNoSuchObject.
                   return TPlValue::Int(ErrorBadHandle);
               }
               if (!debugInfo) {
                   return TPlValue::Int(ErrorNoDebugInfo);
               }
               // A unit without executable lines gives 0 and a map of one zero byte.
               const int maxLine = lines.empty() ? 0 : lines.back();
               QByteArray map(maxLine / 8 + 1, '\0');
               for (int line : lines) {
                   map[line / 8] = char(uchar(map[line / 8]) | (1u << (line % 8)));
               }
               a[1] = TPlValue::Int(maxLine);
               a[2] = TPlValue::Int(1);
               a[3] = TPlValue::Str(QString::fromLatin1(map.toHex().toUpper()));
               return TPlValue::Int(Success);
           },
           1);
}

}  // namespace

// ---- runs on the target

TPlsqlDebugRun::TPlsqlDebugRun(TSessionImpl &session, TPlsqlRunContext &context, const QString &trigger, int lineShift)
    : FTime(session, TDynWork::dwPlsql)
{
    // Must come before the debug hook is installed: the hook built below wraps whatever LineHook
    // holds at that point.
    PlsqlProfilerAttach(session, context);
    // most runs are not debugged: no reference is taken then
    if (!session.DebugTarget || !session.DebugTarget->DebugOn.load()) {
        return;
    }
    TDbgTargetPtr t = DbgTargetOf(session);
    // Keeps the target alive for the length of the run, and tells the destructor that this run was
    // counted.
    FTarget = t;
    int base = 0;
    {
        std::lock_guard<std::mutex> lock(t->M);
        // Only the outermost run resets the stepping state. A nested one, such as a trigger fired
        // by a block, continues on the stack of the run around it.
        if (t->RunDepth++ == 0) {
            t->Running = true;
            t->NeedStart = true;
            t->StepMode = 0;
            t->Stack.clear();
            t->Units.clear();
        }
        // The frames present now belong to the outer runs; this run's frames are numbered after
        // them.
        base = int(t->Stack.size());
    }
    TSessionImpl *s = &session;
    TDbgTarget *target = t.get();
    // The previous hook is copied into the lambda before LineHook is overwritten, so the profiler
    // still sees each line, and sees it before a possible stop. The target is captured as a plain
    // pointer, which FTarget keeps valid during the run.
    context.LineHook = [s, target, base, trigger, lineShift, profiler = context.LineHook](const TPlLineEvent &e) {
        if (profiler) {
            profiler(e);
        }
        DbgLineEvent(*s, *target, e, base, trigger, lineShift);
    };
}

TPlsqlDebugRun::~TPlsqlDebugRun()
{
    if (!FTarget) {
        return;
    }
    auto t = std::static_pointer_cast<TDbgTarget>(FTarget);
    std::lock_guard<std::mutex> lock(t->M);
    // The end of a nested run is not reported, since the program around it goes on.
    if (--t->RunDepth > 0) {
        return;
    }
    t->Running = false;
    t->NeedStart = false;
    t->Stack.clear();
    if (!t->Attached) {
        return;
    }
    // the debugger learns that the program ended
    TDbgRunInfo info;
    info.Terminated = 1;
    info.Reason = ReasonExit;
    // The error number the run ended with, shown to callers that ask for INFO_GETOERINFO.
    info.Oer = FOer;
    t->Info = info;
    // The frames are gone with the run, so the pointers to them have to go too.
    t->StopStack.clear();
    t->StopUnits.clear();
    // The end takes a number like a stop, which wakes SYNCHRONIZE or CONTINUE in the debugger.
    // Stopped stays false, because there is nothing to resume.
    ++t->StopSeq;
    t->Cv.notify_all();
}

// Ends both roles a session may have, debugger and target. It has to run while the session object
// still exists, because a target keeps a plain pointer to its debugger's session.
void PlsqlDebugSessionEnded(TSessionImpl &session)
{
    DbgDetach(session);
    DbgEndTarget(session);
}

void PlsqlRegisterDebugPackage()
{
    DbgRegisterConstants();
    DbgRegisterTargetSide();
    DbgRegisterDebuggerSide();
}

}  // namespace engine
