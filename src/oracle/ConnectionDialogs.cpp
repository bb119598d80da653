#include "oracle/ConnectionDialogs.h"

#include "core/ConfigStore.h"
#include "core/DialogManager.h"
#include "oracle/SettingsOracleConnection.h"
#include "core/SystemUtils.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "oracle/SQLCommandDDL.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace
{

constexpr int ConnDlgSessionIdRole = Qt::UserRole + 1;

// A wrong input leaves the dialog open: the message shows and nothing else happens.
void ConnDlgGuarded(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        DialogManager()->ShowError(owner, QString::fromUtf8(e.what()));
    }
}

// Replaces the base's plain accept of OK with the dialog's own checks.
void ConnDlgTakeOverOk(TfrmBasicOkCancelDialog *dialog, const std::function<void()> &handler)
{
    QObject::disconnect(dialog->btnOk, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog->btnOk, &QPushButton::clicked, dialog, handler);
}

QLineEdit *ConnDlgPasswordEdit(QWidget *owner, const char *name)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Draws a connection in its colour: light text on a dark colour, dark grey on a light one.
class TSessionItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.state & QStyle::State_Selected) {
            opt.font.setBold(true);
        }
        const QVariant colorValue = index.data(Qt::BackgroundRole);
        if (colorValue.canConvert<QColor>() && colorValue.value<QColor>().isValid()) {
            const QColor color = colorValue.value<QColor>();
            painter->fillRect(opt.rect, color);
            const QColor text = ColorLuminance(color) < 141 ? opt.palette.color(QPalette::Base)
                                                            : QColor(0x33, 0x33, 0x33);
            opt.palette.setColor(QPalette::Text, text);
            opt.palette.setColor(QPalette::HighlightedText, text);
            opt.backgroundBrush = Qt::NoBrush;
            opt.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(18);
        return size;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmSelectSession

TfrmSelectSession::TfrmSelectSession(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectSession"));
    setWindowTitle(tr("Select connection"));
    auto *layout = new QVBoxLayout(pnlMain);
    lbxSessions = new QListWidget(pnlMain);
    lbxSessions->setObjectName(QStringLiteral("lbxSessions"));
    lbxSessions->setItemDelegate(new TSessionItemDelegate(lbxSessions));
    layout->addWidget(lbxSessions);

    if (TOracleManager *manager = TOracleManager::Instance()) {
        QStringList lines;
        QList<TConnID> ids;
        manager->GetConnectionList(lines, &ids);
        for (int i = 0; i < lines.size(); ++i) {
            auto *item = new QListWidgetItem(lines[i], lbxSessions);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(ConnDlgSessionIdRole, ids.value(i, NoConnection));
            const QColor color = manager->SessionColor(ids.value(i, NoConnection));
            if (color.isValid()) {
                item->setData(Qt::BackgroundRole, color);
            }
        }
    }
    FMultiSelect = true;
    connect(lbxSessions, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { ItemChanged(item); });
    connect(lbxSessions, &QListWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
    ConnDlgTakeOverOk(this, [this] { btnOkClick(); });
    resize(320, 260);
    FormCreate();
}

void TfrmSelectSession::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    setWindowTitle(FMultiSelect ? tr("Select connection") + QStringLiteral("(s)")
                                : tr("Select connection"));
}

void TfrmSelectSession::ItemChanged(QListWidgetItem *item)
{
    if (FChecking || !item) {
        return;
    }
    // A click on an item's check box ticks it without focusing it; a ticked item is the one
    // chosen, so it takes the focus (OK asks for a focused item).
    if (item->checkState() == Qt::Checked && lbxSessions->currentItem() != item) {
        lbxSessions->setCurrentItem(item);
    }
    if (FMultiSelect) {
        return;
    }
    int checked = 0;
    for (int i = 0; i < lbxSessions->count(); ++i) {
        checked += lbxSessions->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    if (checked <= 1) {
        return;
    }
    // One choice only: the item just handled is the one that stays.
    FChecking = true;
    for (int i = 0; i < lbxSessions->count(); ++i) {
        lbxSessions->item(i)->setCheckState(Qt::Unchecked);
    }
    QListWidgetItem *focused = lbxSessions->currentItem() ? lbxSessions->currentItem() : item;
    focused->setCheckState(Qt::Checked);
    FChecking = false;
}

void TfrmSelectSession::btnOkClick()
{
    if (lbxSessions->currentItem()) {
        accept();
    }
}

TConnID TfrmSelectSession::GetSelectedConnection(int I) const
{
    int n = 0;
    for (int i = 0; i < lbxSessions->count(); ++i) {
        const QListWidgetItem *item = lbxSessions->item(i);
        if (item->checkState() == Qt::Checked) {
            if (n == I) {
                return item->data(ConnDlgSessionIdRole).toInt();
            }
            ++n;
        }
    }
    return NoConnection;
}

int TfrmSelectSession::SelectedCount() const
{
    int n = 0;
    for (int i = 0; i < lbxSessions->count(); ++i) {
        n += lbxSessions->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    return n;
}

void TfrmSelectSession::SetSelectedConnection(TConnID Value)
{
    for (int i = 0; i < lbxSessions->count(); ++i) {
        QListWidgetItem *item = lbxSessions->item(i);
        if (item->data(ConnDlgSessionIdRole).toInt() == Value) {
            lbxSessions->setCurrentItem(item);
            item->setSelected(true);
            item->setCheckState(Qt::Checked);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmSetManagementPassword

TfrmSetManagementPassword::TfrmSetManagementPassword(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSetManagementPassword"));
    setWindowTitle(tr("Set management password"));
    auto *layout = new QVBoxLayout(pnlMain);
    edtOldPassword = ConnDlgPasswordEdit(pnlMain, "edtOldPassword");
    edtNewPassword = ConnDlgPasswordEdit(pnlMain, "edtNewPassword");
    edtCheckNewPassword = ConnDlgPasswordEdit(pnlMain, "edtCheckNewPassword");
    layout->addWidget(new QLabel(tr("Enter old password (if any):"), pnlMain));
    layout->addWidget(edtOldPassword);
    layout->addWidget(new QLabel(tr("Enter new password"), pnlMain));
    layout->addWidget(edtNewPassword);
    layout->addWidget(new QLabel(tr("Re-enter new password (for verification)"), pnlMain));
    layout->addWidget(edtCheckNewPassword);
    ConnDlgTakeOverOk(this, [this] { btnOkClick(); });
    FormCreate();
}

void TfrmSetManagementPassword::CheckAndAccept()
{
    if (edtOldPassword->text() != FManagementPassword) {
        throw EConnectionDialogError(tr("The old password is not correct!"));
    }
    if (edtNewPassword->text() != edtCheckNewPassword->text()) {
        throw EConnectionDialogError(
            tr("First and second entry of the new password do not match!"));
    }
    FManagementPassword = edtNewPassword->text();
    accept();
}

void TfrmSetManagementPassword::btnOkClick()
{
    ConnDlgGuarded(this, [this] { CheckAndAccept(); });
}

// ---------------------------------------------------------------------------------------------
// TfrmEnterPassword

TfrmEnterPassword::TfrmEnterPassword(QWidget *owner, const QString &ADescription)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmEnterPassword"));
    setWindowTitle(tr("Enter password"));
    auto *layout = new QVBoxLayout(pnlMain);
    lblDescription = new QLabel(ADescription, pnlMain);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    edtPassword = ConnDlgPasswordEdit(pnlMain, "edtPassword");
    layout->addWidget(lblDescription);
    layout->addWidget(new QLabel(tr("Password"), pnlMain));
    layout->addWidget(edtPassword);
    FormCreate();
}

// ---------------------------------------------------------------------------------------------
// TfrmComposeDirectModeConnectionString

TfrmComposeDirectModeConnectionString::TfrmComposeDirectModeConnectionString(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmComposeDirectModeConnectionString"));
    setWindowTitle(tr("Compose a direct mode connection string"));
    auto *layout = new QVBoxLayout(pnlMain);

    auto *server = new QGroupBox(tr("Enter server information"), pnlMain);
    auto *serverForm = new QFormLayout(server);
    edtHostName = new QLineEdit(server);
    edtHostName->setObjectName(QStringLiteral("edtHostName"));
    edtHostName->setToolTip(tr("Enter the server's DNS name or IP address"));
    setPortNumber = new QSpinBox(server);
    setPortNumber->setObjectName(QStringLiteral("setPortNumber"));
    setPortNumber->setRange(1, 65535);
    setPortNumber->setValue(1521);
    serverForm->addRow(tr("Server host name"), edtHostName);
    serverForm->addRow(tr("Listener port number"), setPortNumber);
    layout->addWidget(server);

    auto *database = new QGroupBox(tr("Enter database information"), pnlMain);
    auto *databaseForm = new QFormLayout(database);
    rbnDatabaseSID = new QRadioButton(tr("Use database SID"), database);
    rbnDatabaseSID->setObjectName(QStringLiteral("rbnDatabaseSID"));
    rbnDatabaseSID->setChecked(true);
    edtDatabaseSID = new QLineEdit(database);
    edtDatabaseSID->setObjectName(QStringLiteral("edtDatabaseSID"));
    rbnDatabaseServiceName = new QRadioButton(tr("Use database service name"), database);
    rbnDatabaseServiceName->setObjectName(QStringLiteral("rbnDatabaseServiceName"));
    edtDatabaseServiceName = new QLineEdit(database);
    edtDatabaseServiceName->setObjectName(QStringLiteral("edtDatabaseServiceName"));
    databaseForm->addRow(rbnDatabaseSID);
    databaseForm->addRow(tr("SID"), edtDatabaseSID);
    databaseForm->addRow(rbnDatabaseServiceName);
    databaseForm->addRow(tr("Service name"), edtDatabaseServiceName);
    layout->addWidget(database);

    ConnDlgTakeOverOk(this, [this] { btnOkClick(); });
    FormCreate();
}

QString TfrmComposeDirectModeConnectionString::ConnectionString() const
{
    const QString database = rbnDatabaseSID->isChecked()
                                 ? QStringLiteral("sid=") + edtDatabaseSID->text().trimmed()
                                 : QStringLiteral("sn=") + edtDatabaseServiceName->text().trimmed();
    return edtHostName->text() + u':' + QString::number(setPortNumber->value()) + u':' + database;
}

void TfrmComposeDirectModeConnectionString::CheckAndAccept()
{
    if (edtHostName->text().isEmpty()) {
        throw EConnectionDialogError(tr("No server hostname has been specified"));
    }
    if (setPortNumber->value() <= 0) {
        throw EConnectionDialogError(tr("No port number has been specified"));
    }
    if (rbnDatabaseSID->isChecked() && edtDatabaseSID->text().trimmed().isEmpty()) {
        throw EConnectionDialogError(tr("No database SID has been specified"));
    }
    if (rbnDatabaseServiceName->isChecked() && edtDatabaseServiceName->text().trimmed().isEmpty()) {
        throw EConnectionDialogError(tr("No database service name has been specified"));
    }
    accept();
}

void TfrmComposeDirectModeConnectionString::btnOkClick()
{
    ConnDlgGuarded(this, [this] { CheckAndAccept(); });
}

// ---------------------------------------------------------------------------------------------
// TfrmHelpConnectionDirectMode

TfrmHelpConnectionDirectMode::TfrmHelpConnectionDirectMode(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmHelpConnectionDirectMode"));
    setWindowTitle(tr("Setting up Direct mode connections"));
    auto *layout = new QVBoxLayout(pnlMain);
    mmoHelp = new QTextBrowser(pnlMain);
    mmoHelp->setObjectName(QStringLiteral("mmoHelp"));
    mmoHelp->setHtml(tr(
        "<p>A direct mode connection reaches the database server over the network without a "
        "local Oracle client installation. Instead of a net service name you enter a connection "
        "string.</p>"
        "<p>When the SID of the database equals its service name the string is<br>"
        "<b>Host:Port:SID</b></p>"
        "<p>Otherwise name the kind of identifier:<br>"
        "<b>Host:Port:sid=SID</b> for a SID,<br>"
        "<b>Host:Port:sn=ServiceName</b> (or <b>Host:Port/ServiceName</b>) for a service "
        "name.</p>"
        "<p><b>Host</b> is the server's IP address or DNS name, <b>Port</b> the port number of "
        "its listener (usually 1521). Without a sid= or sn= prefix the value counts as a "
        "SID.</p>"));
    layout->addWidget(mmoHelp, 1);
    layout->addWidget(new QLabel(tr("My connection string"), pnlMain));
    auto *row = new QHBoxLayout;
    edtConnectionString = new QLineEdit(pnlMain);
    edtConnectionString->setObjectName(QStringLiteral("edtConnectionString"));
    btnCompose = new QPushButton(tr("Compose"), pnlMain);
    btnCompose->setObjectName(QStringLiteral("btnCompose"));
    row->addWidget(edtConnectionString, 1);
    row->addWidget(btnCompose);
    layout->addLayout(row);
    connect(btnCompose, &QPushButton::clicked, this, [this] { btnComposeClick(); });
    resize(520, 380);
    FormCreate();
}

QString TfrmHelpConnectionDirectMode::ConnectionString() const
{
    return edtConnectionString->text();
}

void TfrmHelpConnectionDirectMode::SetConnectionString(const QString &Value)
{
    edtConnectionString->setText(Value);
}

void TfrmHelpConnectionDirectMode::btnComposeClick()
{
    TfrmComposeDirectModeConnectionString composer(this);
    if (TDialogManager::ExecModal(&composer) == QDialog::Accepted) {
        SetConnectionString(composer.ConnectionString());
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmChangeConnectionPassword

TfrmChangeConnectionPassword::TfrmChangeConnectionPassword(QWidget *owner, TConnID AConnID)
    : TfrmBasicOkCancelDialog(owner), FConnID(AConnID)
{
    setObjectName(QStringLiteral("frmChangeConnectionPassword"));
    setWindowTitle(tr("Change your password"));
    auto *layout = new QVBoxLayout(pnlMain);
    lblConnectionDescription = new QLabel(pnlMain);
    lblConnectionDescription->setObjectName(QStringLiteral("lblConnectionDescription"));
    lblConnectionDescription->setAlignment(Qt::AlignCenter);
    edtCurrentPassword = ConnDlgPasswordEdit(pnlMain, "edtCurrentPassword");
    edtNewPassword = ConnDlgPasswordEdit(pnlMain, "edtNewPassword");
    edtValidateNewPassword = ConnDlgPasswordEdit(pnlMain, "edtValidateNewPassword");
    layout->addWidget(lblConnectionDescription);
    layout->addWidget(new QLabel(tr("Enter your current password"), pnlMain));
    layout->addWidget(edtCurrentPassword);
    layout->addWidget(new QLabel(tr("Enter a new password"), pnlMain));
    layout->addWidget(edtNewPassword);
    layout->addWidget(new QLabel(tr("Re-enter the new password"), pnlMain));
    layout->addWidget(edtValidateNewPassword);
    if (TOracleManager *manager = TOracleManager::Instance()) {
        // The login name as typed; ALTER USER needs the name Oracle knows it by (scott is
        // SCOTT).
        FUserName = TypedOracleName(manager->GetUserName(FConnID));
        lblConnectionDescription->setText(manager->GetConnDescriptor(FConnID));
    }
    ConnDlgTakeOverOk(this, [this] { btnOkClick(); });
    FormCreate();
}

void TfrmChangeConnectionPassword::CheckAndAccept()
{
    const QString current = edtCurrentPassword->text();
    const QString newPassword = edtNewPassword->text();
    if (current.isEmpty()) {
        throw EConnectionDialogError(tr("The current password cannot be empty!"));
    }
    if (newPassword.isEmpty()) {
        throw EConnectionDialogError(tr("The new password cannot be empty!"));
    }
    if (newPassword != edtValidateNewPassword->text()) {
        throw EConnectionDialogError(tr("The new password does not match the second password!"));
    }
    // The passwords go into the statement between double quotes, and Oracle has no way to
    // write a double quote inside them: such a text would change the statement.
    if (newPassword.contains(u'"') || current.contains(u'"')) {
        throw EConnectionDialogError(
            tr("An Oracle password cannot contain a double quote (\"). Choose another password."));
    }
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw EConnectionDialogError(tr("There is no Oracle connection."));
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, FUserName, QString(),
                                    TSQLCommandChangePassword::Class(), sql,
                                    QStringList{current, newPassword});
    manager->ExecQuery(FConnID, this, sql.Lines(), false);
    manager->ChangeConnectionPassword(FConnID, newPassword);
    accept();
}

void TfrmChangeConnectionPassword::btnOkClick()
{
    ConnDlgGuarded(this, [this] { CheckAndAccept(); });
}

// ---------------------------------------------------------------------------------------------

void RegisterManagementPasswordDialog()
{
    TfreSettingsOracleConnection::SetManagementPasswordDialog(
        [](QWidget *owner, QString &password) {
            TfrmSetManagementPassword dialog(owner);
            dialog.FManagementPassword = password;
            if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
                return false;
            }
            password = dialog.FManagementPassword;
            return true;
        });
}
