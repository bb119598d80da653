#pragma once

// Object values as sort keys of the ordering aggregates (LISTAGG .. WITHIN GROUP ORDER BY an
// object): the key's direction operand names the object type ("ASC brv_obj:OWNER.TYPE").
// Comparing two keys runs the type's MAP or ORDER method, which only PL/SQL can: both functions
// are defined with the object collations in plsql/ObjectCompare.cpp.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace engine {

// The type a direction names ("OWNER.TYPE"); empty for a plain ASC / DESC.
QString ObjectKeyType(const QString &direction);
// Compares two objects (their SQL text) of the type on the connection of a session, as the
// collation does.
int CompareObjectKeys(sqlite3 *db, const QString &type, const QByteArray &a, const QByteArray &b);

}  // namespace engine
