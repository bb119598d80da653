#pragma once

#include "core/Seams.h"

#include <QHash>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using TMsgDlgButtons = QMessageBox::StandardButtons;

// Every message box and confirmation of the program. A message may be made suppressible: the
// user ticks "Don't show this message again" and the answer given then is returned from then on
// without asking, until the message is shown again with Ctrl held and the box unticked.
class TDialogManager : public TDialogManagerSeam
{
public:
    TDialogManager() = default;

    // The calls made through the seam interface.
    void ShowMessage(QWidget *owner, const QString &text) override;
    QMessageBox::StandardButton Confirm(QWidget *owner, const QString &text,
                                        QMessageBox::StandardButtons buttons) override;
    // Oracle errors (texts opening with their ORA-, PLS- or TNS- code) go to the error dialog.
    void ShowError(QWidget *owner, const QString &text) override;

    void ShowMessage(const QString &Msg);
    void Error(const QString &Msg);
    // Msg holds %1, %2, ... for the arguments.
    void ErrorFmt(const QString &Msg, const QStringList &Args);
    bool Confirm(const QString &Msg);
    bool ConfirmSQL(const QString &Msg, const QStringList &SQL);
    // The answer as a QMessageBox::StandardButton value. A suppressed message answers what was
    // answered when it was suppressed, also after a restart; 0 for an entry stored by an older
    // version, which kept no answer.
    int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                   bool AllowSuppress);
    // The suppression key is the unformatted pattern, so every text made from it goes together.
    int MessageDlgFmt(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      const QStringList &Args, bool AllowSuppress);

    // Formats a %1, %2, ... pattern with the arguments in order.
    static QString FormatMessage(const QString &Msg, const QStringList &Args);

    // Test hooks: the state of the Ctrl key (else read from the keyboard) and a function that is
    // handed every modal dialog just before it runs.
    static void SetCtrlStateHook(std::function<bool()> hook);
    static void SetModalHook(std::function<void(QDialog *)> hook);
    // Runs a modal dialog, handing it to the modal hook first.
    static int ExecModal(QDialog *dialog);

private:
    int SuppressibleMessage(const QString &Key, const QString &Text, TMsgDlgType DlgType,
                            TMsgDlgButtons Buttons, bool AllowSuppress);
    // Answers given when a message was suppressed, by lower-case key.
    QHash<QString, int> FSuppressedAnswers;
};

// The program's dialog manager (made on first use).
TDialogManager *Dialogs();
