#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;

// The "Interface" settings page: the main window's bars, full screen, the module taskbar and the
// tab style.
class TfreSettingsInterface : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsInterface(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Interface"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QCheckBox *chkQuickLaunch = nullptr;
    QComboBox *cbxQuickLaunchAlign = nullptr;
    QCheckBox *chkNoBorder = nullptr;
    QCheckBox *chkFullscreenHideTree = nullptr;
    QCheckBox *chkFullscreenHideQuickLaunch = nullptr;
    QCheckBox *chkDescribeWindowStayOnTop = nullptr;
    QCheckBox *chkTaskbar = nullptr;
    // The three taskbar options; they can be changed only while the taskbar is shown.
    QCheckBox *chkTaskbarStartButton = nullptr;
    QCheckBox *chkShowConnectionInTaskbar = nullptr;
    QCheckBox *chkShowConnectionColorInTaskbar = nullptr;
    QCheckBox *chkShowConnectionColorInMenu = nullptr;
    QComboBox *cbxTabStyle = nullptr;

private:
    void UpdateTaskbarOptions();
};
