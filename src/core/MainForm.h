#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "core/WorkspaceBars.h"

#include <QList>
#include <QMessageBox>
#include <QRect>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolButton;
class TImageManager;
class TdtmDDEServer;
class TModulePanelManager;
class TStateJournalSeam;
class TParameterRegistrySeam;
class TConnectionActionsSeam;
class TProjectLoaderSeam;
class TProjectManagerSeam;
class TQueryFactorySeam;
class TBrowserManagerSeam;
class TScriptGeneratorSeam;
class THelpManagerSeam;
class TSoftwareManagerSeam;
class TMainMenuSeam;
class TNavigatorSeam;

// Observes the program-wide managers being made ("+Name") and freed ("-Name"), in order.
using TLifecycleHook = std::function<void(const QString &event)>;
void SetLifecycleHook(TLifecycleHook hook);
void ReportLifecycle(const QString &event);

// The open-file server is made by the program entry and freed by the main window.
void CreateDDEServer();
extern TdtmDDEServer *dtmDDEServer; // not owned
// Opens one kind of file named on the command line or handed over by a later start, in the
// windows of connID (the current connection). The tool that owns the kind installs it for its
// extension (".sql", with the dot, any letter case); an empty handler takes it away again.
using TFileOpenHandler = std::function<void(const QString &fileName, TConnID connID)>;
void SetFileOpenHandler(const QString &extension, TFileOpenHandler handler);
// The handler installed for an extension (with its dot); empty when no tool installed one.
TFileOpenHandler FileOpenHandler(const QString &extension);
// Opens one requested file by its extension: every kind but a project needs a current
// connection ("Cannot open file ... without an active Oracle connection!"), and a kind that no
// tool opens is an "Unknown file extension" (diagrams, until their tool installs a handler, are
// "not available in this version"). A project goes to the project manager. A missing path or a
// folder is refused before any window opens. Throws std::runtime_error with the message.
void OpenRequestedFile(const QString &fileName);
// Runs open-file requests ([FileOpen("path")] lines) through the open-file server: they wait
// until the main window has started, then each opens, or its failure is shown and the next runs.
void ExecuteFileRequests(const QStringList &macros);
// The Oracle manager outlives the main window; the program frees it at the very end.
void FreeOracleManager();

// The main window: hosts the module windows in its work area and holds the program-wide managers
// for the life of the process.
class TfrmMain : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *owner = nullptr);
    ~TfrmMain() override;

    void NotifySettingsChanged() override;
    // "&Settings...": the settings dialog; on OK every window takes the new settings and the
    // whole configuration is written.
    void EditSettings();
    // The close query: refused while a call runs, then module windows in list order (their
    // files), then the project, then the open transactions; granted, it empties the journal.
    // It only asks: what was answered about the transactions is done by EndOpenTransactions.
    bool FormCloseQuery();
    // Tells why the program cannot close while a statement or script runs; true when it must
    // stay open.
    bool RefuseCloseWhileRunning();
    // Asks whether to commit or roll back when connections hold open transactions, and keeps
    // the answer; false on Cancel. Nothing is committed or rolled back here.
    bool AskOpenTransactions();
    // Commits or rolls back as answered (only commits when CommitOnly); false when the server
    // refused, which is shown.
    bool EndOpenTransactions(bool CommitOnly);
    QString HelpFile() const { return FHelpFile; }
    // Brings the window forward for a later start of the program: restored when minimized,
    // raised and activated (on X11 the window manager is asked to activate it), and an open
    // modal dialog above it.
    void BringToFront();
    QWidget *WorkArea() const { return pnlModule; }
    // False while no navigator is installed (the placeholder would be empty), so it stays
    // hidden whatever the setting says.
    bool NavigatorAvailable() const;
    // The navigator behind nvrMain (the null one while none is installed).
    TNavigatorSeam *Navigator() const { return FNavigator.get(); }

    // Controls, named by their objectName.
    TActionList *altMain = nullptr;
    QAction *acFileExit = nullptr;
    QAction *acFileNewConn = nullptr;
    QAction *acHelpAbout = nullptr;
    QAction *acEditSettings = nullptr;
    QAction *acFileOpenProject = nullptr;
    QAction *acFileNewProject = nullptr;
    QMenuBar *ammMain = nullptr;
    QWidget *pnlMain = nullptr;
    QWidget *pnlHeader = nullptr;
    TfreBasic *nvrMain = nullptr;
    QWidget *pnlContainer = nullptr;
    QWidget *pnlModule = nullptr;
    QWidget *pnlModuleCaption = nullptr;
    QSplitter *strVert = nullptr;
    QToolButton *imgProjectManager = nullptr;
    QAction *acCloseWindow = nullptr;
    TQuickLaunchSeam *QuickLaunch = nullptr;
    QAction *acHelpSearch = nullptr;
    QAction *acFileSaveProject = nullptr;
    QAction *acFileNew = nullptr;
    QAction *acEditProjectProperties = nullptr;
    QAction *acNextWindow = nullptr;
    QAction *acPriorWindow = nullptr;
    QAction *acFullScreen = nullptr;
    QAction *acToggleNavigator = nullptr;
    QAction *acToggleQuickLaunch = nullptr;
    QAction *acMaxModule = nullptr;
    QAction *acHelpOracle = nullptr;
    QWidget *pnlProject = nullptr;
    QLabel *lblProject = nullptr;
    QLabel *lblProjectName = nullptr;
    TModuleTaskbarSeam *mtbMain = nullptr;
    QAction *acToggleTaskbar = nullptr;
    QAction *acFileCloseProject = nullptr;
    QToolButton *imgConnections = nullptr;
    QToolButton *imgCloseWindow = nullptr;
    QLabel *lblCaption = nullptr;
    // The one line that says how to connect, shown while no module window is open.
    QLabel *lblNoModule = nullptr;
    QAction *acCheckForUpdates = nullptr;
    QAction *acReleaseNotes = nullptr;
    QAction *acTemplate = nullptr;
    TActionList *altTemplates = nullptr;

protected:
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void BuildControls();
    // Every question of the close, in order, without acting on any answer.
    bool AskCloseQuestions();
    bool FinishGridEdits(TConnID connID);
    void BuildActions();
    void BuildMenus();
    void FormCreateSequence();
    void FormActivate();
    void WMStartup();
    void FormDestroy();
    void ApplicationActivate();
    void aeMainIdle();
    void ConnectionCreated(TConnID connID);
    void BeforeEndConnection(TConnID connID, bool &allowClose);
    void ConnectionSelected(TConnID connID);
    void PanelListChanged();
    void SelectionChanged();
    void FileListChanged();
    void BuildModulesMenu();
    // The header icons: the connections icon runs its popup's one enabled action or opens it.
    void imgConnectionsClick();
    void ShowHeaderPopup(QWidget *Control, QMenu *Popup, const QPoint &Pos);
    QMenu *FindTopMenu(const QString &caption) const;

    bool FFirstTime = true;
    bool FClosed = false;
    QMenu *FItemModules = nullptr;
    QMenu *FItemWindow = nullptr;
    QMenu *FItemConnection = nullptr;
    QMenu *FItemTemplates = nullptr;
    QRect FMainFormRect;
    QString FHelpFile;
    QTimer *FIdleTimer = nullptr;
    // The answer to the close's transaction question and the connections it is about.
    QMessageBox::StandardButton FTransactionAnswer = QMessageBox::NoButton;
    QList<TConnID> FOpenTransactions;

    // Program-wide managers in creation order; the data modules among them go with the window.
    std::unique_ptr<TImageManager> FImageManager;
    std::unique_ptr<TStateJournalSeam> FStateJournal;
    std::unique_ptr<TParameterRegistrySeam> FParameterManager;
    std::unique_ptr<TModulePanelManager> FModulePanelManager;
    std::unique_ptr<TConnectionActionsSeam> FConnections;
    std::unique_ptr<TProjectLoaderSeam> FProjectLoader;
    std::unique_ptr<TProjectManagerSeam> FProjectManager;
    std::unique_ptr<TQueryFactorySeam> FQueryFactory;
    std::unique_ptr<TBrowserManagerSeam> FBrowserManager;
    std::unique_ptr<TScriptGeneratorSeam> FScriptGenerator;
    std::unique_ptr<THelpManagerSeam> FHelpManager;
    std::unique_ptr<TSoftwareManagerSeam> FSoftwareManager;
    std::unique_ptr<TMainMenuSeam> FMainMenu;
    std::unique_ptr<TNavigatorSeam> FNavigator;
    bool FNavigatorBuilt = false;
};

// The program title: the product name in capitals, a colon and what the program is.
QString ProgramTitle();
// The program's file version, four numbers.
QString ProgramFileVersion();
// Where the main window opens before a position was saved: 80% of the screen's available area
// in each direction, centred on it.
QRect FirstStartGeometry(const QRect &AvailableScreen);
