/*
 * Drives the filter, sort order and sequence dialogs through their widgets and checks what the
 * browser settings then hold for table EMP_F. A dialog is used in a fixed order: construct it,
 * call SetDataSource(), fill the widgets, click a button. The outcome is read back through
 * F->Browser or through a new dialog on the same table, which shows that storing and loading
 * agree. The sort test with the navigator also goes the other way, from a click on a grid title
 * into the dialog and back to the reloaded query.
 */
#include "TestRegistry.h"

#include "DataNavigatorTestUtil.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/SetDataDialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

class tst_SetDataDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each data row as well, so a filter stored by one
    // row is not there for the next.
    void init();
    void cleanup();

    // A slot ending in _data only supplies the rows for the slot of the same name without the
    // suffix; Qt Test does not run it as a test of its own.
    void filter_simple_lines_store_with_their_logic_data();
    void filter_simple_lines_store_with_their_logic();
    void filter_advanced_sql_and_back_to_simple();
    void filter_clear_and_distinct_preview();
    void filter_loads_the_stored_lines_back();
    void sort_double_click_builds_the_order();
    void sort_do_not_sort_removes_and_title_click_keeps_the_stored_order();
    void sequence_lists_and_stores();

private:
    // Dialogs and navigators are locals of the test bodies, so they are destroyed before cleanup()
    // releases the fixture they work on.
    std::unique_ptr<TDataFixture> F;
};

void tst_SetDataDialogs::init()
{
    F = std::make_unique<TDataFixture>();
    // Unquoted names are stored in upper case, while the quoted MyCol keeps its mixed case. The
    // tests need both kinds: the dialogs list EMPNO and MyCol, but only the latter must be quoted
    // in the generated SQL.
    F->Exec(QStringLiteral("create table emp_f (empno number(4) primary key, ename varchar2(10), "
                           "\"MyCol\" varchar2(10), sal number)"));
}

void tst_SetDataDialogs::cleanup()
{
    F.reset();
}

void tst_SetDataDialogs::filter_simple_lines_store_with_their_logic_data()
{
    QTest::addColumn<QString>("logic");
    QTest::addColumn<bool>("third");
    QTest::addColumn<QString>("sql");
    // Each line gets its own parentheses, with plain column names and operators in lower case. In
    // the second row IS NULL has no value, which leaves the blank before the closing parenthesis.
    QTest::newRow("or, third blank") << "or" << false << "(empno > 10) or (ename like 'K%')";
    QTest::newRow("and, and") << "and" << true
                              << "(empno > 10) and (ename like 'K%') and (\"MyCol\" is null )";
}

void tst_SetDataDialogs::filter_simple_lines_store_with_their_logic()
{
    QFETCH(QString, logic);
    QFETCH(bool, third);
    QFETCH(QString, sql);
    TfrmSetDataFilter dialog;
    dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
    auto *field = dialog.findChild<QComboBox *>("cbbFieldName");
    // Four columns plus the blank entry at index 0, which lets a line stay unused. The operator
    // box has no such entry selected and starts at -1.
    QCOMPARE(field->count(), 5);
    QCOMPARE(field->itemText(0), QString());
    QCOMPARE(field->currentIndex(), 0);
    QCOMPARE(dialog.findChild<QComboBox *>("cbbOperator")->currentIndex(), -1);
    QCOMPARE(dialog.aplMain->currentWidget(), dialog.attSimple);
    field->setCurrentText("EMPNO");
    dialog.findChild<QComboBox *>("cbbOperator")->setCurrentText(">");
    dialog.findChild<QLineEdit *>("edtValue")->setText("10");
    dialog.findChild<QComboBox *>("cbbFieldName2")->setCurrentText("ENAME");
    dialog.findChild<QComboBox *>("cbbOperator2")->setCurrentText("LIKE");
    dialog.findChild<QLineEdit *>("edtValue2")->setText("'K%'");
    // These buttons link lines one and two only. The link to line three is left alone, so the
    // second row also relies on "and" being its initial state.
    dialog.findChild<QRadioButton *>(logic == "or" ? "btnOr" : "btnAnd")->setChecked(true);
    if (third) {
        dialog.findChild<QComboBox *>("cbbFieldName3")->setCurrentText("MyCol");
        dialog.findChild<QComboBox *>("cbbOperator3")->setCurrentText("IS NULL");
    } else {
        // A field without an operator is dropped.
        dialog.findChild<QComboBox *>("cbbFieldName3")->setCurrentText("SAL");
    }
    dialog.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F"), sql);
    const TObjectName *object = F->Browser->FindObject(F->ConnID, "DEMO", "EMP_F");
    QVERIFY(object);
    QCOMPARE(int(object->Filter().size()), third ? 3 : 2);
    // A link is stored with the later of the two lines it joins, so entry 1 holds the operator
    // between lines one and two.
    QCOMPARE(object->Filter()[1].LogicOperator(), logic == "or" ? foOr : foAnd);
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F"), sql);
    // The stored filter runs.
    try {
        // Catching the exception turns an error from the database into a test failure that carries
        // its message.
        F->Value("select count(*) from emp_f where " + sql);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void tst_SetDataDialogs::filter_advanced_sql_and_back_to_simple()
{
    {
        TfrmSetDataFilter dialog;
        dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
        // The page that is current when OK is clicked decides what is stored: the memo text here,
        // the simple lines in the second dialog below.
        dialog.aplMain->setCurrentWidget(dialog.attAdvanced);
        dialog.findChild<QsciScintilla *>("mmoFilter")->setText("sal > 100\nand empno < 50");
        dialog.findChild<QPushButton *>("btnOk")->click();
    }
    QVERIFY(F->Browser->FindObject(F->ConnID, "DEMO", "EMP_F")->AdvancedFilter());
    // simplified() folds the line break into a blank, so this compares the words only; the exact
    // text is compared when the next dialog loads it.
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F").simplified(),
             QStringLiteral("sal > 100 and empno < 50"));
    {
        TfrmSetDataFilter dialog;
        dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
        QCOMPARE(dialog.aplMain->currentWidget(), dialog.attAdvanced);
        QCOMPARE(dialog.mmoFilter->text(), QStringLiteral("sal > 100\nand empno < 50"));
        // OK on the simple page replaces the advanced filter.
        dialog.aplMain->setCurrentWidget(dialog.attSimple);
        dialog.cbbFieldName->setCurrentText("SAL");
        dialog.cbbOperator->setCurrentText("=");
        dialog.edtValue->setText("5");
        dialog.findChild<QPushButton *>("btnOk")->click();
    }
    QVERIFY(!F->Browser->FindObject(F->ConnID, "DEMO", "EMP_F")->AdvancedFilter());
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F"), QStringLiteral("(sal = 5)"));
    // Cancel stores nothing.
    {
        TfrmSetDataFilter dialog;
        dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
        // The dialog has loaded SAL = 5, so storing this edit would change the filter to (sal =
        // 6).
        dialog.edtValue->setText("6");
        dialog.findChild<QPushButton *>("btnCancel")->click();
    }
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F"), QStringLiteral("(sal = 5)"));
}

void tst_SetDataDialogs::filter_clear_and_distinct_preview()
{
    TfrmSetDataFilter dialog;
    dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
    auto *preview = dialog.findChild<QLabel *>("pnlTop");
    QCOMPARE(preview->text(), QStringLiteral("select o.rowid, o.* from DEMO.EMP_F o"));
    // click() emits clicked() as a user's click does, which setChecked() would not, so a preview
    // update bound to either signal is triggered.
    dialog.findChild<QCheckBox *>("chkSelectDistinct")->click();
    QCOMPARE(preview->text(), QStringLiteral("select distinct o.rowid, o.* from DEMO.EMP_F o"));

    dialog.cbbFieldName->setCurrentText("SAL");
    dialog.cbbOperator->setCurrentText("=");
    dialog.edtValue->setText("5");
    dialog.btnOr->setChecked(true);
    dialog.mmoFilter->setText("x = 1");
    // Both pages are filled and the advanced one is in front, so that Clear has something to reset
    // on each page and has to switch back as well.
    dialog.aplMain->setCurrentWidget(dialog.attAdvanced);
    dialog.findChild<QPushButton *>("btnClear")->click();
    QCOMPARE(dialog.aplMain->currentWidget(), dialog.attSimple);
    // Clear leaves no entry selected, unlike a newly loaded dialog, whose field box stands on the
    // blank entry at index 0.
    QCOMPARE(dialog.cbbFieldName->currentIndex(), -1);
    QCOMPARE(dialog.cbbOperator->currentIndex(), -1);
    QCOMPARE(dialog.edtValue->text(), QString());
    QCOMPARE(dialog.mmoFilter->text(), QString());
    // The and/or choice and the distinct box survive Clear; the distinct flag is then stored even
    // though the filter itself is empty.
    QVERIFY(dialog.btnOr->isChecked());
    QVERIFY(dialog.chkSelectDistinct->isChecked());
    dialog.findChild<QPushButton *>("btnOk")->click();
    QVERIFY(F->Browser->GetSelectDistinct(F->ConnID, "DEMO", "EMP_F"));
    QCOMPARE(F->Browser->GetFilterSQL(F->ConnID, "DEMO", "EMP_F"), QString());
}

void tst_SetDataDialogs::filter_loads_the_stored_lines_back()
{
    // Names and operators are stored here in lower case or quoted, yet the dialog has to find the
    // matching entries ENAME, LIKE and MyCol. The fourth setting must not disturb the three lines
    // checked below.
    F->Browser->AddFilterSetting(F->ConnID, "DEMO", "EMP_F", foAnd, "ename", "like", "'A%'");
    F->Browser->AddFilterSetting(F->ConnID, "DEMO", "EMP_F", foOr, "\"MyCol\"", "=", "'x'");
    F->Browser->AddFilterSetting(F->ConnID, "DEMO", "EMP_F", foAnd, "sal", ">", "1");
    F->Browser->AddFilterSetting(F->ConnID, "DEMO", "EMP_F", foAnd, "empno", ">", "2");
    TfrmSetDataFilter dialog;
    dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
    QCOMPARE(dialog.aplMain->currentWidget(), dialog.attSimple);
    QCOMPARE(dialog.cbbFieldName->currentText(), QStringLiteral("ENAME"));
    QCOMPARE(dialog.cbbOperator->currentText(), QStringLiteral("LIKE"));
    QCOMPARE(dialog.edtValue->text(), QStringLiteral("'A%'"));
    QCOMPARE(dialog.cbbFieldName2->currentText(), QStringLiteral("MyCol"));
    // The link of the second setting, foOr, selects the button between lines one and two; the
    // foAnd of the third selects btnAnd2.
    QVERIFY(dialog.btnOr->isChecked());
    QCOMPARE(dialog.cbbFieldName3->currentText(), QStringLiteral("SAL"));
    QVERIFY(dialog.btnAnd2->isChecked());
    QCOMPARE(dialog.edtValue3->text(), QStringLiteral("1"));
}

void tst_SetDataDialogs::sort_double_click_builds_the_order()
{
    TfrmSetDataSortOrder dialog;
    dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F");
    QCOMPARE(dialog.rbnSort->text(), QStringLiteral("Sort the data of DEMO.EMP_F"));
    QVERIFY(dialog.rbnNoSort->isChecked());
    auto *list = dialog.findChild<QListWidget *>("lbxColumns");
    QCOMPARE(list->count(), 4);
    // Mouse events of an item view go to its viewport, and visualItemRect() uses the viewport's
    // coordinates, so the centre of that rectangle hits the item.
    auto doubleClick = [list](const QString &name) {
        QListWidgetItem *item = list->findItems(name, Qt::MatchExactly).value(0);
        const QRect r = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    };
    dialog.show();
    // The item rectangles are only dependable once the dialog is on screen and laid out, so the
    // clicks have to wait for this.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    doubleClick("ENAME");
    doubleClick("EMPNO");
    // The first column is added bare and the next one with a line break and a comma before it, so
    // the memo can be used as an order list as it stands.
    QCOMPARE(dialog.mmoSortOrder->toPlainText(), QStringLiteral("ENAME\n,EMPNO"));
    dialog.rbnSort->setChecked(true);
    dialog.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(F->Browser->GetSortOrder(F->ConnID, "DEMO", "EMP_F"), QStringLiteral("ENAME\n,EMPNO"));
}

void tst_SetDataDialogs::sort_do_not_sort_removes_and_title_click_keeps_the_stored_order()
{
    F->Browser->SetSortOrder(F->ConnID, "DEMO", "EMP_F", QStringLiteral("sal desc"));
    F->Exec(QStringLiteral("insert into emp_f values (1, 'A', 'x', 5)"));
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "EMP_F", true);
    // Polls while the event loop runs, so the row may also arrive after SetDataSource() has
    // returned.
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    // A title click proposes its column, but the stored order stays in the memo.
    QString memo;
    bool sortChosen = false;
    // Has to be set up before the title click, which opens the modal dialog. Values are copied out
    // and compared later, because a failing QCOMPARE in the lambda would only leave the lambda,
    // not the test.
    TResultsFixture::OnModal([&](QDialog *d) {
        memo = d->findChild<QPlainTextEdit *>("mmoSortOrder")->toPlainText();
        sortChosen = d->findChild<QRadioButton *>("rbnSort")->isChecked();
        d->findChild<QRadioButton *>("rbnNoSort")->setChecked(true);
        d->findChild<QPushButton *>("btnOk")->click();
    });
    const int ename = nav.Dataset()->FieldByName("ENAME").Index();
    // Uses the field index as header section and aims 5 pixels right of the section's left edge,
    // so the click lands on the ENAME title.
    QTest::mouseClick(
        nav.Grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(nav.Grid()->horizontalHeader()->sectionViewportPosition(ename) + 5, 5));
    QCOMPARE(memo, QStringLiteral("sal desc"));
    QVERIFY(sortChosen);
    // "Do not sort" removed it although the memo held text; the reload has no order.
    QCOMPARE(F->Browser->GetSortOrder(F->ConnID, "DEMO", "EMP_F"), QString());
    QVERIFY(!nav.SQL().contains("order by"));
}

void tst_SetDataDialogs::sequence_lists_and_stores()
{
    F->Exec(QStringLiteral("create sequence filt_seq"));
    F->Exec(QStringLiteral("create sequence other_filt_seq"));
    // No sequence of this name exists, so the dialog meets a stored value it cannot offer.
    F->Browser->SetSequence(F->ConnID, "DEMO", "EMP_F", "EMPNO", "DROPPED_SEQ");
    {
        TfrmSetDataSequence dialog;
        dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F", "EMPNO");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sequence on EMP_F.EMPNO"));
        auto *box = dialog.findChild<QComboBox *>("cbbSequence");
        QCOMPARE(box->itemText(0), QStringLiteral(" - none - "));
        // findText() gives -1 for a missing text and 0 would be the " - none - " entry, so a
        // result above 0 means a real sequence was listed.
        QVERIFY(box->findText("FILT_SEQ") > 0);
        QVERIFY(box->findText("OTHER_FILT_SEQ") > 0);
        QCOMPARE(box->findText("DROPPED_SEQ"), -1);
        QCOMPARE(box->currentText(), QStringLiteral(" - none - "));
        // With " - none - " selected, OK clears the stored name, so the stale DROPPED_SEQ is gone
        // afterwards.
        dialog.findChild<QPushButton *>("btnOk")->click();
    }
    QCOMPARE(F->Browser->GetSequence(F->ConnID, "DEMO", "EMP_F", "EMPNO"), QString());
    {
        TfrmSetDataSequence dialog;
        dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F", "EMPNO");
        dialog.cbbSequence->setCurrentText("FILT_SEQ");
        dialog.findChild<QPushButton *>("btnOk")->click();
    }
    QCOMPARE(F->Browser->GetSequence(F->ConnID, "DEMO", "EMP_F", "EMPNO"),
             QStringLiteral("FILT_SEQ"));
    TfrmSetDataSequence dialog;
    dialog.SetDataSource(F->ConnID, "DEMO", "EMP_F", "EMPNO");
    QCOMPARE(dialog.cbbSequence->currentText(), QStringLiteral("FILT_SEQ"));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing when linking.
BRENVO_TEST(tst_SetDataDialogs)
#include "tst_SetDataDialogs.moc"
