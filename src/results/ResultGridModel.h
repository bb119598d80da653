#pragma once

#include "oracle/BrenvoDataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>

#include <functional>

class TOraField;
class TGridConfig;

// How much of a result the grid knows: nothing yet, the rows fetched so far with more to come,
// or every row.
enum TRowCountState { rcsUnknown, rcsPartial, rcsComplete };

// The table model of the result grids over one dataset. Rows come in batches as the view scrolls
// (canFetchMore / fetchMore), each fetched on the session's worker, so the GUI thread never waits
// for the server; while the session runs something else no fetch starts.
class TBrowserGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TBrowserGridModel(QObject *AOwner = nullptr);
    ~TBrowserGridModel() override;

    // Not owned. Attaching resets the model; a closed dataset shows no rows.
    void SetDataset(TBrenvoDataset *Value);
    TBrenvoDataset *Dataset() const { return FDataset.data(); }
    // Rows per batch after the open.
    int FetchRows() const { return FFetchRows; }
    void SetFetchRows(int Value) { FFetchRows = std::max(1, Value); }
    TRowCountState RowCountState() const;
    // Called after the dataset was opened or closed from outside the model. A reset also resets
    // the views' columns, so edits use the calls below instead.
    void Reset();
    // The next AfterOpen of the dataset comes from an open whose caller resets the model itself.
    void ExpectOpen(bool On = true) { FExpectedOpens = std::max(0, FExpectedOpens + (On ? 1 : -1)); }
    // What the rows show changed (an edit, a posted or cancelled record).
    void RecordDone();
    // The record of the row was deleted from the dataset.
    void RecordDeleted(int Row);
    // The record being inserted shows as a row of its own at this position; -1 when none.
    void SetInsertRow(int Row);
    int InsertRow() const { return FInsertRow; }
    // The last setData refused its value (the error was shown).
    bool EditRefused() const { return FEditRefused; }
    // A read-only model offers no cell for editing.
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool ReadOnly() const { return FReadOnly; }

    // The text a cell shows (NULL, LOB, RAW and TIMESTAMP rules of the result grids).
    QString CellText(int Row, int Column) const;
    TOraField *Field(int Column) const;
    // Moves the dataset's current record to the row (fetched rows only).
    void SetCurrentRow(int Row);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;

signals:
    // The session was busy when the view asked for rows and is idle again: the view may ask
    // again.
    void FetchPossible();
    // A background fetch failed; the text is the error's.
    void FetchFailed(const QString &Message);

private:
    bool SessionIdle() const;
    int HeldRows() const;
    void CountHeldRows();
    // Row of the store that a model row shows; -1 for the record being inserted.
    int StoreRow(int Row) const;
    void WatchForIdle();

    QPointer<TBrenvoDataset> FDataset;
    int FFetchRows = 1000;
    int FInsertRow = -1;
    bool FReadOnly = false;
    bool FEditRefused = false;
    bool FInsertingRows = false;
    int FPendingRows = 0;
    int FExpectedOpens = 0;
    // Rows of the store the model has announced to its views.
    int FHeldRows = 0;
    QList<QMetaObject::Connection> FConnections;
    QTimer FIdleTimer;
};

// Runs a step of the dataset that talks to the server (post, delete, insert with its defaults) on
// the session's worker, waiting for it; errors are raised here.
void RunOnSession(TBrenvoDataset *Dataset, const std::function<void()> &Work);
// Posts an edit or insert in progress on the session's worker; nothing when there is none.
void PostOnSession(TBrenvoDataset *Dataset);

// Settings of the grids: the store's when there is one, else the defaults.
TGridConfig *BrowserGridConfig();
// The bytes as two-digit upper-case hexadecimal numbers joined by "-".
QString RawFieldText(const QByteArray &Bytes);
