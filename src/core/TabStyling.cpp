#include "core/TabStyling.h"

#include "core/ImageManager.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace
{

struct TTabStyleMetrics {
    int ImageInactive;
    int ImageActive;
    int Left;
    int Top;
    int Right;
    int Overlap; // -1: unchanged
};

// Margins of the image styles: page control first, tab set second.
TTabStyleMetrics TabStylingMetrics(TBrenvoTabStyle style, bool tabSet)
{
    switch (style) {
    case tseButton:
        return tabSet ? TTabStyleMetrics{0, 1, 8, 6, 15, -1} : TTabStyleMetrics{0, 1, 4, 4, 15, -1};
    case tseRounded:
        return tabSet ? TTabStyleMetrics{6, 7, 8, 10, 4, 0} : TTabStyleMetrics{6, 7, 4, 8, 4, 0};
    case tsePyramid:
        return tabSet ? TTabStyleMetrics{8, 9, 11, 11, 6, 5} : TTabStyleMetrics{8, 9, 7, 9, 6, 5};
    case tseDefault:
        break;
    }
    return {-1, -1, 4, tabSet ? 2 : 0, 4, -1};
}

QString TabStylingSheet(TBrenvoTabStyle style, bool tabSet)
{
    const TTabStyleMetrics m = TabStylingMetrics(style, tabSet);
    QString sheet;
    if (style == tseDefault) {
        // White to cream for the active tab, white to silver for the others, silver borders.
        sheet =
            QStringLiteral("QTabBar::tab { height: 21px; padding: 0 8px; border: 1px solid #c0c0c0;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
                           " stop:1 #c0c0c0); margin-top: 2px; }"
                           " QTabBar::tab:selected { font-weight: bold; margin-top: 0px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
                           " stop:1 #fffbf0); }"
                           " QTabBar::tab:first { margin-left: %1px; }"
                           " QTabBar::tab:last { margin-right: %2px; }")
                .arg(m.Left)
                .arg(m.Right);
        return sheet;
    }
    QString shape;
    switch (style) {
    case tseButton:
        shape = QStringLiteral("border-radius: 3px; border: 1px solid #919b9c;");
        break;
    case tseRounded:
        shape = QStringLiteral("border-top-left-radius: 8px; border-top-right-radius: 8px;"
                               " border: 1px solid #919b9c; border-bottom: none;");
        break;
    default:
        shape = QStringLiteral("border-top-left-radius: 12px; border-top-right-radius: 12px;"
                               " border: 1px solid #919b9c; border-bottom: none;");
        break;
    }
    const int overlap = m.Overlap < 0 ? 0 : m.Overlap;
    sheet = QStringLiteral("QTabBar::tab { height: %1px; padding: 0 10px; margin-top: %2px;"
                           " margin-right: %3px; background: #e4e4e4; %4 }"
                           " QTabBar::tab:selected { font-weight: bold; background: #ffffff; }"
                           " QTabBar::tab:first { margin-left: %5px; }"
                           " QTabBar::tab:last { margin-right: %6px; }")
                .arg(TabImageHeight - 4)
                .arg(m.Top)
                .arg(-overlap)
                .arg(shape)
                .arg(m.Left)
                .arg(m.Right);
    return sheet;
}

void TabStylingApply(QTabBar *bar, TBrenvoTabStyle style, bool tabSet)
{
    const TTabStyleMetrics m = TabStylingMetrics(style, tabSet);
    bar->setStyleSheet(TabStylingSheet(style, tabSet));
    bar->setProperty("brenvoTabStyle", int(style));
    bar->setProperty("brenvoTabHeight", style == tseDefault ? 21 : TabImageHeight - 4);
    bar->setProperty("brenvoTabImages",
                     m.ImageInactive < 0
                         ? QVariant()
                         : QVariant(QList<QVariant>{m.ImageInactive, m.ImageActive}));
}

} // namespace

void StyleTabSet(QTabBar *tabSet, TBrenvoTabStyle tabStyle)
{
    TabStylingApply(tabSet, tabStyle, true);
    tabSet->setFixedHeight(tabStyle == tseDefault ? 21 + 4 : TabImageHeight - 4 + 12);
}

void StylePageControl(QTabWidget *pageControl, TBrenvoTabStyle tabStyle, int tag)
{
    if (ComponentTag(pageControl) != tag) {
        return;
    }
    TabStylingApply(pageControl->tabBar(), tabStyle, false);
    pageControl->setProperty("brenvoTabStyle", int(tabStyle));
}

int GetActiveTabBottom(QTabWidget *pageControl)
{
    QTabBar *bar = pageControl->tabBar();
    int index = pageControl->currentIndex();
    if (index < 0 || !pageControl->isTabVisible(index)) {
        index = -1;
        for (int i = 0; i < pageControl->count(); ++i) {
            if (pageControl->isTabVisible(i)) {
                index = i;
                break;
            }
        }
    }
    if (index < 0) {
        return 0;
    }
    const QRect r = bar->tabRect(index);
    return bar->mapTo(pageControl, r.bottomLeft()).y() + 1;
}

void StyleToolBar(QToolBar *toolBar)
{
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setStyleSheet(ImageManager ? ImageManager->ToolbarStyleSheet() : QString());
    StyleToolBarButtons(toolBar);
}

void StyleToolBarButton(QToolBar *toolBar, QAction *action)
{
    auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
    if (button == nullptr) {
        return;
    }
    // A button without an image keeps its caption, or it would be blank.
    Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly;
    if (!action->icon().isNull()) {
        style = toolBar->property(ToolBarShowsCaptions).toBool() ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonIconOnly;
    }
    button->setToolButtonStyle(style);
}

void StyleToolBarButtons(QToolBar *toolBar)
{
    if (toolBar == nullptr) {
        return;
    }
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction *action : toolBar->actions()) {
        ApplyActionImage(action);
        StyleToolBarButton(toolBar, action);
    }
}

void StyleDockPanel(QWidget *dockPanel)
{
    dockPanel->setStyleSheet(ImageManager ? ImageManager->ToolbarStyleSheet() : QString());
}

void GradientFillRect(QPainter &canvas, const QColor &fromColor, const QColor &toColor, int steps,
                      const QRect &rect, bool horizontal)
{
    const int size = horizontal ? rect.width() : rect.height();
    steps = std::min(steps, size);
    if (steps <= 0) {
        steps = 1;
    }
    const QColor from = fromColor.toRgb();
    const QColor to = toColor.toRgb();
    const QPen savedPen = canvas.pen();
    const QBrush savedBrush = canvas.brush();
    const double bandSize = double(size) / steps;
    const auto channel = [steps](int a, int b, int i) {
        // The difference is divided first and the product rounded half to even.
        return a + int(std::nearbyint(double(b - a) / steps * i));
    };
    for (int i = 0; i < steps; ++i) {
        const QColor c(channel(from.red(), to.red(), i), channel(from.green(), to.green(), i),
                       channel(from.blue(), to.blue(), i));
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(c);
        const int offset = int(std::nearbyint(i * bandSize));
        const int length = int(std::trunc(bandSize)) + 1;
        if (horizontal) {
            const int start = rect.left() + offset;
            const int end = std::min(start + length, rect.left() + rect.width());
            canvas.drawRect(QRect(start, rect.top(), end - start, rect.height()));
        } else {
            const int start = rect.top() + offset;
            const int end = std::min(start + length, rect.top() + rect.height());
            canvas.drawRect(QRect(rect.left(), start, rect.width(), end - start));
        }
    }
    canvas.setPen(savedPen);
    canvas.setBrush(savedBrush);
}

void DrawTransparentBitmap(QPainter &canvas, const QImage &bitmap, int x, int y,
                           const QColor &transparentColor)
{
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparentColor.rgb() & 0x00ffffffu;
    for (int row = 0; row < masked.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col) {
            if ((line[col] & 0x00ffffffu) == key) {
                line[col] = 0;
            }
        }
    }
    canvas.drawImage(x, y, masked);
}
