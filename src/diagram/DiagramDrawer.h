#pragma once

#include "diagram/Renderer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>

class QPainter;
class TScaledRenderer;
class TBrenvoDiagram;
class TDiagramTable;
class TDiagramTableForeignKey;

// Turns a diagram into drawing calls: a box per table with a coloured header and a row per
// column, and an orthogonal connector per foreign key with its end marks. Sizes are diagram
// units; the zoom is the scaled renderer's business. Drawing writes each table's width and
// height back into the diagram, which the window's hit tests and sizes rely on.
class TDiagramDrawer
{
public:
    static constexpr int HeaderHeight = 19;
    static constexpr int RowHeight = 16;
    static constexpr int SpaceBelowRows = 3;
    static constexpr int SelectionFrameWidth = 5;
    static inline const QString FontName = QStringLiteral("Segoe UI");

    // Paints the diagram with the painter (already begun on its device) at the zoom, with the
    // selection frames of SelectedTables. Bounds is the painted area in device pixels; only what
    // meets Exposed (device pixels, when given) is drawn, every table is still measured.
    void Draw(QPainter *ACanvas, const TDrawRect &Bounds, TBrenvoDiagram *ADiagram, double AScale,
              const QList<TDiagramTable *> &SelectedTables, const QRect &Exposed = QRect());
    // Draws the whole diagram on a renderer whose drawing pass the caller has begun; with
    // Visible (diagram units) the tables and connectors wholly outside it are measured but not
    // drawn.
    void RenderDiagram(TBrenvoRenderer *Renderer, TBrenvoDiagram *ADiagram,
                       const QRect *Visible = nullptr);
    // The selection frames, drawn after the diagram: a solid pen whose width the zoom leaves
    // alone, so the frame stays visible at every zoom.
    void RenderSelection(TBrenvoRenderer *Renderer, const QList<TDiagramTable *> &SelectedTables);

    // The title of a table box: the name, with its schema when that is not the default one.
    static QString TableTitle(const TDiagramTable *ATable);
    static bool IsDefaultSchema(const TDiagramTable *ATable);

    // The screen keeps each table box as a picture at its zoom, drawn again only when the box
    // changes; at most this many bytes of them.
    static constexpr qint64 BoxCacheBytes = 96LL * 1024 * 1024;

private:
    struct TBoxPicture {
        size_t Signature = 0;
        double Scale = 0;
        int Width = 0;
        int Height = 0;
        QImage Image;
    };

    // What a box's picture depends on: its title and colour, its rows and the data-type option.
    static size_t BoxSignature(const TDiagramTable *T, bool ShowDataTypes);
    // RenderDiagram for the screen: the boxes from their pictures, the connectors drawn.
    void RenderFromPictures(QPainter *ACanvas, TScaledRenderer *R, TBrenvoDiagram *ADiagram,
                            double AScale, const QRect *Visible);
    void DrawConnectors(TBrenvoRenderer *R, TBrenvoDiagram *ADiagram, const QRect *Visible);
    int TableWidth(TBrenvoRenderer *R, const TDiagramTable *T, bool ShowDataTypes, int *WidestType);
    void DrawTable(TBrenvoRenderer *R, TDiagramTable *T, bool ShowDataTypes, const QRect *Visible);
    void DrawConnector(TBrenvoRenderer *R, TBrenvoDiagram *D, const TDiagramTable *O,
                       const TDiagramTableForeignKey *K, const QRect *Visible);

    QHash<const TDiagramTable *, TBoxPicture> FBoxPictures;
    qint64 FBoxPictureBytes = 0;
};
