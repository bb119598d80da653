#pragma once

// Internal helpers shared by the units that implement Oracle's SQL functions on SQLite.

#include "engine/functions/FunctionLibrary.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"
#include "engine/types/OraType.h"

#include <QString>

#include <sqlite3.h>

namespace engine::fn {

using TSqliteFunc = void (*)(sqlite3_context *, int, sqlite3_value **);

inline TSqlFunctionContext &Ctx(sqlite3_context *c)
{
    return *static_cast<TSqlFunctionContext *>(sqlite3_user_data(c));
}

inline bool IsNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// True when any of the first n arguments is NULL.
bool AnyNull(int n, sqlite3_value **argv);

// Text of a value as Oracle's implicit conversion gives it (numbers as TO_CHAR, blobs as hex).
QString Text(sqlite3_context *c, sqlite3_value *v);
QByteArray Utf8(sqlite3_value *v);
// A number from a value; text goes through TO_NUMBER (ORA-01722).
TOraNumber Number(sqlite3_context *c, sqlite3_value *v);
double Double(sqlite3_context *c, sqlite3_value *v);
// An integer argument (truncated as Oracle truncates position and length arguments).
qint64 Integer(sqlite3_context *c, sqlite3_value *v);
// A datetime from its storage encoding or from text by the NLS format for kind.
TOraDateTime DateTime(sqlite3_context *c, sqlite3_value *v, TOraTypeCode kind = TOraTypeCode::otDate);
TOraTypeCode TypeCodeArg(sqlite3_value *v); // a TOraTypeCode passed as an integer constant

void ResultNumber(sqlite3_context *c, const TOraNumber &n);
void ResultDouble(sqlite3_context *c, double d);
// Empty text gives NULL, as Oracle has it.
void ResultText(sqlite3_context *c, const QString &s);
void ResultUtf8(sqlite3_context *c, const QByteArray &s);
void ResultBlob(sqlite3_context *c, const QByteArray &b);
void ResultDateTime(sqlite3_context *c, const TOraDateTime &d, TOraTypeCode kind);
void ResultError(sqlite3_context *c, const EOraError &e);

// Calls f and turns an EOraError, or any other exception, into sqlite3_result_error.
template <TSqliteFunc F>
void Guarded(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    try {
        F(c, argc, argv);
    } catch (const EOraError &e) {
        ResultError(c, e);
    } catch (const std::exception &e) {
        sqlite3_result_error(c, e.what(), -1);
    } catch (...) {
        // nothing may unwind through SQLite's frames
        sqlite3_result_error(c, "ORA-00600: internal error code, arguments: []", -1);
    }
}

struct TFnDef {
    const char *Name;
    int NArg; // -1: any number
    bool Deterministic;
    TSqliteFunc Func;
};

bool RegisterTable(sqlite3 *db, TSqlFunctionContext *context, const TFnDef *defs, int count, QString *error);

// Registration of the groups of functions (one unit each).
bool RegisterStringFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterRegexpFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterJsonFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterNumericFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterDateFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterConversionFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterMiscFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterAggregateFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterDecimalFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterXmlFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterLobFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);
bool RegisterXmlQueryFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);  // XmlQuery.cpp
bool RegisterCharsetFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);  // CharsetConvert.cpp
bool RegisterXmlTransformFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error);  // XmlTransform.cpp

// Oracle's internal bytes of a NUMBER (DUMP, VSIZE).
QByteArray OracleNumberBytes(const TOraNumber &n);

// Orders two values as Oracle sorts them (numbers numerically, text binary, dates by encoding).
int CompareValues(sqlite3_value *a, sqlite3_value *b);

} // namespace engine::fn
