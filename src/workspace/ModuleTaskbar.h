#pragma once

#include "core/CoreTypes.h"
#include "core/WorkspaceBars.h"

#include <QList>
#include <QPointer>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TActionList;
class TfreBasicModulePanel;
class TModulePanelManager;

// The module taskbar along the bottom of the main window: an optional "start" button whose menu
// quits, opens tools and runs the connection actions (with a submenu per open connection), and a
// check button per open module window in its connection's colour. A click on a window button
// activates that window; its popup shows or closes the window.
class TfreModuleTaskbar : public TModuleTaskbarSeam
{
    Q_OBJECT
public:
    explicit TfreModuleTaskbar(QWidget *owner = nullptr);
    ~TfreModuleTaskbar() override;

    // Follows the module panel manager's window list and builds the bar. Done by itself once the
    // settings reach the bar and the manager exists; a test may call it earlier.
    void Initialize();
    // The window list changed: the bar is rebuilt (at once while it shows, else when it shows).
    void PanelListChanged();
    // The active window changed: only its button is held down.
    void SelectionChanged();
    // The frame takes Interface.ModuleButtonbarColor and the bar is rebuilt.
    void NofifySettingsChanged();
    void NotifySettingsChanged() override;
    // Refills the start menu; done each time it opens.
    void BuildStartMenu();

    // The start button (null while Interface.TaskbarStartButtonVisible is off) and the window
    // buttons in bar order.
    QToolButton *StartButton() const { return FStartButton; }
    QList<QToolButton *> WindowButtons() const;
    // The window a button stands for.
    static TfreBasicModulePanel *ButtonWindow(const QToolButton *button);
    // Opens the window-button popup for button at pos (its own coordinates), as a right click does.
    void PopupForButton(QToolButton *button, const QPoint &pos);

    QWidget *adpModules = nullptr;
    QToolBar *atbModules = nullptr;
    TActionList *altModules = nullptr;
    QMenu *apmStart = nullptr;
    QMenu *apmModule = nullptr;
    TActionList *altModule = nullptr;
    QAction *acnCloseModule = nullptr;
    QAction *acnShowModule = nullptr;
    TActionList *altMain = nullptr;
    QAction *acnFileExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RebuildBar();
    void BuildStartButton();
    void BuildWindowButtons();
    // An "Open module" submenu: the tools whose ConnectedModule answer is connected, by category,
    // each opening for connID (NoConnection at the top: the tool's own action runs).
    QMenu *BuildOpenModuleMenu(QMenu *parent, bool connected, TConnID connID);
    QMenu *BuildConnectionMenu(QMenu *parent, TConnID connID);
    void StyleWindowButton(QToolButton *button, TfreBasicModulePanel *window) const;

    QPointer<TModulePanelManager> FManager;
    QPointer<QToolButton> FStartButton;
    QList<QPointer<QObject>> FBarObjects;   // what one rebuild made; freed by the next one
    QList<QPointer<QObject>> FStartObjects; // what one start menu build made
    QPointer<TfreBasicModulePanel> FPopupWindow;
    bool FStale = true;
};

// Makes TfreModuleTaskbar the main window's taskbar.
void RegisterModuleTaskbar();
