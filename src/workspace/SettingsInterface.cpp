/*
 * Builds a page of check boxes and two combo boxes and moves their values to and from the shared
 * interface config. LoadSettings copies the config into the widgets, and SaveSettings copies the
 * widgets back into the same config object, so edits stay in the widgets until a save. The two
 * combo boxes stand for enum values by item position. The taskbar check box also drives whether
 * three dependent options can be edited, both on each toggle and at the end of a load.
 */
#include "workspace/SettingsInterface.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace
{

// Makes a check box, names it and appends it to the given layout, so the order of the calls is the
// order on screen. The parent owns the box, and the caller only keeps the pointer.
QCheckBox *InterfacePageCheckBox(QWidget *parent, QVBoxLayout *layout, const QString &caption,
                                 const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

} // namespace

// Creates every widget before the one signal connection at the end, because the slot uses several
// of the check box pointers. Nothing is read from the config here, so the boxes hold their Qt
// defaults until LoadSettings runs.
TfreSettingsInterface::TfreSettingsInterface(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsInterface"));
    auto *layout = new QVBoxLayout(this);

    auto *quickLaunch = new QGroupBox(tr("Quicklaunch bar"), this);
    auto *quickLaunchLayout = new QVBoxLayout(quickLaunch);
    chkQuickLaunch = InterfacePageCheckBox(quickLaunch, quickLaunchLayout,
                                           tr("Show quicklaunch bar (Alt+F11)"), "chkQuickLaunch");
    quickLaunchLayout->addWidget(new QLabel(tr("Position of quicklaunch bar"), quickLaunch));
    cbxQuickLaunchAlign = new QComboBox(quickLaunch);
    cbxQuickLaunchAlign->setObjectName(QStringLiteral("cbxQuickLaunchAlign"));
    // The item position is cast to and from TQuickLaunchAlign, so the items must stay in the order
    // of that enum.
    cbxQuickLaunchAlign->addItems({tr("Left"), tr("Right")});
    quickLaunchLayout->addWidget(cbxQuickLaunchAlign);
    layout->addWidget(quickLaunch);

    auto *screen = new QGroupBox(tr("Full screen"), this);
    auto *screenLayout = new QVBoxLayout(screen);
    chkNoBorder =
        InterfacePageCheckBox(screen, screenLayout, tr("Full screen (F11)"), "chkNoBorder");
    chkFullscreenHideTree = InterfacePageCheckBox(
        screen, screenLayout, tr("Hide navigator tree if full screen"), "chkFullscreenHideTree");
    chkFullscreenHideQuickLaunch =
        InterfacePageCheckBox(screen, screenLayout, tr("Hide quicklaunch bar if full screen"),
                              "chkFullscreenHideQuickLaunch");
    chkDescribeWindowStayOnTop = InterfacePageCheckBox(
        screen, screenLayout, tr("Describe window stay on top"), "chkDescribeWindowStayOnTop");
    layout->addWidget(screen);

    auto *taskbar = new QGroupBox(tr("Taskbar"), this);
    auto *taskbarLayout = new QVBoxLayout(taskbar);
    chkTaskbar =
        InterfacePageCheckBox(taskbar, taskbarLayout, tr("Show (module) taskbar"), "chkTaskbar");
    chkTaskbarStartButton = InterfacePageCheckBox(
        taskbar, taskbarLayout, tr("Show start button in taskbar"), "chkTaskbarStartButton");
    chkShowConnectionInTaskbar = InterfacePageCheckBox(
        taskbar, taskbarLayout, tr("Show connection description in taskbar buttons"),
        "chkShowConnectionInTaskbar");
    chkShowConnectionColorInTaskbar = InterfacePageCheckBox(
        taskbar, taskbarLayout, tr("Show connection color in all taskbar buttons"),
        "chkShowConnectionColorInTaskbar");
    chkShowConnectionColorInMenu =
        InterfacePageCheckBox(taskbar, taskbarLayout, tr("Show connection color in menu items"),
                              "chkShowConnectionColorInMenu");
    layout->addWidget(taskbar);

    auto *tabs = new QGroupBox(tr("Tab style"), this);
    auto *tabsLayout = new QVBoxLayout(tabs);
    cbxTabStyle = new QComboBox(tabs);
    cbxTabStyle->setObjectName(QStringLiteral("cbxTabStyle"));
    // These items follow the order of TBrenvoTabStyle, since load and save cast between the index
    // and the enum. Inserting an item in the middle would shift the meaning of the ones after it.
    cbxTabStyle->addItems({tr("default"), tr("Button"), tr("Rounded"), tr("Pyramid")});
    tabsLayout->addWidget(cbxTabStyle);
    layout->addWidget(tabs);
    layout->addStretch(1);

    // Covers changes made by the user as well as a setChecked call that flips the box. It is
    // connected last, when the three dependent boxes already exist.
    connect(chkTaskbar, &QCheckBox::toggled, this, [this] { UpdateTaskbarOptions(); });
}

void TfreSettingsInterface::UpdateTaskbarOptions()
{
    // A greyed-out option keeps its tick and is saved as it stands.
    const bool shown = chkTaskbar->isChecked();
    // The menu colour option is left out of this list and so stays editable while the taskbar is
    // off, as it concerns menu items.
    for (QCheckBox *box :
         {chkTaskbarStartButton, chkShowConnectionInTaskbar, chkShowConnectionColorInTaskbar}) {
        box->setEnabled(shown);
    }
}

// Overwrites any unsaved edits in the widgets with the values the config holds now.
void TfreSettingsInterface::LoadSettings()
{
    const TInterfaceConfig *config = InterfaceConfig();
    chkQuickLaunch->setChecked(config->QuickLaunchVisible);
    // An index outside the list leaves the combo box without a selection, which then reads back as
    // -1.
    cbxQuickLaunchAlign->setCurrentIndex(int(config->QuickLaunchAlign));
    chkNoBorder->setChecked(config->NoBorder);
    chkFullscreenHideTree->setChecked(config->FullscreenHideTree);
    chkFullscreenHideQuickLaunch->setChecked(config->FullscreenHideQuickLaunch);
    chkDescribeWindowStayOnTop->setChecked(config->DescribeWindowStayOnTop);
    chkTaskbar->setChecked(config->TaskbarVisible);
    chkTaskbarStartButton->setChecked(config->TaskbarStartButtonVisible);
    chkShowConnectionInTaskbar->setChecked(config->ShowConnectionInTaskbar);
    chkShowConnectionColorInTaskbar->setChecked(config->ShowConnectionColorInTaskbar);
    chkShowConnectionColorInMenu->setChecked(config->ShowConnectionColorInMenu);
    cbxTabStyle->setCurrentIndex(int(config->TabStyle));
    // Needed although the toggled signal is connected: Qt emits it only when the state changes. A
    // box that was already unticked and is loaded as unticked sends no signal, and the three
    // options would stay enabled.
    UpdateTaskbarOptions();
}

// Writes into the config object in memory; no store is touched in this method.
void TfreSettingsInterface::SaveSettings()
{
    TInterfaceConfig *config = InterfaceConfig();
    config->QuickLaunchVisible = chkQuickLaunch->isChecked();
    const int align = cbxQuickLaunchAlign->currentIndex();
    // Guards the cast below: an index outside qlaLeft to qlaRight, such as -1 for no selection,
    // keeps the alignment the config already has.
    if (align >= int(qlaLeft) && align <= int(qlaRight)) {
        config->QuickLaunchAlign = TQuickLaunchAlign(align);
    }
    config->NoBorder = chkNoBorder->isChecked();
    config->FullscreenHideTree = chkFullscreenHideTree->isChecked();
    config->FullscreenHideQuickLaunch = chkFullscreenHideQuickLaunch->isChecked();
    config->DescribeWindowStayOnTop = chkDescribeWindowStayOnTop->isChecked();
    config->TaskbarVisible = chkTaskbar->isChecked();
    config->TaskbarStartButtonVisible = chkTaskbarStartButton->isChecked();
    config->ShowConnectionInTaskbar = chkShowConnectionInTaskbar->isChecked();
    config->ShowConnectionColorInTaskbar = chkShowConnectionColorInTaskbar->isChecked();
    config->ShowConnectionColorInMenu = chkShowConnectionColorInMenu->isChecked();
    const int style = cbxTabStyle->currentIndex();
    // The same guard for the tab style. If a value is added after tsePyramid, this upper bound and
    // the item list must both grow with it, or the new choice is never saved.
    if (style >= int(tseDefault) && style <= int(tsePyramid)) {
        config->TabStyle = TBrenvoTabStyle(style);
    }
}
