/*
 * Checks the canvas renderer by painting on a small white image and looking at its pixels
 * afterwards. A painting test draws through the fixture, closes it with Done, and then reads
 * single pixels or counts or boxes whatever is not white. Measuring and drawing have to come
 * before Done, which ends the painter. Shapes are mostly compared pixel by pixel, while text is
 * held to limits taken from the renderer's own measurements, as glyphs differ from font to font.
 */
#include "TestRegistry.h"

#include "diagram/CanvasRenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace
{

// A white image with a painter and a renderer on it.
struct TCanvasFixture {
    // Members are destroyed in reverse order, so the painter goes before the image it paints on.
    QImage Image;
    QPainter Painter;
    TCanvasRenderer Renderer;

    explicit TCanvasFixture(int W = 200, int H = 200)
        : Image(W, H, QImage::Format_RGB32), Renderer(&Painter, {0, 0, W, H})
    {
        // The renderer already holds the painter's address, but the painter becomes active only in
        // this body, before BeginDraw. The fill comes first because a new QImage has undefined
        // pixels, which would count as ink.
        Image.fill(Qt::white);
        Painter.begin(&Image);
        Renderer.BeginDraw();
    }
    QImage Done()
    {
        // The renderer finishes while its painter is still active, and the painter ends before the
        // image is handed out.
        Renderer.EndDraw();
        Painter.end();
        return Image;
    }
};

bool IsWhite(const QImage &I, int X, int Y)
{
    // Only pure white counts as empty, so even the palest grey of a smoothed edge is ink.
    return I.pixel(X, Y) == qRgb(255, 255, 255);
}

// The bounding box of every pixel that is not white; empty when none.
QRect Ink(const QImage &I)
{
    QRect box;
    for (int y = 0; y < I.height(); ++y) {
        for (int x = 0; x < I.width(); ++x) {
            if (!IsWhite(I, x, y)) {
                // Uniting the empty box with a pixel gives just that pixel, so the first ink found
                // starts the box.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

int InkCount(const QImage &I, const QRect &Area)
{
    int n = 0;
    // The bottom and right of a QRect are the last row and column inside it, hence <=. Area has to
    // lie within the image.
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            n += IsWhite(I, x, y) ? 0 : 1;
        }
    }
    return n;
}

} // namespace

class tst_CanvasRenderer : public QObject
{
    Q_OBJECT

private slots:
    void font_heights_are_pixels_at_96_dpi_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("height");
        // Points times 96/72, rounded and made negative: 7 gives 9.33, so -9; 8 gives 10.67, so
        // -11; 1 gives 1.33, so -1.
        QTest::newRow("7") << 7 << -9;
        QTest::newRow("8") << 8 << -11;
        QTest::newRow("10") << 10 << -13;
        QTest::newRow("1") << 1 << -1;
    }
    void font_heights_are_pixels_at_96_dpi()
    {
        QFETCH(int, points);
        QFETCH(int, height);
        TCanvasFixture f;
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), points, clBlack, fsBold);
        QCOMPARE(f.Renderer.GetFontHeight(), height);
        QCOMPARE(f.Renderer.GetFontStyle(), TFontStyles(fsBold));
        f.Renderer.SetFontHeight(-20);
        QCOMPARE(f.Renderer.GetFontHeight(), -20);
        // Qt's pixel size is positive, so the sign is dropped here.
        QCOMPARE(f.Renderer.Font().pixelSize(), 20);
    }

    void missing_face_falls_back_to_an_installed_one()
    {
        const QString family =
            TCanvasRenderer::ResolveFontFamily(QStringLiteral("No Such Face 4711"));
        // Any other family will do, since the installed fonts differ from machine to machine.
        QVERIFY(!family.isEmpty());
        QVERIFY(family != QStringLiteral("No Such Face 4711"));
    }

    void text_anchors_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::newRow("left top") << int(htaLeft) << int(vtaTop);
        QTest::newRow("center middle") << int(htaCenter) << int(vtaMiddle);
        QTest::newRow("right bottom") << int(htaRight) << int(vtaBottom);
        QTest::newRow("right top") << int(htaRight) << int(vtaTop);
        QTest::newRow("left bottom") << int(htaLeft) << int(vtaBottom);
    }
    void text_anchors()
    {
        QFETCH(int, h);
        QFETCH(int, v);
        TCanvasFixture f;
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 14, clBlack, {});
        const QString text = QStringLiteral("HWH");
        const int w = f.Renderer.TextWidth(text);
        const int th = f.Renderer.TextHeight(text);
        f.Renderer.TextOut(100, 100, text, THTextAlignment(h), TVTextAlignment(v));
        const QRect ink = Ink(f.Done());
        QVERIFY(!ink.isEmpty());
        // The point given is the named edge or the middle of the text: with w = 40, left is 100,
        // 80 or 60 for left, center and right.
        const int left = h == htaLeft ? 100 : h == htaCenter ? 100 - w / 2 : 100 - w;
        const int top = v == vtaTop ? 100 : v == vtaMiddle ? 100 - th / 2 : 100 - th;
        // The glyphs lie inside the anchored text box and fill most of its width.
        const QRect box(left - 1, top - 1, w + 2, th + 2);
        QVERIFY2(box.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4 box %5,%6 %7x%8")
                                                   .arg(ink.x())
                                                   .arg(ink.y())
                                                   .arg(ink.width())
                                                   .arg(ink.height())
                                                   .arg(box.x())
                                                   .arg(box.y())
                                                   .arg(box.width())
                                                   .arg(box.height())));
        // Catches text that is too small or cut off, which the box test alone would let through.
        QVERIFY(ink.width() > w * 3 / 4);
    }

    void text_has_no_background()
    {
        TCanvasFixture f;
        f.Renderer.SetBackgroundColor(clRed);
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 14, clBlack, {});
        f.Renderer.TextOut(10, 10, QStringLiteral("I"), htaLeft, vtaTop);
        const QImage image = f.Done();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Grey edge pixels have equal red and green, so they cannot meet both limits.
                QVERIFY2(!(c.red() > 200 && c.green() < 60), "a red background was painted");
            }
        }
    }

    void decorated_text_draws_its_line_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("lined");
        QTest::newRow("plain") << 0 << false;
        QTest::newRow("bold") << int(fsBold) << false;
        QTest::newRow("underline") << int(fsUnderline) << true;
        QTest::newRow("strike-out") << int(fsStrikeOut) << true;
        QTest::newRow("bold underline (a key column)") << int(fsBold | fsUnderline) << true;
    }
    void decorated_text_draws_its_line()
    {
        // Two bars with blanks between: only a decoration line inks the gap between them. The
        // painter is moved, as when a table box is pictured at its own corner.
        QFETCH(int, style);
        QFETCH(bool, lined);
        TCanvasFixture f(300, 60);
        // Moves (410, 310) to (10, 10) of the 300 by 60 image. A decoration line drawn without the
        // painter's offset would miss the image and leave the gap empty.
        f.Painter.translate(-400, -300);
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 14, clBlack, TFontStyles(style));
        f.Renderer.TextOut(410, 310, QStringLiteral("I      I"), htaLeft, vtaTop);
        const QImage image = f.Done();
        const QRect ink = Ink(image);
        QVERIFY(!ink.isEmpty());
        // The two bars are alike, so the middle of the ink falls in the blanks. The column takes
        // the full height because underline and strike-out lie at different heights.
        const int gapX = ink.center().x();
        const int gapInk = InkCount(image, QRect(gapX, 0, 1, image.height()));
        QCOMPARE(gapInk > 0, lined);
    }

    void rotated_text_runs_downward_left_of_x()
    {
        TCanvasFixture f;
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 14, clBlack, {});
        // Heavy letters first, then dots: the heavy end must be at the top.
        const QString text = QStringLiteral("MMMM.....");
        const int w = f.Renderer.TextWidth(text);
        const int th = f.Renderer.TextHeight(text);
        // Turned text swaps its sides: its length w reaches down from y 20 and its height th
        // reaches left from x 100. The limits below allow a pixel more on each side.
        f.Renderer.TextOutAngle(100, 20, 2700, text);
        const QImage image = f.Done();
        const QRect ink = Ink(image);
        QVERIFY(!ink.isEmpty());
        QVERIFY(ink.right() <= 101);
        QVERIFY(ink.left() >= 100 - th - 1);
        QVERIFY(ink.top() >= 19);
        QVERIFY(ink.bottom() <= 20 + w + 1);
        QVERIFY(ink.height() > ink.width());
        // The halves meet without overlap: for ink in rows 20 to 100, middle is 60, the upper half
        // has rows 20 to 59 and the lower 60 to 100. The + 1 is there because bottom() is the last
        // row itself.
        const int middle = ink.top() + ink.height() / 2;
        const int upper =
            InkCount(image, QRect(ink.left(), ink.top(), ink.width(), middle - ink.top()));
        const int lower =
            InkCount(image, QRect(ink.left(), middle, ink.width(), ink.bottom() - middle + 1));
        QVERIFY(upper > lower * 2);
    }

    void rectangle_fill_and_outline_follow_brush_and_pen()
    {
        TCanvasFixture f;
        // Filled and outlined.
        f.Renderer.SetBackgroundColor(clRed);
        // This pen also serves the second rectangle; only the brush changes in between.
        f.Renderer.SetPen(clBlack, 1, psSolid);
        f.Renderer.Rectangle(10, 10, 30, 30);
        // Clear brush: outline only.
        f.Renderer.SetClearBackground();
        f.Renderer.Rectangle(50, 10, 70, 30);
        // Clear pen: fill only.
        f.Renderer.SetBackgroundColor(clBlue);
        // Setting a colour has also ended the clear brush, so this rectangle is filled again.
        f.Renderer.SetClearPenStyle();
        f.Renderer.Rectangle(90, 10, 110, 30);
        const QImage image = f.Done();
        // A side from 10 to 30 covers pixels 10 to 29.
        QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(29, 29), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 0, 0));
        // The far edges are not covered.
        QVERIFY(IsWhite(image, 30, 20));
        QVERIFY(IsWhite(image, 20, 30));
        QCOMPARE(image.pixel(50, 20), qRgb(0, 0, 0));
        QVERIFY(IsWhite(image, 60, 20));
        QCOMPARE(image.pixel(90, 10), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(109, 29), qRgb(0, 0, 255));
        QVERIFY(IsWhite(image, 110, 20));
    }

    void ellipse_is_filled_and_outlined()
    {
        TCanvasFixture f;
        f.Renderer.SetBackgroundColor(clRed);
        f.Renderer.SetPen(clBlack, 1, psSolid);
        // The odd size, pixels 10 to 70 by 10 to 40, puts the centre exactly on pixel (40, 25), so
        // each side has a single middle pixel to test.
        f.Renderer.Ellipse(10, 10, 71, 41);
        const QImage image = f.Done();
        QCOMPARE(image.pixel(40, 25), qRgb(255, 0, 0));
        // Corners of the box stay white; the outline crosses the middle of each side.
        QVERIFY(IsWhite(image, 11, 11));
        QVERIFY(IsWhite(image, 69, 39));
        QCOMPARE(image.pixel(10, 25), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(40, 10), qRgb(0, 0, 0));
    }

    void diagonal_hatch_leaves_gaps_along_rising_lines()
    {
        TCanvasFixture f;
        f.Renderer.SetBackgroundDiagonalHash(clBlack);
        f.Renderer.SetClearPenStyle();
        f.Renderer.Rectangle(0, 0, 64, 64);
        const QImage image = f.Done();
        // Looks at pixels 8 to 55 only, away from the border of the shape. Of these 2304 pixels,
        // more than 144 and fewer than 1152 must be inked, which neither an empty nor a solid fill
        // meets.
        const int inked = InkCount(image, QRect(8, 8, 48, 48));
        QVERIFY(inked > 48 * 48 / 16);
        QVERIFY(inked < 48 * 48 / 2);
        // Backward diagonal: lines rise to the right, so an inked pixel continues up-right.
        int checked = 0;
        // Runs from 9 to 54, so the neighbour up and to the right stays within the area counted
        // above.
        for (int y = 9; y < 55; ++y) {
            for (int x = 9; x < 55; ++x) {
                if (!IsWhite(image, x, y)) {
                    QVERIFY(!IsWhite(image, x + 1, y - 1));
                    ++checked;
                }
            }
        }
        QVERIFY(checked > 0);
    }

    void dashed_pen_leaves_gaps()
    {
        TCanvasFixture f;
        f.Renderer.SetPen(clBlack, 1, psDash);
        f.Renderer.Line(0, 5, 150, 5);
        f.Renderer.SetPen(clBlack, 1, psSolid);
        f.Renderer.Line(0, 15, 150, 15);
        const QImage image = f.Done();
        // The count stops short of the line's end at 150, so it does not matter whether the end
        // point itself is painted.
        QVERIFY(InkCount(image, QRect(0, 5, 140, 1)) < 120);
        QCOMPARE(InkCount(image, QRect(0, 15, 140, 1)), 140);
    }

    void restore_without_save_changes_nothing()
    {
        TCanvasFixture f;
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 10, clRed, fsItalic);
        f.Renderer.RestoreOriginalFont();
        QCOMPARE(f.Renderer.GetFontHeight(), -13);
        QCOMPARE(f.Renderer.GetFontStyle(), TFontStyles(fsItalic));
        QCOMPARE(f.Renderer.FontColor(), clRed);
        f.Renderer.SaveOriginalFont();
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 20, clBlack, fsBold);
        f.Renderer.RestoreOriginalFont();
        QCOMPARE(f.Renderer.GetFontHeight(), -13);
        QCOMPARE(f.Renderer.GetFontStyle(), TFontStyles(fsItalic));
        QCOMPARE(f.Renderer.FontColor(), clRed);
        // The copy is gone once restored.
        f.Renderer.SetFontSize(20);
        f.Renderer.RestoreOriginalFont();
        // 20 points are 26.67 pixels, so -27; a copy still kept would have brought back -13.
        QCOMPARE(f.Renderer.GetFontHeight(), -27);
    }

    void viewport_moves_the_origin()
    {
        TCanvasFixture f;
        f.Renderer.SetViewport(50, 60);
        QCOMPARE(f.Renderer.GetViewport(), QPoint(50, 60));
        f.Renderer.SetBackgroundColor(clRed);
        // Without an outline the ink is exactly the fill: pixels 0 to 9, moved by 50 and 60.
        f.Renderer.SetClearPenStyle();
        f.Renderer.Rectangle(0, 0, 10, 10);
        const QImage image = f.Done();
        QCOMPARE(Ink(image), QRect(50, 60, 10, 10));
    }

    void centred_text_returns_its_measured_rectangle()
    {
        TCanvasFixture f;
        f.Renderer.SetFont(QStringLiteral("Segoe UI"), 10, clBlack, {});
        const int w = f.Renderer.TextWidth(QStringLiteral("Centre"));
        const TDrawRect r =
            f.Renderer.TextOutCentered(QStringLiteral("Centre"), {20, 30, 180, 90}, false);
        // The returned rectangle starts at the corner of the one passed in and has the measured
        // width. It does not tell where the centred glyphs are, so their place is checked by the
        // ink.
        QCOMPARE(r.Left, 20);
        QCOMPARE(r.Top, 30);
        QVERIFY(qAbs(r.Width() - w) <= 1);
        const QRect ink = Ink(f.Done());
        // Centred around x 100 and y 60.
        QVERIFY(qAbs(ink.center().x() - 100) <= 3);
        QVERIFY(qAbs(ink.center().y() - 60) <= 4);
    }
};

BRENVO_TEST(tst_CanvasRenderer)
#include "tst_CanvasRenderer.moc"
