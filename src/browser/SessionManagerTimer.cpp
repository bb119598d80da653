#include "browser/SessionManagerTimer.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace
{

struct TTestClockState {
    bool Running = false;
    QDateTime Start;
    qint64 Msecs = 0;
    QList<TMonitorTimer *> Timers; // not owned
};

TTestClockState &TestClock()
{
    static TTestClockState state;
    return state;
}

} // namespace

TMonitorTimer::TMonitorTimer(QObject *Parent)
    : QObject(Parent)
{
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &TMonitorTimer::Fire);
    TestClock().Timers.append(this);
}

TMonitorTimer::~TMonitorTimer()
{
    TestClock().Timers.removeAll(this);
}

void TMonitorTimer::SetInterval(int Msecs)
{
    FInterval = std::max(1, Msecs);
    Schedule();
}

void TMonitorTimer::SetEnabled(bool Value)
{
    if (FEnabled == Value) {
        return;
    }
    FEnabled = Value;
    Schedule();
}

void TMonitorTimer::Schedule()
{
    if (FEnabled && !TestClock().Running) {
        FTimer.start(FInterval);
    } else {
        FTimer.stop();
    }
    FDueMsecs = TestClock().Msecs + FInterval;
}

void TMonitorTimer::Fire()
{
    if (!FEnabled || FTicking || !OnTimer) {
        return;
    }
    FTicking = true;
    try {
        OnTimer();
    } catch (...) {
        FTicking = false;
        throw;
    }
    FTicking = false;
}

QDateTime TMonitorTimer::Now()
{
    const TTestClockState &clock = TestClock();
    return clock.Running ? clock.Start.addMSecs(clock.Msecs) : QDateTime::currentDateTime();
}

void TMonitorTestClock::Start(const QDateTime &Now)
{
    TTestClockState &clock = TestClock();
    clock.Running = true;
    clock.Start = Now;
    clock.Msecs = 0;
    for (TMonitorTimer *t : clock.Timers) {
        t->Schedule();
    }
}

void TMonitorTestClock::Stop()
{
    TTestClockState &clock = TestClock();
    clock.Running = false;
    for (TMonitorTimer *t : clock.Timers) {
        t->Schedule();
    }
}

bool TMonitorTestClock::Running()
{
    return TestClock().Running;
}

void TMonitorTestClock::Advance(int Msecs)
{
    TTestClockState &clock = TestClock();
    const qint64 target = clock.Msecs + Msecs;
    for (;;) {
        TMonitorTimer *next = nullptr;
        qint64 due = std::numeric_limits<qint64>::max();
        for (TMonitorTimer *t : clock.Timers) {
            if (t->FEnabled && t->FDueMsecs <= target && t->FDueMsecs < due) {
                next = t;
                due = t->FDueMsecs;
            }
        }
        if (!next) {
            break;
        }
        clock.Msecs = due;
        next->FDueMsecs = due + next->FInterval;
        next->Fire();
    }
    // A tick may have moved the clock on itself (it waited meanwhile); time never goes back.
    clock.Msecs = std::max(clock.Msecs, target);
}
