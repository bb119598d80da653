#pragma once

// Small helpers shared by the translator's source files (not part of the interface).

#include "engine/translate/Translator.h"

#include <optional>

namespace engine {

inline QString QuoteOra(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

inline bool IsComparison(TBinaryOp op)
{
    return op == TBinaryOp::boEq || op == TBinaryOp::boNe || op == TBinaryOp::boLt || op == TBinaryOp::boLe
           || op == TBinaryOp::boGt || op == TBinaryOp::boGe;
}

// VALUE(), REF(), DEREF() and IS DANGLING (TranslatorObjects.cpp).
std::optional<TTranslator::TExpr> TrUserTypeCall(TTranslator &t, const TFunctionCallExpr &call, TTranslator::TScope &scope);
// ORDER BY an object: by its MAP method (ORA-22950 without one).
QString TrObjectOrderKey(TTranslator &t, const TTranslator::TExpr &e, int offset);
// The direction operand of an ordering aggregate's object key (names a type with an ORDER method).
QString TrObjectKeyDirection(TTranslator &t, const TTranslator::TExpr &e, bool descending);

} // namespace engine
