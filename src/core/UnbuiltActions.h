#pragma once

#include <QList>
#include <QString>

class QAction;
class QWidget;

// The actions, buttons and menus whose feature is not built yet. Each stays disabled (greyed, its
// key inert) with a tool tip saying that it is not available yet; a listed menu is hidden. The
// work that builds a feature turns its entries on by removing their lines from the list in
// UnbuiltActions.cpp.
struct TUnbuiltAction {
    const char *Owner;   // objectName of the window, frame or dialog that holds the component
    const char *Name;    // objectName of the action, button or menu
    const char *Feature; // what is missing, in the words of the tool tip
    // When set: the entry applies only while this answers false, and Hint is its tool tip.
    bool (*Available)() = nullptr;
    const char *Hint = nullptr;
};

const QList<TUnbuiltAction> &UnbuiltActions();
bool IsUnbuiltAction(const QString &Owner, const QString &Name);
// The tool tip of a component whose feature is missing.
QString UnbuiltActionHint(const QString &Feature);
// Whether Action was turned off by DisableUnbuiltActions.
bool IsUnbuiltAction(const QAction *Action);

// Turns off every listed component of Owner (chosen by Owner's objectName): an action joins a
// disabled action group, so that neither a later setEnabled(true) nor trigger() revives it; a
// button is disabled; a menu is hidden. Owner calls it once its components exist.
void DisableUnbuiltActions(QWidget *Owner);
