#include "engine/plsql/SchedulerCalendar.h"

#include "engine/Engine.h"

#include <QStringList>

#include <algorithm>

namespace engine {

namespace {

[[noreturn]] void CalSyntax()
{
    throw EEngineError(27418, QStringLiteral("syntax error in repeat interval or calendar"));
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
qint64 CalDays(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct TCalYmd {
    int Year, Month, Day;
};

TCalYmd CalCivil(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

int CalWeekday(qint64 day) // 0 = Monday
{
    return int(((day % 7) + 7 + 3) % 7);
}

bool CalLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int CalMonthDays(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && CalLeap(y) ? 29 : days[m - 1];
}

int CalIsoWeeks(int y)
{
    const int jan1 = CalWeekday(CalDays(y, 1, 1));
    return jan1 == 3 || (jan1 == 2 && CalLeap(y)) ? 53 : 52;
}

bool CalHas(const std::vector<int> &list, int value, int count)
{
    for (const int v : list) {
        if (v == value || (v < 0 && count + v + 1 == value)) {
            return true;
        }
    }
    return false;
}

int CalNumber(const QString &text, int low, int high, bool allowNegative)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1);
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    const bool valid = ok && (v == 0 ? low == 0 : v < 0 ? allowNegative && -v <= high : v >= low && v <= high);
    if (!valid) {
        CalSyntax();
    }
    return v;
}

int CalWeekdayName(const QString &name)
{
    static const char *const names[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    static const char *const full[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    for (int i = 0; i < 7; ++i) {
        if (name == QLatin1String(names[i]) || name == QLatin1String(full[i])) {
            return i;
        }
    }
    CalSyntax();
}

int CalMonthName(const QString &name)
{
    static const char *const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(names[i])) {
            return i + 1;
        }
    }
    return CalNumber(name, 1, 12, false);
}

} // namespace

bool IsCalendarString(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    while (i < t.size() && (t[i].isLetter() || t[i] == QLatin1Char('_'))) {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    while (i < t.size() && t[i].isSpace()) {
        ++i;
    }
    return i < t.size() && t[i] == QLatin1Char('=');
}

TCalendarRule ParseCalendarString(const QString &text)
{
    TCalendarRule rule;
    bool haveFreq = false;
    QStringList seen;
    bool first = true;
    for (const QString &rawClause : text.split(QLatin1Char(';'))) {
        const QString clause = rawClause.trimmed();
        if (clause.isEmpty()) {
            continue;
        }
        const int eq = int(clause.indexOf(QLatin1Char('=')));
        if (eq <= 0) {
            CalSyntax();
        }
        const QString name = clause.left(eq).trimmed().toUpper();
        const QString value = clause.mid(eq + 1).trimmed().toUpper();
        if (first && name != QLatin1String("FREQ")) {
            throw EEngineError(27415, QStringLiteral("repeat interval or calendar must start with the FREQ= clause"));
        }
        first = false;
        if (seen.contains(name)) {
            CalSyntax();
        }
        seen << name;
        if (value.isEmpty()) {
            CalSyntax();
        }
        const QStringList items = value.split(QLatin1Char(','));
        const auto numbers = [&](std::vector<int> &out, int low, int high, bool negative) {
            for (const QString &item : items) {
                out.push_back(CalNumber(item, low, high, negative));
            }
        };
        if (name == QLatin1String("FREQ")) {
            static const char *const freqs[] = {"YEARLY", "MONTHLY", "WEEKLY", "DAILY", "HOURLY", "MINUTELY", "SECONDLY"};
            bool found = false;
            for (int i = 0; i < 7; ++i) {
                if (value == QLatin1String(freqs[i])) {
                    rule.Freq = TCalendarRule::TFreq(i);
                    found = true;
                }
            }
            if (!found) {
                throw EEngineError(27412, QStringLiteral("repeat interval or calendar contains invalid identifier: %1").arg(value));
            }
            haveFreq = true;
        } else if (name == QLatin1String("INTERVAL")) {
            rule.Interval = CalNumber(value, 1, 99, false);
        } else if (name == QLatin1String("BYMONTH")) {
            for (const QString &item : items) {
                rule.ByMonth.push_back(CalMonthName(item.trimmed()));
            }
        } else if (name == QLatin1String("BYWEEKNO")) {
            numbers(rule.ByWeekNo, 1, 53, true);
        } else if (name == QLatin1String("BYYEARDAY")) {
            numbers(rule.ByYearDay, 1, 366, true);
        } else if (name == QLatin1String("BYMONTHDAY")) {
            numbers(rule.ByMonthDay, 1, 31, true);
        } else if (name == QLatin1String("BYHOUR")) {
            numbers(rule.ByHour, 0, 23, false);
        } else if (name == QLatin1String("BYMINUTE")) {
            numbers(rule.ByMinute, 0, 59, false);
        } else if (name == QLatin1String("BYSECOND")) {
            numbers(rule.BySecond, 0, 59, false);
        } else if (name == QLatin1String("BYSETPOS")) {
            numbers(rule.BySetPos, 1, 9999, true);
        } else if (name == QLatin1String("BYDAY")) {
            for (const QString &raw : items) {
                const QString item = raw.trimmed();
                int split = 0;
                while (split < item.size() && (item[split].isDigit() || item[split] == QLatin1Char('-') ||
                                               item[split] == QLatin1Char('+'))) {
                    ++split;
                }
                TCalendarRule::TByDay d;
                if (split > 0) {
                    d.Ordinal = CalNumber(item.left(split), 1, 53, true);
                }
                d.Weekday = CalWeekdayName(item.mid(split).trimmed());
                rule.ByDay.push_back(d);
            }
        } else if (name == QLatin1String("BYDATE")) {
            for (const QString &raw : items) {
                const QString item = raw.trimmed();
                bool ok = false;
                item.toInt(&ok);
                if (!ok || (item.size() != 4 && item.size() != 8)) {
                    CalSyntax();
                }
                TCalendarRule::TByDate d;
                if (item.size() == 8) {
                    d.Year = item.left(4).toInt();
                }
                d.Month = item.mid(item.size() - 4, 2).toInt();
                d.Day = item.right(2).toInt();
                if (d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > (d.Year ? CalMonthDays(d.Year, d.Month) : (d.Month == 2 ? 29 : CalMonthDays(2001, d.Month)))) {
                    CalSyntax();
                }
                rule.ByDate.push_back(d);
            }
        } else {
            throw EEngineError(27412, QStringLiteral("repeat interval or calendar contains invalid identifier: %1").arg(name));
        }
    }
    if (!haveFreq) {
        throw EEngineError(27415, QStringLiteral("repeat interval or calendar must start with the FREQ= clause"));
    }
    if (!rule.ByWeekNo.empty() && rule.Freq != TCalendarRule::fYearly) {
        throw EEngineError(27417, QStringLiteral("BYWEEKNO clause is only supported when FREQ=YEARLY"));
    }
    for (std::vector<int> *list : {&rule.ByMonth, &rule.ByHour, &rule.ByMinute, &rule.BySecond}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return rule;
}

TCalendarWalker::TCalendarWalker(const TCalendarRule &rule, const TOraDateTime &start)
    : FRule(rule), FStart(start)
{
    FStart.Nanos = 0;
    FStartLocal = FStart.EpochSeconds();
    for (const TCalendarRule::TByDay &d : FRule.ByDay) {
        FAnyOrdinal = FAnyOrdinal || d.Ordinal != 0;
    }
}

TOraDateTime TCalendarWalker::Stamp(qint64 localSecs) const
{
    TOraDateTime t = TOraDateTime::FromEpochSeconds(localSecs);
    if (!FStart.HasTimeZone) {
        return t;
    }
    int offset = FStart.TzMinutes;
    if (!FStart.TzRegion.isEmpty()) {
        int guess = offset;
        if (ResolveTimeZone(FStart.TzRegion, localSecs - qint64(offset) * 60, guess)) {
            offset = guess;
            if (ResolveTimeZone(FStart.TzRegion, localSecs - qint64(offset) * 60, guess)) {
                offset = guess;
            }
        }
    }
    t.HasTimeZone = true;
    t.TzMinutes = offset;
    t.TzRegion = FStart.TzRegion;
    return t;
}

void TCalendarWalker::SkipTo(const TOraDateTime &after)
{
    const TOraDateTime utc = after.HasTimeZone ? after.ToUtc() : after;
    FAfterUtc = utc.EpochSeconds();
    if (!after.HasTimeZone && FStart.HasTimeZone) {
        FAfterUtc -= qint64(FStart.TzMinutes) * 60; // a date without zone is in the start date's
    }
    FHaveAfter = true;
    // Jump close to that date: whole periods that end before it hold nothing after it.
    const qint64 afterLocal = FAfterUtc + qint64(FStart.HasTimeZone ? FStart.TzMinutes : 0) * 60;
    if (afterLocal <= FStartLocal) {
        return;
    }
    const TOraDateTime a = TOraDateTime::FromEpochSeconds(afterLocal);
    qint64 units = 0;
    switch (FRule.Freq) {
    case TCalendarRule::fYearly: units = a.Year - FStart.Year; break;
    case TCalendarRule::fMonthly: units = qint64(a.Year - FStart.Year) * 12 + a.Month - FStart.Month; break;
    case TCalendarRule::fWeekly:
        units = ((afterLocal / 86400 - CalWeekday(afterLocal / 86400)) - (FStartLocal / 86400 - CalWeekday(FStartLocal / 86400))) / 7;
        break;
    case TCalendarRule::fDaily: units = afterLocal / 86400 - FStartLocal / 86400; break;
    case TCalendarRule::fHourly: units = afterLocal / 3600 - FStartLocal / 3600; break;
    case TCalendarRule::fMinutely: units = afterLocal / 60 - FStartLocal / 60; break;
    case TCalendarRule::fSecondly: units = afterLocal - FStartLocal; break;
    }
    const qint64 period = std::max<qint64>(0, units / FRule.Interval - 1);
    if (period > FPeriod) {
        FPeriod = period;
        FDates.clear();
        FPos = 0;
    }
}

bool TCalendarWalker::DayMatches(qint64 day) const
{
    const TCalYmd ymd = CalCivil(day);
    return DayMatches(day, ymd.Year, ymd.Month, ymd.Day);
}

bool TCalendarWalker::DayMatches(qint64 day, int year, int month, int monthDay) const
{
    const TCalendarRule &r = FRule;
    if (!r.ByMonth.empty() && !std::binary_search(r.ByMonth.begin(), r.ByMonth.end(), month)) {
        return false;
    }
    const int weekday = CalWeekday(day);
    if (!r.ByDay.empty() && !FAnyOrdinal) {
        bool any = false;
        for (const TCalendarRule::TByDay &d : r.ByDay) {
            any = any || d.Weekday == weekday;
        }
        if (!any) {
            return false;
        }
    }
    const int monthDays = CalMonthDays(year, month);
    if (!r.ByMonthDay.empty() && !CalHas(r.ByMonthDay, monthDay, monthDays)) {
        return false;
    }
    if (!r.ByDate.empty()) {
        bool any = false;
        for (const TCalendarRule::TByDate &d : r.ByDate) {
            any = any || ((d.Year == 0 || d.Year == year) && d.Month == month && d.Day == monthDay);
        }
        if (!any) {
            return false;
        }
    }
    const bool leap = CalLeap(year);
    const int yearDays = leap ? 366 : 365;
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int yearDay = before[month - 1] + monthDay + (leap && month > 2 ? 1 : 0);
    if (!r.ByYearDay.empty() && !CalHas(r.ByYearDay, yearDay, yearDays)) {
        return false;
    }
    if (!r.ByWeekNo.empty()) {
        const auto week1 = [](int y) {
            const qint64 jan4 = CalDays(y, 1, 4);
            return jan4 - CalWeekday(jan4);
        };
        int isoYear = year;
        qint64 monday = week1(year);
        if (day < monday) {
            isoYear = year - 1;
            monday = week1(isoYear);
        } else if (const qint64 next = week1(year + 1); day >= next) {
            isoYear = year + 1;
            monday = next;
        }
        if (!CalHas(r.ByWeekNo, int((day - monday) / 7) + 1, CalIsoWeeks(isoYear))) {
            return false;
        }
    }
    if (!r.ByDay.empty() && FAnyOrdinal) {
        // Ordinals count within the month, or within the year for a yearly rule without BYMONTH.
        const bool inYear = r.Freq == TCalendarRule::fYearly && r.ByMonth.empty();
        const qint64 first = inYear ? day - yearDay + 1 : day - monthDay + 1;
        const qint64 last = inYear ? first + yearDays - 1 : first + monthDays - 1;
        bool any = false;
        for (const TCalendarRule::TByDay &d : r.ByDay) {
            if (d.Weekday != weekday) {
                continue;
            }
            if (d.Ordinal == 0 || (d.Ordinal > 0 && (day - first) / 7 + 1 == d.Ordinal) ||
                (d.Ordinal < 0 && -((last - day) / 7 + 1) == d.Ordinal)) {
                any = true;
            }
        }
        if (!any) {
            return false;
        }
    }
    return true;
}

bool TCalendarWalker::FillPeriod()
{
    FDates.clear();
    FPos = 0;
    const TCalendarRule &r = FRule;
    const qint64 startDay = FStartLocal >= 0 ? FStartLocal / 86400 : (FStartLocal - 86399) / 86400;
    const qint64 k = FPeriod * r.Interval;
    const bool dayRules = !r.ByYearDay.empty() || !r.ByMonthDay.empty() || !r.ByDay.empty() || !r.ByDate.empty() ||
                          !r.ByWeekNo.empty();
    std::vector<qint64> days;
    qint64 firstDay = 0;
    qint64 lastDay = -1;
    switch (r.Freq) {
    case TCalendarRule::fYearly: {
        const qint64 year = FStart.Year + k;
        if (year > 9999) {
            return false;
        }
        if (!dayRules) {
            if (r.ByMonth.empty()) {
                if (FStart.Day <= CalMonthDays(int(year), FStart.Month)) {
                    days.push_back(CalDays(year, FStart.Month, FStart.Day));
                }
            } else {
                for (const int m : r.ByMonth) {
                    if (FStart.Day <= CalMonthDays(int(year), m)) {
                        days.push_back(CalDays(year, m, FStart.Day));
                    }
                }
            }
        } else if (!r.ByWeekNo.empty()) {
            // the days of the ISO year: week 1 may begin in December, the last week end in January
            const qint64 jan4 = CalDays(year, 1, 4);
            firstDay = jan4 - CalWeekday(jan4);
            lastDay = firstDay + 7 * CalIsoWeeks(int(year)) - 1;
        } else if (!r.ByMonth.empty()) {
            for (const int m : r.ByMonth) {
                const qint64 d0 = CalDays(year, m, 1);
                for (int md = 1; md <= CalMonthDays(int(year), m); ++md) {
                    if (DayMatches(d0 + md - 1, int(year), m, md)) {
                        days.push_back(d0 + md - 1);
                    }
                }
            }
        } else {
            firstDay = CalDays(year, 1, 1);
            lastDay = CalDays(year, 12, 31);
        }
        break;
    }
    case TCalendarRule::fMonthly: {
        const qint64 index = qint64(FStart.Year) * 12 + (FStart.Month - 1) + k;
        const int year = int(index / 12);
        const int month = int(index % 12) + 1;
        if (year > 9999) {
            return false;
        }
        if (!r.ByMonth.empty() && !std::binary_search(r.ByMonth.begin(), r.ByMonth.end(), month)) {
            return true;
        }
        if (!dayRules) {
            if (FStart.Day <= CalMonthDays(year, month)) {
                days.push_back(CalDays(year, month, FStart.Day));
            }
        } else {
            firstDay = CalDays(year, month, 1);
            lastDay = firstDay + CalMonthDays(year, month) - 1;
        }
        break;
    }
    case TCalendarRule::fWeekly: {
        const qint64 monday = startDay - CalWeekday(startDay) + 7 * k;
        if (CalCivil(monday).Year > 9999) {
            return false;
        }
        if (r.ByDay.empty()) {
            const qint64 d = monday + CalWeekday(startDay);
            if (DayMatches(d)) {
                days.push_back(d);
            }
        } else {
            firstDay = monday;
            lastDay = monday + 6;
        }
        break;
    }
    case TCalendarRule::fDaily:
        firstDay = lastDay = startDay + k;
        if (CalCivil(firstDay).Year > 9999) {
            return false;
        }
        break;
    default: {
        const qint64 unit = r.Freq == TCalendarRule::fHourly ? 3600 : r.Freq == TCalendarRule::fMinutely ? 60 : 1;
        const qint64 base = FStartLocal - ((FStartLocal % unit) + unit) % unit;
        const qint64 step = unit * r.Interval;
        for (;;) {
            const qint64 at = base + FPeriod * step;
            const qint64 day = at >= 0 ? at / 86400 : (at - 86399) / 86400;
            if (CalCivil(day).Year > 9999) {
                return false;
            }
            const qint64 secOfDay = at - day * 86400;
            const int hour = int(secOfDay / 3600);
            const int minute = int(secOfDay / 60 % 60);
            qint64 skipTo = 0;
            if (!DayMatches(day)) {
                skipTo = (day + 1) * 86400;
            } else if (!r.ByHour.empty() && !std::binary_search(r.ByHour.begin(), r.ByHour.end(), hour)) {
                skipTo = day * 86400 + (hour + 1) * 3600;
            } else if (unit <= 60 && !r.ByMinute.empty() && !std::binary_search(r.ByMinute.begin(), r.ByMinute.end(), minute)) {
                skipTo = at - secOfDay % 60 + 60;
            } else if (unit == 1 && !r.BySecond.empty() &&
                       !std::binary_search(r.BySecond.begin(), r.BySecond.end(), int(secOfDay % 60))) {
                ++FPeriod;
                continue;
            }
            if (skipTo == 0) {
                break;
            }
            const qint64 periods = std::max<qint64>(1, (skipTo - base + step - 1) / step - FPeriod);
            FPeriod += periods;
        }
        const qint64 at = base + FPeriod * step;
        std::vector<int> minutes = unit == 3600 ? (r.ByMinute.empty() ? std::vector<int>{FStart.Minute} : r.ByMinute)
                                                : std::vector<int>{-1};
        const std::vector<int> seconds = unit == 1 ? std::vector<int>{-1}
                                                   : (r.BySecond.empty() ? std::vector<int>{FStart.Second} : r.BySecond);
        for (const int m : minutes) {
            for (const int s : seconds) {
                qint64 t = at;
                if (m >= 0) {
                    t += m * 60;
                }
                if (s >= 0) {
                    t += s;
                }
                FDates.push_back(t);
            }
        }
        break;
    }
    }
    if (r.Freq <= TCalendarRule::fDaily) {
        TCalYmd ymd = CalCivil(firstDay);
        for (qint64 d = firstDay; d <= lastDay; ++d) {
            if (d > firstDay && ++ymd.Day > CalMonthDays(ymd.Year, ymd.Month)) {
                ymd.Day = 1;
                if (++ymd.Month > 12) {
                    ymd.Month = 1;
                    ++ymd.Year;
                }
            }
            if (!DayMatches(d, ymd.Year, ymd.Month, ymd.Day)) {
                continue;
            }
            if (!r.ByWeekNo.empty() && r.ByDay.empty() && r.ByMonthDay.empty() && r.ByYearDay.empty() && r.ByDate.empty() &&
                CalWeekday(d) != CalWeekday(startDay)) {
                continue; // a week number alone means the start date's weekday of that week
            }
            days.push_back(d);
        }
        const std::vector<int> hours = r.ByHour.empty() ? std::vector<int>{FStart.Hour} : r.ByHour;
        const std::vector<int> minutes = r.ByMinute.empty() ? std::vector<int>{FStart.Minute} : r.ByMinute;
        const std::vector<int> seconds = r.BySecond.empty() ? std::vector<int>{FStart.Second} : r.BySecond;
        for (const qint64 d : days) {
            for (const int h : hours) {
                for (const int m : minutes) {
                    for (const int s : seconds) {
                        FDates.push_back(d * 86400 + h * 3600 + m * 60 + s);
                    }
                }
            }
        }
    }
    std::sort(FDates.begin(), FDates.end());
    if (!r.BySetPos.empty() && !FDates.empty()) {
        std::vector<qint64> chosen;
        const int n = int(FDates.size());
        for (const int p : r.BySetPos) {
            const int i = p > 0 ? p - 1 : n + p;
            if (i >= 0 && i < n) {
                chosen.push_back(FDates[size_t(i)]);
            }
        }
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        FDates.swap(chosen);
    }
    return true;
}

std::optional<TOraDateTime> TCalendarWalker::Next()
{
    // A rule that matches nothing for this many periods in a row matches nothing at all (the
    // longest real gap, a 29 February of a leap year on a weekday, is well below it).
    int emptyPeriods = 0;
    while (!FDone) {
        if (FPos == 0 && FDates.empty()) {
            if (!FillPeriod()) {
                FDone = true;
                break;
            }
            if (FDates.empty()) {
                ++FPeriod;
                if (++emptyPeriods > 5000 && FRule.Freq <= TCalendarRule::fDaily) {
                    FDone = true;
                }
                continue;
            }
            emptyPeriods = 0;
        }
        while (FPos < FDates.size()) {
            const qint64 local = FDates[FPos++];
            if (local < FStartLocal) {
                continue;
            }
            const TOraDateTime stamp = Stamp(local);
            const qint64 utc = local - qint64(stamp.HasTimeZone ? stamp.TzMinutes : 0) * 60;
            if (FHaveAfter && utc <= FAfterUtc) {
                continue;
            }
            FAfterUtc = utc;
            FHaveAfter = true;
            return stamp;
        }
        FDates.clear();
        FPos = 0;
        ++FPeriod;
    }
    return std::nullopt;
}

std::optional<TOraDateTime> CalendarNextDate(const TCalendarRule &rule, const TOraDateTime &start,
                                             const std::optional<TOraDateTime> &after)
{
    TCalendarWalker walker(rule, start);
    if (after) {
        walker.SkipTo(*after);
    }
    return walker.Next();
}

} // namespace engine
