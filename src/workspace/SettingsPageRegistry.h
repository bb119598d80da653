#pragma once
#include <QString>
#include <functional>
class QWidget;
class TfreBasicSettingsPage;
using TSettingsPageFactory = std::function<TfreBasicSettingsPage *(QWidget *)>;
// Adds a page class to the settings dialog's tree; the dialog places it by its class name.
void RegisterSettingsPage(const QString &ClassName, TSettingsPageFactory Factory);
