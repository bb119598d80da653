#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "core/ConfigManager.h"
#include "dac/OraField.h"
#include "results/FieldEditorDialogs.h"
#include "results/ResultGrid.h"
#include "results/ResultGridModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <atomic>
#include <thread>

namespace
{

void FetchEverything(TBrowserGridModel &Model)
{
    while (Model.canFetchMore(QModelIndex())) {
        Model.fetchMore(QModelIndex());
        QTRY_VERIFY(!Model.Dataset()->FetchPending());
    }
}

} // namespace

class tst_ResultGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rows_come_in_batches_through_the_worker();
    void no_fetch_while_the_session_runs_something_else();
    void a_step_during_a_pending_batch_goes_on_with_its_rows_data();
    void a_step_during_a_pending_batch_goes_on_with_its_rows();
    void freeing_a_dataset_during_a_batch_runs_no_event_loop();
    void cells_show_null_lob_raw_and_timestamp_data();
    void cells_show_null_lob_raw_and_timestamp();
    void null_text_follows_the_setting();
    void empty_result_shows_no_text();
    void grid_paints_and_measures_columns();
    void a_cut_number_shows_its_first_digits_and_a_line_break_a_blank();
    void columns_take_the_width_of_their_first_batch();
    void wheel_notch_moves_one_row();
    void ellipsis_opens_the_dialog_of_the_field_kind();

private:
    std::unique_ptr<TResultsFixture> F;
};

void tst_ResultGrid::init()
{
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table grid_kinds (id number(10) primary key, name varchar2(30), "
                           "amount number(10,2), notes clob, pic blob, bits raw(16), "
                           "ts timestamp(6), d date)"));
    F->Exec(QStringLiteral(
        "insert into grid_kinds values (1, 'one', 12.5, 'long text', hextoraw('0A0B0C'), "
        "hextoraw('007F'), timestamp '2024-01-02 03:04:05.123456', date '2024-05-06')"));
    F->Exec(QStringLiteral("insert into grid_kinds (id) values (2)"));
    F->Exec(QStringLiteral("commit"));
}

void tst_ResultGrid::cleanup()
{
    BrowserGridConfig()->ShowNullValues = true;
    F.reset();
}

void tst_ResultGrid::rows_come_in_batches_through_the_worker()
{
    F->Exec(QStringLiteral("create table many (n number(10), label varchar2(20))"));
    F->Exec(QStringLiteral("insert into many select level, 'row ' || level from dual connect by level <= 2500"));
    auto ds = F->Open(QStringLiteral("select n, label from many order by n"));
    TBrowserGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFetchRows(1000);
    // The tester asks for a batch as soon as the model is reset.
    model.SetDataset(ds.get());
    QTRY_VERIFY(!ds->FetchPending());
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("LABEL"));
    const int first = model.rowCount();
    QVERIFY(first >= 1);
    QSignalSpy finished(ds.get(), &TBrenvoDataset::FetchFinished);
    if (model.canFetchMore(QModelIndex())) {
        QCOMPARE(model.RowCountState(), rcsPartial);
        model.fetchMore(QModelIndex());
        // The call returns before the rows are there; they arrive from the worker.
        QVERIFY(ds->FetchPending());
        QCOMPARE(model.rowCount(), first);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QVERIFY(finished.wait(5000));
        QVERIFY(model.rowCount() > first);
        QVERIFY(model.rowCount() <= first + 1000);
    }
    int guard = 0;
    while (model.canFetchMore(QModelIndex()) && ++guard < 10) {
        model.fetchMore(QModelIndex());
        QTRY_VERIFY(!ds->FetchPending());
    }
    QCOMPARE(model.rowCount(), 2500);
    QCOMPARE(model.RowCountState(), rcsComplete);
    QVERIFY(!model.canFetchMore(QModelIndex()));
    QCOMPARE(model.data(model.index(2499, 1)).toString(), QStringLiteral("row 2500"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));

    // Stepping through the dataset also fetches on the worker, in order with the batches.
    auto again = F->Open(QStringLiteral("select n from many order by n"));
    qint64 sum = 0;
    while (!again->Eof()) {
        sum += again->Fields(0).AsLargeInt();
        again->Next();
    }
    QCOMPARE(sum, qint64(2500) * 2501 / 2);
}

void tst_ResultGrid::no_fetch_while_the_session_runs_something_else()
{
    F->Exec(QStringLiteral("create table many (n number(10))"));
    F->Exec(QStringLiteral("insert into many select level from dual connect by level <= 50"));
    F->Exec(QStringLiteral("commit"));
    auto ds = F->Open(QStringLiteral("select n from many"));
    TBrowserGridModel model;
    model.SetFetchRows(10);
    model.SetDataset(ds.get());
    QVERIFY(model.canFetchMore(QModelIndex()));

    // The session's worker runs another call until the gate opens.
    std::atomic<bool> gate{false};
    struct TGateOpen {
        std::atomic<bool> &Gate;
        ~TGateOpen() { Gate = true; }
    } gateOpen{gate};
    QObject receiver;
    auto other = ds->BrenvoSession()->Post(
        [&gate] {
            while (!gate.load()) {
                QThread::msleep(5);
            }
        },
        {}, &receiver);
    QVERIFY(ds->BrenvoSession()->PendingCalls() > 0);
    QSignalSpy possible(&model, &TBrowserGridModel::FetchPossible);
    QVERIFY(!model.canFetchMore(QModelIndex()));
    const int rows = model.rowCount();
    model.fetchMore(QModelIndex());
    QVERIFY(!ds->FetchPending());
    QCOMPARE(model.rowCount(), rows);
    gate = true;
    QTRY_VERIFY(other->Done.load());
    // Once the session is free the view is told it may ask again.
    QTRY_VERIFY(possible.count() > 0);
    QVERIFY(model.canFetchMore(QModelIndex()));

    // The running flag of a statement blocks fetching as well.
    ds->BrenvoSession()->StartQueryRunning();
    QVERIFY(!model.canFetchMore(QModelIndex()));
    ds->BrenvoSession()->EndQueryRunning();
    QVERIFY(model.canFetchMore(QModelIndex()));
}

void tst_ResultGrid::a_step_during_a_pending_batch_goes_on_with_its_rows_data()
{
    QTest::addColumn<int>("batch");
    QTest::newRow("the batch reaches the end") << 1000;
    QTest::newRow("the batch takes a part") << 20;
}

// Stepping through a dataset while a batch the grid asked for is still on the session's worker:
// the step goes on with the rows of that batch, in order, none lost or doubled, and the dataset
// ends after the last.
void tst_ResultGrid::a_step_during_a_pending_batch_goes_on_with_its_rows()
{
    QFETCH(int, batch);
    F->Exec(QStringLiteral("create table many (n number(10))"));
    F->Exec(QStringLiteral("insert into many select level from dual connect by level <= 50"));
    F->Exec(QStringLiteral("commit"));
    auto ds = F->Open(QStringLiteral("select n from many order by n"));
    QCOMPARE(ds->Rows().RowCount(), 1);
    QVERIFY(ds->FetchAsync(batch));
    QStringList seen;
    QStringList expected;
    for (; !ds->Eof(); ds->Next()) {
        seen.append(ds->Fields(0).AsString());
        expected.append(QString::number(expected.size() + 1));
    }
    QCOMPARE(seen, expected);
    QCOMPARE(seen.size(), 50);
    QVERIFY(!ds->FetchPending());
    QCOMPARE(ds->RecordCount(), 50);
}

// A grid frees its dataset while a batch is still on the session's worker, as it does when its
// window closes. The free waits for the worker's call without running the event loop: an event
// loop there would run deferred deletions and queued calls in the middle of a widget's
// destruction. The batch's rows are left unread and nothing reaches the freed dataset afterwards.
void tst_ResultGrid::freeing_a_dataset_during_a_batch_runs_no_event_loop()
{
    F->Exec(QStringLiteral("create table many (n number(10))"));
    F->Exec(QStringLiteral("insert into many select level from dual connect by level <= 50"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserGrid grid;
    grid.SetDataset(F->Open(QStringLiteral("select n from many order by n")).release());
    TBrenvoDataset *ds = grid.Dataset();
    QVERIFY(ds);
    QTRY_VERIFY(!ds->FetchPending());

    // The worker is held by another call, so the batch stays pending until the gate opens.
    std::atomic<bool> gate{false};
    QObject receiver;
    auto held = ds->BrenvoSession()->Post(
        [&gate] {
            while (!gate.load()) {
                QThread::msleep(5);
            }
        },
        {}, &receiver);
    QVERIFY(ds->FetchAsync(20));
    QVERIFY(ds->FetchPending());
    std::thread opener([&gate] {
        QThread::msleep(200);
        gate = true;
    });

    bool queuedRan = false;
    QObject probe;
    QMetaObject::invokeMethod(&probe, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    QSignalSpy finished(ds, &TBrenvoDataset::FetchFinished);

    grid.FreeDataset();
    opener.join();
    QVERIFY(!grid.Dataset());
    QVERIFY2(!queuedRan, "freeing the dataset ran a queued call");
    QVERIFY2(doomed, "freeing the dataset ran a deferred deletion");
    QVERIFY(held->Done.load());

    // Afterwards the event loop runs as usual, and the batch's delivery went with the dataset.
    QTRY_VERIFY(queuedRan);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!doomed);
    QCOMPARE(finished.count(), 0);
}

void tst_ResultGrid::cells_show_null_lob_raw_and_timestamp_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << 0 << 0 << QStringLiteral("1");
    QTest::newRow("string") << 0 << 1 << QStringLiteral("one");
    QTest::newRow("decimal") << 0 << 2 << QStringLiteral("12.5");
    QTest::newRow("filled clob") << 0 << 3 << QStringLiteral("(ORACLOB)");
    QTest::newRow("filled blob") << 0 << 4 << QStringLiteral("(ORABLOB)");
    QTest::newRow("raw") << 0 << 5 << QStringLiteral("00-7F");
    QTest::newRow("timestamp") << 0 << 6 << QStringLiteral("2024-01-02 03:04:05.123456");
    QTest::newRow("date") << 0 << 7 << QStringLiteral("2024-05-06 00:00:00");
    QTest::newRow("null string") << 1 << 1 << QStringLiteral("(null)");
    QTest::newRow("null clob") << 1 << 3 << QStringLiteral("(Oraclob)");
    QTest::newRow("null blob") << 1 << 4 << QStringLiteral("(Orablob)");
    QTest::newRow("null raw") << 1 << 5 << QStringLiteral("(null)");
    QTest::newRow("null timestamp") << 1 << 6 << QStringLiteral("(null)");
}

void tst_ResultGrid::cells_show_null_lob_raw_and_timestamp()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    auto ds = F->Open(QStringLiteral("select * from grid_kinds order by id"));
    TBrowserGridModel model;
    model.SetDataset(ds.get());
    FetchEverything(model);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.CellText(row, column), text);
    QCOMPARE(RawFieldText(QByteArray::fromHex("0AFF10")), QStringLiteral("0A-FF-10"));
    QCOMPARE(RawFieldText(QByteArray()), QString());
}

void tst_ResultGrid::null_text_follows_the_setting()
{
    auto ds = F->Open(QStringLiteral("select id, name, notes from grid_kinds where id = 2"));
    TBrowserGridModel model;
    model.SetDataset(ds.get());
    BrowserGridConfig()->ShowNullValues = false;
    QCOMPARE(model.CellText(0, 1), QString());
    // The LOB texts do not depend on it.
    QCOMPARE(model.CellText(0, 2), QStringLiteral("(Oraclob)"));
    BrowserGridConfig()->ShowNullValues = true;
    QCOMPARE(model.CellText(0, 1), QStringLiteral("(null)"));
}

void tst_ResultGrid::empty_result_shows_no_text()
{
    auto ds = F->Open(QStringLiteral("select id, name from grid_kinds where id < 0"));
    TBrowserGridModel model;
    model.SetDataset(ds.get());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.RowCountState(), rcsComplete);
    QCOMPARE(model.CellText(0, 1), QString());
}

void tst_ResultGrid::grid_paints_and_measures_columns()
{
    F->Exec(QStringLiteral("insert into grid_kinds (id, name) values (3, 'a rather long name, column')"));
    TfreBrowserGrid grid;
    grid.resize(800, 300);
    // Rows past the first batch: only painting measures them.
    grid.ColumnFitRows = 0;
    grid.show();
    auto ds = F->Open(QStringLiteral("select rowid, id, name from grid_kinds order by id"));
    grid.SetDataset(ds.get());
    auto *view = grid.findChild<TBrowserGridView *>(QStringLiteral("dgData"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(), 3);
    view->grab();
    // The widest value painted widens the column once painting is done, never beyond the
    // maximum.
    const int wanted = view->fontMetrics().horizontalAdvance(QStringLiteral("a rather long name, column"));
    QTRY_VERIFY(view->columnWidth(2) >= std::min(wanted, grid.ColumnMaxWidth));
    QVERIFY(view->columnWidth(2) <= grid.ColumnMaxWidth);
    // The ROWID column has its own colour and is a button column.
    QCOMPARE(grid.GetCellColor(0, false), ConfigColor(BrowserGridConfig()->ColorRowIdColumn));
    QVERIFY(view->HasButton(0));
    QVERIFY(!view->HasButton(2));
    grid.FreeDataset();
    (void)ds.release();
    QCOMPARE(grid.Dataset(), nullptr);
}

// A number wider than its column starts at the left edge and ends in an ellipsis (cut on the
// left it would read as another number); a line break in a text shows as a blank, not as
// nothing between the words.
void tst_ResultGrid::a_cut_number_shows_its_first_digits_and_a_line_break_a_blank()
{
    TfreBrowserGrid grid;
    grid.ColumnAutoSize = false;
    grid.resize(600, 200);
    grid.show();
    auto ds = F->Open(QStringLiteral(
        "select 1 n, 'CREATE INDEX ix' || chr(10) || 'ON t' s, 'CREATE INDEX ix ON t' b, 'CREATE INDEX ixON t' j "
        "from dual union all select 1234567890123, null, null, null from dual "
        "union all select 9994567890123, null, null, null from dual"));
    grid.SetDataset(ds.get());
    TBrowserGridView *view = grid.Grid();
    QTRY_COMPARE(view->model()->rowCount(), 3);
    for (int c = 1; c < 4; ++c) {
        view->setColumnWidth(c, 300);
    }
    const auto cell = [&](int Row, int Column) {
        return view->viewport()->grab(view->visualRect(view->model()->index(Row, Column))).toImage();
    };
    QCOMPARE(cell(0, 1), cell(0, 2));
    QVERIFY(cell(0, 1) != cell(0, 3));
    // Two numbers alike in their last digits, in a narrow column: what shows are their first
    // digits, which differ.
    view->setColumnWidth(0, view->fontMetrics().horizontalAdvance(QStringLiteral("1234567")));
    QVERIFY(cell(1, 0) != cell(2, 0));
    grid.SetDataset(nullptr);
}

void tst_ResultGrid::columns_take_the_width_of_their_first_batch()
{
    // Titles narrower than their values; the widest values lie far below the rows in sight, so
    // no painting measures them.
    F->Exec(QStringLiteral("create table jobs_t (job_id varchar2(10), job varchar2(100), "
                           "n number, note varchar2(400))"));
    F->Exec(QStringLiteral("insert into jobs_t select 'J' || level, 'Clerk', level, 'x' from dual "
                           "connect by level <= 60"));
    F->Exec(QStringLiteral("insert into jobs_t values ('J61', 'Administration Vice President', "
                           "1234567890123, rpad('y', 300, 'y'))"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserGrid grid;
    grid.resize(900, 200);
    grid.show();
    auto ds = F->Open(QStringLiteral("select job_id, job, n, note from jobs_t order by n"));
    grid.SetDataset(ds.get());
    auto *view = grid.Grid();
    QTRY_COMPARE(view->model()->rowCount(), 61);
    QVERIFY(view->rowViewportPosition(60) > view->viewport()->height());
    const QFontMetrics metrics(view->font());
    QVERIFY(view->columnWidth(1) >=
            metrics.horizontalAdvance(QStringLiteral("Administration Vice President")));
    QVERIFY(view->columnWidth(2) >= metrics.horizontalAdvance(QStringLiteral("1234567890123")));
    // Up to the limit, whatever the value.
    QCOMPARE(view->columnWidth(3), grid.ColumnMaxWidth);
    // A title wider than its values keeps its width.
    QVERIFY(view->columnWidth(0) >= QFontMetrics(view->horizontalHeader()->font())
                                        .horizontalAdvance(QStringLiteral("JOB_ID")));
    grid.SetDataset(nullptr);
}

void tst_ResultGrid::wheel_notch_moves_one_row()
{
    TfreBrowserGrid grid;
    grid.resize(600, 300);
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, name from grid_kinds order by id"));
    grid.SetDataset(ds.get());
    auto *view = grid.findChild<TBrowserGridView *>(QStringLiteral("dgData"));
    QTRY_COMPARE(view->model()->rowCount(), 2);
    view->setCurrentIndex(view->model()->index(0, 1));
    QWheelEvent down(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    QCOMPARE(view->currentIndex().row(), 1);
    // The dataset follows the grid's current row.
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->Fields(0).AsInteger(), 2);
}

void tst_ResultGrid::ellipsis_opens_the_dialog_of_the_field_kind()
{
    TfreBrowserGrid grid;
    grid.show();
    auto ds = F->Open(QStringLiteral("select rowid, t.* from grid_kinds t order by id"));
    grid.SetDataset(ds.get());
    auto *view = grid.findChild<TBrowserGridView *>(QStringLiteral("dgData"));
    QTRY_COMPARE(view->model()->rowCount(), 2);
    QString opened;
    TResultsFixture::OnModal([&](QDialog *d) { opened = d->objectName(); });
    // TIMESTAMP: shown without putting the dataset into edit.
    view->setCurrentIndex(view->model()->index(0, 7));
    grid.dgDataEditButtonClick();
    QCOMPARE(opened, QStringLiteral("frmEditTimeStampField"));
    QCOMPARE(ds->State(), dsBrowse);
    // CLOB: the dataset is put into edit first.
    view->setCurrentIndex(view->model()->index(0, 4));
    grid.dgDataEditButtonClick();
    QCOMPARE(opened, QStringLiteral("frmEditMemoField"));
    QCOMPARE(ds->State(), dsEdit);
    ds->Cancel();
    view->setCurrentIndex(view->model()->index(0, 0));
    grid.dgDataEditButtonClick();
    QCOMPARE(opened, QStringLiteral("frmEditRowIDField"));
    opened.clear();
    view->setCurrentIndex(view->model()->index(0, 2));
    grid.dgDataEditButtonClick();
    QCOMPARE(opened, QString());

    // A BLOB of an empty modifiable result appends a record first.
    auto empty = F->Open(QStringLiteral("select id, pic from grid_kinds where id < 0"));
    grid.SetDataset(empty.get());
    QCOMPARE(view->model()->rowCount(), 0);
    bool blob = false;
    TResultsFixture::OnModal([&](QDialog *d) { blob = qobject_cast<TfrmEditBlobField *>(d); });
    grid.SetSelectedColumn(1);
    grid.dgDataEditButtonClick();
    QCOMPARE(empty->State(), dsInsert);
    QVERIFY(blob);
    empty->Cancel();
}

BRENVO_TEST(tst_ResultGrid)
#include "tst_ResultGrid.moc"
