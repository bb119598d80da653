#pragma once

#include "core/BasicForms.h"
#include "core/ModulePanel.h"
#include "results/ResultGridModel.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

class TBrenvoDataset;
class TOraField;
class TfreBrowserGrid;

// The table view of a result grid: one wheel notch moves the current row by one, the ellipsis
// button of the current cell opens the field dialog, and it asks its model for more rows as the
// last fetched row comes into sight.
class TBrowserGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TBrowserGridView(QWidget *AOwner = nullptr);
    using QTableView::edit;
    // Columns that show the ellipsis button on their current cell.
    void SetButtonColumns(const QSet<int> &Columns) { FButtonColumns = Columns; }
    bool HasButton(int Column) const { return FButtonColumns.contains(Column); }
    // The button's place inside a cell.
    static QRect ButtonRect(const QRect &Cell);
    // Fetches when the last row is in sight (or there is none yet), as scrolling does.
    void CheckFetchMore();
    // Writes the value of an open cell editor into the model and closes the editor. False when
    // the model refused the value (the error shown): the editor stays open.
    bool CommitEditor();
    // Closes an open cell editor without writing its value.
    void DiscardEditor();
    // A cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void EditButtonClicked();
    // A cell editor opened or closed.
    void EditingChanged();

protected:
    bool edit(const QModelIndex &Index, EditTrigger Trigger, QEvent *Event) override;
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void wheelEvent(QWheelEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void updateGeometries() override;

private:
    QSet<int> FButtonColumns;
    bool FFetchCheckQueued = false;
    // The cell whose editor is open.
    QPersistentModelIndex FEditIndex;
};

// Paints every cell of a result grid itself: colours from the frame, the texts of the model.
class TBrowserGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TBrowserGridDelegate(TfreBrowserGrid *AGrid);
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;

private:
    TfreBrowserGrid *FGrid; // not owned (the owner)
};

// The frame that shows one result set: columns per field sized from titles and from the values
// painted, NULL, LOB, RAW and TIMESTAMP values shown alike in every grid, and the typed field
// dialogs behind a cell's ellipsis button.
class TfreBrowserGrid : public TfreBasic, public TPendingEditHolder
{
    Q_OBJECT
public:
    explicit TfreBrowserGrid(QWidget *AOwner = nullptr);
    ~TfreBrowserGrid() override;

    // The value typed into an open cell editor goes into the record: Post, Commit, a row change
    // and closing the window take it first. False when the field refused it (the error shown).
    bool CommitCellEditor() { return dgData->CommitEditor(); }
    // Commits the cell editor and posts the record being edited or inserted, on the session's
    // worker; false when the cell editor's value was refused. A failed post raises its error.
    bool PostPendingEdit();
    // Before the window closes: the open cell editor and a changed record are written, an
    // unchanged one is cancelled. False, the error shown, when that failed.
    bool FinishPendingEdit() override;

    void NotifySettingsChanged() override;

    TBrenvoDataset *Dataset() const;
    virtual void SetDataset(TBrenvoDataset *Value);
    void ReOpenDataset();
    void CloseDataset();
    void FreeDataset();
    virtual QColor GetCellColor(int Column, bool Selected) const;
    virtual QColor GetCellFontColor(int Column, bool Selected, const QColor &Background) const;
    virtual bool IsLookupField(const QString &FieldName) const;
    virtual void LookupField(const QString &FieldName);
    // The ellipsis button of the current cell.
    void dgDataEditButtonClick();
    // Fits the column widths to the widest values painted so far (only ever widens).
    void FitColumnsToData();

    TBrowserGridView *Grid() const { return dgData; }
    TBrowserGridModel *Model() const { return dsData; }
    TOraField *SelectedField() const;
    // The column of the current cell; it stays when the result has no rows.
    int SelectedColumn() const { return FSelectedColumn; }
    void SetSelectedColumn(int Column);

    bool ColumnAutoSize = true;
    int ColumnMaxWidth = 300;
    bool ColumnMinSize = true;
    int ColumnMinWidth = 30;
    bool ColumnPreserveTitleWidth = true;
    // The rows whose values size the columns as they arrive (the first batch of the grids).
    int ColumnFitRows = 1000;
    QString DefaultFontName() const { return FDefaultFontName; }
    bool RowIdColumnVisible = true;
    // Field numbers of the columns sized by hand; fitting leaves them alone.
    const QSet<int> &SizedColumns() const { return slSizedCols; }

protected:
    TBrowserGridView *dgData = nullptr;
    TBrowserGridModel *dsData = nullptr;
    // A failure the user must see, in the program's error box.
    void ShowError(const std::exception &Error);
    // Opens the dataset on its session's worker and sets the columns up again.
    void OpenOnWorker(TBrenvoDataset *ds);

private:
    friend class TBrowserGridDelegate;
    void SetupColumns();
    void FitColumnWidth(int Column);
    void MeasureCell(TOraField *Field, const QString &Text, const QFontMetrics &Metrics) const;
    // Measures the values of rows First .. Last among the first ColumnFitRows of the result.
    void MeasureRows(int First, int Last);
    void PutIntoEdit();

    QString FDefaultFontName;
    QSet<int> slSizedCols;
    bool FSettingUp = false;
    // A painted number wider than its column asked for a fit that has not run yet.
    bool FFitPending = false;
    int FSelectedColumn = 0;
    int FExpectedOpens = 0;
};
