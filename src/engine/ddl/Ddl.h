#pragma once

// DDL and the other statements that change the catalogue. Each runs in a transaction of its
// own after committing the session's open one, and fails at once with ORA-00054 when another
// session holds the write lock.

#include "engine/sql/Ast.h"

#include <QString>

namespace engine {

class TSessionImpl;

void ExecuteDdl(TSessionImpl &session, const TStatementNode &statement, const QString &sql, long long &rows);

} // namespace engine
