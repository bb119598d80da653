#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;

// The "PL/SQL editor" settings page under Editors.
class TfreSettingsPLSQLEditor : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsPLSQLEditor(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("PL/SQL editor"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QCheckBox *chkScriptShowExecuteMessage = nullptr;
    QCheckBox *chkSourceFromDatabaseIsModified = nullptr;
    QCheckBox *chkShowElementLineNrs = nullptr;
};
