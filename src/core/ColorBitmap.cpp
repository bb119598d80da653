#include "core/ColorBitmap.h"

#include <QPainter>

TColorBitmap::TColorBitmap(const QColor &color) : QPixmap(16, 16), FColor(color)
{
    fill(color.isValid() ? color : QColor(Qt::white));
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 15, 15);
}
