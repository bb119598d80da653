#pragma once

// What the session keeps for PL/SQL: its package state, compiled units and server output, and its
// part in a DBMS_DEBUG run, as the target being debugged or as the debugger. The types are
// PL/SQL's own (plsql/PlsqlHost.h, plsql/PlsqlDebug.cpp); the session only holds them. A part of
// TSessionImpl (SessionImpl.h).

#include <memory>

namespace engine {

struct TPlsqlSessionState;
struct TDbgTarget;
struct TDbgAttached;

struct TSessionPlsqlPart {
    std::shared_ptr<TPlsqlSessionState> PlsqlState; // made on first use (PlsqlStateOf)
    std::shared_ptr<TDbgTarget> DebugTarget;         // this session is debugged
    std::shared_ptr<TDbgAttached> DebugAttached;     // this session debugs another
};

} // namespace engine
