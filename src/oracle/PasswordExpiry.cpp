#include "oracle/PasswordExpiry.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/Seams.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/OracleManager.h"

#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TPasswordExpiryDialog::TPasswordExpiryDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tdgPasswordExpiry"));
    const QString title = tr("You should change your password");
    setWindowTitle(title);

    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    lblIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont heading = lblTitle->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    lblTitle->setFont(heading);

    btnChangePassword = new QCommandLinkButton(tr("Let me change my password"), this);
    btnChangePassword->setObjectName(QStringLiteral("btnChangePassword"));
    btnRemindLater = new QCommandLinkButton(tr("Remind me later"), this);
    btnRemindLater->setObjectName(QStringLiteral("btnRemindLater"));

    btnDetails = new QToolButton(this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnDetails->setCheckable(true);
    btnDetails->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnDetails->setArrowType(Qt::DownArrow);
    btnDetails->setText(tr("See details"));
    btnDetails->setAutoRaise(true);
    lblExpandedText = new QLabel(this);
    lblExpandedText->setObjectName(QStringLiteral("lblExpandedText"));
    lblExpandedText->setWordWrap(true);
    lblExpandedText->setVisible(false);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *head = new QHBoxLayout();
    head->addWidget(lblIcon, 0, Qt::AlignTop);
    head->addWidget(lblTitle, 1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(btnDetails);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(btnChangePassword);
    layout->addWidget(btnRemindLater);
    layout->addLayout(bottom);
    layout->addWidget(lblExpandedText);

    connect(btnChangePassword, &QCommandLinkButton::clicked, this,
            [this] { done(PasswordExpiryChange); });
    connect(btnRemindLater, &QCommandLinkButton::clicked, this,
            [this] { done(PasswordExpiryRemindLater); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDetails, &QToolButton::toggled, this, [this](bool shown) {
        lblExpandedText->setVisible(shown);
        btnDetails->setArrowType(shown ? Qt::UpArrow : Qt::DownArrow);
        btnDetails->setText(shown ? tr("Hide details") : tr("See details"));
        adjustSize();
    });
}

QString TPasswordExpiryDialog::ExpandedText() const
{
    return lblExpandedText->text();
}

void TPasswordExpiryDialog::SetExpandedText(const QString &text)
{
    lblExpandedText->setText(text);
}

QString PasswordExpiryText(double days)
{
    // nearbyint rounds in the current mode, to nearest with halves to even unless a caller
    // changed it; the cast also turns a -0 into 0.
    const auto whole = static_cast<long long>(std::nearbyint(days));
    return QStringLiteral("Your password will expire in %1 days").arg(whole);
}

void WarnOfPasswordExpiry(QWidget *owner, TConnID connID)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager || !OracleConfig()->WarnPasswordExpiration) {
        return;
    }
    // The manager checks the setting and the server version and runs the query.
    const std::optional<double> daysLeft = manager->PasswordExpiresInDays(connID);
    if (!daysLeft || !(OracleConfig()->WarnPasswordExpirationDays > *daysLeft)) {
        return;
    }
    TPasswordExpiryDialog dialog(owner);
    dialog.SetExpandedText(PasswordExpiryText(*daysLeft));
    if (TDialogManager::ExecModal(&dialog) != TPasswordExpiryDialog::PasswordExpiryChange) {
        return;
    }
    TfrmChangeConnectionPassword change(owner, connID);
    if (TDialogManager::ExecModal(&change) == QDialog::Accepted) {
        DialogManager()->ShowMessage(owner, QObject::tr("Your password has been changed"));
    }
}
