#include "workspace/SettingsPLSQLEditor.h"

#include "editors/EditorSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfreSettingsPLSQLEditor::TfreSettingsPLSQLEditor(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsPLSQLEditor"));
    auto *layout = new QVBoxLayout(this);
    chkScriptShowExecuteMessage = new QCheckBox(tr("Show error dialog after execute"), this);
    chkScriptShowExecuteMessage->setObjectName(QStringLiteral("chkScriptShowExecuteMessage"));
    chkSourceFromDatabaseIsModified =
        new QCheckBox(tr("Consider source loaded from database as modified"), this);
    chkSourceFromDatabaseIsModified->setObjectName(
        QStringLiteral("chkSourceFromDatabaseIsModified"));
    chkShowElementLineNrs = new QCheckBox(tr("Display line numbers from object start"), this);
    chkShowElementLineNrs->setObjectName(QStringLiteral("chkShowElementLineNrs"));
    layout->addWidget(chkScriptShowExecuteMessage);
    layout->addWidget(chkSourceFromDatabaseIsModified);
    layout->addWidget(chkShowElementLineNrs);
    layout->addStretch(1);
}

void TfreSettingsPLSQLEditor::LoadSettings()
{
    const TPLSQLEditorConfig *config = StandardEditorConfig()->PLSQLEditor.get();
    chkScriptShowExecuteMessage->setChecked(config->ScriptShowExecuteMessage);
    chkSourceFromDatabaseIsModified->setChecked(config->SourceFromDatabaseIsModified);
    chkShowElementLineNrs->setChecked(config->ShowElementLineNrs);
}

void TfreSettingsPLSQLEditor::SaveSettings()
{
    TPLSQLEditorConfig *config = StandardEditorConfig()->PLSQLEditor.get();
    config->ScriptShowExecuteMessage = chkScriptShowExecuteMessage->isChecked();
    config->SourceFromDatabaseIsModified = chkSourceFromDatabaseIsModified->isChecked();
    config->ShowElementLineNrs = chkShowElementLineNrs->isChecked();
}
