#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TfraColorSelect;

// The "Data grid" settings page: the result grid, its column sizes, the record edit dialog and
// the font the data is shown in.
class TfreSettingsGrid : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsGrid(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Data grid"); }
    void LoadSettings() override;
    // Refuses a width that is no whole number (blanks included) before it stores anything.
    void SaveSettings() override;

    QCheckBox *chkShowNullValues = nullptr;
    QCheckBox *chkPromptForDelete = nullptr;
    QCheckBox *chkAlwaysShowEditor = nullptr;
    TfraColorSelect *fraColorRowIdColumn = nullptr;
    TfraColorSelect *fraColorSequenceColumn = nullptr;
    QCheckBox *chkColumnAutoSize = nullptr;
    QLineEdit *edtColumnMaxWidth = nullptr;
    QCheckBox *chkColumnMinSize = nullptr;
    QLineEdit *edtColumnMinWidth = nullptr;
    QCheckBox *chkColumnPreserveTitleWidth = nullptr;
    QCheckBox *chkPopupOnAdd = nullptr;
    QCheckBox *chkShowEditorOnDblClick = nullptr;
    QCheckBox *chkAutoSequence = nullptr;
    QCheckBox *chkPopupHighlightRequired = nullptr;
    QCheckBox *chkLoadDefaultValues = nullptr;
    QComboBox *cbbDuplicateRowIncludePK = nullptr;
    // The screen's font names, sorted, and the stored font when it is not installed.
    QComboBox *cbxFontList = nullptr;
};
