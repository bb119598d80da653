#pragma once

#include <QString>

// Parts of the program that need large libraries few sessions use (Qt WebEngine, Qt Charts) are
// modules beside the program's library, loaded when first needed, so that the start-up does not
// map and relocate those libraries.

// Symbol of the module File (a file name) in the folder of the program's library; nullptr, with
// *Error saying why, when the module or the symbol cannot be loaded. A module stays loaded.
void *ResolveModuleSymbol(const QString &File, const char *Symbol, QString *Error);
