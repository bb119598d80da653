#pragma once

// What the session keeps to answer again without the work: its prepared queries and the
// translations of its INSERT shapes, and the live figures the V$ views read of it. A part of
// TSessionImpl (SessionImpl.h).

#include <QString>

#include <memory>
#include <unordered_map>

namespace engine {

class TQueryCache;
struct TDynSession;
struct TLiteralInsertForm;

struct TSessionCachesPart {
    // Live figures of the session for the dynamic performance views (DynamicState.h); made with
    // the session.
    std::shared_ptr<TDynSession> Dyn;
    // Prepared queries for the next Prepare of the same text (statements hold a weak pointer:
    // they give their SQLite statements back when they are destroyed; exec/QueryCache.h).
    // Made at logon.
    std::shared_ptr<TQueryCache> QueryCache;
    // Translations of INSERT statements of literals by their shape and schema
    // (exec/LiteralStatements.h), each for the catalogue it was made against.
    std::unordered_map<QString, std::shared_ptr<const TLiteralInsertForm>> LiteralInserts;
};

} // namespace engine
