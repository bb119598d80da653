#pragma once

#include "core/BasicSettingsPage.h"

class QWidget;

// The schema compare settings page, which the script exporter shows alone in the single-page
// settings dialog. The page's own unit installs its class at start-up; until then the exporter's
// Settings button stays disabled.
void SetSchemaCompareSettingsPageClass(TBasicSettingsPageClass PageClass);
TBasicSettingsPageClass SchemaCompareSettingsPageClass();
bool SchemaCompareSettingsPageInstalled();

// Shows the installed page alone, modally, with Owner as owner. Raises when none is installed.
void ShowSchemaCompareSettings(QWidget *Owner);
