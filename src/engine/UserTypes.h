#pragma once

// Values of user-defined types (objects, nested tables, varrays, REFs) as clients show them.

#include "engine/types/OraType.h"

#include <QString>

namespace engine {

class TSession;

// The text Oracle's tools show for a value of a user-defined type held in SQL form (the JSON
// text a column of that type stores): "T_TAB(1, 2)", "POINT(1, 'a')", nested values alike.
// A REF shows as its identifier; text that is no such value is returned as it is.
QString UserTypeValueText(TSession &session, const TOraType &type, const QString &stored);

} // namespace engine
