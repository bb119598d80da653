/*
 * Stands in for a real renderer in tests of drawing code. Setters keep font, pen and brush in one
 * running state; drawing calls, and those setters that also log themselves, append a copy of that
 * state with their name, numbers and text to a list. A test runs the drawing code and then picks
 * calls out of the list by name or by text. Setters that change only the state, such as those for
 * the brush and the font colour, show up solely in the calls recorded after them.
 */
#pragma once

#include "diagram/Renderer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>

// A renderer that draws nothing and records every call with the state it was made in, with
// fixed text metrics (CharWidth per character, TextHeightValue per line), so drawing code can be
// checked at its coordinates without any installed font.
class TRecordingRenderer : public TBrenvoRenderer
{
public:
    // Serves both as a log entry and, with Name, Args and Text left empty, as the running state.
    struct TCall {
        QString Name;
        // Numbers only, in the order each method lists them; colours are found in the state
        // fields, and images are not kept.
        QList<int> Args;
        QString Text;
        // The state the call was made in.
        int FontSize = 0;
        int FontHeight = 0;
        TFontStyles FontStyle;
        TColor FontColor = clBlack;
        TColor PenColor = clBlack;
        int PenWidth = 1;
        TPenStyle PenStyle = psSolid;
        // To be checked before the other two brush fields, which SetClearBackground leaves as they
        // were.
        bool BrushClear = false;
        bool BrushHatched = false;
        TColor BrushColor = clWhite;
        QString FontName;
    };

    // Public, so a test can choose other metrics before it draws.
    int CharWidth = 6;
    int TextHeightValue = 12;
    QList<TCall> Calls;

    // The calls of one name, in order.
    QList<TCall> Of(const QString &Name) const
    {
        QList<TCall> result;
        for (const TCall &c : Calls) {
            if (c.Name == Name) {
                result.append(c);
            }
        }
        return result;
    }
    // "Name(a,b,...)" of every call of that name, for compact comparisons.
    QStringList Shapes(const QString &Name) const
    {
        // A rectangle from 0,0 to 64,64 gives "Rectangle(0,0,64,64)"; a call without numbers gives
        // "BeginDraw()".
        QStringList result;
        for (const TCall &c : Of(Name)) {
            QStringList args;
            for (int a : c.Args) {
                args.append(QString::number(a));
            }
            result.append(c.Name + QLatin1Char('(') + args.join(QLatin1Char(',')) +
                          QLatin1Char(')'));
        }
        return result;
    }
    // The first text call drawing exactly that text; a call of no name when none.
    TCall TextCall(const QString &Text) const
    {
        for (const TCall &c : Calls) {
            // Shapes hold a null text, which Qt compares equal to an empty one; the null test
            // keeps them from matching a search for empty text.
            if (!c.Text.isNull() && c.Text == Text) {
                return c;
            }
        }
        return {};
    }

    // Adds to the present styles, where SetFontStyle replaces them; neither is logged.
    void AddFontStyle(TFontStyles AStyle) override { FState.FontStyle |= AStyle; }
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override
    {
        Record(QStringLiteral("Arc"), {X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    }
    void BeginDraw() override { Record(QStringLiteral("BeginDraw"), {}); }
    void DrawPngImage(const QImage &, int X, int Y, int Width, int Height) override
    {
        Record(QStringLiteral("DrawPngImage"), {X, Y, Width, Height});
    }
    void Ellipse(int X1, int Y1, int X2, int Y2) override
    {
        Record(QStringLiteral("Ellipse"), {X1, Y1, X2, Y2});
    }
    void EndDraw() override { Record(QStringLiteral("EndDraw"), {}); }
    int GetFontHeight() override { return FState.FontHeight; }
    TFontStyles GetFontStyle() override { return FState.FontStyle; }
    void Line(int X1, int Y1, int X2, int Y2) override
    {
        Record(QStringLiteral("Line"), {X1, Y1, X2, Y2});
    }
    void Polygon(const std::vector<QPoint> &Points) override
    {
        Record(QStringLiteral("Polygon"), Flatten(Points));
    }
    void Polyline(const std::vector<QPoint> &Points) override
    {
        Record(QStringLiteral("Polyline"), Flatten(Points));
    }
    void Rectangle(int X1, int Y1, int X2, int Y2) override
    {
        Record(QStringLiteral("Rectangle"), {X1, Y1, X2, Y2});
    }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) override
    {
        Record(QStringLiteral("RoundRect"), {X1, Y1, X2, Y2, X3, Y3});
    }
    void Resize(const TDrawRect &B) override
    {
        Record(QStringLiteral("Resize"), {B.Left, B.Top, B.Right, B.Bottom});
    }
    void RestoreOriginalFont() override
    {
        // Only the font fields come back, though the save copied the whole state, so pen and brush
        // changes made in between stay. Clearing the flag makes a second restore do nothing.
        if (FHasSaved) {
            FState.FontSize = FSaved.FontSize;
            FState.FontHeight = FSaved.FontHeight;
            FState.FontStyle = FSaved.FontStyle;
            FState.FontColor = FSaved.FontColor;
            FState.FontName = FSaved.FontName;
            FHasSaved = false;
        }
    }
    void SaveOriginalFont() override
    {
        // There is one saved copy: a second save before a restore overwrites the first.
        FSaved = FState;
        FHasSaved = true;
    }
    QPoint GetViewport() override { return FViewport; }
    void SetBackgroundColor(TColor AColor) override
    {
        FState.BrushClear = false;
        FState.BrushHatched = false;
        FState.BrushColor = AColor;
    }
    void SetBackgroundDiagonalHash(TColor AColor) override
    {
        FState.BrushClear = false;
        FState.BrushHatched = true;
        FState.BrushColor = AColor;
    }
    void SetClearBackground() override { FState.BrushClear = true; }
    void SetClearPenStyle() override { FState.PenStyle = psClear; }
    void SetDashDotPen(TColor AColor, int AWidth) override
    {
        // SetPen logs itself too, so one call leaves two entries: for width 2, first SetPen with 2
        // and the style, then SetDashDotPen with 2. SetSolidPen sets the fields directly and
        // leaves one.
        SetPen(AColor, AWidth, psDashDot);
        Record(QStringLiteral("SetDashDotPen"), {AWidth});
    }
    void SetDottedPenStyle(TColor AColor, int AWidth) override
    {
        SetPen(AColor, AWidth, psDot);
        Record(QStringLiteral("SetDottedPenStyle"), {AWidth});
    }
    void SetFont(const QString &AFontName, int AFontSize, TColor AColor,
                 TFontStyles AStyle) override
    {
        FState.FontName = AFontName;
        FState.FontSize = AFontSize;
        // Points to pixels at 96 dpi, rounded and made negative: 10 points are 13.33 pixels, so
        // -13; 8 are 10.67, so -11.
        FState.FontHeight = -int(std::lround(AFontSize * 96.0 / 72.0));
        FState.FontColor = AColor;
        FState.FontStyle = AStyle;
        Record(QStringLiteral("SetFont"), {AFontSize});
    }
    void SetFontColor(TColor AColor) override { FState.FontColor = AColor; }
    void SetFontHeight(int AHeight) override
    {
        FState.FontHeight = AHeight;
        // The way back ignores the sign: -20 gives 15 points, and -13 gives 9.75, so 10.
        FState.FontSize = int(std::lround(std::abs(AHeight) * 72.0 / 96.0));
        Record(QStringLiteral("SetFontHeight"), {AHeight});
    }
    void SetFontSize(int ASize) override
    {
        FState.FontSize = ASize;
        FState.FontHeight = -int(std::lround(ASize * 96.0 / 72.0));
        Record(QStringLiteral("SetFontSize"), {ASize});
    }
    void SetFontStyle(TFontStyles AStyle) override { FState.FontStyle = AStyle; }
    void SetPen(TColor AColor, int AWidth, TPenStyle AStyle) override
    {
        FState.PenColor = AColor;
        FState.PenWidth = AWidth;
        FState.PenStyle = AStyle;
        Record(QStringLiteral("SetPen"), {AWidth, int(AStyle)});
    }
    void SetPenWidth(int AWidth) override
    {
        FState.PenWidth = AWidth;
        Record(QStringLiteral("SetPenWidth"), {AWidth});
    }
    void SetSolidPen(TColor AColor, int AWidth) override
    {
        FState.PenColor = AColor;
        FState.PenWidth = AWidth;
        FState.PenStyle = psSolid;
        Record(QStringLiteral("SetSolidPen"), {AWidth});
    }
    void SetViewport(int X, int Y) override
    {
        // Kept for GetViewport only: later coordinates are recorded as passed, without this
        // offset.
        FViewport = QPoint(X, Y);
        Record(QStringLiteral("SetViewport"), {X, Y});
    }
    void StretchDraw(const TDrawRect &R, const QImage &) override
    {
        Record(QStringLiteral("StretchDraw"), {R.Left, R.Top, R.Right, R.Bottom});
    }
    void TextOut(int X, int Y, const QString &AText, THTextAlignment HAlign,
                 TVTextAlignment VAlign) override
    {
        Record(QStringLiteral("TextOut"), {X, Y, int(HAlign), int(VAlign)}, AText);
    }
    void TextOutAngle(int X, int Y, int Angle, const QString &AText) override
    {
        Record(QStringLiteral("TextOutAngle"), {X, Y, Angle}, AText);
    }
    TDrawRect TextOutCentered(const QString &AText, const TDrawRect &R, bool WordWrap) override
    {
        Record(QStringLiteral("TextOutCentered"), {R.Left, R.Top, R.Right, R.Bottom, WordWrap},
               AText);
        // Starts at the corner of R, not where centred text would stand, and takes no account of
        // WordWrap. With the default metrics, six characters in {20, 30, 180, 90} give {20, 30,
        // 56, 42}.
        return {R.Left, R.Top, R.Left + TextWidth(AText), R.Top + TextHeightValue};
    }
    void TextOutRect(const TDrawRect &R, int X, int Y, const QString &AText) override
    {
        Record(QStringLiteral("TextOutRect"), {R.Left, R.Top, R.Right, R.Bottom, X, Y}, AText);
    }
    int TextWidth(const QString &AText) override { return CharWidth * int(AText.size()); }
    // The same height for every text; line breaks add nothing.
    int TextHeight(const QString &) override { return TextHeightValue; }

private:
    static QList<int> Flatten(const std::vector<QPoint> &Points)
    {
        QList<int> result;
        // Points (1,2) and (3,4) become 1, 2, 3, 4.
        for (const QPoint &p : Points) {
            result << p.x() << p.y();
        }
        return result;
    }
    void Record(const QString &Name, const QList<int> &Args, const QString &Text = QString())
    {
        // Copies the state as it is now, so setters change FState before they call this and their
        // own entry shows the new values.
        TCall c = FState;
        c.Name = Name;
        c.Args = Args;
        c.Text = Text;
        Calls.append(c);
    }

    TCall FState;
    TCall FSaved;
    bool FHasSaved = false;
    QPoint FViewport;
};
