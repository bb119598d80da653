#pragma once

// Routines the DDL generators share: names as the scripts write them, the COMMENT ON lines of an
// object, the constraint clauses of a table, the STORAGE clause of a segment and byte sizes.
//
// Line breaks: the clause builders hold a carriage return alone where a clause breaks inside a
// line the generator writes (the "(" line of a constraint, every STORAGE parameter) and CR LF
// between the clauses of GetConstraintClauses.

#include "oracle/OraVersionUtils.h"

#include <QString>

#include <functional>

class TBrenvoDataset;
class TScriptBulkReads;

// One line of a generated script.
using TAddLineProc = std::function<void(const QString &Line)>;

// A name read from the dictionary as a script writes it. Written bare when Oracle reads the bare
// word back as this name (a letter first, then upper-case letters, digits and "_", at most 128
// characters, no reserved word, no "$" or "#"); otherwise between double quotes. With
// ApplyTypeCase a bare name takes the formatter's type-name letter case. A name holding a double
// quote or NUL raises EOracleNameError.
QString QuoteScriptName(const QString &Name, bool ApplyTypeCase);

// Whether a line of Text (user text a script statement carries: a view's query) would end or
// break the statement in a SQL*Plus script: a "/" or a "." alone on a line, a line starting
// with "#" (SQL*Plus runs it as a command of its own), or, in a SQL statement, a line ending in
// ";" before the last (also when the ";" ends a "--" comment).
bool ScriptReaderWouldCut(const QString &Text);

// The SQL statement Statement (without its ";") as a PL/SQL block that runs it, for a statement
// ScriptReaderWouldCut: the text is carried in literals, a line each, so that no line of the
// script is one of the text's; the block ends with a "/" line.
QString StatementAsBlock(const QString &Statement);

// Text of the user's (stored code, a trigger's parts, a view's or materialized view's query) as
// a script carries it: unchanged. A carriage return not followed by a line feed cannot be
// carried (every script reader ends a line there, and the text would come back with a line feed
// in its place, inside a quoted name another name): raises EOracleNameError.
const QString &CarriedText(const QString &Text);

// S without the blanks and control characters (below 33) at both ends.
QString TrimControlChars(const QString &S);

// The COMMENT ON lines of a table or view: an empty line, the table comment; an empty line, the
// column comments. Nothing when the object has no comment. Rows held by Bulk are read from there.
void AddObjectComments(TConnID ConnID, bool UseDBAViews, const QString &SchemaName,
                       const QString &ObjectName, const TAddLineProc &OutputProc,
                       const TScriptBulkReads *Bulk = nullptr);

// A column's NOT NULL constraint as the column definition writes it.
struct TNotNullConstraint {
    QString Column;
    QString Name;
    bool UserNamed = false;
    QString States; // " DISABLE", " NOVALIDATE", " INITIALLY DEFERRED DEFERRABLE", ... (keyword case)
};

// The constraint clauses of one table from the rows of TDDQueryConstraintPerTable (one row per
// constraint column). First: the first clause gets no comma. IncludeNotNull: keep the NOT NULL
// constraints (a check whose condition is exactly "<quoted column> IS NOT NULL"; a check the
// user wrote as "x IS NOT NULL" is always kept). IncludeForeignKeys: keep the foreign keys.
// PKName receives the primary key's name when the rows hold one. NotNull, when given, receives
// the NOT NULL constraints left out.
QString GetConstraintClauses(TBrenvoDataset &Dataset, QString &PKName, bool First,
                             bool IncludeNotNull, bool IncludeForeignKeys,
                             QList<TNotNullConstraint> *NotNull = nullptr);

// The state words of the current constraint row after its definition: deferral, DISABLE
// [VALIDATE] or NOVALIDATE, RELY; each with a leading blank, in the keyword case.
QString GetConstraintStates(TBrenvoDataset &Dataset);

// A byte count as mebibytes with "M", kibibytes with "K", or the plain number; 0 gives "0M".
QString FormatStorageSize(qint64 Bytes);

// The STORAGE clause of the current row of a segment dataset (INITIAL_EXTENT, NEXT_EXTENT,
// MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL): Indent,
// "STORAGE (", each value that is not null after a carriage return, two blanks and Indent, and
// ")". Columns the dataset lacks count as null.
QString GetStorageClause(TBrenvoDataset &Dataset, const QString &Indent);

// Writes Text as UTF-8 (after a byte-order mark when ByteOrderMark) to Path through a QSaveFile,
// so a failed write leaves no half file under that name. The error text, empty on success.
QString SaveUtf8ScriptFile(const QString &Path, const QString &Text, bool ByteOrderMark);
