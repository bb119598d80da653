// SQL functions the dictionary views and DBMS_METADATA call on a session connection.

#include "engine/dict/DictSpaceMap.h"
#include "engine/dict/Dictionary.h"

#include "engine/storage/CatalogGeneration.h"
#include "engine/session/SessionImpl.h"
#include "engine/session/TxnKeep.h"
#include "engine/storage/SqliteUtil.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// Rows inserted, updated and deleted per table since the process opened the database, as the
// table monitoring of TAB_MODIFICATIONS reports them. Kept per database file in memory: the
// counts are a monitoring aid, not data, and start again with the process.
// The update hook counts every row written: the counts are atomic, so it takes no lock once it
// holds the counts of its table, and the time comes from the coarse clock.
struct TDictTableMods {
    std::atomic<long long> Inserts{0};
    std::atomic<long long> Updates{0};
    std::atomic<long long> Deletes{0};
    std::atomic<qint64> TimestampMs{0};  // time of the last change (formatted when read)
};

qint64 DictCoarseNowMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct TDictModStore {
    std::mutex Lock;
    // database file -> SQLite table -> counts; node-based, so a connection may keep a pointer to
    // the counts of the table it wrote last (entries are never removed)
    std::unordered_map<QString, std::unordered_map<QString, TDictTableMods>> Files;
};

TDictModStore &DictModStore()
{
    static TDictModStore store;
    return store;
}

// What the functions of one connection share.
struct TDictConnection {
    TSessionImpl *Session = nullptr; // not owned
    QString File;                    // database file, the key of the modification counts
    QByteArray User;                 // the session user in UTF-8, fixed at logon
    // The table the update hook counted last and its counts (in the store; looked up under its lock):
    // a statement writes one table row after row, so the hook looks the table up once.
    QByteArray LastTable;
    const char *LastTablePtr = nullptr; // where SQLite passed that name last
    TDictTableMods *LastMods = nullptr;
};

void DictResultText(sqlite3_context *ctx, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString DictArgText(sqlite3_value *value)
{
    const unsigned char *text = sqlite3_value_text(value);
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char *>(text));
}

void DictCountChange(TDictTableMods &mods, int op)
{
    if (op == SQLITE_INSERT) {
        mods.Inserts.fetch_add(1, std::memory_order_relaxed);
    } else if (op == SQLITE_UPDATE) {
        mods.Updates.fetch_add(1, std::memory_order_relaxed);
    } else if (op == SQLITE_DELETE) {
        mods.Deletes.fetch_add(1, std::memory_order_relaxed);
    }
    mods.TimestampMs.store(DictCoarseNowMs(), std::memory_order_relaxed);
}

void DictUpdateHook(void *data, int op, const char *, const char *table, sqlite3_int64)
{
    auto *conn = static_cast<TDictConnection *>(data);
    if (KeepWritingAgain(*conn->Session)) {
        return; // rows counted when they were first written
    }
    // Row after row of one statement names the same table (by the same pointer): its counts
    // are known, and the name is checked with one comparison.
    if (conn->LastMods != nullptr && table == conn->LastTablePtr &&
        std::memcmp(table, conn->LastTable.constData(), size_t(conn->LastTable.size()) + 1) == 0) {
        DictCountChange(*conn->LastMods, op);
        return;
    }
    if (table == nullptr || qstrncmp(table, "sqlite_", 7) == 0) {
        return;
    }
    if (qstrncmp(table, "brv_", 4) == 0) {
        // A change to the shadow catalogue: prepared queries of every session are stale.
        conn->Session->CatalogWritten = true;
        CatalogChanged();
        if (qstrcmp(table, "brv_sys_privs") == 0 || qstrcmp(table, "brv_role_privs") == 0) {
            conn->Session->PrivilegesWritten = true;
            PrivilegesChanged();
        }
        return;
    }
    if (conn->LastMods == nullptr || conn->LastTable != table) {
        TDictModStore &store = DictModStore();
        std::lock_guard<std::mutex> guard(store.Lock);
        conn->LastMods = &store.Files[conn->File][QString::fromUtf8(table)];
        conn->LastTable = table;
    }
    conn->LastTablePtr = table;
    DictCountChange(*conn->LastMods, op);
}

// brv_tab_mods(sqlite table, what): 0 all changes, 1 inserts, 2 updates, 3 deletes, 4 time.
void DictFnTabMods(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *conn = static_cast<TDictConnection *>(sqlite3_user_data(ctx));
    const QString table = DictArgText(argv[0]);
    const int what = sqlite3_value_int(argv[1]);
    long long inserts = 0, updates = 0, deletes = 0;
    qint64 timestampMs = 0;
    {
        TDictModStore &store = DictModStore();
        std::lock_guard<std::mutex> guard(store.Lock);
        const auto file = store.Files.find(conn->File);
        if (file != store.Files.end()) {
            const auto counts = file->second.find(table);
            if (counts != file->second.end()) {
                inserts = counts->second.Inserts.load(std::memory_order_relaxed);
                updates = counts->second.Updates.load(std::memory_order_relaxed);
                deletes = counts->second.Deletes.load(std::memory_order_relaxed);
                timestampMs = counts->second.TimestampMs.load(std::memory_order_relaxed);
            }
        }
    }
    switch (what) {
    case 1:
        sqlite3_result_int64(ctx, inserts);
        break;
    case 2:
        sqlite3_result_int64(ctx, updates);
        break;
    case 3:
        sqlite3_result_int64(ctx, deletes);
        break;
    case 4:
        DictResultText(ctx, timestampMs == 0 ? QString()
                                             : QDateTime::fromMSecsSinceEpoch(timestampMs)
                                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    default:
        sqlite3_result_int64(ctx, inserts + updates + deletes);
        break;
    }
}

// What the session may see beyond its own objects, worked out once per statement.
struct TDictVisibility {
    QSet<long long> Granted; // objects granted to the user, PUBLIC or one of its roles
    bool Any = false;        // an ANY privilege opens every object
};

void DictFreeVisibility(void *data)
{
    delete static_cast<TDictVisibility *>(data);
}

// brv_visible(owner, object id, 0): whether an ALL_ view shows the object to the session. The
// third argument is a constant that carries the per-statement cache.
void DictFnVisible(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *conn = static_cast<TDictConnection *>(sqlite3_user_data(ctx));
    // Called for every row of an ALL_ view: the owner test compares bytes, without copies.
    const auto *owner = static_cast<const char *>(static_cast<const void *>(sqlite3_value_text(argv[0])));
    if (owner != nullptr && sqlite3_value_bytes(argv[0]) == conn->User.size()
        && std::memcmp(owner, conn->User.constData(), size_t(conn->User.size())) == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const auto *cached = static_cast<TDictVisibility *>(sqlite3_get_auxdata(ctx, 2));
    TDictVisibility fresh;
    if (cached == nullptr) {
        sqlite3 *db = sqlite3_context_db_handle(ctx);
        try {
            TSqlStmt granted(db, QStringLiteral("SELECT obj_id FROM brv_dict_granted"));
            while (granted.Step()) {
                fresh.Granted.insert(granted.Int(0));
            }
            fresh.Any = SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_dict_any")).isValid();
        } catch (const EEngineError &e) {
            const QByteArray message = e.Message().toUtf8();
            sqlite3_result_error(ctx, message.constData(), int(message.size()));
            return;
        }
    }
    const TDictVisibility &vis = cached != nullptr ? *cached : fresh;
    const bool visible = vis.Any || (sqlite3_value_type(argv[1]) != SQLITE_NULL && vis.Granted.contains(sqlite3_value_int64(argv[1])));
    sqlite3_result_int(ctx, visible ? 1 : 0);
    if (cached == nullptr) {
        sqlite3_set_auxdata(ctx, 2, new TDictVisibility(std::move(fresh)), DictFreeVisibility);
    }
}

// brv_seg_blocks(sqlite name): the pages the table or index occupies.
void DictFnSegBlocks(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    const QString name = DictArgText(argv[0]);
    if (name.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND aggregate = 1", -1, &stmt, nullptr)
        != SQLITE_OK) {
        // Without dbstat: at least the page the table's root occupies.
        sqlite3_finalize(stmt);
        sqlite3_result_int64(ctx, 1);
        return;
    }
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    long long pages = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        pages = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_result_int64(ctx, pages);
}

// brv_get_ddl(object type, name [, schema]).
void DictFnGetDdl(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto *conn = static_cast<TDictConnection *>(sqlite3_user_data(ctx));
    TSessionImpl *session = conn->Session;
    try {
        const QString type = DictArgText(argv[0]);
        const QString name = DictArgText(argv[1]);
        const QString schema = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? DictArgText(argv[2]) : session->Schema;
        const bool mayReadAll = session->User == QLatin1String("SYS")
                                || session->HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))
                                || session->HasRole(QStringLiteral("SELECT_CATALOG_ROLE"));
        DictResultText(ctx, MetadataDdl(sqlite3_context_db_handle(ctx), session->User, mayReadAll, type, name, schema,
                                        session->MetadataTransform));
    } catch (const EEngineError &e) {
        const QByteArray message = e.Message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void DictFreeConnection(void *data)
{
    delete static_cast<TDictConnection *>(data);
}

} // namespace

void RegisterDictionaryFunctions(sqlite3 *db, TSessionImpl *session)
{
    auto *conn = new TDictConnection;
    conn->Session = session;
    conn->User = session->User.toUtf8();
    const char *file = sqlite3_db_filename(db, "main");
    conn->File = QString::fromUtf8(file == nullptr ? "" : file);
    // The connection data lives as long as brv_tab_mods, the first function registered.
    sqlite3_create_function_v2(db, "brv_tab_mods", 2, SQLITE_UTF8, conn, DictFnTabMods, nullptr, nullptr,
                               DictFreeConnection);
    sqlite3_create_function_v2(db, "brv_visible", 3, SQLITE_UTF8, conn, DictFnVisible, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_seg_blocks", 1, SQLITE_UTF8, nullptr, DictFnSegBlocks, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_get_ddl", 2, SQLITE_UTF8, conn, DictFnGetDdl, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "brv_get_ddl", 3, SQLITE_UTF8, conn, DictFnGetDdl, nullptr, nullptr, nullptr);
    RegisterUpdatableFunction(db);
    RegisterSpaceMapFunctions(db, session);
    sqlite3_update_hook(db, DictUpdateHook, conn);
}

} // namespace engine
