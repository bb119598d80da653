#include "results/Exporter.h"
#include "results/ExporterShared.h"

#include "core/ConfigStore.h"
#include "core/ObjectFileNames.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/PLSQLParser.h"
#include "dac/OraError.h"
#include "dac/OraField.h"
#include "dac/OraFieldUtf8.h"
#include "dac/OraTypes.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Fixed-width text

void TTxtExporter::InitTemplates()
{
    TExporter::InitTemplates();
    FixedFormat = true;
    FWriteHeader = Params->TextHeader;
    FldPrefixFirstField = false;
    FldPostfixLastField = true;
    FldPrefixFirstValue = false;
    FldPostfixLastValue = true;
    HdrRecPostfix = CRLF;
    HdrFldPostfix = QStringLiteral(" ");
    RecPostfix = CRLF;
    ValPostfix = QStringLiteral(" ");
}

void TTxtExporter::WriteValue(TOraField &, QString &Text)
{
    // Padded to the column as it is copied into the output (FitToColumn).
    const qsizetype pad = ColWidths.at(size_t(Col)) - Text.size();
    if (pad > 0 && ColRightAlign.at(size_t(Col))) {
        FOut.resize(FOut.size() + pad, ' ');
    }
    AppendUtf16(Text);
    if (pad > 0 && !ColRightAlign.at(size_t(Col))) {
        FOut.resize(FOut.size() + pad, ' ');
    }
    WriteUtf8(QByteArrayView());
}

void TTxtExporter::FormatHeaderName(TOraField &, QString &Text)
{
    Text = CaseName(Text, Params->TextHeaderFormat);
}

void TTxtExporter::WriteHeaderPostfix()
{
    QString line;
    for (int pos : FExported) {
        line += QString(ColWidths.at(size_t(pos)), u'-') + u' ';
    }
    Write(line + CRLF);
}

// ---------------------------------------------------------------------------------------------
// Separated values

void TCsvExporter::InitTemplates()
{
    TExporter::InitTemplates();
    FWriteHeader = Params->CSVHeader;
    FldPrefixFirstField = true;
    FldPostfixLastField = false;
    FldPrefixFirstValue = false;
    FldPostfixLastValue = false;
    HdrRecPostfix = CRLF;
    HdrFldPostfix = Params->CSVFieldSeparator;
    RecPostfix = CRLF;
    FldPostfix = QStringLiteral(",");
    ValPostfix = Params->CSVFieldSeparator;
    FDatePattern = ExportPatternToQt(Params->CSVDateFormat);
    FTimePattern = ExportPatternToQt(Params->CSVTimeFormat);
    FDateFast = CompileNumericPattern(FDatePattern, true, FDateParts);
    FTimeFast = CompileNumericPattern(FTimePattern, false, FTimeParts);
}

namespace {
QString CsvQuote(const QString &Text, const QString &Quotation)
{
    if (Quotation.isEmpty()) {
        return Text;
    }
    const QChar q = Quotation.at(0);
    QString v;
    v.reserve(Text.size() + 2 * Quotation.size() + 2);
    v += Quotation;
    if (Text.contains(q)) {
        for (const QChar c : Text) {
            v += c;
            if (c == q) {
                v += c;
            }
        }
    } else {
        v += Text;
    }
    v += Quotation;
    return v;
}
} // namespace

bool TCsvExporter::CompileNumericPattern(const QString &Pattern, bool Date,
                                         std::vector<TPatternPart> &Parts)
{
    // As Qt reads a pattern: a run of one letter is one part (d and M up to 2 here, y 2 or 4,
    // h, H, m and s up to 2 at a time); other letters and quotes are left to Qt.
    Parts.clear();
    const qsizetype n = Pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = Pattern.at(i);
        qsizetype repeat = 1;
        while (i + repeat < n && Pattern.at(i + repeat) == c) {
            ++repeat;
        }
        const char16_t u = c.unicode();
        TPatternPart part;
        if (Date && (u == u'd' || u == u'M')) {
            if (repeat > 2) {
                return false;
            }
            part.Field = char(u);
        } else if (Date && u == u'y') {
            if (repeat == 1) {
                return false;
            }
            repeat = repeat >= 4 ? 4 : 2;
            part.Field = 'y';
        } else if (!Date && (u == u'h' || u == u'H' || u == u'm' || u == u's')) {
            repeat = std::min<qsizetype>(repeat, 2);
            part.Field = u == u'h' ? 'H' : char(u);
        } else if (c.isLetter() || u == u'\'') {
            return false;
        } else {
            part.Text = QString(c);
            Parts.push_back(part);
            ++i;
            continue;
        }
        part.Width = int(repeat);
        Parts.push_back(part);
        i += repeat;
    }
    return true;
}

void TCsvExporter::AppendParts(const std::vector<TPatternPart> &Pattern, const int (&Parts)[6], QString &Out)
{
    for (const TPatternPart &part : Pattern) {
        int value = 0;
        switch (part.Field) {
        case 0:
            Out += part.Text;
            continue;
        case 'y':
            value = part.Width == 2 ? Parts[0] % 100 : Parts[0];
            break;
        case 'M':
            value = Parts[1];
            break;
        case 'd':
            value = Parts[2];
            break;
        case 'H':
            value = Parts[3];
            break;
        case 'm':
            value = Parts[4];
            break;
        default:
            value = Parts[5];
            break;
        }
        char digits[8];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < part.Width; ++i) {
            Out += u'0';
        }
        while (n > 0) {
            Out += QLatin1Char(digits[--n]);
        }
    }
}

void TCsvExporter::AppendDate(const QDateTime &Value, QString &Out) const
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    // The numeric parts are written here; names, AM/PM and years outside 1..9999 go to Qt.
    const bool plainYear = d.year() >= 1 && d.year() <= 9999;
    const int parts[6] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    if (FDateFast && plainYear) {
        AppendParts(FDateParts, parts, Out);
    } else {
        Out += d.toString(FDatePattern);
    }
    if (t != QTime(0, 0) && !FTimePattern.isEmpty()) {
        Out += u' ';
        if (FTimeFast) {
            AppendParts(FTimeParts, parts, Out);
        } else {
            Out += t.toString(FTimePattern);
        }
    }
}

namespace {

// The value of the digits at [from, from + count) of a stored text, or -1.
int CsvStoredDigits(QByteArrayView Bytes, qsizetype From, int Count)
{
    int value = 0;
    for (int i = 0; i < Count; ++i) {
        const char c = Bytes[From + i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool TCsvExporter::WriteStoredDate(TOraField &Field)
{
    // The stored form "YYYY-MM-DD HH24:MI:SS" read digit by digit: the same parts as through the
    // field's QDateTime, without making one per value. Anything else takes that way.
    if (!FDateFast || (!FTimeFast && !FTimePattern.isEmpty())) {
        return false;
    }
    QByteArrayView bytes;
    char buffer[48];
    if (!OraFieldStoredUtf8(Field, bytes, buffer) || bytes.size() != 19 || bytes[4] != '-' || bytes[7] != '-' ||
        bytes[10] != ' ' || bytes[13] != ':' || bytes[16] != ':') {
        return false;
    }
    const int parts[6] = {CsvStoredDigits(bytes, 0, 4),  CsvStoredDigits(bytes, 5, 2),
                          CsvStoredDigits(bytes, 8, 2),  CsvStoredDigits(bytes, 11, 2),
                          CsvStoredDigits(bytes, 14, 2), CsvStoredDigits(bytes, 17, 2)};
    const int year = parts[0];
    const int month = parts[1];
    if (year < 1 || month < 1 || month > 12 || parts[2] < 1 || parts[3] < 0 || parts[3] > 23 || parts[4] < 0 ||
        parts[4] > 59 || parts[5] < 0 || parts[5] > 59) {
        return false;
    }
    static constexpr int daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (parts[2] > daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return false;
    }
    FScratch.resize(0);
    AppendParts(FDateParts, parts, FScratch);
    if ((parts[3] != 0 || parts[4] != 0 || parts[5] != 0) && !FTimePattern.isEmpty()) {
        FScratch += u' ';
        AppendParts(FTimeParts, parts, FScratch);
    }
    Write(FScratch);
    return true;
}

void TCsvExporter::WriteValue(TOraField &Field, QString &Text)
{
    // The value goes straight into the output: quotes doubled as it is copied, a date's parts
    // written as numbers, no text made and dropped per value.
    if (Field.IsNull()) {
        return;
    }
    if (IsTextField(Field)) {
        const QString &quotation = Params->CSVStringQuotation;
        if (quotation.isEmpty()) {
            Write(Text);
            return;
        }
        const QChar q = quotation.at(0);
        AppendUtf16(quotation);
        qsizetype from = 0;
        for (qsizetype at = Text.indexOf(q); at >= 0; at = Text.indexOf(q, from)) {
            AppendUtf16(QStringView(Text).mid(from, at + 1 - from));
            AppendUtf16(QStringView(&q, 1));
            from = at + 1;
        }
        AppendUtf16(QStringView(Text).mid(from));
        Write(quotation);
        return;
    }
    if (Field.OraType() == odtDate) {
        FScratch.resize(0);
        AppendDate(Field.AsDateTime(), FScratch);
        Write(FScratch);
        return;
    }
    Write(Text);
}

bool TCsvExporter::WriteStoredValue(TOraField &Field)
{
    // Text and numbers are copied from the stored UTF-8 cell, a text's quotes doubled on the way
    // (a quotation of one ASCII character); the rest goes through WriteValue.
    if (Field.IsNull()) {
        return true;
    }
    if (Field.OraType() == odtDate) {
        return WriteStoredDate(Field);
    }
    QByteArrayView bytes;
    char buffer[48];
    if (!OraFieldStoredUtf8(Field, bytes, buffer)) {
        return false;
    }
    if (!IsTextField(Field)) {
        WriteUtf8(bytes);
        return true;
    }
    const QString &quotation = Params->CSVStringQuotation;
    if (quotation.isEmpty()) {
        WriteUtf8(bytes);
        return true;
    }
    if (quotation.size() != 1 || quotation.at(0).unicode() >= 0x80) {
        return false;
    }
    const char q = char(quotation.at(0).unicode());
    FOut.append(q);
    qsizetype from = 0;
    for (qsizetype at = bytes.indexOf(q); at >= 0; at = bytes.indexOf(q, from)) {
        FOut.append(bytes.sliced(from, at + 1 - from));
        FOut.append(q);
        from = at + 1;
    }
    FOut.append(bytes.sliced(from));
    FOut.append(q);
    WriteUtf8(QByteArrayView());
    return true;
}

void TCsvExporter::FormatHeaderName(TOraField &, QString &Text)
{
    Text = CsvQuote(CaseName(Text, Params->CSVHeaderFormat), Params->CSVStringQuotation);
}

void TCsvExporter::FormatValue(TOraField &Field, QString &Text)
{
    if (Field.IsNull()) {
        Text.clear();
    } else if (IsTextField(Field)) {
        Text = CsvQuote(Text, Params->CSVStringQuotation);
    } else if (Field.OraType() == odtDate) {
        Text.clear();
        AppendDate(Field.AsDateTime(), Text);
    }
    // Numbers keep their exact text with "." whatever the locale; timestamps keep fraction and zone.
}
