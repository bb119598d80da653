#include "TestRegistry.h"

#include "DataNavigatorTestUtil.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/SetDataDialogs.h"
#include "browser/SourceViewerWindow.h"
#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "dac/OraField.h"
#include "language/BasicSqlViewer.h"
#include "results/RecordDialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

class tst_BrowserDataNavigator : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void select_of_the_example_table_is_exact();
    void odd_column_names_browse_filter_sort_and_edit();
    void public_synonym_is_selected_without_schema();
    void shift_loads_unsorted_and_keeps_the_order();
    void caller_where_clause_replaces_the_stored_filter();
    void distinct_selects_every_column_without_rowid();
    void old_server_selects_every_column();
    void reload_of_the_same_table_keeps_the_column_layout();
    void sequence_column_is_coloured_and_filled_on_post();
    void nested_table_lookup_reads_another_schemas_table();
    void show_sql_find_column_bookmark_and_count();
    void table_page_shows_the_first_batch_with_rowid_hidden();
    void cancel_is_on_for_every_call_of_a_load();
    void typed_value_is_written_without_enter_data();
    void typed_value_is_written_without_enter();
    void edit_dialog_opens_on_the_current_record_and_posts_on_ok();
    void record_dialogs_show_rows_in_the_navigator();

private:
    QAction *Action(TfreBrowserDataNavigator &Nav, const char *Name)
    {
        return Nav.findChild<QAction *>(QLatin1String(Name));
    }
    std::unique_ptr<TDataFixture> F;
};

void tst_BrowserDataNavigator::init()
{
    F = std::make_unique<TDataFixture>();
    F->Exec(QStringLiteral("create table nav_t (id number(10) primary key, name varchar2(30))"));
    F->Exec(QStringLiteral("insert into nav_t values (1, 'one')"));
    F->Exec(QStringLiteral("insert into nav_t values (2, 'two')"));
    F->Exec(QStringLiteral("insert into nav_t values (3, 'three')"));
    F->Exec(QStringLiteral("commit"));
}

void tst_BrowserDataNavigator::cleanup()
{
    TfreBrowserDataNavigator::SetShiftStateHook({});
    F.reset();
}

void tst_BrowserDataNavigator::select_of_the_example_table_is_exact()
{
    const TConnID system = F->System();
    F->Exec(QStringLiteral("create user scott identified by tiger"), system);
    F->Exec(
        QStringLiteral("create table scott.emp (empno number(4) primary key, ename varchar2(10), "
                       "notes clob)"),
        system);
    F->Browser->AddAdvancedFilter(system, "SCOTT", "EMP", {QStringLiteral("deptno = 10")});
    F->Browser->SetSortOrder(system, "SCOTT", "EMP", QStringLiteral("ename"));
    TfreBrowserDataNavigator nav;
    nav.show();
    // The table has no DEPTNO: the statement is built as given and the server refuses it.
    try {
        nav.SetDataSource(system, "SCOTT", "EMP", true);
        QFAIL("the filter names a column the table lacks");
    } catch (const std::exception &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("ORA-00904")), e.what());
    }
    const QStringList expected{
        "select",
        "  o.rowid",
        " ,o.empno",
        " ,o.ename",
        " ,case when (o.notes is null) then to_clob(null) else to_clob('X') end notes",
        "from",
        "  \"SCOTT\".\"EMP\" o",
        "where deptno = 10",
        "order by",
        "  ename",
    };
    QCOMPARE(nav.SQL(), expected);
    // With a filter the table has, the same statement runs.
    F->Exec(QStringLiteral("insert into scott.emp values (10, 'KING', 'a long note')"), system);
    F->Browser->AddAdvancedFilter(system, "SCOTT", "EMP", {QStringLiteral("empno = 10")});
    nav.SetDataSource(system, "SCOTT", "EMP", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    QCOMPARE(nav.Dataset()->FieldByName("NOTES").AsString(), QStringLiteral("X"));
    QCOMPARE(nav.Dataset()->UpdatingTable(), QStringLiteral("\"SCOTT\".\"EMP\""));
}

void tst_BrowserDataNavigator::odd_column_names_browse_filter_sort_and_edit()
{
    F->Exec(QStringLiteral("create table odd_t (id number primary key, \"MyCol\" varchar2(20), "
                           "a$b number, \"WITH BLANK\" varchar2(20), \"DATE\" date)"));
    F->Exec(QStringLiteral("insert into odd_t values (1, 'b', 10, 'x', date '2024-01-02')"));
    F->Exec(QStringLiteral("insert into odd_t values (2, 'a', 20, 'y', date '2024-01-01')"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "ODD_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 2);
    QVERIFY(nav.SQL().contains(" ,o.\"MyCol\""));
    QVERIFY(nav.SQL().contains(" ,o.a$b"));
    QVERIFY(nav.SQL().contains(" ,o.\"WITH BLANK\""));
    QVERIFY(nav.SQL().contains(" ,o.\"DATE\""));
    QVERIFY(nav.Dataset()->FindField("MyCol"));

    // Filter through the dialog on the mixed-case column.
    TResultsFixture::OnModal([](QDialog *d) {
        auto *field = d->findChild<QComboBox *>("cbbFieldName");
        field->setCurrentIndex(field->findText("MyCol"));
        d->findChild<QComboBox *>("cbbOperator")->setCurrentText("=");
        d->findChild<QLineEdit *>("edtValue")->setText("'a'");
        d->accept();
    });
    Action(nav, "acFilter")->trigger();
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    QVERIFY(Action(nav, "acFilter")->isChecked());
    QCOMPARE(nav.Dataset()->FieldByName("ID").AsString(), QStringLiteral("2"));

    // Sort by the reserved-word column after clearing the filter.
    F->Browser->ClearFilterSettings(F->ConnID, "DEMO", "ODD_T");
    TResultsFixture::OnModal([](QDialog *d) {
        d->findChild<QPlainTextEdit *>("mmoSortOrder")->setPlainText("\"DATE\"");
        d->findChild<QRadioButton *>("rbnSort")->setChecked(true);
        d->accept();
    });
    Action(nav, "acSetSortOrder")->trigger();
    QTRY_COMPARE(nav.Model()->rowCount(), 2);
    QCOMPARE(nav.Model()->CellText(0, 1), QStringLiteral("2"));
    QVERIFY(!Action(nav, "acFilter")->isChecked());

    // Edit the blank-holding column and post.
    const int column = nav.Dataset()->FieldByName("WITH BLANK").Index();
    QVERIFY(nav.Model()->setData(nav.Model()->index(0, column), QStringLiteral("edited")));
    PostOnSession(nav.Dataset());
    nav.Model()->RecordDone();
    QCOMPARE(F->Value("select \"WITH BLANK\" from odd_t where id = 2"), QStringLiteral("edited"));
    // Only the changed column was written.
    QCOMPARE(F->Value("select \"MyCol\" from odd_t where id = 2"), QStringLiteral("a"));
}

void tst_BrowserDataNavigator::public_synonym_is_selected_without_schema()
{
    const TConnID system = F->System();
    F->Exec(QStringLiteral("create public synonym nav_syn for demo.nav_t"), system);
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "PUBLIC", "NAV_SYN", true);
    QCOMPARE(nav.SQL(), QStringList({"select", "  o.rowid", " ,o.*", "from", "  \"NAV_SYN\" o"}));
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(nav.Dataset()->UpdatingTable(), QStringLiteral("\"PUBLIC\".\"NAV_SYN\""));
}

void tst_BrowserDataNavigator::shift_loads_unsorted_and_keeps_the_order()
{
    F->Browser->SetSortOrder(F->ConnID, "DEMO", "NAV_T", QStringLiteral("name desc"));
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QCOMPARE(nav.SQL().mid(nav.SQL().size() - 2), QStringList({"order by", "  name desc"}));
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(nav.Model()->CellText(0, 2), QStringLiteral("two"));
    TfreBrowserDataNavigator::SetShiftStateHook([] { return true; });
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QVERIFY(!nav.SQL().contains("order by"));
    QCOMPARE(F->Browser->GetSortOrder(F->ConnID, "DEMO", "NAV_T"), QStringLiteral("name desc"));
}

void tst_BrowserDataNavigator::caller_where_clause_replaces_the_stored_filter()
{
    F->Browser->AddAdvancedFilter(F->ConnID, "DEMO", "NAV_T", {QStringLiteral("id > 1")});
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true, QStringLiteral("name = :brenvo__k1"),
                      {{QStringLiteral("brenvo__k1"), QStringLiteral("one")}});
    QVERIFY(nav.SQL().contains("where name = :brenvo__k1"));
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    QCOMPARE(nav.Dataset()->FieldByName("ID").AsString(), QStringLiteral("1"));
    // A reload from the sort dialog drops the caller's condition and applies the stored filter.
    TResultsFixture::OnModal([](QDialog *d) { d->accept(); });
    nav.ChangeSortOrder(QStringLiteral("ID"));
    QVERIFY(nav.SQL().contains("where id > 1"));
    QTRY_COMPARE(nav.Model()->rowCount(), 2);
}

void tst_BrowserDataNavigator::distinct_selects_every_column_without_rowid()
{
    F->Browser->SetSelectDistinct(F->ConnID, "DEMO", "NAV_T", true);
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QCOMPARE(nav.SQL(),
             QStringList({"select distinct", "  o.*", "from", "  \"DEMO\".\"NAV_T\" o"}));
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(nav.Dataset()->FieldCount(), 2);
}

void tst_BrowserDataNavigator::old_server_selects_every_column()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v81.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = QStringLiteral("8.1.7.0.0");
    const auto database = engine::TDatabase::OpenFile(path, settings);
    const TConnID old = F->Manager->CreateConnection("demo", "demo", path);
    F->Exec(QStringLiteral("create table lob_t (id number, doc clob)"), old);
    F->Exec(QStringLiteral("insert into lob_t values (1, 'whole text')"), old);
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(old, "DEMO", "LOB_T", true);
    QCOMPARE(nav.SQL(),
             QStringList({"select", "  o.rowid", " ,o.*", "from", "  \"DEMO\".\"LOB_T\" o"}));
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    QCOMPARE(nav.Dataset()->FieldByName("DOC").AsString(), QStringLiteral("whole text"));
    nav.FreeDataset();
    F->Manager->EndConnection(old);
}

void tst_BrowserDataNavigator::reload_of_the_same_table_keeps_the_column_layout()
{
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QHeaderView *header = nav.Grid()->horizontalHeader();
    header->moveSection(2, 1);
    nav.Grid()->setColumnWidth(2, 177);
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(header->visualIndex(2), 1);
    QCOMPARE(nav.Grid()->columnWidth(2), 177);
    // Another table starts afresh.
    F->Exec(QStringLiteral("create table other_t (a number, b number, c number)"));
    nav.SetDataSource(F->ConnID, "DEMO", "OTHER_T", true);
    QCOMPARE(header->visualIndex(2), 2);
}

void tst_BrowserDataNavigator::sequence_column_is_coloured_and_filled_on_post()
{
    F->Exec(QStringLiteral("create sequence nav_seq start with 100"));
    F->Browser->SetSequence(F->ConnID, "DEMO", "NAV_T", "ID", "NAV_SEQ");
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(nav.SequenceColumns(), QStringList{"ID"});
    const int id = nav.Dataset()->FieldByName("ID").Index();
    const int name = nav.Dataset()->FieldByName("NAME").Index();
    QCOMPARE(nav.GetCellColor(id, false), ConfigColor(BrowserGridConfig()->ColorSequenceColumn));
    QVERIFY(nav.GetCellColor(name, false) != ConfigColor(BrowserGridConfig()->ColorSequenceColumn));
    QVERIFY(nav.GetCellColor(id, true) != ConfigColor(BrowserGridConfig()->ColorSequenceColumn));

    QStringList errors;
    TResultsFixture::OnModal([&errors](QDialog *d) {
        QString text;
        for (QLabel *label : d->findChildren<QLabel *>()) {
            text += label->text() + u' ';
        }
        for (QPlainTextEdit *edit : d->findChildren<QPlainTextEdit *>()) {
            text += edit->toPlainText() + u' ';
        }
        errors.append(text.trimmed());
    });
    nav.findChild<QAction *>("nbInsert")->trigger();
    QCOMPARE(nav.Dataset()->State(), dsInsert);
    nav.Dataset()->FieldByName("NAME").SetAsString("new");
    nav.findChild<QAction *>("nbPost")->trigger();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'|')));
    QCOMPARE(nav.Dataset()->State(), dsBrowse);
    QCOMPARE(F->Value("select id from nav_t where name = 'new'"), QStringLiteral("100"));
    // A value the user gave stays.
    nav.findChild<QAction *>("nbInsert")->trigger();
    nav.Dataset()->FieldByName("ID").SetAsString("7");
    nav.Dataset()->FieldByName("NAME").SetAsString("given");
    nav.findChild<QAction *>("nbPost")->trigger();
    QCOMPARE(F->Value("select id from nav_t where name = 'given'"), QStringLiteral("7"));
}

void tst_BrowserDataNavigator::nested_table_lookup_reads_another_schemas_table()
{
    const TConnID system = F->System();
    F->Exec(QStringLiteral("create user scott identified by tiger"), system);
    F->Exec(QStringLiteral("create type scott.tags_t as table of varchar2(20)"), system);
    F->Exec(QStringLiteral("create type scott.point_t as object (x number, y number)"), system);
    F->Exec(
        QStringLiteral("create table scott.docs (id number, tags scott.tags_t, pt scott.point_t) "
                       "nested table tags store as docs_tags"),
        system);
    F->Exec(QStringLiteral("insert into scott.docs values (1, scott.tags_t('red', 'green'), "
                           "scott.point_t(1, 2))"),
            system);
    // A table of the same name in the user's own schema must not be read.
    F->Exec(QStringLiteral("create table docs (id number, tags varchar2(10))"), system);
    TfreBrowserDataNavigator nav;
    nav.show();
    try {
        nav.SetDataSource(system, "SCOTT", "DOCS", true);
    } catch (const std::exception &e) {
        QFAIL(qPrintable(QString::fromUtf8(e.what()) + u'\n' + nav.SQL().join(u'\n')));
    }
    QTRY_COMPARE(nav.Model()->rowCount(), 1);
    QCOMPARE(nav.NestedTables(), QStringList{"TAGS"});
    QVERIFY(nav.IsLookupField("tags"));
    QVERIFY(!nav.IsLookupField("PT"));
    QCOMPARE(nav.Dataset()->FieldByName("TAGS").AsString(), QStringLiteral("(TABLE)"));
    nav.Grid()->setCurrentIndex(nav.Model()->index(0, nav.Dataset()->FieldByName("TAGS").Index()));
    QStringList values;
    QString title;
    TResultsFixture::OnModal([&](QDialog *d) {
        auto *grid = qobject_cast<TfrmBrowserGrid *>(d);
        QVERIFY(grid);
        title = d->windowTitle();
        QTRY_COMPARE(grid->Model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            values.append(grid->Model()->CellText(r, 0));
        }
    });
    nav.LookupField("TAGS");
    values.sort();
    QCOMPARE(values, QStringList({"green", "red"}));
    QVERIFY(title.endsWith("DOCS.TAGS"));
}

void tst_BrowserDataNavigator::show_sql_find_column_bookmark_and_count()
{
    TfreBrowserDataNavigator nav;
    nav.show();
    QCOMPARE(nav.RecordCountLabel()->text(), QStringLiteral("Count: n/a"));
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    QCOMPARE(nav.RecordCountLabel()->text(), QStringLiteral("Count: 3"));

    QString shown;
    TDataFixture::OnTopLevel<TfrmSourceViewer>([&](TfrmSourceViewer *viewer) {
        shown = viewer->findChild<TfreBasicSqlViewer *>("svrSource")->CodeEditor()->text();
    });
    Action(nav, "acShowSQL")->trigger();
    QCOMPARE(shown, nav.SQL().join('\n'));

    TResultsFixture::OnModal([](QDialog *d) {
        auto *prompt = qobject_cast<QInputDialog *>(d);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Find column"));
        QCOMPARE(prompt->labelText(), QStringLiteral("ColumnName"));
        prompt->setTextValue("nAm");
        prompt->accept();
    });
    Action(nav, "acFindColumn")->trigger();
    QCOMPARE(nav.SelectedColumn(), nav.Dataset()->FieldByName("NAME").Index());

    QVERIFY(!Action(nav, "acGotobookmark")->isEnabled());
    nav.Grid()->setCurrentIndex(nav.Model()->index(2, 1));
    Action(nav, "acSetBookmark")->trigger();
    nav.Grid()->setCurrentIndex(nav.Model()->index(0, 1));
    QVERIFY(Action(nav, "acGotobookmark")->isEnabled());
    Action(nav, "acGotobookmark")->trigger();
    QCOMPARE(nav.Grid()->currentIndex().row(), 2);
    // A load forgets it.
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QVERIFY(!Action(nav, "acGotobookmark")->isEnabled());
}

void tst_BrowserDataNavigator::table_page_shows_the_first_batch_with_rowid_hidden()
{
    // The schema browser's Data page of a table hides the ROWID column, which is the first one:
    // the rows that fit the page come all the same, without scrolling or Last record.
    F->Exec(QStringLiteral("create table nav_many (id number(10) primary key, name varchar2(30))"));
    F->Exec(QStringLiteral(
        "insert into nav_many select level, 'row ' || level from dual connect by level <= 107"));
    F->Exec(QStringLiteral("commit"));
    TfreBrowserDataNavigator nav;
    nav.resize(700, 500);
    nav.RowIdColumnVisible = false;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_MANY", true);
    QVERIFY(nav.Grid()->isColumnHidden(0));
    QTRY_COMPARE(nav.Model()->rowCount(), 107);
    QCOMPARE(nav.RecordCountLabel()->text(), QStringLiteral("Count: 107"));
}

void tst_BrowserDataNavigator::cancel_is_on_for_every_call_of_a_load()
{
    // A window that refuses to close while the page loads says to press Cancel: it is on for
    // each call of the load, the dictionary reads before the select included.
    TfreBrowserDataNavigator nav;
    nav.resize(700, 500);
    nav.show();
    QAction *cancel = Action(nav, "acCancel");
    QStringList calls;
    TSQLMonitor *monitor = F->Manager->RegisterSQLMonitor(
        F->ConnID, [&](TConnID, const QStringList &SQL) {
            calls.append((cancel->isEnabled() ? QStringLiteral("on: ") : QStringLiteral("off: ")) +
                         SQL.join(u' ').simplified().left(40));
        });
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    F->Manager->UnRegisterSQLMonitor(monitor);
    QVERIFY2(calls.size() >= 2, qPrintable(calls.join(u'\n')));
    for (const QString &call : calls) {
        QVERIFY2(call.startsWith(QLatin1String("on: ")), qPrintable(calls.join(u'\n')));
    }
    QVERIFY(!cancel->isEnabled());
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
}

void tst_BrowserDataNavigator::typed_value_is_written_without_enter_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("committed");
    QTest::newRow("Post edit") << "nbPost" << false;
    QTest::newRow("Commit") << "acCommit" << true;
    QTest::newRow("Last record") << "nbLast" << false;
    QTest::newRow("Edit dialog, OK") << "acEditDialog" << false;
}

void tst_BrowserDataNavigator::typed_value_is_written_without_enter()
{
    QFETCH(QString, step);
    QFETCH(bool, committed);
    TfreBrowserDataNavigator nav;
    nav.resize(700, 400);
    nav.RowIdColumnVisible = false;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    const int name = nav.Dataset()->FieldByName("NAME").Index();
    QString inDialog;
    TResultsFixture::OnModal([&](QDialog *d) {
        if (qobject_cast<TfrmEditRecordDialog *>(d)) {
            inDialog = nav.Dataset()->FieldByName("NAME").AsString();
            d->accept();
        }
    });
    QVERIFY(TypeIntoCell(nav.Grid(), nav.Model()->index(0, name), QStringLiteral("typed")));
    QAction *action = Action(nav, step.toLatin1().constData());
    QVERIFY(action);
    if (!ClickToolButton(&nav, action)) {
        action->trigger();
    }
    if (step == u"acEditDialog") {
        QCOMPARE(inDialog, QStringLiteral("typed"));
    }
    QCOMPARE(nav.Dataset()->State(), dsBrowse);
    QCOMPARE(F->Value("select name from nav_t where id = 1"), QStringLiteral("typed"));
    const TConnID other = F->Login();
    QCOMPARE(F->Value("select name from nav_t where id = 1", other),
             committed ? QStringLiteral("typed") : QStringLiteral("one"));
}

void tst_BrowserDataNavigator::edit_dialog_opens_on_the_current_record_and_posts_on_ok()
{
    TfreBrowserDataNavigator nav;
    nav.show();
    nav.SetDataSource(F->ConnID, "DEMO", "NAV_T", true);
    QTRY_COMPARE(nav.Model()->rowCount(), 3);
    const int name = nav.Dataset()->FieldByName("NAME").Index();
    nav.Grid()->setCurrentIndex(nav.Model()->index(1, name));
    QVERIFY(Action(nav, "acEditDialog")->isEnabled());
    QString shownName;
    TResultsFixture::OnModal([&](QDialog *d) {
        QVERIFY(qobject_cast<TfrmEditRecordDialog *>(d));
        // The dialog edits the record the grid shows; the navigator posts after OK.
        shownName = nav.Dataset()->FieldByName("NAME").AsString();
        nav.Dataset()->FieldByName("NAME").SetAsString("edited");
        d->accept();
    });
    // The double click opens it as the action does.
    const QPoint cell = nav.Grid()->visualRect(nav.Model()->index(1, name)).center();
    QTest::mouseClick(nav.Grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(nav.Grid()->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(shownName, QStringLiteral("two"));
    QCOMPARE(nav.Dataset()->State(), dsBrowse);
    QCOMPARE(F->Value("select name from nav_t where id = 2"), QStringLiteral("edited"));
}

void tst_BrowserDataNavigator::record_dialogs_show_rows_in_the_navigator()
{
    // A text key holding a quote is bound, and the referring rows keep the stored sort order.
    F->Exec(QStringLiteral("create table nav_parent (code varchar2(10) primary key)"));
    F->Exec(QStringLiteral("create table nav_child (id number primary key, code varchar2(10) "
                           "constraint nav_child_fk references nav_parent)"));
    F->Exec(QStringLiteral("insert into nav_parent values ('o''brien')"));
    F->Exec(QStringLiteral("insert into nav_parent values ('x')"));
    for (const char *row : {"1, 'o''brien'", "2, 'x'", "3, 'o''brien'"}) {
        F->Exec(QStringLiteral("insert into nav_child values (") + QLatin1String(row) + u')');
    }
    F->Exec(QStringLiteral("commit"));
    F->Browser->SetSortOrder(F->ConnID, QStringLiteral("DEMO"), QStringLiteral("NAV_CHILD"), QStringLiteral("id desc"));
    QStringList errors;
    TResultsFixture::OnModal([&errors](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>()) {
            errors << l->text();
        }
    });
    RegisterTableDataNavigator();
    struct TUninstall {
        ~TUninstall() { SetTableRowsGridFactory({}); }
    } uninstall;

    auto parent = F->Open(QStringLiteral("select rowid, p.* from nav_parent p where code <> 'x'"));
    RunOnSession(parent.get(), [&parent] { parent->Edit(); });
    {
        TfrmEditRecordDialog dialog;
        dialog.SetData(F->ConnID, parent.get(), QStringLiteral("DEMO"), QStringLiteral("NAV_PARENT"), nullptr);
        auto *used = qobject_cast<TfreBrowserDataNavigator *>(dialog.WhereUsedGrid());
        QVERIFY(used);
        QCOMPARE(used->objectName(), QStringLiteral("bdnAllIts"));
        dialog.findChild<QTabWidget *>(QStringLiteral("pclMain"))
            ->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("tsWhereUsed")));
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cbxTableName"));
        QCOMPARE(list->count(), 1);
        dialog.ShowWhereUsed(0);
        TBrenvoDataset *rows = dialog.WhereUsedDataset();
        QVERIFY(rows);
        QStringList ids;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            ids << rows->FieldByName(QStringLiteral("ID")).AsString();
        }
        QCOMPARE(ids, QStringList({QStringLiteral("3"), QStringLiteral("1")}));
        QVERIFY(used->SQL().join(u' ').contains(QStringLiteral("order by")));
        // Leaving the page closes the referring rows.
        dialog.findChild<QTabWidget *>(QStringLiteral("pclMain"))
            ->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("tsData")));
        QVERIFY(!dialog.WhereUsedDataset());
    }
    {
        TfrmLookupRecordDialog lookup;
        lookup.SetDataSource(F->ConnID, QStringLiteral("DEMO"), QStringLiteral("NAV_CHILD"));
        QVERIFY(qobject_cast<TfreBrowserDataNavigator *>(lookup.Grid()));
        QVERIFY(lookup.Dataset());
        lookup.Dataset()->First();
        QCOMPARE(lookup.Dataset()->FieldByName(QStringLiteral("ID")).AsString(), QStringLiteral("3"));
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

BRENVO_TEST(tst_BrowserDataNavigator)
#include "tst_BrowserDataNavigator.moc"
