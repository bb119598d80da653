#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "results/RefCursorOutput.h"

#include <QTabWidget>
#include <QTableView>
#include <QTest>

class tst_RefCursorOutput : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cursors_open_in_their_own_window();
    void closing_the_window_forgets_it();
    void columns_take_the_width_of_their_first_rows();

private:
    // Runs a block that opens the cursor variables C1 and C2, as the SQL editor does.
    QList<TParameter *> RunCursors(int Limit);
    std::unique_ptr<TResultsFixture> F;
};

void tst_RefCursorOutput::init()
{
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table rc_t (id number(10), name varchar2(20), bits raw(4))"));
    F->Exec(QStringLiteral("insert into rc_t select level, 'n' || level, hextoraw('00FF') from dual connect by level <= 5"));
    F->Registry.Add(QStringLiteral("C1"), ptRefCursor);
    F->Registry.Add(QStringLiteral("C2"), ptRefCursor);
}

void tst_RefCursorOutput::cleanup()
{
    delete RefCursorOutputWindow();
    F.reset();
}

QList<TParameter *> tst_RefCursorOutput::RunCursors(int Limit)
{
    F->Manager->ExecQuery(F->ConnID, nullptr,
                          QStringLiteral("begin open :c1 for select id, name, bits from rc_t where id <= %1 order by id; "
                                         "open :c2 for select count(*) total from rc_t; end;")
                              .arg(Limit),
                          true);
    return {F->Registry.FindParameter(QStringLiteral("C1")), F->Registry.FindParameter(QStringLiteral("C2"))};
}

void tst_RefCursorOutput::cursors_open_in_their_own_window()
{
    QWidget owner;
    TfrmRefCursorOutput *window = ShowRefCursorOutput(&owner, RunCursors(3));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Ref cursor output"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("pclGrids"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->tabText(0), QStringLiteral("C1"));
    QCOMPARE(pages->tabText(1), QStringLiteral("C2"));
    auto *rows = qobject_cast<QTableView *>(pages->widget(0));
    QVERIFY(rows);
    QCOMPARE(rows->model()->rowCount(), 3);
    QCOMPARE(rows->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    QCOMPARE(rows->model()->index(2, 1).data().toString(), QStringLiteral("n3"));
    QCOMPARE(rows->model()->index(0, 2).data().toString(), QStringLiteral("00-FF"));
    QVERIFY(!(rows->model()->flags(rows->model()->index(0, 1)) & Qt::ItemIsEditable));
    auto *total = qobject_cast<QTableView *>(pages->widget(1));
    QCOMPARE(total->model()->index(0, 0).data().toString(), QStringLiteral("5"));

    // A second run adds its tabs after the old ones, in the same window.
    TfrmRefCursorOutput *again = ShowRefCursorOutput(&owner, RunCursors(1));
    QCOMPARE(again, window);
    QCOMPARE(pages->count(), 4);
    QCOMPARE(qobject_cast<QTableView *>(pages->widget(2))->model()->rowCount(), 1);
    QCOMPARE(rows->model()->rowCount(), 3);
}

void tst_RefCursorOutput::closing_the_window_forgets_it()
{
    TfrmRefCursorOutput *window = ShowRefCursorOutput(nullptr, RunCursors(2));
    QCOMPARE(RefCursorOutputWindow(), window);
    QPointer<TfrmRefCursorOutput> guard(window);
    window->close();
    QTRY_VERIFY(!guard);
    QCOMPARE(RefCursorOutputWindow(), nullptr);
    TfrmRefCursorOutput *next = ShowRefCursorOutput(nullptr, RunCursors(2));
    QVERIFY(next);
    QCOMPARE(next->findChild<QTabWidget *>(QStringLiteral("pclGrids"))->count(), 2);
}

void tst_RefCursorOutput::columns_take_the_width_of_their_first_rows()
{
    // A value below the first row, wider than its title.
    F->Exec(QStringLiteral("update rc_t set name = 'Administration Dept' where id = 4"));
    TfrmRefCursorOutput *window = ShowRefCursorOutput(nullptr, RunCursors(5));
    auto *rows = qobject_cast<QTableView *>(
        window->findChild<QTabWidget *>(QStringLiteral("pclGrids"))->widget(0));
    QVERIFY(rows);
    QVERIFY(rows->columnWidth(1) >= QFontMetrics(rows->font()).horizontalAdvance(
                                        QStringLiteral("Administration Dept")));
}

BRENVO_TEST(tst_RefCursorOutput)
#include "tst_RefCursorOutput.moc"
