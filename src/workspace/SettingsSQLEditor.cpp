#include "workspace/SettingsSQLEditor.h"

#include "editors/EditorSettings.h"
#include "editors/SourceCodeManager.h"
#include "workspace/SettingsNumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QCheckBox *SQLEditorPageCheck(QWidget *parent, QFormLayout *layout, const char *name,
                              const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addRow(box);
    return box;
}

} // namespace

TfreSettingsSQLEditor::TfreSettingsSQLEditor(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsSQLEditor"));
    auto *layout = new QVBoxLayout(this);

    auto *general = new QFormLayout;
    speSQLHistorySize = new QSpinBox(this);
    speSQLHistorySize->setObjectName(QStringLiteral("speSQLHistorySize"));
    speSQLHistorySize->setRange(5, 99);
    speSQLHistorySize->setSingleStep(5);
    general->addRow(tr("SQL history count"), speSQLHistorySize);
    cbbCodeLanguage = new QComboBox(this);
    cbbCodeLanguage->setObjectName(QStringLiteral("cbbCodeLanguage"));
    general->addRow(tr("Strip/make code"), cbbCodeLanguage);
    chkCountAllRecords = SQLEditorPageCheck(this, general, "chkCountAllRecords",
                                            tr("Count all records (slows down performance)"));
    chkRowIDtoChar = SQLEditorPageCheck(this, general, "chkRowIDtoChar",
                                        tr("Enable selection of ROWID in data grids"));
    chkScriptUpdateExecutePosition =
        SQLEditorPageCheck(this, general, "chkScriptUpdateExecutePosition",
                           tr("Always update script execution position  (slows down performance)"));
    chkScriptOpenIncludeFile =
        SQLEditorPageCheck(this, general, "chkScriptOpenIncludeFile",
                           tr("Always open script include files at execution"));
    chkScriptShowExecuteMessage =
        SQLEditorPageCheck(this, general, "chkScriptShowExecuteMessage",
                           tr("Show nr of errors dialog after script execute"));
    chkSourceFromDatabaseIsModified =
        SQLEditorPageCheck(this, general, "chkSourceFromDatabaseIsModified",
                           tr("Consider source loaded from database as modified"));
    layout->addLayout(general);

    auto *output = new QGroupBox(tr("Options for script output"), this);
    auto *outputLayout = new QFormLayout(output);
    chkScriptOutputData =
        SQLEditorPageCheck(output, outputLayout, "chkScriptOutputData", tr("Data"));
    chkScriptOutputDBMSOutput =
        SQLEditorPageCheck(output, outputLayout, "chkScriptOutputDBMSOutput", tr("DBMS output"));
    chkScriptOutputError =
        SQLEditorPageCheck(output, outputLayout, "chkScriptOutputError", tr("Errors"));
    chkScriptOutputFeedback =
        SQLEditorPageCheck(output, outputLayout, "chkScriptOutputFeedback", tr("Feedback"));
    chkScriptOutputSQL = SQLEditorPageCheck(output, outputLayout, "chkScriptOutputSQL",
                                            tr("Replicate SQL statements"));
    chkScriptOutputNonSQL = SQLEditorPageCheck(output, outputLayout, "chkScriptOutputNonSQL",
                                               tr("Replicate non-SQL statements"));
    layout->addWidget(output);

    auto *execute = new QGroupBox(tr("Execute statements"), this);
    auto *executeLayout = new QFormLayout(execute);
    chkForceSemiColon = SQLEditorPageCheck(execute, executeLayout, "chkForceSemiColon",
                                           tr("Force semi-colon for DDL statements"));
    edtDBMSOutputBufferSize = new QLineEdit(execute);
    edtDBMSOutputBufferSize->setObjectName(QStringLiteral("edtDBMSOutputBufferSize"));
    executeLayout->addRow(tr("DBMS Output buffer size"), edtDBMSOutputBufferSize);
    layout->addWidget(execute);
    layout->addStretch(1);
}

void TfreSettingsSQLEditor::LoadSettings()
{
    const TSQLEditorConfig *config = StandardEditorConfig()->SQLEditor.get();
    speSQLHistorySize->setValue(config->SQLHistorySize);
    cbbCodeLanguage->clear();
    for (int language = clCPlusPlus; language <= clVBasic; ++language) {
        cbbCodeLanguage->addItem(
            TSourceCodeManager::CodeLanguageName(TEditorCodeLanguage(language)));
    }
    cbbCodeLanguage->setCurrentIndex(int(config->CodeLanguage));
    chkCountAllRecords->setChecked(config->CountAllRecords);
    chkRowIDtoChar->setChecked(config->RowIDtoChar);
    chkScriptUpdateExecutePosition->setChecked(config->ScriptUpdateExecutePosition);
    chkScriptOpenIncludeFile->setChecked(config->ScriptOpenIncludeFile);
    chkScriptShowExecuteMessage->setChecked(config->ScriptShowExecuteMessage);
    chkSourceFromDatabaseIsModified->setChecked(config->SourceFromDatabaseIsModified);
    chkScriptOutputData->setChecked(config->ScriptOutputData);
    chkScriptOutputDBMSOutput->setChecked(config->ScriptOutputDBMSOutput);
    chkScriptOutputError->setChecked(config->ScriptOutputError);
    chkScriptOutputFeedback->setChecked(config->ScriptOutputFeedback);
    chkScriptOutputSQL->setChecked(config->ScriptOutputSQL);
    chkScriptOutputNonSQL->setChecked(config->ScriptOutputNonSQL);
    chkForceSemiColon->setChecked(config->ForceSemiColon);
    edtDBMSOutputBufferSize->setText(QString::number(config->DBMSOutputBufferSize));
}

void TfreSettingsSQLEditor::SaveSettings()
{
    const int historySize = SettingsZeroLedNumber(speSQLHistorySize->text(), false);
    const int bufferSize = SettingsZeroLedNumber(edtDBMSOutputBufferSize->text(), false);

    TSQLEditorConfig *config = StandardEditorConfig()->SQLEditor.get();
    config->SQLHistorySize = historySize;
    const int language = cbbCodeLanguage->currentIndex();
    if (language >= int(clCPlusPlus) && language <= int(clVBasic)) {
        config->CodeLanguage = TEditorCodeLanguage(language);
    }
    config->CountAllRecords = chkCountAllRecords->isChecked();
    config->RowIDtoChar = chkRowIDtoChar->isChecked();
    config->ScriptUpdateExecutePosition = chkScriptUpdateExecutePosition->isChecked();
    config->ScriptOpenIncludeFile = chkScriptOpenIncludeFile->isChecked();
    config->ScriptShowExecuteMessage = chkScriptShowExecuteMessage->isChecked();
    config->SourceFromDatabaseIsModified = chkSourceFromDatabaseIsModified->isChecked();
    config->ScriptOutputData = chkScriptOutputData->isChecked();
    config->ScriptOutputDBMSOutput = chkScriptOutputDBMSOutput->isChecked();
    config->ScriptOutputError = chkScriptOutputError->isChecked();
    config->ScriptOutputFeedback = chkScriptOutputFeedback->isChecked();
    config->ScriptOutputSQL = chkScriptOutputSQL->isChecked();
    config->ScriptOutputNonSQL = chkScriptOutputNonSQL->isChecked();
    config->ForceSemiColon = chkForceSemiColon->isChecked();
    config->DBMSOutputBufferSize = bufferSize;
}
