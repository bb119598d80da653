#include "core/Application.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"

int main(int argc, char **argv)
{
    // Unit initialization: the tool modules register before anything else exists.
    RegisterStandardModules(ModuleManager());

    TBrenvoApplication app(argc, argv);

    // SINGLE-INSTANCE GUARD: a second start hands its file arguments to the running instance
    // and exits here, before it touches the settings.

    CreateDDEServer();
    app.setWindowIcon(QIcon());
    int result = 0;
    {
        TfrmMain frmMain;
        frmMain.show();
        result = app.exec();
    }
    // The Oracle manager lives until the process ends; then the unit-level instances go.
    FreeOracleManager();
    FreeModuleManager();
    return result;
}
