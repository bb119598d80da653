#pragma once

#include "core/ConfigManager.h"

#include <QColor>

class QWidget;

// The configuration items the program frame reads. Before the configuration store exists (and in
// tests that make no store) these are items holding their defaults, so the frame never reads
// through a null store.
TGeneralConfig *GeneralConfig();
TInterfaceConfig *InterfaceConfig();
TOracleConfig *OracleConfig();

// A configured colour on screen; clNone and clDefault give an invalid colour.
QColor ConfigColor(TColor color);

// Writes the navigator width and nothing else of the Interface item.
void WriteNavigatorSize();
// Window geometry under FormPos\<class name>; nothing happens without a store.
void ReadFormPos(QWidget *form);
void WriteFormPos(QWidget *form);

// The configuration store's life: made first by the main window (moving the legacy key and
// reading the whole configuration) and freed last.
void CreateConfigStore();
void FreeConfigStore();
