#include "workspace/SettingsStandardEditorSource.h"

#include "core/ColorSelect.h"
#include "editors/EditorSettings.h"
#include "workspace/SettingsNumberText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

QCheckBox *SourcePageCheck(QWidget *parent, QFormLayout *layout, const char *name,
                           const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addRow(box);
    return box;
}

} // namespace

TfreSettingsStandardEditorSource::TfreSettingsStandardEditorSource(QWidget *owner)
    : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsStandardEditorSource"));
    auto *layout = new QVBoxLayout(this);

    auto *tabs = new QGroupBox(tr("Use of tabs"), this);
    auto *tabsLayout = new QFormLayout(tabs);
    chkWantTabs = SourcePageCheck(tabs, tabsLayout, "chkWantTabs", tr("Accept tabs as input"));
    chkTabsToSpaces =
        SourcePageCheck(tabs, tabsLayout, "chkTabsToSpaces", tr("Convert tabs to spaces"));
    chkSmartTabs =
        SourcePageCheck(tabs, tabsLayout, "chkSmartTabs", tr("Use smart tabs for indentation"));
    edtTabWidth = new QLineEdit(tabs);
    edtTabWidth->setObjectName(QStringLiteral("edtTabWidth"));
    tabsLayout->addRow(tr("Tab width"), edtTabWidth);
    edtIndentWidth = new QLineEdit(tabs);
    edtIndentWidth->setObjectName(QStringLiteral("edtIndentWidth"));
    tabsLayout->addRow(tr("Indentation width"), edtIndentWidth);
    layout->addWidget(tabs);

    auto *cursor = new QGroupBox(tr("Editor cursor"), this);
    auto *cursorLayout = new QFormLayout(cursor);
    chkCursorPastEol =
        SourcePageCheck(cursor, cursorLayout, "chkCursorPastEol", tr("Cursor past end of line"));
    chkPasteInLine = SourcePageCheck(cursor, cursorLayout, "chkPasteInLine",
                                     tr("Paste text in line with cursor position"));
    layout->addWidget(cursor);

    auto *braces = new QGroupBox(tr(" Highlight matching braces "), this);
    auto *bracesLayout = new QFormLayout(braces);
    chkMatchingBracketsEnabled =
        SourcePageCheck(braces, bracesLayout, "chkMatchingBracketsEnabled", tr("Enabled"));
    fraMatchingBracketsFGColor = new TfraColorSelect(braces);
    fraMatchingBracketsFGColor->setObjectName(QStringLiteral("fraMatchingBracketsFGColor"));
    bracesLayout->addRow(tr("Foreground color"), fraMatchingBracketsFGColor);
    fraMatchingBracketsBGColor = new TfraColorSelect(braces);
    fraMatchingBracketsBGColor->setObjectName(QStringLiteral("fraMatchingBracketsBGColor"));
    bracesLayout->addRow(tr("Background color"), fraMatchingBracketsBGColor);
    layout->addWidget(braces);
    layout->addStretch(1);
}

void TfreSettingsStandardEditorSource::LoadSettings()
{
    const TEditorConfig *config = StandardEditorConfig();
    chkWantTabs->setChecked(config->EditWantTabs);
    chkTabsToSpaces->setChecked(config->EditTabsToSpaces);
    chkSmartTabs->setChecked(config->EditSmartTabs);
    edtTabWidth->setText(QString::number(config->EditTabWidth));
    edtIndentWidth->setText(QString::number(config->EditIndentWidth));
    chkCursorPastEol->setChecked(config->EditCursorPastEol);
    chkPasteInLine->setChecked(config->PasteInLine);
    chkMatchingBracketsEnabled->setChecked(config->MatchingBrackets->Enabled);
    fraMatchingBracketsFGColor->SetSelectionColor(config->MatchingBrackets->FGColor);
    fraMatchingBracketsBGColor->SetSelectionColor(config->MatchingBrackets->BGColor);
}

void TfreSettingsStandardEditorSource::SaveSettings()
{
    const int tabWidth = SettingsZeroLedNumber(edtTabWidth->text());
    const int indentWidth = SettingsZeroLedNumber(edtIndentWidth->text());

    TEditorConfig *config = StandardEditorConfig();
    config->EditWantTabs = chkWantTabs->isChecked();
    config->EditTabsToSpaces = chkTabsToSpaces->isChecked();
    config->EditSmartTabs = chkSmartTabs->isChecked();
    config->EditTabWidth = tabWidth;
    config->EditIndentWidth = indentWidth;
    config->EditCursorPastEol = chkCursorPastEol->isChecked();
    config->PasteInLine = chkPasteInLine->isChecked();
    config->MatchingBrackets->Enabled = chkMatchingBracketsEnabled->isChecked();
    config->MatchingBrackets->FGColor = fraMatchingBracketsFGColor->SelectionColor();
    config->MatchingBrackets->BGColor = fraMatchingBracketsBGColor->SelectionColor();
}
