// The diagram builder on a diagram of 300 tables of 15 columns with 400 foreign keys, offscreen
// on the raster engine:
//  1. a full repaint of the drawing area with every table in it, at zoom 1.0 and 0.5 (the paint
//     box rendered whole into an image), and the repaint of a 1600 x 1000 window's view;
//  2. dragging one table: a mouse move and the repaint of the window's view that follows it;
//  3. a hit test (the header under a point, the first table of the list, which is tested last);
//  4. loading and saving the diagram's .bdx file;
//  5. copying the image (the picture and its SVG put on the clipboard);
//  6. the foreign-key reload of a diagram of 1,500 tables (1,499 keys) on the embedded engine.
// Best of the rounds (median for the drag steps).
//
//   bench_diagram [rounds] [--paint-only]   (--paint-only: the file and the repaints alone)
//
// Goals: every repaint < 16 ms, a hit test < 0.1 ms, load and save < 100 ms each, the image
// < 500 ms, the reload < 1 s.

#include "core/Seams.h"
#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramKeys.h"
#include "diagram/DiagramModel.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{

constexpr int kTables = 300;
constexpr int kColumns = 15;
constexpr int kKeys = 400;
constexpr int kReloadTables = 1500;

void MakeDiagram(TBrenvoDiagram &D)
{
    D.DefaultSchemaName = QStringLiteral("BENCH");
    const char *types[] = {"NUMBER(10)", "VARCHAR2(30 BYTE)", "DATE", "NUMBER(12,2)",
                           "VARCHAR2(200 CHAR)"};
    for (int t = 0; t < kTables; ++t) {
        // Every tenth table of another schema, so both header colours are drawn.
        TDiagramTable *table =
            D.AddTable(t % 10 == 9 ? QStringLiteral("OTHER") : QStringLiteral("BENCH"),
                       QStringLiteral("TABLE_%1").arg(t, 3, 10, QLatin1Char('0')));
        table->Pos = QPoint(40 + (t % 20) * 230, 40 + (t / 20) * 330);
        for (int c = 0; c < kColumns; ++c) {
            TDiagramTableColumn *col =
                table->AddColumn(QStringLiteral("COLUMN_%1").arg(c, 2, 10, QLatin1Char('0')));
            col->DataType = QString::fromLatin1(types[c % 5]);
            col->IsPrimaryKey = c == 0;
            col->IsChecked = c < 3;
            col->IsNullable = c > 3;
        }
    }
    // 400 keys: to a neighbour, to a table further on, some two-column, a few to themselves.
    for (int k = 0; k < kKeys; ++k) {
        TDiagramTable *from = D.Table(k % kTables);
        TDiagramTable *to = D.Table((k * 7 + 1) % kTables);
        if (k % 50 == 0) {
            to = from;
        }
        const QString name = QStringLiteral("FK_%1").arg(k);
        from->AddForeignKey(from->Column(1 + k % 10), to->Column(0), name);
        if (k % 9 == 0) {
            from->AddForeignKey(from->Column(12), to->Column(1), name);
        }
    }
}

double Best(int Rounds, const std::function<void()> &Work)
{
    double best = 1e12;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void Send(QWidget *W, QEvent::Type Type, const QPoint &Pos, Qt::MouseButtons Buttons)
{
    QMouseEvent e(Type, QPointF(Pos), W->mapToGlobal(QPointF(Pos)),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const bool paintOnly = argc > 2 && QByteArray(argv[2]) == "--paint-only";
    QTextStream out(stdout);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-diagram-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("bench.bdx"));

    // 4. Save and load.
    {
        TBrenvoDiagram model;
        MakeDiagram(model);
        TdtmDiagramLoader loader;
        const double saveMs = Best(rounds, [&] { loader.SaveToFile(file, model); });
        const double loadMs = Best(rounds, [&] {
            TBrenvoDiagram loaded;
            loader.LoadFromFile(file, loaded);
            if (loaded.TableCount() != kTables) {
                qFatal("the file did not read back whole");
            }
        });
        out << QStringLiteral("diagram of %1 tables x %2 columns, %3 keys: file %4 KB\n")
                   .arg(kTables)
                   .arg(kColumns)
                   .arg(kKeys)
                   .arg(QFileInfo(file).size() / 1024);
        out << QStringLiteral("save: %1 ms (goal < 100)\n").arg(saveMs, 0, 'f', 1);
        out << QStringLiteral("load: %1 ms (goal < 100)\n").arg(loadMs, 0, 'f', 1);
        out.flush();
    }

    // 1. Repaints.
    TfrePanelDiagramBuilder panel(nullptr, nullptr);
    panel.resize(1600, 1000 + panel.pnlDock->sizeHint().height());
    panel.show();
    panel.LoadFromFile(file);
    QCoreApplication::processEvents();
    QWidget *box = panel.pbxDiagram;
    for (const double zoom : {1.0, 0.5}) {
        panel.ZoomTo(zoom, 0, 0);
        QCoreApplication::processEvents();
        // What the paint event does for the whole area, on an image of its size.
        QImage whole(box->size(), QImage::Format_RGB32);
        TDiagramDrawer drawer;
        // The first paint at a zoom pictures every box; the later ones draw the pictures.
        QElapsedTimer cold;
        cold.start();
        {
            QPainter painter(&whole);
            painter.fillRect(whole.rect(), Qt::white);
            drawer.Draw(&painter, {0, 0, whole.width(), whole.height()}, panel.Diagram(), zoom, {},
                        whole.rect());
        }
        const double coldMs = cold.nsecsElapsed() / 1e6;
        const double fullMs = Best(rounds, [&] {
            QPainter painter(&whole);
            painter.fillRect(whole.rect(), Qt::white);
            drawer.Draw(&painter, {0, 0, whole.width(), whole.height()}, panel.Diagram(), zoom, {},
                        whole.rect());
        });
        const double fillMs = Best(rounds, [&] {
            QPainter painter(&whole);
            painter.fillRect(whole.rect(), Qt::white);
        });
        const QRect view = panel.sbxDiagram->viewport()->rect();
        const double viewMs = Best(rounds, [&] { box->repaint(view); });
        out << QStringLiteral("zoom %1: full repaint of %2 x %3 px %4 ms (the first at this zoom "
                              "%5 ms; the white fill alone %6 ms), a %7 x %8 view %9 ms "
                              "(goal < 16)\n")
                   .arg(zoom, 0, 'f', 1)
                   .arg(box->width())
                   .arg(box->height())
                   .arg(fullMs, 0, 'f', 1)
                   .arg(coldMs, 0, 'f', 1)
                   .arg(fillMs, 0, 'f', 1)
                   .arg(view.width())
                   .arg(view.height())
                   .arg(viewMs, 0, 'f', 1);
        out.flush();
    }

    if (paintOnly) {
        return 0;
    }

    // 2. Drag one table in view at zoom 1.0.
    panel.ZoomTo(1.0, 0, 0);
    QCoreApplication::processEvents();
    TDiagramTable *dragged = panel.Diagram()->Table(21);
    QPoint at(dragged->Pos.x() + 10, dragged->Pos.y() + 8);
    Send(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
    std::vector<double> steps;
    for (int i = 0; i < 100; ++i) {
        at += QPoint(i % 2 ? 3 : -2, 2);
        QElapsedTimer timer;
        timer.start();
        Send(box, QEvent::MouseMove, at, Qt::LeftButton);
        box->repaint(panel.sbxDiagram->viewport()->rect());
        steps.push_back(timer.nsecsElapsed() / 1e6);
    }
    Send(box, QEvent::MouseButtonRelease, at, Qt::NoButton);
    std::sort(steps.begin(), steps.end());
    out << QStringLiteral("drag: a move and its repaint %1 ms median, %2 ms worst (goal < 16)\n")
               .arg(steps[steps.size() / 2], 0, 'f', 2)
               .arg(steps.back(), 0, 'f', 2);

    // 3. Hit test.
    TDiagramTable *first = panel.Diagram()->Table(0);
    const QPoint hit(first->Pos.x() + 5, first->Pos.y() + 5);
    const QPoint miss(first->Pos.x() - 20, first->Pos.y() - 20);
    int found = 0;
    const double hitMs = Best(rounds, [&] {
        for (int i = 0; i < 10000; ++i) {
            found += panel.TableHeaderAt(i % 2 ? hit : miss) != nullptr ? 1 : 0;
        }
    });
    out << QStringLiteral("hit test: %1 ms (goal < 0.1)%2\n")
               .arg(hitMs / 10000, 0, 'f', 5)
               .arg(found > 0 ? QString() : QStringLiteral(" NOTHING FOUND"));

    // 5. The image.
    const double imageMs = Best(rounds, [&] { panel.acnCopyImage->trigger(); });
    out << QStringLiteral("copy image (%1 x %2, PNG data and SVG): %3 ms (goal < 500)\n")
               .arg(panel.DiagramImageSize().width())
               .arg(panel.DiagramImageSize().height())
               .arg(imageMs, 0, 'f', 1);
    out.flush();

    // 6. Foreign-key reload of 1,500 tables.
    const QString path = dir.filePath(QStringLiteral("diagram.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto s = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        s->Execute(QStringLiteral(
            "create table KT_0000 (ID number(10) primary key, PARENT_ID number(10))"));
        for (int t = 1; t < kReloadTables; ++t) {
            s->Execute(QStringLiteral("create table KT_%1 (ID number(10) primary key, PARENT_ID "
                                      "number(10) constraint KT_FK_%1 references KT_%2)")
                           .arg(t, 4, 10, QLatin1Char('0'))
                           .arg(t - 1, 4, 10, QLatin1Char('0')));
        }
        s->Commit();
    }
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID conn =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    TBrenvoDiagram big;
    for (int t = 0; t < kReloadTables; ++t) {
        TDiagramTable *table = big.AddTable(
            QStringLiteral("DEMO"), QStringLiteral("KT_%1").arg(t, 4, 10, QLatin1Char('0')));
        table->AddColumn(QStringLiteral("ID"));
        table->AddColumn(QStringLiteral("PARENT_ID"));
    }
    const double reloadMs = Best(rounds, [&] { LoadDiagramForeignKeys(conn, big); });
    int keys = 0;
    for (const auto &t : big.Tables()) {
        keys += t->ForeignKeyCount();
    }
    out << QStringLiteral("foreign-key reload of %1 tables: %2 keys in %3 ms (goal < 1000)\n")
               .arg(kReloadTables)
               .arg(keys)
               .arg(reloadMs, 0, 'f', 1);
    manager.EndAllConnections();
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
    return keys == kReloadTables - 1 ? 0 : 1;
}
