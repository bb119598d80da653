#pragma once

#include "core/BasicSettingsPage.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The "Connection" settings page: which Oracle client to use (a home, or the Instant Client in a
// folder), the management password that reveals stored passwords in the login dialog, and export
// and import of the login history. Also shown alone from the login dialog.
class TfreSettingsOracleConnection : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsOracleConnection(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Connection"); }
    void LoadSettings() override;
    void SaveSettings() override;

    // Export and import of the login history; errors reach the caller.
    void ExportConnectionHistory(const QString &FileName);
    void ImportConnectionHistory(const QString &FileName);
    const QString &ManagementPassword() const { return FManagementPassword; }

    // The dialog that changes the management password: gets the current one, returns true
    // with the new one. Without it the page cannot change the password.
    using TSetPasswordDialog = std::function<bool(QWidget *owner, QString &password)>;
    static void SetManagementPasswordDialog(TSetPasswordDialog dialog);

    QComboBox *cbxOracleHomeName = nullptr;
    QLabel *lblCurrentHomeName = nullptr;
    QCheckBox *chkUseInstantClient = nullptr;
    QLineEdit *edtInstantClientPath = nullptr;
    QToolButton *btnInstantClientPath = nullptr;
    QLabel *lblDownloadInstantClient = nullptr;
    QPushButton *btnSetManagementPassword = nullptr;
    QPushButton *btnExportHistory = nullptr;
    QPushButton *btnImportHistory = nullptr;

private:
    void SetManagementPasswordClick();
    void ExportClick();
    void ImportClick();

    QString FManagementPassword;
};
