#pragma once

#include "core/BasicForms.h"

#include <QStringList>

#include <functional>

class QLabel;
class QsciScintilla;

// Makes the code frame that shows the statement of the confirmation dialog and gives its memo;
// the language services install it (without one the dialog shows a plain memo).
using TConfirmSQLFrameFactory = std::function<QWidget *(QWidget *Parent, QsciScintilla *&Memo)>;
void SetConfirmSQLFrameFactory(TConfirmSQLFrameFactory Factory);

// A Yes/No question that can show the SQL statement it is about to run.
class TfrmConfirmSQL : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    TfrmConfirmSQL(QWidget *AOwner, const QString &Msg, const QStringList &SQL);

    QPushButton *btnSQL = nullptr;
    QWidget *pnlSQL = nullptr;
    QWidget *pnlContainer = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblMessage = nullptr;
    QsciScintilla *ccrSource = nullptr;

    void btnSQLClick();

private:
    // The height follows the statement pane: shown or hidden.
    void ApplyPaneHeight();

    int FMainHeight = 0;
};
