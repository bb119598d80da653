#pragma once

#include "editors/DBMSDebugger.h"
#include "editors/TabbedEditorPanel.h"

#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QToolBar;
class TfrePLSQLDebug;

// The PL/SQL debugger: one debug tab per stored object, and the debug run. The window's own
// session is the debug session; each run clones it into a target session that runs the call
// block on its worker. Every DBMS_DEBUG call goes through the Oracle manager's nested wait, so
// the window repaints while the target runs and the wait can be broken with Cancel debugger.
class TfrePanelPLSQLDebugger : public TfrePanelStandardEditor
{
    Q_OBJECT
public:
    TfrePanelPLSQLDebugger(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelPLSQLDebugger() override;

    QString GetPanelModuleName() const override { return QStringLiteral("PL/SQL debugger"); }
    void RegisterMenus(const TRegisterMenuProc &registerProc) override;
    void SetConnection(TConnID Value) override;
    TfreStandardEdit *CreateEditorFrame() override;
    bool CloseQuery() override;
    // A waiting debug call does not refuse the close: CloseQuery breaks it and the window goes
    // once it has returned. Any other call of the window refuses as in every window.
    bool StartedCallRunning() const override;

    TfrePLSQLDebug *LoadObjectSource(const QString &SchemaName, const QString &ObjectName);
    TfrePLSQLDebug *GetDebugger(int i) const;
    int DebuggerCount() const { return FileCount(); }
    TfrePLSQLDebug *GetCurrentDebugger() const;

    // Before a run: objects of the tabs without debug information are offered a compile with
    // it (their variables cannot be read otherwise). False when the user cancels the run.
    bool OfferDebugCompile();
    void StartDebugger(const QStringList &Block);
    void StopDebugger();
    void ShowCurrentLine();
    bool IsCurrentLine(const TfrePLSQLDebug *Debugger, int Line) const;
    // The line of Debugger's unit the target stands on, 0 when it stands elsewhere.
    int CurrentLineOf(const TfrePLSQLDebug *Debugger) const;

    // The services of the debug frames. Outside a run the breakpoint calls do nothing; a
    // refused breakpoint comes back as a non-zero DBMS_DEBUG result.
    int AddBreakpoint(const TDebugProgramInfo &AProg, int LineNr, int &BreakpointID);
    void RemoveBreakpoint(int BreakpointID);
    int GetLineMap(const TDebugProgramInfo &AProg, int &Maxline, QString &Linemap);
    QString GetWatchValue(const TDebugProgramInfo &AProg, const QString &VarName);
    QString GetCallStack();

    void StepOver();
    void TraceInto();
    // Cancel debugger: breaks a waiting debug call first, then ends the run.
    void CancelDebugger();

    bool DebuggerActive() const { return FDebuggerActive; }
    // A debug call waits for the server.
    bool CallWaiting() const { return FCallDepth > 0; }
    TConnID DebugConnID() const { return FDebugConnID; }
    const std::optional<TDebugRuntimeInfo> &RunInfo() const { return FRunInfo; }
    TDBMSDebugger *Debugger() const { return FDebugger; }
    TDBMSDebugger *Executor() const { return FExecutor; }
    void UpdateActions();

    QAction *acSetBreakpoint = nullptr;
    QAction *acRunProcedure = nullptr;
    QAction *acStepOver = nullptr;
    QAction *acTraceInto = nullptr;
    QAction *acProcEdit = nullptr;
    QAction *acCompile = nullptr;
    QAction *acLoadObject = nullptr;
    QAction *acCancelDebugger = nullptr;
    QAction *acAddWatch = nullptr;
    QAction *acClose = nullptr;

    TActionList *altDebugger = nullptr; // child
    QMenu *pmuDebug = nullptr;          // child
    QToolBar *tbrDebugger = nullptr;    // child

private:
    void BuildActions();
    void LoadObject();
    void Step(int BreakFlags);
    // Runs a call of the debug session; the run's pending end, cancel or close is handled once
    // the outermost call has returned.
    void DebugCall(const std::function<void()> &Call);
    void HandlePending();
    // The end event of the target block of run Serial.
    void TargetEnded(int Serial, const QString &ErrorText);
    void RefreshActiveTab();
    void ShowError(const std::exception &E);
    void ShowErrorText(const QString &Text);
    void WithFrame(const std::function<void(TfrePLSQLDebug *)> &Proc);

    TConnID FDebugConnID = NoConnection;
    TDBMSDebugger *FDebugger = nullptr; // child
    bool FDebuggerActive = false;
    TDBMSDebugger *FExecutor = nullptr; // child
    std::optional<TDebugRuntimeInfo> FRunInfo;
    QString FSessionID;

    int FRunSerial = 0;
    int FCallDepth = 0;
    bool FStopping = false;
    bool FCancelRequested = false;
    bool FCloseRequested = false;
    // The target block ended while a debug call waited: handled after the call.
    bool FTargetEndPending = false;
    QString FTargetError;
};

// Makes the PL/SQL debugger window available to its tool; the program calls it at start-up.
void RegisterPLSQLDebuggerPanel();
