#include "TestRegistry.h"

#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/ParametersDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_ParametersDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void every_type_goes_from_the_dialog_into_the_registry();
    void first_use_in_a_run_restores_the_last_confirmed_line();
    void cancel_changes_neither_registry_nor_settings();
    void unreadable_value_becomes_null_and_one_line_stays();

private:
    TParameter *Add(const QString &name, TParamType type = ptUndefined, const QString &text = {})
    {
        TParameter *p = FRegistry->AddParameter();
        p->Name = name;
        p->Datatype = type;
        p->SetValueAsString(text);
        return p;
    }
    static QStringList &Settings() { return *StandardEditorConfig()->SQLEditor->Parameters; }
    template <class T> static T *Child(TfrmParameterDialog &dialog, const QString &name)
    {
        T *w = dialog.findChild<T *>(name);
        if (w == nullptr) {
            qWarning("no widget %s", qPrintable(name));
        }
        return w;
    }

    std::unique_ptr<TParameterManager> FRegistry;
};

void tst_ParametersDialog::init()
{
    FRegistry = std::make_unique<TParameterManager>();
    ParameterManager = FRegistry.get();
    Settings().clear();
}

void tst_ParametersDialog::cleanup()
{
    ParameterManager = nullptr;
    FRegistry.reset();
    Settings().clear();
}

void tst_ParametersDialog::every_type_goes_from_the_dialog_into_the_registry()
{
    const QStringList names{"P_INT", "P_FLOAT", "P_STR", "P_WIDE", "P_LONG", "P_DATE", "P_BOOL", "P_CUR"};
    for (const QString &n : names) {
        Add(n);
    }
    TfrmParameterDialog dialog;
    dialog.ActualParameters = names;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Parameters"));
    const TParamType types[] = {ptInteger, ptFloat, ptString, ptWideString, ptLong, ptDate, ptBoolean, ptRefCursor};
    for (int i = 0; i < names.size(); ++i) {
        auto *type = Child<QComboBox>(dialog, QStringLiteral("paramtype%1").arg(i));
        QVERIFY(type);
        QCOMPARE(type->count(), 9);
        QCOMPARE(type->currentText(), QStringLiteral("?"));
        type->setCurrentText(ParamTypeNames().at(types[i]));
    }
    Child<QLineEdit>(dialog, "paramvalue0")->setText("5000000000");
    Child<QLineEdit>(dialog, "paramvalue1")->setText("2.5");
    Child<QLineEdit>(dialog, "paramvalue2")->setText("abc");
    Child<QLineEdit>(dialog, "paramvalue3")->setText("\u00e9t\u00e9");
    Child<QLineEdit>(dialog, "paramvalue4")->setText("-9000000000");
    auto *date = Child<QDateTimeEdit>(dialog, "paramvalue5");
    QVERIFY(date);
    QCOMPARE(date->text(), QStringLiteral("?"));
    date->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)));
    auto *toggle = Child<QCheckBox>(dialog, "paramvalue6");
    QVERIFY(toggle);
    toggle->setCheckState(Qt::Checked);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QCOMPARE(FRegistry->FindParameter("P_INT")->Value, QVariant(qint64(5000000000)));
    QCOMPARE(FRegistry->FindParameter("P_FLOAT")->Value, QVariant(2.5));
    QCOMPARE(FRegistry->FindParameter("P_STR")->Value, QVariant(QString("abc")));
    QCOMPARE(FRegistry->FindParameter("P_WIDE")->Datatype, ptWideString);
    QCOMPARE(FRegistry->FindParameter("P_WIDE")->Value, QVariant(QString("\u00e9t\u00e9")));
    QCOMPARE(FRegistry->FindParameter("P_LONG")->Value, QVariant(qint64(-9000000000)));
    QCOMPARE(FRegistry->FindParameter("P_DATE")->Value.toDateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)));
    QCOMPARE(FRegistry->FindParameter("P_BOOL")->Value, QVariant(true));
    QCOMPARE(FRegistry->FindParameter("P_CUR")->Datatype, ptRefCursor);
    QCOMPARE(Settings().size(), 8);
    QVERIFY(Settings().contains("P_INT,Integer,5000000000"));
    QVERIFY(Settings().contains("P_BOOL,Boolean,TRUE"));
    QVERIFY(Settings().contains("P_CUR,Ref cursor,Ref cursor"));

    // Each line restores its type and value in a later run, so the Boolean survives as well.
    TParameterManager later;
    ParameterManager = &later;
    for (const QString &n : names) {
        later.AddParameter()->Name = n;
    }
    TfrmParameterDialog again;
    again.ActualParameters = names;
    again.show();
    QCOMPARE(Child<QComboBox>(again, "paramtype6")->currentText(), QStringLiteral("Boolean"));
    QCOMPARE(Child<QCheckBox>(again, "paramvalue6")->checkState(), Qt::Checked);
    QCOMPARE(Child<QLineEdit>(again, "paramvalue0")->text(), QStringLiteral("5000000000"));
    QCOMPARE(Child<QDateTimeEdit>(again, "paramvalue5")->dateTime(),
             QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)));
    QCOMPARE(later.FindParameter("P_DATE")->Datatype, ptDate);
    ParameterManager = FRegistry.get();
}

void tst_ParametersDialog::first_use_in_a_run_restores_the_last_confirmed_line()
{
    Settings() << "ID,String,old" << "ID,Integer,42" << "IDX,Float,1.5";
    Add("ID");
    Add("KNOWN", ptString, "now");
    Settings() << "KNOWN,Integer,7";
    TfrmParameterDialog dialog;
    dialog.ActualParameters = {"ID", "KNOWN"};
    dialog.show();
    // The last of several lines wins; a name already typed in this run keeps its own value.
    QCOMPARE(Child<QComboBox>(dialog, "paramtype0")->currentText(), QStringLiteral("Integer"));
    QCOMPARE(Child<QLineEdit>(dialog, "paramvalue0")->text(), QStringLiteral("42"));
    QCOMPARE(Child<QComboBox>(dialog, "paramtype1")->currentText(), QStringLiteral("String"));
    QCOMPARE(Child<QLineEdit>(dialog, "paramvalue1")->text(), QStringLiteral("now"));
}

void tst_ParametersDialog::cancel_changes_neither_registry_nor_settings()
{
    Add("A", ptString, "keep");
    TfrmParameterDialog dialog;
    dialog.ActualParameters = {"A"};
    dialog.show();
    Child<QComboBox>(dialog, "paramtype0")->setCurrentText("Integer");
    Child<QLineEdit>(dialog, "paramvalue0")->setText("5");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(FRegistry->FindParameter("A")->Datatype, ptString);
    QCOMPARE(FRegistry->FindParameter("A")->Value, QVariant(QString("keep")));
    QVERIFY(Settings().isEmpty());
}

void tst_ParametersDialog::unreadable_value_becomes_null_and_one_line_stays()
{
    Add("X", ptString, "abc");
    Settings() << "x,String,older" << "Y,Integer,1";
    for (int run = 0; run < 2; ++run) {
        TfrmParameterDialog dialog;
        dialog.ActualParameters = {"X"};
        dialog.show();
        QCOMPARE(Child<QLineEdit>(dialog, "paramvalue0")->text(),
                 run == 0 ? QStringLiteral("abc") : QStringLiteral("?"));
        Child<QComboBox>(dialog, "paramtype0")->setCurrentText("Integer");
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    }
    QVERIFY(!FRegistry->FindParameter("X")->Value.isValid());
    QCOMPARE(FRegistry->FindParameter("X")->Datatype, ptInteger);
    QCOMPARE(Settings(), (QStringList{"Y,Integer,1", "X,Integer,"}));
}

BRENVO_TEST(tst_ParametersDialog)
#include "tst_ParametersDialog.moc"
