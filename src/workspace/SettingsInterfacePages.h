/*
 * Pairs each page's class name with a small factory function, so registering builds no widget and
 * a page is made only when its factory is called with an owner. The function is inline so that
 * several source files can include this header without defining it twice.
 */
#pragma once

#include "workspace/SettingsColors.h"
#include "workspace/SettingsInterface.h"
#include "workspace/SettingsNavigator.h"
#include "workspace/SettingsPageRegistry.h"
#include "workspace/SettingsSuppressedMessages.h"

// Adds the main window's look pages (Interface, Colors, Navigator, Messages) to the settings
// dialog; the start-up calls it once.
inline void RegisterSettingsPagesInterface()
{
    // The lambda names its return type so that it yields the base class pointer instead of the
    // derived one.
    RegisterSettingsPage(
        QStringLiteral("TfreSettingsInterface"),
        [](QWidget *owner) -> TfreBasicSettingsPage * { return new TfreSettingsInterface(owner); });
    RegisterSettingsPage(
        QStringLiteral("TfreSettingsColors"),
        [](QWidget *owner) -> TfreBasicSettingsPage * { return new TfreSettingsColors(owner); });
    RegisterSettingsPage(
        QStringLiteral("TfreSettingsNavigator"),
        [](QWidget *owner) -> TfreBasicSettingsPage * { return new TfreSettingsNavigator(owner); });
    RegisterSettingsPage(QStringLiteral("TfreSettingsSuppressedMessages"),
                         [](QWidget *owner) -> TfreBasicSettingsPage * {
                             return new TfreSettingsSuppressedMessages(owner);
                         });
}
