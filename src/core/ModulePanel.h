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
    // The window's own wording of why it cannot close now (a statement, script or run of it is
    // still going and must be stopped first). Empty when it has none; CloseRefusalMessage still
    // refuses while a call the window started runs.
    virtual QString RunningCallMessage() const { return {}; }
    // A database call this window started still waits for its session (see TRunningCallMark).
    virtual bool StartedCallRunning() const;
    // Why the window cannot close now: its own wording, else the statement refusal while a call
    // it started still runs. Empty when nothing of it runs.
    QString CloseRefusalMessage() const;
    // Shows CloseRefusalMessage when there is one; true when the window must stay open.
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

// One database call that waits in a nested event loop, marked for as long as it waits: the Oracle
// manager makes one around each call it waits for. The call's worker, its wait and its Cancel
// action refer to what started it, so that window (and the tab it came from) must outlive it.
// What started the call is read when it begins: the module window that holds its owner or its
// Cancel action; a call with neither in a window counts for every window then on its connection.
class TRunningCallMark
{
public:
    TRunningCallMark(TConnID connID, const QObject *owner, const QObject *cancelAction);
    ~TRunningCallMark();
    TRunningCallMark(const TRunningCallMark &) = delete;
    TRunningCallMark &operator=(const TRunningCallMark &) = delete;

    bool StartedBy(const TfreBasicModulePanel *panel) const;
    // The call's owner or its Cancel action is widget or inside it.
    bool StartedWithin(const QWidget *widget) const;

private:
    QPointer<const QObject> FOwner;
    QPointer<const QObject> FCancelAction;
    QList<QPointer<const TfreBasicModulePanel>> FStarters;
};

// A marked call whose owner or Cancel action is widget or inside it still waits: a tab or frame
// that holds it must stay.
bool CallRunningWithin(const QWidget *widget);

// A part of a window that holds an edit not yet written (a grid's record and its open cell
// editor): the edit is written before the window closes. False, the failure shown, keeps the
// window open.
class TPendingEditHolder
{
public:
    virtual ~TPendingEditHolder() = default;
    virtual bool FinishPendingEdit() = 0;
};

// Finishes the pending edits of every holder inside widget; false as soon as one fails.
bool FinishPendingEditsWithin(QWidget *widget);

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
