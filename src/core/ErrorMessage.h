#pragma once

#include "core/BasicForms.h"

#include <exception>

class QAction;
class QLabel;
class QPlainTextEdit;

// The dialog that shows an Oracle error: the first lines of its stack, the whole text on demand
// and a Help button that looks the error code up in the Oracle documentation.
class TfrmErrorMessage : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmErrorMessage(QWidget *AOwner = nullptr);

    QPlainTextEdit *mmoDetails = nullptr;
    QPushButton *btnDetails = nullptr;
    QPushButton *btnOk = nullptr;
    QLabel *lblMessage = nullptr;
    QPushButton *btnHelp = nullptr;
    TActionList *aclMain = nullptr;
    QAction *acClose = nullptr;

    void SetException(const std::exception &E);
    // The same for an error known only by its text.
    void SetErrorText(const QString &message, bool oracleError);
    // The exception shown, null when the dialog was given a text.
    const std::exception *Exception() const { return FException; }

    void btnDetailsClick();
    // Closes the dialog and asks for the documentation of the error's code: a modal box takes
    // the input, so the documentation window opens once the box has gone.
    void btnHelpClick();
    // The code whose documentation was asked for, empty when Help was not chosen.
    const QString &HelpCode() const { return FHelpCode; }
    void acCloseExecute();

    // The code to look up for an Oracle error message: its first word without the colon, or for
    // the PL/SQL wrapper ORA-06550 the code that opens the second line.
    static QString HelpCodeOf(const QString &message);
    // What the dialog shows of an Oracle error above its buttons: the first lines of the error
    // stack, "..." when more follow.
    static QString SummaryOf(const QString &message);

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetDetailsOpen(bool open);
    // Sizes the message and the dialog to the text shown.
    void FitMessage();
    // Height of the dialog with its details closed.
    int SmallHeight() const;

    const std::exception *FException = nullptr; // not owned
    QString FMessage;
    QString FHelpCode;
    int FTextHeight = 0; // height the message's text needs at the dialog's width
    bool FDetailsOpen = false;
};

bool IsOracleError(const std::exception &E);
// Shows an Oracle error in the error dialog (one at a time; made with owner when none is open)
// and returns true; any other exception is left to the caller and false returned.
bool ShowOracleErrorDialog(QWidget *owner, const std::exception &E);
void ShowOracleErrorDialog(QWidget *owner, const QString &message);
