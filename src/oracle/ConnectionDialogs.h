#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextBrowser;

// The small dialogs of the login and the connection actions. A dialog whose OK needs checks
// closes only when they pass; a wrong input raises EConnectionDialogError, which the dialog shows
// in the error box while it stays open with what was typed.
class EConnectionDialogError : public std::runtime_error
{
public:
    explicit EConnectionDialogError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Chooses one or several open connections.
class TfrmSelectSession : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectSession(QWidget *owner = nullptr);

    // True after creation; the caller may switch it off before showing.
    bool FMultiSelect = true;

    // The connection of the I-th checked item in list order; NoConnection when there is none.
    TConnID GetSelectedConnection(int I) const;
    int SelectedCount() const;
    void SetSelectedConnection(TConnID Value);
    // OK: closes only when an item is focused.
    void btnOkClick();

    QListWidget *lbxSessions = nullptr;

protected:
    void FormShow() override;

private:
    void ItemChanged(QListWidgetItem *item);
    bool FChecking = false;
};

// Changes the connection management password.
class TfrmSetManagementPassword : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSetManagementPassword(QWidget *owner = nullptr);

    // The current password before showing (empty when none is set); the new one after OK.
    QString FManagementPassword;
    // Throws EConnectionDialogError for a wrong input.
    void CheckAndAccept();
    void btnOkClick();

    QLineEdit *edtOldPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtCheckNewPassword = nullptr;
};

// Asks for a password.
class TfrmEnterPassword : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    TfrmEnterPassword(QWidget *owner, const QString &ADescription);

    QLabel *lblDescription = nullptr;
    QLineEdit *edtPassword = nullptr;
};

// Composes a direct-mode connection string from host, port and SID or service name.
class TfrmComposeDirectModeConnectionString : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmComposeDirectModeConnectionString(QWidget *owner = nullptr);

    QString ConnectionString() const;
    // Throws EConnectionDialogError for a wrong input.
    void CheckAndAccept();
    void btnOkClick();

    QLineEdit *edtHostName = nullptr;
    QSpinBox *setPortNumber = nullptr;
    QRadioButton *rbnDatabaseSID = nullptr;
    QRadioButton *rbnDatabaseServiceName = nullptr;
    QLineEdit *edtDatabaseSID = nullptr;
    QLineEdit *edtDatabaseServiceName = nullptr;
};

// Explains the direct-mode connection string and takes one.
class TfrmHelpConnectionDirectMode : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmHelpConnectionDirectMode(QWidget *owner = nullptr);

    QString ConnectionString() const;
    void SetConnectionString(const QString &Value);
    void btnComposeClick();

    QTextBrowser *mmoHelp = nullptr;
    QLineEdit *edtConnectionString = nullptr;
    QPushButton *btnCompose = nullptr;
};

// Changes the password of a connection's login user.
class TfrmChangeConnectionPassword : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    TfrmChangeConnectionPassword(QWidget *owner, TConnID AConnID);

    // Throws EConnectionDialogError for a wrong input; an Oracle error reaches the caller.
    void CheckAndAccept();
    void btnOkClick();

    TConnID FConnID = NoConnection;
    QString FUserName;

    QLabel *lblConnectionDescription = nullptr;
    QLineEdit *edtCurrentPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtValidateNewPassword = nullptr;
};

// Installs TfrmSetManagementPassword as the dialog of the Oracle connection settings page.
void RegisterManagementPasswordDialog();
