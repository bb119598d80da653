#pragma once

#include <QColor>
#include <QPixmap>

// A 16 x 16 swatch filled with one colour inside a one-pixel black frame; it stands for a
// connection colour in lists and menus.
class TColorBitmap : public QPixmap
{
public:
    explicit TColorBitmap(const QColor &color);
    QColor Color() const { return FColor; }

private:
    QColor FColor;
};
