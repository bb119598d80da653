#pragma once

#include "core/Seams.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <QRect>

#include <utility>

class QAction;
class QMenu;
class QMenuBar;
class QStyleOptionMenuItem;
class TActionList;
class TfrmMain;
class TfreBasicModulePanel;

// What a file editor window (SQL and PL/SQL editors) offers the main File menu while it is active.
class TStandardFileEditorMenus
{
public:
    virtual ~TStandardFileEditorMenus() = default;
    struct TFileActions {
        QAction *acOpenFile = nullptr;     // "&Open ..."
        QAction *acSaveFile = nullptr;     // "&Save"
        QAction *acSaveFileAs = nullptr;   // "Save &as ..."
        QAction *acSaveAllFiles = nullptr; // "Save a&ll"
        QAction *acCloseFile = nullptr;    // "&Close file"
    };
    virtual TFileActions FileActions() const = 0;
    // Binds the window's recent files to the main menu's "&Reopen" entry; null detaches them.
    virtual void BuildReopenMenu(QMenu *menu) = 0;
};

// Paints the menu entries of a connection in the connection's colour. In the flat look (the main
// Window and Connection menus) an entry is filled with the colour, with white or black text by
// the colour's brightness, while Interface.ShowConnectionColorInMenu is on. In the gradient look
// (the taskbar's start menu) every Connection entry gets a strip at the left, a gradient of the
// colour, the connection picture and a bold caption, and a frame when selected.
class TBrenvoStyleMenuItem : public QProxyStyle
{
    Q_OBJECT
public:
    enum TConnectionItemLook { cilFlat, cilGradient };
    explicit TBrenvoStyleMenuItem(TConnectionItemLook look = cilFlat) : FLook(look) {}
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    TConnectionItemLook Look() const { return FLook; }
    // The two colours of a gradient entry: the session colour and a shade of it (lighter for a
    // dark colour, darker for a light one); both the menu colour when the session has none.
    static std::pair<QColor, QColor> GradientColors(const QColor &session, const QColor &menu);
    // Paints a gradient entry into its rectangle.
    static void DrawGradientItem(QPainter *painter, const QStyleOptionMenuItem &item,
                                 const QColor &session, const QWidget *widget);
    // The session colour of a menu entry: a Window entry (property Category "Window", data the
    // module window) by its window's connection, a Connection entry (Category "Connection",
    // data the connection id) by that connection; else the entry's ConnectionColor property.
    // Invalid when there is none.
    static QColor ActionSessionColor(const QAction *action);

private:
    // The Connection entry drawn with the gradient look at option's place, if any.
    const QAction *GradientEntry(const QStyleOption *option, const QWidget *widget) const;

    TConnectionItemLook FLook = cilFlat;
};

// The main window's menus: merges the active module window's menus into the main menu and takes
// them out again, fills the Connection, Template and Window menus, and runs the layout switches
// (full screen, navigator, quick-launch bar, taskbar, maximized module) and the caption bar.
class TBrenvoMainMenu : public QObject, public TMainMenuSeam
{
    Q_OBJECT
public:
    TBrenvoMainMenu();
    ~TBrenvoMainMenu() override;

    void ModulePanelActivated(TfreBasicModulePanel *APanel) override;
    void ModulePanelDeActivated(TfreBasicModulePanel *APanel) override;
    void CloseFindDialog() override;
    void AttachMainWindow(TfrmMain *form) override;
    void NotifySettingsChanged() override;

    // The TRegisterMenuProc handed to a module window's RegisterMenus.
    void RegisterModuleMenu(const QString &ACaption, QMenu *AMenu, int APosition, int AOffset);
    // Inserts a copy of every item of Source into Target from position Offset, each tagged 1.
    void MergeMenuItems(QMenu *Target, QMenu *Source, int Offset);
    // The first entry whose caption equals Caption without regard to letter case; with Recursive
    // an entry's sub-entries are searched before the next entry.
    static QAction *FindActionClient(const QList<QAction *> &Items, const QString &Caption,
                                     bool Recursive);

    void ApplyBorderMode();
    void ShowNavigator(bool Show);
    void UpdateCaptionBar();
    void UpdateActions();
    QRect RememberedWindowRect() const { return FMainFormRect; }
    // The entries inserted for the active window, for tests.
    int MergedEntryCount() const;
    QList<QAction *> ConnectionActions() const { return FConnectionActions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *NewEntry(QMenu *Target, QAction *Source);
    QAction *InsertTagged(QWidget *Container, int Position, QAction *Entry);
    void RemoveMergedEntries();
    void BuildConnectionMenu();
    void BuildTemplateMenu();
    void FullScreenExecute();
    void MaxModuleExecute();
    void ToggleQuickLaunch(bool Show);
    void ToggleTaskbar(bool Show);
    void FullScreenMouseMove(QObject *watched);

    QPointer<TfrmMain> FForm;
    QPointer<QMenu> FFileMenu;
    QPointer<QMenu> FEditMenu;
    QPointer<QMenu> FWindowMenu;
    QPointer<QMenu> FConnectionMenu;
    QPointer<QMenu> FTemplateMenu;
    QPointer<QMenu> FReopenMenu;
    QPointer<TfreBasicModulePanel> FFileEditorPanel;
    // Every entry inserted for the active module window with the widget it went into.
    QList<QPair<QPointer<QWidget>, QPointer<QAction>>> FMerged;
    QList<QAction *> FConnectionActions; // owned by the main window
    QAction *FChangeModuleConnection = nullptr;
    QRect FMainFormRect;
    QList<int> FMaxModuleSizes;
};

// Registers TBrenvoMainMenu as the main window's menu merger (done when the library loads).
void RegisterMainMenu();
