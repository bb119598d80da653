#include "TestRegistry.h"

#include "MonitorTestUtil.h"

#include "browser/EventMonitorEventsDialog.h"
#include "browser/EventMonitorGraph.h"
#include "browser/EventMonitorWindow.h"

#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace
{

// The event monitor on SYSTEM's connection.
struct TEventWindow {
    explicit TEventWindow(TMonitorFixture &F)
        : Window(nullptr, nullptr)
    {
        Window.resize(900, 600);
        Window.show();
        Window.SetConnection(F.System);
    }
    TfrePanelEventMonitor Window;

    QList<TfreEventMonitorGraph *> Graphs() const
    {
        return {Window.emhTotalWaits, Window.emhTotalTimeOuts, Window.emhTimeWaited,
                Window.emhAverageWait};
    }
};

// The ticked entries of the dialog's list.
QStringList Ticked(QDialog *Dialog)
{
    QStringList ticked;
    auto *list = Dialog->findChild<QListWidget *>(QStringLiteral("clxEvents"));
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            ticked.append(list->item(i)->text());
        }
    }
    return ticked;
}

} // namespace

class tst_EventMonitorWindow : public QObject
{
    Q_OBJECT
private slots:
    void first_choice_ticks_the_sql_net_events();
    void cancel_keeps_the_events_and_resumes_sampling();
    void choosing_no_event_leaves_the_timer_off();
    void ten_seconds_of_sampling_on_the_engine();
    void graph_adds_values_by_series_name();
    void legend_shows_on_every_chart_alike();
    void a_busy_session_skips_the_sample();
};

void tst_EventMonitorWindow::first_choice_ticks_the_sql_net_events()
{
    TMonitorFixture f;
    TEventWindow w(f);
    QVERIFY(!w.Window.Timer()->Enabled());
    QStringList ticked;
    QStringList all;
    TModalWatcher watcher([&](QDialog *d) {
        ticked = Ticked(d);
        auto *list = d->findChild<QListWidget *>(QStringLiteral("clxEvents"));
        for (int i = 0; i < list->count(); ++i) {
            all.append(list->item(i)->text());
        }
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    // A commit of DEMO's: the instance has waited for "log file sync" too.
    f.Exec(QStringLiteral("create table em_t (id number)"));
    f.Exec(QStringLiteral("insert into em_t values (1)"));
    f.Manager->CommitTransaction(f.ConnID);
    w.Window.acAddEvents->trigger();
    QVERIFY2(all.contains(QStringLiteral("log file sync")), qPrintable(all.join(u',')));
    QStringList sqlNet;
    for (const QString &e : all) {
        if (e.startsWith(QLatin1String("SQL*Net"))) {
            sqlNet.append(e);
        }
    }
    QVERIFY2(sqlNet.size() >= 2, qPrintable(all.join(u',')));
    QCOMPARE(ticked, sqlNet);
    QCOMPARE(w.Window.Monitors(), sqlNet);
    QVERIFY(w.Window.Timer()->Enabled());
    for (TfreEventMonitorGraph *g : w.Graphs()) {
        QCOMPARE(g->SeriesCount(), sqlNet.size());
        QCOMPARE(g->Series(0).Title(), sqlNet.first());
        QCOMPARE(g->Series(0).Incremental(), g != w.Window.emhAverageWait);
        QCOMPARE(g->Chart()->series().size(), sqlNet.size());
    }
    QCOMPARE(w.Window.emhTimeWaited->Chart()->title(), QString("Time waited"));
}

void tst_EventMonitorWindow::cancel_keeps_the_events_and_resumes_sampling()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table em_t (id number)"));
    f.Exec(QStringLiteral("insert into em_t values (1)"));
    f.Manager->CommitTransaction(f.ConnID);
    TEventWindow w(f);
    TModalWatcher choose([&](QDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("clxEvents"));
        for (int i = 0; i < list->count(); ++i) {
            const bool wanted = list->item(i)->text() == u"log file sync" ||
                                list->item(i)->text() == u"SQL*Net message from client";
            list->item(i)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
        }
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    w.Window.acAddEvents->trigger();
    const QStringList chosen{"SQL*Net message from client", "log file sync"};
    QCOMPARE(w.Window.Monitors(), chosen);
    TMonitorTestClock::Advance(3000);
    QCOMPARE(w.Window.emhTotalWaits->Count(), 3);
    // Opened again: the events chosen are ticked; Cancel keeps them and samples on.
    QStringList ticked;
    bool timerDuringDialog = true;
    choose.Handler = [&](QDialog *d) {
        ticked = Ticked(d);
        timerDuringDialog = w.Window.Timer()->Enabled();
        d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    };
    w.Window.acAddEvents->trigger();
    QCOMPARE(ticked, chosen);
    QVERIFY(!timerDuringDialog);
    QCOMPARE(w.Window.Monitors(), chosen);
    QVERIFY(w.Window.Timer()->Enabled());
    // The history stays: the cancelled choice rebuilt nothing.
    QCOMPARE(w.Window.emhTotalWaits->Count(), 3);
    TMonitorTestClock::Advance(1000);
    QCOMPARE(w.Window.emhTotalWaits->Count(), 4);
}

void tst_EventMonitorWindow::choosing_no_event_leaves_the_timer_off()
{
    TMonitorFixture f;
    TEventWindow w(f);
    TModalWatcher none([&](QDialog *d) {
        d->findChild<QAction *>(QStringLiteral("acSelectNone"))->trigger();
        QVERIFY(Ticked(d).isEmpty());
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    w.Window.acAddEvents->trigger();
    QVERIFY(w.Window.Monitors().isEmpty());
    QVERIFY(!w.Window.Timer()->Enabled());
    for (TfreEventMonitorGraph *g : w.Graphs()) {
        QCOMPARE(g->Chart()->series().size(), 0);
    }
}

void tst_EventMonitorWindow::ten_seconds_of_sampling_on_the_engine()
{
    TMonitorFixture f;
    TEventWindow w(f);
    TModalWatcher all([&](QDialog *d) {
        d->findChild<QAction *>(QStringLiteral("acSelectAll"))->trigger();
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    w.Window.acAddEvents->trigger();
    QVERIFY(w.Window.Monitors().contains(QStringLiteral("SQL*Net message from client")));
    // DEMO works meanwhile: its calls and commits count as waits of the instance.
    for (int second = 0; second < 10; ++second) {
        f.Exec(QStringLiteral("begin null; end;"));
        f.Manager->CommitTransaction(f.ConnID);
        TMonitorTestClock::Advance(1000);
    }
    TfreEventMonitorGraph *waits = w.Window.emhTotalWaits;
    QCOMPARE(waits->Count(), 10);
    const int fromClient = [&] {
        for (int i = 0; i < waits->SeriesCount(); ++i) {
            if (waits->Series(i).Title() == u"SQL*Net message from client") {
                return i;
            }
        }
        return -1;
    }();
    QVERIFY(fromClient >= 0);
    // The first sample primes; nine increases follow, each with the calls of that second.
    const auto &points = waits->Series(fromClient).Points();
    QCOMPARE(int(points.size()), 9);
    for (const QPointF &p : points) {
        QVERIFY2(p.y() >= 2, qPrintable(QString::number(p.y())));
    }
    QCOMPARE(points.front().x(), 1.0);
    // The chart stacks the areas: each one's lower line is the upper line of the one before.
    const QList<QAbstractSeries *> areas = waits->Chart()->series();
    QCOMPARE(areas.size(), waits->SeriesCount());
    for (int i = 1; i < areas.size(); ++i) {
        auto *below = static_cast<QAreaSeries *>(areas[i - 1]);
        auto *area = static_cast<QAreaSeries *>(areas[i]);
        QCOMPARE(area->lowerSeries()->points().size(), 9);
        if (below->upperSeries()->points().size() == 9) {
            QCOMPARE(area->lowerSeries()->points(), below->upperSeries()->points());
        }
    }
    const auto *top = static_cast<QAreaSeries *>(areas.last());
    double sum = 0;
    for (int i = 0; i < waits->SeriesCount(); ++i) {
        const auto &pts = waits->Series(i).Points();
        if (!pts.empty()) {
            sum += pts.back().y();
        }
    }
    QCOMPARE(top->upperSeries()->points().last().y(), sum);
}

void tst_EventMonitorWindow::graph_adds_values_by_series_name()
{
    TfreEventMonitorGraph graph;
    QStringList names;
    for (int i = 0; i < 23; ++i) {
        names.append(QStringLiteral("event %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    graph.CreateSeries(names, true);
    QCOMPARE(graph.Series(22).Color(), graph.Series(0).Color());
    QCOMPARE(static_cast<QAreaSeries *>(graph.Chart()->series().at(22))->color(),
             graph.Series(0).Color());
    graph.AddValueToSerie(QStringLiteral("no such event"), 5);
    graph.AddValueToSerie(QStringLiteral("event 01"), 10);
    graph.Next();
    graph.AddValueToSerie(QStringLiteral("event 01"), 4);
    graph.Next();
    QCOMPARE(int(graph.Series(1).Points().size()), 1);
    QCOMPARE(graph.Series(1).Points().front(), QPointF(1, -6));
    // A new choice drops the history and starts counting again.
    graph.CreateSeries({QStringLiteral("event 01")}, false);
    QCOMPARE(graph.Count(), 0);
    QVERIFY(graph.Series(0).Points().empty());
}

void tst_EventMonitorWindow::legend_shows_on_every_chart_alike()
{
    TMonitorFixture f;
    TEventWindow w(f);
    QVERIFY(w.Window.acShowLegend->isChecked());
    w.Window.acShowLegend->trigger();
    for (TfreEventMonitorGraph *g : w.Graphs()) {
        QVERIFY(!g->LegendVisible());
    }
    QVERIFY(!w.Window.acShowLegend->isChecked());
    w.Window.acShowLegend->trigger();
    for (TfreEventMonitorGraph *g : w.Graphs()) {
        QVERIFY(g->LegendVisible());
    }
}

void tst_EventMonitorWindow::a_busy_session_skips_the_sample()
{
    TMonitorFixture f;
    f.Exec(QStringLiteral("create table em_t (id number)"));
    f.Exec(QStringLiteral("insert into em_t values (1)"));
    f.Manager->CommitTransaction(f.ConnID);
    TEventWindow w(f);
    TModalWatcher watcher([&](QDialog *d) {
        if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk"))) {
            ok->click();
        }
    });
    w.Window.acAddEvents->trigger();
    TMonitorTestClock::Advance(1000);
    QCOMPARE(w.Window.emhTotalWaits->Count(), 1);
    // SYSTEM's session runs another window's statement, which waits for DEMO's row: the
    // samples due meanwhile are skipped without an error.
    f.Exec(QStringLiteral("update em_t set id = 2"));
    int during = -1;
    QTimer::singleShot(50, &w.Window, [&] {
        TMonitorTestClock::Advance(3000);
        during = w.Window.emhTotalWaits->Count();
        f.Manager->RollbackTransaction(f.ConnID);
    });
    const int dialogs = watcher.Dialogs;
    f.Manager->ExecQuery(f.System, nullptr, QStringLiteral("update demo.em_t set id = 3"));
    QCOMPARE(during, 1);
    QCOMPARE(watcher.Dialogs, dialogs);
    f.Manager->RollbackTransaction(f.System);
    TMonitorTestClock::Advance(1000);
    QCOMPARE(w.Window.emhTotalWaits->Count(), 2);
}

BRENVO_TEST(tst_EventMonitorWindow)
#include "tst_EventMonitorWindow.moc"
