#include "core/MainMenu.h"

#include "core/AboutBox.h"

#include "core/BasicForms.h"
#include "core/CodeTemplates.h"
#include "core/SelectTemplateDialog.h"
#include "core/DialogManager.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/MainForm.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "core/SoftwareManager.h"
#include "core/SystemUtils.h"
#include "core/TabStyling.h"
#include "core/SearchManager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionMenuItem>
#include <QToolButton>

namespace
{

// An entry of the main menu standing for an item of a module window's popup: it shows what the
// item shows and runs it, while the item itself stays where its window put it.
class TMainMenuProxyEntry : public QAction
{
public:
    TMainMenuProxyEntry(QAction *source, QObject *parent) : QAction(parent), FSource(source)
    {
        Sync();
        connect(source, &QAction::changed, this, [this] { Sync(); });
        connect(this, &QAction::triggered, this, [this] {
            if (FSource) {
                FSource->trigger();
            }
        });
    }

private:
    void Sync()
    {
        if (!FSource) {
            return;
        }
        setText(FSource->text());
        setIcon(FSource->icon());
        setToolTip(FSource->toolTip());
        setStatusTip(FSource->statusTip());
        setEnabled(FSource->isEnabled());
        setVisible(FSource->isVisible());
        setCheckable(FSource->isCheckable());
        setChecked(FSource->isChecked());
        // Shown beside the caption; the window's own action keeps answering the key.
        setShortcut(FSource->shortcut());
        setShortcutContext(Qt::WidgetShortcut);
    }

    QPointer<QAction> FSource;
};

QAction *MainMenuActionAt(QWidget *container, int position)
{
    const QList<QAction *> actions = container->actions();
    return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

[[maybe_unused]] const bool MainMenuRegistered = [] {
    RegisterMainMenu();
    return true;
}();

} // namespace

void RegisterMainMenu()
{
    TSeam<TMainMenuSeam>::SetFactory([] { return std::make_unique<TBrenvoMainMenu>(); });
}

// ---------------------------------------------------------------------------------------------
// Connection colours in menus

QColor TBrenvoStyleMenuItem::ActionSessionColor(const QAction *action)
{
    if (!action) {
        return {};
    }
    const QString category = action->property("Category").toString();
    if (category == QLatin1String("Window")) {
        auto *panel = qobject_cast<TfreBasicConnectedModulePanel *>(action->data().value<QObject *>());
        if (panel && OracleManager && OracleManager->ConnectionExists(panel->ConnID())) {
            return OracleManager->SessionColor(panel->ConnID());
        }
        return {};
    }
    if (category == QLatin1String("Connection")) {
        bool ok = false;
        const TConnID connID = action->data().toInt(&ok);
        if (ok && OracleManager && OracleManager->ConnectionExists(connID)) {
            return OracleManager->SessionColor(connID);
        }
        return {};
    }
    return action->property("ConnectionColor").value<QColor>();
}

std::pair<QColor, QColor> TBrenvoStyleMenuItem::GradientColors(const QColor &session,
                                                               const QColor &menu)
{
    if (!session.isValid()) {
        return {menu, menu};
    }
    const QColor shade =
        ColorLuminance(session) < 161 ? LightenColor(session, 30) : DarkenColor(session, 30);
    return {session, shade};
}

void TBrenvoStyleMenuItem::DrawGradientItem(QPainter *painter, const QStyleOptionMenuItem &item,
                                            const QColor &session, const QWidget *widget)
{
    const QRect r = item.rect;
    const QColor menu = item.palette.color(QPalette::Window);
    const auto [base, shade] = GradientColors(session, menu);
    const int steps = 64;
    painter->save();
    if (item.state & QStyle::State_Selected) {
        painter->setPen(QColor(0x4B, 0x4B, 0x6F));
        painter->setBrush(QColor(0xFF, 0xEE, 0xC2));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        if (base != menu) {
            GradientFillRect(*painter, base, shade, steps,
                             QRect(r.left() + 21, r.top() + 3, r.width() - 22, r.height() - 6),
                             true);
        }
    } else {
        GradientFillRect(*painter, menu, QColor(0xB6, 0xBD, 0xD2), steps,
                         QRect(r.left(), r.top(), 20, r.height()), true);
        GradientFillRect(*painter, base, shade, steps,
                         QRect(r.left() + 21, r.top(), r.width() - 21, r.height()), true);
    }
    if (ImageManager) {
        const QImage picture = ImageManager->ilMain.Image(4).toImage();
        if (!picture.isNull()) {
            DrawTransparentBitmap(*painter, picture, r.left() + 2, r.top() + 4, Qt::white);
        }
    }
    QFont bold = item.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(item.palette.color(QPalette::Text));
    const QRect text(r.left() + 30, r.top() + 6, r.width() - 30 - 16, r.height() - 6);
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, item.text);
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu && widget) {
        QStyleOption arrow = item;
        arrow.rect = QRect(r.right() - 14, r.top() + (r.height() - 10) / 2, 10, 10);
        widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

const QAction *TBrenvoStyleMenuItem::GradientEntry(const QStyleOption *option,
                                                   const QWidget *widget) const
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (FLook != cilGradient || !menu || !option) {
        return nullptr;
    }
    const QAction *action = menu->actionAt(option->rect.center());
    if (!action || action->isSeparator() ||
        action->property("Category").toString() != QLatin1String("Connection")) {
        return nullptr;
    }
    return action;
}

QSize TBrenvoStyleMenuItem::sizeFromContents(ContentsType type, const QStyleOption *option,
                                             const QSize &size, const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (type != CT_MenuItem || !item || !menu || FLook != cilGradient ||
        item->menuItemType == QStyleOptionMenuItem::Separator) {
        return result;
    }
    // The entry is not placed yet: find it by its caption.
    for (const QAction *action : menu->actions()) {
        if (action->text() == item->text &&
            action->property("Category").toString() == QLatin1String("Connection")) {
            QFont bold = item->font;
            bold.setBold(true);
            const int text = QFontMetrics(bold).horizontalAdvance(QString(item->text).remove(u'&'));
            result.setWidth(std::max(result.width(), 30 + text + 24));
            result.setHeight(std::max(result.height(), 24));
            break;
        }
    }
    return result;
}

void TBrenvoStyleMenuItem::drawControl(ControlElement element, const QStyleOption *option,
                                       QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (element == CE_MenuItem && item) {
        if (const QAction *entry = GradientEntry(option, widget)) {
            DrawGradientItem(painter, *item, ActionSessionColor(entry), widget);
            return;
        }
    }
    if (element == CE_MenuItem && item && menu && FLook == cilFlat &&
        item->menuItemType != QStyleOptionMenuItem::Separator &&
        InterfaceConfig()->ShowConnectionColorInMenu) {
        const QColor color = ActionSessionColor(menu->actionAt(item->rect.center()));
        if (color.isValid()) {
            QStyleOptionMenuItem colored(*item);
            const QColor text = ColorLuminance(color) <= 140 ? QColor(Qt::white) : QColor(Qt::black);
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
                colored.palette.setColor(role, color);
            }
            for (QPalette::ColorRole role :
                 {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
                colored.palette.setColor(role, text);
            }
            painter->fillRect(item->rect, color);
            QProxyStyle::drawControl(element, &colored, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// ---------------------------------------------------------------------------------------------
// Merging

TBrenvoMainMenu::TBrenvoMainMenu() = default;

TBrenvoMainMenu::~TBrenvoMainMenu()
{
    if (FFileEditorPanel) {
        if (auto *editor = dynamic_cast<TStandardFileEditorMenus *>(FFileEditorPanel.data())) {
            editor->BuildReopenMenu(nullptr);
        }
    }
}

QAction *TBrenvoMainMenu::FindActionClient(const QList<QAction *> &Items, const QString &Caption,
                                           bool Recursive)
{
    for (QAction *item : Items) {
        if (item->text().compare(Caption, Qt::CaseInsensitive) == 0) {
            return item;
        }
        if (Recursive && item->menu()) {
            if (QAction *found = FindActionClient(item->menu()->actions(), Caption, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

QAction *TBrenvoMainMenu::NewEntry(QMenu *Target, QAction *Source)
{
    if (Source->isSeparator()) {
        auto *separator = new QAction(Target);
        separator->setSeparator(true);
        return separator;
    }
    if (Source->menu()) {
        auto *sub = new QMenu(Source->text(), Target);
        MergeMenuItems(sub, Source->menu(), 0);
        return sub->menuAction();
    }
    return new TMainMenuProxyEntry(Source, Target);
}

QAction *TBrenvoMainMenu::InsertTagged(QWidget *Container, int Position, QAction *Entry)
{
    SetComponentTag(Entry, 1);
    Container->insertAction(MainMenuActionAt(Container, Position), Entry);
    FMerged.append({QPointer<QWidget>(Container), QPointer<QAction>(Entry)});
    return Entry;
}

void TBrenvoMainMenu::MergeMenuItems(QMenu *Target, QMenu *Source, int Offset)
{
    if (!Target || !Source) {
        return;
    }
    const QList<QAction *> items = Source->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction *item = items.at(i);
        if (item->isSeparator() && i == items.size() - 1) {
            QAction *there = MainMenuActionAt(Target, Offset + i);
            if (there && there->isSeparator()) {
                continue;
            }
        }
        InsertTagged(Target, Offset + i, NewEntry(Target, item));
    }
}

void TBrenvoMainMenu::RegisterModuleMenu(const QString &ACaption, QMenu *AMenu, int APosition,
                                         int AOffset)
{
    if (!FForm) {
        return;
    }
    QMenuBar *bar = FForm->ammMain;
    QMenu *entry = nullptr;
    if (APosition == -1) {
        if (QAction *found = FindActionClient(bar->actions(), ACaption, false)) {
            entry = found->menu();
        }
    }
    if (!entry) {
        // A new top-level entry goes before "&Window" and "&Help" unless a place is given.
        const int count = int(bar->actions().size());
        const int position = APosition == -1 ? std::max(0, count - 2) : APosition;
        entry = new QMenu(ACaption, bar);
        InsertTagged(bar, position, entry->menuAction());
    }
    MergeMenuItems(entry, AMenu, AOffset);
}

void TBrenvoMainMenu::ModulePanelActivated(TfreBasicModulePanel *APanel)
{
    if (!FForm || !APanel) {
        return;
    }
    // A window activated again without being deactivated keeps one set of entries.
    RemoveMergedEntries();
    if (auto *editor = dynamic_cast<TStandardFileEditorMenus *>(APanel); editor && FFileMenu) {
        const TStandardFileEditorMenus::TFileActions actions = editor->FileActions();
        int position = 1;
        const auto add = [&](QAction *action) {
            if (action) {
                InsertTagged(FFileMenu, position++, NewEntry(FFileMenu, action));
            }
        };
        add(actions.acOpenFile);
        FReopenMenu = new QMenu(tr("&Reopen"), FFileMenu);
        FReopenMenu->setObjectName(QStringLiteral("mimReopen"));
        InsertTagged(FFileMenu, position++, FReopenMenu->menuAction());
        add(actions.acSaveFile);
        add(actions.acSaveFileAs);
        add(actions.acSaveAllFiles);
        add(actions.acCloseFile);
        auto *separator = new QAction(FFileMenu);
        separator->setSeparator(true);
        InsertTagged(FFileMenu, position, separator);
        FFileEditorPanel = APanel;
        editor->BuildReopenMenu(FReopenMenu);
    }
    if (FEditMenu && APanel->pmuEdit) {
        const QList<QAction *> items = APanel->pmuEdit->actions();
        MergeMenuItems(FEditMenu, APanel->pmuEdit, 0);
        if (!items.isEmpty() && !items.last()->isSeparator()) {
            auto *separator = new QAction(FEditMenu);
            separator->setSeparator(true);
            InsertTagged(FEditMenu, int(items.size()), separator);
        }
    }
    APanel->RegisterMenus([this](const QString &caption, QMenu *menu, int position, int offset) {
        RegisterModuleMenu(caption, menu, position, offset);
    });
}

void TBrenvoMainMenu::ModulePanelDeActivated(TfreBasicModulePanel *APanel)
{
    if (APanel && APanel == FFileEditorPanel) {
        if (auto *editor = dynamic_cast<TStandardFileEditorMenus *>(APanel)) {
            editor->BuildReopenMenu(nullptr);
        }
        FFileEditorPanel = nullptr;
    }
    RemoveMergedEntries();
}

void TBrenvoMainMenu::RemoveMergedEntries()
{
    // Entries go from their menus at once and are freed later: the one being chosen may be what
    // closes the window.
    for (qsizetype i = FMerged.size() - 1; i >= 0; --i) {
        const auto &[container, entry] = FMerged.at(i);
        if (!entry) {
            continue;
        }
        if (container) {
            container->removeAction(entry);
        }
        if (QMenu *menu = entry->menu(); menu && menu->menuAction() == entry) {
            menu->deleteLater();
        } else {
            entry->deleteLater();
        }
    }
    FMerged.clear();
    if (FReopenMenu) {
        FReopenMenu = nullptr;
    }
}

int TBrenvoMainMenu::MergedEntryCount() const
{
    int count = 0;
    for (const auto &[container, entry] : FMerged) {
        if (container && entry && container->actions().contains(entry.data())) {
            ++count;
        }
    }
    return count;
}

void TBrenvoMainMenu::CloseFindDialog()
{
    GetSearchManager()->FreeSearchDialog();
}

// ---------------------------------------------------------------------------------------------
// The main window's menus and switches

void TBrenvoMainMenu::AttachMainWindow(TfrmMain *form)
{
    FForm = form;
    if (!form) {
        return;
    }
    QMenuBar *bar = form->ammMain;
    const auto top = [bar](const QString &caption) -> QMenu * {
        QAction *found = FindActionClient(bar->actions(), caption, false);
        return found ? found->menu() : nullptr;
    };
    FFileMenu = top(tr("&File"));
    FEditMenu = top(tr("&Edit"));
    FWindowMenu = top(tr("&Window"));
    FConnectionMenu = top(tr("&Connection"));
    if (QAction *templates = FindActionClient(bar->actions(), tr("&Template ..."), true)) {
        FTemplateMenu = templates->menu();
    }

    for (QMenu *menu : {FWindowMenu.data(), FConnectionMenu.data()}) {
        if (menu) {
            // Each menu owns its style, so the style goes only after the menu.
            auto *style = new TBrenvoStyleMenuItem();
            style->setParent(menu);
            menu->setStyle(style);
        }
    }

    BuildConnectionMenu();
    BuildTemplateMenu();

    // Before a main-menu entry opens the connection actions get the current connection.
    for (QAction *entry : bar->actions()) {
        if (QMenu *menu = entry->menu()) {
            connect(menu, &QMenu::aboutToShow, this, [this] {
                if (dtmConnections && ModulePanelManager) {
                    dtmConnections->SetActionsConnectionId(
                        ModulePanelManager->GetCurrentConnection());
                }
                UpdateActions();
            });
        }
    }

    form->acFullScreen->setCheckable(true);
    form->acToggleQuickLaunch->setCheckable(true);
    form->acToggleTaskbar->setCheckable(true);
    connect(form->acFullScreen, &QAction::triggered, this, [this] { FullScreenExecute(); });
    connect(form->acToggleQuickLaunch, &QAction::triggered, this,
            [this](bool on) { ToggleQuickLaunch(on); });
    connect(form->acToggleTaskbar, &QAction::triggered, this,
            [this](bool on) { ToggleTaskbar(on); });
    connect(form->acMaxModule, &QAction::triggered, this, [this] { MaxModuleExecute(); });
    connect(form->acCheckForUpdates, &QAction::triggered, this, [this] {
        if (!dtmSoftwareManager) {
            return;
        }
        QPointer<TfrmMain> owner = FForm;
        dtmSoftwareManager->CheckForUpdatesWithReply([owner](const TUpdateCheckReply &reply) {
            switch (reply.Outcome) {
            case ucoNoUpdate:
                DialogManager()->ShowMessage(owner,
                                             tr("There are no updates currently available."));
                break;
            case ucoNotReached:
                DialogManager()->ShowMessage(owner, tr("Could not check for updates: ") +
                                                        reply.Address + QStringLiteral(": ") +
                                                        reply.Reason);
                break;
            case ucoBusy:
                DialogManager()->ShowMessage(owner, tr("A check for updates is already running."));
                break;
            case ucoUpdateOffered:
            case ucoNotConfigured:
                break;
            }
        });
    });
    connect(form->acHelpAbout, &QAction::triggered, this,
            [this] { TSeam<TAboutBoxSeam>::Create()->ShowAboutBox(FForm); });
    connect(form->acHelpOracle, &QAction::triggered, this, [this] {
        if (OracleHelpManager) {
            OracleHelpManager->ShowOracleHelp(FForm);
        }
    });
    connect(form->acReleaseNotes, &QAction::triggered, this, [this] {
        const QString notes = ReleaseNotesFileName();
        if (QFileInfo::exists(notes)) {
            TfrmReleaseNotes window(notes, FForm);
            TDialogManager::ExecModal(&window);
        }
    });
    form->acReleaseNotes->setEnabled(QFileInfo::exists(ReleaseNotesFileName()));
    connect(form->imgProjectManager, &QToolButton::clicked, form->acEditProjectProperties,
            &QAction::trigger);
    connect(form->acToggleNavigator, &QAction::toggled, this, [this](bool on) { ShowNavigator(on); });

    for (QWidget *w : {form->pnlHeader, static_cast<QWidget *>(form->imgConnections),
                       form->pnlProject, static_cast<QWidget *>(form->lblProject),
                       static_cast<QWidget *>(form->lblProjectName), form->pnlModuleCaption,
                       static_cast<QWidget *>(form->lblCaption),
                       static_cast<QWidget *>(form->nvrMain)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    if (ModulePanelManager) {
        connect(ModulePanelManager, &TModulePanelManager::OnSelectionChange, this,
                [this] { UpdateCaptionBar(); });
        connect(ModulePanelManager, &TModulePanelManager::OnPanelListChange, this,
                [this] { UpdateCaptionBar(); });
    }
}

void TBrenvoMainMenu::BuildConnectionMenu()
{
    struct TEntry {
        TConnectionAction Action;
        const char *Name;
        QString Caption;
    };
    const QList<TEntry> entries{
        {caConnectionManager, "acConnectionManager", tr("&Connection Manager")},
        {caReplaceConnection, "acReplaceConnection", tr("R&eplace connection")},
        {caChangeModuleConnection, "acChangeModuleConnection", tr("C&hange module connection")},
        {caEndThisConnection, "acEndThisConnection", tr("En&d this connection")},
        {caEndConnection, "acEndConnection", tr("End c&onnection")},
        {caEndAllConnections, "acEndAllConnections", tr("End &all connections")},
        {caReconnectAll, "acReconnectAll", tr("&Reconnect all ...")},
        {caTestConnections, "acTestConnections", tr("&Test connections ...")},
    };
    FConnectionActions.clear();
    FConnectionActions.append(FForm->acFileNewConn);
    FForm->acFileNewConn->setProperty("ConnectionAction", int(caNewConnection));
    for (const TEntry &e : entries) {
        auto *action = new QAction(e.Caption, FForm);
        action->setObjectName(QString::fromLatin1(e.Name));
        action->setProperty("ConnectionAction", int(e.Action));
        const TConnectionAction which = e.Action;
        connect(action, &QAction::triggered, this, [which] {
            if (dtmConnections) {
                dtmConnections->ExecuteAction(which);
            }
        });
        FConnectionActions.append(action);
        if (which == caChangeModuleConnection) {
            FChangeModuleConnection = action;
        }
    }
    if (FConnectionMenu) {
        // The menu's fixed entries stand above the open connections the Oracle manager lists.
        QAction *first = MainMenuActionAt(FConnectionMenu, 0);
        const auto add = [&](QAction *a) { FConnectionMenu->insertAction(first, a); };
        const auto separator = [&] {
            auto *s = new QAction(FConnectionMenu);
            s->setSeparator(true);
            add(s);
        };
        for (int i = 0; i < FConnectionActions.size(); ++i) {
            if (i == 4 || i == 7) {
                separator();
            }
            add(FConnectionActions.at(i));
        }
        separator();
    }
    if (FWindowMenu && FChangeModuleConnection) {
        // After the window entries: "-", "Change module connection", "-", next, prior, close.
        QAction *firstFixed = nullptr;
        for (QAction *a : FWindowMenu->actions()) {
            if (ComponentTag(a) == 0) {
                firstFixed = a;
                break;
            }
        }
        auto *separator = new QAction(FWindowMenu);
        separator->setSeparator(true);
        FWindowMenu->insertAction(firstFixed, separator);
        FWindowMenu->insertAction(firstFixed, FChangeModuleConnection);
    }
}

void TBrenvoMainMenu::BuildTemplateMenu()
{
    // "&Other ...": the "Select template" dialog over every registered template.
    if (FForm) {
        TfrmMain *form = FForm.data();
        connect(form->acFileNew, &QAction::triggered, form,
                [form] { ShowSelectTemplateDialog(form); });
    }
    if (!FTemplateMenu) {
        return;
    }
    TTemplateManager *templates = TemplateManager();
    for (int i = 0; i < templates->TemplateCount(); ++i) {
        const TBrenvoCodeTemplateClass &templateClass = templates->GetTemplate(i);
        if (!templateClass.NeedConnection) {
            continue;
        }
        auto *action = new QAction(templateClass.Description, FForm);
        action->setData(i);
        FForm->altTemplates->AddAction(action);
        connect(action, &QAction::triggered, this, [i] {
            const TBrenvoCodeTemplateClass &chosen = TemplateManager()->GetTemplate(i);
            if (!chosen.Create) {
                return;
            }
            std::unique_ptr<TBrenvoCodeTemplate> instance = chosen.Create();
            instance->Execute(ModulePanelManager ? ModulePanelManager->GetCurrentConnection()
                                                 : NoConnection);
        });
        FTemplateMenu->addAction(action);
    }
}

void TBrenvoMainMenu::UpdateActions()
{
    if (!FForm) {
        return;
    }
    const TConnID current =
        ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : NoConnection;
    if (FTemplateMenu) {
        FTemplateMenu->menuAction()->setEnabled(current > 0);
    }
    FForm->acTemplate->setEnabled(current > 0);
    FForm->acReleaseNotes->setEnabled(QFileInfo::exists(ReleaseNotesFileName()));
    // The update check is built; it is off only while the build names no source to ask.
    const bool updateSource = UpdateSourceConfigured();
    const QString updateHint =
        updateSource ? QString() : tr("No update source is configured for this build");
    FForm->acCheckForUpdates->setEnabled(updateSource);
    FForm->acCheckForUpdates->setToolTip(updateHint);
    FForm->acCheckForUpdates->setStatusTip(updateHint);
    for (QAction *a : FForm->altTemplates->Actions()) {
        a->setEnabled(current > 0);
    }
    for (QAction *a : FConnectionActions) {
        const auto which = TConnectionAction(a->property("ConnectionAction").toInt());
        a->setEnabled(!dtmConnections || dtmConnections->ActionEnabled(which));
    }
}

void TBrenvoMainMenu::NotifySettingsChanged()
{
    if (!FForm) {
        return;
    }
    const TInterfaceConfig &s = *InterfaceConfig();
    FForm->ammMain->setVisible(s.MainMenuVisible);
    FForm->mtbMain->setVisible(false);
    ApplyBorderMode();
    FForm->pnlHeader->setVisible(s.QuickLaunchVisible);
    FForm->mtbMain->setVisible(s.TaskbarVisible);
    FForm->acFullScreen->setChecked(s.NoBorder);
    FForm->acToggleQuickLaunch->setChecked(s.QuickLaunchVisible);
    FForm->acToggleTaskbar->setChecked(s.TaskbarVisible);
    UpdateCaptionBar();
    UpdateActions();
}

void TBrenvoMainMenu::ApplyBorderMode()
{
    if (!FForm) {
        return;
    }
    const bool frameless = FForm->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (InterfaceConfig()->NoBorder) {
        if (!frameless) {
            FMainFormRect = FForm->geometry();
            const bool visible = FForm->isVisible();
            FForm->setWindowFlag(Qt::FramelessWindowHint, true);
            if (visible) {
                FForm->show();
            }
        }
        if (QScreen *screen = FForm->screen()) {
            FForm->setGeometry(screen->availableGeometry());
        }
    } else if (frameless) {
        const bool visible = FForm->isVisible();
        FForm->setWindowFlag(Qt::FramelessWindowHint, false);
        if (FMainFormRect.isValid()) {
            FForm->setGeometry(FMainFormRect);
        }
        if (visible) {
            FForm->show();
        }
    }
}

void TBrenvoMainMenu::FullScreenExecute()
{
    TInterfaceConfig &s = *InterfaceConfig();
    const bool wasVisible = FForm->isVisible();
    FForm->hide();
    s.NoBorder = !s.NoBorder;
    s.MainMenuVisible = !s.NoBorder;
    if (s.FullscreenHideTree) {
        ShowNavigator(s.Navigator->NavigatorVisible && !s.NoBorder);
    }
    if (s.FullscreenHideQuickLaunch) {
        FForm->pnlHeader->setVisible(s.QuickLaunchVisible && !s.NoBorder);
    }
    FForm->ammMain->setVisible(s.MainMenuVisible);
    if (s.NoBorder && !FForm->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        FMainFormRect = FForm->geometry();
    }
    ApplyBorderMode();
    if (wasVisible) {
        FForm->show();
    }
    FForm->mtbMain->setVisible(s.TaskbarVisible);
    FForm->acFullScreen->setChecked(s.NoBorder);
}

void TBrenvoMainMenu::ShowNavigator(bool Show)
{
    if (!FForm) {
        return;
    }
    Show = Show && FForm->NavigatorAvailable();
    FForm->nvrMain->setVisible(Show);
    for (int i = 0; i < FForm->strVert->count() - 1; ++i) {
        if (QSplitterHandle *handle = FForm->strVert->handle(i + 1)) {
            handle->setVisible(Show);
        }
    }
}

void TBrenvoMainMenu::ToggleQuickLaunch(bool Show)
{
    FForm->pnlHeader->setVisible(Show);
    InterfaceConfig()->QuickLaunchVisible = Show;
}

void TBrenvoMainMenu::ToggleTaskbar(bool Show)
{
    InterfaceConfig()->TaskbarVisible = Show;
    FForm->mtbMain->setVisible(Show);
}

void TBrenvoMainMenu::MaxModuleExecute()
{
    QAction *action = FForm->acMaxModule;
    if (ComponentTag(action) == 0) {
        FMaxModuleSizes = FForm->strVert->sizes();
        QList<int> sizes = FMaxModuleSizes;
        if (!sizes.isEmpty()) {
            int total = 0;
            for (int size : sizes) {
                total += size;
            }
            sizes.fill(0);
            sizes.last() = total;
        }
        FForm->nvrMain->hide();
        FForm->strVert->setSizes(sizes);
        FForm->pnlHeader->hide();
        SetComponentTag(action, 1);
    } else {
        FForm->nvrMain->setVisible(InterfaceConfig()->Navigator->NavigatorVisible &&
                                   FForm->NavigatorAvailable());
        FForm->strVert->setSizes(FMaxModuleSizes);
        FForm->pnlHeader->show();
        SetComponentTag(action, 0);
    }
}

void TBrenvoMainMenu::UpdateCaptionBar()
{
    if (!FForm) {
        return;
    }
    QColor background = ConfigColor(InterfaceConfig()->MainCaptionColor);
    QColor text = Qt::white;
    TfreBasicModulePanel *active = ModulePanelManager ? ModulePanelManager->ActivePanel() : nullptr;
    if (qobject_cast<TfreBasicConnectedModulePanel *>(active) && OracleManager) {
        const TConnID connID = ModulePanelManager->GetCurrentConnection();
        const QColor session =
            OracleManager->ConnectionExists(connID) ? OracleManager->SessionColor(connID) : QColor();
        if (session.isValid()) {
            background = session;
            if (ColorLuminance(session) > 140) {
                text = QColor(0x33, 0x33, 0x33);
            }
        }
    }
    QPalette palette = FForm->pnlModuleCaption->palette();
    palette.setColor(QPalette::Window, background);
    FForm->pnlModuleCaption->setPalette(palette);
    QPalette label = FForm->lblCaption->palette();
    label.setColor(QPalette::WindowText, text);
    FForm->lblCaption->setPalette(label);
    FForm->pnlModuleCaption->update();
}

bool TBrenvoMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (FForm) {
        if (event->type() == QEvent::MouseButtonDblClick &&
            (watched == FForm->pnlModuleCaption || watched == FForm->lblCaption)) {
            FForm->acMaxModule->trigger();
            return true;
        }
        if (event->type() == QEvent::MouseMove && InterfaceConfig()->NoBorder) {
            FullScreenMouseMove(watched);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TBrenvoMainMenu::FullScreenMouseMove(QObject *watched)
{
    // Over the navigator the menu follows the pointer only while the header is hidden.
    if (watched == FForm->nvrMain && FForm->pnlHeader->isVisible()) {
        return;
    }
    const int menuHeight = std::max(FForm->ammMain->sizeHint().height(), 1);
    const int y = FForm->mapFromGlobal(QCursor::pos()).y();
    FForm->ammMain->setVisible(y < menuHeight / 2);
}
