#include "diagram/CanvasRenderer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>

namespace
{

QColor Q(TColor AColor)
{
    return TColorToQColor(AColor);
}

Qt::PenStyle QtPenStyle(TPenStyle AStyle)
{
    switch (AStyle) {
    case psSolid:
        return Qt::SolidLine;
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    }
    return Qt::SolidLine;
}

// The covered area of (X1,Y1)-(X2,Y2): the corners in either order, the far edges excluded.
QRect Area(int X1, int Y1, int X2, int Y2)
{
    const int l = std::min(X1, X2);
    const int t = std::min(Y1, Y2);
    return {l, t, std::max(X1, X2) - l, std::max(Y1, Y2) - t};
}

// Angle of a point seen from the centre, in degrees counter-clockwise from the x axis (y up).
double Direction(const QPointF &Centre, int X, int Y)
{
    return std::atan2(-(Y - Centre.y()), X - Centre.x()) * 180.0 / M_PI;
}

// Laid-out texts and their widths by font and text, shared by every renderer: a diagram draws
// the same few hundred names on every paint, and laying them out again each time is most of a
// paint's cost. The fonts are pixel-sized, so a layout holds on every device.
} // namespace

struct TCanvasFontTexts {
    QHash<QString, QStaticText> Texts;
    QHash<QString, int> Widths;
};

namespace
{

QHash<QString, TCanvasFontTexts> &TextCache()
{
    static QHash<QString, TCanvasFontTexts> cache;
    return cache;
}

} // namespace

TCanvasRenderer::TCanvasRenderer(QPainter *APainter, const TDrawRect &Bounds) : FCanvas(APainter)
{
    Q_UNUSED(Bounds);
    FFont.setFamily(ResolveFontFamily(QString()));
    FFont.setStyleHint(QFont::SansSerif);
    FFont.setPixelSize(PointsToPixels(8));
    FPen = QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    FBrush = QBrush(Qt::white, Qt::SolidPattern);
}

TCanvasRenderer::~TCanvasRenderer() = default;

QString TCanvasRenderer::ResolveFontFamily(const QString &AFontName)
{
    static QHash<QString, QString> resolved;
    const auto found = resolved.constFind(AFontName);
    if (found != resolved.constEnd()) {
        return *found;
    }
    QString family;
    if (!AFontName.isEmpty() &&
        QFontDatabase::families().contains(AFontName, Qt::CaseInsensitive)) {
        family = AFontName;
    } else {
        QFont probe;
        probe.setStyleHint(QFont::SansSerif);
        probe.setFamily(QStringLiteral("Sans Serif"));
        family = QFontInfo(probe).family();
    }
    resolved.insert(AFontName, family);
    return family;
}

int TCanvasRenderer::PointsToPixels(int APoints)
{
    // MulDiv rounds halves away from zero.
    return int(std::lround(APoints * 96.0 / 72.0));
}

void TCanvasRenderer::SetPixelSize(int Pixels)
{
    FFont.setPixelSize(std::max(1, Pixels));
    FontChanged();
}

void TCanvasRenderer::FontChanged()
{
    FFontTexts = nullptr;
    FMetrics.reset();
    FPainterHasFont = false;
}

TCanvasFontTexts &TCanvasRenderer::FontTexts()
{
    if (FFontTexts == nullptr) {
        // Family, pixel size and styles are all a pixel-sized font varies by here.
        const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                                .arg(FFont.family())
                                .arg(FFont.pixelSize())
                                .arg(int(FFont.bold()))
                                .arg(int(FFont.italic()))
                                .arg(int(FFont.underline()))
                                .arg(int(FFont.strikeOut()));
        QHash<QString, TCanvasFontTexts> &cache = TextCache();
        // A bound on what a long session collects; it is cheap to fill again.
        if (cache.size() > 1000) {
            cache.clear();
        }
        FFontTexts = &cache[key];
        if (FFontTexts->Texts.size() > 100000 || FFontTexts->Widths.size() > 100000) {
            FFontTexts->Texts.clear();
            FFontTexts->Widths.clear();
        }
    }
    return *FFontTexts;
}

const QFontMetrics &TCanvasRenderer::Metrics()
{
    if (!FMetrics) {
        FMetrics.emplace(FFont, FCanvas->device());
    }
    return *FMetrics;
}

const QStaticText &TCanvasRenderer::Laid(const QString &AText)
{
    TCanvasFontTexts &cache = FontTexts();
    auto it = cache.Texts.find(AText);
    if (it == cache.Texts.end()) {
        QStaticText text(AText);
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), FFont);
        it = cache.Texts.insert(AText, text);
    }
    return *it;
}

void TCanvasRenderer::ApplyPenAndBrush()
{
    FCanvas->setPen(FPen);
    FCanvas->setBrush(FBrush);
}

void TCanvasRenderer::BeginText()
{
    // The painter's font comes back with the restore that ends the text.
    FCanvas->save();
    FCanvas->setFont(FFont);
    FCanvas->setPen(Q(FFontColor));
    FCanvas->setBrush(Qt::NoBrush);
    // Glyphs only: nothing is painted behind the text.
    FCanvas->setBackgroundMode(Qt::TransparentMode);
}

void TCanvasRenderer::SetTextPen()
{
    // Only this renderer sets the painter's font during a pass.
    if (!FPainterHasFont) {
        FCanvas->setFont(FFont);
        FPainterHasFont = true;
    }
    FCanvas->setPen(Q(FFontColor));
}

void TCanvasRenderer::AddFontStyle(TFontStyles AStyle)
{
    SetFontStyle(GetFontStyle() | AStyle);
}

void TCanvasRenderer::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    const QRect box = Area(X1, Y1, X2, Y2);
    const QPointF centre = QRectF(box).center();
    const double start = Direction(centre, X3, Y3);
    double span = Direction(centre, X4, Y4) - start;
    // Always counter-clockwise; equal directions give the full ellipse.
    while (span <= 0) {
        span += 360.0;
    }
    FCanvas->setPen(FPen);
    FCanvas->setBrush(Qt::NoBrush);
    FCanvas->drawArc(box, int(std::lround(start * 16)), int(std::lround(span * 16)));
    FCanvas->setBrush(FBrush);
}

void TCanvasRenderer::BeginDraw()
{
    FCanvas->setRenderHint(QPainter::TextAntialiasing, true);
    ApplyPenAndBrush();
}

void TCanvasRenderer::DrawPngImage(const QImage &AImage, int X, int Y, int Width, int Height)
{
    FCanvas->drawImage(QRect(X, Y, Width, Height), AImage);
}

void TCanvasRenderer::Ellipse(int X1, int Y1, int X2, int Y2)
{
    const QRect area = Area(X1, Y1, X2, Y2);
    ApplyPenAndBrush();
    FCanvas->drawEllipse(QRectF(area).adjusted(0, 0, -1, -1));
}

void TCanvasRenderer::EndDraw() {}

int TCanvasRenderer::GetFontHeight()
{
    return -FFont.pixelSize();
}

TFontStyles TCanvasRenderer::GetFontStyle()
{
    TFontStyles styles;
    if (FFont.bold()) {
        styles |= fsBold;
    }
    if (FFont.italic()) {
        styles |= fsItalic;
    }
    if (FFont.underline()) {
        styles |= fsUnderline;
    }
    if (FFont.strikeOut()) {
        styles |= fsStrikeOut;
    }
    return styles;
}

void TCanvasRenderer::Line(int X1, int Y1, int X2, int Y2)
{
    FCanvas->setPen(FPen);
    FCanvas->drawLine(X1, Y1, X2, Y2);
}

void TCanvasRenderer::Polygon(const std::vector<QPoint> &Points)
{
    if (Points.empty()) {
        return;
    }
    ApplyPenAndBrush();
    FCanvas->drawPolygon(Points.data(), int(Points.size()));
}

void TCanvasRenderer::Polyline(const std::vector<QPoint> &Points)
{
    if (Points.empty()) {
        return;
    }
    FCanvas->setPen(FPen);
    FCanvas->drawPolyline(Points.data(), int(Points.size()));
}

void TCanvasRenderer::Rectangle(int X1, int Y1, int X2, int Y2)
{
    const QRect area = Area(X1, Y1, X2, Y2);
    if (area.isEmpty()) {
        return;
    }
    if (FBrush.style() != Qt::NoBrush) {
        FCanvas->fillRect(area, FBrush);
        // A one-pixel outline in the fill's own colour is part of the fill.
        if (FBrush.style() == Qt::SolidPattern && FPen.style() == Qt::SolidLine &&
            FPen.width() <= 1 && FPen.color() == FBrush.color()) {
            return;
        }
    }
    if (FPen.style() != Qt::NoPen) {
        FCanvas->setPen(FPen);
        FCanvas->setBrush(Qt::NoBrush);
        // A one-pixel outline lies on the covered area's outer pixels.
        FCanvas->drawRect(area.adjusted(0, 0, -1, -1));
        FCanvas->setBrush(FBrush);
    }
}

void TCanvasRenderer::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    const QRect area = Area(X1, Y1, X2, Y2);
    ApplyPenAndBrush();
    FCanvas->drawRoundedRect(QRectF(area).adjusted(0, 0, -1, -1), X3 / 2.0, Y3 / 2.0);
}

void TCanvasRenderer::RestoreOriginalFont()
{
    if (FOriginalFont) {
        FontChanged();
        FFont = FOriginalFont->first;
        FFontColor = FOriginalFont->second;
        FOriginalFont.reset();
    }
}

void TCanvasRenderer::SaveOriginalFont()
{
    FOriginalFont.emplace(FFont, FFontColor);
}

QPoint TCanvasRenderer::GetViewport()
{
    return FViewport;
}

void TCanvasRenderer::SetBackgroundColor(TColor AColor)
{
    FBrush = QBrush(Q(AColor), Qt::SolidPattern);
}

void TCanvasRenderer::SetBackgroundDiagonalHash(TColor AColor)
{
    FBrush = QBrush(Q(AColor), Qt::BDiagPattern);
}

void TCanvasRenderer::SetClearBackground()
{
    FBrush = QBrush(Qt::NoBrush);
}

void TCanvasRenderer::SetClearPenStyle()
{
    FPen.setStyle(Qt::NoPen);
}

void TCanvasRenderer::SetDashDotPen(TColor AColor, int AWidth)
{
    SetPen(AColor, AWidth, psDashDot);
    SetClearBackground();
}

void TCanvasRenderer::SetDottedPenStyle(TColor AColor, int AWidth)
{
    SetPen(AColor, AWidth, psDot);
    SetClearBackground();
}

void TCanvasRenderer::SetFont(const QString &AFontName, int AFontSize, TColor AColor,
                              TFontStyles AStyle)
{
    FFont.setFamily(ResolveFontFamily(AFontName));
    FFont.setStyleHint(QFont::SansSerif);
    FontChanged();
    SetFontSize(AFontSize);
    FFontColor = AColor;
    SetFontStyle(AStyle);
}

void TCanvasRenderer::SetFontColor(TColor AColor)
{
    FFontColor = AColor;
}

void TCanvasRenderer::SetFontHeight(int AHeight)
{
    // Negative: the character height in pixels. A positive cell height is taken as the same,
    // which is close enough for the faces drawn here.
    SetPixelSize(std::abs(AHeight));
}

void TCanvasRenderer::SetFontSize(int ASize)
{
    SetPixelSize(PointsToPixels(ASize));
}

void TCanvasRenderer::SetFontStyle(TFontStyles AStyle)
{
    FFont.setBold(AStyle.testFlag(fsBold));
    FFont.setItalic(AStyle.testFlag(fsItalic));
    FFont.setUnderline(AStyle.testFlag(fsUnderline));
    FFont.setStrikeOut(AStyle.testFlag(fsStrikeOut));
    FontChanged();
}

void TCanvasRenderer::SetPen(TColor AColor, int AWidth, TPenStyle AStyle)
{
    FPen.setColor(Q(AColor));
    FPen.setWidth(std::max(0, AWidth));
    FPen.setStyle(QtPenStyle(AStyle));
}

void TCanvasRenderer::SetPenWidth(int AWidth)
{
    FPen.setWidth(std::max(0, AWidth));
}

void TCanvasRenderer::SetSolidPen(TColor AColor, int AWidth)
{
    SetPen(AColor, AWidth, psSolid);
}

void TCanvasRenderer::SetViewport(int X, int Y)
{
    FCanvas->translate(X - FViewport.x(), Y - FViewport.y());
    FViewport = QPoint(X, Y);
}

void TCanvasRenderer::StretchDraw(const TDrawRect &ARect, const QImage &AGraphic)
{
    FCanvas->drawImage(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()), AGraphic);
}

void TCanvasRenderer::DrawTextAt(int Left, int Top, const QString &AText)
{
    // Laid-out texts carry no underline or strike-out, so decorated text (key columns) is drawn
    // from the font each time, at the same top-left corner.
    if (FFont.underline() || FFont.strikeOut()) {
        FCanvas->drawText(QPointF(Left, Top + Metrics().ascent()), AText);
        return;
    }
    FCanvas->drawStaticText(Left, Top, Laid(AText));
}

void TCanvasRenderer::TextOut(int X, int Y, const QString &AText, THTextAlignment HAlign,
                              TVTextAlignment VAlign)
{
    if (AText.isEmpty()) {
        return;
    }
    const int w = TextWidth(AText);
    const int h = Metrics().height();
    const int left = HAlign == htaCenter ? X - w / 2 : HAlign == htaRight ? X - w : X;
    const int top = VAlign == vtaMiddle ? Y - h / 2 : VAlign == vtaBottom ? Y - h : Y;
    // A laid-out text is drawn from its top-left corner, glyphs only (no background).
    SetTextPen();
    DrawTextAt(left, top, AText);
    FCanvas->setPen(FPen);
}

void TCanvasRenderer::TextOutAngle(int X, int Y, int Angle, const QString &AText)
{
    if (AText.isEmpty()) {
        return;
    }
    SetTextPen();
    const QTransform kept = FCanvas->transform();
    FCanvas->translate(X, Y);
    // Counter-clockwise on a y-down surface is a negative rotation.
    FCanvas->rotate(-Angle / 10.0);
    DrawTextAt(0, 0, AText);
    FCanvas->setTransform(kept);
    FCanvas->setPen(FPen);
}

TDrawRect TCanvasRenderer::TextOutCentered(const QString &AText, const TDrawRect &ARect,
                                           bool WordWrap)
{
    const QFontMetrics fm(FFont, FCanvas->device());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | (WordWrap ? Qt::TextWordWrap : 0);
    const QRect measured =
        fm.boundingRect(QRect(0, 0, std::max(0, ARect.Width()), 1 << 20), flags, AText);
    const int tw = measured.width();
    const int th = measured.height();
    const int left = ARect.Left + int(std::trunc(ARect.Width() / 2.0 - tw / 2.0));
    const int top = ARect.Top + int(std::trunc(ARect.Height() / 2.0 - th / 2.0));
    BeginText();
    FCanvas->drawText(QRect(left, top, tw, th), Qt::AlignCenter | (WordWrap ? Qt::TextWordWrap : 0),
                      AText);
    FCanvas->restore();
    return {ARect.Left, ARect.Top, ARect.Left + tw, ARect.Top + th};
}

void TCanvasRenderer::TextOutRect(const TDrawRect &ARect, int X, int Y, const QString &AText)
{
    const QFontMetrics fm(FFont, FCanvas->device());
    BeginText();
    FCanvas->setClipRect(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()),
                         Qt::IntersectClip);
    FCanvas->drawText(X, Y + fm.ascent(), AText);
    FCanvas->restore();
}

int TCanvasRenderer::TextWidth(const QString &AText)
{
    TCanvasFontTexts &cache = FontTexts();
    auto it = cache.Widths.constFind(AText);
    if (it != cache.Widths.constEnd()) {
        return *it;
    }
    const int w = Metrics().horizontalAdvance(AText);
    cache.Widths.insert(AText, w);
    return w;
}

int TCanvasRenderer::TextHeight(const QString &AText)
{
    Q_UNUSED(AText);
    return Metrics().height();
}
