#pragma once

// EXPLAIN PLAN: fills a plan table of Oracle's layout from SQLite's query plan.

#include "engine/sql/Ast.h"

#include <QString>

namespace engine {

class TSessionImpl;

// Writes the plan rows of the explained statement; returns the number of rows written.
long long ExplainPlan(TSessionImpl &session, const TExplainPlanStmt &statement, const QString &sql);

} // namespace engine
