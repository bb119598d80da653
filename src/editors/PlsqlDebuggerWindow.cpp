#include "editors/PlsqlDebuggerWindow.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "editors/PlsqlDebugFrame.h"
#include "dac/OraError.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>

#include <stdexcept>

namespace
{

// DBMS_DEBUG's flags and values as the run uses them.
constexpr int DebugTimeout = 180;
constexpr int InfoAll = 14;          // info_getStackDepth + info_getBreakpoint + info_getLineinfo
constexpr int BreakAnyCall = 12;
constexpr int BreakNextLine = 32;
constexpr int AbortExecution = 8192;

constexpr int InsufficientPrivileges = 1031;

// Runs one step of setting up a debug run; ORA-01031 there means the user lacks the privilege
// that debugging needs, which the error then names.
void DebugSetupStep(const QString &UserName, const std::function<void()> &Step)
{
    const QString hint =
        QCoreApplication::translate("TfrePanelPLSQLDebugger",
                                    "\n\nDebugging needs the system privilege DEBUG CONNECT SESSION. "
                                    "A database administrator grants it with:\n"
                                    "GRANT DEBUG CONNECT SESSION TO %1")
            .arg(UserName.isEmpty() ? QStringLiteral("<user>") : UserName.toUpper());
    try {
        Step();
    } catch (const EBrenvoOracleError &e) {
        if (e.ErrorCode() != InsufficientPrivileges) {
            throw;
        }
        throw EBrenvoOracleError(e.Session(), e.Message() + hint, e.ErrorCode(), e.Instance());
    } catch (const EOraError &e) {
        if (e.ErrorCode() != InsufficientPrivileges) {
            throw;
        }
        throw EOraError(e.ErrorCode(), e.Message() + hint, e.ErrorOffset());
    }
}

TOracleManager *Manager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("No Oracle manager.");
    }
    return manager;
}

} // namespace

void RegisterPLSQLDebuggerPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelPLSQLDebugger>());
}

TfrePanelPLSQLDebugger::TfrePanelPLSQLDebugger(QWidget *owner, TBrenvoModule *module)
    : TfrePanelStandardEditor(owner, module, false)
{
    setObjectName(QStringLiteral("frePanelPLSQLDebugger"));
    FDebugger = new TDBMSDebugger(this);
    FDebugger->setObjectName(QStringLiteral("FDebugger"));
    FExecutor = new TDBMSDebugger(this);
    FExecutor->setObjectName(QStringLiteral("FExecutor"));
    BuildActions();
    CreateNewEditor();
    DisableUnbuiltActions(this);
    connect(pclMain, &QTabWidget::currentChanged, this, [this](int) { UpdateActions(); });
    UpdateActions();
}

TfrePanelPLSQLDebugger::~TfrePanelPLSQLDebugger()
{
    SetDestroying();
    disconnect(pclMain, nullptr, this, nullptr);
    // A run still active (the window went without CloseQuery) leaves no session behind.
    if (FDebuggerActive && FCallDepth == 0) {
        try {
            StopDebugger();
        } catch (...) {
        }
    }
}

void TfrePanelPLSQLDebugger::BuildActions()
{
    altDebugger = new TActionList(this);
    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       const QKeySequence &key) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        if (!key.isEmpty()) {
            action->setShortcut(key);
        }
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        altDebugger->AddAction(action);
        return action;
    };
    acSetBreakpoint = make("acSetBreakpoint", tr("Set breakpoint"), tr("Toggle breakpoint"),
                           QKeySequence(Qt::Key_F5));
    acRunProcedure = make("acRunProcedure", tr("&Run ..."), tr("Run procedure or function"),
                          QKeySequence(Qt::Key_F9));
    acStepOver = make("acStepOver", tr("&Step over"), tr("Step over"), QKeySequence(Qt::Key_F8));
    acTraceInto = make("acTraceInto", tr("&Trace into"), tr("Trace into"),
                       QKeySequence(Qt::Key_F7));
    acProcEdit = make("acProcEdit", tr("Procedure editor"), tr("Open in procedure editor"), {});
    acCompile = make("acCompile", tr("&Compile"),
                     tr("Compile the current object with debug information"),
                     QKeySequence(Qt::CTRL | Qt::Key_F9));
    acLoadObject = make("acLoadObject", tr("&Load object ..."),
                        tr("Load a PL/SQL object from the database"), {});
    acCancelDebugger = make("acCancelDebugger", tr("&Cancel debugger"),
                            tr("Cancels the current debugger session"),
                            QKeySequence(Qt::CTRL | Qt::Key_F2));
    acAddWatch = make("acAddWatch", tr("&Add watch ..."), tr("Add a new watch"),
                      QKeySequence(Qt::CTRL | Qt::Key_F7));
    acClose = make("acClose", tr("&Close object"), tr("Close the current database object"), {});

    auto guarded = [this](QAction *action, const std::function<void()> &handler) {
        connect(action, &QAction::triggered, this, [this, handler] {
            try {
                handler();
            } catch (const std::exception &e) {
                ShowError(e);
            }
            UpdateActions();
        });
    };
    guarded(acSetBreakpoint, [this] { WithFrame([](TfrePLSQLDebug *f) { f->SetBreakpoint(); }); });
    guarded(acRunProcedure, [this] { WithFrame([](TfrePLSQLDebug *f) { f->RunProcedure(); }); });
    guarded(acStepOver, [this] { StepOver(); });
    guarded(acTraceInto, [this] { TraceInto(); });
    guarded(acProcEdit, [this] { WithFrame([](TfrePLSQLDebug *f) { f->OpenInPLSQLEditor(); }); });
    guarded(acCompile, [this] { WithFrame([](TfrePLSQLDebug *f) { f->Compile(); }); });
    guarded(acLoadObject, [this] { LoadObject(); });
    guarded(acCancelDebugger, [this] { CancelDebugger(); });
    guarded(acAddWatch, [this] { WithFrame([](TfrePLSQLDebug *f) { f->AddWatch(); }); });
    guarded(acClose, [this] {
        if (TfrePLSQLDebug *frame = GetCurrentDebugger()) {
            CloseThisFile(frame);
        }
    });

    pmuDebug = new QMenu(tr("&Debug"), this);
    pmuDebug->setObjectName(QStringLiteral("pmuDebug"));
    pmuDebug->addActions({acLoadObject, acClose, acCompile});
    pmuDebug->addSeparator();
    pmuDebug->addActions({acAddWatch, acSetBreakpoint});
    pmuDebug->addSeparator();
    pmuDebug->addActions({acRunProcedure, acCancelDebugger});
    pmuDebug->addSeparator();
    pmuDebug->addActions({acStepOver, acTraceInto});

    tbrDebugger = new QToolBar(dplMain);
    tbrDebugger->setObjectName(QStringLiteral("tbrDebugger"));
    tbrDebugger->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbrDebugger->addActions({acRunProcedure, acCompile, acCancelDebugger});
    tbrDebugger->addSeparator();
    tbrDebugger->addActions({acStepOver, acTraceInto});
    tbrDebugger->addSeparator();
    tbrDebugger->addActions({acSetBreakpoint, acAddWatch});
    tbrDebugger->addSeparator();
    tbrDebugger->addActions({acLoadObject, acClose, acProcEdit});
    dplMain->layout()->addWidget(tbrDebugger);
}

void TfrePanelPLSQLDebugger::RegisterMenus(const TRegisterMenuProc &registerProc)
{
    TfrePanelStandardEditor::RegisterMenus(registerProc);
    if (registerProc) {
        registerProc(tr("&Debug"), pmuDebug, -1, 0);
    }
}

void TfrePanelPLSQLDebugger::SetConnection(TConnID Value)
{
    TfrePanelStandardEditor::SetConnection(Value);
    TOracleManager *manager = TOracleManager::Instance();
    FDebugger->SetSession(manager ? manager->FindSession(Value) : nullptr);
    for (int i = 0; i < DebuggerCount(); ++i) {
        GetDebugger(i)->SetDebugWindow(this);
    }
}

TfreStandardEdit *TfrePanelPLSQLDebugger::CreateEditorFrame()
{
    auto *frame = new TfrePLSQLDebug(this);
    frame->SetDebugWindow(this);
    connect(frame->Editor(), &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { UpdateActions(); });
    return frame;
}

TfrePLSQLDebug *TfrePanelPLSQLDebugger::GetDebugger(int i) const
{
    return qobject_cast<TfrePLSQLDebug *>(GetFiles(i));
}

TfrePLSQLDebug *TfrePanelPLSQLDebugger::GetCurrentDebugger() const
{
    return qobject_cast<TfrePLSQLDebug *>(GetCurrentFile());
}

void TfrePanelPLSQLDebugger::WithFrame(const std::function<void(TfrePLSQLDebug *)> &Proc)
{
    if (TfrePLSQLDebug *frame = GetCurrentDebugger()) {
        Proc(frame);
    }
}

void TfrePanelPLSQLDebugger::ShowError(const std::exception &E)
{
    DisplayErrorMessage(this, E);
}

void TfrePanelPLSQLDebugger::ShowErrorText(const QString &Text)
{
    ShowError(std::runtime_error(Text.toStdString()));
}

void TfrePanelPLSQLDebugger::UpdateActions()
{
    if (IsDestroying() || acSetBreakpoint == nullptr) {
        return;
    }
    TfrePLSQLDebug *frame = GetCurrentDebugger();
    const bool hasObject = frame && !frame->ObjectName().isEmpty();
    const bool waiting = FCallDepth > 0;
    const bool idle = !FDebuggerActive && !waiting;
    acSetBreakpoint->setEnabled(idle && hasObject && !frame->IsBlankLine(frame->CaretLine()));
    acRunProcedure->setEnabled(idle && hasObject);
    acCompile->setEnabled(idle && hasObject);
    acClose->setEnabled(idle && hasObject);
    const bool standing = FDebuggerActive && !waiting && FRunInfo && FRunInfo->Terminated == 0;
    acStepOver->setEnabled(standing);
    acTraceInto->setEnabled(standing);
    acCancelDebugger->setEnabled(FDebuggerActive && !FStopping);
    acAddWatch->setEnabled(!waiting && hasObject);
    acLoadObject->setEnabled(!waiting);
    acProcEdit->setEnabled(!waiting && frame != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Objects

void TfrePanelPLSQLDebugger::LoadObject()
{
    TfrmSelectPLSQLObjectDialog dialog(this);
    dialog.SetConnection(ConnID());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    LoadObjectSource(Manager()->GetCurrentSchema(ConnID()), dialog.GetSelectedObject());
}

TfrePLSQLDebug *TfrePanelPLSQLDebugger::LoadObjectSource(const QString &SchemaName,
                                                         const QString &ObjectName)
{
    auto *frame = qobject_cast<TfrePLSQLDebug *>(GetReusableFile());
    struct TCaptions {
        TfrePanelPLSQLDebugger *Self;
        ~TCaptions()
        {
            Self->UpdateTabCaptions();
            Self->UpdateActions();
        }
    } captions{this};
    frame->LoadObjectSource(SchemaName, ObjectName);
    frame->UpdateWatchList();
    return frame;
}

// ---------------------------------------------------------------------------------------------
// Server services of the frames

int TfrePanelPLSQLDebugger::AddBreakpoint(const TDebugProgramInfo &AProg, int LineNr,
                                          int &BreakpointID)
{
    if (!FDebuggerActive) {
        return 0;
    }
    int result = 0;
    DebugCall([&] { result = FDebugger->SetBreakpoint(AProg, LineNr, BreakpointID, 0, 1); });
    return result;
}

void TfrePanelPLSQLDebugger::RemoveBreakpoint(int BreakpointID)
{
    if (!FDebuggerActive) {
        return;
    }
    DebugCall([&] { FDebugger->DeleteBreakpoint(BreakpointID); });
}

int TfrePanelPLSQLDebugger::GetLineMap(const TDebugProgramInfo &AProg, int &Maxline,
                                       QString &Linemap)
{
    if (FDebugger->Session() == nullptr) {
        return -1;
    }
    int entries = 0;
    int result = 0;
    DebugCall([&] { result = FDebugger->GetLineMap(AProg, Maxline, entries, Linemap); });
    return result;
}

QString TfrePanelPLSQLDebugger::GetWatchValue(const TDebugProgramInfo &AProg,
                                              const QString &VarName)
{
    (void)AProg;
    // Outside a run, and once the target has finished, there is nothing to read.
    if (!FDebuggerActive || !FRunInfo || FRunInfo->Terminated != 0) {
        return QStringLiteral("n/a");
    }
    QString value;
    int result = 0;
    try {
        DebugCall([&] { result = FDebugger->GetValue(VarName, 0, value, QString()); });
    } catch (const std::exception &e) {
        return QStringLiteral("internal error (") + QString::fromUtf8(e.what()) + u')';
    }
    // A watch reads the variable of the unit the target stands in.
    const QString unit = FRunInfo && !FRunInfo->ProgramInfo.Name.isEmpty()
                             ? FRunInfo->ProgramInfo.Owner + u'.' + FRunInfo->ProgramInfo.Name
                             : tr("the anonymous block");
    switch (result) {
    case DebugResult::Success:
        return value;
    case DebugResult::NullValue:
        return QStringLiteral("NULL");
    case DebugResult::NoDebugInfo:
        return tr("not available: %1 has no debug information (compile it with debug)").arg(unit);
    case DebugResult::NoSuchObject:
        return tr("not available: no such variable or parameter in %1").arg(unit);
    case DebugResult::UnknownType:
    case DebugResult::IndexedTable:
        return tr("not available: a value of this type cannot be shown");
    default:
        return QStringLiteral("internal error (") + QString::number(result) + u')';
    }
}

QString TfrePanelPLSQLDebugger::GetCallStack()
{
    // A detached debug session, or a finished target, has no stack to show.
    if (!FDebuggerActive || !FRunInfo || FRunInfo->Terminated != 0) {
        return {};
    }
    QString backtrace;
    try {
        DebugCall([&] { FDebugger->PrintBacktrace(backtrace); });
    } catch (const std::exception &e) {
        return tr("The call stack cannot be read: %1").arg(QString::fromUtf8(e.what()));
    }
    return backtrace;
}

// ---------------------------------------------------------------------------------------------
// The run

void TfrePanelPLSQLDebugger::DebugCall(const std::function<void()> &Call)
{
    ++FCallDepth;
    if (FCallDepth == 1) {
        UpdateActions();
    }
    struct TBack {
        TfrePanelPLSQLDebugger *Self;
        ~TBack()
        {
            --Self->FCallDepth;
            if (Self->FCallDepth == 0) {
                Self->UpdateActions();
            }
        }
    } back{this};
    Call();
}

bool TfrePanelPLSQLDebugger::OfferDebugCompile()
{
    QList<TfrePLSQLDebug *> missing;
    QStringList names;
    for (int i = 0; i < DebuggerCount(); ++i) {
        TfrePLSQLDebug *frame = GetDebugger(i);
        if (frame == nullptr || frame->ObjectName().isEmpty()) {
            continue;
        }
        // The object may have been compiled elsewhere since it was loaded.
        frame->LoadLineMap();
        if (frame->LacksDebugInfo()) {
            missing.append(frame);
            names.append(frame->GetEditorTitle());
        }
    }
    if (missing.isEmpty()) {
        return true;
    }
    const QMessageBox::StandardButton answer = DialogManager()->Confirm(
        this,
        tr("To debug you must first compile your packages with debug information!\n"
           "Without it the debugger cannot show the variables of: %1\n\n"
           "Compile with debug information now?")
            .arg(names.join(QStringLiteral(", "))),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) {
        return false;
    }
    if (answer == QMessageBox::Yes) {
        for (TfrePLSQLDebug *frame : std::as_const(missing)) {
            frame->Compile();
        }
    }
    return true;
}

void TfrePanelPLSQLDebugger::StartDebugger(const QStringList &Block)
{
    if (FDebuggerActive) {
        return;
    }
    TOracleManager *manager = Manager();
    FDebuggerActive = true;
    FRunInfo = TDebugRuntimeInfo{};
    FCancelRequested = false;
    FTargetEndPending = false;
    FTargetError.clear();
    const int serial = ++FRunSerial;
    UpdateActions();
    try {
        FDebugConnID = manager->CloneConnection(ConnID(), QStringLiteral("PL/SQL debugger"));
    } catch (...) {
        FDebuggerActive = false;
        FRunInfo.reset();
        FDebugConnID = NoConnection;
        UpdateActions();
        throw;
    }
    try {
        FExecutor->SetSession(manager->FindSession(FDebugConnID));
        DebugSetupStep(manager->GetUserName(ConnID()), [&] {
            manager->ExecQuery(FDebugConnID, this,
                               QStringLiteral("alter session set plsql_debug = true"), true);
            DebugCall([&] {
                int major = 0;
                int minor = 0;
                FExecutor->ProbeVersion(major, minor);
                FExecutor->SetTimeout(DebugTimeout);
                FExecutor->SetTimeoutBehaviour(0);
                FExecutor->SelfCheck(DebugTimeout);
            });
            manager->EnableDBMSOutput(FDebugConnID);
            DebugCall([&] {
                FSessionID = FExecutor->Initialize(QString(), 0, QString(), QString());
                FExecutor->DebugOn(true, false);
                int major = 0;
                int minor = 0;
                FDebugger->ProbeVersion(major, minor);
                FDebugger->SetTimeout(DebugTimeout);
                FDebugger->SetTimeoutBehaviour(0);
                FDebugger->SelfCheck(DebugTimeout);
                FDebugger->AttachSession(FSessionID, 0);
            });
        });
        for (int i = 0; i < DebuggerCount(); ++i) {
            GetDebugger(i)->SetAllBreakpoints();
        }
        QPointer<TfrePanelPLSQLDebugger> self(this);
        manager->ExecThreadedQuery(FDebugConnID, Block, [self, serial](const QString &error) {
            if (self) {
                self->TargetEnded(serial, error);
            }
        });
        DebugCall([&] {
            FDebugger->Synchronize(*FRunInfo, InfoAll);
            FDebugger->GetRuntimeInfo(InfoAll, *FRunInfo);
            FDebugger->Continue(*FRunInfo, 0, InfoAll);
        });
    } catch (...) {
        // The start failed: no target is left behind.
        FExecutor->SetSession(nullptr);
        try {
            FDebugger->DetachSession();
        } catch (...) {
        }
        const TConnID target = FDebugConnID;
        FDebugConnID = NoConnection;
        FDebuggerActive = false;
        FRunInfo.reset();
        FSessionID.clear();
        ++FRunSerial;
        try {
            manager->EndConnection(target);
        } catch (...) {
        }
        for (int i = 0; i < DebuggerCount(); ++i) {
            GetDebugger(i)->RemoveAllBreakpoints();
        }
        UpdateActions();
        // A start broken by Cancel debugger or by closing the window is no error to show.
        const bool broken = FCancelRequested || FCloseRequested;
        HandlePending();
        if (broken) {
            return;
        }
        throw;
    }
    ShowCurrentLine();
    RefreshActiveTab();
    UpdateActions();
    HandlePending();
}

void TfrePanelPLSQLDebugger::RefreshActiveTab()
{
    if (TfrePLSQLDebug *frame = GetCurrentDebugger()) {
        frame->UpdateWatchList();
        frame->UpdateCallstack();
        frame->UpdateCurrentLine();
        frame->Editor()->update();
    }
}

void TfrePanelPLSQLDebugger::Step(int BreakFlags)
{
    // A finished target only waits for the end of its block.
    if (!FDebuggerActive || !FRunInfo || FCallDepth > 0 || FRunInfo->Terminated != 0) {
        return;
    }
    try {
        DebugCall([&] { FDebugger->Continue(*FRunInfo, BreakFlags, InfoAll); });
        ShowCurrentLine();
        RefreshActiveTab();
    } catch (const std::exception &e) {
        // A broken wait (Cancel debugger, closing) ends the run below, without its error.
        if (!FCancelRequested && !FCloseRequested) {
            ShowError(e);
        }
    }
    HandlePending();
}

void TfrePanelPLSQLDebugger::StepOver()
{
    Step(BreakNextLine);
}

void TfrePanelPLSQLDebugger::TraceInto()
{
    Step(BreakAnyCall);
}

void TfrePanelPLSQLDebugger::ShowCurrentLine()
{
    if (!FRunInfo) {
        return;
    }
    // Outside a named unit (the call block) the target runs on to its next stop; a finished
    // target shows nothing and waits for the end of its block.
    while (FRunInfo && FRunInfo->Terminated == 0 && FRunInfo->ProgramInfo.Name.isEmpty() &&
           !FCancelRequested && !FCloseRequested) {
        DebugCall([&] { FDebugger->Continue(*FRunInfo, 0, InfoAll); });
    }
    if (!FRunInfo || FRunInfo->Terminated != 0 || FRunInfo->ProgramInfo.Name.isEmpty()) {
        for (int i = 0; i < DebuggerCount(); ++i) {
            GetDebugger(i)->UpdateCurrentLine();
        }
        return;
    }
    const QString owner = FRunInfo->ProgramInfo.Owner;
    const QString name = FRunInfo->ProgramInfo.Name;
    auto matches = [&](TfrePLSQLDebug *f) {
        return f && f->SchemaName() == owner && f->ObjectName() == name;
    };
    TfrePLSQLDebug *target = GetCurrentDebugger();
    if (!matches(target)) {
        target = nullptr;
        for (int i = 0; i < DebuggerCount() && target == nullptr; ++i) {
            if (matches(GetDebugger(i))) {
                target = GetDebugger(i);
            }
        }
        if (target == nullptr) {
            target = LoadObjectSource(owner, name);
        }
        if (target != GetCurrentDebugger()) {
            ShowFileIndex(IndexOfFile(target));
        }
    }
    for (int i = 0; i < DebuggerCount(); ++i) {
        GetDebugger(i)->UpdateCurrentLine();
    }
    target->Editor()->setCursorPosition(FRunInfo->LineNr - 1, 0);
    target->Editor()->ensureLineVisible(FRunInfo->LineNr - 1);
    target->Editor()->update();
}

int TfrePanelPLSQLDebugger::CurrentLineOf(const TfrePLSQLDebug *Debugger) const
{
    if (!FRunInfo || Debugger == nullptr || FRunInfo->Terminated != 0 ||
        FRunInfo->ProgramInfo.Owner != Debugger->SchemaName() ||
        FRunInfo->ProgramInfo.Name != Debugger->ObjectName()) {
        return 0;
    }
    return FRunInfo->LineNr;
}

bool TfrePanelPLSQLDebugger::IsCurrentLine(const TfrePLSQLDebug *Debugger, int Line) const
{
    return Line > 0 && CurrentLineOf(Debugger) == Line;
}

void TfrePanelPLSQLDebugger::CancelDebugger()
{
    if (!FDebuggerActive) {
        return;
    }
    if (FCallDepth > 0) {
        // The waiting call is broken; the run ends once it has returned.
        FCancelRequested = true;
        if (TBrenvoQuery *query = FDebugger->Query()) {
            query->BreakExec();
        }
        UpdateActions();
        return;
    }
    StopDebugger();
}

void TfrePanelPLSQLDebugger::TargetEnded(int Serial, const QString &ErrorText)
{
    // The end of a block whose run has already stopped changes nothing.
    if (Serial != FRunSerial || !FDebuggerActive) {
        return;
    }
    FTargetEndPending = true;
    FTargetError = ErrorText;
    if (FCallDepth == 0 && !FStopping) {
        HandlePending();
    }
}

void TfrePanelPLSQLDebugger::HandlePending()
{
    if (FCallDepth > 0 || FStopping) {
        return;
    }
    if (FDebuggerActive && (FCancelRequested || FCloseRequested || FTargetEndPending)) {
        const QString error = FTargetEndPending ? FTargetError : QString();
        try {
            StopDebugger();
        } catch (const std::exception &e) {
            if (!FCloseRequested) {
                ShowError(e);
            }
        }
        if (!error.isEmpty() && !FCloseRequested) {
            ShowErrorText(error);
        }
    }
    FCancelRequested = false;
    FTargetEndPending = false;
    FTargetError.clear();
    if (FCloseRequested) {
        FCloseRequested = false;
        // The nested wait has returned: the window can go now.
        deleteLater();
    }
}

void TfrePanelPLSQLDebugger::StopDebugger()
{
    if (!FDebuggerActive || FStopping) {
        return;
    }
    TOracleManager *manager = Manager();
    FStopping = true;
    UpdateActions();
    std::exception_ptr error;
    auto attempt = [&error](const std::function<void()> &Proc) {
        try {
            Proc();
        } catch (...) {
            if (!error) {
                error = std::current_exception();
            }
        }
    };
    for (int i = 0; i < DebuggerCount(); ++i) {
        TfrePLSQLDebug *frame = GetDebugger(i);
        attempt([frame] { frame->RemoveAllBreakpoints(); });
    }
    attempt([&] {
        DebugCall([&] {
            if (FRunInfo && FDebugger->TargetProgramRunning()) {
                FDebugger->Continue(*FRunInfo, AbortExecution, 0);
            }
        });
    });
    attempt([&] { DebugCall([&] { FDebugger->DetachSession(); }); });
    attempt([&] { DebugCall([&] { FExecutor->DebugOff(); }); });
    FExecutor->SetSession(nullptr);
    QStringList output;
    attempt([&] { manager->GetDBMSOutput(FDebugConnID, output); });
    if (TfrePLSQLDebug *frame = GetCurrentDebugger()) {
        frame->mmoDBMSOutput->setPlainText(output.join(u'\n'));
    }
    const TConnID target = FDebugConnID;
    FDebugConnID = NoConnection;
    FDebuggerActive = false;
    FSessionID.clear();
    FRunInfo.reset();
    ++FRunSerial;
    attempt([&] { manager->EndConnection(target); });
    FStopping = false;
    for (int i = 0; i < DebuggerCount(); ++i) {
        TfrePLSQLDebug *frame = GetDebugger(i);
        frame->UpdateWatchList();
        frame->UpdateCallstack();
        frame->UpdateCurrentLine();
    }
    if (TfrePLSQLDebug *frame = GetCurrentDebugger()) {
        frame->Editor()->update();
    }
    UpdateActions();
    if (error) {
        std::rethrow_exception(error);
    }
}

bool TfrePanelPLSQLDebugger::StartedCallRunning() const
{
    return FCallDepth == 0 && TfrePanelStandardEditor::StartedCallRunning();
}

bool TfrePanelPLSQLDebugger::CloseQuery()
{
    if (FCallDepth > 0) {
        // The window goes once the broken call has returned, never under its wait.
        FCloseRequested = true;
        if (TBrenvoQuery *query = FDebugger->Query()) {
            query->BreakExec();
        }
        return false;
    }
    if (FDebuggerActive) {
        try {
            StopDebugger();
        } catch (const std::exception &e) {
            ShowError(e);
        }
    }
    return TfrePanelStandardEditor::CloseQuery();
}
