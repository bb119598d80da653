#include "engine/session/TxnKeep.h"

#include "engine/session/Autonomous.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/RedoCapture.h"
#include "engine/session/RowAfter.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <map>

// The pre-update hook's declarations are only visible in sqlite3.h with
// SQLITE_ENABLE_PREUPDATE_HOOK (see RedoCapture.cpp).
extern "C" {
int sqlite3_preupdate_count(sqlite3 *);
int sqlite3_preupdate_new(sqlite3 *, int, sqlite3_value **);
}

namespace engine {

namespace {

// A record: u8 op (1 insert, 2 update, 3 delete), u32 table index, i64 row before, i64 row
// after, u32 count and the values after (u8 type, then i64, double or u32 + bytes).
template <typename T> bool KpGet(const std::string &in, size_t &pos, T &value)
{
    if (pos + sizeof(T) > in.size()) {
        return false;
    }
    std::memcpy(&value, in.data() + pos, sizeof(T));
    pos += sizeof(T);
    return true;
}

// The count of transactions committed to a file in write-ahead-log mode, by any connection of
// any process: the change counter of the log's shared index header (its first copy, a u32 at
// byte 8), which only a commit moves. Read with the write lock held, so nobody writes it
// meanwhile. -1 where the file has no shared index (an in-memory database).
long long KpCommitCount(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr) {
        return -1;
    }
    void volatile *region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || region == nullptr) {
        return -1;
    }
    quint32 change = 0;
    std::memcpy(&change, const_cast<const char *>(static_cast<const volatile char *>(region)) + 8, sizeof(change));
    return change;
}

void KpReset(TTxnKeep &k)
{
    if (k.Bytes.capacity() > (size_t(16) << 20)) {
        std::string().swap(k.Bytes);
    } else {
        k.Bytes.clear();
    }
    k.Tables.clear();
    k.TableIndex.clear();
    k.LastName = nullptr;
    k.Savepoints.clear();
    k.Overflow = false;
    k.Pending = false;
    k.PendingCode = 0;
    k.PendingText.clear();
}

using TKpLayout = TSqliteRowLayout;

// Writes the records again on db, in its open transaction; false at the first that does not go
// in as it went in before.
class TKpWriter {
public:
    TKpWriter(sqlite3 *db, const TTxnKeep &k) : FDb(db), FKeep(k) {}
    ~TKpWriter()
    {
        for (auto &entry : FStatements) {
            sqlite3_finalize(entry.second);
        }
    }
    TKpWriter(const TKpWriter &) = delete;
    TKpWriter &operator=(const TKpWriter &) = delete;

    bool WriteAll()
    {
        const std::string &in = FKeep.Bytes;
        size_t pos = 0;
        while (pos < in.size()) {
            quint8 op = 0;
            quint32 table = 0;
            qint64 before = 0;
            qint64 after = 0;
            quint32 count = 0;
            if (!KpGet(in, pos, op) || !KpGet(in, pos, table) || !KpGet(in, pos, before) || !KpGet(in, pos, after) ||
                !KpGet(in, pos, count) || table >= FKeep.Tables.size()) {
                return false;
            }
            sqlite3_stmt *st = Statement(op, table, count);
            if (st == nullptr) {
                return false;
            }
            int p = 1;
            for (quint32 i = 0; i < count; ++i) {
                quint8 type = 0;
                if (!KpGet(in, pos, type)) {
                    sqlite3_reset(st);
                    return false;
                }
                const bool bound = i < FBound.size() && FBound[i];
                switch (type) {
                case SQLITE_INTEGER: {
                    qint64 v = 0;
                    if (!KpGet(in, pos, v)) {
                        return false;
                    }
                    if (bound) {
                        sqlite3_bind_int64(st, p, v);
                    }
                    break;
                }
                case SQLITE_FLOAT: {
                    double v = 0;
                    if (!KpGet(in, pos, v)) {
                        return false;
                    }
                    if (bound) {
                        sqlite3_bind_double(st, p, v);
                    }
                    break;
                }
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    quint32 n = 0;
                    if (!KpGet(in, pos, n) || pos + n > in.size()) {
                        return false;
                    }
                    if (bound) {
                        if (type == SQLITE_TEXT) {
                            sqlite3_bind_text(st, p, in.data() + pos, int(n), SQLITE_STATIC);
                        } else {
                            sqlite3_bind_blob(st, p, in.data() + pos, int(n), SQLITE_STATIC);
                        }
                    }
                    pos += n;
                    break;
                }
                default:
                    if (bound) {
                        sqlite3_bind_null(st, p);
                    }
                    break;
                }
                if (bound) {
                    ++p;
                }
            }
            if (op != 3 && !FLayout->RowidColumn) {
                sqlite3_bind_int64(st, p++, after); // the row id it had
            }
            if (op != 1) {
                sqlite3_bind_int64(st, p, before); // the row it changed
            }
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (rc != SQLITE_DONE || sqlite3_changes(FDb) != 1) {
                return false;
            }
        }
        return true;
    }

private:
    // The statement that writes one record of the table; FBound says which values it binds.
    sqlite3_stmt *Statement(quint8 op, quint32 table, quint32 count)
    {
        const QByteArray &full = FKeep.Tables[table];
        const qsizetype dot = full.indexOf('.');
        const QByteArray schema = full.left(dot);
        const QByteArray name = full.mid(dot + 1);
        auto found = FLayouts.find(table);
        if (found == FLayouts.end()) {
            TKpLayout layout = SqliteRowLayoutOf(FDb, name, schema);
            if (!layout.Known && name == "brv_autonomous_done") {
                // made inside the transaction by an autonomous unit's first commit
                sqlite3_exec(FDb, "CREATE TABLE IF NOT EXISTS brv_autonomous_done (id INTEGER PRIMARY KEY)", nullptr,
                             nullptr, nullptr);
                layout = SqliteRowLayoutOf(FDb, name, schema);
            }
            found = FLayouts.emplace(table, std::move(layout)).first;
        }
        FLayout = &found->second;
        if (!FLayout->Known || (op != 3 && count != FLayout->Columns.size())) {
            return nullptr; // a table the transaction made, or changed since: it cannot be kept
        }
        FBound.assign(count, false);
        const quint64 key = (quint64(table) << 2) | op;
        const auto cached = FStatements.find(key);
        for (quint32 i = 0; i < count; ++i) {
            FBound[i] = !FLayout->Columns[i].isEmpty();
        }
        if (cached != FStatements.end()) {
            return cached->second;
        }
        const QByteArray target = SqlIdentUtf8(schema) + '.' + SqlIdentUtf8(name);
        QByteArray sql;
        if (op == 3) {
            sql = "DELETE FROM " + target + " WHERE rowid = ?";
        } else {
            QList<QByteArray> names;
            for (quint32 i = 0; i < count; ++i) {
                if (FBound[i]) {
                    names << SqlIdentUtf8(FLayout->Columns[i]);
                }
            }
            if (!FLayout->RowidColumn) {
                names << "rowid";
            }
            if (op == 1) {
                sql = "INSERT INTO " + target + " (" + names.join(", ") + ") VALUES (" +
                      QByteArray("?, ").repeated(qsizetype(names.size())).chopped(2) + ")";
            } else {
                for (QByteArray &n : names) {
                    n += " = ?";
                }
                sql = "UPDATE " + target + " SET " + names.join(", ") + " WHERE rowid = ?";
            }
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(FDb, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        FStatements.emplace(key, st);
        return st;
    }

    sqlite3 *FDb;
    const TTxnKeep &FKeep;
    std::map<quint32, TKpLayout> FLayouts;
    std::map<quint64, sqlite3_stmt *> FStatements;
    const TKpLayout *FLayout = nullptr;
    std::vector<bool> FBound;
};

} // namespace

void KeepStart(TSessionImpl &s)
{
    const qint64 bytes = s.Db->Settings.KeepTransactionBytes;
    if (bytes <= 0) {
        return; // nothing kept: a fault that ends the transaction ends it
    }
    s.Keep = std::make_shared<TTxnKeep>();
    s.Keep->Limit = size_t(bytes);
}

void KeepHookRow(TTxnKeep *k, TRowAfter &after, int op, const char *zDb, const char *zName,
                 long long key1, long long key2)
{
    if (k->Suppress > 0 || k->Overflow || std::strncmp(zName, "sqlite_", 7) == 0) {
        return;
    }
    quint32 tableIndex = 0;
    if (zName == k->LastName && k->LastIndex < k->Tables.size() &&
        std::strcmp(k->Tables[k->LastIndex].constData() + 5, zName) == 0) {
        tableIndex = k->LastIndex;
    } else {
        const bool main = std::strcmp(zDb, "main") == 0;
        if (!main && std::strcmp(zDb, "temp") != 0) {
            k->Overflow = true; // an attached file's rows: not this transaction's to keep
            return;
        }
        QByteArray full(main ? "main." : "temp.");
        full += zName;
        auto it = k->TableIndex.find(full);
        if (it == k->TableIndex.end()) {
            k->Tables.push_back(full);
            it = k->TableIndex.emplace(full, quint32(k->Tables.size() - 1)).first;
        }
        tableIndex = it->second;
        // one statement writes rows of one table: its name's pointer names it next time
        k->LastName = zName;
        k->LastIndex = tableIndex;
    }
    // the values first and the record's size, then the record written in one piece
    const int count = op == SQLITE_DELETE ? 0 : after.Count();
    size_t size = 1 + 4 + 8 + 8 + 4;
    for (int i = 0; i < count; ++i) {
        const TRowValue &v = after[i];
        size += 1;
        if (v.Type == SQLITE_INTEGER || v.Type == SQLITE_FLOAT) {
            size += 8;
        } else if (v.Type == SQLITE_TEXT || v.Type == SQLITE_BLOB) {
            size += 4 + size_t(v.Bytes);
        }
    }
    std::string &out = k->Bytes;
    const size_t start = out.size();
    if (out.capacity() - start < size) {
        out.reserve(std::max(out.capacity() * 2, start + size));
    }
    out.resize(start + size);
    char *p = out.data() + start;
    const auto put = [&p](const auto value) {
        std::memcpy(p, &value, sizeof(value));
        p += sizeof(value);
    };
    put(quint8(op == SQLITE_INSERT ? 1 : op == SQLITE_UPDATE ? 2 : 3));
    put(tableIndex);
    put(qint64(key1));
    put(qint64(key2));
    put(quint32(count));
    for (int i = 0; i < count; ++i) {
        const TRowValue &v = after[i];
        put(quint8(v.Type));
        switch (v.Type) {
        case SQLITE_INTEGER:
            put(qint64(sqlite3_value_int64(v.V)));
            break;
        case SQLITE_FLOAT:
            put(double(sqlite3_value_double(v.V)));
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            put(quint32(v.Bytes));
            if (v.Bytes > 0) {
                std::memcpy(p, v.Data, size_t(v.Bytes));
            }
            p += v.Bytes;
            break;
        default:
            break;
        }
    }
    if (out.size() > k->Limit) {
        k->Overflow = true;
        std::string().swap(out);
    }
}

void KeepBegan(TSessionImpl &s)
{
    if (!s.Keep) {
        return;
    }
    KpReset(*s.Keep);
    s.Keep->CommitMark = KpCommitCount(s.Conn);
}

void KeepEnded(TSessionImpl &s)
{
    if (s.Keep) {
        KpReset(*s.Keep);
    }
}

size_t KeepMark(const TSessionImpl &s)
{
    return s.Keep ? s.Keep->Bytes.size() : 0;
}

void KeepTruncate(TSessionImpl &s, size_t mark)
{
    if (s.Keep && mark < s.Keep->Bytes.size()) {
        s.Keep->Bytes.resize(mark);
    }
}

void KeepSavepoint(TSessionImpl &s, const QString &name)
{
    if (!s.Keep) {
        return;
    }
    auto &points = s.Keep->Savepoints;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].first == name) {
            points.erase(points.begin() + qsizetype(i));
            break;
        }
    }
    points.emplace_back(name, s.Keep->Bytes.size());
}

void KeepRollbackToSavepoint(TSessionImpl &s, const QString &name)
{
    if (!s.Keep) {
        return;
    }
    auto &points = s.Keep->Savepoints;
    for (size_t i = points.size(); i-- > 0;) {
        if (points[i].first == name) {
            KeepTruncate(s, points[i].second);
            points.resize(i + 1);
            return;
        }
    }
}

long long KeepCommitCount(sqlite3 *db)
{
    return KpCommitCount(db);
}

bool KeepWriteRunning(sqlite3 *db)
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db, stmt)) {
        if (sqlite3_stmt_busy(stmt) && !sqlite3_stmt_readonly(stmt)) {
            return true;
        }
    }
    return false;
}

void TRowAfter::Read()
{
    FCount = FOp == SQLITE_DELETE ? 0 : sqlite3_preupdate_count(FDb);
    if (FCount > kOnStack) {
        FHeap.resize(size_t(FCount));
        FValues = FHeap.data();
    }
    for (int i = 0; i < FCount; ++i) {
        TRowValue &v = FValues[i];
        v.V = nullptr;
        sqlite3_preupdate_new(FDb, i, &v.V);
        v.Type = v.V ? sqlite3_value_type(v.V) : SQLITE_NULL;
        v.Data = nullptr;
        v.Bytes = 0;
        if (v.Type == SQLITE_TEXT || v.Type == SQLITE_BLOB) {
            // read as a blob: sqlite3_value_text would copy a value the unpacked record does not
            // terminate in place only to add the terminator
            v.Data = static_cast<const char *>(sqlite3_value_blob(v.V));
            v.Bytes = v.Data ? sqlite3_value_bytes(v.V) : 0;
        }
    }
}

bool KeepWritingAgain(const TSessionImpl &s)
{
    return (s.Keep && s.Keep->Suppress > 0) || (s.Autonomous && s.Autonomous->Replaying > 0);
}

bool KeepRestore(TSessionImpl &s)
{
    TTxnKeep *k = s.Keep.get();
    sqlite3 *db = s.Conn;
    if (k == nullptr || k->Overflow || k->Bytes.size() > k->Limit || s.Snapshot || sqlite3_get_autocommit(db) == 0) {
        return false;
    }
    // The write lock again before any other session takes it: others' BEGIN waits while the
    // gate is this session's (as for the autonomous units' replay).
    const void *none = nullptr;
    const bool gated = s.Db->AutoGate.compare_exchange_strong(none, &s);
    const std::unique_ptr<TSessionImpl, void (*)(TSessionImpl *)> gate(gated ? &s : nullptr, [](TSessionImpl *g) {
        if (g && g->Db->AutoGate.load() == g) {
            g->Db->AutoGate = nullptr;
        }
    });
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (rc == SQLITE_OK && AutonomousGateClosedFor(s)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (waited.elapsed() > 30000) {
            return false;
        }
        QThread::usleep(500);
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    // a commit of another session in between may have changed what the transaction changed
    bool ok = k->CommitMark < 0 || KpCommitCount(db) == k->CommitMark;
    if (ok) {
        ++k->Suppress;
        if (s.Redo) {
            ++s.Redo->Suppress;
        }
        if (s.Autonomous) {
            ++s.Autonomous->Replaying;
        }
        {
            const TSqliteNoTriggers quiet(db);
            TKpWriter writer(db, *k);
            ok = writer.WriteAll();
        }
        --k->Suppress;
        if (s.Redo) {
            --s.Redo->Suppress;
        }
        if (s.Autonomous) {
            --s.Autonomous->Replaying;
        }
    }
    if (!ok || sqlite3_get_autocommit(db) != 0) {
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    // what the restored transaction writes from here on is kept as before
    k->Pending = false;
    k->PendingCode = 0;
    k->PendingText.clear();
    return true;
}

} // namespace engine
