// DBMS_LOB in PL/SQL: the constants and the routines on LOB locators (PlsqlLob.h): reading
// (GETLENGTH, SUBSTR, INSTR, COMPARE, READ), writing (WRITE, WRITEAPPEND, APPEND, COPY, ERASE,
// TRIM, the conversions), temporary LOBs, OPEN and CLOSE, and BFILEs over directory objects.
// Each routine is declared for CLOB and for BLOB (and BFILE where it reads one) and runs on what
// the locator holds: a CLOB counts characters, a BLOB and a BFILE bytes. A write through the
// locator of a stored LOB changes its row inside the session's transaction; the row must have
// been locked (SELECT .. FOR UPDATE) or written (RETURNING INTO) first: ORA-22920 otherwise. SQL
// calls of the reading functions run natively on the stored value (functions/LobFunctions.cpp).

#include "engine/plsql/PlsqlLob.h"
#include "engine/plsql/PlsqlPkgCommon.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

namespace engine {

namespace {

constexpr const char *kLob = "DBMS_LOB";
constexpr qint64 kMaxBuffer = 32767;
constexpr qint64 kChunkSize = 8132;

[[noreturn]] void DlBadArg(int argument)
{
    PlsqlRaise(21560, QStringLiteral("argument %1 is null, invalid, or out of range").arg(argument));
}

// The amount and the two offsets of a copy or a load (arguments 3 to 5): each given and at least 1.
void DlCheckCopyArgs(const std::optional<qint64> &amount, const std::optional<qint64> &destOffset,
                     const std::optional<qint64> &srcOffset)
{
    if (!amount || *amount < 1) {
        DlBadArg(3);
    }
    if (!destOffset || *destOffset < 1) {
        DlBadArg(4);
    }
    if (!srcOffset || *srcOffset < 1) {
        DlBadArg(5);
    }
}

[[noreturn]] void DlBadLocator()
{
    PlsqlRaise(22275, QStringLiteral("invalid LOB locator specified"));
}

// A whole number argument; LOBMAXSIZE and larger become the largest qint64. nullopt for NULL.
std::optional<qint64> DlInt(const TPlValue &v)
{
    if (v.IsNull()) {
        return std::nullopt;
    }
    const TPlValue n = v.IsNumber() ? v : PlToNumber(v);
    if (PlCompareNumbers(n, TPlValue::Int(std::numeric_limits<qint64>::max())) >= 0) {
        return std::numeric_limits<qint64>::max();
    }
    if (PlCompareNumbers(n, TPlValue::Int(std::numeric_limits<qint64>::min() + 1)) <= 0) {
        return std::numeric_limits<qint64>::min() + 1;
    }
    return PlRoundedInt(n);
}

// An integer argument left to its default or given; false when it was given as NULL.
bool DlArg(const TPkgArgs &a, const TPkgGiven &g, size_t i, qint64 fallback, qint64 &out)
{
    if (!g[i]) {
        out = fallback;
        return true;
    }
    const std::optional<qint64> v = DlInt(a[i]);
    if (!v) {
        return false;
    }
    out = *v;
    return true;
}

// The locator of argument i: null when the argument is NULL. A value without a locator (a call
// from SQL) is read as a temporary CLOB.
TPlLob *DlLobOrNull(TPkgArgs &a, size_t i)
{
    if (a[i].IsNull()) {
        return nullptr;
    }
    if (!a[i].C) {
        auto lob = std::make_shared<TPlLob>();
        lob->Text = PkText(a[i]);
        a[i] = PlLocatorValue(std::move(lob));
    }
    return static_cast<TPlLob *>(a[i].C.get());
}

// The locator of a LOB to write: ORA-22275 for NULL.
TPlLob &DlLob(TPkgArgs &a, size_t i)
{
    TPlLob *lob = DlLobOrNull(a, i);
    if (!lob) {
        DlBadLocator();
    }
    return *lob;
}

// The locator of a LOB read by a procedure: VALUE_ERROR for NULL, as Oracle reports it.
TPlLob &DlReadLob(TPkgArgs &a, size_t i)
{
    TPlLob *lob = DlLobOrNull(a, i);
    if (!lob) {
        PkValueError(QStringLiteral("invalid LOB locator specified: ORA-22275"));
    }
    return *lob;
}

// A BFILE is read only while it is open.
void DlCheckFileOpen(const TPlLob &lob, const char *operation = "FILEREAD")
{
    if (lob.Type == TPlLob::ltBfile && !lob.FileOpen && !lob.Open) {
        PlsqlRaise(22289, QStringLiteral("cannot perform %1 operation on an unopened file or LOB").arg(QLatin1String(operation)));
    }
}

// What a LOB holds, for the routines that change it as a whole.
struct TDlData {
    bool Blob = false;
    QString Text;
    QByteArray Bytes;
    qint64 Size() const { return Blob ? Bytes.size() : Text.size(); }
};

TDlData DlLoad(TPlsqlRunContext &ctx, const TPlLob &lob)
{
    TDlData d;
    d.Blob = lob.IsBlob();
    if (d.Blob) {
        d.Bytes = PlLobBytes(ctx, lob);
    } else {
        d.Text = PlLobText(ctx, lob);
    }
    return d;
}

// Long ranges are read and written in steps of this many units: no call holds a whole large LOB.
constexpr qint64 kStep = 1024 * 1024;

// Up to amount units of a LOB from offset from (from 0) as a run of its kind.
TDlData DlRange(TPlsqlRunContext &ctx, const TPlLob &lob, qint64 from, qint64 amount)
{
    TDlData d;
    d.Blob = lob.IsBlob();
    if (d.Blob) {
        d.Bytes = PlLobBytes(ctx, lob, from, amount);
    } else {
        d.Text = PlLobText(ctx, lob, from, amount);
    }
    return d;
}

// Writes run d into lob from offset at (from 0).
void DlWriteRun(TPlsqlRunContext &ctx, TPlLob &lob, qint64 at, const TDlData &d)
{
    if (lob.IsBlob() == d.Blob) {
        PlLobWriteAt(ctx, lob, at, &d.Text, &d.Bytes);
        return;
    }
    const QString text = d.Blob ? QString::fromUtf8(d.Bytes) : d.Text;
    const QByteArray bytes = d.Blob ? d.Bytes : d.Text.toUtf8();
    PlLobWriteAt(ctx, lob, at, &text, &bytes);
}

// A buffer argument: a CLOB's text or a BLOB's RAW bytes.
void DlBuffer(const TPlLob &lob, const TPlValue &v, QString &text, QByteArray &bytes)
{
    if (lob.IsBlob()) {
        bytes = PkRaw(v);
    } else {
        text = PkText(v);
    }
}

// Text of bytes in character set csid (0: the database's, AL32UTF8); *lossy when a byte sequence
// had no character.
QString DlDecode(const QByteArray &bytes, qint64 csid, bool *lossy)
{
    QStringDecoder decoder(csid == 2000 ? QStringConverter::Utf16BE
                           : csid == 31 ? QStringConverter::Latin1
                                        : QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    *lossy = decoder.hasError();
    return text;
}

QByteArray DlEncode(const QString &text, qint64 csid, bool *lossy)
{
    QStringEncoder encoder(csid == 2000 ? QStringConverter::Utf16BE
                           : csid == 31 ? QStringConverter::Latin1
                                        : QStringConverter::Utf8);
    const QByteArray bytes = encoder.encode(text);
    *lossy = encoder.hasError();
    return bytes;
}

// Defines a routine for CLOB (the header as written) and for BLOB (CLOB made BLOB, VARCHAR2 made
// RAW), both run by fn.
void DlDefine(const char *header, const TPlBuiltinInvoke &fn, bool alsoBlob = true)
{
    PlsqlDefineBuiltin(kLob, header, fn);
    if (alsoBlob) {
        QString blob = QString::fromLatin1(header);
        blob.replace(QLatin1String(" CLOB"), QLatin1String(" BLOB")).replace(QLatin1String(" VARCHAR2"), QLatin1String(" RAW"));
        PlsqlDefineBuiltin(kLob, blob.toLatin1().constData(), fn);
    }
}

TPlValue DlSubstr(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g)
{
    qint64 amount = 0;
    qint64 offset = 0;
    TPlLob *lob = DlLobOrNull(a, 0);
    if (!lob || !DlArg(a, g, 1, kMaxBuffer, amount) || !DlArg(a, g, 2, 1, offset) || amount < 1 || amount > kMaxBuffer ||
        offset < 1) {
        return TPlValue();
    }
    DlCheckFileOpen(*lob);
    if (lob->IsBlob()) {
        const QByteArray bytes = PlLobBytes(ctx, *lob, offset - 1, amount);
        return bytes.isEmpty() ? TPlValue() : PkRawValue(bytes);
    }
    return TPlValue::Str(PlLobText(ctx, *lob, offset - 1, amount));
}

TPlValue DlInstr(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g)
{
    qint64 offset = 0;
    qint64 nth = 0;
    TPlLob *lob = DlLobOrNull(a, 0);
    if (!lob || a[1].IsNull() || !DlArg(a, g, 2, 1, offset) || !DlArg(a, g, 3, 1, nth) || offset < 1 || nth < 1) {
        return TPlValue();
    }
    DlCheckFileOpen(*lob);
    const QByteArray pattern = lob->IsBlob() ? PkRaw(a[1]) : QByteArray();
    const QString textPattern = lob->IsBlob() ? QString() : PkText(a[1]);
    return TPlValue::Int(PlLobFind(ctx, *lob, textPattern, pattern, offset - 1, nth) + 1);
}

TPlValue DlCompare(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g)
{
    qint64 amount = 0;
    qint64 offset1 = 0;
    qint64 offset2 = 0;
    TPlLob *x = DlLobOrNull(a, 0);
    TPlLob *y = DlLobOrNull(a, 1);
    if (!x || !y || !DlArg(a, g, 2, std::numeric_limits<qint64>::max(), amount) || !DlArg(a, g, 3, 1, offset1) ||
        !DlArg(a, g, 4, 1, offset2) || amount < 1 || offset1 < 1 || offset2 < 1) {
        return TPlValue();
    }
    DlCheckFileOpen(*x);
    DlCheckFileOpen(*y);
    if (x->IsBlob() == y->IsBlob()) {
        // step by step over both ranges: the first difference decides, else the range that ends first
        for (qint64 done = 0; done < amount;) {
            const qint64 step = std::min(kStep, amount - done);
            const TDlData dx = DlRange(ctx, *x, offset1 - 1 + done, step);
            const TDlData dy = DlRange(ctx, *y, offset2 - 1 + done, step);
            const int cmp = dx.Blob ? (dx.Bytes < dy.Bytes ? -1 : dy.Bytes < dx.Bytes ? 1 : 0)
                                    : QString::compare(dx.Text, dy.Text, Qt::CaseSensitive);
            if (cmp != 0 || dx.Size() < step || dy.Size() < step) {
                return TPlValue::Int(cmp < 0 ? -1 : cmp > 0 ? 1 : 0);
            }
            done += step;
        }
        return TPlValue::Int(0);
    }
    const TDlData dx = DlLoad(ctx, *x);
    const TDlData dy = DlLoad(ctx, *y);
    int cmp = 0;
    if (dx.Blob) {
        const QByteArray bx = dx.Bytes.mid(offset1 - 1, amount);
        const QByteArray by = (dy.Blob ? dy.Bytes : dy.Text.toUtf8()).mid(offset2 - 1, amount);
        cmp = bx < by ? -1 : by < bx ? 1 : 0;
    } else {
        cmp = QString::compare(dx.Text.mid(offset1 - 1, amount), dy.Text.mid(offset2 - 1, amount), Qt::CaseSensitive);
    }
    return TPlValue::Int(cmp < 0 ? -1 : cmp > 0 ? 1 : 0);
}

TPlValue DlRead(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TPlLob &lob = DlReadLob(a, 0);
    const std::optional<qint64> amount = DlInt(a[1]);
    const std::optional<qint64> offset = DlInt(a[2]);
    if (!amount || !offset) {
        PkValueError();
    }
    if (*amount < 1 || *amount > kMaxBuffer) {
        DlBadArg(2);
    }
    if (*offset < 1) {
        DlBadArg(3);
    }
    DlCheckFileOpen(lob);
    qint64 got = 0;
    if (lob.IsBlob()) {
        const QByteArray bytes = PlLobBytes(ctx, lob, *offset - 1, *amount);
        got = bytes.size();
        a[3] = got ? PkRawValue(bytes) : TPlValue();
    } else {
        const QString text = PlLobText(ctx, lob, *offset - 1, *amount);
        got = text.size();
        a[3] = TPlValue::Str(text);
    }
    if (got == 0) {
        a[1] = TPlValue::Int(0);
        PlsqlRaise(1403, QStringLiteral("no data found"));
    }
    a[1] = TPlValue::Int(got);
    return TPlValue();
}

TPlValue DlWrite(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TPlLob &lob = DlLob(a, 0);
    const std::optional<qint64> amount = DlInt(a[1]);
    const std::optional<qint64> offset = DlInt(a[2]);
    QString text;
    QByteArray bytes;
    DlBuffer(lob, a[3], text, bytes);
    const qint64 size = lob.IsBlob() ? bytes.size() : text.size();
    if (!amount || *amount < 1 || *amount > kMaxBuffer || *amount > size) {
        DlBadArg(2);
    }
    if (!offset || *offset < 1) {
        DlBadArg(3);
    }
    PlLobCheckWritable(lob);
    const QString piece = text.left(*amount);
    const QByteArray pieceBytes = bytes.left(*amount);
    PlLobWriteAt(ctx, lob, *offset - 1, &piece, &pieceBytes);
    return TPlValue();
}

TPlValue DlWriteAppend(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TPlLob &lob = DlLob(a, 0);
    const std::optional<qint64> amount = DlInt(a[1]);
    QString text;
    QByteArray bytes;
    DlBuffer(lob, a[2], text, bytes);
    const qint64 size = lob.IsBlob() ? bytes.size() : text.size();
    if (!amount || *amount < 1 || *amount > kMaxBuffer || *amount > size) {
        DlBadArg(2);
    }
    text.truncate(*amount);
    bytes.truncate(*amount);
    PlLobAppend(ctx, lob, &text, &bytes);
    return TPlValue();
}

TPlValue DlAppend(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TPlLob *dest = DlLobOrNull(a, 0);
    TPlLob *src = DlLobOrNull(a, 1);
    if (!dest || !src) {
        PkValueError(QStringLiteral("invalid LOB locator specified: ORA-22275"));
    }
    PlLobCheckWritable(*dest);
    if (dest->IsBlob() == src->IsBlob()) {
        // step by step: a large source is never held whole (up to its length now: the source may
        // be the destination)
        const qint64 total = PlLobLength(ctx, *src);
        for (qint64 at = 0; at < total; at += kStep) {
            const TDlData d = DlRange(ctx, *src, at, std::min(kStep, total - at));
            if (d.Size() == 0) {
                break;
            }
            PlLobAppend(ctx, *dest, &d.Text, &d.Bytes);
        }
        return TPlValue();
    }
    const TDlData d = DlLoad(ctx, *src);
    if (dest->IsBlob() == d.Blob) {
        PlLobAppend(ctx, *dest, &d.Text, &d.Bytes);
    } else {
        const QString text = d.Blob ? QString::fromUtf8(d.Bytes) : d.Text;
        const QByteArray bytes = d.Blob ? d.Bytes : d.Text.toUtf8();
        PlLobAppend(ctx, *dest, &text, &bytes);
    }
    return TPlValue();
}

TPlValue DlCopy(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g)
{
    TPlLob &dest = DlLob(a, 0);
    TPlLob &src = DlLob(a, 1);
    qint64 amount = 0;
    qint64 destOffset = 0;
    qint64 srcOffset = 0;
    if (!DlArg(a, g, 2, 0, amount) || amount < 1) {
        DlBadArg(3);
    }
    if (!DlArg(a, g, 3, 1, destOffset) || destOffset < 1) {
        DlBadArg(4);
    }
    if (!DlArg(a, g, 4, 1, srcOffset) || srcOffset < 1) {
        DlBadArg(5);
    }
    PlLobCheckWritable(dest);
    DlCheckFileOpen(src);
    // step by step over the source range; nothing is written when it starts past the source's end
    for (qint64 done = 0; done < amount;) {
        const qint64 step = std::min(kStep, amount - done);
        const TDlData piece = DlRange(ctx, src, srcOffset - 1 + done, step);
        if (piece.Size() == 0) {
            break;
        }
        DlWriteRun(ctx, dest, destOffset - 1 + done, piece);
        if (piece.Size() < step) {
            break;
        }
        done += step;
    }
    return TPlValue();
}

TPlValue DlErase(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g)
{
    TPlLob &lob = DlLob(a, 0);
    const std::optional<qint64> amount = DlInt(a[1]);
    qint64 offset = 0;
    if (!amount || *amount < 1) {
        DlBadArg(2);
    }
    if (!DlArg(a, g, 2, 1, offset) || offset < 1) {
        DlBadArg(3);
    }
    PlLobCheckWritable(lob);
    const qint64 size = PlLobLength(ctx, lob);
    const qint64 erased = offset > size ? 0 : std::min(*amount, size - offset + 1);
    for (qint64 done = 0; done < erased;) {
        const qint64 step = std::min(kStep, erased - done);
        const QString spaces(lob.IsBlob() ? 0 : step, QChar(u' '));
        const QByteArray zeros(lob.IsBlob() ? step : 0, '\0');
        PlLobWriteAt(ctx, lob, offset - 1 + done, &spaces, &zeros);
        done += step;
    }
    a[1] = TPlValue::Int(erased);
    return TPlValue();
}

TPlValue DlTrim(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TPlLob &lob = DlLob(a, 0);
    const std::optional<qint64> length = DlInt(a[1]);
    if (!length || *length < 0) {
        DlBadArg(2);
    }
    PlLobCheckWritable(lob);
    if (*length > PlLobLength(ctx, lob)) {
        PlsqlRaise(22926, QStringLiteral("specified trim length is greater than current LOB value's length"));
    }
    PlLobTrim(ctx, lob, *length);
    return TPlValue();
}

// CONVERTTOCLOB (toClob) and CONVERTTOBLOB: DEST_LOB, SRC, AMOUNT, DEST_OFFSET IN OUT,
// SRC_OFFSET IN OUT, CSID, LANG_CONTEXT IN OUT, WARNING OUT.
TPlValue DlConvert(TPlsqlRunContext &ctx, TPkgArgs &a, bool toClob)
{
    TPlLob &dest = DlLob(a, 0);
    TPlLob &src = DlLob(a, 1);
    const std::optional<qint64> amount = DlInt(a[2]);
    const std::optional<qint64> destOffset = DlInt(a[3]);
    const std::optional<qint64> srcOffset = DlInt(a[4]);
    const qint64 csid = DlInt(a[5]).value_or(0);
    DlCheckCopyArgs(amount, destOffset, srcOffset);
    PlLobCheckWritable(dest);
    const qint64 take = *amount == std::numeric_limits<qint64>::max() ? -1 : *amount;
    bool lossy = false;
    qint64 read = 0;
    qint64 written = 0;
    if (toClob) {
        const QByteArray bytes = src.IsBlob() ? PlLobBytes(ctx, src, *srcOffset - 1, take) : PlLobText(ctx, src, *srcOffset - 1, take).toUtf8();
        const QString text = DlDecode(bytes, csid, &lossy);
        read = bytes.size();
        written = text.size();
        const QByteArray utf8 = text.toUtf8();
        PlLobWriteAt(ctx, dest, *destOffset - 1, &text, &utf8);
    } else {
        const QString text = src.IsBlob() ? QString::fromUtf8(PlLobBytes(ctx, src)).mid(*srcOffset - 1, *amount)
                                          : PlLobText(ctx, src, *srcOffset - 1, take);
        const QByteArray bytes = DlEncode(text, csid, &lossy);
        read = text.size();
        written = bytes.size();
        PlLobWriteAt(ctx, dest, *destOffset - 1, &text, &bytes);
    }
    a[3] = TPlValue::Int(*destOffset + written);
    a[4] = TPlValue::Int(*srcOffset + read);
    a[7] = TPlValue::Int(lossy ? 1 : 0);
    return TPlValue();
}

// LOADFROMFILE, LOADBLOBFROMFILE and LOADCLOBFROMFILE: the bytes of a BFILE into a LOB. csid < 0:
// the bytes as they are (LOADFROMFILE); the offsets are written back when they are IN OUT.
void DlLoadFile(TPlsqlRunContext &ctx, TPkgArgs &a, qint64 csid, bool exactAmount, bool updateOffsets)
{
    TPlLob &dest = DlLob(a, 0);
    TPlLob &file = DlLob(a, 1);
    const std::optional<qint64> amount = DlInt(a[2]);
    const std::optional<qint64> destOffset = DlInt(a[3]);
    const std::optional<qint64> srcOffset = DlInt(a[4]);
    if (file.Type != TPlLob::ltBfile) {
        DlBadLocator();
    }
    DlCheckCopyArgs(amount, destOffset, srcOffset);
    DlCheckFileOpen(file);
    PlLobCheckWritable(dest);
    const QByteArray bytes = PlLobBytes(ctx, file, *srcOffset - 1, *amount == std::numeric_limits<qint64>::max() ? -1 : *amount);
    if (exactAmount && *amount != std::numeric_limits<qint64>::max() && bytes.size() < *amount) {
        // more than the file holds from the offset
        DlBadArg(3);
    }
    bool lossy = false;
    const QString text = dest.IsBlob() ? QString() : DlDecode(bytes, std::max<qint64>(csid, 0), &lossy);
    PlLobWriteAt(ctx, dest, *destOffset - 1, &text, &bytes);
    if (updateOffsets) {
        a[3] = TPlValue::Int(*destOffset + (dest.IsBlob() ? bytes.size() : text.size()));
        a[4] = TPlValue::Int(*srcOffset + bytes.size());
        if (a.size() > 7) {
            a[7] = TPlValue::Int(lossy ? 1 : 0);
        }
    }
}

}  // namespace

void PlsqlRegisterDbmsLob()
{
    struct TConst {
        const char *Name;
        int Value;
    };
    for (const TConst c : {TConst{"CALL", 12}, TConst{"SESSION", 10}, TConst{"LOB_READONLY", 0}, TConst{"LOB_READWRITE", 1},
                           TConst{"FILE_READONLY", 0}, TConst{"DEFAULT_CSID", 0}, TConst{"DEFAULT_LANG_CTX", 0},
                           TConst{"NO_WARNING", 0}, TConst{"WARN_INCONVERTIBLE_CHAR", 1}, TConst{"OPT_COMPRESS", 1},
                           TConst{"OPT_ENCRYPT", 2}, TConst{"OPT_DEDUPLICATE", 4}, TConst{"COMPRESS_OFF", 0},
                           TConst{"COMPRESS_ON", 1}, TConst{"ENCRYPT_OFF", 0}, TConst{"ENCRYPT_ON", 2},
                           TConst{"DEDUPLICATE_OFF", 0}, TConst{"DEDUPLICATE_ON", 4}}) {
        PlsqlDefineBuiltinConstant(kLob, c.Name, TPlValue::Int(c.Value));
    }
    PlsqlDefineBuiltinConstant(kLob, "LOBMAXSIZE", PlToNumber(TPlValue::Str(QStringLiteral("18446744073709551615"))));
    struct TExc {
        const char *Name;
        int Code;
    };
    for (const TExc e : {TExc{"INVALID_ARGVAL", 21560}, TExc{"ACCESS_ERROR", 22925}, TExc{"NOEXIST_DIRECTORY", 22285},
                         TExc{"NOPRIV_DIRECTORY", 22286}, TExc{"INVALID_DIRECTORY", 22287}, TExc{"OPERATION_FAILED", 22288},
                         TExc{"UNOPENED_FILE", 22289}, TExc{"OPEN_TOOMANY", 22290}, TExc{"QUERY_WRITE", 14553},
                         TExc{"BUFFERING_ERROR", 22279}, TExc{"CONTENTTYPE_TOOLONG", 43859}, TExc{"CONTENTTYPEBUF_WRONG", 43862}}) {
        PlsqlDefineBuiltinException(kLob, e.Name, e.Code);
    }

    // ---- reading
    const auto getLength = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TPlLob *lob = DlLobOrNull(a, 0);
        return lob ? TPlValue::Int(PlLobLength(ctx, *lob)) : TPlValue();
    };
    DlDefine("GETLENGTH(LOB_LOC CLOB) INTEGER", getLength);
    PlsqlDefineBuiltin(kLob, "GETLENGTH(FILE_LOC BFILE) INTEGER", getLength);
    DlDefine("SUBSTR(LOB_LOC CLOB, AMOUNT INTEGER :=, OFFSET INTEGER :=) VARCHAR2", DlSubstr);
    PlsqlDefineBuiltin(kLob, "SUBSTR(FILE_LOC BFILE, AMOUNT INTEGER :=, OFFSET INTEGER :=) RAW", DlSubstr);
    DlDefine("INSTR(LOB_LOC CLOB, PATTERN VARCHAR2, OFFSET INTEGER :=, NTH INTEGER :=) INTEGER", DlInstr);
    PlsqlDefineBuiltin(kLob, "INSTR(FILE_LOC BFILE, PATTERN RAW, OFFSET INTEGER :=, NTH INTEGER :=) INTEGER", DlInstr);
    DlDefine("COMPARE(LOB_1 CLOB, LOB_2 CLOB, AMOUNT INTEGER :=, OFFSET_1 INTEGER :=, OFFSET_2 INTEGER :=) INTEGER", DlCompare);
    PlsqlDefineBuiltin(kLob,
                       "COMPARE(FILE_1 BFILE, FILE_2 BFILE, AMOUNT INTEGER, OFFSET_1 INTEGER :=, OFFSET_2 INTEGER :=) INTEGER",
                       DlCompare);
    DlDefine("READ(LOB_LOC CLOB, AMOUNT IN OUT INTEGER, OFFSET INTEGER, BUFFER OUT VARCHAR2)", DlRead);
    PlsqlDefineBuiltin(kLob, "READ(FILE_LOC BFILE, AMOUNT IN OUT INTEGER, OFFSET INTEGER, BUFFER OUT RAW)", DlRead);
    DlDefine("GETCHUNKSIZE(LOB_LOC CLOB) INTEGER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return a[0].IsNull() ? TPlValue() : TPlValue::Int(kChunkSize);
    });

    // ---- writing
    DlDefine("WRITE(LOB_LOC IN OUT CLOB, AMOUNT INTEGER, OFFSET INTEGER, BUFFER VARCHAR2)", DlWrite);
    DlDefine("WRITEAPPEND(LOB_LOC IN OUT CLOB, AMOUNT INTEGER, BUFFER VARCHAR2)", DlWriteAppend);
    DlDefine("APPEND(DEST_LOB IN OUT CLOB, SRC_LOB CLOB)", DlAppend);
    DlDefine("COPY(DEST_LOB IN OUT CLOB, SRC_LOB CLOB, AMOUNT INTEGER, DEST_OFFSET INTEGER :=, SRC_OFFSET INTEGER :=)", DlCopy);
    DlDefine("ERASE(LOB_LOC IN OUT CLOB, AMOUNT IN OUT INTEGER, OFFSET INTEGER :=)", DlErase);
    DlDefine("TRIM(LOB_LOC IN OUT CLOB, NEWLEN INTEGER)", DlTrim);
    PlsqlDefineBuiltin(kLob,
                       "CONVERTTOCLOB(DEST_LOB IN OUT CLOB, SRC_BLOB BLOB, AMOUNT INTEGER, DEST_OFFSET IN OUT INTEGER, "
                       "SRC_OFFSET IN OUT INTEGER, BLOB_CSID NUMBER, LANG_CONTEXT IN OUT INTEGER, WARNING OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return DlConvert(ctx, a, true); });
    PlsqlDefineBuiltin(kLob,
                       "CONVERTTOBLOB(DEST_LOB IN OUT BLOB, SRC_CLOB CLOB, AMOUNT INTEGER, DEST_OFFSET IN OUT INTEGER, "
                       "SRC_OFFSET IN OUT INTEGER, BLOB_CSID NUMBER, LANG_CONTEXT IN OUT INTEGER, WARNING OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) { return DlConvert(ctx, a, false); });

    // ---- temporary LOBs, OPEN and CLOSE
    DlDefine("CREATETEMPORARY(LOB_LOC IN OUT CLOB, CACHE BOOLEAN, DUR PLS_INTEGER :=)",
             [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                 // a NULL argument still carries its declared type (PlsqlLob.cpp)
                 auto lob = std::make_shared<TPlLob>();
                 if (a[0].C) {
                     lob->Type = static_cast<const TPlLob *>(a[0].C.get())->Type;
                 }
                 a[0] = PlLocatorValue(std::move(lob));
                 return TPlValue();
             });
    DlDefine("FREETEMPORARY(LOB_LOC IN OUT CLOB)", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const TPlLob *lob = DlLobOrNull(a, 0);
        if (lob && !lob->Temporary) {
            DlBadLocator();
        }
        a[0] = TPlValue();
        return TPlValue();
    });
    DlDefine("ISTEMPORARY(LOB_LOC CLOB) INTEGER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const TPlLob *lob = DlLobOrNull(a, 0);
        return lob ? TPlValue::Int(lob->Temporary ? 1 : 0) : TPlValue();
    });
    const auto open = [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
        TPlLob &lob = DlLob(a, 0);
        qint64 mode = 0;
        if (!DlArg(a, g, 1, 0, mode) || (mode != 0 && mode != 1) || (lob.Type == TPlLob::ltBfile && mode != 0)) {
            DlBadArg(2);
        }
        if (lob.Open) {
            PlsqlRaise(22293, QStringLiteral("LOB already opened"));
        }
        if (lob.Type == TPlLob::ltBfile && !QFileInfo(PlBfilePath(ctx, lob)).isFile()) {
            PlsqlRaise(22288, QStringLiteral("file or LOB operation OPEN failed\nNo such file or directory"));
        }
        lob.Open = true;
        lob.OpenMode = int(mode);
        return TPlValue();
    };
    DlDefine("OPEN(LOB_LOC IN OUT CLOB, OPEN_MODE BINARY_INTEGER)", open);
    PlsqlDefineBuiltin(kLob, "OPEN(FILE_LOC IN OUT BFILE, OPEN_MODE BINARY_INTEGER :=)", open);
    const auto close = [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        TPlLob &lob = DlLob(a, 0);
        if (!lob.Open) {
            PlsqlRaise(22289, QStringLiteral("cannot perform CLOSE operation on an unopened file or LOB"));
        }
        lob.Open = false;
        return TPlValue();
    };
    DlDefine("CLOSE(LOB_LOC IN OUT CLOB)", close);
    PlsqlDefineBuiltin(kLob, "CLOSE(FILE_LOC IN OUT BFILE)", close);
    const auto isOpen = [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const TPlLob *lob = DlLobOrNull(a, 0);
        return lob ? TPlValue::Int(lob->Open || lob->FileOpen ? 1 : 0) : TPlValue();
    };
    DlDefine("ISOPEN(LOB_LOC CLOB) INTEGER", isOpen);
    PlsqlDefineBuiltin(kLob, "ISOPEN(FILE_LOC BFILE) INTEGER", isOpen);

    // ---- BFILEs
    PlsqlDefineBuiltin(kLob, "FILEOPEN(FILE_LOC IN OUT BFILE, OPEN_MODE BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           TPlLob &lob = DlLob(a, 0);
                           qint64 mode = 0;
                           if (lob.Type != TPlLob::ltBfile) {
                               DlBadLocator();
                           }
                           if (!DlArg(a, g, 1, 0, mode) || mode != 0) {
                               DlBadArg(2);
                           }
                           if (!QFileInfo(PlBfilePath(ctx, lob)).isFile()) {
                               PlsqlRaise(22288, QStringLiteral("file or LOB operation FILEOPEN failed\nNo such file or directory"));
                           }
                           lob.FileOpen = true;
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kLob, "FILECLOSE(FILE_LOC IN OUT BFILE)", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        TPlLob &lob = DlLob(a, 0);
        if (!lob.FileOpen) {
            PlsqlRaise(22289, QStringLiteral("cannot perform FILECLOSE operation on an unopened file or LOB"));
        }
        lob.FileOpen = false;
        return TPlValue();
    });
    // Each BFILE locator holds its own open state: there is nothing else to close.
    PlsqlDefineBuiltin(kLob, "FILECLOSEALL", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) { return TPlValue(); });
    PlsqlDefineBuiltin(kLob, "FILEEXISTS(FILE_LOC BFILE) INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        const TPlLob *lob = DlLobOrNull(a, 0);
        if (!lob) {
            return TPlValue();
        }
        return TPlValue::Int(QFileInfo(PlBfilePath(ctx, *lob)).isFile() ? 1 : 0);
    });
    PlsqlDefineBuiltin(kLob, "FILEISOPEN(FILE_LOC BFILE) INTEGER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const TPlLob *lob = DlLobOrNull(a, 0);
        return lob ? TPlValue::Int(lob->FileOpen || lob->Open ? 1 : 0) : TPlValue();
    });
    PlsqlDefineBuiltin(kLob, "FILEGETNAME(FILE_LOC BFILE, DIR_ALIAS OUT VARCHAR2, FILENAME OUT VARCHAR2)",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           const TPlLob &lob = DlLob(a, 0);
                           a[1] = TPlValue::Str(lob.Directory);
                           a[2] = TPlValue::Str(lob.FileName);
                           return TPlValue();
                       });
    DlDefine("LOADFROMFILE(DEST_LOB IN OUT CLOB, SRC_LOB BFILE, AMOUNT INTEGER, DEST_OFFSET INTEGER :=, SRC_OFFSET INTEGER :=)",
             [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                 if (!g[3]) {
                     a[3] = TPlValue::Int(1);
                 }
                 if (!g[4]) {
                     a[4] = TPlValue::Int(1);
                 }
                 DlLoadFile(ctx, a, -1, true, false);
                 return TPlValue();
             });
    PlsqlDefineBuiltin(kLob,
                       "LOADBLOBFROMFILE(DEST_LOB IN OUT BLOB, SRC_BFILE BFILE, AMOUNT INTEGER, DEST_OFFSET IN OUT INTEGER, "
                       "SRC_OFFSET IN OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DlLoadFile(ctx, a, -1, true, true);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kLob,
                       "LOADCLOBFROMFILE(DEST_LOB IN OUT CLOB, SRC_BFILE BFILE, AMOUNT INTEGER, DEST_OFFSET IN OUT INTEGER, "
                       "SRC_OFFSET IN OUT INTEGER, BFILE_CSID NUMBER, LANG_CONTEXT IN OUT INTEGER, WARNING OUT INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           DlLoadFile(ctx, a, DlInt(a[5]).value_or(0), true, true);
                           return TPlValue();
                       });
}

}  // namespace engine
