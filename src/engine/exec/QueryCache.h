#pragma once

// Prepared queries kept per session, so that a query the program runs again and again (the
// dictionary reads of the browser and the property pages) skips parsing, translation and
// SQLite's compile of the views it reads. An entry is good for one catalogue generation: any
// change to the shadow catalogue, and any change to stored code, starts a new one.

#include "engine/storage/CatalogGeneration.h"
#include "engine/translate/Translator.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3_stmt;

namespace engine {

// How many statements Prepare translated in this process (parsed and translated, as opposed to
// taken from a cache or from the form of a shape): what tests and benchmarks read to tell
// whether a translation was reused.
quint64 StatementTranslations();
void StatementTranslated();

class TQueryCache {
public:
    // What a cached query was translated against. Sql is the query's text, or with Shape the
    // shape of queries that differ only in literals (LiteralStatements.h): the translation is
    // then the parameter form, with each literal a parameter after the query's binds.
    struct TKey {
        QString Sql;
        QString Schema;
        quint64 Catalog = 0;
        quint64 Code = 0;
        bool Shape = false;
        bool operator==(const TKey &other) const = default;
    };
    // The key of sql for the session's current state.
    static TKey KeyOf(const QString &sql, const QString &schema);
    // The key of a query shape for the session's current state.
    static TKey KeyOfShape(const QString &shape, const QString &schema);

    // A translation found for key, with its SQLite statements when no other statement uses them
    // (else Stmts is empty and the caller prepares its own from Tr.Sql). False when none.
    bool Take(const TKey &key, TTranslation &tr, int &commandCode, std::vector<sqlite3_stmt *> &stmts);
    // Keeps the translation of a query whose statements are in use now, so that the same query
    // prepared again meanwhile (each level of a function that calls itself through it) skips
    // the translation; the statements come with the first Give.
    void Note(const TKey &key, const TTranslation &tr, int commandCode);
    // Keeps a translation and its statements after use. Takes ownership of stmts in any case:
    // what is not kept (a stale key, a closed cache) is finalized.
    void Give(const TKey &key, const TTranslation &tr, int commandCode, std::vector<sqlite3_stmt *> &stmts);
    // Finalizes every kept statement; afterwards Give keeps nothing. Before the connection closes.
    void Close();
    ~TQueryCache();

private:
    struct TEntry {
        TKey Key;
        TTranslation Tr;
        int CommandCode = 0;
        std::vector<sqlite3_stmt *> Stmts; // idle statements, empty while in use
    };
    static void Finalize(std::vector<sqlite3_stmt *> &stmts);
    void DropStale(); // under FMutex

    std::mutex FMutex;
    std::deque<TEntry> FEntries; // most recently given last
    bool FClosed = false;
};

} // namespace engine
