#include "workspace/ModuleTaskbar.h"

#include "core/Application.h"
#include "core/BasicForms.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/MainMenu.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"
#include "editors/EditorFrame.h"
#include "editors/TabbedEditorPanel.h"
#include "oracle/ConnectionActions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <map>

namespace
{

const char *const TaskbarWindowProperty = "TaskbarWindow";

// A window button in its connection's colour: a gradient from the colour (lightened by half
// while the button is up) to the bar's colour, framed in the bar's colour; picture and caption
// drawn by the style. Painted here rather than through a style sheet, which would be parsed for
// every button of every rebuild.
class TTaskbarWindowButton : public QToolButton
{
public:
    explicit TTaskbarWindowButton(QWidget *parent) : QToolButton(parent)
    {
        setAttribute(Qt::WA_Hover);
    }
    // An invalid session colour leaves the button to the style.
    void SetColors(const QColor &session, const QColor &frame)
    {
        FSession = session;
        FFrame = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!FSession.isValid()) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const bool lit = isChecked() || isDown() || underMouse();
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, lit ? FSession : LightenColor(FSession, 50));
        fill.setColorAt(1, FFrame);
        painter.fillRect(rect(), fill);
        painter.setPen(FFrame);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    }

private:
    QColor FSession;
    QColor FFrame;
};

void TaskbarGuarded(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        DisplayErrorMessage(owner, e);
    }
}

} // namespace

TfreModuleTaskbar::TfreModuleTaskbar(QWidget *owner) : TModuleTaskbarSeam(owner)
{
    setObjectName(QStringLiteral("mtbMain"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    adpModules = new QWidget(this);
    adpModules->setObjectName(QStringLiteral("adpModules"));
    layout->addWidget(adpModules);
    auto *dock = new QHBoxLayout(adpModules);
    dock->setContentsMargins(0, 0, 0, 0);
    atbModules = new QToolBar(adpModules);
    atbModules->setObjectName(QStringLiteral("atbModules"));
    atbModules->setIconSize(QSize(16, 16));
    atbModules->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    atbModules->setMovable(false);
    atbModules->setFloatable(false);
    dock->addWidget(atbModules);

    altModules = new TActionList(this);
    altModules->setObjectName(QStringLiteral("altModules"));
    altModule = new TActionList(this);
    altModule->setObjectName(QStringLiteral("altModule"));
    altMain = new TActionList(this);
    altMain->setObjectName(QStringLiteral("altMain"));

    apmStart = new QMenu(this);
    apmStart->setObjectName(QStringLiteral("apmStart"));
    // The start menu paints its connection entries with the gradient look; the style goes with
    // the menu.
    auto *style = new TBrenvoStyleMenuItem(TBrenvoStyleMenuItem::cilGradient);
    style->setParent(apmStart);
    apmStart->setStyle(style);
    connect(apmStart, &QMenu::aboutToShow, this, [this] { BuildStartMenu(); });

    apmModule = new QMenu(this);
    apmModule->setObjectName(QStringLiteral("apmModule"));
    acnShowModule = new QAction(tr("Show module"), this);
    acnShowModule->setObjectName(QStringLiteral("acnShowModule"));
    acnCloseModule = new QAction(tr("Close module"), this);
    acnCloseModule->setObjectName(QStringLiteral("acnCloseModule"));
    altModule->AddAction(acnShowModule);
    altModule->AddAction(acnCloseModule);
    apmModule->addAction(acnShowModule);
    apmModule->addAction(acnCloseModule);
    // They act on the window of the button whose popup was opened last.
    acnShowModule->setEnabled(false);
    acnCloseModule->setEnabled(false);
    connect(acnShowModule, &QAction::triggered, this, [this] {
        if (FPopupWindow && ModulePanelManager) {
            ModulePanelManager->ActivatePanel(FPopupWindow);
        }
    });
    connect(acnCloseModule, &QAction::triggered, this, [this] {
        if (!FPopupWindow || !ModulePanelManager) {
            return;
        }
        TaskbarGuarded(window(), [this] {
            ModulePanelManager->ActivatePanel(FPopupWindow);
            // The window's close query decides; a running call keeps it open with its message.
            ModulePanelManager->ClosePanel(FPopupWindow);
        });
    });

    acnFileExit = new QAction(tr("E&xit"), this);
    acnFileExit->setObjectName(QStringLiteral("acnFileExit"));
    acnFileExit->setToolTip(tr("Exit"));
    acnFileExit->setStatusTip(tr("Quits the application"));
    altMain->AddAction(acnFileExit);
    connect(acnFileExit, &QAction::triggered, this, [this] { window()->close(); });
}

TfreModuleTaskbar::~TfreModuleTaskbar()
{
    SetDestroying();
}

void TfreModuleTaskbar::Initialize()
{
    if (ModulePanelManager && FManager != ModulePanelManager) {
        FManager = ModulePanelManager;
        connect(FManager, &TModulePanelManager::OnPanelListChange, this,
                [this] { PanelListChanged(); });
        connect(FManager, &TModulePanelManager::OnSelectionChange, this,
                [this] { SelectionChanged(); });
    }
    RebuildBar();
}

void TfreModuleTaskbar::PanelListChanged()
{
    // A hidden bar is rebuilt when it shows again.
    if (!isVisible()) {
        FStale = true;
        return;
    }
    RebuildBar();
}

void TfreModuleTaskbar::SelectionChanged()
{
    TfreBasicModulePanel *active = ModulePanelManager ? ModulePanelManager->ActivePanel() : nullptr;
    for (QToolButton *button : WindowButtons()) {
        TfreBasicModulePanel *window = ButtonWindow(button);
        if (QAction *action = button->defaultAction(); action && window) {
            action->setChecked(window == active);
        }
    }
}

void TfreModuleTaskbar::NotifySettingsChanged()
{
    if (IsDestroying()) {
        return;
    }
    TModuleTaskbarSeam::NotifySettingsChanged();
    NofifySettingsChanged();
}

void TfreModuleTaskbar::NofifySettingsChanged()
{
    if (IsDestroying()) {
        return;
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ConfigColor(InterfaceConfig()->ModuleButtonbarColor));
    setPalette(palette);
    setAutoFillBackground(true);
    if (!FManager && ModulePanelManager) {
        Initialize();
        return;
    }
    RebuildBar();
}

void TfreModuleTaskbar::showEvent(QShowEvent *event)
{
    TModuleTaskbarSeam::showEvent(event);
    if (FStale) {
        RebuildBar();
    }
}

QList<QToolButton *> TfreModuleTaskbar::WindowButtons() const
{
    QList<QToolButton *> buttons;
    for (QAction *a : atbModules->actions()) {
        auto *holder = qobject_cast<QWidgetAction *>(a);
        auto *button =
            holder ? qobject_cast<QToolButton *>(atbModules->widgetForAction(a)) : nullptr;
        if (button && button != FStartButton) {
            buttons.append(button);
        }
    }
    return buttons;
}

TfreBasicModulePanel *TfreModuleTaskbar::ButtonWindow(const QToolButton *button)
{
    return button ? qobject_cast<TfreBasicModulePanel *>(
                        button->property(TaskbarWindowProperty).value<QObject *>())
                  : nullptr;
}

void TfreModuleTaskbar::RebuildBar()
{
    if (IsDestroying()) {
        return;
    }
    FStale = false;
    atbModules->setUpdatesEnabled(false);
    // Everything of the last build goes; later, as a button may still be in the middle of the
    // click that brought this rebuild about.
    atbModules->clear();
    for (const QPointer<QObject> &o : std::as_const(FBarObjects)) {
        if (o) {
            if (auto *w = qobject_cast<QWidget *>(o.data())) {
                w->hide();
            }
            o->deleteLater();
        }
    }
    FBarObjects.clear();
    FStartButton = nullptr;
    if (InterfaceConfig()->TaskbarStartButtonVisible) {
        BuildStartButton();
    }
    BuildWindowButtons();
    atbModules->setUpdatesEnabled(true);
}

void TfreModuleTaskbar::BuildStartButton()
{
    auto *button = new QToolButton(atbModules);
    button->setObjectName(QStringLiteral("btnStart"));
    button->setText(tr("start"));
    QFont font = button->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSize(10);
    button->setFont(font);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMenu(apmStart);
    button->setPopupMode(QToolButton::InstantPopup);
    atbModules->addWidget(button);
    FBarObjects.append(button);
    FStartButton = button;
    BuildStartMenu();
}

namespace
{

// A window button's caption: the caption of the window's tool, with the connection when the
// setting asks for it.
QString TaskbarCaption(TfreBasicModulePanel *Window, bool ShowConnection)
{
    TBrenvoModule *module = Window->Module();
    QString caption = module ? module->Action()->text() : Window->GetPanelModuleName();
    auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(Window);
    if (ShowConnection && connected && connected->ConnID() > 0 && OracleManager) {
        caption += QStringLiteral("[") + OracleManager->ConnectionDescriptor(connected->ConnID()) +
                   QStringLiteral("]");
    }
    return caption;
}

// What tells a window apart from others of its tool: its connection (when the caption does not
// show it and the others are on other connections) and, in an editor, the file or the text of
// its tab.
QString TaskbarDistinction(TfreBasicModulePanel *Window, bool AddConnection)
{
    QString text;
    auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(Window);
    if (AddConnection && connected && connected->ConnID() > 0 && OracleManager) {
        text += QStringLiteral("[") + OracleManager->ConnectionDescriptor(connected->ConnID()) +
                QStringLiteral("]");
    }
    if (auto *editor = qobject_cast<TfrePanelStandardEditor *>(Window)) {
        if (TfreStandardEdit *frame = editor->GetCurrentFile()) {
            QString file = frame->FileName().isEmpty() ? frame->GetDescriptiveCaption().simplified()
                                                       : frame->GetEditorTitle();
            if (!file.isEmpty()) {
                // Long statements are cut: the button stays a button.
                if (file.size() > 30) {
                    file = file.left(29) + QChar(0x2026);
                }
                text += QStringLiteral(" - ") + file.replace(u'&', QStringLiteral("&&"));
            }
        }
    }
    return text;
}

// The captions of the window buttons: the tool's caption, and where several read alike what
// tells them apart, at last their number among the alike ones.
QStringList TaskbarCaptions(const QList<TfreBasicModulePanel *> &Windows, bool ShowConnection)
{
    QStringList base;
    QList<TConnID> connections;
    for (TfreBasicModulePanel *w : Windows) {
        base << TaskbarCaption(w, ShowConnection);
        auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(w);
        connections << (connected ? connected->ConnID() : NoConnection);
    }
    QStringList captions = base;
    for (qsizetype i = 0; i < Windows.size(); ++i) {
        if (base.count(base.at(i)) < 2) {
            continue;
        }
        bool otherConnections = false;
        for (qsizetype j = 0; j < Windows.size(); ++j) {
            otherConnections |= base.at(j) == base.at(i) && connections.at(j) != connections.at(i);
        }
        captions[i] += TaskbarDistinction(Windows.at(i), !ShowConnection && otherConnections);
    }
    QStringList numbered = captions;
    for (qsizetype i = 0; i < Windows.size(); ++i) {
        if (captions.count(captions.at(i)) > 1) {
            numbered[i] +=
                QLatin1Char(' ') + QString::number(captions.mid(0, i + 1).count(captions.at(i)));
        }
    }
    return numbered;
}

} // namespace

void TfreModuleTaskbar::BuildWindowButtons()
{
    if (!ModulePanelManager) {
        return;
    }
    const TInterfaceConfig &s = *InterfaceConfig();
    TfreBasicModulePanel *active = ModulePanelManager->ActivePanel();
    QList<TfreBasicModulePanel *> windows;
    for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
        windows << ModulePanelManager->Panels(i);
    }
    const QStringList captions = TaskbarCaptions(windows, s.ShowConnectionInTaskbar);
    for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
        TfreBasicModulePanel *window = ModulePanelManager->Panels(i);
        if (i > 0) {
            FBarObjects.append(atbModules->addSeparator());
        }
        TBrenvoModule *module = window->Module();
        const QString caption = captions.at(i);
        auto *action = new QAction(caption, this);
        action->setObjectName(QStringLiteral("acnWindow%1").arg(i + 1));
        action->setToolTip(window->GetPanelCaption());
        action->setCheckable(true);
        action->setChecked(window == active);
        action->setData(QVariant::fromValue(static_cast<QObject *>(window)));
        if (ImageManager && module && module->GetPngImageIndex() >= 0) {
            action->setIcon(ImageManager->pilMain16x16_black.Icon(module->GetPngImageIndex()));
        }
        QPointer<TfreBasicModulePanel> target = window;
        connect(action, &QAction::triggered, this, [target, action] {
            if (target && ModulePanelManager) {
                ModulePanelManager->ActivatePanel(target);
            }
            // The button shows the active window, whatever the click did to its check.
            if (action && ModulePanelManager) {
                action->setChecked(ModulePanelManager->ActivePanel() == target);
            }
        });
        altModules->AddAction(action);
        FBarObjects.append(action);

        auto *button = new TTaskbarWindowButton(atbModules);
        button->setObjectName(QStringLiteral("btnWindow%1").arg(i + 1));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setProperty(TaskbarWindowProperty,
                            QVariant::fromValue(static_cast<QObject *>(window)));
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QToolButton::customContextMenuRequested, this,
                [this, button](const QPoint &pos) { PopupForButton(button, pos); });
        StyleWindowButton(button, window);
        atbModules->addWidget(button);
        FBarObjects.append(button);
    }
}

void TfreModuleTaskbar::StyleWindowButton(QToolButton *button, TfreBasicModulePanel *window) const
{
    const TInterfaceConfig &s = *InterfaceConfig();
    auto *connected = qobject_cast<TfreBasicConnectedModulePanel *>(window);
    QColor session;
    if (s.ShowConnectionColorInTaskbar && connected && OracleManager &&
        OracleManager->ConnectionExists(connected->ConnID())) {
        session = OracleManager->SessionColor(connected->ConnID());
    }
    static_cast<TTaskbarWindowButton *>(button)->SetColors(session,
                                                           ConfigColor(s.ModuleButtonbarColor));
}

void TfreModuleTaskbar::PopupForButton(QToolButton *button, const QPoint &pos)
{
    FPopupWindow = ButtonWindow(button);
    if (!FPopupWindow) {
        return;
    }
    acnShowModule->setEnabled(!ModulePanelManager ||
                              ModulePanelManager->ActivePanel() != FPopupWindow);
    acnCloseModule->setEnabled(true);
    apmModule->popup(button->mapToGlobal(pos));
}

QMenu *TfreModuleTaskbar::BuildOpenModuleMenu(QMenu *parent, bool connected, TConnID connID)
{
    auto *menu = new QMenu(tr("Open module"), parent);
    menu->setObjectName(connected ? QStringLiteral("mniOpenConnectedModule")
                                  : QStringLiteral("mniOpenModule"));
    TModuleManager *manager = ModuleManager();
    std::map<QString, QList<TBrenvoModule *>> categories;
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *module = manager->GetModule(i);
        // A tool whose window does not exist yet is not offered anywhere.
        if (module->IsOffered() && module->ConnectedModule() == connected) {
            categories[module->GetCategory()].append(module);
        }
    }
    bool first = true;
    for (auto &[category, modules] : categories) {
        if (!first) {
            menu->addSeparator();
        }
        first = false;
        std::stable_sort(modules.begin(), modules.end(), [](TBrenvoModule *a, TBrenvoModule *b) {
            return a->Action()->text().localeAwareCompare(b->Action()->text()) < 0;
        });
        for (TBrenvoModule *module : modules) {
            QAction *source = module->Action();
            QAction *entry = menu->addAction(source->icon(), module->GetModuleName());
            entry->setObjectName(module->ClassName());
            entry->setData(int(connID > 0 ? connID : 0));
            entry->setEnabled(connID > 0 ? module->AcceptsConnection(connID) : source->isEnabled());
            connect(entry, &QAction::triggered, this, [this, module, connID] {
                TaskbarGuarded(window(), [module, connID] {
                    if (connID > 0) {
                        module->Execute(connID);
                    } else {
                        module->Action()->trigger();
                    }
                });
            });
        }
    }
    return menu;
}

QMenu *TfreModuleTaskbar::BuildConnectionMenu(QMenu *parent, TConnID connID)
{
    QString caption = OracleManager->ConnectionDescriptor(connID);
    caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
    auto *menu = new QMenu(caption, parent);
    menu->setObjectName(QStringLiteral("mniConnection%1").arg(connID));
    QAction *item = menu->menuAction();
    if (ImageManager) {
        item->setIcon(ImageManager->ilMain.Icon(4));
    }
    item->setProperty("Category", QStringLiteral("Connection"));
    item->setData(int(connID));
    menu->addMenu(BuildOpenModuleMenu(menu, true, connID));
    menu->addSeparator();
    if (auto *connections = dynamic_cast<TdtmConnections *>(dtmConnections)) {
        for (QAction *source : connections->altConnection->Actions()) {
            QAction *entry = menu->addAction(source->icon(), source->text());
            entry->setObjectName(source->objectName());
            entry->setEnabled(source->isEnabled());
            QPointer<QAction> target = source;
            // The action acts on the connection of the submenu it was chosen from.
            connect(entry, &QAction::triggered, this, [target, connID] {
                if (dtmConnections && target) {
                    dtmConnections->SetActionsConnectionId(connID);
                    target->trigger();
                }
            });
        }
    }
    return menu;
}

void TfreModuleTaskbar::BuildStartMenu()
{
    for (const QPointer<QObject> &o : std::as_const(FStartObjects)) {
        if (o) {
            o->deleteLater();
        }
    }
    FStartObjects.clear();
    apmStart->clear();
    apmStart->addAction(acnFileExit);
    apmStart->addSeparator();
    QMenu *tools = BuildOpenModuleMenu(apmStart, false, NoConnection);
    apmStart->addMenu(tools);
    FStartObjects.append(tools);
    apmStart->addSeparator();
    auto *connections = dynamic_cast<TdtmConnections *>(dtmConnections);
    if (connections) {
        connections->UpdateActions();
        for (QAction *a : connections->altConnections->Actions()) {
            apmStart->addAction(a);
        }
    }
    if (OracleManager) {
        for (TConnID connID : OracleManager->Connections()) {
            QMenu *menu = BuildConnectionMenu(apmStart, connID);
            apmStart->addMenu(menu);
            FStartObjects.append(menu);
        }
    }
}

void RegisterModuleTaskbar()
{
    TSeam<TModuleTaskbarSeam>::SetFactory([] { return std::make_unique<TfreModuleTaskbar>(); });
}
