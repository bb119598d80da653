#pragma once

#include <QString>

// A name the data access layer writes into SQL it builds itself (a column of the updating
// table, a column of a described query): between double quotes, as the name stands. Oracle
// takes no double quote or NUL inside a quoted name, and a line break or another control
// character in SQL text could end a line a script or a log reads: such a name cannot be
// written. The IDE has its own helper for dictionary names; this one serves the layer below it.

// Whether Name can be written quoted: not empty, no double quote, and no control character
// (C0, C1, DEL, the Unicode line and paragraph separators).
bool OraNameQuotable(const QString &Name);

// Name between double quotes; raises EOraError naming the column, shown on one line, when
// OraNameQuotable is false.
QString OraQuotedName(const QString &Name);
