#include "TestRegistry.h"

#include "InfoWindowTestUtil.h"

#include "browser/LogMinerWindow.h"
#include "core/ModuleDescriptors.h"
#include "core/ModulePanelManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>

namespace
{

// The log miner on SYSTEM's connection, shown; message texts are kept and every dialog is
// handed to Handler.
struct TMinerWindow {
    explicit TMinerWindow(TInfoFixture &F, std::function<void(QDialog *)> Handler = {})
        : Window(nullptr, nullptr)
    {
        TDialogManager::SetModalHook([this, Handler](QDialog *Dialog) {
            QTimer::singleShot(0, Dialog, [this, Dialog, Handler] {
                if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                    Messages.append(box->text());
                }
                if (Handler) {
                    Handler(Dialog);
                }
                if (Dialog->isVisible()) {
                    Dialog->reject();
                }
            });
        });
        Window.resize(900, 650);
        Window.show();
        Window.SetConnection(F.System);
    }
    ~TMinerWindow() { TDialogManager::SetModalHook({}); }
    QStringList Messages;
    TfrePanelLogMiner Window;
};

} // namespace

class tst_LogMinerWindow : public QObject
{
    Q_OBJECT
private slots:
    void enabled_from_server_version_8_1_data();
    void enabled_from_server_version_8_1();
    void opens_on_the_parameters_with_its_defaults();
    void missing_inputs_stop_build_and_start_data();
    void missing_inputs_stop_build_and_start();
    void directory_list_is_read_once_from_utl_file_dir();
    void add_dialog_offers_the_archive_destinations();
};

void tst_LogMinerWindow::enabled_from_server_version_8_1_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("8.0.6") << "8.0.6.0.0" << false;
    QTest::newRow("8.1.7") << "8.1.7.4.0" << true;
    QTest::newRow("9.2") << "9.2.0.8.0" << true;
    QTest::newRow("19.3") << "19.3.0.0.0" << true;
}

void tst_LogMinerWindow::enabled_from_server_version_8_1()
{
    QFETCH(QString, version);
    QFETCH(bool, enabled);
    TInfoFixture f(version);
    QWidget area;
    QLabel title;
    TModulePanelManager panels(&area, &title);
    TModulePanelManager *saved = ModulePanelManager;
    ModulePanelManager = &panels;
    TModuleLogMiner module;
    const bool seen = module.IsEnabled();
    ModulePanelManager = saved;
    QCOMPARE(seen, enabled);
    QVERIFY(module.AcceptsConnection(f.System));
    QVERIFY(!module.AcceptsConnection(NoConnection));
}

void tst_LogMinerWindow::opens_on_the_parameters_with_its_defaults()
{
    TInfoFixture f;
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QVERIFY(!m.Started());
    QCOMPARE(m.pclMain->currentIndex(), 0);
    QCOMPARE(m.pclMain->tabText(0), QStringLiteral("Parameters"));
    QCOMPARE(m.pclMain->tabText(1), QStringLiteral("Archive redo log"));
    // The list follows the server's mining session, which holds no file yet.
    QCOMPARE(m.lvwLogFiles->topLevelItemCount(), 0);
    QCOMPARE(m.lvwLogFiles->headerItem()->text(0), QStringLiteral("Filename"));
    QCOMPARE((QStringList{m.edtStartSCN->text(), m.edtEndSCN->text()}), (QStringList{"0", "0"}));
    QCOMPARE(m.dtpStartDate->date(), QDate(1988, 1, 1));
    QCOMPARE(m.dtpEndDate->date(), QDate(2988, 1, 1));
    QCOMPARE(m.dtpStartTime->time(), QTime(0, 0, 0));
    QCOMPARE(m.dtpEndTime->displayFormat(), QStringLiteral("HH:mm:ss"));
    QVERIFY(!m.chkColumnMap->isChecked() && !m.chkSkipCorrupt->isChecked());
    QCOMPARE(m.cbxDDDirectory->toolTip(),
             QStringLiteral("The dictionary file path should be in the UTL_FILE_DIR setting in INIT.ORA"));
}

void tst_LogMinerWindow::missing_inputs_stop_build_and_start_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("startScn");
    QTest::addColumn<QString>("message");
    QTest::newRow("build without file name")
        << "btnBuildDD" << "" << "/u01/dict" << "0" << "Specify a name for the dictionary file first!";
    QTest::newRow("build without folder")
        << "btnBuildDD" << "dict.ora" << "" << "0" << "Specify the path name for the dictionary file first!";
    QTest::newRow("start with a file name but no folder")
        << "btnStart" << "dict.ora" << "" << "0" << "Specify the path name for the dictionary file first!";
    QTest::newRow("start with an SCN that is no number")
        << "btnStart" << "" << "" << "12a" << "'12a' is not a valid floating point value";
}

void tst_LogMinerWindow::missing_inputs_stop_build_and_start()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, startScn);
    QFETCH(QString, message);
    TInfoFixture f;
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    m.edtDDFile->setText(file);
    m.cbxDDDirectory->setEditText(folder);
    m.edtStartSCN->setText(startScn);
    f.TakeStatements();
    m.findChild<QPushButton *>(button)->click();
    QCOMPARE(w.Messages, QStringList{message});
    // Nothing ran on the server and no mining session counts as started.
    QCOMPARE(f.TakeStatements(), QStringList());
    QVERIFY(!m.Started());
    QCOMPARE(m.pclMain->currentIndex(), 0);
}

void tst_LogMinerWindow::directory_list_is_read_once_from_utl_file_dir()
{
    TInfoFixture f;
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    const QString value =
        f.Value(QStringLiteral("select value from v$parameter where name = 'utl_file_dir'"));
    f.TakeStatements();
    m.cbxDDDirectory->setEditText(QStringLiteral("/typed"));
    m.cbxDDDirectory->showPopup();
    m.cbxDDDirectory->hidePopup();
    m.cbxDDDirectory->showPopup();
    m.cbxDDDirectory->hidePopup();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QCOMPARE(f.TakeStatements().filter(QStringLiteral("v$parameter"), Qt::CaseInsensitive).size(), 1);
    QStringList items;
    for (int i = 0; i < m.cbxDDDirectory->count(); ++i) {
        items.append(m.cbxDDDirectory->itemText(i));
    }
    // An unset parameter leaves the list empty; the typed folder stays.
    QCOMPARE(items, value == QLatin1String("<no row>") ? QStringList() : LogMinerSplitFolders(value));
    QCOMPARE(m.cbxDDDirectory->currentText(), QStringLiteral("/typed"));
}

void tst_LogMinerWindow::add_dialog_offers_the_archive_destinations()
{
    TInfoFixture f;
    QStringList destinations;
    std::unique_ptr<TBrenvoDataset> ds(f.Manager->OpenQuery(
        f.System, nullptr,
        QStringLiteral("select destination from v$archive_dest where destination is not null "
                       "order by destination")));
    for (; !ds->Eof(); ds->Next()) {
        destinations.append(ds->Fields(0).AsString());
    }
    TfrmLogMinerAddLogFile dialog;
    dialog.FConnID = f.System;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add logfile"));
    QVERIFY(dialog.cbxLogFileName->isEditable());
    dialog.cbxLogFileNameDropDown();
    dialog.cbxLogFileNameDropDown();
    QStringList items;
    for (int i = 0; i < dialog.cbxLogFileName->count(); ++i) {
        items.append(dialog.cbxLogFileName->itemText(i));
    }
    QCOMPARE(items, destinations);
}

BRENVO_TEST(tst_LogMinerWindow)
#include "tst_LogMinerWindow.moc"
