#pragma once

#include "engine/types/OraType.h"

#include <QString>
#include <QVariant>

namespace engine {

struct TNlsSettings;

// Values in their storage form as QVariant: null, qlonglong, double, QString or QByteArray, as
// SQLite hands them over (engine/README.md).

// The value to store into a column of `column` type (the C++ twin of ResolveStore's SQL): numbers
// rounded and checked (ORA-01438), text lengths checked (ORA-12899 naming columnName), CHAR padded,
// text converted to DATE/TIMESTAMP/number by NLS, '' to NULL. Throws EOraError.
// Characters of AL32UTF8 text held as UTF-16: a character outside the BMP (a surrogate pair)
// is one. Whether the text holds such a character at all.
int OraCharCount(const QString &s);
bool OraHasSurrogates(const QString &s);

QVariant CoerceForStore(const QVariant &value, const TOraType &column, const QString &columnName,
                        const TNlsSettings &nls);

// The text a client shows for a stored value of the given type: numbers with a leading zero
// ("0.3"), DATE as YYYY-MM-DD HH24:MI:SS, TIMESTAMP with its declared fraction digits, intervals
// as Oracle writes them, RAW/BLOB as upper-case hex; null gives a null string.
QString DisplayText(const QVariant &value, const TOraType &type);

// The Oracle text of a stored value as an implicit conversion to VARCHAR2 makes it (numbers as
// TO_CHAR, dates by NLS_DATE_FORMAT, timestamps by NLS_TIMESTAMP[_TZ]_FORMAT, RAW as hex).
QString OracleText(const QVariant &value, const TOraType &type, const TNlsSettings &nls);

} // namespace engine
