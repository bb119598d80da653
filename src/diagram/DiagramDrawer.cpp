#include "diagram/DiagramDrawer.h"

#include "diagram/CanvasRenderer.h"
#include "diagram/DiagramModel.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr int kTitleIndent = 5;
constexpr int kCheckLeft = 5;
constexpr int kCheckRight = 18;
constexpr int kTextIndent = 23;
constexpr int kRowPoint = 27; // header band + half a row: the middle of the first row
constexpr int kStub = 10;
constexpr int kClearance = 30;
constexpr int kSpread = 30;
constexpr int kGlyphGap = 5;
constexpr int kConstraintAngle = 2700;
const QString kInfinity = QString(QChar(0x221E));
const QString kOne = QStringLiteral("1");

void HeaderStyle(TBrenvoRenderer *R, TColor Colour)
{
    R->SetFontStyle(fsBold);
    R->SetFontSize(8);
    R->SetFontColor(clWhite);
    R->SetBackgroundColor(Colour);
    R->SetPen(Colour, 1, psClear);
}

void RowStyle(TBrenvoRenderer *R)
{
    R->SetFontStyle({});
    R->SetFontSize(7);
    R->SetFontColor(clBlack);
    R->SetBackgroundColor(clWhite);
    R->SetPen(clWhite, 1, psClear);
}

TColor HeaderColour(const TDiagramTable *T)
{
    return TDiagramDrawer::IsDefaultSchema(T) ? clNavy : clGreen;
}

// The style of a column's row: bold and underlined for a key column, italic for a nullable one.
TFontStyles RowFontStyle(const TDiagramTableColumn *Column)
{
    if (Column->IsPrimaryKey) {
        return TFontStyles(fsBold) | fsUnderline;
    }
    return Column->IsNullable ? TFontStyles(fsItalic) : TFontStyles();
}

} // namespace

bool TDiagramDrawer::IsDefaultSchema(const TDiagramTable *ATable)
{
    return ATable->SchemaName.compare(ATable->Diagram()->DefaultSchemaName, Qt::CaseInsensitive) ==
           0;
}

QString TDiagramDrawer::TableTitle(const TDiagramTable *ATable)
{
    if (IsDefaultSchema(ATable)) {
        return ATable->TableName;
    }
    return ATable->SchemaName + QLatin1Char('.') + ATable->TableName;
}

void TDiagramDrawer::Draw(QPainter *ACanvas, const TDrawRect &Bounds, TBrenvoDiagram *ADiagram,
                          double AScale, const QList<TDiagramTable *> &SelectedTables,
                          const QRect &Exposed)
{
    TScaledRenderer renderer(new TCanvasRenderer(ACanvas, Bounds), true);
    // The exposed pixels in diagram units, a little wider for rounding and the wide pens.
    QRect visible;
    if (Exposed.isValid() && AScale > 0) {
        visible = QRect(QPoint(int(std::floor(Exposed.left() / AScale)) - 4,
                               int(std::floor(Exposed.top() / AScale)) - 4),
                        QPoint(int(std::ceil((Exposed.right() + 1) / AScale)) + 4,
                               int(std::ceil((Exposed.bottom() + 1) / AScale)) + 4));
    }
    renderer.BeginDraw();
    try {
        renderer.SetScale(AScale);
        RenderFromPictures(ACanvas, &renderer, ADiagram, AScale,
                           visible.isValid() ? &visible : nullptr);
        RenderSelection(&renderer, SelectedTables);
    } catch (...) {
        renderer.EndDraw();
        throw;
    }
    renderer.EndDraw();
}

void TDiagramDrawer::RenderSelection(TBrenvoRenderer *Renderer,
                                     const QList<TDiagramTable *> &SelectedTables)
{
    // The clear brush the last box left: outlines only.
    Renderer->SetSolidPen(clBlack, SelectionFrameWidth);
    for (const TDiagramTable *t : SelectedTables) {
        Renderer->Rectangle(t->Pos.x(), t->Pos.y(), t->Pos.x() + t->Width, t->Pos.y() + t->Height);
    }
    Renderer->SetPen(clBlack, 1, psSolid);
}

void TDiagramDrawer::RenderDiagram(TBrenvoRenderer *Renderer, TBrenvoDiagram *ADiagram,
                                   const QRect *Visible)
{
    Renderer->SetFont(FontName, 10, clBlack, {});
    for (const auto &t : ADiagram->Tables()) {
        DrawTable(Renderer, t.get(), ADiagram->Options.ShowDataTypes, Visible);
    }
    DrawConnectors(Renderer, ADiagram, Visible);
}

void TDiagramDrawer::DrawConnectors(TBrenvoRenderer *Renderer, TBrenvoDiagram *ADiagram,
                                    const QRect *Visible)
{
    Renderer->SetPen(clBlack, 1, psSolid);
    Renderer->SetFontStyle({});
    if (Visible) {
        // The glyphs and names below use the row font a drawn box would have left.
        Renderer->SetFontSize(7);
        Renderer->SetFontColor(clBlack);
    }
    for (const auto &t : ADiagram->Tables()) {
        for (const auto &k : t->ForeignKeys()) {
            DrawConnector(Renderer, ADiagram, t.get(), k.get(), Visible);
        }
    }
}

size_t TDiagramDrawer::BoxSignature(const TDiagramTable *T, bool ShowDataTypes)
{
    size_t h = qHashMulti(0, TableTitle(T), IsDefaultSchema(T), ShowDataTypes, T->ColumnCount());
    for (const auto &c : T->Columns()) {
        h = qHashMulti(h, c->Name, c->DataType, c->IsPrimaryKey, c->IsNullable, c->IsChecked);
    }
    return h;
}

void TDiagramDrawer::RenderFromPictures(QPainter *ACanvas, TScaledRenderer *R,
                                        TBrenvoDiagram *ADiagram, double AScale,
                                        const QRect *Visible)
{
    const bool types = ADiagram->Options.ShowDataTypes;
    const auto px = [AScale](int Value) { return int(std::trunc(Value * AScale)); };
    R->SetFont(FontName, 10, clBlack, {});
    QSet<const TDiagramTable *> present;
    for (const auto &table : ADiagram->Tables()) {
        TDiagramTable *t = table.get();
        present.insert(t);
        const size_t signature = BoxSignature(t, types);
        auto it = FBoxPictures.find(t);
        if (it == FBoxPictures.end() || it->Signature != signature || it->Scale != AScale) {
            if (it != FBoxPictures.end()) {
                FBoxPictureBytes -= it->Image.sizeInBytes();
                FBoxPictures.erase(it);
            }
            int widestType = 0;
            const int W = TableWidth(R, t, types, &widestType);
            const int H = HeaderHeight + RowHeight * t->ColumnCount() + SpaceBelowRows;
            const int left = px(t->Pos.x());
            const int top = px(t->Pos.y());
            const QSize size(std::max(1, px(t->Pos.x() + W) - left),
                             std::max(1, px(t->Pos.y() + H) - top));
            if (Visible && !Visible->intersects(QRect(t->Pos.x(), t->Pos.y(), W + 1, H + 1))) {
                // Out of sight: measured only, pictured when it comes into view.
                t->Width = W;
                t->Height = H;
                continue;
            }
            if (FBoxPictureBytes + qint64(size.width()) * size.height() * 4 > BoxCacheBytes) {
                // No room: drawn as it stands.
                DrawTable(R, t, types, Visible);
                continue;
            }
            TBoxPicture picture;
            picture.Signature = signature;
            picture.Scale = AScale;
            picture.Image = QImage(size, QImage::Format_RGB32);
            picture.Image.fill(Qt::white);
            {
                // Drawn where the screen draws it, the picture's corner at the box's corner.
                QPainter painter(&picture.Image);
                painter.translate(-left, -top);
                TScaledRenderer boxRenderer(
                    new TCanvasRenderer(&painter, {0, 0, size.width(), size.height()}), true);
                boxRenderer.BeginDraw();
                boxRenderer.SetScale(AScale);
                boxRenderer.SetFont(FontName, 10, clBlack, {});
                DrawTable(&boxRenderer, t, types, nullptr);
                boxRenderer.EndDraw();
            }
            picture.Width = t->Width;
            picture.Height = t->Height;
            FBoxPictureBytes += picture.Image.sizeInBytes();
            it = FBoxPictures.insert(t, picture);
        }
        t->Width = it->Width;
        t->Height = it->Height;
        if (!Visible ||
            Visible->intersects(QRect(t->Pos.x(), t->Pos.y(), t->Width + 1, t->Height + 1))) {
            ACanvas->drawImage(QPoint(px(t->Pos.x()), px(t->Pos.y())), it->Image);
        }
    }
    // Pictures of tables gone from the diagram go too.
    for (auto it = FBoxPictures.begin(); it != FBoxPictures.end();) {
        if (!present.contains(it.key())) {
            FBoxPictureBytes -= it->Image.sizeInBytes();
            it = FBoxPictures.erase(it);
        } else {
            ++it;
        }
    }
    // The state a drawn box leaves: black pen, clear brush, the regular row font.
    R->SetPen(clBlack, 1, psSolid);
    R->SetClearBackground();
    R->SetFontStyle({});
    R->SetFontSize(7);
    R->SetFontColor(clBlack);
    DrawConnectors(R, ADiagram, Visible);
}

int TDiagramDrawer::TableWidth(TBrenvoRenderer *R, const TDiagramTable *T, bool ShowDataTypes,
                               int *WidestType)
{
    HeaderStyle(R, HeaderColour(T));
    const int titlePart = std::max(0, R->TextWidth(TableTitle(T)) + 10);
    RowStyle(R);
    // Each text is measured in the style it is drawn in: a bold key column is wider than its
    // regular text, and its name or type would run over the box's edge.
    int widestName = 0;
    int widestType = 0;
    for (const auto &c : T->Columns()) {
        R->SetFontStyle(RowFontStyle(c.get()));
        widestName = std::max(widestName, R->TextWidth(c->Name));
        if (ShowDataTypes) {
            widestType = std::max(widestType, R->TextWidth(c->DataType));
        }
    }
    R->SetFontStyle({});
    *WidestType = widestType;
    if (ShowDataTypes) {
        return std::max(titlePart, widestName + widestType + 45);
    }
    return std::max(titlePart, widestName + 35);
}

void TDiagramDrawer::DrawTable(TBrenvoRenderer *R, TDiagramTable *T, bool ShowDataTypes,
                               const QRect *Visible)
{
    const int X = T->Pos.x();
    const int Y = T->Pos.y();
    int widestType = 0;
    const int W = TableWidth(R, T, ShowDataTypes, &widestType);
    const int H = HeaderHeight + RowHeight * T->ColumnCount() + SpaceBelowRows;
    if (Visible && !Visible->intersects(QRect(X, Y, W + 1, H + 1))) {
        // Out of sight: only its size is written back.
        T->Height = H;
        T->Width = W;
        return;
    }

    const QString title = TableTitle(T);
    HeaderStyle(R, HeaderColour(T));
    R->Rectangle(X, Y, X + W, Y + HeaderHeight);
    R->TextOut(X + kTitleIndent, Y + 9 - R->TextHeight(title) / 2, title, htaLeft, vtaTop);

    int y = Y + HeaderHeight;
    RowStyle(R);
    for (const auto &c : T->Columns()) {
        R->Rectangle(X, y, X + W, y + RowHeight);
        R->SetPen(clGray, 1, psSolid);
        R->Rectangle(X + kCheckLeft, y + 2, X + kCheckRight, y + 14);
        if (c->IsChecked) {
            R->SetPen(clBlack, 2, psSolid);
            R->Polyline({QPoint(X + 6, y + 8), QPoint(X + 12, y + 11), QPoint(X + 17, y + 3)});
            R->SetPenWidth(1);
        }
        R->SetPen(clWhite, 1, psSolid);
        R->Rectangle(X + kCheckRight, y, X + W, y + RowHeight);
        R->SetFontStyle(RowFontStyle(c.get()));
        R->TextOut(X + kTextIndent, y + 2, c->Name, htaLeft, vtaTop);
        if (ShowDataTypes) {
            R->TextOut(X + W - widestType - 5, y + 2, c->DataType, htaLeft, vtaTop);
        }
        y += RowHeight;
    }
    y += SpaceBelowRows;
    R->SetPen(clBlack, 1, psSolid);
    R->SetClearBackground();
    R->Rectangle(X, Y, X + W, y);
    T->Height = y - Y;
    T->Width = W;
}

void TDiagramDrawer::DrawConnector(TBrenvoRenderer *R, TBrenvoDiagram *D, const TDiagramTable *O,
                                   const TDiagramTableForeignKey *K, const QRect *Visible)
{
    const TDiagramTable *Rt = K->RefTable;
    if (Rt == nullptr || K->ColumnCount() == 0) {
        return;
    }
    std::vector<int> fromPoints;
    std::vector<int> refPoints;
    long long fromSum = 0;
    long long refSum = 0;
    for (const auto &pair : K->Columns()) {
        const int f = O->Pos.y() + kRowPoint + RowHeight * O->IndexOfColumn(pair->FromColumn);
        const int r = Rt->Pos.y() + kRowPoint + RowHeight * Rt->IndexOfColumn(pair->RefColumn);
        fromPoints.push_back(f);
        refPoints.push_back(r);
        fromSum += f;
        refSum += r;
    }
    const int pairs = int(fromPoints.size());
    const int fy = int(fromSum / pairs);
    const int ry = int(refSum / pairs);

    // Parallel keys between the same two tables are spread evenly over the gap.
    int n = 0;
    int j = 0;
    for (const auto &other : O->ForeignKeys()) {
        if (other->RefTable == Rt) {
            if (other.get() == K) {
                j = n;
            }
            ++n;
        }
    }
    const double q = double(j + 1) / double(n + 1);

    const int OX = O->Pos.x();
    const int OW = O->Width;
    const int RX = Rt->Pos.x();
    const int RW = Rt->Width;
    int fx = 0;
    int rx = 0;
    int o = 0;
    int u = 0;
    int t = 0;
    if (O == Rt) {
        fx = rx = OX;
        o = u = -kStub;
        t = OX - kClearance - RoundHalfEven(kSpread * q);
    } else if (OX < RX && OX + OW > RX - kClearance) {
        fx = OX + OW;
        rx = RX + RW;
        o = u = kStub;
        t = std::max(fx, rx) + kClearance + RoundHalfEven(kSpread * q);
    } else if (OX < RX) {
        fx = OX + OW;
        o = kStub;
        rx = RX;
        u = -kStub;
        t = fx + RoundHalfEven(std::abs(rx - fx) * q);
    } else if (RX + RW + kClearance > OX - kClearance) {
        fx = OX + OW;
        rx = RX + RW;
        o = u = kStub;
        t = std::max(fx, rx) + kClearance + RoundHalfEven(kSpread * q);
    } else {
        fx = OX;
        o = -kStub;
        rx = RX + RW;
        u = kStub;
        t = rx + RoundHalfEven(std::abs(rx - fx) * q);
    }

    if (Visible) {
        // Everything the connector draws: stubs, segments, glyphs beside the stub ends and the
        // name along the vertical segment.
        const auto [fromLow, fromHigh] = std::minmax_element(fromPoints.begin(), fromPoints.end());
        const auto [refLow, refHigh] = std::minmax_element(refPoints.begin(), refPoints.end());
        const int glyphs = R->TextWidth(kInfinity) + kGlyphGap + kStub + 2;
        const int nameWidth = D->Options.ShowConstraintNames ? R->TextWidth(K->ConstraintName) : 0;
        const int nameTop = std::min(fy, ry) + std::abs(ry - fy) / 2 - nameWidth / 2;
        const int left = std::min({fx, rx, t}) - glyphs - R->TextHeight(K->ConstraintName);
        const int right = std::max({fx, rx, t}) + glyphs;
        const int top = std::min({*fromLow, *refLow, nameTop}) - 2;
        const int bottom =
            std::max({*fromHigh, *refHigh, nameTop + nameWidth}) + R->TextHeight(kOne) + 2;
        if (!Visible->intersects(QRect(QPoint(left, top), QPoint(right, bottom)))) {
            return;
        }
    }

    auto glyph = [R](const QString &Text, int StubEnd, int Direction, int Y) {
        const int x =
            Direction > 0 ? StubEnd + kGlyphGap : StubEnd - R->TextWidth(Text) - kGlyphGap;
        R->TextOut(x, Y, Text, htaLeft, vtaTop);
    };
    glyph(kInfinity, fx + o, o, fy);
    glyph(kOne, rx + u, u, ry);

    R->SetPen(clBlack, 1, K->IsNullable ? psDash : psSolid);
    R->Polyline({QPoint(fx + o, fy), QPoint(t, fy), QPoint(t, ry), QPoint(rx + u, ry)});

    if (D->Options.ShowConstraintNames) {
        R->TextOutAngle(
            t, std::min(fy, ry) + std::abs(ry - fy) / 2 - R->TextWidth(K->ConstraintName) / 2,
            kConstraintAngle, K->ConstraintName);
    }

    auto stubs = [R](const std::vector<int> &Points, int Edge, int Direction) {
        for (const int y : Points) {
            R->Line(Edge, y, Edge + Direction, y);
        }
        const auto [low, high] = std::minmax_element(Points.begin(), Points.end());
        R->Line(Edge + Direction, *low, Edge + Direction, *high);
    };
    stubs(fromPoints, fx, o);
    stubs(refPoints, rx, u);
}
