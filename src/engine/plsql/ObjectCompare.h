#pragma once

// Objects compared and ordered in SQL by their type's MAP or ORDER method. A collation named
// "brv_obj:OWNER.TYPE" compares two objects of the type (the JSON text SQL holds them in): by
// their MAP values, or by the ORDER method of the first. SQLite uses it wherever the translation
// marks an object value with it: comparisons, ORDER BY, DISTINCT, GROUP BY, set operators and
// the ORDER BY of LISTAGG. The collation is made on a connection the first time a statement
// names it.

#include "engine/functions/ObjectKeys.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace engine {

class TSessionImpl;
struct TOraType;

// Makes the collations on the session's connection when a statement names one.
void RegisterObjectCollations(TSessionImpl &session);

// The method that compares objects of a type: 'M' (MAP) or 'O' (ORDER) and its name; kind 0
// when the type (or a supertype) has neither.
struct TObjectComparer {
    char Kind = 0;
    QString Method;
};
TObjectComparer ObjectComparerOf(TSessionImpl &session, const QString &owner, const QString &type);

// The COLLATE clause for values of an object type: " COLLATE \"brv_obj:OWNER.TYPE\"".
QString ObjectCollateClause(const QString &owner, const QString &type);

// The sort direction of an object key of an ordering aggregate (LISTAGG .. WITHIN GROUP):
// "ASC brv_obj:OWNER.TYPE" / "DESC brv_obj:OWNER.TYPE".
QString ObjectKeyDirection(bool descending, const QString &owner, const QString &type);
// ObjectKeyType and CompareObjectKeys, which the ordering aggregates call: functions/ObjectKeys.h.

}  // namespace engine
