#include "TestRegistry.h"

#include "ResultsTestUtil.h"

#include "core/ConfigManager.h"
#include "core/UnbuiltActions.h"
#include "results/ExportDialog.h"
#include "results/GridSeams.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The "Export" dialog through its named widgets, and the result grids' export behind it.
class tst_ExportDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void format_and_target_rules();
    void multiple_files_and_select_all();
    void ok_checks();
    void parameters_saved_and_read_back();
    void print_mode();
    void grid_export_runs_through_the_dialog();
    void table_without_dataset_lists_its_columns();
    void grid_export_keeps_a_dot_in_the_browsed_table_name();

private:
    template <class T> T *W(QWidget *Dialog, const char *Name)
    {
        T *w = Dialog->findChild<T *>(QLatin1String(Name));
        if (!w) {
            qFatal("no widget %s", Name);
        }
        return w;
    }
    bool PageVisible(TfrmExportOutputDialog &D, const char *Name)
    {
        return D.pgcPages->isTabVisible(D.pgcPages->indexOf(W<QWidget>(&D, Name)));
    }
    std::unique_ptr<TResultsFixture> F;
    std::unique_ptr<TConfigManager> FConfig;
    TConfigManager *FOldConfig = nullptr;
    std::unique_ptr<TBrenvoDataset> FData;
};

void tst_ExportDialog::init()
{
    FOldConfig = ConfigManager;
    FConfig = std::make_unique<TConfigManager>();
    ConfigManager = FConfig.get();
    F = std::make_unique<TResultsFixture>();
    F->Exec(QStringLiteral("create table dlg_t (id number(5), name varchar2(20))"));
    F->Exec(QStringLiteral("insert into dlg_t values (1, 'a,b')"));
    F->Exec(QStringLiteral("insert into dlg_t values (2, 'c')"));
    FData = F->Open(QStringLiteral("select id, name from dlg_t order by id"));
}

void tst_ExportDialog::cleanup()
{
    FData.reset();
    F.reset();
    ConfigManager = FOldConfig;
    FConfig.reset();
}

void tst_ExportDialog::format_and_target_rules()
{
    TExportParameters p;
    p.Load();
    p.DataSet = FData.get();
    p.ExportFileName = QStringLiteral("/tmp/out.sql");
    p.ExportTarget = etFile;
    TfrmExportOutputDialog d(nullptr, &p);
    auto *format = W<QComboBox>(&d, "cbxFormat");
    auto *file = W<QLineEdit>(&d, "edtFilename");
    format->setCurrentIndex(efCSV);
    QCOMPARE(file->text(), QStringLiteral("/tmp/out.csv"));
    QVERIFY(PageVisible(d, "tsCSV"));
    QVERIFY(!PageVisible(d, "tsSQL"));
    QVERIFY(PageVisible(d, "tsSelection"));
    format->setCurrentIndex(efHTML);
    QCOMPARE(file->text(), QStringLiteral("/tmp/out.html"));
    QVERIFY(PageVisible(d, "tsHTML"));
    QVERIFY(!PageVisible(d, "tsCSV"));
    format->setCurrentIndex(efSQLDelete);
    QCOMPARE(file->text(), QStringLiteral("/tmp/out.sql"));
    QVERIFY(PageVisible(d, "tsSQL"));
    format->setCurrentIndex(efTXT);
    QVERIFY(PageVisible(d, "tsText"));
    QVERIFY(!PageVisible(d, "tsSQL"));

    QVERIFY(file->isEnabled());
    QVERIFY(W<QCheckBox>(&d, "chkViewExport")->isEnabled());
    QVERIFY(!W<QCheckBox>(&d, "chkMultiFile")->isEnabled()); // a dataset, not a table list
    W<QRadioButton>(&d, "rbClipboard")->setChecked(true);
    QVERIFY(!file->isEnabled());
    QVERIFY(!W<QWidget>(&d, "btnFileName")->isEnabled());
    QVERIFY(!W<QCheckBox>(&d, "chkViewExport")->isEnabled());
    // The SQL editor's dataset is exported as it is: the where clause cannot be given.
    TExportParameters q;
    q.DataSet = FData.get();
    q.WhereClauseAllowed = false;
    TfrmExportOutputDialog d2(nullptr, &q);
    QVERIFY(!W<QWidget>(&d2, "mmoWhere")->isEnabled());
    q.WhereClauseAllowed = true;
    TfrmExportOutputDialog d3(nullptr, &q);
    QCOMPARE(d3.lblWhere->text(), QStringLiteral("Where clause (dataset will be reopened)"));
}

void tst_ExportDialog::multiple_files_and_select_all()
{
    TExportParameters p; // a table-list export: no dataset, no table
    p.TableList = QStringList({"EMP", "DEPT"});
    p.ExportTarget = etFile;
    p.ViewExport = true;
    TfrmExportOutputDialog d(nullptr, &p);
    auto *multi = W<QCheckBox>(&d, "chkMultiFile");
    auto *view = W<QCheckBox>(&d, "chkViewExport");
    QVERIFY(multi->isEnabled());
    QVERIFY(!PageVisible(d, "tsSelection"));
    QVERIFY(view->isChecked());
    multi->setChecked(true);
    QVERIFY(!view->isChecked());
    multi->setChecked(false);
    QVERIFY(view->isChecked());

    TExportParameters q;
    q.DataSet = FData.get();
    TfrmExportOutputDialog d2(nullptr, &q);
    auto *list = W<QListWidget>(&d2, "clbColumns");
    QCOMPARE(list->count(), 2);
    const auto checked = [list] {
        int n = 0;
        for (int i = 0; i < list->count(); ++i) {
            n += list->item(i)->checkState() == Qt::Checked;
        }
        return n;
    };
    QCOMPARE(checked(), 2);
    auto *select = W<QPushButton>(&d2, "btnSelect");
    select->click();
    QCOMPARE(checked(), 0);
    select->click();
    QCOMPARE(checked(), 2);
    select->click();
    QCOMPARE(checked(), 0);
}

void tst_ExportDialog::ok_checks()
{
    QTemporaryDir dir;
    TExportParameters p;
    p.Load();
    p.DataSet = FData.get();
    p.ExportTarget = etFile;
    p.ExportFileName.clear();
    TfrmExportOutputDialog d(nullptr, &p);
    QStringList messages;
    TResultsFixture::OnModal([&messages](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            messages << box->text();
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click() : box->accept();
        }
    });
    d.setResult(-1);
    W<QLineEdit>(&d, "edtFilename")->setText(QStringLiteral("  "));
    d.accept();
    QCOMPARE(messages, QStringList({"Filename must have a value..."}));
    QCOMPARE(d.result(), -1);

    const QString existing = dir.filePath(QStringLiteral("x.sql"));
    QFile(existing).open(QIODevice::WriteOnly);
    W<QLineEdit>(&d, "edtFilename")->setText(existing);
    d.accept();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1], QStringLiteral("File %1\ralready exists and will be deleted.").arg(existing));
    QCOMPARE(d.result(), -1);

    W<QRadioButton>(&d, "rbClipboard")->setChecked(true);
    W<QLineEdit>(&d, "edtFilename")->clear();
    d.accept();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(p.ExportTarget, etClipboard);
}

void tst_ExportDialog::parameters_saved_and_read_back()
{
    {
        TExportParameters p;
        p.Load();
        p.DataSet = FData.get();
        TfrmExportOutputDialog d(nullptr, &p);
        W<QComboBox>(&d, "cbxFormat")->setCurrentIndex(efCSV);
        W<QRadioButton>(&d, "rbClipboard")->setChecked(true);
        W<QLineEdit>(&d, "edtCSVFieldSeparator")->setText(QStringLiteral(";"));
        W<QCheckBox>(&d, "chkPrimaryKeyColumns")->setChecked(false);
        W<QCheckBox>(&d, "chkTextHeader")->setChecked(false);
        W<QComboBox>(&d, "cmbCSVHeaderFormat")->setCurrentIndex(ccUpper);
        W<QComboBox>(&d, "cmbCSVDateFieldFormat")->setEditText(QStringLiteral("yyyy.MM.dd"));
        d.mmoWhere->setPlainText(QStringLiteral("id = 1\nor id = 2"));
        W<QListWidget>(&d, "clbColumns")->item(0)->setCheckState(Qt::Unchecked);
        d.accept();
        QCOMPARE(p.Columns, QStringList({"NAME"}));
        QCOMPARE(p.SQLKeyColumns, true);
    }
    TExportParameters p;
    p.Load();
    QCOMPARE(p.ExportFormat, efCSV);
    QCOMPARE(p.CSVFieldSeparator, QStringLiteral(";"));
    QCOMPARE(p.CSVHeaderFormat, ccUpper);
    QCOMPARE(p.CSVDateFormat, QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(p.TextHeader, false);
    QCOMPARE(p.WhereClause, QStringList({"id = 1", "or id = 2"}));
    p.DataSet = FData.get();
    TfrmExportOutputDialog d(nullptr, &p);
    QCOMPARE(W<QComboBox>(&d, "cbxFormat")->currentIndex(), int(efCSV));
    QCOMPARE(W<QComboBox>(&d, "cmbCSVDateFieldFormat")->currentText(), QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(W<QLineEdit>(&d, "edtCSVFieldSeparator")->text(), QStringLiteral(";"));
}

void tst_ExportDialog::print_mode()
{
    TExportParameters p;
    p.DataSet = FData.get();
    p.ExportFormat = efHTML;
    TfrmExportOutputDialog d(nullptr, &p);
    QCOMPARE(d.windowTitle(), QStringLiteral("Export"));
    d.SetPrintMode();
    QCOMPARE(d.windowTitle(), QStringLiteral("Print"));
    QVERIFY(!PageVisible(d, "tsOutput"));
    QCOMPARE(d.pgcPages->tabText(d.pgcPages->indexOf(d.tsHTML)), QStringLiteral("Layout"));
}

void tst_ExportDialog::grid_export_runs_through_the_dialog()
{
    QVERIFY(!IsUnbuiltAction(QStringLiteral("frePanelSQLEditor"), QStringLiteral("acDataExport")));
    TResultsFixture::OnModal([](QDialog *dialog) {
        if (auto *d = qobject_cast<TfrmExportOutputDialog *>(dialog)) {
            d->cbxFormat->setCurrentIndex(efCSV);
            d->rbClipboard->setChecked(true);
            d->edtCSVFieldSeparator->setText(QStringLiteral(";"));
            d->chkCSVHeader->setChecked(true);
            d->accept();
        }
    });
    QWidget owner;
    FData->Last();
    TSeam<TGridExportSeam>::Create()->ExportData(&owner, FData.get());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\"ID\";\"NAME\"\r\n1;\"a,b\"\r\n2;\"c\"\r\n"));
    QCOMPARE(FData->RecNo(), 2); // the grid stays on its row
}

void tst_ExportDialog::table_without_dataset_lists_its_columns()
{
    F->Exec(QStringLiteral("create table \"Mixed T\" (\"Zeta\" number, alpha varchar2(5), \"b c\" date)"));
    TExportParameters p;
    p.Load();
    p.ConnID = F->ConnID;
    p.SetTableName(QStringLiteral("\"Mixed T\""));
    TfrmExportOutputDialog d(nullptr, &p);
    auto *columns = W<QListWidget>(&d, "clbColumns");
    QStringList shown;
    for (int i = 0; i < columns->count(); ++i) {
        shown << columns->item(i)->text();
        QCOMPARE(columns->item(i)->checkState(), Qt::Checked);
    }
    // In column order, as the dictionary spells them.
    QCOMPARE(shown, QStringList({"Zeta", "ALPHA", "b c"}));
    QVERIFY(columns->isEnabled());
    QVERIFY(PageVisible(d, "tsSelection"));
    // The table export then reads exactly the columns left checked.
    F->Exec(QStringLiteral("insert into \"Mixed T\" values (1.5, 'x', null)"));
    columns->item(2)->setCheckState(Qt::Unchecked);
    W<QComboBox>(&d, "cbxFormat")->setCurrentIndex(efCSV);
    W<QRadioButton>(&d, "rbClipboard")->setChecked(true);
    W<QCheckBox>(&d, "chkCSVHeader")->setChecked(true);
    W<QComboBox>(&d, "cmbCSVHeaderFormat")->setCurrentIndex(0);
    W<QLineEdit>(&d, "edtCSVFieldSeparator")->setText(QStringLiteral(","));
    d.accept();
    TExportManager(&p).ExportData();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\"Zeta\",\"ALPHA\"\r\n1.5,\"x\"\r\n"));
}

void tst_ExportDialog::grid_export_keeps_a_dot_in_the_browsed_table_name()
{
    // The table data browser names its dataset's table as the dictionary lists it.
    F->Exec(QStringLiteral("create table \"a.b\" (n number)"));
    F->Exec(QStringLiteral("insert into \"a.b\" values (7)"));
    auto data = F->Open(QStringLiteral("select n from \"a.b\""));
    data->SetObjectName(QStringLiteral("a.b"));
    TResultsFixture::OnModal([](QDialog *dialog) {
        if (auto *d = qobject_cast<TfrmExportOutputDialog *>(dialog)) {
            d->cbxFormat->setCurrentIndex(efSQLInsert);
            d->rbClipboard->setChecked(true);
            d->accept();
        }
    });
    QWidget owner;
    TSeam<TGridExportSeam>::Create()->ExportData(&owner, data.get());
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.contains(QStringLiteral("into \"a.b\""), Qt::CaseInsensitive), qPrintable(text));
}

BRENVO_TEST(tst_ExportDialog)
#include "tst_ExportDialog.moc"
