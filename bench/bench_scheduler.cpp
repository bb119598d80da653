// The scheduler's calendar: the next 1,000 run dates of each of 100 calendar strings (parsed,
// then walked forward from a start date, as NEXT_RUN_DATE and EVALUATE_CALENDAR_STRING do), the
// total wall time of all 100, best of the rounds. Goal: < 50 ms in total.
// bench_scheduler [rounds]

#include "engine/plsql/SchedulerCalendar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace engine;

namespace {

// 100 calendar strings: every frequency, BY lists of each kind, ordinals, BYSETPOS, intervals.
QStringList CalendarStrings()
{
    const QStringList shapes = {
        "FREQ=DAILY;BYHOUR=%1;BYMINUTE=0;BYSECOND=0",
        "FREQ=HOURLY;INTERVAL=%1;BYMINUTE=15",
        "FREQ=MINUTELY;INTERVAL=%1;BYHOUR=8,9,10,11,12,13,14,15,16,17",
        "FREQ=WEEKLY;BYDAY=MON,WED,FRI;BYHOUR=%1",
        "FREQ=MONTHLY;BYMONTHDAY=-1;BYHOUR=%1",
        "FREQ=MONTHLY;BYDAY=MON,TUE,WED,THU,FRI;BYSETPOS=-1;BYHOUR=%1",
        "FREQ=MONTHLY;INTERVAL=%1;BYDAY=2MON,-1FRI",
        "FREQ=YEARLY;BYMONTH=1,4,7,10;BYMONTHDAY=1;BYHOUR=%1",
        "FREQ=YEARLY;BYWEEKNO=%1,20,30,40;BYDAY=MON",
        "FREQ=SECONDLY;INTERVAL=%1",
    };
    QStringList result;
    for (const QString &shape : shapes) {
        for (int i = 1; i <= 10; ++i) {
            result << shape.arg(i);
        }
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QStringList calendars = CalendarStrings();
    TOraDateTime start;
    TOraDateTime::Decode(QStringLiteral("2025-01-15 09:30:00 +01:00"), start);
    double best = std::numeric_limits<double>::max();
    long long dates = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        long long found = 0;
        for (const QString &calendar : calendars) {
            TCalendarWalker walker(ParseCalendarString(calendar), start);
            for (int i = 0; i < 1000; ++i) {
                if (!walker.Next()) {
                    break;
                }
                ++found;
            }
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        dates = found;
    }
    std::printf("calendar: next 1,000 run dates of %lld strings: %lld dates in %.2f ms (best of %d; goal < 50 ms)\n",
                static_cast<long long>(calendars.size()), dates, best, rounds);
    return 0;
}
