#pragma once

#include "core/BasicForms.h"

#include <QStringList>

class QTableWidget;
class QWidget;

// Asks the type and value of every placeholder of a statement before it runs. Row i belongs to
// ActualParameters[i]; its type choice is named "paramtype<i>" and its value editor
// "paramvalue<i>". OK writes both into the parameter registry and remembers them in the settings
// (StandardEditor.SQLEditor.Parameters: name,type,value per line) for later runs of the program.
class TfrmParameterDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmParameterDialog(QWidget *owner = nullptr);

    // Set by the caller before the dialog is shown; every name must be in the registry.
    QStringList ActualParameters;

    // The texts the dialog gives back for row i (the value text is empty for "?").
    QString ParamTypeText(int i) const;
    QString ParamValueText(int i) const;

    void accept() override;

protected:
    void FormShow() override;

private:
    void btnOkClick();
    // A value editor that fits the type (date picker, toggle or edit box) holding Text.
    QWidget *MakeValueEditor(int Row, int TypeIndex, const QString &Text);

    QWidget *pnlContainer = nullptr;   // child
    QTableWidget *plxParameters = nullptr; // child
};
