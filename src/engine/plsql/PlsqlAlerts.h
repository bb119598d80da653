#pragma once

// DBMS_ALERT's hook into the end of a transaction: the signals of the transaction reach the
// waiting sessions at commit and are dropped at rollback (PlsqlPkgDbmsAlert.cpp).

namespace engine
{

class TSessionImpl;

void PlsqlAlertsTransactionEnded(TSessionImpl &session, bool committed);

} // namespace engine
