#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QMenu;
class TBrenvoModule;

// Called by a module window for each popup menu to be merged into the main menu while the
// window is active.
using TRegisterMenuProc =
    std::function<void(const QString &caption, QMenu *menu, int position, int offset)>;

// Base of every module window: a frame that fills the work area of the main window.
class TfreBasicModulePanel : public TfreBasic
{
    Q_OBJECT
public:
    TfreBasicModulePanel(QWidget *owner, TBrenvoModule *module);
    ~TfreBasicModulePanel() override;

    void NotifySettingsChanged() override;
    virtual QString GetPanelCaption() const;
    virtual QString GetPanelModuleName() const;
    virtual void Activate();
    virtual void AfterActivate() {}
    virtual void ApplicationActivate() {}
    virtual bool CloseQuery() { return true; }
    // Why the window cannot close now: a statement or script of it is still running and must be
    // stopped with Cancel first. Empty when nothing runs.
    virtual QString RunningCallMessage() const { return {}; }
    // Shows RunningCallMessage when there is one; true when the window must stay open.
    bool RefuseCloseWhileRunning();
    virtual void Deactivate();
    virtual void RegisterMenus(const TRegisterMenuProc &registerProc) { (void)registerProc; }

    TBrenvoModule *Module() const { return FModule; }

    // Items merged into the main Edit menu while the window is active.
    QMenu *pmuEdit = nullptr;

private:
    QPointer<QWidget> FActiveHandle;
    TBrenvoModule *FModule = nullptr; // not owned
};

// The refusals of a window, tab, connection or the program while a call still runs.
QString RunningStatementCloseMessage();
QString RunningScriptCloseMessage();
QString RunningExportCloseMessage();

// A module window bound to one Oracle connection.
class TfreBasicConnectedModulePanel : public TfreBasicModulePanel
{
    Q_OBJECT
public:
    TfreBasicConnectedModulePanel(QWidget *owner, TBrenvoModule *module);

    QString GetPanelCaption() const override;
    virtual QString GetCurrentSchemaName() const;
    virtual void SetConnection(TConnID value);

    TConnID ConnID() const { return FConnID; }
    bool UseDBAViews() const;

protected:
    // Scratch text the window's query code fills through the query factory.
    QStringList FSQL;

private:
    TConnID FConnID = 0;
};
