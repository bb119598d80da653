// The storage dialogs: the script each builds from its controls for the cases that matter, and
// the run of that script against the embedded database, read back from the dictionary.

#include "TestRegistry.h"
#include "ToolDialogTestUtil.h"

#include "browser/ToolStorageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Applies edits written as "name=value;..." to the resize and add dialogs' controls: size, unit,
// inc, incunit, max, maxunit (numbers and units), auto, unlimited (0 or 1), file (a file name).
template <class TDialog> void Edit(TDialog &Dialog, const QString &Edits)
{
    for (const QString &edit : Edits.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = edit.section(QLatin1Char('='), 0, 0);
        const QString value = edit.section(QLatin1Char('='), 1);
        auto unit = [&](QComboBox *Box) {
            QVERIFY(Box->findText(value) >= 0);
            Box->setCurrentIndex(Box->findText(value));
        };
        if (key == QLatin1String("size")) {
            Dialog.edtSize->setValue(value.toDouble());
        } else if (key == QLatin1String("unit")) {
            unit(Dialog.cbbSizeUnit);
        } else if (key == QLatin1String("inc")) {
            Dialog.edtIncrement->setValue(value.toDouble());
        } else if (key == QLatin1String("incunit")) {
            unit(Dialog.cbbIncrementUnit);
        } else if (key == QLatin1String("max")) {
            Dialog.edtMaxSize->setValue(value.toDouble());
        } else if (key == QLatin1String("maxunit")) {
            unit(Dialog.cbbMaxSizeUnit);
        } else if (key == QLatin1String("auto")) {
            Dialog.chkAutoExtend->setChecked(value == QLatin1String("1"));
        } else if (key == QLatin1String("unlimited")) {
            Dialog.chkUnlimited->setChecked(value == QLatin1String("1"));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown edit ") + key));
        }
    }
}

QString Shown(const QDoubleSpinBox *Edit, const QComboBox *Unit)
{
    return StorageNumberText(Edit) + QLatin1Char(' ') + Unit->currentText()
           + (Edit->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
}

// The dialog database with a SYSTEM session: storage is administered by a DBA.
class TStorageFixture : public TToolFixture
{
public:
    TStorageFixture()
    {
        Sys = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                        DatabasePath());
    }
    void Run(const QString &SQL) { Exec(SQL, Sys); }
    TConnID Sys = NoConnection;
};

// The rows of a dictionary query, "|" between values and a line break between rows.
QString Rows(TStorageFixture &F, const QString &SQL)
{
    auto ds = F.Open(SQL, F.Sys);
    QStringList rows;
    for (; !ds->Eof(); ds->Next()) {
        QStringList values;
        for (int i = 0; i < ds->FieldCount(); ++i) {
            values << ds->Fields(i).AsString();
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

const QString FileQuery = QStringLiteral(
    "select bytes, autoextensible, maxbytes, increment_by * 4096 from dba_data_files "
    "where tablespace_name = 'DLG_TS' union all select bytes, autoextensible, maxbytes, "
    "increment_by * 4096 from dba_temp_files where tablespace_name = 'DLG_TMP'");

} // namespace

class tst_StorageDialogs : public QObject
{
    Q_OBJECT
private slots:
    void resize_data();
    void resize();
    void add_file_data();
    void add_file();
    void quota_data();
    void quota();
    void create_tablespace_data();
    void create_tablespace();
    void create_tablespace_file_rows();
    void refused_fields_keep_the_dialog_open();
};

void tst_StorageDialogs::resize_data()
{
    QTest::addColumn<QString>("create");   // the file clause of the tablespace DLG_TS
    QTest::addColumn<QString>("file");     // the file the dialog resizes
    QTest::addColumn<QString>("opened");   // size, increment, maximum and the two check boxes
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("after");    // the file's row afterwards; empty: nothing runs
    const QString a = QStringLiteral("create tablespace dlg_ts datafile '/d/a.dbf' ");
    QTest::newRow("unchanged builds nothing")
        << a + "size 100M" << "/d/a.dbf"
        << "100 M|0 M (disabled)|100 M (disabled)|auto 0|unlimited 0"
        << "" << "" << "";
    QTest::newRow("only the unit changes")
        << a + "size 100M" << "/d/a.dbf"
        << "100 M|0 M (disabled)|100 M (disabled)|auto 0|unlimited 0"
        << "unit=K" << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  RESIZE 100K;"
        << "102400|NO|0|0";
    QTest::newRow("a size of kibibytes")
        << a + "size 1028K" << "/d/a.dbf"
        << "1028 K|0 M (disabled)|1028 K (disabled)|auto 0|unlimited 0"
        << "size=2048" << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  RESIZE 2048K;"
        << "2097152|NO|0|0";
    QTest::newRow("a 40 GiB file opens as it is")
        << a + "size 40G" << "/d/a.dbf"
        << "40960 M|0 M (disabled)|40960 M (disabled)|auto 0|unlimited 0"
        << "" << "" << "";
    QTest::newRow("a 40 GiB file grows")
        << a + "size 40G" << "/d/a.dbf"
        << "40960 M|0 M (disabled)|40960 M (disabled)|auto 0|unlimited 0"
        << "size=40961" << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  RESIZE 40961M;"
        << "42950721536|NO|0|0";
    QTest::newRow("a maximum of 1 GiB")
        << a + "size 1M autoextend on next 64K maxsize 1G" << "/d/a.dbf"
        << "1 M|64 K|1024 M|auto 1|unlimited 0"
        << "" << "" << "";
    QTest::newRow("the largest maximum opens as unlimited")
        << a + "size 1M autoextend on next 1M maxsize unlimited" << "/d/a.dbf"
        << "1 M|1 M|0 M (disabled)|auto 1|unlimited 1"
        << "" << "" << "";
    QTest::newRow("autoextend off")
        << a + "size 1M autoextend on next 64K maxsize 1G" << "/d/a.dbf"
        << "1 M|64 K|1024 M|auto 1|unlimited 0"
        << "auto=0" << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  AUTOEXTEND OFF;"
        << "1048576|NO|0|0";
    QTest::newRow("unlimited maximum")
        << a + "size 1M autoextend on next 64K maxsize 1G" << "/d/a.dbf"
        << "1 M|64 K|1024 M|auto 1|unlimited 0"
        << "unlimited=1"
        << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  AUTOEXTEND ON\n  NEXT 64K\n  MAXSIZE UNLIMITED;"
        << "1048576|YES|34359721984|65536";
    QTest::newRow("autoextend on, size and maximum")
        << a + "size 1M" << "/d/a.dbf"
        << "1 M|0 M (disabled)|1 M (disabled)|auto 0|unlimited 0"
        << "size=3;auto=1;inc=512;incunit=K;max=20"
        << "ALTER DATABASE\n  DATAFILE '/d/a.dbf'\n  RESIZE 3M;\nALTER DATABASE\n  DATAFILE '/d/a.dbf'\n"
           "  AUTOEXTEND ON\n  NEXT 512K\n  MAXSIZE 20M;"
        << "3145728|YES|20971520|524288";
    QTest::newRow("a file name with a quote")
        << "create tablespace dlg_ts datafile '/d/o''neil.dbf' size 1M" << "/d/o'neil.dbf"
        << "1 M|0 M (disabled)|1 M (disabled)|auto 0|unlimited 0"
        << "size=2" << "ALTER DATABASE\n  DATAFILE '/d/o''neil.dbf'\n  RESIZE 2M;"
        << "2097152|NO|0|0";
    QTest::newRow("a temporary file")
        << "create temporary tablespace dlg_tmp tempfile '/d/t.dbf' size 2M" << "/d/t.dbf"
        << "2 M|0 M (disabled)|2 M (disabled)|auto 0|unlimited 0"
        << "size=4" << "ALTER DATABASE\n  TEMPFILE '/d/t.dbf'\n  RESIZE 4M;"
        << "4194304|NO|0|0";
}

void tst_StorageDialogs::resize()
{
    QFETCH(QString, create);
    QFETCH(QString, file);
    QFETCH(QString, opened);
    QFETCH(QString, edits);
    QFETCH(QString, script);
    QFETCH(QString, after);
    TStorageFixture f;
    TKeywordCase upper(ccUpper);
    f.Run(create);
    TMessageAnswers answers;
    TfrmToolDatafileResize dialog(nullptr, f.Sys, QStringLiteral("DEMO"), file);
    QCOMPARE(dialog.lblFileName->text(), file);
    QCOMPARE(QStringList({Shown(dialog.edtSize, dialog.cbbSizeUnit),
                          Shown(dialog.edtIncrement, dialog.cbbIncrementUnit),
                          Shown(dialog.edtMaxSize, dialog.cbbMaxSizeUnit),
                          QStringLiteral("auto %1").arg(int(dialog.chkAutoExtend->isChecked())),
                          QStringLiteral("unlimited %1").arg(int(dialog.chkUnlimited->isChecked()))})
                 .join(QLatin1Char('|')),
             opened);
    Edit(dialog, edits);
    QCOMPARE(ScriptText(dialog), script);
    if (after.isEmpty()) {
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{QStringLiteral("There is nothing to do!")});
        return;
    }
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
    QVERIFY(!dialog.mmoOutput->toPlainText().isEmpty());
    QCOMPARE(Rows(f, FileQuery), after);
    // Opened again, the dialog shows what ran and builds nothing.
    TfrmToolDatafileResize again(nullptr, f.Sys, QStringLiteral("DEMO"), file);
    QCOMPARE(ScriptText(again), QString());
}

void tst_StorageDialogs::add_file_data()
{
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("tablespace");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("after"); // the tablespace's files afterwards
    const QString ts = QStringLiteral("create tablespace dlg_ts datafile '/d/a.dbf' size 1M");
    const QString tmp = QStringLiteral("create temporary tablespace dlg_tmp tempfile '/d/t.dbf' size 1M");
    QTest::newRow("autoextend off")
        << ts << "DLG_TS" << "/d/b.dbf" << "size=2"
        << "ALTER TABLESPACE DLG_TS\n  ADD DATAFILE '/d/b.dbf'\n  SIZE 2M\n  AUTOEXTEND OFF\n/"
        << "1048576|NO|0|0\n2097152|NO|0|0";
    QTest::newRow("autoextend with a maximum")
        << ts << "DLG_TS" << "/d/b.dbf" << "size=512;unit=K;auto=1;inc=64;incunit=K;max=300"
        << "ALTER TABLESPACE DLG_TS\n  ADD DATAFILE '/d/b.dbf'\n  SIZE 512K\n  AUTOEXTEND ON\n"
           "  NEXT 64K\n  MAXSIZE 300M\n/"
        << "1048576|NO|0|0\n524288|YES|314572800|65536";
    QTest::newRow("unlimited maximum")
        << ts << "DLG_TS" << "/d/b.dbf" << "size=1;auto=1;inc=1;unlimited=1"
        << "ALTER TABLESPACE DLG_TS\n  ADD DATAFILE '/d/b.dbf'\n  SIZE 1M\n  AUTOEXTEND ON\n"
           "  NEXT 1M\n  MAXSIZE UNLIMITED\n/"
        << "1048576|NO|0|0\n1048576|YES|34359721984|1048576";
    QTest::newRow("a temporary tablespace takes a temporary file")
        << tmp << "DLG_TMP" << "/d/t2.dbf" << "size=3"
        << "ALTER TABLESPACE DLG_TMP\n  ADD TEMPFILE '/d/t2.dbf'\n  SIZE 3M\n  AUTOEXTEND OFF\n/"
        << "1048576|NO|0|0\n3145728|NO|0|0";
    QTest::newRow("a file name with a quote, a mixed-case tablespace")
        << "create tablespace \"Dlg Ts\" datafile '/d/a.dbf' size 1M" << "Dlg Ts" << "/d/it's.dbf"
        << "size=2"
        << "ALTER TABLESPACE \"Dlg Ts\"\n  ADD DATAFILE '/d/it''s.dbf'\n  SIZE 2M\n  AUTOEXTEND OFF\n/"
        << "1048576|NO|0|0\n2097152|NO|0|0";
    QTest::newRow("a 40 GiB file")
        << ts << "DLG_TS" << "/d/b.dbf" << "size=40960"
        << "ALTER TABLESPACE DLG_TS\n  ADD DATAFILE '/d/b.dbf'\n  SIZE 40960M\n  AUTOEXTEND OFF\n/"
        << "1048576|NO|0|0\n42949672960|NO|0|0";
}

void tst_StorageDialogs::add_file()
{
    QFETCH(QString, create);
    QFETCH(QString, tablespace);
    QFETCH(QString, file);
    QFETCH(QString, edits);
    QFETCH(QString, script);
    QFETCH(QString, after);
    TStorageFixture f;
    TKeywordCase upper(ccUpper);
    f.Run(create);
    TMessageAnswers answers;
    TfrmToolDatafileAdd dialog(nullptr, f.Sys, QStringLiteral("DEMO"), tablespace);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add new datafile to tablespace ") + tablespace);
    dialog.edtFileName->setText(file);
    Edit(dialog, edits);
    QCOMPARE(ScriptText(dialog), script);
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
    const QString files = QStringLiteral(
        "select bytes, autoextensible, maxbytes, increment_by * 4096 from (select file_id, bytes, "
        "autoextensible, maxbytes, increment_by, tablespace_name from dba_data_files union all "
        "select file_id, bytes, autoextensible, maxbytes, increment_by, tablespace_name from "
        "dba_temp_files) where tablespace_name = '%1' order by file_id");
    QCOMPARE(Rows(f, files.arg(tablespace)), after);
}

void tst_StorageDialogs::quota_data()
{
    QTest::addColumn<QString>("edits"); // "unlimited", or the number and unit
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("maxBytes");
    // Oracle keeps no quota row for a quota of 0 on a tablespace the user has nothing in.
    QTest::newRow("0 M") << "0 M" << "ALTER USER DLG_U\n  QUOTA 0M ON DLG_TS;" << "<no row>";
    QTest::newRow("kibibytes") << "640 K" << "ALTER USER DLG_U\n  QUOTA 640K ON DLG_TS;" << "655360";
    QTest::newRow("beyond the old field limit")
        << "40000 M" << "ALTER USER DLG_U\n  QUOTA 40000M ON DLG_TS;" << "41943040000";
    QTest::newRow("unlimited") << "unlimited" << "ALTER USER DLG_U\n  QUOTA UNLIMITED ON DLG_TS;" << "-1";
}

void tst_StorageDialogs::quota()
{
    QFETCH(QString, edits);
    QFETCH(QString, script);
    QFETCH(QString, maxBytes);
    TStorageFixture f;
    TKeywordCase upper(ccUpper);
    f.Run(QStringLiteral("create tablespace dlg_ts datafile '/d/a.dbf' size 1M"));
    f.Run(QStringLiteral("create user dlg_u identified by pw quota 1M on dlg_ts"));
    TMessageAnswers answers;
    TfrmToolSetQuota dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QStringLiteral("DLG_TS"));
    QVERIFY(dialog.cbbTablespace->currentIndex() == 0);
    QCOMPARE(dialog.cbbUser->currentIndex(), -1);
    QVERIFY(dialog.rbnSize->isChecked());
    dialog.SetTablespace(QStringLiteral("DLG_TS"));
    dialog.SetUser(QStringLiteral("dlg_u")); // exact text only
    QCOMPARE(dialog.cbbUser->currentIndex(), -1);
    dialog.SetUser(QStringLiteral("DLG_U"));
    QCOMPARE(dialog.cbbUser->currentText(), QStringLiteral("DLG_U"));
    if (edits == QLatin1String("unlimited")) {
        dialog.rbnUnlimited->setChecked(true);
    } else {
        dialog.edtQuota->setValue(edits.section(QLatin1Char(' '), 0, 0).toDouble());
        dialog.cbbQuotaUnit->setCurrentIndex(dialog.cbbQuotaUnit->findText(edits.section(QLatin1Char(' '), 1)));
    }
    QCOMPARE(ScriptText(dialog), script);
    QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
    QCOMPARE(f.Value(QStringLiteral("select max_bytes from dba_ts_quotas where username = 'DLG_U' "
                                    "and tablespace_name = 'DLG_TS'"), f.Sys),
             maxBytes);
}

namespace {

// One row of the file form: name, size, unit, reuse, autoextend.
struct TFileRow
{
    QString Name;
    double Size;
    QString Unit;
    bool Reuse;
    bool AutoExtend;
};

// Adds a row through "&Add" and the file form, filled and confirmed.
void AddRow(TfrmToolCreateNewTablespace &Dialog, const TFileRow &Row)
{
    TResultsFixture::OnModal([Row](QDialog *Modal) {
        auto *form = qobject_cast<TfrmToolCreateTablespaceDatafile *>(Modal);
        QVERIFY(form);
        form->edtFileName->setText(Row.Name);
        form->edtSize->setValue(Row.Size);
        form->cbbSizeUnit->setCurrentIndex(form->cbbSizeUnit->findText(Row.Unit));
        form->chkReuse->setChecked(Row.Reuse);
        form->chkAutoExtend->setChecked(Row.AutoExtend);
        form->btnOk->click();
    });
    Dialog.btnAdd->click();
    CloseUnansweredMessages();
}

QString RowTexts(const QTreeWidget *List)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = List->topLevelItem(i);
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

void tst_StorageDialogs::create_tablespace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("after"); // contents and files from the dictionary
    QTest::newRow("permanent with two files")
        << "dlg_new" << 0
        << "CREATE TABLESPACE DLG_NEW\n  DATAFILE '/d/n1.dbf' SIZE 10M AUTOEXTEND ON\n"
           " ,'/d/n''2.dbf' SIZE 512K REUSE AUTOEXTEND OFF\n/"
        << "DLG_NEW|PERMANENT|/d/n1.dbf|10485760|YES\nDLG_NEW|PERMANENT|/d/n'2.dbf|524288|NO";
    QTest::newRow("temporary with two files")
        << "dlg_new" << 1
        << "CREATE TEMPORARY TABLESPACE DLG_NEW\n  TEMPFILE '/d/n1.dbf' SIZE 10M AUTOEXTEND ON\n"
           " ,'/d/n''2.dbf' SIZE 512K REUSE AUTOEXTEND OFF\n/"
        << "DLG_NEW|TEMPORARY|/d/n1.dbf|10485760|YES\nDLG_NEW|TEMPORARY|/d/n'2.dbf|524288|NO";
    QTest::newRow("undo, a mixed-case name")
        << "\"Dlg New\"" << 2
        << "CREATE UNDO TABLESPACE \"Dlg New\"\n  DATAFILE '/d/n1.dbf' SIZE 10M AUTOEXTEND ON\n"
           " ,'/d/n''2.dbf' SIZE 512K REUSE AUTOEXTEND OFF\n/"
        << "Dlg New|UNDO|/d/n1.dbf|10485760|YES\nDlg New|UNDO|/d/n'2.dbf|524288|NO";
}

void tst_StorageDialogs::create_tablespace()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, script);
    QFETCH(QString, after);
    TStorageFixture f;
    TKeywordCase upper(ccUpper);
    TMessageAnswers answers;
    TfrmToolCreateNewTablespace dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QStringLiteral("USERS"));
    QCOMPARE(dialog.cbbType->currentText(), QStringLiteral("Permanent"));
    dialog.edtName->setText(name);
    dialog.cbbType->setCurrentIndex(type);
    AddRow(dialog, {QStringLiteral("/d/n1.dbf"), 10, QStringLiteral("M"), false, true});
    AddRow(dialog, {QStringLiteral("/d/n'2.dbf"), 512, QStringLiteral("K"), true, false});
    QCOMPARE(RowTexts(dialog.lvFiles),
             QStringLiteral("/d/n1.dbf|10M| |ON\n/d/n'2.dbf|512K|Y|OFF"));
    // the last heading shows whole in the dialog as it opens
    dialog.show();
    QVERIFY(dialog.lvFiles->header()->sectionViewportPosition(3) + dialog.lvFiles->header()->sectionSize(3) <=
            dialog.lvFiles->viewport()->width());
    QVERIFY(dialog.lvFiles->header()->sectionSize(3) >= dialog.lvFiles->header()->sectionSizeHint(3));
    dialog.hide();
    QCOMPARE(ScriptText(dialog), script);
    TMessageAnswers run;
    QVERIFY2(RunOk(dialog), qPrintable(run.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
    QCOMPARE(Rows(f, QStringLiteral(
                         "select t.tablespace_name, t.contents, f.file_name, f.bytes, f.autoextensible "
                         "from dba_tablespaces t, (select tablespace_name, file_name, bytes, autoextensible, file_id "
                         "from dba_data_files union all select tablespace_name, file_name, bytes, autoextensible, "
                         "file_id from dba_temp_files) f where f.tablespace_name = t.tablespace_name "
                         "and upper(t.tablespace_name) like 'DLG_NEW' order by f.file_id")),
             after);
}

void tst_StorageDialogs::create_tablespace_file_rows()
{
    TStorageFixture f;
    TfrmToolCreateNewTablespace dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QString());
    // Edit and delete without a row do nothing, and show no form.
    int shown = 0;
    TResultsFixture::OnModal([&shown](QDialog *) { ++shown; });
    dialog.btnEdit->click();
    dialog.btnDelete->click();
    QCOMPARE(shown, 0);
    AddRow(dialog, {QStringLiteral("/d/a.dbf"), 250, QStringLiteral("K"), true, false});
    AddRow(dialog, {QStringLiteral("/d/b.dbf"), 1, QStringLiteral("M"), false, true});
    // A cancelled form adds nothing.
    TResultsFixture::OnModal([](QDialog *Modal) { Modal->reject(); });
    dialog.btnAdd->click();
    QCOMPARE(dialog.lvFiles->topLevelItemCount(), 2);
    // The form opens filled from the row (250K: 250 and K), and its OK rewrites the row.
    dialog.lvFiles->setCurrentItem(dialog.lvFiles->topLevelItem(0));
    QString opened;
    TResultsFixture::OnModal([&opened](QDialog *Modal) {
        auto *form = qobject_cast<TfrmToolCreateTablespaceDatafile *>(Modal);
        QVERIFY(form);
        opened = QStringList{form->edtFileName->text(), StorageNumberText(form->edtSize),
                             form->cbbSizeUnit->currentText(),
                             QString::number(int(form->chkReuse->isChecked())),
                             QString::number(int(form->chkAutoExtend->isChecked()))}
                     .join(QLatin1Char('|'));
        form->edtFileName->setText(QStringLiteral("/d/c.dbf"));
        form->edtSize->setValue(3);
        form->cbbSizeUnit->setCurrentIndex(form->cbbSizeUnit->findText(QStringLiteral("M")));
        form->chkReuse->setChecked(false);
        form->chkAutoExtend->setChecked(true);
        form->btnOk->click();
    });
    dialog.btnEdit->click();
    QCOMPARE(opened, QStringLiteral("/d/a.dbf|250|K|1|0"));
    QCOMPARE(RowTexts(dialog.lvFiles), QStringLiteral("/d/c.dbf|3M| |ON\n/d/b.dbf|1M| |ON"));
    dialog.lvFiles->setCurrentItem(dialog.lvFiles->topLevelItem(1));
    dialog.btnDelete->click();
    QCOMPARE(RowTexts(dialog.lvFiles), QStringLiteral("/d/c.dbf|3M| |ON"));
    CloseUnansweredMessages();
}

void tst_StorageDialogs::refused_fields_keep_the_dialog_open()
{
    TStorageFixture f;
    {
        TMessageAnswers answers;
        TfrmToolCreateNewTablespace dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QString());
        dialog.edtName->setText(QStringLiteral("dlg_new"));
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts,
                 QStringList{QStringLiteral("At least one datafile should be specified for the tablespace")});
        dialog.edtName->setText(QStringLiteral("dlg new"));
        AddRow(dialog, {QStringLiteral("/d/a.dbf"), 1, QStringLiteral("M"), false, false});
        TMessageAnswers refused;
        QVERIFY(!RunOk(dialog));
        QCOMPARE(refused.Texts.size(), 1);
        QVERIFY2(refused.Texts[0].contains(QStringLiteral("name")), qPrintable(refused.Texts[0]));
    }
    {
        TMessageAnswers answers;
        TfrmToolDatafileAdd dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QStringLiteral("USERS"));
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{QStringLiteral("Enter the name of the new file.")});
    }
    {
        TMessageAnswers answers;
        TfrmToolSetQuota dialog(nullptr, f.Sys, QStringLiteral("DEMO"), QString());
        QVERIFY(!RunOk(dialog));
        QCOMPARE(answers.Texts, QStringList{QStringLiteral("Choose the user.")});
    }
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dba_tablespaces where tablespace_name like 'DLG%'"), f.Sys),
             QStringLiteral("0"));
}

BRENVO_TEST(tst_StorageDialogs)
#include "tst_StorageDialogs.moc"
