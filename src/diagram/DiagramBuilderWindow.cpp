#include "diagram/DiagramBuilderWindow.h"

#include "browser/DescribeWindow.h"
#include "core/Application.h"
#include "core/BasicForms.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "diagram/CanvasRenderer.h"
#include "diagram/DiagramDialogs.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramKeys.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramPrintDialog.h"
#include "diagram/DiagramSqlBuilder.h"
#include "editors/SqlEditorWindow.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OracleManager.h"
#include "oracle/OraUtils.h"
#include "oracle/QueryFactory.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

const QString DiagramFilter = QStringLiteral("Brenvo diagrams (*.bdx);;All files (*.*)");

QAction *DiagramAction(QWidget *owner, TActionList *list, const char *name, const QString &caption,
                       const QString &hint, const QKeySequence &key = {})
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    owner->addAction(action);
    list->AddAction(action);
    return action;
}

// The largest right and bottom edges of the tables, 0 without tables.
QPoint DiagramExtent(const TBrenvoDiagram &Diagram, int AtLeast)
{
    int right = 0;
    int bottom = 0;
    for (const auto &t : Diagram.Tables()) {
        right = std::max({right, AtLeast, t->Pos.x() + t->Width});
        bottom = std::max({bottom, AtLeast, t->Pos.y() + t->Height});
    }
    return {right, bottom};
}

QString FieldText(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field && !field->IsNull() ? field->AsString() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDiagramPaintBox::TDiagramPaintBox(TfrePanelDiagramBuilder *AWindow, QWidget *AParent)
    : QWidget(AParent), FWindow(AWindow)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDiagramPaintBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    FWindow->Paint(&painter, event->rect());
}

void TDiagramPaintBox::mousePressEvent(QMouseEvent *event)
{
    FWindow->MousePress(event);
}

void TDiagramPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    FWindow->MouseMove(event);
}

void TDiagramPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    FWindow->MouseRelease(event);
}

void TDiagramPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    FWindow->MouseDoubleClick(event);
}

// ---------------------------------------------------------------------------------------------

TfrePanelDiagramBuilder::TfrePanelDiagramBuilder(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module), FDiagram(std::make_unique<TBrenvoDiagram>())
{
    setObjectName(QStringLiteral("frePanelDiagramBuilder"));
    BuildActions();
    BuildLayout();
    FLRUManager = new TLRUManager(this);
    FLRUManager->SetOnOpenFile(
        [this](QObject *, const QString &FileName) { OpenRecentFile(FileName); });
    if (ConfigManager && ConfigManager->DiagramBuilder()) {
        FLRUManager->SetLRUItems(ConfigManager->DiagramBuilder()->LRUFiles.get());
    }
    FLRUManager->RegisterMenus(nullptr, pmuLRU);
    StyleComponents();
    UpdateHelpPanel();
    UpdateDrawingAreaSize();
    UpdateActions();
}

TfrePanelDiagramBuilder::~TfrePanelDiagramBuilder()
{
    SetDestroying();
    // The drawing area goes before the diagram does. What the base classes do when a window
    // closes (the next window brought forward, the menus and lists rebuilt) may paint the window
    // at once, and a paint of the drawing area after this body would draw a diagram that is gone.
    if (sbxDiagram) {
        sbxDiagram->viewport()->removeEventFilter(this);
        QScrollArea *area = std::exchange(sbxDiagram, nullptr);
        pbxDiagram = nullptr;
        pnlHelp = nullptr;
        delete area;
    }
    FSelectedTables.clear();
}

void TfrePanelDiagramBuilder::BuildActions()
{
    altDiagram = new TActionList(this);
    altDiagram->setObjectName(QStringLiteral("altDiagram"));
    TActionList *alt = altDiagram;
    acnAddTable =
        DiagramAction(this, alt, "acnAddTable", tr("Add table"), tr("Add tables to the diagram"),
                      QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acnRemoveTable = DiagramAction(this, alt, "acnRemoveTable", tr("Remove table"),
                                   tr("Remove table(s) from the diagram"));
    acnGenerateSQL = DiagramAction(this, alt, "acnGenerateSQL", tr("Generate SQL"),
                                   tr("Generate SQL from diagram"));
    acnCheckAll = DiagramAction(this, alt, "acnCheckAll", tr("Check all"), QString());
    acnUncheckAll = DiagramAction(this, alt, "acnUncheckAll", tr("Uncheck all"), QString());
    acnZoomDefault = DiagramAction(this, alt, "acnZoomDefault", tr("Zoom to 100%"),
                                   tr("Zoom to 100% scale"), QKeySequence(Qt::CTRL | Qt::Key_0));
    // The plus and minus of the numeric keypad.
    acnZoomIn = DiagramAction(
        this, alt, "acnZoomIn", tr("Zoom in"), tr("Zoom in"),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
    acnZoomOut = DiagramAction(
        this, alt, "acnZoomOut", tr("Zoom out"), tr("Zoom out"),
        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)));
    acnCopyImage =
        DiagramAction(this, alt, "acnCopyImage", tr("Copy image"), tr("Copy image to clipboard"));
    acnRefresh =
        DiagramAction(this, alt, "acnRefresh", tr("Refresh"), tr("Refresh diagram objects"));
    acnSaveToFile = DiagramAction(this, alt, "acnSaveToFile", tr("Save to file"),
                                  tr("Save diagram to file"), QKeySequence(Qt::CTRL | Qt::Key_S));
    acnSelectAll = DiagramAction(this, alt, "acnSelectAll", tr("Select all"), QString(),
                                 QKeySequence(Qt::CTRL | Qt::Key_A));
    acnLoadFromFile =
        DiagramAction(this, alt, "acnLoadFromFile", tr("Load from file"),
                      tr("Load diagram from file"), QKeySequence(Qt::CTRL | Qt::Key_O));
    acnNewDiagram = DiagramAction(this, alt, "acnNewDiagram", tr("New diagram"),
                                  tr("Create a new diagram"), QKeySequence(Qt::CTRL | Qt::Key_N));
    acnSaveAs =
        DiagramAction(this, alt, "acnSaveAs", tr("Save as ..."), tr("Save diagram to file"));
    acnOptions =
        DiagramAction(this, alt, "acnOptions", tr("Options ..."), tr("Modify diagram options"));
    acnPrint = DiagramAction(this, alt, "acnPrint", tr("Print diagram"), tr("Print the diagram"),
                             QKeySequence(Qt::CTRL | Qt::Key_P));
    acnDescribeTable =
        DiagramAction(this, alt, "acnDescribeTable", tr("Describe table ..."), QString());
    acnReferences = DiagramAction(this, alt, "acnReferences", tr("References ..."),
                                  tr("Add referencing tables"));

    // Errors of an action are shown, as the application shows every error of its event loop.
    auto guarded = [this](QAction *a, std::function<void()> proc) {
        connect(a, &QAction::triggered, this, [this, proc] {
            try {
                proc();
            } catch (const std::exception &e) {
                DisplayErrorMessage(this, e);
            }
            UpdateActions();
        });
    };
    guarded(acnAddTable, [this] { AddTableDialog(); });
    guarded(acnRemoveTable, [this] { RemoveTables(); });
    guarded(acnGenerateSQL, [this] { GenerateSQL(); });
    guarded(acnCheckAll, [this] { CheckAll(true); });
    guarded(acnUncheckAll, [this] { CheckAll(false); });
    guarded(acnZoomDefault, [this] { ZoomTo(1.0, 0, 0); });
    guarded(acnZoomIn, [this] {
        ZoomTo(FCurrentScale * 1.1, 0, 0);
        sbxDiagram->horizontalScrollBar()->setValue(0);
        sbxDiagram->verticalScrollBar()->setValue(0);
    });
    guarded(acnZoomOut, [this] { ZoomTo(FCurrentScale * 0.9, 0, 0); });
    guarded(acnCopyImage, [this] { CopyImage(); });
    guarded(acnRefresh, [this] { RefreshDiagram(); });
    guarded(acnSaveToFile, [this] { SaveToFile(); });
    guarded(acnSelectAll, [this] { SelectAll(); });
    guarded(acnLoadFromFile, [this] { LoadFromFileDialog(); });
    guarded(acnNewDiagram, [this] { NewDiagram(); });
    guarded(acnSaveAs, [this] { SaveAs(); });
    guarded(acnOptions, [this] { Options(); });
    guarded(acnPrint, [this] { PrintDiagram(); });
    guarded(acnDescribeTable, [this] { DescribeTable(PopupTable()); });
    guarded(acnReferences, [this] { AddReferences(); });
}

void TfrePanelDiagramBuilder::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlDock = new QWidget(this);
    pnlDock->setObjectName(QStringLiteral("pnlDock"));
    auto *bars = new QHBoxLayout(pnlDock);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(2);
    auto makeBar = [this, bars](const char *name) {
        auto *bar = new QToolBar(pnlDock);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bars->addWidget(bar);
        return bar;
    };
    tbrTables = makeBar("tbrTables");
    tbrTables->addActions({acnAddTable, acnRemoveTable, acnRefresh, acnOptions});
    tbrImage = makeBar("tbrImage");
    tbrImage->addActions({acnCopyImage, acnGenerateSQL, acnPrint});
    tbrZoom = makeBar("tbrZoom");
    tbrZoom->addActions({acnZoomDefault, acnZoomIn, acnZoomOut});
    tbrFile = makeBar("tbrFile");
    pmuLRU = new QMenu(this);
    pmuLRU->setObjectName(QStringLiteral("pmuLRU"));
    acnLoadFromFile->setMenu(pmuLRU);
    tbrFile->addActions({acnLoadFromFile, acnSaveToFile, acnNewDiagram, acnSaveAs});
    if (auto *button = qobject_cast<QToolButton *>(tbrFile->widgetForAction(acnLoadFromFile))) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bars->addStretch(1);
    layout->addWidget(pnlDock);

    sbxDiagram = new QScrollArea(this);
    sbxDiagram->setObjectName(QStringLiteral("sbxDiagram"));
    sbxDiagram->setWidgetResizable(false);
    sbxDiagram->setBackgroundRole(QPalette::Base);
    pbxDiagram = new TDiagramPaintBox(this, sbxDiagram);
    pbxDiagram->setObjectName(QStringLiteral("pbxDiagram"));
    sbxDiagram->setWidget(pbxDiagram);
    sbxDiagram->viewport()->installEventFilter(this);
    layout->addWidget(sbxDiagram, 1);

    pnlHelp = new QLabel(sbxDiagram->viewport());
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    pnlHelp->setTextFormat(Qt::RichText);
    pnlHelp->setWordWrap(true);
    pnlHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pnlHelp->setFrameShape(QFrame::Box);
    pnlHelp->setMargin(6);
    pnlHelp->setAutoFillBackground(true);
    pnlHelp->setBackgroundRole(QPalette::ToolTipBase);
    pnlHelp->setForegroundRole(QPalette::ToolTipText);
    pnlHelp->setText(
        tr("<p>In the <b>Diagram builder</b> you can create a diagram for your database.</p>"
           "<p>Start a diagram by adding tables, and Brenvo will automatically add the relations "
           "for you (based on the foreign key constraints in the database).</p>"
           "<p>You can arrange the tables in the diagram to improve it's readability, and get a "
           "visual overview of your database schema.</p>"));
    pnlHelp->setGeometry(16, 16, 209, 177);

    pmuTable = new QMenu(this);
    pmuTable->setObjectName(QStringLiteral("pmuTable"));
    pmuTable->addActions({acnCheckAll, acnUncheckAll});
    pmuTable->addSeparator();
    pmuTable->addAction(acnReferences);
    pmuTable->addSeparator();
    pmuTable->addActions({acnRemoveTable, acnDescribeTable});
    pmuTable->setDefaultAction(acnDescribeTable);
    // Select all has no button: it is reached by its key.
}

// ---------------------------------------------------------------------------------------------
// State

void TfrePanelDiagramBuilder::UpdateActions()
{
    const bool hasTables = FDiagram->TableCount() > 0;
    const bool selected = !FSelectedTables.isEmpty();
    acnRemoveTable->setEnabled(selected);
    acnGenerateSQL->setEnabled(hasTables);
    acnCopyImage->setEnabled(hasTables);
    acnRefresh->setEnabled(hasTables);
    acnSaveToFile->setEnabled(!FFileName.trimmed().isEmpty());
    acnPrint->setEnabled(hasTables);
    acnDescribeTable->setEnabled(selected);
    acnReferences->setEnabled(selected);
}

void TfrePanelDiagramBuilder::UpdateHelpPanel()
{
    if (!pnlHelp) {
        return;
    }
    pnlHelp->setVisible(FDiagram->TableCount() == 0);
    pnlHelp->raise();
}

void TfrePanelDiagramBuilder::SetModified()
{
    FIsModified = true;
}

void TfrePanelDiagramBuilder::Repaint()
{
    if (pbxDiagram) {
        pbxDiagram->update();
    }
}

TDiagramTable *TfrePanelDiagramBuilder::PopupTable() const
{
    // The table under the right-click that opened the menu; reached otherwise (its key, a test),
    // the table selected last.
    if (FPopupTable && FDiagram->IndexOfTable(FPopupTable) >= 0) {
        return FPopupTable;
    }
    return FSelectedTables.isEmpty() ? nullptr : FSelectedTables.constLast();
}

void TfrePanelDiagramBuilder::SetConnection(TConnID Value)
{
    TfreBasicConnectedModulePanel::SetConnection(Value);
    if (TOracleManager *manager = TOracleManager::Instance(); manager && Value > 0) {
        FDiagram->ConnectionDescription = manager->GetConnDescriptor(Value);
        FDiagram->DefaultSchemaName = manager->GetUserName(Value);
    }
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Painting and geometry

void TfrePanelDiagramBuilder::Paint(QPainter *Painter, const QRect &Exposed)
{
    Painter->fillRect(Exposed, Qt::white);
    if (!FDiagram || IsDestroying()) {
        return;
    }
    FDiagramDrawer.Draw(Painter, {0, 0, pbxDiagram->width(), pbxDiagram->height()}, FDiagram.get(),
                        FCurrentScale, FSelectedTables, Exposed);
}

void TfrePanelDiagramBuilder::MeasureUndrawnTables()
{
    const bool undrawn = std::any_of(FDiagram->Tables().begin(), FDiagram->Tables().end(),
                                     [](const auto &t) { return t->Width == 0; });
    if (!undrawn) {
        return;
    }
    // A pass on a one-pixel image measures every table as the screen would.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    FDiagramDrawer.Draw(&painter, {0, 0, 1, 1}, FDiagram.get(), FCurrentScale, {},
                        QRect(0, 0, 1, 1));
}

void TfrePanelDiagramBuilder::UpdateDrawingAreaSize()
{
    if (!pbxDiagram) {
        return;
    }
    MeasureUndrawnTables();
    const QPoint extent = DiagramExtent(*FDiagram, 0);
    const QSize client = sbxDiagram->viewport()->size();
    const int w = std::max(RoundHalfEven(extent.x() * FCurrentScale) + 60, client.width() - 2);
    const int h = std::max(RoundHalfEven(extent.y() * FCurrentScale) + 60, client.height() - 2);
    pbxDiagram->resize(w, h);
}

QPoint TfrePanelDiagramBuilder::DiagramPoint(const QPoint &Pos) const
{
    return {RoundHalfEven(Pos.x() / FCurrentScale), RoundHalfEven(Pos.y() / FCurrentScale)};
}

TDiagramTable *TfrePanelDiagramBuilder::TableHeaderAt(const QPoint &Pos) const
{
    const QPoint p = DiagramPoint(Pos);
    const auto &tables = FDiagram->Tables();
    // The table drawn last lies on top.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const TDiagramTable *t = it->get();
        if (t->Pos.x() <= p.x() && p.x() <= t->Pos.x() + t->Width && t->Pos.y() <= p.y() &&
            p.y() <= t->Pos.y() + TDiagramDrawer::HeaderHeight) {
            return it->get();
        }
    }
    return nullptr;
}

TDiagramTable *TfrePanelDiagramBuilder::CheckBoxAt(const QPoint &Pos,
                                                   TDiagramTableColumn **Column) const
{
    const QPoint p = DiagramPoint(Pos);
    *Column = nullptr;
    const auto &tables = FDiagram->Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        TDiagramTable *t = it->get();
        const int top = t->Pos.y() + TDiagramDrawer::HeaderHeight;
        if (t->Pos.x() <= p.x() && p.x() <= t->Pos.x() + 18 && top <= p.y() &&
            p.y() <= t->Pos.y() + t->Height) {
            for (int i = 0; i < t->ColumnCount(); ++i) {
                if (top + 16 * i <= p.y() && p.y() <= t->Pos.y() + 35 + 16 * i) {
                    *Column = t->Column(i);
                    break;
                }
            }
            return t;
        }
    }
    return nullptr;
}

void TfrePanelDiagramBuilder::ZoomTo(double F, int AX, int AY)
{
    const double z = std::clamp(F, MinScale, MaxScale);
    QScrollBar *hbar = sbxDiagram->horizontalScrollBar();
    QScrollBar *vbar = sbxDiagram->verticalScrollBar();
    const int dx = AX - hbar->value();
    const int dy = AY - vbar->value();
    const int nx = RoundHalfEven(AX / FCurrentScale * z);
    const int ny = RoundHalfEven(AY / FCurrentScale * z);
    sbxDiagram->setUpdatesEnabled(false);
    FCurrentScale = z;
    UpdateDrawingAreaSize();
    hbar->setValue(nx - dx);
    vbar->setValue(ny - dy);
    sbxDiagram->setUpdatesEnabled(true);
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TfrePanelDiagramBuilder::MousePress(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (Event->button() == Qt::MiddleButton) {
        return;
    }
    TDiagramTable *header = TableHeaderAt(pos);
    if (header == nullptr) {
        if (Event->button() == Qt::LeftButton) {
            FSelectedTables.clear();
            TDiagramTableColumn *column = nullptr;
            if (CheckBoxAt(pos, &column) && column) {
                column->IsChecked = !column->IsChecked;
                SetModified();
            }
            Repaint();
            UpdateActions();
        }
        return;
    }
    if (!FSelectedTables.contains(header)) {
        if (!(Event->modifiers() & Qt::ShiftModifier)) {
            FSelectedTables.clear();
        }
        FSelectedTables.append(header);
    }
    FDiagram->BringToFront(header);
    FLastDragPos = pos;
    Repaint();
    if (Event->button() == Qt::LeftButton) {
        FDragging = true;
    }
    UpdateActions();
}

void TfrePanelDiagramBuilder::MouseMove(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (FDragging && !FSelectedTables.isEmpty()) {
        const int dx = RoundHalfEven((pos.x() - FLastDragPos.x()) / FCurrentScale);
        const int dy = RoundHalfEven((pos.y() - FLastDragPos.y()) / FCurrentScale);
        for (TDiagramTable *t : FSelectedTables) {
            t->Pos = QPoint(std::max(0, t->Pos.x() + dx), std::max(0, t->Pos.y() + dy));
        }
        SetModified();
        FLastDragPos = pos;
        Repaint();
        return;
    }
    TDiagramTableColumn *column = nullptr;
    if (TableHeaderAt(pos)) {
        pbxDiagram->setCursor(Qt::SizeAllCursor);
    } else if (CheckBoxAt(pos, &column)) {
        pbxDiagram->setCursor(Qt::PointingHandCursor);
    } else {
        pbxDiagram->unsetCursor();
    }
}

void TfrePanelDiagramBuilder::MouseRelease(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    FDragging = false;
    Repaint();
    UpdateDrawingAreaSize();
    if (Event->button() == Qt::RightButton) {
        if (TDiagramTable *header = TableHeaderAt(pos)) {
            FPopupTable = header;
            UpdateActions();
            pmuTable->popup(pbxDiagram->mapToGlobal(pos));
        }
    }
}

void TfrePanelDiagramBuilder::MouseDoubleClick(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        return;
    }
    if (TDiagramTable *header = TableHeaderAt(Event->position().toPoint())) {
        FDragging = false;
        try {
            DescribeTable(header);
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    }
}

bool TfrePanelDiagramBuilder::Wheel(QWheelEvent *Event)
{
    const int delta =
        Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
    if (Event->modifiers() & Qt::ControlModifier) {
        // The anchor is the point of the drawing area under the pointer.
        const QPoint p = Event->position().toPoint();
        const int ax = p.x() + sbxDiagram->horizontalScrollBar()->value();
        const int ay = p.y() + sbxDiagram->verticalScrollBar()->value();
        ZoomTo(FCurrentScale * (delta < 0 ? 0.9 : 1.1), ax, ay);
        return true;
    }
    QScrollBar *bar = (Event->modifiers() & Qt::ShiftModifier) ? sbxDiagram->horizontalScrollBar()
                                                               : sbxDiagram->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() - delta, bar->minimum(), bar->maximum()));
    return true;
}

bool TfrePanelDiagramBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (sbxDiagram && watched == sbxDiagram->viewport()) {
        if (event->type() == QEvent::Resize) {
            UpdateDrawingAreaSize();
        } else if (event->type() == QEvent::Wheel) {
            try {
                return Wheel(static_cast<QWheelEvent *>(event));
            } catch (const std::exception &e) {
                DisplayErrorMessage(this, e);
                return true;
            }
        }
    }
    return TfreBasicConnectedModulePanel::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Dictionary

void TfrePanelDiagramBuilder::LoadTableColumns(TDiagramTable *ATable)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("No Oracle connection is available.");
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID(), ATable->SchemaName, ATable->TableName,
                                    TDDQueryColumnsPerTable::Class(), sql);
    {
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID(), this, sql, nullptr, true));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TDiagramTableColumn *column = ATable->AddColumn(FieldText(*ds, QStringLiteral("NAME")));
            column->IsNullable = FieldText(*ds, QStringLiteral("NULLABLE"))
                                     .compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
            TBrenvoDataset &row = *ds;
            column->DataType =
                GetDataTypeText([&row](const QString &Name) -> std::optional<QVariant> {
                    TOraField *f = row.FindField(Name);
                    if (!f) {
                        return std::nullopt;
                    }
                    return f->IsNull() ? QVariant() : QVariant(f->AsString());
                });
        }
    }
    TSQLLines keySql;
    OracleQueryFactory().BuildQuery(ConnID(), ATable->SchemaName, ATable->TableName,
                                    TDDQueryPrimaryKeyPerTable::Class(), keySql);
    std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID(), this, keySql, nullptr, true));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (TDiagramTableColumn *column =
                ATable->FindColumn(FieldText(*ds, QStringLiteral("COLUMN_NAME")))) {
            column->IsPrimaryKey = true;
            column->IsChecked = true;
        }
    }
}

void TfrePanelDiagramBuilder::ReloadForeignKeys()
{
    LoadDiagramForeignKeys(ConnID(), *FDiagram);
}

void TfrePanelDiagramBuilder::AddTables(const QString &SchemaName, const QStringList &TableNames)
{
    SetModified();
    QList<TDiagramTable *> added;
    try {
        for (const QString &name : TableNames) {
            if (FDiagram->FindTable(SchemaName, name) == nullptr) {
                TDiagramTable *table = FDiagram->AddTable(SchemaName, name);
                added << table;
                LoadTableColumns(table);
            }
        }
        ReloadForeignKeys();
    } catch (...) {
        // What was loaded before the error stays in the diagram.
        PlaceTables(added);
        UpdateHelpPanel();
        UpdateActions();
        Repaint();
        throw;
    }
    PlaceTables(added);
    UpdateHelpPanel();
    UpdateActions();
    if (pbxDiagram) {
        pbxDiagram->repaint();
    }
    // Sized once the new tables have been drawn and so measured.
    QMetaObject::invokeMethod(
        this, [this] { UpdateDrawingAreaSize(); }, Qt::QueuedConnection);
}

void TfrePanelDiagramBuilder::PlaceTables(const QList<TDiagramTable *> &Tables)
{
    if (Tables.isEmpty()) {
        return;
    }
    // Placed by their drawn sizes: measured first.
    for (TDiagramTable *t : Tables) {
        t->Width = 0;
    }
    MeasureUndrawnTables();
    QList<QRect> taken;
    for (const auto &t : FDiagram->Tables()) {
        if (!Tables.contains(t.get())) {
            taken << QRect(t->Pos, QSize(t->Width, t->Height));
        }
    }
    for (TDiagramTable *t : Tables) {
        t->Pos = FreePlace(taken, QSize(t->Width, t->Height));
        taken << QRect(t->Pos, QSize(t->Width, t->Height));
    }
}

QPoint TfrePanelDiagramBuilder::FreePlace(const QList<QRect> &Taken, const QSize &Size)
{
    // The first place, row by row from the top left, whose box keeps the room a connector needs
    // from every other box. Rows are as wide as the widest of a screen and the box.
    const int right = std::max(PlaceRowWidth, Size.width() + PlaceMargin);
    for (int y = PlaceMargin;; y += PlaceStep) {
        for (int x = PlaceMargin; x + Size.width() <= right; x += PlaceStep) {
            const QRect room = QRect(QPoint(x, y), Size)
                                   .adjusted(-PlaceMargin, -PlaceMargin, PlaceMargin, PlaceMargin);
            const bool free = std::none_of(Taken.begin(), Taken.end(),
                                           [&room](const QRect &r) { return r.intersects(room); });
            if (free) {
                return {x, y};
            }
        }
    }
}

void TfrePanelDiagramBuilder::RefreshDiagram()
{
    FDiagram->ClearTableColumns();
    SetModified();
    try {
        for (const auto &t : FDiagram->Tables()) {
            LoadTableColumns(t.get());
        }
        ReloadForeignKeys();
    } catch (...) {
        UpdateHelpPanel();
        Repaint();
        throw;
    }
    UpdateHelpPanel();
    UpdateActions();
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Actions

void TfrePanelDiagramBuilder::AddTableDialog()
{
    TfrmAddTableToDiagram dialog(this);
    dialog.SetData(ConnID(), FDiagram.get());
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    QString schema;
    QStringList tables;
    dialog.GetSelectedTables(schema, tables);
    AddTables(schema, tables);
}

void TfrePanelDiagramBuilder::AddReferences()
{
    TDiagramTable *table = PopupTable();
    if (table == nullptr) {
        return;
    }
    TfrmAddReferingTablesToDiagram dialog(this);
    dialog.SetData(ConnID(), table);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    SetModified();
    QStringList schemas;
    dialog.GetSelectedSchemas(schemas);
    for (const QString &schema : schemas) {
        QStringList tables;
        dialog.GetSelectedTables(schema, tables);
        AddTables(schema, tables);
    }
    Repaint();
}

void TfrePanelDiagramBuilder::Options()
{
    TfrmDiagramOptions dialog(this);
    dialog.SetData(&FDiagram->Options);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    SetModified();
    Repaint();
}

void TfrePanelDiagramBuilder::PrintDiagram()
{
    // The printer gets the drawing itself, scaled into the printable area, not a bitmap of it.
    TDiagramPicture picture;
    picture.Size = DiagramImageSize();
    picture.Paint = [this, size = picture.Size](QPainter &Painter) { PaintImage(Painter, size); };
    TfrmPrintDiagram dialog(this);
    dialog.SetMetaFile(picture, FFileName);
    TDialogManager::ExecModal(&dialog);
}

void TfrePanelDiagramBuilder::RemoveTables()
{
    if (!FSelectedTables.isEmpty() &&
        Dialogs()->Confirm(tr("Do you want to remove the selected object(s) from the diagram?"))) {
        SetModified();
        for (TDiagramTable *t : FSelectedTables) {
            if (t == FPopupTable) {
                FPopupTable = nullptr;
            }
            FDiagram->RemoveTable(t);
        }
        FSelectedTables.clear();
        Repaint();
    }
    UpdateHelpPanel();
}

void TfrePanelDiagramBuilder::CheckAll(bool Checked)
{
    TDiagramTable *table = PopupTable();
    if (table == nullptr) {
        return;
    }
    for (const auto &c : table->Columns()) {
        c->IsChecked = Checked;
    }
    SetModified();
    Repaint();
}

void TfrePanelDiagramBuilder::SelectAll()
{
    FSelectedTables.clear();
    for (const auto &t : FDiagram->Tables()) {
        FSelectedTables.append(t.get());
    }
    Repaint();
}

void TfrePanelDiagramBuilder::DescribeTable(TDiagramTable *ATable)
{
    if (ATable == nullptr || ConnID() == -1) {
        return;
    }
    TfrmDescribeDialog *dialog = RequireDescribeDialog(this);
    dialog->Describe(ConnID(), ATable->SchemaName, ATable->TableName, ootTable);
    ShowDescribeDialog();
}

void TfrePanelDiagramBuilder::GenerateSQL()
{
    QStringList lines;
    TDiagramSqlBuilder(FDiagram.get()).BuildSelectQuery(lines);
    TBrenvoModule *module = ModuleManager()->FindModule<TModuleSQLEditor>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModuleSQLEditor *>(module)->GetPanelClass() : nullptr;
    auto *editor =
        panelClass && ModulePanelManager
            ? qobject_cast<TfrePanelSQLEditor *>(
                  ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID()))
            : nullptr;
    if (editor == nullptr) {
        throw std::runtime_error("The SQL editor is not available.");
    }
    editor->OpenThisSource(lines.join(QLatin1Char('\n')), QString());
}

QSize TfrePanelDiagramBuilder::DiagramImageSize() const
{
    const QPoint extent = DiagramExtent(*FDiagram, 10);
    return {std::max(1, extent.x() + 60), std::max(1, extent.y())};
}

void TfrePanelDiagramBuilder::PaintImage(QPainter &Painter, const QSize &ASize)
{
    Painter.fillRect(QRect(QPoint(0, 0), ASize), Qt::white);
    TCanvasRenderer renderer(&Painter, {0, 0, ASize.width(), ASize.height()});
    renderer.BeginDraw();
    FDiagramDrawer.RenderDiagram(&renderer, FDiagram.get());
    renderer.EndDraw();
}

QImage TfrePanelDiagramBuilder::DiagramImage(const QSize &ASize)
{
    QImage image(ASize, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintImage(painter, ASize);
    painter.end();
    return image;
}

QByteArray TfrePanelDiagramBuilder::DiagramSvg(const QSize &ASize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(ASize);
    generator.setViewBox(QRect(QPoint(0, 0), ASize));
    generator.setResolution(96);
    generator.setTitle(FFileName);
    QPainter painter(&generator);
    PaintImage(painter, ASize);
    painter.end();
    return buffer.data();
}

void TfrePanelDiagramBuilder::CopyImage()
{
    // Sized once, from the sizes the screen last drew: drawing the image measures the tables
    // again.
    const QSize size = DiagramImageSize();
    // A table dragged far out makes a picture no memory holds: say so rather than fail
    // quietly.
    if (size.width() > 32767 || size.height() > 32767 ||
        qint64(size.width()) * size.height() > 256LL * 1024 * 1024) {
        throw std::runtime_error(tr("The diagram is too large to copy as an image (%1 x %2 "
                                    "pixels). Move its tables closer together.")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .toStdString());
    }
    auto *data = new QMimeData;
    data->setImageData(DiagramImage(size));
    data->setData(QStringLiteral("image/svg+xml"), DiagramSvg(size));
    QApplication::clipboard()->setMimeData(data);
}

// ---------------------------------------------------------------------------------------------
// Files

bool TfrePanelDiagramBuilder::SavePrompt()
{
    if (!FIsModified) {
        return true;
    }
    const QString name = FFileName.trimmed().isEmpty() ? tr("(untitled)") : FFileName;
    const int answer = Dialogs()->MessageDlgFmt(
        tr("The diagram %1 has changed. Do you want to save the changes?"), mtConfirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {name}, false);
    if (answer == QMessageBox::Yes) {
        if (!FFileName.trimmed().isEmpty()) {
            SaveDiagram(FFileName);
            return true;
        }
        const QString chosen = AskSaveFileName();
        if (chosen.isEmpty()) {
            return false;
        }
        SaveDiagram(chosen);
        return true;
    }
    return answer == QMessageBox::No;
}

QString TfrePanelDiagramBuilder::AskSaveFileName()
{
    QFileDialog dialog(this, tr("Save diagram"));
    dialog.setObjectName(QStringLiteral("sdgDiagram"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bdx"));
    dialog.setNameFilter(DiagramFilter);
    if (!FFileName.isEmpty()) {
        dialog.selectFile(FFileName);
    }
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void TfrePanelDiagramBuilder::SaveDiagram(const QString &AFileName)
{
    TdtmDiagramLoader loader;
    loader.SaveToFile(AFileName, *FDiagram);
    FIsModified = false;
    FLRUManager->NotifyFileOpened(AFileName);
}

void TfrePanelDiagramBuilder::SaveToFile()
{
    if (!FFileName.trimmed().isEmpty()) {
        SaveDiagram(FFileName);
    }
}

void TfrePanelDiagramBuilder::SaveAs()
{
    const QString chosen = AskSaveFileName();
    if (chosen.isEmpty()) {
        return;
    }
    SaveDiagram(chosen);
    FFileName = chosen;
}

void TfrePanelDiagramBuilder::NewDiagram()
{
    if (!SavePrompt()) {
        return;
    }
    FSelectedTables.clear();
    FPopupTable = nullptr;
    FDiagram->Clear();
    Repaint();
    UpdateHelpPanel();
    UpdateDrawingAreaSize();
    FFileName.clear();
    FIsModified = false;
}

void TfrePanelDiagramBuilder::LoadFromFileDialog()
{
    if (!SavePrompt()) {
        return;
    }
    QFileDialog dialog(this, tr("Load diagram"));
    dialog.setObjectName(QStringLiteral("odgDiagram"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bdx"));
    dialog.setNameFilter(DiagramFilter);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty()) {
        return;
    }
    LoadFromFile(dialog.selectedFiles().constFirst());
}

void TfrePanelDiagramBuilder::OpenRecentFile(const QString &AFileName)
{
    try {
        if (SavePrompt()) {
            LoadFromFile(AFileName);
        }
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
    UpdateActions();
}

void TfrePanelDiagramBuilder::LoadFromFile(const QString &AFileName)
{
    // Read into a diagram of its own: a file that fails half way must not cost the diagram on
    // screen, nor leave the old file name over a partial diagram that a save would write there.
    auto loaded = std::make_unique<TBrenvoDiagram>();
    loaded->ConnectionDescription = FDiagram->ConnectionDescription;
    loaded->DefaultSchemaName = FDiagram->DefaultSchemaName;
    try {
        TdtmDiagramLoader loader;
        loader.LoadFromFile(AFileName, *loaded);
    } catch (...) {
        UpdateHelpPanel();
        throw;
    }
    FSelectedTables.clear();
    FPopupTable = nullptr;
    FDragging = false;
    FDiagram = std::move(loaded);
    FLRUManager->NotifyFileOpened(AFileName);
    FFileName = AFileName;
    FIsModified = false;
    UpdateHelpPanel();
    Repaint();
    UpdateDrawingAreaSize();
    UpdateActions();
}

bool TfrePanelDiagramBuilder::CloseQuery()
{
    if (!TfreBasicConnectedModulePanel::CloseQuery()) {
        return false;
    }
    try {
        if (!SavePrompt()) {
            return false;
        }
    } catch (const std::exception &e) {
        // A save that failed keeps the window open with its diagram.
        DisplayErrorMessage(this, e);
        return false;
    }
    FLRUManager->SaveToConfiguration();
    if (ConfigManager && ConfigManager->DiagramBuilder()) {
        ConfigManager->WriteConfigItem(ConfigManager->DiagramBuilder());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

void OpenDiagramFile(const QString &FileName, TConnID ConnID)
{
    TBrenvoModule *module = ModuleManager()->FindModule<TModuleDiagramBuilder>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModuleDiagramBuilder *>(module)->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error("The diagram builder is not available.");
    }
    auto *builder = qobject_cast<TfrePanelDiagramBuilder *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID));
    if (!builder) {
        throw std::runtime_error("The diagram builder is not available.");
    }
    // The connection's window may be reused: its unsaved changes are asked about first.
    if (builder->SavePrompt()) {
        builder->LoadFromFile(FileName);
    }
}

void RegisterDiagramBuilderPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelDiagramBuilder>());
    SetFileOpenHandler(QStringLiteral(".bdx"), &OpenDiagramFile);
}
