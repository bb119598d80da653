#include "core/Application.h"
#include "core/DDEServer.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/StateJournal.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TableAliases.h"
#include "oracle/ConnectionActions.h"
#include "oracle/OracleManager.h"
#include "platform/SingleInstance.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // Unit initialization: the tool modules register before anything else exists.
    RegisterStandardModules(ModuleManager());
    RegisterStateJournal();
    RegisterOracleManager();
    RegisterConnectionActions();
    RegisterParameterManager();
    RegisterSQLEditorPanel();

    TBrenvoApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);

    // One instance per user: a later start hands its files to the running one and ends here,
    // before it touches the settings.
    TSingleInstanceGuard guard;
    if (guard.Start() == irSecondary) {
        if (!guard.SendFiles(files)) {
            std::fprintf(stderr, "Brenvo is already running and did not take the files.\n");
            return 1;
        }
        return 0;
    }

    CreateDDEServer();
    QObject::connect(&guard, &TSingleInstanceGuard::MacroReceived, &guard,
                     [](const QStringList &macros) {
                         if (dtmDDEServer) {
                             dtmDDEServer->BrenvoDDEExecuteMacro(macros);
                         }
                     });
    // Our own file arguments wait in the same queue as those of later starts.
    QStringList macros;
    for (const QString &file : files) {
        macros.append(
            TSingleInstanceGuard::MakeFileOpenMacro(QDir::current().absoluteFilePath(file)));
    }
    if (!macros.isEmpty()) {
        dtmDDEServer->BrenvoDDEExecuteMacro(macros);
    }

    int result = 0;
    {
        TfrmMain frmMain;
        frmMain.show();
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
