#pragma once

#include "core/CoreTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TBrenvoModule;
class TfreBasicModulePanel;
class TfreBasicConnectedModulePanel;
struct TBasicModulePanelClass;

// Owns the list of open module windows, shows one at a time in the work area, applies the
// new-window policy and answers which connection is current.
class TModulePanelManager : public QObject
{
    Q_OBJECT
public:
    TModulePanelManager(QWidget *workArea, QLabel *title);
    ~TModulePanelManager() override;

    // Always a new window, activated.
    TfreBasicModulePanel *CreateModulePanel(const TBasicModulePanelClass *panelClass,
                                            TBrenvoModule *module);
    // Reuses or creates a window by the new-window policy, binds it to connID and activates it.
    TfreBasicConnectedModulePanel *
    CreateConnectedModulePanel(const TBasicModulePanelClass *panelClass, TBrenvoModule *module,
                               TConnID connID);
    void CreateDefaultPanels(TConnID connID);
    void ActivatePanel(TfreBasicModulePanel *panel);
    void NextPanel();
    void PriorPanel();
    TConnID GetCurrentConnection() const;
    void SetConnectionActivePanel(TConnID connID);
    void ReConnect(TConnID connID);
    void ReplaceConnections(TConnID oldConnID, TConnID newConnID);
    // False when a window refused to close; then every window of the connection stays open.
    bool CloseAllConnectedPanels(TConnID connID);
    // Closes one window unless it refuses: a call it started still runs (the refusal is shown)
    // or its close query says no. True when the window has gone.
    bool ClosePanel(TfreBasicModulePanel *panel);
    void CloseAllPanels();
    void ApplicationActivate();
    void PanelCreated(TfreBasicModulePanel *panel);
    void PanelDestroyed(TfreBasicModulePanel *panel);
    void PanelCaptionChanged(TfreBasicModulePanel *panel);
    void RegisterWindowMenu(QMenu *menu);
    // From now on the Window menu is left alone (the main window is going).
    void SetShuttingDown() { FShuttingDown = true; }

    int PanelCount() const { return int(FPanels.size()); }
    TfreBasicModulePanel *Panels(int index) const { return FPanels.value(index); }
    TfreBasicModulePanel *ActivePanel() const { return FActivePanel; }
    QWidget *WorkArea() const { return FWorkArea; }

signals:
    void OnPanelListChange();
    void OnSelectionChange();
    void OnFileListChange();

private:
    TfreBasicModulePanel *NewPanel(const TBasicModulePanelClass *panelClass, TBrenvoModule *module);
    QList<TfreBasicConnectedModulePanel *> ConnectedPanels(TConnID connID) const;
    void RebuildWindowMenu();
    void UpdateWindowChecks();
    // Frees a window that may close.
    static void FreePanel(TfreBasicModulePanel *panel);

    TfreBasicModulePanel *FActivePanel = nullptr; // not owned
    QList<TfreBasicModulePanel *> FPanels;        // not owned: the windows belong to the work area
    QLabel *FTitle = nullptr;                     // not owned
    QList<QAction *> FWindowActions;              // owned
    QPointer<QMenu> FWindowMenu;
    QWidget *FWorkArea = nullptr; // not owned
    bool FShuttingDown = false;
    bool FClosingAll = false;
};

// The program-wide module panel manager, made by the main window.
extern TModulePanelManager *ModulePanelManager;

// Why the program cannot close now: the refusal of the first window with a running statement,
// script or call of its own, else the statement refusal while any Oracle call waits. Empty when
// nothing runs.
QString ProgramRunningCallMessage();
