#include "diagram/Renderer.h"

#include <cmath>
#include <cstdlib>

int RoundHalfEven(double Value)
{
    const double lower = std::floor(Value);
    const double diff = Value - lower;
    double result = lower;
    if (diff > 0.5) {
        result = lower + 1;
    } else if (diff == 0.5) {
        // The even one of the two neighbours.
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
    }
    return int(result);
}

TScaledRenderer::TScaledRenderer(TBrenvoRenderer *ARenderer, bool OwnsRenderer)
    : FRenderer(ARenderer), FOwnsRenderer(OwnsRenderer)
{
}

TScaledRenderer::~TScaledRenderer()
{
    if (FOwnsRenderer) {
        delete FRenderer;
    }
}

int TScaledRenderer::S(int Value) const
{
    // Truncated toward zero, as the measurements are on the way back.
    return int(std::trunc(Value * FCurScale));
}

int TScaledRenderer::Unscale(int Value) const
{
    return int(std::trunc(Value / FCurScale));
}

TDrawRect TScaledRenderer::S(const TDrawRect &R) const
{
    return {S(R.Left), S(R.Top), S(R.Right), S(R.Bottom)};
}

int TScaledRenderer::ScaledFontValue(int Value) const
{
    // A font never shrinks to nothing: at small zooms the text stays a visible speck.
    const int v = S(Value);
    if (std::abs(v) <= 1) {
        return 1;
    }
    return v;
}

int TScaledRenderer::ScaledPenWidth(int Width) const
{
    if (Width <= 1) {
        return 1;
    }
    const int r = std::abs(RoundHalfEven(Width * FCurScale));
    return r <= 1 ? 1 : r;
}

void TScaledRenderer::AddFontStyle(TFontStyles AStyle)
{
    FRenderer->AddFontStyle(AStyle);
}

void TScaledRenderer::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    FRenderer->Arc(S(X1), S(Y1), S(X2), S(Y2), S(X3), S(Y3), S(X4), S(Y4));
}

void TScaledRenderer::BeginDraw()
{
    FCurScale = 1.0;
    FRenderer->BeginDraw();
}

void TScaledRenderer::DrawPngImage(const QImage &AImage, int X, int Y, int Width, int Height)
{
    FRenderer->DrawPngImage(AImage, S(X), S(Y), S(Width), S(Height));
}

void TScaledRenderer::Ellipse(int X1, int Y1, int X2, int Y2)
{
    FRenderer->Ellipse(S(X1), S(Y1), S(X2), S(Y2));
}

void TScaledRenderer::EndDraw()
{
    FRenderer->EndDraw();
    FCurScale = 1.0;
}

int TScaledRenderer::GetFontHeight()
{
    return Unscale(FRenderer->GetFontHeight());
}

TFontStyles TScaledRenderer::GetFontStyle()
{
    return FRenderer->GetFontStyle();
}

void TScaledRenderer::Line(int X1, int Y1, int X2, int Y2)
{
    FRenderer->Line(S(X1), S(Y1), S(X2), S(Y2));
}

void TScaledRenderer::Polygon(const std::vector<QPoint> &Points)
{
    std::vector<QPoint> scaled;
    scaled.reserve(Points.size());
    for (const QPoint &p : Points) {
        scaled.emplace_back(S(p.x()), S(p.y()));
    }
    FRenderer->Polygon(scaled);
}

void TScaledRenderer::Polyline(const std::vector<QPoint> &Points)
{
    std::vector<QPoint> scaled;
    scaled.reserve(Points.size());
    for (const QPoint &p : Points) {
        scaled.emplace_back(S(p.x()), S(p.y()));
    }
    FRenderer->Polyline(scaled);
}

void TScaledRenderer::Rectangle(int X1, int Y1, int X2, int Y2)
{
    FRenderer->Rectangle(S(X1), S(Y1), S(X2), S(Y2));
}

void TScaledRenderer::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    FRenderer->RoundRect(S(X1), S(Y1), S(X2), S(Y2), S(X3), S(Y3));
}

void TScaledRenderer::Resize(const TDrawRect &Bounds)
{
    TBrenvoRenderer::Resize(Bounds);
    FRenderer->Resize(Bounds);
}

void TScaledRenderer::RestoreOriginalFont()
{
    FRenderer->RestoreOriginalFont();
}

void TScaledRenderer::SaveOriginalFont()
{
    FRenderer->SaveOriginalFont();
}

QPoint TScaledRenderer::GetViewport()
{
    const QPoint p = FRenderer->GetViewport();
    return {Unscale(p.x()), Unscale(p.y())};
}

void TScaledRenderer::SetBackgroundColor(TColor AColor)
{
    FRenderer->SetBackgroundColor(AColor);
}

void TScaledRenderer::SetBackgroundDiagonalHash(TColor AColor)
{
    FRenderer->SetBackgroundDiagonalHash(AColor);
}

void TScaledRenderer::SetClearBackground()
{
    FRenderer->SetClearBackground();
}

void TScaledRenderer::SetClearPenStyle()
{
    FRenderer->SetClearPenStyle();
}

void TScaledRenderer::SetDashDotPen(TColor AColor, int AWidth)
{
    FRenderer->SetDashDotPen(AColor, AWidth);
}

void TScaledRenderer::SetDottedPenStyle(TColor AColor, int AWidth)
{
    FRenderer->SetDottedPenStyle(AColor, AWidth);
}

void TScaledRenderer::SetFont(const QString &AFontName, int AFontSize, TColor AColor,
                              TFontStyles AStyle)
{
    FRenderer->SetFont(AFontName, AFontSize, AColor, AStyle);
    // The inner renderer's height of that size, scaled by the same rule as any other height.
    SetFontHeight(FRenderer->GetFontHeight());
}

void TScaledRenderer::SetFontColor(TColor AColor)
{
    FRenderer->SetFontColor(AColor);
}

void TScaledRenderer::SetFontHeight(int AHeight)
{
    FRenderer->SetFontHeight(ScaledFontValue(AHeight));
}

void TScaledRenderer::SetFontSize(int ASize)
{
    FRenderer->SetFontSize(ScaledFontValue(ASize));
}

void TScaledRenderer::SetFontStyle(TFontStyles AStyle)
{
    FRenderer->SetFontStyle(AStyle);
}

void TScaledRenderer::SetPen(TColor AColor, int AWidth, TPenStyle AStyle)
{
    FRenderer->SetPen(AColor, ScaledPenWidth(AWidth), AStyle);
}

void TScaledRenderer::SetPenWidth(int AWidth)
{
    FRenderer->SetPenWidth(ScaledPenWidth(AWidth));
}

void TScaledRenderer::SetSolidPen(TColor AColor, int AWidth)
{
    // Unscaled on purpose: the selection frame keeps its width at every zoom.
    FRenderer->SetSolidPen(AColor, AWidth);
}

void TScaledRenderer::SetViewport(int X, int Y)
{
    FRenderer->SetViewport(S(X), S(Y));
}

void TScaledRenderer::StretchDraw(const TDrawRect &ARect, const QImage &AGraphic)
{
    FRenderer->StretchDraw(S(ARect), AGraphic);
}

void TScaledRenderer::TextOut(int X, int Y, const QString &AText, THTextAlignment HAlign,
                              TVTextAlignment VAlign)
{
    FRenderer->TextOut(S(X), S(Y), AText, HAlign, VAlign);
}

void TScaledRenderer::TextOutAngle(int X, int Y, int Angle, const QString &AText)
{
    FRenderer->TextOutAngle(S(X), S(Y), Angle, AText);
}

TDrawRect TScaledRenderer::TextOutCentered(const QString &AText, const TDrawRect &ARect,
                                           bool WordWrap)
{
    return FRenderer->TextOutCentered(AText, S(ARect), WordWrap);
}

void TScaledRenderer::TextOutRect(const TDrawRect &ARect, int X, int Y, const QString &AText)
{
    FRenderer->TextOutRect(S(ARect), S(X), S(Y), AText);
}

int TScaledRenderer::TextWidth(const QString &AText)
{
    return Unscale(FRenderer->TextWidth(AText));
}

int TScaledRenderer::TextHeight(const QString &AText)
{
    return Unscale(FRenderer->TextHeight(AText));
}
