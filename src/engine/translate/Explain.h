#pragma once

// EXPLAIN PLAN: fills a plan table of Oracle's layout from SQLite's query plan. The plan is a
// tree of Oracle's row sources (joins over their inputs, sorts over what they sort), with rows,
// bytes and cost estimated from the optimizer statistics DBMS_STATS gathers, or from a count
// of the table's rows where it has none.

#include "engine/sql/Ast.h"

#include <QString>

#include <vector>

namespace engine {

class TSessionImpl;

// One line of a plan, as PLAN_TABLE and V$SQL_PLAN show it.
struct TPlanRow {
    int Id = 0;
    int ParentId = -1;
    int Depth = 0;
    int Position = 1;
    QString Operation, Options, Owner, Object, Alias, ObjectType;
    // The predicates in Oracle's words ("DEPTNO"=:DEPTNO, "E"."MGR"="M"."EMPNO"): the conditions
    // the line's access path uses, and the ones it tests on the rows it reads.
    QString Access, Filter;
    QString Source;  // the FROM item (alias or table name) a table or index line reads
    // The optimizer's estimates: rows, bytes and cost of the step with all it reads; -1 where
    // there is none.
    long long Cardinality = -1, Bytes = -1, Cost = -1;
};

// The plan lines of a SELECT or DML statement as the session would run it. Throws EEngineError.
std::vector<TPlanRow> PlanRows(TSessionImpl &session, const TStatementNode &inner, const QString &sql);

// Writes the plan rows of the explained statement; returns the number of rows written.
long long ExplainPlan(TSessionImpl &session, const TExplainPlanStmt &statement, const QString &sql);

} // namespace engine
