#include "engine/exec/QueryCache.h"

#include "engine/plsql/PlsqlStored.h"

#include <sqlite3.h>

#include <atomic>

namespace engine {

namespace {

std::atomic<quint64> QcTranslations{0};

// Enough for the queries a program repeats; one-off texts fall out first.
constexpr size_t kQcEntries = 64;

} // namespace

quint64 StatementTranslations()
{
    return QcTranslations.load();
}

void StatementTranslated()
{
    QcTranslations.fetch_add(1);
}

TQueryCache::TKey TQueryCache::KeyOf(const QString &sql, const QString &schema)
{
    // The generations are read before anything is translated: a change that lands meanwhile
    // makes the entry stale at once.
    return TKey{sql, schema, CatalogGeneration(), PlsqlCodeGeneration(), false};
}

TQueryCache::TKey TQueryCache::KeyOfShape(const QString &shape, const QString &schema)
{
    return TKey{shape, schema, CatalogGeneration(), PlsqlCodeGeneration(), true};
}

TQueryCache::~TQueryCache()
{
    Close();
}

void TQueryCache::Finalize(std::vector<sqlite3_stmt *> &stmts)
{
    for (sqlite3_stmt *s : stmts) {
        sqlite3_finalize(s);
    }
    stmts.clear();
}

void TQueryCache::DropStale()
{
    const quint64 catalog = CatalogGeneration();
    const quint64 code = PlsqlCodeGeneration();
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->Key.Catalog != catalog || it->Key.Code != code) {
            Finalize(it->Stmts);
            it = FEntries.erase(it);
        } else {
            ++it;
        }
    }
}

bool TQueryCache::Take(const TKey &key, TTranslation &tr, int &commandCode, std::vector<sqlite3_stmt *> &stmts)
{
    std::lock_guard lock(FMutex);
    if (FClosed) {
        return false;
    }
    DropStale();
    for (TEntry &e : FEntries) {
        if (e.Key == key) {
            tr = e.Tr;
            commandCode = e.CommandCode;
            stmts.swap(e.Stmts);
            return true;
        }
    }
    return false;
}

void TQueryCache::Give(const TKey &key, const TTranslation &tr, int commandCode, std::vector<sqlite3_stmt *> &stmts)
{
    for (sqlite3_stmt *s : stmts) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    std::lock_guard lock(FMutex);
    if (FClosed || key.Catalog != CatalogGeneration() || key.Code != PlsqlCodeGeneration()) {
        Finalize(stmts);
        return;
    }
    DropStale();
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        if (it->Key == key) {
            if (it->Stmts.empty()) {
                it->Stmts.swap(stmts);
            }
            Finalize(stmts); // a second copy of statements already kept
            // most recently used last
            TEntry e = std::move(*it);
            FEntries.erase(it);
            FEntries.push_back(std::move(e));
            return;
        }
    }
    if (FEntries.size() >= kQcEntries) {
        Finalize(FEntries.front().Stmts);
        FEntries.pop_front();
    }
    TEntry e;
    e.Key = key;
    e.Tr = tr;
    e.CommandCode = commandCode;
    e.Stmts.swap(stmts);
    FEntries.push_back(std::move(e));
}

void TQueryCache::Note(const TKey &key, const TTranslation &tr, int commandCode)
{
    std::vector<sqlite3_stmt *> none;
    Give(key, tr, commandCode, none);
}

void TQueryCache::Close()
{
    std::lock_guard lock(FMutex);
    FClosed = true;
    for (TEntry &e : FEntries) {
        Finalize(e.Stmts);
    }
    FEntries.clear();
}

} // namespace engine
