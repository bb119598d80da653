#pragma once

#include "core/BasicSettingsPage.h"
#include "core/ConfigStore.h"

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class TfraColorSelect;

// One colour scheme of the main window and the editors, colours in the order of the page's
// colour frames.
struct TColorScheme {
    const char *Name;
    std::array<TColor, 10> Colors;
};

// The ten colour schemes the "Colors" page offers, in list order (the index is the stored
// scheme number).
const std::array<TColorScheme, 10> &ColorSchemes();

// The "Colors" settings page: a colour scheme and the colours of the main window and editors.
class TfreSettingsColors : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsColors(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Colors"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QComboBox *cbxColorScheme = nullptr;
    QPushButton *btnRestore = nullptr;
    TfraColorSelect *fraMainScreenColor = nullptr;
    TfraColorSelect *fraMainModuleColor = nullptr;
    TfraColorSelect *fraMainModuleCaptionColor = nullptr;
    TfraColorSelect *fraMainTreeFontColor = nullptr;
    TfraColorSelect *fraMainTreeGrayFontColor = nullptr;
    TfraColorSelect *fraMainTreeLineColor = nullptr;
    TfraColorSelect *fraMainModuleButtonbarColor = nullptr;
    TfraColorSelect *fraMainTaskbarColor = nullptr;
    TfraColorSelect *fraEditorGutterColor = nullptr;
    TfraColorSelect *fraEditorColor = nullptr;
    QCheckBox *chkEditorGutterGradient = nullptr;

private:
    // The ten frames in the order of a scheme's colours.
    std::array<TfraColorSelect *, 10> Frames() const;
    void ApplyScheme(int index);
    void RestoreClick();

    // The scheme that was stored when the page was filled.
    int FDefaultScheme = 0;
};
