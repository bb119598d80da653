#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// The "Files" settings page under Editors: the length of the editors' recent-file lists,
// completion proposals, backup files and the look of the editor tabs.
class TfreSettingsStandardEditorFiles : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsStandardEditorFiles(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Files"); }
    // The history length shown is the SQL editor's.
    void LoadSettings() override;
    // The history length goes to both the SQL and the PL/SQL editor, and both recent-file lists
    // are cut to it at once.
    void SaveSettings() override;

    QSpinBox *speLRUSize = nullptr;
    QCheckBox *chkCompletionProposal = nullptr;
    QCheckBox *chkCreateBackups = nullptr;
    QComboBox *cbbTabStyle = nullptr;
    QComboBox *cbbTabClosePosition = nullptr;
};
