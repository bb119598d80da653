#include "TestRegistry.h"

#include "ResultsTestUtil.h"
#include "../oracle/QueryFactoryTestUtil.h"

#include "core/ConfigManager.h"
#include "dac/OraField.h"
#include "results/FieldEditFrames.h"
#include "results/GridNavigator.h"
#include "results/RecordDialogs.h"
#include "results/ResultGridModel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The record of a table with a two-column foreign key, an IN-list CHECK, a CHECK that is no
// list, a primary key, a sequence-bound column and a column of every kind.
class tst_RecordDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editor_per_column_data();
    void editor_per_column();
    void lookup_fills_every_column_of_the_key();
    void lob_fields_show_their_sizes();
    void labels_follow_the_two_settings_data();
    void labels_follow_the_two_settings();
    void ok_writes_the_dataset_and_the_caller_posts();
    void conversion_error_keeps_the_dialog_open();
    void plain_table_gets_type_editors_and_no_referring_tables();
    void where_used_binds_the_key_data();
    void where_used_binds_the_key();
    void where_used_grid_writes_the_typed_value_on_close();
    void view_record_is_read_only_from_button_and_double_click();

private:
    // The edit dialog over the row of REC_T with that ID, the dataset put into edit.
    std::unique_ptr<TfrmEditRecordDialog> EditDialog(int Id);
    TfreStandardFieldEdit *Frame(const QList<TfreStandardFieldEdit *> &Editors, const QString &Field);

    std::unique_ptr<TResultsFixture> F;
    std::unique_ptr<TBrenvoDataset> FData;
    QStringList FErrors;
};

void tst_RecordDialogs::init()
{
    FErrors.clear();
    // An error box records its text and closes, so a failing save cannot hang the run.
    TResultsFixture::OnModal([this](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>()) {
            if (!l->text().isEmpty()) {
                FErrors << l->text();
            }
        }
    });
    F = std::make_unique<TResultsFixture>();
    for (const char *sql : {
             "create table rec_parent (p1 number(10), p2 varchar2(10), pname varchar2(20), "
             "constraint rec_parent_pk primary key (p1, p2))",
             "insert into rec_parent values (1, 'X', 'first')",
             "insert into rec_parent values (2, 'Y''s', 'second')",
             "create sequence rec_seq start with 100",
             "create table rec_t (id number(10) constraint rec_t_pk primary key, seq_no number(10), "
             "name varchar2(30) not null, status varchar2(5) constraint rec_t_status check (STATUS IN ('A','B,C')), "
             "sal number(8,2) constraint rec_t_sal check (SAL > 0), fk1 number(10), fk2 varchar2(10), "
             "descr varchar2(400), hired date, ts timestamp(6), notes clob, nnotes nclob, pic blob, "
             "bits raw(16), doc xmltype, "
             "constraint rec_t_fk foreign key (fk1, fk2) references rec_parent (p1, p2))",
             "insert into rec_t values (1, 100, 'one', 'A', 1000, 1, 'X', 'long text', "
             "to_date('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS'), timestamp '2024-03-04 05:06:07.5', "
             "rpad('c', 12345, 'c'), null, hextoraw('010203'), hextoraw('0A0B'), xmltype('<a>1</a>'))",
             "insert into rec_t (id, name, fk1, fk2) values (2, 'two', 2, 'Y''s')",
             "insert into rec_t (id, name, fk1, fk2) values (3, 'three', 2, 'Y''s')",
             "create table rec_day (d date constraint rec_day_pk primary key, what varchar2(10))",
             "insert into rec_day values (to_date('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), 'new year')",
             "insert into rec_day values (to_date('2024-01-02', 'YYYY-MM-DD'), 'midnight')",
             "create table rec_event (id number primary key, d date constraint rec_event_fk references rec_day)",
             "insert into rec_event values (1, to_date('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'))",
             "insert into rec_event values (2, to_date('2024-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'))",
             "insert into rec_event values (3, to_date('2024-01-02', 'YYYY-MM-DD'))",
             "commit"}) {
        F->Exec(QString::fromUtf8(sql));
    }
}

void tst_RecordDialogs::cleanup()
{
    FData.reset();
    F.reset();
}

std::unique_ptr<TfrmEditRecordDialog> tst_RecordDialogs::EditDialog(int Id)
{
    FData = F->Open(QStringLiteral("select rowid, t.* from rec_t t where id = ") + QString::number(Id));
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    auto dialog = std::make_unique<TfrmEditRecordDialog>();
    dialog->SetSequenceLookup([](const QString &Field) {
        return Field == QLatin1String("SEQ_NO") ? QStringLiteral("REC_SEQ") : QString();
    });
    dialog->SetData(F->ConnID, FData.get(), QStringLiteral("DEMO"), QStringLiteral("REC_T"),
                    &FData->FieldByName(QStringLiteral("NAME")));
    return dialog;
}

TfreStandardFieldEdit *tst_RecordDialogs::Frame(const QList<TfreStandardFieldEdit *> &Editors,
                                                const QString &Field)
{
    for (TfreStandardFieldEdit *frame : Editors) {
        if (frame->Field() && frame->Field()->FieldName() == Field) {
            return frame;
        }
    }
    return nullptr;
}

void tst_RecordDialogs::editor_per_column_data()
{
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("EditClass");
    QTest::addColumn<QString>("ViewClass");
    const char *rows[][3] = {
        {"ROWID", "TfreFieldEditRowID", "TfreFieldEditRowID"},
        {"ID", "TfreFieldEditNumber", "TfreFieldEditNumber"},
        {"SEQ_NO", "TfreFieldEditSequence", "TfreFieldEditNumber"},
        {"NAME", "TfreFieldEditString", "TfreFieldEditString"},
        {"STATUS", "TfreFieldEditEnumeration", "TfreFieldEditString"},
        {"SAL", "TfreFieldEditNumber", "TfreFieldEditNumber"},
        {"FK1", "TfreFieldEditForeignKey", "TfreFieldEditNumber"},
        {"FK2", "TfreFieldEditForeignKey", "TfreFieldEditString"},
        {"DESCR", "TfreFieldEditLongString", "TfreFieldEditLongString"},
        {"HIRED", "TfreFieldEditDateTime", "TfreFieldEditDateTime"},
        {"TS", "TfreFieldEditDateTime", "TfreFieldEditDateTime"},
        {"NOTES", "TfreFieldEditMemo", "TfreFieldEditMemo"},
        {"NNOTES", "TfreFieldEditMemo", "TfreFieldEditMemo"},
        {"PIC", "TfreFieldEditBlob", "TfreFieldEditBlob"},
        {"BITS", "TfreFieldEditBlob", "TfreFieldEditBlob"},
        {"DOC", "TfreFieldEditXML", "TfreFieldEditXML"},
    };
    for (const auto &row : rows) {
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                              << QString::fromLatin1(row[2]);
    }
}

void tst_RecordDialogs::editor_per_column()
{
    QFETCH(QString, Field);
    QFETCH(QString, EditClass);
    QFETCH(QString, ViewClass);
    auto dialog = EditDialog(1);
    QCOMPARE(int(dialog->Editors().size()), FData->FieldCount());
    TfreStandardFieldEdit *frame = Frame(dialog->Editors(), Field);
    QVERIFY(frame);
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), EditClass);

    TfrmViewRecordDialog view;
    view.SetData(FData.get(), nullptr);
    frame = Frame(view.Editors(), Field);
    QVERIFY(frame);
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), ViewClass);
    QVERIFY(frame->ReadOnly());
}

void tst_RecordDialogs::lookup_fills_every_column_of_the_key()
{
    auto dialog = EditDialog(1);
    auto *fk1 = Frame(dialog->Editors(), QStringLiteral("FK1"));
    auto *fk2 = Frame(dialog->Editors(), QStringLiteral("FK2"));
    QCOMPARE(fk1->findChild<QToolButton *>(QStringLiteral("sbnLookup"))->toolTip(),
             QStringLiteral("Lookup foreign key value (REC_PARENT.P1)"));
    QString caption;
    TResultsFixture::OnModal([&caption](QDialog *d) {
        auto *lookup = qobject_cast<TfrmLookupRecordDialog *>(d);
        if (!lookup) {
            return;
        }
        caption = lookup->windowTitle();
        // The user picks the second referenced row.
        TBrenvoDataset *ds = lookup->Dataset();
        RunOnSession(ds, [ds] { ds->SetRecNo(2); });
        lookup->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    fk1->findChild<QToolButton *>(QStringLiteral("sbnLookup"))->click();
    QCOMPARE(caption, QStringLiteral("Lookup a record in DEMO.REC_PARENT"));
    QCOMPARE(fk1->findChild<QLineEdit *>(QStringLiteral("edtValue"))->text(), QStringLiteral("2"));
    QCOMPARE(fk2->findChild<QLineEdit *>(QStringLiteral("edtValue"))->text(), QStringLiteral("Y's"));
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    PostOnSession(FData.get());
    QCOMPARE(F->Value(QStringLiteral("select fk1 || '/' || fk2 from rec_t where id = 1")), QStringLiteral("2/Y's"));
}

// Texts are measured in characters, binary values in bytes; the stored size is read by ROWID.
void tst_RecordDialogs::lob_fields_show_their_sizes()
{
    // As table data is selected: placeholders in the grid, the stored values on the server.
    FData = F->Open(QStringLiteral(
        "select rowid, id, case when notes is null then to_clob(null) else to_clob('X') end notes, "
        "nnotes, pic, bits, doc "
        "from rec_t where id = 1"));
    FData->SetSchemaName(QStringLiteral("DEMO"));
    FData->SetObjectName(QStringLiteral("REC_T"));
    TfrmViewRecordDialog view;
    view.SetData(FData.get(), nullptr);
    auto size = [&view, this](const char *field, const char *label) {
        return Frame(view.Editors(), QLatin1String(field))->findChild<QLabel *>(QLatin1String(label))->text();
    };
    QCOMPARE(size("NOTES", "lblMemoSize"), QStringLiteral("(12,345 characters)"));
    QCOMPARE(size("NNOTES", "lblMemoSize"), QStringLiteral("(empty)"));
    QCOMPARE(size("PIC", "lblBlobSize"), QStringLiteral("(3 bytes)"));
    QCOMPARE(size("BITS", "lblBlobSize"), QStringLiteral("(2 bytes)"));
    const QString docLength = F->Value(QStringLiteral("select length(xmltype.getclobval(doc)) from rec_t where id = 1"));
    QCOMPARE(size("DOC", "lblMemoSize"), QStringLiteral("(") + docLength + QStringLiteral(" characters)"));
}

void tst_RecordDialogs::labels_follow_the_two_settings_data()
{
    QTest::addColumn<bool>("Highlight");
    QTest::addColumn<bool>("Underline");
    QTest::newRow("both") << true << true;
    QTest::newRow("required only") << true << false;
    QTest::newRow("key only") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_RecordDialogs::labels_follow_the_two_settings()
{
    QFETCH(bool, Highlight);
    QFETCH(bool, Underline);
    TScopedConfig config;
    config.Mgr().SchemaBrowser()->Grid->PopupHighlightRequired = Highlight;
    config.Mgr().SchemaBrowser()->UnderlinePKColumns = Underline;
    auto dialog = EditDialog(1);
    auto font = [&](const char *field) { return Frame(dialog->Editors(), QLatin1String(field))->NameLabel()->font(); };
    // NAME is NOT NULL, ID the key (and NOT NULL through it), SAL neither.
    QCOMPARE(font("NAME").bold(), Highlight);
    QCOMPARE(font("NAME").underline(), false);
    QCOMPARE(font("ID").underline(), Underline);
    QCOMPARE(font("SAL").bold(), false);
    QCOMPARE(font("SAL").underline(), false);
    // Every editor starts at the same x, behind the widest label.
    QSet<int> lefts;
    for (const char *field : {"ID", "NAME", "SAL", "DESCR"}) {
        QWidget *editor = Frame(dialog->Editors(), QLatin1String(field))->findChildren<QWidget *>().value(1);
        lefts << editor->x();
    }
    QCOMPARE(int(lefts.size()), 1);
}

void tst_RecordDialogs::ok_writes_the_dataset_and_the_caller_posts()
{
    auto dialog = EditDialog(1);
    Frame(dialog->Editors(), QStringLiteral("NAME"))->findChild<QLineEdit *>(QStringLiteral("edtValue"))
        ->setText(QStringLiteral("renamed"));
    auto *status = Frame(dialog->Editors(), QStringLiteral("STATUS"))->findChild<QComboBox *>(QStringLiteral("cbbValue"));
    // The quoted value with a comma stays one value.
    QCOMPARE(status->count(), 2);
    QCOMPARE(status->itemText(0), QStringLiteral("A"));
    QCOMPARE(status->itemText(1), QStringLiteral("B,C"));
    status->setCurrentIndex(1);
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(FData->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("renamed"));
    QCOMPARE(FData->FieldByName(QStringLiteral("STATUS")).AsString(), QStringLiteral("B,C"));
    QCOMPARE(FData->State(), dsEdit);
    // Nothing reaches the table before the caller posts.
    QCOMPARE(F->Value(QStringLiteral("select name from rec_t where id = 1")), QStringLiteral("one"));
    PostOnSession(FData.get());
    QCOMPARE(F->Value(QStringLiteral("select name || '/' || status from rec_t where id = 1")),
             QStringLiteral("renamed/B,C"));
}

void tst_RecordDialogs::conversion_error_keeps_the_dialog_open()
{
    auto dialog = EditDialog(1);
    Frame(dialog->Editors(), QStringLiteral("SAL"))->findChild<QLineEdit *>(QStringLiteral("edtValue"))
        ->setText(QStringLiteral("lots"));
    dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!FErrors.isEmpty());
    QCOMPARE(FData->FieldByName(QStringLiteral("SAL")).AsString(), QStringLiteral("1000"));
}

void tst_RecordDialogs::plain_table_gets_type_editors_and_no_referring_tables()
{
    F->Exec(QStringLiteral("create table rec_plain (a number, b varchar2(10))"));
    F->Exec(QStringLiteral("insert into rec_plain values (1, 'x')"));
    F->Exec(QStringLiteral("commit"));
    FData = F->Open(QStringLiteral("select rowid, p.* from rec_plain p"));
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    TfrmEditRecordDialog dialog;
    dialog.SetData(F->ConnID, FData.get(), QStringLiteral("DEMO"), QStringLiteral("REC_PLAIN"), nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit data of DEMO.REC_PLAIN"));
    QStringList classes;
    for (TfreStandardFieldEdit *frame : dialog.Editors()) {
        classes << QString::fromLatin1(frame->metaObject()->className());
        QVERIFY(!frame->NameLabel()->font().underline());
    }
    QCOMPARE(classes, QStringList({QStringLiteral("TfreFieldEditRowID"), QStringLiteral("TfreFieldEditNumber"),
                                   QStringLiteral("TfreFieldEditString")}));
    dialog.findChild<QTabWidget *>(QStringLiteral("pclMain"))
        ->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("tsWhereUsed")));
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbxTableName"))->count(), 0);
    QVERIFY(FErrors.isEmpty());
}

void tst_RecordDialogs::where_used_binds_the_key_data()
{
    QTest::addColumn<QString>("Table");
    QTest::addColumn<QString>("Condition");
    QTest::addColumn<QString>("Entry");
    QTest::addColumn<QString>("Ids");
    QTest::newRow("string key with a quote")
        << QStringLiteral("REC_PARENT") << QStringLiteral("p1 = 2") << QStringLiteral("REC_T (REC_T_FK)")
        << QStringLiteral("2,3");
    QTest::newRow("date key")
        << QStringLiteral("REC_DAY") << QStringLiteral("what = 'new year'")
        << QStringLiteral("REC_EVENT (REC_EVENT_FK)") << QStringLiteral("1,2");
}

void tst_RecordDialogs::where_used_binds_the_key()
{
    QFETCH(QString, Table);
    QFETCH(QString, Condition);
    QFETCH(QString, Entry);
    QFETCH(QString, Ids);
    FData = F->Open(QStringLiteral("select rowid, t.* from ") + Table + QStringLiteral(" t where ") + Condition);
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    TfrmEditRecordDialog dialog;
    dialog.SetData(F->ConnID, FData.get(), QStringLiteral("DEMO"), Table, nullptr);
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pclMain"));
    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cbxTableName"));
    QCOMPARE(list->count(), 0);
    pages->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("tsWhereUsed")));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->itemText(0), Entry);
    list->setCurrentIndex(0);
    emit list->activated(0);
    TBrenvoDataset *rows = dialog.WhereUsedGrid()->Dataset();
    QVERIFY(rows);
    QStringList ids;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        ids << rows->FieldByName(QStringLiteral("ID")).AsString();
    }
    ids.sort();
    QCOMPARE(ids.join(u','), Ids);
    QVERIFY(FErrors.isEmpty());
}

void tst_RecordDialogs::where_used_grid_writes_the_typed_value_on_close()
{
    FData = F->Open(QStringLiteral("select rowid, t.* from rec_parent t where p1 = 2"));
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    TfrmEditRecordDialog dialog;
    dialog.SetData(F->ConnID, FData.get(), QStringLiteral("DEMO"), QStringLiteral("REC_PARENT"),
                   nullptr);
    dialog.show();
    dialog.findChild<QTabWidget *>(QStringLiteral("pclMain"))
        ->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("tsWhereUsed")));
    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cbxTableName"));
    list->setCurrentIndex(0);
    emit list->activated(0);
    TfreBrowserGridNavigator *grid = dialog.WhereUsedGrid();
    QTRY_VERIFY(grid->Model()->rowCount() > 0);
    const int name = grid->Dataset()->FieldByName(QStringLiteral("NAME")).Index();
    const int id = grid->Dataset()->FieldByName(QStringLiteral("ID")).Index();
    const QString rowId = grid->Model()->CellText(0, id);
    QVERIFY(TypeIntoCell(grid->Grid(), grid->Model()->index(0, name), QStringLiteral("typed")));
    // No Enter: the dialog's Cancel (the record itself is not kept) still writes the grid's row.
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(F->Value(QStringLiteral("select name from rec_t where id = ") + rowId),
             QStringLiteral("typed"));
    QVERIFY(FErrors.isEmpty());
}

void tst_RecordDialogs::view_record_is_read_only_from_button_and_double_click()
{
    // A SQL editor result: no ROWID, any columns.
    auto ds = F->Open(QStringLiteral("select id, name, hired, notes, pic from rec_t order by id"));
    TfreBrowserGridNavigator grid;
    grid.resize(600, 300);
    grid.show();
    grid.SetDataset(ds.get());
    QTRY_VERIFY(grid.Model()->rowCount() > 0);
    auto *view = grid.findChild<QAction *>(QStringLiteral("acViewRecord"));
    QVERIFY(view->isEnabled());
    int shown = 0;
    TResultsFixture::OnModal([&](QDialog *d) {
        auto *dialog = qobject_cast<TfrmViewRecordDialog *>(d);
        if (!dialog) {
            return;
        }
        ++shown;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("View record"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->isVisible());
        QCOMPARE(int(dialog->Editors().size()), 5);
        for (TfreStandardFieldEdit *frame : dialog->Editors()) {
            QVERIFY(frame->ReadOnly());
        }
        auto *name = Frame(dialog->Editors(), QStringLiteral("NAME"))->findChild<QLineEdit *>(QStringLiteral("edtValue"));
        QCOMPARE(name->text(), ds->FieldByName(QStringLiteral("NAME")).AsString());
        QVERIFY(name->isReadOnly());
        QVERIFY(!Frame(dialog->Editors(), QStringLiteral("HIRED"))->findChild<QWidget *>(QStringLiteral("dtpDateTime"))->isEnabled());
    });
    view->trigger();
    QCOMPARE(shown, 1);
    const QModelIndex cell = grid.Model()->index(0, 1);
    QWidget *viewport = grid.Grid()->viewport();
    const QRect rect = grid.Grid()->visualRect(cell);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rect.center());
    QTRY_COMPARE(shown, 2);
    QCOMPARE(ds->State(), dsBrowse);
}

BRENVO_TEST(tst_RecordDialogs)
#include "tst_RecordDialogs.moc"
