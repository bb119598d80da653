#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The "Oracle" settings page: the optimizer hint of dictionary queries, the explain plan table,
// the session options and the login options.
class TfreSettingsOracle : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsOracle(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Oracle"); }
    void LoadSettings() override;
    // A plan table text that is no Oracle name is refused with the name rule's message.
    void SaveSettings() override;

    // The script that creates the program's plan table: "Scripts/install.sql" beside the program,
    // else in the installed program's data folder; a test may name another file.
    static QString PlanTableScriptFileName();
    static void SetPlanTableScriptFileName(const QString &FileName);
    // Shows the plan table script in the source viewer for the current connection; nothing
    // happens when the script is not there.
    void ShowPlanTableScript();

    QComboBox *cbbDDQueryOptimizer = nullptr;
    QLineEdit *edtExplainPlanTable = nullptr;
    QLabel *lblPlanTableScript = nullptr;
    QCheckBox *chkUseDBAViews = nullptr;
    QCheckBox *chkConvertEOL = nullptr;
    QCheckBox *chkCheckForRunningTransactions = nullptr;
    QSpinBox *spnQueryProgressDelay = nullptr;
    QCheckBox *chkRememberPasswords = nullptr;
    QCheckBox *chkAssumeUserNameAsPassword = nullptr;
    QCheckBox *chkCaseSensitivePassword = nullptr;
    QCheckBox *chkClearConnectionColorOnChange = nullptr;
    QCheckBox *chkWarnPasswordExpiration = nullptr;
    QSpinBox *spnWarnPasswordExpirationDays = nullptr;
};
