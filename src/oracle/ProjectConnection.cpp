#include "oracle/ProjectConnection.h"

#include "core/Application.h"
#include "core/ColorSelect.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TTNSNamesComboBox::TTNSNamesComboBox(QWidget *owner) : QComboBox(owner)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TTNSNamesComboBox::showPopup()
{
    FillTNSNames();
    QComboBox::showPopup();
}

void TTNSNamesComboBox::FillTNSNames()
{
    const QString text = currentText();
    QStringList names;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        manager->FillTNSNamesList(names);
    }
    names.sort(Qt::CaseInsensitive);
    clear();
    addItems(names);
    setEditText(text);
}

TfrmProjectConnection::TfrmProjectConnection(QWidget *AOwner, bool RequireDescription)
    : TfrmBasicOkCancelDialog(AOwner), FRequireDescription(RequireDescription)
{
    setObjectName(QStringLiteral("frmProjectConnection"));
    setWindowTitle(tr("Database connection"));

    auto *form = new QFormLayout(pnlMain);
    cbbDatabase = new TTNSNamesComboBox(pnlMain);
    cbbDatabase->setObjectName(QStringLiteral("cbbDatabase"));
    cbbDatabase->setMinimumWidth(260);
    form->addRow(tr("&Database:"), cbbDatabase);

    edtUserName = new QLineEdit(pnlMain);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    form->addRow(tr("&User / Schema:"), edtUserName);

    edtPassword = new QLineEdit(pnlMain);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("&Password"), edtPassword);

    cbbConnectAs = new QComboBox(pnlMain);
    cbbConnectAs->setObjectName(QStringLiteral("cbbConnectAs"));
    for (int i = ocaNormal; i <= ocaSysKM; ++i) {
        cbbConnectAs->addItem(OracleConnectAsName(TOracleConnectAs(i)));
    }
    cbbConnectAs->setCurrentIndex(0);
    form->addRow(tr("Connect &as"), cbbConnectAs);

    chkDirect = new QCheckBox(tr("Setup a 'direct mode' database connection"), pnlMain);
    chkDirect->setObjectName(QStringLiteral("chkDirect"));
    chkDirect->setToolTip(
        tr("A 'direct mode' connection does not require an Oracle SQLnet client installation"));
    form->addRow(QString(), chkDirect);

    chkRememberPassword = new QCheckBox(tr("Remember password"), pnlMain);
    chkRememberPassword->setObjectName(QStringLiteral("chkRememberPassword"));
    chkRememberPassword->setChecked(OracleConfig()->RememberPasswords);
    form->addRow(QString(), chkRememberPassword);

    fraConnectionColor = new TfraColorSelect(pnlMain);
    fraConnectionColor->setObjectName(QStringLiteral("fraConnectionColor"));
    fraConnectionColor->SetSelectionColor(clNone);
    form->addRow(tr("Color"), fraConnectionColor);

    edtDescription = new QLineEdit(pnlMain);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    form->addRow(tr("Description"), edtDescription);

    btnTestConnection = new QPushButton(tr("Test connection"), pnlMain);
    btnTestConnection->setObjectName(QStringLiteral("btnTestConnection"));
    form->addRow(QString(), btnTestConnection);

    // OK closes only when its checks pass.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, &TfrmProjectConnection::btnOkClick);
    connect(btnTestConnection, &QPushButton::clicked, this,
            &TfrmProjectConnection::btnTestConnectionClick);
    FormCreate();
}

QString TfrmProjectConnection::UserName() const
{
    return edtUserName->text().trimmed();
}

void TfrmProjectConnection::SetUserName(const QString &Value)
{
    edtUserName->setText(Value);
}

QString TfrmProjectConnection::Password() const
{
    return chkRememberPassword->isChecked() ? edtPassword->text() : QString();
}

void TfrmProjectConnection::SetPassword(const QString &Value)
{
    edtPassword->setText(Value);
}

QString TfrmProjectConnection::DatabaseName() const
{
    return cbbDatabase->currentText();
}

void TfrmProjectConnection::SetDatabaseName(const QString &Value)
{
    cbbDatabase->setEditText(Value);
}

TOracleConnectAs TfrmProjectConnection::ConnectAs() const
{
    const int index = cbbConnectAs->currentIndex();
    return index >= ocaNormal && index <= ocaSysKM ? TOracleConnectAs(index) : ocaNormal;
}

void TfrmProjectConnection::SetConnectAs(TOracleConnectAs Value)
{
    cbbConnectAs->setCurrentIndex(int(Value));
}

bool TfrmProjectConnection::DirectMode() const
{
    return chkDirect->isChecked();
}

void TfrmProjectConnection::SetDirectMode(bool Value)
{
    chkDirect->setChecked(Value);
}

bool TfrmProjectConnection::RememberPassword() const
{
    return chkRememberPassword->isChecked();
}

void TfrmProjectConnection::SetRememberPassword(bool Value)
{
    chkRememberPassword->setChecked(Value);
}

TColor TfrmProjectConnection::ConnectionColor() const
{
    return fraConnectionColor->SelectionColor();
}

void TfrmProjectConnection::SetConnectionColor(TColor Value)
{
    fraConnectionColor->SetSelectionColor(Value);
}

QString TfrmProjectConnection::Description() const
{
    return edtDescription->text().trimmed();
}

void TfrmProjectConnection::SetDescription(const QString &Value)
{
    edtDescription->setText(Value);
}

void TfrmProjectConnection::CheckAndAccept()
{
    if (FRequireDescription && Description().isEmpty()) {
        throw std::runtime_error("You must specify a name for the connection");
    }
    accept();
}

void TfrmProjectConnection::btnOkClick()
{
    try {
        CheckAndAccept();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void TfrmProjectConnection::btnTestConnectionClick()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        return;
    }
    TConnID connID = NoConnection;
    try {
        // The typed password counts here even when it is not to be remembered.
        connID = manager->CreateConnection(UserName(), edtPassword->text(), DatabaseName(),
                                           ConnectAs(), DirectMode(), edtDescription->text(),
                                           TColorToQColor(ConnectionColor()));
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this,
                                   tr("Connection failed:\n\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // The test connection goes again whatever happens to the message.
    struct TEndTestConnection {
        TOracleManager *Manager;
        TConnID ConnID;
        ~TEndTestConnection()
        {
            try {
                if (Manager->FindSession(ConnID)) {
                    Manager->EndConnection(ConnID);
                }
            } catch (...) {
                // The session is gone or busy; nothing more can be done from here.
            }
        }
    } ender{manager, connID};
    DialogManager()->ShowMessage(this, tr("Connected successful!"));
}
