// V$SESSION_LONGOPS figures of table scans (LongOps.h).

#include "engine/session/LongOps.h"

#include "engine/session/SessionImpl.h"

#include <sqlite3.h>

namespace engine
{

namespace
{

long long LoPagesRead(sqlite3 *db)
{
    int hits = 0, misses = 0, highwater = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highwater, 0);
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highwater, 0);
    return (long long)hits + misses;
}

} // namespace

void TLongOpCursor::ExecuteStarted(TSessionImpl &s, bool query,
                                   const std::map<QString, QStringList> &objects)
{
    if (FKind == 0) {
        FKind = 2;
        if (query && objects.size() == 1) {
            const QStringList &object = objects.begin()->second;
            if (object.size() >= 3 && object[2] == QLatin1String("TABLE")) {
                FKind = 1;
                FOwner = object[0];
                FName = object[1];
            }
        }
    }
    Closed();
    FCounting = FKind == 1;
    if (!FCounting) {
        return;
    }
    FRows = 0;
    FStartMs = DynNowMs();
    FPagesAtStart = LoPagesRead(s.Conn);
}

void TLongOpCursor::Update(TSessionImpl &s, sqlite3_stmt *stmt, bool end)
{
    if (!FPublished) {
        // only a full scan is a table scan; the first batch tells
        if (end || stmt == nullptr || sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) == 0) {
            FCounting = false;
            return;
        }
        QString sqliteName;
        if (const auto table = s.FindObject(FOwner, FName)) {
            sqliteName = table->SqliteName;
        }
        if (sqliteName.isEmpty()) {
            FCounting = false;
            return;
        }
        QString sqlId;
        quint32 hash = 0;
        {
            std::lock_guard lock(s.Dyn->Mutex);
            sqlId = s.Dyn->SqlId;
            hash = s.Dyn->SqlHash;
        }
        TLongOpState &op = *s.LongOp;
        std::lock_guard lock(op.Lock);
        op.Owner = FOwner;
        op.Name = FName;
        op.SqliteName = sqliteName;
        op.SqlId = sqlId;
        op.SqlHash = hash;
        op.TotalWork = 0;
        op.Done = false;
        op.Finished = false;
        op.StartMs = FStartMs;
        op.Sequence.fetch_add(1);
        FPublished = s.LongOp;
    }
    TLongOpState &op = *FPublished;
    op.SoFar.store(LoPagesRead(s.Conn) - FPagesAtStart, std::memory_order_relaxed);
    op.UpdateMs.store(DynNowMs(), std::memory_order_relaxed);
    if (end) {
        op.Finished = true;
        op.Done = true;
        FCounting = false;
        FPublished.reset();
    }
}

void TLongOpCursor::Closed()
{
    if (FPublished) {
        FPublished->UpdateMs.store(DynNowMs(), std::memory_order_relaxed);
        FPublished->Done = true;
        FPublished.reset();
    }
    FCounting = false;
}

long long LongOpTableBlocks(sqlite3 *conn, const QString &sqliteName)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT pageno FROM dbstat WHERE name = ?1 AND aggregate = 1", -1,
                           &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return 0;
    }
    const QByteArray utf8 = sqliteName.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    long long pages = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        pages = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return pages;
}

} // namespace engine
