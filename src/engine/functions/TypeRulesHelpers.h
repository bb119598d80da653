#pragma once

// Helpers shared by the units that implement the typing rules (internal).

#include "engine/functions/TypeRules.h"

namespace engine::tr {

using C = TOraTypeCode;

// The type code as the ora_ functions take it (a TOraTypeCode value).
QString TrCode(const TOraType &t);
bool TrIsText(const TOraType &t);
// BINARY_FLOAT / BINARY_DOUBLE: binary values that SQLite's own operators compute.
bool TrIsBinaryNumber(const TOraType &t);
// A NUMBER that may hold more than 15 significant digits and so be stored as text, which SQLite
// does not order among numbers (NULL type: unknown, so possibly).
bool TrMayBeWideNumber(const TOraType &t);
bool TrIsBlankPadded(const TOraType &t);
TSqlCall TrOk(const QString &tmpl, const TOraType &result);
TSqlCall TrError(int code, const QStringList &args = {});
TSqlCall TrInconsistent(const TOraType &expected, const TOraType &got);
// Operand n (1-based placeholder) converted from one type to another; empty when impossible.
QString TrConvert(int n, const TOraType &from, const TOraType &to);
QString TrOperatorOf(const QString &opIn);
QString TrAsText(int n, const TOraType &t);
TOraType TrConcatType(const TOraType &a, const TOraType &b);
TOraType TrTextResult(const TOraType &arg, int fallback = 4000);
// "%from, ..., %to"
QString TrPlaceholders(int from, int to);

} // namespace engine::tr
