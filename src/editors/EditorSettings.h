#pragma once

#include "core/ConfigManager.h"

// The StandardEditor item of the configuration store; before the store exists (and in tests that
// make none) an item holding its defaults, so editors never read through a null store.
TEditorConfig *StandardEditorConfig();
// Writes an item of the StandardEditor branch when a store exists.
void WriteEditorConfigItem(TConfigItem *Item);
