#pragma once

#include "core/CoreTypes.h"

#include <QColor>
#include <QMessageBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QWidget;
class TBrenvoModule;
class TfreBasicModulePanel;
class TfrmMain;

// Services that the application core calls but whose real implementation belongs to another
// part of the program. Each is an interface with a null implementation; the owner supplies the
// real one through TSeam<...>::SetFactory before the main window is created, so the main window
// still makes exactly one instance, at its place in the start-up order. The table of seams and
// their owners is in src/core/README.md.
template <class T> class TSeam
{
public:
    using TFactory = std::function<std::unique_ptr<T>()>;
    // An empty factory brings the null implementation back.
    static void SetFactory(TFactory factory) { Factory() = std::move(factory); }
    // True while a real implementation is installed.
    static bool HasFactory() { return bool(Factory()); }
    static std::unique_ptr<T> Create()
    {
        if (Factory()) {
            return Factory()();
        }
        return T::CreateNull();
    }

private:
    static TFactory &Factory()
    {
        static TFactory factory;
        return factory;
    }
};

// Journal of the open connections and module windows.
class TStateJournalSeam
{
public:
    virtual ~TStateJournalSeam() = default;
    virtual void PanelCreated(TfreBasicModulePanel *panel) { (void)panel; }
    virtual void PanelDestroyed(TfreBasicModulePanel *panel) { (void)panel; }
    virtual void PanelConnectionChanged(TfreBasicModulePanel *panel) { (void)panel; }
    virtual void ForgetConnection(TConnID connID) { (void)connID; }
    virtual void Clear() {}
    static std::unique_ptr<TStateJournalSeam> CreateNull();
};

// Message, confirmation and error boxes. The null implementation asks through QMessageBox.
class TDialogManagerSeam
{
public:
    virtual ~TDialogManagerSeam() = default;
    virtual void ShowMessage(QWidget *owner, const QString &text);
    virtual QMessageBox::StandardButton Confirm(QWidget *owner, const QString &text,
                                                QMessageBox::StandardButtons buttons);
    virtual void ShowError(QWidget *owner, const QString &text);
    static std::unique_ptr<TDialogManagerSeam> CreateNull();
};

// Sessions and statements. The null manager has no connection.
class TOracleManagerSeam
{
public:
    virtual ~TOracleManagerSeam() = default;
    virtual int ConnectionCount() const { return 0; }
    // Id of the first open connection, or NoConnection.
    virtual TConnID FirstConnection() const { return NoConnection; }
    virtual bool ConnectionExists(TConnID connID) const
    {
        (void)connID;
        return false;
    }
    virtual QString ConnectionDescriptor(TConnID connID) const
    {
        (void)connID;
        return {};
    }
    virtual QString ConnectionDescription(TConnID connID) const
    {
        (void)connID;
        return {};
    }
    virtual QString UserName(TConnID connID) const
    {
        (void)connID;
        return {};
    }
    // An invalid colour means the connection has none.
    virtual QColor SessionColor(TConnID connID) const
    {
        (void)connID;
        return {};
    }
    virtual bool UseDBAViews(TConnID connID) const
    {
        (void)connID;
        return false;
    }
    virtual bool ServerVersionAtLeast(TConnID connID, int major, int minor) const
    {
        (void)connID;
        (void)major;
        (void)minor;
        return false;
    }
    // Another open connection the module accepts, for the only-one window policy; NoConnection
    // when there is none.
    virtual TConnID OtherConnectionFor(TBrenvoModule *module, TConnID connID) const
    {
        (void)module;
        (void)connID;
        return NoConnection;
    }
    virtual void SetConnectionMenu(QMenu *menu) { (void)menu; }
    virtual void RefreshConnectionMenu(TConnID connID) { (void)connID; }
    virtual bool HasRunningTransactions(TConnID connID) const
    {
        (void)connID;
        return false;
    }
    virtual void Commit(TConnID connID) { (void)connID; }
    virtual void Rollback(TConnID connID) { (void)connID; }
    // Ends and frees every session without the commit question (program shutdown).
    virtual void CloseAllConnections() {}
    virtual void NotifySettingsChanged() {}
    // A statement of some connection is running (its caller waits in a nested event loop).
    virtual bool CallsRunning() const { return false; }
    // Days until the login user's password expires, when the warning is due to be checked.
    virtual std::optional<double> PasswordExpiresInDays(TConnID connID)
    {
        (void)connID;
        return std::nullopt;
    }
    // Asks about the login user's password when it expires soon; the main window calls it for
    // each new connection. The null manager has no connection to warn of.
    virtual void WarnOfPasswordExpiry(QWidget *owner, TConnID connID)
    {
        (void)owner;
        (void)connID;
    }
    // The ids of the open connections in list order.
    virtual QList<TConnID> Connections() const { return {}; }
    // Runs Proc as soon as no call is running any more (at once when none is).
    virtual void RunWhenIdle(std::function<void()> proc) { proc(); }

    std::function<void(TConnID, bool &allowClose)> BeforeEndConnection;
    std::function<void(TConnID)> OnNewConnectionSelected;
    std::function<void(TConnID)> OnConnectionCreated;

    static std::unique_ptr<TOracleManagerSeam> CreateNull();
};

// Completion lists kept per connection.
class TCompletionCacheSeam
{
public:
    virtual ~TCompletionCacheSeam() = default;
    virtual void DropConnection(TConnID connID) { (void)connID; }
    static std::unique_ptr<TCompletionCacheSeam> CreateNull();
};

// The actions of the Connection menu, in menu order.
enum TConnectionAction {
    caNewConnection,
    caConnectionManager,
    caReplaceConnection,
    caChangeModuleConnection,
    caEndThisConnection,
    caEndConnection,
    caEndAllConnections,
    caReconnectAll,
    caTestConnections
};

// Login, connection manager, end and reconnect actions.
class TConnectionActionsSeam
{
public:
    virtual ~TConnectionActionsSeam() = default;
    virtual void NewConnection() {}
    virtual void ConnectionManager() {}
    virtual void SetActionsConnectionId(TConnID connID) { (void)connID; }
    // The Connection menu runs its entries through these; the null actions offer only the login
    // and the connection manager.
    virtual void ExecuteAction(TConnectionAction action)
    {
        if (action == caNewConnection) {
            NewConnection();
        } else if (action == caConnectionManager) {
            ConnectionManager();
        }
    }
    virtual bool ActionEnabled(TConnectionAction action) const
    {
        return action == caNewConnection || action == caConnectionManager;
    }
    static std::unique_ptr<TConnectionActionsSeam> CreateNull();
};

// The declared type of a bind variable of the registry.
enum TParamType {
    ptUndefined,
    ptInteger,
    ptFloat,
    ptString,
    ptWideString,
    ptLong,
    ptDate,
    ptBoolean,
    ptRefCursor
};

// The rows a REF CURSOR variable brought back, copied out of the statement.
struct TParameterDataset {
    QStringList FieldNames;
    QList<QVariantList> Rows;
};

// One variable of the registry.
class TParameter
{
public:
    virtual ~TParameter() = default;
    QString Name;
    TParamType Datatype = ptUndefined;
    QVariant Value;
    // The value as text and a text as the value, by the registry's rules of the type
    // (editors/ParameterManager.h).
    QString ValueAsString() const;
    void SetValueAsString(const QString &text);
    const TParameterDataset *Dataset() const { return FDataset.get(); }
    // Replaces (and frees) the rows held before.
    void SetDataset(std::unique_ptr<TParameterDataset> dataset) { FDataset = std::move(dataset); }

private:
    std::unique_ptr<TParameterDataset> FDataset;
};

// Registry of typed bind variables.
class TParameterRegistrySeam
{
public:
    virtual ~TParameterRegistrySeam() = default;
    // The variable of that name, ignoring letter case; null when there is none.
    virtual TParameter *FindParameter(const QString &name)
    {
        (void)name;
        return nullptr;
    }
    static std::unique_ptr<TParameterRegistrySeam> CreateNull();
};

// Merging the active module window's menus into the main menu, and the find dialog.
class TMainMenuSeam
{
public:
    virtual ~TMainMenuSeam() = default;
    virtual void ModulePanelActivated(TfreBasicModulePanel *panel) { (void)panel; }
    virtual void ModulePanelDeActivated(TfreBasicModulePanel *panel) { (void)panel; }
    virtual void CloseFindDialog() {}
    // Called once the menu layout exists, and with the main window's settings broadcast.
    virtual void AttachMainWindow(TfrmMain *form) { (void)form; }
    virtual void NotifySettingsChanged() {}
    static std::unique_ptr<TMainMenuSeam> CreateNull();
};

// Project files and the open project.

// Which module opens a project file, and which type a scanning project folder gives what it finds.
enum TFileType { ftSQL, ftPLSQL, ftUnitTest, ftDiagram };

// A connection that the login dialog adds to the open project.
struct TProjectConnectionData {
    QString UserName;
    QString Password;
    QString DatabaseName;
    QString Description;
    int ConnectAs = 0;         // a TOracleConnectAs
    qint32 Color = 0x1FFFFFFF; // a TColor; clNone
    bool DirectMode = false;
    bool RememberPassword = false;
};

class TProjectLoaderSeam
{
public:
    virtual ~TProjectLoaderSeam() = default;
    static std::unique_ptr<TProjectLoaderSeam> CreateNull();
};

class TProjectManagerSeam
{
public:
    virtual ~TProjectManagerSeam() = default;
    // Opens the last project when the settings ask for it, else starts an empty one.
    virtual void Initialize() {}
    // Offers to save a modified project; false when the user cancels.
    virtual bool CanCloseProject() { return true; }
    // Opens a project file handed to the program (not bound to a connection). Raises
    // std::runtime_error with a message for the user when it cannot; the null manager always does.
    virtual void OpenProject(const QString &FileName);
    // The open project has unsaved changes.
    virtual bool GetModified() { return false; }
    // "The project <file or [untitled]> has changed." with Yes, No and Cancel: the answer's
    // modal result (QMessageBox::Yes, No or Cancel).
    virtual int PromptSaveProject() { return 0; }
    // Saves the project (asking for a file when it has none); false when that is cancelled.
    virtual bool SaveCurrentProject() { return false; }
    // Starts an empty project, with PromptProperties after asking for its description (a cancel
    // there keeps the current project).
    virtual void NewProject(bool PromptProperties) { (void)PromptProperties; }
    // Opens the project a login history entry names, after that login. Asks about the current
    // project first; false when the user kept it or the file could not be opened (the error shown).
    virtual bool OpenConnectionProject(const QString &FileName)
    {
        (void)FileName;
        return false;
    }
    // The main window's project label, whose text, hint and boldness follow the open project.
    virtual void RegisterProjectTitle(QLabel *ATitleLabel) { (void)ATitleLabel; }
    // The main window, once its menus exist: its project actions run through the manager.
    virtual void AttachMainWindow(TfrmMain *form) { (void)form; }
    // A real project manager is installed (the null one keeps no project).
    virtual bool ProjectsAvailable() const { return false; }
    // The project has a file name, changes or at least one item.
    virtual bool HasProject() { return false; }
    // Adds a file to the project's root unless the root lists it already.
    virtual void AddFileToProject(const QString &FileName, TFileType FileType)
    {
        (void)FileName;
        (void)FileType;
    }
    // Whether the project already lists the file; the editors offer "Add to project" otherwise.
    virtual bool FileInProject(const QString &FileName)
    {
        (void)FileName;
        return false;
    }
    // The login dialog's "Add to project ...": whether the project has a folder that takes
    // connections, and adding one there.
    virtual bool HasConnectionFolder() { return false; }
    virtual void AddConnectionToConnectionFolder(const TProjectConnectionData &Connection)
    {
        (void)Connection;
    }
    // The open project's table aliases (lines TABLE=alias); none without a project manager.
    virtual QStringList *TableShortcutList() { return nullptr; }
    static std::unique_ptr<TProjectManagerSeam> CreateNull();
};

class TQueryFactorySeam
{
public:
    virtual ~TQueryFactorySeam() = default;
    static std::unique_ptr<TQueryFactorySeam> CreateNull();
};

class TBrowserManagerSeam
{
public:
    virtual ~TBrowserManagerSeam() = default;
    static std::unique_ptr<TBrowserManagerSeam> CreateNull();
};

// The DDL generator classes the callers of GenerateScript pass: one per object kind. The script
// generator maps each to the generator that writes its kind (src/scripting/ScriptGenerator.cpp).
enum class TScriptGeneratorClass {
    TScriptTableGenerator,
    TScriptConstraintGenerator,
    TScriptIndexGenerator,
    TScriptViewGenerator,
    TScriptTriggerGenerator,
    TScriptFunctionGenerator,
    TScriptProcedureGenerator,
    TScriptPackageGenerator,
    TScriptPackageBodyGenerator,
    TScriptOperatorGenerator,
    TScriptSequenceGenerator,
    TScriptSynonymGenerator,
    TScriptTypeGenerator,
    TScriptTypeBodyGenerator,
    TScriptMViewGenerator,
    TScriptMViewLogGenerator,
    TScriptClusterGenerator,
    TScriptIndexTypeGenerator,
    TScriptDimensionGenerator,
    TScriptLibraryGenerator,
    TScriptOutlineGenerator,
    TScriptDirectoryGenerator,
    TScriptDBLinkGenerator,
    TScriptTableSpaceGenerator,
    TScriptRollbackSegmentGenerator,
    TScriptDatabaseGenerator,
    TScriptUserGenerator,
    TScriptRoleGenerator,
    TScriptProfileGenerator,
    TScriptJobGenerator,
    TScriptQueueTableGenerator,
    TScriptQueueGenerator,
    TScriptSchedulerJobClassGenerator,
    TScriptSchedulerProgramGenerator,
    TScriptSchedulerScheduleGenerator,
    TScriptSchedulerChainGenerator,
    TScriptSchedulerWindowGroupGenerator,
    TScriptSchedulerWindowGenerator,
    TScriptSchedulerJobGenerator,
    TScriptSchedulerGroupGenerator,
};

// The text a failing DBMS_METADATA.GET_DDL call's error begins with; the server's message
// follows after CR LF. Pages that show DDL show such an error in place of the script.
inline constexpr char MetadataErrorPrefix[] = "Error while calling DBMS_METADATA.GET_DDL: ";

// The DDL of one object. The null implementation generates nothing and says so.
class TScriptGeneratorSeam
{
public:
    virtual ~TScriptGeneratorSeam() = default;
    // The DDL of the object Item of schema Schema (TypeName: its object type as the dictionary
    // spells it, "INDEX", "PACKAGE BODY"). Raises std::runtime_error with a message the user can
    // read when there is no DDL to give.
    virtual QString GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                                   const QString &TypeName, const QString &Item,
                                   const QString &Schema, const QStringList &Params = {});
    static std::unique_ptr<TScriptGeneratorSeam> CreateNull();
};

// The documentation manager; the main window's Help menu opens the documentation window through
// it. The null one opens nothing.
class THelpManagerSeam
{
public:
    virtual ~THelpManagerSeam() = default;
    // Opens the documentation window on its home page.
    virtual void ShowOracleHelp(QWidget *mainWindow) { (void)mainWindow; }
    static std::unique_ptr<THelpManagerSeam> CreateNull();
};

// Looking an Oracle error code (ORA-00942, PLS-00201) up in the documentation window. The
// implementation makes the window when there is none and brings it to the front; when the lookup
// fails it frees the window and raises. The null implementation looks nothing up.
class TOracleHelpLookupSeam
{
public:
    virtual ~TOracleHelpLookupSeam() = default;
    virtual void LookupErrorCode(QWidget *mainWindow, const QString &code)
    {
        (void)mainWindow;
        (void)code;
    }
    static std::unique_ptr<TOracleHelpLookupSeam> CreateNull();
};

// What a check for updates came to.
enum TUpdateCheckOutcome {
    ucoNotConfigured, // no update source: nothing was asked
    ucoUpdateOffered, // a newer version was offered to the user
    ucoNoUpdate,      // a verified version file names no newer version
    ucoNotReached,    // the source could not be read or verified (Address, Reason)
    ucoBusy           // a check is already running
};
struct TUpdateCheckReply {
    TUpdateCheckOutcome Outcome = ucoNotConfigured;
    QString Address;
    QString Reason;
};

// The update check.
class TSoftwareManagerSeam
{
public:
    virtual ~TSoftwareManagerSeam() = default;
    // The silent check of the start-up.
    virtual void CheckForUpdates() {}
    // Whether an update source is configured (else nothing is ever asked).
    virtual bool IsConfigured() const { return false; }
    // The check the user asked for; Reply runs once with the outcome.
    virtual void CheckForUpdatesWithReply(std::function<void(const TUpdateCheckReply &)> Reply)
    {
        if (Reply) {
            Reply(TUpdateCheckReply());
        }
    }
    static std::unique_ptr<TSoftwareManagerSeam> CreateNull();
};

// The about box. The null one shows the program title and version in a message box.
class TAboutBoxSeam
{
public:
    virtual ~TAboutBoxSeam() = default;
    virtual void ShowAboutBox(QWidget *owner);
    static std::unique_ptr<TAboutBoxSeam> CreateNull();
};

// The settings dialog of the main window's "&Settings...". The null one shows nothing and answers
// Cancel.
class TSettingsDialogSeam
{
public:
    virtual ~TSettingsDialogSeam() = default;
    // Shows the dialog modally; true when it closed with OK, the pages' values then being in the
    // configuration items (the caller broadcasts them and writes the configuration).
    virtual bool EditSettings(QWidget *owner);
    static std::unique_ptr<TSettingsDialogSeam> CreateNull();
};

// Unit-level instances, made on first use and freed at program end (or by the Free functions,
// after which the next use makes them anew).
TDialogManagerSeam *DialogManager();
void FreeDialogManager();
TCompletionCacheSeam *CompletionCache();
void FreeCompletionCache();

// Program-wide instances made by the main window at their place in the start-up order and held
// for the life of the process; null before and after (not owned by these variables).
extern TStateJournalSeam *dtmBrenvoState;
extern TParameterRegistrySeam *ParameterManager;
extern TOracleManagerSeam *OracleManager;
extern TConnectionActionsSeam *dtmConnections;
extern TProjectLoaderSeam *dtmProjectLoader;
extern TProjectManagerSeam *dtmProjectManager;
// The query factory behind its seam (src/oracle/QueryFactory.h reaches it as OracleQueryFactory()).
extern TQueryFactorySeam *OracleQueryFactorySeam;
extern TBrowserManagerSeam *dtmBrowserManager;
extern TScriptGeneratorSeam *OracleScriptGenerator;
extern THelpManagerSeam *OracleHelpManager;
extern TSoftwareManagerSeam *dtmSoftwareManager;
extern TMainMenuSeam *MainMenuMerger;
