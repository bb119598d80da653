#pragma once

#include "core/ModulePanel.h"
#include "diagram/DiagramDrawer.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class TActionList;
class TBrenvoDiagram;
class TDiagramTable;
class TDiagramTableColumn;
class TLRUManager;
class TfrePanelDiagramBuilder;

// The drawing area of the diagram builder: paints the diagram and hands the mouse to the window.
class TDiagramPaintBox : public QWidget
{
    Q_OBJECT
public:
    TDiagramPaintBox(TfrePanelDiagramBuilder *AWindow, QWidget *AParent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TfrePanelDiagramBuilder *FWindow = nullptr; // not owned: the window it lies in
};

// The ER diagram builder: tables of the connected database as boxes with their columns and
// keys, joined by their foreign keys; arranged by dragging, ticked for a generated SELECT,
// zoomed, saved to and loaded from ".bdx" files, copied as an image and printed.
class TfrePanelDiagramBuilder : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    static constexpr double MinScale = 0.2;
    static constexpr double MaxScale = 4.0;

    TfrePanelDiagramBuilder(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelDiagramBuilder() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Diagram builder"); }
    bool CloseQuery() override;
    void SetConnection(TConnID Value) override;

    // Replaces the window's diagram with the file's. The file is read into a diagram of its own:
    // a file that fails to read leaves the diagram, the file name and the modified flag as they
    // were, and raises the error.
    void LoadFromFile(const QString &AFileName);
    // Asks whether to save a changed diagram (and saves it on Yes); false when the user cancels.
    bool SavePrompt();

    // What the add-table dialog's OK does: adds the tables of the schema that are not in the
    // diagram yet, with their columns and primary keys, then reloads the foreign keys.
    void AddTables(const QString &SchemaName, const QStringList &TableNames);
    // Places the tables (of the diagram) where they overlap no other table, by their drawn sizes.
    void PlaceTables(const QList<TDiagramTable *> &Tables);
    // The first free place for a box of that size among the boxes taken.
    static QPoint FreePlace(const QList<QRect> &Taken, const QSize &Size);
    static constexpr int PlaceMargin = 40;
    static constexpr int PlaceStep = 20;
    static constexpr int PlaceRowWidth = 1500;
    // Reloads the columns, primary keys and foreign keys of every table; afterwards only
    // primary-key columns are ticked.
    void RefreshDiagram();
    // The size of the diagram's image: the tables' extent as last drawn (each edge at least 10)
    // and 60 more on the right.
    QSize DiagramImageSize() const;
    // The diagram as an image of that size: white, every table at scale 1, no selection.
    QImage DiagramImage(const QSize &ASize);
    // The same picture as SVG.
    QByteArray DiagramSvg(const QSize &ASize);
    void CopyImage();
    void GenerateSQL();
    void DescribeTable(TDiagramTable *ATable);
    // Zooms to factor F (kept within 0.2..4.0), keeping the point (AX, AY) of the drawing area
    // where it is on the screen as far as the scroll range allows.
    void ZoomTo(double F, int AX, int AY);

    // The table whose header, or (with Column) whose check box, is at the paint box point.
    TDiagramTable *TableHeaderAt(const QPoint &Pos) const;
    TDiagramTable *CheckBoxAt(const QPoint &Pos, TDiagramTableColumn **Column) const;
    // A paint box point in diagram units.
    QPoint DiagramPoint(const QPoint &Pos) const;

    TBrenvoDiagram *Diagram() const { return FDiagram.get(); }
    const QList<TDiagramTable *> &SelectedTables() const { return FSelectedTables; }
    double CurrentScale() const { return FCurrentScale; }
    const QString &FileName() const { return FFileName; }
    bool IsModified() const { return FIsModified; }
    TDiagramTable *PopupTable() const;
    void UpdateActions();
    void UpdateDrawingAreaSize();
    void UpdateHelpPanel();

    QWidget *pnlDock = nullptr;
    QToolBar *tbrTables = nullptr;
    QToolBar *tbrImage = nullptr;
    QToolBar *tbrZoom = nullptr;
    QToolBar *tbrFile = nullptr;
    QScrollArea *sbxDiagram = nullptr;
    TDiagramPaintBox *pbxDiagram = nullptr;
    QLabel *pnlHelp = nullptr;
    QMenu *pmuTable = nullptr;
    QMenu *pmuLRU = nullptr;

    QAction *acnAddTable = nullptr;
    QAction *acnRemoveTable = nullptr;
    QAction *acnGenerateSQL = nullptr;
    QAction *acnCheckAll = nullptr;
    QAction *acnUncheckAll = nullptr;
    QAction *acnZoomDefault = nullptr;
    QAction *acnZoomIn = nullptr;
    QAction *acnZoomOut = nullptr;
    QAction *acnCopyImage = nullptr;
    QAction *acnRefresh = nullptr;
    QAction *acnSaveToFile = nullptr;
    QAction *acnSelectAll = nullptr;
    QAction *acnLoadFromFile = nullptr;
    QAction *acnNewDiagram = nullptr;
    QAction *acnSaveAs = nullptr;
    QAction *acnOptions = nullptr;
    QAction *acnPrint = nullptr;
    QAction *acnDescribeTable = nullptr;
    QAction *acnReferences = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TDiagramPaintBox;

    // The diagram at scale 1 on a white ground of ASize, without the selection.
    void PaintImage(QPainter &Painter, const QSize &ASize);
    void BuildActions();
    void BuildLayout();
    void Paint(QPainter *Painter, const QRect &Exposed);
    void MousePress(QMouseEvent *Event);
    void MouseMove(QMouseEvent *Event);
    void MouseRelease(QMouseEvent *Event);
    void MouseDoubleClick(QMouseEvent *Event);
    bool Wheel(QWheelEvent *Event);
    void Repaint();
    void SetModified();
    // Tables never drawn yet get their sizes, so the drawing area fits them before a paint.
    void MeasureUndrawnTables();

    void AddTableDialog();
    void AddReferences();
    void RemoveTables();
    void CheckAll(bool Checked);
    void SelectAll();
    void NewDiagram();
    void LoadFromFileDialog();
    void SaveToFile();
    void SaveAs();
    void Options();
    void PrintDiagram();
    void OpenRecentFile(const QString &AFileName);
    void SaveDiagram(const QString &AFileName);
    QString AskSaveFileName();

    void LoadTableColumns(TDiagramTable *ATable);
    void ReloadForeignKeys();

    std::unique_ptr<TBrenvoDiagram> FDiagram;
    TDiagramDrawer FDiagramDrawer;
    QList<TDiagramTable *> FSelectedTables; // not owned: tables of FDiagram
    TDiagramTable *FPopupTable = nullptr;   // not owned
    double FCurrentScale = 1.0;
    QString FFileName;
    bool FIsModified = false;
    bool FDragging = false;
    QPoint FLastDragPos;
    TLRUManager *FLRUManager = nullptr; // child
    TActionList *altDiagram = nullptr;  // child
};

// Makes the diagram builder window available to its tool and opens handed-over ".bdx" files in
// it; the program calls it at start-up.
void RegisterDiagramBuilderPanel();
// Opens a diagram builder window on the connection and loads the file into it.
void OpenDiagramFile(const QString &FileName, TConnID ConnID);
