// SQL functions of the engine itself (not Oracle's library): ROWID encoding.

#include "engine/functions/CoreFunctions.h"

#include <sqlite3.h>

#include <cstring>

namespace engine {

namespace {

const char kRowidDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int RowidDigitValue(char c)
{
    const char *p = static_cast<const char *>(memchr(kRowidDigits, c, 64));
    return (p != nullptr && c != 0) ? int(p - kRowidDigits) : -1;
}

// An Oracle-shaped extended ROWID: 6 digits of the data object id, then 12 digits of the row
// number (where Oracle has file, block and slot), in Oracle's base-64 digits.
void FnRowidEncode(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    unsigned long long object = static_cast<unsigned long long>(sqlite3_value_int64(argv[0]));
    unsigned long long row = static_cast<unsigned long long>(sqlite3_value_int64(argv[1]));
    char text[18];
    for (int i = 5; i >= 0; --i) {
        text[i] = kRowidDigits[object & 63];
        object >>= 6;
    }
    for (int i = 17; i >= 6; --i) {
        text[i] = kRowidDigits[row & 63];
        row >>= 6;
    }
    sqlite3_result_text(ctx, text, 18, SQLITE_TRANSIENT);
}

// brv_rowid_row(text, object id): the row number, NULL when the ROWID is of another object;
// ORA-01410 for a text that is no ROWID.
void FnRowidDecode(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    if (length != 18) {
        sqlite3_result_error(ctx, "ORA-01410: invalid ROWID", -1);
        return;
    }
    unsigned long long object = 0;
    unsigned long long row = 0;
    for (int i = 0; i < 18; ++i) {
        const int v = RowidDigitValue(text[i]);
        if (v < 0) {
            sqlite3_result_error(ctx, "ORA-01410: invalid ROWID", -1);
            return;
        }
        if (i < 6) {
            object = (object << 6) | unsigned(v);
        } else {
            row = (row << 6) | unsigned(v);
        }
    }
    if (static_cast<long long>(object) != sqlite3_value_int64(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<long long>(row));
}

// brv_connect_loop(ok): the cycle test of a CONNECT BY without NOCYCLE; a row whose child is
// one of its ancestors ends the query with ORA-01436.
void FnConnectLoop(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_int(argv[0]) == 0) {
        sqlite3_result_error(ctx, "ORA-01436: CONNECT BY loop in user data", -1);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

// brv_check_option(ok, value): a row written through a view WITH CHECK OPTION must be one the
// view shows.
void FnCheckOption(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int(argv[0]) == 0) {
        sqlite3_result_error(ctx, "ORA-01402: view WITH CHECK OPTION where-clause violation", -1);
        return;
    }
    sqlite3_result_value(ctx, argv[1]);
}

// brv_key_value(value, error, column): a value stored into the primary key that is the table's row
// id; SQLite would take NULL there as "pick a new row id", Oracle refuses it.
void FnKeyValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const char *column = reinterpret_cast<const char *>(sqlite3_value_text(argv[2]));
    const QByteArray message = sqlite3_value_int(argv[1]) == 1407
                                   ? QByteArray("ORA-01407: cannot update ") + column + " to NULL"
                                   : QByteArray("ORA-01400: cannot insert NULL into ") + column;
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

} // namespace

void RegisterCoreFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "brv_rowid", 2, flags, nullptr, FnRowidEncode, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_rowid_row", 2, flags, nullptr, FnRowidDecode, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_check_option", 2, SQLITE_UTF8, nullptr, FnCheckOption, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_key_value", 3, flags, nullptr, FnKeyValue, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_connect_loop", 1, SQLITE_UTF8, nullptr, FnConnectLoop, nullptr, nullptr, nullptr);
}

} // namespace engine

