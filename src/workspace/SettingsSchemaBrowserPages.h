#pragma once

#include "workspace/SettingsGrid.h"
#include "workspace/SettingsPageRegistry.h"
#include "workspace/SettingsSchemaBrowser.h"
#include "workspace/SettingsSource.h"

// Adds the schema browser's pages (Schema browser, Data grid, Source) to the settings dialog;
// the start-up calls it once.
inline void RegisterSettingsPagesSchemaBrowser()
{
    RegisterSettingsPage(QStringLiteral("TfreSettingsSchemaBrowser"),
                         [](QWidget *owner) -> TfreBasicSettingsPage * {
                             return new TfreSettingsSchemaBrowser(owner);
                         });
    RegisterSettingsPage(
        QStringLiteral("TfreSettingsGrid"),
        [](QWidget *owner) -> TfreBasicSettingsPage * { return new TfreSettingsGrid(owner); });
    RegisterSettingsPage(
        QStringLiteral("TfreSettingsSource"),
        [](QWidget *owner) -> TfreBasicSettingsPage * { return new TfreSettingsSource(owner); });
}
