#include "TestRegistry.h"

#include "ExporterTestUtil.h"

#include "ScriptFixture.h"

#include "../editors/DialogScript.h"

#include "core/ProgressWindows.h"
#include "scripting/ScriptExporterWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The Exports page offscreen, through its named widgets: the refusals as the user meets them, the
// prefix and file-name rules, the single-file switch, Abort from the progress window, a failing
// generation, and the page kept when the window closes.
class tst_ScriptExporterWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusals_reach_the_user_in_order();
    void prefix_follows_the_schema_until_typed();
    void single_file_switch_enables_its_widgets();
    void abort_after_the_first_section();
    void failing_generation_shows_no_success();
    void active_page_is_kept_on_close();

private:
    template <class T> T *W(const char *Name) { return RequireNamedChild<T>(FWindow.get(), Name); }
    void Open(TConnID Conn);

    std::unique_ptr<TScriptFixture> FDb;
    std::unique_ptr<TfrePanelScriptExporter> FWindow;
    std::unique_ptr<TDialogScript> FDialogs;
    QStringList FErrors;
    TOracleScriptGenerator FGenerator;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

void tst_ScriptExporterWindow::init()
{
    FErrors.clear();
    TRecordedBoxes::Errors = &FErrors;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordedBoxes>(); });
    FreeDialogManager();
    FDb = std::make_unique<TScriptFixture>();
    FSavedGenerator = OracleScriptGenerator;
    OracleScriptGenerator = &FGenerator;
    FDialogs = std::make_unique<TDialogScript>();
}

void tst_ScriptExporterWindow::cleanup()
{
    FWindow.reset();
    FDialogs.reset();
    FDb.reset();
    OracleScriptGenerator = FSavedGenerator;
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
    TRecordedBoxes::Errors = nullptr;
}

void tst_ScriptExporterWindow::Open(TConnID Conn)
{
    FWindow = std::make_unique<TfrePanelScriptExporter>(nullptr, nullptr);
    FWindow->SetConnection(Conn);
    FWindow->resize(700, 800);
    FWindow->show();
}

void tst_ScriptExporterWindow::refusals_reach_the_user_in_order()
{
    Open(FDb->ConnID);
    QTemporaryDir out;
    auto *schemas = W<QComboBox>("cbbSchemaList");
    QCOMPARE(schemas->currentText(), QStringLiteral("DEMO"));
    schemas->setCurrentIndex(-1);
    W<QLineEdit>("edtOutputDir")->clear();
    W<QCheckBox>("chkSectionIndex")->setChecked(true);
    W<QCheckBox>("chkSectionType")->setChecked(true);
    W<QLineEdit>("edtFileIndex")->clear();
    W<QLineEdit>("edtFileType")->clear();
    auto *exportButton = W<QToolButton>("btnExport");

    const auto clickAndRead = [&] {
        FErrors.clear();
        QTest::mouseClick(exportButton, Qt::LeftButton);
        return FErrors.value(0);
    };
    QCOMPARE(clickAndRead(), QStringLiteral("Specify a database schema to export first!"));
    schemas->setCurrentIndex(schemas->findText(QStringLiteral("DEMO")));
    QCOMPARE(clickAndRead(), QStringLiteral("Specify an output directory first!"));
    W<QLineEdit>("edtOutputDir")->setText(out.filePath(QStringLiteral("missing")));
    QCOMPARE(clickAndRead(), QStringLiteral("The specified output directory does not exist!"));
    W<QLineEdit>("edtOutputDir")->setText(out.path());
    // The single file's name is asked for only while the switch is on; the sections' names even
    // then.
    W<QCheckBox>("chkExportTarget")->setChecked(true);
    W<QLineEdit>("edtAllInOneFileName")->clear();
    QCOMPARE(clickAndRead(), QStringLiteral("Specify a filename first!"));
    W<QLineEdit>("edtAllInOneFileName")->setText(QStringLiteral("all.sql"));
    QCOMPARE(clickAndRead(), QStringLiteral("Specify an index script filename first!"));
    W<QLineEdit>("edtFileIndex")->setText(QStringLiteral("i.sql"));
    QCOMPARE(clickAndRead(), QStringLiteral("Specify a PL/SQL type filename first!"));
    // Nothing was written while the export was refused.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
}

void tst_ScriptExporterWindow::prefix_follows_the_schema_until_typed()
{
    const TConnID sys = FDb->Login(QStringLiteral("system"));
    for (const char *user : {"appl_sales", "appl_dba_x"}) {
        FDb->Exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY pw").arg(QLatin1String(user)), sys);
        FDb->Exec(QStringLiteral("CREATE TABLE %1.t (id NUMBER)").arg(QLatin1String(user)), sys);
    }
    Open(sys);
    auto *schemas = W<QComboBox>("cbbSchemaList");
    auto *prefix = W<QLineEdit>("edtNamePrefix");
    auto *tables = W<QLineEdit>("edtFileTable");
    auto *keys = W<QLineEdit>("edtFileForeignKey");
    auto *single = W<QLineEdit>("edtAllInOneFileName");

    schemas->setCurrentIndex(schemas->findText(QStringLiteral("APPL_SALES")));
    QCOMPARE(prefix->text(), QStringLiteral("SALES"));
    QCOMPARE(tables->text(), QStringLiteral("SALESTable.sql"));
    QCOMPARE(keys->text(), QStringLiteral("SALESForeignKey.sql"));
    QCOMPARE(single->text(), QStringLiteral("appl_sales.sql"));

    schemas->setCurrentIndex(schemas->findText(QStringLiteral("APPL_DBA_X")));
    QCOMPARE(prefix->text(), QStringLiteral("DBA_X"));
    QCOMPARE(tables->text(), QStringLiteral("DBA_XTable.sql"));

    // A name the user typed stays; an emptied one gets its default again; the typed prefix
    // then stays when the schema changes.
    keys->setText(QStringLiteral("tables.sql"));
    W<QLineEdit>("edtFileView")->clear();
    prefix->selectAll();
    QTest::keyClicks(prefix, QStringLiteral("HR"));
    QCOMPARE(prefix->text(), QStringLiteral("HR"));
    QCOMPARE(tables->text(), QStringLiteral("HRTable.sql"));
    QCOMPARE(keys->text(), QStringLiteral("tables.sql"));
    QCOMPARE(W<QLineEdit>("edtFileView")->text(), QStringLiteral("HRView.sql"));
    schemas->setCurrentIndex(schemas->findText(QStringLiteral("APPL_SALES")));
    QCOMPARE(prefix->text(), QStringLiteral("HR"));
    QCOMPARE(tables->text(), QStringLiteral("HRTable.sql"));
}

void tst_ScriptExporterWindow::single_file_switch_enables_its_widgets()
{
    Open(FDb->ConnID);
    auto *target = W<QCheckBox>("chkExportTarget");
    QVERIFY(!target->isChecked());
    for (bool single : {true, false}) {
        target->setChecked(single);
        QCOMPARE(W<QLineEdit>("edtAllInOneFileName")->isEnabled(), single);
        QCOMPARE(W<QComboBox>("cbxAllInOneTarget")->isEnabled(), single);
        QCOMPARE(W<QCheckBox>("chkCreateDBCreate")->isEnabled(), !single);
        QCOMPARE(W<QLineEdit>("edtFileTable")->isEnabled(), !single);
        QCOMPARE(W<QComboBox>("cbxTargetType")->isEnabled(), !single);
        QVERIFY(W<QCheckBox>("chkSectionTable")->isEnabled());
    }
}

void tst_ScriptExporterWindow::abort_after_the_first_section()
{
    FDb->Exec(QStringLiteral("CREATE TABLE x_t (id NUMBER)"));
    FDb->Exec(QStringLiteral("CREATE INDEX x_t_ix ON x_t (id)"));
    FDb->Exec(QStringLiteral("CREATE SEQUENCE x_seq"));
    Open(FDb->ConnID);
    QTemporaryDir out;
    W<QLineEdit>("edtOutputDir")->setText(out.path());
    for (const char *name : {"chkSectionTable", "chkSectionIndex", "chkSectionSequence"}) {
        W<QCheckBox>(name)->setChecked(true);
    }
    // Abort is pressed while the first index is being written.
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [] {
        if (frmProgressWindow && !frmProgressWindow->Aborted() &&
            frmProgressWindow->lblInfo->text().startsWith(QLatin1String("Generating script for index"))) {
            QTest::mouseClick(frmProgressWindow->btnAbort, Qt::LeftButton);
        }
    });
    watch.start();
    QTest::mouseClick(W<QToolButton>("btnExport"), Qt::LeftButton);
    watch.stop();
    QVERIFY2(FErrors.isEmpty(), qPrintable(FErrors.join(u'|')));
    QCOMPARE(FDialogs->Seen(), QStringList{QStringLiteral("Script export ABORTED!")});
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("DBSetup.sql"), QStringLiteral("DEMOIndex.sql"),
                          QStringLiteral("DEMOTable.sql")}));
    QVERIFY(frmProgressWindow == nullptr);
}

void tst_ScriptExporterWindow::failing_generation_shows_no_success()
{
    const TConnID sys = FDb->Login(QStringLiteral("system"));
    FDb->Exec(QStringLiteral("CREATE USER reader IDENTIFIED BY reader"), sys);
    FDb->Exec(QStringLiteral("GRANT CREATE SESSION TO reader"), sys);
    FDb->Exec(QStringLiteral("CREATE TABLE demo.x_t (id NUMBER)"), sys);
    FDb->Exec(QStringLiteral("CREATE VIEW demo.x_v AS SELECT id FROM demo.x_t"), sys);
    FDb->Exec(QStringLiteral("GRANT SELECT ON demo.x_v TO reader"), sys);
    // GET_DDL of another schema's view, which the reader may query but not describe (the
    // sections in export form, tables among them, take the own generators)
    FDb->Source().UseDbmsMetaData = true;
    Open(FDb->Login(QStringLiteral("reader")));
    QTemporaryDir out;
    auto *schemas = W<QComboBox>("cbbSchemaList");
    schemas->setCurrentIndex(schemas->findText(QStringLiteral("DEMO")));
    QVERIFY(schemas->currentIndex() >= 0);
    W<QLineEdit>("edtOutputDir")->setText(out.path());
    W<QCheckBox>("chkSectionView")->setChecked(true);
    QTest::mouseClick(W<QToolButton>("btnExport"), Qt::LeftButton);
    QVERIFY(!FDialogs->Seen().contains(QStringLiteral("Script export completed successfully!")));
    QVERIFY(!FDialogs->Seen().contains(QStringLiteral("Script export ABORTED!")));
    // The error reached the user (the error dialog or a box).
    QCOMPARE(FDialogs->Seen().size() + FErrors.size(), 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("DBSetup.sql")});
    QVERIFY(frmProgressWindow == nullptr);
    QVERIFY(ProgramScriptGenerator()->Tablespaces().isEmpty());
    QVERIFY(ProgramScriptGenerator()->SchemaBrowser());
}

void tst_ScriptExporterWindow::active_page_is_kept_on_close()
{
    // A stored page the window does not have shows the Exports page; closing stores the page.
    ConfigManager->ScriptExporter()->ActivePageIndex = 7;
    Open(FDb->ConnID);
    QCOMPARE(W<QTabWidget>("pcMain")->currentWidget(), W<QWidget>("tsExports"));
    QVERIFY(FWindow->CloseQuery());
    QCOMPARE(ConfigManager->ScriptExporter()->ActivePageIndex, 0);
    // The folder of an export is remembered for the next window.
    QTemporaryDir out;
    W<QLineEdit>("edtOutputDir")->setText(out.path());
    W<QCheckBox>("chkSectionSequence")->setChecked(true);
    QTest::mouseClick(W<QToolButton>("btnExport"), Qt::LeftButton);
    QCOMPARE(FDialogs->Seen(), QStringList{QStringLiteral("Script export completed successfully!")});
    Open(FDb->ConnID);
    QCOMPARE(W<QLineEdit>("edtOutputDir")->text(), out.path());
}

BRENVO_TEST(tst_ScriptExporterWindow)
#include "tst_ScriptExporterWindow.moc"
