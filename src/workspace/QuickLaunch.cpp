/*
 * Fills a bar with one button per tool and keeps the shown buttons in step with the tools and the
 * settings. InitiateActions has each item's action link refresh its tool's action; a change of the
 * enabled state asks the bar for a new layout, and LayoutItems decides from the tool's
 * availability and the list of hidden keys which panels get a place. Items are built on the first
 * Repaint that finds none, and item and popup entry share one index. The hidden list in the
 * interface settings is read by both the layout and the menu, so a choice in the menu changes that
 * list first and repaints afterwards.
 */
#include "workspace/QuickLaunch.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "platform/TypedSettings.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace
{

// The 32-pixel picture set in the item's constructor leaves two pixels on each side of this
// button.
constexpr int QuickLaunchButtonSize = 36;
constexpr int QuickLaunchItemWidth = 42;
constexpr int QuickLaunchGap = 25;
// The margin a button keeps to the right when no gap follows it.
constexpr int QuickLaunchDefaultMargin = 3;
// At most ten action updates a second.
constexpr qint64 QuickLaunchUpdateInterval = 100;

// Reads the setting on each call and keeps nothing, so a changed main screen colour counts from
// the next SetAppearance on.
int MainScreenLuminance()
{
    return ColorLuminance(ConfigColor(InterfaceConfig()->MainScreenColor));
}

// The local files a drop carries, in its order.
QStringList QuickLaunchDroppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data) {
        return files;
    }
    // Web addresses are skipped, so a drop that carries nothing but links or text yields an empty
    // list and the panel refuses the drag.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQuickLaunchItemPanel

TQuickLaunchItemPanel::TQuickLaunchItemPanel(QWidget *parent, TQuickLaunchItem *item)
    : QWidget(parent), FItem(item)
{
    // Without this the panel would not paint the Window colour that LayoutItems puts into its
    // palette.
    setAutoFillBackground(true);
    setContentsMargins(0, 0, 0, 0);
}

// FModule is null until Bind has run, and the tool is asked again on each event although Bind has
// already set acceptDrops from its answer.
void TQuickLaunchItemPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (FModule && FModule->AcceptsDroppedFiles() &&
        !QuickLaunchDroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Moves repeat the whole test of the enter event, so a tool that stops accepting files in the
// middle of a drag turns the pointer back to refusal.
void TQuickLaunchItemPanel::dragMoveEvent(QDragMoveEvent *event)
{
    if (FModule && FModule->AcceptsDroppedFiles() &&
        !QuickLaunchDroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TQuickLaunchItemPanel::dropEvent(QDropEvent *event)
{
    if (!FModule || !FModule->AcceptsDroppedFiles()) {
        event->ignore();
        return;
    }
    const QStringList files = QuickLaunchDroppedFiles(event->mimeData());
    // The drop is accepted before any file is opened, so the drag source gets its answer whatever
    // becomes of the single files.
    event->acceptProposedAction();
    // Each file goes to the tool in the order of the drop; one that fails is reported and the
    // next one still opens.
    for (const QString &file : files) {
        // Caught inside the loop for two reasons: the remaining files still get their turn, and no
        // exception leaves an event handler into Qt's event loop.
        try {
            FModule->DropFile(file);
        } catch (const std::exception &e) {
            DisplayErrorMessage(window(), e);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TQuickLaunchItemActionLink

TQuickLaunchItemActionLink::TQuickLaunchItemActionLink(TQuickLaunchItem *client, QAction *action)
    : FClient(client), FAction(action)
{
    // FEnabled starts from the action's present state, so the first notification counts only if
    // something really changed. With the link as context object, the connection ends when the link
    // is destroyed.
    if (action) {
        FEnabled = action->isEnabled();
        connect(action, &QAction::changed, this, [this] { ActionChanged(); });
    }
}

// ActionUpdate may switch the action, in which case its changed signal has already run
// ActionChanged; the call at the end then finds the state equal to FEnabled and returns.
void TQuickLaunchItemActionLink::Update()
{
    if (FClient && FClient->Module()) {
        FClient->Module()->ActionUpdate();
    }
    ActionChanged();
}

// QAction emits changed for text, icon and other properties too. Comparing with FEnabled filters
// these out, so only a switch between on and off costs a layout.
void TQuickLaunchItemActionLink::ActionChanged()
{
    if (!FAction || FAction->isEnabled() == FEnabled) {
        return;
    }
    // Stored before the bar is told, so a further changed signal during the layout finds the state
    // already known and stops here.
    FEnabled = FAction->isEnabled();
    if (TQuickLaunchItemPanel *panel = FClient->Panel()) {
        panel->FButton->setCursor(FEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    FClient->QuickLaunch()->ItemActionChanged();
}

// ---------------------------------------------------------------------------------------------
// TQuickLaunchItem

TQuickLaunchItem::TQuickLaunchItem(TfreQuickLaunch *quickLaunch, QWidget *parent, bool dividerGap)
    : FParent(parent), FQuickLaunch(quickLaunch), FDividerGap(dividerGap)
{
    FPanel = new TQuickLaunchItemPanel(parent, this);
    FButton = new QToolButton(FPanel);
    FButton->setFixedSize(QuickLaunchButtonSize, QuickLaunchButtonSize);
    FButton->setIconSize(QSize(32, 32));
    FButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FButton->setAutoRaise(false);
    FButton->setFocusPolicy(Qt::NoFocus);
    // The button keeps to the right of its panel; an item with a gap keeps the gap after it.
    const int right = FDividerGap ? QuickLaunchGap : 0;
    // Without a gap x is 45 - 0 - 36 = 9 and the button ends at the panel's right edge; with a gap
    // it is 67 - 25 - 36 = 6, which leaves 25 pixels free behind it.
    FButton->move(ShownWidth() - right - QuickLaunchButtonSize, 0);
    FPanel->FButton = FButton;
    // The button's own action: a click opens the tool for the current connection. It is on
    // while the button shows.
    FOpenAction = new QAction(FPanel);
    FButton->setDefaultAction(FOpenAction);
    // The module is looked up at the click, not when connecting, because the constructor runs
    // before Bind. The button is the context object, so the connection goes with the panel.
    QObject::connect(FOpenAction, &QAction::triggered, FButton, [this] {
        if (!FModule) {
            return;
        }
        try {
            FModule->Execute(NoConnection);
        } catch (const std::exception &e) {
            DisplayErrorMessage(FButton->window(), e);
        }
    });
}

// The link goes first, so a signal of the tool's action can't reach an item whose panel is being
// deleted. FPanel is a QPointer: if the parent has already destroyed the panel it reads null, and
// the delete does nothing.
TQuickLaunchItem::~TQuickLaunchItem()
{
    FActionLink.reset();
    delete FPanel.data();
}

void TQuickLaunchItem::UpdateAction()
{
    if (FActionLink) {
        FActionLink->Update();
    }
}

// Gives 42 + 3 = 45 pixels, or 42 + 25 = 67 for an item with a gap. The constructor and
// LayoutItems both rely on it, so button position and panel width change together.
int TQuickLaunchItem::ShownWidth() const
{
    return QuickLaunchItemWidth + (FDividerGap ? QuickLaunchGap : QuickLaunchDefaultMargin);
}

// Needs a module with an action, as both are used without a test. SetAppearance comes last because
// it takes the picture from FModule.
void TQuickLaunchItem::Bind(TBrenvoModule *module)
{
    FModule = module;
    FPanel->FModule = module;
    QAction *action = module->Action();
    // Qt answers an action's caption for a hint never set.
    const bool ownHint = action->toolTip() != QString(action->text()).remove(u'&');
    FHint = ownHint && !action->toolTip().isEmpty() ? action->toolTip() : action->text();
    const QString name = module->ClassName();
    FPanel->setObjectName(QStringLiteral("pnl") + name);
    FButton->setObjectName(QStringLiteral("btn") + name);
    FOpenAction->setObjectName(QStringLiteral("acn") + name);
    FOpenAction->setText(module->GetModuleName());
    FOpenAction->setToolTip(module->GetModuleName());
    // Assigning a new link destroys the earlier one with its connection, so binding again does not
    // make the bar hear one change twice.
    FActionLink = std::make_unique<TQuickLaunchItemActionLink>(this, action);
    FButton->setCursor(action->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FPanel->setAcceptDrops(module->AcceptsDroppedFiles());
    SetAppearance();
}

void TQuickLaunchItem::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    FPanel->setGeometry(ALeft, ATop, AWidth, AHeight);
}

bool TQuickLaunchItem::ModuleAvailable() const
{
    return FModule && FModule->IsOffered() && FModule->IsEnabled();
}

void TQuickLaunchItem::SetAppearance()
{
    // Light buttons with black borders on a light main screen, dark ones with white borders on
    // a dark one; the pictures in the set that shows on that fill.
    const bool light = MainScreenLuminance() > 126;
    const QString fill = light ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
    const QString border = light ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
    // The border is one pixel wide in every state and takes the fill colour at rest, so hovering
    // recolours it without shifting the picture.
    FButton->setStyleSheet(
        QStringLiteral(
            "QToolButton { background-color: %1; border: 1px solid %1; border-radius: 0px; }"
            " QToolButton:hover, QToolButton:pressed { border: 1px solid %2; }")
            .arg(fill, border));
    // A negative index means the tool has no picture; the button then keeps the icon it had.
    if (ImageManager && FModule && FModule->GetPngImageIndex() >= 0) {
        const TImageList &icons = MainScreenLuminance() < 127 ? ImageManager->pilMain32x32_white
                                                              : ImageManager->pilMain32x32_black;
        FOpenAction->setIcon(icons.Icon(FModule->GetPngImageIndex()));
    }
}

// ---------------------------------------------------------------------------------------------
// TfreQuickLaunch

TfreQuickLaunch::TfreQuickLaunch(QWidget *owner) : TQuickLaunchSeam(owner)
{
    setObjectName(QStringLiteral("QuickLaunch"));
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setContextMenuPolicy(Qt::CustomContextMenu);
    bpmQuickLaunch = new QMenu(this);
    bpmQuickLaunch->setObjectName(QStringLiteral("bpmQuickLaunch"));
    connect(pnlButtons, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { bpmQuickLaunch->popup(pnlButtons->mapToGlobal(pos)); });
    connect(bpmQuickLaunch, &QMenu::aboutToShow, this, [this] { PopupOpening(); });
    // An invalid timer lets the first InitiateActions through without waiting for the interval.
    FLastUpdate.invalidate();
}

TfreQuickLaunch::~TfreQuickLaunch()
{
    // Repaint and NotifySettingsChanged test this flag, so a call that arrives during teardown
    // neither builds nor lays out items.
    SetDestroying();
    // The items' panels are pnlButtons' children; the items go first so none is freed twice.
    FItems.clear();
}

TQuickLaunchItem *TfreQuickLaunch::FindItem(const QString &moduleClass) const
{
    for (const auto &item : FItems) {
        if (item->Module() && item->Module()->ClassName() == moduleClass) {
            return item.get();
        }
    }
    return nullptr;
}

// Relies on items and entries sharing an index. QList::value answers null for an index beyond the
// list, so a missing entry is not an error.
QAction *TfreQuickLaunch::MenuItemOf(const TQuickLaunchItem *item) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (Items(i) == item) {
            return FMenuItems.value(i);
        }
    }
    return nullptr;
}

// Appends to FItems and FMenuItems in the same step, which is what keeps their indexes equal.
// Separators go into the menu only, so an index is not a position in the menu.
void TfreQuickLaunch::BuildItems()
{
    TModuleManager *manager = ModuleManager();
    // Categories in sorted order, the tools of each sorted by their action's caption.
    std::map<QString, QList<TBrenvoModule *>> categories;
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *module = manager->GetModule(i);
        categories[module->GetCategory()].append(module);
    }
    const TConfigStringList &hidden = *InterfaceConfig()->QuickLaunchModules;
    int category = 0;
    for (auto &[name, modules] : categories) {
        ++category;
        const bool lastCategory = category == int(categories.size());
        // The stable sort leaves tools with equal captions in the manager's order. Captions
        // compare by locale, while the map orders the categories by plain string comparison.
        std::stable_sort(modules.begin(), modules.end(), [](TBrenvoModule *a, TBrenvoModule *b) {
            return a->Action()->text().localeAwareCompare(b->Action()->text()) < 0;
        });
        for (int m = 0; m < modules.size(); ++m) {
            // Only the last tool of a category carries the gap, and the last category has none:
            // with categories of three and two tools, item 2 gets it and item 4 does not.
            const bool gap = m == modules.size() - 1 && !lastCategory;
            auto item = std::make_unique<TQuickLaunchItem>(this, pnlButtons, gap);
            item->Bind(modules.at(m));
            auto *entry = bpmQuickLaunch->addAction(item->Key());
            entry->setCheckable(true);
            entry->setChecked(!hidden.contains(item->Key()));
            entry->setObjectName(QStringLiteral("mni") + modules.at(m)->ClassName());
            // Connected to triggered, not toggled, so the setChecked calls in PopupOpening don't
            // count as a choice and write nothing.
            connect(entry, &QAction::triggered, this,
                    [this, entry](bool checked) { PopupItemChosen(entry, checked); });
            FMenuItems.append(entry);
            FItems.push_back(std::move(item));
        }
        if (!lastCategory) {
            bpmQuickLaunch->addSeparator();
        }
    }
}

// While the list is empty each call tries to build it, so tools registered after a first empty
// attempt still get their buttons.
void TfreQuickLaunch::Repaint()
{
    if (IsDestroying()) {
        return;
    }
    if (FItems.empty()) {
        BuildItems();
    }
    LayoutItems();
    update();
}

void TfreQuickLaunch::LayoutItems()
{
    // Setting the geometry or the minimum width can resize the bar, and resizeEvent leads back
    // here through Repaint; the flag ends that circle.
    if (FLayingOut) {
        return;
    }
    FLayingOut = true;
    pnlButtons->setGeometry(rect());
    const TInterfaceConfig &s = *InterfaceConfig();
    const QColor panelColor = ColorLuminance(ConfigColor(s.MainScreenColor)) < 172
                                  ? ConfigColor(s.MainScreenColor)
                                  : ConfigColor(s.MainCaptionColor);
    const int top = (height() - QuickLaunchButtonSize) / 2;
    const int barWidth = pnlButtons->width();
    const bool right = s.QuickLaunchAlign == qlaRight;
    int running = 0;
    // From the right the last item goes first, so the bar reads in list order; from the left the
    // items go in list order, and the gaps fall between the categories.
    for (int n = 0; n < ItemCount(); ++n) {
        TQuickLaunchItem *item = Items(right ? ItemCount() - 1 - n : n);
        TQuickLaunchItemPanel *panel = item->Panel();
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, panelColor);
        panel->setPalette(palette);
        const bool shown = item->ModuleAvailable() && !s.QuickLaunchModules->contains(item->Key());
        if (shown) {
            const int width = item->ShownWidth();
            // On a bar 300 wide aligned right, a last item of 45 lands at 300 - 0 - 45 = 255 and
            // one of 67 before it at 300 - 45 - 67 = 188. Aligned left, an item of 67 starts at 0
            // and the next at 67.
            const int left = right ? barWidth - running - width : running;
            item->SetBounds(left, top, width, QuickLaunchButtonSize);
            running += width;
        } else {
            item->SetBounds(barWidth + 100, top, QuickLaunchItemWidth, QuickLaunchButtonSize);
        }
        panel->setVisible(shown);
        item->Button()->setVisible(shown);
        item->OpenAction()->setEnabled(shown);
    }
    // The minimum width is the sum of the shown items, so the bar can't be squeezed below its
    // buttons; it drops to zero when none shows.
    setMinimumWidth(running);
    FLayingOut = false;
}

void TfreQuickLaunch::InitiateActions()
{
    // A call within the interval is dropped, not queued; the state is caught up by the next call
    // that gets through.
    if (FLastUpdate.isValid() && FLastUpdate.elapsed() < QuickLaunchUpdateInterval) {
        return;
    }
    FLastUpdate.start();
    if (FItems.empty()) {
        Repaint();
    }
    // The bar is laid out once for all the buttons that came or went.
    FUpdatingActions = true;
    FLayoutPending = false;
    // Each link that sees a change calls ItemActionChanged, which only sets FLayoutPending while
    // FUpdatingActions is on. Five tools changing in one pass thus cost one Repaint, not five.
    for (const auto &item : FItems) {
        item->UpdateAction();
    }
    FUpdatingActions = false;
    if (FLayoutPending) {
        Repaint();
    }
}

void TfreQuickLaunch::ItemActionChanged()
{
    if (FUpdatingActions) {
        FLayoutPending = true;
    } else {
        Repaint();
    }
}

void TfreQuickLaunch::NotifySettingsChanged()
{
    if (IsDestroying()) {
        return;
    }
    TQuickLaunchSeam::NotifySettingsChanged();
    for (const auto &item : FItems) {
        item->SetAppearance();
    }
    Repaint();
}

void TfreQuickLaunch::PopupOpening()
{
    // The check marks follow the settings, which the settings dialog may have changed as well.
    const TConfigStringList &hidden = *InterfaceConfig()->QuickLaunchModules;
    for (int i = 0; i < ItemCount() && i < FMenuItems.size(); ++i) {
        // Visibility follows availability alone, so a button the user has hidden keeps its entry
        // and can be switched on again.
        FMenuItems.at(i)->setVisible(Items(i)->ModuleAvailable());
        FMenuItems.at(i)->setChecked(!hidden.contains(Items(i)->Key()));
    }
}

void TfreQuickLaunch::PopupItemChosen(QAction *entry, bool checked)
{
    const int index = int(FMenuItems.indexOf(entry));
    if (index < 0 || index >= ItemCount()) {
        return;
    }
    TQuickLaunchItem *item = Items(index);
    TConfigStringList &hidden = *InterfaceConfig()->QuickLaunchModules;
    if (checked) {
        hidden.removeAll(item->Key());
    } else {
        hidden.Add(item->Key());
    }
    entry->setChecked(checked);
    // The choice is kept at once: only the list of hidden buttons is written.
    if (ConfigManager) {
        TInterfaceConfig *ui = ConfigManager->Interfac();
        const QString key = ui->Path() + QStringLiteral("\\QuickLaunchModules");
        TTypedSettings &store = ConfigManager->Store();
        // The key is deleted before the list is written anew, so the write does not start on top
        // of the earlier entries. Without a ConfigManager the choice stays in memory only.
        store.DeleteKey(key);
        ui->QuickLaunchModules->WriteConfiguration(store, key);
        store.Sync();
    }
    Repaint();
}

// Right-aligned positions depend on the bar's width and all of them on its height, so each resize
// needs a new layout.
void TfreQuickLaunch::resizeEvent(QResizeEvent *event)
{
    TQuickLaunchSeam::resizeEvent(event);
    Repaint();
}

void TfreQuickLaunch::showEvent(QShowEvent *event)
{
    TQuickLaunchSeam::showEvent(event);
    Repaint();
}

void RegisterQuickLaunch()
{
    // The bar is made without a parent, so it belongs to the pointer the factory returns.
    TSeam<TQuickLaunchSeam>::SetFactory([] { return std::make_unique<TfreQuickLaunch>(); });
}
