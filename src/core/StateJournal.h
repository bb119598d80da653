#pragma once

#include "core/ConfigManager.h"
#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "core/XMLSettingsLoader.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TBrenvoModule;
class TfreBasicModulePanel;
class TfreBasicConnectedModulePanel;

// One open Oracle connection, with what it takes to make it again.
class TActiveConnection
{
public:
    TColor FColor = clNone;
    TConnID FConnID = NoConnection;
    TOracleConnectAs FConnectAs = ocaNormal;
    QString FDatabase;
    bool FDirect = false;
    QString FPassword; // only when passwords are remembered
    QString FUsername;
};

// One open module window.
class TActiveModulePanel
{
public:
    TConnID FConnID = NoConnection;         // NoConnection: the window is not connection-bound
    TBrenvoModule *FModule = nullptr;       // not owned
    TfreBasicModulePanel *FPanel = nullptr; // not owned
};

// Journal of the open connections and module windows in "brenvo_state.xml", rewritten after
// every change and emptied on a normal close, so that after a crash the file still describes
// the last working state. Nothing reads it back. No operation ever throws: a journal that
// cannot be written must not stop the program.
class TdtmBrenvoState : public TdtmXMLSettingsLoader, public TStateJournalSeam
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "brenvo_state.xml";

    explicit TdtmBrenvoState(QObject *AOwner = nullptr);
    ~TdtmBrenvoState() override;

    // Takes user and colour from the Oracle manager; without a session there nothing happens.
    // The login knows the connect-as mode, the direct option, the password and the connect
    // string (Database), which the manager does not tell; without Database the manager's
    // descriptor stands in.
    void RememberConnection(TConnID ConnID, TOracleConnectAs ConnectAs = ocaNormal,
                            bool Direct = false, const QString &Password = QString(),
                            const QString &Database = QString());
    void ForgetConnection(TConnID ConnID) override;
    void RememberModulePanel(TfreBasicModulePanel *APanel);
    void ForgetModulePanel(TfreBasicModulePanel *APanel);
    void UpdateModulePanelConnection(TfreBasicConnectedModulePanel *APanel);
    void ClearMemory();

    const std::vector<std::unique_ptr<TActiveConnection>> &ActiveConnections() const
    {
        return FConnections;
    }
    const std::vector<std::unique_ptr<TActiveModulePanel>> &ActiveModules() const
    {
        return FModulePanels;
    }

    // The journal as the application core calls it.
    void PanelCreated(TfreBasicModulePanel *panel) override { RememberModulePanel(panel); }
    void PanelDestroyed(TfreBasicModulePanel *panel) override { ForgetModulePanel(panel); }
    void PanelConnectionChanged(TfreBasicModulePanel *panel) override;
    void Clear() override { ClearMemory(); }

private:
    void SaveState() noexcept;

    std::vector<std::unique_ptr<TActiveConnection>> FConnections;
    std::vector<std::unique_ptr<TActiveModulePanel>> FModulePanels;
};

// Makes the state journal the one the main window creates.
void RegisterStateJournal();
