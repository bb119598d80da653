#pragma once

// The timer of the monitor windows (the session manager's auto-refresh, the event monitor's
// sampling). A tick never overlaps the one before: a tick that comes while its work still waits
// for the database is dropped. In tests a clock the test moves stands in for the real one.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class TMonitorTimer : public QObject
{
    Q_OBJECT
public:
    explicit TMonitorTimer(QObject *Parent = nullptr);
    ~TMonitorTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int Msecs);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // A tick's work runs now.
    bool Ticking() const { return FTicking; }

    // The work of a tick.
    std::function<void()> OnTimer;

    // Runs one tick as the clock does: nothing while disabled or while a tick still runs.
    void Fire();

    // The time of day of the monitor windows: the test clock's while it runs.
    static QDateTime Now();

private:
    void Schedule();

    QTimer FTimer;
    int FInterval = 1000;
    bool FEnabled = false;
    bool FTicking = false;
    qint64 FDueMsecs = 0; // on the test clock

    friend class TMonitorTestClock;
};

// A clock a test moves by hand: while it runs, the monitor timers tick only when it is advanced,
// each as often as its interval fits into the time passed.
class TMonitorTestClock
{
public:
    static void Start(const QDateTime &Now);
    static void Stop();
    static bool Running();
    // Moves the clock on by Msecs, firing the due ticks in the order of their times.
    static void Advance(int Msecs);
};
