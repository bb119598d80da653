#pragma once

#include "core/BasicForms.h"
#include "core/ConfigManager.h"

#include <QComboBox>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TfraColorSelect;

// The database drop-down of the connection dialog: each time it opens it lists the net service
// names the Oracle manager knows.
class TTNSNamesComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TTNSNamesComboBox(QWidget *owner = nullptr);
    void showPopup() override;
    // Refills the list, keeping the text as typed.
    void FillTNSNames();
};

// A database connection of a project, or a definition of the connection manager: database,
// user, password, connect-as mode, direct mode, colour and name, with a test connect.
class TfrmProjectConnection : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // RequireDescription: OK refuses a name that is blank (the connection manager's use).
    TfrmProjectConnection(QWidget *AOwner, bool RequireDescription);

    QString UserName() const;
    void SetUserName(const QString &Value);
    // The typed password when "Remember password" is ticked, else empty.
    QString Password() const;
    void SetPassword(const QString &Value);
    QString DatabaseName() const;
    void SetDatabaseName(const QString &Value);
    TOracleConnectAs ConnectAs() const;
    void SetConnectAs(TOracleConnectAs Value);
    bool DirectMode() const;
    void SetDirectMode(bool Value);
    bool RememberPassword() const;
    void SetRememberPassword(bool Value);
    TColor ConnectionColor() const;
    void SetConnectionColor(TColor Value);
    QString Description() const;
    void SetDescription(const QString &Value);

    // Throws std::runtime_error when a check fails; the dialog stays open.
    void CheckAndAccept();
    void btnOkClick();
    // Connects with the fields as they stand, reports the result and ends the connection again.
    void btnTestConnectionClick();

    TTNSNamesComboBox *cbbDatabase = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QComboBox *cbbConnectAs = nullptr;
    QCheckBox *chkDirect = nullptr;
    QCheckBox *chkRememberPassword = nullptr;
    TfraColorSelect *fraConnectionColor = nullptr;
    QLineEdit *edtDescription = nullptr;
    QPushButton *btnTestConnection = nullptr;

private:
    bool FRequireDescription = false;
};
