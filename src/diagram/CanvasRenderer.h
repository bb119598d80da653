#pragma once

#include "diagram/Renderer.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QPen>

#include <optional>

class QPainter;
class QStaticText;
struct TCanvasFontTexts;

// Draws on a QPainter: the screen, a QImage, an SVG generator or the printer alike. Font sizes
// become pixel sizes at 96 dots per inch, so every output measures the same; a device of another
// resolution (printer, SVG) gets a painter scaled by its caller. Shapes follow the usual
// rectangle rule of the drawing operations: (X1,Y1)-(X2,Y2) covers X1..X2-1 and Y1..Y2-1.
class TCanvasRenderer : public TBrenvoRenderer
{
public:
    TCanvasRenderer(QPainter *APainter, const TDrawRect &Bounds);
    ~TCanvasRenderer() override;

    // The face drawn for a font name: the name itself when it is installed, else the system's
    // sans-serif face.
    static QString ResolveFontFamily(const QString &AFontName);
    // Pixels of a point size at 96 dots per inch, rounded as the platform's MulDiv does.
    static int PointsToPixels(int APoints);

    QPainter *Painter() const { return FCanvas; }
    const QFont &Font() const { return FFont; }
    TColor FontColor() const { return FFontColor; }
    const QPen &Pen() const { return FPen; }
    const QBrush &Brush() const { return FBrush; }

    void AddFontStyle(TFontStyles AStyle) override;
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void BeginDraw() override;
    void DrawPngImage(const QImage &AImage, int X, int Y, int Width, int Height) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void EndDraw() override;
    int GetFontHeight() override;
    TFontStyles GetFontStyle() override;
    void Line(int X1, int Y1, int X2, int Y2) override;
    void Polygon(const std::vector<QPoint> &Points) override;
    void Polyline(const std::vector<QPoint> &Points) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) override;
    void RestoreOriginalFont() override;
    void SaveOriginalFont() override;
    QPoint GetViewport() override;
    void SetBackgroundColor(TColor AColor) override;
    void SetBackgroundDiagonalHash(TColor AColor) override;
    void SetClearBackground() override;
    void SetClearPenStyle() override;
    void SetDashDotPen(TColor AColor, int AWidth) override;
    void SetDottedPenStyle(TColor AColor, int AWidth) override;
    void SetFont(const QString &AFontName, int AFontSize, TColor AColor,
                 TFontStyles AStyle) override;
    void SetFontColor(TColor AColor) override;
    void SetFontHeight(int AHeight) override;
    void SetFontSize(int ASize) override;
    void SetFontStyle(TFontStyles AStyle) override;
    void SetPen(TColor AColor, int AWidth, TPenStyle AStyle) override;
    void SetPenWidth(int AWidth) override;
    void SetSolidPen(TColor AColor, int AWidth) override;
    void SetViewport(int X, int Y) override;
    void StretchDraw(const TDrawRect &ARect, const QImage &AGraphic) override;
    void TextOut(int X, int Y, const QString &AText, THTextAlignment HAlign,
                 TVTextAlignment VAlign) override;
    void TextOutAngle(int X, int Y, int Angle, const QString &AText) override;
    TDrawRect TextOutCentered(const QString &AText, const TDrawRect &ARect, bool WordWrap) override;
    void TextOutRect(const TDrawRect &ARect, int X, int Y, const QString &AText) override;
    int TextWidth(const QString &AText) override;
    int TextHeight(const QString &AText) override;

private:
    void SetPixelSize(int Pixels);
    void FontChanged();
    // The shared layouts and widths of the current font.
    TCanvasFontTexts &FontTexts();
    const QFontMetrics &Metrics();
    // The text laid out in the current font, from the shared cache.
    const QStaticText &Laid(const QString &AText);
    void DrawTextAt(int Left, int Top, const QString &AText);
    // The painter's font and pen for text; the caller puts the shape pen back.
    void SetTextPen();
    void ApplyPenAndBrush();
    // The painter set up for text: font, font colour as pen, no brush; restored by the caller.
    void BeginText();

    QPainter *FCanvas = nullptr; // not owned
    QFont FFont;
    TColor FFontColor = clBlack;
    QPen FPen;
    QBrush FBrush;
    QPoint FViewport;
    std::optional<std::pair<QFont, TColor>> FOriginalFont;
    bool FPainterHasFont = false;           // the painter holds FFont
    TCanvasFontTexts *FFontTexts = nullptr; // not owned: the shared cache's, found when needed
    std::optional<QFontMetrics> FMetrics;   // of FFont on the device, made when first needed
};
