#pragma once

#include "engine/types/OraType.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

// How the translator writes an Oracle function call, operator or conversion in SQLite SQL.
// Template is SQLite SQL with placeholders for the translated operands: %1 .. %99 for one
// operand, %* for all operands separated by ", " (variadic functions), %% for a literal '%'.
// Constant extra arguments (format defaults, type codes) are already part of the template.
// Render() fills it in. A template with EmbedsOver set holds %O where the analytic clause goes
// ("OVER (PARTITION BY ...)" as the translator writes it); the translator then does not append
// the clause itself (RATIO_TO_REPORT).
struct TSqlCall {
    QString Template;
    TOraType ResultType;
    int ErrorCode = 0;     // Oracle error number when the call cannot be made
    QString ErrorMessage;  // its text without the "ORA-nnnnn: " prefix
    bool EmbedsOver = false;

    bool Ok() const { return ErrorCode == 0; }
    QString ErrorText() const; // "ORA-00909: invalid number of arguments"
    QString Render(const QStringList &operands, const QString &over = QString()) const;
};

// A function call by upper-case name (also XMLTYPE.CREATEXML style names with a dot, and the
// method forms GETCLOBVAL / GETSTRINGVAL taking the object as first argument) and the types of
// its arguments. ORA-00904 for an unknown name, ORA-00909 for a wrong number of arguments,
// ORA-00932 for arguments of an impossible type. Functions without parentheses (SYSDATE, USER,
// UID, SYSTIMESTAMP, CURRENT_DATE, ...) are resolved with an empty argument list.
// Aggregates (LISTAGG, MEDIAN, STDDEV, ...) resolve too; IsAggregateFunction() (sql/Parser.h)
// tells them apart.
// LISTAGG takes (value [, separator] [, key1, 'ASC'|'DESC', ...]) with the WITHIN GROUP keys;
// LISTAGG ... ON OVERFLOW TRUNCATE resolves as LISTAGG_OVERFLOW(value, separator, filler or NULL,
// 1|0 for WITH|WITHOUT COUNT, keys...). EXTRACT(field FROM x) takes ('FIELD', x); TRIM(LEADING c
// FROM s) is TRIM_LEADING(s, c) (also TRIM_TRAILING, TRIM_BOTH); RATIO_TO_REPORT embeds its
// window clause (TSqlCall::EmbedsOver).
TSqlCall ResolveFunction(const QString &name, const QList<TOraType> &args);
// Whether a name is a function Oracle lets one call without parentheses.
bool IsNiladicFunction(const QString &name);

// Binary operators "+", "-", "*", "/", "||" for the operand types: DATE + n, DATE - DATE (days),
// TIMESTAMP - TIMESTAMP (INTERVAL DAY TO SECOND), DATE +/- INTERVAL, "/" as real division with
// ORA-01476, "||" with NULL as empty and numbers and dates converted by the session's NLS.
TSqlCall ResolveBinaryOperator(const QString &op, const TOraType &left, const TOraType &right);
// Unary "-" and "+".
TSqlCall ResolveUnaryOperator(const QString &op, const TOraType &operand);
// Comparisons "=", "<>", "!=", "^=", "<", "<=", ">", ">=" with Oracle's implicit conversions
// (a string against a NUMBER goes through TO_NUMBER, against a DATE through TO_DATE with the
// session's NLS_DATE_FORMAT, CHAR against CHAR with blank-padded semantics). ResultType is
// BOOLEAN. Also usable for the operands of IN, BETWEEN and CASE ... WHEN by pairs.
// `indexed` names the side that is a bare column: an order test on NUMBERs that may be stored as
// text compares through ora_ncmp, which no index serves, so such a test is written as a range
// the column's index serves (every row the test can hold, widened to be sure) ANDed with the
// exact test; NumberRangeSuperset() is that range alone.
enum class TIndexedSide { None, Left, Right };
TSqlCall ResolveComparison(const QString &op, const TOraType &left, const TOraType &right,
                           TIndexedSide indexed = TIndexedSide::None);
// The index range that holds every row where `column op bound` (op one of <, <=, >, >=) is true,
// for a NUMBER column that may hold text: a template with %1 for the column and %2 for the bound
// (already a NUMBER); empty where the comparison needs none (SQLite's own operators serve it).
QString NumberRangeSuperset(const QString &op, const TOraType &column, const TOraType &bound);
// The conversion of one operand of type `from` so that it compares with a value of type `to`
// (for IN lists and CASE): a template with %1 ("%1" itself when nothing is needed).
TSqlCall ResolveImplicitConversion(const TOraType &from, const TOraType &to);
// CAST(x AS type).
TSqlCall ResolveCast(const TOraType &from, const TOraType &to);
// The value stored into a column: NUMBER(p,s) rounding and ORA-01438, length checks in BYTE or
// CHAR semantics with ORA-12899 naming the column (columnName as Oracle shows it:
// "\"DEMO\".\"EMP\".\"ENAME\""), CHAR padding, strings to DATE/TIMESTAMP by NLS, '' to NULL.
// The template has %1 for the value.
TSqlCall ResolveStore(const TOraType &column, const QString &columnName, const TOraType &value);

// An aggregate with KEEP (DENSE_RANK FIRST|LAST ORDER BY k1 [DESC], ...): aggregate is MIN, MAX,
// SUM, AVG or COUNT. Operands: the aggregated value, then for each sort key the key and its
// direction as a string literal ('ASC' or 'DESC').
TSqlCall ResolveKeep(const QString &aggregate, bool first, const TOraType &value, int sortKeyCount);

// Oracle's name for a type in ORA-00932 texts ("NUMBER", "DATE", "CHAR", "BINARY").
QString TypeNameForError(const TOraType &type);

} // namespace engine
