#pragma once

// Storing a value into a column: the one implementation behind the ora_store SQL function and
// the execute-time conversion of binds stored straight into a column.

#include "engine/storage/SqliteUtil.h"
#include "engine/types/OraNumber.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QVariant>

namespace engine
{

struct TNlsSettings;

enum class TStoreFast {
    sfAsIs,   // the value is stored as it is
    sfNumber, // the number handed back is stored
    sfGeneral // StoreGeneral decides (this includes every error)
};

// The common cases without leaving SQLite's value types: integers and doubles into NUMBER(p,s)
// (rounded half away from zero on the value's decimal digits), text into VARCHAR2/CHAR within
// their byte or character length, DATE encodings, text into CLOB/LONG. value is not null.
TStoreFast StoreFast(const TSqlCell &value, const TOraType &column, TOraNumber *number);

// Everything else, with Oracle's errors (ORA-01438, ORA-12899 naming columnName, ORA-01722,
// ORA-01858, ...) thrown as EOraError; conversions from text follow nls.
QVariant StoreGeneral(const TSqlCell &value, const TOraType &column, const QString &columnName,
                      const TNlsSettings &nls);

// What a bind stored straight into a column is bound as: the value as SqliteBindValue binds it,
// converted as ora_store converts it, its text or blob kept in storage. False when the value does
// not convert, or is NULL and nullError (1400 / 1407) says the column refuses NULL: the caller
// then runs the statement's SQL form, which raises the error (ORA-01438, ORA-12899, ...,
// ORA-01400 / ORA-01407) as and when the statement meets a row, as Oracle does.
bool StoreBindValue(const QVariant &value, const TOraType &column, const QString &columnName,
                    int nullError, const TNlsSettings &nls, TSqlCell &cell, QByteArray &storage);

// The value of a cell as the engine's value functions take it: qlonglong, double, QString or
// QByteArray.
QVariant CellVariant(const TSqlCell &value);
// A stored value (as StoreGeneral hands it back) as a cell, text encoded into storage; empty
// text is NULL.
TSqlCell StoredCell(const QVariant &value, QByteArray &storage);

} // namespace engine
