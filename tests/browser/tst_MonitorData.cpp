#include "TestRegistry.h"

#include "browser/EventMonitorSeries.h"
#include "browser/SessionManagerData.h"
#include "browser/SessionManagerTimer.h"
#include "browser/SqlMonitorLog.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What the monitor windows compute, without their widgets.
class tst_MonitorData : public QObject
{
    Q_OBJECT
private slots:
    void lock_modes_have_their_names_data();
    void lock_modes_have_their_names();
    void session_filter_looks_at_the_users_and_the_schema_data();
    void session_filter_looks_at_the_users_and_the_schema();
    void session_list_filters_in_one_reset_and_marks_the_own_session();
    void statement_pieces_get_their_line_breaks_back_data();
    void statement_pieces_get_their_line_breaks_back();
    void statistic_values_round_and_hide_data();
    void statistic_values_round_and_hide();
    void monitor_list_keeps_the_newest_500();
    void spool_text_of_a_statement_of_three_lines();
    void spool_appends_and_reports_a_missing_folder();
    void series_take_their_samples_data();
    void series_take_their_samples();
    void series_keep_60_points();
    void series_colours_repeat_after_22();
    void stacked_areas_sum_the_series_before();
    void timer_ticks_never_overlap();
};

void tst_MonitorData::lock_modes_have_their_names_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << "0" << "none";
    QTest::newRow("1") << "1" << "null";
    QTest::newRow("2") << "2" << "row-S";
    QTest::newRow("3") << "3" << "row-X";
    QTest::newRow("4") << "4" << "share";
    QTest::newRow("5") << "5" << "S/Row-X";
    QTest::newRow("6") << "6" << "exclusive";
    QTest::newRow("7") << "7" << "7";
    QTest::newRow("-1") << "-1" << "-1";
    QTest::newRow("empty") << "" << "";
}

void tst_MonitorData::lock_modes_have_their_names()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QCOMPARE(LockModeName(mode), name);
}

void tst_MonitorData::session_filter_looks_at_the_users_and_the_schema_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("db user, other case") << "sco" << true;
    QTest::newRow("schema only") << "HR_APP" << true;
    QTest::newRow("os user only") << "jdoe" << true;
    QTest::newRow("machine is not looked at") << "build01" << false;
    QTest::newRow("program is not looked at") << "sqlplus" << false;
}

void tst_MonitorData::session_filter_looks_at_the_users_and_the_schema()
{
    QFETCH(QString, filter);
    QFETCH(bool, shown);
    TSessionData s;
    s.DBUser = QStringLiteral("SCOTT");
    s.SchemaName = QStringLiteral("HR_APP");
    s.OSUser = QStringLiteral("JDoe");
    s.Machine = QStringLiteral("build01");
    s.DBProgram = QStringLiteral("sqlplus");
    QCOMPARE(SessionMatchesFilter(s, filter), shown);
}

void tst_MonitorData::session_list_filters_in_one_reset_and_marks_the_own_session()
{
    TSessionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TSessionList sessions;
    for (const char *user : {"SCOTT", "SYSTEM", "DEMO"}) {
        auto s = std::make_shared<TSessionData>();
        s->DBUser = QString::fromLatin1(user);
        s->ThisSession = s->DBUser == u"SYSTEM";
        s->LogonTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        sessions.push_back(s);
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.SetSessions(sessions);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, 5).data().toString(), QString("01/02/2026, 03:04:05"));
    QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(!model.index(0, 0).data(Qt::BackgroundRole).isValid());
    // The records outlive the rows: the list holds them, not the caller.
    sessions.clear();
    model.SetFilter(QStringLiteral("s"));
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.SessionCount(), 3);
    QCOMPARE(model.Session(1)->DBUser, QString("SYSTEM"));
    QVERIFY(!model.Session(2));
}

void tst_MonitorData::statement_pieces_get_their_line_breaks_back_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("newlines");
    QTest::addColumn<QString>("statement");
    // Three lines with CR LF ends: the two blanks of each break stay behind the pair.
    QTest::newRow("three CR LF lines in one piece")
        << QStringList{"select a  from t  where a = 1"}
        << QStringList{"select a\r\nfrom t\r\nwhere a = 1"}
        << QString("select a\r\n  from t\r\n  where a = 1");
    QTest::newRow("a break at the end of a piece")
        << QStringList{"select a  ", "from t"} << QStringList{"select a\r\n", "from t"}
        << QString("select a\r\n  from t");
    QTest::newRow("line feeds alone insert nothing")
        << QStringList{"select a from t"} << QStringList{"select a\nfrom t"}
        << QString("select a from t");
    QTest::newRow("blanks around are trimmed")
        << QStringList{"  select 1 from dual  "} << QStringList{"  select 1 from dual  "}
        << QString("select 1 from dual");
}

void tst_MonitorData::statement_pieces_get_their_line_breaks_back()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, newlines);
    QFETCH(QString, statement);
    QList<QPair<QString, QString>> pieces;
    for (int i = 0; i < texts.size(); ++i) {
        pieces.append({texts.at(i), newlines.at(i)});
    }
    QCOMPARE(JoinStatementPieces(pieces), statement);
}

void tst_MonitorData::statistic_values_round_and_hide_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.4 rounds to 0") << "0.4" << true << "";
    QTest::newRow("0.6 rounds to 1") << "0.6" << false << "1";
    QTest::newRow("zero") << "0" << true << "";
    QTest::newRow("grouped") << "1234567" << false << "1,234,567";
    QTest::newRow("negative") << "-2.5" << false << "-3";
}

void tst_MonitorData::statistic_values_round_and_hide()
{
    QFETCH(QString, value);
    QFETCH(bool, hidden);
    QFETCH(QString, text);
    QCOMPARE(StatisticValueEmpty(value), hidden);
    QCOMPARE(StatisticValueText(value), text);
}

void tst_MonitorData::monitor_list_keeps_the_newest_500()
{
    TSQLMonitorListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 1; i <= 501; ++i) {
        model.Insert(i % 2 ? 1 : 2, QStringLiteral("select %1\nfrom dual").arg(i));
    }
    QCOMPARE(model.rowCount(), 500);
    QCOMPARE(model.Text(0), QString("select 501\nfrom dual"));
    QCOMPARE(model.ConnID(0), 1);
    QCOMPARE(model.Text(499), QString("select 2\nfrom dual"));
    // One line of the list per statement.
    QCOMPARE(model.index(0).data().toString(), QString("select 501 from dual"));
    // A batch goes in as its statements one by one would.
    TSQLMonitorListModel batch;
    QAbstractItemModelTester batchTester(&batch,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    batch.Insert(7, QStringLiteral("first"));
    QList<QPair<TConnID, QString>> statements;
    for (int i = 1; i <= 600; ++i) {
        statements.append({i % 2 ? 1 : 2, QStringLiteral("select %1 from dual").arg(i)});
    }
    QSignalSpy inserted(&batch, &QAbstractItemModel::rowsInserted);
    batch.InsertBatch(statements.mid(0, 3));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(batch.Text(0), QString("select 3 from dual"));
    QCOMPARE(batch.Text(3), QString("first"));
    batch.InsertBatch(statements.mid(3));
    QCOMPARE(batch.rowCount(), 500);
    QCOMPARE(batch.Text(0), QString("select 600 from dual"));
    QCOMPARE(batch.ConnID(0), 2);
    QCOMPARE(batch.Text(499), QString("select 101 from dual"));
}

void tst_MonitorData::spool_text_of_a_statement_of_three_lines()
{
    const QByteArray text =
        SQLMonitorSpoolText(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), QStringLiteral("DEMO@db"),
                            QStringLiteral("select ename\r\n  from emp\nwhere empno = 'Ä'"));
    QCOMPARE(text, QByteArray("REM 2026/03/01 09:05:07 DEMO@db\n"
                              "  select ename\n"
                              "    from emp\n"
                              "  where empno = '\xC3\x84'\n"
                              "  /\n"
                              "\n"));
}

void tst_MonitorData::spool_appends_and_reports_a_missing_folder()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("spool.sql"));
    SQLMonitorAppendToFile(name, "a\n");
    SQLMonitorAppendToFile(name, "b\n");
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a\nb\n"));
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/spool.sql"));
    try {
        SQLMonitorAppendToFile(missing, "a\n");
        QFAIL("a file in a missing folder was written");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(missing), e.what());
    }
    QVERIFY(!QFile::exists(missing));
}

void tst_MonitorData::series_take_their_samples_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<QList<double>>("points");
    QTest::newRow("the first sample only primes")
        << true << QList<double>{5} << QList<double>{};
    QTest::newRow("increases") << true << QList<double>{5, 7, 12} << QList<double>{2, 5};
    // An instance restart sets the counters back: a negative increase.
    QTest::newRow("a decreasing counter") << true << QList<double>{100, 40} << QList<double>{-60};
    QTest::newRow("values as they are") << false << QList<double>{5, 7, 3}
                                        << QList<double>{7, 3};
}

void tst_MonitorData::series_take_their_samples()
{
    QFETCH(bool, incremental);
    QFETCH(QList<double>, samples);
    QFETCH(QList<double>, points);
    TBrenvoSeries series(QStringLiteral("e"), incremental, Qt::red);
    for (int i = 0; i < samples.size(); ++i) {
        series.AddValue(i, samples.at(i));
    }
    QList<double> got;
    QList<double> xs;
    for (const QPointF &p : series.Points()) {
        got.append(p.y());
        xs.append(p.x());
    }
    QCOMPARE(got, points);
    // The first point stands at the second sample.
    if (!xs.isEmpty()) {
        QCOMPARE(xs.first(), 1.0);
    }
}

void tst_MonitorData::series_keep_60_points()
{
    TBrenvoSeries series(QStringLiteral("e"), true, Qt::red);
    for (int i = 0; i <= 61; ++i) {
        series.AddValue(i, i * 10);
    }
    QCOMPARE(int(series.Points().size()), 60);
    QCOMPARE(series.Points().front().x(), 2.0);
    QCOMPARE(series.Points().back().x(), 61.0);
    QCOMPARE(series.Points().back().y(), 10.0);
}

void tst_MonitorData::series_colours_repeat_after_22()
{
    QCOMPARE(EventMonitorSeriesColor(0), QColor(0xFF, 0, 0));
    QCOMPARE(EventMonitorSeriesColor(21), QColor(0xA0, 0xA0, 0xA4));
    QCOMPARE(EventMonitorSeriesColor(22), EventMonitorSeriesColor(0));
}

void tst_MonitorData::stacked_areas_sum_the_series_before()
{
    TBrenvoSeries a(QStringLiteral("a"), false, Qt::red);
    TBrenvoSeries b(QStringLiteral("b"), false, Qt::green);
    TBrenvoSeries c(QStringLiteral("c"), false, Qt::blue);
    for (int x = 0; x < 3; ++x) {
        a.AddValue(x, 1 + x);
        b.AddValue(x, 10);
        // c misses the sample at 1: it stands on the others where it has points.
        if (x != 1) {
            c.AddValue(x, 100);
        }
    }
    const QList<TStackedArea> areas = StackSeries({&a, &b, &c});
    QCOMPARE(areas.size(), 3);
    QCOMPARE(areas[0].Lower, (QList<QPointF>{{1, 0}, {2, 0}}));
    QCOMPARE(areas[0].Upper, (QList<QPointF>{{1, 2}, {2, 3}}));
    QCOMPARE(areas[1].Lower, (QList<QPointF>{{1, 2}, {2, 3}}));
    QCOMPARE(areas[1].Upper, (QList<QPointF>{{1, 12}, {2, 13}}));
    QCOMPARE(areas[2].Lower, (QList<QPointF>{{2, 13}}));
    QCOMPARE(areas[2].Upper, (QList<QPointF>{{2, 113}}));
}

void tst_MonitorData::timer_ticks_never_overlap()
{
    TMonitorTestClock::Start(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0)));
    TMonitorTimer timer;
    timer.SetInterval(1000);
    int ticks = 0;
    int nested = 0;
    timer.OnTimer = [&] {
        ++ticks;
        // A tick whose work still waits while the clock goes on: the ticks due meanwhile drop.
        if (ticks == 2) {
            TMonitorTestClock::Advance(3000);
            nested = ticks;
        }
    };
    timer.SetEnabled(true);
    TMonitorTestClock::Advance(999);
    QCOMPARE(ticks, 0);
    TMonitorTestClock::Advance(2001);
    QCOMPARE(nested, 2);
    QCOMPARE(ticks, 2);
    QCOMPARE(TMonitorTimer::Now(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
    timer.SetEnabled(false);
    TMonitorTestClock::Advance(5000);
    QCOMPARE(ticks, 2);
    TMonitorTestClock::Stop();
}

BRENVO_TEST(tst_MonitorData)
#include "tst_MonitorData.moc"
