#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;

// The schema browser's "Source" settings page: options of the generated DDL.
class TfreSettingsSource : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsSource(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Source"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QCheckBox *chkStorageOnIndexes = nullptr;
    QCheckBox *chkStorageOnTables = nullptr;
    QCheckBox *chkColumnsInView = nullptr;
    QCheckBox *chkForceCreateViews = nullptr;
    QCheckBox *chkPreserveJobNos = nullptr;
    QCheckBox *chkUseDbmsMetaData = nullptr;
};
