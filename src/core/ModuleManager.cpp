#include "core/ModuleManager.h"

#include "core/BasicForms.h"
#include "core/ImageManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>

#include <stdexcept>
#include <typeindex>

namespace
{

QHash<QString, const TBasicModulePanelClass *> &ModuleManagerPanelClasses()
{
    static QHash<QString, const TBasicModulePanelClass *> classes;
    return classes;
}

std::unique_ptr<TModuleManager> &ModuleManagerHolder()
{
    static std::unique_ptr<TModuleManager> instance;
    return instance;
}

// The application-start cursor while a tool opens, restored also when opening fails.
class TModuleManagerBusyCursor
{
public:
    TModuleManagerBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TModuleManagerBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

QString TBasicModulePanelClass::ClassName() const
{
    return Meta ? QString::fromLatin1(Meta->className()) : QString();
}

bool TBasicModulePanelClass::IsConnected() const
{
    return Meta && Meta->inherits(&TfreBasicConnectedModulePanel::staticMetaObject);
}

bool TBasicModulePanelClass::InheritsFrom(const TBasicModulePanelClass *other) const
{
    return Meta && other && Meta->inherits(other->Meta);
}

void RegisterModulePanelClass(const TBasicModulePanelClass *panelClass)
{
    ModuleManagerPanelClasses().insert(panelClass->ClassName(), panelClass);
}

void RegisterModulePanelClass(const QString &className, const TBasicModulePanelClass *panelClass)
{
    ModuleManagerPanelClasses().insert(className, panelClass);
}

void UnregisterModulePanelClass(const QString &className)
{
    ModuleManagerPanelClasses().remove(className);
}

const TBasicModulePanelClass *FindModulePanelClass(const QString &className)
{
    return ModuleManagerPanelClasses().value(className, nullptr);
}

TBrenvoModule::TBrenvoModule() = default;

TBrenvoModule::~TBrenvoModule()
{
    delete FAction;
}

void TBrenvoModule::Execute(TConnID connID)
{
    if (connID == NoConnection && ModulePanelManager) {
        connID = ModulePanelManager->GetCurrentConnection();
    }
    TModuleManagerBusyCursor cursor;
    OpenModule(connID);
}

QAction *TBrenvoModule::Action()
{
    if (!FAction) {
        FAction = new QAction(GetModuleName());
        FAction->setObjectName(ClassName());
        FAction->setData(QVariant::fromValue(static_cast<void *>(this)));
        const int image = GetPngImageIndex();
        if (ImageManager && image >= 0) {
            FAction->setIcon(ImageManager->pilMain16x16_black.Icon(image));
        }
        QObject::connect(FAction, &QAction::triggered, FAction, [this] { ActionExecute(); });
        ModuleManager()->ActionList()->AddAction(FAction);
        ActionUpdate();
    }
    return FAction;
}

void TBrenvoModule::ActionExecute()
{
    Execute(NoConnection);
}

void TBrenvoModule::ActionUpdate()
{
    if (FAction) {
        FAction->setEnabled(IsEnabled());
    }
}

void TModuleNewWindow::OpenModule(TConnID connID)
{
    const TBasicModulePanelClass *panelClass = GetPanelClass();
    if (!panelClass || !ModulePanelManager) {
        return;
    }
    if (panelClass->IsConnected()) {
        ModulePanelManager->CreateConnectedModulePanel(panelClass, this, connID);
    } else {
        ModulePanelManager->CreateModulePanel(panelClass, this);
    }
}

bool TModuleNewWindow::IsEnabled() const
{
    return ModulePanelManager && ModulePanelManager->GetCurrentConnection() > 0;
}

TModuleManager::TModuleManager() : FActionList(std::make_unique<TActionList>())
{
    FActionList->setObjectName(QStringLiteral("altModules"));
}

TModuleManager::~TModuleManager()
{
    FModules.clear();
    FActionList.reset();
}

void TModuleManager::Initialize()
{
    if (!ImageManager) {
        return;
    }
    for (const auto &module : FModules) {
        const int image = module->GetPngImageIndex();
        if (image >= 0) {
            module->Action()->setIcon(ImageManager->pilMain16x16_black.Icon(image));
        }
    }
}

void TModuleManager::RegisterModule(std::unique_ptr<TBrenvoModule> module)
{
    FModules.push_back(std::move(module));
}

TBrenvoModule *TModuleManager::FindModule(const std::type_info &moduleClass) const
{
    for (const auto &module : FModules) {
        if (std::type_index(typeid(*module)) == std::type_index(moduleClass)) {
            return module.get();
        }
    }
    return nullptr;
}

TBrenvoModule *TModuleManager::FindModuleByName(const QString &moduleName) const
{
    for (const auto &module : FModules) {
        if (module->ClassName().compare(moduleName, Qt::CaseInsensitive) == 0) {
            return module.get();
        }
    }
    return nullptr;
}

TBrenvoModule *TModuleManager::GetModule(int index) const
{
    if (index < 0 || index >= ModuleCount()) {
        throw std::out_of_range("Argument out of range");
    }
    return FModules[size_t(index)].get();
}

void TModuleManager::UpdateActions()
{
    for (const auto &module : FModules) {
        module->ActionUpdate();
    }
}

TModuleManager *ModuleManager()
{
    auto &holder = ModuleManagerHolder();
    if (!holder) {
        holder = std::make_unique<TModuleManager>();
    }
    return holder.get();
}

void FreeModuleManager()
{
    ModuleManagerHolder().reset();
}
