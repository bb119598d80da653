#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "dac/OraField.h"
#include "results/FieldEditorDialogs.h"
#include "results/HexView.h"
#include "results/ResultGridModel.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

class tst_FieldEditorDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void memo_shows_the_stored_clob_and_writes_only_that_column();
    void memo_without_rowid_writes_the_field_only_when_changed();
    void memo_opened_on_a_browsing_row_only_shows();
    void xml_refetches_and_updates_by_rowid();
    void quoted_names_reach_mixed_case_tables();
    void date_time_reads_writes_and_clears();
    void timestamp_keeps_fraction_and_time_zone();
    void timestamp_minute_and_second_stop_at_59();
    void blob_loads_a_file_into_the_row();
    void hex_dialog_edits_raw_bytes();
    void rowid_dialog_explains_the_rowid();
    void lob_length_is_read_by_rowid();

private:
    // Opens the table's row 1 with the ROWID, puts it into edit unless told otherwise.
    std::unique_ptr<TBrenvoDataset> Row(const QString &SQL, bool Edit = true);
    std::unique_ptr<TResultsFixture> F;
};

void tst_FieldEditorDialogs::init()
{
    // An error box reports its text and closes, so a failing save cannot hang the run.
    TResultsFixture::OnModal([](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>()) {
            if (!l->text().isEmpty()) {
                qWarning("%s: %s", qPrintable(d->objectName()), qPrintable(l->text()));
            }
        }
    });
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table fld_t (id number(10) primary key, name varchar2(30), "
                           "notes clob, doc xmltype, pic blob, bits raw(16), d date, "
                           "ts timestamp(9) with time zone, tp timestamp(6))"));
    F->Exec(QStringLiteral(
        "insert into fld_t values (1, 'one', 'stored text', xmltype('<a>1</a>'), "
        "hextoraw('010203'), hextoraw('0A0B'), to_date('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS'), "
        "to_timestamp_tz('2024-03-04 05:06:07.123456789 +02:30', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM'), "
        "timestamp '2024-03-04 05:06:07.5')"));
    F->Exec(QStringLiteral("commit"));
}

void tst_FieldEditorDialogs::cleanup()
{
    F.reset();
}

std::unique_ptr<TBrenvoDataset> tst_FieldEditorDialogs::Row(const QString &SQL, bool Edit)
{
    auto ds = F->Open(SQL);
    if (Edit) {
        RunOnSession(ds.get(), [&ds] { ds->Edit(); });
    }
    return ds;
}

void tst_FieldEditorDialogs::memo_shows_the_stored_clob_and_writes_only_that_column()
{
    // The grid holds a stand-in for the CLOB, as table data is selected.
    auto ds = Row(QStringLiteral("select rowid, id, name, case when notes is null then to_clob(null) "
                                 "else to_clob('X') end notes from fld_t where id = 1"));
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("renamed"));
    TfrmEditMemoField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("NOTES")));
    QVERIFY(dialog.windowTitle().endsWith(QLatin1String(" [NOTES]")));
    auto *memo = dialog.findChild<QsciScintilla *>(QStringLiteral("mmoMain"));
    QVERIFY(memo);
    QCOMPARE(memo->text(), QStringLiteral("stored text"));
    memo->setText(QStringLiteral("new text"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Written at once, inside the open transaction.
    QCOMPARE(F->Value(QStringLiteral("select to_char(notes) from fld_t where id = 1")),
             QStringLiteral("new text"));
    // The grid's own post writes its edited column and never the stand-in.
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select to_char(notes) || '/' || name from fld_t where id = 1")),
             QStringLiteral("new text/renamed"));
    F->Manager->RollbackTransaction(F->ConnID);
    QCOMPARE(F->Value(QStringLiteral("select to_char(notes) from fld_t where id = 1")),
             QStringLiteral("stored text"));
}

void tst_FieldEditorDialogs::memo_without_rowid_writes_the_field_only_when_changed()
{
    auto ds = Row(QStringLiteral("select id, notes from fld_t where id = 1"));
    {
        TfrmEditMemoField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("NOTES")));
        QCOMPARE(dialog.Text(), QStringLiteral("stored text"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }
    PostOnSession(ds.get());
    QCOMPARE(ds->State(), dsBrowse);
    RunOnSession(ds.get(), [&ds] { ds->Edit(); });
    {
        TfrmEditMemoField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("NOTES")));
        dialog.SetText(QStringLiteral("through the grid"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }
    // Nothing is written until the grid posts the row.
    QCOMPARE(F->Value(QStringLiteral("select to_char(notes) from fld_t where id = 1")),
             QStringLiteral("stored text"));
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select to_char(notes) from fld_t where id = 1")),
             QStringLiteral("through the grid"));
}

void tst_FieldEditorDialogs::memo_opened_on_a_browsing_row_only_shows()
{
    auto ds = Row(QStringLiteral("select rowid, notes from fld_t where id = 1"), false);
    TfrmEditMemoField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("NOTES")));
    QVERIFY(dialog.ReadOnly());
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->isEnabled());
    QVERIFY(dialog.findChild<QsciScintilla *>(QStringLiteral("mmoMain"))->isReadOnly());
    QVERIFY(!dialog.findChild<QAction *>(QStringLiteral("acClear"))->isEnabled());
    QVERIFY(!dialog.findChild<QAction *>(QStringLiteral("acLoadFromFile"))->isEnabled());
    QCOMPARE(dialog.Text(), QStringLiteral("stored text"));
}

void tst_FieldEditorDialogs::xml_refetches_and_updates_by_rowid()
{
    auto ds = Row(QStringLiteral("select rowid, id, doc from fld_t where id = 1"));
    TfrmEditXMLField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("DOC")));
    auto *editor = dialog.findChild<QsciScintilla *>(QStringLiteral("seXML"));
    QVERIFY(editor);
    QVERIFY(editor->text().contains(QLatin1String("<a>1</a>")));
    editor->setText(QStringLiteral("<b>2</b>"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(F->Value(QStringLiteral("select xmltype.getclobval(doc) from fld_t where id = 1"))
                .contains(QLatin1String("<b>2</b>")));
}

void tst_FieldEditorDialogs::quoted_names_reach_mixed_case_tables()
{
    F->Exec(QStringLiteral("create table \"Mixed Case\" (\"Long Note\" clob, \"Doc\" xmltype)"));
    F->Exec(QStringLiteral("insert into \"Mixed Case\" values ('before', xmltype('<x/>'))"));
    auto ds = Row(QStringLiteral("select rowid, t.\"Long Note\", t.\"Doc\" from \"Mixed Case\" t"));
    ds->SetSchemaName(QStringLiteral("DEMO"));
    ds->SetObjectName(QStringLiteral("Mixed Case"));
    QCOMPARE(FieldRowSource(ds.get()), QStringLiteral("\"DEMO\".\"Mixed Case\""));
    {
        TfrmEditMemoField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("Long Note")));
        QCOMPARE(dialog.Text(), QStringLiteral("before"));
        dialog.SetText(QStringLiteral("after"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        TfrmEditXMLField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("Doc")));
        dialog.SetText(QStringLiteral("<y/>"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(F->Value(QStringLiteral("select to_char(\"Long Note\") from \"Mixed Case\"")),
             QStringLiteral("after"));
    QVERIFY(F->Value(QStringLiteral("select xmltype.getclobval(\"Doc\") from \"Mixed Case\""))
                .contains(QLatin1String("<y/>")));
}

void tst_FieldEditorDialogs::date_time_reads_writes_and_clears()
{
    auto ds = Row(QStringLiteral("select id, d from fld_t where id = 1"));
    {
        TfrmEditDateTimeField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("D")));
        auto *calendar = dialog.findChild<QCalendarWidget *>(QStringLiteral("mcrDatePart"));
        auto *time = dialog.findChild<QTimeEdit *>(QStringLiteral("dtrTimePart"));
        QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 6));
        QCOMPARE(time->time(), QTime(7, 8, 9));
        dialog.findChild<QAction *>(QStringLiteral("acnToOracle"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("TO_DATE('2024/05/06 07:08:09', 'YYYY/MM/DD HH24:MI:SS')"));
        calendar->setSelectedDate(QDate(2023, 12, 31));
        dialog.findChild<QAction *>(QStringLiteral("acnNow"))->trigger();
        QCOMPARE(calendar->selectedDate(), QDate(2023, 12, 31));
        time->setTime(QTime(23, 59, 58));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select to_char(d, 'YYYY-MM-DD HH24:MI:SS') from fld_t where id = 1")),
             QStringLiteral("2023-12-31 23:59:58"));
    RunOnSession(ds.get(), [&ds] { ds->Edit(); });
    {
        TfrmEditDateTimeField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("D")));
        dialog.findChild<QAction *>(QStringLiteral("acnClear"))->trigger();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select nvl(to_char(d), 'NULL') from fld_t where id = 1")),
             QStringLiteral("NULL"));
}

void tst_FieldEditorDialogs::timestamp_keeps_fraction_and_time_zone()
{
    auto ds = Row(QStringLiteral("select rowid, id, ts, tp from fld_t where id = 1"));
    {
        TfrmEditTimeStampField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("TS")));
        QCOMPARE(dialog.findChild<QCalendarWidget *>(QStringLiteral("mcrDatePart"))->selectedDate(),
                 QDate(2024, 3, 4));
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtHour"))->value(), 5);
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtMinute"))->value(), 6);
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtSecond"))->value(), 7);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtNanoSeconds"))->text(),
                 QStringLiteral("123456789"));
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtTZHour"))->value(), 2);
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtTZMinute"))->value(), 30);
        dialog.findChild<QLineEdit *>(QStringLiteral("edtNanoSeconds"))->setText(QStringLiteral("987654321"));
        dialog.findChild<QSpinBox *>(QStringLiteral("edtTZHour"))->setValue(-5);
        dialog.findChild<QSpinBox *>(QStringLiteral("edtTZMinute"))->setValue(0);
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        TfrmEditTimeStampField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("TP")));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtNanoSeconds"))->text(),
                 QStringLiteral("500000000"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtNanoSeconds"))->setText(QStringLiteral("250000"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select to_char(ts, 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM') from fld_t where id = 1")),
             QStringLiteral("2024-03-04 05:06:07.987654321 -05:00"));
    QCOMPARE(F->Value(QStringLiteral("select to_char(tp, 'HH24:MI:SS.FF9') from fld_t where id = 1")),
             QStringLiteral("05:06:07.000250000"));
    // A text that is no number keeps the dialog open.
    TTestDialogs::Asked = 0;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TTestDialogs>(); });
    FreeDialogManager();
    RunOnSession(ds.get(), [&ds] { ds->Edit(); });
    {
        TfrmEditTimeStampField dialog;
        dialog.SetField(&ds->FieldByName(QStringLiteral("TS")));
        QVERIFY(!dialog.ReadOnly());
        dialog.findChild<QLineEdit *>(QStringLiteral("edtNanoSeconds"))->setText(QStringLiteral("12x"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QVERIFY(dialog.result() != int(QDialog::Accepted));
    }
    ds->Cancel();
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
}

void tst_FieldEditorDialogs::timestamp_minute_and_second_stop_at_59()
{
    TfrmEditTimeStampField dialog;
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtHour"))->maximum(), 23);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtMinute"))->maximum(), 59);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtSecond"))->maximum(), 59);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtTZMinute"))->maximum(), 59);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("edtTZMinute"))->minimum(), -59);
}

void tst_FieldEditorDialogs::blob_loads_a_file_into_the_row()
{
    auto ds = Row(QStringLiteral("select rowid, id, pic from fld_t where id = 1"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.bin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("DEADBEEF00"));
    }
    TfrmEditBlobField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("PIC")));
    auto *size = dialog.findChild<QLabel *>(QStringLiteral("lblBlobSize"));
    QCOMPARE(size->text(), QStringLiteral("3 bytes"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
    dialog.LoadFromFile(path);
    QCOMPARE(size->text(), QStringLiteral("5 bytes"));
    // Saving to a file gives the same bytes back.
    dialog.SaveToFile(dir.filePath(QStringLiteral("out.bin")));
    QFile out(dir.filePath(QStringLiteral("out.bin")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray::fromHex("DEADBEEF00"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(F->Value(QStringLiteral("select rawtohex(pic) from fld_t where id = 1")),
             QStringLiteral("DEADBEEF00"));
    // Clearing empties it.
    TfrmEditBlobField second;
    second.SetField(&ds->FieldByName(QStringLiteral("PIC")));
    second.ClearValue();
    QCOMPARE(second.findChild<QLabel *>(QStringLiteral("lblBlobSize"))->text(), QStringLiteral("<empty>"));
    QVERIFY(!second.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
    second.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(F->Value(QStringLiteral("select nvl(rawtohex(pic), 'NULL') from fld_t where id = 1")),
             QStringLiteral("NULL"));
}

void tst_FieldEditorDialogs::hex_dialog_edits_raw_bytes()
{
    auto ds = Row(QStringLiteral("select id, bits from fld_t where id = 1"));
    TfrmEditHexBlobField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("BITS")));
    auto *hex = dialog.findChild<THexView *>(QStringLiteral("FHexEdit"));
    QVERIFY(hex);
    QCOMPARE(hex->Data(), QByteArray::fromHex("0A0B"));
    // Digits overwrite a byte a half at a time and append past the end; Delete removes a byte.
    hex->SetCaretPos(1);
    QTest::keyClicks(hex, QStringLiteral("ff70"));
    QCOMPARE(hex->Data(), QByteArray::fromHex("0AFF70"));
    hex->SetCaretPos(0);
    QTest::keyClick(hex, Qt::Key_Delete);
    QCOMPARE(hex->Data(), QByteArray::fromHex("FF70"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    PostOnSession(ds.get());
    QCOMPARE(F->Value(QStringLiteral("select rawtohex(bits) from fld_t where id = 1")),
             QStringLiteral("FF70"));
    // A read-only view ignores typing.
    hex->SetReadOnlyView(true);
    QTest::keyClicks(hex, QStringLiteral("11"));
    QCOMPARE(hex->Data(), QByteArray::fromHex("FF70"));
}

void tst_FieldEditorDialogs::rowid_dialog_explains_the_rowid()
{
    auto ds = Row(QStringLiteral("select rowid, id from fld_t where id = 1"), false);
    TfrmEditRowIDField dialog;
    dialog.SetField(&ds->FieldByName(QStringLiteral("ROWID")));
    QVERIFY(dialog.ReadOnly());
    auto label = [&dialog](const char *name) {
        return dialog.findChild<QLabel *>(QLatin1String(name));
    };
    QCOMPARE(label("lblRowID")->text(), ds->RowId());
    QVERIFY(QStringList({QStringLiteral("restricted"), QStringLiteral("extended")})
                .contains(label("lblType")->text()));
    bool ok = false;
    label("lblBlockNumber")->text().toInt(&ok);
    QVERIFY(ok);
    // Without SELECT ANY DICTIONARY the data file stays unknown, with a hint why.
    QCOMPARE(label("lblFileName")->text(), QStringLiteral("unknown"));
    QCOMPARE(label("lblTablespace")->text(), QStringLiteral("unknown"));
    QCOMPARE(label("lblFileName")->toolTip(),
             QStringLiteral("SELECT ANY DICTIONARY privilege is required to read this data"));
}

// The stored length of a row's LOB by its ROWID: characters of a CLOB and of an XMLTYPE's text,
// bytes of a BLOB; read from the dataset's schema and object or from its updating table.
void tst_FieldEditorDialogs::lob_length_is_read_by_rowid()
{
    F->Exec(QStringLiteral("create table \"Fld Mixed\" (id number primary key, \"Notes\" clob)"));
    F->Exec(QStringLiteral("insert into \"Fld Mixed\" values (1, rpad('x', 12345, 'x'))"));
    auto ds = Row(QStringLiteral("select rowid, notes, doc, pic from fld_t where id = 1"), false);
    const QString docLength = F->Value(QStringLiteral("select length(xmltype.getclobval(doc)) from fld_t where id = 1"));
    QVERIFY(docLength.toInt() > 0);
    const std::pair<const char *, QString> cases[] = {{"NOTES", QStringLiteral("11")}, {"DOC", docLength}, {"PIC", QStringLiteral("3")}};
    for (bool named : {false, true}) {
        if (named) {
            ds->SetSchemaName(QStringLiteral("DEMO"));
            ds->SetObjectName(QStringLiteral("FLD_T"));
        }
        for (const auto &[field, expected] : cases) {
            const std::optional<qint64> length = ReadLobLength(&ds->FieldByName(QLatin1String(field)));
            QVERIFY2(length, field);
            QCOMPARE(QString::number(*length), expected);
        }
    }
    auto mixed = Row(QStringLiteral("select rowid, \"Notes\" from \"Fld Mixed\""), false);
    QCOMPARE(ReadLobLength(&mixed->FieldByName(QStringLiteral("Notes"))).value_or(-1), qint64(12345));
    // Without a ROWID there is no row to read.
    auto plain = Row(QStringLiteral("select notes from fld_t"), false);
    QVERIFY(!ReadLobLength(&plain->FieldByName(QStringLiteral("NOTES"))));
}

BRENVO_TEST(tst_FieldEditorDialogs)
#include "tst_FieldEditorDialogs.moc"
