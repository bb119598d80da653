// The tablespace browser's block map: a tablespace of 10,000,000 blocks with 100,000 extents
// (every tenth on the same blocks as another, as the extents of a second file fall) from rows held
// in memory, loaded into the map's model as the Map page does (the hover text of each row built,
// the texts made unique, the extents indexed), with the resident memory the model adds; then the
// painted map, 700 x 600 pixels offscreen, scrolled over the whole tablespace (each paint timed);
// then the Map page of the frame on the embedded engine: a tablespace of one 40 GiB file (10,485,760
// blocks) with `tables` tables (one extent each) and the page loaded through the dictionary.
// Goals: load < 1 s, any paint < 16 ms, memory < 50 MB. `bench_block_map [runs] [tables]`.

#include "BenchMemory.h"

#include "browser/BlockMap.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserTableSpaces.h"
#include "core/Seams.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct TRow
{
    QString Owner;
    QString Segment;
    QString Type;
    qint64 BlockId;
    qint64 Blocks;
};

constexpr qint64 kBlocks = 10000000;
constexpr int kExtents = 100000;

std::vector<TRow> CannedRows()
{
    std::vector<TRow> rows;
    rows.reserve(kExtents);
    const qint64 step = kBlocks / (kExtents - kExtents / 10);
    qint64 at = 0;
    for (int i = 0; i < kExtents; ++i) {
        // 5,000 segments of 20 extents; every tenth extent lies on blocks another one uses.
        const bool second = i % 10 == 9;
        const qint64 start = second ? at - step * 3 : at;
        const int segment = i % 5000;
        rows.push_back({QStringLiteral("OWNER%1").arg(segment % 37), QStringLiteral("SEGMENT_%1").arg(segment),
                        segment % 3 == 0 ? QStringLiteral("INDEX") : QStringLiteral("TABLE"), start, step * 2 / 3});
        if (!second) {
            at += step;
        }
    }
    return rows;
}

double LoadModel(TBlockMapModel &Model, const std::vector<TRow> &Rows)
{
    QElapsedTimer t;
    t.start();
    Model.Clear(kBlocks);
    for (const TRow &r : Rows) {
        Model.AddExtent(r.BlockId, r.Blocks,
                        QStringLiteral("Object in this extent: ") + r.Owner + QLatin1Char('.') + r.Segment
                            + QStringLiteral("   (") + r.Type + QLatin1Char(')'));
    }
    Model.Finish();
    return double(t.nsecsElapsed()) / 1e6;
}

// Paints the map at Steps scroll positions over its rows; the worst and the median paint.
void PaintRun(TBlockMap &Map, int Steps, double &Worst, double &Median)
{
    QImage image(Map.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    QScrollBar *bar = Map.verticalScrollBar();
    for (int i = 0; i < Steps; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / std::max(1, Steps - 1)));
        QElapsedTimer t;
        t.start();
        Map.viewport()->render(&image);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    Worst = times.back();
    std::printf("  (paint 99th percentile %.2f ms)\n", times[times.size() * 99 / 100]);
    Median = times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int tables = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    // Canned rows.
    const std::vector<TRow> rows = CannedRows();
    double best = 1e18;
    qint64 rssGrowth = 0;
    qint64 modelBytes = 0;
    TBlockMap map;
    map.resize(700, 600);
    map.show();
    for (int run = 0; run < runs; ++run) {
        TBlockMapModel model;
        const qint64 before = BenchStatusKb("VmRSS:");
        best = std::min(best, LoadModel(model, rows));
        rssGrowth = std::max(rssGrowth, BenchStatusKb("VmRSS:") - before);
        modelBytes = model.MemoryBytes();
    }
    LoadModel(map.Model(), rows);
    map.ModelChanged();
    std::printf("canned rows: %d extents, %lld blocks, %lld rows of the map, %d objects\n", map.Model().ExtentCount(),
                static_cast<long long>(map.Model().Blocks()), static_cast<long long>(map.Model().RowCount()),
                int(map.Model().Objects().size()) - 1);
    std::printf("  load: %.1f ms (best of %d)\n", best, runs);
    std::printf("  memory: model %.1f MB, resident growth of a load %.1f MB\n", double(modelBytes) / 1048576.0,
                double(rssGrowth) / 1024.0);
    double worst = 0;
    double median = 0;
    PaintRun(map, 200, worst, median);
    std::printf("  paint (700 x 600, 200 scroll positions): median %.2f ms, worst %.2f ms\n", median, worst);

    // The engine.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto sys = engine::TSession::Logon(database, QStringLiteral("system"), QStringLiteral("manager"));
        sys->Execute(QStringLiteral("create tablespace big_ts datafile 'big01.dbf' size 40G"));
        for (int t = 0; t < tables; ++t) {
            sys->Execute(QStringLiteral("create table demo.bm_%1 (id number, note varchar2(40)) tablespace big_ts").arg(t));
        }
    }
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID connID = manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);
    {
        TfreBrowserTableSpaces frame;
        frame.resize(900, 700);
        frame.SetConnID(connID);
        frame.SetSelection(QStringLiteral("SYSTEM"), QStringLiteral("BIG_TS"), 0, QString());
        double engineBest = 1e18;
        double first = 0;
        for (int run = 0; run < runs; ++run) {
            frame.pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpObjects);
            frame.SetSelection(QStringLiteral("SYSTEM"), QStringLiteral("BIG_TS"), 0, QString());
            QElapsedTimer t;
            t.start();
            frame.pcMain->setCurrentIndex(TfreBrowserTableSpaces::tpMap);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (run == 0) {
                first = ms;
            }
            engineBest = std::min(engineBest, ms);
        }
        std::printf("engine: %d extents, %lld blocks (one 40 GiB file)\n", frame.sgMap->Model().ExtentCount(),
                    static_cast<long long>(frame.sgMap->Model().Blocks()));
        std::printf("  Map page load: first %.1f ms, best %.1f ms of %d\n", first, engineBest, runs);
        frame.sgMap->resize(700, 600);
        PaintRun(*frame.sgMap, 200, worst, median);
        std::printf("  paint: median %.2f ms, worst %.2f ms\n", median, worst);
    }
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    return 0;
}
