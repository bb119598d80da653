#include "TestRegistry.h"

#include "InfoWindowTestUtil.h"

#include "browser/LogMinerWindow.h"
#include "core/ErrorMessage.h"
#include "core/ModuleDescriptors.h"
#include "core/ModulePanelManager.h"
#include "engine/session/DatabaseImpl.h"
#include "results/ResultGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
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
        : Owned(std::make_unique<TfrePanelLogMiner>(nullptr, nullptr)), Window(*Owned)
    {
        SetHandler(std::move(Handler));
        Window.resize(900, 650);
        Window.show();
        Window.SetConnection(F.System);
    }
    ~TMinerWindow() { TDialogManager::SetModalHook({}); }
    void SetHandler(std::function<void(QDialog *)> Handler)
    {
        TDialogManager::SetModalHook([this, Handler](QDialog *Dialog) {
            QTimer::singleShot(0, Dialog, [this, Dialog, Handler] {
                if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                    Messages.append(box->text());
                } else if (auto *error = qobject_cast<TfrmErrorMessage *>(Dialog)) {
                    Messages.append(error->lblMessage->text());
                }
                if (Handler) {
                    Handler(Dialog);
                }
                if (Dialog->isVisible()) {
                    Dialog->reject();
                }
            });
        });
    }
    // Adds a log file through the add dialog, typed into its list.
    void Add(const QString &FileName)
    {
        SetHandler([FileName](QDialog *Dialog) {
            if (auto *add = qobject_cast<TfrmLogMinerAddLogFile *>(Dialog)) {
                add->cbxLogFileName->setEditText(FileName);
                add->accept();
            }
        });
        Window.btnAddLogFile->click();
        SetHandler({});
    }
    // Closes the window.
    void Close() { Owned.reset(); }
    // The SQL_REDO column of the mined rows in the grid, all of them fetched.
    QStringList Redo() const
    {
        QAbstractItemModel *model = Window.grdMiner->Model();
        TBrenvoDataset *ds = Window.grdMiner->Dataset();
        if (!ds) {
            return {};
        }
        // The grid fetches on the session's worker, batch after batch as it is asked.
        const bool fetched = QTest::qWaitFor(
            [&] {
                if (model->canFetchMore(QModelIndex())) {
                    model->fetchMore(QModelIndex());
                }
                return ds->FetchedAll() && !ds->FetchPending() &&
                       model->rowCount() == ds->RecordCount();
            },
            10000);
        if (!fetched) {
            return {QStringLiteral("<the grid did not fetch every row>")};
        }
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString().compare(QLatin1String("SQL_REDO"),
                                                                        Qt::CaseInsensitive) == 0) {
                column = c;
            }
        }
        QStringList texts;
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r) {
            texts.append(model->index(r, column).data().toString());
        }
        return texts;
    }

    QStringList Messages;
    std::unique_ptr<TfrePanelLogMiner> Owned;
    TfrePanelLogMiner &Window;
};

// The logs of the database that hold records, oldest first.
QStringList UsedLogs(TInfoFixture &F)
{
    QStringList names;
    std::unique_ptr<TBrenvoDataset> ds(F.Manager->OpenQuery(
        F.System, nullptr,
        QStringLiteral("select f.member from v$logfile f join v$log l on l.group# = f.group# "
                       "where l.status <> 'UNUSED' order by l.sequence#")));
    for (; !ds->Eof(); ds->Next()) {
        names.append(ds->Fields(0).AsString());
    }
    return names;
}

QStringList MiningLogs(TInfoFixture &F)
{
    QStringList names;
    std::unique_ptr<TBrenvoDataset> ds(F.Manager->OpenQuery(
        F.System, nullptr, QStringLiteral("select filename from v$logmnr_logs order by filename")));
    for (; !ds->Eof(); ds->Next()) {
        names.append(ds->Fields(0).AsString());
    }
    return names;
}

// The error a query on the connection raises, "" when it runs.
QString QueryError(TInfoFixture &F, const QString &SQL)
{
    try {
        F.Value(SQL);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Three transactions of SYSTEM on a table of its own at 10:00, 12:00 and 14:00 of a day, each
// inserting its number; the SCN after each.
QStringList ThreeTransactions(TInfoFixture &F)
{
    engine::TDbClock &clock = *F.Database().Impl()->Clock;
    QStringList scns;
    F.Exec(QStringLiteral("create table lm_w (id number)"));
    for (int i = 1; i <= 3; ++i) {
        clock.Set(QDateTime(QDate(2026, 5, 1), QTime(8 + 2 * i, 0)));
        F.Exec(QStringLiteral("insert into lm_w values (%1)").arg(i));
        F.Exec(QStringLiteral("commit"));
        scns.append(F.Value(QStringLiteral("select current_scn from v$database")));
    }
    clock.Release();
    return scns;
}

// The inserts into LM_W among mined rows.
QStringList Inserts(const QStringList &Redo, const QString &Table)
{
    QStringList found;
    for (const QString &r : Redo) {
        if (r.startsWith(QLatin1String("insert into")) && r.contains(Table)) {
            found.append(r);
        }
    }
    return found;
}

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
    void log_file_list_follows_the_mining_session();
    void start_shows_the_mined_rows_of_a_range_data();
    void start_shows_the_mined_rows_of_a_range();
    void start_again_mines_the_same_logs_over_the_new_range();
    void mining_session_ends_with_the_connection_or_the_window_data();
    void mining_session_ends_with_the_connection_or_the_window();
    void build_writes_the_dictionary_where_a_directory_object_allows_data();
    void build_writes_the_dictionary_where_a_directory_object_allows();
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

void tst_LogMinerWindow::log_file_list_follows_the_mining_session()
{
    TInfoFixture f;
    f.Exec(QStringLiteral("create table lm_files (id number)"));
    f.Exec(QStringLiteral("alter system switch logfile"));
    f.Exec(QStringLiteral("insert into lm_files values (1)"));
    f.Exec(QStringLiteral("commit"));
    const QStringList logs = UsedLogs(f);
    QCOMPARE(logs.size(), 2);
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    const auto shown = [&] {
        QStringList names = ListColumn(m.lvwLogFiles, 0);
        names.sort();
        return names;
    };
    w.Add(logs[0]);
    w.Add(logs[1]);
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QCOMPARE(MiningLogs(f), logs);
    QCOMPARE(shown(), logs);
    // A file listed already and a file that is no log: the server's error, the list as it was.
    w.Add(logs[1]);
    w.Add(f.Folder() + QStringLiteral("/info.db"));
    QCOMPARE(w.Messages.size(), 2);
    QVERIFY2(w.Messages[0].contains(QLatin1String("ORA-01289")), qPrintable(w.Messages[0]));
    QVERIFY2(w.Messages[1].contains(QLatin1String("ORA-01284")), qPrintable(w.Messages[1]));
    w.Messages.clear();
    QCOMPARE(shown(), logs);
    // Delete removes the selected file only.
    for (int i = 0; i < m.lvwLogFiles->topLevelItemCount(); ++i) {
        if (m.lvwLogFiles->topLevelItem(i)->text(0) == logs[0]) {
            m.lvwLogFiles->setCurrentItem(m.lvwLogFiles->topLevelItem(i));
        }
    }
    m.btnDeleteLogFile->click();
    QCOMPARE(MiningLogs(f), QStringList{logs[1]});
    QCOMPARE(shown(), QStringList{logs[1]});
    w.Add(logs[0]);
    QCOMPARE(shown(), logs);
    m.btnClearAllLogfiles->click();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QCOMPARE(MiningLogs(f), QStringList());
    QCOMPARE(m.lvwLogFiles->topLevelItemCount(), 0);
}

void tst_LogMinerWindow::start_shows_the_mined_rows_of_a_range_data()
{
    // The rows of the three transactions' inserts (%1 the table as the row names it); the range
    // by the SCNs after the transactions ("0" none), or by times of that day.
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("endAfter");
    QTest::addColumn<QTime>("startTime");
    QTest::addColumn<QTime>("endTime");
    QTest::addColumn<bool>("columnMap");
    QTest::addColumn<QStringList>("inserts");
    const QTime none;
    const QString named = QStringLiteral("insert into \"SYSTEM\".\"LM_W\"(\"ID\") values ('%1');");
    const QString unnamed =
        QStringLiteral("insert into \"UNKNOWN\".\"%2\"(\"COL 1\") values (HEXTORAW('%1'));");
    QTest::newRow("whole journal, names from the online catalogue")
        << -1 << -1 << none << none << true
        << QStringList{named.arg(1), named.arg(2), named.arg(3)};
    QTest::newRow("whole journal without a dictionary")
        << -1 << -1 << none << none << false
        << QStringList{unnamed.arg(QStringLiteral("c102")), unnamed.arg(QStringLiteral("c103")),
                       unnamed.arg(QStringLiteral("c104"))};
    QTest::newRow("SCN range of the second transaction")
        << 0 << 1 << none << none << true << QStringList{named.arg(2)};
    QTest::newRow("SCN range from the second transaction on")
        << 0 << -1 << none << none << true << QStringList{named.arg(2), named.arg(3)};
    QTest::newRow("time range around the second transaction")
        << -1 << -1 << QTime(11, 0) << QTime(13, 0) << true << QStringList{named.arg(2)};
    QTest::newRow("time range up to the second transaction")
        << -1 << -1 << QTime(0, 0) << QTime(12, 0) << true << QStringList{named.arg(1), named.arg(2)};
}

void tst_LogMinerWindow::start_shows_the_mined_rows_of_a_range()
{
    QFETCH(int, startAfter);
    QFETCH(int, endAfter);
    QFETCH(QTime, startTime);
    QFETCH(QTime, endTime);
    QFETCH(bool, columnMap);
    QFETCH(QStringList, inserts);
    TInfoFixture f;
    const QStringList scns = ThreeTransactions(f);
    const QString objectId = QStringLiteral("OBJ# ") +
        f.Value(QStringLiteral("select data_object_id from user_objects where object_name = 'LM_W'"));
    for (QString &i : inserts) {
        i.replace(QStringLiteral("%2"), objectId);
    }
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    for (const QString &log : UsedLogs(f)) {
        w.Add(log);
    }
    // An SCN range starts after the transaction before it.
    m.edtStartSCN->setText(startAfter < 0 ? QStringLiteral("0")
                                          : QString::number(scns[startAfter].toLongLong() + 1));
    m.edtEndSCN->setText(endAfter < 0 ? QStringLiteral("0") : scns[endAfter]);
    if (startTime.isValid()) {
        m.dtpStartDate->setDate(QDate(2026, 5, 1));
        m.dtpStartTime->setTime(startTime);
        m.dtpEndDate->setDate(QDate(2026, 5, 1));
        m.dtpEndTime->setTime(endTime);
    }
    m.chkColumnMap->setChecked(columnMap);
    m.btnStart->click();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QVERIFY(m.Started());
    QCOMPARE(m.pclMain->currentIndex(), 1);
    const QStringList redo = w.Redo();
    QCOMPARE(Inserts(redo, columnMap ? QStringLiteral("\"LM_W\"") : objectId), inserts);
    // The transactions' own rows come along: their start and commit.
    QVERIFY(redo.contains(QStringLiteral("set transaction read write;")));
    QVERIFY(redo.contains(QStringLiteral("commit;")));
}

void tst_LogMinerWindow::start_again_mines_the_same_logs_over_the_new_range()
{
    TInfoFixture f;
    const QStringList scns = ThreeTransactions(f);
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    const QStringList logs = UsedLogs(f);
    for (const QString &log : logs) {
        w.Add(log);
    }
    m.chkColumnMap->setChecked(true);
    m.btnStart->click();
    QCOMPARE(Inserts(w.Redo(), QStringLiteral("\"LM_W\"")).size(), 3);
    m.pclMain->setCurrentIndex(0);
    m.edtStartSCN->setText(QString::number(scns[1].toLongLong() + 1));
    m.btnStart->click();
    // The running session gives way to the new one over the logs listed: none is lost.
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QVERIFY(m.Started());
    QCOMPARE(m.pclMain->currentIndex(), 1);
    const QStringList third{QStringLiteral("insert into \"SYSTEM\".\"LM_W\"(\"ID\") values ('3');")};
    QCOMPARE(Inserts(w.Redo(), QStringLiteral("\"LM_W\"")), third);
    QCOMPARE(MiningLogs(f), logs);
    QCOMPARE(ListColumn(m.lvwLogFiles, 0), logs);
    QCOMPARE(f.Value(QStringLiteral("select sql_redo from v$logmnr_contents where operation = 'INSERT'")),
             third[0]);
}

void tst_LogMinerWindow::mining_session_ends_with_the_connection_or_the_window_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("connection change") << false << false;
    QTest::newRow("window closed") << false << true;
    // Clear all starts a new list on the server, which ends the mining session there.
    QTest::newRow("connection change after clear all") << true << false;
    QTest::newRow("window closed after clear all") << true << true;
}

void tst_LogMinerWindow::mining_session_ends_with_the_connection_or_the_window()
{
    QFETCH(bool, clearFirst);
    QFETCH(bool, closeWindow);
    TInfoFixture f;
    ThreeTransactions(f);
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    for (const QString &log : UsedLogs(f)) {
        w.Add(log);
    }
    m.btnStart->click();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    const QString contents = QStringLiteral("select count(*) from v$logmnr_contents");
    QCOMPARE(QueryError(f, contents), QString());
    if (clearFirst) {
        m.btnClearAllLogfiles->click();
        QCOMPARE(m.lvwLogFiles->topLevelItemCount(), 0);
        QVERIFY(!m.Started());
    }
    if (closeWindow) {
        w.Close();
    } else {
        const TConnID other =
            f.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                        f.Folder() + QStringLiteral("/info.db"));
        m.SetConnection(other);
        QVERIFY(!m.Started());
        QCOMPARE(m.lvwLogFiles->topLevelItemCount(), 0);
    }
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    const QString error = QueryError(f, contents);
    QVERIFY2(error.contains(QLatin1String("ORA-01306")), qPrintable(error));
}

void tst_LogMinerWindow::build_writes_the_dictionary_where_a_directory_object_allows_data()
{
    // The folder typed: %1 the temporary folder; a directory object LM_DICT over it or not.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("directoryObject");
    QTest::addColumn<QString>("error");
    QTest::newRow("folder of a directory object") << "%1" << true << "";
    QTest::newRow("folder with its separator") << "%1/" << true << "";
    QTest::newRow("name of the directory object") << "LM_DICT" << true << "";
    QTest::newRow("folder no directory object allows") << "%1" << false << "ORA-01336";
}

void tst_LogMinerWindow::build_writes_the_dictionary_where_a_directory_object_allows()
{
    QFETCH(QString, folder);
    QFETCH(bool, directoryObject);
    QFETCH(QString, error);
    TInfoFixture f;
    QTemporaryDir dir;
    if (directoryObject) {
        f.Exec(QStringLiteral("create directory lm_dict as '%1'").arg(dir.path()));
    }
    ThreeTransactions(f);
    TMinerWindow w(f);
    TfrePanelLogMiner &m = w.Window;
    m.edtDDFile->setText(QStringLiteral("dict.ora"));
    m.cbxDDDirectory->setEditText(QString(folder).replace(QStringLiteral("%1"), dir.path()));
    m.btnBuildDD->click();
    const QString file = dir.filePath(QStringLiteral("dict.ora"));
    if (!error.isEmpty()) {
        QCOMPARE(w.Messages.size(), 1);
        QVERIFY2(w.Messages[0].contains(error), qPrintable(w.Messages[0]));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QVERIFY(QFileInfo(file).size() > 0);
    // Mining with the dictionary built names the table; the folder as typed (or the directory
    // object's folder), the file in it.
    for (const QString &log : UsedLogs(f)) {
        w.Add(log);
    }
    m.btnStart->click();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QCOMPARE(Inserts(w.Redo(), QStringLiteral("\"LM_W\"")).size(), 3);
}

BRENVO_TEST(tst_LogMinerWindow)
#include "tst_LogMinerWindow.moc"
