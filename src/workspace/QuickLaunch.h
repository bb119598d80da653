#pragma once

#include "core/WorkspaceBars.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class TBrenvoModule;
class TfreQuickLaunch;
class TQuickLaunchItem;

// The panel around one item's button. For a tool that accepts dropped files it takes local files
// dropped on it and hands them to the tool one after another, in the order they came.
class TQuickLaunchItemPanel : public QWidget
{
    Q_OBJECT
public:
    TQuickLaunchItemPanel(QWidget *parent, TQuickLaunchItem *item);

    QToolButton *FButton = nullptr;    // not owned (a child)
    TBrenvoModule *FModule = nullptr;  // not owned
    TQuickLaunchItem *FItem = nullptr; // not owned

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Keeps an item in step with its tool's action: when the action's enabled state changes, the
// item shows or hides and the bar is laid out again. Caption and hint are not passed on.
class TQuickLaunchItemActionLink : public QObject
{
    Q_OBJECT
public:
    TQuickLaunchItemActionLink(TQuickLaunchItem *client, QAction *action);
    // Runs the action's update (the tool says whether it can open now) and applies the result.
    void Update();

private:
    void ActionChanged();

    TQuickLaunchItem *FClient = nullptr; // not owned
    QPointer<QAction> FAction;
    bool FEnabled = false;
};

// One tool of the bar: its panel, its button and its entry in the bar's popup menu.
class TQuickLaunchItem
{
public:
    // The item's panel is made in parent (the bar's pnlButtons) and belongs to it. An item with
    // a divider gap keeps 25 pixels free after its button.
    TQuickLaunchItem(TfreQuickLaunch *quickLaunch, QWidget *parent, bool dividerGap);
    virtual ~TQuickLaunchItem();
    TQuickLaunchItem(const TQuickLaunchItem &) = delete;
    TQuickLaunchItem &operator=(const TQuickLaunchItem &) = delete;

    // Binds the item to its tool: key, picture, hint, action link and drop target.
    void Bind(TBrenvoModule *module);
    // Asks the action link to bring the item up to date with the tool's action.
    void UpdateAction();
    // Places the item's panel inside pnlButtons.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Colours and pictures of the button for the main screen colour.
    void SetAppearance();
    // The tool can be opened now (its window exists and the tool is enabled).
    bool ModuleAvailable() const;
    // The width the item takes when shown: the button's 42 pixels and the gap after it.
    int ShownWidth() const;

    QString Key() const { return FHint; }
    TBrenvoModule *Module() const { return FModule; }
    TQuickLaunchItemPanel *Panel() const { return FPanel; }
    QToolButton *Button() const { return FButton; }
    QAction *OpenAction() const { return FOpenAction; }
    bool DividerGap() const { return FDividerGap; }
    TfreQuickLaunch *QuickLaunch() const { return FQuickLaunch; }

private:
    std::unique_ptr<TQuickLaunchItemActionLink> FActionLink;
    QToolButton *FButton = nullptr;          // not owned (the panel's child)
    QAction *FOpenAction = nullptr;          // not owned (the panel's child)
    QWidget *FParent = nullptr;              // not owned
    TfreQuickLaunch *FQuickLaunch = nullptr; // not owned
    QPointer<TQuickLaunchItemPanel> FPanel;  // belongs to FParent
    QString FHint;
    TBrenvoModule *FModule = nullptr; // not owned
    bool FDividerGap = false;
};

// The quick-launch bar: one large button per tool, grouped by category, in the main window's
// header. A click opens the tool for the current connection; the bar's popup menu hides and shows
// single buttons (Interface.QuickLaunchModules keeps the hidden ones); a button shows only while
// its tool can be opened.
class TfreQuickLaunch : public TQuickLaunchSeam
{
    Q_OBJECT
public:
    explicit TfreQuickLaunch(QWidget *owner = nullptr);
    ~TfreQuickLaunch() override;

    // Builds the items when there are none yet, then lays them out.
    void Repaint();
    void InitiateActions() override;
    void NotifySettingsChanged() override;
    // An item's tool action came on or went off: the bar is laid out again.
    void ItemActionChanged();

    int ItemCount() const { return int(FItems.size()); }
    TQuickLaunchItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
    // The item of a tool by its descriptor's class name; null when there is none.
    TQuickLaunchItem *FindItem(const QString &moduleClass) const;
    // The popup entry of an item.
    QAction *MenuItemOf(const TQuickLaunchItem *item) const;

    QWidget *pnlButtons = nullptr;
    QMenu *bpmQuickLaunch = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildItems();
    void LayoutItems();
    void PopupOpening();
    void PopupItemChosen(QAction *entry, bool checked);

    std::vector<std::unique_ptr<TQuickLaunchItem>> FItems;
    QList<QAction *> FMenuItems; // one per item, in item order; owned by bpmQuickLaunch
    QElapsedTimer FLastUpdate;
    bool FLayingOut = false;
    bool FUpdatingActions = false;
    bool FLayoutPending = false;
};

// Makes TfreQuickLaunch the main window's quick-launch bar.
void RegisterQuickLaunch();
