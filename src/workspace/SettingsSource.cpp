#include "workspace/SettingsSource.h"

#include "core/ConfigManager.h"
#include "workspace/SettingsSchemaBrowser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace
{

QCheckBox *SourcePageCheckBox(QWidget *parent, QVBoxLayout *layout, const QString &caption,
                              const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

QVBoxLayout *SourcePageGroup(QWidget *page, QVBoxLayout *layout, const QString &caption)
{
    auto *group = new QGroupBox(caption, page);
    layout->addWidget(group);
    return new QVBoxLayout(group);
}

} // namespace

TfreSettingsSource::TfreSettingsSource(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsSource"));
    auto *layout = new QVBoxLayout(this);
    QVBoxLayout *storage = SourcePageGroup(this, layout, tr("Storage"));
    chkStorageOnIndexes = SourcePageCheckBox(
        storage->parentWidget(), storage, tr("Include STORAGE clause on CREATE INDEX statements"),
        "chkStorageOnIndexes");
    chkStorageOnTables = SourcePageCheckBox(storage->parentWidget(), storage,
                                            tr("Include STORAGE clause on CREATE TABLE statements"),
                                            "chkStorageOnTables");
    QVBoxLayout *views = SourcePageGroup(this, layout, tr("Views"));
    chkColumnsInView = SourcePageCheckBox(views->parentWidget(), views,
                                          tr("Enumerate columns list in CREATE VIEW statements"),
                                          "chkColumnsInView");
    chkForceCreateViews = SourcePageCheckBox(
        views->parentWidget(), views, tr("Use FORCE when creating views"), "chkForceCreateViews");
    QVBoxLayout *misc = SourcePageGroup(this, layout, tr("Miscellaneous"));
    chkPreserveJobNos = SourcePageCheckBox(misc->parentWidget(), misc,
                                           tr("Preserve existing job numbers when creating jobs"),
                                           "chkPreserveJobNos");
    chkUseDbmsMetaData = SourcePageCheckBox(
        misc->parentWidget(), misc, tr("Use DBMS_METADATA to generate script (when possible)"),
        "chkUseDbmsMetaData");
    layout->addStretch(1);
}

void TfreSettingsSource::LoadSettings()
{
    const TSourceConfig *config = SettingsSchemaBrowserConfig()->Source.get();
    chkStorageOnIndexes->setChecked(config->StorageOnIndexes);
    chkStorageOnTables->setChecked(config->StorageOnTables);
    chkColumnsInView->setChecked(config->ColumnsInView);
    chkForceCreateViews->setChecked(config->ForceCreateViews);
    chkPreserveJobNos->setChecked(config->PreserveJobNos);
    chkUseDbmsMetaData->setChecked(config->UseDbmsMetaData);
}

void TfreSettingsSource::SaveSettings()
{
    TSourceConfig *config = SettingsSchemaBrowserConfig()->Source.get();
    config->StorageOnIndexes = chkStorageOnIndexes->isChecked();
    config->StorageOnTables = chkStorageOnTables->isChecked();
    config->ColumnsInView = chkColumnsInView->isChecked();
    config->ForceCreateViews = chkForceCreateViews->isChecked();
    config->PreserveJobNos = chkPreserveJobNos->isChecked();
    config->UseDbmsMetaData = chkUseDbmsMetaData->isChecked();
}
