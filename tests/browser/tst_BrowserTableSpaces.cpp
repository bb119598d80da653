// The tablespace browser: the block map's cells, colours and hover texts on its model, the files
// grid's size texts and usage bar, and the frame's pages and actions against the embedded engine.

#include "DataNavigatorTestUtil.h"
#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"
#include "ToolDialogTestUtil.h"

#include "browser/BlockMap.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/DescribeWindow.h"
#include "browser/SourceViewer.h"
#include "browser/ToolStorageDialogs.h"
#include "browser/UsageBarDelegate.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// "row,col=mark:text" for each listed cell of the model, mark G, R or - for free.
QStringList CellTexts(const TBlockMapModel &Model, const QList<QPair<int, int>> &Cells)
{
    QStringList texts;
    for (const auto &[row, col] : Cells) {
        const TBlockMapModel::TCell cell = Model.Cell(row, col);
        const char *mark = cell.Mark == TBlockMapModel::bmGreen ? "G"
                           : cell.Mark == TBlockMapModel::bmRed ? "R"
                                                                : "-";
        texts << QStringLiteral("%1,%2=%3:%4").arg(row).arg(col).arg(QLatin1String(mark),
                                                                     Model.HoverText(row, col));
    }
    return texts;
}

// A tablespace of two files with a few tables in it, some dropped again so the extents are
// fragmented; DEMO has a quota on it and SYSTEM one without a limit.
class TTablespaceFixture : public TDataFixture
{
public:
    TTablespaceFixture()
    {
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        RegisterTableSpacesBrowserFrame();
        Sys = System();
        for (const char *sql : {
                 "create tablespace ts_map datafile '/d/m1.dbf' size 1M, '/d/m2.dbf' size 1M "
                 "autoextend on next 64K maxsize unlimited",
                 "create table demo.tm_a (n number) tablespace ts_map",
                 "create table demo.tm_gone (n number) tablespace ts_map",
                 "create table demo.tm_b (n number) tablespace ts_map",
                 "create index demo.tm_b_ix on demo.tm_b (n) tablespace ts_map",
                 "drop table demo.tm_gone purge",
                 "create user tm_user identified by pw quota 0 on ts_map",
                 "alter user demo quota 2M on ts_map",
                 "alter user system quota unlimited on ts_map",
             }) {
            Exec(QString::fromUtf8(sql), Sys);
        }
    }
    ~TTablespaceFixture() { OracleScriptGenerator = FSavedGenerator; }

    std::unique_ptr<TfreBrowserTableSpaces> Frame(const QString &Tablespace, int Page)
    {
        auto frame = std::make_unique<TfreBrowserTableSpaces>();
        frame->SetConnID(Sys);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Tablespace, 0, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    // Confirmations answer Yes or No and are recorded.
    void AnswerConfirmations(bool Yes)
    {
        OnModal([this, Yes](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                Confirmations << confirm->lblMessage->text().trimmed();
                (Yes ? confirm->btnOk : confirm->btnCancel)->click();
            }
        });
    }

    // Storage is administered by a DBA: the frames and checks use SYSTEM's session.
    QString SysValue(const QString &SQL) { return Value(SQL, Sys); }
    TConnID Sys = NoConnection;
    TOracleScriptGenerator Generator;
    int Refills = 0;
    QStringList Confirmations;

private:
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

QStringList GridRows(QTableWidget *Grid)
{
    QStringList rows;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Grid->columnCount(); ++c) {
            cells << (Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class tst_BrowserTableSpaces : public QObject
{
    Q_OBJECT
private slots:
    void block_map_cells_data();
    void block_map_cells();
    void block_map_rows_data();
    void block_map_rows();
    void block_map_hover_label();
    void file_size_texts_data();
    void file_size_texts();
    void quota_used_text_data();
    void quota_used_text();
    void usage_bar_width_data();
    void usage_bar_width();
    void list_and_pages_of_a_tablespace();
    void map_page_follows_the_extents();
    void file_actions_follow_the_files_page_and_row();
    void add_and_resize_files_reload_the_files_page();
    void drop_asks_and_coalesce_runs();
    void rename_needs_10_1_data();
    void rename_needs_10_1();
    void set_quota_preselects_the_tablespace();
    void describe_window_shows_a_tablespace();
};

void tst_BrowserTableSpaces::block_map_cells_data()
{
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<QStringList>("extents"); // "block id,blocks,text", in the dictionary's order
    QTest::addColumn<QStringList>("cells");   // CellTexts of the cells listed in the expected rows
    QTest::newRow("an extent from block 74")
        << qint64(300) << QStringList{"74,3,A"}
        << QStringList{"0,73=-:", "0,74=G:A", "1,0=G:A", "1,1=G:A", "1,2=-:"};
    QTest::newRow("two files on the same blocks: red, the later text")
        << qint64(300) << QStringList{"10,2,A", "10,1,B", "11,3,C"}
        << QStringList{"0,9=-:", "0,10=R:B", "0,11=R:C", "0,12=G:C", "0,13=G:C", "0,14=-:"};
    QTest::newRow("the same text is one object")
        << qint64(150) << QStringList{"0,1,A", "5,1,B", "149,1,A"}
        << QStringList{"0,0=G:A", "0,5=G:B", "1,74=G:A", "2,0=-:"};
    QTest::newRow("outside the columns and rows")
        << qint64(75) << QStringList{"0,75,A"}
        << QStringList{"0,74=G:A", "0,75=-:", "1,0=-:", "-1,0=-:"};
    QTest::newRow("no extents") << qint64(10) << QStringList{} << QStringList{"0,0=-:"};
}

void tst_BrowserTableSpaces::block_map_cells()
{
    QFETCH(qint64, blocks);
    QFETCH(QStringList, extents);
    QFETCH(QStringList, cells);
    TBlockMapModel model;
    model.Clear(blocks);
    for (const QString &extent : extents) {
        const QStringList parts = extent.split(QLatin1Char(','));
        model.AddExtent(parts[0].toLongLong(), parts[1].toLongLong(), parts[2]);
    }
    // Read while loading (a paint during the dictionary wait): no extent shows yet.
    for (int col = 0; col < TBlockMapModel::ColCount; ++col) {
        QCOMPARE(int(model.Cell(0, col).Mark), int(TBlockMapModel::bmFree));
    }
    model.Finish();
    QList<QPair<int, int>> positions;
    for (const QString &cell : cells) {
        const QString at = cell.section(QLatin1Char('='), 0, 0);
        positions.append({at.section(QLatin1Char(','), 0, 0).toInt(), at.section(QLatin1Char(','), 1).toInt()});
    }
    QCOMPARE(CellTexts(model, positions), cells);
    // Entry 0 stands for no object; each text once.
    QCOMPARE(model.Objects().value(0), QStringLiteral("DUAL"));
    QCOMPARE(model.Objects().size(), QSet<QString>(model.Objects().begin(), model.Objects().end()).size());
    // Colours: green, red, and the free colour given.
    QCOMPARE(TBlockMapModel::MarkColor(TBlockMapModel::bmGreen, Qt::white), QColor(Qt::green));
    QCOMPARE(TBlockMapModel::MarkColor(TBlockMapModel::bmRed, Qt::white), QColor(Qt::red));
    QCOMPARE(TBlockMapModel::MarkColor(TBlockMapModel::bmFree, Qt::white), QColor(Qt::white));
}

void tst_BrowserTableSpaces::block_map_rows_data()
{
    QTest::addColumn<qint64>("blocks");
    QTest::addColumn<qint64>("rows");
    QTest::newRow("no files") << qint64(0) << qint64(1);
    QTest::newRow("one block") << qint64(1) << qint64(1);
    QTest::newRow("exactly one row") << qint64(75) << qint64(1);
    QTest::newRow("exactly two rows") << qint64(150) << qint64(2);
    QTest::newRow("exactly three rows") << qint64(225) << qint64(3);
    QTest::newRow("one more block") << qint64(76) << qint64(2);
    QTest::newRow("ten million blocks") << qint64(10000000) << qint64(133334);
}

void tst_BrowserTableSpaces::block_map_rows()
{
    QFETCH(qint64, blocks);
    QFETCH(qint64, rows);
    TBlockMapModel model;
    model.Clear(blocks);
    model.Finish();
    QCOMPARE(model.RowCount(), rows);
}

void tst_BrowserTableSpaces::block_map_hover_label()
{
    QLabel label;
    TBlockMap map;
    map.resize(800, 200);
    map.SetHoverLabel(&label);
    map.Model().Clear(300);
    map.Model().AddExtent(74, 3, QStringLiteral("Object in this extent: DEMO.T   (TABLE)"));
    map.Model().Finish();
    map.ModelChanged();
    const int p = TBlockMap::Pitch;
    map.HoverAt(QPoint(74 * p + 3, 3));
    QCOMPARE(label.text(), QStringLiteral("Object in this extent: DEMO.T   (TABLE)"));
    map.HoverAt(QPoint(1 * p + 3, p + 3)); // row 1, column 1
    QCOMPARE(label.text(), QStringLiteral("Object in this extent: DEMO.T   (TABLE)"));
    map.HoverAt(QPoint(2 * p + 3, p + 3)); // a free cell
    QCOMPARE(label.text(), QString());
    map.HoverAt(QPoint(74 * p + 3, 3));
    map.HoverAt(QPoint(75 * p + 3, 3)); // right of the columns
    QCOMPARE(label.text(), QString());
    map.HoverAt(QPoint(74 * p + 3, 3));
    map.HoverAt(QPoint(3, 10 * p + 3)); // below the last row
    QCOMPARE(label.text(), QString());
    // The mouse itself does the same.
    QMouseEvent move(QEvent::MouseMove, QPointF(74 * p + 3, 3), map.viewport()->mapToGlobal(QPointF(74 * p + 3, 3)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map.viewport(), &move);
    QCOMPARE(label.text(), QStringLiteral("Object in this extent: DEMO.T   (TABLE)"));
    // Painting a scrolled map works on the rows shown.
    map.grab();
}

void tst_BrowserTableSpaces::file_size_texts_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("free");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("100 MiB, half free") << 104857600.0 << 52428800.0 << QStringList{"100M", "50.0M", "50.0"};
    QTest::newRow("1025 KiB") << 1049600.0 << 1024.0 << QStringList{"1025K", "1.0K", "99.9"};
    QTest::newRow("1000 bytes") << 1000.0 << 250.0 << QStringList{"1000", "250", "75.0"};
    QTest::newRow("no size") << 0.0 << 0.0 << QStringList{"0M", "0.0M", "0.0"};
    QTest::newRow("40 GiB, all free") << 42949672960.0 << 42949672960.0 << QStringList{"40960M", "40960.0M", "0.0"};
}

void tst_BrowserTableSpaces::file_size_texts()
{
    QFETCH(double, total);
    QFETCH(double, free);
    QFETCH(QStringList, texts);
    QCOMPARE(TablespaceFileSizeTexts(total, free), texts);
}

void tst_BrowserTableSpaces::quota_used_text_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<double>("maxBytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 1048576.0 << 2097152.0 << "50.0";
    QTest::newRow("no limit") << 65536.0 << -1.0 << "n/a";
    QTest::newRow("0 bytes maximum") << 0.0 << 0.0 << "n/a";
}

void tst_BrowserTableSpaces::quota_used_text()
{
    QFETCH(double, bytes);
    QFETCH(double, maxBytes);
    QFETCH(QString, text);
    QCOMPARE(TablespaceQuotaUsedText(bytes, maxBytes), text);
}

void tst_BrowserTableSpaces::usage_bar_width_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("width");
    QTest::newRow("half") << "50.0" << 32;
    QTest::newRow("truncated") << "99.9" << 64;
    QTest::newRow("capped at the cell") << "150.0" << 65;
    QTest::newRow("none used") << "0.0" << 0;
    QTest::newRow("an empty row") << "" << 0;
}

void tst_BrowserTableSpaces::usage_bar_width()
{
    QFETCH(QString, percent);
    QFETCH(int, width);
    QCOMPARE(TUsageBarDelegate::BarWidth(percent, 65), width);
}

void tst_BrowserTableSpaces::list_and_pages_of_a_tablespace()
{
    TTablespaceFixture f;
    auto frame = f.Frame(QStringLiteral("TS_MAP"), TfreBrowserTableSpaces::tpObjects);
    // The list: one root node per tablespace, no images.
    QStringList names;
    bool hasImages = false;
    TNodeItem root;
    frame->FillBrowseList(nullptr, QStringLiteral("DEMO"),
                          [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                              int, quintptr, bool HasChilds) {
                              names << Caption + (Parent || Image != -1 || HasChilds ? QStringLiteral("?") : QString());
                              return root.AddChild();
                          },
                          hasImages);
    QVERIFY2(names.contains(QStringLiteral("TS_MAP")) && names.contains(QStringLiteral("USERS")),
             qPrintable(names.join(',')));
    QCOMPARE(ListLines(frame->lvObjects, 3),
             (QStringList{"INDEX|DEMO|TM_B_IX", "TABLE|DEMO|TM_A", "TABLE|DEMO|TM_B"}));
    for (int i = 0; i < frame->lvObjects->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = frame->lvObjects->topLevelItem(i);
        QCOMPARE(item->text(4), QString::number(item->text(3).toDouble() / 1048576, 'f', 2));
    }

    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpFiles);
    const QStringList files = GridRows(frame->sgFiles);
    QCOMPARE(files.size(), 2);
    // Sizes, free space and use as the dictionary has them; the second file grows without limit.
    QVERIFY2(files[0].startsWith(QStringLiteral("/d/m1.dbf|1M|")), qPrintable(files[0]));
    QVERIFY2(files[0].endsWith(QStringLiteral("||NO|||AVAILABLE")), qPrintable(files[0]));
    QVERIFY2(files[1].startsWith(QStringLiteral("/d/m2.dbf|1M|")), qPrintable(files[1]));
    // The dictionary's largest maximum is a byte count like any other.
    QVERIFY2(files[1].endsWith(QStringLiteral("||YES|64K|33554416K|AVAILABLE")), qPrintable(files[1]));
    const QString free = f.SysValue(QStringLiteral(
        "select sum(f.bytes) from dba_free_space f, dba_data_files d where f.file_id = d.file_id "
        "and d.file_name = '/d/m1.dbf'"));
    QCOMPARE(frame->sgFiles->item(0, TfreBrowserTableSpaces::fcFree)->text(),
             QString::number(free.toDouble() / 1048576, 'f', 1) + QLatin1Char('M'));
    // No heading and no value is cut: each column is as wide as both need.
    for (int c = 0; c < frame->sgFiles->columnCount(); ++c) {
        if (c == TfreBrowserTableSpaces::fcGraph) {
            continue;
        }
        const QString heading = frame->sgFiles->horizontalHeaderItem(c)->text();
        QVERIFY2(frame->sgFiles->columnWidth(c) >= frame->sgFiles->horizontalHeader()->sectionSizeHint(c),
                 qPrintable(heading));
        for (int r = 0; r < frame->sgFiles->rowCount(); ++r) {
            const QString value = frame->sgFiles->item(r, c)->text();
            QVERIFY2(frame->sgFiles->columnWidth(c) > frame->sgFiles->fontMetrics().horizontalAdvance(value),
                     qPrintable(heading + ": " + value));
        }
    }

    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpQuotas);
    QStringList quotas = ListLines(frame->lvQuotas, 4);
    quotas.sort();
    QCOMPARE(quotas, (QStringList{"DEMO|2097152|512|" + QString::number(
                                      f.SysValue("select bytes from dba_ts_quotas where username = 'DEMO' and tablespace_name = 'TS_MAP'")
                                              .toDouble() / 2097152 * 100, 'f', 1),
                                  "SYSTEM|unlimited|unlimited|n/a"}));

    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpExtents);
    QVERIFY(frame->lvExtents->topLevelItemCount() >= 3);
    QStringList segments;
    for (const QString &line : ListLines(frame->lvExtents, 3)) {
        segments << line;
    }
    QVERIFY(segments.contains(QStringLiteral("TABLE|DEMO|TM_A")));
    QVERIFY(segments.contains(QStringLiteral("INDEX|DEMO|TM_B_IX")));
    QVERIFY(!segments.join(',').contains(QStringLiteral("TM_GONE")));

    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpSchemas);
    const QStringList schemas = ListLines(frame->lvSchemas);
    QVERIFY(!schemas.isEmpty());
    for (const QString &line : schemas) {
        QVERIFY2(line.startsWith(QStringLiteral("DEMO|")), qPrintable(line));
    }

    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains(QStringLiteral("TS_MAP"), Qt::CaseInsensitive)
                 && source.contains(QStringLiteral("/d/m2.dbf")),
             qPrintable(source));
}

void tst_BrowserTableSpaces::map_page_follows_the_extents()
{
    TTablespaceFixture f;
    auto frame = f.Frame(QStringLiteral("TS_MAP"), TfreBrowserTableSpaces::tpExtents);
    const QStringList extents = ListLines(frame->lvExtents);
    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpMap);
    const TBlockMapModel &model = frame->sgMap->Model();
    // Two files of 1 MiB: their blocks together, 75 to a row.
    const qint64 blocks = f.SysValue(QStringLiteral("select sum(blocks) from dba_data_files where tablespace_name = 'TS_MAP'")).toLongLong();
    QCOMPARE(model.Blocks(), blocks);
    QCOMPARE(model.RowCount(), (blocks + 74) / 75);
    // Every extent's blocks are marked; those of an extent that no other extent meets show its text.
    QMap<qint64, int> uses;
    for (const QString &line : extents) {
        const QStringList cells = line.split(QLatin1Char('|'));
        for (qint64 n = cells[3].toLongLong(); n < cells[3].toLongLong() + cells[4].toLongLong(); ++n) {
            ++uses[n];
        }
    }
    for (const QString &line : extents) {
        const QStringList cells = line.split(QLatin1Char('|'));
        const qint64 n = cells[3].toLongLong();
        const TBlockMapModel::TCell cell = model.Cell(n / 75, int(n % 75));
        QCOMPARE(int(cell.Mark), int(uses[n] > 1 ? TBlockMapModel::bmRed : TBlockMapModel::bmGreen));
        if (uses[n] == 1) {
            QCOMPARE(model.HoverText(n / 75, int(n % 75)),
                     QStringLiteral("Object in this extent: %1.%2   (%3)").arg(cells[1], cells[2], cells[0]));
        }
    }
    // A block no extent uses is free.
    qint64 freeBlock = 0;
    while (uses.contains(freeBlock)) {
        ++freeBlock;
    }
    QCOMPARE(int(model.Cell(freeBlock / 75, int(freeBlock % 75)).Mark), int(TBlockMapModel::bmFree));
    // Coalesce on the Map page loads it again.
    f.AnswerConfirmations(true);
    frame->acCoalesce->trigger();
    QCOMPARE(frame->sgMap->Model().Blocks(), blocks);
}

void tst_BrowserTableSpaces::file_actions_follow_the_files_page_and_row()
{
    TTablespaceFixture f;
    f.Exec(QStringLiteral("create tablespace ts_none datafile '/d/n.dbf' size 1M"), f.Sys);
    auto frame = f.Frame(QStringLiteral("TS_MAP"), TfreBrowserTableSpaces::tpObjects);
    // SYSTEM may create tablespaces, DEMO may not.
    QVERIFY(frame->acnNewTablespace->isEnabled());
    {
        TfreBrowserTableSpaces demo;
        demo.SetConnID(f.ConnID);
        QVERIFY(!demo.acnNewTablespace->isEnabled());
    }
    QVERIFY(!frame->acAlterDatafile->isEnabled());
    QVERIFY(!frame->acNewDatafile->isEnabled());
    QVERIFY(frame->acDropTablespace->isEnabled());
    QVERIFY(frame->acSetQuota->isEnabled());
    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpFiles);
    // The first file's row is current after the load.
    QCOMPARE(frame->SelectedFile(), QStringLiteral("/d/m1.dbf"));
    QVERIFY(frame->acAlterDatafile->isEnabled());
    QVERIFY(frame->acNewDatafile->isEnabled());
    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpMap);
    QVERIFY(!frame->acAlterDatafile->isEnabled());
    // No row at all, not an empty one: the grid of a tablespace without a selection.
    auto empty = f.Frame(QString(), TfreBrowserTableSpaces::tpFiles);
    QCOMPARE(GridRows(empty->sgFiles), QStringList());
    empty->sgFiles->setCurrentCell(0, 0);
    QVERIFY(!empty->acAlterDatafile->isEnabled());
    QVERIFY(!empty->acNewDatafile->isEnabled());
    QVERIFY(!empty->acDropTablespace->isEnabled());
    // A double click on a data row opens the resize dialog for the row's file.
    frame->pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpFiles);
    QString opened;
    TResultsFixture::OnModal([&opened](QDialog *Dialog) {
        if (auto *resize = qobject_cast<TfrmToolDatafileResize *>(Dialog)) {
            opened = resize->lblFileName->text();
        }
    });
    emit frame->sgFiles->cellDoubleClicked(1, 0);
    QCOMPARE(opened, QStringLiteral("/d/m2.dbf"));
    emit empty->sgFiles->cellDoubleClicked(0, 0);
    QCOMPARE(opened, QStringLiteral("/d/m2.dbf"));
    CloseUnansweredMessages();
}

void tst_BrowserTableSpaces::add_and_resize_files_reload_the_files_page()
{
    TTablespaceFixture f;
    f.Exec(QStringLiteral("create temporary tablespace ts_tmp tempfile '/d/t1.dbf' size 1M"), f.Sys);
    auto frame = f.Frame(QStringLiteral("TS_TMP"), TfreBrowserTableSpaces::tpFiles);
    QCOMPARE(GridRows(frame->sgFiles).size(), 1);
    // A temporary tablespace gets a temporary file.
    TResultsFixture::OnModal([](QDialog *Dialog) {
        if (auto *add = qobject_cast<TfrmToolDatafileAdd *>(Dialog)) {
            add->edtFileName->setText(QStringLiteral("/d/t2.dbf"));
            add->edtSize->setValue(2);
            add->btnOk->click();
        }
    });
    frame->acNewDatafile->trigger();
    QStringList rows = GridRows(frame->sgFiles);
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[1].startsWith(QStringLiteral("/d/t2.dbf|2M|")), qPrintable(rows[1]));
    QCOMPARE(f.SysValue(QStringLiteral("select count(*) from dba_temp_files where tablespace_name = 'TS_TMP'")),
             QStringLiteral("2"));
    // Resizing the selected row's file shows the new size.
    frame->sgFiles->setCurrentCell(1, 0);
    TResultsFixture::OnModal([](QDialog *Dialog) {
        if (auto *resize = qobject_cast<TfrmToolDatafileResize *>(Dialog)) {
            resize->edtSize->setValue(3);
            resize->btnOk->click();
        }
    });
    frame->acAlterDatafile->trigger();
    rows = GridRows(frame->sgFiles);
    QVERIFY2(rows[1].startsWith(QStringLiteral("/d/t2.dbf|3M|")), qPrintable(rows[1]));
    CloseUnansweredMessages();
}

void tst_BrowserTableSpaces::drop_asks_and_coalesce_runs()
{
    TTablespaceFixture f;
    f.Exec(QStringLiteral("create tablespace ts_drop datafile '/d/x.dbf' size 1M"), f.Sys);
    auto frame = f.Frame(QStringLiteral("TS_DROP"), TfreBrowserTableSpaces::tpObjects);
    f.AnswerConfirmations(false);
    frame->acDropTablespace->trigger();
    QCOMPARE(f.Confirmations, QStringList{"Are you sure you want to drop this tablespace?"});
    QCOMPARE(f.SysValue(QStringLiteral("select count(*) from dba_tablespaces where tablespace_name = 'TS_DROP'")),
             QStringLiteral("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acDropTablespace->trigger();
    QCOMPARE(f.SysValue(QStringLiteral("select count(*) from dba_tablespaces where tablespace_name = 'TS_DROP'")),
             QStringLiteral("0"));
    QCOMPARE(f.Refills, 1);
    // Coalesce asks nothing and keeps the list.
    auto map = f.Frame(QStringLiteral("TS_MAP"), TfreBrowserTableSpaces::tpExtents);
    f.Confirmations.clear();
    map->acCoalesce->trigger();
    QCOMPARE(f.Confirmations, QStringList());
    QVERIFY(map->lvExtents->topLevelItemCount() >= 3);
}

void tst_BrowserTableSpaces::rename_needs_10_1_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("renames");
    QTest::newRow("9.2") << "9.2.0.1.0" << false;
    QTest::newRow("10.1") << "10.1.0.2.0" << true;
    QTest::newRow("19") << "19.3.0.0.0" << true;
}

void tst_BrowserTableSpaces::rename_needs_10_1()
{
    QFETCH(QString, version);
    QFETCH(bool, renames);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ts.db"));
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = std::make_unique<TOracleManager>();
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID id = manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    manager->ExecQuery(id, nullptr, QStringLiteral("create tablespace ts_old datafile '/d/o.dbf' size 1M"));
    QStringList asked;
    QStringList errors;
    TResultsFixture::OnModal([&](QDialog *Dialog) {
        if (auto *box = qobject_cast<QInputDialog *>(Dialog)) {
            asked << box->windowTitle() + QLatin1Char('/') + box->labelText() + QLatin1Char('/') + box->textValue();
            // wide enough for its title and a long name
            if (box->width() < box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100 ||
                box->findChild<QLineEdit *>()->width() < box->fontMetrics().horizontalAdvance(QString(30, u'M'))) {
                errors << QStringLiteral("box %1 px wide").arg(box->width());
            }
            box->setTextValue(QStringLiteral("\"Ts New\""));
            box->accept();
        } else if (auto *message = qobject_cast<QMessageBox *>(Dialog)) {
            errors << message->text();
        }
    });
    {
        TfreBrowserTableSpaces frame;
        frame.SetConnID(id);
        frame.SetSelection(QStringLiteral("DEMO"), QStringLiteral("TS_OLD"), 0, QString());
        frame.acnRenameTablespace->trigger();
    }
    const QString name = [&] {
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(
            id, nullptr, QStringLiteral("select tablespace_name from dba_tablespaces where tablespace_name in ('TS_OLD', 'Ts New')")));
        return ds->IsEmpty() ? QString() : ds->Fields(0).AsString();
    }();
    TDialogManager::SetModalHook({});
    if (renames) {
        QCOMPARE(asked, QStringList{"Rename tablespace/Enter a new tablespace name/TS_OLD"});
        QCOMPARE(errors, QStringList());
        QCOMPARE(name, QStringLiteral("Ts New"));
    } else {
        QCOMPARE(asked, QStringList());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("This function requires at least Oracle version")),
                 qPrintable(errors[0]));
        QCOMPARE(name, QStringLiteral("TS_OLD"));
    }
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = saved;
}

void tst_BrowserTableSpaces::set_quota_preselects_the_tablespace()
{
    TTablespaceFixture f;
    auto frame = f.Frame(QStringLiteral("TS_MAP"), TfreBrowserTableSpaces::tpQuotas);
    QString chosen;
    TResultsFixture::OnModal([&chosen](QDialog *Dialog) {
        if (auto *quota = qobject_cast<TfrmToolSetQuota *>(Dialog)) {
            chosen = quota->cbbTablespace->currentText();
            quota->SetUser(QStringLiteral("TM_USER"));
            quota->edtQuota->setValue(5);
            quota->btnOk->click();
        }
    });
    frame->acSetQuota->trigger();
    QCOMPARE(chosen, QStringLiteral("TS_MAP"));
    QStringList quotas = ListLines(frame->lvQuotas, 2);
    QVERIFY2(quotas.contains(QStringLiteral("TM_USER|5242880")), qPrintable(quotas.join(',')));
    CloseUnansweredMessages();
}

void tst_BrowserTableSpaces::describe_window_shows_a_tablespace()
{
    TTablespaceFixture f;
    TfrmDescribeDialog *dialog = RequireDescribeDialog(nullptr);
    dialog->Describe(f.Sys, QString(), QStringLiteral("TS_MAP"), ootTablespace);
    QCOMPARE(dialog->Browsers().size(), 1);
    auto *frame = qobject_cast<TfreBrowserTableSpaces *>(dialog->Browsers().constFirst());
    QVERIFY(frame);
    QCOMPARE(frame->Tablespace(), QStringLiteral("TS_MAP"));
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("lblNotAvailable")));
    QCOMPARE(ListLines(frame->lvObjects, 3).size(), 3);
    delete dialog;
}

BRENVO_TEST(tst_BrowserTableSpaces)
#include "tst_BrowserTableSpaces.moc"
