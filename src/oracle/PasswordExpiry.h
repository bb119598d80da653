#pragma once

#include "core/CoreTypes.h"

#include <QDialog>

class QCommandLinkButton;
class QLabel;
class QPushButton;
class QToolButton;

// The task dialog that warns of an expiring password: the main instruction, a question icon, two
// command links and Cancel, and an expanded text behind a details switch. exec() returns
// PasswordExpiryChange, PasswordExpiryRemindLater or QDialog::Rejected (Cancel, Escape).
class TPasswordExpiryDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PasswordExpiryChange = 100;
    static constexpr int PasswordExpiryRemindLater = 101;

    explicit TPasswordExpiryDialog(QWidget *owner = nullptr);

    QString ExpandedText() const;
    void SetExpandedText(const QString &text);

    QLabel *lblIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QCommandLinkButton *btnChangePassword = nullptr;
    QCommandLinkButton *btnRemindLater = nullptr;
    QToolButton *btnDetails = nullptr;
    QLabel *lblExpandedText = nullptr;
    QPushButton *btnCancel = nullptr;
};

// "Your password will expire in N days", N being the days left rounded to the nearest whole
// number, halves to the even one.
QString PasswordExpiryText(double days);

// Run for each new connection: when the warning is on, the server is 11.0 or later and the login
// user's password expires within the configured number of days, asks whether to change it now,
// and opens the change-password dialog on that answer. A failing query reaches the caller.
void WarnOfPasswordExpiry(QWidget *owner, TConnID connID);
