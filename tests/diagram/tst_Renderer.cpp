#include "TestRegistry.h"

#include "RecordingRenderer.h"
#include "diagram/Renderer.h"

#include <QTest>

class tst_Renderer : public QObject
{
    Q_OBJECT

private slots:
    void round_half_even_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("below half") << 2.499 << 2;
        QTest::newRow("above half") << 2.501 << 3;
        QTest::newRow("negative above half") << -2.501 << -3;
        QTest::newRow("whole") << 7.0 << 7;
    }
    void round_half_even()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    void scaled_coordinates_are_truncated_toward_zero()
    {
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(0.2);
        r.Rectangle(7, 7, 13, 13);
        r.Ellipse(-7, -7, 13, 13);
        r.SetScale(1.5);
        r.Line(7, 0, 7, 7);
        r.Polyline({QPoint(7, 7), QPoint(3, 1), QPoint(-3, 10)});
        r.RoundRect(0, 0, 7, 7, 3, 3);
        r.Arc(1, 2, 3, 4, 5, 6, 7, 8);
        r.DrawPngImage(QImage(), 7, 7, 7, 7);
        r.TextOut(7, 3, QStringLiteral("A"), htaRight, vtaBottom);
        r.TextOutAngle(7, 3, 2700, QStringLiteral("B"));
        r.TextOutRect({0, 0, 7, 7}, 3, 3, QStringLiteral("C"));
        r.StretchDraw({1, 3, 5, 7}, QImage());
        r.SetViewport(7, 3);
        QCOMPARE(inner.Shapes("Rectangle"), QStringList{"Rectangle(1,1,2,2)"});
        QCOMPARE(inner.Shapes("Ellipse"), QStringList{"Ellipse(-1,-1,2,2)"});
        QCOMPARE(inner.Shapes("Line"), QStringList{"Line(10,0,10,10)"});
        // Every point is forwarded, none dropped or added.
        QCOMPARE(inner.Shapes("Polyline"), QStringList{"Polyline(10,10,4,1,-4,15)"});
        QCOMPARE(inner.Shapes("RoundRect"), QStringList{"RoundRect(0,0,10,10,4,4)"});
        QCOMPARE(inner.Shapes("Arc"), QStringList{"Arc(1,3,4,6,7,9,10,12)"});
        QCOMPARE(inner.Shapes("DrawPngImage"), QStringList{"DrawPngImage(10,10,10,10)"});
        // Text, alignments and angle pass unchanged.
        QCOMPARE(inner.Shapes("TextOut"), QStringList{"TextOut(10,4,2,2)"});
        QCOMPARE(inner.TextCall("A").Name, QStringLiteral("TextOut"));
        QCOMPARE(inner.Shapes("TextOutAngle"), QStringList{"TextOutAngle(10,4,2700)"});
        QCOMPARE(inner.Shapes("TextOutRect"), QStringList{"TextOutRect(0,0,10,10,4,4)"});
        QCOMPARE(inner.Shapes("StretchDraw"), QStringList{"StretchDraw(1,4,7,10)"});
        QCOMPARE(inner.Shapes("SetViewport"), QStringList{"SetViewport(10,4)"});
    }

    void measurements_are_divided_back()
    {
        TRecordingRenderer inner;
        inner.CharWidth = 3;
        TScaledRenderer r(&inner, false);
        r.SetScale(2.0);
        // 33 pixels in the scaled font are 16 diagram units, not 17.
        QCOMPARE(r.TextWidth(QStringLiteral("ABCDEFGHIJK")), 16);
        inner.TextHeightValue = 25;
        QCOMPARE(r.TextHeight(QStringLiteral("A")), 12);
        inner.SetViewport(9, -9);
        QCOMPARE(r.GetViewport(), QPoint(4, -4));
        inner.SetFontHeight(-27);
        QCOMPARE(r.GetFontHeight(), -13);
        // The centred text's rectangle comes back as the inner renderer measured it.
        const TDrawRect measured = r.TextOutCentered(QStringLiteral("XY"), {10, 10, 60, 40}, false);
        QCOMPARE(inner.Shapes("TextOutCentered"), QStringList{"TextOutCentered(20,20,120,80,0)"});
        QCOMPARE(measured, (TDrawRect{20, 20, 26, 45}));
    }

    void font_sizes_scale_but_never_vanish_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("forwarded");
        QTest::newRow("7pt at 0.2") << 0.2 << 7 << 1;
        QTest::newRow("10pt at 0.2") << 0.2 << 10 << 2;
        QTest::newRow("8pt at 0.25") << 0.25 << 8 << 2;
        QTest::newRow("7pt at 1.25") << 1.25 << 7 << 8;
        QTest::newRow("7pt at 1.5") << 1.5 << 7 << 10;
        QTest::newRow("8pt at 4") << 4.0 << 8 << 32;
    }
    void font_sizes_scale_but_never_vanish()
    {
        QFETCH(double, scale);
        QFETCH(int, size);
        QFETCH(int, forwarded);
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(scale);
        r.SetFontSize(size);
        const int expected = forwarded;
        QCOMPARE(inner.Of("SetFontSize").last().Args.first(), expected);
        // A height in the negative convention keeps its sign.
        r.SetFontHeight(-size);
        QCOMPARE(inner.Of("SetFontHeight").last().Args.first(), expected == 1 ? 1 : -expected);
    }

    void set_font_scales_the_inner_height()
    {
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(0.2);
        // 10 points are 13 pixels in the inner renderer, 13 * 0.2 truncates to 2.
        r.SetFont(QStringLiteral("Segoe UI"), 10, clBlack, fsBold);
        QCOMPARE(inner.Of("SetFont").last().Args.first(), 10);
        QCOMPARE(inner.Of("SetFontHeight").last().Args.first(), -2);
        QCOMPARE(r.GetFontStyle(), TFontStyles(fsBold));
        r.SetScale(2.0);
        r.SetFont(QStringLiteral("Segoe UI"), 10, clBlack, {});
        QCOMPARE(inner.Of("SetFontHeight").last().Args.first(), -26);
    }

    void pen_widths_round_half_to_even_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("forwarded");
        QTest::newRow("2 at 0.2") << 0.2 << 2 << 1;
        QTest::newRow("2 at 0.25 (0.5 to 0)") << 0.25 << 2 << 1;
        QTest::newRow("2 at 1.25 (2.5 to 2)") << 1.25 << 2 << 2;
        QTest::newRow("2 at 1.5") << 1.5 << 2 << 3;
        QTest::newRow("5 at 1.5 (7.5 to 8)") << 1.5 << 5 << 8;
        QTest::newRow("3 at 2") << 2.0 << 3 << 6;
        QTest::newRow("2 at 4") << 4.0 << 2 << 8;
        QTest::newRow("1 at 4") << 4.0 << 1 << 1;
        QTest::newRow("1 at 0.2") << 0.2 << 1 << 1;
    }
    void pen_widths_round_half_to_even()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(int, forwarded);
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(scale);
        r.SetPen(clBlack, width, psDash);
        QCOMPARE(inner.Of("SetPen").last().Args, (QList<int>{forwarded, int(psDash)}));
        r.SetPenWidth(width);
        QCOMPARE(inner.Of("SetPenWidth").last().Args.first(), forwarded);
        // The solid, dash-dot and dotted pens keep their width at every zoom.
        r.SetSolidPen(clBlack, 5);
        QCOMPARE(inner.Of("SetSolidPen").last().Args.first(), 5);
        r.SetDashDotPen(clBlack, 3);
        QCOMPARE(inner.Of("SetDashDotPen").last().Args.first(), 3);
        r.SetDottedPenStyle(clBlack, 3);
        QCOMPARE(inner.Of("SetDottedPenStyle").last().Args.first(), 3);
    }

    void begin_and_end_draw_reset_the_scale()
    {
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(3.0);
        r.BeginDraw();
        // A scale set before the pass has no effect on it.
        r.Rectangle(10, 10, 20, 20);
        r.SetScale(2.0);
        r.Rectangle(10, 10, 20, 20);
        r.EndDraw();
        QCOMPARE(r.Scale(), 1.0);
        r.Rectangle(10, 10, 20, 20);
        QCOMPARE(inner.Shapes("Rectangle"),
                 (QStringList{"Rectangle(10,10,20,20)", "Rectangle(20,20,40,40)",
                              "Rectangle(10,10,20,20)"}));
        QCOMPARE(inner.Of("BeginDraw").size(), 1);
        QCOMPARE(inner.Of("EndDraw").size(), 1);
    }

    void state_calls_pass_unchanged()
    {
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.SetScale(0.5);
        r.SetFontColor(clRed);
        r.SetFontStyle(fsItalic);
        r.AddFontStyle(fsUnderline);
        r.SetBackgroundDiagonalHash(clGreen);
        r.SetClearPenStyle();
        r.Resize({0, 0, 100, 50});
        r.Rectangle(0, 0, 2, 2);
        const auto call = inner.Of("Rectangle").last();
        QCOMPARE(call.FontColor, clRed);
        QCOMPARE(call.FontStyle, TFontStyles(fsItalic) | fsUnderline);
        QVERIFY(call.BrushHatched);
        QCOMPARE(call.BrushColor, clGreen);
        QCOMPARE(call.PenStyle, psClear);
        QCOMPARE(inner.Shapes("Resize"), QStringList{"Resize(0,0,100,50)"});
    }

    void owned_inner_renderer_dies_with_the_scaled_one()
    {
        struct TCounted : TRecordingRenderer {
            int *Deaths = nullptr;
            ~TCounted() override { ++*Deaths; }
        };
        int deaths = 0;
        auto *owned = new TCounted;
        owned->Deaths = &deaths;
        delete new TScaledRenderer(owned, true);
        QCOMPARE(deaths, 1);
        TCounted kept;
        kept.Deaths = &deaths;
        delete new TScaledRenderer(&kept, false);
        QCOMPARE(deaths, 1);
    }
};

BRENVO_TEST(tst_Renderer)
#include "tst_Renderer.moc"
