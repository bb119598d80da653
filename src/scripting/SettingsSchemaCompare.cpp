#include "scripting/SettingsSchemaCompare.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

TSchemaCompareConfig *SchemaCompareSettings()
{
    if (ConfigManager) {
        return ConfigManager->SchemaCompare();
    }
    static std::unique_ptr<TSchemaCompareConfig> defaults =
        TConfigItem::Make<TSchemaCompareConfig>(nullptr, QStringLiteral("SchemaCompare"));
    return defaults.get();
}

// The switches in the order of the page's lines.
QList<bool *> SchemaCompareSwitches(TSchemaCompareConfig *config)
{
    return {&config->IndexIgnoreLobIndexes,     &config->IndexIgnoreTablespace,
            &config->TableIgnoreColumnComments, &config->TableIgnoreColumnOrder,
            &config->TableIgnoreComment,        &config->TableIgnoreConstraintOrder};
}

} // namespace

TfreSettingsSchemaCompare::TfreSettingsSchemaCompare(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsSchemaCompare"));
    auto *layout = new QVBoxLayout(this);
    clxOptions = new QListWidget(this);
    clxOptions->setObjectName(QStringLiteral("clxOptions"));
    const QStringList lines{
        tr("Indexes: Ignore LOB indexes"),    tr("Indexes: Ignore tablespace names"),
        tr("Tables: Ignore column comments"), tr("Tables: Ignore column order"),
        tr("Tables: Ignore comment"),         tr("Tables: Ignore constraint order"),
    };
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(line, clxOptions);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(clxOptions);
    resize(360, 180);
}

void TfreSettingsSchemaCompare::LoadSettings()
{
    const QList<bool *> switches = SchemaCompareSwitches(SchemaCompareSettings());
    for (qsizetype i = 0; i < switches.size(); ++i) {
        clxOptions->item(int(i))->setCheckState(*switches[i] ? Qt::Checked : Qt::Unchecked);
    }
}

void TfreSettingsSchemaCompare::SaveSettings()
{
    const QList<bool *> switches = SchemaCompareSwitches(SchemaCompareSettings());
    for (qsizetype i = 0; i < switches.size(); ++i) {
        *switches[i] = clxOptions->item(int(i))->checkState() == Qt::Checked;
    }
}

int ShowSchemaCompareSettings(QWidget *owner)
{
    TfrmSinglePageSettings dialog(owner, &SettingsPageClassOf<TfreSettingsSchemaCompare>);
    return TDialogManager::ExecModal(&dialog);
}
