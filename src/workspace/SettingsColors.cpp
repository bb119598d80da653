/*
 * Lets the user pick one of ten fixed colour sets or change single colours of the main window and
 * the editors. The scheme table, the constructor's list of frames, Frames() and the array in
 * LoadSettings share one order of ten positions, so a position means the same colour in each of
 * them. LoadSettings fills the frames from the interface settings, choosing a scheme only changes
 * the frames, and SaveSettings copies them back. The scheme number is kept apart from the colours,
 * so colours edited by hand can stand beside the number of the scheme they started from.
 */
#include "workspace/SettingsColors.h"

#include "core/ColorSelect.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Background, module background, module caption, tree font, tree gray font, tree line, button
// bar, taskbar, editor left margin, editor background.
const std::array<TColorScheme, 10> &ColorSchemes()
{
    // The position of a scheme is what the settings store, so a new one belongs at the end.
    // Inserted before "Haze", which is number 2, it would be selected by each stored 2. The table
    // is built on the first call and lives until the program ends, so references to it stay valid.
    static const std::array<TColorScheme, 10> schemes{{
        {"<default>",
         {0x555555, clGray, 0x9D7B5A, clCream, 0x444444, 0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0xDDB399,
          clWhite}},
        {"Dressed to kill",
         {0x442222, 0x664444, 0x664444, clCream, clSilver, 0xE3DFE0, 0xC8D0D4, 0xC8D0D4, 0xC8D0D4,
          clCream}},
        {"Haze",
         {0x3C003C, 0x590059, 0xBB00BB, clCream, clSilver, 0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0xE3DFE0,
          clWhite}},
        {"Light Tamarind",
         {0xEEEEEE, 0xBBBBBB, 0x555555, clBlack, clGray, 0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0xE3DFE0,
          clWhite}},
        {"Primaries",
         {clRed, clWhite, clBlue, clYellow, clGray, clGray, 0xE3DFE0, 0xE3DFE0, clLime, clWindow}},
        {"Red Vulcan",
         {0x000062, clMaroon, 0x0000AE, 0x37D3FB, 0x444444, 0x37D3FB, 0xD7D7D7, 0xD7D7D7, 0xE3DFE0,
          clWhite}},
        {"Saint Cobalt",
         {0x482400, 0xFFA4A4, 0xFF8080, 0xFFBBBB, 0x444444, 0xFFBBBB, 0xD7D7D7, 0xD7D7D7, 0xFFBBBB,
          clWhite}},
        {"The Brenvo",
         {0x555555, clGray, 0x007500, clCream, 0x444444, 0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0xE3DFE0,
          clWhite}},
        {"Trix",
         {0x0061C1, 0x48A4FF, 0x0080FF, clCream, clSilver, 0xE3DFE0, 0xD7D7D7, 0xD7D7D7, 0x48A4FF,
          clWhite}},
        {"Velvet",
         {0x202020, clSilver, clGray, clCream, clSilver, clGray, 0xD7D7D7, 0xD7D7D7, 0xA0A0A0,
          clWhite}},
    }};
    return schemes;
}

namespace
{

// The first eight colours of a scheme belong to the main window, the last two to the editors.
constexpr int ColorsPageMainWindowColors = 8;

} // namespace

TfreSettingsColors::TfreSettingsColors(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsColors"));
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(tr("Color scheme"), this));
    auto *schemeRow = new QHBoxLayout;
    cbxColorScheme = new QComboBox(this);
    cbxColorScheme->setObjectName(QStringLiteral("cbxColorScheme"));
    // Adding the first entry to an empty combo box makes it current and emits currentIndexChanged.
    // The signal is connected only at the end of the constructor, so filling the list applies no
    // scheme.
    for (const TColorScheme &scheme : ColorSchemes()) {
        cbxColorScheme->addItem(QString::fromLatin1(scheme.Name));
    }
    btnRestore = new QPushButton(tr("Restore"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    schemeRow->addWidget(cbxColorScheme, 1);
    schemeRow->addWidget(btnRestore);
    layout->addLayout(schemeRow);

    auto *grid = new QGridLayout;
    // Each row holds the address of the page's own frame pointer, so the loop creates the frame
    // and stores it in its member in one go. A row added here needs its counterpart in Frames(),
    // in the schemes and in both settings methods.
    const struct {
        const char *Caption;
        const char *Name;
        TfraColorSelect **Frame;
    } frames[] = {
        {"Background", "fraMainScreenColor", &fraMainScreenColor},
        {"Module background", "fraMainModuleColor", &fraMainModuleColor},
        {"Module caption", "fraMainModuleCaptionColor", &fraMainModuleCaptionColor},
        {"Tree font ", "fraMainTreeFontColor", &fraMainTreeFontColor},
        {"Tree gray font", "fraMainTreeGrayFontColor", &fraMainTreeGrayFontColor},
        {"Tree line ", "fraMainTreeLineColor", &fraMainTreeLineColor},
        {"Module button bar color", "fraMainModuleButtonbarColor", &fraMainModuleButtonbarColor},
        {"Taskbar color", "fraMainTaskbarColor", &fraMainTaskbarColor},
        {"Editor left margin", "fraEditorGutterColor", &fraEditorGutterColor},
        {"Editor background ", "fraEditorColor", &fraEditorColor},
    };
    int row = 0;
    for (const auto &entry : frames) {
        auto *frame = new TfraColorSelect(this);
        frame->setObjectName(QString::fromLatin1(entry.Name));
        *entry.Frame = frame;
        grid->addWidget(new QLabel(tr(entry.Caption), this), row, 0);
        grid->addWidget(frame, row, 1);
        ++row;
    }
    // The empty third column takes the spare width, which keeps captions and frames together on
    // the left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    chkEditorGutterGradient = new QCheckBox(tr("Show gradient in editor left margin"), this);
    chkEditorGutterGradient->setObjectName(QStringLiteral("chkEditorGutterGradient"));
    layout->addWidget(chkEditorGutterGradient);
    layout->addStretch(1);

    // Only the user's choice applies a scheme; loading and "Restore" select one silently.
    connect(cbxColorScheme, &QComboBox::currentIndexChanged, this,
            [this](int index) { ApplyScheme(index); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { RestoreClick(); });
}

// Reads the members at each call, so it is of use only after the constructor's loop has set them.
// Position 0 is the main screen colour, 8 the editor's left margin and 9 the editor background.
std::array<TfraColorSelect *, 10> TfreSettingsColors::Frames() const
{
    return {fraMainScreenColor,          fraMainModuleColor,
            fraMainModuleCaptionColor,   fraMainTreeFontColor,
            fraMainTreeGrayFontColor,    fraMainTreeLineColor,
            fraMainModuleButtonbarColor, fraMainTaskbarColor,
            fraEditorGutterColor,        fraEditorColor};
}

// Runs when the combo box changes. Index -1, which it reports when nothing is selected, leaves the
// frames as they are. SetColor gets false here and true in LoadSettings; keep that difference when
// changing either loop.
void TfreSettingsColors::ApplyScheme(int index)
{
    if (index < 0 || index >= int(ColorSchemes().size())) {
        return;
    }
    const TColorScheme &scheme = ColorSchemes()[std::size_t(index)];
    const auto frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i]->SetColor(scheme.Colors[i], false);
    }
}

void TfreSettingsColors::RestoreClick()
{
    {
        // Without the blocker the new index would run ApplyScheme, which overwrites all ten
        // frames, including the two editor colours that this method leaves alone. FDefaultScheme
        // may be -1, which clears the selection.
        const QSignalBlocker blocker(cbxColorScheme);
        cbxColorScheme->setCurrentIndex(FDefaultScheme);
    }
    const auto frames = Frames();
    for (int i = 0; i < ColorsPageMainWindowColors; ++i) {
        frames[std::size_t(i)]->RestoreDefault();
    }
}

// With ten schemes the numbers 0 to 9 are selected as stored; a stored 10 or -3 becomes -1 and the
// combo box shows no scheme.
void TfreSettingsColors::LoadSettings()
{
    const TInterfaceConfig *config = InterfaceConfig();
    // A stored number outside the list selects nothing and is kept on save.
    FDefaultScheme = config->ColorScheme >= 0 && config->ColorScheme < int(ColorSchemes().size())
                         ? config->ColorScheme
                         : -1;
    {
        // Blocked so that selecting the scheme does not send its colours to the frames. The stored
        // colours, which may differ from those of the scheme, are loaded below.
        const QSignalBlocker blocker(cbxColorScheme);
        cbxColorScheme->setCurrentIndex(FDefaultScheme);
    }
    // These must stand in the order of Frames(). All have the same type, so the compiler does not
    // notice two that are swapped.
    const TColor colors[] = {config->MainScreenColor,       config->MainModuleColor,
                             config->MainCaptionColor,      config->MainTreeFontColor,
                             config->MainTreeGrayFontColor, config->MainTreeLineColor,
                             config->ModuleButtonbarColor,  config->MainTaskbarColor,
                             config->EditorGutterColor,     config->EditorColor};
    const auto frames = Frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i]->SetColor(colors[i], true);
    }
    chkEditorGutterGradient->setChecked(config->EditorGutterGradient);
}

// Changes the settings object in memory only; this method writes nothing to a store.
void TfreSettingsColors::SaveSettings()
{
    TInterfaceConfig *config = InterfaceConfig();
    // With no scheme selected the number stays untouched: a stored 12 is still 12 after saving,
    // while the colours are taken over all the same.
    if (cbxColorScheme->currentIndex() >= 0) {
        config->ColorScheme = cbxColorScheme->currentIndex();
    }
    // Copied name by name, not through Frames(), so a new colour needs a line here as well. Some
    // names differ between the two sides, as with the module caption frame and MainCaptionColor.
    config->MainScreenColor = fraMainScreenColor->SelectionColor();
    config->MainModuleColor = fraMainModuleColor->SelectionColor();
    config->MainCaptionColor = fraMainModuleCaptionColor->SelectionColor();
    config->MainTreeFontColor = fraMainTreeFontColor->SelectionColor();
    config->MainTreeGrayFontColor = fraMainTreeGrayFontColor->SelectionColor();
    config->MainTreeLineColor = fraMainTreeLineColor->SelectionColor();
    config->ModuleButtonbarColor = fraMainModuleButtonbarColor->SelectionColor();
    config->MainTaskbarColor = fraMainTaskbarColor->SelectionColor();
    config->EditorGutterColor = fraEditorGutterColor->SelectionColor();
    config->EditorColor = fraEditorColor->SelectionColor();
    config->EditorGutterGradient = chkEditorGutterGradient->isChecked();
}
