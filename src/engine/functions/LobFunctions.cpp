// DBMS_LOB's reading functions on LOB values in SQL: GETLENGTH, SUBSTR, INSTR and COMPARE. A
// CLOB is UTF-8 text in SQLite and counted in UTF-16 units, as the engine counts characters; a
// BLOB is counted in bytes. They read an inline value where SQLite holds it, without copying it,
// and a LOB stored out of its row (LobStore.h) from the pieces they need: GETLENGTH from the
// pieces' index alone. ora_lob_value gives the content of a column value that is a reference to
// pieces (the value itself otherwise); ora_lob_ref its LOB id.

#include "engine/functions/SqlFunctionHelpers.h"

#include "engine/storage/LobStore.h"

#include <QByteArrayView>

#include <cstring>
#include <limits>
#include <optional>

namespace engine::fn {

namespace {

// UTF-16 units of a UTF-8 character starting with byte b (0 for a continuation byte).
inline int LobUnits(unsigned char b)
{
    if ((b & 0xC0) == 0x80) {
        return 0;
    }
    return b >= 0xF0 ? 2 : 1;
}

qint64 LobTextUnits(const unsigned char *p, int n)
{
    qint64 units = 0;
    for (int i = 0; i < n; ++i) {
        units += LobUnits(p[i]);
    }
    return units;
}

// The byte at which UTF-16 unit `unit` (from 0) starts; n when the text is shorter. A unit in the
// middle of a character of four bytes falls on that character.
int LobByteOfUnit(const unsigned char *p, int n, qint64 unit)
{
    qint64 seen = 0;
    int i = 0;
    while (i < n) {
        const int u = LobUnits(p[i]);
        if (u > 0) {
            if (seen + u > unit) {
                return i;
            }
            seen += u;
        }
        ++i;
    }
    return n;
}

bool LobIsBinary(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_BLOB;
}

// An integer argument; false when it is NULL.
bool LobArg(sqlite3_context *c, int argc, sqlite3_value **argv, int i, qint64 fallback, qint64 &out)
{
    if (i >= argc) {
        out = fallback;
        return true;
    }
    if (IsNull(argv[i])) {
        return false;
    }
    out = Integer(c, argv[i]);
    return true;
}

sqlite3 *LobDb(sqlite3_context *c)
{
    return sqlite3_context_db_handle(c);
}

// ora_lob_ref(value, kind): the LOB id of a reference (kind 1: a CLOB column's, 2: a BLOB
// column's), NULL for any other value.
void LobRefFn(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const TLobRef ref = LobRefOf(argv[0], argc > 1 ? sqlite3_value_int(argv[1]) : 0);
    if (ref.IsValid()) {
        sqlite3_result_int64(c, ref.Id);
    } else {
        sqlite3_result_null(c);
    }
}

// ora_lob_value(value, kind): the content a reference stands for, or the value as it is.
void LobValueFn(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const TLobRef ref = LobRefOf(argv[0], argc > 1 ? sqlite3_value_int(argv[1]) : 0);
    if (!ref.IsValid()) {
        sqlite3_result_value(c, argv[0]);
        return;
    }
    const QByteArray content = LobStoreContent(LobDb(c), ref.Id);
    if (ref.Blob) {
        sqlite3_result_blob64(c, content.constData(), sqlite3_uint64(content.size()), SQLITE_TRANSIENT);
    } else if (content.isEmpty()) {
        sqlite3_result_null(c);
    } else {
        sqlite3_result_text64(c, content.constData(), sqlite3_uint64(content.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

// ora_lob_kept(): 1 while the engine moves rows with their LOBs to another table (LobStore.h).
void LobKeptFn(sqlite3_context *c, int, sqlite3_value **)
{
    sqlite3_result_int(c, LobPiecesKept() ? 1 : 0);
}

void LobGetLength(sqlite3_context *c, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (const TLobRef ref = LobRefOf(v); ref.IsValid()) {
        sqlite3_result_int64(c, LobStoreLength(LobDb(c), ref.Id));
    } else if (IsNull(v)) {
        sqlite3_result_null(c);
    } else if (LobIsBinary(v)) {
        sqlite3_result_int64(c, sqlite3_value_bytes(v));
    } else {
        const auto *p = sqlite3_value_text(v);
        sqlite3_result_int64(c, LobTextUnits(p, sqlite3_value_bytes(v)));
    }
}

// SUBSTR(lob, amount := 32767, offset := 1): NULL for a NULL argument, an amount outside 1 ..
// 32767 or an offset below 1.
void LobSubstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    qint64 amount = 0;
    qint64 offset = 0;
    if (IsNull(argv[0]) || !LobArg(c, argc, argv, 1, 32767, amount) || !LobArg(c, argc, argv, 2, 1, offset) || amount < 1 ||
        amount > 32767 || offset < 1) {
        sqlite3_result_null(c);
        return;
    }
    if (const TLobRef ref = LobRefOf(argv[0]); ref.IsValid()) {
        if (ref.Blob) {
            const QByteArray bytes = LobStoreBytes(LobDb(c), ref.Id, offset - 1, amount);
            bytes.isEmpty() ? sqlite3_result_null(c) : ResultBlob(c, bytes);
        } else {
            ResultText(c, LobStoreText(LobDb(c), ref.Id, offset - 1, amount));
        }
        return;
    }
    if (LobIsBinary(argv[0])) {
        const auto *p = static_cast<const char *>(sqlite3_value_blob(argv[0]));
        const qint64 n = sqlite3_value_bytes(argv[0]);
        if (offset > n) {
            sqlite3_result_null(c);
            return;
        }
        sqlite3_result_blob(c, p + offset - 1, int(std::min(amount, n - offset + 1)), SQLITE_TRANSIENT);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const int from = LobByteOfUnit(p, n, offset - 1);
    if (from >= n) {
        sqlite3_result_null(c);
        return;
    }
    const int to = from + LobByteOfUnit(p + from, n - from, amount);
    sqlite3_result_text(c, reinterpret_cast<const char *>(p) + from, to - from, SQLITE_TRANSIENT);
}

// INSTR(lob, pattern, offset := 1, nth := 1): 0 when not found; NULL for a NULL argument or an
// offset or nth below 1.
void LobInstr(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    qint64 offset = 0;
    qint64 nth = 0;
    if (IsNull(argv[0]) || IsNull(argv[1]) || !LobArg(c, argc, argv, 2, 1, offset) || !LobArg(c, argc, argv, 3, 1, nth) ||
        offset < 1 || nth < 1) {
        sqlite3_result_null(c);
        return;
    }
    if (const TLobRef ref = LobRefOf(argv[0]); ref.IsValid()) {
        // read piece by piece
        const QByteArray bytes = ref.Blob ? (LobIsBinary(argv[1]) ? QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[1])),
                                                                               sqlite3_value_bytes(argv[1]))
                                                                  : QByteArray::fromHex(Utf8(argv[1])))
                                          : QByteArray();
        const QString text = ref.Blob ? QString() : QString::fromUtf8(Utf8(argv[1]));
        sqlite3_result_int64(c, LobStoreFind(LobDb(c), ref, text, bytes, offset - 1, nth) + 1);
        return;
    }
    const bool binary = LobIsBinary(argv[0]);
    QByteArray pattern;
    if (binary) {
        pattern = LobIsBinary(argv[1]) ? QByteArray(static_cast<const char *>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1]))
                                       : QByteArray::fromHex(Utf8(argv[1]));
    } else {
        pattern = Utf8(argv[1]);
    }
    const auto *p = static_cast<const char *>(binary ? sqlite3_value_blob(argv[0]) : static_cast<const void *>(sqlite3_value_text(argv[0])));
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray hay = QByteArray::fromRawData(p, n);  // no copy
    qsizetype at = binary ? offset - 1 : LobByteOfUnit(reinterpret_cast<const unsigned char *>(p), n, offset - 1);
    if (pattern.isEmpty() || at > n) {
        sqlite3_result_int64(c, 0);
        return;
    }
    qsizetype found = -1;
    for (qint64 k = 0; k < nth; ++k) {
        found = hay.indexOf(pattern, at);
        if (found < 0) {
            sqlite3_result_int64(c, 0);
            return;
        }
        at = found + 1;
    }
    sqlite3_result_int64(c, binary ? found + 1 : LobTextUnits(reinterpret_cast<const unsigned char *>(p), int(found)) + 1);
}

// COMPARE(lob1, lob2, amount := max, offset1 := 1, offset2 := 1): 0 when the ranges match, -1
// or 1 by the first difference (a range that ends first is the smaller).
void LobCompare(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    qint64 amount = 0;
    qint64 offset1 = 0;
    qint64 offset2 = 0;
    if (IsNull(argv[0]) || IsNull(argv[1]) || !LobArg(c, argc, argv, 2, std::numeric_limits<qint64>::max(), amount) ||
        !LobArg(c, argc, argv, 3, 1, offset1) || !LobArg(c, argc, argv, 4, 1, offset2) || amount < 1 || offset1 < 1 ||
        offset2 < 1) {
        sqlite3_result_null(c);
        return;
    }
    // a LOB out of its row is compared from the range it is read in
    QByteArray held[2];
    const auto read = [&](sqlite3_value *v, qint64 offset, QByteArray &into) -> std::optional<QByteArrayView> {
        const TLobRef ref = LobRefOf(v);
        if (!ref.IsValid()) {
            return std::nullopt;
        }
        const qint64 take = amount == std::numeric_limits<qint64>::max() ? -1 : amount;
        into = ref.Blob ? LobStoreBytes(LobDb(c), ref.Id, offset - 1, take) : LobStoreText(LobDb(c), ref.Id, offset - 1, take).toUtf8();
        return QByteArrayView(into);
    };
    const std::optional<QByteArrayView> outOfRow[2] = {read(argv[0], offset1, held[0]), read(argv[1], offset2, held[1])};
    const auto range = [&](sqlite3_value *v, qint64 offset) {
        if (LobIsBinary(v)) {
            const auto *p = static_cast<const char *>(sqlite3_value_blob(v));
            const qint64 n = sqlite3_value_bytes(v);
            const qint64 from = std::min(offset - 1, n);
            return QByteArrayView(p + from, std::min(amount, n - from));
        }
        const auto *p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        const int from = LobByteOfUnit(p, n, offset - 1);
        const int to = from + LobByteOfUnit(p + from, n - from, amount);
        return QByteArrayView(reinterpret_cast<const char *>(p) + from, to - from);
    };
    const QByteArrayView a = outOfRow[0] ? *outOfRow[0] : range(argv[0], offset1);
    const QByteArrayView b = outOfRow[1] ? *outOfRow[1] : range(argv[1], offset2);
    const int cmp = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    const int result = cmp != 0 ? cmp : (a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0);
    sqlite3_result_int(c, result < 0 ? -1 : result > 0 ? 1 : 0);
}

const TFnDef kLobFunctions[] = {
    {"ora_lob_getlength", 1, true, Guarded<LobGetLength>},
    {"ora_lob_substr", -1, true, Guarded<LobSubstr>},
    {"ora_lob_instr", -1, true, Guarded<LobInstr>},
    {"ora_lob_compare", -1, true, Guarded<LobCompare>},
    {"ora_lob_ref", -1, true, Guarded<LobRefFn>},
    {"ora_lob_value", -1, true, Guarded<LobValueFn>},
    {"ora_lob_kept", 0, false, Guarded<LobKeptFn>},
};

}  // namespace

bool RegisterLobFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kLobFunctions, int(std::size(kLobFunctions)), error);
}

}  // namespace engine::fn
