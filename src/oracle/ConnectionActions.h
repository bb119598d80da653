#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"

#include <QObject>

class QAction;
class QWidget;
class TActionList;
class TOracleManager;

// Every user command about connections: new, connection manager, end one, some or all,
// reconnect, replace, test, change password and switch the active module window to another
// connection. The main window makes the one instance; the actions of altConnection act on the
// connection id in their tag, written by SetActionsConnectionId.
class TdtmConnections : public QObject, public TConnectionActionsSeam
{
    Q_OBJECT
public:
    explicit TdtmConnections(QObject *AOwner = nullptr);
    ~TdtmConnections() override;

    TActionList *altConnections = nullptr;
    QAction *acnNewConnection = nullptr;
    QAction *acnEndAllConnections = nullptr;
    QAction *acnEndConnection = nullptr;
    QAction *acnReconnectAll = nullptr;
    QAction *acnTestConnections = nullptr;
    QAction *acnChangeModuleConnection = nullptr;
    QAction *acnConnectionManager = nullptr;

    TActionList *altConnection = nullptr;
    QAction *acnEndThisConnection = nullptr;
    QAction *acnReconnect = nullptr;
    QAction *acnReplaceConnection = nullptr;
    QAction *acnTestConnection = nullptr;
    QAction *acnChangePassword = nullptr;

    // The seam
    void NewConnection() override;
    void ConnectionManager() override;
    void SetActionsConnectionId(TConnID connID) override;
    void ExecuteAction(TConnectionAction action) override;
    bool ActionEnabled(TConnectionAction action) const override;

    // The action the Connection menu's entry runs.
    QAction *ActionOf(TConnectionAction action) const;
    // The connection in an action's tag.
    static TConnID ActionConnID(const QAction *Action);
    // Sets the enabled state of every action.
    void UpdateActions();

    // Handlers; a per-connection handler acts on the tag of Sender.
    void acnNewConnectionExecute();
    void acnConnectionManagerExecute();
    void acnEndThisConnectionExecute(const QAction *Sender);
    void acnEndConnectionExecute();
    void acnEndAllConnectionsExecute();
    void acnReconnectAllExecute();
    void acnReconnectExecute(const QAction *Sender);
    void acnReplaceConnectionExecute(const QAction *Sender);
    void acnTestConnectionExecute(const QAction *Sender);
    void acnTestConnectionsExecute();
    void acnChangePasswordExecute(const QAction *Sender);
    void acnChangeModuleConnectionExecute();

private:
    QAction *MakeAction(TActionList *List, const char *Name, const QString &Caption);
    // Closes the connection's windows and ends it; false when a window or the end refused.
    bool CloseAndEnd(TOracleManager &Manager, TConnID ConnID);
    // Reconnects and lets the connection's windows refresh.
    static void ReconnectAndRefresh(TOracleManager &Manager, TConnID ConnID);
    // Runs a handler; its error goes to the error box.
    static void Guarded(const std::function<void()> &Handler);
    static QWidget *DialogOwner();
};

// Makes TdtmConnections the program's connection actions, the connection manager the login
// dialog's way to it, and TfrmSetManagementPassword the dialog of the connection settings page;
// main.cpp calls it before the main window is made.
void RegisterConnectionActions();
