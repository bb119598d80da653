#pragma once

#include "core/BasicForms.h"
#include "results/ResultGrid.h"

#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QToolBar;
class TActionList;

// The result grid with a record navigator and a toolbar: refresh, commit, rollback, view record,
// total record count and close.
class TfreBrowserGridNavigator : public TfreBrowserGrid
{
    Q_OBJECT
public:
    explicit TfreBrowserGridNavigator(QWidget *AOwner = nullptr);
    ~TfreBrowserGridNavigator() override;

    void SetDataset(TBrenvoDataset *Value) override;
    // The action list's update: enables what the attached dataset allows.
    void UpdateActions();

    // The Cancel action of the window the grid sits in: it stops a fetch of every row, and it
    // is enabled while one runs.
    void SetCancelAction(QAction *Value) { FCancelAction = Value; }
    QAction *CancelAction() const { return FCancelAction; }
    // "Last record": every remaining row is fetched on the session's worker, batch after batch,
    // while the window stays responsive and the row count grows; Cancel stops it and keeps the
    // rows fetched so far, the current row staying. Once all are in the last row is the current
    // one. While it runs the window refuses to close as it does under any running call.
    void FetchToEnd();
    bool FetchingToEnd() const { return FFetchToEnd != nullptr; }
    // How long the latest fetch of every row took, from Last record to its end (cancelled or
    // not), in milliseconds; -1 before the first.
    qint64 LastFetchToEndMs() const { return FLastFetchToEndMs; }
    // Stops a fetch of every row once its current batch is in (as Cancel does).
    void StopFetchToEnd();
    // Stops a fetch of every row now, waiting for its current batch (another step of the grid
    // needs the dataset).
    void InterruptFetchToEnd();

    QAction *acRefresh = nullptr;
    QAction *acCommit = nullptr;
    QAction *acRollback = nullptr;
    QAction *acViewRecord = nullptr;
    QAction *acShowRecordCount = nullptr;
    QAction *acCloseDataset = nullptr;

    void acRefreshExecute();
    void acCommitExecute();
    void acRollbackExecute();
    void acShowRecordCountExecute();
    void acViewRecordExecute();
    void acCloseDatasetExecute();

    // The number of rows of the dataset's statement, counted by the server on the dataset's
    // connection; nothing when the count gives no row. Every "Record count" goes through it.
    static std::optional<qint64> CountRecords(TBrenvoDataset &Dataset, QObject *Owner,
                                              QAction *CancelAction);

signals:
    // A fetch of every row has ended: all rows are in, or it was cancelled or failed.
    void FetchToEndFinished(bool Cancelled);

protected:
    QWidget *pnlNavigator = nullptr;
    QToolBar *dnrData = nullptr;
    QToolBar *AdvToolBar1 = nullptr;
    TActionList *alGridToolbar = nullptr;

private:
    struct TFetchToEnd;
    void FetchNextBatch();
    void FetchBatchDone(int Added);
    void EndFetchToEnd();

    QPointer<QAction> FCancelAction;
    std::unique_ptr<TFetchToEnd> FFetchToEnd;
    qint64 FLastFetchToEndMs = -1;

    // The navigator's buttons act on the dataset and then show its state again; CommitEditor
    // first writes an open cell editor's value into the record.
    void Navigate(const std::function<void()> &Step, bool CommitEditor);
    void SelectRecord();
    void ShowRecordOf(int Row);
};

// A modal window with one read-only grid: the rows of a nested-table column.
class TfrmBrowserGrid : public TfrmBasicDialog
{
    Q_OBJECT
public:
    explicit TfrmBrowserGrid(QWidget *AOwner = nullptr);
    void SetData(const QString &ColumnName, TBrenvoDataset *ADataSet);
    TBrowserGridView *Grid() const { return dgdData; }
    TBrowserGridModel *Model() const { return dseData; }

private:
    TBrowserGridView *dgdData = nullptr;
    TBrowserGridModel *dseData = nullptr;
};
