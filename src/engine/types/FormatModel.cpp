#include "engine/types/FormatModel.h"

#include "engine/types/DateLanguages.h"
#include "engine/types/FormatCache.h"
#include "engine/types/Nls.h"
#include "engine/types/OraError.h"

#include <QHash>

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

enum TDfKind {
    dfLiteral,
    dfQuoted,
    dfYYYY,
    dfSYYYY,
    dfYYY,
    dfYY,
    dfY,
    dfYCommaYYY,
    dfRRRR,
    dfRR,
    dfIYYY,
    dfIYY,
    dfIY,
    dfI,
    dfYEAR,
    dfSYEAR,
    dfMM,
    dfMON,
    dfMONTH,
    dfRM,
    dfDD,
    dfDDD,
    dfD,
    dfDY,
    dfDAY,
    dfHH,
    dfHH24,
    dfMI,
    dfSS,
    dfSSSSS,
    dfFF,
    dfAM,
    dfAMDots,
    dfAD,
    dfADDots,
    dfJ,
    dfQ,
    dfWW,
    dfIW,
    dfW,
    dfCC,
    dfSCC,
    dfTZH,
    dfTZM,
    dfTZR,
    dfTZD,
    dfX,
    dfFM,
    dfFX,
    dfTH, // suffix on the previous numeric element
    dfSP, // suffix: spell out
};

struct TDfKeyword {
    const char *Text;
    TDfKind Kind;
};

// Longest first where one keyword is a prefix of another.
const TDfKeyword kDfKeywords[] = {
    {"SYYYY", dfSYYYY}, {"SYEAR", dfSYEAR}, {"Y,YYY", dfYCommaYYY}, {"YYYY", dfYYYY}, {"YEAR", dfYEAR},
    {"YYY", dfYYY}, {"YY", dfYY}, {"Y", dfY}, {"RRRR", dfRRRR}, {"RR", dfRR}, {"IYYY", dfIYYY},
    {"IYY", dfIYY}, {"IY", dfIY}, {"IW", dfIW}, {"I", dfI}, {"MONTH", dfMONTH}, {"MON", dfMON},
    {"MM", dfMM}, {"MI", dfMI}, {"RM", dfRM}, {"DDD", dfDDD}, {"DD", dfDD}, {"DAY", dfDAY}, {"DY", dfDY},
    {"D", dfD}, {"HH24", dfHH24}, {"HH12", dfHH}, {"HH", dfHH}, {"SSSSS", dfSSSSS}, {"SS", dfSS},
    {"SCC", dfSCC}, {"SP", dfSP}, {"FF", dfFF}, {"FM", dfFM}, {"FX", dfFX}, {"A.M.", dfAMDots},
    {"P.M.", dfAMDots}, {"AM", dfAM}, {"PM", dfAM}, {"A.D.", dfADDots}, {"B.C.", dfADDots}, {"AD", dfAD},
    {"BC", dfAD}, {"J", dfJ}, {"Q", dfQ}, {"WW", dfWW}, {"W", dfW}, {"CC", dfCC}, {"TZH", dfTZH},
    {"TZM", dfTZM}, {"TZR", dfTZR}, {"TZD", dfTZD}, {"X", dfX}, {"TH", dfTH},
};

const char *const kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char *const kDayNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const char *const kRomanMonths[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// The names of the other date languages are in DateLanguages.cpp.
const TDateLanguageMeridian *DfMeridian(const QString &name)
{
    return FindDateLanguageMeridian(name);
}

const TDateLanguage *DfLanguage(const QString &name)
{
    return FindDateLanguage(name);
}

// The name of month m (1 to 12) or of week day d (1 = Sunday) in the session's date language.
QString DfMonthName(const TNlsSettings &nls, int m, bool abbreviated)
{
    if (const TDateLanguage *l = DfLanguage(nls.DateLanguage)) {
        return QString::fromUtf8(abbreviated ? l->MonthAbbr[m - 1] : l->Months[m - 1]);
    }
    const QString name = QString::fromLatin1(kMonthNames[m - 1]);
    return abbreviated ? name.left(3) : name;
}

QString DfDayName(const TNlsSettings &nls, int d, bool abbreviated)
{
    if (const TDateLanguage *l = DfLanguage(nls.DateLanguage)) {
        return QString::fromUtf8(abbreviated ? l->DayAbbr[d - 1] : l->Days[d - 1]);
    }
    const QString name = QString::fromLatin1(kDayNames[d - 1]);
    return abbreviated ? name.left(3) : name;
}

// MONTH and DAY are padded to the longest name of the language.
int DfLongestName(const TNlsSettings &nls, bool months)
{
    const TDateLanguage *l = DfLanguage(nls.DateLanguage);
    if (!l) {
        return 9;
    }
    int longest = 0;
    for (int i = 0; i < (months ? 12 : 7); ++i) {
        longest = std::max(longest, int(QString::fromUtf8(months ? l->Months[i] : l->Days[i]).size()));
    }
    return longest;
}


bool DfIsPunctuation(QChar c)
{
    return !c.isLetterOrNumber() && c != QLatin1Char('"');
}

// The case a name element is written in: 0 upper, 1 capitalised, 2 lower.
int DfCaseOf(const QString &written)
{
    if (written.isEmpty() || written[0].isLower()) {
        return 2;
    }
    if (written.size() > 1 && written[1].isLower()) {
        return 1;
    }
    return 0;
}

// Turkish and Azerbaijani pair dotted and dotless i apart: İ / i and I / ı.
bool DfTurkic(const TNlsSettings &nls)
{
    return nls.DateLanguage == QLatin1String("TURKISH") ||
           nls.DateLanguage == QLatin1String("AZERBAIJANI");
}

QChar DfToLower(QChar c, bool turkic)
{
    if (turkic && c == QChar(0x0130)) {
        return QLatin1Char('i');
    }
    if (turkic && c == QLatin1Char('I')) {
        return QChar(0x0131);
    }
    return c.toLower();
}

QChar DfToUpper(QChar c, bool turkic)
{
    if (turkic && c == QLatin1Char('i')) {
        return QChar(0x0130);
    }
    if (turkic && c == QChar(0x0131)) {
        return QLatin1Char('I');
    }
    return c.toUpper();
}

QString DfApplyCase(const QString &upper, int caseMode, bool turkic = false)
{
    if (caseMode == 0) {
        return upper;
    }
    QString out = upper;
    for (QChar &c : out) {
        c = DfToLower(c, turkic);
    }
    if (caseMode == 2) {
        return out;
    }
    // Capitalised: each word starts upper case ("Twenty Twenty-Six"). Georgian names keep their
    // everyday letters: its capitals (Mtavruli) do not start words.
    bool start = true;
    for (QChar &c : out) {
        if (c.isLetter()) {
            if (start && c.script() != QChar::Script_Georgian) {
                c = DfToUpper(c, turkic);
            }
            start = false;
        } else if (!c.isMark()) {
            start = true;
        }
    }
    return out;
}

QString DfPad(qint64 value, int width, bool fill)
{
    if (fill) {
        return QString::number(value);
    }
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString DfOrdinalSuffix(qint64 n)
{
    const qint64 a = n < 0 ? -n : n;
    if (a % 100 >= 11 && a % 100 <= 13) {
        return QStringLiteral("TH");
    }
    switch (a % 10) {
    case 1:
        return QStringLiteral("ST");
    case 2:
        return QStringLiteral("ND");
    case 3:
        return QStringLiteral("RD");
    default:
        return QStringLiteral("TH");
    }
}

QString DfSpell(qint64 n)
{
    static const char *const ones[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN",
                                       "EIGHT", "NINE", "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN",
                                       "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char *const tens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY",
                                       "EIGHTY", "NINETY"};
    if (n < 0) {
        return QStringLiteral("MINUS ") + DfSpell(-n);
    }
    if (n < 20) {
        return QString::fromLatin1(ones[n]);
    }
    if (n < 100) {
        return QString::fromLatin1(tens[n / 10]) + (n % 10 ? QStringLiteral("-") + QString::fromLatin1(ones[n % 10]) : QString());
    }
    if (n < 1000) {
        return QString::fromLatin1(ones[n / 100]) + QStringLiteral(" HUNDRED") +
               (n % 100 ? QStringLiteral(" ") + DfSpell(n % 100) : QString());
    }
    if (n < 1000000) {
        return DfSpell(n / 1000) + QStringLiteral(" THOUSAND") + (n % 1000 ? QStringLiteral(" ") + DfSpell(n % 1000) : QString());
    }
    return DfSpell(n / 1000000) + QStringLiteral(" MILLION") + (n % 1000000 ? QStringLiteral(" ") + DfSpell(n % 1000000) : QString());
}

QString DfSpellYear(int year)
{
    // 2026 -> TWENTY TWENTY-SIX, 1900 -> NINETEEN HUNDRED, 2000 -> TWENTY
    const int a = year < 0 ? -year : year;
    const int hi = a / 100;
    const int lo = a % 100;
    QString s;
    if (hi > 0) {
        s = DfSpell(hi);
        if (lo == 0) {
            s += QStringLiteral(" HUNDRED");
        } else {
            s += QLatin1Char(' ') + DfSpell(lo);
        }
    } else {
        s = DfSpell(lo);
    }
    return s;
}

// ISO 8601 week-numbering year and week.
void DfIsoWeek(const TOraDateTime &v, int &isoYear, int &isoWeek)
{
    const int dow = (v.DayOfWeek() + 5) % 7 + 1; // Monday = 1 .. Sunday = 7
    const qint64 thursday = v.DayNumber() - dow + 4;
    const TOraDateTime th = TOraDateTime::FromDayNumber(thursday);
    isoYear = th.Year;
    isoWeek = (th.DayOfYear() - 1) / 7 + 1;
}

} // namespace

// Date format models ---------------------------------------------------------------------------

std::shared_ptr<const TDateFormatModel> TDateFormatModel::Get(const QString &format)
{
    static TFormatCache<TDateFormatModel> cache;
    if (auto cached = cache.Get(format)) {
        return cached;
    }
    auto model = std::make_shared<TDateFormatModel>();
    bool fill = false;
    bool exact = false;
    int i = 0;
    const int n = format.size();
    if (n > 4000) {
        ThrowOra(1801);
    }
    while (i < n) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const int end = format.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                ThrowOra(1821);
            }
            TElement e;
            e.Kind = dfQuoted;
            e.Text = format.mid(i + 1, end - i - 1);
            e.FillMode = fill;
            e.Exact = exact;
            model->FElements.append(e);
            i = end + 1;
            continue;
        }
        if (DfIsPunctuation(c)) {
            TElement e;
            e.Kind = dfLiteral;
            e.Text = c;
            e.FillMode = fill;
            e.Exact = exact;
            // Merge runs of punctuation into one literal.
            if (!model->FElements.isEmpty() && model->FElements.last().Kind == dfLiteral) {
                model->FElements.last().Text += c;
            } else {
                model->FElements.append(e);
            }
            ++i;
            continue;
        }
        bool found = false;
        for (const auto &kw : kDfKeywords) {
            const int len = int(qstrlen(kw.Text));
            if (i + len <= n && format.mid(i, len).compare(QLatin1String(kw.Text), Qt::CaseInsensitive) == 0) {
                TElement e;
                e.Kind = kw.Kind;
                e.Text = format.mid(i, len);
                i += len;
                if (kw.Kind == dfFF) {
                    if (i < n && format[i].isDigit() && format[i] != QLatin1Char('0')) {
                        e.Digits = format[i].unicode() - '0';
                        ++i;
                    }
                }
                if (kw.Kind == dfFM) {
                    fill = !fill;
                } else if (kw.Kind == dfFX) {
                    exact = !exact;
                } else {
                    e.FillMode = fill;
                    e.Exact = exact;
                    if ((kw.Kind == dfTH || kw.Kind == dfSP) &&
                        (model->FElements.isEmpty() || model->FElements.last().Kind == dfLiteral ||
                         model->FElements.last().Kind == dfQuoted)) {
                        ThrowOra(1821);
                    }
                    model->FElements.append(e);
                }
                found = true;
                break;
            }
        }
        if (!found) {
            ThrowOra(1821);
        }
    }
    cache.Put(format, model);
    return model;
}

QString TDateFormatModel::Format(const TOraDateTime &v, const TNlsSettings &nls, TOraTypeCode kind, int fractional) const
{
    QString out;
    const bool isDate = kind == TOraTypeCode::otDate;
    const bool hasTz = kind == TOraTypeCode::otTimestampTZ || kind == TOraTypeCode::otTimestampLTZ;
    for (int idx = 0; idx < FElements.size(); ++idx) {
        const TElement &e = FElements[idx];
        const bool fm = e.FillMode;
        const int caseMode = DfCaseOf(e.Text);
        QString piece;
        qint64 number = 0;
        bool numeric = true;
        switch (e.Kind) {
        case dfLiteral:
        case dfQuoted:
            out += e.Text;
            continue;
        case dfYYYY:
        case dfRRRR:
            number = v.Year;
            piece = DfPad(std::abs(v.Year), 4, fm);
            break;
        case dfSYYYY:
            number = v.Year;
            piece = (v.Year < 0 ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "))) + DfPad(std::abs(v.Year), 4, fm);
            break;
        case dfYCommaYYY:
            number = v.Year;
            piece = QStringLiteral("%1,%2").arg(v.Year / 1000).arg(v.Year % 1000, 3, 10, QLatin1Char('0'));
            break;
        case dfYYY:
            number = v.Year % 1000;
            piece = DfPad(number, 3, fm);
            break;
        case dfYY:
        case dfRR:
            number = v.Year % 100;
            piece = DfPad(number, 2, fm);
            break;
        case dfY:
            number = v.Year % 10;
            piece = QString::number(number);
            break;
        case dfIYYY:
        case dfIYY:
        case dfIY:
        case dfI: {
            int iy = 0;
            int iw = 0;
            DfIsoWeek(v, iy, iw);
            const int digits = e.Kind == dfIYYY ? 4 : e.Kind == dfIYY ? 3 : e.Kind == dfIY ? 2 : 1;
            int mod = 1;
            for (int k = 0; k < digits; ++k) {
                mod *= 10;
            }
            number = digits == 4 ? iy : iy % mod;
            piece = DfPad(number, digits, fm);
            break;
        }
        case dfYEAR:
        case dfSYEAR:
            numeric = false;
            piece = DfApplyCase((e.Kind == dfSYEAR && v.Year < 0 ? QStringLiteral("-") : QString()) + DfSpellYear(v.Year),
                                caseMode);
            break;
        case dfMM:
            number = v.Month;
            piece = DfPad(v.Month, 2, fm);
            break;
        case dfMON:
            numeric = false;
            piece = DfApplyCase(DfMonthName(nls, v.Month, true), caseMode, DfTurkic(nls));
            if (!fm && DfMeridian(nls.DateLanguage)) {
                piece = piece.leftJustified(DfLongestName(nls, true), QLatin1Char(' '));
            }
            break;
        case dfMONTH: {
            numeric = false;
            QString name = DfApplyCase(DfMonthName(nls, v.Month, false), caseMode, DfTurkic(nls));
            piece = fm ? name : name.leftJustified(DfLongestName(nls, true), QLatin1Char(' '));
            break;
        }
        case dfRM: {
            numeric = false;
            QString r = DfApplyCase(QString::fromLatin1(kRomanMonths[v.Month - 1]), caseMode == 0 ? 0 : 2);
            piece = fm ? r : r.leftJustified(4, QLatin1Char(' '));
            break;
        }
        case dfDD:
            number = v.Day;
            piece = DfPad(v.Day, 2, fm);
            break;
        case dfDDD:
            number = v.DayOfYear();
            piece = DfPad(number, 3, fm);
            break;
        case dfD:
            number = v.DayOfWeek();
            piece = QString::number(number);
            break;
        case dfDY:
            numeric = false;
            piece = DfApplyCase(DfDayName(nls, v.DayOfWeek(), true), caseMode, DfTurkic(nls));
            break;
        case dfDAY: {
            numeric = false;
            QString name = DfApplyCase(DfDayName(nls, v.DayOfWeek(), false), caseMode, DfTurkic(nls));
            piece = fm ? name : name.leftJustified(DfLongestName(nls, false), QLatin1Char(' '));
            break;
        }
        case dfHH: {
            int h = v.Hour % 12;
            if (h == 0) {
                h = 12;
            }
            number = h;
            piece = DfPad(h, 2, fm);
            break;
        }
        case dfHH24:
            number = v.Hour;
            piece = DfPad(v.Hour, 2, fm);
            break;
        case dfMI:
            number = v.Minute;
            piece = DfPad(v.Minute, 2, fm);
            break;
        case dfSS:
            number = v.Second;
            piece = DfPad(v.Second, 2, fm);
            break;
        case dfSSSSS:
            number = v.Hour * 3600 + v.Minute * 60 + v.Second;
            piece = DfPad(number, 5, fm);
            break;
        case dfFF: {
            if (isDate) {
                ThrowOra(1821);
            }
            // FF alone writes the type's own precision; FF0 does not exist, so a TIMESTAMP(0)
            // writes nothing here.
            const int digits = e.Digits > 0 ? e.Digits : qBound(0, fractional, 9);
            piece = QStringLiteral("%1").arg(v.Nanos, 9, 10, QLatin1Char('0')).left(digits);
            numeric = false;
            break;
        }
        case dfAM:
        case dfAMDots: {
            numeric = false;
            const bool pm = v.Hour >= 12;
            if (const TDateLanguageMeridian *l = DfMeridian(nls.DateLanguage)) {
                piece = QString::fromUtf8(pm ? l->Pm : l->Am);
                break;
            }
            QString t = e.Kind == dfAM ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                       : (pm ? QStringLiteral("P.M.") : QStringLiteral("A.M."));
            piece = DfApplyCase(t, caseMode == 1 ? 0 : caseMode);
            break;
        }
        case dfAD:
        case dfADDots: {
            numeric = false;
            const bool bc = v.Year < 0;
            QString t = e.Kind == dfAD ? (bc ? QStringLiteral("BC") : QStringLiteral("AD"))
                                       : (bc ? QStringLiteral("B.C.") : QStringLiteral("A.D."));
            piece = DfApplyCase(t, caseMode == 1 ? 0 : caseMode);
            break;
        }
        case dfJ:
            number = v.JulianDay();
            piece = DfPad(number, 7, fm);
            break;
        case dfQ:
            number = (v.Month - 1) / 3 + 1;
            piece = QString::number(number);
            break;
        case dfWW:
            number = (v.DayOfYear() - 1) / 7 + 1;
            piece = DfPad(number, 2, fm);
            break;
        case dfIW: {
            int iy = 0;
            int iw = 0;
            DfIsoWeek(v, iy, iw);
            number = iw;
            piece = DfPad(iw, 2, fm);
            break;
        }
        case dfW:
            number = (v.Day - 1) / 7 + 1;
            piece = QString::number(number);
            break;
        case dfCC:
        case dfSCC: {
            const int a = std::abs(v.Year);
            number = (a + 99) / 100;
            piece = (e.Kind == dfSCC ? (v.Year < 0 ? QStringLiteral("-") : (fm ? QString() : QStringLiteral(" "))) : QString()) +
                    DfPad(number, 2, fm);
            break;
        }
        case dfTZH:
        case dfTZM:
        case dfTZR:
        case dfTZD: {
            if (!hasTz) {
                ThrowOra(1821);
            }
            numeric = false;
            const int tz = v.HasTimeZone ? v.TzMinutes : 0;
            if (e.Kind == dfTZH) {
                piece = QStringLiteral("%1%2").arg(tz < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(tz) / 60, 2, 10, QLatin1Char('0'));
            } else if (e.Kind == dfTZM) {
                piece = QStringLiteral("%1").arg(std::abs(tz) % 60, 2, 10, QLatin1Char('0'));
            } else if (e.Kind == dfTZR) {
                piece = v.TzRegion.isEmpty() ? FormatTzOffset(tz) : v.TzRegion;
            } else {
                piece = v.TzRegion.isEmpty() ? QString() : v.TzRegion;
            }
            break;
        }
        case dfX:
            numeric = false;
            piece = nls.DecimalChar();
            break;
        case dfTH:
        case dfSP:
            continue; // handled with the element before
        default:
            numeric = false;
            break;
        }
        // Suffixes TH / SP / SPTH on numeric elements.
        if (numeric && idx + 1 < FElements.size() &&
            (FElements[idx + 1].Kind == dfTH || FElements[idx + 1].Kind == dfSP)) {
            const TElement &suffix = FElements[idx + 1];
            const int sufCase = DfCaseOf(e.Text);
            if (suffix.Kind == dfSP) {
                piece = DfApplyCase(DfSpell(number), sufCase);
                if (idx + 2 < FElements.size() && FElements[idx + 2].Kind == dfTH) {
                    // SPTH: ordinal words are not spelled out further; append the suffix.
                    piece += DfApplyCase(DfOrdinalSuffix(number), DfCaseOf(FElements[idx + 2].Text));
                }
            } else {
                piece += DfApplyCase(DfOrdinalSuffix(number), DfCaseOf(suffix.Text) == 0 ? 0 : 2);
            }
        }
        out += piece;
    }
    return out;
}

namespace {

struct TDfParseState {
    int Year = INT_MIN;
    int YearDigits = 0;
    bool YearIsRR = false;
    int Month = 0;
    int Day = 0;
    int DayOfYear = 0;
    int Hour = -1;
    bool Hour12 = false;
    int Pm = -1;
    int Minute = 0;
    int Second = 0;
    int SecondsOfDay = -1;
    int Nanos = 0;
    qint64 Julian = -1;
    bool Bc = false;
    bool HasTz = false;
    int TzHour = 0;
    int TzMinute = 0;
    int TzSign = 1;
    QString TzRegion;
};

// Reads up to maxDigits digits (at least one) at pos. Throws ORA-01858 when none is there.
qint64 DfReadNumber(const QString &text, int &pos, int maxDigits, bool exact, bool allowSign = false)
{
    bool negative = false;
    if (allowSign && pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    int start = pos;
    qint64 v = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos].isDigit() && text[pos].unicode() < 128) {
        v = v * 10 + (text[pos].unicode() - '0');
        ++pos;
    }
    if (pos == start) {
        ThrowOra(1858);
    }
    if (exact && pos - start != maxDigits) {
        ThrowOra(1862);
    }
    return negative ? -v : v;
}

int DfMatchName(const QString &text, int &pos, const char *const *names, int count, int minLen, bool allowFull)
{
    // Longest match first: the full name, then the abbreviation.
    if (allowFull) {
        for (int i = 0; i < count; ++i) {
            const QLatin1String name(names[i]);
            if (text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                pos += name.size();
                return i;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const QString abbr = QString::fromLatin1(names[i]).left(minLen);
        if (text.mid(pos, minLen).compare(abbr, Qt::CaseInsensitive) == 0) {
            pos += minLen;
            return i;
        }
    }
    return -1;
}

// A month (months true) or day name of the session's date language, full or abbreviated, at
// pos; then the English names. Returns the index (0-based) or -1.
int DfMatchLanguageName(const QString &text, int &pos, const TNlsSettings &nls, bool months)
{
    if (const TDateLanguage *l = DfLanguage(nls.DateLanguage)) {
        const int count = months ? 12 : 7;
        // In Turkish and Azerbaijani the four i's are one letter here: "Nisan", "NİSAN" and
        // "NISAN" are all April, "Aralık" and "ARALIK" December.
        const bool turkic = DfTurkic(nls);
        auto fold = [turkic](QString t) {
            if (turkic) {
                for (QChar &c : t) {
                    if (c == QLatin1Char('i') || c == QChar(0x0130) || c == QChar(0x0131)) {
                        c = QLatin1Char('I');
                    }
                }
            }
            return t;
        };
        for (const bool abbreviated : {false, true}) {
            int best = -1;
            int bestLength = 0;
            for (int i = 0; i < count; ++i) {
                const QString name = QString::fromUtf8(months ? (abbreviated ? l->MonthAbbr[i] : l->Months[i])
                                                              : (abbreviated ? l->DayAbbr[i] : l->Days[i]));
                if (name.size() > bestLength &&
                    fold(text.mid(pos, name.size())).compare(fold(name), Qt::CaseInsensitive) == 0) {
                    best = i;
                    bestLength = int(name.size());
                }
            }
            if (best >= 0) {
                pos += bestLength;
                return best;
            }
        }
    }
    return months ? DfMatchName(text, pos, kMonthNames, 12, 3, true) : DfMatchName(text, pos, kDayNames, 7, 3, true);
}

// keepSign: the next field takes a sign of its own (TZH, SYYYY), so a '+' or '-' right before a
// digit belongs to it.
void DfSkipSeparators(const QString &text, int &pos, bool keepSign)
{
    while (pos < text.size() && DfIsPunctuation(text[pos])) {
        if (keepSign && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-')) && pos + 1 < text.size() &&
            text[pos + 1].isDigit()) {
            return;
        }
        ++pos;
    }
}

} // namespace

TOraDateTime TDateFormatModel::Parse(const QString &text, const TNlsSettings &nls, TOraTypeCode kind) const
{
    Q_UNUSED(nls);
    TDfParseState st;
    int pos = 0;
    const int n = text.size();
    const bool isDate = kind == TOraTypeCode::otDate;
    for (int idx = 0; idx < FElements.size(); ++idx) {
        const TElement &e = FElements[idx];
        const bool fx = e.Exact;
        if (e.Kind == dfLiteral || e.Kind == dfQuoted) {
            if (e.Kind == dfQuoted) {
                if (text.mid(pos, e.Text.size()).compare(e.Text, Qt::CaseInsensitive) == 0) {
                    pos += e.Text.size();
                } else if (pos < n) {
                    ThrowOra(1861);
                }
                continue;
            }
            if (fx) {
                if (text.mid(pos, e.Text.size()) != e.Text) {
                    ThrowOra(1861);
                }
                pos += e.Text.size();
                continue;
            }
            // Punctuation in the model matches any run of punctuation (or none) in the input.
            const int nextKind = idx + 1 < FElements.size() ? FElements[idx + 1].Kind : dfLiteral;
            DfSkipSeparators(text, pos, nextKind == dfTZH || nextKind == dfSYYYY);
            continue;
        }
        if (pos >= n) {
            // The input may end before the model; the remaining fields keep their defaults.
            break;
        }
        if (!fx && e.Kind != dfTH && e.Kind != dfSP) {
            // Leading blanks before a field are ignored unless FX is on.
            while (pos < n && text[pos].isSpace()) {
                ++pos;
            }
            if (pos >= n) {
                break;
            }
        }
        switch (e.Kind) {
        case dfYYYY:
        case dfRRRR:
        case dfSYYYY:
        case dfIYYY: {
            const int start = pos;
            st.Year = int(DfReadNumber(text, pos, 4, fx, e.Kind == dfSYYYY));
            st.YearDigits = pos - start;
            st.YearIsRR = e.Kind == dfRRRR && st.YearDigits <= 2;
            if (e.Kind == dfYYYY && st.YearDigits <= 2 && !fx) {
                st.YearDigits = 4; // YYYY takes what it reads literally
            }
            break;
        }
        case dfYCommaYYY: {
            int thousands = int(DfReadNumber(text, pos, 1, fx));
            if (pos < n && text[pos] == QLatin1Char(',')) {
                ++pos;
            }
            st.Year = thousands * 1000 + int(DfReadNumber(text, pos, 3, fx));
            st.YearDigits = 4;
            break;
        }
        case dfYYY:
        case dfYY:
        case dfY:
        case dfRR:
        case dfIYY:
        case dfIY:
        case dfI: {
            const int width = e.Kind == dfYYY || e.Kind == dfIYY ? 3 : (e.Kind == dfY || e.Kind == dfI) ? 1 : 2;
            const int start = pos;
            // Without FX a two-digit year field also takes a four-digit year.
            st.Year = int(DfReadNumber(text, pos, fx ? width : (width == 2 ? 4 : width), fx));
            st.YearDigits = pos - start;
            st.YearIsRR = e.Kind == dfRR;
            if (st.YearDigits > 2 && width == 2) {
                st.YearDigits = 4;
            } else {
                st.YearDigits = width;
            }
            break;
        }
        case dfMM: {
            if (!fx && pos < n && text[pos].isLetter()) {
                // Without FX a month name stands for MM too ('2007/Jan/03' read with YYYY-MM-DD);
                // other letters fail as MM's digits do
                int at = pos;
                const int named = DfMatchLanguageName(text, at, nls, true);
                if (named >= 0) {
                    pos = at;
                    st.Month = named + 1;
                    break;
                }
            }
            const int m = int(DfReadNumber(text, pos, 2, fx));
            if (m < 1 || m > 12) {
                ThrowOra(1843);
            }
            st.Month = m;
            break;
        }
        case dfMON:
        case dfMONTH: {
            const int m = DfMatchLanguageName(text, pos, nls, true);
            if (m < 0) {
                ThrowOra(1843);
            }
            st.Month = m + 1;
            break;
        }
        case dfRM: {
            // Longest roman numeral first.
            int best = -1;
            int bestLen = 0;
            for (int i = 0; i < 12; ++i) {
                const QLatin1String r(kRomanMonths[i]);
                if (r.size() > bestLen && text.mid(pos, r.size()).compare(r, Qt::CaseInsensitive) == 0) {
                    best = i;
                    bestLen = r.size();
                }
            }
            if (best < 0) {
                ThrowOra(1843);
            }
            pos += bestLen;
            st.Month = best + 1;
            break;
        }
        case dfDD: {
            const int d = int(DfReadNumber(text, pos, 2, fx));
            if (d < 1 || d > 31) {
                ThrowOra(1847);
            }
            st.Day = d;
            break;
        }
        case dfDDD: {
            const int d = int(DfReadNumber(text, pos, 3, fx));
            if (d < 1 || d > 366) {
                ThrowOra(1848);
            }
            st.DayOfYear = d;
            break;
        }
        case dfD: {
            const int d = int(DfReadNumber(text, pos, 1, fx));
            if (d < 1 || d > 7) {
                ThrowOra(1846);
            }
            break;
        }
        case dfDY:
        case dfDAY:
            if (DfMatchLanguageName(text, pos, nls, false) < 0) {
                ThrowOra(1846);
            }
            break;
        case dfHH:
        case dfHH24: {
            const int h = int(DfReadNumber(text, pos, 2, fx));
            if (e.Kind == dfHH) {
                if (h < 1 || h > 12) {
                    ThrowOra(1849);
                }
                st.Hour12 = true;
            } else if (h > 23) {
                ThrowOra(1850);
            }
            st.Hour = h;
            break;
        }
        case dfMI: {
            const int m = int(DfReadNumber(text, pos, 2, fx));
            if (m > 59) {
                ThrowOra(1851);
            }
            st.Minute = m;
            break;
        }
        case dfSS: {
            const int s = int(DfReadNumber(text, pos, 2, fx));
            if (s > 59) {
                ThrowOra(1852);
            }
            st.Second = s;
            break;
        }
        case dfSSSSS: {
            const int s = int(DfReadNumber(text, pos, 5, fx));
            if (s > 86399) {
                ThrowOra(1853);
            }
            st.SecondsOfDay = s;
            break;
        }
        case dfFF: {
            if (isDate) {
                ThrowOra(1821);
            }
            const int maxDigits = e.Digits > 0 ? e.Digits : 9;
            const int start = pos;
            qint64 f = DfReadNumber(text, pos, maxDigits, false);
            for (int k = pos - start; k < 9; ++k) {
                f *= 10;
            }
            st.Nanos = int(f);
            break;
        }
        case dfAM:
        case dfAMDots: {
            const QString rest = text.mid(pos, 4).toUpper();
            const TDateLanguageMeridian *l = DfMeridian(nls.DateLanguage);
            if (l && rest.startsWith(QString::fromUtf8(l->Am))) {
                st.Pm = 0;
                pos += int(QString::fromUtf8(l->Am).size());
            } else if (l && rest.startsWith(QString::fromUtf8(l->Pm))) {
                st.Pm = 1;
                pos += int(QString::fromUtf8(l->Pm).size());
            } else if (rest.startsWith(QLatin1String("A.M."))) {
                st.Pm = 0;
                pos += 4;
            } else if (rest.startsWith(QLatin1String("P.M."))) {
                st.Pm = 1;
                pos += 4;
            } else if (rest.startsWith(QLatin1String("AM"))) {
                st.Pm = 0;
                pos += 2;
            } else if (rest.startsWith(QLatin1String("PM"))) {
                st.Pm = 1;
                pos += 2;
            } else {
                ThrowOra(1855);
            }
            break;
        }
        case dfAD:
        case dfADDots: {
            const QString rest = text.mid(pos, 4).toUpper();
            if (rest.startsWith(QLatin1String("B.C."))) {
                st.Bc = true;
                pos += 4;
            } else if (rest.startsWith(QLatin1String("A.D."))) {
                pos += 4;
            } else if (rest.startsWith(QLatin1String("BC"))) {
                st.Bc = true;
                pos += 2;
            } else if (rest.startsWith(QLatin1String("AD"))) {
                pos += 2;
            } else {
                ThrowOra(1856);
            }
            break;
        }
        case dfJ: {
            const qint64 j = DfReadNumber(text, pos, 7, fx);
            if (j < 1 || j > 5373484) {
                ThrowOra(1854);
            }
            st.Julian = j;
            break;
        }
        case dfQ:
        case dfWW:
        case dfIW:
        case dfW:
        case dfCC:
        case dfSCC:
        case dfYEAR:
        case dfSYEAR:
        case dfTZD:
            ThrowOra(1820);
        case dfTZH: {
            if (pos < n && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
                st.TzSign = text[pos] == QLatin1Char('-') ? -1 : 1;
                ++pos;
            }
            st.TzHour = int(DfReadNumber(text, pos, 2, fx));
            if (st.TzHour > 15) {
                ThrowOra(1874);
            }
            st.HasTz = true;
            break;
        }
        case dfTZM: {
            st.TzMinute = int(DfReadNumber(text, pos, 2, fx));
            if (st.TzMinute > 59) {
                ThrowOra(1875);
            }
            st.HasTz = true;
            break;
        }
        case dfTZR: {
            int end = pos;
            while (end < n && !text[end].isSpace()) {
                ++end;
            }
            const QString zone = text.mid(pos, end - pos);
            int offset = 0;
            if (!ResolveTimeZone(zone, QDateTime::currentSecsSinceEpoch(), offset)) {
                ThrowOra(1882);
            }
            st.HasTz = true;
            st.TzSign = offset < 0 ? -1 : 1;
            st.TzHour = std::abs(offset) / 60;
            st.TzMinute = std::abs(offset) % 60;
            if (!zone.startsWith(QLatin1Char('+')) && !zone.startsWith(QLatin1Char('-'))) {
                st.TzRegion = zone;
            }
            pos = end;
            break;
        }
        case dfX:
            if (pos < n && (text[pos] == QLatin1Char('.') || text[pos] == nls.DecimalChar())) {
                ++pos;
            } else if (fx) {
                ThrowOra(1861);
            }
            break;
        case dfTH:
        case dfSP: {
            // An ordinal suffix in the input ("1st") is skipped.
            while (pos < n && text[pos].isLetter()) {
                ++pos;
            }
            break;
        }
        default:
            ThrowOra(1821);
        }
    }
    while (pos < n && text[pos].isSpace()) {
        ++pos;
    }
    if (pos < n) {
        ThrowOra(1830);
    }

    const TOraDateTime now = TOraDateTime::Now(false);
    TOraDateTime v;
    v.Year = now.Year;
    v.Month = now.Month;
    v.Day = 1;
    if (st.Year != INT_MIN) {
        int y = st.Year;
        if (st.YearDigits < 4) {
            const int width = st.YearDigits;
            int mod = 1;
            for (int k = 0; k < width; ++k) {
                mod *= 10;
            }
            if (st.YearIsRR && width == 2) {
                const int cur = now.Year % 100;
                int century = now.Year / 100;
                if (cur < 50 && y >= 50) {
                    --century;
                } else if (cur >= 50 && y < 50) {
                    ++century;
                }
                y = century * 100 + y;
            } else {
                y = now.Year / mod * mod + y;
            }
        }
        if (st.Bc) {
            y = -y;
        }
        if (y == 0 || y < -4712 || y > 9999) {
            ThrowOra(1841);
        }
        v.Year = y;
    }
    if (st.Julian >= 0) {
        const TOraDateTime j = TOraDateTime::FromDayNumber(st.Julian - 2440588);
        v.Year = j.Year;
        v.Month = j.Month;
        v.Day = j.Day;
    } else if (st.DayOfYear > 0) {
        const int maxDoy = TOraDateTime::IsLeapYear(v.Year) ? 366 : 365;
        if (st.DayOfYear > maxDoy) {
            ThrowOra(1848);
        }
        TOraDateTime jan1;
        jan1.Year = v.Year;
        const TOraDateTime d = TOraDateTime::FromDayNumber(jan1.DayNumber() + st.DayOfYear - 1);
        v.Month = d.Month;
        v.Day = d.Day;
    } else {
        if (st.Month > 0) {
            v.Month = st.Month;
        }
        if (st.Day > 0) {
            if (st.Day > TOraDateTime::DaysInMonth(v.Year, v.Month)) {
                ThrowOra(1839);
            }
            v.Day = st.Day;
        }
    }
    if (st.SecondsOfDay >= 0) {
        v.Hour = st.SecondsOfDay / 3600;
        v.Minute = st.SecondsOfDay / 60 % 60;
        v.Second = st.SecondsOfDay % 60;
    } else {
        int h = st.Hour < 0 ? 0 : st.Hour;
        if (st.Pm >= 0) {
            if (st.Hour >= 0 && !st.Hour12 && st.Hour > 12) {
                ThrowOra(1818);
            }
            h = h % 12 + (st.Pm == 1 ? 12 : 0);
        }
        v.Hour = h;
        v.Minute = st.Minute;
        v.Second = st.Second;
    }
    v.Nanos = st.Nanos;
    if (st.HasTz) {
        v.HasTimeZone = true;
        v.TzMinutes = st.TzSign * (st.TzHour * 60 + st.TzMinute);
        v.TzRegion = st.TzRegion;
    }
    return v;
}

// Wrappers -------------------------------------------------------------------------------------

QString DefaultDateFormat(const TNlsSettings &nls, TOraTypeCode kind)
{
    switch (kind) {
    case TOraTypeCode::otTimestamp:
        return nls.TimestampFormat;
    case TOraTypeCode::otTimestampTZ:
    case TOraTypeCode::otTimestampLTZ:
        return nls.TimestampTzFormat;
    default:
        return nls.DateFormat;
    }
}

QString DateToChar(const TOraDateTime &value, const QString &format, const TNlsSettings &nls, TOraTypeCode kind,
                   int fractional)
{
    const QString f = format.isNull() ? DefaultDateFormat(nls, kind) : format;
    return TDateFormatModel::Get(f)->Format(value, nls, kind, fractional);
}

TOraDateTime CharToDate(const QString &text, const QString &format, const TNlsSettings &nls, TOraTypeCode kind)
{
    const QString f = format.isNull() ? DefaultDateFormat(nls, kind) : format;
    return TDateFormatModel::Get(f)->Parse(text, nls, kind);
}

QString NumberToChar(const TOraNumber &value, const QString &format, const TNlsSettings &nls)
{
    if (format.isNull()) {
        return FormatOraNumber(value, nls.DecimalChar());
    }
    return TNumberFormatModel::Get(format)->Format(value, nls);
}

TOraNumber CharToNumber(const QString &text, const QString &format, const TNlsSettings &nls)
{
    if (format.isNull()) {
        return ParseOraNumber(text, nls.DecimalChar());
    }
    return TNumberFormatModel::Get(format)->Parse(text, nls);
}

bool IsDateLanguage(const QString &name)
{
    return name == QLatin1String("AMERICAN") || name == QLatin1String("ENGLISH") || DfLanguage(name) != nullptr;
}

} // namespace engine
