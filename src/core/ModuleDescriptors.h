#pragma once

#include "core/ModuleManager.h"

#include <functional>

// The thirteen tool descriptors. Each tool's window class is looked up by name among the
// registered module window classes, so a tool whose window does not exist yet is registered but
// not offered.
#define BRENVO_MODULE_DESCRIPTOR(Class)                                                            \
    class Class : public TModuleNewWindow                                                          \
    {                                                                                              \
    public:                                                                                        \
        QString ClassName() const override { return QStringLiteral(#Class); }                      \
        QString GetModuleName() const override;                                                    \
        QString GetCategory() const override;                                                      \
        int GetPngImageIndex() const override;                                                     \
        const TBasicModulePanelClass *GetPanelClass() const override;                              \
        bool IsEnabled() const override;                                                           \
        bool AcceptsConnection(TConnID connID) const override;                                     \
        bool AcceptsDroppedFiles() const override;                                                 \
        void DropFile(const QString &fileName) override;                                           \
        bool ConnectedModule() const override;                                                     \
    };

BRENVO_MODULE_DESCRIPTOR(TModuleSQLEditor)
BRENVO_MODULE_DESCRIPTOR(TModulePLSQLEditor)
BRENVO_MODULE_DESCRIPTOR(TModulePLSQLDebugger)
BRENVO_MODULE_DESCRIPTOR(TModuleUnitTester)
BRENVO_MODULE_DESCRIPTOR(TModuleDiagramBuilder)
BRENVO_MODULE_DESCRIPTOR(TModuleLocalOracleInfo)
BRENVO_MODULE_DESCRIPTOR(TModuleEventMonitor)
BRENVO_MODULE_DESCRIPTOR(TModuleLogMiner)
BRENVO_MODULE_DESCRIPTOR(TModuleOracleInfo)
BRENVO_MODULE_DESCRIPTOR(TModuleSchemaBrowser)
BRENVO_MODULE_DESCRIPTOR(TModuleScriptExporter)
BRENVO_MODULE_DESCRIPTOR(TModuleSessionManager)
BRENVO_MODULE_DESCRIPTOR(TModuleSQLMonitor)

#undef BRENVO_MODULE_DESCRIPTOR

// What a tool does with a file dropped on it, set by the subsystem that builds its window
// (ModuleClass: the descriptor's class name). A tool without a handler ignores dropped files.
using TDroppedFileHandler = std::function<void(TBrenvoModule *Module, const QString &FileName)>;
void SetDroppedFileHandler(const QString &ModuleClass, TDroppedFileHandler Handler);

// Registers the thirteen descriptors in their fixed order (start-up, before the main window).
void RegisterStandardModules(TModuleManager *manager);
