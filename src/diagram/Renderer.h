#pragma once

#include "core/ConfigStore.h"

#include <QFlags>
#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

// Horizontal anchor of TextOut relative to X, vertical anchor relative to Y.
enum THTextAlignment { htaLeft, htaCenter, htaRight };
enum TVTextAlignment { vtaTop, vtaMiddle, vtaBottom };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

// A rectangle by its four edges, as the drawing operations take it: (Left, Top) and
// (Right, Bottom) are two corners, the width is Right - Left.
struct TDrawRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TDrawRect &) const = default;
};

// Rounds to the nearest integer, an exact half to the even neighbour (2.5 gives 2, 3.5 gives 4,
// -0.5 gives 0). The diagram's zoom arithmetic rounds only through this.
int RoundHalfEven(double Value);

// The drawing operations the diagram is drawn with, so that one drawing routine serves the
// screen, the clipboard image and the printer. Colours are TColor values ($BBGGRR); font sizes
// are points, font heights follow the "negative means character height in pixels" convention.
class TBrenvoRenderer
{
public:
    TBrenvoRenderer() = default;
    TBrenvoRenderer(const TBrenvoRenderer &) = delete;
    TBrenvoRenderer &operator=(const TBrenvoRenderer &) = delete;
    virtual ~TBrenvoRenderer() = default;

    virtual void AddFontStyle(TFontStyles AStyle) = 0;
    // Elliptic arc in the box (X1,Y1)-(X2,Y2), counter-clockwise from the direction of (X3,Y3)
    // to that of (X4,Y4).
    virtual void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) = 0;
    virtual void BeginDraw() = 0;
    virtual void DrawPngImage(const QImage &AImage, int X, int Y, int Width, int Height) = 0;
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void EndDraw() = 0;
    virtual int GetFontHeight() = 0;
    virtual TFontStyles GetFontStyle() = 0;
    virtual void Line(int X1, int Y1, int X2, int Y2) = 0;
    virtual void Polygon(const std::vector<QPoint> &Points) = 0;
    virtual void Polyline(const std::vector<QPoint> &Points) = 0;
    // Filled with the brush unless it is clear, outlined with the pen unless it is clear.
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
    virtual void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) = 0;
    virtual void Resize(const TDrawRect &Bounds) { Q_UNUSED(Bounds); }
    // Restores the font SaveOriginalFont kept and forgets it; nothing when none is kept.
    virtual void RestoreOriginalFont() = 0;
    virtual void SaveOriginalFont() = 0;
    virtual QPoint GetViewport() = 0;
    virtual void SetBackgroundColor(TColor AColor) = 0;
    virtual void SetBackgroundDiagonalHash(TColor AColor) = 0;
    virtual void SetClearBackground() = 0;
    virtual void SetClearPenStyle() = 0;
    virtual void SetDashDotPen(TColor AColor, int AWidth) = 0;
    virtual void SetDottedPenStyle(TColor AColor, int AWidth) = 0;
    virtual void SetFont(const QString &AFontName, int AFontSize, TColor AColor,
                         TFontStyles AStyle) = 0;
    virtual void SetFontColor(TColor AColor) = 0;
    virtual void SetFontHeight(int AHeight) = 0;
    virtual void SetFontSize(int ASize) = 0;
    virtual void SetFontStyle(TFontStyles AStyle) = 0;
    virtual void SetPen(TColor AColor, int AWidth, TPenStyle AStyle) = 0;
    virtual void SetPenWidth(int AWidth) = 0;
    virtual void SetSolidPen(TColor AColor, int AWidth) = 0;
    virtual void SetViewport(int X, int Y) = 0;
    virtual void StretchDraw(const TDrawRect &ARect, const QImage &AGraphic) = 0;
    virtual void TextOut(int X, int Y, const QString &AText, THTextAlignment HAlign,
                         TVTextAlignment VAlign) = 0;
    // Angle in tenths of a degree counter-clockwise; 2700 runs the text downward from (X,Y),
    // lying left of X.
    virtual void TextOutAngle(int X, int Y, int Angle, const QString &AText) = 0;
    // Draws the text centred in ARect and returns the measured text rectangle placed at ARect's
    // top-left corner.
    virtual TDrawRect TextOutCentered(const QString &AText, const TDrawRect &ARect,
                                      bool WordWrap) = 0;
    virtual void TextOutRect(const TDrawRect &ARect, int X, int Y, const QString &AText) = 0;
    virtual int TextWidth(const QString &AText) = 0;
    virtual int TextHeight(const QString &AText) = 0;

    static TDrawRect NullRect() { return {}; }
};

// Multiplies every coordinate and size by the zoom and forwards to another renderer; what it
// measures comes back divided by the zoom, so a caller works in unscaled units throughout.
class TScaledRenderer : public TBrenvoRenderer
{
public:
    TScaledRenderer(TBrenvoRenderer *ARenderer, bool OwnsRenderer);
    ~TScaledRenderer() override;

    void SetScale(double AScale) { FCurScale = AScale; }
    double Scale() const { return FCurScale; }
    TBrenvoRenderer *Renderer() const { return FRenderer; }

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
    void Resize(const TDrawRect &Bounds) override;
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
    int S(int Value) const;
    int Unscale(int Value) const;
    TDrawRect S(const TDrawRect &R) const;
    int ScaledFontValue(int Value) const;
    int ScaledPenWidth(int Width) const;

    TBrenvoRenderer *FRenderer = nullptr; // owned when FOwnsRenderer
    bool FOwnsRenderer = false;
    double FCurScale = 1.0;
};
