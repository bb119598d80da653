#pragma once

// The two find dialogs of the documentation window: an error code to look up, and a keyword to
// search the keyword index pages for (with "whole word").

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TfrmOracleHelpFind : public QDialog
{
    Q_OBJECT
public:
    // WithWholeWord offers the "whole word" choice; OnFind runs for Find with the text.
    TfrmOracleHelpFind(QWidget *owner, const QString &Title, bool WithWholeWord,
                       std::function<void(const QString &Text, bool WholeWord)> OnFind);
    void Open(const QString &Text);

    QLineEdit *edtFind = nullptr;
    QCheckBox *chkWholeWord = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    std::function<void(const QString &, bool)> FOnFind;
};
