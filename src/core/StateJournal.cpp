/*
 * Keeps two lists in memory, one of Oracle connections and one of module windows, and mirrors them
 * into an XML file. Remembering, forgetting or updating an entry changes a list first and then
 * runs SaveState, which builds the whole document anew from both lists instead of patching the old
 * one. RegisterStateJournal hands the seam a factory, so the journal can be created without its
 * creator naming this class.
 */
#include "core/StateJournal.h"

#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "platform/PasswordCrypt.h"

#include <algorithm>

TdtmBrenvoState::TdtmBrenvoState(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner)
{
    setObjectName(QStringLiteral("dtmBrenvoState"));
}

TdtmBrenvoState::~TdtmBrenvoState() = default;

// The entry is filled completely before it joins the list, so an exception on the way leaves the
// list as it was and skips the save. There is no search for an existing entry: call this once per
// connection, because ForgetConnection removes just the first match.
void TdtmBrenvoState::RememberConnection(TConnID ConnID, TOracleConnectAs ConnectAs, bool Direct,
                                         const QString &Password, const QString &Database)
{
    try {
        if (!OracleManager || !OracleManager->ConnectionExists(ConnID)) {
            return;
        }
        auto entry = std::make_unique<TActiveConnection>();
        entry->FConnID = ConnID;
        entry->FDatabase =
            Database.isEmpty() ? OracleManager->ConnectionDescriptor(ConnID) : Database;
        entry->FUsername = OracleManager->UserName(ConnID);
        entry->FConnectAs = ConnectAs;
        entry->FDirect = Direct;
        const QColor color = OracleManager->SessionColor(ConnID);
        entry->FColor = color.isValid() ? QColorToTColor(color) : clNone;
        // With remembering switched off the password is not even held in memory. A missing
        // ConfigManager counts as permission, the same rule as in SaveState.
        if (!ConfigManager || ConfigManager->Oracle()->RememberPasswords) {
            entry->FPassword = Password;
        }
        FConnections.push_back(std::move(entry));
    } catch (...) {
        return;
    }
    SaveState();
}

void TdtmBrenvoState::ForgetConnection(TConnID ConnID)
{
    auto it = std::find_if(FConnections.begin(), FConnections.end(),
                           [ConnID](const auto &entry) { return entry->FConnID == ConnID; });
    if (it != FConnections.end()) {
        FConnections.erase(it);
    }
    SaveState();
}

void TdtmBrenvoState::RememberModulePanel(TfreBasicModulePanel *APanel)
{
    if (!APanel) {
        return;
    }
    auto entry = std::make_unique<TActiveModulePanel>();
    entry->FModule = APanel->Module();
    entry->FPanel = APanel;
    // A connection-bound window without its connection yet counts as connection 0.
    if (auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(APanel)) {
        entry->FConnID = connected->ConnID();
    }
    FModulePanels.push_back(std::move(entry));
    SaveState();
}

void TdtmBrenvoState::ForgetModulePanel(TfreBasicModulePanel *APanel)
{
    // The panel is compared by address and not dereferenced, so one already in destruction can be
    // passed.
    auto it = std::find_if(FModulePanels.begin(), FModulePanels.end(),
                           [APanel](const auto &entry) { return entry->FPanel == APanel; });
    if (it != FModulePanels.end()) {
        FModulePanels.erase(it);
    }
    SaveState();
}

void TdtmBrenvoState::UpdateModulePanelConnection(TfreBasicConnectedModulePanel *APanel)
{
    auto it = std::find_if(FModulePanels.begin(), FModulePanels.end(),
                           [APanel](const auto &entry) { return entry->FPanel == APanel; });
    if (it != FModulePanels.end() && APanel) {
        (*it)->FConnID = APanel->ConnID();
    }
    SaveState();
}

void TdtmBrenvoState::PanelConnectionChanged(TfreBasicModulePanel *panel)
{
    if (auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(panel)) {
        UpdateModulePanelConnection(connected);
    }
}

void TdtmBrenvoState::ClearMemory()
{
    // Saving the empty lists leaves a file with a bare state element instead of deleting it.
    FConnections.clear();
    FModulePanels.clear();
    SaveState();
}

// The catch-all must stay: an exception leaving a noexcept function would end the program.
void TdtmBrenvoState::SaveState() noexcept
{
    try {
        const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), true);
        QDomElement root = ResetXMLDocument(QStringLiteral("state"));
        root.setAttribute(QStringLiteral("Version"), 1);
        // Asked again at write time, because the option may have been switched off after the
        // password went into the entry.
        const bool remember = !ConfigManager || ConfigManager->Oracle()->RememberPasswords;
        for (const auto &entry : FConnections) {
            QDomElement node = XMLDocument.createElement(QStringLiteral("connection"));
            node.setAttribute(QStringLiteral("Database"), entry->FDatabase);
            node.setAttribute(QStringLiteral("UserName"), entry->FUsername);
            node.setAttribute(QStringLiteral("ConnID"), entry->FConnID);
            if (!entry->FPassword.isEmpty() && remember) {
                node.setAttribute(QStringLiteral("EncodedPassword"),
                                  EncryptPassword(entry->FPassword));
            }
            // Default values are left out, so a plain connection without a password carries just
            // Database, UserName and ConnID.
            if (entry->FConnectAs != ocaNormal) {
                node.setAttribute(QStringLiteral("ConnectAs"), int(entry->FConnectAs));
            }
            if (entry->FDirect) {
                node.setAttribute(QStringLiteral("Direct"), QStringLiteral("true"));
            }
            if (entry->FColor != clNone) {
                node.setAttribute(QStringLiteral("Color"), QString::number(entry->FColor));
            }
            root.appendChild(node);
        }
        for (const auto &entry : FModulePanels) {
            QDomElement node = XMLDocument.createElement(QStringLiteral("module"));
            // The module is asked for its class name at every save, so FModule must stay valid as
            // long as its entry is listed.
            node.setAttribute(QStringLiteral("Module"),
                              entry->FModule ? entry->FModule->ClassName() : QString());
            if (entry->FConnID >= 0) {
                node.setAttribute(QStringLiteral("ConnID"), entry->FConnID);
            }
            root.appendChild(node);
        }
        SaveXMLDocument(fileName);
    } catch (...) {
        // The lists keep their state; the next change tries the file again.
    }
}

void RegisterStateJournal()
{
    // The object is made without a QObject parent, which leaves the unique_ptr as its sole owner.
    TSeam<TStateJournalSeam>::SetFactory([] { return std::make_unique<TdtmBrenvoState>(); });
}
