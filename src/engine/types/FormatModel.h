#pragma once

#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <QString>
#include <QVector>

#include <memory>

namespace engine {

struct TNlsSettings;

// An Oracle datetime format model ("DD-MON-YYYY HH24:MI:SS", "fmMonth DD, YYYY", "FF3",
// "\"text\""), parsed once and cached by text. Used for both directions: TO_CHAR and
// TO_DATE/TO_TIMESTAMP.
class TDateFormatModel {
public:
    struct TElement {
        int Kind = 0;        // internal element code
        QString Text;        // literal text or the element as written (keeps its case)
        int Digits = 0;      // FF precision
        bool FillMode = false; // FM in effect at this element
        bool Exact = false;    // FX in effect at this element
    };

    // Parses a model; throws EOraError ORA-01821 for an element Oracle does not know. The result
    // is cached per text (thread-safe).
    static std::shared_ptr<const TDateFormatModel> Get(const QString &format);

    // TO_CHAR of a datetime. kind is the source type (DATE, TIMESTAMP, ...) so that FF and TZ
    // elements on a DATE raise ORA-01821 as Oracle does. fractional is the source type's
    // fractional-seconds precision (0..9): the digits FF writes when it names no count.
    QString Format(const TOraDateTime &value, const TNlsSettings &nls,
                   TOraTypeCode kind = TOraTypeCode::otDate, int fractional = 6) const;
    // TO_DATE / TO_TIMESTAMP: text to value. Missing fields default as Oracle's: the first day
    // of the current month of the current year, midnight. Throws ORA-01830, 01843, 01847, 01858,
    // 01861, 01840, 01841, ...
    TOraDateTime Parse(const QString &text, const TNlsSettings &nls,
                       TOraTypeCode kind = TOraTypeCode::otDate) const;

    const QVector<TElement> &Elements() const { return FElements; }

private:
    QVector<TElement> FElements;
};

// An Oracle number format model ("999G990D00", "FM9999", "$9,999.99", "0000", "9.99EEEE",
// "XXXX", "S999", "999MI", "999PR", "TM9"), parsed once and cached by text.
class TNumberFormatModel {
public:
    // Throws EOraError ORA-01481 for an invalid model. Cached per text (thread-safe).
    static std::shared_ptr<const TNumberFormatModel> Get(const QString &format);

    // TO_CHAR of a number; a value that does not fit yields '#' characters as Oracle does.
    QString Format(const TOraNumber &value, const TNlsSettings &nls) const;
    // TO_NUMBER with this model; throws ORA-01722.
    TOraNumber Parse(const QString &text, const TNlsSettings &nls) const;

    struct TModel {
        int IntDigits = 0;      // 9/0 before the decimal point
        int FracDigits = 0;     // 9/0 after it
        int FirstZero = -1;     // position (in integer digits from the left) of the first 0
        int LastFracZero = -1;  // last 0 among the fraction digits (for B and FM trimming)
        QVector<int> GroupPositions; // integer digits to the right of each group separator
        bool HasDecimal = false;
        bool DecimalIsD = false; // D (NLS) rather than '.'
        bool GroupIsG = false;   // G (NLS) rather than ','
        bool FillMode = false;
        bool Blank = false;      // B
        bool Exponent = false;   // EEEE
        bool LeadingSign = false;  // S at the start
        bool TrailingSign = false; // S at the end
        bool TrailingMinus = false; // MI
        bool Brackets = false;   // PR
        bool Dollar = false;
        bool Currency = false;   // L
        bool IsoCurrency = false; // C
        bool DollarLeading = true;
        int Hex = 0;             // number of X
        bool HexUpper = true;
        bool HexZeroPad = false;
        int Multiply = 0;        // V: digits after V
        bool Tm = false;         // TM, TM9, TME
        bool TmExponent = false;
        bool Roman = false;      // RN / rn
        bool RomanUpper = true;
    };
    const TModel &Model() const { return FModel; }

private:
    TModel FModel;
};

// Convenience wrappers used by the SQL functions and the translator's implicit conversions.
QString DateToChar(const TOraDateTime &value, const QString &format, const TNlsSettings &nls,
                   TOraTypeCode kind = TOraTypeCode::otDate, int fractional = 6);
TOraDateTime CharToDate(const QString &text, const QString &format, const TNlsSettings &nls,
                        TOraTypeCode kind = TOraTypeCode::otDate);
QString NumberToChar(const TOraNumber &value, const QString &format, const TNlsSettings &nls);
TOraNumber CharToNumber(const QString &text, const QString &format, const TNlsSettings &nls);

// The NLS default format for a datetime type (NLS_DATE_FORMAT, NLS_TIMESTAMP_FORMAT,
// NLS_TIMESTAMP_TZ_FORMAT).
QString DefaultDateFormat(const TNlsSettings &nls, TOraTypeCode kind);
// Whether month and day names are known for a date language (NLS_DATE_LANGUAGE, upper case).
bool IsDateLanguage(const QString &name);

} // namespace engine
