#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class TSchemaBrowserConfig;

// The schema browser's configuration item; before the configuration store exists (and in tests
// that make none) an item holding the defaults.
TSchemaBrowserConfig *SettingsSchemaBrowserConfig();

// The "Schema browser" settings page: how the browser navigates and what it shows.
class TfreSettingsSchemaBrowser : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsSchemaBrowser(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Schema browser"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QComboBox *cbbNavigatorType = nullptr;
    // Sorted; a stored type that is not listed selects nothing and is saved as an empty text.
    QComboBox *cbbDefaultObjectType = nullptr;
    QCheckBox *chkShowQuickNavigator = nullptr;
    QCheckBox *chkRightTabSetMultiLine = nullptr;
    QCheckBox *chkShowObjectChanges = nullptr;
    QCheckBox *chkOnlyOwners = nullptr;
    QCheckBox *chkOpenSourceOnDoubleClick = nullptr;
    QCheckBox *chkUnderlinePKColumns = nullptr;
    QCheckBox *chkOpenPackageAndBodySeperated = nullptr;
    QCheckBox *chkShowJobNumbers = nullptr;
    QCheckBox *chkIncludeObjectTables = nullptr;
};
