#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "dac/OraField.h"
#include "results/GridNavigator.h"

#include <QAction>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

class tst_GridNavigator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commit_posts_the_edit_and_commits();
    void typed_value_is_written_without_enter_data();
    void typed_value_is_written_without_enter();
    void refused_typed_value_keeps_the_editor_open();
    void last_record_fetches_on_the_worker_and_cancel_keeps_the_rows();
    void last_record_of_a_million_rows_shows_the_last_number_whole();
    void rollback_drops_the_edit_and_shows_the_database_rows();
    void record_count_data();
    void record_count();
    void actions_follow_the_dataset_state();
    void refresh_keeps_the_column_layout();
    void nested_table_window_shows_rows_read_only();

private:
    void EditName(TfreBrowserGridNavigator &Grid, int Row, const QString &Value);
    std::unique_ptr<TResultsFixture> F;
};

void tst_GridNavigator::init()
{
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table nav_t (id number(10) primary key, name varchar2(30))"));
    F->Exec(QStringLiteral("insert into nav_t select level, 'name ' || level from dual connect by level <= 3"));
    F->Exec(QStringLiteral("commit"));
}

void tst_GridNavigator::cleanup()
{
    F.reset();
}

void tst_GridNavigator::EditName(TfreBrowserGridNavigator &Grid, int Row, const QString &Value)
{
    QAbstractItemModel *model = Grid.Grid()->model();
    QVERIFY(model->flags(model->index(Row, 1)) & Qt::ItemIsEditable);
    QVERIFY(model->setData(model->index(Row, 1), Value));
}

void tst_GridNavigator::commit_posts_the_edit_and_commits()
{
    TfreBrowserGridNavigator grid;
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, name from nav_t order by id"));
    grid.SetDataset(ds.get());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    EditName(grid, 1, QStringLiteral("changed"));
    QCOMPARE(ds->State(), dsEdit);
    QCOMPARE(grid.Model()->CellText(1, 1), QStringLiteral("changed"));
    auto *commit = grid.findChild<QAction *>(QStringLiteral("acCommit"));
    QVERIFY(commit && commit->isEnabled());
    commit->trigger();
    QCOMPARE(ds->State(), dsBrowse);
    // Another session sees it: it was committed.
    const TConnID other = F->Login();
    QCOMPARE(F->Value(QStringLiteral("select name from nav_t where id = 2"), other),
             QStringLiteral("changed"));
}

void tst_GridNavigator::typed_value_is_written_without_enter_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<bool>("committed");
    QTest::newRow("Edit record, Post edit") << "nbPost" << true << false;
    QTest::newRow("Post edit") << "nbPost" << false << false;
    QTest::newRow("Edit record, Commit") << "acCommit" << true << true;
    QTest::newRow("Next record") << "nbNext" << false << false;
    QTest::newRow("click on another row") << "" << true << false;
}

void tst_GridNavigator::typed_value_is_written_without_enter()
{
    QFETCH(QString, step);
    QFETCH(bool, editFirst);
    QFETCH(bool, committed);
    F->Exec(QStringLiteral("create table pay_t (id number(10) primary key, salary number(8,2))"));
    F->Exec(QStringLiteral("insert into pay_t select level, 24000 from dual connect by level <= 3"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserGridNavigator grid;
    grid.resize(600, 300);
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, salary from pay_t order by id"));
    grid.SetDataset(ds.get());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    if (editFirst) {
        QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("nbEdit"))));
    }
    QVERIFY(TypeIntoCell(grid.Grid(), grid.Model()->index(0, 1), QStringLiteral("24500")));
    if (step.isEmpty()) {
        const QRect other = grid.Grid()->visualRect(grid.Model()->index(2, 1));
        QTest::mouseClick(grid.Grid()->viewport(), Qt::LeftButton, {}, other.center());
        QCOMPARE(grid.Grid()->currentIndex().row(), 2);
    } else {
        QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(step)));
    }
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(grid.Model()->CellText(0, 1), QStringLiteral("24500"));
    QCOMPARE(F->Value(QStringLiteral("select salary from pay_t where id = 1")),
             QStringLiteral("24500"));
    const TConnID other = F->Login();
    QCOMPARE(F->Value(QStringLiteral("select salary from pay_t where id = 1"), other),
             committed ? QStringLiteral("24500") : QStringLiteral("24000"));
}

void tst_GridNavigator::refused_typed_value_keeps_the_editor_open()
{
    TfreBrowserGridNavigator grid;
    grid.resize(600, 300);
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, name from nav_t order by id"));
    grid.SetDataset(ds.get());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    QString error;
    TResultsFixture::OnModal([&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            error = box->text();
        }
    });
    // Not a number: the field refuses it, nothing is posted and the text stays to be mended.
    QLineEdit *editor = TypeIntoCell(grid.Grid(), grid.Model()->index(1, 0), QStringLiteral("abc"));
    QVERIFY(editor);
    QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("nbPost"))));
    QVERIFY(!error.isEmpty());
    QCOMPARE(grid.Grid()->indexWidget(grid.Model()->index(1, 0)), editor);
    QCOMPARE(editor->text(), QStringLiteral("abc"));
    QCOMPARE(F->Value(QStringLiteral("select count(*) from nav_t where id = 2")), QStringLiteral("1"));
    // Cancel edit drops what the editor holds.
    QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("nbCancel"))));
    QTRY_VERIFY(!grid.Grid()->indexWidget(grid.Model()->index(1, 0)));
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(grid.Model()->CellText(1, 0), QStringLiteral("2"));
}

void tst_GridNavigator::last_record_fetches_on_the_worker_and_cancel_keeps_the_rows()
{
    TfreBrowserGridNavigator grid;
    QAction cancel;
    cancel.setEnabled(false);
    grid.SetCancelAction(&cancel);
    grid.resize(600, 300);
    grid.show();
    QAction *last = grid.findChild<QAction *>(QStringLiteral("nbLast"));
    QSignalSpy finished(&grid, &TfreBrowserGridNavigator::FetchToEndFinished);

    // To the end: the last row becomes the current one.
    auto some = F->Open(QStringLiteral("select level n from dual connect by level <= 3000"));
    grid.SetDataset(some.get());
    QTRY_VERIFY(grid.Model()->rowCount() > 0);
    QVERIFY(ClickToolButton(&grid, last));
    QTRY_VERIFY(!grid.FetchingToEnd());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(grid.Model()->rowCount(), 3000);
    QCOMPARE(grid.Grid()->currentIndex().row(), 2999);
    QCOMPARE(some->Fields(0).AsInteger(), 3000);
    QVERIFY(!cancel.isEnabled());

    // Far more rows than are fetched before Cancel: the click returns at once and the rows come
    // while the window takes clicks.
    auto many = F->Open(QStringLiteral("select level n from dual connect by level <= 1000000"));
    grid.SetDataset(many.get());
    QTRY_VERIFY(grid.Model()->rowCount() > 0);
    QVERIFY(ClickToolButton(&grid, last));
    QVERIFY(grid.FetchingToEnd());
    QVERIFY(cancel.isEnabled());
    QVERIFY(!last->isEnabled());
    QTRY_VERIFY(grid.Model()->rowCount() > 2000);
    const QRect third = grid.Grid()->visualRect(grid.Model()->index(2, 0));
    QTest::mouseClick(grid.Grid()->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(grid.Grid()->currentIndex().row(), 2);
    QVERIFY(grid.FetchingToEnd());
    cancel.trigger();
    QTRY_VERIFY(!grid.FetchingToEnd());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    const int kept = grid.Model()->rowCount();
    QVERIFY(kept > 2000);
    QVERIFY(kept < 1000000);
    QVERIFY(!many->FetchedAll());
    // The row clicked stays the current one.
    QCOMPARE(grid.Grid()->currentIndex().row(), 2);
    QCOMPARE(grid.Model()->CellText(kept - 1, 0), QString::number(kept));
    QVERIFY(!cancel.isEnabled());
    // Nothing more comes, and the grid and its session serve the next step.
    QTest::qWait(200);
    QCOMPARE(grid.Model()->rowCount(), kept);
    QVERIFY(last->isEnabled());
    QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("nbFirst"))));
    QCOMPARE(grid.Grid()->currentIndex().row(), 0);
    QCOMPARE(F->Value(QStringLiteral("select 7 from dual")), QStringLiteral("7"));

    // Refresh during such a fetch ends it at once and opens the query again.
    QVERIFY(ClickToolButton(&grid, last));
    QTRY_VERIFY(grid.Model()->rowCount() > kept + 1000);
    QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("acRefresh"))));
    QVERIFY(!grid.FetchingToEnd());
    QCOMPARE(finished.count(), 3);
    QVERIFY(many->Active());
    QVERIFY(grid.Model()->rowCount() < kept);
    QVERIFY(!cancel.isEnabled());
}

// After Last record the last row is the current one and in sight, and the number column is as
// wide as the numbers painted there: 1000000 is not shown as 000000.
void tst_GridNavigator::last_record_of_a_million_rows_shows_the_last_number_whole()
{
    TfreBrowserGridNavigator grid;
    grid.resize(600, 300);
    grid.show();
    auto ds = F->Open(QStringLiteral("select level n, rpad('x', 50, 'x') s from dual connect by level <= 1000000"));
    grid.SetDataset(ds.get());
    QTRY_VERIFY(grid.Model()->rowCount() > 0);
    const int firstWidth = grid.Grid()->columnWidth(0);
    QVERIFY(ClickToolButton(&grid, grid.findChild<QAction *>(QStringLiteral("nbLast"))));
    QTRY_VERIFY_WITH_TIMEOUT(!grid.FetchingToEnd(), 120000);
    QCOMPARE(grid.Model()->rowCount(), 1000000);
    QCOMPARE(grid.Grid()->currentIndex().row(), 999999);
    QCoreApplication::processEvents();
    const QRect lastRect = grid.Grid()->visualRect(grid.Model()->index(999999, 0));
    QVERIFY(grid.Grid()->viewport()->rect().intersects(lastRect));
    // painted, then fitted
    grid.Grid()->grab();
    QCoreApplication::processEvents();
    const QFontMetrics metrics(grid.Grid()->font());
    QVERIFY2(grid.Grid()->columnWidth(0) >= metrics.horizontalAdvance(QStringLiteral("1000000")) + 5,
             qPrintable(QStringLiteral("%1 -> %2").arg(firstWidth).arg(grid.Grid()->columnWidth(0))));
    grid.SetDataset(nullptr);
}

void tst_GridNavigator::rollback_drops_the_edit_and_shows_the_database_rows()
{
    TfreBrowserGridNavigator grid;
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, name from nav_t order by id"));
    grid.SetDataset(ds.get());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    // A posted change and an unposted one: both go.
    EditName(grid, 0, QStringLiteral("posted"));
    grid.Grid()->setCurrentIndex(grid.Model()->index(2, 1));
    QCOMPARE(F->Value(QStringLiteral("select name from nav_t where id = 1")), QStringLiteral("posted"));
    EditName(grid, 2, QStringLiteral("unposted"));
    grid.findChild<QAction *>(QStringLiteral("acRollback"))->trigger();
    QCOMPARE(ds->State(), dsBrowse);
    QVERIFY(ds->Active());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    QCOMPARE(grid.Model()->CellText(0, 1), QStringLiteral("name 1"));
    QCOMPARE(grid.Model()->CellText(2, 1), QStringLiteral("name 3"));
    QCOMPARE(F->Value(QStringLiteral("select name from nav_t where id = 1")), QStringLiteral("name 1"));
}

void tst_GridNavigator::record_count_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("text");
    QTest::newRow("rows") << QStringLiteral("1 = 1") << QStringLiteral("Total record count: 1,200");
    QTest::newRow("none") << QStringLiteral("1 = 0") << QStringLiteral("Total record count: 0");
}

void tst_GridNavigator::record_count()
{
    QFETCH(QString, condition);
    QFETCH(QString, text);
    F->Exec(QStringLiteral("insert into nav_t select level + 3, 'more' from dual connect by level <= 1197"));
    TfreBrowserGridNavigator grid;
    auto ds = F->Open(QStringLiteral("select * from nav_t where ") + condition + QStringLiteral(" -- a comment"));
    grid.SetDataset(ds.get());
    QString shown;
    TResultsFixture::OnModal([&](QDialog *d) {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            shown = box->text();
        }
    });
    grid.findChild<QAction *>(QStringLiteral("acShowRecordCount"))->trigger();
    QCOMPARE(shown, text);
    // Counting does not fetch the grid's rows.
    QVERIFY(grid.Model()->rowCount() < 1200);
}

void tst_GridNavigator::actions_follow_the_dataset_state()
{
    TfreBrowserGridNavigator grid;
    grid.show();
    auto action = [&grid](const char *name) {
        return grid.findChild<QAction *>(QLatin1String(name));
    };
    QVERIFY(!action("acRefresh")->isEnabled());
    QVERIFY(!action("acCommit")->isEnabled());
    auto ds = F->Open(QStringLiteral("select id, name from nav_t"));
    grid.SetDataset(ds.get());
    // View record needs an open dataset with a row.
    QVERIFY(action("acViewRecord")->isEnabled());
    QVERIFY(action("acShowRecordCount")->isEnabled());
    action("acCloseDataset")->trigger();
    QVERIFY(!ds->Active());
    QVERIFY(!action("acShowRecordCount")->isEnabled());
    QVERIFY(!action("acViewRecord")->isEnabled());
    QVERIFY(action("acRefresh")->isEnabled());
    QVERIFY(action("acCloseDataset")->isEnabled());
    QCOMPARE(grid.Model()->rowCount(), 0);
    action("acRefresh")->trigger();
    QVERIFY(ds->Active());
    QTRY_COMPARE(grid.Model()->rowCount(), 3);
    QVERIFY(action("acShowRecordCount")->isEnabled());
    QVERIFY(action("acViewRecord")->isEnabled());
}

void tst_GridNavigator::refresh_keeps_the_column_layout()
{
    TfreBrowserGridNavigator grid;
    grid.resize(600, 300);
    grid.show();
    auto ds = F->Open(QStringLiteral("select id, name from nav_t"));
    grid.SetDataset(ds.get());
    QHeaderView *header = grid.Grid()->horizontalHeader();
    header->moveSection(1, 0);
    grid.Grid()->setColumnWidth(0, 123);
    grid.findChild<QAction *>(QStringLiteral("acRefresh"))->trigger();
    QCOMPARE(header->visualIndex(1), 0);
    QCOMPARE(grid.Grid()->columnWidth(0), 123);
}

void tst_GridNavigator::nested_table_window_shows_rows_read_only()
{
    auto ds = F->Open(QStringLiteral("select id, name from nav_t order by id"));
    TfrmBrowserGrid window;
    window.SetData(QStringLiteral("ITEMS"), ds.get());
    QCOMPARE(window.windowTitle(), QStringLiteral("Nested table browser: ITEMS"));
    auto *view = window.findChild<TBrowserGridView *>(QStringLiteral("dgdData"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount() >= 1, true);
    QVERIFY(!(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable));
}

BRENVO_TEST(tst_GridNavigator)
#include "tst_GridNavigator.moc"
