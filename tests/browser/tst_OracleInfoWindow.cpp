#include "TestRegistry.h"

#include "InfoWindowTestUtil.h"

#include "browser/DescribeWindow.h"
#include "browser/OracleInfoWindow.h"
#include "browser/SourceViewer.h"
#include "browser/ToolStorageDialogs.h"
#include "dac/OraField.h"
#include "oracle/OraUtils.h"
#include "results/ResultGrid.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QValueAxis>

#include <Qsci/qsciscintilla.h>

namespace
{

// The window on SYSTEM's connection, shown, with every modal dialog answered by Handler.
struct TInfoWindow {
    explicit TInfoWindow(TInfoFixture &F, std::function<void(QDialog *)> AHandler = {})
        : Handler(std::move(AHandler)), Window(nullptr, nullptr)
    {
        TDialogManager::SetModalHook([this](QDialog *Dialog) {
            QTimer::singleShot(0, Dialog, [this, Dialog] {
                if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                    Messages.append(box->text());
                }
                if (this->Handler) {
                    this->Handler(Dialog);
                }
                if (Dialog->isVisible()) {
                    Dialog->reject();
                }
            });
        });
        Window.resize(1100, 700);
        Window.show();
        Window.SetConnection(F.System);
    }
    ~TInfoWindow() { TDialogManager::SetModalHook({}); }
    void Show(int Page) { Window.pclMain->setCurrentIndex(Page); }
    int GridRows(TfreBrowserGrid *Grid) const
    {
        return Grid->Dataset() ? Grid->findChild<QAbstractItemView *>()->model()->rowCount() : -1;
    }
    // The data row of the grid whose file name ends with Suffix; -1 for none.
    int FileRow(const QString &Suffix) const
    {
        for (int r = 0; r < Window.sgdDataFiles->rowCount(); ++r) {
            const QTableWidgetItem *item = Window.sgdDataFiles->item(r, dfcFileName);
            if (item && item->text().endsWith(Suffix)) {
                return r;
            }
        }
        return -1;
    }
    QStringList RowTexts(int Row) const
    {
        QStringList texts;
        for (int c = 0; c < dfcCount; ++c) {
            const QTableWidgetItem *item = Window.sgdDataFiles->item(Row, c);
            texts.append(item ? item->text() : QString());
        }
        return texts;
    }

    std::function<void(QDialog *)> Handler;
    QStringList Messages;
    TfrePanelOracleInfo Window;
};

// Clicks the button of a message box with the given role.
void Answer(QDialog *Dialog, QMessageBox::StandardButton Button)
{
    if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
        box->button(Button)->click();
    }
}

} // namespace

class tst_OracleInfoWindow : public QObject
{
    Q_OBJECT
private slots:
    void each_page_loads_once_on_the_engine_data();
    void each_page_loads_once_on_the_engine();
    void data_files_show_the_files_of_the_database();
    void graph_columns_draw_the_used_share_data();
    void graph_columns_draw_the_used_share();
    void parameter_file_holds_the_listed_parameters_data();
    void parameter_file_holds_the_listed_parameters();
    void flush_runs_only_when_confirmed_data();
    void flush_runs_only_when_confirmed();
    void chart_follows_the_cache_advice();
    void advice_grids_show_numbers_in_the_shared_format();
    void resize_dialog_reloads_the_grid();
    void health_check_finds_a_segment_and_describes_its_tablespace();
    void health_check_without_findings_says_so();
    void pages_and_parts_follow_the_server_version_data();
    void pages_and_parts_follow_the_server_version();
};

void tst_OracleInfoWindow::each_page_loads_once_on_the_engine_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shows");
    QTest::newRow("Server configuration") << int(TfrePanelOracleInfo::mpServerConfiguration) << "lvwOptions";
    QTest::newRow("Data files") << int(TfrePanelOracleInfo::mpDataFiles) << "sgdDataFiles";
    QTest::newRow("Server parameters") << int(TfrePanelOracleInfo::mpServerParameters) << "lvwPFile";
    QTest::newRow("Resource limits") << int(TfrePanelOracleInfo::mpResourceLimits) << "lvwResources";
    QTest::newRow("Resource limits: memory target advice")
        << int(TfrePanelOracleInfo::mpResourceLimits) << "grdMemoryTargetAdvice";
    QTest::newRow("Shared pool: chart") << int(TfrePanelOracleInfo::mpSharedPool) << "srsAdvice";
    QTest::newRow("Shared pool: advice") << int(TfrePanelOracleInfo::mpSharedPool) << "grdSharedPoolAdvice";
    QTest::newRow("SGA: pools") << int(TfrePanelOracleInfo::mpSGA) << "vstPool";
    QTest::newRow("SGA: information") << int(TfrePanelOracleInfo::mpSGA) << "lvwSGA";
    QTest::newRow("SGA: target advice") << int(TfrePanelOracleInfo::mpSGA) << "grdSGATargetAdvice";
    QTest::newRow("PGA: statistics") << int(TfrePanelOracleInfo::mpPGA) << "lvwPGA";
    QTest::newRow("PGA: target advice") << int(TfrePanelOracleInfo::mpPGA) << "grdPGATargetAdvice";
    QTest::newRow("Source") << int(TfrePanelOracleInfo::mpSource) << "svrSource";
}

void tst_OracleInfoWindow::each_page_loads_once_on_the_engine()
{
    QFETCH(int, page);
    QFETCH(QString, shows);
    TInfoFixture f;
    TInfoWindow w(f);
    QVERIFY(w.Window.PageLoaded(TfrePanelOracleInfo::mpServerConfiguration));
    QVERIFY(!w.Window.PageLoaded(page) || page == TfrePanelOracleInfo::mpServerConfiguration);
    w.Show(page);
    QVERIFY(w.Window.PageLoaded(page));
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QObject *shown = shows == QLatin1String("srsAdvice")
                         ? static_cast<QObject *>(w.Window.srsAdvice)
                         : w.Window.findChild<QObject *>(shows);
    QVERIFY(shown);
    int rows = 0;
    if (auto *list = qobject_cast<QTreeWidget *>(shown)) {
        rows = list->topLevelItemCount();
    } else if (auto *grid = qobject_cast<QTableWidget *>(shown)) {
        rows = grid->item(0, dfcFileName) ? grid->rowCount() : 0;
    } else if (auto *advice = qobject_cast<TfreBrowserGrid *>(shown)) {
        rows = w.GridRows(advice);
    } else if (auto *series = qobject_cast<QLineSeries *>(shown)) {
        rows = int(series->count());
    } else if (auto *viewer = qobject_cast<TfreSourceViewer *>(shown)) {
        rows = viewer->findChild<QsciScintilla *>()->text().contains(QLatin1String("CREATE DATABASE"),
                                                                       Qt::CaseInsensitive);
    }
    QVERIFY2(rows > 0, qPrintable(shows + QStringLiteral(" shows nothing")));
    // Shown again, the page is not read again.
    f.TakeStatements();
    w.Show(TfrePanelOracleInfo::mpHealthCheck);
    w.Show(page);
    QCOMPARE(f.TakeStatements(), QStringList());
    // A new connection clears every loaded flag: the page shown is read anew, the others wait.
    w.Window.SetConnection(f.Manager->CreateConnection(
        QStringLiteral("system"), QStringLiteral("manager"), f.Folder() + QStringLiteral("/info.db")));
    QVERIFY(w.Window.PageLoaded(page));
    const int other = page == TfrePanelOracleInfo::mpPGA ? TfrePanelOracleInfo::mpSGA
                                                         : TfrePanelOracleInfo::mpPGA;
    QVERIFY(!w.Window.PageLoaded(other));
}

void tst_OracleInfoWindow::data_files_show_the_files_of_the_database()
{
    TInfoFixture f;
    f.Exec(QStringLiteral("create tablespace ts_info datafile 'ts_info01.dbf' size 10M "
                          "autoextend on next 1M maxsize 40M"));
    f.Exec(QStringLiteral("create tablespace ts_fixed datafile 'ts_fixed01.dbf' size 3000K"));
    TInfoWindow w(f);
    w.Show(TfrePanelOracleInfo::mpDataFiles);
    const int info = w.FileRow(QStringLiteral("ts_info01.dbf"));
    const int fixed = w.FileRow(QStringLiteral("ts_fixed01.dbf"));
    QVERIFY(info >= 0 && fixed >= 0);
    QStringList row = w.RowTexts(info);
    QCOMPARE(row[dfcTablespace], QStringLiteral("TS_INFO"));
    QCOMPARE(row[dfcTotal], QStringLiteral("10M"));
    QVERIFY2(row[dfcFree].endsWith(u'M'), qPrintable(row[dfcFree]));
    QCOMPARE(row[dfcAutoExtend], QStringLiteral("YES"));
    QCOMPARE(row[dfcIncrement], QStringLiteral("1M"));
    QCOMPARE(row[dfcMaxSize], QStringLiteral("40M"));
    QVERIFY(!row[dfcMaxUsed].isEmpty());
    row = w.RowTexts(fixed);
    QCOMPARE(row[dfcTotal], QStringLiteral("3000K"));
    QVERIFY2(row[dfcFree].endsWith(u'K'), qPrintable(row[dfcFree]));
    QCOMPARE(row[dfcAutoExtend], QStringLiteral("NO"));
    QCOMPARE((QStringList{row[dfcIncrement], row[dfcMaxSize], row[dfcMaxUsed]}),
             (QStringList{"", "", ""}));
    // Alter datafile needs a row with a file name.
    QVERIFY(!w.Window.acAlterDatafile->isEnabled());
    w.Window.sgdDataFiles->setCurrentCell(info, 0);
    QVERIFY(w.Window.acAlterDatafile->isEnabled());
    // Refresh reads the files again.
    f.Exec(QStringLiteral("drop tablespace ts_fixed including contents and datafiles"));
    w.Window.acRefreshDataFiles->trigger();
    QCOMPARE(w.FileRow(QStringLiteral("ts_fixed01.dbf")), -1);
    QVERIFY(w.FileRow(QStringLiteral("ts_info01.dbf")) >= 0);
}

void tst_OracleInfoWindow::graph_columns_draw_the_used_share_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("maxUsed");
    // The colour at a quarter and at three quarters of each graph cell.
    QTest::addColumn<QList<QColor>>("colours");
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor yellow(Qt::yellow);
    const QColor white(Qt::white);
    QTest::newRow("half") << "50.0" << "50.0" << QList<QColor>{silver, white, yellow, white};
    QTest::newRow("over 100 fills the cell")
        << "150.0" << "100.0" << QList<QColor>{silver, silver, yellow, yellow};
    QTest::newRow("at 0 and empty no bar") << "0.0" << "" << QList<QColor>{white, white, white, white};
}

void tst_OracleInfoWindow::graph_columns_draw_the_used_share()
{
    QFETCH(QString, used);
    QFETCH(QString, maxUsed);
    QFETCH(QList<QColor>, colours);
    TInfoFixture f;
    TInfoWindow w(f);
    w.Window.resize(1600, 700);
    w.Show(TfrePanelOracleInfo::mpDataFiles);
    QTableWidget *grid = w.Window.sgdDataFiles;
    grid->item(0, dfcUsed)->setText(used);
    grid->item(0, dfcMaxUsed)->setText(maxUsed);
    grid->clearSelection();
    grid->setCurrentCell(-1, -1);
    const QImage image = grid->viewport()->grab().toImage();
    QList<QColor> seen;
    for (int column : {int(dfcUsedGraph), int(dfcMaxUsedGraph)}) {
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        for (double at : {0.25, 0.75}) {
            seen.append(image.pixelColor(cell.left() + int(cell.width() * at), cell.center().y()));
        }
    }
    QCOMPARE(seen, colours);
    // Every graph cell has its outline, with a bar or without.
    for (int column : {int(dfcUsedGraph), int(dfcMaxUsedGraph)}) {
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        QCOMPARE(image.pixelColor(cell.left() + cell.width() / 2, cell.top()), QColor(Qt::black));
    }
}

void tst_OracleInfoWindow::parameter_file_holds_the_listed_parameters_data()
{
    QTest::addColumn<bool>("defaults");
    QTest::newRow("without defaults") << false;
    QTest::newRow("with defaults") << true;
}

void tst_OracleInfoWindow::parameter_file_holds_the_listed_parameters()
{
    QFETCH(bool, defaults);
    TInfoFixture f;
    const QString fileName = f.Folder() + QStringLiteral("/init.ora");
    QString asked;
    TInfoWindow w(f, [&](QDialog *Dialog) {
        if (auto *save = qobject_cast<QFileDialog *>(Dialog)) {
            QCOMPARE(save->windowTitle(), QStringLiteral("Save parameters to pfile"));
            save->selectFile(fileName);
            static_cast<QDialog *>(save)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
            asked = box->text();
            Answer(Dialog, defaults ? QMessageBox::Yes : QMessageBox::No);
        }
    });
    w.Show(TfrePanelOracleInfo::mpServerParameters);
    QTreeWidget *list = w.Window.lvwPFile;
    QVERIFY(list->topLevelItemCount() > 0);
    QVERIFY(w.Window.acSaveParameters->isEnabled());
    // The file follows the list as it shows: sorted by value, descending.
    list->sortByColumn(2, Qt::DescendingOrder);
    QStringList expected;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (defaults || item->text(3).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0) {
            expected << QStringLiteral("# ") + item->text(6) << item->text(0) + QStringLiteral(" = ") + item->text(2)
                     << QString();
        }
    }
    QVERIFY(!expected.isEmpty());
    w.Window.acSaveParameters->trigger();
    QCOMPARE(asked, QStringLiteral("Do you want to include parameters that have default values?"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    lines.removeLast();
    QCOMPARE(lines, expected);
    // Only the PFile page saves.
    w.Window.pclParameters->setCurrentIndex(TfrePanelOracleInfo::ppNLS);
    QVERIFY(!w.Window.acSaveParameters->isEnabled());
    QVERIFY(w.Window.lvwNLS->topLevelItemCount() > 0);
}

void tst_OracleInfoWindow::flush_runs_only_when_confirmed_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void tst_OracleInfoWindow::flush_runs_only_when_confirmed()
{
    QFETCH(bool, yes);
    TInfoFixture f;
    QString asked;
    TInfoWindow w(f, [&](QDialog *Dialog) {
        if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
            asked = confirm->lblMessage->text().trimmed();
            (yes ? confirm->btnOk : confirm->btnCancel)->click();
        }
    });
    w.Show(TfrePanelOracleInfo::mpSGA);
    QVERIFY(w.Window.vstPool->topLevelItemCount() > 0);
    f.TakeStatements();
    w.Window.acFlushSharedPool->trigger();
    QCOMPARE(asked, QStringLiteral("Do you want to flush the shared pool?"));
    const QStringList ran = f.TakeStatements();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    const bool flushed = !ran.filter(QStringLiteral("flush shared_pool"), Qt::CaseInsensitive).isEmpty();
    QCOMPARE(flushed, yes);
    // After a flush the page is read again.
    QCOMPARE(!ran.filter(QStringLiteral("v$sgastat"), Qt::CaseInsensitive).isEmpty(), yes);
}

void tst_OracleInfoWindow::chart_follows_the_cache_advice()
{
    TInfoFixture f;
    TInfoWindow w(f);
    w.Show(TfrePanelOracleInfo::mpSharedPool);
    TfrePanelOracleInfo &o = w.Window;
    // One point per advice row, in the view's order.
    QList<QPointF> advice;
    std::unique_ptr<TBrenvoDataset> ds(f.Manager->OpenQuery(
        f.System, nullptr,
        QStringLiteral("select size_for_estimate, estd_physical_reads from v$db_cache_advice")));
    for (; !ds->Eof(); ds->Next()) {
        advice.append(QPointF(ds->Fields(0).AsFloat(), ds->Fields(1).AsFloat()));
    }
    QVERIFY(!advice.isEmpty());
    QCOMPARE(o.srsAdvice->points(), advice);
    // The marker of the present cache size (the engine's page cache).
    const double cache =
        f.Value(QStringLiteral("select value from v$parameter where name = 'db_cache_size'")).toDouble();
    QVERIFY(cache > 0);
    QCOMPARE(o.srsCurrent->points(),
             (QList<QPointF>{QPointF(cache / 1048576, advice.first().y()),
                             QPointF(cache / 1048576, advice.last().y())}));
    // The axes were attached once and span every point.
    QCOMPARE(o.srsAdvice->attachedAxes().size(), 2);
    QCOMPARE(o.axsCacheSize->titleText(), QStringLiteral("Cache size"));
    QCOMPARE(o.axsPhysicalReads->titleText(), QStringLiteral("Physical reads"));
    for (const QPointF &p : o.srsAdvice->points() + o.srsCurrent->points()) {
        QVERIFY(p.x() >= o.axsCacheSize->min() && p.x() <= o.axsCacheSize->max());
        QVERIFY(p.y() >= o.axsPhysicalReads->min() && p.y() <= o.axsPhysicalReads->max());
    }
}

void tst_OracleInfoWindow::advice_grids_show_numbers_in_the_shared_format()
{
    TInfoFixture f;
    TInfoWindow w(f);
    w.Show(TfrePanelOracleInfo::mpPGA);
    TfreBrowserGrid *grid = w.Window.grdPGATargetAdvice;
    QAbstractItemModel *model = grid->findChild<QAbstractItemView *>()->model();
    QVERIFY(model->rowCount() > 0);
    TBrenvoDataset *ds = grid->Dataset();
    int checked = 0;
    for (int c = 0; c < ds->FieldCount(); ++c) {
        TOraField &field = ds->Fields(c);
        const QString shown = model->index(0, c).data().toString();
        if (!ds->IsNumber(&field)) {
            QVERIFY(field.DisplayFormat().isEmpty());
            continue;
        }
        QCOMPARE(field.DisplayFormat(), QString::fromLatin1(NumericDisplayFormat));
        ds->First();
        if (!field.IsNull()) {
            QCOMPARE(shown, FormatNumericDisplay(field.AsFloat(), field.DisplayFormat()));
            checked += field.AsFloat() >= 1000 ? 1 : 0;
        }
    }
    // At least one figure large enough to show its thousands grouped.
    QVERIFY(checked > 0);
    // The columns carry the window's titles.
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) {
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    }
    QCOMPARE(titles, (QStringList{"Target (M)", "Factor", "Status", "Est. bytes processed",
                                  "Est. extra bytes R/W", "Est. cache hit %", "Est. overalloc. count"}));
}

void tst_OracleInfoWindow::resize_dialog_reloads_the_grid()
{
    TInfoFixture f;
    f.Exec(QStringLiteral("create tablespace ts_grow datafile '%1/ts_grow01.dbf' size 2M").arg(f.Folder()));
    QString opened;
    TInfoWindow w(f, [&](QDialog *Dialog) {
        if (auto *resize = qobject_cast<TfrmToolDatafileResize *>(Dialog)) {
            opened = resize->lblFileName->text();
            resize->edtSize->setValue(5);
            resize->btnOk->click();
        }
    });
    w.Show(TfrePanelOracleInfo::mpDataFiles);
    int row = w.FileRow(QStringLiteral("ts_grow01.dbf"));
    QVERIFY(row >= 0);
    QCOMPARE(w.RowTexts(row)[dfcTotal], QStringLiteral("2M"));
    w.Window.sgdDataFiles->setCurrentCell(row, dfcFileName);
    // A double click opens the dialog for the row's file, as the action does.
    emit w.Window.sgdDataFiles->cellDoubleClicked(row, dfcFileName);
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    QVERIFY(opened.endsWith(QLatin1String("ts_grow01.dbf")));
    row = w.FileRow(QStringLiteral("ts_grow01.dbf"));
    QCOMPARE(w.RowTexts(row)[dfcTotal], QStringLiteral("5M"));
}

void tst_OracleInfoWindow::health_check_finds_a_segment_and_describes_its_tablespace()
{
    TInfoFixture f;
    // A tablespace of 1M in extents of 512K whose table takes all of it: its next extent
    // cannot be had.
    f.Exec(QStringLiteral("create tablespace ts_full datafile 'ts_full01.dbf' size 1M "
                          "extent management local uniform size 512K"));
    f.Exec(QStringLiteral("create table system.t_full (n number, s varchar2(4000)) tablespace ts_full"));
    for (int i = 0; i < 200; ++i) {
        try {
            f.Exec(QStringLiteral("insert into system.t_full select level, rpad('x', 4000, 'x') "
                                  "from dual connect by level <= 20"));
        } catch (const std::exception &) {
            break; // the tablespace is full
        }
    }
    TInfoWindow w(f);
    w.Show(TfrePanelOracleInfo::mpHealthCheck);
    QCOMPARE(w.Window.lvwHealth->topLevelItemCount(), 0);
    w.Window.btnRunCheck->click();
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    const int row = int(ListColumn(w.Window.lvwHealth, 3).indexOf(QStringLiteral("T_FULL")));
    QVERIFY(row >= 0);
    QTreeWidgetItem *item = w.Window.lvwHealth->topLevelItem(row);
    QCOMPARE(item->text(0), QStringLiteral("TS_FULL"));
    QCOMPARE(item->text(2), QStringLiteral("SYSTEM"));
    w.Window.lvwHealth->setCurrentItem(item);
    emit w.Window.lvwHealth->itemDoubleClicked(item, 0);
    TfrmDescribeDialog *describe = DescribeDialog();
    QVERIFY(describe);
    QVERIFY(describe->isVisible());
    QVERIFY2(describe->windowTitle().contains(QLatin1String("TS_FULL")),
             qPrintable(describe->windowTitle()));
    delete describe;
}

void tst_OracleInfoWindow::health_check_without_findings_says_so()
{
    TInfoFixture f;
    TInfoWindow w(f);
    w.Show(TfrePanelOracleInfo::mpHealthCheck);
    w.Window.btnRunCheck->click();
    QCOMPARE(w.Window.lvwHealth->topLevelItemCount(), 0);
    QCOMPARE(w.Messages,
             QStringList{"Nothing found: all tables can allocate their next extent."});
}

void tst_OracleInfoWindow::pages_and_parts_follow_the_server_version_data()
{
    QTest::addColumn<QString>("version");
    // Shared pool page and SPFile page shown, compatibility list filled, memory target advice,
    // SGA information and SGA target advice loaded.
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("9.0") << "9.0.1.0.0" << QList<bool>{true, true, true, false, false, false};
    QTest::newRow("9.0.0") << "9.0.0.0.0" << QList<bool>{false, false, true, false, false, false};
    QTest::newRow("9.2") << "9.2.0.8.0" << QList<bool>{true, true, true, false, false, false};
    QTest::newRow("10.2") << "10.2.0.5.0" << QList<bool>{true, true, false, false, true, true};
    QTest::newRow("11.2") << "11.2.0.4.0" << QList<bool>{true, true, false, true, true, true};
}

void tst_OracleInfoWindow::pages_and_parts_follow_the_server_version()
{
    QFETCH(QString, version);
    QFETCH(QList<bool>, shown);
    TInfoFixture f(version);
    TInfoWindow w(f);
    TfrePanelOracleInfo &o = w.Window;
    QList<bool> seen{o.pclMain->isTabVisible(TfrePanelOracleInfo::mpSharedPool),
                     o.pclParameters->isTabVisible(TfrePanelOracleInfo::ppSPFile),
                     o.lvwCompatibility->topLevelItemCount() > 0};
    for (int page : {int(TfrePanelOracleInfo::mpResourceLimits), int(TfrePanelOracleInfo::mpSGA),
                     int(TfrePanelOracleInfo::mpPGA), int(TfrePanelOracleInfo::mpServerParameters)}) {
        w.Show(page);
        QVERIFY2(o.PageLoaded(page), qPrintable(QString::number(page)));
    }
    QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    seen << (w.GridRows(o.grdMemoryTargetAdvice) > 0) << (o.lvwSGA->topLevelItemCount() > 0)
         << (w.GridRows(o.grdSGATargetAdvice) > 0);
    QCOMPARE(seen, shown);
    // A part left out says which version it needs.
    QCOMPARE(!o.lblMemoryTargetNote->isHidden(), !shown[3]);
    QCOMPARE(!o.lblSGANote->isHidden(), !shown[4]);
    QCOMPARE(!o.lblSGATargetNote->isHidden(), !shown[5]);
    if (!shown[3]) {
        QCOMPARE(o.lblMemoryTargetNote->text(), QStringLiteral("Needs Oracle 11.1 or later."));
    }
    if (!shown[5]) {
        QCOMPARE(o.lblSGATargetNote->text(), QStringLiteral("Needs Oracle 10.1 or later."));
    }
    // The pages every version has load as well.
    QVERIFY(o.lvwPGA->topLevelItemCount() > 0);
    QVERIFY(o.vstPool->topLevelItemCount() > 0);
    if (shown[0]) {
        w.Show(TfrePanelOracleInfo::mpSharedPool);
        QVERIFY(o.PageLoaded(TfrePanelOracleInfo::mpSharedPool));
        QVERIFY(o.srsAdvice->count() > 0);
        QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
    }
}

BRENVO_TEST(tst_OracleInfoWindow)
#include "tst_OracleInfoWindow.moc"
