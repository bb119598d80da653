/*
 * Tests the field editors that sit on a dataset being edited, and the parser that turns a check
 * constraint into a list of allowed values. Each editor test opens a query on fe_t, puts the
 * dataset into edit or insert mode, binds a frame to one field with SetField, works the child
 * widget found by object name, and calls SaveData before reading the field back. The parser test
 * needs no frame or dataset, only condition text. The fixture and dataset are members, so init and
 * cleanup rebuild them around each test.
 */
#include "TestRegistry.h"

#include "ResultsTestUtil.h"
#include "../oracle/QueryFactoryTestUtil.h"

#include "core/ConfigManager.h"
#include "dac/OraField.h"
#include "results/FieldEditFrames.h"
#include "results/RecordDialogs.h"
#include "results/ResultGridModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class tst_FieldEditFrames : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so a row
    // never sees edits or sequence draws left by the one before.
    void init();
    void cleanup();

    void check_in_list_values_data();
    void check_in_list_values();
    void null_date_keys_data();
    void null_date_keys();
    void enumeration_takes_a_value_outside_its_list();
    void sequence_editor_draws_the_next_value();

private:
    std::unique_ptr<TResultsFixture> F;
    // Declared after the fixture that opens it, so it is also destroyed first if cleanup has not
    // run.
    std::unique_ptr<TBrenvoDataset> FData;
};

void tst_FieldEditFrames::init()
{
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table fe_t (id number(10) primary key, d date, status varchar2(10))"));
    F->Exec(QStringLiteral("insert into fe_t values (1, null, 'A')"));
    // Row 1 has a NULL date and row 2 a full date with time, which gives null_date_keys both
    // starting states.
    F->Exec(QStringLiteral("insert into fe_t values (2, to_date('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS'), null)"));
    F->Exec(QStringLiteral("create sequence fe_seq start with 41"));
    F->Exec(QStringLiteral("commit"));
}

void tst_FieldEditFrames::cleanup()
{
    // The dataset was opened through the fixture, so it goes first.
    FData.reset();
    F.reset();
}

void tst_FieldEditFrames::check_in_list_values_data()
{
    QTest::addColumn<QString>("Condition");
    QTest::addColumn<QStringList>("Values");
    // Splitting at each comma would give three pieces here; the comma in 'B,C' belongs to the
    // value, so two are expected.
    QTest::newRow("comma inside a value") << QStringLiteral("STATUS IN ('A','B,C')")
                                          << QStringList{QStringLiteral("A"), QStringLiteral("B,C")};
    QTest::newRow("doubled quote") << QStringLiteral("status in ('it''s', 'x')")
                                   << QStringList{QStringLiteral("it's"), QStringLiteral("x")};
    QTest::newRow("outer parentheses and blanks")
        << QStringLiteral("(STATUS IN ( 'NEW', 'OPEN','DONE' ))")
        << QStringList{QStringLiteral("NEW"), QStringLiteral("OPEN"), QStringLiteral("DONE")};
    // Unquoted numbers come back as their text.
    QTest::newRow("numbers") << QStringLiteral("STATUS IN (1, 2, 3)")
                             << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("quoted column") << QStringLiteral("\"STATUS\" IN ('A')") << QStringList{QStringLiteral("A")};
    // From here on an empty list is expected, because the condition does not confine STATUS to a
    // fixed set of values.
    QTest::newRow("not in") << QStringLiteral("STATUS NOT IN ('A','B')") << QStringList();
    // With ID = 5 a row passes whatever its STATUS, so offering only A would be misleading.
    QTest::newRow("further terms") << QStringLiteral("STATUS IN ('A') OR ID > 0") << QStringList();
    QTest::newRow("another column") << QStringLiteral("KIND IN ('A')") << QStringList();
    QTest::newRow("comparison") << QStringLiteral("SAL > 0") << QStringList();
    // The IN stands inside a string literal and must not be taken for the operator.
    QTest::newRow("text with IN") << QStringLiteral("STATUS = ' IN (X)'") << QStringList();
}

void tst_FieldEditFrames::check_in_list_values()
{
    QFETCH(QString, Condition);
    QFETCH(QStringList, Values);
    // The column is passed in upper case while one row writes it as status, so an unquoted name
    // has to match regardless of case.
    QCOMPARE(CheckConstraintEnumeration(Condition, QStringLiteral("STATUS")), Values);
}

void tst_FieldEditFrames::null_date_keys_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<bool>("Null");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("another key") << int(Qt::Key_Right) << false;
}

// A NULL date shows nothing and stays NULL unless a key other than the clearing ones shows the
// value; a date cleared by a key is written as NULL.
void tst_FieldEditFrames::null_date_keys()
{
    QFETCH(int, Key);
    QFETCH(bool, Null);
    // Ordering by id puts the NULL date first, so a single Next later reaches the filled one.
    FData = F->Open(QStringLiteral("select id, d from fe_t order by id"));
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    {
        TfreFieldEditDateTime frame;
        frame.SetField(&FData->FieldByName(QStringLiteral("D")), false);
        auto *picker = frame.findChild<TNullableDateTimeEdit *>(QStringLiteral("dtpDateTime"));
        QVERIFY(picker->IsNull());
        QCOMPARE(picker->text().trimmed(), QString());
        // On a NULL date, Right makes the value appear and the field becomes non-NULL on save,
        // while the three clearing keys leave it NULL.
        QTest::keyClick(picker, Qt::Key(Key), {}, -1);
        QCOMPARE(picker->IsNull(), Null);
        QCOMPARE(picker->text().trimmed().isEmpty(), Null);
        frame.SaveData();
        QCOMPARE(FData->FieldByName(QStringLiteral("D")).IsNull(), Null);
    }
    // Cancel drops whatever the first half saved into row 1, so only row 2 is changed when the
    // dataset is posted. The first frame has already gone out of scope here.
    RunOnSession(FData.get(), [this] {
        FData->Cancel();
        FData->Next();
        FData->Edit();
    });
    TfreFieldEditDateTime frame;
    frame.SetField(&FData->FieldByName(QStringLiteral("D")), false);
    auto *picker = frame.findChild<TNullableDateTimeEdit *>(QStringLiteral("dtpDateTime"));
    QVERIFY(!picker->IsNull());
    QCOMPARE(picker->text(), QStringLiteral("2024-05-06 07:08:09"));
    // The same keys now start from a filled date: Backspace, Delete and Escape clear it, and Right
    // leaves it as it was.
    QTest::keyClick(picker, Qt::Key(Key), {}, -1);
    frame.SaveData();
    QCOMPARE(FData->FieldByName(QStringLiteral("D")).IsNull(), Null);
    PostOnSession(FData.get());
    // Reads the stored row instead of the dataset's field; nvl turns NULL into text so that both
    // outcomes compare as strings.
    QCOMPARE(F->Value(QStringLiteral("select nvl(to_char(d, 'YYYY-MM-DD HH24:MI:SS'), 'NULL') from fe_t where id = 2")),
             Null ? QStringLiteral("NULL") : QStringLiteral("2024-05-06 07:08:09"));
}

void tst_FieldEditFrames::enumeration_takes_a_value_outside_its_list()
{
    FData = F->Open(QStringLiteral("select id, status from fe_t where id = 1"));
    RunOnSession(FData.get(), [this] { FData->Edit(); });
    TfreFieldEditEnumeration frame;
    frame.SetEnumeration({QStringLiteral("A"), QStringLiteral("B")});
    frame.SetField(&FData->FieldByName(QStringLiteral("STATUS")), false);
    auto *combo = frame.findChild<QComboBox *>(QStringLiteral("cbbValue"));
    // Being editable matters for the next step: setCurrentText on a read-only combo box ignores
    // text that matches no item, so Z would never arrive.
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->currentText(), QStringLiteral("A"));
    combo->setCurrentText(QStringLiteral("Z"));
    frame.SaveData();
    QCOMPARE(FData->FieldByName(QStringLiteral("STATUS")).AsString(), QStringLiteral("Z"));
}

void tst_FieldEditFrames::sequence_editor_draws_the_next_value()
{
    TScopedConfig config;
    FData = F->Open(QStringLiteral("select id, status from fe_t where id = 1"));
    RunOnSession(FData.get(), [this] { FData->Insert(); });
    // The sequence is set before the field because SetField may already need it: with AutoSequence
    // on, the number is there as soon as this returns. The returned edit belongs to the frame and
    // lives no longer than it does.
    auto make = [this](TfreFieldEditSequence &frame) {
        frame.SetSequence(QStringLiteral("DEMO"), QStringLiteral("FE_SEQ"), F->ConnID);
        frame.SetField(&FData->FieldByName(QStringLiteral("ID")), true);
        return frame.findChild<QLineEdit *>(QStringLiteral("edtValue"));
    };
    config.Mgr().SchemaBrowser()->Grid->AutoSequence = false;
    {
        TfreFieldEditSequence frame;
        QLineEdit *edit = make(frame);
        QVERIFY(edit->styleSheet().contains(QLatin1String("yellow")));
        QCOMPARE(edit->text(), QString());
        // The button asks first; Yes draws the next value.
        QString question;
        // The handler has to be in place before the click, since the click is what brings up the
        // question.
        TResultsFixture::OnModal([&question](QDialog *d) {
            if (auto *box = qobject_cast<QMessageBox *>(d)) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        frame.findChild<QToolButton *>(QStringLiteral("sbnLookup"))->click();
        QCOMPARE(question, QStringLiteral("Do you want to generate a sequence number for this field from DEMO.FE_SEQ?"));
        // fe_seq starts at 41 and nothing was drawn while AutoSequence was off, so the button gets
        // the first number.
        QCOMPARE(edit->text(), QStringLiteral("41"));
    }
    config.Mgr().SchemaBrowser()->Grid->AutoSequence = true;
    TfreFieldEditSequence frame;
    // The earlier 41 was never saved to the field, but a drawn number is not handed out again, so
    // this frame shows 42 without a click.
    QCOMPARE(make(frame)->text(), QStringLiteral("42"));
    frame.SaveData();
    QCOMPARE(FData->FieldByName(QStringLiteral("ID")).AsLargeInt(), qint64(42));
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file, and it
// must come after the class.
BRENVO_TEST(tst_FieldEditFrames)
#include "tst_FieldEditFrames.moc"
