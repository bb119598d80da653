#pragma once

// The scheduler's calendar language (FREQ=...;INTERVAL=...;BY...=...): parsed once, then walked
// forward from a start date. Dates are local wall-clock times of the start date's time zone;
// a region's offset is looked up for every date, so daylight-saving changes keep the wall time.

#include "engine/types/OraDateTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine {

struct TCalendarRule {
    enum TFreq { fYearly, fMonthly, fWeekly, fDaily, fHourly, fMinutely, fSecondly };
    struct TByDay {
        int Ordinal = 0;  // 0: every such weekday; 1, 2, -1 ...: the n-th (from the end when negative)
        int Weekday = 0;  // 0 = Monday ... 6 = Sunday
    };
    struct TByDate {
        int Year = 0;  // 0: every year
        int Month = 1;
        int Day = 1;
    };
    TFreq Freq = fDaily;
    int Interval = 1;
    std::vector<int> ByMonth, ByWeekNo, ByYearDay, ByMonthDay, ByHour, ByMinute, BySecond, BySetPos;
    std::vector<TByDay> ByDay;
    std::vector<TByDate> ByDate;
};

// True when the text is written in the calendar language (its first clause is NAME=...), false
// for a PL/SQL date expression used as a repeat interval.
bool IsCalendarString(const QString &text);

// Parses a calendar string; throws EEngineError with the scheduler's ORA-27xxx error when it is
// malformed.
TCalendarRule ParseCalendarString(const QString &text);

// Walks the dates of a rule in order from a start date (which gives the fields the rule leaves
// open). Next() returns the first date strictly after the previous one returned (or after the
// date given to SkipTo), never before the start date; nullopt when there is none up to year 9999.
class TCalendarWalker {
public:
    TCalendarWalker(const TCalendarRule &rule, const TOraDateTime &start);
    // The next Next() returns the first date after `after` (compared in UTC).
    void SkipTo(const TOraDateTime &after);
    std::optional<TOraDateTime> Next();

private:
    bool FillPeriod();                 // the dates of the current period into FDates
    bool DayMatches(qint64 day) const; // the rule's day limits
    bool DayMatches(qint64 day, int year, int month, int monthDay) const;
    TOraDateTime Stamp(qint64 localSecs) const;

    TCalendarRule FRule;
    TOraDateTime FStart;
    qint64 FStartLocal = 0;  // local seconds since the epoch
    qint64 FAfterUtc = 0;    // dates must be after this (UTC seconds)
    bool FHaveAfter = false;
    qint64 FPeriod = 0;      // index of the current period (0 = the start date's)
    std::vector<qint64> FDates; // local seconds of the current period, sorted
    size_t FPos = 0;
    bool FDone = false;
    bool FAnyOrdinal = false; // some BYDAY entry has an ordinal
};

// The first date of the rule after `after` (or on/after the start date when `after` is not
// given), as EVALUATE_CALENDAR_STRING returns it.
std::optional<TOraDateTime> CalendarNextDate(const TCalendarRule &rule, const TOraDateTime &start,
                                             const std::optional<TOraDateTime> &after);

} // namespace engine
