#include "oracle/ConnectionActions.h"

#include "core/Application.h"
#include "core/BasicForms.h"
#include "core/DialogManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/ConnectionManager.h"
#include "oracle/Login.h"
#include "oracle/OracleManager.h"

#include <QAction>
#include <QApplication>

namespace
{

const char *const ConnActionsTag = "Tag";

TOracleManager *ConnActionsManager()
{
    return TOracleManager::Instance();
}

} // namespace

TdtmConnections::TdtmConnections(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dtmConnections"));
    altConnections = new TActionList(this);
    altConnections->setObjectName(QStringLiteral("altConnections"));
    altConnection = new TActionList(this);
    altConnection->setObjectName(QStringLiteral("altConnection"));

    acnNewConnection = MakeAction(altConnections, "acnNewConnection", tr("&New connection"));
    acnEndAllConnections =
        MakeAction(altConnections, "acnEndAllConnections", tr("End &all connections"));
    acnEndConnection = MakeAction(altConnections, "acnEndConnection", tr("End connection"));
    acnReconnectAll = MakeAction(altConnections, "acnReconnectAll", tr("&Reconnect all ..."));
    acnTestConnections =
        MakeAction(altConnections, "acnTestConnections", tr("&Test connections ..."));
    acnChangeModuleConnection =
        MakeAction(altConnections, "acnChangeModuleConnection", tr("Change module connection"));
    acnChangeModuleConnection->setToolTip(tr("Change connection of current module"));
    acnConnectionManager =
        MakeAction(altConnections, "acnConnectionManager", tr("Connection Manager"));

    acnEndThisConnection =
        MakeAction(altConnection, "acnEndThisConnection", tr("End this connection"));
    acnReconnect = MakeAction(altConnection, "acnReconnect", tr("Reconnect"));
    acnReplaceConnection =
        MakeAction(altConnection, "acnReplaceConnection", tr("Replace connection"));
    acnTestConnection = MakeAction(altConnection, "acnTestConnection", tr("Test connection ..."));
    acnChangePassword = MakeAction(altConnection, "acnChangePassword", tr("Change password..."));

    const auto bind = [this](QAction *action, std::function<void()> handler) {
        connect(action, &QAction::triggered, this,
                [handler = std::move(handler)] { Guarded(handler); });
    };
    bind(acnNewConnection, [this] { acnNewConnectionExecute(); });
    bind(acnConnectionManager, [this] { acnConnectionManagerExecute(); });
    bind(acnEndAllConnections, [this] { acnEndAllConnectionsExecute(); });
    bind(acnEndConnection, [this] { acnEndConnectionExecute(); });
    bind(acnReconnectAll, [this] { acnReconnectAllExecute(); });
    bind(acnTestConnections, [this] { acnTestConnectionsExecute(); });
    bind(acnChangeModuleConnection, [this] { acnChangeModuleConnectionExecute(); });
    bind(acnEndThisConnection, [this] { acnEndThisConnectionExecute(acnEndThisConnection); });
    bind(acnReconnect, [this] { acnReconnectExecute(acnReconnect); });
    bind(acnReplaceConnection, [this] { acnReplaceConnectionExecute(acnReplaceConnection); });
    bind(acnTestConnection, [this] { acnTestConnectionExecute(acnTestConnection); });
    bind(acnChangePassword, [this] { acnChangePasswordExecute(acnChangePassword); });
    UpdateActions();
}

TdtmConnections::~TdtmConnections() = default;

QAction *TdtmConnections::MakeAction(TActionList *List, const char *Name, const QString &Caption)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty(ConnActionsTag, 0);
    List->AddAction(action);
    return action;
}

void TdtmConnections::Guarded(const std::function<void()> &Handler)
{
    try {
        Handler();
    } catch (const std::exception &e) {
        DisplayErrorMessage(DialogOwner(), e);
    }
}

QWidget *TdtmConnections::DialogOwner()
{
    return QApplication::activeWindow();
}

TConnID TdtmConnections::ActionConnID(const QAction *Action)
{
    return Action ? TConnID(Action->property(ConnActionsTag).toInt()) : 0;
}

void TdtmConnections::SetActionsConnectionId(TConnID connID)
{
    for (QAction *action : altConnection->Actions()) {
        action->setProperty(ConnActionsTag, int(connID));
    }
}

void TdtmConnections::UpdateActions()
{
    TOracleManager *manager = ConnActionsManager();
    const int count = manager ? manager->ConnectionCount() : 0;
    for (QAction *action : {acnEndAllConnections, acnEndConnection, acnReconnectAll,
                            acnTestConnections, acnEndThisConnection, acnReconnect,
                            acnReplaceConnection, acnTestConnection, acnChangePassword}) {
        action->setEnabled(count > 0);
    }
    const bool connectedWindow =
        ModulePanelManager &&
        qobject_cast<TfreBasicConnectedModulePanel *>(ModulePanelManager->ActivePanel());
    acnChangeModuleConnection->setEnabled(count >= 2 && connectedWindow);
}

void TdtmConnections::NewConnection()
{
    acnNewConnection->trigger();
}

void TdtmConnections::ConnectionManager()
{
    acnConnectionManager->trigger();
}

QAction *TdtmConnections::ActionOf(TConnectionAction action) const
{
    switch (action) {
    case caNewConnection:
        return acnNewConnection;
    case caConnectionManager:
        return acnConnectionManager;
    case caReplaceConnection:
        return acnReplaceConnection;
    case caChangeModuleConnection:
        return acnChangeModuleConnection;
    case caEndThisConnection:
        return acnEndThisConnection;
    case caEndConnection:
        return acnEndConnection;
    case caEndAllConnections:
        return acnEndAllConnections;
    case caReconnectAll:
        return acnReconnectAll;
    case caTestConnections:
        return acnTestConnections;
    }
    return nullptr;
}

void TdtmConnections::ExecuteAction(TConnectionAction action)
{
    UpdateActions();
    if (QAction *target = ActionOf(action)) {
        target->trigger();
    }
}

bool TdtmConnections::ActionEnabled(TConnectionAction action) const
{
    const_cast<TdtmConnections *>(this)->UpdateActions();
    const QAction *target = ActionOf(action);
    return target && target->isEnabled();
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool TdtmConnections::CloseAndEnd(TOracleManager &Manager, TConnID ConnID)
{
    if (ModulePanelManager && !ModulePanelManager->CloseAllConnectedPanels(ConnID)) {
        return false;
    }
    Manager.EndConnection(ConnID);
    // The end may have been vetoed (Cancel in the commit question).
    return !Manager.FindSession(ConnID);
}

void TdtmConnections::ReconnectAndRefresh(TOracleManager &Manager, TConnID ConnID)
{
    Manager.ReConnect(ConnID);
    if (ModulePanelManager) {
        ModulePanelManager->ReConnect(ConnID);
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TdtmConnections::acnNewConnectionExecute()
{
    TfrmLogin login(DialogOwner());
    login.SetMultiSelect(true);
    if (TDialogManager::ExecModal(&login) == QDialog::Accepted) {
        login.CreateDefaultPanels();
    }
}

void TdtmConnections::acnConnectionManagerExecute()
{
    // The manager makes its connection and opens its windows itself.
    ShowConnectionManager(DialogOwner());
}

void TdtmConnections::acnEndThisConnectionExecute(const QAction *Sender)
{
    TOracleManager *manager = ConnActionsManager();
    const TConnID connID = ActionConnID(Sender);
    if (!manager || connID <= 0) {
        return;
    }
    CloseAndEnd(*manager, connID);
}

void TdtmConnections::acnEndConnectionExecute()
{
    TOracleManager *manager = ConnActionsManager();
    if (!manager) {
        return;
    }
    TfrmSelectSession chooser(DialogOwner());
    chooser.FMultiSelect = true;
    if (TDialogManager::ExecModal(&chooser) != QDialog::Accepted) {
        return;
    }
    QList<TConnID> chosen;
    for (int i = 0; i < chooser.SelectedCount(); ++i) {
        chosen << chooser.GetSelectedConnection(i);
    }
    // A connection whose window or commit question refuses stays; the others still end.
    for (TConnID connID : chosen) {
        if (connID > 0 && manager->FindSession(connID)) {
            CloseAndEnd(*manager, connID);
        }
    }
}

void TdtmConnections::acnEndAllConnectionsExecute()
{
    TOracleManager *manager = ConnActionsManager();
    if (!manager) {
        return;
    }
    while (manager->ConnectionCount() > 0) {
        if (!CloseAndEnd(*manager, manager->GetConnection(0))) {
            break;
        }
    }
}

void TdtmConnections::acnReconnectAllExecute()
{
    TOracleManager *manager = ConnActionsManager();
    if (!manager) {
        return;
    }
    if (Dialogs()->MessageDlg(tr("Caution: This will close and reopen all current database "
                                 "connections!\nDo you want to continue?"),
                              mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                              true) != QMessageBox::Yes) {
        return;
    }
    // Each connection open at the start, once.
    for (TConnID connID : manager->Connections()) {
        if (manager->FindSession(connID)) {
            ReconnectAndRefresh(*manager, connID);
        }
    }
}

void TdtmConnections::acnReconnectExecute(const QAction *Sender)
{
    TOracleManager *manager = ConnActionsManager();
    const TConnID connID = ActionConnID(Sender);
    if (!manager || connID <= 0) {
        return;
    }
    if (Dialogs()->MessageDlg(tr("Caution: This will close and reopen the selected database "
                                 "connection!\nDo you want to continue?"),
                              mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                              true) != QMessageBox::Yes) {
        return;
    }
    ReconnectAndRefresh(*manager, connID);
}

void TdtmConnections::acnReplaceConnectionExecute(const QAction *Sender)
{
    TOracleManager *manager = ConnActionsManager();
    const TConnID oldConnID = ActionConnID(Sender);
    if (!manager || oldConnID <= 0) {
        return;
    }
    // The windows move to the new connection before the old one ends; with a call running the
    // old one could not end and would stay behind without its windows.
    if (manager->CallRunningOn(oldConnID)) {
        Dialogs()->MessageDlg(RunningStatementCloseMessage(), mtWarning, QMessageBox::Ok, true);
        return;
    }
    if (Dialogs()->MessageDlgFmt(tr("Do you want to replace this connection with a new one?\n%1"),
                                 mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                                 {manager->GetConnDescriptor(oldConnID)},
                                 true) != QMessageBox::Yes) {
        return;
    }
    TfrmLogin login(DialogOwner());
    login.FConnectMode = TfrmLogin::cmeReplace;
    if (TDialogManager::ExecModal(&login) != QDialog::Accepted) {
        return;
    }
    const TConnID newConnID = login.FConnID;
    if (ModulePanelManager) {
        ModulePanelManager->ReplaceConnections(oldConnID, newConnID);
    }
    manager->EndConnection(oldConnID);
    if (ModulePanelManager) {
        ModulePanelManager->ReConnect(newConnID);
    }
}

void TdtmConnections::acnTestConnectionExecute(const QAction *Sender)
{
    TOracleManager *manager = ConnActionsManager();
    const TConnID connID = ActionConnID(Sender);
    if (!manager || connID <= 0) {
        return;
    }
    if (manager->TestConnection(connID)) {
        Dialogs()->MessageDlg(tr("The connection is valid"), mtInformation, QMessageBox::Ok, true);
        return;
    }
    ReconnectAndRefresh(*manager, connID);
    Dialogs()->MessageDlg(tr("Invalid connection has been restored!"), mtInformation,
                          QMessageBox::Ok, true);
}

void TdtmConnections::acnTestConnectionsExecute()
{
    TOracleManager *manager = ConnActionsManager();
    if (!manager || manager->ConnectionCount() == 0) {
        return;
    }
    if (Dialogs()->MessageDlg(tr("This will validate all current database connections, and "
                                 "reconnect invalid connections!\nDo you want to continue?"),
                              mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                              true) != QMessageBox::Yes) {
        return;
    }
    int restored = 0;
    for (TConnID connID : manager->Connections()) {
        if (manager->FindSession(connID) && !manager->TestConnection(connID)) {
            ReconnectAndRefresh(*manager, connID);
            ++restored;
        }
    }
    if (restored == 0) {
        Dialogs()->MessageDlg(tr("All connections are valid"), mtInformation, QMessageBox::Ok,
                              true);
    } else {
        Dialogs()->MessageDlgFmt(tr("%1 invalid connections have been restored!"), mtInformation,
                                 QMessageBox::Ok, {QString::number(restored)}, true);
    }
}

void TdtmConnections::acnChangePasswordExecute(const QAction *Sender)
{
    TOracleManager *manager = ConnActionsManager();
    const TConnID connID = ActionConnID(Sender);
    if (!manager || !manager->FindSession(connID)) {
        return;
    }
    TfrmChangeConnectionPassword dialog(DialogOwner(), connID);
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        DialogManager()->ShowMessage(DialogOwner(), tr("Your password has been changed"));
    }
}

void TdtmConnections::acnChangeModuleConnectionExecute()
{
    TfrmSelectSession chooser(DialogOwner());
    chooser.FMultiSelect = false;
    if (TDialogManager::ExecModal(&chooser) != QDialog::Accepted || chooser.SelectedCount() < 1) {
        return;
    }
    const TConnID connID = chooser.GetSelectedConnection(0);
    if (ModulePanelManager &&
        qobject_cast<TfreBasicConnectedModulePanel *>(ModulePanelManager->ActivePanel())) {
        ModulePanelManager->SetConnectionActivePanel(connID);
    }
}

// ---------------------------------------------------------------------------------------------

void RegisterConnectionActions()
{
    TSeam<TConnectionActionsSeam>::SetFactory([]() -> std::unique_ptr<TConnectionActionsSeam> {
        return std::make_unique<TdtmConnections>();
    });
    SetConnectionManagerDialogHandler(
        [](QWidget *parent) { return ShowConnectionManager(parent); });
    RegisterManagementPasswordDialog();
}
