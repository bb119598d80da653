#include "app/StartUp.h"

#include "browser/BrowserFrames.h"
#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserMisc.h"
#include "browser/BrowserQueues.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserRecycleBin.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDirectories.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserTriggers.h"
#include "browser/BrowserViews.h"
#include "browser/BrowserClusters.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserOutlines.h"
#include "browser/EventMonitorWindow.h"
#include "browser/LocalOracleInfoWindow.h"
#include "browser/LogMinerWindow.h"
#include "browser/OracleInfoWindow.h"
#include "browser/SchedulerBrowser.h"
#include "browser/SchemaBrowserWindow.h"
#include "browser/SessionManagerWindow.h"
#include "browser/SqlMonitorWindow.h"
#include "core/Application.h"
#include "core/DDEServer.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/StateJournal.h"
#include "diagram/DiagramBuilderWindow.h"
#include "editors/EditorTemplates.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TableAliases.h"
#include "editors/UnitTesterWindow.h"
#include "language/CodeCompletionMgr.h"
#include "oracle/ConnectionActions.h"
#include "oracle/OracleManager.h"
#include "scripting/ExportSourceDialog.h"
#include "scripting/ScriptExporterWindow.h"
#include "scripting/ScriptGenerator.h"
#include "workspace/ProjectManager.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/SettingsDialog.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

QStringList CommandLineFileRequests(const QStringList &FileNames)
{
    QStringList macros;
    for (const QString &file : FileNames) {
        macros.append(
            TSingleInstanceGuard::MakeFileOpenMacro(QDir::current().absoluteFilePath(file)));
    }
    return macros;
}

QString HandOverFailureMessage(const TSingleInstanceGuard &Guard, THandOverResult Result)
{
    const QString process =
        Guard.RunningPid() > 0
            ? QStringLiteral("Brenvo is already running as process %1").arg(Guard.RunningPid())
            : QStringLiteral("Brenvo is already running");
    if (Result == hoHidden) {
        return QStringLiteral("%1 on another display (%2), so its window cannot be shown "
                              "here. Close it there, or end that process, and start Brenvo again.")
            .arg(process, Guard.RunningDisplay());
    }
    return QStringLiteral("%1, but the hand-over to it failed. %2")
        .arg(process, Guard.ErrorString());
}

// Unit initialization: the tool modules register before anything else exists.
void RegisterProgramUnits()
{
    // Standard modules only once: a test may run this before each of its program runs.
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
        RegisterStandardModules(ModuleManager());
    }
    RegisterStateJournal();
    RegisterOracleManager();
    RegisterConnectionActions();
    RegisterParameterManager();
    RegisterBrowserManager();
    RegisterTableDataNavigator();
    RegisterBrowserFrames();
    RegisterExportSourceDialog();
    RegisterScriptGenerator();
    RegisterSQLEditorPanel();
    RegisterPLSQLEditorPanel();
    RegisterPLSQLDebuggerPanel();
    RegisterUnitTesterPanel();
    RegisterCodeCompletion();
    RegisterSchemaBrowserPanel();
    RegisterDiagramBuilderPanel();
    RegisterSessionManagerPanel();
    RegisterSQLMonitorPanel();
    RegisterEventMonitorPanel();
    RegisterOracleInfoPanel();
    RegisterLogMinerPanel();
    RegisterLocalOracleInfoPanel();
    RegisterScriptExporterPanel();
    RegisterCodeTemplates();
    RegisterProjectManager();
    RegisterOracleHelp();
    RegisterSettingsDialog();
}

int BrenvoMain(int argc, char **argv, const TStartUpHooks &Hooks)
{
    RegisterProgramUnits();

    // The documentation window's browser shares its graphics context with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TBrenvoApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);

    // One instance per user: a later start hands its files to the running one and ends here,
    // before it touches the settings.
    QString folderError;
    TSingleInstanceGuard guard(TSingleInstanceGuard::DefaultServerName(&folderError));
    const TInstanceRole role = guard.Start();
    if (role == irSecondary) {
        const THandOverResult result = guard.HandOver(files);
        if (result == hoShown) {
            return 0;
        }
        // Never end without a word: the user started the program and sees nothing of it.
        const QString message = HandOverFailureMessage(guard, result);
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (Hooks.ShowMessage) {
            Hooks.ShowMessage(message);
        } else {
            QMessageBox::warning(nullptr, QCoreApplication::applicationName(), message);
        }
        return 1;
    }
    if (role == irNone) {
        // Still usable, only later starts will not find this one.
        std::fprintf(stderr, "%s\n",
                     qPrintable(folderError.isEmpty() ? guard.ErrorString() : folderError));
    }

    CreateDDEServer();
    QPointer<TfrmMain> mainWindow;
    QObject::connect(&guard, &TSingleInstanceGuard::ActivationRequested, &guard,
                     [&mainWindow, &Hooks] {
                         if (mainWindow) {
                             mainWindow->BringToFront();
                             if (Hooks.Activated) {
                                 Hooks.Activated(mainWindow);
                             }
                         }
                     });
    QObject::connect(&guard, &TSingleInstanceGuard::MacroReceived, &guard,
                     [](const QStringList &macros) { ExecuteFileRequests(macros); });
    // Our own file arguments wait in the same queue as those of later starts.
    ExecuteFileRequests(CommandLineFileRequests(files));

    int result = 0;
    {
        TfrmMain frmMain;
        mainWindow = &frmMain;
        frmMain.show();
        if (Hooks.MainWindowShown) {
            Hooks.MainWindowShown(&frmMain);
        }
        result = app.exec();
    }
    // The Oracle manager lives until the process ends; then the unit-level instances go.
    FreeShortcutManager();
    FreeOracleManager();
    FreeModuleManager();
    FreeDialogManager();
    FreeCompletionCache();
    return result;
}
