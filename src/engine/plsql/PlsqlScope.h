#pragma once

// PL/Scope: what the compiler records of a unit's identifiers and SQL statements when
// PLSCOPE_SETTINGS asks for it (ALL_IDENTIFIERS, ALL_STATEMENTS), and the setting itself, kept per
// unit (ALL_PLSQL_OBJECT_SETTINGS).

#include <QString>

struct sqlite3;

namespace engine {

struct TPlUnit;

// The default of PLSCOPE_SETTINGS.
QString PlscopeDefaultSettings();

// A PLSCOPE_SETTINGS value checked and written as it is kept ("IDENTIFIERS:ALL, STATEMENTS:ALL"):
// items IDENTIFIERS:{ALL|NONE|PUBLIC|SQL|PLSQL} and STATEMENTS:{ALL|NONE}, separated by commas,
// case and blanks free. False for anything else.
bool PlscopeNormalize(const QString &value, QString *normalized);

// The tables behind the views and the trigger that forgets a dropped unit's rows.
void PlscopeCreateTables(sqlite3 *db);

// The setting a stored unit compiles with.
QString PlscopeUnitSettings(sqlite3 *db, long long objId);
void PlscopeSetUnitSettings(sqlite3 *db, long long objId, const QString &settings);

// What the compiler records of the unit OBJ_ID (OWNER.NAME of OBJECT_TYPE) compiled from
// STATEMENT ("CREATE " + its source, which UNIT was parsed from): the rows of an earlier
// compilation go, and new ones are written as the unit's setting asks. SPEC is the package or
// type header whose names a body sees (null otherwise). A unit that did not compile records
// nothing.
void PlscopeRecord(sqlite3 *db, long long objId, const QString &owner, const QString &name, const QString &objectType,
                   const QString &statement, const TPlUnit *unit, const TPlUnit *spec, bool compiled);

}  // namespace engine
