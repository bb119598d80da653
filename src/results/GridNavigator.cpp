#include "results/GridNavigator.h"

#include "core/DialogManager.h"
#include "core/ModulePanel.h"
#include "core/TextUtils.h"
#include "core/UnbuiltActions.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "results/RecordDialogs.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolBar>
#include <QVBoxLayout>

TfreBrowserGridNavigator::TfreBrowserGridNavigator(QWidget *AOwner)
    : TfreBrowserGrid(AOwner)
{
    setObjectName(QStringLiteral("freBrowserGridNavigator"));
    pnlNavigator = new QWidget(this);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto *bar = new QHBoxLayout(pnlNavigator);
    bar->setContentsMargins(0, 0, 0, 0);
    dnrData = new QToolBar(pnlNavigator);
    dnrData->setObjectName(QStringLiteral("dnrData"));
    AdvToolBar1 = new QToolBar(pnlNavigator);
    AdvToolBar1->setObjectName(QStringLiteral("AdvToolBar1"));
    bar->addWidget(dnrData);
    bar->addWidget(AdvToolBar1);
    bar->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, pnlNavigator);

    // The record navigator: first, prior, next, last, insert, delete, edit, post, cancel.
    auto nav = [this](const char *name, const QString &hint, std::function<void()> step) {
        QAction *action = dnrData->addAction(hint);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        // What the open cell editor holds belongs to the record first; Cancel edit drops it.
        const bool commitEditor = qstrcmp(name, "nbCancel") != 0;
        connect(action, &QAction::triggered, this,
                [this, step, commitEditor] { Navigate(step, commitEditor); });
        return action;
    };
    nav("nbFirst", QStringLiteral("First record"), [this] { ShowRecordOf(0); });
    nav("nbPrior", QStringLiteral("Prior record"), [this] {
        const int row = dgData->currentIndex().isValid() ? dgData->currentIndex().row() : 0;
        ShowRecordOf(std::max(0, row - 1));
    });
    nav("nbNext", QStringLiteral("Next record"), [this] {
        const int row = dgData->currentIndex().isValid() ? dgData->currentIndex().row() : -1;
        if (row + 1 >= dsData->rowCount() && !Dataset()->FetchedAll()) {
            // Past the rows held: the next batch comes now, on the session's worker.
            Dataset()->WaitForFetch();
            Dataset()->SetRecNo(Dataset()->RowOffset() + row + 2);
        }
        ShowRecordOf(std::min(row + 1, dsData->rowCount() - 1));
    });
    nav("nbLast", QStringLiteral("Last record"), [this] { FetchToEnd(); });
    nav("nbInsert", QStringLiteral("Insert record"), [this] {
        const int row = dgData->currentIndex().isValid() ? dgData->currentIndex().row() : 0;
        TBrenvoDataset *ds = Dataset();
        ds->WaitForFetch();
        RunOnSession(ds, [ds] { ds->Insert(); });
        dsData->SetInsertRow(std::clamp(row, 0, dsData->rowCount()));
        ShowRecordOf(dsData->InsertRow());
    });
    nav("nbDelete", QStringLiteral("Delete record"), [this] {
        if (BrowserGridConfig()->PromptForDelete && !Dialogs()->Confirm(QStringLiteral("Delete record?"))) {
            return;
        }
        const int row = dgData->currentIndex().row();
        TBrenvoDataset *ds = Dataset();
        RunOnSession(ds, [ds] { ds->Delete(); });
        dsData->RecordDeleted(row);
        ShowRecordOf(std::min(row, dsData->rowCount() - 1));
    });
    nav("nbEdit", QStringLiteral("Edit record"), [this] {
        TBrenvoDataset *ds = Dataset();
        RunOnSession(ds, [ds] { ds->Edit(); });
    });
    nav("nbPost", QStringLiteral("Post edit"), [this] {
        const int row = dgData->currentIndex().row();
        PostOnSession(Dataset());
        dsData->RecordDone();
        ShowRecordOf(row);
    });
    nav("nbCancel", QStringLiteral("Cancel edit"), [this] {
        const int row = dgData->currentIndex().row();
        dgData->DiscardEditor();
        Dataset()->Cancel();
        dsData->RecordDone();
        ShowRecordOf(std::min(row, dsData->rowCount() - 1));
    });

    alGridToolbar = new TActionList(this);
    alGridToolbar->setObjectName(QStringLiteral("alGridToolbar"));
    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       void (TfreBrowserGridNavigator::*handler)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) {
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
        connect(action, &QAction::triggered, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                ShowError(e);
            }
            UpdateActions();
        });
        alGridToolbar->AddAction(action);
        return action;
    };
    acRefresh = make("acRefresh", QStringLiteral("&Refresh"), QStringLiteral("Refresh the data set"),
                     &TfreBrowserGridNavigator::acRefreshExecute);
    acCommit = make("acCommit", QStringLiteral("Commit"), QStringLiteral("Commit database transaction"),
                    &TfreBrowserGridNavigator::acCommitExecute);
    acRollback = make("acRollback", QStringLiteral("Rollback"),
                      QStringLiteral("Rollback database transaction"),
                      &TfreBrowserGridNavigator::acRollbackExecute);
    acViewRecord = make("acViewRecord", QStringLiteral("View record"), QStringLiteral("View the record data"),
                        &TfreBrowserGridNavigator::acViewRecordExecute);
    acShowRecordCount = make("acShowRecordCount", QStringLiteral("Record count"),
                             QStringLiteral("Count number of records in dataset"),
                             &TfreBrowserGridNavigator::acShowRecordCountExecute);
    acCloseDataset = make("acCloseDataset", QStringLiteral("Close query results"), QString(),
                          &TfreBrowserGridNavigator::acCloseDatasetExecute);
    AdvToolBar1->addAction(acRefresh);
    AdvToolBar1->addSeparator();
    AdvToolBar1->addAction(acCommit);
    AdvToolBar1->addAction(acRollback);
    AdvToolBar1->addSeparator();
    AdvToolBar1->addAction(acViewRecord);
    AdvToolBar1->addAction(acShowRecordCount);
    AdvToolBar1->addAction(acCloseDataset);

    connect(dgData, &QAbstractItemView::doubleClicked, this, [this] {
        if (acViewRecord->isEnabled()) {
            acViewRecord->trigger();
        }
    });
    connect(dsData, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    connect(dgData, &TBrowserGridView::EditingChanged, this, [this] { UpdateActions(); });
    connect(dsData, &QAbstractItemModel::rowsInserted, this, [this] { UpdateActions(); });
    DisableUnbuiltActions(this);
    StyleComponents();
    UpdateActions();
}

namespace
{

// The batches of a fetch of every row take about this long on the worker, so that Cancel is
// heard soon and the rows join the grid in steps the event loop hardly notices.
constexpr qint64 FetchToEndBatchMs = 60;
constexpr int FetchToEndMinBatch = 100;
constexpr int FetchToEndMaxBatch = 20000;

} // namespace

struct TfreBrowserGridNavigator::TFetchToEnd {
    QPointer<TBrenvoDataset> Dataset;
    // The window that started the fetch refuses to close until it has ended.
    std::unique_ptr<TRunningCallMark> Mark;
    QPointer<QAction> Cancel;
    bool CancelWasEnabled = false;
    QMetaObject::Connection CancelConnection;
    QMetaObject::Connection FinishedConnection;
    int Batch = 1000;
    QElapsedTimer BatchTime;
    QElapsedTimer Took;
    bool Cancelled = false;
};

TfreBrowserGridNavigator::~TfreBrowserGridNavigator()
{
    SetDestroying();
    EndFetchToEnd();
}

void TfreBrowserGridNavigator::SetDataset(TBrenvoDataset *Value)
{
    if (FFetchToEnd && FFetchToEnd->Dataset != Value) {
        EndFetchToEnd();
    }
    TfreBrowserGrid::SetDataset(Value);
    UpdateActions();
}

void TfreBrowserGridNavigator::FetchToEnd()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active() || FFetchToEnd) {
        return;
    }
    ds->WaitForFetch();
    if (ds->State() == dsEdit || ds->State() == dsInsert) {
        // Leaving the record posts it, as any move to another row does.
        PostOnSession(ds);
        dsData->RecordDone();
    }
    if (!ds->FetchedAll() && !ds->BrenvoSession()) {
        // No session and so no worker: the rows are at hand.
        ds->Last();
    }
    if (ds->FetchedAll() || !ds->Active()) {
        ShowRecordOf(dsData->rowCount() - 1);
        return;
    }
    FFetchToEnd = std::make_unique<TFetchToEnd>();
    TFetchToEnd &fetch = *FFetchToEnd;
    fetch.Took.start();
    fetch.Dataset = ds;
    fetch.Cancel = FCancelAction;
    fetch.Mark = std::make_unique<TRunningCallMark>(ds->ConnID(), this, FCancelAction.data());
    if (fetch.Cancel) {
        fetch.CancelWasEnabled = fetch.Cancel->isEnabled();
        fetch.CancelConnection =
            connect(fetch.Cancel, &QAction::triggered, this, [this] { StopFetchToEnd(); });
        fetch.Cancel->setEnabled(true);
    }
    fetch.FinishedConnection = connect(ds, &TBrenvoDataset::FetchFinished, this,
                                       [this](int Added) { FetchBatchDone(Added); });
    UpdateActions();
    FetchNextBatch();
}

void TfreBrowserGridNavigator::StopFetchToEnd()
{
    if (FFetchToEnd) {
        FFetchToEnd->Cancelled = true;
        if (FFetchToEnd->Cancel) {
            FFetchToEnd->Cancel->setEnabled(false);
        }
    }
}

void TfreBrowserGridNavigator::FetchNextBatch()
{
    if (!FFetchToEnd) {
        return;
    }
    TBrenvoDataset *ds = FFetchToEnd->Dataset;
    if (FFetchToEnd->Cancelled) {
        EndFetchToEnd();
        return;
    }
    if (ds && ds->Active() && ds->State() != dsBrowse) {
        // An edit or insert began meanwhile: the rows fetched stay, the fetch ends.
        FFetchToEnd->Cancelled = true;
        EndFetchToEnd();
        return;
    }
    FFetchToEnd->BatchTime.start();
    if (!ds || !ds->FetchAsync(FFetchToEnd->Batch)) {
        // Closed, all fetched, or a fetch of the grid's own still pending: it ends here (the
        // grid's own batch reports through the same signal).
        if (!ds || !ds->FetchPending()) {
            EndFetchToEnd();
        }
    }
}

void TfreBrowserGridNavigator::FetchBatchDone(int Added)
{
    if (!FFetchToEnd) {
        return;
    }
    TFetchToEnd &fetch = *FFetchToEnd;
    TBrenvoDataset *ds = fetch.Dataset;
    // The model shows a failed batch's error itself.
    if (Added < 0 || fetch.Cancelled || !ds || !ds->Active() || ds->FetchedAll()) {
        EndFetchToEnd();
        return;
    }
    // The next batch is sized to take about the time aimed at.
    const qint64 took = std::max<qint64>(fetch.BatchTime.elapsed(), 1);
    if (took < FetchToEndBatchMs / 2) {
        fetch.Batch = std::min(fetch.Batch * 2, FetchToEndMaxBatch);
    } else if (took > FetchToEndBatchMs * 2) {
        fetch.Batch = std::max(fetch.Batch / 2, FetchToEndMinBatch);
    }
    // The next batch starts from the event loop: whoever waits for the dataset's pending fetch
    // (a close, a refresh) is served once this batch is in.
    QMetaObject::invokeMethod(this, [this] { FetchNextBatch(); }, Qt::QueuedConnection);
}

void TfreBrowserGridNavigator::InterruptFetchToEnd()
{
    if (FFetchToEnd) {
        FFetchToEnd->Cancelled = true;
        if (TBrenvoDataset *ds = FFetchToEnd->Dataset) {
            ds->WaitForFetch();
        }
        EndFetchToEnd();
    }
}

void TfreBrowserGridNavigator::EndFetchToEnd()
{
    if (!FFetchToEnd) {
        return;
    }
    const std::unique_ptr<TFetchToEnd> fetch = std::move(FFetchToEnd);
    FLastFetchToEndMs = fetch->Took.elapsed();
    disconnect(fetch->FinishedConnection);
    if (fetch->Cancel) {
        disconnect(fetch->CancelConnection);
        fetch->Cancel->setEnabled(fetch->CancelWasEnabled);
    }
    if (IsDestroying()) {
        return;
    }
    // A cancelled fetch leaves the current row where it is: at the last row in sight the grid
    // would go on fetching as scrolling does.
    if (!fetch->Cancelled && fetch->Dataset && fetch->Dataset == Dataset() &&
        fetch->Dataset->Active()) {
        ShowRecordOf(dsData->rowCount() - 1);
    }
    UpdateActions();
    emit FetchToEndFinished(fetch->Cancelled);
}

void TfreBrowserGridNavigator::UpdateActions()
{
    TBrenvoDataset *ds = Dataset();
    const bool attached = ds != nullptr;
    const bool open = attached && ds->Active();
    acRefresh->setEnabled(attached);
    acCommit->setEnabled(attached);
    acRollback->setEnabled(attached);
    acCloseDataset->setEnabled(attached);
    acShowRecordCount->setEnabled(open);
    acViewRecord->setEnabled(open && !ds->IsEmpty());
    // Text typed into a cell editor is an edit in progress, even before it reaches the record.
    const bool browsing = open && ds->State() == dsBrowse && !dgData->Editing();
    const bool editing = open && !browsing;
    const bool modifiable = open && ds->CanModify();
    for (QAction *action : dnrData->actions()) {
        const QString name = action->objectName();
        bool enabled = open;
        if (FFetchToEnd && (name == u"nbLast" || name == u"nbNext")) {
            // Already on the way to the last row.
            enabled = false;
        } else if (name == u"nbInsert") {
            enabled = modifiable && browsing;
        } else if (name == u"nbDelete" || name == u"nbEdit") {
            enabled = modifiable && browsing && !ds->IsEmpty();
        } else if (name == u"nbPost" || name == u"nbCancel") {
            enabled = editing;
        }
        action->setEnabled(enabled);
    }
}

void TfreBrowserGridNavigator::ShowRecordOf(int Row)
{
    if (Row < 0 || Row >= dsData->rowCount()) {
        return;
    }
    const QModelIndex current = dgData->currentIndex();
    const QModelIndex target = dsData->index(Row, current.isValid() ? current.column() : 0);
    // Rows just added are laid out later; the view's scroll range must hold them before the
    // scroll to the row, or the view stops short of it.
    dgData->doItemsLayout();
    dgData->setCurrentIndex(target);
    dgData->scrollTo(target);
}

void TfreBrowserGridNavigator::Navigate(const std::function<void()> &Step, bool CommitEditor)
{
    if (!Dataset() || !Dataset()->Active()) {
        return;
    }
    try {
        // Another step of the navigator ends a fetch of every row first.
        InterruptFetchToEnd();
        if (CommitEditor && !CommitCellEditor()) {
            UpdateActions();
            return;
        }
        Step();
    } catch (const std::exception &e) {
        ShowError(e);
    }
    dgData->viewport()->update();
    UpdateActions();
}

void TfreBrowserGridNavigator::acRefreshExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    InterruptFetchToEnd();
    // The column layout (order, widths) the user made survives the new open.
    const QByteArray layout = dgData->horizontalHeader()->saveState();
    ds->WaitForFetch();
    if (ds->Active()) {
        ds->Close();
    }
    dsData->Reset();
    OpenOnWorker(ds);
    if (!layout.isEmpty() && !dgData->horizontalHeader()->restoreState(layout)) {
        // A layout that no longer fits the columns leaves the fresh set-up in place.
    }
}

void TfreBrowserGridNavigator::acCommitExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    if (!PostPendingEdit()) {
        return;
    }
    TOracleManager *manager = TOracleManager::Instance();
    const TConnID connID = manager ? manager->FindSession(ds) : NoConnection;
    if (connID != NoConnection) {
        manager->CommitTransaction(connID);
    }
}

void TfreBrowserGridNavigator::acRollbackExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    dgData->DiscardEditor();
    if (ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        ds->Cancel();
        dsData->RecordDone();
    }
    TOracleManager *manager = TOracleManager::Instance();
    const TConnID connID = manager ? manager->FindSession(ds) : NoConnection;
    if (connID != NoConnection) {
        manager->RollbackTransaction(connID);
    }
    // The grid shows the rows as they are after the rollback.
    acRefreshExecute();
}

std::optional<qint64> TfreBrowserGridNavigator::CountRecords(TBrenvoDataset &Dataset,
                                                             QObject *Owner,
                                                             QAction *CancelAction)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        return std::nullopt;
    }
    // The text ends on a line of its own, so a trailing line comment cannot swallow the ")".
    const QString sql = QStringLiteral("select count(*) the_record_count from (\n") +
                        Dataset.SQL().join(u'\n') + QStringLiteral("\n)");
    std::unique_ptr<TBrenvoDataset> count(
        manager->OpenQuery(Dataset.ConnID(), Owner, sql, CancelAction, false));
    if (!count || count->IsEmpty()) {
        return std::nullopt;
    }
    return count->Fields(0).AsLargeInt();
}

void TfreBrowserGridNavigator::acShowRecordCountExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    if (const std::optional<qint64> n = CountRecords(*ds, this, nullptr)) {
        Dialogs()->MessageDlg(QStringLiteral("Total record count: ") + FormatThousands(*n, false),
                              mtInformation, QMessageBox::Ok, false);
    }
}

void TfreBrowserGridNavigator::acViewRecordExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        return;
    }
    try {
        ShowViewRecordDialog(this, ds, SelectedField());
    } catch (const std::exception &e) {
        ShowError(e);
    }
}

void TfreBrowserGridNavigator::acCloseDatasetExecute()
{
    InterruptFetchToEnd();
    if (Dataset()) {
        CloseDataset();
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmBrowserGrid

TfrmBrowserGrid::TfrmBrowserGrid(QWidget *AOwner)
    : TfrmBasicDialog(AOwner)
{
    setObjectName(QStringLiteral("frmBrowserGrid"));
    setWindowTitle(QStringLiteral("Nested table browser"));
    setSizeGripEnabled(true);
    resize(600, 400);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    dseData = new TBrowserGridModel(this);
    dseData->setObjectName(QStringLiteral("dseData"));
    dseData->SetReadOnly(true);
    dgdData = new TBrowserGridView(pnlMain);
    dgdData->setObjectName(QStringLiteral("dgdData"));
    dgdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgdData->setModel(dseData);
    connect(dseData, &TBrowserGridModel::FetchPossible, dgdData, &TBrowserGridView::CheckFetchMore);
    layout->addWidget(dgdData);
    FormCreate();
}

void TfrmBrowserGrid::SetData(const QString &ColumnName, TBrenvoDataset *ADataSet)
{
    setWindowTitle(QStringLiteral("Nested table browser: ") + ColumnName);
    dseData->SetDataset(ADataSet);
}
