/*
 * Shows two navigator switches and a choice of window list caption, and copies them from and to
 * the Navigator part of the interface config. Edits stay in the widgets until SaveSettings runs,
 * and the caption choice is kept as a plain item index.
 */
#include "workspace/SettingsNavigator.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TfreSettingsNavigator::TfreSettingsNavigator(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsNavigator"));
    auto *layout = new QVBoxLayout(this);
    chkNavigatorVisible = new QCheckBox(tr("Show navigator tree (Ctrl+F11)"), this);
    chkNavigatorVisible->setObjectName(QStringLiteral("chkNavigatorVisible"));
    chkUseDoubleClicks = new QCheckBox(tr("Require double-click to activate items"), this);
    chkUseDoubleClicks->setObjectName(QStringLiteral("chkUseDoubleClicks"));
    layout->addWidget(chkNavigatorVisible);
    layout->addWidget(chkUseDoubleClicks);
    layout->addWidget(new QLabel(tr("Window list"), this));
    cbxWindowList = new QComboBox(this);
    cbxWindowList->setObjectName(QStringLiteral("cbxWindowList"));
    // The config stores the position in this list, 0 to 4, so reordering the items would change
    // what an already stored number means.
    cbxWindowList->addItems({tr("Module name"), tr("Module name + nr"),
                             tr("Module name + schema/user "), tr("Module caption"),
                             tr("Window menu caption")});
    layout->addWidget(cbxWindowList);
    layout->addStretch(1);
}

void TfreSettingsNavigator::LoadSettings()
{
    const TNavigatorConfig *config = InterfaceConfig()->Navigator.get();
    chkNavigatorVisible->setChecked(config->NavigatorVisible);
    chkUseDoubleClicks->setChecked(config->UseDoubleClicks);
    // A number outside 0 to 4, for example 7, clears the selection and makes currentIndex return
    // -1, which SaveSettings relies on.
    cbxWindowList->setCurrentIndex(config->WindowListCaption);
}

void TfreSettingsNavigator::SaveSettings()
{
    TNavigatorConfig *config = InterfaceConfig()->Navigator.get();
    config->NavigatorVisible = chkNavigatorVisible->isChecked();
    config->UseDoubleClicks = chkUseDoubleClicks->isChecked();
    // A stored number the list does not know selects nothing and is kept.
    if (cbxWindowList->currentIndex() >= 0) {
        config->WindowListCaption = cbxWindowList->currentIndex();
    }
}
