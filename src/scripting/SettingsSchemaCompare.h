#pragma once

#include "core/BasicSettingsPage.h"

class QListWidget;

// The "Schema compare" settings page: the six switches of what a schema comparison ignores. The
// settings dialog lists it; the script exporter shows it alone.
class TfreSettingsSchemaCompare : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsSchemaCompare(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Schema compare"); }
    void LoadSettings() override;
    void SaveSettings() override;

    QListWidget *clxOptions = nullptr; // one checkable line per switch
};

// Shows the schema compare page alone in the single-page settings dialog, modally. OK takes the
// switches over in memory; they apply from the next comparison. Returns the dialog's result.
int ShowSchemaCompareSettings(QWidget *owner);
