#pragma once

#include "core/BasicForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QsciScintilla;

// "Format text": asks for a text to put before and after every selected line and whether the
// lines keep their indentation; the answers are remembered in the formatter settings, also when
// the dialog is cancelled.
class TfrmFormatDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmFormatDialog(QWidget *owner = nullptr);

    void done(int result) override;

    QLineEdit *edtPrefix = nullptr;
    QLabel *lblPrefix = nullptr;
    QLabel *lblPostfix = nullptr;
    QLineEdit *edtPostfix = nullptr;
    QCheckBox *cbPreserve = nullptr;
};

// Rewrites every line of the editor's selection: with bPreserveIndentation and a line that is not
// blank, its leading blanks, Prefix, the rest of the line and Postfix; otherwise Prefix + line +
// Postfix. One undo step; the caret and the top line stay where they were.
void AddPrePostfixToSelectedText(QsciScintilla *Editor, const QString &Prefix,
                                 const QString &Postfix, bool bPreserveIndentation);
// The same rewrite of one line.
QString AddPrePostfixToLine(const QString &Line, const QString &Prefix, const QString &Postfix,
                            bool bPreserveIndentation);
