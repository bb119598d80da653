#pragma once

// User-defined operators and database links: CREATE [OR REPLACE] OPERATOR with its bindings
// (ancillary ones included), DROP OPERATOR [FORCE], CREATE [SHARED] [PUBLIC] DATABASE LINK and
// DROP [PUBLIC] DATABASE LINK. Each runs inside the DDL transaction of ExecuteDdl. A database
// link is recorded only: nothing ever connects through it, and its passwords are kept as salted
// hashes, never as given.

#include "engine/sql/Ast.h"

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace engine
{

class TSessionImpl;

void CreateOperator(TSessionImpl &session, const TCreateOperatorStmt &stmt);
void DropOperator(TSessionImpl &session, const TDropStmt &stmt);
void CreateDbLink(TSessionImpl &session, const TCreateDbLinkStmt &stmt);
void DropDbLink(TSessionImpl &session, const TDropStmt &stmt);

// The binding an operator call in SQL uses: the function to call (its name parts) for the
// operator named by Parts with ArgumentCount arguments. Nullopt when Parts names no operator;
// ORA-29900 when the operator has no binding of that many arguments.
std::optional<QStringList> OperatorBindingFunction(TSessionImpl &session, const QStringList &parts,
                                                   int argumentCount, int offset);

} // namespace engine
