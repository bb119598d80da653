#include "core/ModuleDescriptors.h"

#include "core/ImageManager.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"

#include <QHash>

namespace
{

TConnID DescriptorsCurrentConnection()
{
    return ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
}

} // namespace

// Name, category, image, window class; then how enabling and connections differ from the base:
//   Plain      like TModuleNewWindow (enabled with a current connection)
//   Connected  enabled when the current connection is greater than 0
//   LogMiner   also needs server version 8.1
//   Local      takes no connection and is always enabled
//   Editor     like Plain and takes dropped files once its window exists
#define BRENVO_DESCRIPTOR_BODY(Class, Name, Category, Image, Panel, Kind)                          \
    QString Class::GetModuleName() const                                                           \
    {                                                                                              \
        return QStringLiteral(Name);                                                               \
    }                                                                                              \
    QString Class::GetCategory() const                                                             \
    {                                                                                              \
        return QStringLiteral(Category);                                                           \
    }                                                                                              \
    int Class::GetPngImageIndex() const                                                            \
    {                                                                                              \
        return TImageManager::Image;                                                               \
    }                                                                                              \
    const TBasicModulePanelClass *Class::GetPanelClass() const                                     \
    {                                                                                              \
        return FindModulePanelClass(QStringLiteral(Panel));                                        \
    }                                                                                              \
    bool Class::IsEnabled() const                                                                  \
    {                                                                                              \
        return Kind##IsEnabled(this);                                                              \
    }                                                                                              \
    bool Class::AcceptsConnection(TConnID connID) const                                            \
    {                                                                                              \
        return Kind##AcceptsConnection(connID);                                                    \
    }                                                                                              \
    bool Class::AcceptsDroppedFiles() const                                                        \
    {                                                                                              \
        return Kind##AcceptsDroppedFiles(this);                                                    \
    }                                                                                              \
    bool Class::ConnectedModule() const                                                            \
    {                                                                                              \
        return Kind##ConnectedModule();                                                            \
    }                                                                                              \
    void Class::DropFile(const QString &fileName)                                                  \
    {                                                                                              \
        DropFileOnModule(this, fileName);                                                          \
    }

namespace
{

QHash<QString, TDroppedFileHandler> &DroppedFileHandlers()
{
    static QHash<QString, TDroppedFileHandler> handlers;
    return handlers;
}

void DropFileOnModule(TBrenvoModule *Module, const QString &FileName)
{
    const TDroppedFileHandler handler = DroppedFileHandlers().value(Module->ClassName());
    if (handler) {
        handler(Module, FileName);
    }
}

bool PlainIsEnabled(const TModuleNewWindow *m)
{
    return m->TModuleNewWindow::IsEnabled();
}
bool PlainAcceptsConnection(TConnID connID)
{
    return connID > 0;
}
bool PlainAcceptsDroppedFiles(const TModuleNewWindow *)
{
    return false;
}
bool PlainConnectedModule()
{
    return true;
}

bool ConnectedIsEnabled(const TModuleNewWindow *)
{
    return DescriptorsCurrentConnection() > 0;
}
bool ConnectedAcceptsConnection(TConnID connID)
{
    return connID > 0;
}
bool ConnectedAcceptsDroppedFiles(const TModuleNewWindow *)
{
    return false;
}
bool ConnectedConnectedModule()
{
    return true;
}

bool LogMinerIsEnabled(const TModuleNewWindow *)
{
    const TConnID current = DescriptorsCurrentConnection();
    return current > 0 && OracleManager && OracleManager->ServerVersionAtLeast(current, 8, 1);
}
bool LogMinerAcceptsConnection(TConnID connID)
{
    return connID > 0;
}
bool LogMinerAcceptsDroppedFiles(const TModuleNewWindow *)
{
    return false;
}
bool LogMinerConnectedModule()
{
    return true;
}

bool LocalIsEnabled(const TModuleNewWindow *)
{
    return true;
}
bool LocalAcceptsConnection(TConnID)
{
    return false;
}
bool LocalAcceptsDroppedFiles(const TModuleNewWindow *)
{
    return false;
}
bool LocalConnectedModule()
{
    return false;
}

bool EditorIsEnabled(const TModuleNewWindow *m)
{
    return m->TModuleNewWindow::IsEnabled();
}
bool EditorAcceptsConnection(TConnID connID)
{
    return connID > 0;
}
bool EditorAcceptsDroppedFiles(const TModuleNewWindow *m)
{
    // Opening a dropped file is the editor window's work; without the window there is nothing
    // to drop on.
    return m->IsOffered();
}
bool EditorConnectedModule()
{
    return true;
}

} // namespace

BRENVO_DESCRIPTOR_BODY(TModuleSQLEditor, "SQL editor", "Code", imgSqlEditor, "TfrePanelSQLEditor",
                       Editor)
BRENVO_DESCRIPTOR_BODY(TModulePLSQLEditor, "PL/SQL editor", "Code", imgPlsqlEditor,
                       "TfrePanelPLSQLEditor", Editor)
BRENVO_DESCRIPTOR_BODY(TModulePLSQLDebugger, "PL/SQL debugger", "Development", imgPlsqlDebugger,
                       "TfrePanelPLSQLDebugger", Plain)
BRENVO_DESCRIPTOR_BODY(TModuleUnitTester, "PL/SQL unit tester", "Development", imgPlsqlUnitTester,
                       "TfrePanelUnitTester", Plain)
BRENVO_DESCRIPTOR_BODY(TModuleDiagramBuilder, "Diagram builder", "Explore", imgElementsBranch,
                       "TfrePanelDiagramBuilder", Connected)
BRENVO_DESCRIPTOR_BODY(TModuleLocalOracleInfo, "Local Oracle info", "Information",
                       imgLocalOracleInfo, "TfrePanelLocalOracleInfo", Local)
BRENVO_DESCRIPTOR_BODY(TModuleEventMonitor, "Event monitor", "DBA", imgEventMonitor,
                       "TfrePanelEventMonitor", Connected)
BRENVO_DESCRIPTOR_BODY(TModuleLogMiner, "Log miner", "DBA", imgLogMiner, "TfrePanelLogMiner",
                       LogMiner)
BRENVO_DESCRIPTOR_BODY(TModuleOracleInfo, "Oracle information", "Information", imgOracleInfo,
                       "TfrePanelOracleInfo", Connected)
BRENVO_DESCRIPTOR_BODY(TModuleSchemaBrowser, "Schema browser", "Explore", imgSchemaBrowser,
                       "TfrePanelSchemaBrowser", Plain)
BRENVO_DESCRIPTOR_BODY(TModuleScriptExporter, "Script exporter", "Explore", imgScriptExporter,
                       "TfrePanelScriptExporter", Plain)
BRENVO_DESCRIPTOR_BODY(TModuleSessionManager, "Session manager", "DBA", imgSessionManager,
                       "TfrePanelSessionManager", Connected)
BRENVO_DESCRIPTOR_BODY(TModuleSQLMonitor, "SQL monitor", "Explore", imgSqlMonitor,
                       "TfrePanelSQLMonitor", Plain)

#undef BRENVO_DESCRIPTOR_BODY

void RegisterStandardModules(TModuleManager *manager)
{
    manager->RegisterModule(std::make_unique<TModuleSQLEditor>());
    manager->RegisterModule(std::make_unique<TModulePLSQLEditor>());
    manager->RegisterModule(std::make_unique<TModulePLSQLDebugger>());
    manager->RegisterModule(std::make_unique<TModuleUnitTester>());
    manager->RegisterModule(std::make_unique<TModuleDiagramBuilder>());
    manager->RegisterModule(std::make_unique<TModuleLocalOracleInfo>());
    manager->RegisterModule(std::make_unique<TModuleEventMonitor>());
    manager->RegisterModule(std::make_unique<TModuleLogMiner>());
    manager->RegisterModule(std::make_unique<TModuleOracleInfo>());
    manager->RegisterModule(std::make_unique<TModuleSchemaBrowser>());
    manager->RegisterModule(std::make_unique<TModuleScriptExporter>());
    manager->RegisterModule(std::make_unique<TModuleSessionManager>());
    manager->RegisterModule(std::make_unique<TModuleSQLMonitor>());
}

void SetDroppedFileHandler(const QString &ModuleClass, TDroppedFileHandler Handler)
{
    if (Handler) {
        DroppedFileHandlers().insert(ModuleClass, std::move(Handler));
    } else {
        DroppedFileHandlers().remove(ModuleClass);
    }
}
