#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QLineEdit;
class TfraColorSelect;

// The "Source" settings page under Editors: tabs and indentation, the caret, and the highlight
// of matching braces.
class TfreSettingsStandardEditorSource : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsStandardEditorSource(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Source"); }
    void LoadSettings() override;
    // An empty width box stores 0; a width that does not convert raises before anything is
    // stored.
    void SaveSettings() override;

    QCheckBox *chkWantTabs = nullptr;
    QCheckBox *chkTabsToSpaces = nullptr;
    QCheckBox *chkSmartTabs = nullptr;
    QLineEdit *edtTabWidth = nullptr;
    QLineEdit *edtIndentWidth = nullptr;
    QCheckBox *chkCursorPastEol = nullptr;
    QCheckBox *chkPasteInLine = nullptr;
    QCheckBox *chkMatchingBracketsEnabled = nullptr;
    TfraColorSelect *fraMatchingBracketsFGColor = nullptr;
    TfraColorSelect *fraMatchingBracketsBGColor = nullptr;
};
