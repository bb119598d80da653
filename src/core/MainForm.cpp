#include "core/MainForm.h"

#include "core/Application.h"
#include "core/DDEServer.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/NavigatorSeam.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "core/TabStyling.h"
#include "core/UnbuiltActions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace
{

TLifecycleHook &MainFormLifecycleHook()
{
    static TLifecycleHook hook;
    return hook;
}

std::unique_ptr<TdtmDDEServer> &MainFormDDEServerHolder()
{
    static std::unique_ptr<TdtmDDEServer> instance;
    return instance;
}

std::map<QString, TFileOpenHandler> &MainFormFileOpenHandlers()
{
    static std::map<QString, TFileOpenHandler> handlers;
    return handlers;
}

// The extension as the user wrote it, with its dot; empty for a name without one.
QString MainFormFileExtension(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

// Runs what is queued; a failing request is shown, and the requests behind it still run.
void MainFormRunFileRequests(QWidget *owner, const QStringList &macros)
{
    QStringList pending = macros;
    for (;;) {
        try {
            dtmDDEServer->BrenvoDDEExecuteMacro(pending);
            return;
        } catch (const std::exception &e) {
            DisplayErrorMessage(owner, e);
        }
        pending.clear();
    }
}

std::unique_ptr<TOracleManagerSeam> &MainFormOracleManagerHolder()
{
    static std::unique_ptr<TOracleManagerSeam> instance;
    return instance;
}

QAction *MainFormAction(TActionList *list, QObject *owner, const char *name, const QString &caption,
                        const QKeySequence &shortcut = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
    }
    list->AddAction(action);
    return action;
}

// Makes a program-wide instance, reporting it, and points the program-wide variable at it.
template <class T> std::unique_ptr<T> MainFormMake(const char *name, T *&variable)
{
    auto instance = TSeam<T>::Create();
    variable = instance.get();
    ReportLifecycle(QStringLiteral("+") + QString::fromLatin1(name));
    return instance;
}

template <class T, class TVar>
void MainFormFree(const char *name, std::unique_ptr<T> &instance, TVar *&variable)
{
    if (!instance) {
        return;
    }
    if (variable == instance.get()) {
        variable = nullptr;
    }
    instance.reset();
    ReportLifecycle(QStringLiteral("-") + QString::fromLatin1(name));
}

} // namespace

void SetLifecycleHook(TLifecycleHook hook)
{
    MainFormLifecycleHook() = std::move(hook);
}

void ReportLifecycle(const QString &event)
{
    if (MainFormLifecycleHook()) {
        MainFormLifecycleHook()(event);
    }
}

void CreateDDEServer()
{
    auto &holder = MainFormDDEServerHolder();
    if (holder) {
        return;
    }
    holder = std::make_unique<TdtmDDEServer>();
    dtmDDEServer = holder.get();
    ReportLifecycle(QStringLiteral("+DDEServer"));
}

TdtmDDEServer *dtmDDEServer = nullptr;

void SetFileOpenHandler(const QString &extension, TFileOpenHandler handler)
{
    if (handler) {
        MainFormFileOpenHandlers()[extension.toLower()] = std::move(handler);
    } else {
        MainFormFileOpenHandlers().erase(extension.toLower());
    }
}

TFileOpenHandler FileOpenHandler(const QString &extension)
{
    const auto found = MainFormFileOpenHandlers().find(extension.toLower());
    return found != MainFormFileOpenHandlers().end() ? found->second : TFileOpenHandler();
}

void OpenRequestedFile(const QString &fileName)
{
    const QString extension = MainFormFileExtension(fileName);
    const bool project = extension.compare(QLatin1String(".bpx"), Qt::CaseInsensitive) == 0;
    const TConnID connID =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    // A project opens without a connection; every other kind opens in a connection's windows.
    if (!project && connID < 1) {
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\" without an active Oracle connection!")
                .arg(fileName)
                .toStdString());
    }
    TFileOpenHandler handler;
    if (!project) {
        const auto found = MainFormFileOpenHandlers().find(extension.toLower());
        if (found != MainFormFileOpenHandlers().end()) {
            // A copy: the handler may run a nested event loop in which handlers change.
            handler = found->second;
        } else if (extension.compare(QLatin1String(".bdx"), Qt::CaseInsensitive) == 0) {
            throw std::runtime_error(
                QStringLiteral("Cannot open \"%1\": diagrams are not available in this version.")
                    .arg(fileName)
                    .toStdString());
        } else {
            throw std::runtime_error(
                QStringLiteral("Unknown file extension: \"%1\"").arg(extension).toStdString());
        }
    }
    // Checked before any window opens for the file.
    const QFileInfo info(fileName);
    if (info.isDir()) {
        throw std::runtime_error(
            QStringLiteral("Cannot open \"%1\": it is a folder, not a file.")
                .arg(fileName)
                .toStdString());
    }
    if (!info.exists()) {
        throw std::runtime_error(
            QStringLiteral("Cannot open \"%1\": the file does not exist.")
                .arg(fileName)
                .toStdString());
    }
    if (project) {
        if (!dtmProjectManager) {
            throw std::runtime_error(
                QStringLiteral("Cannot open \"%1\": projects are not available in this version.")
                    .arg(fileName)
                    .toStdString());
        }
        dtmProjectManager->OpenProject(fileName);
        return;
    }
    handler(fileName, connID);
}

void ExecuteFileRequests(const QStringList &macros)
{
    if (!dtmDDEServer) {
        return;
    }
    QWidget *owner = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TfrmMain *>(w)) {
            owner = w;
        }
    }
    MainFormRunFileRequests(owner, macros);
}

void FreeOracleManager()
{
    auto &holder = MainFormOracleManagerHolder();
    if (!holder) {
        return;
    }
    MainFormFree("OracleManager", holder, OracleManager);
}

QString ProgramTitle()
{
    return QStringLiteral("BRENVO: development environment for Oracle databases");
}

QString ProgramFileVersion()
{
    return GetProgramVersionInfo(QStringLiteral("FileVersion"));
}

QRect FirstStartGeometry(const QRect &AvailableScreen)
{
    if (!AvailableScreen.isValid()) {
        return QRect(0, 0, 1024, 700);
    }
    const QSize size(AvailableScreen.width() * 8 / 10, AvailableScreen.height() * 8 / 10);
    QRect result(QPoint(0, 0), size);
    result.moveCenter(AvailableScreen.center());
    return result;
}

TfrmMain::TfrmMain(QWidget *owner) : TfrmBasic(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ProgramTitle());
    setSizeGripEnabled(false);
    // Until a position has been saved: most of the screen, centred (the saved one replaces it
    // when the form is created).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(FirstStartGeometry(screen->availableGeometry()));
    } else {
        resize(1024, 700);
    }
    BuildControls();
    BuildActions();
    BuildMenus();
    FormCreateSequence();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    ammMain = new QMenuBar(this);
    ammMain->setObjectName(QStringLiteral("ammMain"));
    root->setMenuBar(ammMain);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    root->addWidget(pnlMain, 1);
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    pnlHeader = new QWidget(pnlMain);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(48);
    auto *header = new QHBoxLayout(pnlHeader);
    header->setContentsMargins(8, 4, 8, 4);
    imgConnections = new QToolButton(pnlHeader);
    imgConnections->setObjectName(QStringLiteral("imgConnections"));
    imgConnections->setAutoRaise(true);
    imgConnections->setIconSize(QSize(32, 32));
    header->addWidget(imgConnections);
    // The workspace's quick-launch bar, or an empty frame without it.
    QuickLaunch = TSeam<TQuickLaunchSeam>::Create().release();
    QuickLaunch->setParent(pnlHeader);
    QuickLaunch->setObjectName(QStringLiteral("QuickLaunch"));
    header->addWidget(QuickLaunch, 1);
    pnlProject = new QWidget(pnlHeader);
    pnlProject->setObjectName(QStringLiteral("pnlProject"));
    auto *project = new QHBoxLayout(pnlProject);
    project->setContentsMargins(0, 0, 0, 0);
    imgProjectManager = new QToolButton(pnlProject);
    imgProjectManager->setObjectName(QStringLiteral("imgProjectManager"));
    imgProjectManager->setAutoRaise(true);
    imgProjectManager->setIconSize(QSize(32, 32));
    lblProject = new QLabel(tr("project:"), pnlProject);
    lblProject->setObjectName(QStringLiteral("lblProject"));
    lblProjectName = new QLabel(tr("[new]"), pnlProject);
    lblProjectName->setObjectName(QStringLiteral("lblProjectName"));
    project->addWidget(imgProjectManager);
    project->addWidget(lblProject);
    project->addWidget(lblProjectName);
    header->addWidget(pnlProject);
    mainLayout->addWidget(pnlHeader);

    strVert = new QSplitter(Qt::Horizontal, pnlMain);
    strVert->setObjectName(QStringLiteral("strVert"));
    strVert->setChildrenCollapsible(false);
    // The navigator takes the placeholder's place when one is installed.
    FNavigator = TSeam<TNavigatorSeam>::Create();
    nvrMain = FNavigator->CreateFrame(strVert);
    FNavigatorBuilt = nvrMain != nullptr;
    if (!nvrMain) {
        nvrMain = new TfreBasic(strVert);
    }
    nvrMain->setObjectName(QStringLiteral("nvrMain"));
    nvrMain->setMinimumWidth(40);
    nvrMain->setAutoFillBackground(true);
    pnlContainer = new QWidget(strVert);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    pnlContainer->setAutoFillBackground(true);
    strVert->addWidget(nvrMain);
    strVert->addWidget(pnlContainer);
    strVert->setStretchFactor(1, 1);
    mainLayout->addWidget(strVert, 1);

    auto *container = new QVBoxLayout(pnlContainer);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    pnlModuleCaption = new QWidget(pnlContainer);
    pnlModuleCaption->setObjectName(QStringLiteral("pnlModuleCaption"));
    pnlModuleCaption->setAutoFillBackground(true);
    pnlModuleCaption->setFixedHeight(24);
    auto *caption = new QHBoxLayout(pnlModuleCaption);
    caption->setContentsMargins(8, 2, 3, 2);
    lblCaption = new QLabel(tr("Module name goes here"), pnlModuleCaption);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    imgCloseWindow = new QToolButton(pnlModuleCaption);
    imgCloseWindow->setObjectName(QStringLiteral("imgCloseWindow"));
    imgCloseWindow->setAutoRaise(true);
    imgCloseWindow->setText(QStringLiteral("\u2715"));
    caption->addWidget(lblCaption, 1);
    caption->addStretch(0);
    caption->addWidget(imgCloseWindow, 0, Qt::AlignRight);
    container->addWidget(pnlModuleCaption);
    pnlModule = new QWidget(pnlContainer);
    pnlModule->setObjectName(QStringLiteral("pnlModule"));
    pnlModule->setAutoFillBackground(true);
    container->addWidget(pnlModule, 1);
    // The module panel manager puts its windows into this layout; the hint stands alone in it
    // while no window is open.
    auto *work = new QVBoxLayout(pnlModule);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    lblNoModule = new QLabel(pnlModule);
    lblNoModule->setObjectName(QStringLiteral("lblNoModule"));
    lblNoModule->setAlignment(Qt::AlignCenter);
    work->addWidget(lblNoModule, 1);

    // The workspace's module taskbar, or an empty frame without it.
    mtbMain = TSeam<TModuleTaskbarSeam>::Create().release();
    mtbMain->setParent(pnlMain);
    mtbMain->setObjectName(QStringLiteral("mtbMain"));
    mtbMain->setFixedHeight(28);
    mtbMain->setAutoFillBackground(true);
    mainLayout->addWidget(mtbMain);
}

void TfrmMain::BuildActions()
{
    altMain = new TActionList(this);
    altMain->setObjectName(QStringLiteral("altMain"));
    altTemplates = new TActionList(this);
    altTemplates->setObjectName(QStringLiteral("altTemplates"));
    auto *list = altMain;
    acFileExit = MainFormAction(list, this, "acFileExit", tr("E&xit"));
    acFileNewConn = MainFormAction(list, this, "acFileNewConn", tr("New &connection ..."));
    acHelpAbout = MainFormAction(list, this, "acHelpAbout", tr("&About ..."));
    acEditSettings = MainFormAction(list, this, "acEditSettings", tr("&Settings..."));
    acFileOpenProject = MainFormAction(list, this, "acFileOpenProject", tr("Open project"));
    acFileNewProject = MainFormAction(list, this, "acFileNewProject", tr("New &project"));
    acCloseWindow = MainFormAction(list, this, "acCloseWindow", tr("&Close module"),
                                   QKeySequence(Qt::CTRL | Qt::Key_F4));
    acHelpSearch =
        MainFormAction(list, this, "acHelpSearch", tr("&Contents"), QKeySequence(Qt::Key_F1));
    acFileSaveProject = MainFormAction(list, this, "acFileSaveProject", tr("&Save project ..."));
    acFileNew = MainFormAction(list, this, "acFileNew", tr("&Other ..."));
    acEditProjectProperties =
        MainFormAction(list, this, "acEditProjectProperties", tr("Project &properties ..."));
    acNextWindow = MainFormAction(list, this, "acNextWindow", tr("&Next module"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Tab));
    acPriorWindow = MainFormAction(list, this, "acPriorWindow", tr("&Prior module"),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    acFullScreen =
        MainFormAction(list, this, "acFullScreen", tr("&Full screen"), QKeySequence(Qt::Key_F11));
    acToggleNavigator = MainFormAction(list, this, "acToggleNavigator", tr("&Navigator tree"),
                                       QKeySequence(Qt::CTRL | Qt::Key_F11));
    acToggleQuickLaunch =
        MainFormAction(list, this, "acToggleQuickLaunch", tr("&Quicklaunch panel"),
                       QKeySequence(Qt::ALT | Qt::Key_F11));
    acMaxModule = MainFormAction(list, this, "acMaxModule", tr("&Maximize / minimize module"));
    acHelpOracle = MainFormAction(list, this, "acHelpOracle", tr("&Oracle Help"),
                                  QKeySequence(Qt::SHIFT | Qt::Key_F1));
    acToggleTaskbar = MainFormAction(list, this, "acToggleTaskbar", tr("&Taskbar"));
    acFileCloseProject = MainFormAction(list, this, "acFileCloseProject", tr("Close project"));
    acCheckForUpdates = MainFormAction(list, this, "acCheckForUpdates", tr("Check for updates"));
    acReleaseNotes = MainFormAction(list, this, "acReleaseNotes", tr("Release notes"));
    acTemplate = MainFormAction(list, this, "acTemplate", tr("&Template ..."));
    acCloseWindow->setToolTip(tr("Close module"));
    lblNoModule->setText(tr("Not connected: choose Connection \u203a %1 to log in to a database.")
                             .arg(QString(acFileNewConn->text()).remove(u'&')));

    connect(acFileExit, &QAction::triggered, this, &QWidget::close);
    connect(acFileNewConn, &QAction::triggered, this, [] {
        if (dtmConnections) {
            dtmConnections->NewConnection();
        }
    });
    connect(acEditSettings, &QAction::triggered, this, [this] { EditSettings(); });
    connect(acCloseWindow, &QAction::triggered, this, [] {
        if (ModulePanelManager) {
            ModulePanelManager->ClosePanel(ModulePanelManager->ActivePanel());
        }
    });
    connect(acNextWindow, &QAction::triggered, this, [] {
        if (ModulePanelManager) {
            ModulePanelManager->NextPanel();
        }
    });
    connect(acPriorWindow, &QAction::triggered, this, [] {
        if (ModulePanelManager) {
            ModulePanelManager->PriorPanel();
        }
    });
    connect(imgCloseWindow, &QToolButton::clicked, acCloseWindow, &QAction::trigger);
    // The caption's close button is usable exactly when the action is: a click while the action
    // is still disabled would otherwise be lost without a sign.
    imgCloseWindow->setEnabled(acCloseWindow->isEnabled());
    connect(acCloseWindow, &QAction::changed, imgCloseWindow,
            [this] { imgCloseWindow->setEnabled(acCloseWindow->isEnabled()); });
    acToggleNavigator->setCheckable(true);
    connect(acToggleNavigator, &QAction::toggled, this, [this](bool on) {
        const bool shown = !nvrMain->isHidden();
        nvrMain->setVisible(on && NavigatorAvailable());
        InterfaceConfig()->Navigator->NavigatorVisible = on;
        if (!shown && !nvrMain->isHidden()) {
            FNavigator->FileListChanged();
            FNavigator->PanelListChanged();
            FNavigator->SelectionChanged();
        }
    });
    // The header icons carry the navigator's popups as their context menus.
    connect(imgConnections, &QToolButton::clicked, this, &TfrmMain::imgConnectionsClick);
    imgConnections->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgConnections, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        ShowHeaderPopup(imgConnections, FNavigator->ConnectionsPopup(), pos);
    });
    for (QWidget *w :
         {static_cast<QWidget *>(imgProjectManager), pnlProject, static_cast<QWidget *>(lblProject),
          static_cast<QWidget *>(lblProjectName)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            ShowHeaderPopup(w, FNavigator->ProjectPopup(), pos);
        });
    }
    for (QAction *a : altMain->Actions()) {
        addAction(a);
    }
}

void TfrmMain::BuildMenus()
{
    QMenu *file = ammMain->addMenu(tr("&File"));
    QMenu *fileNew = file->addMenu(tr("&New"));
    fileNew->addAction(acFileNewConn);
    fileNew->addAction(acFileNewProject);
    fileNew->addSeparator();
    FItemTemplates = fileNew->addMenu(tr("&Template ..."));
    FItemTemplates->menuAction()->setObjectName(QStringLiteral("acTemplate"));
    fileNew->addSeparator();
    fileNew->addAction(acFileNew);
    file->addAction(acFileOpenProject);
    file->addAction(acFileSaveProject);
    file->addAction(acFileCloseProject);
    file->addSeparator();
    file->addAction(acFileExit);
    QMenu *edit = ammMain->addMenu(tr("&Edit"));
    edit->addAction(acEditSettings);
    QMenu *view = ammMain->addMenu(tr("&View"));
    view->addAction(acFullScreen);
    view->addAction(acToggleNavigator);
    view->addAction(acToggleQuickLaunch);
    view->addAction(acToggleTaskbar);
    ammMain->addMenu(tr("&Connection"));
    QMenu *project = ammMain->addMenu(tr("&Project"));
    project->setObjectName(QStringLiteral("mnuProject"));
    FNavigator->FillProjectMenu(project);
    ammMain->addMenu(tr("&Modules"));
    QMenu *window = ammMain->addMenu(tr("&Window"));
    window->addSeparator();
    window->addAction(acNextWindow);
    window->addAction(acPriorWindow);
    window->addAction(acCloseWindow);
    QMenu *help = ammMain->addMenu(tr("&Help"));
    help->addAction(acHelpSearch);
    help->addAction(acHelpOracle);
    help->addSeparator();
    help->addAction(acReleaseNotes);
    help->addAction(acCheckForUpdates);
    help->addSeparator();
    help->addAction(acHelpAbout);
}

QMenu *TfrmMain::FindTopMenu(const QString &caption) const
{
    for (QAction *a : ammMain->actions()) {
        if (a->menu() && a->text().compare(caption, Qt::CaseInsensitive) == 0) {
            return a->menu();
        }
    }
    return nullptr;
}

void TfrmMain::FormCreateSequence()
{
    // Restart by the desktop session with an empty command line, where the desktop has session
    // management; the end of the session runs the close query and a refusal refuses it.
    RegisterApplicationRestart();
    // The end of the desktop session rolls back what is left open; a commit asked for is made
    // once every question is answered.
    SetSessionEndQuery(
        [this] { return FClosed || (FormCloseQuery() && EndOpenTransactions(true)); });
    FHelpFile = QApplication::applicationDirPath() + QStringLiteral("/brenvo.chm");
    FFirstTime = true;
    lblCaption->clear();
    lblCaption->hide();

    CreateConfigStore();
    ReportLifecycle(QStringLiteral("+ConfigManager"));
    // After the settings: whether some actions are offered depends on them.
    DisableUnbuiltActions(this);
    FImageManager = std::make_unique<TImageManager>();
    ImageManager = FImageManager.get();
    ReportLifecycle(QStringLiteral("+ImageManager"));
    FStateJournal = MainFormMake("StateJournal", dtmBrenvoState);

    TfrmBasic::FormCreate();

    FParameterManager = MainFormMake("ParameterManager", ParameterManager);
    {
        auto &holder = MainFormOracleManagerHolder();
        MainFormFree("OracleManager", holder, OracleManager);
        holder = MainFormMake("OracleManager", OracleManager);
    }
    OracleManager->BeforeEndConnection = [this](TConnID connID, bool &allowClose) {
        BeforeEndConnection(connID, allowClose);
    };
    FModulePanelManager = std::make_unique<TModulePanelManager>(pnlModule, lblCaption);
    ModulePanelManager = FModulePanelManager.get();
    ReportLifecycle(QStringLiteral("+ModulePanelManager"));
    FConnections = MainFormMake("Connections", dtmConnections);
    FProjectLoader = MainFormMake("ProjectLoader", dtmProjectLoader);
    FProjectManager = MainFormMake("ProjectManager", dtmProjectManager);
    FQueryFactory = MainFormMake("QueryFactory", OracleQueryFactorySeam);
    FBrowserManager = MainFormMake("BrowserManager", dtmBrowserManager);
    OracleManager->OnNewConnectionSelected = [this](TConnID connID) { ConnectionSelected(connID); };
    FMainFormRect = geometry();
    const int treeWidth = InterfaceConfig()->MainTreeWidth;
    strVert->setSizes(
        {std::max(treeWidth, nvrMain->minimumWidth()), std::max(width() - treeWidth, 100)});
    connect(strVert, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos > nvrMain->minimumWidth()) {
            InterfaceConfig()->MainTreeWidth = pos;
            if (ModulePanelManager && ModulePanelManager->ActivePanel()) {
                ModulePanelManager->PanelCaptionChanged(ModulePanelManager->ActivePanel());
            }
        }
    });
    FScriptGenerator = MainFormMake("ScriptGenerator", OracleScriptGenerator);
    FHelpManager = MainFormMake("HelpManager", OracleHelpManager);

    // Application events: idle work at most every 100 ms.
    FIdleTimer = new QTimer(this);
    FIdleTimer->setInterval(100);
    connect(FIdleTimer, &QTimer::timeout, this, &TfrmMain::aeMainIdle);
    FIdleTimer->start();

    connect(FModulePanelManager.get(), &TModulePanelManager::OnPanelListChange, this,
            &TfrmMain::PanelListChanged);
    connect(FModulePanelManager.get(), &TModulePanelManager::OnSelectionChange, this,
            &TfrmMain::SelectionChanged);
    connect(FModulePanelManager.get(), &TModulePanelManager::OnFileListChange, this,
            &TfrmMain::FileListChanged);

    FItemModules = FindTopMenu(tr("&Modules"));
    FItemWindow = FindTopMenu(tr("&Window"));
    FItemConnection = FindTopMenu(tr("&Connection"));
    FMainMenu = MainFormMake("MainMenu", MainMenuMerger);
    FMainMenu->AttachMainWindow(this);
    if (FItemConnection) {
        OracleManager->SetConnectionMenu(FItemConnection);
    }
    if (FItemWindow) {
        ModulePanelManager->RegisterWindowMenu(FItemWindow);
    }
    ModuleManager()->Initialize();
    if (FItemModules) {
        BuildModulesMenu();
    }

    NotifySettingsChanged();
    imgCloseWindow->setToolTip(acCloseWindow->toolTip());
    dtmProjectManager->AttachMainWindow(this);
    dtmProjectManager->Initialize();
    FNavigator->Initialize();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    ApplicationActivate();
                }
            });
    FSoftwareManager = MainFormMake("SoftwareManager", dtmSoftwareManager);
}

void TfrmMain::BuildModulesMenu()
{
    FItemModules->clear();
    std::map<QString, QString> categories; // folded name -> name, sorted without letter case
    TModuleManager *manager = ModuleManager();
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *module = manager->GetModule(i);
        if (module->IsOffered()) {
            categories.emplace(module->GetCategory().toLower(), module->GetCategory());
        }
    }
    bool first = true;
    for (const auto &[folded, category] : categories) {
        if (!first) {
            FItemModules->addSeparator();
        }
        first = false;
        QList<TBrenvoModule *> modules;
        for (int i = 0; i < manager->ModuleCount(); ++i) {
            TBrenvoModule *module = manager->GetModule(i);
            if (module->IsOffered() && module->GetCategory() == category) {
                modules.append(module);
            }
        }
        std::stable_sort(modules.begin(), modules.end(), [](TBrenvoModule *a, TBrenvoModule *b) {
            return a->Action()->text().localeAwareCompare(b->Action()->text()) < 0;
        });
        for (TBrenvoModule *module : modules) {
            FItemModules->addAction(module->Action());
        }
    }
}

bool TfrmMain::NavigatorAvailable() const
{
    return FNavigatorBuilt && !IsUnbuiltAction(objectName(), QStringLiteral("acToggleNavigator"));
}

void TfrmMain::ShowHeaderPopup(QWidget *Control, QMenu *Popup, const QPoint &Pos)
{
    if (Popup) {
        emit Popup->aboutToShow();
        Popup->popup(Control->mapToGlobal(Pos));
    }
}

void TfrmMain::imgConnectionsClick()
{
    QMenu *popup = FNavigator->ConnectionsPopup();
    if (!popup) {
        return;
    }
    // The entries are brought up to date first; a single enabled one runs at once.
    emit popup->aboutToShow();
    QList<QAction *> enabled;
    for (QAction *a : popup->actions()) {
        if (!a->isSeparator() && a->isVisible()) {
            if (a->isEnabled()) {
                enabled.append(a);
            }
        }
    }
    if (enabled.size() == 1) {
        enabled.first()->trigger();
        return;
    }
    popup->popup(imgConnections->mapToGlobal(QPoint(20, imgConnections->height())));
}

void TfrmMain::NotifySettingsChanged()
{
    if (IsDestroying()) {
        return;
    }
    if (OracleManager) {
        OracleManager->NotifySettingsChanged();
    }
    if (ImageManager) {
        ImageManager->NotifySettingsChanged();
    }
    const TInterfaceConfig &s = *InterfaceConfig();
    nvrMain->setVisible(s.Navigator->NavigatorVisible && NavigatorAvailable());
    acToggleNavigator->setChecked(s.Navigator->NavigatorVisible);
    const auto paint = [](QWidget *w, const QColor &c) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, c);
        w->setPalette(palette);
    };
    paint(pnlMain, ConfigColor(s.MainScreenColor));
    paint(mtbMain, ConfigColor(s.ModuleButtonbarColor));
    paint(pnlContainer, ConfigColor(s.MainModuleColor));
    paint(pnlModule, ConfigColor(s.MainModuleColor));
    paint(pnlModuleCaption, ConfigColor(s.MainCaptionColor));
    QPalette caption = lblCaption->palette();
    caption.setColor(QPalette::WindowText, Qt::white);
    lblCaption->setPalette(caption);
    // Header icons and labels follow the brightness of the main colour.
    const bool light = ColorLuminance(ConfigColor(s.MainScreenColor)) > 126;
    if (ImageManager) {
        const TImageList &icons =
            light ? ImageManager->pilMain32x32_black : ImageManager->pilMain32x32_white;
        imgConnections->setIcon(icons.Icon(TImageManager::imgLink));
        imgProjectManager->setIcon(icons.Icon(TImageManager::imgTextTree));
    }
    const QColor labelColor = light ? QColor(0x55, 0x55, 0x55) : QColor(0xff, 0xfb, 0xf0);
    for (QLabel *label : {lblProject, lblProjectName}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, labelColor);
        label->setPalette(palette);
    }
    {
        const bool lightWork = ColorLuminance(ConfigColor(s.MainModuleColor)) > 126;
        QPalette palette = lblNoModule->palette();
        palette.setColor(QPalette::WindowText,
                         lightWork ? QColor(0x40, 0x40, 0x40) : QColor(0xf0, 0xf0, 0xf0));
        lblNoModule->setPalette(palette);
    }
    TfrmBasic::NotifySettingsChanged();
    if (MainMenuMerger) {
        MainMenuMerger->NotifySettingsChanged();
    }
    if (ModulePanelManager && ModulePanelManager->ActivePanel()) {
        ModulePanelManager->PanelCaptionChanged(ModulePanelManager->ActivePanel());
    }
    PanelListChanged();
}

void TfrmMain::EditSettings()
{
    if (!TSeam<TSettingsDialogSeam>::Create()->EditSettings(this)) {
        return;
    }
    NotifySettingsChanged();
    // Every other window takes the settings as well (its frames may hear them twice).
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        auto *form = qobject_cast<TfrmBasic *>(w);
        if (form != nullptr && form != this) {
            form->NotifySettingsChanged();
        }
    }
    if (ConfigManager) {
        ConfigManager->WriteConfiguration();
    }
}

void TfrmMain::changeEvent(QEvent *event)
{
    TfrmBasic::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void TfrmMain::FormShow()
{
    TfrmBasic::FormShow();
    // Without a window manager the window is shown but never activated: the start-up must not
    // wait for an activation that does not come.
    FormActivate();
}

void TfrmMain::FormActivate()
{
    if (!FFirstTime) {
        return;
    }
    FFirstTime = false;
    // The rest of the start-up runs from the event loop, so dialogs open over a visible window.
    QMetaObject::invokeMethod(
        this, [this] { WMStartup(); }, Qt::QueuedConnection);
    if (dtmSoftwareManager) {
        dtmSoftwareManager->CheckForUpdates();
    }
}

void TfrmMain::WMStartup()
{
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + ProgramFileVersion());
    OracleManager->OnConnectionCreated = [this](TConnID connID) { ConnectionCreated(connID); };
    // The login comes first: the files named at start-up open in the windows of its connection.
    switch (GeneralConfig()->ConnectionStartType) {
    case cstLoginHistory:
        acFileNewConn->trigger();
        break;
    case cstConnectionManager:
        if (dtmConnections) {
            dtmConnections->ConnectionManager();
        }
        break;
    case cstNone:
        break;
    }
    if (dtmDDEServer) {
        dtmDDEServer->SetErrorReporter(
            [this](const QString &message) { DialogManager()->ShowMessage(this, message); });
        // A request that fails is shown; it neither ends the start-up nor holds up the others.
        try {
            dtmDDEServer->RegisterMainWindow(this, &OpenRequestedFile);
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
            MainFormRunFileRequests(this, {});
        }
    }
}

void TfrmMain::BringToFront()
{
    if (isMinimized() || !isVisible()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
    }
    raise();
    activateWindow();
    // A modal dialog (the login, a message) stays above the window it belongs to.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void TfrmMain::ApplicationActivate()
{
    if (ModulePanelManager) {
        ModulePanelManager->ApplicationActivate();
    }
}

void TfrmMain::aeMainIdle()
{
    ModuleManager()->UpdateActions();
    const int count = ModulePanelManager ? ModulePanelManager->PanelCount() : 0;
    acCloseWindow->setEnabled(ModulePanelManager && ModulePanelManager->ActivePanel());
    acNextWindow->setEnabled(count > 1);
    acPriorWindow->setEnabled(count > 1);
    QuickLaunch->InitiateActions();
}

void TfrmMain::ConnectionCreated(TConnID connID)
{
    if (OracleManager) {
        OracleManager->WarnOfPasswordExpiry(this, connID);
    }
}

// A value typed into a grid cell becomes part of its transaction before anyone asks about that
// transaction: the windows on connID (every window for NoConnection) post their open edits; a
// value a field refuses shows its error and answers false.
bool TfrmMain::FinishGridEdits(TConnID connID)
{
    if (!ModulePanelManager) {
        return true;
    }
    for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
        TfreBasicModulePanel *panel = ModulePanelManager->Panels(i);
        if (connID != NoConnection) {
            auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(panel);
            if (!connected || connected->ConnID() != connID) {
                continue;
            }
        }
        if (!FinishPendingEditsWithin(panel)) {
            return false;
        }
    }
    return true;
}

void TfrmMain::BeforeEndConnection(TConnID connID, bool &allowClose)
{
    if (!FinishGridEdits(connID)) {
        allowClose = false;
        return;
    }
    CompletionCache()->DropConnection(connID);
    if (OracleConfig()->CheckForRunningTransactions && OracleManager &&
        OracleManager->HasRunningTransactions(connID)) {
        const QString text = tr("The connection [%1] has running transactions. Do you want to "
                                "commit first?")
                                 .arg(OracleManager->ConnectionDescriptor(connID));
        const auto answer = DialogManager()->Confirm(
            this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            OracleManager->Commit(connID);
        } else if (answer == QMessageBox::Cancel) {
            allowClose = false;
        }
    }
    if (allowClose && dtmBrenvoState) {
        dtmBrenvoState->ForgetConnection(connID);
    }
}

void TfrmMain::ConnectionSelected(TConnID connID)
{
    if (ModulePanelManager) {
        ModulePanelManager->SetConnectionActivePanel(connID);
    }
}

void TfrmMain::PanelListChanged()
{
    if (FNavigator && !nvrMain->isHidden()) {
        FNavigator->PanelListChanged();
    }
    const bool hasPanel = ModulePanelManager && ModulePanelManager->ActivePanel();
    lblCaption->setVisible(hasPanel);
    lblNoModule->setVisible(!ModulePanelManager || ModulePanelManager->PanelCount() == 0);
    pnlModuleCaption->update();
}

void TfrmMain::SelectionChanged()
{
    PanelListChanged();
    if (FNavigator && !nvrMain->isHidden()) {
        FNavigator->SelectionChanged();
    }
}

void TfrmMain::FileListChanged()
{
    if (FNavigator && !nvrMain->isHidden()) {
        FNavigator->FileListChanged();
    }
}

bool TfrmMain::RefuseCloseWhileRunning()
{
    const QString text = ProgramRunningCallMessage();
    if (text.isEmpty()) {
        return false;
    }
    DialogManager()->ShowMessage(this, text);
    return true;
}

bool TfrmMain::AskCloseQuestions()
{
    // Nothing is done to a transaction here: a later question can still keep the window open.
    FTransactionAnswer = QMessageBox::NoButton;
    FOpenTransactions.clear();
    if (RefuseCloseWhileRunning()) {
        return false;
    }
    if (!FinishGridEdits(NoConnection)) {
        return false;
    }
    // Files first: a Cancel on a save question must find the transactions as they were.
    if (ModulePanelManager) {
        for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
            if (!ModulePanelManager->Panels(i)->CloseQuery()) {
                return false;
            }
        }
    }
    if (dtmProjectManager && !dtmProjectManager->CanCloseProject()) {
        return false;
    }
    return AskOpenTransactions();
}

bool TfrmMain::FormCloseQuery()
{
    if (!AskCloseQuestions()) {
        return false;
    }
    if (dtmBrenvoState) {
        dtmBrenvoState->Clear();
    }
    return true;
}

bool TfrmMain::AskOpenTransactions()
{
    // Sessions are freed without a question at the end; open work must not vanish silently.
    if (!OracleManager || !OracleConfig()->CheckForRunningTransactions) {
        return true;
    }
    QList<TConnID> open;
    QStringList names;
    for (TConnID id : OracleManager->Connections()) {
        if (OracleManager->HasRunningTransactions(id)) {
            open.append(id);
            names.append(OracleManager->ConnectionDescriptor(id));
        }
    }
    if (open.isEmpty()) {
        return true;
    }
    const QString text = tr("The connections [%1] have running transactions. Do you want to "
                            "commit them before closing?")
                             .arg(names.join(QStringLiteral(", ")));
    const auto answer = DialogManager()->Confirm(
        this, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
        return false;
    }
    FTransactionAnswer = answer;
    FOpenTransactions = open;
    return true;
}

bool TfrmMain::EndOpenTransactions(bool CommitOnly)
{
    const QList<TConnID> open = std::exchange(FOpenTransactions, {});
    const auto answer = std::exchange(FTransactionAnswer, QMessageBox::NoButton);
    if (!OracleManager || (answer != QMessageBox::Yes && answer != QMessageBox::No)) {
        return true;
    }
    if (answer == QMessageBox::No && CommitOnly) {
        return true;
    }
    try {
        for (TConnID id : open) {
            if (answer == QMessageBox::Yes) {
                OracleManager->Commit(id);
            } else {
                OracleManager->Rollback(id);
            }
        }
    } catch (const std::exception &e) {
        // A commit the server refuses keeps the program open with its sessions.
        DisplayErrorMessage(this, e);
        return false;
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FClosed) {
        event->accept();
        return;
    }
    // A running statement or script still refers to its window, its session and the nested
    // event loop it waits in: the user stops it first. Every question is answered before any
    // transaction is committed or rolled back, so a Cancel anywhere leaves the work as it was.
    if (!AskCloseQuestions() || !EndOpenTransactions(false)) {
        event->ignore();
        return;
    }
    if (dtmBrenvoState) {
        dtmBrenvoState->Clear();
    }
    FormClose();
    event->accept();
}

void TfrmMain::reject()
{
    close();
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // Escape must not close the main window.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TfrmBasic::keyPressEvent(event);
}

void TfrmMain::FormClose()
{
    if (FClosed) {
        return;
    }
    FClosed = true;
    if (ModulePanelManager) {
        ModulePanelManager->CloseAllPanels();
    }
    ReportLifecycle(QStringLiteral("PanelsClosed"));
    WriteFormPos(this);
    WriteNavigatorSize();
    ReportLifecycle(QStringLiteral("PositionSaved"));
    if (OracleManager) {
        OracleManager->CloseAllConnections();
    }
    ReportLifecycle(QStringLiteral("ConnectionsClosed"));
    UnregisterApplicationRestart();
}

void TfrmMain::FormDestroy()
{
    if (FIdleTimer) {
        FIdleTimer->stop();
    }
    SetSessionEndQuery({});
    if (ModulePanelManager) {
        ModulePanelManager->SetShuttingDown();
        // Windows still open (the window was never closed) go before their manager.
        ModulePanelManager->CloseAllPanels();
    }
    MainFormFree("HelpManager", FHelpManager, OracleHelpManager);
    MainFormFree("ScriptGenerator", FScriptGenerator, OracleScriptGenerator);
    MainFormFree("QueryFactory", FQueryFactory, OracleQueryFactorySeam);
    MainFormFree("ParameterManager", FParameterManager, ParameterManager);
    MainFormFree("DDEServer", MainFormDDEServerHolder(), dtmDDEServer);
    MainFormFree("ModulePanelManager", FModulePanelManager, ModulePanelManager);
    FreeConfigStore();
    ReportLifecycle(QStringLiteral("-ConfigManager"));
    // The data modules owned by the window go with it, the last made first.
    MainFormFree("SoftwareManager", FSoftwareManager, dtmSoftwareManager);
    MainFormFree("MainMenu", FMainMenu, MainMenuMerger);
    MainFormFree("BrowserManager", FBrowserManager, dtmBrowserManager);
    MainFormFree("ProjectManager", FProjectManager, dtmProjectManager);
    MainFormFree("ProjectLoader", FProjectLoader, dtmProjectLoader);
    MainFormFree("Connections", FConnections, dtmConnections);
    MainFormFree("StateJournal", FStateJournal, dtmBrenvoState);
    MainFormFree("ImageManager", FImageManager, ImageManager);
    if (OracleManager) {
        OracleManager->BeforeEndConnection = nullptr;
        OracleManager->OnNewConnectionSelected = nullptr;
        OracleManager->OnConnectionCreated = nullptr;
    }
}
