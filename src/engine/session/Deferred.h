#pragma once

// Deferrable constraints. Their SQLite checks (CHECK conditions, key triggers, foreign-key
// triggers) ask brv_deferred(constraint id) and stand aside while the session defers the
// constraint: INITIALLY DEFERRED, or SET CONSTRAINTS .. DEFERRED in the open transaction. COMMIT
// checks every deferred constraint over its whole table; a violation rolls the transaction back
// (ORA-02091 with the constraint's own error as the cause).

#include <QString>

#include <vector>

struct sqlite3;

namespace engine {

class TSessionImpl;
struct TSetConstraintsStmt;

void RegisterDeferredFunctions(sqlite3 *db, TSessionImpl *session);
void SetConstraints(TSessionImpl &session, const TSetConstraintsStmt &stmt);
// Before COMMIT: throws ORA-02091 after rolling the transaction back when a deferred constraint
// is violated.
void CheckDeferredConstraints(TSessionImpl &session);
// The transaction ended: the modes SET CONSTRAINTS gave end with it.
void ResetConstraintModes(TSessionImpl &session);
// The SQLite row ids of the rows of the constraint's table that violate it now (a key: every
// row of a duplicated key; a NOT NULL, check or foreign key: each failing row).
std::vector<long long> ViolatingRows(sqlite3 *db, long long conId);

} // namespace engine
