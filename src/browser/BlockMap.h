#pragma once

// The block map of a tablespace: every block position of its data files as a small cell, green
// where one extent uses it, red where a second extent uses the same position (block ids count per
// file, so the extents of different files meet), empty where none does. The map keeps the extent
// list only and works out the cells of the rows it shows, so its memory follows the number of
// extents, never the number of blocks.

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class QLabel;

class TBlockMapModel
{
public:
    static constexpr int ColCount = 75;
    enum TMark { bmFree, bmGreen, bmRed };

    // Starts a map of Blocks positions; no extents yet.
    void Clear(qint64 Blocks = 0);
    // Adds an extent of Blocks blocks from block BlockId; Text names what it holds. Extents are
    // added in the order the dictionary lists them; a later one is written over an earlier one.
    void AddExtent(qint64 BlockId, qint64 Blocks, const QString &Text);
    // Makes the map ready to be read after the last AddExtent.
    void Finish();

    qint64 Blocks() const { return FBlocks; }
    // Blocks / 75 rounded up, at least one row.
    qint64 RowCount() const;
    int ExtentCount() const { return int(FExtents.size()); }
    // Memory the extent list and the object texts take, in bytes (about).
    qint64 MemoryBytes() const;
    // The texts of the extents' objects; entry 0 stands for no object.
    const QStringList &Objects() const { return FObjects; }

    struct TCell
    {
        TMark Mark = bmFree;
        int Object = 0; // index into Objects(); 0: none
    };
    TCell Cell(qint64 Row, int Col) const;
    // The cells of Count rows from FirstRow, row by row.
    QVector<TCell> Cells(qint64 FirstRow, qint64 Count) const;
    // The text of the object at the cell; empty for a free cell or one outside the map.
    QString HoverText(qint64 Row, int Col) const;
    static QColor MarkColor(TMark Mark, const QColor &Free);

private:
    struct TExtent
    {
        qint64 Start;
        qint64 End; // one past the last block
        int Object;
        int Order; // place in the dictionary's order
    };
    qint64 FBlocks = 0;
    QVector<TExtent> FPending;     // added since Clear, not shown until Finish
    QVector<TExtent> FExtents;     // by start; what the map shows
    QVector<qint64> FMaxEnd;       // the largest end of the extents up to each place
    QStringList FObjects{QStringLiteral("DUAL")};
    QHash<QString, int> FObjectIndex;
};

// The painted map: 75 columns of 8 x 8 cells with grid lines, scrolled by rows; the label below
// names the object of the cell under the mouse.
class TBlockMap : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int CellSize = 8;
    static constexpr int Pitch = CellSize + 1; // the cell and its grid line

    explicit TBlockMap(QWidget *Parent = nullptr);

    TBlockMapModel &Model() { return FModel; }
    const TBlockMapModel &Model() const { return FModel; }
    // Call after the model changed.
    void ModelChanged();
    // The label that shows the hovered object (not owned).
    void SetHoverLabel(QLabel *Label) { FLabel = Label; }
    // The row and column at a point of the viewport; false outside the cells.
    bool CellAt(const QPoint &Pos, qint64 &Row, int &Col) const;
    // What the label shows for the mouse at Pos of the viewport.
    void HoverAt(const QPoint &Pos);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void UpdateScrollBar();
    void SetLabel(const QString &Text);

    TBlockMapModel FModel;
    QLabel *FLabel = nullptr;
};
