#pragma once

// DML error logging: an INSERT (also INSERT ALL / FIRST), UPDATE, DELETE or MERGE with LOG ERRORS
// runs row by row; a row that fails goes to the error logging table (as
// DBMS_ERRLOG.CREATE_ERROR_LOG makes it) and the statement goes on until more rows failed than
// REJECT LIMIT allows.

#include "engine/Engine.h"

#include <QString>

#include <utility>
#include <vector>

namespace engine {

struct TStatementNode;

// Runs the statement ast (text sql, whose LOG ERRORS clause it has) on session with the
// statement's binds by name; returns the rows it changed.
long long RunLoggedDml(TSession &session, const TStatementNode &ast, const QString &sql,
                       const std::vector<std::pair<QString, TBindValue>> &binds);

} // namespace engine
