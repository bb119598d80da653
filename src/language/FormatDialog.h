#pragma once

#include "core/BasicForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;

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
