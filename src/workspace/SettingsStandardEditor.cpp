#include "workspace/SettingsStandardEditor.h"

#include "core/ColorSelect.h"
#include "core/SystemUtils.h"
#include "editors/EditorSettings.h"
#include "workspace/SettingsFormatter.h"
#include "workspace/SettingsNumberText.h"
#include "workspace/SettingsPLSQLEditor.h"
#include "workspace/SettingsPageRegistry.h"
#include "workspace/SettingsSQLEditor.h"
#include "workspace/SettingsStandardEditorFiles.h"
#include "workspace/SettingsStandardEditorSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QCheckBox *EditorsPageCheck(QWidget *parent, QLayout *layout, const char *name,
                            const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

QSpinBox *EditorsPageSpin(QWidget *parent, const char *name, int minimum, int maximum, int step)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

TfraColorSelect *EditorsPageColor(QWidget *parent, const char *name)
{
    auto *frame = new TfraColorSelect(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

} // namespace

TfreSettingsStandardEditor::TfreSettingsStandardEditor(QWidget *owner)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsStandardEditor"));
    auto *layout = new QVBoxLayout(this);

    auto *search = new QGroupBox(tr("Search and Replace options"), this);
    auto *searchLayout = new QVBoxLayout(search);
    chkHistorySearchIsFind = EditorsPageCheck(search, searchLayout, "chkHistorySearchIsFind",
                                              tr("Use find history list for search as well"));
    chkHistoryReplaceIsSearch = EditorsPageCheck(search, searchLayout, "chkHistoryReplaceIsSearch",
                                                 tr("Use search history list for replace as well"));
    chkFindFromHistory = EditorsPageCheck(search, searchLayout, "chkFindFromHistory",
                                          tr("Pre-fill find edit from history list"));
    chkFindTextAtCursor =
        EditorsPageCheck(search, searchLayout, "chkFindTextAtCursor", tr("Find text at cursor"));
    layout->addWidget(search);

    auto *options = new QGroupBox(tr("Editor options"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    chkShowCurrentLine = EditorsPageCheck(options, optionsLayout, "chkShowCurrentLine",
                                          tr("Highlight current line"));
    chkScrollPastEol =
        EditorsPageCheck(options, optionsLayout, "chkScrollPastEol", tr("Scroll past end-of-line"));
    chkEnhanceHomeKey =
        EditorsPageCheck(options, optionsLayout, "chkEnhanceHomeKey", tr("Enhanced Home key"));
    chkEnhanceEndKey =
        EditorsPageCheck(options, optionsLayout, "chkEnhanceEndKey", tr("Enhanced End key"));
    chkShowModifiedLines = EditorsPageCheck(options, optionsLayout, "chkShowModifiedLines",
                                            tr("Show modified line markers"));
    layout->addWidget(options);

    auto *colors = new QGroupBox(tr("Colors"), this);
    auto *colorsLayout = new QFormLayout(colors);
    fraRightMarginColor = EditorsPageColor(colors, "fraRightMarginColor");
    fraCurrentLineColor = EditorsPageColor(colors, "fraCurrentLineColor");
    colorsLayout->addRow(tr("Right margin color"), fraRightMarginColor);
    colorsLayout->addRow(tr("Current line color"), fraCurrentLineColor);
    layout->addWidget(colors);

    auto *misc = new QGroupBox(tr("Miscelaneous settings"), this);
    auto *miscLayout = new QFormLayout(misc);
    speRightMargin = EditorsPageSpin(misc, "speRightMargin", 0, 999, 5);
    speLineSpacing = EditorsPageSpin(misc, "speLineSpacing", -5, 5, 1);
    miscLayout->addRow(tr("Right margin"), speRightMargin);
    miscLayout->addRow(tr("Add. line spacing"), speLineSpacing);
    layout->addWidget(misc);

    auto *font = new QGroupBox(tr("Editor font"), this);
    auto *fontLayout = new QHBoxLayout(font);
    cbbFontName = new QComboBox(font);
    cbbFontName->setObjectName(QStringLiteral("cbbFontName"));
    speFontSize = EditorsPageSpin(font, "speFontSize", 8, 12, 1);
    fontLayout->addWidget(cbbFontName, 1);
    fontLayout->addWidget(new QLabel(tr("Font size"), font));
    fontLayout->addWidget(speFontSize);
    layout->addWidget(font);
    layout->addStretch(1);
}

void TfreSettingsStandardEditor::LoadSettings()
{
    const TEditorConfig *config = StandardEditorConfig();
    chkHistorySearchIsFind->setChecked(config->HistorySearchIsFind);
    chkHistoryReplaceIsSearch->setChecked(config->HistoryReplaceIsSearch);
    chkFindFromHistory->setChecked(config->FindFromHistory);
    chkFindTextAtCursor->setChecked(config->FindTextAtCursor);
    chkShowCurrentLine->setChecked(config->EditShowCurrentLine);
    chkScrollPastEol->setChecked(config->ScrollPastEol);
    chkEnhanceHomeKey->setChecked(config->EnhanceHomeKey);
    chkEnhanceEndKey->setChecked(config->EnhanceEndKey);
    chkShowModifiedLines->setChecked(config->GutterShowModifiedLines);
    fraRightMarginColor->SetSelectionColor(config->EditRightMarginColor);
    fraCurrentLineColor->SetSelectionColor(config->EditCurrentLineColor);
    speRightMargin->setValue(config->EditRightMargin);
    speLineSpacing->setValue(config->EditLineSpacing);

    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    cbbFontName->clear();
    cbbFontName->addItems(families);
    // A font that is not installed here (another platform's default, or nothing) shows as the
    // desktop's fixed-width font, which is what the editors draw with: OK stores what is shown.
    cbbFontName->setCurrentIndex(cbbFontName->findText(
        InstalledFontFamily(config->EditFontName, fkFixedWidth), Qt::MatchFixedString));
    speFontSize->setValue(config->EditFontSize);
}

void TfreSettingsStandardEditor::SaveSettings()
{
    const int rightMargin = SettingsZeroLedNumber(speRightMargin->text());
    int lineSpacing = 0;
    try {
        lineSpacing = SettingsPlainNumber(speLineSpacing->text());
    } catch (const ESettingsPageError &) {
        throw ESettingsPageError(tr("Illegal value for \"Additional line spacing\"."));
    }
    const int fontSize = SettingsPlainNumber(speFontSize->text());

    TEditorConfig *config = StandardEditorConfig();
    config->HistorySearchIsFind = chkHistorySearchIsFind->isChecked();
    config->HistoryReplaceIsSearch = chkHistoryReplaceIsSearch->isChecked();
    config->FindFromHistory = chkFindFromHistory->isChecked();
    config->FindTextAtCursor = chkFindTextAtCursor->isChecked();
    config->EditShowCurrentLine = chkShowCurrentLine->isChecked();
    config->ScrollPastEol = chkScrollPastEol->isChecked();
    config->EnhanceHomeKey = chkEnhanceHomeKey->isChecked();
    config->EnhanceEndKey = chkEnhanceEndKey->isChecked();
    config->GutterShowModifiedLines = chkShowModifiedLines->isChecked();
    config->EditRightMarginColor = fraRightMarginColor->SelectionColor();
    config->EditCurrentLineColor = fraCurrentLineColor->SelectionColor();
    config->EditRightMargin = rightMargin;
    config->EditLineSpacing = lineSpacing;
    // Only a name the list showed is stored; with nothing shown the setting stays.
    if (cbbFontName->currentIndex() >= 0) {
        config->EditFontName = cbbFontName->currentText();
    }
    config->EditFontSize = fontSize;
}

void RegisterSettingsPagesEditors()
{
    RegisterSettingsPage(QStringLiteral("TfreSettingsStandardEditor"),
                         &SettingsPageClassOf<TfreSettingsStandardEditor>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsStandardEditorFiles"),
                         &SettingsPageClassOf<TfreSettingsStandardEditorFiles>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsFormatter"),
                         &SettingsPageClassOf<TfreSettingsFormatter>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsPLSQLEditor"),
                         &SettingsPageClassOf<TfreSettingsPLSQLEditor>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsStandardEditorSource"),
                         &SettingsPageClassOf<TfreSettingsStandardEditorSource>);
    RegisterSettingsPage(QStringLiteral("TfreSettingsSQLEditor"),
                         &SettingsPageClassOf<TfreSettingsSQLEditor>);
}
