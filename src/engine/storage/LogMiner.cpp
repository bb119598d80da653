#include "engine/storage/LogMiner.h"

#include "engine/Engine.h"
#include "engine/sql/SqlText.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/types/OraDateTime.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr qsizetype kLmChunk = 1 << 20;
const char kLmDictMagic[] = "BRENVO LOGMINER DICTIONARY 1";
const char kLmRowidDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void LmCannotOpen(const QString &name)
{
    throw EEngineError(1284, QStringLiteral("file %1 cannot be opened").arg(name));
}

struct TLmValue {
    quint8 Tag = 0;
    qint64 I = 0;
    double D = 0;
    QByteArray B;
    bool IsNull() const { return Tag == 0; }
};

TLmValue LmReadValue(TRedoCursor &c)
{
    TLmValue v;
    v.Tag = c.U8();
    switch (v.Tag) {
    case 1:
        v.I = c.VarI();
        break;
    case 2: {
        const quint64 bits = c.U64();
        std::memcpy(&v.D, &bits, 8);
        break;
    }
    case 3:
    case 4:
        v.B = c.VarBytes();
        break;
    default:
        v.Tag = 0;
        break;
    }
    return v;
}

// A stored real as its 15 significant digits, as printf's %.15g writes it with E for the
// exponent. A stored real has at most 15 digits, so its shortest form (std::to_chars) holds
// them all and no rounding is needed; anything else takes the general conversion.
QString LmRealText(double d)
{
    const auto general = [d] {
        return QString::number(d, 'g', 15).replace(QStringLiteral("e+"), QStringLiteral("E+")).replace(QStringLiteral("e-"),
                                                                                                        QStringLiteral("E-"));
    };
    if (d == 0) {
        return QStringLiteral("0");
    }
    char buf[48];
    const auto shortest = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::scientific);
    if (shortest.ec != std::errc() || !std::isnormal(d)) {
        return general();
    }
    const char *p = buf;
    const char *end = shortest.ptr;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    char digits[24];
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') {
            if (n >= 17) {
                return general();
            }
            digits[n++] = *p;
        }
    }
    if (n > 15 || p == end) {
        return general();
    }
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    char out[64];
    int o = 0;
    if (negative) {
        out[o++] = '-';
    }
    if (exp < -4 || exp >= 15) {
        out[o++] = digits[0];
        if (n > 1) {
            out[o++] = '.';
            for (int i = 1; i < n; ++i) {
                out[o++] = digits[i];
            }
        }
        out[o++] = 'E';
        out[o++] = exp < 0 ? '-' : '+';
        const int a = exp < 0 ? -exp : exp;
        if (a >= 100) {
            out[o++] = char('0' + a / 100);
        }
        out[o++] = char('0' + a / 10 % 10);
        out[o++] = char('0' + a % 10);
    } else if (exp >= 0) {
        for (int i = 0; i <= exp; ++i) {
            out[o++] = i < n ? digits[i] : '0';
        }
        if (n > exp + 1) {
            out[o++] = '.';
            for (int i = exp + 1; i < n; ++i) {
                out[o++] = digits[i];
            }
        }
    } else {
        out[o++] = '0';
        out[o++] = '.';
        for (int i = 0; i < -exp - 1; ++i) {
            out[o++] = '0';
        }
        for (int i = 0; i < n; ++i) {
            out[o++] = digits[i];
        }
    }
    return QString::fromLatin1(out, o);
}

QString LmNumberText(const TLmValue &v)
{
    switch (v.Tag) {
    case 1:
        return QString::number(v.I);
    case 2:
        return LmRealText(v.D);
    default:
        return QString::fromUtf8(v.B);
    }
}

QString LmValueText(const TLmValue &v)
{
    return v.Tag == 3 || v.Tag == 4 ? QString::fromUtf8(v.B) : LmNumberText(v);
}

QString LmQuote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A value in SQL_REDO: a literal with a dictionary, else HEXTORAW of its bytes.
QString LmLiteral(const TLmValue &v, quint8 type, bool dictionary)
{
    if (v.IsNull()) {
        return QStringLiteral("NULL");
    }
    if (!dictionary) {
        QByteArray bytes;
        if (type == rtNumber && v.Tag != 4) {
            bytes = LogMinerNumberBytes(LmNumberText(v));
        } else if (type == rtDate && v.Tag == 3) {
            bytes = OracleDateBytes(QString::fromUtf8(v.B), false);
        } else if (type == rtFloat && v.Tag != 3 && v.Tag != 4) {
            const double d = v.Tag == 1 ? double(v.I) : v.D;
            bytes = QByteArray(reinterpret_cast<const char *>(&d), 8);
        } else if (v.Tag == 3 || v.Tag == 4) {
            bytes = v.B;
        } else {
            bytes = LmNumberText(v).toUtf8();
        }
        return QStringLiteral("HEXTORAW('%1')").arg(QString::fromLatin1(bytes.toHex()));
    }
    const QString text = LmValueText(v);
    switch (type) {
    case rtNumber:
    case rtFloat:
        return LmQuote(text);
    case rtDate:
        return QStringLiteral("TO_DATE(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(LmQuote(text));
    case rtTimestamp:
        return QStringLiteral("TO_TIMESTAMP(%1, 'YYYY-MM-DD HH24:MI:SS.FF')").arg(LmQuote(text));
    case rtTimestampTz:
        return QStringLiteral("TO_TIMESTAMP_TZ(%1, 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM')").arg(LmQuote(text));
    case rtIntervalDs:
        return QStringLiteral("TO_DSINTERVAL(%1)").arg(LmQuote(text));
    case rtIntervalYm:
        return QStringLiteral("TO_YMINTERVAL(%1)").arg(LmQuote(text));
    case rtRaw:
        return QStringLiteral("HEXTORAW('%1')").arg(QString::fromLatin1(v.B.toHex()));
    default:
        return LmQuote(text);
    }
}

QString LmIdent(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The statements of a row are written by appending to one text: the values as they are read
// from the record, without a string of their own on the way.
void LmAppendUtf8(QString &out, const QByteArray &bytes, bool quoted)
{
    bool ascii = true;
    for (const char ch : bytes) {
        if (static_cast<unsigned char>(ch) >= 0x80 || (quoted && ch == '\'')) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out.append(QLatin1String(bytes.constData(), bytes.size()));
        return;
    }
    QString text = QString::fromUtf8(bytes);
    if (quoted) {
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
    }
    out.append(text);
}

void LmAppendInt(QString &out, qint64 value)
{
    char digits[24];
    int at = int(sizeof(digits));
    auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        digits[--at] = '-';
    }
    out.append(QLatin1String(digits + at, qsizetype(sizeof(digits)) - at));
}

// A value's text as LmValueText gives it, in quotes.
void LmAppendQuoted(QString &out, const TLmValue &v)
{
    out.append(QLatin1Char('\''));
    if (v.Tag == 1) {
        LmAppendInt(out, v.I);
    } else if (v.Tag == 3 || v.Tag == 4) {
        LmAppendUtf8(out, v.B, true);
    } else {
        QString text = LmNumberText(v);
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        out.append(text);
    }
    out.append(QLatin1Char('\''));
}

// LmLiteral appended.
void LmAppendLiteral(QString &out, const TLmValue &v, quint8 type, bool dictionary)
{
    if (v.IsNull() || !dictionary) {
        out.append(LmLiteral(v, type, dictionary));
        return;
    }
    switch (type) {
    case rtDate:
        out.append(QLatin1String("TO_DATE("));
        LmAppendQuoted(out, v);
        out.append(QLatin1String(", 'YYYY-MM-DD HH24:MI:SS')"));
        return;
    case rtTimestamp:
    case rtTimestampTz:
    case rtIntervalDs:
    case rtIntervalYm:
    case rtRaw:
        out.append(LmLiteral(v, type, dictionary));
        return;
    default:
        LmAppendQuoted(out, v);
        return;
    }
}

void LmAppendIdent(QString &out, const QString &name)
{
    out.append(QLatin1Char('"'));
    out.append(name);
    out.append(QLatin1Char('"'));
}

} // namespace

QByteArray LogMinerNumberBytes(const QString &decimal)
{
    QString text = decimal.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text = text.mid(1);
    }
    int exponent10 = 0;
    const qsizetype e = text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent10 = text.mid(e + 1).toInt();
        text = text.left(e);
    }
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    QString fraction = text.section(QLatin1Char('.'), 1, 1);
    // move the decimal point by the exponent
    while (exponent10 > 0) {
        whole += fraction.isEmpty() ? QStringLiteral("0") : fraction.left(1);
        fraction = fraction.mid(1);
        --exponent10;
    }
    while (exponent10 < 0) {
        fraction = (whole.isEmpty() ? QStringLiteral("0") : whole.right(1)) + fraction;
        whole.chop(1);
        ++exponent10;
    }
    if (whole.size() % 2) {
        whole.prepend(QLatin1Char('0'));
    }
    if (fraction.size() % 2) {
        fraction.append(QLatin1Char('0'));
    }
    std::vector<int> pairs;
    for (qsizetype i = 0; i < whole.size(); i += 2) {
        pairs.push_back(whole.mid(i, 2).toInt());
    }
    int exponent = int(pairs.size()) - 1;
    for (qsizetype i = 0; i < fraction.size(); i += 2) {
        pairs.push_back(fraction.mid(i, 2).toInt());
    }
    size_t lead = 0;
    while (lead < pairs.size() && pairs[lead] == 0) {
        ++lead;
        --exponent;
    }
    while (!pairs.empty() && pairs.back() == 0) {
        pairs.pop_back();
    }
    if (lead >= pairs.size()) {
        return QByteArray(1, char(0x80));
    }
    std::vector<int> digits(pairs.begin() + qsizetype(lead), pairs.end());
    if (digits.size() > 20) {
        digits.resize(20);
    }
    QByteArray out;
    if (!negative) {
        out.append(char(0xC1 + exponent));
        for (const int d : digits) {
            out.append(char(d + 1));
        }
    } else {
        out.append(char(0x3E - exponent));
        for (const int d : digits) {
            out.append(char(101 - d));
        }
        if (digits.size() < 20) {
            out.append(char(0x66));
        }
    }
    return out;
}

QString LogMinerRowid(qint64 dataObject, qint64 row)
{
    char text[18];
    auto object = static_cast<unsigned long long>(dataObject);
    auto number = static_cast<unsigned long long>(row);
    for (int i = 5; i >= 0; --i) {
        text[i] = kLmRowidDigits[object & 63];
        object >>= 6;
    }
    for (int i = 17; i >= 6; --i) {
        text[i] = kLmRowidDigits[number & 63];
        number >>= 6;
    }
    return QString::fromLatin1(text, 18);
}

// ---------------------------------------------------------------------------------------------
// Dictionaries

TLogMinerDictionary TLogMinerDictionary::FromCatalog(sqlite3 *db)
{
    TLogMinerDictionary d;
    d.Present = true;
    // partitions take the columns of their table
    TSqlStmt q(db, QStringLiteral(
                       "SELECT o.obj_id, o.owner, o.object_name, c.column_id, c.column_name FROM brv_objects o "
                       "JOIN brv_objects t ON t.owner = o.owner AND t.object_name = o.object_name AND t.object_type = 'TABLE' "
                       "JOIN brv_columns c ON c.obj_id = t.obj_id "
                       "WHERE o.object_type IN ('TABLE', 'TABLE PARTITION', 'TABLE SUBPARTITION') AND o.sqlite_name IS NOT NULL"));
    while (q.Step()) {
        TLogMinerTable &t = d.Tables[q.Int(0)];
        t.Owner = q.Text(1);
        t.Name = q.Text(2);
        t.Columns[int(q.Int(3))] = q.Text(4);
    }
    return d;
}

QByteArray TLogMinerDictionary::ToFlatFile() const
{
    QByteArray out(kLmDictMagic);
    out += '\n';
    out += "DBID " + QByteArray::number(DbId) + '\n';
    std::vector<qint64> ids;
    for (const auto &[id, t] : Tables) {
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    const auto field = [](const QString &text) {
        QString t = text;
        return t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\t'), QStringLiteral("\\t"))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n")).toUtf8();
    };
    for (const qint64 id : ids) {
        const TLogMinerTable &t = Tables.at(id);
        out += "T\t" + QByteArray::number(id) + '\t' + field(t.Owner) + '\t' + field(t.Name) + '\n';
        for (const auto &[column, name] : t.Columns) {
            out += "C\t" + QByteArray::number(id) + '\t' + QByteArray::number(column) + '\t' + field(name) + '\n';
        }
    }
    return out;
}

bool TLogMinerDictionary::FromFlatFile(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2 || lines[0] != kLmDictMagic || !lines[1].startsWith("DBID ")) {
        return false;
    }
    const auto field = [](const QByteArray &raw) {
        QString out;
        const QString text = QString::fromUtf8(raw);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar n = text[++i];
                out += n == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    Tables.clear();
    DbId = lines[1].mid(5).toULongLong();
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() == 4 && parts[0] == "T") {
            TLogMinerTable &t = Tables[parts[1].toLongLong()];
            t.Owner = field(parts[2]);
            t.Name = field(parts[3]);
        } else if (parts.size() == 4 && parts[0] == "C") {
            Tables[parts[1].toLongLong()].Columns[parts[2].toInt()] = field(parts[3]);
        } else if (!lines[i].isEmpty()) {
            return false;
        }
    }
    Present = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Logs

std::unique_ptr<QIODevice> LogMinerDevice(const TRedoJournal &journal, const QString &name)
{
    if (std::unique_ptr<QIODevice> own = journal.OpenOwnLog(name)) {
        return own;
    }
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    return file;
}

TLogMinerLog LogMinerOpenLog(const TRedoJournal &journal, const QString &name)
{
    std::unique_ptr<QIODevice> device = LogMinerDevice(journal, name);
    if (!device) {
        LmCannotOpen(name);
    }
    TLogMinerLog log;
    log.Name = name;
    if (!log.Header.Decode(device->read(kRedoHeaderBytes))) {
        LmCannotOpen(name);
    }
    log.Size = device->size();
    for (const TRedoLogState &s : journal.Logs()) {
        log.Online = log.Online || s.Member == name;
    }
    return log;
}

// ---------------------------------------------------------------------------------------------
// Reading

TLogMinerReader::TLogMinerReader(std::shared_ptr<const TLogMinerSession> session, const TRedoJournal &journal)
    : FSession(std::move(session)), FJournal(journal)
{
    for (size_t i = 0; i < FSession->Logs.size(); ++i) {
        FOrder.push_back(i);
    }
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](size_t a, size_t b) {
        return FSession->Logs[a].Header.Sequence < FSession->Logs[b].Header.Sequence;
    });
}

TLogMinerReader::~TLogMinerReader() = default;

bool TLogMinerReader::OpenNextLog()
{
    FDevice.reset();
    while (FNextLog < FOrder.size()) {
        const TLogMinerLog &log = FSession->Logs[FOrder[FNextLog++]];
        FDevice = LogMinerDevice(FJournal, log.Name);
        if (!FDevice) {
            if (FSession->Options & lmoSkipCorruption) {
                continue;
            }
            LmCannotOpen(log.Name);
        }
        TRedoLogHeader header;
        if (!header.Decode(FDevice->read(kRedoHeaderBytes))) {
            if (FSession->Options & lmoSkipCorruption) {
                continue;
            }
            LmCannotOpen(log.Name);
        }
        FSequence = header.Sequence;
        FBuffer.clear();
        FPos = 0;
        FDeviceOffset = kRedoHeaderBytes;
        return true;
    }
    return false;
}

bool TLogMinerReader::Fill(qsizetype need)
{
    while (FBuffer.size() - FPos < need) {
        if (FPos > 0) {
            FBuffer.remove(0, FPos);
            FDeviceOffset += FPos;
            FPos = 0;
        }
        const QByteArray more = FDevice->read(std::max(kLmChunk, need));
        if (more.isEmpty()) {
            return false;
        }
        FBuffer.append(more);
    }
    return true;
}

bool TLogMinerReader::ReadRecord()
{
    for (;;) {
        if (!FDevice && !OpenNextLog()) {
            return false;
        }
        if (!Fill(4)) {
            FDevice.reset();
            continue;
        }
        const quint32 length = RedoGetU32(FBuffer.constData() + FPos);
        if (length < quint32(kRedoRecordHead) || length > (1U << 30)) {
            if (FSession->Options & lmoSkipCorruption) {
                FDevice.reset();
                continue;
            }
            throw EEngineError(368, QStringLiteral("checksum error in redo log block"));
        }
        if (!Fill(qsizetype(length))) {
            FDevice.reset(); // a record being written: the end of the log for now
            continue;
        }
        FRecord = QByteArray(FBuffer.constData() + FPos, qsizetype(length));
        FRecordOffset = FDeviceOffset + FPos;
        FPos += qsizetype(length);
        return true;
    }
}

void TLogMinerReader::MakeRow(TLogMinerRow &row, const TTx *tx)
{
    row = TLogMinerRow();
    row.Scn = RedoGetU64(FRecord.constData() + 5);
    row.TimeMs = qint64(RedoGetU64(FRecord.constData() + 13));
    row.Xid = RedoGetU64(FRecord.constData() + 21);
    row.Sequence = FSequence;
    row.Offset = FRecordOffset;
    if (tx) {
        row.StartScn = tx->StartScn;
        row.StartMs = tx->StartMs;
        row.User = tx->User;
        row.OsUser = tx->OsUser;
        row.Machine = tx->Machine;
        row.Session = tx->Session;
        row.Serial = tx->Serial;
        row.SessionInfo = tx->SessionInfo;
    }
}

void TLogMinerReader::DmlSql(TLogMinerRow &row, quint8 kind, qint64 objectId, qint64 rowBefore, qint64 rowAfter,
                             TRedoCursor &c)
{
    const TLogMinerSession &s = *FSession;
    const bool dictionary = s.Dictionary.Present;
    const auto found = dictionary ? s.Dictionary.Tables.find(objectId) : s.Dictionary.Tables.end();
    const bool named = found != s.Dictionary.Tables.end();
    const TLayout *layout = nullptr;
    if (const auto l = FLayouts.find(objectId); l != FLayouts.end()) {
        layout = &l->second;
    }
    row.DataObject = layout ? layout->DataObject : objectId;
    row.SegType = 2;
    if (named) {
        row.SegOwner = found->second.Owner;
        row.SegName = found->second.Name;
    } else {
        row.SegOwner = QStringLiteral("UNKNOWN");
        row.SegName = QStringLiteral("OBJ# %1").arg(objectId);
        if (dictionary) {
            row.Status = 2;
            row.Info = QStringLiteral("Dictionary Mismatch");
        }
    }
    const QString table = LmIdent(row.SegOwner) + QLatin1Char('.') + LmIdent(row.SegName);
    struct TCol {
        QString Name;
        quint8 Type = 0;
        bool HasBefore = false, HasAfter = false;
        TLmValue Before, After;
    };
    std::vector<TCol> cols;
    const auto n = qint64(c.Var());
    for (qint64 i = 0; i < n && !c.Failed; ++i) {
        const int index = int(std::min<quint64>(c.Var(), 0xffff));
        const quint8 parts = c.U8();
        TCol col;
        if (parts & 1) {
            col.HasBefore = true;
            col.Before = LmReadValue(c);
        }
        if (parts & 2) {
            col.HasAfter = true;
            col.After = LmReadValue(c);
        }
        int columnId = index + 1;
        quint8 type = rtText;
        if (layout) {
            if (index >= int(layout->Columns.size()) || layout->Columns[size_t(index)].Type == rtSkip) {
                continue;
            }
            columnId = layout->Columns[size_t(index)].ColumnId;
            type = layout->Columns[size_t(index)].Type;
        }
        col.Type = type;
        if (named) {
            const auto name = found->second.Columns.find(columnId);
            col.Name = name != found->second.Columns.end() ? name->second : QStringLiteral("COL %1").arg(columnId);
        } else {
            col.Name = QStringLiteral("COL %1").arg(columnId);
        }
        cols.push_back(std::move(col));
    }
    if (c.Failed) {
        throw EEngineError(368, QStringLiteral("checksum error in redo log block"));
    }
    const bool withRowid = !(s.Options & lmoNoRowidInStmt);
    const QLatin1String end((s.Options & lmoNoSqlDelimiter) ? "" : ";");
    // "NAME" = value, or "NAME" IS NULL
    const auto condition = [&](QString &out, const QString &name, const TLmValue &v, quint8 type) {
        LmAppendIdent(out, name);
        if (v.IsNull()) {
            out.append(QLatin1String(" IS NULL"));
        } else {
            out.append(QLatin1String(" = "));
            LmAppendLiteral(out, v, type, named);
        }
    };
    const auto rowidCondition = [&](QString &out, qint64 r) {
        if (withRowid) {
            out.append(QLatin1String(" and ROWID = '"));
            out.append(LogMinerRowid(row.DataObject, r));
            out.append(QLatin1Char('\''));
        }
    };
    // where clause over a row image: before (or after) values of every column
    const auto where = [&](QString &out, bool after, qint64 r) {
        bool first = true;
        for (const TCol &col : cols) {
            if (!first) {
                out.append(QLatin1String(" and "));
            }
            first = false;
            const bool useAfter = after && col.HasAfter;
            condition(out, col.Name, useAfter ? col.After : col.Before, col.Type);
        }
        rowidCondition(out, r);
    };
    const auto begin = [&](QString &out, const char *verb) {
        out.reserve(64 + qsizetype(cols.size()) * 32);
        out.append(QLatin1String(verb));
        out.append(table);
    };
    const auto insert = [&](QString &out, bool after) {
        begin(out, "insert into ");
        out.append(QLatin1Char('('));
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i > 0) {
                out.append(QLatin1Char(','));
            }
            LmAppendIdent(out, cols[i].Name);
        }
        out.append(QLatin1String(") values ("));
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i > 0) {
                out.append(QLatin1Char(','));
            }
            LmAppendLiteral(out, after ? cols[i].After : cols[i].Before, cols[i].Type, named);
        }
        out.append(QLatin1Char(')'));
        out.append(end);
    };
    if (kind == rkInsert) {
        row.Operation = QStringLiteral("INSERT");
        row.OperationCode = 1;
        row.RowId = LogMinerRowid(row.DataObject, rowAfter);
        insert(row.SqlRedo, true);
        // the inserted row's values: its after image
        begin(row.SqlUndo, "delete from ");
        row.SqlUndo.append(QLatin1String(" where "));
        bool first = true;
        for (const TCol &col : cols) {
            if (!first) {
                row.SqlUndo.append(QLatin1String(" and "));
            }
            first = false;
            condition(row.SqlUndo, col.Name, col.After, col.Type);
        }
        rowidCondition(row.SqlUndo, rowAfter);
        row.SqlUndo.append(end);
    } else if (kind == rkDelete) {
        row.Operation = QStringLiteral("DELETE");
        row.OperationCode = 2;
        row.RowId = LogMinerRowid(row.DataObject, rowBefore);
        begin(row.SqlRedo, "delete from ");
        row.SqlRedo.append(QLatin1String(" where "));
        where(row.SqlRedo, false, rowBefore);
        row.SqlRedo.append(end);
        insert(row.SqlUndo, false);
    } else {
        row.Operation = QStringLiteral("UPDATE");
        row.OperationCode = 3;
        row.RowId = LogMinerRowid(row.DataObject, rowAfter);
        const auto update = [&](QString &out, bool after, qint64 r) {
            begin(out, "update ");
            out.append(QLatin1String(" set "));
            bool first = true;
            for (const TCol &col : cols) {
                if (col.HasAfter) {
                    if (!first) {
                        out.append(QLatin1String(", "));
                    }
                    first = false;
                    LmAppendIdent(out, col.Name);
                    out.append(QLatin1String(" = "));
                    LmAppendLiteral(out, after ? col.After : col.Before, col.Type, named);
                }
            }
            out.append(QLatin1String(" where "));
            where(out, !after, r);
            out.append(end);
        };
        update(row.SqlRedo, true, rowBefore);
        update(row.SqlUndo, false, rowAfter);
    }
}

bool TLogMinerReader::Next(TLogMinerRow &row)
{
    const TLogMinerSession &s = *FSession;
    while (ReadRecord()) {
        TRedoCursor c{FRecord.constData(), FRecord.size(), kRedoRecordHead};
        const quint8 kind = quint8(FRecord[4]);
        const quint64 scn = RedoGetU64(FRecord.constData() + 5);
        const qint64 time = qint64(RedoGetU64(FRecord.constData() + 13));
        const quint64 xid = RedoGetU64(FRecord.constData() + 21);
        if (kind == rkLayout) {
            TLayout layout;
            const qint64 object = c.I64();
            layout.DataObject = c.I64();
            const int n = c.U16();
            for (int i = 0; i < n && !c.Failed; ++i) {
                const int index = c.U16();
                const int column = c.U16();
                const quint8 type = c.U8();
                if (index >= int(layout.Columns.size())) {
                    layout.Columns.resize(size_t(index) + 1, {0, rtSkip});
                }
                layout.Columns[size_t(index)] = {column, type};
            }
            FLayouts[object] = std::move(layout);
            continue;
        }
        if (kind == rkStart) {
            TTx tx;
            tx.Committed = c.U8() == 1;
            tx.Session = int(c.U32());
            tx.Serial = int(c.U32());
            tx.User = c.Text();
            tx.OsUser = c.Text();
            tx.Machine = c.Text();
            tx.Program = c.Text();
            tx.StartScn = scn;
            tx.StartMs = time;
            tx.SessionInfo = QStringLiteral("login_username=%1 client_info= OS_username=%2 Machine_name=%3 OS_terminal= "
                                            "OS_process_id= OS_program_name=%4")
                                 .arg(tx.User, tx.OsUser, tx.Machine, tx.Program);
            FTx[xid] = tx;
        }
        const auto found = FTx.find(xid);
        const TTx *tx = found != FTx.end() ? &found->second : nullptr;
        const bool ends = kind == rkCommit || kind == rkRollback;
        const bool skip = ((s.Options & lmoCommittedDataOnly) && tx && !tx->Committed) ||
                          (s.StartScn && scn < s.StartScn) || (s.EndScn && scn > s.EndScn) ||
                          (s.StartMs && time < s.StartMs) || (s.EndMs && time > s.EndMs);
        if (skip) {
            if (ends && found != FTx.end()) {
                FTx.erase(found);
            }
            continue;
        }
        MakeRow(row, tx);
        switch (kind) {
        case rkStart:
            row.Operation = QStringLiteral("START");
            row.OperationCode = 6;
            row.SqlRedo = QStringLiteral("set transaction read write;");
            break;
        case rkCommit:
            row.Operation = QStringLiteral("COMMIT");
            row.OperationCode = 7;
            row.CommitScn = scn;
            row.CommitMs = time;
            row.SqlRedo = QStringLiteral("commit;");
            break;
        case rkRollback:
            row.Operation = QStringLiteral("ROLLBACK");
            row.OperationCode = 36;
            row.Rollback = 1;
            row.SqlRedo = QStringLiteral("rollback;");
            break;
        case rkDdl: {
            row.Operation = QStringLiteral("DDL");
            row.OperationCode = 5;
            row.SegOwner = c.Text();
            row.SegName = c.Text();
            // masked when it was written; masked again for a log an older release wrote
            row.SqlRedo = MaskPasswords(c.Text());
            if (!row.SqlRedo.endsWith(QLatin1Char(';')) && !(s.Options & lmoNoSqlDelimiter)) {
                row.SqlRedo += QLatin1Char(';');
            }
            break;
        }
        case rkInsert:
        case rkUpdate:
        case rkDelete: {
            const qint64 object = c.I64();
            const qint64 before = c.VarI();
            const qint64 after = c.VarI();
            DmlSql(row, kind, object, before, after, c);
            break;
        }
        default:
            if (!(s.Options & lmoSkipCorruption)) {
                throw EEngineError(368, QStringLiteral("checksum error in redo log block"));
            }
            row.Operation = QStringLiteral("UNSUPPORTED");
            row.OperationCode = 255;
            row.Status = 2;
            break;
        }
        if (ends && found != FTx.end()) {
            FTx.erase(found);
        }
        return true;
    }
    return false;
}

} // namespace engine
