#include "TestRegistry.h"

#include "RecordingRenderer.h"
#include "diagram/CanvasRenderer.h"
#include "diagram/DiagramDrawer.h"
#include "diagram/DiagramModel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

// Text metrics of the recording renderer: 6 per character, 12 high. Widths below follow them.

namespace
{

using TCall = TRecordingRenderer::TCall;

QString Pts(std::initializer_list<int> Values)
{
    QStringList parts;
    for (int v : Values) {
        parts.append(QString::number(v));
    }
    return parts.join(QLatin1Char(','));
}

// The connector polyline of one key: the only polyline drawn with a width-1 pen (ticks are 2).
QStringList Connectors(const TRecordingRenderer &R)
{
    QStringList result;
    for (const TCall &c : R.Of(QStringLiteral("Polyline"))) {
        if (c.PenWidth == 1) {
            QStringList args;
            for (int a : c.Args) {
                args.append(QString::number(a));
            }
            result.append(args.join(QLatin1Char(',')));
        }
    }
    return result;
}

QStringList LinesOf(const TRecordingRenderer &R)
{
    QStringList result;
    for (const TCall &c : R.Of(QStringLiteral("Line"))) {
        QStringList args;
        for (int a : c.Args) {
            args.append(QString::number(a));
        }
        result.append(args.join(QLatin1Char(',')));
    }
    return result;
}

TDiagramTable *AddTable(TBrenvoDiagram &D, const QString &Schema, const QString &Name, int X, int Y)
{
    TDiagramTable *t = D.AddTable(Schema, Name);
    t->Pos = QPoint(X, Y);
    return t;
}

} // namespace

class tst_DiagramDrawer : public QObject
{
    Q_OBJECT

private slots:
    void empty_table_size_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("types");
        QTest::addColumn<int>("width");
        QTest::newRow("short name") << "T" << false << 35;
        QTest::newRow("short name, types") << "T" << true << 45;
        QTest::newRow("long name") << "ABCDEFGHIJ" << false << 70;
        QTest::newRow("long name, types") << "ABCDEFGHIJ" << true << 70;
    }
    void empty_table_size()
    {
        QFETCH(QString, name);
        QFETCH(bool, types);
        QFETCH(int, width);
        TBrenvoDiagram d;
        d.DefaultSchemaName = "SCOTT";
        d.Options.ShowDataTypes = types;
        TDiagramTable *t = AddTable(d, "SCOTT", name, 10, 20);
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);
        QCOMPARE(t->Height, 22);
        QCOMPARE(t->Width, width);
        QCOMPARE(r.Shapes("Rectangle").last(),
                 QStringLiteral("Rectangle(10,20,%1,42)").arg(10 + width));
    }

    void two_column_box_with_its_styles()
    {
        TBrenvoDiagram d;
        d.DefaultSchemaName = "scott"; // the default schema is compared ignoring case
        TDiagramTable *t = AddTable(d, "SCOTT", "EMPLOYEES", 100, 50);
        TDiagramTableColumn *id = t->AddColumn("ID");
        id->IsPrimaryKey = true;
        id->IsChecked = true;
        id->DataType = "NUMBER(10)";
        TDiagramTableColumn *name = t->AddColumn("NAME");
        name->IsNullable = true;
        name->DataType = "VARCHAR2(30)";
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);

        // Title 54 + 10 = 64; NAME 24 + widest type 72 + 45 = 141.
        QCOMPARE(t->Width, 141);
        QCOMPARE(t->Height, 54);
        QCOMPARE(r.Calls.first().Name, QStringLiteral("SetFont"));
        QCOMPARE(r.Calls.first().FontName, QStringLiteral("Segoe UI"));

        const QList<TCall> rects = r.Of("Rectangle");
        QCOMPARE(
            r.Shapes("Rectangle"),
            (QStringList{"Rectangle(100,50,241,69)",                             // header band
                         "Rectangle(100,69,241,85)", "Rectangle(105,71,118,83)", // row 1, check box
                         "Rectangle(118,69,241,85)", // cell under the text
                         "Rectangle(100,85,241,101)", "Rectangle(105,87,118,99)",     // row 2
                         "Rectangle(118,85,241,101)", "Rectangle(100,50,241,104)"})); // outline
        // Header: navy fill without outline.
        QCOMPARE(rects[0].BrushColor, clNavy);
        QVERIFY(!rects[0].BrushClear);
        QCOMPARE(rects[0].PenStyle, psClear);
        // Check boxes: grey outline of width 1, white fill.
        QCOMPARE(rects[2].PenColor, clGray);
        QCOMPARE(rects[2].PenWidth, 1);
        QCOMPARE(rects[2].BrushColor, clWhite);
        // The whole box: black outline over a clear brush.
        QCOMPARE(rects.last().PenColor, clBlack);
        QCOMPARE(rects.last().PenStyle, psSolid);
        QVERIFY(rects.last().BrushClear);

        const TCall title = r.TextCall("EMPLOYEES");
        QCOMPARE(title.Args, (QList<int>{105, 53, htaLeft, vtaTop})); // 50 + 9 - 12 div 2
        QCOMPARE(title.FontStyle, TFontStyles(fsBold));
        QCOMPARE(title.FontSize, 8);
        QCOMPARE(title.FontColor, clWhite);

        // Only the checked column gets a tick, in a black pen of width 2.
        const QList<TCall> ticks = r.Of("Polyline");
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(ticks[0].Args, (QList<int>{106, 77, 112, 80, 117, 72}));
        QCOMPARE(ticks[0].PenColor, clBlack);
        QCOMPARE(ticks[0].PenWidth, 2);
        QCOMPARE(r.Of("SetPenWidth").first().Args.first(), 1);

        const TCall idText = r.TextCall("ID");
        QCOMPARE(idText.Args.mid(0, 2), (QList<int>{123, 71}));
        QCOMPARE(idText.FontStyle, TFontStyles(fsBold) | fsUnderline);
        QCOMPARE(idText.FontSize, 7);
        QCOMPARE(idText.FontColor, clBlack);
        const TCall nameText = r.TextCall("NAME");
        QCOMPARE(nameText.Args.mid(0, 2), (QList<int>{123, 87}));
        QCOMPARE(nameText.FontStyle, TFontStyles(fsItalic));
        // Types start at one x: 241 - 72 - 5, the widest ending 5 from the right edge.
        QCOMPARE(r.TextCall("NUMBER(10)").Args.mid(0, 2), (QList<int>{164, 71}));
        QCOMPARE(r.TextCall("VARCHAR2(30)").Args.mid(0, 2), (QList<int>{164, 87}));

        // Without data types the types vanish and the box narrows to the title.
        d.Options.ShowDataTypes = false;
        TRecordingRenderer narrow;
        TDiagramDrawer().RenderDiagram(&narrow, &d);
        QCOMPARE(t->Width, 64);
        QCOMPARE(narrow.TextCall("NUMBER(10)").Name, QString());
        QCOMPARE(narrow.TextCall("VARCHAR2(30)").Name, QString());
    }

    void another_schema_shows_its_name_on_green()
    {
        TBrenvoDiagram d;
        d.DefaultSchemaName = "SCOTT";
        AddTable(d, "HR", "JOBS", 0, 0);
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);
        QCOMPARE(r.TextCall("HR.JOBS").Name, QStringLiteral("TextOut"));
        QCOMPARE(r.TextCall("JOBS").Name, QString());
        QCOMPARE(r.Of("Rectangle").first().BrushColor, clGreen);
        QCOMPARE(d.Table(0)->Width, 52); // "HR.JOBS" 42 + 10
    }

    void connector_sides_data()
    {
        QTest::addColumn<int>("ox");
        QTest::addColumn<int>("rx");
        QTest::addColumn<QString>("polyline");
        QTest::addColumn<QStringList>("glyphs");
        // Both tables 47 wide (one column ID), O at y 0, R at y 100: row points 27 and 127.
        // Far to the right: the vertical half way, 153 * 0.5 = 76.5 rounds to 76.
        QTest::newRow("right, far") << 0 << 200 << Pts({57, 27, 123, 27, 123, 127, 190, 127})
                                    << QStringList{"TextOut(62,27,0,0)", "TextOut(179,127,0,0)"};
        // Less than 30 between them: both stubs to the right, beyond the further edge.
        QTest::newRow("right, close") << 0 << 60 << Pts({57, 27, 152, 27, 152, 127, 117, 127})
                                      << QStringList{"TextOut(62,27,0,0)", "TextOut(122,127,0,0)"};
        QTest::newRow("left, far") << 200 << 0 << Pts({190, 27, 123, 27, 123, 127, 57, 127})
                                   << QStringList{"TextOut(179,27,0,0)", "TextOut(62,127,0,0)"};
        // Less than 60 between R's right edge and O's left edge.
        QTest::newRow("left, close") << 100 << 0 << Pts({157, 27, 192, 27, 192, 127, 57, 127})
                                     << QStringList{"TextOut(162,27,0,0)", "TextOut(62,127,0,0)"};
        QTest::newRow("same x") << 0 << 0 << Pts({57, 27, 92, 27, 92, 127, 57, 127})
                                << QStringList{"TextOut(62,27,0,0)", "TextOut(62,127,0,0)"};
    }
    void connector_sides()
    {
        QFETCH(int, ox);
        QFETCH(int, rx);
        QFETCH(QString, polyline);
        QFETCH(QStringList, glyphs);
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        d.Options.ShowConstraintNames = false;
        TDiagramTable *o = AddTable(d, "", "O", ox, 0);
        TDiagramTable *r = AddTable(d, "", "R", rx, 100);
        o->AddForeignKey(o->AddColumn("ID"), r->AddColumn("ID"), "FK");
        TRecordingRenderer rec;
        TDiagramDrawer().RenderDiagram(&rec, &d);
        QCOMPARE(o->Width, 47);
        QCOMPARE(Connectors(rec), QStringList{polyline});
        // The infinity sign at the referencing side, "1" at the referenced one.
        const TCall inf = rec.TextCall(QString(QChar(0x221E)));
        const TCall one = rec.TextCall("1");
        QCOMPARE(
            QStringList({QStringLiteral("TextOut(%1,%2,0,0)").arg(inf.Args[0]).arg(inf.Args[1]),
                         QStringLiteral("TextOut(%1,%2,0,0)").arg(one.Args[0]).arg(one.Args[1])}),
            glyphs);
        QCOMPARE(inf.FontSize, 7);
        QCOMPARE(inf.FontStyle, TFontStyles());
        QCOMPARE(rec.Of("TextOutAngle").size(), 0);
    }

    void parallel_keys_at_a_third_and_two_thirds()
    {
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        TDiagramTable *emp = AddTable(d, "", "EMP", 0, 0);
        TDiagramTable *dept = AddTable(d, "", "DEPT", 137, 0); // 90 right of EMP's 47
        TDiagramTableColumn *deptno = emp->AddColumn("ID");
        TDiagramTableColumn *locno = emp->AddColumn("LO");
        TDiagramTableColumn *ref = dept->AddColumn("ID");
        emp->AddForeignKey(deptno, ref, "FK_ONE");
        emp->AddForeignKey(locno, ref, "FK_TWO");
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);
        QCOMPARE(emp->Width, 47);
        QCOMPARE(Connectors(r), (QStringList{Pts({57, 27, 77, 27, 77, 27, 127, 27}),
                                             Pts({57, 43, 107, 43, 107, 27, 127, 27})}));
        // The names run down the vertical segments, centred on their middles.
        QCOMPARE(r.Shapes("TextOutAngle"),
                 (QStringList{"TextOutAngle(77,9,2700)", "TextOutAngle(107,17,2700)"}));
        QCOMPARE(r.Of("TextOutAngle").first().Text, QStringLiteral("FK_ONE"));
    }

    void self_reference_left_of_the_box()
    {
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        d.Options.ShowConstraintNames = false;
        TDiagramTable *emp = AddTable(d, "", "EMP", 100, 0);
        TDiagramTableColumn *empno = emp->AddColumn("EMPNO");
        TDiagramTableColumn *mgr = emp->AddColumn("MGR");
        emp->AddForeignKey(mgr, empno, "FK_MGR");
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);
        // 30 + round(15) = 45 left of the box; both stubs to the left.
        QCOMPARE(Connectors(r), QStringList{Pts({90, 43, 55, 43, 55, 27, 90, 27})});
        QCOMPARE(LinesOf(r),
                 (QStringList{"100,43,90,43", "90,43,90,43", "100,27,90,27", "90,27,90,27"}));
        // Glyphs hang left of the stubs: 90 - 6 - 5.
        QCOMPARE(r.TextCall(QString(QChar(0x221E))).Args.mid(0, 2), (QList<int>{79, 43}));
        QCOMPARE(r.TextCall("1").Args.mid(0, 2), (QList<int>{79, 27}));
    }

    void nullable_key_is_dashed_with_its_stubs()
    {
        TBrenvoDiagram d;
        TDiagramTable *emp = AddTable(d, "", "EMP", 0, 0);
        TDiagramTable *dept = AddTable(d, "", "DEPT", 300, 0);
        TDiagramTableColumn *from = emp->AddColumn("DEPTNO");
        from->IsNullable = true;
        emp->AddForeignKey(from, dept->AddColumn("DEPTNO"), "FK");
        TDiagramTable *other = AddTable(d, "", "OTHER", 0, 300);
        other->AddForeignKey(other->AddColumn("DEPTNO"), dept->FindColumn("DEPTNO"), "FK2");
        TRecordingRenderer r;
        TDiagramDrawer().RenderDiagram(&r, &d);
        QList<TCall> drawn;
        for (const TCall &c : r.Calls) {
            if ((c.Name == "Polyline" && c.PenWidth == 1) || c.Name == "Line") {
                drawn.append(c);
            }
        }
        // One polyline and four lines per key: the nullable one dashed, the other solid.
        QCOMPARE(drawn.size(), 10);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(drawn[i].PenStyle, psDash);
            QCOMPARE(drawn[i + 5].PenStyle, psSolid);
            QCOMPARE(drawn[i].PenColor, clBlack);
        }
    }

    void two_column_key_joins_its_stubs()
    {
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        d.Options.ShowConstraintNames = false;
        TDiagramTable *o = AddTable(d, "", "O", 0, 0);
        TDiagramTable *r = AddTable(d, "", "R", 200, 0);
        o->AddColumn("XX");
        TDiagramTableColumn *a = o->AddColumn("AA");
        TDiagramTableColumn *b = o->AddColumn("BB");
        TDiagramTableColumn *ra = r->AddColumn("AA");
        TDiagramTableColumn *rb = r->AddColumn("BB");
        o->AddForeignKey(a, ra, "FK");
        o->AddForeignKey(b, rb, "FK");
        TRecordingRenderer rec;
        TDiagramDrawer().RenderDiagram(&rec, &d);
        // O rows at 43 and 59 (average 51), R rows at 27 and 43 (average 35).
        QCOMPARE(Connectors(rec), QStringList{Pts({57, 51, 123, 51, 123, 35, 190, 35})});
        QCOMPARE(LinesOf(rec), (QStringList{"47,43,57,43", "47,59,57,59", "57,43,57,59",
                                            "200,27,190,27", "200,43,190,43", "190,27,190,43"}));
    }

    void selection_frame_keeps_its_width_at_any_zoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("0.2") << 0.2;
        QTest::newRow("1") << 1.0;
        QTest::newRow("4") << 4.0;
    }
    void selection_frame_keeps_its_width_at_any_zoom()
    {
        QFETCH(double, zoom);
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        TDiagramTable *t = AddTable(d, "", "T", 10, 20);
        TRecordingRenderer inner;
        TScaledRenderer r(&inner, false);
        r.BeginDraw();
        r.SetScale(zoom);
        TDiagramDrawer drawer;
        drawer.RenderDiagram(&r, &d);
        drawer.RenderSelection(&r, {t});
        r.EndDraw();
        const TCall last = inner.Of("Rectangle").last();
        // The frame goes round the box as drawn, its pen 5 wide whatever the zoom.
        QCOMPARE(last.Args, (QList<int>{int(10 * zoom), int(20 * zoom), int((10 + t->Width) * zoom),
                                        int((20 + 22) * zoom)}));
        QCOMPARE(last.PenWidth, 5);
        QCOMPARE(last.PenStyle, psSolid);
        QVERIFY(last.BrushClear);
        // The pen goes back to black, width 1, solid.
        QCOMPARE(inner.Of("SetPen").last().Args, (QList<int>{1, int(psSolid)}));
    }

    void only_what_meets_the_visible_area_is_drawn_but_all_is_measured()
    {
        TBrenvoDiagram d;
        d.Options.ShowDataTypes = false;
        d.Options.ShowConstraintNames = false;
        TDiagramTable *near = AddTable(d, "", "NEAR", 0, 0);
        TDiagramTable *far = AddTable(d, "", "FAR", 2000, 2000);
        TDiagramTable *other = AddTable(d, "", "OTHER", 3000, 0);
        near->AddForeignKey(near->AddColumn("ID"), far->AddColumn("ID"), "FK_FAR");
        far->AddForeignKey(far->AddColumn("XX"), other->AddColumn("ID"), "FK_OTHER");
        TRecordingRenderer all;
        TDiagramDrawer().RenderDiagram(&all, &d);
        const QRect visible(0, 0, 500, 500);
        TRecordingRenderer part;
        TDiagramDrawer().RenderDiagram(&part, &d, &visible);
        // Sizes are written back for every table.
        QCOMPARE(far->Width, 47);
        QCOMPARE(far->Height, 54);
        QCOMPARE(other->Height, 38);
        // NEAR's box is drawn; FAR and OTHER are not.
        QVERIFY(part.TextCall("NEAR").Name == "TextOut");
        QVERIFY(part.TextCall("FAR").Name.isEmpty());
        QVERIFY(part.TextCall("OTHER").Name.isEmpty());
        // The key leaving NEAR is drawn as a whole, as in the full drawing; FAR to OTHER is not.
        QCOMPARE(Connectors(part), QStringList{Connectors(all).first()});
        QCOMPARE(Connectors(all).size(), 2);
        QCOMPARE(part.TextCall(QString(QChar(0x221E))).Args,
                 all.TextCall(QString(QChar(0x221E))).Args);
        QCOMPARE(part.TextCall(QString(QChar(0x221E))).FontSize, 7);
    }

    void draw_paints_the_boxes_on_a_painter()
    {
        TBrenvoDiagram d;
        d.DefaultSchemaName = "SCOTT";
        TDiagramTable *t = AddTable(d, "SCOTT", "DEPT", 10, 10);
        t->AddColumn("DEPTNO");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        TDiagramDrawer().Draw(&p, {0, 0, 300, 200}, &d, 2.0, {t});
        p.end();
        // The zoom doubles the box; the header is navy right below the 5-wide frame.
        QCOMPARE(t->Height, 38);
        QCOMPARE(image.pixel(20 + 2 * t->Width - 10, 20 + 10), qRgb(0, 0, 128));
        QCOMPARE(image.pixel(19, 50), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(2 * t->Width + 30, 10), qRgb(255, 255, 255));
    }

    void every_text_fits_its_box_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::addColumn<double>("zoom");
        QTest::newRow("image") << false << 1.0;
        QTest::newRow("screen") << true << 1.0;
        QTest::newRow("screen, zoomed in") << true << 2.0;
    }
    void every_text_fits_its_box()
    {
        QFETCH(bool, screen);
        QFETCH(double, zoom);
        // Key columns are drawn bold, nullable ones italic: each text must fit as drawn.
        TBrenvoDiagram d;
        d.DefaultSchemaName = "HR";
        TDiagramTable *t = AddTable(d, "HR", "JOB_HISTORY", 10, 10);
        const struct {
            const char *Name;
            const char *Type;
            bool Key;
            bool Nullable;
        } columns[] = {{"EMPLOYEE_IDENTIFICATION", "NUMBER(6)", true, false},
                       {"JOB_ID", "VARCHAR2(10 BYTE)", true, false},
                       {"START_DATE", "DATE", false, false},
                       {"DEPARTMENT_ID", "NUMBER(4)", false, true}};
        for (const auto &c : columns) {
            TDiagramTableColumn *column = t->AddColumn(c.Name);
            column->DataType = c.Type;
            column->IsPrimaryKey = c.Key;
            column->IsNullable = c.Nullable;
        }
        const int w = int(600 * zoom);
        const int h = int(200 * zoom);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        TDiagramDrawer drawer;
        if (screen) {
            drawer.Draw(&p, {0, 0, w, h}, &d, zoom, {}, image.rect());
        } else {
            TCanvasRenderer renderer(&p, {0, 0, w, h});
            renderer.BeginDraw();
            drawer.RenderDiagram(&renderer, &d);
            renderer.EndDraw();
        }
        p.end();
        // The rows' band: nothing right of the box, and nothing in the last pixels before its
        // outline (the widest text ends 5 before it).
        const int right = int((10 + t->Width) * zoom);
        const int top = int((10 + TDiagramDrawer::HeaderHeight) * zoom);
        const int bottom = int((10 + t->Height) * zoom) - 2;
        int inkOutside = 0;
        int inkAtEdge = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = right + 1; x < std::min(w, right + 40); ++x) {
                inkOutside += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
            }
            for (int x = right - int(3 * zoom); x < right - 1; ++x) {
                inkAtEdge += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        QCOMPARE(inkOutside, 0);
        QCOMPARE(inkAtEdge, 0);
        // The box is at least as wide as its widest bold name and bold type with their margins.
        QFont bold(TCanvasRenderer::ResolveFontFamily(TDiagramDrawer::FontName));
        bold.setPixelSize(TCanvasRenderer::PointsToPixels(7));
        bold.setBold(true);
        const QFontMetrics fm(bold);
        QVERIFY2(t->Width >= fm.horizontalAdvance("EMPLOYEE_IDENTIFICATION") +
                                 fm.horizontalAdvance("VARCHAR2(10 BYTE)") + 45 - 2,
                 qPrintable(QString::number(t->Width)));
    }

    void screen_pictures_follow_changes_of_the_box()
    {
        TBrenvoDiagram d;
        d.DefaultSchemaName = "SCOTT";
        TDiagramTable *t = AddTable(d, "SCOTT", "DEPT", 10, 10);
        TDiagramTableColumn *c = t->AddColumn("DEPTNO");
        TDiagramDrawer drawer; // one drawer for every paint, as the window keeps it
        const auto paint = [&](double zoom) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            drawer.Draw(&p, {0, 0, 400, 300}, &d, zoom, {}, image.rect());
            return image;
        };
        // Ink inside the check box of the first row (x 15..28, y 31..43 at zoom 1).
        const auto ticked = [](const QImage &I, int X, int Y) {
            int ink = 0;
            for (int y = Y + 21 + 2; y < Y + 21 + 10; ++y) {
                for (int x = X + 7; x < X + 16; ++x) {
                    ink += qGray(I.pixel(x, y)) < 100 ? 1 : 0;
                }
            }
            return ink > 3;
        };
        QVERIFY(!ticked(paint(1.0), 10, 10));
        c->IsChecked = true;
        QVERIFY(ticked(paint(1.0), 10, 10));
        // Moved: drawn at the new place only.
        t->Pos = QPoint(200, 150);
        const QImage moved = paint(1.0);
        QVERIFY(ticked(moved, 200, 150));
        QCOMPARE(moved.pixel(15, 15), qRgb(255, 255, 255));
        QCOMPARE(moved.pixel(205, 155), qRgb(0, 0, 128));
        // Another schema turns the header green; another zoom draws it at that size.
        d.DefaultSchemaName = "HR";
        QCOMPARE(paint(1.0).pixel(205, 155), qRgb(0, 128, 0));
        const int width = t->Width;
        const QImage zoomed = paint(0.5);
        // The header band 10 high and half as wide, mostly green, white beyond it.
        int green = 0;
        for (int y = 75; y < 85; ++y) {
            for (int x = 100; x < 100 + width / 2; ++x) {
                green += zoomed.pixel(x, y) == qRgb(0, 128, 0) ? 1 : 0;
            }
        }
        QVERIFY2(green > 10 * width / 2 / 3, qPrintable(QString::number(green)));
        QCOMPARE(zoomed.pixel(100 + width / 2 + 3, 77), qRgb(255, 255, 255));
        QCOMPARE(zoomed.pixel(100 + width / 2 + 3, 77 + 10), qRgb(255, 255, 255));
    }
};

BRENVO_TEST(tst_DiagramDrawer)
#include "tst_DiagramDrawer.moc"
