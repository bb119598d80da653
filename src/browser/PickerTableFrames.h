#pragma once

// The tables and columns picker's object list and table browser frame: the browser side of the
// factory the picker asks (src/editors/PickerFrames.h).

class QWidget;

// Hides the actions of a table browser frame that make no sense beside an editor: dropping the
// table and moving tables to another tablespace.
void HidePickerFrameActions(QWidget *Frame);

// Installs the factory; the schema browser's registration does it at start-up.
void RegisterPickerFrames();
