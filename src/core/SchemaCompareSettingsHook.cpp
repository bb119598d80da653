#include "core/SchemaCompareSettingsHook.h"

#include "core/DialogManager.h"

#include <stdexcept>

namespace
{

TBasicSettingsPageClass &InstalledPage()
{
    static TBasicSettingsPageClass page = nullptr;
    return page;
}

} // namespace

void SetSchemaCompareSettingsPageClass(TBasicSettingsPageClass PageClass)
{
    InstalledPage() = PageClass;
}

TBasicSettingsPageClass SchemaCompareSettingsPageClass()
{
    return InstalledPage();
}

bool SchemaCompareSettingsPageInstalled()
{
    return InstalledPage() != nullptr;
}

void ShowSchemaCompareSettings(QWidget *Owner)
{
    if (!InstalledPage()) {
        throw std::runtime_error("The schema compare settings are not available.");
    }
    TfrmSinglePageSettings dialog(Owner, InstalledPage());
    TDialogManager::ExecModal(&dialog);
}
