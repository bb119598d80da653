#include "workspace/SettingsSchemaBrowser.h"

#include "core/ConfigManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <memory>

TSchemaBrowserConfig *SettingsSchemaBrowserConfig()
{
    if (ConfigManager && ConfigManager->SchemaBrowser()) {
        return ConfigManager->SchemaBrowser();
    }
    static std::unique_ptr<TSchemaBrowserConfig> defaults =
        TConfigItem::Make<TSchemaBrowserConfig>(nullptr, QStringLiteral("SchemaBrowser"));
    return defaults.get();
}

namespace
{

QCheckBox *SchemaBrowserPageCheckBox(QWidget *parent, QVBoxLayout *layout, const QString &caption,
                                     const char *name)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

} // namespace

TfreSettingsSchemaBrowser::TfreSettingsSchemaBrowser(QWidget *owner) : TfreBasicSettingsPage(owner)
{
    setObjectName(QStringLiteral("freSettingsSchemaBrowser"));
    auto *layout = new QVBoxLayout(this);

    auto *lists = new QFormLayout;
    cbbNavigatorType = new QComboBox(this);
    cbbNavigatorType->setObjectName(QStringLiteral("cbbNavigatorType"));
    cbbNavigatorType->addItems({tr("Tab set"), tr("Combobox")});
    lists->addRow(tr("Navigator type"), cbbNavigatorType);
    cbbDefaultObjectType = new QComboBox(this);
    cbbDefaultObjectType->setObjectName(QStringLiteral("cbbDefaultObjectType"));
    cbbDefaultObjectType->addItems(
        {QStringLiteral("Constraints"), QStringLiteral("Directories"), QStringLiteral("Indexes"),
         QStringLiteral("Jobs"), QStringLiteral("Procs"), QStringLiteral("Recyclebin"),
         QStringLiteral("Roles"), QStringLiteral("Scheduler"), QStringLiteral("Sequences"),
         QStringLiteral("Synonyms"), QStringLiteral("Tables"), QStringLiteral("Triggers"),
         QStringLiteral("Users"), QStringLiteral("Views")});
    cbbDefaultObjectType->model()->sort(0);
    lists->addRow(tr("Default object type"), cbbDefaultObjectType);
    layout->addLayout(lists);

    chkShowQuickNavigator = SchemaBrowserPageCheckBox(
        this, layout, tr("Show quick navigator toolbar"), "chkShowQuickNavigator");
    chkRightTabSetMultiLine = SchemaBrowserPageCheckBox(
        this, layout, tr("Show right hand tabset as multiline"), "chkRightTabSetMultiLine");
    chkShowObjectChanges = SchemaBrowserPageCheckBox(
        this, layout, tr("Show object creation and last modified date / time"),
        "chkShowObjectChanges");
    chkOnlyOwners = SchemaBrowserPageCheckBox(
        this, layout, tr("Only show users in schema selection that own objects"), "chkOnlyOwners");
    chkOpenSourceOnDoubleClick = SchemaBrowserPageCheckBox(
        this, layout, tr("Open source code of object on double click on object name"),
        "chkOpenSourceOnDoubleClick");

    auto *specific = new QGroupBox(tr("Object type specific"), this);
    auto *specificLayout = new QVBoxLayout(specific);
    chkUnderlinePKColumns = SchemaBrowserPageCheckBox(
        specific, specificLayout, tr("Underline primary key columns"), "chkUnderlinePKColumns");
    chkOpenPackageAndBodySeperated = SchemaBrowserPageCheckBox(
        specific, specificLayout,
        tr("Open package and body source on as seperate files in PL/SQL editor"),
        "chkOpenPackageAndBodySeperated");
    chkShowJobNumbers = SchemaBrowserPageCheckBox(
        specific, specificLayout, tr("Show numbers of database jobs (in browse list)"),
        "chkShowJobNumbers");
    chkIncludeObjectTables = SchemaBrowserPageCheckBox(
        specific, specificLayout, tr("Include object tables in table list (can be slow!)"),
        "chkIncludeObjectTables");
    layout->addWidget(specific);
    layout->addStretch(1);
}

void TfreSettingsSchemaBrowser::LoadSettings()
{
    const TSchemaBrowserConfig *config = SettingsSchemaBrowserConfig();
    cbbNavigatorType->setCurrentIndex(int(config->NavigatorType));
    cbbDefaultObjectType->setCurrentIndex(cbbDefaultObjectType->findText(
        config->DefaultObjectType, Qt::MatchExactly | Qt::MatchCaseSensitive));
    chkShowQuickNavigator->setChecked(config->ShowQuickNavigator);
    chkRightTabSetMultiLine->setChecked(config->RightTabSetMultiLine);
    chkShowObjectChanges->setChecked(config->ShowObjectChanges);
    chkOnlyOwners->setChecked(config->OnlyOwners);
    chkOpenSourceOnDoubleClick->setChecked(config->OpenSourceOnDoubleClick);
    chkUnderlinePKColumns->setChecked(config->UnderlinePKColumns);
    chkOpenPackageAndBodySeperated->setChecked(config->OpenPackageAndBodySeperated);
    chkShowJobNumbers->setChecked(config->ShowJobNumbers);
    chkIncludeObjectTables->setChecked(config->IncludeObjectTables);
}

void TfreSettingsSchemaBrowser::SaveSettings()
{
    TSchemaBrowserConfig *config = SettingsSchemaBrowserConfig();
    const int navigator = cbbNavigatorType->currentIndex();
    if (navigator >= int(bntTabs) && navigator <= int(bntCombobox)) {
        config->NavigatorType = TBrowserNavigatorType(navigator);
    }
    // The browser opens on its first kind when the setting is empty.
    config->DefaultObjectType = cbbDefaultObjectType->currentText();
    config->ShowQuickNavigator = chkShowQuickNavigator->isChecked();
    config->RightTabSetMultiLine = chkRightTabSetMultiLine->isChecked();
    config->ShowObjectChanges = chkShowObjectChanges->isChecked();
    config->OnlyOwners = chkOnlyOwners->isChecked();
    config->OpenSourceOnDoubleClick = chkOpenSourceOnDoubleClick->isChecked();
    config->UnderlinePKColumns = chkUnderlinePKColumns->isChecked();
    config->OpenPackageAndBodySeperated = chkOpenPackageAndBodySeperated->isChecked();
    config->ShowJobNumbers = chkShowJobNumbers->isChecked();
    config->IncludeObjectTables = chkIncludeObjectTables->isChecked();
}
