#include "core/ModulePanel.h"

#include "core/FrameConfig.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"

#include <QApplication>
#include <QMenu>
#include <QToolBar>

TfreBasicModulePanel::TfreBasicModulePanel(QWidget *owner, TBrenvoModule *module)
    : TfreBasic(owner), FModule(module)
{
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

bool TfreBasicModulePanel::RefuseCloseWhileRunning()
{
    // The running call's worker, its nested event loop and its Cancel action still refer to this
    // window: it must outlive the call.
    const QString text = RunningCallMessage();
    if (text.isEmpty()) {
        return false;
    }
    DialogManager()->ShowMessage(this, text);
    return true;
}

TfreBasicModulePanel::~TfreBasicModulePanel()
{
    SetDestroying();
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
