#include "engine/types/OraError.h"

#include <QHash>

namespace engine {

namespace {

const QHash<int, const char *> &OraErrorMessages()
{
    static const QHash<int, const char *> messages = {
        {904, "%s: invalid identifier"},
        {909, "invalid number of arguments"},
        {932, "inconsistent datatypes: expected %s got %s"},
        {975, "date + date not allowed"},
        {1401, "inserted value too large for column"},
        {1425, "escape character must be character string of length 1"},
        {1426, "numeric overflow"},
        {1428, "argument '%s' is out of range"},
        {1438, "value larger than specified precision allowed for this column"},
        {1465, "invalid hex number"},
        {1476, "divisor is equal to zero"},
        {1481, "invalid number format model"},
        {1489, "result of string concatenation is too long"},
        {1722, "invalid number"},
        {1760, "illegal argument for function"},
        {1801, "date format is too long for internal buffer"},
        {1810, "format code appears twice"},
        {1812, "year may only be specified once"},
        {1816, "month may only be specified once"},
        {1818, "'HH24' precludes use of meridian indicator"},
        {1820, "format code cannot appear in date input format"},
        {1821, "date format not recognized"},
        {1830, "date format picture ends before converting entire input string"},
        {1839, "date not valid for month specified"},
        {1840, "input value not long enough for date format"},
        {1841, "(full) year must be between -4713 and +9999, and not be 0"},
        {1843, "not a valid month"},
        {1846, "not a valid day of the week"},
        {1847, "day of month must be between 1 and last day of month"},
        {1848, "day of year must be between 1 and 365 (366 for leap year)"},
        {1849, "hour must be between 1 and 12"},
        {1850, "hour must be between 0 and 23"},
        {1851, "minutes must be between 0 and 59"},
        {1852, "seconds must be between 0 and 59"},
        {1853, "seconds in day must be between 0 and 86399"},
        {1854, "julian date must be between 1 and 5373484"},
        {1855, "AM/A.M. or PM/P.M. required"},
        {1856, "BC/B.C. or AD/A.D. required"},
        {1857, "not a valid time zone"},
        {1858, "a non-numeric character was found where a numeric was expected"},
        {1861, "literal does not match format string"},
        {1862, "the numeric value does not match the length of the format item"},
        {1867, "the interval is invalid"},
        {1873, "the leading precision of the interval is too small"},
        {1874, "time zone hour must be between -15 and 15"},
        {1875, "time zone minute must be between -59 and 59"},
        {1882, "timezone region not found"},
        {1898, "too many precision specifiers"},
        {12899, "value too large for column %s (actual: %s, maximum: %s)"},
        {12725, "unmatched parentheses in regular expression"},
        {12726, "unmatched bracket in regular expression"},
        {12728, "invalid range in regular expression"},
        {12729, "invalid character class in regular expression"},
        {12730, "invalid equivalence class in regular expression"},
        {12733, "regular expression too long"},
        {2000, "%s"},
        {902, "invalid datatype"},
        {1790, "expression must have same datatype as corresponding expression"},
        {6502, "PL/SQL: numeric or value error"},
        {2290, "check constraint (%s) violated"},
        {30081, "invalid data type for datetime/interval arithmetic"},
        {2436, "date or system variable wrongly specified in CHECK constraint"},
        {22835, "Buffer too small for CLOB to CHAR or BLOB to RAW conversion (actual: %s, maximum: %s)"},
        {1406, "fetched column value was truncated"},
        {31011, "XML parsing failed"},
        {1732, "data manipulation operation not legal on this view"},
        {937, "not a single-group group function"},
        {30482, "DISTINCT option not allowed for this function"},
        {2287, "sequence number not allowed here"},
        {40442, "JSON path expression syntax error"},
        {40441, "JSON syntax error"},
        {40449, "invalid data type for return value"},
        {40456, "JSON_VALUE evaluated to non-scalar value"},
        {40462, "JSON_VALUE evaluated to no value"},
        {40473, "duplicate key names in JSON object"},
        {40478, "output value too large (maximum: %s)"},
        {40480, "result cannot be returned without array wrapper"},
        {40629, "JSON_OBJECT key name cannot be NULL"},
        {1879, "the hh25 field must be between 0 and 24"},
        {1877, "string is too long for internal buffer"},
        {1878, "specified field not found in datetime or interval"},
        {2017, "integer value required"},
    };
    return messages;
}

} // namespace

QString EOraError::Text() const
{
    return OraErrorText(FCode, FMessage);
}

const char *EOraError::what() const noexcept
{
    if (FWhat.isEmpty()) {
        FWhat = Text().toUtf8();
    }
    return FWhat.constData();
}

QString OraMessage(int code, const QStringList &args)
{
    const char *pattern = OraErrorMessages().value(code, nullptr);
    if (!pattern) {
        return args.isEmpty() ? QStringLiteral("error") : args.join(QLatin1Char(' '));
    }
    QString text = QString::fromUtf8(pattern);
    QString result;
    int argIndex = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('s')) {
            result += argIndex < args.size() ? args[argIndex] : QString();
            ++argIndex;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void ThrowOra(int code, const QStringList &args)
{
    throw EOraError(code, OraMessage(code, args));
}

QString OraErrorText(int code, const QString &message)
{
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message);
}

} // namespace engine
