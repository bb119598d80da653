#include "core/ModulePanelManager.h"

#include "core/BasicForms.h"
#include "core/FrameConfig.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/Seams.h"
#include "core/TabStyling.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QVBoxLayout>

TModulePanelManager *ModulePanelManager = nullptr;

TModulePanelManager::TModulePanelManager(QWidget *workArea, QLabel *title)
    : FTitle(title), FWorkArea(workArea)
{
    if (FWorkArea && !FWorkArea->layout()) {
        auto *layout = new QVBoxLayout(FWorkArea);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

TModulePanelManager::~TModulePanelManager()
{
    qDeleteAll(FWindowActions);
    FWindowActions.clear();
    if (ModulePanelManager == this) {
        ModulePanelManager = nullptr;
    }
}

TfreBasicModulePanel *TModulePanelManager::NewPanel(const TBasicModulePanelClass *panelClass,
                                                    TBrenvoModule *module)
{
    TfreBasicModulePanel *panel = panelClass->Create(FWorkArea, module);
    try {
        panel->setObjectName(QString());
        // Hidden until activated, also when the work area is shown later.
        panel->hide();
        if (FWorkArea && FWorkArea->layout()) {
            FWorkArea->layout()->addWidget(panel);
        }
        // The window's own controls exist only now that its constructor has run.
        StyleOwnedComponents(panel);
        panel->NotifySettingsChanged();
        if (dtmBrenvoState) {
            dtmBrenvoState->PanelCreated(panel);
        }
    } catch (...) {
        delete panel;
        throw;
    }
    // The window is complete only now: its caption can be asked.
    RebuildWindowMenu();
    emit OnPanelListChange();
    return panel;
}

TfreBasicModulePanel *
TModulePanelManager::CreateModulePanel(const TBasicModulePanelClass *panelClass,
                                       TBrenvoModule *module)
{
    TfreBasicModulePanel *panel = NewPanel(panelClass, module);
    ActivatePanel(panel);
    return panel;
}

TfreBasicConnectedModulePanel *
TModulePanelManager::CreateConnectedModulePanel(const TBasicModulePanelClass *panelClass,
                                                TBrenvoModule *module, TConnID connID)
{
    TfreBasicConnectedModulePanel *panel = nullptr;
    const TCreateNewWindows policy = GeneralConfig()->CreateNewWindows;
    if (policy != cnwUnlimited) {
        for (TfreBasicModulePanel *p : FPanels) {
            auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(p);
            if (!connected || !p->metaObject()->inherits(panelClass->Meta)) {
                continue;
            }
            if (policy == cnwOnlyOne || connected->ConnID() == connID) {
                panel = connected;
                break;
            }
        }
    }
    if (!panel) {
        TfreBasicModulePanel *created = NewPanel(panelClass, module);
        panel = qobject_cast<TfreBasicConnectedModulePanel *>(created);
        if (!panel) {
            // A class registered as connection-bound that is not: show it as it is.
            ActivatePanel(created);
            return nullptr;
        }
    }
    if (panel->ConnID() != connID) {
        panel->SetConnection(connID);
        // The caption names the connection.
        RebuildWindowMenu();
        emit OnPanelListChange();
    }
    ActivatePanel(panel);
    return panel;
}

void TModulePanelManager::CreateDefaultPanels(TConnID connID)
{
    for (const QString &entry : *GeneralConfig()->DefaultWindows) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        if (value.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        if (TBrenvoModule *module = ModuleManager()->FindModuleByName(name)) {
            module->Execute(connID);
        }
    }
}

void TModulePanelManager::ActivatePanel(TfreBasicModulePanel *panel)
{
    for (TfreBasicModulePanel *p : FPanels) {
        if (!p->isHidden()) {
            p->Deactivate();
            p->hide();
            if (MainMenuMerger) {
                MainMenuMerger->ModulePanelDeActivated(p);
            }
        }
    }
    FActivePanel = nullptr;
    if (panel) {
        panel->show();
        panel->Activate();
        panel->raise();
        if (MainMenuMerger) {
            MainMenuMerger->ModulePanelActivated(panel);
        }
    }
    FActivePanel = panel;
    if (FTitle) {
        FTitle->setText(panel ? panel->GetPanelCaption() : QString());
    }
    if (MainMenuMerger) {
        MainMenuMerger->CloseFindDialog();
    }
    UpdateWindowChecks();
    emit OnSelectionChange();
    if (panel) {
        panel->AfterActivate();
    }
}

void TModulePanelManager::NextPanel()
{
    if (FPanels.isEmpty()) {
        return;
    }
    const qsizetype index = FPanels.indexOf(FActivePanel);
    ActivatePanel(FPanels.at(index < 0 ? 0 : (index + 1) % FPanels.size()));
}

void TModulePanelManager::PriorPanel()
{
    if (FPanels.isEmpty()) {
        return;
    }
    const qsizetype index = FPanels.indexOf(FActivePanel);
    ActivatePanel(FPanels.at(index < 0 ? 0 : (index + FPanels.size() - 1) % FPanels.size()));
}

TConnID TModulePanelManager::GetCurrentConnection() const
{
    if (auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(FActivePanel)) {
        return connected->ConnID();
    }
    if (OracleManager && OracleManager->ConnectionCount() > 0) {
        return OracleManager->FirstConnection();
    }
    return NoConnection;
}

QList<TfreBasicConnectedModulePanel *> TModulePanelManager::ConnectedPanels(TConnID connID) const
{
    QList<TfreBasicConnectedModulePanel *> result;
    for (TfreBasicModulePanel *p : FPanels) {
        auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(p);
        if (connected && connected->ConnID() == connID) {
            result.append(connected);
        }
    }
    return result;
}

void TModulePanelManager::SetConnectionActivePanel(TConnID connID)
{
    auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(FActivePanel);
    if (connected && connected->ConnID() != connID) {
        connected->SetConnection(connID);
        emit OnSelectionChange();
    }
}

void TModulePanelManager::ReConnect(TConnID connID)
{
    for (TfreBasicConnectedModulePanel *p : ConnectedPanels(connID)) {
        p->SetConnection(connID);
    }
}

void TModulePanelManager::ReplaceConnections(TConnID oldConnID, TConnID newConnID)
{
    for (TfreBasicConnectedModulePanel *p : ConnectedPanels(oldConnID)) {
        p->SetConnection(newConnID);
    }
    if (!FPanels.isEmpty()) {
        emit OnSelectionChange();
    }
}

bool TModulePanelManager::CloseAllConnectedPanels(TConnID connID)
{
    // A window whose call still runs keeps its connection, before any window is moved or asked.
    for (TfreBasicConnectedModulePanel *p : ConnectedPanels(connID)) {
        if (p->RefuseCloseWhileRunning()) {
            emit OnFileListChange();
            return false;
        }
    }
    if (GeneralConfig()->CreateNewWindows == cnwOnlyOne && OracleManager) {
        for (TfreBasicConnectedModulePanel *p : ConnectedPanels(connID)) {
            const TConnID other = OracleManager->OtherConnectionFor(p->Module(), connID);
            if (other > 0 && other != connID) {
                p->SetConnection(other);
            }
        }
    }
    QList<QPointer<TfreBasicConnectedModulePanel>> remaining;
    for (TfreBasicConnectedModulePanel *p : ConnectedPanels(connID)) {
        remaining.append(p);
    }
    bool refused = false;
    for (const QPointer<TfreBasicConnectedModulePanel> &p : remaining) {
        if (p && !p->CloseQuery()) {
            refused = true;
            break;
        }
    }
    if (!refused) {
        for (const QPointer<TfreBasicConnectedModulePanel> &p : remaining) {
            FreePanel(p.data());
        }
    }
    emit OnFileListChange();
    return !refused;
}

bool TModulePanelManager::ClosePanel(TfreBasicModulePanel *panel)
{
    QPointer<TfreBasicModulePanel> guard(panel);
    if (!panel || panel->RefuseCloseWhileRunning() || !FinishPendingEditsWithin(panel) ||
        !panel->CloseQuery()) {
        return false;
    }
    // CloseQuery may have asked in a nested event loop, where the window may have gone.
    if (!guard) {
        return false;
    }
    FreePanel(guard.data());
    return true;
}

void TModulePanelManager::CloseAllPanels()
{
    // No window is activated in between: all of them go.
    FClosingAll = true;
    while (!FPanels.isEmpty()) {
        FreePanel(FPanels.first());
    }
    FClosingAll = false;
}

void TModulePanelManager::FreePanel(TfreBasicModulePanel *panel)
{
    if (!panel) {
        return;
    }
    // Hidden first: the window's own part is destroyed before its base's, and the base brings the
    // next window forward, which may run the event loop. A visible window would be painted there
    // with its own part gone.
    panel->hide();
    delete panel;
}

void TModulePanelManager::ApplicationActivate()
{
    for (TfreBasicModulePanel *p : QList<TfreBasicModulePanel *>(FPanels)) {
        p->ApplicationActivate();
    }
}

void TModulePanelManager::PanelCreated(TfreBasicModulePanel *panel)
{
    // Called from the window's constructor: the menu and the listeners hear of the window once
    // it is set up.
    if (!FPanels.contains(panel)) {
        FPanels.append(panel);
    }
}

void TModulePanelManager::PanelDestroyed(TfreBasicModulePanel *panel)
{
    const qsizetype index = FPanels.indexOf(panel);
    if (index < 0) {
        return;
    }
    if (panel == FActivePanel) {
        if (MainMenuMerger) {
            MainMenuMerger->ModulePanelDeActivated(panel);
        }
        FActivePanel = nullptr;
        if (FTitle) {
            FTitle->clear();
        }
    }
    FPanels.removeAt(index);
    if (dtmBrenvoState) {
        dtmBrenvoState->PanelDestroyed(panel);
    }
    if (!FActivePanel && !FPanels.isEmpty() && !FClosingAll) {
        ActivatePanel(FPanels.at(std::min(index, FPanels.size() - 1)));
    }
    RebuildWindowMenu();
    emit OnPanelListChange();
}

void TModulePanelManager::PanelCaptionChanged(TfreBasicModulePanel *panel)
{
    if (!panel || !FTitle) {
        return;
    }
    const QString caption = panel->GetPanelCaption();
    if (FTitle->text() == caption) {
        return;
    }
    if (!panel->isHidden()) {
        FTitle->setText(caption);
    }
    RebuildWindowMenu();
    emit OnPanelListChange();
}

void TModulePanelManager::RegisterWindowMenu(QMenu *menu)
{
    FWindowMenu = menu;
    RebuildWindowMenu();
}

void TModulePanelManager::RebuildWindowMenu()
{
    qDeleteAll(FWindowActions);
    FWindowActions.clear();
    if (!FWindowMenu) {
        return;
    }
    // Entries put in at run time carry a non-zero tag; the menu's fixed ones stay.
    for (QAction *a : FWindowMenu->actions()) {
        if (ComponentTag(a) != 0) {
            FWindowMenu->removeAction(a);
        }
    }
    if (FShuttingDown) {
        return;
    }
    for (qsizetype i = FPanels.size() - 1; i >= 0; --i) {
        TfreBasicModulePanel *p = FPanels.at(i);
        auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(p);
        QString caption;
        if (connected) {
            caption = p->GetPanelCaption();
        } else {
            const QString name =
                p->Module() ? p->Module()->GetModuleName() : p->GetPanelModuleName();
            caption = QStringLiteral("&%1 %2").arg(i + 1).arg(name);
        }
        auto *action = new QAction(caption);
        action->setProperty("Category", QStringLiteral("Window"));
        action->setData(QVariant::fromValue(static_cast<QObject *>(p)));
        action->setCheckable(true);
        action->setChecked(p == FActivePanel);
        if (p->Module()) {
            action->setIcon(p->Module()->Action()->icon());
        }
        if (connected && OracleManager && OracleManager->ConnectionExists(connected->ConnID())) {
            action->setProperty("ConnectionColor",
                                OracleManager->SessionColor(connected->ConnID()));
        }
        SetComponentTag(action, 1);
        QPointer<TfreBasicModulePanel> target(p);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target) {
                ActivatePanel(target);
            }
        });
        FWindowMenu->insertAction(FWindowMenu->actions().value(0), action);
        FWindowActions.append(action);
    }
}

void TModulePanelManager::UpdateWindowChecks()
{
    for (QAction *a : FWindowActions) {
        a->setChecked(a->data().value<QObject *>() == FActivePanel);
    }
}

QString ProgramRunningCallMessage()
{
    if (ModulePanelManager) {
        for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
            const QString text = ModulePanelManager->Panels(i)->CloseRefusalMessage();
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    if (OracleManager && OracleManager->CallsRunning()) {
        return RunningStatementCloseMessage();
    }
    return QString();
}
