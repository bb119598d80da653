#include "workspace/SettingsGrid.h"

#include "core/ColorSelect.h"
#include "core/ConfigManager.h"
#include "core/SystemUtils.h"
#include "workspace/SettingsNumberText.h"
#include "workspace/SettingsSchemaBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

QCheckBox *GridPageCheckBox(QWidget *parent, QVBoxLayout *layout, const QString &caption,
                            const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

QGroupBox *GridPageGroup(QWidget *page, QVBoxLayout *layout, const QString &caption)
{
    auto *group = new QGroupBox(caption, page);
    layout->addWidget(group);
    return group;
}

} // namespace

TfreSettingsGrid::TfreSettingsGrid(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsGrid"));
    auto *layout = new QVBoxLayout(this);

    QGroupBox *options = GridPageGroup(this, layout, tr("Grid options"));
    auto *optionsLayout = new QVBoxLayout(options);
    chkShowNullValues = GridPageCheckBox(options, optionsLayout, tr("Show NULL values as '(null)'"),
                                         "chkShowNullValues");
    chkPromptForDelete = GridPageCheckBox(
        options, optionsLayout, tr("Prompt before deleting records"), "chkPromptForDelete");
    chkAlwaysShowEditor =
        GridPageCheckBox(options, optionsLayout, tr("Always show editor"), "chkAlwaysShowEditor");

    QGroupBox *colors = GridPageGroup(this, layout, tr("Colors"));
    auto *colorsLayout = new QGridLayout(colors);
    fraColorRowIdColumn = new TfraColorSelect(colors);
    fraColorRowIdColumn->setObjectName(QStringLiteral("fraColorRowIdColumn"));
    fraColorSequenceColumn = new TfraColorSelect(colors);
    fraColorSequenceColumn->setObjectName(QStringLiteral("fraColorSequenceColumn"));
    colorsLayout->addWidget(new QLabel(tr("Color for RowId columns"), colors), 0, 0);
    colorsLayout->addWidget(fraColorRowIdColumn, 0, 1);
    colorsLayout->addWidget(new QLabel(tr("Color for sequence columns"), colors), 1, 0);
    colorsLayout->addWidget(fraColorSequenceColumn, 1, 1);
    colorsLayout->setColumnStretch(2, 1);

    QGroupBox *autosize = GridPageGroup(this, layout, tr("Grid autosize options"));
    auto *autosizeLayout = new QGridLayout(autosize);
    chkColumnAutoSize = new QCheckBox(tr("Autosize columns"), autosize);
    chkColumnAutoSize->setObjectName(QStringLiteral("chkColumnAutoSize"));
    edtColumnMaxWidth = new QLineEdit(autosize);
    edtColumnMaxWidth->setObjectName(QStringLiteral("edtColumnMaxWidth"));
    chkColumnMinSize = new QCheckBox(tr("Minimize column width"), autosize);
    chkColumnMinSize->setObjectName(QStringLiteral("chkColumnMinSize"));
    edtColumnMinWidth = new QLineEdit(autosize);
    edtColumnMinWidth->setObjectName(QStringLiteral("edtColumnMinWidth"));
    chkColumnPreserveTitleWidth = new QCheckBox(tr("Preserve Title width"), autosize);
    chkColumnPreserveTitleWidth->setObjectName(QStringLiteral("chkColumnPreserveTitleWidth"));
    autosizeLayout->addWidget(chkColumnAutoSize, 0, 0);
    autosizeLayout->addWidget(new QLabel(tr("Maximum width"), autosize), 0, 1);
    autosizeLayout->addWidget(edtColumnMaxWidth, 0, 2);
    autosizeLayout->addWidget(chkColumnMinSize, 1, 0);
    autosizeLayout->addWidget(new QLabel(tr("Minimum width"), autosize), 1, 1);
    autosizeLayout->addWidget(edtColumnMinWidth, 1, 2);
    autosizeLayout->addWidget(chkColumnPreserveTitleWidth, 2, 0);

    QGroupBox *record = GridPageGroup(this, layout, tr("Edit record options"));
    auto *recordLayout = new QVBoxLayout(record);
    chkPopupOnAdd = GridPageCheckBox(
        record, recordLayout,
        tr("Automatically pop-up \"Edit record\" dialog on when adding a new record"),
        "chkPopupOnAdd");
    chkShowEditorOnDblClick = GridPageCheckBox(
        record, recordLayout, tr("Open pop-up \"Edit record\" dialog on double click"),
        "chkShowEditorOnDblClick");
    chkAutoSequence =
        GridPageCheckBox(record, recordLayout,
                         tr("Generate a new sequence number on dialog pop-up when field is empty"),
                         "chkAutoSequence");
    chkPopupHighlightRequired = GridPageCheckBox(
        record, recordLayout, tr("Highlight the field names for the required fields"),
        "chkPopupHighlightRequired");
    chkLoadDefaultValues = GridPageCheckBox(record, recordLayout,
                                            tr("Load default field values from table definition"),
                                            "chkLoadDefaultValues");
    auto *duplicateRow = new QHBoxLayout;
    duplicateRow->addWidget(
        new QLabel(tr("Duplicating a row includes primary key values:"), record));
    cbbDuplicateRowIncludePK = new QComboBox(record);
    cbbDuplicateRowIncludePK->setObjectName(QStringLiteral("cbbDuplicateRowIncludePK"));
    cbbDuplicateRowIncludePK->addItems({tr("Yes"), tr("No"), tr("Ask")});
    duplicateRow->addWidget(cbbDuplicateRowIncludePK);
    duplicateRow->addStretch(1);
    recordLayout->addLayout(duplicateRow);

    QGroupBox *font = GridPageGroup(this, layout, tr("Display font"));
    auto *fontLayout = new QVBoxLayout(font);
    fontLayout->addWidget(new QLabel(tr("Font used to display data"), font));
    cbxFontList = new QComboBox(font);
    cbxFontList->setObjectName(QStringLiteral("cbxFontList"));
    fontLayout->addWidget(cbxFontList);
    layout->addStretch(1);
}

void TfreSettingsGrid::LoadSettings()
{
    const TGridConfig *config = SettingsSchemaBrowserConfig()->Grid.get();
    chkShowNullValues->setChecked(config->ShowNullValues);
    chkPromptForDelete->setChecked(config->PromptForDelete);
    chkAlwaysShowEditor->setChecked(config->AlwaysShowEditor);
    fraColorRowIdColumn->SetColor(config->ColorRowIdColumn, true);
    fraColorSequenceColumn->SetColor(config->ColorSequenceColumn, true);
    chkColumnAutoSize->setChecked(config->ColumnAutoSize);
    edtColumnMaxWidth->setText(QString::number(config->ColumnMaxWidth));
    chkColumnMinSize->setChecked(config->ColumnMinSize);
    edtColumnMinWidth->setText(QString::number(config->ColumnMinWidth));
    chkColumnPreserveTitleWidth->setChecked(config->ColumnPreserveTitleWidth);
    chkPopupOnAdd->setChecked(config->PopupOnAdd);
    chkShowEditorOnDblClick->setChecked(config->ShowEditorOnDblClick);
    chkAutoSequence->setChecked(config->AutoSequence);
    chkPopupHighlightRequired->setChecked(config->PopupHighlightRequired);
    chkLoadDefaultValues->setChecked(config->LoadDefaultValues);
    cbbDuplicateRowIncludePK->setCurrentIndex(int(config->DuplicateRowIncludePK));

    // A font that is not installed here (another platform's default) shows as the desktop's
    // general font, which is what the grids draw with: OK stores what is shown.
    QStringList fonts = QFontDatabase::families();
    fonts.removeDuplicates();
    fonts.sort(Qt::CaseInsensitive);
    cbxFontList->clear();
    cbxFontList->addItems(fonts);
    cbxFontList->setCurrentIndex(
        cbxFontList->findText(InstalledFontFamily(config->DefaultFontName, fkGeneral),
                              Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfreSettingsGrid::SaveSettings()
{
    // Both widths are read before anything is stored, so a refused one leaves the item as it was.
    const qint32 maxWidth = SettingsExactNumber(edtColumnMaxWidth->text());
    const qint32 minWidth = SettingsExactNumber(edtColumnMinWidth->text());
    TGridConfig *config = SettingsSchemaBrowserConfig()->Grid.get();
    config->ShowNullValues = chkShowNullValues->isChecked();
    config->PromptForDelete = chkPromptForDelete->isChecked();
    config->AlwaysShowEditor = chkAlwaysShowEditor->isChecked();
    config->ColorRowIdColumn = fraColorRowIdColumn->SelectionColor();
    config->ColorSequenceColumn = fraColorSequenceColumn->SelectionColor();
    config->ColumnAutoSize = chkColumnAutoSize->isChecked();
    config->ColumnMaxWidth = maxWidth;
    config->ColumnMinSize = chkColumnMinSize->isChecked();
    config->ColumnMinWidth = minWidth;
    config->ColumnPreserveTitleWidth = chkColumnPreserveTitleWidth->isChecked();
    config->PopupOnAdd = chkPopupOnAdd->isChecked();
    config->ShowEditorOnDblClick = chkShowEditorOnDblClick->isChecked();
    config->AutoSequence = chkAutoSequence->isChecked();
    config->PopupHighlightRequired = chkPopupHighlightRequired->isChecked();
    config->LoadDefaultValues = chkLoadDefaultValues->isChecked();
    const int duplicate = cbbDuplicateRowIncludePK->currentIndex();
    if (duplicate >= int(ipYes) && duplicate <= int(ipPrompt)) {
        config->DuplicateRowIncludePK = TDuplicateRowIncludePK(duplicate);
    }
    if (cbxFontList->currentIndex() >= 0) {
        config->DefaultFontName = cbxFontList->currentText();
    }
}
