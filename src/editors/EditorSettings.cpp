#include "editors/EditorSettings.h"

TEditorConfig *StandardEditorConfig()
{
    if (ConfigManager != nullptr) {
        return ConfigManager->StandardEditor();
    }
    static const std::unique_ptr<TEditorConfig> defaults =
        TConfigItem::Make<TEditorConfig>(nullptr, QStringLiteral("StandardEditor"));
    return defaults.get();
}

void WriteEditorConfigItem(TConfigItem *Item)
{
    if (ConfigManager != nullptr && Item != nullptr) {
        ConfigManager->WriteConfigItem(Item);
    }
}
