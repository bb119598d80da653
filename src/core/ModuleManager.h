#pragma once

#include "core/CoreTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QAction;
class QMetaObject;
class QWidget;
class TActionList;
class TBrenvoModule;
class TfreBasicModulePanel;

// Class reference of a module window: its meta-object (for "this class or a subclass" checks) and
// its virtual constructor.
struct TBasicModulePanelClass {
    const QMetaObject *Meta = nullptr;
    std::function<TfreBasicModulePanel *(QWidget *owner, TBrenvoModule *module)> Create;
    QString ClassName() const;
    // Derived from TfreBasicConnectedModulePanel.
    bool IsConnected() const;
    // The class is this one or derived from it.
    bool InheritsFrom(const TBasicModulePanelClass *other) const;
};

template <class T> const TBasicModulePanelClass *PanelClassOf()
{
    static const TBasicModulePanelClass panelClass{
        &T::staticMetaObject, [](QWidget *owner, TBrenvoModule *module) -> TfreBasicModulePanel * {
            return new T(owner, module);
        }};
    return &panelClass;
}

// Module windows made available by the subsystems that own them, found by class name. A tool
// whose window class is not registered is known but not offered.
void RegisterModulePanelClass(const TBasicModulePanelClass *panelClass);
// The same under another name (a stand-in for a window class, in tests).
void RegisterModulePanelClass(const QString &className, const TBasicModulePanelClass *panelClass);
void UnregisterModulePanelClass(const QString &className);
const TBasicModulePanelClass *FindModulePanelClass(const QString &className);

// One tool of the environment: a stateless descriptor that opens the tool's windows.
class TBrenvoModule
{
public:
    TBrenvoModule();
    virtual ~TBrenvoModule();
    TBrenvoModule(const TBrenvoModule &) = delete;
    TBrenvoModule &operator=(const TBrenvoModule &) = delete;

    virtual void OpenModule(TConnID connID) = 0;
    virtual bool IsEnabled() const { return true; }
    bool Enabled() const { return IsEnabled(); }
    virtual bool AcceptsConnection(TConnID connID) const { return connID > 0; }
    virtual bool AcceptsDroppedFiles() const { return false; }
    virtual bool ConnectedModule() const { return true; }
    virtual void DropFile(const QString &fileName) { (void)fileName; }
    virtual int GetPngImageIndex() const { return -1; }
    virtual QString GetCategory() const { return {}; }
    virtual QString GetModuleName() const = 0;
    // The descriptor's class name, as FindModuleByName and the default windows list use it.
    virtual QString ClassName() const = 0;
    // Whether the tool can be offered to the user at all (its window class exists).
    virtual bool IsOffered() const { return true; }

    // Opens the tool; NoConnection stands for the current connection.
    void Execute(TConnID connID);
    // The tool action, made on first read; its data holds the descriptor.
    QAction *Action();
    void ActionExecute();
    void ActionUpdate();

private:
    QAction *FAction = nullptr; // owned
};

// Base of the registered descriptors: opens a window of the tool's panel class.
class TModuleNewWindow : public TBrenvoModule
{
public:
    void OpenModule(TConnID connID) override;
    bool IsEnabled() const override;
    bool IsOffered() const override { return GetPanelClass() != nullptr; }
    virtual const TBasicModulePanelClass *GetPanelClass() const { return nullptr; }
};

class TModuleManager
{
public:
    TModuleManager();
    ~TModuleManager();
    TModuleManager(const TModuleManager &) = delete;
    TModuleManager &operator=(const TModuleManager &) = delete;

    // Gives the tool actions their images; the main window calls it once at start-up.
    void Initialize();
    void RegisterModule(std::unique_ptr<TBrenvoModule> module);
    // Exactly this class, not a subclass.
    TBrenvoModule *FindModule(const std::type_info &moduleClass) const;
    template <class T> T *FindModule() const { return static_cast<T *>(FindModule(typeid(T))); }
    TBrenvoModule *FindModuleByName(const QString &moduleName) const;
    int ModuleCount() const { return int(FModules.size()); }
    // Throws std::out_of_range for an index outside 0 .. ModuleCount() - 1.
    TBrenvoModule *GetModule(int index) const;
    TBrenvoModule *Modules(int index) const { return GetModule(index); }
    TActionList *ActionList() const { return FActionList.get(); }
    // Runs every tool action's update handler.
    void UpdateActions();

private:
    std::unique_ptr<TActionList> FActionList;
    std::vector<std::unique_ptr<TBrenvoModule>> FModules;
};

// The single module manager, made on first use.
TModuleManager *ModuleManager();
// Frees the module manager and its descriptors (program end).
void FreeModuleManager();
