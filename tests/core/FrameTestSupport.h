#pragma once

// Shared fixtures of the program-frame tests: a private settings folder, an Oracle manager with
// made-up connections, and stand-in module windows and tools.

#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/Seams.h"
#include "platform/TypedSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <map>

// Points every settings store of the process at a fresh temporary folder.
class TTempSettings
{
public:
    TTempSettings()
    {
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
    }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

class TFakeOracleManager : public TOracleManagerSeam
{
public:
    std::map<TConnID, QString> Connections; // id -> descriptor
    std::map<TConnID, bool> Transactions;
    QList<TConnID> Committed;
    TConnID Other = NoConnection;
    int CloseAllCount = 0;

    int ConnectionCount() const override { return int(Connections.size()); }
    TConnID FirstConnection() const override
    {
        return Connections.empty() ? NoConnection : Connections.begin()->first;
    }
    bool ConnectionExists(TConnID connID) const override { return Connections.count(connID) > 0; }
    QString ConnectionDescriptor(TConnID connID) const override
    {
        auto it = Connections.find(connID);
        return it == Connections.end() ? QString() : it->second;
    }
    TConnID OtherConnectionFor(TBrenvoModule *, TConnID) const override { return Other; }
    bool HasRunningTransactions(TConnID connID) const override
    {
        auto it = Transactions.find(connID);
        return it != Transactions.end() && it->second;
    }
    void Commit(TConnID connID) override { Committed.append(connID); }
    void CloseAllConnections() override { ++CloseAllCount; }
};

// A connection-bound window; CloseQuery answers what RefuseClose says.
class TfreTestConnectedPanel : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfreTestConnectedPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module)
    {
    }
    QString GetPanelModuleName() const override { return QStringLiteral("Test editor"); }
    bool CloseQuery() override
    {
        ++CloseQueryCount;
        return !RefuseClose;
    }
    bool RefuseClose = false;
    int CloseQueryCount = 0;
};

class TfreTestOtherConnectedPanel : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfreTestOtherConnectedPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module)
    {
    }
};

class TfreTestPlainPanel : public TfreBasicModulePanel
{
    Q_OBJECT
public:
    TfreTestPlainPanel(QWidget *owner, TBrenvoModule *module) : TfreBasicModulePanel(owner, module)
    {
    }
};

// A window whose setup fails.
class TfreTestFailingPanel : public TfreBasicModulePanel
{
    Q_OBJECT
public:
    TfreTestFailingPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicModulePanel(owner, module)
    {
    }
    void NotifySettingsChanged() override { throw std::runtime_error("setup failed"); }
};

class TTestModule : public TModuleNewWindow
{
public:
    TTestModule(QString name, const TBasicModulePanelClass *panelClass)
        : FName(std::move(name)), FPanelClass(panelClass)
    {
    }
    QString ClassName() const override { return QStringLiteral("TTestModule"); }
    QString GetModuleName() const override { return FName; }
    const TBasicModulePanelClass *GetPanelClass() const override { return FPanelClass; }

private:
    QString FName;
    const TBasicModulePanelClass *FPanelClass;
};
