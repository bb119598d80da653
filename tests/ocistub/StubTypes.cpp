// LOB locators, datetime and interval descriptors, numbers, row ids, strings and raw values.

#include "StubHandles.h"

#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <QDate>

#include <cmath>
#include <cstring>

using namespace stub;

namespace {

// Filled by LobCall from the raw OCI pointers. After OCI_SUCCESS all three are non-null, so the
// entry points use them without further tests.
struct TLobCall {
    TSvc *Svc = nullptr;
    TErr *Err = nullptr;
    TLob *Lob = nullptr;
};

// Checks the handles of a LOB call: OCI_SUCCESS, or the code to return.
sword LobCall(OCISvcCtx *svchp, OCIError *errhp, const OCILobLocator *locp, TLobCall &call, bool needValue = true)
{
    call.Svc = As<TSvc>(svchp, OCI_HTYPE_SVCCTX);
    call.Err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    call.Lob = As<TLob>(locp, OCI_DTYPE_LOB);
    // Nothing is recorded here, since Err itself may be the handle that failed.
    if (!call.Svc || !call.Err || !call.Lob) {
        return OCI_INVALID_HANDLE;
    }
    // Clearing comes before the session check, so that anything SessionOf records in the error
    // handle is still there when OCI_ERROR is returned.
    Clear(call.Err);
    if (!SessionOf(call.Svc, call.Err)) {
        return OCI_ERROR;
    }
    // OCILobCreateTemporary passes needValue as false, because it gives a value to a locator that
    // may not have one yet. The other callers need an initialized locator.
    if (needValue && !call.Lob->Initialized) {
        return Fail(call.Err, 22275, QStringLiteral("invalid LOB locator specified"));
    }
    return OCI_SUCCESS;
}

// Character LOBs are measured in UTF-16 code units, so a character outside the basic plane counts
// as two. Binary LOBs are measured in bytes. Offsets, read ranges and trim lengths use the same
// unit.
quint64 LobLength(const TLob &lob)
{
    return lob.Character ? quint64(lob.Text.size()) : quint64(lob.Bytes.size());
}

// Chooses the encoding of a caller's character buffer. An explicit csid wins: the two UTF-16 ids
// give true and any other non-zero id gives false, which the callers treat as UTF-8. With csid 0
// the environment decides, by its national character set for SQLCS_NCHAR and by its ordinary one
// otherwise.
bool Utf16For(const TEnv *env, ub2 csid, ub1 csfrm)
{
    if (csid == OCI_UTF16ID || csid == OCI_CHARSET_AL16UTF16) {
        return true;
    }
    if (csid != 0) {
        return false;
    }
    return csfrm == SQLCS_NCHAR ? env->NCharset == OCI_UTF16ID : env->Utf16();
}

sword BadLobArgument(TErr *err)
{
    return Fail(err, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
}

// Returned when a write or trim meets a LOB that is not temporary, and when a persistent LOB is
// opened for writing.
sword ReadOnlyLob(TErr *err)
{
    return Fail(err, 3001, QStringLiteral("unimplemented feature"));
}

// DATE and the three TIMESTAMP kinds share the TDateTime structure, so one lookup serves all of
// them. Callers read its Type field where the kinds differ, and treat null as an invalid handle.
TDateTime *DateTimeOf(const void *descriptor)
{
    return static_cast<TDateTime *>(Live(descriptor, {OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ,
                                                      OCI_DTYPE_TIMESTAMP_LTZ}));
}

// The datetime and interval calls take either an environment or a session as context. It is
// checked for being live and then not used again. A null result covers both a bad context and a
// bad error handle, and callers turn it into OCI_INVALID_HANDLE.
TErr *ErrorWithContext(void *hndl, OCIError *err)
{
    if (!Live(hndl, {OCI_HTYPE_ENV, OCI_HTYPE_SESSION})) {
        return nullptr;
    }
    return As<TErr>(err, OCI_HTYPE_ERROR);
}

// Backs both OCIString and OCIRaw, whose pointers are really pointers to this structure. The
// environment's Values list holds the shared pointer, so the pointer a caller gets is borrowed
// from the environment.
struct TVarData {
    uint32_t Magic;
    QByteArray Data;
};

// The two marks differ so that a raw value passed to a string call, or the reverse, is turned down
// by VarOf.
constexpr uint32_t StringMagic = 0x0C157A60;
constexpr uint32_t RawMagic = 0x0C15A3B0;

// Null gives null. Any other pointer is read to compare its mark, so it has to point to a TVarData
// that still exists.
TVarData *VarOf(const void *pointer, uint32_t magic)
{
    auto *value = static_cast<TVarData *>(const_cast<void *>(pointer));
    return value && value->Magic == magic ? value : nullptr;
}

// Byte 0 of an OCINumber holds the count of bytes in use, and the encoded number starts at byte 1.
QString NumberText(const OCINumber *number)
{
    return DecodeNumber(number->OCINumberPart + 1, number->OCINumberPart[0]);
}

// An OCINumber is 22 bytes with the length in the first, so bytes may hold at most 21. The memset
// leaves the unused tail zero rather than with old contents.
void SetNumber(OCINumber *number, const QByteArray &bytes)
{
    std::memset(number, 0, sizeof *number);
    number->OCINumberPart[0] = ub1(bytes.size());
    std::memcpy(number->OCINumberPart + 1, bytes.constData(), size_t(bytes.size()));
}

} // namespace

extern "C" {

// ------------------------------------------------------------------ LOBs

sword OCILobGetLength2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *lenp)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    if (!lenp) {
        return BadLobArgument(call.Err);
    }
    *lenp = LobLength(*call.Lob);
    return OCI_SUCCESS;
}

// Reads one buffer-full, either as a single call or as a polled series. The first call fixes the
// range, and later OCI_NEXT_PIECE calls go on from PollOffset and ignore offset and the incoming
// amounts. On return the amounts hold what this call delivered, not the running total.
sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp, oraub8 *char_amtp,
                  oraub8 offset, void *bufp, oraub8 bufl, ub1 piece, void *, void *cbfp, ub2 csid, ub1 csfrm)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    TLob &lob = *call.Lob;
    // At least one amount pointer is needed, as the caller has no other way to learn how much was
    // delivered.
    if (cbfp || !bufp || bufl == 0 || (!byte_amtp && !char_amtp)) {
        return BadLobArgument(call.Err);  // reads through a callback are not provided
    }
    const quint64 length = LobLength(lob);
    quint64 start = 0;
    quint64 end = 0;
    if (piece == OCI_NEXT_PIECE) {
        // PollOffset is the next position plus one, so that 0 can mean that no polled read is
        // under way.
        if (lob.PollOffset == 0) {
            return Fail(call.Err, 24804, QStringLiteral("illegal parameter value in lob read function"));
        }
        start = lob.PollOffset - 1;
        end = lob.PollEnd;
    } else if (piece == OCI_FIRST_PIECE || piece == OCI_ONE_PIECE) {
        if (offset < 1) {
            return BadLobArgument(call.Err);
        }
        // Offsets count from 1, so an offset of length + 1 is already past the end, and an empty
        // LOB gives OCI_NO_DATA even at offset 1. A polled read that was under way is ended too.
        if (offset > length) {
            lob.PollOffset = 0;
            if (byte_amtp) *byte_amtp = 0;
            if (char_amtp) *char_amtp = 0;
            return OCI_NO_DATA;
        }
        start = offset - 1;
        // The amount asked for: characters for character LOBs when given, else bytes; 0 reads
        // to the end.
        quint64 amount = 0;
        // A zero or missing amount falls back to the other one, without converting units. On a
        // character LOB with *char_amtp 0 and *byte_amtp 100, 100 characters are asked for.
        if (lob.Character) {
            amount = char_amtp && *char_amtp ? *char_amtp : byte_amtp ? *byte_amtp : 0;
        } else {
            amount = byte_amtp && *byte_amtp ? *byte_amtp : char_amtp ? *char_amtp : 0;
        }
        // The range is cut at the end of the LOB. With length 10 and offset 4, start is 3: an
        // amount of 5 gives end 8, and an amount of 20 gives end 10.
        end = amount == 0 ? length : std::min<quint64>(length, start + amount);
    } else {
        return BadLobArgument(call.Err);
    }
    // One buffer-full from start.
    quint64 bytes = 0;
    quint64 next = start;
    if (lob.Character) {
        // A csfrm of 0 means that the caller did not choose, so the LOB's own character set form
        // is used.
        const bool utf16 = Utf16For(call.Svc->Env, csid, csfrm ? csfrm : ub1(lob.National ? SQLCS_NCHAR : SQLCS_IMPLICIT));
        char *out = static_cast<char *>(bufp);
        while (next < end) {
            const QChar c = lob.Text.at(qsizetype(next));
            // Both halves of a surrogate pair are taken in one step, so that UTF-8 gets a complete
            // code point and the end of the buffer does not split it.
            const int units = c.isHighSurrogate() && next + 1 < end ? 2 : 1;
            const QString piece = lob.Text.mid(qsizetype(next), units);
            const QByteArray encoded = utf16 ? QByteArray(reinterpret_cast<const char *>(piece.utf16()), piece.size() * 2)
                                             : piece.toUtf8();
            // Characters are copied whole, so the buffer may come back partly filled. With bufl 5
            // and three characters of two UTF-8 bytes, two are copied, 4 bytes are reported, and
            // the third stays for the next piece.
            if (bytes + quint64(encoded.size()) > bufl) {
                break;
            }
            std::memcpy(out + bytes, encoded.constData(), size_t(encoded.size()));
            bytes += quint64(encoded.size());
            next += quint64(units);
        }
        // The character count is in UTF-16 code units, the unit of offset, so the caller can add
        // it to offset to find where to read next.
        if (char_amtp) {
            *char_amtp = next - start;
        }
    } else {
        bytes = std::min<quint64>(end - start, bufl);
        std::memcpy(bufp, lob.Bytes.constData() + start, size_t(bytes));
        next = start + bytes;
        // For a binary LOB both amounts receive the byte count.
        if (char_amtp) {
            *char_amtp = bytes;
        }
    }
    if (byte_amtp) {
        *byte_amtp = bytes;
    }
    // Reading 100 bytes from OCI_FIRST_PIECE with a 40-byte buffer gives OCI_NEED_DATA with
    // PollOffset 41, then OCI_NEED_DATA with 81, then the last 20 bytes with OCI_SUCCESS and
    // PollOffset 0. OCI_ONE_PIECE does not start a series: if the buffer fills first, it succeeds
    // with a smaller amount and the caller reads on with a new offset.
    if (next < end && piece != OCI_ONE_PIECE) {
        lob.PollOffset = next + 1;
        lob.PollEnd = end;
        return OCI_NEED_DATA;
    }
    lob.PollOffset = 0;
    return OCI_SUCCESS;
}

// Overwrites from offset and lengthens the LOB where the data runs past its end. The size of the
// data comes from buflen alone, and the two amounts are used as output only.
sword OCILobWrite2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 *byte_amtp, oraub8 *char_amtp,
                   oraub8 offset, void *bufp, oraub8 buflen, ub1 piece, void *, void *cbfp, ub2 csid, ub1 csfrm)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    TLob &lob = *call.Lob;
    if (!lob.Temporary) {
        return ReadOnlyLob(call.Err);  // only temporary LOBs are written here
    }
    // A null buffer is accepted with length 0. The offset has to be at least 1 even for later
    // pieces, which do not use it. The piece codes run from OCI_ONE_PIECE, 0, to OCI_LAST_PIECE,
    // 3, so one comparison rejects the rest.
    if (cbfp || (!bufp && buflen > 0) || offset < 1 || piece > OCI_LAST_PIECE) {
        return BadLobArgument(call.Err);
    }
    // Pieces after the first append where the one before ended.
    const quint64 at = piece == OCI_NEXT_PIECE || piece == OCI_LAST_PIECE ? lob.PollEnd : offset - 1;
    if (lob.Character) {
        const bool utf16 = Utf16For(call.Svc->Env, csid, csfrm ? csfrm : ub1(lob.National ? SQLCS_NCHAR : SQLCS_IMPLICIT));
        // UTF-16 input is counted in units of two bytes. Each piece is decoded by itself, so a
        // piece has to end on a character boundary.
        const QString text = utf16 ? QString(static_cast<const QChar *>(bufp), qsizetype(buflen / 2))
                                   : QString::fromUtf8(static_cast<const char *>(bufp), qsizetype(buflen));
        // A write that starts past the end first fills the gap, with spaces here and with zero
        // bytes in a binary LOB. Writing "X" at offset 6 of "abc" gives at 5, adds two spaces and
        // yields "abc  X".
        if (at > quint64(lob.Text.size())) {
            lob.Text += QString(qsizetype(at - quint64(lob.Text.size())), u' ');
        }
        // The count to replace is limited to what exists from at onward, and the rest of the text
        // lengthens the LOB. Writing "XYZ" at offset 5 of "abcdef" replaces 2 characters and gives
        // "abcdXYZ".
        lob.Text.replace(qsizetype(at), std::min<qsizetype>(text.size(), lob.Text.size() - qsizetype(at)), text);
        // PollEnd has two roles: the limit of a polled read, and here the end of the last write,
        // where the next piece goes.
        lob.PollEnd = at + quint64(text.size());
        if (char_amtp) *char_amtp = quint64(text.size());
    } else {
        if (at > quint64(lob.Bytes.size())) {
            lob.Bytes += QByteArray(qsizetype(at - quint64(lob.Bytes.size())), '\0');
        }
        const QByteArray data(static_cast<const char *>(bufp), qsizetype(buflen));
        // The same overlap rule as for text. Four bytes written at offset 7 of an 8-byte LOB
        // replace 2 and leave it 10 bytes long.
        lob.Bytes.replace(qsizetype(at), std::min<qsizetype>(data.size(), lob.Bytes.size() - qsizetype(at)), data);
        lob.PollEnd = at + buflen;
        if (char_amtp) *char_amtp = buflen;
    }
    if (byte_amtp) {
        *byte_amtp = buflen;
    }
    // OCI_NEED_DATA tells the caller to send the next piece. A single piece or the last one ends
    // the write.
    return piece == OCI_FIRST_PIECE || piece == OCI_NEXT_PIECE ? OCI_NEED_DATA : OCI_SUCCESS;
}

// Shortens a temporary LOB. The new length is in the unit of LobLength: UTF-16 code units for
// text, bytes for binary.
sword OCILobTrim2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, oraub8 newlen)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    TLob &lob = *call.Lob;
    if (!lob.Temporary) {
        return ReadOnlyLob(call.Err);
    }
    // Trimming cannot lengthen a LOB. A newlen equal to the current length passes and changes
    // nothing.
    if (newlen > LobLength(lob)) {
        return Fail(call.Err, 22926, QStringLiteral("specified trim length is greater than current LOB value's length"));
    }
    if (lob.Character) {
        lob.Text.truncate(qsizetype(newlen));
    } else {
        lob.Bytes.truncate(qsizetype(newlen));
    }
    return OCI_SUCCESS;
}

sword OCILobGetChunkSize(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *chunksizep)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    // The figure depends on the kind of LOB alone: 4066 for character data is half of the 8132 for
    // binary data.
    if (!chunksizep) {
        return BadLobArgument(call.Err);
    }
    *chunksizep = call.Lob->Character ? 4066 : 8132;  // an 8 KB block less its overhead
    return OCI_SUCCESS;
}

// Turns the locator into an empty temporary LOB. A locator that holds a persistent value is
// accepted and loses that value, while one that already holds a temporary LOB is refused.
sword OCILobCreateTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub2, ub1 csfrm, ub1 lobtype,
                            boolean, ub2 duration)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call, false); rc != OCI_SUCCESS) {
        return rc;
    }
    if ((lobtype != OCI_TEMP_BLOB && lobtype != OCI_TEMP_CLOB) ||
        (duration != OCI_DURATION_SESSION && duration != OCI_DURATION_STATEMENT)) {
        return BadLobArgument(call.Err);
    }
    TLob &lob = *call.Lob;
    if (lob.Initialized && lob.Temporary) {
        return Fail(call.Err, 22275, QStringLiteral("invalid LOB locator specified"));  // free it first
    }
    // All the state is set anew, since the locator may have been used before. Left-over poll
    // positions would otherwise steer a later OCI_NEXT_PIECE call.
    lob.Initialized = true;
    lob.Temporary = true;
    lob.Persistent = false;
    lob.Open = false;
    lob.Character = lobtype == OCI_TEMP_CLOB;
    lob.National = csfrm == SQLCS_NCHAR;
    lob.Text.clear();
    lob.Bytes.clear();
    lob.PollOffset = 0;
    lob.PollEnd = 0;
    return OCI_SUCCESS;
}

// Empties the locator but leaves the descriptor itself allocated. Afterwards calls that need a
// value fail with 22275 until the locator is given one again, for example by
// OCILobCreateTemporary.
sword OCILobFreeTemporary(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    if (!call.Lob->Temporary) {
        return Fail(call.Err, 22275, QStringLiteral("invalid LOB locator specified"));
    }
    call.Lob->Initialized = false;
    call.Lob->Temporary = false;
    call.Lob->Text.clear();
    call.Lob->Bytes.clear();
    return OCI_SUCCESS;
}

// Takes an environment instead of a service context, so it does its own handle checks and needs no
// session. A locator without a value is answered with 0 rather than with an error.
sword OCILobIsTemporary(OCIEnv *envhp, OCIError *errhp, OCILobLocator *locp, boolean *is_temporary)
{
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    TLob *lob = As<TLob>(locp, OCI_DTYPE_LOB);
    if (!As<TEnv>(envhp, OCI_HTYPE_ENV) || !err || !lob || !is_temporary) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    *is_temporary = lob->Initialized && lob->Temporary ? 1 : 0;
    return OCI_SUCCESS;
}

// Opening records a flag and no more: the mode is not kept, and reading and writing do not ask
// whether the LOB is open.
sword OCILobOpen(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub1 mode)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    if (mode != OCI_LOB_READONLY && mode != OCI_LOB_READWRITE) {
        return BadLobArgument(call.Err);
    }
    if (mode == OCI_LOB_READWRITE && call.Lob->Persistent) {
        return ReadOnlyLob(call.Err);
    }
    // Opening does not nest, so a second open without a close in between is an error.
    if (call.Lob->Open) {
        return Fail(call.Err, 22293, QStringLiteral("LOB already opened in the same transaction"));
    }
    call.Lob->Open = true;
    return OCI_SUCCESS;
}

sword OCILobClose(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    if (!call.Lob->Open) {
        return Fail(call.Err, 22289, QStringLiteral("cannot perform operation on an unopened file or LOB"));
    }
    call.Lob->Open = false;
    return OCI_SUCCESS;
}

sword OCILobIsOpen(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, boolean *flag)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    if (!flag) {
        return BadLobArgument(call.Err);
    }
    *flag = call.Lob->Open ? 1 : 0;
    return OCI_SUCCESS;
}

// Gives the target its own copy of the source's value and kind. What the target held before is
// overwritten, and it need not have been initialized.
sword OCILobLocatorAssign(OCISvcCtx *svchp, OCIError *errhp, const OCILobLocator *src_locp, OCILobLocator **dst_locpp)
{
    TLobCall call;
    if (const sword rc = LobCall(svchp, errhp, src_locp, call); rc != OCI_SUCCESS) {
        return rc;
    }
    TLob *target = dst_locpp ? As<TLob>(*dst_locpp, OCI_DTYPE_LOB) : nullptr;
    if (!target) {
        return OCI_INVALID_HANDLE;  // the target is a locator the caller allocated
    }
    const TLob &source = *call.Lob;
    // A copy of the value: a persistent locator reads the value as of its fetch; a temporary LOB
    // is copied into a new temporary LOB.
    target->Initialized = true;
    target->Character = source.Character;
    target->National = source.National;
    target->Temporary = source.Temporary;
    target->Persistent = source.Persistent;
    // The open flag and the position of a polled read belong to the source locator, so the copy
    // starts closed and with no read under way.
    target->Open = false;
    target->Text = source.Text;
    target->Bytes = source.Bytes;
    target->PollOffset = 0;
    return OCI_SUCCESS;
}

// ------------------------------------------------------------------ datetime and intervals

sword OCIDateTimeGetDate(void *hndl, OCIError *err, const OCIDateTime *datetime, sb2 *yr, ub1 *mnth, ub1 *dy)
{
    TErr *e = ErrorWithContext(hndl, err);
    TDateTime *value = DateTimeOf(datetime);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    // A descriptor that has been allocated but not yet given a value is a valid handle with
    // nothing to read.
    if (!value->Initialized) {
        return Fail(e, 1891, QStringLiteral("Datetime/Interval internal error"));
    }
    // Output pointers may be null, and the fields the caller left out are skipped.
    if (yr) *yr = sb2(value->Year);
    if (mnth) *mnth = ub1(value->Month);
    if (dy) *dy = ub1(value->Day);
    return OCI_SUCCESS;
}

sword OCIDateTimeGetTime(void *hndl, OCIError *err, OCIDateTime *datetime, ub1 *hr, ub1 *mm, ub1 *ss, ub4 *fsec)
{
    TErr *e = ErrorWithContext(hndl, err);
    TDateTime *value = DateTimeOf(datetime);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    if (!value->Initialized) {
        return Fail(e, 1891, QStringLiteral("Datetime/Interval internal error"));
    }
    // A DATE descriptor has no time of day to give out, whatever its time fields hold.
    if (value->Type == OCI_DTYPE_DATE) {
        return Fail(e, 1878, QStringLiteral("specified field not found in datetime or interval"));
    }
    if (hr) *hr = ub1(value->Hour);
    if (mm) *mm = ub1(value->Minute);
    if (ss) *ss = ub1(value->Second);
    // The fraction is in nanoseconds, so half a second is 500000000.
    if (fsec) *fsec = ub4(value->Nanos);
    return OCI_SUCCESS;
}

sword OCIDateTimeGetTimeZoneOffset(void *hndl, OCIError *err, const OCIDateTime *datetime, sb1 *hr, sb1 *mm)
{
    TErr *e = ErrorWithContext(hndl, err);
    TDateTime *value = DateTimeOf(datetime);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    if (!value->Initialized) {
        return Fail(e, 1891, QStringLiteral("Datetime/Interval internal error"));
    }
    // Plain DATE and TIMESTAMP values carry no zone, so asking for one is an error and not an
    // offset of 0.
    if (value->Type != OCI_DTYPE_TIMESTAMP_TZ && value->Type != OCI_DTYPE_TIMESTAMP_LTZ) {
        return Fail(e, 1878, QStringLiteral("specified field not found in datetime or interval"));
    }
    // Values with local time zone are given in the session's zone, which here is UTC.
    const int minutes = value->Type == OCI_DTYPE_TIMESTAMP_TZ ? value->TzMinutes : 0;
    // Division and remainder both round toward zero, so hours and minutes share the sign. An
    // offset of -210 minutes gives -3 and -30.
    if (hr) *hr = sb1(minutes / 60);
    if (mm) *mm = sb1(minutes % 60);
    return OCI_SUCCESS;
}

// Checks all the fields before storing the first, so a failed call leaves the descriptor as it
// was. The descriptor's Type is read but not changed: it decides whether the zone text matters.
sword OCIDateTimeConstruct(void *hndl, OCIError *err, OCIDateTime *datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm,
                           ub1 ss, ub4 fsec, OraText *timezone, size_t timezone_length)
{
    TErr *e = ErrorWithContext(hndl, err);
    TDateTime *value = DateTimeOf(datetime);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    if (yr < -4712 || yr > 9999 || yr == 0) {
        return Fail(e, 1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    }
    if (mnth < 1 || mnth > 12) {
        return Fail(e, 1843, QStringLiteral("not a valid month"));
    }
    // The month has to be checked before this, as DaysInMonth is asked about that month. The year
    // is needed for the length of February.
    if (dy < 1 || dy > engine::TOraDateTime::DaysInMonth(yr, mnth)) {
        return Fail(e, 1847, QStringLiteral("day of month must be between 1 and last day of month"));
    }
    // Hour, minute, second and fraction share one error code. The limit on fsec also keeps its
    // later conversion to int in range.
    if (hr > 23 || mm > 59 || ss > 59 || fsec > 999999999) {
        return Fail(e, 1850, QStringLiteral("hour must be between 0 and 23"));
    }
    int offset = 0;
    // Zone text given for another descriptor type is ignored. A TIMESTAMP_TZ without zone text
    // gets offset 0.
    if (value->Type == OCI_DTYPE_TIMESTAMP_TZ && timezone && timezone_length > 0) {
        const QString zone = InText(e->Env, timezone, qint64(timezone_length));
        // The offset of a region can change with the date, for instance by daylight saving, so the
        // resolver gets a moment along with the zone name.
        const qint64 utc = engine::TOraDateTime{yr, mnth, dy, hr, mm, ss, 0, false, 0, {}}.EpochSeconds();
        if (!engine::ResolveTimeZone(zone.trimmed(), utc, offset)) {
            return Fail(e, 1882, QStringLiteral("timezone region not found"));
        }
    }
    value->Year = yr;
    value->Month = mnth;
    value->Day = dy;
    value->Hour = hr;
    value->Minute = mm;
    value->Second = ss;
    value->Nanos = int(fsec);
    value->TzMinutes = offset;
    value->Initialized = true;
    return OCI_SUCCESS;
}

// The interval is stored as a sign, whole days and nanoseconds within the day. The sign is applied
// to each field given out: a negative interval of 1 day and 9000000000000 ns comes back as -1 day,
// -2 hours, -30 minutes, 0 seconds.
sword OCIIntervalGetDaySecond(void *hndl, OCIError *err, sb4 *dy, sb4 *hr, sb4 *mm, sb4 *ss, sb4 *fsec,
                              const OCIInterval *interval)
{
    TErr *e = ErrorWithContext(hndl, err);
    TInterval *value = As<TInterval>(interval, OCI_DTYPE_INTERVAL_DS);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    if (!value->Initialized) {
        return Fail(e, 1891, QStringLiteral("Datetime/Interval internal error"));
    }
    const int sign = value->Negative ? -1 : 1;
    qint64 rest = value->NanosOfDay;
    if (dy) *dy = sb4(sign * value->Days);
    if (hr) *hr = sb4(sign * (rest / 3600000000000LL));
    rest %= 3600000000000LL;
    if (mm) *mm = sb4(sign * (rest / 60000000000LL));
    rest %= 60000000000LL;
    if (ss) *ss = sb4(sign * (rest / 1000000000LL));
    if (fsec) *fsec = sb4(sign * (rest % 1000000000LL));
    return OCI_SUCCESS;
}

sword OCIIntervalSetDaySecond(void *hndl, OCIError *err, sb4 dy, sb4 hr, sb4 mm, sb4 ss, sb4 fsec, OCIInterval *result)
{
    TErr *e = ErrorWithContext(hndl, err);
    TInterval *value = As<TInterval>(result, OCI_DTYPE_INTERVAL_DS);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    // The hours are widened first so that the whole product is computed in 64 bits: one hour is
    // already 3600000000000 ns. The fields are not checked one by one, and FromNanos turns days
    // and nanoseconds into the stored sign, days and rest.
    const qint64 nanos = ((qint64(hr) * 60 + mm) * 60 + ss) * 1000000000LL + fsec;
    const engine::TOraIntervalDS ds = engine::TOraIntervalDS::FromNanos(dy, nanos);
    value->Negative = ds.Negative;
    value->Days = ds.Days;
    value->NanosOfDay = ds.NanosOfDay;
    value->Initialized = true;
    return OCI_SUCCESS;
}

sword OCIIntervalGetYearMonth(void *hndl, OCIError *err, sb4 *yr, sb4 *mnth, const OCIInterval *interval)
{
    TErr *e = ErrorWithContext(hndl, err);
    TInterval *value = As<TInterval>(interval, OCI_DTYPE_INTERVAL_YM);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    if (!value->Initialized) {
        return Fail(e, 1891, QStringLiteral("Datetime/Interval internal error"));
    }
    // Months is one signed total. Both results round toward zero, so -14 gives -1 year and -2
    // months.
    if (yr) *yr = sb4(value->Months / 12);
    if (mnth) *mnth = sb4(value->Months % 12);
    return OCI_SUCCESS;
}

sword OCIIntervalSetYearMonth(void *hndl, OCIError *err, sb4 yr, sb4 mnth, OCIInterval *result)
{
    TErr *e = ErrorWithContext(hndl, err);
    TInterval *value = As<TInterval>(result, OCI_DTYPE_INTERVAL_YM);
    if (!e || !value) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    // Years and months merge into one total, so the fields read back may differ from those set: 2
    // years and -1 month is stored as 23 and read as 1 year and 11 months.
    value->Months = qint64(yr) * 12 + mnth;
    value->Initialized = true;
    return OCI_SUCCESS;
}

// ------------------------------------------------------------------ numbers

sword OCINumberFromInt(OCIError *err, const void *inum, unsigned int inum_length, unsigned int inum_s_flag,
                       OCINumber *number)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !inum || !number) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    // Any flag other than OCI_NUMBER_SIGNED is taken as unsigned.
    const bool isSigned = inum_s_flag == OCI_NUMBER_SIGNED;
    QString text;
    // The integer goes through decimal text, which covers the full range of both signed and
    // unsigned 64-bit values. The bytes FF FF give "-1" when signed and "65535" when unsigned. For
    // the wider sizes memcpy is used because the caller's pointer need not be aligned.
    switch (inum_length) {
    case 1: text = isSigned ? QString::number(*static_cast<const qint8 *>(inum)) : QString::number(*static_cast<const quint8 *>(inum)); break;
    case 2: { qint16 s; quint16 u; std::memcpy(&s, inum, 2); std::memcpy(&u, inum, 2); text = isSigned ? QString::number(s) : QString::number(u); break; }
    case 4: { qint32 s; quint32 u; std::memcpy(&s, inum, 4); std::memcpy(&u, inum, 4); text = isSigned ? QString::number(s) : QString::number(u); break; }
    case 8: { qint64 s; quint64 u; std::memcpy(&s, inum, 8); std::memcpy(&u, inum, 8); text = isSigned ? QString::number(s) : QString::number(u); break; }
    default: return Fail(e, 22065, QStringLiteral("number to text translation for the given format causes overflow"));
    }
    SetNumber(number, EncodeNumber(text));
    return OCI_SUCCESS;
}

// Decodes the number to text, cuts the fraction, converts to 64 bits and then checks the range of
// the requested size. The caller's buffer is written after all checks have passed, so it is
// unchanged on an error.
sword OCINumberToInt(OCIError *err, const OCINumber *number, unsigned int rsl_length, unsigned int rsl_flag, void *rsl)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !number || !rsl) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    engine::TOraNumber value;
    if (!engine::TryParseOraNumber(NumberText(number), value)) {
        return Fail(e, 22053, QStringLiteral("overflow error"));
    }
    // The fraction is cut off.
    const engine::TOraNumber whole = engine::TruncOraNumber(value, 0);
    bool ok = false;
    const QString text = engine::FormatOraNumber(whole);
    const bool isSigned = rsl_flag == OCI_NUMBER_SIGNED;
    if (isSigned) {
        const qint64 v = text.toLongLong(&ok);
        // A length other than 1, 2, 4 or 8 fails this test as well, so the default branch below is
        // reached for 8 bytes alone. For one byte, 127 passes and 128 is an overflow.
        const bool fits = ok && (rsl_length == 8 || (rsl_length == 4 && v >= INT32_MIN && v <= INT32_MAX) ||
                                 (rsl_length == 2 && v >= -32768 && v <= 32767) || (rsl_length == 1 && v >= -128 && v <= 127));
        if (!fits) {
            return Fail(e, 22053, QStringLiteral("overflow error"));
        }
        switch (rsl_length) {
        case 1: { const qint8 x = qint8(v); std::memcpy(rsl, &x, 1); break; }
        case 2: { const qint16 x = qint16(v); std::memcpy(rsl, &x, 2); break; }
        case 4: { const qint32 x = qint32(v); std::memcpy(rsl, &x, 4); break; }
        default: std::memcpy(rsl, &v, 8); break;
        }
    } else {
        const quint64 v = text.toULongLong(&ok);
        // The same test against the unsigned limits: for two bytes 65535 passes and 65536 is an
        // overflow.
        const bool fits = ok && (rsl_length == 8 || (rsl_length == 4 && v <= 4294967295ULL) ||
                                 (rsl_length == 2 && v <= 65535) || (rsl_length == 1 && v <= 255));
        if (!fits) {
            return Fail(e, 22053, QStringLiteral("overflow error"));
        }
        switch (rsl_length) {
        case 1: { const quint8 x = quint8(v); std::memcpy(rsl, &x, 1); break; }
        case 2: { const quint16 x = quint16(v); std::memcpy(rsl, &x, 2); break; }
        case 4: { const quint32 x = quint32(v); std::memcpy(rsl, &x, 4); break; }
        default: std::memcpy(rsl, &v, 8); break;
        }
    }
    return OCI_SUCCESS;
}

sword OCINumberFromReal(OCIError *err, const void *rnum, unsigned int rnum_length, OCINumber *number)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !rnum || !number) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    double value = 0;
    if (rnum_length == sizeof(float)) {
        float f;
        std::memcpy(&f, rnum, sizeof f);
        value = f;
    } else if (rnum_length == sizeof(double)) {
        std::memcpy(&value, rnum, sizeof value);
    } else {
        return Fail(e, 22053, QStringLiteral("overflow error"));
    }
    // Infinity and NaN have no decimal digits to encode.
    if (!std::isfinite(value)) {
        return Fail(e, 22053, QStringLiteral("overflow error"));
    }
    // The digits are limited to what the type holds reliably, so that binary noise stays out of
    // the number. A float 0.1 widens to about 0.10000000149, and 7 digits bring it back to 0.1.
    // The 'g' format writes large values with an exponent, such as 1e+20, so EncodeNumber has to
    // accept that form.
    SetNumber(number, EncodeNumber(QString::number(value, 'g', rnum_length == sizeof(float) ? 7 : 15)));
    return OCI_SUCCESS;
}

sword OCINumberToReal(OCIError *err, const OCINumber *number, unsigned int rsl_length, void *rsl)
{
    TErr *e = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !number || !rsl) {
        return OCI_INVALID_HANDLE;
    }
    Clear(e);
    bool ok = false;
    // Values with more digits than a double can hold are rounded here, and rounded again below
    // when a float is asked for.
    const double value = NumberText(number).toDouble(&ok);
    if (!ok) {
        return Fail(e, 22053, QStringLiteral("overflow error"));
    }
    if (rsl_length == sizeof(float)) {
        const float f = float(value);
        std::memcpy(rsl, &f, sizeof f);
    } else if (rsl_length == sizeof(double)) {
        std::memcpy(rsl, &value, sizeof value);
    } else {
        return Fail(e, 22053, QStringLiteral("overflow error"));
    }
    return OCI_SUCCESS;
}

// ------------------------------------------------------------------ row ids, strings, raw values

sword OCIRowidToChar(OCIRowid *rowidDesc, OraText *outbfp, ub2 *outbflp, OCIError *errhp)
{
    TRowid *rowid = As<TRowid>(rowidDesc, OCI_DTYPE_ROWID);
    TErr *err = As<TErr>(errhp, OCI_HTYPE_ERROR);
    if (!rowid || !err || !outbflp) {
        return OCI_INVALID_HANDLE;
    }
    Clear(err);
    // The text is converted to the environment's character set first, so the sizes compared and
    // returned are in encoded bytes.
    const QByteArray text = OutText(err->Env, QString::fromLatin1(rowid->Text));
    // On entry *outbflp is the room in the buffer, and on return the length of the text. It is set
    // on failure too, so a caller can pass a null buffer to learn the size and call again. No
    // terminator is added.
    if (!outbfp || *outbflp < text.size()) {
        *outbflp = ub2(text.size());
        return Fail(err, 1406, QStringLiteral("fetched column value was truncated"));
    }
    std::memcpy(outbfp, text.constData(), size_t(text.size()));
    *outbflp = ub2(text.size());
    return OCI_SUCCESS;
}

// A null *lhs asks for a new string, while an existing one is refilled in place and keeps its
// pointer. Text that OCIStringPtr gave out earlier must not be used after a refill, as the data
// may have moved.
sword OCIStringAssignText(OCIEnv *env, OCIError *err, const OraText *rhs, ub4 rhs_len, OCIString **lhs)
{
    TEnv *e = As<TEnv>(env, OCI_HTYPE_ENV);
    TErr *er = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !er || !lhs) {
        return OCI_INVALID_HANDLE;
    }
    Clear(er);
    TVarData *value = *lhs ? VarOf(*lhs, StringMagic) : nullptr;
    // A non-null pointer without the string mark is refused rather than replaced, so a raw value
    // cannot be overwritten as a string.
    if (*lhs && !value) {
        return OCI_INVALID_HANDLE;
    }
    if (!value) {
        auto made = std::make_shared<TVarData>(TVarData{StringMagic, {}});
        // The environment takes ownership, which keeps the value alive after made goes out of
        // scope.
        e->Values.push_back(made);
        value = made.get();
        *lhs = reinterpret_cast<OCIString *>(value);
    }
    value->Data = QByteArray(reinterpret_cast<const char *>(rhs), rhs ? int(rhs_len) : 0);
    // QByteArray keeps one zero byte after its data, enough to end UTF-8 text. A UTF-16 terminator
    // takes two, so one more is stored in the data itself: "AB" is 4 bytes of text, 5 stored, with
    // the sixth supplied by QByteArray.
    value->Data.append(e->Utf16() ? 1 : 0, '\0');  // the data ends in a terminator of its own
    return OCI_SUCCESS;
}

// The result points into the string's own storage. It is borrowed, and good until the string is
// assigned again.
OraText *OCIStringPtr(OCIEnv *env, const OCIString *vs)
{
    TVarData *value = VarOf(vs, StringMagic);
    return As<TEnv>(env, OCI_HTYPE_ENV) && value ? reinterpret_cast<OraText *>(value->Data.data()) : nullptr;
}

ub4 OCIStringSize(OCIEnv *env, const OCIString *vs)
{
    TEnv *e = As<TEnv>(env, OCI_HTYPE_ENV);
    TVarData *value = VarOf(vs, StringMagic);
    // Takes off the extra zero byte that OCIStringAssignText stores for UTF-16, so the size is
    // that of the text in bytes. An invalid handle gives 0, the same as an empty string.
    return e && value ? ub4(value->Data.size() - (e->Utf16() ? 1 : 0)) : 0;
}

// Works like OCIStringAssignText, with the mark for raw values and no added terminator, so the
// stored size is exactly rhs_len.
sword OCIRawAssignBytes(OCIEnv *env, OCIError *err, const ub1 *rhs, ub4 rhs_len, OCIRaw **lhs)
{
    TEnv *e = As<TEnv>(env, OCI_HTYPE_ENV);
    TErr *er = As<TErr>(err, OCI_HTYPE_ERROR);
    if (!e || !er || !lhs) {
        return OCI_INVALID_HANDLE;
    }
    Clear(er);
    TVarData *value = *lhs ? VarOf(*lhs, RawMagic) : nullptr;
    if (*lhs && !value) {
        return OCI_INVALID_HANDLE;
    }
    if (!value) {
        auto made = std::make_shared<TVarData>(TVarData{RawMagic, {}});
        e->Values.push_back(made);
        value = made.get();
        *lhs = reinterpret_cast<OCIRaw *>(value);
    }
    // A null rhs gives an empty value whatever rhs_len says.
    value->Data = QByteArray(reinterpret_cast<const char *>(rhs), rhs ? int(rhs_len) : 0);
    return OCI_SUCCESS;
}

// Borrowed in the same way as the result of OCIStringPtr: a later OCIRawAssignBytes on this value
// may move the bytes.
ub1 *OCIRawPtr(OCIEnv *env, const OCIRaw *raw)
{
    TVarData *value = VarOf(raw, RawMagic);
    return As<TEnv>(env, OCI_HTYPE_ENV) && value ? reinterpret_cast<ub1 *>(value->Data.data()) : nullptr;
}

// A result of 0 can mean an empty value or a handle that did not pass the checks; OCIRawPtr tells
// them apart by returning null for the latter.
ub4 OCIRawSize(OCIEnv *env, const OCIRaw *raw)
{
    TVarData *value = VarOf(raw, RawMagic);
    return As<TEnv>(env, OCI_HTYPE_ENV) && value ? ub4(value->Data.size()) : 0;
}

} // extern "C"
