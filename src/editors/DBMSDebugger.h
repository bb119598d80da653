#pragma once

// The client of the server's DBMS_DEBUG package for one session: every operation is one
// anonymous block run on the debugger's own statement object, inputs bound by name (b1, b2, ..)
// and results read from output binds (o1, o2, ..).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TBrenvoQuery;
class TBrenvoSession;

// The result codes of DBMS_DEBUG's functions that the program tells apart.
namespace DebugResult {
constexpr int Success = 0;
constexpr int BogusFrame = 1;
constexpr int NoDebugInfo = 2;
constexpr int NoSuchObject = 3;
constexpr int UnknownType = 4;
constexpr int IndexedTable = 18;
constexpr int NullValue = 32;
} // namespace DebugResult

// Mirror of DBMS_DEBUG.PROGRAM_INFO.
struct TDebugProgramInfo {
    int NameSpace = 0;  // 0 cursor, 1 package header or top-level unit, 2 package or type body, 3 trigger
    QString Name;
    QString Owner;
    QString Dblink;
    int LineNr = 0;
    int LibUnitType = 0;
    QString EntrypointName;
};

// Mirror of DBMS_DEBUG.RUNTIME_INFO.
struct TDebugRuntimeInfo {
    int LineNr = 0;
    int Terminated = 0;
    int Breakpoint = 0;
    int StackDepth = 0;
    int InterpreterDepth = 0;
    int Reason = 0;
    TDebugProgramInfo ProgramInfo;
    int Oer = 0;
};

// One breakpoint of a debug editor.
struct TBreakpoint {
    int LineNr = 0;        // editor line, counted from 1
    QString Condition;     // kept and shown, never sent to the server
    int BreakpointID = 0;  // the server's number, 0 until set
};

class TDBMSDebugger : public QObject
{
    Q_OBJECT
public:
    explicit TDBMSDebugger(QObject *AOwner = nullptr);

    TBrenvoSession *Session() const { return FSession.data(); }
    // Binds the statement object to the session; none detaches it.
    void SetSession(TBrenvoSession *Value);

    void AttachSession(const QString &DebugSessionId, int Diagnostics);
    void Continue(TDebugRuntimeInfo &RunInfo, int BreakFlags, int InfoRequested);
    void DebugOff();
    void DebugOn(bool NoClientSidePlSql, bool Immediate);
    int DeleteBreakpoint(int BreakpointNr);
    void DetachSession();
    // Linemap: the line map as hexadecimal text.
    int GetLineMap(const TDebugProgramInfo &ProgInfo, int &Maxline, int &NumberOfEntries, QString &Linemap);
    int GetRuntimeInfo(int InfoRequested, TDebugRuntimeInfo &RunInfo);
    int GetValue(const QString &VariableName, int FrameNr, QString &ScalarValue, const QString &Format);
    QString Initialize(const QString &DebugSessionId, int Diagnostics, const QString &DebugRole,
                       const QString &DebugRolePassword);
    void Ping();
    void PrintBacktrace(QString &Backtrace);
    void ProbeVersion(int &Major, int &Minor);
    void SelfCheck(int Timeout);
    int SetBreakpoint(const TDebugProgramInfo &ProgInfo, int LineNr, int &BreakpointNr, int Fuzzy, int Iterations);
    int SetTimeout(int Timeout);
    void SetTimeoutBehaviour(int Behaviour);
    void Synchronize(TDebugRuntimeInfo &RunInfo, int InfoRequested);
    bool TargetProgramRunning();

    // The statement object the blocks run on.
    TBrenvoQuery *Query() const { return FQuery; }

private:
    // Empties the statement, writes the block, binds the inputs by name and declares the
    // outputs (names in integers are integer outputs, in strings string outputs); then runs it
    // on the session through the Oracle manager.
    // FirstInOut: b1 also brings a string back.
    void Run(const QStringList &Lines, const QVariantList &Inputs, const QStringList &Integers = {},
             const QStringList &Strings = {}, bool FirstInOut = false);
    int OutInteger(const QString &Name) const;
    QString OutString(const QString &Name) const;
    // o2..o15 of the run-record blocks into a run record.
    TDebugRuntimeInfo RunInfoFromOutputs() const;
    static QStringList RunInfoAssignments();
    static QStringList RunInfoOutputs();
    static QVariantList RunInfoInputs(const TDebugRuntimeInfo &RunInfo);

    TBrenvoQuery *FQuery = nullptr;  // owned as a child
    QPointer<TBrenvoSession> FSession;
};
