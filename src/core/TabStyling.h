#pragma once

#include "core/FrameConfig.h"

#include <QColor>
#include <QObject>
#include <QRect>

class QAction;
class QImage;
class QPainter;
class QTabBar;
class QTabWidget;
class QToolBar;
class QWidget;

// A component's tag: a free integer its owner gives it (a page control tagged other than 0 is
// styled by its owner, not by the settings broadcast).
inline int ComponentTag(const QObject *component)
{
    return component->property("Tag").toInt();
}
inline void SetComponentTag(QObject *component, int tag)
{
    component->setProperty("Tag", tag);
}

// Height of one image of the image manager's tab image list; the tab height follows it.
constexpr int TabImageHeight = 30;

void StyleTabSet(QTabBar *tabSet, TBrenvoTabStyle tabStyle);
// Styles the page control only when its tag equals tag.
void StylePageControl(QTabWidget *pageControl, TBrenvoTabStyle tabStyle, int tag);
// The bottom edge plus one of the active tab (the first visible one when none is active).
int GetActiveTabBottom(QTabWidget *pageControl);
void StyleToolBar(QToolBar *toolBar);
// Toolbar buttons show their action's image alone, their caption only when the action has no
// image; a toolbar with this property set to true shows both.
inline constexpr const char *ToolBarShowsCaptions = "ShowCaptions";
void StyleToolBarButtons(QToolBar *toolBar);
void StyleToolBarButton(QToolBar *toolBar, QAction *action);
void StyleDockPanel(QWidget *dockPanel);

void GradientFillRect(QPainter &canvas, const QColor &fromColor, const QColor &toColor, int steps,
                      const QRect &rect, bool horizontal);
// Draws bitmap at x, y leaving the destination unchanged where the bitmap has transparentColor.
void DrawTransparentBitmap(QPainter &canvas, const QImage &bitmap, int x, int y,
                           const QColor &transparentColor);
