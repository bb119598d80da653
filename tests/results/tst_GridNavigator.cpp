#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "dac/OraField.h"
#include "results/GridNavigator.h"

#include <QAction>
#include <QHeaderView>
#include <QMessageBox>
#include <QTest>

class tst_GridNavigator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commit_posts_the_edit_and_commits();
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
