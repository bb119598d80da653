#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The "SQL editor" settings page under Editors: statement history, the language of the strip
// and make code commands, script execution and its output, DBMS output buffer.
class TfreSettingsSQLEditor : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsSQLEditor(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("SQL editor"); }
    // Fills the code-language list with the eleven languages, in the order of their values.
    void LoadSettings() override;
    // The two number boxes take digits only, blanks included in what does not convert; a box
    // that does not convert raises before anything is stored.
    void SaveSettings() override;

    QSpinBox *speSQLHistorySize = nullptr;
    QComboBox *cbbCodeLanguage = nullptr;
    QCheckBox *chkCountAllRecords = nullptr;
    QCheckBox *chkRowIDtoChar = nullptr;
    QCheckBox *chkScriptUpdateExecutePosition = nullptr;
    QCheckBox *chkScriptOpenIncludeFile = nullptr;
    QCheckBox *chkScriptShowExecuteMessage = nullptr;
    QCheckBox *chkSourceFromDatabaseIsModified = nullptr;
    QCheckBox *chkScriptOutputData = nullptr;
    QCheckBox *chkScriptOutputDBMSOutput = nullptr;
    QCheckBox *chkScriptOutputError = nullptr;
    QCheckBox *chkScriptOutputFeedback = nullptr;
    QCheckBox *chkScriptOutputSQL = nullptr;
    QCheckBox *chkScriptOutputNonSQL = nullptr;
    QCheckBox *chkForceSemiColon = nullptr;
    QLineEdit *edtDBMSOutputBufferSize = nullptr;
};
