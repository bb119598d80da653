#include "core/ModulePanel.h"

#include "core/FrameConfig.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>

namespace
{

// Every module window alive, also those made without the panel manager: a call that names no
// window is taken for each of them on its connection.
QList<const TfreBasicModulePanel *> &ModulePanelsAlive()
{
    static QList<const TfreBasicModulePanel *> panels;
    return panels;
}

QList<const TRunningCallMark *> &RunningCallMarks()
{
    static QList<const TRunningCallMark *> marks;
    return marks;
}

bool ModulePanelIsWithin(const QObject *object, const QObject *ancestor)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

const TfreBasicModulePanel *ModulePanelHolding(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (const auto *panel = qobject_cast<const TfreBasicModulePanel *>(o)) {
            return panel;
        }
    }
    return nullptr;
}

} // namespace

TfreBasicModulePanel::TfreBasicModulePanel(QWidget *owner, TBrenvoModule *module)
    : TfreBasic(owner), FModule(module)
{
    ModulePanelsAlive().append(this);
    pmuEdit = new QMenu(this);
    pmuEdit->setObjectName(QStringLiteral("pmuEdit"));
    if (ModulePanelManager) {
        ModulePanelManager->PanelCreated(this);
    }
}

QString RunningStatementCloseMessage()
{
    return QObject::tr("A statement is still running. It must be stopped with Cancel first.");
}

QString RunningExportCloseMessage()
{
    return QObject::tr("An export is still running. It must be stopped with Abort first.");
}

QString RunningScriptCloseMessage()
{
    return QObject::tr("A script is still running. It must be stopped with Cancel first.");
}

TRunningCallMark::TRunningCallMark(TConnID connID, const QObject *owner,
                                   const QObject *cancelAction)
    : FOwner(owner), FCancelAction(cancelAction)
{
    for (const QObject *source : {owner, cancelAction}) {
        const TfreBasicModulePanel *panel = ModulePanelHolding(source);
        if (panel && !FStarters.contains(panel)) {
            FStarters.append(panel);
        }
    }
    if (FStarters.isEmpty()) {
        // Many calls pass no owner, also from inside a window (dictionary reads while a page
        // loads): whichever window on the connection asked, it may be on the stack below.
        for (const TfreBasicModulePanel *panel : ModulePanelsAlive()) {
            const auto *connected = qobject_cast<const TfreBasicConnectedModulePanel *>(panel);
            if (connected && connID > 0 && connected->ConnID() == connID) {
                FStarters.append(panel);
            }
        }
    }
    RunningCallMarks().append(this);
}

TRunningCallMark::~TRunningCallMark()
{
    RunningCallMarks().removeOne(this);
}

bool TRunningCallMark::StartedBy(const TfreBasicModulePanel *panel) const
{
    return panel && FStarters.contains(panel);
}

bool TRunningCallMark::StartedWithin(const QWidget *widget) const
{
    return widget &&
           (ModulePanelIsWithin(FOwner, widget) || ModulePanelIsWithin(FCancelAction, widget));
}

bool CallRunningWithin(const QWidget *widget)
{
    for (const TRunningCallMark *mark : RunningCallMarks()) {
        if (mark->StartedWithin(widget)) {
            return true;
        }
    }
    return false;
}

bool FinishPendingEditsWithin(QWidget *widget)
{
    if (!widget) {
        return true;
    }
    QList<QPointer<QWidget>> holders;
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (dynamic_cast<TPendingEditHolder *>(child)) {
            holders.append(child);
        }
    }
    for (const QPointer<QWidget> &child : holders) {
        // Writing an edit waits for the session; a holder may be gone by the next one.
        if (auto *holder = dynamic_cast<TPendingEditHolder *>(child.data());
            holder && !holder->FinishPendingEdit()) {
            return false;
        }
    }
    return true;
}

bool TfreBasicModulePanel::StartedCallRunning() const
{
    for (const TRunningCallMark *mark : RunningCallMarks()) {
        if (mark->StartedBy(this)) {
            return true;
        }
    }
    return false;
}

QString TfreBasicModulePanel::CloseRefusalMessage() const
{
    const QString own = RunningCallMessage();
    if (!own.isEmpty()) {
        return own;
    }
    return StartedCallRunning() ? RunningStatementCloseMessage() : QString();
}

bool TfreBasicModulePanel::RefuseCloseWhileRunning()
{
    // The running call's worker, its nested event loop and its Cancel action still refer to this
    // window: it must outlive the call.
    const QString text = CloseRefusalMessage();
    if (text.isEmpty()) {
        return false;
    }
    DialogManager()->ShowMessage(this, text);
    return true;
}

TfreBasicModulePanel::~TfreBasicModulePanel()
{
    SetDestroying();
    ModulePanelsAlive().removeOne(this);
    if (ModulePanelManager) {
        ModulePanelManager->PanelDestroyed(this);
    }
}

void TfreBasicModulePanel::NotifySettingsChanged()
{
    if (IsDestroying()) {
        return;
    }
    TfreBasic::NotifySettingsChanged();
    const QColor color = ConfigColor(InterfaceConfig()->ModuleButtonbarColor);
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    }
}

QString TfreBasicModulePanel::GetPanelCaption() const
{
    return GetPanelModuleName();
}

QString TfreBasicModulePanel::GetPanelModuleName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TfreBasicModulePanel::Activate()
{
    if (FActiveHandle) {
        FActiveHandle->setFocus();
    }
    ResumeActionLists();
}

void TfreBasicModulePanel::Deactivate()
{
    SuspendActionLists();
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        FActiveHandle = focus;
    }
}

TfreBasicConnectedModulePanel::TfreBasicConnectedModulePanel(QWidget *owner, TBrenvoModule *module)
    : TfreBasicModulePanel(owner, module)
{
}

QString TfreBasicConnectedModulePanel::GetPanelCaption() const
{
    if (FConnID <= 0 || !OracleManager) {
        return TfreBasicModulePanel::GetPanelCaption();
    }
    QString caption = GetPanelModuleName();
    const QString description = OracleManager->ConnectionDescription(FConnID);
    if (!description.trimmed().isEmpty()) {
        caption += QStringLiteral(" - ") + description;
    }
    caption +=
        QStringLiteral(" [") + OracleManager->ConnectionDescriptor(FConnID) + QStringLiteral("]");
    return caption;
}

QString TfreBasicConnectedModulePanel::GetCurrentSchemaName() const
{
    return OracleManager ? OracleManager->UserName(FConnID) : QString();
}

void TfreBasicConnectedModulePanel::SetConnection(TConnID value)
{
    if (value == FConnID) {
        return;
    }
    FConnID = value;
    if (OracleManager) {
        OracleManager->RefreshConnectionMenu(value);
    }
    if (dtmBrenvoState) {
        dtmBrenvoState->PanelConnectionChanged(this);
    }
}

bool TfreBasicConnectedModulePanel::UseDBAViews() const
{
    return OracleManager && OracleManager->UseDBAViews(FConnID);
}
