#pragma once

class QWidget;

// Text editors (QScintilla) take many keys for themselves before the window's shortcuts see
// them: Ctrl+Shift+T copies the line, Ctrl+U lowers the case, and so on. Routed, an editor leaves
// every key that an enabled action of its window (any action on the editor or a widget above it,
// up to the main window) holds as a shortcut to that action, and swallows the key of an action
// whose feature is not built yet, so that such a key is inert and types nothing either. Keys of
// other disabled actions stay the editor's.
void RouteWindowShortcuts(QWidget *Editor);
