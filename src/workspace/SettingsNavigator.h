#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;

// The "Navigator" settings page: the navigator tree and how its window list names the windows.
class TfreSettingsNavigator : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsNavigator(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Navigator"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QCheckBox *chkNavigatorVisible = nullptr;
    QCheckBox *chkUseDoubleClicks = nullptr;
    QComboBox *cbxWindowList = nullptr;
};
