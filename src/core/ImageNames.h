#pragma once

#include <QList>
#include <QString>

// The shared image lists an image index can point into.
enum TImageListKind {
    ilkMain,    // the main menu and toolbar images
    ilkToolbar, // the toolbar images of the object kinds
};

// One image of a list and the freedesktop icon name that shows it.
struct TImageName {
    TImageListKind List;
    int Index;
    const char *IconName;
};

// One action that its window makes without an image index, and the index it takes.
struct TActionImage {
    const char *ActionName;
    int Index; // into the main list
};

// The icon theme whose icons the images show: found on any desktop, also without one.
inline constexpr const char *BrenvoIconTheme = "breeze";

// The main list's indexes from this one up are the program's own: they stand for the actions
// that the window designs leave without an image.
inline constexpr int FirstOwnImageIndex = 1000;

// The icon name of an image; empty when the image is drawn in code.
QString ImageIconName(TImageListKind List, int Index);
// Every image that has an icon name.
const QList<TImageName> &ImageIconNames();

// The main-list image of an action its window makes without one, by the action's object name;
// -1 when it has none.
int ActionImageIndex(const QString &ActionName);
const QList<TActionImage> &ActionImageIndexes();
