#pragma once

#include "core/BasicSettingsPage.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class TfraColorSelect;

// The "Editors" settings page: search history, caret and gutter options, the editors' colours,
// right margin, line spacing and font.
class TfreSettingsStandardEditor : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsStandardEditor(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Editors"); }
    // Fills the font list with the installed fonts; a configured font that is not installed
    // leaves the list without a selection.
    void LoadSettings() override;
    // Stores the font list's text, so a font that is not installed is stored as an empty name.
    // A number that does not convert raises before anything is stored.
    void SaveSettings() override;

    QCheckBox *chkHistorySearchIsFind = nullptr;
    QCheckBox *chkHistoryReplaceIsSearch = nullptr;
    QCheckBox *chkFindFromHistory = nullptr;
    QCheckBox *chkFindTextAtCursor = nullptr;
    QCheckBox *chkShowCurrentLine = nullptr;
    QCheckBox *chkScrollPastEol = nullptr;
    QCheckBox *chkEnhanceHomeKey = nullptr;
    QCheckBox *chkEnhanceEndKey = nullptr;
    QCheckBox *chkShowModifiedLines = nullptr;
    TfraColorSelect *fraRightMarginColor = nullptr;
    TfraColorSelect *fraCurrentLineColor = nullptr;
    QSpinBox *speRightMargin = nullptr;
    QSpinBox *speLineSpacing = nullptr;
    QComboBox *cbbFontName = nullptr;
    QSpinBox *speFontSize = nullptr;
};

// Adds the editor pages (Editors with Files, Formatter, PL/SQL editor, Source and SQL editor
// under it) to the settings dialog.
void RegisterSettingsPagesEditors();
