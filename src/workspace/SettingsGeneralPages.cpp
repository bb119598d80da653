#include "workspace/SettingsGeneralPages.h"

#include "core/BuildInfo.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "core/ModuleManager.h"
#include "core/Seams.h"
#include "core/SystemUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{

// Holds the descriptor's class name; the text is its module name.
constexpr int SettingsModuleClassRole = Qt::UserRole;

TProjectsConfig *SettingsProjectsConfig()
{
    if (ConfigManager) {
        return ConfigManager->Projects();
    }
    static std::unique_ptr<TProjectsConfig> defaults =
        TConfigItem::Make<TProjectsConfig>(nullptr, QStringLiteral("Projects"));
    return defaults.get();
}

QListWidgetItem *SettingsModuleItem(TBrenvoModule *module)
{
    auto *item = new QListWidgetItem(module->GetModuleName());
    item->setData(SettingsModuleClassRole, module->ClassName());
    return item;
}

// Puts Item into the list of the other modules at its place by name.
void SettingsInsertSorted(QListWidget *list, QListWidgetItem *item)
{
    int row = 0;
    while (row < list->count() &&
           list->item(row)->text().compare(item->text(), Qt::CaseInsensitive) <= 0) {
        ++row;
    }
    list->insertItem(row, item);
}

bool SettingsListHoldsClass(const QListWidget *list, const QString &className)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(SettingsModuleClassRole).toString() == className) {
            return true;
        }
    }
    return false;
}

// Takes the selected lines out of a list, in list order.
QList<QListWidgetItem *> SettingsTakeSelected(QListWidget *list)
{
    QList<QListWidgetItem *> taken;
    for (int i = 0; i < list->count();) {
        if (list->item(i)->isSelected()) {
            taken.append(list->takeItem(i));
        } else {
            ++i;
        }
    }
    return taken;
}

// Gives the list the lines in a new order and keeps which of them are selected.
void SettingsReorder(QListWidget *list, const QList<QListWidgetItem *> &order)
{
    QList<bool> selected;
    for (QListWidgetItem *item : order) {
        selected.append(item->isSelected());
    }
    while (list->count() > 0) {
        list->takeItem(0);
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        list->addItem(order[i]);
        order[i]->setSelected(selected[i]);
    }
}

QList<QListWidgetItem *> SettingsItems(const QListWidget *list)
{
    QList<QListWidgetItem *> items;
    for (int i = 0; i < list->count(); ++i) {
        items.append(list->item(i));
    }
    return items;
}

QToolButton *SettingsListButton(QWidget *parent, QAction *action, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TfreSettingsGeneral::TfreSettingsGeneral(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsGeneral"));
    auto *layout = new QVBoxLayout(this);

    auto *startup = new QGroupBox(tr("Create connection on startup"), this);
    startup->setObjectName(QStringLiteral("grpConnectionStartType"));
    auto *startupLayout = new QVBoxLayout(startup);
    rbnNoConnection = new QRadioButton(tr("Do not create a connection"), startup);
    rbnNoConnection->setObjectName(QStringLiteral("rbnNoConnection"));
    rbnConnectionHistory = new QRadioButton(tr("Choose from connection history"), startup);
    rbnConnectionHistory->setObjectName(QStringLiteral("rbnConnectionHistory"));
    rbnConnectionManager = new QRadioButton(tr("Show connection manager"), startup);
    rbnConnectionManager->setObjectName(QStringLiteral("rbnConnectionManager"));
    for (QRadioButton *button : {rbnNoConnection, rbnConnectionHistory, rbnConnectionManager}) {
        startupLayout->addWidget(button);
    }
    layout->addWidget(startup);

    auto *windows = new QGroupBox(tr("Create new modules"), this);
    auto *windowsLayout = new QVBoxLayout(windows);
    cbbCreateNewWindows = new QComboBox(windows);
    cbbCreateNewWindows->setObjectName(QStringLiteral("cbbCreateNewWindows"));
    cbbCreateNewWindows->addItems(
        {tr("Only one of each type"), tr("One of each type per connection"), tr("Unlimited")});
    windowsLayout->addWidget(cbbCreateNewWindows);
    layout->addWidget(windows);

    auto *defaults = new QGroupBox(tr("Modules to open when a new connection is created"), this);
    auto *defaultsLayout = new QHBoxLayout(defaults);
    lbxSelected = new QListWidget(defaults);
    lbxSelected->setObjectName(QStringLiteral("lbxSelected"));
    lbxModules = new QListWidget(defaults);
    lbxModules->setObjectName(QStringLiteral("lbxModules"));
    for (QListWidget *list : {lbxSelected, lbxModules}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    acnSelect = new QAction(style()->standardIcon(QStyle::SP_ArrowLeft), tr("Select"), this);
    acnSelect->setObjectName(QStringLiteral("acnSelect"));
    acnDeselect = new QAction(style()->standardIcon(QStyle::SP_ArrowRight), tr("Deselect"), this);
    acnDeselect->setObjectName(QStringLiteral("acnDeselect"));
    acnUp = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), tr("Up"), this);
    acnUp->setObjectName(QStringLiteral("acnUp"));
    acnDown = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), tr("Down"), this);
    acnDown->setObjectName(QStringLiteral("acnDown"));
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SettingsListButton(defaults, acnSelect, "btnSelect"));
    buttons->addWidget(SettingsListButton(defaults, acnDeselect, "btnDeselect"));
    buttons->addWidget(SettingsListButton(defaults, acnUp, "btnUp"));
    buttons->addWidget(SettingsListButton(defaults, acnDown, "btnDown"));
    buttons->addStretch(1);
    defaultsLayout->addWidget(lbxSelected, 1);
    defaultsLayout->addLayout(buttons);
    defaultsLayout->addWidget(lbxModules, 1);
    layout->addWidget(defaults, 1);

    connect(acnSelect, &QAction::triggered, this, [this] { SelectExecute(); });
    connect(acnDeselect, &QAction::triggered, this, [this] { DeselectExecute(); });
    connect(acnUp, &QAction::triggered, this, [this] { UpExecute(); });
    connect(acnDown, &QAction::triggered, this, [this] { DownExecute(); });
}

void TfreSettingsGeneral::LoadSettings()
{
    const TGeneralConfig *config = GeneralConfig();
    rbnNoConnection->setChecked(config->ConnectionStartType == cstNone);
    rbnConnectionHistory->setChecked(config->ConnectionStartType == cstLoginHistory);
    rbnConnectionManager->setChecked(config->ConnectionStartType == cstConnectionManager);
    cbbCreateNewWindows->setCurrentIndex(int(config->CreateNewWindows));

    TModuleManager *manager = ModuleManager();
    lbxSelected->clear();
    for (const QString &entry : *config->DefaultWindows) {
        const qsizetype eq = entry.indexOf(u'=');
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        if (value.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        for (int i = 0; i < manager->ModuleCount(); ++i) {
            TBrenvoModule *module = manager->GetModule(i);
            // A module named twice opens once, at its first place.
            if (module->ClassName().compare(name, Qt::CaseInsensitive) == 0 &&
                !SettingsListHoldsClass(lbxSelected, module->ClassName())) {
                lbxSelected->addItem(SettingsModuleItem(module));
            }
        }
    }
    lbxModules->clear();
    for (int i = 0; i < manager->ModuleCount(); ++i) {
        TBrenvoModule *module = manager->GetModule(i);
        if (!SettingsListHoldsClass(lbxSelected, module->ClassName())) {
            SettingsInsertSorted(lbxModules, SettingsModuleItem(module));
        }
    }
}

void TfreSettingsGeneral::SaveSettings()
{
    TGeneralConfig *config = GeneralConfig();
    const int windows = cbbCreateNewWindows->currentIndex();
    if (windows >= int(cnwOnlyOne) && windows <= int(cnwUnlimited)) {
        config->CreateNewWindows = TCreateNewWindows(windows);
    }
    if (rbnNoConnection->isChecked()) {
        config->ConnectionStartType = cstNone;
    } else if (rbnConnectionManager->isChecked()) {
        config->ConnectionStartType = cstConnectionManager;
    } else {
        config->ConnectionStartType = cstLoginHistory;
    }
    config->DefaultWindows->clear();
    for (int i = 0; i < lbxSelected->count(); ++i) {
        const QString className = lbxSelected->item(i)->data(SettingsModuleClassRole).toString();
        config->DefaultWindows->SetValue(className, QString::number(i + 1));
    }
}

void TfreSettingsGeneral::SelectExecute()
{
    for (QListWidgetItem *item : SettingsTakeSelected(lbxModules)) {
        item->setSelected(false);
        lbxSelected->addItem(item);
    }
}

void TfreSettingsGeneral::DeselectExecute()
{
    for (QListWidgetItem *item : SettingsTakeSelected(lbxSelected)) {
        item->setSelected(false);
        SettingsInsertSorted(lbxModules, item);
    }
}

void TfreSettingsGeneral::UpExecute()
{
    // A selected line changes places with the line above unless that one is selected too, so a
    // selected block at the top stays where it is and the others keep their order.
    QList<QListWidgetItem *> order = SettingsItems(lbxSelected);
    for (qsizetype i = 1; i < order.size(); ++i) {
        if (order[i]->isSelected() && !order[i - 1]->isSelected()) {
            order.swapItemsAt(i, i - 1);
        }
    }
    SettingsReorder(lbxSelected, order);
}

void TfreSettingsGeneral::DownExecute()
{
    QList<QListWidgetItem *> order = SettingsItems(lbxSelected);
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        if (order[i]->isSelected() && !order[i + 1]->isSelected()) {
            order.swapItemsAt(i, i + 1);
        }
    }
    SettingsReorder(lbxSelected, order);
}

// ---------------------------------------------------------------------------------------------

TfreSettingsUpdates::TfreSettingsUpdates(QWidget *owner)
    : TfreSettingsUpdates(owner, QStringLiteral(BRENVO_WEBSITE_URL))
{
}

TfreSettingsUpdates::TfreSettingsUpdates(QWidget *owner, const QString &WebsiteAddress)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsUpdates"));
    auto *layout = new QVBoxLayout(this);
    auto *source = new QGroupBox(tr("Automatic software updates"), this);
    auto *sourceLayout = new QVBoxLayout(source);
    cbxUpdateSource = new QComboBox(source);
    cbxUpdateSource->setObjectName(QStringLiteral("cbxUpdateSource"));
    cbxUpdateSource->addItems({tr("None"), tr("Stable"), tr("Beta")});
    sourceLayout->addWidget(cbxUpdateSource);
    chkPlayBrenvoSoundOnUpdate =
        new QCheckBox(tr("Play Brenvo sound when an update is available"), source);
    chkPlayBrenvoSoundOnUpdate->setObjectName(QStringLiteral("chkPlayBrenvoSoundOnUpdate"));
    sourceLayout->addWidget(chkPlayBrenvoSoundOnUpdate);
    chkDoNotTrack = new QCheckBox(
        tr("Do not collect update statistics (applies to stable versions only)"), source);
    chkDoNotTrack->setObjectName(QStringLiteral("chkDoNotTrack"));
    sourceLayout->addWidget(chkDoNotTrack);
    layout->addWidget(source);

    // No store serves this program on Linux: the page offers only the download site.
    lblDownloadNote = new QLabel(tr("Download manual updates here:"), this);
    lblDownloadNote->setObjectName(QStringLiteral("lblDownloadNote"));
    lblDownloadLink = new QLabel(WebsiteAddress, this);
    lblDownloadLink->setObjectName(QStringLiteral("lblDownloadLink"));
    lblDownloadLink->setToolTip(WebsiteAddress);
    lblDownloadLink->setCursor(Qt::PointingHandCursor);
    QPalette palette = lblDownloadLink->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    lblDownloadLink->setPalette(palette);
    lblDownloadLink->installEventFilter(this);
    layout->addWidget(lblDownloadNote);
    layout->addWidget(lblDownloadLink);
    layout->addStretch(1);
    // A link with nowhere to go is not shown at all.
    lblDownloadNote->setVisible(!WebsiteAddress.isEmpty());
    lblDownloadLink->setVisible(!WebsiteAddress.isEmpty());
}

bool TfreSettingsUpdates::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblDownloadLink) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont font = lblDownloadLink->font();
            font.setUnderline(event->type() == QEvent::Enter);
            lblDownloadLink->setFont(font);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                !lblDownloadLink->toolTip().isEmpty()) {
                const QString address = lblDownloadLink->text();
                if (ShellExecuteFile(address, QStringLiteral("open")) != seSuccess) {
                    DialogManager()->ShowError(
                        window(),
                        tr("Cannot open \"%1\": the desktop has no program for it.").arg(address));
                }
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TfreBasicSettingsPage::eventFilter(watched, event);
}

void TfreSettingsUpdates::LoadSettings()
{
    const TGeneralConfig *config = GeneralConfig();
    cbxUpdateSource->setCurrentIndex(int(config->UpdateSource));
    chkPlayBrenvoSoundOnUpdate->setChecked(config->PlayBrenvoSoundOnUpdate);
    chkDoNotTrack->setChecked(config->DoNotTrack);
}

void TfreSettingsUpdates::SaveSettings()
{
    TGeneralConfig *config = GeneralConfig();
    const int source = cbxUpdateSource->currentIndex();
    if (source >= int(dusNone) && source <= int(dusBeta)) {
        config->UpdateSource = TBrenvoUpdateSource(source);
    }
    config->PlayBrenvoSoundOnUpdate = chkPlayBrenvoSoundOnUpdate->isChecked();
    config->DoNotTrack = chkDoNotTrack->isChecked();
}

// ---------------------------------------------------------------------------------------------

TfreSettingsProjects::TfreSettingsProjects(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsProjects"));
    auto *layout = new QVBoxLayout(this);
    chkRememberLastProject = new QCheckBox(tr("Remember last open project"), this);
    chkRememberLastProject->setObjectName(QStringLiteral("chkRememberLastProject"));
    chkAutoSave = new QCheckBox(tr("Auto save project file"), this);
    chkAutoSave->setObjectName(QStringLiteral("chkAutoSave"));
    layout->addWidget(chkRememberLastProject);
    layout->addWidget(chkAutoSave);
    layout->addStretch(1);
}

void TfreSettingsProjects::LoadSettings()
{
    const TProjectsConfig *config = SettingsProjectsConfig();
    chkRememberLastProject->setChecked(config->RememberLastProject);
    chkAutoSave->setChecked(config->AutoSave);
}

void TfreSettingsProjects::SaveSettings()
{
    TProjectsConfig *config = SettingsProjectsConfig();
    config->RememberLastProject = chkRememberLastProject->isChecked();
    config->AutoSave = chkAutoSave->isChecked();
}
