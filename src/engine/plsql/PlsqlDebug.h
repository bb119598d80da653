#pragma once

// DBMS_DEBUG: a target session runs PL/SQL in debug mode and stops, through the interpreter's
// line hook, where the debug session attached to it asks; the debug session waits for those
// stops, reads the target's frames while it stands still and lets it go on.

#include "engine/session/DynamicState.h"

#include <QString>

#include <memory>

namespace engine {

class TSessionImpl;
struct TPlsqlRunContext;

// One run of PL/SQL code on a session (a block, a function called from SQL, a trigger body).
// When the session is a debug target with debugging on, the run gets the line hook; the end of
// the outermost run is what the debugger sees as the end of the target program.
class TPlsqlDebugRun {
public:
    // trigger: OWNER.NAME of a trigger body, whose lines are reported shifted by lineShift
    TPlsqlDebugRun(TSessionImpl &session, TPlsqlRunContext &context, const QString &trigger = QString(),
                   int lineShift = 0);
    ~TPlsqlDebugRun();
    TPlsqlDebugRun(const TPlsqlDebugRun &) = delete;
    TPlsqlDebugRun &operator=(const TPlsqlDebugRun &) = delete;
    // The run ends with this Oracle error.
    void Failed(int code) { FOer = code; }

private:
    TDynWork FTime; // the run is PL/SQL execution time
    std::shared_ptr<void> FTarget;
    int FOer = 0;
};

// The session ends: a debug run it takes part in is told, and every thread waiting on it wakes.
void PlsqlDebugSessionEnded(TSessionImpl &session);

}  // namespace engine
