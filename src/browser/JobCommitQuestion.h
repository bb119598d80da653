#pragma once

#include "core/CoreTypes.h"

#include <QString>

class QWidget;

// A job change is committed when it is made, and with it whatever the connection's other windows
// left uncommitted. Before such a change this asks once, when the session has a transaction open
// (as last seen, so it never waits on a busy session), whether to commit all of it.

// The question's text.
QString JobCommitQuestionText();
// True when the change may go on: no transaction is open, or the user chose "Commit all"
// (buttons btnCommitAll and btnCancel). Cancel means nothing is to run.
bool ConfirmJobCommit(QWidget *Owner, TConnID ConnID);
// Commits the connection's transaction through the Oracle manager, so its transaction state and
// the Connection menu follow.
void CommitJobChange(TConnID ConnID);
