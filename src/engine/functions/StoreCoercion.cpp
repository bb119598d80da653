#include "engine/functions/StoreCoercion.h"

#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"
#include "engine/types/OraValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace engine
{

namespace
{

using C = TOraTypeCode;

// True when text is a valid DATE encoding "YYYY-MM-DD HH24:MI:SS" (checked on the bytes, so a
// stored DATE passes through without conversions).
bool ScIsDateEncoding(const char *text, int n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':') {
        return false;
    }
    static const int digitPos[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    for (const int i : digitPos) {
        if (p[i] < '0' || p[i] > '9') {
            return false;
        }
    }
    auto two = [&](int i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
    const int year = two(0) * 100 + two(2);
    const int month = two(5);
    const int day = two(8);
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
           day <= TOraDateTime::DaysInMonth(year, month) && two(11) < 24 && two(14) < 60 &&
           two(17) < 60;
}

// Whether x rounds away from zero at `scale` decimals when it lies near a tie: the value's 15
// significant decimal digits decide, as for every other number (2.675 is 2.67499.. in binary and
// still rounds to 2.68). Nothing when that digit is not among the 15.
std::optional<bool> ScTieRoundsUp(double x, int scale)
{
    // The digits printf("%.14e") gives, as the general path reads them: d.dddddddddddddde[+-]XX.
    char buf[40];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific, 14);
    if (r.ec != std::errc() || r.ptr - buf < 20 || buf[16] != 'e') {
        return std::nullopt;
    }
    *r.ptr = '\0';
    // the digit after the scale is the (exponent + 1 + scale)-th
    const int exponent = std::atoi(buf + 17) + 1;
    const int keep = exponent + scale;
    if (keep < 0 || keep > 14) {
        return std::nullopt;
    }
    return buf[keep == 0 ? 0 : keep + 1] >= '5';
}

TStoreFast ScNumberFast(const TSqlCell &value, const TOraType &t, TOraNumber *number)
{
    if (t.Precision < 0 && t.Scale < 0) {
        if (value.Kind == TSqlCell::ckInteger) {
            return TStoreFast::sfAsIs;
        }
        if (value.Kind != TSqlCell::ckFloat) {
            return TStoreFast::sfGeneral;
        }
        // A double means its 15 significant digits: stored as the double nearest to them.
        *number = TOraNumber::FromDouble(value.Float);
        if (!number->IsInt && !number->IsDecimal()) {
            return TStoreFast::sfGeneral;
        }
        return number->IsInt || number->Dbl != value.Float ? TStoreFast::sfNumber : TStoreFast::sfAsIs;
    }
    const int scale = t.Scale == -1 ? 0 : t.Scale;
    if (t.Precision > 18 || scale < 0 || scale > 15) {
        return TStoreFast::sfGeneral;
    }
    // exact powers of ten (up to 1e22 a double holds them exactly)
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const double limit = kPow10[t.Precision < 0 ? 0 : t.Precision];
    const double factor = kPow10[scale];
    if (value.Kind == TSqlCell::ckInteger) {
        const qint64 v = value.Integer;
        return double(v < 0 ? -v : v) * factor < limit ? TStoreFast::sfAsIs : TStoreFast::sfGeneral;
    }
    if (value.Kind != TSqlCell::ckFloat) {
        return TStoreFast::sfGeneral;
    }
    const double x = value.Float;
    const double scaled = x * factor;
    if (!(std::fabs(scaled) < 1e15)) {
        return TStoreFast::sfGeneral;
    }
    double rounded = std::round(scaled);
    const double frac = std::fabs(scaled - std::trunc(scaled));
    if (std::fabs(frac - 0.5) < 1e-6) {
        // Near a tie the binary value misleads: its decimal digits decide.
        if (!(std::fabs(scaled) < 1e13)) {
            return TStoreFast::sfGeneral;
        }
        const std::optional<bool> up = ScTieRoundsUp(x, scale);
        if (!up) {
            return TStoreFast::sfGeneral;
        }
        const double down = std::trunc(scaled);
        rounded = *up ? down + (x < 0 ? -1 : 1) : down;
    }
    if (std::fabs(rounded) >= limit) {
        return TStoreFast::sfGeneral; // the general path raises ORA-01438
    }
    // Both are exact integers, so the quotient is the double nearest to the decimal value.
    *number = TOraNumber::FromDouble(rounded / factor);
    return TStoreFast::sfNumber;
}

TStoreFast ScTextFast(const TSqlCell &value, const TOraType &t)
{
    if (value.Kind != TSqlCell::ckText) {
        return TStoreFast::sfGeneral;
    }
    const int bytes = value.Size;
    const auto *p = reinterpret_cast<const unsigned char *>(value.Data);
    const int max = t.Length < 0 ? TOraType::Simple(t.Code).EffectiveLength() : t.Length;
    const bool chars = t.CharSemantics || t.Code == C::otNVarchar2 || t.Code == C::otNChar;
    int length = bytes;
    if (chars) {
        length = 0;
        for (int i = 0; i < bytes; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ++length;
            }
        }
    }
    if (bytes == 0 || length > max) {
        return TStoreFast::sfGeneral;
    }
    if ((t.Code == C::otChar || t.Code == C::otNChar) && length < max) {
        return TStoreFast::sfGeneral; // padded there
    }
    return TStoreFast::sfAsIs;
}

} // namespace

TStoreFast StoreFast(const TSqlCell &value, const TOraType &column, TOraNumber *number)
{
    switch (column.Code) {
    case C::otNumber:
        return ScNumberFast(value, column, number);
    case C::otVarchar2:
    case C::otNVarchar2:
    case C::otChar:
    case C::otNChar:
        return ScTextFast(value, column);
    case C::otDate:
        return value.Kind == TSqlCell::ckText && ScIsDateEncoding(value.Data, value.Size)
                   ? TStoreFast::sfAsIs
                   : TStoreFast::sfGeneral;
    case C::otClob:
    case C::otLong:
        return value.Kind == TSqlCell::ckText && value.Size > 0 ? TStoreFast::sfAsIs
                                                                : TStoreFast::sfGeneral;
    default:
        return TStoreFast::sfGeneral;
    }
}

QVariant CellVariant(const TSqlCell &value)
{
    switch (value.Kind) {
    case TSqlCell::ckInteger:
        return QVariant(qlonglong(value.Integer));
    case TSqlCell::ckFloat:
        return QVariant(value.Float);
    case TSqlCell::ckText:
        return QVariant(QString::fromUtf8(value.Data, value.Size));
    case TSqlCell::ckBlob:
        return QVariant(QByteArray(value.Data, value.Size));
    case TSqlCell::ckNull:
        break;
    }
    return {};
}

QVariant StoreGeneral(const TSqlCell &value, const TOraType &column, const QString &columnName,
                      const TNlsSettings &nls)
{
    return CoerceForStore(CellVariant(value), column, columnName, nls);
}

TSqlCell StoredCell(const QVariant &value, QByteArray &storage)
{
    TSqlCell cell;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        cell.Kind = TSqlCell::ckInteger;
        cell.Integer = value.toLongLong();
        break;
    case QMetaType::Double:
        cell.Kind = TSqlCell::ckFloat;
        cell.Float = value.toDouble();
        break;
    case QMetaType::QByteArray:
        storage = value.toByteArray();
        cell.Kind = TSqlCell::ckBlob;
        cell.Data = storage.constData();
        cell.Size = int(storage.size());
        break;
    case QMetaType::QString: {
        const QString s = value.toString();
        if (!s.isEmpty()) {
            storage = s.toUtf8();
            cell.Kind = TSqlCell::ckText;
            cell.Data = storage.constData();
            cell.Size = int(storage.size());
        }
        break;
    }
    default:
        break;
    }
    return cell;
}

bool StoreBindValue(const QVariant &value, const TOraType &column, const QString &columnName,
                    int nullError, const TNlsSettings &nls, TSqlCell &cell, QByteArray &storage)
{
    const TSqlCell bound = SqliteCellOf(value, storage);
    cell = TSqlCell();
    if (bound.Kind != TSqlCell::ckNull) {
        TOraNumber number;
        switch (StoreFast(bound, column, &number)) {
        case TStoreFast::sfAsIs:
            cell = bound;
            break;
        case TStoreFast::sfNumber:
            if (number.IsInt) {
                cell.Kind = TSqlCell::ckInteger;
                cell.Integer = number.Int;
            } else if (number.StoresAsText()) {
                storage = number.StorageText().toLatin1();
                cell.Kind = TSqlCell::ckText;
                cell.Data = storage.constData();
                cell.Size = int(storage.size());
            } else if (!std::isnan(number.Dbl)) {
                cell.Kind = TSqlCell::ckFloat;
                cell.Float = number.Dbl;
            }
            break;
        case TStoreFast::sfGeneral:
            try {
                const QVariant stored = StoreGeneral(bound, column, columnName, nls);
                cell = StoredCell(stored, storage);
            } catch (const EOraError &) {
                return false;
            }
            break;
        }
    }
    // NULL into a checked column: the SQL form raises the error, for the rows it meets
    return cell.Kind != TSqlCell::ckNull || nullError == 0;
}

} // namespace engine
